/* The infrastructure IDL types (module DDS), their interpreter support and
 * their type plug-ins.
 *
 * Every generated type T has the same operation set, declared by
 * DDS_GENERATED_TYPE_DECLARE(T): a static type code completed on first
 * use, sample-access information, an interpreter plug-in record, the
 * initialize/finalize/copy family, the PluginSupport_ family (create,
 * destroy, copy, print) and the Plugin_ family (CDR conversion, sizes,
 * key deserialization, text). */
#ifndef DDS_C_INFRASTRUCTURE_TYPES_H
#define DDS_C_INFRASTRUCTURE_TYPES_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_guid.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_print_format.h"
#include "dds_c/dds_c_property.h"
#include "dds_c/dds_c_sequence.h"
#include "dds_c/dds_c_typecode.h"
#include "qolvcore/cdr_interpreter.h"
#include "qolvcore/pres_type_plugin.h"

/* Defines the in-memory structs of a set of infrastructure types and stamps out their function
   prototypes by macro, so each type gets functions of the same shape under its own name. The
   sequence and array helpers work on an untyped sample, a member offset and a type code, which
   lets one function serve members with different element types. A sample travels from its struct
   through the Plugin_ functions into a CDR buffer and back. A whole data holder sequence takes the
   same path inside a one-pointer helper struct. Order matters: a struct must be complete before
   another one embeds it, and a typedef must precede the macro line that names it. */
DDS_C_BEGIN_DECLS

/* ---- Interpreter support ----------------------------------------------------
 * Sample-access information shared by every anonymous sequence type code
 * (the generic sequence record) and by optional array members. */
extern DDS_DLLEXPORT const struct ZUVXCdrSampleAccessInfo DDS_g_sai_seq;
/* Both records are const and shared between types, so nothing that belongs to one type can be
   stored in them. The record of a single generated type comes from its T_get_sample_access_info
   instead, which returns a pointer to a non-const struct. */
extern DDS_DLLEXPORT const struct ZUVXCdrSampleAccessInfo DDS_g_sai_opt_array;

/* The count goes out through a pointer because a sequence, unlike an array, carries its length at
   run time. The parameter list has the same types in the same order as the two array accessors
   below, so one function-pointer type fits the three. Changing one signature alone breaks that
   match. */
DDS_DLLEXPORT struct ZUVXCdrMemberValue DDS_Sequence_get_member_value_pointer(
    struct ZUVXCdrMemberValue *result, void *sample, DDS_UnsignedLong *count, DDS_UnsignedLong offset, void *ignored,
    const DDS_TypeCode *tc, const ZUVXCdrMemberInfo *member_info, ZUVBoolean allocate, void *memory_context);
/* Sets the element count of a sequence member; a count above the
 * sequence's bound, or above its maximum when the size is not exact, is
 * refused (failure flag set, ZUV_XCDR_MEMBER_VALUE_INVALID). */
DDS_DLLEXPORT struct ZUVXCdrMemberValue DDS_Sequence_set_member_element_count(
    struct ZUVXCdrMemberValue *result, ZUVBoolean *failure, void *sample, DDS_UnsignedLong count,
    DDS_UnsignedLong offset, const DDS_TypeCode *tc, const ZUVXCdrMemberInfo *member_info, ZUVBoolean allocate_if_nil,
    ZUVBoolean exact_size, ZUVBoolean initialize_elements, void *memory_context);
/* Gets no type code, unlike the accessors around it, so what it needs to know about the elements
   has to come from member_info or from the sequence itself. The flag is a ZUVBoolean, as in the
   other interpreter helpers, while the generated functions use DDS_Boolean. */
DDS_DLLEXPORT ZUVBoolean DDS_Sequence_finalize(void *sample, DDS_UnsignedLong offset,
                                               const ZUVXCdrMemberInfo *member_info, ZUVBoolean release,
                                               void *memory_context);
/* An array's element count is fixed by its type, so the count pointer that a sequence accessor
   fills is named as ignored here, as are the fifth argument and the member record. They stay in
   the list to keep the signature equal to that of DDS_Sequence_get_member_value_pointer. */
DDS_DLLEXPORT struct ZUVXCdrMemberValue DDS_get_optional_array_member_value_pointer(
    struct ZUVXCdrMemberValue *result, void *sample, DDS_UnsignedLong *ignored, DDS_UnsignedLong offset, void *ignored2,
    const DDS_TypeCode *tc, const ZUVXCdrMemberInfo *ignored3, ZUVBoolean allocate, void *memory_context);
/* Has the same parameter list as the optional-array accessor, so the two are interchangeable to
   the C compiler. Passing the wrong one for a member gives no compile error. */
DDS_DLLEXPORT struct ZUVXCdrMemberValue DDS_InterpreterSupport_get_external_array_value_pointer(
    struct ZUVXCdrMemberValue *result, void *sample, DDS_UnsignedLong *ignored, DDS_UnsignedLong offset, void *ignored2,
    const DDS_TypeCode *tc, const ZUVXCdrMemberInfo *ignored3, ZUVBoolean allocate, void *memory_context);
/* Internal: creates (record null) or empties and resizes a sequence record
 * for count elements (the bound when exact is clear); null on failure. */
DDS_DLLEXPORT struct DDS_ShortSeq *DDS_Sequence_create_or_trim_from_tc(struct DDS_ShortSeq *record,
                                                                       DDS_UnsignedLong bound,
                                                                       const DDS_TypeCode *element_tc,
                                                                       DDS_UnsignedLong count, ZUVBoolean exact,
                                                                       void *memory_context);
/* The count is in elements, not octets. The buffer is a void pointer, so the distance from one
   element to the next has to be worked out from element_tc, and a type code that doesn't match the
   buffer would lead to writes at wrong places. */
DDS_DLLEXPORT DDS_Boolean DDS_initialize_array_elements_from_tc(void *buffer, const DDS_TypeCode *element_tc,
                                                                DDS_UnsignedLong count, ZUVBoolean allocate_memory,
                                                                void *memory_context);

/* ---- Data representations ------------------------------------------------- */
#define DDS_AUTO_DATA_REPRESENTATION  ((DDS_Short)-1)
/* The values are cast to DDS_Short to match the representation parameter of
   T##Plugin_serialize_to_cdr_buffer_ex. The automatic choice is -1, so it can't collide with a
   real representation, which starts at 0. */
#define DDS_XCDR_DATA_REPRESENTATION  ((DDS_Short)0)
/* XML sits between the two CDR representations, so a range test from 0 to 2 does not select CDR
   alone. Compare with 0 and 2 one by one. */
#define DDS_XML_DATA_REPRESENTATION   ((DDS_Short)1)
#define DDS_XCDR2_DATA_REPRESENTATION ((DDS_Short)2)

/* ---- The types ------------------------------------------------------------ */

typedef struct DDS_LocatorReachabilityLocator_t {
    /* Signed, like the kind of DDS_Locator_t, so that the invalid kind -1 can be held. */
    DDS_Long kind;
    DDS_UnsignedLong port;
    /* The literal 16 equals DDS_LOCATOR_ADDRESS_LENGTH_MAX of dds_c_locator.h, which this header
       does not include directly. A change to one does not reach the other. */
    DDS_Octet address[16];
} DDS_LocatorReachabilityLocator_t;

/* A named block of octets. Both the name and the octets lie outside the struct, so plain
   assignment would leave two samples pointing at the same memory. Duplicate a sample with
   DDS_BinaryProperty_t_copy. */
typedef struct DDS_BinaryProperty_t {
    char *name;
    /* Embedded by value, so the sequence record must be initialized before use.
       DDS_BinaryProperty_t_initialize is the call for a whole sample. */
    struct DDS_OctetSeq value;
    /* Since it lies outside the type, a conversion driven by the type code does not carry it. A
       sample read from a CDR buffer therefore tells nothing about the sender's setting. */
    DDS_Boolean propagate; /* not part of the type */
} DDS_BinaryProperty_t;
/* Has to stand before DDS_DataHolder, which embeds this sequence by value and so needs its struct
   to be complete. */
DDS_SEQUENCE_DECLARE(DDS_BinaryPropertySeq, DDS_BinaryProperty_t);

/* A class identifier with two property lists, one with text values and one with octet values. The
   lists are separate sequences, so the same name can occur in both, and a lookup has to know which
   list it means. */
typedef struct DDS_DataHolder {
    char *class_id;
    struct DDS_PropertySeq properties;
    struct DDS_BinaryPropertySeq binary_properties;
} DDS_DataHolder;
/* Comes after DDS_DataHolder, whose size the sequence's element operations need, and before the
   helper that points to it. */
DDS_SEQUENCE_DECLARE(DDS_DataHolderSeq, DDS_DataHolder);

/* Gives a bare sequence a surrounding struct type. The generated operations exist per named type,
   and DDS_DataHolderSeq has no such set of its own, so a sequence is converted as the single
   member of this struct. */
typedef struct DDS_DataHolderSeqHelper {
    /* A pointer rather than an embedded sequence, so a helper can refer to a caller's sequence by
       one assignment, without copying its elements. */
    struct DDS_DataHolderSeq *DataHolderSequence;
} DDS_DataHolderSeqHelper;

/* Four 32-bit words, 16 octets in total, the size of DDS_KeyHashValue. The two are not
   interchangeable in CDR: each word is written in the byte order of the encapsulation, while
   octets keep their order. */
typedef struct DDS_BuiltinTopicKey_t {
    DDS_UnsignedLong value[4];
} DDS_BuiltinTopicKey_t;

/* Pairs the GUID of a source with a sequence number. Neither part is enough alone, since different
   sources can use the same number. */
typedef struct DDS_MessageIdentity {
    DDS_GUID_t source_guid;
    /* A plain 64-bit integer, where the instance-state records use DDS_SequenceNumber_t, a
       separate type with its own operations. The GUID before it takes 16 octets, a multiple of 8,
       so no padding is needed in between. */
    DDS_LongLong sequence_number;
} DDS_MessageIdentity;

/* An octet array without pointers, so a struct assignment copies it completely. It serves as a
   member of other types, such as the optional key_hash of DDS_InstanceUpdateData. */
typedef struct DDS_KeyHashValue {
    DDS_Octet value[16];
} DDS_KeyHashValue;

/* Seconds with a binary fraction, as the RTPS standard defines its time. */
typedef struct DDS_RTPSTime_t {
    DDS_UnsignedLong sec;
    /* Counts units of 1/2^32 second, not nanoseconds. For 1.5 seconds sec is 1 and frac is
       2147483648 (0x80000000), whereas the nanosecond count would be 500000000. Convert before
       mixing it with a nanosecond time. */
    DDS_UnsignedLong frac;
} DDS_RTPSTime_t;

/* ---- The operation set of a generated type ---------------------------------- */
#define DDS_GENERATED_TYPE_DECLARE(T)                                                                                 \
    DDS_DLLEXPORT DDS_TypeCode *T##_get_typecode(void);                                                               \
    DDS_DLLEXPORT struct ZUVXCdrSampleAccessInfo *T##_get_sample_access_info(void);                                   \
    DDS_DLLEXPORT struct ZUVXCdrTypePlugin *T##_get_type_plugin_info(void);                                           \
    DDS_DLLEXPORT DDS_Boolean T##_initialize(T *sample);                                                              \
    DDS_DLLEXPORT DDS_Boolean T##_initialize_ex(T *sample, DDS_Boolean allocate_pointers,                             \
                                                DDS_Boolean allocate_memory);                                         \
    DDS_DLLEXPORT DDS_Boolean T##_initialize_w_params(T *sample, const DDS_TypeAllocationParams_t *params);           \
    DDS_DLLEXPORT void T##_finalize(T *sample);                                                                       \
    DDS_DLLEXPORT void T##_finalize_ex(T *sample, DDS_Boolean delete_pointers);                                       \
    DDS_DLLEXPORT void T##_finalize_w_params(T *sample, const DDS_TypeDeallocationParams_t *params);                  \
    DDS_DLLEXPORT DDS_Boolean T##_finalize_w_return(T *sample);                                                       \
    DDS_DLLEXPORT void T##_finalize_optional_members(T *sample, DDS_Boolean delete_pointers);                         \
    DDS_DLLEXPORT DDS_Boolean T##_copy(T *dst, const T *src);                                                         \
    DDS_DLLEXPORT T *T##PluginSupport_create_data_w_params(const DDS_TypeAllocationParams_t *params);                 \
    DDS_DLLEXPORT T *T##PluginSupport_create_data_ex(DDS_Boolean allocate_pointers);                                  \
    DDS_DLLEXPORT T *T##PluginSupport_create_data(void);                                                              \
    DDS_DLLEXPORT void T##PluginSupport_destroy_data_w_params(T *sample, const DDS_TypeDeallocationParams_t *params); \
    DDS_DLLEXPORT void T##PluginSupport_destroy_data_ex(T *sample, DDS_Boolean delete_pointers);                      \
    DDS_DLLEXPORT void T##PluginSupport_destroy_data(T *sample);                                                      \
    DDS_DLLEXPORT DDS_Boolean T##PluginSupport_copy_data(T *dst, const T *src);                                       \
    DDS_DLLEXPORT void T##PluginSupport_print_data(const T *sample, const char *desc, DDS_UnsignedLong indent);       \
    DDS_DLLEXPORT DDS_Boolean T##Plugin_copy_sample(void *endpoint_data, T *dst, const T *src);                       \
    DDS_DLLEXPORT DDS_Long T##Plugin_get_key_kind(void);                                                              \
    DDS_DLLEXPORT DDS_UnsignedLong T##Plugin_get_serialized_sample_max_size(                                          \
        void *endpoint_data, DDS_Boolean include_encapsulation, DDS_UnsignedShort encapsulation_id,                   \
        DDS_UnsignedLong current_alignment);                                                                          \
    DDS_DLLEXPORT DDS_UnsignedLong T##Plugin_get_serialized_key_max_size(                                             \
        void *endpoint_data, DDS_Boolean include_encapsulation, DDS_UnsignedShort encapsulation_id,                   \
        DDS_UnsignedLong current_alignment);                                                                          \
    DDS_DLLEXPORT DDS_UnsignedLong T##Plugin_get_serialized_key_max_size_for_keyhash(                                 \
        void *endpoint_data, DDS_UnsignedShort encapsulation_id, DDS_UnsignedLong current_alignment)

/* The serialising family (every type but DDS_KeyHashValue). */
#define DDS_GENERATED_TYPE_DECLARE_CDR(T)                                                                        \
    DDS_DLLEXPORT struct ZUVXCdrInterpreterPrograms *T##Plugin_get_programs(void);                               \
    DDS_DLLEXPORT DDS_Boolean T##Plugin_serialize_to_cdr_buffer(char *buffer, DDS_UnsignedLong *length,          \
                                                                const T *sample);                                \
    DDS_DLLEXPORT DDS_Boolean T##Plugin_serialize_to_cdr_buffer_ex(char *buffer, DDS_UnsignedLong *length,       \
                                                                   const T *sample, DDS_Short representation);   \
    DDS_DLLEXPORT DDS_Boolean T##Plugin_deserialize_from_cdr_buffer(T *sample, const char *buffer,               \
                                                                    DDS_UnsignedLong length);                    \
    DDS_DLLEXPORT DDS_Boolean T##Plugin_deserialize_key(                                                         \
        void *endpoint_data, T **sample, DDS_Boolean *drop_sample, struct ZUVCdrStream *stream,                  \
        DDS_Boolean deserialize_encapsulation, DDS_Boolean deserialize_key, void *endpoint_plugin_qos);          \
    DDS_DLLEXPORT DDS_ReturnCode_t T##Plugin_data_to_string(const T *sample, char *text, DDS_UnsignedLong *size, \
                                                            const DDS_PrintFormatProperty *property)

/* The type plug-in record of a generated type (registered with a
 * participant; freed with T##Plugin_delete once registered). */
#define DDS_GENERATED_TYPE_DECLARE_PLUGIN(T)                                                                        \
    DDS_DLLEXPORT PRESTypePluginParticipantData T##Plugin_on_participant_attached(                                  \
        void *registration_data, const struct PRESTypePluginParticipantInfo *participant_info,                      \
        ZUVBoolean top_level_registration, void *container_plugin_context, const struct ZUVCdrTypeCode *type_code); \
    DDS_DLLEXPORT struct PRESTypePlugin *T##Plugin_new(void);                                                       \
    DDS_DLLEXPORT void T##Plugin_delete(struct PRESTypePlugin *plugin)

/* The key holders of a keyed generated type (whole samples). */
#define DDS_GENERATED_TYPE_DECLARE_KEY_HOLDERS(T)                                            \
    DDS_DLLEXPORT T *T##PluginSupport_create_key_ex(DDS_Boolean allocate_pointers);          \
    DDS_DLLEXPORT T *T##PluginSupport_create_key(void);                                      \
    DDS_DLLEXPORT void T##PluginSupport_destroy_key_ex(T *key, DDS_Boolean delete_pointers); \
    DDS_DLLEXPORT void T##PluginSupport_destroy_key(T *key)

/* The operations of a generated enumeration: its samples, its print and
 * the serialized size of a value. */
#define DDS_GENERATED_ENUM_DECLARE(T)                                                                           \
    DDS_DLLEXPORT DDS_TypeCode *T##_get_typecode(void);                                                         \
    DDS_DLLEXPORT DDS_Boolean T##_initialize(T *sample);                                                        \
    DDS_DLLEXPORT DDS_Boolean T##_initialize_ex(T *sample, DDS_Boolean allocate_pointers,                       \
                                                DDS_Boolean allocate_memory);                                   \
    DDS_DLLEXPORT DDS_Boolean T##_initialize_w_params(T *sample, const DDS_TypeAllocationParams_t *params);     \
    DDS_DLLEXPORT void T##_finalize(T *sample);                                                                 \
    DDS_DLLEXPORT void T##_finalize_ex(T *sample, DDS_Boolean delete_pointers);                                 \
    DDS_DLLEXPORT void T##_finalize_w_params(T *sample, const DDS_TypeDeallocationParams_t *params);            \
    DDS_DLLEXPORT DDS_Boolean T##_finalize_w_return(T *sample);                                                 \
    DDS_DLLEXPORT void T##_finalize_optional_members(T *sample, DDS_Boolean delete_pointers);                   \
    DDS_DLLEXPORT DDS_Boolean T##_copy(T *dst, const T *src);                                                   \
    DDS_DLLEXPORT void T##PluginSupport_print_data(const T *sample, const char *desc, DDS_UnsignedLong indent); \
    DDS_DLLEXPORT DDS_UnsignedLong T##Plugin_get_serialized_sample_max_size(                                    \
        void *endpoint_data, DDS_Boolean include_encapsulation, DDS_UnsignedShort encapsulation_id,             \
        DDS_UnsignedLong current_alignment)

/* Joins the basic and the CDR family. The plug-in record and the key holders are left out, so a
   type that needs them adds DDS_GENERATED_TYPE_DECLARE_PLUGIN or
   DDS_GENERATED_TYPE_DECLARE_KEY_HOLDERS itself. The last declaration has no semicolon; the place
   of use supplies it. */
#define DDS_GENERATED_TYPE_DECLARE_ALL(T) \
    DDS_GENERATED_TYPE_DECLARE(T);        \
    DDS_GENERATED_TYPE_DECLARE_CDR(T)

/* The names are pointer variables, not macros or arrays. In C they can't initialize a static
   object, and sizeof gives the size of a pointer rather than that of the text. */
extern DDS_DLLEXPORT const char *DDS_GUID_tTYPENAME;
extern DDS_DLLEXPORT const char *DDS_SequenceNumber_tTYPENAME;
extern DDS_DLLEXPORT const char *DDS_LocatorReachabilityLocator_tTYPENAME;
extern DDS_DLLEXPORT const char *DDS_Property_tTYPENAME;
extern DDS_DLLEXPORT const char *DDS_BinaryProperty_tTYPENAME;
extern DDS_DLLEXPORT const char *DDS_DataHolderTYPENAME;
extern DDS_DLLEXPORT const char *DDS_DataHolderSeqHelperTYPENAME;
extern DDS_DLLEXPORT const char *DDS_BuiltinTopicKey_tTYPENAME;
extern DDS_DLLEXPORT const char *DDS_MessageIdentityTYPENAME;
/* DDS_KeyHashValue has no name variable in this list, although its operations are declared below. */
extern DDS_DLLEXPORT const char *DDS_RTPSTime_tTYPENAME;

/* The name is pasted without a separator before Plugin. DDS_GUID_t yields DDS_GUID_t_copy, but
   DDS_GUID_tPluginSupport_copy_data and DDS_GUID_tPlugin_get_programs. Search for these spellings,
   since the full names do not appear in this header. */
DDS_GENERATED_TYPE_DECLARE_ALL(DDS_GUID_t);
DDS_GENERATED_TYPE_DECLARE_ALL(DDS_SequenceNumber_t);
DDS_GENERATED_TYPE_DECLARE_ALL(DDS_LocatorReachabilityLocator_t);
/* The struct is not defined here but has to come in through the includes above, as with DDS_GUID_t
   and DDS_SequenceNumber_t. Removing one of those includes can break these lines. */
DDS_GENERATED_TYPE_DECLARE_ALL(DDS_Property_t);
DDS_GENERATED_TYPE_DECLARE_ALL(DDS_BinaryProperty_t);
DDS_GENERATED_TYPE_DECLARE_ALL(DDS_DataHolder);
/* The helper goes through the same macro as the other types, which gives it the CDR functions that
   a conversion of a whole sequence relies on. */
DDS_GENERATED_TYPE_DECLARE_ALL(DDS_DataHolderSeqHelper);
DDS_GENERATED_TYPE_DECLARE_ALL(DDS_BuiltinTopicKey_t);
DDS_GENERATED_TYPE_DECLARE_ALL(DDS_MessageIdentity);
/* Gets the basic family alone, so there is no DDS_KeyHashValuePlugin_serialize_to_cdr_buffer to
   call. The size functions are still declared, because they belong to the basic family. */
DDS_GENERATED_TYPE_DECLARE(DDS_KeyHashValue);
DDS_GENERATED_TYPE_DECLARE_ALL(DDS_RTPSTime_t);

/* A whole DDS_DataHolderSeq through DDS_DataHolderSeqHelper. */
DDS_DLLEXPORT DDS_Boolean DDS_DataHolderSeq_serialize_to_cdr_buffer(char *buffer, DDS_UnsignedLong *length,
                                                                    const struct DDS_DataHolderSeq *seq);
/* The length goes in by value because the size of the input is known. The serializer above takes a
   pointer instead, so that it can hand a length back. The sequence is not const here, as it
   receives the elements. */
DDS_DLLEXPORT DDS_Boolean DDS_DataHolderSeq_deserialize_from_cdr_buffer(struct DDS_DataHolderSeq *seq,
                                                                        const char *buffer, DDS_UnsignedLong length);

/* Ends the block opened by DDS_C_BEGIN_DECLS. A new prototype belongs above this line to get the
   same linkage as the rest. */
DDS_C_END_DECLS

#endif
