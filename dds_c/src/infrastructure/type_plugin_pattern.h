// The pattern of every generated type: a constant table describing the
// native record's members, and one implementation that turns the table
// into the type's static type code, sample-access information, interpreter
// plug-in record, initialize/finalize/copy operations and type plug-in.
//
// A type takes:
//   1. its member table (QOLV_GEN_* entries, QOLV_GEN_KEY for key members)
//      and a TypeInfo (QOLV_GEN_TYPE_INFO);
//   2. QOLV_GEN_DEFINE_TYPE(T, INFO) for the exported operations,
//      QOLV_GEN_DEFINE_CDR(T, INFO) for the serialising ones and
//      QOLV_GEN_DEFINE_PLUGIN(T, INFO) for its type plug-in record
//      (T##Plugin_new / T##Plugin_delete), which a participant registers.
//
// Program sets: the first serialising call of a type obtains its programs
// from the type-code factory's cache and the type keeps that one
// reference; it is obtained again only after the factory was torn down
// (its generation changed).  First-use completion is published with
// release stores and read with acquire loads.
#ifndef DDS_C_INFRASTRUCTURE_TYPE_PLUGIN_PATTERN_H
#define DDS_C_INFRASTRUCTURE_TYPE_PLUGIN_PATTERN_H

#include <atomic>
#include <cstdint>
#include <iterator>
#include <mutex>

#include "dds_c/dds_c_infrastructure_types.h"
#include "dds_c/dds_c_typecode_cache.h"
#include "qolvcore/cdr_print.h"
#include "qolvcore/pres_type_plugin.h"

namespace qolv::gen {

// The kind decides which other Member fields carry meaning: the array kinds read count, the
// embedded kinds read nested, and the sequence kinds read seq. Table macros paste these names
// after MemberKind::, so a renamed enumerator breaks each table that uses it. Nothing compares the
// kind with the C type of the field; a wrong kind still compiles and makes the generic code
// misread the bytes at that offset.
enum class MemberKind : uint8_t {
    Long,             // DDS_Long
    ULong,            // DDS_UnsignedLong
    LongLong,         // DDS_LongLong
    // One octet per element, so bytes and count are equal: a DDS_Octet[16] field gives bytes 16
    // and count 16.
    Octets,           // DDS_Octet[count]
    // Here bytes and count differ: a DDS_UnsignedLong[4] field gives bytes 16 and count 4. Loop
    // over count, not bytes.
    ULongs,           // DDS_UnsignedLong[count]
    // The nested record lies inside the outer one, so its address is the sample address plus
    // offset, with no pointer to load and no allocation of its own.
    Nested,           // an embedded generated type (structure, union or enumeration)
    // Elements are packed back to back, so element i starts at offset + i * nested->size. With a
    // 12-byte element and count 3, bytes is 36 and element 2 starts 24 bytes into the field.
    NestedArray,      // an array of count embedded generated types
    // The field holds only the pointer, so bytes is the size of a pointer and says nothing about
    // the length of the text. The limit on the text is bound.
    String,           // char *, owned
    Sequence,         // an embedded sequence record
    // The field must be loaded to reach the record, and only that loaded pointer may be given to
    // the SeqOps functions. For Sequence the address of the field itself is the record.
    PointerSequence,  // a pointer to a separately allocated sequence record
    Boolean,          // DDS_Boolean
    // Kept apart from String because a null pointer here is a legal value that means absent, and
    // it must stay distinct from an empty string.
    OptionalString,   // char *, owned; null when the member is absent
    // Its table macro leaves nested null, because the elements are plain strings and have no
    // TypeInfo to follow.
    StringSequence,   // an embedded DDS_StringSeq (owned strings)
    // Optional members held by pointer: null when absent.
    OptionalNested,           // a pointer to one embedded generated type
    // Null must be tested before any SeqOps call, since there is no record to pass while the
    // member is absent. An absent sequence is a different value from a present one of length zero.
    OptionalPointerSequence,  // a pointer to a sequence record
};

// What a generated type is: a structure (or an alias of its single member),
// a union of side-by-side branches after its discriminator, or an
// enumeration whose members are its enumerators.
enum class TypeKind : uint8_t { Struct, Alias, Union, Enum };
// QOLV_GEN_STRUCT_INFO and QOLV_GEN_UNION_INFO paste these names, so they can select any of the
// three. QOLV_GEN_TYPE_INFO can only yield Final or Appendable, and QOLV_GEN_ENUM_INFO fixes
// Final.
enum class Extensibility : uint8_t { Final, Appendable, Mutable };

// The operations of one sequence instance with the element type erased
// (every instance shares the record layout).
struct SeqOps {
    // As with the other operations here, the argument is the address of the sequence record, not
    // of its elements. For a member held by pointer that is the value stored in the field, not the
    // address of the field. The void pointer is cast straight to the sequence type, so a record of
    // another type goes unnoticed.
    DDS_Boolean (*initialize)(void *);
    DDS_Boolean (*finalize)(void *);
    // Destination first, source second. The typed copy function returns a pointer, and the wrapper
    // reduces it to a bool: null becomes false. That is why this entry returns bool while its
    // neighbours pass on a DDS_Boolean.
    bool (*copy)(void *, const void *);
    DDS_Boolean (*setLength)(void *, DDS_Long);
    DDS_Boolean (*setMaximum)(void *, DDS_Long);
    DDS_Boolean (*setAbsoluteMaximum)(void *, DDS_Long);
    DDS_Boolean (*setAllocationParams)(void *, const DDS_TypeAllocationParams_t *);
    DDS_Boolean (*setDeallocationParams)(void *, const DDS_TypeDeallocationParams_t *);
    DDS_Long (*length)(const void *);
    // Takes a const record but returns a writable pointer, so the caller has to respect constness
    // itself. Element i lies at i * elementSize bytes from the result: with elementSize 12,
    // element 3 is at byte 36.
    void *(*contiguous)(const void *);
    // The result is an array of element pointers, so entry i is loaded, not computed from
    // elementSize. Code that walks a sequence has to allow for this layout as well as the
    // contiguous one.
    void **(*discontiguous)(const void *);
    // Taken with sizeof from the SEQ##_Element type, so it includes tail padding and is the true
    // stride of a contiguous buffer.
    uint32_t elementSize;
    // Given by hand in QOLV_GEN_SEQ_OPS and not checked against the element type. It has to agree
    // with the member entry: true goes with a nested TypeInfo for the elements, false with
    // elements that have none.
    bool structElements;
    // Built by the preprocessor from the macro argument, so DDS_StringSeq gives "struct
    // DDS_StringSeq". It is a string literal, which lives as long as the program and must not be
    // freed.
    const char *recordTypeName;  // heap type name of a pointer member's record
};

// Fills SeqOps by position, so the order must follow the struct. Swapping entries with the same
// signature, such as setLength and setMaximum, would compile and call the wrong function. The
// lambdas capture nothing, which is what lets them convert to plain function pointers. SEQ is
// pasted into names, so it must be a single identifier whose SEQ##_ functions are already
// declared. Member tables keep the address of the result, so store it in an object of static
// lifetime.
#define QOLV_GEN_SEQ_OPS(SEQ, STRUCT_ELEMENTS)                                                                  \
    ::qolv::gen::SeqOps {                                                                                       \
        [](void *s) { return SEQ##_initialize(static_cast<SEQ *>(s)); },                                        \
            [](void *s) { return SEQ##_finalize(static_cast<SEQ *>(s)); },                                      \
            [](void *d, const void *s) {                                                                        \
                return SEQ##_copy(static_cast<SEQ *>(d), static_cast<const SEQ *>(s)) != nullptr;               \
            },                                                                                                  \
            [](void *s, DDS_Long n) { return SEQ##_set_length(static_cast<SEQ *>(s), n); },                     \
            [](void *s, DDS_Long n) { return SEQ##_set_maximum(static_cast<SEQ *>(s), n); },                    \
            [](void *s, DDS_Long n) { return SEQ##_set_absolute_maximum(static_cast<SEQ *>(s), n); },           \
            [](void *s, const DDS_TypeAllocationParams_t *p) {                                                  \
                return SEQ##_set_element_allocation_params(static_cast<SEQ *>(s), p);                           \
            },                                                                                                  \
            [](void *s, const DDS_TypeDeallocationParams_t *p) {                                                \
                return SEQ##_set_element_deallocation_params(static_cast<SEQ *>(s), p);                         \
            },                                                                                                  \
            [](const void *s) { return SEQ##_get_length(static_cast<const SEQ *>(s)); },                        \
            [](const void *s) -> void * { return SEQ##_get_contiguous_bufferI(static_cast<const SEQ *>(s)); },  \
            [](const void *s) -> void ** {                                                                      \
                return reinterpret_cast<void **>(SEQ##_get_discontiguous_bufferI(static_cast<const SEQ *>(s))); \
            },                                                                                                  \
            uint32_t(sizeof(SEQ##_Element)), (STRUCT_ELEMENTS), "struct " #SEQ                                  \
    }

// Declared early because the two records refer to each other: a Member points to the TypeInfo of
// its nested type, and a TypeInfo points to its Member table.
struct TypeInfo;

// One row of a type's table. The macros below fill it by position and stop early, relying on the
// default values of the trailing fields. Reordering fields or inserting one in the middle
// therefore shifts values in each macro, sometimes without a compile error; a new field belongs at
// the end with a default.
struct Member {
    // Made from the field's own identifier by the macros, so renaming a C field also renames the
    // member as the type describes it.
    const char *name;
    MemberKind kind;
    // Counted from the start of the outermost record named in the macro. For a union branch that
    // includes the position of _u: if _u starts at 8 and the branch lies 4 bytes into it, offset
    // is 12.
    uint32_t offset;
    // This is the size of the field, not of what it points to. Strings, PointerSequence and both
    // pointer-held optional kinds give the size of one pointer.
    uint32_t bytes;          // native size of the member
    // Zero for members that are not arrays, not one. Using it as a multiplier without looking at
    // kind first would make a scalar member vanish.
    uint32_t count;          // array length
    // Also set for OptionalNested, where it describes the record behind the pointer. Null for
    // primitives, strings and sequences of primitives, so test it before following it.
    const TypeInfo *nested;  // Nested and NestedArray, or the element type of a struct sequence
    // Null for kinds that are not sequences. The record is shared by reference, and several
    // members with the same sequence type may point to one SeqOps.
    const SeqOps *seq;       // sequences
    // Among the table macros, QOLV_GEN_KEY and QOLV_GEN_NESTED_KEY set this; the others leave it
    // false. A single key member is enough to make keyKind report a keyed type.
    bool key = false;        // a key member
    // Only QOLV_GEN_BOUNDED_STRING and QOLV_GEN_BRANCH can set it. Entries from the other macros
    // keep 0, so their strings and sequences count as unbounded.
    uint32_t bound = 0;      // strings: most characters; sequences: most elements (0: unbounded)
    // QOLV_GEN_BRANCH is the macro that takes an explicit id; the others leave -1. With -1 the id
    // follows the row's place in the table, so inserting or moving a row changes the ids of the
    // rows after it and what peers see on the wire.
    int32_t id = -1;         // member id on the wire (-1: its position)
    // Zero is also a valid label, so the value means nothing unless the owning type is a union or
    // an enumeration. A row holds one label, so it can express only one discriminator value per
    // branch.
    int32_t label = 0;       // union branches: the discriminator that selects it; enumerators: the value
};

// For members that need no count, nested type or sequence operations, such as the integers,
// Boolean and an unbounded String. With a DDS_Long a followed by a DDS_LongLong b aligned to 8,
// the row for b gets offset 8 and bytes 8. The null pointer inside sizeof is never evaluated, so
// nothing is dereferenced.
#define QOLV_GEN_MEMBER(T, FIELD, KIND)                                                                            \
    ::qolv::gen::Member {                                                                                          \
#FIELD, ::qolv::gen::MemberKind::KIND, uint32_t(offsetof(T, FIELD)), uint32_t(sizeof(((T *)0)->FIELD)), 0, \
            nullptr, nullptr                                                                                       \
    }
// Same as QOLV_GEN_MEMBER with one more initializer, the key flag. A String entered this way is
// unbounded, because bound comes after key and keeps its default.
#define QOLV_GEN_KEY(T, FIELD, KIND)                                                                               \
    ::qolv::gen::Member {                                                                                          \
#FIELD, ::qolv::gen::MemberKind::KIND, uint32_t(offsetof(T, FIELD)), uint32_t(sizeof(((T *)0)->FIELD)), 0, \
            nullptr, nullptr, true                                                                                 \
    }
// For Octets and ULongs. bytes comes from the field but COUNT is typed by hand, so the two can
// drift apart when the array is resized; change COUNT with the declaration. Arrays of generated
// types need QOLV_GEN_NESTED_ARRAY, since nested is null here.
#define QOLV_GEN_ARRAY(T, FIELD, KIND, COUNT)                                                                   \
    ::qolv::gen::Member {                                                                                       \
#FIELD, ::qolv::gen::MemberKind::KIND, uint32_t(offsetof(T, FIELD)), uint32_t(sizeof(((T *)0)->FIELD)), \
            (COUNT), nullptr, nullptr                                                                           \
    }
// INFO is the TypeInfo object itself, not a pointer; the macro takes its address. It must have
// static lifetime and be declared before the table. FIELD may be a structure, union or
// enumeration, because the nested TypeInfo carries its own kind.
#define QOLV_GEN_NESTED(T, FIELD, INFO)                                                                              \
    ::qolv::gen::Member {                                                                                            \
#FIELD, ::qolv::gen::MemberKind::Nested, uint32_t(offsetof(T, FIELD)), uint32_t(sizeof(((T *)0)->FIELD)), 0, \
            &(INFO), nullptr                                                                                         \
    }
// The key flag is set on the outer row only. The nested type's table is shared with its other
// users and is not changed.
#define QOLV_GEN_NESTED_KEY(T, FIELD, INFO)                                                                          \
    ::qolv::gen::Member {                                                                                            \
#FIELD, ::qolv::gen::MemberKind::Nested, uint32_t(offsetof(T, FIELD)), uint32_t(sizeof(((T *)0)->FIELD)), 0, \
            &(INFO), nullptr, true                                                                                   \
    }
// bytes spans the whole array while INFO describes one element, so bytes must equal COUNT *
// INFO.size. A mismatch means that COUNT or INFO does not fit the field.
#define QOLV_GEN_NESTED_ARRAY(T, FIELD, INFO, COUNT)                                                                   \
    ::qolv::gen::Member {                                                                                              \
#FIELD, ::qolv::gen::MemberKind::NestedArray, uint32_t(offsetof(T, FIELD)), uint32_t(sizeof(((T *)0)->FIELD)), \
            (COUNT), &(INFO), nullptr                                                                                  \
    }
// The key flag is written out as false only because bound follows it and initializers cannot be
// skipped. Passing a BOUND of 0 makes the string unbounded rather than empty.
#define QOLV_GEN_BOUNDED_STRING(T, FIELD, BOUND)                                                                     \
    ::qolv::gen::Member {                                                                                            \
#FIELD, ::qolv::gen::MemberKind::String, uint32_t(offsetof(T, FIELD)), uint32_t(sizeof(((T *)0)->FIELD)), 0, \
            nullptr, nullptr, false, (BOUND)                                                                         \
    }
// An optional string: null is absent on the wire and in the record.
#define QOLV_GEN_OPTIONAL_STRING(T, FIELD)                                             \
    ::qolv::gen::Member {                                                              \
#FIELD, ::qolv::gen::MemberKind::OptionalString, uint32_t(offsetof(T, FIELD)), \
            uint32_t(sizeof(((T *)0)->FIELD)), 0, nullptr, nullptr                     \
    }
// A DDS_StringSeq of unbounded strings; OPS from QOLV_GEN_SEQ_OPS(DDS_StringSeq, false).
#define QOLV_GEN_STRING_SEQUENCE(T, FIELD, OPS)                                        \
    ::qolv::gen::Member {                                                              \
#FIELD, ::qolv::gen::MemberKind::StringSequence, uint32_t(offsetof(T, FIELD)), \
            uint32_t(sizeof(((T *)0)->FIELD)), 0, nullptr, &(OPS)                      \
    }
// KIND is Sequence for an embedded record or PointerSequence for a field that points to one.
// ELEMENT_INFO is passed as a pointer, so write &X_info for generated elements and nullptr for
// primitive ones. OPS is passed as the object and its address is taken here. Mixing up the two
// forms fails to compile.
#define QOLV_GEN_SEQUENCE(T, FIELD, KIND, ELEMENT_INFO, OPS)                                                       \
    ::qolv::gen::Member {                                                                                          \
#FIELD, ::qolv::gen::MemberKind::KIND, uint32_t(offsetof(T, FIELD)), uint32_t(sizeof(((T *)0)->FIELD)), 0, \
            (ELEMENT_INFO), &(OPS)                                                                                 \
    }
// An optional member held by pointer (null when absent): one generated
// type (INFO), or a sequence record (element ELEMENT_INFO, OPS).
#define QOLV_GEN_OPTIONAL_NESTED(T, FIELD, INFO)                                       \
    ::qolv::gen::Member {                                                              \
#FIELD, ::qolv::gen::MemberKind::OptionalNested, uint32_t(offsetof(T, FIELD)), \
            uint32_t(sizeof(((T *)0)->FIELD)), 0, &(INFO), nullptr                     \
    }
// The kind is fixed here, but the arguments follow QOLV_GEN_SEQUENCE: ELEMENT_INFO is a pointer
// that may be null, and OPS is an object. This differs from QOLV_GEN_OPTIONAL_NESTED, which takes
// its INFO as an object.
#define QOLV_GEN_OPTIONAL_SEQUENCE(T, FIELD, ELEMENT_INFO, OPS)                                 \
    ::qolv::gen::Member {                                                                       \
#FIELD, ::qolv::gen::MemberKind::OptionalPointerSequence, uint32_t(offsetof(T, FIELD)), \
            uint32_t(sizeof(((T *)0)->FIELD)), 0, (ELEMENT_INFO), &(OPS)                        \
    }
// A union branch of union record T (its members side by side in T::_u),
// selected by LABEL, with member id ID; NESTED and OPS as for members.
#define QOLV_GEN_BRANCH(T, NAME, KIND, NESTED, OPS, BOUND, LABEL, ID)                                                 \
    ::qolv::gen::Member {                                                                                             \
#NAME, ::qolv::gen::MemberKind::KIND, uint32_t(offsetof(T, _u.NAME)), uint32_t(sizeof(((T *)0)->_u.NAME)), 0, \
            (NESTED), (OPS), false, (BOUND), (ID), (LABEL)                                                            \
    }
// An enumerator of an enumeration.
#define QOLV_GEN_ENUMERATOR(NAME, VALUE) \
    ::qolv::gen::Member { #NAME, ::qolv::gen::MemberKind::Long, 0, 4, 0, nullptr, nullptr, false, 0, -1, (VALUE) }

// The process-wide records of one type, completed on first use; the three
// arrays have one entry per member.
struct TypeState {
    // Only stores the three pointers; it neither allocates nor copies. The arrays must outlive the
    // state, which holds in QOLV_GEN_INFO because it defines them as statics just before it. Each
    // must have as many entries as the member table, which the macro ensures by sizing them all
    // with std::size(MEMBERS).
    TypeState(DDS_TypeCode *anonymousCodes, DDS_TypeCodeMember *memberRecords, ZUVXCdrMemberAccessInfo *accessInfos)
        : anonymous(anonymousCodes), members(memberRecords), access(accessInfos) {}
    // The type's TypeInfo points to this exact object. A copy would be a second set of records and
    // flags that no TypeInfo refers to, and its program pointer would duplicate a reference that
    // was obtained only once.
    TypeState(const TypeState &) = delete;
    TypeState &operator=(const TypeState &) = delete;

    // Starts zeroed and holds nothing usable until typeCodeDone has been read as true.
    DDS_TypeCode tc{};
    DDS_TypeCode *anonymous;
    DDS_TypeCodeMember *members;
    ZUVXCdrMemberAccessInfo *access;
    ZUVXCdrSampleAccessInfo sai{};
    // T##_get_type_plugin_info returns the address of this record directly, with no first-use
    // step. The getters for the type code and the sample-access information go through generic
    // functions instead.
    ZUVXCdrTypePlugin plugin{};
    // Must be set only after the last write to the type code records. A reader that sees true
    // through an acquire load then also sees those writes; with relaxed ordering it could see the
    // flag and a half-filled record.
    std::atomic<bool> typeCodeDone{false};
    // Separate from typeCodeDone because the two records are requested through different
    // functions, so one may be complete while the other is not.
    std::atomic<bool> saiDone{false};
    std::mutex programsMutex;
    // Null means that no programs have been obtained yet. A non-null value is not enough to use
    // it: programsGeneration must also match the factory's current generation, because programs
    // from a factory since torn down are gone.
    std::atomic<DDS_TypeCodeFactoryTypeCodeProgramsData *> programs{nullptr};
    // The factory generation under which programs was obtained. If that was 3 and the factory now
    // reports 4, the stored pointer is stale and the programs must be obtained again. The initial
    // 0 carries no information while programs is still null.
    std::atomic<DDS_UnsignedLong> programsGeneration{0};
};

// The constant half of a type's description; whatever changes at run time is in TypeState. Generic
// functions take only this record and a void pointer to the sample, then walk members and follow
// nested into further TypeInfos, so one implementation serves each type. QOLV_GEN_INFO fills it by
// position, so the field order is fixed by that macro.
struct TypeInfo {
    const char *typeCodeName;  // "DDS::GUID_t"
    // Derived from the macro argument T, so it always matches the C type name, whereas
    // typeCodeName is typed by hand and follows the naming of the type code.
    const char *nativeName;    // "DDS_GUID_t": heap type name of a created sample
    // sizeof the whole native record, padding included, which makes it the stride between elements
    // when the type is used in an array.
    uint32_t size;
    // Tells how to read the member table. Rows of a union are alternatives chosen by label; rows
    // of an enumeration are not fields at all, and their offset 0 and bytes 4 are the same in each
    // row.
    TypeKind kind;
    Extensibility extensibility;
    // Borrowed, not owned. QOLV_GEN_INFO applies std::size to the name it is given, so that must
    // be a real array in scope; a pointer would not compile. Since an array cannot have zero
    // length, a type described this way has at least one row.
    const Member *members;  // members, branches or enumerators
    // The arrays in TypeState are sized from the same table, so an index below memberCount is
    // valid in all of them.
    uint32_t memberCount;
    // A non-const pointer inside a const record: this is how functions that receive a const
    // TypeInfo can still complete the first-use records.
    TypeState *state;
    // Calls the type's own T##_initialize_ex, which builds allocation parameters and returns to
    // the generic initialize with the same TypeInfo. The flags are pointers, then memory. Each is
    // normalised with != 0, so any non-zero value counts as true.
    ZUVBoolean (*initializeEx)(void *, ZUVBoolean, ZUVBoolean);
    // The result carries no information: finalizing returns void underneath, and both the
    // structure and the enumeration versions answer true unconditionally. It exists to fit a
    // callback type that needs a return value.
    ZUVBoolean (*finalizeWReturn)(void *);
    ZUVCdrTypePrintFunction print;
    // The discriminator has no row in members, which lists only the branches, so code that walks a
    // union must handle _d separately. Null for the other type kinds, as their info macros pass
    // nullptr.
    const TypeInfo *discriminator = nullptr;  // unions: the enumeration of _d
};

// The static records of type T and the info that describes it (T##_state
// and T##_info).
#define QOLV_GEN_INFO(T, TCNAME, KIND, EXTENSIBILITY, MEMBERS, DISCRIMINATOR)             \
    DDS_TypeCode T##_anonymous[std::size(MEMBERS)]{};                                     \
    DDS_TypeCodeMember T##_tc_members[std::size(MEMBERS)]{};                              \
    ZUVXCdrMemberAccessInfo T##_access[std::size(MEMBERS)]{};                             \
    ::qolv::gen::TypeState T##_state{T##_anonymous, T##_tc_members, T##_access};          \
    const ::qolv::gen::TypeInfo T##_info = {                                              \
        TCNAME,                                                                           \
        #T,                                                                               \
        uint32_t(sizeof(T)),                                                              \
        (KIND),                                                                           \
        (EXTENSIBILITY),                                                                  \
        MEMBERS,                                                                          \
        uint32_t(std::size(MEMBERS)),                                                     \
        &T##_state,                                                                       \
        [](void *s, ZUVBoolean pointers, ZUVBoolean memory) -> ZUVBoolean {               \
            return T##_initialize_ex(static_cast<T *>(s), pointers != 0, memory != 0);    \
        },                                                                                \
        [](void *s) -> ZUVBoolean { return T##_finalize_w_return(static_cast<T *>(s)); }, \
        [](const void *s, const char *name, uint32_t indent) {                            \
            T##PluginSupport_print_data(static_cast<const T *>(s), name, indent);         \
        },                                                                                \
        (DISCRIMINATOR)}

// A structure, final or appendable, or (ALIAS) an alias of its single
// member.
#define QOLV_GEN_TYPE_INFO(T, TCNAME, FINAL, ALIAS, MEMBERS)                                                     \
    QOLV_GEN_INFO(T, TCNAME, (ALIAS) ? ::qolv::gen::TypeKind::Alias : ::qolv::gen::TypeKind::Struct,             \
                  (FINAL) ? ::qolv::gen::Extensibility::Final : ::qolv::gen::Extensibility::Appendable, MEMBERS, \
                  nullptr)
// A structure of the given extensibility (Final, Appendable, Mutable).
#define QOLV_GEN_STRUCT_INFO(T, TCNAME, EXTENSIBILITY, MEMBERS) \
    QOLV_GEN_INFO(T, TCNAME, ::qolv::gen::TypeKind::Struct, ::qolv::gen::Extensibility::EXTENSIBILITY, MEMBERS, nullptr)
// A union whose discriminator _d is the enumeration DISCRIMINATOR_INFO.
#define QOLV_GEN_UNION_INFO(T, TCNAME, EXTENSIBILITY, DISCRIMINATOR_INFO, BRANCHES)                             \
    QOLV_GEN_INFO(T, TCNAME, ::qolv::gen::TypeKind::Union, ::qolv::gen::Extensibility::EXTENSIBILITY, BRANCHES, \
                  &(DISCRIMINATOR_INFO))
// An enumeration (its members from QOLV_GEN_ENUMERATOR).
#define QOLV_GEN_ENUM_INFO(T, TCNAME, ENUMERATORS) \
    QOLV_GEN_INFO(T, TCNAME, ::qolv::gen::TypeKind::Enum, ::qolv::gen::Extensibility::Final, ENUMERATORS, nullptr)

// ---- generic operations (type_plugin_pattern.cpp) -------------------------------
DDS_TypeCode *getTypeCode(const TypeInfo &type);
// Returns a process-wide record that belongs to the type, so the caller must not free it.
ZUVXCdrSampleAccessInfo *getSampleAccessInfo(const TypeInfo &type);
// Works in place on storage the caller provides and reports failure as false. T##_initialize_ex
// passes {pointers, 0, memory}, so the middle setting, for optional members, is off on that path
// and on T##_initialize.
bool initialize(const TypeInfo &type, void *sample, const DDS_TypeAllocationParams_t *params);
// Releases what the sample owns but not the sample itself, so it suits records on the stack or
// inside others. A sample from createData or createDataEx has to end in destroyData instead.
void finalize(const TypeInfo &type, void *sample, const DDS_TypeDeallocationParams_t *params);
// Releases the optional members alone (they become absent).
void releaseOptionalMembers(const TypeInfo &type, void *sample);
// Destination first. The result must be checked, because T##_copy, the copy_data function and the
// plug-in's copy_sample all pass it on as their only sign of failure.
bool copy(const TypeInfo &type, void *dst, const void *src);
void *createData(const TypeInfo &type, const DDS_TypeAllocationParams_t *params);
// Takes one flag where createData takes a full parameter record. T##PluginSupport_create_data
// comes through here with the flag set, and so does the key holder created without arguments.
void *createDataEx(const TypeInfo &type, bool allocatePointers);
// The counterpart of both create functions. T##PluginSupport_destroy_data_ex passes {pointers, 1},
// so optional members are released even when the caller asks to keep the pointers.
void destroyData(const TypeInfo &type, void *sample, const DDS_TypeDeallocationParams_t *params);
void printData(const TypeInfo &type, const void *sample, const char *desc, DDS_UnsignedLong indent);
// The type keeps the only reference to the programs, so the caller borrows the result and must not
// return it to the cache. A pointer kept across a teardown of the factory is stale; call this
// again instead of storing it.
ZUVXCdrInterpreterPrograms *getPrograms(const TypeInfo &type);
// length is passed by address, unlike in deserialize, because the size is reported back through
// it. The variant without a representation argument passes DDS_AUTO_DATA_REPRESENTATION.
bool serialize(const TypeInfo &type, char *buffer, DDS_UnsignedLong *length, const void *sample,
               DDS_Short representation);
// Fills a record that the caller already has; it does not create one. length is the number of
// bytes available in buffer and is passed by value.
bool deserialize(const TypeInfo &type, void *sample, const char *buffer, DDS_UnsignedLong length);
// sample can be null: the plug-in entry receives a T ** and passes null when that pointer is null,
// so the implementation must test before writing. The entry ignores its endpoint argument and its
// DDS_Boolean pointer, so the returned value is the only result a caller gets.
bool deserializeKey(const TypeInfo &type, void *sample, ZUVCdrStream *stream, DDS_Boolean encapsulation,
                    DDS_Boolean key, void *qos);
// Selects which members count. KeyForKeyhash is apart from Key because its plug-in entry has no
// encapsulation argument and always passes 0 for it.
enum class MaxSize { Sample, Key, KeyForKeyhash };
// alignment is the position where the value starts, since padding depends on it. Enumerations skip
// this function and compute the size inline: at position 6 the result is 2 bytes of padding plus
// 4, so 6; at position 8 it is 4. With encapsulation it is a flat 8, a 4-byte header and the
// value, whatever the position.
DDS_UnsignedLong maxSize(const TypeInfo &type, MaxSize which, DDS_Boolean includeEncapsulation,
                         DDS_UnsignedShort encapsulationId, DDS_UnsignedLong alignment);
// Returns a DDS return code, where zero means success, so do not test it like the bool results of
// its neighbours.
DDS_ReturnCode_t dataToString(const TypeInfo &type, const void *sample, char *text, DDS_UnsignedLong *size,
                              const DDS_PrintFormatProperty *property);

// ---- the type plug-in (type_plugin_record.cpp) ------------------------------------
// PRES_TYPEPLUGIN_USER_KEY when a member is a key, else PRES_TYPEPLUGIN_NO_KEY.
DDS_Long keyKind(const TypeInfo &type);
// Participant data whose interpreter records hold the type's programs and
// the type itself (userData).
PRESTypePluginParticipantData onParticipantAttached(const TypeInfo &type, const PRESTypePluginParticipantInfo *info);
// A new record for the type (null when it cannot be allocated); the two
// per-type entries come from the type's own functions.
PRESTypePlugin *newPlugin(const TypeInfo &type, PRESTypePluginOnParticipantAttachedCallback attach,
                          PRESTypePluginGetKeyKindFunction getKeyKind);
// Takes no TypeInfo, so the same function ends records made by newPlugin for any type.
// T##Plugin_delete passes its argument through without a null test.
void deletePlugin(PRESTypePlugin *plugin);

// The same settings that T##_initialize builds: pointers and memory allocated, optional members
// left out. Being inline, it is one object shared by all files that include the header.
inline const DDS_TypeAllocationParams_t kAllocationDefault = {1, 0, 1};
// Releases both pointers and optional members, matching what T##_finalize and
// T##PluginSupport_destroy_data pass. Optional members are released here although
// kAllocationDefault does not create them, because the application may have set them since.
inline const DDS_TypeDeallocationParams_t kDeallocationDefault = {1, 1};

}  // namespace qolv::gen

// The exported operations of generated type T described by INFO.
#define QOLV_GEN_DEFINE_TYPE(T, INFO)                                                                              \
    extern "C" {                                                                                                   \
    DDS_TypeCode *T##_get_typecode(void) { return ::qolv::gen::getTypeCode(INFO); }                                \
    ZUVXCdrSampleAccessInfo *T##_get_sample_access_info(void) { return ::qolv::gen::getSampleAccessInfo(INFO); }   \
    ZUVXCdrTypePlugin *T##_get_type_plugin_info(void) { return &(INFO).state->plugin; }                            \
    DDS_Boolean T##_initialize_w_params(T *s, const DDS_TypeAllocationParams_t *p) {                               \
        return ::qolv::gen::initialize(INFO, s, p) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;                         \
    }                                                                                                              \
    DDS_Boolean T##_initialize_ex(T *s, DDS_Boolean pointers, DDS_Boolean memory) {                                \
        DDS_TypeAllocationParams_t p = {pointers, 0, memory};                                                      \
        return T##_initialize_w_params(s, &p);                                                                     \
    }                                                                                                              \
    DDS_Boolean T##_initialize(T *s) { return T##_initialize_ex(s, 1, 1); }                                        \
    void T##_finalize_w_params(T *s, const DDS_TypeDeallocationParams_t *p) { ::qolv::gen::finalize(INFO, s, p); } \
    void T##_finalize_ex(T *s, DDS_Boolean pointers) {                                                             \
        DDS_TypeDeallocationParams_t p = {pointers, 1};                                                            \
        T##_finalize_w_params(s, &p);                                                                              \
    }                                                                                                              \
    void T##_finalize(T *s) { T##_finalize_ex(s, 1); }                                                             \
    DDS_Boolean T##_finalize_w_return(T *s) {                                                                      \
        T##_finalize(s);                                                                                           \
        return DDS_BOOLEAN_TRUE;                                                                                   \
    }                                                                                                              \
    void T##_finalize_optional_members(T *s, DDS_Boolean) { ::qolv::gen::releaseOptionalMembers(INFO, s); }        \
    DDS_Boolean T##_copy(T *d, const T *s) {                                                                       \
        return ::qolv::gen::copy(INFO, d, s) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;                               \
    }                                                                                                              \
    T *T##PluginSupport_create_data_w_params(const DDS_TypeAllocationParams_t *p) {                                \
        return static_cast<T *>(::qolv::gen::createData(INFO, p));                                                 \
    }                                                                                                              \
    T *T##PluginSupport_create_data_ex(DDS_Boolean pointers) {                                                     \
        return static_cast<T *>(::qolv::gen::createDataEx(INFO, pointers != 0));                                   \
    }                                                                                                              \
    T *T##PluginSupport_create_data(void) { return T##PluginSupport_create_data_ex(1); }                           \
    void T##PluginSupport_destroy_data_w_params(T *s, const DDS_TypeDeallocationParams_t *p) {                     \
        ::qolv::gen::destroyData(INFO, s, p);                                                                      \
    }                                                                                                              \
    void T##PluginSupport_destroy_data_ex(T *s, DDS_Boolean pointers) {                                            \
        DDS_TypeDeallocationParams_t p = {pointers, 1};                                                            \
        ::qolv::gen::destroyData(INFO, s, &p);                                                                     \
    }                                                                                                              \
    void T##PluginSupport_destroy_data(T *s) { T##PluginSupport_destroy_data_ex(s, 1); }                           \
    DDS_Boolean T##PluginSupport_copy_data(T *d, const T *s) { return T##_copy(d, s); }                            \
    void T##PluginSupport_print_data(const T *s, const char *desc, DDS_UnsignedLong indent) {                      \
        ::qolv::gen::printData(INFO, s, desc, indent);                                                             \
    }                                                                                                              \
    DDS_Boolean T##Plugin_copy_sample(void *, T *d, const T *s) { return T##_copy(d, s); }                         \
    DDS_Long T##Plugin_get_key_kind(void) { return ::qolv::gen::keyKind(INFO); }                                   \
    DDS_UnsignedLong T##Plugin_get_serialized_sample_max_size(void *, DDS_Boolean inc, DDS_UnsignedShort id,       \
                                                              DDS_UnsignedLong align) {                            \
        return ::qolv::gen::maxSize(INFO, ::qolv::gen::MaxSize::Sample, inc, id, align);                           \
    }                                                                                                              \
    DDS_UnsignedLong T##Plugin_get_serialized_key_max_size(void *, DDS_Boolean inc, DDS_UnsignedShort id,          \
                                                           DDS_UnsignedLong align) {                               \
        return ::qolv::gen::maxSize(INFO, ::qolv::gen::MaxSize::Key, inc, id, align);                              \
    }                                                                                                              \
    DDS_UnsignedLong T##Plugin_get_serialized_key_max_size_for_keyhash(void *, DDS_UnsignedShort id,               \
                                                                       DDS_UnsignedLong align) {                   \
        return ::qolv::gen::maxSize(INFO, ::qolv::gen::MaxSize::KeyForKeyhash, 0, id, align);                      \
    }                                                                                                              \
    }

// Independent of QOLV_GEN_DEFINE_PLUGIN, which needs only the key-kind function from
// QOLV_GEN_DEFINE_TYPE. INFO must still be complete, and its callbacks refer to T##_initialize_ex,
// T##_finalize_w_return and the print function, so those must be defined for the type to link.
// Bool results become DDS_Boolean here, while data_to_string passes its return code on unchanged.
#define QOLV_GEN_DEFINE_CDR(T, INFO)                                                                             \
    extern "C" {                                                                                                 \
    ZUVXCdrInterpreterPrograms *T##Plugin_get_programs(void) { return ::qolv::gen::getPrograms(INFO); }          \
    DDS_Boolean T##Plugin_serialize_to_cdr_buffer_ex(char *b, DDS_UnsignedLong *n, const T *s, DDS_Short repr) { \
        return ::qolv::gen::serialize(INFO, b, n, s, repr) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;               \
    }                                                                                                            \
    DDS_Boolean T##Plugin_serialize_to_cdr_buffer(char *b, DDS_UnsignedLong *n, const T *s) {                    \
        return T##Plugin_serialize_to_cdr_buffer_ex(b, n, s, DDS_AUTO_DATA_REPRESENTATION);                      \
    }                                                                                                            \
    DDS_Boolean T##Plugin_deserialize_from_cdr_buffer(T *s, const char *b, DDS_UnsignedLong n) {                 \
        return ::qolv::gen::deserialize(INFO, s, b, n) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;                   \
    }                                                                                                            \
    DDS_Boolean T##Plugin_deserialize_key(void *, T **s, DDS_Boolean *, ZUVCdrStream *stream, DDS_Boolean encap, \
                                          DDS_Boolean key, void *qos) {                                          \
        return ::qolv::gen::deserializeKey(INFO, s != nullptr ? *s : nullptr, stream, encap, key, qos)           \
                   ? DDS_BOOLEAN_TRUE                                                                            \
                   : DDS_BOOLEAN_FALSE;                                                                          \
    }                                                                                                            \
    DDS_ReturnCode_t T##Plugin_data_to_string(const T *s, char *text, DDS_UnsignedLong *size,                    \
                                              const DDS_PrintFormatProperty *p) {                                \
        return ::qolv::gen::dataToString(INFO, s, text, size, p);                                                \
    }                                                                                                            \
    }

// The key holders of keyed type T: whole samples with memory allocated.
#define QOLV_GEN_DEFINE_KEY_HOLDERS(T)                                                                            \
    extern "C" {                                                                                                  \
    T *T##PluginSupport_create_key_ex(DDS_Boolean pointers) { return T##PluginSupport_create_data_ex(pointers); } \
    T *T##PluginSupport_create_key(void) { return T##PluginSupport_create_data(); }                               \
    void T##PluginSupport_destroy_key_ex(T *key, DDS_Boolean pointers) {                                          \
        T##PluginSupport_destroy_data_ex(key, pointers);                                                          \
    }                                                                                                             \
    void T##PluginSupport_destroy_key(T *key) { T##PluginSupport_destroy_data(key); }                             \
    }

// The operations of generated enumeration T: the sample functions, its
// print and the serialized size of one value.
#define QOLV_GEN_DEFINE_ENUM(T, INFO)                                                                     \
    extern "C" {                                                                                          \
    DDS_TypeCode *T##_get_typecode(void) { return ::qolv::gen::getTypeCode(INFO); }                       \
    DDS_Boolean T##_initialize_w_params(T *s, const DDS_TypeAllocationParams_t *p) {                      \
        return ::qolv::gen::initialize(INFO, s, p) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;                \
    }                                                                                                     \
    DDS_Boolean T##_initialize_ex(T *s, DDS_Boolean pointers, DDS_Boolean memory) {                       \
        DDS_TypeAllocationParams_t p = {pointers, 0, memory};                                             \
        return T##_initialize_w_params(s, &p);                                                            \
    }                                                                                                     \
    DDS_Boolean T##_initialize(T *s) { return T##_initialize_ex(s, 1, 1); }                               \
    void T##_finalize_w_params(T *, const DDS_TypeDeallocationParams_t *) {}                              \
    void T##_finalize_ex(T *, DDS_Boolean) {}                                                             \
    void T##_finalize(T *) {}                                                                             \
    DDS_Boolean T##_finalize_w_return(T *) { return DDS_BOOLEAN_TRUE; }                                   \
    void T##_finalize_optional_members(T *, DDS_Boolean) {}                                               \
    DDS_Boolean T##_copy(T *d, const T *s) {                                                              \
        return ::qolv::gen::copy(INFO, d, s) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;                      \
    }                                                                                                     \
    void T##PluginSupport_print_data(const T *s, const char *desc, DDS_UnsignedLong indent) {             \
        ::qolv::gen::printData(INFO, s, desc, indent);                                                    \
    }                                                                                                     \
    DDS_UnsignedLong T##Plugin_get_serialized_sample_max_size(void *, DDS_Boolean inc, DDS_UnsignedShort, \
                                                              DDS_UnsignedLong align) {                   \
        return inc ? 8u : (4u - (align % 4u)) % 4u + 4u;                                                  \
    }                                                                                                     \
    }

// The type plug-in record of generated type T (needs QOLV_GEN_DEFINE_TYPE).
#define QOLV_GEN_DEFINE_PLUGIN(T, INFO)                                                                               \
    extern "C" {                                                                                                      \
    PRESTypePluginParticipantData T##Plugin_on_participant_attached(void *,                                           \
                                                                    const struct PRESTypePluginParticipantInfo *info, \
                                                                    ZUVBoolean, void *,                               \
                                                                    const struct ZUVCdrTypeCode *) {                  \
        return ::qolv::gen::onParticipantAttached(INFO, info);                                                        \
    }                                                                                                                 \
    struct PRESTypePlugin *T##Plugin_new(void) {                                                                      \
        return ::qolv::gen::newPlugin(INFO, T##Plugin_on_participant_attached, T##Plugin_get_key_kind);               \
    }                                                                                                                 \
    void T##Plugin_delete(struct PRESTypePlugin *plugin) { ::qolv::gen::deletePlugin(plugin); }                       \
    }

#endif
