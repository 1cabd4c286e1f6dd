// Discovery payloads: a participant announcement byte for byte, endpoint
// announcements read back with every policy matching reads, and the
// payloads that are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "disc/discovery_data.h"
#include "mig/parameter_list.h"
#include "mig/rtps_wire.h"
#include "loopback_locator.h"

namespace {

using qolvtest::loopbackLocator;

using namespace zuv::disc;

// Each int is cut to its low octet, so the byte tables below can mix hex octets, decimal counts
// and character literals.
std::vector<uint8_t> bytes(std::initializer_list<int> list) {
    std::vector<uint8_t> out;
    for (int b : list) out.push_back(uint8_t(b));
    return out;
}

// The octets of the first three words all differ, so a swapped byte or word order cannot slip
// through the comparison. The last word, 0x1c1, is the entity id of a participant, which
// decodeParticipant insists on.
const PRESGuid kParticipant{0x01020304, 0x05060708, 0x090a0b0c, 0x000001c1};

// Pins the encoder's output to fixed octets, then decodes those same octets, so an error made
// alike in both directions cannot cancel out.
TEST(DiscoveryData, ParticipantAnnouncementIsWrittenByteForByte) {
    ParticipantAnnouncement p;
    p.guid = kParticipant;
    p.domainId = 0;
    p.leaseDuration = ZUVNtpTime{10, 0};
    p.builtinEndpoints = 0x3f;
    p.defaultUnicast = {loopbackLocator(7413)};
    p.metatrafficUnicast = {loopbackLocator(7412)};
    // After the four-octet header each parameter is a little-endian id and length, then its value.
    // Numbers are little-endian as well: port 7413 is 0x1cf5 and appears as f5 1c. The GUID is the
    // exception and keeps its words in network order, 01 02 03 04 and so on. The order of the
    // parameters is part of the comparison, and the list closes with the sentinel 01 00 00 00.
    const std::vector<uint8_t> expected =
        bytes({0x00, 0x03, 0x00, 0x00, 0x15, 0x00, 0x04, 0x00, 0x02, 0x03, 0x00, 0x00, 0x16, 0x00, 0x04, 0x00,
               0x00, 0x00, 0x00, 0x00, 0x50, 0x00, 0x10, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
               0x09, 0x0a, 0x0b, 0x0c, 0x00, 0x00, 0x01, 0xc1, 0x58, 0x00, 0x04, 0x00, 0x3f, 0x00, 0x00, 0x00,
               0x02, 0x00, 0x08, 0x00, 0x0a, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0f, 0x00, 0x04, 0x00,
               0x00, 0x00, 0x00, 0x00, 0x31, 0x00, 0x18, 0x00, 0x01, 0x00, 0x00, 0x00, 0xf5, 0x1c, 0x00, 0x00,
               0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0x7f, 0x00, 0x00, 0x01,
               0x32, 0x00, 0x18, 0x00, 0x01, 0x00, 0x00, 0x00, 0xf4, 0x1c, 0x00, 0x00, 0,    0,    0,    0,
               0,    0,    0,    0,    0,    0,    0,    0,    0x7f, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00});
    EXPECT_EQ(encodeParticipant(p), expected);

    ParticipantAnnouncement back;
    ASSERT_TRUE(decodeParticipant(expected.data(), expected.size(), &back));
    EXPECT_EQ(back.guid.instanceId, kParticipant.instanceId);
    EXPECT_EQ(back.leaseDuration.sec, 10);
    EXPECT_EQ(back.builtinEndpoints, 0x3fu);
    ASSERT_EQ(back.metatrafficUnicast.size(), 1u);
    EXPECT_EQ(back.metatrafficUnicast[0].port, 7412u);
    // The expected octets hold no domain tag parameter, so its absence has to read back as an
    // empty tag.
    EXPECT_TRUE(back.domainTag.empty());
}

// Covers the three fates of user data: carried with its length, left out when it is too large, and
// refused when its length lies.
TEST(DiscoveryData, ParticipantUserDataIsAnOctetSequenceParameter) {
    ParticipantAnnouncement p;
    p.guid = kParticipant;
    p.userData = {1, 2, 3, 4, 5};
    const std::vector<uint8_t> out = encodeParticipant(p);
    // 0x002c, 12 octets: the length 5, the octets, three pads.
    const std::vector<uint8_t> parameter =
        bytes({0x2c, 0x00, 0x0c, 0x00, 0x05, 0x00, 0x00, 0x00, 1, 2, 3, 4, 5, 0, 0, 0});
    // Only the presence of the parameter is checked, so other parameters may move around it
    // without breaking this test.
    EXPECT_NE(std::search(out.begin(), out.end(), parameter.begin(), parameter.end()), out.end());
    ParticipantAnnouncement back;
    ASSERT_TRUE(decodeParticipant(out.data(), out.size(), &back));
    EXPECT_EQ(back.userData, p.userData);

    // More than a parameter holds is not announced rather than cut.
    p.userData.assign(kMaxUserData + 1, 7);
    // Leaving out the oversized user data must not spoil the rest of the announcement, which still
    // decodes. back held five octets from the decode before, so the empty result also shows that
    // decoding does not leave old values behind.
    const std::vector<uint8_t> tooLarge = encodeParticipant(p);
    ASSERT_TRUE(decodeParticipant(tooLarge.data(), tooLarge.size(), &back));
    EXPECT_TRUE(back.userData.empty());

    // A length beyond the parameter is refused.
    std::vector<uint8_t> lying = out;
    auto at = std::search(lying.begin(), lying.end(), parameter.begin(), parameter.end());
    // Offset 4 skips the parameter's id and length and lands on the low octet of the sequence
    // length. The count goes from 5 to 64, while the parameter still holds only 12 octets.
    at[4] = 0x40;
    EXPECT_FALSE(decodeParticipant(lying.data(), lying.size(), &back));
}

// A secure participant's tokens and security info follow every other
// parameter, in the order peers of other makes send them; a peer's are
// read back as announced, and a security info that is cut short refuses
// the announcement.
TEST(DiscoveryData, ASecureParticipantAnnouncesItsTokensAndSecurityInfo) {
    // Two data holders: class "A" and class "B", no properties.
    const std::vector<uint8_t> identity = bytes({2, 0, 0, 0, 'A', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // The string length 2 counts the terminating zero, two pads bring the string to a multiple of
    // four, and two zero counts stand for the empty property lists: 16 octets, the 0x10 in the
    // parameter headers below.
    const std::vector<uint8_t> permissions = bytes({2, 0, 0, 0, 'B', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    ParticipantAnnouncement p;
    p.guid = kParticipant;
    p.identityToken = identity;
    p.permissionsToken = permissions;
    p.securityAttributes = 0x80000007u;
    p.securityPluginAttributes = 0x80000003u;
    const std::vector<uint8_t> out = encodeParticipant(p);
    // The expected end of the payload is built piece by piece: parameter 0x1001 with the identity
    // token, 0x1002 with the permissions token, then 0x1005 with the two attribute words and the
    // sentinel, 56 octets together.
    std::vector<uint8_t> tail = bytes({0x01, 0x10, 0x10, 0x00});
    tail.insert(tail.end(), identity.begin(), identity.end());
    const std::vector<uint8_t> permissionsHeader = bytes({0x02, 0x10, 0x10, 0x00});
    tail.insert(tail.end(), permissionsHeader.begin(), permissionsHeader.end());
    tail.insert(tail.end(), permissions.begin(), permissions.end());
    const std::vector<uint8_t> info =
        bytes({0x05, 0x10, 0x08, 0x00, 0x07, 0x00, 0x00, 0x80, 0x03, 0x00, 0x00, 0x80, 0x01, 0x00, 0x00, 0x00});
    tail.insert(tail.end(), info.begin(), info.end());
    // Must be fatal: with a shorter payload the iterator computed on the next line would lie
    // before the beginning of out.
    ASSERT_GE(out.size(), tail.size());
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), out.end() - long(tail.size())));

    ParticipantAnnouncement back;
    ASSERT_TRUE(decodeParticipant(out.data(), out.size(), &back));
    EXPECT_EQ(back.identityToken, identity);
    EXPECT_EQ(back.permissionsToken, permissions);
    // Tokens are handed on as raw octets, so whoever parses them later needs the byte order of the
    // payload they came in.
    EXPECT_TRUE(back.tokensLittleEndian);
    EXPECT_EQ(back.securityAttributes, 0x80000007u);
    EXPECT_EQ(back.securityPluginAttributes, 0x80000003u);

    // Without security nothing of it is announced.
    ParticipantAnnouncement plain;
    plain.guid = kParticipant;
    const std::vector<uint8_t> plainOut = encodeParticipant(plain);
    ASSERT_TRUE(decodeParticipant(plainOut.data(), plainOut.size(), &back));
    EXPECT_TRUE(back.identityToken.empty());
    // back still carried 0x80000007 from the secure announcement, so zero here means that the
    // decoder resets the field when the parameter is absent.
    EXPECT_EQ(back.securityAttributes, 0u);

    // The writer appends parameters only, so the four header octets that mark a little-endian
    // parameter list have to be in the vector before it starts.
    std::vector<uint8_t> cut = {0x00, 0x03, 0x00, 0x00};
    zuv::mig::ParameterListWriter w(&cut);
    w.guid(zuv::mig::kPidParticipantGuid, kParticipant);
    // One word is 4 octets, where the security info takes 8. The GUID and the sentinel are in
    // order, which leaves the short parameter as the reason for the refusal.
    w.word(zuv::mig::kPidParticipantSecurityInfo, 0x80000000u);
    w.sentinel();
    EXPECT_FALSE(decodeParticipant(cut.data(), cut.size(), &back));
}

// Nearly every field is set to a value of its own and compared after a round trip; a policy lost
// on the way would make endpoints match, or fail to match, wrongly.
TEST(DiscoveryData, EndpointAnnouncementsCarryWhatMatchingReads) {
    EndpointAnnouncement e;
    // The endpoint shares the participant's first three words. The low octet 07 of its entity id
    // marks a reader, in agreement with writer = false.
    e.guid = PRESGuid{kParticipant.hostId, kParticipant.appId, kParticipant.instanceId, 0x00000107};
    e.participant = kParticipant;
    e.writer = false;
    e.topicName = "Square";
    e.typeName = "shapes::Shape";
    e.partitions = {"A*", "B"};
    e.reliability = 2;
    e.durability = 1;
    // The fraction counts in units of 2^-32 seconds, so 0x80000000 is one half and the deadline is
    // 2.5 s. Comparing both words shows that nothing is rounded on the way.
    e.deadline = ZUVNtpTime{2, 0x80000000u};
    e.livelinessKind = 1;
    e.livelinessLease = ZUVNtpTime{5, 0};
    e.ownership = 1;
    e.destinationOrder = 1;
    e.presentationScope = 1;
    e.orderedAccess = true;
    e.representations = {0, 2};
    e.unicast = {loopbackLocator(7411)};
    const std::vector<uint8_t> payload = encodeEndpoint(e);

    EndpointAnnouncement back;
    // The third argument tells which kind the caller expects, true for writers and false for
    // readers. It is compared with what the payload announces.
    ASSERT_TRUE(decodeEndpoint(payload.data(), payload.size(), false, &back));
    EXPECT_EQ(back.topicName, "Square");
    EXPECT_EQ(back.typeName, "shapes::Shape");
    EXPECT_EQ(back.partitions, e.partitions);
    EXPECT_EQ(back.reliability, 2);
    EXPECT_EQ(back.durability, 1);
    EXPECT_EQ(back.deadline.sec, 2);
    EXPECT_EQ(back.deadline.frac, 0x80000000u);
    // latencyBudget was never set on e; it must come back finite and not as an infinite duration.
    EXPECT_TRUE(ZUVNtpTime_isInfinite(&back.latencyBudget) == 0);
    EXPECT_EQ(back.livelinessKind, 1);
    EXPECT_EQ(back.livelinessLease.sec, 5);
    EXPECT_EQ(back.ownership, 1);
    EXPECT_EQ(back.destinationOrder, 1);
    EXPECT_EQ(back.presentationScope, 1);
    EXPECT_TRUE(back.orderedAccess);
    EXPECT_FALSE(back.coherentAccess);
    EXPECT_EQ(back.representations, e.representations);
    ASSERT_EQ(back.unicast.size(), 1u);
    // The participant's GUID comes back with its own entity id and not with the endpoint's 0x107.
    EXPECT_EQ(back.participant.objectId, 0x1c1u);

    // A writer's announcement is refused from the subscriptions writer.
    EXPECT_FALSE(decodeEndpoint(payload.data(), payload.size(), true, &back));
}

TEST(DiscoveryData, InfiniteDurationsAndAbsentPoliciesTakeTheDefaults) {
    // Only what a minimal peer sends: the GUID, the names, nothing else.
    std::vector<uint8_t> payload = {0x00, 0x03, 0x00, 0x00};
    zuv::mig::ParameterListWriter w(&payload);
    w.guid(zuv::mig::kPidEndpointGuid, PRESGuid{1, 2, 3, 0x00000202});
    w.stringParameter(zuv::mig::kPidTopicName, "T");
    w.stringParameter(zuv::mig::kPidTypeName, "X");
    // The largest seconds together with the largest fraction are the wire form of an infinite
    // duration, and must be recognised as such and not taken for a very long finite one.
    w.duration(zuv::mig::kPidDeadline, 0x7fffffff, 0xffffffffu);
    w.sentinel();
    EndpointAnnouncement e;
    ASSERT_TRUE(decodeEndpoint(payload.data(), payload.size(), true, &e));
    EXPECT_EQ(e.reliability, 2) << "a writer that says nothing is reliable";
    EXPECT_TRUE(ZUVNtpTime_isInfinite(&e.deadline));
    EXPECT_TRUE(e.partitions.empty());
    EXPECT_TRUE(e.representations.empty());
}

// Each case lacks or breaks something a valid announcement needs, and decodeEndpoint must refuse
// it as a whole instead of returning a half-filled result.
TEST(DiscoveryData, PayloadsThatDoNotHoldTogetherAreRefused) {
    EndpointAnnouncement e;
    e.guid = PRESGuid{1, 2, 3, 0x00000102};
    e.topicName = "T";
    e.typeName = "X";
    const std::vector<uint8_t> good = encodeEndpoint(e);
    EndpointAnnouncement out;
    // Establishes that the unbroken payload decodes. Without this the refusals of the cases cut
    // from it would prove nothing.
    ASSERT_TRUE(decodeEndpoint(good.data(), good.size(), true, &out));

    struct Case {
        const char *name;
        std::vector<uint8_t> payload;
    };
    std::vector<Case> cases;
    // The sentinel is the last four octets: its id and a zero length.
    cases.push_back({"no sentinel", std::vector<uint8_t>(good.begin(), good.end() - 4)});
    std::vector<uint8_t> cdr = good;
    cdr[1] = 0x01;  // plain CDR, not a parameter list
    cases.push_back({"not a parameter list", cdr});
    cases.push_back({"only the header", std::vector<uint8_t>(good.begin(), good.begin() + 4)});
    std::vector<uint8_t> reliability = {0x00, 0x03, 0x00, 0x00};
    zuv::mig::ParameterListWriter w(&reliability);
    w.guid(zuv::mig::kPidEndpointGuid, e.guid);
    w.stringParameter(zuv::mig::kPidTopicName, "T");
    w.stringParameter(zuv::mig::kPidTypeName, "X");
    // The GUID and both names are present, so the unknown kind is all that can cause the refusal.
    w.word(zuv::mig::kPidReliability, 3);
    w.sentinel();
    cases.push_back({"an unknown reliability kind", reliability});
    std::vector<uint8_t> mustUnderstand = {0x00, 0x03, 0x00, 0x00};
    zuv::mig::ParameterListWriter m(&mustUnderstand);
    m.guid(zuv::mig::kPidEndpointGuid, e.guid);
    m.stringParameter(zuv::mig::kPidTopicName, "T");
    m.stringParameter(zuv::mig::kPidTypeName, "X");
    // The 0x4000 bit in a parameter id means that a receiver who does not know the parameter must
    // not ignore it. An unknown id without that bit could be skipped.
    m.word(0x4099, 1);
    m.sentinel();
    cases.push_back({"a policy it must understand", mustUnderstand});
    std::vector<uint8_t> unnamed = {0x00, 0x03, 0x00, 0x00};
    zuv::mig::ParameterListWriter u(&unnamed);
    u.guid(zuv::mig::kPidEndpointGuid, e.guid);
    u.stringParameter(zuv::mig::kPidTypeName, "X");
    u.sentinel();
    cases.push_back({"no topic name", unnamed});
    for (const Case &c : cases) {
        EXPECT_FALSE(decodeEndpoint(c.payload.data(), c.payload.size(), true, &out)) << c.name;
    }

    ParticipantAnnouncement p;
    p.guid = PRESGuid{1, 2, 3, 0x00000102};  // not a participant's entity
    // Encoding does not check the entity id; the refusal comes from decodeParticipant. p can serve
    // as the output because its octets are already copied into the payload.
    const std::vector<uint8_t> notParticipant = encodeParticipant(p);
    EXPECT_FALSE(decodeParticipant(notParticipant.data(), notParticipant.size(), &p));
}

// A key payload carries a single GUID under the parameter id of its kind, so an endpoint's key
// cannot be read as a participant's.
TEST(DiscoveryData, KeysNameTheirInstance) {
    const PRESGuid endpoint{1, 2, 3, 0x00000102};
    const std::vector<uint8_t> key = encodeKey(zuv::mig::kPidEndpointGuid, endpoint);
    PRESGuid back{};
    ASSERT_TRUE(decodeKey(key.data(), key.size(), zuv::mig::kPidEndpointGuid, &back));
    EXPECT_EQ(back.objectId, endpoint.objectId);
    EXPECT_FALSE(decodeKey(key.data(), key.size(), zuv::mig::kPidParticipantGuid, &back));
    uint8_t hash[16];
    keyHashOf(endpoint, hash);
    // The hash is the GUID's four words in network order: hostId 1 ends at octet 3, and objectId
    // 0x102 ends with 0x01, 0x02 at octets 14 and 15.
    EXPECT_EQ(hash[3], 1);
    EXPECT_EQ(hash[15], 0x02);
}

}  // namespace
