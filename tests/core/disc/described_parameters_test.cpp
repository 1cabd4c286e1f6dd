// The described members of discovery announcements: every one read back
// as written, the vendor-specific ones only from this system's vendor, and
// values that do not hold together skipped (and counted) rather than
// trusted, while the announcement itself stays.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "disc/described_parameters.h"
#include "disc/discovery_data.h"
#include "disc/topic_announcement.h"
#include "mig/parameter_list.h"
#include "mig/rtps_wire.h"

namespace {

using namespace zuv::disc;

// The three guids share their first three words, so they belong to one participant, and only the
// object id tells them apart.
const PRESGuid kWriter{0x01020304, 0x05060708, 0x090a0b0c, 0x00000102};
const PRESGuid kReader{0x01020304, 0x05060708, 0x090a0b0c, 0x00000107};
const PRESGuid kParticipantGuid{0x01020304, 0x05060708, 0x090a0b0c, 0x000001c1};

std::vector<uint8_t> octets(const std::string &text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Fills members for writers and for readers alike; which of them are compared after decoding
// depends on the kind of endpoint.
EndpointDetails everyDetail() {
    EndpointDetails d;
    d.userData = octets("ud");
    d.topicData = octets("td");
    d.groupData = octets("gd");
    d.name = "writer";
    d.roleName = "role";
    d.groupObjectId = 0x00000108;
    d.maxSampleSerializedSize = 128;
    d.lifespan = ZUVNtpTime{3, 0};
    // The fraction counts in units of 2^-32 of a second, so this is about a tenth of a second.
    d.timeBasedFilter = ZUVNtpTime{0, 429496730u};
    // In order: cleanup delay, history kind, history depth, and the limits for samples, instances
    // and samples per instance. The three limits differ, so a mix-up between them shows.
    d.durabilityService = AnnouncedDurabilityService{{2, 0}, 1, 4, 10, 2, 5};
    d.transportPriority = 7;
    // The kind comes first, then six flags that alternate between 1 and 0, so two neighbours
    // swapped in the encoding would be noticed.
    d.typeConsistency = AnnouncedTypeConsistency{0, 1, 0, 1, 0, 1, 0};
    // The second property has an empty value, which must come back as a pair and not be dropped.
    d.properties = {{"p", "v"}, {"p2", ""}};
    d.dataTags = {{"tag", "value"}};
    d.virtualGuid = PRESGuid{9, 8, 7, 6};
    d.serviceKind = 2;
    d.disablePositiveAcks = true;
    d.recoversInstanceStates = true;
    d.dropIncompleteCoherentSet = false;
    return d;
}

EndpointAnnouncement announced(const PRESGuid &guid, bool writer) {
    EndpointAnnouncement e;
    e.guid = guid;
    e.writer = writer;
    e.topicName = "T";
    e.typeName = "X";
    e.details = everyDetail();
    return e;
}

TEST(DescribedParameters, EveryDescribedMemberOfAnEndpointIsReadBackAsWritten) {
    // The same details are encoded for both kinds. Lifespan and durability service are compared
    // for the writer, time-based filter and type consistency for the reader.
    for (const bool writer : {true, false}) {
        // The guid and the flag are chosen together, so the object id agrees with the kind of
        // endpoint announced.
        const EndpointAnnouncement e = announced(writer ? kWriter : kReader, writer);
        const std::vector<uint8_t> payload = encodeEndpoint(e);
        EndpointAnnouncement back;
        ASSERT_TRUE(decodeEndpoint(payload.data(), payload.size(), writer, &back));
        const EndpointDetails &d = back.details;
        const EndpointDetails &w = e.details;
        EXPECT_EQ(d.userData, w.userData);
        EXPECT_EQ(d.topicData, w.topicData);
        EXPECT_EQ(d.groupData, w.groupData);
        EXPECT_EQ(d.name, w.name);
        EXPECT_EQ(d.roleName, w.roleName);
        EXPECT_EQ(d.groupObjectId, w.groupObjectId);
        EXPECT_EQ(d.maxSampleSerializedSize, 128);
        EXPECT_EQ(d.transportPriority, 7);
        EXPECT_EQ(d.properties, w.properties);
        EXPECT_EQ(d.dataTags, w.dataTags);
        // The four words of this guid all differ, so the last one reading 6 shows it landed in its
        // place.
        EXPECT_EQ(d.virtualGuid.objectId, 6u);
        EXPECT_EQ(d.serviceKind, 2);
        EXPECT_TRUE(d.disablePositiveAcks);
        EXPECT_TRUE(d.recoversInstanceStates);
        EXPECT_FALSE(d.dropIncompleteCoherentSet);
        if (writer) {
            EXPECT_EQ(d.lifespan.sec, 3);
            const AnnouncedDurabilityService &s = d.durabilityService;
            EXPECT_EQ(s.cleanupDelay.sec, 2);
            EXPECT_EQ(s.historyKind, 1);
            EXPECT_EQ(s.historyDepth, 4);
            EXPECT_EQ(s.maxSamples, 10);
            EXPECT_EQ(s.maxInstances, 2);
            EXPECT_EQ(s.maxSamplesPerInstance, 5);
        } else {
            EXPECT_EQ(d.timeBasedFilter.frac, 429496730u);
            const AnnouncedTypeConsistency &t = d.typeConsistency;
            EXPECT_EQ(t.kind, 0);
            // Comparing the flags as one list shows all six at once when one is wrong.
            EXPECT_EQ(std::vector<int>({t.ignoreSequenceBounds, t.ignoreStringBounds, t.ignoreMemberNames,
                                        t.preventTypeWidening, t.forceTypeValidation, t.ignoreEnumLiteralNames}),
                      std::vector<int>({1, 0, 1, 0, 1, 0}));
        }
    }
}

TEST(DescribedParameters, EveryDescribedMemberOfAParticipantIsReadBackAsWritten) {
    ParticipantAnnouncement p;
    p.guid = kParticipantGuid;
    p.name.emplace("participant");
    p.roleName.emplace("role");
    p.properties = {{"pp", "pv"}};
    p.partition = "a,b";
    const uint8_t version[4] = {7, 1, 0, 3};
    // The product version is a plain array of four octets, so it is copied element by element and
    // compared through vectors below; comparing arrays directly would compare their addresses.
    std::copy(version, version + 4, p.productVersion);
    p.transportInfo = {PRESTransportInfo{1, 65000}, PRESTransportInfo{2, 1400}};
    p.vendorBuiltinEndpoints = 0x30;
    const std::vector<uint8_t> payload = encodeParticipant(p);
    ParticipantAnnouncement back;
    ASSERT_TRUE(decodeParticipant(payload.data(), payload.size(), &back));
    EXPECT_EQ(back.name, p.name);
    EXPECT_EQ(back.roleName, p.roleName);
    EXPECT_EQ(back.properties, p.properties);
    EXPECT_EQ(back.partition, "a,b");
    EXPECT_EQ(std::vector<uint8_t>(back.productVersion, back.productVersion + 4),
              std::vector<uint8_t>(version, version + 4));
    // Must stop the test on a wrong size, because the next line reads the second entry.
    ASSERT_EQ(back.transportInfo.size(), 2u);
    EXPECT_EQ(back.transportInfo[1].infoValue, 1400);
    EXPECT_EQ(back.vendorBuiltinEndpoints, 0x30u);
}

// A list of the described participant with one parameter more.
std::vector<uint8_t> participantWith(const uint8_t vendor[2], uint16_t id, const std::vector<uint8_t> &value) {
    // The four-octet header marks a little-endian parameter list. The vendor id follows directly,
    // so it stands ahead of the extra parameter whose meaning depends on it.
    std::vector<uint8_t> out = {0x00, 0x03, 0x00, 0x00};
    zuv::mig::ParameterListWriter w(&out);
    w.open(zuv::mig::kPidVendorId);
    w.u8(vendor[0]);
    w.u8(vendor[1]);
    w.close();
    w.guid(zuv::mig::kPidParticipantGuid, kParticipantGuid);
    w.stringParameter(kPidName, "participant");
    // The framing is done by the writer, so any damage a test passes in lies inside the value and
    // the rest of the list can still be read.
    w.open(id);
    w.octets(value.data(), value.size());
    w.close();
    w.sentinel();
    return out;
}

// A CDR string's octets, padded to 4.
std::vector<uint8_t> cdrString(const std::string &text) {
    std::vector<uint8_t> out;
    zuv::mig::ParameterListWriter w(&out);
    // "role" becomes the length 5, counting the terminator, then its four characters, the
    // terminator and three octets of padding: 12 octets in all.
    w.string(text);
    w.align(4);
    return out;
}

// A property list announcing 1000 pairs and giving one.
std::vector<uint8_t> propertiesClaimingMoreThanGiven() {
    // 0x03e8 is 1000, lowest octet first. The one pair after it takes 8 octets for each string, so
    // the value is 20 octets long and ends far before the count is reached.
    std::vector<uint8_t> out = {0xe8, 0x03, 0x00, 0x00};
    for (const std::string &s : {std::string("p"), std::string("v")}) {
        const std::vector<uint8_t> c = cdrString(s);
        out.insert(out.end(), c.begin(), c.end());
    }
    return out;
}

TEST(DescribedParameters, ValuesThatDoNotHoldTogetherOrComeFromAnotherVendorAreSkippedAndCounted) {
    // Built from the library's own constant, so the test follows it if the id changes.
    const uint8_t ours[2] = {zuv::mig::kVendorId[0], zuv::mig::kVendorId[1]};
    const uint8_t another[2] = {0x01, 0x10};
    const std::vector<uint8_t> tooManyProperties = propertiesClaimingMoreThanGiven();
    std::vector<uint8_t> unterminated = cdrString("role");
    // Four octets of length and four characters put the terminator at index 8. The length still
    // says 5, but the last counted octet is no longer zero.
    unterminated[4 + 4] = 'x';  // the terminator overwritten
    struct Case {
        const char *name;
        std::vector<uint8_t> payload;
        bool roleRead;
    };
    // The first two cases carry the same value and parameter id, so only the vendor decides
    // whether the role name is read.
    const std::vector<Case> cases = {
        {"our vendor's role name", participantWith(ours, kPidRoleName, cdrString("role")), true},
        {"another vendor's parameter of the same id", participantWith(another, kPidRoleName, cdrString("role")), false},
        {"a string without its terminator", participantWith(ours, kPidRoleName, unterminated), false},
        {"a property count past its length", participantWith(ours, kPidPropertyList, tooManyProperties), false},
    };
    for (const Case &c : cases) {
        // The counter keeps running from case to case, so each one checks the difference and not
        // the value.
        const uint64_t skippedBefore = skippedDescribedParameters();
        ParticipantAnnouncement back;
        ASSERT_TRUE(decodeParticipant(c.payload.data(), c.payload.size(), &back)) << c.name;
        // The name is read whichever vendor sent the list, and it must survive the parameter that
        // is skipped after it.
        EXPECT_EQ(back.name, std::optional<std::string>("participant")) << c.name << ": the announcement stays";
        EXPECT_EQ(back.roleName.has_value(), c.roleRead) << c.name;
        // Holds in all cases: three carry no property list, and the fourth has one that is skipped
        // whole, including the one pair it does give.
        EXPECT_TRUE(back.properties.empty()) << c.name;
        // Each case adds exactly one parameter to a good list, so either the role name is read and
        // nothing is counted, or one skip is.
        EXPECT_EQ(skippedDescribedParameters() - skippedBefore, c.roleRead ? 0u : 1u) << c.name;
    }
}

// A writer's announcement from the vendor with one parameter more, whose
// header claims the length given (its value maybe shorter).
std::vector<uint8_t> writerWith(const uint8_t vendor[2], uint16_t id, const std::vector<uint8_t> &value,
                                uint16_t length) {
    std::vector<uint8_t> out = {0x00, 0x03, 0x00, 0x00};
    zuv::mig::ParameterListWriter w(&out);
    w.open(zuv::mig::kPidVendorId);
    w.u8(vendor[0]);
    w.u8(vendor[1]);
    w.close();
    w.guid(zuv::mig::kPidEndpointGuid, kWriter);
    w.stringParameter(zuv::mig::kPidTopicName, "T");
    w.stringParameter(zuv::mig::kPidTypeName, "X");
    w.stringParameter(kPidName, "writer");
    // Written by hand, low octets first, so that the length can differ from the value's real size,
    // as the last case below needs. The value must already be padded to four octets, since no
    // alignment follows.
    const uint8_t header[4] = {uint8_t(id), uint8_t(id >> 8), uint8_t(length), uint8_t(length >> 8)};
    out.insert(out.end(), header, header + 4);
    out.insert(out.end(), value.begin(), value.end());
    // The sentinel is added only when the length is true. With a larger one the claimed value runs
    // past the end of the payload, and nothing more is written.
    if (length == value.size()) w.sentinel();
    return out;
}

TEST(DescribedParameters, EndpointAnnouncementsSkipAndCountWhatDoesNotHoldTogetherAndRefuseWhatOverrunsTheList) {
    const uint8_t ours[2] = {zuv::mig::kVendorId[0], zuv::mig::kVendorId[1]};
    const uint8_t another[2] = {0x01, 0x10};
    const std::vector<uint8_t> tooManyProperties = propertiesClaimingMoreThanGiven();
    const std::vector<uint8_t> role = cdrString("role");
    const auto size = [](const std::vector<uint8_t> &v) { return uint16_t(v.size()); };
    struct Case {
        const char *name;
        std::vector<uint8_t> payload;
        bool accepted;
        bool roleRead;
        uint64_t skipped;
    };
    // In the last case the length 0xfff0 claims 65520 octets where 12 follow. The reader can't
    // tell where the next parameter starts, so the whole announcement is refused, and no skip is
    // counted.
    const std::vector<Case> cases = {
        {"our vendor's role name", writerWith(ours, kPidRoleName, role, size(role)), true, true, 0},
        {"another vendor's parameter of the same id", writerWith(another, kPidRoleName, role, size(role)), true, false,
         1},
        {"a property count past its length",
         writerWith(ours, kPidPropertyList, tooManyProperties, size(tooManyProperties)), true, false, 1},
        {"a parameter longer than the list", writerWith(ours, kPidRoleName, role, 0xfff0), false, false, 0},
    };
    for (const Case &c : cases) {
        const uint64_t skippedBefore = skippedDescribedParameters();
        EndpointAnnouncement back;
        ASSERT_EQ(decodeEndpoint(c.payload.data(), c.payload.size(), true, &back), c.accepted) << c.name;
        EXPECT_EQ(skippedDescribedParameters() - skippedBefore, c.skipped) << c.name;
        // After a refusal the test makes no claim about what is left in back.
        if (!c.accepted) continue;
        EXPECT_EQ(back.details.name, std::optional<std::string>("writer")) << c.name << ": the announcement stays";
        EXPECT_EQ(back.details.roleName.has_value(), c.roleRead) << c.name;
        EXPECT_TRUE(back.details.properties.empty()) << c.name;
    }
}

TEST(DescribedParameters, AnEndpointListWithoutItsVendorReadsNoVendorSpecificParameter) {
    EndpointAnnouncement e = announced(kWriter, true);
    // The list goes straight from its header to the endpoint guid, with no vendor id in it.
    std::vector<uint8_t> payload = {0x00, 0x03, 0x00, 0x00};
    zuv::mig::ParameterListWriter w(&payload);
    w.guid(zuv::mig::kPidEndpointGuid, kWriter);
    w.stringParameter(zuv::mig::kPidTopicName, "T");
    w.stringParameter(zuv::mig::kPidTypeName, "X");
    // The role name is specific to the vendor and is ignored when no vendor is known, while the
    // name after it is still read.
    w.stringParameter(kPidRoleName, "role");
    w.stringParameter(kPidName, "writer");
    w.sentinel();
    EndpointAnnouncement back;
    ASSERT_TRUE(decodeEndpoint(payload.data(), payload.size(), true, &back));
    EXPECT_EQ(back.details.name, std::optional<std::string>("writer"));
    EXPECT_FALSE(back.details.roleName.has_value());
}

TEST(DescribedParameters, TopicAnnouncementsCarryTheirNamesAndQosAndRefuseWhatDoesNotHoldTogether) {
    TopicAnnouncement t;
    // The object id must be one of a topic for decodeTopic to accept the announcement, as the
    // writer's id further down shows.
    t.guid = PRESGuid{1, 2, 3, 0x0000010a};
    t.topicName = "T";
    t.typeName = "X";
    t.durability = 1;
    t.reliability = 2;
    t.transportPriority = 7;
    t.lifespan = ZUVNtpTime{3, 0};
    t.historyKind = 1;
    t.maxSamples = 20;
    t.ownership = 1;
    t.livelinessAssertions = 5;
    t.destinationOrderScope = 1;
    t.topicData = octets("td");
    // The representations are a list of 16-bit ids, and their order is checked as well as their
    // values.
    t.representations = {0, 2};
    const std::vector<uint8_t> payload = encodeTopic(t);
    TopicAnnouncement back;
    ASSERT_TRUE(decodeTopic(payload.data(), payload.size(), &back));
    EXPECT_EQ(back.guid.objectId, 0x0000010au);
    EXPECT_EQ(back.topicName, "T");
    EXPECT_EQ(back.typeName, "X");
    EXPECT_EQ(back.durability, 1);
    EXPECT_EQ(back.reliability, 2);
    EXPECT_EQ(back.transportPriority, 7);
    EXPECT_EQ(back.lifespan.sec, 3);
    EXPECT_EQ(back.historyKind, 1);
    EXPECT_EQ(back.maxSamples, 20);
    EXPECT_EQ(back.ownership, 1);
    EXPECT_EQ(back.livelinessAssertions, 5);
    EXPECT_EQ(back.destinationOrderScope, 1);
    EXPECT_EQ(back.topicData, octets("td"));
    EXPECT_EQ(back.representations, (std::vector<int16_t>{0, 2}));

    // The sentinel is the last four octets. Without it the end of the list can't be told from a
    // cut, so decoding refuses it although all members are there.
    std::vector<uint8_t> cut(payload.begin(), payload.end() - 4);  // no sentinel
    EXPECT_FALSE(decodeTopic(cut.data(), cut.size(), &back));
    TopicAnnouncement notTopic = t;
    // encodeTopic writes the id as given; the refusal comes from decodeTopic.
    notTopic.guid.objectId = 0x00000102;  // a writer's id
    const std::vector<uint8_t> writerKeyed = encodeTopic(notTopic);
    EXPECT_FALSE(decodeTopic(writerKeyed.data(), writerKeyed.size(), &back));
    std::vector<uint8_t> badKind = payload;
    // The durability parameter's kind, past anything it may be.
    for (size_t at = 4; at + 8 <= badKind.size(); at += 4) {
        // A parameter starts with two octets of id and two of length, low octet first, so this
        // looks for the durability id with a length of 4. The walk starts after the list's header
        // and goes four octets at a time, as parameters are aligned to 4.
        if (badKind[at] == zuv::mig::kPidDurability && badKind[at + 1] == 0 && badKind[at + 2] == 4) {
            // The value begins four octets after the parameter's start, and its low octet is the
            // first, so the kind becomes 9. Unlike a described member that is skipped, a kind out
            // of range makes decodeTopic refuse the whole announcement.
            badKind[at + 4] = 9;
            break;
        }
    }
    EXPECT_FALSE(decodeTopic(badKind.data(), badKind.size(), &back));
}

}  // namespace
