// Write-and-take cost per sample through the C interface: the cases of
// engine_bench (16 B, 1 KiB and 64 KiB of data; pingpong writes one sample
// and takes it, batch writes 1000 samples of distinct keys and takes them
// all) with a keyed octets writer and reader of one participant, both
// reliable.  The take copies into the caller's samples, as the engine
// benchmark's does; comparing the two figures shows what the C layer adds
// on top of the engine.  Allocations per sample (operator new and the core
// heap) are counted as well.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "dds_c/dds_c.h"
#include "counting_new.h"

namespace {

constexpr DDS_Long kLargest = 65536;

// A participant with a keyed octets writer and reader on one topic, and
// the samples of one round: their keys, a shared payload, and the
// caller's sequences the take copies into.
class FlowCase {
public:
    FlowCase(DDS_Long size, int samples) : samples_(samples) {
        DDS_DomainParticipantQos pqos;
        DDS_DomainParticipantQos_initialize(&pqos);
        DDS_PropertyQosPolicyHelper_add_property(&pqos.property, "dds.builtin_type.keyed_octets.max_size",
                                                 std::to_string(kLargest).c_str(), DDS_BOOLEAN_FALSE);
        participant_ = DDS_DomainParticipantFactory_create_participant(DDS_DomainParticipantFactory_get_instance(), 0,
                                                                       &pqos, nullptr, DDS_STATUS_MASK_NONE);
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
        DDS_DataReader *reader = DDS_Subscriber_create_datareader(subscriber, DDS_Topic_as_topicdescription(topic),
                                                                  &rqos, nullptr, DDS_STATUS_MASK_NONE);
        DDS_DataReaderQos_finalize(&rqos);
        DDS_DataWriterQos wqos;
        DDS_DataWriterQos_initialize(&wqos);
        DDS_Publisher_get_default_datawriter_qos(publisher, &wqos);
        wqos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        DDS_DataWriter *writer =
            DDS_Publisher_create_datawriter(publisher, topic, &wqos, nullptr, DDS_STATUS_MASK_NONE);
        DDS_DataWriterQos_finalize(&wqos);
        if (reader == nullptr || writer == nullptr) return;
        reader_ = DDS_KeyedOctetsDataReader_narrow(reader);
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

    bool ready() const { return ok_ && reader_ != nullptr && writer_ != nullptr; }

    // Writes the samples, takes them; false on any failure.
    bool round() {
        for (const DDS_KeyedOctets &s : in_) {
            if (DDS_KeyedOctetsDataWriter_write(writer_, &s, &DDS_HANDLE_NIL) != DDS_RETCODE_OK) return false;
        }
        if (DDS_KeyedOctetsDataReader_take(reader_, &out_, &infos_, samples_, DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                           DDS_ANY_INSTANCE_STATE) != DDS_RETCODE_OK ||
            DDS_KeyedOctetsSeq_get_length(&out_) != samples_) {
            return false;
        }
        return DDS_KeyedOctetsSeq_get_reference(&out_, samples_ - 1)->length == in_.back().length;
    }

private:
    int samples_;
    bool ok_ = false;
    DDS_DomainParticipant *participant_ = nullptr;
    DDS_KeyedOctetsDataWriter *writer_ = nullptr;
    DDS_KeyedOctetsDataReader *reader_ = nullptr;
    std::vector<DDS_Octet> payload_;
    std::vector<std::string> keys_;
    std::vector<DDS_KeyedOctets> in_;
    DDS_KeyedOctetsSeq out_ = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos_ = DDS_SEQUENCE_INITIALIZER;
};

void runFlow(benchmark::State &state, int samples) {
    FlowCase c(DDS_Long(state.range(0)), samples);
    if (!c.ready()) {
        state.SkipWithError("could not set up the writer and reader");
        return;
    }
    for (int i = 0; i < 20; ++i) c.round();  // warm: pools and caches made
    const uint64_t before = qolvtest::allocationCount();
    for (auto _ : state) {
        if (!c.round()) {
            state.SkipWithError("write or take failed");
            return;
        }
    }
    state.counters["allocs_per_sample"] =
        double(qolvtest::allocationCount() - before) / double(state.iterations() * uint64_t(samples));
    state.SetItemsProcessed(int64_t(state.iterations()) * samples);
}

void BM_DataFlow_PingPong(benchmark::State &state) { runFlow(state, 1); }
void BM_DataFlow_Batch(benchmark::State &state) { runFlow(state, 1000); }

}  // namespace

BENCHMARK(BM_DataFlow_PingPong)->Arg(16)->Arg(1024)->Arg(kLargest);
BENCHMARK(BM_DataFlow_Batch)->Arg(16)->Arg(1024)->Arg(kLargest);
