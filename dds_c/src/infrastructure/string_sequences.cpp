// Sequences of strings and of wide strings.
#include <cstring>

#include "dds_c/dds_c_string.h"
#include "infrastructure/sequence_impl.h"

namespace {

// Supplies the element rules from which the sequence macros at the end build the two string
// sequence types. A slot holds a pointer to a string: it starts as null, a copy replaces the text
// it holds, and release frees it and puts null back. copyWithManager instead has the caller's
// memory manager make the copy. The two structs differ in character type and in the string
// functions they call, and neither holds any state.
struct StringElementTraits {
    using Element = char *;
    static constexpr qolv::seq::Kind kind = qolv::seq::Kind::String;
    static constexpr const char *typeName = "DDS_Char*";
    static constexpr const char *prepareText = "initialize";
    // A slot must hold null before its first copy, because copy hands the old pointer to
    // DDS_String_replace.
    static bool prepare(char **e, const DDS_TypeAllocationParams_t &) {
        *e = nullptr;
        return true;
    }
    // A null source frees the slot and fails the copy.
    static bool copy(char **dst, char *const *src) { return DDS_String_replace(dst, *src) != nullptr; }
    static void release(char **e, const DDS_TypeDeallocationParams_t &) {
        DDS_String_free(*e);
        *e = nullptr;
    }
    static bool equals(char *const *a, char *const *b) {
        // strcmp must not be given null, so a null slot equals only another null slot; null and an
        // empty string differ.
        if (*a == nullptr || *b == nullptr) {
            return *a == *b;
        }
        return std::strcmp(*a, *b) == 0;
    }
    static bool copyWithManager(char **dst, REDAInlineMemory *manager, const char *src) {
        return REDAInlineMemory_copyString(dst, manager, src, -1) != 0;
    }
};

struct WstringElementTraits {
    using Element = DDS_Wchar *;
    static constexpr qolv::seq::Kind kind = qolv::seq::Kind::String;
    static constexpr const char *typeName = "DDS_Wchar*";
    static constexpr const char *prepareText = "initialize";
    static bool prepare(DDS_Wchar **e, const DDS_TypeAllocationParams_t &) {
        *e = nullptr;
        return true;
    }
    static bool copy(DDS_Wchar **dst, DDS_Wchar *const *src) { return DDS_Wstring_replace(dst, *src) != nullptr; }
    static void release(DDS_Wchar **e, const DDS_TypeDeallocationParams_t &) {
        // Null goes back into the slot after the free, so no dangling pointer is left for a later
        // copy or release.
        DDS_Wstring_free(*e);
        *e = nullptr;
    }
    static bool equals(DDS_Wchar *const *a, DDS_Wchar *const *b) {
        if (*a == nullptr || *b == nullptr) {
            return *a == *b;
        }
        return DDS_Wstring_cmp(*a, *b) == 0;
    }
    static bool copyWithManager(DDS_Wchar **dst, REDAInlineMemory *manager, const DDS_Wchar *src) {
        return REDAInlineMemory_copyWstring(dst, manager, src, -1) != 0;
    }
};

}  // namespace

DDS_SEQUENCE_DEFINE(DDS_StringSeq, StringElementTraits)
DDS_SEQUENCE_DEFINE_EQUALS(DDS_StringSeq)
DDS_SEQUENCE_DEFINE_MEMORY_MANAGER(DDS_StringSeq)
DDS_SEQUENCE_DEFINE(DDS_WstringSeq, WstringElementTraits)
DDS_SEQUENCE_DEFINE_MEMORY_MANAGER(DDS_WstringSeq)

extern "C" const DDS_StringSeq DDS_STRING_SEQUENCE_EMPTY = DDS_SEQUENCE_INITIALIZER;
