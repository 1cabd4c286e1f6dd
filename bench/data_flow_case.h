// The C data flow's case: a keyed octets writer and its readers in one
// participant, and one round of writes and takes through the typed
// writer and readers.  Shared by the data flow benchmark and the program
// that counts instructions per write and take.
#ifndef QOLV_BENCH_DATA_FLOW_CASE_H
#define QOLV_BENCH_DATA_FLOW_CASE_H

#include <string>
#include <vector>

#include "dds_c/dds_c.h"

namespace qolvbench {

constexpr DDS_Long kLargest = 65536;

// A participant with a keyed octets writer and `readers` readers on one
// topic, and the samples of one round: their keys, a shared payload, and
// the caller's sequences each take copies into.
class FlowCase {
public:
    // Another program's participant on the same domain would match this
    // one's readers and writer over loopback and add its traffic to what
    // is measured: a caller that counts may name a domain of its own.
    FlowCase(DDS_Long size, int samples, int readers = 1, DDS_DomainId_t domain = 0) : samples_(samples) {
        DDS_DomainParticipantQos pqos;
        DDS_DomainParticipantQos_initialize(&pqos);
        DDS_PropertyQosPolicyHelper_add_property(&pqos.property, "dds.builtin_type.keyed_octets.max_size",
                                                 std::to_string(kLargest).c_str(), DDS_BOOLEAN_FALSE);
        stayOnLoopback(pqos);
        participant_ = DDS_DomainParticipantFactory_create_participant(DDS_DomainParticipantFactory_get_instance(),
                                                                       domain, &pqos, nullptr, DDS_STATUS_MASK_NONE);
        DDS_DomainParticipantQos_finalize(&pqos);
        if (participant_ == nullptr) return;
        DDS_Topic *topic = DDS_DomainParticipant_create_topic(participant_, "Bench", DDS_KeyedOctetsTYPENAME,
                                                              &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        DDS_Publisher *publisher = DDS_DomainParticipant_create_publisher(participant_, &DDS_PUBLISHER_QOS_DEFAULT,
                                                                          nullptr, DDS_STATUS_MASK_NONE);
        DDS_Subscriber *subscriber = DDS_DomainParticipant_create_subscriber(participant_, &DDS_SUBSCRIBER_QOS_DEFAULT,
                                                                             nullptr, DDS_STATUS_MASK_NONE);
        if (topic == nullptr || publisher == nullptr || subscriber == nullptr) return;

        DDS_DataReaderQos rqos;
        DDS_DataReaderQos_initialize(&rqos);
        DDS_Subscriber_get_default_datareader_qos(subscriber, &rqos);
        rqos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        for (int r = 0; r < readers; ++r) {
            DDS_DataReader *reader = DDS_Subscriber_create_datareader(subscriber, DDS_Topic_as_topicdescription(topic),
                                                                      &rqos, nullptr, DDS_STATUS_MASK_NONE);
            if (reader != nullptr) readers_.push_back(DDS_KeyedOctetsDataReader_narrow(reader));
        }
        DDS_DataReaderQos_finalize(&rqos);
        DDS_DataWriterQos wqos;
        DDS_DataWriterQos_initialize(&wqos);
        DDS_Publisher_get_default_datawriter_qos(publisher, &wqos);
        wqos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        DDS_DataWriter *writer =
            DDS_Publisher_create_datawriter(publisher, topic, &wqos, nullptr, DDS_STATUS_MASK_NONE);
        DDS_DataWriterQos_finalize(&wqos);
        if (int(readers_.size()) != readers || writer == nullptr) return;
        writer_ = DDS_KeyedOctetsDataWriter_narrow(writer);

        // Every sample written shares one payload (as the engine's do).
        payload_.assign(size_t(size), 0x5a);
        keys_.reserve(size_t(samples));
        in_.resize(size_t(samples));
        for (int i = 0; i < samples; ++i) {
            keys_.push_back("key-" + std::to_string(i));
            in_[size_t(i)] = DDS_KeyedOctets{keys_.back().data(), size, payload_.data()};
        }
        // The copies land in buffers made once, large enough for a sample.
        ok_ = DDS_KeyedOctetsSeq_set_maximum(&out_, samples) && DDS_KeyedOctetsSeq_set_length(&out_, samples) &&
              DDS_SampleInfoSeq_set_maximum(&infos_, samples);
        for (int i = 0; ok_ && i < samples; ++i) {
            DDS_KeyedOctets *e = DDS_KeyedOctetsSeq_get_reference(&out_, i);
            DDS_KeyedOctets_finalize(e);
            ok_ = DDS_KeyedOctets_initialize_w_size(e, 16, size) != DDS_BOOLEAN_FALSE;
        }
        ok_ = ok_ && DDS_KeyedOctetsSeq_set_length(&out_, 0);
    }
    ~FlowCase() {
        DDS_KeyedOctetsSeq_finalize(&out_);
        DDS_SampleInfoSeq_finalize(&infos_);
        if (participant_ != nullptr) {
            DDS_DomainParticipant_delete_contained_entities(participant_);
            DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory_get_instance(), participant_);
        }
    }
    FlowCase(const FlowCase &) = delete;
    FlowCase &operator=(const FlowCase &) = delete;

    bool ready() const { return ok_ && !readers_.empty() && writer_ != nullptr; }

    // Writes the samples, takes them from every reader; false on any
    // failure.
    bool round() {
        for (const DDS_KeyedOctets &s : in_) {
            if (DDS_KeyedOctetsDataWriter_write(writer_, &s, &DDS_HANDLE_NIL) != DDS_RETCODE_OK) return false;
        }
        for (DDS_KeyedOctetsDataReader *reader : readers_) {
            if (!takeAll(reader)) return false;
        }
        return true;
    }

private:
    // Whatever the participant announces goes to loopback only.
    static void stayOnLoopback(DDS_DomainParticipantQos &qos) {
        DDS_StringSeq_set_length(&qos.discovery.initial_peers, 0);
        DDS_StringSeq_addElement(&qos.discovery.initial_peers, "127.0.0.1");
        DDS_StringSeq_set_length(&qos.discovery.multicast_receive_addresses, 0);
        DDS_PropertyQosPolicyHelper_assert_property(
            &qos.property, "dds.transport.UDPv4.builtin.parent.allow_interfaces", "127.0.0.1", DDS_BOOLEAN_FALSE);
        DDS_PropertyQosPolicyHelper_assert_property(&qos.property, "dds.transport.UDPv4.builtin.multicast_enabled", "0",
                                                    DDS_BOOLEAN_FALSE);
    }

    bool takeAll(DDS_KeyedOctetsDataReader *reader) {
        if (DDS_KeyedOctetsDataReader_take(reader, &out_, &infos_, samples_, DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                           DDS_ANY_INSTANCE_STATE) != DDS_RETCODE_OK ||
            DDS_KeyedOctetsSeq_get_length(&out_) != samples_) {
            return false;
        }
        return DDS_KeyedOctetsSeq_get_reference(&out_, samples_ - 1)->length == in_.back().length;
    }

    int samples_;
    bool ok_ = false;
    DDS_DomainParticipant *participant_ = nullptr;
    DDS_KeyedOctetsDataWriter *writer_ = nullptr;
    std::vector<DDS_KeyedOctetsDataReader *> readers_;
    std::vector<DDS_Octet> payload_;
    std::vector<std::string> keys_;
    std::vector<DDS_KeyedOctets> in_;
    DDS_KeyedOctetsSeq out_ = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos_ = DDS_SEQUENCE_INITIALIZER;
};

}  // namespace qolvbench

#endif  // QOLV_BENCH_DATA_FLOW_CASE_H
