// The content-filter info of a DATA and the filter signatures it names.
#include "mig/content_filter_info.h"

#include "mig/parameter_list.h"
#include "qolvcore/cdr_md5.h"

namespace zuv::mig {

namespace {

// Names a filter by a 16-octet MD5 signature, writes a sample's per-filter results as an inline
// parameter value, and looks up one signature in such a value. The writer's result reaches a
// reader only if both sides hash the same strings in the same order, so any change to the hashing
// breaks the match. Encoding and lookup share signatureWord and the same bit numbering, and must
// change together.
void appendTerminated(ZUVCdrMD5State *md5, const std::string &text) {
    // The extra octet takes in the terminating NUL, so "ab", "c" and "a", "bc" give different
    // digests.
    ZUVCdrMD5_append(md5, text.c_str(), text.size() + 1);
}

uint32_t signatureWord(const FilterSignature &s, size_t word) {
    return uint32_t(s[4 * word]) << 24 | uint32_t(s[4 * word + 1]) << 16 | uint32_t(s[4 * word + 2]) << 8 |
           uint32_t(s[4 * word + 3]);
}

}  // namespace

FilterSignature filterSignatureOf(const std::string &className, const std::string &expression,
                                  const std::vector<std::string> &parameters) {
    ZUVCdrMD5State md5;
    ZUVCdrMD5_init(&md5);
    appendTerminated(&md5, className);
    appendTerminated(&md5, expression);
    for (const std::string &p : parameters) appendTerminated(&md5, p);
    FilterSignature out{};
    ZUVCdrMD5_finish(&md5, out.data());
    return out;
}

std::vector<uint8_t> encodeContentFilterInfo(const std::vector<FilterResult> &results) {
    std::vector<uint8_t> out;
    ParameterListWriter w(&out);
    // Rounds up: no results need 0 words, 32 need 1 and 33 need 2.
    const size_t words = (results.size() + 31) / 32;
    w.u32(uint32_t(words));
    for (size_t word = 0; word < words; ++word) {
        uint32_t bits = 0;
        for (size_t i = 32 * word; i < results.size() && i < 32 * (word + 1); ++i) {
            // Result 0 sets bit 31 of word 0; result 33 sets bit 30 of word 1.
            if (results[i].passed) bits |= 1u << (31 - i % 32);
        }
        w.u32(bits);
    }
    w.u32(uint32_t(results.size()));
    for (const FilterResult &r : results) {
        for (size_t word = 0; word < 4; ++word) w.u32(signatureWord(r.signature, word));
    }
    return out;
}

FilterInfoVerdict verdictInContentFilterInfo(const uint8_t *value, size_t size, bool littleEndian,
                                             const FilterSignature &signature) {
    if (value == nullptr) return FilterInfoVerdict::kNotFiltered;
    ValueReader r(value, size, littleEndian);
    uint32_t words = 0;
    // Checked before the vector is sized, so a false count cannot ask for more words than the
    // value holds.
    if (!r.u32(&words) || words > r.remaining() / 4) return FilterInfoVerdict::kNotFiltered;
    std::vector<uint32_t> bits(words);
    for (uint32_t &b : bits) {
        if (!r.u32(&b)) return FilterInfoVerdict::kNotFiltered;
    }
    uint32_t count = 0;
    // A signature takes 16 octets and needs its own result bit; the last test keeps bits[i / 32]
    // in range below.
    if (!r.u32(&count) || count > r.remaining() / 16 || count > 32 * size_t(words)) {
        return FilterInfoVerdict::kNotFiltered;
    }
    for (uint32_t i = 0; i < count; ++i) {
        bool same = true;
        for (size_t word = 0; word < 4; ++word) {
            uint32_t v = 0;
            if (!r.u32(&v)) return FilterInfoVerdict::kNotFiltered;
            // No early exit on a mismatch: all four words must be read for the reader to stand at
            // the next signature.
            same = same && v == signatureWord(signature, word);
        }
        if (!same) continue;
        const bool passed = (bits[i / 32] & (1u << (31 - i % 32))) != 0;
        return passed ? FilterInfoVerdict::kPassed : FilterInfoVerdict::kFilteredOut;
    }
    return FilterInfoVerdict::kNotFiltered;
}

}  // namespace zuv::mig
