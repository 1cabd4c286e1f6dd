// Growing in-memory type codes member by member (struct, value, sparse,
// union and enum), extra representations of sparse members, and the deep
// copy and release of one member record.
#include <algorithm>
#include <vector>

#include "typecode/typecode_private.h"

// Adds members to type codes held in memory and copies or releases single member records. An
// append validates its arguments, opens a slot behind the counted members, fills it and then
// commits it; until commitSlot raises member_count the record is invisible to readers, so a failed
// step only has to clear the slot. The checks for used names, labels and ids consult the appends
// record while one is open and otherwise read the type code. Ownership follows the copy flag:
// copied names and cloned types must be released on failure, while those handed over by the caller
// must not.
#define SUBMODULE DDS_SUBMODULE_MASK_TYPECODE

using namespace ddstc;

namespace {

constexpr DDS_Long ID_SENTINEL_1 = ZUV_CDR_MEMBER_ID_INVALID;
constexpr DDS_Long ID_SENTINEL_2 = ZUV_CDR_MEMBER_ID_AUTO;

bool isSentinel(DDS_Long id) { return id == ID_SENTINEL_1 || id == ID_SENTINEL_2; }

// Makes room for one more record (zeroed) after the members.  The array
// grows by half its size at a time, so that appending n members copies
// O(n) records (the room beyond the members stays zeroed).  Failure logs
// and sets 4.
bool growMembers(DDS_TypeCode *tc, const char *method, DDS_ExceptionCode_t *ex) {
    // With 4 members in a block that is full, 5 records are needed and 5 + 4 / 2 = 7 are
    // requested, so the next two appends normally fit without another allocation. The very first
    // request is for a single record.
    void *block = tc->members;
    bool first = block == nullptr;
    const size_t needed = (tc->member_count + 1) * sizeof(DDS_TypeCodeMember);
    if (!first && ZUVOsapiHeap_getBlockSize(block) >= needed) return true;
    const size_t wanted = first ? needed : needed + (tc->member_count / 2) * sizeof(DDS_TypeCodeMember);
    if (!ZUVOsapiHeap_reallocateMemoryInternal(&block, wanted, -1, first ? 0 : 1, 0, method, ZUV_OSAPI_HEAP_KIND_ARRAY,
                                               "struct ZUVCdrTypeCodeMember")) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_OUT_OF_RESOURCES_s,
                         first ? "allocating member" : "reallocating members");
        setEx(ex, DDS_EXCEPTION_CODE_NO_MEMORY);
        return false;
    }
    // The array may have moved, so references to member records taken before this call must not be
    // used after it.
    tc->members = static_cast<DDS_TypeCodeMember *>(block);
    return true;
}

// Every label of every existing member compared with `labels`.
bool unionLabelUsed(const DDS_TypeCode *tc, const DDS_Long *labels, DDS_UnsignedLong count) {
    if (const DDS_TypeCodeAppends *appends = appendsOf(tc)) {
        for (DDS_UnsignedLong k = 0; k < count; ++k) {
            if (appendsHoldLabel(appends, labels[k])) return true;
        }
        return false;
    }
    for (DDS_UnsignedLong i = 0; i < tc->member_count; ++i) {
        const DDS_TypeCodeMember &m = tc->members[i];
        for (DDS_UnsignedLong j = 0; j < m.label_count; ++j) {
            // A single label is stored in the record itself and the array is used only for
            // several, so the count decides which one to read.
            DDS_Long l = m.label_count == 1 || m.labels == nullptr ? m.label : m.labels[j];
            for (DDS_UnsignedLong k = 0; k < count; ++k) {
                if (labels[k] == l) return true;
            }
        }
    }
    return false;
}

// The appends record replaces the scan while it is open, so it has to know each member committed
// in the meantime; commitSlot sees to that.
bool nameUsed(const DDS_TypeCode *tc, const char *name) {
    if (const DDS_TypeCodeAppends *appends = appendsOf(tc)) return appendsHoldName(appends, name);
    for (DDS_UnsignedLong i = 0; i < tc->member_count; ++i) {
        if (tc->members[i].name != nullptr && std::strcmp(tc->members[i].name, name) == 0) return true;
    }
    return false;
}

// Any representation id (or member id) of a sparse type equal to `id`.
bool sparseIdUsed(const DDS_TypeCode *tc, DDS_Long id) {
    for (DDS_UnsignedLong i = 0; i < tc->member_count; ++i) {
        const DDS_TypeCodeMember &m = tc->members[i];
        if (m.representations != nullptr) {
            for (DDS_UnsignedLong j = 0; j < m.representation_count; ++j) {
                if (m.representations[j].id == id) return true;
            }
        } else if (m.representation_count != 0 && m.id == id) {
            return true;
        }
    }
    return false;
}

// A type as an added member holds it: stored when a static built-in or
// when the caller hands it over, otherwise cloned.
bool storeType(DDS_TypeCode *type, bool copy, DDS_TypeCode *&out, const char *method, const char *what,
               DDS_ExceptionCode_t *ex) {
    if (!copy || isBuiltin(type)) {
        out = type;
        return true;
    }
    out = DDS_TypeCodeFactory_clone_tc(internalFactory(), type, ex);
    if (out == nullptr) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, what);
        return false;
    }
    return true;
}

// Undoes a half-made member slot (the count was not incremented).
void discardSlot(DDS_TypeCodeMember &m, bool ownsName) {
    if (ownsName) strFree(m.name);
    if (m.labels != nullptr) ZUVOsapiHeap_freeArray(m.labels);
    std::memset(&m, 0, sizeof(m));
}

// Whether a value of `from` cannot exist without a value of `target`: the
// types an alias names, an array holds, a base and the members a value
// must have (held in place or by pointer).  A sequence may be empty, an
// optional member absent and a union hold another branch.
bool requiresValueOf(const DDS_TypeCode *from, const DDS_TypeCode *target, std::vector<const DDS_TypeCode *> &seen) {
    if (from == nullptr) return false;
    // Tested before the kind is read, so the target is recognised whatever its kind.
    if (from == target) return true;
    // A type seen earlier has been explored or is being explored further up, so visiting it again
    // could add nothing and might not end.
    if (std::find(seen.begin(), seen.end(), from) != seen.end()) return false;
    seen.push_back(from);
    DDS_UnsignedLong kind = 0;
    if (!readKind(from, kind)) return false;
    DDS_TypeCode *content = nullptr;
    switch (kind) {
        case DDS_TK_ALIAS:
        case DDS_TK_ARRAY:
            return ZUVCdrTypeCode_get_content_type(from, &content) && requiresValueOf(content, target, seen);
        case DDS_TK_STRUCT:
        case DDS_TK_VALUE:
        case DDS_TK_SPARSE: {
            if (ZUVCdrTypeCode_get_concrete_base_type(from, &content) && requiresValueOf(content, target, seen)) {
                return true;
            }
            bool ok = true;
            DDS_UnsignedLong n = memberCountOf(from, ok);
            for (DDS_UnsignedLong i = 0; ok && i < n; ++i) {
                uint8_t flags = 0;
                DDS_TypeCode *type = nullptr;
                // Optional members are passed over, since a value may leave them out and a cycle
                // through them can end.
                if (ZUVCdrTypeCode_get_member_flags(from, i, &flags) && flags != DDS_TYPECODE_MEMBER_OPTIONAL &&
                    ZUVCdrTypeCode_get_member_typeFunc(from, i, &type) && requiresValueOf(type, target, seen)) {
                    return true;
                }
            }
            return false;
        }
        default: return false;
    }
}

// Null self or name: logged and reported as a bad parameter.
bool nullSelfOrName(const DDS_TypeCode *tc, const char *name, const char *method, DDS_ExceptionCode_t *ex) {
    if (name != nullptr && tc != nullptr) return false;
    DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, name == nullptr ? "name" : "self");
    setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
    return true;
}

// Opens a zeroed record after the last member and names it (a copy of
// `name` when `copy`, else `name` itself).  Null on failure, logged and
// reported in `ex`.
DDS_TypeCodeMember *openSlot(DDS_TypeCode *tc, const char *name, bool copy, const char *method,
                             DDS_ExceptionCode_t *ex) {
    if (!growMembers(tc, method, ex)) return nullptr;
    DDS_TypeCodeMember &m = tc->members[tc->member_count];
    DDS_TypeCodeFactory_initialize_memberI(&m);
    m.name = copy ? strDup(name) : const_cast<char *>(name);
    if (m.name == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_OUT_OF_RESOURCES_s, "allocating member name");
        // The name is null at this point, so there is nothing to free and the slot is only
        // cleared.
        discardSlot(m, false);
        setEx(ex, DDS_EXCEPTION_CODE_NO_MEMORY);
        return nullptr;
    }
    return &m;
}

// Whether a member of the type (or of its bases) has the id.  While
// appends are open the type's own ids come from them.
bool idUsed(const DDS_TypeCode *tc, DDS_Long id) {
    const DDS_TypeCodeAppends *appends = appendsOf(tc);
    if (appends == nullptr) return DDS_TypeCode_exist_member_id(tc, id, nullptr) != 0;
    if (appendsHoldId(appends, id)) return true;
    // A union's id 0 is its discriminator's.
    if (plainKind(tc->kind) == DDS_TK_UNION) return id == 0;
    DDS_TypeCode *base = nullptr;
    if (!ZUVCdrTypeCode_get_concrete_base_type(tc, &base)) return false;
    DDS_TypeCode *resolved = base != nullptr ? DDS_TypeCode_get_content_no_alias(base) : nullptr;
    DDS_UnsignedLong kind = 0;
    return resolved != nullptr && readKind(resolved, kind) && kind != DDS_TK_NULL &&
           DDS_TypeCode_exist_member_id(resolved, id, nullptr) != 0;
}

// Counts the filled record in and refreshes the index (while appends are
// open, only records the member in them); its position.
DDS_Long commitSlot(DDS_TypeCode *tc, const char *method) {
    DDS_Long index = static_cast<DDS_Long>(tc->member_count);
    ++tc->member_count;
    if (DDS_TypeCodeAppends *appends = appendsOf(tc)) {
        // Without room to record it, the appends end: the index is built.
        if (!noteAppended(appends, tc->members[index])) rebuildIndex(tc, method);
    } else if (ZUVCdrTypeCode_is_indexed(tc)) {
        rebuildIndex(tc, method);
    }
    return index;
}

// Steps shared by every append once the record is filled: annotations,
// count and index.
DDS_Long finishAppend(DDS_TypeCode *tc, DDS_TypeCodeMember &m, bool ownsName, bool ownsType, const char *method,
                      DDS_ExceptionCode_t *ex) {
    if (!ZUVCdrTypeCodeMember_initializeAnnotations(&m)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_INITIALIZE_FAILURE_s, "annotations");
        // Has to run before discardSlot, which wipes the pointer to the type.
        if (ownsType) deleteReference(internalFactory(), m.type, nullptr);
        discardSlot(m, ownsName);
        setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
        return -1;
    }
    return commitSlot(tc, method);
}

}  // namespace

extern "C" {

// For a union, id is the label of the new case and the member id is worked out separately; for the
// other kinds it is the member id itself. The result is the new member's position, or -1 with ex
// set. All argument checks come before openSlot, so a call rejected by them leaves the member
// array untouched. With copy false the name and type pointers are stored as given and must stay
// valid as long as the member does.
DDS_Long DDS_TypeCode_add_member_exI(DDS_TypeCode *tc, const char *name, DDS_Long id, DDS_TypeCode *type,
                                     DDS_Octet flags, DDS_Visibility visibility, DDS_Boolean is_pointer, DDS_Short bits,
                                     DDS_Boolean copy, DDS_ExceptionCode_t *ex) {
    const char *const method = "DDS_TypeCode_add_member_exI";
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (nullSelfOrName(tc, name, method, ex)) return -1;
    DDS_UnsignedLong kind = 0;
    if (!readKind(tc, kind)) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
        return -1;
    }
    switch (kind) {
        case DDS_TK_STRUCT:
        case DDS_TK_VALUE:
            if (kind == DDS_TK_STRUCT && visibility != DDS_PUBLIC_MEMBER) {
                DDSLog_warn(SUBMODULE, method, ZUV_LOG_INVALID_s, "ignoring non-public visibility");
            }
            // The cast turns negative ids into large unsigned values, so a single comparison
            // rejects both ends of the range. The two sentinels are let through because they ask
            // for an id to be assigned.
            if (static_cast<DDS_UnsignedLong>(id) >= DDS_TYPECODE_MEMBER_ID_LIMIT && !isSentinel(id)) {
                setEx(ex, DDS_EXCEPTION_CODE_BAD_MEMBER_ID);
                return -1;
            }
            break;
        case DDS_TK_UNION:
            if (visibility != DDS_PUBLIC_MEMBER) {
                DDSLog_warn(SUBMODULE, method, ZUV_LOG_INVALID_s, "ignoring non-public visibility");
            }
            if (flags != 0) {
                DDSLog_exception(SUBMODULE, method, ZUV_LOG_INVALID_s, "required members and keys not allowed");
                setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
                return -1;
            }
            if (bits != DDS_TYPECODE_NOT_BITFIELD) {
                DDSLog_exception(SUBMODULE, method, ZUV_LOG_INVALID_s, "bitfields not allowed");
                setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
                return -1;
            }
            break;
        case DDS_TK_SPARSE:
            if (bits != DDS_TYPECODE_NOT_BITFIELD) {
                DDSLog_exception(SUBMODULE, method, ZUV_LOG_INVALID_s, "bitfields not allowed");
                setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
                return -1;
            }
            // The sentinels have no exception here, so a sparse member needs an explicit id from 1
            // to DDS_TYPECODE_SPARSE_ID_MAX.
            if (id < 1 || id > DDS_TYPECODE_SPARSE_ID_MAX) {
                setEx(ex, DDS_EXCEPTION_CODE_BAD_MEMBER_ID);
                return -1;
            }
            break;
        default: setEx(ex, DDS_EXCEPTION_CODE_BAD_KIND); return -1;
    }
    // Only plain in-memory type codes can grow. The stream form, or a raw kind that does not match
    // the one read, is reported as immutable.
    if (isStream(tc) || plainKind(tc->kind) != kind) {
        setEx(ex, DDS_EXCEPTION_CODE_IMMUTABLE_TYPECODE);
        return -1;
    }
    if (nameUsed(tc, name)) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_MEMBER_NAME);
        return -1;
    }
    // Labels must be unique across the union, and sparse ids across all representations of all
    // members. Struct and value ids are checked later by idUsed, once a sentinel has been replaced
    // by a real id.
    if ((kind == DDS_TK_UNION && unionLabelUsed(tc, &id, 1)) || (kind == DDS_TK_SPARSE && sparseIdUsed(tc, id))) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_MEMBER_ID);
        return -1;
    }
    // Without this check a case could be added that no discriminator value would ever select, such
    // as label 300 with an octet discriminator.
    if (kind == DDS_TK_UNION && !labelFitsDiscriminator(tc, id)) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_INVALID_s, "label the discriminator cannot hold");
        setEx(ex, DDS_EXCEPTION_CODE_BAD_MEMBER_ID);
        return -1;
    }
    // A type taken over as it is may already hold this one: as a member
    // every value must have, it would make the values endless.
    std::vector<const DDS_TypeCode *> seen;
    // A cloned type is a separate object that cannot contain tc itself, so the walk is needed only
    // when the type is taken over. Unions are exempt because a value may hold another branch.
    if (kind != DDS_TK_UNION && !copy && flags != DDS_TYPECODE_MEMBER_OPTIONAL && requiresValueOf(type, tc, seen)) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_INVALID_s, "member type that must hold the type itself");
        setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
        return -1;
    }
    DDS_TypeCodeMember *slot = openSlot(tc, name, copy != 0, method, ex);
    if (slot == nullptr) return -1;
    DDS_TypeCodeMember &m = *slot;
    const bool ownsName = copy != 0;
    m.flags = flags;
    // Structs and unions record public visibility whatever was passed, which is what the warnings
    // above announce.
    m.visibility = kind == DDS_TK_VALUE || kind == DDS_TK_SPARSE ? visibility : DDS_PUBLIC_MEMBER;
    // The one representation is the inline one, made up of the record's own id, type, pointer flag
    // and bits.
    m.representation_count = 1;
    DDS_ExceptionCode_t next = DDS_EXCEPTION_CODE_OK;
    if (kind == DDS_TK_UNION) {
        // The open slot is not counted yet, so the next id follows from the members before it. The
        // first case of a union gets member id 1, whatever its label is.
        m.id = DDS_TypeCode_get_next_member_id(tc, &next);
        m.label_count = 1;
        m.label = id;
    } else {
        m.id = isSentinel(id) ? DDS_TypeCode_get_next_member_id(tc, &next) : id;
    }
    if (next != DDS_EXCEPTION_CODE_OK) {
        discardSlot(m, ownsName);
        setEx(ex, DDS_EXCEPTION_CODE_BAD_MEMBER_ID);
        return -1;
    }
    // An id assigned for a sentinel follows the last member's and is not checked again. An
    // explicit id is compared with the type's own members and with those of its bases.
    if (!isSentinel(id) && idUsed(tc, m.id)) {
        discardSlot(m, ownsName);
        setEx(ex, DDS_EXCEPTION_CODE_BAD_MEMBER_ID);
        return -1;
    }
    m.is_pointer = is_pointer != 0 ? 1 : 0;
    m.bits = bits;
    // The type is stored last of the fields, so the earlier failures have no clone to release.
    if (!storeType(type, copy != 0, m.type, method, "cloning member type code", ex)) {
        discardSlot(m, ownsName);
        return -1;
    }
    return finishAppend(tc, m, ownsName, copy != 0 && !isBuiltin(type), method, ex);
}

DDS_Long DDS_TypeCode_add_member_ex(DDS_TypeCode *tc, const char *name, DDS_Long id, const DDS_TypeCode *type,
                                    DDS_Octet flags, DDS_Visibility visibility, DDS_Boolean is_pointer, DDS_Short bits,
                                    DDS_ExceptionCode_t *ex) {
    return DDS_TypeCode_add_member_exI(tc, name, id, const_cast<DDS_TypeCode *>(type), flags, visibility, is_pointer,
                                       bits, DDS_BOOLEAN_TRUE, ex);
}

DDS_Long DDS_TypeCode_add_member(DDS_TypeCode *tc, const char *name, DDS_Long id, const DDS_TypeCode *type,
                                 DDS_Octet flags, DDS_ExceptionCode_t *ex) {
    return DDS_TypeCode_add_member_exI(tc, name, id, const_cast<DDS_TypeCode *>(type), flags, DDS_PUBLIC_MEMBER,
                                       DDS_BOOLEAN_FALSE, DDS_TYPECODE_NOT_BITFIELD, DDS_BOOLEAN_TRUE, ex);
}

// Enumerators have an ordinal but no type, labels or assigned id, so the slot goes straight to
// commitSlot. The name is always copied. A tc of another kind and one whose kind cannot be read
// both give BAD_KIND.
DDS_Long DDS_TypeCode_add_member_to_enum(DDS_TypeCode *tc, const char *name, DDS_Long ordinal,
                                         DDS_ExceptionCode_t *ex) {
    const char *const method = "DDS_TypeCode_add_member_to_enum";
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (nullSelfOrName(tc, name, method, ex)) return -1;
    DDS_UnsignedLong kind = 0;
    if (!readKind(tc, kind) || kind != DDS_TK_ENUM) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_KIND);
        return -1;
    }
    if (isStream(tc)) {
        setEx(ex, DDS_EXCEPTION_CODE_IMMUTABLE_TYPECODE);
        return -1;
    }
    if (nameUsed(tc, name)) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_MEMBER_NAME);
        return -1;
    }
    DDS_TypeCodeMember *slot = openSlot(tc, name, true, method, ex);
    if (slot == nullptr) return -1;
    DDS_TypeCodeMember &m = *slot;
    m.ordinal = ordinal;
    // The first enumerator also becomes the default value of the enum. This has to be tested
    // before commitSlot raises the count; the previous default is finalized first so that nothing
    // it holds is lost.
    if (tc->member_count == 0) {
        ZUVXCdrAnnotationParameterValue_finalize(&tc->annotations.default_value);
        tc->annotations.default_value.kind = DDS_TK_ENUM;
        tc->annotations.default_value.value.enum_value = ordinal;
    }
    return commitSlot(tc, method);
}

// Here id is the member id and the labels come separately, unlike DDS_TypeCode_add_member_exI,
// where id is the label. A case may have several labels, and one label that is already in use
// rejects the whole call before anything is changed.
DDS_Long DDS_TypeCode_add_member_to_union_labelsI(DDS_TypeCode *tc, const char *name, DDS_Long id, DDS_Long *labels,
                                                  DDS_UnsignedLong label_count, DDS_TypeCode *type,
                                                  DDS_Boolean is_pointer, DDS_Boolean copy, DDS_ExceptionCode_t *ex) {
    const char *const method = "DDS_TypeCode_add_member_to_union_exI";
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (nullSelfOrName(tc, name, method, ex)) return -1;
    if (label_count > 0 && labels == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "labels");
        setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
        return -1;
    }
    DDS_UnsignedLong kind = 0;
    if (!readKind(tc, kind) || kind != DDS_TK_UNION) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_KIND);
        return -1;
    }
    if (isStream(tc)) {
        setEx(ex, DDS_EXCEPTION_CODE_IMMUTABLE_TYPECODE);
        return -1;
    }
    if (nameUsed(tc, name)) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_MEMBER_NAME);
        return -1;
    }
    // A case without its labels (while appends are open, the others were
    // checked as the member after each was added).
    for (DDS_UnsignedLong i = appendsOf(tc) != nullptr && tc->member_count > 0 ? tc->member_count - 1 : 0;
         i < tc->member_count; ++i) {
        const DDS_TypeCodeMember &other = tc->members[i];
        // Only one label can live inline, so any other count without an array means that the
        // labels of that member are missing and uniqueness could not be checked.
        if (other.labels == nullptr && other.label_count != 1) {
            setEx(ex, DDS_EXCEPTION_CODE_BAD_MEMBER_ID);
            return -1;
        }
    }
    if (unionLabelUsed(tc, labels, label_count)) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_MEMBER_ID);
        return -1;
    }
    for (DDS_UnsignedLong i = 0; i < label_count; ++i) {
        if (!labelFitsDiscriminator(tc, labels[i])) {
            DDSLog_exception(SUBMODULE, method, ZUV_LOG_INVALID_s, "label the discriminator cannot hold");
            setEx(ex, DDS_EXCEPTION_CODE_BAD_MEMBER_ID);
            return -1;
        }
    }
    DDS_TypeCodeMember *slot = openSlot(tc, name, copy != 0, method, ex);
    if (slot == nullptr) return -1;
    DDS_TypeCodeMember &m = *slot;
    const bool ownsName = copy != 0;
    m.representation_count = 1;
    // Tested before the addition below, so that an assigned id can neither reach the invalid id
    // nor overflow.
    if (isSentinel(id) && tc->member_count > 0 && tc->members[tc->member_count - 1].id >= ID_SENTINEL_1 - 1) {
        // No id follows the largest one below the invalid id.
        discardSlot(m, ownsName);
        setEx(ex, DDS_EXCEPTION_CODE_BAD_MEMBER_ID);
        return -1;
    }
    // A sentinel gives 1 in an empty union and otherwise the last member's id plus one: after ids
    // 1 and 4 the new member gets 5. An explicit id is taken as it is and then checked.
    m.id = isSentinel(id) ? (tc->member_count == 0 ? 1 : tc->members[tc->member_count - 1].id + 1) : id;
    // Assigned ids are checked as well, because the last member need not have the highest id: with
    // explicit ids 5 and then 4, the next would be 5 again and is refused.
    if (idUsed(tc, m.id)) {
        discardSlot(m, ownsName);
        setEx(ex, DDS_EXCEPTION_CODE_BAD_MEMBER_ID);
        return -1;
    }
    m.is_pointer = is_pointer != 0 ? 1 : 0;
    // The labels are always copied: the caller's array (often a sequence's
    // buffer) stays the caller's.
    if (!ZUVCdrTypeCodeMember_set_labels(&m, label_count, labels, ZUV_TRUE)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_OUT_OF_RESOURCES_s, "allocating labels array");
        discardSlot(m, ownsName);
        setEx(ex, DDS_EXCEPTION_CODE_NO_MEMORY);
        return -1;
    }
    if (!storeType(type, copy != 0, m.type, method, "cloning member type code", ex)) {
        discardSlot(m, ownsName);
        return -1;
    }
    return finishAppend(tc, m, ownsName, copy != 0 && !isBuiltin(type), method, ex);
}

// Gives a sparse member one more id and type and returns the position of the new representation,
// which is at least 1 since the inline one counts as 0. The type is always cloned unless it is
// built in.
DDS_Long DDS_TypeCode_add_representation_ex(DDS_TypeCode *tc, const char *member_name, DDS_Long id,
                                            const DDS_TypeCode *type, DDS_Boolean is_pointer, DDS_Short bits,
                                            DDS_ExceptionCode_t *ex) {
    const char *const method = "DDS_TypeCode_add_representation_ex";
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (tc == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "self");
        setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
        return -1;
    }
    DDS_UnsignedLong kind = 0;
    if (!readKind(tc, kind) || kind != DDS_TK_SPARSE) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_KIND);
        return -1;
    }
    // Accepts 1 up to and including DDS_TYPECODE_SPARSE_ID_MAX, the same range as for a new sparse
    // member.
    if (id <= 0 || id >= DDS_TYPECODE_SPARSE_ID_MAX + 1) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_MEMBER_ID);
        return -1;
    }
    if (isStream(tc)) {
        setEx(ex, DDS_EXCEPTION_CODE_IMMUTABLE_TYPECODE);
        return -1;
    }
    // Ids are unique over the whole type, so an id used by another member is refused just like one
    // used by this member.
    if (sparseIdUsed(tc, id)) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_MEMBER_ID);
        return -1;
    }
    DDS_TypeCodeMember *m = nullptr;
    // A null member_name skips the loop and is reported as a bad name.
    for (DDS_UnsignedLong i = 0; member_name != nullptr && i < tc->member_count; ++i) {
        if (tc->members[i].name != nullptr && std::strcmp(tc->members[i].name, member_name) == 0) {
            m = &tc->members[i];
            break;
        }
    }
    if (m == nullptr) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_MEMBER_NAME);
        return -1;
    }
    DDS_UnsignedLong r = m->representation_count;
    // More than one representation needs the array; without it there is nothing to extend. A count
    // of 0 is refused because the steps below take the inline representation as entry 0.
    if (r == 0 || (r > 1 && m->representations == nullptr)) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
        return -1;
    }
    // Stage the new type first so a failed clone leaves the member as it was.
    DDS_TypeCode *stored = nullptr;
    if (!storeType(const_cast<DDS_TypeCode *>(type), true, stored, method, "cloning representation type code", ex)) {
        return -1;
    }
    void *block = m->representations;
    const bool first = block == nullptr;
    // The first extra representation needs two entries, one for the inline copy and one for the
    // new type. Later calls add one: with r at 2 the array grows to 3 entries and the new one goes
    // to position 2.
    if (!ZUVOsapiHeap_reallocateMemoryInternal(&block, (first ? 2 : r + 1) * sizeof(DDS_TypeCode_Representation), -1,
                                               first ? 0 : 1, 0, method, ZUV_OSAPI_HEAP_KIND_ARRAY,
                                               "struct ZUVCdrTypeCodeRepresentation")) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_OUT_OF_RESOURCES_s,
                         first ? "allocating representation" : "reallocating representations");
        // Only the clone has to be given back; the member still has its old array and count.
        deleteReference(internalFactory(), stored, nullptr);
        setEx(ex, DDS_EXCEPTION_CODE_NO_MEMORY);
        return -1;
    }
    m->representations = static_cast<DDS_TypeCode_Representation *>(block);
    if (first) {
        // The inline first representation becomes entry 0; the member keeps
        // its inline copy (same type pointer, owned once: by entry 0).
        m->representations[0] = DDS_TypeCode_Representation{m->id, m->is_pointer, m->bits, m->type};
    }
    m->representations[r] =
        DDS_TypeCode_Representation{id, static_cast<uint8_t>(is_pointer != 0 ? 1 : 0), bits, stored};
    // Raised only after the entry is filled, so the count covers complete entries only.
    ++m->representation_count;
    if (ZUVCdrTypeCode_is_indexed(tc)) rebuildIndex(tc, method);
    return static_cast<DDS_Long>(r);
}

DDS_Long DDS_TypeCode_add_representation(DDS_TypeCode *tc, const char *member_name, DDS_Long id,
                                         const DDS_TypeCode *type, DDS_ExceptionCode_t *ex) {
    return DDS_TypeCode_add_representation_ex(tc, member_name, id, type, DDS_BOOLEAN_FALSE, DDS_TYPECODE_NOT_BITFIELD,
                                              ex);
}

// Passes no node, so the type references are copied without one. On failure dst has been finalized
// and owns nothing more.
DDS_Boolean DDS_TypeCodeMember_copyI(DDS_TypeCodeFactory *factory, DDS_TypeCodeMember *dst,
                                     const DDS_TypeCodeMember *src, DDS_ExceptionCode_t *ex) {
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (dst == nullptr || src == nullptr) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
        return DDS_BOOLEAN_FALSE;
    }
    return copyMember(factory, dst, src, nullptr, ex) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

void DDS_TypeCodeMember_finalizeI(DDS_TypeCodeFactory *factory, DDS_TypeCodeMember *member) {
    finalizeMember(factory, member, nullptr);
}

}  // extern "C"

namespace ddstc {

// Checks that a case label lies in the value range of the union's discriminator type. The default
// label passes for any discriminator because it stands for no actual value. A missing or
// unreadable discriminator gives false.
bool labelFitsDiscriminator(const DDS_TypeCode *tc, DDS_Long label) {
    if (label == ZUV_CDR_UNION_DEFAULT_LABEL) return true;
    DDS_TypeCode *disc = nullptr;
    DDS_UnsignedLong kind = 0;
    if (!ZUVCdrTypeCode_get_discriminator_type(tc, &disc)) return false;
    // Through aliases (bounded: a chain of aliases never ends in a cycle
    // that holds a discriminator).
    for (int depth = 0; disc != nullptr && readKind(disc, kind) && kind == DDS_TK_ALIAS && depth < 256; ++depth) {
        if (!ZUVCdrTypeCode_get_content_type(disc, &disc)) return false;
    }
    // The loop also ends when the kind cannot be read, so it is read once more to tell that case
    // from reaching a type that is not an alias.
    if (disc == nullptr || !readKind(disc, kind)) return false;
    switch (kind) {
        case DDS_TK_BOOLEAN: return label >= 0 && label <= 1;
        // Covers both the signed and the unsigned reading of a char: 200 and -56 are the same
        // 8-bit pattern, and both are accepted.
        case DDS_TK_CHAR: return label >= -128 && label <= 255;
        case DDS_TK_OCTET: return label >= 0 && label <= 255;
        case DDS_TK_SHORT: return label >= INT16_MIN && label <= INT16_MAX;
        case DDS_TK_USHORT:
        case DDS_TK_WCHAR: return label >= 0 && label <= 0xFFFF;
        // Wider discriminators accept any 32-bit label.
        default: return true;
    }
}

// Starts from a plain copy of the record for its scalar fields, then replaces each owned pointer
// with a copy of its own. Every stage is skipped once ok is false, and a single exit releases what
// was made so far. The node is handed on to copyReference and finalizeMember, so copying and
// releasing work with the same one.
bool copyMember(DDS_TypeCodeFactory *factory, DDS_TypeCodeMember *dst, const DDS_TypeCodeMember *src,
                DDS_TypeCodeNode *node, DDS_ExceptionCode_t *ex) {
    const char *const method = "DDS_TypeCodeMember_copyI";
    *dst = *src;
    // Nothing of the source is owned by dst until copied below.
    dst->name = nullptr;
    // Cleared because finalizeMember runs on failure: with the source's pointers still in place it
    // would free memory that belongs to src.
    dst->type = nullptr;
    dst->labels = nullptr;
    dst->representations = nullptr;
    (void)ZUVXCdrTypeCodeAnnotations_initialize(&dst->annotations);
    bool ok = true;
    if (src->name != nullptr) {
        dst->name = strDup(src->name);
        if (dst->name == nullptr) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_OUT_OF_RESOURCES_s, "allocating member name");
            setEx(ex, DDS_EXCEPTION_CODE_NO_MEMORY);
            ok = false;
        }
    }
    if (ok && src->type != nullptr) {
        dst->type = copyReference(factory, src->type, node, ex);
        if (dst->type == nullptr) {
            DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "cloning type code");
            ok = false;
        }
    }
    // A single inline label came across with the record copy; only a label array needs memory of
    // its own.
    if (ok && src->labels != nullptr && src->label_count > 0) {
        if (!ZUVOsapiHeap_allocateArray(&dst->labels, src->label_count, int32_t)) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_OUT_OF_RESOURCES_s, "allocating member labels");
            setEx(ex, DDS_EXCEPTION_CODE_NO_MEMORY);
            ok = false;
        } else {
            std::memcpy(dst->labels, src->labels, src->label_count * sizeof(int32_t));
        }
    }
    if (ok && src->representations != nullptr && src->representation_count > 0) {
        void *block = nullptr;
        if (!ZUVOsapiHeap_reallocateMemoryInternal(
                &block, src->representation_count * sizeof(DDS_TypeCode_Representation), -1, 0, 0, method,
                ZUV_OSAPI_HEAP_KIND_ARRAY, "DDS_TypeCode_Representation")) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_OUT_OF_RESOURCES_s, "allocating representations");
            setEx(ex, DDS_EXCEPTION_CODE_NO_MEMORY);
            ok = false;
        } else {
            dst->representations = static_cast<DDS_TypeCode_Representation *>(block);
            // All type pointers are cleared before the first one is copied. If the third copy
            // fails, finalizeMember goes through every entry and must not meet types that still
            // belong to src.
            for (DDS_UnsignedLong j = 0; j < src->representation_count; ++j) {
                dst->representations[j] = src->representations[j];
                dst->representations[j].type = nullptr;
            }
            for (DDS_UnsignedLong j = 0; ok && j < src->representation_count; ++j) {
                DDS_TypeCode *t = src->representations[j].type;
                if (t == nullptr) continue;
                // Entry 0 shares the member's own type.
                if (j == 0 && t == src->type) {
                    dst->representations[0].type = dst->type;
                    continue;
                }
                dst->representations[j].type = copyReference(factory, t, node, ex);
                if (dst->representations[j].type == nullptr) {
                    DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "cloning type code");
                    ok = false;
                }
            }
        }
    }
    // Annotations are always copied deeply (also for enumerators), so the
    // copy never shares an owned string with its source.
    if (ok && !ZUVXCdrTypeCodeAnnotations_copy(&dst->annotations, &src->annotations)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_COPY_FAILURE_s, "member annotations");
        setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
        ok = false;
    }
    if (!ok) {
        // dst already has the source's representation_count, which finalizeMember uses to walk the
        // new array.
        finalizeMember(factory, dst, node);
        return false;
    }
    return true;
}

// Releases what the record owns and nulls the pointers, but not the record itself, which belongs
// to the member array or the caller. The counts and other scalar fields keep their values, so a
// record must be set up again before it is reused.
void finalizeMember(DDS_TypeCodeFactory *factory, DDS_TypeCodeMember *m, DDS_TypeCodeNode *node) {
    if (m == nullptr) return;
    strFree(m->name);
    m->name = nullptr;
    // The representations go before the member's type, because the test for sharing compares each
    // entry with m->type and needs that pointer still in place.
    if (m->representations != nullptr) {
        for (DDS_UnsignedLong j = 0; j < m->representation_count; ++j) {
            DDS_TypeCode *t = m->representations[j].type;
            // Entry 0 and the member share the first representation's type.
            if (t != nullptr && t != m->type) deleteReference(factory, t, node);
            m->representations[j].type = nullptr;
        }
        ZUVOsapiHeap_freeArray(m->representations);
        m->representations = nullptr;
    }
    // Releases the reference shared with entry 0 exactly once; for a member without an array it is
    // the only type reference.
    deleteReference(factory, m->type, node);
    m->type = nullptr;
    if (m->labels != nullptr) ZUVOsapiHeap_freeArray(m->labels);
    m->labels = nullptr;
    ZUVXCdrTypeCodeAnnotations_finalize(&m->annotations);
}

}  // namespace ddstc
