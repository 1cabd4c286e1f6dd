// Whole-sample copy and clearing: a copy between two samples copies the
// memory manager as one block (references stay valid); a copy into or out
// of a member view walks the type instead, since a view shares its
// parent's memory.  Clearing gives members their default values again.
#include "dynamicdata/dynamic_data2.h"

namespace {

// Replaces the contents of one dynamic data object with another's, and resets members to their
// defaults. DDS_DynamicData2_copy checks both objects, chooses a route by whether the destination
// is a view, and finalizes the destination if that route fails. The calls that clear one member
// validate their arguments, follow a path to the nested object if there is one, look the member up
// through the object's plug-in and end in DDS_DynamicData2_clear_memberI. That function needs the
// member info from the lookup, and picks the kind of reset from how the value is stored. Clearing
// everything skips the lookup and runs the type's programs over the whole sample.
const char *const METHOD_COPY = "DDS_DynamicData2_copy";
const char *const METHOD_CLEAR = "DDS_DynamicData2_clear_memberI";

const DDS_TypeCode *unaliased(const DDS_TypeCode *tc) {
    return tc != nullptr && ddd::maskedKind(tc) == DDS_TK_ALIAS ? ddd::resolved(tc) : tc;
}

// Aliases are looked through, so a typedef of a struct matches the struct itself. Identical
// pointers save the structural comparison, but two objects that both lack a type do not count as
// equal.
bool sameType(const DDS_DynamicData2 *a, const DDS_DynamicData2 *b) {
    const DDS_TypeCode *x = unaliased(ddd::originalType(a)), *y = unaliased(ddd::originalType(b));
    if (x == y) return x != nullptr;
    return x != nullptr && y != nullptr && DDS_TypeCode_equal(x, y, nullptr);
}

// A copy that stops midway may leave some values replaced and others not, so the destination is
// finalized and the caller's error code is passed through.
DDS_ReturnCode_t failCopy(DDS_DynamicData2 *self, DDS_ReturnCode_t rc) {
    DDS_DynamicData2_finalize(self);
    return rc;
}

// A view's values are copied element by element into its parent's memory.
DDS_ReturnCode_t copyByWalk(DDS_DynamicData2 *self, DDS_DynamicData2 *src) {
    // Only self's programs drive the walk, so both samples must have the same layout: copyIntoView
    // ensures it with sameType, copyIntoSample by binding self to src's type first. Each side gets
    // its own call parameters because the two samples can belong to different memory managers.
    ddd::InterpreterCall from(&src->_memoryManager);
    ddd::InterpreterCall to(&self->_memoryManager);
    if (!ZUVXCdrSampleInterpreter_copySample(self->_sample, src->_sample, ddd::programsOf(self), &from.params,
                                             &to.params)) {
        DDDLog_exception(METHOD_COPY, DDS_LOG_COPY_FAILURE_s, "self");
        DDDLog_exception(METHOD_COPY, DDS_LOG_COPY_FAILURE_s, "values");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t copyAsBlock(DDS_DynamicData2 *self, DDS_DynamicData2 *src) {
    // An address inside src's memory means nothing in self's, so the sample's position is carried
    // over as a reference and turned back into an address in self's manager after the copy.
    REDAInlineMemoryReference sample = REDAInlineMemory_getReferenceFromBuffer(src->_memoryManager, src->_sample);
    if (!REDAInlineMemory_copy(self->_memoryManager, src->_memoryManager)) {
        DDDLog_exception(METHOD_COPY, DDS_LOG_COPY_FAILURE_s, "memory manager");
        DDDLog_exception(METHOD_COPY, DDS_LOG_COPY_FAILURE_s, "values");
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    self->_sample = REDAInlineMemory_getBufferFromReference(self->_memoryManager, sample);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t copyIntoView(DDS_DynamicData2 *self, DDS_DynamicData2 *src) {
    // The type check comes before the old values are released, because the walk is only valid
    // between equal types. A mismatch still finalizes the destination, like the other failures
    // here.
    if (!sameType(self, src)) {
        DDDLog_exception(METHOD_COPY, DDS_LOG_DYNAMICDATA2_TYPES_NOT_EQUAL_ss,
                         ddd::nameForLog(ddd::optimizedType(self)), ddd::nameForLog(ddd::optimizedType(src)));
        return failCopy(self, DDS_RETCODE_ERROR);
    }
    // The old values must be released first, since the walk writes over the references to any
    // memory they hold.
    if (!DDS_DynamicData2_finalizeValues(self)) {
        DDDLog_exception(METHOD_COPY, ZUV_LOG_ANY_FAILURE_s, "finalize members");
        return failCopy(self, DDS_RETCODE_ERROR);
    }
    DDS_ReturnCode_t rc = copyByWalk(self, src);
    return rc == DDS_RETCODE_OK ? rc : failCopy(self, rc);
}

DDS_ReturnCode_t copyIntoSample(DDS_DynamicData2 *self, DDS_DynamicData2 *src) {
    DDS_DynamicData2_finalize_ex(self, DDS_BOOLEAN_TRUE);
    // Only the indexing flag is taken from src. DDS_DYNAMIC_DATA2_BOUND is left behind, so copying
    // from a view does not turn self into one.
    self->_flags |= src->_flags & DDS_DYNAMIC_DATA2_ONE_BASED_INDEXING;
    // A source without a type has no values to copy, so emptying self is the whole job.
    if (ddd::optimizedType(src) == nullptr) return DDS_RETCODE_OK;
    DDS_ReturnCode_t rc = DDS_DynamicData2_bind_typeI(self, nullptr, &src->_originalType, &src->_optimizedType,
                                                      src->_programs, DDS_BOOLEAN_FALSE);
    if (rc != DDS_RETCODE_OK) {
        DDDLog_exception(METHOD_COPY, ZUV_LOG_ANY_FAILURE_s, "bind type");
        return failCopy(self, rc);
    }
    // A view's manager also holds the rest of its parent, so copying it as a block would bring
    // along far more than the member; a source that owns its memory can be taken whole.
    rc = ddd::hasFlag(src, DDS_DYNAMIC_DATA2_BOUND) ? copyByWalk(self, src) : copyAsBlock(self, src);
    return rc == DDS_RETCODE_OK ? rc : failCopy(self, rc);
}

bool hasType(DDS_DynamicData2 *self, const char *method) {
    if (ddd::originalType(self) != nullptr && ddd::maskedKind(ddd::originalType(self)) != DDS_TK_NULL) return true;
    DDDLog_exception(method, DDS_LOG_DYNAMICDATA2_NO_ASSOCIATED_TYPE);
    return false;
}

// The value a cleared primitive takes: its default annotation, the
// enumeration's, or zero.
void defaultPrimitive(const DDS_DynamicData2MemberInfo &info, void *storage, DDS_UnsignedLong size) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    const DDS_TypeCodeAnnotations *annotations = nullptr;
    DDS_TCKind owner = ddd::maskedKind(info.declaring_type);
    // Only members of these kinds are looked up for an annotation of their own; an array or
    // sequence element goes straight on to the enumeration's default or zero.
    if (owner == DDS_TK_STRUCT || owner == DDS_TK_UNION || owner == DDS_TK_VALUE || owner == DDS_TK_SPARSE) {
        annotations = DDS_TypeCode_member_default_annotation(info.declaring_type, info.index_in_type, &ex);
    }
    // The member's own default wins over that of its enumeration. If the enumeration defaults to
    // 2, a member without an annotation gets 2, while one annotated with 1 keeps 1.
    if ((annotations == nullptr || annotations->default_value.kind == DDS_TK_NULL) && info.member_kind == DDS_TK_ENUM) {
        annotations = DDS_TypeCode_default_annotation(info.member_type, &ex);
    }
    if (annotations != nullptr && annotations->default_value.kind != DDS_TK_NULL) {
        std::memcpy(storage, &annotations->default_value.value, size);
    } else {
        std::memset(storage, 0, size);
    }
}

// A required string takes its default annotation, else "".
DDS_ReturnCode_t defaultText(DDS_DynamicData2 *self, const DDS_DynamicData2MemberAccess *cleared) {
    static const DDS_Wchar kEmptyWide[1] = {0};
    const DDS_DynamicData2MemberInfo &info = cleared->info;
    const DDS_TypeCodeAnnotations *annotations = nullptr;
    auto owner = DDS_TCKind(self->_memberPlugin.kind);
    // Collection elements carry no member annotation, so a required string in an array or sequence
    // is reset to the empty string.
    if (owner != DDS_TK_SEQUENCE && owner != DDS_TK_ARRAY) {
        DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
        annotations = DDS_TypeCode_member_default_annotation(info.declaring_type, info.index_in_type, &ex);
    }
    // An annotation whose kind differs from the member's is ignored, so the matching string field
    // below is the one that was filled in.
    bool annotated = annotations != nullptr && annotations->default_value.kind == info.member_kind;
    DDS_DynamicData2MemberAccess write{};
    write.info = info;
    if (info.member_kind == DDS_TK_STRING) {
        const char *text = annotated && annotations->default_value.value.string_value != nullptr
                               ? annotations->default_value.value.string_value
                               : "";
        write.value = const_cast<char *>(text);
        write.length = std::strlen(text);
        // The length counts characters without the terminator and the size counts bytes with it:
        // "abc" has length 3 and size 4.
        write.size = write.length + 1;
    } else {
        const DDS_Wchar *text = annotated && annotations->default_value.value.wstring_value != nullptr
                                    ? annotations->default_value.value.wstring_value
                                    : kEmptyWide;
        write.value = const_cast<DDS_Wchar *>(text);
        write.length = DDS_Wstring_length(text);
        // Two bytes are counted for each wide character and two for the terminator, so three
        // characters give size 8.
        write.size = 2 * write.length + 2;
    }
    // Writing through the plug-in's own setter obtains new storage for the text, which is needed
    // because clear_memberI has just released the old one.
    if (self->_memberPlugin.set(nullptr, self, &write, METHOD_CLEAR) != DDS_RETCODE_OK) {
        DDDLog_exception(METHOD_CLEAR, DDS_LOG_SET_FAILURE_s, "default string member value");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// Runs one of the member type's programs (derived from the sample's) on a
// member's value.
DDS_ReturnCode_t runMemberProgram(DDS_DynamicData2 *self, const DDS_TypeCode *memberType, void *storage,
                                  bool initialize) {
    ZUVXCdrInterpreterPrograms programs = ZUV_XCDR_INTERPRETER_PROGRAMS_INITIALIZER;
    // Both kinds of program are requested, so the same setup serves finalizing and initializing.
    if (!ZUVXCdrInterpreterPrograms_initializeFromPrograms(
            &programs, ddd::programsOf(self), memberType,
            ZUV_XCDR_PROGRAM_KIND_INITIALIZE | ZUV_XCDR_PROGRAM_KIND_FINALIZE)) {
        DDDLog_exception(METHOD_CLEAR, DDS_LOG_INITIALIZE_FAILURE_s, "resultPrograms");
        return DDS_RETCODE_ERROR;
    }
    ddd::InterpreterCall call(&self->_memoryManager);
    bool ok = initialize ? ZUVXCdrSampleInterpreter_initializeSampleWInstruction(
                               storage, &programs, &ddd::kInitializeOptions, -1, -1, &call.params) != 0
                         : ZUVXCdrSampleInterpreter_finalizeSample(storage, &programs, &call.params) != 0;
    // The programs are released before the outcome is examined, so the failure path below does not
    // leak them.
    ZUVXCdrInterpreterPrograms_finalize(&programs);
    if (!ok) {
        DDDLog_exception(METHOD_CLEAR, initialize ? DDS_LOG_INITIALIZE_FAILURE_s : DDS_LOG_FINALIZE_FAILURE_s,
                         "member");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// True for values that may own further memory and therefore need the type's programs; primitives
// and text are reset directly.
bool isContainer(DDS_TCKind k) { return !DDS_TCKind_is_primitive(k) && !ddd::isText(k); }

DDS_ReturnCode_t clearPrologue(DDS_DynamicData2 *self, DDS_DynamicDataMemberId id, const char *method) {
    // A negative id is refused, but 0 is let through because a member may be given by name alone.
    if (self == nullptr || id < 0) {
        DDDLog_exception(method, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "member_id");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (!hasType(self, method)) return DDS_RETCODE_PRECONDITION_NOT_MET;
    return ddd::refuseCdr(self, method) ? DDS_RETCODE_PRECONDITION_NOT_MET : DDS_RETCODE_OK;
}

// Looks the member up and clears it when it holds a value; optionalOnly
// refuses required members.
DDS_ReturnCode_t clearNamed(DDS_DynamicData2 *self, const char *name, DDS_DynamicDataMemberId id, bool optionalOnly,
                            const char *method) {
    DDS_ReturnCode_t rc = ddd::prepareForChange(self, method);
    if (rc != DDS_RETCODE_OK) return rc;
    DDS_DynamicData2MemberAccess access{};
    // The plug-in decides what a name or id means, so for a sequence bounded at 10, id 11 ends
    // here with the plug-in's error.
    if ((rc = self->_memberPlugin.getMemberInfo(nullptr, self, &access.info, name, id, nullptr)) != DDS_RETCODE_OK) {
        DDDLog_exception(method, DDS_LOG_DYNAMICDATA2_BAD_MEMBER_REQUEST);
        return rc;
    }
    // Tested before existence, so a required member is refused whether or not it currently has a
    // value.
    if (optionalOnly && !access.info.is_optional) {
        DDDLog_exceptionTemplate(method, ZUV_LOG_ANY_s, "%s", "cannot clear non-optional members");
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    // A member that is absent is already clear, so this succeeds without touching anything, for
    // instance for id 5 of a sequence with bound 10 and length 3.
    return access.info.member_exists ? DDS_DynamicData2_clear_memberI(self, &access) : DDS_RETCODE_OK;
}

}  // namespace

extern "C" {

DDS_ReturnCode_t DDS_DynamicData2_copy(struct DDS_DynamicData2 *self, struct DDS_DynamicData2 *src) {
    if (self == nullptr || src == nullptr) {
        DDDLog_exception(METHOD_COPY, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "src");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Both objects are checked before self is changed, so a refusal leaves the destination's
    // values in place.
    if (ddd::refuseCdr(self, METHOD_COPY) || ddd::refuseCdr(src, METHOD_COPY)) return DDS_RETCODE_PRECONDITION_NOT_MET;
    DDS_ReturnCode_t rc = ddd::prepareForChange(self, METHOD_COPY);
    if (rc != DDS_RETCODE_OK) return rc;
    // Copying an object onto itself has to stop here, because both routes below release the
    // destination's values before reading the source.
    if (self == src) return DDS_RETCODE_OK;
    rc = ddd::hasFlag(self, DDS_DYNAMIC_DATA2_BOUND) ? copyIntoView(self, src) : copyIntoSample(self, src);
    // An untyped source leaves self without a type even though the copy succeeded, so the type is
    // tested as well as the result.
    if (rc == DDS_RETCODE_OK && ddd::optimizedType(self) != nullptr) DDS_DynamicData2_makePermanent(self);
    return rc;
}

DDS_ReturnCode_t DDS_DynamicData2_clear_all_members(struct DDS_DynamicData2 *self) {
    const char *method = "DDS_DynamicData2_clear_all_members";
    if (self == nullptr || self->_memoryManager == nullptr) {
        DDDLog_exception(method, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "self->_memoryManager");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (ddd::refuseCdr(self, method)) return DDS_RETCODE_PRECONDITION_NOT_MET;
    DDS_ReturnCode_t rc = ddd::prepareForChange(self, method);
    if (rc != DDS_RETCODE_OK) return rc;
    if (!hasType(self, method)) return DDS_RETCODE_PRECONDITION_NOT_MET;
    // The values must be finalized before the initialize program runs, since that program writes
    // fresh defaults over the references to memory they own.
    if (!DDS_DynamicData2_finalizeValues(self)) {
        DDDLog_exception(method, DDS_LOG_FINALIZE_FAILURE_s, "members");
        return DDS_RETCODE_ERROR;
    }
    ddd::InterpreterCall call(&self->_memoryManager);
    if (!ZUVXCdrSampleInterpreter_initializeSampleWInstruction(self->_sample, ddd::programsOf(self),
                                                               &ddd::kInitializeOptions, -1, -1, &call.params)) {
        DDDLog_exception(method, DDS_LOG_INITIALIZE_FAILURE_s, "members to default values");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DynamicData2_clear_nonkey_members(struct DDS_DynamicData2 *self) {
    const char *method = "DDS_DynamicData2_clear_nonkey_members";
    if (self == nullptr) {
        DDDLog_exception(method, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_ReturnCode_t rc = ddd::prepareForChange(self, method);
    if (rc != DDS_RETCODE_OK) return rc;
    if (ddd::refuseCdr(self, method)) return DDS_RETCODE_PRECONDITION_NOT_MET;
    return DDS_RETCODE_UNSUPPORTED;
}

DDS_ReturnCode_t DDS_DynamicData2_clear_member(struct DDS_DynamicData2 *self, const char *name,
                                               DDS_DynamicDataMemberId id) {
    const char *method = "DDS_DynamicData2_clear_member";
    DDS_ReturnCode_t rc = clearPrologue(self, id, method);
    if (rc != DDS_RETCODE_OK) return rc;
    if (ddd::isPath(name)) {
        DDS_DynamicData2 *member = nullptr;
        const char *rest = nullptr;
        // Resolving also replaces id, so the nested call works with the last step of the path and
        // its own object. The nested object then goes through the same checks as the outer one.
        if ((rc = ddd::resolveMemberPath(self, name, &member, &rest, &id, method)) != DDS_RETCODE_OK) return rc;
        return DDS_DynamicData2_clear_member(member, rest, id);
    }
    return clearNamed(self, name, id, false, method);
}

DDS_ReturnCode_t DDS_DynamicData2_clear_optional_member(struct DDS_DynamicData2 *self, const char *name,
                                                        DDS_DynamicDataMemberId id) {
    const char *method = "DDS_DynamicData2_clear_optional_member";
    DDS_ReturnCode_t rc = clearPrologue(self, id, method);
    if (rc != DDS_RETCODE_OK) return rc;
    // Applies to the object at the start of a path too, and again to each nested object reached,
    // so an optional member cannot be cleared by a path that starts at a union or a sequence.
    if (self->_memberPlugin.kind != DDS_TK_STRUCT && self->_memberPlugin.kind != DDS_TK_VALUE) {
        DDDLog_exception(method, DDS_LOG_DYNAMICDATA2_BAD_TYPE_ss,
                         DDS_TypeCodeSupport2_stringifyTypeKind(self->_memberPlugin.kind),
                         "DDS_TK_STRUCT or DDS_TK_VALUE");
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    if (ddd::isPath(name)) {
        DDS_DynamicData2 *member = nullptr;
        const char *rest = nullptr;
        if ((rc = ddd::resolveMemberPath(self, name, &member, &rest, &id, method)) != DDS_RETCODE_OK) return rc;
        return DDS_DynamicData2_clear_optional_member(member, rest, id);
    }
    return clearNamed(self, name, id, true, method);
}

DDS_ReturnCode_t DDS_DynamicData2_clear_memberI(struct DDS_DynamicData2 *self,
                                                struct DDS_DynamicData2MemberAccess *access) {
    const DDS_DynamicData2MemberInfo &info = access->info;
    DDS_TCKind kind = info.member_kind;
    // An enumeration takes its size from its type and not from the table of primitive kinds.
    access->size = DDS_TCKind_is_primitive(kind) && kind != DDS_TK_ENUM ? ddd::primitiveSize(kind)
                                                                        : ddd::valueSizeOf(info.member_type);
    DDS_DynamicData2MemberLocation location{};
    // With null flags nothing is allocated, so clearing never creates a value just to reset it.
    DDS_ReturnCode_t rc = self->_memberPlugin.locateMember(nullptr, self, &location, access, nullptr);
    if (rc != DDS_RETCODE_OK) {
        DDDLog_exception(METHOD_CLEAR, DDS_LOG_GET_FAILURE_s, "member location");
        return rc;
    }
    if (location.storage == nullptr) return DDS_RETCODE_OK;
    // What the value owns is finalized while its storage is still valid; releasing that storage
    // first would lose the nested references.
    if (isContainer(kind) &&
        (rc = runMemberProgram(self, info.member_type, location.storage, false)) != DDS_RETCODE_OK) {
        return rc;
    }
    if (location.reference_slot != nullptr) {
        REDAInlineMemBuffer_release(location.storage);
        // The slot must be zeroed, or it would go on referring to the released buffer.
        ddd::store<uint32_t>(location.reference_slot, 0);
        // For an optional member or a referenced value that is not text, the empty slot is the
        // final state. Required text has to have a value, so a default is written back.
        if (!ddd::isText(kind) || info.is_optional) return DDS_RETCODE_OK;
        return defaultText(self, access);
    }
    // A container stored in place cannot be absent, so having been finalized above it is
    // initialized again in the same storage.
    if (isContainer(kind)) return runMemberProgram(self, info.member_type, location.storage, true);
    defaultPrimitive(info, location.storage, DDS_UnsignedLong(access->size));
    return DDS_RETCODE_OK;
}

}  // extern "C"
