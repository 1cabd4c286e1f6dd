// The described entities of the tests across processes.
#include "described_entities.h"

#include <cstring>

namespace qolvtest {

namespace {

// The length comes from strlen, so the terminating zero is left out: "gd" becomes two octets.
void setOctets(DDS_OctetSeq *seq, const char *text) {
    DDS_OctetSeq_from_array(seq, reinterpret_cast<const DDS_Octet *>(text), DDS_Long(std::strlen(text)));
}

// Splits ms into whole seconds and a remainder in nanoseconds: 3000 gives {3, 0} and 100 gives {0,
// 100000000}. ms must not be negative, because the remainder is cast to unsigned.
DDS_Duration_t milliseconds(int ms) { return DDS_Duration_t{ms / 1000, DDS_UnsignedLong(ms % 1000) * 1000000u}; }

// Needs out->topic to be set already, and fills in publisher and then writer. When the writer
// fails, the publisher stays in out; nothing is deleted here.
bool createWriter(DDS_DomainParticipant *participant, DescribedEntities *out) {
    DDS_PublisherQos pq;
    DDS_PublisherQos_initialize(&pq);
    DDS_DomainParticipant_get_default_publisher_qos(participant, &pq);
    setOctets(&pq.group_data.value, "gd");
    out->publisher = DDS_DomainParticipant_create_publisher(participant, &pq, nullptr, DDS_STATUS_MASK_NONE);
    // Finalized before the null check, so the QoS is released on the failing path as well.
    DDS_PublisherQos_finalize(&pq);
    if (out->publisher == nullptr) return false;
    DDS_DataWriterQos qos;
    DDS_DataWriterQos_initialize(&qos);
    DDS_Publisher_get_default_datawriter_qos(out->publisher, &qos);
    qos.lifespan.duration = milliseconds(3000);
    qos.transport_priority.value = 7;
    qos.ownership_strength.value = 9;
    setOctets(&qos.user_data.value, "wud");
    DDS_PropertyQosPolicyHelper_add_property(&qos.property, "p", "v", DDS_BOOLEAN_TRUE);
    // The last argument says whether the property is propagated: "p" travels to other participants
    // and "q" does not, so both cases can be compared.
    DDS_PropertyQosPolicyHelper_add_property(&qos.property, "q", "w", DDS_BOOLEAN_FALSE);
    qos.publication_name.name = DDS_String_dup("describedWriter");
    out->writer = DDS_Publisher_create_datawriter(out->publisher, out->topic, &qos, nullptr, DDS_STATUS_MASK_NONE);
    DDS_DataWriterQos_finalize(&qos);
    return out->writer != nullptr;
}

// Also needs out->topic. The subscriber takes the default QoS as it is; only the reader's own QoS
// is changed.
bool createReader(DDS_DomainParticipant *participant, DescribedEntities *out) {
    out->subscriber = DDS_DomainParticipant_create_subscriber(participant, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr,
                                                              DDS_STATUS_MASK_NONE);
    if (out->subscriber == nullptr) return false;
    DDS_DataReaderQos qos;
    DDS_DataReaderQos_initialize(&qos);
    DDS_Subscriber_get_default_datareader_qos(out->subscriber, &qos);
    qos.time_based_filter.minimum_separation = milliseconds(100);
    setOctets(&qos.user_data.value, "rud");
    qos.subscription_name.name = DDS_String_dup("describedReader");
    out->reader = DDS_Subscriber_create_datareader(out->subscriber, DDS_Topic_as_topicdescription(out->topic), &qos,
                                                   nullptr, DDS_STATUS_MASK_NONE);
    DDS_DataReaderQos_finalize(&qos);
    return out->reader != nullptr;
}

}  // namespace

// Edits a QoS that the caller has initialized and will finalize. The signature fits the adjust
// hook of LoopbackOptions.
void describeParticipantQos(DDS_DomainParticipantQos *qos) {
    DDS_String_free(qos->participant_name.name);
    qos->participant_name.name = DDS_String_dup("describedParticipant");
    DDS_PropertyQosPolicyHelper_add_property(&qos->property, "pp", "pv", DDS_BOOLEAN_TRUE);
    DDS_PropertyQosPolicyHelper_add_property(&qos->property, "pq", "hidden", DDS_BOOLEAN_FALSE);
    setOctets(&qos->user_data.value, "pud");
}

// The topic comes first because both endpoints are created on it. The && chain stops at the first
// failure: without a writer no reader is tried, and out keeps whatever was made.
bool createDescribedEntities(DDS_DomainParticipant *participant, DescribedEntities *out) {
    DDS_TopicQos tq;
    DDS_TopicQos_initialize(&tq);
    DDS_DomainParticipant_get_default_topic_qos(participant, &tq);
    setOctets(&tq.topic_data.value, "td");
    tq.transport_priority.value = 7;
    out->topic = DDS_DomainParticipant_create_topic(participant, kDescribedTopic, DDS_KeyedStringTYPENAME, &tq, nullptr,
                                                    DDS_STATUS_MASK_NONE);
    DDS_TopicQos_finalize(&tq);
    return out->topic != nullptr && createWriter(participant, out) && createReader(participant, out);
}

// Each step reads the current QoS, edits it and sets it back, so members not named here keep their
// values. All three sets are tried even when an earlier one fails, and the result is true only if
// each returned OK.
bool changeDescribedEntities(DDS_DomainParticipant *participant, const DescribedEntities &entities) {
    DDS_DomainParticipantQos participantQos;
    DDS_DomainParticipantQos_initialize(&participantQos);
    DDS_DomainParticipant_get_qos(participant, &participantQos);
    setOctets(&participantQos.user_data.value, "pud2");
    const bool participantChanged = DDS_DomainParticipant_set_qos(participant, &participantQos) == DDS_RETCODE_OK;
    DDS_DomainParticipantQos_finalize(&participantQos);
    DDS_PublisherQos pq;
    DDS_PublisherQos_initialize(&pq);
    DDS_Publisher_get_qos(entities.publisher, &pq);
    // Emptied first so that "moved" ends up as the only partition name instead of joining those
    // already there.
    DDS_StringSeq_set_length(&pq.partition.name, 0);
    DDS_StringSeq_addElement(&pq.partition.name, "moved");
    const bool moved = DDS_Publisher_set_qos(entities.publisher, &pq) == DDS_RETCODE_OK;
    DDS_PublisherQos_finalize(&pq);
    DDS_DataWriterQos qos;
    DDS_DataWriterQos_initialize(&qos);
    DDS_DataWriter_get_qos(entities.writer, &qos);
    setOctets(&qos.user_data.value, "wud2");
    const bool changed = DDS_DataWriter_set_qos(entities.writer, &qos) == DDS_RETCODE_OK;
    DDS_DataWriterQos_finalize(&qos);
    return participantChanged && moved && changed;
}

}  // namespace qolvtest
