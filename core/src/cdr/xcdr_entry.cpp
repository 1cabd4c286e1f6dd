// The interpreter's entry points: programs, encoding, sizes, key hashes
// and native sample operations.
#include <cstring>
#include <new>

#include "cdr/cdr_stream_impl.h"
#include "cdr/xcdr_encode.h"
#include "qolvcore/cdr_compliance.h"
#include "qolvcore/cdr_flat_data.h"
#include "qolvcore/cdr_md5.h"
#include "qolvcore/cdr_typecode.h"
#include "qolvcore/osapi.h"

using namespace zuv::xcdr;

namespace {

// Calls the global getter each time rather than caching it, so a change to the process-wide mask
// reaches the next operation. Nothing here stores the mask between operations.
uint32_t globalMask() { return ZUVXCdrInterpreter_getGlobalXtypeComplianceMask(); }

// An endpoint's own programs win, and the participant's are the fallback. A null endpoint, or one
// with neither, gives null, which resolve passes on to rootOf.
const ZUVXCdrInterpreterPrograms *programsOf(const ZUVXCdrInterpreterEndpointData *ep) {
    if (ep == nullptr) return nullptr;
    if (ep->programs != nullptr) return ep->programs;
    return ep->participantData ? ep->participantData->programs : nullptr;
}

// On every serialize and deserialize: inlined into each entry.
[[gnu::always_inline]] inline bool resolve(const ZUVXCdrInterpreterEndpointData *ep, const Type **t, Ctx *ctx) {
    *t = rootOf(programsOf(ep));
    // This test must come before the reads of ep below. A null ep reaches this point as null
    // programs, and the function relies on rootOf turning that into a null root so that ep is
    // never dereferenced.
    if (*t == nullptr) return false;
    ctx->memoryContext = ep->memoryContext;
    ctx->complianceMask = globalMask();
    // An endpoint that reads undeclared enumerator values writes them too.
    if (ep->settings[0] != 0) ctx->complianceMask |= ZUV_XCDR_COMPLIANCE_ACCEPT_UNKNOWN_ENUM;
    ctx->borrowStrings = ep->borrowStrings != 0;
    return true;
}

// Builds the context for the native sample operations, which have programs but no endpoint. Null
// params, a null memory context or null options leave the defaults of Ctx in place. Unlike
// resolve, it takes the compliance mask from the global setting alone, with no endpoint setting
// added.
Ctx ctxOf(const ZUVXCdrInterpreterParameters *params, const ZUVXCdrAllocationOptions *options) {
    Ctx ctx;
    if (params != nullptr && params->memoryContext != nullptr) ctx.memoryContext = *params->memoryContext;
    if (options != nullptr) ctx.alloc = *options;
    ctx.complianceMask = globalMask();
    return ctx;
}

// Size of the encapsulation header plus the padding that brings an odd position to an even one.
// From position 6 it is 0 + 4 = 4, from position 7 it is 1 + 4 = 5. Callers then size the body
// from 0, because the alignment origin restarts after the header.
uint32_t encapsulationOctets(uint32_t currentAlignment) { return (currentAlignment & 1) + 4; }

// Shared path of the serialize entry points; form picks whole sample, key or key hash input. encap
// and body are independent: with body off just the header is written and sample may be null. id is
// read only when encap is set, so callers without a header pass 0.
bool encode(ZUVXCdrInterpreterEndpointData *ep, const void *sample, ZUVCdrStream *stream, ZUVBoolean encap, uint16_t id,
            ZUVBoolean body, Form form) {
    const Type *t;
    Ctx ctx;
    if (stream == nullptr || !resolve(ep, &t, &ctx)) return false;
    // Copies the whole stream state before the header goes out, so a body that fails takes the
    // header back with it and the caller can retry from the same position, for example with a
    // larger buffer.
    ZUVCdrStream saved = *stream;
    if (encap && !ZUVCdrStream_serializeCdrEncapsulation(stream, id, 0)) return false;
    if (!body) return true;
    if (sample == nullptr || !serialize(stream, t, sample, form, ctx)) {
        *stream = saved;
        return false;
    }
    return true;
}

// Mirror of encode for reading. With encap set the header is consumed first, since it governs how
// the body is read; without it the stream must already carry the right byte order and version. No
// stream state is saved here, so after a failure the caller should not count on the old position.
bool decode(ZUVXCdrInterpreterEndpointData *ep, void *sample, ZUVCdrStream *stream, ZUVBoolean encap, ZUVBoolean body,
            Form form) {
    const Type *t;
    Ctx ctx;
    if (stream == nullptr || !resolve(ep, &t, &ctx)) return false;
    if (encap && !ZUVCdrStream_deserializeCdrEncapsulation(stream)) return false;
    if (!body) return true;
    return sample != nullptr && deserialize(stream, t, sample, form, ctx, ep->settings);
}

// Narrows a 64-bit bound to the 32-bit result of the C interface. An overflow, or a size above the
// limit, is reported as the limit itself with the flag set; a size exactly equal to the limit
// still counts as bounded. overflowOut may be null when the caller has no use for the flag.
uint32_t finishMax(uint64_t size, bool overflow, ZUVBoolean *overflowOut) {
    if (overflow || size > ZUV_XCDR_MAX_SERIALIZED_SIZE_UNBOUNDED) {
        if (overflowOut) *overflowOut = 1;
        return ZUV_XCDR_MAX_SERIALIZED_SIZE_UNBOUNDED;
    }
    if (overflowOut) *overflowOut = 0;
    return uint32_t(size);
}

// Common part of the maximum size queries for samples and keys. An unknown encapsulation id
// (version 0) or an endpoint without a program returns 0 and leaves *overflowOut unwritten, so
// callers should test for 0 before reading the flag.
uint32_t boundedSize(ZUVXCdrInterpreterEndpointData *ep, ZUVBoolean *overflowOut, ZUVBoolean encap, uint16_t id,
                     uint32_t align, Form form) {
    const Type *t;
    Ctx ctx;
    int ver = ZUVCdrEncapsulation_getXcdrVersion(id);
    if (!resolve(ep, &t, &ctx) || ver == 0) return 0;
    bool of = false;
    uint64_t body = maxSize(t, form, ver, encap ? 0 : align, &of);
    // The sum is done in 64 bits so that adding the header cannot wrap before finishMax applies
    // the limit. With align 3 and a body of 20 the total is 20 + 5 = 25.
    uint64_t total = body + (encap ? encapsulationOctets(align) : 0);
    return finishMax(total, of, overflowOut);
}

// Computed on first use; endpoint data is shared by the threads writing
// through it, so the cached value is read and set atomically (every
// thread computes the same value).
uint32_t keyHashMax(ZUVXCdrInterpreterEndpointData *ep, const Type *t) {
    uint32_t cached = __atomic_load_n(&ep->keyHashMaxSize, __ATOMIC_ACQUIRE);
    if (cached == 0) {
        bool of = false;
        uint64_t n = maxSize(t, Form::KeyHash, 2, 0, &of);
        cached = finishMax(n, of, nullptr);
        // Zero means "not computed yet" in the cache, so a type whose key takes no octets is
        // stored as 1. The one use compares the value with 16, and both 0 and 1 fall on the same
        // side of that.
        if (cached == 0) cached = 1;
        __atomic_store_n(&ep->keyHashMaxSize, cached, __ATOMIC_RELEASE);
    }
    return cached;
}

// Turns the key of a native sample into its 16-octet hash. The key is serialized in big-endian
// XCDR2 whatever the host order, so equal keys give equal hashes on every machine. hash is written
// only on success.
bool keyHashOf(ZUVXCdrInterpreterEndpointData *ep, const Type *t, const Ctx &ctx, const void *sample,
               uint8_t hash[16]) {
    // Most keys fit the local buffer: serialize at once; only a longer key
    // is sized first and serialized again on the heap.
    char local[256];
    char *buf = local;
    void *heap = nullptr;
    ZUVCdrStream s;
    ZUVCdrStream_init(&s, buf, sizeof(local));
    (void)ZUVCdrStream_setEncapsulationKind(&s, ZUV_CDR_ENCAPSULATION_ID_CDR2_BE);
    bool ok = serialize(&s, t, sample, Form::KeyHash, ctx);
    if (!ok) {
        bool sized = false;
        const uint32_t len = serializedSize(t, sample, Form::KeyHash, 2, 0, &sized, ctx);
        // The first attempt can fail for lack of room or because the value itself cannot be
        // serialized. A length that cannot be computed, or one of 256 or less, means room was not
        // the problem, so a second attempt on the heap would fail too.
        if (!sized || len <= sizeof(local)) return false;
        if (!ZUVOsapiHeap_reallocateMemoryInternal(&heap, len, -1, 0, 0, "keyHash", ZUV_OSAPI_HEAP_KIND_MEMORY,
                                                   "key")) {
            return false;
        }
        buf = static_cast<char *>(heap);
        ZUVCdrStream_init(&s, buf, len);
        (void)ZUVCdrStream_setEncapsulationKind(&s, ZUV_CDR_ENCAPSULATION_ID_CDR2_BE);
        ok = serialize(&s, t, sample, Form::KeyHash, ctx);
    }
    if (ok) {
        uint32_t n = zuv::cdr::offset(&s);
        // The choice between plain key and MD5 depends on the largest key the type allows, not
        // just on this one, so all samples of a type are hashed the same way. A type with a single
        // 4-octet key gives those 4 octets followed by 12 zeros. An unbounded string key goes
        // through MD5 even when this value takes 7 octets. forceKeyHashMD5 overrides both.
        if (!ep->forceKeyHashMD5 && keyHashMax(ep, t) <= 16 && n <= 16) {
            std::memset(hash, 0, 16);
            std::memcpy(hash, buf, n);
        } else {
            ZUVCdrMD5_compute(buf, n, hash);
        }
    }
    // Reached on success and on failure of the second attempt alike, so the heap buffer is
    // released either way. It must stay after the hash is taken, because buf may point into it.
    if (heap) ZUVOsapiHeap_freeMemoryInternal(heap, 0, "keyHash", ZUV_OSAPI_HEAP_KIND_MEMORY, -1);
    return ok;
}

// Allocates and initializes one native sample of the root type. *out is set only on success, so a
// caller's null pointer stays null on failure. The result is to be released with deleteSample,
// which uses the same heap kind.
bool newSample(const Type *t, const Ctx &ctx, void **out) {
    void *block = nullptr;
    if (!ZUVOsapiHeap_reallocateMemoryInternal(&block, t->size, -1, 0, 0, "ZUVXCdrSample",
                                               ZUV_OSAPI_HEAP_KIND_STRUCTURE, "ZUVXCdr sample")) {
        return false;
    }
    if (!initValue(t, static_cast<char *>(block), ctx)) {
        ZUVOsapiHeap_freeMemoryInternal(block, 0, "ZUVXCdrSample", ZUV_OSAPI_HEAP_KIND_STRUCTURE, -1);
        return false;
    }
    *out = block;
    return true;
}

// Finalizes before freeing, because finalizeValue has to read the sample to find the memory its
// members own. It is meant for samples made by newSample, not for storage the caller allocated.
void deleteSample(const Type *t, const Ctx &ctx, void *sample) {
    finalizeValue(t, static_cast<char *>(sample), ctx);
    ZUVOsapiHeap_freeMemoryInternal(sample, 0, "ZUVXCdrSample", ZUV_OSAPI_HEAP_KIND_STRUCTURE, -1);
}

}  // namespace

namespace zuv::xcdr {

// Stores the program and its root type in a heap object owned by p and freed by
// ZUVXCdrInterpreterPrograms_finalize. The shared pointer kept beside root lets several programs
// objects use one Program, each holding its own reference. An earlier p->compiled is overwritten,
// not freed, so p must be zeroed or finalized beforehand.
bool attachProgram(ZUVXCdrInterpreterPrograms *p, std::shared_ptr<Program> program, const Type *root, uint32_t kinds) {
    auto *c = new (std::nothrow) Compiled{std::move(program), root};
    if (c == nullptr) return false;
    p->compiled = c;
    p->kinds |= kinds;
    return true;
}

}  // namespace zuv::xcdr

extern "C" {

// Indexed by type code kind. The two rows differ only at index 20, which is 4 in the first and 2
// in the second. Adding or reordering kinds means changing this table and the native one below
// together.
const uint32_t ZUVXCdr_TCKind_g_primitiveCdrSizes[2][24] = {
    {0, 2, 4, 2, 4, 4, 8, 1, 1, 1, 0, 0, 4, 0, 0, 0, 0, 8, 8, 16, 4, 0, 0, 0},
    {0, 2, 4, 2, 4, 4, 8, 1, 1, 1, 0, 0, 4, 0, 0, 0, 0, 8, 8, 16, 2, 0, 0, 0}};
const uint32_t ZUVXCdr_TCKind_g_primitiveSizes[24] = {0, 2, 4, 2, 4, 4, 8, 1,  1, 1, 0, 0,
                                                      4, 0, 0, 0, 0, 8, 8, 16, 2, 0, 0, 0};

// The two constants differ only in the last field, 0 here and 0xFFFFFFFF in the invalid value, so
// code that tells them apart has to look at that field and not at the null pointer.
const struct ZUVXCdrMemberValue ZUV_XCDR_MEMBER_VALUE_NIL = {1, 0, nullptr, 0};
const struct ZUVXCdrMemberValue ZUV_XCDR_MEMBER_VALUE_INVALID = {1, 0, nullptr, 0xFFFFFFFFu};

const struct ZUVXCdrInterpreterProgramsGenerationProperty ZUV_XCDR_PROGRAMS_GENERATION_PROPERTY_DEFAULT = {
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 0, 0}, 8, {0}, ZUV_XCDR_UNBOUNDED_SIZE, 0};

uint32_t ZUVXCdrInterpreter_getComplianceMaskInForce(void) { return globalMask(); }

uint32_t ZUVXCdrInterpreter_getUnboundedSize(void) { return ZUV_XCDR_UNBOUNDED_SIZE; }

// Splits the mask into the two octets that decode hands to deserialize. settings[1] is 0 unless
// the strict bit is set; strict alone gives 2, and strict together with must-understand gives 1.
// The must-understand bit without strict has no effect.
void ZUVXCdrInterpreter_settingsFromComplianceMask(uint32_t mask, uint8_t settings[2]) {
    settings[0] = (mask & ZUV_XCDR_COMPLIANCE_ACCEPT_UNKNOWN_ENUM) ? 1 : 0;
    if (!(mask & ZUV_XCDR_COMPLIANCE_UNKNOWN_MEMBER_STRICT)) {
        settings[1] = 0;
    } else {
        settings[1] = (mask & ZUV_XCDR_COMPLIANCE_UNKNOWN_MEMBER_MUST_UNDERSTAND) ? 1 : 2;
    }
}

// Null sorts before any property and two nulls are equal, being the same pointer. Otherwise the
// order is that of the raw bytes: good for equality and for a stable sort on one host, but not a
// numeric order of the fields.
int ZUVXCdrInterpreterProgramsGenerationProperty_compare(
    const struct ZUVXCdrInterpreterProgramsGenerationProperty *left,
    const struct ZUVXCdrInterpreterProgramsGenerationProperty *right) {
    if (left == right) return 0;
    if (left == nullptr) return -1;
    if (right == nullptr) return 1;
    return std::memcmp(left, right, sizeof(*left));
}

// Compiles a type code into fresh programs. me is treated as raw memory and cleared first, so an
// object already in use has to be finalized before it is passed again. tc is kept by pointer, not
// copied, and must stay valid while the programs refer to it. On failure compiled is null, so
// finalize can still be called.
ZUVBoolean ZUVXCdrInterpreterPrograms_initialize(struct ZUVXCdrInterpreterPrograms *me, const struct ZUVCdrTypeCode *tc,
                                                 const struct ZUVXCdrInterpreterProgramsGenerationProperty *property,
                                                 uint32_t kinds) {
    if (me == nullptr || tc == nullptr) return 0;
    std::memset(me, 0, sizeof(*me));
    const Type *root = nullptr;
    std::shared_ptr<Program> p;
    // bad_alloc is turned into a 0 result here because an exception must not escape through the C
    // interface.
    try {
        p = compileTypeCode(tc, &root);
    } catch (const std::bad_alloc &) {
        return 0;
    }
    if (p == nullptr) return 0;
    me->groupTypeCode = tc;
    me->typeCode = tc;
    me->property = property ? *property : ZUV_XCDR_PROGRAMS_GENERATION_PROPERTY_DEFAULT;
    return attachProgram(me, std::move(p), root, kinds) ? 1 : 0;
}

// Makes programs for a member type, sharing the parent's Program when it already contains that
// type. The shared reference means the parent may be finalized first. parent is still read after
// me is cleared, so the two must be different objects.
ZUVBoolean ZUVXCdrInterpreterPrograms_initializeFromPrograms(struct ZUVXCdrInterpreterPrograms *me,
                                                             const struct ZUVXCdrInterpreterPrograms *parent,
                                                             const struct ZUVCdrTypeCode *memberTc, uint32_t kinds) {
    if (me == nullptr || parent == nullptr || parent->compiled == nullptr || memberTc == nullptr) return 0;
    const auto *pc = static_cast<const Compiled *>(parent->compiled);
    const Type *root = pc->program->findByTypeCode(memberTc);
    std::shared_ptr<Program> program = pc->program;
    if (root == nullptr) {
        // An alias or a type the parent reaches only by structure: build it.
        try {
            program = compileTypeCode(memberTc, &root);
        } catch (const std::bad_alloc &) {
            return 0;
        }
        if (program == nullptr) return 0;
    }
    // Cleared only once a root has been found, so a failed lookup or compilation leaves me as it
    // was.
    std::memset(me, 0, sizeof(*me));
    me->groupTypeCode = parent->groupTypeCode;
    me->typeCode = memberTc;
    me->property = parent->property;
    return attachProgram(me, std::move(program), root, kinds) ? 1 : 0;
}

// Only records the extra bits. The one compiled program serves each kind of operation, so nothing
// has to be built again.
ZUVBoolean ZUVXCdrInterpreterPrograms_addKinds(struct ZUVXCdrInterpreterPrograms *me, uint32_t kinds) {
    if (me == nullptr || me->compiled == nullptr) return 0;
    me->kinds |= kinds;
    return 1;
}

ZUVBoolean ZUVXCdrInterpreterPrograms_getDefaultDiscriminator(const struct ZUVXCdrInterpreterPrograms *me,
                                                              int32_t *discriminator) {
    const Type *t = rootOf(me);
    if (t == nullptr || t->kind != Kind::Union || discriminator == nullptr) return 0;
    *discriminator = int32_t(defaultDisc(t, globalMask()));
    return 1;
}

// Drops this object's reference to the shared Program; the Program itself lives on while other
// programs objects hold it. Clearing the structure afterwards makes a second call harmless, since
// it then deletes a null pointer.
void ZUVXCdrInterpreterPrograms_finalize(struct ZUVXCdrInterpreterPrograms *me) {
    if (me == nullptr) return;
    delete static_cast<Compiled *>(me->compiled);
    std::memset(me, 0, sizeof(*me));
}

ZUVBoolean PRESTypePlugin_interpretedSerialize(struct ZUVXCdrInterpreterEndpointData *ep, const void *sample,
                                               struct ZUVCdrStream *stream, ZUVBoolean encap, uint16_t id,
                                               ZUVBoolean body, void *) {
    return encode(ep, sample, stream, encap, id, body, Form::Sample) ? 1 : 0;
}

ZUVBoolean PRESTypePlugin_interpretedDeserialize(struct ZUVXCdrInterpreterEndpointData *ep, void *sample,
                                                 struct ZUVCdrStream *stream, ZUVBoolean encap, ZUVBoolean body,
                                                 void *) {
    return decode(ep, sample, stream, encap, body, Form::Sample) ? 1 : 0;
}

// Deserializes into *sample, creating the sample first when *sample is null. A created sample
// belongs to the caller on success.
ZUVBoolean PRESTypePlugin_interpretedDeserializeWithAlloc(struct ZUVXCdrInterpreterEndpointData *ep, void **sample,
                                                          struct ZUVCdrStream *stream, ZUVBoolean encap,
                                                          ZUVBoolean body, void *) {
    const Type *t;
    Ctx ctx;
    if (sample == nullptr || !resolve(ep, &t, &ctx)) return 0;
    bool created = false;
    if (*sample == nullptr) {
        if (!newSample(t, ctx, sample)) return 0;
        created = true;
    }
    if (decode(ep, *sample, stream, encap, body, Form::Sample)) return 1;
    // Only a sample created in this call is deleted and its pointer reset. One supplied by the
    // caller is left to the caller, and may hold part of the decoded values.
    if (created) {
        deleteSample(t, ctx, *sample);
        *sample = nullptr;
    }
    return 0;
}

ZUVBoolean PRESTypePlugin_interpretedSerializeKey(struct ZUVXCdrInterpreterEndpointData *ep, const void *sample,
                                                  struct ZUVCdrStream *stream, ZUVBoolean encap, uint16_t id,
                                                  ZUVBoolean body, void *) {
    return encode(ep, sample, stream, encap, id, body, Form::Key) ? 1 : 0;
}

ZUVBoolean PRESTypePlugin_interpretedDeserializeKey(struct ZUVXCdrInterpreterEndpointData *ep, void *sample,
                                                    struct ZUVCdrStream *stream, ZUVBoolean encap, ZUVBoolean body,
                                                    void *) {
    return decode(ep, sample, stream, encap, body, Form::Key) ? 1 : 0;
}

// Sets the stream itself to big-endian XCDR2 and writes the key without a header, giving the same
// octets that keyHashOf hashes. The stream keeps that encapsulation kind afterwards.
ZUVBoolean PRESTypePlugin_interpretedSerializeKeyForKeyhash(struct ZUVXCdrInterpreterEndpointData *ep,
                                                            const void *sample, struct ZUVCdrStream *stream) {
    if (stream == nullptr) return 0;
    (void)ZUVCdrStream_setEncapsulationKind(stream, ZUV_CDR_ENCAPSULATION_ID_CDR2_BE);
    return encode(ep, sample, stream, 0, 0, 1, Form::KeyHash) ? 1 : 0;
}

ZUVBoolean PRESTypePlugin_interpretedSerializeKeyForKeyhashEx(struct ZUVXCdrInterpreterEndpointData *ep,
                                                              const void *sample, struct ZUVCdrStream *stream,
                                                              uint16_t encapsulationId) {
    if (stream == nullptr) return 0;
    // Any id that is not XCDR2, including an unknown one, falls back to XCDR1. Both choices are
    // big-endian, whatever byte order the id itself names.
    const bool xcdr2 = ZUVCdrEncapsulation_getXcdrVersion(encapsulationId) == 2;
    (void)ZUVCdrStream_setEncapsulationKind(stream,
                                            xcdr2 ? ZUV_CDR_ENCAPSULATION_ID_CDR2_BE : ZUV_CDR_ENCAPSULATION_ID_CDR_BE);
    return encode(ep, sample, stream, 0, 0, 1, Form::KeyHash) ? 1 : 0;
}

ZUVBoolean PRESTypePlugin_interpretedInstanceToKeyHash(struct ZUVXCdrInterpreterEndpointData *ep, uint8_t keyHash[16],
                                                       const void *sample) {
    const Type *t;
    Ctx ctx;
    if (keyHash == nullptr || sample == nullptr || !resolve(ep, &t, &ctx)) return 0;
    return keyHashOf(ep, t, ctx, sample, keyHash) ? 1 : 0;
}

// Hashes the key of a serialized sample by decoding the whole sample, header included, into a
// temporary native one and serializing its key again. The input's byte order and version therefore
// do not affect the hash. The temporary is deleted whether or not decoding succeeds.
ZUVBoolean PRESTypePlugin_interpretedSerializedSampleToKeyHash(struct ZUVXCdrInterpreterEndpointData *ep,
                                                               struct ZUVCdrStream *stream, uint8_t keyHash[16]) {
    const Type *t;
    Ctx ctx;
    if (keyHash == nullptr || stream == nullptr || !resolve(ep, &t, &ctx)) return 0;
    void *sample = nullptr;
    if (!newSample(t, ctx, &sample)) return 0;
    bool ok = decode(ep, sample, stream, 1, 1, Form::Sample) && keyHashOf(ep, t, ctx, sample, keyHash);
    deleteSample(t, ctx, sample);
    return ok ? 1 : 0;
}

// The key flag takes the place of decode's body flag: when it is 0 only the header is consumed, if
// encap asks for that, and sample is not touched. The stream holds a full sample, not a key, hence
// Form::Sample.
ZUVBoolean PRESTypePlugin_interpretedSerializedSampleToKey(struct ZUVXCdrInterpreterEndpointData *ep, void *sample,
                                                           struct ZUVCdrStream *stream, ZUVBoolean encap,
                                                           ZUVBoolean key, void *) {
    return decode(ep, sample, stream, encap, key, Form::Sample) ? 1 : 0;
}

// Exact size of this sample, to be passed the same id and alignment as the later serialize call.
// Returns 0 on failure. With encap set and align 1, a body of 12 gives 12 + 5 = 17.
uint32_t PRESTypePlugin_interpretedGetSerializedSampleSize(struct ZUVXCdrInterpreterEndpointData *ep, ZUVBoolean encap,
                                                           uint16_t id, uint32_t align, const void *sample) {
    const Type *t;
    Ctx ctx;
    int ver = ZUVCdrEncapsulation_getXcdrVersion(id);
    if (sample == nullptr || ver == 0 || !resolve(ep, &t, &ctx)) return 0;
    bool ok = false;
    uint32_t n = serializedSize(t, sample, Form::Sample, ver, encap ? 0 : align, &ok, ctx);
    if (!ok) return 0;
    return n + (encap ? encapsulationOctets(align) : 0);
}

uint32_t PRESTypePlugin_interpretedGetSerializedSampleMaxSize(struct ZUVXCdrInterpreterEndpointData *ep,
                                                              ZUVBoolean *overflow, ZUVBoolean encap, uint16_t id,
                                                              uint32_t align) {
    return boundedSize(ep, overflow, encap, id, align, Form::Sample);
}

uint32_t PRESTypePlugin_interpretedGetSerializedSampleMinSize(struct ZUVXCdrInterpreterEndpointData *ep,
                                                              ZUVBoolean encap, uint16_t id, uint32_t align) {
    const Type *t;
    Ctx ctx;
    int ver = ZUVCdrEncapsulation_getXcdrVersion(id);
    if (ver == 0 || !resolve(ep, &t, &ctx)) return 0;
    uint64_t n = minSize(t, ver, encap ? 0 : align) + (encap ? encapsulationOctets(align) : 0);
    return n > ZUV_XCDR_MAX_SERIALIZED_SIZE_UNBOUNDED ? ZUV_XCDR_MAX_SERIALIZED_SIZE_UNBOUNDED : uint32_t(n);
}

uint32_t PRESTypePlugin_interpretedGetSerializedKeyMaxSize(struct ZUVXCdrInterpreterEndpointData *ep,
                                                           ZUVBoolean *overflow, ZUVBoolean encap, uint16_t id,
                                                           uint32_t align) {
    return boundedSize(ep, overflow, encap, id, align, Form::Key);
}

// Computed afresh rather than through keyHashMax, which drops the overflow flag and reports an
// empty key as 1 instead of 0.
uint32_t PRESTypePlugin_interpretedGetSerializedKeyMaxSizeForKeyhash(struct ZUVXCdrInterpreterEndpointData *ep,
                                                                     ZUVBoolean *overflow) {
    const Type *t;
    Ctx ctx;
    if (!resolve(ep, &t, &ctx)) return 0;
    bool of = false;
    uint64_t n = maxSize(t, Form::KeyHash, 2, 0, &of);
    return finishMax(n, of, overflow);
}

uint32_t PRESTypePlugin_interpretedGetSerializedKeyMaxSizeForKeyhashEx(struct ZUVXCdrInterpreterEndpointData *ep,
                                                                       ZUVBoolean *overflow, uint16_t encapsulationId) {
    const Type *t;
    Ctx ctx;
    if (!resolve(ep, &t, &ctx)) return 0;
    bool of = false;
    // Uses the same fallback as interpretedSerializeKeyForKeyhashEx, so the bound and the octets
    // written agree on the version for any given id.
    const int version = ZUVCdrEncapsulation_getXcdrVersion(encapsulationId) == 2 ? 2 : 1;
    uint64_t n = maxSize(t, Form::KeyHash, version, 0, &of);
    return finishMax(n, of, overflow);
}

// Initializes a whole value, or for a struct just the members first to last, both included. A
// negative first, or a root that is not a struct, selects the whole value; a negative last means
// up to the final member. With 5 members, first 2 and last -1 cover indexes 2, 3 and 4. A last
// beyond the end is cut off.
ZUVBoolean ZUVXCdrSampleInterpreter_initializeSampleWInstruction(void *sample,
                                                                 const struct ZUVXCdrInterpreterPrograms *programs,
                                                                 const struct ZUVXCdrAllocationOptions *options,
                                                                 int32_t first, int32_t last,
                                                                 const struct ZUVXCdrInterpreterParameters *params) {
    const Type *t = rootOf(programs);
    if (t == nullptr || sample == nullptr) return 0;
    Ctx ctx = ctxOf(params, options);
    char *p = static_cast<char *>(sample);
    if (first < 0 || t->kind != Kind::Struct) return initValue(t, p, ctx) ? 1 : 0;
    int32_t end = last < 0 ? int32_t(t->all.size()) - 1 : last;
    for (int32_t i = first; i <= end && i < int32_t(t->all.size()); ++i) {
        // A failure stops the loop and leaves the members before this one initialized, so cleaning
        // them up falls to the caller.
        if (!initMember(*t->all[size_t(i)], p, ctx)) return 0;
    }
    return 1;
}

// Moves a union to the branch that discriminator selects. The current discriminator is read to
// find the old branch, so sample must already be initialized; raw memory would select a branch at
// random.
ZUVBoolean ZUVXCdrSampleInterpreter_initializeUnion(void *sample, const struct ZUVXCdrInterpreterPrograms *programs,
                                                    const struct ZUVXCdrAllocationOptions *options,
                                                    int32_t discriminator,
                                                    const struct ZUVXCdrInterpreterParameters *params) {
    const Type *t = rootOf(programs);
    if (t == nullptr || t->kind != Kind::Union || sample == nullptr) return 0;
    Ctx ctx = ctxOf(params, options);
    char *p = static_cast<char *>(sample);
    const Member *old = selectBranch(t, readDisc(t->disc, p));
    const Member *b = selectBranch(t, discriminator);
    // The discriminator is written after the switch, so it names the new branch only once that
    // branch is in place. If the switch fails, the default discriminator is written instead of
    // either the old or the requested one.
    if (!switchBranch(t, old, b, p, ctx)) {
        writeDisc(t->disc, p, defaultDisc(t, ctx.complianceMask));
        return 0;
    }
    writeDisc(t->disc, p, discriminator);
    return 1;
}

// Initializes elements first up to but not including last, unlike the member range above, which
// includes its end. An empty range succeeds without touching memory.
ZUVBoolean ZUVXCdrSampleInterpreter_initializeSequenceMembers(void *elements,
                                                              const struct ZUVXCdrInterpreterPrograms *programs,
                                                              uint32_t first, uint32_t last,
                                                              const struct ZUVXCdrInterpreterParameters *params) {
    const Type *t = rootOf(programs);
    if (t == nullptr || elements == nullptr) return 0;
    // The programs may describe the collection or the element itself; in the second case the root
    // is used as the element type.
    const Type *e = (t->kind == Kind::Sequence || t->kind == Kind::Array) ? t->element : t;
    Ctx ctx = ctxOf(params, nullptr);
    for (uint32_t i = first; i < last; ++i) {
        // The index is widened before multiplying so that large offsets do not wrap at 32 bits.
        // With 24-octet elements, index 3 lies at offset 72.
        if (!initNested(e, static_cast<char *>(elements) + size_t(i) * e->size, ctx)) return 0;
    }
    return 1;
}

// Sets the length of one sequence member, named by its index in the struct's full member list.
// Reference members and members that are not sequences are refused. The buffer and pointerArray
// results are needed by seqResize and not used here.
ZUVBoolean ZUVXCdrSampleInterpreter_resizeSequenceMember(void *sample,
                                                         const struct ZUVXCdrInterpreterPrograms *programs,
                                                         uint32_t member, uint32_t length,
                                                         const struct ZUVXCdrInterpreterParameters *params) {
    const Type *t = rootOf(programs);
    if (t == nullptr || sample == nullptr || t->kind != Kind::Struct || member >= t->all.size()) return 0;
    const Member &m = *t->all[member];
    if (m.type->kind != Kind::Sequence || m.reference) return 0;
    char *buffer = nullptr;
    bool pointerArray = false;
    return seqResize(m.type, static_cast<char *>(sample), m.offset, &m.info, m.pointer, length, ctxOf(params, nullptr),
                     &buffer, &pointerArray)
               ? 1
               : 0;
}

// Releases what the sample's members own but not the sample's own storage, which stays with the
// caller.
ZUVBoolean ZUVXCdrSampleInterpreter_finalizeSample(void *sample, const struct ZUVXCdrInterpreterPrograms *programs,
                                                   const struct ZUVXCdrInterpreterParameters *params) {
    const Type *t = rootOf(programs);
    if (t == nullptr || sample == nullptr) return 0;
    finalizeValue(t, static_cast<char *>(sample), ctxOf(params, nullptr));
    return 1;
}

ZUVBoolean ZUVXCdrSampleInterpreter_finalizeOptionalMembers(void *sample,
                                                            const struct ZUVXCdrInterpreterPrograms *programs,
                                                            const struct ZUVXCdrInterpreterParameters *params) {
    const Type *t = rootOf(programs);
    if (t == nullptr || sample == nullptr) return 0;
    Ctx ctx = ctxOf(params, nullptr);
    // Only a struct has optional members, so any other root succeeds with nothing to do.
    if (t->kind != Kind::Struct) return 1;
    for (const Member *m : t->all) {
        if (m->optional && !clearMember(*m, static_cast<char *>(sample), ctx)) return 0;
    }
    return 1;
}

ZUVBoolean ZUVXCdrSampleInterpreter_copySample(void *dst, const void *src,
                                               const struct ZUVXCdrInterpreterPrograms *programs,
                                               const struct ZUVXCdrInterpreterParameters *srcParams,
                                               const struct ZUVXCdrInterpreterParameters *dstParams) {
    const Type *t = rootOf(programs);
    if (t == nullptr || dst == nullptr || src == nullptr) return 0;
    // Copying a sample onto itself returns early, so copyValue never has to read values it is
    // overwriting.
    if (dst == src) return 1;
    // Two memory contexts are in play: the destination's for what is written and the source's for
    // following what is read. They matter when the two samples live under different memory
    // managers.
    Ctx ctx = ctxOf(dstParams, nullptr);
    if (srcParams != nullptr && srcParams->memoryContext != nullptr) ctx.readMemoryContext = *srcParams->memoryContext;
    return copyValue(t, static_cast<char *>(dst), static_cast<const char *>(src), ctx) ? 1 : 0;
}

// ---- Flat-data samples ----------------------------------------------------------

uint16_t ZUVXCdrEncapsulationId_getNativePlainCdr2(void) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return ZUV_CDR_ENCAPSULATION_ID_CDR2_BE;
#else
    return ZUV_CDR_ENCAPSULATION_ID_CDR2_LE;
#endif
}

ZUVBoolean ZUVXCdrFlatSample_initializeEncapsulation(void *sample, uint32_t size, uint16_t encapsulationId) {
    if (sample == nullptr || size < ZUV_CDR_ENCAPSULATION_HEADER_SIZE ||
        !ZUVCdrEncapsulation_isValid(encapsulationId)) {
        return 0;
    }
    ZUVCdrStream s;
    // The stream covers just the header, so nothing past it is touched even when size is larger.
    ZUVCdrStream_init(&s, static_cast<char *>(sample), ZUV_CDR_ENCAPSULATION_HEADER_SIZE);
    return ZUVCdrStream_serializeCdrEncapsulation(&s, encapsulationId, 0);
}

// Fills a flat buffer with the default value of the type: a temporary native sample is
// initialized, serialized in the host's byte order and deleted. No encapsulation header is written
// here, so buffer must point at the body, and size counts the body alone.
ZUVBoolean ZUVXCdrFlatData_initializeSample(void *buffer, uint32_t size,
                                            const struct ZUVXCdrInterpreterPrograms *programs) {
    const Type *t = rootOf(programs);
    if (t == nullptr || buffer == nullptr) return 0;
    const Ctx ctx = ctxOf(nullptr, nullptr);
    void *initial = nullptr;
    if (!newSample(t, ctx, &initial)) return 0;
    ZUVCdrStream s;
    ZUVCdrStream_init(&s, static_cast<char *>(buffer), size);
    bool ok = ZUVCdrStream_setEncapsulationKind(&s, ZUVXCdrEncapsulationId_getNativePlainCdr2()) &&
              serialize(&s, t, initial, Form::Sample, ctx);
    deleteSample(t, ctx, initial);
    return ok ? 1 : 0;
}

// Writes only the header, in the host's byte order, because a mutable sample gets its members
// added later. Unlike the initializer above it needs no programs, and sample points at the header
// rather than the body.
ZUVBoolean ZUVXCdrFlatData_initializeMutableSample(void *sample, uint32_t size) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return ZUVXCdrFlatSample_initializeEncapsulation(sample, size, ZUV_CDR_ENCAPSULATION_ID_PL_CDR2_BE);
#else
    return ZUVXCdrFlatSample_initializeEncapsulation(sample, size, ZUV_CDR_ENCAPSULATION_ID_PL_CDR2_LE);
#endif
}

}  // extern "C"
