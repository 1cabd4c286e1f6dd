// Read conditions of a keyed-string reader fed by a keyed-string writer of
// the same participant: their masks, the reads and takes they select, the
// wait sets they wake, ownership, listing and the user object behind them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dds_c/dds_c.h"
#include "infrastructure/condition_impl.h"
#include "subscription/read_condition_impl.h"
#include "keyed_string_fixture.h"
#include "test_support.h"

namespace {

using ReadConditionTest = subscriptiontest::KeyedStringTest;
using subscriptiontest::Taken;

// Follows read conditions from their masks to their effects. A condition holds sample, view,
// instance and stream masks; reads and takes through it return what the masks select, and its
// trigger says whether there is such a sample. Several tests lay conditions over the same samples,
// so a read or take through one changes what another selects, and the order of the steps matters.
// The rest covers waking a wait set, the tie between a condition and the reader that made it,
// listing, and the memory behind a condition for an application object.
TEST_F(ReadConditionTest, MasksAreKeptAsGivenAndAnyReadsBackAsAny) {
    struct Case {
        // The masks passed in, next to the masks the getters must return.
        DDS_ReadConditionParams given;
        DDS_ReadConditionParams kept;
    } cases[] = {
        {DDS_READCONDITIONPARAMS_DEFAULT, DDS_READCONDITIONPARAMS_DEFAULT},
        {{DDS_NOT_READ_SAMPLE_STATE, DDS_NEW_VIEW_STATE, DDS_ALIVE_INSTANCE_STATE, 0x1},
         {DDS_NOT_READ_SAMPLE_STATE, DDS_NEW_VIEW_STATE, DDS_ALIVE_INSTANCE_STATE, 0x1}},
        // Bits beyond the kinds' are dropped: 0xfe keeps the two not-alive
        // states; 0xff keeps both sample states, which is any.
        {{0xff, DDS_ANY_VIEW_STATE, 0xfe, 0x2},
         {DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE, DDS_NOT_ALIVE_INSTANCE_STATE, 0x2}},
    };
    for (const Case &c : cases) {
        DDS_ReadCondition *rc = DDS_DataReader_create_readcondition_w_params(untyped(), &c.given);
        ASSERT_NE(rc, nullptr);
        // With the standard bit values, 0xff cut to the two sample states (1 and 2) is 3, which
        // reads back as the any constant. 0xfe cut to the three instance states (1, 2 and 4) is 6,
        // the disposed and no-writers states together.
        EXPECT_EQ(DDS_ReadCondition_get_sample_state_mask(rc), c.kept.sample_states);
        EXPECT_EQ(DDS_ReadCondition_get_view_state_mask(rc), c.kept.view_states);
        EXPECT_EQ(DDS_ReadCondition_get_instance_state_mask(rc), c.kept.instance_states);
        EXPECT_EQ(DDS_ReadCondition_get_stream_kind_mask(rc), c.kept.stream_kinds);
        EXPECT_EQ(DDS_ReadCondition_get_datareader(rc), untyped());
        EXPECT_EQ(DDS_DataReader_delete_readcondition(untyped(), rc), DDS_RETCODE_OK);
    }
    // The plain creation selects any stream.
    DDS_ReadCondition *plain = DDS_DataReader_create_readcondition(untyped(), DDS_NOT_READ_SAMPLE_STATE,
                                                                   DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(DDS_ReadCondition_get_stream_kind_mask(plain), DDS_ANY_STREAM);
}

TEST_F(ReadConditionTest, ReadsAndTakesSelectWhatTheConditionSelects) {
    // Three views of one cache: samples of living instances, samples not read yet, and samples of
    // disposed instances. They overlap, so what one of them reads or takes shows in the others.
    DDS_ReadCondition *alive = DDS_DataReader_create_readcondition(untyped(), DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                                                   DDS_ALIVE_INSTANCE_STATE);
    DDS_ReadCondition *unread = DDS_DataReader_create_readcondition(untyped(), DDS_NOT_READ_SAMPLE_STATE,
                                                                    DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE);
    DDS_ReadCondition *disposed = DDS_DataReader_create_readcondition(
        untyped(), DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE, DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE);
    ASSERT_NE(alive, nullptr);
    ASSERT_NE(unread, nullptr);
    ASSERT_NE(disposed, nullptr);
    Taken taken;
    // A condition with nothing to select gives no data and not an empty success.
    EXPECT_EQ(withCondition(alive, false, &taken), DDS_RETCODE_NO_DATA);
    EXPECT_FALSE(DDS_Condition_get_trigger_value(DDS_ReadCondition_as_condition(alive)));

    write("a", "1");
    write("b", "2");
    write("a", "3");
    // The state belongs to the instance, not to a sample. After the dispose, the earlier b=2
    // counts as disposed too and drops out of the alive condition.
    ASSERT_EQ(DDS_KeyedStringDataWriter_dispose_w_key(writer, "b", &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_Condition_get_trigger_value(DDS_ReadCondition_as_condition(alive)));
    EXPECT_TRUE(DDS_Condition_get_trigger_value(DDS_ReadCondition_as_condition(disposed)));

    // Reading marks what it returns as read: the unread condition then
    // selects nothing and no longer triggers.
    ASSERT_EQ(withCondition(alive, false, &taken), DDS_RETCODE_OK);
    EXPECT_EQ(taken, (Taken{"a=1", "a=3"}));
    // The read before this one marked only the two samples of a, so those of b are still unread.
    ASSERT_EQ(withCondition(unread, false, &taken), DDS_RETCODE_OK);
    EXPECT_EQ(taken.size(), 2u);  // b's sample and its dispose
    EXPECT_EQ(withCondition(unread, false, &taken), DDS_RETCODE_NO_DATA);
    EXPECT_FALSE(DDS_Condition_get_trigger_value(DDS_ReadCondition_as_condition(unread)));

    // Both samples of b were read above, but this condition accepts any sample state and so still
    // takes them.
    ASSERT_EQ(withCondition(disposed, true, &taken), DDS_RETCODE_OK);
    EXPECT_EQ(taken.size(), 2u);
    EXPECT_FALSE(DDS_Condition_get_trigger_value(DDS_ReadCondition_as_condition(disposed)));
    ASSERT_EQ(withCondition(alive, true, &taken), DDS_RETCODE_OK);
    // The earlier read left these in the reader; this take is what removes them.
    EXPECT_EQ(taken, (Taken{"a=1", "a=3"}));
    // Instance a is still alive, but without a sample left there is nothing to trigger on.
    EXPECT_FALSE(DDS_Condition_get_trigger_value(DDS_ReadCondition_as_condition(alive)));
}

TEST_F(ReadConditionTest, InstanceVariantsWalkTheSelectedInstances) {
    DDS_ReadCondition *alive = DDS_DataReader_create_readcondition(untyped(), DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                                                   DDS_ALIVE_INSTANCE_STATE);
    ASSERT_NE(alive, nullptr);
    write("a", "1");
    write("b", "2");
    write("c", "3");
    ASSERT_EQ(DDS_KeyedStringDataWriter_dispose_w_key(writer, "b", &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    // The reader still knows b after its dispose, so its handle can be used below.
    const DDS_InstanceHandle_t b = DDS_KeyedStringDataReader_lookup_instance_w_key(reader, "b");
    const DDS_InstanceHandle_t c = DDS_KeyedStringDataReader_lookup_instance_w_key(reader, "c");
    ASSERT_TRUE(b.isValid);
    ASSERT_TRUE(c.isValid);

    Taken taken;
    // One instance at a time, skipping the disposed one, in the reader's
    // instance order.
    std::vector<std::string> seen;
    // A nil handle starts the walk before the first instance.
    DDS_InstanceHandle_t previous = DDS_HANDLE_NIL;
    // Two rounds should succeed and the third should end the loop with no data. The cap of four
    // keeps a walk that doesn't advance from running forever.
    for (int i = 0; i < 4; ++i) {
        DDS_SampleInfo last{};
        const DDS_ReturnCode_t rc = collect(
            [&](DDS_KeyedStringSeq *d, DDS_SampleInfoSeq *infos) {
                const DDS_ReturnCode_t r = DDS_KeyedStringDataReader_read_next_instance_w_condition(
                    reader, d, infos, DDS_LENGTH_UNLIMITED, &previous, alive);
                // The info is copied while the sequence still holds it. Element 0 exists only when
                // the read succeeded.
                if (r == DDS_RETCODE_OK) last = *DDS_SampleInfoSeq_get_reference(infos, 0);
                return r;
            },
            &taken);
        if (rc == DDS_RETCODE_NO_DATA) break;
        ASSERT_EQ(rc, DDS_RETCODE_OK);
        ASSERT_EQ(taken.size(), 1u);
        seen.push_back(taken[0]);
        // The next call continues after this instance; without the update it would return the same
        // one again.
        previous = last.instance_handle;
    }
    // The reader's instance order need not be the order of writing, so the results are sorted
    // before they are compared.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (Taken{"a=1", "c=3"}));

    // The instance form: c is alive, b is not.
    const auto instance = [&](const DDS_InstanceHandle_t &h, bool take) {
        return collect(
            [&](DDS_KeyedStringSeq *d, DDS_SampleInfoSeq *i) {
                return take ? DDS_KeyedStringDataReader_take_instance_w_condition(reader, d, i, DDS_LENGTH_UNLIMITED,
                                                                                  &h, alive)
                            : DDS_KeyedStringDataReader_read_instance_w_condition(reader, d, i, DDS_LENGTH_UNLIMITED,
                                                                                  &h, alive);
            },
            &taken);
    };
    // The handle is valid and b has samples, but its state is not the one the condition wants.
    // That counts as no data, not as a bad argument.
    EXPECT_EQ(instance(b, false), DDS_RETCODE_NO_DATA);
    ASSERT_EQ(instance(c, true), DDS_RETCODE_OK);
    EXPECT_EQ(taken, (Taken{"c=3"}));
    // c is alive as before, but its only sample was taken on the line above.
    EXPECT_EQ(instance(c, true), DDS_RETCODE_NO_DATA);
}

TEST_F(ReadConditionTest, TriggersAWaitSet) {
    // Only unread samples of living instances count, so a new write is what raises this trigger.
    DDS_ReadCondition *alive = DDS_DataReader_create_readcondition(untyped(), DDS_NOT_READ_SAMPLE_STATE,
                                                                   DDS_ANY_VIEW_STATE, DDS_ALIVE_INSTANCE_STATE);
    ASSERT_NE(alive, nullptr);
    DDS_WaitSet *waitset = DDS_WaitSet_new();
    ASSERT_NE(waitset, nullptr);
    ASSERT_EQ(DDS_WaitSet_attach_condition(waitset, DDS_ReadCondition_as_condition(alive)), DDS_RETCODE_OK);
    DDS_ConditionSeq active = DDS_SEQUENCE_INITIALIZER;
    // Ten million nanoseconds, that is 10 ms: long enough to show that the wait times out while
    // nothing is written, short enough not to slow the test.
    const DDS_Duration_t shortWait{0, 10000000};
    EXPECT_EQ(DDS_WaitSet_wait(waitset, &active, &shortWait), DDS_RETCODE_TIMEOUT);
    write("a", "1");
    // An upper limit only; the wait returns as soon as the condition triggers.
    const DDS_Duration_t timeout{5, 0};
    ASSERT_EQ(DDS_WaitSet_wait(waitset, &active, &timeout), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_ConditionSeq_get_length(&active), 1);
    // The wait set reports the condition in its base form, so the comparison uses the converted
    // pointer.
    EXPECT_EQ(*DDS_ConditionSeq_get_reference(&active, 0), DDS_ReadCondition_as_condition(alive));
    DDS_ConditionSeq_finalize(&active);
    // Detached before the wait set is deleted; the condition itself stays with its reader.
    EXPECT_EQ(DDS_WaitSet_detach_condition(waitset, DDS_ReadCondition_as_condition(alive)), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_WaitSet_delete(waitset), DDS_RETCODE_OK);
}

// A condition works only with the reader that made it, and failed attempts through another reader
// must leave it usable.
TEST_F(ReadConditionTest, ConditionsBelongToTheirReader) {
    DDS_KeyedStringDataReader *other = newReader();
    ASSERT_NE(other, nullptr);
    DDS_ReadCondition *mine = DDS_DataReader_create_readcondition(untyped(), DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                                                  DDS_ANY_INSTANCE_STATE);
    ASSERT_NE(mine, nullptr);
    write("a", "1");
    qolvtest::LogCapture log;
    DDS_KeyedStringSeq data = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    // The answer is a failed precondition and not an absence of data: the owner of the condition
    // is checked.
    EXPECT_EQ(DDS_KeyedStringDataReader_take_w_condition(other, &data, &infos, DDS_LENGTH_UNLIMITED, mine),
              DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_EQ(DDS_KeyedStringDataReader_take_w_condition(reader, &data, &infos, DDS_LENGTH_UNLIMITED, nullptr),
              DDS_RETCODE_BAD_PARAMETER);
    // Clears what the refused takes may have logged, so the zero checked below concerns the
    // deletion alone.
    log.clear();
    EXPECT_EQ(DDS_DataReader_delete_readcondition(DDS_KeyedStringDataReader_as_datareader(other), mine),
              DDS_RETCODE_PRECONDITION_NOT_MET);
    // Deleting through the wrong reader is refused by return code only, without a message.
    EXPECT_EQ(log.size(), 0u);
    EXPECT_EQ(DDS_DataReader_delete_readcondition(untyped(), nullptr), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDS_DataReader_create_readcondition_w_params(untyped(), nullptr), nullptr);
    EXPECT_TRUE(log.contains("params"));
    // Still usable by its own reader.
    Taken taken;
    ASSERT_EQ(withCondition(mine, true, &taken), DDS_RETCODE_OK);
    EXPECT_EQ(taken, (Taken{"a=1"}));
    EXPECT_EQ(DDS_DataReader_delete_readcondition(untyped(), mine), DDS_RETCODE_OK);
}

TEST_F(ReadConditionTest, ListingGivesTheReadersConditionsInCreationOrder) {
    DDS_ReadCondition *first = DDS_DataReader_create_readcondition(untyped(), DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                                                   DDS_ANY_INSTANCE_STATE);
    // The different mask has no bearing on the listing, which covers the reader's conditions
    // whatever they select.
    DDS_ReadCondition *second = DDS_DataReader_create_readcondition(untyped(), DDS_READ_SAMPLE_STATE,
                                                                    DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    DDS_ReadConditionSeq owned = DDS_SEQUENCE_INITIALIZER;
    ASSERT_EQ(DDS_DataReader_get_all_read_conditions(untyped(), &owned), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_ReadConditionSeq_get_length(&owned), 2);
    // The sequence started out empty and owns its memory, so the call could enlarge it to fit.
    EXPECT_GE(DDS_ReadConditionSeq_get_maximum(&owned), 2);
    EXPECT_EQ(*DDS_ReadConditionSeq_get_reference(&owned, 0), first);
    EXPECT_EQ(*DDS_ReadConditionSeq_get_reference(&owned, 1), second);

    DDS_ReadCondition *room[1] = {nullptr};
    DDS_ReadConditionSeq loaned = DDS_SEQUENCE_INITIALIZER;
    // Lent room for a single entry, which the call can't enlarge.
    ASSERT_TRUE(DDS_ReadConditionSeq_loan_contiguous(&loaned, room, 0, 1));
    EXPECT_EQ(DDS_DataReader_get_all_read_conditions(untyped(), &loaned), DDS_RETCODE_OUT_OF_RESOURCES);
    EXPECT_EQ(DDS_ReadConditionSeq_get_length(&loaned), 1);
    // What fits is delivered even though the call reports a lack of room, starting with the oldest
    // condition.
    EXPECT_EQ(room[0], first);
    EXPECT_TRUE(DDS_ReadConditionSeq_unloan(&loaned));

    ASSERT_EQ(DDS_DataReader_delete_readcondition(untyped(), first), DDS_RETCODE_OK);
    // The same sequence is used again: its length drops from 2 to 1, and the deleted condition is
    // not left in it.
    ASSERT_EQ(DDS_DataReader_get_all_read_conditions(untyped(), &owned), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_ReadConditionSeq_get_length(&owned), 1);
    EXPECT_EQ(*DDS_ReadConditionSeq_get_reference(&owned, 0), second);
    DDS_ReadConditionSeq_finalize(&owned);
    EXPECT_EQ(DDS_DataReader_get_all_read_conditions(untyped(), nullptr), DDS_RETCODE_BAD_PARAMETER);
}

// The application's object follows the condition's record, aligned as
// the participant asks; without one there is none.
TEST_F(ReadConditionTest, UserObjectFollowsTheRecord) {
    DDS_ReadCondition *none = DDS_DataReader_create_readcondition(untyped(), DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                                                  DDS_ANY_INSTANCE_STATE);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(DDS_Condition_get_user_objectI(DDS_ReadCondition_as_condition(none)), nullptr);

    // 24 octets for the object, aligned to 16; the address computed below and the final write rely
    // on these two numbers.
    const DDS_UserObjectSettings settings{24, 16};
    // The setting belongs to a participant, so the condition needs a topic, subscriber and reader
    // of this one and can't use the fixture's.
    DDS_DomainParticipant *p = participantWith(&settings);
    ASSERT_NE(p, nullptr);
    DDS_Topic *t = DDS_DomainParticipant_create_topic(p, "Conditions", DDS_KeyedStringTYPENAME, &DDS_TOPIC_QOS_DEFAULT,
                                                      nullptr, DDS_STATUS_MASK_NONE);
    DDS_Subscriber *s =
        DDS_DomainParticipant_create_subscriber(p, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(s, nullptr);
    DDS_DataReader *r = DDS_Subscriber_create_datareader(s, DDS_Topic_as_topicdescription(t),
                                                         &DDS_DATAREADER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(r, nullptr);
    DDS_ReadCondition *with =
        DDS_DataReader_create_readcondition(r, DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE);
    ASSERT_NE(with, nullptr);
    const uintptr_t record = reinterpret_cast<uintptr_t>(with);
    // Rounds the end of the record up to the next multiple of 16. For example, a record at 4096
    // with a size of 40 ends at 4136; adding 15 gives 4151, and dividing by 16 and multiplying
    // back gives 4144.
    const uintptr_t expected = (record + sizeof(DDS_ReadConditionImpl) + 15) / 16 * 16;
    void *object = DDS_Condition_get_user_objectI(DDS_ReadCondition_as_condition(with));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(object), expected);
    // All 24 octets are the application's to use.
    std::memset(object, 0xab, 24);
}

}  // namespace
