// The member plug-in of unions: a member's id is a discriminator value that
// selects it, only the selected branch has a value, writing another branch
// (or a discriminator that selects another branch) releases the current
// one first, and the discriminator itself is reached with selector 0.
#include "dynamicdata/dynamic_data2.h"

namespace {

const char *const METHOD_UNION_FIND = "DDS_DynamicData2UnionPlugin_findMemberInType";
const char *const METHOD_UNION_INFO = "DDS_DynamicData2UnionPlugin_getMemberInfo";
const char *const METHOD_SET = "DDS_DynamicData2UnionPlugin_set";
// Marks a label that stands for the default member. labelOf replaces it with a real discriminator
// value before handing it out.
constexpr DDS_Long kDefaultLabel = 0x40000001;
// One selector serves all branches, because they share a single slot in the sample; which member
// is meant comes from the access record.
constexpr DDS_DynamicData2Selector kBranch = 1;

// The type from which the offsets and the size of the sample are computed in this plug-in.
const DDS_TypeCode *typeOf(const DDS_DynamicData2 *self) { return ddd::optimizedType(self); }

const char *nameOf(const DDS_DynamicData2 *self) {
    return DDS_TypeCodeSupport2_get_type_name_for_logging(typeOf(self));
}

// Answers whether the value is among the enumeration's ordinals, by a linear search; an
// enumeration without members gives false.
bool ordinalOf(const DDS_TypeCode *enumType, DDS_Long value) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_UnsignedLong n = DDS_TypeCode_member_count(enumType, &ex);
    for (DDS_UnsignedLong i = 0; i < n; ++i) {
        if (DDS_TypeCode_member_ordinal(enumType, i, &ex) == value) return true;
    }
    return false;
}

// Whether a discriminator of the union's kind can hold the value.
bool discriminatorValueInRange(const DDS_TypeCode *unionType, DDS_Long value) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    const DDS_TypeCode *disc = DDS_TypeCode_discriminator_type(unionType, &ex);
    const DDS_TypeCode *type = disc != nullptr ? ddd::resolved(disc) : nullptr;
    DDS_TCKind kind = type != nullptr ? ddd::maskedKind(type) : DDS_TK_NULL;
    switch (kind) {
        // Narrowing and comparing detects values that don't survive the conversion: 40000 becomes
        // -25536 and is refused, while -5 stays -5 and passes.
        case DDS_TK_SHORT: return value == DDS_Long(int16_t(value));
        case DDS_TK_USHORT:
        // The unsigned cast covers both ends in one comparison: -1 turns into 0xFFFFFFFF and fails
        // just as 65536 does.
        case DDS_TK_WCHAR: return DDS_UnsignedLong(value) < 0x10000u;
        case DDS_TK_LONG:
        case DDS_TK_ULONG:
        case DDS_TK_LONGLONG:
        // These kinds are at least as wide as the DDS_Long passed in, so there is nothing to test.
        case DDS_TK_ULONGLONG: return true;
        case DDS_TK_BOOLEAN: return value == 0 || value == 1;
        // Treated as signed, so 200 is refused here although the octet case below accepts it.
        case DDS_TK_CHAR: return value == DDS_Long(int8_t(value));
        case DDS_TK_OCTET: return DDS_UnsignedLong(value) < 0x100u;
        // Having the right width is not enough for an enumeration: the value must be one of its
        // declared ordinals.
        case DDS_TK_ENUM: return ordinalOf(type, value);
        // A union whose discriminator type can't be obtained also ends up here, with kind
        // DDS_TK_NULL.
        default:
            DDDLog_exceptionTemplate("DDS_DynamicData2UnionPlugin_checkDiscriminatorValueRange",
                                     ZUV_LOG_NOT_SUPPORTED_TEMPLATE,
                                     "%s is an unsupported type kind for a union discriminator.",
                                     DDS_TypeCodeSupport2_stringifyTypeKind(kind));
            return false;
    }
}

// Converts from DDS_Long to the discriminator's own kind and writes nothing else. Callers must
// make sure that the branch in the sample matches the new value.
DDS_ReturnCode_t storeDiscriminator(DDS_DynamicData2 *self, const DDS_DynamicData2MemberLocation &location,
                                    DDS_Long value) {
    if (!DDS_TypeCodeSupport2_copyPrimitive(location.storage, &value,
                                            DDS_DynamicData2_get_discriminator_type_kind(self), DDS_TK_LONG)) {
        DDDLog_exception(METHOD_SET, DDS_LOG_SET_FAILURE_s, "discriminator value");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// Adds a log entry under the caller's method name. A non-null location also receives the
// discriminator's storage, which unionSet later uses to write it.
DDS_ReturnCode_t currentDisc(DDS_DynamicData2 *self, DDS_Long *value, DDS_DynamicData2MemberLocation *location,
                             const char *method) {
    DDS_ReturnCode_t rc = DDS_DynamicData2UnionPlugin_getCurrentDiscValue(self, value, location);
    if (rc != DDS_RETCODE_OK) {
        DDDLog_exceptionTemplate(method, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "current discriminator value for union %s",
                                 nameOf(self));
    }
    return rc;
}

// The member the current discriminator selects (NO_DATA: none).
DDS_ReturnCode_t selectedIndex(DDS_DynamicData2 *self, DDS_Long current, DDS_Long *index, const char *method) {
    DDS_ReturnCode_t rc = DDS_DynamicData2UnionPlugin_findMemberIndex(typeOf(self), index, nullptr, current);
    // NO_DATA is passed on without logging, since a discriminator that selects no member is a
    // legal state of a union.
    if (rc != DDS_RETCODE_OK && rc != DDS_RETCODE_NO_DATA) {
        DDDLog_exceptionTemplate(method, ZUV_LOG_ANY_FAILURE_s, "memberIndex for member with id %d.", int(current));
    }
    return rc;
}

// The discriminator value a member alone (by name) stands for: the
// current one when it selects the member, else the member's first label
// (the value selecting the default member for the default label).
DDS_ReturnCode_t labelOf(DDS_DynamicData2 *self, DDS_Long index, DDS_UnsignedLong *id) {
    DDS_Long current = 0, selected = -1;
    DDS_ReturnCode_t rc = currentDisc(self, &current, nullptr, METHOD_UNION_FIND);
    if (rc != DDS_RETCODE_OK) return rc;
    rc = selectedIndex(self, current, &selected, METHOD_UNION_FIND);
    if (rc != DDS_RETCODE_OK && rc != DDS_RETCODE_NO_DATA) return rc;
    // Keeps the current value where it already fits. If a member has labels 1 and 2 and the
    // discriminator is 2, the answer is 2, so writing the member by name doesn't alter the
    // discriminator. If the discriminator is 5 and selects another member, the answer is the first
    // label, 1.
    if (rc == DDS_RETCODE_OK && selected == index) {
        *id = DDS_UnsignedLong(current);
        return DDS_RETCODE_OK;
    }
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // A member without labels is handled like one that carries the default label.
    DDS_Long label = DDS_TypeCode_member_label_count(typeOf(self), DDS_UnsignedLong(index), &ex) > 0
                         ? DDS_TypeCode_member_label(typeOf(self), DDS_UnsignedLong(index), 0, &ex)
                         : kDefaultLabel;
    if (label == kDefaultLabel) {
        // Starts at 0, which is the value used if the call below leaves it unset.
        int32_t byDefault = 0;
        (void)ZUVXCdrInterpreterPrograms_getDefaultDiscriminator(ddd::programsOf(self), &byDefault);
        label = byDefault;
    }
    *id = DDS_UnsignedLong(label);
    return DDS_RETCODE_OK;
}

// Finds the member's index and settles which discriminator value it goes by. On failure
// index_in_type and member_id are not set here.
DDS_ReturnCode_t unionFind(void *, DDS_DynamicData2 *self, DDS_DynamicData2MemberInfo *info, const char *name,
                           DDS_DynamicDataMemberId id) {
    info->declaring_type = typeOf(self);
    DDS_Long index = -1;
    DDS_ReturnCode_t rc = DDS_DynamicData2UnionPlugin_findMemberIndex(typeOf(self), &index, name, id);
    if (rc != DDS_RETCODE_OK) return rc;
    info->index_in_type = DDS_UnsignedLong(index);
    // An id of 0 together with a name means that the name alone was given, and labelOf picks the
    // value. An id of 0 without a name is a real discriminator value and is kept.
    if (name == nullptr || id != 0) {
        info->member_id = DDS_UnsignedLong(id);
        return DDS_RETCODE_OK;
    }
    return labelOf(self, index, &info->member_id);
}

DDS_ReturnCode_t findByIndex(DDS_DynamicData2 *self, DDS_DynamicData2MemberInfo *info, DDS_UnsignedLong index) {
    info->declaring_type = typeOf(self);
    // A union has at most one member with a value, so 0 is the one valid index.
    if (index != 0) {
        DDDLog_exception(METHOD_UNION_INFO, DDS_LOG_DYNAMICDATA2_UNION_INDEX_ZERO_d, int(index));
        return DDS_RETCODE_ERROR;
    }
    DDS_Long current = 0, selected = -1;
    DDS_ReturnCode_t rc = currentDisc(self, &current, nullptr, METHOD_UNION_INFO);
    if (rc != DDS_RETCODE_OK) return rc;
    // Filled before the lookup, so the current discriminator is reported even when it selects no
    // member and NO_DATA is returned.
    info->member_id = DDS_UnsignedLong(current);
    if ((rc = selectedIndex(self, current, &selected, METHOD_UNION_INFO)) != DDS_RETCODE_OK) return rc;
    info->index_in_type = DDS_UnsignedLong(selected);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t unionMemberExists(DDS_DynamicData2 *self, DDS_DynamicData2MemberInfo *info, const char *name,
                                   DDS_DynamicDataMemberId id) {
    DDS_Long current = 0;
    DDS_ReturnCode_t rc = currentDisc(self, &current, nullptr, METHOD_UNION_INFO);
    if (rc != DDS_RETCODE_OK) return rc;
    // By name, any value that selects the same member counts; by id, the value must equal the
    // discriminator exactly. With labels 1 and 2 on one member and a discriminator of 2, the
    // member exists when asked for by name or as id 2, but not as id 1.
    bool exists = name != nullptr && id == 0 ? ZUVXCdrTypeCode_discValuesSelectSameMember(
                                                   typeOf(self), current, DDS_Long(info->member_id)) != 0
                                             : current == id;
    info->member_exists = exists ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t unionInfo(void *, DDS_DynamicData2 *self, DDS_DynamicData2MemberInfo *info, const char *name,
                           DDS_DynamicDataMemberId id, const DDS_UnsignedLong *index) {
    // Cleared up front, so that a failed lookup doesn't leave the details of an earlier member in
    // a reused record.
    info->member_name = nullptr;
    info->member_type = nullptr;
    info->member_kind = DDS_TK_NULL;
    info->element_count = 0;
    info->element_kind = DDS_TK_NULL;
    DDS_ReturnCode_t rc = index != nullptr ? findByIndex(self, info, *index) : unionFind(nullptr, self, info, name, id);
    if (rc != DDS_RETCODE_OK) {
        // A lookup by id alone that finds nothing is not logged: set_discriminator meets it in
        // normal use. The index path logs its errors in findByIndex and its helpers.
        if (index == nullptr && !(name == nullptr && rc == DDS_RETCODE_NO_DATA)) {
            DDDLog_exception(METHOD_UNION_INFO, DDS_LOG_DYNAMICDATA2_CANT_FIND_NAME_ID_IN_TYPE_sds,
                             name != nullptr ? name : "NULL", int(id), nameOf(self));
        }
        return rc;
    }
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // When a name was given, the record keeps the caller's pointer, so it is valid only as long as
    // that string is.
    info->member_name = name != nullptr ? name : DDS_TypeCode_member_name(typeOf(self), info->index_in_type, &ex);
    info->member_type = DDS_TypeCode_member_type(typeOf(self), info->index_in_type, &ex);
    if (info->member_type == nullptr) {
        DDDLog_exception(METHOD_UNION_INFO, DDS_LOG_DYNAMICDATA2_CANT_FIND_MEMBER_INDEX_ds, int(info->index_in_type),
                         nameOf(self));
        return DDS_RETCODE_ERROR;
    }
    info->member_kind = ddd::maskedKind(info->member_type);
    info->is_optional = 0;
    if ((rc = DDS_DynamicData2_getMemberElementInfo(self, info)) != DDS_RETCODE_OK) {
        DDDLog_exception(METHOD_UNION_INFO, DDS_LOG_GET_FAILURE_s, "element information");
        return rc;
    }
    // The index path started from the current discriminator, so the member it found is the
    // selected one and needs no further check.
    if (index != nullptr) {
        info->member_exists = DDS_BOOLEAN_TRUE;
        return DDS_RETCODE_OK;
    }
    return unionMemberExists(self, info, name, id);
}

DDS_ReturnCode_t unionLocate(const DDS_DynamicData2Selector *selector, DDS_DynamicData2 *self,
                             DDS_DynamicData2MemberLocation *location, DDS_DynamicData2MemberAccess *access,
                             const DDS_DynamicData2LocateFlags *flags) {
    // Without a sample there is no storage to point into, for the discriminator or for a branch.
    if (self->_sample == nullptr) return DDS_RETCODE_PRECONDITION_NOT_MET;
    char *sample = static_cast<char *>(self->_sample);
    // This path reads neither access nor flags, which is why getCurrentDiscValue can pass an empty
    // access record and null flags.
    if (selector != nullptr && *selector == 0) {
        *location = DDS_DynamicData2MemberLocation{sample + ddd::entryOffset(typeOf(self), 0), nullptr};
        return DDS_RETCODE_OK;
    }
    // A null selector means the branch. The offset doesn't depend on the member, as every branch
    // starts at the same entry.
    char *slot = sample + ddd::entryOffset(typeOf(self), selector != nullptr ? *selector : kBranch);
    // Strings and wide strings are marked as held by reference: their slot contains a pointer to
    // the text, not the text.
    DDS_Boolean reference = ddd::isText(access->info.member_kind) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    return DDS_DynamicData2_locateMemberCommon(self, location, access, slot, reference, flags);
}

DDS_ReturnCode_t unionGet(const DDS_DynamicData2Selector *selector, DDS_DynamicData2 *self,
                          DDS_DynamicData2MemberAccess *access, DDS_TCKind requested, DDS_Boolean loan,
                          const char *operation) {
    DDS_Long current = 0;
    if (selector != nullptr && *selector == 0) {
        DDS_ReturnCode_t rc = DDS_DynamicData2UnionPlugin_getCurrentDiscValue(self, &current, nullptr);
        // Assigned before the result is examined, so the id is 0 if the discriminator could not be
        // read.
        access->info.member_id = DDS_UnsignedLong(current);
        return rc;
    }
    // Relies on unionInfo having filled member_exists for this access. A branch that is not
    // selected gives NO_DATA and a warning, and its slot is not read, since the bytes there belong
    // to another member.
    if (!access->info.member_exists) {
        // Fetched for the warning alone, hence the unchecked result; the message shows 0 if it
        // fails.
        DDS_DynamicData2UnionPlugin_getCurrentDiscValue(self, &current, nullptr);
        DDDLog_warn("DDS_DynamicData2UnionPlugin_get", DDS_LOG_DYNAMICDATA2_BAD_UNION_MEMBER_sdd,
                    access->info.member_name != nullptr ? access->info.member_name : "NULL",
                    int(access->info.member_id), int(current));
        return DDS_RETCODE_NO_DATA;
    }
    return DDS_DynamicData2_getPrimitiveCommon(&kBranch, self, access, requested, DDS_BOOLEAN_TRUE, loan, operation);
}

// Selects the branch of target, releasing the current one: a discriminator
// write has the interpreter prepare the new branch; a member write starts
// from a zeroed union and writes the member itself.
DDS_ReturnCode_t switchBranch(DDS_DynamicData2 *self, const DDS_DynamicData2MemberLocation &discriminator,
                              DDS_Long target, bool discriminatorWrite) {
    // Runs while the old discriminator is still in the sample. Both paths below overwrite it, and
    // releasing the old branch afterwards would work on the wrong state.
    if (!DDS_DynamicData2_finalizeValues(self)) {
        DDDLog_exception(METHOD_SET, ZUV_LOG_ANY_FAILURE_s, "clear previous union member");
        return DDS_RETCODE_ERROR;
    }
    if (discriminatorWrite) {
        // Ties the interpreter call to this object's memory manager, so that what it allocates for
        // the new branch comes from there.
        ddd::InterpreterCall call(&self->_memoryManager);
        if (!ZUVXCdrSampleInterpreter_initializeUnion(self->_sample, ddd::programsOf(self), &ddd::kInitializeOptions,
                                                      target, &call.params)) {
            DDDLog_exceptionTemplate(METHOD_SET, ZUV_LOG_FAILED_TO_INITIALIZE_TEMPLATE,
                                     "union with discriminator value %d", int(target));
            return DDS_RETCODE_ERROR;
        }
        return DDS_RETCODE_OK;
    }
    // Clears the old branch's bytes, which could otherwise be taken for pointers of the new one.
    // The discriminator is wiped as well and therefore has to be stored after this step.
    std::memset(self->_sample, 0, ddd::valueSizeOf(typeOf(self)));
    return storeDiscriminator(self, discriminator, target);
}

DDS_ReturnCode_t unionSet(const DDS_DynamicData2Selector *selector, DDS_DynamicData2 *self,
                          DDS_DynamicData2MemberAccess *access, const char *operation) {
    // Say labels 1 and 2 select a, label 3 selects b, and the discriminator is 1. Writing
    // discriminator 2 keeps a's value; writing 3 releases a and prepares b. Writing member b
    // releases a, zeroes the union, stores 3 and then the value.
    bool discriminatorWrite = selector != nullptr && *selector == 0;
    auto target = DDS_Long(access->info.member_id);
    DDS_Long current = 0;
    DDS_DynamicData2MemberLocation discriminator{};
    DDS_ReturnCode_t rc = currentDisc(self, &current, &discriminator, METHOD_SET);
    if (rc != DDS_RETCODE_OK) return rc;
    if (current != target) {
        // The shortcut is for discriminator writes. A member write under a different label of the
        // selected member, such as id 2 while the discriminator is 1, does go through switchBranch
        // and starts from a cleared union.
        if (discriminatorWrite && ZUVXCdrTypeCode_discValuesSelectSameMember(typeOf(self), current, target)) {
            return storeDiscriminator(self, discriminator, target);
        }
        rc = switchBranch(self, discriminator, target, discriminatorWrite);
        // A discriminator write is complete at this point, while a successful member write falls
        // through to store its value.
        if (rc != DDS_RETCODE_OK || discriminatorWrite) {
            if (rc == DDS_RETCODE_OK) DDS_DynamicData2_makePermanent(self);
            return rc;
        }
    } else if (discriminatorWrite) {
        // The value is already in place, so the selected member keeps its contents.
        return DDS_RETCODE_OK;
    }
    // The discriminator equals the target by now on either route. If this write fails after a
    // switch, the previous branch's value is already gone.
    return DDS_DynamicData2_setPrimitiveCommon(&kBranch, self, access, operation);
}

// Refuses every query and leaves the output flag unset.
DDS_ReturnCode_t unionIsKey(DDS_DynamicData2 *, DDS_Boolean *, const char *, DDS_DynamicDataMemberId) {
    DDDLog_exception("DDS_DynamicData2UnionPlugin_isMemberKey", DDS_LOG_UNSUPPORTED_s, "for unions");
    return DDS_RETCODE_UNSUPPORTED;
}

// Resolves aliases on the union and on the member. It returns OK even when there is no such
// member, so callers must test *type for null.
DDS_ReturnCode_t unionMemberType(void *, const DDS_TypeCode **type, const DDS_TypeCode *in,
                                 const DDS_DynamicData2MemberInfo *info) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    const DDS_TypeCode *member = DDS_TypeCode_member_type(ddd::resolved(in), info->index_in_type, &ex);
    *type = member != nullptr ? ddd::resolved(member) : nullptr;
    return DDS_RETCODE_OK;
}

// Counts the members that have a value, not those declared, so the result is 0 or 1. With labels 1
// and 2, no default and a discriminator of 7, it is 0.
DDS_ReturnCode_t unionCount(void *, DDS_DynamicData2 *self, DDS_UnsignedLong *count) {
    *count = 0;
    if (self->_sample == nullptr) return DDS_RETCODE_OK;
    DDS_Long current = 0, index = -1;
    const char *method = "DDS_DynamicData2UnionPlugin_getMemberCount";
    DDS_ReturnCode_t rc = currentDisc(self, &current, nullptr, method);
    if (rc != DDS_RETCODE_OK) return rc;
    rc = DDS_DynamicData2UnionPlugin_findMemberIndex(typeOf(self), &index, nullptr, current);
    if (rc == DDS_RETCODE_OK) *count = 1;
    // A discriminator that selects nothing is a valid count of 0, so NO_DATA is turned into OK.
    if (rc == DDS_RETCODE_OK || rc == DDS_RETCODE_NO_DATA) return DDS_RETCODE_OK;
    DDDLog_exceptionTemplate(method, ZUV_LOG_FAILED_TO_FIND_TEMPLATE,
                             "member index for current discriminator value %d  for union %s.", int(current),
                             nameOf(self));
    return rc;
}

}  // namespace

extern "C" {

// Locates the discriminator and widens it to DDS_Long. Needs a sample; without one the code from
// unionLocate is logged and returned. *location is written on success only.
DDS_ReturnCode_t DDS_DynamicData2UnionPlugin_getCurrentDiscValue(struct DDS_DynamicData2 *self, DDS_Long *value,
                                                                 struct DDS_DynamicData2MemberLocation *location) {
    static const DDS_DynamicData2Selector discriminator = 0;
    DDS_DynamicData2MemberLocation found{};
    DDS_DynamicData2MemberAccess probe{};
    DDS_ReturnCode_t rc = unionLocate(&discriminator, self, &found, &probe, nullptr);
    if (rc != DDS_RETCODE_OK) {
        DDDLog_exceptionTemplate("DDS_DynamicData2UnionPlugin_getCurrentDiscValue", ZUV_LOG_FAILED_TO_GET_TEMPLATE,
                                 "location of discriminator value for union %s", nameOf(self));
        return rc;
    }
    if (!DDS_TypeCodeSupport2_copyPrimitive(value, found.storage, DDS_TK_LONG,
                                            DDS_DynamicData2_get_discriminator_type_kind(self))) {
        DDDLog_exceptionTemplate("DDS_DynamicData2UnionPlugin_getCurrentDiscValue", ZUV_LOG_FAILED_TO_COPY_TEMPLATE,
                                 "discriminator value for union %s", nameOf(self));
        return DDS_RETCODE_ERROR;
    }
    if (location != nullptr) *location = found;
    return DDS_RETCODE_OK;
}

// Finds a member by name, by discriminator value, or by both, in which case they must agree.
// *index is -1 on every return other than OK.
DDS_ReturnCode_t DDS_DynamicData2UnionPlugin_findMemberIndex(const DDS_TypeCode *unionType, DDS_Long *index,
                                                             const char *name, DDS_Long value) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    *index = -1;
    DDS_Long named = -1;
    if (name != nullptr) {
        named = DDS_TypeCode_find_member_by_name(unionType, name, &ex);
        if (named < 0) return DDS_RETCODE_NO_DATA;
        // A value of 0 with a name counts as "no value given", so neither the range check nor the
        // agreement check applies.
        if (value == 0) {
            *index = named;
            return DDS_RETCODE_OK;
        }
    }
    // An impossible value is an ERROR, unlike a possible one that selects nothing, which is
    // NO_DATA.
    if (!discriminatorValueInRange(unionType, value)) {
        DDDLog_exceptionTemplate(
            "DDS_DynamicData2UnionPlugin_findMemberIndex", ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE,
            "The discriminator value %d is not in the valid range for the discriminator's type (%s).", int(value),
            DDS_TypeCodeSupport2_get_type_name_for_logging(unionType));
        return DDS_RETCODE_ERROR;
    }
    DDS_Long selected = DDS_TypeCode_find_member_by_id(unionType, value, &ex);
    // A value that matches no label falls to the default member. With labels 1 for a and 2 for b
    // and a default c, the value 9 selects c; without c the result is NO_DATA.
    if (selected < 0) selected = DDS_TypeCode_default_index(unionType, &ex);
    if (selected < 0) return DDS_RETCODE_NO_DATA;
    // Naming a with the value 2, which selects b, is refused rather than letting one of the two
    // win.
    if (name != nullptr && named != selected) {
        DDDLog_exception("DDS_DynamicData2UnionPlugin_findMemberIndex", DDS_LOG_DYNAMICDATA2_ID_AND_NAME_MISMATCH_ds,
                         int(value), name);
        return DDS_RETCODE_ERROR;
    }
    *index = selected;
    return DDS_RETCODE_OK;
}

// The table is filled by position, so the functions must stay in the order of the structure's
// fields. The kind stored first is the one isUnion tests in the typed accessors.
void DDS_DynamicData2UnionPlugin_initialize(struct DDS_DynamicData2MemberPlugin *table, DDS_UnsignedLong kind) {
    *table = DDS_DynamicData2MemberPlugin{kind,       unionGet,  unionSet,        unionInfo, unionLocate,
                                          unionIsKey, unionFind, unionMemberType, unionCount};
}

}  // extern "C"
