// The participant's configurator layer: enable and disable of its
// transports, the built-in transports and their properties, finalize, and
// the locator queries of discovery.
#include <cstdio>
#include <cstring>

#include "dds_c/dds_c_infrastructure_records.h"
#include "dds_c/dds_c_policy_extension.h"
#include "dds_c/dds_c_property.h"
#include "infrastructure/domain_participant_globals.h"
#include "domain/domain_participant_configurator.h"
#include "infrastructure/participant_access.h"
#include "qolvcore/osapi.h"
#include "qolvcore/osapi_thread.h"
#include "qolvcore/pres_participant.h"
#include "qolvcore/reda_string.h"
#include "qolvcore/reda_worker.h"
#include "runtime/log_private.h"
#include "security/trust_plugins_crypto_forwarders.h"

// Sets up and tears down the transports of one participant. Enable fills a property record for
// each built-in transport its mask selects, installs a plugin from that record, then loads custom
// transports, discovery plugins and default routes; disable and finalize clean up in the opposite
// order. Two pieces of shared state drive the clean-up: builtin_setup_mask tells which records
// were touched, builtin_plugins which plugins exist. Records can be replaced while state is not 1,
// so changes belong before enable. The remaining functions answer questions about transports and
// locators, and pass a listener to the installed plugins.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

// Used for the lookup during set-up, for the misspelling check and in the log messages, so all of
// them agree on the spelling.
constexpr const char *kCompatibleKindsProperty = "dds.transport.use_510_compatible_locator_kinds";

// A property list that finalizes itself.
struct PropertyList {
    DDS_PropertyQosPolicy policy = DDS_PropertyQosPolicy_INITIALIZER;
    PropertyList() { DDS_PropertyQosPolicy_initialize(&policy); }
    ~PropertyList() { DDS_PropertyQosPolicy_finalize(&policy); }
    // Copying is forbidden because two objects would then finalize the same policy contents in
    // their destructors.
    PropertyList(const PropertyList &) = delete;
    PropertyList &operator=(const PropertyList &) = delete;
};

// One built-in transport: its bit, alias, prefix, names and record.
struct Builtin {
    DDS_Long bit;
    const char *alias;
    const char *prefix;
    // Text for the log when the transport's set-up function reports a negative result.
    const char *parserFailure;
    const char *messageSizeName;  // null: no receive-buffer check
};

// The order here is the order of installation. A new entry also needs its own case in recordOf,
// transportProperties, installBuiltin and the clean-up: the last three send an unlisted bit down
// the UDPv6 path, and recordOf answers null for it.
const Builtin kBuiltins[] = {
    {DDS_TRANSPORTBUILTIN_SHMEM, "builtin.shmem", "dds.transport.shmem.builtin", "shared memory transport properties.",
     nullptr},
    {DDS_TRANSPORTBUILTIN_UDPv4, "builtin.udpv4", "dds.transport.UDPv4.builtin", "udpv4 transport properties.",
     "builtin_udpv4_transport_property.parent.message_size_max"},
    {DDS_TRANSPORTBUILTIN_UDPv4_WAN, "builtin.udpv4_wan", "dds.transport.UDPv4_WAN.builtin",
     "udpv4 WAN transport properties.", "builtin_udpv4_wan_transport_property.parent.message_size_max"},
    {DDS_TRANSPORTBUILTIN_UDPv6, "builtin.udpv6", "dds.transport.UDPv6.builtin", "udpv6 transport properties.",
     "builtin_udpv6_transport_property.parent.message_size_max"},
};

// The fields of the version record are DDS_Char, so each number must fit in one; the casts do not
// check.
DDS_ProductVersion_t versionOf(int major, int minor, int release, int revision) {
    DDS_ProductVersion_t v;
    v.major = static_cast<DDS_Char>(major);
    v.minor = static_cast<DDS_Char>(minor);
    v.release = static_cast<DDS_Char>(release);
    v.revision = static_cast<DDS_Char>(revision);
    return v;
}

// Gives the common parent part of a transport's record, which is where classid and
// message_size_max are read. Null comes back for a bit without a case, but the four bits of
// kBuiltins each have one, so the caller here uses the result unchecked.
QOLV_Transport_Property_t *recordOf(DDS_DomainParticipantConfigurator *self, DDS_Long bit) {
    switch (bit) {
        case DDS_TRANSPORTBUILTIN_SHMEM: return &self->shmem_property.parent;
        case DDS_TRANSPORTBUILTIN_UDPv4: return &self->udpv4_property.parent;
        case DDS_TRANSPORTBUILTIN_UDPv4_WAN: return &self->udpv4_wan_property.parent;
        case DDS_TRANSPORTBUILTIN_UDPv6: return &self->udpv6_property.parent;
        default: return nullptr;
    }
}

// Wraps the add so that a failure is logged under the caller's method name; the caller then just
// has to return its own error code.
bool addProperty(DDS_PropertyQosPolicy *list, const char *name, const char *value, const char *failure,
                 const char *method) {
    if (DDS_PropertyQosPolicyHelper_add_property(list, name, value, DDS_BOOLEAN_FALSE) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_CREATION_FAILURE_s, failure);
        return false;
    }
    return true;
}

// The properties a built-in transport's set-up receives: its own, without
// their prefix, and those the configurator adds.
DDS_ReturnCode_t transportProperties(DDS_DomainParticipantConfigurator *self, const Builtin &b,
                                     DDS_DomainParticipant *participant, const DDS_PropertyQosPolicy *properties,
                                     const char *threadPrefix, DDS_PropertyQosPolicy *list, const char *method) {
    const DDS_ReturnCode_t rc =
        DDS_PropertyQosPolicyHelper_get_properties_without_prefix(properties, list, b.prefix, DDS_BOOLEAN_TRUE);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_GET_FAILURE_ss, b.prefix,
                         " properties from transport properties plugin");
        return rc;
    }
    // With no properties of its own, the transport keeps its record as it stands and the set-up
    // functions below are not run. The test has to come before the additions that follow, since
    // those would make the list non-empty in each case.
    if (DDS_PropertySeq_get_length(&list->value) == 0) {
        return DDS_RETCODE_OK;
    }
    // The WAN transport alone is told the participant's GUID prefix, passed as a property because
    // the set-up functions take their input from the list.
    if (b.bit == DDS_TRANSPORTBUILTIN_UDPv4_WAN) {
        char guidText[33];
        PRESParticipant *core = DDS_DomainParticipant_get_presentation_participantI(participant);
        PRESGuid guid{};
        PRESParticipant_getGuid(core, &guid);
        if (core == nullptr ||
            ZUVOsapiUtility_snprintf(guidText, sizeof guidText - 1, "0x%08X,0x%08X,0x%08X", guid.hostId, guid.appId,
                                     guid.instanceId) < 0 ||
            !addProperty(list, "participant_guid_prefix", guidText, "participant_guid_prefix property", method)) {
            if (core == nullptr) {
                DDSLog_exception(SUBMODULE, method, ZUV_LOG_CREATION_FAILURE_s, "participant_guid_prefix property");
            }
            return DDS_RETCODE_ERROR;
        }
    }
    if (!addProperty(list, "thread_name_prefix", threadPrefix, "thread_name_prefix property", method)) {
        return DDS_RETCODE_ERROR;
    }
    // Hands on the participant's own validation action, so the transport's check of its properties
    // follows the same setting as the participant.
    if (!DDS_PropertyQosPolicy_add_property_validation_action(
            list, DDS_DomainParticipant_get_property_validation_actionI(participant))) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ADD_FAILURE_s, "property_validation_action property");
        return DDS_RETCODE_ERROR;
    }
    int applied = 0;
    switch (b.bit) {
        case DDS_TRANSPORTBUILTIN_SHMEM: {
            DDS_ProductVersion_t minimum;
            // Read from the full property list, not from the stripped one, because the minimum
            // version is not one of this transport's prefixed properties.
            DDS_PropertyQosPolicy_getTransportMinimumCompatibilityVersion(properties, &minimum, DDS_BOOLEAN_FALSE);
            applied = QOLV_Transport_setupShmemProperty(&self->shmem_property, &self->shmem_ownership, list,
                                                        &self->wire_protocol,
                                                        DDS_DomainParticipantGlobals_get_app_id_generatorI(), &minimum);
            break;
        }
        case DDS_TRANSPORTBUILTIN_UDPv4:
            applied = QOLV_Transport_setupUDPv4Property(&self->udpv4_property, &self->udpv4_ownership, list, nullptr);
            break;
        case DDS_TRANSPORTBUILTIN_UDPv4_WAN:
            applied = QOLV_Transport_setupUDPv4WanProperty(&self->udpv4_wan_property, &self->udpv4_wan_ownership, list,
                                                           nullptr);
            break;
        // Stands for UDPv6, the one bit of kBuiltins not named above.
        default:
            applied = QOLV_Transport_setupUDPv6Property(&self->udpv6_property, &self->udpv6_ownership, list, nullptr);
            break;
    }
    // Zero and positive results both count as success; a negative one means the properties could
    // not be applied. The record may have been partly filled by then, which is why the caller
    // marks the bit in builtin_setup_mask before calling here.
    if (applied < 0) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_PARSER_FAILURE_s, b.parserFailure);
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// Builds the plugin from the property record in self, so transportProperties and any change of
// classid must be done first. Returns null on failure, which the caller treats as the loss of this
// one transport.
QOLV_Transport_Plugin *installBuiltin(DDS_DomainParticipantConfigurator *self, const Builtin &b, ZUVClock *clock,
                                      REDAWorker *worker) {
    ZUVNetioConfigurator *netio = self->netio_configurator;
    switch (b.bit) {
        case DDS_TRANSPORTBUILTIN_SHMEM:
            return ZUVNetioConfiguratorUtil_setupShmemPlugin(netio, clock, b.alias, &self->shmem_property, worker);
        case DDS_TRANSPORTBUILTIN_UDPv4:
            return ZUVNetioConfiguratorUtil_setupUDPv4Plugin(netio, clock, b.alias, &self->udpv4_property, worker);
        case DDS_TRANSPORTBUILTIN_UDPv4_WAN:
            return ZUVNetioConfiguratorUtil_setupUDPv4WanPlugin(netio, clock, b.alias, &self->udpv4_wan_property,
                                                                worker);
        default: return ZUVNetioConfiguratorUtil_setupUDPv6Plugin(netio, clock, b.alias, &self->udpv6_property, worker);
    }
}

// Runs under the table's exclusive area, entered by enable. An early return leaves records and
// plugins of earlier transports in place: enable answers a failure by calling disable, which
// releases whatever builtin_setup_mask and builtin_plugins show.
DDS_ReturnCode_t setupBuiltinTransports(DDS_DomainParticipantConfigurator *self, ZUVClock *clock,
                                        DDS_DomainParticipant *participant, const DDS_PropertyQosPolicy *properties,
                                        DDS_Boolean secure, REDAWorker *worker) {
    const char *m = "DDS_DomainParticipantConfigurator_enable";
    // An empty mask is a valid choice, for instance with custom transports alone. It must return
    // here, because further down a count of zero installed transports is an error.
    if (self->builtin_mask == 0) {
        return DDS_RETCODE_OK;
    }
    char threadPrefix[9];
    const char *id = DDS_DomainParticipant_get_thread_participant_id(participant);
    // One name prefix serves all built-in transports of this participant; the format takes at most
    // five characters of the participant id.
    if (id == nullptr || ZUVOsapiUtility_snprintf(threadPrefix, sizeof threadPrefix - 1, "zTr%.05s", id) < 0) {
        DDSLog_exception(SUBMODULE, m, ZUV_LOG_INIT_FAILURE_s, "Builtin Transport thread name prefix");
        return DDS_RETCODE_ERROR;
    }
    DDS_ProductVersion_t minimum;
    DDS_PropertyQosPolicy_getTransportMinimumCompatibilityVersion(
        properties, &minimum,
        (self->builtin_mask & DDS_TRANSPORTBUILTIN_SHMEM) != 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE);
    const DDS_ProductVersion_t zero = versionOf(0, 0, 0, 0);
    const DDS_ProductVersion_t v520 = versionOf(5, 2, 0, 0);
    bool compatible =
        DDS_ProductVersion_compare(&minimum, &zero) != 0 && DDS_ProductVersion_compare(&minimum, &v520) < 0;
    // Logs misspelled variants of the property name and changes nothing, so the result for this
    // participant still comes from the lookup that follows.
    DDS_DomainParticipantConfigurator_validate_compatible_locator_property(properties);
    // An explicit property wins over the value derived from the minimum version, in both
    // directions. A value that is null or not a boolean is logged and switches compatibility off,
    // even where the version had switched it on.
    if (const DDS_Property_t *p = DDS_PropertyQosPolicyHelper_lookup_property(properties, kCompatibleKindsProperty)) {
        int value = 0;
        if (p->value != nullptr && REDAString_strToBoolean(p->value, &value)) {
            compatible = value != 0;
        } else {
            DDSLog_exception(SUBMODULE, m, DDS_LOG_TRANSPORT_INVALID_PROPERTY_VALUE_s, kCompatibleKindsProperty);
            compatible = false;
        }
    }
    ZUVNetioConfiguratorProperty netioProperty = ZUV_NETIO_CONFIGURATOR_PROPERTY_DEFAULT;
    // The current property is read first so that its other fields survive the write. The comma
    // expression assigns the flag after a successful read and before the write; if the read fails,
    // neither takes place.
    if (!ZUVNetioConfigurator_getProperty(self->netio_configurator, &netioProperty) ||
        (netioProperty.use510CompatibleLocatorKinds = compatible ? 1 : 0,
         !ZUVNetioConfigurator_setProperty(self->netio_configurator, &netioProperty, worker))) {
        DDSLog_exception(SUBMODULE, m, DDS_LOG_SET_FAILURE_s, "NETIO property");
        return DDS_RETCODE_ERROR;
    }
    int installed = 0;
    for (const Builtin &b : kBuiltins) {
        if ((self->builtin_mask & b.bit) == 0) {
            continue;
        }
        // The class id has to change before the plugin is built from the record. Shared memory and
        // UDPv6 are the two transports here with a separate 510 class id, so the others need no
        // such step.
        if (b.bit == DDS_TRANSPORTBUILTIN_SHMEM && compatible) {
            self->shmem_property.parent.classid = QOLV_TRANSPORT_CLASSID_SHMEM_510;
        }
        if (b.bit == DDS_TRANSPORTBUILTIN_UDPv6 && compatible) {
            self->udpv6_property.parent.classid = QOLV_TRANSPORT_CLASSID_UDPv6_510;
        }
        // Created anew for each transport, so properties of one do not reach the next, and
        // finalized on each way out of the loop body, early returns included.
        PropertyList list;
        // Marked before the set-up, not after it, so that a set-up failing halfway is still
        // released by the clean-up, which goes by this mask.
        self->builtin_setup_mask |= b.bit;
        const DDS_ReturnCode_t rc =
            transportProperties(self, b, participant, properties, threadPrefix, &list.policy, m);
        if (rc != DDS_RETCODE_OK) {
            return rc;
        }
        // Must precede installBuiltin: these two fields are filled in while the WAN plugin does
        // not yet exist.
        if (b.bit == DDS_TRANSPORTBUILTIN_UDPv4_WAN && secure) {
            self->udpv4_wan_participant = participant;
            self->udpv4_wan_security_forwarder = &DDS_TRANSPORT_DOMAIN_PARTICIPANT_TRUST_PLUGINS_FORWARDER;
        }
        const QOLV_Transport_Property_t *record = recordOf(self, b.bit);
        // A receive buffer must hold the largest message of the transport. For example, a
        // buffer_size of 9216 with a message_size_max of 65507 is refused as inconsistent, while
        // 65507 with 65507 passes. The automatic size is exempt, and so is shared memory, whose
        // messageSizeName is null.
        if (b.messageSizeName != nullptr && self->receiver_pool_buffer_size != DDS_LENGTH_AUTO &&
            self->receiver_pool_buffer_size < record->message_size_max) {
            DDSLog_exception(SUBMODULE, m, DDS_LOG_INCONSISTENT_POLICIES_ss, b.messageSizeName,
                             "participant_qos.receiver_pool.buffer_size");
            return DDS_RETCODE_INCONSISTENT_POLICY;
        }
        QOLV_Transport_Plugin *plugin = installBuiltin(self, b, clock, worker);
        // One transport that cannot be installed does not stop the others. Its bit stays in
        // builtin_setup_mask, so its record is still cleaned up later.
        if (plugin == nullptr) {
            DDSLog_exception(SUBMODULE, m, DDS_LOG_INSTALL_TRANSPORT_PLUGINS_s, b.alias);
            continue;
        }
        // Slots are filled without gaps, so an index is not tied to a kind: with UDPv4 skipped,
        // the next transport takes its slot.
        self->builtin_plugins[installed++] = plugin;
    }
    // The mask asked for transports and none was installed. Bits that kBuiltins does not list do
    // not count, so a mask holding nothing but such bits ends here too.
    if (installed == 0) {
        DDSLog_exception(SUBMODULE, m, DDS_LOG_INSTALL_TRANSPORT_PLUGINS_s, "*. Failed to create builtin transports.");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// Without an exclusive area there is nothing to enter and the call succeeds. A true result must be
// paired with leaveTable, which skips the same case.
bool enterTable(DDS_DomainParticipantConfigurator *self, REDAWorker *worker) {
    return self->table_ea == nullptr || REDAWorker_enterExclusiveArea(worker, nullptr, self->table_ea);
}

void leaveTable(DDS_DomainParticipantConfigurator *self, REDAWorker *worker, const char *method) {
    if (self->table_ea != nullptr && !REDAWorker_leaveExclusiveArea(worker, nullptr, self->table_ea)) {
        DDSLog_exception(SUBMODULE, method, REDA_LOG_WORKER_EXCLUSIVE_AREA_FAILURE_s, "tableEA");
    }
}

// Accepted class ids per kind bit, and the name in messages.
bool kindOf(DDS_Long kind, const char **name) {
    switch (kind) {
        case DDS_TRANSPORTBUILTIN_UDPv4: *name = "udpv4"; return true;
        case DDS_TRANSPORTBUILTIN_SHMEM: *name = "shmem"; return true;
        case DDS_TRANSPORTBUILTIN_INTRA: *name = "intra"; return true;
        case DDS_TRANSPORTBUILTIN_UDPv6: *name = "udpv6"; return true;
        case DDS_TRANSPORTBUILTIN_UDPv4_WAN: *name = "udpv4_wan"; return true;
        default: return false;
    }
}

// Shared memory and UDPv6 each accept two class ids, since set-up may have switched their record
// to the 510 one. The default case is UDPv4_WAN, which holds because checkKind has already turned
// away kinds that kindOf does not know.
bool classFits(DDS_Long kind, int32_t classId) {
    switch (kind) {
        case DDS_TRANSPORTBUILTIN_UDPv4: return classId == QOLV_TRANSPORT_CLASSID_UDPv4;
        case DDS_TRANSPORTBUILTIN_SHMEM:
            return classId == QOLV_TRANSPORT_CLASSID_SHMEM_510 || classId == QOLV_TRANSPORT_CLASSID_SHMEM;
        case DDS_TRANSPORTBUILTIN_INTRA: return classId == QOLV_TRANSPORT_CLASSID_INTRA;
        case DDS_TRANSPORTBUILTIN_UDPv6:
            return classId == QOLV_TRANSPORT_CLASSID_UDPv6 || classId == QOLV_TRANSPORT_CLASSID_UDPv6_510;
        default: return classId == QOLV_TRANSPORT_CLASSID_UDPv4_WAN;
    }
}

// Gives the whole stored record and its size, not just the parent part. The const is cast away so
// that get and set can share this lookup; get reads through a const pointer again. As in
// classFits, the default relies on checkKind having run.
void *storedRecord(const DDS_DomainParticipantConfigurator *self, DDS_Long kind, size_t *size) {
    auto *s = const_cast<DDS_DomainParticipantConfigurator *>(self);
    switch (kind) {
        case DDS_TRANSPORTBUILTIN_UDPv4: *size = sizeof s->udpv4_property; return &s->udpv4_property;
        case DDS_TRANSPORTBUILTIN_SHMEM: *size = sizeof s->shmem_property; return &s->shmem_property;
        case DDS_TRANSPORTBUILTIN_INTRA: *size = sizeof s->intra_property; return &s->intra_property;
        case DDS_TRANSPORTBUILTIN_UDPv6: *size = sizeof s->udpv6_property; return &s->udpv6_property;
        default: *size = sizeof s->udpv4_wan_property; return &s->udpv4_wan_property;
    }
}

// The property's check of a kind and record class id: OK or the code.
DDS_ReturnCode_t checkKind(DDS_Long kind, const QOLV_Transport_Property_t *property, const char *missing,
                           const char *method) {
    if (property == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, missing);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    const char *name = nullptr;
    // The kind must be exactly one known bit: a combination such as UDPv4 together with shared
    // memory matches no case and is refused.
    if (!kindOf(kind, &name)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "builtin_transport_kind_in is invalid");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The caller's record must already carry a class id that fits the kind, for a get as well.
    // This catches a record that was not initialized, or one of another kind, before a copy of the
    // wrong size is made.
    if (!classFits(kind, property->classid)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_TRANSPORT_PROPERTIES_NOT_INITIALIZED_ERROR_s, name);
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    return DDS_RETCODE_OK;
}

// Takes a plugin out of the configurator, found by its pointer. Nothing happens if it is not
// installed there, and the plugin object is left for the caller to delete.
void removeInstalled(ZUVNetioConfigurator *netio, QOLV_Transport_Plugin *plugin, REDAWorker *worker) {
    ZUVNetioTransportHandle handle = ZUV_NETIO_TRANSPORT_HANDLE_NIL;
    if (ZUVNetioConfigurator_queryTransportPlugin(netio, nullptr, nullptr, &handle, plugin, worker)) {
        (void)ZUVNetioConfiguratorUtil_cleanupTransportPlugin(netio, &handle, worker);
    }
}

}  // namespace

extern "C" {

// Tears everything down and then clears the record. The steps that can fail come before the memory
// is released: after an error or a timeout the record is not cleared, and the configurator and the
// listener are not freed.
DDS_ReturnCode_t DDS_DomainParticipantConfigurator_finalize(DDS_DomainParticipantConfigurator *self,
                                                            REDAWorker *worker) {
    const char *m = __func__;
    if (self == nullptr) {
        return DDS_RETCODE_OK;
    }
    // From here on enterTable and leaveTable do nothing for this record.
    self->table_ea = nullptr;
    DDS_DomainParticipantConfigurator_cleanup_discovery_plugins(self);
    DDS_DomainParticipantConfigurator_cleanup_custom_transports(self, nullptr, worker);
    DDS_DomainParticipantConfigurator_cleanup_builtin_transports(self, nullptr, worker);
    // What is still installed was registered by the application, and is
    // the participant's from its registration on.
    if (self->netio_configurator != nullptr) {
        // Each pass asks for some installed transport, with no plugin given to match, until none
        // is left. The plugin pointer is fetched before the uninstall, while the handle still
        // refers to it, and the plugin is deleted after it, once the configurator no longer holds
        // it.
        for (;;) {
            ZUVNetioTransportHandle handle = ZUV_NETIO_TRANSPORT_HANDLE_NIL;
            if (!ZUVNetioConfigurator_queryTransportPlugin(self->netio_configurator, nullptr, nullptr, &handle, nullptr,
                                                           worker)) {
                break;
            }
            QOLV_Transport_Plugin *plugin = ZUVNetioConfigurator_getTransportPlugin(self->netio_configurator, &handle);
            if (!ZUVNetioConfigurator_uninstallTransportPlugin(self->netio_configurator, &handle, worker)) {
                DDSLog_exception(SUBMODULE, m, ZUV_LOG_ANY_FAILURE_s, "uninstall registered transport plugin");
                // Leaving the loop is necessary: the transport is still installed, so the next
                // query could find it again without end.
                break;
            }
            if (plugin != nullptr && plugin->delete_cEA != nullptr) {
                plugin->delete_cEA(plugin, worker);
            }
        }
    }
    // With no configurator there is no shutdown to wait for. A record cleared by an earlier
    // finalize also comes this way.
    if (self->netio_configurator == nullptr) {
        ZUVOsapiHeap_freeStructure(self->shutdown_listener);
        std::memset(self, 0, sizeof *self);
        return DDS_RETCODE_OK;
    }
    if (!ZUVNetioConfigurator_shutdown(self->netio_configurator, worker)) {
        DDSLog_exception(SUBMODULE, m, ZUV_LOG_DESTRUCTION_FAILURE_s, "pluggable transports configurator");
        return DDS_RETCODE_ERROR;
    }
    // The shutdown has been started; waking the database lets its pending clean-up run now, ahead
    // of the wait below.
    if (self->active_database != nullptr && !ZUVEventActiveDatabase_wakeup(self->active_database, worker)) {
        DDSLog_exception(SUBMODULE, m, ZUV_LOG_ANY_FAILURE_s, "wakeup active database for cleanup");
        return DDS_RETCODE_ERROR;
    }
    auto *semaphore = self->shutdown_listener != nullptr
                          ? static_cast<ZUVOsapiSemaphore *>(self->shutdown_listener->listenerData)
                          : nullptr;
    if (semaphore != nullptr) {
        ZUVNtpTime timeout{};
        DDS_Duration_to_ntp_time(&self->shutdown_timeout, &timeout);
        // The configurator must not be deleted until the semaphore is given, which is what
        // onShutdown does with the one it receives. The wait is bounded by shutdown_timeout; when
        // that runs out, the configurator is kept, not deleted under a shutdown still in progress.
        if (ZUVOsapiSemaphore_take(semaphore, &timeout) != ZUV_OSAPI_SEMAPHORE_STATUS_OK) {
            DDSLog_exception(SUBMODULE, m, ZUV_LOG_ANY_FAILURE_s, "pluggable transports configurator shutdown timeout");
            return DDS_RETCODE_TIMEOUT;
        }
    }
    ZUVNetioConfigurator_delete(self->netio_configurator, worker);
    ZUVOsapiHeap_freeStructure(self->shutdown_listener);
    std::memset(self, 0, sizeof *self);
    return DDS_RETCODE_OK;
}

// Loads in the order built-in transports, custom transports, discovery plugins, default routes.
// Each step is skipped once an earlier one has failed, and the first failure is the code returned.
// Calling it on an enabled configurator does nothing and returns OK.
DDS_ReturnCode_t DDS_DomainParticipantConfigurator_enable(DDS_DomainParticipantConfigurator *self, ZUVClock *clock,
                                                          DDS_DomainParticipant *participant,
                                                          const DDS_PropertyQosPolicy *transportProperties,
                                                          const DDS_PropertyQosPolicy *discoveryProperties,
                                                          DDS_Boolean secure, REDAWorker *worker) {
    const char *m = __func__;
    if (self->state == 1) {
        return DDS_RETCODE_OK;
    }
    if (!enterTable(self, worker)) {
        DDSLog_exception(SUBMODULE, m, REDA_LOG_WORKER_EXCLUSIVE_AREA_FAILURE_s, "tableEA");
        return DDS_RETCODE_ERROR;
    }
    // Tested again because another thread may have finished enabling between the first test and
    // the entry into the exclusive area.
    if (self->state == 1) {
        leaveTable(self, worker, m);
        return DDS_RETCODE_OK;
    }
    DDS_ReturnCode_t rc = setupBuiltinTransports(self, clock, participant, transportProperties, secure, worker);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, m, DDS_LOG_INSTALL_TRANSPORT_PLUGINS_s, "builtin transports");
    }
    if (rc == DDS_RETCODE_OK) {
        rc = DDS_DomainParticipantConfigurator_load_custom_transportsI(self, participant, transportProperties, worker);
        if (rc != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, m, DDS_LOG_INSTALL_TRANSPORT_PLUGINS_s, "custom transports");
        }
    }
    // Discovery plugins are optional. The endpoint-discovery ones are loaded first, selected by
    // the true flag, and the participant-discovery ones follow if that succeeded.
    if (rc == DDS_RETCODE_OK && discoveryProperties != nullptr) {
        rc = DDS_DomainParticipantConfigurator_load_discovery_pluginsI(self, participant, discoveryProperties,
                                                                       DDS_BOOLEAN_TRUE, worker);
        if (rc != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, m, ZUV_LOG_ANY_FAILURE_s, "load endpoint-discovery plugins");
        } else {
            rc = DDS_DomainParticipantConfigurator_load_discovery_pluginsI(self, participant, discoveryProperties,
                                                                           DDS_BOOLEAN_FALSE, worker);
            if (rc != DDS_RETCODE_OK) {
                DDSLog_exception(SUBMODULE, m, ZUV_LOG_ANY_FAILURE_s, "load participant-discovery plugins");
            }
        }
    }
    if (rc == DDS_RETCODE_OK && !ZUVNetioConfigurator_addDefaultRoutes(self->netio_configurator, worker)) {
        DDSLog_exception(SUBMODULE, m, DDS_LOG_TRANSPORT_DEFAULT_ROUTES);
        rc = DDS_RETCODE_ERROR;
    }
    // Set after a failure as well; disable puts it back to 0 when it has released what was loaded.
    self->state = 1;
    // The area is left before disable is called, because disable enters it itself. The result of
    // disable is dropped so that the caller sees the original error.
    leaveTable(self, worker, m);
    if (rc != DDS_RETCODE_OK) {
        DDS_DomainParticipantConfigurator_disable(self, worker);
    }
    return rc;
}

// Undoes enable in reverse, and also accepts state 0. Records and plugins are released but self
// stays usable, so enable can run again afterwards; finalize is the call that gives up the
// configurator.
DDS_ReturnCode_t DDS_DomainParticipantConfigurator_disable(DDS_DomainParticipantConfigurator *self,
                                                           REDAWorker *worker) {
    const char *m = __func__;
    if (self->state != 0 && self->state != 1) {
        return DDS_RETCODE_OK;
    }
    if (!enterTable(self, worker)) {
        DDSLog_exception(SUBMODULE, m, REDA_LOG_WORKER_EXCLUSIVE_AREA_FAILURE_s, "tableEA");
        return DDS_RETCODE_OK;
    }
    DDS_ReturnCode_t rc = DDS_RETCODE_OK;
    // A failure here is remembered for the return value but does not stop the clean-up that
    // follows.
    if (!ZUVNetioConfigurator_removeDefaultRoutes(self->netio_configurator, worker)) {
        DDSLog_exception(SUBMODULE, m, DDS_LOG_TRANSPORT_DEFAULT_ROUTES);
        rc = DDS_RETCODE_ERROR;
    }
    DDS_DomainParticipantConfigurator_cleanup_discovery_plugins(self);
    DDS_DomainParticipantConfigurator_cleanup_custom_transports(self, nullptr, worker);
    DDS_DomainParticipantConfigurator_cleanup_builtin_transports(self, nullptr, worker);
    self->state = 0;
    leaveTable(self, worker, m);
    return rc;
}

// With a null plugin, releases all built-in records that were set up and all plugins. With a
// plugin given, releases the record of its kind and its own slot. Cleared bits and slots make a
// repeated call harmless.
void DDS_DomainParticipantConfigurator_cleanup_builtin_transports(DDS_DomainParticipantConfigurator *self,
                                                                  QOLV_Transport_Plugin *plugin, REDAWorker *worker) {
    auto matches = [&](DDS_Long bit) {
        if ((self->builtin_setup_mask & bit) == 0) {
            return false;
        }
        if (plugin == nullptr) {
            return true;
        }
        // Shared memory and UDPv6 are recognized by class name, since their class id can be either
        // of two. The two UDPv4 kinds are told apart by class id. A missing property record gives
        // -1 and a missing name gives null.
        const char *name = plugin->get_class_name_cEA != nullptr ? plugin->get_class_name_cEA(plugin) : nullptr;
        const int32_t classId = plugin->property != nullptr ? plugin->property->classid : -1;
        switch (bit) {
            case DDS_TRANSPORTBUILTIN_SHMEM: return name != nullptr && std::strcmp(name, "shmem") == 0;
            case DDS_TRANSPORTBUILTIN_UDPv4: return classId == QOLV_TRANSPORT_CLASSID_UDPv4;
            case DDS_TRANSPORTBUILTIN_UDPv4_WAN: return classId == QOLV_TRANSPORT_CLASSID_UDPv4_WAN;
            default: return name != nullptr && std::strcmp(name, "udpv6") == 0;
        }
    };
    if (matches(DDS_TRANSPORTBUILTIN_SHMEM)) {
        QOLV_Transport_cleanupShmemProperty(&self->shmem_property, &self->shmem_ownership);
        self->builtin_setup_mask &= ~DDS_TRANSPORTBUILTIN_SHMEM;
    }
    if (matches(DDS_TRANSPORTBUILTIN_UDPv4)) {
        QOLV_Transport_cleanupUDPv4Property(&self->udpv4_property, &self->udpv4_ownership);
        self->builtin_setup_mask &= ~DDS_TRANSPORTBUILTIN_UDPv4;
    }
    if (matches(DDS_TRANSPORTBUILTIN_UDPv4_WAN)) {
        QOLV_Transport_cleanupUDPv4WanProperty(&self->udpv4_wan_property, &self->udpv4_wan_ownership);
        self->builtin_setup_mask &= ~DDS_TRANSPORTBUILTIN_UDPv4_WAN;
    }
    if (matches(DDS_TRANSPORTBUILTIN_UDPv6)) {
        QOLV_Transport_cleanupUDPv6Property(&self->udpv6_property, &self->udpv6_ownership);
        self->builtin_setup_mask &= ~DDS_TRANSPORTBUILTIN_UDPv6;
    }
    // Comes after the four tests above because they read the plugin, which is deleted here. Slots
    // are released from the last to the first, the reverse of their installation.
    for (int i = DDS_CONFIGURATOR_BUILTIN_PLUGIN_MAX - 1; i >= 0; --i) {
        QOLV_Transport_Plugin *slot = self->builtin_plugins[i];
        if (slot == nullptr || (plugin != nullptr && slot != plugin)) {
            continue;
        }
        // The plugin leaves the configurator before it is deleted, so the configurator does not
        // keep a pointer to freed memory.
        removeInstalled(self->netio_configurator, slot, worker);
        slot->delete_cEA(slot, worker);
        self->builtin_plugins[i] = nullptr;
    }
}

DDS_ReturnCode_t DDS_DomainParticipantConfigurator_get_builtin_transport_property(
    const DDS_DomainParticipantConfigurator *self, DDS_Long kind, QOLV_Transport_Property_t *property) {
    const DDS_ReturnCode_t rc =
        checkKind(kind, property, "builtin_transport_property_inout must be non-NULL", __func__);
    if (rc != DDS_RETCODE_OK) {
        return rc;
    }
    size_t size = 0;
    const void *stored = storedRecord(self, kind, &size);
    // Copies the full record of the kind, although the parameter is typed as the common parent.
    // The caller must therefore pass the head of a complete record, such as a whole UDPv4 one for
    // the UDPv4 kind; a bare parent would be overrun.
    std::memcpy(property, stored, size);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DomainParticipantConfigurator_set_builtin_transport_property(
    DDS_DomainParticipantConfigurator *self, DDS_Long kind, const QOLV_Transport_Property_t *property) {
    // Once enabled, the plugins have been built from the stored records, so a replacement is
    // refused. After disable, state is 0 and it is allowed again.
    if (self->state == 1) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_DEBUG_s, "ERROR: builtin transports already registered");
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    const DDS_ReturnCode_t rc = checkKind(kind, property, "builtin_transport_property_in must be non-NULL", __func__);
    if (rc != DDS_RETCODE_OK) {
        return rc;
    }
    size_t size = 0;
    void *stored = storedRecord(self, kind, &size);
    // Replaces the whole stored record byte for byte, so the caller's memory must be a complete
    // record of this kind, as for the get. Fields the caller did not mean to change should be read
    // first.
    std::memcpy(stored, property, size);
    return DDS_RETCODE_OK;
}

void DDS_DomainParticipantConfigurator_validate_compatible_locator_property(const DDS_PropertyQosPolicy *properties) {
    static const char *const kValid[] = {kCompatibleKindsProperty, nullptr};
    const DDS_Long n = DDS_PropertySeq_get_length(&properties->value);
    for (DDS_Long i = 0; i < n; ++i) {
        const DDS_Property_t *p = DDS_PropertySeq_get_reference(&properties->value, i);
        // Picks out names that look like an attempt at the property. For example,
        // "dds.transport.use_510_compatible_locator_kind", without its last letter, contains both
        // fragments, fails the name check and is logged with the correct spelling. The correct
        // name passes these tests too and then the name check.
        if (p == nullptr || p->name == nullptr || std::strstr(p->name, "_510_") == nullptr ||
            std::strstr(p->name, "dds.transport") == nullptr) {
            continue;
        }
        int closest = 0;
        int distance = 0;
        if (!REDAString_validateName(p->name, kValid, &closest, &distance)) {
            DDSLog_exception(SUBMODULE, __func__, ZUV_LOG_UNEXPECTED_PROPERTY_ssss, "", p->name, "",
                             kCompatibleKindsProperty);
        }
    }
}

// Returns 0 on success and 1 on failure. It stops at the first plugin that refuses the listener or
// has no register_listener, and those registered before it keep the listener. Empty slots are
// skipped.
int DDS_DomainParticipantConfigurator_setup_transports_listener(DDS_DomainParticipantConfigurator *self,
                                                                ZUVNetioListener *listener) {
    for (int i = DDS_CONFIGURATOR_BUILTIN_PLUGIN_MAX - 1; i >= 0; --i) {
        QOLV_Transport_Plugin *p = self->builtin_plugins[i];
        if (p != nullptr && (p->register_listener == nullptr || !p->register_listener(p, listener, nullptr))) {
            DDSLog_exception(SUBMODULE, __func__, DDS_LOG_TRANSPORT_REGISTER_LISTENER_FAILURE_s, "builtin");
            return 1;
        }
    }
    for (int i = DDS_CONFIGURATOR_PLUGIN_MAX - 1; i >= 0; --i) {
        QOLV_Transport_Plugin *p = self->custom_plugins[i];
        if (p != nullptr && (p->register_listener == nullptr || !p->register_listener(p, listener, nullptr))) {
            DDSLog_exception(SUBMODULE, __func__, DDS_LOG_TRANSPORT_REGISTER_LISTENER_FAILURE_s, "custom");
            return 1;
        }
    }
    return 0;
}

// Looks for the owner of the plugin first, so that a built-in or custom one also has its record
// and slot released. One found in neither list is just taken out of the configurator, with no
// delete_cEA call here.
void DDS_DomainParticipantConfigurator_uninstall_transport_plugin(DDS_DomainParticipantConfigurator *self,
                                                                  QOLV_Transport_Plugin *plugin, REDAWorker *worker) {
    for (QOLV_Transport_Plugin *p : self->builtin_plugins) {
        if (p != nullptr && p == plugin) {
            DDS_DomainParticipantConfigurator_cleanup_builtin_transports(self, plugin, worker);
            // The plugin has been deleted by now, so it must not be compared or used again.
            return;
        }
    }
    for (QOLV_Transport_Plugin *p : self->custom_plugins) {
        if (p != nullptr && p == plugin) {
            DDS_DomainParticipantConfigurator_cleanup_custom_transports(self, plugin, worker);
            return;
        }
    }
    removeInstalled(self->netio_configurator, plugin, worker);
}

DDS_Boolean DDS_DomainParticipantConfigurator_isLocatorStringWithPortSuffix(ZUVNetioConfigurator *configurator,
                                                                            const char *locator, REDAWorker *worker) {
    char aliases[ZUV_NETIO_ALIAS_LIST_SIZE];
    // A locator that cannot be parsed has no port suffix as far as callers are concerned; this
    // case is not logged.
    if (!ZUVNetioAliasList_fromLocatorString(aliases, locator)) {
        return DDS_BOOLEAN_FALSE;
    }
    const int32_t classId = ZUVNetioConfigurator_getTransportClassFromAlias(configurator, aliases, worker);
    // The range test takes in the TCP and TLS classes and depends on their ids being numbered in
    // sequence from TCPV4_LAN to TLSV4_WAN. UDPv4_WAN lies outside that comparison and is tested
    // by itself.
    return (classId >= QOLV_TRANSPORT_CLASSID_TCPV4_LAN && classId <= QOLV_TRANSPORT_CLASSID_TLSV4_WAN) ||
                   classId == QOLV_TRANSPORT_CLASSID_UDPv4_WAN
               ? DDS_BOOLEAN_TRUE
               : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_DomainParticipantConfigurator_ignoreParticipantIndexForInitialPeers(ZUVNetioConfigurator *configurator,
                                                                                    const char *locator,
                                                                                    REDAWorker *worker) {
    char aliases[ZUV_NETIO_ALIAS_LIST_SIZE];
    const bool named = ZUVNetioAliasList_fromLocatorString(aliases, locator);
    // The parse result is tested first, because the alias buffer is not initialized and may be
    // read only after a successful parse.
    if (named && aliases[0] == '\0') {
        return DDS_BOOLEAN_FALSE;  // no transport named: none of them ignores the index
    }
    // A failed parse and an alias without a plugin both end up as null here, and share one log
    // message and the answer false.
    QOLV_Transport_Plugin *plugin =
        named ? ZUVNetioConfigurator_getTransportPluginFromAlias(configurator, nullptr, aliases, worker) : nullptr;
    if (plugin == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, __func__, ZUV_LOG_FAILED_TO_GET_TEMPLATE,
                                 "transport plugin for locator: %s\n", locator != nullptr ? locator : "");
        return DDS_BOOLEAN_FALSE;
    }
    return plugin->property->classid == QOLV_TRANSPORT_CLASSID_UDPv4_WAN ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Listener callback that receives the semaphore as its untyped data and releases whoever waits on
// it, as finalize does. Null data is accepted and ignored; a failed give can only be logged, as
// there is no return value.
void DDS_DomainParticipantConfigurator_onShutdown(void *semaphore, REDAWorker *) {
    if (semaphore != nullptr &&
        ZUVOsapiSemaphore_give(static_cast<ZUVOsapiSemaphore *>(semaphore)) != ZUV_OSAPI_SEMAPHORE_STATUS_OK) {
        DDSLog_exception(SUBMODULE, __func__, ZUV_LOG_SEMAPHORE_GIVE_FAILURE);
    }
}

}  // extern "C"
