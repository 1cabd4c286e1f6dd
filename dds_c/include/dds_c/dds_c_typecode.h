/* Type codes: the run-time description of a data type, and the factory
 * that creates, copies, clones and deletes them.
 *
 * Every type-code operation takes an exception out-argument last (it may
 * be NULL), clears it on entry and reports failures through it, returning
 * NULL, FALSE or 0 (or the value documented for the operation). */
#ifndef DDS_C_TYPECODE_H
#define DDS_C_TYPECODE_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_sequence.h"
#include "qolvcore/cdr_typecode.h"

/* Describes data types at run time as a graph of type-code records that generic code can build,
   query and copy. Primitive codes are shared objects; larger types are built by the factory from
   member arrays or sequences, or grown one member at a time, and refer to further type codes for
   their members, elements and bases. Queries then walk that graph, mostly by zero-based index.
   Where a create and an initialize operation exist for the same kind, they differ in who supplies
   the record, and so in whether it is later deleted or only finalized. */
DDS_C_BEGIN_DECLS

/* ---------------------------------------------------------------- kinds */

typedef enum DDS_TCKind {
    /* Zero is also what a failed query returns, so DDS_TK_NULL as a result is conclusive only when
       the exception is DDS_EXCEPTION_CODE_OK. */
    DDS_TK_NULL = 0,
    DDS_TK_SHORT = 1,
    DDS_TK_LONG = 2,
    DDS_TK_USHORT = 3,
    DDS_TK_ULONG = 4,
    DDS_TK_FLOAT = 5,
    DDS_TK_DOUBLE = 6,
    DDS_TK_BOOLEAN = 7,
    DDS_TK_CHAR = 8,
    DDS_TK_OCTET = 9,
    DDS_TK_STRUCT = 10,
    DDS_TK_UNION = 11,
    DDS_TK_ENUM = 12,
    DDS_TK_STRING = 13,
    DDS_TK_SEQUENCE = 14,
    DDS_TK_ARRAY = 15,
    /* An alias has a kind of its own, so a switch on DDS_TypeCode_kind sees the alias and not the
       type behind it. Resolve it first when only the underlying type matters. */
    DDS_TK_ALIAS = 16,
    /* Primitives do not form one numeric range: 1 to 9 and 17 to 20 are separated by the
       constructed kinds, strings and aliases at 10 to 16. Use DDS_TCKind_is_primitive instead of
       comparing against bounds. */
    DDS_TK_LONGLONG = 17,
    DDS_TK_ULONGLONG = 18,
    DDS_TK_LONGDOUBLE = 19,
    DDS_TK_WCHAR = 20,
    DDS_TK_WSTRING = 21,
    DDS_TK_VALUE = 22,
    /* A member of a sparse type can have several representations, each with its own type and id.
       This is why many member queries have a second form with an extra index j. */
    DDS_TK_SPARSE = 23,
    /* The numbering jumps from 23 to 126, so a table indexed by kind needs 128 entries or a range
       check, although only 26 kinds are defined. */
    DDS_TK_RAW_BYTES = 126,
    DDS_TK_RAW_BYTES_KEYED = 127
} DDS_TCKind;

/* Since the out-argument is cleared on entry, it describes the latest call only. Code that passes
   one variable to several calls must test it after each of them, or a later success hides an
   earlier failure. */
typedef enum DDS_ExceptionCode_t {
    DDS_EXCEPTION_CODE_OK = 0,
    DDS_EXCEPTION_CODE_PRECONDITION_NOT_MET = 1,
    DDS_EXCEPTION_CODE_SYSTEM = 2,
    DDS_EXCEPTION_CODE_BAD_PARAM = 3,
    DDS_EXCEPTION_CODE_NO_MEMORY = 4,
    DDS_EXCEPTION_CODE_BAD_TYPECODE = 5,
    DDS_EXCEPTION_CODE_BAD_KIND = 6,
    DDS_EXCEPTION_CODE_BOUNDS = 7,
    DDS_EXCEPTION_CODE_IMMUTABLE_TYPECODE = 8,
    DDS_EXCEPTION_CODE_BAD_MEMBER_NAME = 9,
    DDS_EXCEPTION_CODE_BAD_MEMBER_ID = 10
} DDS_ExceptionCode_t;

/* How far two versions of a type may differ, in the terms of DDS-XTypes: final types must match,
   extensible types may gain members at the end, and mutable types identify members by id, so these
   may also be reordered or left out. */
typedef enum DDS_ExtensibilityKind {
    DDS_EXTENSIBILITY_FINAL = 0,
    DDS_EXTENSIBILITY_EXTENSIBLE = 1,
    DDS_EXTENSIBILITY_MUTABLE = 2
} DDS_ExtensibilityKind;

/* Member flags (the octet of DDS_TypeCode_get_member_flags). */
#define DDS_TYPECODE_MEMBER_OPTIONAL ((DDS_Octet)0)
/* Compare the octet by value for the optional case: since that constant is 0, an expression such
   as flags & DDS_TYPECODE_MEMBER_OPTIONAL is 0 whatever the flags are. A zeroed octet therefore
   reads as optional, not as unset. */
#define DDS_TYPECODE_MEMBER_KEY      ((DDS_Octet)1)
#define DDS_TYPECODE_MEMBER_REQUIRED ((DDS_Octet)2)

/* A plain 16-bit integer, so the compiler accepts any short, although only two values are defined.
   Zero is private, so a zero-filled member description is private too. */
typedef DDS_Short DDS_Visibility;
#define DDS_PRIVATE_MEMBER ((DDS_Visibility)0)
#define DDS_PUBLIC_MEMBER  ((DDS_Visibility)1)

/* The values are alternatives numbered 0 to 3, not flags to combine: DDS_VM_CUSTOM |
   DDS_VM_ABSTRACT is 1 | 2 = 3, which is DDS_VM_TRUNCATABLE. */
typedef DDS_Short DDS_ValueModifier;
#define DDS_VM_NONE        ((DDS_ValueModifier)0)
#define DDS_VM_CUSTOM      ((DDS_ValueModifier)1)
#define DDS_VM_ABSTRACT    ((DDS_ValueModifier)2)
#define DDS_VM_TRUNCATABLE ((DDS_ValueModifier)3)

/* Automatic member ids: the next id is assigned. */
#define DDS_TYPECODE_MEMBER_ID_INVALID 0x7FFFFFFF
/* Lies above DDS_TYPECODE_MEMBER_ID_LIMIT, so it cannot clash with an id accepted for a struct or
   value type: the largest of those is 0x0FFFC000 - 1 = 0x0FFFBFFF. Keep both special ids above the
   limit if it is ever moved. */
#define DDS_TYPECODE_MEMBER_ID_AUTO    0x0FFFFFFF
/* Negative, so it cannot be mistaken for a width in bits. Pass this for an ordinary member; 0 is
   not the mark for "no bitfield". */
#define DDS_TYPECODE_NOT_BITFIELD      ((DDS_Short)-1)
/* Largest member id plus one accepted for struct and value types. */
#define DDS_TYPECODE_MEMBER_ID_LIMIT 0x0FFFC000u
/* Sparse representation ids lie in 1..DDS_TYPECODE_SPARSE_ID_MAX. */
#define DDS_TYPECODE_SPARSE_ID_MAX 65519

/* -------------------------------------------------------------- records */

/* The record is the core's (layout in qolvcore/cdr_typecode.h). */
typedef struct ZUVCdrTypeCode DDS_TypeCode;
/* These names are aliases of the core's structs, not wrappers, so pointers pass between the two
   layers without conversion. A layout change in the core therefore changes this interface and the
   static initializer below as well. */
typedef struct ZUVCdrTypeCodeMember DDS_TypeCodeMember;
typedef struct ZUVCdrTypeCodeRepresentation DDS_TypeCode_Representation;
typedef struct ZUVXCdrAnnotationParameterValue DDS_AnnotationParameterValue;
typedef struct ZUVCdrTypeCodeVisitNode DDS_TypeCodeNode;
typedef struct ZUVCdrIndexedTypeCode DDS_IndexedTypeCode;

/* Both types are incomplete here: callers hold pointers obtained from the operations below and
   cannot create, copy or size the records themselves. */
typedef struct DDS_TypeCodeFactory DDS_TypeCodeFactory;
typedef struct DDS_TypeCodeIndex DDS_TypeCodeIndex;

/* Static primitive type codes (shared, never freed). */
extern DDS_DLLEXPORT DDS_TypeCode DDS_g_tc_null;
/* The objects are not const, so the compiler does not stop a setter or an add operation from being
   applied to one. Such a change would be seen by every user of that primitive type in the process.
   Strings have no object here because each string type carries a bound and has to be created. */
extern DDS_DLLEXPORT DDS_TypeCode DDS_g_tc_short;
extern DDS_DLLEXPORT DDS_TypeCode DDS_g_tc_long;
extern DDS_DLLEXPORT DDS_TypeCode DDS_g_tc_ushort;
extern DDS_DLLEXPORT DDS_TypeCode DDS_g_tc_ulong;
extern DDS_DLLEXPORT DDS_TypeCode DDS_g_tc_float;
extern DDS_DLLEXPORT DDS_TypeCode DDS_g_tc_double;
extern DDS_DLLEXPORT DDS_TypeCode DDS_g_tc_boolean;
extern DDS_DLLEXPORT DDS_TypeCode DDS_g_tc_char;
extern DDS_DLLEXPORT DDS_TypeCode DDS_g_tc_octet;
extern DDS_DLLEXPORT DDS_TypeCode DDS_g_tc_longlong;
extern DDS_DLLEXPORT DDS_TypeCode DDS_g_tc_ulonglong;
extern DDS_DLLEXPORT DDS_TypeCode DDS_g_tc_longdouble;
extern DDS_DLLEXPORT DDS_TypeCode DDS_g_tc_wchar;

/* Initializer of a static in-memory type code of KIND (plain record). */
#define DDS_TYPECODE_STATIC_INITIALIZER(KIND, IS_COPYABLE)                                                             \
    {                                                                                                                  \
        (KIND), 0, -1, NULL, NULL, 0, 0, NULL, 0, NULL, 0, ZUV_XCDR_TYPECODE_ANNOTATIONS_DEFAULT, (IS_COPYABLE), NULL, \
            NULL                                                                                                       \
    }

/* ------------------------------------------------------- kind functions */

DDS_DLLEXPORT DDS_Boolean DDS_TCKind_is_primitive(DDS_TCKind kind);
DDS_DLLEXPORT DDS_UnsignedShort DDS_TCKind_to_cdr_primitive_type(DDS_TCKind kind);

/* ------------------------------------------------------ flags and hooks */

DDS_DLLEXPORT DDS_ExtensibilityKind DDS_TypeCode_extensibility_kind(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_Boolean DDS_TypeCode_is_flat_data_language_binding(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_Boolean DDS_TypeCode_is_shmem_ref_transfer_mode(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex);
/* Gives the whole set of allowed representations at once, while
   DDS_TypeCode_get_native_encapsulation answers for a single representation id. */
DDS_DLLEXPORT DDS_UnsignedLong DDS_TypeCode_data_representation_mask(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex);
/* Encapsulation id for a data representation id (XCDR 0, XML 1, XCDR2 2,
 * AUTO -1) allowed by the type; 0xFFFF when there is none. */
DDS_DLLEXPORT DDS_UnsignedShort DDS_TypeCode_get_native_encapsulation(const DDS_TypeCode *tc,
                                                                      DDS_Short representation_id);
/* Takes no exception argument, and its result is an unsigned long, not a DDS_ExceptionCode_t; do
   not compare it with the exception codes. */
DDS_DLLEXPORT DDS_UnsignedLong DDS_TypeCode_set_extensibility_kindI(DDS_TypeCode *tc, DDS_ExtensibilityKind kind);
/* Reports failure as its return value and not through an out-argument. The destination comes
   first, as in the other copy operations. */
DDS_DLLEXPORT DDS_ExceptionCode_t DDS_TypeCode_copyAnnotationFlags(DDS_TypeCode *dst, const DDS_TypeCode *src);

/* This setter and the others of the group that return void have no way to report a failure, so the
   caller has to make sure of the arguments beforehand. */
DDS_DLLEXPORT void DDS_TypeCode_set_sample_access_infoI(DDS_TypeCode *tc, struct ZUVXCdrSampleAccessInfo *sai);
/* Installs the process-wide sequence access record and returns it. */
DDS_DLLEXPORT struct ZUVXCdrSampleAccessInfo *DDS_TypeCode_set_sequence_saiI(DDS_TypeCode *tc);
/* Installs sai with the external-array value-pointer accessor. */
DDS_DLLEXPORT void DDS_TypeCode_set_external_array_saiI(DDS_TypeCode *tc, struct ZUVXCdrSampleAccessInfo *sai);
DDS_DLLEXPORT void DDS_TypeCode_set_type_pluginI(DDS_TypeCode *tc, struct ZUVXCdrTypePlugin *plugin);
DDS_DLLEXPORT void DDS_TypeCode_set_is_copyableI(DDS_TypeCode *tc, DDS_Boolean flag);

/* ---------------------------------------------------- type-level access */

DDS_DLLEXPORT DDS_TCKind DDS_TypeCode_kind(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex);
/* Struct, value, sparse, union, enum and alias types are created with a name; strings, sequences,
   arrays and raw bytes are not. Be ready for NULL when the kind is not known. */
DDS_DLLEXPORT const char *DDS_TypeCode_name(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex);
/* Gives the exclusive upper limit of the member index i. Zero can mean an empty type as well as a
   failure, since types may be created without members; the exception tells the two apart. */
DDS_DLLEXPORT DDS_UnsignedLong DDS_TypeCode_member_count(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex);
/* For a sequence or array this is the element type, for an alias the type it stands for. One step
   only: the result may itself be an alias. */
DDS_DLLEXPORT DDS_TypeCode *DDS_TypeCode_content_type(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_TypeCode *DDS_TypeCode_concrete_base_type(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex);
/* Use this form when the base is to be examined as a value type, since a base may be given through
   an alias that has no members of its own. */
DDS_DLLEXPORT DDS_TypeCode *DDS_TypeCode_concrete_base_no_alias_type(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_TypeCode *DDS_TypeCode_discriminator_type(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex);
/* Index of the union member that serves as the default case, by the type-code convention -1 when
   there is none. Because 0 is a valid index, only the exception shows whether a returned 0 is
   real. */
DDS_DLLEXPORT DDS_Long DDS_TypeCode_default_index(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_UnsignedLong DDS_TypeCode_length(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_UnsignedLong DDS_TypeCode_array_dimension_count(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex);
/* Here i counts dimensions, not elements: for long x[3][4] the dimension count is 2, dimension 0
   is 3 and dimension 1 is 4. */
DDS_DLLEXPORT DDS_UnsignedLong DDS_TypeCode_array_dimension(const DDS_TypeCode *tc, DDS_UnsignedLong i,
                                                            DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_UnsignedLong DDS_TypeCode_element_count(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_Boolean DDS_TypeCode_is_alias_pointer(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex);
/* A failure yields 0, the same value as DDS_VM_NONE, so check the exception before relying on it. */
DDS_DLLEXPORT DDS_ValueModifier DDS_TypeCode_type_modifier(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_Boolean DDS_TypeCode_is_keyed(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex);
/* For an alias of an alias of a struct this gives DDS_TK_STRUCT, where DDS_TypeCode_kind gives
   DDS_TK_ALIAS. It saves fetching the resolved type when only its kind is needed. */
DDS_DLLEXPORT DDS_TCKind DDS_TypeCode_resolve_alias_kind(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_TypeCode *DDS_TypeCode_resolve_alias(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex);
/* tc itself unless an alias; else the first non-alias of its chain. */
DDS_DLLEXPORT DDS_TypeCode *DDS_TypeCode_get_content_no_alias(const DDS_TypeCode *tc);
DDS_DLLEXPORT DDS_UnsignedLong DDS_TypeCode_get_serialized_size(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex);

/* -------------------------------------------------- member-level access */

DDS_DLLEXPORT const char *DDS_TypeCode_member_name(const DDS_TypeCode *tc, DDS_UnsignedLong i, DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_TypeCode *DDS_TypeCode_member_type(const DDS_TypeCode *tc, DDS_UnsignedLong i,
                                                     DDS_ExceptionCode_t *ex);
/* Takes two indexes: i selects the member and j one of its representations, with j below
   DDS_TypeCode_member_representation_count for the same i. The same holds for the other
   representation queries. */
DDS_DLLEXPORT DDS_TypeCode *DDS_TypeCode_member_representation_type(const DDS_TypeCode *tc, DDS_UnsignedLong i,
                                                                    DDS_UnsignedLong j, DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_TCKind DDS_TypeCode_member_kind(const DDS_TypeCode *tc, DDS_UnsignedLong i, DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_Long DDS_TypeCode_member_id(const DDS_TypeCode *tc, DDS_UnsignedLong i, DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_Long DDS_TypeCode_member_representation_id(const DDS_TypeCode *tc, DDS_UnsignedLong i,
                                                             DDS_UnsignedLong j, DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_UnsignedLong DDS_TypeCode_member_representation_count(const DDS_TypeCode *tc, DDS_UnsignedLong i,
                                                                        DDS_ExceptionCode_t *ex);
/* Ordinals are the numeric values of enum members and need not equal the index: in { RED = 1, BLUE
   = 5 } member 1 has ordinal 5. Zero is a valid ordinal too, so use the exception to detect
   failure. */
DDS_DLLEXPORT DDS_Long DDS_TypeCode_member_ordinal(const DDS_TypeCode *tc, DDS_UnsignedLong i, DDS_ExceptionCode_t *ex);
/* One union member can serve several labels: for "case 1: case 2: long x;" the count is 2 and
   DDS_TypeCode_member_label gives 1 for j = 0 and 2 for j = 1. */
DDS_DLLEXPORT DDS_UnsignedLong DDS_TypeCode_member_label_count(const DDS_TypeCode *tc, DDS_UnsignedLong i,
                                                               DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_Long DDS_TypeCode_member_label(const DDS_TypeCode *tc, DDS_UnsignedLong i, DDS_UnsignedLong j,
                                                 DDS_ExceptionCode_t *ex);
/* A failure gives 0, which equals DDS_TYPECODE_MEMBER_OPTIONAL, so without a look at the exception
   a bad index passes for an optional member. */
DDS_DLLEXPORT DDS_Octet DDS_TypeCode_get_member_flags(const DDS_TypeCode *tc, DDS_UnsignedLong i,
                                                      DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_Boolean DDS_TypeCode_is_member_key(const DDS_TypeCode *tc, DDS_UnsignedLong i,
                                                     DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_Boolean DDS_TypeCode_is_member_required(const DDS_TypeCode *tc, DDS_UnsignedLong i,
                                                          DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_Boolean DDS_TypeCode_is_member_pointer(const DDS_TypeCode *tc, DDS_UnsignedLong i,
                                                         DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_Boolean DDS_TypeCode_is_member_representation_pointer(const DDS_TypeCode *tc, DDS_UnsignedLong i,
                                                                        DDS_UnsignedLong j, DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_Boolean DDS_TypeCode_is_member_bitfield(const DDS_TypeCode *tc, DDS_UnsignedLong i,
                                                          DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_Boolean DDS_TypeCode_is_member_representation_bitfield(const DDS_TypeCode *tc, DDS_UnsignedLong i,
                                                                         DDS_UnsignedLong j, DDS_ExceptionCode_t *ex);
/* An ordinary member has DDS_TYPECODE_NOT_BITFIELD, that is -1, so test for that before using the
   result as a width or converting it to an unsigned type. */
DDS_DLLEXPORT DDS_Short DDS_TypeCode_member_bitfield_bits(const DDS_TypeCode *tc, DDS_UnsignedLong i,
                                                          DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_Short DDS_TypeCode_member_representation_bitfield_bits(const DDS_TypeCode *tc, DDS_UnsignedLong i,
                                                                         DDS_UnsignedLong j, DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_Visibility DDS_TypeCode_member_visibility(const DDS_TypeCode *tc, DDS_UnsignedLong i,
                                                            DDS_ExceptionCode_t *ex);
/* Gives the member record itself, to be read with the DDS_TypeCodeMember_get and _is operations.
   Useful when several properties of one member are needed, as the index is then looked up once. */
DDS_DLLEXPORT DDS_TypeCodeMember *DDS_TypeCode_get_member_by_index(const DDS_TypeCode *tc, DDS_UnsignedLong i,
                                                                   DDS_ExceptionCode_t *ex);

/* Slot accessors: addresses of fields of an in-memory type code, so a
 * loader can patch forward references in place. */
DDS_DLLEXPORT DDS_TypeCode **DDS_TypeCode_member_type_reference(DDS_TypeCode *tc, DDS_UnsignedLong i,
                                                                DDS_ExceptionCode_t *ex);
/* Needs both indexes, since the slot is one entry of the label array of member i. A value stored
   there passes through no check of this library, duplicate labels included. */
DDS_DLLEXPORT DDS_Long *DDS_TypeCode_member_label_reference(DDS_TypeCode *tc, DDS_UnsignedLong i, DDS_UnsignedLong j,
                                                            DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_Long *DDS_TypeCode_member_ordinal_reference(DDS_TypeCode *tc, DDS_UnsignedLong i,
                                                              DDS_ExceptionCode_t *ex);
/* Returns the address of the pointer, not the pointer: the caller assigns through it once the real
   type is known. Nothing here promises that a slot address stays valid after members are added, so
   patch right away. */
DDS_DLLEXPORT DDS_TypeCode **DDS_TypeCode_discriminator_type_reference(DDS_TypeCode *tc, DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_TypeCode **DDS_TypeCode_content_type_reference(DDS_TypeCode *tc, DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_TypeCode **DDS_TypeCode_concrete_base_type_reference(DDS_TypeCode *tc, DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_UnsignedLong *DDS_TypeCode_length_reference(DDS_TypeCode *tc, DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_UnsignedLong *DDS_TypeCode_array_dimension_reference(DDS_TypeCode *tc, DDS_UnsignedLong i,
                                                                       DDS_ExceptionCode_t *ex);

/* -------------------------------------------------------------- lookups */

DDS_DLLEXPORT DDS_Long DDS_TypeCode_find_member_by_name(const DDS_TypeCode *tc, const char *name,
                                                        DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_Long DDS_TypeCode_find_member_by_label(const DDS_TypeCode *tc, DDS_Long label,
                                                         DDS_ExceptionCode_t *ex);
/* Structs and sparse types: by member (representation) id; unions: by
 * label. */
DDS_DLLEXPORT DDS_Long DDS_TypeCode_find_member_by_id(const DDS_TypeCode *tc, DDS_Long id, DDS_ExceptionCode_t *ex);
/* The second argument is an output and stands before the id. It receives which representation
   matched, which the member index alone does not tell for a sparse type. */
DDS_DLLEXPORT DDS_Long DDS_TypeCode_find_member_by_idI(const DDS_TypeCode *tc, DDS_Long *representation_index,
                                                       DDS_Long id, DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_Long DDS_TypeCode_find_member_by_mutable_id(const DDS_TypeCode *tc, DDS_Long id);
/* Returns success and value separately because any 32-bit number can be an ordinal, which leaves
   no value free to mean "not found". Use *value only when the result is true. */
DDS_DLLEXPORT DDS_Boolean DDS_TypeCode_findEnumValueByName(const DDS_TypeCode *tc, DDS_Long *value, const char *name);
DDS_DLLEXPORT DDS_Long DDS_TypeCode_label_index(const DDS_TypeCode *tc, DDS_Long value, DDS_ExceptionCode_t *ex);
/* Lets a caller learn the id that follows those in use, for instance to number members itself
   instead of passing DDS_TYPECODE_MEMBER_ID_AUTO. */
DDS_DLLEXPORT DDS_Long DDS_TypeCode_get_next_member_id(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_Boolean DDS_TypeCode_exist_member_id(const DDS_TypeCode *tc, DDS_Long id, DDS_ExceptionCode_t *ex);

/* Accessors of one member record. */
DDS_DLLEXPORT const char *DDS_TypeCodeMember_get_name(const DDS_TypeCodeMember *m, DDS_ExceptionCode_t *ex);
/* These answer the same questions as the DDS_TypeCode_member operations, but from a record already
   at hand, so there is no index to go out of range. */
DDS_DLLEXPORT DDS_TypeCode *DDS_TypeCodeMember_get_type(const DDS_TypeCodeMember *m, DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_Long DDS_TypeCodeMember_get_id(const DDS_TypeCodeMember *m, DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_Boolean DDS_TypeCodeMember_is_required(const DDS_TypeCodeMember *m, DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_Boolean DDS_TypeCodeMember_is_key(const DDS_TypeCodeMember *m, DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_Boolean DDS_TypeCodeMember_is_pointer(const DDS_TypeCodeMember *m, DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_Boolean DDS_TypeCodeMember_is_bitfield(const DDS_TypeCodeMember *m, DDS_ExceptionCode_t *ex);

/* --------------------------------------------------------- member index */

DDS_DLLEXPORT DDS_TypeCodeIndex *DDS_TypeCodeIndex_new(const DDS_TypeCode *tc);
/* Ends the life of an index made by DDS_TypeCodeIndex_new. An index is built from a type code in
   one go and no operation here adds entries to it, so after adding members delete it and build a
   new one. */
DDS_DLLEXPORT void DDS_TypeCodeIndex_delete(DDS_TypeCodeIndex *index);
DDS_DLLEXPORT DDS_Long DDS_TypeCodeIndex_find_by_name(const DDS_TypeCodeIndex *index, const char *name);
/* The index lookups take no exception argument, unlike the type-code lookups of similar name; the
   returned value is all the caller gets. */
DDS_DLLEXPORT DDS_Long DDS_TypeCodeIndex_find_by_id(const DDS_TypeCodeIndex *index, DDS_Long id);
DDS_DLLEXPORT DDS_Long DDS_TypeCodeIndex_find_by_mutable_id(const DDS_TypeCodeIndex *index, DDS_Long id);

/* ------------------------------------------------------- adding members */

/* Each returns the index of the new member (representation) or -1. */
DDS_DLLEXPORT DDS_Long DDS_TypeCode_add_member_exI(DDS_TypeCode *tc, const char *name, DDS_Long id, DDS_TypeCode *type,
                                                   DDS_Octet flags, DDS_Visibility visibility, DDS_Boolean is_pointer,
                                                   DDS_Short bits, DDS_Boolean copy, DDS_ExceptionCode_t *ex);
/* Has no copy argument, and the type is const, so the caller keeps its type code.
   DDS_TypeCode_add_member_exI is the form to use for handing name and type over. */
DDS_DLLEXPORT DDS_Long DDS_TypeCode_add_member_ex(DDS_TypeCode *tc, const char *name, DDS_Long id,
                                                  const DDS_TypeCode *type, DDS_Octet flags, DDS_Visibility visibility,
                                                  DDS_Boolean is_pointer, DDS_Short bits, DDS_ExceptionCode_t *ex);
/* Short form for common members: it offers no choice of visibility, pointer or bitfield. A member
   that needs one of these must go through DDS_TypeCode_add_member_ex. */
DDS_DLLEXPORT DDS_Long DDS_TypeCode_add_member(DDS_TypeCode *tc, const char *name, DDS_Long id,
                                               const DDS_TypeCode *type, DDS_Octet flags, DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_Long DDS_TypeCode_add_member_to_enum(DDS_TypeCode *tc, const char *name, DDS_Long ordinal,
                                                       DDS_ExceptionCode_t *ex);
/* Union member with `label_count` labels (always copied; with `copy`
 * FALSE the name and type are taken over). */
DDS_DLLEXPORT DDS_Long DDS_TypeCode_add_member_to_union_labelsI(DDS_TypeCode *tc, const char *name, DDS_Long id,
                                                                DDS_Long *labels, DDS_UnsignedLong label_count,
                                                                DDS_TypeCode *type, DDS_Boolean is_pointer,
                                                                DDS_Boolean copy, DDS_ExceptionCode_t *ex);
/* Finds the member by name, not by index, so the member must have been added before. The id is
   that of the new representation and must lie in 1 to 65519 or be the automatic one; 0 is outside
   the range. */
DDS_DLLEXPORT DDS_Long DDS_TypeCode_add_representation_ex(DDS_TypeCode *tc, const char *member_name, DDS_Long id,
                                                          const DDS_TypeCode *type, DDS_Boolean is_pointer,
                                                          DDS_Short bits, DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_Long DDS_TypeCode_add_representation(DDS_TypeCode *tc, const char *member_name, DDS_Long id,
                                                       const DDS_TypeCode *type, DDS_ExceptionCode_t *ex);

/* Destination before source. A member refers to a name, a type and possibly labels or
   representations, so a plain struct assignment would leave two records sharing them. */
DDS_DLLEXPORT DDS_Boolean DDS_TypeCodeMember_copyI(DDS_TypeCodeFactory *factory, DDS_TypeCodeMember *dst,
                                                   const DDS_TypeCodeMember *src, DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT void DDS_TypeCodeMember_finalizeI(DDS_TypeCodeFactory *factory, DDS_TypeCodeMember *member);

/* -------------------------------------------------------------- factory */

DDS_DLLEXPORT DDS_TypeCodeFactory *DDS_TypeCodeFactory_get_instance(void);
DDS_DLLEXPORT DDS_TypeCodeFactory *DDS_TypeCodeFactory_get_stateless_instance(void);
DDS_DLLEXPORT DDS_Boolean DDS_TypeCodeFactoryHelper_is_factory_initialized(void);
/* Reports through DDS_ReturnCode_t and not DDS_ExceptionCode_t; the two sets of codes must not be
   mixed. The form for globals below returns nothing. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_TypeCodeFactory_finalize_instance(void);
DDS_DLLEXPORT void DDS_TypeCodeFactory_finalize_instance_from_globals(void);
/* Can fail, so enter the guarded part only on a true result, and call DDS_TypeCodeFactory_unlock
   once on each path out of it, error returns included. */
DDS_DLLEXPORT DDS_Boolean DDS_TypeCodeFactory_lock(DDS_TypeCodeFactory *factory);
DDS_DLLEXPORT DDS_Boolean DDS_TypeCodeFactory_unlock(DDS_TypeCodeFactory *factory);

/* The kind is an unsigned long and not a DDS_TCKind, so the compiler does not check it. There is
   no exception argument either: a NULL result is the only sign of failure. */
DDS_DLLEXPORT DDS_TypeCode *DDS_TypeCodeFactory_create_typecodeI(DDS_UnsignedLong kind, DDS_Boolean indexed);
DDS_DLLEXPORT DDS_TypeCode *DDS_TypeCodeFactory_get_primitive_tc(DDS_TypeCodeFactory *factory, DDS_TCKind kind);
DDS_DLLEXPORT DDS_Boolean DDS_TypeCodeFactory_is_builtin_typecodeI(const DDS_TypeCode *tc);
DDS_DLLEXPORT DDS_Boolean DDS_TypeCodeFactory_isTypeCodeUniversalReference(const DDS_TypeCode *tc);
DDS_DLLEXPORT void DDS_TypeCodeFactory_initialize_memberI(DDS_TypeCodeMember *member);

/* --------------------------------------------- copy, clone, move, delete */

DDS_DLLEXPORT void DDS_TypeCodeFactory_delete_tc(DDS_TypeCodeFactory *factory, DDS_TypeCode *tc,
                                                 DDS_ExceptionCode_t *ex);
/* Type codes can contain cycles, since forward references are patched into existing records. The
   node is the core's visit record, passed so that a delete that is part of a larger walk can go on
   with the walk's state. */
DDS_DLLEXPORT void DDS_TypeCodeFactory_delete_tc_with_node(DDS_TypeCodeFactory *factory, DDS_TypeCode *tc,
                                                           DDS_TypeCodeNode *node, DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT void DDS_TypeCodeFactory_delete_builtin_tcI(DDS_TypeCodeFactory *factory, DDS_TypeCode *tc,
                                                          DDS_ExceptionCode_t *ex);
/* Counterpart of the initialize operations: the caller supplied the record, so only what it refers
   to is given up. Records that came from a create or clone operation go to
   DDS_TypeCodeFactory_delete_tc instead. */
DDS_DLLEXPORT void DDS_TypeCodeFactory_finalize_tcI(DDS_TypeCodeFactory *factory, DDS_TypeCode *tc,
                                                    DDS_ExceptionCode_t *ex);
/* The free_record argument covers both cases in one operation: false for a record the caller
   supplied, true for one that is to be released along with its contents. */
DDS_DLLEXPORT void DDS_TypeCodeFactory_finalize_tc_with_nodeI(DDS_TypeCodeFactory *factory, DDS_TypeCode *tc,
                                                              DDS_TypeCodeNode *node, DDS_Boolean free_record,
                                                              DDS_ExceptionCode_t *ex);
/* Writes into a record the caller supplies, placed before the source in the argument list. To get
   a new record, use DDS_TypeCodeFactory_clone_tc. */
DDS_DLLEXPORT DDS_Boolean DDS_TypeCodeFactory_copy_tcI(DDS_TypeCodeFactory *factory, DDS_TypeCode *result,
                                                       const DDS_TypeCode *tc_in, DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_TypeCode *DDS_TypeCodeFactory_clone_tc(DDS_TypeCodeFactory *factory, const DDS_TypeCode *tc,
                                                         DDS_ExceptionCode_t *ex);
/* Returns nothing, so the outcome is seen only in *tc_out and the exception; pass a real exception
   variable here. When allocate is false the caller provides the memory, and buffer_size must state
   its true size. */
DDS_DLLEXPORT void DDS_TypeCodeFactory_clone_tc_no_mem(DDS_TypeCodeFactory *factory, const DDS_TypeCode *tc_in,
                                                       DDS_Boolean allocate, DDS_TypeCode **tc_out,
                                                       DDS_UnsignedLong buffer_size, DDS_ExceptionCode_t *ex);
/* With resolve_aliases set, the clone describes the types behind the aliases, so alias names are
   no longer found in it. Leave it off when the clone must show the type as it was declared. */
DDS_DLLEXPORT DDS_TypeCode *DDS_TypeCodeFactory_clone_tc_optimizedI(DDS_TypeCodeFactory *factory,
                                                                    const DDS_TypeCode *tc, DDS_Boolean resolve_aliases,
                                                                    DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_TypeCode *DDS_TypeCodeFactory_clone_tc_optimized_with_nodeI(DDS_TypeCodeFactory *factory,
                                                                              const DDS_TypeCode *tc,
                                                                              DDS_Boolean resolve_aliases,
                                                                              DDS_TypeCodeNode *node,
                                                                              DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_TypeCode *DDS_TypeCodeFactory_clone_tc_w_optimization_level(DDS_TypeCodeFactory *factory,
                                                                              const DDS_TypeCode *tc, DDS_Long level,
                                                                              DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_TypeCode *DDS_TypeCodeFactory_move_tc(DDS_TypeCode *tc);
/* Takes neither factory nor exception argument: NULL is the only sign of failure. Pair it with
   DDS_TypeCodeFactory_destroy_tc, which likewise needs just the type code. */
DDS_DLLEXPORT DDS_TypeCode *DDS_TypeCodeFactory_create_tc(const DDS_TypeCode *tc, DDS_Long level);
DDS_DLLEXPORT void DDS_TypeCodeFactory_destroy_tc(DDS_TypeCode *tc);

/* ------------------------------------------------------------ creation */

typedef struct DDS_StructMember {
    /* Owned by the record when the element operations are used: finalizing releases it, so it must
       then be a library string and not a literal or a buffer on the stack. */
    char *name;
    /* Only referred to, so the type code has to live at least as long as the description is in
       use, and finalizing the description does not delete it. */
    const DDS_TypeCode *type;
    DDS_Boolean is_pointer;
    /* Set this explicitly: a record cleared with zeros has 0 here, while an ordinary member needs
       DDS_TYPECODE_NOT_BITFIELD, which is -1. */
    DDS_Short bits;
    DDS_Boolean is_key;
    /* Either an id below DDS_TYPECODE_MEMBER_ID_LIMIT or DDS_TYPECODE_MEMBER_ID_AUTO. A cleared
       record holds the explicit id 0, not the automatic one, so two such members would ask for the
       same id. */
    DDS_Long id;
    /* Zero means the opposite of what it means in the flags octet: here a cleared field makes the
       member not optional, while a flags value of 0 is DDS_TYPECODE_MEMBER_OPTIONAL. Do not copy
       one into the other. */
    DDS_Boolean is_optional;
} DDS_StructMember;

/* Like a struct member plus a visibility, but the records are not interchangeable: access stands
   between is_key and id, so a positional initializer written for DDS_StructMember would put its id
   into access. */
typedef struct DDS_ValueMember {
    char *name;
    const DDS_TypeCode *type;
    DDS_Boolean is_pointer;
    DDS_Short bits;
    DDS_Boolean is_key;
    DDS_Visibility access;
    DDS_Long id;
    DDS_Boolean is_optional;
} DDS_ValueMember;

/* Only a name and a value: the position in the array gives the member index, and the ordinal may
   be any signed 32-bit number, so gaps and negative values can be expressed. */
typedef struct DDS_EnumMember {
    char *name;
    DDS_Long ordinal;
} DDS_EnumMember;

/* A union case given as a label array (the sequence-based description
 * converts to this). */
typedef struct DDS_UnionMemberDesc {
    /* Const, unlike the name in DDS_UnionMember: this description only borrows its strings and
       labels, so a literal is fine here and nothing needs finalizing. */
    const char *name;
    DDS_Boolean is_pointer;
    const DDS_Long *labels;
    /* Must match the number of entries behind labels, since the array carries no length or end
       mark of its own. */
    DDS_UnsignedLong label_count;
    const DDS_TypeCode *type;
} DDS_UnionMemberDesc;

/* Array-based creation (the member-sequence operations call these).  A
 * NULL member array with count 0 means no members. */
DDS_DLLEXPORT DDS_Boolean DDS_TypeCodeFactory_initialize_struct_tc_arrayI(
    DDS_TypeCodeFactory *self, DDS_TypeCode *tc, const char *name, DDS_ExtensibilityKind extensibility,
    const DDS_StructMember *members, DDS_UnsignedLong count, DDS_ExceptionCode_t *ex);
/* Supplies the record itself and so takes no tc argument; a NULL result means failure. The member
   array is const and stays with the caller. */
DDS_DLLEXPORT DDS_TypeCode *DDS_TypeCodeFactory_create_struct_tc_arrayI(DDS_TypeCodeFactory *self, const char *name,
                                                                        DDS_ExtensibilityKind extensibility,
                                                                        const DDS_StructMember *members,
                                                                        DDS_UnsignedLong count,
                                                                        DDS_ExceptionCode_t *ex);
/* The base is not const here, in contrast to the create operations, because clone decides whether
   it is copied or used as given. With clone false the caller must not go on treating the base as
   its own. */
DDS_DLLEXPORT DDS_Boolean DDS_TypeCodeFactory_initialize_value_tc_arrayI(
    DDS_TypeCodeFactory *self, DDS_TypeCode *tc, const char *name, DDS_ExtensibilityKind extensibility,
    DDS_ValueModifier type_modifier, DDS_TypeCode *concrete_base, const DDS_ValueMember *members,
    DDS_UnsignedLong count, DDS_Boolean clone, DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_TypeCode *DDS_TypeCodeFactory_create_value_tc_ex_arrayI(
    DDS_TypeCodeFactory *self, const char *name, DDS_ExtensibilityKind extensibility, DDS_ValueModifier type_modifier,
    const DDS_TypeCode *concrete_base, const DDS_ValueMember *members, DDS_UnsignedLong count, DDS_ExceptionCode_t *ex);
/* Offers no extensibility argument; a value type that needs a particular one is created with the
   ex form above. */
DDS_DLLEXPORT DDS_TypeCode *DDS_TypeCodeFactory_create_value_tc_arrayI(DDS_TypeCodeFactory *self, const char *name,
                                                                       DDS_ValueModifier type_modifier,
                                                                       const DDS_TypeCode *concrete_base,
                                                                       const DDS_ValueMember *members,
                                                                       DDS_UnsignedLong count, DDS_ExceptionCode_t *ex);
/* Takes no member list, so the type starts out empty. Members follow through the add operations,
   and further types for an existing member through DDS_TypeCode_add_representation. */
DDS_DLLEXPORT DDS_TypeCode *DDS_TypeCodeFactory_create_sparse_tc(DDS_TypeCodeFactory *self, const char *name,
                                                                 DDS_ValueModifier type_modifier,
                                                                 const DDS_TypeCode *concrete_base,
                                                                 DDS_ExceptionCode_t *ex);
/* The default_index is a position in members and not a label: with three cases of which the last
   is the default, pass 2. By the type-code convention -1 means no default. Label values must suit
   the discriminator type. */
DDS_DLLEXPORT DDS_Boolean DDS_TypeCodeFactory_initialize_union_tc_arrayI(
    DDS_TypeCodeFactory *self, DDS_TypeCode *tc, const char *name, DDS_ExtensibilityKind extensibility,
    const DDS_TypeCode *discriminator_type, DDS_Long default_index, const DDS_UnionMemberDesc *members,
    DDS_UnsignedLong count, DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_TypeCode *DDS_TypeCodeFactory_create_union_tc_arrayI(DDS_TypeCodeFactory *self, const char *name,
                                                                       DDS_ExtensibilityKind extensibility,
                                                                       const DDS_TypeCode *discriminator_type,
                                                                       DDS_Long default_index,
                                                                       const DDS_UnionMemberDesc *members,
                                                                       DDS_UnsignedLong count, DDS_ExceptionCode_t *ex);
/* `count` is signed: a negative count is refused (bounds). */
DDS_DLLEXPORT DDS_Boolean DDS_TypeCodeFactory_initialize_enum_tc_arrayI(DDS_TypeCodeFactory *self, DDS_TypeCode *tc,
                                                                        const char *name,
                                                                        DDS_ExtensibilityKind extensibility,
                                                                        const DDS_EnumMember *members, DDS_Long count,
                                                                        DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_TypeCode *DDS_TypeCodeFactory_create_enum_tc_arrayI(DDS_TypeCodeFactory *self, const char *name,
                                                                      DDS_ExtensibilityKind extensibility,
                                                                      const DDS_EnumMember *members, DDS_Long count,
                                                                      DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_Boolean DDS_TypeCodeFactory_initialize_alias_tcI(DDS_TypeCodeFactory *self, DDS_TypeCode *tc,
                                                                   const char *name, const DDS_TypeCode *original_type,
                                                                   DDS_Boolean is_pointer, DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_TypeCode *DDS_TypeCodeFactory_create_alias_tc(DDS_TypeCodeFactory *self, const char *name,
                                                                const DDS_TypeCode *original_type,
                                                                DDS_Boolean is_pointer, DDS_ExceptionCode_t *ex);
/* Serves both string kinds, so kind should be DDS_TK_STRING or DDS_TK_WSTRING. The two create
   operations below fix the kind by their names. */
DDS_DLLEXPORT DDS_Boolean DDS_TypeCodeFactory_initialize_string_tcI(DDS_TypeCodeFactory *self, DDS_TypeCode *tc,
                                                                    DDS_TCKind kind, DDS_UnsignedLong bound,
                                                                    DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_TypeCode *DDS_TypeCodeFactory_create_string_tc(DDS_TypeCodeFactory *self, DDS_UnsignedLong bound,
                                                                 DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_TypeCode *DDS_TypeCodeFactory_create_wstring_tc(DDS_TypeCodeFactory *self, DDS_UnsignedLong bound,
                                                                  DDS_ExceptionCode_t *ex);
/* The bound is the largest number of elements, not of octets. As with value types, clone false
   means the element type is used as given, which is why it is not const. */
DDS_DLLEXPORT DDS_Boolean DDS_TypeCodeFactory_initialize_sequence_tcI(DDS_TypeCodeFactory *self, DDS_TypeCode *tc,
                                                                      DDS_UnsignedLong bound,
                                                                      DDS_TypeCode *element_type, DDS_Boolean clone,
                                                                      DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_TypeCode *DDS_TypeCodeFactory_create_sequence_tc(DDS_TypeCodeFactory *self, DDS_UnsignedLong bound,
                                                                   const DDS_TypeCode *element_type,
                                                                   DDS_ExceptionCode_t *ex);
/* The dimensions run from outermost to innermost: for long x[3][4] pass { 3, 4 } and a count of 2. */
DDS_DLLEXPORT DDS_Boolean DDS_TypeCodeFactory_initialize_array_tc_arrayI(DDS_TypeCodeFactory *self, DDS_TypeCode *tc,
                                                                         const DDS_UnsignedLong *dimensions,
                                                                         DDS_UnsignedLong count,
                                                                         DDS_TypeCode *element_type, DDS_Boolean clone,
                                                                         DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_TypeCode *DDS_TypeCodeFactory_create_array_tc_arrayI(DDS_TypeCodeFactory *self,
                                                                       const DDS_UnsignedLong *dimensions,
                                                                       DDS_UnsignedLong count,
                                                                       const DDS_TypeCode *element_type,
                                                                       DDS_ExceptionCode_t *ex);
/* One operation for two kinds: keyed selects between DDS_TK_RAW_BYTES_KEYED and DDS_TK_RAW_BYTES. */
DDS_DLLEXPORT DDS_TypeCode *DDS_TypeCodeFactory_create_raw_bytes_tc(DDS_TypeCodeFactory *self,
                                                                    DDS_UnsignedLong max_size, DDS_Boolean keyed,
                                                                    DDS_ExceptionCode_t *ex);

/* ------------------------------------------------------- from XML files */

/* The type named type_name (a struct, valuetype, sparse_valuetype, union
 * or enum; "Module::Name" for a type inside modules) of the XML type file
 * file_name, as a new type code the caller deletes.  include_paths (may be
 * NULL) lists the directories where the file and the files it includes
 * are looked for; strings and sequences declared without a bound get the
 * two bounds given.  NULL when the file cannot be read or holds no such
 * type. */
DDS_DLLEXPORT DDS_TypeCode *DDS_TypeCodeFactory_create_tc_from_xml_file(
    DDS_TypeCodeFactory *self, const char *file_name, const char *type_name, const struct DDS_StringSeq *include_paths,
    DDS_Long unbounded_string_max_length, DDS_Long unbounded_sequence_max_length, DDS_ExceptionCode_t *ex);

/* ------------------------------------- sequence-based member descriptions */

/* A union case: its labels and type.  The name is owned; the type is not. */
typedef struct DDS_UnionMember {
    char *name;
    DDS_Boolean is_pointer;
    /* Embedded by value and holding a buffer of its own, so a plain assignment of the whole record
       would make two records share both the labels and the name. Use DDS_UnionMember_copy. */
    DDS_LongSeq labels;
    const DDS_TypeCode *type;
} DDS_UnionMember;

/* Element operations of the description records: the name is owned (a
 * library string), the type is referred to, not owned. */
DDS_DLLEXPORT DDS_Boolean DDS_StructMember_initialize(DDS_StructMember *self);
DDS_DLLEXPORT void DDS_StructMember_finalize(DDS_StructMember *self);
/* Copying needs memory for the name, so it can fail; check the result. The destination must be
   initialized first, because it may already own a name. The same goes for the other copy
   operations. */
DDS_DLLEXPORT DDS_Boolean DDS_StructMember_copy(DDS_StructMember *dst, const DDS_StructMember *src);
DDS_DLLEXPORT DDS_Boolean DDS_ValueMember_initialize(DDS_ValueMember *self);
DDS_DLLEXPORT void DDS_ValueMember_finalize(DDS_ValueMember *self);
DDS_DLLEXPORT DDS_Boolean DDS_ValueMember_copy(DDS_ValueMember *dst, const DDS_ValueMember *src);
/* Needed before the first use even if all fields are assigned later, because the label sequence
   has to be put into a valid empty state. */
DDS_DLLEXPORT DDS_Boolean DDS_UnionMember_initialize(DDS_UnionMember *self);
DDS_DLLEXPORT void DDS_UnionMember_finalize(DDS_UnionMember *self);
DDS_DLLEXPORT DDS_Boolean DDS_UnionMember_copy(DDS_UnionMember *dst, const DDS_UnionMember *src);
DDS_DLLEXPORT DDS_Boolean DDS_EnumMember_initialize(DDS_EnumMember *self);
DDS_DLLEXPORT void DDS_EnumMember_finalize(DDS_EnumMember *self);
DDS_DLLEXPORT DDS_Boolean DDS_EnumMember_copy(DDS_EnumMember *dst, const DDS_EnumMember *src);

/* Elements of these sequences own their names but not their types. The type codes must therefore
   stay alive until the sequence has been used, and are deleted separately afterwards. */
DDS_SEQUENCE_DECLARE(DDS_StructMemberSeq, DDS_StructMember);
DDS_SEQUENCE_DECLARE(DDS_ValueMemberSeq, DDS_ValueMember);
DDS_SEQUENCE_DECLARE(DDS_UnionMemberSeq, DDS_UnionMember);
DDS_SEQUENCE_DECLARE(DDS_EnumMemberSeq, DDS_EnumMember);

/* Creation from member sequences (a NULL or never-initialized sequence
 * means no members). */
DDS_DLLEXPORT DDS_TypeCode *DDS_TypeCodeFactory_create_struct_tc(DDS_TypeCodeFactory *self, const char *name,
                                                                 const DDS_StructMemberSeq *members,
                                                                 DDS_ExceptionCode_t *ex);
/* The extensibility can be chosen here and is missing from the plain form above. The same split
   between plain and ex forms repeats for value, union and enum types. */
DDS_DLLEXPORT DDS_TypeCode *DDS_TypeCodeFactory_create_struct_tc_ex(DDS_TypeCodeFactory *self, const char *name,
                                                                    DDS_ExtensibilityKind extensibility,
                                                                    const DDS_StructMemberSeq *members,
                                                                    DDS_ExceptionCode_t *ex);
/* Fills a record of the caller, so the result is a boolean and the record is later finalized, not
   deleted. */
DDS_DLLEXPORT DDS_Boolean DDS_TypeCodeFactory_initialize_struct_tcI(DDS_TypeCodeFactory *self, DDS_TypeCode *tc,
                                                                    const char *name,
                                                                    DDS_ExtensibilityKind extensibility,
                                                                    const DDS_StructMemberSeq *members,
                                                                    DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_TypeCode *DDS_TypeCodeFactory_create_value_tc(DDS_TypeCodeFactory *self, const char *name,
                                                                DDS_ValueModifier type_modifier,
                                                                const DDS_TypeCode *concrete_base,
                                                                const DDS_ValueMemberSeq *members,
                                                                DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_TypeCode *DDS_TypeCodeFactory_create_value_tc_ex(
    DDS_TypeCodeFactory *self, const char *name, DDS_ExtensibilityKind extensibility, DDS_ValueModifier type_modifier,
    const DDS_TypeCode *concrete_base, const DDS_ValueMemberSeq *members, DDS_ExceptionCode_t *ex);
/* Combines the member sequence with the clone choice of the array form; the same rule about who
   keeps the base applies. */
DDS_DLLEXPORT DDS_Boolean DDS_TypeCodeFactory_initialize_value_tcI(
    DDS_TypeCodeFactory *self, DDS_TypeCode *tc, const char *name, DDS_ExtensibilityKind extensibility,
    DDS_ValueModifier type_modifier, DDS_TypeCode *concrete_base, const DDS_ValueMemberSeq *members, DDS_Boolean clone,
    DDS_ExceptionCode_t *ex);
/* The default_index counts positions in the member sequence from 0. Reordering the cases therefore
   means adjusting it, whereas their labels can stay as they are. */
DDS_DLLEXPORT DDS_TypeCode *DDS_TypeCodeFactory_create_union_tc(DDS_TypeCodeFactory *self, const char *name,
                                                                const DDS_TypeCode *discriminator_type,
                                                                DDS_Long default_index,
                                                                const DDS_UnionMemberSeq *members,
                                                                DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_TypeCode *DDS_TypeCodeFactory_create_union_tc_ex(DDS_TypeCodeFactory *self, const char *name,
                                                                   DDS_ExtensibilityKind extensibility,
                                                                   const DDS_TypeCode *discriminator_type,
                                                                   DDS_Long default_index,
                                                                   const DDS_UnionMemberSeq *members,
                                                                   DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_Boolean DDS_TypeCodeFactory_initialize_union_tcI(
    DDS_TypeCodeFactory *self, DDS_TypeCode *tc, const char *name, DDS_ExtensibilityKind extensibility,
    const DDS_TypeCode *discriminator_type, DDS_Long default_index, const DDS_UnionMemberSeq *members,
    DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_TypeCode *DDS_TypeCodeFactory_create_enum_tc(DDS_TypeCodeFactory *self, const char *name,
                                                               const DDS_EnumMemberSeq *members,
                                                               DDS_ExceptionCode_t *ex);
/* Takes its count from the sequence, so there is no separate signed count to keep in step as in
   the array form. */
DDS_DLLEXPORT DDS_TypeCode *DDS_TypeCodeFactory_create_enum_tc_ex(DDS_TypeCodeFactory *self, const char *name,
                                                                  DDS_ExtensibilityKind extensibility,
                                                                  const DDS_EnumMemberSeq *members,
                                                                  DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_Boolean DDS_TypeCodeFactory_initialize_enum_tcI(DDS_TypeCodeFactory *self, DDS_TypeCode *tc,
                                                                  const char *name, DDS_ExtensibilityKind extensibility,
                                                                  const DDS_EnumMemberSeq *members,
                                                                  DDS_ExceptionCode_t *ex);
/* The length of the sequence is the number of dimensions and its elements are their sizes: two
   elements 3 and 4 describe a 3 by 4 array, not a 2-element one. */
DDS_DLLEXPORT DDS_TypeCode *DDS_TypeCodeFactory_create_array_tc(DDS_TypeCodeFactory *self,
                                                                const DDS_UnsignedLongSeq *dimensions,
                                                                const DDS_TypeCode *element_type,
                                                                DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_Boolean DDS_TypeCodeFactory_initialize_array_tcI(DDS_TypeCodeFactory *self, DDS_TypeCode *tc,
                                                                   const DDS_UnsignedLongSeq *dimensions,
                                                                   DDS_TypeCode *element_type, DDS_Boolean clone,
                                                                   DDS_ExceptionCode_t *ex);

/* Union cases with a label sequence.  The labels are always copied (the
 * sequence keeps its buffer); with `copy` FALSE the name and type are
 * taken over. */
DDS_DLLEXPORT DDS_Long DDS_TypeCode_add_member_to_union_exI(DDS_TypeCode *tc, const char *name, DDS_Long id,
                                                            const DDS_LongSeq *labels, DDS_TypeCode *type,
                                                            DDS_Boolean is_pointer, DDS_Boolean copy,
                                                            DDS_ExceptionCode_t *ex);
/* Without a copy argument and with a const type, so the caller keeps its type code. Pass several
   labels in one call when they select the same member; each call adds a new member. */
DDS_DLLEXPORT DDS_Long DDS_TypeCode_add_member_to_union(DDS_TypeCode *tc, const char *name, DDS_Long id,
                                                        const DDS_LongSeq *labels, const DDS_TypeCode *type,
                                                        DDS_Boolean is_pointer, DDS_ExceptionCode_t *ex);

DDS_C_END_DECLS

#endif
