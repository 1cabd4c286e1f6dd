// Write-and-take cost per sample of one keyed struct of ten members (eight
// longs, a 64-bit integer and a string) through DynamicData writers and
// readers, beside the same struct as an application type of the
// generated-type pattern, in one run.  Pingpong writes one sample and
// takes it by copy into a sample kept by the caller.  Allocations per
// sample (operator new and the core heap) are counted once warm.  (The
// application-type table has no double member kind: the 64-bit member is
// an integer in both.)
#include <benchmark/benchmark.h>

#include <cstddef>

#include "counting_new.h"
#include "dds_c/dds_c.h"

extern "C" {
// The members and their order are repeated in ReadingMembers and in readingType below; change one
// and the others must follow, or the two benchmarks no longer measure the same struct.
typedef struct Reading {
    DDS_Long id;
    DDS_Long a, b, c, d, e, f, g;
    DDS_LongLong stamp;
    char *site;
} Reading;
// Together with the DEFINE below, this supplies the Reading plugin, writer, reader and sequence
// functions that BM_GeneratedType_PingPong calls.
DDS_USER_TYPE_DECLARE(Reading);

// One entry per field, in declaration order. Only id is a key, so samples that differ in the other
// fields belong to the same instance.
static const DDS_UserTypeMember ReadingMembers[] = {DDS_USER_TYPE_KEY(Reading, id, DDS_USER_TYPE_LONG),
                                                    DDS_USER_TYPE_MEMBER(Reading, a, DDS_USER_TYPE_LONG),
                                                    DDS_USER_TYPE_MEMBER(Reading, b, DDS_USER_TYPE_LONG),
                                                    DDS_USER_TYPE_MEMBER(Reading, c, DDS_USER_TYPE_LONG),
                                                    DDS_USER_TYPE_MEMBER(Reading, d, DDS_USER_TYPE_LONG),
                                                    DDS_USER_TYPE_MEMBER(Reading, e, DDS_USER_TYPE_LONG),
                                                    DDS_USER_TYPE_MEMBER(Reading, f, DDS_USER_TYPE_LONG),
                                                    DDS_USER_TYPE_MEMBER(Reading, g, DDS_USER_TYPE_LONG),
                                                    DDS_USER_TYPE_MEMBER(Reading, stamp, DDS_USER_TYPE_LONG_LONG),
                                                    DDS_USER_TYPE_MEMBER(Reading, site, DDS_USER_TYPE_STRING)};
DDS_USER_TYPE_DEFINE(Reading, "Bench::Reading", ReadingMembers);
}

namespace {

// A participant with a reliable writer and reader of one topic.
struct Endpoints {
    // The one entity deleted by itself; the writer and reader go with it in the destructor. Null
    // means creation failed, and callers test it before registering a type.
    DDS_DomainParticipant *participant = nullptr;
    DDS_DataWriter *writer = nullptr;
    DDS_DataReader *reader = nullptr;

    // Creates the participant alone, because the type has to be registered on it before open can
    // create a topic of that type.
    Endpoints() {
        participant = DDS_DomainParticipantFactory_create_participant(DDS_DomainParticipantFactory_get_instance(), 0,
                                                                      &DDS_PARTICIPANT_QOS_DEFAULT, nullptr,
                                                                      DDS_STATUS_MASK_NONE);
    }
    // Expects typeName to be registered on the participant already. On false, whatever was created
    // up to then stays with the participant until the destructor deletes it.
    bool open(const char *typeName) {
        if (participant == nullptr) return false;
        DDS_Topic *topic = DDS_DomainParticipant_create_topic(participant, "Readings", typeName, &DDS_TOPIC_QOS_DEFAULT,
                                                              nullptr, DDS_STATUS_MASK_NONE);
        DDS_Publisher *pub = DDS_DomainParticipant_create_publisher(participant, &DDS_PUBLISHER_QOS_DEFAULT, nullptr,
                                                                    DDS_STATUS_MASK_NONE);
        DDS_Subscriber *sub = DDS_DomainParticipant_create_subscriber(participant, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr,
                                                                      DDS_STATUS_MASK_NONE);
        if (topic == nullptr || pub == nullptr || sub == nullptr) return false;
        DDS_DataReaderQos rqos;
        // The QoS is initialized before the defaults are copied in and finalized once the reader
        // exists. Reliability is the only policy set here; the rest stay at the subscriber's
        // defaults.
        DDS_DataReaderQos_initialize(&rqos);
        DDS_Subscriber_get_default_datareader_qos(sub, &rqos);
        rqos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        reader = DDS_Subscriber_create_datareader(sub, DDS_Topic_as_topicdescription(topic), &rqos, nullptr,
                                                  DDS_STATUS_MASK_NONE);
        DDS_DataReaderQos_finalize(&rqos);
        DDS_DataWriterQos wqos;
        DDS_DataWriterQos_initialize(&wqos);
        DDS_Publisher_get_default_datawriter_qos(pub, &wqos);
        wqos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        writer = DDS_Publisher_create_datawriter(pub, topic, &wqos, nullptr, DDS_STATUS_MASK_NONE);
        DDS_DataWriterQos_finalize(&wqos);
        // Either pointer may be null after a false return, so callers narrow them only after true.
        return reader != nullptr && writer != nullptr;
    }
    ~Endpoints() {
        if (participant == nullptr) return;
        // DDS refuses to delete a participant that still contains entities, so the topic,
        // publisher, subscriber, writer and reader go first.
        DDS_DomainParticipant_delete_contained_entities(participant);
        DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory_get_instance(), participant);
    }
    // A copy would delete the same participant a second time.
    Endpoints(const Endpoints &) = delete;
    Endpoints &operator=(const Endpoints &) = delete;
};

// Each call of round must write one sample, take it back and return whether that worked. Nothing
// waits between write and take, so a sample not yet available to the reader counts as a failure
// and ends the benchmark with an error.
template <class Round>
void measure(benchmark::State &state, Round round) {
    // These rounds are neither timed nor counted, so that buffers allocated on first use do not
    // show up in the per-sample figure.
    for (int i = 0; i < 50; ++i) {
        if (!round()) {
            state.SkipWithError("write or take failed");
            return;
        }
    }
    const uint64_t before = qolvtest::allocationCount();
    for (auto _ : state) {
        if (!round()) {
            state.SkipWithError("write or take failed");
            return;
        }
    }
    // One iteration is one sample, so 200 allocations over 100 iterations report 2.0.
    state.counters["allocs_per_sample"] = double(qolvtest::allocationCount() - before) / double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_GeneratedType_PingPong(benchmark::State &state) {
    Endpoints ep;
    // The plugin is needed here only for registration and is deleted whether or not that
    // succeeded; open then finds the type by its name.
    struct PRESTypePlugin *plugin = ReadingPlugin_new();
    const bool registered =
        ep.participant != nullptr &&
        DDS_DomainParticipant_register_type(ep.participant, "Bench::Reading", plugin, nullptr) == DDS_RETCODE_OK;
    ReadingPlugin_delete(plugin);
    if (!registered || !ep.open("Bench::Reading")) {
        state.SkipWithError("could not set up the writer and reader");
        return;
    }
    ReadingDataWriter *writer = ReadingDataWriter_narrow(ep.writer);
    ReadingDataReader *reader = ReadingDataReader_narrow(ep.reader);
    Reading *in = ReadingPluginSupport_create_data();
    // The string is replaced by a copy the sample owns, not pointed at the literal, because
    // destroying the sample releases it.
    DDS_String_replace(&in->site, "north");
    ReadingSeq out = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    // A maximum of 1 gives each sequence storage of its own, so take copies into it instead of
    // lending the reader's samples. That is why no loan is returned in the round.
    ReadingSeq_set_maximum(&out, 1);
    DDS_SampleInfoSeq_set_maximum(&infos, 1);
    measure(state, [&] {
        // A new value each round lets the last comparison tell this round's sample from an earlier
        // one. id is left alone, so every write goes to the same instance.
        ++in->a;
        return ReadingDataWriter_write(writer, in, &DDS_HANDLE_NIL) == DDS_RETCODE_OK &&
               ReadingDataReader_take(reader, &out, &infos, 1, DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                      DDS_ANY_INSTANCE_STATE) == DDS_RETCODE_OK &&
               ReadingSeq_get_reference(&out, 0)->a == in->a;
    });
    ReadingSeq_finalize(&out);
    DDS_SampleInfoSeq_finalize(&infos);
    ReadingPluginSupport_destroy_data(in);
}

// Builds the type code matching Reading. The caller keeps ownership of site, deletes the returned
// type as well, and must check the result for null.
DDS_TypeCode *readingType(DDS_TypeCode *site) {
    const char *longs[] = {"a", "b", "c", "d", "e", "f", "g"};
    DDS_StructMember members[10];
    members[0] = DDS_StructMember{const_cast<char *>("id"),  &DDS_g_tc_long,   DDS_BOOLEAN_FALSE,
                                  DDS_TYPECODE_NOT_BITFIELD, DDS_BOOLEAN_TRUE, DDS_TYPECODE_MEMBER_ID_INVALID,
                                  DDS_BOOLEAN_FALSE};
    // Fills slots 1 to 7: "a" (i = 0) lands in members[1] and "g" (i = 6) in members[7], leaving 0
    // for the key and 8 and 9 for the last two.
    for (int i = 0; i < 7; ++i) {
        members[i + 1] = DDS_StructMember{const_cast<char *>(longs[i]),
                                          &DDS_g_tc_long,
                                          DDS_BOOLEAN_FALSE,
                                          DDS_TYPECODE_NOT_BITFIELD,
                                          DDS_BOOLEAN_FALSE,
                                          DDS_TYPECODE_MEMBER_ID_INVALID,
                                          DDS_BOOLEAN_FALSE};
    }
    // Copying "a" carries over its non-key flags, so just the name and type need replacing.
    members[8] = members[1];
    members[8].name = const_cast<char *>("stamp");
    members[8].type = &DDS_g_tc_longlong;
    members[9] = members[1];
    members[9].name = const_cast<char *>("site");
    members[9].type = site;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    return DDS_TypeCodeFactory_create_struct_tc_arrayI(DDS_TypeCodeFactory_get_instance(), "Bench::Reading",
                                                       DDS_EXTENSIBILITY_EXTENSIBLE, members, 10, &ex);
}

void BM_DynamicData_PingPong(benchmark::State &state) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // The bound is 2147483647, the largest signed 32-bit value, so the string is in effect
    // unbounded.
    DDS_TypeCode *site = DDS_TypeCodeFactory_create_string_tc(DDS_TypeCodeFactory_get_instance(), 0x7FFFFFFF, &ex);
    DDS_TypeCode *type = readingType(site);
    DDS_DynamicDataTypeSupport *support =
        type != nullptr ? DDS_DynamicDataTypeSupport_new(type, &DDS_DYNAMIC_DATA_TYPE_PROPERTY_DEFAULT) : nullptr;
    {
        // The inner block makes the Endpoints destructor run before the type support and type
        // codes are deleted below.
        Endpoints ep;
        if (support == nullptr || ep.participant == nullptr ||
            DDS_DynamicDataTypeSupport_register_type(support, ep.participant, "Bench::Reading") != DDS_RETCODE_OK ||
            !ep.open("Bench::Reading")) {
            // There is no return here: control falls through to the deletes after the block.
            state.SkipWithError("could not set up the writer and reader");
        } else {
            DDS_DynamicDataWriter *writer = DDS_DynamicDataWriter_narrow(ep.writer);
            DDS_DynamicDataReader *reader = DDS_DynamicDataReader_narrow(ep.reader);
            DDS_DynamicData *in = DDS_DynamicDataTypeSupport_create_data(support);
            DDS_DynamicData_set_string(in, "site", 0, "north");
            DDS_DynamicDataSeq out = DDS_SEQUENCE_INITIALIZER;
            DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
            DDS_DynamicDataSeq_set_maximum(&out, 1);
            DDS_SampleInfoSeq_set_maximum(&infos, 1);
            // Incremented before each write, so the warm-up sends 1 to 50 and the first measured
            // round sends 51.
            DDS_Long a = 0;
            measure(state, [&] {
                // No round writes -1, so a value left unset cannot pass the comparison with a.
                DDS_Long got = -1;
                // Setting and reading "a" by name is part of the measured round, whereas the
                // generated type reaches its field directly; the difference between the two cases
                // includes that lookup.
                return DDS_DynamicData_set_long(in, "a", 0, ++a) == DDS_RETCODE_OK &&
                       DDS_DynamicDataWriter_write(writer, in, &DDS_HANDLE_NIL) == DDS_RETCODE_OK &&
                       DDS_DynamicDataReader_take(reader, &out, &infos, 1, DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                                  DDS_ANY_INSTANCE_STATE) == DDS_RETCODE_OK &&
                       DDS_DynamicData_get_long(DDS_DynamicDataSeq_get_reference(&out, 0), &got, "a", 0) ==
                           DDS_RETCODE_OK &&
                       got == a;
            });
            // The sequences and the sample go while the support that describes their type still
            // exists.
            DDS_DynamicDataSeq_finalize(&out);
            DDS_SampleInfoSeq_finalize(&infos);
            DDS_DynamicDataTypeSupport_delete_data(support, in);
        }
    }
    // Deletes in reverse order of creation: the support was made from type, and type from site.
    DDS_DynamicDataTypeSupport_delete(support);
    DDS_TypeCodeFactory_delete_tc(DDS_TypeCodeFactory_get_instance(), type, &ex);
    DDS_TypeCodeFactory_delete_tc(DDS_TypeCodeFactory_get_instance(), site, &ex);
}

}  // namespace

// Each benchmark sets up and tears down its own participant, so the two cases share no entities.
BENCHMARK(BM_GeneratedType_PingPong);
BENCHMARK(BM_DynamicData_PingPong);
