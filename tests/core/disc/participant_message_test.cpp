// The participant message that carries liveliness: what a peer sends is
// read (either byte order, with or without data octets), what this side
// writes is what peers expect, and a payload too short or not CDR is
// refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "disc/participant_message.h"

namespace {

using zuv::disc::decodeParticipantMessage;
using zuv::disc::encodeParticipantMessage;
using zuv::disc::ParticipantMessage;

const zuv::mig::GuidPrefix kPrefix = {0x01, 0x10, 0x33, 0x6f, 0x27, 0x1f, 0x33, 0xb1, 0x08, 0x31, 0x61, 0x9a};

TEST(ParticipantMessage, ReadsWhatPeersSend) {
    struct Case {
        const char *what;
        std::vector<uint8_t> payload;
        uint32_t kind;
    };
    const Case cases[] = {
        // As a peer sends its automatic assertion: one data octet.
        {"little-endian, one data octet",
         {0x00, 0x01, 0x00, 0x00, 0x01, 0x10, 0x33, 0x6f, 0x27, 0x1f, 0x33, 0xb1, 0x08, 0x31,
          0x61, 0x9a, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
         zuv::disc::kAutomaticLivelinessUpdate},
        {"big-endian, no data",
         {0x00, 0x00, 0x00, 0x00, 0x01, 0x10, 0x33, 0x6f, 0x27, 0x1f, 0x33, 0xb1,
          0x08, 0x31, 0x61, 0x9a, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00},
         zuv::disc::kManualLivelinessUpdate},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ParticipantMessage m;
        ASSERT_TRUE(decodeParticipantMessage(c.payload.data(), c.payload.size(), &m));
        EXPECT_EQ(m.prefix, kPrefix);
        EXPECT_EQ(m.kind, c.kind);
    }
}

TEST(ParticipantMessage, WritesLittleEndianWithTheKindBigEndianAndNoData) {
    ParticipantMessage m;
    m.prefix = kPrefix;
    m.kind = zuv::disc::kManualLivelinessUpdate;
    const std::vector<uint8_t> expected = {0x00, 0x01, 0x00, 0x00, 0x01, 0x10, 0x33, 0x6f, 0x27, 0x1f, 0x33, 0xb1,
                                           0x08, 0x31, 0x61, 0x9a, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(encodeParticipantMessage(m), expected);
    // Its key hash is the prefix then the kind.
    const PRESGuid key = zuv::disc::participantMessageKey(m);
    EXPECT_EQ(key.hostId, 0x0110336fu);
    EXPECT_EQ(key.objectId, 2u);
}

TEST(ParticipantMessage, RefusesWhatIsNotOne) {
    const std::vector<uint8_t> shortOne = {0x00, 0x01, 0x00, 0x00, 0x01, 0x10, 0x33};
    const std::vector<uint8_t> parameterList = {0x00, 0x03, 0x00, 0x00, 0x01, 0x10, 0x33, 0x6f, 0x27, 0x1f,
                                                0x33, 0xb1, 0x08, 0x31, 0x61, 0x9a, 0x00, 0x00, 0x00, 0x01};
    ParticipantMessage m;
    EXPECT_FALSE(decodeParticipantMessage(shortOne.data(), shortOne.size(), &m));
    EXPECT_FALSE(decodeParticipantMessage(parameterList.data(), parameterList.size(), &m));
    EXPECT_FALSE(decodeParticipantMessage(nullptr, 0, &m));
}

}  // namespace
