// Write-and-take cost per sample through a reader of a content-filtered
// topic on «x > 10 AND name MATCH 'a*'» that every sample passes, beside a
// plain reader of the same topic: one reliable writer and one reader in a
// participant that reaches only loopback; pingpong writes one sample of
// 16 B or 1 KiB of payload, to one of 16 instances in turn, and takes it.  The filtered reader should cost
// at most 1.3 times the plain one, with no allocation per sample once
// warm.  When the comparison peer is built in (bench/peer), the same cases
// run against its reader with a content filter function.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "counting_new.h"
#include "dds_c/dds_c.h"
#include "wire_bench_common.h"

extern "C" {
typedef struct FilteredReading {
    DDS_Long id;
    DDS_Long x;
    char *name;
    struct DDS_OctetSeq payload;
} FilteredReading;
DDS_USER_TYPE_DECLARE(FilteredReading);

static const DDS_UserTypeMember FilteredReadingMembers[] = {
    DDS_USER_TYPE_KEY(FilteredReading, id, DDS_USER_TYPE_LONG),
    DDS_USER_TYPE_MEMBER(FilteredReading, x, DDS_USER_TYPE_LONG),
    DDS_USER_TYPE_MEMBER(FilteredReading, name, DDS_USER_TYPE_STRING),
    DDS_USER_TYPE_MEMBER(FilteredReading, payload, DDS_USER_TYPE_OCTET_SEQUENCE)};
DDS_USER_TYPE_DEFINE(FilteredReading, "Bench::FilteredReading", FilteredReadingMembers);
}

namespace {

const char *const kExpression = "x > 10 AND name MATCH 'a*'";
// The samples go round this many instances: what is measured is the road
// of a sample, not the making of an instance, whose record and key the
// writer and the reader keep for its life.
const DDS_Long kInstances = 16;

// A loopback participant with a reliable writer, and a reader of either
// the topic or a filtered topic of it.
class FilterFlow {
public:
    FilterFlow(DDS_Long size, bool filtered) {
        participant_ = qolvbench::loopbackParticipant(0);
        if (participant_ == nullptr) return;
        struct PRESTypePlugin *plugin = FilteredReadingPlugin_new();
        bool registered = DDS_DomainParticipant_register_type(participant_, "Bench::FilteredReading", plugin,
                                                              nullptr) == DDS_RETCODE_OK;
        FilteredReadingPlugin_delete(plugin);
        DDS_Topic *topic =
            registered ? DDS_DomainParticipant_create_topic(participant_, "FilteredReadings", "Bench::FilteredReading",
                                                            &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE)
                       : nullptr;
        if (topic == nullptr) return;
        DDS_TopicDescription *description = DDS_Topic_as_topicdescription(topic);
        if (filtered) {
            DDS_StringSeq noParameters = DDS_SEQUENCE_INITIALIZER;
            DDS_ContentFilteredTopic *cft = DDS_DomainParticipant_create_contentfilteredtopic(
                participant_, "FilteredReadingsPassing", topic, kExpression, &noParameters);
            if (cft == nullptr) return;
            description = DDS_ContentFilteredTopic_as_topicdescription(cft);
        }
        if (!openEndpoints(topic, description)) return;
        payload_.assign(size_t(size), 0x5a);
        in_ = FilteredReadingPluginSupport_create_data();
        if (in_ == nullptr) return;
        in_->x = 11;
        DDS_String_replace(&in_->name, "apple");
        DDS_OctetSeq_loan_contiguous(&in_->payload, payload_.data(), size, size);
        ok_ = FilteredReadingSeq_set_maximum(&out_, 1) && DDS_SampleInfoSeq_set_maximum(&infos_, 1);
    }
    ~FilterFlow() {
        FilteredReadingSeq_finalize(&out_);
        DDS_SampleInfoSeq_finalize(&infos_);
        if (in_ != nullptr) {
            DDS_OctetSeq_unloan(&in_->payload);
            FilteredReadingPluginSupport_destroy_data(in_);
        }
        if (participant_ != nullptr) {
            DDS_DomainParticipant_delete_contained_entities(participant_);
            DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory_get_instance(), participant_);
        }
    }
    FilterFlow(const FilterFlow &) = delete;
    FilterFlow &operator=(const FilterFlow &) = delete;

    bool ready() const { return ok_ && reader_ != nullptr && writer_ != nullptr; }

    // Writes one sample and takes it back; false on any failure or when
    // the reader did not get it.
    bool round() {
        in_->id = in_->id % kInstances + 1;
        if (FilteredReadingDataWriter_write(writer_, in_, &DDS_HANDLE_NIL) != DDS_RETCODE_OK) return false;
        if (FilteredReadingDataReader_take(reader_, &out_, &infos_, 1, DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                           DDS_ANY_INSTANCE_STATE) != DDS_RETCODE_OK) {
            return false;
        }
        return FilteredReadingSeq_get_length(&out_) == 1 && FilteredReadingSeq_get_reference(&out_, 0)->id == in_->id;
    }

private:
    bool openEndpoints(DDS_Topic *topic, DDS_TopicDescription *description) {
        DDS_Publisher *pub = DDS_DomainParticipant_create_publisher(participant_, &DDS_PUBLISHER_QOS_DEFAULT, nullptr,
                                                                    DDS_STATUS_MASK_NONE);
        DDS_Subscriber *sub = DDS_DomainParticipant_create_subscriber(participant_, &DDS_SUBSCRIBER_QOS_DEFAULT,
                                                                      nullptr, DDS_STATUS_MASK_NONE);
        if (pub == nullptr || sub == nullptr) return false;
        DDS_DataReaderQos rqos;
        DDS_DataReaderQos_initialize(&rqos);
        DDS_Subscriber_get_default_datareader_qos(sub, &rqos);
        rqos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        DDS_DataReader *reader =
            DDS_Subscriber_create_datareader(sub, description, &rqos, nullptr, DDS_STATUS_MASK_NONE);
        DDS_DataReaderQos_finalize(&rqos);
        DDS_DataWriterQos wqos;
        DDS_DataWriterQos_initialize(&wqos);
        DDS_Publisher_get_default_datawriter_qos(pub, &wqos);
        wqos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        DDS_DataWriter *writer = DDS_Publisher_create_datawriter(pub, topic, &wqos, nullptr, DDS_STATUS_MASK_NONE);
        DDS_DataWriterQos_finalize(&wqos);
        reader_ = reader != nullptr ? FilteredReadingDataReader_narrow(reader) : nullptr;
        writer_ = writer != nullptr ? FilteredReadingDataWriter_narrow(writer) : nullptr;
        return reader_ != nullptr && writer_ != nullptr;
    }

    bool ok_ = false;
    DDS_DomainParticipant *participant_ = nullptr;
    FilteredReadingDataWriter *writer_ = nullptr;
    FilteredReadingDataReader *reader_ = nullptr;
    FilteredReading *in_ = nullptr;
    std::vector<DDS_Octet> payload_;
    FilteredReadingSeq out_ = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos_ = DDS_SEQUENCE_INITIALIZER;
};

void runFlow(benchmark::State &state, bool filtered) {
    FilterFlow flow(DDS_Long(state.range(0)), filtered);
    if (!flow.ready()) {
        state.SkipWithError("could not set up the writer and reader");
        return;
    }
    for (int i = 0; i < 50; ++i) {
        if (!flow.round()) {
            state.SkipWithError("write or take failed while warming");
            return;
        }
    }
    const uint64_t before = qolvtest::allocationCount();
    for (auto _ : state) {
        if (!flow.round()) {
            state.SkipWithError("write or take failed");
            return;
        }
    }
    state.counters["allocs_per_sample"] = double(qolvtest::allocationCount() - before) / double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_PlainReader_PingPong(benchmark::State &state) { runFlow(state, false); }
void BM_FilteredReader_PingPong(benchmark::State &state) { runFlow(state, true); }

}  // namespace

BENCHMARK(BM_PlainReader_PingPong)->Arg(16)->Arg(1024);
BENCHMARK(BM_FilteredReader_PingPong)->Arg(16)->Arg(1024);
