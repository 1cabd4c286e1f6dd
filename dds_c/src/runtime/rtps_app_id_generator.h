// The process's generator of RTPS host, application and instance ids.
#ifndef DDS_C_RUNTIME_RTPS_APP_ID_GENERATOR_H
#define DDS_C_RUNTIME_RTPS_APP_ID_GENERATOR_H

#include "dds_c/dds_c_domain_factory.h"
#include "qolvcore/osapi_thread.h"

// Holds the state behind the id functions: values filled on first use, a running counter and the
// mutex that guards them. It is created by DDS_RtpsAppIdGenerator_newI and ended by
// DDS_RtpsAppIdGenerator_deleteI, which takes no lock, so no other thread may still be using it
// then.
struct DDS_RtpsAppIdGenerator {
    DDS_Octet hw_address[8];
    // Zero until first asked for.
    DDS_UnsignedLong host_id;
    DDS_UnsignedLong process_id;
    // Advanced by both instance id functions, so they draw from one sequence.
    DDS_UnsignedLong instance_counter;
    struct ZUVOsapiSemaphore *mutex;
};

extern "C" {
struct DDS_RtpsAppIdGenerator *DDS_RtpsAppIdGenerator_newI(void);
void DDS_RtpsAppIdGenerator_deleteI(struct DDS_RtpsAppIdGenerator *self);
DDS_UnsignedLong DDS_RtpsAppIdGenerator_get_rtps_host_id(struct DDS_RtpsAppIdGenerator *self);
DDS_UnsignedLong DDS_RtpsAppIdGenerator_generate_rtps_app_instance_id(struct DDS_RtpsAppIdGenerator *self);
DDS_UnsignedLong DDS_RtpsAppIdGenerator_generate_rtps_instance_id(struct DDS_RtpsAppIdGenerator *self);
DDS_UnsignedLong DDS_RtpsAppIdGenerator_get_rtps_host_id_from_mac(struct DDS_RtpsAppIdGenerator *self);
DDS_UnsignedLong DDS_RtpsAppIdGenerator_generate_rtps_app_instance_id_from_mac(struct DDS_RtpsAppIdGenerator *self);
DDS_UnsignedLong DDS_RtpsAppIdGenerator_generate_rtps_instance_id_from_mac(struct DDS_RtpsAppIdGenerator *self);
// Fills a 12-octet prefix from a UUID; TRUE on success.
DDS_Boolean DDS_RtpsAppIdGenerator_initialize_rtps_guid_prefix(struct DDS_RtpsAppIdGenerator *self, DDS_Octet *prefix);
}

#endif
