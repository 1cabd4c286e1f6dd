// Whole-type questions: equality, equivalence and assignability (through
// type objects), subsets, unboundedness, the extensibility rule and
// optional members.  The walks carry the chain of types being visited so
// they end on recursive types.
#include "dds_c/dds_c_typecode_compare.h"
#include "dds_c/dds_c_typeobject.h"
#include "qolvcore/cdr_interpreter.h"
#include "qolvcore/cdr_typecode_print.h"
#include "typecode/typecode_private.h"

// Answers questions about whole types, either by walking type codes through accessors or by
// turning both sides into type objects and asking those. The exported functions check their
// arguments, reset the exception code where they take one and hand over to the recursive helpers
// above them. Where there is an exception code, false alone is ambiguous: the code separates "no"
// from "could not tell". The walks for unboundedness, extensibility and optional members link
// stack frames for the types on the current path and look there before going deeper. What a
// repeated type means depends on the question: unbounded, consistent, or nothing new found. The
// subset test limits its depth instead of keeping a chain.
#define SUBMODULE DDS_SUBMODULE_MASK_TYPECODE

using ddstc::setEx;

namespace {

// A null node is the start of a walk, where nothing has been visited yet. Only enclosing types
// count: a type met twice side by side, such as two members of the same struct type, is not on the
// chain and is walked twice.
bool onChain(const DDS_TypeCodeNode *node, const DDS_TypeCode *tc) {
    return node != nullptr && ZUVCdrTypeCode_isResourceVisited(node, tc, nullptr) != 0;
}

bool isPrimitiveOrEnum(DDS_UnsignedLong k) { return ddstc::isPrimitiveWord(k) || k == DDS_TK_ENUM; }

// Type objects of both sides (deleted by the caller); code 2 when one
// cannot be built.
bool bothTypeObjects(const DDS_TypeCode *tc, const DDS_TypeCode *other, DDS_TypeObject *&a, DDS_TypeObject *&b,
                     DDS_ExceptionCode_t *ex) {
    // On true the caller owns both objects and must delete both. On false neither may be used,
    // because `a` may already have been deleted here although the reference still holds its
    // address.
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (tc == nullptr || other == nullptr) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
        return false;
    }
    a = DDS_TypeObject_create_from_typecode(tc);
    // The second object is built only if the first one was, so the single test of `b` below covers
    // the failure of either side.
    b = a == nullptr ? nullptr : DDS_TypeObject_create_from_typecode(other);
    if (b == nullptr) {
        DDS_TypeObject_delete(a);
        setEx(ex, DDS_EXCEPTION_CODE_SYSTEM);
        return false;
    }
    return true;
}

// The kind used by the subset test: aliases resolved, struct as value.
const DDS_TypeCode *normalize(const DDS_TypeCode *tc, DDS_UnsignedLong &kind) {
    // Null means that the type, or the target of its alias, could not be read; `subset` reports
    // that as a bad type code. `kind` has meaning only when the result is not null.
    if (!ddstc::readKind(tc, kind)) return nullptr;
    kind = ddstc::plainKind(kind);
    if (kind == DDS_TK_ALIAS) {
        tc = DDS_TypeCode_resolve_alias(tc, nullptr);
        if (tc == nullptr || !ddstc::readKind(tc, kind)) return nullptr;
        kind = ddstc::plainKind(kind);
    }
    // Folding the two kinds lets a struct be compared with a value type: both arrive as
    // DDS_TK_VALUE and pass the kind test in `subset`.
    if (kind == DDS_TK_STRUCT) kind = DDS_TK_VALUE;
    return tc;
}

// The member test runs over the ids of `other` and requires each of them in `tc`. With ids 1, 2, 3
// in `tc`, an `other` with 1 and 3 passes and one with 1 and 4 fails. Member types are never
// entered, so recursion happens only through base types and element types, and the depth limit of
// 4096 ends it if those form a loop.
bool subset(const DDS_TypeCode *tc, const DDS_TypeCode *other, DDS_ExceptionCode_t *ex, int depth) {
    DDS_UnsignedLong kt = 0, ko = 0;
    tc = normalize(tc, kt);
    other = tc == nullptr ? nullptr : normalize(other, ko);
    if (tc == nullptr || other == nullptr || depth > 4096) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
        return false;
    }
    // Different kinds are an ordinary "no": the exception code stays as it was.
    if (kt != ko) return false;
    switch (kt) {
        case DDS_TK_VALUE:
        case DDS_TK_SPARSE: {
            DDS_TypeCode *base = nullptr;
            DDS_UnsignedLong bk = DDS_TK_NULL;
            if (!ZUVCdrTypeCode_get_concrete_base_type(other, &base)) {
                setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
                return false;
            }
            // The members counted below are those of `other` itself, so its base is tested first,
            // against the whole of `tc`. A base of kind DDS_TK_NULL stands for "no base" and is
            // skipped.
            if (base != nullptr && ddstc::readKind(base, bk) && bk != DDS_TK_NULL && !subset(tc, base, ex, depth + 1)) {
                return false;
            }
            break;
        }
        case DDS_TK_SEQUENCE:
        case DDS_TK_ARRAY: {
            DDS_TypeCode *et = nullptr, *eo = nullptr;
            if (!ZUVCdrTypeCode_get_content_type(tc, &et) || !ZUVCdrTypeCode_get_content_type(other, &eo)) {
                setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
                return false;
            }
            // Only the element types decide. Bounds and dimensions are not compared, so a sequence
            // of at most 10 longs and one of at most 100 longs pass in both directions.
            return subset(et, eo, ex, depth + 1);
        }
        case DDS_TK_UNION: break;
        // For the remaining kinds the equal kind is enough: string bounds and enumerators, for
        // example, are not looked at.
        default: return true;
    }
    bool ok = true;
    DDS_UnsignedLong n = ddstc::memberCountOf(other, ok);
    if (!ok) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
        return false;
    }
    for (DDS_UnsignedLong i = 0; i < n; ++i) {
        int32_t id = 0;
        // The id is taken from representation 0, which stands for the member even when it has
        // several representations.
        if (!ZUVCdrTypeCode_get_representation_id(other, i, 0, &id) ||
            id == static_cast<int32_t>(DDS_TYPECODE_MEMBER_ID_INVALID)) {
            setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
            return false;
        }
        DDS_ExceptionCode_t local = DDS_EXCEPTION_CODE_OK;
        // A code of its own keeps "no such id" apart from a failed lookup. Only the failure
        // reaches the caller's exception code; a missing id is a plain false.
        if (!DDS_TypeCode_exist_member_id(tc, id, &local)) {
            if (local != DDS_EXCEPTION_CODE_OK) setEx(ex, local);
            return false;
        }
    }
    return true;
}

// True as soon as one member counted is unbounded. False means either that all of them are bounded
// or that the walk failed, in which case `ex` is set. `node` must be the frame of the type that
// owns the members, so that a member leading back to it is recognized.
bool unboundedMembers(const DDS_TypeCode *tc, bool keyOnly, bool keyed, DDS_TypeCodeNode *node,
                      DDS_ExceptionCode_t *ex) {
    bool ok = true;
    DDS_UnsignedLong n = ddstc::memberCountOf(tc, ok);
    if (!ok) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
        return false;
    }
    for (DDS_UnsignedLong i = 0; i < n; ++i) {
        // Members are filtered only when the question is about the key and the type has one. A
        // type without key members has all its members counted, even for a key-only question.
        if (keyOnly && keyed) {
            DDS_ExceptionCode_t local = DDS_EXCEPTION_CODE_OK;
            DDS_Boolean key = DDS_TypeCode_is_member_key(tc, i, &local);
            if (local != DDS_EXCEPTION_CODE_OK) {
                setEx(ex, local);
                return false;
            }
            if (!key) continue;
        }
        DDS_TypeCode *type = nullptr;
        if (!ZUVCdrTypeCode_get_member_typeFunc(tc, i, &type) || type == nullptr) {
            setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
            return false;
        }
        DDS_ExceptionCode_t local = DDS_EXCEPTION_CODE_OK;
        // The nested call resets the code it is given, so it gets a local one, and the result is
        // tested before the code: an unbounded member settles the answer at once.
        if (DDS_TypeCode_is_unbounded_w_node(type, keyOnly, node, &local)) return true;
        if (local != DDS_EXCEPTION_CODE_OK) {
            setEx(ex, local);
            return false;
        }
    }
    return false;
}

void typecodeError(const char *method, int code, const char *step) {
    DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "typecode error %d on %s", code, step);
}

const char *const METHOD_CONSISTENT = "DDS_TypeCode_is_member_extensibility_consistent";

// Element type of a member: aliases resolved, sequences and arrays
// unwrapped.
const DDS_TypeCode *memberElement(const DDS_TypeCode *type) {
    // Each round removes the aliases and then one collection layer, so a sequence of arrays of Foo
    // gives Foo after two unwrappings. The limit of 4096 rounds ends the loop for a collection
    // that contains itself without a struct in between; the caller then gets null and reports a
    // bad type code.
    for (int guard = 0; type != nullptr && guard < 4096; ++guard) {
        type = DDS_TypeCode_get_content_no_alias(type);
        DDS_UnsignedLong k = 0;
        if (type == nullptr || !ddstc::readKind(type, k)) return nullptr;
        k = ddstc::plainKind(k);
        if (k != DDS_TK_SEQUENCE && k != DDS_TK_ARRAY) return type;
        DDS_TypeCode *element = nullptr;
        if (!ZUVCdrTypeCode_get_content_type(type, &element)) return nullptr;
        type = element;
    }
    return nullptr;
}

// A type is consistent when no counted member has a higher extensibility value than the type
// itself and the element types of all members are consistent in turn. There is no exception code
// here, so failures are logged and come back as false, just like a real inconsistency.
bool consistent(const DDS_TypeCode *tc, const DDS_TypeCodeNode *node) {
    const DDS_TypeCode *resolved = DDS_TypeCode_get_content_no_alias(tc);
    if (resolved == nullptr) return false;
    DDS_UnsignedLong kind = 0;
    if (!ddstc::readKind(resolved, kind)) {
        typecodeError(METHOD_CONSISTENT, DDS_EXCEPTION_CODE_BAD_TYPECODE, METHOD_CONSISTENT);
        return false;
    }
    kind = ddstc::plainKind(kind);
    if (isPrimitiveOrEnum(kind) || kind == DDS_TK_STRING || kind == DDS_TK_WSTRING) return true;
    if (!ddstc::isMemberBearing(kind)) {
        typecodeError(METHOD_CONSISTENT, DDS_EXCEPTION_CODE_BAD_KIND, METHOD_CONSISTENT);
        return false;
    }
    // A type already being checked further up passes here.
    if (onChain(node, resolved)) return true;
    bool ok = true;
    DDS_UnsignedLong n = ddstc::memberCountOf(resolved, ok);
    const char *name = nullptr;
    uint32_t own = 0;
    if (!ok || !ZUVCdrTypeCode_get_name(resolved, &name) || !ZUVCdrTypeCode_get_extensibility_kind(resolved, &own)) {
        typecodeError(METHOD_CONSISTENT, DDS_EXCEPTION_CODE_BAD_TYPECODE, METHOD_CONSISTENT);
        return false;
    }
    // The frame holds the alias-free type, the same form that is looked up on the chain, so a
    // member that leads back here through an alias is still recognized. No result is recorded,
    // because nothing is copied.
    DDS_TypeCodeNode me{const_cast<DDS_TypeCodeNode *>(node), resolved, nullptr};
    for (DDS_UnsignedLong i = 0; i < n && kind != DDS_TK_ENUM; ++i) {
        DDS_TypeCode *type = nullptr;
        const char *memberName = nullptr;
        if (!ZUVCdrTypeCode_get_member_typeFunc(resolved, i, &type) || type == nullptr ||
            !ZUVCdrTypeCode_get_member_nameFunc(resolved, i, &memberName)) {
            typecodeError(METHOD_CONSISTENT, DDS_EXCEPTION_CODE_BAD_PARAM, METHOD_CONSISTENT);
            return false;
        }
        const DDS_TypeCode *element = memberElement(type);
        DDS_UnsignedLong ek = 0;
        if (element == nullptr || !ddstc::readKind(element, ek)) {
            typecodeError(METHOD_CONSISTENT, DDS_EXCEPTION_CODE_BAD_TYPECODE, METHOD_CONSISTENT);
            return false;
        }
        ek = ddstc::plainKind(ek);
        // A mutable type accepts members of any extensibility, so the comparison is skipped for
        // it. String, wide string and enum elements are exempt as well.
        if (own != ZUV_CDR_EXTENSIBILITY_MUTABLE && ek != DDS_TK_STRING && ek != DDS_TK_WSTRING && ek != DDS_TK_ENUM) {
            uint32_t theirs = 0;
            if (!ZUVCdrTypeCode_get_extensibility_kind(element, &theirs)) {
                typecodeError(METHOD_CONSISTENT, DDS_EXCEPTION_CODE_BAD_TYPECODE, METHOD_CONSISTENT);
                return false;
            }
            // The comparison is on the numeric value: an owner with 0 and a member with 1 fail,
            // while an owner with 1 and a member with 0 pass. Equal values pass.
            if (own < theirs) {
                DDSLog_exceptionTemplate(SUBMODULE, METHOD_CONSISTENT, ZUV_LOG_ANY_FAILURE_s,
                                         "%s: Inconsistent extensibility of member '%s' in type '%s'",
                                         METHOD_CONSISTENT, memberName != nullptr ? memberName : "",
                                         name != nullptr ? name : "");
                return false;
            }
        }
        // The element is entered even when the comparison above was skipped, so an inconsistency
        // deep inside still fails a mutable outer type.
        if (!consistent(element, &me)) return false;
    }
    return true;
}

const char *const METHOD_OPTIONAL = "DDS_TypeCode_has_optional_members";

// `ex` must not be null and must start as OK: after each nested call `*ex` is read to tell "none
// found" from a failure. The exported wrapper guarantees both.
bool hasOptional(const DDS_TypeCode *tc, const DDS_TypeCodeNode *node, DDS_ExceptionCode_t *ex) {
    auto failed = [ex](DDS_ExceptionCode_t code, const char *step) {
        typecodeError(METHOD_OPTIONAL, code, step);
        setEx(ex, code);
        return false;
    };
    DDS_UnsignedLong kind = 0;
    if (!ddstc::readKind(tc, kind)) return failed(DDS_EXCEPTION_CODE_BAD_TYPECODE, "DDS_TypeCode_kind");
    kind = ddstc::plainKind(kind);
    // A type already being searched further up adds nothing new.
    if (onChain(node, tc)) return false;
    DDS_TypeCodeNode me{const_cast<DDS_TypeCodeNode *>(node), tc, nullptr};
    if (ddstc::isAggregated(kind)) {
        if (kind == DDS_TK_VALUE || kind == DDS_TK_SPARSE) {
            DDS_TypeCode *base = nullptr;
            DDS_UnsignedLong bk = DDS_TK_NULL;
            if (!ZUVCdrTypeCode_get_concrete_base_type(tc, &base)) {
                return failed(DDS_EXCEPTION_CODE_BAD_TYPECODE, "DDS_TypeCode_concrete_base_type");
            }
            if (base != nullptr && ddstc::readKind(base, bk) && bk != DDS_TK_NULL) {
                // Optional members may be inherited, so the base is searched before the type's own
                // members. A false result with a code set ends the search instead of going on to
                // the members.
                if (hasOptional(base, &me, ex)) return true;
                if (*ex != DDS_EXCEPTION_CODE_OK) return false;
            }
        }
        bool ok = true;
        DDS_UnsignedLong n = ddstc::memberCountOf(tc, ok);
        if (!ok) return failed(DDS_EXCEPTION_CODE_BAD_TYPECODE, "DDS_TypeCode_member_count");
        for (DDS_UnsignedLong i = 0; i < n; ++i) {
            // Only struct and value members are asked whether they are required. Union and sparse
            // members count only through the types they hold.
            if (kind == DDS_TK_STRUCT || kind == DDS_TK_VALUE) {
                ZUVBoolean required = ZUV_TRUE;
                if (!ZUVCdrTypeCode_is_member_required(tc, i, &required)) {
                    return failed(DDS_EXCEPTION_CODE_BAD_TYPECODE, METHOD_OPTIONAL);
                }
                if (!required) return true;
            }
            DDS_TypeCode *type = nullptr;
            DDS_UnsignedLong mk = 0;
            if (!ZUVCdrTypeCode_get_member_typeFunc(tc, i, &type) || type == nullptr || !ddstc::readKind(type, mk)) {
                return failed(DDS_EXCEPTION_CODE_BAD_TYPECODE, "DDS_TypeCode_member_type");
            }
            if (!ddstc::isPrimitiveWord(ddstc::plainKind(mk))) {
                if (hasOptional(type, &me, ex)) return true;
                if (*ex != DDS_EXCEPTION_CODE_OK) return false;
            }
        }
        return false;
    }
    if (kind == DDS_TK_SEQUENCE || kind == DDS_TK_ARRAY || kind == DDS_TK_ALIAS) {
        DDS_TypeCode *content = nullptr;
        DDS_UnsignedLong ck = 0;
        if (!ZUVCdrTypeCode_get_content_type(tc, &content) || content == nullptr || !ddstc::readKind(content, ck)) {
            return failed(DDS_EXCEPTION_CODE_BAD_TYPECODE, "DDS_TypeCode_content_type");
        }
        // A collection of primitives or enums ends here. An alias always goes one step further,
        // and the nested call then returns false if its target is such a type.
        if (kind != DDS_TK_ALIAS && isPrimitiveOrEnum(ddstc::plainKind(ck))) return false;
        return hasOptional(content, &me, ex);
    }
    return false;
}

}  // namespace

extern "C" {

DDS_Boolean DDS_TypeCode_equal(const DDS_TypeCode *tc, const DDS_TypeCode *other, DDS_ExceptionCode_t *ex) {
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (tc == nullptr || other == nullptr) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
        return DDS_BOOLEAN_FALSE;
    }
    ZUVBoolean equal = ZUV_FALSE;
    if (!ZUVCdrTypeCode_equal(tc, other, &equal)) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
        return DDS_BOOLEAN_FALSE;
    }
    return equal ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Compares the type objects built from both sides, whereas DDS_TypeCode_equal compares the type
// codes directly. When an object cannot be built the answer is false with the system code.
DDS_Boolean DDS_TypeCode_equivalent(const DDS_TypeCode *tc, const DDS_TypeCode *other, DDS_ExceptionCode_t *ex) {
    DDS_TypeObject *a = nullptr, *b = nullptr;
    if (!bothTypeObjects(tc, other, a, b, ex)) return DDS_BOOLEAN_FALSE;
    DDS_Boolean result = DDS_TypeObject_equal(a, b);
    DDS_TypeObject_delete(a);
    DDS_TypeObject_delete(b);
    return result;
}

DDS_Boolean DDS_TypeCode_is_assignable_from(const DDS_TypeCode *tc, const DDS_TypeCode *other,
                                            DDS_ExceptionCode_t *ex) {
    DDS_TypeObject *a = nullptr, *b = nullptr;
    if (!bothTypeObjects(tc, other, a, b, ex)) return DDS_BOOLEAN_FALSE;
    // The order of the arguments matters: `a` comes from `tc`, the receiving type, and `b` from
    // `other`, the type assigned from.
    DDS_Boolean result = DDS_TypeObject_is_assignable(a, b);
    DDS_TypeObject_delete(a);
    DDS_TypeObject_delete(b);
    return result;
}

DDS_UnsignedLong DDS_TypeCode_get_type_object_serialized_size(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (tc == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_TypeCode_get_type_object_serialized_size", DDS_LOG_BAD_PARAMETER_s, "self");
        setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
        return 0;
    }
    DDS_UnsignedLong kind = 0;
    // An unreadable type code is caught before the conversion, so it is reported as a bad type
    // code and not as a system failure. A size of 0 is what each failure returns.
    if (!ddstc::readKind(tc, kind)) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
        return 0;
    }
    DDS_TypeObject *object = DDS_TypeObject_create_from_typecode(tc);
    if (object == nullptr) {
        setEx(ex, DDS_EXCEPTION_CODE_SYSTEM);
        return 0;
    }
    DDS_UnsignedLong size = DDS_TypeObject_get_serialized_size(object);
    DDS_TypeObject_delete(object);
    return size;
}

DDS_Boolean DDS_TypeCode_is_subset_of(const DDS_TypeCode *tc, const DDS_TypeCode *other, DDS_ExceptionCode_t *ex) {
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (tc == nullptr || other == nullptr) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
        return DDS_BOOLEAN_FALSE;
    }
    return subset(tc, other, ex, 0) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_TypeCode_is_unbounded(const DDS_TypeCode *tc, DDS_Boolean key_only, DDS_ExceptionCode_t *ex) {
    return DDS_TypeCode_is_unbounded_w_node(tc, key_only, nullptr, ex);
}

// The path matters as much as the bounds. For a struct Node holding a sequence of at most 10
// Nodes, the sequence itself is bounded, but its element is Node, which is already on the chain,
// so the answer is true. Callers starting a new walk pass a null chain.
DDS_Boolean DDS_TypeCode_is_unbounded_w_node(const DDS_TypeCode *tc, DDS_Boolean key_only, DDS_TypeCodeNode *chain,
                                             DDS_ExceptionCode_t *ex) {
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (tc == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_TypeCode_is_unbounded_w_node", DDS_LOG_BAD_PARAMETER_s, "self");
        setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
        return DDS_BOOLEAN_FALSE;
    }
    DDS_UnsignedLong kind = 0;
    if (!ddstc::readKind(tc, kind)) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
        return DDS_BOOLEAN_FALSE;
    }
    kind = ddstc::plainKind(kind);
    if (onChain(chain, tc)) return DDS_BOOLEAN_TRUE;  // recursive: no finite size
    DDS_TypeCodeNode me{chain, tc, nullptr};
    const bool keyOnly = key_only != 0;
    auto fail = [ex](DDS_ExceptionCode_t code) {
        setEx(ex, code);
        return DDS_BOOLEAN_FALSE;
    };
    // Bound at or above which a string or sequence is unbounded.
    const uint32_t unboundedSize = ZUVXCdrInterpreter_getUnboundedSize();
    uint32_t bound = 0;
    DDS_TypeCode *content = nullptr;
    switch (kind) {
        case DDS_TK_STRING:
        case DDS_TK_WSTRING:
            if (!ZUVCdrTypeCode_get_length(tc, &bound)) return fail(DDS_EXCEPTION_CODE_BAD_TYPECODE);
            return bound >= unboundedSize;
        case DDS_TK_SEQUENCE:
            if (!ZUVCdrTypeCode_get_length(tc, &bound)) return fail(DDS_EXCEPTION_CODE_BAD_TYPECODE);
            // A bounded sequence is not done yet: its elements may be unbounded, so a sequence of
            // at most 10 unbounded strings must fall through to the content test.
            if (bound >= unboundedSize) return DDS_BOOLEAN_TRUE;
            [[fallthrough]];
        case DDS_TK_ARRAY:
        case DDS_TK_ALIAS:
            if (!ZUVCdrTypeCode_get_content_type(tc, &content) || content == nullptr) {
                return fail(DDS_EXCEPTION_CODE_BAD_TYPECODE);
            }
            return DDS_TypeCode_is_unbounded_w_node(content, key_only, &me, ex);
        case DDS_TK_STRUCT:
        case DDS_TK_VALUE: {
            DDS_ExceptionCode_t local = DDS_EXCEPTION_CODE_OK;
            bool keyed = DDS_TypeCode_is_keyed(tc, &local) != 0;
            if (local != DDS_EXCEPTION_CODE_OK) return fail(local);
            if (kind == DDS_TK_VALUE) {
                DDS_TypeCode *base = nullptr;
                DDS_UnsignedLong bk = DDS_TK_NULL;
                if (!ZUVCdrTypeCode_get_concrete_base_type(tc, &base)) return fail(DDS_EXCEPTION_CODE_BAD_TYPECODE);
                if (base != nullptr && ddstc::readKind(base, bk) && bk != DDS_TK_NULL) {
                    bool baseKeyed = DDS_TypeCode_is_keyed(base, &local) != 0;
                    if (local != DDS_EXCEPTION_CODE_OK) return fail(local);
                    // The base is left out only for a key-only question where this type reports a
                    // key and its base does not: no base member then belongs to the key. In the
                    // other cases the base can make the whole type unbounded.
                    if (!(keyOnly && keyed && !baseKeyed)) {
                        if (DDS_TypeCode_is_unbounded_w_node(base, key_only, &me, &local)) return DDS_BOOLEAN_TRUE;
                        if (local != DDS_EXCEPTION_CODE_OK) return fail(local);
                    }
                    // A key in the base makes the whole type keyed. Without this, a derived type
                    // with no key members of its own would have all its members counted as key.
                    keyed = keyed || baseKeyed;
                }
            }
            return unboundedMembers(tc, keyOnly, keyed, &me, ex) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
        }
        // A union is judged by all its members even for a key-only question, and that setting is
        // passed on to the member types as well.
        case DDS_TK_UNION: return unboundedMembers(tc, false, false, &me, ex) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
        default: return DDS_BOOLEAN_FALSE;
    }
}

DDS_Boolean DDS_TypeCode_is_member_extensibility_consistent(const DDS_TypeCode *tc) {
    return consistent(tc, nullptr) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_TypeCode_has_optional_members(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (tc == nullptr) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
        return DDS_BOOLEAN_FALSE;
    }
    // The walk always reports through a code of its own, so a failure
    // deep inside stops it even when the caller passed no `ex`.
    DDS_ExceptionCode_t local = DDS_EXCEPTION_CODE_OK;
    bool found = hasOptional(tc, nullptr, &local);
    setEx(ex, local);
    // A failure wins over a find, so true is returned only together with an OK code.
    return found && local == DDS_EXCEPTION_CODE_OK ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

}  // extern "C"
