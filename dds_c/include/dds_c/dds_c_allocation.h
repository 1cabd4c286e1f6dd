/* Parameters that say how much memory a sample's initialization allocates
 * and its finalization releases. */
#ifndef DDS_C_ALLOCATION_H
#define DDS_C_ALLOCATION_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"

DDS_C_BEGIN_DECLS

typedef struct DDS_TypeAllocationParams_t {
    /* allocate the memory that pointer members point to */
    DDS_Boolean allocate_pointer_members;
    /* allocate optional members */
    DDS_Boolean allocate_optional_fields;
    /* give strings and sequences their own memory at initialization */
    DDS_Boolean allocate_memory;
} DDS_TypeAllocationParams_t;

typedef struct DDS_TypeDeallocationParams_t {
    /* release the memory that pointer members point to */
    DDS_Boolean delete_pointer_members;
    /* release optional members */
    DDS_Boolean delete_optional_fields;
} DDS_TypeDeallocationParams_t;

#define DDS_TYPE_ALLOCATION_PARAMS_DEFAULT_INITIALIZER \
    { DDS_BOOLEAN_TRUE, DDS_BOOLEAN_FALSE, DDS_BOOLEAN_TRUE }
#define DDS_TYPE_DEALLOCATION_PARAMS_DEFAULT_INITIALIZER \
    { DDS_BOOLEAN_TRUE, DDS_BOOLEAN_TRUE }

/* (TRUE, FALSE, TRUE) and (TRUE, TRUE). */
extern DDS_DLLEXPORT const DDS_TypeAllocationParams_t DDS_TYPE_ALLOCATION_PARAMS_DEFAULT;
extern DDS_DLLEXPORT const DDS_TypeDeallocationParams_t DDS_TYPE_DEALLOCATION_PARAMS_DEFAULT;

/* Sets self to the defaults. */
DDS_DLLEXPORT void DDS_TypeAllocationParams_t_initialize(DDS_TypeAllocationParams_t *self);
/* Nothing to release; checks self only. */
DDS_DLLEXPORT void DDS_TypeAllocationParams_t_finalize(DDS_TypeAllocationParams_t *self);
/* Copies every member; returns self, or null when either is null. */
DDS_DLLEXPORT DDS_TypeAllocationParams_t *DDS_TypeAllocationParams_t_copy(DDS_TypeAllocationParams_t *self,
                                                                          const DDS_TypeAllocationParams_t *src);
/* TRUE when both are null or every member is equal. */
DDS_DLLEXPORT DDS_Boolean DDS_TypeAllocationParams_t_equals(const DDS_TypeAllocationParams_t *left,
                                                            const DDS_TypeAllocationParams_t *right);

DDS_DLLEXPORT void DDS_TypeDeallocationParams_t_initialize(DDS_TypeDeallocationParams_t *self);
DDS_DLLEXPORT void DDS_TypeDeallocationParams_t_finalize(DDS_TypeDeallocationParams_t *self);
DDS_DLLEXPORT DDS_TypeDeallocationParams_t *DDS_TypeDeallocationParams_t_copy(DDS_TypeDeallocationParams_t *self,
                                                                              const DDS_TypeDeallocationParams_t *src);
DDS_DLLEXPORT DDS_Boolean DDS_TypeDeallocationParams_t_equals(const DDS_TypeDeallocationParams_t *left,
                                                              const DDS_TypeDeallocationParams_t *right);

DDS_C_END_DECLS

#endif
