// The bundled cryptography as participants call it: Alice's writer and the
// readers of Bob and Dave, registered and given each other's tokens, pass
// payloads, submessages and whole messages through the plug-in's
// transformations.  What arrives is what was sent; what is encrypted
// never shows the text, what is signed does; any octet changed in
// transit, a key the receiver was not given, or a length that does not
// hold is refused.  A key revision shared with Dave only leaves Bob unable
// to read what follows.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "clear_text.h"
#include "dds_c/dds_c.h"
#include "dds_c/dds_c_publication_builtin_topic_data.h"
#include "dds_c/dds_c_trust_plugins.h"
#include "qolvcore/pres_type_plugin.h"
#include "participant_keys.h"
#include "plugins.h"

// Allocations are counted on the threads that ask for it: this program's
// malloc stands before the C library's, except under a sanitizer, which
// has its own. gcc names the sanitizers by macro, clang by __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define CRYPTO_TEST_UNDER_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(CRYPTO_TEST_UNDER_SANITIZER)
// The sanitizer's allocator stays in place, and the allocation test skips itself.
#define CRYPTO_TEST_COUNTS_ALLOCATIONS 0
#else
#define CRYPTO_TEST_COUNTS_ALLOCATIONS 1
namespace {
// The counter is shared by the threads, the flag belongs to one thread, so allocations made
// elsewhere meanwhile are not counted. The flag is a plain bool with a constant start value:
// reading it inside malloc runs no initializer that could allocate in turn.
std::atomic<long> g_allocations{0};
thread_local bool g_counting = false;
}  // namespace
// The C library's own entry points. Blocks still come from its heap, so its free takes them back
// and needs no replacement here.
extern "C" void *__libc_malloc(size_t size);
extern "C" void *__libc_calloc(size_t count, size_t size);
extern "C" void *__libc_realloc(void *block, size_t size);
extern "C" void *malloc(size_t size) {
    // Relaxed order is enough: the total is all that is read, and no other data depends on when an
    // increment becomes visible.
    if (g_counting) g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
// calloc and realloc are replaced as well, since an allocation made through them would not pass
// through the malloc above. A realloc counts as one even if the block stays where it is.
extern "C" void *calloc(size_t count, size_t size) {
    if (g_counting) g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
extern "C" void *realloc(void *block, size_t size) {
    if (g_counting) g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(block, size);
}
#endif

namespace {

using Octets = std::vector<unsigned char>;

// REDABuffer is filled with a mutable char pointer for input as well as output, so const is cast
// away here. For inputs this counts on the plug-in only reading them.
char *chars(const unsigned char *octets) { return reinterpret_cast<char *>(const_cast<unsigned char *>(octets)); }

// Protection selects the attribute bits given at registration. Unit selects which pair of
// transformations encode() and decode() call and whether endpoint or participant handles go with
// them.
enum class Protection { encrypt, sign };
enum class Unit { payload, submessage, message };

const char *nameOf(Protection p) { return p == Protection::encrypt ? "ENCRYPT" : "SIGN"; }
const char *nameOf(Unit u) { return u == Unit::payload ? "payload" : u == Unit::submessage ? "submessage" : "message"; }

// Two times 14 octets and a last 16 make the 44. It is long enough that encrypted octets will not
// show it by chance, which the tests for clear text rely on.
const std::string kSecretText = "top secret 42 top secret 42 top secret 42!!!";  // 44 octets: no padding

Octets octetsOf(const std::string &s) { return Octets(s.begin(), s.end()); }

using pkitest::contains;
using pkitest::submessageOf;

// An RTPS message of a DATA-like submessage carrying the text.
Octets messageOf(const std::string &text) {
    // After the four letters come sixteen octets that are all different where it matters: the
    // framing test looks for them again at offset 52 of a signed message, and a shifted copy would
    // not compare equal.
    const unsigned char header[20] = {'R', 'T', 'P', 'S', 2, 3, 1, 2, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};
    const Octets s = submessageOf(text);
    Octets m(sizeof header + s.size());
    std::copy(header, header + sizeof header, m.begin());
    std::copy(s.begin(), s.end(), m.begin() + sizeof header);
    return m;
}

// The plug-in's shared-secret record, made here as authentication would
// make it (its storage outlives the suite; it holds no resources).
struct FakeSecret {
    FakeSecret() {
        // Built in place in the storage below, so the record lives as long as the fixture. The
        // three fields get different fill values, so mixing up the secret and a challenge would
        // change the keys derived from them.
        secret = new (storage) qolvsecurity::SharedSecret;
        std::memset(secret->secret, 0x5a, sizeof secret->secret);
        std::memset(secret->challenge1, 0x11, sizeof secret->challenge1);
        std::memset(secret->challenge2, 0x22, sizeof secret->challenge2);
    }
    alignas(qolvsecurity::SharedSecret) unsigned char storage[sizeof(qolvsecurity::SharedSecret)];
    qolvsecurity::SharedSecret *secret;
};

// Builds both ends of the exchange in one process. participant() and meet() make the participants
// known to each other, endpoint() and match() do the same for writers and readers, and world()
// joins them; encode() and decode() then carry units across. What is registered is noted in the
// three lists at the end of the class, which TearDown gives back.
class Crypto : public ::testing::Test {
protected:
    void SetUp() override {
        // RTLD_NOW resolves the library's symbols here, so a missing one fails with a message from
        // dlerror and not in the middle of a later call.
        library = dlopen("libqolvsecurity.so", RTLD_NOW);
        ASSERT_NE(library, nullptr) << dlerror();
        auto create =
            reinterpret_cast<DDS_TrustPluginSuite_CreateFunction>(dlsym(library, "ZUV_Security_PluginSuite_create"));
        ASSERT_NE(create, nullptr);
        create(&suite, nullptr);
        ASSERT_NE(suite, nullptr);
        // Points into the suite, so it must not be used once delete_function has run.
        crypto = &suite->interceptor;
    }
    // The order matters: endpoints go before the participants they were registered under, tokens
    // go back while the plug-in still exists, and the library is closed last because the code of
    // delete_function lies in it. Null checks let this run after a SetUp that failed halfway.
    void TearDown() override {
        // The flag, not the handle, tells a writer from a reader. Local endpoints and records of
        // remote ones go back through the same call.
        for (auto &[handle, writer] : endpoints) {
            EXPECT_TRUE(writer ? crypto->unregister_datawriter(crypto, handle, nullptr)
                               : crypto->unregister_datareader(crypto, handle, nullptr));
        }
        // Backwards, so that records of remote participants go before the local ones they were
        // matched with. A world() registers three local participants first and then eight records,
        // two for each of its four meetings.
        for (auto it = participants.rbegin(); it != participants.rend(); ++it) {
            EXPECT_TRUE(crypto->unregister_participant(crypto, *it, nullptr));
        }
        // The plug-in takes back the contents first, then the sequence frees its own memory, then
        // the heap object goes.
        for (DDS_DataHolderSeq *tokens : held) {
            EXPECT_TRUE(crypto->return_interceptor_state(crypto, tokens, nullptr));
            DDS_DataHolderSeq_finalize(tokens);
            delete tokens;
        }
        if (suite != nullptr) {
            EXPECT_TRUE(suite->delete_function(suite));
        }
        if (library != nullptr) dlclose(library);
    }

    // Made on the heap, so the pointer stays good while the list grows. The fixture owns the
    // sequence: a test may damage it, but must not free it.
    DDS_DataHolderSeq *newTokens() {
        auto *tokens = new DDS_DataHolderSeq(DDS_SEQUENCE_INITIALIZER);
        held.push_back(tokens);
        return tokens;
    }

    // A local participant whose messages are protected as asked; its
    // sessions renewed after blockLimit blocks when given.
    DDS_TrustHandle participant(Protection p, const char *blockLimit = nullptr) {
        DDS_ParticipantTrustAttributes a{};
        a.is_rtps_protected = DDS_BOOLEAN_TRUE;
        // Both kinds share the highest bit, and encryption adds the lowest. The bit for origin
        // authentication is 0x8 here but 0x4 for endpoints, so the two masks cannot be exchanged.
        // The flag is read at this moment; setting it later does not change a participant already
        // registered.
        a.plugin_participant_attributes = p == Protection::encrypt ? 0x80000001u : 0x80000000u;
        if (originAuthenticated) a.plugin_participant_attributes |= 0x8u;
        DDS_PropertyQosPolicy properties = DDS_PropertyQosPolicy_INITIALIZER;
        // Without a limit the property is not added at all, so the plug-in's own default holds.
        if (blockLimit != nullptr) {
            DDS_PropertyQosPolicyHelper_add_property(&properties, "dds.sec.crypto.max_blocks_per_session", blockLimit,
                                                     DDS_BOOLEAN_FALSE);
        }
        DDS_TrustHandle h =
            crypto->register_local_participant(crypto, nullptr, nullptr, nullptr, &properties, &a, nullptr);
        DDS_PropertyQosPolicy_finalize(&properties);
        // EXPECT and not ASSERT, as a fatal assertion can only stand in a function returning void.
        // Later steps then run with the null handle and fail in their turn.
        EXPECT_NE(h, nullptr);
        participants.push_back(h);
        return h;
    }

    // What one local participant knows of another once they authenticated
    // and exchanged participant tokens.
    DDS_TrustHandle meet(DDS_TrustHandle self, DDS_TrustHandle other) {
        // Registers both directions under the same secret, but moves tokens one way only: from
        // other to self. After meet(bob, alice) Bob can open Alice's messages, and Alice needs
        // meet(alice, bob) for his. The handle returned is self's record of other; the opposite
        // record is kept just for TearDown.
        DDS_TrustHandle remote =
            crypto->register_matched_remote_participant(crypto, self, nullptr, nullptr, secret.secret, nullptr);
        EXPECT_NE(remote, nullptr);
        participants.push_back(remote);
        DDS_TrustHandle otherSeesSelf =
            crypto->register_matched_remote_participant(crypto, other, nullptr, nullptr, secret.secret, nullptr);
        participants.push_back(otherSeesSelf);
        DDS_DataHolderSeq *tokens = newTokens();
        // The tokens are made for the record the other side holds of self, because key material
        // can be specific to its receiver.
        EXPECT_TRUE(crypto->create_local_participant_interceptor_state(crypto, tokens, other, otherSeesSelf, nullptr));
        EXPECT_TRUE(crypto->set_remote_participant_interceptor_state(crypto, self, remote, tokens, nullptr));
        return remote;
    }

    // Submessages and payloads protected as asked; a third protection
    // given for payloads protects them otherwise.
    DDS_TrustHandle endpoint(bool writer, DDS_TrustHandle participant, Protection p,
                             std::optional<Protection> payload = std::nullopt) {
        DDS_EndpointTrustAttributes a{};
        a.is_payload_protected = DDS_BOOLEAN_TRUE;
        a.is_submessage_protected = DDS_BOOLEAN_TRUE;
        // Bit 0x1 stands for encrypted submessages and 0x2 for encrypted payloads, so plain
        // encryption sets both. With a separate payload protection they are set one by one: signed
        // submessages with encrypted payloads give 0x80000002.
        a.plugin_endpoint_attributes = p == Protection::encrypt ? 0x80000003u : 0x80000000u;
        if (payload) {
            a.plugin_endpoint_attributes =
                (p == Protection::encrypt ? 0x80000001u : 0x80000000u) | (*payload == Protection::encrypt ? 0x2u : 0u);
        }
        if (originAuthenticated) a.plugin_endpoint_attributes |= 0x4u;
        // Every bit is set in both masks, so the endpoint rules out no algorithm.
        DDS_EndpointTrustAlgorithmInfo algorithms{~0u, ~0u};
        DDS_GUID_t guid{};
        DDS_TrustHandle h =
            writer ? crypto->register_local_datawriter(crypto, &algorithms, participant, nullptr, &a, &guid, nullptr)
                   : crypto->register_local_datareader(crypto, &algorithms, participant, nullptr, &a, &guid, nullptr);
        EXPECT_NE(h, nullptr);
        endpoints.emplace_back(h, writer);
        return h;
    }

    // Each side's record of the other endpoint, the tokens exchanged.
    struct Match {
        // The sender's record is needed to make tokens for this reader, the receiver's record to
        // open what the writer sealed.
        DDS_TrustHandle readerAtWriter = nullptr;
        DDS_TrustHandle writerAtReader = nullptr;
    };
    Match match(DDS_TrustHandle writer, DDS_TrustHandle readerParticipantAtWriter, DDS_TrustHandle reader,
                DDS_TrustHandle writerParticipantAtReader) {
        Match m;
        // Both records come first, since tokens are made for a record and set on a record. Then
        // the writer's tokens go to the reader's side and the reader's to the writer's side;
        // unlike meet(), one call serves both directions.
        m.readerAtWriter =
            crypto->register_matched_remote_datareader(crypto, writer, readerParticipantAtWriter, nullptr, nullptr);
        m.writerAtReader =
            crypto->register_matched_remote_datawriter(crypto, reader, writerParticipantAtReader, nullptr, nullptr);
        EXPECT_NE(m.readerAtWriter, nullptr);
        EXPECT_NE(m.writerAtReader, nullptr);
        // The flag follows what the record stands for, not who holds it: the reader's record at
        // the writer is noted as a reader.
        endpoints.emplace_back(m.readerAtWriter, false);
        endpoints.emplace_back(m.writerAtReader, true);
        DDS_DataHolderSeq *writerTokens = newTokens();
        DDS_DataHolderSeq *readerTokens = newTokens();
        EXPECT_TRUE(
            crypto->create_local_datawriter_interceptor_state(crypto, writerTokens, writer, m.readerAtWriter, nullptr));
        EXPECT_TRUE(
            crypto->set_remote_datawriter_interceptor_state(crypto, reader, m.writerAtReader, writerTokens, nullptr));
        EXPECT_TRUE(
            crypto->create_local_datareader_interceptor_state(crypto, readerTokens, reader, m.writerAtReader, nullptr));
        EXPECT_TRUE(
            crypto->set_remote_datareader_interceptor_state(crypto, writer, m.readerAtWriter, readerTokens, nullptr));
        return m;
    }

    // Alice writes; Bob and Dave read.
    struct World {
        DDS_TrustHandle alice, bob, dave;
        // Named as who is known at whom: aliceAtBob is Bob's record of Alice, and it belongs with
        // Bob's own handles in a call.
        DDS_TrustHandle bobAtAlice, aliceAtBob, daveAtAlice, aliceAtDave;
        DDS_TrustHandle writer, bobReader, daveReader;
        Match bobMatch, daveMatch;
    };
    // Goes from participants to meetings to endpoints to matches, since each step takes the
    // handles of the one before. The block limit is given to Alice alone, whose sessions the
    // renewal tests watch.
    World world(Protection p, const char *blockLimit = nullptr) {
        World w{};
        w.alice = participant(p, blockLimit);
        w.bob = participant(p);
        w.dave = participant(p);
        w.bobAtAlice = meet(w.alice, w.bob);
        w.aliceAtBob = meet(w.bob, w.alice);
        w.daveAtAlice = meet(w.alice, w.dave);
        w.aliceAtDave = meet(w.dave, w.alice);
        w.writer = endpoint(true, w.alice, p);
        w.bobReader = endpoint(false, w.bob, p);
        w.daveReader = endpoint(false, w.dave, p);
        w.bobMatch = match(w.writer, w.bobAtAlice, w.bobReader, w.aliceAtBob);
        w.daveMatch = match(w.writer, w.daveAtAlice, w.daveReader, w.aliceAtDave);
        return w;
    }

    // One unit encoded by Alice's side (her writer, or her participant for
    // messages) and decoded by a receiver.
    bool encode(const World &w, Unit u, const Octets &in, Octets *out, DDS_TrustPluginException *ex = nullptr) {
        // The spare 200 octets cover the largest framing used here. An encrypted message grows by
        // 80 octets, and four receiver MACs of 20 octets add another 80, which makes 160.
        out->assign(in.size() + 200, 0);
        // The length goes in as the room available and comes back as the octets written.
        REDABuffer o{int32_t(out->size()), chars(out->data())};
        const REDABuffer i{int32_t(in.size()), chars(in.data())};
        bool ok = false;
        switch (u) {
            case Unit::payload:
                // Payloads and submessages are sealed under the writer's handle, whole messages
                // under the participant's.
                ok = crypto->transform_outgoing_serialized_data(crypto, &o, &i, 0, w.writer, nullptr, ex);
                break;
            case Unit::submessage:
                ok =
                    crypto->transform_outgoing_datawriter_submessage(crypto, &o, &i, 0, w.writer, nullptr, nullptr, ex);
                break;
            case Unit::message:
                ok = crypto->transform_outgoing_rtps_message(crypto, &o, &i, 0, w.alice, nullptr, DDS_BOOLEAN_TRUE,
                                                             nullptr, ex);
                break;
        }
        // A failure leaves the output empty, so a test cannot go on with octets from a call that
        // was refused.
        out->resize(ok ? size_t(o.length) : 0);
        return ok;
    }
    bool decode(Unit u, DDS_TrustHandle localReader, DDS_TrustHandle remoteWriter, DDS_TrustHandle localParticipant,
                DDS_TrustHandle remoteParticipant, const Octets &in, Octets *out, size_t room = 1000) {
        // The room is a parameter so that a test can offer one octet too few; the default of 1000
        // is ample for these inputs.
        out->assign(room, 0);
        REDABuffer o{int32_t(out->size()), chars(out->data())};
        const REDABuffer i{int32_t(in.size()), chars(in.data())};
        DDS_TrustPluginException ex{};
        bool ok = false;
        switch (u) {
            case Unit::payload:
                ok =
                    crypto->transform_incoming_serialized_data(crypto, &o, &i, localReader, remoteWriter, nullptr, &ex);
                break;
            case Unit::submessage:
                ok = crypto->transform_incoming_datawriter_submessage(crypto, &o, &i, localReader, remoteWriter,
                                                                      nullptr, &ex);
                break;
            case Unit::message:
                ok = crypto->transform_incoming_rtps_message(crypto, &o, &i, localParticipant, remoteParticipant,
                                                             nullptr, &ex);
                break;
        }
        // Stands in the shared helper, so the tests that expect a refusal also check, without
        // saying so, that a reason came with it.
        EXPECT_EQ(ex.message == nullptr, ok) << "a refusal, and only a refusal, says why";
        out->resize(ok ? size_t(o.length) : 0);
        return ok;
    }
    // Passes the handles of both levels, endpoints and participants; decode() picks the pair that
    // the unit needs.
    bool decodeAtBob(const World &w, Unit u, const Octets &in, Octets *out, size_t room = 1000) {
        return decode(u, w.bobReader, w.bobMatch.writerAtReader, w.bob, w.aliceAtBob, in, out, room);
    }
    bool decodeAtDave(const World &w, Unit u, const Octets &in, Octets *out) {
        return decode(u, w.daveReader, w.daveMatch.writerAtReader, w.dave, w.aliceAtDave, in, out);
    }

    // What preprocessing a secure submessage at a receiver gave.
    struct Placed {
        bool ok = false;
        // Starts at a value none of the expected categories has. The tests below see 1 for a
        // submessage that names no endpoint, 2 for one sealed by a writer and 3 for one sealed by
        // a reader.
        DDS_Long category = -1;
        DDS_TrustHandle writer = nullptr;
        DDS_TrustHandle reader = nullptr;
    };
    Placed preprocess(DDS_TrustHandle localParticipant, DDS_TrustHandle remoteParticipant, const Octets &in) {
        Placed p;
        const REDABuffer i{int32_t(in.size()), chars(in.data())};
        DDS_TrustPluginException ex{};
        // The handles found are written straight into the result. The const is cast away because
        // the call takes a mutable buffer pointer.
        p.ok = crypto->preprocess_interceptor_submsg(crypto, &p.category, &p.writer, &p.reader,
                                                     const_cast<REDABuffer *>(&i), localParticipant, remoteParticipant,
                                                     &ex);
        EXPECT_EQ(ex.message == nullptr, p.ok) << "a refusal, and only a refusal, says why";
        return p;
    }
    // A submessage sealed by the local reader given.
    bool encodeReaderSubmessage(DDS_TrustHandle reader, const Octets &in, Octets *out) {
        // The opposite direction of encode(): a reader seals, and the matched writer's side opens.
        // No exception is passed, so a refusal shows only in the result.
        out->assign(in.size() + 200, 0);
        REDABuffer o{int32_t(out->size()), chars(out->data())};
        const REDABuffer i{int32_t(in.size()), chars(in.data())};
        const bool ok =
            crypto->transform_outgoing_datareader_submessage(crypto, &o, &i, 0, reader, nullptr, nullptr, nullptr);
        out->resize(ok ? size_t(o.length) : 0);
        return ok;
    }
    // Decodes a submessage with the handles preprocessing gave.
    bool decodePlaced(const Placed &p, const Octets &in, Octets *out) {
        out->assign(1000, 0);
        REDABuffer o{int32_t(out->size()), chars(out->data())};
        const REDABuffer i{int32_t(in.size()), chars(in.data())};
        // The local endpoint comes first in either call. For category 2 that is the reader, with
        // the writer as the remote record; for a reader's submessage the roles are swapped.
        // Category 1 carries no handles, so it must not be passed here.
        const bool ok = p.category == 2 ? crypto->transform_incoming_datawriter_submessage(crypto, &o, &i, p.reader,
                                                                                           p.writer, nullptr, nullptr)
                                        : crypto->transform_incoming_datareader_submessage(crypto, &o, &i, p.writer,
                                                                                           p.reader, nullptr, nullptr);
        out->resize(ok ? size_t(o.length) : 0);
        return ok;
    }
    void forgetEndpoint(DDS_TrustHandle handle, bool writer) {
        // Found by handle and kind together, so the flag must be the one it was noted with. Taking
        // it off the list keeps TearDown from giving the same handle back a second time.
        const auto at = std::find(endpoints.begin(), endpoints.end(), std::make_pair(handle, writer));
        ASSERT_NE(at, endpoints.end());
        endpoints.erase(at);
        EXPECT_TRUE(writer ? crypto->unregister_datawriter(crypto, handle, nullptr)
                           : crypto->unregister_datareader(crypto, handle, nullptr));
    }

    static Octets inputOf(Unit u) {
        return u == Unit::payload      ? octetsOf(kSecretText)
               : u == Unit::submessage ? submessageOf(kSecretText)
                                       : messageOf(kSecretText);
    }

    // Participants and endpoints made from now on ask for origin
    // authentication: a MAC for each receiver in their messages and
    // submessages.
    bool originAuthenticated = false;
    void *library = nullptr;
    DDS_TrustPluginSuite *suite = nullptr;
    DDS_TrustInterceptorPlugin *crypto = nullptr;
    // A member, so it is still there when TearDown unregisters the participants and deletes the
    // suite; members are destroyed after that.
    FakeSecret secret;
    // Local endpoints and records of remote ones, true for a writer.
    std::vector<std::pair<DDS_TrustHandle, bool>> endpoints;
    // In the order of registration, which TearDown relies on when it walks backwards.
    std::vector<DDS_TrustHandle> participants;
    std::vector<DDS_DataHolderSeq *> held;
};

const Protection kProtections[] = {Protection::encrypt, Protection::sign};
const Unit kUnits[] = {Unit::payload, Unit::submessage, Unit::message};

TEST_F(Crypto, EveryUnitRoundTripsEncryptedWithoutTheTextOrSignedWithIt) {
    for (Protection p : kProtections) {
        const World w = world(p);
        for (Unit u : kUnits) {
            SCOPED_TRACE(std::string(nameOf(p)) + " " + nameOf(u));
            const Octets in = inputOf(u);
            Octets wire, bob, dave;
            // Sealed once and opened twice: the same octets must serve both readers, as they would
            // when one send reaches several receivers.
            ASSERT_TRUE(encode(w, u, in, &wire));
            // One comparison covers both cases: the text must be absent when encrypted and present
            // when signed.
            EXPECT_EQ(contains(wire, kSecretText), p == Protection::sign);
            ASSERT_TRUE(decodeAtBob(w, u, wire, &bob));
            ASSERT_TRUE(decodeAtDave(w, u, wire, &dave));
            EXPECT_EQ(bob, in);
            EXPECT_EQ(dave, in);
        }
    }
}

TEST_F(Crypto, OutputsHaveTheirExactSizeAndFraming) {
    for (Protection p : kProtections) {
        const World w = world(p);
        SCOPED_TRACE(nameOf(p));
        const bool encrypted = p == Protection::encrypt;
        Octets wire;
        // Payload: header, length (encrypted only), content, tag, no
        // receiver tags; the size query leaves room for padding too.
        ASSERT_TRUE(encode(w, Unit::payload, octetsOf(kSecretText), &wire));
        // A crypto header of 20 octets, a tag of 16 and a receiver count of 4 make 40, and the
        // length field of an encrypted payload adds 4. The 44 octets of text thus become 88
        // encrypted or 84 signed.
        EXPECT_EQ(wire.size(), kSecretText.size() + (encrypted ? 44 : 40));
        // An upper bound, not the exact size: 44 + 47 = 91, three more than the 88 an encrypted
        // payload takes. A negative size, or one whose sum would not fit a 32-bit length, gives
        // -1.
        EXPECT_EQ(crypto->get_transformed_outgoing_serialized_sample_size(crypto, DDS_Long(kSecretText.size())),
                  DDS_Long(kSecretText.size() + 47));
        EXPECT_EQ(crypto->get_transformed_outgoing_serialized_sample_size(crypto, -1), -1);
        EXPECT_EQ(crypto->get_transformed_outgoing_serialized_sample_size(crypto, 0x7fffffff), -1);
        EXPECT_EQ(wire[3], encrypted ? 4 : 3) << "transformation kind";
        // Submessage: SEC_PREFIX, SEC_BODY or the clear submessage,
        // SEC_POSTFIX.
        const Octets sub = submessageOf(kSecretText);
        ASSERT_TRUE(encode(w, Unit::submessage, sub, &wire));
        // The submessage is 4 + 44 = 48 octets, so the result is 24 + 8 + 48 + 24 = 104 encrypted
        // and 96 signed.
        ASSERT_EQ(wire.size(), 24 + (encrypted ? 8 : 0) + sub.size() + 24);
        EXPECT_EQ(wire[0], 0x31);
        // Right behind the 24-octet prefix stands either the body's id or, when signed, the first
        // octet submessageOf() wrote, left as it was.
        EXPECT_EQ(wire[24], encrypted ? 0x30 : 0x15);
        EXPECT_EQ(wire[wire.size() - 24], 0x32);
        // Message: the RTPS header kept, then SRTPS_PREFIX, an INFO_SRC
        // repeating the header and the submessages (in a SEC_BODY or in
        // clear), SRTPS_POSTFIX.
        const Octets message = messageOf(kSecretText);
        ASSERT_TRUE(encode(w, Unit::message, message, &wire));
        // With a message of 68 octets this is 20 + 24 + 8 + 24 + 48 + 24 = 148 encrypted and 140
        // signed. The middle 24 are the INFO_SRC.
        ASSERT_EQ(wire.size(), 20 + 24 + (encrypted ? 8 : 0) + 24 + (message.size() - 20) + 24);
        EXPECT_TRUE(std::equal(message.begin(), message.begin() + 20, wire.begin()));
        EXPECT_EQ(wire[20], 0x33);
        if (!encrypted) {
            // Found at 20 + 24 = 44. Its length field 0x14 counts 20 octets: four zeros, then the
            // sixteen that follow the letters RTPS in the header, which therefore start at 52.
            const Octets infoSource = {0x0c, 0x01, 0x14, 0x00, 0, 0, 0, 0};
            EXPECT_TRUE(std::equal(infoSource.begin(), infoSource.end(), wire.begin() + 44));
            EXPECT_TRUE(std::equal(message.begin() + 4, message.begin() + 20, wire.begin() + 52));
        }
        EXPECT_EQ(wire[wire.size() - 24], 0x34);
    }
}

TEST_F(Crypto, AnyOctetChangedInTransitIsRefused) {
    for (Protection p : kProtections) {
        const World w = world(p);
        for (Unit u : kUnits) {
            SCOPED_TRACE(std::string(nameOf(p)) + " " + nameOf(u));
            Octets wire, out;
            ASSERT_TRUE(encode(w, u, inputOf(u), &wire));
            // Flips one bit in each octet in turn, framing and clear RTPS header included, so a
            // field that the check does not cover would show up by its offset.
            for (size_t at = 0; at < wire.size(); ++at) {
                Octets changed = wire;
                changed[at] ^= 0x01;
                EXPECT_FALSE(decodeAtBob(w, u, changed, &out)) << "octet " << at;
            }
            // Runs after the refusals, so it also shows that they did not spoil the keys or
            // sessions Bob holds.
            EXPECT_TRUE(decodeAtBob(w, u, wire, &out)) << "the original still passes";
        }
    }
}

TEST_F(Crypto, ShortInputsAndOutputsAreRefused) {
    for (Protection p : kProtections) {
        const World w = world(p);
        for (Unit u : kUnits) {
            SCOPED_TRACE(std::string(nameOf(p)) + " " + nameOf(u));
            const Octets in = inputOf(u);
            Octets wire, out;
            ASSERT_TRUE(encode(w, u, in, &wire));
            // A payload's last four octets (its empty list of receiver MACs)
            // may lose up to three to the wire's padding rule: cut into its
            // tag, it is refused.
            const size_t lastCut = u == Unit::payload ? wire.size() - 5 : wire.size() - 1;
            // Nothing at all, less than a submessage header, 20 octets as long as an RTPS or
            // crypto header, and 43, one short of an RTPS header with its prefix. Then half the
            // unit, and the longest cut that must still fail; for an encrypted payload of 88
            // octets that one keeps 83.
            for (size_t keep : {size_t(0), size_t(3), size_t(20), size_t(43), wire.size() / 2, lastCut}) {
                EXPECT_FALSE(decodeAtBob(w, u, Octets(wire.begin(), wire.begin() + long(keep)), &out)) << keep;
            }
            Octets longer = wire;
            // A payload may come with the zero padding the wire added.
            longer.push_back(u == Unit::payload ? 1 : 0);
            EXPECT_FALSE(decodeAtBob(w, u, longer, &out)) << "an octet more";
            if (u == Unit::payload) {
                // A reader of the wire takes off the octets the first word's
                // low bits name as padding: of the zero count at the end.
                EXPECT_TRUE(decodeAtBob(w, u, Octets(wire.begin(), wire.end() - 3), &out)) << "padding taken off it";
                EXPECT_EQ(out, in);
            }
            if (u == Unit::message) {
                // A whole submessage after the postfix (as peers append a
                // vendor submessage) is not protected: dropped, the rest
                // opens.
                Octets trailed = wire;
                // A complete submessage: an id, flags, the length 4 with its low octet first, and
                // four octets of content. The lone octet tried above was refused; this one is
                // dropped and the rest opens.
                const Octets vendor = {0x80, 0x01, 0x04, 0x00, 1, 2, 3, 4};
                trailed.insert(trailed.end(), vendor.begin(), vendor.end());
                EXPECT_TRUE(decodeAtBob(w, u, trailed, &out));
                EXPECT_EQ(out, in);
            }
            // One octet less than the clear unit needs, so the receiver has to compare the room
            // with the exact size.
            EXPECT_FALSE(decodeAtBob(w, u, wire, &out, in.size() - 1)) << "no room for the clear unit";
            // Encoding into a buffer one octet short of its output.
            Octets small(wire.size() - 1);
            // Calls the plug-in directly, because encode() adds 200 octets of room. The buffer is
            // one octet smaller than the result seen above, which the sender must notice and give
            // a reason for.
            REDABuffer o{int32_t(small.size()), chars(small.data())};
            const REDABuffer i{int32_t(in.size()), chars(in.data())};
            DDS_TrustPluginException ex{};
            const bool ok = u == Unit::payload
                                ? crypto->transform_outgoing_serialized_data(crypto, &o, &i, 0, w.writer, nullptr, &ex)
                            : u == Unit::submessage
                                ? crypto->transform_outgoing_datawriter_submessage(crypto, &o, &i, 0, w.writer, nullptr,
                                                                                   nullptr, &ex)
                                : crypto->transform_outgoing_rtps_message(crypto, &o, &i, 0, w.alice, nullptr,
                                                                          DDS_BOOLEAN_TRUE, nullptr, &ex);
            EXPECT_FALSE(ok);
            EXPECT_NE(ex.message, nullptr);
        }
    }
}

TEST_F(Crypto, AWriterWhoseKeysTheReaderWasNotGivenIsRefused) {
    const World w = world(Protection::encrypt);
    // A second writer of Alice's: Bob's record of the first writer holds
    // another key id.
    DDS_TrustHandle other = endpoint(true, w.alice, Protection::encrypt);
    const Octets in = octetsOf(kSecretText);
    // Room for the text and the 47 octets that the plug-in's own size query adds to it.
    Octets wire(in.size() + 47), out;
    REDABuffer o{int32_t(wire.size()), chars(wire.data())};
    const REDABuffer i{int32_t(in.size()), chars(in.data())};
    ASSERT_TRUE(crypto->transform_outgoing_serialized_data(crypto, &o, &i, 0, other, nullptr, nullptr));
    EXPECT_FALSE(decodeAtBob(w, Unit::payload, wire, &out));
    // Records that were not matched with each other are refused too.
    EXPECT_FALSE(decode(Unit::payload, w.daveReader, w.bobMatch.writerAtReader, w.dave, w.aliceAtDave, wire, &out));
}

// Bob's record of Alice's writer is given the tokens of another writer
// of hers: what the first writer sealed before, which opened at Bob, opens
// there no more, payload or submessage.
TEST_F(Crypto, UnitsUnderTheKeysNewTokensReplaceOpenNoMore) {
    const World w = world(Protection::encrypt);
    Octets payload, submessage, out;
    ASSERT_TRUE(encode(w, Unit::payload, inputOf(Unit::payload), &payload));
    ASSERT_TRUE(encode(w, Unit::submessage, inputOf(Unit::submessage), &submessage));
    // Opened before the keys change. This proves that the units are good, and it would also expose
    // a session key kept from this first opening.
    ASSERT_TRUE(decodeAtBob(w, Unit::payload, payload, &out));
    ASSERT_TRUE(decodeAtBob(w, Unit::submessage, submessage, &out));
    // A writer of the same participant, so the endpoint's key material is the one thing that
    // changes for Bob.
    const DDS_TrustHandle other = endpoint(true, w.alice, Protection::encrypt);
    const DDS_TrustHandle bobAtOther =
        crypto->register_matched_remote_datareader(crypto, other, w.bobAtAlice, nullptr, nullptr);
    ASSERT_NE(bobAtOther, nullptr);
    endpoints.emplace_back(bobAtOther, false);
    DDS_DataHolderSeq *tokens = newTokens();
    ASSERT_TRUE(crypto->create_local_datawriter_interceptor_state(crypto, tokens, other, bobAtOther, nullptr));
    // The second set on the same record has to replace the first material, not add to it.
    ASSERT_TRUE(crypto->set_remote_datawriter_interceptor_state(crypto, w.bobReader, w.bobMatch.writerAtReader, tokens,
                                                                nullptr));
    EXPECT_FALSE(decodeAtBob(w, Unit::payload, payload, &out));
    EXPECT_FALSE(decodeAtBob(w, Unit::submessage, submessage, &out));
}

TEST_F(Crypto, TwoEncodingsOfOneInputDifferInTheirInitializationVector) {
    for (Protection p : kProtections) {
        const World w = world(p);
        Octets first, second;
        ASSERT_TRUE(encode(w, Unit::payload, octetsOf(kSecretText), &first));
        ASSERT_TRUE(encode(w, Unit::payload, octetsOf(kSecretText), &second));
        // Twelve octets are equal: kind, key id and session id, four each. The next eight have to
        // differ, since an IV used twice under one session key would break the cipher's
        // protection.
        EXPECT_TRUE(std::equal(first.begin(), first.begin() + 12, second.begin())) << "same kind, key and session";
        EXPECT_FALSE(std::equal(first.begin() + 12, first.begin() + 20, second.begin() + 12)) << nameOf(p);
        EXPECT_NE(first, second);
    }
}

TEST_F(Crypto, SessionsRenewBeforeTheirBlockLimitAndStillDecode) {
    // 44 octets take 3 blocks, the tag one: two units fit in 8 blocks.
    const World w = world(Protection::encrypt, "8");
    std::vector<Octets> sessions;
    // Units one and two use up the 8 blocks, so units three and five each have to open a new
    // session: six units give three.
    for (int n = 0; n < 6; ++n) {
        Octets wire, out;
        ASSERT_TRUE(encode(w, Unit::payload, octetsOf(kSecretText), &wire));
        ASSERT_TRUE(decodeAtBob(w, Unit::payload, wire, &out)) << n;
        EXPECT_EQ(out, octetsOf(kSecretText));
        // Octets 8 to 11 of a payload are its session id. An id is noted when it differs from the
        // one before, so the list counts the renewals and not the units.
        const Octets session(wire.begin() + 8, wire.begin() + 12);
        if (sessions.empty() || sessions.back() != session) sessions.push_back(session);
    }
    EXPECT_EQ(sessions.size(), 3u) << "a new session every two units";
}

TEST_F(Crypto, AKeyRevisionSharedWithDaveOnlyLeavesBobUnableToRead) {
    const World w = world(Protection::encrypt);
    DDS_Long revision = 0;
    // Creating a revision gives it a number but does not use it yet: Alice goes on sealing under
    // the old material until it is activated. That leaves time to hand out the tokens first.
    ASSERT_TRUE(crypto->create_local_key_revision(crypto, &revision, w.alice, nullptr));
    EXPECT_EQ(revision, 1);
    DDS_DataHolderSeq *latest = newTokens();
    DDS_DataHolderSeq *all = newTokens();
    // The first sequence receives the newest revision, the second the revisions so far, here up to
    // 4. After a single revision both hold one token.
    ASSERT_TRUE(crypto->create_local_key_revision_tokens(crypto, latest, all, 4, w.alice, nullptr));
    EXPECT_EQ(DDS_DataHolderSeq_get_length(latest), 1);
    EXPECT_EQ(DDS_DataHolderSeq_get_length(all), 1);
    // Given to Dave's record of Alice and not to Bob's. This one call makes the difference between
    // the two receivers for the rest of the test.
    ASSERT_TRUE(crypto->set_remote_key_revision_tokens(crypto, nullptr, w.aliceAtDave, latest, nullptr));

    // Not yet active: both still read.
    Octets before, wire, out;
    ASSERT_TRUE(encode(w, Unit::payload, octetsOf(kSecretText), &before));
    EXPECT_TRUE(decodeAtBob(w, Unit::payload, before, &out));
    EXPECT_TRUE(decodeAtDave(w, Unit::payload, before, &out));

    // Alice has made revision 1 alone, so 2 must fail. The next line shows that the failed call
    // did not prevent activating the right one.
    EXPECT_FALSE(crypto->activate_local_key_revision(crypto, w.alice, 2, nullptr)) << "no such revision";
    ASSERT_TRUE(crypto->activate_local_key_revision(crypto, w.alice, revision, nullptr));
    for (Unit u : {Unit::payload, Unit::submessage}) {
        SCOPED_TRACE(nameOf(u));
        ASSERT_TRUE(encode(w, u, inputOf(u), &wire));
        EXPECT_TRUE(decodeAtDave(w, u, wire, &out));
        EXPECT_EQ(out, inputOf(u));
        // Payload and submessage both follow the revision, although it was made for Alice's
        // participant and not for her writer.
        EXPECT_FALSE(decodeAtBob(w, u, wire, &out)) << "Bob holds only the material before the revision";
    }
    // A sample sealed before the revision, as a durable history keeps it,
    // is sealed again under the revision.
    Octets again(before.size() + 3);
    REDABuffer o{int32_t(again.size()), chars(again.data())};
    const REDABuffer i{int32_t(before.size()), chars(before.data())};
    // Takes the sealed octets, not the text: the plug-in opens them under the old material and
    // seals them under the active one. The three octets of extra room allow for padding.
    ASSERT_TRUE(crypto->retransform_outgoing_serialized_data(crypto, &o, &i, w.writer, nullptr, nullptr));
    again.resize(size_t(o.length));
    EXPECT_NE(again, before);
    EXPECT_TRUE(decodeAtDave(w, Unit::payload, again, &out));
    EXPECT_EQ(out, octetsOf(kSecretText));
    EXPECT_FALSE(decodeAtBob(w, Unit::payload, again, &out));

    // A damaged revision token is refused and teaches nothing.
    DDS_DataHolder *token = DDS_DataHolderSeq_get_reference(latest, 0);
    // Looks for the property by name, since its position in the token is not fixed here, and cuts
    // its value to three octets. Dave took the token before this, so his keys are not touched.
    for (DDS_Long i = 0; i < DDS_BinaryPropertySeq_get_length(&token->binary_properties); ++i) {
        DDS_BinaryProperty_t *property = DDS_BinaryPropertySeq_get_reference(&token->binary_properties, i);
        if (std::strcmp(property->name, "dds.cryp.revision") == 0) DDS_OctetSeq_set_length(&property->value, 3);
    }
    DDS_TrustPluginException ex{};
    EXPECT_FALSE(crypto->set_remote_key_revision_tokens(crypto, nullptr, w.aliceAtBob, latest, &ex));
    EXPECT_NE(ex.message, nullptr);
    EXPECT_FALSE(decodeAtBob(w, Unit::payload, wire, &out));
}

TEST_F(Crypto, EndpointTokensAreCheckedWhole) {
    const World w = world(Protection::encrypt);
    DDS_DataHolderSeq *tokens = newTokens();
    ASSERT_TRUE(crypto->create_local_datawriter_interceptor_state(crypto, tokens, w.writer, w.bobMatch.readerAtWriter,
                                                                  nullptr));
    ASSERT_EQ(DDS_DataHolderSeq_get_length(tokens), 1);
    EXPECT_STREQ(DDS_DataHolderSeq_get_reference(tokens, 0)->class_id, "DDS:Crypto:AES_GCM_GMAC");
    // The record passed is the one Bob holds of the writer. It exists, but it is not a reader
    // matched with this writer, so no tokens can be made for it.
    EXPECT_FALSE(crypto->create_local_datawriter_interceptor_state(crypto, newTokens(), w.writer,
                                                                   w.bobMatch.writerAtReader, nullptr))
        << "a remote record that is not the writer's";

    // The change is a plain function pointer, which the lambdas below can become because they
    // capture nothing.
    struct Damage {
        const char *what;
        void (*apply)(DDS_DataHolderSeq *);
    };
    const Damage damages[] = {
        {"key material one octet short",
         [](DDS_DataHolderSeq *t) {
             DDS_OctetSeq *v =
                 &DDS_BinaryPropertySeq_get_reference(&DDS_DataHolderSeq_get_reference(t, 0)->binary_properties, 0)
                      ->value;
             DDS_OctetSeq_set_length(v, DDS_OctetSeq_get_length(v) - 1);
         }},
        {"key length field changed",
         [](DDS_DataHolderSeq *t) {
             DDS_OctetSeq *v =
                 &DDS_BinaryPropertySeq_get_reference(&DDS_DataHolderSeq_get_reference(t, 0)->binary_properties, 0)
                      ->value;
             *DDS_OctetSeq_get_reference(v, 47) = 31;
         }},
        {"another class",
         [](DDS_DataHolderSeq *t) {
             DDS_DataHolder *h = DDS_DataHolderSeq_get_reference(t, 0);
             // Freed and copied with the DDS string calls, because the sequence later frees this
             // string by the same means.
             DDS_String_free(h->class_id);
             h->class_id = DDS_String_dup("DDS:Crypto:Other");
         }},
        {"no token", [](DDS_DataHolderSeq *t) { DDS_DataHolderSeq_set_length(t, 0); }},
    };
    for (const Damage &d : damages) {
        // Fresh tokens for each case, so that exactly one thing is wrong with them and the refusal
        // can be put down to it.
        DDS_DataHolderSeq *copy = newTokens();
        ASSERT_TRUE(crypto->create_local_datawriter_interceptor_state(crypto, copy, w.writer, w.bobMatch.readerAtWriter,
                                                                      nullptr));
        d.apply(copy);
        DDS_TrustPluginException ex{};
        EXPECT_FALSE(
            crypto->set_remote_datawriter_interceptor_state(crypto, w.bobReader, w.bobMatch.writerAtReader, copy, &ex))
            << d.what;
        EXPECT_NE(ex.message, nullptr) << d.what;
    }
    // The refusals left Bob's keys as they were.
    Octets wire, out;
    // Bob must still open a unit sealed after the four refusals, so a refused set may not have
    // dropped or half replaced his keys.
    ASSERT_TRUE(encode(w, Unit::payload, octetsOf(kSecretText), &wire));
    EXPECT_TRUE(decodeAtBob(w, Unit::payload, wire, &out));
}

// The receiver MACs of a sealed submessage or message: its postfix is its
// last submessage (little-endian, as the plug-in writes it).
struct Postfix {
    size_t at = 0;  // of the postfix's submessage header
    size_t count = 0;
};
Postfix postfixOf(const Octets &wire, Unit u) {
    Postfix p;
    // Steps from header to header by the length in octets 2 and 3, low octet first, beginning
    // behind the 20-octet RTPS header for a message. The last header passed is the postfix: in a
    // signed submessage of 96 octets without receiver MACs the steps are 0, 24 and 72.
    for (size_t at = u == Unit::message ? 20 : 0; at + 4 <= wire.size();) {
        p.at = at;
        at += 4 + size_t(wire[at + 2] | wire[at + 3] << 8);
    }
    const size_t body = p.at + 4;
    // The count follows the 16-octet common MAC and has its high octet first, unlike the length in
    // the submessage header. Reading it the other way round would turn 2 into 33554432.
    p.count =
        size_t(wire[body + 16]) << 24 | size_t(wire[body + 17]) << 16 | size_t(wire[body + 18]) << 8 | wire[body + 19];
    return p;
}
// The receiver key id and MAC of entry i.
Octets receiverEntryOf(const Octets &wire, const Postfix &p, size_t i) {
    // Skips the submessage header of 4 octets, the common MAC and count of 20, and i entries of
    // 20. An entry is a key id of four octets and a MAC of sixteen.
    const auto from = wire.begin() + long(p.at + 4 + 20 + 20 * i);
    return Octets(from, from + 20);
}
// The wire with its postfix carrying the entries given instead.
Octets withReceiverEntries(const Octets &wire, const Postfix &p, const std::vector<Octets> &entries) {
    // Keeps everything up to the end of the common MAC and writes count, entries and length anew.
    // As the common MAC stays valid, a refusal of the result comes from the receiver entries.
    Octets out(wire.begin(), wire.begin() + long(p.at + 4 + 16));
    const size_t count = entries.size();
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(count >> shift));
    for (const Octets &e : entries) out.insert(out.end(), e.begin(), e.end());
    // Two entries give 20 + 2 * 20 = 60, written low octet first. Without this the walk over the
    // submessages would end in the wrong place.
    const size_t body = 20 + 20 * count;
    out[p.at + 2] = static_cast<unsigned char>(body);
    out[p.at + 3] = static_cast<unsigned char>(body >> 8);
    return out;
}
// The receiver-specific key id in the key material of a crypto token.
Octets receiverKeyIdOf(DDS_DataHolderSeq *tokens) {
    DDS_OctetSeq *v =
        &DDS_BinaryPropertySeq_get_reference(&DDS_DataHolderSeq_get_reference(tokens, 0)->binary_properties, 0)->value;
    const DDS_Octet *octets = DDS_OctetSeq_get_contiguous_buffer(v);
    // Material of another length is taken to hold no receiver key; the empty result then fails the
    // caller's check of the size instead of reading past the end.
    if (DDS_OctetSeq_get_length(v) != 120) return {};
    return Octets(octets + 80, octets + 84);
}

const Unit kMacUnits[] = {Unit::submessage, Unit::message};

// With origin authentication Alice gives Bob and Dave a receiver key each
// (in the tokens sent to that receiver alone), and one sealed unit that
// fans out to both carries a MAC for each: both open it.  Payloads carry
// none.
TEST_F(Crypto, WithOriginAuthenticationOneUnitCarriesAMacForEachReceiverAndOpensAtEach) {
    // Has to be set before world(), because participant() and endpoint() read it when they
    // register.
    originAuthenticated = true;
    for (Protection p : kProtections) {
        const World w = world(p);
        const struct {
            const char *what;
            bool made;
            DDS_TrustHandle local, bobRemote, daveRemote;
            bool participantTokens;
        } sides[] = {{"participant", true, w.alice, w.bobAtAlice, w.daveAtAlice, true},
                     {"writer", true, w.writer, w.bobMatch.readerAtWriter, w.daveMatch.readerAtWriter, false}};
        for (const auto &side : sides) {
            SCOPED_TRACE(std::string(nameOf(p)) + " " + side.what + " tokens");
            DDS_DataHolderSeq *toBob = newTokens();
            DDS_DataHolderSeq *toDave = newTokens();
            if (side.participantTokens) {
                ASSERT_TRUE(crypto->create_local_participant_interceptor_state(crypto, toBob, side.local,
                                                                               side.bobRemote, nullptr));
                ASSERT_TRUE(crypto->create_local_participant_interceptor_state(crypto, toDave, side.local,
                                                                               side.daveRemote, nullptr));
            } else {
                ASSERT_TRUE(crypto->create_local_datawriter_interceptor_state(crypto, toBob, side.local, side.bobRemote,
                                                                              nullptr));
                ASSERT_TRUE(crypto->create_local_datawriter_interceptor_state(crypto, toDave, side.local,
                                                                              side.daveRemote, nullptr));
            }
            const Octets bobKeyId = receiverKeyIdOf(toBob);
            const Octets daveKeyId = receiverKeyIdOf(toDave);
            ASSERT_EQ(bobKeyId.size(), 4u) << "the key material carries a receiver-specific key";
            ASSERT_EQ(daveKeyId.size(), 4u);
            // With one id for both, a receiver could not tell which entry of the postfix is its
            // own.
            EXPECT_NE(bobKeyId, daveKeyId);
            EXPECT_NE(bobKeyId, Octets(4, 0));
        }
        for (Unit u : kUnits) {
            SCOPED_TRACE(std::string(nameOf(p)) + " " + nameOf(u));
            const Octets in = inputOf(u);
            Octets wire, bob, dave;
            ASSERT_TRUE(encode(w, u, in, &wire));
            if (u != Unit::payload) {
                // One MAC per record Alice keeps of a receiver: the
                // fixture's two meetings of each pair give her two of each
                // participant, her writer one of each reader.
                const size_t receivers = u == Unit::message ? 4 : 2;
                const Postfix postfix = postfixOf(wire, u);
                EXPECT_EQ(postfix.count, receivers);
                // The entries must reach exactly to the end. With four receivers the postfix of a
                // message is 4 + 20 + 80 = 104 octets.
                EXPECT_EQ(postfix.at + 4 + 20 + receivers * 20, wire.size());
            }
            ASSERT_TRUE(decodeAtBob(w, u, wire, &bob));
            ASSERT_TRUE(decodeAtDave(w, u, wire, &dave));
            EXPECT_EQ(bob, in);
            EXPECT_EQ(dave, in);
        }
    }
}

// A MAC made for one receiver opens for it and not for another: with
// Dave's entry taken out Bob still opens and Dave refuses; Bob's MAC
// under Dave's key id, or either MAC flipped, or none at all, is refused
// by the receiver it no longer serves.
TEST_F(Crypto, AReceiverMacCutFlippedOrMadeForAnotherIsRefusedByItsReceiver) {
    originAuthenticated = true;
    for (Protection p : kProtections) {
        const World w = world(p);
        for (Unit u : kMacUnits) {
            SCOPED_TRACE(std::string(nameOf(p)) + " " + nameOf(u));
            Octets wire;
            ASSERT_TRUE(encode(w, u, inputOf(u), &wire));
            const Postfix postfix = postfixOf(wire, u);
            ASSERT_GE(postfix.count, 2u);
            // Which entry is whose: the one that alone opens at its
            // receiver.
            Octets bobs, daves, out;
            // The key id alone does not tell the test whose entry it is, so each entry is sent by
            // itself to both receivers. One that opens at neither is passed over, which happens
            // when Alice made it for a record whose tokens were not handed on.
            for (size_t i = 0; i < postfix.count; ++i) {
                const Octets entry = receiverEntryOf(wire, postfix, i);
                const Octets alone = withReceiverEntries(wire, postfix, {entry});
                if (decodeAtBob(w, u, alone, &out)) bobs = entry;
                if (decodeAtDave(w, u, alone, &out)) daves = entry;
            }
            ASSERT_EQ(bobs.size(), 20u);
            ASSERT_EQ(daves.size(), 20u);
            Octets bobsFlipped = bobs;
            // Octet 19 is the last of the MAC. The key id in front stays right, so Bob finds his
            // entry and has to refuse it for its MAC.
            bobsFlipped[19] ^= 0x01;
            Octets bobsUnderDavesId = bobs;
            // Replaces the four octets of the key id and leaves Bob's MAC. Dave now finds an entry
            // under his id that was made with another key, and Bob finds none.
            std::copy(daves.begin(), daves.begin() + 4, bobsUnderDavesId.begin());
            const struct {
                const char *what;
                std::vector<Octets> entries;
                bool bobOpens, daveOpens;
            } cases[] = {
                {"Bob's MAC only", {bobs}, true, false},
                {"Dave's MAC only", {daves}, false, true},
                {"Bob's MAC flipped", {bobsFlipped, daves}, false, true},
                {"Bob's MAC under Dave's key id", {bobsUnderDavesId}, false, false},
                {"no receiver MAC", {}, false, false},
                {"both, in the other order", {daves, bobs}, true, true},
            };
            // Both receivers get the same altered octets, so each case also shows that damage to
            // one entry does not disturb the receiver of the other.
            for (const auto &c : cases) {
                const Octets altered = withReceiverEntries(wire, postfix, c.entries);
                EXPECT_EQ(decodeAtBob(w, u, altered, &out), c.bobOpens) << c.what;
                EXPECT_EQ(decodeAtDave(w, u, altered, &out), c.daveOpens) << c.what;
            }
        }
    }
}

// A receiver that asks for origin authentication refuses a peer's units
// that carry no MAC for it, even when all else holds: Alice seals without
// receiver keys, Bob (asking for them) refuses, Dave (not asking) opens.
TEST_F(Crypto, AReceiverAskingForOriginAuthenticationRefusesUnitsWithoutAMacForIt) {
    for (Protection p : kProtections) {
        // Assembled by hand and not by world(), because the flag must be on just while Bob's
        // participant and, further down, his reader are registered. The steps otherwise keep the
        // order of world().
        World w{};
        w.alice = participant(p);
        originAuthenticated = true;
        w.bob = participant(p);
        originAuthenticated = false;
        w.dave = participant(p);
        w.bobAtAlice = meet(w.alice, w.bob);
        w.aliceAtBob = meet(w.bob, w.alice);
        w.daveAtAlice = meet(w.alice, w.dave);
        w.aliceAtDave = meet(w.dave, w.alice);
        w.writer = endpoint(true, w.alice, p);
        originAuthenticated = true;
        w.bobReader = endpoint(false, w.bob, p);
        originAuthenticated = false;
        w.daveReader = endpoint(false, w.dave, p);
        w.bobMatch = match(w.writer, w.bobAtAlice, w.bobReader, w.aliceAtBob);
        w.daveMatch = match(w.writer, w.daveAtAlice, w.daveReader, w.aliceAtDave);
        for (Unit u : kMacUnits) {
            SCOPED_TRACE(std::string(nameOf(p)) + " " + nameOf(u));
            Octets wire, out;
            ASSERT_TRUE(encode(w, u, inputOf(u), &wire));
            // Whether MACs are written depends on what the sealing side was registered with. Bob's
            // wish does not make Alice add any, which is why he has to refuse.
            EXPECT_EQ(postfixOf(wire, u).count, 0u);
            EXPECT_FALSE(decodeAtBob(w, u, wire, &out));
            EXPECT_TRUE(decodeAtDave(w, u, wire, &out));
        }
    }
}

// A peer's writer whose submessages and payloads are protected differently
// sends two key materials, the submessages' then the payloads': the
// reader opens each unit under the material its key id names.  Here the
// payload material is that of another of Alice's writers.
TEST_F(Crypto, AWriterSendingSeparateSubmessageAndPayloadMaterialsIsOpenedUnderEach) {
    const World w = world(Protection::encrypt);
    // Registered and matched like any writer, so that its tokens can be had. Bob is never given
    // them as a writer of their own, only as the second material of the first writer.
    const DDS_TrustHandle payloadWriter = endpoint(true, w.alice, Protection::encrypt);
    const DDS_TrustHandle readerAtPayloadWriter =
        crypto->register_matched_remote_datareader(crypto, payloadWriter, w.bobAtAlice, nullptr, nullptr);
    ASSERT_NE(readerAtPayloadWriter, nullptr);
    endpoints.emplace_back(readerAtPayloadWriter, false);
    DDS_DataHolderSeq *submessageTokens = newTokens();
    DDS_DataHolderSeq *payloadTokens = newTokens();
    ASSERT_TRUE(crypto->create_local_datawriter_interceptor_state(crypto, submessageTokens, w.writer,
                                                                  w.bobMatch.readerAtWriter, nullptr));
    ASSERT_TRUE(crypto->create_local_datawriter_interceptor_state(crypto, payloadTokens, payloadWriter,
                                                                  readerAtPayloadWriter, nullptr));
    DDS_DataHolderSeq *both = newTokens();
    // Gives the sequence two elements before they are copied into; the copies leave the original
    // tokens as they were.
    ASSERT_TRUE(DDS_DataHolderSeq_ensure_length(both, 2, 2));
    ASSERT_TRUE(DDS_DataHolder_copy(DDS_DataHolderSeq_get_reference(both, 0),
                                    DDS_DataHolderSeq_get_reference(submessageTokens, 0)));
    ASSERT_TRUE(DDS_DataHolder_copy(DDS_DataHolderSeq_get_reference(both, 1),
                                    DDS_DataHolderSeq_get_reference(payloadTokens, 0)));
    // The order counts: the first element is the material for submessages, the second that for
    // payloads.
    ASSERT_TRUE(
        crypto->set_remote_datawriter_interceptor_state(crypto, w.bobReader, w.bobMatch.writerAtReader, both, nullptr));
    Octets wire, out;
    ASSERT_TRUE(encode(w, Unit::submessage, inputOf(Unit::submessage), &wire));
    EXPECT_TRUE(decodeAtBob(w, Unit::submessage, wire, &out));
    const Octets payload = octetsOf(kSecretText);
    wire.assign(payload.size() + 100, 0);
    REDABuffer o{int32_t(wire.size()), chars(wire.data())};
    const REDABuffer i{int32_t(payload.size()), chars(payload.data())};
    // Sealed directly, since encode() uses the handle of w.writer and this payload has to carry
    // the other writer's key id.
    ASSERT_TRUE(crypto->transform_outgoing_serialized_data(crypto, &o, &i, 0, payloadWriter, nullptr, nullptr));
    wire.resize(size_t(o.length));
    ASSERT_TRUE(decodeAtBob(w, Unit::payload, wire, &out));
    EXPECT_EQ(out, payload);
    // Three materials, or a second under the first's key id, are refused.
    DDS_DataHolderSeq *three = newTokens();
    ASSERT_TRUE(DDS_DataHolderSeq_ensure_length(three, 3, 3));
    for (DDS_Long n = 0; n < 3; ++n) {
        ASSERT_TRUE(DDS_DataHolder_copy(DDS_DataHolderSeq_get_reference(three, n),
                                        DDS_DataHolderSeq_get_reference(submessageTokens, 0)));
    }
    DDS_TrustPluginException ex{};
    EXPECT_FALSE(
        crypto->set_remote_datawriter_interceptor_state(crypto, w.bobReader, w.bobMatch.writerAtReader, three, &ex));
    // Cut to two, the sequence holds the same token twice. The number is now allowed, so the
    // refusal is about the repeated key id.
    DDS_DataHolderSeq_set_length(three, 2);
    EXPECT_FALSE(
        crypto->set_remote_datawriter_interceptor_state(crypto, w.bobReader, w.bobMatch.writerAtReader, three, &ex));
}

// Where a writer signs its submessages and encrypts its payloads, its
// tokens carry two materials of those kinds, and each unit names its own:
// what the reader of the same topic at Bob opens.
TEST_F(Crypto, AWriterProtectingSubmessagesAndPayloadsDifferentlyKeysEachWithAMaterialOfItsKind) {
    World w = world(Protection::sign);
    // The new endpoints replace the ones in w, which stay registered until TearDown. Dave's match
    // still belongs to the old writer, so this test must not decode at Dave.
    w.writer = endpoint(true, w.alice, Protection::sign, Protection::encrypt);
    w.bobReader = endpoint(false, w.bob, Protection::sign, Protection::encrypt);
    w.bobMatch = match(w.writer, w.bobAtAlice, w.bobReader, w.aliceAtBob);
    DDS_DataHolderSeq *tokens = newTokens();
    ASSERT_TRUE(crypto->create_local_datawriter_interceptor_state(crypto, tokens, w.writer, w.bobMatch.readerAtWriter,
                                                                  nullptr));
    ASSERT_EQ(DDS_DataHolderSeq_get_length(tokens), 2);
    Octets keyIds[2];
    for (DDS_Long n = 0; n < 2; ++n) {
        DDS_OctetSeq *v =
            &DDS_BinaryPropertySeq_get_reference(&DDS_DataHolderSeq_get_reference(tokens, n)->binary_properties, 0)
                 ->value;
        const DDS_Octet *material = DDS_OctetSeq_get_contiguous_buffer(v);
        // The kind is the last octet of the first four and the key id stands at 40 to 43. The ids
        // are kept to compare them with those on the wire.
        EXPECT_EQ(material[3], n == 0 ? 3 : 4) << "the submessages' material signs, the payloads' encrypts";
        keyIds[n].assign(material + 40, material + 44);
    }
    EXPECT_NE(keyIds[0], keyIds[1]);
    for (Unit u : {Unit::payload, Unit::submessage}) {
        SCOPED_TRACE(nameOf(u));
        const Octets in = inputOf(u);
        Octets wire, out;
        ASSERT_TRUE(encode(w, u, in, &wire));
        // A submessage begins with a header of 4 octets and a payload with the crypto header
        // itself. So the kind is at 3 or 7, and the key id starts at 4 or 8.
        const size_t header = u == Unit::payload ? 0 : 4;
        EXPECT_EQ(wire[header + 3], u == Unit::payload ? 4 : 3);
        EXPECT_EQ(Octets(wire.begin() + long(header) + 4, wire.begin() + long(header) + 8),
                  keyIds[u == Unit::payload ? 1 : 0]);
        // The two protections show side by side: the signed submessage still carries the text, the
        // encrypted payload does not.
        EXPECT_EQ(contains(wire, kSecretText), u == Unit::submessage);
        ASSERT_TRUE(decodeAtBob(w, u, wire, &out));
        EXPECT_EQ(out, in);
    }
    // Under a key revision shared with Bob both materials move on: new key
    // ids, still opened at Bob; a payload sealed before is sealed again.
    Octets before, out;
    ASSERT_TRUE(encode(w, Unit::payload, octetsOf(kSecretText), &before));
    DDS_Long revision = 0;
    ASSERT_TRUE(crypto->create_local_key_revision(crypto, &revision, w.alice, nullptr));
    DDS_DataHolderSeq *latest = newTokens();
    // Without a second sequence and with 0 for its limit, just the newest revision's token is
    // made.
    ASSERT_TRUE(crypto->create_local_key_revision_tokens(crypto, latest, nullptr, 0, w.alice, nullptr));
    // Bob receives the revision before Alice activates it. The other way round, units sealed in
    // between would reach him under a key he does not hold.
    ASSERT_TRUE(crypto->set_remote_key_revision_tokens(crypto, nullptr, w.aliceAtBob, latest, nullptr));
    ASSERT_TRUE(crypto->activate_local_key_revision(crypto, w.alice, revision, nullptr));
    for (Unit u : {Unit::payload, Unit::submessage}) {
        SCOPED_TRACE(std::string(nameOf(u)) + " under the revision");
        const Octets in = inputOf(u);
        Octets wire;
        ASSERT_TRUE(encode(w, u, in, &wire));
        const size_t header = u == Unit::payload ? 0 : 4;
        const Octets keyId(wire.begin() + long(header) + 4, wire.begin() + long(header) + 8);
        // Compared with both old ids, so neither a kept id nor one swapped between the two
        // materials would pass.
        EXPECT_NE(keyId, keyIds[0]);
        EXPECT_NE(keyId, keyIds[1]);
        ASSERT_TRUE(decodeAtBob(w, u, wire, &out));
        EXPECT_EQ(out, in);
    }
    Octets resealed(before.size() + 100, 0);
    REDABuffer o{int32_t(resealed.size()), chars(resealed.data())};
    const REDABuffer i{int32_t(before.size()), chars(before.data())};
    ASSERT_TRUE(crypto->retransform_outgoing_serialized_data(crypto, &o, &i, w.writer, nullptr, nullptr));
    resealed.resize(size_t(o.length));
    // Only the payload material is of interest for a payload, so its former id is the one that
    // must be gone.
    EXPECT_NE(Octets(resealed.begin() + 4, resealed.begin() + 8), keyIds[1]);
    ASSERT_TRUE(decodeAtBob(w, Unit::payload, resealed, &out));
    EXPECT_EQ(out, octetsOf(kSecretText));
}

TEST_F(Crypto, EncodingAndDecodingAllocateNothingPerSample) {
#if !CRYPTO_TEST_COUNTS_ALLOCATIONS
    GTEST_SKIP() << "a sanitizer owns malloc";
#else
    for (Protection p : kProtections) {
        const World w = world(p);
        for (size_t size : {size_t(1024), size_t(65536)}) {
            SCOPED_TRACE(std::string(nameOf(p)) + " " + std::to_string(size));
            // The buffers are made before counting starts and then reused, so the test itself
            // allocates nothing in the counted part.
            Octets in(size, 0x42), wire(size + 100), out(size + 100);
            const REDABuffer i{int32_t(in.size()), chars(in.data())};
            // The first unit opens the sessions (their keys are derived once).
            auto roundTrip = [&] {
                // Built anew for each call, since the length is overwritten with the octets
                // written. Decoding then takes this same buffer, with that length, as its input.
                REDABuffer o{int32_t(wire.size()), chars(wire.data())};
                REDABuffer back{int32_t(out.size()), chars(out.data())};
                return crypto->transform_outgoing_serialized_data(crypto, &o, &i, 0, w.writer, nullptr, nullptr) &&
                       crypto->transform_incoming_serialized_data(crypto, &back, &o, w.bobReader,
                                                                  w.bobMatch.writerAtReader, nullptr, nullptr) &&
                       back.length == i.length;
            };
            ASSERT_TRUE(roundTrip());
            g_allocations = 0;
            g_counting = true;
            // Shows that the replaced malloc is really in use. If it were not, the count would
            // stay at 0 and the check further down would pass without proving anything.
            delete new std::vector<unsigned char>(64);
            g_counting = false;
            ASSERT_GT(g_allocations.load(), 0) << "the count sees allocations";
            g_allocations = 0;
            g_counting = true;
            bool ok = true;
            // The round trip stands first so that it runs even after a failure. The result is
            // collected in a bool because a test macro could allocate by itself; it is checked
            // once counting is off.
            for (int n = 0; n < 50; ++n) ok = roundTrip() && ok;
            g_counting = false;
            EXPECT_TRUE(ok);
            EXPECT_EQ(g_allocations.load(), 0);
        }
    }
#endif
}

TEST_F(Crypto, ASecureSubmessageIsPlacedByItsKeyIdAndDecodesWithTheHandlesFound) {
    for (Protection p : kProtections) {
        SCOPED_TRACE(nameOf(p));
        const World w = world(p);
        const Octets in = submessageOf(kSecretText);
        // Alice's writer's submessage, at Bob and at Dave.
        Octets wire, out;
        ASSERT_TRUE(encode(w, Unit::submessage, in, &wire));
        // Takes the local participant and its record of the sender, and finds the endpoints from
        // the key id in the prefix. Nobody tells it which writer or reader is meant.
        const Placed atBob = preprocess(w.bob, w.aliceAtBob, wire);
        ASSERT_TRUE(atBob.ok);
        EXPECT_EQ(atBob.category, 2);
        // At a receiver of writer submessages the writer is a remote record and the reader a local
        // handle. At Alice, below, it is the other way round.
        EXPECT_EQ(atBob.writer, w.bobMatch.writerAtReader);
        EXPECT_EQ(atBob.reader, w.bobReader);
        ASSERT_TRUE(decodePlaced(atBob, wire, &out));
        EXPECT_EQ(out, in);
        const Placed atDave = preprocess(w.dave, w.aliceAtDave, wire);
        ASSERT_TRUE(atDave.ok);
        EXPECT_EQ(atDave.writer, w.daveMatch.writerAtReader);
        EXPECT_EQ(atDave.reader, w.daveReader);
        // Bob's reader's submessage, at Alice.
        ASSERT_TRUE(encodeReaderSubmessage(w.bobReader, in, &wire));
        const Placed atAlice = preprocess(w.alice, w.bobAtAlice, wire);
        ASSERT_TRUE(atAlice.ok);
        EXPECT_EQ(atAlice.category, 3);
        EXPECT_EQ(atAlice.writer, w.writer);
        EXPECT_EQ(atAlice.reader, w.bobMatch.readerAtWriter);
        ASSERT_TRUE(decodePlaced(atAlice, wire, &out));
        EXPECT_EQ(out, in);
        // The octets are now those of Bob's reader, whose tokens reached Alice under her record of
        // Bob. Looked up under Dave's record, the same key id has to be unknown.
        EXPECT_FALSE(preprocess(w.alice, w.daveAtAlice, wire).ok) << "Dave sent no reader of this key";
        // The second handle is Dave's record of Alice, so it does not belong to Bob even though it
        // stands for the same sender.
        EXPECT_FALSE(preprocess(w.bob, w.aliceAtDave, wire).ok) << "participants not matched with each other";
    }
}

TEST_F(Crypto, ASubmessageUnderTheSendersParticipantKeyIsAnInfoSubmessage) {
    const World w = world(Protection::encrypt);
    // A whole message of Alice's carries her participant key id in an
    // SRTPS_PREFIX; as a SEC_PREFIX it names no endpoint.
    Octets wire;
    ASSERT_TRUE(encode(w, Unit::message, messageOf(kSecretText), &wire));
    // Octets 20 to 43 are the message's prefix. Changing its first octet makes it a submessage
    // prefix with an unchanged crypto header, so the participant's key id is what gets looked up.
    Octets prefix(wire.begin() + 20, wire.begin() + 44);
    ASSERT_EQ(prefix[0], 0x33);
    prefix[0] = 0x31;
    const Placed placed = preprocess(w.bob, w.aliceAtBob, prefix);
    ASSERT_TRUE(placed.ok);
    // A success, not a refusal: the sender's own key is known, but no writer or reader goes with
    // it, so both handles are null.
    EXPECT_EQ(placed.category, 1);
    EXPECT_EQ(placed.writer, nullptr);
    EXPECT_EQ(placed.reader, nullptr);
}

TEST_F(Crypto, AnUnknownKeyIdACutPrefixOrAKindItsKeyDoesNotAllowIsRefused) {
    for (Protection p : kProtections) {
        SCOPED_TRACE(nameOf(p));
        const World w = world(p);
        Octets wire;
        ASSERT_TRUE(encode(w, Unit::submessage, submessageOf(kSecretText), &wire));
        // The kind the key was not made for: 3 signs and 4 encrypts, so each protection is tried
        // with the other's.
        const unsigned char otherKind = p == Protection::encrypt ? 3 : 4;
        struct Damage {
            const char *what;
            Octets wire;
        };
        std::vector<Damage> damages;
        // Copies the wire and sets one octet. Octet 0 is the id, 2 and 3 the length, 4 to 7 the
        // kind and 8 to 11 the key id.
        auto changed = [&](size_t at, unsigned char value) {
            Octets c = wire;
            c[at] = value;
            return c;
        };
        damages.push_back({"unknown key id", changed(8, wire[8] ^ 0x01)});
        damages.push_back({"the other protecting kind", changed(7, otherKind)});
        damages.push_back({"no protection", changed(7, 0)});
        damages.push_back({"an unknown kind", changed(7, 5)});
        damages.push_back({"kind's high octets", changed(4, 1)});
        damages.push_back({"not a SEC_PREFIX", changed(0, 0x33)});
        // The length was 20, that is 0x14 and 0x00. Setting its high octet to 0x10 makes it
        // 0x1014, or 4116, far beyond the wire.
        damages.push_back({"prefix longer than the buffer", changed(3, 0x10)});
        // One octet less than the 20 of a crypto header.
        damages.push_back({"prefix shorter than a crypto header", changed(2, 19)});
        // Empty, less than a submessage header, the header alone, and one octet short of the full
        // prefix of 24.
        for (size_t keep : {size_t(0), size_t(3), size_t(4), size_t(23)}) {
            damages.push_back({"cut", Octets(wire.begin(), wire.begin() + long(keep))});
        }
        for (const Damage &d : damages) EXPECT_FALSE(preprocess(w.bob, w.aliceAtBob, d.wire).ok) << d.what;
        EXPECT_TRUE(preprocess(w.bob, w.aliceAtBob, wire).ok) << "the original still passes";
        // Placing reads the prefix and checks no MAC, so finding the endpoints does not yet mean
        // that the submessage is genuine. That is decided when it is decoded.
        EXPECT_TRUE(preprocess(w.bob, w.aliceAtBob, Octets(wire.begin(), wire.begin() + 24)).ok)
            << "the prefix alone suffices";
    }
}

TEST_F(Crypto, AfterAKeyRevisionTheNewKeyIdIsFound) {
    const World w = world(Protection::encrypt);
    Octets before, after, out;
    ASSERT_TRUE(encode(w, Unit::submessage, submessageOf(kSecretText), &before));
    DDS_Long revision = 0;
    ASSERT_TRUE(crypto->create_local_key_revision(crypto, &revision, w.alice, nullptr));
    DDS_DataHolderSeq *latest = newTokens();
    ASSERT_TRUE(crypto->create_local_key_revision_tokens(crypto, latest, nullptr, 0, w.alice, nullptr));
    ASSERT_TRUE(crypto->set_remote_key_revision_tokens(crypto, nullptr, w.aliceAtBob, latest, nullptr));
    ASSERT_TRUE(crypto->activate_local_key_revision(crypto, w.alice, revision, nullptr));
    ASSERT_TRUE(encode(w, Unit::submessage, submessageOf(kSecretText), &after));
    // Octets 8 to 11 hold the key id. Without a change here, the lookups below would succeed
    // through the old id and show nothing about the revision.
    ASSERT_FALSE(std::equal(before.begin() + 8, before.begin() + 12, after.begin() + 8)) << "a new key id";

    const Placed atBob = preprocess(w.bob, w.aliceAtBob, after);
    ASSERT_TRUE(atBob.ok);
    EXPECT_EQ(atBob.category, 2);
    EXPECT_EQ(atBob.writer, w.bobMatch.writerAtReader);
    EXPECT_EQ(atBob.reader, w.bobReader);
    ASSERT_TRUE(decodePlaced(atBob, after, &out));
    EXPECT_EQ(out, submessageOf(kSecretText));
    EXPECT_TRUE(preprocess(w.bob, w.aliceAtBob, before).ok) << "the key id before the revision still names it";
    EXPECT_FALSE(preprocess(w.dave, w.aliceAtDave, after).ok) << "Dave was not sent the revision";

    // A reader of Bob's matched after the revision arrived finds it too.
    const DDS_TrustHandle late = endpoint(false, w.bob, Protection::encrypt);
    // This match takes place while the revision is active. The new record therefore has to be
    // findable under the same key id as the older one.
    const Match lateMatch = match(w.writer, w.bobAtAlice, late, w.aliceAtBob);
    // Two of Bob's records now answer to this key id. With the first given back, the lookup can
    // lead only to the late reader.
    forgetEndpoint(w.bobMatch.writerAtReader, true);
    const Placed atLate = preprocess(w.bob, w.aliceAtBob, after);
    ASSERT_TRUE(atLate.ok);
    EXPECT_EQ(atLate.writer, lateMatch.writerAtReader);
    EXPECT_EQ(atLate.reader, late);
    ASSERT_TRUE(decodePlaced(atLate, after, &out));
}

TEST_F(Crypto, AGivenBackEndpointsKeyIdIsNoLongerFound) {
    const World w = world(Protection::encrypt);
    Octets wire;
    ASSERT_TRUE(encode(w, Unit::submessage, submessageOf(kSecretText), &wire));
    // Gives back Bob's record of the writer and leaves the writer itself alone, so Dave still
    // finds his own record.
    forgetEndpoint(w.bobMatch.writerAtReader, true);
    EXPECT_FALSE(preprocess(w.bob, w.aliceAtBob, wire).ok);
    EXPECT_TRUE(preprocess(w.dave, w.aliceAtDave, wire).ok);
    // Nor is a remote endpoint whose local one was given back first.
    forgetEndpoint(w.daveReader, false);
    // Dave's record of the writer is still registered, but the reader it was matched with is gone,
    // and a lookup must not return the handle of an endpoint given back.
    EXPECT_FALSE(preprocess(w.dave, w.aliceAtDave, wire).ok);
    // A remote endpoint whose tokens never came is not found either.
    const DDS_TrustHandle reader = endpoint(false, w.bob, Protection::encrypt);
    // Has no set call after it, on purpose: the record has no key material, so no key id leads to
    // it.
    const DDS_TrustHandle unkeyed =
        crypto->register_matched_remote_datawriter(crypto, reader, w.aliceAtBob, nullptr, nullptr);
    ASSERT_NE(unkeyed, nullptr);
    endpoints.emplace_back(unkeyed, true);
    EXPECT_FALSE(preprocess(w.bob, w.aliceAtBob, wire).ok);
}

// Threads sealing with one writer share its sessions: no two units get
// the same IV, and each opens at Bob.
class CryptoConcurrency : public Crypto {};

TEST_F(CryptoConcurrency, ThreadsSealingWithOneWriterNeverShareAnInitializationVector) {
    // A session lasts a dozen units, so threads also race on renewals.
    const World w = world(Protection::encrypt, "64");
    constexpr int kThreads = 3;
    // Hides the array of units with the same name for the length of this test.
    constexpr int kUnits = 150;
    std::vector<Octets> wires[kThreads];
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value, since the loop changes it while the threads run. Each thread
        // writes to its own list, so the lists need no lock.
        threads.emplace_back([&, t] {
            for (int n = 0; n < kUnits; ++n) {
                Octets wire, out;
                if (!encode(w, Unit::payload, octetsOf(kSecretText), &wire)) break;
                // Leaving the loop early makes the list too short, which the main thread reports
                // after the join.
                if (!decodeAtBob(w, Unit::payload, wire, &out) || out != octetsOf(kSecretText)) break;
                wires[t].push_back(wire);
            }
        });
    }
    for (std::thread &t : threads) t.join();
    std::set<Octets> ivs;
    for (const std::vector<Octets> &list : wires) {
        EXPECT_EQ(list.size(), size_t(kUnits)) << "every unit sealed and opened";
        // Octets 8 to 19 are the 12 of the IV: session id and the part that differs per unit. The
        // set drops equal ones, so a single repeat would leave fewer than 3 * 150 = 450.
        for (const Octets &wire : list) ivs.insert(Octets(wire.begin() + 8, wire.begin() + 20));
    }
    EXPECT_EQ(ivs.size(), size_t(kThreads * kUnits));
}

// Bob's taking thread opens a writer's payloads while his receiving thread
// opens its submessages, sessions renewing every few units on the way.
TEST_F(CryptoConcurrency, PayloadsAndSubmessagesOfOneWriterOpenSideBySide) {
    const World w = world(Protection::encrypt, "64");
    constexpr int kUnits = 200;
    std::vector<Octets> payloads(kUnits), submessages(kUnits);
    // All units are sealed on this thread before the others start, so the two openings are the
    // only thing that runs side by side.
    for (int n = 0; n < kUnits; ++n) {
        ASSERT_TRUE(encode(w, Unit::payload, inputOf(Unit::payload), &payloads[size_t(n)]));
        ASSERT_TRUE(encode(w, Unit::submessage, inputOf(Unit::submessage), &submessages[size_t(n)]));
    }
    std::atomic<int> opened[2] = {0, 0};
    // The output buffer is local to the call and the counter is the thread's own, so the threads
    // share nothing here but the plug-in's records and the wires they read.
    const auto openAll = [&](Unit u, const std::vector<Octets> &wires, std::atomic<int> *count) {
        for (const Octets &wire : wires) {
            Octets out;
            if (decodeAtBob(w, u, wire, &out) && out == inputOf(u)) ++*count;
        }
    };
    std::thread taker(openAll, Unit::payload, std::cref(payloads), &opened[0]);
    std::thread receiver(openAll, Unit::submessage, std::cref(submessages), &opened[1]);
    taker.join();
    receiver.join();
    // Counted apart, so a failure tells which kind of unit was disturbed by the other.
    EXPECT_EQ(opened[0].load(), kUnits);
    EXPECT_EQ(opened[1].load(), kUnits);
}

// Submessages are placed while the same remote participant's index
// changes: endpoints of another writer come and go at Bob, and revisions
// of Alice arrive.
TEST_F(CryptoConcurrency, PlacingSubmessagesWhileEndpointsAndRevisionsChangeFindsTheSameEndpoints) {
    const World w = world(Protection::encrypt);
    Octets wire;
    ASSERT_TRUE(encode(w, Unit::submessage, submessageOf(kSecretText), &wire));
    const DDS_TrustHandle other = endpoint(true, w.alice, Protection::encrypt);
    const DDS_TrustHandle bobAtOther =
        crypto->register_matched_remote_datareader(crypto, other, w.bobAtAlice, nullptr, nullptr);
    ASSERT_NE(bobAtOther, nullptr);
    endpoints.emplace_back(bobAtOther, false);
    DDS_DataHolderSeq *otherTokens = newTokens();
    // Made once and set on a new record in every turn. The churning thread just reads them.
    ASSERT_TRUE(crypto->create_local_datawriter_interceptor_state(crypto, otherTokens, other, bobAtOther, nullptr));

    std::atomic<bool> churned{true};
    std::thread churn([&] {
        for (int n = 0; n < 100; ++n) {
            // This record takes the other writer's key material, so it never competes for the key
            // id that the placing threads look up. It is given back in the same turn and is not
            // noted in the fixture's lists, which are left to the main thread.
            DDS_TrustHandle r =
                crypto->register_matched_remote_datawriter(crypto, w.bobReader, w.aliceAtBob, nullptr, nullptr);
            const bool ok =
                r != nullptr &&
                crypto->set_remote_datawriter_interceptor_state(crypto, w.bobReader, r, otherTokens, nullptr) &&
                crypto->unregister_datawriter(crypto, r, nullptr);
            if (!ok) churned = false;
            // Goes on for n = 0, 10 and so on up to 90, which makes ten revisions. They are sent
            // to Bob but not activated.
            if (n % 10 != 0) continue;
            DDS_Long revision = 0;
            // A local sequence and not newTokens(), so that this thread does not add to the
            // fixture's list. It is returned and finalized on the spot, also after a failure.
            DDS_DataHolderSeq latest = DDS_SEQUENCE_INITIALIZER;
            if (!crypto->create_local_key_revision(crypto, &revision, w.alice, nullptr) ||
                !crypto->create_local_key_revision_tokens(crypto, &latest, nullptr, 0, w.alice, nullptr) ||
                !crypto->set_remote_key_revision_tokens(crypto, nullptr, w.aliceAtBob, &latest, nullptr)) {
                churned = false;
            }
            crypto->return_local_key_revision_tokens(crypto, &latest, nullptr);
            DDS_DataHolderSeq_finalize(&latest);
        }
    });
    std::atomic<int> placed{0};
    std::vector<std::thread> placers;
    for (int t = 0; t < 2; ++t) {
        placers.emplace_back([&] {
            for (int n = 0; n < 300; ++n) {
                const Placed p = preprocess(w.bob, w.aliceAtBob, wire);
                // A placement counts when it names exactly the endpoints matched at the start;
                // finding some other record would be as wrong as finding none.
                if (p.ok && p.category == 2 && p.writer == w.bobMatch.writerAtReader && p.reader == w.bobReader) {
                    ++placed;
                }
            }
        });
    }
    churn.join();
    for (std::thread &t : placers) t.join();
    EXPECT_TRUE(churned);
    // Two threads with 300 placements each. One lookup that failed or went astray during the
    // changes would make it less.
    EXPECT_EQ(placed.load(), 600);
    Octets out;
    // After the last change the submessage must still be placed, and the handles found must still
    // open it.
    const Placed p = preprocess(w.bob, w.aliceAtBob, wire);
    ASSERT_TRUE(p.ok);
    EXPECT_TRUE(decodePlaced(p, wire, &out));
}

}  // namespace
