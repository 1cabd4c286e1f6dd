// The cost of protecting samples: the bundled cryptography plug-in
// encoding a payload at a writer and decoding it at a matched reader
// (AES-256-GCM), beside OpenSSL's EVP sealing and opening the same octets
// under one key with nothing around it.  Sizes 1 KiB and 64 KiB; the
// plug-in's time per sample is meant to stay within 1.5 times the bare
// EVP time.  A writer's submessage sealed and opened without and with a
// receiver MAC (origin authentication) shows what that MAC costs.  Then a write and take between two secure participants of
// this process on an ENCRYPT topic beside the same on an open topic: the
// difference is the time protection adds to a sample's road, again meant
// to stay within 1.5 times the bare EVP seal and open.  Last, a secure
// participant and one of another process (wire_bench_partner) where
// governance encrypts whole messages, submessages and payloads (and, in
// rows of their own, the payloads alone), beside two participants without
// security in the same run: round trips and throughput over loopback, each
// protected row giving its time over the clear one's (meant to stay within
// 1.5 at 1 KiB, 1.2 at 64 KiB).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "build_paths.h"
#include "dds_c/dds_c.h"
#include "dds_c/dds_c_publication_builtin_topic_data.h"
#include "dds_c/dds_c_trust_plugins.h"
#include "qolvcore/pres_type_plugin.h"
#include "partner_process.h"
#include "plugins.h"
#include "secure_qos.h"
#include "test_pki.h"
#include "wire_bench_common.h"

namespace {

using Octets = std::vector<unsigned char>;

char *chars(const unsigned char *octets) { return reinterpret_cast<char *>(const_cast<unsigned char *>(octets)); }

// A writer of one participant and its reader at another, given each
// other's keys, as the plug-in sees them after authentication.
// With submessages given, the pair also seals its submessages (encrypted),
// each with a MAC for the reader where origin authentication is asked.
struct Pair {
    explicit Pair(bool submessages = false, bool originAuthenticated = false) {
        library = dlopen(qolvtest::besideThisProgram(QOLV_SECURITY_LIBRARY).c_str(), RTLD_NOW);
        if (library == nullptr) return;
        auto create =
            reinterpret_cast<DDS_TrustPluginSuite_CreateFunction>(dlsym(library, "ZUV_Security_PluginSuite_create"));
        if (create == nullptr) return;
        create(&suite, nullptr);
        if (suite == nullptr) return;
        c = &suite->interceptor;
        auto *secret = new (secretStorage) qolvsecurity::SharedSecret;
        RAND_bytes(secret->secret, sizeof secret->secret);
        DDS_ParticipantTrustAttributes pa{};
        DDS_EndpointTrustAttributes ea{};
        ea.is_payload_protected = DDS_BOOLEAN_TRUE;
        ea.plugin_endpoint_attributes = 0x80000002u;
        if (submessages) {
            ea.is_submessage_protected = DDS_BOOLEAN_TRUE;
            ea.plugin_endpoint_attributes |= 0x1u | (originAuthenticated ? 0x4u : 0u);
        }
        DDS_EndpointTrustAlgorithmInfo algorithms{~0u, ~0u};
        DDS_GUID_t guid{};
        alice = c->register_local_participant(c, nullptr, nullptr, nullptr, nullptr, &pa, nullptr);
        bob = c->register_local_participant(c, nullptr, nullptr, nullptr, nullptr, &pa, nullptr);
        bobAtAlice = c->register_matched_remote_participant(c, alice, nullptr, nullptr, secret, nullptr);
        aliceAtBob = c->register_matched_remote_participant(c, bob, nullptr, nullptr, secret, nullptr);
        writer = c->register_local_datawriter(c, &algorithms, alice, nullptr, &ea, &guid, nullptr);
        reader = c->register_local_datareader(c, &algorithms, bob, nullptr, &ea, &guid, nullptr);
        readerAtAlice = c->register_matched_remote_datareader(c, writer, bobAtAlice, nullptr, nullptr);
        writerAtBob = c->register_matched_remote_datawriter(c, reader, aliceAtBob, nullptr, nullptr);
        DDS_DataHolderSeq tokens = DDS_SEQUENCE_INITIALIZER;
        DDS_DataHolderSeq readerTokens = DDS_SEQUENCE_INITIALIZER;
        ready = c->create_local_datawriter_interceptor_state(c, &tokens, writer, readerAtAlice, nullptr) &&
                c->set_remote_datawriter_interceptor_state(c, reader, writerAtBob, &tokens, nullptr) &&
                c->create_local_datareader_interceptor_state(c, &readerTokens, reader, writerAtBob, nullptr) &&
                c->set_remote_datareader_interceptor_state(c, writer, readerAtAlice, &readerTokens, nullptr);
        c->return_interceptor_state(c, &tokens, nullptr);
        c->return_interceptor_state(c, &readerTokens, nullptr);
        DDS_DataHolderSeq_finalize(&tokens);
        DDS_DataHolderSeq_finalize(&readerTokens);
    }
    ~Pair() {
        if (c != nullptr) {
            c->unregister_datareader(c, readerAtAlice, nullptr);
            c->unregister_datawriter(c, writerAtBob, nullptr);
            c->unregister_datawriter(c, writer, nullptr);
            c->unregister_datareader(c, reader, nullptr);
            for (DDS_TrustHandle h : {bobAtAlice, aliceAtBob, alice, bob}) c->unregister_participant(c, h, nullptr);
        }
        if (suite != nullptr) suite->delete_function(suite);
        if (library != nullptr) dlclose(library);
    }
    void *library = nullptr;
    DDS_TrustPluginSuite *suite = nullptr;
    DDS_TrustInterceptorPlugin *c = nullptr;
    alignas(qolvsecurity::SharedSecret) unsigned char secretStorage[sizeof(qolvsecurity::SharedSecret)];
    DDS_TrustHandle alice = nullptr, bob = nullptr, bobAtAlice = nullptr, aliceAtBob = nullptr;
    DDS_TrustHandle writer = nullptr, reader = nullptr, readerAtAlice = nullptr, writerAtBob = nullptr;
    bool ready = false;
};

void PluginEncodeDecode(benchmark::State &state) {
    Pair pair;
    if (!pair.ready) {
        state.SkipWithError("the security plug-in is not available");
        return;
    }
    DDS_TrustInterceptorPlugin *c = pair.c;
    const size_t size = size_t(state.range(0));
    Octets in(size, 0x42), wire(size + 64), out(size);
    const REDABuffer i{int32_t(size), chars(in.data())};
    for (auto _ : state) {
        REDABuffer o{int32_t(wire.size()), chars(wire.data())};
        REDABuffer back{int32_t(out.size()), chars(out.data())};
        if (!c->transform_outgoing_serialized_data(c, &o, &i, 0, pair.writer, nullptr, nullptr) ||
            !c->transform_incoming_serialized_data(c, &back, &o, pair.reader, pair.writerAtBob, nullptr, nullptr)) {
            state.SkipWithError("a transformation failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(PluginEncodeDecode)->Arg(1024)->Arg(65536);

// A writer's submessage (a DATA-like one of the size given) sealed and
// opened at its reader, encrypted, without and with origin authentication
// (a MAC for the reader in the postfix, checked there): the difference is
// what the receiver MAC costs.
void PluginSubmessageSealOpen(benchmark::State &state) {
    Pair pair(true, state.range(0) != 0);
    if (!pair.ready) {
        state.SkipWithError("the security plug-in is not available");
        return;
    }
    DDS_TrustInterceptorPlugin *c = pair.c;
    const size_t size = size_t(state.range(1));
    Octets in(size, 0x42), wire(size + 256), out(size + 256);
    in[0] = 0x15;  // DATA, little-endian, its body's length
    in[1] = 0x01;
    in[2] = static_cast<unsigned char>(size - 4);
    in[3] = static_cast<unsigned char>((size - 4) >> 8);
    const REDABuffer i{int32_t(size), chars(in.data())};
    for (auto _ : state) {
        REDABuffer o{int32_t(wire.size()), chars(wire.data())};
        REDABuffer back{int32_t(out.size()), chars(out.data())};
        if (!c->transform_outgoing_datawriter_submessage(c, &o, &i, 0, pair.writer, nullptr, nullptr, nullptr) ||
            !c->transform_incoming_datawriter_submessage(c, &back, &o, pair.reader, pair.writerAtBob, nullptr,
                                                         nullptr)) {
            state.SkipWithError("a transformation failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(PluginSubmessageSealOpen)->ArgNames({"origin", "size"})->ArgsProduct({{0, 1}, {64, 1024}});

// EVP alone: one context each way, keyed once, a new IV per sample.
void EvpSealOpen(benchmark::State &state) {
    const size_t size = size_t(state.range(0));
    Octets in(size, 0x42), cipher(size), out(size);
    unsigned char key[32], iv[12], tag[16];
    RAND_bytes(key, sizeof key);
    RAND_bytes(iv, sizeof iv);
    EVP_CIPHER_CTX *seal = EVP_CIPHER_CTX_new();
    EVP_CIPHER_CTX *open = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(seal, EVP_aes_256_gcm(), nullptr, key, nullptr);
    EVP_DecryptInit_ex(open, EVP_aes_256_gcm(), nullptr, key, nullptr);
    std::uint64_t counter = 0;
    for (auto _ : state) {
        ++counter;
        std::memcpy(iv + 4, &counter, sizeof counter);
        int length = 0;
        unsigned char rest[16];
        bool ok = EVP_EncryptInit_ex(seal, nullptr, nullptr, nullptr, iv) == 1 &&
                  EVP_EncryptUpdate(seal, cipher.data(), &length, in.data(), int(size)) == 1 &&
                  EVP_EncryptFinal_ex(seal, rest, &length) == 1 &&
                  EVP_CIPHER_CTX_ctrl(seal, EVP_CTRL_GCM_GET_TAG, 16, tag) == 1;
        ok = ok && EVP_DecryptInit_ex(open, nullptr, nullptr, nullptr, iv) == 1 &&
             EVP_DecryptUpdate(open, out.data(), &length, cipher.data(), int(size)) == 1 &&
             EVP_CIPHER_CTX_ctrl(open, EVP_CTRL_GCM_SET_TAG, 16, tag) == 1 &&
             EVP_DecryptFinal_ex(open, rest, &length) == 1;
        if (!ok) {
            state.SkipWithError("EVP failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    EVP_CIPHER_CTX_free(seal);
    EVP_CIPHER_CTX_free(open);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(EvpSealOpen)->Arg(1024)->Arg(65536);

// Two secure participants of this process, made once for every run: Alice
// writes "SecretData" (ENCRYPT) and "OpenData" (open), Bob reads both.
constexpr DDS_DomainId_t kFlowDomain = 41;

// Between processes: whole messages, and every topic's submessages and
// payloads, encrypted; every topic's payloads alone encrypted; nothing
// protected.
constexpr DDS_DomainId_t kSealedDomain = 45;
constexpr DDS_DomainId_t kClearDomain = 46;
constexpr DDS_DomainId_t kPayloadDomain = 47;

// The protection of a two-process row (its first argument).
enum Protection { kClear = 0, kEverythingEncrypted = 1, kPayloadsEncrypted = 2 };

DDS_DomainId_t domainOf(int protection) {
    return protection == kEverythingEncrypted ? kSealedDomain
           : protection == kPayloadsEncrypted ? kPayloadDomain
                                              : kClearDomain;
}

std::string sealedDomainRule(DDS_DomainId_t domain, const char *messages, const char *submessages) {
    return "<domain_rule><domains><id>" + std::to_string(domain) +
           "</id></domains>"
           "<allow_unauthenticated_participants>false</allow_unauthenticated_participants>"
           "<enable_join_access_control>true</enable_join_access_control>"
           "<discovery_protection_kind>NONE</discovery_protection_kind>"
           "<liveliness_protection_kind>NONE</liveliness_protection_kind>"
           "<rtps_protection_kind>" +
           messages +
           "</rtps_protection_kind><topic_access_rules>"
           "<topic_rule><topic_expression>*</topic_expression>"
           "<enable_discovery_protection>false</enable_discovery_protection>"
           "<enable_liveliness_protection>false</enable_liveliness_protection>"
           "<enable_read_access_control>false</enable_read_access_control>"
           "<enable_write_access_control>false</enable_write_access_control>"
           "<metadata_protection_kind>" +
           submessages +
           "</metadata_protection_kind>"
           "<data_protection_kind>ENCRYPT</data_protection_kind></topic_rule>"
           "</topic_access_rules></domain_rule>";
}

std::string governanceText() {
    const auto rule = [](const char *topic, const char *data) {
        return std::string("<topic_rule><topic_expression>") + topic +
               "</topic_expression><enable_discovery_protection>false</enable_discovery_protection>"
               "<enable_liveliness_protection>false</enable_liveliness_protection>"
               "<enable_read_access_control>false</enable_read_access_control>"
               "<enable_write_access_control>false</enable_write_access_control>"
               "<metadata_protection_kind>NONE</metadata_protection_kind><data_protection_kind>" +
               data + "</data_protection_kind></topic_rule>";
    };
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dds><domain_access_rules>" +
           sealedDomainRule(kSealedDomain, "ENCRYPT", "ENCRYPT") + sealedDomainRule(kPayloadDomain, "NONE", "NONE") +
           "<domain_rule><domains><id>41</id></domains><allow_unauthenticated_participants>false</"
           "allow_unauthenticated_participants>"
           "<enable_join_access_control>true</enable_join_access_control>"
           "<discovery_protection_kind>NONE</discovery_protection_kind>"
           "<liveliness_protection_kind>NONE</liveliness_protection_kind>"
           "<rtps_protection_kind>NONE</rtps_protection_kind><topic_access_rules>" +
           rule("SecretData", "ENCRYPT") + rule("*", "NONE") +
           "</topic_access_rules></domain_rule></domain_access_rules></dds>\n";
}

std::string permissionsText() {
    std::string grants;
    for (const char *subject : {"CN=Alice,O=Qolv Test,C=US", "CN=Bob,O=Qolv Test,C=US"}) {
        grants += std::string("<grant name=\"") + subject + "\"><subject_name>" + subject +
                  "</subject_name><validity><not_before>2020-01-01T00:00:00</not_before>"
                  "<not_after>2090-01-01T00:00:00</not_after></validity><allow_rule><domains><id>41</id><id>45</"
                  "id><id>47</id></domains>"
                  "<publish><topics><topic>*</topic></topics></publish>"
                  "<subscribe><topics><topic>*</topic></topics></subscribe></allow_rule>"
                  "<default>DENY</default></grant>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dds><permissions>" + grants + "</permissions></dds>\n";
}

struct SecureFlow {
    SecureFlow() {
        setenv("QOLV_DISCOVERY_PEERS", "builtin.intra://", 1);
        const pkitest::Credentials ca = pkitest::authority("Identity CA");
        const pkitest::Credentials permissionsCa = pkitest::authority("Permissions CA");
        const std::string governance = pkitest::signDocument(permissionsCa, governanceText());
        const std::string permissions = pkitest::signDocument(permissionsCa, permissionsText());
        factory = DDS_DomainParticipantFactory_get_instance();
        alice = participant(pkitest::issue(ca, "Alice"), ca, permissionsCa, governance, permissions);
        bob = participant(pkitest::issue(ca, "Bob"), ca, permissionsCa, governance, permissions);
        if (alice == nullptr || bob == nullptr) return;
        ready = pair("SecretData", &secret) && pair("OpenData", &open);
    }
    ~SecureFlow() {
        for (DDS_DomainParticipant *p : {alice, bob}) {
            if (p == nullptr) continue;
            DDS_DomainParticipant_delete_contained_entities(p);
            DDS_DomainParticipantFactory_delete_participant(factory, p);
        }
    }
    DDS_DomainParticipant *participant(const pkitest::Credentials &identity, const pkitest::Credentials &ca,
                                       const pkitest::Credentials &permissionsCa, const std::string &governance,
                                       const std::string &permissions) {
        const pkitest::SecurityDocuments documents{ca.certificate,      identity.certificate,
                                                   identity.privateKey, permissionsCa.certificate,
                                                   governance,          permissions};
        DDS_DomainParticipantQos qos;
        DDS_DomainParticipantQos_initialize(&qos);
        DDS_DomainParticipant *p = nullptr;
        // Octets of up to 64 KiB.
        if (pkitest::secureParticipantQos(factory, documents, &qos) &&
            DDS_PropertyQosPolicyHelper_assert_property(&qos.property, "dds.builtin_type.octets.max_size", "65536",
                                                        DDS_BOOLEAN_FALSE) == DDS_RETCODE_OK) {
            p = DDS_DomainParticipantFactory_create_participant(factory, kFlowDomain, &qos, nullptr,
                                                                DDS_STATUS_MASK_NONE);
        }
        DDS_DomainParticipantQos_finalize(&qos);
        if (p != nullptr) DDS_OctetsTypeSupport_register_type(p, DDS_OctetsTYPENAME);
        return p;
    }
    struct Endpoints {
        DDS_OctetsDataWriter *writer = nullptr;
        DDS_OctetsDataReader *reader = nullptr;
    };
    // A reliable keep-last writer and reader of the topic, matched.
    bool pair(const char *name, Endpoints *e) {
        DDS_Topic *at[2] = {};
        DDS_DomainParticipant *sides[2] = {alice, bob};
        for (int i = 0; i < 2; ++i) {
            at[i] = DDS_DomainParticipant_create_topic(sides[i], name, DDS_OctetsTYPENAME, &DDS_TOPIC_QOS_DEFAULT,
                                                       nullptr, DDS_STATUS_MASK_NONE);
            if (at[i] == nullptr) return false;
        }
        DDS_DataWriterQos wq;
        DDS_DataWriterQos_initialize(&wq);
        DDS_DomainParticipant_get_default_datawriter_qos(alice, &wq);
        wq.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        e->writer = DDS_OctetsDataWriter_narrow(
            DDS_DomainParticipant_create_datawriter(alice, at[0], &wq, nullptr, DDS_STATUS_MASK_NONE));
        DDS_DataWriterQos_finalize(&wq);
        DDS_DataReaderQos rq;
        DDS_DataReaderQos_initialize(&rq);
        DDS_DomainParticipant_get_default_datareader_qos(bob, &rq);
        rq.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        e->reader = DDS_OctetsDataReader_narrow(DDS_DomainParticipant_create_datareader(
            bob, DDS_Topic_as_topicdescription(at[1]), &rq, nullptr, DDS_STATUS_MASK_NONE));
        DDS_DataReaderQos_finalize(&rq);
        if (e->writer == nullptr || e->reader == nullptr) return false;
        for (int i = 0; i < 500; ++i) {
            DDS_PublicationMatchedStatus matched{};
            DDS_DataWriter_get_publication_matched_status(DDS_OctetsDataWriter_as_datawriter(e->writer), &matched);
            if (matched.current_count == 1) return true;
            usleep(10000);
        }
        return false;
    }

    DDS_DomainParticipantFactory *factory = nullptr;
    DDS_DomainParticipant *alice = nullptr;
    DDS_DomainParticipant *bob = nullptr;
    Endpoints secret;
    Endpoints open;
    bool ready = false;
};

SecureFlow &secureFlow() {
    static SecureFlow *flow = new SecureFlow;  // kept for the process: every run shares the handshake
    return *flow;
}

// One write, then takes until the sample is back: the arguments are the
// topic (1: "SecretData", 0: "OpenData") and the payload size.
void SecureWriteTake(benchmark::State &state) {
    SecureFlow &flow = secureFlow();
    if (!flow.ready) {
        state.SkipWithError("secure participants could not be made (is the plug-in on the library path?)");
        return;
    }
    const SecureFlow::Endpoints &e = state.range(0) != 0 ? flow.secret : flow.open;
    const std::vector<DDS_Octet> payload(size_t(state.range(1)), 0x42);
    DDS_OctetsSeq samples = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    for (auto _ : state) {
        if (DDS_OctetsDataWriter_write_octets(e.writer, payload.data(), DDS_Long(payload.size()), &DDS_HANDLE_NIL) !=
            DDS_RETCODE_OK) {
            state.SkipWithError("write failed");
            break;
        }
        DDS_Long taken = 0;
        for (int spin = 0; taken == 0 && spin < 1000000; ++spin) {
            if (DDS_OctetsDataReader_take(e.reader, &samples, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                          DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE) == DDS_RETCODE_OK) {
                taken = DDS_OctetsSeq_get_length(&samples);
                if (taken > 0) benchmark::DoNotOptimize(DDS_OctetsSeq_get_reference(&samples, 0)->value);
                DDS_OctetsDataReader_return_loan(e.reader, &samples, &infos);
            }
        }
        if (taken == 0) {
            state.SkipWithError("the sample never arrived");
            break;
        }
    }
    DDS_OctetsSeq_finalize(&samples);
    DDS_SampleInfoSeq_finalize(&infos);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(payload.size()));
}
BENCHMARK(SecureWriteTake)->ArgNames({"encrypted", "size"})->ArgsProduct({{0, 1}, {1024, 65536}})->UseRealTime();

// ---- Between processes --------------------------------------------------------------------------

const std::string &runTag() {
    static const std::string tag = "qolv-secure-bench-" + std::to_string(getpid());
    return tag;
}

// Alice's (this process's) and Bob's (the partner's) documents, written
// once into folders of their own, removed as the program ends.
struct DocumentFolders {
    DocumentFolders() {
        const pkitest::Credentials ca = pkitest::authority("Identity CA");
        const pkitest::Credentials permissionsCa = pkitest::authority("Permissions CA");
        const std::string governance = pkitest::signDocument(permissionsCa, governanceText());
        const std::string permissions = pkitest::signDocument(permissionsCa, permissionsText());
        for (const char *who : {"Alice", "Bob"}) {
            const pkitest::Credentials identity = pkitest::issue(ca, who);
            const std::string folder = "/tmp/" + runTag() + "-" + who;
            mkdir(folder.c_str(), 0700);
            const std::pair<const char *, const std::string *> files[] = {
                {"identity_ca.pem", &ca.certificate},
                {"identity.pem", &identity.certificate},
                {"identity_key.pem", &identity.privateKey},
                {"permissions_ca.pem", &permissionsCa.certificate},
                {"governance.p7s", &governance},
                {"permissions.p7s", &permissions}};
            for (const auto &[file, text] : files) std::ofstream(folder + "/" + file) << *text;
            (who[0] == 'A' ? alice : bob) = folder;
        }
    }
    ~DocumentFolders() {
        std::error_code ignored;
        for (const std::string &f : {alice, bob}) std::filesystem::remove_all(f, ignored);
    }
    std::string alice;
    std::string bob;
};

DocumentFolders &documentFolders() {
    static DocumentFolders folders;
    return folders;
}

// wire_bench_partner in the role given (echo or sink), secure with Bob's
// documents where protected; its standard input closing ends it.
qolvbench::PartnerProcess partnerOf(const char *role, int protection) {
    qolvbench::PartnerOptions options;
    if (protection != kClear) options.environment.push_back("QOLV_BENCH_SECURITY_DOCUMENTS=" + documentFolders().bob);
    return qolvbench::PartnerProcess(qolvbench::besideThisProgram("wire_bench_partner"),
                                     {role, std::to_string(domainOf(protection)), runTag(), "udp"}, options);
}

// Alice: secure where protected, over loopback only.
DDS_DomainParticipant *localSide(int protection) {
    return protection != kClear ? qolvbench::loopbackParticipant(domainOf(protection), runTag().c_str(), false,
                                                                 documentFolders().alice.c_str())
                                : qolvbench::loopbackParticipant(kClearDomain, runTag().c_str());
}

// The clear rows' seconds per round trip or per sample, by case; each
// protected row reports its own over them.
std::map<std::string, double> &clearFigures() {
    static std::map<std::string, double> figures;
    return figures;
}

void reportOverClear(benchmark::State &state, const std::string &name, double seconds) {
    if (state.range(0) == 0) {
        clearFigures()[name] = seconds;
        return;
    }
    const auto clear = clearFigures().find(name);
    if (clear != clearFigures().end() && clear->second > 0) state.counters["over_clear"] = seconds / clear->second;
}

// Two processes share the machine with whatever else runs on it: each
// row runs long enough that a passing stall weighs little in its mean.
constexpr double kTwoProcessSeconds = 2.0;

// A ping to the partner's echo and its pong back, per iteration.
void TwoProcessRoundTrip(benchmark::State &state) {
    const int protection = int(state.range(0));
    const std::vector<DDS_Octet> payload(size_t(state.range(1)), 0x5a);
    const qolvbench::PartnerProcess partner = partnerOf("echo", protection);
    DDS_DomainParticipant *p = localSide(protection);
    if (p == nullptr) {
        state.SkipWithError("no participant (is the plug-in on the library path?)");
        return;
    }
    auto end = std::make_unique<qolvbench::PingEnd>(p);
    auto roundTrip = [&](const DDS_Duration_t &patience, int waits) {
        return end->roundTrip(payload, patience, waits);
    };
    // The partner answers once it matched (and, secure, took the keys).
    bool answered = false;
    for (int i = 0; !answered && i < 80; ++i) answered = roundTrip(DDS_Duration_t{0, 250000000}, 1);
    if (!answered) {
        state.SkipWithError("the partner did not answer");
    } else {
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state) {
            if (!roundTrip(DDS_Duration_t{1, 0}, 10)) {
                state.SkipWithError("a pong never came");
                break;
            }
        }
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        const double seconds = spent.count() / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
        state.counters["round_trip_us"] = seconds * 1e6;
        reportOverClear(state, "round_trip/" + std::to_string(state.range(1)), seconds);
    }
    end.reset();
    qolvbench::leave(p);
}
BENCHMARK(TwoProcessRoundTrip)
    ->ArgNames({"encrypted", "size"})
    ->ArgsProduct({{kClear, kEverythingEncrypted, kPayloadsEncrypted}, {1024, 65536}})
    ->MinTime(kTwoProcessSeconds)
    ->UseRealTime();

// A reliable KEEP_ALL writer (a window of 256 samples) to the partner's
// sink, counted to the last acknowledgment.
void TwoProcessThroughput(benchmark::State &state) {
    const int protection = int(state.range(0));
    const std::vector<DDS_Octet> payload(size_t(state.range(1)), 0xa5);
    const qolvbench::PartnerProcess partner = partnerOf("sink", protection);
    DDS_DomainParticipant *p = localSide(protection);
    if (p == nullptr) {
        state.SkipWithError("no participant (is the plug-in on the library path?)");
        return;
    }
    DDS_DataWriter *w = qolvbench::reliableWriter(p, qolvbench::octetsTopic(p, "BenchData"), 256);
    DDS_OctetsDataWriter *writer = DDS_OctetsDataWriter_narrow(w);
    const DDS_Duration_t patience{30, 0};
    // Matched, and (secure) the partner's reader holds the writer's keys:
    // a first sample acknowledged.
    const bool matched = qolvbench::waitUntil(
                             [&] {
                                 DDS_PublicationMatchedStatus pm;
                                 DDS_DataWriter_get_publication_matched_status(w, &pm);
                                 return pm.current_count == 1;
                             },
                             std::chrono::seconds(20)) &&
                         DDS_OctetsDataWriter_write_octets(writer, payload.data(), DDS_Long(payload.size()),
                                                           &DDS_HANDLE_NIL) == DDS_RETCODE_OK &&
                         DDS_DataWriter_wait_for_acknowledgments(w, &patience) == DDS_RETCODE_OK;
    if (!matched) {
        state.SkipWithError("the partner did not match");
    } else {
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state) {
            if (DDS_OctetsDataWriter_write_octets(writer, payload.data(), DDS_Long(payload.size()), &DDS_HANDLE_NIL) !=
                DDS_RETCODE_OK) {
                state.SkipWithError("a write timed out");
                break;
            }
        }
        if (DDS_DataWriter_wait_for_acknowledgments(w, &patience) != DDS_RETCODE_OK) {
            state.SkipWithError("samples were not acknowledged");
        }
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        const double samples = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
        state.SetBytesProcessed(state.iterations() * int64_t(payload.size()));
        state.counters["samples_per_second"] = samples / spent.count();
        reportOverClear(state, "throughput/" + std::to_string(state.range(1)), spent.count() / samples);
    }
    qolvbench::leave(p);
}
BENCHMARK(TwoProcessThroughput)
    ->ArgNames({"encrypted", "size"})
    ->ArgsProduct({{kClear, kEverythingEncrypted, kPayloadsEncrypted}, {1024, 65536}})
    ->MinTime(kTwoProcessSeconds)
    ->UseRealTime();

}  // namespace
