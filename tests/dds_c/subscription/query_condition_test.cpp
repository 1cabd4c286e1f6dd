// Query conditions of a keyed-string reader fed by a writer of the same
// participant: what they select and when they trigger, their parameters
// and their place among the reader's conditions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dds_c/dds_c.h"
#include "keyed_string_fixture.h"
#include "test_support.h"

namespace {

using subscriptiontest::Taken;

// Drives query conditions through their life: creation from an expression with parameters,
// triggering as samples arrive, replacement of the parameters, reading them back, and deletion.
// The helpers share one parameters sequence: params() refills it and returns its address, so a
// later call overwrites what an earlier one returned, and query() goes through it too. Tests write
// samples with the fixture's writer, look at the trigger, then read or take through the condition
// with withCondition(), whose flag chooses a take. plainTake() shows what the condition left in
// the reader.
class QueryConditionTest : public subscriptiontest::KeyedStringTest {
protected:
    void TearDown() override {
        DDS_StringSeq_finalize(&parameters);
        KeyedStringTest::TearDown();
    }
    // The parameters sequence holding the texts.
    DDS_StringSeq *params(const std::vector<std::string> &texts) {
        // Drops the texts of the previous call, so the new ones start at index 0.
        EXPECT_TRUE(DDS_StringSeq_set_length(&parameters, 0));
        for (const std::string &t : texts) EXPECT_TRUE(DDS_StringSeq_addElement(&parameters, t.c_str()));
        return &parameters;
    }
    // The state masks accept anything, which leaves the expression alone to decide what is
    // selected.
    DDS_QueryCondition *query(const char *expression, const std::vector<std::string> &texts) {
        return DDS_DataReader_create_querycondition(untyped(), DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                                    DDS_ANY_INSTANCE_STATE, expression, params(texts));
    }
    bool triggered(DDS_QueryCondition *c) {
        return DDS_Condition_get_trigger_value(DDS_ReadCondition_as_condition(c)) != DDS_BOOLEAN_FALSE;
    }
    // Takes whatever is in the reader, with no condition involved. It expects at least one sample:
    // an empty reader answers with no data, which fails the check.
    Taken plainTake() {
        Taken taken;
        EXPECT_EQ(collect(
                      [&](DDS_KeyedStringSeq *d, DDS_SampleInfoSeq *i) {
                          return DDS_KeyedStringDataReader_take(reader, d, i, DDS_LENGTH_UNLIMITED,
                                                                DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                                                DDS_ANY_INSTANCE_STATE);
                      },
                      &taken),
                  DDS_RETCODE_OK);
        return taken;
    }

    DDS_StringSeq parameters = DDS_SEQUENCE_INITIALIZER;
};

TEST_F(QueryConditionTest, SelectsTheSamplesItsParametersNameAndFollowsTheirReplacement) {
    // The parameter is a single quoted string holding a comma-separated list, and MATCH accepts a
    // value that fits one of its entries: v1 or v3.
    DDS_QueryCondition *c = query("value MATCH %0", {"'v1,v3'"});
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(DDS_QueryCondition_get_query_expression(c), "value MATCH %0");
    EXPECT_FALSE(triggered(c));
    // Writes k1=v1 to k5=v5, five separate instances.
    for (int i = 1; i <= 5; ++i) write(("k" + std::to_string(i)).c_str(), ("v" + std::to_string(i)).c_str());
    EXPECT_TRUE(triggered(c));
    Taken taken;
    ASSERT_EQ(withCondition(c, true, &taken), DDS_RETCODE_OK);
    EXPECT_EQ(taken, (Taken{"k1=v1", "k3=v3"}));
    // The two matching samples are gone, and the three still in the reader don't satisfy the
    // query.
    EXPECT_FALSE(triggered(c));
    // The take through the condition removed only what it selected.
    EXPECT_EQ(plainTake(), (Taken{"k2=v2", "k4=v4", "k5=v5"}));

    // The same condition goes on with a new list. From here v5 matches and v1 and v3 no longer do.
    ASSERT_EQ(DDS_QueryCondition_set_query_parameters(c, params({"'v5'"})), DDS_RETCODE_OK);
    // A sample the new parameter doesn't select must leave the trigger off, even though it stays
    // in the reader.
    write("k4", "v4");
    EXPECT_FALSE(triggered(c));
    write("k5", "v5");
    EXPECT_TRUE(triggered(c));
    ASSERT_EQ(withCondition(c, true, &taken), DDS_RETCODE_OK);
    EXPECT_EQ(taken, (Taken{"k5=v5"}));
    DDS_StringSeq got = DDS_SEQUENCE_INITIALIZER;
    ASSERT_EQ(DDS_QueryCondition_get_query_parameters(c, &got), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_StringSeq_get_length(&got), 1);
    EXPECT_STREQ(*DDS_StringSeq_get_reference(&got, 0), "'v5'");
    DDS_StringSeq_finalize(&got);
    EXPECT_EQ(DDS_QueryCondition_get_query_parameters_length(c), 1);
}

// Replacing the parameters sets the trigger from what the cache already
// holds, without a new sample.
TEST_F(QueryConditionTest, ReplacedParametersReevaluateTheCachedSamples) {
    DDS_QueryCondition *c = query("value = %0", {"'b'"});
    ASSERT_NE(c, nullptr);
    write("k", "a");
    EXPECT_FALSE(triggered(c));
    ASSERT_EQ(DDS_QueryCondition_set_query_parameters(c, params({"'a'"})), DDS_RETCODE_OK);
    // Nothing was written since the last check; only the parameter changed from 'b' to 'a', which
    // the cached sample satisfies.
    EXPECT_TRUE(triggered(c));
    // A replacement that does not compile keeps the old parameters.
    EXPECT_NE(DDS_QueryCondition_set_query_parameters(c, params({})), DDS_RETCODE_OK);
    EXPECT_TRUE(triggered(c));
    DDS_StringSeq got = DDS_SEQUENCE_INITIALIZER;
    ASSERT_EQ(DDS_QueryCondition_get_query_parameters(c, &got), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_StringSeq_get_length(&got), 1);
    EXPECT_STREQ(*DDS_StringSeq_get_reference(&got, 0), "'a'");
    DDS_StringSeq_finalize(&got);
    Taken taken;
    // The sample is read and not taken, and it is selected by the parameter that survived the
    // failed replacement.
    ASSERT_EQ(withCondition(c, false, &taken), DDS_RETCODE_OK);
    EXPECT_EQ(taken, (Taken{"k=a"}));
}

TEST_F(QueryConditionTest, ParametersAreBoundedAndNeverNull) {
    // One hundred is the largest count accepted. The expression uses only %0, so the other 99 show
    // that parameters it never mentions are allowed.
    std::vector<std::string> hundred(100, "'x'");
    DDS_QueryCondition *c = query("value MATCH %0", hundred);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(DDS_QueryCondition_get_query_parameters_length(c), 100);
    ASSERT_EQ(DDS_QueryCondition_set_query_parameters(c, params(hundred)), DDS_RETCODE_OK);

    qolvtest::LogCapture log;
    // One more than the limit.
    std::vector<std::string> tooMany(101, "'x'");
    EXPECT_EQ(query("value MATCH %0", tooMany), nullptr);
    EXPECT_TRUE(log.contains("query_parameters seq length not in range [0,100]"));
    // Cleared so that the same message must be logged again, this time by the replacement.
    log.clear();
    EXPECT_EQ(DDS_QueryCondition_set_query_parameters(c, params(tooMany)), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("query_parameters seq length not in range [0,100]"));

    // A null element.
    params({"'x'", "'y'"});
    // The sequence owns its strings, so the text is freed before its slot is set to null.
    DDS_String_free(*DDS_StringSeq_get_reference(&parameters, 1));
    *DDS_StringSeq_get_reference(&parameters, 1) = nullptr;
    EXPECT_EQ(DDS_DataReader_create_querycondition(untyped(), DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                                   DDS_ANY_INSTANCE_STATE, "value MATCH %0", &parameters),
              nullptr);
    EXPECT_EQ(DDS_QueryCondition_set_query_parameters(c, &parameters), DDS_RETCODE_BAD_PARAMETER);
    // Still the hundred from before: neither refused replacement touched the condition.
    EXPECT_EQ(DDS_QueryCondition_get_query_parameters_length(c), 100);

    // The parameter block cannot be made: nothing changes.
    DDS_StringSeq *one = params({"'y'"});
    {
        // The failure is confined to this block. The new parameters were put together before it,
        // because filling the sequence allocates as well.
        qolvtest::FailAllocation fail(1);
        EXPECT_EQ(DDS_QueryCondition_set_query_parameters(c, one), DDS_RETCODE_OUT_OF_RESOURCES);
    }
    EXPECT_EQ(DDS_QueryCondition_get_query_parameters_length(c), 100);

    // Here the operator has no operand, and on the next line the member doesn't exist in the type.
    // Neither expression compiles, so no condition is created.
    EXPECT_EQ(query("value MATCH", {}), nullptr);
    EXPECT_EQ(query("nosuchmember = 1", {}), nullptr);
    // An expression without placeholders needs no parameters.
    DDS_QueryCondition *bare = query("value = 'a'", {});
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(DDS_QueryCondition_get_query_parameters_length(bare), 0);
    EXPECT_EQ(DDS_QueryCondition_set_query_parameters(nullptr, &parameters), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDS_QueryCondition_get_query_expression(nullptr), nullptr);
}

// Reading the parameters into a lent sequence: it must have room for the
// count and each of its strings for the text.
TEST_F(QueryConditionTest, LentParameterStringsMustHoldTheTexts) {
    // With their quotes the texts are 3 and 8 characters long, which is what the buffer sizes
    // below are measured against.
    DDS_QueryCondition *c = query("value = %0 OR value = %1", {"'a'", "'longer'"});
    ASSERT_NE(c, nullptr);
    // DDS_String_alloc leaves room for the terminator on top of the length asked for. The first
    // buffer holds 'a' with space to spare; the second, at 3, is too small for the 8 characters of
    // 'longer'.
    char *room[2] = {DDS_String_alloc(8), DDS_String_alloc(3)};
    DDS_StringSeq lent = DDS_SEQUENCE_INITIALIZER;
    // Length 0 and maximum 2: a lent sequence can be filled up to its maximum but can't grow.
    ASSERT_TRUE(DDS_StringSeq_loan_contiguous(&lent, room, 0, 2));
    EXPECT_EQ(DDS_QueryCondition_get_query_parameters(c, &lent), DDS_RETCODE_OUT_OF_RESOURCES);
    DDS_String_free(room[1]);
    // The sequence works on the room array itself, so swapping the pointer there is enough. Eight
    // characters are exactly what 'longer' needs.
    room[1] = DDS_String_alloc(8);
    ASSERT_EQ(DDS_QueryCondition_get_query_parameters(c, &lent), DDS_RETCODE_OK);
    EXPECT_STREQ(room[0], "'a'");
    EXPECT_STREQ(room[1], "'longer'");

    // Now both strings are large enough but the sequence has one slot for two parameters, so the
    // count is what fails.
    DDS_StringSeq tooShort = DDS_SEQUENCE_INITIALIZER;
    ASSERT_TRUE(DDS_StringSeq_loan_contiguous(&tooShort, room, 0, 1));
    EXPECT_EQ(DDS_QueryCondition_get_query_parameters(c, &tooShort), DDS_RETCODE_OUT_OF_RESOURCES);
    // Unlending detaches the array without freeing it. The strings remain the test's and are freed
    // by hand afterwards.
    EXPECT_TRUE(DDS_StringSeq_unloan(&tooShort));
    EXPECT_TRUE(DDS_StringSeq_unloan(&lent));
    DDS_String_free(room[0]);
    DDS_String_free(room[1]);
}

TEST_F(QueryConditionTest, IsListedAfterTheReadConditions) {
    // Created before both read conditions and yet expected last: creation order holds within a
    // kind, not across the two.
    DDS_QueryCondition *q = query("value = 'a'", {});
    DDS_ReadCondition *r1 = DDS_DataReader_create_readcondition(untyped(), DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                                                DDS_ANY_INSTANCE_STATE);
    DDS_ReadCondition *r2 = DDS_DataReader_create_readcondition(untyped(), DDS_NOT_READ_SAMPLE_STATE,
                                                                DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE);
    ASSERT_NE(q, nullptr);
    ASSERT_NE(r1, nullptr);
    ASSERT_NE(r2, nullptr);
    DDS_ReadConditionSeq owned = DDS_SEQUENCE_INITIALIZER;
    ASSERT_EQ(DDS_DataReader_get_all_read_conditions(untyped(), &owned), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_ReadConditionSeq_get_length(&owned), 3);
    EXPECT_EQ(*DDS_ReadConditionSeq_get_reference(&owned, 0), r1);
    EXPECT_EQ(*DDS_ReadConditionSeq_get_reference(&owned, 1), r2);
    EXPECT_EQ(*DDS_ReadConditionSeq_get_reference(&owned, 2), q);
    DDS_ReadConditionSeq_finalize(&owned);

    DDS_ReadCondition *room[1] = {nullptr};
    DDS_ReadConditionSeq lent = DDS_SEQUENCE_INITIALIZER;
    ASSERT_TRUE(DDS_ReadConditionSeq_loan_contiguous(&lent, room, 0, 1));
    EXPECT_EQ(DDS_DataReader_get_all_read_conditions(untyped(), &lent), DDS_RETCODE_OUT_OF_RESOURCES);
    // Three conditions exist and one fits. The call reports the shortage and still sets the length
    // to the part it delivered.
    EXPECT_EQ(DDS_ReadConditionSeq_get_length(&lent), 1);
    EXPECT_TRUE(DDS_ReadConditionSeq_unloan(&lent));

    // A query condition is a read condition for the masks and deletion.
    EXPECT_EQ(DDS_ReadCondition_get_stream_kind_mask(q), DDS_ANY_STREAM);
    EXPECT_EQ(DDS_DataReader_delete_readcondition(untyped(), q), DDS_RETCODE_OK);
}

// The copy must be deep. Each record is finalized as soon as the next holder has been made, so a
// shared string would already be gone when it is used.
TEST_F(QueryConditionTest, ParamsRecordCreatesWithItsMasksAndCopies) {
    DDS_QueryConditionParams p;
    ASSERT_TRUE(DDS_QueryConditionParams_initialize(&p));
    // A fresh record has no expression, so one has to be set before it can create a condition.
    EXPECT_EQ(p.query_expression, nullptr);
    EXPECT_EQ(p.read_condition_params.stream_kinds, DDS_ANY_STREAM);
    // Stores a heap copy in the record, which the finalize then frees.
    DDS_String_replace(&p.query_expression, "value = %0");
    ASSERT_TRUE(DDS_StringSeq_addElement(&p.query_parameters, "'a'"));
    p.read_condition_params.stream_kinds = 0x1;
    DDS_QueryConditionParams copy;
    ASSERT_TRUE(DDS_QueryConditionParams_initialize(&copy));
    ASSERT_TRUE(DDS_QueryConditionParams_copy(&copy, &p));
    // From here on only the copy holds the expression and its parameter.
    DDS_QueryConditionParams_finalize(&p);
    DDS_QueryCondition *c = DDS_DataReader_create_querycondition_w_params(untyped(), &copy);
    // The condition keeps what it needs: it still selects by 'a' below, after this record is gone.
    DDS_QueryConditionParams_finalize(&copy);
    ASSERT_NE(c, nullptr);
    // The stream mask went from the first record through the copy into the condition, replacing
    // the default of any stream.
    EXPECT_EQ(DDS_ReadCondition_get_stream_kind_mask(c), 0x1u);
    write("k", "a");
    write("k", "b");
    Taken taken;
    ASSERT_EQ(withCondition(c, false, &taken), DDS_RETCODE_OK);
    // Both samples belong to instance k. The later value b doesn't match and doesn't hide the
    // earlier a.
    EXPECT_EQ(taken, (Taken{"k=a"}));
    EXPECT_EQ(DDS_DataReader_create_querycondition_w_params(untyped(), nullptr), nullptr);
}

}  // namespace
