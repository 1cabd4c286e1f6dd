// Member views: binding a complex member of a sample to another engine
// object that then reads and writes the member in the sample's own memory,
// ending the binding, and copying complex members out and in through a
// short-lived view.
#include "dynamicdata/dynamic_data2.h"

namespace {

const char *const METHOD_BIND = "DDS_DynamicData2_bind_complex_memberI";
const char *const METHOD_UNBIND = "DDS_DynamicData2_unbind_complex_member";

// Tells whether d holds a union, judged by the plugin it currently has; an object set up by
// emptyObject has the no-type plugin.
bool isUnion(const DDS_DynamicData2 *d) { return d->_memberPlugin.kind == DDS_TK_UNION; }

// Overwrites d without releasing anything it pointed to. It therefore suits raw memory, such as
// the local view in bindMember, or an object whose pointers belong elsewhere, such as a view that
// has just been unbound.
void emptyObject(DDS_DynamicData2 *d) {
    std::memset(static_cast<void *>(d), 0, sizeof(*d));
    d->_managerProperty = DDS_DynamicData2ManagerProperty{0, -1, 50};
    d->_stringEncodingKind = 1;
    DDS_DynamicData2NoTypePlugin_initialize(&d->_memberPlugin);
}

// Undoes the cache a failed binding created (the name stays the caller's).
void dropNewCache(DDS_DynamicData2 *self, DDS_DynamicData2 *value) {
    // An object supplied by the caller is not self's cached member, so it is left alone here and
    // stays the caller's to delete.
    if (self->_cachedMember != value) return;
    self->_cachedMember = nullptr;
    self->_cachedMemberName = nullptr;
    self->_cachedMemberId = 0;
    DDS_DynamicData2_delete(value);
}

// A view takes over the whole of value, so value must be neither a parent nor a view already. Its
// own cache is cleared last, and a failure of that is also reported as an unmet precondition.
DDS_ReturnCode_t checkValue(DDS_DynamicData2 *value, DDS_DynamicDataMemberId id) {
    if (ddd::hasFlag(value, DDS_DYNAMIC_DATA2_HAS_BOUND_MEMBER)) {
        DDDLog_exception(METHOD_BIND, DDS_LOG_DYNAMICDATA2_HAS_A_BOUND_MEMBER_sd, "value_out", int(id));
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    if (ddd::hasFlag(value, DDS_DYNAMIC_DATA2_BOUND)) {
        DDDLog_exception(METHOD_BIND, DDS_LOG_DYNAMICDATA2_IS_BOUND_s, "value_out");
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    if (DDS_DynamicData2_clearCache(value, DDS_BOOLEAN_TRUE, DDS_BOOLEAN_TRUE, METHOD_BIND) != DDS_RETCODE_OK) {
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    return DDS_RETCODE_OK;
}

// The types of the view: the member's type with offsets, and the member's
// type in self's original type code.
DDS_ReturnCode_t viewTypes(DDS_DynamicData2 *self, const DDS_DynamicData2MemberInfo &info, DDS_DynamicData2 *view) {
    // The plugin is chosen from the member's own type, so the view handles the member as a
    // top-level object of that type.
    if (!DDS_DynamicData2_initialize_plugin(view, info.member_type)) return DDS_RETCODE_BAD_PARAMETER;
    view->_optimizedType.typeCode = const_cast<DDS_TypeCode *>(info.member_type);
    // When self uses one type code for both roles, the member's type serves for both as well and
    // the lookup below is skipped.
    if (ddd::optimizedType(self) == ddd::originalType(self)) {
        view->_originalType.typeCode = view->_optimizedType.typeCode;
        return DDS_RETCODE_OK;
    }
    const DDS_TypeCode *original = nullptr;
    DDS_ReturnCode_t rc = self->_memberPlugin.getMemberType(nullptr, &original, ddd::originalType(self), &info);
    // A lookup that reports success but yields no type is turned into a general error, so the view
    // never goes on without an original type.
    if (rc != DDS_RETCODE_OK || original == nullptr) {
        DDDLog_exception(METHOD_BIND, DDS_LOG_GET_FAILURE_s, "bound member type");
        return rc != DDS_RETCODE_OK ? rc : DDS_RETCODE_ERROR;
    }
    view->_originalType.typeCode = const_cast<DDS_TypeCode *>(original);
    return DDS_RETCODE_OK;
}

// Selects a union branch by storing its label, which the caller passes as the member id. The label
// starts as a 32-bit signed value and is converted to the kind of the discriminator while it is
// copied, since the discriminator may have another width. The current value is read only because
// the same call yields the discriminator's location.
DDS_ReturnCode_t writeUnionLabel(DDS_DynamicData2 *self, DDS_UnsignedLong label) {
    DDS_Long current = 0;
    DDS_DynamicData2MemberLocation discriminator{};
    auto value = DDS_Long(label);
    if (DDS_DynamicData2UnionPlugin_getCurrentDiscValue(self, &current, &discriminator) != DDS_RETCODE_OK ||
        !DDS_TypeCodeSupport2_copyPrimitive(discriminator.storage, &value,
                                            DDS_DynamicData2_get_discriminator_type_kind(self), DDS_TK_LONG)) {
        DDDLog_exception(METHOD_BIND, DDS_LOG_SET_FAILURE_s, "union discriminator");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// Gives a member that has no value yet its initial value: the branch it
// replaces in a union is released first.
DDS_ReturnCode_t prepareAbsentMember(DDS_DynamicData2 *self, const DDS_DynamicData2MemberInfo &info, void *storage,
                                     const DDS_TypeCodeFactoryTypeCodeProgramsData *programs) {
    // Releasing has to come before initializing, and before bindLocated writes the new label,
    // because until then the union still describes the branch being given up.
    if (isUnion(self) && !DDS_DynamicData2_finalizeValues(self)) {
        DDDLog_exception(METHOD_BIND, ZUV_LOG_ANY_FAILURE_s, "clear previous union member");
        return DDS_RETCODE_ERROR;
    }
    // Outside a union a non-optional member is left as it stands; only union branches and optional
    // members get default values here.
    if (!isUnion(self) && !info.is_optional) return DDS_RETCODE_OK;
    ddd::InterpreterCall call(&self->_memoryManager);
    if (!ZUVXCdrSampleInterpreter_initializeSampleWInstruction(storage, &programs->programs, &ddd::kInitializeOptions,
                                                               -1, -1, &call.params)) {
        DDDLog_exception(METHOD_BIND, DDS_LOG_INITIALIZE_FAILURE_s, "default values");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// Works out how unbinding will later treat the view. A present optional member is permanent even
// if self is not. An absent optional member outside a union gets the temporary flag and cannot be
// permanent. An absent, non-optional union branch is permanent only if self is. A present plain
// member of a self that is not permanent gets neither flag, only the bound one.
DDS_UnsignedLong viewFlags(const DDS_DynamicData2 *self, const DDS_DynamicData2MemberInfo &info) {
    DDS_UnsignedLong flags = DDS_DYNAMIC_DATA2_BOUND;
    // The view inherits the index base, so a caller counts elements the same way in the member as
    // in self.
    if (ddd::hasFlag(self, DDS_DYNAMIC_DATA2_ONE_BASED_INDEXING)) flags |= DDS_DYNAMIC_DATA2_ONE_BASED_INDEXING;
    bool exists = info.member_exists != DDS_BOOLEAN_FALSE, optional = info.is_optional != 0;
    bool permanent = (exists && optional) ||
                     (ddd::hasFlag(self, DDS_DYNAMIC_DATA2_PERMANENT) && (exists || (!optional && isUnion(self))));
    if (permanent) flags |= DDS_DYNAMIC_DATA2_PERMANENT;
    if (!exists && optional && !isUnion(self)) flags |= DDS_DYNAMIC_DATA2_TEMPORARY_BUFFER;
    return flags;
}

// Binds value to the member self already located; on failure nothing of
// the binding is left but the temporary storage, which the caller drops.
DDS_ReturnCode_t bindLocated(DDS_DynamicData2 *self, DDS_DynamicData2 *value, const DDS_DynamicData2MemberInfo &info,
                             DDS_DynamicData2 *view, const DDS_DynamicData2MemberLocation &location) {
    // The programs are looked up for the member's type, starting from those of self, because the
    // view needs programs that match the member and not the enclosing sample.
    DDS_TypeCodeFactoryTypeCodeProgramsData *programs = DDS_TypeCodeFactory_assert_bound_programs_in_global_list(
        DDS_TypeCodeFactory_get_instance(), info.member_type, self->_programs);
    if (programs == nullptr) {
        DDDLog_exception(METHOD_BIND, DDS_LOG_GET_FAILURE_s, "sample programs");
        return DDS_RETCODE_ERROR;
    }
    view->_programs = programs;
    // The view points straight at the member's storage, so what is written through it lands in
    // self's sample with no copy back.
    view->_sample = location.storage;
    DDS_ReturnCode_t rc = DDS_RETCODE_OK;
    if (!info.member_exists && (rc = prepareAbsentMember(self, info, location.storage, programs)) != DDS_RETCODE_OK) {
        return rc;
    }
    view->_flags = viewFlags(self, info);
    view->_parent = self;
    // The label is written on each binding to a union, whether or not the branch was already the
    // current one.
    if (isUnion(self) && (rc = writeUnionLabel(self, info.member_id)) != DDS_RETCODE_OK) return rc;
    // From here on nothing returns a failure. Everything that can fail was done on the separate
    // view, so value keeps its former contents until this point.
    DDS_DynamicData2ManagerProperty kept = value->_managerProperty;
    DDS_DynamicData2_finalize_ex(value, DDS_BOOLEAN_FALSE);
    *value = *view;
    // The manager settings are value's own and outlive the binding; unbinding saves them in the
    // same way.
    value->_managerProperty = kept;
    // self records which member is out and refuses to be treated as free until unbinding clears
    // these three fields. The slot is kept only for an optional member, as only that one is
    // reached through a stored reference.
    self->_boundMemberId = info.member_id;
    self->_boundMemberSlot = info.is_optional ? location.reference_slot : nullptr;
    self->_flags |= DDS_DYNAMIC_DATA2_HAS_BOUND_MEMBER;
    return DDS_RETCODE_OK;
}

// Storage reserved for an absent optional member whose binding failed:
// its reference goes into the member's slot, so that clearing the member
// finalizes whatever the binding put in it and gives it back.  Should the
// clearing fail, the buffer is given back as it is.
void giveBackTemporary(DDS_DynamicData2 *self, const char *name, DDS_DynamicDataMemberId id,
                       const DDS_DynamicData2MemberLocation &reserved) {
    // Without a slot there is nothing for clear_member to follow, so the buffer is released
    // directly.
    if (reserved.reference_slot != nullptr) {
        ddd::store<uint32_t>(reserved.reference_slot,
                             REDAInlineMemory_getReferenceFromBuffer(self->_memoryManager, reserved.storage));
        // Success means that the buffer has already been given back, so returning here keeps it
        // from being released twice.
        if (DDS_DynamicData2_clear_member(self, name, id) == DDS_RETCODE_OK) return;
        // The slot is set back to zero before the release, or the sample would keep a reference to
        // a buffer that is gone.
        ddd::store<uint32_t>(reserved.reference_slot, 0);
    }
    REDAInlineMemBuffer_release(reserved.storage);
}

// *reserved: the temporary storage a failed binding leaves to give back.
DDS_ReturnCode_t bindMember(DDS_DynamicData2 *self, DDS_DynamicData2 *value, const char *name,
                            DDS_DynamicDataMemberId id, DDS_Boolean allowUnset,
                            DDS_DynamicData2MemberLocation *reserved) {
    DDS_ReturnCode_t rc = checkValue(value, id);
    if (rc != DDS_RETCODE_OK) return rc;
    DDS_DynamicData2MemberInfo info{};
    if ((rc = self->_memberPlugin.getMemberInfo(nullptr, self, &info, name, id, nullptr)) != DDS_RETCODE_OK) {
        DDDLog_exception(METHOD_BIND, DDS_LOG_DYNAMICDATA2_BAD_MEMBER_REQUEST);
        return rc;
    }
    // A missing value is an ordinary answer for a reader, so it is returned without logging and
    // before any storage is reserved.
    if (!allowUnset && !info.member_exists) return DDS_RETCODE_NO_DATA;
    DDS_DynamicData2 view;
    emptyObject(&view);
    if ((rc = viewTypes(self, info, &view)) != DDS_RETCODE_OK) return rc;
    // The view shares self's manager, so whatever is allocated through the view lives in the same
    // memory as the rest of the sample.
    view._memoryManager = self->_memoryManager;
    DDS_DynamicData2MemberAccess access{};
    access.size = ddd::valueSizeOf(info.member_type);
    access.info = info;
    DDS_Boolean absent = info.member_exists ? DDS_BOOLEAN_FALSE : DDS_BOOLEAN_TRUE;
    // For an absent optional member the storage is reserved but its reference is not yet put into
    // the slot, so self still shows the member as unset while the binding is under way.
    DDS_DynamicData2LocateFlags flags{absent, DDS_Boolean(absent && info.is_optional), 0};
    DDS_DynamicData2MemberLocation location{};
    if ((rc = self->_memberPlugin.locateMember(nullptr, self, &location, &access, &flags)) != DDS_RETCODE_OK ||
        location.storage == nullptr) {
        DDDLog_exception(METHOD_BIND, DDS_LOG_GET_FAILURE_s, "member location");
        return rc != DDS_RETCODE_OK ? rc : DDS_RETCODE_ERROR;
    }
    rc = bindLocated(self, value, info, &view, location);
    // Only storage with a held-back reference is handed to the caller for return; in the other
    // cases the location is part of the sample and must not be released.
    if (rc != DDS_RETCODE_OK && flags.defer_reference) *reserved = location;
    return rc;
}

// Writing through a path into element i of a sequence leaves the sequence
// at least i + 1 long, at every level of the path.
void growAlongPath(DDS_DynamicData2 *start) {
    // Follows the chain of cached views that resolving the path left behind, so it has to run
    // before those caches are cleared. The last step of the path is not in the chain unless it is
    // cached too.
    for (DDS_DynamicData2 *x = start; x != nullptr && x->_cachedMember != nullptr; x = x->_cachedMember) {
        // A child that is not permanent does not count as stored in the sequence, so it must not
        // lengthen it.
        if (!ddd::hasFlag(x->_cachedMember, DDS_DYNAMIC_DATA2_PERMANENT) || x->_memberPlugin.kind != DDS_TK_SEQUENCE ||
            x->_sample == nullptr) {
            continue;
        }
        DDS_DynamicData2SequenceMember *record = ddd::sequenceRecordOf(x);
        // Element ids count from 1, so the id equals the length needed. With a length of 2 and
        // element id 5 the length becomes 5; with a length of 7 it stays 7, as this never shortens
        // a sequence.
        if (record->length < x->_boundMemberId) record->length = x->_boundMemberId;
    }
}

DDS_ReturnCode_t unbindFailure(const char *what) {
    DDDLog_exception(METHOD_UNBIND, DDS_LOG_BAD_PARAMETER_s, what);
    return DDS_RETCODE_PRECONDITION_NOT_MET;
}

// A binding made through a path hangs on an inner cached object and not on self, so the caches are
// searched for the real parent. The pointer in value is only compared, not followed. If nothing
// matches, self is returned and the caller's own parent check then refuses the request.
DDS_DynamicData2 *parentAlongCaches(DDS_DynamicData2 *self, const DDS_DynamicData2 *value) {
    for (DDS_DynamicData2 *x = self->_cachedMember; x != nullptr; x = x->_cachedMember) {
        if (x == value->_parent) return x;
    }
    return self;
}

// Reports the first bad argument in the order self, other object, id. Only negative ids are
// refused, since 0 is what callers pass along with a name. An object holding a serialized buffer
// is turned away because it has no native members to bind or copy.
DDS_ReturnCode_t checkCommon(DDS_DynamicData2 *self, const void *other, const char *otherName,
                             DDS_DynamicDataMemberId id, const char *method) {
    const char *bad = self == nullptr ? "self" : other == nullptr ? otherName : id < 0 ? "member_id" : nullptr;
    if (bad != nullptr) {
        DDDLog_exception(method, DDS_LOG_BAD_PARAMETER_s, bad);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return ddd::refuseCdr(self, method) ? DDS_RETCODE_PRECONDITION_NOT_MET : DDS_RETCODE_OK;
}

// On success member is the object that holds the last step of the path, and that step is given by
// rest or, if rest is null, by id. Callers then repeat their own operation on member with these.
DDS_ReturnCode_t resolvePath(DDS_DynamicData2 *self, const char *name, DDS_DynamicData2 **member, const char **rest,
                             DDS_DynamicDataMemberId *id, const char *method) {
    *rest = nullptr;
    DDS_ReturnCode_t rc = DDS_DynamicData2_resolveComplexPath(self, member, rest, id, name);
    if (rc != DDS_RETCODE_OK) {
        DDDLog_exceptionTemplate(method, ZUV_LOG_ANY_s, "%s", "complex path could not be resolved");
    }
    return rc;
}

}  // namespace

namespace ddd {

// The working functions have internal linkage in the unnamed namespace; the wrappers in this
// namespace make them callable from other source files.
void growSequencesAlongPath(DDS_DynamicData2 *start) { growAlongPath(start); }

DDS_ReturnCode_t resolveMemberPath(DDS_DynamicData2 *self, const char *name, DDS_DynamicData2 **member,
                                   const char **rest, DDS_DynamicDataMemberId *id, const char *method) {
    return resolvePath(self, name, member, rest, id, method);
}

}  // namespace ddd

extern "C" {

// A null *value asks for a view that self creates and owns as its cached member; otherwise the
// caller's object becomes the view. The arguments are not checked for null here, so callers must
// have done that.
DDS_ReturnCode_t DDS_DynamicData2_bind_complex_memberI(struct DDS_DynamicData2 *self, struct DDS_DynamicData2 **value,
                                                       const char *name, DDS_DynamicDataMemberId id,
                                                       DDS_Boolean allowUnset) {
    if (ddd::isPath(name)) {
        DDS_DynamicData2 *member = nullptr;
        const char *rest = nullptr;
        DDS_DynamicDataMemberId step = 0;
        // The view is bound to the inner object found by the path, so that object becomes its
        // parent, not the self passed in.
        DDS_ReturnCode_t rc = resolvePath(self, name, &member, &rest, &step, METHOD_BIND);
        return rc != DDS_RETCODE_OK ? rc : DDS_DynamicData2_bind_complex_memberI(member, value, rest, step, allowUnset);
    }
    // Repeated access by id to the same member gets the existing view back. A request by name does
    // not take this shortcut, nor does a cache entry that was made by name.
    if (name == nullptr && *value == nullptr && self->_cachedMember != nullptr && self->_cachedMemberName == nullptr &&
        self->_cachedMemberId == id) {
        *value = self->_cachedMember;
        return DDS_RETCODE_OK;
    }
    DDS_ReturnCode_t rc = ddd::prepareForChange(self, METHOD_BIND);
    if (rc != DDS_RETCODE_OK) return rc;
    if (*value == nullptr) {
        DDS_DynamicData2 *cache =
            DDS_DynamicData2_newI(nullptr, nullptr, nullptr, nullptr, &DDS_DYNAMIC_DATA_PROPERTY_DEFAULT);
        if (cache == nullptr) {
            DDDLog_exception(METHOD_BIND, DDS_LOG_CREATE_FAILURE_s, "cache member");
            return DDS_RETCODE_ERROR;
        }
        // The pointer is overwritten without a look at its old value, so no earlier cached member
        // may be left by this point.
        self->_cachedMember = cache;
        // Only the pointer to the name is stored, so the string must outlive its use in the cache
        // entry. An entry made by name records id 0.
        self->_cachedMemberName = const_cast<char *>(name);
        self->_cachedMemberId = name == nullptr ? id : 0;
        *value = cache;
    }
    DDS_DynamicData2MemberLocation reserved{};
    rc = bindMember(self, *value, name, id, allowUnset, &reserved);
    if (rc != DDS_RETCODE_OK) {
        // The new cache goes first, so that self no longer refers to a half-made view when
        // giveBackTemporary calls clear_member on it.
        dropNewCache(self, *value);
        if (reserved.storage != nullptr) giveBackTemporary(self, name, id, reserved);
    }
    return rc;
}

DDS_ReturnCode_t DDS_DynamicData2_bind_complex_member(struct DDS_DynamicData2 *self, struct DDS_DynamicData2 *value_out,
                                                      const char *name, DDS_DynamicDataMemberId id) {
    DDS_ReturnCode_t rc = checkCommon(self, value_out, "value_out", id, "DDS_DynamicData2_bind_complex_member");
    if (rc != DDS_RETCODE_OK) return rc;
    // The address passed is that of the local parameter, which is not null, so the caller's object
    // is used and no cached member is created for it. Unset members are allowed, so the view can
    // be used to give them a value.
    return DDS_DynamicData2_bind_complex_memberI(self, &value_out, name, id, DDS_BOOLEAN_TRUE);
}

// Validates the pair, releases what the view held on its own account, then empties the view and
// frees the parent for another binding. An early return leaves the binding flags of both objects
// as they were.
DDS_ReturnCode_t DDS_DynamicData2_unbind_complex_member(struct DDS_DynamicData2 *self, struct DDS_DynamicData2 *value) {
    DDS_ReturnCode_t rc = checkCommon(self, value, "value", 0, METHOD_UNBIND);
    if (rc != DDS_RETCODE_OK) return rc;
    // A cached member of value counts as a bound member, so it has to go before the checks below,
    // which refuse a value that still has one.
    if (DDS_DynamicData2_clearCache(value, DDS_BOOLEAN_TRUE, DDS_BOOLEAN_TRUE, METHOD_UNBIND) != DDS_RETCODE_OK) {
        return DDS_RETCODE_ERROR;
    }
    DDS_DynamicData2 *parent = parentAlongCaches(self, value);
    if (!ddd::hasFlag(parent, DDS_DYNAMIC_DATA2_HAS_BOUND_MEMBER)) return unbindFailure("self has no bound member");
    if (!ddd::hasFlag(value, DDS_DYNAMIC_DATA2_BOUND)) return unbindFailure("value (is not bound to a member)");
    if (value->_parent != parent) return unbindFailure("value is not bound to self");
    if (ddd::hasFlag(value, DDS_DYNAMIC_DATA2_HAS_BOUND_MEMBER)) return unbindFailure("value has a bound member");
    bool permanent = ddd::hasFlag(value, DDS_DYNAMIC_DATA2_PERMANENT);
    // A union that is not permanent is finalized whether or not its buffer is temporary; the next
    // block skips unions so that this does not happen twice.
    if (!permanent && isUnion(value) && !DDS_DynamicData2_finalizeValues(value)) {
        DDDLog_exception(METHOD_UNBIND, ZUV_LOG_ANY_FAILURE_s, "finalize union member");
        return DDS_RETCODE_ERROR;
    }
    // A view still marked temporary at this point was not made part of the sample, so its contents
    // and its buffer are discarded and the optional member stays unset.
    if (!permanent && ddd::hasFlag(value, DDS_DYNAMIC_DATA2_TEMPORARY_BUFFER)) {
        if (!isUnion(value) && !DDS_DynamicData2_finalizeValues(value)) {
            DDDLog_exceptionTemplate(METHOD_UNBIND, ZUV_LOG_FAILED_TO_FINALIZE_TEMPLATE, "%s",
                                     "Temporary optional member");
            return DDS_RETCODE_ERROR;
        }
        // The origin of the buffer is checked before the release, since only a buffer taken from a
        // manager may be given back to one.
        if (!REDAInlineMemBuffer_isFromManager(value->_sample)) {
            DDDLog_exceptionTemplate(METHOD_UNBIND, ZUV_LOG_FAILED_TO_RETURN_TEMPLATE, "%s",
                                     "Temporary optional member buffer");
            return DDS_RETCODE_ERROR;
        }
        REDAInlineMemBuffer_release(value->_sample);
    }
    DDS_DynamicData2ManagerProperty kept = value->_managerProperty;
    // The sample and manager pointers were borrowed from the parent, so value is wiped and not
    // finalized, which might free what the parent still uses.
    emptyObject(value);
    value->_managerProperty = kept;
    parent->_boundMemberId = 0;
    parent->_boundMemberSlot = nullptr;
    parent->_flags &= ~DDS_DYNAMIC_DATA2_HAS_BOUND_MEMBER;
    return DDS_RETCODE_OK;
}

// Copies a member out by binding a local view to it, copying the view into value_out and unbinding
// again. An unset member gives the no-data code without a log entry.
DDS_ReturnCode_t DDS_DynamicData2_get_complex_member(struct DDS_DynamicData2 *self, struct DDS_DynamicData2 *value_out,
                                                     const char *name, DDS_DynamicDataMemberId id) {
    const char *method = "DDS_DynamicData2_get_complex_member";
    DDS_ReturnCode_t rc = checkCommon(self, value_out, "value_out", id, method);
    if (rc != DDS_RETCODE_OK) return rc;
    if (ddd::isPath(name)) {
        DDS_DynamicData2 *member = nullptr;
        const char *rest = nullptr;
        DDS_DynamicDataMemberId step = 0;
        if ((rc = resolvePath(self, name, &member, &rest, &step, method)) != DDS_RETCODE_OK) return rc;
        return DDS_DynamicData2_get_complex_member(member, value_out, rest, step);
    }
    // Although this only reads the member, binding changes self's own bookkeeping, so self must be
    // in a state that permits changes.
    if ((rc = ddd::prepareForChange(self, method)) != DDS_RETCODE_OK) return rc;
    DDS_DynamicData2 scratch;
    if (!DDS_DynamicData2_initialize_ex(&scratch, nullptr, nullptr, nullptr, nullptr,
                                        &DDS_DYNAMIC_DATA_PROPERTY_DEFAULT)) {
        DDDLog_exception(method, ZUV_LOG_INIT_FAILURE_s, "dynamic data object");
        return DDS_RETCODE_ERROR;
    }
    DDS_DynamicData2 *view = &scratch;
    rc = DDS_DynamicData2_bind_complex_memberI(self, &view, name, id, DDS_BOOLEAN_FALSE);
    if (rc != DDS_RETCODE_OK) {
        if (rc != DDS_RETCODE_NO_DATA) DDDLog_exception(method, DDS_LOG_DYNAMICDATA2_BIND_COMPLEX_MEMBER);
        DDS_DynamicData2_finalize(&scratch);
        return rc;
    }
    if ((rc = DDS_DynamicData2_copy(value_out, &scratch)) != DDS_RETCODE_OK) {
        DDDLog_exception(method, DDS_LOG_COPY_FAILURE_s, "bound member");
    }
    // Unbinding follows a failed copy too, because self would otherwise stay marked as having a
    // bound member after scratch is gone. If both fail, the code from unbinding is the one
    // returned.
    DDS_ReturnCode_t unbound = DDS_DynamicData2_unbind_complex_member(self, &scratch);
    if (unbound != DDS_RETCODE_OK) {
        DDDLog_exception(method, DDS_LOG_DYNAMICDATA2_UNBIND_COMPLEX_MEMBER);
        rc = unbound;
    }
    DDS_DynamicData2_finalize(&scratch);
    return rc;
}

// The reverse of get_complex_member: the copy goes into the bound view and thus directly into
// self's sample. Unset members are accepted and get their initial value before the copy.
DDS_ReturnCode_t DDS_DynamicData2_set_complex_member(struct DDS_DynamicData2 *self, const char *name,
                                                     DDS_DynamicDataMemberId id, struct DDS_DynamicData2 *value) {
    const char *method = "DDS_DynamicData2_set_complex_member";
    DDS_ReturnCode_t rc = checkCommon(self, value, "value", id, method);
    if (rc != DDS_RETCODE_OK) return rc;
    if (ddd::isPath(name)) {
        DDS_DynamicData2 *member = nullptr;
        const char *rest = nullptr;
        DDS_DynamicDataMemberId step = 0;
        if ((rc = resolvePath(self, name, &member, &rest, &step, method)) != DDS_RETCODE_OK) return rc;
        rc = DDS_DynamicData2_set_complex_member(member, rest, step, value);
        // The inner call has written the last step; now the sequences passed on the way are
        // lengthened, which relies on the cached views of the path still being in place.
        if (rc == DDS_RETCODE_OK) growAlongPath(self);
        return rc;
    }
    if ((rc = ddd::prepareForChange(self, method)) != DDS_RETCODE_OK) return rc;
    DDS_DynamicData2 scratch;
    if (!DDS_DynamicData2_initialize_ex(&scratch, nullptr, nullptr, nullptr, nullptr,
                                        &DDS_DYNAMIC_DATA_PROPERTY_DEFAULT)) {
        DDDLog_exception(method, ZUV_LOG_INIT_FAILURE_s, "dynamic data object");
        return DDS_RETCODE_ERROR;
    }
    DDS_DynamicData2 *view = &scratch;
    rc = DDS_DynamicData2_bind_complex_memberI(self, &view, name, id, DDS_BOOLEAN_TRUE);
    if (rc != DDS_RETCODE_OK) {
        DDDLog_exception(method, ZUV_LOG_ANY_FAILURE_s, "bind to complex member");
        DDS_DynamicData2_finalize(&scratch);
        // No data is not a meaningful answer to a write, so it is reported as a general error.
        return rc == DDS_RETCODE_NO_DATA ? DDS_RETCODE_ERROR : rc;
    }
    if ((rc = DDS_DynamicData2_copy(&scratch, value)) != DDS_RETCODE_OK) {
        DDDLog_exception(method, DDS_LOG_COPY_FAILURE_s, "value");
    }
    // Here the view is the target of the copy, so its bound flag is tested again; unbinding an
    // object without that flag would itself be reported as a failure.
    if (ddd::hasFlag(&scratch, DDS_DYNAMIC_DATA2_BOUND)) {
        DDS_ReturnCode_t unbound = DDS_DynamicData2_unbind_complex_member(self, &scratch);
        if (unbound != DDS_RETCODE_OK) {
            DDDLog_exception(method, ZUV_LOG_ANY_FAILURE_s, "unbind complex member");
            rc = unbound;
        }
    }
    DDS_DynamicData2_finalize(&scratch);
    return rc;
}

}  // extern "C"
