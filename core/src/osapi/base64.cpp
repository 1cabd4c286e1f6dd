// Base64 text of binary buffers (the standard alphabet with '=' padding,
// on one line): filter expressions and properties carry binary records
// as text this way.  Decoding is strict so that a damaged text is
// refused rather than read as other octets.
#include <cstdint>
#include <cstring>

#include "qolvcore/osapi.h"
#include "qolvcore/osapi_base64.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The six-bit value of a character, or -1 for one outside the alphabet.
int sextetOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

void encodeGroup(const unsigned char *in, size_t count, char *out) {
    const uint32_t word =
        (uint32_t(in[0]) << 16) | (count > 1 ? uint32_t(in[1]) << 8 : 0u) | (count > 2 ? uint32_t(in[2]) : 0u);
    out[0] = kAlphabet[(word >> 18) & 0x3F];
    out[1] = kAlphabet[(word >> 12) & 0x3F];
    out[2] = count > 1 ? kAlphabet[(word >> 6) & 0x3F] : '=';
    out[3] = count > 2 ? kAlphabet[word & 0x3F] : '=';
}

// Decodes one group of four characters into up to three octets; the
// number written, or -1 when the group is not valid Base64.  Padding is
// accepted only in the last group, and its unused bits must be zero.
int decodeGroup(const char *in, bool last, unsigned char *out) {
    const int padding = (in[3] == '=') + (in[3] == '=' && in[2] == '=');
    if (padding > 0 && !last) return -1;
    int v[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 - padding; ++i) {
        v[i] = sextetOf(in[i]);
        if (v[i] < 0) return -1;
    }
    if ((padding == 1 && (v[2] & 0x3)) || (padding == 2 && (v[1] & 0xF))) return -1;
    const uint32_t word = (uint32_t(v[0]) << 18) | (uint32_t(v[1]) << 12) | (uint32_t(v[2]) << 6) | uint32_t(v[3]);
    out[0] = static_cast<unsigned char>(word >> 16);
    if (padding < 2) out[1] = static_cast<unsigned char>(word >> 8);
    if (padding < 1) out[2] = static_cast<unsigned char>(word);
    return 3 - padding;
}

}  // namespace

extern "C" {

char *ZUVOsapiUtility_base64Encode(const void *buffer, uint32_t length, int flags) {
    (void)flags;
    if (buffer == nullptr && length > 0) return nullptr;
    const size_t textLength = (size_t(length) + 2) / 3 * 4;
    char *text = nullptr;
    if (!ZUVOsapiHeap_allocateString(&text, textLength)) return nullptr;
    const auto *in = static_cast<const unsigned char *>(buffer);
    for (size_t i = 0, o = 0; i < length; i += 3, o += 4) {
        encodeGroup(in + i, length - i < 3 ? length - i : 3, text + o);
    }
    text[textLength] = '\0';
    return text;
}

int ZUVOsapiUtility_base64DecodeChars(unsigned char **buffer, uint32_t *length, const char *text) {
    if (buffer == nullptr || length == nullptr || text == nullptr) return 0;
    const size_t textLength = std::strlen(text);
    if (textLength % 4 != 0 || textLength / 4 * 3 > UINT32_MAX) return 0;
    char *out = nullptr;
    if (!ZUVOsapiHeap_allocateString(&out, textLength / 4 * 3)) return 0;
    size_t written = 0;
    for (size_t i = 0; i < textLength; i += 4) {
        const int n = decodeGroup(text + i, i + 4 == textLength, reinterpret_cast<unsigned char *>(out) + written);
        if (n < 0) {
            ZUVOsapiHeap_freeString(out);
            return 0;
        }
        written += size_t(n);
    }
    *buffer = reinterpret_cast<unsigned char *>(out);
    *length = static_cast<uint32_t>(written);
    return 1;
}

}  // extern "C"
