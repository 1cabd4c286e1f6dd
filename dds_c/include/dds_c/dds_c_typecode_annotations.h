/* Annotations of types and members: default, minimum and maximum values,
 * resource and observable marks. */
#ifndef DDS_C_TYPECODE_ANNOTATIONS_H
#define DDS_C_TYPECODE_ANNOTATIONS_H

#include "dds_c/dds_c_typecode.h"

/* Declares the C queries that read annotations from a type code or from one of its members, going
   from whole records to single values and then to resource and observable marks. The type-level
   forms take the type code alone; the member forms add an index i that picks the member. Apart
   from the two "supported" queries, they take an ex out-parameter for the exception code, so a
   result is best read together with it. */
DDS_C_BEGIN_DECLS

typedef struct ZUVXCdrTypeCodeAnnotations DDS_TypeCodeAnnotations;

/* Distribution kind reported for what is not observable. */
#define DDS_OBSERVABLE_DISTRIBUTION_KIND_NONE 2

/* The record comes back non-const although tc is const, so the compiler will not stop a write
   through this pointer. */
DDS_DLLEXPORT DDS_TypeCodeAnnotations *DDS_TypeCode_annotations(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex);
/* The index is unsigned: a caller's -1 arrives as 4294967295, not as a negative number that could
   be tested for. */
DDS_DLLEXPORT DDS_TypeCodeAnnotations *DDS_TypeCode_member_annotations(const DDS_TypeCode *tc, DDS_UnsignedLong i,
                                                                       DDS_ExceptionCode_t *ex);
/* Typed as a whole record, unlike the minimum and maximum below. A caller that wants just the
   value can use DDS_TypeCode_default_value and needs no cast. */
DDS_DLLEXPORT DDS_TypeCodeAnnotations *DDS_TypeCode_default_annotation(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_TypeCodeAnnotations *DDS_TypeCode_member_default_annotation(const DDS_TypeCode *tc,
                                                                              DDS_UnsignedLong i,
                                                                              DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT const DDS_AnnotationParameterValue *DDS_TypeCode_min_annotation(const DDS_TypeCode *tc,
                                                                              DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT const DDS_AnnotationParameterValue *DDS_TypeCode_max_annotation(const DDS_TypeCode *tc,
                                                                              DDS_ExceptionCode_t *ex);

/* The record's default value comes first: the result can be read as a
 * DDS_AnnotationParameterValue. */
DDS_DLLEXPORT const DDS_AnnotationParameterValue *DDS_TypeCode_default_value(const DDS_TypeCode *tc,
                                                                             DDS_ExceptionCode_t *ex);
/* The record's address cannot stand in for the minimum or the maximum, because the default value
   occupies its start. */
DDS_DLLEXPORT const DDS_AnnotationParameterValue *DDS_TypeCode_min_value(const DDS_TypeCode *tc,
                                                                         DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT const DDS_AnnotationParameterValue *DDS_TypeCode_max_value(const DDS_TypeCode *tc,
                                                                         DDS_ExceptionCode_t *ex);
/* Code that reads a record pointer as a value depends on the default staying the first field;
   putting another field ahead of it would break that reading. */
DDS_DLLEXPORT const DDS_AnnotationParameterValue *DDS_TypeCode_member_default_value(const DDS_TypeCode *tc,
                                                                                    DDS_UnsignedLong i,
                                                                                    DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT const DDS_AnnotationParameterValue *DDS_TypeCode_member_min_value(const DDS_TypeCode *tc,
                                                                                DDS_UnsignedLong i,
                                                                                DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT const DDS_AnnotationParameterValue *DDS_TypeCode_member_max_value(const DDS_TypeCode *tc,
                                                                                DDS_UnsignedLong i,
                                                                                DDS_ExceptionCode_t *ex);
/* There is no ex here, so a false result is the whole answer and carries no reason. */
DDS_DLLEXPORT DDS_Boolean DDS_TypeCode_isRangeAnnotationSupported(const DDS_TypeCode *tc);
DDS_DLLEXPORT DDS_Boolean DDS_TypeCode_isDefaultAnnotationSupported(const DDS_TypeCode *tc);

/* Resource marks (struct and value types). */
DDS_DLLEXPORT DDS_TypeCodeAnnotations *DDS_TypeCode_getStructAnnotations(const DDS_TypeCode *tc,
                                                                         DDS_ExceptionCode_t *ex);
/* A boolean has no spare value for failure, so false alone cannot tell "not a resource" from an
   error; ex has to settle it. */
DDS_DLLEXPORT DDS_Boolean DDS_TypeCode_is_resource(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT const char *DDS_TypeCode_resource_class(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT const char *DDS_TypeCode_resource_owner(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_Boolean DDS_TypeCode_is_root_resource(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex);

/* Observable marks (struct, union and value types). */
DDS_DLLEXPORT DDS_TypeCodeAnnotations *DDS_TypeCode_getAggregationAnnotations(const DDS_TypeCode *tc,
                                                                              DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_Boolean DDS_TypeCode_is_observable_group(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex);
/* The "none" kind is 2, not 0, so a plain truth test on the result would take a type that is not
   observable for an observable one. Compare with DDS_OBSERVABLE_DISTRIBUTION_KIND_NONE instead. */
DDS_DLLEXPORT DDS_UnsignedLong DDS_TypeCode_observable_group_distribution_kind(const DDS_TypeCode *tc,
                                                                               DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_TypeCodeAnnotations *DDS_TypeCode_getAggregationMemberAnnotations(const DDS_TypeCode *tc,
                                                                                    DDS_UnsignedLong i,
                                                                                    DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_Boolean DDS_TypeCode_is_member_observable(const DDS_TypeCode *tc, DDS_UnsignedLong i,
                                                            DDS_ExceptionCode_t *ex);
/* The same constant applies per member: a result of 2 means not observable, while 0 does not. */
DDS_DLLEXPORT DDS_UnsignedLong DDS_TypeCode_member_observable_distribution_kind(const DDS_TypeCode *tc,
                                                                                DDS_UnsignedLong i,
                                                                                DDS_ExceptionCode_t *ex);
/* The sense is negative: code that picks the members to serialize needs the inverse of this
   result. */
DDS_DLLEXPORT DDS_Boolean DDS_TypeCode_is_member_non_serialized(const DDS_TypeCode *tc, DDS_UnsignedLong i,
                                                                DDS_ExceptionCode_t *ex);

/* New declarations belong above this line, so that they stay inside the block opened by
   DDS_C_BEGIN_DECLS. */
DDS_C_END_DECLS

#endif
