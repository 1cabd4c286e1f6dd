// The octets and keyed-octets samples and their plug-in support.
#include <cstring>

#include "builtintypes/builtin_shared.h"
#include "dds_c/dds_c_string.h"
#include "qolvcore/cdr_print.h"
#include "qolvcore/osapi.h"

using namespace qolv::builtin;

namespace {

// A value of size octets (none for 0), or null when it cannot be made.
bool allocateValue(DDS_Octet **value, DDS_Long size) {
    *value = nullptr;
    // A size of zero or less counts as success with a null value, so a negative size is not caught
    // here. DDS_Octets_initialize_w_size_ex and DDS_KeyedOctets_initialize_w_size_ex refuse it
    // before they come this far.
    return size <= 0 || ZUVOsapiHeap_allocateArray(value, size, DDS_Octet);
}

// ---- The shared steps of both records ------------------------------------------------------

bool initializeValueWithSize(DDS_Long *length, DDS_Octet **value, DDS_Long size, const char *method) {
    *length = 0;
    // The size reserves room and nothing more: length stays 0 until a copy or a read fills the
    // buffer. A size of 16 gives a sample with 16 octets of capacity and no content.
    if (!allocateValue(value, size)) {
        BUILTIN_LOG(method, DDS_LOG_OUT_OF_RESOURCES_s, "sample value");
        return false;
    }
    return true;
}

// The value part of a copy: the destination's buffer must hold the
// source's octets.  Nothing is changed when it does not.
bool valueFits(const DDS_Octet *dstValue, DDS_Long length, const DDS_Octet *srcValue) {
    // A negative length is refused first, because the cast to size_t below would turn it into a
    // huge count.
    if (length < 0) return false;
    // An empty value fits anywhere, even when either pointer is null.
    if (length == 0) return true;
    // The null tests come before capacityOf, which is asked about a real buffer. With room for 8
    // octets a length of 8 passes and a length of 9 is refused.
    return srcValue != nullptr && dstValue != nullptr && capacityOf(dstValue) >= size_t(length);
}

// The caller must have had valueFits accept the same arguments, since nothing is checked again
// here.
void copyValueInto(DDS_Long *dstLength, DDS_Octet *dstValue, DDS_Long length, const DDS_Octet *srcValue) {
    *dstLength = length;
    // The guard matters because both pointers may be null when length is 0. Using memmove lets
    // source and destination be the same buffer, as when a sample is copied onto itself.
    if (length > 0) std::memmove(dstValue, srcValue, size_t(length));
}

void printValue(DDS_Long length, const DDS_Octet *value, uint32_t indent) {
    // A null value is printed as a null string, which keeps it apart from an empty array with a
    // buffer behind it.
    if (value == nullptr) {
        ZUVCdrType_printString(nullptr, "value", indent);
    } else {
        // A negative length is printed as zero elements, since the plain cast would ask for
        // billions of them.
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
    // The old contents are overwritten without being read or freed. A sample that already owns a
    // buffer must go through DDS_Octets_finalize first, or that buffer is lost.
    self->length = 0;
    self->value = nullptr;
    return DDS_BOOLEAN_TRUE;
}

// Both flags are ignored, so this gives the same empty sample as the plain form.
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
    // The check has to stand here, because allocateValue would take a negative size as a request
    // for no buffer and report success.
    if (size < 0) {
        BUILTIN_LOG(METHOD, ZUV_LOG_ANY_s, "size must be greater or equal than 0");
        return DDS_BOOLEAN_FALSE;
    }
    return initializeValueWithSize(&self->length, &self->value, size, METHOD) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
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
    // An unbounded type starts with no buffer, as there is no bound to size it by. Its buffer is
    // made later, at the length that a read or a plug-in copy needs.
    const DDS_Long size = config->allocSize == kUnbounded ? 0 : config->allocSize;
    return initializeValueWithSize(&self->length, &self->value, size, METHOD) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_Octets_initializeI(DDS_Octets *self, const EndpointConfig *config) {
    return DDS_Octets_initialize_exI(self, DDS_BOOLEAN_FALSE, DDS_BOOLEAN_FALSE, config);
}

void DDS_Octets_finalize(DDS_Octets *self) {
    if (self == nullptr) return;
    // The sample owns its value, so the buffer is released here, while the DDS_Octets structure
    // itself stays with the caller.
    freeOctets(self->value);
    self->value = nullptr;
}

void DDS_Octets_finalize_ex(DDS_Octets *self, DDS_Boolean) { DDS_Octets_finalize(self); }
void DDS_Octets_finalize_w_params(DDS_Octets *self, const DDS_TypeDeallocationParams_t *) { DDS_Octets_finalize(self); }

DDS_Boolean DDS_Octets_copy(DDS_Octets *dst, const DDS_Octets *src) {
    // The null tests must come first, as valueFits is given fields of both samples. A refusal
    // leaves dst as it was, its length included. No buffer is grown here: DDS_OctetsPlugin_copy
    // sizes the destination before it calls this.
    if (dst == nullptr || src == nullptr || !valueFits(dst->value, src->length, src->value)) {
        BUILTIN_LOG("DDS_Octets_copy", DDS_LOG_COPY_FAILURE_s, "sample");
        return DDS_BOOLEAN_FALSE;
    }
    copyValueInto(&dst->length, dst->value, src->length, src->value);
    return DDS_BOOLEAN_TRUE;
}

// ---- DDS_KeyedOctets ------------------------------------------------------------------------

DDS_Boolean DDS_KeyedOctets_initialize(DDS_KeyedOctets *self) {
    if (self == nullptr) {
        BUILTIN_LOG("DDS_KeyedOctets_initialize", DDS_LOG_INITIALIZE_FAILURE_s, "sample");
        return DDS_BOOLEAN_FALSE;
    }
    // As with the plain type, old pointers are overwritten and not freed.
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
    // key_size counts the terminator, so 1 is the smallest size that can hold even an empty key.
    if (key_size < 1) {
        BUILTIN_LOG(METHOD, ZUV_LOG_ANY_s, "key_size must be greater than 0");
        return DDS_BOOLEAN_FALSE;
    }
    if (size < 0) {
        BUILTIN_LOG(METHOD, ZUV_LOG_ANY_s, "size must be greater or equal than 0");
        return DDS_BOOLEAN_FALSE;
    }
    // DDS_String_alloc is given the characters without the terminator: a key_size of 5 asks for 4,
    // enough for "abcd".
    self->key = DDS_String_alloc(size_t(key_size) - 1);
    if (self->key == nullptr) {
        BUILTIN_LOG(METHOD, DDS_LOG_OUT_OF_RESOURCES_s, "sample key");
        return DDS_BOOLEAN_FALSE;
    }
    // The key is already allocated at this point, so a failure here has to give it back. Otherwise
    // a failed initialization would leave memory that its caller does not expect to own.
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
    // Set before the branch, so that an unbounded key stays null and the failure path below frees
    // either a real key or null, not whatever the memory held.
    self->key = nullptr;
    if (config->allocKeySize != kUnbounded) {
        self->key = DDS_String_alloc(size_t(config->allocKeySize) - 1);
        if (self->key == nullptr) {
            BUILTIN_LOG(METHOD, DDS_LOG_OUT_OF_RESOURCES_s, "sample key");
            return DDS_BOOLEAN_FALSE;
        }
    }
    // The value follows the same rule as in the plain type: unbounded means no buffer yet, bounded
    // means a buffer of the full alloc size.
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
    // Key and value are separate allocations, both owned by the sample, and both pointers are
    // cleared so that no stale address is left behind.
    DDS_String_free(self->key);
    self->key = nullptr;
    freeOctets(self->value);
    self->value = nullptr;
}

void DDS_KeyedOctets_finalize_ex(DDS_KeyedOctets *self, DDS_Boolean) { DDS_KeyedOctets_finalize(self); }
void DDS_KeyedOctets_finalize_w_params(DDS_KeyedOctets *self, const DDS_TypeDeallocationParams_t *) {
    DDS_KeyedOctets_finalize(self);
}

// The key's room must include the terminator: copying "abcd" needs a capacity of 5. The key and
// value tests are joined so that a value that does not fit also stops the key from being changed.
DDS_Boolean DDS_KeyedOctets_copy(DDS_KeyedOctets *dst, const DDS_KeyedOctets *src) {
    // Everything is checked before anything is written.
    if (dst == nullptr || src == nullptr || dst->key == nullptr || src->key == nullptr ||
        capacityOf(dst->key) < std::strlen(src->key) + 1 || !valueFits(dst->value, src->length, src->value)) {
        BUILTIN_LOG("DDS_KeyedOctets_copy", DDS_LOG_COPY_FAILURE_s, "sample");
        return DDS_BOOLEAN_FALSE;
    }
    // Copying a string onto itself with strcpy is undefined, so a shared key is skipped. The value
    // needs no such test, as copyValueInto uses memmove.
    if (dst->key != src->key) std::strcpy(dst->key, src->key);
    copyValueInto(&dst->length, dst->value, src->length, src->value);
    return DDS_BOOLEAN_TRUE;
}

}  // extern "C"

// ---- Plug-in support (both types) ---------------------------------------------------------------

QOLV_BUILTIN_RECORD_SUPPORT_DEFINE(DDS_Octets, "DDS_OctetsKeyHolder")
QOLV_BUILTIN_RECORD_SUPPORT_DEFINE(DDS_KeyedOctets, "DDS_KeyedOctetsKeyHolder")

extern "C" {

// The flag is ignored. createSized is handed the initializer and its size, so the size checks are
// those of DDS_Octets_initialize_w_size_ex.
DDS_Octets *DDS_OctetsPluginSupport_create_data_w_size_ex(DDS_Long size, DDS_Boolean) {
    return createSized("DDS_Octets", "DDS_OctetsPluginSupport_create_data_w_size_ex", DDS_Octets_initialize_w_size_ex,
                       size);
}

DDS_Octets *DDS_OctetsPluginSupport_create_data_w_size(DDS_Long size) {
    return DDS_OctetsPluginSupport_create_data_w_size_ex(size, DDS_BOOLEAN_TRUE);
}

DDS_KeyedOctets *DDS_KeyedOctetsPluginSupport_create_data_w_size_ex(DDS_Long key_size, DDS_Long size, DDS_Boolean) {
    // Both sizes have the same type, so swapping them would compile. The order has to match
    // DDS_KeyedOctets_initialize_w_size_ex, key size first.
    return createSized("DDS_KeyedOctets", "DDS_KeyedOctetsPluginSupport_create_data_w_size_ex",
                       DDS_KeyedOctets_initialize_w_size_ex, key_size, size);
}

DDS_KeyedOctets *DDS_KeyedOctetsPluginSupport_create_data_w_size(DDS_Long key_size, DDS_Long size) {
    return DDS_KeyedOctetsPluginSupport_create_data_w_size_ex(key_size, size, DDS_BOOLEAN_TRUE);
}

void DDS_OctetsPluginSupport_print_data(const DDS_Octets *sample, const char *description, DDS_UnsignedLong indent) {
    // When the preamble returns false the print ends here, before any field of the sample is read.
    if (!ZUVCdrType_printPreamble(sample, description, indent)) return;
    printValue(sample->length, sample->value, indent + 1);
}

void DDS_KeyedOctetsPluginSupport_print_data(const DDS_KeyedOctets *sample, const char *description,
                                             DDS_UnsignedLong indent) {
    if (!ZUVCdrType_printPreamble(sample, description, indent)) return;
    // The key goes first, in the order of the wire form, and one level deeper than the
    // description.
    ZUVCdrType_printString(sample->key, "key", indent + 1);
    printValue(sample->length, sample->value, indent + 1);
}

}  // extern "C"
