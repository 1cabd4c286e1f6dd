// Samples, disposes and unregistrations between this library and Fast
// DDS, each in a process of its own on loopback (fastdds_peer keeps its
// participant to 127.0.0.1, ours go through wire_peer): each side's reader
// sees the other's writer dispose one instance and unregister another,
// and our participant shows Fast DDS's participant in DCPSParticipant as
// it announced itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "peer_process.h"

namespace {

using qolvtest::PeerProcess;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Ours: no domain tag (Fast DDS sends none), peers at the first indices.
std::vector<std::string> oursWith(const char *role, int domain, std::vector<std::string> extra) {
    std::vector<std::string> a = {
        role,      "--domain",      std::to_string(domain), "--tag",      "",   "--peer", "[0-20]@127.0.0.1",
        "--topic", "InteropSquare", "--reliable",           "--keep-all", "100"};
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
}

std::vector<std::string> fastdds(const char *role, int domain) {
    return {role, std::to_string(domain), "fastdds-peer"};
}

// The stream both publishers write: three values and a dispose of k1, one
// value and an unregistration of k2.  Instances may come in either order;
// each instance's own events come in order.
void expectDisposeAndUnregister(PeerProcess &sub) {
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(sub.waitFor("sample k1", seconds(60)).value_or("none"), "sample k1 v" + std::to_string(i));
    }
    EXPECT_EQ(sub.waitFor("state k1", seconds(60)).value_or("none"), "state k1 disposed");
    EXPECT_EQ(sub.waitFor("sample k2", seconds(60)).value_or("none"), "sample k2 u1");
    EXPECT_EQ(sub.waitFor("state k2", seconds(60)).value_or("none"), "state k2 no_writers");
    EXPECT_FALSE(sub.waitFor("sample", milliseconds(300))) << "none twice";
}

TEST(FastDdsInterop, ItsReaderSeesOurWriterDisposeAndUnregister) {
    PeerProcess sub(QOLVTEST_FASTDDS_PEER, fastdds("subscribe", 71));
    PeerProcess pub(QOLVTEST_WIRE_PEER,
                    oursWith("publish", 71, {"--count", "3", "--dispose", "--unregister", "--wait-go"}));
    ASSERT_TRUE(sub.waitFor("matched 1")) << "Fast DDS's reader discovered our writer";
    ASSERT_TRUE(pub.waitFor("matched 1"));
    pub.tell("go");
    expectDisposeAndUnregister(sub);
    EXPECT_EQ(pub.waitFor("wrote", seconds(60)).value_or("none"), "wrote 3") << "every sample acknowledged";
}

TEST(FastDdsInterop, OurReaderSeesItsWriterDisposeAndUnregister) {
    PeerProcess sub(QOLVTEST_WIRE_PEER, oursWith("subscribe", 72, {}));
    PeerProcess pub(QOLVTEST_FASTDDS_PEER, fastdds("publish", 72));
    ASSERT_TRUE(sub.waitFor("matched 1")) << "our reader discovered Fast DDS's writer";
    ASSERT_TRUE(pub.waitFor("matched 1"));
    pub.tell("go");
    expectDisposeAndUnregister(sub);
    EXPECT_EQ(pub.waitFor("wrote", seconds(60)).value_or("none"), "wrote 4");
}

TEST(FastDdsInterop, OurParticipantShowsItsVersionNameAndDomain) {
    PeerProcess theirs(QOLVTEST_FASTDDS_PEER, fastdds("subscribe", 73));
    PeerProcess ours(QOLVTEST_WIRE_PEER, oursWith("publish", 73, {"--wait-go"}));
    const std::string version = theirs.waitFor("version").value_or("version ?").substr(8);
    ASSERT_TRUE(ours.waitFor("matched 1")) << "the participants discovered each other";
    std::optional<std::string> shown;
    for (int attempt = 0; attempt < 100 && !shown; ++attempt) {
        ours.tell("n");
        ASSERT_TRUE(ours.waitFor("participants end"));
        shown = ours.waitFor("participant fastdds-peer", milliseconds(0));
    }
    EXPECT_EQ(shown.value_or("none"), "participant fastdds-peer " + version + " 73");
}

}  // namespace
