// What the built-in data types share (see builtin_common.h).
#include "builtintypes/builtin_common.h"

#include <algorithm>
#include <cstring>

#include "dds_c/dds_c_policy_extension.h"
#include "dds_c/dds_c_string.h"
#include "infrastructure/serialized_sample_text.h"
#include "qolvcore/cdr_md5.h"
#include "qolvcore/cdr_stream_inline.h"
#include "qolvcore/osapi.h"

namespace qolv::builtin {

// Does the work that the plain and keyed string and octets types have in common. Attaching a
// participant builds a configuration with a type code bounded to its limits and hangs it on the
// participant data; attaching an endpoint derives a second configuration from that one and passes
// it to the sample and key callbacks, so it must outlive the samples. Both key-hash roads end in
// one function that picks either the key's form or its digest, with the last short digest
// remembered per thread. The wire, buffer and size helpers leave logging, sizing and bounds in one
// place for the type plug-ins.
const EndpointConfig kUnboundedConfig = {kUnbounded, kUnbounded, kUnbounded, int32_t(kUnboundedSize)};

namespace {

// Characters a bound admits (the bound counts the terminator).
uint32_t maxChars(int32_t bound) { return bound == kUnbounded ? ZUV_XCDR_UNBOUNDED_SIZE : uint32_t(bound - 1); }

// Reads back the pointer that attachParticipant stores in the interpreter's user data; the
// argument must not be null.
const ParticipantConfig *participantConfigOf(PRESTypePluginParticipantData data) {
    return static_cast<const ParticipantConfig *>(
        static_cast<PRESTypePluginDefaultParticipantData *>(data)->interpreter.userData);
}

// The bound of a string member (characters) or an octets member (octets).
uint32_t stringBound(int32_t size) { return size == kUnbounded ? 0x7FFFFFFFu : uint32_t(size - 1); }
// Octets have no terminator, so nothing is taken off: a size of 1024 gives a bound of 1024 here,
// but 1023 characters for a string.
uint32_t octetsBound(int32_t size) { return size == kUnbounded ? 0x7FFFFFFFu : uint32_t(size); }

// Bounds the copy's members from the configuration; false when the copy
// does not have the type's members or shares their type codes.
bool bound(DDS_TypeCode *copy, const DDS_TypeCode *source, int32_t kind, const ParticipantConfig &c) {
    const bool keyed =
        kind == PRES_TYPEPLUGIN_BUILTIN_TYPE_KEYED_STRING || kind == PRES_TYPEPLUGIN_BUILTIN_TYPE_KEYED_OCTETS;
    const bool octets =
        kind == PRES_TYPEPLUGIN_BUILTIN_TYPE_OCTETS || kind == PRES_TYPEPLUGIN_BUILTIN_TYPE_KEYED_OCTETS;
    // A keyed type has its key at index 0 and its value at index 1; an unkeyed type has only the
    // value, at index 0.
    const uint32_t count = keyed ? 2 : 1;
    if (copy->member_count != count || source->member_count != count) return false;
    for (uint32_t i = 0; i < count; ++i) {
        // Equal pointers would mean that the clone still shares the member's type with its source,
        // and setting a length below would then change the source type code for every other user.
        if (copy->members[i].type == nullptr || copy->members[i].type == source->members[i].type) return false;
    }
    if (keyed) copy->members[0].type->length = stringBound(c.maxKeySize);
    // The value is the last member either way: index 1 when keyed, index 0 when not.
    copy->members[count - 1].type->length = octets ? octetsBound(c.maxSize) : stringBound(c.maxSize);
    return true;
}

}  // namespace

// ---- Wire helpers ------------------------------------------------------------------------------

namespace {

// The header's four octets and the order and version they set, as the
// stream's own encapsulation calls do (id already checked).
bool putHeader(ZUVCdrStream *s, uint16_t id) {
    // Checked before anything is written, so a refusal leaves the stream as it was.
    if (zuv::cdr::remaining(s) < 4) return false;
    const uint16_t options = s->encapsulationOptions;
    auto *p = reinterpret_cast<unsigned char *>(s->currentPosition);
    // The id and options are laid down high octet first whatever order the body uses, since a
    // reader needs them before it knows that order.
    p[0] = uint8_t(id >> 8);
    p[1] = uint8_t(id);
    p[2] = uint8_t(options >> 8);
    p[3] = uint8_t(options);
    s->currentPosition += 4;
    // Alignment in the body counts from the octet after the header, not from the start of the
    // buffer.
    s->alignBase = s->currentPosition;
    // The lowest bit of the id carries the order: even ids are big-endian, odd ids little-endian.
    zuv::cdr::setOrder(s, (id & 1) == 0);
    zuv::cdr::setVersion(s, isXcdr2(id) ? 2 : 1);
    s->encapsulationKind = id;
    return true;
}

bool getHeader(ZUVCdrStream *s) {
    if (zuv::cdr::remaining(s) < 4) return false;
    const auto *p = reinterpret_cast<const unsigned char *>(s->currentPosition);
    const auto id = uint16_t(p[0] << 8 | p[1]);
    // An unknown id is refused before the position moves or any stream setting changes.
    if (!isValidId(id)) return false;
    s->currentPosition += 4;
    s->alignBase = s->currentPosition;
    s->encapsulationOptions = uint16_t(p[2] << 8 | p[3]);
    // Octets 00 01, for example, give id 1, which is odd, so the body is read as little-endian.
    zuv::cdr::setOrder(s, (id & 1) == 0);
    zuv::cdr::setVersion(s, isXcdr2(id) ? 2 : 1);
    s->encapsulationKind = id;
    return true;
}

// XCDR1 big-endian without a header: the order key hashes are taken in.
void bigEndianCdr(ZUVCdrStream *s) {
    zuv::cdr::setOrder(s, true);
    zuv::cdr::setVersion(s, 1);
    s->encapsulationKind = ZUV_CDR_ENCAPSULATION_ID_CDR_BE;
}

}  // namespace

// Bodies in XCDR2 are written with a delimiter in front (see beginWriteBody), so the plain CDR2
// ids are turned into their delimited counterparts, each keeping its byte order. The id is checked
// here because putHeader relies on a valid one.
bool writeEncapsulation(ZUVCdrStream *s, uint16_t id, const char *method) {
    if (id == ZUV_CDR_ENCAPSULATION_ID_CDR2_BE) id = ZUV_CDR_ENCAPSULATION_ID_D_CDR2_BE;
    if (id == ZUV_CDR_ENCAPSULATION_ID_CDR2_LE) id = ZUV_CDR_ENCAPSULATION_ID_D_CDR2_LE;
    if (!isValidId(id) || !putHeader(s, id)) {
        BUILTIN_LOG(method, ZUV_CDR_LOG_SERIALIZE_FAILURE_s, "cdr encapsulation");
        return false;
    }
    return true;
}

bool readEncapsulation(ZUVCdrStream *s, const char *method) {
    if (!getHeader(s)) {
        BUILTIN_LOG(method, ZUV_CDR_LOG_DESERIALIZE_FAILURE_s, "cdr encapsulation");
        return false;
    }
    return true;
}

// An XCDR2 body gets a length field whose position is kept in the delimiter; endWriteBody needs
// that same delimiter once the members are written. For XCDR1 nothing is written and the position
// stays unset.
bool beginWriteBody(ZUVCdrStream *s, bool xcdr2, Delimiter *d) {
    d->active = xcdr2;
    return !xcdr2 || ZUVCdrStream_serializeDHeader(s, &d->lengthPosition);
}

bool endWriteBody(ZUVCdrStream *s, const Delimiter &d) {
    return !d.active || ZUVCdrStream_finishDHeader(s, d.lengthPosition);
}

// The choice rests on the stream's version, so the encapsulation must be read, or the version set,
// before this call.
bool beginReadBody(ZUVCdrStream *s, Delimiter *d) {
    d->active = s->xcdrVersion == 2;
    if (!d->active) return true;
    uint32_t length = 0;
    if (!ZUVCdrStream_deserializeDHeader(s, &length)) return false;  // checked against the octets left
    // Taken after the length field has been read: at offset 8 with a length of 20, the body ends
    // at 28.
    d->end = ZUVCdrStream_getCurrentPositionOffset(s) + length;
    return true;
}

// Jumps to the recorded end instead of trusting where the members stopped, so that trailing
// members a newer writer appended are passed over.
bool endReadBody(ZUVCdrStream *s, const Delimiter &d) {
    return !d.active || ZUVCdrStream_setCurrentPositionOffset(s, d.end);
}

bool writeString(ZUVCdrStream *s, const char *text, int32_t bound) {
    if (text == nullptr) return false;
    const size_t length = std::strlen(text);
    // The bound counts the terminator, so a bound of 10 admits 9 characters. The second test keeps
    // the length with its terminator within a signed 32-bit number.
    if (length > maxChars(bound) || length >= 0x7FFFFFFF) return false;
    // The length on the wire includes the terminator: "abc" is written as 4 followed by four
    // octets.
    if (!zuv::cdr::put<4>(s, uint32_t(length + 1)) || zuv::cdr::remaining(s) < length + 1) return false;
    std::memcpy(s->currentPosition, text, length + 1);
    s->currentPosition += length + 1;
    return true;
}

bool readString(ZUVCdrStream *s, char **slot, int32_t bound) {
    // The length and the terminator first, checked before any allocation;
    // a refusal leaves the stream where it was.
    char *const start = s->currentPosition;
    uint32_t length = 0;
    // A length of 0 is refused because even an empty string counts its terminator. The comparison
    // with the octets left has to come before the look at the last octet, which would otherwise
    // read past the buffer.
    if (!zuv::cdr::get<4>(s, &length) || length == 0 || length > zuv::cdr::remaining(s) ||
        (bound != kUnbounded && length > uint32_t(bound)) || length - 1 > maxChars(bound) ||
        s->currentPosition[length - 1] != '\0') {
        s->currentPosition = start;
        return false;
    }
    // The slot now holds at least the length read (terminator included):
    // that bound needs no second look at the heap block.
    if (!ensureString(slot, length, bound != kUnbounded ? size_t(bound) : length)) {
        s->currentPosition = start;
        return false;
    }
    // The length read includes the terminator, so the copy needs none added.
    std::memcpy(*slot, s->currentPosition, length);
    s->currentPosition += length;
    return true;
}

bool skipString(ZUVCdrStream *s, int32_t bound) { return ZUVCdrStream_skipString(s, maxChars(bound)); }

// ---- Buffers ---------------------------------------------------------------------------------------

bool replaceString(char **slot, size_t need, size_t size) {
    const size_t capacity = capacityOf(*slot);
    // A buffer that is large enough is kept as it is, so a sample used again does not allocate.
    if (*slot != nullptr && capacity >= need) return true;
    if (*slot != nullptr && capacity == 0) return false;  // not a heap string: neither overrun nor freed
    // The allocator is given characters and makes room for the terminator itself: with a need of 5
    // and a size of 10 it is asked for 9 and the slot holds 10 octets.
    char *fresh = DDS_String_alloc(std::max(size, need) - 1);
    if (fresh == nullptr) return false;
    // The old string goes only after the new one exists, so a failed allocation leaves the slot's
    // value intact. The old text is not carried over; the caller writes the new one.
    DDS_String_free(*slot);
    *slot = fresh;
    return true;
}

bool replaceOctets(DDS_Octet **slot, size_t need, size_t size) {
    const size_t capacity = capacityOf(*slot);
    if (*slot != nullptr && capacity >= need) return true;
    // As with strings, a capacity of 0 on a non-null buffer marks one that did not come from the
    // heap, and it is left alone.
    if (*slot != nullptr && capacity == 0) return false;
    DDS_Octet *fresh = nullptr;
    // Unlike the string case nothing is subtracted, because the count is in octets without a
    // terminator.
    if (!ZUVOsapiHeap_allocateArray(&fresh, std::max(size, need), DDS_Octet)) return false;
    freeOctets(*slot);
    *slot = fresh;
    return true;
}

void freeOctets(DDS_Octet *value) { ZUVOsapiHeap_freeArray(value); }

// ---- Keys ------------------------------------------------------------------------------------------

bool putKey(char **slot, const char *key, int32_t bound) {
    if (key == nullptr) return false;
    const size_t need = std::strlen(key) + 1;
    // With a bound of 10, a 9-character key needs 10 octets and passes, while a 10-character key
    // needs 11 and is refused.
    if (bound != kUnbounded && need > size_t(bound)) return false;
    // Heap strings and empty slots may be grown. Any other buffer is the caller's own and is
    // written in place, on the condition that it has room for the whole bound.
    if (*slot == nullptr || capacityOf(*slot) != 0) {
        if (!ensureString(slot, need, bound != kUnbounded ? size_t(bound) : need)) return false;
    } else if (bound == kUnbounded) {
        // Without a bound there is no size to hold the key against, so a buffer of unknown
        // capacity is refused.
        return false;
    }
    // The key may be the slot's own string, which needs no copy, or overlap it, which is why this
    // is a memmove.
    if (*slot != key) std::memmove(*slot, key, need);
    return true;
}

namespace {

// Room on the stack for a key's big-endian form on the short road.
constexpr size_t kShortKeyForm = 256;

// The last short key form this thread digested and its digest: writing one
// instance again does not digest again.  Kept per thread, not in the
// endpoint data, so that key hashes of one endpoint may run on several
// threads at once (the plug-ins say so to the core).  Initial-exec: every
// keyed write reaches it, and the general model calls into the dynamic
// linker per access; the record is small.
struct RememberedDigest {
    uint32_t length;  // 0: none
    unsigned char form[PRES_TYPEPLUGIN_MD5_LAST_KEY_MAX];
    unsigned char digest[16];
};
thread_local RememberedDigest tRemembered __attribute__((tls_model("initial-exec")));

// Compares the form with the thread's last one first and computes MD5 only when they differ.
void digestKeyForm(const unsigned char *form, uint32_t size, unsigned char digest[16]) {
    RememberedDigest &r = tRemembered;
    // A length of 0 marks an empty record, so an empty form must not count as a match.
    if (size != 0 && size == r.length && std::memcmp(form, r.form, size) == 0) {
        std::memcpy(digest, r.digest, 16);
        return;
    }
    ZUVCdrMD5_compute(form, size, digest);
    // A form that is empty or larger than the record's room cannot be kept; the record is marked
    // empty instead.
    if (size == 0 || size > sizeof r.form) {
        r.length = 0;
        return;
    }
    std::memcpy(r.form, form, size);
    std::memcpy(r.digest, digest, 16);
    r.length = size;
}

// True when the key hash of a key form of `size` octets is its digest
// rather than the form itself.
bool hashIsDigest(PRESTypePluginEndpointData ep, uint32_t size) {
    const auto *data = static_cast<const EndpointData *>(ep);
    // The endpoint's largest possible key decides before the actual one does, so that short and
    // long keys of one endpoint are hashed the same way. A form of 7 octets is still digested when
    // the configured maximum exceeds the hash length.
    return configOf(ep).maxSerializedKeySize > PRES_KEY_HASH_MAX_LENGTH || data->interpreter.forceKeyHashMD5 ||
           size > PRES_KEY_HASH_MAX_LENGTH;
}

// The digest this thread remembers, when its form is the string key's
// (the length octets agree when the lengths do): a key written again is
// hashed without making its form.
bool recallStringDigest(const char *key, uint32_t counted, PRESKeyHash *hash) {
    const RememberedDigest &r = tRemembered;
    // Four octets of the form are the length prefix, so the characters and terminator are compared
    // from offset 4.
    if (r.length != counted + 4 || std::memcmp(r.form + 4, key, counted) != 0) return false;
    std::memcpy(hash->value, r.digest, 16);
    hash->length = PRES_KEY_HASH_MAX_LENGTH;
    return true;
}

void hashKeyForm(PRESTypePluginEndpointData ep, PRESKeyHash *hash, const unsigned char *form, uint32_t size) {
    if (hashIsDigest(ep, size)) {
        digestKeyForm(form, size, hash->value);
    } else {
        // The hash is reported at full length, so the octets behind a short form must be zero: a
        // form of 7 octets is padded to the end. The copy cannot overrun, because hashIsDigest
        // sends longer forms to the digest.
        std::memset(hash->value, 0, sizeof hash->value);
        std::memcpy(hash->value, form, size);
    }
    hash->length = PRES_KEY_HASH_MAX_LENGTH;
}

}  // namespace

// Short road for a string key, with neither a stream nor an allocation. It returns false, without
// touching the hash, for a key it cannot take; keyHash can handle forms longer than the stack
// room.
bool stringKeyHash(PRESTypePluginEndpointData ep, PRESKeyHash *hash, const char *key) {
    if (ep == nullptr || hash == nullptr || key == nullptr) return false;
    const int32_t bound = configOf(ep).allocKeySize;
    const size_t length = std::strlen(key);
    // The 5 covers the four length octets and the terminator, so up to 251 characters fit into the
    // 256 octets. The bound counts the terminator too, so a length equal to it is already too
    // long.
    if ((bound != kUnbounded && length >= size_t(bound)) || length + 5 > kShortKeyForm) return false;
    const uint32_t counted = uint32_t(length + 1);
    if (hashIsDigest(ep, 4 + counted) && recallStringDigest(key, counted, hash)) return true;
    // The key as a big-endian string: its length with the terminator, the
    // characters, the terminator.
    unsigned char form[kShortKeyForm];
    // The swap yields big-endian order on a little-endian host, which is taken for granted here.
    // For "ab" the count is 3 and the form is 00 00 00 03 61 62 00, 7 octets.
    const uint32_t be = __builtin_bswap32(counted);
    std::memcpy(form, &be, 4);
    std::memcpy(form + 4, key, counted);
    hashKeyForm(ep, hash, form, uint32_t(4 + counted));
    return true;
}

bool keyHash(PRESTypePluginEndpointData ep, PRESKeyHash *hash, const void *sample, SerializeFunction serializeKey,
             SampleSizeFunction sampleSize, const char *method) {
    if (ep == nullptr || hash == nullptr || sample == nullptr) return false;
    // A stream of this call's own: the endpoint's key-hash stream is
    // shared by the threads that hash keys at once.
    char onStack[kShortKeyForm];
    ZUVCdrStream local;
    // Initializing the stream comes before bigEndianCdr, here and in the second attempt, so that
    // the order and version set there are the ones in force.
    ZUVCdrStream_init(&local, onStack, sizeof onStack);
    ZUVCdrStream *s = &local;
    bigEndianCdr(s);
    char *temp = nullptr;
    if (!serializeKey(ep, sample, s, 0, ZUV_CDR_ENCAPSULATION_ID_CDR_BE, 1, nullptr)) {
        // A key longer than the stream: once more into a buffer of its size.
        const uint32_t need = sampleSize(ep, 0, ZUV_CDR_ENCAPSULATION_ID_CDR_BE, 0, sample);
        // A size that fits the stack buffer means that the first attempt failed for some other
        // reason than room, so a second one would be no use; 0 means that no size could be found.
        if (need == 0 || need <= s->bufferLength) return false;
        if (!ZUVOsapiHeap_allocateArray(&temp, need, unsigned char)) {
            BUILTIN_LOG(method, ZUV_CDR_LOG_SERIALIZE_FAILURE_s, "key");
            return false;
        }
        ZUVCdrStream_init(&local, temp, need);
        bigEndianCdr(&local);
        s = &local;
        if (!serializeKey(ep, sample, s, 0, ZUV_CDR_ENCAPSULATION_ID_CDR_BE, 1, nullptr)) {
            BUILTIN_LOG(method, ZUV_CDR_LOG_SERIALIZE_FAILURE_s, "key");
            // Every way out after the allocation has to release the buffer, as the normal end
            // does.
            ZUVOsapiHeap_freeArray(temp);
            return false;
        }
    }
    // The copy form only when the key fits the hash: the endpoint's keys
    // may serialize longer than its configuration says.
    hashKeyForm(ep, hash, reinterpret_cast<const unsigned char *>(s->buffer), zuv::cdr::offset(s));
    // Released only after hashing, since the stream's buffer may be this very block. It is null
    // when the stack was enough.
    ZUVOsapiHeap_freeArray(temp);
    return true;
}

// ---- Attach ------------------------------------------------------------------------------------------

PRESTypePluginParticipantData attachParticipant(int32_t kind, const PRESTypePluginParticipantInfo *info,
                                                const ZUVCdrTypeCode *typeCode, const char *method) {
    ParticipantConfig *config = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&config, struct PRESTypePluginDefaultParticipantBuiltinTypeConfigData)) {
        BUILTIN_LOG(method, DDS_LOG_OUT_OF_RESOURCES_s, "participant data");
        return nullptr;
    }
    DDS_TypeCodeFactory *factory = nullptr;
    DDS_TypeCode *copy = nullptr;
    // A type code given at registration takes precedence over the built-in one for this kind. It
    // is only cloned, never changed.
    const DDS_TypeCode *source = typeCode != nullptr ? typeCode : staticTypeCode(kind);
    // The configuration has to be filled in before the type code is bounded, because bound() reads
    // its maximum sizes. On failure the factory stays null, and the single check on the copy below
    // catches this case too.
    if (PRESTypePluginDefaultParticipantBuiltinTypeConfigData_initialize(config, kind, info)) {
        factory = DDS_TypeCodeFactory_get_instance();
    }
    if (factory != nullptr) {
        DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
        copy = DDS_TypeCodeFactory_clone_tc(factory, source, &ex);
        // A copy that cannot be bounded is deleted at once and treated like a failed clone.
        if (copy != nullptr && !bound(copy, source, kind, *config)) {
            DDS_TypeCodeFactory_delete_tc(factory, copy, &ex);
            copy = nullptr;
        }
    }
    if (copy == nullptr) {
        BUILTIN_LOG(method, DDS_LOG_INITIALIZE_FAILURE_s, "participant data");
        ZUVOsapiHeap_freeStructure(config);
        return nullptr;
    }
    // From here the configuration holds the copy, and detachParticipant deletes it through this
    // field.
    config->typeCode = copy;
    PRESTypePluginParticipantData data = PRESTypePluginDefaultParticipantData_new(info);
    if (data == nullptr) {
        BUILTIN_LOG(method, DDS_LOG_CREATE_FAILURE_s, "participant data");
        DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
        // The configuration is not yet attached to anything, so both it and the type code must be
        // released by hand.
        DDS_TypeCodeFactory_delete_tc(factory, copy, &ex);
        ZUVOsapiHeap_freeStructure(config);
        return nullptr;
    }
    // This link is what participantConfigOf follows, and it hands the configuration over to the
    // participant data until detachParticipant.
    static_cast<PRESTypePluginDefaultParticipantData *>(data)->interpreter.userData = config;
    return data;
}

void detachParticipant(PRESTypePluginParticipantData participantData) {
    if (participantData == nullptr) return;
    // The pointer is fetched while the participant data still exists; the cast drops the const
    // that the accessor adds, as this is the owner freeing it.
    auto *config = const_cast<ParticipantConfig *>(participantConfigOf(participantData));
    if (config != nullptr) {
        DDS_TypeCodeFactory *factory = DDS_TypeCodeFactory_get_instance();
        if (factory != nullptr && config->typeCode != nullptr) {
            DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
            DDS_TypeCodeFactory_delete_tc(factory, config->typeCode, &ex);
        }
        ZUVOsapiHeap_freeStructure(config);
    }
    PRESTypePluginDefaultParticipantData_delete(participantData);
}

// Builds in steps that depend on each other: configuration, endpoint data with its callbacks, key
// stream, then the writer's pool. Any failure after the endpoint step ends in one cleanup that
// undoes them all.
PRESTypePluginEndpointData attachEndpoint(int32_t kind, PRESTypePluginParticipantData participantData,
                                          const PRESTypePluginEndpointInfo *info, const EndpointFunctions &f,
                                          const char *method) {
    if (participantData == nullptr || info == nullptr) return nullptr;
    EndpointConfig *config = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&config, struct PRESTypePluginDefaultEndpointBuiltinTypeConfigData)) {
        BUILTIN_LOG(method, DDS_LOG_OUT_OF_RESOURCES_s, "endpoint data");
        return nullptr;
    }
    if (!PRESTypePluginDefaultEndpointBuiltinTypeConfigData_initialize(config, kind,
                                                                       participantConfigOf(participantData), info)) {
        BUILTIN_LOG(method, DDS_LOG_INITIALIZE_FAILURE_s, "endpoint data");
        ZUVOsapiHeap_freeStructure(config);
        return nullptr;
    }
    // Each callback is given the configuration as its parameter, so it must stay alive as long as
    // any sample or key can still be created or destroyed.
    PRESTypePluginEndpointData ep = PRESTypePluginDefaultEndpointData_newWithNotification(
        participantData, info, f.createSample, config, f.destroySample, config, f.createKey, config, f.destroyKey,
        config);
    bool ok = ep != nullptr;
    if (ok) {
        // Set before the writer pool is made, since the size functions receive the endpoint data.
        // detachEndpoint also finds the configuration here.
        static_cast<EndpointData *>(ep)->userData = config;
        // A type without a key callback has no keys and needs no key stream.
        if (f.createKey != nullptr) {
            // The 4 is the key's length prefix: an allocation size of 256 gives 260. Comparing
            // before adding avoids overflow and caps large sizes at the unbounded one.
            const uint32_t keySize = config->allocKeySize > int32_t(kUnboundedSize) - 4
                                         ? kUnboundedSize
                                         : uint32_t(config->allocKeySize) + 4;
            ok = PRESTypePluginDefaultEndpointData_createMD5StreamWithInfo(ep, info, keySize, keySize) != 0;
        }
    }
    // Only a writer serializes samples into pooled buffers, so a reader gets no such pool.
    if (ok && info->endpointKind == PRES_TYPEPLUGIN_ENDPOINT_WRITER) {
        ok = PRESTypePluginDefaultEndpointData_createWriterPool(ep, info, f.maxSize, ep, f.size, ep) != 0;
    }
    if (!ok) {
        BUILTIN_LOG(method, DDS_LOG_CREATE_FAILURE_s, "endpoint data");
        // The endpoint data goes first because destroying its samples still uses the
        // configuration.
        PRESTypePluginDefaultEndpointData_delete(ep);
        ZUVOsapiHeap_freeStructure(config);
        return nullptr;
    }
    return ep;
}

void detachEndpoint(PRESTypePluginEndpointData endpointData) {
    if (endpointData == nullptr) return;
    // Read before the delete, which takes away the structure holding this pointer.
    void *config = static_cast<EndpointData *>(endpointData)->userData;
    // The samples are destroyed with the configuration still there.
    PRESTypePluginDefaultEndpointData_delete(endpointData);
    ZUVOsapiHeap_freeStructure(config);
}

// ---- Plug-in record -----------------------------------------------------------------------------------

PRESTypePlugin *newRecord(int32_t kind, const char *typeName, bool keyed) {
    // Fills in only what the built-in types have in common; the attach and serialize functions are
    // not set here and remain for the caller.
    PRESTypePlugin *p = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&p, struct PRESTypePlugin)) return nullptr;
    p->createSample = PRESTypePluginDefaultEndpointData_createSample;
    p->destroySample = PRESTypePluginDefaultEndpointData_deleteSample;
    p->getSample = PRESTypePluginDefaultEndpointData_getSample;
    p->returnSample = PRESTypePluginDefaultEndpointData_returnSample;
    if (keyed) {
        p->getKey = PRESTypePluginDefaultEndpointData_getKey;
        p->returnKey = PRESTypePluginDefaultEndpointData_returnKey;
        // Key forms are made on the stack, digests remembered per thread.
        p->keyHashKeepsNoState = ZUV_TRUE;
    }
    // This is the shared static type code, not a participant's bounded copy, and the record does
    // not own it.
    p->typeCode = staticTypeCode(kind);
    p->version = PRES_TYPEPLUGIN_VERSION;
    p->languageKind = PRES_TYPEPLUGIN_LANGUAGE_KIND;
    p->getBuffer = PRESTypePluginDefaultEndpointData_getBuffer;
    p->returnBuffer = PRESTypePluginDefaultEndpointData_returnBuffer;
    p->endpointTypeName = typeName;
    return p;
}

// Frees the record alone: its type code and type name are borrowed.
void deleteRecord(PRESTypePlugin *record) { ZUVOsapiHeap_freeStructure(record); }

// ---- Sizes --------------------------------------------------------------------------------------------

bool bodyStart(ZUVBoolean includeEncapsulation, uint16_t id, uint32_t alignment, uint32_t *start, const char *method) {
    uint32_t s = alignment;
    if (includeEncapsulation) {
        if (!isValidId(id)) {
            BUILTIN_LOG(method, ZUV_CDR_LOG_INVALID_ENCAPSULATION_ID_d, int(id));
            return false;
        }
        // The header starts on an even offset and takes four octets: an alignment of 5 becomes 6,
        // and the body begins at 10.
        s = ((s + 1u) & ~1u) + ZUV_CDR_ENCAPSULATION_HEADER_SIZE;
    }
    // An XCDR2 body has a 4-octet delimiter on a 4-octet boundary: from 10 it goes to 12, and the
    // members start at 16.
    if (isXcdr2(id)) s = align4(s) + 4;
    *start = s;
    return true;
}

// ---- Conversions ----------------------------------------------------------------------------------------

uint16_t nativeEncapsulation(DDS_Short representation) {
    return DDS_DataRepresentationQosPolicy_getNativeEncapsulation(representation);
}

bool serializeToBuffer(SerializeFunction serialize, SampleSizeFunction size, char *buffer, DDS_UnsignedLong *length,
                       const void *sample, DDS_Short representation) {
    if (length == nullptr || sample == nullptr) return false;
    const uint16_t id = nativeEncapsulation(representation);
    // This value means that the representation has no encapsulation to write.
    if (id == 0xFFFF) return false;
    StandaloneEndpoint ep;
    // A null buffer asks for the size only: the length is set to what the sample needs, header
    // included, and a size of 0 counts as failure.
    if (buffer == nullptr) {
        *length = size(ep.get(), 1, id, 0, sample);
        return *length != 0;
    }
    ZUVCdrStream s;
    // On entry the length is the buffer's capacity; on return it is the number of octets written,
    // updated even when serializing fails.
    ZUVCdrStream_init(&s, buffer, *length);
    const bool ok = serialize(ep.get(), sample, &s, 1, id, 1, nullptr) != 0;
    *length = ZUVCdrStream_getCurrentPositionOffset(&s);
    return ok;
}

DDS_ReturnCode_t toString(int32_t kind, SerializeFunction serialize, SampleSizeFunction size, const void *sample,
                          char *str, DDS_UnsignedLong *strSize, const DDS_PrintFormatProperty *property) {
    if (sample == nullptr || strSize == nullptr || property == nullptr) return DDS_RETCODE_BAD_PARAMETER;
    DDS_PrintFormat format;
    const DDS_ReturnCode_t rc = DDS_PrintFormatProperty_to_print_format(property, &format);
    if (rc != DDS_RETCODE_OK) return rc;
    DDS_UnsignedLong length = 0;
    // First pass with no buffer, to learn the size that the printing helper needs.
    if (!serializeToBuffer(serialize, size, nullptr, &length, sample, DDS_XCDR_DATA_REPRESENTATION)) {
        return DDS_RETCODE_ERROR;
    }
    return qolv::print::serializedSampleToString(
        staticTypeCode(kind), length,
        [&](char *buffer, DDS_UnsignedLong *n) {
            // Second pass into the helper's buffer. It must use the same representation as the
            // first, or the size found there would not match.
            return serializeToBuffer(serialize, size, buffer, n, sample, DDS_XCDR_DATA_REPRESENTATION);
        },
        str, strSize, format);
}

}  // namespace qolv::builtin
