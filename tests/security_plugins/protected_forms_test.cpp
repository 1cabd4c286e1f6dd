// The protected forms against what a peer of another make put on the
// wire: a key-exchange HEARTBEAT it encrypted is reproduced octet for
// octet from its key material and IV, and opened; its signed and
// encrypted messages and payloads have the layout ours have; a payload it
// signed without padding opens as well as our padded one; receiver MACs
// let each receiver check that the unit is meant for it.  Any flipped
// bit, a cut, a wrong key id or session id is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protected_forms.h"

namespace {

using Octets = std::vector<unsigned char>;
using namespace qolvsecurity;

Octets hex(const std::string &text) {
    Octets out;
    std::string digits;
    for (char c : text) {
        if (c != ' ') digits.push_back(c);
    }
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(std::uint8_t(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

Octets cat(std::initializer_list<Octets> parts) {
    Octets out;
    for (const Octets &p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

CryptoHeader headerOf(const std::string &text) {
    const Octets h = hex(text);
    CryptoHeader header;
    std::memcpy(&header, h.data(), kCryptoHeaderSize);
    return header;
}

// The key-exchange key two peers derived from their handshake, and the
// key of its first session.
const Octets kKxSalt = hex("fd701b525ff64784c65459b26e21c937679f13f32bb68a7aaf0374810337ddd9");
const Octets kKxKey = hex("6ddffcbd7197776c3fd849ac6e9bc733ba34f7d11badfa780b8a212afafb0def");
const Octets kKxSession0 = hex("151e33a15fbe5eb911e6e5d90617256c243b03181bff96faa95c181bfac612e7");
const Octets kNoKeyId = hex("00000000");

// A HEARTBEAT of the volatile-secure writer as the peer sent it: clear,
// then protected under the key-exchange key, session 0, IV suffix
// 5ab88103182c7207 (SEC_PREFIX, SEC_BODY, SEC_POSTFIX).
const Octets kHeartbeat = hex("07011c00 ff0202c4 ff0202c3 00000000 01000000 00000000 00000000 01000000");
const Octets kSealedHeartbeat =
    hex("31011400 00000004 00000000 00000000 5ab88103182c7207"
        "30012400 00000020 d54205b0863661c7a6585d4b30fc01a1dd3ce2e8410f837c0eeabc3fb83c0051"
        "32011400 25f9d47a28c0e8a5eea9f125a174e890 00000000");

// Seals one form with the seal given into a vector.
enum class Form { submessage, message, payload };
bool sealAs(Form form, UnitSeal &seal, unsigned char kind, const Octets &in, Octets *out) {
    out->assign(in.size() + 200, 0xee);
    size_t written = 0;
    const bool ok =
        form == Form::submessage ? sealSubmessage(seal, kind, in.data(), in.size(), out->data(), out->size(), &written)
        : form == Form::message  ? sealMessage(seal, kind, in.data(), in.size(), out->data(), out->size(), &written)
                                 : sealPayload(seal, kind, in.data(), in.size(), out->data(), out->size(), &written);
    out->resize(ok ? written : 0);
    return ok;
}

bool openAs(Form form, UnitOpen &open, const Octets &in, Octets *out) {
    out->assign(in.size() + 16, 0);
    size_t written = 0;
    size_t consumed = 0;
    bool ok = false;
    switch (form) {
        case Form::submessage:
            ok = openSubmessage(open, in.data(), in.size(), out->data(), out->size(), &written, &consumed) &&
                 consumed == in.size();
            break;
        case Form::message: ok = openMessage(open, in.data(), in.size(), out->data(), out->size(), &written); break;
        case Form::payload: ok = openPayload(open, in.data(), in.size(), out->data(), out->size(), &written); break;
    }
    out->resize(ok ? written : 0);
    return ok;
}

// Records what it was asked to open and lets it pass: for the layout of
// units whose keys are not known here.
class RecordingOpen : public UnitOpen {
public:
    bool open(const CryptoHeader &h, const unsigned char *content, size_t n, unsigned char *out,
              const FooterView &footer) override {
        header = h;
        this->content.assign(content, content + n);
        receivers = footer.count;
        if (h.kind[3] == kAes256Gcm && n != 0) std::memcpy(out, content, n);
        return true;
    }
    CryptoHeader header{};
    Octets content;
    size_t receivers = 0;
};

TEST(ProtectedForms, SessionKeysAreDerivedAsThePeersDerivedThem) {
    unsigned char key[kSessionKeySize];
    ASSERT_TRUE(sessionKeyOf(kKxKey.data(), kKxSalt.data(), kNoKeyId.data(), key));
    EXPECT_EQ(Octets(key, key + kSessionKeySize), kKxSession0);
    // Another session, or the receiver-specific label, gives another key.
    unsigned char other[kSessionKeySize];
    const Octets session1 = hex("00000001");
    ASSERT_TRUE(sessionKeyOf(kKxKey.data(), kKxSalt.data(), session1.data(), other));
    EXPECT_NE(Octets(other, other + kSessionKeySize), kKxSession0);
    ASSERT_TRUE(sessionReceiverKeyOf(kKxKey.data(), kKxSalt.data(), kNoKeyId.data(), other));
    EXPECT_NE(Octets(other, other + kSessionKeySize), kKxSession0);
}

TEST(ProtectedForms, APeersEncryptedSubmessageIsReproducedAndOpened) {
    FixedKeySeal seal(kKxSession0.data(), headerOf("00000004 00000000 00000000 5ab88103182c7207"));
    Octets sealed;
    ASSERT_TRUE(sealAs(Form::submessage, seal, kAes256Gcm, kHeartbeat, &sealed));
    EXPECT_EQ(sealed, kSealedHeartbeat);
    EXPECT_EQ(sealed.size(), framedSize(kAes256Gcm, kHeartbeat.size(), 0));

    MasterKeyOpen open(kNoKeyId.data(), kKxKey.data(), kKxSalt.data());
    Octets opened;
    ASSERT_TRUE(openAs(Form::submessage, open, kSealedHeartbeat, &opened));
    EXPECT_EQ(opened, kHeartbeat);
}

// Every bit of a protected unit flipped (but the flag bits that mean
// nothing to the framing), every cut, and a unit that holds together but
// names another key or session: none opens.
void expectTamperingRefused(Form form, const Octets &sealed, UnitOpen &open, size_t keyIdAt) {
    Octets out;
    ASSERT_TRUE(openAs(form, open, sealed, &out)) << "the unit as sealed opens";
    // Offsets of submessage flag octets, whose bits other than the byte
    // order are not read.
    std::vector<size_t> flags;
    if (form != Form::payload) {
        for (size_t at = form == Form::message ? 20 : 0; at + 4 <= sealed.size();) {
            flags.push_back(at + 1);
            at += 4 + size_t(sealed[at + 2] | sealed[at + 3] << 8);
        }
    }
    for (size_t at = 0; at < sealed.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            if (bit != 0 && std::find(flags.begin(), flags.end(), at) != flags.end()) continue;
            Octets changed = sealed;
            changed[at] ^= std::uint8_t(1u << bit);
            EXPECT_FALSE(openAs(form, open, changed, &out)) << "octet " << at << " bit " << bit;
        }
    }
    // A payload may lose up to three octets of its zero receiver count to
    // a reader's padding rule, and still opens; any other cut is refused.
    const size_t zerosCut = form == Form::payload ? 3 : 0;
    for (size_t keep = 0; keep < sealed.size(); ++keep) {
        const bool opens = keep + zerosCut >= sealed.size();
        EXPECT_EQ(openAs(form, open, Octets(sealed.begin(), sealed.begin() + long(keep)), &out), opens) << keep;
    }
    Octets otherKey = sealed;
    otherKey[keyIdAt + 3] ^= 0x10;
    EXPECT_FALSE(openAs(form, open, otherKey, &out)) << "another key id";
    Octets otherSession = sealed;
    otherSession[keyIdAt + 4] ^= 0x80;
    EXPECT_FALSE(openAs(form, open, otherSession, &out)) << "another session id";
}

TEST(ProtectedForms, TamperedUnitsOfEveryFormAndKindAreRefused) {
    const Octets keyId = hex("0a0b0c0d");
    const Octets masterKey(32, 0x42);
    const Octets salt(32, 0x24);
    const Octets session = hex("01020304");
    unsigned char key[kSessionKeySize];
    ASSERT_TRUE(sessionKeyOf(masterKey.data(), salt.data(), session.data(), key));
    const Octets message = cat({hex("52545053 0203010f c571199c16e0742b6fd946dc"), kHeartbeat});
    const Octets payload = hex("00010000 01000000 0f000000 73656375726520 68656c6c6f2031 00");
    for (unsigned char kind : {kAes256Gcm, kAes256Gmac}) {
        for (Form form : {Form::submessage, Form::message, Form::payload}) {
            SCOPED_TRACE(std::to_string(kind) + " form " + std::to_string(int(form)));
            FixedKeySeal seal(key, headerOf("00000000 0a0b0c0d 01020304 1122334455667788"));
            const Octets &in = form == Form::submessage ? kHeartbeat : form == Form::message ? message : payload;
            Octets sealed;
            ASSERT_TRUE(sealAs(form, seal, kind, in, &sealed));
            MasterKeyOpen open(keyId.data(), masterKey.data(), salt.data());
            expectTamperingRefused(form, sealed, open, form == Form::payload ? 4 : form == Form::message ? 28 : 8);
        }
    }
}

TEST(ProtectedForms, APeersSignedMessageHasOurLayoutAndItsVendorTailIsDropped) {
    // A HEARTBEAT message signed whole by its sender's participant key:
    // header, SRTPS_PREFIX, INFO_SRC repeating the header, INFO_DST,
    // HEARTBEAT in clear, SRTPS_POSTFIX, then the sender's vendor
    // submessage outside the protection.
    const Octets header = hex("52545053 0203010f 860611483efd001fd322a077");
    const Octets prefix = hex("33011400 00000003 828a007b 8be4fe69 b87c699f37adc445");
    const Octets infoSource = hex("0c011400 00000000 0203010f 860611483efd001fd322a077");
    const Octets rest =
        hex("0e010c00 c571199c16e0e7d6166e5aba"
            "07011c00 000003c7 000003c2 00000000 01000000 00000000 00000000 01000000");
    const Octets postfix = hex("34011400 07d7005039f64545 28be101607e82259 00000000");
    Octets vendor = hex("80013800");
    vendor.resize(4 + 56, 0);
    const Octets live = cat({header, prefix, infoSource, rest, postfix, vendor});

    RecordingOpen recorded;
    Octets opened;
    ASSERT_TRUE(openAs(Form::message, recorded, live, &opened));
    EXPECT_EQ(recorded.content, cat({infoSource, rest})) << "the GMAC covers INFO_SRC and the submessages";
    EXPECT_EQ(opened, cat({header, rest}));

    // Ours, of the same message under the same header, differs only in the
    // MAC (the key is the sender's).
    const unsigned char anyKey[kSessionKeySize] = {};
    FixedKeySeal seal(anyKey, headerOf("00000003 828a007b 8be4fe69 b87c699f37adc445"));
    Octets sealed;
    ASSERT_TRUE(sealAs(Form::message, seal, kAes256Gmac, cat({header, rest}), &sealed));
    const Octets withoutVendor(live.begin(), live.end() - long(vendor.size()));
    ASSERT_EQ(sealed.size(), withoutVendor.size());
    const size_t macAt = sealed.size() - 20;
    EXPECT_TRUE(std::equal(sealed.begin(), sealed.begin() + long(macAt), withoutVendor.begin()));
    EXPECT_TRUE(std::equal(sealed.end() - 4, sealed.end(), withoutVendor.end() - 4));

    // A tail that is not whole submessages is refused.
    Octets cutTail(live.begin(), live.end() - 1);
    EXPECT_FALSE(openAs(Form::message, recorded, cutTail, &opened));
    // A message whose first submessage is not SRTPS_PREFIX is not protected.
    EXPECT_FALSE(isProtectedMessage(cat({header, rest}).data(), header.size() + rest.size()));
    EXPECT_TRUE(isProtectedMessage(live.data(), live.size()));
}

TEST(ProtectedForms, APeersEncryptedMessageAndPayloadHaveOurLayout) {
    const unsigned char anyKey[kSessionKeySize] = {};
    // A HEARTBEAT message encrypted whole: 72 clear octets in a SEC_BODY.
    const Octets header = hex("52545053 0203010f c571199c16e0742b6fd946dc");
    const Octets rest =
        hex("0e010c00 860611483efde9d62baf9747"
            "07011c00 000003c7 000003c2 00000000 01000000 00000000 00000000 01000000");
    FixedKeySeal messageSeal(anyKey, headerOf("00000004 9885c5eb 7139d53b 2ef04ce4e83f5188"));
    Octets sealed;
    ASSERT_TRUE(sealAs(Form::message, messageSeal, kAes256Gcm, cat({header, rest}), &sealed));
    const Octets liveStart =
        hex("52545053 0203010f c571199c16e0742b6fd946dc"
            "33011400 00000004 9885c5eb 7139d53b 2ef04ce4e83f5188"
            "30014c00 00000048");
    ASSERT_EQ(sealed.size(), 0x94u);
    EXPECT_TRUE(std::equal(liveStart.begin(), liveStart.end(), sealed.begin()));
    EXPECT_EQ(Octets(sealed.begin() + 0x7c, sealed.begin() + 0x80), hex("34011400"));
    EXPECT_EQ(Octets(sealed.end() - 4, sealed.end()), hex("00000000"));

    // A 27-octet payload encrypted: header, length 27, ciphertext, MAC,
    // one octet of padding, no receiver MACs: 72 octets.
    const Octets payload = hex("00010000 01000000 0f000000 73656375726520 68656c6c6f2031 00");
    ASSERT_EQ(payload.size(), 27u);
    FixedKeySeal payloadSeal(anyKey, headerOf("00000004 8194b941 2aeee878 fc3bff7533dcf15f"));
    ASSERT_TRUE(sealAs(Form::payload, payloadSeal, kAes256Gcm, payload, &sealed));
    ASSERT_EQ(sealed.size(), 72u);
    EXPECT_EQ(Octets(sealed.begin(), sealed.begin() + 24), hex("00000004 8194b941 2aeee878 fc3bff7533dcf15f 0000001b"));
    EXPECT_EQ(Octets(sealed.end() - 5, sealed.end()), hex("00 00000000"));
    RecordingOpen recorded;
    Octets opened;
    ASSERT_TRUE(openAs(Form::payload, recorded, sealed, &opened));
    EXPECT_EQ(recorded.content.size(), 27u);
}

// An encrypted payload reads where it lies: sealed from a buffer of its
// own, or from within the very buffer its protected form is written to
// (at its start, exactly where the ciphertext goes, or straddling it),
// the protected form is the same octets, and it opens to the payload.
TEST(ProtectedForms, AnEncryptedPayloadSealsAlikeFromItsOwnBufferOrFromWithinTheOutput) {
    const Octets keyId = hex("0a0b0c0d");
    const Octets masterKey(32, 0x5c);
    const Octets salt(32, 0xc5);
    const CryptoHeader header = headerOf("00000004 0a0b0c0d 01020304 1122334455667788");
    unsigned char key[kSessionKeySize];
    ASSERT_TRUE(sessionKeyOf(masterKey.data(), salt.data(), header.sessionId, key));
    Octets payload = hex("00010000");
    for (size_t i = 0; payload.size() < 4099; ++i) payload.push_back(std::uint8_t(i * 7 + 3));
    const size_t room = sealedPayloadSize(payload.size()) + 64;
    Octets expected(room);
    size_t expectedSize = 0;
    FixedKeySeal apart(key, header);
    ASSERT_TRUE(sealPayload(apart, kAes256Gcm, payload.data(), payload.size(), expected.data(), room, &expectedSize));
    expected.resize(expectedSize);
    // Where the ciphertext starts: after the crypto header and the length.
    const size_t content = kCryptoHeaderSize + 4;
    for (const size_t at : {size_t(0), size_t(7), content, content + 5}) {
        SCOPED_TRACE(at);
        Octets buffer(room + at, 0xee);
        std::copy(payload.begin(), payload.end(), buffer.begin() + std::ptrdiff_t(at));
        size_t written = 0;
        FixedKeySeal within(key, header);
        ASSERT_TRUE(sealPayload(within, kAes256Gcm, buffer.data() + at, payload.size(), buffer.data(), room, &written));
        buffer.resize(written);
        EXPECT_EQ(buffer, expected);
    }
    MasterKeyOpen open(keyId.data(), masterKey.data(), salt.data());
    Octets opened;
    ASSERT_TRUE(openAs(Form::payload, open, expected, &opened));
    EXPECT_EQ(opened, payload);
}

TEST(ProtectedForms, SignedPayloadsArePaddedByUsAndOpenPaddedOrNot) {
    const Octets keyId = hex("dcf70ee5");
    const Octets masterKey(32, 0x17);
    const Octets salt(32, 0x71);
    const CryptoHeader header = headerOf("00000003 dcf70ee5 8534c09a ccf323934d7822e8");
    unsigned char key[kSessionKeySize];
    ASSERT_TRUE(sessionKeyOf(masterKey.data(), salt.data(), header.sessionId, key));
    MasterKeyOpen open(keyId.data(), masterKey.data(), salt.data());
    for (size_t length : {size_t(24), size_t(25), size_t(26), size_t(27)}) {
        SCOPED_TRACE(length);
        Octets payload = hex("00010000");
        while (payload.size() < length) payload.push_back(std::uint8_t('a' + payload.size()));
        // Ours: zeros to four octets, counted in the encapsulation options.
        FixedKeySeal seal(key, header);
        Octets sealed;
        ASSERT_TRUE(sealAs(Form::payload, seal, kAes256Gmac, payload, &sealed));
        const size_t pad = (4 - length % 4) % 4;
        Octets padded = payload;
        padded.resize(length + pad, 0);
        padded[3] = std::uint8_t(pad);
        EXPECT_EQ(sealed.size(), 20 + padded.size() + 16 + 4);
        EXPECT_TRUE(std::equal(padded.begin(), padded.end(), sealed.begin() + 20)) << "signed in clear";
        Octets opened;
        ASSERT_TRUE(openAs(Form::payload, open, sealed, &opened));
        EXPECT_EQ(opened, padded);
        // A peer's: the payload as it is, the MAC, then zeros to four.
        Octets mac(kTagSize);
        ASSERT_TRUE(sealWithKey(key, header, payload.data(), payload.size(), nullptr, mac.data()));
        Octets theirs = cat({hex("00000003 dcf70ee5 8534c09a ccf323934d7822e8"), payload, mac, Octets(pad + 4, 0)});
        ASSERT_TRUE(openAs(Form::payload, open, theirs, &opened));
        EXPECT_EQ(opened, payload);
        if (pad != 0) {
            theirs[theirs.size() - 5] = 1;
            EXPECT_FALSE(openAs(Form::payload, open, theirs, &opened)) << "padding that is not zeros";
        }
    }
}

TEST(ProtectedForms, ReceiverMacsLetEachReceiverCheckTheUnitWasMeantForIt) {
    const Octets keyId = hex("98a5c5eb");
    const Octets masterKey(32, 0x33);
    const Octets salt(32, 0x44);
    const CryptoHeader header = headerOf("00000000 98a5c5eb 00000007 0102030405060708");
    // Two receivers with master receiver-specific keys of their own.
    const Octets bobKeyId = hex("aaa95c6c");
    const Octets daveKeyId = hex("aaa95c6d");
    const Octets bobMaster(32, 0xb0);
    const Octets daveMaster(32, 0xd0);
    unsigned char key[kSessionKeySize], bobKey[kSessionKeySize], daveKey[kSessionKeySize];
    ASSERT_TRUE(sessionKeyOf(masterKey.data(), salt.data(), header.sessionId, key));
    ASSERT_TRUE(sessionReceiverKeyOf(bobMaster.data(), salt.data(), header.sessionId, bobKey));
    ASSERT_TRUE(sessionReceiverKeyOf(daveMaster.data(), salt.data(), header.sessionId, daveKey));
    for (unsigned char kind : {kAes256Gcm, kAes256Gmac}) {
        SCOPED_TRACE(int(kind));
        FixedKeySeal seal(key, header);
        ASSERT_TRUE(seal.addReceiver(bobKeyId.data(), bobKey));
        ASSERT_TRUE(seal.addReceiver(daveKeyId.data(), daveKey));
        Octets sealed;
        ASSERT_TRUE(sealAs(Form::submessage, seal, kind, kHeartbeat, &sealed));
        // SEC_POSTFIX: MAC, count 2 (big-endian), two entries.
        const size_t postfixAt = sealed.size() - 4 - footerSize(2);
        EXPECT_EQ(Octets(sealed.begin() + long(postfixAt), sealed.begin() + long(postfixAt) + 4), hex("32013c00"));
        EXPECT_EQ(Octets(sealed.begin() + long(postfixAt) + 20, sealed.begin() + long(postfixAt) + 28),
                  hex("00000002 aaa95c6c"));

        MasterKeyOpen atBob(keyId.data(), masterKey.data(), salt.data(), bobKeyId.data(), bobMaster.data());
        MasterKeyOpen atDave(keyId.data(), masterKey.data(), salt.data(), daveKeyId.data(), daveMaster.data());
        const Octets eveKeyId = hex("aaa95c6e");
        MasterKeyOpen atEve(keyId.data(), masterKey.data(), salt.data(), eveKeyId.data(), daveMaster.data());
        MasterKeyOpen bobWithDavesKey(keyId.data(), masterKey.data(), salt.data(), bobKeyId.data(), daveMaster.data());
        MasterKeyOpen withoutOrigin(keyId.data(), masterKey.data(), salt.data());
        Octets opened;
        EXPECT_TRUE(openAs(Form::submessage, atBob, sealed, &opened));
        EXPECT_EQ(opened, kHeartbeat);
        EXPECT_TRUE(openAs(Form::submessage, atDave, sealed, &opened));
        EXPECT_TRUE(openAs(Form::submessage, withoutOrigin, sealed, &opened)) << "the common MAC holds for all";
        EXPECT_FALSE(openAs(Form::submessage, atEve, sealed, &opened)) << "no MAC for Eve";
        EXPECT_FALSE(openAs(Form::submessage, bobWithDavesKey, sealed, &opened)) << "Bob's MAC under another key";
        // Bob's MAC damaged: Bob refuses, Dave still opens.
        Octets damaged = sealed;
        damaged[postfixAt + 4 + 20 + 4 + 3] ^= 0x01;
        EXPECT_FALSE(openAs(Form::submessage, atBob, damaged, &opened));
        EXPECT_TRUE(openAs(Form::submessage, atDave, damaged, &opened));
        // A receiver expecting its MAC refuses a unit with none.
        FixedKeySeal plain(key, header);
        ASSERT_TRUE(sealAs(Form::submessage, plain, kind, kHeartbeat, &sealed));
        EXPECT_FALSE(openAs(Form::submessage, atBob, sealed, &opened));
    }
}

TEST(ProtectedForms, FootersAreReadOnlyWhenTheirCountFitsExactly) {
    const Octets mac(16, 0x5c);
    struct Case {
        const char *name;
        Octets footer;
        bool readable;
        size_t count;
    } cases[] = {
        {"no receivers", cat({mac, hex("00000000")}), true, 0},
        {"one receiver", cat({mac, hex("00000001 aaa95c6c"), Octets(16, 1)}), true, 1},
        {"count beyond the octets", cat({mac, hex("00000002 aaa95c6c"), Octets(16, 1)}), false, 0},
        {"octets beyond the count", cat({mac, hex("00000000 aaa95c6c"), Octets(16, 1)}), false, 0},
        {"little-endian count", cat({mac, hex("01000000 aaa95c6c"), Octets(16, 1)}), false, 0},
        {"huge count", cat({mac, hex("ffffffff")}), false, 0},
        {"cut MAC", Octets(mac.begin(), mac.begin() + 12), false, 0},
    };
    for (const Case &c : cases) {
        FooterView view;
        EXPECT_EQ(readFooter(c.footer.data(), c.footer.size(), &view), c.readable) << c.name;
        if (c.readable) {
            EXPECT_EQ(view.count, c.count) << c.name;
        }
    }
}

}  // namespace
