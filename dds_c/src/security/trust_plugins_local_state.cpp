// The local participant's security state: its identity validated and its
// permissions checked by the plug-ins, its tokens and handles obtained, its
// registration with the cryptography plug-in and the protection overheads
// the core reserves.  Whatever a failed run obtained is given back.
#include <cstdlib>
#include <cstring>
#include <string>

#include "dds_c/dds_c_domain_participant_qos.h"
#include "qolvcore/base_types.h"
#include "qolvcore/reda_string.h"
#include "runtime/log_private.h"
#include "security/trust_plugins.h"
#include "security/trust_plugins_properties.h"

// Obtains the local participant's identity, permissions, tokens and cryptographic registration
// from the plug-ins, and turns the attributes they report into the state and overheads in
// self->local. A Run carries one attempt through the steps, which rely on handles and attributes
// left by earlier ones. The steps stop at the first failure, and the entry point then returns what
// was obtained. After a success the record is marked as held, and a separate call later returns
// the tokens and handles. The overhead calculation can also be called on its own and yields a
// multiple of four or a failure value.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

constexpr const char *kLocalStateMethod = "DDS_DomainParticipantTrustPlugins_getLocalParticipantSecurityState";
// Largest overhead accepted, in bytes. It is a multiple of 4, so rounding an accepted value up
// cannot carry it past the limit.
constexpr DDS_UnsignedLong kOverheadLimit = 1000000;
// Cannot be mistaken for a size, since accepted overheads end at kOverheadLimit.
constexpr DDS_UnsignedLong kOverheadFailed = 0xFFFFFFFFu;
// Set by fillStateFromAttributes whatever the attributes say, so a filled mask is never 0.
constexpr DDS_UnsignedLong kMaskValid = 0x80000000u;
constexpr DDS_UnsignedLong kMaskKeyRevision = 0x8u;

const char *suffixOf(const DDS_TrustPluginException &ex) { return ex.message != nullptr ? " Plugin message: " : ""; }
const char *messageOf(const DDS_TrustPluginException &ex) { return ex.message != nullptr ? ex.message : ""; }

// A failed plug-in call: the line with the plug-in's message appended.
bool failed(const ZUVLogMessageTemplate *tmpl, const char *format, const DDS_TrustPluginException &ex) {
    // The format must hold two %s for the last two arguments, both empty when the plug-in left no
    // message. False comes back so a caller can log and fail in one return.
    DDSLog_exceptionTemplate(SUBMODULE, kLocalStateMethod, tmpl, format, suffixOf(ex), messageOf(ex));
    return false;
}

// Like failed, but the format needs one more %s ahead of those two, which takes "DP".
bool failedDp(const ZUVLogMessageTemplate *tmpl, const char *format, const DDS_TrustPluginException &ex) {
    DDSLog_exceptionTemplate(SUBMODULE, kLocalStateMethod, tmpl, format, "DP", suffixOf(ex), messageOf(ex));
    return false;
}

using qolv::trust::kLoadPluginProperty;
using qolv::trust::valueOf;

// Accepts a whole number in decimal, 0x hex or leading-zero octal with nothing after it: "0x10"
// gives 16, "12k" fails. A number too large for the type is clamped by strtoll and still accepted,
// so callers need their own range checks. *value may have been written even when the result is
// false.
bool readLong(const char *text, long long *value) {
    if (text == nullptr || *text == '\0') return false;
    char *end = nullptr;
    *value = std::strtoll(text, &end, 0);
    return *end == '\0';
}

// A missing property counts as false, and so does text other than these three words.
bool isTrue(const char *text) {
    return text != nullptr && (REDAString_iCompare(text, "true") == 0 || REDAString_iCompare(text, "1") == 0 ||
                               REDAString_iCompare(text, "yes") == 0);
}

// The default attributes every copy starts from.
DDS_ParticipantTrustAttributes defaultAttributes() {
    DDS_ParticipantTrustAttributes a;
    // Covers the fields not set below, so one that a plug-in leaves untouched reads as 0 rather
    // than as garbage.
    std::memset(static_cast<void *>(&a), 0, sizeof a);
    a.algorithm_info = DDS_ParticipantTrustAlgorithmInfo{{{7, 4}, {5, 4}}, {{3, 2}}, {3, 2, 2, 2}};
    return a;
}

// Writes each word most significant byte first whatever the host order, so a hostId of 0x01020304
// becomes the bytes 1, 2, 3, 4. wordAt is the inverse.
void toGuid(const PRESGuid &from, DDS_GUID_t *to) {
    const uint32_t words[4] = {from.hostId, from.appId, from.instanceId, from.objectId};
    for (int w = 0; w < 4; ++w) {
        for (int b = 0; b < 4; ++b) to->value[w * 4 + b] = static_cast<DDS_Octet>(words[w] >> (24 - 8 * b));
    }
}

// Reads back word w, from 0 to 3. The shifted bytes are widened to uint32_t first, as shifting a
// promoted int by 24 would overflow for bytes of 0x80 and up.
uint32_t wordAt(const DDS_GUID_t &guid, int w) {
    const DDS_Octet *p = guid.value + 4 * w;
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// One run of the local state: the suite, what was asked for and what has
// to be given back on failure.
struct Run {
    DDS_DomainParticipantTrustPlugins *self;
    DDS_TrustPluginSuite *suite;
    DDS_Long domainId;
    const DDS_DomainParticipantQos *qos;
    // Refers to self->local, so handles and state are written straight into the record and are
    // there for the cleanup.
    DDS_LocalParticipantTrustRecords &local;
    DDS_TrustPluginException ex{};
    // This flag and the next are set only after the matching get call succeeds; returnTokens hands
    // back just the flagged tokens after a failure.
    bool identityTokenHeld = false;
    bool permissionsTokenHeld = false;
    // The attributes as access control gave them. They are left unchanged because this same
    // structure goes back through return_participant_sec_attributes.
    DDS_ParticipantTrustAttributes a = defaultAttributes();
    // A copy of a, read for the state and the overheads and passed to the interceptor at
    // registration.
    DDS_ParticipantTrustAttributes b = defaultAttributes();
    // A copy of a for the authentication plug-in to write into, so its supported algorithms can be
    // compared with those in a.
    DDS_ParticipantTrustAttributes c = defaultAttributes();
    // Starting values only: register_local_participant receives the structure to fill, and its
    // masks are checked afterwards.
    DDS_ParticipantTrustInterceptorAlgorithmInfo cipher{3, 2, 2, 2};
    // Bytes for receiver-specific MACs; stays 0 when that property is missing, unparsable or not
    // positive.
    DDS_UnsignedLong macOverhead = 0;
    bool attributesOut = false;

    // Empties the exception before a plug-in call, so a message from an earlier call is not logged
    // with a later failure.
    DDS_TrustPluginException &fresh() {
        ex = DDS_TrustPluginException{};
        return ex;
    }
};

// Offers the caller's GUID as a candidate, takes over the prefix the authentication plug-in
// answers with, then fetches the identity token. The new prefix stays in *guid even when a later
// step fails; the objectId is kept as it was.
bool validateIdentity(Run &r, PRESGuid *guid) {
    DDS_TrustAuthenticationPlugin *auth = &r.suite->authentication;
    DDS_GUID_t candidate{};
    DDS_GUID_t adjusted{};
    toGuid(*guid, &candidate);
    // Success is 0 here, unlike the token and attribute calls, which return a true value. A null
    // identity handle is a failure too.
    if (auth->validate_local_identity(auth, &r.local.identity, &adjusted, r.domainId, r.qos, &candidate, &r.fresh()) !=
            0 ||
        r.local.identity == nullptr) {
        return failed(ZUV_LOG_FAILED_TO_VALIDATE_TEMPLATE, "Local identity.%s%s\n", r.ex);
    }
    bool prefixSet = false;
    // Bytes 0-11 hold the three prefix words, and a single non-zero byte among them is enough. The
    // object id in bytes 12-15 does not count.
    for (int i = 0; i < 12; ++i) prefixSet = prefixSet || adjusted.value[i] != 0;
    if (!prefixSet) {
        return failed(ZUV_LOG_CONFIG_FAILURE_TEMPLATE,
                      "validate_local_identity is prohibited from outputting an adjusted_participant_key with all "
                      "zeros between bytes 0-11.%s%s\n",
                      r.ex);
    }
    *guid = PRESGuid{wordAt(adjusted, 0), wordAt(adjusted, 1), wordAt(adjusted, 2), guid->objectId};
    if (!auth->get_identity_token(auth, &r.local.identity_token, r.local.identity, &r.fresh())) {
        return failed(ZUV_LOG_FAILED_TO_GET_TEMPLATE, "Identity token.%s%s\n", r.ex);
    }
    r.identityTokenHeld = true;
    return true;
}

// Bits of part that lie outside whole decide it: 0x6 against 0x7 leaves 0 and passes, while 0x9
// leaves 0x8 and fails.
bool subsetOf(DDS_UnsignedLong part, DDS_UnsignedLong whole) { return (part & ~whole) == 0; }

// Gets the permissions handle from the identity, then the attributes that go with it, and lets the
// authentication plug-in write into its own copy. It depends on validateIdentity having filled
// r.local.identity.
bool participantAttributes(Run &r) {
    DDS_TrustAccessControlPlugin *access = &r.suite->access_control;
    r.local.permissions = access->validate_local_permissions(access, r.local.identity, r.domainId, r.qos, &r.fresh());
    if (r.local.permissions == nullptr) {
        return failed(ZUV_LOG_FAILED_TO_VALIDATE_TEMPLATE, "Local permissions.%s%s\n", r.ex);
    }
    if (!access->get_participant_sec_attributes(access, &r.a, r.local.permissions, r.domainId, &r.fresh())) {
        return failedDp(ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s access control security attributes.%s%s\n", r.ex);
    }
    // Set before the later checks, so returnAttributes gives the structure back even when one of
    // them fails.
    r.attributesOut = true;
    r.b = r.a;
    r.c = r.a;
    DDS_TrustAuthenticationPlugin *auth = &r.suite->authentication;
    if (!auth->set_participant_sec_attributes(auth, &r.c, &r.fresh())) {
        return failedDp(ZUV_LOG_FAILED_TO_SET_TEMPLATE, "%s authentication security attributes.%s%s\n", r.ex);
    }
    const DDS_ParticipantTrustAlgorithmInfo &ac = r.a.algorithm_info;
    const DDS_ParticipantTrustAlgorithmInfo &au = r.c.algorithm_info;
    if (!subsetOf(au.signature.trust_chain.supported_mask, ac.signature.trust_chain.supported_mask) ||
        !subsetOf(au.signature.message_auth.supported_mask, ac.signature.message_auth.supported_mask) ||
        !subsetOf(au.key_establishment.shared_secret.supported_mask,
                  ac.key_establishment.shared_secret.supported_mask)) {
        DDSLog_exceptionTemplate(
            SUBMODULE, kLocalStateMethod, ZUV_LOG_CONFIG_FAILURE_TEMPLATE,
            "The Authentication Plugin should only provide a list of supported algorithms that is a subset of the "
            "algorithms allowed by Access Control plugin. Access Control Plugin supported masks: "
            "signature.message_auth.supported_mask=0x%08X, signature.trust_chain.supported_mask=0x%08X, "
            "key_establishment.supported_mask=0x%08X. Authentication Plugin supported masks: "
            "signature.message_auth.supported_mask=0x%08X, signature.trust_chain.supported_mask=0x%08X, "
            "key_establishment.supported_mask=0x%08X.\n",
            ac.signature.message_auth.supported_mask, ac.signature.trust_chain.supported_mask,
            ac.key_establishment.shared_secret.supported_mask, au.signature.message_auth.supported_mask,
            au.signature.trust_chain.supported_mask, au.key_establishment.shared_secret.supported_mask);
        return false;
    }
    // Unauthenticated participants have no exchanged keys for protected RTPS messages, so the two
    // settings are not accepted together.
    if (r.b.allow_unauthenticated_participants && r.b.is_rtps_protected) {
        return failed(ZUV_LOG_CONFIG_FAILURE_TEMPLATE,
                      "is_rtps_axk_protected = TRUE is incompatible with allow_unauthenticated_participants = "
                      "TRUE.%s%s\n",
                      r.ex);
    }
    return true;
}

// Assigns attributes_mask outright, so keyRevision must run after it to add its bit. With only
// RTPS and discovery protection on, the mask comes out as 0x80000003.
void fillStateFromAttributes(Run &r) {
    const DDS_ParticipantTrustAttributes &b = r.b;
    DDS_LocalParticipantTrustState &state = r.local.state;
    r.self->allow_unauthenticated_participants = b.allow_unauthenticated_participants;
    state.allow_unauthenticated_participants = b.allow_unauthenticated_participants ? 1 : 0;
    state.is_access_protected = b.is_access_protected ? 1 : 0;
    // An explicit property decides, even when it says false; without one the value follows
    // is_rtps_psk_protected.
    const char *mutableDiscovery = valueOf(&r.qos->property, "is_non_secure_participant_discovery_mutable");
    state.is_non_secure_participant_discovery_mutable =
        mutableDiscovery != nullptr ? (isTrue(mutableDiscovery) ? 1 : 0) : (b.is_rtps_psk_protected ? 1 : 0);
    state.attributes_mask = kMaskValid | (b.is_rtps_protected ? 0x1u : 0) | (b.is_discovery_protected ? 0x2u : 0) |
                            (b.is_liveliness_protected ? 0x4u : 0) | (b.is_rtps_psk_protected ? 0x10u : 0);
    state.plugin_participant_attributes = b.plugin_participant_attributes;
    state.extra_words[0] = b.extra_words[0];
    state.extra_words[1] = b.extra_words[1];
}

// Asks whether the participant may be created, collects the credential and permissions tokens, and
// registers with the interceptor, which is given both earlier handles. The credential token lives
// in self rather than in local, so a failed run leaves it for finalize, whereas the permissions
// token is returned at once.
bool permissionsAndRegistration(Run &r) {
    DDS_TrustAccessControlPlugin *access = &r.suite->access_control;
    if (!access->check_create_participant(access, r.local.permissions, r.domainId, r.qos, &r.fresh())) {
        return failedDp(ZUV_LOG_FAILED_TO_CREATE_TEMPLATE, "%s.%s%s\n", r.ex);
    }
    // The credential token counts as held from the moment it is given
    // out: finalize hands it back even when a later step fails.
    if (!access->get_permissions_credential_token(access, &r.self->permissions_credential_token, r.local.permissions,
                                                  &r.fresh())) {
        return failed(ZUV_LOG_FAILED_TO_GET_TEMPLATE, "Local credential token.%s%s\n", r.ex);
    }
    r.self->permissions_credential_token_held = DDS_BOOLEAN_TRUE;
    if (!access->get_permissions_token(access, &r.local.permissions_token, r.local.permissions, &r.fresh())) {
        return failed(ZUV_LOG_FAILED_TO_GET_TEMPLATE, "Local permissions token.%s%s\n", r.ex);
    }
    r.permissionsTokenHeld = true;
    DDS_TrustInterceptorPlugin *crypto = &r.suite->interceptor;
    r.local.crypto = crypto->register_local_participant(crypto, &r.cipher, r.local.identity, r.local.permissions,
                                                        &r.qos->property, &r.b, &r.fresh());
    if (r.local.crypto == nullptr) {
        return failedDp(ZUV_LOG_FAILED_TO_REGISTER_TEMPLATE, "Local %s.%s%s\n", r.ex);
    }
    // Registration has already succeeded here, so on a mismatch local.crypto is set and
    // returnHandles unregisters it.
    if (!subsetOf(r.cipher.supported_mask, r.a.algorithm_info.interceptor_algorithms.supported_mask)) {
        DDSLog_exceptionTemplate(SUBMODULE, kLocalStateMethod, ZUV_LOG_CONFIG_FAILURE_TEMPLATE,
                                 "The Interceptor Plugin's supported cryptographic algorithms (0x%08X) must be a "
                                 "subset of the Access Control Plugin's supported cryptographic algorithms (0x%08X).",
                                 r.cipher.supported_mask, r.a.algorithm_info.interceptor_algorithms.supported_mask);
        return false;
    }
    DDS_ParticipantTrustAlgorithmInfo &info = r.local.state.algorithm_info;
    // Signature and key-establishment algorithms come from the authentication copy; the masks
    // obtained at registration are then laid over its interceptor part.
    info = r.c.algorithm_info;
    info.interceptor_algorithms.supported_mask = r.cipher.supported_mask;
    info.interceptor_algorithms.builtin_endpoints_required_mask = r.cipher.builtin_endpoints_required_mask;
    info.interceptor_algorithms.builtin_kx_endpoints_required_mask = r.cipher.builtin_kx_endpoints_required_mask;
    info.interceptor_algorithms.user_endpoints_default_required_mask = r.cipher.user_endpoints_default_required_mask;
    // Both functions must be set; one alone counts as unsupported.
    r.local.state.supports_preunregister =
        crypto->preunregister_datawriter != nullptr && crypto->preunregister_datareader != nullptr ? 1 : 0;
    return true;
}

// Only the presence of the protection key counts, and it excludes the setting that disables
// signature validation. The MAC count has to be read before overheads runs, since that uses
// macOverhead.
bool discoveryKeyAndMacs(Run &r, const std::string &prefix) {
    const DDS_PropertyQosPolicy *properties = &r.qos->property;
    if (valueOf(properties, prefix + ".authentication.participant_discovery_protection_key") != nullptr) {
        if (isTrue(valueOf(properties, "dds.participant.discovery_config.disable_signature_validation"))) {
            DDSLog_exceptionTemplate(SUBMODULE, kLocalStateMethod, ZUV_LOG_INCONSISTENT_QOS_TEMPLATE, "%s",
                                     "'authentication.participant_discovery_protection_key' can't be set if "
                                     "'dds.participant.discovery_config.disable_signature_validation' is already "
                                     "set.\n");
            return false;
        }
        r.local.state.has_discovery_protection_key = 1;
    }
    long long macs = 0;
    if (readLong(valueOf(properties, prefix + ".cryptography.max_receiver_specific_macs"), &macs) && macs > 0) {
        // A MAC costs 20 bytes, so 3 of them give 60. With the limit at 1000000, 50000 is the
        // largest count accepted and 50001 fails. Testing the count before the product is stored
        // keeps the stored value within 32 bits.
        if (macs > static_cast<long long>(kOverheadLimit / 20)) {
            DDSLog_exceptionTemplate(SUBMODULE, kLocalStateMethod, ZUV_LOG_PRECONDITION_TEMPLATE,
                                     "Receiver-specific MAC address overhead is %u bytes, which exceeds limit of %u "
                                     "bytes.\n",
                                     static_cast<unsigned>(macs > 0xFFFFFFFLL ? 0xFFFFFFFFu : 20 * macs),
                                     static_cast<unsigned>(kOverheadLimit));
            return false;
        }
        r.macOverhead = static_cast<DDS_UnsignedLong>(20 * macs);
    }
    return true;
}

// Fills three slots: 0 for submessages, 1 for RTPS messages, 2 for RTPS messages under a
// pre-shared secret. Slots 1 and 2 keep the 0 from the initial clearing when their protection is
// off. Both read the same property, so a configured value applies to each.
bool overheads(Run &r) {
    const DDS_PropertyQosPolicy *properties = &r.qos->property;
    DDS_TrustInterceptorPlugin *crypto = &r.suite->interceptor;
    // Either entry may be null; getOverhead skips it and takes the larger of the answers it gets.
    const DDS_TrustOverheadFunction metadata[] = {crypto->get_metadata_protection_overhead,
                                                  crypto->get_metadata_protection_overhead_2};
    const DDS_UnsignedLong submessage = DDS_DomainParticipantTrustPlugins_getOverhead(
        properties, "dds.participant.trust_plugins.metadata_protection.max_overhead", 56, r.macOverhead, crypto, 2,
        metadata);
    if (submessage == kOverheadFailed) {
        DDSLog_exceptionTemplate(SUBMODULE, kLocalStateMethod, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s",
                                 "Submessage overhead.\n");
        return false;
    }
    r.local.overheads[0] = static_cast<DDS_Long>(submessage);
    constexpr const char *kRtpsProperty = "dds.participant.trust_plugins.rtps_protection.max_overhead";
    if (r.b.is_rtps_protected) {
        const DDS_TrustOverheadFunction rtps[] = {crypto->get_rtps_protection_overhead};
        const DDS_UnsignedLong o = DDS_DomainParticipantTrustPlugins_getOverhead(properties, kRtpsProperty, 80,
                                                                                 r.macOverhead, crypto, 1, rtps);
        if (o == kOverheadFailed) {
            DDSLog_exceptionTemplate(SUBMODULE, kLocalStateMethod, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s",
                                     "RTPS message overhead.\n");
            return false;
        }
        r.local.overheads[1] = static_cast<DDS_Long>(o);
    }
    if (r.b.is_rtps_psk_protected) {
        DDS_TrustOverheadFunction size = crypto->get_transformed_rtps_message_with_preshared_secret_max_serialized_size;
        // Demanded even when the property supplies a size, unlike the other overhead functions,
        // which may be null.
        if (size == nullptr) {
            DDSLog_exceptionTemplate(SUBMODULE, kLocalStateMethod, ZUV_LOG_CONFIG_FAILURE_TEMPLATE, "%s",
                                     "get_transformed_rtps_message_with_preshared_secret_max_serialized_size function "
                                     "is not set while <rtps_psk_protection_kind> is enabled.\n");
            return false;
        }
        const DDS_TrustOverheadFunction psk[] = {size};
        const DDS_UnsignedLong o =
            DDS_DomainParticipantTrustPlugins_getOverhead(properties, kRtpsProperty, 80, r.macOverhead, crypto, 1, psk);
        if (o == kOverheadFailed) {
            DDSLog_exceptionTemplate(SUBMODULE, kLocalStateMethod, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s",
                                     "RTPS message overhead.\n");
            return false;
        }
        r.local.overheads[2] = static_cast<DDS_Long>(o);
    }
    return true;
}

// The second name is consulted only if the first is absent. Zero, a negative number or unparsable
// text leaves the bit off.
void keyRevision(Run &r) {
    const DDS_PropertyQosPolicy *properties = &r.qos->property;
    const char *depth = valueOf(properties, "dds.participant.trust_plugins.key_revision_max_history_depth");
    if (depth == nullptr)
        depth = valueOf(properties, "dds.participant.trust_plugins.key_revision_max_history_depth.test");
    long long value = 0;
    if (readLong(depth, &value) && value > 0) r.local.state.attributes_mask |= kMaskKeyRevision;
}

// The buffers remote permission checks borrow from.
bool permissionPools(Run &r, REDAWorker *worker) {
    if (DDS_DomainParticipantTrustPlugins_initializePools(r.self, &r.qos->resource_limits, worker)) return true;
    DDSLog_exceptionTemplate(SUBMODULE, kLocalStateMethod, ZUV_LOG_FAILED_TO_INITIALIZE_TEMPLATE,
                             "%s trust plugins permission pools.\n", "DP");
    return false;
}

// Keeps the order the steps depend on: the identity handle feeds the permissions, both feed the
// registration, and the MAC bytes feed the overheads. It undoes nothing on failure; the caller
// does that from the flags and handles left behind.
bool runSteps(Run &r, PRESGuid *guid, REDAWorker *worker) {
    if (!validateIdentity(r, guid) || !participantAttributes(r)) return false;
    fillStateFromAttributes(r);
    if (!permissionsAndRegistration(r)) return false;
    const char *prefix = valueOf(&r.qos->property, kLoadPluginProperty);
    if (!discoveryKeyAndMacs(r, prefix != nullptr ? prefix : "") || !overheads(r)) return false;
    if (!permissionPools(r, worker)) return false;
    keyRevision(r);
    return true;
}

// Gives A back; false when the plug-in refuses it.
bool returnAttributes(Run &r) {
    // There is nothing to return if the run failed before the attributes were fetched.
    if (!r.attributesOut) return true;
    DDS_TrustAccessControlPlugin *access = &r.suite->access_control;
    if (access->return_participant_sec_attributes(access, &r.a, &r.fresh())) return true;
    return failedDp(ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s security attributes.%s%s\n", r.ex);
}

// Returns each flagged token to the plug-in that issued it, then finalizes and zeroes both holders
// whatever the flags say. A refusal is only logged, so the cleanup carries on.
void returnTokens(DDS_TrustPluginSuite *suite, DDS_LocalParticipantTrustRecords &local, bool permissions,
                  bool identity) {
    DDS_TrustPluginException ex{};
    DDS_TrustAccessControlPlugin *access = &suite->access_control;
    if (permissions && access->return_permissions_token != nullptr &&
        !access->return_permissions_token(access, &local.permissions_token, &ex)) {
        failed(ZUV_LOG_FAILED_TO_RETURN_TEMPLATE, "Permissions token.%s%s\n", ex);
    }
    ex = DDS_TrustPluginException{};
    DDS_TrustAuthenticationPlugin *auth = &suite->authentication;
    if (identity && auth->return_identity_token != nullptr &&
        !auth->return_identity_token(auth, &local.identity_token, &ex)) {
        failed(ZUV_LOG_FAILED_TO_RETURN_TEMPLATE, "Identity token.%s%s\n", ex);
    }
    DDS_DataHolder_finalize(&local.permissions_token);
    DDS_DataHolder_finalize(&local.identity_token);
    std::memset(static_cast<void *>(&local.permissions_token), 0, sizeof local.permissions_token);
    std::memset(static_cast<void *>(&local.identity_token), 0, sizeof local.identity_token);
}

// Works backwards through the acquisition: the registration was made with the permissions and
// identity handles, so it goes first and the identity goes last. Each handle is nulled even when
// its return fails, so it cannot be returned twice.
void returnHandles(DDS_TrustPluginSuite *suite, DDS_LocalParticipantTrustRecords &local) {
    DDS_TrustPluginException ex{};
    if (local.crypto != nullptr && !suite->interceptor.unregister_participant(&suite->interceptor, local.crypto, &ex)) {
        failed(ZUV_LOG_FAILED_TO_UNREGISTER_TEMPLATE, "DP.%s%s\n", ex);
    }
    local.crypto = nullptr;
    ex = DDS_TrustPluginException{};
    DDS_TrustAccessControlPlugin *access = &suite->access_control;
    if (local.permissions != nullptr && !access->return_permission_handle(access, local.permissions, &ex)) {
        failed(ZUV_LOG_FAILED_TO_RETURN_TEMPLATE, "Permissions handle.%s%s\n", ex);
    }
    local.permissions = nullptr;
    ex = DDS_TrustPluginException{};
    DDS_TrustAuthenticationPlugin *auth = &suite->authentication;
    if (local.identity != nullptr && !auth->return_identity_handle(auth, local.identity, &ex)) {
        failed(ZUV_LOG_FAILED_TO_RETURN_TEMPLATE, "Identity handle.%s%s\n", ex);
    }
    local.identity = nullptr;
}

}  // namespace

extern "C" {

// A configured size wins outright, without base or extra. Otherwise the largest answer from the
// functions is taken, and base plus extra serves when none of them is set. With base 80 and extra
// 60, functions answering 70 and 90 give 92 after rounding, while no function at all gives 140.
DDS_UnsignedLong DDS_DomainParticipantTrustPlugins_getOverhead(const DDS_PropertyQosPolicy *properties,
                                                               const char *property, DDS_UnsignedLong base,
                                                               DDS_UnsignedLong extra,
                                                               DDS_TrustInterceptorPlugin *interceptor, int count,
                                                               const DDS_TrustOverheadFunction *functions) {
    unsigned long long overhead = static_cast<unsigned long long>(base) + extra;
    long long configured = 0;
    // A property that is present but negative or not a number also keeps the functions from being
    // asked; base plus extra then stands.
    if (valueOf(properties, property) != nullptr) {
        if (readLong(valueOf(properties, property), &configured) && configured >= 0) {
            overhead = static_cast<unsigned long long>(configured);
        }
    } else {
        bool asked = false;
        unsigned long long largest = 0;
        for (int i = 0; i < count; ++i) {
            if (functions[i] == nullptr) continue;
            DDS_ParticipantTrustInterceptorAlgorithmInfo scratch{};
            const DDS_UnsignedLong o = functions[i](interceptor, 0, &scratch);
            // asked is kept apart from largest so that an answer of 0 still replaces the default.
            if (!asked || o > largest) largest = o;
            asked = true;
        }
        if (asked) overhead = largest;
    }
    if (overhead > kOverheadLimit) {
        DDSLog_exceptionTemplate(SUBMODULE, "DDS_DomainParticipantTrustPlugins_getOverhead", ZUV_LOG_FAILURE_TEMPLATE,
                                 "overhead exceeds %u bytes.\n", static_cast<unsigned>(kOverheadLimit));
        return kOverheadFailed;
    }
    // Rounds up to a multiple of 4: 57 becomes 60, while 56 stays.
    return static_cast<DDS_UnsignedLong>((overhead + 3) / 4 * 4);
}

// Needs a loaded suite, and must not be called while a state is held, because the clearing below
// would lose its handles.
DDS_Boolean DDS_DomainParticipantTrustPlugins_getLocalParticipantSecurityState(DDS_DomainParticipantTrustPlugins *self,
                                                                               PRESGuid *guid, DDS_Long domainId,
                                                                               const DDS_DomainParticipantQos *qos,
                                                                               REDAWorker *worker) {
    // Zeroed first so that returnHandles, which tests for null, skips the handles this run did not
    // reach.
    std::memset(static_cast<void *>(&self->local), 0, sizeof self->local);
    Run r{self, self->suite, domainId, qos, self->local};
    bool ok = runSteps(r, guid, worker);
    // The call stands before ok so that the attributes go back after a failed run as well; a
    // refused return turns a success into a failure.
    ok = returnAttributes(r) && ok;
    if (ok) {
        self->local_state_held = DDS_BOOLEAN_TRUE;
        return DDS_BOOLEAN_TRUE;
    }
    DDSLog_exceptionTemplate(SUBMODULE, kLocalStateMethod, ZUV_LOG_FAILED_TO_RETURN_TEMPLATE, "%s",
                             "Reverting local DP security state due to the errors.\n");
    returnTokens(r.suite, self->local, r.permissionsTokenHeld, r.identityTokenHeld);
    returnHandles(r.suite, self->local);
    DDS_DomainParticipantTrustPlugins_finalizePools(self);
    return DDS_BOOLEAN_FALSE;
}

// The held flag lets this act once for each successful state: after a failed run or a repeated
// call it is false and nothing happens.
void DDS_DomainParticipantTrustPlugins_returnLocalParticipantSecurityState(DDS_DomainParticipantTrustPlugins *self,
                                                                           REDAWorker *) {
    if (self == nullptr || self->suite == nullptr || !self->local_state_held) return;
    // Both tokens are passed as held, because the flag is set only after a run that obtained the
    // two of them.
    returnTokens(self->suite, self->local, true, true);
    returnHandles(self->suite, self->local);
    self->local_state_held = DDS_BOOLEAN_FALSE;
}

}  // extern "C"
