/* Comparisons of whole types and structural queries. */
#ifndef DDS_C_TYPECODE_COMPARE_H
#define DDS_C_TYPECODE_COMPARE_H

#include "dds_c/dds_c_typecode.h"

DDS_C_BEGIN_DECLS

DDS_DLLEXPORT DDS_Boolean DDS_TypeCode_equal(const DDS_TypeCode *tc, const DDS_TypeCode *other,
                                             DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_Boolean DDS_TypeCode_equivalent(const DDS_TypeCode *tc, const DDS_TypeCode *other,
                                                  DDS_ExceptionCode_t *ex);
/* Whether data of type `other` can be read as `tc`. */
DDS_DLLEXPORT DDS_Boolean DDS_TypeCode_is_assignable_from(const DDS_TypeCode *tc, const DDS_TypeCode *other,
                                                          DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_UnsignedLong DDS_TypeCode_get_type_object_serialized_size(const DDS_TypeCode *tc,
                                                                            DDS_ExceptionCode_t *ex);
/* TRUE when every member id of `other` exists in `tc`. */
DDS_DLLEXPORT DDS_Boolean DDS_TypeCode_is_subset_of(const DDS_TypeCode *tc, const DDS_TypeCode *other,
                                                    DDS_ExceptionCode_t *ex);
/* TRUE when a sample (or, with key_only, its key) has no finite maximum
 * size; a recursive type is unbounded. */
DDS_DLLEXPORT DDS_Boolean DDS_TypeCode_is_unbounded(const DDS_TypeCode *tc, DDS_Boolean key_only,
                                                    DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT DDS_Boolean DDS_TypeCode_is_unbounded_w_node(const DDS_TypeCode *tc, DDS_Boolean key_only,
                                                           DDS_TypeCodeNode *chain, DDS_ExceptionCode_t *ex);
/* FALSE (after logging the member and the type) when a type holds a
 * member of a less restrictive extensibility than its own. */
DDS_DLLEXPORT DDS_Boolean DDS_TypeCode_is_member_extensibility_consistent(const DDS_TypeCode *tc);
DDS_DLLEXPORT DDS_Boolean DDS_TypeCode_has_optional_members(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex);

DDS_C_END_DECLS

#endif
