// The subscriber's pass over its readers: listing all of them or those
// holding samples in given states, into owned and loaned sequences, and
// the access scope.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "dds_c/dds_c.h"
#include "keyed_string_fixture.h"

namespace {

using SubscriberReadersTest = subscriptiontest::KeyedStringTest;
using subscriptiontest::Taken;

std::vector<DDS_DataReader *> contents(DDS_DataReaderSeq *seq) {
    std::vector<DDS_DataReader *> out;
    for (DDS_Long i = 0; i < DDS_DataReaderSeq_get_length(seq); ++i) out.push_back(*DDS_DataReaderSeq_get_reference(seq, i));
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(SubscriberReadersTest, ListsAllReadersOrThoseWithSamplesInTheStates) {
    DDS_KeyedStringDataReader *second = newReader();
    ASSERT_NE(second, nullptr);
    std::vector<DDS_DataReader *> both{untyped(), DDS_KeyedStringDataReader_as_datareader(second)};
    std::sort(both.begin(), both.end());

    DDS_DataReaderSeq readers = DDS_SEQUENCE_INITIALIZER;
    ASSERT_EQ(DDS_Subscriber_get_all_datareaders(subscriber, &readers), DDS_RETCODE_OK);
    EXPECT_EQ(contents(&readers), both);
    ASSERT_EQ(DDS_Subscriber_get_datareaders(subscriber, &readers, DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                             DDS_ANY_INSTANCE_STATE),
              DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DataReaderSeq_get_length(&readers), 0);

    write("a", "1");
    ASSERT_EQ(DDS_Subscriber_get_datareaders(subscriber, &readers, DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                             DDS_ANY_INSTANCE_STATE),
              DDS_RETCODE_OK);
    EXPECT_EQ(contents(&readers), both);
    // Masks of no state select nothing.
    ASSERT_EQ(DDS_Subscriber_get_datareaders(subscriber, &readers, 0, 0, 0), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DataReaderSeq_get_length(&readers), 0);

    // Once the first reader has read its sample, only the second holds an
    // unread one; listing does not mark anything read.
    Taken taken;
    ASSERT_EQ(collect(
                  [&](DDS_KeyedStringSeq *d, DDS_SampleInfoSeq *i) {
                      return DDS_KeyedStringDataReader_read(reader, d, i, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                                            DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE);
                  },
                  &taken),
              DDS_RETCODE_OK);
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(DDS_Subscriber_get_datareaders(subscriber, &readers, DDS_NOT_READ_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                                 DDS_ALIVE_INSTANCE_STATE),
                  DDS_RETCODE_OK);
        EXPECT_EQ(contents(&readers), std::vector<DDS_DataReader *>{DDS_KeyedStringDataReader_as_datareader(second)});
    }
    DDS_DataReaderSeq_finalize(&readers);
}

TEST_F(SubscriberReadersTest, LoanedSequenceKeepsWhatFits) {
    ASSERT_NE(newReader(), nullptr);
    DDS_DataReader *room[1] = {nullptr};
    DDS_DataReaderSeq loaned = DDS_SEQUENCE_INITIALIZER;
    ASSERT_TRUE(DDS_DataReaderSeq_loan_contiguous(&loaned, room, 0, 1));
    EXPECT_EQ(DDS_Subscriber_get_all_datareaders(subscriber, &loaned), DDS_RETCODE_OUT_OF_RESOURCES);
    EXPECT_EQ(DDS_DataReaderSeq_get_length(&loaned), 1);
    EXPECT_NE(room[0], nullptr);
    EXPECT_TRUE(DDS_DataReaderSeq_unloan(&loaned));
    EXPECT_EQ(DDS_Subscriber_get_all_datareaders(subscriber, nullptr), DDS_RETCODE_BAD_PARAMETER);
}

TEST_F(SubscriberReadersTest, StateListingNeedsAnEnabledSubscriber) {
    DDS_DomainParticipant *disabled = DDS_DomainParticipantFactory_create_participant_disabled(
        factory, 0, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(disabled, nullptr);
    participants.push_back(disabled);
    DDS_Subscriber *s =
        DDS_DomainParticipant_create_subscriber(disabled, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(s, nullptr);
    DDS_DataReaderSeq readers = DDS_SEQUENCE_INITIALIZER;
    EXPECT_EQ(DDS_Subscriber_get_datareaders(s, &readers, DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                             DDS_ANY_INSTANCE_STATE),
              DDS_RETCODE_NOT_ENABLED);
    EXPECT_EQ(DDS_Subscriber_get_all_datareaders(s, &readers), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DataReaderSeq_get_length(&readers), 0);
    DDS_DataReaderSeq_finalize(&readers);
}

TEST_F(SubscriberReadersTest, AccessScopesNest) {
    EXPECT_EQ(DDS_Subscriber_end_access(subscriber), DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_EQ(DDS_Subscriber_begin_access(subscriber), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_Subscriber_begin_access(subscriber), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_Subscriber_end_access(subscriber), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_Subscriber_end_access(subscriber), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_Subscriber_end_access(subscriber), DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_EQ(DDS_Subscriber_begin_access(nullptr), DDS_RETCODE_BAD_PARAMETER);
}

}  // namespace
