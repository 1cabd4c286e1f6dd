// The core keeps a local endpoint's security attributes in a compact
// record of bits while the plug-in's own record (with its properties)
// must come back to access control unchanged: these conversions keep
// both sides of that loan.
#include "security/trust_plugins_attributes.h"

#include <cstdlib>
#include <cstring>

#include "domain/domain_participant_impl.h"
#include "qolvcore/disc_builtin.h"
#include "runtime/log_private.h"
#include "security/trust_plugins.h"

// Converts endpoint security attributes between the plug-in's record of separate booleans and the
// core's bit mask, and gives them back to the plug-in at the end. Converting to the core's form
// stores a byte copy of the property sequence in a heap block. Converting back restores that
// sequence, so that the plug-in is handed the same properties it gave out. The return call runs
// this in order: rebuild the plug-in's record, give it to the plug-in, then free the block and
// clear the core's record.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

// Pairs a mask bit with the boolean it stands for, through a pointer to member, so that both
// conversions can walk the same table.
struct BitOf {
    uint32_t bit;
    DDS_Boolean DDS_EndpointTrustAttributes::*member;
};

// A protection missing from this table is lost in both directions: its boolean stays false and its
// bit stays clear.
constexpr BitOf kBits[] = {
    {PRES_ENDPOINT_SECURITY_READ_PROTECTED, &DDS_EndpointTrustAttributes::is_read_protected},
    {PRES_ENDPOINT_SECURITY_WRITE_PROTECTED, &DDS_EndpointTrustAttributes::is_write_protected},
    {PRES_ENDPOINT_SECURITY_DISCOVERY_PROTECTED, &DDS_EndpointTrustAttributes::is_discovery_protected},
    {PRES_ENDPOINT_SECURITY_SUBMESSAGE_PROTECTED, &DDS_EndpointTrustAttributes::is_submessage_protected},
    {PRES_ENDPOINT_SECURITY_PAYLOAD_PROTECTED, &DDS_EndpointTrustAttributes::is_payload_protected},
    {PRES_ENDPOINT_SECURITY_KEY_PROTECTED, &DDS_EndpointTrustAttributes::is_key_protected},
    {PRES_ENDPOINT_SECURITY_LIVELINESS_PROTECTED, &DDS_EndpointTrustAttributes::is_liveliness_protected},
};

// The participant's algorithm masks: the symmetric cipher's four come
// after the six of trust chain, message authentication and key
// establishment.
constexpr int kCipherMasks = 6;

}  // namespace

extern "C" {

DDS_Boolean DDS_EndpointTrustAttributes_fromSecAttributes(DDS_EndpointTrustAttributes *out,
                                                          const PRESEndpointSecurityAttributes *in) {
    if (out == nullptr || in == nullptr) return DDS_BOOLEAN_FALSE;
    std::memset(static_cast<void *>(out), 0, sizeof *out);
    // The sequence is put in its proper empty state after the zero fill, as it remains that way
    // when the core's record carries no properties.
    DDS_PropertySeq_initialize(&out->properties);
    // Without the valid bit each protection reads as false, whatever other bits are set. The
    // plug-in word, the properties and the algorithm masks are still copied.
    const bool valid = (in->mask & PRES_ENDPOINT_SECURITY_VALID) != 0;
    for (const BitOf &b : kBits) {
        out->*b.member = valid && (in->mask & b.bit) != 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    }
    out->plugin_endpoint_attributes = in->pluginAttributes;
    if (in->properties != nullptr) {
        // Copies the sequence structure only, not its elements. Both records then refer to the
        // same element storage, so it must be released through just one of them.
        std::memcpy(static_cast<void *>(&out->properties), in->properties, sizeof out->properties);
    }
    out->required_mask = in->requiredMask;
    out->supported_mask = in->supportedMask;
    return DDS_BOOLEAN_TRUE;
}

// Overwrites the output without freeing a property block it may already hold, so pass an empty or
// finalized record. On success the output owns a new block, which
// DDS_EndpointTrustAttributes_finalize frees.
DDS_Boolean DDS_EndpointTrustAttributes_toSecAttributes(PRESEndpointSecurityAttributes *out,
                                                        const DDS_EndpointTrustAttributes *in) {
    if (out == nullptr || in == nullptr) return DDS_BOOLEAN_FALSE;
    *out = PRESEndpointSecurityAttributes{};
    // Set even when no protection is on, so that an unprotected endpoint differs from a record
    // never filled. With only read and payload protection, the mask ends as the valid, read and
    // payload bits.
    out->mask = PRES_ENDPOINT_SECURITY_VALID;
    for (const BitOf &b : kBits) {
        if (in->*b.member) out->mask |= b.bit;
    }
    out->pluginAttributes = in->plugin_endpoint_attributes;
    out->requiredMask = in->required_mask;
    out->supportedMask = in->supported_mask;
    void *record = std::malloc(sizeof in->properties);
    // The masks are already filled at this point but the properties pointer is still null, so
    // finalizing the output after this failure does no harm.
    if (record == nullptr) return DDS_BOOLEAN_FALSE;
    std::memcpy(record, static_cast<const void *>(&in->properties), sizeof in->properties);
    out->properties = record;
    return DDS_BOOLEAN_TRUE;
}

// Frees the block holding the sequence structure but not the elements it points to; those belong
// to the plug-in's record and go back through the plug-in. The reset clears the pointer, so a
// second call frees nothing.
void DDS_EndpointTrustAttributes_finalize(PRESEndpointSecurityAttributes *self) {
    if (self == nullptr) return;
    std::free(self->properties);
    *self = PRESEndpointSecurityAttributes{};
}

void DDS_EndpointTrustInterceptorAlgorithmInfo_toPres(PRESEndpointTrustAlgorithmInfo *out,
                                                      const DDS_EndpointTrustAlgorithmInfo *in) {
    if (out == nullptr || in == nullptr) return;
    out->supportedMask = in->supported_mask;
    out->requiredMask = in->required_mask;
}

DDS_Boolean DDS_ParticipantTrustInterceptorAlgorithmInfo_fromPresentation(
    DDS_ParticipantTrustInterceptorAlgorithmInfo *out, const DISCParticipantTrustAlgorithmInfo *in) {
    if (out == nullptr || in == nullptr) return DDS_BOOLEAN_FALSE;
    // The cipher's masks are read from indexes 6 to 9, in the order supported, built-in, built-in
    // key exchange, user default. The array's order must match this one.
    out->supported_mask = in->mask[kCipherMasks];
    out->builtin_endpoints_required_mask = in->mask[kCipherMasks + 1];
    out->builtin_kx_endpoints_required_mask = in->mask[kCipherMasks + 2];
    out->user_endpoints_default_required_mask = in->mask[kCipherMasks + 3];
    return DDS_BOOLEAN_TRUE;
}

// Gives back attributes made by DDS_EndpointTrustAttributes_toSecAttributes. Null arguments or a
// missing suite return FALSE without logging and leave the attributes untouched, so their property
// block is still held.
DDS_Boolean DDS_DomainParticipant_returnEndpointSecAttributes(DDS_DomainParticipantImpl *self,
                                                              PRESEndpointSecurityAttributes *attributes, DDS_Long type,
                                                              REDAWorker *) {
    static const char *const kMethod = "DDS_DomainParticipant_returnEndpointSecAttributes";
    if (self == nullptr || attributes == nullptr || self->trust_plugins.suite == nullptr) return DDS_BOOLEAN_FALSE;
    DDS_EndpointTrustAttributes plugin;
    if (!DDS_EndpointTrustAttributes_fromSecAttributes(&plugin, attributes)) {
        DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_FAILED_TO_TRANSFORM_TEMPLATE, "%s",
                                 "EndpointSecurityAttributes from presentation.\n");
        return DDS_BOOLEAN_FALSE;
    }
    // Zeroed so that the message is null, and left out of the log, if the plug-in fails without
    // giving one.
    DDS_TrustPluginException ex{};
    const DDS_Boolean given =
        DDS_DomainParticipantTrustPlugins_returnEndpointSecAttributes(&self->trust_plugins, &plugin, type, &ex);
    // Runs whether or not the plug-in accepted the record, so the block is freed on both paths.
    // The attributes are empty afterwards and cannot be used for another try.
    DDS_EndpointTrustAttributes_finalize(attributes);
    if (!given) {
        // Any type other than reader is logged as DW, matching how the return call treats the
        // kind.
        DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_FAILED_TO_RETURN_TEMPLATE, "%s security attributes.%s%s\n",
                                 type == DDS_TRUST_ENDPOINT_READER ? "DR" : "DW",
                                 ex.message != nullptr ? " Plugin message: " : "",
                                 ex.message != nullptr ? ex.message : "");
    }
    return given;
}

}  // extern "C"
