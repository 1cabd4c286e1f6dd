// The library's own participant: in the property's domain, marked as a
// vendor entity (so it and its entities are never monitored themselves),
// with the property's collector peers, and one keyed-string writer per
// monitoring topic.
#include <cstring>

#include "dds_c/dds_c_datawriter.h"
#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_domain_participant_qos.h"
#include "dds_c/dds_c_domain_profiles.h"
#include "dds_c/dds_c_builtin_type_registration.h"
#include "dds_c/dds_c_publisher.h"
#include "dds_c/dds_c_publisher_qos.h"
#include "dds_c/dds_c_topic.h"
#include "library/monitoring2_library.h"

namespace zuv::monitoring2 {

namespace {

struct StreamNames {
    const char *topic;
    const char *type;
};

// Indexed by Stream, so the rows must keep the order of the enum.
constexpr StreamNames kNames[kStreams] = {
    {"DCPSPeriodicStatusMonitoring", "dds::monitoring::Periodic"},
    {"DCPSEventStatusMonitoring", "dds::monitoring::Event"},
    {"DCPSLoggingStatusMonitoring", "dds::monitoring::Logging"},
};

// Starts from the property's QoS if there is one, otherwise from the factory's default. The caller
// initializes and finalizes the QoS, also when this returns false.
bool participantQos(Library *self, DDS_DomainParticipantQos *qos) {
    const bool read =
        self->property.participant_qos != nullptr
            ? DDS_DomainParticipantQos_copy(qos, self->property.participant_qos) == DDS_RETCODE_OK
            : DDS_DomainParticipantFactory_get_default_participant_qos(self->factory, qos) == DDS_RETCODE_OK;
    if (!read) return false;
    // Set after the copy, which would otherwise overwrite it.
    qos->protocol.vendor_specific_entity = DDS_BOOLEAN_TRUE;
    // An empty collector list leaves the peers of the chosen QoS in place; a non-empty one
    // replaces them.
    if (DDS_StringSeq_get_length(&self->property.collector_initial_peers) > 0 &&
        DDS_StringSeq_copy(&qos->discovery.initial_peers, &self->property.collector_initial_peers) == nullptr) {
        return false;
    }
    return true;
}

// Needs the participant. All outcomes run to the single finalize at the end, so the local QoS is
// released on failure too.
bool createPublisher(Library *self) {
    DDS_PublisherQos qos;
    DDS_PublisherQos_initialize(&qos);
    bool ok = self->property.publisher_qos != nullptr
                  ? DDS_PublisherQos_copy(&qos, self->property.publisher_qos) == DDS_RETCODE_OK
                  : DDS_DomainParticipant_get_default_publisher_qos(self->participant, &qos) == DDS_RETCODE_OK;
    if (ok) {
        qos.protocol.vendor_specific_entity = DDS_BOOLEAN_TRUE;
        self->publisher =
            DDS_DomainParticipant_create_publisher(self->participant, &qos, nullptr, DDS_STATUS_MASK_NONE);
        ok = self->publisher != nullptr;
    }
    DDS_PublisherQos_finalize(&qos);
    return ok;
}

// May return null, which makes createStream fall back to the built-in profile.
DDS_DataWriterQos *writerQosOf(Library *self, Stream stream) {
    switch (stream) {
        case kPeriodic: return self->property.periodic.writer_qos;
        case kEvent: return self->property.event.writer_qos;
        default: return self->property.logging.writer_qos;
    }
}

// Needs both the participant and the publisher. The three streams share the keyed-string type
// support, each registered under its own type name.
bool createStream(Library *self, Stream stream) {
    const StreamNames &names = kNames[stream];
    if (DDS_KeyedStringTypeSupport_register_type(self->participant, names.type) != DDS_RETCODE_OK) return false;
    DDS_TopicQos topicQos;
    DDS_TopicQos_initialize(&topicQos);
    DDS_Topic *topic = nullptr;
    if (DDS_DomainParticipant_get_default_topic_qos(self->participant, &topicQos) == DDS_RETCODE_OK) {
        topicQos.protocol.vendor_specific_entity = DDS_BOOLEAN_TRUE;
        topic = DDS_DomainParticipant_create_topic(self->participant, names.topic, names.type, &topicQos, nullptr,
                                                   DDS_STATUS_MASK_NONE);
    }
    DDS_TopicQos_finalize(&topicQos);
    // A null topic covers both a failed QoS read and a failed creation; the check waits until the
    // QoS is finalized.
    if (topic == nullptr) return false;
    const DDS_DataWriterQos *qos = writerQosOf(self, stream);
    DDS_DataWriter *writer =
        qos != nullptr
            ? DDS_Publisher_create_datawriter(self->publisher, topic, qos, nullptr, DDS_STATUS_MASK_NONE)
            : DDS_Publisher_create_datawriter_with_profile(self->publisher, topic, "BuiltinQosLib",
                                                           "Generic.Monitoring2", nullptr, DDS_STATUS_MASK_NONE);
    self->writers[stream] = writer != nullptr ? DDS_KeyedStringDataWriter_narrow(writer) : nullptr;
    return writer != nullptr;
}

}  // namespace

// Builds from the outside in: participant, publisher, then a topic and writer per stream. The
// first failure stops it, and the caller must then call destroyParticipant.
bool createParticipant(Library *self) {
    DDS_DomainParticipantQos qos;
    DDS_DomainParticipantQos_initialize(&qos);
    if (participantQos(self, &qos)) {
        self->participant = DDS_DomainParticipantFactory_create_participant(self->factory, self->property.domain_id,
                                                                            &qos, nullptr, DDS_STATUS_MASK_NONE);
    }
    DDS_DomainParticipantQos_finalize(&qos);
    // The participant is still null if its QoS could not be prepared, so this one check covers
    // both failures.
    if (self->participant == nullptr || !createPublisher(self)) return false;
    for (int s = 0; s < kStreams; ++s) {
        if (!createStream(self, static_cast<Stream>(s))) return false;
    }
    // All log messages are written under this one key: the application name, or the participant's
    // GUID when the name is null or empty.
    if (self->property.application_name != nullptr && self->property.application_name[0] != '\0') {
        self->loggingKey = self->property.application_name;
    } else {
        DDS_BuiltinTopicKey_t key{};
        DDS_DomainParticipant_get_builtin_topic_key(self->participant, &key);
        DDS_GUID_t guid{};
        for (int i = 0; i < 4; ++i) {
            // Splits each 32-bit key word into four octets, highest first: 0x01020304 gives 1, 2,
            // 3, 4 through shifts of 24, 16, 8 and 0. Word 1 fills octets 4 to 7.
            for (int b = 0; b < 4; ++b) guid.value[4 * i + b] = DDS_Octet(key.value[i] >> (24 - 8 * b));
        }
        self->loggingKey = guidHex(guid.value);
    }
    return true;
}

// Does nothing without a participant, so it can follow a creation that failed early. The threads
// must have stopped, since they use the writers.
void destroyParticipant(Library *self) {
    if (self->participant == nullptr) return;
    // DDS refuses to delete a participant that still contains entities, so the publisher, writers
    // and topics go first.
    DDS_DomainParticipant_delete_contained_entities(self->participant);
    DDS_DomainParticipantFactory_delete_participant(self->factory, self->participant);
    self->participant = nullptr;
    self->publisher = nullptr;
    // The writers were deleted with the participant; write() skips a stream whose pointer is null.
    for (auto &w : self->writers) w = nullptr;
}

}  // namespace zuv::monitoring2
