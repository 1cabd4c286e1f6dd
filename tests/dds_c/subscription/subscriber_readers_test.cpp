// The subscriber's pass over its readers: listing all of them or those
// holding samples in given states, into owned and loaned sequences, and
// the access scope.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "dds_c/dds_c.h"
#include "keyed_string_fixture.h"
#include "qolvcore/pres_ps_reader.h"
#include "subscription/datareader_impl.h"

namespace {

using SubscriberReadersTest = subscriptiontest::KeyedStringTest;
using subscriptiontest::Taken;

// Copies the reader pointers out and sorts them, so comparisons do not depend on the order in
// which the subscriber lists its readers.
std::vector<DDS_DataReader *> contents(DDS_DataReaderSeq *seq) {
    std::vector<DDS_DataReader *> out;
    for (DDS_Long i = 0; i < DDS_DataReaderSeq_get_length(seq); ++i)
        out.push_back(*DDS_DataReaderSeq_get_reference(seq, i));
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(SubscriberReadersTest, ListsAllReadersOrThoseWithSamplesInTheStates) {
    DDS_KeyedStringDataReader *second = newReader();
    ASSERT_NE(second, nullptr);
    // Sorted in the same way as contents() sorts, or an equal set could compare as different.
    std::vector<DDS_DataReader *> both{untyped(), DDS_KeyedStringDataReader_as_datareader(second)};
    std::sort(both.begin(), both.end());

    DDS_DataReaderSeq readers = DDS_SEQUENCE_INITIALIZER;
    ASSERT_EQ(DDS_Subscriber_get_all_datareaders(subscriber, &readers), DDS_RETCODE_OK);
    EXPECT_EQ(contents(&readers), both);
    // The same sequence is used again on purpose. It held two readers, and with no samples written
    // the call must bring its length back to 0 rather than leave old entries.
    ASSERT_EQ(DDS_Subscriber_get_datareaders(subscriber, &readers, DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                             DDS_ANY_INSTANCE_STATE),
              DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DataReaderSeq_get_length(&readers), 0);

    write("a", "1");
    ASSERT_EQ(DDS_Subscriber_get_datareaders(subscriber, &readers, DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                             DDS_ANY_INSTANCE_STATE),
              DDS_RETCODE_OK);
    // One write reaches both readers, so both now hold a sample that matches the open masks.
    EXPECT_EQ(contents(&readers), both);
    // Masks of no state select nothing.
    ASSERT_EQ(DDS_Subscriber_get_datareaders(subscriber, &readers, 0, 0, 0), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DataReaderSeq_get_length(&readers), 0);

    // Once the first reader has read its sample, only the second holds an
    // unread one; listing does not mark anything read.
    Taken taken;
    // A read, not a take: the sample stays in the first reader, marked as read. That reader is
    // then left out below because of the sample state and not because it is empty.
    ASSERT_EQ(collect(
                  [&](DDS_KeyedStringSeq *d, DDS_SampleInfoSeq *i) {
                      return DDS_KeyedStringDataReader_read(reader, d, i, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                                            DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE);
                  },
                  &taken),
              DDS_RETCODE_OK);
    // The second round would come out empty if the first listing had marked the second reader's
    // sample as read.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(DDS_Subscriber_get_datareaders(subscriber, &readers, DDS_NOT_READ_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                                 DDS_ALIVE_INSTANCE_STATE),
                  DDS_RETCODE_OK);
        EXPECT_EQ(contents(&readers), std::vector<DDS_DataReader *>{DDS_KeyedStringDataReader_as_datareader(second)});
    }
    DDS_DataReaderSeq_finalize(&readers);
}

// With the fixture's reader and the new one there are two to list but room for one. A loaned
// buffer cannot grow, so the call reports OUT_OF_RESOURCES yet still stores the first reader and
// sets the length to 1.
TEST_F(SubscriberReadersTest, LoanedSequenceKeepsWhatFits) {
    ASSERT_NE(newReader(), nullptr);
    DDS_DataReader *room[1] = {nullptr};
    DDS_DataReaderSeq loaned = DDS_SEQUENCE_INITIALIZER;
    // Length 0 and maximum 1: the sequence starts empty and may use the single slot of room.
    ASSERT_TRUE(DDS_DataReaderSeq_loan_contiguous(&loaned, room, 0, 1));
    EXPECT_EQ(DDS_Subscriber_get_all_datareaders(subscriber, &loaned), DDS_RETCODE_OUT_OF_RESOURCES);
    EXPECT_EQ(DDS_DataReaderSeq_get_length(&loaned), 1);
    EXPECT_NE(room[0], nullptr);
    // The sequence must let go of the buffer, which belongs to this function's stack.
    EXPECT_TRUE(DDS_DataReaderSeq_unloan(&loaned));
    EXPECT_EQ(DDS_Subscriber_get_all_datareaders(subscriber, nullptr), DDS_RETCODE_BAD_PARAMETER);
}

// Just the listing by state needs an enabled subscriber. Listing all readers works before that,
// and gives none here because none were created under this subscriber.
TEST_F(SubscriberReadersTest, StateListingNeedsAnEnabledSubscriber) {
    DDS_DomainParticipant *disabled = DDS_DomainParticipantFactory_create_participant_disabled(
        factory, 0, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(disabled, nullptr);
    participants.push_back(disabled);
    DDS_Subscriber *s =
        DDS_DomainParticipant_create_subscriber(disabled, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(s, nullptr);
    DDS_DataReaderSeq readers = DDS_SEQUENCE_INITIALIZER;
    EXPECT_EQ(
        DDS_Subscriber_get_datareaders(s, &readers, DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE),
        DDS_RETCODE_NOT_ENABLED);
    EXPECT_EQ(DDS_Subscriber_get_all_datareaders(s, &readers), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DataReaderSeq_get_length(&readers), 0);
    DDS_DataReaderSeq_finalize(&readers);
}

// Begin and end must balance. The depth goes 0, 1, 2, 1, 0, and an end at depth 0 is refused, both
// before the first begin and after the final end.
TEST_F(SubscriberReadersTest, AccessScopesNest) {
    EXPECT_EQ(DDS_Subscriber_end_access(subscriber), DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_EQ(DDS_Subscriber_begin_access(subscriber), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_Subscriber_begin_access(subscriber), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_Subscriber_end_access(subscriber), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_Subscriber_end_access(subscriber), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_Subscriber_end_access(subscriber), DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_EQ(DDS_Subscriber_begin_access(nullptr), DDS_RETCODE_BAD_PARAMETER);
}

// What the factory's reader hooks saw and do.
struct ReaderHooks {
    // Handed to the factory by beforeCreate; a value other than 0 stops the creation.
    DDS_Long veto = 0;
    DDS_Long depth = 0;  // set on the QoS when not 0
    DDS_ReturnCode_t deleteResult = DDS_RETCODE_OK;
    int afterCreate = 0;
    DDS_DataReader *created = nullptr;
    int afterDelete = 0;
    // Starts as an error so that a later OK must have come from the hook.
    DDS_ReturnCode_t deleted = DDS_RETCODE_ERROR;

    // Runs before the reader exists, so changes made to the QoS in place take effect on it. The
    // returned pointer is the cookie that the matching after hook receives.
    static void *beforeCreate(DDS_Subscriber *, DDS_TopicDescription *, DDS_DataReaderQos *qos,
                              DDS_DataReaderListener *, DDS_StatusMask *, DDS_Long *veto, void *data) {
        auto *self = static_cast<ReaderHooks *>(data);
        *veto = self->veto;
        if (self->depth != 0) {
            qos->history.kind = DDS_KEEP_LAST_HISTORY_QOS;
            qos->history.depth = self->depth;
        }
        return self;
    }
    // Also runs after a veto, with a null reader, so created is reset then. Comparing cookie with
    // data works because beforeCreate returned its own data pointer.
    static void afterCreateHook(DDS_DataReader *reader, DDS_Long, void *cookie, void *data) {
        auto *self = static_cast<ReaderHooks *>(data);
        EXPECT_EQ(cookie, data);
        ++self->afterCreate;
        self->created = reader;
    }
    // Writing anything but OK into result refuses the deletion. The null cookie is fine because
    // afterDeleteHook ignores it.
    static void *beforeDelete(DDS_Subscriber *, DDS_DataReader *, DDS_ReturnCode_t *result, void *data) {
        *result = static_cast<ReaderHooks *>(data)->deleteResult;
        return nullptr;
    }
    static void afterDeleteHook(DDS_Subscriber *, DDS_DataReader *, DDS_ReturnCode_t result, void *, void *data) {
        auto *self = static_cast<ReaderHooks *>(data);
        ++self->afterDelete;
        self->deleted = result;
    }
};

// The listener's fields share one general function pointer type although the hooks have different
// parameters. The cast removes the compiler's check, so each hook's signature must be matched to
// its field by hand.
template <typename F>
DDS_DomainParticipantFactoryEntityListener_HookFunction hook(F f) {
    return reinterpret_cast<DDS_DomainParticipantFactoryEntityListener_HookFunction>(f);
}

TEST_F(SubscriberReadersTest, FactoryHooksShapeVetoAndWitnessReaders) {
    ReaderHooks seen;
    // Zero-initialized, so the hooks not set below stay null.
    DDS_DomainParticipantFactoryEntityListener hooks{};
    hooks.on_before_datareader_create = hook(&ReaderHooks::beforeCreate);
    hooks.on_after_datareader_create = hook(&ReaderHooks::afterCreateHook);
    hooks.on_before_datareader_delete = hook(&ReaderHooks::beforeDelete);
    hooks.on_after_datareader_delete = hook(&ReaderHooks::afterDeleteHook);
    hooks.listener_data = &seen;
    // Set once the fixture's own reader exists, so that reader is not counted and the first
    // newReader() below brings afterCreate to 1.
    ASSERT_EQ(DDS_DomainParticipantFactory_set_entity_listener(factory, &hooks), DDS_RETCODE_OK);

    // The hook's QoS is the one the reader gets.
    seen.depth = 3;
    DDS_KeyedStringDataReader *shaped = newReader();
    ASSERT_NE(shaped, nullptr);
    EXPECT_EQ(seen.afterCreate, 1);
    EXPECT_EQ(seen.created, DDS_KeyedStringDataReader_as_datareader(shaped));
    // Asks the underlying presentation reader rather than the QoS, which shows that the depth of 3
    // written by the hook reached the reader that was built.
    PRESPsReaderProperty property{};
    ASSERT_TRUE(PRESPsReader_getProperty(
        DDS_DataReader_get_presentation_readerI(DDS_KeyedStringDataReader_as_datareader(shaped)), &property, nullptr));
    EXPECT_EQ(property.history.depth, 3);

    // A veto: no reader, the after hook told so.
    seen.veto = 1;
    EXPECT_EQ(newReader(), nullptr);
    EXPECT_EQ(seen.afterCreate, 2);
    EXPECT_EQ(seen.created, nullptr);

    // A refusal from the before-delete hook is the deletion's result.
    seen.deleteResult = DDS_RETCODE_PRECONDITION_NOT_MET;
    // The refused deletion leaves the reader in place, so the same pointer can be deleted again
    // once the hook agrees. The after hook runs both times, which is why afterDelete ends at 2.
    EXPECT_EQ(DDS_Subscriber_delete_datareader(subscriber, DDS_KeyedStringDataReader_as_datareader(shaped)),
              DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_EQ(seen.deleted, DDS_RETCODE_PRECONDITION_NOT_MET);
    seen.deleteResult = DDS_RETCODE_OK;
    EXPECT_EQ(DDS_Subscriber_delete_datareader(subscriber, DDS_KeyedStringDataReader_as_datareader(shaped)),
              DDS_RETCODE_OK);
    EXPECT_EQ(seen.afterDelete, 2);
    EXPECT_EQ(seen.deleted, DDS_RETCODE_OK);
    // An empty listener takes the hooks off again. It has to happen before seen goes out of scope,
    // because the factory holds a pointer to it and would pass that to hooks during later
    // creations and deletions.
    DDS_DomainParticipantFactoryEntityListener none{};
    ASSERT_EQ(DDS_DomainParticipantFactory_set_entity_listener(factory, &none), DDS_RETCODE_OK);
}

}  // namespace
