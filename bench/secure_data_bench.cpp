// The cost of protecting samples: the bundled cryptography plug-in
// encoding a payload at a writer and decoding it at a matched reader
// (AES-256-GCM), beside OpenSSL's EVP sealing and opening the same octets
// under one key with nothing around it.  Sizes 1 KiB and 64 KiB; the
// plug-in's time per sample is meant to stay within 1.5 times the bare
// EVP time.  Write and take through participants extend this once the
// core transforms samples itself.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "dds_c/dds_c.h"
#include "dds_c/dds_c_publication_builtin_topic_data.h"
#include "dds_c/dds_c_trust_plugins.h"
#include "qolvcore/pres_type_plugin.h"
#include "plugins.h"

namespace {

using Octets = std::vector<unsigned char>;

char *chars(const unsigned char *octets) { return reinterpret_cast<char *>(const_cast<unsigned char *>(octets)); }

// A writer of one participant and its reader at another, given each
// other's keys, as the plug-in sees them after authentication.
struct Pair {
    Pair() {
        library = dlopen(QOLV_SECURITY_LIBRARY, RTLD_NOW);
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
        ready = c->create_local_datawriter_interceptor_state(c, &tokens, writer, readerAtAlice, nullptr) &&
                c->set_remote_datawriter_interceptor_state(c, reader, writerAtBob, &tokens, nullptr);
        c->return_interceptor_state(c, &tokens, nullptr);
        DDS_DataHolderSeq_finalize(&tokens);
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

}  // namespace
