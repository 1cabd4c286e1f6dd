// Structural equality of two type codes (either form).
#include <cstring>
#include <utility>
#include <vector>

#include "cdr/typecode_walk.h"
#include "qolvcore/cdr_typecode_print.h"

namespace {

using Pair = std::pair<const ZUVCdrTypeCode *, const ZUVCdrTypeCode *>;

// The kind is compared separately, so these are the only other bits of the leading word that
// count. Two type codes that differ in some other bit of it can still be equal.
constexpr uint32_t COMPARED_FLAGS =
    ZUV_CDR_TYPECODE_EXTENSIBILITY_MASK | ZUV_CDR_TYPECODE_FLAG_FLAT_DATA | ZUV_CDR_TYPECODE_FLAG_SHMEM_REF;

// Null matches only null, so a missing name and an empty one differ. The check also keeps null
// away from strcmp.
bool sameString(const char *a, const char *b) {
    if (a == nullptr || b == nullptr) return a == b;
    return std::strcmp(a, b) == 0;
}

// Recursion runs from compare to body to member and back to compare for nested types. Throughout,
// the return value says whether the type codes could be read, and the bool reference carries the
// answer, so "return true" with the flag still false means "different".
class Comparer {
public:
    // False: a type code could not be read.  `equal` holds the answer.
    bool compare(const ZUVCdrTypeCode *a, const ZUVCdrTypeCode *b, bool &equal) {
        equal = false;
        a = normalized(a);
        b = normalized(b);
        if (a == b) {
            equal = true;
            return true;
        }
        // Exactly one side is null here, since two nulls already matched as identical pointers.
        if (a == nullptr || b == nullptr) return true;
        // Without this lookup a recursive type would never finish. If N1 and N2 each have a member
        // of their own type, comparing that member asks for (N1, N2) again while the pair is still
        // open. Answering "equal" is only provisional: the outer call still checks everything else
        // and can turn the result to different.
        for (const Pair &p : path_) {
            if (p.first == a && p.second == b) {
                equal = true;  // the recursion closes the same way on both sides
                return true;
            }
        }
        uint32_t ka = 0, kb = 0;
        if (!ZUVCdrTypeCode_get_kindFunc(a, &ka) || !ZUVCdrTypeCode_get_kindFunc(b, &kb)) return false;
        if (ka != kb || (zuvcdr::wordOf(a) & COMPARED_FLAGS) != (zuvcdr::wordOf(b) & COMPARED_FLAGS)) return true;
        // The pair must be on the path before body descends and off it afterwards. Left behind, it
        // would make a later comparison of the same pair report equal even if body had found a
        // difference.
        path_.emplace_back(a, b);
        bool ok = body(a, b, ka, equal);
        path_.pop_back();
        return ok;
    }

private:
    // The null type code and a missing reference mean the same (no base).
    static const ZUVCdrTypeCode *normalized(const ZUVCdrTypeCode *tc) {
        // A type code whose kind can't be read is passed on unchanged, so compare fails on it
        // later unless a pointer check answers first.
        uint32_t k = 0;
        if (tc != nullptr && ZUVCdrTypeCode_get_kindFunc(tc, &k) && k == ZUV_CDR_TK_NULL) return nullptr;
        return tc;
    }

    // A getter that fails on both sides counts as a match, and one that fails on a single side as
    // a difference. The result is always true and eq is overwritten, not accumulated, so callers
    // must test eq after each call.
    template <typename T, typename Get>
    static bool same(const ZUVCdrTypeCode *a, const ZUVCdrTypeCode *b, Get get, bool &eq) {
        T va{}, vb{};
        bool ra = get(a, &va) != 0, rb = get(b, &vb) != 0;
        if (ra != rb) {
            eq = false;
            return true;
        }
        eq = !ra || va == vb;
        return true;
    }

    // Relies on compare having set equal to false; only the end of the function sets it to true.
    bool body(const ZUVCdrTypeCode *a, const ZUVCdrTypeCode *b, uint32_t k, bool &equal) {
        bool eq = true;
        // The getter results are ignored, so the null start values matter: if neither call sets a
        // name, the two sides match.
        const char *na = nullptr, *nb = nullptr;
        (void)ZUVCdrTypeCode_get_name(a, &na);
        (void)ZUVCdrTypeCode_get_name(b, &nb);
        if (!sameString(na, nb)) return true;
        same<uint32_t>(a, b, ZUVCdrTypeCode_get_length, eq);
        if (!eq) return true;
        if (k == ZUV_CDR_TK_ARRAY) {
            uint32_t ca = 0, cb = 0;
            if (!ZUVCdrTypeCode_get_array_dimension_count(a, &ca) || !ZUVCdrTypeCode_get_array_dimension_count(b, &cb))
                return false;
            // Equal counts make index d valid for both sides in the loop. Each dimension is then
            // compared, so 2x3 and 3x2 differ although both hold 6 elements.
            if (ca != cb) return true;
            for (uint32_t d = 0; d < ca; ++d) {
                uint32_t da = 0, db = 0;
                if (!ZUVCdrTypeCode_get_array_dimension(a, d, &da) || !ZUVCdrTypeCode_get_array_dimension(b, d, &db))
                    return false;
                if (da != db) return true;
            }
        }
        if (k == ZUV_CDR_TK_ALIAS) {
            same<ZUVBoolean>(a, b, ZUVCdrTypeCode_is_alias_pointer, eq);
            if (!eq) return true;
        }
        if (k == ZUV_CDR_TK_UNION) {
            same<int32_t>(a, b, ZUVCdrTypeCode_get_default_index, eq);
            if (!eq) return true;
        }
        if (k == ZUV_CDR_TK_VALUE || k == ZUV_CDR_TK_SPARSE) {
            same<int16_t>(a, b, ZUVCdrTypeCode_get_type_modifier, eq);
            if (!eq) return true;
        }
        ZUVCdrTypeCode *ca = nullptr, *cb = nullptr;
        bool hasA = ZUVCdrTypeCode_get_content_type(a, &ca) != 0;
        bool hasB = ZUVCdrTypeCode_get_content_type(b, &cb) != 0;
        if (hasA != hasB) return true;
        if (hasA) {
            if (!compare(ca, cb, eq)) return false;
            if (!eq) return true;
        }
        uint32_t ma = 0, mb = 0;
        bool membersA = ZUVCdrTypeCode_get_member_countFunc(a, &ma) != 0;
        bool membersB = ZUVCdrTypeCode_get_member_countFunc(b, &mb) != 0;
        // If neither side has a member count, both stay 0 and the loop below is skipped.
        if (membersA != membersB || ma != mb) return true;
        // Members are matched by position, so the same members in another order make the types
        // different.
        for (uint32_t i = 0; i < ma; ++i) {
            if (!member(a, b, k, i, eq)) return false;
            if (!eq) return true;
        }
        equal = true;
        return true;
    }

    bool member(const ZUVCdrTypeCode *a, const ZUVCdrTypeCode *b, uint32_t k, uint32_t i, bool &eq) {
        eq = false;
        const char *na = nullptr, *nb = nullptr;
        if (!ZUVCdrTypeCode_get_member_nameFunc(a, i, &na) || !ZUVCdrTypeCode_get_member_nameFunc(b, i, &nb))
            return false;
        if (!sameString(na, nb)) return true;
        // Enum members are settled by name and ordinal alone; the flag, label and representation
        // getters below are not called for them.
        if (k == ZUV_CDR_TK_ENUM) {
            int32_t oa = 0, ob = 0;
            if (!ZUVCdrTypeCode_get_member_ordinal(a, i, &oa) || !ZUVCdrTypeCode_get_member_ordinal(b, i, &ob))
                return false;
            eq = oa == ob;
            return true;
        }
        uint8_t fa = 0, fb = 0;
        int16_t va = 0, vb = 0;
        uint32_t la = 0, lb = 0, ra = 0, rb = 0;
        if (!ZUVCdrTypeCode_get_member_flags(a, i, &fa) || !ZUVCdrTypeCode_get_member_flags(b, i, &fb) ||
            !ZUVCdrTypeCode_get_member_visibility(a, i, &va) || !ZUVCdrTypeCode_get_member_visibility(b, i, &vb) ||
            !ZUVCdrTypeCode_get_member_label_count(a, i, &la) || !ZUVCdrTypeCode_get_member_label_count(b, i, &lb) ||
            !ZUVCdrTypeCode_get_representation_count(a, i, &ra) ||
            !ZUVCdrTypeCode_get_representation_count(b, i, &rb)) {
            return false;
        }
        // A count of 0 is treated as one representation at index 0. Counts 0 and 1 therefore
        // match, and the member's type is still compared by the loop below.
        if (ra == 0) ra = 1;
        if (rb == 0) rb = 1;
        if (fa != fb || va != vb || la != lb || ra != rb) return true;
        if (k == ZUV_CDR_TK_UNION) {
            // Labels are compared in order, so 1, 2 against 2, 1 is a difference. The equal counts
            // checked above keep j valid on both sides.
            for (uint32_t j = 0; j < la; ++j) {
                int32_t xa = 0, xb = 0;
                if (!ZUVCdrTypeCode_get_member_label(a, i, j, &xa) || !ZUVCdrTypeCode_get_member_label(b, i, j, &xb))
                    return false;
                if (xa != xb) return true;
            }
        }
        for (uint32_t j = 0; j < ra; ++j) {
            int32_t ia = 0, ib = 0;
            ZUVBoolean pa = 0, pb = 0;
            int16_t ba = 0, bb = 0;
            ZUVCdrTypeCode *ta = nullptr, *tb = nullptr;
            if (!ZUVCdrTypeCode_get_representation_id(a, i, j, &ia) ||
                !ZUVCdrTypeCode_get_representation_id(b, i, j, &ib) ||
                !ZUVCdrTypeCode_is_representation_pointer(a, i, j, &pa) ||
                !ZUVCdrTypeCode_is_representation_pointer(b, i, j, &pb) ||
                !ZUVCdrTypeCode_get_representation_bitfield_bits(a, i, j, &ba) ||
                !ZUVCdrTypeCode_get_representation_bitfield_bits(b, i, j, &bb) ||
                !ZUVCdrTypeCode_get_representation_type(a, i, j, &ta) ||
                !ZUVCdrTypeCode_get_representation_type(b, i, j, &tb)) {
                return false;
            }
            // The pointer flags are reduced to zero or nonzero first, so 1 and 2 would count as
            // the same.
            if (ia != ib || (pa != 0) != (pb != 0) || ba != bb) return true;
            bool typesEqual = false;
            if (!compare(ta, tb, typesEqual)) return false;
            if (!typesEqual) return true;
        }
        eq = true;
        return true;
    }

    // Pairs whose comparison is still running, outermost first, stored after normalization. The
    // pointers are borrowed, and the length follows the nesting depth.
    std::vector<Pair> path_;
};

}  // namespace

// ZUV_FALSE as return value means no answer was reached, not that the types differ; *equal is then
// ZUV_FALSE too, if the pointer was given. Two null type codes are a valid call and compare equal.
extern "C" ZUVBoolean ZUVCdrTypeCode_equal(const ZUVCdrTypeCode *tc1, const ZUVCdrTypeCode *tc2, ZUVBoolean *equal) {
    if (equal == nullptr) return ZUV_FALSE;
    *equal = ZUV_FALSE;
    bool eq = false;
    try {
        Comparer comparer;
        // Exceptions, such as std::bad_alloc when the path grows, must not leave a function with C
        // linkage, so they become a failed call.
        if (!comparer.compare(tc1, tc2, eq)) return ZUV_FALSE;
    } catch (...) {
        return ZUV_FALSE;
    }
    *equal = eq ? ZUV_TRUE : ZUV_FALSE;
    return ZUV_TRUE;
}
