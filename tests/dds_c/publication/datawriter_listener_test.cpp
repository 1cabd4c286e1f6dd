// Writer and publisher listeners: installing them, and how the core's
// listener tables reach the application's callbacks.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "publication/datawriter_forwarding.h"
#include "publication/datawriter_impl.h"
#include "test_support.h"
#include "writer_fixture.h"

namespace {

struct Seen {
    std::atomic<int> calls{0};
    DDS_DataWriter *writer = nullptr;
    DDS_PublicationMatchedStatus matched{};
    // No sequence has a length of -1, so a field that still holds it shows that its callback did
    // not run. The same goes for encapsulations.
    DDS_Long policies = -1;
    DDS_QosPolicyId_t lastPolicy = DDS_INVALID_QOS_POLICY_ID;
    DDS_Long encapsulations = -1;
    DDS_UnsignedShort lastEncapsulation = 0;
};

// Copies the status, since the pointer belongs to the caller, and raises the call count last, once
// the other fields are filled in.
void onMatched(void *data, DDS_DataWriter *writer, const DDS_PublicationMatchedStatus *status) {
    auto *seen = static_cast<Seen *>(data);
    seen->writer = writer;
    seen->matched = *status;
    ++seen->calls;
}

void onIncompatible(void *data, DDS_DataWriter *writer, const DDS_OfferedIncompatibleQosStatus *status) {
    auto *seen = static_cast<Seen *>(data);
    seen->writer = writer;
    // Only the length and the last id are kept, so nothing here refers to the caller's sequence
    // after the return.
    seen->policies = DDS_QosPolicyCountSeq_get_length(&status->policies);
    seen->lastPolicy = status->last_policy_id;
    ++seen->calls;
}

void onUnreachable(void *data, DDS_DataWriter *writer, const DDS_InstanceHandle_t *, const DDS_Locator_t *locator) {
    auto *seen = static_cast<Seen *>(data);
    seen->writer = writer;
    seen->encapsulations = DDS_EncapsulationIdSeq_get_length(&locator->encapsulations);
    // Reads the last entry at length minus one, so the locator must carry at least one
    // encapsulation. The test sends four and the index is 3.
    seen->lastEncapsulation = DDS_EncapsulationIdSeq_get(&locator->encapsulations, seen->encapsulations - 1);
    ++seen->calls;
}

// Builds the core's status for the moment one more reader matches: coreMatched(2) gives a total,
// current and peak of 2, with changes of 1.
PRESPublicationMatchStatus coreMatched(int32_t current) {
    PRESPublicationMatchStatus core{};
    core.totalCount = current;
    core.totalCountChange = 1;
    core.currentCount = current;
    core.currentCountChange = 1;
    core.currentCountPeak = current;
    return core;
}

class DataWriterListenerTest : public writertest::WriterTest {
protected:
    // Sets three callbacks and leaves the rest as the initializer has them. The mask test relies
    // on this, since it asks for a status that has no callback here.
    DDS_DataWriterListener listenerFor(Seen *seen) {
        DDS_DataWriterListener listener = DDS_DataWriterListener_INITIALIZER;
        listener.listener_data = seen;
        listener.on_publication_matched = onMatched;
        listener.on_offered_incompatible_qos = onIncompatible;
        listener.on_destination_unreachable = onUnreachable;
        return listener;
    }
};

TEST_F(DataWriterListenerTest, TheWritersTableHandsItsCallbacksTheWriterAndTheConvertedStatus) {
    Seen seen;
    const DDS_DataWriterListener listener = listenerFor(&seen);
    DDS_DataWriter *w = writer(keyedTopic, &DDS_DATAWRITER_QOS_DEFAULT, &listener, DDS_PUBLICATION_MATCHED_STATUS);
    ASSERT_NE(w, nullptr);
    // The table is called with the core's writer, not the application's. Passing it here checks
    // that the callback still gets the DDS writer w.
    PRESPsWriter *core = DDS_DataWriter_get_presentation_writerI(w);

    const PRESPublicationMatchStatus matched = coreMatched(1);
    // Calls the table directly in place of the core, so the callback runs on this thread and has
    // finished when the call returns. That is why the checks need no waiting.
    DDS_DataWriter_PRESENTATION_LISTENER.onPublicationMatched(nullptr, core, &matched, worker());
    ASSERT_EQ(seen.calls.load(), 1);
    EXPECT_EQ(seen.writer, w);
    EXPECT_EQ(seen.matched.current_count, 1);
    EXPECT_EQ(seen.matched.current_count_change, 1);

    PRESOfferedIncompatibleQosStatus incompatible{};
    incompatible.totalCount = 1;
    incompatible.lastPolicyId = PRES_QOS_POLICY_ID_RELIABILITY;
    // One filled slot must come out as a sequence of length 1, and the core's policy id as the
    // matching DDS id.
    incompatible.policies[PRES_INCOMPATIBLE_QOS_SLOT_RELIABILITY] = {PRES_QOS_POLICY_ID_RELIABILITY, 1};
    DDS_DataWriter_PRESENTATION_LISTENER.onOfferedIncompatibleQos(nullptr, core, &incompatible, worker());
    // The writer's mask names only the matched status, yet this callback and the next one are
    // called too: the table itself does not look at the mask.
    EXPECT_EQ(seen.calls.load(), 2);
    EXPECT_EQ(seen.policies, 1);
    EXPECT_EQ(seen.lastPolicy, DDS_RELIABILITY_QOS_POLICY_ID);

    PRESLocator destination{};
    destination.kind = 1;
    destination.encapsulationCount = 4;
    // The values run from 1 to 4, so a last entry of 4 shows that the whole list arrived in order.
    for (uint16_t i = 0; i < 4; ++i) destination.encapsulation[i] = uint16_t(i + 1);
    PRESInstanceHandle instance{};
    DDS_DataWriter_PRESENTATION_LISTENER.onDestinationUnreachable(nullptr, core, &instance, &destination, worker());
    EXPECT_EQ(seen.calls.load(), 3);
    EXPECT_EQ(seen.encapsulations, 4);
    EXPECT_EQ(seen.lastEncapsulation, 4);
}

TEST_F(DataWriterListenerTest, AMissingCallbackOrRecordIsLoggedAndNothingIsCalled) {
    Seen seen;
    DDS_DataWriterListener listener = listenerFor(&seen);
    listener.on_publication_matched = nullptr;
    // The empty mask lets the writer be created without the matched callback; a mask that names a
    // status whose callback is missing is refused.
    DDS_DataWriter *w = writer(keyedTopic, &DDS_DATAWRITER_QOS_DEFAULT, &listener, DDS_STATUS_MASK_NONE);
    ASSERT_NE(w, nullptr);
    const PRESPublicationMatchStatus matched = coreMatched(1);
    qolvtest::LogCapture log;
    DDS_DataWriter_PRESENTATION_LISTENER.onPublicationMatched(nullptr, DDS_DataWriter_get_presentation_writerI(w),
                                                              &matched, worker());
    EXPECT_TRUE(log.contains("user callback not called."));
    // Both calls log the same "not called" line, so the log is emptied to make sure the second
    // check sees the second call's message.
    log.clear();
    DDS_DataWriter_PRESENTATION_LISTENER.onPublicationMatched(nullptr, nullptr, &matched, worker());
    EXPECT_TRUE(log.contains("Bad parameter: self"));
    EXPECT_TRUE(log.contains("user callback not called."));
    EXPECT_EQ(seen.calls.load(), 0);
}

TEST_F(DataWriterListenerTest, ThePublishersTableCallsItsListenerWithTheWriter) {
    Seen seen;
    DDS_PublisherListener listener = DDS_PublisherListener_INITIALIZER;
    listener.as_datawriterlistener = listenerFor(&seen);
    DDS_Publisher *withListener = DDS_DomainParticipant_create_publisher(participant, &DDS_PUBLISHER_QOS_DEFAULT,
                                                                         &listener, DDS_PUBLICATION_MATCHED_STATUS);
    ASSERT_NE(withListener, nullptr);
    // The writer gets no listener of its own, and the call below goes through the publisher's
    // table, so the callback that runs is the publisher's.
    DDS_DataWriter *w = DDS_Publisher_create_datawriter(withListener, keyedTopic, &DDS_DATAWRITER_QOS_DEFAULT, nullptr,
                                                        DDS_STATUS_MASK_NONE);
    ASSERT_NE(w, nullptr);
    const PRESPublicationMatchStatus matched = coreMatched(2);
    DDS_Publisher_PRESENTATION_LISTENER.writerListener.onPublicationMatched(
        nullptr, DDS_DataWriter_get_presentation_writerI(w), &matched, worker());
    ASSERT_EQ(seen.calls.load(), 1);
    EXPECT_EQ(seen.writer, w);
    EXPECT_EQ(seen.matched.current_count, 2);
}

// A callback that deletes its own writer, or the participant around it,
// is refused as the application's misuse of the callback, not reported
// as a fault of the library.
struct SelfDeletion {
    DDS_DomainParticipantFactory *factory = nullptr;
    DDS_DomainParticipant *participant = nullptr;
    DDS_Publisher *publisher = nullptr;
    // All four results start as OK, so one that the callback never stored fails the test just as a
    // deletion that went through would.
    std::atomic<DDS_ReturnCode_t> writerDeletion{DDS_RETCODE_OK};
    std::atomic<DDS_ReturnCode_t> participantDeletion{DDS_RETCODE_OK};
    std::atomic<DDS_ReturnCode_t> publisherDeletion{DDS_RETCODE_OK};
    std::atomic<DDS_ReturnCode_t> containedDeletion{DDS_RETCODE_OK};
    // Set last in the callback. Once the test sees it true, the four results above have been
    // stored.
    std::atomic<bool> called{false};
};

void onMatchedDeleteSelf(void *data, DDS_DataWriter *writer, const DDS_PublicationMatchedStatus *) {
    auto *deletion = static_cast<SelfDeletion *>(data);
    // Only the first match is recorded; a later one must not overwrite the results while the test
    // reads them.
    if (deletion->called.load()) return;
    // The attempts can follow one another only because each is refused: had one succeeded, the
    // calls after it would be using a deleted entity.
    deletion->writerDeletion = DDS_Publisher_delete_datawriter(deletion->publisher, writer);
    deletion->participantDeletion =
        DDS_DomainParticipantFactory_delete_participant(deletion->factory, deletion->participant);
    deletion->publisherDeletion = DDS_DomainParticipant_delete_publisher(deletion->participant, deletion->publisher);
    deletion->containedDeletion = DDS_DomainParticipant_delete_contained_entities(deletion->participant);
    deletion->called = true;
}

TEST_F(DataWriterListenerTest, ACallbackDeletingItsOwnEntitiesIsRefusedAsMisuse) {
    SelfDeletion deletion;
    deletion.factory = factory;
    deletion.participant = participant;
    deletion.publisher = publisher;
    DDS_DataWriterListener listener = DDS_DataWriterListener_INITIALIZER;
    listener.listener_data = &deletion;
    listener.on_publication_matched = onMatchedDeleteSelf;
    DDS_DataWriter *w = writer(keyedTopic, &DDS_DATAWRITER_QOS_DEFAULT, &listener, DDS_PUBLICATION_MATCHED_STATUS);
    ASSERT_NE(w, nullptr);
    // Begins before the reader exists, so that it covers what is logged during the callback the
    // match sets off.
    qolvtest::LogCapture log;
    ASSERT_NE(reader(keyedTopic), nullptr);  // the match calls the listener on the participant's thread
    // Checks every 10 ms, up to 500 times, so the wait ends after about 5 seconds if the callback
    // never comes.
    for (int i = 0; i < 500 && !deletion.called.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(deletion.called.load());
    EXPECT_EQ(deletion.writerDeletion.load(), DDS_RETCODE_ILLEGAL_OPERATION);
    EXPECT_EQ(deletion.participantDeletion.load(), DDS_RETCODE_ILLEGAL_OPERATION);
    EXPECT_EQ(deletion.publisherDeletion.load(), DDS_RETCODE_ILLEGAL_OPERATION);
    EXPECT_EQ(deletion.containedDeletion.load(), DDS_RETCODE_ILLEGAL_OPERATION);
    EXPECT_TRUE(log.contains("Cannot delete entity within the entity's callback"));
    EXPECT_TRUE(log.contains("This operation is illegal in callback"));
    EXPECT_FALSE(log.contains("INTERNAL ERROR"));
}

TEST_F(DataWriterListenerTest, SetListenerChecksTheMaskAndGetListenerGivesWhatWasSet) {
    Seen seen;
    DDS_DataWriter *w = writer(keyedTopic);
    ASSERT_NE(w, nullptr);
    DDS_DataWriterListener listener = listenerFor(&seen);
    qolvtest::LogCapture log;
    // listenerFor() sets no callback for lost liveliness, so this mask asks for something the
    // listener cannot deliver and is refused.
    EXPECT_EQ(DDS_DataWriter_set_listener(w, &listener, DDS_LIVELINESS_LOST_STATUS), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("listener (mask mismatch)"));
    ASSERT_EQ(DDS_DataWriter_set_listener(w, &listener, DDS_PUBLICATION_MATCHED_STATUS), DDS_RETCODE_OK);
    DDS_DataWriterListener got = DDS_DataWriter_get_listener(w);
    EXPECT_EQ(got.listener_data, &seen);
    EXPECT_EQ(got.on_publication_matched, onMatched);
    // A null listener is accepted even with every status in the mask: it takes the listener away,
    // so there are no callbacks to match against the mask.
    ASSERT_EQ(DDS_DataWriter_set_listener(w, nullptr, DDS_STATUS_MASK_ALL), DDS_RETCODE_OK);
    // got still holds the earlier listener, so the nulls checked below can only have been written
    // by this call.
    ASSERT_EQ(DDS_DataWriter_get_listenerX(w, &got), DDS_RETCODE_OK);
    EXPECT_EQ(got.listener_data, nullptr);
    EXPECT_EQ(got.on_publication_matched, nullptr);
}

// Two listeners whose callbacks each check that they get their own data.
std::atomic<int> g_mixed{0};
std::atomic<int> g_called{0};
// Only the addresses of these two are compared; their values are never read.
int g_first = 1;
int g_second = 2;
// The callback and its data belong together. Getting the other listener's address means that the
// function was taken from one listener and the data from the other.
void firstCallback(void *data, DDS_DataWriter *, const DDS_PublicationMatchedStatus *) {
    if (data != &g_first) ++g_mixed;
    ++g_called;
}
void secondCallback(void *data, DDS_DataWriter *, const DDS_PublicationMatchedStatus *) {
    if (data != &g_second) ++g_mixed;
    ++g_called;
}

TEST_F(DataWriterListenerTest, CallbacksNeverGetTheDataOfAnotherListener) {
    DDS_DataWriterListener first = DDS_DataWriterListener_INITIALIZER;
    first.listener_data = &g_first;
    first.on_publication_matched = firstCallback;
    // Starts as a copy of first, then both the data and the callback are changed, so that a mix of
    // the two can be told from either one.
    DDS_DataWriterListener second = first;
    second.listener_data = &g_second;
    second.on_publication_matched = secondCallback;
    DDS_DataWriter *w = writer(keyedTopic, &DDS_DATAWRITER_QOS_DEFAULT, &first, DDS_PUBLICATION_MATCHED_STATUS);
    ASSERT_NE(w, nullptr);
    PRESPsWriter *core = DDS_DataWriter_get_presentation_writerI(w);

    std::atomic<bool> stop{false};
    // Plays the part of the core: it raises the same event without a pause while the main thread
    // keeps swapping the listener.
    std::thread events([&] {
        const PRESPublicationMatchStatus matched = coreMatched(1);
        REDAWorker *eventWorker = worker();
        while (!stop.load()) {
            DDS_DataWriter_PRESENTATION_LISTENER.onPublicationMatched(nullptr, core, &matched, eventWorker);
        }
    });
    // Flip the listener while events keep coming, until many of both met
    // (bounded in time rather than in flips: a loaded machine may run the
    // event thread late).
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Goes on until there have been at least 2000 flips and 2000 callbacks, or 30 seconds have
    // passed. Even turns install second and odd ones first; as the writer began with first, even
    // turn 0 is a real change.
    for (int i = 0; (i < 2000 || g_called.load() < 2000) && std::chrono::steady_clock::now() < giveUp; ++i) {
        ASSERT_EQ(DDS_DataWriter_set_listener(w, (i % 2) != 0 ? &first : &second, DDS_PUBLICATION_MATCHED_STATUS),
                  DDS_RETCODE_OK);
    }
    stop = true;
    // The thread uses locals of this test by reference, so it has to end before they do. Joining
    // also means that the counters no longer change when they are checked.
    events.join();
    // Asks only for more than zero, because the time limit may end the loop before 2000 callbacks;
    // with none at all, the check for mixing would prove nothing.
    EXPECT_GT(g_called.load(), 0);
    EXPECT_EQ(g_mixed.load(), 0);
}

}  // namespace
