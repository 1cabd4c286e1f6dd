// Legacy (version 1) CDR sizes, alignment and key questions about a whole
// type, answered by walking it through the public accessors.  Sums are
// 64-bit and saturate at the unbounded size; a type met again on the
// current walk (a recursive type) is reported as unbounded.
#include <algorithm>
#include <vector>

#include "dds_c/dds_c_typecode_support.h"
#include "typecode/typecode_private.h"

namespace {

// A position that reaches this value counts as unbounded, and the loops below stop walking when
// they see it.
constexpr uint64_t kCap = DDS_TYPECODE_SERIALIZED_SIZE_UNBOUNDED;

// Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8.
uint64_t align4(uint64_t p) { return (p + 3) & ~uint64_t(3); }
// Octets needed to bring `p` to a multiple of `a`. For p = 5 and a = 4 this is (4 - 1) % 4 = 3;
// for p = 8 the outer modulo turns 4 into 0. The test on `a` also keeps a zero from reaching the
// modulo.
uint64_t pad(uint64_t p, uint64_t a) { return a <= 1 ? 0 : (a - p % a) % a; }
DDS_UnsignedLong sat(uint64_t v) { return v >= kCap ? DDS_UnsignedLong(kCap) : DDS_UnsignedLong(v); }

bool primitiveKind(DDS_TCKind k) { return DDS_TCKind_is_primitive(k) != 0; }

// Gives the alignment and size of a primitive. The default branch would also accept a struct or
// string and answer 4, so callers have to check `primitiveKind` first.
void primitiveAS(DDS_TCKind k, uint64_t *a, uint64_t *s) {
    switch (k) {
        case DDS_TK_CHAR:
        case DDS_TK_OCTET:
        case DDS_TK_BOOLEAN:
            *a = 1;
            *s = 1;
            return;
        case DDS_TK_SHORT:
        case DDS_TK_USHORT:
            *a = 2;
            *s = 2;
            return;
        case DDS_TK_LONGLONG:
        case DDS_TK_ULONGLONG:
        case DDS_TK_DOUBLE:
            *a = 8;
            *s = 8;
            return;
        // The one primitive here whose size differs from its alignment: 16 octets, aligned to 8.
        case DDS_TK_LONGDOUBLE:
            *a = 8;
            *s = 16;
            return;
        default:
            *a = 4;
            *s = 4;
            return;
    }
}

// Octets a primitive of kind `k` takes when it starts at offset `p`.
uint64_t primitiveSize(DDS_TCKind k, uint64_t p) {
    uint64_t a, s;
    primitiveAS(k, &a, &s);
    // An 8-octet integer at offset 4 needs 4 octets of padding, so it takes 12.
    return pad(p, a) + s;
}

// One walk: remembers the first accessor failure and the visited chain.
class Walk {
public:
    // Only the pointer is kept, so the name must outlive the walk. The callers pass string
    // literals.
    explicit Walk(const char *method) : method_(method) {}
    // Once set, this stays set. The size functions return 0 at the end if they find it, whatever
    // sum was reached by then.
    bool failed = false;

    // Checks an accessor's result; logs the first failure.
    bool ok(DDS_ExceptionCode_t ex, const char *what) {
        // Even a good accessor result gives false after an earlier failure, so callers up the
        // recursion stop as well.
        if (ex == DDS_EXCEPTION_CODE_OK) return !failed;
        if (!failed) {
            DDSLog_exception(DDS_SUBMODULE_MASK_DYNAMICDATA, method_, DDS_LOG_DYNAMICDATA_TYPECODE_ERROR_ds, int(ex),
                             what);
        }
        failed = true;
        return false;
    }

    // The type with aliases resolved, and its kind.
    const DDS_TypeCode *resolve(const DDS_TypeCode *tc, DDS_TCKind *kind) {
        // The limit on hops ends the loop if aliases refer to each other. `*kind` is meaningful
        // only when the returned pointer isn't null.
        for (int depth = 0; depth < 64 && tc != nullptr; ++depth) {
            DDS_ExceptionCode_t ex;
            *kind = DDS_TypeCode_kind(tc, &ex);
            if (!ok(ex, "kind")) return nullptr;
            if (*kind != DDS_TK_ALIAS) return tc;
            tc = DDS_TypeCode_content_type(tc, &ex);
            if (!ok(ex, "content_type")) return nullptr;
        }
        // Reached with a null type or after 64 aliases. Passing an error code through `ok` both
        // logs it and marks the walk as failed.
        ok(DDS_EXCEPTION_CODE_BAD_TYPECODE, "content_type");
        return nullptr;
    }

    // The chain holds the types that are open now, not all those seen. A struct used by two
    // sibling members is therefore accepted twice, and only nesting inside itself gives false.
    // Types are compared by address. After a false result nothing was pushed, so `leave` must not
    // be called.
    bool enter(const DDS_TypeCode *tc) {
        if (std::find(chain_.begin(), chain_.end(), tc) != chain_.end()) return false;
        chain_.push_back(tc);
        return true;
    }
    void leave() { chain_.pop_back(); }

    // If the accessor fails, the type reads as not mutable and the walk is marked as failed.
    bool mutableOf(const DDS_TypeCode *tc) {
        DDS_ExceptionCode_t ex;
        DDS_ExtensibilityKind e = DDS_TypeCode_extensibility_kind(tc, &ex);
        return ok(ex, "extensibility kind") && e == DDS_EXTENSIBILITY_MUTABLE;
    }

    const char *method_;

private:
    std::vector<const DDS_TypeCode *> chain_;
};

using ElementFn = uint64_t (*)(Walk &, const DDS_TypeCode *, uint16_t, uint64_t, bool, bool);

// count elements from position p, each sized by fn; the alignment state
// repeats with a period of at most 8 elements, so long runs extrapolate.
uint64_t elementsFrom(Walk &w, const DDS_TypeCode *e, uint64_t count, uint16_t id, uint64_t p, ElementFn fn, bool a,
                      bool b) {
    // Alignments here never exceed 8, so an element's size depends on its start position modulo 8.
    // These tables record the position and index at which each remainder was first met, so a
    // repeat turns up after at most eight elements.
    uint64_t seenPos[8] = {};
    uint64_t seenIdx[8] = {};
    bool seen[8] = {};
    for (uint64_t i = 0; i < count; ++i) {
        if (p >= kCap || w.failed) return kCap;
        unsigned st = unsigned(p % 8);
        // Take 1000 structs of an 8-octet integer and an octet, starting at 0. The positions run
        // 0, 9, 25, and 25 has the same remainder as 9. The period is then 1 and the delta 16, so
        // the 998 elements left add 15968 and the end is 15993.
        if (seen[st]) {
            uint64_t period = i - seenIdx[st], delta = p - seenPos[st];
            uint64_t full = (count - i) / period;
            // Dividing before multiplying keeps `full * delta` from wrapping. The test for zero
            // covers elements that take no octets.
            if (delta != 0 && full > kCap / delta) return kCap;
            p += full * delta;
            // Fewer elements than one period remain, and they are sized one by one.
            for (i += full * period; i < count; ++i) p += fn(w, e, id, p, a, b);
            return std::min(p, kCap);
        }
        seen[st] = true;
        seenPos[st] = p;
        seenIdx[st] = i;
        p += fn(w, e, id, p, a, b);
    }
    return std::min(p, kCap);
}

uint64_t maxSize(Walk &w, const DDS_TypeCode *tc, uint16_t id, uint64_t p);
uint64_t minSize(Walk &w, const DDS_TypeCode *tc, uint16_t id, uint64_t p, bool dflt, bool plain);

// Adapts `maxSize` to the `ElementFn` signature. The two flags matter only to the minimum.
uint64_t maxElement(Walk &w, const DDS_TypeCode *e, uint16_t id, uint64_t p, bool, bool) {
    return maxSize(w, e, id, p);
}
uint64_t minElement(Walk &w, const DDS_TypeCode *e, uint16_t id, uint64_t p, bool dflt, bool plain) {
    return minSize(w, e, id, p, dflt, plain);
}

// Sequence (withCount) or array of n elements; strings and wide strings of
// bound L take 4 + (L + 1) octets (wide: 4 octets per character).
uint64_t collection(Walk &w, const DDS_TypeCode *e, uint64_t n, uint16_t id, uint64_t p, bool withCount, bool isMax,
                    bool dflt, bool plain) {
    DDS_TCKind k;
    e = w.resolve(e, &k);
    if (e == nullptr) return 0;
    // A sequence starts with an aligned 4-octet count. An array has no prefix, so its elements
    // start at `p`.
    uint64_t q = withCount ? align4(p) + 4 : p;
    // An empty sequence still costs its count and the padding before it.
    if (n == 0) return q - p;
    if (primitiveKind(k)) {
        uint64_t a, s;
        primitiveAS(k, &a, &s);
        // Each primitive's size is a multiple of its alignment, so only the first element can need
        // padding. A sequence of 3 doubles at position 0 takes 4 + 4 + 24 = 32.
        return q - p + pad(q, a) + std::min(n * s, kCap);
    }
    if (k == DDS_TK_STRING || k == DDS_TK_WSTRING) {
        DDS_ExceptionCode_t ex;
        // The minimum treats each string as empty, so the bound is read only for the maximum.
        uint64_t bound = isMax ? DDS_TypeCode_length(e, &ex) : 0;
        if (isMax && !w.ok(ex, "length")) return 0;
        uint64_t each = 4 + (bound + 1) * (k == DDS_TK_WSTRING ? 4 : 1);
        uint64_t first = align4(q) + each;
        // Padding goes between strings but not after the last one. With bound 5 each string takes
        // 10 octets, so 3 of them from q = 4 end at 14 + 2 * 12 = 38.
        return std::min(first + (n - 1) * align4(each), kCap) - p;
    }
    uint64_t end = isMax ? elementsFrom(w, e, n, id, q, maxElement, false, false)
                         : elementsFrom(w, e, n, 1, q, minElement, dflt, plain);
    return std::min(end, kCap) - p;
}

// A missing base, or one of null kind, adds nothing. Otherwise the base is sized from `p`, ahead
// of the members of the derived type.
uint64_t baseMax(Walk &w, const DDS_TypeCode *tc, uint16_t id, uint64_t p) {
    DDS_ExceptionCode_t ex;
    const DDS_TypeCode *base = DDS_TypeCode_concrete_base_type(tc, &ex);
    if (!w.ok(ex, "concrete_base_type") || base == nullptr) return 0;
    DDS_TCKind bk = DDS_TypeCode_kind(base, &ex);
    if (!w.ok(ex, "kind") || bk == DDS_TK_NULL) return 0;
    return maxSize(w, base, id, p);
}

// Returns the octets taken from position `p`, not the end position. The cases therefore build an
// absolute end, cap it and subtract `p`. A failure returns 0 with `failed` set, so 0 alone doesn't
// prove an error.
uint64_t maxSize(Walk &w, const DDS_TypeCode *tc, uint16_t id, uint64_t p) {
    DDS_TCKind k;
    tc = w.resolve(tc, &k);
    if (tc == nullptr) return 0;
    DDS_ExceptionCode_t ex;
    if (primitiveKind(k)) return primitiveSize(k, p);
    switch (k) {
        case DDS_TK_STRING: {
            uint64_t L = DDS_TypeCode_length(tc, &ex);
            if (!w.ok(ex, "length")) return 0;
            // The count, the characters and a terminator. Bound 10 at position 2 ends at 4 + 4 +
            // 10 + 1 = 19, so it takes 17.
            return std::min(align4(p) + 4 + L + 1, kCap) - p;
        }
        case DDS_TK_WSTRING: {
            uint64_t L = DDS_TypeCode_length(tc, &ex);
            if (!w.ok(ex, "length")) return 0;
            // The 8 covers the count and a 4-octet terminator.
            return std::min(align4(p) + 8 + 4 * L, kCap) - p;
        }
        case DDS_TK_SEQUENCE:
        case DDS_TK_ARRAY: {
            bool seq = k == DDS_TK_SEQUENCE;
            uint64_t n = seq ? DDS_TypeCode_length(tc, &ex) : DDS_TypeCode_element_count(tc, &ex);
            if (!w.ok(ex, seq ? "length" : "element_count")) return 0;
            const DDS_TypeCode *e = DDS_TypeCode_content_type(tc, &ex);
            if (!w.ok(ex, "content_type")) return 0;
            return collection(w, e, n, id, p, seq, true, false, false);
        }
        case DDS_TK_STRUCT:
        case DDS_TK_VALUE: {
            // The type contains itself, so its size has no bound. The cap makes the enclosing sums
            // saturate too.
            if (!w.enter(tc)) return kCap;
            bool m = w.mutableOf(tc);
            uint64_t l = p + (k == DDS_TK_VALUE ? baseMax(w, tc, id, p) : 0);
            DDS_UnsignedLong n = DDS_TypeCode_member_count(tc, &ex);
            if (!w.ok(ex, "member_count")) n = 0;
            for (DDS_UnsignedLong i = 0; i < n && l < kCap && !w.failed; ++i) {
                const DDS_TypeCode *mt = DDS_TypeCode_member_type(tc, i, &ex);
                if (!w.ok(ex, "member_type")) break;
                DDS_Boolean req = DDS_TypeCode_is_member_required(tc, i, &ex);
                if (!w.ok(ex, "is_member_required")) break;
                // Members of a mutable type and optional members follow a 12-octet header, and
                // their alignment restarts at 0 after it. A 4-octet integer met at l = 5 moves to
                // align4(17) = 20 and ends at 24. Other members are aligned from the running
                // position.
                if (m || !req) {
                    l = align4(l + 12);
                    l += maxSize(w, mt, id, 0);
                } else {
                    l += maxSize(w, mt, id, l);
                }
            }
            // A mutable type closes with one more block of 12 octets, so an end at 24 becomes 36.
            if (m) l = align4(l + 12);
            // Errors in the loop break out rather than return, which keeps each `enter` matched by
            // a `leave`.
            w.leave();
            return std::min(l, kCap) - p;
        }
        case DDS_TK_UNION: {
            if (!w.enter(tc)) return kCap;
            bool m = w.mutableOf(tc);
            const DDS_TypeCode *disc = DDS_TypeCode_discriminator_type(tc, &ex);
            uint64_t d = 0;
            // `d` is the position after the discriminator. In a mutable union the discriminator
            // has its own header and is sized from 0.
            if (w.ok(ex, "discriminator_type")) d = maxSize(w, disc, id, m ? 0 : p) + (m ? align4(p + 12) : p);
            DDS_UnsignedLong n = DDS_TypeCode_member_count(tc, &ex);
            if (!w.ok(ex, "member_count")) n = 0;
            uint64_t s = 0;
            for (DDS_UnsignedLong i = 0; i < n && !w.failed; ++i) {
                const DDS_TypeCode *mt = DDS_TypeCode_member_type(tc, i, &ex);
                if (!w.ok(ex, "member_type")) break;
                // Only one branch is present in a sample, so the largest is kept instead of a sum.
                s = std::max(s, maxSize(w, mt, id, (i == 0 || !m) ? d : 0));
            }
            w.leave();
            // The mutable form adds a header before the branch and a closing block after it. With
            // d = 16 and s = 4 the end is 28 + 4 + 12 = 44.
            uint64_t end = m ? align4(align4(d + 12) + s + 12) : d + s;
            return std::min(end, kCap) - p;
        }
        case DDS_TK_SPARSE: {
            if (!w.enter(tc)) return kCap;
            uint64_t l = p + baseMax(w, tc, id, p);
            DDS_UnsignedLong n = DDS_TypeCode_member_count(tc, &ex);
            if (!w.ok(ex, "member_count")) n = 0;
            for (DDS_UnsignedLong i = 0; i < n && !w.failed && l < kCap; ++i) {
                DDS_UnsignedLong reps = DDS_TypeCode_member_representation_count(tc, i, &ex);
                if (!w.ok(ex, "member_representation_count")) break;
                // Every representation of every member is added, each behind an aligned 4-octet
                // header and sized from 0. An error leaves this inner loop, and the `failed` test
                // then ends the outer one.
                for (DDS_UnsignedLong j = 0; j < reps; ++j) {
                    const DDS_TypeCode *rt = DDS_TypeCode_member_representation_type(tc, i, j, &ex);
                    if (!w.ok(ex, "member_representation_type")) break;
                    l = align4(l + 4) + maxSize(w, rt, id, 0);
                }
            }
            w.leave();
            return std::min(align4(l) + 2, kCap) - p;
        }
        // These are the kinds that `DDS_TypeCode_is_type_raw` accepts. Their size is the bare
        // length, with no count and no padding.
        case 126:
        case 127: {
            uint64_t L = DDS_TypeCode_length(tc, &ex);
            return w.ok(ex, "length") ? L : 0;
        }
        default:
            DDSLog_exception(DDS_SUBMODULE_MASK_DYNAMICDATA, w.method_, DDS_LOG_BAD_PARAMETER_s, "unexpected type");
            // Set by hand because this error is logged here and doesn't pass through `ok`.
            w.failed = true;
            return 0;
    }
}

// Padding plus a short header of 4 octets or a long one of 12. The short form needs a primitive,
// after alias resolution, and an id below 16129. At position 6 a 4-octet integer with id 5 costs 2
// + 4 = 6, and a string costs 2 + 12 = 14.
uint64_t header(Walk &w, const DDS_TypeCode *mt, DDS_Long id, uint64_t pos) {
    DDS_TCKind k;
    const DDS_TypeCode *r = w.resolve(mt, &k);
    bool small = r != nullptr && id < 16129 && primitiveKind(k);
    return align4(pos) - pos + (small ? 4 : 12);
}

// Works like `maxSize`, returning octets from `p`, with two switches. `dflt` sizes the default
// branch of a union instead of the smallest. `plain` leaves out headers and mutability, and counts
// optional members as if they were present.
uint64_t minSize(Walk &w, const DDS_TypeCode *tc, uint16_t id, uint64_t p, bool dflt, bool plain) {
    DDS_TCKind k;
    tc = w.resolve(tc, &k);
    if (tc == nullptr) return 0;
    DDS_ExceptionCode_t ex;
    if (primitiveKind(k)) return primitiveSize(k, p);
    switch (k) {
        // An empty string still has its count and terminator: 4 + 1 octets, or 4 + 4 for a wide
        // one.
        case DDS_TK_STRING: return align4(p) + 5 - p;
        case DDS_TK_WSTRING: return align4(p) + 8 - p;
        case DDS_TK_SEQUENCE: {
            const DDS_TypeCode *e = DDS_TypeCode_content_type(tc, &ex);
            if (!w.ok(ex, "content_type")) return 0;
            // The smallest sequence is empty, so the element type is resolved but not sized.
            return collection(w, e, 0, id, p, true, false, dflt, plain);
        }
        case DDS_TK_ARRAY: {
            uint64_t n = DDS_TypeCode_element_count(tc, &ex);
            if (!w.ok(ex, "element_count")) return 0;
            const DDS_TypeCode *e = DDS_TypeCode_content_type(tc, &ex);
            if (!w.ok(ex, "content_type")) return 0;
            return collection(w, e, n, id, p, false, false, dflt, plain);
        }
        case DDS_TK_STRUCT:
        case DDS_TK_VALUE: {
            // Meeting the type again adds nothing to a minimum, whereas `maxSize` answers with the
            // cap.
            if (!w.enter(tc)) return 0;
            bool m = w.mutableOf(tc) && !plain;
            uint64_t l = p;
            if (k == DDS_TK_VALUE) {
                const DDS_TypeCode *base = DDS_TypeCode_concrete_base_type(tc, &ex);
                if (w.ok(ex, "concrete_base_type") && base != nullptr && DDS_TypeCode_kind(base, &ex) != DDS_TK_NULL) {
                    l += minSize(w, base, id, l, dflt, plain);
                }
            }
            DDS_UnsignedLong n = DDS_TypeCode_member_count(tc, &ex);
            if (!w.ok(ex, "member_count")) n = 0;
            for (DDS_UnsignedLong i = 0; i < n && !w.failed; ++i) {
                const DDS_TypeCode *mt = DDS_TypeCode_member_type(tc, i, &ex);
                if (!w.ok(ex, "member_type")) break;
                DDS_Boolean req = DDS_TypeCode_is_member_required(tc, i, &ex);
                if (!w.ok(ex, "is_member_required")) break;
                if (plain) {
                    l += minSize(w, mt, id, l, dflt, plain);
                    continue;
                }
                DDS_Long mid = DDS_TypeCode_member_id(tc, i, &ex);
                if (!w.ok(ex, "member_id")) break;
                // A required member has a header only in a mutable type. An absent optional member
                // costs a bare header in other types and nothing at all in a mutable one. For
                // example, an optional 4-octet integer with id 3 at l = 4 moves the end to 8.
                if ((req && m) || (!req && !m)) l += header(w, mt, mid, l);
                if (req) l += minSize(w, mt, id, m ? 0 : l, dflt, plain);
            }
            w.leave();
            return std::min(l, kCap) - p;
        }
        case DDS_TK_UNION: {
            if (!w.enter(tc)) return 0;
            bool m = w.mutableOf(tc) && !plain;
            const DDS_TypeCode *disc = DDS_TypeCode_discriminator_type(tc, &ex);
            uint64_t l = p;
            if (w.ok(ex, "discriminator_type")) {
                if (m) l = align4(p + 4);
                l += minSize(w, disc, id, m ? 0 : p, dflt, plain);
            }
            DDS_UnsignedLong n = DDS_TypeCode_member_count(tc, &ex);
            if (!w.ok(ex, "member_count")) n = 0;
            if (dflt) {
                DDS_Long di = DDS_TypeCode_default_index(tc, &ex);
                if (w.ok(ex, "default_index") && n > 0) {
                    // A negative index means the union has no default branch, and the first member
                    // stands in for it.
                    DDS_UnsignedLong i = di < 0 ? 0 : DDS_UnsignedLong(di);
                    const DDS_TypeCode *mt = DDS_TypeCode_member_type(tc, i, &ex);
                    if (w.ok(ex, "member_type")) {
                        if (m) l += header(w, mt, DDS_TypeCode_member_id(tc, i, &ex), l);
                        l += minSize(w, mt, id, m ? 0 : l, dflt, plain);
                    }
                }
            } else if (n > 0) {
                // Starting at the cap lets the first branch replace it, and the smallest one
                // remains.
                uint64_t best = kCap;
                for (DDS_UnsignedLong i = 0; i < n && !w.failed; ++i) {
                    const DDS_TypeCode *mt = DDS_TypeCode_member_type(tc, i, &ex);
                    if (!w.ok(ex, "member_type")) break;
                    best = std::min(best, minSize(w, mt, id, (i == 0 || !m) ? l : 0, dflt, plain));
                }
                l = m ? align4(l + best + 4) : l + best;
            }
            w.leave();
            return std::min(l, kCap) - p;
        }
        case DDS_TK_SPARSE: {
            if (!w.enter(tc)) return 0;
            uint64_t l = p;
            DDS_UnsignedLong n = DDS_TypeCode_member_count(tc, &ex);
            if (!w.ok(ex, "member_count")) n = 0;
            for (DDS_UnsignedLong i = 0; i < n && !w.failed; ++i) {
                // Optional members add nothing, and a required one counts just its first
                // representation.
                if (!DDS_TypeCode_is_member_required(tc, i, &ex)) continue;
                const DDS_TypeCode *rt = DDS_TypeCode_member_representation_type(tc, i, 0, &ex);
                if (!w.ok(ex, "member_representation_type")) break;
                l = align4(l + 4) + maxSize(w, rt, id, 0);
            }
            w.leave();
            return std::min(align4(l) + 2, kCap) - p;
        }
        case 126:
        case 127: return 0;
        default:
            DDSLog_exception(DDS_SUBMODULE_MASK_DYNAMICDATA, w.method_, DDS_LOG_BAD_PARAMETER_s, "unexpected type");
            w.failed = true;
            return 0;
    }
}

// Tells whether the type or one of its bases has a key member. Members are not searched for keys
// of their own, so `depth` grows only along the base chain, and its limit ends a chain that loops.
bool keyed(Walk &w, const DDS_TypeCode *tc, int depth) {
    DDS_TCKind k;
    tc = w.resolve(tc, &k);
    if (tc == nullptr || depth > 64) return false;
    // This raw kind counts as keyed without any members; 126 falls to the next test and doesn't.
    if (k == 127) return true;
    if (k != DDS_TK_STRUCT && k != DDS_TK_VALUE && k != DDS_TK_SPARSE) return false;
    DDS_ExceptionCode_t ex;
    if (k != DDS_TK_STRUCT) {
        // A base of null kind needs no test here, because the recursive call rejects it by its
        // kind.
        const DDS_TypeCode *base = DDS_TypeCode_concrete_base_type(tc, &ex);
        if (w.ok(ex, "concrete_base_type") && base != nullptr && keyed(w, base, depth + 1)) return true;
    }
    DDS_UnsignedLong n = DDS_TypeCode_member_count(tc, &ex);
    if (!w.ok(ex, "member_count")) return false;
    for (DDS_UnsignedLong i = 0; i < n; ++i) {
        DDS_Boolean key = DDS_TypeCode_is_member_key(tc, i, &ex);
        if (!w.ok(ex, "is_member_key")) return false;
        if (key) return true;
    }
    return false;
}

// Adds up the key members as `maxSize` does for all members, with the same headers, recursion
// check and cap. A type that isn't a struct, value or sparse type gives 0.
uint64_t keyMax(Walk &w, const DDS_TypeCode *tc, uint16_t id, uint64_t p) {
    DDS_ExceptionCode_t ex;
    DDS_TCKind k0 = DDS_TypeCode_kind(tc, &ex);
    if (!w.ok(ex, "kind")) return 0;
    bool m = k0 != DDS_TK_ALIAS && w.mutableOf(tc);
    DDS_TCKind k;
    tc = w.resolve(tc, &k);
    if (tc == nullptr || (k != DDS_TK_STRUCT && k != DDS_TK_VALUE && k != DDS_TK_SPARSE)) return 0;
    // For an alias, mutability is taken from the type it resolves to, so this has to wait until
    // `resolve` has run.
    if (k0 == DDS_TK_ALIAS) m = w.mutableOf(tc);
    // Sparse types get no member headers in this sum, whatever their extensibility says.
    if (k == DDS_TK_SPARSE) m = false;
    if (!w.enter(tc)) return kCap;
    uint64_t l = p;
    if (k != DDS_TK_STRUCT) {
        const DDS_TypeCode *base = DDS_TypeCode_concrete_base_type(tc, &ex);
        // Key members of the base come before those of the derived type.
        if (w.ok(ex, "concrete_base_type") && base != nullptr && DDS_TypeCode_kind(base, &ex) != DDS_TK_NULL) {
            l += keyMax(w, base, id, l);
        }
    }
    DDS_UnsignedLong n = DDS_TypeCode_member_count(tc, &ex);
    if (!w.ok(ex, "member_count")) n = 0;
    for (DDS_UnsignedLong i = 0; i < n && !w.failed && l < kCap; ++i) {
        DDS_Boolean key = DDS_TypeCode_is_member_key(tc, i, &ex);
        if (!w.ok(ex, "is_member_key")) break;
        if (!key) continue;
        const DDS_TypeCode *mt = DDS_TypeCode_member_representation_type(tc, i, 0, &ex);
        if (!w.ok(ex, "member_representation_type")) break;
        if (m) l = align4(l + 12);
        uint64_t from = m ? 0 : l;
        // A nested type with keys adds only those keys; one without keys is added whole. A nested
        // struct of a 4-octet integer and a double, sized from 0, adds 4 if only the integer is a
        // key and 16 if neither is.
        l += keyed(w, mt, 0) ? keyMax(w, mt, id, from) : maxSize(w, mt, id, from);
    }
    if (m) l = align4(l + 12);
    w.leave();
    return std::min(l, kCap) - p;
}

// Searches depth first and stops at the first mutable type. False means either that none was found
// or that an accessor failed, and `exOut` tells the two apart. `chain` holds the aggregations open
// on the current path.
bool mutableAggregation(const DDS_TypeCode *tc, DDS_ExceptionCode_t *exOut, std::vector<const DDS_TypeCode *> &chain) {
    const char *M = "DDS_TypeCode_has_mutable_aggregation_type";
    DDS_ExceptionCode_t ex;
    // Captures `ex` by reference, so it reports whatever the latest accessor stored. It always
    // returns false, so callers can return its result directly.
    auto fail = [&](const char *what) {
        DDSLog_exception(DDS_SUBMODULE_MASK_DYNAMICDATA, M, DDS_LOG_DYNAMICDATA_TYPECODE_ERROR_ds, int(ex), what);
        ddstc::setEx(exOut, ex);
        return false;
    };
    DDS_TCKind k = DDS_TypeCode_kind(tc, &ex);
    if (ex != DDS_EXCEPTION_CODE_OK) return fail("DDS_TypeCode_kind");
    while (k == DDS_TK_ALIAS) {
        tc = DDS_TypeCode_content_type(tc, &ex);
        if (ex != DDS_EXCEPTION_CODE_OK) return fail("DDS_TypeCode_content_type");
        k = DDS_TypeCode_kind(tc, &ex);
        if (ex != DDS_EXCEPTION_CODE_OK) return fail("DDS_TypeCode_kind");
    }
    // A type that is still open is already being searched further up, so following it again would
    // only loop.
    if (std::find(chain.begin(), chain.end(), tc) != chain.end()) return false;
    if (k == DDS_TK_SEQUENCE || k == DDS_TK_ARRAY) {
        const DDS_TypeCode *e = DDS_TypeCode_content_type(tc, &ex);
        if (ex != DDS_EXCEPTION_CODE_OK) return fail("DDS_TypeCode_content_type");
        // Sequences and arrays are looked through and never put on the chain.
        return mutableAggregation(e, exOut, chain);
    }
    if (k != DDS_TK_STRUCT && k != DDS_TK_UNION && k != DDS_TK_VALUE && k != DDS_TK_SPARSE) return false;
    // The extensibility of a sparse type isn't consulted, but its base and members are still
    // searched.
    if (k != DDS_TK_SPARSE) {
        DDS_ExtensibilityKind e = DDS_TypeCode_extensibility_kind(tc, &ex);
        if (ex != DDS_EXCEPTION_CODE_OK) return fail("DDS_TypeCode_extensibility_kind");
        if (e == DDS_EXTENSIBILITY_MUTABLE) return true;
    }
    chain.push_back(tc);
    bool result = false;
    if (k == DDS_TK_VALUE || k == DDS_TK_SPARSE) {
        const DDS_TypeCode *base = DDS_TypeCode_concrete_base_type(tc, &ex);
        if (ex != DDS_EXCEPTION_CODE_OK) {
            // The type was pushed just above, so this early return must take it off again.
            chain.pop_back();
            return fail("DDS_TypeCode_concrete_base_type");
        }
        if (base != nullptr && DDS_TypeCode_kind(base, &ex) != DDS_TK_NULL)
            result = mutableAggregation(base, exOut, chain);
    }
    // A hit in the base sets the count to 0, which skips the member loop.
    DDS_UnsignedLong n = result ? 0 : DDS_TypeCode_member_count(tc, &ex);
    for (DDS_UnsignedLong i = 0; i < n && !result; ++i) {
        const DDS_TypeCode *mt = DDS_TypeCode_member_type(tc, i, &ex);
        if (ex != DDS_EXCEPTION_CODE_OK) {
            fail("DDS_TypeCode_member_type");
            break;
        }
        DDS_TCKind mk = DDS_TypeCode_kind(mt, &ex);
        // Primitive members can't hold an aggregation, so they don't start a recursive call.
        if (!primitiveKind(mk)) result = mutableAggregation(mt, exOut, chain);
    }
    chain.pop_back();
    return result;
}

}  // namespace

extern "C" {

// Finds the alignment of whatever is serialized first, replacing `tc` with its leading component
// until a kind with a fixed answer is reached. The bound ends the descent for types that lead back
// to themselves. A result of 0 means a failure, an empty struct or a kind not handled.
DDS_UnsignedLong DDS_TypeCode_get_alignment(const DDS_TypeCode *tc) {
    Walk w("DDS_TypeCode_get_alignment");
    DDS_TCKind k;
    for (int depth = 0; depth < 64; ++depth) {
        tc = w.resolve(tc, &k);
        if (tc == nullptr) return 0;
        DDS_ExceptionCode_t ex;
        if (primitiveKind(k)) {
            uint64_t a, s;
            primitiveAS(k, &a, &s);
            return DDS_UnsignedLong(a);
        }
        switch (k) {
            // The discriminator precedes the branch, so it decides the alignment.
            case DDS_TK_UNION:
                tc = DDS_TypeCode_discriminator_type(tc, &ex);
                if (!w.ok(ex, "discriminator_type")) return 0;
                continue;
            case DDS_TK_STRING:
            case DDS_TK_WSTRING:
            case DDS_TK_SEQUENCE:
            // Strings and sequences start with a 4-octet count, so their content doesn't matter
            // here.
            case DDS_TK_SPARSE: return 4;
            case DDS_TK_ARRAY:
                tc = DDS_TypeCode_content_type(tc, &ex);
                if (!w.ok(ex, "content_type")) return 0;
                continue;
            case DDS_TK_STRUCT:
                // An empty struct has no first member to ask, so it ends with 0.
                if (DDS_TypeCode_member_count(tc, &ex) == 0 || !w.ok(ex, "member_count")) return 0;
                tc = DDS_TypeCode_member_type(tc, 0, &ex);
                if (!w.ok(ex, "member_type")) return 0;
                continue;
            case DDS_TK_VALUE: {
                const DDS_TypeCode *base = DDS_TypeCode_concrete_base_type(tc, &ex);
                if (!w.ok(ex, "concrete_base_type")) return 0;
                // The base leads if it or its own bases have members. An empty base is passed over
                // in favour of the type's first member.
                if (base != nullptr && DDS_TypeCode_kind(base, &ex) != DDS_TK_NULL &&
                    DDS_TypeCode_total_member_count(base, &ex) != 0) {
                    tc = base;
                    continue;
                }
                // A value type with no members, inherited or its own, gets this marker and not the
                // 0 used for an empty struct.
                if (DDS_TypeCode_member_count(tc, &ex) == 0) return 0xFFFFFFFFu;
                tc = DDS_TypeCode_member_type(tc, 0, &ex);
                if (!w.ok(ex, "member_type")) return 0;
                continue;
            }
            default: return 0;
        }
    }
    return 0;
}

// Applies the same rule as `header`, but to the kind as given, without resolving aliases. A
// 4-octet integer with id 100 doesn't need the long form, with id 16129 it does, and a string
// needs it at any id.
DDS_Boolean DDS_TypeCode_member_require_extended_header(DDS_TCKind member_kind, DDS_Long member_id) {
    if (member_id >= 16129) return DDS_BOOLEAN_TRUE;
    return primitiveKind(member_kind) ? DDS_BOOLEAN_FALSE : DDS_BOOLEAN_TRUE;
}

DDS_UnsignedLong DDS_TypeCodeSupport_get_type_serialized_max_size(const DDS_TypeCode *tc,
                                                                  DDS_Boolean include_encapsulation,
                                                                  DDS_UnsignedShort id, DDS_UnsignedLong p) {
    Walk w("DDS_TypeCodeSupport_get_type_serialized_max_size");
    uint64_t encap = 0;
    if (include_encapsulation) {
        // With encapsulation requested, ids 4, 5 and those above 11 are refused with 0. Without
        // it, the id isn't checked.
        if (!(id <= 3 || (id >= 6 && id <= 11))) return 0;
        // The encapsulation header is 4 octets, aligned to 2, so at p = 5 it costs 1 + 4.
        // Alignment of the data is measured from its end, which is why `p` goes back to 0.
        encap = pad(p, 2) + 4;
        p = 0;
    }
    uint64_t s = maxSize(w, tc, id, p);
    if (w.failed) return 0;
    // Narrowing comes last, so adding the header to a size at the cap still gives the unbounded
    // value.
    return sat(s + encap);
}

DDS_UnsignedLong DDS_TypeCodeSupport_get_type_serialized_min_size(const DDS_TypeCode *tc, DDS_UnsignedShort id,
                                                                  DDS_UnsignedLong p, DDS_Boolean dflt,
                                                                  DDS_Boolean plain) {
    Walk w("DDS_TypeCodeSupport_get_type_serialized_min_size");
    uint64_t s = minSize(w, tc, id, p, dflt != 0, plain != 0);
    return w.failed ? 0 : sat(s);
}

DDS_UnsignedLong DDS_TypeCodeSupport_get_serialized_min_size_defaultI(const DDS_TypeCode *tc, DDS_Boolean,
                                                                      DDS_UnsignedShort id, DDS_UnsignedLong p) {
    // Both switches are on: default branches for unions, and no member headers. The unnamed
    // encapsulation flag has no effect.
    return DDS_TypeCodeSupport_get_type_serialized_min_size(tc, id, p, DDS_BOOLEAN_TRUE, DDS_BOOLEAN_TRUE);
}

DDS_UnsignedLong DDS_TypeCodeSupport_get_serialized_min_sizeI(const DDS_TypeCode *tc, DDS_Boolean, DDS_UnsignedShort id,
                                                              DDS_UnsignedLong p) {
    // Differs from the function above only in taking the smallest branch of a union.
    return DDS_TypeCodeSupport_get_type_serialized_min_size(tc, id, p, DDS_BOOLEAN_FALSE, DDS_BOOLEAN_TRUE);
}

DDS_UnsignedLong DDS_TypeCode_get_type_serialized_key_max_size(const DDS_TypeCode *tc, DDS_UnsignedShort id,
                                                               DDS_UnsignedLong p) {
    Walk w("DDS_TypeCode_get_type_serialized_key_max_size");
    if (tc == nullptr) return 0;
    uint64_t s = keyMax(w, tc, id, p);
    return w.failed ? 0 : sat(s);
}

// An accessor failure during the search also reads as not keyed; the log is the only sign of it.
DDS_Boolean DDS_TypeCode_is_type_keyed(const DDS_TypeCode *tc) {
    Walk w("DDS_TypeCode_is_type_keyed");
    return tc != nullptr && keyed(w, tc, 0) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Tests the kind as it stands, so an alias of a raw type gives false, although `keyed` would
// resolve it.
DDS_Boolean DDS_TypeCode_is_type_raw(const DDS_TypeCode *tc) {
    DDS_ExceptionCode_t ex;
    DDS_TCKind k = DDS_TypeCode_kind(tc, &ex);
    return ex == DDS_EXCEPTION_CODE_OK && (k == 126 || k == 127) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_TypeCode_has_mutable_aggregation_type(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    ddstc::setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (tc == nullptr) {
        ddstc::setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
        return DDS_BOOLEAN_FALSE;
    }
    std::vector<const DDS_TypeCode *> chain;
    // The chain starts empty for each call, and an accessor error reaches the caller through `ex`.
    return mutableAggregation(tc, ex, chain) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Counts a type's own members and those of its bases. A value type with 3 members on a base with 2
// gives 5.
DDS_UnsignedLong DDS_TypeCode_total_member_count(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    ddstc::setEx(ex, DDS_EXCEPTION_CODE_OK);
    uint64_t total = 0;
    for (int depth = 0; tc != nullptr && depth < 64; ++depth) {
        DDS_ExceptionCode_t e;
        DDS_TCKind k = DDS_TypeCode_kind(tc, &e);
        if (e == DDS_EXCEPTION_CODE_OK) total += DDS_TypeCode_member_count(tc, &e);
        if (e != DDS_EXCEPTION_CODE_OK) {
            DDSLog_exception(DDS_SUBMODULE_MASK_DYNAMICDATA, "DDS_TypeCode_total_member_count",
                             DDS_LOG_DYNAMICDATA_TYPECODE_ERROR_ds, int(e), "member_count");
            ddstc::setEx(ex, e);
            return 0;
        }
        // Only value and sparse types are followed to a base; any other kind ends the count after
        // its own members.
        if (k != DDS_TK_VALUE && k != DDS_TK_SPARSE) break;
        tc = DDS_TypeCode_concrete_base_type(tc, &e);
        if (e != DDS_EXCEPTION_CODE_OK || tc == nullptr || DDS_TypeCode_kind(tc, &e) == DDS_TK_NULL) break;
    }
    return DDS_UnsignedLong(total);
}

const char *DDS_TypeCode_lookup_enum_value(const DDS_TypeCode *tc, DDS_Long ordinal, DDS_ExceptionCode_t *ex) {
    DDS_ExceptionCode_t e;
    DDS_Long i = DDS_TypeCode_find_member_by_label(tc, ordinal, &e);
    if (e != DDS_EXCEPTION_CODE_OK) {
        DDSLog_exception(DDS_SUBMODULE_MASK_DYNAMICDATA, "DDS_TypeCode_lookup_enum_value",
                         DDS_LOG_DYNAMICDATA_TYPECODE_ERROR_ds, int(e), "find_member_by_label");
        ddstc::setEx(ex, e);
        return nullptr;
    }
    ddstc::setEx(ex, DDS_EXCEPTION_CODE_OK);
    // A negative index means that no label has this ordinal. The caller then sees null with an OK
    // code, whereas a failed lookup gives null with an error code.
    if (i < 0) return nullptr;
    const char *name = DDS_TypeCode_member_name(tc, DDS_UnsignedLong(i), &e);
    ddstc::setEx(ex, e);
    return e == DDS_EXCEPTION_CODE_OK ? name : nullptr;
}

// Builds a temporary initialize program for the type and asks it for the discriminator. An error
// returns 0, which can also be a real discriminator, so callers must look at `ex`.
DDS_Long DDS_TypeCode_select_default_discriminator(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    ddstc::setEx(ex, DDS_EXCEPTION_CODE_OK);
    ZUVXCdrInterpreterPrograms p = ZUV_XCDR_INTERPRETER_PROGRAMS_INITIALIZER;
    DDS_ExceptionCode_t e;
    // The program is built for the type behind the aliases, not for the alias itself.
    const DDS_TypeCode *u = DDS_TypeCode_resolve_alias(tc, &e);
    if (u == nullptr || !ZUVXCdrInterpreterPrograms_initialize(&p, u, nullptr, ZUV_XCDR_PROGRAM_KIND_INITIALIZE)) {
        ddstc::setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
        return 0;
    }
    int32_t d = 0;
    if (!ZUVXCdrInterpreterPrograms_getDefaultDiscriminator(&p, &d)) ddstc::setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
    // Runs whether or not the discriminator was found, since the programs were initialized either
    // way.
    ZUVXCdrInterpreterPrograms_finalize(&p);
    return d;
}

}  // extern "C"
