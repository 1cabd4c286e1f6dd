/* Instance-state requests: a reader that recovers the states of a matched
 * writer's instances asks that writer's participant over the
 * service-request channel (service id DDS_INSTANCE_STATE_SERVICE_REQUEST_ID).
 * The request's body is a DDS_InstanceStateRequestData, CDR-encoded with
 * its encapsulation header; its instance_id names the request.  The
 * conversions turn the core's request record into such a service request
 * and back. */
#ifndef DDS_C_INSTANCE_STATE_H
#define DDS_C_INSTANCE_STATE_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_guid.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_infrastructure_types.h"
#include "dds_c/dds_c_service_request.h"

DDS_C_BEGIN_DECLS

struct PRESGuid;
struct PRESInstanceStateRequest;
struct REDAWorker;

/* "DDS::InstanceStateRequestData". */
typedef struct DDS_InstanceStateRequestData {
    DDS_SequenceNumber_t last_physical_sn;
    DDS_GUID_t writer_guid;
    DDS_UnsignedLong writer_group_oid;
    DDS_UnsignedLong reader_group_oid;
    DDS_UnsignedLong writer_session_id;
} DDS_InstanceStateRequestData;

extern DDS_DLLEXPORT const char *DDS_InstanceStateRequestDataTYPENAME;

DDS_GENERATED_TYPE_DECLARE_ALL(DDS_InstanceStateRequestData);

/* A new service request of service id 3 whose body has the size of a
 * serialized DDS_InstanceStateRequestData (its contents filled later);
 * null on failure.  Destroyed with DDS_ServiceRequestPluginSupport_destroy_data. */
DDS_DLLEXPORT DDS_ServiceRequest *DDS_InstanceStateRequest_create_sample(struct REDAWorker *worker);
/* instance_id from the request instance GUID, the body from the record
 * (serialized within the body's current length). */
DDS_DLLEXPORT DDS_Boolean DDS_InstanceStateRequest_transform_sample_from_pres(
    DDS_ServiceRequest *sample, const struct PRESGuid *request_instance, const struct PRESInstanceStateRequest *record);
/* The record from the body, the request instance GUID from instance_id. */
DDS_DLLEXPORT DDS_Boolean DDS_InstanceStateRequest_transform_sample_to_pres(const DDS_ServiceRequest *sample,
                                                                            struct PRESInstanceStateRequest *record);

DDS_C_END_DECLS

#endif
