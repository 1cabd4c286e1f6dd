// The one implementation behind every generated type (see
// type_plugin_pattern.h).
#include "infrastructure/type_plugin_pattern.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include "dds_c/dds_c_string.h"
#include "infrastructure/serialized_sample_text.h"
#include "qolvcore/cdr_compliance.h"
#include "qolvcore/log.h"
#include "qolvcore/log_modules.h"
#include "qolvcore/osapi.h"

namespace qolv::gen {
namespace {

// Creates, copies, prints, frees and serialises samples of types described by TypeInfo tables. The
// sample operations walk the member table, find each field at the sample's address plus its
// offset, switch on the member's kind and call themselves for nested types. Type codes and access
// records are built on first use in the type's TypeState and kept there. getPrograms turns the
// type code into interpreter programs, which the serialising functions reach through a Records
// built for each call. A sample must go through initialize before copy or finalize, which read the
// pointers it sets.
constexpr uint32_t kUnbounded = 0x7fffffffu;
// maxSize returns this in place of the computed size when the interpreter reports an overflow.
constexpr DDS_UnsignedLong kOverflowSize = 2147482623u;
constexpr uint32_t kProgramKinds = 27;

// Completion of the static records may nest (a type completes the types it
// embeds first), so one recursive lock serialises it; readers that find a
// flag set (acquire) see everything written before it was set (release).
std::recursive_mutex &completionMutex() {
    // Being local to the function, the mutex is built on the first call, so it is ready even if a
    // type code is requested during static initialisation.
    static std::recursive_mutex m;
    return m;
}

// The type code records take plain char pointers. The cast only fits the type; nothing may write
// through the result, which can point at a string literal.
char *text(const char *s) { return const_cast<char *>(s); }

void setRange(ZUVXCdrTypeCodeAnnotations &a, uint32_t kind, int64_t min, uint64_t max) {
    a.default_value.kind = kind;
    a.default_value.value.raw = 0;
    a.min_value.kind = kind;
    a.max_value.kind = kind;
    switch (kind) {
        case DDS_TK_LONG:
            a.min_value.value.long_value = int32_t(min);
            a.max_value.value.long_value = int32_t(max);
            break;
        case DDS_TK_ULONG:
            a.min_value.value.ulong_value = uint32_t(min);
            a.max_value.value.ulong_value = uint32_t(max);
            break;
        // Other kinds use the 64-bit fields. annotate comes here with DDS_TK_LONGLONG, whose
        // maximum arrives unsigned but fits int64_t.
        default:
            a.min_value.value.longlong_value = min;
            a.max_value.value.longlong_value = int64_t(max);
            break;
    }
}

// The element type of string sequences (completed under the completion
// lock, like the type codes that refer to it).
DDS_TypeCode *unboundedStringCode() {
    // The lambda runs once and the single record is shared by the string sequence members of all
    // types, so callers must not change it.
    static DDS_TypeCode code = [] {
        DDS_TypeCode c = DDS_TypeCode DDS_TYPECODE_STATIC_INITIALIZER(DDS_TK_STRING, 1);
        c.length = kUnbounded;
        return c;
    }();
    return &code;
}

// The type code of member i: a primitive, a nested type's or one of the
// type's own anonymous type codes.
DDS_TypeCode *memberType(const TypeInfo &type, uint32_t i) {
    // Anonymous codes are written into the slot with the member's index in the type's state, so
    // the returned pointer lives as long as that state. The slot is plain memory, so the caller
    // must hold the completion lock, as getTypeCode does.
    const Member &m = type.members[i];
    TypeState &st = *type.state;
    DDS_TypeCode &anon = st.anonymous[i];
    auto anonymous = [&](uint32_t kind, uint32_t length, DDS_TypeCode *content) {
        anon = DDS_TypeCode DDS_TYPECODE_STATIC_INITIALIZER(kind, 1);
        anon.length = length;
        anon.content_type = content;
        if (kind == DDS_TK_ARRAY) anon.dimension_count = 1;
        return &anon;
    };
    // A bound of 0 in the table means unbounded: it becomes 0x7fffffff, while a bound of 255 stays
    // 255.
    const uint32_t bound = m.bound != 0 ? m.bound : kUnbounded;
    switch (m.kind) {
        case MemberKind::Long: return &DDS_g_tc_long;
        case MemberKind::ULong: return &DDS_g_tc_ulong;
        case MemberKind::LongLong: return &DDS_g_tc_longlong;
        case MemberKind::Boolean: return &DDS_g_tc_boolean;
        // The nested type's own code is returned unchanged; that the member is optional shows only
        // in the flags and is_pointer set by describeMember.
        case MemberKind::OptionalNested: return getTypeCode(*m.nested);
        case MemberKind::Octets: return anonymous(DDS_TK_ARRAY, m.count, &DDS_g_tc_octet);
        case MemberKind::ULongs: return anonymous(DDS_TK_ARRAY, m.count, &DDS_g_tc_ulong);
        case MemberKind::Nested: return getTypeCode(*m.nested);
        case MemberKind::NestedArray: return anonymous(DDS_TK_ARRAY, m.count, getTypeCode(*m.nested));
        case MemberKind::String:
        case MemberKind::OptionalString: return anonymous(DDS_TK_STRING, bound, nullptr);
        case MemberKind::StringSequence: {
            DDS_TypeCode *seq = anonymous(DDS_TK_SEQUENCE, bound, unboundedStringCode());
            seq->sample_access_info = const_cast<ZUVXCdrSampleAccessInfo *>(&DDS_g_sai_seq);
            return seq;
        }
        case MemberKind::Sequence:
        case MemberKind::PointerSequence:
        case MemberKind::OptionalPointerSequence: {
            // A sequence without a nested type holds octets. printMember makes the same choice,
            // and the two must agree.
            DDS_TypeCode *element = m.nested != nullptr ? getTypeCode(*m.nested) : &DDS_g_tc_octet;
            DDS_TypeCode *seq = anonymous(DDS_TK_SEQUENCE, bound, element);
            seq->sample_access_info = const_cast<ZUVXCdrSampleAccessInfo *>(&DDS_g_sai_seq);
            return seq;
        }
    }
    return nullptr;
}

// The default value every member carries (0, the first enumerator, the
// empty string) and the range of numbers.
void annotate(const Member &m, ZUVXCdrTypeCodeAnnotations &a) {
    // The reset comes first, so kinds without a case below keep the default annotations.
    a = ZUVXCdrTypeCodeAnnotations ZUV_XCDR_TYPECODE_ANNOTATIONS_DEFAULT;
    switch (m.kind) {
        case MemberKind::Long: setRange(a, DDS_TK_LONG, std::numeric_limits<int32_t>::min(), 0x7fffffffu); break;
        case MemberKind::ULong: setRange(a, DDS_TK_ULONG, 0, 0xffffffffu); break;
        case MemberKind::LongLong:
            setRange(a, DDS_TK_LONGLONG, std::numeric_limits<int64_t>::min(),
                     uint64_t(std::numeric_limits<int64_t>::max()));
            break;
        case MemberKind::Boolean:
            a.default_value.kind = DDS_TK_BOOLEAN;
            a.default_value.value.raw = 0;
            break;
        case MemberKind::String:
            a.default_value.kind = DDS_TK_STRING;
            a.default_value.value.string_value = text("");
            break;
        case MemberKind::Nested:
            if (m.nested->kind == TypeKind::Enum) {
                a.default_value.kind = DDS_TK_ENUM;
                // The first enumerator's label need not be 0. It is also the value initialize
                // stores, so the described default and a new sample agree.
                a.default_value.value.enum_value = m.nested->members[0].label;
            }
            break;
        default: break;
    }
}

bool isOptional(const Member &m) {
    // OptionalString is not counted here: its slot is a char pointer freed with DDS_String_free,
    // not a record for releaseOptional. Code that must treat it as optional tests for it
    // separately.
    return m.kind == MemberKind::OptionalNested || m.kind == MemberKind::OptionalPointerSequence;
}

// Member i of a structure or union type code.
void describeMember(const TypeInfo &type, uint32_t i, DDS_TypeCodeMember &m) {
    const Member &from = type.members[i];
    const bool branch = type.kind == TypeKind::Union;
    m = DDS_TypeCodeMember{};
    m.name = text(from.name);
    // An explicit id wins. Otherwise the position counts, from 0 in a structure and from 1 in a
    // union, so the third member gets 2 and the third branch gets 3.
    m.id = from.id >= 0 ? from.id : int32_t(branch ? i + 1 : i);
    // Set for slots that point to a separately allocated record; strings are not marked, although
    // their slots are pointers too.
    m.is_pointer = from.kind == MemberKind::PointerSequence || isOptional(from) ? 1 : 0;
    m.bits = -1;
    m.type = memberType(type, i);
    // The key test comes first, so a key member is never flagged as optional; whatever is neither
    // key nor optional is required.
    m.flags = from.key                                               ? ZUV_CDR_MEMBER_FLAG_KEY
              : isOptional(from) || from.kind == MemberKind::OptionalString ? ZUV_CDR_MEMBER_FLAG_OPTIONAL
                                                                             : ZUV_CDR_MEMBER_FLAG_REQUIRED;
    m.visibility = ZUV_CDR_MEMBER_VISIBILITY_PUBLIC;
    m.representation_count = 1;
    if (branch) {
        m.label_count = 1;
        m.label = from.label;
    }
    annotate(from, m.annotations);
}

void describeEnumerator(const Member &from, DDS_TypeCodeMember &m) {
    // This call sets up the whole record, so it must come before the name and ordinal are stored.
    DDS_TypeCodeFactory_initialize_memberI(&m);
    m.name = text(from.name);
    m.ordinal = from.label;
}

uint32_t kindWord(const TypeInfo &type) {
    uint32_t kind = DDS_TK_STRUCT;
    switch (type.kind) {
        case TypeKind::Alias: return DDS_TK_ALIAS;
        // Enumerations return at once as final, so their extensibility entry is not consulted.
        case TypeKind::Enum: return DDS_TK_ENUM | ZUV_CDR_TYPECODE_FLAG_FINAL;
        case TypeKind::Union: kind = DDS_TK_UNION; break;
        case TypeKind::Struct: break;
    }
    switch (type.extensibility) {
        case Extensibility::Final: return kind | ZUV_CDR_TYPECODE_FLAG_FINAL;
        case Extensibility::Mutable: return kind | ZUV_CDR_TYPECODE_FLAG_MUTABLE;
        // Appendable has no flag of its own: such a structure yields plain DDS_TK_STRUCT.
        case Extensibility::Appendable: break;
    }
    return kind;
}

void seqPointerRelease(const Member &m, void **slot, const DDS_TypeDeallocationParams_t &p) {
    if (*slot == nullptr) return;
    // The parameters are set before the maximum drops to 0, so they are in place when the elements
    // are released; the record itself is freed last.
    m.seq->setDeallocationParams(*slot, &p);
    m.seq->setMaximum(*slot, 0);
    ZUVOsapiHeap_freeStructure(*slot);
    *slot = nullptr;
}

// An empty sequence of its bound's room (none for an unbounded one).
bool emptySequence(const Member &m, void *seq, const DDS_TypeAllocationParams_t &p) {
    if (!m.seq->initialize(seq)) return false;
    // Allocation parameters must be set before the maximum is raised, because the elements made by
    // that step are to follow them.
    if (m.seq->structElements && !m.seq->setAllocationParams(seq, &p)) return false;
    // A bound of 10 sets both limits to 10, so the room for 10 elements is taken at once. An
    // unbounded sequence starts with room for 0 and may grow up to 0x7fffffff.
    if (m.bound != 0)
        return m.seq->setAbsoluteMaximum(seq, DDS_Long(m.bound)) && m.seq->setMaximum(seq, DDS_Long(m.bound));
    return m.seq->setAbsoluteMaximum(seq, 0x7fffffff) && m.seq->setMaximum(seq, 0);
}

// The record an optional member points to, made empty (null on failure).
void *newOptionalValue(const Member &m, const DDS_TypeAllocationParams_t &p) {
    const bool nested = m.kind == MemberKind::OptionalNested;
    void *value = nullptr;
    // A sequence record of any element type is allocated with the size of DDS_ShortSeq, which
    // relies on all sequence types sharing one layout.
    const size_t size = nested ? m.nested->size : sizeof(DDS_ShortSeq);
    const char *name = nested ? m.nested->nativeName : m.seq->recordTypeName;
    if (!ZUVOsapiHeap_reallocateMemoryInternal(&value, size, -1, 0, 0, "optional member", ZUV_OSAPI_HEAP_KIND_STRUCTURE,
                                               name)) {
        return nullptr;
    }
    // Zeroing matters for the failure path below: if initialize stops half way, finalize finds
    // null in the pointers that were not reached.
    std::memset(value, 0, size);
    DDS_TypeAllocationParams_t full = p;
    // The record is new, so its contents must be allocated even when the outer sample is only
    // being reset with allocate_memory at 0.
    full.allocate_memory = 1;
    if (nested ? initialize(*m.nested, value, &full) : emptySequence(m, value, full)) return value;
    DDS_TypeDeallocationParams_t undo = {1, 1};
    if (nested) {
        finalize(*m.nested, value, &undo);
    } else {
        m.seq->finalize(value);
    }
    ZUVOsapiHeap_freeStructure(value);
    return nullptr;
}

// An optional member becomes absent, its record released.
void releaseOptional(const Member &m, void **slot) {
    if (*slot == nullptr) return;
    if (m.kind == MemberKind::OptionalNested) {
        // Both flags are set whatever the outer caller asked for, since the record is freed next
        // and nothing would hold its pointers any more.
        DDS_TypeDeallocationParams_t all = {1, 1};
        finalize(*m.nested, *slot, &all);
        ZUVOsapiHeap_freeStructure(*slot);
        *slot = nullptr;
        return;
    }
    seqPointerRelease(m, slot, DDS_TypeDeallocationParams_t{1, 1});
}

// After buildRecords the endpoint points at the participant beside it, so a filled Records must
// stay where it is: a copy would still point into the old object. Each call has its own on the
// stack, so concurrent calls do not share one.
struct Records {
    ZUVXCdrInterpreterParticipantData participant{};
    ZUVXCdrInterpreterEndpointData endpoint{};
};

bool initializeMember(const Member &m, char *p, const DDS_TypeAllocationParams_t &params) {
    // allocate_memory chooses between two modes. When set, the field is treated as raw memory and
    // its pointers are overwritten without being freed; when clear, the field must already be
    // valid and is reset in place. Using the first mode on a live sample would leak what it held.
    switch (m.kind) {
        case MemberKind::Nested: return initialize(*m.nested, p, &params);
        case MemberKind::NestedArray:
            for (uint32_t i = 0; i < m.count; ++i) {
                if (!initialize(*m.nested, p + size_t(i) * m.nested->size, &params)) return false;
            }
            return true;
        case MemberKind::String: {
            char **s = reinterpret_cast<char **>(p);
            if (params.allocate_memory) {
                *s = DDS_String_alloc(m.bound);
                return *s != nullptr;
            }
            // When a sample is reset, a null string stays null and an existing one becomes empty.
            return *s == nullptr || DDS_String_replace(s, "") != nullptr;
        }
        case MemberKind::OptionalString: {
            // Absent unless optional members are allocated; an existing
            // one is emptied in place.
            char **s = reinterpret_cast<char **>(p);
            if (!params.allocate_memory) return *s == nullptr || DDS_String_replace(s, "") != nullptr;
            *s = params.allocate_optional_fields ? DDS_String_dup("") : nullptr;
            // Null is a failure only if optional members were asked for; otherwise absence is the
            // wanted result.
            return *s != nullptr || !params.allocate_optional_fields;
        }
        case MemberKind::Sequence:
        case MemberKind::StringSequence:
            // A reset only drops the length to 0, while new memory needs the full setup with
            // limits and parameters.
            return params.allocate_memory ? emptySequence(m, p, params) : m.seq->setLength(p, 0) != 0;
        case MemberKind::PointerSequence: {
            void **slot = reinterpret_cast<void **>(p);
            if (!params.allocate_memory) return *slot == nullptr || m.seq->setLength(*slot, 0);
            *slot = nullptr;
            // The slot is null at this point, so a sample made without pointer members can still
            // be printed and finalized. copyMember, however, fails on a null pointer sequence.
            if (!params.allocate_pointer_members) return true;
            return ZUVOsapiHeap_reallocateMemoryInternal(slot, sizeof(DDS_ShortSeq), -1, 0, 0, "initialize_w_params",
                                                         ZUV_OSAPI_HEAP_KIND_STRUCTURE, m.seq->recordTypeName) &&
                   emptySequence(m, *slot, params);
        }
        case MemberKind::OptionalNested:
        case MemberKind::OptionalPointerSequence: {
            // Absent unless optional members are allocated; an existing
            // sample initialized again loses the one it had.
            void **slot = reinterpret_cast<void **>(p);
            // New memory holds no meaningful pointer, so the slot is overwritten; passing it to
            // releaseOptional would free a garbage address.
            if (params.allocate_memory) {
                *slot = nullptr;
            } else {
                releaseOptional(m, slot);
            }
            if (!params.allocate_optional_fields) return true;
            *slot = newOptionalValue(m, params);
            return *slot != nullptr;
        }
        // Numbers, booleans and fixed arrays of numbers own nothing, so zero bytes are their whole
        // initial state.
        default: std::memset(p, 0, m.bytes); return true;
    }
}

void finalizeMember(const Member &m, char *p, const DDS_TypeDeallocationParams_t &params) {
    // Plain strings and sequences are released whatever the parameters say. Pointer sequences and
    // optional members go only if their flag is set; otherwise the slot keeps its pointer and the
    // caller remains responsible for it.
    switch (m.kind) {
        case MemberKind::Nested: finalize(*m.nested, p, &params); break;
        case MemberKind::NestedArray:
            for (uint32_t i = 0; i < m.count; ++i) finalize(*m.nested, p + size_t(i) * m.nested->size, &params);
            break;
        case MemberKind::String: {
            char **s = reinterpret_cast<char **>(p);
            // The slot is set to null after the free, so finalizing the same sample again does not
            // free the string twice.
            DDS_String_free(*s);
            *s = nullptr;
            break;
        }
        case MemberKind::OptionalString:
            if (params.delete_optional_fields) {
                char **s = reinterpret_cast<char **>(p);
                DDS_String_free(*s);
                *s = nullptr;
            }
            break;
        case MemberKind::Sequence:
        case MemberKind::StringSequence:
            // Only sequences of structures take the parameters, as their elements may hold pointer
            // or optional members of their own. They must be set before finalize runs.
            if (m.seq->structElements) m.seq->setDeallocationParams(p, &params);
            m.seq->finalize(p);
            break;
        case MemberKind::PointerSequence:
            if (params.delete_pointer_members) seqPointerRelease(m, reinterpret_cast<void **>(p), params);
            break;
        case MemberKind::OptionalNested:
        case MemberKind::OptionalPointerSequence:
            if (params.delete_optional_fields) releaseOptional(m, reinterpret_cast<void **>(p));
            break;
        default: break;
    }
}

bool copyMember(const Member &m, char *dp, const char *sp) {
    // The destination must already be initialized: the string, sequence and optional cases read
    // its current pointers to reuse or free them.
    switch (m.kind) {
        case MemberKind::Nested: return copy(*m.nested, dp, sp);
        case MemberKind::NestedArray:
            for (uint32_t i = 0; i < m.count; ++i) {
                const size_t at = size_t(i) * m.nested->size;
                if (!copy(*m.nested, dp + at, sp + at)) return false;
            }
            return true;
        case MemberKind::String: {
            const char *from = *reinterpret_cast<const char *const *>(sp);
            // strlen leaves out the terminator, so with a bound of 3 "abc" passes and "abcd"
            // fails. The test runs before the destination is touched.
            if (from != nullptr && m.bound != 0 && std::strlen(from) > m.bound) return false;
            char **to = reinterpret_cast<char **>(dp);
            // DDS_String_replace also returns null for a null source, so the second test turns
            // that case into success, with the destination null as well.
            return DDS_String_replace(to, from) != nullptr || from == nullptr;
        }
        case MemberKind::OptionalString: {
            // An absent source leaves the destination absent too.
            const char *from = *reinterpret_cast<const char *const *>(sp);
            char **to = reinterpret_cast<char **>(dp);
            if (from == nullptr) {
                DDS_String_free(*to);
                *to = nullptr;
                return true;
            }
            return DDS_String_replace(to, from) != nullptr;
        }
        case MemberKind::Sequence:
        case MemberKind::StringSequence: return m.seq->copy(dp, sp);
        case MemberKind::PointerSequence: {
            void *to = *reinterpret_cast<void **>(dp);
            const void *from = *reinterpret_cast<const void *const *>(sp);
            // A missing record on either side fails the copy; unlike the optional case below, none
            // is created here.
            return to != nullptr && from != nullptr && m.seq->copy(to, from);
        }
        case MemberKind::OptionalNested:
        case MemberKind::OptionalPointerSequence: {
            // An absent source leaves the destination absent too.
            void **to = reinterpret_cast<void **>(dp);
            const void *from = *reinterpret_cast<const void *const *>(sp);
            if (from == nullptr) {
                releaseOptional(m, to);
                return true;
            }
            // A record already in the destination is reused, and one is created only if absent. If
            // the copy then fails, the new record stays in the slot, where finalize can release
            // it.
            if (*to == nullptr) *to = newOptionalValue(m, kAllocationDefault);
            if (*to == nullptr) return false;
            return m.kind == MemberKind::OptionalNested ? copy(*m.nested, *to, from) : m.seq->copy(*to, from);
        }
        // Only kinds without pointers may reach this raw copy; a new kind that owns memory needs
        // its own case, or two samples would free the same block.
        default: std::memcpy(dp, sp, m.bytes); return true;
    }
}

void printMember(const Member &m, const char *p, const char *name, uint32_t in) {
    switch (m.kind) {
        case MemberKind::Long: ZUVCdrType_printLong(p, name, in); break;
        case MemberKind::ULong: ZUVCdrType_printUnsignedLong(p, name, in); break;
        case MemberKind::LongLong: ZUVCdrType_printLongLong(p, name, in); break;
        case MemberKind::Boolean: ZUVCdrType_printBoolean(p, name, in); break;
        case MemberKind::OptionalNested: {
            const void *value = *reinterpret_cast<const void *const *>(p);
            if (value == nullptr) {
                // An absent member still gets a line, printed as a null string under its name.
                ZUVCdrType_printString(nullptr, name, in);
            } else {
                m.nested->print(value, name, in);
            }
            break;
        }
        case MemberKind::Octets: ZUVCdrType_printArray(p, m.count, 1, ZUVCdrType_printOctet, name, in); break;
        case MemberKind::ULongs: ZUVCdrType_printArray(p, m.count, 4, ZUVCdrType_printUnsignedLong, name, in); break;
        case MemberKind::Nested: m.nested->print(p, name, in); break;
        case MemberKind::NestedArray:
            ZUVCdrType_printArray(p, m.count, m.nested->size, m.nested->print, name, in);
            break;
        case MemberKind::String:
        case MemberKind::OptionalString:
            ZUVCdrType_printString(*reinterpret_cast<const char *const *>(p), name, in);
            break;
        case MemberKind::StringSequence: {
            const auto printElement = [](const void *e, const char *n, uint32_t i) {
                ZUVCdrType_printString(*static_cast<const char *const *>(e), n, i);
            };
            DDS_Long n = m.seq->length(p);
            const void *contiguous = m.seq->contiguous(p);
            ZUVCdrType_printArray(contiguous, uint32_t(contiguous != nullptr ? n : 0), m.seq->elementSize, printElement,
                                  name, in);
            break;
        }
        case MemberKind::Sequence:
        case MemberKind::PointerSequence:
        case MemberKind::OptionalPointerSequence: {
            // A plain sequence lies in the sample itself, while the other two kinds store a
            // pointer to it, which may be null.
            const void *seq = m.kind == MemberKind::Sequence ? p : *reinterpret_cast<const void *const *>(p);
            if (seq == nullptr) {
                ZUVCdrType_printString(nullptr, name, in);
                break;
            }
            ZUVCdrTypePrintFunction element = m.nested != nullptr ? m.nested->print : ZUVCdrType_printOctet;
            DDS_Long n = m.seq->length(seq);
            const void *contiguous = m.seq->contiguous(seq);
            // A sequence over separate elements has no contiguous buffer and is printed through
            // its pointer array. An empty one may have no buffer either, so the length test keeps
            // it on the plain array path with 0 elements.
            if (contiguous != nullptr || n == 0) {
                ZUVCdrType_printArray(contiguous, uint32_t(n), m.seq->elementSize, element, name, in);
            } else {
                ZUVCdrType_printPointerArray(m.seq->discontiguous(seq), uint32_t(n), element, name, in);
            }
            break;
        }
    }
}

// The branch a union's discriminator selects, or null.
const Member *selectedBranch(const TypeInfo &type, const void *sample) {
    DDS_Long d = 0;
    // The discriminator lies at the start of the sample. The first branch with an equal label
    // wins; with labels 1 and 2 and a value of 7 the result is null, which copy accepts and
    // printData shows as the discriminator alone.
    std::memcpy(&d, sample, sizeof d);
    for (uint32_t i = 0; i < type.memberCount; ++i) {
        if (type.members[i].label == d) return &type.members[i];
    }
    return nullptr;
}

}  // namespace

DDS_TypeCode *getTypeCode(const TypeInfo &type) {
    TypeState &st = *type.state;
    // Fast path without the lock: the acquire pairs with the release store at the end, so a thread
    // that sees the flag also sees the finished type code.
    if (st.typeCodeDone.load(std::memory_order_acquire)) return &st.tc;
    std::lock_guard<std::recursive_mutex> lock(completionMutex());
    // Another thread may have finished the work while this one waited. Relaxed order is enough,
    // because the mutex already orders the accesses.
    if (st.typeCodeDone.load(std::memory_order_relaxed)) return &st.tc;
    // The flag is set only at the end, so a request for this type from inside its own completion
    // would start over without end. A type table must therefore not contain itself, directly or
    // through its members.
    DDS_TypeCode &tc = st.tc;
    tc = DDS_TypeCode DDS_TYPECODE_STATIC_INITIALIZER(kindWord(type), 1);
    tc.name = text(type.typeCodeName);
    tc.annotations.allowed_data_representation_mask = 5;
    switch (type.kind) {
        // An alias has a single table entry, whose type becomes the content type.
        case TypeKind::Alias: tc.content_type = memberType(type, 0); break;
        case TypeKind::Enum:
            for (uint32_t i = 0; i < type.memberCount; ++i) describeEnumerator(type.members[i], st.members[i]);
            break;
        // A union's content type is its discriminator; its branches are then described like
        // structure members.
        case TypeKind::Union: tc.content_type = getTypeCode(*type.discriminator); [[fallthrough]];
        case TypeKind::Struct:
            for (uint32_t i = 0; i < type.memberCount; ++i) describeMember(type, i, st.members[i]);
            break;
    }
    if (type.kind != TypeKind::Alias) {
        tc.member_count = type.memberCount;
        tc.members = st.members;
    }
    if (type.kind != TypeKind::Enum) {
        // getSampleAccessInfo takes the completion lock again while it is held here, which only a
        // recursive mutex allows. Enumerations skip this block and get neither access info nor a
        // plugin.
        tc.sample_access_info = getSampleAccessInfo(type);
        st.plugin = ZUVXCdrTypePlugin{};
        st.plugin.initializeSample = type.initializeEx;
        st.plugin.finalizeSample = type.finalizeWReturn;
        tc.type_plugin = &st.plugin;
    }
    st.typeCodeDone.store(true, std::memory_order_release);
    return &tc;
}

ZUVXCdrSampleAccessInfo *getSampleAccessInfo(const TypeInfo &type) {
    TypeState &st = *type.state;
    if (st.saiDone.load(std::memory_order_acquire)) return &st.sai;
    std::lock_guard<std::recursive_mutex> lock(completionMutex());
    if (st.saiDone.load(std::memory_order_relaxed)) return &st.sai;
    const bool alias = type.kind == TypeKind::Alias;
    // An alias gets one entry at offset 0, because the wrapped value starts where the sample
    // starts.
    uint32_t entries = alias ? 1 : type.memberCount;
    for (uint32_t i = 0; i < entries; ++i) {
        st.access[i] = ZUVXCdrMemberAccessInfo{};
        st.access[i].bindingMemberValueOffset = alias ? 0 : type.members[i].offset;
    }
    st.sai = ZUVXCdrSampleAccessInfo{};
    st.sai.languageBinding = ZUV_XCDR_LANGUAGE_C;
    st.sai.sampleSize = type.size;
    st.sai.memberAccessInfos = st.access;
    st.saiDone.store(true, std::memory_order_release);
    return &st.sai;
}

bool initialize(const TypeInfo &type, void *sample, const DDS_TypeAllocationParams_t *params) {
    // A false result can leave the sample partly built: members before the failing one are set up,
    // later ones are not. createData and newOptionalValue therefore finalize the sample before
    // they free it.
    if (sample == nullptr || params == nullptr) return false;
    char *base = static_cast<char *>(sample);
    switch (type.kind) {
        // An enumeration starts at its first label, so with labels 5 and 6 the value is 5, not 0.
        case TypeKind::Enum: std::memcpy(base, &type.members[0].label, sizeof(DDS_Long)); return true;
        case TypeKind::Union:
            // The discriminator is written at offset 0 and starts at its own type's first
            // enumerator; the branches follow in the loop below.
            if (!initialize(*type.discriminator, base, params)) return false;
            break;
        default: break;
    }
    // A union keeps every branch ready: whichever _d selects is valid.
    for (uint32_t i = 0; i < type.memberCount; ++i) {
        if (!initializeMember(type.members[i], base + type.members[i].offset, *params)) return false;
    }
    return true;
}

void finalize(const TypeInfo &type, void *sample, const DDS_TypeDeallocationParams_t *params) {
    if (sample == nullptr || params == nullptr || type.kind == TypeKind::Enum) return;
    char *base = static_cast<char *>(sample);
    // For a union this releases every branch, not just the selected one, to match initialize,
    // which prepared them all.
    for (uint32_t i = 0; i < type.memberCount; ++i)
        finalizeMember(type.members[i], base + type.members[i].offset, *params);
}

void releaseOptionalMembers(const TypeInfo &type, void *sample) {
    if (sample == nullptr || type.kind == TypeKind::Enum) return;
    // Only this type's own members are visited, so optional members inside a nested structure
    // stay. The parameters are needed just for OptionalString, which isOptional leaves out and
    // finalizeMember frees.
    const DDS_TypeDeallocationParams_t params = {0, 1};
    for (uint32_t i = 0; i < type.memberCount; ++i) {
        const Member &m = type.members[i];
        if (isOptional(m)) releaseOptional(m, reinterpret_cast<void **>(static_cast<char *>(sample) + m.offset));
        if (m.kind == MemberKind::OptionalString) finalizeMember(m, static_cast<char *>(sample) + m.offset, params);
    }
}

bool copy(const TypeInfo &type, void *dst, const void *src) {
    if (dst == nullptr || src == nullptr) return false;
    char *d = static_cast<char *>(dst);
    const char *s = static_cast<const char *>(src);
    switch (type.kind) {
        case TypeKind::Enum: std::memcpy(d, s, sizeof(DDS_Long)); return true;
        case TypeKind::Union: {
            // The discriminator, then only the branch it selects.
            std::memcpy(d, s, sizeof(DDS_Long));
            const Member *b = selectedBranch(type, s);
            // A discriminator that matches no branch is a success: the value is copied and the
            // destination's branches keep what they held.
            return b == nullptr || copyMember(*b, d + b->offset, s + b->offset);
        }
        default:
            for (uint32_t i = 0; i < type.memberCount; ++i) {
                const Member &m = type.members[i];
                // The first failure stops the loop, so after a false result the destination mixes
                // new and old members. Its pointers remain owned by it, and finalize can still
                // release them.
                if (!copyMember(m, d + m.offset, s + m.offset)) return false;
            }
            return true;
    }
}

void *createData(const TypeInfo &type, const DDS_TypeAllocationParams_t *params) {
    if (params == nullptr) return nullptr;
    // New memory cannot be reset in place, so a request without allocate_memory is refused. The
    // message appears only if both log masks allow it.
    if (!params->allocate_memory) {
        if ((ZUVCdrLog_g_instrumentationMask & 0x2u) && (ZUVCdrLog_g_submoduleMask & 0x1u)) {
            ZUVLogMessage_printWithParams(
                -1, 0x2, ZUV_LOG_MODULE_CDR, __FILE__, __LINE__, "PluginSupport_create_data_w_params",
                ZUV_CDR_LOG_TYPE_OBJECT_NOT_ASSIGNABLE_ss, "alloc_params->allocate_memory", "false");
        }
        return nullptr;
    }
    void *sample = nullptr;
    if (!ZUVOsapiHeap_reallocateMemoryInternal(&sample, type.size, -1, 0, 0, "PluginSupport_create_data",
                                               ZUV_OSAPI_HEAP_KIND_STRUCTURE, type.nativeName)) {
        return nullptr;
    }
    if (!initialize(type, sample, params)) {
        DDS_TypeDeallocationParams_t d = {params->allocate_pointer_members, params->allocate_pointer_members};
        finalize(type, sample, &d);
        ZUVOsapiHeap_freeStructure(sample);
        return nullptr;
    }
    return sample;
}

void *createDataEx(const TypeInfo &type, bool allocatePointers) {
    // Memory allocation is fixed on, as createData refuses to work without it, and optional
    // members start absent.
    DDS_TypeAllocationParams_t p = {DDS_Boolean(allocatePointers), 0, 1};
    return createData(type, &p);
}

void destroyData(const TypeInfo &type, void *sample, const DDS_TypeDeallocationParams_t *params) {
    if (sample == nullptr) return;
    finalize(type, sample, params);
    // The record itself is freed too, so this is for samples from createData, not for ones
    // embedded in another object or on the stack.
    ZUVOsapiHeap_freeStructure(sample);
}

void printData(const TypeInfo &type, const void *sample, const char *desc, DDS_UnsignedLong indent) {
    // An enumeration prints as one number under the given name, without the preamble and indented
    // fields of a structure.
    if (type.kind == TypeKind::Enum) {
        ZUVCdrType_printLong(sample, desc, indent);
        return;
    }
    if (!ZUVCdrType_printPreamble(sample, desc, indent)) return;
    const char *base = static_cast<const char *>(sample);
    uint32_t in = indent + 1;
    if (type.kind == TypeKind::Union) {
        ZUVCdrType_printLong(base, "_d", in);
        if (const Member *b = selectedBranch(type, base)) {
            char name[128];
            // A selected branch x appears as _u.x. snprintf cuts a name that exceeds the buffer
            // and still terminates it.
            std::snprintf(name, sizeof name, "_u.%s", b->name);
            printMember(*b, base + b->offset, name, in);
        }
        return;
    }
    for (uint32_t i = 0; i < type.memberCount; ++i) {
        const Member &m = type.members[i];
        // The single member of an alias has no field name of its own, so an empty one is printed.
        printMember(m, base + m.offset, type.kind == TypeKind::Alias ? "" : m.name, in);
    }
}

ZUVXCdrInterpreterPrograms *getPrograms(const TypeInfo &type) {
    TypeState &st = *type.state;
    DDS_TypeCodeFactory *factory = DDS_TypeCodeFactory_get_instance();
    if (factory == nullptr) return nullptr;
    DDS_UnsignedLong generation = DDS_TypeCodeFactory_get_generationI();
    DDS_TypeCodeFactoryTypeCodeProgramsData *held = st.programs.load(std::memory_order_acquire);
    // A stored entry counts only while the factory's generation is the one it was fetched under;
    // after a factory is torn down the generation test makes this function fetch a new entry.
    if (held != nullptr && st.programsGeneration.load(std::memory_order_acquire) == generation) {
        return &held->programs;
    }
    std::lock_guard<std::mutex> lock(st.programsMutex);
    // Looked up again under the lock, since another thread may have fetched the entry in the
    // meantime; this keeps it to one reference per type.
    held = st.programs.load(std::memory_order_relaxed);
    if (held != nullptr && st.programsGeneration.load(std::memory_order_relaxed) == generation) {
        return &held->programs;
    }
    // One reference per type, kept for the life of the factory (a torn
    // down factory took the old entry with it).
    ZUVXCdrInterpreterProgramsGenerationProperty property = DDS_TYPE_PLUGIN_PROGRAM_PROPERTY_DEFAULT;
    property.flags[5] = 0;
    // getTypeCode may take the completion lock while programsMutex is held. Code that runs under
    // the completion lock must therefore not call getPrograms, or two threads could block each
    // other.
    held = DDS_TypeCodeFactory_assert_programs_in_global_list(factory, getTypeCode(type), &property, kProgramKinds);
    // A failure is not stored, so the next call tries again.
    if (held == nullptr) return nullptr;
    st.programsGeneration.store(generation, std::memory_order_release);
    st.programs.store(held, std::memory_order_release);
    return &held->programs;
}

namespace {

bool buildRecords(const TypeInfo &type, Records &r) {
    ZUVXCdrInterpreterPrograms *programs = getPrograms(type);
    if (programs == nullptr) return false;
    r.participant.programs = programs;
    r.endpoint.participantData = &r.participant;
    r.endpoint.programs = programs;
    return true;
}

}  // namespace

bool serialize(const TypeInfo &type, char *buffer, DDS_UnsignedLong *length, const void *sample,
               DDS_Short representation) {
    // length works both ways: it gives the buffer's capacity on entry and the bytes used on
    // return. With a null buffer only the size is computed, so a caller can ask first, allocate,
    // and then call again.
    if (length == nullptr || sample == nullptr) return false;
    Records r;
    if (!buildRecords(type, r)) return false;
    DDS_UnsignedShort id = DDS_TypeCode_get_native_encapsulation(getTypeCode(type), representation);
    // The value 0xffff marks a representation for which the type has no encapsulation, so nothing
    // is written.
    if (id == 0xffff) return false;
    if (buffer == nullptr) {
        *length = PRESTypePlugin_interpretedGetSerializedSampleSize(&r.endpoint, 1, id, 0, sample);
        // A size of 0 counts as failure.
        return *length != 0;
    }
    ZUVCdrStream stream;
    // The capacity must be read here, before the line after the serialisation overwrites it with
    // the position reached. That happens on failure too, so only the return value tells whether
    // the bytes are complete.
    ZUVCdrStream_init(&stream, buffer, *length);
    bool ok = PRESTypePlugin_interpretedSerialize(&r.endpoint, sample, &stream, 1, id, 1, nullptr) != 0;
    *length = ZUVCdrStream_getCurrentPositionOffset(&stream);
    return ok;
}

bool deserialize(const TypeInfo &type, void *sample, const char *buffer, DDS_UnsignedLong length) {
    if (sample == nullptr || buffer == nullptr) return false;
    Records r;
    if (!buildRecords(type, r)) return false;
    // The settings come from the process-wide compliance mask and are read anew on each call, so a
    // changed mask takes effect at the next one.
    ZUVXCdrInterpreter_settingsFromComplianceMask(ZUVXCdrInterpreter_getGlobalXtypeComplianceMask(),
                                                  r.endpoint.settings);
    ZUVCdrStream stream;
    // The cast only fits the stream's parameter type; this function uses the buffer as input.
    ZUVCdrStream_init(&stream, const_cast<char *>(buffer), length);
    return PRESTypePlugin_interpretedDeserialize(&r.endpoint, sample, &stream, 1, 1, nullptr) != 0;
}

bool deserializeKey(const TypeInfo &type, void *sample, ZUVCdrStream *stream, DDS_Boolean encapsulation,
                    DDS_Boolean key, void *qos) {
    Records r;
    // The stream is the caller's and is not set up here, so reading starts at its current
    // position.
    if (stream == nullptr || !buildRecords(type, r)) return false;
    ZUVXCdrInterpreter_settingsFromComplianceMask(ZUVXCdrInterpreter_getGlobalXtypeComplianceMask(),
                                                  r.endpoint.settings);
    return PRESTypePlugin_interpretedDeserializeKey(&r.endpoint, sample, stream, encapsulation, key, qos) != 0;
}

DDS_UnsignedLong maxSize(const TypeInfo &type, MaxSize which, DDS_Boolean includeEncapsulation,
                         DDS_UnsignedShort encapsulationId, DDS_UnsignedLong alignment) {
    Records r;
    // A result of 0 means that the programs could not be obtained.
    if (!buildRecords(type, r)) return 0;
    ZUVBoolean overflow = 0;
    DDS_UnsignedLong size = 0;
    switch (which) {
        case MaxSize::Sample:
            size = PRESTypePlugin_interpretedGetSerializedSampleMaxSize(&r.endpoint, &overflow, includeEncapsulation,
                                                                        encapsulationId, alignment);
            break;
        case MaxSize::Key:
            size = PRESTypePlugin_interpretedGetSerializedKeyMaxSize(&r.endpoint, &overflow, includeEncapsulation,
                                                                     encapsulationId, alignment);
            break;
        // The keyhash size takes no encapsulation or alignment, so those arguments have no effect
        // here.
        case MaxSize::KeyForKeyhash:
            (void)alignment;
            size = PRESTypePlugin_interpretedGetSerializedKeyMaxSizeForKeyhash(&r.endpoint, &overflow);
            break;
    }
    return overflow ? kOverflowSize : size;
}

DDS_ReturnCode_t dataToString(const TypeInfo &type, const void *sample, char *text, DDS_UnsignedLong *size,
                              const DDS_PrintFormatProperty *property) {
    // text is not checked here but handed on together with size.
    if (sample == nullptr || size == nullptr || property == nullptr) return DDS_RETCODE_BAD_PARAMETER;
    DDS_PrintFormat format;
    DDS_ReturnCode_t rc = DDS_PrintFormatProperty_to_print_format(property, &format);
    if (rc != DDS_RETCODE_OK) return rc;
    DDS_UnsignedLong length = 0;
    // The first pass has no buffer and yields only the length. The lambda below then fills the
    // buffer it is given, using the same representation so that both passes agree on the size.
    if (!serialize(type, nullptr, &length, sample, DDS_XCDR_DATA_REPRESENTATION)) return DDS_RETCODE_ERROR;
    return qolv::print::serializedSampleToString(
        getTypeCode(type), length,
        [&](char *buffer, DDS_UnsignedLong *n) {
            return serialize(type, buffer, n, sample, DDS_XCDR_DATA_REPRESENTATION);
        },
        text, size, format);
}

}  // namespace qolv::gen
