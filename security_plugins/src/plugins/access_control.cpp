// Access control: a participant's permissions come from a governance and a
// permissions document signed by the permissions CA; the governance gives
// the protection of the domain and its topics, the grant for the
// participant's subject decides what it may create.
#include <openssl/pem.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "dds_c/dds_c_participant_builtin_topic_data.h"
#include "dds_c/dds_c_policy_data.h"
#include "dds_c/dds_c_publication_builtin_topic_data.h"
#include "dds_c/dds_c_subscription_builtin_topic_data.h"
#include "dds_c/dds_c_string.h"
#include "plugins.h"

namespace qolvsecurity {

namespace {

// Turns verified documents into a Permissions record and answers the middleware's access questions
// from it. validateLocalPermissions builds the record from the participant's QoS and links it to
// the local identity; validateRemotePermissions builds one for a peer from its credential, taking
// the CA and the governance from that linked record, so local validation has to come first. Topic
// and endpoint checks all end in allowedIn, which walks the grant's rules in order, while the
// attribute getters read the governance side. fillAccessControl hands these functions to the
// plug-in table, the one way in from outside.
constexpr const char kPermissionsTokenClass[] = "DDS:Access:Permissions:1.0";
constexpr const char kCredentialTokenClass[] = "DDS:Access:PermissionsCredential";

// Bits of the plug-in's own attribute words.
constexpr DDS_UnsignedLong kValid = 0x80000000u;
// Each constant is a single bit, because participantAttributes ORs them into one word. The
// encryption bits are set for ProtectionKind::encrypt alone; another kind that is not none shows
// only in the matching is_..._protected flag.
constexpr DDS_UnsignedLong kDiscoveryEncrypted = 0x2u;
constexpr DDS_UnsignedLong kLivelinessEncrypted = 0x4u;
constexpr DDS_UnsignedLong kLivelinessOriginAuthenticated = 0x20u;

// The governance and permissions members hold the content that verifiedContent gave back, ready to
// parse, while permissionsCa stays PEM text to be decoded again when needed. readSigned fills the
// struct by position, so the member order must match its braced list.
struct SignedDocuments {
    std::string permissionsCa;
    std::string governance;
    std::string permissions;
    // As signed, for peers to verify.
    std::string signedPermissions;
};

// Each document is read only when the one before it was found, so error describes the first that
// failed. On failure the result is false with the reason in why, and out is left untouched.
bool readSigned(const DDS_DomainParticipantQos *qos, SignedDocuments *out, std::string *why) {
    std::string error;
    const auto caText = documentOf(qos, "dds.sec.access.permissions_ca", &error);
    const auto governance = caText ? documentOf(qos, "dds.sec.access.governance", &error) : std::nullopt;
    const auto permissions = governance ? documentOf(qos, "dds.sec.access.permissions", &error) : std::nullopt;
    if (!permissions) return *why = "access document missing or unreadable: " + error, false;
    X509 *ca = certificateOf(*caText);
    if (ca == nullptr) return *why = "permissions CA not PEM", false;
    // Both documents are verified before either result is tested, so that the CA certificate is
    // freed at one place whichever of them fails.
    const auto governanceText = verifiedContent(*governance, ca);
    const auto permissionsText = verifiedContent(*permissions, ca);
    X509_free(ca);
    if (!governanceText) return *why = "governance not signed by the permissions CA", false;
    if (!permissionsText) return *why = "permissions not signed by the permissions CA", false;
    *out = {*caText, *governanceText, *permissionsText, *permissions};
    return true;
}

// Both ends count as valid: with notBefore 100 and notAfter 200, a clock at 200 passes and one at
// 201 does not. A negative bound refuses the grant, whatever the clock says.
bool inDate(const Grant &grant) {
    const std::time_t now = std::time(nullptr);
    return grant.notBefore >= 0 && grant.notAfter >= 0 && grant.notBefore <= now && now <= grant.notAfter;
}

// Builds the record step by step in a unique_ptr, so a refusal at any step frees it. In each
// refusing return the comma drops what refuse gives back and the caller gets a null handle.
DDS_TrustHandle permissionsOfDocuments(DDS_TrustHandle identityHandle, DDS_Long domainId,
                                       const DDS_DomainParticipantQos *qos, DDS_TrustPluginException *ex) {
    Identity *identity = recordOf<Identity>(identityHandle);
    SignedDocuments documents;
    std::string why;
    if (identity == nullptr) return refuse(ex, "no identity"), nullptr;
    if (!readSigned(qos, &documents, &why)) return refuse(ex, why), nullptr;
    auto permissions = std::make_unique<Permissions>();
    // The record borrows the identity and does not own it. The identity's destructor clears this
    // pointer, so a record that outlives its identity is left with null and not with a dangling
    // address.
    permissions->identity = identity;
    permissions->domainId = domainId;
    permissions->permissionsDocument = documents.signedPermissions;
    permissions->permissionsCa = documents.permissionsCa;
    std::string error;
    if (!parseGovernance(documents.governance, domainId, &permissions->domain, &error)) {
        return refuse(ex, error), nullptr;
    }
    // The grant is looked up by the subject of the identity's own certificate, so a permissions
    // document may hold grants for many participants and still yield the right one.
    if (!parseGrant(documents.permissions, identity->subject, &permissions->grant, &error)) {
        // This compares the exact wording that parseGrant reports, here and again in
        // validateRemotePermissions. Changing that text in one place only would silently lose the
        // longer message, which tells a missing grant from a malformed document.
        if (error == "no grant for the identity's subject") {
            error = "no grant for the identity's subject in a well-formed permissions document";
        }
        return refuse(ex, error), nullptr;
    }
    if (!inDate(permissions->grant)) return refuse(ex, "grant not valid at this time"), nullptr;
    // The link back is made last, once every check has passed, so a refused attempt leaves the
    // identity's permissions as they were. validateRemotePermissions reaches the local record
    // through it.
    identity->permissions = permissions.get();
    return permissions.release();
}

// Reading the documents allocates: memory running out there refuses the
// permissions instead of throwing through the participant's C caller.
DDS_TrustHandle validateLocalPermissions(DDS_TrustAccessControlPlugin *, DDS_TrustHandle identityHandle,
                                         DDS_Long domainId, const DDS_DomainParticipantQos *qos,
                                         DDS_TrustPluginException *ex) noexcept {
    try {
        return permissionsOfDocuments(identityHandle, domainId, qos, ex);
    } catch (const std::bad_alloc &) {
        return refuse(ex, "out of memory reading the access documents"), nullptr;
    }
}

// The cast checks nothing, unlike recordOf for identities, so the handle must be one that
// validateLocalPermissions or validateRemotePermissions returned. Null passes through, and callers
// test for it.
const Permissions *permissionsOf(DDS_TrustHandle handle) { return static_cast<const Permissions *>(handle); }

DDS_Boolean returnPermissionHandle(DDS_TrustAccessControlPlugin *, DDS_TrustHandle handle, DDS_TrustPluginException *) {
    auto *permissions = static_cast<Permissions *>(handle);
    // The identity's pointer is cleared only if it still names this record; a record linked later
    // must keep its link. A peer's record is given no identity by validateRemotePermissions, and
    // deleting a null handle does nothing.
    if (permissions != nullptr && permissions->identity != nullptr &&
        permissions->identity->permissions == permissions) {
        permissions->identity->permissions = nullptr;
    }
    delete permissions;
    return DDS_BOOLEAN_TRUE;
}

// A participant may join a join-controlled domain when an allow rule
// names the domain before any deny rule does, or by the grant's default.
DDS_Boolean checkCreateParticipant(DDS_TrustAccessControlPlugin *, DDS_TrustHandle handle, DDS_Long domainId,
                                   const DDS_DomainParticipantQos *, DDS_TrustPluginException *ex) {
    const Permissions *p = permissionsOf(handle);
    if (p == nullptr) return refuse(ex, "no permissions");
    // Without join control the grant is not consulted at all: having a permissions record is
    // enough.
    if (!p->domain.joinControlled) return DDS_BOOLEAN_TRUE;
    for (const PermissionRule &rule : p->grant.rules) {
        if (rule.allow && rule.domains.contains(domainId)) return DDS_BOOLEAN_TRUE;
    }
    return p->grant.defaultAllow ? DDS_BOOLEAN_TRUE : refuse(ex, "no grant allows the domain");
}

// After a failed copy class_id is null and no longer the freed string, so finalizing the token
// later does not free it twice.
DDS_Boolean tokenOfClass(DDS_DataHolder *token, const char *classId, DDS_TrustPluginException *ex) {
    DDS_String_free(token->class_id);
    token->class_id = DDS_String_dup(classId);
    return token->class_id != nullptr ? DDS_BOOLEAN_TRUE : refuse(ex, "out of memory");
}

// Peers read the permissions CA's subject and how it was signed.
DDS_Boolean getPermissionsToken(DDS_TrustAccessControlPlugin *, DDS_DataHolder *token, DDS_TrustHandle handle,
                                DDS_TrustPluginException *ex) {
    const Permissions *p = permissionsOf(handle);
    if (p == nullptr || token == nullptr) return refuse(ex, "no permissions or no token");
    // The record keeps the CA as text, so the certificate is decoded for this call and belongs to
    // it. It can be freed only after the token is written, as the subject name is read out of it.
    X509 *ca = certificateOf(p->permissionsCa);
    if (ca == nullptr) return refuse(ex, "permissions CA not PEM");
    const bool written = writePropertyToken(
        token, kPermissionsTokenClass,
        {{"dds.perm_ca.sn", oneLineName(X509_get_subject_name(ca))}, {"dds.perm_ca.algo", certificateAlgorithm(ca)}});
    X509_free(ca);
    return written ? DDS_BOOLEAN_TRUE : refuse(ex, "out of memory");
}

// The credential carries the signed permissions document as
// "dds.perm.cert", for authentication to show peers.
DDS_Boolean getCredentialToken(DDS_TrustAccessControlPlugin *, DDS_DataHolder *token, DDS_TrustHandle handle,
                               DDS_TrustPluginException *ex) {
    const Permissions *p = permissionsOf(handle);
    if (p == nullptr) return refuse(ex, "no permissions");
    if (!tokenOfClass(token, kCredentialTokenClass, ex)) return DDS_BOOLEAN_FALSE;
    // The sequence is set to exactly one property, which is what makes the reference to index 0
    // valid below.
    if (!DDS_PropertySeq_ensure_length(&token->properties, 1, 1)) return refuse(ex, "out of memory");
    DDS_Property_t *property = DDS_PropertySeq_get_reference(&token->properties, 0);
    // The name is what setCredentialAndToken in the authentication plug-in searches for; it copies
    // the value into the identity for the handshake. The value is the document still in its signed
    // form, since the extracted content alone would give a peer no signature to verify.
    if (DDS_String_replace(&property->name, "dds.perm.cert") == nullptr ||
        DDS_String_replace(&property->value, p->permissionsDocument.c_str()) == nullptr) {
        return refuse(ex, "out of memory");
    }
    return DDS_BOOLEAN_TRUE;
}

// Serves both the permissions token and the credential token. Finalizing frees what the holder
// owns, and zeroing it afterwards leaves no pointer to freed memory behind in the caller's struct.
DDS_Boolean returnToken(DDS_TrustAccessControlPlugin *, DDS_DataHolder *token, DDS_TrustPluginException *) {
    DDS_DataHolder_finalize(token);
    std::memset(static_cast<void *>(token), 0, sizeof *token);
    return DDS_BOOLEAN_TRUE;
}

// Gives the bit itself or 0, so results can be ORed together: encryptedBit(encrypt, 0x4) is 0x4,
// and with any other kind it is 0.
DDS_UnsignedLong encryptedBit(ProtectionKind kind, DDS_UnsignedLong bit) {
    return kind == ProtectionKind::encrypt ? bit : 0u;
}

// Reports the domain rule twice over: the flags say whether a channel is protected at all, the
// attribute word says how. With discovery and liveliness both encrypt, liveliness
// origin-authenticated and nothing else set, the word is 0x80000000 | 0x2 | 0x4 | 0x20 =
// 0x80000026.
DDS_Boolean participantAttributes(DDS_TrustAccessControlPlugin *, DDS_ParticipantTrustAttributes *a,
                                  DDS_TrustHandle handle, DDS_Long, DDS_TrustPluginException *ex) {
    const Permissions *p = permissionsOf(handle);
    if (p == nullptr) return refuse(ex, "no permissions");
    const DomainRule &d = p->domain;
    a->allow_unauthenticated_participants = d.allowUnauthenticated;
    a->is_access_protected = d.joinControlled;
    a->is_rtps_protected = d.rtps != ProtectionKind::none;
    a->is_discovery_protected = d.discovery != ProtectionKind::none;
    a->is_liveliness_protected = d.liveliness != ProtectionKind::none;
    a->plugin_participant_attributes =
        kValid | encryptedBit(d.rtps, kRtpsEncrypted) | encryptedBit(d.discovery, kDiscoveryEncrypted) |
        encryptedBit(d.liveliness, kLivelinessEncrypted) | (d.rtpsOriginAuthenticated ? kRtpsOriginAuthenticated : 0u) |
        (d.discoveryOriginAuthenticated ? kDiscoveryOriginAuthenticated : 0u) |
        (d.livelinessOriginAuthenticated ? kLivelinessOriginAuthenticated : 0u);
    return DDS_BOOLEAN_TRUE;
}

// The getter writes only flags and a number into the caller's struct and allocates nothing, so
// there is nothing to release. The same holds for returnEndpointAttributes.
DDS_Boolean returnParticipantAttributes(DDS_TrustAccessControlPlugin *, DDS_ParticipantTrustAttributes *,
                                        DDS_TrustPluginException *) {
    return DDS_BOOLEAN_TRUE;
}

// The first topic rule whose expression matches; null when none does (the
// topic is then unprotected).
// The participant-to-participant message topics have a fixed protection
// that no governance rule changes: the stateless one carries the handshake,
// before any key exists, in clear; the volatile one carries keys, its
// submessages encrypted.  Neither is access-controlled: every participant
// has their endpoints.  So has the service-request channel every
// participant runs: in clear, and its secure twin encrypted.  Each is
// known by its internal name and by the one applications see.
TopicRule fixedRule(const char *name, ProtectionKind metadata) {
    // Sets only the expression and the metadata protection; every other field keeps the default
    // that TopicRule gives it. The name has to land in expression, because channelRuleOf compares
    // against it.
    TopicRule rule{name};
    rule.metadata = metadata;
    return rule;
}

// Names are compared whole, not as patterns. "DDSServiceRequestSecure" differs from every internal
// name but equals the expression of the last row, so it gets the encrypted rule, just as
// "PRESServiceRequestSecure" does. Null means an ordinary topic, and topic itself must not be
// null.
const TopicRule *channelRuleOf(const char *topic) {
    struct Fixed {
        const char *internal;
        TopicRule rule;
    };
    // Being static, the table is built once, on the first call, and the rule pointers handed out
    // stay valid after the function returns.
    static const Fixed kFixed[] = {
        {"DCPSParticipantStatelessMessage", fixedRule("DCPSParticipantStatelessMessage", ProtectionKind::none)},
        {"DCPSParticipantVolatileMessageSecure",
         fixedRule("DCPSParticipantVolatileMessageSecure", ProtectionKind::encrypt)},
        {"PRESServiceRequest", fixedRule("DDSServiceRequest", ProtectionKind::none)},
        {"PRESServiceRequestSecure", fixedRule("DDSServiceRequestSecure", ProtectionKind::encrypt)},
    };
    for (const Fixed &f : kFixed) {
        if (std::strcmp(topic, f.internal) == 0 || std::strcmp(topic, f.rule.expression.c_str()) == 0) return &f.rule;
    }
    return nullptr;
}

const TopicRule *topicRuleOf(const Permissions *p, const char *topic) {
    // The built-in channels are looked up before the governance, since a governance rule with the
    // expression "*" would otherwise match them too and change the protection they depend on.
    if (const TopicRule *channel = channelRuleOf(topic)) return channel;
    // Order matters: if "*" stands before "Square", the topic "Square" takes the rule of "*". The
    // pointer returned here points into the Permissions record and lives no longer than it does.
    for (const TopicRule &rule : p->domain.topics) {
        if (globMatches(rule.expression, topic)) return &rule;
    }
    return nullptr;
}

// Finds its rule through topicRuleOf, as endpointAttributes does, so a topic and its endpoints
// report the same read, write, discovery and liveliness flags.
DDS_Boolean topicAttributes(DDS_TrustAccessControlPlugin *, DDS_TrustHandle handle, const char *topic,
                            DDS_TopicTrustAttributes *a, DDS_TrustPluginException *ex) {
    const Permissions *p = permissionsOf(handle);
    if (p == nullptr) return refuse(ex, "no permissions");
    const TopicRule *rule = topicRuleOf(p, topic);
    if (rule == nullptr) return DDS_BOOLEAN_TRUE;
    a->is_read_protected = rule->readControlled;
    a->is_write_protected = rule->writeControlled;
    a->is_discovery_protected = rule->discoveryProtected;
    a->is_liveliness_protected = rule->livelinessProtected;
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean endpointAttributes(DDS_TrustAccessControlPlugin *, DDS_TrustHandle handle, const char *topic,
                               DDS_EndpointTrustAttributes *a, DDS_TrustPluginException *ex) {
    const Permissions *p = permissionsOf(handle);
    if (p == nullptr) return refuse(ex, "no permissions");
    const TopicRule *rule = topicRuleOf(p, topic);
    // Set before the rule is tested, so the attribute word is marked valid even for a topic that
    // no rule matches.
    a->plugin_endpoint_attributes = kValid;
    if (rule == nullptr) return DDS_BOOLEAN_TRUE;
    a->is_read_protected = rule->readControlled;
    a->is_write_protected = rule->writeControlled;
    a->is_discovery_protected = rule->discoveryProtected;
    a->is_liveliness_protected = rule->livelinessProtected;
    // Metadata protection governs whole submessages and data protection the payload, independently
    // of each other. The key flag follows only when data is encrypt; any lesser kind protects the
    // payload but leaves is_key_protected false.
    a->is_submessage_protected = rule->metadata != ProtectionKind::none;
    a->is_payload_protected = rule->data != ProtectionKind::none;
    a->is_key_protected = rule->data == ProtectionKind::encrypt;
    a->plugin_endpoint_attributes |= encryptedBit(rule->metadata, kSubmessageEncrypted) |
                                     encryptedBit(rule->data, kPayloadEncrypted) |
                                     (rule->metadataOriginAuthenticated ? kSubmessageOriginAuthenticated : 0u);
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean returnEndpointAttributes(DDS_TrustAccessControlPlugin *, DDS_EndpointTrustAttributes *,
                                     DDS_TrustPluginException *) {
    return DDS_BOOLEAN_TRUE;
}

// Callers set exactly one of the two flags. With both set, allowedIn would let the first rule
// naming either direction decide for both.
struct Direction {
    bool publish;
    bool subscribe;
};

// Whether one publish or subscribe entry covers the topic in the
// partition; an entry listing no partitions covers the default partition
// only.  A null partition asks about the topic alone.
bool covers(const Criteria &c, const char *topic, const std::string *partition) {
    const auto topicMatches = [topic](const std::string &pattern) { return globMatches(pattern, topic); };
    // An entry that lists no topics covers nothing, as none_of is true for an empty list.
    if (std::none_of(c.topics.begin(), c.topics.end(), topicMatches)) return false;
    if (partition == nullptr) return true;
    if (c.partitions.empty()) return partition->empty();
    // The document's partition is the pattern and the endpoint's partition is the text matched
    // against it; swapping them would let the endpoint choose the wildcard.
    return std::any_of(c.partitions.begin(), c.partitions.end(),
                       [partition](const std::string &pattern) { return globMatches(pattern, partition->c_str()); });
}

// Topic and partition must be covered by the same entry. One entry for topic T in partition A and
// another for topic U in partition B do not together cover T in B.
bool anyCovers(const std::vector<Criteria> &criteria, const char *topic, const std::string *partition) {
    return std::any_of(criteria.begin(), criteria.end(),
                       [&](const Criteria &c) { return covers(c, topic, partition); });
}

// Rules in order: the first covering the domain, the topic and the
// partition in the asked direction decides; else the grant's default.
bool allowedIn(const Permissions *p, DDS_Long domainId, const char *topic, Direction asked,
               const std::string *partition) {
    for (const PermissionRule &rule : p->grant.rules) {
        if (!rule.domains.contains(domainId)) continue;
        const bool named = (asked.publish && anyCovers(rule.publish, topic, partition)) ||
                           (asked.subscribe && anyCovers(rule.subscribe, topic, partition));
        // The first rule that names the request ends the search, whether it allows or denies. A
        // deny for "Square" followed by an allow for "*" blocks only "Square"; in the reverse
        // order the deny is never reached.
        if (named) return rule.allow;
    }
    return p->grant.defaultAllow;
}

// The partitions an endpoint is in: its group's names, or the default
// partition when the group names none.
std::vector<std::string> partitionsOf(const DDS_PartitionQosPolicy *policy) {
    std::vector<std::string> names;
    const DDS_Long count = policy != nullptr ? DDS_StringSeq_get_length(&policy->name) : 0;
    for (DDS_Long i = 0; i < count; ++i) {
        const char *name = DDS_StringSeq_get(&policy->name, i);
        // An unset name is taken as the empty string, which is the default partition, so the
        // element is still checked and not skipped.
        names.emplace_back(name != nullptr ? name : "");
    }
    // The list is never returned empty. checkEndpoint loops over it and allows the endpoint when
    // no name is refused, so with an empty list an endpoint without partitions would pass with no
    // rule consulted.
    if (names.empty()) names.emplace_back();
    return names;
}

// Asks about each direction separately, because one combined question can give another answer. If
// the first rule denies publishing T and the second allows subscribing it, the publish question is
// denied, the subscribe question skips the first rule and is allowed, and the topic may be
// created. Partitions are left out, as they belong to the endpoints and are checked there.
DDS_Boolean checkCreateTopic(DDS_TrustAccessControlPlugin *, DDS_TrustHandle handle, DDS_Long domainId,
                             const char *topic, const DDS_TopicQos *, DDS_TrustPluginException *ex) {
    const Permissions *p = permissionsOf(handle);
    if (p == nullptr) return refuse(ex, "no permissions");
    // A participant may create a topic it may either publish or subscribe.
    if (allowedIn(p, domainId, topic, {true, false}, nullptr) ||
        allowedIn(p, domainId, topic, {false, true}, nullptr)) {
        return DDS_BOOLEAN_TRUE;
    }
    return refuse(ex, "the permissions allow neither publishing nor subscribing the topic");
}

// An endpoint is allowed only when every partition of its group is.
DDS_Boolean checkEndpoint(DDS_TrustHandle handle, DDS_Long domainId, const char *topic, Direction asked,
                          const DDS_PartitionQosPolicy *partition, DDS_TrustPluginException *ex) {
    const Permissions *p = permissionsOf(handle);
    if (p == nullptr) return refuse(ex, "no permissions");
    // One refused name refuses the whole endpoint: in partitions "A" and "B" with a grant for "A"
    // alone, it fails at "B". The pointer passed as &name is used only within its own pass of the
    // loop.
    for (const std::string &name : partitionsOf(partition)) {
        if (!allowedIn(p, domainId, topic, asked, &name)) {
            return refuse(ex, asked.publish ? "publishing the topic in a partition is not allowed by the permissions"
                                            : "subscribing the topic in a partition is not allowed by the permissions");
        }
    }
    return DDS_BOOLEAN_TRUE;
}

// Only the topic, the domain and the partitions count; the writer's own QoS is not looked at.
// checkCreateReader does the same for the subscribe direction.
DDS_Boolean checkCreateWriter(DDS_TrustAccessControlPlugin *, DDS_TrustHandle handle, DDS_Long domainId,
                              const char *topic, const DDS_DataWriterQos *, const DDS_PartitionQosPolicy *partition,
                              DDS_TrustPluginException *ex) {
    return checkEndpoint(handle, domainId, topic, {true, false}, partition, ex);
}

DDS_Boolean checkCreateReader(DDS_TrustAccessControlPlugin *, DDS_TrustHandle handle, DDS_Long domainId,
                              const char *topic, const DDS_DataReaderQos *, const DDS_PartitionQosPolicy *partition,
                              DDS_TrustPluginException *ex) {
    return checkEndpoint(handle, domainId, topic, {false, true}, partition, ex);
}

// An authenticated peer's permissions: its permissions document must be
// signed by the local permissions CA before it is read, and its grant is
// the one for the subject of the certificate the handshake verified.
// They are held to the local governance.
DDS_TrustHandle validateRemotePermissions(DDS_TrustAccessControlPlugin *, DDS_TrustHandle localHandle,
                                          DDS_TrustHandle remoteHandle, const DDS_DataHolder *,
                                          const DDS_DataHolder *credential, DDS_TrustPluginException *ex) {
    const Identity *local = recordOf<Identity>(localHandle);
    const RemoteIdentity *remote = recordOf<RemoteIdentity>(remoteHandle);
    // The local record supplies the CA to verify with and the governance to apply, so a peer
    // cannot be validated before validateLocalPermissions has succeeded or after that record was
    // returned.
    if (local == nullptr || local->permissions == nullptr) return refuse(ex, "no local permissions"), nullptr;
    // Null until Peer::authenticate has stored the certificate. The pointer is borrowed: the Peer
    // frees it in its destructor, so it must not be freed here.
    X509 *certificate = remote != nullptr ? remote->peer->authenticated() : nullptr;
    if (certificate == nullptr) {
        return refuse(ex, "the remote participant is not authenticated"), nullptr;
    }
    if (credential == nullptr || !sameClass(*credential, kPeerCredentialClass)) {
        return refuse(ex, "no authenticated peer credential"), nullptr;
    }
    const auto document = binaryValue(*credential, "c.perm", 1, 1024 * 1024);
    if (!document) return refuse(ex, "the peer credential has no permissions document"), nullptr;
    const Permissions &own = *local->permissions;
    X509 *ca = certificateOf(own.permissionsCa);
    // A CA that does not decode leaves content empty and ends in the same refusal as a bad
    // signature; X509_free accepts the null.
    const auto content =
        ca != nullptr ? verifiedContent(std::string(document->begin(), document->end()), ca) : std::nullopt;
    X509_free(ca);
    if (!content) return refuse(ex, "remote permissions not signed by the permissions CA"), nullptr;
    auto permissions = std::make_unique<Permissions>();
    // The domain rule is copied, so the peer's record can outlive the local one. No identity is
    // linked, which leaves the local identity's pointer on its own permissions.
    permissions->domainId = own.domainId;
    permissions->domain = own.domain;
    std::string error;
    // The subject comes from the certificate and not from anything the credential says, so a peer
    // that shows another participant's signed document finds no grant under its own subject.
    if (!parseGrant(*content, X509_get_subject_name(certificate), &permissions->grant, &error)) {
        if (error == "no grant for the identity's subject") {
            error = "no grant for the remote subject in a well-formed permissions document";
        }
        return refuse(ex, error), nullptr;
    }
    if (!inDate(permissions->grant)) return refuse(ex, "remote grant not valid at this time"), nullptr;
    permissions->permissionsDocument.assign(document->begin(), document->end());
    return permissions.release();
}

// A remote participant is held to the same join rule as a local one.
DDS_Boolean checkRemoteParticipant(DDS_TrustAccessControlPlugin *self, DDS_TrustHandle handle, DDS_Long domainId,
                                   const DDS_ParticipantBuiltinTopicData *, DDS_TrustPluginException *ex) {
    // The null stands for the QoS, a parameter that checkCreateParticipant leaves unnamed and does
    // not read.
    return checkCreateParticipant(self, handle, domainId, nullptr, ex);
}

// A remote endpoint is allowed as a local one in its group's partitions
// would be.
DDS_Boolean checkRemoteWriter(DDS_TrustAccessControlPlugin *, DDS_TrustHandle handle, DDS_Long domainId,
                              const DDS_PublicationBuiltinTopicData *data, DDS_TrustPluginException *ex) {
    // Tested before the call, because the topic name and the partition are both taken from data.
    if (data == nullptr) return refuse(ex, "no publication data");
    return checkEndpoint(handle, domainId, data->topic_name, {true, false}, &data->partition, ex);
}

DDS_Boolean checkRemoteReader(DDS_TrustAccessControlPlugin *, DDS_TrustHandle handle, DDS_Long domainId,
                              const DDS_SubscriptionBuiltinTopicData *data, DDS_Boolean *relayOnly,
                              DDS_TrustPluginException *ex) {
    // Written before any return, so the caller finds a defined value even when the reader is
    // refused.
    if (relayOnly != nullptr) *relayOnly = DDS_BOOLEAN_FALSE;
    if (data == nullptr) return refuse(ex, "no subscription data");
    return checkEndpoint(handle, domainId, data->topic_name, {false, true}, &data->partition, ex);
}

// The documents put no condition on a pair beyond each side's own checks.
DDS_Boolean checkLocalMatch(DDS_TrustAccessControlPlugin *, DDS_TrustHandle local, DDS_TrustHandle remote, const void *,
                            const void *, DDS_TrustPluginException *ex) {
    // Both handles must be present, but neither grant is read again. The same function serves the
    // writer and the reader match slots.
    return local != nullptr && remote != nullptr ? DDS_BOOLEAN_TRUE : refuse(ex, "no permissions");
}

}  // namespace

// Only the slots named here are written; any other keeps what the caller put there. What a getter
// fills must go back through the return function set here for it, and one function stands in
// several slots where readers and writers, or the two tokens, are treated alike.
void fillAccessControl(DDS_TrustAccessControlPlugin *t) {
    t->validate_local_permissions = validateLocalPermissions;
    t->return_permission_handle = returnPermissionHandle;
    t->check_create_participant = checkCreateParticipant;
    t->get_permissions_token = getPermissionsToken;
    t->get_permissions_credential_token = getCredentialToken;
    t->return_permissions_token = returnToken;
    t->return_permissions_credential_token = returnToken;
    t->validate_remote_permissions = validateRemotePermissions;
    t->check_remote_participant = checkRemoteParticipant;
    t->check_remote_datawriter = checkRemoteWriter;
    t->check_remote_datareader = checkRemoteReader;
    t->check_local_datawriter_match = checkLocalMatch;
    t->check_local_datareader_match = checkLocalMatch;
    t->check_create_datawriter = checkCreateWriter;
    t->check_create_datareader = checkCreateReader;
    t->check_create_topic = checkCreateTopic;
    t->get_participant_sec_attributes = participantAttributes;
    t->get_topic_sec_attributes = topicAttributes;
    t->get_datawriter_sec_attributes = endpointAttributes;
    t->get_datareader_sec_attributes = endpointAttributes;
    t->return_participant_sec_attributes = returnParticipantAttributes;
    t->return_datawriter_sec_attributes = returnEndpointAttributes;
    t->return_datareader_sec_attributes = returnEndpointAttributes;
}

}  // namespace qolvsecurity
