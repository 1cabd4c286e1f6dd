// This library and Fast DDS, each in a process of its own on loopback
// (fastdds_peer keeps its participant to 127.0.0.1, ours go through
// wire_peer): our participant shows Fast DDS's participant in
// DCPSParticipant as it announced itself.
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
