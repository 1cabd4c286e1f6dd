// Reader indexes and index conditions: the three ready-made orderings,
// index creation and deletion, and an index condition selecting the
// samples whose related-sample fields equal its key.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dds_c/dds_c.h"
#include "keyed_string_fixture.h"
#include "test_support.h"

namespace {

using subscriptiontest::Taken;
using IndexConditionTest = subscriptiontest::KeyedStringTest;

// Starts from the default info and changes only the related identity, so two results differ just
// in the arguments given. Leaving out the writer gives an all-zero GUID.
DDS_SampleInfo withCorrelation(DDS_Long high, DDS_UnsignedLong low, DDS_Octet writer = 0) {
    DDS_SampleInfo info = DDS_SAMPLEINFO_DEFAULT_INITIALIZER;
    info.related_identity_sequence_number.high = high;
    info.related_identity_sequence_number.low = low;
    // Clearing all 16 bytes first makes GUIDs built here differ in the last byte alone, whatever
    // the default holds.
    std::memset(info.related_identity_guid.value, 0, 16);
    info.related_identity_guid.value[15] = writer;
    return info;
}

// Orderings are compared by sign because the size of a comparison result carries no meaning: -7
// and -1 both become -1.
int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// The number rows pin down signedness. High is signed, so -1 sorts before 0; low is unsigned, so
// 0xffffffff sorts after 1, which a signed comparison would turn round.
TEST(IndexCompareTest, OrdersByTheRelatedSampleFields) {
    struct Case {
        DDS_IndexCompareFunction compare;
        DDS_SampleInfo left, right;
        int expected;
    } cases[] = {
        {DDS_DataReader_correlation_index_compare, withCorrelation(0, 5), withCorrelation(1, 0), -1},
        {DDS_DataReader_correlation_index_compare, withCorrelation(-1, 0), withCorrelation(0, 0), -1},
        {DDS_DataReader_correlation_index_compare, withCorrelation(0, 0xffffffffu), withCorrelation(0, 1), 1},
        // The correlation order looks at the number alone.
        {DDS_DataReader_correlation_index_compare, withCorrelation(0, 5, 1), withCorrelation(0, 5, 2), 0},
        // Equal writers fall back to the number; different ones decide.
        {DDS_DataReader_related_sample_identity_index_compare, withCorrelation(0, 5, 1), withCorrelation(0, 6, 1), -1},
        {DDS_DataReader_related_sample_identity_index_compare, withCorrelation(0, 9, 1), withCorrelation(0, 6, 2), -1},
        {DDS_DataReader_related_sample_identity_index_compare, withCorrelation(0, 1, 2), withCorrelation(0, 6, 1), 1},
        {DDS_DataReader_related_sample_identity_index_compare, withCorrelation(3, 3, 3), withCorrelation(3, 3, 3), 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(sign(c.compare(&c.left, &c.right)), c.expected);
        // Swapping the arguments must flip the sign, and 0 must stay 0. An ordering that fails
        // this could not keep an index sorted.
        EXPECT_EQ(sign(c.compare(&c.right, &c.left)), -c.expected);
    }
    // Equal related source GUIDs compare equal whatever the numbers.
    DDS_SampleInfo a = withCorrelation(0, 1), b = withCorrelation(7, 9);
    // The related numbers differ, 0:1 against 7:9, so a result of 0 shows that they play no part
    // in this ordering.
    a.related_source_guid.value[0] = b.related_source_guid.value[0] = 0x42;
    EXPECT_EQ(DDS_DataReader_related_source_guid_index_compare(&a, &b), 0);
    // One changed byte is enough: 0x42 against 0x43 puts the first info before the second.
    b.related_source_guid.value[0] = 0x43;
    EXPECT_LT(DDS_DataReader_related_source_guid_index_compare(&a, &b), 0);
}

// Adds a writer helper that sets the related identity of a sample, the field that the correlation
// index sorts by. Tests create an index, then a condition with a key, write samples with chosen
// numbers and look at what the condition selects.
class IndexedReaderTest : public IndexConditionTest {
protected:
    void writeRelated(const char *key, const char *value, DDS_Long high, DDS_UnsignedLong low) {
        DDS_WriteParams_t params = DDS_WRITEPARAMS_DEFAULT;
        // A related identity names a known writer.
        params.related_sample_identity.writer_guid.value[0] = 1;
        params.related_sample_identity.sequence_number.high = high;
        params.related_sample_identity.sequence_number.low = low;
        DDS_KeyedString sample{const_cast<char *>(key), const_cast<char *>(value)};
        // A failed assertion leaves only this helper; the calling test goes on and fails later on
        // its own expectations.
        ASSERT_EQ(DDS_KeyedStringDataWriter_write_w_params(writer, &sample, &params), DDS_RETCODE_OK);
    }
};

TEST_F(IndexedReaderTest, CorrelationConditionTakesExactlyTheMatchingSample) {
    ASSERT_EQ(DDS_DataReader_create_correlation_index(untyped(), "correlation"), DDS_RETCODE_OK);
    // The key's GUID is all zero while the written samples carry a non-zero writer GUID. They can
    // still match, because the correlation ordering looks at the number only.
    const DDS_SampleInfo key = withCorrelation(0, 5);
    DDS_IndexCondition *c = DDS_DataReader_create_indexcondition(untyped(), DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                                                 DDS_ANY_INSTANCE_STATE, "correlation", &key);
    ASSERT_NE(c, nullptr);
    writeRelated("a", "four", 0, 4);
    // A stored sample that does not equal the key must not trigger the condition.
    EXPECT_FALSE(DDS_Condition_get_trigger_value(DDS_ReadCondition_as_condition(c)));
    writeRelated("b", "five", 0, 5);
    // Same low part as the key but a high part of 1, so a comparison of the low part alone would
    // wrongly select it.
    writeRelated("c", "high", 1, 5);
    EXPECT_TRUE(DDS_Condition_get_trigger_value(DDS_ReadCondition_as_condition(c)));
    Taken taken;
    ASSERT_EQ(withCondition(c, true, &taken), DDS_RETCODE_OK);
    EXPECT_EQ(taken, (Taken{"b=five"}));
    // The one match has been taken, so the trigger falls although "a" and "c" are still in the
    // reader.
    EXPECT_FALSE(DDS_Condition_get_trigger_value(DDS_ReadCondition_as_condition(c)));
    EXPECT_EQ(withCondition(c, true, &taken), DDS_RETCODE_NO_DATA);

    // Masks come from the core; an index condition has no stream kinds and
    // is not among the listed conditions.
    EXPECT_EQ(DDS_ReadCondition_get_sample_state_mask(c), DDS_ANY_SAMPLE_STATE);
    EXPECT_EQ(DDS_ReadCondition_get_stream_kind_mask(c), DDS_ANY_STREAM);
    DDS_ReadConditionSeq listed = DDS_SEQUENCE_INITIALIZER;
    // The index condition still exists at this point, so the empty list shows that it is left out
    // and not that it is gone.
    ASSERT_EQ(DDS_DataReader_get_all_read_conditions(untyped(), &listed), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_ReadConditionSeq_get_length(&listed), 0);
    DDS_ReadConditionSeq_finalize(&listed);

    // The index stays while its condition uses it.
    EXPECT_EQ(DDS_DataReader_delete_index(untyped(), "correlation"), DDS_RETCODE_ERROR);
    // An index condition is deleted with the call for ordinary read conditions, and that releases
    // its hold on the index.
    EXPECT_EQ(DDS_DataReader_delete_readcondition(untyped(), c), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DataReader_delete_index(untyped(), "correlation"), DDS_RETCODE_OK);
    // The name is no longer known after the first deletion, so a second one is an error and not a
    // silent success.
    EXPECT_EQ(DDS_DataReader_delete_index(untyped(), "correlation"), DDS_RETCODE_ERROR);
}

TEST_F(IndexedReaderTest, IndexConditionKeepsItsStateMasks) {
    ASSERT_EQ(DDS_DataReader_create_correlation_index(untyped(), "c"), DDS_RETCODE_OK);
    const DDS_SampleInfo key = withCorrelation(0, 7);
    DDS_IndexCondition *unread =
        DDS_DataReader_create_indexcondition(untyped(), DDS_NOT_READ_SAMPLE_STATE, DDS_ANY_VIEW_STATE, 0xfe, "c", &key);
    ASSERT_NE(unread, nullptr);
    EXPECT_EQ(DDS_ReadCondition_get_sample_state_mask(unread), DDS_NOT_READ_SAMPLE_STATE);
    // The mask was given as 0xfe and is expected back as the not-alive mask, so the bits it has
    // beyond the instance states do not survive.
    EXPECT_EQ(DDS_ReadCondition_get_instance_state_mask(unread), DDS_NOT_ALIVE_INSTANCE_STATE);
    // The sample matches the key but its instance is still alive; only the dispose that follows
    // makes it fit the instance mask.
    writeRelated("a", "x", 0, 7);
    ASSERT_EQ(DDS_KeyedStringDataWriter_dispose_w_key(writer, "a", &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    Taken taken;
    // Not alive now: the sample is selected once, then it has been read.
    ASSERT_EQ(withCondition(unread, false, &taken), DDS_RETCODE_OK);
    EXPECT_EQ(taken, (Taken{"a=x"}));
    // The first call was a read, so the sample is still stored. It now counts as read, and the
    // not-read mask excludes it.
    EXPECT_EQ(withCondition(unread, false, &taken), DDS_RETCODE_NO_DATA);
}

TEST_F(IndexedReaderTest, IndexOperationsCheckTheirReaderAndNames) {
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DataReader_create_index(nullptr, "x", DDS_DataReader_correlation_index_compare),
              DDS_RETCODE_BAD_PARAMETER);
    ASSERT_EQ(DDS_DataReader_create_related_sample_identity_index(untyped(), "x"), DDS_RETCODE_OK);
    // Names are shared by all kinds of index on a reader, so "x" is refused even though the
    // ordering is a different one.
    EXPECT_EQ(DDS_DataReader_create_related_source_guid_index(untyped(), "x"), DDS_RETCODE_ERROR);
    EXPECT_TRUE(log.contains("index"));
    const DDS_SampleInfo key = withCorrelation(0, 1);
    // An unknown index name gives no condition at all, and the log is the only place that says
    // why.
    EXPECT_EQ(DDS_DataReader_create_indexcondition(untyped(), DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                                   DDS_ANY_INSTANCE_STATE, "nosuch", &key),
              nullptr);
    EXPECT_TRUE(log.contains("DDS_IndexCondition"));
    EXPECT_EQ(DDS_DataReader_delete_index(untyped(), "nosuch"), DDS_RETCODE_ERROR);
    EXPECT_EQ(DDS_DataReader_delete_index(nullptr, "x"), DDS_RETCODE_BAD_PARAMETER);

    // A disabled reader takes no index, but deleting one needs no enabling.
    DDS_SubscriberQos qos;
    ASSERT_EQ(DDS_SubscriberQos_initialize(&qos), DDS_RETCODE_OK);
    qos.entity_factory.autoenable_created_entities = DDS_BOOLEAN_FALSE;
    DDS_Subscriber *s = DDS_DomainParticipant_create_subscriber(participant, &qos, nullptr, DDS_STATUS_MASK_NONE);
    DDS_SubscriberQos_finalize(&qos);
    ASSERT_NE(s, nullptr);
    DDS_DataReader *disabled = DDS_Subscriber_create_datareader(
        s, DDS_Topic_as_topicdescription(topic), &DDS_DATAREADER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(disabled, nullptr);
    // Earlier messages are dropped so that the text found next can only come from the call on the
    // disabled reader.
    log.clear();
    EXPECT_EQ(DDS_DataReader_create_correlation_index(disabled, "x"), DDS_RETCODE_NOT_ENABLED);
    EXPECT_TRUE(log.contains("not enabled"));
    // The creation was refused, so there is no "x" to delete. The plain error instead of
    // NOT_ENABLED shows that the enabled state is not what stops the call.
    EXPECT_EQ(DDS_DataReader_delete_index(disabled, "x"), DDS_RETCODE_ERROR);
}

// An index condition made with a function of the application's: the
// key's source timestamp seconds against the sample's, whatever the rest.
int bySeconds(const DDS_SampleInfo *left, const DDS_SampleInfo *right) {
    // Comparing instead of subtracting avoids overflow for seconds far apart. Nanoseconds are
    // ignored, so two times within the same second count as equal.
    return left->source_timestamp.sec < right->source_timestamp.sec
               ? -1
               : (left->source_timestamp.sec > right->source_timestamp.sec ? 1 : 0);
}

TEST_F(IndexedReaderTest, ApplicationOrderingSelectsThroughItsFunction) {
    ASSERT_EQ(DDS_DataReader_create_index(untyped(), "seconds", &bySeconds), DDS_RETCODE_OK);
    DDS_SampleInfo key = DDS_SAMPLEINFO_DEFAULT_INITIALIZER;
    key.source_timestamp.sec = 100;
    DDS_IndexCondition *c = DDS_DataReader_create_indexcondition(untyped(), DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                                                 DDS_ANY_INSTANCE_STATE, "seconds", &key);
    ASSERT_NE(c, nullptr);
    // The key was copied.
    key.source_timestamp.sec = 200;
    // 99 sorts before the key and 200 equals the changed local variable, so 200 would be selected
    // if the condition still looked at that. The times rise because a writer does not accept a
    // source timestamp older than its previous one.
    for (DDS_Long sec : {99, 100, 200}) {
        DDS_KeyedString sample{const_cast<char *>("k"), const_cast<char *>("v")};
        // Holds the text that the sample points to, so it has to live until the write below has
        // returned.
        const std::string value = std::to_string(sec);
        sample.value = const_cast<char *>(value.c_str());
        const DDS_Time_t at{sec, 0};
        ASSERT_EQ(DDS_KeyedStringDataWriter_write_w_timestamp(writer, &sample, &DDS_HANDLE_NIL, &at), DDS_RETCODE_OK);
    }
    Taken taken;
    ASSERT_EQ(withCondition(c, false, &taken), DDS_RETCODE_OK);
    // All three samples share the key "k", and keep-all history retains them, so the ordering
    // alone decides that only 100 is selected.
    EXPECT_EQ(taken, (Taken{"k=100"}));
}

}  // namespace
