// The forms protected units take on the wire, as functions of their
// inputs alone: the crypto header and footer, session keys and the
// receiver-specific keys of origin authentication, and the three protected
// forms (a submessage framed by SEC_PREFIX, SEC_BODY and SEC_POSTFIX, a
// whole message framed by SRTPS_PREFIX and SRTPS_POSTFIX around an
// INFO_SRC that repeats its header, and an encoded payload).  What seals
// and opens a unit's content is given to them, so that the same forms
// serve the plug-in's reused cipher contexts and a key fixed by a caller
// (as peers of other makes seal: no additional authenticated data for an
// encrypted unit, the clear content itself for a signed one).  Every
// length read from a unit is checked against what holds it first.
#ifndef QOLVSECURITY_PROTECTED_FORMS_H
#define QOLVSECURITY_PROTECTED_FORMS_H

#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>

namespace qolvsecurity {

// Transformation kinds: none, AES-256 GMAC (signing) and AES-256 GCM
// (encrypting).
constexpr unsigned char kNoTransformation = 0;
constexpr unsigned char kAes256Gmac = 3;
constexpr unsigned char kAes256Gcm = 4;

// Whether a transformation kind protects anything (signs or encrypts).
inline bool isProtecting(unsigned char kind) { return kind == kAes256Gcm || kind == kAes256Gmac; }

// Octets of the crypto header (kind, key id, session id, IV suffix), of a
// tag, of an IV and of a session key.
constexpr size_t kCryptoHeaderSize = 20;
constexpr size_t kTagSize = 16;
constexpr size_t kIvSize = 12;
constexpr size_t kSessionKeySize = 32;

// The submessage ids of the framing, and INFO_SRC.
constexpr std::uint8_t kSecBody = 0x30;
constexpr std::uint8_t kSecPrefix = 0x31;
constexpr std::uint8_t kSecPostfix = 0x32;
constexpr std::uint8_t kSrtpsPrefix = 0x33;
constexpr std::uint8_t kSrtpsPostfix = 0x34;
constexpr std::uint8_t kInfoSrc = 0x0c;
constexpr size_t kRtpsHeaderSize = 20;
constexpr size_t kInfoSrcSize = 24;

// The big-endian words of key ids, session ids and lengths on the wire.
inline std::uint32_t wordAt(const unsigned char *b) {
    return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
}
inline void putWord(unsigned char *b, std::uint32_t word) {
    for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(word >> (24 - 8 * i));
}

// What a crypto header says, in its wire order.
struct CryptoHeader {
    unsigned char kind[4];
    unsigned char keyId[4];
    unsigned char sessionId[4];
    unsigned char ivSuffix[8];
};
static_assert(sizeof(CryptoHeader) == kCryptoHeaderSize, "the crypto header is its 20 octets");

// The IV of a unit: the session id, then the IV suffix.
void ivOf(const CryptoHeader &header, unsigned char iv[kIvSize]);

// The session keys of a session: HMAC-SHA256 of the master key over
// "SessionKey" (of the master receiver-specific key over
// "SessionReceiverKey"), the master salt and the session id's four octets.
bool sessionKeyOf(const unsigned char masterKey[32], const unsigned char masterSalt[32],
                  const unsigned char sessionId[4], unsigned char key[kSessionKeySize]);
bool sessionReceiverKeyOf(const unsigned char masterReceiverKey[32], const unsigned char masterSalt[32],
                          const unsigned char sessionId[4], unsigned char key[kSessionKeySize]);

// One unit under a session key and the header's IV: ENCRYPT (GCM) turns n
// octets of in into as many octets of out and a tag; SIGN (GMAC) only
// computes the tag over in.  Opening checks the tag (and decrypts into
// out); out is wiped when it does not hold.  Each call sets up a cipher of
// its own: for callers that seal rarely or hold a key fixed.
bool sealWithKey(const unsigned char key[kSessionKeySize], const CryptoHeader &header, const unsigned char *in,
                 size_t n, unsigned char *out, unsigned char tag[kTagSize]);
bool openWithKey(const unsigned char key[kSessionKeySize], const CryptoHeader &header, const unsigned char *content,
                 size_t n, unsigned char *out, const unsigned char tag[kTagSize]);

// A receiver-specific MAC: the GCM tag, under the receiver's session key
// and the unit's IV, of nothing with the common MAC as additional data.
struct ReceiverMac {
    unsigned char keyId[4];
    unsigned char mac[kTagSize];
};
constexpr size_t kReceiverMacSize = 4 + kTagSize;
bool receiverMacOf(const unsigned char receiverKey[kSessionKeySize], const CryptoHeader &header,
                   const unsigned char commonMac[kTagSize], unsigned char mac[kTagSize]);

struct FooterView;

// Receiver MACs under one session receiver key, on a cipher context keyed
// once: each MAC only names its IV, with no cipher set-up.
class ReceiverMacCipher {
public:
    ReceiverMacCipher();
    ~ReceiverMacCipher();
    ReceiverMacCipher(const ReceiverMacCipher &) = delete;
    ReceiverMacCipher &operator=(const ReceiverMacCipher &) = delete;
    bool rekey(const unsigned char receiverKey[kSessionKeySize]);
    bool mac(const CryptoHeader &header, const unsigned char commonMac[kTagSize], unsigned char out[kTagSize]);
    // Whether the footer carries a MAC under the key id that holds.
    bool holds(const CryptoHeader &header, const FooterView &footer, const unsigned char keyId[4]);

private:
    EVP_CIPHER_CTX *ctx_;
};

// The crypto footer: the common MAC, the count of receiver MACs
// (big-endian) and the MACs.
constexpr size_t kFooterSize = kTagSize + 4;
inline size_t footerSize(size_t receivers) { return kFooterSize + receivers * kReceiverMacSize; }
void writeFooter(const unsigned char commonMac[kTagSize], const ReceiverMac *macs, size_t count, unsigned char *out);
struct FooterView {
    const unsigned char *commonMac = nullptr;
    // count entries of kReceiverMacSize octets.
    const unsigned char *entries = nullptr;
    size_t count = 0;
    // The MAC of the entry carrying the key id, or null.
    const unsigned char *macFor(const unsigned char keyId[4]) const;
};
// A footer of exactly length octets.
bool readFooter(const unsigned char *in, size_t length, FooterView *footer);

// What seals one unit: fills the header (kind, key id, session id, IV
// suffix) and the common MAC, encrypting in into out (in may be out) for
// ENCRYPT; then, for origin authentication, the receiver MACs the footer
// carries.
class UnitSeal {
public:
    virtual ~UnitSeal() = default;
    virtual bool seal(unsigned char kind, const unsigned char *in, size_t n, CryptoHeader *header, unsigned char *out,
                      unsigned char tag[kTagSize]) = 0;
    virtual size_t receiverCount() const { return 0; }
    // receiverCount() entries into macs.
    virtual bool receiverMacs(const CryptoHeader &, const unsigned char[kTagSize], ReceiverMac *) { return true; }
};

// What opens one unit: finds the key the header names, checks the common
// MAC and the receiver MAC it expects (if any) and decrypts ENCRYPT
// content into out.
class UnitOpen {
public:
    virtual ~UnitOpen() = default;
    virtual bool open(const CryptoHeader &header, const unsigned char *content, size_t n, unsigned char *out,
                      const FooterView &footer) = 0;
};

// Seals with a session key and header given: for the key-exchange key of
// a fixed session, and to reproduce what a peer sealed.
// Receivers added carry a MAC each under their session receiver key.
class FixedKeySeal : public UnitSeal {
public:
    FixedKeySeal(const unsigned char key[kSessionKeySize], const CryptoHeader &header);
    ~FixedKeySeal() override;
    // At most kReceiversMax.
    bool addReceiver(const unsigned char keyId[4], const unsigned char receiverKey[kSessionKeySize]);
    bool seal(unsigned char kind, const unsigned char *in, size_t n, CryptoHeader *header, unsigned char *out,
              unsigned char tag[kTagSize]) override;
    size_t receiverCount() const override { return receivers_; }
    bool receiverMacs(const CryptoHeader &header, const unsigned char tag[kTagSize], ReceiverMac *macs) override;
    static constexpr size_t kReceiversMax = 4;

private:
    unsigned char key_[kSessionKeySize];
    CryptoHeader header_;
    size_t receivers_ = 0;
    unsigned char receiverKeyIds_[kReceiversMax][4] = {};
    unsigned char receiverKeys_[kReceiversMax][kSessionKeySize] = {};
};

// Opens with one master key and salt (and, given, the receiver's own
// master receiver-specific key and its id, whose MAC must be there).
class MasterKeyOpen : public UnitOpen {
public:
    MasterKeyOpen(const unsigned char keyId[4], const unsigned char masterKey[32], const unsigned char masterSalt[32],
                  const unsigned char *receiverKeyId = nullptr, const unsigned char *masterReceiverKey = nullptr);
    ~MasterKeyOpen() override;
    bool open(const CryptoHeader &header, const unsigned char *content, size_t n, unsigned char *out,
              const FooterView &footer) override;

private:
    unsigned char keyId_[4];
    unsigned char masterKey_[32];
    unsigned char masterSalt_[32];
    bool receiverSpecific_ = false;
    unsigned char receiverKeyId_[4] = {};
    unsigned char masterReceiverKey_[32] = {};
};

// Whether a receiver MAC under the receiver's session key holds.
bool receiverMacHolds(const unsigned char receiverKey[kSessionKeySize], const CryptoHeader &header,
                      const FooterView &footer, const unsigned char keyId[4]);

// A protected submessage (prefix ids kSecPrefix/kSecPostfix) or message
// content (kSrtpsPrefix/kSrtpsPostfix): the octets its framing takes for n
// clear octets and the receivers the seal names.
size_t framedSize(unsigned char kind, size_t n, size_t receivers);

// One submessage (its header first) into SEC_PREFIX, SEC_BODY (ENCRYPT)
// or the submessage in clear (SIGN), and SEC_POSTFIX; *written octets of
// out (room of them).
bool sealSubmessage(UnitSeal &seal, unsigned char kind, const unsigned char *submessage, size_t n, unsigned char *out,
                    size_t room, size_t *written);
// A protected submessage at the start of in: its kind and key id are
// read first (through prefix), then it is opened into out (room octets):
// the clear submessage(s), *written octets; *consumed octets of in were
// the protected submessage.
struct SecurePrefix {
    CryptoHeader header;
};
bool readSecurePrefix(const unsigned char *in, size_t length, std::uint8_t prefixId, SecurePrefix *prefix);
bool openSubmessage(UnitOpen &open, const unsigned char *in, size_t length, unsigned char *out, size_t room,
                    size_t *written, size_t *consumed);

// A whole RTPS message (header first): the header, SRTPS_PREFIX, then
// INFO_SRC (repeating the header) and the message's submessages encrypted
// in a SEC_BODY or in clear, then SRTPS_POSTFIX.
size_t sealedMessageSize(unsigned char kind, size_t n, size_t receivers);
bool sealMessage(UnitSeal &seal, unsigned char kind, const unsigned char *message, size_t n, unsigned char *out,
                 size_t room, size_t *written);
// Opens a protected message: SRTPS_PREFIX must follow the header; what
// follows SRTPS_POSTFIX is not protected and dropped (whole submessages
// only); the INFO_SRC must repeat the header's version, vendor and GUID
// prefix.  out receives the header and the
// submessages after the INFO_SRC.
bool openMessage(UnitOpen &open, const unsigned char *message, size_t n, unsigned char *out, size_t room,
                 size_t *written);
// Whether a message is protected: SRTPS_PREFIX right after its header.
bool isProtectedMessage(const unsigned char *message, size_t n);

// An encoded payload: crypto header, then for ENCRYPT the plain length
// (big-endian) and the ciphertext, for SIGN the payload in clear; the
// common MAC; zero padding to four octets; an empty receiver MAC count.
// A SIGN payload is made a multiple of four octets first (zeros appended,
// their number in the encapsulation options' low bits), as peers that
// assume no padding verify it.
size_t sealedPayloadSize(size_t n);
bool sealPayload(UnitSeal &seal, unsigned char kind, const unsigned char *payload, size_t n, unsigned char *out,
                 size_t room, size_t *written);
// Opens an encoded payload into out (room octets); a SIGN payload's plain
// length is the one (of the four its padding allows) whose MAC holds.  Up
// to three octets of its zero receiver count may be missing at the end, as
// readers that take the first word's low bits for padding leave it.
bool openPayload(UnitOpen &open, const unsigned char *in, size_t n, unsigned char *out, size_t room, size_t *written);

}  // namespace qolvsecurity

#endif
