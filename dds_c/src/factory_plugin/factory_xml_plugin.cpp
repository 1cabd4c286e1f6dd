// The participant factory's XML plug-in: built and deleted with the
// factory, it holds the creation table, the service kind and the list of
// type registrations (which proxy registers a type name in which
// participants), and tells where the QoS of what it creates come from.
#include <cstring>

#include "dds_c/dds_c_infrastructure_records.h"
#include "factory_plugin/factory_xml_plugin.h"
#include "qolvcore/osapi.h"
#include "runtime/log_private.h"

// Type registrations live in one inline list whose records tie a type name and a participant
// handle to a proxy. User registrations are entered with the nil handle, so removing a
// participant's records leaves them in place. A proxy changes owner when its record is linked:
// before that the adder must delete it, afterwards deleteInfo does so along with the record.
// Nothing here takes a lock, so callers that search or change the list must hold the factory lock.
// The two QoS questions stand apart and look only at the parameters passed in.
#define SUBMODULE DDS_SUBMODULE_MASK_FACTORY_PLUGIN

namespace {

// Initialized by position, so the entries must follow the order of the members in
// DDS_FactoryPluginSupport; a slot inserted there needs its default at the same place here.
const DDS_FactoryPluginSupport kCDefaults = {
    DDS_FactoryPluginSupportC_createParticipant,
    DDS_FactoryPluginSupportC_deleteParticipant,
    DDS_FactoryPluginSupportC_createPublisher,
    DDS_FactoryPluginSupportC_getImplicitPublisher,
    DDS_FactoryPluginSupportC_createSubscriber,
    DDS_FactoryPluginSupportC_getImplicitSubscriber,
    DDS_FactoryPluginSupportC_createTopic,
    DDS_FactoryPluginSupportC_createContentFilteredTopic,
    DDS_FactoryPluginSupportC_createDatawriter,
    DDS_FactoryPluginSupportC_createDatareader,
    DDS_FactoryPluginSupportC_createDynamicDataProxyTypeSupport,
    DDS_FactoryPluginSupportC_createUserProxyTypeSupport,
};

// The cast holds because node is the first member of the record, so both share one address. Moving
// node within the struct would break every walk over the list.
DDS_ProxyTypeSupportInfo *infoOf(REDAInlineListNode *node) {
    return reinterpret_cast<DDS_ProxyTypeSupportInfo *>(node);
}

// Unlinks the record and deletes it with its proxy.
void deleteInfo(DDS_FactoryXmlPlugin *self, DDS_ProxyTypeSupportInfo *info) {
    (void)REDAInlineList_removeNode(&self->proxyTypeSupportInfos, &info->node);
    // The proxy needs its own delete, since deleting the record frees only the name and the
    // record. It also has to come first, as info is gone after the next call.
    DDS_ProxyTypeSupport_delete(info->proxy);
    DDS_ProxyTypeSupportInfo_delete(info);
}

// The text is the marker's (a copy of it counts).
bool isQosMarker(const char *text) {
    // Compares the text and not the pointer, so a marker read from elsewhere is recognized too; a
    // null name is simply not the marker.
    return text != nullptr && std::strcmp(text, DDS_QOS_ELEMENT_NAME_USE_XML_CONFIG) == 0;
}

// L or P says "from the configuration"; only one of them is noted.
DDS_Boolean qosFromConfiguration(const char *library, const char *profile, const char *library_note,
                                 const char *profile_note, const char *method) {
    // Either name alone is enough for true. A marked library with profile "P" gives true and the
    // library note, both marked give true without a note, and neither gives false.
    const bool l = isQosMarker(library);
    const bool p = isQosMarker(profile);
    if (l != p)
        DDSLog_messageParamString(DDS_LOG_LEVEL_LOCAL, SUBMODULE, method, ZUV_LOG_ANY_s, "%s",
                                  l ? library_note : profile_note);
    return l || p ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Stricter than DDS_ProxyTypeSupportInfo_matches, where an invalid handle matches any other: here
// both must be valid, so nil never equals anything. The lengths are compared and bounded by the
// array size before memcmp, which keeps it from reading past the value.
bool sameValidHandle(const DDS_InstanceHandle_t &a, const DDS_InstanceHandle_t &b) {
    return a.isValid && b.isValid && a.length == b.length && a.length <= sizeof a.value &&
           std::memcmp(a.value, b.value, a.length) == 0;
}

}  // namespace

extern "C" {

DDS_FactoryXmlPlugin *DDS_FactoryXmlPlugin_new(DDS_DomainParticipantFactory *factory) {
    DDS_FactoryXmlPlugin *self = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&self, struct DDS_FactoryXmlPlugin)) {
        DDSLog_exception(SUBMODULE, "DDS_FactoryXmlPlugin_new", ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d,
                         static_cast<int>(sizeof *self));
        return nullptr;
    }
    // Zeroed before the members are set, so a member added later starts as zero or null unless it
    // is given a value here. The list still needs its own init call.
    std::memset(static_cast<void *>(self), 0, sizeof *self);
    self->support = kCDefaults;
    self->factory = factory;
    REDAInlineList_init(&self->proxyTypeSupportInfos);
    self->serviceKind = 0;
    return self;
}

void DDS_FactoryXmlPlugin_delete(DDS_FactoryXmlPlugin *self) {
    if (self == nullptr) return;
    // Takes the first node afresh each round because deleteInfo unlinks and frees it; the loop
    // ends when the list is empty.
    while (REDAInlineListNode *node = REDAInlineList_getFirst(&self->proxyTypeSupportInfos)) {
        deleteInfo(self, infoOf(node));
    }
    ZUVOsapiHeap_freeStructure(self);
}

// Only stores the kind, so entities created before the call are not touched; the result is OK for
// any value.
DDS_ReturnCode_t DDS_FactoryXmlPlugin_setServiceQos(DDS_FactoryXmlPlugin *self, DDS_Long service_kind) {
    self->serviceKind = service_kind;
    return DDS_RETCODE_OK;
}

DDS_ProxyTypeSupportInfo *DDS_FactoryXmlPlugin_findProxyTypeSupportInfoI(DDS_FactoryXmlPlugin *self,
                                                                         const DDS_InstanceHandle_t *participant_handle,
                                                                         const char *registered_type_name) {
    // The earliest record wins, since new ones are added at the back. A record with the nil handle
    // answers for any participant, and a nil handle passed in finds a record of that name whatever
    // its participant.
    for (REDAInlineListNode *n = REDAInlineList_getFirst(&self->proxyTypeSupportInfos); n != nullptr; n = n->next) {
        if (DDS_ProxyTypeSupportInfo_matches(infoOf(n), participant_handle, registered_type_name)) return infoOf(n);
    }
    return nullptr;
}

DDS_ProxyTypeSupportInfo *DDS_FactoryXmlPlugin_addProxyTypeSupportInfo(DDS_FactoryXmlPlugin *self,
                                                                       const DDS_InstanceHandle_t *participant_handle,
                                                                       const char *registered_type_name,
                                                                       DDS_ProxyTypeSupport *proxy) {
    static const char *const METHOD = "DDS_FactoryXmlPlugin_addProxyTypeSupportInfo";
    // The duplicate test uses the same wildcard match. If "Foo" is already registered for one
    // participant, adding "Foo" with the nil handle is refused, and so is the reverse; the same
    // name for two different valid handles is accepted.
    if (DDS_FactoryXmlPlugin_findProxyTypeSupportInfoI(self, participant_handle, registered_type_name) != nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_ANY_s,
                                 "Type registration information already exists for registered type name \"%s\"",
                                 registered_type_name);
        return nullptr;
    }
    DDS_ProxyTypeSupportInfo *info =
        DDS_ProxyTypeSupportInfo_newWithParticipantHandle(participant_handle, registered_type_name, proxy);
    if (info == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_CREATION_FAILURE_s, "ProxyTypeSupportInfo");
        return nullptr;
    }
    (void)REDAInlineList_addNodeToBack(&self->proxyTypeSupportInfos, &info->node);
    // From here on the list owns the proxy; on the null returns above it has not been touched and
    // still belongs to the caller.
    return info;
}

namespace {

// Takes over the proxy whatever the outcome: it ends up in the list or is deleted here, so callers
// can pass a newly made one straight in. A null proxy means its creation failed and is reported
// here for both callers.
DDS_ReturnCode_t addUserProxy(DDS_FactoryXmlPlugin *self, DDS_ProxyTypeSupport *proxy,
                              const char *registered_type_name) {
    static const char *const METHOD = "DDS_FactoryXmlPlugin_addUserTypeInfo";
    if (proxy == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_CREATION_FAILURE_s, "UserProxyTypeSupport");
        return DDS_RETCODE_ERROR;
    }
    // The nil handle makes the registration valid for any participant, including those created
    // later.
    if (DDS_FactoryXmlPlugin_addProxyTypeSupportInfo(self, &DDS_HANDLE_NIL, registered_type_name, proxy) == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_ANY_s,
                                 "%s:!add user type information for registered type name \"%s\"", METHOD,
                                 registered_type_name);
        // The failed add left the proxy with this function, and no other pointer to it remains, so
        // it would leak without this.
        DDS_ProxyTypeSupport_delete(proxy);
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

}  // namespace

DDS_ReturnCode_t DDS_FactoryXmlPlugin_addUserTypeInfo(DDS_FactoryXmlPlugin *self, void *user_data,
                                                      const char *registered_type_name) {
    // What user_data must be depends on the creator now in the table: the initial one expects a C
    // registration function.
    return addUserProxy(self, self->support.createUserProxyTypeSupport(user_data), registered_type_name);
}

DDS_ReturnCode_t DDS_FactoryXmlPlugin_addCUserTypeInfo(DDS_FactoryXmlPlugin *self,
                                                       DDS_DomainParticipantFactory_RegisterTypeFunction register_type,
                                                       const char *registered_type_name) {
    // Goes past the table and makes the proxy directly, so replacing the creation table does not
    // change how the function is called.
    return addUserProxy(self, DDS_UserProxyTypeSupport_new(register_type), registered_type_name);
}

void DDS_FactoryXmlPlugin_removeParticipantTypeInfosI(DDS_FactoryXmlPlugin *self,
                                                      const DDS_InstanceHandle_t *participant_handle) {
    REDAInlineListNode *n = REDAInlineList_getFirst(&self->proxyTypeSupportInfos);
    while (n != nullptr) {
        // The successor is read before the deletion, because deleteInfo frees the record that
        // contains n.
        REDAInlineListNode *next = n->next;
        // Needs two valid handles, so nil records made for user types survive, and a nil
        // participant_handle removes nothing.
        if (sameValidHandle(infoOf(n)->participant_handle, *participant_handle)) deleteInfo(self, infoOf(n));
        n = next;
    }
}

DDS_Boolean DDS_FactoryXmlPlugin_isDomainEntityQosFromConfigurationRequired(
    const DDS_DomainParticipantConfigParams_t *params) {
    // The library pair and its notes go in matching order: the first note is logged when only the
    // library name is the marker, the second when only the profile name is.
    return qosFromConfiguration(
        params->domain_entity_qos_library_name, params->domain_entity_qos_profile_name,
        "domain_entity_qos_library_name indicates to use the QoS specified in the configuration file.\n"
        "The content of domain_entity_qos_profile_name will be ignored",
        "domain_qos_profile_name indicates to use the QoS specified in the configuration file.\n"
        "The content of domain_entity_qos_library_name will be ignored",
        "DDS_FactoryXmlPlugin_isDomainEntityQosFromConfigurationRequired");
}

DDS_Boolean DDS_FactoryXmlPlugin_isParticipantQosFromConfigurationRequired(
    const DDS_DomainParticipantConfigParams_t *params) {
    // Decided apart from the entity names, so a participant can take its QoS from a named profile
    // while its entities take theirs from the configuration, or the other way round.
    return qosFromConfiguration(
        params->participant_qos_library_name, params->participant_qos_profile_name,
        "participant_qos_library_name indicates to use the QoS specified in the configuration file.\n"
        "The content of participant_qos_profile_name will be ignored",
        "participant_qos_profile_name indicates to use the QoS specified in the configuration file.\n"
        "The content of participant_qos_library_name will be ignored",
        "DDS_FactoryXmlPlugin_isParticipantQosFromConfigurationRequired");
}

}  // extern "C"
