// A registry of named, reference-counted records shared by the
// participants of a factory.
#ifndef DDS_C_DOMAIN_REGISTRY_H
#define DDS_C_DOMAIN_REGISTRY_H

#include "dds_c/dds_c_basic_types.h"

// Declares a registry that keeps untyped objects under names, with sizes taken from a
// configuration handed over at creation. A caller creates the registry, asserts a record together
// with its create and destroy functions, finds it by name, and releases it by name when done. The
// registry structure stays opaque here, so its state is reached through these functions. Lock and
// unlock are offered separately, for callers that need to group several steps.
struct DDS_RegistryPoolSettings {
    DDS_Long initial_count;
    DDS_Long maximum_count;  // -1: unlimited
    DDS_Long increment;      // -1: the default growth
    DDS_Long reserved[4];
};

// The pool settings are embedded by value, so copying a configuration copies its pool limits too.
struct DDS_RegistryConfiguration {
    DDS_Long name_max_length;
    DDS_Long use_mutex;
    struct DDS_RegistryPoolSettings record_pool;
    DDS_Long mutex_property[2];
};

struct DDS_Registry;

// The object is untyped: the create function returns it as void *, and the destroy function has to
// cast it back to the same type.
typedef void *(*DDS_RegistryCreateFunction)(const char *name, void *param);
typedef void (*DDS_RegistryDestroyFunction)(const char *name, void *object, void *param);

// Results of find and release.
#define DDS_REGISTRY_RESULT_FAILURE   0
#define DDS_REGISTRY_RESULT_OK        1
// Both OK (1) and NOT_FOUND (2) are non-zero, so compare a result with OK instead of testing it
// for truth.
#define DDS_REGISTRY_RESULT_NOT_FOUND 2

extern "C" {

extern DDS_DLLEXPORT const struct DDS_RegistryConfiguration DDS_INTERNAL_REGISTRY_CONFIGURATION_DEFAULT;

DDS_DLLEXPORT struct DDS_Registry *DDS_Registry_new(int *result_out,
                                                    const struct DDS_RegistryConfiguration *configuration);
// Records still registered are destroyed through their destroy functions.
DDS_DLLEXPORT void DDS_Registry_delete(struct DDS_Registry *self);
// Creation and destruction have separate parameters, so the two functions need not share one
// context object.
DDS_DLLEXPORT void *DDS_Registry_assertRecord(int *result_out, struct DDS_Registry *self, const char *name,
                                              DDS_RegistryCreateFunction create_function, void *create_parameter,
                                              DDS_RegistryDestroyFunction destroy_function, void *destroy_parameter);
DDS_DLLEXPORT void *DDS_Registry_findRecord(int *result_out, struct DDS_Registry *self, const char *name);
DDS_DLLEXPORT int DDS_Registry_releaseRecord(struct DDS_Registry *self, const char *name);
DDS_DLLEXPORT DDS_Boolean DDS_Registry_lock(struct DDS_Registry *self);
DDS_DLLEXPORT DDS_Boolean DDS_Registry_unlock(struct DDS_Registry *self);
DDS_DLLEXPORT DDS_Long DDS_Registry_get_record_count(struct DDS_Registry *self);

}  // extern "C"

#endif
