// String-list utilities of DDS_StringSeq: append, join, split, fill from
// an array or from the environment.
#include <cstring>

#include "dds_c/dds_c_sequence_util.h"
#include "dds_c/dds_c_string.h"
#include "infrastructure/lent_string.h"
#include "qolvcore/osapi.h"
#include "qolvcore/reda_string.h"
#include "runtime/log_private.h"

// Fills string sequences from arrays, delimited text or the environment, and joins them back into
// delimited text. Each filling function first sets the sequence length and then writes the
// elements slot by slot. In an owned sequence the slot's string is replaced and may be
// reallocated; the functions that also accept a lent sequence copy into the lender's string only
// if it has room. Since the length is set first, a failure part way leaves the new length and the
// elements already written. The environment reader goes through the delimited-text parser, and the
// allocating join measures the text before it calls the plain join.
#define SUBMODULE DDS_SUBMODULE_MASK_INFRASTRUCTURE

namespace {

// Octets for the environment text, terminator included, which is why the buffer is allocated with
// a length one less.
constexpr size_t kEnvironmentValueSize = 4096;

}  // namespace

namespace qolv {

// Copies count texts into out, which may own its strings or have them lent. Each entry of values
// must be non-null, because its length is taken without a check.
DDS_ReturnCode_t copyTextsOut(DDS_StringSeq *out, const char *const *values, DDS_Long count, const char *what,
                              uint32_t submodule, const char *method) {
    if (values == nullptr || count == 0) {
        return DDS_StringSeq_set_length(out, 0) ? DDS_RETCODE_OK : DDS_RETCODE_OUT_OF_RESOURCES;
    }
    const bool owns = DDS_StringSeq_has_ownership(out) != DDS_BOOLEAN_FALSE;
    // A lent sequence must already have the maximum for count elements; it is refused here before
    // any attempt to grow it.
    if ((!owns && DDS_StringSeq_get_maximum(out) < count) || !DDS_StringSeq_ensure_length(out, count, count)) {
        DDSLog_exception(submodule, method, DDS_LOG_SEQUENCE_SET_LENGTH_FAILED_sd, what, count);
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    for (DDS_Long i = 0; i < count; ++i) {
        char **slot = DDS_StringSeq_get_reference(out, i);
        const size_t length = std::strlen(values[i]);
        if (owns) {
            // The value is not null, so a null result can only mean that the allocation failed.
            if (DDS_String_replace(slot, values[i]) == nullptr) return DDS_RETCODE_OUT_OF_RESOURCES;
            continue;
        }
        // A lent string must hold the value: its heap block says how much.
        if (*slot == nullptr || ZUVOsapiHeap_probeBlockSize(*slot) < length + 1) return DDS_RETCODE_OUT_OF_RESOURCES;
        std::memcpy(*slot, values[i], length + 1);
    }
    return DDS_RETCODE_OK;
}

}  // namespace qolv

extern "C" {

DDS_Boolean DDS_StringSeq_addElement(DDS_StringSeq *self, const char *str) {
    static const char *const METHOD_NAME = "DDS_StringSeq_addElement";
    DDS_Long n = DDS_StringSeq_get_length(self);
    // This is the largest 32-bit signed length, and n + 1 below would overflow.
    if (n >= 0x7fffffff) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_SET_TEMPLATE,
                                 "string sequence length: already at maximum capacity");
        return DDS_BOOLEAN_FALSE;
    }
    // From here on the sequence is one longer. The failures below do not take the length back, so
    // a caller that goes on after a false result still has the extra slot.
    if (!DDS_StringSeq_ensure_length(self, n + 1, n + 1)) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_OUT_OF_RESOURCES_FAILURE_TEMPLATE,
                                 "ensure string sequence length");
        return DDS_BOOLEAN_FALSE;
    }
    char **slot = DDS_StringSeq_get_reference(self, n);
    if (slot == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_GET_TEMPLATE,
                                 "reference to string from sequence");
        return DDS_BOOLEAN_FALSE;
    }
    // The slot may still hold a string from an earlier, longer length:
    // replace it rather than leak it.
    if (str == nullptr) {
        // A null text is refused, but the new slot stays in the sequence as a null element.
        DDS_String_free(*slot);
        *slot = nullptr;
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_OUT_OF_RESOURCES_FAILURE_TEMPLATE,
                                 "duplicating a NULL string");
        return DDS_BOOLEAN_FALSE;
    }
    if (DDS_String_replace(slot, str) == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_OUT_OF_RESOURCES_FAILURE_TEMPLATE,
                                 "duplicating string of length %d", static_cast<int>(std::strlen(str)));
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// Elements are copied as they are, without escaping, so one that contains the delimiter would be
// split when the text is parsed again. On failure a non-null buffer with room holds an empty
// string, not a partial list.
DDS_ReturnCode_t DDS_StringSeq_to_delimited_string(const DDS_StringSeq *self, char *buffer, DDS_UnsignedLongLong size,
                                                   char delimiter) {
    static const char *const METHOD_NAME = "DDS_StringSeq_to_delimited_string";
    if (buffer == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "buffer");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (size == 0) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_INSUFFICIENT_SPACE_FAILURE_dd, 1, 0);
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    DDS_Long n = DDS_StringSeq_get_length(self);
    DDS_UnsignedLongLong pos = 0;
    for (DDS_Long i = 0; i < n; ++i) {
        const char *str = DDS_StringSeq_get(self, i);
        if (str == nullptr) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "NULL string");
            buffer[0] = '\0';
            return DDS_RETCODE_BAD_PARAMETER;
        }
        DDS_UnsignedLongLong len = std::strlen(str);
        // Each element needs room for itself, a delimiter and a terminator, the last one too,
        // though its delimiter is then overwritten. For "ab" and "c" the second check is 3 + 1 +
        // 2, so size must be at least 6 while the text "ab,c" fills 5.
        if (pos + len + 2 > size) {
            // The string, its delimiter and the terminator that may follow.
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_INSUFFICIENT_SPACE_FAILURE_dd,
                             static_cast<int>(pos + len + 2), static_cast<int>(size));
            buffer[0] = '\0';
            return DDS_RETCODE_OUT_OF_RESOURCES;
        }
        std::memcpy(buffer + pos, str, len);
        // Each element gets a delimiter after it, and the one after the last element is turned
        // into the terminator when the loop ends.
        buffer[pos + len] = delimiter;
        pos += len + 1;
    }
    // Ends the text over the last delimiter (or at the start when empty).
    buffer[pos] = '\0';
    if (pos > 0) {
        buffer[pos - 1] = '\0';
    }
    return DDS_RETCODE_OK;
}

// On success the caller owns *str and releases it with DDS_String_free. *size receives the octets
// allocated, which is more than the text and its terminator use.
DDS_ReturnCode_t DDS_StringSeq_to_delimited_string_w_alloc(const DDS_StringSeq *self, char **str,
                                                           DDS_UnsignedLongLong *size, char delimiter) {
    static const char *const METHOD_NAME = "DDS_StringSeq_to_delimited_string_w_alloc";
    if (str == nullptr || size == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, str == nullptr ? "str" : "size");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Starting at 2 meets the join's space check and gives an empty sequence a valid buffer. For
    // "ab" and "c" the total is 2 + 3 + 2 = 7, against the 6 the join asks for.
    DDS_UnsignedLongLong needed = 2;
    DDS_Long n = DDS_StringSeq_get_length(self);
    for (DDS_Long i = 0; i < n; ++i) {
        const char *element = DDS_StringSeq_get(self, i);
        // A null element adds nothing here; the join below meets it and returns the bad parameter
        // code.
        if (element != nullptr) {
            needed += std::strlen(element) + 1;
        }
    }
    // DDS_String_alloc adds the terminator itself, so needed - 1 yields exactly needed octets.
    char *text = DDS_String_alloc(static_cast<size_t>(needed - 1));
    if (text == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_ARRAY_dd, static_cast<int>(needed),
                         1);
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    DDS_ReturnCode_t rc = DDS_StringSeq_to_delimited_string(self, text, needed, delimiter);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_SET_FAILURE_s, "string value");
        DDS_String_free(text);
        *str = nullptr;
        return rc;
    }
    *str = text;
    *size = needed;
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_StringSeq_from_delimited_string(DDS_StringSeq *self, const char *src, char delimiter) {
    static const char *const METHOD_NAME = "DDS_StringSeq_from_delimited_string";
    int tokens = REDAString_getTokenCount(src, delimiter);
    // A null text or one without tokens is not an error: the sequence is emptied and the call
    // succeeds.
    if (src == nullptr || tokens == 0) {
        DDS_StringSeq_set_length(self, 0);
        return DDS_RETCODE_OK;
    }
    // A delimiter at the very end adds one element to the token count. The text is not empty at
    // this point, so reading its last character is valid.
    DDS_Long n = tokens + (src[std::strlen(src) - 1] == delimiter ? 1 : 0);
    if (!DDS_StringSeq_ensure_length(self, n, n)) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_SET_TEMPLATE, "%s sequence length to %d",
                                 src, n);
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    bool owned = DDS_StringSeq_has_ownership(self);
    const char *cursor = src;
    // The cursor walks through src without changing it. A null cursor marks the end of the text
    // and stops the loop even if n is not reached.
    for (DDS_Long i = 0; i < n && cursor != nullptr; ++i) {
        size_t length = 0;
        const char *next = REDAString_getToken(&length, cursor, delimiter);
        char **slot = DDS_StringSeq_get_reference(self, i);
        if (owned) {
            // The token is not terminated inside src, so its length is passed along. A token of
            // length 0 becomes an empty string, not null.
            if (DDS_String_replaceI(slot, cursor, length) == nullptr) {
                DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_OUT_OF_RESOURCES_TEMPLATE,
                                         "string sequence element");
                return DDS_RETCODE_OUT_OF_RESOURCES;
            }
        } else {
            // The lender's string receives the token only when it has room.
            if (*slot == nullptr || qolv::lentStringCapacity(*slot) < length + 1) {
                DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_OUT_OF_RESOURCES_TEMPLATE,
                                         "loaned string sequence element %d", i);
                return DDS_RETCODE_OUT_OF_RESOURCES;
            }
            std::memcpy(*slot, cursor, length);
            (*slot)[length] = '\0';
        }
        cursor = next;
    }
    return DDS_RETCODE_OK;
}

DDS_Boolean DDS_StringSeq_from_string_array(DDS_StringSeq *self, const char *const array[], DDS_Long count) {
    static const char *const METHOD_NAME = "DDS_StringSeq_from_string_array";
    // A count of 0 succeeds without touching the sequence, so its old elements remain;
    // copyTextsOut sets the length to 0 in that case.
    if (count == 0) {
        return DDS_BOOLEAN_TRUE;
    }
    if (array == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "array");
        return DDS_BOOLEAN_FALSE;
    }
    if (!DDS_StringSeq_ensure_length(self, count, count)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "resize string sequence");
        return DDS_BOOLEAN_FALSE;
    }
    for (DDS_Long i = 0; i < count; ++i) {
        char **slot = DDS_StringSeq_get_reference(self, i);
        // A null entry is stored as a null element and is not a failure, unlike in
        // DDS_StringSeq_addElement. The old string is freed first because the slot may hold one
        // from earlier use.
        if (array[i] == nullptr) {
            DDS_String_free(*slot);
            *slot = nullptr;
        } else if (DDS_String_replace(slot, array[i]) == nullptr) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "copy string");
            return DDS_BOOLEAN_FALSE;
        }
    }
    return DDS_BOOLEAN_TRUE;
}

// The join refuses null elements, so this tells beforehand whether a sequence would be turned down
// for that reason.
DDS_Boolean DDS_StringSeq_contains_null_strings(const DDS_StringSeq *self) {
    DDS_Long n = DDS_StringSeq_get_length(self);
    for (DDS_Long i = 0; i < n; ++i) {
        if (DDS_StringSeq_get(self, i) == nullptr) {
            return DDS_BOOLEAN_TRUE;
        }
    }
    return DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_StringSeq_contains_empty_strings(const DDS_StringSeq *self) {
    DDS_Long n = DDS_StringSeq_get_length(self);
    for (DDS_Long i = 0; i < n; ++i) {
        const char *str = DDS_StringSeq_get(self, i);
        // A null element does not count as empty; DDS_StringSeq_contains_null_strings finds those.
        if (str != nullptr && str[0] == '\0') {
            return DDS_BOOLEAN_TRUE;
        }
    }
    return DDS_BOOLEAN_FALSE;
}

// The last parameter is accepted but has no effect. If no value is obtained, the sequence keeps
// its old content and the result is DDS_RETCODE_NO_DATA.
DDS_ReturnCode_t DDS_StringSeq_from_environment_variable_or_file(DDS_StringSeq *self, const char *variable_name,
                                                                 const char *file_name, char delimiter,
                                                                 char /*second_delimiter*/) {
    static const char *const METHOD_NAME = "DDS_StringSeq_from_environment_variable_or_file";
    char *scratch = DDS_String_alloc(kEnvironmentValueSize - 1);
    if (scratch == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_ALLOCATE_TEMPLATE, "stringSeqString");
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    DDS_ReturnCode_t rc = DDS_RETCODE_OK;
    if (ZUVOsapi_envVarOrFileGet(scratch, kEnvironmentValueSize, variable_name, file_name, delimiter) == nullptr) {
        rc = DDS_RETCODE_NO_DATA;
    } else if (DDS_StringSeq_from_delimited_string(self, scratch, delimiter) != DDS_RETCODE_OK) {
        // A parse failure is also returned as DDS_RETCODE_NO_DATA, so only this warning tells it
        // apart from a missing value. The sequence may already be partly filled.
        DDSLog_warn(SUBMODULE, METHOD_NAME, DDS_LOG_COPY_FAILURE_s, variable_name);
        rc = DDS_RETCODE_NO_DATA;
    }
    // Both outcomes above come through here. The parser has copied the tokens into the sequence,
    // so nothing in it points into the scratch text.
    DDS_String_free(scratch);
    return rc;
}

}  // extern "C"
