// Access control of a secure participant's own topics, writers and
// readers: whether it may create them, with which protection, and the
// compact attribute word the core keeps of an endpoint.
#include <cstring>

#include "qolvcore/pres_trust_forwarder.h"
#include "runtime/log_private.h"
#include "security/trust_plugins.h"

#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

// The helpers below report under this one name whichever entry point called them, so a log line
// bearing it may also stem from checkCreateTopic, getDataProtectionKind or
// getEndpointSecAttributes.
constexpr const char *kMethod = "DDS_DomainParticipantTrustPlugins_getLocalEndpointSecurityState";

// The core's attribute word.
constexpr DDS_UnsignedLong kRead = 0x1u;
constexpr DDS_UnsignedLong kWrite = 0x2u;
constexpr DDS_UnsignedLong kDiscovery = 0x4u;
constexpr DDS_UnsignedLong kSubmessage = 0x8u;
constexpr DDS_UnsignedLong kPayload = 0x10u;
constexpr DDS_UnsignedLong kKey = 0x20u;
constexpr DDS_UnsignedLong kLiveliness = 0x40u;
// Marks a word that was really worked out. An endpoint without any protection has 0x80000000,
// which keeps it apart from the cleared word left behind by a failure.
constexpr DDS_UnsignedLong kValid = 0x80000000u;

// Used together with messageOf for a "%s%s" pair. With the message "denied" the two print " Plugin
// message: denied"; with a null message both are empty and the line simply ends.
const char *suffixOf(const DDS_TrustPluginException &ex) { return ex.message != nullptr ? " Plugin message: " : ""; }
const char *messageOf(const DDS_TrustPluginException &ex) { return ex.message != nullptr ? ex.message : ""; }

struct NamePair {
    const char *internal;
    const char *external;
};

// Maps the core's topic names to the ones the access control plug-in is asked about. No external
// name appears in the internal column, so translating a name twice gives the same result as once.
constexpr NamePair kExternalNames[] = {
    {"PRESServiceRequest", "DDSServiceRequest"},
    {"PRESServiceRequestSecure", "DDSServiceRequestSecure"},
    {"PRESInterParticipantTopic", "DCPSParticipantMessage"},
    {"PRESInterParticipantTopicSecure", "DCPSParticipantMessageSecure"},
    {"DISCParticipant", "DCPSParticipant"},
    {"DISCParticipantProxy", "DDSParticipantProxy"},
    {"DISCParticipantState", "DDSParticipantState"},
    {"DISCPublication", "DCPSPublication"},
    {"DISCPublicationsSecure", "DCPSPublicationSecure"},
    {"DISCSubscription", "DCPSSubscription"},
    {"DISCSubscriptionSecure", "DCPSSubscriptionSecure"},
    {"DISCParticipantSecure", "DCPSParticipantSecure"},
};

// Packs the seven protection flags into one word, with kValid always set. Read and payload
// protection alone give 0x80000000 | 0x1 | 0x10 = 0x80000011.
DDS_UnsignedLong maskOf(const DDS_EndpointTrustAttributes &a) {
    return kValid | (a.is_read_protected ? kRead : 0) | (a.is_write_protected ? kWrite : 0) |
           (a.is_discovery_protected ? kDiscovery : 0) | (a.is_submessage_protected ? kSubmessage : 0) |
           (a.is_payload_protected ? kPayload : 0) | (a.is_key_protected ? kKey : 0) |
           (a.is_liveliness_protected ? kLiveliness : 0);
}

// Compares the four flags that a topic and an endpoint both carry. Each is reduced to zero or
// non-zero first, so 1 and 2 count as equal. Submessage, payload and key protection have no topic
// counterpart here and are left out.
bool sameAsTopic(const DDS_EndpointTrustAttributes &e, const DDS_TopicTrustAttributes &t) {
    return (e.is_read_protected != 0) == (t.is_read_protected != 0) &&
           (e.is_write_protected != 0) == (t.is_write_protected != 0) &&
           (e.is_discovery_protected != 0) == (t.is_discovery_protected != 0) &&
           (e.is_liveliness_protected != 0) == (t.is_liveliness_protected != 0);
}

// Asks with the participant's own permissions and the external name. out is cleared beforehand, so
// nothing stale from the caller shows through when the call fails.
bool topicAttributes(DDS_DomainParticipantTrustPlugins *self, const char *topicName, DDS_TopicTrustAttributes *out) {
    DDS_TrustAccessControlPlugin *access = &self->suite->access_control;
    const char *name = DDS_DomainParticipantTrustPlugins_getExternalTopicName(topicName);
    *out = DDS_TopicTrustAttributes{};
    DDS_TrustPluginException ex{};
    // A missing operation takes the same way out as a refusal: it is reported, with an empty
    // plug-in message, and the caller gets false.
    if (access->get_topic_sec_attributes != nullptr &&
        access->get_topic_sec_attributes(access, self->local.permissions, name, out, &ex)) {
        return true;
    }
    DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_FAILED_TO_GET_TEMPLATE,
                             "\"%s\" topic's security attributes.%s%s\n", name, suffixOf(ex), messageOf(ex));
    return false;
}

// Gives the attributes back through the operation of their own kind.
void giveBack(DDS_DomainParticipantTrustPlugins *self, DDS_EndpointTrustAttributes *attributes, bool writer) {
    DDS_TrustAccessControlPlugin *access = &self->suite->access_control;
    DDS_TrustPluginException ex{};
    // writer must be the value the record was fetched with, since each kind has its own return
    // operation.
    const bool given = writer ? access->return_datawriter_sec_attributes(access, attributes, &ex)
                              : access->return_datareader_sec_attributes(access, attributes, &ex);
    // A failed return is only logged; it does not change the result of the calling method.
    if (!given) {
        DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_FAILED_TO_RETURN_TEMPLATE, "%s security attributes.%s%s\n",
                                 writer ? "DW" : "DR", suffixOf(ex), messageOf(ex));
    }
}

// Sorts a topic into the class that fillAlgorithms turns into masks. It expects the external name,
// so "PRESServiceRequestSecure" must already have become "DDSServiceRequestSecure", which gives 3.
int endpointTypeOfName(const char *name) {
    static const struct {
        const char *name;
        int type;
    } kTypes[] = {
        {"DDSServiceRequest", 0},
        {"DCPSParticipantStatelessMessage", 0},
        {"DCPSParticipantMessage", 0},
        {"DCPSParticipant", 0},
        {"DISCParticipantBootstrap", 0},
        {"DISCParticipantConfig", 0},
        {"DDSParticipantProxy", 0},
        {"DDSParticipantState", 0},
        {"DCPSPublication", 0},
        {"DCPSSubscription", 0},
        {"DCPSParticipantVolatileMessageSecure", 1},
        {"DCPSPublicationSecure", 2},
        {"DCPSSubscriptionSecure", 2},
        {"DCPSParticipantSecure", 2},
        {"DISCParticipantConfigSecure", 2},
        {"DDSServiceRequestSecure", 3},
        {"DCPSParticipantMessageSecure", 4},
        {"PRESInstanceStateDataResponseSecure", 5},
        {"DDS:Security:LogTopicV2", 6},
        {"DDS:Security:LogTopic", 6},
        {"DCPSEventStatusMonitoring", 7},
        {"DCPSPeriodicStatusMonitoring", 7},
        {"DCPSLoggingStatusMonitoring", 8},
    };
    for (const auto &t : kTypes) {
        if (std::strcmp(t.name, name) == 0) return t.type;
    }
    // A name not in the table, such as an application's own topic, gets 9 and thereby the user
    // endpoints' default mask.
    return 9;
}

// The algorithm requirements of the endpoint, by its type.
void fillAlgorithms(const DDS_ParticipantTrustInterceptorAlgorithmInfo &info, int type,
                    DDS_EndpointTrustAttributes *a) {
    // These topics get no algorithm masks at all, whatever the participant supports or requires.
    if (type == 0) {
        a->supported_mask = 0;
        a->required_mask = 0;
        return;
    }
    a->supported_mask = info.supported_mask;
    // Type 1 takes the key-exchange mask, 2 to 4 the builtin one, and 5 to 9 the user default.
    // "DCPSPublicationSecure" is 2 and gets the builtin mask; "DDS:Security:LogTopic" is 6 and
    // gets the user one.
    a->required_mask = type == 1                ? info.builtin_kx_endpoints_required_mask
                       : type >= 2 && type <= 4 ? info.builtin_endpoints_required_mask
                                                : info.user_endpoints_default_required_mask;
}

// What endpointAttributes asks with.
struct EndpointQuery {
    // Selects both the operation that fetches the record and the one that takes it back after a
    // rejection.
    bool writer;
    DDS_TrustHandle permissions;
    const char *topicName;
    // Must not be null: endpointAttributes dereferences it for fillAlgorithms.
    const DDS_ParticipantTrustInterceptorAlgorithmInfo *algorithms;
};

// Fetches an endpoint's attributes, rejects protection on two topics that cannot have it, and adds
// the algorithm masks. After true the caller owes the plug-in a return of the record; after false
// nothing is owed, because a rejected record has already gone back.
bool endpointAttributes(DDS_DomainParticipantTrustPlugins *self, const EndpointQuery &q,
                        DDS_EndpointTrustAttributes *a) {
    const bool writer = q.writer;
    DDS_TrustAccessControlPlugin *access = &self->suite->access_control;
    const char *name = DDS_DomainParticipantTrustPlugins_getExternalTopicName(q.topicName);
    DDS_TrustPluginException ex{};
    const bool got = writer ? access->get_datawriter_sec_attributes(access, q.permissions, name, a, &ex)
                            : access->get_datareader_sec_attributes(access, q.permissions, name, a, &ex);
    if (!got) {
        DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_FAILED_TO_GET_TEMPLATE,
                                 "%s access control security attributes.%s%s\n", writer ? "DW" : "DR", suffixOf(ex),
                                 messageOf(ex));
        return false;
    }
    // Only submessage and payload protection count for the two rejections below; the other flags
    // may be set on those topics.
    const bool protectedData = a->is_submessage_protected || a->is_payload_protected;
    // The comparison uses the external name, so the core's "PRESServiceRequest" is caught as well.
    if (protectedData && std::strcmp(name, "DDSServiceRequest") == 0) {
        DDSLog_exceptionTemplate(
            SUBMODULE, kMethod, ZUV_LOG_CONFIG_FAILURE_TEMPLATE, "%s",
            "Inconsistent endpoint attributes: Service Request topic does not support security.\n");
        giveBack(self, a, writer);
        return false;
    }
    if (protectedData && std::strcmp(name, "DCPSParticipantStatelessMessage") == 0) {
        DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_CONFIG_FAILURE_TEMPLATE, "%s",
                                 "Inconsistent endpoint attributes: Participant Stateless Message topicdoes not "
                                 "support security.\n");
        // Given back here because the caller takes false to mean that it holds no record.
        giveBack(self, a, writer);
        return false;
    }
    // Comes after the fetch, so the masks set here replace whatever the plug-in left in those two
    // fields.
    fillAlgorithms(*q.algorithms, endpointTypeOfName(name), a);
    return true;
}

// The core hands the group's partition first and the endpoint's QoS
// second.
bool checkCreation(DDS_DomainParticipantTrustPlugins *self, bool writer, DDS_Long domainId, const char *topicName,
                   const void *partitionExtra, const void *qosExtra) {
    DDS_TrustAccessControlPlugin *access = &self->suite->access_control;
    DDS_TrustPluginException ex{};
    // Both extras arrive untyped. Only the writer flag tells whether qosExtra is a writer's or a
    // reader's QoS, so a wrong flag would read one structure as the other.
    const auto *partition = static_cast<const DDS_PartitionQosPolicy *>(partitionExtra);
    // The plug-in takes the QoS before the partition, the reverse of the order in which this
    // function receives them.
    const bool allowed =
        writer ? access->check_create_datawriter(access, self->local.permissions, domainId, topicName,
                                                 static_cast<const DDS_DataWriterQos *>(qosExtra), partition, &ex)
               : access->check_create_datareader(access, self->local.permissions, domainId, topicName,
                                                 static_cast<const DDS_DataReaderQos *>(qosExtra), partition, &ex);
    if (allowed) return true;
    DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_FAILED_TO_CREATE_TEMPLATE, "%s.%s%s\n", writer ? "DW" : "DR",
                             suffixOf(ex), messageOf(ex));
    return false;
}

}  // namespace

extern "C" {

// Returns the table's string for an internal name and otherwise the pointer it was given, null
// included. A caller may therefore hold its own pointer and must not free the result.
const char *DDS_DomainParticipantTrustPlugins_getExternalTopicName(const char *name) {
    if (name == nullptr) return name;
    for (const NamePair &pair : kExternalNames) {
        if (std::strcmp(pair.internal, name) == 0) return pair.external;
    }
    return name;
}

DDS_Boolean DDS_DomainParticipantTrustPlugins_checkCreateTopic(DDS_DomainParticipantTrustPlugins *self,
                                                               DDS_Long domainId, const char *topicName,
                                                               const void *qos, REDAWorker *) {
    // Without a plug-in suite there is no access control, so creation is allowed.
    if (self == nullptr || self->suite == nullptr) return DDS_BOOLEAN_TRUE;
    DDS_TopicTrustAttributes topic{};
    // Protection that cannot be determined denies the topic, rather than passing for an open one.
    if (!topicAttributes(self, topicName, &topic)) return DDS_BOOLEAN_FALSE;
    // A topic that is read- or write-controlled is asked about; only one
    // that is neither is open to every participant.
    if (!topic.is_read_protected && !topic.is_write_protected) return DDS_BOOLEAN_TRUE;
    DDS_TrustAccessControlPlugin *access = &self->suite->access_control;
    DDS_TrustPluginException ex{};
    if (access->check_create_topic(access, self->local.permissions, domainId, topicName,
                                   static_cast<const DDS_TopicQos *>(qos), &ex)) {
        return DDS_BOOLEAN_TRUE;
    }
    DDSLog_exceptionTemplate(SUBMODULE, "DDS_DomainParticipantTrustPlugins_checkCreateTopic",
                             ZUV_LOG_FAILED_TO_VALIDATE_TEMPLATE, "Access denied for topic \"%s\".%s%s\n", topicName,
                             suffixOf(ex), messageOf(ex));
    return DDS_BOOLEAN_FALSE;
}

// Decides whether a local endpoint may be created and with which protection. It reads the topic's
// protection, checks permission if the topic is controlled for this kind, fetches the endpoint's
// attributes and compares the two. The extras go to checkCreation as partition and QoS. attributes
// may be null when only the verdict matters.
DDS_Boolean DDS_DomainParticipantTrustPlugins_getLocalEndpointSecurityState(
    DDS_DomainParticipantTrustPlugins *self, PRESEndpointSecurityAttributes *attributes, DDS_Boolean writer,
    DDS_Long domainId, const char *topicName, const void *firstExtra, const void *secondExtra,
    DDS_UnsignedLong objectId, REDAWorker *) {
    // Cleared before any return, so without plug-ins or after a failure the mask is 0 and lacks
    // kValid.
    if (attributes != nullptr) *attributes = PRESEndpointSecurityAttributes{};
    if (self == nullptr || self->suite == nullptr) return DDS_BOOLEAN_TRUE;
    // The participant's own internal readers are never asked about.
    const DDS_UnsignedLong kind = objectId & 0x3Fu;
    // Only the low six bits were kept, so 0xFC and 0x3C both count as 0x3C. Such a reader gets
    // kValid alone, meaning no protection, and the plug-in is not called.
    if (!writer && (kind == 0x3Cu || kind == 0x3Du)) {
        if (attributes != nullptr) attributes->mask = kValid;
        return DDS_BOOLEAN_TRUE;
    }
    DDS_TopicTrustAttributes topic{};
    if (!topicAttributes(self, topicName, &topic)) return DDS_BOOLEAN_FALSE;
    // Each kind looks at its own flag: on a topic that is only write-protected a reader is created
    // without a permission check.
    const bool controlled = writer ? topic.is_write_protected : topic.is_read_protected;
    if (controlled && !checkCreation(self, writer, domainId, topicName, firstExtra, secondExtra)) {
        return DDS_BOOLEAN_FALSE;
    }
    DDS_EndpointTrustAttributes endpoint;
    std::memset(static_cast<void *>(&endpoint), 0, sizeof endpoint);
    const EndpointQuery query{writer != 0, self->local.permissions, topicName,
                              &self->local.state.algorithm_info.interceptor_algorithms};
    // Returns without giveBack, since endpointAttributes leaves nothing to give back when it
    // fails.
    if (!endpointAttributes(self, query, &endpoint)) return DDS_BOOLEAN_FALSE;
    const bool consistent = sameAsTopic(endpoint, topic);
    // A mismatch makes the result false, but there is no early return: the plug-in's record still
    // has to go back below.
    if (!consistent) {
        DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_CONFIG_FAILURE_TEMPLATE,
                                 "%s security settings are inconsistent with topic \"%s\" security settings.\n",
                                 writer ? "DW" : "DR", topicName);
    } else if (attributes != nullptr) {
        // The words are copied out while the record is still held; after giveBack it belongs to
        // the plug-in again.
        attributes->mask = maskOf(endpoint);
        attributes->pluginAttributes = endpoint.plugin_endpoint_attributes;
        attributes->requiredMask = endpoint.required_mask;
        attributes->supportedMask = endpoint.supported_mask;
    }
    // The core keeps only the words: the plug-in's record goes back now.
    giveBack(self, &endpoint, writer);
    return consistent ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Reports how a topic's payload is protected: 0 for not at all, 1 for the payload, 2 for payload
// and key. Key protection without payload protection also gives 0. kind must not be null, and it
// stays 0 on failure.
DDS_Boolean DDS_DomainParticipantTrustPlugins_getDataProtectionKind(DDS_DomainParticipantTrustPlugins *self,
                                                                    const char *topicName, DDS_Long *kind) {
    *kind = 0;
    if (self == nullptr || self->suite == nullptr) return DDS_BOOLEAN_TRUE;
    DDS_EndpointTrustAttributes endpoint;
    std::memset(static_cast<void *>(&endpoint), 0, sizeof endpoint);
    // The question is put for a writer, so the record has to go back as a writer's too.
    const EndpointQuery query{true, self->local.permissions, topicName,
                              &self->local.state.algorithm_info.interceptor_algorithms};
    if (!endpointAttributes(self, query, &endpoint)) return DDS_BOOLEAN_FALSE;
    *kind = endpoint.is_payload_protected ? (endpoint.is_key_protected ? 2 : 1) : 0;
    // The flags were read into kind beforehand, as the record must not be used once it is
    // returned.
    giveBack(self, &endpoint, true);
    return DDS_BOOLEAN_TRUE;
}

// Tells the kind from the low six bits; the two bits above them make no difference. 0xC2 gives
// 0x02, a writer, and 0xC7 gives 0x07, a reader, while 0x01 is neither.
DDS_Long DDS_DomainParticipantTrustPlugins_getEndpointTypeFromOid(DDS_UnsignedLong objectId) {
    switch (objectId & 0x3Fu) {
        case 0x04u:
        case 0x07u:
        case 0x0Du:
        case 0x3Cu:
        case 0x3Du: return DDS_TRUST_ENDPOINT_READER;
        case 0x02u:
        case 0x03u:
        case 0x0Cu: return DDS_TRUST_ENDPOINT_WRITER;
        default: return DDS_TRUST_ENDPOINT_NEITHER;
    }
}

DDS_Boolean DDS_DomainParticipantTrustPlugins_getEndpointSecAttributes(
    DDS_DomainParticipantTrustPlugins *self, DDS_EndpointTrustAttributes *attributes,
    const DDS_ParticipantTrustInterceptorAlgorithmInfo *algorithms, DDS_TrustHandle permissions, const char *topicName,
    DDS_UnsignedLong objectId, REDAWorker *) {
    // Here a missing suite is a failure, not a permission: the caller wants a record, and none can
    // be supplied.
    if (self == nullptr || self->suite == nullptr || attributes == nullptr || algorithms == nullptr ||
        topicName == nullptr) {
        return DDS_BOOLEAN_FALSE;
    }
    // An objectId that is neither kind is looked up as a reader, so a caller that needs the
    // distinction must check it first.
    const bool writer = DDS_DomainParticipantTrustPlugins_getEndpointTypeFromOid(objectId) == DDS_TRUST_ENDPOINT_WRITER;
    // After a true result the caller must hand the record back through
    // returnEndpointSecAttributes. Unlike the local check above, this uses the permissions it is
    // given and does not compare with the topic.
    return endpointAttributes(self, EndpointQuery{writer, permissions, topicName, algorithms}, attributes)
               ? DDS_BOOLEAN_TRUE
               : DDS_BOOLEAN_FALSE;
}

// Logs nothing itself; ex carries the plug-in's reason to the caller. self and its suite must
// exist. kind has to be the fetched one: a value that is not the reader's selects the writer's
// operation, while the lookup treats an unknown kind as a reader.
DDS_Boolean DDS_DomainParticipantTrustPlugins_returnEndpointSecAttributes(DDS_DomainParticipantTrustPlugins *self,
                                                                          DDS_EndpointTrustAttributes *attributes,
                                                                          DDS_Long kind, DDS_TrustPluginException *ex) {
    DDS_TrustAccessControlPlugin *access = &self->suite->access_control;
    return kind == DDS_TRUST_ENDPOINT_READER ? access->return_datareader_sec_attributes(access, attributes, ex)
                                             : access->return_datawriter_sec_attributes(access, attributes, ex);
}

}  // extern "C"
