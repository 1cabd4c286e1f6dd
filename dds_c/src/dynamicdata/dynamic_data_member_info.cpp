// What a sample says about its members (information, existence, type, key
// flag, counts and collection sizes), the choice of the member plug-in for
// a type, and the object's small settings.
#include "dynamicdata/dynamic_data2.h"

namespace {

// The argument checks shared by these operations; a count or boolean
// operation answers its failure value when this is not OK.
DDS_ReturnCode_t prologue(DDS_DynamicData2 *self, const void *out, const char *outName, DDS_DynamicDataMemberId id,
                          const char *method) {
    // The conditions are tested in order and only the first bad argument is named. Id 0 passes,
    // which callers without an id of their own rely on when they pass 0.
    const char *bad = self == nullptr ? "self" : out == nullptr ? outName : id < 0 ? "member_id" : nullptr;
    if (bad != nullptr) {
        DDDLog_exception(method, DDS_LOG_BAD_PARAMETER_s, bad);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return ddd::refuseCdr(self, method) ? DDS_RETCODE_PRECONDITION_NOT_MET : DDS_RETCODE_OK;
}

// Copies the fields that the public structure shares with the internal one; the declaring type and
// the index in it stay behind. The name is copied as a pointer, so it must outlive the caller's
// use of the result.
void publish(const DDS_DynamicData2MemberInfo &in, DDS_DynamicDataMemberInfo *out) {
    out->member_id = DDS_DynamicDataMemberId(in.member_id);
    out->member_name = in.member_name;
    out->member_exists = in.member_exists;
    out->member_kind = in.member_kind;
    out->representation_count = in.representation_count;
    out->element_count = in.element_count;
    out->element_kind = in.element_kind;
}

// Used for the error text of DDS_DynamicData2_initialize_plugin, and has to list the same kinds as
// the switch there.
const char *const kTopLevelKinds = "DDS_TK_ARRAY, DDS_TK_SEQUENCE, DDS_TK_STRUCT, DDS_TK_VALUE, or DDS_TK_UNION";

// The length of a sequence member or the element count of an array member,
// through a view bound as the path cache (it stays bound).
DDS_ReturnCode_t collectionSize(DDS_DynamicData2 *self, DDS_UnsignedLong *length, const char *name,
                                DDS_DynamicDataMemberId id) {
    const char *method = "DDS_DynamicData2_get_collection_size";
    DDS_ReturnCode_t rc = DDS_RETCODE_OK;
    // A path is resolved down to the object that holds the last member, and the question is asked
    // again there with the remaining name and the id that came back.
    if (ddd::isPath(name)) {
        DDS_DynamicData2 *member = nullptr;
        const char *rest = nullptr;
        if ((rc = ddd::resolveMemberPath(self, name, &member, &rest, &id, method)) != DDS_RETCODE_OK) return rc;
        return collectionSize(member, length, rest, id);
    }
    // Drops the view left by an earlier path and refuses to go on while the caller has a member
    // bound, since this function is about to bind one itself.
    if ((rc = ddd::prepareForChange(self, method)) != DDS_RETCODE_OK) return rc;
    // The view outlives this call together with its name, so the caller's string cannot be kept;
    // DDS_DynamicData2_clearCache can free this copy later.
    char *copy = name != nullptr ? DDS_String_dup(name) : nullptr;
    DDS_DynamicData2 *cache = nullptr;
    // A null copy is ambiguous: either no name was given, which is allowed, or the duplication
    // failed. Only the second case becomes OUT_OF_RESOURCES, so running out of memory is not taken
    // for a lookup by id.
    rc = name == nullptr || copy != nullptr
             ? DDS_DynamicData2_bind_complex_memberI(self, &cache, copy, id, DDS_BOOLEAN_TRUE)
             : DDS_RETCODE_OUT_OF_RESOURCES;
    if (rc != DDS_RETCODE_OK) {
        // The failed bind may already have stored the name in the object. It is freed here only if
        // the object did not take it; otherwise the later clearing of the cache would free it
        // twice.
        if (self->_cachedMemberName != copy) DDS_String_free(copy);
        DDDLog_exception(method, DDS_LOG_DYNAMICDATA2_BINDING_TO_CACHED_MEMBER_FAILED);
        return rc;
    }
    // The view's own type is the member's type, so the kind can be checked only after binding. A
    // refusal also leaves the view bound, and the next prepareForChange takes it down.
    DDS_TCKind kind = ddd::resolvedKind(ddd::originalType(cache));
    if (kind != DDS_TK_SEQUENCE && kind != DDS_TK_ARRAY) {
        DDDLog_exception(method, DDS_LOG_DYNAMICDATA2_BAD_TYPE_ss, DDS_TypeCodeSupport2_stringifyTypeKind(kind),
                         "DDS_TK_ARRAY or DDS_TK_SEQUENCE");
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    *length = DDS_DynamicData2_get_member_count(cache);
    return DDS_RETCODE_OK;
}

}  // namespace

extern "C" {

// Picks the set of member functions that the rest of the engine calls through _memberPlugin. A
// null type is not an error: the object then gets the plug-in for objects without a type.
DDS_Boolean DDS_DynamicData2_initialize_plugin(struct DDS_DynamicData2 *self, const DDS_TypeCode *type) {
    if (type == nullptr) {
        DDS_DynamicData2NoTypePlugin_initialize(&self->_memberPlugin);
        return DDS_BOOLEAN_TRUE;
    }
    DDS_TCKind kind = ddd::resolvedKind(type);
    switch (kind) {
        case DDS_TK_STRUCT:
        // Structures and value types share one plug-in, and the kind passed along tells them
        // apart.
        case DDS_TK_VALUE: DDS_DynamicData2StructPlugin_initialize(&self->_memberPlugin, kind); return DDS_BOOLEAN_TRUE;
        case DDS_TK_UNION: DDS_DynamicData2UnionPlugin_initialize(&self->_memberPlugin, kind); return DDS_BOOLEAN_TRUE;
        case DDS_TK_SEQUENCE:
            DDS_DynamicData2SequencePlugin_initialize(&self->_memberPlugin, kind);
            return DDS_BOOLEAN_TRUE;
        case DDS_TK_ARRAY: DDS_DynamicData2ArrayPlugin_initialize(&self->_memberPlugin, kind); return DDS_BOOLEAN_TRUE;
        // A type outside these five kinds, such as a plain long, cannot be the top level of an
        // object. The plug-in is left as it was, so the caller must not go on after a false
        // result.
        default:
            DDDLog_exception("DDS_DynamicData2_initialize_plugin", DDS_LOG_DYNAMICDATA2_BAD_TYPE_ss,
                             DDS_TypeCodeSupport2_stringifyTypeKind(kind), kTopLevelKinds);
            return DDS_BOOLEAN_FALSE;
    }
}

// Answers from the member plug-in for a direct member, and walks down first when the name is a
// path.
DDS_ReturnCode_t DDS_DynamicData2_get_member_info(struct DDS_DynamicData2 *self, DDS_DynamicDataMemberInfo *info,
                                                  const char *name, DDS_DynamicDataMemberId id) {
    const char *method = "DDS_DynamicData2_get_member_info";
    DDS_ReturnCode_t rc = prologue(self, info, "info", id, method);
    if (rc != DDS_RETCODE_OK) return rc;
    // The recursion runs on the inner object with the rest of the name, and the id may have been
    // replaced while resolving. It repeats the argument checks for that object.
    if (ddd::isPath(name)) {
        DDS_DynamicData2 *member = nullptr;
        const char *rest = nullptr;
        if ((rc = ddd::resolveMemberPath(self, name, &member, &rest, &id, method)) != DDS_RETCODE_OK) return rc;
        return DDS_DynamicData2_get_member_info(member, info, rest, id);
    }
    DDS_DynamicData2MemberInfo found{};
    if ((rc = self->_memberPlugin.getMemberInfo(nullptr, self, &found, name, id, nullptr)) != DDS_RETCODE_OK) {
        DDDLog_exception(method, ZUV_LOG_ANY_FAILURE_s, "get_member_info");
        return rc;
    }
    // Compares addresses, not text: equality means that the plug-in passed the caller's own string
    // back. The name is then taken from the declaring type, so the published result does not
    // depend on how long the caller keeps its string.
    if (name != nullptr && found.member_name == name) {
        DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
        found.member_name = DDS_TypeCode_member_name(found.declaring_type, found.index_in_type, &ex);
    }
    publish(found, info);
    return DDS_RETCODE_OK;
}

// Looks a member up by its position and, unlike the lookup by name or id, never returns NO_DATA to
// the caller.
DDS_ReturnCode_t DDS_DynamicData2_get_member_info_by_index(struct DDS_DynamicData2 *self,
                                                           DDS_DynamicDataMemberInfo *info, DDS_UnsignedLong index) {
    const char *method = "DDS_DynamicData2_get_member_info_by_index";
    // There is no id to check here, so 0 is passed to satisfy the test for negative ids.
    DDS_ReturnCode_t rc = prologue(self, info, "info", 0, method);
    if (rc != DDS_RETCODE_OK) return rc;
    DDS_DynamicData2MemberInfo found{};
    rc = self->_memberPlugin.getMemberInfo(nullptr, self, &found, nullptr, 0, &index);
    // For a union NO_DATA means that the discriminator selects no member, so the message explains
    // that case and names the call to use instead.
    if (rc == DDS_RETCODE_NO_DATA && self->_memberPlugin.kind == DDS_TK_UNION) {
        DDDLog_exceptionTemplate(
            method, ZUV_LOG_DEPRECATED_TEMPLATE, "%s",
            "The current value of the discriminator does not select a member in the union so no member info can be "
            "returned. Getting the value of a union discriminator using index 0 is deprecated behavior. Use the "
            "DynamicData::get_discriminator API instead. That API will return the discriminator value whether it "
            "selects a member or not.");
    } else if (rc != DDS_RETCODE_OK) {
        DDDLog_exception(method, ZUV_LOG_ANY_FAILURE_s, "get_member_info");
    }
    // NO_DATA is turned into a plain error for all kinds, not just unions; other codes pass
    // through unchanged.
    if (rc != DDS_RETCODE_OK) return rc == DDS_RETCODE_NO_DATA ? DDS_RETCODE_ERROR : rc;
    publish(found, info);
    return DDS_RETCODE_OK;
}

// Asks whether the sample holds the member now. False also covers a failed lookup, such as an
// unknown name, and only the log tells the two apart.
DDS_Boolean DDS_DynamicData2_member_exists(struct DDS_DynamicData2 *self, const char *name,
                                           DDS_DynamicDataMemberId id) {
    DDS_DynamicDataMemberInfo info{};
    if (DDS_DynamicData2_get_member_info(self, &info, name, id) != DDS_RETCODE_OK) {
        DDDLog_exception("DDS_DynamicData2_member_exists", ZUV_LOG_GET_FAILURE_s, "member info");
        return DDS_BOOLEAN_FALSE;
    }
    return info.member_exists;
}

// Asks whether the type has such a member, whatever the sample holds. An optional member that is
// absent can therefore be true here and false in DDS_DynamicData2_member_exists.
DDS_Boolean DDS_DynamicData2_member_exists_in_type(struct DDS_DynamicData2 *self, const char *name,
                                                   DDS_DynamicDataMemberId id) {
    const char *method = "DDS_DynamicData2_member_exists_in_type";
    // There is no output argument to check, so self is passed in its place. A null self is caught
    // by the first test anyway.
    if (prologue(self, self, "self", id, method) != DDS_RETCODE_OK) return DDS_BOOLEAN_FALSE;
    if (ddd::isPath(name)) {
        DDS_DynamicData2 *member = nullptr;
        const char *rest = nullptr;
        if (ddd::resolveMemberPath(self, name, &member, &rest, &id, method) != DDS_RETCODE_OK) {
            return DDS_BOOLEAN_FALSE;
        }
        return DDS_DynamicData2_member_exists_in_type(member, rest, id);
    }
    DDS_DynamicData2MemberInfo info{};
    // Any result other than OK reads as false and is not logged here, since not finding the member
    // is an ordinary answer to this question.
    return self->_memberPlugin.findMemberInType(nullptr, self, &info, name, id) == DDS_RETCODE_OK ? DDS_BOOLEAN_TRUE
                                                                                                  : DDS_BOOLEAN_FALSE;
}

// Finds the member first and then asks the plug-in for its type, because getMemberType works from
// the information that the lookup has filled in.
DDS_ReturnCode_t DDS_DynamicData2_get_member_type(struct DDS_DynamicData2 *self, const DDS_TypeCode **type_out,
                                                  const char *name, DDS_DynamicDataMemberId id) {
    const char *method = "DDS_DynamicData2_get_member_type";
    DDS_ReturnCode_t rc = prologue(self, type_out, "type_out", id, method);
    if (rc != DDS_RETCODE_OK) return rc;
    if (ddd::isPath(name)) {
        DDS_DynamicData2 *member = nullptr;
        const char *rest = nullptr;
        if ((rc = ddd::resolveMemberPath(self, name, &member, &rest, &id, method)) != DDS_RETCODE_OK) return rc;
        return DDS_DynamicData2_get_member_type(member, type_out, rest, id);
    }
    DDS_DynamicData2MemberInfo info{};
    if ((rc = self->_memberPlugin.getMemberInfo(nullptr, self, &info, name, id, nullptr)) != DDS_RETCODE_OK) {
        DDDLog_exception(method, DDS_LOG_DYNAMICDATA2_BAD_MEMBER_REQUEST);
        // No data here means that the request named no usable member, so it is reported as a bad
        // argument.
        return rc == DDS_RETCODE_NO_DATA ? DDS_RETCODE_BAD_PARAMETER : rc;
    }
    // The type is looked up in the original type and not in the optimized one, which may differ
    // from what the object was bound to.
    return self->_memberPlugin.getMemberType(nullptr, type_out, ddd::originalType(self), &info);
}

DDS_ReturnCode_t DDS_DynamicData2_is_member_key(struct DDS_DynamicData2 *self, DDS_Boolean *is_key_out,
                                                const char *name, DDS_DynamicDataMemberId id) {
    const char *method = "DDS_DynamicData2_is_member_key";
    DDS_ReturnCode_t rc = prologue(self, is_key_out, "is_key_out", id, method);
    if (rc != DDS_RETCODE_OK) return rc;
    if (ddd::isPath(name)) {
        DDS_DynamicData2 *member = nullptr;
        const char *rest = nullptr;
        if ((rc = ddd::resolveMemberPath(self, name, &member, &rest, &id, method)) != DDS_RETCODE_OK) return rc;
        return DDS_DynamicData2_is_member_key(member, is_key_out, rest, id);
    }
    // The plug-in searches by name or id itself, so no separate lookup is needed before this call.
    return self->_memberPlugin.isMemberKey(self, is_key_out, name, id);
}

// Gives the number of members, or the length when the object is a view of a sequence or array,
// which is how collectionSize uses it.
DDS_UnsignedLong DDS_DynamicData2_get_member_count(struct DDS_DynamicData2 *self) {
    const char *method = "DDS_DynamicData2_get_member_count";
    if (prologue(self, self, "self", 0, method) != DDS_RETCODE_OK) return 0;
    // Starts at 0 so that a failing plug-in that writes nothing gives 0. A caller cannot tell that
    // from an empty object except by the log.
    DDS_UnsignedLong count = 0;
    if (self->_memberPlugin.getMemberCount(nullptr, self, &count) != DDS_RETCODE_OK) {
        DDDLog_exception(method, ZUV_LOG_GET_FAILURE_s, "getMemberCount");
    }
    return count;
}

// Returns nothing, so a caller learns of a refusal only through the log; in that case info_out is
// left untouched.
void DDS_DynamicData2_get_info(struct DDS_DynamicData2 *self, DDS_DynamicDataInfo *info_out) {
    const char *method = "DDS_DynamicData2_get_info";
    if (prologue(self, info_out, "info_out", 0, method) != DDS_RETCODE_OK) return;
    // A failure here does not end the call, and the remaining fields are still filled in.
    if (self->_memberPlugin.getMemberCount(nullptr, self, &info_out->member_count) != DDS_RETCODE_OK) {
        DDDLog_exception(method, ZUV_LOG_GET_FAILURE_s, "member count");
    }
    // Without a memory manager stored_size is not written and keeps whatever the caller had in it.
    if (self->_memoryManager != nullptr) {
        info_out->stored_size = REDAInlineMemory_size(self->_memoryManager);
    } else {
        DDDLog_exception(method, ZUV_LOG_GET_FAILURE_s, "stored size");
    }
    // These two values are the same for every object and do not depend on its type or contents.
    info_out->encapsulation_kind = 1;
    info_out->is_optimized_storage = DDS_BOOLEAN_TRUE;
}

DDS_ReturnCode_t DDS_DynamicData2_get_collection_size(struct DDS_DynamicData2 *self, DDS_UnsignedLong *length,
                                                      const char *name, DDS_DynamicDataMemberId id) {
    // The name is mandatory at this public entry, although collectionSize itself also takes a null
    // name and then goes by the id.
    const char *bad = self == nullptr     ? "self"
                      : length == nullptr ? "length"
                      : name == nullptr   ? "member_name"
                                          : nullptr;
    if (bad != nullptr) {
        DDDLog_exception("DDS_DynamicData2_get_collection_size", DDS_LOG_BAD_PARAMETER_s, bad);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return collectionSize(self, length, name, id);
}

// Changes a single flag bit and leaves the others alone. The property given at initialization sets
// the same bit, so a later call here overrides it.
DDS_ReturnCode_t DDS_DynamicData2_one_based_indexing(struct DDS_DynamicData2 *self, DDS_Boolean enable) {
    if (self == nullptr) {
        DDDLog_exception("DDS_DynamicData2_one_based_indexing", DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (enable) {
        self->_flags |= DDS_DYNAMIC_DATA2_ONE_BASED_INDEXING;
    } else {
        self->_flags &= ~DDS_DYNAMIC_DATA2_ONE_BASED_INDEXING;
    }
    return DDS_RETCODE_OK;
}

// The value comes from the property given at initialization; before that property is accepted the
// field holds 1.
DDS_ReturnCode_t DDS_DynamicData2_get_string_encoding_kind(struct DDS_DynamicData2 *self, DDS_Long *kind_out) {
    const char *method = "DDS_DynamicData2_get_string_encoding_kind";
    if (kind_out == nullptr || self == nullptr) {
        DDDLog_exception(method, DDS_LOG_BAD_PARAMETER_s, kind_out == nullptr ? "kind_out" : "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    *kind_out = self->_stringEncodingKind;
    return DDS_RETCODE_OK;
}

const DDS_TypeCode *DDS_DynamicData2_get_typecode_for_test(struct DDS_DynamicData2 *self, DDS_Boolean withoutOffsets) {
    if (self == nullptr) {
        DDDLog_exception("DDS_DynamicData2_get_typecode_for_test", DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    // The optimized type is the one the sample's layout follows; the original is the one shown to
    // users. Both can be the same type code when the factory's optimized type equals the bound
    // one.
    return withoutOffsets ? ddd::originalType(self) : ddd::optimizedType(self);
}

const struct ZUVXCdrInterpreterPrograms *DDS_DynamicData2_get_programs_for_test(struct DDS_DynamicData2 *self) {
    if (self == nullptr) {
        DDDLog_exception("DDS_DynamicData2_get_programs_for_test", DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    return ddd::programsOf(self);
}

}  // extern "C"
