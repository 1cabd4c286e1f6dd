/* Service requests: what one participant asks of another over the
 * internal service-request topic.  The service id selects the service
 * (topic queries, locator reachability, instance-state requests, the
 * monitoring library's commands) and the body is that service's own
 * request as CDR.  Requests a participant receives show on the
 * "DDSServiceRequest" reader of its built-in subscriber.
 *
 * DDS_ServiceRequest is an ordinary generated type keyed by
 * (service_id, instance_id): a static type code, the interpreter's CDR,
 * the generated operation families, a sequence, a type support registered
 * as "DDS_ServiceRequest", and a typed writer and reader. */
#ifndef DDS_C_SERVICE_REQUEST_H
#define DDS_C_SERVICE_REQUEST_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_builtin_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_entity_handles.h"
#include "dds_c/dds_c_guid.h"
#include "dds_c/dds_c_infrastructure_types.h"
#include "dds_c/dds_c_sequence.h"
#include "dds_c/dds_c_typed_endpoint.h"

DDS_C_BEGIN_DECLS

/* "DDS::ServiceRequest". */
typedef struct DDS_ServiceRequest {
    DDS_Long service_id;    /* key */
    DDS_GUID_t instance_id; /* key */
    struct DDS_OctetSeq request_body;
} DDS_ServiceRequest;

#define DDS_SERVICE_REQUEST_DEFAULT \
    { 0, DDS_GUID_INITIALIZER, DDS_SEQUENCE_INITIALIZER }

DDS_SEQUENCE_DECLARE(DDS_ServiceRequestSeq, DDS_ServiceRequest);

/* The name the type is registered under: "DDS_ServiceRequest". */
extern DDS_DLLEXPORT const char *DDS_ServiceRequestTYPENAME;

/* The services a request can ask for. */
extern DDS_DLLEXPORT const DDS_Long DDS_UNKNOWN_SERVICE_REQUEST_ID;
extern DDS_DLLEXPORT const DDS_Long DDS_TOPIC_QUERY_SERVICE_REQUEST_ID;
extern DDS_DLLEXPORT const DDS_Long DDS_LOCATOR_REACHABILITY_SERVICE_REQUEST_ID;
extern DDS_DLLEXPORT const DDS_Long DDS_INSTANCE_STATE_SERVICE_REQUEST_ID;
extern DDS_DLLEXPORT const DDS_Long DDS_MONITORING_LIBRARY_COMMAND_SERVICE_REQUEST_ID;
extern DDS_DLLEXPORT const DDS_Long DDS_MONITORING_LIBRARY_REPLY_SERVICE_REQUEST_ID;

DDS_GENERATED_TYPE_DECLARE_ALL(DDS_ServiceRequest);
DDS_GENERATED_TYPE_DECLARE_PLUGIN(DDS_ServiceRequest);
DDS_GENERATED_TYPE_DECLARE_KEY_HOLDERS(DDS_ServiceRequest);

DDS_BUILTIN_TYPE_SUPPORT_DECLARE(DDS_ServiceRequestTypeSupport, DDS_ServiceRequest);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_ServiceRequestTypeSupport_register_type(DDS_DomainParticipant *participant,
                                                                           const char *type_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_ServiceRequestTypeSupport_unregister_type(DDS_DomainParticipant *participant,
                                                                             const char *type_name);

DDS_DATAWRITER_DECLARE(DDS_ServiceRequest);
DDS_DATAREADER_DECLARE(DDS_ServiceRequest);

DDS_C_END_DECLS

#endif
