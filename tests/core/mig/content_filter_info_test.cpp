// The content-filter info a writer's DATA carries: a reader finds what the
// writer decided for its own filter by the filter's signature, and trusts
// nothing from an info that does not hold together.
#include <gtest/gtest.h>

#include <vector>

#include "mig/content_filter_info.h"

namespace {

using zuv::mig::FilterInfoVerdict;
using zuv::mig::FilterResult;

const zuv::mig::FilterSignature kAboveFive = zuv::mig::filterSignatureOf("DDSSQL", "x > %0", {"5"});
const zuv::mig::FilterSignature kAboveSeven = zuv::mig::filterSignatureOf("DDSSQL", "x > %0", {"7"});

TEST(ContentFilterInfo, SignaturesTellFiltersApartByClassExpressionAndParameters) {
    EXPECT_NE(kAboveFive, kAboveSeven);
    EXPECT_NE(kAboveFive, zuv::mig::filterSignatureOf("OTHER", "x > %0", {"5"}));
    // If the expression and parameters were simply joined, "x > %0" with "5" and "x > %05" without
    // parameters would give the same text.
    EXPECT_NE(kAboveFive, zuv::mig::filterSignatureOf("DDSSQL", "x > %05", {}));
    EXPECT_EQ(kAboveFive, zuv::mig::filterSignatureOf("DDSSQL", "x > %0", {"5"}));
}

TEST(ContentFilterInfo, AReaderFindsTheWritersResultForItsOwnFilter) {
    std::vector<FilterResult> results;
    // Forty fillers push the two real results to positions 40 and 41, beyond the first 32 result
    // bits, so the search must find the right bit in a second word. Every third filler passes: 33
    // does, 34 does not.
    for (int i = 0; i < 40; ++i) {
        results.push_back(FilterResult{zuv::mig::filterSignatureOf("C", "e", {std::to_string(i)}), i % 3 == 0});
    }
    results.push_back(FilterResult{kAboveFive, false});
    results.push_back(FilterResult{kAboveSeven, true});
    const std::vector<uint8_t> info = zuv::mig::encodeContentFilterInfo(results);
    ASSERT_EQ(info.size() % 4, 0u);
    EXPECT_EQ(zuv::mig::verdictInContentFilterInfo(info.data(), info.size(), true, kAboveFive),
              FilterInfoVerdict::kFilteredOut);
    EXPECT_EQ(zuv::mig::verdictInContentFilterInfo(info.data(), info.size(), true, kAboveSeven),
              FilterInfoVerdict::kPassed);
    EXPECT_EQ(zuv::mig::verdictInContentFilterInfo(info.data(), info.size(), true, results[33].signature),
              FilterInfoVerdict::kPassed);
    EXPECT_EQ(zuv::mig::verdictInContentFilterInfo(info.data(), info.size(), true, results[34].signature),
              FilterInfoVerdict::kFilteredOut);
    // A filter the writer did not list must not look rejected: the answer is kNotFiltered, not
    // kFilteredOut.
    EXPECT_EQ(zuv::mig::verdictInContentFilterInfo(info.data(), info.size(), true,
                                                   zuv::mig::filterSignatureOf("DDSSQL", "x > %0", {"6"})),
              FilterInfoVerdict::kNotFiltered);
}

TEST(ContentFilterInfo, AnInfoThatDoesNotHoldTogetherDecidesNothing) {
    // With one result the info is a word count, one word of result bits, a signature count at
    // octet 8 and the signature from octet 12. Each case below breaks one of these.
    const std::vector<uint8_t> info = zuv::mig::encodeContentFilterInfo({FilterResult{kAboveFive, true}});
    // Cut short, a count of words or signatures past the value, more
    // signatures than result bits.
    const std::vector<uint8_t> shortened(info.begin(), info.end() - 4);
    std::vector<uint8_t> manyWords = info;
    // Claims 255 result words, 1020 octets, which the value does not hold.
    manyWords[0] = 0xff;
    std::vector<uint8_t> manySignatures = info;
    manySignatures[8] = 2;
    // With no results there is no word of bits, so the signature count moves up to octet 4. It
    // then claims one signature, and the one appended is complete: only its result bit is missing.
    std::vector<uint8_t> beyondBits = zuv::mig::encodeContentFilterInfo({});
    beyondBits[4] = 1;  // one signature, no result word
    beyondBits.insert(beyondBits.end(), info.begin() + 12, info.end());
    const std::vector<const std::vector<uint8_t> *> bad = {&shortened, &manyWords, &manySignatures, &beyondBits};
    for (const std::vector<uint8_t> *b : bad) {
        EXPECT_EQ(zuv::mig::verdictInContentFilterInfo(b->data(), b->size(), true, kAboveFive),
                  FilterInfoVerdict::kNotFiltered);
    }
    EXPECT_EQ(zuv::mig::verdictInContentFilterInfo(nullptr, 0, true, kAboveFive), FilterInfoVerdict::kNotFiltered);
}

}  // namespace
