// DynamicData type supports: the engine's, which traffics in engine
// samples, and the public one over it, which traffics in handles.  Both
// rest on the plug-in support, which is also the type's registration data.
#include <cstdio>

#include "dynamicdata/dynamic_data_type_plugin.h"
#include "qolvcore/osapi.h"

extern "C" {

// Sole owner of plugin_support. The pointer is set by initializeEngine, lent to the plug-ins built
// from it and to the participant as registration data, and released by deleteEngine.
struct DDS_DynamicData2TypeSupport {
    struct DDS_DynamicData2PluginSupport *plugin_support;
};

// What callers hold. After a successful DDS_DynamicDataTypeSupport_new impl is non-null and
// belongs to this object, which releases it when it is deleted.
struct DDS_DynamicDataTypeSupport {
    struct DDS_DynamicData2TypeSupport *impl;
};

// Has to be passed explicitly: newEngine refuses a null property instead of falling back on these
// values.
const DDS_DynamicDataTypeProperty_t DDS_DYNAMIC_DATA_TYPE_PROPERTY_DEFAULT = {
    {0, DDS_LENGTH_UNLIMITED, 1024, 1, 1, DDS_BOOLEAN_FALSE},
    {0, 0xFFFFFFFFu, 0xFFFFFFFFu, DDS_BOOLEAN_FALSE, DDS_BOOLEAN_FALSE}};

}  // extern "C"

namespace {

using Engine = DDS_DynamicData2TypeSupport;

// Returns true when the argument is null, after logging its name, so that checks can be chained
// with ||. The chain stops at the first null: with self and participant both null, "self" alone is
// logged.
bool refuseNull(const void *argument, const char *name, const char *method) {
    if (argument != nullptr) return false;
    DDDLog_exception(method, DDS_LOG_BAD_PARAMETER_s, name);
    return true;
}

// Fills in a freshly allocated engine. On every false return plugin_support is null, so the caller
// has nothing but the structure itself to free.
bool initializeEngine(Engine *self, const DDS_TypeCode *type, const DDS_DynamicDataTypeProperty_t *property) {
    const char *method = "DDS_DynamicData2TypeSupport_initialize";
    // Set before the first early return, because the property checks below can fail before a
    // support exists.
    self->plugin_support = nullptr;
    if (!DDS_DynamicData2_verify_propertiesI(&property->data, method)) return false;
    // Sizes 0 and 1 are refused; 2 is the smallest that passes.
    if (property->serialization.max_size_serialized <= 1) {
        DDDLog_exception(method, DDS_LOG_BAD_PARAMETER_s, "property.serialization.max_size_serialized");
        return false;
    }
    self->plugin_support = DDS_DynamicData2PluginSupport_new(type, property);
    if (self->plugin_support == nullptr) {
        DDDLog_exception(method, DDS_LOG_CREATE_FAILURE_s, "plugin support");
        return false;
    }
    return true;
}

// Allocates and initializes in one step, and returns either a complete engine or null with nothing
// left allocated. Each failure is logged here, on top of whatever initializeEngine has logged.
Engine *newEngine(const DDS_TypeCode *type, const DDS_DynamicDataTypeProperty_t *property) {
    const char *method = "DDS_DynamicData2TypeSupport_new";
    if (refuseNull(type, "type", method) || refuseNull(property, "props", method)) return nullptr;
    Engine *self = nullptr;
    // self is null going in, so the reallocation call has no old block to resize and hands out a
    // new one.
    if (!ZUVOsapiHeap_reallocateMemoryInternal(reinterpret_cast<void **>(&self), sizeof(Engine), -1, 0, 0, method,
                                               ZUV_OSAPI_HEAP_KIND_STRUCTURE, "struct DDS_DynamicData2TypeSupport")) {
        DDDLog_exception(method, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d, int(sizeof(Engine)));
        return nullptr;
    }
    if (!initializeEngine(self, type, property)) {
        DDDLog_exception(method, DDS_LOG_INITIALIZE_FAILURE_s, "type support");
        ZUVOsapiHeap_freeStructure(self);
        return nullptr;
    }
    return self;
}

// The support goes first, since the pointer to it lies in the structure freed next. A null engine
// is accepted and ignored.
void deleteEngine(Engine *self) {
    if (self == nullptr) return;
    DDS_DynamicData2PluginSupport_delete(self->plugin_support);
    ZUVOsapiHeap_freeStructure(self);
}

// Builds a plug-in for this one registration and hands it to the participant together with
// plugin_support, which stays owned by the engine. Null arguments give BAD_PARAMETER; an engine
// without a support, or a plug-in that can't be built, gives ERROR.
DDS_ReturnCode_t registerEngine(Engine *self, DDS_DomainParticipant *participant, const char *type_name) {
    const char *method = "DDS_DynamicData2TypeSupport_register_type";
    if (refuseNull(self, "self", method) || refuseNull(participant, "participant", method) ||
        refuseNull(type_name, "type_name", method)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (self->plugin_support == nullptr) {
        DDDLog_exception(method, DDS_LOG_GET_FAILURE_s, "registration data");
        return DDS_RETCODE_ERROR;
    }
    PRESTypePlugin *plugin = DDS_DynamicData2TypePlugin_new(type_name, self->plugin_support);
    if (plugin == nullptr) return DDS_RETCODE_ERROR;
    DDS_ReturnCode_t rc = DDS_DomainParticipant_register_type(participant, type_name, plugin, self->plugin_support);
    // A failure is logged without returning, so that the plug-in is deleted on both outcomes and
    // the participant's own code reaches the caller.
    if (rc != DDS_RETCODE_OK) DDDLog_exception(method, ZUV_LOG_ANY_FAILURE_ss, "register type ", type_name);
    DDS_DynamicData2TypePlugin_delete(plugin);
    return rc;
}

// Reads the types, programs and data properties straight from the support without checking it, so
// callers must have passed hasSupport first. The result can be null, and both callers test for
// that.
DDS_DynamicData2 *createEngineSample(Engine *self) {
    DDS_DynamicData2PluginSupport *s = self->plugin_support;
    return DDS_DynamicData2_newI(nullptr, s->original_type, s->optimized_type, s->programs, &s->type_property.data);
}

// The tests run from the outside in, so each pointer is known to be non-null before it is
// followed.
bool hasSupport(const DDS_DynamicDataTypeSupport *self) {
    return self != nullptr && self->impl != nullptr && self->impl->plugin_support != nullptr;
}

}  // namespace

extern "C" {

// Returns a handle with a working engine, or null. A failed allocation of the handle is not logged
// here; a failure of the engine is logged by newEngine.
DDS_DynamicDataTypeSupport *DDS_DynamicDataTypeSupport_new(const DDS_TypeCode *type,
                                                           const DDS_DynamicDataTypeProperty_t *props) {
    DDS_DynamicDataTypeSupport *self = nullptr;
    if (!ZUVOsapiHeap_reallocateMemoryInternal(reinterpret_cast<void **>(&self), sizeof(*self), -1, 0, 0,
                                               "DDS_DynamicDataTypeSupport_new", ZUV_OSAPI_HEAP_KIND_STRUCTURE,
                                               "struct DDS_DynamicDataTypeSupport")) {
        return nullptr;
    }
    // Null type or props are found here, inside newEngine, when the handle already exists; that is
    // why the failure branch has to free it.
    self->impl = newEngine(type, props);
    if (self->impl == nullptr) {
        ZUVOsapiHeap_freeStructure(self);
        return nullptr;
    }
    return self;
}

// Takes the engine and its plug-in support along, so a pointer obtained from get_registration_data
// is no longer valid afterwards.
void DDS_DynamicDataTypeSupport_delete(DDS_DynamicDataTypeSupport *self) {
    if (self == nullptr) return;
    deleteEngine(self->impl);
    ZUVOsapiHeap_freeStructure(self);
}

// Checks the arguments under the public method's name, so a null self is told apart in the log
// from a null impl, which registerEngine reports under its own name.
DDS_ReturnCode_t DDS_DynamicDataTypeSupport_register_type(DDS_DynamicDataTypeSupport *self,
                                                          DDS_DomainParticipant *participant, const char *type_name) {
    const char *method = "DDS_DynamicDataTypeSupport_register_type";
    if (refuseNull(self, "self", method) || refuseNull(participant, "participant", method) ||
        refuseNull(type_name, "type_name", method)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return registerEngine(self->impl, participant, type_name);
}

// self is checked for null and otherwise plays no part: the participant is given the name alone,
// and the type support is left unchanged.
DDS_ReturnCode_t DDS_DynamicDataTypeSupport_unregister_type(DDS_DynamicDataTypeSupport *self,
                                                            DDS_DomainParticipant *participant, const char *type_name) {
    const char *method = "DDS_DynamicDataTypeSupport_unregister_type";
    if (refuseNull(self, "self", method) || refuseNull(participant, "participant", method) ||
        refuseNull(type_name, "type_name", method)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return DDS_DomainParticipant_unregister_type(participant, type_name);
}

// Answers null, without logging, when the object or its support is absent; the name getter below
// does the same.
const DDS_TypeCode *DDS_DynamicDataTypeSupport_get_data_type(const DDS_DynamicDataTypeSupport *self) {
    return hasSupport(self) ? DDS_DynamicData2PluginSupport_get_data_type(self->impl->plugin_support, 1) : nullptr;
}

const char *DDS_DynamicDataTypeSupport_get_type_name(const DDS_DynamicDataTypeSupport *self) {
    return hasSupport(self) ? DDS_DynamicData2PluginSupport_get_type_name(self->impl->plugin_support) : nullptr;
}

// Needs no full hasSupport test, because a null plugin_support is returned as null anyway. This is
// the same pointer that registerEngine gives the participant, and the type support keeps ownership
// of it.
void *DDS_DynamicDataTypeSupport_get_registration_data(const DDS_DynamicDataTypeSupport *self) {
    return self != nullptr && self->impl != nullptr ? self->impl->plugin_support : nullptr;
}

// Makes two allocations, the handle and the engine sample it points to. delete_data releases both,
// while finalize_data releases the sample alone.
DDS_DynamicData *DDS_DynamicDataTypeSupport_create_data(DDS_DynamicDataTypeSupport *self) {
    if (!hasSupport(self)) return nullptr;
    DDS_DynamicData *handle = nullptr;
    if (!ZUVOsapiHeap_reallocateMemoryInternal(reinterpret_cast<void **>(&handle), sizeof(*handle), -1, 0, 0,
                                               "DDS_DynamicDataTypeSupport_create_data", ZUV_OSAPI_HEAP_KIND_STRUCTURE,
                                               "DDS_DynamicData")) {
        return nullptr;
    }
    handle->_impl = createEngineSample(self->impl);
    // A handle without its sample is of no use to anyone: free it.
    if (handle->_impl == nullptr) {
        ZUVOsapiHeap_freeStructure(handle);
        return nullptr;
    }
    return handle;
}

// The flag is ignored. The one difference from create_data is that a null self is logged.
DDS_DynamicData *DDS_DynamicDataTypeSupport_create_data_ex(DDS_DynamicDataTypeSupport *self, DDS_Boolean) {
    if (refuseNull(self, "self", "DDS_DynamicDataTypeSupport_create_data_ex")) return nullptr;
    return DDS_DynamicDataTypeSupport_create_data(self);
}

// Releases the engine sample and keeps the handle, which initialize_data can then fill again.
DDS_ReturnCode_t DDS_DynamicDataTypeSupport_finalize_data(DDS_DynamicDataTypeSupport *self, DDS_DynamicData *a_data) {
    const char *method = "DDS_DynamicDataTypeSupport_finalize_data";
    if (refuseNull(self, "self", method) || refuseNull(a_data, "a_data", method)) return DDS_RETCODE_BAD_PARAMETER;
    if (refuseNull(a_data->_impl, "a_data", "DDS_DynamicData2TypeSupport_delete_data"))
        return DDS_RETCODE_BAD_PARAMETER;
    DDS_DynamicData2_delete(a_data->_impl);
    // Marks the handle as empty, so a second finalize is refused with BAD_PARAMETER instead of
    // deleting the same sample twice.
    a_data->_impl = nullptr;
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DynamicDataTypeSupport_finalize_data_ex(DDS_DynamicDataTypeSupport *self, DDS_DynamicData *a_data,
                                                             DDS_Boolean) {
    return DDS_DynamicDataTypeSupport_finalize_data(self, a_data);
}

// Finalizes first and frees the handle only if that succeeded; on an error the handle stays
// allocated and still belongs to the caller.
DDS_ReturnCode_t DDS_DynamicDataTypeSupport_delete_data(DDS_DynamicDataTypeSupport *self, DDS_DynamicData *a_data) {
    DDS_ReturnCode_t rc = DDS_DynamicDataTypeSupport_finalize_data(self, a_data);
    if (rc != DDS_RETCODE_OK) {
        // Null arguments were already logged by name in finalize_data, so this entry is added only
        // when both were given.
        if (self != nullptr && a_data != nullptr) {
            DDDLog_exception("DDS_DynamicDataTypeSupport_delete_data", DDS_LOG_DELETE_FAILURE_s, "type support");
        }
        return rc;
    }
    ZUVOsapiHeap_freeStructure(a_data);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DynamicDataTypeSupport_delete_data_ex(DDS_DynamicDataTypeSupport *self, DDS_DynamicData *a_data,
                                                           DDS_Boolean) {
    return DDS_DynamicDataTypeSupport_delete_data(self, a_data);
}

// Overwrites _impl without reading it. A handle with indeterminate contents is therefore
// acceptable, but one that still owns a sample must be finalized first.
DDS_ReturnCode_t DDS_DynamicDataTypeSupport_initialize_data(DDS_DynamicDataTypeSupport *self, DDS_DynamicData *a_data) {
    const char *method = "DDS_DynamicDataTypeSupport_initialize_data";
    if (refuseNull(self, "self", method) || refuseNull(a_data, "a_data", method)) return DDS_RETCODE_BAD_PARAMETER;
    // A type support without an engine yields null here and so shares the error path of a failed
    // creation.
    a_data->_impl = hasSupport(self) ? createEngineSample(self->impl) : nullptr;
    if (a_data->_impl == nullptr) {
        DDDLog_exception(method, DDS_LOG_CREATE_FAILURE_s, "dynamic data object");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DynamicDataTypeSupport_initialize_data_ex(DDS_DynamicDataTypeSupport *self,
                                                               DDS_DynamicData *a_data, DDS_Boolean) {
    return DDS_DynamicDataTypeSupport_initialize_data(self, a_data);
}

// Writes to standard output. There is no return value, so a failed print shows up in the log
// alone.
void DDS_DynamicDataTypeSupport_print_data(const DDS_DynamicDataTypeSupport *self, const DDS_DynamicData *a_data) {
    const char *method = "DDS_DynamicDataTypeSupport_print_data";
    if (refuseNull(self, "self", method) || refuseNull(a_data, "a_data", method)) return;
    if (DDS_DynamicData_print(a_data, stdout, 0) != DDS_RETCODE_OK) {
        DDDLog_exception("DDS_DynamicData2TypeSupport_print_data", ZUV_LOG_ANY_FAILURE_s, "Output failure");
    }
}

// Checks the handles but not the samples inside them: both _impl pointers go to the engine's copy
// as they are, destination first.
DDS_ReturnCode_t DDS_DynamicDataTypeSupport_copy_data(const DDS_DynamicDataTypeSupport *self, DDS_DynamicData *dest,
                                                      const DDS_DynamicData *source) {
    const char *method = "DDS_DynamicDataTypeSupport_copy_data";
    if (refuseNull(self, "self", method) || refuseNull(dest, "dest", method) || refuseNull(source, "source", method)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return DDS_DynamicData2_copy(dest->_impl, source->_impl);
}

// The caller owns the returned plug-in and releases it with DDS_DynamicDataTypePlugin_delete. It
// is built over the type support's own plug-in support, which that delete is not given.
struct PRESTypePlugin *DDS_DynamicDataTypePlugin_newI(const char *type_name, DDS_DynamicDataTypeSupport *type_support) {
    if (!hasSupport(type_support)) return nullptr;
    return DDS_DynamicData2TypePlugin_new(type_name, type_support->impl->plugin_support);
}

void DDS_DynamicDataTypePlugin_delete(struct PRESTypePlugin *plugin) { DDS_DynamicData2TypePlugin_delete(plugin); }

}  // extern "C"
