// The protected forms on the wire, written and read in callers' buffers.
// Submessage headers carry the little-endian flag and their length in
// that order; the SEC_BODY length and the footer's receiver count are
// big-endian whatever the flag says, as peers write and read them.
#include "protected_forms.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstring>
#include <memory>

namespace qolvsecurity {

namespace {

// Set by putHeader on what is written, and tested by submessageAt on what is read, since a peer
// may send its lengths in either order.
constexpr std::uint8_t kLittleEndianFlag = 0x01;
constexpr size_t kSubmessageHeaderSize = 4;
constexpr size_t kPrefixSize = kSubmessageHeaderSize + kCryptoHeaderSize;
// A SEC_BODY's header and its length word.
constexpr size_t kBodyFraming = kSubmessageHeaderSize + 4;
// A submessage header has two octets for the length, so sealFramed refuses a body longer than this
// instead of letting putHeader cut it short.
constexpr size_t kBodyMax = 0xffff;
// Encoded payload: header, plain length (ENCRYPT only), MAC, receiver count.
constexpr size_t kPayloadFraming = kCryptoHeaderSize + kTagSize + 4;

// Rounds up to a multiple of four: 5 gives 8, and 8 stays 8.
size_t padded(size_t n) { return (n + 3) & ~size_t(3); }

// A submessage header read from the wire: id, flags, body length (a zero
// length runs to the end of what holds it).
struct Submessage {
    std::uint8_t id = 0;
    // Points into the buffer that was read, so it is good only while that buffer is.
    const unsigned char *body = nullptr;
    size_t length = 0;
    // Header and body together, the step to the next submessage. After a successful read it is at
    // least 4, so loops that advance by it come to an end.
    size_t whole = 0;
};

// Reads the header at the given place if it and its body fit in the left octets. With the flag
// set, length octets 10 00 (hex) mean 16; with it clear, they mean 4096. On failure *s is left as
// it was, so callers must not use it then.
bool submessageAt(const unsigned char *at, size_t left, Submessage *s) {
    if (left < kSubmessageHeaderSize) return false;
    const bool little = (at[1] & kLittleEndianFlag) != 0;
    size_t length = little ? size_t(at[2] | at[3] << 8) : size_t(at[3] | at[2] << 8);
    if (length == 0) length = left - kSubmessageHeaderSize;
    // The first check has made left at least 4, so the subtraction cannot wrap. Comparing this way
    // round also avoids adding to a length taken from the wire.
    if (length > left - kSubmessageHeaderSize) return false;
    s->id = at[0];
    s->body = at + kSubmessageHeaderSize;
    s->length = length;
    s->whole = kSubmessageHeaderSize + length;
    return true;
}

// Keeps only the low 16 bits of length, so the caller must have checked it against kBodyMax.
void putHeader(unsigned char *at, std::uint8_t id, size_t length) {
    at[0] = id;
    at[1] = kLittleEndianFlag;
    at[2] = static_cast<unsigned char>(length);
    at[3] = static_cast<unsigned char>(length >> 8);
}

// HMAC-SHA256 of key over label, salt and session id.
bool derive(const unsigned char key[32], const char *label, const unsigned char salt[32],
            const unsigned char sessionId[4], unsigned char out[kSessionKeySize]) {
    // Sized for the longest label, "SessionReceiverKey", which has 18 characters. With
    // "SessionKey" only 10 + 32 + 4 = 46 octets are filled and hashed.
    unsigned char data[18 + 32 + 4];
    const size_t labelLength = std::strlen(label);
    if (labelLength > 18) return false;
    std::memcpy(data, label, labelLength);
    std::memcpy(data + labelLength, salt, 32);
    std::memcpy(data + labelLength + 32, sessionId, 4);
    unsigned int length = 0;
    const bool ok = HMAC(EVP_sha256(), key, 32, data, labelLength + 36, out, &length) != nullptr && length == 32;
    // The buffer holds a copy of the salt, which must not stay on the stack.
    OPENSSL_cleanse(data, sizeof data);
    return ok;
}

// Lets the context be freed on every return path of gcm.
struct CipherFree {
    void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

// One GCM operation: aad authenticated, in encrypted (or decrypted) into
// out when out is given.
bool gcm(bool encrypt, const unsigned char key[kSessionKeySize], const unsigned char iv[kIvSize],
         const unsigned char *aad, size_t aadLength, const unsigned char *in, size_t n, unsigned char *out,
         unsigned char tag[kTagSize]) {
    Cipher ctx(EVP_CIPHER_CTX_new());
    // EVP takes its lengths as int, so anything larger must be refused before the casts below.
    if (ctx == nullptr || n > size_t(INT32_MAX) || aadLength > size_t(INT32_MAX)) return false;
    int length = 0;
    // An update with no output buffer feeds the aad, and it must come before the content. GCM
    // gives out as many octets as it takes in, so a different length counts as failure.
    bool ok = EVP_CipherInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key, iv, encrypt ? 1 : 0) == 1 &&
              (aadLength == 0 || EVP_CipherUpdate(ctx.get(), nullptr, &length, aad, int(aadLength)) == 1) &&
              (n == 0 || (EVP_CipherUpdate(ctx.get(), out, &length, in, int(n)) == 1 && size_t(length) == n));
    if (!ok) return false;
    // GCM has no octets left over at the end, but the final call still wants somewhere to write.
    unsigned char rest[16];
    // The order differs by direction: the tag can be fetched only after the final call when
    // encrypting, while decrypting needs it set before the final call, which does the comparison.
    // By then the plaintext is already in out, so a caller must discard it when this returns
    // false.
    if (encrypt) {
        return EVP_CipherFinal_ex(ctx.get(), rest, &length) == 1 &&
               EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, int(kTagSize), tag) == 1;
    }
    return EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, int(kTagSize), tag) == 1 &&
           EVP_CipherFinal_ex(ctx.get(), rest, &length) == 1;
}

// The kind is four octets, of which the first three must be zero; the last one alone chooses
// between encrypting and signing.
bool isKnownKind(const CryptoHeader &h) {
    return h.kind[0] == 0 && h.kind[1] == 0 && h.kind[2] == 0 && isProtecting(h.kind[3]);
}

}  // namespace

// Joins the 4 octets of session id and the 8 of suffix into the 12-octet IV. GCM needs a different
// IV for each unit sealed under one key.
void ivOf(const CryptoHeader &header, unsigned char iv[kIvSize]) {
    std::memcpy(iv, header.sessionId, 4);
    std::memcpy(iv + 4, header.ivSuffix, 8);
}

// The session id from the header picks the key, so a sender and a receiver with the same master
// key and salt reach the same result without sending the key.
bool sessionKeyOf(const unsigned char masterKey[32], const unsigned char masterSalt[32],
                  const unsigned char sessionId[4], unsigned char key[kSessionKeySize]) {
    return derive(masterKey, "SessionKey", masterSalt, sessionId, key);
}

// Uses the same salt and session id as sessionKeyOf; the different label and master key set the
// result apart.
bool sessionReceiverKeyOf(const unsigned char masterReceiverKey[32], const unsigned char masterSalt[32],
                          const unsigned char sessionId[4], unsigned char key[kSessionKeySize]) {
    return derive(masterReceiverKey, "SessionReceiverKey", masterSalt, sessionId, key);
}

// For kAes256Gcm the content is encrypted into out. For the other protecting kinds it goes in as
// aad with nothing to encrypt, so the tag covers it, out is not touched and may be null.
bool sealWithKey(const unsigned char key[kSessionKeySize], const CryptoHeader &header, const unsigned char *in,
                 size_t n, unsigned char *out, unsigned char tag[kTagSize]) {
    if (!isKnownKind(header)) return false;
    unsigned char iv[kIvSize];
    ivOf(header, iv);
    if (header.kind[3] == kAes256Gcm) return gcm(true, key, iv, nullptr, 0, in, n, out, tag);
    return gcm(true, key, iv, in, n, nullptr, 0, nullptr, tag);
}

// The counterpart of sealWithKey. For a signed kind it only checks the tag and writes nothing, so
// a caller that wants the content in out must copy it after success.
bool openWithKey(const unsigned char key[kSessionKeySize], const CryptoHeader &header, const unsigned char *content,
                 size_t n, unsigned char *out, const unsigned char tag[kTagSize]) {
    if (!isKnownKind(header)) return false;
    unsigned char iv[kIvSize];
    ivOf(header, iv);
    unsigned char expected[kTagSize];
    // gcm takes a writable tag because it fills it when encrypting, hence the copy of the caller's
    // const one.
    std::memcpy(expected, tag, kTagSize);
    if (header.kind[3] != kAes256Gcm) return gcm(false, key, iv, content, n, nullptr, 0, nullptr, expected);
    const bool ok = gcm(false, key, iv, nullptr, 0, content, n, out, expected);
    // Decryption writes its output before the tag has been checked, so a failed unit must not
    // leave its plaintext behind.
    if (!ok && out != nullptr && n != 0) OPENSSL_cleanse(out, n);
    return ok;
}

// The receiver's MAC is a tag over the common MAC, not over the content, so each further receiver
// costs one short operation however long the content is. It shares the unit's IV but runs under
// the receiver's own key.
bool receiverMacOf(const unsigned char receiverKey[kSessionKeySize], const CryptoHeader &header,
                   const unsigned char commonMac[kTagSize], unsigned char mac[kTagSize]) {
    unsigned char iv[kIvSize];
    ivOf(header, iv);
    return gcm(true, receiverKey, iv, commonMac, kTagSize, nullptr, 0, nullptr, mac);
}

// The allocation may fail; the null is caught later by rekey and mac, which then return false.
ReceiverMacCipher::ReceiverMacCipher() : ctx_(EVP_CIPHER_CTX_new()) {}

ReceiverMacCipher::~ReceiverMacCipher() { EVP_CIPHER_CTX_free(ctx_); }

// Sets the cipher and key but no IV. The context keeps the expanded key, so many units can be
// handled under one receiver key without setting it up again.
bool ReceiverMacCipher::rekey(const unsigned char receiverKey[kSessionKeySize]) {
    return ctx_ != nullptr && EVP_EncryptInit_ex(ctx_, EVP_aes_256_gcm(), nullptr, receiverKey, nullptr) == 1;
}

// Gives the same result as receiverMacOf, with the key left by rekey, which must have succeeded
// first.
bool ReceiverMacCipher::mac(const CryptoHeader &header, const unsigned char commonMac[kTagSize],
                            unsigned char out[kTagSize]) {
    unsigned char iv[kIvSize];
    ivOf(header, iv);
    int length = 0;
    unsigned char rest[16];
    // Null for the cipher and key keeps those already in the context; only the IV is new, which
    // also starts a fresh tag.
    return ctx_ != nullptr && EVP_EncryptInit_ex(ctx_, nullptr, nullptr, nullptr, iv) == 1 &&
           EVP_EncryptUpdate(ctx_, nullptr, &length, commonMac, int(kTagSize)) == 1 &&
           EVP_EncryptFinal_ex(ctx_, rest, &length) == 1 &&
           EVP_CIPHER_CTX_ctrl(ctx_, EVP_CTRL_GCM_GET_TAG, int(kTagSize), out) == 1;
}

// Does the check of receiverMacHolds with the kept key. False also when the footer has no entry
// for keyId.
bool ReceiverMacCipher::holds(const CryptoHeader &header, const FooterView &footer, const unsigned char keyId[4]) {
    const unsigned char *carried = footer.macFor(keyId);
    unsigned char mac[kTagSize];
    return carried != nullptr && this->mac(header, footer.commonMac, mac) && CRYPTO_memcmp(mac, carried, kTagSize) == 0;
}

bool receiverMacHolds(const unsigned char receiverKey[kSessionKeySize], const CryptoHeader &header,
                      const FooterView &footer, const unsigned char keyId[4]) {
    const unsigned char *carried = footer.macFor(keyId);
    unsigned char mac[kTagSize];
    // CRYPTO_memcmp takes the same time wherever the first difference lies, so timing does not
    // show how much of a MAC matched.
    return carried != nullptr && receiverMacOf(receiverKey, header, footer.commonMac, mac) &&
           CRYPTO_memcmp(mac, carried, kTagSize) == 0;
}

// Lays out the common MAC, the receiver count and then one entry of key id and MAC for each
// receiver. out must have room for footerSize(count); macs is not read when count is 0.
void writeFooter(const unsigned char commonMac[kTagSize], const ReceiverMac *macs, size_t count, unsigned char *out) {
    std::memcpy(out, commonMac, kTagSize);
    putWord(out + kTagSize, std::uint32_t(count));
    for (size_t i = 0; i < count; ++i) {
        unsigned char *entry = out + kFooterSize + i * kReceiverMacSize;
        std::memcpy(entry, macs[i].keyId, 4);
        std::memcpy(entry + 4, macs[i].mac, kTagSize);
    }
}

// Returns a pointer into the footer's own buffer, just past the matching 4-octet id, or null. If
// an id appears twice, the first entry wins.
const unsigned char *FooterView::macFor(const unsigned char keyId[4]) const {
    for (size_t i = 0; i < count; ++i) {
        const unsigned char *entry = entries + i * kReceiverMacSize;
        if (std::memcmp(entry, keyId, 4) == 0) return entry + 4;
    }
    return nullptr;
}

// Fills a view that points into in and copies nothing, so in must outlive the footer.
bool readFooter(const unsigned char *in, size_t length, FooterView *footer) {
    if (in == nullptr || length < kFooterSize) return false;
    const std::uint32_t count = wordAt(in + kTagSize);
    // The division bounds the count before footerSize multiplies it, so a huge count from the wire
    // cannot overflow. The length must then match exactly, with no octets over.
    if (count > (length - kFooterSize) / kReceiverMacSize || length != footerSize(count)) return false;
    footer->commonMac = in;
    footer->entries = in + kFooterSize;
    footer->count = count;
    return true;
}

FixedKeySeal::FixedKeySeal(const unsigned char key[kSessionKeySize], const CryptoHeader &header) : header_(header) {
    std::memcpy(key_, key, kSessionKeySize);
}

FixedKeySeal::~FixedKeySeal() {
    OPENSSL_cleanse(key_, sizeof key_);
    // Clears the whole array, whether or not each slot was filled.
    OPENSSL_cleanse(receiverKeys_, sizeof receiverKeys_);
}

// Copies the id and key into the next free slot and returns false once kReceiversMax are held.
bool FixedKeySeal::addReceiver(const unsigned char keyId[4], const unsigned char receiverKey[kSessionKeySize]) {
    if (receivers_ == kReceiversMax) return false;
    std::memcpy(receiverKeyIds_[receivers_], keyId, 4);
    std::memcpy(receiverKeys_[receivers_], receiverKey, kSessionKeySize);
    ++receivers_;
    return true;
}

// macs needs room for every receiver added, and is filled in the order of adding. On failure the
// entries already written stay, so the caller must drop them all.
bool FixedKeySeal::receiverMacs(const CryptoHeader &header, const unsigned char tag[kTagSize], ReceiverMac *macs) {
    for (size_t i = 0; i < receivers_; ++i) {
        std::memcpy(macs[i].keyId, receiverKeyIds_[i], 4);
        if (!receiverMacOf(receiverKeys_[i], header, tag, macs[i].mac)) return false;
    }
    return true;
}

bool FixedKeySeal::seal(unsigned char kind, const unsigned char *in, size_t n, CryptoHeader *header, unsigned char *out,
                        unsigned char tag[kTagSize]) {
    *header = header_;
    std::memset(header->kind, 0, 4);
    // sealWithKey reads the mode from the header, so the kind has to be in place before the call.
    // The finished header goes back to the caller, who writes it before the content.
    header->kind[3] = kind;
    return sealWithKey(key_, *header, in, n, out, tag);
}

MasterKeyOpen::MasterKeyOpen(const unsigned char keyId[4], const unsigned char masterKey[32],
                             const unsigned char masterSalt[32], const unsigned char *receiverKeyId,
                             const unsigned char *masterReceiverKey) {
    std::memcpy(keyId_, keyId, 4);
    std::memcpy(masterKey_, masterKey, 32);
    std::memcpy(masterSalt_, masterSalt, 32);
    // Receiver MACs are demanded only when both the id and the key are given; with either one
    // null, open checks the common MAC alone.
    if (receiverKeyId != nullptr && masterReceiverKey != nullptr) {
        receiverSpecific_ = true;
        std::memcpy(receiverKeyId_, receiverKeyId, 4);
        std::memcpy(masterReceiverKey_, masterReceiverKey, 32);
    }
}

MasterKeyOpen::~MasterKeyOpen() {
    OPENSSL_cleanse(masterKey_, sizeof masterKey_);
    OPENSSL_cleanse(masterSalt_, sizeof masterSalt_);
    OPENSSL_cleanse(masterReceiverKey_, sizeof masterReceiverKey_);
}

// Refuses a header with another key id, derives the session key anew from the header's session id,
// and checks the common MAC before the receiver's.
bool MasterKeyOpen::open(const CryptoHeader &header, const unsigned char *content, size_t n, unsigned char *out,
                         const FooterView &footer) {
    if (std::memcmp(header.keyId, keyId_, 4) != 0) return false;
    unsigned char key[kSessionKeySize];
    bool ok = sessionKeyOf(masterKey_, masterSalt_, header.sessionId, key) &&
              openWithKey(key, header, content, n, out, footer.commonMac);
    if (ok && receiverSpecific_) {
        // The same buffer is reused for the receiver key, as the session key is no longer needed.
        ok = sessionReceiverKeyOf(masterReceiverKey_, masterSalt_, header.sessionId, key) &&
             receiverMacHolds(key, header, footer, receiverKeyId_);
        // openWithKey succeeded and left plaintext in out, so it is wiped when the receiver's MAC
        // fails. A signed unit wrote nothing, and its out may be null.
        if (!ok && header.kind[3] == kAes256Gcm && n != 0) OPENSSL_cleanse(out, n);
    }
    OPENSSL_cleanse(key, sizeof key);
    return ok;
}

// Encrypted, 5 octets take 8 of body framing plus 8 padded; signed, they take just 5. Both add the
// prefix, the postfix header and the footer.
size_t framedSize(unsigned char kind, size_t n, size_t receivers) {
    return kPrefixSize + (kind == kAes256Gcm ? kBodyFraming + padded(n) : n) + kSubmessageHeaderSize +
           footerSize(receivers);
}

namespace {

// Seals the content that sits (clear) at out + prefix + body framing, of
// n octets, and writes the framing around it; a signed content moves up
// to follow the prefix directly.
bool sealFramed(UnitSeal &seal, unsigned char kind, std::uint8_t prefixId, std::uint8_t postfixId, unsigned char *out,
                size_t n, size_t *written) {
    const size_t receivers = seal.receiverCount();
    const size_t postfixBody = footerSize(receivers);
    // The length word counts toward the body: n = 65528 gives 65532 and fits, while n = 65529 pads
    // to 65532 and gives 65536, which does not. Signed content needs no such check here, as no
    // SEC_BODY header is put around it.
    if (postfixBody > kBodyMax || (kind == kAes256Gcm && kBodyFraming - kSubmessageHeaderSize + padded(n) > kBodyMax))
        return false;
    unsigned char *content = out + kPrefixSize + kBodyFraming;
    CryptoHeader h;
    unsigned char tag[kTagSize];
    // Seals in place, and first, because the seal fills in the header that is written next. The
    // prefix and body framing lie wholly before the content, so writing them does not disturb it.
    if (!seal.seal(kind, content, n, &h, content, tag)) return false;
    putHeader(out, prefixId, kCryptoHeaderSize);
    std::memcpy(out + kSubmessageHeaderSize, &h, kCryptoHeaderSize);
    unsigned char *at = out + kPrefixSize;
    if (kind == kAes256Gcm) {
        putHeader(at, kSecBody, 4 + padded(n));
        // The unpadded length goes here, so the reader can tell the content from the zeros after
        // it.
        putWord(at + kSubmessageHeaderSize, std::uint32_t(n));
        std::memset(content + n, 0, padded(n) - n);
        at += kBodyFraming + padded(n);
    } else {
        // The content moves 8 octets toward the prefix and may overlap its old place, hence
        // memmove. Its 8 octets of extra room during sealing are covered by the postfix header and
        // footer in framedSize.
        std::memmove(at, content, n);
        at += n;
    }
    putHeader(at, postfixId, postfixBody);
    // Up to eight receivers are handled without a heap allocation.
    ReceiverMac macs[8];
    std::unique_ptr<ReceiverMac[]> many;
    ReceiverMac *m = macs;
    if (receivers > 8) {
        many.reset(new ReceiverMac[receivers]);
        m = many.get();
    }
    // Receiver MACs are taken over the common tag, so this can only follow the seal.
    if (receivers != 0 && !seal.receiverMacs(h, tag, m)) return false;
    writeFooter(tag, m, receivers, at + kSubmessageHeaderSize);
    *written = size_t(at - out) + kSubmessageHeaderSize + postfixBody;
    return true;
}

// A protected unit framed by prefixId and postfixId at the start of in:
// its header, its content (ciphertext or clear octets) and its footer.
struct Framed {
    CryptoHeader header;
    const unsigned char *content = nullptr;
    size_t length = 0;
    FooterView footer;
    size_t consumed = 0;
};

// Finds the parts of a unit without checking any MAC. The header is copied, but content and footer
// point into in, so that buffer must stay until the unit is opened.
bool readFramed(const unsigned char *in, size_t length, std::uint8_t prefixId, std::uint8_t postfixId, Framed *f) {
    Submessage s;
    if (in == nullptr || !submessageAt(in, length, &s) || s.id != prefixId || s.length < kCryptoHeaderSize)
        return false;
    std::memcpy(&f->header, s.body, kCryptoHeaderSize);
    if (!isKnownKind(f->header)) return false;
    size_t at = s.whole;
    if (f->header.kind[3] == kAes256Gcm) {
        if (!submessageAt(in + at, length - at, &s) || s.id != kSecBody || s.length < 4) return false;
        const std::uint32_t n = wordAt(s.body);
        // s.length is at least 4 here, so this cannot wrap. Octets in the body beyond n are
        // padding and are skipped.
        if (n > s.length - 4) return false;
        f->content = s.body + 4;
        f->length = n;
        at += s.whole;
        if (!submessageAt(in + at, length - at, &s) || s.id != postfixId) return false;
    } else {
        // The clear submessages up to the postfix.
        f->content = in + at;
        // Each pass moves on by at least a header, and the loop fails when the octets run out
        // before a postfix is found.
        for (;;) {
            if (!submessageAt(in + at, length - at, &s)) return false;
            if (s.id == postfixId) break;
            at += s.whole;
        }
        f->length = size_t(in + at - f->content);
        if (f->length == 0) return false;
    }
    // On either path s is now the postfix, whose body is the footer.
    if (!readFooter(s.body, s.length, &f->footer)) return false;
    f->consumed = at + s.whole;
    return true;
}

// Opens a framed unit into out (clear content copied when signed).
bool openFramed(UnitOpen &open, const Framed &f, unsigned char *out) {
    if (!open.open(f.header, f.content, f.length, out, f.footer)) return false;
    // Opening a signed unit only checks it, so the copy happens after its MACs have held. memmove
    // allows out to overlap the input.
    if (f.header.kind[3] != kAes256Gcm && f.length != 0) std::memmove(out, f.content, f.length);
    return true;
}

}  // namespace

bool sealSubmessage(UnitSeal &seal, unsigned char kind, const unsigned char *submessage, size_t n, unsigned char *out,
                    size_t room, size_t *written) {
    if (!isProtecting(kind) || submessage == nullptr || out == nullptr || n < kSubmessageHeaderSize ||
        room < framedSize(kind, n, seal.receiverCount())) {
        return false;
    }
    // Puts the submessage where sealFramed expects it, before any framing is written, so the
    // submessage may already lie within out.
    std::memmove(out + kPrefixSize + kBodyFraming, submessage, n);
    return sealFramed(seal, kind, kSecPrefix, kSecPostfix, out, n, written);
}

// Reads only the prefix, so a caller can see the key id and kind before choosing how to open the
// unit. No MAC has been checked at this point.
bool readSecurePrefix(const unsigned char *in, size_t length, std::uint8_t prefixId, SecurePrefix *prefix) {
    Submessage s;
    if (in == nullptr || !submessageAt(in, length, &s) || s.id != prefixId || s.length < kCryptoHeaderSize)
        return false;
    std::memcpy(&prefix->header, s.body, kCryptoHeaderSize);
    return isKnownKind(prefix->header);
}

// written is the size of the opened content, consumed the octets of in the whole unit took, from
// which the caller can go on to what follows.
bool openSubmessage(UnitOpen &open, const unsigned char *in, size_t length, unsigned char *out, size_t room,
                    size_t *written, size_t *consumed) {
    Framed f;
    if (out == nullptr || !readFramed(in, length, kSecPrefix, kSecPostfix, &f) || room < f.length) return false;
    if (!openFramed(open, f, out)) return false;
    *written = f.length;
    *consumed = f.consumed;
    return true;
}

size_t sealedMessageSize(unsigned char kind, size_t n, size_t receivers) {
    // A message shorter than its header would make the subtraction below wrap.
    if (n < kRtpsHeaderSize) return 0;
    return kRtpsHeaderSize + framedSize(kind, kInfoSrcSize + n - kRtpsHeaderSize, receivers);
}

// Looks only at the magic and the first submessage id; it says nothing about whether the message
// will open.
bool isProtectedMessage(const unsigned char *message, size_t n) {
    return message != nullptr && n >= kRtpsHeaderSize + kPrefixSize && std::memcmp(message, "RTPS", 4) == 0 &&
           message[kRtpsHeaderSize] == kSrtpsPrefix;
}

bool sealMessage(UnitSeal &seal, unsigned char kind, const unsigned char *message, size_t n, unsigned char *out,
                 size_t room, size_t *written) {
    if (!isProtecting(kind) || message == nullptr || out == nullptr || n < kRtpsHeaderSize ||
        std::memcmp(message, "RTPS", 4) != 0 || room < sealedMessageSize(kind, n, seal.receiverCount())) {
        return false;
    }
    // The protected content: INFO_SRC with the header's version, vendor
    // and GUID prefix, then the message's submessages.
    unsigned char *framed = out + kRtpsHeaderSize;
    unsigned char *content = framed + kPrefixSize + kBodyFraming;
    // The submessages move first: when out is message itself, writing the INFO_SRC before this
    // could overwrite octets not yet moved. The message header lies before the target and stays
    // readable for the copy from message + 4.
    std::memmove(content + kInfoSrcSize, message + kRtpsHeaderSize, n - kRtpsHeaderSize);
    putHeader(content, kInfoSrc, kInfoSrcSize - kSubmessageHeaderSize);
    std::memset(content + kSubmessageHeaderSize, 0, 4);
    std::memcpy(content + 8, message + 4, 16);
    // In place, the header is already where it belongs, and memcpy may not be given overlapping
    // ranges.
    if (out != message) std::memcpy(out, message, kRtpsHeaderSize);
    size_t framedLength = 0;
    if (!sealFramed(seal, kind, kSrtpsPrefix, kSrtpsPostfix, framed, kInfoSrcSize + n - kRtpsHeaderSize,
                    &framedLength)) {
        return false;
    }
    *written = kRtpsHeaderSize + framedLength;
    return true;
}

bool openMessage(UnitOpen &open, const unsigned char *message, size_t n, unsigned char *out, size_t room,
                 size_t *written) {
    Framed f;
    // room must also cover the INFO_SRC, which is opened into out before it is taken away. The
    // check on f.length keeps the later subtraction from wrapping.
    if (!isProtectedMessage(message, n) || out == nullptr ||
        !readFramed(message + kRtpsHeaderSize, n - kRtpsHeaderSize, kSrtpsPrefix, kSrtpsPostfix, &f) ||
        f.length < kInfoSrcSize || room < kRtpsHeaderSize + f.length) {
        return false;
    }
    // What follows the postfix (a peer's vendor submessage) is not
    // protected and is dropped, but must be whole submessages.
    Submessage after;
    for (size_t at = kRtpsHeaderSize + f.consumed; at < n; at += after.whole) {
        if (!submessageAt(message + at, n - at, &after)) return false;
    }
    unsigned char *content = out + kRtpsHeaderSize;
    if (!openFramed(open, f, content)) return false;
    // The INFO_SRC repeats the header's version, vendor and GUID prefix:
    // the header is as the sender protected it.
    Submessage info;
    if (!submessageAt(content, f.length, &info) || info.id != kInfoSrc || info.whole != kInfoSrcSize ||
        std::memcmp(content + 8, message + 4, 16) != 0) {
        // The unit's MACs held, but it does not belong to this header, so the content already
        // written is cleared.
        OPENSSL_cleanse(content, f.length);
        return false;
    }
    // Closes the gap left by the INFO_SRC, so the submessages follow the header directly as in the
    // message before sealing.
    std::memmove(content, content + kInfoSrcSize, f.length - kInfoSrcSize);
    std::memcpy(out, message, kRtpsHeaderSize);
    *written = kRtpsHeaderSize + f.length - kInfoSrcSize;
    return true;
}

// An upper bound for either kind: the 4 is the length word, which only the encrypted form has, and
// the 3 the most padding. The true size comes back through written.
size_t sealedPayloadSize(size_t n) { return kPayloadFraming + 4 + n + 3; }

bool sealPayload(UnitSeal &seal, unsigned char kind, const unsigned char *payload, size_t n, unsigned char *out,
                 size_t room, size_t *written) {
    // This form ends in a receiver count of zero, so a seal that has receivers is refused.
    if (!isProtecting(kind) || payload == nullptr || out == nullptr || n > size_t(INT32_MAX) ||
        room < sealedPayloadSize(n) || seal.receiverCount() != 0) {
        return false;
    }
    const bool encrypt = kind == kAes256Gcm;
    unsigned char *content = out + kCryptoHeaderSize + (encrypt ? 4 : 0);
    // Encrypted, the cipher reads the payload where it is and writes the
    // content in its place; only where the two overlap (a payload sealed
    // in its own buffer) is it moved first.  Signed, the content is the
    // payload itself.
    const auto from = reinterpret_cast<std::uintptr_t>(payload);
    const auto to = reinterpret_cast<std::uintptr_t>(content);
    // With 100 octets at 1000 and content at 1024 the ranges overlap and the payload is moved
    // first; with content at 1100 they only touch and no move is needed.
    const bool apart = from + n <= to || to + n <= from;
    const unsigned char *plain = encrypt && apart ? payload : content;
    if (plain == content) std::memmove(content, payload, n);
    size_t length = n;
    if (!encrypt && n % 4 != 0) {
        // Zeros to four octets, counted in the encapsulation options.
        const size_t pad = 4 - n % 4;
        // The low two bits of the fourth octet hold the pad count. A payload of 10 octets with
        // those bits 0 gets 2 zeros and bits 2; if the bits were already 2, the sum 4 would not
        // fit and the payload is refused. Under 4 octets there are no options to count in.
        if (n < 4 || (content[3] & 3u) + pad > 3) return false;
        std::memset(content + n, 0, pad);
        content[3] = static_cast<unsigned char>(content[3] + pad);
        length += pad;
    }
    CryptoHeader h;
    unsigned char tag[kTagSize];
    // Runs after the padding, so the MAC covers both the zeros and the changed options.
    if (!seal.seal(kind, plain, length, &h, content, tag)) return false;
    std::memcpy(out, &h, kCryptoHeaderSize);
    if (encrypt) putWord(out + kCryptoHeaderSize, std::uint32_t(length));
    unsigned char *at = content + length;
    std::memcpy(at, tag, kTagSize);
    at += kTagSize;
    // Fills from the end of the MAC to a multiple of four, so that the receiver count starts on
    // one.
    const size_t pad = padded(size_t(at - out)) - size_t(at - out);
    std::memset(at, 0, pad);
    at += pad;
    putWord(at, 0);
    *written = size_t(at - out) + 4;
    return true;
}

bool openPayload(UnitOpen &open, const unsigned char *in, size_t length, unsigned char *out, size_t room,
                 size_t *written) {
    // The form is a multiple of four octets; a reader of the wire may have
    // taken up to three off its end as padding (as the low bits of its
    // first word name): octets of the zero receiver count, whose octets
    // still there must be zeros.
    const size_t n = padded(length);
    if (in == nullptr || out == nullptr || n < kPayloadFraming) return false;
    // With 98 octets given, n is 100 and the count starts at 96, so octets 96 and 97 are checked.
    // At most three octets are gone, so everything before n - 4 is really there to read.
    for (size_t i = n - 4; i < length; ++i) {
        if (in[i] != 0) return false;
    }
    CryptoHeader h;
    std::memcpy(&h, in, kCryptoHeaderSize);
    if (!isKnownKind(h)) return false;
    FooterView footer;
    // With no entries macFor finds nothing, so an opener that demands a receiver's MAC refuses a
    // payload.
    footer.count = 0;
    if (h.kind[3] == kAes256Gcm) {
        if (n < kPayloadFraming + 4) return false;
        const std::uint32_t length = wordAt(in + kCryptoHeaderSize);
        const size_t end = kCryptoHeaderSize + 4 + size_t(length) + kTagSize;
        // Content, MAC, padding and count must fill the form exactly. That also places the MAC and
        // padding before n - 4, within the octets given.
        if (length > n || padded(end) + 4 != n || room < length) return false;
        for (size_t i = end; i < n - 4; ++i) {
            if (in[i] != 0) return false;
        }
        footer.commonMac = in + end - kTagSize;
        if (!open.open(h, in + kCryptoHeaderSize + 4, length, out, footer)) return false;
        *written = length;
        return true;
    }
    // Signed: the padding before the count is 0 to 3 octets; the MAC
    // that holds tells which.
    const size_t most = n - kPayloadFraming;
    // The longest content is tried first: with most at 10, lengths 10, 9, 8 and 7 are tried, each
    // with the MAC right after it. A guess whose padding is not zero is skipped without running
    // the cipher.
    for (size_t pad = 0; pad <= 3 && pad <= most; ++pad) {
        const size_t length = most - pad;
        const unsigned char *mac = in + kCryptoHeaderSize + length;
        bool zeros = true;
        for (size_t i = 0; i < pad; ++i) zeros = zeros && mac[kTagSize + i] == 0;
        if (!zeros || room < length) continue;
        footer.commonMac = mac;
        // out stays untouched while guessing; the content is copied only once a MAC has held.
        // Zeros that sealPayload added are part of that content, so a payload of 10 octets comes
        // back as 12, with the pad count in its options.
        if (open.open(h, in + kCryptoHeaderSize, length, nullptr, footer)) {
            if (length != 0) std::memcpy(out, in + kCryptoHeaderSize, length);
            *written = length;
            return true;
        }
    }
    return false;
}

}  // namespace qolvsecurity
