// The type plug-ins of "DDS::Octets" and "DDS::KeyedOctets": hand-written
// CDR forms, sizes, keys and key hashes, attach and detach, conversions.
//
// Wire form: [header] [DHEADER under XCDR2] [key string] length octets.
#include <algorithm>
#include <cstring>

#include "builtintypes/builtin_shared.h"
#include "dds_c/dds_c_infrastructure_types.h"
#include "dds_c/dds_c_string.h"
#include "qolvcore/cdr_stream_inline.h"
#include "qolvcore/osapi.h"

using namespace qolv::builtin;

namespace {

// These tags tell the shared helpers, such as attachParticipant, attachEndpoint, newRecord and
// toString, which of the two types they are serving.
constexpr int32_t kOctets = PRES_TYPEPLUGIN_BUILTIN_TYPE_OCTETS;
constexpr int32_t kKeyedOctets = PRES_TYPEPLUGIN_BUILTIN_TYPE_KEYED_OCTETS;

// The overloads keep constness: a const void pointer gives a const sample, so a serializer cannot
// change its input by accident.
const DDS_KeyedOctets *keyedOctets(const void *s) { return static_cast<const DDS_KeyedOctets *>(s); }
DDS_KeyedOctets *keyedOctets(void *s) { return static_cast<DDS_KeyedOctets *>(s); }
const DDS_Octets *plain(const void *s) { return static_cast<const DDS_Octets *>(s); }
DDS_Octets *plain(void *s) { return static_cast<DDS_Octets *>(s); }

// ---- The value: length and octets ---------------------------------------------------------------

// Why a value that does not fit was refused, logged (off the write road).
[[gnu::cold]] [[gnu::noinline]] void logValueRefusal(DDS_Long length, const DDS_Octet *value, const EndpointConfig &c,
                                                     const char *method) {
    // The order of the tests chooses the message. checkValue calls this after a refusal, so a null
    // value that gets past the first test goes with a length above zero.
    if (length < 0) {
        BUILTIN_LOG(method, ZUV_LOG_ANY_s, "length cannot be smaller than zero");
    } else if (value == nullptr) {
        BUILTIN_LOG(method, ZUV_LOG_ANY_s, "value can be NULL only when length is zero");
    } else if (c.allocSize != kUnbounded && length > c.allocSize) {
        BUILTIN_LOG(method, ZUV_LOG_ANY_s, "value length cannot be greater than alloc size");
    }
}

// A value the sample may carry: a length from zero to the alloc size,
// and octets unless the length is zero.  Every write checks it.
inline bool checkValue(DDS_Long length, const DDS_Octet *value, const EndpointConfig &c, const char *method) {
    // The sign is tested first, so the later comparisons work with a length of zero or more. With
    // an alloc size of 10, a length of 10 passes and 11 is refused. An unbounded type has no upper
    // limit here.
    if (length >= 0 && (length == 0 || value != nullptr) && (c.allocSize == kUnbounded || length <= c.allocSize)) {
        return true;
    }
    logValueRefusal(length, value, c, method);
    return false;
}

// A whole sample in the first encoding (no delimiter) written in one pass:
// header, key, padding, value.  The same octets the member-by-member road
// writes; false, with nothing written, leaves a sample that does not fit
// or whose key is unbounded or too long to that road (and its messages).
bool writeWholeXcdr1(ZUVCdrStream *stream, uint16_t id, const DDS_KeyedOctets &s, int32_t keyBound) {
    // Ids above this one belong to other encodings and go the longer way. The caller must already
    // have checked that the key is not null and that checkValue accepts the value, because both
    // are used below without a test.
    if (id > ZUV_CDR_ENCAPSULATION_ID_PL_CDR_LE || keyBound == kUnbounded) return false;
    const size_t keyLength = std::strlen(s.key);
    // The bound includes the terminator, so the key must be strictly shorter: a bound of 5 admits
    // four characters.
    if (keyLength >= size_t(keyBound)) return false;
    // The count written on the wire includes the terminator, so "abcd" is counted as 5.
    const uint32_t counted = uint32_t(keyLength + 1);
    // The outer remainder turns a pad of 4 into 0. A count of 5 gets 3 octets of padding and a
    // count of 8 gets none. The key starts on a multiple of 4 from the start of the body, so its
    // count alone decides the padding.
    const uint32_t pad = (4 - counted % 4) % 4;
    const uint32_t length = uint32_t(s.length);
    // The room needed is header, key count, key, padding, length and octets. For the key "abcd"
    // and 10 octets that is 4 + 4 + 5 + 3 + 4 + 10 = 30. The whole sum is checked once, before the
    // first store, so the writes below need no checks of their own and a refusal leaves the stream
    // as it was.
    if (zuv::cdr::remaining(stream) < uint64_t(4 + 4 + counted + pad + 4) + length) return false;
    auto *p = reinterpret_cast<unsigned char *>(stream->currentPosition);
    const uint16_t options = stream->encapsulationOptions;
    // The header is written high octet first whatever the order of the body, because a reader
    // learns the body's order from it.
    p[0] = uint8_t(id >> 8);
    p[1] = uint8_t(id);
    p[2] = uint8_t(options >> 8);
    p[3] = uint8_t(options);
    stream->currentPosition += 4;
    // Alignment in the body is counted from the end of the header, so the base moves once the
    // header is passed.
    stream->alignBase = stream->currentPosition;
    // An even id means a big-endian body and an odd one a little-endian body.
    zuv::cdr::setOrder(stream, (id & 1) == 0);
    zuv::cdr::setVersion(stream, 1);
    stream->encapsulationKind = id;
    // The swap flag is read after setOrder, so that it reflects the order this id asks for and not
    // the one the stream had before.
    const bool swap = stream->needByteSwap != 0;
    char *at = stream->currentPosition;
    const uint32_t countedOut = swap ? __builtin_bswap32(counted) : counted;
    std::memcpy(at, &countedOut, 4);
    // The key's last word zeroed first (one store, room checked above),
    // then the key copied over it: what is left of the word is the padding.
    const uint32_t zero = 0;
    // For "abcd" the key takes offsets 4 to 8 from at, and this store clears 8 to 11. The copy
    // below then puts the terminator at 8 and leaves 9 to 11 as zero padding. The two steps cannot
    // change places, or the zeros would wipe out the end of the key.
    std::memcpy(at + counted + pad, &zero, 4);
    std::memcpy(at + 4, s.key, counted);
    at += 4 + counted + pad;
    const uint32_t lengthOut = swap ? __builtin_bswap32(length) : length;
    std::memcpy(at, &lengthOut, 4);
    // An empty value may have a null pointer, which must not be given to memcpy even for zero
    // octets.
    if (length > 0) std::memcpy(at + 4, s.value, length);
    stream->currentPosition = at + 4 + length;
    return true;
}

// A whole sample in the first encoding read in one pass, every check of
// the member-by-member road made first; false, with the stream untouched,
// leaves anything else (another encoding, an unbounded key, a refusal) to
// that road and its messages.
bool readWholeXcdr1(ZUVCdrStream *stream, DDS_KeyedOctets *s, const EndpointConfig &c) {
    // Reading starts on the caller's stream but moves nothing in it until each check has passed
    // and both buffers are ready.
    const uint32_t total = zuv::cdr::remaining(stream);
    // Eight octets are the header and the key count, the least that must be there before the words
    // below can be looked at.
    if (total < 8 || c.allocKeySize == kUnbounded) return false;
    const auto *p = reinterpret_cast<const unsigned char *>(stream->currentPosition);
    const auto id = uint16_t(p[0] << 8 | p[1]);
    if (id > ZUV_CDR_ENCAPSULATION_ID_PL_CDR_LE) return false;
    const bool bigEndian = (id & 1) == 0;
    // The word is put together octet by octet, so it depends neither on the alignment of the
    // buffer nor on the byte order of the host.
    auto word = [bigEndian](const unsigned char *at) {
        return bigEndian ? uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3]
                         : uint32_t(at[3]) << 24 | uint32_t(at[2]) << 16 | uint32_t(at[1]) << 8 | at[0];
    };
    const uint32_t counted = word(p + 4);
    // The order of these tests matters. A count of zero would make the last index fall before the
    // key, and a count beyond the octets left would make it fall past the end, so both are refused
    // before the terminator is looked at. The count includes the terminator, so it may equal the
    // alloc key size.
    if (counted == 0 || counted > total - 8 || counted > uint32_t(c.allocKeySize) || p[8 + counted - 1] != '\0') {
        return false;
    }
    // This is the offset of the value's length, counted from the header. With a key count of 5 it
    // is 8 + 5 + 3 = 16.
    const uint32_t lengthAt = 8 + counted + (4 - counted % 4) % 4;
    // The sum is widened to 64 bits so that it cannot wrap. Once it passes, the subtraction in the
    // next check cannot go below zero.
    if (uint64_t(lengthAt) + 4 > total) return false;
    const uint32_t length = word(p + lengthAt);
    // With 30 octets in all and the length at 16, at most 30 - 16 - 4 = 10 octets can follow, so a
    // length of 11 is refused. A word with its top bit set would be a negative length and is
    // refused too.
    if (int32_t(length) < 0 || length > total - lengthAt - 4 ||
        (c.allocSize != kUnbounded && length > uint32_t(c.allocSize))) {
        return false;
    }
    // Both buffers are made ready before any content is copied. If one cannot be had, the stream
    // has not moved and the longer road starts again from the header. A bounded key asks for its
    // full bound, so that the buffer can serve later samples as well.
    if (!ensureString(&s->key, counted, size_t(c.allocKeySize))) return false;
    // An empty value leaves the present buffer alone, ready for the next sample.
    if (length > 0 &&
        !ensureOctets(&s->value, length, c.allocSize != kUnbounded ? size_t(c.allocSize) : size_t(length))) {
        return false;
    }
    // The count takes in the terminator, whose presence was checked above, so the key needs no
    // further ending.
    std::memcpy(s->key, p + 8, counted);
    if (length > 0) std::memcpy(s->value, p + lengthAt + 4, length);
    s->length = DDS_Long(length);
    stream->encapsulationOptions = uint16_t(p[2] << 8 | p[3]);
    // The base is taken from the position before it moves, four octets on, just past the header.
    // Moving the position first would put the base at the end of the sample.
    stream->alignBase = stream->currentPosition + 4;
    stream->currentPosition += lengthAt + 4 + length;
    zuv::cdr::setOrder(stream, bigEndian);
    zuv::cdr::setVersion(stream, 1);
    // From here the stream is in the state that reading the header member by member would leave,
    // with order, version, options and kind set for later reads.
    stream->encapsulationKind = id;
    return true;
}

// The length is taken as already accepted by checkValue. When the octets do not fit, the length
// word has already been written, so a false return means that the stream's contents are not to be
// used.
bool writeValue(ZUVCdrStream *s, DDS_Long length, const DDS_Octet *value) {
    if (!zuv::cdr::put<4>(s, uint32_t(length))) return false;
    if (length <= 0) return true;
    // The room is checked after the length is written, since the length word and its alignment use
    // some of it.
    if (uint32_t(length) > zuv::cdr::remaining(s)) return false;
    std::memcpy(s->currentPosition, value, size_t(length));
    s->currentPosition += length;
    return true;
}

// The received length is refused when negative, beyond the octets left or
// beyond the alloc size, before any buffer is made.
bool readValue(ZUVCdrStream *s, DDS_Long *length, DDS_Octet **value, const EndpointConfig &c, const char *method) {
    uint32_t received = 0;
    // The word is compared with what the stream still holds before it sizes anything. A received
    // 0xFFFFFFFF reads as -1 and is refused, and a large positive count with few octets behind it
    // cannot cause a large allocation.
    if (!zuv::cdr::get<4>(s, &received) || int32_t(received) < 0 || received > zuv::cdr::remaining(s)) {
        BUILTIN_LOG(method, ZUV_CDR_LOG_DESERIALIZE_FAILURE_s, "length");
        return false;
    }
    const DDS_Long n = DDS_Long(received);
    // This is checked apart from the first test so that a well-formed value that is too long for
    // this endpoint gets its own message.
    if (c.allocSize != kUnbounded && n > c.allocSize) {
        BUILTIN_LOG(method, ZUV_LOG_ANY_s, "value length is greater than alloc size");
        return false;
    }
    if (n > 0) {
        // A bounded type asks for its whole alloc size, so that one buffer serves later samples
        // too. An unbounded one asks for just the octets received.
        if (!ensureOctets(value, size_t(n), c.allocSize != kUnbounded ? size_t(c.allocSize) : size_t(n))) {
            BUILTIN_LOG(method, DDS_LOG_OUT_OF_RESOURCES_s, "sample value");
            return false;
        }
        // The length was checked against the octets left.
        std::memcpy(*value, s->currentPosition, received);
        s->currentPosition += received;
    }
    *length = n;
    // The length is stored last, so a refused read leaves the old one in place.
    return true;
}

// A sample lent to a reader's takers: its value points into the received
// octets, which the reader keeps until the sample comes back.  The
// checks are readValue's.
bool lendValue(ZUVCdrStream *s, DDS_Octets **lent, const EndpointConfig &c, const char *method) {
    // No octet is copied, so the cost does not grow with the size of the value. The price is that
    // the stream's buffer must outlive the sample.
    uint32_t received = 0;
    if (!zuv::cdr::get<4>(s, &received) || int32_t(received) < 0 || received > zuv::cdr::remaining(s)) {
        BUILTIN_LOG(method, ZUV_CDR_LOG_DESERIALIZE_FAILURE_s, "length");
        return false;
    }
    if (c.allocSize != kUnbounded && DDS_Long(received) > c.allocSize) {
        BUILTIN_LOG(method, ZUV_LOG_ANY_s, "value length is greater than alloc size");
        return false;
    }
    DDS_Octets *o = nullptr;
    // Only the small structure is allocated. DDS_OctetsPlugin_return_sample releases it with the
    // matching heap call.
    if (!ZUVOsapiHeap_allocateStructure(&o, DDS_Octets)) {
        BUILTIN_LOG(method, DDS_LOG_OUT_OF_RESOURCES_s, "sample");
        return false;
    }
    o->length = DDS_Long(received);
    // The value belongs to the receive buffer, so this sample must not go through
    // DDS_Octets_finalize, which would try to free it. An empty value gets null and not a pointer
    // to whatever follows it.
    o->value = received > 0 ? reinterpret_cast<DDS_Octet *>(s->currentPosition) : nullptr;
    s->currentPosition += received;
    *lent = o;
    return true;
}

// This walks past a value without a sample to put it in. The sign and alloc size tests match those
// of readValue, so a value too long for the endpoint is refused here as well.
bool skipValue(ZUVCdrStream *s, const EndpointConfig &c, const char *method) {
    uint32_t received = 0;
    if (!ZUVCdrStream_deserializeLong(s, &received) || int32_t(received) < 0) {
        BUILTIN_LOG(method, ZUV_CDR_LOG_SKIP_FAILURE_s, "length");
        return false;
    }
    if (c.allocSize != kUnbounded && DDS_Long(received) > c.allocSize) {
        BUILTIN_LOG(method, ZUV_LOG_ANY_s, "value length is greater than alloc size");
        return false;
    }
    // An empty value has nothing after its length, so the length word is the whole of it.
    if (received > 0 && !ZUVCdrStream_skipPrimitiveArray(s, received, 1)) {
        BUILTIN_LOG(method, ZUV_CDR_LOG_SKIP_FAILURE_s, "value");
        return false;
    }
    return true;
}

// Sizes the destination's value for a copy of length octets: unbounded,
// a buffer of exactly that; bounded, a missing buffer at the alloc size.
bool sizeValueForCopy(DDS_Octet **value, DDS_Long length, const EndpointConfig &c, bool allocateEmpty) {
    // The old buffer is released before the new one is made, so source and destination must not
    // share it. It also means that a failed allocation leaves the destination without a value.
    if (c.allocSize == kUnbounded) {
        freeOctets(*value);
        *value = nullptr;
        // A negative length passes here with no buffer. The copy that follows refuses it in
        // valueFits.
        return length <= 0 || ZUVOsapiHeap_allocateArray(value, length, DDS_Octet);
    }
    // An existing buffer of a bounded type is kept whatever the length, and whether the octets fit
    // is left to the copy. With an alloc size of 0 and allocateEmpty false the value stays null,
    // which is enough for an empty sample.
    if (*value != nullptr || (c.allocSize == 0 && !allocateEmpty)) return true;
    return ZUVOsapiHeap_allocateArray(value, c.allocSize, DDS_Octet);
}

// This and the functions after it adapt the typed support functions to the untyped signatures that
// EndpointFunctions takes. The config pointer must be an EndpointConfig, as the cast does not
// check it.
ZUVBoolean createKeyedOctetsSample(void **s, void *config) {
    *s = DDS_KeyedOctetsPluginSupport_create_data_exI(static_cast<const EndpointConfig *>(config));
    return *s != nullptr;
}
void destroyKeyedOctetsSample(void **s, void *) {
    DDS_KeyedOctetsPluginSupport_destroy_dataI(reinterpret_cast<DDS_KeyedOctets **>(s));
}
// A key holder is itself a DDS_KeyedOctets, so the cast is the same as for a sample, but the
// create and destroy functions are the key ones.
ZUVBoolean createKeyedOctetsKey(void **k, void *config) {
    return DDS_KeyedOctetsPluginSupport_create_keyI(reinterpret_cast<DDS_KeyedOctets **>(k),
                                                    static_cast<const EndpointConfig *>(config));
}
void destroyKeyedOctetsKey(void **k, void *) {
    DDS_KeyedOctetsPluginSupport_destroy_keyI(reinterpret_cast<DDS_KeyedOctets **>(k));
}
ZUVBoolean createPlainSample(void **s, void *config) {
    *s = DDS_OctetsPluginSupport_create_data_exI(static_cast<const EndpointConfig *>(config));
    return *s != nullptr;
}
void destroyPlainSample(void **s, void *) { DDS_OctetsPluginSupport_destroy_dataI(reinterpret_cast<DDS_Octets **>(s)); }

}  // namespace

extern "C" {

// ---- Attach and detach -------------------------------------------------------------------------------

PRESTypePluginParticipantData DDS_KeyedOctetsPlugin_on_participant_attached(void *,
                                                                            const PRESTypePluginParticipantInfo *info,
                                                                            ZUVBoolean, void *,
                                                                            const ZUVCdrTypeCode *typeCode) {
    return attachParticipant(kKeyedOctets, info, typeCode, "DDS_KeyedOctetsPlugin_on_participant_attached");
}

PRESTypePluginParticipantData DDS_OctetsPlugin_on_participant_attached(void *,
                                                                       const PRESTypePluginParticipantInfo *info,
                                                                       ZUVBoolean, void *,
                                                                       const ZUVCdrTypeCode *typeCode) {
    return attachParticipant(kOctets, info, typeCode, "DDS_OctetsPlugin_on_participant_attached");
}

void DDS_KeyedOctetsPlugin_on_participant_detached(PRESTypePluginParticipantData data) { detachParticipant(data); }
void DDS_OctetsPlugin_on_participant_detached(PRESTypePluginParticipantData data) { detachParticipant(data); }

PRESTypePluginEndpointData DDS_KeyedOctetsPlugin_on_endpoint_attached(PRESTypePluginParticipantData participantData,
                                                                      const PRESTypePluginEndpointInfo *info,
                                                                      ZUVBoolean, void *) {
    // The entries are matched by position. The sample and key creators have the same signature,
    // and so do the two destroyers, so swapping them would compile and go unnoticed until the
    // wrong kind of object was made.
    const EndpointFunctions f = {createKeyedOctetsSample,
                                 destroyKeyedOctetsSample,
                                 createKeyedOctetsKey,
                                 destroyKeyedOctetsKey,
                                 DDS_KeyedOctetsPlugin_get_serialized_sample_max_size,
                                 DDS_KeyedOctetsPlugin_get_serialized_sample_size};
    return attachEndpoint(kKeyedOctets, participantData, info, f, "DDS_KeyedOctetsPlugin_on_endpoint_attached");
}

PRESTypePluginEndpointData DDS_OctetsPlugin_on_endpoint_attached(PRESTypePluginParticipantData participantData,
                                                                 const PRESTypePluginEndpointInfo *info, ZUVBoolean,
                                                                 void *) {
    // The plain type has no key, so the two key entries are null.
    const EndpointFunctions f = {createPlainSample,
                                 destroyPlainSample,
                                 nullptr,
                                 nullptr,
                                 DDS_OctetsPlugin_get_serialized_sample_max_size,
                                 DDS_OctetsPlugin_get_serialized_sample_size};
    return attachEndpoint(kOctets, participantData, info, f, "DDS_OctetsPlugin_on_endpoint_attached");
}

void DDS_KeyedOctetsPlugin_on_endpoint_detached(PRESTypePluginEndpointData data) { detachEndpoint(data); }
void DDS_OctetsPlugin_on_endpoint_detached(PRESTypePluginEndpointData data) { detachEndpoint(data); }

// ---- Copies -------------------------------------------------------------------------------------------

ZUVBoolean DDS_KeyedOctetsPlugin_copy(PRESTypePluginEndpointData ep, void *dst, const void *src) {
    const char *const METHOD = "DDS_KeyedOctetsPlugin_copy";
    // A null source key is refused before anything in the destination is released or replaced.
    if (dst == nullptr || src == nullptr || keyedOctets(src)->key == nullptr) {
        BUILTIN_LOG(METHOD, DDS_LOG_COPY_FAILURE_s, "sample");
        return ZUV_FALSE;
    }
    // This return is needed and not just quicker: for an unbounded type sizeValueForCopy would
    // free the very value that is about to be copied.
    if (dst == src) return ZUV_TRUE;
    const EndpointConfig &c = configOf(ep);
    DDS_KeyedOctets *d = keyedOctets(dst);
    const DDS_KeyedOctets *s = keyedOctets(src);
    bool keyOk = true;
    // An unbounded key is replaced with a copy of the source's, so it fits by construction. A
    // bounded key is allocated once and then reused.
    if (c.allocKeySize == kUnbounded) {
        keyOk = DDS_String_replace(&d->key, s->key) != nullptr;
    } else if (d->key == nullptr) {
        // The alloc key size counts the terminator and DDS_String_alloc does not: a size of 5 asks
        // for 4 characters.
        d->key = DDS_String_alloc(size_t(c.allocKeySize) - 1);
        keyOk = d->key != nullptr;
    }
    if (!keyOk) {
        BUILTIN_LOG(METHOD, DDS_LOG_OUT_OF_RESOURCES_s, "sample key");
        return ZUV_FALSE;
    }
    // By now the key may already have been replaced, so a failure here can leave the destination
    // with the new key and no matching value.
    if (!sizeValueForCopy(&d->value, s->length, c, false)) {
        BUILTIN_LOG(METHOD, DDS_LOG_OUT_OF_RESOURCES_s, "sample value");
        return ZUV_FALSE;
    }
    // The last word on fit is here. A bounded destination with room for 10 octets and a source of
    // 12 gets through the sizing above and is refused by DDS_KeyedOctets_copy, as is a key too
    // long for its buffer.
    return DDS_KeyedOctets_copy(d, s) ? ZUV_TRUE : ZUV_FALSE;
}

ZUVBoolean DDS_OctetsPlugin_copy(PRESTypePluginEndpointData ep, void *dst, const void *src) {
    if (dst == nullptr || src == nullptr) {
        BUILTIN_LOG("DDS_OctetsPlugin_copy", DDS_LOG_COPY_FAILURE_s, "sample");
        return ZUV_FALSE;
    }
    // A sample copied onto itself is done already, and going on would free its value when the type
    // is unbounded.
    if (dst == src) return ZUV_TRUE;
    if (!sizeValueForCopy(&plain(dst)->value, plain(src)->length, configOf(ep), false)) {
        BUILTIN_LOG("DDS_OctetsPlugin_copy", DDS_LOG_OUT_OF_RESOURCES_s, "sample value");
        return ZUV_FALSE;
    }
    return DDS_Octets_copy(plain(dst), plain(src)) ? ZUV_TRUE : ZUV_FALSE;
}

// ---- Serialization --------------------------------------------------------------------------------------

ZUVBoolean DDS_KeyedOctetsPlugin_serialize(PRESTypePluginEndpointData ep, const void *sample, ZUVCdrStream *stream,
                                           ZUVBoolean serializeEncapsulation, uint16_t id, ZUVBoolean serializeSample,
                                           void *) {
    const char *const METHOD = "DDS_KeyedOctetsPlugin_serialize";
    const EndpointConfig &c = configOf(ep);
    const DDS_KeyedOctets *s = keyedOctets(sample);
    if (serializeSample) {
        // The checks come before the first write, so a refused sample leaves no header in the
        // stream.
        if (s == nullptr || !checkValue(s->length, s->value, c, METHOD)) return ZUV_FALSE;
        if (s->key == nullptr) {
            BUILTIN_LOG(METHOD, ZUV_LOG_ANY_s, "key cannot be NULL");
            return ZUV_FALSE;
        }
        // The one-pass writer is tried when header and sample are both wanted. If it declines, it
        // has written nothing, so the code below can start from the header.
        if (serializeEncapsulation && writeWholeXcdr1(stream, id, *s, c.allocKeySize)) return ZUV_TRUE;
    }
    // Header and body are asked for separately: a caller may want the header alone, or a body
    // inside a stream whose header is already there. The id still decides the encoding of the body
    // when no header is written.
    if (serializeEncapsulation && !writeEncapsulation(stream, id, METHOD)) return ZUV_FALSE;
    if (!serializeSample) return ZUV_TRUE;
    Delimiter d;
    // Under XCDR2 the body begins with its own size, which is not known until the body is
    // complete. The delimiter is kept in d so that endWriteBody can finish it.
    if (!beginWriteBody(stream, isXcdr2(id), &d)) return ZUV_FALSE;
    if (!writeString(stream, s->key, c.allocKeySize)) {
        // writeString can fail for want of room as well as for a long key, so the length is
        // measured again to log the key message in the right case. With a bound of 5, a key of
        // five characters is already too long.
        if (c.allocKeySize != kUnbounded && std::strlen(s->key) >= size_t(c.allocKeySize)) {
            BUILTIN_LOG(METHOD, ZUV_LOG_ANY_s, "key length cannot be greater or equal than alloc key size");
        }
        return ZUV_FALSE;
    }
    // The order is fixed: closing the body before the value is written would leave the octets out
    // of the delimited size.
    return writeValue(stream, s->length, s->value) && endWriteBody(stream, d);
}

ZUVBoolean DDS_OctetsPlugin_serialize(PRESTypePluginEndpointData ep, const void *sample, ZUVCdrStream *stream,
                                      ZUVBoolean serializeEncapsulation, uint16_t id, ZUVBoolean serializeSample,
                                      void *) {
    const char *const METHOD = "DDS_OctetsPlugin_serialize";
    const DDS_Octets *s = plain(sample);
    // With no sample asked for, the pointer may be null, as it is not used before the return
    // below.
    if (serializeSample && (s == nullptr || !checkValue(s->length, s->value, configOf(ep), METHOD))) {
        return ZUV_FALSE;
    }
    if (serializeEncapsulation && !writeEncapsulation(stream, id, METHOD)) return ZUV_FALSE;
    if (!serializeSample) return ZUV_TRUE;
    Delimiter d;
    // The steps are chained so that the first failure stops the rest, and the body is closed only
    // after a whole value.
    return beginWriteBody(stream, isXcdr2(id), &d) && writeValue(stream, s->length, s->value) &&
           endWriteBody(stream, d);
}

ZUVBoolean DDS_KeyedOctetsPlugin_deserialize(PRESTypePluginEndpointData ep, void **sample, ZUVBoolean *,
                                             ZUVCdrStream *stream, ZUVBoolean deserializeEncapsulation,
                                             ZUVBoolean deserializeSample, void *) {
    const char *const METHOD = "DDS_KeyedOctetsPlugin_deserialize";
    // The one-pass reader needs an existing sample to fill. When it declines it leaves the stream
    // where it was, so the header is read again below, and the messages for a bad sample come from
    // that second pass.
    if (deserializeEncapsulation && deserializeSample && sample != nullptr && *sample != nullptr &&
        readWholeXcdr1(stream, keyedOctets(*sample), configOf(ep))) {
        return ZUV_TRUE;
    }
    if (deserializeEncapsulation && !readEncapsulation(stream, METHOD)) return ZUV_FALSE;
    if (!deserializeSample) return ZUV_TRUE;
    if (sample == nullptr || *sample == nullptr) return ZUV_FALSE;
    const EndpointConfig &c = configOf(ep);
    DDS_KeyedOctets *s = keyedOctets(*sample);
    Delimiter d;
    // No id is passed in: whether a delimiter is present has to come from the stream, which the
    // header reader has set up.
    if (!beginReadBody(stream, &d)) return ZUV_FALSE;
    // The key comes before the value on the wire, so it is read first. A failure after this point
    // can leave a new key beside the old value, and the sample is then not to be used.
    if (!readString(stream, &s->key, c.allocKeySize)) {
        BUILTIN_LOG(METHOD, ZUV_CDR_LOG_DESERIALIZE_FAILURE_s, "key");
        return ZUV_FALSE;
    }
    return readValue(stream, &s->length, &s->value, c, METHOD) && endReadBody(stream, d);
}

ZUVBoolean DDS_OctetsPlugin_deserialize(PRESTypePluginEndpointData ep, void **sample, ZUVBoolean *,
                                        ZUVCdrStream *stream, ZUVBoolean deserializeEncapsulation,
                                        ZUVBoolean deserializeSample, void *) {
    const char *const METHOD = "DDS_OctetsPlugin_deserialize";
    if (deserializeEncapsulation && !readEncapsulation(stream, METHOD)) return ZUV_FALSE;
    if (!deserializeSample) return ZUV_TRUE;
    if (sample == nullptr || *sample == nullptr) return ZUV_FALSE;
    Delimiter d;
    // This marker in place of a sample asks for a lent one. It has to be tested before the cast
    // below, because it is not the address of a sample that could be filled.
    if (*sample == PRES_TYPEPLUGIN_INVALID_SAMPLE) {
        // The reader keeps the serialized form: the sample it lends points into it.
        DDS_Octets *lent = nullptr;
        // The body is opened first, so that a delimiter, when there is one, is already behind the
        // position and the lent value starts at the right octet.
        if (!beginReadBody(stream, &d) || !lendValue(stream, &lent, configOf(ep), METHOD)) return ZUV_FALSE;
        *sample = lent;
        return endReadBody(stream, d);
    }
    DDS_Octets *s = plain(*sample);
    return beginReadBody(stream, &d) && readValue(stream, &s->length, &s->value, configOf(ep), METHOD) &&
           endReadBody(stream, d);
}

// A sample lent of a received one (a reader-pool handle) is let go, its
// value the reader's; any other goes back to the endpoint's pool.
static void DDS_OctetsPlugin_return_sample(PRESTypePluginEndpointData ep, void *sample, void *handle) {
    // The handle is read as a 32-bit kind at its start. A null handle is not a reader's and takes
    // the ordinary way back.
    if (handle != nullptr && *static_cast<const uint32_t *>(handle) == PRES_TYPEPLUGIN_SAMPLE_HANDLE_READER_POOL) {
        // Only the structure made by lendValue is freed. Its value lies inside the received octets
        // and must be left alone.
        ZUVOsapiHeap_freeStructure(plain(sample));
        return;
    }
    PRESTypePluginDefaultEndpointData_returnSample(ep, sample, handle);
}

ZUVBoolean DDS_KeyedOctetsPlugin_skip(PRESTypePluginEndpointData ep, ZUVCdrStream *stream, ZUVBoolean skipEncapsulation,
                                      ZUVBoolean skipSample, void *) {
    const char *const METHOD = "DDS_KeyedOctetsPlugin_skip";
    if (skipEncapsulation && !readEncapsulation(stream, METHOD)) return ZUV_FALSE;
    if (!skipSample) return ZUV_TRUE;
    Delimiter d;
    if (!beginReadBody(stream, &d)) return ZUV_FALSE;
    // With a delimiter the size of the body is known, so the end is reached without walking
    // through key and value. The alloc size limits are not tested on this path.
    if (d.active) return endReadBody(stream, d);
    const EndpointConfig &c = configOf(ep);
    // Without a delimiter the members have to be passed one by one, the key first, as its length
    // decides where the value begins.
    if (!skipString(stream, c.allocKeySize)) {
        BUILTIN_LOG(METHOD, ZUV_CDR_LOG_SKIP_FAILURE_s, "key");
        return ZUV_FALSE;
    }
    return skipValue(stream, c, METHOD);
}

// ---- Sizes ----------------------------------------------------------------------------------------------

uint32_t DDS_KeyedOctetsPlugin_get_serialized_sample_max_size(PRESTypePluginEndpointData ep, ZUVBoolean include,
                                                              uint16_t id, uint32_t alignment) {
    const EndpointConfig &c = configOf(ep);
    // One unbounded member is enough to leave the whole sample without a largest size.
    if (c.allocSize == kUnbounded || c.allocKeySize == kUnbounded) return kUnboundedSize;
    uint32_t p = 0;
    if (!bodyStart(include, id, alignment, &p, "DDS_KeyedOctetsPlugin_get_serialized_sample_max_size")) return 1;
    // The alloc key size includes the terminator, so only the 4 octets of the count are added. The
    // sum is done in 64 bits, so large bounds cannot wrap before capped sees the result.
    const uint64_t keyEnd = align4(p) + 4ull + uint64_t(c.allocKeySize);
    // The key's end is rounded up to 4 for the value's length. If p comes back as 4 with alignment
    // 0, a key size of 5 and an alloc size of 10 give 4 + 4 + 5 = 13, rounded to 16, plus 4 plus
    // 10, which is 30.
    return capped(((keyEnd + 3) & ~3ull) + 4 + uint64_t(c.allocSize) - alignment);
}

uint32_t DDS_OctetsPlugin_get_serialized_sample_max_size(PRESTypePluginEndpointData ep, ZUVBoolean include, uint16_t id,
                                                         uint32_t alignment) {
    const EndpointConfig &c = configOf(ep);
    if (c.allocSize == kUnbounded) return kUnboundedSize;
    uint32_t p = 0;
    if (!bodyStart(include, id, alignment, &p, "DDS_OctetsPlugin_get_serialized_sample_max_size")) return 1;
    // No rounding is needed after the length word, since octets may start anywhere. Taking off the
    // alignment leaves the octets added and not the end position.
    return capped(align4(p) + 4ull + uint64_t(c.allocSize) - alignment);
}

uint32_t DDS_KeyedOctetsPlugin_get_serialized_sample_min_size(PRESTypePluginEndpointData, ZUVBoolean include,
                                                              uint16_t id, uint32_t alignment) {
    uint32_t p = 0;
    if (!bodyStart(include, id, alignment, &p, "DDS_KeyedOctetsPlugin_get_serialized_sample_min_size")) return 1;
    // The 12 is made up of 4 for the key count, 1 and 3 for the terminator and its padding, and 4
    // for the length.
    return align4(p) + 12 - alignment;  // empty key, its terminator, padding, the length
}

uint32_t DDS_OctetsPlugin_get_serialized_sample_min_size(PRESTypePluginEndpointData, ZUVBoolean include, uint16_t id,
                                                         uint32_t alignment) {
    uint32_t p = 0;
    if (!bodyStart(include, id, alignment, &p, "DDS_OctetsPlugin_get_serialized_sample_min_size")) return 1;
    // An empty value is its length word and nothing else.
    return align4(p) + 4 - alignment;
}

uint32_t DDS_KeyedOctetsPlugin_get_serialized_sample_size(PRESTypePluginEndpointData, ZUVBoolean include, uint16_t id,
                                                          uint32_t alignment, const void *sample) {
    const char *const METHOD = "DDS_KeyedOctetsPlugin_get_serialized_sample_size";
    const DDS_KeyedOctets *s = keyedOctets(sample);
    if (s == nullptr) return 0;
    // The key is measured with strlen below, so a null one must be stopped here. The size given
    // back is then 0, while a failed bodyStart gives 1.
    if (s->key == nullptr) {
        BUILTIN_LOG(METHOD, ZUV_LOG_ANY_s, "key cannot be NULL");
        return 0;
    }
    uint32_t p = 0;
    if (!bodyStart(include, id, alignment, &p, METHOD)) return 1;
    // The 5 is the key count's 4 octets and the terminator. The sum has to agree with what the
    // serializer writes, as serializeToBuffer is given both functions.
    const uint64_t keyEnd = align4(p) + 5ull + std::strlen(s->key);
    // A negative length counts as empty, because the cast would otherwise turn it into an enormous
    // size. Refusing such a sample is left to checkValue when it is serialized.
    return capped(((keyEnd + 3) & ~3ull) + 4 + uint64_t(std::max<DDS_Long>(s->length, 0)) - alignment);
}

uint32_t DDS_OctetsPlugin_get_serialized_sample_size(PRESTypePluginEndpointData, ZUVBoolean include, uint16_t id,
                                                     uint32_t alignment, const void *sample) {
    const DDS_Octets *s = plain(sample);
    if (s == nullptr) return 0;
    uint32_t p = 0;
    if (!bodyStart(include, id, alignment, &p, "DDS_OctetsPlugin_get_serialized_sample_size")) return 1;
    return capped(align4(p) + 4ull + uint64_t(std::max<DDS_Long>(s->length, 0)) - alignment);
}

// The key kind has to agree with the record: the keyed type's record carries key and key hash
// functions and the plain type's does not.
int32_t DDS_KeyedOctetsPlugin_get_key_kind(void) { return PRES_TYPEPLUGIN_USER_KEY; }
int32_t DDS_OctetsPlugin_get_key_kind(void) { return PRES_TYPEPLUGIN_NO_KEY; }

// ---- Records ------------------------------------------------------------------------------------------------

PRESTypePlugin *DDS_KeyedOctetsPlugin_new(void) {
    // The entries set below are added to what newRecord returns, and a null record is passed
    // straight on to the caller.
    PRESTypePlugin *p = newRecord(kKeyedOctets, DDS_KeyedOctetsTYPENAME, true);
    if (p == nullptr) return nullptr;
    p->onParticipantAttached = DDS_KeyedOctetsPlugin_on_participant_attached;
    p->onParticipantDetached = DDS_KeyedOctetsPlugin_on_participant_detached;
    p->onEndpointAttached = DDS_KeyedOctetsPlugin_on_endpoint_attached;
    p->onEndpointDetached = DDS_KeyedOctetsPlugin_on_endpoint_detached;
    p->copySample = DDS_KeyedOctetsPlugin_copy;
    // The key entries go together: the hashes here, and the key size, conversions and serializers
    // further down. The plain record below sets none of them.
    p->instanceToKeyHash = DDS_KeyedOctetsPlugin_instance_to_keyhash;
    p->serializedSampleToKeyHash = DDS_KeyedOctetsPlugin_serialized_sample_to_keyhash;
    p->serialize = DDS_KeyedOctetsPlugin_serialize;
    p->deserialize = DDS_KeyedOctetsPlugin_deserialize;
    p->getSerializedSampleMaxSize = DDS_KeyedOctetsPlugin_get_serialized_sample_max_size;
    p->getSerializedSampleMinSize = DDS_KeyedOctetsPlugin_get_serialized_sample_min_size;
    p->getSerializedSampleSize = DDS_KeyedOctetsPlugin_get_serialized_sample_size;
    p->getKeyKind = DDS_KeyedOctetsPlugin_get_key_kind;
    p->getSerializedKeyMaxSize = DDS_KeyedOctetsPlugin_get_serialized_key_max_size;
    p->instanceToKey = DDS_KeyedOctetsPlugin_instance_to_key;
    p->keyToInstance = DDS_KeyedOctetsPlugin_key_to_instance;
    p->serializeKey = DDS_KeyedOctetsPlugin_serialize_key;
    p->deserializeKey = DDS_KeyedOctetsPlugin_deserialize_key;
    return p;
}

PRESTypePlugin *DDS_OctetsPlugin_new(void) {
    PRESTypePlugin *p = newRecord(kOctets, DDS_OctetsTYPENAME, false);
    if (p == nullptr) return nullptr;
    p->onParticipantAttached = DDS_OctetsPlugin_on_participant_attached;
    p->onParticipantDetached = DDS_OctetsPlugin_on_participant_detached;
    p->onEndpointAttached = DDS_OctetsPlugin_on_endpoint_attached;
    p->onEndpointDetached = DDS_OctetsPlugin_on_endpoint_detached;
    p->copySample = DDS_OctetsPlugin_copy;
    p->serialize = DDS_OctetsPlugin_serialize;
    p->deserialize = DDS_OctetsPlugin_deserialize;
    // A reader lends its large received samples' own octets to its takers.
    p->keepsCdrFormat = PRES_TYPEPLUGIN_CDR_FORMAT_LENT;
    // This belongs with the lent format above. A lent sample must come back through this function,
    // because the default return would treat it as one of the endpoint's own pooled samples.
    p->returnSample = DDS_OctetsPlugin_return_sample;
    p->getSerializedSampleMaxSize = DDS_OctetsPlugin_get_serialized_sample_max_size;
    p->getSerializedSampleMinSize = DDS_OctetsPlugin_get_serialized_sample_min_size;
    p->getSerializedSampleSize = DDS_OctetsPlugin_get_serialized_sample_size;
    p->getKeyKind = DDS_OctetsPlugin_get_key_kind;
    return p;
}

// Records from the two new functions above are released through here.
void DDS_KeyedOctetsPlugin_delete(PRESTypePlugin *plugin) { deleteRecord(plugin); }
void DDS_OctetsPlugin_delete(PRESTypePlugin *plugin) { deleteRecord(plugin); }

// ---- Conversions ------------------------------------------------------------------------------------------

DDS_Boolean DDS_KeyedOctetsPlugin_serialize_to_cdr_buffer_ex(char *buffer, DDS_UnsignedLong *length,
                                                             const DDS_KeyedOctets *sample, DDS_Short representation) {
    // The size function is passed beside the serializer, so the two must be of the same type and
    // follow the same layout.
    return serializeToBuffer(DDS_KeyedOctetsPlugin_serialize, DDS_KeyedOctetsPlugin_get_serialized_sample_size, buffer,
                             length, sample, representation);
}

DDS_Boolean DDS_KeyedOctetsPlugin_serialize_to_cdr_buffer(char *buffer, DDS_UnsignedLong *length,
                                                          const DDS_KeyedOctets *sample) {
    // Without a representation of its own this form uses the first encoding, which has no
    // delimiter before the body.
    return DDS_KeyedOctetsPlugin_serialize_to_cdr_buffer_ex(buffer, length, sample, DDS_XCDR_DATA_REPRESENTATION);
}

DDS_Boolean DDS_OctetsPlugin_serialize_to_cdr_buffer_ex(char *buffer, DDS_UnsignedLong *length,
                                                        const DDS_Octets *sample, DDS_Short representation) {
    return serializeToBuffer(DDS_OctetsPlugin_serialize, DDS_OctetsPlugin_get_serialized_sample_size, buffer, length,
                             sample, representation);
}

DDS_Boolean DDS_OctetsPlugin_serialize_to_cdr_buffer(char *buffer, DDS_UnsignedLong *length, const DDS_Octets *sample) {
    return DDS_OctetsPlugin_serialize_to_cdr_buffer_ex(buffer, length, sample, DDS_XCDR_DATA_REPRESENTATION);
}

DDS_Boolean DDS_KeyedOctetsPlugin_deserialize_from_cdr_buffer(DDS_KeyedOctets *sample, const char *buffer,
                                                              DDS_UnsignedLong length) {
    // The sample must already be initialized: the reader looks at its key and value pointers to
    // decide whether a buffer can be used again.
    return deserializeFromBuffer(DDS_KeyedOctetsPlugin_deserialize, sample, buffer, length) ? DDS_BOOLEAN_TRUE
                                                                                            : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_OctetsPlugin_deserialize_from_cdr_buffer(DDS_Octets *sample, const char *buffer,
                                                         DDS_UnsignedLong length) {
    return deserializeFromBuffer(DDS_OctetsPlugin_deserialize, sample, buffer, length) ? DDS_BOOLEAN_TRUE
                                                                                       : DDS_BOOLEAN_FALSE;
}

DDS_ReturnCode_t DDS_KeyedOctetsPlugin_data_to_string(const DDS_KeyedOctets *sample, char *str,
                                                      DDS_UnsignedLong *strSize,
                                                      const DDS_PrintFormatProperty *property) {
    // The text is made by way of the serialized form, so a sample that cannot be serialized, such
    // as one with a null key, cannot be turned into text either.
    return toString(kKeyedOctets, DDS_KeyedOctetsPlugin_serialize, DDS_KeyedOctetsPlugin_get_serialized_sample_size,
                    sample, str, strSize, property);
}

DDS_ReturnCode_t DDS_OctetsPlugin_data_to_string(const DDS_Octets *sample, char *str, DDS_UnsignedLong *strSize,
                                                 const DDS_PrintFormatProperty *property) {
    return toString(kOctets, DDS_OctetsPlugin_serialize, DDS_OctetsPlugin_get_serialized_sample_size, sample, str,
                    strSize, property);
}

// These names are read by the two new functions above. Being plain pointers to literals, they are
// set before any code runs, so a record may be made even while other globals are still being
// constructed.
const char *DDS_OctetsTYPENAME = "DDS::Octets";
const char *DDS_KeyedOctetsTYPENAME = "DDS::KeyedOctets";

}  // extern "C"

QOLV_BUILTIN_KEYED_PLUGIN_DEFINE(DDS_KeyedOctetsPlugin, DDS_KeyedOctets)
