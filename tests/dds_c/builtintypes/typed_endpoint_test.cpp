// The typed readers and writers of the built-in types: what they answer
// on their own, before any reading or writing reaches an entity, and the
// sample sequences they read into.
#include <cstring>

#include "builtin_fixture.h"
#include "dds_c/dds_c_builtin_types.h"
#include "dds_c/dds_c_string.h"
#include "keyed_test_type.h"
#include "test_support.h"

namespace {

// Stands for an entity: the operations below never look into it.
struct Opaque {
    // The bytes are never set or looked at; what counts is that the object has an address, so the
    // calls below get a handle that is not null.
    char bytes[16];
} opaque;
// The cast makes a token, not a working writer. Just the calls that answer before they follow the
// pointer may take it, since nothing behind it is laid out as a writer.
DDS_KeyedOctetsDataWriter *const kKeyedOctetsWriter = reinterpret_cast<DDS_KeyedOctetsDataWriter *>(&opaque);
DDS_KeyedOctetsDataReader *const kKeyedOctetsReader = reinterpret_cast<DDS_KeyedOctetsDataReader *>(&opaque);

// Narrowing a null pointer answers null and logs which kind of endpoint was missing, so the two
// messages tell a reader from a writer.
TEST(TypedEndpoints, NarrowingRefusesNull) {
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_KeyedOctetsDataReader_narrow(nullptr), nullptr);
    EXPECT_TRUE(log.contains("null reader"));
    EXPECT_EQ(DDS_StringDataWriter_narrow(nullptr), nullptr);
    EXPECT_TRUE(log.contains("null writer"));
    EXPECT_EQ(DDS_OctetsDataReader_as_datareader(nullptr), nullptr);
    EXPECT_EQ(DDS_KeyedOctetsDataWriter_as_datawriter(kKeyedOctetsWriter), reinterpret_cast<DDS_DataWriter *>(&opaque));
}

// Both loan calls answer with a fixed code. The out pointer keeps the null it started with, so a
// caller that ignores the code does not pick up a stray sample.
TEST(TypedEndpoints, WriterLoansAreUnsupported) {
    qolvtest::LogCapture log;
    DDS_KeyedOctets *loaned = nullptr;
    EXPECT_EQ(DDS_KeyedOctetsDataWriter_get_loan(kKeyedOctetsWriter, &loaned), DDS_RETCODE_UNSUPPORTED);
    // Null for both arguments still gives UNSUPPORTED and not BAD_PARAMETER, so the refusal comes
    // ahead of any argument check.
    EXPECT_EQ(DDS_KeyedOctetsDataWriter_get_loan(nullptr, nullptr), DDS_RETCODE_UNSUPPORTED);
    // One message for each of the two get_loan calls above: the refusal is logged whether or not
    // the arguments are null.
    EXPECT_EQ(log.count("get_loan() only supported for topic-types with transfer mode shmem-ref"), 2u);
    EXPECT_EQ(DDS_OctetsDataWriter_discard_loan(nullptr, nullptr), DDS_RETCODE_UNSUPPORTED);
    EXPECT_TRUE(log.contains("discard_loan() only supported for topic-types with transfer mode shmem-ref"));
    EXPECT_EQ(loaned, nullptr);
    // The string writer says nothing.
    log.clear();
    char *text = nullptr;
    EXPECT_EQ(DDS_StringDataWriter_get_loan(nullptr, &text), DDS_RETCODE_UNSUPPORTED);
    EXPECT_EQ(DDS_StringDataWriter_discard_loan(nullptr, text), DDS_RETCODE_UNSUPPORTED);
    EXPECT_EQ(log.size(), 0u);
}

TEST(TypedEndpoints, WritersCreateAndDeleteSamples) {
    // Declared first, so it is destroyed last, after the log and the other locals of the test.
    qolvtest::HeapCheck heap;
    qolvtest::LogCapture log;
    DDS_KeyedOctets *sample = DDS_KeyedOctetsDataWriter_create_data(kKeyedOctetsWriter);
    ASSERT_NE(sample, nullptr);
    EXPECT_TRUE(DDS_KeyedOctetsDataWriter_delete_data(kKeyedOctetsWriter, sample));
    // The variants with parameters pair up: a sample made with allocation parameters is given back
    // with deallocation parameters, here the defaults of both.
    DDS_KeyedString *keyed = DDS_KeyedStringDataWriter_create_data_w_params(
        reinterpret_cast<DDS_KeyedStringDataWriter *>(&opaque), &DDS_TYPE_ALLOCATION_PARAMS_DEFAULT);
    ASSERT_NE(keyed, nullptr);
    EXPECT_TRUE(DDS_KeyedStringDataWriter_delete_data_w_params(reinterpret_cast<DDS_KeyedStringDataWriter *>(&opaque),
                                                               keyed, &DDS_TYPE_DEALLOCATION_PARAMS_DEFAULT));
    // A string sample is a bare character pointer with no struct around it, yet it is made and
    // released through the writer like the others.
    char *text = DDS_StringDataWriter_create_data(reinterpret_cast<DDS_StringDataWriter *>(&opaque));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(DDS_StringDataWriter_delete_data(reinterpret_cast<DDS_StringDataWriter *>(&opaque), text));
    // This has to stand before the refusals below, since each of those is expected to log
    // something.
    EXPECT_EQ(log.size(), 0u);

    // Each row holds the outcome of one call and a word its message must contain. The calls run
    // while the array is being built, so the log already holds the messages of all seven when the
    // loop starts.
    struct Refusal {
        bool refused;
        const char *message;
    } refusals[] = {
        {DDS_KeyedOctetsDataWriter_create_data(nullptr) == nullptr, "writer"},
        {DDS_OctetsDataWriter_create_data_w_params(reinterpret_cast<DDS_OctetsDataWriter *>(&opaque), nullptr) ==
             nullptr,
         "alloc_params"},
        {!DDS_KeyedOctetsDataWriter_delete_data(kKeyedOctetsWriter, nullptr), "sample"},
        {!DDS_KeyedOctetsDataWriter_delete_data_w_params(kKeyedOctetsWriter, sample, nullptr), "dealloc_params"},
        {DDS_StringDataWriter_create_data(nullptr) == nullptr, "null writer"},
        {DDS_StringDataWriter_create_data_w_params(reinterpret_cast<DDS_StringDataWriter *>(&opaque), nullptr) ==
             nullptr,
         "null alloc_params"},
        {!DDS_StringDataWriter_delete_data_w_params(reinterpret_cast<DDS_StringDataWriter *>(&opaque), nullptr,
                                                    nullptr),
         "null dealloc_params"},
    };
    // The message is also streamed into both expectations, so a failure names the row it came
    // from.
    for (const Refusal &r : refusals) {
        EXPECT_TRUE(r.refused) << r.message;
        EXPECT_TRUE(log.contains(r.message)) << r.message;
    }
}

TEST(TypedEndpoints, ReaderAnswersOfItsOwn) {
    qolvtest::LogCapture log;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    // The info sequence is valid here, which leaves the null data sequence as the argument that is
    // refused, and the log names it.
    EXPECT_EQ(DDS_KeyedOctetsDataReader_take(kKeyedOctetsReader, nullptr, &infos, DDS_LENGTH_UNLIMITED,
                                             DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE),
              DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("received_data"));
    // return_loan is expected to log the same word as take. Without the clear, the message left by
    // take would satisfy the second check.
    log.clear();
    EXPECT_EQ(DDS_KeyedOctetsDataReader_return_loan(kKeyedOctetsReader, nullptr, &infos), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("received_data"));

    // Two owning sequences: nothing is on loan.
    DDS_KeyedOctetsSeq data = DDS_SEQUENCE_INITIALIZER;
    // With both sequences owning their memory the call has nothing to hand back and succeeds
    // without needing a real reader.
    EXPECT_EQ(DDS_KeyedOctetsDataReader_return_loan(kKeyedOctetsReader, &data, &infos), DDS_RETCODE_OK);

    // Starts out false, so the true checked below can only have been written by the call.
    DDS_Boolean consistent = DDS_BOOLEAN_FALSE;
    EXPECT_EQ(DDS_KeyedOctetsDataReader_is_data_consistent(kKeyedOctetsReader, &consistent, nullptr, nullptr),
              DDS_RETCODE_OK);
    EXPECT_TRUE(consistent);
    // The result pointer is optional: with null the call still answers OK and has nowhere to put
    // the answer.
    EXPECT_EQ(DDS_KeyedOctetsDataReader_is_data_consistent(kKeyedOctetsReader, nullptr, nullptr, nullptr),
              DDS_RETCODE_OK);

    // The string reader copies into the caller's buffer: none is an error.
    log.clear();
    DDS_SampleInfo info = DDS_SAMPLEINFO_DEFAULT;
    // The code differs from the one above: a null sample gives the string reader's plain ERROR,
    // where the keyed octets reader's take answers BAD_PARAMETER for a null sequence.
    EXPECT_EQ(DDS_StringDataReader_take_next_sample(reinterpret_cast<DDS_StringDataReader *>(&opaque), nullptr, &info),
              DDS_RETCODE_ERROR);
    EXPECT_TRUE(log.contains("sample"));
}

TEST(TypedEndpoints, OctetSequenceWritesRefuseNull) {
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_OctetsDataWriter_write_octets_seq(reinterpret_cast<DDS_OctetsDataWriter *>(&opaque), nullptr,
                                                    &DDS_HANDLE_NIL),
              DDS_RETCODE_BAD_PARAMETER);
    // The key is valid, and the write parameters are null as well as the octets. The message
    // counted below names the octets, so that is the argument the call stops at.
    EXPECT_EQ(DDS_KeyedOctetsDataWriter_write_octets_seq_w_key_w_params(kKeyedOctetsWriter, "k", nullptr, nullptr),
              DDS_RETCODE_BAD_PARAMETER);
    // One message from each writer, keyed and plain.
    EXPECT_EQ(log.count("octets"), 2u);
}

TEST(TypedEndpoints, SampleSequencesCopyDeeply) {
    qolvtest::HeapCheck heap;
    DDS_KeyedOctetsSeq from = DDS_SEQUENCE_INITIALIZER;
    DDS_KeyedOctetsSeq to = DDS_SEQUENCE_INITIALIZER;
    // Length and maximum are both 2. Element 0 is left as the sequence made it, so the copy has to
    // cope with an untouched element as well as a filled one.
    ASSERT_TRUE(DDS_KeyedOctetsSeq_ensure_length(&from, 2, 2));
    // The sizes 8 and 4 each leave enough room for what is stored next: "abc" takes four bytes
    // with its terminator, the value three.
    ASSERT_TRUE(DDS_KeyedOctetsTypeSupport_initialize_data_w_size(DDS_KeyedOctetsSeq_get_reference(&from, 1), 8, 4) ==
                DDS_RETCODE_OK);
    DDS_KeyedOctets *second = DDS_KeyedOctetsSeq_get_reference(&from, 1);
    std::strcpy(second->key, "abc");
    // The value is raw bytes with no terminator, so its length has to be set by hand to match the
    // three bytes copied in.
    second->length = 3;
    std::memcpy(second->value, "\x01\x02\x03", 3);
    ASSERT_NE(DDS_KeyedOctetsSeq_copy(&to, &from), nullptr);
    EXPECT_TRUE(DDS_KeyedOctetsSeq_equals(&to, &from));
    DDS_KeyedOctets *copied = DDS_KeyedOctetsSeq_get_reference(&to, 1);
    // Equal contents at different addresses: the copy has a value buffer of its own.
    EXPECT_NE(copied->value, second->value);
    // Index 2 is the last of the three bytes. Turning 3 into 9 in the copy alone must make the
    // sequences differ, which shows that equality looks at the bytes and that the source did not
    // change along with the copy.
    copied->value[2] = 9;
    EXPECT_FALSE(DDS_KeyedOctetsSeq_equals(&to, &from));
    // Each sequence releases its own elements. Were the buffers shared, the second finalize would
    // free memory the first had already freed.
    DDS_KeyedOctetsSeq_finalize(&from);
    DDS_KeyedOctetsSeq_finalize(&to);

    DDS_KeyedStringSeq a = DDS_SEQUENCE_INITIALIZER;
    DDS_KeyedStringSeq b = DDS_SEQUENCE_INITIALIZER;
    ASSERT_TRUE(DDS_KeyedStringSeq_ensure_length(&a, 1, 1));
    DDS_KeyedString *entry = DDS_KeyedStringSeq_get_reference(&a, 0);
    // "k" and "v" need two bytes each with their terminators, well within the room asked for.
    ASSERT_TRUE(DDS_KeyedStringTypeSupport_initialize_data_w_size(entry, 8, 8) == DDS_RETCODE_OK);
    std::strcpy(entry->key, "k");
    std::strcpy(entry->value, "v");
    ASSERT_NE(DDS_KeyedStringSeq_copy(&b, &a), nullptr);
    EXPECT_TRUE(DDS_KeyedStringSeq_equals(&a, &b));
    EXPECT_STREQ(DDS_KeyedStringSeq_get_reference(&b, 0)->value, "v");
    DDS_KeyedStringSeq_finalize(&a);
    DDS_KeyedStringSeq_finalize(&b);
}

// The same wrappers over a generated type.
TEST(TypedEndpoints, GeneratedTypesHaveThemToo) {
    qolvtest::HeapCheck heap;
    qolvtest::LogCapture log;
    auto *writer = reinterpret_cast<QolvTestKeyedDataWriter *>(&opaque);
    QolvTestKeyed *sample = QolvTestKeyedDataWriter_create_data(writer);
    ASSERT_NE(sample, nullptr);
    // Puts a string of the test's own in the sample, so that delete_data has a member to release
    // and not just the struct.
    ASSERT_NE(DDS_String_replace(&sample->text, "generated"), nullptr);
    EXPECT_TRUE(QolvTestKeyedDataWriter_delete_data(writer, sample));
    EXPECT_EQ(QolvTestKeyedDataReader_narrow(nullptr), nullptr);
    EXPECT_TRUE(log.contains("null reader"));
    QolvTestKeyedSeq data = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    // As with the built-in types, two sequences that own their memory make this succeed on a
    // reader that is not real.
    EXPECT_EQ(QolvTestKeyedDataReader_return_loan(reinterpret_cast<QolvTestKeyedDataReader *>(&opaque), &data, &infos),
              DDS_RETCODE_OK);
    EXPECT_EQ(QolvTestKeyedDataWriter_get_loan(writer, nullptr), DDS_RETCODE_UNSUPPORTED);
}

}  // namespace
