// The member plug-in of structs and value types: members are numbered 1 to
// N over the type and its bases, the most basic base's members first, and
// live at the offsets the layout gave their declaring type.
#include "dynamicdata/dynamic_data2.h"

namespace {

const char *const METHOD_STRUCT_FIND = "DDS_DynamicData2StructPlugin_findMemberInType";
const char *const METHOD_STRUCT_INFO = "DDS_DynamicData2StructPlugin_getMemberInfo";

DDS_UnsignedLong memberCount(const DDS_TypeCode *tc) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    return DDS_TypeCode_member_count(tc, &ex);
}

// The base a struct or value type derives from, aliases resolved; null for
// none.
const DDS_TypeCode *baseOf(const DDS_TypeCode *tc) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    if (ddd::maskedKind(tc) != DDS_TK_VALUE && ddd::maskedKind(tc) != DDS_TK_STRUCT) return nullptr;
    const DDS_TypeCode *base = DDS_TypeCode_concrete_base_no_alias_type(tc, &ex);
    // A base of kind DDS_TK_NULL counts as none, which is what ends the loops that climb the chain
    // of bases.
    return base != nullptr && ddd::maskedKind(base) != DDS_TK_NULL ? base : nullptr;
}

// Adds up the members of all bases above the type and leaves out its own. The ids of its own
// members are shifted by this amount: with bases holding 3 members, its first own member has id 4.
DDS_UnsignedLong inheritedCount(const DDS_TypeCode *tc) {
    DDS_UnsignedLong n = 0;
    for (const DDS_TypeCode *b = baseOf(tc); b != nullptr; b = baseOf(b)) n += memberCount(b);
    return n;
}

// Records both ways to name a member: the index within the declaring type, counted from 0, and the
// id over the whole hierarchy, counted from 1. Offsets and type code queries need the first.
void resolve(DDS_DynamicData2MemberInfo *info, const DDS_TypeCode *declaring, DDS_UnsignedLong index,
             DDS_UnsignedLong id) {
    info->declaring_type = declaring;
    info->index_in_type = index;
    info->member_id = id;
}

bool isRequired(const DDS_DynamicData2MemberInfo *info) {
    return !ddd::isOptionalMember(info->declaring_type, info->index_in_type);
}

// The member table of the sample's type (null when it has none).
const DDS_DynamicData2InterpreterTypePluginData *tableOf(const DDS_DynamicData2 *self) {
    // A null link anywhere on this path sends the callers to the slower walk over the type codes.
    const DDS_TypeCode *type = ddd::optimizedType(self);
    if (type == nullptr || type->type_plugin == nullptr) return nullptr;
    auto *data = static_cast<const DDS_DynamicData2InterpreterTypePluginData *>(type->type_plugin->pluginData);
    return data != nullptr && data->members != nullptr ? data : nullptr;
}

// The member a name and an id designate, most derived types first; NO_DATA
// when none or when they designate different members.
DDS_ReturnCode_t findInTable(const DDS_DynamicData2InterpreterTypePluginData *table, DDS_DynamicData2MemberInfo *info,
                             const char *name, DDS_UnsignedLong wanted, DDS_DynamicDataMemberId id) {
    const DDS_DynamicData2MemberDescriptor *members = table->members;
    // Without a name the id alone decides. structFind has already refused id 0 and ids above the
    // count, so wanted - 1 stays inside the table.
    if (name == nullptr) {
        const DDS_DynamicData2MemberDescriptor &d = members[wanted - 1];
        resolve(info, d.declaringType, d.index, wanted);
        return DDS_RETCODE_OK;
    }
    // Runs from the last entry down, so a member of a derived type hides a base member of the same
    // name. The test compares before it decrements, so entry 0 is still visited and an empty table
    // ends at once.
    for (DDS_UnsignedLong k = table->memberCount; k-- > 0;) {
        if (std::strcmp(members[k].name, name) != 0) continue;
        if (wanted == 0 || wanted == k + 1) {
            resolve(info, members[k].declaringType, members[k].index, k + 1);
            return DDS_RETCODE_OK;
        }
        // k minus the index in the type is the number of inherited members. With 3 inherited, the
        // second own member sits at k = 4 with index 1, which gives 3: a wrong id 4 is logged as a
        // mismatch, while a wrong id 2, which lies in a base, is refused without a message.
        if (wanted > k - members[k].index) {
            DDDLog_exception(METHOD_STRUCT_FIND, DDS_LOG_DYNAMICDATA2_ID_AND_NAME_MISMATCH_ds, int(id), name);
        }
        return DDS_RETCODE_NO_DATA;
    }
    return DDS_RETCODE_NO_DATA;
}

DDS_ReturnCode_t structMemberExists(DDS_DynamicData2 *self, DDS_DynamicData2MemberInfo *info) {
    info->member_exists = DDS_BOOLEAN_FALSE;
    // Until the sample is permanent it has no values, so even a required member is reported as
    // absent.
    if (!ddd::hasFlag(self, DDS_DYNAMIC_DATA2_PERMANENT)) return DDS_RETCODE_OK;
    if (!info->is_optional) {
        info->member_exists = DDS_BOOLEAN_TRUE;
        return DDS_RETCODE_OK;
    }
    // An optional member exists when its location has storage. The lookup gets a copy of the
    // information, so it works on its own record and not on the one being built for the caller.
    DDS_DynamicData2MemberAccess probe{};
    probe.info = *info;
    DDS_DynamicData2MemberLocation location{};
    DDS_ReturnCode_t rc = self->_memberPlugin.locateMember(nullptr, self, &location, &probe, nullptr);
    if (rc != DDS_RETCODE_OK) {
        DDDLog_exception(METHOD_STRUCT_INFO, DDS_LOG_GET_FAILURE_s, "member location");
        return rc;
    }
    info->member_exists = location.storage != nullptr ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t structFind(void *, DDS_DynamicData2 *self, DDS_DynamicData2MemberInfo *info, const char *name,
                            DDS_DynamicDataMemberId id) {
    // Ids start at 1, so id 0 stands for no id, and without a name there is then nothing to look
    // for.
    if (name == nullptr && id == 0) {
        DDDLog_exception(METHOD_STRUCT_FIND, DDS_LOG_DYNAMICDATA2_NO_MEMBER_ID_OR_NAME);
        return DDS_RETCODE_NO_DATA;
    }
    auto wanted = DDS_UnsignedLong(id);
    if (const DDS_DynamicData2InterpreterTypePluginData *table = tableOf(self)) {
        if (wanted > table->memberCount) return DDS_RETCODE_NO_DATA;
        return findInTable(table, info, name, wanted, id);
    }
    const DDS_TypeCode *type = ddd::optimizedType(self);
    if (wanted > inheritedCount(type) + memberCount(type)) return DDS_RETCODE_NO_DATA;
    // Climbs from the type to its bases. With 2 own members over a base of 3, id 5 gives 5 - 3 - 1
    // = index 1 in the type itself; id 2 is not above 3, so it falls to the base, where 2 - 0 - 1
    // gives index 1 of the base.
    for (const DDS_TypeCode *t = type; t != nullptr; t = baseOf(t)) {
        DDS_UnsignedLong inherited = inheritedCount(t);
        if (name != nullptr) {
            DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
            DDS_Long i = DDS_TypeCode_find_member_by_name(t, name, &ex);
            if (i >= 0) {
                DDS_UnsignedLong found = inherited + DDS_UnsignedLong(i) + 1;
                if (wanted == 0 || wanted == found) {
                    resolve(info, t, DDS_UnsignedLong(i), found);
                    return DDS_RETCODE_OK;
                }
                if (wanted > inherited) {
                    DDDLog_exception(METHOD_STRUCT_FIND, DDS_LOG_DYNAMICDATA2_ID_AND_NAME_MISMATCH_ds, int(id), name);
                }
                return DDS_RETCODE_NO_DATA;
            }
        }
        // When a name was given, this is reached only if the type lacks it. An id above the
        // inherited count belongs to this very type, so no base could satisfy both the name and
        // the id, and the search stops.
        if (wanted > inherited) {
            if (name != nullptr) return DDS_RETCODE_NO_DATA;
            resolve(info, t, wanted - inherited - 1, wanted);
            return DDS_RETCODE_OK;
        }
    }
    return DDS_RETCODE_NO_DATA;
}

// Name, type, kind and optionality of the member found, from the member
// table when the type has one.
void identify(const DDS_DynamicData2 *self, DDS_DynamicData2MemberInfo *info, const char *name) {
    if (const DDS_DynamicData2InterpreterTypePluginData *table = tableOf(self)) {
        const DDS_DynamicData2MemberDescriptor &d = table->members[info->member_id - 1];
        // The caller's own string is kept when there is one, so member_name is then valid only as
        // long as that string is.
        info->member_name = name != nullptr ? name : d.name;
        info->member_type = d.type;
        info->member_kind = d.kind;
        info->is_optional = d.optional ? 1 : 0;
        return;
    }
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    info->member_name =
        name != nullptr ? name : DDS_TypeCode_member_name(info->declaring_type, info->index_in_type, &ex);
    info->member_type = DDS_TypeCode_member_type(info->declaring_type, info->index_in_type, &ex);
    info->member_kind = info->member_type != nullptr ? ddd::maskedKind(info->member_type) : DDS_TK_NULL;
    info->is_optional = isRequired(info) ? 0 : 1;
}

DDS_ReturnCode_t describe(DDS_DynamicData2 *self, DDS_DynamicData2MemberInfo *info, const char *name) {
    identify(self, info, name);
    if (info->member_name == nullptr || info->member_type == nullptr) {
        DDDLog_exception(METHOD_STRUCT_INFO, DDS_LOG_DYNAMICDATA2_CANT_FIND_MEMBER_INDEX_ds, int(info->index_in_type),
                         ddd::typeNameOrEmpty(info->declaring_type, "NULL"));
        return DDS_RETCODE_ERROR;
    }
    DDS_ReturnCode_t rc = DDS_RETCODE_OK;
    // Only arrays and sequences have elements. For other kinds the two fields are cleared, so
    // nothing from an earlier use of the record remains in them.
    if (info->member_kind != DDS_TK_ARRAY && info->member_kind != DDS_TK_SEQUENCE) {
        info->element_count = 0;
        info->element_kind = DDS_TK_NULL;
    } else {
        rc = DDS_DynamicData2_getMemberElementInfo(self, info);
    }
    if (rc != DDS_RETCODE_OK) {
        DDDLog_exception(METHOD_STRUCT_INFO, DDS_LOG_GET_FAILURE_s, "element information");
        return rc;
    }
    // This comes last because the existence test needs the kind and the optionality that identify
    // filled in.
    return structMemberExists(self, info);
}

DDS_ReturnCode_t structInfo(void *, DDS_DynamicData2 *self, DDS_DynamicData2MemberInfo *info, const char *name,
                            DDS_DynamicDataMemberId id, const DDS_UnsignedLong *index) {
    // An index counts from 0 and replaces whatever id was passed: index 0 asks for id 1.
    if (index != nullptr) id = DDS_DynamicDataMemberId(*index + 1);
    DDS_ReturnCode_t rc = structFind(nullptr, self, info, name, id);
    if (rc != DDS_RETCODE_OK) {
        const char *type = ddd::typeNameOrEmpty(ddd::optimizedType(self), "NULL");
        if (index != nullptr) {
            DDDLog_exception(METHOD_STRUCT_INFO, DDS_LOG_DYNAMICDATA2_CANT_FIND_MEMBER_INDEX_ds, int(*index), type);
        } else {
            DDDLog_exception(METHOD_STRUCT_INFO, DDS_LOG_DYNAMICDATA2_CANT_FIND_NAME_ID_IN_TYPE_sds,
                             name != nullptr ? name : "NULL", int(id), type);
        }
        return rc;
    }
    return describe(self, info, name);
}

DDS_ReturnCode_t structLocate(const DDS_DynamicData2Selector *, DDS_DynamicData2 *self,
                              DDS_DynamicData2MemberLocation *location, DDS_DynamicData2MemberAccess *access,
                              const DDS_DynamicData2LocateFlags *flags) {
    if (self->_sample == nullptr) return DDS_RETCODE_PRECONDITION_NOT_MET;
    const DDS_DynamicData2MemberInfo &info = access->info;
    // The offset is looked up in the declaring type, so an inherited member is placed by its base
    // and its index within that base, not by its id.
    char *slot = static_cast<char *>(self->_sample) + ddd::entryOffset(info.declaring_type, info.index_in_type);
    // A struct member is a reference when it is a string or optional.
    DDS_Boolean reference = info.is_optional || ddd::isText(info.member_kind) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    return DDS_DynamicData2_locateMemberCommon(self, location, access, slot, reference, flags);
}

// A required primitive lies in place: its value is read or written where it
// is, with nothing to reserve.
char *inPlacePrimitive(DDS_DynamicData2 *self, const DDS_DynamicData2MemberInfo &info) {
    if (info.is_optional || self->_sample == nullptr || !DDS_TCKind_is_primitive(info.member_kind)) return nullptr;
    return static_cast<char *>(self->_sample) + ddd::entryOffset(info.declaring_type, info.index_in_type);
}

DDS_ReturnCode_t structGet(const DDS_DynamicData2Selector *selector, DDS_DynamicData2 *self,
                           DDS_DynamicData2MemberAccess *access, DDS_TCKind requested, DDS_Boolean loan,
                           const char *operation) {
    // A loan does not take the short way. Neither does a request for another kind or with a length
    // that differs from the size of the member; the common function deals with those and with
    // members not held in place.
    if (char *slot = loan ? nullptr : inPlacePrimitive(self, access->info)) {
        if (access->info.member_kind == requested && access->length == access->size) {
            std::memcpy(access->value, slot, size_t(access->length));
            return DDS_RETCODE_OK;
        }
    }
    DDS_Boolean required = access->info.is_optional ? DDS_BOOLEAN_FALSE : DDS_BOOLEAN_TRUE;
    return DDS_DynamicData2_getPrimitiveCommon(selector, self, access, requested, required, loan, operation);
}

DDS_ReturnCode_t structSet(const DDS_DynamicData2Selector *selector, DDS_DynamicData2 *self,
                           DDS_DynamicData2MemberAccess *access, const char *operation) {
    // The bytes are written first and the sample is made permanent afterwards; without the second
    // step structMemberExists would go on reporting the member as absent.
    if (char *slot = inPlacePrimitive(self, access->info)) {
        std::memcpy(slot, access->value, size_t(access->size));
        if (!ddd::hasFlag(self, DDS_DYNAMIC_DATA2_PERMANENT)) DDS_DynamicData2_makePermanent(self);
        return DDS_RETCODE_OK;
    }
    return DDS_DynamicData2_setPrimitiveCommon(selector, self, access, operation);
}

DDS_ReturnCode_t structIsKey(DDS_DynamicData2 *self, DDS_Boolean *isKey, const char *name, DDS_DynamicDataMemberId id) {
    DDS_DynamicData2MemberInfo info{};
    // The lookup fills only the declaring type, the index and the id, which is all the key query
    // needs. A member not found becomes DDS_RETCODE_BAD_PARAMETER and leaves *isKey as it was.
    if (structFind(nullptr, self, &info, name, id) != DDS_RETCODE_OK) {
        DDDLog_exception("DDS_DynamicData2StructPlugin_isMemberKey", DDS_LOG_DYNAMICDATA2_CANT_FIND_NAME_ID_IN_TYPE_sds,
                         name != nullptr ? name : "NULL", int(id),
                         ddd::typeNameOrEmpty(ddd::optimizedType(self), "NULL"));
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    *isKey = DDS_TypeCode_is_member_key(info.declaring_type, info.index_in_type, &ex);
    return DDS_RETCODE_OK;
}

// An id that is not in the type gives DDS_RETCODE_OK with a null *type, so the caller has to test
// the pointer. Only member_id is read from info.
DDS_ReturnCode_t structMemberType(void *, const DDS_TypeCode **type, const DDS_TypeCode *in,
                                  const DDS_DynamicData2MemberInfo *info) {
    *type = DDS_DynamicData2StructPlugin_getMemberTypeI(in, info->member_id, nullptr);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t structCount(void *, DDS_DynamicData2 *self, DDS_UnsignedLong *count) {
    if (const DDS_DynamicData2InterpreterTypePluginData *table = tableOf(self)) {
        *count = table->memberCount;
        return DDS_RETCODE_OK;
    }
    const DDS_TypeCode *type = ddd::optimizedType(self);
    *count = inheritedCount(type) + memberCount(type);
    return DDS_RETCODE_OK;
}

// The descriptor of the member a name or an id designates (the same one
// findInTable finds), or null.
const DDS_DynamicData2MemberDescriptor *descriptorOf(const DDS_DynamicData2InterpreterTypePluginData *table,
                                                     const char *name, DDS_DynamicDataMemberId id) {
    const auto wanted = DDS_UnsignedLong(id);
    if (name == nullptr) {
        // Unlike structFind this takes any id and answers null without a message, since the common
        // road repeats the lookup and reports the failure.
        return wanted >= 1 && wanted <= table->memberCount ? &table->members[wanted - 1] : nullptr;
    }
    for (DDS_UnsignedLong k = table->memberCount; k-- > 0;) {
        if (std::strcmp(table->members[k].name, name) == 0) {
            return wanted == 0 || wanted == k + 1 ? &table->members[k] : nullptr;
        }
    }
    return nullptr;
}

template <typename T>
void copyValue(void *to, const char *from) {
    // A memcpy of fixed size works at any alignment of either address and still lets the compiler
    // use a single load and store.
    T v;
    std::memcpy(&v, from, sizeof v);
    std::memcpy(to, &v, sizeof v);
}

}  // namespace

extern "C" {

// The short road of a get: a required member of exactly the kind asked,
// held in place in a sample with values, is copied out with no member
// information built.  FALSE leaves everything to the common road (which
// also gives every refusal and its message).
DDS_Boolean DDS_DynamicData2StructPlugin_getInPlace(struct DDS_DynamicData2 *self, void *valueOut, const char *name,
                                                    DDS_DynamicDataMemberId id, DDS_TCKind kind) {
    // The offsets used below fit only a laid-out sample of a struct or value type. A sample in CDR
    // format holds serialized bytes instead, and one that is not permanent has no values to read.
    if ((self->_memberPlugin.kind != DDS_TK_STRUCT && self->_memberPlugin.kind != DDS_TK_VALUE) ||
        self->_sample == nullptr || !ddd::hasFlag(self, DDS_DYNAMIC_DATA2_PERMANENT) ||
        ddd::hasFlag(self, DDS_DYNAMIC_DATA2_CDR_FORMAT)) {
        return DDS_BOOLEAN_FALSE;
    }
    const DDS_DynamicData2InterpreterTypePluginData *table = tableOf(self);
    const DDS_DynamicData2MemberDescriptor *d = table != nullptr ? descriptorOf(table, name, id) : nullptr;
    if (d == nullptr || d->kind != kind || d->optional) return DDS_BOOLEAN_FALSE;
    const char *slot = static_cast<const char *>(self->_sample) + ddd::entryOffset(d->declaringType, d->index);
    // Copying by width is enough because the kinds are already known to be equal: a float travels
    // as the 4 bytes of a uint32_t with its bits unchanged.
    switch (ddd::primitiveSize(kind)) {
        case 1: copyValue<uint8_t>(valueOut, slot); return DDS_BOOLEAN_TRUE;
        case 2: copyValue<uint16_t>(valueOut, slot); return DDS_BOOLEAN_TRUE;
        case 4: copyValue<uint32_t>(valueOut, slot); return DDS_BOOLEAN_TRUE;
        case 8: copyValue<uint64_t>(valueOut, slot); return DDS_BOOLEAN_TRUE;
        default: return DDS_BOOLEAN_FALSE;
    }
}

const DDS_TypeCode *DDS_DynamicData2StructPlugin_getMemberTypeI(const DDS_TypeCode *tc, DDS_UnsignedLong id,
                                                                DDS_UnsignedLong *runningCount) {
    (void)runningCount;
    const DDS_TypeCode *type = ddd::resolved(tc);
    DDS_UnsignedLong inherited = inheritedCount(type);
    // Own members follow the inherited ones. With 3 inherited and 2 own, id 5 passes because 5 - 3
    // is not above 2 and gives index 1, while id 6 gives null.
    if (id > inherited) {
        if (id - inherited > memberCount(type)) return nullptr;
        DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
        const DDS_TypeCode *member = DDS_TypeCode_member_type(type, id - inherited - 1, &ex);
        return member != nullptr ? ddd::resolved(member) : nullptr;
    }
    // An id in the inherited range means the same member to the base, because numbering starts at
    // the most basic type. Id 0 is never above the inherited count, so it climbs until no base is
    // left and gives null.
    const DDS_TypeCode *base = baseOf(type);
    return base != nullptr ? DDS_DynamicData2StructPlugin_getMemberTypeI(base, id, nullptr) : nullptr;
}

// The functions are set by position, in the field order of DDS_DynamicData2MemberPlugin. The kind
// stored here is what DDS_DynamicData2StructPlugin_getInPlace tests first.
void DDS_DynamicData2StructPlugin_initialize(struct DDS_DynamicData2MemberPlugin *table, DDS_UnsignedLong kind) {
    *table = DDS_DynamicData2MemberPlugin{kind,        structGet,  structSet,        structInfo, structLocate,
                                          structIsKey, structFind, structMemberType, structCount};
}

}  // extern "C"
