// Enumeration members hold only values of their enumerators: setters and
// JSON refuse others, a writer refuses a sample holding one, and a reader
// that receives one from a peer counts the sample lost.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dds_c/dds_c.h"
#include "dynamic_data_fixture.h"
#include "logger_capture.h"

namespace {

using qolvtest::Sample;
using qolvtest::Tc;

// enum Shade { DARK = 0, LIGHT = 4 };
// struct Paint { Shade shade; Shade row[2]; sequence<Shade> list; long n; };
struct PaintTypes {
    // Builds the whole type from a list of enumerators. Two objects made from different lists
    // differ in Shade alone, which is what the tests with two versions of the type rely on.
    explicit PaintTypes(std::initializer_list<std::pair<const char *, DDS_Long>> shades)
        : shade(qolvtest::enumTc("Shade", shades)),
          row(qolvtest::arrayTc(shade.get(), {2})),
          list(qolvtest::sequenceTc(shade.get(), 10)),
          paint(qolvtest::structTc(
              "Paint", {{"shade", shade.get()}, {"row", row.get()}, {"list", list.get()}, {"n", &DDS_g_tc_long}})) {}
    // The order of these members matters: C++ initialises them in declaration order, and row and
    // list are built from shade, and paint from all three.
    Tc shade;
    Tc row;
    Tc list;
    Tc paint;
};

// The values 0 and 4 leave a gap, so that a number between them, such as 1, can tell a check
// against the enumerators from a mere range check.
PaintTypes narrowPaint() { return PaintTypes({{"DARK", 0}, {"LIGHT", 4}}); }
// The same type with one more enumerator, as a newer peer may have it.
PaintTypes widePaint() { return PaintTypes({{"DARK", 0}, {"LIGHT", 4}, {"GLOSSY", 5}}); }

// Enumeration members are read as long. The start value -1 belongs to no enumerator used here, so
// a failed read cannot be mistaken for DARK, which is 0.
DDS_Long shadeOf(DDS_DynamicData *d) {
    DDS_Long v = -1;
    EXPECT_EQ(DDS_DynamicData_get_long(d, &v, "shade", 0), DDS_RETCODE_OK);
    return v;
}

TEST(EnumerationMembers, TakeOnlyValuesOfTheirEnumerators) {
    PaintTypes t = narrowPaint();
    Sample s = qolvtest::newSample(t.paint.get());
    struct Case {
        DDS_Long value;
        DDS_ReturnCode_t expected;
    } cases[] = {{4, DDS_RETCODE_OK},
                 {0, DDS_RETCODE_OK},
                 {5, DDS_RETCODE_BAD_PARAMETER},
                 {-1, DDS_RETCODE_BAD_PARAMETER},
                 {1, DDS_RETCODE_BAD_PARAMETER}};
    for (const Case &c : cases) {
        // Each case starts again from 4, so the value after a refusal is known. For 5 the setter
        // returns BAD_PARAMETER and shade still reads 4; for 0 it succeeds and shade reads 0.
        ASSERT_EQ(DDS_DynamicData_set_long(s.get(), "shade", 0, 4), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DynamicData_set_long(s.get(), "shade", 0, c.value), c.expected) << c.value;
        EXPECT_EQ(shadeOf(s.get()), c.expected == DDS_RETCODE_OK ? c.value : 4) << c.value;
    }
    // The unsigned setter reaches the same member and applies the same rule: 9 is refused and 0 is
    // taken.
    EXPECT_EQ(DDS_DynamicData_set_ulong(s.get(), "shade", 0, 9), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDS_DynamicData_set_ulong(s.get(), "shade", 0, 0), DDS_RETCODE_OK);
}

TEST(EnumerationMembers, TheRefusalNamesTheValueTheTypeAndTheMember) {
    PaintTypes t = narrowPaint();
    Sample s = qolvtest::newSample(t.paint.get());
    qolvtest::LoggerDeviceCapture log;
    EXPECT_EQ(DDS_DynamicData_set_long(s.get(), "shade", 0, 5), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("5 is no enumerator of Shade (member \"shade\")"));
}

TEST(EnumerationMembers, ArraysAndSequencesRefuseAnyElementWithoutEnumerator) {
    PaintTypes t = narrowPaint();
    Sample s = qolvtest::newSample(t.paint.get());
    // The first element of bad is a valid enumerator and only the second, 3, is not. A check that
    // stopped after the first element would let it through.
    const DDS_Long good[2] = {4, 0}, bad[2] = {4, 3};
    EXPECT_EQ(DDS_DynamicData_set_long_array(s.get(), "row", 0, 2, good), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_set_long_array(s.get(), "row", 0, 2, bad), DDS_RETCODE_BAD_PARAMETER);
    DDS_Long row[2] = {};
    DDS_UnsignedLong length = 2;
    ASSERT_EQ(DDS_DynamicData_get_long_array(s.get(), row, &length, "row", 0), DDS_RETCODE_OK);
    // Element 0 is 4 in both arrays, so element 1 tells them apart: 0 is from good, and 3 would
    // mean that the refused array had been written.
    EXPECT_EQ(row[1], 0);

    DDS_LongSeq seq = DDS_SEQUENCE_INITIALIZER;
    ASSERT_TRUE(DDS_LongSeq_from_array(&seq, bad, 2));
    // The sequence setter checks the elements too and refuses the list because of its 3. The same
    // sequence object is then refilled with good values and accepted.
    EXPECT_EQ(DDS_DynamicData_set_long_seq(s.get(), "list", 0, &seq), DDS_RETCODE_BAD_PARAMETER);
    ASSERT_TRUE(DDS_LongSeq_from_array(&seq, good, 2));
    EXPECT_EQ(DDS_DynamicData_set_long_seq(s.get(), "list", 0, &seq), DDS_RETCODE_OK);
    DDS_LongSeq_finalize(&seq);
}

TEST(EnumerationMembers, JsonRefusesNumbersWithoutEnumerator) {
    PaintTypes t = narrowPaint();
    Sample s = qolvtest::newSample(t.paint.get());
    // JSON may give an enumerator by name. This sets shade to 4, the value that has to survive the
    // refused documents below.
    ASSERT_EQ(DDS_DynamicDataFormatter_from_json(s.get(), R"({"shade":"LIGHT"})"), DDS_RETCODE_OK);
    // The refused numbers come in four shapes: a bare number, a number in quotes, an array element
    // and a sequence element. None of 5, 7 and 2 is an enumerator of the narrow type.
    const char *refused[] = {R"({"shade":5})", R"({"shade":"5"})", R"({"row":[0,7]})", R"({"list":[2]})"};
    for (const char *json : refused) {
        // The test asks only that the document is refused, not with which code.
        EXPECT_NE(DDS_DynamicDataFormatter_from_json(s.get(), json), DDS_RETCODE_OK) << json;
    }
    EXPECT_EQ(shadeOf(s.get()), 4);
    // A number is accepted as long as it is the value of an enumerator, so the refusals above are
    // about the values and not about using numbers.
    EXPECT_EQ(DDS_DynamicDataFormatter_from_json(s.get(), R"({"shade":0})"), DDS_RETCODE_OK);
    EXPECT_EQ(shadeOf(s.get()), 0);
}

// A writer and a reader in two participants, each with its own version of
// the type registered under the same name.
class EnumerationFlow : public ::testing::Test {
protected:
    // Registers the given version of the type as Paint in a new participant. The type support is
    // passed back through the pointer because TearDown has to delete it. The checks use EXPECT, as
    // the ASSERT macros of gtest cannot be used in a function that returns a value.
    DDS_DomainParticipant *participantWith(const DDS_TypeCode *type, DDS_DynamicDataTypeSupport **support) {
        DDS_DomainParticipant *p = DDS_DomainParticipantFactory_create_participant(
            factory, 0, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        EXPECT_NE(p, nullptr);
        *support = DDS_DynamicDataTypeSupport_new(type, &DDS_DYNAMIC_DATA_TYPE_PROPERTY_DEFAULT);
        EXPECT_EQ(DDS_DynamicDataTypeSupport_register_type(*support, p, "Paint"), DDS_RETCODE_OK);
        return p;
    }
    // The topic and type names are the same in both participants, which lets the writer and the
    // reader match although their types differ.
    DDS_Topic *topicOf(DDS_DomainParticipant *p) {
        return DDS_DomainParticipant_create_topic(p, "Paints", "Paint", &DDS_TOPIC_QOS_DEFAULT, nullptr,
                                                  DDS_STATUS_MASK_NONE);
    }
    void SetUp() override {
        factory = DDS_DomainParticipantFactory_get_instance();
        writing = participantWith(writerType.paint.get(), &writerSupport);
        reading = participantWith(readerType.paint.get(), &readerSupport);
        DDS_Publisher *pub =
            DDS_DomainParticipant_create_publisher(writing, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        DDS_Subscriber *sub = DDS_DomainParticipant_create_subscriber(reading, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr,
                                                                      DDS_STATUS_MASK_NONE);
        DDS_DataReaderQos rqos;
        DDS_DataReaderQos_initialize(&rqos);
        DDS_Subscriber_get_default_datareader_qos(sub, &rqos);
        // Reliable delivery with a history that keeps all samples means that a missing sample
        // cannot be explained by a dropped message or by a newer sample replacing it. The counts
        // in the tests depend on that.
        rqos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        rqos.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        // The topic is kept in a member because one test later creates a second writer on it,
        // inside the reading participant.
        readerTopic = topicOf(reading);
        reader = DDS_DynamicDataReader_narrow(DDS_Subscriber_create_datareader(
            sub, DDS_Topic_as_topicdescription(readerTopic), &rqos, nullptr, DDS_STATUS_MASK_NONE));
        DDS_DataReaderQos_finalize(&rqos);
        writer = DDS_DynamicDataWriter_narrow(DDS_Publisher_create_datawriter(
            pub, topicOf(writing), &DDS_DATAWRITER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE));
        ASSERT_NE(writer, nullptr);
        ASSERT_NE(reader, nullptr);
    }
    void TearDown() override {
        for (DDS_DomainParticipant *p : {writing, reading}) {
            // A participant can be deleted only after the entities it contains. The type supports
            // go last, when no participant they were registered with is left.
            EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(p), DDS_RETCODE_OK);
            EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, p), DDS_RETCODE_OK);
        }
        DDS_DynamicDataTypeSupport_delete(writerSupport);
        DDS_DynamicDataTypeSupport_delete(readerSupport);
    }

    // Samples taken now (the reader's cache emptied).
    int taken() {
        DDS_DynamicDataSeq data = DDS_SEQUENCE_INITIALIZER;
        DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
        DDS_ReturnCode_t rc =
            DDS_DynamicDataReader_take(reader, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                       DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE);
        // With nothing to take there is no loan to give back, so the function leaves early.
        if (rc == DDS_RETCODE_NO_DATA) return 0;
        EXPECT_EQ(rc, DDS_RETCODE_OK);
        // The length is read before the loan is returned, as the sequences no longer hold the
        // samples after that.
        int n = DDS_DynamicDataSeq_get_length(&data);
        EXPECT_EQ(DDS_DynamicDataReader_return_loan(reader, &data, &infos), DDS_RETCODE_OK);
        return n;
    }

    // The writer has the newer type with GLOSSY and the reader the older one without it. Both are
    // members so that they are ready before SetUp uses them and remain until TearDown is done.
    PaintTypes writerType = widePaint();
    PaintTypes readerType = narrowPaint();
    DDS_DomainParticipantFactory *factory = nullptr;
    DDS_DomainParticipant *writing = nullptr;
    DDS_DomainParticipant *reading = nullptr;
    DDS_DynamicDataTypeSupport *writerSupport = nullptr;
    DDS_DynamicDataTypeSupport *readerSupport = nullptr;
    DDS_Topic *readerTopic = nullptr;
    DDS_DynamicDataWriter *writer = nullptr;
    DDS_DynamicDataReader *reader = nullptr;
};

TEST_F(EnumerationFlow, AReaderCountsASampleWithAnUnknownEnumeratorLost) {
    // The sample is created by the writer and has the writer's wide type, so the setter accepts 5
    // further down. The value becomes a problem only on the reader's side.
    Sample s(DDS_DynamicDataWriter_create_data_w_property(writer, &DDS_DYNAMIC_DATA_PROPERTY_DEFAULT));
    ASSERT_EQ(DDS_DynamicData_set_long(s.get(), "shade", 0, 4), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicDataWriter_write(writer, s.get(), &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_long(s.get(), "shade", 0, 5), DDS_RETCODE_OK);  // GLOSSY, unknown to the reader
    ASSERT_EQ(DDS_DynamicDataWriter_write(writer, s.get(), &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    // Two samples were written but one arrives: the 4 is delivered, and the 5 fails when the
    // reader deserializes it.
    EXPECT_EQ(taken(), 1);
    DDS_SampleLostStatus lost;
    DDS_SampleLostStatus_initialize(&lost);
    ASSERT_EQ(DDS_DataReader_get_sample_lost_status(DDS_DynamicDataReader_as_datareader(reader), &lost),
              DDS_RETCODE_OK);
    // The second sample does not vanish silently. The reader counts it as lost and gives
    // deserialization failure as the reason.
    EXPECT_EQ(lost.total_count, 1);
    EXPECT_EQ(lost.last_reason, DDS_LOST_BY_DESERIALIZATION_FAILURE);
}

TEST_F(EnumerationFlow, AWriterRefusesASampleHoldingAValueItsTypeHasNoEnumeratorFor) {
    // A sample of the newer version of the type, written by a writer of
    // the older one: GLOSSY is no value of the writer's type.
    Sample s = qolvtest::newSample(writerType.paint.get());
    // The publisher is created in the reading participant, where Paint is registered with the
    // narrow type. That makes the new writer one of the older version.
    DDS_Publisher *pub =
        DDS_DomainParticipant_create_publisher(reading, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    DDS_DynamicDataWriter *older = DDS_DynamicDataWriter_narrow(
        DDS_Publisher_create_datawriter(pub, readerTopic, &DDS_DATAWRITER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE));
    ASSERT_NE(older, nullptr);
    ASSERT_EQ(DDS_DynamicData_set_long(s.get(), "shade", 0, 5), DDS_RETCODE_OK);
    // Setting 5 succeeded, because the sample itself has the wide type. The write checks the value
    // against the writer's own type, which knows only 0 and 4, and refuses it.
    EXPECT_EQ(DDS_DynamicDataWriter_write(older, s.get(), &DDS_HANDLE_NIL), DDS_RETCODE_BAD_PARAMETER);
    ASSERT_EQ(DDS_DynamicData_set_long(s.get(), "shade", 0, 4), DDS_RETCODE_OK);
    // The same sample with 4 is accepted, so the refusal was due to the value and not to the
    // sample having another version of the type.
    EXPECT_EQ(DDS_DynamicDataWriter_write(older, s.get(), &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    // A single sample is taken, the one with 4, so nothing of the refused write reached the
    // reader.
    EXPECT_EQ(taken(), 1);
}

}  // namespace
