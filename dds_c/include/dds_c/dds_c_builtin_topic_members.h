/* Small value records inside the built-in topic samples (protocol version,
 * vendor id, the security plug-ins' trust records) and the print, copy,
 * initialise and finalise routines the built-in topic data use for their
 * members.  The core keeps the same values in the plain records of
 * qolvcore/disc_builtin.h; the conversions here copy member by member. */
#ifndef DDS_C_BUILTIN_TOPIC_MEMBERS_H
#define DDS_C_BUILTIN_TOPIC_MEMBERS_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_builtin_topic_key.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_infrastructure_records.h"
#include "dds_c/dds_c_locator.h"
#include "dds_c/dds_c_policy_data.h"
#include "dds_c/dds_c_policy_extension.h"
#include "dds_c/dds_c_policy_property.h"
#include "dds_c/dds_c_qos_policy.h"
#include "dds_c/dds_c_version.h"

DDS_C_BEGIN_DECLS

struct DISCParticipantTrustAlgorithmInfo;
struct DISCProductVersion;

/* The RTPS protocol version a participant speaks. */
typedef struct DDS_ProtocolVersion_t {
    DDS_Octet major;
    DDS_Octet minor;
} DDS_ProtocolVersion_t;

/* The vendor of a participant's implementation, in announced order. */
typedef struct DDS_VendorId_t {
    DDS_Octet vendorId[2];
} DDS_VendorId_t;

/* The two protection words of the security plug-ins. */
typedef struct DDS_ParticipantTrustProtectionInfo {
    DDS_UnsignedLong bitmask;
    DDS_UnsignedLong plugin_bitmask;
} DDS_ParticipantTrustProtectionInfo;

typedef struct DDS_TrustAlgorithmRequirements {
    DDS_UnsignedLong supported_mask;
    DDS_UnsignedLong required_mask;
} DDS_TrustAlgorithmRequirements;

typedef struct DDS_ParticipantTrustSignatureAlgorithmInfo {
    DDS_TrustAlgorithmRequirements trust_chain;
    DDS_TrustAlgorithmRequirements message_auth;
} DDS_ParticipantTrustSignatureAlgorithmInfo;

typedef struct DDS_ParticipantTrustKeyEstablishmentAlgorithmInfo {
    DDS_TrustAlgorithmRequirements shared_secret;
} DDS_ParticipantTrustKeyEstablishmentAlgorithmInfo;

/* The symmetric cipher: supported algorithms and what the built-in
 * endpoints, the built-in key-exchange endpoints and user endpoints (by
 * default) require. */
typedef struct DDS_ParticipantTrustInterceptorAlgorithmInfo {
    DDS_UnsignedLong supported_mask;
    DDS_UnsignedLong builtin_endpoints_required_mask;
    DDS_UnsignedLong builtin_kx_endpoints_required_mask;
    DDS_UnsignedLong user_endpoints_default_required_mask;
} DDS_ParticipantTrustInterceptorAlgorithmInfo;

/* Ten 32-bit masks (40 octets): signature, key establishment, cipher. */
typedef struct DDS_ParticipantTrustAlgorithmInfo {
    DDS_ParticipantTrustSignatureAlgorithmInfo signature;
    DDS_ParticipantTrustKeyEstablishmentAlgorithmInfo key_establishment;
    DDS_ParticipantTrustInterceptorAlgorithmInfo interceptor_algorithms;
} DDS_ParticipantTrustAlgorithmInfo;

/* Member by member to and from the core's record; TRUE (FALSE for a null
 * argument). */
DDS_DLLEXPORT DDS_Boolean DDS_ParticipantTrustAlgorithmInfo_toPresentation(
    struct DISCParticipantTrustAlgorithmInfo *dst, const DDS_ParticipantTrustAlgorithmInfo *src);
DDS_DLLEXPORT DDS_Boolean DDS_ParticipantTrustAlgorithmInfo_fromPresentation(
    DDS_ParticipantTrustAlgorithmInfo *dst, const struct DISCParticipantTrustAlgorithmInfo *src);
DDS_DLLEXPORT DDS_Boolean DDS_ParticipantTrustAlgorithmInfo_equals(const DDS_ParticipantTrustAlgorithmInfo *left,
                                                                   const DDS_ParticipantTrustAlgorithmInfo *right);

/* The core keeps the vendor id as a host-order number whose high octet is
 * the first announced one. */
DDS_DLLEXPORT void DDS_VendorId_tPlugin_copy_from_presentation_qos_policy(DDS_VendorId_t *dst, const uint16_t *src);
DDS_DLLEXPORT uint16_t DDS_VendorId_tPlugin_to_presentation_valueI(const DDS_VendorId_t *src);
/* The core's product version octets. */
DDS_DLLEXPORT void DDS_ProductVersion_tPlugin_from_discoveryI(DDS_ProductVersion_t *dst,
                                                              const struct DISCProductVersion *src);
DDS_DLLEXPORT void DDS_ProductVersion_tPlugin_to_discoveryI(struct DISCProductVersion *dst,
                                                            const DDS_ProductVersion_t *src);

/* Locator buffers of the built-in readers' pools: count consecutive
 * locators, the count passed as a pointer-sized value so that both fit the
 * core buffer pool's per-buffer callbacks.  initialize returns non-zero. */
DDS_DLLEXPORT int DDS_LocatorsBuffer_initialize(void *count, void *buffer);
DDS_DLLEXPORT void DDS_LocatorsBuffer_finalize(void *count, void *buffer);

/* ---- Print, copy, initialise, finalise --------------------------------------
 * print (value, name, indent) writes through the core's text print
 * routines; a null value prints the name line and "NULL".  copy returns
 * FALSE for a null argument; initialize zeroes; finalize releases what the
 * record owns. */
DDS_DLLEXPORT void DDS_BuiltinTopicKey_tPlugin_print(const DDS_BuiltinTopicKey_t *value, const char *name,
                                                     DDS_UnsignedLong indent);
DDS_DLLEXPORT void DDS_Duration_tPlugin_print(const DDS_Duration_t *value, const char *name, DDS_UnsignedLong indent);
DDS_DLLEXPORT void DDS_ProtocolVersion_tPlugin_print(const DDS_ProtocolVersion_t *value, const char *name,
                                                     DDS_UnsignedLong indent);
DDS_DLLEXPORT DDS_Boolean DDS_ProtocolVersion_tPlugin_copy(DDS_ProtocolVersion_t *dst,
                                                           const DDS_ProtocolVersion_t *src);
DDS_DLLEXPORT DDS_Boolean DDS_ProtocolVersion_tPlugin_initialize(DDS_ProtocolVersion_t *value);
DDS_DLLEXPORT void DDS_VendorId_tPlugin_print(const DDS_VendorId_t *value, const char *name, DDS_UnsignedLong indent);
DDS_DLLEXPORT DDS_Boolean DDS_VendorId_tPlugin_copy(DDS_VendorId_t *dst, const DDS_VendorId_t *src);
DDS_DLLEXPORT DDS_Boolean DDS_VendorId_tPlugin_initialize(DDS_VendorId_t *value);
DDS_DLLEXPORT void DDS_ProductVersion_tPlugin_print(const DDS_ProductVersion_t *value, const char *name,
                                                    DDS_UnsignedLong indent);
DDS_DLLEXPORT DDS_Boolean DDS_ProductVersion_tPlugin_copy(DDS_ProductVersion_t *dst, const DDS_ProductVersion_t *src);
DDS_DLLEXPORT DDS_Boolean DDS_ProductVersion_tPlugin_initialize(DDS_ProductVersion_t *value);
DDS_DLLEXPORT void DDS_UserDataQosPolicyPlugin_print(const DDS_UserDataQosPolicy *value, const char *name,
                                                     DDS_UnsignedLong indent);
DDS_DLLEXPORT DDS_Boolean DDS_UserDataQosPolicyPlugin_copy(DDS_UserDataQosPolicy *dst,
                                                           const DDS_UserDataQosPolicy *src);
DDS_DLLEXPORT DDS_Boolean DDS_UserDataQosPolicyPlugin_initialize(DDS_UserDataQosPolicy *value);
DDS_DLLEXPORT void DDS_UserDataQosPolicyPlugin_finalize(DDS_UserDataQosPolicy *value);
DDS_DLLEXPORT void DDS_PartitionQosPolicyPlugin_printPartitionName(const char *const *element, const char *label,
                                                                   DDS_UnsignedLong indent);
DDS_DLLEXPORT void DDS_PartitionQosPolicyPlugin_print(const DDS_PartitionQosPolicy *value, const char *name,
                                                      DDS_UnsignedLong indent);
DDS_DLLEXPORT void DDS_PropertyQosPolicyPlugin_print(const DDS_PropertyQosPolicy *value, const char *name,
                                                     DDS_UnsignedLong indent);
DDS_DLLEXPORT void DDS_EntityNameQosPolicyPlugin_print(const DDS_EntityNameQosPolicy *value, const char *name,
                                                       DDS_UnsignedLong indent);
DDS_DLLEXPORT DDS_Boolean DDS_EntityNameQosPolicyPlugin_initialize(DDS_EntityNameQosPolicy *value);
DDS_DLLEXPORT void DDS_EntityNameQosPolicyPlugin_finalize(DDS_EntityNameQosPolicy *value);
DDS_DLLEXPORT void DDS_ServiceQosPolicyPlugin_print(const DDS_ServiceQosPolicy *value, const char *name,
                                                    DDS_UnsignedLong indent);
DDS_DLLEXPORT DDS_Boolean DDS_ServiceQosPolicyPlugin_copy(DDS_ServiceQosPolicy *dst, const DDS_ServiceQosPolicy *src);
DDS_DLLEXPORT DDS_Boolean DDS_ServiceQosPolicyPlugin_initialize(DDS_ServiceQosPolicy *value);
DDS_DLLEXPORT void DDS_Locator_tPlugin_print(const DDS_Locator_t *value, const char *name, DDS_UnsignedLong indent);
DDS_DLLEXPORT DDS_Boolean DDS_Locator_tPlugin_copy(DDS_Locator_t *dst, const DDS_Locator_t *src);
DDS_DLLEXPORT DDS_Boolean DDS_Locator_tPlugin_initialize(DDS_Locator_t *value);
DDS_DLLEXPORT void DDS_Locator_tPlugin_finalize(DDS_Locator_t *value);
/* The locators of a sequence, contiguous or not, under "name". */
DDS_DLLEXPORT void DDS_LocatorSeqPlugin_print(const DDS_LocatorSeq *value, const char *name, DDS_UnsignedLong indent);

/* The content filter of a subscription, copied into the destination's
 * existing strings without allocating: each destination string must exist
 * and have room for its source, which holds at most 256 characters (the
 * filter expression at most 255); then the parameters, into the existing
 * sequence.  FALSE otherwise. */
DDS_DLLEXPORT DDS_Boolean DDS_ContentFilterProperty_tPlugin_copy(DDS_ContentFilterProperty_t *dst,
                                                                 const DDS_ContentFilterProperty_t *src);
DDS_DLLEXPORT DDS_Boolean DDS_ContentFilterProperty_tPlugin_initialize(DDS_ContentFilterProperty_t *value);
DDS_DLLEXPORT void DDS_ContentFilterProperty_tPlugin_finalize(DDS_ContentFilterProperty_t *value);

/* Policy prints of the topic, publication and subscription samples. */
DDS_DLLEXPORT void DDS_DurabilityQosPolicyPlugin_print(const DDS_DurabilityQosPolicy *value, const char *name,
                                                       DDS_UnsignedLong indent);
DDS_DLLEXPORT void DDS_DurabilityServiceQosPolicyPlugin_print(const DDS_DurabilityServiceQosPolicy *value,
                                                              const char *name, DDS_UnsignedLong indent);
DDS_DLLEXPORT DDS_Boolean DDS_DurabilityServiceQosPolicyPlugin_initialize(DDS_DurabilityServiceQosPolicy *value);
DDS_DLLEXPORT void DDS_DeadlineQosPolicyPlugin_print(const DDS_DeadlineQosPolicy *value, const char *name,
                                                     DDS_UnsignedLong indent);
DDS_DLLEXPORT void DDS_LatencyBudgetQosPolicyPlugin_print(const DDS_LatencyBudgetQosPolicy *value, const char *name,
                                                          DDS_UnsignedLong indent);
DDS_DLLEXPORT void DDS_LivelinessQosPolicyPlugin_print(const DDS_LivelinessQosPolicy *value, const char *name,
                                                       DDS_UnsignedLong indent);
DDS_DLLEXPORT void DDS_ReliabilityQosPolicyPlugin_print(const DDS_ReliabilityQosPolicy *value, const char *name,
                                                        DDS_UnsignedLong indent);
DDS_DLLEXPORT void DDS_TransportPriorityQosPolicyPlugin_print(const DDS_TransportPriorityQosPolicy *value,
                                                              const char *name, DDS_UnsignedLong indent);
DDS_DLLEXPORT void DDS_LifespanQosPolicyPlugin_print(const DDS_LifespanQosPolicy *value, const char *name,
                                                     DDS_UnsignedLong indent);
DDS_DLLEXPORT void DDS_DestinationOrderQosPolicyPlugin_print(const DDS_DestinationOrderQosPolicy *value,
                                                             const char *name, DDS_UnsignedLong indent);
DDS_DLLEXPORT void DDS_HistoryQosPolicyPlugin_print(const DDS_HistoryQosPolicy *value, const char *name,
                                                    DDS_UnsignedLong indent);
DDS_DLLEXPORT void DDS_ResourceLimitsQosPolicyPlugin_print(const DDS_ResourceLimitsQosPolicy *value, const char *name,
                                                           DDS_UnsignedLong indent);
DDS_DLLEXPORT void DDS_OwnershipQosPolicyPlugin_print(const DDS_OwnershipQosPolicy *value, const char *name,
                                                      DDS_UnsignedLong indent);
DDS_DLLEXPORT void DDS_TopicDataQosPolicyPlugin_print(const DDS_TopicDataQosPolicy *value, const char *name,
                                                      DDS_UnsignedLong indent);
DDS_DLLEXPORT void DDS_DataRepresentationQosPolicyPlugin_print(const DDS_DataRepresentationQosPolicy *value,
                                                               const char *name, DDS_UnsignedLong indent);

DDS_C_END_DECLS

#endif
