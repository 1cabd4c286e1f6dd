/* Instance-state recovery.
 *
 * Requests: a reader that recovers the states of a matched
 * writer's instances asks that writer's participant over the
 * service-request channel (service id DDS_INSTANCE_STATE_SERVICE_REQUEST_ID).
 * The request's body is a DDS_InstanceStateRequestData, CDR-encoded with
 * its encapsulation header; its instance_id names the request.  The
 * conversions turn the core's request record into such a service request
 * and back.
 *
 * Responses: the writer's participant answers on its instance-state
 * writer with a DDS_InstanceStateDataResponse naming the writer and the
 * reader and listing the writer's alive, disposed and unregistered
 * instances (each list optional: null when absent). */
#ifndef DDS_C_INSTANCE_STATE_H
#define DDS_C_INSTANCE_STATE_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_guid.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_infrastructure_types.h"
#include "dds_c/dds_c_sequence.h"
#include "dds_c/dds_c_service_request.h"
#include "dds_c/dds_c_typed_endpoint.h"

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

/* One instance of a response: its key hash (optional), when and with
 * which sequence number the writer last changed it.  Type name
 * "DDS::InstanceTransitionData". */
typedef struct DDS_InstanceUpdateData {
    DDS_KeyHashValue *key_hash;
    DDS_RTPSTime_t last_update_timestamp;
    DDS_SequenceNumber_t update_sequence_number;
} DDS_InstanceUpdateData;

DDS_SEQUENCE_DECLARE(DDS_InstanceUpdateDataSeq, DDS_InstanceUpdateData);

extern DDS_DLLEXPORT const char *DDS_InstanceUpdateDataTYPENAME;

DDS_GENERATED_TYPE_DECLARE_ALL(DDS_InstanceUpdateData);

/* "DDS::InstanceStateDataResponse". */
typedef struct DDS_InstanceStateDataResponse {
    struct DDS_InstanceUpdateDataSeq *alive_instances;
    struct DDS_InstanceUpdateDataSeq *disposed_instances;
    struct DDS_InstanceUpdateDataSeq *unregistered_instances;
    DDS_GUID_t writer_guid;
    DDS_GUID_t reader_guid;
    DDS_UnsignedLong reader_group_oid;
    DDS_Boolean complete_snapshot;
} DDS_InstanceStateDataResponse;

DDS_SEQUENCE_DECLARE(DDS_InstanceStateDataResponseSeq, DDS_InstanceStateDataResponse);

extern DDS_DLLEXPORT const char *DDS_InstanceStateDataResponseTYPENAME;

DDS_GENERATED_TYPE_DECLARE_ALL(DDS_InstanceStateDataResponse);
DDS_GENERATED_TYPE_DECLARE_PLUGIN(DDS_InstanceStateDataResponse);

DDS_BUILTIN_TYPE_SUPPORT_DECLARE(DDS_InstanceStateDataResponseTypeSupport, DDS_InstanceStateDataResponse);
DDS_DLLEXPORT DDS_ReturnCode_t
DDS_InstanceStateDataResponseTypeSupport_register_type(DDS_DomainParticipant *participant, const char *type_name);
DDS_DLLEXPORT DDS_ReturnCode_t
DDS_InstanceStateDataResponseTypeSupport_unregister_type(DDS_DomainParticipant *participant, const char *type_name);

DDS_DATAWRITER_DECLARE(DDS_InstanceStateDataResponse);
DDS_DATAREADER_DECLARE(DDS_InstanceStateDataResponse);

DDS_C_END_DECLS

#endif
