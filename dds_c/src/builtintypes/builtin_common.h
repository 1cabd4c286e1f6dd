// What the four built-in data types share: their static type codes and
// the print forms of those, the endpoint size configuration, the wire
// helpers (encapsulation, delimiter header, bounded strings read into
// buffers that fit), the key hash, participant and endpoint attach, and
// the text conversion.
//
// Conventions: a size that counts a terminator (strings, keys) is the
// number of characters plus one; kUnbounded (0x7FFFFFFF) is no bound;
// maxima that cannot be bounded are 0x7FFFFBFF.  Sample buffers are heap
// blocks owned by the sample, so their capacity is known.
#ifndef DDS_C_BUILTINTYPES_BUILTIN_COMMON_H
#define DDS_C_BUILTINTYPES_BUILTIN_COMMON_H

#include <cstddef>
#include <cstdint>

#include "dds_c/dds_c_builtin_types.h"
#include "dds_c/dds_c_log.h"
#include "qolvcore/cdr_stream.h"
#include "qolvcore/log.h"
#include "qolvcore/osapi.h"
#include "qolvcore/pres_type_plugin.h"
#include "runtime/log_private.h"

namespace qolv::builtin {

using EndpointConfig = PRESTypePluginDefaultEndpointBuiltinTypeConfigData;
using ParticipantConfig = PRESTypePluginDefaultParticipantBuiltinTypeConfigData;
using EndpointData = PRESTypePluginDefaultEndpointData;

constexpr int32_t kUnbounded = PRES_TYPEPLUGIN_BUILTIN_TYPE_UNBOUNDED;
constexpr uint32_t kUnboundedSize = PRES_TYPEPLUGIN_UNBOUNDED_SERIALIZED_SIZE;

#define BUILTIN_LOG(METHOD, TEMPLATE, ...) \
    DDSLog_exception(DDS_SUBMODULE_MASK_BUILTINTYPES, METHOD, TEMPLATE, ##__VA_ARGS__)

// ---- Type codes (builtin_type_codes.cpp) ------------------------------------------------
// The static type code of a kind (PRES_TYPEPLUGIN_BUILTIN_TYPE_*).
DDS_TypeCode *staticTypeCode(int32_t kind);

// ---- Configuration --------------------------------------------------------------------------
// The configuration an endpoint data carries.
inline const EndpointConfig &configOf(PRESTypePluginEndpointData ep) {
    return *static_cast<const EndpointConfig *>(static_cast<EndpointData *>(ep)->userData);
}
// Every size unbounded: the stand-alone conversions.
extern const EndpointConfig kUnboundedConfig;

// An endpoint data on the stack for the stand-alone conversions.
struct StandaloneEndpoint {
    EndpointData data{};
    StandaloneEndpoint() { data.userData = const_cast<EndpointConfig *>(&kUnboundedConfig); }
    PRESTypePluginEndpointData get() { return &data; }
};

inline uint32_t align4(uint32_t x) { return (x + 3u) & ~3u; }
inline bool isXcdr2(uint16_t id) { return id >= 6 && id <= 11; }
inline bool isValidId(uint16_t id) { return id <= 3 || (id >= 6 && id <= 11); }

// ---- Wire helpers ---------------------------------------------------------------------------
// The header of id (6 and 7 written as 8 and 9: the types are appendable)
// with the stream's options; sets the stream's order.  A bad id or no
// room logs "cdr encapsulation".
bool writeEncapsulation(ZUVCdrStream *s, uint16_t id, const char *method);
bool readEncapsulation(ZUVCdrStream *s, const char *method);

// The delimiter header of an XCDR2 body: reserved and patched when
// writing; when reading, its end, where the stream moves after the known
// members.
struct Delimiter {
    bool active = false;
    char *lengthPosition = nullptr;
    uint32_t end = 0;
};
bool beginWriteBody(ZUVCdrStream *s, bool xcdr2, Delimiter *d);
bool endWriteBody(ZUVCdrStream *s, const Delimiter &d);
bool beginReadBody(ZUVCdrStream *s, Delimiter *d);
bool endReadBody(ZUVCdrStream *s, const Delimiter &d);

// Strings bounded by a size that counts the terminator.
bool writeString(ZUVCdrStream *s, const char *text, int32_t bound);
// Reads into *slot: the length is refused when 0, beyond the bound or
// beyond the octets left, before anything is allocated; a slot that is
// null or too small gets a new string (of the bound when bounded, else of
// the text).
bool readString(ZUVCdrStream *s, char **slot, int32_t bound);
bool skipString(ZUVCdrStream *s, int32_t bound);

// ---- Buffers ----------------------------------------------------------------------------------
// Octets a sample's heap buffer holds (0 for none).
inline size_t capacityOf(const void *buffer) { return buffer != nullptr ? ZUVOsapiHeap_probeBlockSize(buffer) : 0; }
// *slot holds at least need octets: kept when it does, else replaced by a
// new one of size octets (a string or an octet array).  The check is made
// here, in the caller (every sample read makes it); the replacement out
// of line.
bool replaceString(char **slot, size_t need, size_t size);
bool replaceOctets(DDS_Octet **slot, size_t need, size_t size);
inline bool ensureString(char **slot, size_t need, size_t size) {
    return (*slot != nullptr && capacityOf(*slot) >= need) || replaceString(slot, need, size);
}
inline bool ensureOctets(DDS_Octet **slot, size_t need, size_t size) {
    return (*slot != nullptr && capacityOf(*slot) >= need) || replaceOctets(slot, need, size);
}
void freeOctets(DDS_Octet *value);
// A size from 64-bit arithmetic, or the unbounded marker when it does not
// fit.
inline uint32_t capped(uint64_t size) { return size >= kUnboundedSize ? kUnboundedSize : uint32_t(size); }

// ---- Keys ---------------------------------------------------------------------------------------
// A key into a key holder's buffer, never beyond the key's bound.  A heap
// buffer too small is replaced; a caller's buffer of unknown size is taken
// to hold the bound (the documented contract) and refused when there is
// none.
bool putKey(char **slot, const char *key, int32_t bound);
using SerializeFunction = ZUVBoolean (*)(PRESTypePluginEndpointData, const void *, ZUVCdrStream *, ZUVBoolean, uint16_t,
                                         ZUVBoolean, void *);
using SampleSizeFunction = uint32_t (*)(PRESTypePluginEndpointData, ZUVBoolean, uint16_t, uint32_t, const void *);
// The key hash of a sample: its key serialized big-endian without header
// (into the endpoint's key-hash stream, or a buffer of its own when that
// is too small), zero-padded when the endpoint's serialized keys fit 16
// octets and this one does, else its MD5 digest.
bool keyHash(PRESTypePluginEndpointData ep, PRESKeyHash *hash, const void *sample, SerializeFunction serializeKey,
             SampleSizeFunction sampleSize, const char *method);
// The same hash of a string key written straight into a buffer on the
// stack; false (nothing logged) when the key needs the general road above:
// missing, over its bound or longer than the stack buffer.
bool stringKeyHash(PRESTypePluginEndpointData ep, PRESKeyHash *hash, const char *key);

// ---- Attach ------------------------------------------------------------------------------------
// Participant data holding the participant's configuration of kind and a
// bounded copy of the type code.
PRESTypePluginParticipantData attachParticipant(int32_t kind, const PRESTypePluginParticipantInfo *info,
                                                const ZUVCdrTypeCode *typeCode, const char *method);
void detachParticipant(PRESTypePluginParticipantData participantData);

struct EndpointFunctions {
    PRESTypePluginDefaultEndpointDataCreateSampleFunction createSample;
    PRESTypePluginDefaultEndpointDataDestroySampleFunction destroySample;
    PRESTypePluginDefaultEndpointDataCreateSampleFunction createKey;  // keyed types
    PRESTypePluginDefaultEndpointDataDestroySampleFunction destroyKey;
    PRESTypePluginGetSerializedSampleMaxSizeFunction maxSize;
    PRESTypePluginGetSerializedSampleSizeFunction size;
};
// Endpoint data carrying the endpoint's configuration, its samples (and
// keys), its key-hash stream (keyed types) and its writer pool (writers).
PRESTypePluginEndpointData attachEndpoint(int32_t kind, PRESTypePluginParticipantData participantData,
                                          const PRESTypePluginEndpointInfo *info, const EndpointFunctions &f,
                                          const char *method);
void detachEndpoint(PRESTypePluginEndpointData endpointData);

// ---- Plug-in record ------------------------------------------------------------------------------
// A zeroed record with the entries every built-in type shares (the
// default samples, keys and buffers, the identification words, the type
// code and name); null when it cannot be allocated.
PRESTypePlugin *newRecord(int32_t kind, const char *typeName, bool keyed);
void deleteRecord(PRESTypePlugin *record);

// ---- Sizes -----------------------------------------------------------------------------------------
// The position of the members: after the header (when included) and the
// delimiter header (XCDR2), counted from the alignment; false for an
// invalid id (logged).
bool bodyStart(ZUVBoolean includeEncapsulation, uint16_t id, uint32_t alignment, uint32_t *start, const char *method);

// ---- Conversions -----------------------------------------------------------------------------------
// The encapsulation of a data representation; 0xFFFF when none.
uint16_t nativeEncapsulation(DDS_Short representation);
// To a buffer (null: only the size) with a stand-alone endpoint.
bool serializeToBuffer(SerializeFunction serialize, SampleSizeFunction size, char *buffer, DDS_UnsignedLong *length,
                       const void *sample, DDS_Short representation);
// Checks the sample by sizing it (the size operation logs what is wrong),
// then writes its text.
DDS_ReturnCode_t toString(int32_t kind, SerializeFunction serialize, SampleSizeFunction size, const void *sample,
                          char *str, DDS_UnsignedLong *strSize, const DDS_PrintFormatProperty *property);

}  // namespace qolv::builtin

#endif
