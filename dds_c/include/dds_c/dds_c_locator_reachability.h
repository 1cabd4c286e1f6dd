/* Locator-reachability reports: which locators of a participant another
 * participant reaches.  A report travels as the body of a service request
 * (service id 2, instance id the participant's GUID): the CDR form of
 * DDS_LocatorReachabilityData, a mutable structure holding the list of
 * locators.  The helper turns the data into and out of that octet form;
 * the channel plug-in converts between a request's body and the core's
 * report with its pool of locator nodes. */
#ifndef DDS_C_LOCATOR_REACHABILITY_H
#define DDS_C_LOCATOR_REACHABILITY_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_guid.h"
#include "dds_c/dds_c_infrastructure_types.h"
#include "dds_c/dds_c_sequence.h"
#include "dds_c/dds_c_service_request.h"

DDS_C_BEGIN_DECLS

struct PRESGuid;
struct PRESLocatorReachabilitySample;
struct REDAFastBufferPool;

DDS_SEQUENCE_DECLARE(DDS_LocatorReachabilityLocator_tSeq, DDS_LocatorReachabilityLocator_t);

/* "DDS::LocatorReachabilityData" */
typedef struct DDS_LocatorReachabilityData {
    struct DDS_LocatorReachabilityLocator_tSeq locator_list;
} DDS_LocatorReachabilityData;

DDS_SEQUENCE_DECLARE(DDS_LocatorReachabilityDataSeq, DDS_LocatorReachabilityData);

extern DDS_DLLEXPORT const char *DDS_LocatorReachabilityDataTYPENAME;
/* An empty list. */
extern DDS_DLLEXPORT const DDS_LocatorReachabilityData DDS_LOCATOR_REACHABILITY_DATA_DEFAULT;

DDS_GENERATED_TYPE_DECLARE_ALL(DDS_LocatorReachabilityData);

/* ---- Octet form ------------------------------------------------------------------------ */
DDS_DLLEXPORT DDS_Boolean DDS_LocatorReachabilityHelper_locator_reachability_to_octet_seq(
    const DDS_LocatorReachabilityData *data, struct DDS_OctetSeq *octets);
DDS_DLLEXPORT DDS_Boolean DDS_LocatorReachabilityHelper_locator_reachability_from_octet_seq(
    DDS_LocatorReachabilityData *data, const struct DDS_OctetSeq *octets);

/* ---- Service-request channel plug-in ------------------------------------------------------
 * The parts of a request the report fills: its instance id (the
 * participant's GUID, in network order) and its body. */

/* The instance id of a report about participant; a zero GUID is logged
 * ("unexpected invalid participant guid") and still converted. */
DDS_DLLEXPORT void DDS_LocatorReachabilityPlugin_instance_id_from_pres(DDS_GUID_t *instance_id,
                                                                       const struct PRESGuid *participant);
/* The core's report into a request body. */
DDS_DLLEXPORT DDS_Boolean DDS_LocatorReachabilityPlugin_body_from_pres(
    struct DDS_OctetSeq *request_body, const struct PRESLocatorReachabilitySample *sample);
/* A request's instance id and body into the core's report, one node of
 * pool per locator, appended in order.  sender is the GUID of the
 * participant (or endpoint) the request came from: a report about any
 * other participant (another GUID prefix) is refused.  When the pool runs
 * out the nodes appended so far stay in the report and the answer is
 * false. */
DDS_DLLEXPORT DDS_Boolean DDS_LocatorReachabilityPlugin_body_to_pres(struct PRESLocatorReachabilitySample *sample,
                                                                     struct REDAFastBufferPool *pool,
                                                                     const DDS_GUID_t *instance_id,
                                                                     const struct DDS_OctetSeq *request_body,
                                                                     const DDS_GUID_t *sender);
/* A new request (service id 2, instance id the participant's GUID, an
 * empty body) to carry a report about participant; a zero GUID is logged
 * and still converted.  Null when it cannot be made.  Released with
 * DDS_ServiceRequestPluginSupport_destroy_data. */
DDS_DLLEXPORT DDS_ServiceRequest *DDS_LocatorReachabilityPlugin_create_sample(const struct PRESGuid *participant);
/* The core's report into the body of request (made by create_sample: its
 * service id and instance id stay). */
DDS_DLLEXPORT DDS_Boolean DDS_LocatorReachabilityPlugin_transform_sample_from_pres(
    DDS_ServiceRequest *request, const struct PRESLocatorReachabilitySample *sample);
/* A received request into the core's report, as body_to_pres; sender is
 * the GUID of the writer the request came from. */
DDS_DLLEXPORT DDS_Boolean DDS_LocatorReachabilityPlugin_transform_sample_to_pres(
    struct PRESLocatorReachabilitySample *sample, struct REDAFastBufferPool *pool, const DDS_ServiceRequest *request,
    const DDS_GUID_t *sender);
/* Gives every node of the report back to pool and empties its list;
 * always true. */
DDS_DLLEXPORT DDS_Boolean DDS_LocatorReachabilityPlugin_return_pres_sample(struct PRESLocatorReachabilitySample *sample,
                                                                           struct REDAFastBufferPool *pool);

DDS_C_END_DECLS

#endif
