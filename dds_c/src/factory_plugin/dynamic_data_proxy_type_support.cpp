// The DynamicData proxy: registers a type defined in a document through a
// DynamicData type support made for it.  The proxy keeps its own copy of
// the type code, so it serves as long as it lives, whatever becomes of
// the document.
#include "dds_c/dds_c_typecode.h"
#include "factory_plugin/dynamic_data_type_support.h"
#include "qolvcore/osapi.h"
#include "runtime/log_private.h"

// Creation runs from new through initialize to newData, which clones the type code and builds the
// type support on the clone; initialize then stores both in the proxy as user data, beside a
// register hook and a delete hook. Registration comes in through the first hook, which casts the
// user data back to its record. Teardown goes through the second hook or through finalize, and
// both end in the same function, so whatever newData comes to allocate must also be released
// there.
#define SUBMODULE DDS_SUBMODULE_MASK_FACTORY_PLUGIN

namespace {

// The user data of a DynamicData proxy.
struct DynamicDataProxyData {
    DDS_TypeCode *type;
    DDS_DynamicDataTypeSupport *support;
};

// The exception code is only there because the factory call takes one; nothing reads it
// afterwards.
void deleteCopy(DDS_TypeCode *type) {
    if (type == nullptr) return;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCodeFactory_delete_tc(DDS_TypeCodeFactory_get_instance(), type, &ex);
}

DynamicDataProxyData *newData(const DDS_TypeCode *type, const DDS_DynamicDataTypeProperty_t *property) {
    DynamicDataProxyData *data = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&data, DynamicDataProxyData)) return nullptr;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    data->type = DDS_TypeCodeFactory_clone_tc(DDS_TypeCodeFactory_get_instance(), type, &ex);
    // The support is built on the clone, not on the caller's type, so the clone must outlive it.
    // Both members are assigned before either is read, so the record needs no zeroing first.
    data->support = data->type != nullptr ? DDS_DynamicDataTypeSupport_new(data->type, property) : nullptr;
    if (data->support != nullptr) return data;
    // Reached when either the clone or the support could not be made; in the first case the copy
    // is null and deleteCopy lets it pass.
    deleteCopy(data->type);
    ZUVOsapiHeap_freeStructure(data);
    return nullptr;
}

}  // namespace

namespace qolv::factory_plugin {

DDS_DynamicDataTypeProperty_t xmlTypeProperty(DDS_Long min_size_serialized, DDS_Boolean trim_to_size) {
    DDS_DynamicDataTypeProperty_t property = DDS_DYNAMIC_DATA_TYPE_PROPERTY_DEFAULT;
    // The signed minimum is converted as it stands: 1024 stays 1024, and -1 becomes 4294967295,
    // the largest 32-bit unsigned value.
    property.serialization.cdr_buffer_size = DDS_UnsignedLong(min_size_serialized);
    property.serialization.trim_to_size = trim_to_size;
    return property;
}

}  // namespace qolv::factory_plugin

extern "C" {

DDS_ReturnCode_t DDS_DynamicDataProxyTypeSupport_registerType(DDS_DomainParticipant *participant, const char *type_name,
                                                              void *user_data) {
    auto *data = static_cast<DynamicDataProxyData *>(user_data);
    // The user data is used without a null test, so the proxy must be initialized and not yet
    // finalized.
    const DDS_ReturnCode_t rc = DDS_DynamicDataTypeSupport_register_type(data->support, participant, type_name);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, "DDS_DynamicDataProxyTypeSupport_registerType", ZUV_LOG_ANY_FAILURE_s,
                         "Register the type");
    }
    return rc;
}

void DDS_DynamicDataProxyTypeSupport_deleteUserData(void *user_data) {
    auto *data = static_cast<DynamicDataProxyData *>(user_data);
    if (data == nullptr) return;
    // The support goes first because it was made from the type copy deleted after it.
    DDS_DynamicDataTypeSupport_delete(data->support);
    deleteCopy(data->type);
    ZUVOsapiHeap_freeStructure(data);
}

DDS_Boolean DDS_DynamicDataProxyTypeSupport_initialize(DDS_ProxyTypeSupport *self, const DDS_TypeCode *type,
                                                       const DDS_DynamicDataTypeProperty_t *property) {
    static const char *const METHOD = "DDS_DynamicDataProxyTypeSupport_initialize";
    DynamicDataProxyData *data = newData(type, property);
    if (data == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_CREATE_s, "DynamicDataProxyTypeSupport object");
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INIT_FAILURE_s, "DynamicDataProxyTypeSupport object");
        return DDS_BOOLEAN_FALSE;
    }
    // The proxy is written to only once its data exists, so a failed call leaves it as it was.
    self->registerType = DDS_DynamicDataProxyTypeSupport_registerType;
    self->deleteUserData = DDS_DynamicDataProxyTypeSupport_deleteUserData;
    self->userData = data;
    return DDS_BOOLEAN_TRUE;
}

void DDS_DynamicDataProxyTypeSupport_finalize(DDS_ProxyTypeSupport *self) {
    if (self == nullptr) return;
    DDS_DynamicDataProxyTypeSupport_deleteUserData(self->userData);
    // With the user data cleared, a second finalize finds null and frees nothing twice.
    self->userData = nullptr;
}

DDS_ProxyTypeSupport *DDS_DynamicDataProxyTypeSupport_new(const DDS_TypeCode *type,
                                                          const DDS_DynamicDataTypeProperty_t *property) {
    DDS_ProxyTypeSupport *self = DDS_ProxyTypeSupport_new();
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_DynamicDataProxyTypeSupport_new", ZUV_LOG_CREATE_s, "ProxyTypeSupport");
        return nullptr;
    }
    if (!DDS_DynamicDataProxyTypeSupport_initialize(self, type, property)) {
        // The failure has been logged by initialize, which keeps no data on that path, so only the
        // bare proxy is left to undo.
        DDS_ProxyTypeSupport_delete(self);
        return nullptr;
    }
    return self;
}

}  // extern "C"
