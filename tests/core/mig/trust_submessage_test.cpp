// The secure framing submessages: the octets written for a known prefix,
// body and postfix in both byte orders, what is read back, and a table of
// malformed or short inputs each refused without moving the window.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "qolvcore/mig_trust_submessage.h"

namespace {

// The field values differ from one another, so a field written or read in another's place fails a
// comparison instead of matching by chance.
const uint8_t kKind[4] = {0, 0, 0, 4};
const uint8_t kKeyId[4] = {0xa1, 0xa2, 0xa3, 0xa4};
const uint8_t kSession[4] = {0, 0, 0, 7};
const uint8_t kIv[8] = {1, 2, 3, 4, 5, 6, 7, 8};
const uint8_t kTag[16] = {0xf0, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7,
                          0xf8, 0xf9, 0xfa, 0xfb, 0xfc, 0xfd, 0xfe, 0xff};
// An RTPS message header: four magic octets, two for the version, two for the vendor and a
// twelve-octet GUID prefix, 20 in all.
const uint8_t kRtpsHeader[20] = {'R', 'T', 'P', 'S', 2, 3, 0x01, 0x02, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// The stream borrows the vector's storage, so the vector must outlive it and must not reallocate
// while it is in use. An empty vector gives a window of zero octets.
MIGRtpsTrustStream streamOf(std::vector<uint8_t> *b) { return {b->data(), uint32_t(b->size())}; }

// Prefix, body of five octets and postfix, as the plug-in frames one
// submessage.
std::vector<uint8_t> framed(bool little) {
    std::vector<uint8_t> b(200);
    MIGRtpsTrustStream s = streamOf(&b);
    const uint8_t content[5] = {'h', 'e', 'l', 'l', 'o'};
    // These are EXPECT and not ASSERT because gtest's fatal assertions work only in functions
    // returning void, and this one returns the octets.
    EXPECT_TRUE(
        MIGRtpsTrustSubmessage_serializePrefix(&s, MIG_RTPS_SEC_PREFIX, kKind, kKeyId, kSession, kIv, 0, little));
    EXPECT_TRUE(MIGRtpsTrustSubmessage_serializeBody(&s, content, 5, little));
    EXPECT_TRUE(MIGRtpsTrustSubmessage_serializePostfix(&s, MIG_RTPS_SEC_POSTFIX, kTag, little));
    // What is left of the window tells how much was written: 200 less the 136 remaining gives 64
    // octets, so later tests can slice the result by fixed offsets.
    b.resize(b.size() - s.remaining);
    return b;
}

TEST(TrustSubmessage, FramesAndReadsBackInBothByteOrders) {
    for (bool little : {true, false}) {
        std::vector<uint8_t> b = framed(little);
        // Prefix: 4 header octets and 20 of content. Body: 4 of header, 4 of length, 5 of content
        // and 3 of padding to a multiple of four. Postfix: 4 of header, 16 of tag and a 4-octet
        // count. The assertion is fatal because the lines below index into the vector.
        ASSERT_EQ(b.size(), 24u + 16u + 24u) << little;
        // A submessage header is an id, a flags octet whose low bit marks little-endian, and a
        // 16-bit length in that byte order. The length leaves out the header itself, hence 20 for
        // a 24-octet prefix.
        const std::vector<uint8_t> prefixHeader =
            little ? std::vector<uint8_t>{0x31, 0x01, 20, 0} : std::vector<uint8_t>{0x31, 0x00, 0, 20};
        EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 4), prefixHeader);
        EXPECT_EQ(0, std::memcmp(b.data() + 4, kKind, 4));
        EXPECT_EQ(0, std::memcmp(b.data() + 8, kKeyId, 4));
        // The content's length is big-endian in both byte orders.
        const std::vector<uint8_t> bodyStart = little ? std::vector<uint8_t>{0x30, 0x01, 12, 0, 0, 0, 0, 5}
                                                      : std::vector<uint8_t>{0x30, 0x00, 0, 12, 0, 0, 0, 5};
        EXPECT_EQ(std::vector<uint8_t>(b.begin() + 24, b.begin() + 32), bodyStart);
        // The postfix starts at 24 + 16 = 40, so its id stands there.
        EXPECT_EQ(b[40], 0x32);

        // The three reads share one stream and must follow the order of writing, since each leaves
        // the window at the start of the next submessage.
        MIGRtpsTrustStream s = streamOf(&b);
        MIGRtpsTrustPrefix prefix{};
        ASSERT_TRUE(MIGRtpsTrustSubmessage_deserializePrefix(&s, MIG_RTPS_SEC_PREFIX, &prefix));
        EXPECT_EQ(0, std::memcmp(prefix.keyId, kKeyId, 4));
        EXPECT_EQ(0, std::memcmp(prefix.sessionId, kSession, 4));
        EXPECT_EQ(0, std::memcmp(prefix.ivSuffix, kIv, 8));
        EXPECT_EQ(prefix.extensionLength, 0u);
        const uint8_t *content = nullptr;
        uint32_t length = 0;
        ASSERT_TRUE(MIGRtpsTrustSubmessage_deserializeBody(&s, &content, &length));
        // The length read back is 5, not the padded 8, so padding never reaches the caller as
        // content.
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(content), length), "hello");
        uint8_t tag[16] = {};
        ASSERT_TRUE(MIGRtpsTrustSubmessage_deserializePostfix(&s, MIG_RTPS_SEC_POSTFIX, tag));
        EXPECT_EQ(0, std::memcmp(tag, kTag, 16));
        // Reading consumed exactly what was written, including the body's padding and the
        // postfix's count.
        EXPECT_EQ(s.remaining, 0u);
    }
}

TEST(TrustSubmessage, WritingRefusesWhatDoesNotFitOrIsNotItsKind) {
    std::vector<uint8_t> b(64);
    struct Case {
        const char *what;
        uint32_t room;
        // A plain function pointer is enough because the lambdas capture nothing: the constants
        // they use have namespace scope.
        int (*write)(MIGRtpsTrustStream *);
    };
    const Case cases[] = {
        {"prefix one octet short", 23,
         [](MIGRtpsTrustStream *s) {
             return MIGRtpsTrustSubmessage_serializePrefix(s, MIG_RTPS_SEC_PREFIX, kKind, kKeyId, kSession, kIv, 0, 1);
         }},
        {"prefix with a postfix id", 64,
         [](MIGRtpsTrustStream *s) {
             return MIGRtpsTrustSubmessage_serializePrefix(s, MIG_RTPS_SEC_POSTFIX, kKind, kKeyId, kSession, kIv, 0, 1);
         }},
        {"prefix extension not aligned", 64,
         [](MIGRtpsTrustStream *s) {
             // There is room for 24 + 3 octets and the id is a prefix's, so the extension length
             // of 3, not a multiple of four, is the one thing wrong.
             return MIGRtpsTrustSubmessage_serializePrefix(s, MIG_RTPS_SRTPS_PREFIX, kKind, kKeyId, kSession, kIv, 3,
                                                           1);
         }},
        {"prefix extension negative", 64,
         [](MIGRtpsTrustStream *s) {
             // -4 is a multiple of four, so an alignment check alone would let it through; the
             // sign has to be refused as well.
             return MIGRtpsTrustSubmessage_serializePrefix(s, MIG_RTPS_SRTPS_PREFIX, kKind, kKeyId, kSession, kIv, -4,
                                                           1);
         }},
        {"postfix one octet short", 23,
         [](MIGRtpsTrustStream *s) {
             return MIGRtpsTrustSubmessage_serializePostfix(s, MIG_RTPS_SRTPS_POSTFIX, kTag, 1);
         }},
        {"postfix with a prefix id", 64,
         [](MIGRtpsTrustStream *s) {
             return MIGRtpsTrustSubmessage_serializePostfix(s, MIG_RTPS_SEC_PREFIX, kTag, 1);
         }},
        {"body padding does not fit", 14,
         [](MIGRtpsTrustStream *s) {
             // Header, length word and content need 4 + 4 + 5 = 13 octets and would fit in 14, but
             // the three octets of padding bring the total to 16.
             const uint8_t c[5] = {};
             return MIGRtpsTrustSubmessage_serializeBody(s, c, 5, 1);
         }},
        {"body longer than a submessage holds", 64,
         [](MIGRtpsTrustStream *s) {
             // One octet of storage suffices because the call must refuse before it reads any
             // content. 70000 is also more than a 16-bit submessage length can express.
             const uint8_t c[1] = {};
             return MIGRtpsTrustSubmessage_serializeBody(s, c, 70000, 1);
         }},
        {"info source from a non-RTPS header", 64,
         [](MIGRtpsTrustStream *s) {
             // The remaining octets are zero and the size is right, so the fourth magic letter is
             // what sets this header apart.
             const uint8_t h[20] = {'R', 'T', 'P', 'X'};
             return MIGRtpsTrustSubmessage_serializeInfoSrcFromRtpsBuffer(s, h, 20, 1);
         }},
    };
    for (const Case &c : cases) {
        // Each case gets a fresh window over the same buffer, narrowed to its own room. Both
        // position and remaining are checked afterwards, so a refused write must leave the caller
        // able to go on from the same place.
        MIGRtpsTrustStream s{b.data(), c.room};
        EXPECT_FALSE(c.write(&s)) << c.what;
        EXPECT_EQ(s.position, b.data()) << c.what;
        EXPECT_EQ(s.remaining, c.room) << c.what;
    }
}

TEST(TrustSubmessage, ReadingRefusesMalformedAndShortInputsWithoutMoving) {
    struct Case {
        const char *what;
        std::vector<uint8_t> octets;
    };
    // The little-endian form puts the low octet of each submessage length at offset 2, which is
    // why the cases below patch that index.
    const std::vector<uint8_t> good = framed(true);
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + long(n)); };
    auto changed = [&](size_t at, uint8_t v) {
        std::vector<uint8_t> b = good;
        b[at] = v;
        return b;
    };
    // The good prefix announces 20 octets. Cutting at 23 leaves 19 of them, a length of 200 runs
    // past the 60 octets after the header, and 16 is less than the fixed fields need. The last
    // case is a well-formed body, refused for its id.
    const Case prefixCases[] = {
        {"empty", {}},
        {"three octets", cut(3)},
        {"header only", cut(4)},
        {"crypto header cut", cut(23)},
        {"announced length beyond the buffer", changed(2, 200)},
        {"announced length below the crypto header", changed(2, 16)},
        {"a body where the prefix should be", std::vector<uint8_t>(good.begin() + 24, good.end())},
    };
    for (const Case &c : prefixCases) {
        std::vector<uint8_t> b = c.octets;
        MIGRtpsTrustStream s = streamOf(&b);
        MIGRtpsTrustPrefix prefix{};
        EXPECT_FALSE(MIGRtpsTrustSubmessage_deserializePrefix(&s, MIG_RTPS_SEC_PREFIX, &prefix)) << c.what;
        EXPECT_EQ(s.remaining, b.size()) << c.what;
    }
    // A copy of the body alone, so offsets count from its header: 2 is the submessage length, 4 to
    // 7 the big-endian content length, and the content starts at 8.
    const std::vector<uint8_t> body(good.begin() + 24, good.begin() + 40);
    auto bodyChanged = [&](size_t at, uint8_t v) {
        std::vector<uint8_t> b = body;
        b[at] = v;
        return b;
    };
    // The submessage length is 12, of which 4 are the length word, so at most 8 octets of content
    // can be claimed and 13 is too many. Setting offset 4 to 0x80 claims 0x80000005 octets. A
    // submessage length of 3 cannot hold the length word, and the cut at 10 leaves two of the five
    // content octets.
    const Case bodyCases[] = {
        {"content length beyond the submessage", bodyChanged(7, 13)},
        {"content length huge", bodyChanged(4, 0x80)},
        {"submessage shorter than its length word", bodyChanged(2, 3)},
        {"cut inside the content", std::vector<uint8_t>(body.begin(), body.begin() + 10)},
    };
    for (const Case &c : bodyCases) {
        std::vector<uint8_t> b = c.octets;
        MIGRtpsTrustStream s = streamOf(&b);
        const uint8_t *content = nullptr;
        uint32_t length = 0;
        EXPECT_FALSE(MIGRtpsTrustSubmessage_deserializeBody(&s, &content, &length)) << c.what;
        EXPECT_EQ(s.remaining, b.size()) << c.what;
    }
    // Within the postfix the tag takes offsets 4 to 19 and the receiver tag count 20 to 23.
    const std::vector<uint8_t> postfix(good.begin() + 40, good.end());
    auto postfixChanged = [&](size_t at, uint8_t v) {
        std::vector<uint8_t> b = postfix;
        b[at] = v;
        return b;
    };
    // The good postfix ends right after its count, so any count but zero announces tags that are
    // not there. A length of 12 is less than the 16-octet tag, and the cut at 12 leaves 8 octets
    // of it. The last case changes nothing but the id.
    const Case postfixCases[] = {
        {"receiver tags announced but absent", postfixChanged(23, 1)},
        {"receiver tag count huge", postfixChanged(20, 0xff)},
        {"shorter than a tag", postfixChanged(2, 12)},
        {"cut in the tag", std::vector<uint8_t>(postfix.begin(), postfix.begin() + 12)},
        {"an SRTPS postfix where a SEC one is read", postfixChanged(0, MIG_RTPS_SRTPS_POSTFIX)},
    };
    for (const Case &c : postfixCases) {
        std::vector<uint8_t> b = c.octets;
        MIGRtpsTrustStream s = streamOf(&b);
        uint8_t tag[16] = {};
        EXPECT_FALSE(MIGRtpsTrustSubmessage_deserializePostfix(&s, MIG_RTPS_SEC_POSTFIX, tag)) << c.what;
        EXPECT_EQ(s.remaining, b.size()) << c.what;
    }
}

TEST(TrustSubmessage, SkipsToASubmessageAndChecksTheInfoSource) {
    std::vector<uint8_t> b(100);
    MIGRtpsTrustStream w = streamOf(&b);
    ASSERT_TRUE(MIGRtpsTrustSubmessage_serializeInfoSrcFromRtpsBuffer(&w, kRtpsHeader, 20, 1));
    ASSERT_TRUE(MIGRtpsTrustSubmessage_serializePostfix(&w, MIG_RTPS_SRTPS_POSTFIX, kTag, 1));
    b.resize(b.size() - w.remaining);

    MIGRtpsTrustStream s = streamOf(&b);
    ASSERT_TRUE(MIGRtpsTrustSubmessage_skipToSubmessage(&s, MIG_RTPS_SRTPS_POSTFIX));
    // The 24 octets left are the whole postfix, so skipping stops in front of the submessage's
    // header and a deserialize call can follow.
    EXPECT_EQ(s.remaining, 24u);
    MIGRtpsTrustStream none = streamOf(&b);
    // No SEC body was written, so the search runs through the whole buffer, and its failure must
    // leave the window at the start.
    EXPECT_FALSE(MIGRtpsTrustSubmessage_skipToSubmessage(&none, MIG_RTPS_SEC_BODY));
    EXPECT_EQ(none.remaining, b.size());

    MIGRtpsTrustStream info = streamOf(&b);
    ASSERT_TRUE(MIGRtpsTrustSubmessage_validateInfoSrc(&info, kRtpsHeader, 20));
    // Validation consumes the info source submessage and leaves the window on the postfix behind
    // it.
    EXPECT_EQ(info.remaining, 24u);
    uint8_t otherSource[20];
    std::memcpy(otherSource, kRtpsHeader, 20);
    // Flipping one bit turns the last octet of the GUID prefix from 12 into 13. The magic, version
    // and vendor still match, so the comparison must reach the final octet to refuse it.
    otherSource[19] ^= 1;
    MIGRtpsTrustStream other = streamOf(&b);
    EXPECT_FALSE(MIGRtpsTrustSubmessage_validateInfoSrc(&other, otherSource, 20));
    EXPECT_EQ(other.remaining, b.size());
}

}  // namespace
