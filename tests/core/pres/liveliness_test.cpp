// The participant's liveliness object and locator-ping channel, and the
// message generator of its facade.
#include <gtest/gtest.h>

#include "qolvcore/mig.h"
#include "qolvcore/pres_liveliness.h"
#include "qolvcore/pres_participant.h"

namespace {

// Both tests run against a core participant that SetUp creates and TearDown deletes, and
// everything they touch is reached from it, directly or through its facade. The first takes the
// liveliness object and the ping channel through creation, enabling, shutdown and deletion, and
// deletes them before TearDown removes their participant. The second sets, reads back and tries to
// spoil the property of the facade's message generator.
class LivelinessTest : public ::testing::Test {
protected:
    void SetUp() override {
        PRESParticipantProperty property{};
        // A prefix can belong to one live participant at a time. Reusing this fixed one for both
        // tests works because TearDown deletes the participant before the next SetUp runs.
        const PRESGuid prefix{0x7171, 0xA, 0xB, 0};
        int reason = ZUV_RESULT_OK;
        participant = PRESParticipant_new(&reason, &prefix, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                          nullptr, nullptr, nullptr, nullptr, &property, nullptr, 0, nullptr, nullptr,
                                          nullptr, nullptr, nullptr);
        // A fatal failure in SetUp makes googletest skip the test body, so the tests can use
        // participant without checking it again.
        ASSERT_NE(participant, nullptr);
    }
    void TearDown() override {
        int reason = ZUV_RESULT_OK;
        (void)PRESParticipant_delete(participant, &reason, nullptr);
    }
    PRESParticipant *participant = nullptr;
};

TEST_F(LivelinessTest, ObjectsAreEnabledOnceAndNotAfterShutdown) {
    PRESLivelinessProperty liveliness{};
    liveliness.interParticipantDataMaxLength = 33;
    PRESLocatorPingProperty ping{};
    ping.assertPeriod = {20, 0};
    COMMENDFacade *facade = PRESParticipant_getFacade(participant);
    // A missing participant is refused with a null result, even though the facade and property are
    // valid.
    EXPECT_EQ(PRESInterParticipant_new(nullptr, facade, nullptr, nullptr, &liveliness, nullptr), nullptr);
    PRESInterParticipant *inter = PRESInterParticipant_new(participant, facade, nullptr, nullptr, &liveliness, nullptr);
    PRESLocatorPingChannel *channel = PRESLocatorPingChannel_new(participant, facade, nullptr, nullptr, &ping, nullptr);
    ASSERT_NE(inter, nullptr);
    ASSERT_NE(channel, nullptr);
    // Clearing the caller's struct first means the 33 read back below can only come from the
    // object itself.
    liveliness.interParticipantDataMaxLength = 0;  // the objects keep copies
    PRESInterParticipant_getProperty(inter, &liveliness);
    EXPECT_EQ(liveliness.interParticipantDataMaxLength, 33);
    PRESLocatorPingChannel_getProperty(channel, &ping);
    EXPECT_EQ(ping.assertPeriod.sec, 20);

    EXPECT_FALSE(PRESInterParticipant_isEnabled(inter));
    EXPECT_TRUE(PRESInterParticipant_enable(inter, nullptr));
    // Enabling an object that is already enabled succeeds and changes nothing.
    EXPECT_TRUE(PRESInterParticipant_enable(inter, nullptr));
    EXPECT_TRUE(PRESInterParticipant_isEnabled(inter));
    // 0x4 names no writer this object accepts. The call fails and leaves no trace: the mask read
    // below holds exactly the secure liveliness bit.
    EXPECT_FALSE(PRESInterParticipant_shutdownWriter(inter, 0x4, nullptr));
    EXPECT_TRUE(PRESInterParticipant_shutdownWriter(inter, PRES_INTER_PARTICIPANT_WRITER_SECURE_LIVELINESS, nullptr));
    EXPECT_EQ(PRESInterParticipant_getShutdownWriters(inter), PRES_INTER_PARTICIPANT_WRITER_SECURE_LIVELINESS);
    EXPECT_TRUE(PRESInterParticipant_shutdown(inter, nullptr));
    EXPECT_TRUE(PRESInterParticipant_isShutdown(inter));
    // Shutdown is final: the same call that succeeded twice above now fails.
    EXPECT_FALSE(PRESInterParticipant_enable(inter, nullptr));

    EXPECT_TRUE(PRESLocatorPingChannel_enable(channel, nullptr));
    // The first two GUIDs share the prefix 1, 2, 3 and differ in object id alone; the third has
    // the same object id as the first but a different prefix.
    const PRESGuid remote{1, 2, 3, 0x1c1}, sameParticipant{1, 2, 3, 0x102}, other{1, 2, 4, 0x1c1};
    // Resuming a remote that is not suspended fails, so the later successful resume shows that the
    // suspension was recorded.
    EXPECT_FALSE(PRESLocatorPingChannel_resumePingI(channel, &remote, nullptr));
    EXPECT_TRUE(PRESLocatorPingChannel_suspendPingI(channel, &remote, nullptr));
    EXPECT_TRUE(PRESLocatorPingChannel_isPingSuspended(channel, &sameParticipant)) << "by GUID prefix";
    EXPECT_FALSE(PRESLocatorPingChannel_isPingSuspended(channel, &other));
    EXPECT_TRUE(PRESLocatorPingChannel_resumePingI(channel, &remote, nullptr));
    EXPECT_FALSE(PRESLocatorPingChannel_isPingSuspended(channel, &remote));
    EXPECT_TRUE(PRESLocatorPingChannel_shutdown(channel, nullptr));
    EXPECT_FALSE(PRESLocatorPingChannel_enable(channel, nullptr));

    PRESInterParticipant_delete(inter, nullptr);
    PRESLocatorPingChannel_delete(channel, nullptr);
    // Both delete functions accept null.
    PRESInterParticipant_delete(nullptr, nullptr);
    PRESLocatorPingChannel_delete(nullptr, nullptr);
}

TEST_F(LivelinessTest, TheMessageGeneratorKeepsItsPropertyAndListener) {
    MIGGenerator *generator = COMMENDFacade_getMessageGenerator(PRESParticipant_getFacade(participant));
    ASSERT_NE(generator, nullptr);
    EXPECT_EQ(COMMENDFacade_getMessageGenerator(nullptr), nullptr);
    // The macro brings its own initializer, hence no equals sign. It also supplies the 16 checked
    // below, since the test changes one field only.
    MIGGeneratorProperty property MIG_GENERATOR_PROPERTY_DEFAULT;
    property.minimumTransportMessageSize = 1400;
    ASSERT_TRUE(MIGGenerator_setProperty(generator, &property));
    MIGGeneratorProperty read{};
    ASSERT_TRUE(MIGGenerator_getProperty(generator, &read));
    EXPECT_EQ(read.minimumTransportMessageSize, 1400);
    EXPECT_EQ(read.gatherSendBufferCountMax, 16);
    // A negative size makes the whole call fail, and the 1400 set earlier stays in force.
    property.minimumTransportMessageSize = -1;
    EXPECT_FALSE(MIGGenerator_setProperty(generator, &property));
    ASSERT_TRUE(MIGGenerator_getProperty(generator, &read));
    EXPECT_EQ(read.minimumTransportMessageSize, 1400) << "a refused property changes nothing";

    MIGGeneratorListener listener{};
    ASSERT_TRUE(MIGGenerator_getListener(generator, &listener));
    EXPECT_EQ(listener.onTamperedMessage, nullptr);
    const PRESGuid source{1, 2, 3, 0};
    // With no callback installed there is nobody to tell, and the notification reports false.
    EXPECT_FALSE(MIGGenerator_notifyTamperedMessage(generator, &source, 1));
}

}  // namespace
