/* The type-code record shared by the C API and the core's CDR interpreter.
 *
 * A type code exists in one of two forms:
 *
 *  - in memory: a struct ZUVCdrTypeCode (optionally the larger indexed
 *    record ZUVCdrIndexedTypeCode) whose fields the API reads and writes
 *    directly; the interpreter reads the same fields;
 *  - stream: one contiguous block, a ZUVCdrTypeCodeStreamHeader followed by
 *    the encoded type.  It is never edited and is read only through the
 *    getters below, which answer for both forms.
 *
 * ZUVCdrTypeCode_hasCdrRepresentation() tells the two apart (stream blocks
 * carry ZUV_CDR_TYPECODE_FLAG_STREAM in their first word).
 *
 * The layout of every record in this header is fixed: static type codes
 * are initialized field by field in C, and the interpreter walks them. */
#ifndef QOLVCORE_CDR_TYPECODE_H
#define QOLVCORE_CDR_TYPECODE_H

#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

/* ------------------------------------------------------------------ kinds */

#define ZUV_CDR_TK_NULL       0
#define ZUV_CDR_TK_SHORT      1
#define ZUV_CDR_TK_LONG       2
#define ZUV_CDR_TK_USHORT     3
#define ZUV_CDR_TK_ULONG      4
#define ZUV_CDR_TK_FLOAT      5
#define ZUV_CDR_TK_DOUBLE     6
#define ZUV_CDR_TK_BOOLEAN    7
#define ZUV_CDR_TK_CHAR       8
#define ZUV_CDR_TK_OCTET      9
#define ZUV_CDR_TK_STRUCT     10
#define ZUV_CDR_TK_UNION      11
#define ZUV_CDR_TK_ENUM       12
#define ZUV_CDR_TK_STRING     13
#define ZUV_CDR_TK_SEQUENCE   14
#define ZUV_CDR_TK_ARRAY      15
#define ZUV_CDR_TK_ALIAS      16
#define ZUV_CDR_TK_LONGLONG   17
#define ZUV_CDR_TK_ULONGLONG  18
#define ZUV_CDR_TK_LONGDOUBLE 19
#define ZUV_CDR_TK_WCHAR      20
#define ZUV_CDR_TK_WSTRING    21
#define ZUV_CDR_TK_VALUE      22
#define ZUV_CDR_TK_SPARSE     23
/* Opaque byte blobs: only a bound (length) is meaningful. */
#define ZUV_CDR_TK_RAW_BYTES       126
#define ZUV_CDR_TK_RAW_BYTES_KEYED 127

/* ------------------------------------------------------------- kind word */

/* The kind is the first word masked with this; bits 8-19 are flags. */
#define ZUV_CDR_TYPECODE_KIND_MASK  0xFFF000FFu
#define ZUV_CDR_TYPECODE_FLAGS_MASK 0x000FFF00u

#define ZUV_CDR_TYPECODE_FLAG_MUTABLE   0x2000u /* mutable extensibility */
#define ZUV_CDR_TYPECODE_FLAG_FINAL     0x4000u /* final; neither bit: extensible */
#define ZUV_CDR_TYPECODE_FLAG_INDEXED   0x8000u /* record is ZUVCdrIndexedTypeCode */
#define ZUV_CDR_TYPECODE_FLAG_FLAT_DATA 0x10000u
#define ZUV_CDR_TYPECODE_FLAG_SHMEM_REF 0x20000u
/* Core-owned: the block is a stream-form type code (never set in memory). */
#define ZUV_CDR_TYPECODE_FLAG_STREAM 0x80000u

#define ZUV_CDR_TYPECODE_EXTENSIBILITY_MASK (ZUV_CDR_TYPECODE_FLAG_MUTABLE | ZUV_CDR_TYPECODE_FLAG_FINAL)

/* Extensibility kinds (order matters: compared numerically). */
#define ZUV_CDR_EXTENSIBILITY_FINAL      0
#define ZUV_CDR_EXTENSIBILITY_EXTENSIBLE 1
#define ZUV_CDR_EXTENSIBILITY_MUTABLE    2

/* ------------------------------------------------------- member values */

/* Member flags octet. */
#define ZUV_CDR_MEMBER_FLAG_OPTIONAL 0
#define ZUV_CDR_MEMBER_FLAG_KEY      1
#define ZUV_CDR_MEMBER_FLAG_REQUIRED 2 /* initial value */

#define ZUV_CDR_MEMBER_VISIBILITY_PUBLIC 1
#define ZUV_CDR_MEMBER_NOT_BITFIELD      (-1)

/* Member id given at initialization; also an "assign the next id" request. */
#define ZUV_CDR_MEMBER_ID_INVALID 0x7FFFFFFF
/* Second "assign the next id" request; failure value of next-id queries. */
#define ZUV_CDR_MEMBER_ID_AUTO 0x0FFFFFFF

/* Union label standing for the "default" case in serialized descriptions. */
#define ZUV_CDR_UNION_DEFAULT_LABEL 0x40000001

/* A union without a default member. */
#define ZUV_CDR_TYPECODE_NO_DEFAULT_INDEX (-1)

/* Allowed data representation bits. */
#define ZUV_CDR_DATA_REPRESENTATION_XCDR_BIT     0x1u
#define ZUV_CDR_DATA_REPRESENTATION_XML_BIT      0x2u
#define ZUV_CDR_DATA_REPRESENTATION_XCDR2_BIT    0x4u
#define ZUV_CDR_DATA_REPRESENTATION_MASK_DEFAULT 0x5u

/* -------------------------------------------------------- annotations */

/* A default, minimum or maximum value: the kind of the value (a TCKind)
 * and a 64-bit slot.  String and wide-string values own their buffers.
 * The whole slot comes first, so that {0} clears all of it: a kind set
 * later never finds a stray pointer in the slot. */
struct ZUVXCdrAnnotationParameterValue {
    uint32_t kind; /* ZUV_CDR_TK_NULL: not set */
    union {
        uint64_t raw; /* the whole slot */
        int16_t short_value;
        uint16_t ushort_value;
        int32_t long_value;
        uint32_t ulong_value;
        float float_value;
        double double_value;
        int64_t longlong_value;
        uint64_t ulonglong_value;
        unsigned char boolean_value;
        char char_value;
        uint8_t octet_value;
        uint16_t wchar_value;
        int32_t enum_value;
        char *string_value;      /* kind ZUV_CDR_TK_STRING */
        uint16_t *wstring_value; /* kind ZUV_CDR_TK_WSTRING */
    } value;
};

/* Annotations of a type or of a member.  The default value comes first. */
struct ZUVXCdrTypeCodeAnnotations {
    struct ZUVXCdrAnnotationParameterValue default_value;
    struct ZUVXCdrAnnotationParameterValue min_value;
    struct ZUVXCdrAnnotationParameterValue max_value;
    uint32_t allowed_data_representation_mask; /* ZUV_CDR_DATA_REPRESENTATION_* */
    uint32_t distribution_kind;
    uint8_t is_observable;
    char *resource_class; /* owned */
    char *resource_owner; /* owned */
    uint8_t is_root_resource;
    uint8_t is_resource;
    uint32_t serialize; /* members: 0 means the member is not serialized */
};

/* Static initializer of an annotation record (the values that
 * ZUVXCdrTypeCodeAnnotations_initialize sets). */
#define ZUV_XCDR_TYPECODE_ANNOTATIONS_DEFAULT \
    { {0, {0}}, {0, {0}}, {0, {0}}, ZUV_CDR_DATA_REPRESENTATION_MASK_DEFAULT, 0, 0, NULL, NULL, 0, 0, 1 }

/* --------------------------------------------------------------- records */

struct ZUVCdrTypeCode;
/* Interpreter records (declared by the interpreter's header). */
struct ZUVXCdrSampleAccessInfo;
struct ZUVXCdrTypePlugin;

/* One representation of a member: the first one is held inline in the
 * member (id, is_pointer, bits, type); a sparse member with more than one
 * keeps them all, the first copied into entry 0, in `representations`. */
struct ZUVCdrTypeCodeRepresentation {
    int32_t id;
    uint8_t is_pointer;
    int16_t bits; /* -1: not a bit field */
    struct ZUVCdrTypeCode *type;
};

/* One member (struct/value/sparse field, union case, enumerator). */
struct ZUVCdrTypeCodeMember {
    char *name; /* owned */
    /* first representation */
    int32_t id; /* ZUV_CDR_MEMBER_ID_INVALID at initialization */
    uint8_t is_pointer;
    int16_t bits;                                         /* -1: not a bit field */
    struct ZUVCdrTypeCode *type;                          /* owned unless a static built-in; absent for enumerators */
    int32_t ordinal;                                      /* enumerator value */
    uint32_t label_count;                                 /* union cases */
    int32_t label;                                        /* the label when label_count == 1 */
    int32_t *labels;                                      /* owned; the labels when label_count > 1 */
    uint8_t flags;                                        /* ZUV_CDR_MEMBER_FLAG_*; initial 2 */
    int16_t visibility;                                   /* 1 public (initial) */
    uint16_t representation_count;                        /* 0 at initialization, 1 once added */
    struct ZUVCdrTypeCodeRepresentation *representations; /* owned; when > 1 */
    struct ZUVXCdrTypeCodeAnnotations annotations;
};

/* The in-memory type code. */
struct ZUVCdrTypeCode {
    uint32_t kind;         /* kind word: kind | flags (see above) */
    uint8_t is_pointer;    /* alias: a pointer to the aliased type */
    int32_t default_index; /* union default member; -1 none */
    char *name;            /* owned */
    /* sequence/array element, alias target, union discriminator, or
     * struct/value/sparse base (a value without base: the null type code). */
    struct ZUVCdrTypeCode *content_type;
    uint32_t length;          /* string/wstring/sequence bound (and 126/127);
                                 the only dimension of a 1-D array */
    uint32_t dimension_count; /* array dimensions */
    uint32_t *dimensions;     /* owned; when dimension_count > 1 */
    uint32_t member_count;
    struct ZUVCdrTypeCodeMember *members; /* owned, declaration order */
    int16_t type_modifier;                /* value types */
    struct ZUVXCdrTypeCodeAnnotations annotations;
    uint8_t is_copyable; /* 0: static built-in (shared, never freed) */
    struct ZUVXCdrSampleAccessInfo *sample_access_info;
    struct ZUVXCdrTypePlugin *type_plugin;
};

/* The indexed form (kind flag ZUV_CDR_TYPECODE_FLAG_INDEXED): the plain
 * record followed by the member index.  The index record belongs to the
 * C API (struct DDS_TypeCodeIndex); the core only carries the pointer. */
struct ZUVCdrIndexedTypeCode {
    struct ZUVCdrTypeCode tc;
    void *index;
};

/* Stream form: this header, then the encoded type.  `length` counts the
 * whole block (header included); nested blocks start 8-aligned. */
struct ZUVCdrTypeCodeStreamHeader {
    uint32_t kind; /* ZUV_CDR_TYPECODE_FLAG_STREAM | kind | flags */
    int32_t length;
};
#define ZUV_CDR_TYPECODE_STREAM_MIN_LENGTH 8

/* A frame of a walk over a type graph (copy, clone, delete, comparisons,
 * layout): the parent frame, the type code visited at this step and the
 * result made for it.  A walk starts with a frame whose fields are null. */
struct ZUVCdrTypeCodeVisitNode {
    struct ZUVCdrTypeCodeVisitNode *parent;
    const struct ZUVCdrTypeCode *tc;
    void *result;
};

/* ----------------------------------------------------------- annotations */

/* Sets the values of ZUV_XCDR_TYPECODE_ANNOTATIONS_DEFAULT. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVXCdrTypeCodeAnnotations_initialize(struct ZUVXCdrTypeCodeAnnotations *self);
/* Releases owned strings and resets to the initial values. */
ZUV_CORE_EXPORT void ZUVXCdrTypeCodeAnnotations_finalize(struct ZUVXCdrTypeCodeAnnotations *self);
/* Deep copy; dst must be initialized (its owned strings are replaced). */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVXCdrTypeCodeAnnotations_copy(struct ZUVXCdrTypeCodeAnnotations *dst,
                                                                         const struct ZUVXCdrTypeCodeAnnotations *src);
/* Whether the default, minimum and maximum of the record agree: each
 * pair that is set must satisfy min <= default <= max (values of one
 * kind); a member that must always hold a value (notOptional, not a
 * pointer) whose range excludes zero (min > 0 or max < 0) must also have
 * a default.  Values of string kinds are not ordered. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVXCdrTypeCodeAnnotations_isDefaultAndRangeConsistent(
    const struct ZUVXCdrTypeCodeAnnotations *self, ZUVBoolean notOptional, ZUVBoolean isPointer);
/* Deep copy / release of one parameter value. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVXCdrAnnotationParameterValue_copy(
    struct ZUVXCdrAnnotationParameterValue *dst, const struct ZUVXCdrAnnotationParameterValue *src);
ZUV_CORE_EXPORT void ZUVXCdrAnnotationParameterValue_finalize(struct ZUVXCdrAnnotationParameterValue *self);

/* -------------------------------------------------------- form and kind */

ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCode_hasCdrRepresentation(const struct ZUVCdrTypeCode *tc);
/* Stream: the block length; in memory: -1. */
ZUV_CORE_EXPORT int32_t ZUVCdrTypeCode_get_stream_length(const struct ZUVCdrTypeCode *tc);
/* In memory with the indexed flag. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCode_is_indexed(const struct ZUVCdrTypeCode *tc);
/* Address of the index slot of an indexed in-memory record, else NULL. */
ZUV_CORE_EXPORT void **ZUVCdrTypeCode_get_index_reference(struct ZUVCdrTypeCode *tc);

/* Getters for both forms.  Each returns ZUV_FALSE when the type code
 * cannot be read or the value does not exist for its kind / index. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCode_get_kindFunc(const struct ZUVCdrTypeCode *tc, uint32_t *kind);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCode_get_extensibility_kind(const struct ZUVCdrTypeCode *tc,
                                                                               uint32_t *extensibility);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCode_get_member_countFunc(const struct ZUVCdrTypeCode *tc,
                                                                             uint32_t *count);
/* *name may be NULL (anonymous type). */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCode_get_name(const struct ZUVCdrTypeCode *tc, const char **name);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCode_get_content_type(const struct ZUVCdrTypeCode *tc,
                                                                         struct ZUVCdrTypeCode **content);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCode_get_concrete_base_type(const struct ZUVCdrTypeCode *tc,
                                                                               struct ZUVCdrTypeCode **base);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCode_get_discriminator_type(const struct ZUVCdrTypeCode *tc,
                                                                               struct ZUVCdrTypeCode **disc);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCode_get_default_index(const struct ZUVCdrTypeCode *tc,
                                                                          int32_t *index);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCode_get_length(const struct ZUVCdrTypeCode *tc, uint32_t *length);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCode_get_array_dimension_count(const struct ZUVCdrTypeCode *tc,
                                                                                  uint32_t *count);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCode_get_array_dimension(const struct ZUVCdrTypeCode *tc, uint32_t i,
                                                                            uint32_t *dimension);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCode_is_alias_pointer(const struct ZUVCdrTypeCode *tc,
                                                                         ZUVBoolean *isPointer);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCode_get_type_modifier(const struct ZUVCdrTypeCode *tc,
                                                                          int16_t *modifier);
/* A struct/value/sparse (or alias of one) with a key member, own or inherited. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCode_is_keyed(const struct ZUVCdrTypeCode *tc, ZUVBoolean *keyed);
/* In memory: the embedded record; stream: NULL (no annotations carried). */
ZUV_CORE_EXPORT struct ZUVXCdrTypeCodeAnnotations *ZUVCdrTypeCode_get_annotations(const struct ZUVCdrTypeCode *tc);
ZUV_CORE_EXPORT struct ZUVXCdrTypeCodeAnnotations *ZUVCdrTypeCode_get_memberAnnotations(const struct ZUVCdrTypeCode *tc,
                                                                                        uint32_t i);

/* Member getters (index below the member count). */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCode_get_member_nameFunc(const struct ZUVCdrTypeCode *tc, uint32_t i,
                                                                            const char **name);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCode_get_member_typeFunc(const struct ZUVCdrTypeCode *tc, uint32_t i,
                                                                            struct ZUVCdrTypeCode **type);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCode_get_member_ordinal(const struct ZUVCdrTypeCode *tc, uint32_t i,
                                                                           int32_t *ordinal);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCode_get_member_label_count(const struct ZUVCdrTypeCode *tc,
                                                                               uint32_t i, uint32_t *count);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCode_get_member_label(const struct ZUVCdrTypeCode *tc, uint32_t i,
                                                                         uint32_t j, int32_t *label);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCode_get_member_flags(const struct ZUVCdrTypeCode *tc, uint32_t i,
                                                                         uint8_t *flags);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCode_is_member_key(const struct ZUVCdrTypeCode *tc, uint32_t i,
                                                                      ZUVBoolean *key);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCode_is_member_required(const struct ZUVCdrTypeCode *tc, uint32_t i,
                                                                           ZUVBoolean *required);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCode_is_member_pointer(const struct ZUVCdrTypeCode *tc, uint32_t i,
                                                                          ZUVBoolean *isPointer);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCode_is_member_bitfield(const struct ZUVCdrTypeCode *tc, uint32_t i,
                                                                           ZUVBoolean *isBitfield);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCode_get_member_bitfield_bits(const struct ZUVCdrTypeCode *tc,
                                                                                 uint32_t i, int16_t *bits);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCode_get_member_visibility(const struct ZUVCdrTypeCode *tc,
                                                                              uint32_t i, int16_t *visibility);
/* In memory only: the member record (stream: ZUV_FALSE). */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCode_get_member(const struct ZUVCdrTypeCode *tc, uint32_t i,
                                                                   struct ZUVCdrTypeCodeMember **member);
/* Union: the first member carrying the label (the default member's own
 * labels included), else -1; enum: the enumerator with that ordinal. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCode_find_member_by_label(const struct ZUVCdrTypeCode *tc,
                                                                             int32_t label, int32_t *index);

/* Representation getters (j below the representation count; for kinds
 * other than sparse only j == 0, which is the member's inline one). */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCode_get_representation_count(const struct ZUVCdrTypeCode *tc,
                                                                                 uint32_t i, uint32_t *count);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCode_get_representation_id(const struct ZUVCdrTypeCode *tc,
                                                                              uint32_t i, uint32_t j, int32_t *id);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCode_get_representation_type(const struct ZUVCdrTypeCode *tc,
                                                                                uint32_t i, uint32_t j,
                                                                                struct ZUVCdrTypeCode **type);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCode_is_representation_pointer(const struct ZUVCdrTypeCode *tc,
                                                                                  uint32_t i, uint32_t j,
                                                                                  ZUVBoolean *isPointer);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCode_is_representation_bitfield(const struct ZUVCdrTypeCode *tc,
                                                                                   uint32_t i, uint32_t j,
                                                                                   ZUVBoolean *isBitfield);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean
ZUVCdrTypeCode_get_representation_bitfield_bits(const struct ZUVCdrTypeCode *tc, uint32_t i, uint32_t j, int16_t *bits);

/* Getters on one in-memory member record. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCodeMember_get_name(const struct ZUVCdrTypeCodeMember *m,
                                                                       const char **name);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCodeMember_get_type(const struct ZUVCdrTypeCodeMember *m,
                                                                       struct ZUVCdrTypeCode **type);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCodeMember_get_id(const struct ZUVCdrTypeCodeMember *m, int32_t *id);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCodeMember_is_required(const struct ZUVCdrTypeCodeMember *m,
                                                                          ZUVBoolean *required);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCodeMember_is_key(const struct ZUVCdrTypeCodeMember *m,
                                                                     ZUVBoolean *key);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCodeMember_is_pointer(const struct ZUVCdrTypeCodeMember *m,
                                                                         ZUVBoolean *isPointer);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCodeMember_is_bitfield(const struct ZUVCdrTypeCodeMember *m,
                                                                          ZUVBoolean *isBitfield);

/* The member flags octet (ZUV_CDR_MEMBER_FLAG_*). */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCodeMember_get_flags(const struct ZUVCdrTypeCodeMember *m,
                                                                        uint8_t *flags);

/* Member editing helpers. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCodeMember_initializeAnnotations(struct ZUVCdrTypeCodeMember *m);
/* Stores `count` labels: one inline, more in a `labels` array (a copy when
 * `copy`; otherwise the caller's heap array is taken over, and with a
 * single label the caller keeps its array). */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCodeMember_set_labels(struct ZUVCdrTypeCodeMember *m, uint32_t count,
                                                                         int32_t *labels, ZUVBoolean copy);

/* ------------------------------------------------------------- walks */

/* Whether `tc` is the type code of a frame on the chain ending at `node`;
 * if so, and `result` is given, stores that frame's result. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCode_isResourceVisited(const struct ZUVCdrTypeCodeVisitNode *node,
                                                                          const struct ZUVCdrTypeCode *tc,
                                                                          void **result);

/* ------------------------------------------------------------ streams */

/* Bytes of the stream form of `tc` (either form); 0 on failure.  The
 * offset is where the block would start in an enclosing buffer. */
ZUV_CORE_EXPORT uint32_t ZUVCdrTypeCode_get_serialized_size(const struct ZUVCdrTypeCode *tc, uint32_t offset);
/* Writes the stream form of an in-memory (or stream) type code into
 * `buffer` (8-aligned) of `capacity` bytes; stores the block length. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCode_serialize(const struct ZUVCdrTypeCode *tc, void *buffer,
                                                                  uint32_t capacity, uint32_t *length);
/* Heap block for a stream of `length` bytes (header filled, body zero). */
ZUV_NODISCARD ZUV_CORE_EXPORT struct ZUVCdrTypeCode *ZUVCdrTypeCodeStream_new(int32_t length);
/* Marks caller memory (8-aligned) of at least `length` bytes as a stream
 * block. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCodeStream_initialize(void *memory, int32_t length);
/* Bytes a standalone copy of the stream `tc` needs: its length, or more
 * for a nested block that refers to blocks enclosing it (its copy then
 * carries them).  0 when it cannot be read. */
ZUV_CORE_EXPORT int32_t ZUVCdrTypeCodeStream_get_copy_length(const struct ZUVCdrTypeCode *tc);
/* Copies the stream `src` into the stream block `dst` of
 * ZUVCdrTypeCodeStream_get_copy_length(src) bytes. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCodeStream_copy(struct ZUVCdrTypeCode *dst,
                                                                   const struct ZUVCdrTypeCode *src);
/* Frees a block made by ZUVCdrTypeCodeStream_new. */
ZUV_CORE_EXPORT void ZUVCdrTypeCodeStream_delete(struct ZUVCdrTypeCode *tc);

ZUV_CORE_END_DECLS

#endif
