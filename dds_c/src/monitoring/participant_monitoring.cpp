// A participant's monitoring library: named by its properties, loaded once
// per factory through the factory's registry (shared under its name and
// released by the last participant), attached before the participant is
// enabled and detached when it is destroyed.
#include <cstring>

#include "dds_c/dds_c_monitoring_listener.h"
#include "dds_c/dds_c_policy_property.h"
#include "dds_c/dds_c_domain_profiles.h"
#include "dds_c/dds_c_version.h"
#include "domain/domain_participant_factory_impl.h"
#include "domain/domain_participant_impl.h"
#include "domain/registry.h"
#include "qolvcore/osapi.h"
#include "qolvcore/osapi_library.h"
#include "runtime/log_private.h"
#include "runtime/monitoring_seam.h"

// Ties a participant to a monitoring library through four steps that belong in this order:
// initializeI, enableI, shutdownI and finalizeI. The first reads the properties and asks the
// factory's registry for the shared value, which loadLibrary builds for a new name. The second
// creates this participant's instance from the class in that value and installs the listener; the
// third undoes both, and the last gives the registry record back. The class and the library are
// shared between participants, while the instance belongs to one. Without the library property the
// value stays null and the later steps do nothing.
#define SUBMODULE DDS_SUBMODULE_MASK_MONITORING

namespace {

const char *const kLibraryProperty = "zuv.monitor.library";
// Holds the name of a symbol to look up in the library. It wins over the pointer property when
// both are set.
const char *const kCreateFunctionProperty = "zuv.monitor.create_function";
// Holds the create function's address as text, so no library is opened for it.
const char *const kCreateFunctionPtrProperty = "zuv.monitor.create_function_ptr";
const char *const LOAD = "DDS_DomainParticipantMonitoring_initializeMonitoringLibrary";

// What the registry hands the loader for a new library name.
struct LoadRequest {
    DDS_DomainParticipantFactory *factory;
    const char *property_name;
    const char *property_value;
};

// Null means the property is absent, which callers tell apart from a property that is present with
// an empty value.
const char *propertyValue(const DDS_DomainParticipantQos *qos, const char *name) {
    const DDS_Property_t *property = DDS_PropertyQosPolicyHelper_lookup_property(&qos->property, name);
    return property != nullptr ? property->value : nullptr;
}

// A library is named, never reached by a path.
bool isPlainName(const char *name) {
    // "mymonitor" passes; an empty name, "lib/mymonitor" and "..mymonitor" do not.
    return name[0] != '\0' && std::strchr(name, '/') == nullptr && std::strstr(name, "..") == nullptr;
}

// Also takes a value that was only partly built: a null class or library is skipped. The class is
// finalized before the library is closed, because its finalize function may be code inside that
// library and would be unmapped after the close.
void freeValue(DDS_DomainParticipantMonitoringValue *value) {
    if (value->monitoring_class != nullptr && value->monitoring_class->finalize != nullptr) {
        value->monitoring_class->finalize(value->monitoring_class);
    }
    DDS_String_free(value->library_name);
    if (value->library != nullptr) (void)ZUVOsapiLibrary_close(value->library);
    ZUVOsapiHeap_freeStructure(value);
}

// Returns false in every case, so that a failing step can log and leave in one statement.
bool loadFailure(const char *what) {
    DDSLog_exception(SUBMODULE, LOAD, DDS_LOG_GET_FAILURE_s, what);
    return false;
}

// Finds the create function the request names; opens the library when
// it is named by symbol.
bool findCreateFunction(DDS_DomainParticipantMonitoringValue *value, const LoadRequest &request,
                        DDS_DomainParticipantMonitoringCreateFunction *create) {
    void *address = nullptr;
    // On any failure after the open, value->library stays set and the caller's freeValue closes
    // it; nothing is closed here.
    if (std::strcmp(request.property_name, kCreateFunctionProperty) == 0) {
        if (!isPlainName(value->library_name)) return loadFailure("load monitoring library");
        value->library = ZUVOsapiLibrary_open(value->library_name, 2);
        if (value->library == nullptr) return loadFailure("load monitoring library");
        DDSLog_messageParamString(DDS_LOG_LEVEL_LOCAL, SUBMODULE, LOAD, ZUV_LOG_INITIALIZE_TEMPLATE,
                                  "Loaded participant monitoring library %s\n", value->library_name);
        address = ZUVOsapiLibrary_getSymbolAddress(value->library, request.property_value);
        if (address == nullptr) return loadFailure("create function");
    } else if (std::strcmp(request.property_name, kCreateFunctionPtrProperty) == 0) {
        // Parsing and the null check are separate steps: text that parses to a null address is
        // refused too, since loadLibrary calls the result without a further test.
        if (!ZUVOsapiUtility_strtoptr(request.property_value, &address)) return loadFailure("create function");
        if (address == nullptr) return loadFailure("create function ptr");
    } else {
        return loadFailure("create function");
    }
    *create = reinterpret_cast<DDS_DomainParticipantMonitoringCreateFunction>(address);
    return true;
}

// Copies the four version octets as they lie in memory, so the number that results depends on the
// byte order of the host. The static_assert stops the build if the structure ever outgrows or
// falls short of the word.
DDS_UnsignedLong productVersionWord() {
    const DDS_ProductVersion_t *version = QOLV_Config_Version_get_product_version();
    DDS_UnsignedLong word = 0;
    static_assert(sizeof(DDS_ProductVersion_t) == sizeof word, "four octets");
    std::memcpy(&word, version, sizeof word);
    return word;
}

// The registry's create operation for a new library name: null when the
// library cannot be loaded or its class is refused.
void *loadLibrary(const char *name, void *param) {
    const auto &request = *static_cast<const LoadRequest *>(param);
    DDS_DomainParticipantMonitoringValue *value = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&value, DDS_DomainParticipantMonitoringValue)) {
        DDSLog_exception(SUBMODULE, LOAD, DDS_LOG_CREATE_FAILURE_s, "value structure");
        return nullptr;
    }
    *value = DDS_DomainParticipantMonitoringValue{DDS_String_dup(name), nullptr, nullptr};
    DDS_DomainParticipantMonitoringCreateFunction create = nullptr;
    // The name copy is tested first, because findCreateFunction reads it when it opens the
    // library.
    if (value->library_name == nullptr || !findCreateFunction(value, request, &create)) {
        freeValue(value);
        return nullptr;
    }
    int status = 1;
    value->monitoring_class = create(&status, request.factory, productVersionWord());
    // Both answers count: a class returned with a status other than OK is refused, and so is an OK
    // status without a class.
    if (value->monitoring_class == nullptr || status != DDS_MONITORING_LIBRARY_STATUS_OK) {
        loadFailure("monitoring class");
        freeValue(value);  // a class that came back is finalized
        return nullptr;
    }
    return value;
}

// The registry's destroy operation, when the last participant released
// the name (or the registry goes).
void unloadLibrary(const char *, void *object, void *) {
    if (object != nullptr) freeValue(static_cast<DDS_DomainParticipantMonitoringValue *>(object));
}

// The common guard of enableI, shutdownI and finalizeI. It looks at the shared value and its
// class, not at the instance, so it already holds before the participant is enabled.
bool attached(const DDS_DomainParticipantMonitoring *self) {
    return self != nullptr && self->value != nullptr && self->value->monitoring_class != nullptr;
}

}  // namespace

extern "C" {

int DDS_DomainParticipantMonitoring_initializeI(DDS_DomainParticipantMonitoring *self, DDS_Registry *registry,
                                                DDS_DomainParticipant *participant,
                                                const DDS_DomainParticipantQos *qos) {
    static const char *const METHOD_NAME = "DDS_DomainParticipantMonitoring_initializeI";
    *self = DDS_DomainParticipantMonitoring{};
    const char *library = propertyValue(qos, kLibraryProperty);
    // Monitoring is optional, so a missing library name is a success. A library name without
    // either create function property is an error, reported below as 1.
    if (library == nullptr) {
        DDSLog_local(SUBMODULE, METHOD_NAME, DDS_LOG_DEBUG_s, "monitoring not configured");
        return 0;
    }
    LoadRequest request{DDS_DomainParticipant_get_participant_factoryI(&participant->entity), kCreateFunctionProperty,
                        propertyValue(qos, kCreateFunctionProperty)};
    if (request.property_value == nullptr) {
        request.property_name = kCreateFunctionPtrProperty;
        request.property_value = propertyValue(qos, kCreateFunctionPtrProperty);
    }
    if (request.property_value == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "create function property");
        return 1;
    }
    self->factory = request.factory;
    int result = 0;
    // The library name is the registry key. A participant that names a library already registered
    // shares the existing value, so the create function in its own request is not consulted. The
    // loader and the destroy operation are passed together, as unloadLibrary must free exactly
    // what loadLibrary built.
    self->value = static_cast<DDS_DomainParticipantMonitoringValue *>(
        DDS_Registry_assertRecord(&result, registry, library, loadLibrary, &request, unloadLibrary, nullptr));
    if (self->value == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "monitoring library instance");
        return 1;
    }
    return 0;
}

DDS_ReturnCode_t DDS_DomainParticipantMonitoring_enableI(DDS_DomainParticipantMonitoring *self,
                                                         DDS_DomainParticipant *participant) {
    static const char *const METHOD_NAME = "DDS_DomainParticipantMonitoring_enableI";
    if (!attached(self)) return DDS_RETCODE_OK;
    DDS_DomainParticipantMonitoringClass *cls = self->value->monitoring_class;
    int status = 1;
    // The status alone decides success here; a null instance with an OK status goes on to the
    // listener. If a later step fails, the instance stays in self for shutdownI to detach.
    self->instance = cls->create_instance != nullptr ? cls->create_instance(&status, cls, participant) : nullptr;
    if (status != DDS_MONITORING_LIBRARY_STATUS_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_MONITORING_ATTACH_FAILURE_s, "participant");
        return DDS_RETCODE_ERROR;
    }
    self->factory = DDS_DomainParticipant_get_participant_factoryI(&participant->entity);
    DDS_MonitoringListener *listener = DDS_DomainParticipantMonitoring_create_listener(self);
    if (listener == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "monitoring listener");
        return DDS_RETCODE_ERROR;
    }
    const DDS_ReturnCode_t set = DDS_DomainParticipant_set_monitoring_listener(participant, listener);
    // create_listener handed over ownership, so the structure is freed before the result is
    // examined and both outcomes release it.
    ZUVOsapiHeap_freeStructure(listener);
    if (set != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_SET_FAILURE_s, "monitoring listener");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

int DDS_DomainParticipantMonitoring_shutdownI(DDS_DomainParticipantMonitoring *self,
                                              DDS_DomainParticipant *participant) {
    static const char *const METHOD_NAME = "DDS_DomainParticipantMonitoring_shutdownI";
    if (!attached(self)) return 0;
    // The listener goes first, so that its callbacks no longer use the instance once it is
    // detached. If this fails, the instance is kept and the code is returned.
    const DDS_ReturnCode_t unset = DDS_DomainParticipant_unset_monitoring_listener(participant);
    if (unset != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_MONITORING_DETACH_FAILURE_s, "unset monitoring listener");
        return unset;
    }
    DDS_DomainParticipantMonitoringClass *cls = self->value->monitoring_class;
    if (self->instance == nullptr) return 0;  // never attached (the participant was not enabled)
    const int detached = cls->detach_instance != nullptr ? cls->detach_instance(self->instance) : 0;
    // Cleared before the result is checked, so a repeated call cannot detach the same instance
    // twice, even after a failure.
    self->instance = nullptr;
    if (detached != DDS_MONITORING_LIBRARY_STATUS_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_MONITORING_DETACH_FAILURE_s, "participant");
        return DDS_RETCODE_ERROR;
    }
    return 0;
}

// Must follow shutdownI: releasing the last use of the name finalizes the class and closes the
// library, which the instance and the callbacks still need. Afterwards self is emptied even if the
// release failed, since the value may be gone, and a second call then returns at the guard.
void DDS_DomainParticipantMonitoring_finalizeI(DDS_DomainParticipantMonitoring *self) {
    if (!attached(self) || self->factory == nullptr) return;
    if (DDS_Registry_releaseRecord(DDS_DomainParticipantFactory_get_registry(self->factory),
                                   self->value->library_name) != DDS_REGISTRY_RESULT_OK) {
        DDSLog_exception(SUBMODULE, "DDS_DomainParticipantMonitoring_finalizeI", DDS_LOG_MONITORING_RELEASE_FAILURE);
    }
    *self = DDS_DomainParticipantMonitoring{};
}

}  // extern "C"
