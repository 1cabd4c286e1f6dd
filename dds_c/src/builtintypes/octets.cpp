// The octets and keyed-octets samples and their plug-in support.
#include <cstring>

#include "builtintypes/builtin_common.h"
#include "dds_c/dds_c_string.h"
#include "qolvcore/cdr_print.h"
#include "qolvcore/osapi.h"

using namespace qolv::builtin;

namespace {

template <typename T>
T *allocateRecord(const char *typeName, const char *method) {
    void *p = nullptr;
    if (!ZUVOsapiHeap_reallocateMemoryInternal(&p, sizeof(T), -1, 0, 0, method, ZUV_OSAPI_HEAP_KIND_STRUCTURE,
                                               typeName)) {
        return nullptr;
    }
    return static_cast<T *>(p);
}

// A value of size octets (none for 0), or null when it cannot be made.
bool allocateValue(DDS_Octet **value, DDS_Long size) {
    *value = nullptr;
    return size <= 0 || ZUVOsapiHeap_allocateArray(value, size, DDS_Octet);
}

// ---- The shared steps of both records ------------------------------------------------------

bool initializeValueWithSize(DDS_Long *length, DDS_Octet **value, DDS_Long size, const char *method) {
    *length = 0;
    if (!allocateValue(value, size)) {
        BUILTIN_LOG(method, DDS_LOG_OUT_OF_RESOURCES_s, "sample value");
        return false;
    }
    return true;
}

// The value part of a copy: the destination's buffer must hold the
// source's octets.  Nothing is changed when it does not.
bool valueFits(const DDS_Octet *dstValue, DDS_Long length, const DDS_Octet *srcValue) {
    if (length < 0) return false;
    if (length == 0) return true;
    return srcValue != nullptr && dstValue != nullptr && capacityOf(dstValue) >= size_t(length);
}

void copyValue(DDS_Long *dstLength, DDS_Octet *dstValue, DDS_Long length, const DDS_Octet *srcValue) {
    *dstLength = length;
    if (length > 0) std::memmove(dstValue, srcValue, size_t(length));
}

void printValue(DDS_Long length, const DDS_Octet *value, uint32_t indent) {
    if (value == nullptr) {
        ZUVCdrType_printString(nullptr, "value", indent);
    } else {
        ZUVCdrType_printArray(value, length > 0 ? uint32_t(length) : 0, 1, ZUVCdrType_printOctet, "value", indent);
    }
}

}  // namespace

extern "C" {

// ---- DDS_Octets ------------------------------------------------------------------------------

DDS_Boolean DDS_Octets_initialize(DDS_Octets *self) {
    if (self == nullptr) {
        BUILTIN_LOG("DDS_Octets_initialize", DDS_LOG_INITIALIZE_FAILURE_s, "sample");
        return DDS_BOOLEAN_FALSE;
    }
    self->length = 0;
    self->value = nullptr;
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_Octets_initialize_ex(DDS_Octets *self, DDS_Boolean, DDS_Boolean) { return DDS_Octets_initialize(self); }

DDS_Boolean DDS_Octets_initialize_w_params(DDS_Octets *self, const DDS_TypeAllocationParams_t *) {
    return DDS_Octets_initialize(self);
}

DDS_Boolean DDS_Octets_initialize_w_size_ex(DDS_Octets *self, DDS_Long size) {
    const char *const METHOD = "DDS_Octets_initialize_w_size_ex";
    if (self == nullptr) {
        BUILTIN_LOG(METHOD, DDS_LOG_INITIALIZE_FAILURE_s, "sample");
        return DDS_BOOLEAN_FALSE;
    }
    if (size < 0) {
        BUILTIN_LOG(METHOD, ZUV_LOG_ANY_s, "size must be greater or equal than 0");
        return DDS_BOOLEAN_FALSE;
    }
    return initializeValueWithSize(&self->length, &self->value, size, METHOD) ? DDS_BOOLEAN_TRUE
                                                                               : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_Octets_initialize_w_size(DDS_Octets *self, DDS_Long size) {
    return DDS_Octets_initialize_w_size_ex(self, size);
}

DDS_Boolean DDS_Octets_initialize_exI(DDS_Octets *self, DDS_Boolean, DDS_Boolean, const EndpointConfig *config) {
    const char *const METHOD = "DDS_Octets_initialize_exI";
    if (self == nullptr || config == nullptr) {
        BUILTIN_LOG(METHOD, DDS_LOG_INITIALIZE_FAILURE_s, "sample");
        return DDS_BOOLEAN_FALSE;
    }
    const DDS_Long size = config->allocSize == kUnbounded ? 0 : config->allocSize;
    return initializeValueWithSize(&self->length, &self->value, size, METHOD) ? DDS_BOOLEAN_TRUE
                                                                               : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_Octets_initializeI(DDS_Octets *self, const EndpointConfig *config) {
    return DDS_Octets_initialize_exI(self, DDS_BOOLEAN_FALSE, DDS_BOOLEAN_FALSE, config);
}

void DDS_Octets_finalize(DDS_Octets *self) {
    if (self == nullptr) return;
    freeOctets(self->value);
    self->value = nullptr;
}

void DDS_Octets_finalize_ex(DDS_Octets *self, DDS_Boolean) { DDS_Octets_finalize(self); }
void DDS_Octets_finalize_w_params(DDS_Octets *self, const DDS_TypeDeallocationParams_t *) {
    DDS_Octets_finalize(self);
}

DDS_Boolean DDS_Octets_copy(DDS_Octets *dst, const DDS_Octets *src) {
    if (dst == nullptr || src == nullptr || !valueFits(dst->value, src->length, src->value)) {
        BUILTIN_LOG("DDS_Octets_copy", DDS_LOG_COPY_FAILURE_s, "sample");
        return DDS_BOOLEAN_FALSE;
    }
    copyValue(&dst->length, dst->value, src->length, src->value);
    return DDS_BOOLEAN_TRUE;
}

// ---- DDS_KeyedOctets ------------------------------------------------------------------------

DDS_Boolean DDS_KeyedOctets_initialize(DDS_KeyedOctets *self) {
    if (self == nullptr) {
        BUILTIN_LOG("DDS_KeyedOctets_initialize", DDS_LOG_INITIALIZE_FAILURE_s, "sample");
        return DDS_BOOLEAN_FALSE;
    }
    self->key = nullptr;
    self->length = 0;
    self->value = nullptr;
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_KeyedOctets_initialize_ex(DDS_KeyedOctets *self, DDS_Boolean, DDS_Boolean) {
    return DDS_KeyedOctets_initialize(self);
}

DDS_Boolean DDS_KeyedOctets_initialize_w_params(DDS_KeyedOctets *self, const DDS_TypeAllocationParams_t *) {
    return DDS_KeyedOctets_initialize(self);
}

DDS_Boolean DDS_KeyedOctets_initialize_w_size_ex(DDS_KeyedOctets *self, DDS_Long key_size, DDS_Long size) {
    const char *const METHOD = "DDS_KeyedOctets_initialize_w_size_ex";
    if (self == nullptr) {
        BUILTIN_LOG(METHOD, DDS_LOG_INITIALIZE_FAILURE_s, "sample");
        return DDS_BOOLEAN_FALSE;
    }
    if (key_size < 1) {
        BUILTIN_LOG(METHOD, ZUV_LOG_ANY_s, "key_size must be greater than 0");
        return DDS_BOOLEAN_FALSE;
    }
    if (size < 0) {
        BUILTIN_LOG(METHOD, ZUV_LOG_ANY_s, "size must be greater or equal than 0");
        return DDS_BOOLEAN_FALSE;
    }
    self->key = DDS_String_alloc(size_t(key_size) - 1);
    if (self->key == nullptr) {
        BUILTIN_LOG(METHOD, DDS_LOG_OUT_OF_RESOURCES_s, "sample key");
        return DDS_BOOLEAN_FALSE;
    }
    if (!initializeValueWithSize(&self->length, &self->value, size, METHOD)) {
        DDS_String_free(self->key);
        self->key = nullptr;
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_KeyedOctets_initialize_w_size(DDS_KeyedOctets *self, DDS_Long key_size, DDS_Long size) {
    return DDS_KeyedOctets_initialize_w_size_ex(self, key_size, size);
}

DDS_Boolean DDS_KeyedOctets_initialize_exI(DDS_KeyedOctets *self, DDS_Boolean, DDS_Boolean,
                                           const EndpointConfig *config) {
    const char *const METHOD = "DDS_KeyedOctets_initialize_exI";
    if (self == nullptr || config == nullptr) {
        BUILTIN_LOG(METHOD, DDS_LOG_INITIALIZE_FAILURE_s, "sample");
        return DDS_BOOLEAN_FALSE;
    }
    self->key = nullptr;
    if (config->allocKeySize != kUnbounded) {
        self->key = DDS_String_alloc(size_t(config->allocKeySize) - 1);
        if (self->key == nullptr) {
            BUILTIN_LOG(METHOD, DDS_LOG_OUT_OF_RESOURCES_s, "sample key");
            return DDS_BOOLEAN_FALSE;
        }
    }
    const DDS_Long size = config->allocSize == kUnbounded ? 0 : config->allocSize;
    if (!initializeValueWithSize(&self->length, &self->value, size, METHOD)) {
        DDS_String_free(self->key);
        self->key = nullptr;
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_KeyedOctets_initializeI(DDS_KeyedOctets *self, const EndpointConfig *config) {
    return DDS_KeyedOctets_initialize_exI(self, DDS_BOOLEAN_FALSE, DDS_BOOLEAN_FALSE, config);
}

void DDS_KeyedOctets_finalize(DDS_KeyedOctets *self) {
    if (self == nullptr) return;
    DDS_String_free(self->key);
    self->key = nullptr;
    freeOctets(self->value);
    self->value = nullptr;
}

void DDS_KeyedOctets_finalize_ex(DDS_KeyedOctets *self, DDS_Boolean) { DDS_KeyedOctets_finalize(self); }
void DDS_KeyedOctets_finalize_w_params(DDS_KeyedOctets *self, const DDS_TypeDeallocationParams_t *) {
    DDS_KeyedOctets_finalize(self);
}

DDS_Boolean DDS_KeyedOctets_copy(DDS_KeyedOctets *dst, const DDS_KeyedOctets *src) {
    // Everything is checked before anything is written.
    if (dst == nullptr || src == nullptr || dst->key == nullptr || src->key == nullptr ||
        capacityOf(dst->key) < std::strlen(src->key) + 1 || !valueFits(dst->value, src->length, src->value)) {
        BUILTIN_LOG("DDS_KeyedOctets_copy", DDS_LOG_COPY_FAILURE_s, "sample");
        return DDS_BOOLEAN_FALSE;
    }
    if (dst->key != src->key) std::strcpy(dst->key, src->key);
    copyValue(&dst->length, dst->value, src->length, src->value);
    return DDS_BOOLEAN_TRUE;
}

}  // extern "C"

// ---- Plug-in support (both types) ---------------------------------------------------------------

#define BUILTIN_OCTETS_SUPPORT(T, KEYHOLDER)                                                                \
    extern "C" {                                                                                            \
    T *T##PluginSupport_create_data(void) {                                                                \
        T *s = allocateRecord<T>(#T, #T "PluginSupport_create_data");                                      \
        if (s == nullptr) {                                                                                 \
            BUILTIN_LOG(#T "PluginSupport_create_data", DDS_LOG_OUT_OF_RESOURCES_s, "sample");              \
            return nullptr;                                                                                 \
        }                                                                                                   \
        T##_initialize(s);                                                                                  \
        return s;                                                                                           \
    }                                                                                                       \
    T *T##PluginSupport_create_data_ex(DDS_Boolean) { return T##PluginSupport_create_data(); }             \
    T *T##PluginSupport_create_data_w_params(const DDS_TypeAllocationParams_t *p) {                        \
        return p != nullptr ? T##PluginSupport_create_data() : nullptr;                                     \
    }                                                                                                       \
    void T##PluginSupport_destroy_data(T *s) {                                                              \
        if (s == nullptr) return;                                                                           \
        T##_finalize(s);                                                                                    \
        ZUVOsapiHeap_freeStructure(s);                                                                      \
    }                                                                                                       \
    void T##PluginSupport_destroy_data_ex(T *s, DDS_Boolean) { T##PluginSupport_destroy_data(s); }         \
    void T##PluginSupport_destroy_data_w_params(T *s, const DDS_TypeDeallocationParams_t *) {               \
        T##PluginSupport_destroy_data(s);                                                                   \
    }                                                                                                       \
    T *T##PluginSupport_create_data_exI(const EndpointConfig *config) {                                     \
        T *s = allocateRecord<T>(#T, #T "PluginSupport_create_data_exI");                                  \
        if (s == nullptr) {                                                                                 \
            BUILTIN_LOG(#T "PluginSupport_create_data_exI", DDS_LOG_OUT_OF_RESOURCES_s, "sample");          \
            return nullptr;                                                                                 \
        }                                                                                                   \
        if (!T##_initialize_exI(s, DDS_BOOLEAN_TRUE, DDS_BOOLEAN_TRUE, config)) {                           \
            BUILTIN_LOG(#T "PluginSupport_create_data_exI", DDS_LOG_INITIALIZE_FAILURE_s, "sample");        \
            ZUVOsapiHeap_freeStructure(s);                                                                  \
            return nullptr;                                                                                 \
        }                                                                                                   \
        return s;                                                                                           \
    }                                                                                                       \
    DDS_Boolean T##PluginSupport_create_dataI(T **s, const EndpointConfig *config) {                       \
        if (s != nullptr) *s = T##PluginSupport_create_data_exI(config);                                    \
        return DDS_BOOLEAN_TRUE;                                                                            \
    }                                                                                                       \
    void T##PluginSupport_destroy_data_exI(T *s) { T##PluginSupport_destroy_data(s); }                     \
    void T##PluginSupport_destroy_dataI(T **s) {                                                            \
        if (s == nullptr) return;                                                                           \
        T##PluginSupport_destroy_data(*s);                                                                  \
        *s = nullptr;                                                                                       \
    }                                                                                                       \
    DDS_Boolean T##PluginSupport_copy_data(T *dst, const T *src) { return T##_copy(dst, src); }            \
    T *T##PluginSupport_create_key(void) {                                                                  \
        T *k = allocateRecord<T>(KEYHOLDER, #T "PluginSupport_create_key");                                \
        if (k == nullptr) {                                                                                 \
            BUILTIN_LOG(#T "PluginSupport_create_key", DDS_LOG_OUT_OF_RESOURCES_s, "key");                  \
            return nullptr;                                                                                 \
        }                                                                                                   \
        T##_initialize(k);                                                                                  \
        return k;                                                                                           \
    }                                                                                                       \
    T *T##PluginSupport_create_key_ex(DDS_Boolean) { return T##PluginSupport_create_key(); }               \
    void T##PluginSupport_destroy_key(T *k) { T##PluginSupport_destroy_data(k); }                           \
    void T##PluginSupport_destroy_key_ex(T *k, DDS_Boolean) { T##PluginSupport_destroy_data(k); }           \
    T *T##PluginSupport_create_key_exI(const EndpointConfig *config) {                                      \
        T *k = allocateRecord<T>(KEYHOLDER, #T "PluginSupport_create_key_exI");                            \
        if (k == nullptr) {                                                                                 \
            BUILTIN_LOG(#T "PluginSupport_create_key_exI", DDS_LOG_OUT_OF_RESOURCES_s, "key");              \
            return nullptr;                                                                                 \
        }                                                                                                   \
        if (!T##_initialize_exI(k, DDS_BOOLEAN_TRUE, DDS_BOOLEAN_TRUE, config)) {                           \
            BUILTIN_LOG(#T "PluginSupport_create_key_exI", DDS_LOG_INITIALIZE_FAILURE_s, "key");            \
            ZUVOsapiHeap_freeStructure(k);                                                                  \
            return nullptr;                                                                                 \
        }                                                                                                   \
        return k;                                                                                           \
    }                                                                                                       \
    DDS_Boolean T##PluginSupport_create_keyI(T **k, const EndpointConfig *config) {                        \
        if (k == nullptr) return DDS_BOOLEAN_FALSE;                                                         \
        *k = T##PluginSupport_create_key_exI(config);                                                       \
        return *k != nullptr ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;                                        \
    }                                                                                                       \
    void T##PluginSupport_destroy_key_exI(T *k) { T##PluginSupport_destroy_data(k); }                      \
    void T##PluginSupport_destroy_keyI(T **k) { T##PluginSupport_destroy_dataI(k); }                       \
    }

BUILTIN_OCTETS_SUPPORT(DDS_Octets, "DDS_OctetsKeyHolder")
BUILTIN_OCTETS_SUPPORT(DDS_KeyedOctets, "DDS_KeyedOctetsKeyHolder")

extern "C" {

DDS_Octets *DDS_OctetsPluginSupport_create_data_w_size_ex(DDS_Long size, DDS_Boolean) {
    DDS_Octets *s = allocateRecord<DDS_Octets>("DDS_Octets", "DDS_OctetsPluginSupport_create_data_w_size_ex");
    if (s == nullptr) {
        BUILTIN_LOG("DDS_OctetsPluginSupport_create_data_w_size_ex", DDS_LOG_OUT_OF_RESOURCES_s, "sample");
        return nullptr;
    }
    if (!DDS_Octets_initialize_w_size_ex(s, size)) {
        BUILTIN_LOG("DDS_OctetsPluginSupport_create_data_w_size_ex", DDS_LOG_INITIALIZE_FAILURE_s, "sample");
        ZUVOsapiHeap_freeStructure(s);
        return nullptr;
    }
    return s;
}

DDS_Octets *DDS_OctetsPluginSupport_create_data_w_size(DDS_Long size) {
    return DDS_OctetsPluginSupport_create_data_w_size_ex(size, DDS_BOOLEAN_TRUE);
}

DDS_KeyedOctets *DDS_KeyedOctetsPluginSupport_create_data_w_size_ex(DDS_Long key_size, DDS_Long size, DDS_Boolean) {
    const char *const METHOD = "DDS_KeyedOctetsPluginSupport_create_data_w_size_ex";
    DDS_KeyedOctets *s = allocateRecord<DDS_KeyedOctets>("DDS_KeyedOctets", METHOD);
    if (s == nullptr) {
        BUILTIN_LOG(METHOD, DDS_LOG_OUT_OF_RESOURCES_s, "sample");
        return nullptr;
    }
    if (!DDS_KeyedOctets_initialize_w_size_ex(s, key_size, size)) {
        BUILTIN_LOG(METHOD, DDS_LOG_INITIALIZE_FAILURE_s, "sample");
        ZUVOsapiHeap_freeStructure(s);
        return nullptr;
    }
    return s;
}

DDS_KeyedOctets *DDS_KeyedOctetsPluginSupport_create_data_w_size(DDS_Long key_size, DDS_Long size) {
    return DDS_KeyedOctetsPluginSupport_create_data_w_size_ex(key_size, size, DDS_BOOLEAN_TRUE);
}

void DDS_OctetsPluginSupport_print_data(const DDS_Octets *sample, const char *description, DDS_UnsignedLong indent) {
    if (!ZUVCdrType_printPreamble(sample, description, indent)) return;
    printValue(sample->length, sample->value, indent + 1);
}

void DDS_KeyedOctetsPluginSupport_print_data(const DDS_KeyedOctets *sample, const char *description,
                                             DDS_UnsignedLong indent) {
    if (!ZUVCdrType_printPreamble(sample, description, indent)) return;
    ZUVCdrType_printString(sample->key, "key", indent + 1);
    printValue(sample->length, sample->value, indent + 1);
}

}  // extern "C"
