// The type plug-ins of "DDS::String" and "DDS::KeyedString".
//
// Wire form: [header] [DHEADER under XCDR2] [key string] value string.
// The endpoints of "DDS::String" hold DDS_StringWrapper samples (the
// address of a string pointer).
#include <algorithm>
#include <cstring>

#include "builtintypes/builtin_shared.h"
#include "dds_c/dds_c_infrastructure_types.h"
#include "dds_c/dds_c_string.h"

using namespace qolv::builtin;

namespace {

// Adapts two string types to the plug-in interface: an unkeyed one whose sample wraps one string,
// and a keyed one with a key and a value. The _new functions fill a record with callbacks;
// attaching an endpoint passes in sample creators and size functions, and the EndpointConfig read
// back through configOf supplies the string bounds. Copying, writing, reading and sizing use those
// bounds, which count the terminator. The size functions mirror the serializers' layout byte for
// byte, so a layout change must be made in both. The buffer and text conversions at the end reuse
// the same callbacks.
constexpr int32_t kString = PRES_TYPEPLUGIN_BUILTIN_TYPE_STRING;
constexpr int32_t kKeyedString = PRES_TYPEPLUGIN_BUILTIN_TYPE_KEYED_STRING;

// The const and mutable overloads keep a source sample read-only through the casts. Callers must
// pass the sample, not its characters: for the unkeyed type that is a DDS_StringWrapper, one level
// above the char pointer.
const DDS_KeyedString *keyedString(const void *s) { return static_cast<const DDS_KeyedString *>(s); }
DDS_KeyedString *keyedString(void *s) { return static_cast<DDS_KeyedString *>(s); }
const DDS_StringWrapper *wrapper(const void *s) { return static_cast<const DDS_StringWrapper *>(s); }
DDS_StringWrapper *wrapper(void *s) { return static_cast<DDS_StringWrapper *>(s); }

// Writes one string; a string at or beyond its bound logs tooLong.
bool writeBounded(ZUVCdrStream *s, const char *text, int32_t bound, const char *tooLong, const char *method) {
    // The length is measured only after a failed write, to tell an oversized string from other
    // causes. With a bound of 5, "abcd" passes the length test and "abcde" logs tooLong; other
    // failures return false without a message from here.
    if (writeString(s, text, bound)) return true;
    // The unbounded case is tested first because kUnbounded is a marker, not a length to compare
    // with.
    if (bound != kUnbounded && std::strlen(text) >= size_t(bound)) BUILTIN_LOG(method, ZUV_LOG_ANY_s, tooLong);
    return false;
}

// Takes the address of the string pointer, since reading may replace the string with a larger one.
// After a failure the caller should therefore reread the slot rather than use an old copy of the
// pointer.
bool readLogged(ZUVCdrStream *s, char **slot, int32_t bound, const char *what, const char *method) {
    if (readString(s, slot, bound)) return true;
    BUILTIN_LOG(method, ZUV_CDR_LOG_DESERIALIZE_FAILURE_s, what);
    return false;
}

// Sizes a destination string for a copy of source: unbounded, a string
// that fits it exactly; bounded, a missing string at the bound.
bool sizeForCopy(char **slot, const char *source, int32_t bound) {
    // Replacing also drops the old destination string, so pointers to it held elsewhere become
    // invalid.
    if (bound == kUnbounded) return DDS_String_replace(slot, source) != nullptr;
    // An existing string is kept, so a reused sample needs no allocation for each copy. A missing
    // one is allocated with bound - 1 characters because the bound includes the terminator: 256
    // gives 255 characters plus the null.
    if (*slot != nullptr) return true;
    *slot = DDS_String_alloc(size_t(bound) - 1);
    // A null slot here means that the allocation failed; the callers log it under their own method
    // name.
    return *slot != nullptr;
}

// The endpoint hands its configuration over as an untyped pointer, which must be an
// EndpointConfig. Failure is reported through the return value, with a null pointer left in the
// slot.
ZUVBoolean createWrapper(void **s, void *config) {
    *s = DDS_StringPluginSupport_create_data_exI(static_cast<const EndpointConfig *>(config));
    return *s != nullptr;
}
// Passes on the slot itself, not the sample in it, so the cast adds a type but no dereference.
void destroyWrapper(void **s, void *) {
    DDS_StringPluginSupport_destroy_dataI(reinterpret_cast<DDS_StringWrapper **>(s));
}
ZUVBoolean createKeyedStringSample(void **s, void *config) {
    *s = DDS_KeyedStringPluginSupport_create_data_exI(static_cast<const EndpointConfig *>(config));
    return *s != nullptr;
}
void destroyKeyedStringSample(void **s, void *) {
    DDS_KeyedStringPluginSupport_destroy_dataI(reinterpret_cast<DDS_KeyedString **>(s));
}
// Unlike the two sample creators, the support function fills the slot itself and returns the
// status, so there is no pointer to test here.
ZUVBoolean createKeyedStringKey(void **k, void *config) {
    return DDS_KeyedStringPluginSupport_create_keyI(reinterpret_cast<DDS_KeyedString **>(k),
                                                    static_cast<const EndpointConfig *>(config));
}
void destroyKeyedStringKey(void **k, void *) {
    DDS_KeyedStringPluginSupport_destroy_keyI(reinterpret_cast<DDS_KeyedString **>(k));
}

}  // namespace

extern "C" {

// ---- Attach and detach -------------------------------------------------------------------------------

PRESTypePluginParticipantData DDS_StringPlugin_on_participant_attached(void *,
                                                                       const PRESTypePluginParticipantInfo *info,
                                                                       ZUVBoolean, void *,
                                                                       const ZUVCdrTypeCode *typeCode) {
    // Both types share one attach routine; the kind constant tells them apart and the name is used
    // for log messages.
    return attachParticipant(kString, info, typeCode, "DDS_StringPlugin_on_participant_attached");
}

PRESTypePluginParticipantData DDS_KeyedStringPlugin_on_participant_attached(void *,
                                                                            const PRESTypePluginParticipantInfo *info,
                                                                            ZUVBoolean, void *,
                                                                            const ZUVCdrTypeCode *typeCode) {
    return attachParticipant(kKeyedString, info, typeCode, "DDS_KeyedStringPlugin_on_participant_attached");
}

void DDS_StringPlugin_on_participant_detached(PRESTypePluginParticipantData data) { detachParticipant(data); }
void DDS_KeyedStringPlugin_on_participant_detached(PRESTypePluginParticipantData data) { detachParticipant(data); }

PRESTypePluginEndpointData DDS_StringPlugin_on_endpoint_attached(PRESTypePluginParticipantData participantData,
                                                                 const PRESTypePluginEndpointInfo *info, ZUVBoolean,
                                                                 void *) {
    // The two null entries are the key creator and destroyer, which an unkeyed type does not have.
    // The order of the entries must follow the fields of EndpointFunctions, since they are set by
    // position.
    const EndpointFunctions f = {createWrapper,
                                 destroyWrapper,
                                 nullptr,
                                 nullptr,
                                 DDS_StringPlugin_get_serialized_sample_max_size,
                                 DDS_StringPlugin_get_serialized_sample_size};
    return attachEndpoint(kString, participantData, info, f, "DDS_StringPlugin_on_endpoint_attached");
}

PRESTypePluginEndpointData DDS_KeyedStringPlugin_on_endpoint_attached(PRESTypePluginParticipantData participantData,
                                                                      const PRESTypePluginEndpointInfo *info,
                                                                      ZUVBoolean, void *) {
    // Here the key entries are filled: keys are created and destroyed by their own pair of
    // functions, separate from the sample pair. Each creator must stay next to its matching
    // destroyer.
    const EndpointFunctions f = {createKeyedStringSample,
                                 destroyKeyedStringSample,
                                 createKeyedStringKey,
                                 destroyKeyedStringKey,
                                 DDS_KeyedStringPlugin_get_serialized_sample_max_size,
                                 DDS_KeyedStringPlugin_get_serialized_sample_size};
    return attachEndpoint(kKeyedString, participantData, info, f, "DDS_KeyedStringPlugin_on_endpoint_attached");
}

void DDS_StringPlugin_on_endpoint_detached(PRESTypePluginEndpointData data) { detachEndpoint(data); }
void DDS_KeyedStringPlugin_on_endpoint_detached(PRESTypePluginEndpointData data) { detachEndpoint(data); }

// ---- Copies ----------------------------------------------------------------------------------------------

ZUVBoolean DDS_StringPlugin_copy(PRESTypePluginEndpointData ep, void *dst, const void *src) {
    const char *const METHOD = "DDS_StringPlugin_copy";
    // The pointer tests come first because the last one reads through src. A null source string is
    // an error, not an empty string; the destination's own string may be null, as sizeForCopy
    // fills it.
    if (dst == nullptr || src == nullptr || wrapper(src)->value == nullptr) {
        BUILTIN_LOG(METHOD, DDS_LOG_COPY_FAILURE_s, "sample");
        return ZUV_FALSE;
    }
    // Must precede the sizing step, which for an unbounded string would replace the very string it
    // is copying from.
    if (dst == src) return ZUV_TRUE;
    // Gives the destination a string before the copy writes to it. The bound comes from the
    // endpoint, so the same sample may be sized differently on another endpoint.
    if (!sizeForCopy(&wrapper(dst)->value, wrapper(src)->value, configOf(ep).allocSize)) {
        BUILTIN_LOG(METHOD, DDS_LOG_CREATE_FAILURE_s, "string");
        return ZUV_FALSE;
    }
    // For a bounded string this is the step that transfers the text; sizeForCopy has only made
    // sure that a string exists.
    return DDS_StringWrapper_copy(wrapper(dst), wrapper(src)) ? ZUV_TRUE : ZUV_FALSE;
}

ZUVBoolean DDS_KeyedStringPlugin_copy(PRESTypePluginEndpointData ep, void *dst, const void *src) {
    const char *const METHOD = "DDS_KeyedStringPlugin_copy";
    // Both members are required in the source, so a keyed sample with a key but no value is
    // refused before the destination is touched.
    if (dst == nullptr || src == nullptr || keyedString(src)->key == nullptr || keyedString(src)->value == nullptr) {
        BUILTIN_LOG(METHOD, DDS_LOG_COPY_FAILURE_s, "sample");
        return ZUV_FALSE;
    }
    if (dst == src) return ZUV_TRUE;
    const EndpointConfig &c = configOf(ep);
    // Key and value have separate bounds and are sized separately; either may be unbounded while
    // the other is not.
    if (!sizeForCopy(&keyedString(dst)->key, keyedString(src)->key, c.allocKeySize)) {
        BUILTIN_LOG(METHOD, DDS_LOG_OUT_OF_RESOURCES_s, "sample key");
        return ZUV_FALSE;
    }
    // When this fails the key has already been handled, and an unbounded one already holds the new
    // text, so the destination must not be taken for its former content.
    if (!sizeForCopy(&keyedString(dst)->value, keyedString(src)->value, c.allocSize)) {
        BUILTIN_LOG(METHOD, DDS_LOG_OUT_OF_RESOURCES_s, "sample value");
        return ZUV_FALSE;
    }
    return DDS_KeyedString_copy(keyedString(dst), keyedString(src)) ? ZUV_TRUE : ZUV_FALSE;
}

// ---- Serialization ---------------------------------------------------------------------------------------

ZUVBoolean DDS_StringPlugin_serialize(PRESTypePluginEndpointData ep, const void *sample, ZUVCdrStream *stream,
                                      ZUVBoolean serializeEncapsulation, uint16_t id, ZUVBoolean serializeSample,
                                      void *) {
    const char *const METHOD = "DDS_StringPlugin_serialize";
    const DDS_StringWrapper *s = wrapper(sample);
    // Checked before the header goes out, so a missing string leaves the stream untouched. A
    // header-only call may pass a null sample.
    if (serializeSample && (s == nullptr || s->value == nullptr)) {
        BUILTIN_LOG(METHOD, ZUV_LOG_ANY_s, "string cannot be NULL");
        return ZUV_FALSE;
    }
    // Header and body are requested independently. With the header off, writing starts directly at
    // the body, for a caller that has dealt with the header itself.
    if (serializeEncapsulation && !writeEncapsulation(stream, id, METHOD)) return ZUV_FALSE;
    if (!serializeSample) return ZUV_TRUE;
    Delimiter d;
    // The id selects the body format even when no header was written, so it must be right in both
    // cases. The chain stops at the first failure; endWriteBody comes last because it completes
    // what beginWriteBody recorded in the delimiter, which depends on the string being written.
    return beginWriteBody(stream, isXcdr2(id), &d) &&
           writeBounded(stream, s->value, configOf(ep).allocSize,
                        "string length cannot be greater or equal than alloc size", METHOD) &&
           endWriteBody(stream, d);
}

ZUVBoolean DDS_KeyedStringPlugin_serialize(PRESTypePluginEndpointData ep, const void *sample, ZUVCdrStream *stream,
                                           ZUVBoolean serializeEncapsulation, uint16_t id, ZUVBoolean serializeSample,
                                           void *) {
    const char *const METHOD = "DDS_KeyedStringPlugin_serialize";
    const DDS_KeyedString *s = keyedString(sample);
    if (serializeSample) {
        // Testing the sample pointer here also protects the key test below, which dereferences it
        // without checking again.
        if (s == nullptr || s->value == nullptr) {
            BUILTIN_LOG(METHOD, ZUV_LOG_ANY_s, "value cannot be NULL");
            return ZUV_FALSE;
        }
        if (s->key == nullptr) {
            BUILTIN_LOG(METHOD, ZUV_LOG_ANY_s, "key cannot be NULL");
            return ZUV_FALSE;
        }
    }
    if (serializeEncapsulation && !writeEncapsulation(stream, id, METHOD)) return ZUV_FALSE;
    if (!serializeSample) return ZUV_TRUE;
    const EndpointConfig &c = configOf(ep);
    Delimiter d;
    // The key goes before the value, each against its own bound; deserialize and skip rely on this
    // order. A failure partway leaves the bytes written so far in the stream, so the caller must
    // discard the output.
    return beginWriteBody(stream, isXcdr2(id), &d) &&
           writeBounded(stream, s->key, c.allocKeySize, "key length cannot be greater or equal than alloc key size",
                        METHOD) &&
           writeBounded(stream, s->value, c.allocSize, "value length cannot be greater or equal than alloc size",
                        METHOD) &&
           endWriteBody(stream, d);
}

ZUVBoolean DDS_StringPlugin_deserialize(PRESTypePluginEndpointData ep, void **sample, ZUVBoolean *,
                                        ZUVCdrStream *stream, ZUVBoolean deserializeEncapsulation,
                                        ZUVBoolean deserializeSample, void *) {
    const char *const METHOD = "DDS_StringPlugin_deserialize";
    // No representation id is passed in, so beginReadBody has only the stream to learn the format
    // from. When the header is not read here, the stream must already be set up for the right one.
    if (deserializeEncapsulation && !readEncapsulation(stream, METHOD)) return ZUV_FALSE;
    if (!deserializeSample) return ZUV_TRUE;
    // The sample must already exist, as none is created here. This test follows the header-only
    // return, so reading just the header works without a sample.
    if (sample == nullptr || *sample == nullptr) return ZUV_FALSE;
    Delimiter d;
    // Hands over the address of the wrapper's pointer, so a replaced string ends up in the sample.
    return beginReadBody(stream, &d) &&
           readLogged(stream, &wrapper(*sample)->value, configOf(ep).allocSize, "value", METHOD) &&
           endReadBody(stream, d);
}

ZUVBoolean DDS_KeyedStringPlugin_deserialize(PRESTypePluginEndpointData ep, void **sample, ZUVBoolean *,
                                             ZUVCdrStream *stream, ZUVBoolean deserializeEncapsulation,
                                             ZUVBoolean deserializeSample, void *) {
    const char *const METHOD = "DDS_KeyedStringPlugin_deserialize";
    if (deserializeEncapsulation && !readEncapsulation(stream, METHOD)) return ZUV_FALSE;
    if (!deserializeSample) return ZUV_TRUE;
    if (sample == nullptr || *sample == nullptr) return ZUV_FALSE;
    const EndpointConfig &c = configOf(ep);
    DDS_KeyedString *s = keyedString(*sample);
    Delimiter d;
    // Reads in the order serialize writes. If the value fails, the sample may already hold the new
    // key beside the old value, so it is usable only after a true result.
    return beginReadBody(stream, &d) && readLogged(stream, &s->key, c.allocKeySize, "key", METHOD) &&
           readLogged(stream, &s->value, c.allocSize, "value", METHOD) && endReadBody(stream, d);
}

ZUVBoolean DDS_KeyedStringPlugin_skip(PRESTypePluginEndpointData ep, ZUVCdrStream *stream, ZUVBoolean skipEncapsulation,
                                      ZUVBoolean skipSample, void *) {
    const char *const METHOD = "DDS_KeyedStringPlugin_skip";
    if (skipEncapsulation && !readEncapsulation(stream, METHOD)) return ZUV_FALSE;
    if (!skipSample) return ZUV_TRUE;
    Delimiter d;
    if (!beginReadBody(stream, &d)) return ZUV_FALSE;
    // A delimited body can be passed over in one step, because the delimiter tells where it ends;
    // neither string is examined.
    if (d.active) return endReadBody(stream, d);
    const EndpointConfig &c = configOf(ep);
    // Without a delimiter the end is known only by walking both strings in wire order, each
    // checked against its endpoint bound. No endReadBody is needed afterwards, as there is no
    // active delimiter.
    if (!skipString(stream, c.allocKeySize)) {
        BUILTIN_LOG(METHOD, ZUV_CDR_LOG_SKIP_FAILURE_s, "key");
        return ZUV_FALSE;
    }
    if (!skipString(stream, c.allocSize)) {
        BUILTIN_LOG(METHOD, ZUV_CDR_LOG_SKIP_FAILURE_s, "value");
        return ZUV_FALSE;
    }
    return ZUV_TRUE;
}

// ---- Sizes ------------------------------------------------------------------------------------------------

uint32_t DDS_StringPlugin_get_serialized_sample_max_size(PRESTypePluginEndpointData ep, ZUVBoolean include, uint16_t id,
                                                         uint32_t alignment) {
    const EndpointConfig &c = configOf(ep);
    // Either an unbounded result or a number: the sum below is meaningless without a bound, so the
    // marker size is returned first.
    if (c.allocSize == kUnbounded) return kUnboundedSize;
    uint32_t start = 0;
    // The functions in this group return 1 when bodyStart refuses the id, so 1 is an error mark
    // and not a size.
    if (!bodyStart(include, id, alignment, &start, "DDS_StringPlugin_get_serialized_sample_max_size")) return 1;
    // The offset includes the caller's alignment, which is taken off at the end to leave only
    // added bytes. With start and alignment at 6 and a bound of 10: align4 gives 8, plus 4 for the
    // length and 10 for the characters with terminator, minus 6, is 16. The sum is made in 64 bits
    // so that a large bound cannot wrap before capped sees it.
    return capped(align4(start) + 4ull + uint64_t(c.allocSize) - alignment);
}

uint32_t DDS_KeyedStringPlugin_get_serialized_sample_max_size(PRESTypePluginEndpointData ep, ZUVBoolean include,
                                                              uint16_t id, uint32_t alignment) {
    const EndpointConfig &c = configOf(ep);
    // One unbounded member is enough to make the whole sample unbounded.
    if (c.allocSize == kUnbounded || c.allocKeySize == kUnbounded) return kUnboundedSize;
    uint32_t start = 0;
    if (!bodyStart(include, id, alignment, &start, "DDS_KeyedStringPlugin_get_serialized_sample_max_size")) return 1;
    // Adds the 4-byte length to the key and rounds up to a multiple of 4, where the value's length
    // must start. A bound of 10 gives 17 & ~3 = 16: 4 for the length, 10 for characters, 2 for
    // padding.
    const uint64_t key = (uint64_t(c.allocKeySize) + 7) & ~3ull;
    return capped(align4(start) + key + 4 + uint64_t(c.allocSize) - alignment);
}

uint32_t DDS_StringPlugin_get_serialized_sample_min_size(PRESTypePluginEndpointData, ZUVBoolean include, uint16_t id,
                                                         uint32_t alignment) {
    uint32_t start = 0;
    if (!bodyStart(include, id, alignment, &start, "DDS_StringPlugin_get_serialized_sample_min_size")) return 1;
    // The smallest sample is an empty string: 4 bytes of length and 1 terminator. No bound
    // matters, so the endpoint data is unused.
    return align4(start) + 5 - alignment;
}

uint32_t DDS_KeyedStringPlugin_get_serialized_sample_min_size(PRESTypePluginEndpointData, ZUVBoolean include,
                                                              uint16_t id, uint32_t alignment) {
    uint32_t start = 0;
    if (!bodyStart(include, id, alignment, &start, "DDS_KeyedStringPlugin_get_serialized_sample_min_size")) return 1;
    // Two empty strings: 4 + 1 for the key, 3 of padding, then 4 + 1 for the value, 13 in total.
    // The final string is not padded.
    return align4(start) + 13 - alignment;
}

uint32_t DDS_StringPlugin_get_serialized_sample_size(PRESTypePluginEndpointData, ZUVBoolean include, uint16_t id,
                                                     uint32_t alignment, const void *sample) {
    const char *const METHOD = "DDS_StringPlugin_get_serialized_sample_size";
    const DDS_StringWrapper *s = wrapper(sample);
    // A missing string yields 0, which is distinct from the 1 returned for a refused id.
    if (s == nullptr || s->value == nullptr) {
        BUILTIN_LOG(METHOD, ZUV_LOG_ANY_s, "value cannot be NULL");
        return 0;
    }
    uint32_t start = 0;
    if (!bodyStart(include, id, alignment, &start, METHOD)) return 1;
    // The 5 covers length field and terminator, so "abc" at an aligned start takes 8 bytes. The
    // endpoint bound is not checked here; serialize does that.
    return capped(align4(start) + 5ull + std::strlen(s->value) - alignment);
}

uint32_t DDS_KeyedStringPlugin_get_serialized_sample_size(PRESTypePluginEndpointData, ZUVBoolean include, uint16_t id,
                                                          uint32_t alignment, const void *sample) {
    const char *const METHOD = "DDS_KeyedStringPlugin_get_serialized_sample_size";
    const DDS_KeyedString *s = keyedString(sample);
    if (s == nullptr) return 0;
    if (s->key == nullptr) {
        BUILTIN_LOG(METHOD, ZUV_LOG_ANY_s, "key cannot be NULL");
        return 0;
    }
    uint32_t start = 0;
    if (!bodyStart(include, id, alignment, &start, METHOD)) return 1;
    // Covers the key's length field, its padded characters and also the value's length field. A
    // key of 3 characters gives 12 (4 + 4 + 4); one of 4 gives 16, since the terminator pushes it
    // into another group of 4.
    const uint64_t key = 12ull + 4 * (std::strlen(s->key) / 4);
    // Only characters and terminator are added, as the value's length field is already in the key
    // term. Key "abcd" with value "xy" gives 16 + 3 = 19.
    const uint64_t value = s->value != nullptr ? std::strlen(s->value) + 1 : 0;
    return capped(align4(start) + key + value - alignment);
}

// These answers must agree with the keyed flag that the _new functions pass to newRecord.
int32_t DDS_StringPlugin_get_key_kind(void) { return PRES_TYPEPLUGIN_NO_KEY; }
int32_t DDS_KeyedStringPlugin_get_key_kind(void) { return PRES_TYPEPLUGIN_USER_KEY; }

// ---- Records ----------------------------------------------------------------------------------------------

PRESTypePlugin *DDS_StringPlugin_new(void) {
    // The false flag marks the type as unkeyed, and accordingly no key callbacks are assigned
    // below. A null record means that creation failed and is passed on.
    PRESTypePlugin *p = newRecord(kString, DDS_StringTYPENAME, false);
    if (p == nullptr) return nullptr;
    p->onParticipantAttached = DDS_StringPlugin_on_participant_attached;
    p->onParticipantDetached = DDS_StringPlugin_on_participant_detached;
    p->onEndpointAttached = DDS_StringPlugin_on_endpoint_attached;
    p->onEndpointDetached = DDS_StringPlugin_on_endpoint_detached;
    p->copySample = DDS_StringPlugin_copy;
    p->serialize = DDS_StringPlugin_serialize;
    p->deserialize = DDS_StringPlugin_deserialize;
    p->getSerializedSampleMaxSize = DDS_StringPlugin_get_serialized_sample_max_size;
    p->getSerializedSampleMinSize = DDS_StringPlugin_get_serialized_sample_min_size;
    p->getSerializedSampleSize = DDS_StringPlugin_get_serialized_sample_size;
    p->getKeyKind = DDS_StringPlugin_get_key_kind;
    return p;
}

PRESTypePlugin *DDS_KeyedStringPlugin_new(void) {
    PRESTypePlugin *p = newRecord(kKeyedString, DDS_KeyedStringTYPENAME, true);
    if (p == nullptr) return nullptr;
    p->onParticipantAttached = DDS_KeyedStringPlugin_on_participant_attached;
    p->onParticipantDetached = DDS_KeyedStringPlugin_on_participant_detached;
    p->onEndpointAttached = DDS_KeyedStringPlugin_on_endpoint_attached;
    p->onEndpointDetached = DDS_KeyedStringPlugin_on_endpoint_detached;
    p->copySample = DDS_KeyedStringPlugin_copy;
    // Both hash callbacks serve the same instance identity, one starting from a sample and one
    // from serialized bytes, so they must agree on the key.
    p->instanceToKeyHash = DDS_KeyedStringPlugin_instance_to_keyhash;
    p->serializedSampleToKeyHash = DDS_KeyedStringPlugin_serialized_sample_to_keyhash;
    p->serialize = DDS_KeyedStringPlugin_serialize;
    p->deserialize = DDS_KeyedStringPlugin_deserialize;
    p->getSerializedSampleMaxSize = DDS_KeyedStringPlugin_get_serialized_sample_max_size;
    p->getSerializedSampleMinSize = DDS_KeyedStringPlugin_get_serialized_sample_min_size;
    p->getSerializedSampleSize = DDS_KeyedStringPlugin_get_serialized_sample_size;
    p->getKeyKind = DDS_KeyedStringPlugin_get_key_kind;
    // The key callbacks work as a set: size, conversion in both directions, and reading and
    // writing. Changing the key's wire form affects them together.
    p->getSerializedKeyMaxSize = DDS_KeyedStringPlugin_get_serialized_key_max_size;
    p->instanceToKey = DDS_KeyedStringPlugin_instance_to_key;
    p->keyToInstance = DDS_KeyedStringPlugin_key_to_instance;
    p->serializeKey = DDS_KeyedStringPlugin_serialize_key;
    p->deserializeKey = DDS_KeyedStringPlugin_deserialize_key;
    return p;
}

void DDS_StringPlugin_delete(PRESTypePlugin *plugin) { deleteRecord(plugin); }
void DDS_KeyedStringPlugin_delete(PRESTypePlugin *plugin) { deleteRecord(plugin); }

// ---- Conversions ------------------------------------------------------------------------------------------

DDS_Boolean DDS_StringPlugin_serialize_to_cdr_buffer_ex(char *buffer, DDS_UnsignedLong *length, const char *sample,
                                                        DDS_Short representation) {
    // The serializer expects a wrapper, so the bare string is put in a temporary one. The
    // const_cast only satisfies the field's type; serializing reads the string and does not change
    // it.
    const DDS_StringWrapper w = {const_cast<char *>(sample)};
    return serializeToBuffer(DDS_StringPlugin_serialize, DDS_StringPlugin_get_serialized_sample_size, buffer, length,
                             &w, representation);
}

DDS_Boolean DDS_StringPlugin_serialize_to_cdr_buffer(char *buffer, DDS_UnsignedLong *length, const char *sample) {
    return DDS_StringPlugin_serialize_to_cdr_buffer_ex(buffer, length, sample, DDS_XCDR_DATA_REPRESENTATION);
}

DDS_Boolean DDS_StringPlugin_deserialize_from_cdr_buffer(char **sample, const char *buffer, DDS_UnsignedLong length) {
    if (sample == nullptr) return DDS_BOOLEAN_FALSE;
    DDS_StringWrapper w = {*sample};
    // The outcome is kept until the pointer has been stored back. The string may be replaced
    // before a later step fails, so the caller's pointer has to be updated on failure too.
    const bool ok = deserializeFromBuffer(DDS_StringPlugin_deserialize, &w, buffer, length);
    *sample = w.value;  // a string too small was replaced
    return ok ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_ReturnCode_t DDS_StringPlugin_data_to_string(const char *sample, char *str, DDS_UnsignedLong *strSize,
                                                 const DDS_PrintFormatProperty *property) {
    // Tested here because the address of the local wrapper is not null even when the string is.
    if (sample == nullptr) return DDS_RETCODE_BAD_PARAMETER;
    const DDS_StringWrapper w = {const_cast<char *>(sample)};
    return toString(kString, DDS_StringPlugin_serialize, DDS_StringPlugin_get_serialized_sample_size, &w, str, strSize,
                    property);
}

DDS_Boolean DDS_KeyedStringPlugin_serialize_to_cdr_buffer_ex(char *buffer, DDS_UnsignedLong *length,
                                                             const DDS_KeyedString *sample, DDS_Short representation) {
    return serializeToBuffer(DDS_KeyedStringPlugin_serialize, DDS_KeyedStringPlugin_get_serialized_sample_size, buffer,
                             length, sample, representation);
}

DDS_Boolean DDS_KeyedStringPlugin_serialize_to_cdr_buffer(char *buffer, DDS_UnsignedLong *length,
                                                          const DDS_KeyedString *sample) {
    return DDS_KeyedStringPlugin_serialize_to_cdr_buffer_ex(buffer, length, sample, DDS_XCDR_DATA_REPRESENTATION);
}

DDS_Boolean DDS_KeyedStringPlugin_deserialize_from_cdr_buffer(DDS_KeyedString *sample, const char *buffer,
                                                              DDS_UnsignedLong length) {
    // No pointer is stored back as for the plain string: the sample is a struct holding its own
    // pointers, so replaced strings land in it directly.
    return deserializeFromBuffer(DDS_KeyedStringPlugin_deserialize, sample, buffer, length) ? DDS_BOOLEAN_TRUE
                                                                                            : DDS_BOOLEAN_FALSE;
}

DDS_ReturnCode_t DDS_KeyedStringPlugin_data_to_string(const DDS_KeyedString *sample, char *str,
                                                      DDS_UnsignedLong *strSize,
                                                      const DDS_PrintFormatProperty *property) {
    return toString(kKeyedString, DDS_KeyedStringPlugin_serialize, DDS_KeyedStringPlugin_get_serialized_sample_size,
                    sample, str, strSize, property);
}

}  // extern "C"

// Expanded for the keyed type alone; the plain string has no key and no counterpart here.
QOLV_BUILTIN_KEYED_PLUGIN_DEFINE(DDS_KeyedStringPlugin, DDS_KeyedString)
