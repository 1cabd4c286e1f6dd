// The string, string-wrapper and keyed-string samples and their plug-in
// support.
#include <cstring>

#include "builtintypes/builtin_shared.h"
#include "dds_c/dds_c_string.h"
#include "qolvcore/cdr_print.h"
#include "qolvcore/osapi.h"

using namespace qolv::builtin;

namespace {

// Octets a caller's string buffer is known to hold: its heap block, else
// its current text.
size_t bufferCapacity(const char *buffer) {
    // capacityOf may report less than the text itself needs, so the larger figure wins. With 0
    // from capacityOf and "abc" in the buffer the result is 4, and a five-octet copy is then
    // refused. The buffer must be non-null and terminated, because strlen reads it.
    const size_t heap = capacityOf(buffer);
    const size_t text = std::strlen(buffer) + 1;
    return heap > text ? heap : text;
}

// Copies src into a sample's string: refused when the string is missing
// or too small.
bool copyInto(char *dst, const char *src) {
    // Unlike bufferCapacity, this has no fallback to the current text: capacityOf alone must cover
    // src and its terminator. The null tests come first because strlen would read through a null
    // src.
    if (dst == nullptr || src == nullptr || capacityOf(dst) < std::strlen(src) + 1) return false;
    // strcpy is undefined for overlapping strings, so copying a string onto itself is skipped and
    // still counts as success.
    if (dst != src) std::strcpy(dst, src);
    return true;
}

// A new empty string of size characters counting the terminator (null
// when size is unbounded); false when it cannot be made.
bool configuredString(char **out, int32_t size) {
    *out = nullptr;
    // Unbounded is a success that leaves null behind, so callers must tell it from failure by the
    // return value, not by the pointer.
    if (size == kUnbounded) return true;
    *out = DDS_String_alloc(size_t(size) - 1);
    // DDS_String_alloc takes a length without the terminator, hence the minus one above: a
    // configured size of 256 asks for 255 characters.
    return *out != nullptr;
}

}  // namespace

extern "C" {

// ---- DDS_String: the caller's buffer ------------------------------------------------------------

DDS_Boolean DDS_String_initialize(char *self) {
    if (self == nullptr) {
        BUILTIN_LOG("DDS_String_initialize", DDS_LOG_INITIALIZE_FAILURE_s, "sample");
        return DDS_BOOLEAN_FALSE;
    }
    // Only the first octet is written, so the buffer needs room for at least one; the rest keeps
    // its old content.
    self[0] = '\0';
    return DDS_BOOLEAN_TRUE;
}

// Both flags are unnamed and have no effect; nothing is allocated here, whatever the caller
// passes.
DDS_Boolean DDS_String_initialize_ex(char *self, DDS_Boolean, DDS_Boolean) { return DDS_String_initialize(self); }
DDS_Boolean DDS_String_initialize_w_params(char *self, const DDS_TypeAllocationParams_t *) {
    return DDS_String_initialize(self);
}

// The size is tested and logged but never used to allocate or resize; the return value depends on
// self alone.
DDS_Boolean DDS_String_initialize_w_size_ex(char *self, DDS_Long size) {
    if (size < 1) BUILTIN_LOG("DDS_String_initialize_w_size_ex", ZUV_LOG_ANY_s, "size must be greater than 0");
    return DDS_String_initialize(self);
}

DDS_Boolean DDS_String_initialize_w_size(char *self, DDS_Long size) {
    return DDS_String_initialize_w_size_ex(self, size);
}

// Works on a pointer to the string, unlike the initializers above: it replaces *self with a newly
// allocated string, or with null when allocSize is unbounded. A previous *self is overwritten
// without being freed, so pass one that owns nothing.
DDS_Boolean DDS_String_initialize_exI(char **self, DDS_Boolean, DDS_Boolean, const EndpointConfig *config) {
    if (self == nullptr || config == nullptr || !configuredString(self, config->allocSize)) {
        BUILTIN_LOG("DDS_String_initialize_exI", DDS_LOG_OUT_OF_RESOURCES_s, "sample");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_String_initializeI(char **self, const EndpointConfig *config) {
    return DDS_String_initialize_exI(self, DDS_BOOLEAN_FALSE, DDS_BOOLEAN_FALSE, config);
}

void DDS_String_finalize(char *self) {
    // The buffer belongs to the caller, so it is emptied and not freed. Strings made by the
    // plug-in support are released through its destroy functions instead.
    if (self != nullptr) self[0] = '\0';
}
void DDS_String_finalize_ex(char *self, DDS_Boolean) { DDS_String_finalize(self); }
void DDS_String_finalize_w_params(char *self, const DDS_TypeDeallocationParams_t *) { DDS_String_finalize(self); }

DDS_Boolean DDS_String_copy(char *dst, const char *src) {
    // The capacity test relies on dst already being terminated, since bufferCapacity measures its
    // text. The null tests must stay ahead of it.
    if (dst == nullptr || src == nullptr || bufferCapacity(dst) < std::strlen(src) + 1) {
        BUILTIN_LOG("DDS_String_copy", DDS_LOG_COPY_FAILURE_s, "sample");
        return DDS_BOOLEAN_FALSE;
    }
    // memmove allows src to lie inside dst: with dst holding "abcdef" and src at dst + 2, the five
    // octets of "cdef" and its terminator move down correctly, where strcpy would be undefined.
    if (dst != src) std::memmove(dst, src, std::strlen(src) + 1);
    return DDS_BOOLEAN_TRUE;
}

// ---- DDS_StringWrapper --------------------------------------------------------------------------

DDS_Boolean DDS_StringWrapper_initialize(DDS_StringWrapper *self) {
    if (self == nullptr) {
        BUILTIN_LOG("DDS_StringWrapper_initialize_ex", DDS_LOG_INITIALIZE_FAILURE_s, "sample");
        return DDS_BOOLEAN_FALSE;
    }
    // An earlier value is dropped without being freed, so this is for fresh wrappers; one that
    // owns a string must be finalized first.
    self->value = nullptr;
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_StringWrapper_initialize_ex(DDS_StringWrapper *self, DDS_Boolean, DDS_Boolean) {
    return DDS_StringWrapper_initialize(self);
}

void DDS_StringWrapper_finalize(DDS_StringWrapper *self) {
    if (self == nullptr) return;
    // The wrapper owns its string, so value must come from the DDS string allocator. Clearing the
    // pointer afterwards returns the wrapper to its initialized state and leaves no dangling
    // reference.
    DDS_String_free(self->value);
    self->value = nullptr;
}

void DDS_StringWrapper_finalize_ex(DDS_StringWrapper *self, DDS_Boolean) { DDS_StringWrapper_finalize(self); }

DDS_Boolean DDS_StringWrapper_copy(DDS_StringWrapper *dst, const DDS_StringWrapper *src) {
    // Copying never allocates: dst->value must already be a large enough string. A wrapper fresh
    // from DDS_StringWrapper_initialize holds null and is therefore refused.
    if (dst == nullptr || src == nullptr || !copyInto(dst->value, src->value)) {
        BUILTIN_LOG("DDS_StringWrapper_copy", DDS_LOG_COPY_FAILURE_s, "sample");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// ---- DDS_KeyedString ----------------------------------------------------------------------------

DDS_Boolean DDS_KeyedString_initialize(DDS_KeyedString *self) {
    if (self == nullptr) {
        BUILTIN_LOG("DDS_KeyedString_initialize_ex", DDS_LOG_INITIALIZE_FAILURE_s, "sample");
        return DDS_BOOLEAN_FALSE;
    }
    self->key = nullptr;
    self->value = nullptr;
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_KeyedString_initialize_ex(DDS_KeyedString *self, DDS_Boolean, DDS_Boolean) {
    return DDS_KeyedString_initialize(self);
}

DDS_Boolean DDS_KeyedString_initialize_w_params(DDS_KeyedString *self, const DDS_TypeAllocationParams_t *) {
    return DDS_KeyedString_initialize(self);
}

DDS_Boolean DDS_KeyedString_initialize_w_size_ex(DDS_KeyedString *self, DDS_Long key_size, DDS_Long size) {
    const char *const METHOD = "DDS_KeyedString_initialize_w_size_ex";
    if (self == nullptr) {
        BUILTIN_LOG(METHOD, DDS_LOG_INITIALIZE_FAILURE_s, "sample");
        return DDS_BOOLEAN_FALSE;
    }
    // Both sizes count the terminator, so 1 is the smallest valid size and gives an empty string.
    // The test must precede the casts below, where 0 or a negative size would turn into a huge
    // unsigned length. On refusal the fields are left untouched.
    if (key_size < 1 || size < 1) {
        BUILTIN_LOG(METHOD, ZUV_LOG_ANY_s, "key_size and size must be greater than 0");
        return DDS_BOOLEAN_FALSE;
    }
    self->key = DDS_String_alloc(size_t(key_size) - 1);
    if (self->key == nullptr) {
        BUILTIN_LOG(METHOD, DDS_LOG_OUT_OF_RESOURCES_s, "sample key");
        return DDS_BOOLEAN_FALSE;
    }
    self->value = DDS_String_alloc(size_t(size) - 1);
    if (self->value == nullptr) {
        BUILTIN_LOG(METHOD, DDS_LOG_OUT_OF_RESOURCES_s, "sample value");
        // The key was already allocated, so it is released and cleared here; a failed call leaves
        // both fields null and nothing for the caller to free.
        DDS_String_free(self->key);
        self->key = nullptr;
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_KeyedString_initialize_w_size(DDS_KeyedString *self, DDS_Long key_size, DDS_Long size) {
    return DDS_KeyedString_initialize_w_size_ex(self, key_size, size);
}

DDS_Boolean DDS_KeyedString_initialize_exI(DDS_KeyedString *self, DDS_Boolean, DDS_Boolean,
                                           const EndpointConfig *config) {
    const char *const METHOD = "DDS_KeyedString_initialize_exI";
    if (self == nullptr || config == nullptr) {
        BUILTIN_LOG(METHOD, DDS_LOG_INITIALIZE_FAILURE_s, "sample");
        return DDS_BOOLEAN_FALSE;
    }
    // An unbounded key size passes this test with key left null. Such a sample cannot take part in
    // DDS_KeyedString_copy until the string is supplied.
    if (!configuredString(&self->key, config->allocKeySize)) {
        BUILTIN_LOG(METHOD, DDS_LOG_OUT_OF_RESOURCES_s, "sample key");
        return DDS_BOOLEAN_FALSE;
    }
    if (!configuredString(&self->value, config->allocSize)) {
        BUILTIN_LOG(METHOD, DDS_LOG_OUT_OF_RESOURCES_s, "sample value");
        // Undoes the key step so that failure leaves both pointers null. The key may already be
        // null here if its size was unbounded.
        DDS_String_free(self->key);
        self->key = nullptr;
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_KeyedString_initializeI(DDS_KeyedString *self, const EndpointConfig *config) {
    return DDS_KeyedString_initialize_exI(self, DDS_BOOLEAN_FALSE, DDS_BOOLEAN_FALSE, config);
}

void DDS_KeyedString_finalize(DDS_KeyedString *self) {
    if (self == nullptr) return;
    // The sample owns both strings but not itself: the record's own memory is left for whoever
    // allocated it.
    DDS_String_free(self->key);
    DDS_String_free(self->value);
    self->key = nullptr;
    self->value = nullptr;
}

void DDS_KeyedString_finalize_ex(DDS_KeyedString *self, DDS_Boolean) { DDS_KeyedString_finalize(self); }
void DDS_KeyedString_finalize_w_params(DDS_KeyedString *self, const DDS_TypeDeallocationParams_t *) {
    DDS_KeyedString_finalize(self);
}

DDS_Boolean DDS_KeyedString_copy(DDS_KeyedString *dst, const DDS_KeyedString *src) {
    // Both strings are checked before either is written.
    if (dst == nullptr || src == nullptr || src->key == nullptr || src->value == nullptr || dst->key == nullptr ||
        dst->value == nullptr || capacityOf(dst->key) < std::strlen(src->key) + 1 ||
        capacityOf(dst->value) < std::strlen(src->value) + 1) {
        BUILTIN_LOG("DDS_KeyedString_copy", DDS_LOG_COPY_FAILURE_s, "sample");
        return DDS_BOOLEAN_FALSE;
    }
    // The results can be ignored because the condition above has already covered every reason
    // copyInto has to refuse. Checking up front prevents a new key from being paired with an old
    // value.
    copyInto(dst->key, src->key);
    copyInto(dst->value, src->value);
    return DDS_BOOLEAN_TRUE;
}

// ---- Plug-in support of "DDS::String" ---------------------------------------------------------------

char *DDS_StringPluginSupport_create_data(void) {
    // The default maximum counts the terminator, so one is taken off for the allocator.
    char *s = DDS_String_alloc(PRES_TYPEPLUGIN_BUILTIN_TYPE_DEFAULT_MAX_SIZE - 1);
    if (s == nullptr) BUILTIN_LOG("DDS_StringPluginSupport_create_data", DDS_LOG_OUT_OF_RESOURCES_s, "sample");
    return s;
}

char *DDS_StringPluginSupport_create_data_ex(DDS_Boolean) { return DDS_StringPluginSupport_create_data(); }

char *DDS_StringPluginSupport_create_data_w_params(const DDS_TypeAllocationParams_t *params) {
    // The parameters are only tested for null; their content does not influence the allocation.
    return params != nullptr ? DDS_StringPluginSupport_create_data() : nullptr;
}

char *DDS_StringPluginSupport_create_data_w_size_ex(DDS_Long size, DDS_Boolean) {
    // Rejected before the cast, since a size of 0 would wrap to a huge length. This path returns
    // null without logging, unlike a failed allocation.
    if (size < 1) return nullptr;
    char *s = DDS_String_alloc(size_t(size) - 1);
    if (s == nullptr)
        BUILTIN_LOG("DDS_StringPluginSupport_create_data_w_size_ex", DDS_LOG_OUT_OF_RESOURCES_s, "sample");
    return s;
}

char *DDS_StringPluginSupport_create_data_w_size(DDS_Long size) {
    return DDS_StringPluginSupport_create_data_w_size_ex(size, DDS_BOOLEAN_TRUE);
}

void DDS_StringPluginSupport_destroy_data(char *sample) { DDS_String_free(sample); }
void DDS_StringPluginSupport_destroy_data_ex(char *sample, DDS_Boolean) { DDS_String_free(sample); }
void DDS_StringPluginSupport_destroy_data_w_params(char *sample, const DDS_TypeDeallocationParams_t *) {
    DDS_String_free(sample);
}

DDS_Boolean DDS_StringPluginSupport_copy_data(char *dst, const char *src) {
    // DDS_String_copy repeats this test; making it here first logs the failure under this
    // function's name.
    if (dst == nullptr || src == nullptr || bufferCapacity(dst) < std::strlen(src) + 1) {
        BUILTIN_LOG("DDS_StringPluginSupport_copy_data", DDS_LOG_COPY_FAILURE_s, "sample");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_String_copy(dst, src);
}

void DDS_StringPluginSupport_print_data(const char *sample, const char *description, DDS_UnsignedLong indent) {
    if (!ZUVCdrType_printPreamble(sample, description, indent)) return;
    // The sample is itself the string, so there is no member name to pass, unlike the key and
    // value of a keyed string.
    ZUVCdrType_printString(sample, nullptr, indent + 1);
}

DDS_StringWrapper *DDS_StringPluginSupport_create_data_exI(const EndpointConfig *config) {
    const char *const METHOD = "DDS_StringPluginSupport_create_data_exI";
    auto *w = allocateRecord<DDS_StringWrapper>("DDS_StringWrapper", METHOD);
    if (w == nullptr) {
        BUILTIN_LOG(METHOD, DDS_LOG_OUT_OF_RESOURCES_s, "sample");
        return nullptr;
    }
    // The two flags are ignored by the callee; the configuration alone decides whether value gets
    // a string or stays null for an unbounded size.
    if (!DDS_String_initialize_exI(&w->value, DDS_BOOLEAN_TRUE, DDS_BOOLEAN_TRUE, config)) {
        BUILTIN_LOG(METHOD, DDS_LOG_INITIALIZE_FAILURE_s, "sample");
        // Freeing the wrapper alone is enough, because a failed string initialization leaves no
        // string allocated.
        ZUVOsapiHeap_freeStructure(w);
        return nullptr;
    }
    return w;
}

DDS_Boolean DDS_StringPluginSupport_create_dataI(DDS_StringWrapper **sample, const EndpointConfig *config) {
    if (sample != nullptr) *sample = DDS_StringPluginSupport_create_data_exI(config);
    return DDS_BOOLEAN_TRUE;
}

void DDS_StringPluginSupport_destroy_data_exI(DDS_StringWrapper *sample) {
    if (sample == nullptr) return;
    // The string must go first, as its pointer is read from the wrapper that the next line frees.
    DDS_StringWrapper_finalize(sample);
    ZUVOsapiHeap_freeStructure(sample);
}

void DDS_StringPluginSupport_destroy_dataI(DDS_StringWrapper **sample) {
    if (sample == nullptr) return;
    // A null *sample is accepted by the callee. The caller's pointer is then cleared, so a
    // repeated call does nothing.
    DDS_StringPluginSupport_destroy_data_exI(*sample);
    *sample = nullptr;
}

// ---- Plug-in support of "DDS::KeyedString" ----------------------------------------------------------

DDS_KeyedString *DDS_KeyedStringPluginSupport_create_data_w_size_ex(DDS_Long key_size, DDS_Long size, DDS_Boolean) {
    // The sized initializer is handed over with both sizes, so its rules apply: each size counts
    // the terminator and must be at least 1. The flag is ignored.
    return createSized("DDS_KeyedString", "DDS_KeyedStringPluginSupport_create_data_w_size_ex",
                       DDS_KeyedString_initialize_w_size_ex, key_size, size);
}

DDS_KeyedString *DDS_KeyedStringPluginSupport_create_data_w_size(DDS_Long key_size, DDS_Long size) {
    return DDS_KeyedStringPluginSupport_create_data_w_size_ex(key_size, size, DDS_BOOLEAN_TRUE);
}

void DDS_KeyedStringPluginSupport_print_data(const DDS_KeyedString *sample, const char *description,
                                             DDS_UnsignedLong indent) {
    if (!ZUVCdrType_printPreamble(sample, description, indent)) return;
    ZUVCdrType_printString(sample->key, "key", indent + 1);
    ZUVCdrType_printString(sample->value, "value", indent + 1);
}

// Only the characters are const; the two pointers are writable globals with C linkage.
const char *DDS_StringTYPENAME = "DDS::String";
const char *DDS_KeyedStringTYPENAME = "DDS::KeyedString";

}  // extern "C"

QOLV_BUILTIN_RECORD_SUPPORT_DEFINE(DDS_KeyedString, "DDS_KeyedStringKeyHolder")
