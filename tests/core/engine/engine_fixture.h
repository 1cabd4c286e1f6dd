// Shared pieces of the data-engine tests: a keyed type over the type
// interpreter, a maker of serialized samples as a writer makes them, and
// helpers that read a cache into plain values.
#ifndef QOLV_TESTS_ENGINE_FIXTURE_H
#define QOLV_TESTS_ENGINE_FIXTURE_H

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "../cdr/tc_builder.h"
#include "pres/interpreted_type.h"
#include "pres/reader_cache.h"
#include "pres/serialized_sample.h"

namespace enginetest {

using namespace zuv::pres;

// The in-memory layout that KeyedType's type code describes: id, then value. A member added or
// moved here must be changed in the type code too, since samples are read and written through it
// with sizeof(Keyed).
struct Keyed {
    int32_t id;
    int32_t value;
};

// The three writers differ only in the third field, so they count as distinct writers with the
// same object id.
inline constexpr PRESGuid kWriterA{1, 1, 1, 0x102};
inline constexpr PRESGuid kWriterB{1, 1, 2, 0x102};
inline constexpr PRESGuid kWriterC{1, 1, 3, 0x102};

inline ZUVNtpTime seconds(int64_t s) { return ZUVNtpTime{s, 0}; }
// Goes through nanoseconds: 5 ms becomes 5000000 ns before the conversion to seconds and fraction.
inline ZUVNtpTime millis(int64_t ms) { return fromNanoseconds(ms * 1000000); }

// struct { long id (key); long value; }, final, XCDR1 little-endian; the
// support counts every serialization and deserialization.
class KeyedType {
public:
    // Copies the interpreted type's support table, then puts forwarding functions in place of its
    // entries. Each one gets this object as its context, finds the real table through inner() and
    // calls it with the inner context, never with its own.
    KeyedType() {
        tc_ = t_.strct(ZUV_CDR_TYPECODE_FLAG_FINAL, {{"id", t_.prim(ZUV_CDR_TK_LONG), ZUV_CDR_MEMBER_FLAG_KEY},
                                                     {"value", t_.prim(ZUV_CDR_TK_LONG)}});
        type_ = std::make_unique<InterpretedType>(tc_, sizeof(Keyed));
        // The whole table is copied first so that fields not replaced below, such as the
        // encapsulation id that SampleMaker reads, keep the inner type's values.
        counted_ = type_->support();
        // The table now points back at this object, so the object must stay at one address while
        // anyone uses the table. This is why copying is deleted.
        counted_.context = this;
        // The lambda captures nothing and reaches the counters through the context argument. It
        // counts before forwarding, so a failed serialization is counted too.
        counted_.serialize = [](void *c, const void *s, uint8_t *b, uint32_t cap, uint32_t *n) {
            auto *self = static_cast<KeyedType *>(c);
            ++self->serializations;
            return self->inner().serialize(self->inner().context, s, b, cap, n);
        };
        counted_.deserialize = [](void *c, void *s, const uint8_t *d, uint32_t n) {
            auto *self = static_cast<KeyedType *>(c);
            ++self->deserializations;
            return self->inner().deserialize(self->inner().context, s, d, n);
        };
        // Size queries are forwarded without counting, so asking for a size does not disturb a
        // test's expected number of serializations.
        counted_.serializedSize = [](void *c, const void *s) {
            auto *self = static_cast<KeyedType *>(c);
            return self->inner().serializedSize(self->inner().context, s);
        };
        counted_.serializeKey = [](void *c, const void *s, uint8_t *b, uint32_t cap, uint32_t *n) {
            auto *self = static_cast<KeyedType *>(c);
            return self->inner().serializeKey(self->inner().context, s, b, cap, n);
        };
        counted_.serializedKeySize = [](void *c, const void *s) {
            auto *self = static_cast<KeyedType *>(c);
            return self->inner().serializedKeySize(self->inner().context, s);
        };
        counted_.keyHash = [](void *c, const void *s, uint8_t h[16]) {
            auto *self = static_cast<KeyedType *>(c);
            return self->inner().keyHash(self->inner().context, s, h);
        };
        // Not added to deserializations, which therefore counts full samples only.
        counted_.deserializeKey = [](void *c, void *s, const uint8_t *d, uint32_t n, bool keyOnly) {
            auto *self = static_cast<KeyedType *>(c);
            return self->inner().deserializeKey(self->inner().context, s, d, n, keyOnly);
        };
        counted_.createSample = [](void *c) {
            auto *self = static_cast<KeyedType *>(c);
            ++self->samplesCreated;
            return self->inner().createSample(self->inner().context);
        };
        // Leaves samplesCreated alone, so that counter is the total ever created and not the
        // number alive.
        counted_.destroySample = [](void *c, void *s) {
            auto *self = static_cast<KeyedType *>(c);
            self->inner().destroySample(self->inner().context, s);
        };
        counted_.copySample = [](void *c, void *d, const void *s) {
            auto *self = static_cast<KeyedType *>(c);
            return self->inner().copySample(self->inner().context, d, s);
        };
    }
    KeyedType(const KeyedType &) = delete;
    KeyedType &operator=(const KeyedType &) = delete;

    const TypeSupport &support() const { return counted_; }
    const ZUVCdrTypeCode *typeCode() const { return tc_; }
    // The value is set to 0 because only id is a key member. keyOf(3) therefore equals the hash
    // SampleMaker stores for id 3 with any value.
    KeyHash keyOf(int32_t id) const {
        Keyed k{id, 0};
        KeyHash h;
        inner().keyHash(inner().context, &k, h.value);
        return h;
    }

    // The counters are atomic, so increments made from several threads are not lost. They keep
    // rising for the life of the object; a test that wants the cost of one step compares before
    // and after.
    std::atomic<int> serializations{0};
    std::atomic<int> deserializations{0};
    std::atomic<int> samplesCreated{0};

private:
    const TypeSupport &inner() const { return type_->support(); }
    // Declared first and so destroyed last: tc_ is built by this object, and type_ is built from
    // tc_.
    cdrtest::Tc t_;
    ZUVCdrTypeCode *tc_ = nullptr;
    std::unique_ptr<InterpretedType> type_;
    TypeSupport counted_;
};

// Serialized samples as a writer would make them.
class SampleMaker {
public:
    explicit SampleMaker(const KeyedType &type) : type_(type), pool_(new SamplePool()) {}
    ~SampleMaker() { pool_->close(); }
    SampleMaker(const SampleMaker &) = delete;
    SampleMaker &operator=(const SampleMaker &) = delete;

    // One reference is the caller's.
    SerializedSample *make(int32_t id, int32_t value, SampleKind kind = kSampleData, const PRESGuid &writer = kWriterA,
                           ZUVNtpTime source = ZUVNtpTime{-1, 0}) {
        const TypeSupport &ts = type_.support();
        Keyed k{id, value};
        // Asks for room for 64 bytes, ample for two 32-bit members. The serializer is still given
        // the sample's real capacity as its limit.
        SerializedSample *s = pool_->get(64);
        uint32_t size = 0;
        // Only data samples carry the whole struct. Any other kind is serialized as its key alone,
        // so the value argument has no effect on it; keyOnly below records the same choice.
        const bool ok = kind == kSampleData ? ts.serialize(ts.context, &k, s->data(), s->capacity, &size)
                                            : ts.serializeKey(ts.context, &k, s->data(), s->capacity, &size);
        EXPECT_TRUE(ok);
        s->size = size;
        s->kind = kind;
        s->keyOnly = kind != kSampleData;
        s->encapsulationId = ts.encapsulationId;
        // Set for every kind, so a key-only sample for id 1 has the same hash as the data samples
        // for id 1.
        ts.keyHash(ts.context, &k, s->keyHash.value);
        s->writerGuid = writer;
        // One counter serves all writers, and the first sample gets 1. If writer A makes one
        // sample and B the next, they carry 1 and 2, so a single writer's numbers can have gaps.
        s->sequenceNumber = ++sequence_;
        // A negative seconds field, as in the default argument, means "use the current time". Time
        // zero is a valid explicit timestamp.
        s->sourceTimestamp = source.sec >= 0 ? source : now();
        return s;
    }
    SamplePool *pool() { return pool_; }

private:
    const KeyedType &type_;
    SamplePool *pool_;
    int64_t sequence_ = 0;
};

// The value means something only when info.validData is set.
struct Got {
    Keyed value;
    PRESSampleInfo info;
};

// Reads (or takes) by copy and finishes the access.
inline std::vector<Got> access(ReaderCache &cache, ReadRequest request, ZUVNtpTime at = now()) {
    // Overrides whatever the caller's request says, because the values are fetched with copyOut
    // below.
    request.lend = false;
    Loan *loan = nullptr;
    std::vector<Got> out;
    EXPECT_EQ(cache.readOrTake(request, at, &loan), ZUV_RESULT_OK);
    if (loan == nullptr) return out;
    // Filled with -1 so that an element copyOut leaves untouched is not mistaken for a real zero.
    std::vector<Keyed> values(size_t(loan->count()), Keyed{-1, -1});
    EXPECT_TRUE(cache.copyOut(loan, values.data(), sizeof(Keyed)));
    for (int32_t i = 0; i < loan->count(); ++i) out.push_back({values[size_t(i)], *loan->infos()[i]});
    // Must come last: the count and the infos are read from the loan up to here.
    cache.finish(loan, true);
    return out;
}

inline std::vector<Got> takeAll(ReaderCache &cache, ZUVNtpTime at = now()) {
    ReadRequest r;
    r.take = true;
    return access(cache, r, at);
}

inline std::vector<Got> readAll(ReaderCache &cache, ZUVNtpTime at = now()) { return access(cache, ReadRequest{}, at); }

// Gives -1 for a sample without valid data, so a valid 10 followed by an invalid sample reads as
// {10, -1}. Tests should avoid -1 as a real value, since the two would look alike.
inline std::vector<int32_t> valuesOf(const std::vector<Got> &got) {
    std::vector<int32_t> v;
    for (const Got &g : got) v.push_back(g.info.validData ? g.value.value : -1);
    return v;
}

}  // namespace enginetest

#endif
