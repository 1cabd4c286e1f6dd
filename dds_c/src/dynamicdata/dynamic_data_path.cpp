// Member paths ("a.b", "s[3]", "m[1,2]", "a[1][2]"): the first step of a
// path is bound as the object's path cache (reused while the same prefix
// comes back) and the rest runs on that view; a bracketed index list
// becomes an element id (index + 1, or the index itself with one-based
// indexing; row-major over the dimensions of a multidimensional array).
#include <cerrno>
#include <cstdlib>

#include "dynamicdata/dynamic_data2.h"

namespace {

// Both names only label log entries: index errors inside a list are logged under the second, and
// the caller then adds its own entry under the first.
const char *const METHOD_RESOLVE = "DDS_DynamicData2_resolveComplexPath";
const char *const METHOD_INDEX = "DDS_DynamicData2_arrayIndexFromIndexString";

bool oneBased(const DDS_DynamicData2 *d) { return ddd::hasFlag(d, DDS_DYNAMIC_DATA2_ONE_BASED_INDEXING); }

// A decimal integer spanning exactly [text, end) (leading blanks and a sign
// allowed) that fits 32 bits.
bool parseIndex(const char *text, const char *end, DDS_Long *value) {
    char *stop = nullptr;
    // strtoll reports overflow only through errno and leaves it alone on success, so an old ERANGE
    // would reject a good number.
    errno = 0;
    long long v = std::strtoll(text, &stop, 10);
    // The first test catches text without digits and the second catches leftovers: "3x" stops at
    // the x, short of end. The range test matters because long long is wider than the 32-bit
    // result.
    if (stop == text || stop != end || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
    *value = DDS_Long(v);
    return true;
}

bool singleIndex(const DDS_DynamicData2 *self, const char *begin, const char *end, DDS_DynamicDataMemberId *id) {
    DDS_Long value = 0;
    if (!parseIndex(begin, end, &value)) return false;
    // Widened before the addition so that 2147483647 becomes 2147483648 and is refused below
    // instead of overflowing. Zero-based "3" gives id 4; one-based "3" gives id 3.
    int64_t result = oneBased(self) ? int64_t(value) : int64_t(value) + 1;
    // Ids start at 1, so a zero-based -1 and a one-based 0 both end here.
    if (result <= 0 || result > INT32_MAX) return false;
    *id = DDS_DynamicDataMemberId(result);
    return true;
}

struct ArrayShape {
    const DDS_TypeCode *type;
    DDS_UnsignedLong dimensions;
};

// Fills both fields or fails with a log entry; the type pointer is borrowed from the member.
bool shapeOf(const DDS_DynamicData2 *member, ArrayShape *shape) {
    shape->type = ddd::optimizedType(member);
    uint32_t count = 0;
    if (shape->type == nullptr || !ZUVCdrTypeCode_get_array_dimension_count(shape->type, &count)) {
        DDDLog_exception(METHOD_INDEX, ZUV_LOG_GET_FAILURE_s, "array dimension count");
        return false;
    }
    shape->dimensions = count;
    return true;
}

// Indexes from the last to the first: the k-th from the right belongs to
// dimension dims - k.
bool multiIndex(const DDS_DynamicData2 *member, const char *begin, const char *end, DDS_DynamicDataMemberId *id) {
    ArrayShape shape{};
    if (!shapeOf(member, &shape)) return false;
    // For dimensions [2][3] and a zero-based "1,2": the 2 is checked against size 3, flat becomes
    // 2 and stride 3; the 1 is checked against size 2, flat becomes 2 + 1 * 3 = 5, and the id is
    // 6.
    uint64_t flat = 0, stride = 1;
    DDS_UnsignedLong k = 0;
    for (const char *stop = end;;) {
        const char *start = stop;
        while (start > begin && start[-1] != ',') --start;
        ++k;
        DDS_Long value = 0;
        if (!parseIndex(start, stop, &value)) {
            DDDLog_exceptionTemplate(METHOD_INDEX, ZUV_LOG_ANY_s, "%s", "index value could not be parsed");
            return false;
        }
        // Must come before the dimension lookup: dimensions - k is unsigned and would wrap with
        // one index too many.
        if (k > shape.dimensions) {
            DDDLog_exception(METHOD_INDEX, DDS_LOG_DYNAMICDATA2_MULTIDIMENSIONAL_ARRAY_DIMENSION_MISMATCH_dd, int(k),
                             int(shape.dimensions));
            return false;
        }
        uint32_t size = 0;
        if (!ZUVCdrTypeCode_get_array_dimension(shape.type, shape.dimensions - k, &size)) {
            DDDLog_exceptionTemplate(METHOD_INDEX, ZUV_LOG_ANY_s, "%s", "get array dimension");
            return false;
        }
        // The base is read from the member here but from the parent in singleIndex;
        // DDS_DynamicData2_resolveComplexPath fails if the two differ.
        int64_t adjusted = int64_t(value) - (oneBased(member) ? 1 : 0);
        if (adjusted < 0 || adjusted >= int64_t(size)) {
            DDDLog_exception(METHOD_INDEX, DDS_LOG_DYNAMICDATA2_MULTIDIMENSIONAL_ARRAY_INDEX_OUT_OF_BOUNDS_dd,
                             int(shape.dimensions - k), int(adjusted));
            return false;
        }
        flat += uint64_t(adjusted) * stride;
        stride *= size;
        if (start == begin) break;
        // Steps onto the comma left of the index just read, which becomes the end of the next one.
        // An empty entry, as in "1,,2", leaves no digits and fails in parseIndex.
        stop = start - 1;
    }
    // A list shorter than the dimensions is refused, not taken as naming a sub-array.
    if (k != shape.dimensions) {
        DDDLog_exception(METHOD_INDEX, DDS_LOG_DYNAMICDATA2_MULTIDIMENSIONAL_ARRAY_DIMENSION_MISMATCH_dd, int(k),
                         int(shape.dimensions));
        return false;
    }
    if (flat + 1 > uint64_t(INT32_MAX)) return false;
    *id = DDS_DynamicDataMemberId(flat + 1);
    return true;
}

DDS_ReturnCode_t readIndexList(const DDS_DynamicData2 *self, const DDS_DynamicData2 *member, const char *open,
                               DDS_DynamicDataMemberId *id) {
    const char *close = std::strchr(open, ']');
    const char *begin = open + 1;
    // Rejects a missing bracket and the empty list "[]".
    bool ok = close != nullptr && close > begin;
    if (ok) {
        const char *comma = static_cast<const char *>(std::memchr(begin, ',', size_t(close - begin)));
        // A lone index is converted without looking at the member's dimensions; only a comma
        // brings in the array's shape.
        ok = comma == nullptr ? singleIndex(self, begin, close, id) : multiIndex(member, begin, close, id);
    }
    if (!ok) {
        DDDLog_exception(METHOD_RESOLVE, DDS_LOG_BAD_PARAMETER_s, "collection index could not be parsed");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return DDS_RETCODE_OK;
}

// The object the prefix names: the path cache when it was bound by that
// very name, else a new binding of the prefix as the cache.
DDS_ReturnCode_t resolvePrefix(DDS_DynamicData2 *self, const char *prefix, size_t length, DDS_DynamicData2 **member) {
    const char *cached = self->_cachedMemberName;
    // The prefix is a slice of the path without its own terminator, so lengths are compared first;
    // otherwise a cached "ab" would match the prefix "a".
    if (self->_cachedMember != nullptr && cached != nullptr && std::strlen(cached) == length &&
        std::strncmp(cached, prefix, length) == 0) {
        *member = self->_cachedMember;
        return DDS_RETCODE_OK;
    }
    char *copy = DDS_String_alloc(length);
    if (copy == nullptr) {
        DDDLog_exception(METHOD_RESOLVE, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRING_d, int(length));
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    std::memcpy(copy, prefix, length);
    copy[length] = '\0';
    DDS_DynamicData2 *value = nullptr;
    DDS_ReturnCode_t rc = DDS_DynamicData2_bind_complex_memberI(self, &value, copy, 0, DDS_BOOLEAN_TRUE);
    // Binding may keep this very string as the cache's name, and then the object owns it. If not,
    // it is freed here, before the result is tested, so a failed binding does not leak it.
    if (self->_cachedMemberName != copy) DDS_String_free(copy);
    if (rc != DDS_RETCODE_OK) {
        DDDLog_exception(METHOD_RESOLVE, DDS_LOG_DYNAMICDATA2_BINDING_TO_CACHED_MEMBER_FAILED);
        return rc;
    }
    *member = value;
    return DDS_RETCODE_OK;
}

}  // namespace

// With a dot, only the first step is taken: "a.b.c" binds "a", sets rest to "b.c" and leaves id 0.
// Without one, the text before the last bracket is bound and the bracket becomes the id, and rest
// is not written.
extern "C" DDS_ReturnCode_t DDS_DynamicData2_resolveComplexPath(struct DDS_DynamicData2 *self,
                                                                struct DDS_DynamicData2 **member, const char **rest,
                                                                DDS_DynamicDataMemberId *id, const char *path) {
    *id = 0;
    DDS_ReturnCode_t rc = DDS_RETCODE_OK;
    if (const char *dot = std::strchr(path, '.')) {
        if (dot == path) {
            DDDLog_exception(METHOD_RESOLVE, DDS_LOG_BAD_PARAMETER_s, "member name");
            return DDS_RETCODE_BAD_PARAMETER;
        }
        if (rest != nullptr) *rest = dot + 1;
        rc = resolvePrefix(self, path, size_t(dot - path), member);
    } else {
        size_t length = std::strlen(path);
        if (length > 0x7fffffff) {
            DDDLog_exceptionTemplate(METHOD_RESOLVE, ZUV_LOG_PRECONDITION_TEMPLATE, "Member name %s is too long.\n",
                                     path);
            return DDS_RETCODE_ERROR;
        }
        // The last bracket is the one resolved here: "a[1][2]" binds "a[1]" and, zero-based,
        // yields id 3.
        const char *open = std::strrchr(path, '[');
        rc = resolvePrefix(self, path, size_t(open - path), member);
        if (rc == DDS_RETCODE_OK) rc = readIndexList(self, *member, open, id);
    }
    if (rc != DDS_RETCODE_OK) return rc;
    // An id computed under one indexing and used under the other would select the neighbouring
    // element.
    if (oneBased(*member) != oneBased(self)) {
        DDDLog_exception(METHOD_RESOLVE, DDS_LOG_DYNAMICDATA2_INCONSISTENT_STATE_s,
                         "parent and cache should share the same indexing");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}
