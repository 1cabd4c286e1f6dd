// Key serialization and endpoint properties of the built-in topic type
// plug-ins.
#include "builtin/builtin_key_plugin.h"

#include <cstring>

#include "dds_c/dds_c_log.h"
#include "dds_c/dds_c_builtin_topic_key.h"
#include "qolvcore/log.h"
#include "qolvcore/osapi.h"
#include "qolvcore/reda_string.h"
#include "runtime/log_private.h"

// Moves the 16-octet key of a built-in sample into and out of a CDR stream and fills a plug-in
// record with the callbacks around it. Once fillCommonCallbacks has run, calls through the record
// reach the private functions here: those for samples and key loans unwrap the endpoint data and
// go on to the default implementation, while the key callbacks drop the arguments they don't need
// and call serializeKey or deserializeKey. Serializing a whole sample answers failure or size 0.
// The property readers at the end work on the endpoint's property list alone and share no state
// with the rest.
#define SUBMODULE DDS_SUBMODULE_MASK_BUILTIN

namespace qolv::builtin {
namespace {

constexpr uint32_t kHeaderSize = 4;

// Looks at the lowest-addressed octet of the number 1: a little-endian host stores 01 00 and gives
// 1, a big-endian host stores 00 01 and gives 0.
bool hostIsBigEndian() {
    const uint16_t probe = 1;
    uint8_t first = 0;
    std::memcpy(&first, &probe, 1);
    return first == 0;
}

// Refuses 4, 5 and everything above 11.
bool acceptedEncapsulation(uint16_t id) { return id <= 3 || (id >= 6 && id <= 11); }

// Shifts rather than copies, so the order is the same on every host: 0x0102 goes out as 01 then
// 02. Room is not checked here; the caller must have made sure of it.
void writeShort(ZUVCdrStream *stream, uint16_t value) {
    stream->currentPosition[0] = static_cast<char>(value >> 8);
    stream->currentPosition[1] = static_cast<char>(value & 0xffu);
    stream->currentPosition += 2;
}

uint16_t readShort(ZUVCdrStream *stream) {
    // Read as unsigned octets, because a plain char may be signed and a value from 0x80 up would
    // spoil the high octet when the two are combined.
    const auto *p = reinterpret_cast<const uint8_t *>(stream->currentPosition);
    stream->currentPosition += 2;
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// Relies on the endpoint data starting with a pointer to the default endpoint data; a plug-in that
// puts another member first breaks each callback that goes through here.
void *defaultOf(PRESTypePluginEndpointData endpointData) { return *static_cast<void **>(endpointData); }

void *createSample(PRESTypePluginEndpointData endpointData) {
    return PRESTypePluginDefaultEndpointData_createSample(defaultOf(endpointData));
}

void destroySample(PRESTypePluginEndpointData endpointData, void *sample) {
    PRESTypePluginDefaultEndpointData_deleteSample(defaultOf(endpointData), sample);
}

void *getSample(PRESTypePluginEndpointData endpointData, void *handle) {
    void *sample = PRESTypePluginDefaultEndpointData_getSample(defaultOf(endpointData), handle);
    // The failure is only logged; the null still goes back, so the caller has to test for it.
    if (sample == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_BuiltinTopicDataPlugin_getSample", ZUV_LOG_CREATION_FAILURE_s, "sample");
    }
    return sample;
}

void *getKey(PRESTypePluginEndpointData endpointData, void *handle) {
    return PRESTypePluginDefaultEndpointData_getKey(defaultOf(endpointData), handle);
}

void returnKey(PRESTypePluginEndpointData endpointData, void *key, void *handle) {
    PRESTypePluginDefaultEndpointData_returnKey(defaultOf(endpointData), key, handle);
}

// Reads the instance as a bare key, which holds because the key is the first member of every
// sample. The encapsulation argument has no influence on the hash.
ZUVBoolean instanceToKeyHash(PRESTypePluginEndpointData, PRESKeyHash *keyHash, const void *instance, uint16_t) {
    DDS_BuiltinTopicKey_to_mig_rtps_keyHashI(static_cast<const DDS_BuiltinTopicKey_t *>(instance), keyHash);
    return 1;
}

ZUVBoolean serializedSampleToKeyHash(PRESTypePluginEndpointData, ZUVCdrStream *, PRESKeyHash *, ZUVBoolean, void *) {
    return 0;
}

ZUVBoolean serializeSample(PRESTypePluginEndpointData, const void *, ZUVCdrStream *, ZUVBoolean, uint16_t, ZUVBoolean,
                           void *) {
    return 0;
}

ZUVBoolean deserializeSample(PRESTypePluginEndpointData, void **, ZUVBoolean *, ZUVCdrStream *, ZUVBoolean, ZUVBoolean,
                             void *) {
    return 0;
}

int32_t getKeyKind(void) { return PRES_TYPEPLUGIN_USER_KEY; }

uint32_t keyMaxSize(PRESTypePluginEndpointData, ZUVBoolean includeEncapsulation, uint16_t, uint32_t alignment) {
    return serializedKeyMaxSize(includeEncapsulation, alignment);
}

// Serves both directions, instance to key and key to instance, since the key lies at the front of
// the sample. Copying into an instance changes its first 16 octets and leaves its other members
// alone.
ZUVBoolean copyKey(PRESTypePluginEndpointData, void *dst, const void *src) {
    std::memcpy(dst, src, kKeySize);
    return 1;
}

ZUVBoolean serializeKeyCallback(PRESTypePluginEndpointData, const void *sample, ZUVCdrStream *stream,
                                ZUVBoolean serializeEncapsulation, uint16_t, ZUVBoolean serializeKeyOctets, void *) {
    return serializeKey(sample, stream, serializeEncapsulation, serializeKeyOctets);
}

ZUVBoolean deserializeKeySample(PRESTypePluginEndpointData, void *sample, ZUVCdrStream *stream,
                                ZUVBoolean deserializeEncapsulation, ZUVBoolean deserializeKeyOctets, void *) {
    return deserializeKey(sample, stream, deserializeEncapsulation, deserializeKeyOctets);
}

ZUVBoolean deserializeKeyCallback(PRESTypePluginEndpointData endpointData, void **sample, ZUVBoolean *,
                                  ZUVCdrStream *stream, ZUVBoolean deserializeEncapsulation,
                                  ZUVBoolean deserializeKeyOctets, void *qos) {
    // Nothing is allocated here: the caller must pass a sample that already exists, and its
    // storage receives the key.
    if (sample == nullptr || *sample == nullptr) return 0;
    return deserializeKeySample(endpointData, *sample, stream, deserializeEncapsulation, deserializeKeyOctets, qos);
}

}  // namespace

uint32_t serializedSampleMaxSize(PRESTypePluginEndpointData, ZUVBoolean, uint16_t, uint32_t) { return 0; }

uint32_t serializedSampleSize(PRESTypePluginEndpointData, ZUVBoolean, uint16_t, uint32_t, const void *) { return 0; }

// On failure *key is left as it was, so only a true answer makes it usable. The key's octets are
// not set here.
ZUVBoolean createKey(void **key, void *) {
    DDS_BuiltinTopicKey_t *made = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&made, DDS_BuiltinTopicKey_t)) return 0;
    *key = made;
    return 1;
}

void destroyKey(void **key, void *) {
    ZUVOsapiHeap_freeStructure(*key);
    *key = nullptr;
}

void fillCommonCallbacks(PRESTypePlugin *plugin, const char *typeName) {
    plugin->createSample = createSample;
    plugin->destroySample = destroySample;
    plugin->instanceToKeyHash = instanceToKeyHash;
    plugin->keyHashKeepsNoState = ZUV_TRUE;  // the key is the hash
    plugin->serializedSampleToKeyHash = serializedSampleToKeyHash;
    plugin->serialize = serializeSample;
    plugin->deserialize = deserializeSample;
    plugin->getSample = getSample;
    plugin->getSerializedSampleMaxSize = serializedSampleMaxSize;
    // The minimum shares the function of the maximum, as both are 0 for samples without a
    // serialized form.
    plugin->getSerializedSampleMinSize = serializedSampleMaxSize;
    plugin->getSerializedSampleSize = serializedSampleSize;
    plugin->getKeyKind = getKeyKind;
    plugin->getKey = getKey;
    plugin->returnKey = returnKey;
    plugin->getSerializedKeyMaxSize = keyMaxSize;
    plugin->instanceToKey = copyKey;
    plugin->keyToInstance = copyKey;
    plugin->serializeKey = serializeKeyCallback;
    plugin->deserializeKey = deserializeKeyCallback;
    plugin->deserializeKeySample = deserializeKeySample;
    plugin->typeCode = nullptr;
    plugin->version = PRES_TYPEPLUGIN_VERSION;
    plugin->languageKind = PRES_TYPEPLUGIN_LANGUAGE_KIND;
    plugin->getBuffer = PRESTypePluginDefaultEndpointData_getBuffer;
    plugin->returnBuffer = PRESTypePluginDefaultEndpointData_returnBuffer;
    plugin->endpointTypeName = typeName;
}

// The header starts on an even offset, so an odd alignment costs one octet of padding: alignment 5
// gives 1 + 4 + 16 = 21, alignment 8 gives 20. Without a header the key needs no alignment and the
// answer is 16.
uint32_t serializedKeyMaxSize(ZUVBoolean includeEncapsulation, uint32_t currentAlignment) {
    if (!includeEncapsulation) return kKeySize;
    return (currentAlignment % 2) + kHeaderSize + kKeySize;
}

ZUVBoolean serializeKey(const void *key, ZUVCdrStream *stream, ZUVBoolean serializeEncapsulation,
                        ZUVBoolean serializeKeyOctets) {
    char *previousOrigin = nullptr;
    if (serializeEncapsulation) {
        // Room for the whole header is checked before the first write, so a stream that is too
        // short is left untouched.
        if (ZUVCdrStream_getRemainder(stream) < kHeaderSize) return 0;
        // A kind of 0xFFFF is not written as such but goes out as identifier 0.
        writeShort(stream, stream->encapsulationKind == 0xFFFFu ? 0 : stream->encapsulationKind);
        writeShort(stream, stream->encapsulationOptions);
        previousOrigin = ZUVCdrStream_setAlignmentOrigin(stream);
    }
    if (serializeKeyOctets) {
        if (ZUVCdrStream_getRemainder(stream) < kKeySize) return 0;
        std::memcpy(stream->currentPosition, key, kKeySize);
        stream->currentPosition += kKeySize;
    }
    // The header's alignment origin holds for the key alone.
    if (previousOrigin != nullptr) ZUVCdrStream_resetAlignment(stream, previousOrigin);
    return 1;
}

ZUVBoolean deserializeKey(void *key, ZUVCdrStream *stream, ZUVBoolean deserializeEncapsulation,
                          ZUVBoolean deserializeKeyOctets) {
    if (deserializeEncapsulation) {
        if (ZUVCdrStream_getRemainder(stream) < kHeaderSize) return 0;
        // Both header fields are consumed before the identifier is judged, so a refused one still
        // leaves the position 4 octets further on. The stream's own encapsulation fields change
        // only after acceptance.
        const uint16_t id = readShort(stream);
        const uint16_t options = readShort(stream);
        if (!acceptedEncapsulation(id)) return 0;
        stream->encapsulationKind = id;
        stream->encapsulationOptions = options;
        // Even identifiers are big-endian: 0 on a little-endian host sets bigEndian and
        // needByteSwap to 1, while 1 on the same host sets both to 0.
        stream->bigEndian = id % 2 == 0 ? 1 : 0;
        stream->needByteSwap = (stream->bigEndian != 0) != hostIsBigEndian() ? 1 : 0;
        ZUVCdrStream_setAlignmentOrigin(stream);
    }
    if (deserializeKeyOctets) {
        if (ZUVCdrStream_getRemainder(stream) < kKeySize) return 0;
        // Copied without swapping even when needByteSwap is set, since the key is a row of octets
        // and not a number.
        std::memcpy(key, stream->currentPosition, kKeySize);
        stream->currentPosition += kKeySize;
    }
    return 1;
}

// The first entry with the name wins and nameless entries are skipped. Null stands both for an
// absent property and for one with a null value. The text still belongs to the list and must not
// be freed.
const char *findProperty(const PRESSequenceProperty *properties, const char *name) {
    if (properties == nullptr || properties->element == nullptr) return nullptr;
    for (uint32_t i = 0; i < properties->length; ++i) {
        const PRESProperty &p = properties->element[i];
        if (p.name != nullptr && std::strcmp(p.name, name) == 0) return p.value;
    }
    return nullptr;
}

bool readLimit(const PRESSequenceProperty *properties, const char *name, const char *member, int32_t *value,
               const char *method) {
    *value = 0;
    const char *text = findProperty(properties, name);
    // An absent property succeeds with the 0 set above, so the caller can't tell it from an
    // explicit "0".
    if (text == nullptr) return true;
    if (REDAString_strToLong(text, value)) return true;
    DDSLog_exception(SUBMODULE, method, ZUV_LOG_PARSER_NUMERIC_CONVERSION_FAILURE_ss, member, text);
    return false;
}

bool readUsePools(const PRESSequenceProperty *properties, bool *usePools, const char *method) {
    *usePools = true;
    const char *text = findProperty(properties, "dds.builtin.discovery.is_simple_plugin");
    if (text == nullptr) return true;
    int simple = 0;
    // When the text does not parse, *usePools still holds the true set at the start; only the
    // return value tells of the failure.
    if (!REDAString_strToBoolean(text, &simple)) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_INVALID_s, "plug-in mode property value");
        return false;
    }
    *usePools = simple == 0;
    return true;
}

}  // namespace qolv::builtin
