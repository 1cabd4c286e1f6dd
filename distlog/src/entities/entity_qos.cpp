// The QoS of the logger's entities: from the options' QoS library and
// profile when both exist, else the participant's defaults; then the
// policies the logger forces (reliable, durable writers; shared,
// instance-scoped, vendor-specific entities; the State writer deferred).
#include <cstring>
#include <strings.h>

#include "common/diagnostics.h"
#include "dds_c/dds_c_domain_profiles.h"
#include "dds_c/dds_c_string.h"
#include "entities/dds_entities_impl.h"
#include "logger/dist_logger_impl.h"

namespace {

// Each public getter here fills a QoS record in two steps: it reads the base values, from the
// profile when usesProfile finds it and from the defaults otherwise, and then overwrites the
// policies the logger insists on. The order makes the forced values win over the profile. Some
// values, such as the history depth, are set only without a profile, so that a profile can choose
// them. A failed read returns its code at once, with nothing forced.
const DDS_Duration_t kZero = DDS_DURATION_ZERO_INITIALIZER;
const DDS_Duration_t kInfinite = DDS_DURATION_INFINITE_INITIALIZER;

// Null and empty count alike as no name.
bool named(const char *text) { return text != nullptr && text[0] != '\0'; }

// Ignores case, unlike the comparison of profile names below, which is exact. A null name matches
// no topic.
bool isTopic(const char *name, const char *topic) { return name != nullptr && strcasecmp(name, topic) == 0; }

// Command responses are not among them: a late reader has no use for the answer to an earlier
// request.
bool isDurableTopic(const char *name) {
    return isTopic(name, ZUV_DL_LOG_TOPIC_NAME) || isTopic(name, ZUV_DL_STATE_TOPIC_NAME);
}

void keepLast(DDS_HistoryQosPolicy &history, DDS_Long depth) {
    history.kind = DDS_KEEP_LAST_HISTORY_QOS;
    history.depth = depth;
}

// Replaces the profile's presentation as well, for publisher and subscriber alike.
void forceGroup(DDS_PresentationQosPolicy &presentation) {
    presentation.access_scope = DDS_INSTANCE_PRESENTATION_QOS;
    presentation.coherent_access = DDS_BOOLEAN_FALSE;
    presentation.ordered_access = DDS_BOOLEAN_FALSE;
}

// The topic of each writer the logger makes: forced policies, and the
// history used without a profile.
void forceWriter(DDS_DataWriterQos &qos, const char *topic, bool profile) {
    qos.ownership.kind = DDS_SHARED_OWNERSHIP_QOS;
    // Zero is the smallest budget a writer can offer, so it is compatible with whatever budget a
    // reader requests.
    qos.latency_budget.duration = kZero;
    qos.liveliness.kind = DDS_AUTOMATIC_LIVELINESS_QOS;
    qos.destination_order.kind = DDS_BY_RECEPTION_TIMESTAMP_DESTINATIONORDER_QOS;
    qos.protocol.vendor_specific_entity = DDS_BOOLEAN_TRUE;
    const bool log = isTopic(topic, ZUV_DL_LOG_TOPIC_NAME);
    const bool state = isTopic(topic, ZUV_DL_STATE_TOPIC_NAME);
    if (log || state || isTopic(topic, ZUV_DL_COMMAND_RESPONSE_TOPIC_NAME)) {
        qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        // State keeps just its latest sample per instance, the others ten. Of 12 log messages of
        // one instance, the writer keeps the last 10.
        if (!profile) keepLast(qos.history, state ? 1 : 10);
    }
    // Lets a reader that joins late and asks for transient local data receive the samples still in
    // the writer's history.
    if (log || state) qos.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
}

void forceReader(DDS_DataReaderQos &qos, const char *topic, bool profile) {
    qos.ownership.kind = DDS_SHARED_OWNERSHIP_QOS;
    // DDS matches a reader only with writers that offer a deadline and latency budget no longer
    // than it requests. Infinite for both therefore rules out no writer.
    qos.deadline.period = kInfinite;
    qos.latency_budget.duration = kInfinite;
    qos.destination_order.kind = DDS_BY_RECEPTION_TIMESTAMP_DESTINATIONORDER_QOS;
    qos.liveliness.kind = DDS_AUTOMATIC_LIVELINESS_QOS;
    qos.protocol.vendor_specific_entity = DDS_BOOLEAN_TRUE;
    if (isTopic(topic, ZUV_DL_COMMAND_REQUEST_TOPIC_NAME)) {
        // A reliable reader is not matched with a best-effort writer, so whoever sends the
        // requests must write reliably.
        qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        if (!profile) keepLast(qos.history, 10);
    }
}

}  // namespace

namespace zuv::dl {

// Searches the factory's profile list on each call, which is why the functions that need the
// answer twice keep it in a local.
bool usesProfile(ZUV_DL_DDSEntities *e) {
    return ZUV_DL_DDSEntities_doesQosLibraryAndProfileExist(e, e->qosLibrary, e->qosProfile) != 0;
}

}  // namespace zuv::dl

using zuv::dl::usesProfile;

extern "C" {

DDS_Boolean ZUV_DL_DDSEntities_doesQosLibraryAndProfileExist(ZUV_DL_DDSEntities *entities, const char *library,
                                                             const char *profile) {
    // Checked before the factory is touched, so a missing name costs no lookup and simply means
    // the defaults.
    if (entities == nullptr || !named(library) || !named(profile)) return DDS_BOOLEAN_FALSE;
    DDS_StringSeq profiles = DDS_SEQUENCE_INITIALIZER;
    bool found = false;
    // A library that cannot be listed gives false, the same as a profile missing from it.
    if (DDS_DomainParticipantFactory_get_qos_profiles(entities->factory, &profiles, library) == DDS_RETCODE_OK) {
        for (DDS_Long i = 0; i < DDS_StringSeq_get_length(&profiles) && !found; ++i) {
            const char *name = DDS_StringSeq_get(&profiles, i);
            found = name != nullptr && std::strcmp(name, profile) == 0;
        }
    }
    // Reached on every path after the sequence is declared, also when the listing failed.
    DDS_StringSeq_finalize(&profiles);
    return found ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// The build uses this only when the logger makes its own participant, so the application kind
// never renames a given one.
DDS_ReturnCode_t ZUV_DL_DDSEntities_getDomainParticipantQos(ZUV_DL_DDSEntities *e, DDS_DomainParticipantQos *qos) {
    DDS_ReturnCode_t rc = usesProfile(e) ? DDS_DomainParticipantFactory_get_participant_qos_from_profile(
                                               e->factory, qos, e->qosLibrary, e->qosProfile)
                                         : DDS_DomainParticipantFactory_get_default_participant_qos(e->factory, qos);
    if (rc != DDS_RETCODE_OK) return rc;
    if (named(e->applicationKind)) {
        // Copied before the old name is freed: when memory runs out the record still holds its
        // old, valid name. The record owns the copy, and its finalization frees it.
        char *name = DDS_String_dup(e->applicationKind);
        if (name == nullptr) return DDS_RETCODE_OUT_OF_RESOURCES;
        DDS_String_free(qos->participant_name.name);
        qos->participant_name.name = name;
    }
    qos->protocol.vendor_specific_entity = DDS_BOOLEAN_TRUE;
    return DDS_RETCODE_OK;
}

// Takes the topic's name so that a profile can hold different values for different topics.
DDS_ReturnCode_t ZUV_DL_DDSEntities_getTopicQos(ZUV_DL_DDSEntities *e, DDS_TopicQos *qos, const char *topic) {
    const bool profile = usesProfile(e);
    DDS_ReturnCode_t rc = profile
                              ? DDS_DomainParticipantFactory_get_topic_qos_from_profile_w_topic_name(
                                    e->factory, qos, e->qosLibrary, e->qosProfile, topic)
                              : DDS_DomainParticipant_get_default_topic_qos_w_topic_name(e->participant, qos, topic);
    if (rc != DDS_RETCODE_OK) return rc;
    qos->protocol.vendor_specific_entity = DDS_BOOLEAN_TRUE;
    // A profile's reliability and durability stand as they are for the topic; the writers get
    // theirs forced separately in forceWriter.
    if (!profile) {
        qos->reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        if (isDurableTopic(topic)) qos->durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t ZUV_DL_DDSEntities_getPublisherQos(ZUV_DL_DDSEntities *e, DDS_PublisherQos *qos) {
    DDS_ReturnCode_t rc = usesProfile(e) ? DDS_DomainParticipantFactory_get_publisher_qos_from_profile(
                                               e->factory, qos, e->qosLibrary, e->qosProfile)
                                         : DDS_DomainParticipant_get_default_publisher_qos(e->participant, qos);
    if (rc != DDS_RETCODE_OK) return rc;
    // Must follow the read above, which would otherwise overwrite the forced values; the same
    // holds in the functions below.
    forceGroup(qos->presentation);
    qos->protocol.vendor_specific_entity = DDS_BOOLEAN_TRUE;
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t ZUV_DL_DDSEntities_getSubscriberQos(ZUV_DL_DDSEntities *e, DDS_SubscriberQos *qos) {
    DDS_ReturnCode_t rc = usesProfile(e) ? DDS_DomainParticipantFactory_get_subscriber_qos_from_profile(
                                               e->factory, qos, e->qosLibrary, e->qosProfile)
                                         : DDS_DomainParticipant_get_default_subscriber_qos(e->participant, qos);
    if (rc != DDS_RETCODE_OK) return rc;
    forceGroup(qos->presentation);
    qos->protocol.vendor_specific_entity = DDS_BOOLEAN_TRUE;
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t ZUV_DL_DDSEntities_getDataWriterQos(ZUV_DL_DDSEntities *e, DDS_DataWriterQos *qos, const char *topic) {
    const bool profile = usesProfile(e);
    DDS_ReturnCode_t rc =
        profile ? DDS_DomainParticipantFactory_get_datawriter_qos_from_profile_w_topic_name(
                      e->factory, qos, e->qosLibrary, e->qosProfile, topic)
                : DDS_DomainParticipant_get_default_datawriter_qos_w_topic_name(e->participant, qos, topic);
    if (rc != DDS_RETCODE_OK) return rc;
    // Gets the profile flag because the history depth is set only when no profile was used.
    forceWriter(*qos, topic, profile);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t ZUV_DL_DDSEntities_getDataReaderQos(ZUV_DL_DDSEntities *e, DDS_DataReaderQos *qos, const char *topic) {
    const bool profile = usesProfile(e);
    DDS_ReturnCode_t rc =
        profile ? DDS_DomainParticipantFactory_get_datareader_qos_from_profile_w_topic_name(
                      e->factory, qos, e->qosLibrary, e->qosProfile, topic)
                : DDS_DomainParticipant_get_default_datareader_qos_w_topic_name(e->participant, qos, topic);
    if (rc != DDS_RETCODE_OK) return rc;
    // Forced for any topic name, with reliability and history added only for the command request
    // topic.
    forceReader(*qos, topic, profile);
    return DDS_RETCODE_OK;
}

}  // extern "C"
