// Base64 text: the standard vectors, round trips of every remainder, and
// the texts a strict decoder refuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "qolvcore/osapi.h"
#include "qolvcore/osapi_base64.h"
#include "test_support.h"

namespace {

// The size is passed apart from the data, so octets that hold zero bytes go in whole. The text is
// copied before its block is released. A null result records a failure and continues as an empty
// string.
std::string encode(const std::string &octets) {
    char *text = ZUVOsapiUtility_base64Encode(octets.data(), uint32_t(octets.size()), 0);
    EXPECT_NE(text, nullptr);
    std::string result = text != nullptr ? text : "";
    ZUVOsapiHeap_freeString(text);
    return result;
}

// A refusal returns before octets is touched, which lets the refusal test look for its own marker
// text afterwards. On success the reported length bounds the copy, not a terminator, so decoded
// zero bytes survive.
bool decode(const char *text, std::string *octets) {
    unsigned char *buffer = nullptr;
    uint32_t length = 0;
    if (!ZUVOsapiUtility_base64DecodeChars(&buffer, &length, text)) return false;
    octets->assign(reinterpret_cast<const char *>(buffer), length);
    ZUVOsapiHeap_freeString(buffer);
    return true;
}

TEST(OsapiBase64, EncodesTheStandardVectorsAndDecodesThemBack) {
    qolvtest::HeapCheck heap;
    const struct {
        const char *octets;
        const char *text;
    } rows[] = {{"", ""},
                {"f", "Zg=="},
                {"fo", "Zm8="},
                {"foo", "Zm9v"},
                {"foob", "Zm9vYg=="},
                {"fooba", "Zm9vYmE="},
                {"foobar", "Zm9vYmFy"}};
    // For "fo" the 16 bits fill three symbols once two zero bits are added, and one '=' completes
    // the group of four.
    for (const auto &row : rows) {
        EXPECT_EQ(encode(row.octets), row.text);
        std::string back;
        ASSERT_TRUE(decode(row.text, &back)) << row.text;
        EXPECT_EQ(back, row.octets);
    }
}

TEST(OsapiBase64, BinaryOctetsRoundTripWithTheWholeAlphabet) {
    qolvtest::HeapCheck heap;
    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(char(i));
    const std::string text = encode(all);
    EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    // 256 octets make 86 groups, so the 344 characters must come out as one unbroken line.
    EXPECT_EQ(text.find('\n'), std::string::npos);
    std::string back;
    ASSERT_TRUE(decode(text.c_str(), &back));
    EXPECT_EQ(back, all);
    // The 16 bits split into 111110, 111111 and 1111 padded to 111100: values 62, 63 and 60, which
    // are '+', '/' and '8'.
    EXPECT_EQ(encode(std::string("\xfb\xff", 2)), "+/8=");
}

TEST(OsapiBase64, RefusesTextsThatAreNotStrictBase64) {
    qolvtest::HeapCheck heap;
    // "Zh==" differs from the valid "Zg==" only in bits that carry no data: 'h' is 100001, and its
    // last four bits must be zero when a single octet is encoded.
    const char *refused[] = {
        "Zg",        // not a multiple of four
        "Zg=",       // short padding
        "Z===",      // too much padding
        "Zg==Zg==",  // padding before the end
        "Zm9v\n",    // line break
        "Zm-v",      // URL-safe alphabet
        "Zm9 ",      // blank
        "Zh==",      // padding bits set
        "Zm9=Zm9v",  // padding in the middle
        "Zm8=====",  // padding only group
    };
    for (const char *text : refused) {
        std::string out = "unchanged";
        EXPECT_FALSE(decode(text, &out)) << text;
        EXPECT_EQ(out, "unchanged");
    }
    unsigned char *buffer = nullptr;
    uint32_t length = 0;
    EXPECT_FALSE(ZUVOsapiUtility_base64DecodeChars(&buffer, &length, nullptr));
}

}  // namespace
