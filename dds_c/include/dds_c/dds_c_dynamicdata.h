/* DynamicData: a sample of a type known only at run time.  A handle holds
 * one engine sample; members are read and written by name, by id or by a
 * path of names and bracketed indexes ("a.b", "s[2]", "m[1,2]").
 *
 * Member ids: in a struct, the 1-based position of the member with the
 * members of its base types first; in an array or sequence, the element
 * index + 1 (or the index itself with one-based indexing in paths); in a
 * union, a discriminator value that selects the member. */
#ifndef DDS_C_DYNAMICDATA_H
#define DDS_C_DYNAMICDATA_H

#include <stdio.h>

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_sequence.h"
#include "dds_c/dds_c_typecode.h"
#include "qolvcore/cdr_interpreter.h"

DDS_C_BEGIN_DECLS

typedef DDS_Long DDS_DynamicDataMemberId;

/* The engine sample behind a handle. */
struct DDS_DynamicData2;

/* A handle: the engine sample it owns (null when its creation failed). */
typedef struct DDS_DynamicData {
    struct DDS_DynamicData2 *_impl;
} DDS_DynamicData;

/* How a sample's memory is sized: its initial size (at least 128 octets
 * and the fixed part of the sample), a maximum (checked, never a limit)
 * and an increment that sets the growth; strings' encoding kind; whether
 * indexes in member paths are one-based. */
typedef struct DDS_DynamicDataProperty_t {
    DDS_Long buffer_initial_size;
    DDS_Long buffer_max_size;
    DDS_Long buffer_max_size_increment;
    DDS_Long reserved;
    DDS_Long string_encoding_kind;
    DDS_Boolean one_based_indexing;
} DDS_DynamicDataProperty_t;

/* {0, DDS_LENGTH_UNLIMITED, 1024, 1, 1, FALSE}. */
extern DDS_DLLEXPORT const DDS_DynamicDataProperty_t DDS_DYNAMIC_DATA_PROPERTY_DEFAULT;

/* What is known about one member. */
typedef struct DDS_DynamicDataMemberInfo {
    DDS_DynamicDataMemberId member_id;
    const char *member_name;
    DDS_Boolean member_exists;
    DDS_TCKind member_kind;
    DDS_UnsignedLong representation_count;
    DDS_UnsignedLong element_count; /* array: elements; sequence: length */
    DDS_TCKind element_kind;
} DDS_DynamicDataMemberInfo;

/* A summary of a sample. */
typedef struct DDS_DynamicDataInfo {
    DDS_UnsignedLong member_count;
    DDS_UnsignedLong stored_size;
    DDS_Long encapsulation_kind;
    DDS_Boolean is_optimized_storage;
} DDS_DynamicDataInfo;

/* Static type codes of optional primitive members (DynamicData keeps an
 * optional primitive behind a reference). */
extern DDS_DLLEXPORT DDS_TypeCode DDS_g_tc_opt_short;
extern DDS_DLLEXPORT DDS_TypeCode DDS_g_tc_opt_ushort;
extern DDS_DLLEXPORT DDS_TypeCode DDS_g_tc_opt_long;
extern DDS_DLLEXPORT DDS_TypeCode DDS_g_tc_opt_ulong;
extern DDS_DLLEXPORT DDS_TypeCode DDS_g_tc_opt_float;
extern DDS_DLLEXPORT DDS_TypeCode DDS_g_tc_opt_double;
extern DDS_DLLEXPORT DDS_TypeCode DDS_g_tc_opt_boolean;
extern DDS_DLLEXPORT DDS_TypeCode DDS_g_tc_opt_char;
extern DDS_DLLEXPORT DDS_TypeCode DDS_g_tc_opt_octet;
extern DDS_DLLEXPORT DDS_TypeCode DDS_g_tc_opt_longlong;
extern DDS_DLLEXPORT DDS_TypeCode DDS_g_tc_opt_ulonglong;
extern DDS_DLLEXPORT DDS_TypeCode DDS_g_tc_opt_longdouble;
extern DDS_DLLEXPORT DDS_TypeCode DDS_g_tc_opt_wchar;

/* ---- Life cycle ---------------------------------------------------------
 * A null type code gives a sample without a type (bind one later). */
DDS_DLLEXPORT DDS_DynamicData *DDS_DynamicData_new(const DDS_TypeCode *type, const DDS_DynamicDataProperty_t *property);
DDS_DLLEXPORT void DDS_DynamicData_delete(DDS_DynamicData *self);
DDS_DLLEXPORT DDS_Boolean DDS_DynamicData_initialize(DDS_DynamicData *self, const DDS_TypeCode *type,
                                                     const DDS_DynamicDataProperty_t *property);
DDS_DLLEXPORT DDS_Boolean DDS_DynamicData_initialize_ex(DDS_DynamicData *self, const DDS_TypeCode *type,
                                                        const DDS_DynamicDataProperty_t *property);
DDS_DLLEXPORT DDS_Boolean DDS_DynamicData_initialize_emptyI(DDS_DynamicData *self);
/* Deletes the engine sample and clears the handle (a second call does
 * nothing). */
DDS_DLLEXPORT DDS_Boolean DDS_DynamicData_finalize(DDS_DynamicData *self);
DDS_DLLEXPORT DDS_Boolean DDS_DynamicData_is_valid(const DDS_DynamicData *self);
DDS_DLLEXPORT DDS_Boolean DDS_DynamicData_verify_propertiesI(const DDS_DynamicDataProperty_t *property,
                                                             const char *operation);

/* ---- Whole sample -------------------------------------------------------- */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_copy(DDS_DynamicData *self, const DDS_DynamicData *src);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_clear_all_members(DDS_DynamicData *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_clear_nonkey_members(DDS_DynamicData *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_compact(DDS_DynamicData *self);
DDS_DLLEXPORT const DDS_TypeCode *DDS_DynamicData_get_type(const DDS_DynamicData *self);
DDS_DLLEXPORT DDS_TCKind DDS_DynamicData_get_type_kind(const DDS_DynamicData *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_bind_type(DDS_DynamicData *self, const DDS_TypeCode *type);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_unbind_type(DDS_DynamicData *self);
DDS_DLLEXPORT void DDS_DynamicData_get_info(const DDS_DynamicData *self, DDS_DynamicDataInfo *info_out);
DDS_DLLEXPORT DDS_UnsignedLong DDS_DynamicData_get_member_count(const DDS_DynamicData *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_one_based_indexing(DDS_DynamicData *self, DDS_Boolean enable);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_get_string_encoding_kind(const DDS_DynamicData *self,
                                                                        DDS_Long *kind_out);
DDS_DLLEXPORT DDS_Long DDS_DynamicData_get_hashcodeI(const DDS_DynamicData *self);
DDS_DLLEXPORT DDS_Boolean DDS_DynamicData_is_zero_copy_supported(const DDS_DynamicData *self);
DDS_DLLEXPORT DDS_Boolean DDS_DynamicData_is_native_format(const DDS_DynamicData *self);
/* TRUE when the sample is a view bound to a member, or has one bound. */
DDS_DLLEXPORT DDS_Boolean DDS_DynamicData_is_bound(const DDS_DynamicData *self);
/* Marks a view's values as set in its parents (a null handle: nothing). */
DDS_DLLEXPORT void DDS_DynamicData_make_permanent(DDS_DynamicData *self);

/* ---- Buffers ------------------------------------------------------------- */
/* The sample's memory in caller storage (8-aligned within it; null and 0:
 * none until a type is bound again). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_set_buffer(DDS_DynamicData *self, DDS_Octet *storage, DDS_Long size);
/* Holds a caller's serialized sample instead of native values. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_set_cdr_buffer(DDS_DynamicData *self, char *buffer,
                                                              DDS_UnsignedLong length);
DDS_DLLEXPORT char *DDS_DynamicData_get_cdr_buffer(const DDS_DynamicData *self, DDS_UnsignedLong *length);
DDS_DLLEXPORT DDS_UnsignedLong DDS_DynamicData_get_buffer_size(const DDS_DynamicData *self);
DDS_DLLEXPORT DDS_Boolean DDS_DynamicData_is_cdr(const DDS_DynamicData *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_ensure_buffer_size(DDS_DynamicData *self);

/* ---- Members ------------------------------------------------------------- */
DDS_DLLEXPORT DDS_Boolean DDS_DynamicData_member_exists(const DDS_DynamicData *self, const char *member_name,
                                                        DDS_DynamicDataMemberId member_id);
DDS_DLLEXPORT DDS_Boolean DDS_DynamicData_member_exists_in_type(const DDS_DynamicData *self, const char *member_name,
                                                                DDS_DynamicDataMemberId member_id);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_get_member_info(const DDS_DynamicData *self,
                                                               DDS_DynamicDataMemberInfo *info, const char *member_name,
                                                               DDS_DynamicDataMemberId member_id);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_get_member_info_by_index(const DDS_DynamicData *self,
                                                                        DDS_DynamicDataMemberInfo *info,
                                                                        DDS_UnsignedLong index);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_get_member_type(const DDS_DynamicData *self,
                                                               const DDS_TypeCode **type_out, const char *member_name,
                                                               DDS_DynamicDataMemberId member_id);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_is_member_key(const DDS_DynamicData *self, DDS_Boolean *is_key_out,
                                                             const char *member_name,
                                                             DDS_DynamicDataMemberId member_id);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_get_collection_size(const DDS_DynamicData *self,
                                                                   DDS_UnsignedLong *length, const char *member_name,
                                                                   DDS_DynamicDataMemberId member_id);
DDS_DLLEXPORT DDS_UnsignedLong DDS_DynamicData_get_member_representation_count(const DDS_DynamicData *self,
                                                                               const char *member_name,
                                                                               DDS_DynamicDataMemberId member_id);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_get_member_representation_info(const DDS_DynamicData *self,
                                                                              DDS_DynamicDataMemberInfo *info,
                                                                              const char *member_name,
                                                                              DDS_DynamicDataMemberId member_id,
                                                                              DDS_UnsignedLong index);

/* ---- Complex members ------------------------------------------------------
 * Binding makes value_out a view that reads and writes the member in self's
 * memory; self refuses changes until it is unbound. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_bind_complex_member(DDS_DynamicData *self, DDS_DynamicData *value_out,
                                                                   const char *member_name,
                                                                   DDS_DynamicDataMemberId member_id);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_unbind_complex_member(DDS_DynamicData *self, DDS_DynamicData *value);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_get_complex_member(const DDS_DynamicData *self,
                                                                  DDS_DynamicData *value_out, const char *member_name,
                                                                  DDS_DynamicDataMemberId member_id);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_set_complex_member(DDS_DynamicData *self, const char *member_name,
                                                                  DDS_DynamicDataMemberId member_id,
                                                                  const DDS_DynamicData *value);

/* ---- Clearing ------------------------------------------------------------ */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_clear_member(DDS_DynamicData *self, const char *member_name,
                                                            DDS_DynamicDataMemberId member_id);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_clear_optional_member(DDS_DynamicData *self, const char *member_name,
                                                                     DDS_DynamicDataMemberId member_id);

/* ---- Values ---------------------------------------------------------------
 * For each of the fifteen kinds: get/set one value; get/set an array
 * (length in: capacity, out: elements) of an array or sequence member;
 * get/set a sequence. */
#define DDS_DYNAMIC_DATA_DECLARE_ACCESSORS(NAME, T, SEQ)                                                              \
    DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_get_##NAME(                                                        \
        const DDS_DynamicData *self, T *value_out, const char *member_name, DDS_DynamicDataMemberId member_id);       \
    DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_set_##NAME(DDS_DynamicData *self, const char *member_name,         \
                                                              DDS_DynamicDataMemberId member_id, T value);            \
    DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_get_##NAME##_array(                                                \
        const DDS_DynamicData *self, T *array, DDS_UnsignedLong *length, const char *member_name,                     \
        DDS_DynamicDataMemberId member_id);                                                                           \
    DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_set_##NAME##_array(DDS_DynamicData *self, const char *member_name, \
                                                                      DDS_DynamicDataMemberId member_id,              \
                                                                      DDS_UnsignedLong length, const T *array);       \
    DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_get_##NAME##_seq(                                                  \
        const DDS_DynamicData *self, SEQ *seq, const char *member_name, DDS_DynamicDataMemberId member_id);           \
    DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_set_##NAME##_seq(DDS_DynamicData *self, const char *member_name,   \
                                                                    DDS_DynamicDataMemberId member_id, const SEQ *seq)

DDS_DYNAMIC_DATA_DECLARE_ACCESSORS(long, DDS_Long, DDS_LongSeq);
DDS_DYNAMIC_DATA_DECLARE_ACCESSORS(short, DDS_Short, DDS_ShortSeq);
DDS_DYNAMIC_DATA_DECLARE_ACCESSORS(ulong, DDS_UnsignedLong, DDS_UnsignedLongSeq);
DDS_DYNAMIC_DATA_DECLARE_ACCESSORS(ushort, DDS_UnsignedShort, DDS_UnsignedShortSeq);
DDS_DYNAMIC_DATA_DECLARE_ACCESSORS(float, DDS_Float, DDS_FloatSeq);
DDS_DYNAMIC_DATA_DECLARE_ACCESSORS(double, DDS_Double, DDS_DoubleSeq);
DDS_DYNAMIC_DATA_DECLARE_ACCESSORS(boolean, DDS_Boolean, DDS_BooleanSeq);
DDS_DYNAMIC_DATA_DECLARE_ACCESSORS(char, DDS_Char, DDS_CharSeq);
DDS_DYNAMIC_DATA_DECLARE_ACCESSORS(octet, DDS_Octet, DDS_OctetSeq);
DDS_DYNAMIC_DATA_DECLARE_ACCESSORS(longlong, DDS_LongLong, DDS_LongLongSeq);
DDS_DYNAMIC_DATA_DECLARE_ACCESSORS(ulonglong, DDS_UnsignedLongLong, DDS_UnsignedLongLongSeq);
DDS_DYNAMIC_DATA_DECLARE_ACCESSORS(longdouble, DDS_LongDouble, DDS_LongDoubleSeq);
DDS_DYNAMIC_DATA_DECLARE_ACCESSORS(wchar, DDS_Wchar, DDS_WcharSeq);
DDS_DYNAMIC_DATA_DECLARE_ACCESSORS(int8, DDS_Int8, DDS_Int8Seq);
DDS_DYNAMIC_DATA_DECLARE_ACCESSORS(uint8, DDS_UInt8, DDS_UInt8Seq);

/* The same with the signed kind also reaching the unsigned member of its
 * width (long/unsigned long, short/unsigned short, long long/unsigned long
 * long). */
#define DDS_DYNAMIC_DATA_DECLARE_JAVA_ACCESSORS(NAME, T, SEQ)                                                        \
    DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_get_##NAME##_java(                                                \
        const DDS_DynamicData *self, T *value_out, const char *member_name, DDS_DynamicDataMemberId member_id);      \
    DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_set_##NAME##_java(DDS_DynamicData *self, const char *member_name, \
                                                                     DDS_DynamicDataMemberId member_id, T value);    \
    DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_get_##NAME##_array_java(                                          \
        const DDS_DynamicData *self, T *array, DDS_UnsignedLong *length, const char *member_name,                    \
        DDS_DynamicDataMemberId member_id);                                                                          \
    DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_set_##NAME##_array_java(                                          \
        DDS_DynamicData *self, const char *member_name, DDS_DynamicDataMemberId member_id, DDS_UnsignedLong length,  \
        const T *array);                                                                                             \
    DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_get_##NAME##_seq_java(                                            \
        const DDS_DynamicData *self, SEQ *seq, const char *member_name, DDS_DynamicDataMemberId member_id);          \
    DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_set_##NAME##_seq_java(                                            \
        DDS_DynamicData *self, const char *member_name, DDS_DynamicDataMemberId member_id, const SEQ *seq)

DDS_DYNAMIC_DATA_DECLARE_JAVA_ACCESSORS(long, DDS_Long, DDS_LongSeq);
DDS_DYNAMIC_DATA_DECLARE_JAVA_ACCESSORS(short, DDS_Short, DDS_ShortSeq);
DDS_DYNAMIC_DATA_DECLARE_JAVA_ACCESSORS(longlong, DDS_LongLong, DDS_LongLongSeq);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_get_wchar_array_java(const DDS_DynamicData *self, DDS_Wchar *array,
                                                                    DDS_UnsignedLong *length, const char *member_name,
                                                                    DDS_DynamicDataMemberId member_id);

/* Strings: *value in: a buffer of *size characters or null (a new string
 * is then allocated, freed with DDS_String_free); out: the string, *size
 * the characters it needs with its terminator.  A null set_string value
 * stores "". */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_get_string(const DDS_DynamicData *self, char **value,
                                                          DDS_UnsignedLong *size, const char *member_name,
                                                          DDS_DynamicDataMemberId member_id);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_get_wstring(const DDS_DynamicData *self, DDS_Wchar **value,
                                                           DDS_UnsignedLong *size, const char *member_name,
                                                           DDS_DynamicDataMemberId member_id);
/* The member's own string; valid until the member changes. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_loan_stringI(const DDS_DynamicData *self, char **value,
                                                            DDS_UnsignedLong *size, const char *member_name,
                                                            DDS_DynamicDataMemberId member_id);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_loan_wstringI(const DDS_DynamicData *self, DDS_Wchar **value,
                                                             DDS_UnsignedLong *size, const char *member_name,
                                                             DDS_DynamicDataMemberId member_id);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_set_string(DDS_DynamicData *self, const char *member_name,
                                                          DDS_DynamicDataMemberId member_id, const char *value);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_set_wstring(DDS_DynamicData *self, const char *member_name,
                                                           DDS_DynamicDataMemberId member_id, const DDS_Wchar *value);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_get_serialized_member(const DDS_DynamicData *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_loan_serialized_bufferI(const DDS_DynamicData *self);

/* ---- Unions -------------------------------------------------------------- */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_set_discriminator(DDS_DynamicData *self, DDS_Long value);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_get_discriminator(const DDS_DynamicData *self, DDS_Long *value_out);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_get_discriminator_info(const DDS_DynamicData *self,
                                                                      DDS_DynamicDataMemberInfo *info);

/* ---- Testing hooks ----------------------------------------------------------
 * The type code as given (without_offsets TRUE) or the laid-out copy the
 * sample uses; the interpreter programs of the sample. */
DDS_DLLEXPORT const DDS_TypeCode *DDS_DynamicData_get_typecode_for_test(const DDS_DynamicData *self,
                                                                        DDS_Boolean without_offsets);
DDS_DLLEXPORT const struct ZUVXCdrInterpreterPrograms *DDS_DynamicData_get_programs_for_test(
    const DDS_DynamicData *self);

DDS_C_END_DECLS

#endif
