// In-process discovery: participants of one domain find each other through
// their discovery plug-ins; other domains, ignored participants and
// participants without participant discovery stay apart.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qolvcore/disc.h"
#include "qolvcore/disc_builtin.h"
#include "qolvcore/disc_plugin_support.h"
#include "qolvcore/pres_participant.h"
#include "qolvcore/reda_worker.h"

namespace {

// A core participant with its plug-in manager and the discovery plug-ins
// asked for.
class Node {
public:
    // The host id is the only part of the GUID prefix that differs between nodes, so the tests
    // recognise a peer by it. Failures are reported with EXPECT because a fatal assertion cannot
    // be used in a constructor.
    Node(uint32_t host, int32_t domain, bool spdp, bool sedp) {
        PRESParticipantProperty property{};
        const PRESGuid prefix{host, 2, 3, 0};
        int reason = ZUV_RESULT_OK;
        participant = PRESParticipant_new(&reason, &prefix, domain, nullptr, nullptr, nullptr, nullptr, nullptr,
                                          nullptr, nullptr, nullptr, nullptr, nullptr, &property, nullptr, 0, nullptr,
                                          nullptr, nullptr, nullptr, nullptr);
        EXPECT_NE(participant, nullptr);
        manager = DISCPluginManager_new(participant, nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_NE(manager, nullptr);
        if (spdp) {
            // The parameters spdp and sedp hide the members of the same name, hence this->. A
            // plug-in that is not asked for leaves its member null.
            this->spdp = DISCSimpleParticipantDiscoveryPlugin_new(nullptr, participant, manager, nullptr, nullptr,
                                                                  nullptr, nullptr);
        }
        if (sedp) {
            this->sedp =
                DISCSimpleEndpointDiscoveryPlugin_new(participant, nullptr, nullptr, nullptr, manager, nullptr);
            (void)DISCSimpleEndpointDiscoveryPlugin_enable(this->sedp, nullptr);
        }
    }
    // The order matters: first the participant, then the plug-ins, and last the manager they were
    // created with. A test that creates a further plug-in on this manager has to delete it before
    // the node goes, or store it in a member so that it is deleted here.
    ~Node() {
        int reason = ZUV_RESULT_OK;
        (void)PRESParticipant_delete(participant, &reason, nullptr);
        // The plug-ins outlive the participant, as in a participant's teardown.
        (void)DISCSimpleEndpointDiscoveryPlugin_delete(sedp, nullptr);
        (void)DISCSimpleParticipantDiscoveryPlugin_delete(spdp, nullptr);
        (void)DISCPluginManager_delete(manager, nullptr);
    }
    // Returns void because a fatal assertion needs that. A failure leaves only this method, and
    // the calling test goes on.
    void enable() {
        int reason = ZUV_RESULT_OK;
        ASSERT_TRUE(PRESParticipant_enable(participant, &reason, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    }
    // Takes a fresh snapshot on each call, so a test sees the effect of the step just before it.
    // The cursor opened by begin has to be handed back to end once the walk is over.
    std::vector<PRESRemoteParticipantInfo> remotes() const {
        std::vector<PRESRemoteParticipantInfo> out;
        void *cursor = nullptr;
        EXPECT_TRUE(PRESParticipant_beginGetRemoteParticipants(participant, &cursor, nullptr));
        // One info is refilled for each participant; push_back copies it, so the entries stay
        // valid after the cursor is closed.
        PRESRemoteParticipantInfo info{};
        while (PRESParticipant_getNextRemoteParticipant(participant, cursor, &info)) out.push_back(info);
        PRESParticipant_endGetRemoteParticipants(participant, cursor);
        return out;
    }

    PRESParticipant *participant = nullptr;
    DISCPluginManager *manager = nullptr;
    // May also be filled in after construction, as the last test does; the destructor deletes
    // whatever is stored here.
    DISCSimpleParticipantDiscoveryPlugin *spdp = nullptr;
    DISCSimpleEndpointDiscoveryPlugin *sedp = nullptr;
};

TEST(InProcessDiscovery, ParticipantsOfOneDomainDiscoverEachOther) {
    Node a(0x1001, 7, true, true);
    Node b(0x1002, 7, true, true);
    Node other(0x1003, 8, true, true);
    a.enable();
    other.enable();
    // b and other exist by now, but b is not enabled and other is in domain 8. Creating a
    // participant is not enough to be discovered.
    EXPECT_TRUE(a.remotes().empty());
    b.enable();

    // No waiting is needed: the pairing is complete when b.enable() returns.
    const auto seenByA = a.remotes();
    ASSERT_EQ(seenByA.size(), 1u);
    EXPECT_EQ(seenByA[0].guid.hostId, 0x1002u);
    // The prefix given to the constructor had object id 0; what peers see is the complete GUID
    // with the participant's own object id.
    EXPECT_EQ(seenByA[0].guid.objectId, PRES_OBJECT_ID_PARTICIPANT);
    // Both sides run endpoint discovery here, which gives state 1. The next test shows state 0
    // when one side lacks it.
    EXPECT_EQ(seenByA[0].state, 1);
    ASSERT_EQ(b.remotes().size(), 1u);
    EXPECT_EQ(b.remotes()[0].guid.hostId, 0x1001u);
    EXPECT_TRUE(other.remotes().empty()) << "another domain stays apart";

    int reason = ZUV_RESULT_OK;
    // b is only told to prepare for its end. Peers must forget it at this point already, not when
    // the destructor deletes it.
    ASSERT_TRUE(PRESParticipant_preShutdown(b.participant, &reason, nullptr));
    EXPECT_TRUE(a.remotes().empty()) << "a participant that leaves is forgotten";
}

// Three nodes of one domain differ only in their plug-ins, so the differences in what a sees come
// from those alone.
TEST(InProcessDiscovery, DiscoveryStateFollowsThePlugins) {
    Node a(0x2001, 9, true, true);
    Node noEndpoints(0x2002, 9, true, false);
    Node silent(0x2003, 9, false, false);
    a.enable();
    noEndpoints.enable();
    silent.enable();
    const auto seen = a.remotes();
    ASSERT_EQ(seen.size(), 1u) << "a participant without participant discovery is not seen";
    EXPECT_EQ(seen[0].guid.hostId, 0x2002u);
    EXPECT_EQ(seen[0].state, 0) << "without endpoint discovery it is only partially discovered";
    EXPECT_TRUE(silent.remotes().empty());

    // Ignoring forgets the participant and keeps it away.
    int reason = ZUV_RESULT_OK;
    // The object id is 0, although a lists this peer with the participant's object id. Ignoring
    // therefore goes by the prefix.
    const PRESGuid ignored{0x2002, 2, 3, 0};
    ASSERT_TRUE(PRESParticipant_ignoreRemoteParticipant(a.participant, &reason, &ignored, nullptr));
    EXPECT_TRUE(a.remotes().empty());
    (void)DISCSimpleEndpointDiscoveryPlugin_shutdown(a.sedp, nullptr);  // a refresh of a's peers
    EXPECT_TRUE(a.remotes().empty());
    // a has dropped the peer from its own list only; noEndpoints still lists a until a's
    // announcements stop.
    ASSERT_EQ(noEndpoints.remotes().size(), 1u) << "ignoring is one-sided";

    // Shutting the announcement channel down takes the participant out.
    (void)DISCSimpleParticipantDiscoveryBasePlugin_shutdown(DISCSimpleParticipantDiscoveryPlugin_getBasePlugin(a.spdp),
                                                            nullptr);
    EXPECT_TRUE(noEndpoints.remotes().empty());
}

// The destinations are edited on a participant that is never enabled, so the list does not depend
// on running discovery.
TEST(InProcessDiscovery, DestinationsAreKeptOnceAndRemoved) {
    Node a(0x3001, 1, true, false);
    DISCSimpleParticipantDiscoveryBasePlugin *base = DISCSimpleParticipantDiscoveryPlugin_getBasePlugin(a.spdp);
    PRESLocator l[2]{};
    l[0].kind = 1;
    l[0].port = 7412;
    // Both locators agree in everything but the port, so the port alone has to make them different
    // destinations.
    l[1] = l[0];
    l[1].port = 7414;
    ASSERT_TRUE(DISCSimpleParticipantDiscoveryBasePlugin_assertInitialDestinations(base, l, 2, nullptr));
    ASSERT_TRUE(DISCSimpleParticipantDiscoveryBasePlugin_assertInitialDestinations(base, l, 1, nullptr));
    // Three locators were handed over in two calls, but 7412 came twice: the count is 2, not 3.
    EXPECT_EQ(DISCSimpleParticipantDiscoveryBasePlugin_getParticipantAnnouncementChannelDestinationsCount(base, nullptr,
                                                                                                          nullptr),
              2);
    ASSERT_TRUE(DISCSimpleParticipantDiscoveryBasePlugin_removeDestinations(base, l, 1, nullptr));
    PRESLocator left{};
    // The return value is the number of locators written. After 7412 is removed, the single slot
    // holds the one that is left.
    ASSERT_EQ(DISCSimpleParticipantDiscoveryBasePlugin_getDestinations(base, &left, 1), 1);
    EXPECT_EQ(left.port, 7414u);

    // A second participant plug-in shares the announcement channel.
    DISCSimpleParticipantDiscoveryPlugin2 *spdp2 =
        DISCSimpleParticipantDiscoveryPlugin2_new(base, a.participant, a.manager, nullptr, nullptr, nullptr, nullptr);
    // The first plug-in was created with a null base and has its own. This one is given that base,
    // and getBasePlugin must return the very same pointer.
    ASSERT_NE(spdp2, nullptr);
    EXPECT_EQ(DISCSimpleParticipantDiscoveryPlugin2_getBasePlugin(spdp2), base);
    EXPECT_EQ(
        DISCSimpleParticipantDiscoveryPlugin_new(nullptr, a.participant, a.manager, nullptr, nullptr, nullptr, nullptr),
        nullptr)
        << "one participant discovery plug-in of each kind per manager";
    (void)DISCSimpleParticipantDiscoveryPlugin2_delete(spdp2, nullptr);
}

}  // namespace

namespace {

// An endpoint plug-in's table that notes which remote participants
// (their host ids) appear and go.
struct Heard {
    // Kept in order of arrival, so a comparison checks the sequence of the calls as well as their
    // number.
    std::vector<std::string> events;
};

// Registration is given the address of a pointer to Heard, and the callbacks receive that address
// back. Two steps are therefore needed to reach the object.
Heard &heardOf(void *listenerData) { return **static_cast<Heard **>(listenerData); }

int noteEnabled(void *data, DISCPluginHandle *, const DISCParticipantDiscoveryData *participant, REDAWorker *) {
    heardOf(data).events.push_back("enabled " + std::to_string(participant->guid.hostId));
    return 1;
}

void noteUnregistered(void *data, DISCPluginHandle *, const PRESGuid *guid, int, int, REDAWorker *) {
    heardOf(data).events.push_back("unregistered " + std::to_string(guid->hostId));
}

}  // namespace

TEST(InProcessDiscovery, PluginsHearOfParticipantsPairedAgainWhenDiscoveryChanges) {
    // The manager keeps the listener table and its data by address: they outlive the participants.
    Heard heard;
    // Zeroed first, so that every callback except the two set below is null.
    DISCEndpointDiscoveryPluginListener table{};
    table.onAfterRemoteParticipantEnabled = noteEnabled;
    table.onBeforeRemoteParticipantUnregistered = noteUnregistered;
    // The address of this pointer is what gets registered, so the pointer itself, and not just
    // heard, must stay alive. Being declared before the nodes, it is destroyed after them.
    Heard *pluginData = &heard;
    Node a(0x3001, 11, true, true);
    Node late(0x3002, 11, false, false);
    // Registered before either participant is enabled, so that no pairing can be missed.
    ASSERT_NE(DISCPluginManager_registerEndpointDiscoveryPlugin(a.manager, &table,
                                                                reinterpret_cast<void *const *>(&pluginData), nullptr),
              nullptr);
    a.enable();
    late.enable();
    EXPECT_TRUE(heard.events.empty()) << "a participant without participant discovery is not heard of";

    // Its participant discovery starts: the two pair, and the plug-in hears of it.
    late.spdp = DISCSimpleParticipantDiscoveryPlugin_new(nullptr, late.participant, late.manager, nullptr, nullptr,
                                                         nullptr, nullptr);
    // The participant was enabled long before its plug-in existed. Creating the plug-in is enough
    // to pair the two, without a second enable.
    ASSERT_NE(late.spdp, nullptr);
    ASSERT_EQ(a.remotes().size(), 1u);
    // Host ids are written in decimal: 0x3002 gives "enabled 12290". Exactly one event is
    // expected, so a repeated notification would fail as well.
    EXPECT_EQ(heard.events, std::vector<std::string>{"enabled " + std::to_string(0x3002)});

    // Its announcements stop: the plug-in hears it go.
    (void)DISCSimpleParticipantDiscoveryBasePlugin_shutdown(
        DISCSimpleParticipantDiscoveryPlugin_getBasePlugin(late.spdp), nullptr);
    EXPECT_TRUE(a.remotes().empty());
    // The whole history is compared: the participant leaves once, after it appeared, and no second
    // "enabled" comes in between.
    EXPECT_EQ(heard.events, (std::vector<std::string>{"enabled " + std::to_string(0x3002),
                                                      "unregistered " + std::to_string(0x3002)}));
}
