// Type support over the type interpreter.
#include "pres/interpreted_type.h"

#include <cstring>

#include "qolvcore/cdr_stream.h"
#include "qolvcore/cdr_typecode.h"
#include "qolvcore/osapi.h"

namespace zuv::pres {

namespace {

// Only for the two decoding functions: the const of data is cast away here, so an encoder must not
// take its stream from this helper.
ZUVCdrStream streamOver(const uint8_t *data, uint32_t size) {
    ZUVCdrStream s;
    // Read-only use: the interpreter never writes through a decoding stream.
    ZUVCdrStream_init(&s, const_cast<char *>(reinterpret_cast<const char *>(data)), size);
    return s;
}

const ZUVXCdrAllocationOptions kAllocate{1, 0, 1};

}  // namespace

// Searches the type's own members, then those of the type content_type points to, and so on. If A
// has no key member but its content_type B has one, the first pass finds nothing and the second
// returns true. Keys inside a member's own type are not looked for. A null type code is not keyed,
// and the limit of 64 ends a chain that loops back on itself.
bool typeCodeIsKeyed(const ZUVCdrTypeCode *tc) {
    for (int depth = 0; tc != nullptr && depth < 64; ++depth) {
        // Clears bits 8 to 19, so a kind that carries extra bits there still compares equal to the
        // plain struct or value kind.
        const uint32_t kind = tc->kind & 0xFFF000FFu;
        if (kind != ZUV_CDR_TK_STRUCT && kind != ZUV_CDR_TK_VALUE) return false;
        for (uint32_t i = 0; i < tc->member_count; ++i) {
            if (tc->members[i].flags == ZUV_CDR_MEMBER_FLAG_KEY) return true;
        }
        tc = tc->content_type;
    }
    return false;
}

InterpretedType::InterpretedType(const ZUVCdrTypeCode *typeCode, size_t sampleSize, uint16_t encapsulationId)
    : sampleSize_(sampleSize), encapsulationId_(encapsulationId) {
    // A failure is not thrown but kept in valid_; the support table is filled in either way.
    valid_ = ZUVXCdrInterpreterPrograms_initialize(&programs_, typeCode, nullptr, ZUV_XCDR_PROGRAM_KIND_ALL) != 0;
    ep_.programs = &programs_;
    // The context and ep_.programs point into this very object, so it must stay at its address for
    // as long as the table is in use; a member-wise copy would still point at the old one. Each
    // function in the table casts the context back to InterpretedType.
    support_.context = this;
    support_.keyed = typeCodeIsKeyed(typeCode);
    support_.encapsulationId = encapsulationId;
    support_.serialize = &InterpretedType::serialize;
    support_.serializedSize = &InterpretedType::serializedSize;
    support_.serializeKey = &InterpretedType::serializeKey;
    support_.serializedKeySize = &InterpretedType::serializedKeySize;
    support_.keyHash = &InterpretedType::keyHash;
    support_.deserialize = &InterpretedType::deserialize;
    support_.deserializeKey = &InterpretedType::deserializeKey;
    support_.createSample = &InterpretedType::createSample;
    support_.destroySample = &InterpretedType::destroySample;
    support_.copySample = &InterpretedType::copySample;
}

// Samples have to be destroyed before this, since destroySample still needs the programs.
InterpretedType::~InterpretedType() { ZUVXCdrInterpreterPrograms_finalize(&programs_); }

// The size is written only on success; after a failure the caller must not rely on it.
bool InterpretedType::serialize(void *ctx, const void *sample, uint8_t *buffer, uint32_t capacity, uint32_t *size) {
    auto *self = static_cast<InterpretedType *>(ctx);
    ZUVCdrStream s;
    ZUVCdrStream_init(&s, reinterpret_cast<char *>(buffer), capacity);
    if (!PRESTypePlugin_interpretedSerialize(&self->ep_, sample, &s, 1, self->encapsulationId_, 1, nullptr)) {
        return false;
    }
    *size = ZUVCdrStream_getCurrentPositionOffset(&s);
    return true;
}

uint32_t InterpretedType::serializedSize(void *ctx, const void *sample) {
    auto *self = static_cast<InterpretedType *>(ctx);
    return PRESTypePlugin_interpretedGetSerializedSampleSize(&self->ep_, 1, self->encapsulationId_, 0, sample);
}

bool InterpretedType::serializeKey(void *ctx, const void *sample, uint8_t *buffer, uint32_t capacity, uint32_t *size) {
    auto *self = static_cast<InterpretedType *>(ctx);
    ZUVCdrStream s;
    ZUVCdrStream_init(&s, reinterpret_cast<char *>(buffer), capacity);
    if (!PRESTypePlugin_interpretedSerializeKey(&self->ep_, sample, &s, 1, self->encapsulationId_, 1, nullptr)) {
        return false;
    }
    *size = ZUVCdrStream_getCurrentPositionOffset(&s);
    return true;
}

// An upper bound rather than the exact length: use it to size the buffer, and take the real length
// from what serializeKey reports.
uint32_t InterpretedType::serializedKeySize(void *ctx, const void *sample) {
    // The key form is never larger than the whole sample.
    return serializedSize(ctx, sample);
}

// Works on a sample in memory, so serialized data has to be decoded first, for example by
// deserializeKey.
bool InterpretedType::keyHash(void *ctx, const void *sample, uint8_t hash[16]) {
    auto *self = static_cast<InterpretedType *>(ctx);
    return PRESTypePlugin_interpretedInstanceToKeyHash(&self->ep_, hash, sample) != 0;
}

bool InterpretedType::deserialize(void *ctx, void *sample, const uint8_t *data, uint32_t size) {
    auto *self = static_cast<InterpretedType *>(ctx);
    ZUVCdrStream s = streamOver(data, size);
    return PRESTypePlugin_interpretedDeserialize(&self->ep_, sample, &s, 1, 1, nullptr) != 0;
}

// keyOnly says which form data has. When it is false, data holds a whole sample and all of it is
// decoded, so keyHolder must be a full sample and not just room for the key members.
bool InterpretedType::deserializeKey(void *ctx, void *keyHolder, const uint8_t *data, uint32_t size, bool keyOnly) {
    auto *self = static_cast<InterpretedType *>(ctx);
    ZUVCdrStream s = streamOver(data, size);
    if (keyOnly) return PRESTypePlugin_interpretedDeserializeKey(&self->ep_, keyHolder, &s, 1, 1, nullptr) != 0;
    return PRESTypePlugin_interpretedDeserialize(&self->ep_, keyHolder, &s, 1, 1, nullptr) != 0;
}

void *InterpretedType::createSample(void *ctx) {
    auto *self = static_cast<InterpretedType *>(ctx);
    void *sample = nullptr;
    // The size comes from the constructor's caller and must cover the structure the type code
    // describes, as the programs set up members inside this block.
    if (!ZUVOsapiHeap_reallocateMemoryInternal(&sample, self->sampleSize_, -1, 0, 0, "InterpretedType",
                                               ZUV_OSAPI_HEAP_KIND_STRUCTURE, "sample")) {
        return nullptr;
    }
    if (!ZUVXCdrSampleInterpreter_initializeSampleWInstruction(sample, &self->programs_, &kAllocate, -1, -1, nullptr)) {
        // Frees the bare block instead of calling destroySample, which would finalize a sample
        // whose initialization failed.
        ZUVOsapiHeap_freeStructure(sample);
        return nullptr;
    }
    return sample;
}

void InterpretedType::destroySample(void *ctx, void *sample) {
    if (sample == nullptr) return;
    auto *self = static_cast<InterpretedType *>(ctx);
    (void)ZUVXCdrSampleInterpreter_finalizeSample(sample, &self->programs_, nullptr);
    // Comes last, because finalizing still works on the contents of this block.
    ZUVOsapiHeap_freeStructure(sample);
}

// One set of programs describes both sides, so dst and src must both be samples of this type.
bool InterpretedType::copySample(void *ctx, void *dst, const void *src) {
    auto *self = static_cast<InterpretedType *>(ctx);
    return ZUVXCdrSampleInterpreter_copySample(dst, src, &self->programs_, nullptr, nullptr) != 0;
}

}  // namespace zuv::pres
