// The DynamicData type plug-in on the wire: serialization and
// deserialization of samples held as values or in serialized form, the
// serialized sizes, keys and key hashes.  The encoding itself is the
// core interpreter's, over the programs of the laid-out type.
#include <algorithm>
#include <cstring>

#include "dynamicdata/dynamic_data_type_plugin.h"
#include "qolvcore/cdr_md5.h"
#include "qolvcore/osapi.h"

namespace ddd::plugin {
namespace {

constexpr uint32_t kUnbounded = PRES_TYPEPLUGIN_UNBOUNDED_SERIALIZED_SIZE;
constexpr uint32_t kHeader = ZUV_CDR_ENCAPSULATION_HEADER_SIZE;
constexpr const char *METHOD_SERIALIZE = "DDS_DynamicData2TypePlugin_serialize";
constexpr const char *METHOD_DESERIALIZE = "DDS_DynamicData2TypePlugin_deserialize";
constexpr const char *METHOD_KEYHASH = "DDS_DynamicData2TypePlugin_instance_to_keyhash";

// Callers need only the family: copyCdr compares it between two ids, and keyHashOfValues uses it
// to choose the key's encoding and its maximum size.
bool isXcdr2(uint16_t id) { return id >= 6 && id <= 11; }

// The id is read high octet first whatever the host's byte order. The casts through uint8_t stop a
// signed char from spreading its sign bit into the result.
uint16_t headerId(const char *header) { return uint16_t((uint16_t(uint8_t(header[0])) << 8) | uint8_t(header[1])); }

void *valueOf(const void *sample) {
    DDS_DynamicData2 *impl = implOf(sample);
    return impl != nullptr ? impl->_sample : nullptr;
}

bool failSerialize(const char *text) {
    DDDLog_exceptionTemplate(METHOD_SERIALIZE, ZUV_LOG_FAILED_TO_SERIALIZE_TEMPLATE, "%s", text);
    return false;
}

// Writes a sample held in serialized form as it is: its header decides
// the stream's encapsulation, which must be of the family asked for.
bool copyCdr(DDS_DynamicData2 *impl, ZUVCdrStream *stream, ZUVBoolean encapsulation, uint16_t id) {
    // The held octets begin with their own header, so they can only go where a header is wanted.
    if (!encapsulation) {
        DDDLog_exception(METHOD_SERIALIZE, ZUV_LOG_ANY_s, "error copying CDR buffer (batching is not supported)");
        return false;
    }
    // The lower bound guarantees that the header octets read by headerId exist; the upper one
    // protects the copy into the stream.
    if (impl->_cdrLength < kHeader || impl->_cdrLength > ZUVCdrStream_getRemainder(stream)) {
        DDDLog_exception(METHOD_SERIALIZE, ZUV_LOG_ANY_s, "not enough space to copy CDR buffer");
        return false;
    }
    const char *cdr = static_cast<const char *>(impl->_sample);
    const uint16_t held = headerId(cdr);
    if (!ZUVCdrStream_setEncapsulationKind(stream, held)) return failSerialize("encapsulation header");
    // Only the family has to agree: a held 6 satisfies a request for 7, and the stream then
    // carries 6. A held 7 does not satisfy a request for 0.
    if (isXcdr2(id) != isXcdr2(held)) {
        return failSerialize(
            "encapsulation ID of the DynamicData CDR format does not match the requested encapsulation ID");
    }
    std::memcpy(stream->currentPosition, cdr, impl->_cdrLength);
    stream->encapsulationKind = held;
    stream->currentPosition += impl->_cdrLength;
    // The octets were copied, not encoded, so position and alignment base are advanced by hand;
    // whatever is written next aligns from the end of this sample.
    stream->alignBase = stream->currentPosition;
    return true;
}

// Runs fn on a native copy of a sample held in serialized form (its
// values read into a sample of the registration data), or on the sample
// itself.
template <class Fn>
bool withNativeSample(PRESTypePluginEndpointData ep, const void *sample, Fn fn) {
    DDS_DynamicData2 *impl = implOf(sample);
    // A sample without an implementation also goes straight to fn, which has to cope with it:
    // valueOf turns it into null and keyHashOfValues returns false.
    if (impl == nullptr || !isCdr(impl)) return fn(sample);
    DDS_DynamicData *native = DDS_DynamicData2PluginSupport_create_data(endpointOf(ep)->plugin_support, nullptr);
    if (native == nullptr) return false;
    ZUVCdrStream s;
    ZUVCdrStream_init(&s, static_cast<char *>(impl->_sample), impl->_cdrLength);
    void *target = native;
    // The target is neither the invalid-sample marker nor the stream's buffer, so deserialize
    // fills it in place and modeOf picks Interpreted. The copy therefore holds values and not
    // another serialized form.
    bool ok = deserialize(ep, &target, nullptr, &s, 1, 1, nullptr) && fn(native);
    // The copy is deleted whether or not fn succeeded, so fn must not keep pointers into it.
    DDS_DynamicData2PluginSupport_delete_data(nullptr, native);
    return ok;
}

// ---- Deserialization --------------------------------------------------------------------

enum class Mode { Interpreted, Copy, Reference };

// One incoming sample as seen by modeOf and the fill functions. fromMarker is only set together
// with poolSample; poolSample alone means that the caller passed the stream's own buffer as the
// sample.
struct Incoming {
    ZUVCdrStream *stream;
    uint32_t remaining;  // octets of the sample, header included
    bool poolSample;
    bool fromMarker;
};

// Lets go of the sample's value buffer unless it is one of `size` octets of
// its own manager (kept: the next value is written over it).  A buffer the
// sample only references (the core's) is forgotten, not released.
bool releaseValueBufferUnlessSized(DDS_DynamicData2 *impl, uint32_t size) {
    if (impl->_sample == nullptr) return true;
    const bool referenced = ddd::hasFlag(impl, DDS_DYNAMIC_DATA2_USER_BUFFER);
    // Callers pass size 0 when the present buffer is not to be kept for the next value.
    if (!referenced && REDAInlineMemBuffer_getSize(impl->_sample) == size) return true;
    if (!referenced) {
        // A buffer that no manager handed out cannot be given back to one, so the sample is left
        // as it is and the call fails.
        if (!REDAInlineMemBuffer_isFromManager(impl->_sample)) {
            DDDLog_exceptionTemplate(METHOD_DESERIALIZE, ZUV_LOG_FAILED_TO_RETURN_TEMPLATE, "Sample buffer\n");
            return false;
        }
        REDAInlineMemBuffer_release(impl->_sample);
    }
    // Pointer, length and flags describe one buffer and are cleared together. A leftover
    // user-buffer flag would make the next owned buffer be forgotten instead of released.
    impl->_sample = nullptr;
    impl->_cdrLength = 0;
    impl->_flags &= ~(DDS_DYNAMIC_DATA2_USER_BUFFER | DDS_DYNAMIC_DATA2_CDR_FORMAT);
    return true;
}

// On success the sample has a manager, and its value pointer is either null or a buffer of exactly
// the needed size; keepCopy relies on this to decide whether to reserve.
bool reserveManager(DDS_DynamicData2TypePluginEndpointData *ep, DDS_DynamicData2 *impl, uint32_t needed) {
    if (impl->_memoryManager != nullptr) return releaseValueBufferUnlessSized(impl, needed);
    REDAInlineMemoryProperty p = ep->memory_property;
    // Raises the initial size in a local copy of the property, so a large sample fits from the
    // start while the endpoint's setting stays unchanged.
    p.initialSize = std::max<int32_t>(p.initialSize, int32_t(REDAInlineMemory_minManagerSizeToHoldBuffer(needed)));
    REDAInlineMemory *manager = REDAInlineMemory_newWithProperty(&p);
    if (manager == nullptr) {
        DDDLog_exception(METHOD_DESERIALIZE, DDS_LOG_CREATE_FAILURE_s, "DynamicData memory manager");
        return false;
    }
    impl->_memoryManager = manager;
    impl->_sample = nullptr;
    impl->_flags &= ~(DDS_DYNAMIC_DATA2_USER_BUFFER | DDS_DYNAMIC_DATA2_CDR_FORMAT);
    return true;
}

// Keeps a copy of the serialized sample, its header rewritten from the
// stream's encapsulation.
bool keepCopy(DDS_DynamicData2TypePluginEndpointData *ep, DDS_DynamicData2 *impl, const Incoming &in) {
    if (!reserveManager(ep, impl, in.remaining)) return false;
    // A buffer that survived reserveManager has the right size and is overwritten. Two samples of
    // 100 octets in a row share one buffer; a following one of 120 gets a new one.
    char *buffer = static_cast<char *>(impl->_sample);
    if (buffer == nullptr) {
        buffer = static_cast<char *>(REDAInlineMemory_reserveBufferI(impl->_memoryManager, in.remaining, 0));
    }
    if (buffer == nullptr) {
        DDDLog_exception(METHOD_DESERIALIZE, DDS_LOG_DYNAMICDATA2_RESERVE_BUFFER_FAILURE_ds, int(in.remaining),
                         "the dynamic data sample's initial buffer");
        return false;
    }
    ZUVCdrStream header;
    ZUVCdrStream_init(&header, buffer, in.remaining);
    // The header is written anew because the stream's position is already past it, or because the
    // stream had none.
    if (!ZUVCdrStream_serializeCdrEncapsulation(&header, in.stream->encapsulationKind,
                                                in.stream->encapsulationOptions)) {
        DDDLog_exception(METHOD_DESERIALIZE, ZUV_CDR_LOG_SERIALIZE_FAILURE_s, "cdr encapsulation");
        return false;
    }
    // remaining counts a header in both cases, so the payload is what is left after subtracting
    // it: 100 octets with a 4-octet header copy 96.
    std::memcpy(buffer + kHeader, in.stream->currentPosition, in.remaining - kHeader);
    impl->_sample = buffer;
    impl->_cdrLength = in.remaining;
    impl->_flags |= DDS_DYNAMIC_DATA2_CDR_FORMAT;
    return true;
}

// Nothing is copied: the sample points at the core's buffer, which must stay valid as long as the
// sample uses it. The user-buffer flag is what later makes releaseValueBufferUnlessSized drop the
// pointer without releasing the memory.
bool keepReference(DDS_DynamicData2 *impl, const Incoming &in) {
    if (!releaseValueBufferUnlessSized(impl, 0)) return false;
    impl->_sample = in.stream->buffer;
    impl->_cdrLength = in.remaining;
    impl->_flags |= DDS_DYNAMIC_DATA2_USER_BUFFER | DDS_DYNAMIC_DATA2_CDR_FORMAT;
    return true;
}

// A fresh value buffer, initialized, in the sample's manager (a new
// manager when the type asks for trimmed memory).
bool prepareValues(DDS_DynamicData2TypePluginEndpointData *ep, DDS_DynamicData2 *impl) {
    // A sample prepared without a type (an element of a sequence) takes
    // the endpoint's.
    if (ddd::optimizedType(impl) == nullptr) {
        DDS_DynamicData2PluginSupport *s = ep->plugin_support;
        return DDS_DynamicData2_bind_typeI(impl, nullptr, s->original_type, s->optimized_type, s->programs,
                                           DDS_BOOLEAN_TRUE) == DDS_RETCODE_OK;
    }
    // Deleting the manager takes the value buffer with it, so the pointer and flags must be
    // cleared before releaseValueBufferUnlessSized below could read freed memory.
    if (ep->plugin_support->type_property.serialization.trim_to_size && impl->_memoryManager != nullptr) {
        (void)REDAInlineMemory_delete(impl->_memoryManager);
        impl->_memoryManager = nullptr;
        impl->_sample = nullptr;
        impl->_flags &= ~(DDS_DYNAMIC_DATA2_USER_BUFFER | DDS_DYNAMIC_DATA2_CDR_FORMAT);
    }
    // A value buffer of another size (the serialized form the sample held
    // before, or the core's buffer it referenced) is not a value of the
    // type: it is let go and a new one made.
    const bool keptForm = ddd::hasFlag(impl, DDS_DYNAMIC_DATA2_CDR_FORMAT);
    // Size alone cannot tell the two forms apart: a serialized sample may happen to be as long as
    // a value of the type. A buffer flagged as serialized is therefore let go whatever its size.
    if (!releaseValueBufferUnlessSized(impl, keptForm ? 0 : ddd::valueSizeOf(ddd::optimizedType(impl)))) return false;
    // A value buffer that was kept is used as it stands, without the reset and initialization
    // below.
    if (impl->_sample != nullptr) return true;
    // With the value buffer gone, whatever else the former value left in the manager is dropped at
    // once, before the new members are allocated.
    if (impl->_memoryManager != nullptr) REDAInlineMemory_reset(impl->_memoryManager);
    if (!DDS_DynamicData2_allocateMembers(impl, DDS_BOOLEAN_TRUE)) {
        DDDLog_exception(METHOD_DESERIALIZE, DDS_LOG_DYNAMICDATA2_RESERVE_BUFFER_FAILURE_ds,
                         int(ddd::valueSizeOf(ddd::optimizedType(impl))), "the dynamic data sample's initial buffer");
        return false;
    }
    return true;
}

bool readValues(PRESTypePluginEndpointData data, DDS_DynamicData2 *impl, ZUVCdrStream *stream, ZUVBoolean withSample,
                void *qos) {
    if (!prepareValues(endpointOf(data), impl)) return false;
    // The flag may still be set if the sample had no buffer to release. Left on, it would make
    // serialize and sampleSize treat the values as serialized octets.
    impl->_flags &= ~DDS_DYNAMIC_DATA2_CDR_FORMAT;
    MemoryScope scope(coreOf(data), impl);
    // The interpreter reports an unassignable sample through this field, so a mark left by an
    // earlier sample would reject this one.
    stream->unassignable = 0;
    const bool ok =
        PRESTypePlugin_interpretedDeserialize(&coreOf(data)->interpreter, impl->_sample, stream, 0, withSample, qos);
    // Deserialization can succeed and still mark the sample as unassignable to the type; that
    // counts as failure here.
    if (ok && stream->unassignable) {
        DDDLog_exception(METHOD_DESERIALIZE, ZUV_CDR_LOG_UNASSIGNABLE_SAMPLE_OF_TYPE_s,
                         ddd::typeNameOrEmpty(ddd::optimizedType(impl), ""));
        return false;
    }
    return ok;
}

// The serialized form is kept only for a pool sample, on an endpoint that keeps it, and when qos
// is null or its first octet is 0. The marker then means a copy, and the stream's buffer passed as
// sample means a reference. deserialize asks again after filling, so the answer must depend on
// nothing that filling changes.
Mode modeOf(const DDS_DynamicData2TypePluginEndpointData *ep, const Incoming &in, const void *qos) {
    const bool keep =
        in.poolSample && ep->keeps_cdr_format && (qos == nullptr || *static_cast<const unsigned char *>(qos) == 0);
    if (!keep) return Mode::Interpreted;
    return in.fromMarker ? Mode::Copy : Mode::Reference;
}

bool fill(PRESTypePluginEndpointData data, DDS_DynamicData2 *impl, const Incoming &in, ZUVBoolean withSample,
          void *qos) {
    DDS_DynamicData2TypePluginEndpointData *ep = endpointOf(data);
    switch (modeOf(ep, in, qos)) {
        case Mode::Reference: return keepReference(impl, in);
        case Mode::Copy:
            // The limit is applied to copies only; a reference takes no memory from the sample's
            // manager.
            if (int64_t(in.remaining) > int64_t(ep->memory_property.maximumSize)) {
                DDDLog_exception(METHOD_DESERIALIZE, ZUV_LOG_ANY_s, "error storing input serialized buffer");
                return false;
            }
            return keepCopy(ep, impl, in);
        case Mode::Interpreted: break;
    }
    return readValues(data, impl, in.stream, withSample, qos);
}

// Leaves the stream at the payload and remaining counting a header in either case: a bare payload
// of 96 octets is reported as 96 plus the header size, the length keepCopy will need.
bool readHeader(ZUVCdrStream *stream, ZUVBoolean encapsulation, uint32_t *remaining) {
    if (!encapsulation) {
        *remaining += kHeader;
        return true;
    }
    if (!ZUVCdrStream_deserializeCdrEncapsulation(stream)) {
        DDDLog_exception(METHOD_DESERIALIZE, ZUV_CDR_LOG_DESERIALIZE_FAILURE_s, "cdr encapsulation");
        return false;
    }
    return true;
}

// ---- Key hashes -------------------------------------------------------------------------

bool serializeKeyForHash(CoreEndpoint *core, const void *value, ZUVCdrStream *stream, uint16_t keyId) {
    return PRESTypePlugin_interpretedSerializeKeyForKeyhashEx(&core->interpreter, value, stream, keyId) != 0;
}

// The key for the hash in s (the endpoint's key-hash stream, or a buffer
// of the key's own size when it does not fit); *heap is that buffer.
bool serializeKeyForHashAnywhere(CoreEndpoint *core, DDS_DynamicData2 *impl, ZUVCdrStream *s, uint16_t keyId,
                                 void **heap) {
    if (serializeKeyForHash(core, impl->_sample, s, keyId)) return true;
    // A failure may have causes other than space, so the real size is worked out. If it is 0 or
    // would have fitted, a larger buffer cannot help. A key of 100 octets that failed in a
    // 64-octet buffer is tried once more in a heap buffer of 100.
    const uint32_t needed =
        PRESTypePlugin_interpretedGetSerializedSampleSize(&core->interpreter, 0, keyId, 0, impl->_sample);
    if (needed == 0 || needed <= s->bufferLength) return false;
    if (!ZUVOsapiHeap_reallocateMemoryInternal(heap, needed, 8, 1, 0, METHOD_KEYHASH, ZUV_OSAPI_HEAP_KIND_MEMORY,
                                               "unsigned char")) {
        return false;
    }
    // The stream itself is pointed at the new buffer, so the caller hashes from s without knowing
    // where the key ended up.
    ZUVCdrStream_init(s, static_cast<char *>(*heap), needed);
    return serializeKeyForHash(core, impl->_sample, s, keyId);
}

// Needs a sample that holds values, not serialized octets; its callers see to that through
// withNativeSample or an interpreted deserialize.
bool keyHashOfValues(PRESTypePluginEndpointData data, PRESKeyHash *keyHash, const void *sample, uint16_t id) {
    CoreEndpoint *core = coreOf(data);
    DDS_DynamicData2 *impl = implOf(sample);
    if (impl == nullptr || impl->_sample == nullptr) return false;
    const bool xcdr2 = isXcdr2(id);
    // The key is encoded under one fixed id per family, whichever id was passed, so samples that
    // came as 6 and as 7 are hashed over the same octets.
    const uint16_t keyId = xcdr2 ? 6 : 0;
    MemoryScope scope(core, impl);
    char local[64];
    ZUVCdrStream s;
    if (core->md5Buffer != nullptr) {
        // This copies the stream's bookkeeping only: moving s or pointing it at the heap leaves
        // the endpoint's stream as it was, while the key octets go into the endpoint's buffer.
        s = core->md5Stream;
        ZUVCdrStream_resetPosition(&s);
    } else {
        ZUVCdrStream_init(&s, local, sizeof local);
    }
    void *heap = nullptr;
    bool ok = serializeKeyForHashAnywhere(core, impl, &s, keyId, &heap);
    if (ok) {
        const uint32_t length = ZUVCdrStream_getCurrentPositionOffset(&s);
        const uint32_t keyMax = xcdr2 ? core->serializedKeyMaxSizeXcdr2 : core->serializedKeyMaxSizeXcdr1;
        // A short key fills only the front of the hash: a 4-octet key leaves 12 octets that must
        // be zero for equal keys to give equal hashes.
        std::memset(keyHash->value, 0, sizeof keyHash->value);
        // The type's maximum decides, not just this key: if keys may reach 100 octets, a 3-octet
        // one is digested too, so instances of one type follow the same rule. The test on length
        // also keeps the plain copy within 16 octets.
        if (keyMax > 16 || core->interpreter.forceKeyHashMD5 || length > 16) {
            ZUVCdrStream_computeMD5(&s, keyHash->value);
        } else {
            std::memcpy(keyHash->value, s.buffer, length);
        }
        keyHash->length = 16;
    }
    // Freed only now because s may still point into it while the hash is computed; it stays null
    // when the first buffer was enough.
    if (heap != nullptr) ZUVOsapiHeap_freeMemoryInternal(heap, 0, METHOD_KEYHASH, ZUV_OSAPI_HEAP_KIND_MEMORY, -1);
    return ok;
}

}  // namespace

// ---- Sizes ---------------------------------------------------------------------------------

uint32_t maxSize(PRESTypePluginEndpointData ep, ZUVBoolean include, uint16_t id, uint32_t alignment) {
    if (endpointOf(ep)->plugin_support->unbounded) return kUnbounded;
    ZUVBoolean overflow = 0;
    MemoryScope scope(coreOf(ep), nullptr);
    uint32_t n = PRESTypePlugin_interpretedGetSerializedSampleMaxSize(&coreOf(ep)->interpreter, &overflow, include, id,
                                                                      alignment);
    // A bounded type can still have a maximum too large for the 32-bit result; it is then reported
    // like an unbounded one.
    return overflow ? kUnbounded : n;
}

uint32_t minSize(PRESTypePluginEndpointData ep, ZUVBoolean include, uint16_t id, uint32_t alignment) {
    MemoryScope scope(coreOf(ep), nullptr);
    return PRESTypePlugin_interpretedGetSerializedSampleMinSize(&coreOf(ep)->interpreter, include, id, alignment);
}

uint32_t sampleSize(PRESTypePluginEndpointData ep, ZUVBoolean include, uint16_t id, uint32_t alignment,
                    const void *sample) {
    DDS_DynamicData2 *impl = implOf(sample);
    if (impl == nullptr) return 0;
    // The held length is the answer whatever id and alignment are asked for, since copyCdr writes
    // these octets unchanged. Without the header, a held 100 with a 4-octet header counts as 96.
    if (isCdr(impl)) return include ? impl->_cdrLength : impl->_cdrLength - kHeader;
    MemoryScope scope(coreOf(ep), impl);
    return PRESTypePlugin_interpretedGetSerializedSampleSize(&coreOf(ep)->interpreter, include, id, alignment,
                                                             impl->_sample);
}

uint32_t keyMaxSize(PRESTypePluginEndpointData ep, ZUVBoolean include, uint16_t id, uint32_t alignment) {
    // The key has its own flag: a type with an unbounded member outside its key can still have a
    // bounded key size.
    if (endpointOf(ep)->plugin_support->key_unbounded) return kUnbounded;
    ZUVBoolean overflow = 0;
    MemoryScope scope(coreOf(ep), nullptr);
    uint32_t n =
        PRESTypePlugin_interpretedGetSerializedKeyMaxSize(&coreOf(ep)->interpreter, &overflow, include, id, alignment);
    return overflow ? kUnbounded : n;
}

// ---- Samples -------------------------------------------------------------------------------

ZUVBoolean serialize(PRESTypePluginEndpointData ep, const void *sample, ZUVCdrStream *stream, ZUVBoolean encapsulation,
                     uint16_t id, ZUVBoolean withSample, void *qos) {
    DDS_DynamicData2 *impl = implOf(sample);
    // A call without the sample goes to the interpreter even for a held form, because copyCdr
    // would write the whole sample.
    if (withSample && impl != nullptr && isCdr(impl)) return copyCdr(impl, stream, encapsulation, id);
    MemoryScope scope(coreOf(ep), impl);
    return PRESTypePlugin_interpretedSerialize(&coreOf(ep)->interpreter, valueOf(sample), stream, encapsulation, id,
                                               withSample, qos);
}

// The incoming *sample selects the target: the invalid-sample marker or the stream's own buffer
// asks for a sample from the reader pool, which is stored back into *sample; another pointer is a
// sample to be filled in place.
ZUVBoolean deserialize(PRESTypePluginEndpointData data, void **sample, ZUVBoolean *, ZUVCdrStream *stream,
                       ZUVBoolean encapsulation, ZUVBoolean withSample, void *qos) {
    if (sample == nullptr || stream == nullptr) return 0;
    // The remainder is taken before the header is read, so it includes the header if there is one.
    Incoming in{stream, ZUVCdrStream_getRemainder(stream), false, false};
    // Keeping clear of the 32-bit signed limit by one header leaves room for the addition in
    // readHeader and for the int32_t conversion in reserveManager.
    if (in.remaining >= 0xFFFFFFFCu || in.remaining > 0x7FFFFFFFu - kHeader) {
        DDDLog_exception(METHOD_DESERIALIZE, ZUV_LOG_ANY_s, "serialized stream buffer too big");
        return 0;
    }
    if (!readHeader(stream, encapsulation, &in.remaining)) return 0;
    if (!withSample) return 1;
    // Both flags have to be worked out before *sample is replaced by the pool sample.
    in.fromMarker = *sample == PRES_TYPEPLUGIN_INVALID_SAMPLE;
    in.poolSample = in.fromMarker || *sample == stream->buffer;
    if (in.poolSample) {
        *sample = takeFromReaderPool(endpointOf(data));
        if (*sample == nullptr) {
            DDDLog_exception(METHOD_DESERIALIZE, DDS_LOG_GET_FAILURE_s, "sample");
            return 0;
        }
    }
    DDS_DynamicData2 *impl = implOf(*sample);
    const bool ok = impl != nullptr && fill(data, impl, in, withSample, qos);
    // A pool sample read out of the core's buffer no longer needs it.
    REDAFastBufferPool *pool = coreOf(data)->writerBufferPool;
    // In Reference mode the sample still points at the buffer, so it must not go back to the pool.
    // With the marker, the buffer was not passed in as the sample and is left alone.
    if (in.poolSample && !in.fromMarker && pool != nullptr && modeOf(endpointOf(data), in, qos) == Mode::Interpreted) {
        REDAFastBufferPool_returnBuffer(pool, stream->buffer);
    }
    return ok;
}

// ---- Keys ---------------------------------------------------------------------------------

ZUVBoolean serializeKey(PRESTypePluginEndpointData ep, const void *sample, ZUVCdrStream *stream,
                        ZUVBoolean encapsulation, uint16_t id, ZUVBoolean withKey, void *qos) {
    // Keys are picked out of values, so a held form is first read into a native copy. The lambda
    // must use that copy's implementation, not the one of the original sample.
    return withNativeSample(ep, sample, [&](const void *native) {
        DDS_DynamicData2 *impl = implOf(native);
        MemoryScope scope(coreOf(ep), impl);
        return PRESTypePlugin_interpretedSerializeKey(&coreOf(ep)->interpreter, valueOf(native), stream, encapsulation,
                                                      id, withKey, qos) != 0;
    });
}

ZUVBoolean deserializeKeySample(PRESTypePluginEndpointData ep, void *sample, ZUVCdrStream *stream,
                                ZUVBoolean encapsulation, ZUVBoolean withKey, void *qos) {
    // Nothing is asked without the key.
    if (!withKey) return 1;
    DDS_DynamicData2 *impl = implOf(sample);
    if (impl == nullptr) return 0;
    // The value buffer is dropped with the rest of the sample's memory (a
    // referenced buffer is only forgotten).
    if (impl->_memoryManager != nullptr && !endpointOf(ep)->plugin_support->type_property.serialization.trim_to_size)
        REDAInlineMemory_reset(impl->_memoryManager);
    // The reset above has already taken the buffer's memory. With the pointer cleared,
    // prepareValues finds nothing to release and allocates afresh; with trimming, it deletes the
    // manager itself.
    impl->_sample = nullptr;
    impl->_flags &= ~(DDS_DYNAMIC_DATA2_USER_BUFFER | DDS_DYNAMIC_DATA2_CDR_FORMAT);
    if (!prepareValues(endpointOf(ep), impl)) return 0;
    impl->_flags &= ~DDS_DYNAMIC_DATA2_CDR_FORMAT;
    MemoryScope scope(coreOf(ep), impl);
    // The interpreter reads the header here, as the encapsulation argument is passed on;
    // deserialize instead consumes it beforehand in readHeader.
    return PRESTypePlugin_interpretedDeserializeKey(&coreOf(ep)->interpreter, impl->_sample, stream, encapsulation,
                                                    withKey, qos);
}

ZUVBoolean deserializeKey(PRESTypePluginEndpointData ep, void **sample, ZUVBoolean *, ZUVCdrStream *stream,
                          ZUVBoolean encapsulation, ZUVBoolean withKey, void *qos) {
    // The null sample is harmless because deserializeKeySample returns before looking at it when
    // no key is asked for.
    if (!withKey) return deserializeKeySample(ep, nullptr, stream, encapsulation, withKey, qos);
    if (sample == nullptr) return 0;
    // The same two conventions as in deserialize ask for a pool sample, but a key is read into
    // values and never kept in serialized form.
    if (*sample == PRES_TYPEPLUGIN_INVALID_SAMPLE || *sample == stream->buffer) {
        *sample = takeFromReaderPool(endpointOf(ep));
        if (*sample == nullptr) {
            DDDLog_exception("DDS_DynamicData2TypePlugin_deserialize_key", DDS_LOG_GET_FAILURE_s, "key sample");
            return 0;
        }
    }
    return deserializeKeySample(ep, *sample, stream, encapsulation, withKey, qos);
}

ZUVBoolean instanceToKeyHash(PRESTypePluginEndpointData ep, PRESKeyHash *keyHash, const void *sample, uint16_t id) {
    if (keyHash == nullptr) return 0;
    // For a held form the values are read back first; id then chooses only the family under which
    // the key is encoded.
    return withNativeSample(ep, sample, [&](const void *native) { return keyHashOfValues(ep, keyHash, native, id); });
}

ZUVBoolean serializedSampleToKeyHash(PRESTypePluginEndpointData ep, ZUVCdrStream *stream, PRESKeyHash *keyHash,
                                     ZUVBoolean encapsulation, void *) {
    // This sample belongs to the endpoint and is reused by each call, so two calls on the same
    // endpoint must not overlap.
    DDS_DynamicData *temporary = endpointOf(ep)->temporary_sample;
    if (temporary == nullptr || keyHash == nullptr) return 0;
    void *target = temporary;
    bool ok = deserialize(ep, &target, nullptr, stream, encapsulation, 1, nullptr) != 0;
    if (!ok) DDDLog_exception(METHOD_DESERIALIZE, ZUV_CDR_LOG_DESERIALIZE_FAILURE_s, "sample");
    // The family for the hash comes from the stream's encapsulation kind, as no id is passed in.
    if (ok && !keyHashOfValues(ep, keyHash, temporary, stream->encapsulationKind)) {
        DDDLog_exception(METHOD_KEYHASH, ZUV_LOG_ANY_s, "error generating keyhash");
        ok = false;
    }
    DDS_DynamicData2 *impl = temporary->_impl;
    // Done after success and failure alike. The reset takes the value buffer, so the pointer must
    // be cleared too, or the next prepareValues would find a stale buffer and might reuse it.
    if (impl->_memoryManager != nullptr) REDAInlineMemory_reset(impl->_memoryManager);
    impl->_sample = nullptr;
    return ok;
}

}  // namespace ddd::plugin
