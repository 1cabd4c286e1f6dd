// A reader's content-filter property in its discovery data: read back
// whole, and skipped (the reader still known, its filter not trusted) when
// its strings or its parameter count reach past the parameter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "disc/discovery_data.h"

namespace {

using zuv::disc::ContentFilterProperty;
using zuv::disc::EndpointAnnouncement;

const PRESGuid kFilteringReader{0x0a0b0c0d, 0x01020304, 0x05060708, 0x00000207};

EndpointAnnouncement filteredReader() {
    EndpointAnnouncement e;
    e.guid = kFilteringReader;
    // The participant shares the reader's first three guid words and differs only in the object
    // id.
    e.participant = PRESGuid{kFilteringReader.hostId, kFilteringReader.appId, kFilteringReader.instanceId, 0x1c1};
    e.writer = false;
    e.topicName = "Square";
    e.typeName = "shapes::Shape";
    // The quotes around RED are part of the parameter's text, so the search for it below must
    // include them.
    e.contentFilter = ContentFilterProperty{"BigSquares", "Square", "DDSSQL", "x > %0 AND color = %1", {"5", "'RED'"}};
    return e;
}

// Where the octets of text (with its terminator) start in the payload.
size_t offsetOf(const std::vector<uint8_t> &payload, const std::string &text) {
    // The terminator is part of the search, so a longer string that merely begins with the text
    // doesn't match. When nothing matches, the result is the payload's size, which the writer test
    // uses as "absent".
    const auto at = std::search(payload.begin(), payload.end(), text.c_str(), text.c_str() + text.size() + 1);
    return size_t(at - payload.begin());
}

void putLittle32(std::vector<uint8_t> &payload, size_t at, uint32_t value) {
    // Lowest octet first: 1000000 is 0x000F4240 and is stored as 40 42 0f 00.
    for (int i = 0; i < 4; ++i) payload[at + size_t(i)] = uint8_t(value >> (8 * i));
}

TEST(ContentFilterProperty, AReadersFilterIsReadBackWhole) {
    const EndpointAnnouncement e = filteredReader();
    const std::vector<uint8_t> payload = zuv::disc::encodeEndpoint(e);
    EndpointAnnouncement back;
    ASSERT_TRUE(zuv::disc::decodeEndpoint(payload.data(), payload.size(), false, &back));
    // Stops the test here if the filter is absent, since the lines below dereference the optional.
    ASSERT_TRUE(back.contentFilter.has_value());
    EXPECT_EQ(*back.contentFilter, *e.contentFilter);
    EXPECT_EQ(back.contentFilter->signature(), e.contentFilter->signature());
}

TEST(ContentFilterProperty, OneThatDoesNotHoldTogetherIsSkippedAndTheReaderStillKnown) {
    struct Case {
        const char *name;
        // Edits a valid payload in place without changing its size, so the surrounding list stays
        // well formed and only the filter's inside is wrong.
        std::function<void(std::vector<uint8_t> &)> damage;
    };
    // A string's length sits in the four octets before its first character, hence the offsets of
    // -4. It counts the terminator: the expression has 21 characters and a length of 22. A length
    // of 3 would end the string at '>', which isn't a zero.
    const std::vector<Case> cases = {
        {"the expression's length reaches past the parameter",
         [](std::vector<uint8_t> &p) { putLittle32(p, offsetOf(p, "x > %0 AND color = %1") - 4, 0x7ffffff0u); }},
        {"the expression's length stops short of its terminator",
         [](std::vector<uint8_t> &p) { putLittle32(p, offsetOf(p, "x > %0 AND color = %1") - 4, 3); }},
        {"the parameter count reaches past the parameter",
         [](std::vector<uint8_t> &p) {
             // The count follows the expression's 22 octets and 2 of padding.
             putLittle32(p, offsetOf(p, "x > %0 AND color = %1") + 24, 1000000);
         }},
        {"the last parameter's length reaches past the parameter",
         [](std::vector<uint8_t> &p) { putLittle32(p, offsetOf(p, "'RED'") - 4, 64); }},
        {"the class name is empty", [](std::vector<uint8_t> &p) {
             const size_t at = offsetOf(p, "DDSSQL");
             putLittle32(p, at - 4, 1);  // "" and then five octets of padding
             std::memset(&p[at], 0, 7);
         }}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Encoded afresh for each case, so one case's damage doesn't carry into the next.
        std::vector<uint8_t> payload = zuv::disc::encodeEndpoint(filteredReader());
        c.damage(payload);
        EndpointAnnouncement back;
        // Decoding must succeed in spite of the damage; only the filter is missing afterwards, and
        // the topic name is still read.
        ASSERT_TRUE(zuv::disc::decodeEndpoint(payload.data(), payload.size(), false, &back));
        EXPECT_FALSE(back.contentFilter.has_value());
        EXPECT_EQ(back.topicName, "Square");
    }
}

TEST(ContentFilterProperty, AWritersAnnouncementCarriesNone) {
    // The filter stays set in the announcement, so its absence from the payload comes from the
    // encoder, which leaves it out for a writer.
    EndpointAnnouncement e = filteredReader();
    e.writer = true;
    e.guid.objectId = 0x00000202;
    const std::vector<uint8_t> payload = zuv::disc::encodeEndpoint(e);
    // A result equal to the payload's size means the expression was not found.
    EXPECT_EQ(offsetOf(payload, "x > %0 AND color = %1"), payload.size());
}

}  // namespace
