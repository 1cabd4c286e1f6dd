// Key serialization and endpoint properties of the built-in topic type
// plug-ins.
#include "builtin/builtin_key_plugin.h"

#include <cstring>

#include "dds_c/dds_c_log.h"
#include "qolvcore/log.h"
#include "qolvcore/reda_string.h"
#include "runtime/log_private.h"

#define SUBMODULE DDS_SUBMODULE_MASK_BUILTIN

namespace qolv::builtin {
namespace {

constexpr uint32_t kHeaderSize = 4;

bool hostIsBigEndian() {
    const uint16_t probe = 1;
    uint8_t first = 0;
    std::memcpy(&first, &probe, 1);
    return first == 0;
}

bool acceptedEncapsulation(uint16_t id) { return id <= 3 || (id >= 6 && id <= 11); }

void writeShort(ZUVCdrStream *stream, uint16_t value) {
    stream->currentPosition[0] = static_cast<char>(value >> 8);
    stream->currentPosition[1] = static_cast<char>(value & 0xffu);
    stream->currentPosition += 2;
}

uint16_t readShort(ZUVCdrStream *stream) {
    const auto *p = reinterpret_cast<const uint8_t *>(stream->currentPosition);
    stream->currentPosition += 2;
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

}  // namespace

uint32_t serializedKeyMaxSize(ZUVBoolean includeEncapsulation, uint32_t currentAlignment) {
    if (!includeEncapsulation) return kKeySize;
    return (currentAlignment % 2) + kHeaderSize + kKeySize;
}

ZUVBoolean serializeKey(const void *key, ZUVCdrStream *stream, ZUVBoolean serializeEncapsulation,
                        ZUVBoolean serializeKeyOctets) {
    if (serializeEncapsulation) {
        if (ZUVCdrStream_getRemainder(stream) < kHeaderSize) return 0;
        writeShort(stream, stream->encapsulationKind == 0xFFFFu ? 0 : stream->encapsulationKind);
        writeShort(stream, stream->encapsulationOptions);
        ZUVCdrStream_setAlignmentOrigin(stream);
    }
    if (serializeKeyOctets) {
        if (ZUVCdrStream_getRemainder(stream) < kKeySize) return 0;
        std::memcpy(stream->currentPosition, key, kKeySize);
        stream->currentPosition += kKeySize;
    }
    return 1;
}

ZUVBoolean deserializeKey(void *key, ZUVCdrStream *stream, ZUVBoolean deserializeEncapsulation,
                          ZUVBoolean deserializeKeyOctets) {
    if (deserializeEncapsulation) {
        if (ZUVCdrStream_getRemainder(stream) < kHeaderSize) return 0;
        const uint16_t id = readShort(stream);
        const uint16_t options = readShort(stream);
        if (!acceptedEncapsulation(id)) return 0;
        stream->encapsulationKind = id;
        stream->encapsulationOptions = options;
        stream->bigEndian = id % 2 == 0 ? 1 : 0;
        stream->needByteSwap = (stream->bigEndian != 0) != hostIsBigEndian() ? 1 : 0;
        ZUVCdrStream_setAlignmentOrigin(stream);
    }
    if (deserializeKeyOctets) {
        if (ZUVCdrStream_getRemainder(stream) < kKeySize) return 0;
        std::memcpy(key, stream->currentPosition, kKeySize);
        stream->currentPosition += kKeySize;
    }
    return 1;
}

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
    if (!REDAString_strToBoolean(text, &simple)) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_INVALID_s, "plug-in mode property value");
        return false;
    }
    *usePools = simple == 0;
    return true;
}

}  // namespace qolv::builtin
