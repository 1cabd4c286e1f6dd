// Deleting a reader the application still works with: samples on loan and
// read conditions keep it alive until they are given back, while the
// subscriber's and the reader's delete-contained operations take them
// along.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "dds_c/dds_c.h"
#include "keyed_string_fixture.h"
#include "test_support.h"

namespace {

using subscriptiontest::Taken;

class DataReaderDeletionTest : public subscriptiontest::KeyedStringTest {
protected:
    // Takes everything on loan into data and infos.
    void takeOnLoan() {
        ASSERT_EQ(DDS_KeyedStringDataReader_take(reader, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                                 DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE),
                  DDS_RETCODE_OK);
    }
    std::string loaned(DDS_Long i) {
        const DDS_KeyedString *s = DDS_KeyedStringSeq_get_reference(&data, i);
        return std::string(s->key) + "=" + s->value;
    }
    DDS_ReturnCode_t deleteReader() { return DDS_Subscriber_delete_datareader(subscriber, untyped()); }
    DDS_ReadCondition *anyCondition() {
        return DDS_DataReader_create_readcondition(untyped(), DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                                   DDS_ANY_INSTANCE_STATE);
    }

    DDS_KeyedStringSeq data = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
};

TEST_F(DataReaderDeletionTest, IsRefusedWhileSamplesAreOnLoanAndTheReaderStaysUsable) {
    write("a", "1");
    write("b", "2");
    takeOnLoan();
    {
        qolvtest::LogCapture log;
        EXPECT_EQ(deleteReader(), DDS_RETCODE_PRECONDITION_NOT_MET);
        EXPECT_TRUE(log.contains("samples on loan or read conditions"));
    }
    // The loaned samples are intact and the reader goes on working.
    ASSERT_EQ(DDS_KeyedStringSeq_get_length(&data), 2);
    EXPECT_EQ(loaned(0), "a=1");
    EXPECT_EQ(loaned(1), "b=2");
    write("c", "3");
    Taken more;
    EXPECT_EQ(collect(
                  [&](DDS_KeyedStringSeq *d, DDS_SampleInfoSeq *i) {
                      return DDS_KeyedStringDataReader_take(reader, d, i, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                                            DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE);
                  },
                  &more),
              DDS_RETCODE_OK);
    EXPECT_EQ(more, (Taken{"c=3"}));

    ASSERT_EQ(DDS_KeyedStringDataReader_return_loan(reader, &data, &infos), DDS_RETCODE_OK);
    EXPECT_EQ(deleteReader(), DDS_RETCODE_OK);
}

TEST_F(DataReaderDeletionTest, IsRefusedWhileReadConditionsExistUntilTheyAreDeleted) {
    // Each way of giving the conditions back: one by one, or all at once.
    struct Case {
        const char *name;
        bool oneByOne;
    } cases[] = {{"delete_readcondition", true}, {"delete_contained_entities", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DDS_KeyedStringDataReader *kept = reader;
        reader = newReader();
        ASSERT_NE(reader, nullptr);
        DDS_ReadCondition *first = anyCondition();
        DDS_ReadCondition *second = anyCondition();
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);

        EXPECT_EQ(deleteReader(), DDS_RETCODE_PRECONDITION_NOT_MET);
        // The conditions are the application's still: they select and trigger.
        write("k", c.name);
        EXPECT_TRUE(DDS_Condition_get_trigger_value(DDS_ReadCondition_as_condition(first)));
        Taken taken;
        EXPECT_EQ(withCondition(second, false, &taken), DDS_RETCODE_OK);
        EXPECT_EQ(taken, (Taken{std::string("k=") + c.name}));

        if (c.oneByOne) {
            EXPECT_EQ(DDS_DataReader_delete_readcondition(untyped(), first), DDS_RETCODE_OK);
            EXPECT_EQ(deleteReader(), DDS_RETCODE_PRECONDITION_NOT_MET);
            EXPECT_EQ(DDS_DataReader_delete_readcondition(untyped(), second), DDS_RETCODE_OK);
        } else {
            EXPECT_EQ(DDS_DataReader_delete_contained_entities(untyped()), DDS_RETCODE_OK);
            DDS_ReadConditionSeq left = DDS_SEQUENCE_INITIALIZER;
            EXPECT_EQ(DDS_DataReader_get_all_read_conditions(untyped(), &left), DDS_RETCODE_OK);
            EXPECT_EQ(DDS_ReadConditionSeq_get_length(&left), 0);
            DDS_ReadConditionSeq_finalize(&left);
        }
        EXPECT_EQ(deleteReader(), DDS_RETCODE_OK);
        reader = kept;
    }
}

TEST_F(DataReaderDeletionTest, TheSubscribersDeleteContainedTakesLoansAndAttachedConditionsAlong) {
    // A second subscriber with a reader lending samples and one whose
    // condition waits in a wait set, then deleted with all it contains.
    auto scenario = [this] {
        DDS_WaitSet *waitSet = DDS_WaitSet_new();
        ASSERT_NE(waitSet, nullptr);
        DDS_Subscriber *other = DDS_DomainParticipant_create_subscriber(participant, &DDS_SUBSCRIBER_QOS_DEFAULT,
                                                                        nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(other, nullptr);
        std::swap(subscriber, other);
        DDS_KeyedStringDataReader *lending = newReader();
        DDS_KeyedStringDataReader *watched = newReader();
        std::swap(subscriber, other);
        ASSERT_NE(lending, nullptr);
        ASSERT_NE(watched, nullptr);
        write("b", "2");
        ASSERT_EQ(DDS_KeyedStringDataReader_take(lending, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                                 DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE),
                  DDS_RETCODE_OK);
        DDS_ReadCondition *condition =
            DDS_DataReader_create_readcondition(DDS_KeyedStringDataReader_as_datareader(watched), DDS_ANY_SAMPLE_STATE,
                                                DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE);
        ASSERT_NE(condition, nullptr);
        ASSERT_EQ(DDS_WaitSet_attach_condition(waitSet, DDS_ReadCondition_as_condition(condition)), DDS_RETCODE_OK);

        EXPECT_EQ(DDS_Subscriber_delete_contained_entities(other), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipant_delete_subscriber(participant, other), DDS_RETCODE_OK);
        // The loan went with its reader: the sequences only forget it.
        EXPECT_TRUE(DDS_KeyedStringSeq_unloan(&data));
        EXPECT_TRUE(DDS_SampleInfoSeq_unloan(&infos));
        // The wait set no longer holds the condition.
        DDS_ConditionSeq attached = DDS_SEQUENCE_INITIALIZER;
        EXPECT_EQ(DDS_WaitSet_get_conditions(waitSet, &attached), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_ConditionSeq_get_length(&attached), 0);
        DDS_ConditionSeq_finalize(&attached);
        EXPECT_EQ(DDS_WaitSet_delete(waitSet), DDS_RETCODE_OK);
        // The first reader lets go of the sample too.
        takeOnLoan();
        ASSERT_EQ(DDS_KeyedStringDataReader_return_loan(reader, &data, &infos), DDS_RETCODE_OK);
    };
    // The second time round, once what is made on first use exists,
    // nothing may stay behind.
    scenario();
    qolvtest::HeapCheck heap;
    scenario();
}

}  // namespace
