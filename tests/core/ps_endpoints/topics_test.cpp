// Registered types and topics of a participant: names, the wait of
// find_topic, inconsistent topics across the participants of a domain,
// and which topic properties may change once enabled.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "ps_fixture.h"

namespace {

using namespace pstest;
using Clock = std::chrono::steady_clock;

class CoreTopics : public ::testing::Test {
protected:
    // The type's programs live in the type-code factory's cache from their
    // first use on.
    static void SetUpTestSuite() { ASSERT_NE(QolvTestKeyedPlugin_get_programs(), nullptr); }
    // The sides are locals of the test bodies and keep this object's address. As a fixture member
    // it outlives them.
    Finalized finalized;
};

TEST_F(CoreTopics, TypesRegisterOncePerNameAndStayWhileUsed) {
    Side a(0x3001, 40, &finalized);
    PRESTypePlugin *record = QolvTestKeyedPlugin_new();
    int reason = ZUV_RESULT_OK;
    EXPECT_TRUE(PRESParticipant_registerType(a.participant, &reason, "Keyed", record, nullptr, nullptr))
        << "the same type again under its name";
    // This is a member by member copy, so both plugins share the same endpoint type name and
    // differ only in the function cleared next. That one difference makes the participant refuse
    // the name "Keyed".
    PRESTypePlugin other = *record;
    other.getKeyKind = nullptr;  // another type
    EXPECT_FALSE(PRESParticipant_registerType(a.participant, &reason, "Keyed", &other, nullptr, nullptr));
    EXPECT_EQ(reason, ZUV_RESULT_PRECONDITION_NOT_MET);
    const PRESTypePlugin *kept = PRESParticipant_lookupTypePlugin(a.participant, "Keyed", nullptr);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->getKeyKind, record->getKeyKind) << "the first registration stays";
    EXPECT_STREQ(PRESTypePlugin_getEndpointTypeName(kept), record->endpointTypeName);
    // Equal text at another address shows that the name was copied. This is why the record can be
    // deleted below while its registrations go on working.
    EXPECT_NE(kept->endpointTypeName, record->endpointTypeName) << "the participant keeps its own copy";

    // The length limit is inclusive: a name of exactly PRES_NAME_MAX_LENGTH characters registers,
    // and one more character makes it a bad parameter.
    const std::string longest(PRES_NAME_MAX_LENGTH, 't');
    reason = ZUV_RESULT_OK;
    EXPECT_TRUE(PRESParticipant_registerType(a.participant, &reason, longest.c_str(), record, nullptr, nullptr));
    EXPECT_FALSE(
        PRESParticipant_registerType(a.participant, &reason, (longest + "t").c_str(), record, nullptr, nullptr));
    EXPECT_EQ(reason, ZUV_RESULT_BAD_PARAMETER);
    QolvTestKeyedPlugin_delete(record);

    // The topic is created after the record was deleted, so it relies on what the participant
    // kept. It also pins "Keyed" until it is destroyed.
    PRESTopic *t = a.topic("Square");
    ASSERT_NE(t, nullptr);
    reason = ZUV_RESULT_OK;
    EXPECT_FALSE(PRESParticipant_unregisterType(a.participant, &reason, "Keyed", nullptr));
    EXPECT_EQ(reason, ZUV_RESULT_PRECONDITION_NOT_MET) << "a topic uses it";
    EXPECT_FALSE(PRESParticipant_unregisterType(a.participant, &reason, "Unknown", nullptr));
    EXPECT_EQ(reason, ZUV_RESULT_NOT_FOUND);
    // The topic has to go first. The same unregister call that was refused above then succeeds,
    // and the lookup no longer finds the type.
    ASSERT_TRUE(PRESParticipant_destroyTopic(a.participant, &reason, t, nullptr));
    EXPECT_TRUE(PRESParticipant_unregisterType(a.participant, &reason, "Keyed", nullptr));
    EXPECT_EQ(PRESParticipant_lookupTypePlugin(a.participant, "Keyed", nullptr), nullptr);
}

TEST_F(CoreTopics, NamesAreUniquePerParticipant) {
    Side a(0x3101, 40, &finalized);
    Side b(0x3102, 40, &finalized);
    PRESTopic *t = a.topic("Square");
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(PRESTopic_getTopicName(t, nullptr), "Square");
    EXPECT_STREQ(PRESTopic_getTypeName(t, nullptr), "Keyed");
    EXPECT_TRUE(PRESTopic_isEnabled(t));
    EXPECT_NE(PRESTopic_getUserObject(t), nullptr);
    PRESGuid guid{};
    ASSERT_TRUE(PRESTopic_getGuid(t, &guid));
    // The low byte of an object id carries the entity kind, and the whole id is the key for
    // looking up the entity.
    EXPECT_EQ(guid.objectId & 0xff, uint32_t(PRES_ENTITY_KIND_TOPIC));
    EXPECT_EQ(PRESParticipant_lookupEntity(a.participant, guid.objectId), t);

    // Each row breaks one rule: a name already taken, a type that was not registered, and an empty
    // name. Each has its own reason code.
    const struct {
        const char *name;
        const char *type;
        int reason;
    } refused[] = {
        {"Square", "Keyed", ZUV_RESULT_NAME_NOT_UNIQUE},
        {"Circle", "NotRegistered", ZUV_RESULT_PRECONDITION_NOT_MET},
        {"", "Keyed", ZUV_RESULT_BAD_PARAMETER},
    };
    for (const auto &c : refused) {
        // The reason is reset for each row, so a code left by the previous row cannot satisfy the
        // check.
        int reason = ZUV_RESULT_OK;
        EXPECT_EQ(a.topic(c.name, c.type, &reason), nullptr) << c.name;
        EXPECT_EQ(reason, c.reason) << c.name;
    }
    const std::string longest(PRES_NAME_MAX_LENGTH, 'n');
    EXPECT_NE(a.topic(longest.c_str()), nullptr);
    int reason = ZUV_RESULT_OK;
    EXPECT_EQ(a.topic((longest + "n").c_str(), "Keyed", &reason), nullptr);
    EXPECT_EQ(reason, ZUV_RESULT_BAD_PARAMETER);

    EXPECT_NE(b.topic("Square"), nullptr) << "another participant has its own names";
    EXPECT_EQ(PRESParticipant_lookupTopic(a.participant, "Square", nullptr), t);
    // With no array and a capacity of 0 the call only counts. The two are "Square" and the longest
    // name, so the refused creations left nothing behind.
    EXPECT_EQ(PRESParticipant_getTopics(a.participant, nullptr, 0, nullptr), 2);
    EXPECT_FALSE(PRESParticipant_destroyTopic(b.participant, &reason, t, nullptr));
    EXPECT_EQ(reason, ZUV_RESULT_PRECONDITION_NOT_MET) << "another participant's topic";
}

TEST_F(CoreTopics, FindTopicWakesAtCreationAndTimesOut) {
    Side a(0x3201, 40, &finalized);
    // Both results are written by the waiter thread and read only after the join, so they need no
    // lock.
    PRESTopic *found = nullptr;
    Clock::duration waited{};
    std::thread waiter([&] {
        const ZUVNtpTime timeout{10, 0};
        const auto start = Clock::now();
        found = PRESParticipant_findTopic(a.participant, "Late", nullptr, &timeout, nullptr);
        waited = Clock::now() - start;
    });
    // The pause lets the waiter block before the topic exists. If the thread starts late, the find
    // simply succeeds at once and the test still holds.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    PRESTopic *late = a.topic("Late");
    waiter.join();
    EXPECT_EQ(found, late);
    EXPECT_LT(waited, std::chrono::seconds(5)) << "woken by the creation, not by the timeout";

    // The fraction counts units of 1/2^32 second, so a tenth is 4294967296 / 10, rounded to
    // 429496730.
    const ZUVNtpTime tenth{0, 429496730u};
    const auto start = Clock::now();
    EXPECT_EQ(PRESParticipant_findTopic(a.participant, "Never", nullptr, &tenth, nullptr), nullptr);
    // The lower bound is 95 ms for a timeout of 100 ms, which leaves a little room for timer
    // rounding.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(95));
    const ZUVNtpTime zero{0, 0};
    // A zero timeout only looks at what exists now. The type name narrows the search: "Late"
    // exists but has type "Keyed", so "OtherType" finds nothing, while the null type used above
    // accepts whatever type the topic has.
    EXPECT_EQ(PRESParticipant_findTopic(a.participant, "Late", "OtherType", &zero, nullptr), nullptr);
    EXPECT_EQ(PRESParticipant_findTopic(a.participant, "Late", "Keyed", &zero, nullptr), late);
}

// Collects what a listener was told: how often it was called, and the topic and status of the last
// call.
struct Heard {
    int calls = 0;
    PRESTopic *topic = nullptr;
    PRESInconsistentTopicStatus status{};
};

// The listener's data pointer leads back to the Heard of the test. The status is copied, so the
// test can check it after the call has returned.
void onInconsistent(void *data, PRESTopic *topic, const PRESInconsistentTopicStatus *status, REDAWorker *) {
    auto *h = static_cast<Heard *>(data);
    ++h->calls;
    h->topic = topic;
    h->status = *status;
}

TEST_F(CoreTopics, AnotherTypeUnderTheNameIsInconsistentOnBothParticipants) {
    Side a(0x3301, 41, &finalized);
    Side b(0x3302, 41, &finalized);
    Side elsewhere(0x3303, 49, &finalized);
    PRESTypePlugin *record = QolvTestKeyedPlugin_new();
    int reason = ZUV_RESULT_OK;
    // The same plugin is registered under a second name. The topics therefore clash by type name
    // alone, although the types behind the names are alike.
    ASSERT_TRUE(PRESParticipant_registerType(b.participant, &reason, "Other", record, nullptr, nullptr));
    ASSERT_TRUE(PRESParticipant_registerType(elsewhere.participant, &reason, "Other", record, nullptr, nullptr));
    QolvTestKeyedPlugin_delete(record);

    Heard heardA;
    const PRESTopicListener listenerA{&onInconsistent, &heardA, -1, 0};
    PRESTopic *ta = a.topic("Shape");
    ASSERT_TRUE(PRESTopic_setListener(ta, &reason, &listenerA, PRES_STATUS_INCONSISTENT_TOPIC, nullptr));
    // This topic is created before the one on b. If participants of another domain counted, the
    // total checked below would be 2 instead of 1.
    EXPECT_NE(elsewhere.topic("Shape", "Other"), nullptr);
    PRESTopic *tb = b.topic("Shape", "Other");
    ASSERT_NE(tb, nullptr);

    // The count is checked without waiting, so the listener has to be called before the creation
    // on b returns.
    EXPECT_EQ(heardA.calls, 1);
    EXPECT_EQ(heardA.topic, ta);
    EXPECT_EQ(heardA.status.totalCount, 1) << "the other domain does not count";
    // Both ends record the clash, also tb, which has no listener. On ta the listener call has
    // neither cleared the status flag nor used up the change count.
    for (PRESTopic *t : {ta, tb}) {
        EXPECT_TRUE(PRESTopic_getStatusChanges(t, nullptr) & PRES_STATUS_INCONSISTENT_TOPIC);
        PRESInconsistentTopicStatus s{};
        ASSERT_TRUE(PRESTopic_getInconsistentTopicStatus(t, &s, 0, nullptr));
        EXPECT_EQ(s.totalCount, 1);
        EXPECT_EQ(s.totalCountChange, 1);
        ASSERT_TRUE(PRESTopic_getInconsistentTopicStatus(t, &s, 0, nullptr));
        EXPECT_EQ(s.totalCountChange, 1) << "kept without reset";
        // The third argument asks for a reset. The first such read still clears the change after
        // reporting it, so the second one sees 0. The total stays at 1, and the status flag goes
        // down.
        ASSERT_TRUE(PRESTopic_getInconsistentTopicStatus(t, &s, 1, nullptr));
        ASSERT_TRUE(PRESTopic_getInconsistentTopicStatus(t, &s, 1, nullptr));
        EXPECT_EQ(s.totalCount, 1);
        EXPECT_EQ(s.totalCountChange, 0);
        EXPECT_FALSE(PRESTopic_getStatusChanges(t, nullptr) & PRES_STATUS_INCONSISTENT_TOPIC);
    }
    EXPECT_EQ(heardA.calls, 1);

    // Test support: plant a status, have the listener called with it.
    const PRESInconsistentTopicStatus planted{7, 3};
    // Planting the status and calling the listener are separate steps. The count rises from 1 to 2
    // over both, so only one of them reaches the listener.
    ASSERT_TRUE(PRESTopic_setInconsistentTopicStatus(ta, &reason, &planted, nullptr));
    ASSERT_TRUE(PRESTopic_callListener(ta, &reason, PRES_STATUS_INCONSISTENT_TOPIC, nullptr));
    EXPECT_EQ(heardA.calls, 2);
    EXPECT_EQ(heardA.status.totalCount, 7);
    EXPECT_EQ(heardA.status.totalCountChange, 3);
    // Without a listener the call still succeeds and does nothing. The removal also means that ta
    // no longer refers to heardA, which goes out of scope before the sides do.
    ASSERT_TRUE(PRESTopic_setListener(ta, &reason, nullptr, 0, nullptr));
    ASSERT_TRUE(PRESTopic_callListener(ta, &reason, PRES_STATUS_INCONSISTENT_TOPIC, nullptr));
    EXPECT_EQ(heardA.calls, 2) << "no listener, no call";
}

TEST_F(CoreTopics, EnabledTopicsChangeOnlyTheirMutableProperties) {
    // The last argument of 0 leaves the participant disabled, so the topic can be tested before
    // its enable. A topic cannot be enabled ahead of its participant.
    Side a(0x3401, 40, &finalized, 0);
    PRESTopic *t = a.topic("Props");
    ASSERT_NE(t, nullptr);
    int reason = ZUV_RESULT_OK;
    EXPECT_FALSE(PRESTopic_enable(t, &reason, nullptr));
    EXPECT_EQ(reason, ZUV_RESULT_PRECONDITION_NOT_MET) << "the participant is not enabled";

    PRESTopicProperty p = topicProperty();
    uint8_t data[3] = {1, 2, 3};
    p.topicData = {3, 3, data};
    p.history.depth = 4;
    ASSERT_TRUE(PRESTopic_setProperty(t, &reason, &p, nullptr)) << "anything goes before enable";
    a.enable();
    reason = ZUV_RESULT_OK;
    ASSERT_TRUE(PRESTopic_enable(t, &reason, nullptr));
    ASSERT_TRUE(PRESTopic_enable(t, &reason, nullptr)) << "a second enable is harmless";

    p.history.depth = 5;
    EXPECT_FALSE(PRESTopic_setProperty(t, &reason, &p, nullptr));
    EXPECT_EQ(reason, ZUV_RESULT_IMMUTABLE_POLICY);
    // The depth goes back to the enabled value, so this set differs only in the deadline and the
    // topic data. Both may change on an enabled topic, while a changed depth makes the whole call
    // fail.
    p.history.depth = 4;
    p.deadline = ZUVNtpTime{2, 0};
    data[0] = 9;
    ASSERT_TRUE(PRESTopic_setProperty(t, &reason, &p, nullptr));

    // The buffer is one byte smaller than the stored data. From 9, 2, 3 the first two bytes
    // arrive, the length says 2, and the call succeeds although the rest is cut off.
    uint8_t room[2] = {0, 0};
    PRESTopicProperty out{};
    out.topicData = {2, 0, room};
    ASSERT_TRUE(PRESTopic_getProperty(t, &out, nullptr));
    EXPECT_EQ(out.history.depth, 4);
    EXPECT_EQ(out.deadline.sec, 2);
    EXPECT_EQ(out.topicData.pointer, room) << "the caller's buffer";
    EXPECT_EQ(out.topicData.length, 2u) << "as much as the buffer holds";
    EXPECT_EQ(room[0], 9);
    EXPECT_EQ(room[1], 2);
}

}  // namespace
