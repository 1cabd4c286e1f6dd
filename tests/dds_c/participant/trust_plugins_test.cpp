// A participant without security keeps empty security plug-in records of
// its own.
#include <gtest/gtest.h>

#include "participant_fixture.h"
#include "security/trust_plugins.h"
#include "test_support.h"

namespace {

using parttest::ParticipantTest;
using parttest::Qos;

// Two participants are made from one QoS without security, and the plug-in records of the first
// are checked to exist with null contents and to lie at other addresses than those of the second.
// A null participant gives a null record and a logged error.
TEST_F(ParticipantTest, SecurityRecordsAreEmptyAndOwnedByEachParticipant) {
    Qos qos;
    DDS_DomainParticipant *a = createDisabled(qos);
    DDS_DomainParticipant *b = createDisabled(qos);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The getters return the record itself, never null for a live participant; what is null
    // without security is the members inside it.
    DDS_DomainParticipantTrustPlugins *plugins = DDS_DomainParticipant_getTrustPlugins(a);
    DDS_DomainParticipantTrustPluginsChannel *channel = DDS_DomainParticipant_getTrustPluginsChannel(a);
    ASSERT_NE(plugins, nullptr);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(plugins->suite, nullptr);
    EXPECT_EQ(plugins->library, nullptr);
    EXPECT_EQ(channel->channel, nullptr);
    // Distinct addresses matter because one participant filling in a shared record would change
    // the other.
    EXPECT_NE(DDS_DomainParticipant_getTrustPlugins(b), plugins);
    EXPECT_NE(DDS_DomainParticipant_getTrustPluginsChannel(b), channel);
    {
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_DomainParticipant_getTrustPlugins(nullptr), nullptr);
        EXPECT_EQ(DDS_DomainParticipant_getTrustPluginsChannel(nullptr), nullptr);
        EXPECT_TRUE(log.contains("ERROR: Bad parameter: self"));
    }
    EXPECT_EQ(remove(a), DDS_RETCODE_OK);
    EXPECT_EQ(remove(b), DDS_RETCODE_OK);
}

}  // namespace
