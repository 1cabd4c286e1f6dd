// Typed reads and writes of member values: which member kinds a kind of
// value may be read from or written to, bounds, and the generic single
// value, array and sequence operations every typed accessor calls.
#include <cstring>
#include <string>

#include "dynamicdata/dynamic_data2.h"
#include "qolvcore/cdr_compliance.h"
#include "qolvcore/cdr_interpreter.h"

namespace {

using Kinds = std::initializer_list<DDS_TCKind>;

// A linear scan over a handful of kinds. An empty list gives false.
bool oneOf(DDS_TCKind k, Kinds kinds) {
    for (DDS_TCKind c : kinds) {
        if (k == c) return true;
    }
    return false;
}

// The signed kind also reaching the unsigned member of its width.
bool signedTwin(DDS_TCKind requested, DDS_TCKind member) {
    // The test runs one way only: a signed request may reach an unsigned member, but an unsigned
    // short request on a short member does not match here. Callers consult it only when they were
    // given the twin flag.
    return (requested == DDS_TK_SHORT && member == DDS_TK_USHORT) ||
           (requested == DDS_TK_LONG && member == DDS_TK_ULONG) ||
           (requested == DDS_TK_LONGLONG && member == DDS_TK_ULONGLONG);
}

// Member kinds a single value of the requested kind can be read from.
bool readable(DDS_TCKind requested, DDS_TCKind member, bool *known) {
    *known = true;
    // The known flag separates two failures that both return false: a requested kind that has a
    // case but does not fit this member, and a kind with no case at all.
    // DDS_DynamicData2_checkMemberTypeToGet logs a different message for each, so a new case must
    // leave the flag true.
    switch (requested) {
        case DDS_TK_SHORT: return oneOf(member, {DDS_TK_SHORT, DDS_TK_CHAR, DDS_TK_OCTET, DDS_TK_WCHAR});
        case DDS_TK_LONG:
            // Unsigned long is absent because its upper half does not fit a long: 4294967295 would
            // read as -1. Such a member is reached only through signedTwin, when the caller asks
            // for that.
            return oneOf(member, {DDS_TK_SHORT, DDS_TK_LONG, DDS_TK_USHORT, DDS_TK_CHAR, DDS_TK_OCTET, DDS_TK_ENUM,
                                  DDS_TK_WCHAR});
        case DDS_TK_USHORT: return oneOf(member, {DDS_TK_USHORT, DDS_TK_CHAR, DDS_TK_OCTET, DDS_TK_WCHAR});
        case DDS_TK_ULONG:
            return oneOf(member, {DDS_TK_SHORT, DDS_TK_USHORT, DDS_TK_ULONG, DDS_TK_CHAR, DDS_TK_OCTET, DDS_TK_ENUM,
                                  DDS_TK_WCHAR});
        case DDS_TK_FLOAT: return member == DDS_TK_FLOAT;
        case DDS_TK_DOUBLE: return oneOf(member, {DDS_TK_FLOAT, DDS_TK_DOUBLE});
        case DDS_TK_BOOLEAN: return member == DDS_TK_BOOLEAN;
        case DDS_TK_CHAR: return member == DDS_TK_CHAR;
        case DDS_TK_OCTET: return member == DDS_TK_OCTET;
        case DDS_TK_STRING: return member == DDS_TK_STRING;
        case DDS_TK_LONGLONG:
            // Unsigned long can be listed here, unlike for a long, since 64 signed bits hold every
            // 32-bit unsigned value. Unsigned long long again needs the twin flag.
            return oneOf(member, {DDS_TK_SHORT, DDS_TK_LONG, DDS_TK_USHORT, DDS_TK_ULONG, DDS_TK_CHAR, DDS_TK_OCTET,
                                  DDS_TK_ENUM, DDS_TK_LONGLONG, DDS_TK_WCHAR});
        case DDS_TK_ULONGLONG:
            return oneOf(member, {DDS_TK_SHORT, DDS_TK_LONG, DDS_TK_USHORT, DDS_TK_ULONG, DDS_TK_CHAR, DDS_TK_OCTET,
                                  DDS_TK_ENUM, DDS_TK_ULONGLONG, DDS_TK_WCHAR});
        case DDS_TK_LONGDOUBLE: return member == DDS_TK_LONGDOUBLE;
        // Widening goes one way: a char member can be read as a wide character, while a wide
        // character member cannot be read as a char.
        case DDS_TK_WCHAR: return oneOf(member, {DDS_TK_CHAR, DDS_TK_WCHAR});
        case DDS_TK_WSTRING: return member == DDS_TK_WSTRING;
        // Kinds without a case, such as structures or enumerations as the requested kind, end
        // here. An enumeration is read by asking for one of the integer kinds that list it.
        default: *known = false; return false;
    }
}

const char *kindName(DDS_TCKind k) { return DDS_TypeCodeSupport2_stringifyTypeKind(k); }

// Returns false in every case, so that a check can log and refuse in one return statement. The
// member's kind comes first in the message, the requested kind second.
bool refuseConversion(DDS_TCKind member, DDS_TCKind requested, const char *method) {
    DDDLog_exception(method, DDS_LOG_DYNAMICDATA2_CONVERSION_NOT_POSSIBLE_ss, kindName(member), kindName(requested));
    return false;
}

// Arrays, sequences and every write: exact kinds only (or the signed twin);
// an enumeration through the long and unsigned long kinds.
bool exactKind(DDS_TCKind member, DDS_TCKind requested, bool twin, bool collection, const char *method) {
    // This branch returns before the equality test below, so a request for the enumeration kind
    // itself is refused here. The single value operations accept that request only because they
    // skip the check when both kinds are equal.
    if (member == DDS_TK_ENUM) {
        if (requested == DDS_TK_LONG || requested == DDS_TK_ULONG) return true;
        // The collection flag chooses just the message; the outcome is the same for a single value
        // and for elements.
        DDDLog_exception(method, collection ? DDS_LOG_DYNAMICDATA2_BAD_COLLECTION_ENUM_KIND
                                            : DDS_LOG_DYNAMICDATA2_ENUMERATION_SET_INCOMPATIBLE);
        return false;
    }
    if (member == requested || (twin && signedTwin(requested, member))) return true;
    return refuseConversion(member, requested, method);
}

// Common entry check of the generic operations. The first bad argument in the order self, pointer,
// id is the one named in the log. An id of zero passes; only negative ids are refused.
DDS_ReturnCode_t checkArguments(DDS_DynamicData2 *self, const void *out, const char *outName,
                                DDS_DynamicDataMemberId id, const char *method) {
    const char *bad = self == nullptr ? "self" : out == nullptr ? outName : id < 0 ? "memberId" : nullptr;
    if (bad != nullptr) {
        DDDLog_exception(method, DDS_LOG_BAD_PARAMETER_s, bad);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Reached only with a non-null self, which this call is handed. An object refused here gives a
    // precondition error before any member is looked up.
    return ddd::refuseCdr(self, method) ? DDS_RETCODE_PRECONDITION_NOT_MET : DDS_RETCODE_OK;
}

// The lookup goes through the function table held by the object itself. Any failure is logged
// here, but its code is passed on unchanged, so a caller can still tell a "no data" result from
// other errors.
DDS_ReturnCode_t lookUp(DDS_DynamicData2 *self, DDS_DynamicData2MemberInfo *info, const char *name,
                        DDS_DynamicDataMemberId id, const char *method) {
    DDS_ReturnCode_t rc = self->_memberPlugin.getMemberInfo(nullptr, self, info, name, id, nullptr);
    if (rc != DDS_RETCODE_OK) DDDLog_exception(method, DDS_LOG_DYNAMICDATA2_BAD_MEMBER_REQUEST);
    return rc;
}

// Adds the message with the calling operation's name and turns the failed check into a return
// code. The check has already logged its own reason, so one refusal leaves two log entries.
DDS_ReturnCode_t wrongKind(DDS_TCKind kind, const char *method) {
    DDDLog_exception(method, DDS_LOG_DYNAMICDATA2_BAD_MEMBER_TYPE_s, kindName(kind));
    return DDS_RETCODE_ILLEGAL_OPERATION;
}

// The getters test this after the lookup and the kind check, so a wrong name or kind is reported
// as such even on an object that would otherwise answer "no data".
bool isPermanent(const DDS_DynamicData2 *self) { return ddd::hasFlag(self, DDS_DYNAMIC_DATA2_PERMANENT); }

// Whether the enumeration has an enumerator of that value.
bool hasEnumerator(const DDS_TypeCode *enumType, DDS_Long value) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    const DDS_UnsignedLong n = DDS_TypeCode_member_count(enumType, &ex);
    for (DDS_UnsignedLong i = 0; i < n; ++i) {
        // The exception code is read after the call on its left has set it. An ordinal returned
        // together with an error therefore does not count as a match, and the scan goes on with
        // the next enumerator.
        if (DDS_TypeCode_member_ordinal(enumType, i, &ex) == value && ex == DDS_EXCEPTION_CODE_OK) return true;
    }
    return false;
}

// An enumeration member takes only values of its enumerators: a sample
// holding any other would be refused by every reader of the type (unless
// the process accepts undeclared enumerator values, as its readers then
// do).  The first value without an enumerator is named, with the member.
DDS_ReturnCode_t refuseUnknownEnumerators(const DDS_DynamicData2MemberInfo &info, const DDS_TypeCode *enumType,
                                          const void *values, DDS_UnsignedLongLong count, const char *method) {
    // Tested before the loop, so in this mode the values are not read at all.
    if ((ZUVXCdrInterpreter_getGlobalXtypeComplianceMask() & ZUV_XCDR_COMPLIANCE_ACCEPT_UNKNOWN_ENUM) != 0) {
        return DDS_RETCODE_OK;
    }
    const DDS_TypeCode *type = ddd::resolved(enumType);
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // A count of zero passes without touching the pointer, which lets an empty collection come
    // with a null buffer.
    for (DDS_UnsignedLongLong i = 0; i < count; ++i) {
        DDS_Long v = 0;
        // Values are read at a stride of four bytes, so element 2 comes from bytes 8 to 11. The
        // kind check made before this call must have limited the input to a 32-bit kind. Copying
        // avoids assuming that the caller's buffer is aligned. An unsigned value above 2147483647
        // is compared as its negative counterpart.
        std::memcpy(&v, static_cast<const char *>(values) + i * sizeof(DDS_Long), sizeof v);
        if (!hasEnumerator(type, v)) {
            const bool named = info.member_name != nullptr && info.member_name[0] != '\0';
            // The member is shown by its quoted name, or as "id 5" when the name is null or empty.
            // The temporary string made from the id lives until the end of this full expression,
            // so its characters remain valid during the call.
            DDDLog_exceptionTemplate(
                method, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE, "%d is no enumerator of %s (member %s%s%s): refused.",
                int(v), DDS_TypeCode_name(type, &ex), named ? "\"" : "id ",
                named ? info.member_name : std::to_string(info.member_id).c_str(), named ? "\"" : "");
            // One bad value refuses the whole write. Callers run this check before handing the
            // access record to the plug-in, so no elements ahead of the bad one have been stored.
            return DDS_RETCODE_BAD_PARAMETER;
        }
    }
    return DDS_RETCODE_OK;
}

// The element type of an array or sequence member.
const DDS_TypeCode *elementTypeOf(const DDS_TypeCode *collection) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    return DDS_TypeCode_content_type(ddd::resolved(collection), &ex);
}

// An enumeration counts as four bytes, the same width refuseUnknownEnumerators uses to step
// through values.
DDS_UnsignedLong kindSize(DDS_TCKind k) { return k == DDS_TK_ENUM ? 4 : ddd::primitiveSize(k); }

// Lengths of the value to write: characters, elements or octets.
void measureInput(DDS_DynamicData2MemberAccess *access, const void *value, DDS_TCKind requested) {
    // The member's kind decides, not the requested one. Reading the value as text is sound because
    // a text member passes the earlier kind check only when the caller's kind is the same.
    switch (access->info.member_kind) {
        case DDS_TK_WSTRING:
            access->length = DDS_Wstring_length(static_cast<const DDS_Wchar *>(value));
            // Length counts characters and size counts bytes with the terminator. Three wide
            // characters give length 3 and size 8; the same three in a narrow string give length 3
            // and size 4.
            access->size = 2 * access->length + 2;
            return;
        case DDS_TK_STRING:
            access->length = std::strlen(static_cast<const char *>(value));
            access->size = access->length + 1;
            return;
        // For other kinds both fields hold the byte width of the caller's value.
        // DDS_DynamicData2_checkBounds does not look at the length of a plain primitive, so this
        // width is not mistaken for a count.
        default: access->length = access->size = kindSize(requested); return;
    }
}

// The write of a collection: elements of an array member (the whole
// array) or of a sequence member (its new content).
DDS_ReturnCode_t writeCollection(DDS_DynamicData2 *self, const char *name, DDS_DynamicDataMemberId id,
                                 const void *elements, DDS_UnsignedLong length, DDS_TCKind kind, DDS_Boolean twin,
                                 const char *boundsMessage, const char *method) {
    // Preparation comes before the lookup, and its failure code is returned as it is. On a path,
    // this runs for the nested object that holds the member, not for the outer one the caller
    // named.
    DDS_ReturnCode_t rc = ddd::prepareForChange(self, method);
    if (rc != DDS_RETCODE_OK) return rc;
    DDS_DynamicData2MemberAccess access{};
    if ((rc = lookUp(self, &access.info, name, id, method)) != DDS_RETCODE_OK) return rc;
    // The array kind serves here only as a non-zero mark for "compare the element kind". The same
    // call therefore covers sequence members.
    if (!DDS_DynamicData2_checkMemberTypeToSet(&access.info, DDS_TK_ARRAY, kind, twin)) {
        return wrongKind(access.info.element_kind, method);
    }
    // The enumerators belong to the element type, so it is taken from the collection's type first.
    // This must follow the kind check, which ensures that the elements are 32-bit values.
    if (access.info.element_kind == DDS_TK_ENUM &&
        (rc = refuseUnknownEnumerators(access.info, elementTypeOf(access.info.member_type), elements, length,
                                       method)) != DDS_RETCODE_OK) {
        return rc;
    }
    // One access record serves reads and writes, so its value pointer is not const and the
    // caller's constness has to be cast away.
    access.value = const_cast<void *>(elements);
    access.length = length;
    // For a sequence the size is that of its fixed record in the parent, not of the elements; the
    // element count travels in the length. For an array the size covers the member's value.
    access.size = access.info.member_kind == DDS_TK_SEQUENCE ? sizeof(DDS_DynamicData2SequenceMember)
                                                             : ddd::valueSizeOf(access.info.member_type);
    // Needs the length set above. The check logs the limit itself; the message added here names
    // the operation, with the caller's own wording if it passed one.
    if (!DDS_DynamicData2_checkBounds(&access)) {
        if (boundsMessage != nullptr) {
            DDDLog_exceptionTemplate(method, ZUV_LOG_ANY_FAILURE_s, "%s", boundsMessage);
        } else {
            DDDLog_exception(method, ZUV_LOG_INVALID_s, "length");
        }
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    return self->_memberPlugin.set(nullptr, self, &access, method);
}

}  // namespace

extern "C" {

// Tells whether a member may be read as the given kind. Any non-zero collection argument switches
// to the element kind, where no widening is allowed: a sequence of short cannot be read as long,
// though a single short can.
DDS_Boolean DDS_DynamicData2_checkMemberTypeToGet(const struct DDS_DynamicData2MemberInfo *info,
                                                  DDS_UnsignedLong collection, DDS_TCKind kind, DDS_Boolean twin) {
    const char *method = "DDS_DynamicData2_isValidConversion";
    if (collection != 0) return exactKind(info->element_kind, kind, twin != 0, true, method);
    DDS_TCKind member = info->member_kind;
    bool known = true;
    // A long request on an unsigned short member passes through the table. On an unsigned long
    // member it passes only with the twin flag.
    if (readable(kind, member, &known) || (twin && signedTwin(kind, member))) return DDS_BOOLEAN_TRUE;
    // The unsupported request is reported first, since the member's kind does not matter then. The
    // two refusals below concern a supported kind that does not suit this member.
    if (!known) {
        DDDLog_exception(method, DDS_LOG_DYNAMICDATA_TYPE_NOT_SUPPORTED_s, kindName(kind));
        return DDS_BOOLEAN_FALSE;
    }
    if (member == DDS_TK_ENUM) {
        DDDLog_exception(method, DDS_LOG_DYNAMICDATA2_ENUMERATION_GET_INCOMPATIBLE);
        return DDS_BOOLEAN_FALSE;
    }
    return refuseConversion(member, kind, method);
}

// Writes have no widening table: a short value is refused by a long member, even though a short
// member can be read as a long.
DDS_Boolean DDS_DynamicData2_checkMemberTypeToSet(const struct DDS_DynamicData2MemberInfo *info,
                                                  DDS_UnsignedLong collection, DDS_TCKind kind, DDS_Boolean twin) {
    DDS_TCKind member = collection != 0 ? info->element_kind : info->member_kind;
    return exactKind(member, kind, twin != 0, collection != 0, "DDS_DynamicData2_isValidConversion");
}

// Checks the length against the member's type and logs the member, the length and the limit on
// failure. Kinds that are neither text, sequence nor array pass without a test.
DDS_Boolean DDS_DynamicData2_checkBounds(const struct DDS_DynamicData2MemberAccess *access) {
    const DDS_DynamicData2MemberInfo &info = access->info;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_UnsignedLong limit = 0;
    bool ok = true;
    if (ddd::isText(info.member_kind) || info.member_kind == DDS_TK_SEQUENCE) {
        limit = DDS_TypeCode_length(info.member_type, &ex);
        // The bound is inclusive, and for text it excludes the terminator. With a bound of 10,
        // lengths 0 to 10 pass and 11 fails.
        ok = access->length <= limit;
    } else if (info.member_kind == DDS_TK_ARRAY) {
        limit = DDS_TypeCode_element_count(info.member_type, &ex);
        // An array is written whole, so a shorter input is refused as well: for 10 elements, both
        // 9 and 11 fail.
        ok = access->length == limit;
    }
    if (!ok) {
        DDDLog_exception("DDS_DynamicData2_checkBounds", DDS_LOG_DYNAMICDATA2_BAD_INPUT_VALUE_LENGTH_sddd,
                         info.member_name != nullptr ? info.member_name : "NULL", int(info.member_id),
                         int(access->length), int(limit));
    }
    return ok ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// For text kinds valueOut must point to a DDS_DynamicData2MemberAccess, not to a character buffer;
// for other kinds it points to the value itself. Passing the wrong one would make the cast below
// write member information over unrelated memory.
DDS_ReturnCode_t DDS_DynamicData2_getPrimitive(struct DDS_DynamicData2 *self, void *valueOut, const char *name,
                                               DDS_DynamicDataMemberId id, DDS_TCKind kind, DDS_Boolean twin,
                                               DDS_Boolean loan, const char *operation) {
    DDS_ReturnCode_t rc = checkArguments(self, valueOut, "valueOut", id, operation);
    if (rc != DDS_RETCODE_OK) return rc;
    // A shortcut that, when it succeeds, skips the lookup, the kind check and the permanence test.
    // Loans do not take it, and a false result falls through to the full route.
    if (!loan && DDS_DynamicData2StructPlugin_getInPlace(self, valueOut, name, id, kind)) return DDS_RETCODE_OK;
    if (ddd::isPath(name)) {
        DDS_DynamicData2 *member = nullptr;
        const char *rest = nullptr;
        if ((rc = ddd::resolveMemberPath(self, name, &member, &rest, &id, operation)) != DDS_RETCODE_OK) return rc;
        // The recursion repeats the argument checks on the nested object, with the remaining name
        // and the id that the path resolution may have replaced.
        return DDS_DynamicData2_getPrimitive(member, valueOut, rest, id, kind, twin, loan, operation);
    }
    // Every field the plug-ins read is set below or by the lookup: the record
    // is not cleared as a whole (this is the hot path of every getter).
    DDS_DynamicData2MemberAccess local;
    local.info.representation_count = 0;
    local.info.element_count = 0;
    local.info.element_kind = DDS_TK_NULL;
    // Text uses the caller's own record, so the member information found by the lookup is visible
    // to the caller afterwards. Its value, length and size are not set here for text; what the
    // caller put there goes to the plug-in.
    DDS_DynamicData2MemberAccess *access =
        ddd::isText(kind) ? static_cast<DDS_DynamicData2MemberAccess *>(valueOut) : &local;
    if ((rc = lookUp(self, &access->info, name, id, operation)) != DDS_RETCODE_OK) return rc;
    // Equal kinds skip the check, which saves time and also lets an enumeration be read by its own
    // kind, which the table does not list.
    if (access->info.member_kind != kind && !DDS_DynamicData2_checkMemberTypeToGet(&access->info, 0, kind, twin)) {
        return wrongKind(access->info.member_kind, operation);
    }
    if (!isPermanent(self)) return DDS_RETCODE_NO_DATA;
    if (!ddd::isText(kind)) {
        access->value = valueOut;
        // Length describes the caller's variable and size the stored member, so they differ when
        // the read widens. An enumeration read as a long long has size 4 and the length of a long
        // long.
        access->length = kindSize(kind);
        access->size = kindSize(access->info.member_kind);
    }
    return self->_memberPlugin.get(nullptr, self, access, kind, loan, operation);
}

// Writes one value. The order matters: the lookup gives the member kind, that kind decides how the
// input is measured, and the measured length is what the bounds check needs.
DDS_ReturnCode_t DDS_DynamicData2_setPrimitive(struct DDS_DynamicData2 *self, const char *name,
                                               DDS_DynamicDataMemberId id, const void *value, DDS_TCKind kind,
                                               DDS_Boolean twin, const char *operation) {
    DDS_ReturnCode_t rc = checkArguments(self, value, "value", id, operation);
    if (rc != DDS_RETCODE_OK) return rc;
    if (ddd::isPath(name)) {
        DDS_DynamicData2 *member = nullptr;
        const char *rest = nullptr;
        if ((rc = ddd::resolveMemberPath(self, name, &member, &rest, &id, operation)) != DDS_RETCODE_OK) return rc;
        rc = DDS_DynamicData2_setPrimitive(member, rest, id, value, kind, twin, operation);
        // Called on the outer object, and only once the nested write has succeeded; a failed write
        // returns its code without it.
        if (rc == DDS_RETCODE_OK) ddd::growSequencesAlongPath(self);
        return rc;
    }
    if ((rc = ddd::prepareForChange(self, operation)) != DDS_RETCODE_OK) return rc;
    DDS_DynamicData2MemberAccess access;
    access.info.representation_count = 0;
    access.info.element_count = 0;
    access.info.element_kind = DDS_TK_NULL;
    if ((rc = lookUp(self, &access.info, name, id, operation)) != DDS_RETCODE_OK) {
        // A lookup that answers "no data" becomes a plain error for this write. The collection
        // writes pass that code on unchanged.
        return rc == DDS_RETCODE_NO_DATA ? DDS_RETCODE_ERROR : rc;
    }
    if (access.info.member_kind != kind && !DDS_DynamicData2_checkMemberTypeToSet(&access.info, 0, kind, twin)) {
        return wrongKind(access.info.member_kind, operation);
    }
    // Here the value is a single 32-bit one: the check above let through only long, unsigned long
    // or the enumeration kind itself.
    if (access.info.member_kind == DDS_TK_ENUM &&
        (rc = refuseUnknownEnumerators(access.info, access.info.member_type, value, 1, operation)) != DDS_RETCODE_OK) {
        return rc;
    }
    access.value = const_cast<void *>(value);
    measureInput(&access, value, kind);
    // Matters for text: six characters for a string bounded to 5 are refused whole, not cut off.
    if (!DDS_DynamicData2_checkBounds(&access)) {
        DDDLog_exceptionTemplate(operation, ZUV_LOG_ANY_FAILURE_s, "%s", "Input member length too long");
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    return self->_memberPlugin.set(nullptr, self, &access, operation);
}

// Length is both input and output: the capacity of the array on entry, the member's element count
// on success or when the array is too small. The array itself may be null, which is why the
// argument check is given the length pointer instead.
DDS_ReturnCode_t DDS_DynamicData2_getPrimitiveArray(struct DDS_DynamicData2 *self, void *array,
                                                    DDS_UnsignedLong *length, const char *name,
                                                    DDS_DynamicDataMemberId id, DDS_TCKind kind, DDS_Boolean twin,
                                                    const char *operation) {
    DDS_ReturnCode_t rc = checkArguments(self, length, "length", id, operation);
    if (rc != DDS_RETCODE_OK) return rc;
    if (ddd::isPath(name)) {
        DDS_DynamicData2 *member = nullptr;
        const char *rest = nullptr;
        if ((rc = ddd::resolveMemberPath(self, name, &member, &rest, &id, operation)) != DDS_RETCODE_OK) return rc;
        return DDS_DynamicData2_getPrimitiveArray(member, array, length, rest, id, kind, twin, operation);
    }
    DDS_DynamicData2MemberAccess access{};
    if ((rc = lookUp(self, &access.info, name, id, operation)) != DDS_RETCODE_OK) return rc;
    if (!DDS_DynamicData2_checkMemberTypeToGet(&access.info, DDS_TK_ARRAY, kind, twin)) {
        return wrongKind(access.info.element_kind, operation);
    }
    // A null array asks for the size. A member of 12 elements sets the length to 12 and returns a
    // precondition error, so the caller can allocate and call again; an empty one returns OK. This
    // comes before the permanence test, so the count is available even where a read would give "no
    // data".
    if (array == nullptr) {
        *length = access.info.element_count;
        return access.info.element_count != 0 ? DDS_RETCODE_PRECONDITION_NOT_MET : DDS_RETCODE_OK;
    }
    if (!isPermanent(self)) return DDS_RETCODE_NO_DATA;
    access.value = array;
    access.length = *length;
    access.size = ddd::valueSizeOf(access.info.member_type);
    rc = self->_memberPlugin.get(nullptr, self, &access, kind, DDS_BOOLEAN_FALSE, operation);
    if (rc == DDS_RETCODE_PRECONDITION_NOT_MET) {
        // With the twin flag and a sequence member the small buffer is not logged, but the count
        // and the return code are the same.
        if (!(twin && access.info.member_kind == DDS_TK_SEQUENCE)) {
            DDDLog_exception(operation, DDS_LOG_DYNAMICDATA2_SMALL_OUTPUT_BUFFER_sddd, name != nullptr ? name : "NULL",
                             int(id), int(*length), int(access.size));
        }
        *length = access.info.element_count;
        return rc;
    }
    // After any other failure the caller's length stays as it was.
    if (rc == DDS_RETCODE_OK) *length = access.info.element_count;
    return rc;
}

DDS_ReturnCode_t DDS_DynamicData2_setPrimitiveArray(struct DDS_DynamicData2 *self, const char *name,
                                                    DDS_DynamicDataMemberId id, const void *array,
                                                    DDS_UnsignedLong length, DDS_TCKind kind, DDS_Boolean twin,
                                                    const char *operation) {
    // Self is passed as the pointer to check because a null array is legal when the length is
    // zero. The array gets its own test below.
    DDS_ReturnCode_t rc = checkArguments(self, self, "self", id, operation);
    if (rc != DDS_RETCODE_OK) return rc;
    if (array == nullptr && length != 0) {
        DDDLog_exception(operation, DDS_LOG_BAD_PARAMETER_s, "array");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (ddd::isPath(name)) {
        DDS_DynamicData2 *member = nullptr;
        const char *rest = nullptr;
        if ((rc = ddd::resolveMemberPath(self, name, &member, &rest, &id, operation)) != DDS_RETCODE_OK) return rc;
        rc = DDS_DynamicData2_setPrimitiveArray(member, rest, id, array, length, kind, twin, operation);
        if (rc == DDS_RETCODE_OK) ddd::growSequencesAlongPath(self);
        return rc;
    }
    // Without a bounds message of its own, a length failure is logged as an invalid "length".
    return writeCollection(self, name, id, array, length, kind, twin, nullptr, operation);
}

// Reads into the caller's access record, whose value and length are passed on as the caller set
// them. Without lookUpFirst the caller must have filled in the member information and the size
// already, because the lookup, the kind check and the permanence test are all skipped.
DDS_ReturnCode_t DDS_DynamicData2_getPrimitiveSeq(struct DDS_DynamicData2 *self,
                                                  struct DDS_DynamicData2MemberAccess *access, const char *name,
                                                  DDS_DynamicDataMemberId id, DDS_TCKind kind, DDS_Boolean lookUpFirst,
                                                  DDS_Boolean twin, const char *operation) {
    DDS_ReturnCode_t rc = checkArguments(self, access, "seq", id, operation);
    if (rc != DDS_RETCODE_OK) return rc;
    if (ddd::isPath(name)) {
        DDS_DynamicData2 *member = nullptr;
        const char *rest = nullptr;
        if ((rc = ddd::resolveMemberPath(self, name, &member, &rest, &id, operation)) != DDS_RETCODE_OK) return rc;
        return DDS_DynamicData2_getPrimitiveSeq(member, access, rest, id, kind, lookUpFirst, twin, operation);
    }
    if (lookUpFirst) {
        if ((rc = lookUp(self, &access->info, name, id, operation)) != DDS_RETCODE_OK) return rc;
        if (!DDS_DynamicData2_checkMemberTypeToGet(&access->info, DDS_TK_SEQUENCE, kind, twin)) {
            return wrongKind(access->info.element_kind, operation);
        }
        if (!isPermanent(self)) return DDS_RETCODE_NO_DATA;
        access->size = ddd::valueSizeOf(access->info.member_type);
    }
    // The record goes to the plug-in directly, so whatever it changes there is seen by the caller.
    return self->_memberPlugin.get(nullptr, self, access, kind, DDS_BOOLEAN_FALSE, operation);
}

// Shares writeCollection with the array setter. The member found decides the rule, not the
// function called: an array member reached through here still needs its exact element count.
DDS_ReturnCode_t DDS_DynamicData2_setPrimitiveSeq(struct DDS_DynamicData2 *self, const char *name,
                                                  DDS_DynamicDataMemberId id, const void *buffer,
                                                  DDS_UnsignedLong length, DDS_TCKind kind, DDS_Boolean twin,
                                                  const char *operation) {
    DDS_ReturnCode_t rc = checkArguments(self, self, "self", id, operation);
    if (rc != DDS_RETCODE_OK) return rc;
    // A null buffer with length zero is valid input and writes an empty sequence.
    if (buffer == nullptr && length != 0) {
        DDDLog_exception(operation, DDS_LOG_BAD_PARAMETER_s, "value");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (ddd::isPath(name)) {
        DDS_DynamicData2 *member = nullptr;
        const char *rest = nullptr;
        if ((rc = ddd::resolveMemberPath(self, name, &member, &rest, &id, operation)) != DDS_RETCODE_OK) return rc;
        rc = DDS_DynamicData2_setPrimitiveSeq(member, rest, id, buffer, length, kind, twin, operation);
        if (rc == DDS_RETCODE_OK) ddd::growSequencesAlongPath(self);
        return rc;
    }
    return writeCollection(self, name, id, buffer, length, kind, twin, "Attemping to set a member length past bounds",
                           operation);
}

}  // extern "C"
