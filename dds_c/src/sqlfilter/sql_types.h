// Records of the SQL filter shared by its compiler, its field-path lookup,
// its filter-side type support and its evaluator: operands (symbols) and
// their member paths, parse-tree nodes, the generator, the compiled
// program block, and the filter-side dynamic type and plug-in trees.
#ifndef DDS_C_SQLFILTER_SQL_TYPES_H
#define DDS_C_SQLFILTER_SQL_TYPES_H

#include <cstdint>

#include "dds_c/dds_c_sqlfilter.h"
#include "dds_c/dds_c_typecode_cache.h"
#include "qolvcore/reda_buffer_manager.h"

// ---- Operand kinds --------------------------------------------------------
// Type-code kinds, plus a run of bytes with a length.
constexpr uint32_t SQL_KIND_OCTET_ARRAY = 1033;
// The kind word of a symbol: the kind in the low 30 bits, a mark for
// literals written in the expression and one for parameters.
constexpr uint32_t SQL_KIND_MASK = 0x3FFFFFFFu;
constexpr uint32_t SQL_LITERAL_MARK = 0x40000000u;
constexpr uint32_t SQL_PARAMETER_MARK = 0x80000000u;

enum SqlStorageClass : uint32_t {
    SQL_STORAGE_IMMEDIATE = 0,    // the value itself
    SQL_STORAGE_ROOT_OFFSET = 1,  // at a fixed offset from the evaluation root
    SQL_STORAGE_ADDRESS = 2,      // at an absolute address
    SQL_STORAGE_DATA = 3,         // in the program's data area
    SQL_STORAGE_PATH = 4          // reached through a member path
};

// Relation codes; 0 is "always".
enum SqlRelation : int32_t {
    SQL_REL_ALWAYS = 0,
    SQL_REL_NOT_EQUAL = 1,
    SQL_REL_LESS_EQUAL = 2,
    SQL_REL_LESS = 3,
    SQL_REL_GREATER_EQUAL = 4,
    SQL_REL_GREATER = 5,
    SQL_REL_EQUAL = 6
};

// Sample-information members an expression names after "@".
enum SqlInfoMember : int32_t {
    SQL_INFO_NONE = 0,
    SQL_INFO_SI_WRITER_GUID = 1,
    SQL_INFO_SI_SN_HIGH = 2,
    SQL_INFO_SI_SN_LOW = 3,
    SQL_INFO_RSI_WRITER_GUID = 4,
    SQL_INFO_RSI_SN_HIGH = 5,
    SQL_INFO_RSI_SN_LOW = 6,
    SQL_INFO_RELATED_READER_GUID = 7,
    SQL_INFO_RELATED_SOURCE_GUID = 8,
    SQL_INFO_SOURCE_GUID = 9,
    SQL_INFO_PRIORITY = 10
};

// ---- Member paths -----------------------------------------------------------
enum SqlHopKind : uint16_t {
    SQL_HOP_DEREFERENCE = 1,   // follow the pointer at the address, count times
    SQL_HOP_LOAD_POINTER = 2,  // the pointer stored at address + aux offset
    SQL_HOP_ADD_OFFSET = 3,    // address + offset
    SQL_HOP_UNION_CHECK = 4,   // the union must select the entry's member
    SQL_HOP_NOTHING = 5,
    SQL_HOP_SEQUENCE_CHECK = 6,  // the sequence must be longer than index
    SQL_HOP_FRESH = 15           // first entry of a path with no hop yet
};
constexpr uint16_t sqlHopOperation(SqlHopKind kind, uint16_t count = 0) { return uint16_t((kind << 12) | count); }
constexpr SqlHopKind sqlHopKind(uint16_t operation) { return SqlHopKind(operation >> 12); }
constexpr uint16_t sqlHopCount(uint16_t operation) { return operation & 0x0FFF; }

struct DDS_SqlTypeSupport_DynamicTypeLabel;

// One hop: 24 bytes in symbols and in the program's path area.  A union
// check keeps the union's label table in `type`, the discriminator kind in
// `offset` and the distance back to the discriminator in `aux_offset`.
struct DDS_SqlFilterPathHop {
    uint16_t operation;
    uint16_t aux_offset;
    int32_t offset;
    const DDS_SqlTypeSupport_DynamicTypeLabel *type;
    int32_t index;
    uint8_t default_allowed;
    uint8_t unused[3];
};
static_assert(sizeof(DDS_SqlFilterPathHop) == 24, "a hop is 24 bytes");

constexpr int32_t SQL_PATH_MAX_HOPS = 32;
struct DDS_SqlFilterPath {
    int32_t last_hop;  // index of the last hop
    int32_t unused;
    DDS_SqlFilterPathHop hops[SQL_PATH_MAX_HOPS];
};
// Bytes a path of n hops takes in the path area.
constexpr uint32_t sqlPathRecordSize(int32_t hops) { return 8u + 24u * uint32_t(hops); }

struct DDS_SqlTypeSupport_DynamicType;

// ---- Operands -------------------------------------------------------------
struct DDS_SqlFilterSymbol {
    uint32_t kind_word;
    int32_t length;  // bytes of an octet array
    uint32_t storage_class;
    uint32_t unused;
    union {
        int32_t long_value;
        int64_t longlong_value;
        double double_value;
        uint64_t data_offset;    // storage class 3
        DDS_SqlFilterPath path;  // storage class 4
    } value;
    DDS_SqlFilterSymbol *range_high;  // the upper bound of a BETWEEN range
    DDS_SqlTypeSupport_DynamicType *member_type;
    int32_t key_mark;  // 1 key member, -1 otherwise
    int32_t info_member_id;
};

inline uint32_t sqlKindOf(const DDS_SqlFilterSymbol *s) { return s->kind_word & SQL_KIND_MASK; }
// A member symbol made by the symbol lookup (neither literal nor parameter).
inline bool sqlIsMember(const DDS_SqlFilterSymbol *s) {
    return (s->kind_word & (SQL_LITERAL_MARK | SQL_PARAMETER_MARK)) == 0;
}

// ---- Parse tree ---------------------------------------------------------------
enum SqlNodeType : int32_t { SQL_NODE_AND = 0, SQL_NODE_OR = 1, SQL_NODE_COMPARE = 2, SQL_NODE_UNSET = 4095 };

struct DDS_SqlFilterNode {
    int32_t type;
    int32_t relation;
    uint32_t compare_word;
    DDS_SqlFilterSymbol left;
    DDS_SqlFilterSymbol right;
    int32_t left_child;
    int32_t right_child;
    int32_t true_label;
    int32_t false_label;
    int32_t own_label;
    int32_t visit;
};

// ---- Instructions -----------------------------------------------------------
constexpr uint32_t SQL_OP_RETURN = 1;
constexpr uint32_t SQL_OP_OR_BRANCH = 2;
constexpr uint32_t SQL_OP_COMPARE = 3;
constexpr uint32_t SQL_OP_PATTERN_COMPARE = 4;
constexpr uint32_t SQL_OP_AND_BRANCH = 5;
constexpr uint32_t SQL_RETURN_FALSE = 0x10000000u;
constexpr uint32_t SQL_RETURN_TRUE = 0x10000001u;
constexpr uint32_t SQL_SLOT = 8;  // every instruction word and operand takes 8 bytes

inline uint32_t sqlOpcode(uint32_t word) { return word >> 28; }
inline uint32_t sqlBranchWord(uint32_t opcode, int32_t relation, uint32_t target) {
    return (opcode << 28) | (uint32_t(relation) << 25) | (target & 0x1FFFFFFu);
}
inline int32_t sqlBranchRelation(uint32_t word) { return int32_t((word >> 25) & 7u); }
inline uint32_t sqlBranchTarget(uint32_t word) { return word & 0x1FFFFFFu; }
inline uint32_t sqlCompareLeftKind(uint32_t word) { return (word >> 17) & 0x7FFu; }
inline uint32_t sqlCompareRightKind(uint32_t word) { return (word >> 6) & 0x7FFu; }
inline uint32_t sqlCompareLeftClass(uint32_t word) { return (word >> 3) & 7u; }
inline uint32_t sqlCompareRightClass(uint32_t word) { return word & 7u; }
// A pattern compare whose pattern is a literal prefix and one trailing '*'
// keeps the prefix length plus one in the upper half of its instruction
// slot, so it is evaluated by a plain prefix compare; 0 there means the
// general matcher.
constexpr uint32_t SQL_PREFIX_HINT_OFFSET = 4;

// ---- Filter-side dynamic type (one node per type occurrence) ----------------
struct DDS_SqlTypeSupport_DynamicTypeMember;

// A union's label table: entry 0 holds the count n and 0, entries 1..n a
// label value and the index of the member carrying it, by value.
struct DDS_SqlTypeSupport_DynamicTypeLabel {
    int32_t value;
    int32_t index;
};

struct DDS_SqlTypeSupport_DynamicType {
    uint32_t alignment;
    DDS_Boolean is_pointer;
    DDS_Boolean is_optional;
    DDS_TypeCode *type_code;
    DDS_SqlTypeSupport_DynamicType *contained_type;  // alias target, element, discriminator
    DDS_SqlTypeSupport_DynamicType *base_type;       // value types
    uint32_t member_count;
    DDS_SqlTypeSupport_DynamicTypeLabel *labels;  // unions; owned by the union map
    DDS_SqlTypeSupport_DynamicTypeMember **members;
};

struct DDS_SqlTypeSupport_DynamicTypeMember {
    DDS_SqlTypeSupport_DynamicType *type;
    DDS_Boolean is_pointer;
    DDS_Boolean is_optional;
    uint32_t alignment;
    DDS_TypeCode *type_code;
    int32_t id;
    DDS_Boolean is_referenced;
    uint32_t type_code_index;  // the member's index in its type code
};

// The label tables of one compiled filter.
struct DDS_SqlTypeSupportGlobalUnionMap {
    uint32_t reserved;
    uint32_t count;
    DDS_SqlTypeSupport_DynamicTypeLabel **tables;
};

// ---- Plug-in tree (sizes and offsets of the filter-side layout) -------------
struct DDS_SqlTypeSupportDynamicTypePlugin;
struct DDS_SqlTypeSupportDynamicTypePluginMember;

union DDS_SqlTypeSupportPluginParam {
    uint32_t count;   // members; array elements
    uint32_t bound;   // strings and sequences
    int32_t ordinal;  // enums: the first enumerator
    DDS_SqlTypeSupportDynamicTypePlugin *plugin;
};

struct ZUVCdrStream;

// The per-kind routines of the legacy reader.  pointer: sample + offset
// holds the address of the value's storage; skip: the filter does not
// need the value.
typedef DDS_Boolean (*DDS_SqlTypeSupport_DeserializeFunction)(const DDS_SqlTypeSupportDynamicTypePlugin *plugin,
                                                              ZUVCdrStream *stream, void *sample,
                                                              DDS_UnsignedLong offset, DDS_Boolean pointer,
                                                              DDS_Boolean skip);
typedef void (*DDS_SqlTypeSupport_FreeFunction)(const DDS_SqlTypeSupportDynamicTypePlugin *plugin, void *sample,
                                                DDS_UnsignedLong offset, DDS_Boolean pointer, DDS_Boolean skip);
typedef DDS_Boolean (*DDS_SqlTypeSupport_InitializeFunction)(const DDS_SqlTypeSupportDynamicTypePlugin *plugin,
                                                             void *sample, DDS_UnsignedLong offset, DDS_Boolean pointer,
                                                             DDS_Boolean skip);

struct DDS_SqlTypeSupportDynamicTypePlugin {
    DDS_SqlTypeSupport_DeserializeFunction deserialize;
    DDS_SqlTypeSupport_FreeFunction free;
    DDS_SqlTypeSupport_InitializeFunction initialize;
    uint32_t size;
    DDS_SqlTypeSupportPluginParam param;
    DDS_SqlTypeSupportPluginParam param2;
    int32_t default_index;
    int64_t default_discriminator;
    int32_t initial_member_index;
    DDS_SqlTypeSupportDynamicTypePlugin *parent;
    DDS_Boolean is_pointer;
    uint32_t kind;
    uint32_t extensibility;
    REDABufferManager *buffer_manager;
    DDS_SqlTypeSupportDynamicTypePluginMember **members;
};

struct DDS_SqlTypeSupportDynamicTypePluginMember {
    int32_t id;
    DDS_SqlTypeSupportDynamicTypePlugin *plugin;
    uint32_t offset;
    DDS_Boolean is_pointer;
    DDS_Boolean is_optional;
    DDS_Boolean skip;
    int32_t label;    // the only label, or the number of labels
    int32_t *labels;  // several labels; null for one
};

// ---- Type support and compiled program -------------------------------------
struct DDS_SqlTypeSupport {
    DDS_SqlTypeSupportGlobalUnionMap *union_map;
    DDS_SqlTypeSupportDynamicTypePlugin *plugin;  // of the FilterSample struct
    void *sample;
    REDADynamicBufferManager buffer_manager;
    uint32_t max_total_size;
    DDS_TypeCode *filter_sample_type_code;
    DDS_TypeCodeFactoryTypeCodeProgramsData *programs;
    DDS_Octet interpreter_settings[2];
    uint32_t sample_size;  // the inline size of a sample copy
    // A sample copy set to its initial values, when those take nothing
    // from the arena: copied in before each sample instead of initializing.
    char *initial_sample;
};

// The compiled filter: the head, then the data area, the code area and the
// path area in the same block.
struct DDS_SqlFilterProgram {
    DDS_SqlTypeSupport type_support;
    char *code_start;
    char *data_start;
    char *path_start;
    uint8_t key_only;
    uint8_t guid_only;
    int32_t guid_member_id;
    int32_t character_encoding_kind;
    int32_t unicode_normalization_kind;
    int32_t escaped_characters;
};
// Offset of the data area from the start of the block.
constexpr uint32_t SQL_PROGRAM_HEAD_SIZE = (sizeof(DDS_SqlFilterProgram) + 7u) & ~7u;

inline uint32_t sqlAlignUp(uint32_t value, uint32_t alignment) {
    return alignment > 1 ? (value + alignment - 1) / alignment * alignment : value;
}

#endif
