// Size configuration of the built-in data types, read from the
// participant's and the endpoint's properties.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "qolvcore/pres_type_plugin.h"

namespace {

// Turns size properties into the limits of four built-in types: string, octets and their keyed
// forms. The participant step runs first and settles maximum and allocation sizes. The endpoint
// step takes that result as its base and may change only the allocation sizes, within the
// participant's maximums. Both look properties up by a name built from the type's word, and both
// fail on a malformed or out-of-range number instead of falling back to a default.
constexpr int32_t kUnbounded = PRES_TYPEPLUGIN_BUILTIN_TYPE_UNBOUNDED;

// The word becomes the middle part of the property name. Null marks an unknown kind, which both
// initializers refuse before a name is built from it.
const char *typeWord(int32_t kind) {
    switch (kind) {
        case PRES_TYPEPLUGIN_BUILTIN_TYPE_STRING: return "string";
        case PRES_TYPEPLUGIN_BUILTIN_TYPE_OCTETS: return "octets";
        case PRES_TYPEPLUGIN_BUILTIN_TYPE_KEYED_STRING: return "keyed_string";
        case PRES_TYPEPLUGIN_BUILTIN_TYPE_KEYED_OCTETS: return "keyed_octets";
        default: return nullptr;
    }
}

bool keyed(int32_t kind) {
    return kind == PRES_TYPEPLUGIN_BUILTIN_TYPE_KEYED_STRING || kind == PRES_TYPEPLUGIN_BUILTIN_TYPE_KEYED_OCTETS;
}

bool strings(int32_t kind) {
    return kind == PRES_TYPEPLUGIN_BUILTIN_TYPE_STRING || kind == PRES_TYPEPLUGIN_BUILTIN_TYPE_KEYED_STRING;
}

// The first entry with the name wins over later duplicates. An entry with a null value reads as
// absent.
const char *lookup(const PRESSequenceProperty *properties, const std::string &name) {
    if (properties == nullptr || properties->element == nullptr) return nullptr;
    for (uint32_t i = 0; i < properties->length; ++i) {
        const PRESProperty &p = properties->element[i];
        if (p.name != nullptr && name == p.name) return p.value;
    }
    return nullptr;
}

// kAbsent and kInvalid both leave the output as it was, so a caller stores its default there
// first; only kInvalid makes initialization fail.
enum class Read { kAbsent, kValue, kInvalid };

// A size property: a decimal number from 0 (1 for sizes that count a
// terminator) to 2147483647, or -1 for unbounded.
Read readSize(const PRESSequenceProperty *properties, int32_t kind, const char *field, int32_t minimum, int32_t *out) {
    const char *text = lookup(properties, std::string("dds.builtin_type.") + typeWord(kind) + "." + field);
    if (text == nullptr) return Read::kAbsent;
    // strtoll sets errno on overflow but does not clear it on success, so a stale value would
    // reject a good number.
    errno = 0;
    char *end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    // Refuses text without digits, trailing characters such as "12k", and numbers too large for
    // long long.
    if (end == text || *end != '\0' || errno != 0) return Read::kInvalid;
    // Tested before the minimum, which would otherwise refuse -1.
    if (v == -1 || v == kUnbounded) {
        *out = kUnbounded;
        return Read::kValue;
    }
    if (v < minimum || v > kUnbounded) return Read::kInvalid;
    *out = int32_t(v);
    return Read::kValue;
}

// An allocation size from the list, else the default; never above the
// maximum.
bool allocation(const PRESSequenceProperty *properties, int32_t kind, const char *field, int32_t minimum,
                int32_t fallback, int32_t maximum, int32_t *out) {
    int32_t v = fallback;
    // An absent property leaves the fallback in v. With a maximum of 100, a request for 500 or for
    // -1 (unbounded) ends as 100.
    if (readSize(properties, kind, field, minimum, &v) == Read::kInvalid) return false;
    *out = v > maximum ? maximum : v;
    return true;
}

}  // namespace

extern "C" {

ZUVBoolean PRESTypePluginDefaultParticipantBuiltinTypeConfigData_initialize(
    PRESTypePluginDefaultParticipantBuiltinTypeConfigData *config, int32_t kind,
    const PRESTypePluginParticipantInfo *participantInfo) {
    if (config == nullptr || typeWord(kind) == nullptr) return ZUV_FALSE;
    const PRESSequenceProperty *props = participantInfo != nullptr ? participantInfo->properties : nullptr;
    // Built aside and copied only at the end, so a failure leaves the caller's config untouched.
    PRESTypePluginDefaultParticipantBuiltinTypeConfigData c{};
    c.kind = kind;
    // Sizes of strings count their terminator: at least 1.
    const int32_t valueMinimum = strings(kind) ? 1 : 0;
    c.maxSize = PRES_TYPEPLUGIN_BUILTIN_TYPE_DEFAULT_MAX_SIZE;
    if (readSize(props, kind, "max_size", valueMinimum, &c.maxSize) == Read::kInvalid) return ZUV_FALSE;
    if (!allocation(props, kind, "alloc_size", valueMinimum, c.maxSize, c.maxSize, &c.allocSize)) {
        return ZUV_FALSE;
    }
    if (keyed(kind)) {
        c.maxKeySize = PRES_TYPEPLUGIN_BUILTIN_TYPE_DEFAULT_MAX_KEY_SIZE;
        if (readSize(props, kind, "max_key_size", 1, &c.maxKeySize) == Read::kInvalid) return ZUV_FALSE;
        if (!allocation(props, kind, "alloc_key_size", 1, c.maxKeySize, c.maxKeySize, &c.allocKeySize)) {
            return ZUV_FALSE;
        }
    }
    // Read from the caller's config, so that field must be set before the call.
    c.typeCode = config->typeCode;  // the plug-in's, kept across
    *config = c;
    return ZUV_TRUE;
}

ZUVBoolean PRESTypePluginDefaultEndpointBuiltinTypeConfigData_initialize(
    PRESTypePluginDefaultEndpointBuiltinTypeConfigData *config, int32_t kind,
    const PRESTypePluginDefaultParticipantBuiltinTypeConfigData *participantConfig,
    const PRESTypePluginEndpointInfo *endpointInfo) {
    if (config == nullptr || participantConfig == nullptr || typeWord(kind) == nullptr) return ZUV_FALSE;
    const PRESSequenceProperty *props = endpointInfo != nullptr ? endpointInfo->properties : nullptr;
    const int32_t valueMinimum = strings(kind) ? 1 : 0;
    PRESTypePluginDefaultEndpointBuiltinTypeConfigData c{};
    c.maxSize = participantConfig->maxSize;
    // Without its own alloc_size the endpoint inherits the participant's.
    if (!allocation(props, kind, "alloc_size", valueMinimum, participantConfig->allocSize, c.maxSize, &c.allocSize)) {
        return ZUV_FALSE;
    }
    c.maxSerializedKeySize = 0;
    if (keyed(kind)) {
        if (!allocation(props, kind, "alloc_key_size", 1, participantConfig->allocKeySize,
                        participantConfig->maxKeySize, &c.allocKeySize)) {
            return ZUV_FALSE;
        }
        constexpr int32_t kUnboundedSize = int32_t(PRES_TYPEPLUGIN_UNBOUNDED_SERIALIZED_SIZE);
        // Compared before adding, so the sum cannot overflow: an allocKeySize of 1024 gives 1028,
        // while one near the limit gives the unbounded size.
        c.maxSerializedKeySize = c.allocKeySize > kUnboundedSize - 4 ? kUnboundedSize : 4 + c.allocKeySize;
    }
    *config = c;
    return ZUV_TRUE;
}

}  // extern "C"
