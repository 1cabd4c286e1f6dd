// Strings, wide strings and the heap wrappers.
#include <cstdint>
#include <cstring>

#include "dds_c/dds_c_string.h"
#include "qolvcore/cdr_print.h"
#include "qolvcore/osapi.h"
#include "runtime/log_private.h"

// Allocates, copies, replaces and compares the DDS strings and wide strings, and forwards raw
// memory requests to the heap layer. Narrow strings grow through one resize helper, and both
// replace calls share one routine that checks whether the source lies inside the block being
// replaced. Such a source is copied to a fresh block before the old one is freed, because resizing
// may move or release the text still to be read. The wide functions follow the same pattern,
// counted in units instead of octets. Members are passed by address, so a call can store the new
// pointer, and a failed allocation leaves the old pointer in place.
#define SUBMODULE DDS_SUBMODULE_MASK_STRING

namespace {

// Resizes (or allocates, when *str is null) a string block to hold length
// characters and the terminator.
bool resizeString(char **str, size_t length) {
    // The terminator needs one octet more, and SIZE_MAX + 1 would wrap to a request for 0 octets.
    if (length == SIZE_MAX) return false;
    void *block = *str;
    // The heap works on a local copy of the pointer, so *str changes only on success and a failed
    // call leaves the caller's pointer as it was.
    if (!ZUVOsapiHeap_reallocateMemoryInternal(&block, length + 1, -1, 1, 0, "DDS_String", ZUV_OSAPI_HEAP_KIND_STRING,
                                               "char")) {
        return false;
    }
    *str = static_cast<char *>(block);
    return true;
}

// Octets from p to the end of the heap block that starts at block, or 0
// when p does not point into that block.  A source inside the member's
// block (its text or the octets past its terminator) must be read before
// the block is resized, since resizing may move it.
size_t tailWithin(const void *block, const void *p) {
    if (block == nullptr || p == nullptr) return 0;
    size_t size = ZUVOsapiHeap_getBlockSize(block);
    auto b = reinterpret_cast<uintptr_t>(block);
    auto q = reinterpret_cast<uintptr_t>(p);
    // Comparing q - b with the size, after q >= b, avoids a sum that could wrap. For a 16-octet
    // block at 1000, p = 1004 gives 12 and p = 1016, one past the end, gives 0.
    return q >= b && q - b < size ? size - (q - b) : 0;
}

// Replaces the member with length characters of value (fewer when value
// ends first; the rest is zero).
char *replaceWithLength(char **member, const char *value, size_t length) {
    // DDS_String_replaceI may pass the member itself as value with a shorter length, and that case
    // lands here too, with the whole block as tail.
    if (size_t tail = tailWithin(*member, value); tail > 0) {
        // The source lives in the block being replaced: build the new text
        // in a fresh block, then let the old one go.
        char *fresh = nullptr;
        // Allocating before the old block is freed keeps the member intact when memory runs out.
        if (!resizeString(&fresh, length)) return nullptr;
        // The scan stops at the end of the block as well as at length, since octets past the
        // member's terminator need not hold another one.
        size_t n = strnlen(value, length < tail ? length : tail);
        std::memcpy(fresh, value, n);
        // Zeroes the rest and the terminator. With "abcdef" in a 7-octet block, value at its "def"
        // and length 5, tail is 4 and n is 3, so the last 3 of the 6 new octets become zero.
        std::memset(fresh + n, 0, length - n + 1);
        ZUVOsapiHeap_freeString(*member);
        *member = fresh;
        return fresh;
    }
    if (!resizeString(member, length)) return nullptr;
    // strncpy reads at most length characters, so value needs no terminator of its own when it is
    // a token inside a longer text. It also pads a shorter value with zeros, which matches the
    // fresh-block branch.
    std::strncpy(*member, value, length);
    (*member)[length] = '\0';
    return *member;
}

// The size reported counts the terminator, so "abc" is logged as 4 bytes. The text must not be
// null, but either name may be.
void printLeakWarning(const char *owner, const char *member, const char *text) {
    if (!DDSLog_isEnabled(DDS_LOG_LEVEL_WARN, SUBMODULE)) return;
    ZUVLogParamString_printWithParams(0, DDS_LOG_LEVEL_WARN, 0, __FILE__, __LINE__, "DDS_String_safe_replace",
                                      "%s: potentially leaking %s (%lu bytes)\n", owner != nullptr ? owner : "",
                                      member != nullptr ? member : "",
                                      static_cast<unsigned long>(std::strlen(text) + 1));
}

// The unit count must already include the terminator, which is not written here: the copying
// callers bring it along or store it themselves.
DDS_Wchar *allocateWstring(size_t units) {
    void *block = nullptr;
    if (!ZUVOsapiHeap_reallocateMemoryInternal(&block, units * sizeof(DDS_Wchar), -1, 0, 0, "DDS_Wstring",
                                               ZUV_OSAPI_HEAP_KIND_ARRAY, "DDS_Wchar")) {
        return nullptr;
    }
    return static_cast<DDS_Wchar *>(block);
}

// A character taken as a signed octet, extended to 16 bits.
inline DDS_Wchar widen(char c) { return static_cast<DDS_Wchar>(static_cast<int16_t>(static_cast<int8_t>(c))); }

}  // namespace

extern "C" {

/* ---- Strings ---------------------------------------------------------- */

char *DDS_String_alloc(size_t length) {
    // A null start makes the resize a plain allocation. The length excludes the terminator, so 0
    // still yields a block of one octet.
    char *str = nullptr;
    return resizeString(&str, length) ? str : nullptr;
}

void DDS_String_free(char *str) { ZUVOsapiHeap_freeString(str); }

char *DDS_String_dup(const char *str) {
    if (str == nullptr) return nullptr;
    size_t length = std::strlen(str);
    char *copy = DDS_String_alloc(length);
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, str, length + 1);
    return copy;
}

// A null result means failure only when value was not null, because a null value frees the member
// and returns null as its normal outcome.
char *DDS_String_replace(char **string_ptr, const char *value) {
    if (string_ptr == nullptr) return nullptr;
    if (value == nullptr) {
        DDS_String_free(*string_ptr);
        *string_ptr = nullptr;
        return nullptr;
    }
    // Replacing a member with itself changes nothing, so the copy through a fresh block is
    // skipped.
    if (value == *string_ptr) return *string_ptr;
    return replaceWithLength(string_ptr, value, std::strlen(value));
}

// Unlike DDS_String_replace, this has no shortcut for value equal to the member, since length may
// ask for a shorter or a zero-padded text.
char *DDS_String_replaceI(char **string_ptr, const char *value, size_t length) {
    if (string_ptr == nullptr) return nullptr;
    if (value == nullptr) {
        DDS_String_free(*string_ptr);
        *string_ptr = nullptr;
        return nullptr;
    }
    return replaceWithLength(string_ptr, value, length);
}

// A failure returns the member with its old text, or null if it had none, so the result alone does
// not tell whether the suffix was added.
char *DDS_String_append(char **string_ptr, const char *suffix) {
    if (string_ptr == nullptr) return nullptr;
    if (suffix == nullptr || suffix[0] == '\0') return *string_ptr;
    size_t current = *string_ptr != nullptr ? std::strlen(*string_ptr) : 0;
    size_t tail = tailWithin(*string_ptr, suffix);
    // A suffix in the member's own block is measured no further than the block's end; one from
    // elsewhere must be terminated.
    size_t added = tail > 0 ? strnlen(suffix, tail) : std::strlen(suffix);
    // Keeps current + added + 1 within size_t. The test subtracts from SIZE_MAX because the sum
    // itself could wrap.
    if (added > SIZE_MAX - 1 - current) return *string_ptr;
    if (tail > 0) {
        // The suffix lives in the member's own block: join into a fresh one.
        char *fresh = nullptr;
        if (!resizeString(&fresh, current + added)) return *string_ptr;
        // The old block is still whole here, so both parts can be read from it: appending "ab" to
        // itself gives "abab".
        std::memcpy(fresh, *string_ptr, current);
        std::memcpy(fresh + current, suffix, added);
        fresh[current + added] = '\0';
        ZUVOsapiHeap_freeString(*string_ptr);
        *string_ptr = fresh;
        return fresh;
    }
    // Resizing keeps the existing characters, so only the suffix and a new terminator are written
    // after them.
    if (!resizeString(string_ptr, current + added)) return *string_ptr;
    std::memcpy(*string_ptr + current, suffix, added);
    (*string_ptr)[current + added] = '\0';
    return *string_ptr;
}

// Unlike DDS_String_replace, this frees nothing: a text that is dropped is reported as a possible
// leak, because the member may not own its memory.
void DDS_String_safe_replace(char **string_ptr, const char *value, const char *owner_description,
                             const char *member_description) {
    if (string_ptr == nullptr) return;
    char *current = *string_ptr;
    if (current == nullptr) {
        if (value != nullptr) *string_ptr = DDS_String_dup(value);
        return;
    }
    if (value == nullptr) {
        printLeakWarning(owner_description, member_description, current);
        *string_ptr = nullptr;
        return;
    }
    // The member may point into memory that was not allocated for it: copy
    // in place only what its block is known to hold.
    size_t capacity = ZUVOsapiHeap_probeBlockSize(current);
    size_t currentSize = std::strlen(current) + 1;
    // The current text proves that at least its own size is there, even if the probe reports less.
    // With "hello" and a probe result of 0, capacity is 6: "world" is copied in place, while
    // "worlds" needs 7 and gets a new string.
    if (capacity < currentSize) capacity = currentSize;
    size_t needed = std::strlen(value) + 1;
    if (needed <= capacity) {
        // value may point into the current text, so the ranges can overlap and memcpy would not
        // do.
        std::memmove(current, value, needed);
        return;
    }
    char *copy = DDS_String_dup(value);
    if (copy == nullptr) return;  // the member keeps its old text
    printLeakWarning(owner_description, member_description, current);
    *string_ptr = copy;
}

DDS_Boolean DDS_String_alloc_if_necessary(char **string_ptr, size_t length, const char *method_name,
                                          const char *description) {
    if (string_ptr == nullptr) {
        DDSLog_exception(SUBMODULE, method_name, DDS_LOG_BAD_PARAMETER_s, "string_ptr");
        return DDS_BOOLEAN_FALSE;
    }
    // An existing string is kept whatever its size; length applies only to a new one, so success
    // does not promise room for length characters.
    if (*string_ptr != nullptr) return DDS_BOOLEAN_TRUE;
    *string_ptr = DDS_String_alloc(length);
    if (*string_ptr == nullptr) {
        DDSLog_exception(SUBMODULE, method_name, ZUV_LOG_CREATION_FAILURE_s,
                         description != nullptr ? description : "string");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_String_equals(const char *left, const char *right) {
    // Null equals only null, so a null string and an empty one differ.
    if (left == nullptr || right == nullptr) return left == right;
    return std::strcmp(left, right) == 0;
}

/* ---- Wide strings ----------------------------------------------------- */

DDS_Wchar *DDS_Wstring_alloc(DDS_UnsignedLong length) {
    // The unit count must not wrap: room for the terminator is required.
    if (length == UINT32_MAX) return nullptr;
    return allocateWstring(static_cast<size_t>(length) + 1);
}

void DDS_Wstring_free(DDS_Wchar *str) { ZUVOsapiHeap_freeArray(str); }

DDS_UnsignedLong DDS_Wstring_length(const DDS_Wchar *str) {
    if (str == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_Wstring_length", DDS_LOG_BAD_PARAMETER_s, "string");
        return 0;
    }
    return ZUVXCdrType_getWstringLength(str);
}

DDS_Wchar *DDS_Wstring_copy(DDS_Wchar *dst, const DDS_Wchar *src) {
    if (dst == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_Wstring_copy", DDS_LOG_BAD_PARAMETER_s, "dst");
        return nullptr;
    }
    if (src == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_Wstring_copy", DDS_LOG_BAD_PARAMETER_s, "src");
        return nullptr;
    }
    size_t units = static_cast<size_t>(ZUVXCdrType_getWstringLength(src)) + 1;
    // The count includes the terminator, and dst must have room for it. memmove allows the two
    // strings to overlap.
    std::memmove(dst, src, units * sizeof(DDS_Wchar));
    return dst;
}

DDS_Wchar *DDS_Wstring_copy_and_widen(DDS_Wchar *dst, const char *src) {
    if (dst == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_Wstring_copy_and_widen", DDS_LOG_BAD_PARAMETER_s, "dst");
        return nullptr;
    }
    if (src == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_Wstring_copy_and_widen", DDS_LOG_BAD_PARAMETER_s, "src");
        return nullptr;
    }
    size_t i = 0;
    // Testing the source after the store copies the terminator too, so dst needs strlen(src) + 1
    // units. An octet of 0xE9 is sign-extended to 0xFFE9, not 0x00E9.
    do {
        dst[i] = widen(src[i]);
    } while (src[i++] != '\0');
    return dst;
}

DDS_Wchar *DDS_Wstring_dup(const DDS_Wchar *str) {
    if (str == nullptr) return nullptr;
    size_t units = static_cast<size_t>(ZUVXCdrType_getWstringLength(str)) + 1;
    DDS_Wchar *copy = allocateWstring(units);
    if (copy == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_Wstring_dup", DDS_LOG_OUT_OF_RESOURCES_s, "allocating string");
        return nullptr;
    }
    std::memcpy(copy, str, units * sizeof(DDS_Wchar));
    return copy;
}

DDS_Wchar *DDS_Wstring_dup_and_widen(const char *str) {
    if (str == nullptr) return nullptr;
    DDS_Wchar *copy = allocateWstring(std::strlen(str) + 1);
    if (copy == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_Wstring_dup_and_widen", DDS_LOG_OUT_OF_RESOURCES_s, "allocating string");
        return nullptr;
    }
    return DDS_Wstring_copy_and_widen(copy, str);
}

DDS_Wchar *DDS_Wstring_replace(DDS_Wchar **string_ptr, const DDS_Wchar *value) {
    if (string_ptr == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_Wstring_replace", DDS_LOG_BAD_PARAMETER_s, "string_ptr");
        return nullptr;
    }
    if (value == nullptr) {
        DDS_Wstring_free(*string_ptr);
        *string_ptr = nullptr;
        return nullptr;
    }
    if (value == *string_ptr) return *string_ptr;
    DDS_Wchar *current = *string_ptr;
    // The tail is in octets and is divided down to whole units below, so the search for the
    // terminator cannot leave the block.
    if (size_t tail = tailWithin(current, value); tail > 0) {
        // The source lives in the member's own block (in its text or past
        // its terminator): copy it into a fresh block, then free the old.
        size_t room = tail / sizeof(DDS_Wchar), n = 0;
        while (n < room && value[n] != 0) ++n;
        DDS_Wchar *fresh = allocateWstring(n + 1);
        if (fresh == nullptr) {
            DDSLog_exception(SUBMODULE, "DDS_Wstring_replace", DDS_LOG_OUT_OF_RESOURCES_s, "reallocating string");
            return nullptr;
        }
        std::memcpy(fresh, value, n * sizeof(DDS_Wchar));
        fresh[n] = 0;
        DDS_Wstring_free(current);
        *string_ptr = fresh;
        return fresh;
    }
    size_t units = static_cast<size_t>(ZUVXCdrType_getWstringLength(value)) + 1;
    void *block = current;
    // Only the local pointer is passed, so a failure leaves *string_ptr unchanged.
    if (!ZUVOsapiHeap_reallocateMemoryInternal(&block, units * sizeof(DDS_Wchar), -1, 1, 0, "DDS_Wstring",
                                               ZUV_OSAPI_HEAP_KIND_ARRAY, "DDS_Wchar")) {
        DDSLog_exception(SUBMODULE, "DDS_Wstring_replace", DDS_LOG_OUT_OF_RESOURCES_s, "reallocating string");
        return nullptr;
    }
    *string_ptr = static_cast<DDS_Wchar *>(block);
    // The source is outside the old block here, so resizing did not disturb it and memcpy is
    // enough. The units copied include the terminator.
    std::memcpy(*string_ptr, value, units * sizeof(DDS_Wchar));
    return *string_ptr;
}

DDS_Long DDS_Wstring_cmp(const DDS_Wchar *left, const DDS_Wchar *right) {
    uint32_t leftLength = ZUVXCdrType_getWstringLength(left);
    uint32_t rightLength = ZUVXCdrType_getWstringLength(right);
    // Different lengths give 1 whichever string is longer, so lengths 2 and 3 compare as 1 both
    // ways. Only strings of equal length are ordered by their first differing unit.
    if (leftLength != rightLength) return 1;
    for (uint32_t i = 0; i < leftLength; ++i) {
        if (left[i] != right[i]) return left[i] < right[i] ? -1 : 1;
    }
    return 0;
}

/* ---- Heap ------------------------------------------------------------- */

void *DDS_Heap_malloc(size_t size) { return ZUVOsapiHeap_malloc(size); }

void *DDS_Heap_calloc(size_t count, size_t size) { return ZUVOsapiHeap_calloc(count, size); }

void DDS_Heap_free(void *block) { ZUVOsapiHeap_free(block); }

}  // extern "C"
