// Loading the one security plug-in set a participant names: its create
// function found (by address or in a library), its configuration handed
// over as a property list, the suite it fills checked; also passing later
// property changes on, and shutting the set down and unloading it.
#include <cstring>
#include <string>

#include "dds_c/dds_c_sequence_util.h"
#include "qolvcore/osapi.h"
#include "qolvcore/osapi_library.h"
#include "qos/property_origin.h"
#include "runtime/log_private.h"
#include "security/trust_plugins.h"
#include "security/trust_plugins_properties.h"

// Builds, updates and tears down the plug-in suite held in a DDS_DomainParticipantTrustPlugins
// record. Initialization resolves a create function, gathers the plug-in properties, adds context
// of its own and calls the function, which stores the suite in the record. Property changes,
// shutdown and the release of logging act on that suite and return OK when there is none. A failed
// initialization undoes nothing itself: an open library or an unusable suite stays in the record
// until finalize releases it. Finalize gives back what the plug-ins handed out before it deletes
// the suite, and closes the library last.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

constexpr const char *kInitializeMethod = "DDS_DomainParticipantTrustPlugins_initialize";
constexpr const char *kPskPassphraseProperty = "dds.sec.crypto.rtps_psk_secret_passphrase";
// The discovery-service instance the participant uses, when it names one;
// the plug-ins get it under the security prefix.
constexpr const char *kDiscoveryServiceProperty = "dds.discovery.service_instance_name";
constexpr const char *kSecurityPrefix = "dds.sec.";
constexpr const char *kKeyRevisionDepthProperty = "dds.participant.trust_plugins.key_revision_max_history_depth";
constexpr const char *kKeyRevisionDepthTestProperty =
    "dds.participant.trust_plugins.key_revision_max_history_depth.test";
constexpr const char *kKeyRevisionDepthPluginProperty =
    "dds.sec.dds.participant.trust_plugins.key_revision_max_history_depth";

// Owns a property list for one scope and finalizes it on whichever path leaves that scope. Copying
// is deleted because two copies would finalize the same contents.
struct PropertyList {
    DDS_PropertyQosPolicy policy = DDS_PropertyQosPolicy_INITIALIZER;
    PropertyList() { DDS_PropertyQosPolicy_initialize(&policy); }
    ~PropertyList() { DDS_PropertyQosPolicy_finalize(&policy); }
    PropertyList(const PropertyList &) = delete;
    PropertyList &operator=(const PropertyList &) = delete;
};

// Releases the split strings with the scope, so a pointer taken from seq must not outlive it;
// setupSecureProperties copies the entry into a std::string.
struct StringList {
    DDS_StringSeq seq = DDS_SEQUENCE_INITIALIZER;
    ~StringList() { DDS_StringSeq_finalize(&seq); }
};

using qolv::trust::kLoadPluginProperty;
using qolv::trust::valueOf;

void loadFailure(const ZUVLogMessageTemplate *tmpl, const char *text) {
    DDSLog_exceptionTemplate(SUBMODULE, kInitializeMethod, tmpl, "%s", text);
}

// A create function given by its address: honoured only when the
// application set it through the API.  1 with the function, 0 when there
// is none to use, -1 when the value does not convert.
int createFunctionFromPointer(const DDS_PropertyQosPolicy *properties, const std::string &name, void **function) {
    const char *value = valueOf(properties, name);
    if (value == nullptr) return 0;
    // A pointer that came from a configuration document counts as absent: the warning is logged
    // and 0 sends createFunctionOf on to the library.
    if (!DDS_PropertyQosPolicy_is_pointer_value_trustedI(value)) {
        DDSLog_warnTemplate(SUBMODULE, kInitializeMethod, ZUV_LOG_IGNORE_TEMPLATE,
                            "%s: a pointer from a configuration document is not used", name.c_str());
        return 0;
    }
    // Text that converts to a null address is refused like text that does not convert, so a 1
    // comes with a non-null function.
    if (ZUVOsapiUtility_strtoptr(value, function) && *function != nullptr) return 1;
    DDSLog_exceptionTemplate(SUBMODULE, kInitializeMethod, ZUV_LOG_FAILED_TO_GET_TEMPLATE,
                             "Security Plugins create function from property \"%s\".", name.c_str());
    return -1;
}

// The create function named in the library that P.library names; the
// library stays open in the record even when the symbol is missing.
void *createFunctionFromLibrary(DDS_DomainParticipantTrustPlugins *self, const DDS_PropertyQosPolicy *properties,
                                const std::string &prefix) {
    const char *library = valueOf(properties, prefix + ".library");
    if (library == nullptr) {
        loadFailure(ZUV_LOG_FAILED_TO_GET_TEMPLATE,
                    "Security Plugins library from property. Check that your Security Plugins prefix begins with "
                    "com.zuv.serv..");
        return nullptr;
    }
    // The handle belongs to self from here on; the early returns below leave it there for finalize
    // to close.
    self->library = ZUVOsapiLibrary_open(library, 2);
    if (self->library == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, kInitializeMethod, ZUV_LOG_FAILED_TO_LOAD_TEMPLATE,
                                 "Security Plugins library \"%s\" or one of its dependencies (e.g., OpenSSL).",
                                 library);
        return nullptr;
    }
    const std::string functionProperty = prefix + ".create_function";
    const char *symbol = valueOf(properties, functionProperty);
    if (symbol == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, kInitializeMethod, ZUV_LOG_FAILED_TO_GET_TEMPLATE,
                                 "Security Plugins create function from property \"%s\".", functionProperty.c_str());
        return nullptr;
    }
    void *function = ZUVOsapiLibrary_getSymbolAddress(static_cast<ZUVOsapiLibrary *>(self->library), symbol);
    if (function == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, kInitializeMethod, ZUV_LOG_FAILED_TO_GET_TEMPLATE,
                                 "Pointer to Security Plugins create function \"%s\".", symbol);
    }
    return function;
}

// Tries the address first and the library second. A bad address (-1) ends the search rather than
// falling back, while an absent or ignored one (0) opens the library, so self->library is set only
// on that route.
void *createFunctionOf(DDS_DomainParticipantTrustPlugins *self, const DDS_PropertyQosPolicy *properties,
                       const std::string &prefix) {
    void *function = nullptr;
    const int fromPointer = createFunctionFromPointer(properties, prefix + ".create_function_ptr", &function);
    if (fromPointer < 0) return nullptr;
    if (fromPointer > 0) return function;
    return createFunctionFromLibrary(self, properties, prefix);
}

// What the glue adds to the plug-in properties: the worker context, the
// key-revision depth and the property validation action.
struct PluginContext {
    REDAWorkerFactory *workerFactory;
    DDS_UnsignedLong workerKey;
};

// The first of the two properties that parses in full wins; base 0 accepts decimal, 0x hex and
// leading-zero octal. With the first set to "5x" and the second to "0x10", strtoul stops at the x,
// the first is passed over and the result is 16. Zero is returned when neither is usable.
DDS_UnsignedLong keyRevisionDepth(const DDS_PropertyQosPolicy *properties) {
    for (const char *name : {kKeyRevisionDepthProperty, kKeyRevisionDepthTestProperty}) {
        const char *value = valueOf(properties, name);
        if (value == nullptr) continue;
        char *end = nullptr;
        const unsigned long depth = std::strtoul(value, &end, 0);
        if (end != value && *end == '\0') return static_cast<DDS_UnsignedLong>(depth);
    }
    return 0;
}

// Stops at the first entry that cannot be added, with a log line naming it. Nothing already added
// is removed, because initialize then drops the whole list with its scope.
bool addContext(DDS_PropertyQosPolicy *list, const DDS_PropertyQosPolicy *properties, const PluginContext &context) {
    if (DDS_PropertyQosPolicyHelper_add_pointer_property(list, "internal_plugin_context.worker_factory",
                                                         context.workerFactory) != DDS_RETCODE_OK) {
        loadFailure(ZUV_LOG_FAILED_TO_ADD_TEMPLATE, "internal_plugin_context.worker_factory property.");
        return false;
    }
    if (DDS_PropertyQosPolicyHelper_add_unsigned_integer_property(list, "internal_plugin_context.worker_tss_key",
                                                                  context.workerKey) != DDS_RETCODE_OK) {
        loadFailure(ZUV_LOG_FAILED_TO_ADD_TEMPLATE, "internal_plugin_context.worker_tss_key property.");
        return false;
    }
    // The depth is added even when it is 0, so the plug-ins find the property whether or not the
    // participant set one.
    if (DDS_PropertyQosPolicyHelper_add_unsigned_integer_property(list, kKeyRevisionDepthPluginProperty,
                                                                  keyRevisionDepth(properties)) != DDS_RETCODE_OK) {
        loadFailure(ZUV_LOG_FAILED_TO_ADD_TEMPLATE,
                    "dds.sec.dds.participant.trust_plugins.key_revision_max_history_depth property.");
        return false;
    }
    // Exception is the starting value and is what the plug-ins receive unless the parser stores
    // another action.
    DDS_Long action = DDS_PROPERTY_VALIDATION_ACTION_EXCEPTION;
    if (!DDS_PropertyQosPolicy_parse_property_validation_action(&action, properties)) {
        DDSLog_exceptionTemplate(SUBMODULE, kInitializeMethod, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "\"%s\" from %s QoS.",
                                 "property_validation_action", "DP");
        return false;
    }
    if (!DDS_PropertyQosPolicy_add_property_validation_action(list, action)) {
        loadFailure(ZUV_LOG_FAILED_TO_ADD_TEMPLATE, "\"property_validation_action\" property.");
        return false;
    }
    return true;
}

// The instance name is optional: without one the list is left as it is and the call succeeds.
bool addDiscoveryService(DDS_PropertyQosPolicy *list, const DDS_PropertyQosPolicy *properties) {
    const char *instance = valueOf(properties, kDiscoveryServiceProperty);
    if (instance == nullptr) return true;
    // Gives "dds.sec.dds.discovery.service_instance_name", with the participant's own property
    // name kept whole behind the prefix.
    const std::string name = std::string(kSecurityPrefix) + kDiscoveryServiceProperty;
    if (DDS_PropertyQosPolicyHelper_add_property(list, name.c_str(), instance, DDS_BOOLEAN_FALSE) == DDS_RETCODE_OK) {
        return true;
    }
    DDSLog_exceptionTemplate(SUBMODULE, kInitializeMethod, ZUV_LOG_FAILED_TO_ADD_TEMPLATE, "\"%s\" property.",
                             name.c_str());
    return false;
}

// The properties handed to the plug-in set.
bool pluginProperties(DDS_DomainParticipantTrustPlugins *self, const DDS_PropertyQosPolicy *properties,
                      const std::string &prefix, const PluginContext &context, DDS_PropertyQosPolicy *list,
                      REDAWorker *worker) {
    // The dot closes the prefix at a name boundary, so that a prefix of "abc" cannot also be found
    // at the start of "abcd.library".
    const std::string dotted = prefix + ".";
    if (DDS_PropertyQosPolicyHelper_getTrustPluginsProperties(properties, list, dotted.c_str(), worker) !=
        DDS_RETCODE_OK) {
        loadFailure(ZUV_LOG_FAILED_TO_GET_TEMPLATE, "Security plugins properties.");
        return false;
    }
    if (!addDiscoveryService(list, properties)) return false;
    // Only the presence of the passphrase matters here; its value is not looked at. The flag stays
    // set until finalize clears it, even if a later step of initialize fails.
    if (valueOf(properties, kPskPassphraseProperty) != nullptr) self->rtps_psk_enabled = DDS_BOOLEAN_TRUE;
    return addContext(list, properties, context);
}

// The create function's return value is dropped and success is read from self->suite. That is why
// initialize must null it beforehand: an old pointer would pass for a new suite.
bool createSuite(DDS_DomainParticipantTrustPlugins *self, void *function, const DDS_PropertyQosPolicy *list,
                 REDAWorker *worker) {
    (void)reinterpret_cast<DDS_TrustPluginSuite_CreateFunction>(function)(&self->suite, list);
    if (self->suite == nullptr) {
        loadFailure(ZUV_LOG_FAILED_TO_CREATE_TEMPLATE, "Security Plugins.");
        return false;
    }
    // A suite that fails this check stays in self->suite, so finalize can still hand it to its
    // delete_function.
    if (!DDS_DomainParticipantTrustPlugins_checkValidity(self->suite, worker)) {
        DDSLog_exceptionTemplate(SUBMODULE, kInitializeMethod, ZUV_LOG_FAILED_TO_VALIDATE_TEMPLATE,
                                 "%s Security Plugins.", "DP");
        return false;
    }
    return true;
}

// The one prefix a QoS change names; ERROR after logging otherwise.
DDS_ReturnCode_t singlePrefix(const char *value, StringList *entries, const char *method) {
    if (DDS_StringSeq_from_delimited_string(&entries->seq, value, ',') != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_GET_TEMPLATE,
                                 "string sequence from property value (%s).\n", value);
        return DDS_RETCODE_ERROR;
    }
    // "a,b" splits into two entries and is refused, while "a" gives one. An empty sequence fails
    // too, so a caller may read entry 0 after DDS_RETCODE_OK.
    if (DDS_StringSeq_get_length(&entries->seq) != 1) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILURE_TEMPLATE,
                                 "Only one Security Plugin is supported at a time. Unexpected value of the sequence "
                                 "length from property value (%s).\n",
                                 value);
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// Logs the plug-in's reason and keeps a security refusal apart from other failures, so the caller
// can tell NOT_ALLOWED_BY_SECURITY from a plain ERROR.
DDS_ReturnCode_t refusal(const DDS_TrustPluginException &ex, const char *method) {
    DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_ASSERT_TEMPLATE, "Property QoS.%s%s\n",
                             ex.message != nullptr ? " Plugin message: " : "", ex.message != nullptr ? ex.message : "");
    return ex.code == DDS_TRUST_PLUGIN_EXCEPTION_CODE_SECURITY ? DDS_RETCODE_NOT_ALLOWED_BY_SECURITY
                                                               : DDS_RETCODE_ERROR;
}

}  // namespace

extern "C" {

// Expects a record that holds no library or suite, since either pointer may be overwritten without
// being released. The function is found first, then the property list is built, then the suite is
// created from both. After an ERROR the caller still has to run finalize, as the record may
// already own a library or a suite.
DDS_ReturnCode_t DDS_DomainParticipantTrustPlugins_initialize(DDS_DomainParticipantTrustPlugins *self,
                                                              const DDS_PropertyQosPolicy *properties,
                                                              REDAWorkerFactory *workerFactory,
                                                              DDS_UnsignedLong workerKey, REDAWorker *worker) {
    self->suite = nullptr;
    const char *prefixValue = valueOf(properties, kLoadPluginProperty);
    const std::string prefix = prefixValue != nullptr ? prefixValue : "";
    void *function = createFunctionOf(self, properties, prefix);
    if (function == nullptr) return DDS_RETCODE_ERROR;
    // Lives only until initialize returns, so a plug-in must copy whatever it wants to keep from
    // the list.
    PropertyList list;
    if (!pluginProperties(self, properties, prefix, PluginContext{workerFactory, workerKey}, &list.policy, worker)) {
        return DDS_RETCODE_ERROR;
    }
    return createSuite(self, function, &list.policy, worker) ? DDS_RETCODE_OK : DDS_RETCODE_ERROR;
}

// Collects the plug-in properties afresh and offers them to authentication first and the
// interceptor second. A plug-in without set_properties is passed over, and the first refusal ends
// the call. No suite or no load property counts as success, as there is nothing to pass on. The
// list goes out without the context entries that initialize adds.
DDS_ReturnCode_t DDS_DomainParticipantTrustPlugins_setupSecureProperties(DDS_DomainParticipantTrustPlugins *self,
                                                                         const DDS_PropertyQosPolicy *properties,
                                                                         REDAWorker *worker) {
    static const char *const METHOD = "DDS_DomainParticipantTrustPlugins_setupSecureProperties";
    const char *value = valueOf(properties, kLoadPluginProperty);
    if (self == nullptr || self->suite == nullptr || value == nullptr) return DDS_RETCODE_OK;
    StringList entries;
    const DDS_ReturnCode_t single = singlePrefix(value, &entries, METHOD);
    if (single != DDS_RETCODE_OK) return single;
    PropertyList list;
    const std::string dotted = std::string(DDS_StringSeq_get(&entries.seq, 0)) + ".";
    if (DDS_PropertyQosPolicyHelper_getTrustPluginsProperties(properties, &list.policy, dotted.c_str(), worker) !=
        DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s",
                                 "Security plugins properties.");
        return DDS_RETCODE_ERROR;
    }
    DDS_TrustPluginSuite *suite = self->suite;
    DDS_TrustPluginException ex{};
    if (suite->authentication.set_properties != nullptr &&
        !suite->authentication.set_properties(&suite->authentication, &list.policy, &ex)) {
        return refusal(ex, METHOD);
    }
    // Cleared so that a message left by the authentication plug-in is not printed as the
    // interceptor's.
    ex = DDS_TrustPluginException{};
    if (suite->interceptor.set_properties != nullptr &&
        !suite->interceptor.set_properties(&suite->interceptor, &list.policy, &ex)) {
        return refusal(ex, METHOD);
    }
    return DDS_RETCODE_OK;
}

// Asks the suite to stop but leaves it in the record: finalize must still follow to delete it and
// close the library. The function is optional, and its absence counts as success.
DDS_ReturnCode_t DDS_DomainParticipantTrustPlugins_shutdown(DDS_DomainParticipantTrustPlugins *self,
                                                            REDAWorker *worker) {
    if (self == nullptr || self->suite == nullptr || self->suite->shutdown == nullptr) return DDS_RETCODE_OK;
    if (self->suite->shutdown(self->suite, worker)) return DDS_RETCODE_OK;
    DDSLog_exceptionTemplate(SUBMODULE, "DDS_DomainParticipantTrustPlugins_shutdown",
                             ZUV_LOG_FAILED_TO_SHUTDOWN_TEMPLATE, "%s", "Trust plugins.");
    return DDS_RETCODE_ERROR;
}

// Takes the participant away from the logging plug-in by setting it to null, while the suite
// itself stays in the record. It has to run before finalize, which clears the suite pointer;
// afterwards this call does nothing.
DDS_ReturnCode_t DDS_DomainParticipantTrustPlugins_releaseLogging(DDS_DomainParticipantTrustPlugins *self,
                                                                  REDAWorker *) {
    if (self == nullptr || self->suite == nullptr) return DDS_RETCODE_OK;
    DDS_TrustLoggingPlugin *logging = &self->suite->logging;
    if (logging->set_domain_participant == nullptr) return DDS_RETCODE_OK;
    DDS_TrustPluginException ex{};
    if (logging->set_domain_participant(logging, nullptr, &ex)) return DDS_RETCODE_OK;
    DDSLog_exceptionTemplate(SUBMODULE, "DDS_DomainParticipantTrustPlugins_releaseLogging",
                             ZUV_LOG_FAILED_TO_DELETE_TEMPLATE, "%s", "logging plugin");
    return DDS_RETCODE_ERROR;
}

// Releases what the record holds, and can follow an initialize that failed halfway because the
// suite and the library are each tested first. A failure is logged and turns the result false, but
// the remaining steps still run.
DDS_Boolean DDS_DomainParticipantTrustPlugins_finalize(DDS_DomainParticipantTrustPlugins *self, REDAWorker *worker) {
    static const char *const METHOD = "DDS_DomainParticipantTrustPlugins_finalize";
    if (self == nullptr) return DDS_BOOLEAN_TRUE;
    bool ok = true;
    auto failed = [&ok](const char *what) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_DELETE_TEMPLATE, "%s", what);
        ok = false;
    };
    DDS_DomainParticipantTrustPlugins_finalizePools(self);
    // Needs self->suite to return tokens and handles, so it has to come before the pointer is
    // cleared below.
    DDS_DomainParticipantTrustPlugins_returnLocalParticipantSecurityState(self, worker);
    if (DDS_TrustPluginSuite *suite = self->suite) {
        DDS_TrustAccessControlPlugin *access = &suite->access_control;
        // The flag is set once permissionsAndRegistration has obtained the token, and tells a held
        // token from an empty one.
        if (self->permissions_credential_token_held && access->return_permissions_credential_token != nullptr &&
            !access->return_permissions_credential_token(access, &self->permissions_credential_token, nullptr)) {
            failed("permissions credential token");
        }
        if (suite->delete_function != nullptr && !suite->delete_function(suite)) failed("trust plugins");
        // Cleared even when the delete failed, so the suite is not deleted twice.
        self->suite = nullptr;
    }
    // Runs with or without a suite; the zeroing that follows leaves no stale pointers in the
    // token.
    DDS_DataHolder_finalize(&self->permissions_credential_token);
    std::memset(static_cast<void *>(&self->permissions_credential_token), 0, sizeof self->permissions_credential_token);
    // Closed last because the suite's functions, delete_function included, may live in this
    // library. When the create function came from an address there is no handle to close.
    if (self->library != nullptr) {
        if (ZUVOsapiLibrary_close(static_cast<ZUVOsapiLibrary *>(self->library)) == 0) failed("dynamic library");
        self->library = nullptr;
    }
    // Reset so that a reused record does not carry over the settings of the old suite.
    self->allow_unauthenticated_participants = DDS_BOOLEAN_FALSE;
    self->rtps_psk_enabled = DDS_BOOLEAN_FALSE;
    self->permissions_credential_token_held = DDS_BOOLEAN_FALSE;
    return ok ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

}  // extern "C"
