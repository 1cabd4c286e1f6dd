// A reader polled while it holds nothing answers without its lock: these
// tests hold it to the answers of the locked road (no data, untouched
// sequences, the same errors for bad arguments) and show that a sample
// stored while another thread polls is taken exactly once.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "keyed_string_fixture.h"

namespace {

using subscriptiontest::Taken;

// These masks filter nothing out, so an access that finds no data does so because the reader is
// empty and not because a state was excluded.
const DDS_SampleStateMask kAnySample = DDS_ANY_SAMPLE_STATE;
const DDS_ViewStateMask kAnyView = DDS_ANY_VIEW_STATE;
const DDS_InstanceStateMask kAnyInstance = DDS_ANY_INSTANCE_STATE;

// Adds a start state to the keyed-string fixture: a reader that has seen an instance but holds no
// sample. That differs from a fresh reader, because calls that name an instance get past the
// handle check and must still answer with no data.
class EmptyReaderTake : public subscriptiontest::KeyedStringTest {
protected:
    // One instance known to the reader, its only sample taken: the reader
    // is empty again.  Its handle (nil when the take failed).
    DDS_InstanceHandle_t instanceTakenEmpty() {
        // The take follows without any wait, so the helper relies on the sample being in the
        // reader once write() returns.
        write("k", "v");
        Taken taken;
        const DDS_ReturnCode_t rc = collect(
            [&](DDS_KeyedStringSeq *d, DDS_SampleInfoSeq *i) {
                return DDS_KeyedStringDataReader_take(reader, d, i, DDS_LENGTH_UNLIMITED, kAnySample, kAnyView,
                                                      kAnyInstance);
            },
            &taken);
        EXPECT_EQ(rc, DDS_RETCODE_OK);
        EXPECT_EQ(taken, Taken{"k=v"});
        // The checks above do not stop the function, and a fatal assertion cannot be used in one
        // that returns a value. The nil handle passes the failure on, and callers stop on isValid.
        if (rc != DDS_RETCODE_OK || taken != Taken{"k=v"}) return DDS_HANDLE_NIL;
        DDS_KeyedString key{const_cast<char *>("k"), const_cast<char *>("")};
        // Taking the last sample does not make the reader forget the instance, so its key can
        // still be looked up.
        return DDS_KeyedStringDataReader_lookup_instance(reader, &key);
    }
};

using Access = std::function<DDS_ReturnCode_t(DDS_KeyedStringDataReader *, DDS_KeyedStringSeq *, DDS_SampleInfoSeq *,
                                              const DDS_InstanceHandle_t &, DDS_ReadCondition *)>;

// One row of the access table. The name appears in failure traces; the function gets all five
// arguments even where it ignores some, so that one loop can run every row.
struct AccessCase {
    const char *name;
    Access access;
};

// The table is built on the first call and shared afterwards. Its functions capture nothing:
// reader, handle and condition are passed in on each call, so no row keeps a pointer into a
// finished test.
const std::vector<AccessCase> &accesses() {
    static const std::vector<AccessCase> cases = {
        {"take",
         [](auto *r, auto *d, auto *i, const auto &, auto *) {
             return DDS_KeyedStringDataReader_take(r, d, i, DDS_LENGTH_UNLIMITED, kAnySample, kAnyView, kAnyInstance);
         }},
        {"read",
         [](auto *r, auto *d, auto *i, const auto &, auto *) {
             return DDS_KeyedStringDataReader_read(r, d, i, DDS_LENGTH_UNLIMITED, kAnySample, kAnyView, kAnyInstance);
         }},
        {"take not read",
         [](auto *r, auto *d, auto *i, const auto &, auto *) {
             // A limit of one sample and the not-read mask make this the narrow form of the same
             // take, as a polling application might use it.
             return DDS_KeyedStringDataReader_take(r, d, i, 1, DDS_NOT_READ_SAMPLE_STATE, kAnyView, kAnyInstance);
         }},
        {"take_next_instance",
         [](auto *r, auto *d, auto *i, const auto &, auto *) {
             // A nil previous handle starts the walk at the first instance.
             return DDS_KeyedStringDataReader_take_next_instance(r, d, i, DDS_LENGTH_UNLIMITED, &DDS_HANDLE_NIL,
                                                                 kAnySample, kAnyView, kAnyInstance);
         }},
        {"read_next_instance after the known one",
         [](auto *r, auto *d, auto *i, const auto &h, auto *) {
             // The given instance is the only one the reader knows, so the search for a following
             // one ends without a result.
             return DDS_KeyedStringDataReader_read_next_instance(r, d, i, DDS_LENGTH_UNLIMITED, &h, kAnySample,
                                                                 kAnyView, kAnyInstance);
         }},
        {"take_instance of the known one",
         [](auto *r, auto *d, auto *i, const auto &h, auto *) {
             // A known instance without samples means no data. An unknown handle is a bad
             // parameter instead, which the bad-argument test checks.
             return DDS_KeyedStringDataReader_take_instance(r, d, i, DDS_LENGTH_UNLIMITED, &h, kAnySample, kAnyView,
                                                            kAnyInstance);
         }},
        {"take_w_condition",
         [](auto *r, auto *d, auto *i, const auto &, auto *c) {
             // The state masks are those the condition was created with, so none are passed here.
             return DDS_KeyedStringDataReader_take_w_condition(r, d, i, DDS_LENGTH_UNLIMITED, c);
         }},
        {"read_w_condition",
         [](auto *r, auto *d, auto *i, const auto &, auto *c) {
             return DDS_KeyedStringDataReader_read_w_condition(r, d, i, DDS_LENGTH_UNLIMITED, c);
         }},
    };
    return cases;
}

// The sequence the application passes: loaned (empty, owning nothing) or
// its own with room for four samples.
struct Sequences {
    // The member initializers have run by the time this body does, so the maximum is set on valid
    // empty sequences. Without it the maximum stays 0, which requests a loan.
    explicit Sequences(bool own) {
        if (own) {
            EXPECT_TRUE(DDS_KeyedStringSeq_set_maximum(&data, 4));
            EXPECT_TRUE(DDS_SampleInfoSeq_set_maximum(&infos, 4));
        }
    }
    // Runs at the end of each loop pass and frees the room for four samples where it was reserved.
    // It expects that no loan is outstanding.
    ~Sequences() {
        DDS_KeyedStringSeq_finalize(&data);
        DDS_SampleInfoSeq_finalize(&infos);
    }
    DDS_KeyedStringSeq data = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
};

// Eight accesses with two kinds of sequences make sixteen combinations, all on one reader. None
// may leave a trace in the reader, or the following ones would no longer start from the same
// state.
TEST_F(EmptyReaderTake, EveryAccessFindsNoDataAndLeavesTheSequencesAsGiven) {
    const DDS_InstanceHandle_t known = instanceTakenEmpty();
    ASSERT_TRUE(known.isValid);
    DDS_ReadCondition *condition = DDS_DataReader_create_readcondition(untyped(), kAnySample, kAnyView, kAnyInstance);
    ASSERT_NE(condition, nullptr);
    for (const AccessCase &c : accesses()) {
        for (const bool own : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (own ? ", own sequences" : ", loaned sequences"));
            Sequences s(own);
            EXPECT_EQ(c.access(reader, &s.data, &s.infos, known, condition), DDS_RETCODE_NO_DATA);
            EXPECT_EQ(DDS_KeyedStringSeq_get_length(&s.data), 0);
            EXPECT_EQ(DDS_SampleInfoSeq_get_length(&s.infos), 0);
            // An application's own buffer keeps its room for four, and an empty sequence stays at
            // 0; a loan left behind would show up as a changed maximum.
            EXPECT_EQ(DDS_KeyedStringSeq_get_maximum(&s.data), own ? 4 : 0);
            // Nothing is out on loan.
            EXPECT_TRUE(DDS_KeyedStringSeq_has_ownership(&s.data));
            EXPECT_TRUE(DDS_SampleInfoSeq_has_ownership(&s.infos));
        }
    }
    // The zeroed sample has null strings, which is enough here because nothing is copied when
    // there is no data. The polling test below does receive samples and has to initialize its
    // sample first.
    DDS_KeyedString next{};
    DDS_SampleInfo info{};
    EXPECT_EQ(DDS_KeyedStringDataReader_take_next_sample(reader, &next, &info), DDS_RETCODE_NO_DATA);
    EXPECT_EQ(DDS_KeyedStringDataReader_read_next_sample(reader, &next, &info), DDS_RETCODE_NO_DATA);
    EXPECT_EQ(DDS_DataReader_delete_readcondition(untyped(), condition), DDS_RETCODE_OK);
}

TEST_F(EmptyReaderTake, BadArgumentsStillFailOnAnEmptyReader) {
    // The second reader is needed only as the owner of a condition that the first one must refuse.
    DDS_KeyedStringDataReader *other = newReader();
    ASSERT_NE(other, nullptr);
    DDS_ReadCondition *foreign = DDS_DataReader_create_readcondition(DDS_KeyedStringDataReader_as_datareader(other),
                                                                     kAnySample, kAnyView, kAnyInstance);
    ASSERT_NE(foreign, nullptr);
    // A handle of the right kind that no instance of the reader has.
    DDS_InstanceHandle_t made = instanceTakenEmpty();
    ASSERT_TRUE(made.isValid);
    // Flipping all bits of the last byte gives a value different from the one known instance,
    // while isValid and the other bytes stay as they were.
    made.value[15] ^= 0xff;  // the same kind, no instance

    // Unlike the shared table above, these functions capture the test's locals by reference, so
    // the cases must not outlive the test body.
    struct BadCase {
        const char *name;
        std::function<DDS_ReturnCode_t(DDS_KeyedStringSeq *, DDS_SampleInfoSeq *)> access;
        DDS_ReturnCode_t expected;
    };
    const std::vector<BadCase> cases = {
        {"take_instance of nil",
         [&](auto *d, auto *i) {
             return DDS_KeyedStringDataReader_take_instance(reader, d, i, DDS_LENGTH_UNLIMITED, &DDS_HANDLE_NIL,
                                                            kAnySample, kAnyView, kAnyInstance);
         },
         DDS_RETCODE_BAD_PARAMETER},
        {"take_instance of an unknown instance",
         [&](auto *d, auto *i) {
             return DDS_KeyedStringDataReader_take_instance(reader, d, i, DDS_LENGTH_UNLIMITED, &made, kAnySample,
                                                            kAnyView, kAnyInstance);
         },
         DDS_RETCODE_BAD_PARAMETER},
        {"take_w_condition of another reader",
         [&](auto *d, auto *i) {
             return DDS_KeyedStringDataReader_take_w_condition(reader, d, i, DDS_LENGTH_UNLIMITED, foreign);
         },
         DDS_RETCODE_PRECONDITION_NOT_MET},
        {"take_w_condition of null",
         [&](auto *d, auto *i) {
             return DDS_KeyedStringDataReader_take_w_condition(reader, d, i, DDS_LENGTH_UNLIMITED, nullptr);
         },
         DDS_RETCODE_BAD_PARAMETER},
    };
    // The reader is empty throughout, so a shortcut that skipped the argument checks would answer
    // with no data in place of the expected codes.
    for (const BadCase &c : cases) {
        SCOPED_TRACE(c.name);
        Sequences s(false);
        EXPECT_EQ(c.access(&s.data, &s.infos), c.expected);
    }
    // The condition is deleted through the reader that created it, not through the one under test.
    EXPECT_EQ(DDS_DataReader_delete_readcondition(DDS_KeyedStringDataReader_as_datareader(other), foreign),
              DDS_RETCODE_OK);
}

// One thread writes while the other polls a reader that is often empty, so stores keep meeting the
// empty answer. A lost sample shows as a short count or a leftover, a doubled one as too few
// distinct values.
TEST_F(EmptyReaderTake, SampleWrittenWhileAnotherThreadPollsIsTakenOnce) {
    constexpr int kSamples = 2000;
    std::atomic<bool> done{false};
    // Filled by the poller alone and read here only after the join, so it needs no lock.
    std::vector<std::string> taken;
    std::thread poller([&] {
        DDS_KeyedString sample{};
        DDS_SampleInfo info{};
        // The take copies into this sample, so its strings need memory first. A failed assertion
        // in here ends the thread's function, not the test body.
        ASSERT_TRUE(DDS_KeyedString_initialize(&sample));
        while (int(taken.size()) < kSamples) {
            // Only a take begun after the last write may end the polling:
            // one begun before it may rightly miss the last samples.
            const bool writerFinished = done.load(std::memory_order_acquire);
            const DDS_ReturnCode_t rc = DDS_KeyedStringDataReader_take_next_sample(reader, &sample, &info);
            if (rc == DDS_RETCODE_OK) {
                // Samples without valid data are not counted. The value is copied into a string of
                // its own, since the next take overwrites the sample.
                if (info.valid_data) taken.emplace_back(sample.value);
            } else {
                ASSERT_EQ(rc, DDS_RETCODE_NO_DATA);
                // The flag was loaded before the take, so an empty answer now means nothing was
                // left after the last write. Loading it after the take could end the loop with
                // samples still to come.
                if (writerFinished) break;
            }
        }
        DDS_KeyedString_finalize(&sample);
    });
    // Eight keys are used in turn while each value is unique: sample 10 goes out as "k2" with
    // value "10". The unique values are what make duplicates visible.
    for (int i = 0; i < kSamples; ++i) write(("k" + std::to_string(i % 8)).c_str(), std::to_string(i).c_str());
    // The release store pairs with the poller's acquire load: once it sees true, all the writes
    // have happened before its next take.
    done.store(true, std::memory_order_release);
    poller.join();
    // What the poller missed after the writer finished would still be there.
    Taken rest;
    EXPECT_EQ(collect(
                  [&](DDS_KeyedStringSeq *d, DDS_SampleInfoSeq *i) {
                      return DDS_KeyedStringDataReader_take(reader, d, i, DDS_LENGTH_UNLIMITED, kAnySample, kAnyView,
                                                            kAnyInstance);
                  },
                  &rest),
              DDS_RETCODE_NO_DATA);
    ASSERT_EQ(taken.size(), size_t(kSamples));
    // The count alone could hide a loss made up for by a duplicate: 2000 taken with one value
    // twice leaves 1999 distinct.
    const std::set<std::string> distinct(taken.begin(), taken.end());
    EXPECT_EQ(distinct.size(), size_t(kSamples));
}

}  // namespace
