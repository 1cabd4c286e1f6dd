// Octet sequences to and from the core's form, their printing, and raw
// octet buffers.
#include <cstring>

#include "dds_c/dds_c_sequence_util.h"
#include "qolvcore/osapi.h"
#include "qolvcore/pres_types.h"
#include "runtime/log_private.h"

// Helpers for octet sequences and raw octet buffers: conversion to and from PRESSequenceOctet,
// printing, and allocate, duplicate and free. The conversion to the core's form lends out the
// sequence's own buffer, and the conversion back recognizes that loan and copies nothing. Buffers
// from the alloc and dup functions come from the array heap and have to be released with the
// matching free function.
#define SUBMODULE DDS_SUBMODULE_MASK_INFRASTRUCTURE

extern "C" {

DDS_ReturnCode_t DDS_OctetSeq_get_defaultI(DDS_OctetSeq *self) {
    return DDS_OctetSeq_set_length(self, 0) ? DDS_RETCODE_OK : DDS_RETCODE_ERROR;
}

// Grows the maximum when it is below min_maximum and never shrinks it, so a sequence that is
// already large enough is left untouched.
DDS_ReturnCode_t DDS_OctetSeq_allocate_at_leastI(DDS_OctetSeq *self, DDS_Long min_maximum) {
    if (DDS_OctetSeq_get_maximum(self) < min_maximum && !DDS_OctetSeq_set_maximum(self, min_maximum)) {
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// No octet is copied: dst borrows the buffer of self and is usable just as long as self keeps that
// buffer. Without a contiguous buffer, dst becomes null with both counts 0.
void DDS_OctetSeq_to_presentation_sequenceI(const DDS_OctetSeq *self, PRESSequenceOctet *dst) {
    DDS_Octet *buffer = DDS_OctetSeq_get_contiguous_buffer(self);
    dst->pointer = buffer;
    dst->maximum = buffer == nullptr ? 0 : static_cast<uint32_t>(DDS_OctetSeq_get_maximum(self));
    dst->length = buffer == nullptr ? 0 : static_cast<uint32_t>(DDS_OctetSeq_get_length(self));
}

DDS_ReturnCode_t DDS_OctetSeq_from_presentation_sequenceI(DDS_OctetSeq *self, const PRESSequenceOctet *src) {
    static const char *const METHOD_NAME = "DDS_OctetSeq_from_presentation_sequenceI";
    if (src->pointer == DDS_OctetSeq_get_contiguous_buffer(self) &&
        static_cast<DDS_Long>(src->maximum) == DDS_OctetSeq_get_maximum(self) &&
        static_cast<DDS_Long>(src->length) == DDS_OctetSeq_get_length(self)) {
        return DDS_RETCODE_OK;  // the view of this sequence comes back
    }
    // An empty source returns before src->pointer is read, so that pointer may be null here.
    if (src->length == 0) {
        if (!DDS_OctetSeq_set_length(self, 0)) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_SET_FAILURE_s, "length to 0");
            return DDS_RETCODE_ERROR;
        }
        return DDS_RETCODE_OK;
    }
    if (!DDS_OctetSeq_set_length(self, static_cast<DDS_Long>(src->length))) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_SET_FAILURE_s, "length");
        return DDS_RETCODE_ERROR;
    }
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    for (uint32_t i = 0; i < src->length; ++i) {
        DDS_Octet *to = DDS_OctetSeq_get_reference(self, static_cast<DDS_Long>(i));
        if (to == nullptr) {
            result = DDS_RETCODE_ERROR;
            // The loop goes on after a missing reference, so the other octets are still copied
            // although the result is an error.
            continue;
        }
        *to = src->pointer[i];
    }
    return result;
}

#define QOLV_PRINT(FMT, ...) \
    ZUVLogParamString_printWithParams(0, 0, 0, __FILE__, __LINE__, METHOD_NAME, FMT, ##__VA_ARGS__)

void DDS_OctetSeq_print(const DDS_OctetSeq *self) {
    static const char *const METHOD_NAME = "DDS_OctetSeq_print";
    DDS_Long n = DDS_OctetSeq_get_length(self);
    for (DDS_Long i = 0; i < n; ++i) {
        // The octets 0x0A and 0xFF print as "0a:ff:" before the line break.
        QOLV_PRINT("%02x:", static_cast<unsigned int>(DDS_OctetSeq_get(self, i)));
    }
    QOLV_PRINT("\n");
}

void DDS_UInt8Seq_print(const DDS_UInt8Seq *self) {
    static const char *const METHOD_NAME = "DDS_UInt8Seq_print";
    DDS_Long n = DDS_UInt8Seq_get_length(self);
    for (DDS_Long i = 0; i < n; ++i) {
        QOLV_PRINT("%d:", static_cast<int>(DDS_UInt8Seq_get(self, i)));
    }
    QOLV_PRINT("\n");
}

void DDS_Int8Seq_print(const DDS_Int8Seq *self) {
    static const char *const METHOD_NAME = "DDS_Int8Seq_print";
    DDS_Long n = DDS_Int8Seq_get_length(self);
    for (DDS_Long i = 0; i < n; ++i) {
        QOLV_PRINT("%d:", static_cast<int>(DDS_Int8Seq_get(self, i)));
    }
    QOLV_PRINT("\n");
}

unsigned char *DDS_OctetBuffer_alloc(DDS_UnsignedLong size) {
    void *buffer = nullptr;
    if (!ZUVOsapiHeap_reallocateMemoryInternal(&buffer, size, -1, 0, 0, "DDS_OctetBuffer_alloc",
                                               ZUV_OSAPI_HEAP_KIND_ARRAY, "unsigned char")) {
        DDSLog_exception(SUBMODULE, "DDS_OctetBuffer_alloc", DDS_LOG_OUT_OF_RESOURCES_s, "octet buffer");
        return nullptr;
    }
    return static_cast<unsigned char *>(buffer);
}

void DDS_OctetBuffer_free(unsigned char *buffer) {
    if (buffer != nullptr) {
        ZUVOsapiHeap_freeArray(buffer);
    }
}

unsigned char *DDS_OctetBuffer_dup(const unsigned char *src, DDS_UnsignedLong size) {
    if (src == nullptr) {
        // Null input gives null without a log entry, whereas a failed allocation also logs an
        // exception.
        return nullptr;
    }
    unsigned char *copy = DDS_OctetBuffer_alloc(size);
    // With size 0 the copy is skipped and the result of the allocation is returned as it is.
    if (copy != nullptr && size > 0) {
        std::memcpy(copy, src, size);
    }
    return copy;
}

}  // extern "C"
