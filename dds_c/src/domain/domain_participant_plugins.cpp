// Transport and discovery plug-ins named by a participant's properties:
// their loading at enable and their release.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "dds_c/dds_c_sequence_util.h"
#include "domain/domain_participant_configurator.h"
#include "infrastructure/participant_access.h"
#include "qolvcore/osapi.h"
#include "qolvcore/osapi_library.h"
#include "qolvcore/reda_string.h"
#include "qos/property_origin.h"
#include "runtime/log_private.h"

// Creates the transport and discovery plug-ins that a participant's properties list, registers
// them with the participant, and later deletes them. A loader splits its comma-separated list,
// treats an entry as a property prefix P, settles on a create function, calls it with the
// properties under P, and registers the result. Entry i keeps its plug-in and library in slot i of
// the configurator's arrays, which the cleanup functions walk from last to first. Slots are filled
// before the steps that can still fail, so a load that stops halfway leaves cleanup what it needs.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

// Loading errors are logged under the enable operation rather than under the helper that met them;
// the cleanup functions use their own names instead.
constexpr const char *kLoadMethod = "DDS_DomainParticipantConfigurator_enable";

// Owns a property policy for one scope, so the many early returns in the loaders finalize it
// without further code. Copying is deleted because two owners would finalize the same storage.
struct PropertyList {
    DDS_PropertyQosPolicy policy = DDS_PropertyQosPolicy_INITIALIZER;
    PropertyList() { DDS_PropertyQosPolicy_initialize(&policy); }
    ~PropertyList() { DDS_PropertyQosPolicy_finalize(&policy); }
    PropertyList(const PropertyList &) = delete;
    PropertyList &operator=(const PropertyList &) = delete;
};

struct StringList {
    DDS_StringSeq seq = DDS_SEQUENCE_INITIALIZER;
    ~StringList() { DDS_StringSeq_finalize(&seq); }
};

enum class TransportKind { UDPv4, UDPv4Wan, UDPv6, Shmem, Custom };

// Searches without regard to case and gives a pointer into text's own buffer, or null. The pointer
// is good only while text lives unchanged.
const char *findNoCase(const std::string &text, const char *sub) {
    return REDAString_iFindSubString(text.c_str(), sub);
}

// The WAN test must precede the plain UDPv4 one, whose name is a substring of it:
// dds.transport.UDPv4_WAN.x would otherwise be taken for UDPv4. The match is by substring and
// ignores case, so dds.transport.udpv4.lan1 gives UDPv4, while dds.transport.tcp.t1 matches none
// and gives Custom.
TransportKind kindOf(const std::string &prefix) {
    if (findNoCase(prefix, "dds.transport.UDPv4_WAN") != nullptr) return TransportKind::UDPv4Wan;
    if (findNoCase(prefix, "dds.transport.UDPv4") != nullptr) return TransportKind::UDPv4;
    if (findNoCase(prefix, "dds.transport.UDPv6") != nullptr) return TransportKind::UDPv6;
    if (findNoCase(prefix, "dds.transport.shmem") != nullptr) return TransportKind::Shmem;
    return TransportKind::Custom;
}

const char *builtinInstanceOf(TransportKind kind) {
    switch (kind) {
        case TransportKind::UDPv4: return "dds.transport.UDPv4.builtin";
        case TransportKind::UDPv4Wan: return "dds.transport.UDPv4_WAN.builtin";
        case TransportKind::UDPv6: return "dds.transport.UDPv6.builtin";
        case TransportKind::Shmem: return "dds.transport.shmem.builtin";
        default: return nullptr;
    }
}

const char *creationFailureOf(TransportKind kind) {
    switch (kind) {
        case TransportKind::UDPv4: return "UDPv4 transport plugin";
        case TransportKind::UDPv4Wan: return "UDPv4_WAN transport plugin";
        case TransportKind::UDPv6: return "UDPv6 transport plugin";
        case TransportKind::Shmem: return "shmem transport plugin";
        default: return "custom transport plugin";
    }
}

// Strips white space from both ends, so a list may be written with blanks after its commas. For "
// a.b " b stops at 1 and e at 4, and substr(1, 3) gives a.b. Null or blank text gives an empty
// string. The casts to unsigned char are needed because isspace is undefined for negative values
// other than EOF.
std::string trimmed(const char *text) {
    std::string s = text != nullptr ? text : "";
    size_t b = 0;
    size_t e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

const char *valueOf(const DDS_PropertyQosPolicy *properties, const std::string &name) {
    const DDS_Property_t *p = DDS_PropertyQosPolicyHelper_lookup_property(properties, name.c_str());
    return p != nullptr ? p->value : nullptr;
}

// The entries of a load list, at most eight (the rest dropped after a
// warning).  False after logging when the list cannot be read.
bool entriesOf(const char *value, DDS_StringSeq *entries, const char *resetFailure, const char *splitFailure,
               const char *tooMany) {
    if (!DDS_StringSeq_set_length(entries, 0)) {
        DDSLog_exceptionTemplate(SUBMODULE, kLoadMethod, ZUV_LOG_FAILED_TO_SET_TEMPLATE, "%s", resetFailure);
        return false;
    }
    if (DDS_StringSeq_from_delimited_string(entries, value, ',') != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kLoadMethod, ZUV_LOG_GET_FAILURE_s, splitFailure);
        return false;
    }
    // Nothing is cut here: the sequence keeps its length, and the loaders stop at the same limit
    // in their loops. With the limit at eight, a list of ten warns once and its last two entries
    // are not read.
    if (DDS_StringSeq_get_length(entries) > DDS_CONFIGURATOR_PLUGIN_MAX) {
        DDSLog_warn(SUBMODULE, kLoadMethod, ZUV_LOG_ANY_s, tooMany);
    }
    return true;
}

// A create function given as an address in P.create_function_ptr: honoured
// only when the application set it through the API.  Returns 1 with the
// address, 0 when absent (or not honoured), -1 when it does not parse.
int pointerProperty(const DDS_PropertyQosPolicy *properties, const std::string &name, void **function) {
    const char *value = valueOf(properties, name);
    if (value == nullptr) {
        return 0;
    }
    // Returning 0 rather than -1 sends the caller on to the library and symbol properties, so an
    // ignored pointer does not by itself fail the load.
    if (!DDS_PropertyQosPolicy_is_pointer_value_trustedI(value)) {
        DDSLog_warnTemplate(SUBMODULE, kLoadMethod, ZUV_LOG_IGNORE_TEMPLATE,
                            "%s: a pointer from a configuration document is not used", name.c_str());
        return 0;
    }
    return ZUVOsapiUtility_strtoptr(value, function) ? 1 : -1;
}

// The library named by P.library, and the symbol P.create_function in it.
void *libraryFunction(const DDS_PropertyQosPolicy *properties, const std::string &prefix, ZUVOsapiLibrary **slot,
                      const char *libraryMissing, const char *functionMissing, const char *symbolMissing) {
    const char *library = valueOf(properties, prefix + ".library");
    if (library == nullptr) {
        // A null message means the missing property's full name is logged instead. The temporary
        // string behind c_str() lasts until the logging call has returned.
        DDSLog_exception(SUBMODULE, kLoadMethod, ZUV_LOG_GET_FAILURE_s,
                         libraryMissing != nullptr ? libraryMissing : (prefix + ".library").c_str());
        return nullptr;
    }
    *slot = ZUVOsapiLibrary_open(library, 2);
    // The handle went straight into the configurator's slot, so if the symbol is missing the
    // library stays open there until cleanup closes it. This function does not close it on
    // failure.
    if (*slot == nullptr) {
        DDSLog_exception(SUBMODULE, kLoadMethod, ZUV_LOG_ANY_FAILURE_s, "failed to load library");
        return nullptr;
    }
    const char *symbol = valueOf(properties, prefix + ".create_function");
    if (symbol == nullptr) {
        DDSLog_exception(SUBMODULE, kLoadMethod, ZUV_LOG_GET_FAILURE_s,
                         functionMissing != nullptr ? functionMissing : (prefix + ".create_function").c_str());
        return nullptr;
    }
    void *function = ZUVOsapiLibrary_getSymbolAddress(*slot, symbol);
    if (function == nullptr) {
        DDSLog_exception(SUBMODULE, kLoadMethod, ZUV_LOG_GET_FAILURE_s, symbolMissing);
    }
    return function;
}

// Both loaders run this after extracting the prefixed properties and before the create call, so
// the plug-in's own list already carries the participant's validation action when the plug-in is
// made.
bool addValidationAction(DDS_PropertyQosPolicy *list, DDS_DomainParticipant *participant) {
    if (!DDS_PropertyQosPolicy_add_property_validation_action(
            list, DDS_DomainParticipant_get_property_validation_actionI(participant))) {
        DDSLog_exception(SUBMODULE, kLoadMethod, ZUV_LOG_ADD_FAILURE_s, "property_validation_action property");
        return false;
    }
    return true;
}

// Loads entry i of the transport list.  OK, a skipped entry (OK too), or
// the failure's code.
DDS_ReturnCode_t loadTransport(DDS_DomainParticipantConfigurator *self, DDS_DomainParticipant *participant,
                               const DDS_PropertyQosPolicy *properties, const std::string &prefix, int i,
                               const DDS_ProductVersion_t &minimum, REDAWorker *) {
    const TransportKind kind = kindOf(prefix);
    // A reserved instance name is logged but returns OK, so the rest of the list still loads and
    // slot i is left untouched. As this is a substring test, dds.transport.UDPv4.builtin2 is
    // caught as well, while dds.transport.UDPv4.lan1 goes through.
    if (const char *builtin = builtinInstanceOf(kind); builtin != nullptr && findNoCase(prefix, builtin) != nullptr) {
        DDSLog_exception(SUBMODULE, kLoadMethod, ZUV_LOG_ANY_s,
                         "ERROR: Cannot specify builtin transport instance in dds.transport.load_plugins");
        return DDS_RETCODE_OK;
    }
    void *create = nullptr;
    if (kind == TransportKind::Custom) {
        // An address given directly wins over the library. 1 means create is set, 0 falls through
        // to P.library and P.create_function, and -1 fails the load without trying them.
        const int fromPointer = pointerProperty(properties, prefix + ".create_function_ptr", &create);
        if (fromPointer < 0) {
            DDSLog_exception(SUBMODULE, kLoadMethod, ZUV_LOG_GET_FAILURE_s,
                             "transport plugin create function pointer from property");
            return DDS_RETCODE_ERROR;
        }
        if (fromPointer == 0) {
            create = libraryFunction(properties, prefix, &self->custom_libraries[i],
                                     "transport plugin library from property. Check that your transport plugin "
                                     "prefix begins with \"dds.transport.\"",
                                     "transport plugin create function from property",
                                     "pointer to transport plugin create function");
            if (create == nullptr) {
                return DDS_RETCODE_ERROR;
            }
        }
    }
    // The list is finalized when this function returns, so a plug-in that needs a setting after
    // creation must have taken its own copy.
    PropertyList list;
    DDS_ReturnCode_t rc = DDS_PropertyQosPolicyHelper_get_properties_without_prefix(properties, &list.policy,
                                                                                    prefix.c_str(), DDS_BOOLEAN_TRUE);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kLoadMethod, ZUV_LOG_GET_FAILURE_ss, prefix.c_str(),
                         " properties from transport properties plugin");
        return rc;
    }
    // The participant's address stays in the process: it is not propagated.
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<void *>(participant));
    if (DDS_PropertyQosPolicyHelper_add_property(&list.policy, "parent.domain_participant_ptr", address,
                                                 DDS_BOOLEAN_FALSE) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kLoadMethod, ZUV_LOG_CREATION_FAILURE_s, "parent.domain_participant_ptr property");
        return DDS_RETCODE_ERROR;
    }
    // Nine bytes hold the three letters, at most five characters of the id, and the terminator;
    // the precision in the format does the cutting. An id of abcdefg contributes abcde.
    char threadPrefix[9];
    const char *id = DDS_DomainParticipant_get_thread_participant_id(participant);
    if (id == nullptr || ZUVOsapiUtility_snprintf(threadPrefix, sizeof threadPrefix - 1, "zTr%.05s", id) < 0) {
        DDSLog_exception(SUBMODULE, kLoadMethod, ZUV_LOG_INIT_FAILURE_s, "Transport thread name prefix");
        return DDS_RETCODE_ERROR;
    }
    if (DDS_PropertyQosPolicyHelper_add_property(&list.policy, "thread_name_prefix", threadPrefix, DDS_BOOLEAN_FALSE) !=
        DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kLoadMethod, ZUV_LOG_CREATION_FAILURE_s, "thread_name_prefix property");
        return DDS_RETCODE_ERROR;
    }
    if (!addValidationAction(&list.policy, participant)) {
        return DDS_RETCODE_ERROR;
    }
    // Used twice: the create function receives these sixteen bytes, zeroed, and registration
    // receives them after P.network_address, if set, has been parsed into them.
    uint8_t networkAddress[16] = {};
    QOLV_Transport_Plugin *plugin = nullptr;
    // Shmem alone takes the minimum compatibility version. In the default branch create is the
    // address found above for a Custom prefix; the cast does not check it, so the function must
    // have the QOLV_Transport_create_plugin signature.
    switch (kind) {
        case TransportKind::UDPv4: plugin = QOLV_Transport_UDPv4_create(networkAddress, &list.policy); break;
        case TransportKind::UDPv4Wan: plugin = QOLV_Transport_UDPv4_WAN_create(networkAddress, &list.policy); break;
        case TransportKind::UDPv6: plugin = QOLV_Transport_UDPv6_create(networkAddress, &list.policy); break;
        case TransportKind::Shmem: plugin = QOLV_Transport_Shmem_create(networkAddress, &list.policy, &minimum); break;
        default: plugin = reinterpret_cast<QOLV_Transport_create_plugin>(create)(networkAddress, &list.policy); break;
    }
    if (plugin == nullptr) {
        DDSLog_exception(SUBMODULE, kLoadMethod, ZUV_LOG_CREATION_FAILURE_s, creationFailureOf(kind));
        return DDS_RETCODE_ERROR;
    }
    // Recorded before the aliases, address and registration, which can still fail: cleanup finds
    // the plug-in through this slot, and without it a failed load would leak the plug-in.
    self->custom_plugins[i] = plugin;

    StringList aliases;
    if (const char *value = valueOf(properties, prefix + ".aliases")) {
        if (!DDS_StringSeq_set_length(&aliases.seq, 0)) {
            DDSLog_exceptionTemplate(SUBMODULE, kLoadMethod, ZUV_LOG_FAILED_TO_SET_TEMPLATE, "%s",
                                     "Length in alias sequence");
            return DDS_RETCODE_ERROR;
        }
        if (DDS_StringSeq_from_delimited_string(&aliases.seq, value, ',') != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, kLoadMethod, ZUV_LOG_GET_FAILURE_s, "aliases from property qos");
            return DDS_RETCODE_ERROR;
        }
    } else {
        // Without P.aliases one alias is derived from what follows dds.transport. in the prefix:
        // dds.transport.tcp.t1 becomes tcp.t1. A prefix without that part is used whole.
        const char *found = findNoCase(prefix, "dds.transport.");
        const std::string alias = found != nullptr ? std::string(found + std::strlen("dds.transport.")) : prefix;
        if (!DDS_StringSeq_addElement(&aliases.seq, alias.c_str())) {
            DDSLog_exceptionTemplate(SUBMODULE, kLoadMethod, ZUV_LOG_FAILED_TO_SET_TEMPLATE, "%s",
                                     "Length in alias sequence");
            return DDS_RETCODE_ERROR;
        }
    }
    if (const char *value = valueOf(properties, prefix + ".network_address")) {
        if (!QOLV_Transport_Address_from_string(networkAddress, value)) {
            DDSLog_exception(SUBMODULE, kLoadMethod, ZUV_LOG_GET_FAILURE_s, "network_address from property qos");
            return DDS_RETCODE_ERROR;
        }
    }
    // Registration comes last because it needs the plug-in, its aliases and its address complete.
    // An invalid handle fails the load but leaves the plug-in in its slot for cleanup.
    const QOLV_Transport_Handle_t handle =
        QOLV_Transport_Support_register_transport(participant, plugin, &aliases.seq, networkAddress);
    if (!QOLV_Transport_Handle_is_valid(&handle)) {
        DDSLog_exception(SUBMODULE, kLoadMethod, DDS_LOG_INSTALL_TRANSPORT_PLUGINS_s, "custom transports");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

}  // namespace

extern "C" {

// Loads the transports in list order and stops at the first failure, returning that entry's code;
// the ones loaded before it stay in their slots. With no list property there is nothing to do and
// the result is OK.
DDS_ReturnCode_t DDS_DomainParticipantConfigurator_load_custom_transportsI(DDS_DomainParticipantConfigurator *self,
                                                                           DDS_DomainParticipant *participant,
                                                                           const DDS_PropertyQosPolicy *properties,
                                                                           REDAWorker *worker) {
    const char *value = valueOf(properties, "dds.transport.load_plugins");
    if (value == nullptr) {
        return DDS_RETCODE_OK;
    }
    StringList entries;
    if (!entriesOf(value, &entries.seq, "Length in transport plugins sequence",
                   "transport plugins to load from property qos",
                   "More transport plugins specified than allowed. Only allowed number of plugins will be loaded.")) {
        return DDS_RETCODE_ERROR;
    }
    DDS_ProductVersion_t minimum;
    DDS_PropertyQosPolicy_getTransportMinimumCompatibilityVersion(properties, &minimum, DDS_BOOLEAN_FALSE);
    const DDS_Long n = DDS_StringSeq_get_length(&entries.seq);
    for (DDS_Long i = 0; i < n && i < DDS_CONFIGURATOR_PLUGIN_MAX; ++i) {
        const std::string prefix = trimmed(DDS_StringSeq_get(&entries.seq, i));
        const DDS_ReturnCode_t rc =
            loadTransport(self, participant, properties, prefix, static_cast<int>(i), minimum, worker);
        if (rc != DDS_RETCODE_OK) {
            return rc;
        }
    }
    return DDS_RETCODE_OK;
}

// One routine serves both kinds of discovery plug-in. The endpoint flag picks the list property,
// the slot arrays, the create signature and the registration call, so a change for one kind
// usually has a counterpart for the other. It stops at the first failure, leaving earlier plug-ins
// registered and in their slots.
DDS_ReturnCode_t DDS_DomainParticipantConfigurator_load_discovery_pluginsI(DDS_DomainParticipantConfigurator *self,
                                                                           DDS_DomainParticipant *participant,
                                                                           const DDS_PropertyQosPolicy *properties,
                                                                           DDS_Boolean endpoint, REDAWorker *) {
    const char *listName = endpoint ? "dds.discovery.endpoint.load_plugins" : "dds.discovery.participant.load_plugins";
    const char *value = valueOf(properties, listName);
    if (value == nullptr) {
        return DDS_RETCODE_OK;
    }
    StringList entries;
    if (!entriesOf(value, &entries.seq, "Length in discovery plugins sequence",
                   endpoint ? "endpoint-discovery plugins to load from property qos"
                            : "participant-discovery plugins to load from property qos",
                   "More discovery plugins specified than allowed. Only allowed number of plugins will be loaded.")) {
        return DDS_RETCODE_ERROR;
    }
    const DDS_Long n = DDS_StringSeq_get_length(&entries.seq);
    for (DDS_Long i = 0; i < n && i < DDS_CONFIGURATOR_PLUGIN_MAX; ++i) {
        const std::string prefix = trimmed(DDS_StringSeq_get(&entries.seq, i));
        ZUVOsapiLibrary **librarySlot = endpoint ? &self->endpoint_libraries[i] : &self->participant_libraries[i];
        void *create = nullptr;
        const int fromPointer = pointerProperty(properties, prefix + ".create_function_ptr", &create);
        if (fromPointer < 0) {
            DDSLog_exception(SUBMODULE, kLoadMethod, ZUV_LOG_GET_FAILURE_s,
                             "discovery plugin create function pointer from property");
            return DDS_RETCODE_ERROR;
        }
        if (fromPointer == 0) {
            // The null messages make the log name the missing property itself, such as P.library.
            create = libraryFunction(properties, prefix, librarySlot, nullptr, nullptr,
                                     "pointer to discovery plugin create function");
            if (create == nullptr) {
                return DDS_RETCODE_ERROR;
            }
        }
        PropertyList list;
        if (DDS_PropertyQosPolicyHelper_get_properties_without_prefix(properties, &list.policy, prefix.c_str(),
                                                                      DDS_BOOLEAN_FALSE) != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, kLoadMethod, ZUV_LOG_GET_FAILURE_ss, prefix.c_str(),
                             " properties from discovery properties plugin");
            return DDS_RETCODE_ERROR;
        }
        if (!addValidationAction(&list.policy, participant)) {
            return DDS_RETCODE_ERROR;
        }
        // Endpoint plug-ins alone are given the participant's address; the flag is tested first,
        // so for a participant plug-in the property is not added.
        if (endpoint && DDS_PropertyQosPolicyHelper_add_pointer_property(&list.policy, "domain_participant_ptr",
                                                                         participant) != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, kLoadMethod, ZUV_LOG_ADD_FAILURE_s, "domain_participant_ptr");
            return DDS_RETCODE_ERROR;
        }
        DDS_ReturnCode_t registered = DDS_RETCODE_OK;
        if (endpoint) {
            QOLV_Discovery_EndpointPlugin *plugin =
                reinterpret_cast<QOLV_Discovery_create_endpoint_plugin>(create)(&list.policy);
            if (plugin == nullptr) {
                DDSLog_exception(SUBMODULE, kLoadMethod, ZUV_LOG_CREATION_FAILURE_s, "custom discovery plugin");
                return DDS_RETCODE_ERROR;
            }
            // Stored before registering, so a refused plug-in can still be deleted by cleanup.
            self->endpoint_plugins[i] = plugin;
            registered = QOLV_Discovery_Support_register_endpoint_plugin(participant, plugin);
        } else {
            QOLV_Discovery_ParticipantPlugin *plugin =
                reinterpret_cast<QOLV_Discovery_create_participant_plugin>(create)(&list.policy);
            if (plugin == nullptr) {
                DDSLog_exception(SUBMODULE, kLoadMethod, ZUV_LOG_CREATION_FAILURE_s, "custom discovery plugin");
                return DDS_RETCODE_ERROR;
            }
            self->participant_plugins[i] = plugin;
            registered = QOLV_Discovery_Support_register_participant_plugin(participant, plugin);
        }
        if (registered != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, kLoadMethod, ZUV_LOG_ANY_FAILURE_s, "register custom discovery plugin");
            return DDS_RETCODE_ERROR;
        }
    }
    return DDS_RETCODE_OK;
}

// Releases the slot of one plug-in, or all slots when plugin is null. Within a slot the order is
// fixed: uninstall from the netio configurator, delete, then close the library, since a custom
// plug-in's delete function may live in that library and must run while it is still loaded.
void DDS_DomainParticipantConfigurator_cleanup_custom_transports(DDS_DomainParticipantConfigurator *self,
                                                                 QOLV_Transport_Plugin *plugin, REDAWorker *worker) {
    for (int i = DDS_CONFIGURATOR_PLUGIN_MAX - 1; i >= 0; --i) {
        QOLV_Transport_Plugin *slot = self->custom_plugins[i];
        // With a plug-in, only its own slots; without, every slot.
        if (plugin != nullptr && (slot == nullptr || slot != plugin)) {
            continue;
        }
        if (slot != nullptr) {
            ZUVNetioTransportHandle handle = ZUV_NETIO_TRANSPORT_HANDLE_NIL;
            // A plug-in whose registration failed may be unknown to the configurator; if the query
            // finds nothing, the uninstall is skipped and no error is logged. A failed uninstall
            // is logged, and deletion goes ahead all the same.
            if (ZUVNetioConfigurator_queryTransportPlugin(self->netio_configurator, nullptr, nullptr, &handle, slot,
                                                          worker) &&
                !ZUVNetioConfigurator_uninstallTransportPlugin(self->netio_configurator, &handle, worker)) {
                DDSLog_exception(SUBMODULE, __func__, ZUV_LOG_ANY_FAILURE_s, "uninstall transport plugin");
            }
            if (slot->delete_cEA != nullptr) {
                slot->delete_cEA(slot, worker);
            }
            self->custom_plugins[i] = nullptr;
        }
        // Tested apart from the plug-in because a load may have opened the library and failed
        // before creating anything. When a plug-in is named, such a slot is passed over by the
        // check above and waits for a full cleanup.
        if (self->custom_libraries[i] != nullptr) {
            (void)ZUVOsapiLibrary_close(self->custom_libraries[i]);
            self->custom_libraries[i] = nullptr;
        }
    }
}

// Releases endpoint plug-ins first, then participant plug-ins, in both cases from the last slot
// down, the reverse of loading within a list. As with transports, the library is closed after the
// delete function has run, because that function may be part of its code.
void DDS_DomainParticipantConfigurator_cleanup_discovery_plugins(DDS_DomainParticipantConfigurator *self) {
    for (int i = DDS_CONFIGURATOR_PLUGIN_MAX - 1; i >= 0; --i) {
        if (QOLV_Discovery_EndpointPlugin *p = self->endpoint_plugins[i]) {
            if (p->delete_plugin != nullptr) {
                p->delete_plugin(p);
            } else {
                // Without a delete function the plug-in object is not released here; the error is
                // logged, and the slot is still cleared and its library closed.
                DDSLog_exception(SUBMODULE, __func__, ZUV_LOG_ANY_FAILURE_s,
                                 "QOLV_Discovery_EndpointPlugin.delete_plugin function not defined");
            }
            self->endpoint_plugins[i] = nullptr;
        }
        if (self->endpoint_libraries[i] != nullptr) {
            (void)ZUVOsapiLibrary_close(self->endpoint_libraries[i]);
            self->endpoint_libraries[i] = nullptr;
        }
    }
    // A second pass rather than one shared loop: merging the two would release participant
    // plug-ins in high slots before endpoint plug-ins in lower ones.
    for (int i = DDS_CONFIGURATOR_PLUGIN_MAX - 1; i >= 0; --i) {
        if (QOLV_Discovery_ParticipantPlugin *p = self->participant_plugins[i]) {
            if (p->delete_plugin != nullptr) {
                p->delete_plugin(p);
            } else {
                DDSLog_exception(SUBMODULE, __func__, ZUV_LOG_ANY_FAILURE_s,
                                 "QOLV_Discovery_ParticipantPlugin.delete_plugin function not defined");
            }
            self->participant_plugins[i] = nullptr;
        }
        if (self->participant_libraries[i] != nullptr) {
            (void)ZUVOsapiLibrary_close(self->participant_libraries[i]);
            self->participant_libraries[i] = nullptr;
        }
    }
}

}  // extern "C"
