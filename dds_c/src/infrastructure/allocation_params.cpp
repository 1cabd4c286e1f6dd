// Allocation and deallocation parameters of samples.
#include "dds_c/dds_c_allocation.h"
#include "runtime/log_private.h"

// Gives the two parameter structures the same set of operations: set to defaults, finalize, copy
// and compare. Two templates do the work for initialize and copy, and the exported functions add
// the type and the method name to log. Null arguments to these are logged rather than
// dereferenced, while the comparisons accept null as a value.
#define SUBMODULE DDS_SUBMODULE_MASK_TYPED_DATA

namespace {

// The defaults come in as a parameter, so one body serves both structures; the method name makes
// the log show the exported function that was called.
template <typename T>
void initializeParams(T *self, const T &defaults, const char *method) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "self");
        return;
    }
    *self = defaults;
}

template <typename T>
T *copyParams(T *self, const T *src, const char *method) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    // Both pointers are checked before the assignment, so a failed copy leaves the destination as
    // it was.
    if (src == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "src");
        return nullptr;
    }
    *self = *src;
    return self;
}

}  // namespace

extern "C" {

const DDS_TypeAllocationParams_t DDS_TYPE_ALLOCATION_PARAMS_DEFAULT = DDS_TYPE_ALLOCATION_PARAMS_DEFAULT_INITIALIZER;
const DDS_TypeDeallocationParams_t DDS_TYPE_DEALLOCATION_PARAMS_DEFAULT =
    DDS_TYPE_DEALLOCATION_PARAMS_DEFAULT_INITIALIZER;

void DDS_TypeAllocationParams_t_initialize(DDS_TypeAllocationParams_t *self) {
    initializeParams(self, DDS_TYPE_ALLOCATION_PARAMS_DEFAULT, "DDS_TypeAllocationParams_t_initialize");
}

// Releases nothing and leaves the fields unchanged; its one effect is to report a null argument.
void DDS_TypeAllocationParams_t_finalize(DDS_TypeAllocationParams_t *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_TypeAllocationParams_t_finalize", DDS_LOG_BAD_PARAMETER_s, "self");
    }
}

DDS_TypeAllocationParams_t *DDS_TypeAllocationParams_t_copy(DDS_TypeAllocationParams_t *self,
                                                            const DDS_TypeAllocationParams_t *src) {
    return copyParams(self, src, "DDS_TypeAllocationParams_t_copy");
}

DDS_Boolean DDS_TypeAllocationParams_t_equals(const DDS_TypeAllocationParams_t *left,
                                              const DDS_TypeAllocationParams_t *right) {
    // Two null pointers are equal, and null never equals a structure. Nothing is logged, as null
    // is an accepted input here.
    if (left == nullptr || right == nullptr) return left == right;
    return left->allocate_pointer_members == right->allocate_pointer_members &&
           left->allocate_optional_fields == right->allocate_optional_fields &&
           left->allocate_memory == right->allocate_memory;
}

void DDS_TypeDeallocationParams_t_initialize(DDS_TypeDeallocationParams_t *self) {
    initializeParams(self, DDS_TYPE_DEALLOCATION_PARAMS_DEFAULT, "DDS_TypeDeallocationParams_t_initialize");
}

// As with the allocation parameters, nothing is released and the structure stays readable
// afterwards.
void DDS_TypeDeallocationParams_t_finalize(DDS_TypeDeallocationParams_t *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_TypeDeallocationParams_t_finalize", DDS_LOG_BAD_PARAMETER_s, "self");
    }
}

DDS_TypeDeallocationParams_t *DDS_TypeDeallocationParams_t_copy(DDS_TypeDeallocationParams_t *self,
                                                                const DDS_TypeDeallocationParams_t *src) {
    return copyParams(self, src, "DDS_TypeDeallocationParams_t_copy");
}

DDS_Boolean DDS_TypeDeallocationParams_t_equals(const DDS_TypeDeallocationParams_t *left,
                                                const DDS_TypeDeallocationParams_t *right) {
    // Same null rule as for the allocation parameters: null against null is true, null against a
    // structure is false.
    if (left == nullptr || right == nullptr) return left == right;
    return left->delete_pointer_members == right->delete_pointer_members &&
           left->delete_optional_fields == right->delete_optional_fields;
}

}  // extern "C"
