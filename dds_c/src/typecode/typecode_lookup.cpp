// Member lookups by name, label and id, and member-id queries.
#include "typecode/typecode_private.h"

// Answers which member has a given name, label or id, whether an id is taken and which id comes
// next. Public queries with an exception argument check self and kind through beginLookup; the
// finders by name, label and id then use the sorted index where there is one and otherwise read
// the members in order. A plain miss leaves ex at OK, while an unreadable type code sets
// BAD_TYPECODE, so callers need ex to tell the two apart. The queries about the next id and about
// existing ids also follow the chain of base types.
#define SUBMODULE DDS_SUBMODULE_MASK_TYPECODE

using namespace ddstc;

namespace {

// The accessor pattern for lookups; `nullValue` is returned for a null tc.
bool beginLookup(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex, const char *method,
                 std::initializer_list<DDS_UnsignedLong> kinds, DDS_UnsignedLong &kind) {
    // Resets ex first, so a caller that gets true starts from OK and later code only has to report
    // failures. On success kind holds the kind that matched the list.
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (tc == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "self");
        setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
        return false;
    }
    if (!readKind(tc, kind)) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
        return false;
    }
    for (DDS_UnsignedLong k : kinds) {
        if (k == kind) return true;
    }
    setEx(ex, DDS_EXCEPTION_CODE_BAD_KIND);
    return false;
}

// Scans every label of member i for `label`; -1 no, 1 yes, 0 read failure.
int memberHasLabel(const DDS_TypeCode *tc, DDS_UnsignedLong i, DDS_Long label) {
    // Failure is 0 and a miss is -1, so callers have to compare the result with 0 and not use it
    // as a boolean. A member without labels gives -1.
    uint32_t n = 0;
    if (!ZUVCdrTypeCode_get_member_label_count(tc, i, &n)) return 0;
    for (uint32_t j = 0; j < n; ++j) {
        int32_t l = 0;
        if (!ZUVCdrTypeCode_get_member_label(tc, i, j, &l)) return 0;
        if (l == label) return 1;
    }
    return -1;
}

// Union member carrying `label` (the default member's own labels too):
// the index answers for the non-default members; the default member is
// checked after it.  -2 on a read failure.
DDS_Long unionMemberByLabel(const DDS_TypeCode *tc, DDS_Long label) {
    // Suppose the default member is at position 2 and has its own label 7. The index leaves that
    // label out and misses, memberHasLabel then finds it, and the result is 2. Label 8, carried by
    // nobody, gives -1 and not the default member; DDS_TypeCode_label_index is the query that
    // falls back to the default.
    const DDS_TypeCodeIndex *index = ZUVCdrTypeCode_is_indexed(tc) ? indexOf(tc) : nullptr;
    if (index != nullptr) {
        DDS_Long found = DDS_TypeCodeIndex_find_by_id(index, label);
        if (found >= 0) return found;
        int32_t defaultIndex = -1;
        if (!ZUVCdrTypeCode_get_default_index(tc, &defaultIndex)) return -2;
        if (defaultIndex < 0) return -1;
        int has = memberHasLabel(tc, static_cast<DDS_UnsignedLong>(defaultIndex), label);
        return has == 0 ? -2 : has > 0 ? defaultIndex : -1;
    }
    int32_t found = -1;
    if (!ZUVCdrTypeCode_find_member_by_label(tc, label, &found)) return -2;
    return found;
}

}  // namespace

extern "C" {

// Names are compared exactly, including case. Without an index the first member with the name
// wins.
DDS_Long DDS_TypeCode_find_member_by_name(const DDS_TypeCode *tc, const char *name, DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLong kind = 0;
    if (!beginLookup(tc, ex, "DDS_TypeCode_find_member_by_name",
                     {DDS_TK_STRUCT, DDS_TK_UNION, DDS_TK_ENUM, DDS_TK_VALUE, DDS_TK_SPARSE}, kind)) {
        return -1;
    }
    if (name == nullptr) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
        return -1;
    }
    // A miss in the index is final: the scan below runs only when no index is available.
    if (ZUVCdrTypeCode_is_indexed(tc)) {
        const DDS_TypeCodeIndex *index = indexOf(tc);
        if (index != nullptr) return DDS_TypeCodeIndex_find_by_name(index, name);
    }
    bool ok = true;
    DDS_UnsignedLong n = memberCountOf(tc, ok);
    if (!ok) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
        return -1;
    }
    for (DDS_UnsignedLong i = 0; i < n; ++i) {
        const char *member = nullptr;
        if (!ZUVCdrTypeCode_get_member_nameFunc(tc, i, &member)) {
            setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
            return -1;
        }
        if (member != nullptr && std::strcmp(member, name) == 0) return static_cast<DDS_Long>(i);
    }
    return -1;
}

// For a union the label selects a case, for an enum it is the enumerator's value. Both forms of
// lookup use -2 internally for a read failure, which is turned into -1 and BAD_TYPECODE before
// returning.
DDS_Long DDS_TypeCode_find_member_by_label(const DDS_TypeCode *tc, DDS_Long label, DDS_ExceptionCode_t *ex) {
    const char *const method = "DDS_TypeCode_find_member_by_label";
    DDS_UnsignedLong kind = 0;
    if (tc == nullptr) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
        return 0;
    }
    if (!beginLookup(tc, ex, method, {DDS_TK_UNION, DDS_TK_ENUM}, kind)) return -1;
    DDS_Long found = -1;
    if (kind == DDS_TK_UNION) {
        found = unionMemberByLabel(tc, label);
    } else if (ZUVCdrTypeCode_is_indexed(tc) && indexOf(tc) != nullptr) {
        found = DDS_TypeCodeIndex_find_by_id(indexOf(tc), label);
    } else {
        int32_t f = -1;
        found = ZUVCdrTypeCode_find_member_by_label(tc, label, &f) ? f : -2;
    }
    if (found == -2) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
        return -1;
    }
    // Not finding the label is a warning only; ex stays OK and the caller gets -1.
    if (found < 0) {
        DDSLog_warnTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_FIND_TEMPLATE, "index of member with label %d",
                            static_cast<int>(label));
    }
    return found;
}

// When representation_index is given, it receives the position of the id among the member's
// representations, and it is written only when a member is found.
DDS_Long DDS_TypeCode_find_member_by_idI(const DDS_TypeCode *tc, DDS_Long *representation_index, DDS_Long id,
                                         DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLong kind = 0;
    if (tc == nullptr) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
        return 0;
    }
    if (!beginLookup(tc, ex, "DDS_TypeCode_find_member_by_idI", {DDS_TK_STRUCT, DDS_TK_UNION, DDS_TK_SPARSE}, kind)) {
        return -1;
    }
    if (kind == DDS_TK_UNION) {
        // Union cases are found by label, whatever the form of the type
        // code; a label is not a representation id, so position 0.
        DDS_Long found = unionMemberByLabel(tc, id);
        if (found == -2) {
            setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
            return -1;
        }
        if (found >= 0 && representation_index != nullptr) *representation_index = 0;
        return found;
    }
    // Structs through the index; sparse types have no id table and scan.
    const DDS_TypeCodeIndex *index = kind == DDS_TK_STRUCT && ZUVCdrTypeCode_is_indexed(tc) ? indexOf(tc) : nullptr;
    if (index != nullptr) {
        DDS_Long found = DDS_TypeCodeIndex_find_by_id(index, id);
        // Without a place to store the representation position, the member position is already the
        // full answer.
        if (found < 0 || representation_index == nullptr) return found;
        uint32_t reps = 0;
        if (!ZUVCdrTypeCode_get_representation_count(tc, static_cast<uint32_t>(found), &reps)) {
            setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
            return -1;
        }
        // A count of 0 is read as one representation, so the member's first id is still compared.
        for (uint32_t j = 0; j < (reps == 0 ? 1u : reps); ++j) {
            int32_t rid = 0;
            if (!ZUVCdrTypeCode_get_representation_id(tc, static_cast<uint32_t>(found), j, &rid)) break;
            if (rid == id) {
                *representation_index = static_cast<DDS_Long>(j);
                return found;
            }
        }
        // The index named this member for the id, yet no representation of it could be matched, so
        // the type code and its index disagree.
        setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
        return -1;
    }
    bool ok = true;
    DDS_UnsignedLong n = memberCountOf(tc, ok);
    // Compares the id of each representation, not just the first. If member 3 of a sparse type has
    // the ids 10 and 20, a search for 20 returns 3 and sets the representation position to 1.
    for (DDS_UnsignedLong i = 0; ok && i < n; ++i) {
        uint32_t reps = 0;
        ok = ZUVCdrTypeCode_get_representation_count(tc, i, &reps) != 0;
        for (uint32_t j = 0; ok && j < (reps == 0 ? 1u : reps); ++j) {
            int32_t rid = 0;
            ok = ZUVCdrTypeCode_get_representation_id(tc, i, j, &rid) != 0;
            if (ok && rid == id) {
                if (representation_index != nullptr) *representation_index = static_cast<DDS_Long>(j);
                return static_cast<DDS_Long>(i);
            }
        }
    }
    if (!ok) setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
    return -1;
}

DDS_Long DDS_TypeCode_find_member_by_id(const DDS_TypeCode *tc, DDS_Long id, DDS_ExceptionCode_t *ex) {
    return DDS_TypeCode_find_member_by_idI(tc, nullptr, id, ex);
}

// There is no scan to fall back on: -1 can mean that the type has no index or is not mutable, as
// well as that the id is absent.
DDS_Long DDS_TypeCode_find_member_by_mutable_id(const DDS_TypeCode *tc, DDS_Long id) {
    if (!ZUVCdrTypeCode_is_indexed(tc)) return -1;
    const DDS_TypeCodeIndex *index = indexOf(tc);
    return index == nullptr ? -1 : DDS_TypeCodeIndex_find_by_mutable_id(index, id);
}

DDS_Boolean DDS_TypeCode_findEnumValueByName(const DDS_TypeCode *tc, DDS_Long *value, const char *name) {
    if (tc == nullptr || value == nullptr || name == nullptr) return DDS_BOOLEAN_FALSE;
    // Drops any scope before the last colon, so "Color::RED" is looked up as "RED". A name that
    // ends in a colon leaves an empty string to compare.
    const char *colon = std::strrchr(name, ':');
    const char *plain = colon != nullptr ? colon + 1 : name;
    bool ok = true;
    DDS_UnsignedLong n = memberCountOf(tc, ok);
    if (!ok) return DDS_BOOLEAN_FALSE;
    for (DDS_UnsignedLong i = 0; i < n; ++i) {
        const char *member = nullptr;
        if (!ZUVCdrTypeCode_get_member_nameFunc(tc, i, &member)) return DDS_BOOLEAN_FALSE;
        if (std::strcmp(member != nullptr ? member : "", plain) == 0) {
            int32_t ordinal = 0;
            if (!ZUVCdrTypeCode_get_member_ordinal(tc, i, &ordinal)) return DDS_BOOLEAN_FALSE;
            *value = ordinal;
            return DDS_BOOLEAN_TRUE;
        }
    }
    return DDS_BOOLEAN_FALSE;
}

// Gives the member a discriminator value selects. With labels 1 at position 0, 5 at position 1 and
// the default at position 2, value 5 gives 1 and value 9 gives 2. Without a default member, value
// 9 gives -1.
DDS_Long DDS_TypeCode_label_index(const DDS_TypeCode *tc, DDS_Long value, DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLong kind = 0;
    if (!beginLookup(tc, ex, "DDS_TypeCode_label_index", {DDS_TK_UNION}, kind)) return -1;
    int32_t d = -1;
    bool ok = true;
    DDS_UnsignedLong n = memberCountOf(tc, ok);
    if (!ok || !ZUVCdrTypeCode_get_default_index(tc, &d)) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
        return -1;
    }
    for (DDS_UnsignedLong i = 0; i < n; ++i) {
        // The default member needs no label test, since it is the result anyway when no other
        // member matches.
        if (static_cast<int32_t>(i) == d) continue;
        int has = memberHasLabel(tc, i, value);
        if (has == 0) {
            setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
            return -1;
        }
        if (has > 0) return static_cast<DDS_Long>(i);
    }
    return d < -1 ? -1 : d;
}

// Takes the first representation id of the last member and adds one: ids 0 and 5 in that order
// give 6. It does not search for the highest id or for gaps. A type without members continues from
// its nearest base that has some, and the failure result is ZUV_CDR_MEMBER_ID_AUTO with ex set.
DDS_Long DDS_TypeCode_get_next_member_id(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLong kind = 0;
    if (!beginLookup(tc, ex, "DDS_TypeCode_get_next_member_id",
                     {DDS_TK_STRUCT, DDS_TK_UNION, DDS_TK_VALUE, DDS_TK_SPARSE}, kind)) {
        return ZUV_CDR_MEMBER_ID_AUTO;
    }
    const DDS_TypeCode *current = tc;
    // Walks down the base chain (bounded: a cyclic chain is malformed).
    for (int depth = 0; depth < 4096; ++depth) {
        bool ok = true;
        DDS_UnsignedLong n = memberCountOf(current, ok);
        if (!ok) break;
        if (n > 0) {
            int32_t id = 0;
            if (!ZUVCdrTypeCode_get_representation_id(current, n - 1, 0, &id)) break;
            // No id follows the largest one below the invalid id.
            if (id >= ZUV_CDR_MEMBER_ID_INVALID - 1) {
                setEx(ex, DDS_EXCEPTION_CODE_BAD_MEMBER_ID);
                return ZUV_CDR_MEMBER_ID_AUTO;
            }
            return id + 1;
        }
        // An empty union starts at 1 because id 0 belongs to its discriminator.
        if (kind == DDS_TK_UNION) return 1;
        DDS_TypeCode *base = nullptr;
        if (!ZUVCdrTypeCode_get_concrete_base_type(current, &base)) break;
        // No member anywhere in the chain, so numbering starts at 0; a base of null kind below
        // ends the chain in the same way.
        if (base == nullptr) return 0;
        DDS_ExceptionCode_t inner = DDS_EXCEPTION_CODE_OK;
        DDS_TypeCode *resolved = DDS_TypeCode_get_content_no_alias(base);
        if (resolved == nullptr || !readKind(resolved, kind)) break;
        (void)inner;
        if (kind == DDS_TK_NULL) return 0;
        current = resolved;
    }
    setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
    return ZUV_CDR_MEMBER_ID_AUTO;
}

// Compares the first representation id of each member, in the type itself and then in its bases,
// always by scanning.
DDS_Boolean DDS_TypeCode_exist_member_id(const DDS_TypeCode *tc, DDS_Long id, DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLong kind = 0;
    if (!beginLookup(tc, ex, "DDS_TypeCode_exist_member_id", {DDS_TK_STRUCT, DDS_TK_UNION, DDS_TK_VALUE, DDS_TK_SPARSE},
                     kind)) {
        return DDS_BOOLEAN_FALSE;
    }
    // Id 0 stands for the discriminator, so it counts as taken even in a union without members.
    if (kind == DDS_TK_UNION && id == 0) return DDS_BOOLEAN_TRUE;
    const DDS_TypeCode *current = tc;
    for (int depth = 0; current != nullptr && depth < 4096; ++depth) {
        bool ok = true;
        DDS_UnsignedLong n = memberCountOf(current, ok);
        if (!ok) {
            setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
            return DDS_BOOLEAN_FALSE;
        }
        for (DDS_UnsignedLong i = 0; i < n; ++i) {
            int32_t mid = 0;
            if (!ZUVCdrTypeCode_get_representation_id(current, i, 0, &mid)) {
                setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
                return DDS_BOOLEAN_FALSE;
            }
            if (mid == id) return DDS_BOOLEAN_TRUE;
        }
        // Unions have no base chain to follow.
        if (kind == DDS_TK_UNION) return DDS_BOOLEAN_FALSE;
        DDS_TypeCode *base = nullptr;
        if (!ZUVCdrTypeCode_get_concrete_base_type(current, &base) || base == nullptr) return DDS_BOOLEAN_FALSE;
        // The base may be named through an alias; the members to check belong to the type behind
        // it.
        current = DDS_TypeCode_get_content_no_alias(base);
        DDS_UnsignedLong baseKind = 0;
        if (current == nullptr || !readKind(current, baseKind) || baseKind == DDS_TK_NULL) return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_FALSE;
}

}  // extern "C"
