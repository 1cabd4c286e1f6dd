// What every fuzz target that reads samples checks: a sample read from
// hostile octets is either refused or behaves like any other sample, and
// what it reads does not depend on what the sample held before.
#ifndef QOLV_FUZZ_SAMPLE_CHECKS_H
#define QOLV_FUZZ_SAMPLE_CHECKS_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dds_c/dds_c_log.h"
#include "qolvcore/cdr_interpreter.h"
#include "qolvcore/cdr_typecode.h"
#include "qolvcore/log.h"
#include "qolvcore/osapi.h"

namespace qolvfuzz {

[[noreturn]] inline void fail(const char *what, const char *file, int line) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
    std::abort();
}
#define QOLV_FUZZ_CHECK(condition)                                          \
    do {                                                                    \
        if (!(condition)) ::qolvfuzz::fail(#condition, __FILE__, __LINE__); \
    } while (0)

// Hostile input makes the libraries log at every turn: the messages go
// nowhere, so that the fuzzer's own output stays readable.
inline void quietLogs() {
    DDSLog_g_instrumentationMask = 0;
    ZUVLog_registerOnMessageMethod([](int, unsigned int, uint32_t, int, const char *) { return 0; });
}

struct Bytes {
    const uint8_t *data;
    size_t size;
};

// Splits data into chunks, each preceded by its 16-bit little-endian
// length; the last chunk takes what is left.
inline std::vector<Bytes> chunks(const uint8_t *data, size_t size) {
    std::vector<Bytes> out;
    while (size >= 2) {
        size_t n = size_t(data[0]) | size_t(data[1]) << 8;
        data += 2;
        size -= 2;
        if (n > size) n = size;
        out.push_back(Bytes{data, n});
        data += n;
        size -= n;
    }
    return out;
}

// The programs of one type and an endpoint that runs them.
class Reader {
public:
    Reader() = default;
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;
    ~Reader() { ZUVXCdrInterpreterPrograms_finalize(&programs_); }

    bool init(const ZUVCdrTypeCode *tc) {
        ep_.programs = &programs_;
        ZUVBoolean keyed = 0;
        keyed_ = ZUVCdrTypeCode_is_keyed(tc, &keyed) && keyed;
        return ZUVXCdrInterpreterPrograms_initialize(&programs_, tc, nullptr, ZUV_XCDR_PROGRAM_KIND_ALL) != 0;
    }
    bool keyed() const { return keyed_; }
    void settings(uint8_t acceptUnknownEnumerators, uint8_t unknownMembers) {
        ep_.settings[0] = acceptUnknownEnumerators;
        ep_.settings[1] = unknownMembers;
    }

    // A new initialized sample (the interpreter sizes it), or null.
    void *create() {
        void *sample = nullptr;
        ZUVCdrStream none;
        ZUVCdrStream_init(&none, nullptr, 0);
        if (!PRESTypePlugin_interpretedDeserializeWithAlloc(&ep_, &sample, &none, 0, 0, nullptr)) return nullptr;
        return sample;
    }
    void destroy(void *sample) {
        if (sample == nullptr) return;
        (void)ZUVXCdrSampleInterpreter_finalizeSample(sample, &programs_, nullptr);
        ZUVOsapiHeap_freeStructure(sample);
    }
    // Reads one serialized sample, encapsulation header first.  The
    // octets are copied so that any read past them is caught.
    bool read(void *sample, Bytes in) {
        std::vector<char> copy(in.data, in.data + in.size);
        ZUVCdrStream s;
        ZUVCdrStream_init(&s, copy.data(), uint32_t(copy.size()));
        return PRESTypePlugin_interpretedDeserialize(&ep_, sample, &s, 1, 1, nullptr) != 0;
    }
    // Writes a sample into exactly the octets its computed size gives.
    bool write(const void *sample, uint16_t id, std::vector<uint8_t> &out) {
        uint32_t size = PRESTypePlugin_interpretedGetSerializedSampleSize(&ep_, 1, id, 0, sample);
        if (size == 0) return false;
        out.assign(size, 0);
        ZUVCdrStream s;
        ZUVCdrStream_init(&s, reinterpret_cast<char *>(out.data()), size);
        if (!PRESTypePlugin_interpretedSerialize(&ep_, sample, &s, 1, id, 1, nullptr)) return false;
        return ZUVCdrStream_getCurrentPositionOffset(&s) == size;
    }
    bool copy(void *dst, const void *src) {
        return ZUVXCdrSampleInterpreter_copySample(dst, src, &programs_, nullptr, nullptr) != 0;
    }
    bool keyHash(const void *sample, uint8_t hash[16]) {
        return PRESTypePlugin_interpretedInstanceToKeyHash(&ep_, hash, sample) != 0;
    }
    bool keyHashOf(std::vector<uint8_t> serialized, uint8_t hash[16]) {
        ZUVCdrStream s;
        ZUVCdrStream_init(&s, reinterpret_cast<char *>(serialized.data()), uint32_t(serialized.size()));
        return PRESTypePlugin_interpretedSerializedSampleToKeyHash(&ep_, &s, hash) != 0;
    }
    // Every size bound of the type, for both versions.
    void sizes() {
        for (uint16_t id : {uint16_t(1), uint16_t(7)}) {
            ZUVBoolean overflow = 0;
            uint32_t max = PRESTypePlugin_interpretedGetSerializedSampleMaxSize(&ep_, &overflow, 1, id, 0);
            uint32_t min = PRESTypePlugin_interpretedGetSerializedSampleMinSize(&ep_, 1, id, 0);
            QOLV_FUZZ_CHECK(overflow || min <= max);
            PRESTypePlugin_interpretedGetSerializedKeyMaxSize(&ep_, &overflow, 1, id, 3);
        }
        ZUVBoolean overflow = 0;
        PRESTypePlugin_interpretedGetSerializedKeyMaxSizeForKeyhash(&ep_, &overflow);
    }
    uint32_t maxSize(uint16_t id, bool *unbounded) {
        ZUVBoolean overflow = 0;
        uint32_t n = PRESTypePlugin_interpretedGetSerializedSampleMaxSize(&ep_, &overflow, 1, id, 0);
        *unbounded = overflow != 0;
        return n;
    }

private:
    ZUVXCdrInterpreterPrograms programs_ = ZUV_XCDR_INTERPRETER_PROGRAMS_INITIALIZER;
    ZUVXCdrInterpreterEndpointData ep_{};
    bool keyed_ = false;
};

// Samples of one input that are read; the rest are ignored.
constexpr size_t kMaxSamplesPerInput = 8;

// Reads each input into a fresh sample and into one sample reused across
// them.  Both must agree; what is accepted must write back, read back to
// the same octets, copy, and give the same key hash from the sample and
// from its serialized form.
inline void checkSamples(Reader &r, const std::vector<Bytes> &inputs) {
    ZUVOsapiHeapStats before{}, after{};
    ZUVOsapiHeap_getStats(&before);
    void *reused = r.create();
    QOLV_FUZZ_CHECK(reused != nullptr);
    ZUVOsapiHeap_getStats(&after);
    // A type whose samples take more than a mebibyte is legal, but reading
    // it over and over only slows the fuzzer down.
    if (after.liveBytes - before.liveBytes > (1u << 20)) {
        r.destroy(reused);
        return;
    }
    size_t count = 0;
    for (const Bytes &in : inputs) {
        if (++count > kMaxSamplesPerInput) break;
        void *fresh = r.create();
        QOLV_FUZZ_CHECK(fresh != nullptr);
        bool freshOk = r.read(fresh, in);
        bool reusedOk = r.read(reused, in);
        QOLV_FUZZ_CHECK(freshOk == reusedOk);
        if (freshOk) {
            uint16_t id = uint16_t(in.data[0] << 8 | in.data[1]);
            std::vector<uint8_t> written, again;
            QOLV_FUZZ_CHECK(r.write(fresh, id, written));
            QOLV_FUZZ_CHECK(r.write(reused, id, again));
            QOLV_FUZZ_CHECK(again == written);
            bool unbounded = false;
            uint32_t max = r.maxSize(id, &unbounded);
            QOLV_FUZZ_CHECK(unbounded || written.size() <= max);

            void *back = r.create();
            QOLV_FUZZ_CHECK(back != nullptr);
            QOLV_FUZZ_CHECK(r.read(back, Bytes{written.data(), written.size()}));
            QOLV_FUZZ_CHECK(r.write(back, id, again));
            QOLV_FUZZ_CHECK(again == written);
            QOLV_FUZZ_CHECK(r.copy(back, reused));
            QOLV_FUZZ_CHECK(r.write(back, id, again));
            QOLV_FUZZ_CHECK(again == written);
            r.destroy(back);

            if (r.keyed()) {
                uint8_t fromSample[16], fromStream[16];
                QOLV_FUZZ_CHECK(r.keyHash(fresh, fromSample));
                QOLV_FUZZ_CHECK(r.keyHashOf(written, fromStream));
                QOLV_FUZZ_CHECK(std::memcmp(fromSample, fromStream, 16) == 0);
            }
        }
        r.destroy(fresh);
    }
    r.destroy(reused);
}

}  // namespace qolvfuzz

#endif
