// Proxy type supports: one way to register one type in a participant with
// the data it needs.  The user proxy calls an application's register-type
// function; the no-op proxy registers nothing.  Beside them, the record
// that ties a proxy to a type name and a participant.
#include <cstring>

#include "dds_c/dds_c_string.h"
#include "factory_plugin/factory_xml_plugin.h"
#include "qolvcore/osapi.h"
#include "runtime/log_private.h"

// Wraps type registration in a small object that holds a function, its user data and an optional
// function to delete that data, so one call registers a type whatever lies behind it. A proxy
// starts empty, is filled by the no-op or the user constructor, and only then may be asked to
// register. The info records pair a proxy with their own copy of a type name and a participant
// handle, and can be tested against both. A record only borrows its proxy: finalizing the record
// drops the pointer and leaves the proxy to whoever owns it.
#define SUBMODULE DDS_SUBMODULE_MASK_FACTORY_PLUGIN

namespace {

// Shared first step of both proxy constructors. The plain constructor returns null without
// logging, so the failure is logged here under the name of the constructor that was called.
DDS_ProxyTypeSupport *newProxy(const char *method) {
    DDS_ProxyTypeSupport *self = DDS_ProxyTypeSupport_new();
    if (self == nullptr) DDSLog_exception(SUBMODULE, method, ZUV_LOG_CREATE_s, "ProxyTypeSupport");
    return self;
}

bool sameHandle(const DDS_InstanceHandle_t &a, const DDS_InstanceHandle_t &b) {
    // An invalid handle on either side acts as a wildcard: a record without a participant fits any
    // participant, and a query without one fits any record.
    if (!a.isValid || !b.isValid) return true;
    // The length is checked against the value array before memcmp, so the comparison never reads
    // past it. Lengths 16 and 8 differ and give false without touching the bytes.
    return a.length == b.length && a.length <= sizeof a.value && std::memcmp(a.value, b.value, a.length) == 0;
}

}  // namespace

extern "C" {

DDS_ProxyTypeSupport *DDS_ProxyTypeSupport_new(void) {
    DDS_ProxyTypeSupport *self = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&self, struct DDS_ProxyTypeSupport)) return nullptr;
    DDS_ProxyTypeSupport_initialize(self);
    return self;
}

// Clears the fields without deleting what they held. Use it on fresh memory or after the user data
// is gone; on a filled proxy it would lose that data.
DDS_Boolean DDS_ProxyTypeSupport_initialize(DDS_ProxyTypeSupport *self) {
    self->registerType = nullptr;
    self->deleteUserData = nullptr;
    self->userData = nullptr;
    return DDS_BOOLEAN_TRUE;
}

void DDS_ProxyTypeSupport_finalize(DDS_ProxyTypeSupport *self) {
    // The deleter runs only when both it and the data are set. Clearing the fields afterwards
    // makes a second finalize do nothing, but the proxy must be filled again before it can
    // register.
    if (self->deleteUserData != nullptr && self->userData != nullptr) self->deleteUserData(self->userData);
    DDS_ProxyTypeSupport_initialize(self);
}

void DDS_ProxyTypeSupport_delete(DDS_ProxyTypeSupport *self) {
    if (self == nullptr) return;
    DDS_ProxyTypeSupport_finalize(self);
    ZUVOsapiHeap_freeStructure(self);
}

DDS_ReturnCode_t DDS_ProxyTypeSupport_registerType(DDS_ProxyTypeSupport *self, DDS_DomainParticipant *participant,
                                                   const char *type_name) {
    // The function pointer is called unchecked, so the proxy must already have been filled; one
    // straight from DDS_ProxyTypeSupport_new still holds null here.
    return self->registerType(participant, type_name, self->userData);
}

// ---- no-op proxy ----------------------------------------------------------------------

DDS_ReturnCode_t DDS_ProxyTypeSupport_noop_register_type(DDS_DomainParticipant *, const char *, void *) {
    return DDS_RETCODE_OK;
}

DDS_ProxyTypeSupport *DDS_ProxyTypeSupport_create_noop_proxy_typesupport(void *) {
    DDS_ProxyTypeSupport *self = newProxy("DDS_ProxyTypeSupport_create_noop_proxy_typesupport");
    // User data and deleter stay null, so deleting this proxy frees just the structure.
    if (self != nullptr) self->registerType = DDS_ProxyTypeSupport_noop_register_type;
    return self;
}

// ---- user proxy -------------------------------------------------------------------------

DDS_ReturnCode_t DDS_UserProxyTypeSupport_registerType(DDS_DomainParticipant *participant, const char *type_name,
                                                       void *user_data) {
    // The user data is the application's function pointer itself, not the address of one. The cast
    // must name the same function type that the initializer cast from.
    auto fn = reinterpret_cast<DDS_DomainParticipantFactory_RegisterTypeFunction>(user_data);
    const DDS_ReturnCode_t rc = fn(participant, type_name);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, "DDS_UserProxyTypeSupport_registerType", ZUV_LOG_ANY_FAILURE_s, "Register type");
    }
    return rc;
}

// Deliberately empty: the user data is the address of a function, so there is no memory to free
// when finalize calls this.
void DDS_UserProxyTypeSupport_deleteUserData(void *) {}

DDS_Boolean DDS_UserProxyTypeSupport_initialize(DDS_ProxyTypeSupport *self,
                                                DDS_DomainParticipantFactory_RegisterTypeFunction fn) {
    self->registerType = DDS_UserProxyTypeSupport_registerType;
    self->deleteUserData = DDS_UserProxyTypeSupport_deleteUserData;
    self->userData = reinterpret_cast<void *>(fn);
    return DDS_BOOLEAN_TRUE;
}

DDS_ProxyTypeSupport *DDS_UserProxyTypeSupport_new(DDS_DomainParticipantFactory_RegisterTypeFunction fn) {
    DDS_ProxyTypeSupport *self = newProxy("DDS_UserProxyTypeSupport_new");
    if (self != nullptr) DDS_UserProxyTypeSupport_initialize(self, fn);
    return self;
}

// ---- information records ------------------------------------------------------------------

DDS_Boolean DDS_ProxyTypeSupportInfo_initialize(DDS_ProxyTypeSupportInfo *self,
                                                const DDS_InstanceHandle_t *participant_handle,
                                                const char *registered_type_name, DDS_ProxyTypeSupport *proxy) {
    std::memset(static_cast<void *>(self), 0, sizeof *self);
    self->participant_handle = *participant_handle;
    // The record owns this copy, so the caller's string may change or go away afterwards.
    self->registered_type_name = DDS_String_dup(registered_type_name);
    if (self->registered_type_name == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_ProxyTypeSupportInfo_initialize", ZUV_LOG_ANY_FAILURE_s,
                         "copy registered type name");
        return DDS_BOOLEAN_FALSE;
    }
    self->proxy = proxy;
    return DDS_BOOLEAN_TRUE;
}

void DDS_ProxyTypeSupportInfo_finalize(DDS_ProxyTypeSupportInfo *self) {
    if (self->registered_type_name != nullptr) DDS_String_free(self->registered_type_name);
    self->registered_type_name = nullptr;
    self->proxy = nullptr;
}

DDS_ProxyTypeSupportInfo *DDS_ProxyTypeSupportInfo_newWithParticipantHandle(
    const DDS_InstanceHandle_t *participant_handle, const char *registered_type_name, DDS_ProxyTypeSupport *proxy) {
    static const char *const METHOD = "DDS_ProxyTypeSupportInfo_newWithParticipantHandle";
    DDS_ProxyTypeSupportInfo *self = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&self, struct DDS_ProxyTypeSupportInfo)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d, static_cast<int>(sizeof *self));
        return nullptr;
    }
    if (!DDS_ProxyTypeSupportInfo_initialize(self, participant_handle, registered_type_name, proxy)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INIT_FAILURE_s, "ProxyTypeSupportInfo object");
        // Freeing the structure is enough: initialization fails only when the name could not be
        // copied, so the record holds nothing else yet.
        ZUVOsapiHeap_freeStructure(self);
        return nullptr;
    }
    return self;
}

DDS_ProxyTypeSupportInfo *DDS_ProxyTypeSupportInfo_new(const char *registered_type_name, DDS_ProxyTypeSupport *proxy) {
    // With the nil handle the record is tied to no participant, so matching then depends on the
    // type name alone.
    return DDS_ProxyTypeSupportInfo_newWithParticipantHandle(&DDS_HANDLE_NIL, registered_type_name, proxy);
}

void DDS_ProxyTypeSupportInfo_delete(DDS_ProxyTypeSupportInfo *self) {
    if (self == nullptr) return;
    DDS_ProxyTypeSupportInfo_finalize(self);
    ZUVOsapiHeap_freeStructure(self);
}

DDS_Boolean DDS_ProxyTypeSupportInfo_matches(const DDS_ProxyTypeSupportInfo *self,
                                             const DDS_InstanceHandle_t *participant_handle,
                                             const char *registered_type_name) {
    // Names must be equal byte for byte, and neither may be null. Only then are the handles
    // compared, with the wildcard rule for invalid ones.
    return std::strcmp(self->registered_type_name, registered_type_name) == 0 &&
                   sameHandle(self->participant_handle, *participant_handle)
               ? DDS_BOOLEAN_TRUE
               : DDS_BOOLEAN_FALSE;
}

}  // extern "C"
