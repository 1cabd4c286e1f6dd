// The records of the DynamicData engine shared by its units: the engine
// object, the member plug-in table, member requests and locations, the
// memory context handed to the interpreter callbacks, and the logging and
// type-code helpers every unit uses.
#ifndef DDS_C_DYNAMICDATA_PRIVATE_H
#define DDS_C_DYNAMICDATA_PRIVATE_H

#include <cstring>
#include <initializer_list>

#include "dds_c/dds_c_dynamicdata.h"
#include "dds_c/dds_c_string.h"
#include "dds_c/dds_c_typecode_annotations.h"
#include "dds_c/dds_c_typecode_compare.h"
#include "dds_c/dds_c_typecode_cache.h"
#include "qolvcore/cdr_interpreter.h"
#include "qolvcore/reda_inline_memory.h"
#include "runtime/log_private.h"

#define DDDLog_exception(METHOD, TEMPLATE, ...) \
    DDSLog_exception(DDS_SUBMODULE_MASK_DYNAMICDATA, METHOD, TEMPLATE, ##__VA_ARGS__)
#define DDDLog_warn(METHOD, TEMPLATE, ...) DDSLog_warn(DDS_SUBMODULE_MASK_DYNAMICDATA, METHOD, TEMPLATE, ##__VA_ARGS__)
#define DDDLog_local(METHOD, TEMPLATE, ...) \
    DDSLog_local(DDS_SUBMODULE_MASK_DYNAMICDATA, METHOD, TEMPLATE, ##__VA_ARGS__)
#define DDDLog_exceptionTemplate(METHOD, TEMPLATE, FMT, ...) \
    DDSLog_exceptionTemplate(DDS_SUBMODULE_MASK_DYNAMICDATA, METHOD, TEMPLATE, FMT, ##__VA_ARGS__)
#define DDDLog_warnTemplate(METHOD, TEMPLATE, FMT, ...) \
    DDSLog_warnTemplate(DDS_SUBMODULE_MASK_DYNAMICDATA, METHOD, TEMPLATE, FMT, ##__VA_ARGS__)

// Flags of the engine object.
#define DDS_DYNAMIC_DATA2_HAS_BOUND_MEMBER   0x01u
#define DDS_DYNAMIC_DATA2_BOUND              0x02u
#define DDS_DYNAMIC_DATA2_TEMPORARY_BUFFER   0x04u
#define DDS_DYNAMIC_DATA2_PERMANENT          0x08u
#define DDS_DYNAMIC_DATA2_ONE_BASED_INDEXING 0x10u
#define DDS_DYNAMIC_DATA2_USER_BUFFER        0x20u
#define DDS_DYNAMIC_DATA2_CDR_FORMAT         0x40u
#define DDS_DYNAMIC_DATA2_READER_OWNED       0x80u

// The text every refused operation on a sample in serialized form logs.
#define DDS_DYNAMIC_DATA2_CDR_FORMAT_MESSAGE                                                                          \
    "This operation does not permit the use of a DynamicData object that is in CDR format. You can use "              \
    "DynamicData::get_cdr_buffer and then DynamicData::from_cdr_buffer APIs to create a new DynamicData object with " \
    "a format that allows calling this operation."

// The fifteen kinds of values with typed accessors: name, value type,
// sequence type and the kind they request.
#define DDS_DYNAMIC_DATA2_VALUE_KINDS(X)                                          \
    X(long, DDS_Long, DDS_LongSeq, DDS_TK_LONG)                                   \
    X(short, DDS_Short, DDS_ShortSeq, DDS_TK_SHORT)                               \
    X(ulong, DDS_UnsignedLong, DDS_UnsignedLongSeq, DDS_TK_ULONG)                 \
    X(ushort, DDS_UnsignedShort, DDS_UnsignedShortSeq, DDS_TK_USHORT)             \
    X(float, DDS_Float, DDS_FloatSeq, DDS_TK_FLOAT)                               \
    X(double, DDS_Double, DDS_DoubleSeq, DDS_TK_DOUBLE)                           \
    X(boolean, DDS_Boolean, DDS_BooleanSeq, DDS_TK_BOOLEAN)                       \
    X(char, DDS_Char, DDS_CharSeq, DDS_TK_CHAR)                                   \
    X(octet, DDS_Octet, DDS_OctetSeq, DDS_TK_OCTET)                               \
    X(longlong, DDS_LongLong, DDS_LongLongSeq, DDS_TK_LONGLONG)                   \
    X(ulonglong, DDS_UnsignedLongLong, DDS_UnsignedLongLongSeq, DDS_TK_ULONGLONG) \
    X(longdouble, DDS_LongDouble, DDS_LongDoubleSeq, DDS_TK_LONGDOUBLE)           \
    X(wchar, DDS_Wchar, DDS_WcharSeq, DDS_TK_WCHAR)                               \
    X(int8, DDS_Int8, DDS_Int8Seq, DDS_TK_OCTET)                                  \
    X(uint8, DDS_UInt8, DDS_UInt8Seq, DDS_TK_OCTET)

// The kinds with signed-twin (_java) accessors.
#define DDS_DYNAMIC_DATA2_JAVA_KINDS(X)             \
    X(long, DDS_Long, DDS_LongSeq, DDS_TK_LONG)     \
    X(short, DDS_Short, DDS_ShortSeq, DDS_TK_SHORT) \
    X(longlong, DDS_LongLong, DDS_LongLongSeq, DDS_TK_LONGLONG)

extern "C" {

typedef DDS_UnsignedLong DDS_DynamicData2Selector;

// The member information the plug-ins fill: the seven public fields, then
// what the engine needs to reach the member.
struct DDS_DynamicData2MemberInfo {
    DDS_UnsignedLong member_id;
    const char *member_name;
    DDS_Boolean member_exists;
    DDS_TCKind member_kind;
    DDS_UnsignedLong representation_count;
    DDS_UnsignedLong element_count;
    DDS_TCKind element_kind;
    DDS_UnsignedLong index_in_type;
    const DDS_TypeCode *declaring_type;
    const DDS_TypeCode *member_type;
    DDS_Long is_optional;
};

// One access: the caller's value or buffer, its length and size (see the
// value accessors for their units), and the member information.
struct DDS_DynamicData2MemberAccess {
    void *value;
    DDS_UnsignedLongLong length;
    DDS_UnsignedLongLong size;
    struct DDS_DynamicData2MemberInfo info;
};

// Where a member lives: its value (null for an absent reference member)
// and, for a reference member, its 32-bit reference slot.
struct DDS_DynamicData2MemberLocation {
    void *storage;
    DDS_UnsignedLong *reference_slot;
};

struct DDS_DynamicData2LocateFlags {
    DDS_Boolean allocate;         // reserve storage for an absent reference member
    DDS_Boolean defer_reference;  // ... without writing its reference into the slot
    DDS_Boolean reserved;
};

struct DDS_DynamicData2;

typedef DDS_ReturnCode_t (*DDS_DynamicData2MemberPlugin_GetFunction)(const DDS_DynamicData2Selector *selector,
                                                                     struct DDS_DynamicData2 *self,
                                                                     struct DDS_DynamicData2MemberAccess *access,
                                                                     DDS_TCKind requestedKind, DDS_Boolean loan,
                                                                     const char *operation);
typedef DDS_ReturnCode_t (*DDS_DynamicData2MemberPlugin_SetFunction)(const DDS_DynamicData2Selector *selector,
                                                                     struct DDS_DynamicData2 *self,
                                                                     struct DDS_DynamicData2MemberAccess *access,
                                                                     const char *operation);
typedef DDS_ReturnCode_t (*DDS_DynamicData2MemberPlugin_GetMemberInfoFunction)(
    void *context, struct DDS_DynamicData2 *self, struct DDS_DynamicData2MemberInfo *info, const char *name,
    DDS_DynamicDataMemberId id, const DDS_UnsignedLong *index);
typedef DDS_ReturnCode_t (*DDS_DynamicData2MemberPlugin_LocateMemberFunction)(
    const DDS_DynamicData2Selector *selector, struct DDS_DynamicData2 *self,
    struct DDS_DynamicData2MemberLocation *location, struct DDS_DynamicData2MemberAccess *access,
    const struct DDS_DynamicData2LocateFlags *flags);
typedef DDS_ReturnCode_t (*DDS_DynamicData2MemberPlugin_IsMemberKeyFunction)(struct DDS_DynamicData2 *self,
                                                                             DDS_Boolean *isKey, const char *name,
                                                                             DDS_DynamicDataMemberId id);
typedef DDS_ReturnCode_t (*DDS_DynamicData2MemberPlugin_FindMemberInTypeFunction)(
    void *context, struct DDS_DynamicData2 *self, struct DDS_DynamicData2MemberInfo *info, const char *name,
    DDS_DynamicDataMemberId id);
typedef DDS_ReturnCode_t (*DDS_DynamicData2MemberPlugin_GetMemberTypeFunction)(
    void *context, const DDS_TypeCode **type, const DDS_TypeCode *in, const struct DDS_DynamicData2MemberInfo *info);
typedef DDS_ReturnCode_t (*DDS_DynamicData2MemberPlugin_GetMemberCountFunction)(void *context,
                                                                                struct DDS_DynamicData2 *self,
                                                                                DDS_UnsignedLong *count);

// The member operations of one kind of sample.
struct DDS_DynamicData2MemberPlugin {
    DDS_UnsignedLong kind;
    DDS_DynamicData2MemberPlugin_GetFunction get;
    DDS_DynamicData2MemberPlugin_SetFunction set;
    DDS_DynamicData2MemberPlugin_GetMemberInfoFunction getMemberInfo;
    DDS_DynamicData2MemberPlugin_LocateMemberFunction locateMember;
    DDS_DynamicData2MemberPlugin_IsMemberKeyFunction isMemberKey;
    DDS_DynamicData2MemberPlugin_FindMemberInTypeFunction findMemberInType;
    DDS_DynamicData2MemberPlugin_GetMemberTypeFunction getMemberType;
    DDS_DynamicData2MemberPlugin_GetMemberCountFunction getMemberCount;
};

// What the inline memory manager is created with.
struct DDS_DynamicData2ManagerProperty {
    DDS_Long initialSize;
    DDS_Long maximumSize;
    DDS_Long growthPercentage;
};

// The engine object (one sample).
struct DDS_DynamicData2 {
    struct DDS_TypeCodeFactoryTypeCodeData _optimizedType;
    struct DDS_TypeCodeFactoryTypeCodeData _originalType;
    struct REDAInlineMemory *_memoryManager;
    struct DDS_DynamicData2ManagerProperty _managerProperty;
    void *_sample;
    DDS_UnsignedLong _cdrLength;
    DDS_UnsignedLong _flags;
    struct DDS_DynamicData2 *_parent;
    DDS_UnsignedLong _boundMemberId;
    DDS_UnsignedLong *_boundMemberSlot;
    struct DDS_DynamicData2MemberPlugin _memberPlugin;
    struct DDS_TypeCodeFactoryTypeCodeProgramsData *_programs;
    struct DDS_DynamicData2 *_cachedMember;
    char *_cachedMemberName;
    DDS_DynamicDataMemberId _cachedMemberId;
    DDS_Long _stringEncodingKind;
};

// The memory context the interpreter hands to the callbacks: where the
// sample's manager is, and whether new values are initialized.
struct DDS_DynamicData2MemoryContext {
    struct REDAInlineMemory **manager;
    DDS_Boolean initialize;
};

// One member of a struct or value type as member access needs it, in the
// order of member ids (the members of base types first).
struct DDS_DynamicData2MemberDescriptor {
    const char *name;
    const DDS_TypeCode *declaringType;
    const DDS_TypeCode *type;
    DDS_UnsignedLong index;  // in the declaring type
    DDS_TCKind kind;
    DDS_Boolean optional;
};

// The programs an interpreter plug-in of a type code carries, and for a
// struct or value type the table of its members (looked up once, when the
// plug-in is attached, so that member access reads no type code).
struct DDS_DynamicData2InterpreterTypePluginData {
    const struct ZUVXCdrInterpreterPrograms *initializationProgram;
    const struct ZUVXCdrInterpreterPrograms *finalizationProgram;
    struct ZUVXCdrInterpreterPrograms programs;  // derived for the type; owned
    DDS_UnsignedLong memberCount;
    struct DDS_DynamicData2MemberDescriptor *members;  // owned; null for other kinds
};

// A sequence value: 16 octets in place, or in its own buffer.
struct DDS_DynamicData2SequenceMember {
    DDS_UnsignedLong maximum;
    DDS_UnsignedLong length;
    DDS_UnsignedLong elementSize;
    REDAInlineMemoryReference elements;
};

}  // extern "C"

namespace ddd {

// Interpreter calls on a sample of an object: its memory context wrapped in
// the parameters the interpreter takes.
struct InterpreterCall {
    DDS_DynamicData2MemoryContext context;
    void *contextPointer;
    ZUVXCdrInterpreterParameters params;

    explicit InterpreterCall(REDAInlineMemory **manager) : context{manager, DDS_BOOLEAN_TRUE} {
        contextPointer = &context;
        params.memoryContext = &contextPointer;
        params.options = ZUV_XCDR_INTERPRETER_OPTIONS_DEFAULT;
    }
    InterpreterCall(const InterpreterCall &) = delete;
    InterpreterCall &operator=(const InterpreterCall &) = delete;
};

extern const ZUVXCdrAllocationOptions kInitializeOptions;

inline bool hasFlag(const DDS_DynamicData2 *self, DDS_UnsignedLong flag) { return (self->_flags & flag) != 0; }

inline const DDS_TypeCode *optimizedType(const DDS_DynamicData2 *self) { return self->_optimizedType.typeCode; }
inline const DDS_TypeCode *originalType(const DDS_DynamicData2 *self) { return self->_originalType.typeCode; }
inline const ZUVXCdrInterpreterPrograms *programsOf(const DDS_DynamicData2 *self) {
    return self->_programs != nullptr ? &self->_programs->programs : nullptr;
}

inline DDS_TCKind maskedKind(const DDS_TypeCode *tc) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    return static_cast<DDS_TCKind>(DDS_TypeCode_kind(tc, &ex) & ZUV_CDR_TYPECODE_KIND_MASK);
}
inline DDS_TCKind resolvedKind(const DDS_TypeCode *tc) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    return static_cast<DDS_TCKind>(DDS_TypeCode_resolve_alias_kind(tc, &ex) & ZUV_CDR_TYPECODE_KIND_MASK);
}
inline const DDS_TypeCode *resolved(const DDS_TypeCode *tc) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    const DDS_TypeCode *r = DDS_TypeCode_resolve_alias(tc, &ex);
    return r != nullptr ? r : tc;
}

// A member that may be absent: neither required nor a key (a key member
// is always present, whatever its required flag says).
inline bool isOptionalMember(const DDS_TypeCode *container, DDS_UnsignedLong index) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    if (DDS_TypeCode_is_member_key(container, index, &ex)) return false;
    ex = DDS_EXCEPTION_CODE_OK;
    return !DDS_TypeCode_is_member_required(container, index, &ex);
}

inline DDS_UnsignedLong primitiveSize(DDS_TCKind kind) {
    return DDS_UnsignedLong(kind) < 24 ? ZUVXCdr_TCKind_g_primitiveSizes[kind] : 0;
}
inline bool isText(DDS_TCKind kind) { return kind == DDS_TK_STRING || kind == DDS_TK_WSTRING; }

// The native size of one value of a type laid out for DynamicData (4 for
// strings, 16 for sequences, the primitive size, or the container's).
DDS_UnsignedLong valueSizeOf(const DDS_TypeCode *tc);
// Offset of access entry i of a laid-out container.
inline DDS_UnsignedLong entryOffset(const DDS_TypeCode *tc, DDS_UnsignedLong i) {
    return tc->sample_access_info->memberAccessInfos[i].bindingMemberValueOffset;
}

inline const char *typeNameOrEmpty(const DDS_TypeCode *tc, const char *fallback) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    const char *name = tc != nullptr ? DDS_TypeCode_name(tc, &ex) : nullptr;
    return name != nullptr ? name : fallback;
}
// The type's name for a log line ("anonymous type" without one).
inline const char *nameForLog(const DDS_TypeCode *tc) { return typeNameOrEmpty(tc, "anonymous type"); }

// Unaligned-safe reads and writes of sample memory.
template <typename T>
inline T load(const void *p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}
template <typename T>
inline void store(void *p, T v) {
    std::memcpy(p, &v, sizeof(T));
}

// Common refusals of the member operations: a sample in serialized form
// (logged).
bool logCdrRefusal(const char *method);
inline bool refuseCdr(const DDS_DynamicData2 *self, const char *method) {
    return hasFlag(self, DDS_DYNAMIC_DATA2_CDR_FORMAT) && logCdrRefusal(method);
}
// Drops self's path cache and refuses while a member is bound out: the
// prologue of every operation that changes the sample.
DDS_ReturnCode_t prepareForChange(DDS_DynamicData2 *self, const char *method);
// A name that is a path ('.' or '[').
inline bool isPath(const char *name) {
    return name != nullptr && (std::strchr(name, '.') != nullptr || std::strchr(name, '[') != nullptr);
}

// Resolves the first step of a member path (logging a failure).
DDS_ReturnCode_t resolveMemberPath(DDS_DynamicData2 *self, const char *name, DDS_DynamicData2 **member,
                                   const char **rest, DDS_DynamicDataMemberId *id, const char *method);
// After a write through a path: every sequence along the path's caches is
// at least as long as the element written.
void growSequencesAlongPath(DDS_DynamicData2 *start);

// The sequence record of an object whose type is a sequence.
inline DDS_DynamicData2SequenceMember *sequenceRecordOf(const DDS_DynamicData2 *self) {
    return static_cast<DDS_DynamicData2SequenceMember *>(self->_sample);
}

}  // namespace ddd

#endif
