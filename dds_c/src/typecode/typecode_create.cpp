// Creating type codes of each kind: `create` operations allocate a new
// (indexed, for member-bearing kinds) record; `initialize` operations fill
// a record the caller owns.  Both release what they made on failure.
//
// Creation from an XML types file joins with the XML type loader.
#include "qolvcore/cdr_union_labels.h"
#include "typecode/typecode_private.h"

// Builds type code records for structs, values, sparse values, unions, enums, aliases, strings,
// sequences, arrays and raw bytes. The exported functions reset the exception code and check their
// arguments. The initialize ones then fill the caller's record, while the create ones go through
// createWith, which allocates a record, runs the same filling step and deletes the record if that
// step fails. Filling starts with resetRecord, so whatever is set before it is lost. The
// content_type field carries the one type a record refers to: a base, a discriminator, an element
// or an alias target.
#define SUBMODULE DDS_SUBMODULE_MASK_TYPECODE

using namespace ddstc;

namespace {

// One name serves every log message here, from initialize as well as create operations, so the
// text passed along with it is what tells a reader which step failed.
const char *const METHOD = "DDS_TypeCodeFactory_create";

// Logs the argument's name, sets BAD_PARAM and returns false, so that a function with a boolean
// result can refuse an argument in one return statement. Functions that return a pointer use it
// with the comma operator, which runs the call for its effects and then yields nullptr.
bool badParam(const char *method, const char *what, DDS_ExceptionCode_t *ex) {
    DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, what);
    setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
    return false;
}

// The empty state of `kind`.  A record already made by the factory keeps
// its indexed form.
void resetRecord(DDS_TypeCode *tc, DDS_UnsignedLong kind, bool keepIndexed) {
    // The flag has to be read before the assignment below, which replaces the whole record, kind
    // included. Only the indexed bit survives; other flags held in the old kind are dropped.
    // Nothing the record pointed to is released here, so a caller must not pass a record that
    // still owns a name, members or referenced types.
    DDS_UnsignedLong flags = keepIndexed ? (tc->kind & ZUV_CDR_TYPECODE_FLAG_INDEXED) : 0;
    *tc = DDS_TypeCode DDS_TYPECODE_STATIC_INITIALIZER(kind | flags, 1);
    (void)ZUVXCdrTypeCodeAnnotations_initialize(&tc->annotations);
}

// Sharing rule of every referenced type: a static built-in is shared; any
// other is cloned, or moved when `clone` is false (the caller keeps the
// emptied one).
DDS_TypeCode *storeRef(DDS_TypeCodeFactory *factory, DDS_TypeCode *type, bool clone, const char *what,
                       DDS_ExceptionCode_t *ex) {
    // A built-in comes back as the same pointer even when `clone` is false, so it is never emptied
    // by a move. The caller can store the result without asking which of the three cases applied.
    if (isBuiltin(type)) return type;
    DDS_TypeCode *stored = nullptr;
    if (clone) {
        // The clone reports into a local code so that its own reason can be passed on. When it
        // fails without giving one, as with a null type that never reaches the clone call, the
        // caller gets BAD_PARAM instead of an OK code beside a null result.
        DDS_ExceptionCode_t local = DDS_EXCEPTION_CODE_OK;
        stored = type == nullptr ? nullptr : cloneAllocating(factory, type, nullptr, &local);
        if (stored == nullptr) {
            DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_FAILURE_s, what);
            setEx(ex, local != DDS_EXCEPTION_CODE_OK ? local : DDS_EXCEPTION_CODE_BAD_PARAM);
        }
        return stored;
    }
    // Moving hands the content over without a deep copy, which is why callers that pass `clone` as
    // false need a non-const type. Failure on this path, a null type included, is reported as
    // BAD_TYPECODE, whereas the cloning path prefers the code of the clone call.
    stored = type == nullptr ? nullptr : DDS_TypeCodeFactory_move_tc(type);
    if (stored == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_FAILURE_s, what);
        setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
    }
    return stored;
}

// Stores a private copy, so the caller's string may go away after the call. On failure it sets the
// code but leaves the record alone; the callers follow up with fail to release what the record
// already holds.
bool setName(DDS_TypeCode *tc, const char *name, const char *what, DDS_ExceptionCode_t *ex) {
    tc->name = strDup(name);
    if (tc->name == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_OUT_OF_RESOURCES_s, what);
        setEx(ex, DDS_EXCEPTION_CODE_NO_MEMORY);
        return false;
    }
    return true;
}

// Key takes precedence over optional: a member with both flags set yields the key flag alone, one
// with only is_optional yields the optional flag, and one with neither is required.
DDS_Octet memberFlags(DDS_Boolean isKey, DDS_Boolean isOptional) {
    return isKey ? DDS_TYPECODE_MEMBER_KEY : isOptional ? DDS_TYPECODE_MEMBER_OPTIONAL : DDS_TYPECODE_MEMBER_REQUIRED;
}

// Releases the content of a half-filled record but not the record itself, which belongs to the
// caller or is deleted by createWith. The null exception argument keeps the release from touching
// the code already set for the real cause, so set that code before calling this. The constant
// false result lets callers write the release and the return as one expression.
bool fail(DDS_TypeCodeFactory *factory, DDS_TypeCode *tc) {
    DDS_TypeCodeFactory_finalize_tcI(factory, tc, nullptr);
    return false;
}

// Adds members one by one through the public add operation, so its checks and its exception codes
// apply to each of them. The first refusal releases the whole record, including the members added
// before it.
bool initStruct(DDS_TypeCodeFactory *factory, DDS_TypeCode *tc, const char *name, DDS_ExtensibilityKind ext,
                const DDS_StructMember *members, DDS_UnsignedLong count, bool keepIndexed, DDS_ExceptionCode_t *ex) {
    resetRecord(tc, DDS_TK_STRUCT, keepIndexed);
    // This must follow the reset, which would wipe an extensibility set earlier.
    DDS_TypeCode_set_extensibility_kindI(tc, ext);
    if (!setName(tc, name, "allocating type code name", ex)) return fail(factory, tc);
    // A null array gives a struct without members whatever `count` says; it is not treated as an
    // error.
    for (DDS_UnsignedLong i = 0; members != nullptr && i < count; ++i) {
        const DDS_StructMember &m = members[i];
        // A fresh local code for each member lets the reason for a refusal reach `ex` unchanged. A
        // negative result marks the failure.
        DDS_ExceptionCode_t local = DDS_EXCEPTION_CODE_OK;
        if (DDS_TypeCode_add_member_ex(tc, m.name, m.id, m.type, memberFlags(m.is_key, m.is_optional),
                                       DDS_PUBLIC_MEMBER, m.is_pointer, m.bits, &local) < 0) {
            DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ADD_FAILURE_s, "member");
            setEx(ex, local);
            return fail(factory, tc);
        }
    }
    return true;
}

// Works like initStruct with three additions: a modifier, an access setting taken from each
// member, and an optional base. The base goes into content_type and is cloned or moved according
// to `clone`; the members are added the same way in both cases.
bool initValue(DDS_TypeCodeFactory *factory, DDS_TypeCode *tc, const char *name, DDS_ExtensibilityKind ext,
               DDS_ValueModifier modifier, DDS_TypeCode *base, const DDS_ValueMember *members, DDS_UnsignedLong count,
               bool clone, bool keepIndexed, DDS_ExceptionCode_t *ex) {
    resetRecord(tc, DDS_TK_VALUE, keepIndexed);
    tc->type_modifier = modifier;
    if (base != nullptr) {
        DDS_ExceptionCode_t local = DDS_EXCEPTION_CODE_OK;
        // The base is asked for its extensibility before storeRef runs, because a move would empty
        // it. A base that cannot answer stops the build with its own code.
        DDS_ExtensibilityKind baseExt = DDS_TypeCode_extensibility_kind(base, &local);
        if (local != DDS_EXCEPTION_CODE_OK) {
            DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_GET_FAILURE_s, "base extensibility kind");
            setEx(ex, local);
            return fail(factory, tc);
        }
        // With a base present its extensibility wins and `ext` is ignored. For example, a final
        // base with an extensible `ext` gives a final value type. The create function refuses such
        // a mismatch before it gets here; the initialize function does not compare the two.
        DDS_TypeCode_set_extensibility_kindI(tc, baseExt);
        tc->content_type =
            storeRef(factory, base, clone, clone ? "cloning concrete_base type code" : "move element_type", ex);
        if (tc->content_type == nullptr) return fail(factory, tc);
    } else {
        // A value type without a base points at the shared null type code instead of holding a
        // null pointer, so a null content_type can serve as the sign of failure in the branch
        // above.
        tc->content_type = &DDS_g_tc_null;
        DDS_TypeCode_set_extensibility_kindI(tc, ext);
    }
    if (!setName(tc, name, "allocating type code name", ex)) return fail(factory, tc);
    for (DDS_UnsignedLong i = 0; members != nullptr && i < count; ++i) {
        const DDS_ValueMember &m = members[i];
        DDS_ExceptionCode_t local = DDS_EXCEPTION_CODE_OK;
        if (DDS_TypeCode_add_member_ex(tc, m.name, m.id, m.type, memberFlags(m.is_key, m.is_optional), m.access,
                                       m.is_pointer, m.bits, &local) < 0) {
            DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ADD_FAILURE_s, "member");
            setEx(ex, local);
            return fail(factory, tc);
        }
    }
    return true;
}

// A union whose cases share a label is refused, naming the label.
bool casesHaveOwnLabels(const DDS_TypeCode *tc) {
    DDS_Long label = 0;
    uint32_t first = 0, second = 0;
    if (!ZUVCdrTypeCode_find_shared_label(tc, &label, &first, &second)) return true;
    char text[512];
    (void)ZUVCdrUnionLabels_describeShared(text, sizeof text, tc->name, label, tc->members[first].name,
                                           tc->members[second].name);
    DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INVALID_s, text);
    return false;
}

// Fills the member array directly rather than through the add operation, so label and name checks
// are done here. The order matters: the discriminator is stored first because labels are tested
// against it, and the search for shared labels comes last because it needs the complete list.
bool initUnion(DDS_TypeCodeFactory *factory, DDS_TypeCode *tc, const char *name, DDS_ExtensibilityKind ext,
               const DDS_TypeCode *disc, DDS_Long defaultIndex, const DDS_UnionMemberDesc *members,
               DDS_UnsignedLong count, bool keepIndexed, DDS_ExceptionCode_t *ex) {
    resetRecord(tc, DDS_TK_UNION, keepIndexed);
    DDS_TypeCode_set_extensibility_kindI(tc, ext);
    tc->default_index = defaultIndex;
    // The discriminator is cloned or shared, never moved, so the const_cast does not lead to the
    // caller's type being emptied. The same holds for the member types below.
    tc->content_type =
        storeRef(factory, const_cast<DDS_TypeCode *>(disc), true, "cloning discriminator_type type code", ex);
    if (tc->content_type == nullptr) return fail(factory, tc);
    if (!setName(tc, name, "allocating type code name", ex)) return fail(factory, tc);
    // A union with no members is accepted and returns before any label check, since there are no
    // labels to compare.
    if (count == 0 || members == nullptr) return true;
    // Starting from a null pointer makes the reallocation a plain allocation. The block is
    // attached to the record only after it succeeds, and member_count then grows entry by entry.
    void *block = nullptr;
    if (!ZUVOsapiHeap_reallocateMemoryInternal(&block, count * sizeof(DDS_TypeCodeMember), -1, 0, 0, METHOD,
                                               ZUV_OSAPI_HEAP_KIND_ARRAY, "DDS_TypeCode_Member")) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_OUT_OF_RESOURCES_s, "allocating type code members");
        setEx(ex, DDS_EXCEPTION_CODE_NO_MEMORY);
        return fail(factory, tc);
    }
    tc->members = static_cast<DDS_TypeCodeMember *>(block);
    for (DDS_UnsignedLong i = 0; i < count; ++i) {
        const DDS_UnionMemberDesc &d = members[i];
        DDS_TypeCodeMember &m = tc->members[i];
        // Each entry is put into its empty state before it is counted. If the third member fails,
        // member_count is already 3 and the release covers entries 0 to 2, the last one perhaps
        // only partly filled, while later entries that were never set up stay out of reach.
        DDS_TypeCodeFactory_initialize_memberI(&m);
        tc->member_count = i + 1;  // released with the record from now on
        m.representation_count = 1;
        // Ids follow the position and start at one, so the first member gets 1 and the third gets
        // 3. The labels play no part in them.
        m.id = static_cast<DDS_Long>(i + 1);
        // Each case needs at least one label and a name. A default case is no exception: it too
        // must come with a label.
        if (d.label_count == 0 || d.labels == nullptr || d.name == nullptr) {
            badParam(METHOD, "members", ex);
            return fail(factory, tc);
        }
        // All labels of a member are tested before any is stored, and one that does not fit the
        // discriminator rejects the whole union with BAD_MEMBER_ID rather than BAD_PARAM.
        for (DDS_UnsignedLong j = 0; j < d.label_count; ++j) {
            if (!labelFitsDiscriminator(tc, d.labels[j])) {
                DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INVALID_s, "label the discriminator cannot hold");
                setEx(ex, DDS_EXCEPTION_CODE_BAD_MEMBER_ID);
                return fail(factory, tc);
            }
        }
        if (!ZUVCdrTypeCodeMember_set_labels(&m, d.label_count, const_cast<int32_t *>(d.labels), ZUV_TRUE)) {
            DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_OUT_OF_RESOURCES_s, "allocating member labels");
            setEx(ex, DDS_EXCEPTION_CODE_NO_MEMORY);
            return fail(factory, tc);
        }
        m.name = strDup(d.name);
        if (m.name == nullptr) {
            DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_OUT_OF_RESOURCES_s, "allocating member name");
            setEx(ex, DDS_EXCEPTION_CODE_NO_MEMORY);
            return fail(factory, tc);
        }
        // Any nonzero input is reduced to exactly 1 before it goes into the record.
        m.is_pointer = d.is_pointer != 0 ? 1 : 0;
        m.type = storeRef(factory, const_cast<DDS_TypeCode *>(d.type), true, "cloning member type code", ex);
        if (m.type == nullptr) return fail(factory, tc);
    }
    // Labels within range can still clash between cases. Such a clash gets the same BAD_MEMBER_ID
    // code as a label that does not fit, so only the log tells the two apart.
    if (!casesHaveOwnLabels(tc)) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_MEMBER_ID);
        return fail(factory, tc);
    }
    return true;
}

// Like initUnion it fills the member array directly, but an enum member needs only a name and an
// ordinal, and no other type is referenced. Its messages use the template form of logging, which
// can include lengths and positions.
bool initEnum(DDS_TypeCodeFactory *factory, DDS_TypeCode *tc, const char *name, DDS_ExtensibilityKind ext,
              const DDS_EnumMember *members, DDS_Long count, bool keepIndexed, DDS_ExceptionCode_t *ex) {
    resetRecord(tc, DDS_TK_ENUM, keepIndexed);
    DDS_TypeCode_set_extensibility_kindI(tc, ext);
    // The count is signed here, unlike in the other kinds, so a negative one must be refused
    // before the cast to size_t below, where -1 would turn into the largest possible value. The
    // message uses the `name` argument because the record has no name yet.
    if (count < 0) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE,
                                 "invalid member sequence length (%d) initializing type code ('%s')",
                                 static_cast<int>(count), name);
        setEx(ex, DDS_EXCEPTION_CODE_BOUNDS);
        return fail(factory, tc);
    }
    tc->name = strDup(name);
    if (tc->name == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_ALLOCATE_TEMPLATE,
                                 "cannot duplicate type code name (length: %zu)", std::strlen(name));
        setEx(ex, DDS_EXCEPTION_CODE_NO_MEMORY);
        return fail(factory, tc);
    }
    // A zero count or a null array yields a named enum without members and counts as success.
    if (count == 0 || members == nullptr) return true;
    void *block = nullptr;
    if (!ZUVOsapiHeap_reallocateMemoryInternal(&block, static_cast<size_t>(count) * sizeof(DDS_TypeCodeMember), -1, 0,
                                               0, METHOD, ZUV_OSAPI_HEAP_KIND_ARRAY, "DDS_TypeCode_Member")) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_ALLOCATE_TEMPLATE,
                                 "type code members: %u elements of size %zu (DDS_TypeCode_Member)",
                                 static_cast<unsigned>(count), sizeof(DDS_TypeCodeMember));
        setEx(ex, DDS_EXCEPTION_CODE_NO_MEMORY);
        return fail(factory, tc);
    }
    tc->members = static_cast<DDS_TypeCodeMember *>(block);
    for (DDS_Long i = 0; i < count; ++i) {
        DDS_TypeCodeMember &m = tc->members[i];
        DDS_TypeCodeFactory_initialize_memberI(&m);
        // The entry is counted as soon as it is initialized, so that a failure over its name still
        // releases it together with the earlier ones. At i = 0 the count becomes 1 before the
        // first name is copied.
        tc->member_count = static_cast<DDS_UnsignedLong>(i + 1);
        if (members[i].name == nullptr) {
            DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE,
                                     "member sequence %u has invalid name (NULL)", static_cast<unsigned>(i));
            setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
            return fail(factory, tc);
        }
        m.name = strDup(members[i].name);
        if (m.name == nullptr) {
            DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_ALLOCATE_TEMPLATE,
                                     "member name (length: %zu)", std::strlen(members[i].name));
            setEx(ex, DDS_EXCEPTION_CODE_NO_MEMORY);
            return fail(factory, tc);
        }
        m.ordinal = members[i].ordinal;
    }
    return true;
}

// The bound is kept in `length` and the element type in content_type. A sequence bears no members
// and no name, so the element is the one thing that can fail.
bool initSequence(DDS_TypeCodeFactory *factory, DDS_TypeCode *tc, DDS_UnsignedLong bound, DDS_TypeCode *element,
                  bool clone, DDS_ExceptionCode_t *ex) {
    resetRecord(tc, DDS_TK_SEQUENCE, false);
    tc->length = bound;
    tc->content_type = storeRef(factory, element, clone, "cloning element_type", ex);
    // When the element was stored the right side is not evaluated. Otherwise fail releases the
    // record and its false becomes the result.
    return tc->content_type != nullptr || fail(factory, tc);
}

// Needs `count` to be at least 1 and `dims` to be non-null; both callers check this. One dimension
// is stored inline in `length`, while several go into an allocated array. For example, {5} gives
// length 5 and dimension_count 1, whereas {2, 3} gives a two-entry dimensions array and
// dimension_count 2. Code that reads an array type has to look at dimension_count first to know
// which field to use.
bool initArray(DDS_TypeCodeFactory *factory, DDS_TypeCode *tc, const DDS_UnsignedLong *dims, DDS_UnsignedLong count,
               DDS_TypeCode *element, bool clone, DDS_ExceptionCode_t *ex) {
    resetRecord(tc, DDS_TK_ARRAY, false);
    tc->content_type = storeRef(factory, element, clone, "cloning element_type", ex);
    if (tc->content_type == nullptr) return fail(factory, tc);
    if (count == 1) {
        tc->length = dims[0];
    } else {
        // The block is written straight into the record's own field, so from here on it is
        // released with the record.
        if (!ZUVOsapiHeap_reallocateMemoryInternal(reinterpret_cast<void **>(&tc->dimensions), count * sizeof(uint32_t),
                                                   -1, 0, 0, METHOD, ZUV_OSAPI_HEAP_KIND_ARRAY, "DDS_UnsignedLong")) {
            DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_OUT_OF_RESOURCES_s, "allocating dimensions array");
            setEx(ex, DDS_EXCEPTION_CODE_NO_MEMORY);
            return fail(factory, tc);
        }
        std::memcpy(tc->dimensions, dims, count * sizeof(uint32_t));
    }
    // Set last, once the storage it describes holds its values.
    tc->dimension_count = count;
    return true;
}

// A new record of `kind` (indexed when it bears members) filled by `init`;
// deleted again when `init` fails.
template <typename Init>
DDS_TypeCode *createWith(DDS_TypeCodeFactory *factory, DDS_UnsignedLong kind, DDS_ExceptionCode_t *ex, Init init) {
    DDS_TypeCode *tc =
        DDS_TypeCodeFactory_create_typecodeI(kind, isMemberBearing(kind) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE);
    if (tc == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_OUT_OF_RESOURCES_s, "allocating type code");
        setEx(ex, DDS_EXCEPTION_CODE_NO_MEMORY);
        return nullptr;
    }
    if (!init(tc)) {
        // Like fail, this passes no exception argument, so the code that `init` stored remains
        // what the caller sees.
        DDS_TypeCodeFactory_delete_tc(factory, tc, nullptr);
        return nullptr;
    }
    // Members filled directly (unions, enums) are indexed once at the end.
    if (ZUVCdrTypeCode_is_indexed(tc) && ddstc::indexOf(tc) == nullptr && tc->member_count > 0) {
        rebuildIndex(tc, METHOD);
    }
    return tc;
}

}  // namespace

extern "C" {

// Arguments are checked before the record is touched, so a refused argument leaves `tc` as it was.
// A later failure releases its content, but the storage stays with the caller. The record is
// filled in the form without an index.
DDS_Boolean DDS_TypeCodeFactory_initialize_struct_tc_arrayI(DDS_TypeCodeFactory *self, DDS_TypeCode *tc,
                                                            const char *name, DDS_ExtensibilityKind extensibility,
                                                            const DDS_StructMember *members, DDS_UnsignedLong count,
                                                            DDS_ExceptionCode_t *ex) {
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (tc == nullptr) return badParam(METHOD, "tc", ex);
    if (self == nullptr) return badParam(METHOD, "self", ex);
    if (name == nullptr) return badParam(METHOD, "name", ex);
    return initStruct(self, tc, name, extensibility, members, count, false, ex);
}

DDS_TypeCode *DDS_TypeCodeFactory_create_struct_tc_arrayI(DDS_TypeCodeFactory *self, const char *name,
                                                          DDS_ExtensibilityKind extensibility,
                                                          const DDS_StructMember *members, DDS_UnsignedLong count,
                                                          DDS_ExceptionCode_t *ex) {
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    // The comma expression logs and sets the code first, then returns nullptr.
    if (self == nullptr) return badParam(METHOD, "self", ex), nullptr;
    if (name == nullptr) return badParam(METHOD, "name", ex), nullptr;
    // Passing true keeps the indexed form that createWith asked for; the reset inside initStruct
    // would otherwise drop it.
    return createWith(self, DDS_TK_STRUCT, ex, [&](DDS_TypeCode *tc) {
        return initStruct(self, tc, name, extensibility, members, count, true, ex);
    });
}

// With `clone` zero the base is moved out of the caller's type code, hence the non-const
// parameter. When a base is given, its extensibility replaces the `extensibility` argument.
DDS_Boolean DDS_TypeCodeFactory_initialize_value_tc_arrayI(DDS_TypeCodeFactory *self, DDS_TypeCode *tc,
                                                           const char *name, DDS_ExtensibilityKind extensibility,
                                                           DDS_ValueModifier type_modifier, DDS_TypeCode *concrete_base,
                                                           const DDS_ValueMember *members, DDS_UnsignedLong count,
                                                           DDS_Boolean clone, DDS_ExceptionCode_t *ex) {
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (tc == nullptr) return badParam(METHOD, "tc", ex);
    if (self == nullptr) return badParam(METHOD, "self", ex);
    if (name == nullptr) return badParam(METHOD, "name", ex);
    return initValue(self, tc, name, extensibility, type_modifier, concrete_base, members, count, clone != 0, false,
                     ex);
}

// The strict form: the base must have the same extensibility as the one asked for, and the check
// is made before anything is allocated. The base is cloned or shared, so the caller's copy is
// unchanged.
DDS_TypeCode *DDS_TypeCodeFactory_create_value_tc_ex_arrayI(DDS_TypeCodeFactory *self, const char *name,
                                                            DDS_ExtensibilityKind extensibility,
                                                            DDS_ValueModifier type_modifier,
                                                            const DDS_TypeCode *concrete_base,
                                                            const DDS_ValueMember *members, DDS_UnsignedLong count,
                                                            DDS_ExceptionCode_t *ex) {
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (self == nullptr) return badParam(METHOD, "self", ex), nullptr;
    if (name == nullptr) return badParam(METHOD, "name", ex), nullptr;
    if (concrete_base != nullptr) {
        DDS_ExceptionCode_t local = DDS_EXCEPTION_CODE_OK;
        DDS_ExtensibilityKind baseExt = DDS_TypeCode_extensibility_kind(concrete_base, &local);
        // A base whose extensibility cannot be read is let through here on purpose of the
        // condition: initValue asks again and reports that failure with its code. Only a kind that
        // was read and differs is refused at this point.
        if (local == DDS_EXCEPTION_CODE_OK && baseExt != extensibility) {
            const char *baseName = DDS_TypeCode_name(concrete_base, &local);
            if (local != DDS_EXCEPTION_CODE_OK) {
                DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_GET_FAILURE_s, "base name");
                setEx(ex, local);
                return nullptr;
            }
            DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_TYPECODE_MISMATCHING_EXTENSIBILITY_ss, name, baseName);
            setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
            return nullptr;
        }
    }
    return createWith(self, DDS_TK_VALUE, ex, [&](DDS_TypeCode *tc) {
        return initValue(self, tc, name, extensibility, type_modifier, const_cast<DDS_TypeCode *>(concrete_base),
                         members, count, true, true, ex);
    });
}

// Works out the extensibility on the caller's behalf and hands over to the form that takes it
// explicitly. Taking it from the base means the equality check there is met. Without a base the
// type is extensible. Null `self` and `name` are left for that function to refuse.
DDS_TypeCode *DDS_TypeCodeFactory_create_value_tc_arrayI(DDS_TypeCodeFactory *self, const char *name,
                                                         DDS_ValueModifier type_modifier,
                                                         const DDS_TypeCode *concrete_base,
                                                         const DDS_ValueMember *members, DDS_UnsignedLong count,
                                                         DDS_ExceptionCode_t *ex) {
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    DDS_ExtensibilityKind ext = DDS_EXTENSIBILITY_EXTENSIBLE;
    if (concrete_base != nullptr) {
        DDS_ExceptionCode_t local = DDS_EXCEPTION_CODE_OK;
        DDS_TCKind baseKind = DDS_TypeCode_kind(concrete_base, &local);
        if (local != DDS_EXCEPTION_CODE_OK) {
            DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_GET_FAILURE_s, "kind");
            setEx(ex, DDS_EXCEPTION_CODE_BAD_KIND);
            return nullptr;
        }
        // A base of the null kind means no base at all. Turning it into a null pointer keeps the
        // extensible default and skips the base handling further on.
        if (baseKind == DDS_TK_NULL) {
            concrete_base = nullptr;
        } else {
            ext = DDS_TypeCode_extensibility_kind(concrete_base, &local);
            if (local != DDS_EXCEPTION_CODE_OK) {
                DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_GET_FAILURE_s, "extensibility kind");
                // Whatever code the query gave, the caller sees BAD_KIND, as for the kind query
                // above.
                setEx(ex, DDS_EXCEPTION_CODE_BAD_KIND);
                return nullptr;
            }
        }
    }
    return DDS_TypeCodeFactory_create_value_tc_ex_arrayI(self, name, ext, type_modifier, concrete_base, members, count,
                                                         ex);
}

// Makes a sparse value type with a name, a modifier and an optional base, but no members. There is
// no matching initialize function, so the filling step is written out in the lambda. As with
// values, a missing base is stored as the shared null type code.
DDS_TypeCode *DDS_TypeCodeFactory_create_sparse_tc(DDS_TypeCodeFactory *self, const char *name,
                                                   DDS_ValueModifier type_modifier, const DDS_TypeCode *concrete_base,
                                                   DDS_ExceptionCode_t *ex) {
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (self == nullptr) return badParam(METHOD, "self", ex), nullptr;
    if (name == nullptr) return badParam(METHOD, "name", ex), nullptr;
    return createWith(self, DDS_TK_SPARSE, ex, [&](DDS_TypeCode *tc) {
        resetRecord(tc, DDS_TK_SPARSE, true);
        tc->type_modifier = type_modifier;
        if (concrete_base == nullptr) {
            tc->content_type = &DDS_g_tc_null;
        } else {
            tc->content_type =
                storeRef(self, const_cast<DDS_TypeCode *>(concrete_base), true, "cloning concrete_base type code", ex);
            if (tc->content_type == nullptr) return fail(self, tc);
        }
        // The name comes last; if it cannot be copied, fail also releases the base stored just
        // before.
        return setName(tc, name, "allocating type code name", ex) || fail(self, tc);
    });
}

// The discriminator is required even for a union without members. `default_index` is stored as
// given.
DDS_Boolean DDS_TypeCodeFactory_initialize_union_tc_arrayI(DDS_TypeCodeFactory *self, DDS_TypeCode *tc,
                                                           const char *name, DDS_ExtensibilityKind extensibility,
                                                           const DDS_TypeCode *discriminator_type,
                                                           DDS_Long default_index, const DDS_UnionMemberDesc *members,
                                                           DDS_UnsignedLong count, DDS_ExceptionCode_t *ex) {
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (self == nullptr) return badParam(METHOD, "self", ex);
    if (tc == nullptr) return badParam(METHOD, "tc", ex);
    if (name == nullptr) return badParam(METHOD, "name", ex);
    if (discriminator_type == nullptr) return badParam(METHOD, "discriminator_type", ex);
    return initUnion(self, tc, name, extensibility, discriminator_type, default_index, members, count, false, ex);
}

// The members' types and the discriminator are cloned or shared, so the caller keeps its
// descriptors and their types. The index is built by createWith after initUnion has filled the
// array.
DDS_TypeCode *DDS_TypeCodeFactory_create_union_tc_arrayI(DDS_TypeCodeFactory *self, const char *name,
                                                         DDS_ExtensibilityKind extensibility,
                                                         const DDS_TypeCode *discriminator_type, DDS_Long default_index,
                                                         const DDS_UnionMemberDesc *members, DDS_UnsignedLong count,
                                                         DDS_ExceptionCode_t *ex) {
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (self == nullptr) return badParam(METHOD, "self", ex), nullptr;
    if (name == nullptr) return badParam(METHOD, "name", ex), nullptr;
    if (discriminator_type == nullptr) return badParam(METHOD, "discriminator_type", ex), nullptr;
    return createWith(self, DDS_TK_UNION, ex, [&](DDS_TypeCode *tc) {
        return initUnion(self, tc, name, extensibility, discriminator_type, default_index, members, count, true, ex);
    });
}

// `count` is signed, and a negative value is refused inside initEnum with BOUNDS, not here with
// BAD_PARAM. By then the record has been reset.
DDS_Boolean DDS_TypeCodeFactory_initialize_enum_tc_arrayI(DDS_TypeCodeFactory *self, DDS_TypeCode *tc, const char *name,
                                                          DDS_ExtensibilityKind extensibility,
                                                          const DDS_EnumMember *members, DDS_Long count,
                                                          DDS_ExceptionCode_t *ex) {
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (self == nullptr) return badParam(METHOD, "self", ex);
    if (tc == nullptr) return badParam(METHOD, "tc", ex);
    if (name == nullptr) return badParam(METHOD, "name", ex);
    return initEnum(self, tc, name, extensibility, members, count, false, ex);
}

// A negative `count` is found only after the record has been allocated, so createWith deletes it
// again and returns nullptr.
DDS_TypeCode *DDS_TypeCodeFactory_create_enum_tc_arrayI(DDS_TypeCodeFactory *self, const char *name,
                                                        DDS_ExtensibilityKind extensibility,
                                                        const DDS_EnumMember *members, DDS_Long count,
                                                        DDS_ExceptionCode_t *ex) {
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (self == nullptr) return badParam(METHOD, "self", ex), nullptr;
    if (name == nullptr) return badParam(METHOD, "name", ex), nullptr;
    return createWith(self, DDS_TK_ENUM, ex, [&](DDS_TypeCode *tc) {
        return initEnum(self, tc, name, extensibility, members, count, true, ex);
    });
}

// Holds the filling step itself, since the create function calls this one from its lambda. The
// target type is cloned or shared, and is_pointer is reduced to 0 or 1.
DDS_Boolean DDS_TypeCodeFactory_initialize_alias_tcI(DDS_TypeCodeFactory *self, DDS_TypeCode *tc, const char *name,
                                                     const DDS_TypeCode *original_type, DDS_Boolean is_pointer,
                                                     DDS_ExceptionCode_t *ex) {
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (self == nullptr) return badParam(METHOD, "self", ex);
    if (tc == nullptr) return badParam(METHOD, "tc", ex);
    if (name == nullptr) return badParam(METHOD, "name", ex);
    if (original_type == nullptr) return badParam(METHOD, "original_type", ex);
    resetRecord(tc, DDS_TK_ALIAS, false);
    tc->is_pointer = is_pointer != 0 ? 1 : 0;
    tc->content_type = storeRef(self, const_cast<DDS_TypeCode *>(original_type), true, "cloning type code", ex);
    if (tc->content_type == nullptr) return fail(self, tc);
    return setName(tc, name, "allocating alias name", ex) || fail(self, tc);
}

DDS_TypeCode *DDS_TypeCodeFactory_create_alias_tc(DDS_TypeCodeFactory *self, const char *name,
                                                  const DDS_TypeCode *original_type, DDS_Boolean is_pointer,
                                                  DDS_ExceptionCode_t *ex) {
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (self == nullptr) return badParam(METHOD, "self", ex), nullptr;
    if (name == nullptr) return badParam(METHOD, "name", ex), nullptr;
    if (original_type == nullptr) return badParam(METHOD, "original_type", ex), nullptr;
    // The called function checks its arguments again and resets `ex` to OK, which loses nothing
    // because no error has been recorded by then. Comparing with zero turns its DDS_Boolean into
    // the bool that createWith tests.
    return createWith(self, DDS_TK_ALIAS, ex, [&](DDS_TypeCode *tc) {
        return DDS_TypeCodeFactory_initialize_alias_tcI(self, tc, name, original_type, is_pointer, ex) != 0;
    });
}

// Serves both narrow and wide strings and refuses any other kind before touching the record. The
// bound goes into `length`. Nothing is allocated, so after the checks it cannot fail.
DDS_Boolean DDS_TypeCodeFactory_initialize_string_tcI(DDS_TypeCodeFactory *self, DDS_TypeCode *tc, DDS_TCKind kind,
                                                      DDS_UnsignedLong bound, DDS_ExceptionCode_t *ex) {
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (self == nullptr) return badParam(METHOD, "self", ex);
    if (tc == nullptr) return badParam(METHOD, "tc", ex);
    if (kind != DDS_TK_STRING && kind != DDS_TK_WSTRING) return badParam(METHOD, "kind", ex);
    resetRecord(tc, static_cast<DDS_UnsignedLong>(kind), false);
    tc->length = bound;
    return DDS_BOOLEAN_TRUE;
}

DDS_TypeCode *DDS_TypeCodeFactory_create_string_tc(DDS_TypeCodeFactory *self, DDS_UnsignedLong bound,
                                                   DDS_ExceptionCode_t *ex) {
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (self == nullptr) return badParam(METHOD, "self", ex), nullptr;
    return createWith(self, DDS_TK_STRING, ex, [&](DDS_TypeCode *tc) {
        return DDS_TypeCodeFactory_initialize_string_tcI(self, tc, DDS_TK_STRING, bound, ex) != 0;
    });
}

DDS_TypeCode *DDS_TypeCodeFactory_create_wstring_tc(DDS_TypeCodeFactory *self, DDS_UnsignedLong bound,
                                                    DDS_ExceptionCode_t *ex) {
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (self == nullptr) return badParam(METHOD, "self", ex), nullptr;
    return createWith(self, DDS_TK_WSTRING, ex, [&](DDS_TypeCode *tc) {
        return DDS_TypeCodeFactory_initialize_string_tcI(self, tc, DDS_TK_WSTRING, bound, ex) != 0;
    });
}

// A nonzero `clone` leaves the caller's element type intact; zero moves it into the sequence and
// leaves the caller with an emptied one, except for a built-in, which is shared. If both
// `element_type` and `tc` are null, the element is the one reported.
DDS_Boolean DDS_TypeCodeFactory_initialize_sequence_tcI(DDS_TypeCodeFactory *self, DDS_TypeCode *tc,
                                                        DDS_UnsignedLong bound, DDS_TypeCode *element_type,
                                                        DDS_Boolean clone, DDS_ExceptionCode_t *ex) {
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (self == nullptr) return badParam(METHOD, "self", ex);
    if (element_type == nullptr) return badParam(METHOD, "element_type", ex);
    if (tc == nullptr) return badParam(METHOD, "tc", ex);
    return initSequence(self, tc, bound, element_type, clone != 0, ex);
}

// Offers no move: the element is cloned or shared, which is what makes the const parameter and its
// cast workable.
DDS_TypeCode *DDS_TypeCodeFactory_create_sequence_tc(DDS_TypeCodeFactory *self, DDS_UnsignedLong bound,
                                                     const DDS_TypeCode *element_type, DDS_ExceptionCode_t *ex) {
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (self == nullptr) return badParam(METHOD, "self", ex), nullptr;
    if (element_type == nullptr) return badParam(METHOD, "element_type", ex), nullptr;
    return createWith(self, DDS_TK_SEQUENCE, ex, [&](DDS_TypeCode *tc) {
        return initSequence(self, tc, bound, const_cast<DDS_TypeCode *>(element_type), true, ex);
    });
}

DDS_Boolean DDS_TypeCodeFactory_initialize_array_tc_arrayI(DDS_TypeCodeFactory *self, DDS_TypeCode *tc,
                                                           const DDS_UnsignedLong *dimensions, DDS_UnsignedLong count,
                                                           DDS_TypeCode *element_type, DDS_Boolean clone,
                                                           DDS_ExceptionCode_t *ex) {
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (self == nullptr) return badParam(METHOD, "self", ex);
    if (tc == nullptr) return badParam(METHOD, "tc", ex);
    if (element_type == nullptr) return badParam(METHOD, "element_type", ex);
    // This check carries the precondition of initArray, which reads dims[0] when there is one
    // dimension and copies `count` entries otherwise. An array with no dimensions is therefore
    // refused.
    if (dimensions == nullptr || count == 0) return badParam(METHOD, "dimensions", ex);
    return initArray(self, tc, dimensions, count, element_type, clone != 0, ex);
}

DDS_TypeCode *DDS_TypeCodeFactory_create_array_tc_arrayI(DDS_TypeCodeFactory *self, const DDS_UnsignedLong *dimensions,
                                                         DDS_UnsignedLong count, const DDS_TypeCode *element_type,
                                                         DDS_ExceptionCode_t *ex) {
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (self == nullptr) return badParam(METHOD, "self", ex), nullptr;
    if (element_type == nullptr) return badParam(METHOD, "element_type", ex), nullptr;
    if (dimensions == nullptr || count == 0) return badParam(METHOD, "dimensions", ex), nullptr;
    return createWith(self, DDS_TK_ARRAY, ex, [&](DDS_TypeCode *tc) {
        return initArray(self, tc, dimensions, count, const_cast<DDS_TypeCode *>(element_type), true, ex);
    });
}

// `keyed` selects between two kinds that are filled alike, with the size limit in `length`. The
// lambda allocates nothing and returns true, so the allocation of the record is the only step
// after the check on `self` that can fail.
DDS_TypeCode *DDS_TypeCodeFactory_create_raw_bytes_tc(DDS_TypeCodeFactory *self, DDS_UnsignedLong max_size,
                                                      DDS_Boolean keyed, DDS_ExceptionCode_t *ex) {
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (self == nullptr) return badParam(METHOD, "self", ex), nullptr;
    DDS_UnsignedLong kind = keyed ? DDS_TK_RAW_BYTES_KEYED : DDS_TK_RAW_BYTES;
    return createWith(self, kind, ex, [&](DDS_TypeCode *tc) {
        resetRecord(tc, kind, false);
        tc->length = max_size;
        return true;
    });
}

}  // extern "C"
