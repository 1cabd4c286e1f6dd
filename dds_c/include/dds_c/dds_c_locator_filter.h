/* Locator filters: what discovery announces of a writer's multicast
 * channels, per channel the locators and the filter expression of the
 * samples sent there, with the name of the filter that evaluates them. */
#ifndef DDS_C_LOCATOR_FILTER_H
#define DDS_C_LOCATOR_FILTER_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_locator.h"
#include "dds_c/dds_c_sequence.h"

DDS_C_BEGIN_DECLS

struct PRESLocatorFilterQosPolicy;

typedef struct DDS_LocatorFilter_t {
    /* At most 16 reach the core. */
    DDS_LocatorSeq locators;
    /* Owned. */
    char *filter_expression;
} DDS_LocatorFilter_t;

DDS_DLLEXPORT DDS_Boolean DDS_LocatorFilter_t_initialize(DDS_LocatorFilter_t *self);
DDS_DLLEXPORT DDS_Boolean DDS_LocatorFilter_t_finalize(DDS_LocatorFilter_t *self);
/* Reuses an expression buffer that is long enough; FALSE when memory runs
 * out. */
DDS_DLLEXPORT DDS_Boolean DDS_LocatorFilter_t_copy(DDS_LocatorFilter_t *self, const DDS_LocatorFilter_t *src);
DDS_DLLEXPORT DDS_Boolean DDS_LocatorFilter_t_equals(const DDS_LocatorFilter_t *left, const DDS_LocatorFilter_t *right);

DDS_SEQUENCE_DECLARE(DDS_LocatorFilterSeq, DDS_LocatorFilter_t);
DDS_SEQUENCE_DECLARE_EQUALS(DDS_LocatorFilterSeq);

typedef struct DDS_LocatorFilterQosPolicy {
    DDS_LocatorFilterSeq locator_filters;
    char *filter_name;
} DDS_LocatorFilterQosPolicy;

DDS_DLLEXPORT void DDS_LocatorFilterQosPolicy_initialize(DDS_LocatorFilterQosPolicy *self);
DDS_DLLEXPORT void DDS_LocatorFilterQosPolicy_get_default(DDS_LocatorFilterQosPolicy *self);
/* Frees the name; finalizes an owned sequence and re-initializes a loaned
 * one (its buffer stays its lender's). */
DDS_DLLEXPORT void DDS_LocatorFilterQosPolicy_finalize(DDS_LocatorFilterQosPolicy *self);
/* Null when an argument is null or memory runs out. */
DDS_DLLEXPORT DDS_LocatorFilterQosPolicy *DDS_LocatorFilterQosPolicy_copy(DDS_LocatorFilterQosPolicy *self,
                                                                          const DDS_LocatorFilterQosPolicy *src);
/* Two nulls are equal; the names count only when both are set. */
DDS_DLLEXPORT DDS_Boolean DDS_LocatorFilterQosPolicy_equals(const DDS_LocatorFilterQosPolicy *left,
                                                            const DDS_LocatorFilterQosPolicy *right);

/* The filters into the core's list (an owned array of the sequence's
 * maximum; expressions and name borrowed) and back.  Receiving into a
 * loaned sequence places the expressions in the loaned buffer after the
 * records, as far as the buffer holds them. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_LocatorFilterQosPolicy_to_presentation_qos_property(
    const DDS_LocatorFilterQosPolicy *self, struct PRESLocatorFilterQosPolicy *dst);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_LocatorFilterQosPolicy_from_presentation_qos_property(
    DDS_LocatorFilterQosPolicy *self, const struct PRESLocatorFilterQosPolicy *src);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_LocatorFilterSeq_to_presentation_sequence(const DDS_LocatorFilterSeq *self,
                                                                             struct PRESLocatorFilterQosPolicy *dst,
                                                                             const char *filter_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_LocatorFilterSeq_from_presentation_sequence(
    DDS_LocatorFilterSeq *self, const struct PRESLocatorFilterQosPolicy *src);

/* Preallocation of a core list that receives filters without allocating:
 * one block with a 256-octet name area, max_filters entries and room for
 * that many expressions of max_expression_length characters. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_LocatorFilterQosPolicy_setup_presentation_policyI(
    void *unused, struct PRESLocatorFilterQosPolicy *property, DDS_Long max_filters, DDS_Long max_expression_length);
DDS_DLLEXPORT void DDS_LocatorFilterQosPolicy_finalize_presentation_policyI(
    struct PRESLocatorFilterQosPolicy *property);

DDS_C_END_DECLS

#endif
