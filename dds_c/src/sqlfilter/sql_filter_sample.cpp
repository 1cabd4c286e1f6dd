// The FilterSample type ("__data": the filter's copy of the sample type,
// "__info": the sample information) and the process-wide cache of those
// copies.  A copy is shared by the filters whose expressions name the same
// fields of structurally equal types: it carries the access information
// that marks which members they need.
#include "sqlfilter/sql_filter_sample.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "dds_c/dds_c_string.h"
#include "dds_c/dds_c_typecode_cache.h"
#include "qolvcore/cdr_md5.h"
#include "qolvcore/osapi.h"
#include "runtime/log_private.h"
#include "sqlfilter/sql_scanner.h"
#include "sqlfilter/sql_type_support.h"

// Builds the two-member struct type that a compiled filter addresses and ties each struct to the
// cached private copy of the user's type behind it. Creation hashes the expression's field names,
// mixes that hash with the type's structure and name into a cache key, obtains the matching copy
// from the type code factory's global list and wraps it in a new struct. A mutex-guarded map
// remembers which list entry each struct holds, so a struct must be deleted through the matching
// delete function for its entry to be given back.
#define SUBMODULE DDS_SUBMODULE_MASK_SQLFILTER

namespace {

const char *const METHOD_CREATE = "DDS_SqlFilter_createFilterSampleTypecode";
const char *const METHOD_HASH = "DDS_SqlFilter_getFilterExpressionMemberHash";
// Both names are static arrays: addMember recognises a member by their address, and deleteStruct
// detaches them before the struct is destroyed.
char kDataName[] = "__data";
char kInfoName[] = "__info";

// One exact match with any of these, after indexes are stripped, selects the information type with
// short names.
const char *const kShortInfoNames[] = {"@rsi.sn.h", "@rsi.sn.l", "@rsi.wg.v", "@rrg.v", "@rsg.v",
                                       "@si.wg.v",  "@si.sn.h",  "@si.sn.l",  "@sg.v",  "@py"};

// Which cache entry each FilterSample type code holds.
struct Holds {
    std::mutex mutex;
    // Keyed by the address of the struct handed to the caller; the value is the list entry to
    // release when that struct is deleted.
    std::map<const DDS_TypeCode *, DDS_TypeCodeFactoryTypeCodeData *> entries;
};
Holds &holds() {
    // Constructed on first use, which C++ makes thread-safe, so no static initialization order
    // matters.
    static Holds h;
    return h;
}

// A name without its index groups ("a[2].b" is "a.b"); false for a "["
// left open.
bool withoutIndexes(const char *start, const char *end, std::string *name) {
    for (const char *p = start; p < end; ++p) {
        if (*p != '[') {
            name->push_back(*p);
            continue;
        }
        // The search is bounded by the end of the field, so a "]" later in the expression cannot
        // close this group.
        const char *close = static_cast<const char *>(std::memchr(p, ']', size_t(end - p)));
        if (close == nullptr) return false;
        // Leaves p on the closing bracket; the loop's increment then steps past it.
        p = close;
    }
    return true;
}

// The digest of a type's canonical serialized form.
bool structureDigest(const DDS_TypeCode *tc, uint8_t digest[16]) {
    uint32_t size = ZUVCdrTypeCode_get_serialized_size(tc, 0);
    if (size == 0) return false;
    void *buffer = nullptr;
    if (!ZUVOsapiHeap_reallocateMemoryInternal(&buffer, size, -1, 0, 0, METHOD_CREATE, ZUV_OSAPI_HEAP_KIND_MEMORY,
                                               "char")) {
        return false;
    }
    uint32_t length = 0;
    bool ok = ZUVCdrTypeCode_serialize(tc, buffer, size, &length) != 0;
    // Digests the length actually written, not the reserved size, so unused bytes at the end of
    // the buffer cannot change the key.
    if (ok) ZUVCdrMD5_compute(buffer, length, digest);
    ZUVOsapiHeap_freeMemoryInternal(buffer, 0, METHOD_CREATE, ZUV_OSAPI_HEAP_KIND_MEMORY, -1);
    return ok;
}

// Both tests must hold: the type code is the built-in object itself, and its kind lies in one of
// two ranges of primitive kinds. Other built-ins are left as they are.
bool isReplacedPrimitive(const DDS_TypeCode *tc) {
    uint32_t kind = sqlKindOfType(tc);
    return DDS_TypeCodeFactory_is_builtin_typecodeI(tc) &&
           ((kind >= DDS_TK_SHORT && kind <= DDS_TK_OCTET) || (kind >= DDS_TK_LONGLONG && kind <= DDS_TK_WCHAR));
}

// In the filter's copy, members of built-in primitive types take the
// filter-side built-ins, which carry access information of their own.
void replaceBuiltinMembers(DDS_TypeCode *tc, const ZUVCdrTypeCodeVisitNode *chain) {
    // Ends the recursion at a null type, at a type already on the current path (a recursive type
    // would otherwise never finish) and at built-ins, which have no members to rewrite.
    if (tc == nullptr || sqlVisited(chain, tc, nullptr) || DDS_TypeCodeFactory_is_builtin_typecodeI(tc)) return;
    // The frame lives on this call's stack and links to the caller's, so the chain describes just
    // the path from the root to this type.
    ZUVCdrTypeCodeVisitNode frame = sqlVisitFrame(chain, tc, nullptr);
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    uint32_t kind = sqlKindOfType(tc);
    // Only the content is visited here. A sequence of a built-in primitive keeps its element type,
    // because the nested call returns at once for a built-in.
    if (kind == DDS_TK_SEQUENCE || kind == DDS_TK_ARRAY || kind == DDS_TK_ALIAS) {
        replaceBuiltinMembers(DDS_TypeCode_content_type(tc, &ex), &frame);
    }
    // A value type continues below after its base, so inherited and own members are both handled.
    if (kind == DDS_TK_VALUE) replaceBuiltinMembers(DDS_TypeCode_concrete_base_type(tc, &ex), &frame);
    if (kind != DDS_TK_STRUCT && kind != DDS_TK_UNION && kind != DDS_TK_VALUE) return;
    uint32_t count = DDS_TypeCode_member_count(tc, &ex);
    for (uint32_t i = 0; i < count && ex == DDS_EXCEPTION_CODE_OK; ++i) {
        // The address of the member's type pointer is needed, not the type, because the
        // replacement is stored back into the copy through it.
        DDS_TypeCode **slot = DDS_TypeCode_member_type_reference(tc, i, &ex);
        if (slot == nullptr || *slot == nullptr) continue;
        if (isReplacedPrimitive(*slot)) {
            *slot = DDS_SqlTypeInterpreter_getBuiltinTc(*slot);
        } else {
            replaceBuiltinMembers(*slot, &frame);
        }
    }
}

DDS_TypeCode *createCopy(const DDS_TypeCode *tc, DDS_Long level) {
    DDS_TypeCode *copy = DDS_TypeCodeFactory_create_tc(tc, level);
    // At level 0 the copy keeps the ordinary built-ins; the replacement is made for other levels
    // only.
    if (copy != nullptr && level != 0) replaceBuiltinMembers(copy, nullptr);
    return copy;
}

// The key is the MD5 of the 16-byte structure digest, the type name and, if given, the 16-byte
// member hash. "x > 1 AND y = 2" and "y < 5 OR x = 3" on one type therefore give the same key,
// while an expression that also names z gives another.
bool cacheKey(const DDS_TypeCode *tc, const char *name, const uint8_t *memberHash,
              DDS_TypeCodeFactoryTypeCodeKey *key) {
    uint8_t structure[16];
    if (!structureDigest(tc, structure)) return false;
    ZUVCdrMD5State md5;
    ZUVCdrMD5_init(&md5);
    ZUVCdrMD5_append(&md5, structure, sizeof structure);
    ZUVCdrMD5_append(&md5, name, std::strlen(name));
    // Without an expression the key rests on the type alone, so such filters do not share a copy
    // with those that name fields.
    if (memberHash != nullptr) ZUVCdrMD5_append(&md5, memberHash, 16);
    ZUVCdrMD5_finish(&md5, key->key);
    key->keyLength = 16;
    key->keyFlags = 0;
    return true;
}

bool addMember(DDS_TypeCode *fs, char *name, DDS_TypeCode *type) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCode_add_member_exI(fs, name, DDS_TYPECODE_MEMBER_ID_INVALID, type, DDS_TYPECODE_MEMBER_REQUIRED,
                                DDS_PUBLIC_MEMBER, DDS_BOOLEAN_TRUE, DDS_TYPECODE_NOT_BITFIELD, DDS_BOOLEAN_FALSE, &ex);
    if (ex == DDS_EXCEPTION_CODE_OK) return true;
    // Compares addresses, not text; this works because the callers pass the static arrays
    // themselves.
    DDSLog_exception(SUBMODULE, METHOD_CREATE, ZUV_LOG_ADD_FAILURE_s,
                     name == kDataName ? "typecode member __data" : "typecode member __info");
    return false;
}

// Deletes the struct itself; its members' names and types are shared.
void deleteStruct(DDS_TypeCode *fs) {
    // Detaching must come before the delete, so that the delete cannot reach the static names, the
    // information type or the cached copy, none of which belong to this struct.
    for (uint32_t i = 0; i < fs->member_count; ++i) {
        fs->members[i].name = nullptr;
        fs->members[i].type = nullptr;
    }
    DDS_TypeCodeFactory_delete_tc(DDS_TypeCodeFactory_get_instance(), fs, nullptr);
}

DDS_TypeCode *createStruct(DDS_TypeCode *data, bool shortNames) {
    DDS_StructMemberSeq members;
    if (!DDS_StructMemberSeq_initialize(&members)) {
        DDSLog_exception(SUBMODULE, METHOD_CREATE, ZUV_LOG_FAILED_TO_INITIALIZE_TEMPLATE, "Member sequence.\n");
        return nullptr;
    }
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCode *fs =
        DDS_TypeCodeFactory_create_struct_tc(DDS_TypeCodeFactory_get_instance(), "FilterSample", &members, &ex);
    // The empty sequence serves only the creation call, so it is finalized before the result is
    // tested and both outcomes release it.
    DDS_StructMemberSeq_finalize(&members);
    if (fs == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_CREATE, ZUV_LOG_CREATION_FAILURE_s, "filter sample typecode");
        return nullptr;
    }
    DDS_TypeCode *info =
        shortNames ? DDS_FilterSampleInfo_get_typecode_w_short_names() : DDS_FilterSampleInfo_get_typecode();
    // The order fixes the layout: data is member 0 and information is member 1. If the second
    // addition fails, deleteStruct detaches the first member as well.
    if (!addMember(fs, kDataName, data) || !addMember(fs, kInfoName, info)) {
        deleteStruct(fs);
        return nullptr;
    }
    return fs;
}

}  // namespace

// Appends to the caller's vector, which can hold a partial, unsorted list when the result is
// false.
bool sqlExpressionMemberNames(const char *expression, std::vector<std::string> *names) {
    SqlScanner scanner(expression);
    if (!scanner.valid()) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_HASH, ZUV_LOG_FAILED_TO_ALLOCATE_TEMPLATE, "Scanner.\n");
        return false;
    }
    DDS_SqlFilterTokenValue v{};
    int token = 0;
    try {
        while ((token = scanner.next(&v)) > 0) {
            if (token != SQL_TOKEN_FIELD_START) continue;
            // The start must be saved now, because the next scan overwrites the token value with
            // the position of the field's end.
            const char *start = v.position;
            if (scanner.next(&v) != SQL_TOKEN_FIELD_END) return false;
            std::string name;
            if (!withoutIndexes(start, v.position, &name)) {
                DDSLog_exceptionTemplate(SUBMODULE, METHOD_HASH, ZUV_LOG_FAILED_TO_PARSE_TEMPLATE,
                                         "Filter expression missing closing bracket for an opened bracket.\n");
                return false;
            }
            // Duplicates are dropped after the indexes are removed, so "a[1] = 1 AND a[2] = 2"
            // yields the single name "a".
            if (std::find(names->begin(), names->end(), name) == names->end()) names->push_back(name);
        }
        // Sorting makes the result, and the hash built on it, independent of the order in which
        // the expression mentions its fields.
        std::sort(names->begin(), names->end());
    } catch (const std::bad_alloc &) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_HASH, ZUV_LOG_FAILED_TO_ALLOCATE_TEMPLATE,
                                 "Filter expression members.\n");
        return false;
    }
    // The loop also stops on scanner errors; only the end token means the whole expression was
    // read.
    if (token != SQL_TOKEN_END) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_HASH, ZUV_LOG_FAILED_TO_PARSE_TEMPLATE, "Filter expression %s.\n",
                                 expression);
        return false;
    }
    return true;
}

extern "C" {

int DDS_SqlFilter_compareStrForQSort(const void *left, const void *right) {
    // qsort passes pointers to the array elements, which are themselves string pointers, hence the
    // extra dereference.
    return std::strcmp(*static_cast<const char *const *>(left), *static_cast<const char *const *>(right));
}

// The count and the buffer are optional outputs. The buffer receives the sorted names end to end,
// each with its terminator, and then belongs to the caller, who needs the count to walk it.
DDS_Boolean DDS_SqlFilter_getFilterExpressionMemberHash(DDS_Octet hash[16], DDS_Long *member_count,
                                                        char **member_buffer, const char *expression) {
    if (hash == nullptr || expression == nullptr) return DDS_BOOLEAN_FALSE;
    std::vector<std::string> names;
    if (!sqlExpressionMemberNames(expression, &names)) return DDS_BOOLEAN_FALSE;
    std::string joined;
    try {
        // The terminator keeps name boundaries in the hash: without it, the names "ab", "c" and
        // the names "a", "bc" would both hash as "abc".
        for (const std::string &n : names) joined.append(n).push_back('\0');
    } catch (const std::bad_alloc &) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_HASH, ZUV_LOG_FAILED_TO_ALLOCATE_TEMPLATE, "Buffer for hash.\n");
        return DDS_BOOLEAN_FALSE;
    }
    ZUVCdrMD5_compute(joined.data(), joined.size(), hash);
    if (member_count != nullptr) *member_count = DDS_Long(names.size());
    if (member_buffer != nullptr) {
        *member_buffer = DDS_String_alloc(joined.size());
        if (*member_buffer == nullptr) return DDS_BOOLEAN_FALSE;
        std::memcpy(*member_buffer, joined.data(), joined.size());
    }
    return DDS_BOOLEAN_TRUE;
}

// False also covers a null expression or one that cannot be scanned, so a caller that must tell
// these apart has to check the expression first, as the creation function does.
DDS_Boolean DDS_SqlFilter_shortNamesFilterExpression(const char *expression) {
    std::vector<std::string> names;
    if (expression == nullptr || !sqlExpressionMemberNames(expression, &names)) return DDS_BOOLEAN_FALSE;
    for (const std::string &n : names) {
        for (const char *s : kShortInfoNames) {
            if (n == s) return DDS_BOOLEAN_TRUE;
        }
    }
    return DDS_BOOLEAN_FALSE;
}

void DDS_SqlFilter_deleteGlobalTypecode(DDS_TypeCode *type_code) {
    if (!DDS_SqlTypeInterpreter_finalizeSampleAccessInfosAndPlugins(type_code)) {
        DDSLog_exceptionTemplate(SUBMODULE, "DDS_SqlFilter_deleteGlobalTypecode", ZUV_LOG_FAILED_TO_FINALIZE_TEMPLATE,
                                 "Sample access info.\n");
        // The type code is deliberately left in existence here, since its access information could
        // not be removed.
        return;
    }
    DDS_TypeCodeFactory_destroy_tc(type_code);
}

// The returned struct belongs to the caller and goes back through
// DDS_SqlFilter_deleteFilterSampleTypecode. The struct is new on each call, while the data type
// inside it may be shared with other filters.
DDS_TypeCode *DDS_SqlFilter_createFilterSampleTypecode(const DDS_TypeCode *type_code, const char *expression,
                                                       DDS_Long optimization_level) {
    DDS_TypeCodeFactory *factory = DDS_TypeCodeFactory_get_instance();
    if (factory == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_CREATE, ZUV_LOG_GET_FAILURE_s, "typecode factory");
        return nullptr;
    }
    const char *name = DDS_TypeCode_name(type_code, nullptr);
    if (name == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_CREATE, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "typecode name");
        return nullptr;
    }
    DDS_Octet memberHash[16];
    // A null expression is allowed: the hash is then not computed and not used in the key.
    if (expression != nullptr &&
        !DDS_SqlFilter_getFilterExpressionMemberHash(memberHash, nullptr, nullptr, expression)) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_CREATE, ZUV_LOG_FAILED_TO_GET_TEMPLATE,
                                 "Filter expression member hash.\n");
        return nullptr;
    }
    DDS_TypeCodeFactoryTypeCodeKey key{};
    DDS_TypeCodeFactoryTypeCodeData *entry = nullptr;
    if (cacheKey(type_code, name, expression != nullptr ? memberHash : nullptr, &key)) {
        // The list receives createCopy to make a copy and the delete function to destroy it, so
        // the lifetime of the copy is governed by the list, not by the struct.
        entry = DDS_TypeCodeFactory_assert_tc_in_global_list(factory, nullptr, DDS_TYPECODE_CACHE_CATEGORY_SQL_FILTER,
                                                             optimization_level, &key, type_code, createCopy,
                                                             DDS_SqlFilter_deleteGlobalTypecode);
    }
    if (entry == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_CREATE, ZUV_LOG_FAILED_TO_ASSERT_TEMPLATE,
                                 "Typecode in global list.\n");
        return nullptr;
    }
    bool shortNames = expression != nullptr && DDS_SqlFilter_shortNamesFilterExpression(expression);
    DDS_TypeCode *fs = createStruct(entry->typeCode, shortNames);
    if (fs != nullptr) {
        try {
            std::lock_guard<std::mutex> lock(holds().mutex);
            // The insertion can throw when memory runs out. The struct is then deleted, and
            // control falls through to the release of the entry below.
            holds().entries[fs] = entry;
            return fs;
        } catch (const std::bad_alloc &) {
            deleteStruct(fs);
        }
    }
    // Reached only when the struct could not be built or recorded; the entry taken above must be
    // given back or its copy would stay held.
    DDS_TypeCodeFactory_remove_tc_from_global_list(factory, entry);
    return nullptr;
}

void DDS_SqlFilter_deleteFilterSampleTypecode(DDS_TypeCode *filter_sample_type_code) {
    if (filter_sample_type_code == nullptr) return;
    DDS_TypeCodeFactoryTypeCodeData *entry = nullptr;
    {
        // The lock covers the map only. Deleting the struct and releasing the entry happen after
        // it is dropped, so the factory is not called with the mutex held.
        std::lock_guard<std::mutex> lock(holds().mutex);
        auto it = holds().entries.find(filter_sample_type_code);
        if (it != holds().entries.end()) {
            entry = it->second;
            holds().entries.erase(it);
        }
    }
    // The struct goes before its entry, because releasing the entry may destroy the copy that the
    // struct's data member points to.
    deleteStruct(filter_sample_type_code);
    if (entry != nullptr) DDS_TypeCodeFactory_remove_tc_from_global_list(DDS_TypeCodeFactory_get_instance(), entry);
}

}  // extern "C"
