// What an application's discovery plug-in tells its participant through
// the handle registration gave it: cookies, and the remote participants,
// writers and readers it asserts, removes or unregisters.  Each operation
// checks its arguments, finds the calling thread's worker through the
// participant factory kept in the handle, converts the public records,
// keys and discovery information into the core's, and calls the core.
#include <cstring>

#include "dds_c/dds_c_builtin_nopool_transforms.h"
#include "dds_c/dds_c_discovery_plugin.h"
#include "infrastructure/factory_access.h"
#include "qolvcore/disc.h"
#include "qolvcore/disc_builtin.h"
#include "qolvcore/disc_plugin_support.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"

// Passed to each DDSLog_exception call below, so that what these operations log is filed under the
// discovery submodule.
#define SUBMODULE DDS_SUBMODULE_MASK_NDDS_DISCOVERY

namespace {

// cookieOf and cookieHandleOf reinterpret the public structures as the core's without converting
// any field. If either pair drifts apart in size, the build stops here. Equal size says nothing
// about the order or type of the fields, so a change to one layout still has to be matched by hand
// in the other.
static_assert(sizeof(QOLV_Discovery_Cookie_t) == sizeof(DISCCookie));
static_assert(sizeof(QOLV_Discovery_CookieHandle) == sizeof(DISCCookieHandle));

// Logs the text and hands back the code in one step, so that an argument check can be a single
// return statement. The method is the name of the public operation, passed down by the caller.
DDS_ReturnCode_t badParameter(const char *method, const char *text) {
    DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, text);
    return DDS_RETCODE_BAD_PARAMETER;
}

// The calling thread's worker, through the factory the handle keeps.
DDS_ReturnCode_t workerOf(QOLV_Discovery_PluginHandle handle, const char *method, REDAWorker **worker) {
    // The handle must already be known to be non-null, since it is used here without a check; the
    // callers test it before they come this far. The cast relies on the user data of the handle
    // being the participant factory and nothing else.
    auto *factory = static_cast<DDS_DomainParticipantFactory *>(DISCPluginHandle_getUserData(handle));
    if (factory == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "factory");
        return DDS_RETCODE_ERROR;
    }
    *worker = DDS_DomainParticipantFactory_get_workerI(factory);
    // A missing factory or worker is reported as a plain error and not as a bad parameter, because
    // the arguments themselves have passed their checks. The log text, factory or worker, tells
    // the two cases apart.
    if (*worker == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "worker");
        return DDS_RETCODE_ERROR;
    }
    // The output pointer holds a usable worker only together with this code. After a missing
    // factory it was never written, and after a failed lookup it holds null, so callers return at
    // once on any other code.
    return DDS_RETCODE_OK;
}

// The core's form of the discovery information (absent stays absent).
struct Information {
    // Storage for the converted fields. It stays zeroed when the caller gave no information, but
    // the core does not see that zeroed record, because it is handed the pointer below and not
    // this member.
    DISCDiscoveryInformation value{};
    // Either null or the address of the value in this same object. A copy of the object would
    // still point into the original, so keep it as a named local that outlives the core call, as
    // the callers do.
    const DISCDiscoveryInformation *pointer = nullptr;
    explicit Information(const QOLV_Discovery_DiscoveryInformation *info) {
        if (info == nullptr) return;
        DDS_BuiltinTopicKey_to_mig_rtps_guidI(&info->discovered_by, &value.discoveredBy);
        DDS_Time_to_ntp_time(&info->timestamp, &value.timestamp);
        // Set last, once both fields are converted, so a non-null pointer means a filled value.
        pointer = &value;
    }
};

// Changes only the type of the pointer: the result refers to the caller's own memory and lives no
// longer than it. The size checks at the top belong to this cast.
const DISCCookie *cookieOf(const QOLV_Discovery_Cookie_t *value) { return reinterpret_cast<const DISCCookie *>(value); }

// A null handle comes out as null. The assert operations for participants, writers and readers
// depend on this, as they pass their cookie handle through here without testing it.
const DISCCookieHandle *cookieHandleOf(const QOLV_Discovery_CookieHandle *handle) {
    return reinterpret_cast<const DISCCookieHandle *>(handle);
}

// The core functions report success as a non-zero int, the reverse of a return code where OK is
// the good case. So 1 becomes DDS_RETCODE_OK and 0 becomes DDS_RETCODE_ERROR. The reason the core
// filled in is not looked at on this path.
DDS_ReturnCode_t resultOf(int ok) { return ok != 0 ? DDS_RETCODE_OK : DDS_RETCODE_ERROR; }

// ---- Cookies ------------------------------------------------------------------------------

using AssertCookie = int (*)(DISCPluginHandle *, int *, DISCCookieHandle *, const DISCCookie *, REDAWorker *);
using RemoveCookie = int (*)(DISCPluginHandle *, int *, const DISCCookieHandle *, REDAWorker *);
using RemoveCookieByValue = int (*)(DISCPluginHandle *, int *, const DISCCookie *, REDAWorker *);

// Shared body of the participant and endpoint operations, which differ only in the core function
// they pass. The cookie handle is an output: the core receives the caller's own storage for it,
// which is why it is not const here while the value is.
DDS_ReturnCode_t assertCookie(const char *method, QOLV_Discovery_PluginHandle handle,
                              QOLV_Discovery_CookieHandle *cookieHandle, const QOLV_Discovery_Cookie_t *value,
                              AssertCookie core) {
    if (handle == nullptr) return badParameter(method, "plugin_handle must be non-NULL");
    if (cookieHandle == nullptr) return badParameter(method, "cookie_handle must be non-NULL");
    if (value == nullptr) return badParameter(method, "cookie_value must be non-NULL");
    REDAWorker *worker = nullptr;
    // The lookup comes after the null checks because it uses the handle, and before the cookie is
    // read, so a failed lookup leaves the caller's cookie and cookie handle untouched.
    if (const DDS_ReturnCode_t rc = workerOf(handle, method, &worker); rc != DDS_RETCODE_OK) return rc;
    // The core is given the address of this local copy, which is gone once the function returns.
    const DISCCookie copy = *cookieOf(value);
    int reason = 0;
    return resultOf(core(handle, &reason, reinterpret_cast<DISCCookieHandle *>(cookieHandle), &copy, worker));
}

// Removes by the handle that an earlier assert filled in. The handle is only read here, and it
// goes to the core in place, without a local copy.
DDS_ReturnCode_t removeCookie(const char *method, QOLV_Discovery_PluginHandle handle,
                              const QOLV_Discovery_CookieHandle *cookieHandle, RemoveCookie core) {
    // The text says plugin and not plugin_handle because that is what the public remove_cookie
    // operations call this parameter.
    if (handle == nullptr) return badParameter(method, "plugin must be non-NULL");
    if (cookieHandle == nullptr) return badParameter(method, "cookie_handle must be non-NULL");
    REDAWorker *worker = nullptr;
    if (const DDS_ReturnCode_t rc = workerOf(handle, method, &worker); rc != DDS_RETCODE_OK) return rc;
    int reason = 0;
    return resultOf(core(handle, &reason, cookieHandleOf(cookieHandle), worker));
}

// For a caller that has the cookie's contents but no handle for it. The value takes the place of
// the handle, and the rest follows the same steps as assertCookie: check, find the worker, copy,
// call.
DDS_ReturnCode_t removeCookieByValue(const char *method, QOLV_Discovery_PluginHandle handle,
                                     const QOLV_Discovery_Cookie_t *value, RemoveCookieByValue core) {
    if (handle == nullptr) return badParameter(method, "plugin_handle must be non-NULL");
    if (value == nullptr) return badParameter(method, "cookie_value must be non-NULL");
    REDAWorker *worker = nullptr;
    if (const DDS_ReturnCode_t rc = workerOf(handle, method, &worker); rc != DDS_RETCODE_OK) return rc;
    const DISCCookie copy = *cookieOf(value);
    int reason = 0;
    return resultOf(core(handle, &reason, &copy, worker));
}

// ---- Removing and unregistering ------------------------------------------------------------

using ByKey = int (*)(DISCPluginHandle *, int *, const PRESGuid *, const DISCDiscoveryInformation *, REDAWorker *);
using ByCookie = int (*)(DISCPluginHandle *, int *, const DISCCookieHandle *, const DISCDiscoveryInformation *,
                         REDAWorker *);

// Shared by the remove and unregister operations that name one remote entity by its key. The
// caller supplies the whole message for a null key, since the parameter is named differently for
// participants, writers and readers.
DDS_ReturnCode_t byKey(const char *method, QOLV_Discovery_PluginHandle handle, const DDS_BuiltinTopicKey_t *key,
                       const char *keyText, const QOLV_Discovery_DiscoveryInformation *info, ByKey core) {
    if (handle == nullptr) return badParameter(method, "plugin_handle must be non-NULL");
    if (key == nullptr) return badParameter(method, keyText);
    REDAWorker *worker = nullptr;
    if (const DDS_ReturnCode_t rc = workerOf(handle, method, &worker); rc != DDS_RETCODE_OK) return rc;
    // The core identifies entities by GUID, so the public key is converted into a local one first.
    // It needs to live only for the duration of the call below.
    PRESGuid guid{};
    DDS_BuiltinTopicKey_to_mig_rtps_guidI(key, &guid);
    // With null info the pointer is null as well, so the core can tell that no information was
    // given from information that happens to be zero.
    const Information information(info);
    int reason = 0;
    return resultOf(core(handle, &reason, &guid, information.pointer, worker));
}

// Counterpart of byKey for operations that act on what was asserted under a cookie. No key is
// converted, and the cookie handle is required here, whereas the assert operations accept a null
// one.
DDS_ReturnCode_t byCookie(const char *method, QOLV_Discovery_PluginHandle handle,
                          const QOLV_Discovery_CookieHandle *cookieHandle,
                          const QOLV_Discovery_DiscoveryInformation *info, ByCookie core) {
    if (handle == nullptr) return badParameter(method, "plugin_handle must be non-NULL");
    if (cookieHandle == nullptr) return badParameter(method, "cookie_handle must be non-NULL");
    REDAWorker *worker = nullptr;
    if (const DDS_ReturnCode_t rc = workerOf(handle, method, &worker); rc != DDS_RETCODE_OK) return rc;
    const Information information(info);
    int reason = 0;
    return resultOf(core(handle, &reason, cookieHandleOf(cookieHandle), information.pointer, worker));
}

// ---- Asserting ----------------------------------------------------------------------------

// A core record filled by a plug-in, released whatever happens.
template <class Record>
struct CoreRecord {
    // Must be declared as a local and not copied: the destructor releases what the value owns, and
    // a second object with the same contents would release it again.
    Record value{};
    // The two flags record how far the caller got, and the destructor undoes just that much. With
    // neither set it does nothing; with only this one set, as when the worker lookup fails, it
    // finalizes without freeing buffers; with both set it does both.
    bool initialized = false;
    void (*finalize)(Record *, int) = nullptr;
    void (*freeBuffers)(Record *) = nullptr;
    bool converted = false;
    ~CoreRecord() {
        // The buffers go first because they are reached through the value, which has to be intact
        // until then. Finalizing it is the last step, the reverse of the order in which the record
        // was set up.
        if (converted && freeBuffers != nullptr) freeBuffers(&value);
        if (initialized && finalize != nullptr) finalize(&value, 1);
    }
};

// A participant the core cannot take (one of this process, or ignored)
// is unsupported; any other failure is an error.
DDS_ReturnCode_t participantResultOf(int ok, int reason) {
    // The reason counts only when the call failed. A failure with ZUV_RESULT_PRECONDITION_NOT_MET
    // gives DDS_RETCODE_UNSUPPORTED, while the same reason beside a non-zero ok still gives
    // DDS_RETCODE_OK.
    if (ok != 0) return DDS_RETCODE_OK;
    return reason == ZUV_RESULT_PRECONDITION_NOT_MET || reason == ZUV_RESULT_NOT_ALLOWED_BY_SECURITY
               ? DDS_RETCODE_UNSUPPORTED
               : DDS_RETCODE_ERROR;
}

}  // namespace

extern "C" {

// ---- Participant plug-ins ------------------------------------------------------------------

DDS_ReturnCode_t QOLV_Discovery_ParticipantPluginSupport_assert_cookie(QOLV_Discovery_PluginHandle plugin_handle,
                                                                       QOLV_Discovery_CookieHandle *cookie_handle,
                                                                       const QOLV_Discovery_Cookie_t *cookie_value) {
    // __func__ is taken here and not in the helper, so the log names the public operation the
    // application called. The other operations do the same.
    return assertCookie(__func__, plugin_handle, cookie_handle, cookie_value,
                        DISCParticipantDiscoveryPlugin_assertCookie);
}

DDS_ReturnCode_t QOLV_Discovery_ParticipantPluginSupport_remove_cookie(
    QOLV_Discovery_PluginHandle plugin, const QOLV_Discovery_CookieHandle *cookie_handle) {
    return removeCookie(__func__, plugin, cookie_handle, DISCParticipantDiscoveryPlugin_removeCookie);
}

DDS_ReturnCode_t QOLV_Discovery_ParticipantPluginSupport_remove_cookie_by_value(
    QOLV_Discovery_PluginHandle plugin_handle, const QOLV_Discovery_Cookie_t *cookie_value) {
    return removeCookieByValue(__func__, plugin_handle, cookie_value,
                               DISCParticipantDiscoveryPlugin_removeCookieByValue);
}

DDS_ReturnCode_t QOLV_Discovery_ParticipantPluginSupport_assert_remote_participant(
    QOLV_Discovery_PluginHandle plugin_handle, const DDS_ParticipantBuiltinTopicData *remote_participant_data,
    const QOLV_Discovery_DiscoveryInformation *discovery_info, const QOLV_Discovery_CookieHandle *cookie_handle) {
    const char *method = __func__;
    if (plugin_handle == nullptr) return badParameter(method, "plugin_handle must be non-NULL");
    if (remote_participant_data == nullptr) return badParameter(method, "remote_participant_data must be non-NULL");
    CoreRecord<DISCParticipantDiscoveryData> record;
    // Both release functions are set before anything can fail. That is harmless, as neither runs
    // until its flag is true.
    record.finalize = DISCBuiltinTopicParticipantDataPluginSupport_finalizeDataEx;
    record.freeBuffers = DDS_ParticipantBuiltinTopicDataReverseTransform_NoPool_free_allocated_buffers;
    // Must come before the conversion, which fills in this same record. From here on each return,
    // early or not, finalizes the record through the destructor.
    record.initialized = DISCBuiltinTopicParticipantDataPluginSupport_initializeDataEx(&record.value, 1) != 0;
    if (!record.initialized) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_INITIALIZE_FAILURE_s, "participantData.");
        return DDS_RETCODE_ERROR;
    }
    REDAWorker *worker = nullptr;
    if (const DDS_ReturnCode_t rc = workerOf(plugin_handle, method, &worker); rc != DDS_RETCODE_OK) return rc;
    // The flag takes the result directly, so the destructor frees the buffers only after a
    // conversion that reported success.
    record.converted = DDS_ParticipantBuiltinTopicDataReverseTransform_NoPool(remote_participant_data, &record.value);
    if (!record.converted) return DDS_RETCODE_ERROR;
    const Information information(discovery_info);
    int reason = 0;
    // The record, with any buffers the conversion gave it, is still alive during this call; the
    // destructor releases it only after the result has been worked out.
    const int ok = DISCParticipantDiscoveryPlugin_assertRemoteParticipantFull(
        plugin_handle, nullptr, &reason, &record.value, information.pointer, cookieHandleOf(cookie_handle), nullptr,
        worker);
    // This is the one operation here that looks at the reason, so that a plug-in can tell a
    // participant the core will not take from a real failure.
    return participantResultOf(ok, reason);
}

DDS_ReturnCode_t QOLV_Discovery_ParticipantPluginSupport_remove_remote_participant(
    QOLV_Discovery_PluginHandle plugin_handle, const DDS_BuiltinTopicKey_t *discovered_by,
    const DDS_BuiltinTopicKey_t *remote_participant_key, const QOLV_Discovery_DiscoveryInformation *discovery_info) {
    // The test on the handle keeps the order of the reports: when both arguments are null, this
    // check is skipped and byKey reports the handle first, as the other operations do.
    if (plugin_handle != nullptr && discovered_by == nullptr) {
        return badParameter(__func__, "discovered_by must be non-NULL");
    }
    return byKey(__func__, plugin_handle, remote_participant_key, "remote_participant_key must be non-NULL",
                 discovery_info, DISCParticipantDiscoveryPlugin_removeRemoteParticipant);
}

DDS_ReturnCode_t QOLV_Discovery_ParticipantPluginSupport_unregister_remote_participant(
    QOLV_Discovery_PluginHandle plugin_handle, const DDS_BuiltinTopicKey_t *remote_participant_key,
    const QOLV_Discovery_DiscoveryInformation *discovery_info) {
    // Takes the same path as the removal above; what sets the two apart is the core function
    // passed at the end.
    return byKey(__func__, plugin_handle, remote_participant_key, "remote_participant_key must be non-NULL",
                 discovery_info, DISCParticipantDiscoveryPlugin_unregisterRemoteParticipant);
}

DDS_ReturnCode_t QOLV_Discovery_ParticipantPluginSupport_remove_remote_participants_by_cookie(
    QOLV_Discovery_PluginHandle plugin_handle, const QOLV_Discovery_CookieHandle *cookie_handle,
    const QOLV_Discovery_DiscoveryInformation *discovery_info) {
    return byCookie(__func__, plugin_handle, cookie_handle, discovery_info,
                    DISCParticipantDiscoveryPlugin_removeRemoteParticipantsByCookie);
}

DDS_ReturnCode_t QOLV_Discovery_ParticipantPluginSupport_unregister_remote_participants_by_cookie(
    QOLV_Discovery_PluginHandle plugin_handle, const QOLV_Discovery_CookieHandle *cookie_handle,
    const QOLV_Discovery_DiscoveryInformation *discovery_info) {
    return byCookie(__func__, plugin_handle, cookie_handle, discovery_info,
                    DISCParticipantDiscoveryPlugin_unregisterRemoteParticipantsByCookie);
}

// ---- Endpoint plug-ins ---------------------------------------------------------------------

DDS_ReturnCode_t QOLV_Discovery_EndpointPluginSupport_assert_cookie(QOLV_Discovery_PluginHandle plugin_handle,
                                                                    QOLV_Discovery_CookieHandle *cookie_handle,
                                                                    const QOLV_Discovery_Cookie_t *cookie_value) {
    // The endpoint operations go through the same helpers as the participant ones, but must pass
    // the DISCEndpointDiscoveryPlugin functions. The signatures are alike, so the compiler would
    // not notice a participant function passed here by mistake.
    return assertCookie(__func__, plugin_handle, cookie_handle, cookie_value, DISCEndpointDiscoveryPlugin_assertCookie);
}

DDS_ReturnCode_t QOLV_Discovery_EndpointPluginSupport_remove_cookie(QOLV_Discovery_PluginHandle plugin,
                                                                    const QOLV_Discovery_CookieHandle *cookie_handle) {
    return removeCookie(__func__, plugin, cookie_handle, DISCEndpointDiscoveryPlugin_removeCookie);
}

DDS_ReturnCode_t QOLV_Discovery_EndpointPluginSupport_remove_cookie_by_value(
    QOLV_Discovery_PluginHandle plugin_handle, const QOLV_Discovery_Cookie_t *cookie_value) {
    return removeCookieByValue(__func__, plugin_handle, cookie_value, DISCEndpointDiscoveryPlugin_removeCookieByValue);
}

DDS_ReturnCode_t QOLV_Discovery_EndpointPluginSupport_assert_remote_datawriter(
    QOLV_Discovery_PluginHandle plugin_handle, const DDS_PublicationBuiltinTopicData *remote_datawriter,
    const QOLV_Discovery_DiscoveryInformation *discovery_info, const QOLV_Discovery_CookieHandle *cookie_handle) {
    const char *method = __func__;
    if (plugin_handle == nullptr) return badParameter(method, "plugin_handle must be non-NULL");
    if (remote_datawriter == nullptr) return badParameter(method, "remote_datawriter must be non-NULL");
    // Follows the same stages as the participant version: initialize, find the worker, convert,
    // call. The three functions set on the record must all belong to the publication type.
    CoreRecord<DISCPublicationDiscoveryData> record;
    record.finalize = DISCBuiltinTopicPublicationDataPluginSupport_finalizeData_ex;
    record.freeBuffers = DDS_PublicationBuiltinTopicDataReverseTransform_NoPool_free_allocated_buffers;
    record.initialized = DISCBuiltinTopicPublicationDataPluginSupport_initializeData_ex(&record.value, 1) != 0;
    if (!record.initialized) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_INITIALIZE_FAILURE_s, "publicationData.");
        return DDS_RETCODE_ERROR;
    }
    REDAWorker *worker = nullptr;
    if (const DDS_ReturnCode_t rc = workerOf(plugin_handle, method, &worker); rc != DDS_RETCODE_OK) return rc;
    record.converted = DDS_PublicationBuiltinTopicDataReverseTransform_NoPool(remote_datawriter, &record.value);
    if (!record.converted) return DDS_RETCODE_ERROR;
    const Information information(discovery_info);
    int reason = 0;
    // Here a failure is always DDS_RETCODE_ERROR, whatever the reason, unlike the assertion of a
    // participant. A null cookie handle is passed on to the core as null.
    return resultOf(DISCEndpointDiscoveryPlugin_assertRemoteWriter(
        plugin_handle, &reason, &record.value, information.pointer, cookieHandleOf(cookie_handle), worker));
}

DDS_ReturnCode_t QOLV_Discovery_EndpointPluginSupport_remove_remote_datawriter(
    QOLV_Discovery_PluginHandle plugin_handle, const DDS_BuiltinTopicKey_t *remote_datawriter_key,
    const QOLV_Discovery_DiscoveryInformation *discovery_info) {
    return byKey(__func__, plugin_handle, remote_datawriter_key, "remote_datawriter_key must be non-NULL",
                 discovery_info, DISCEndpointDiscoveryPlugin_removeRemoteWriter);
}

DDS_ReturnCode_t QOLV_Discovery_EndpointPluginSupport_unregister_remote_datawriter(
    QOLV_Discovery_PluginHandle plugin_handle, const DDS_BuiltinTopicKey_t *remote_datawriter_key,
    const QOLV_Discovery_DiscoveryInformation *discovery_info) {
    return byKey(__func__, plugin_handle, remote_datawriter_key, "remote_datawriter_key must be non-NULL",
                 discovery_info, DISCEndpointDiscoveryPlugin_unregisterRemoteWriter);
}

DDS_ReturnCode_t QOLV_Discovery_EndpointPluginSupport_assert_remote_datareader(
    QOLV_Discovery_PluginHandle plugin_handle, const DDS_SubscriptionBuiltinTopicData *remote_datareader_data,
    const QOLV_Discovery_DiscoveryInformation *discovery_info, const QOLV_Discovery_CookieHandle *cookie_handle) {
    const char *method = __func__;
    if (plugin_handle == nullptr) return badParameter(method, "plugin_handle must be non-NULL");
    if (remote_datareader_data == nullptr) return badParameter(method, "remote_datareader_data must be non-NULL");
    CoreRecord<DISCSubscriptionDiscoveryData> record;
    record.finalize = DISCBuiltinTopicSubscriptionDataPluginSupport_finalizeData_ex;
    record.freeBuffers = DDS_SubscriptionBuiltinTopicDataReverseTransform_NoPool_free_allocated_buffers;
    // If this fails the flag stays false, and the destructor leaves the record alone instead of
    // finalizing something that was never set up.
    record.initialized = DISCBuiltinTopicSubscriptionDataPluginSupport_initializeData_ex(&record.value, 1) != 0;
    if (!record.initialized) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_INITIALIZE_FAILURE_s, "subscriptionData.");
        return DDS_RETCODE_ERROR;
    }
    REDAWorker *worker = nullptr;
    if (const DDS_ReturnCode_t rc = workerOf(plugin_handle, method, &worker); rc != DDS_RETCODE_OK) return rc;
    // Unlike the participant and writer conversions, this one needs the worker, so the lookup
    // above cannot be moved below it.
    record.converted =
        DDS_SubscriptionBuiltinTopicDataReverseTransform_NoPool(remote_datareader_data, &record.value, worker);
    if (!record.converted) return DDS_RETCODE_ERROR;
    const Information information(discovery_info);
    int reason = 0;
    return resultOf(DISCEndpointDiscoveryPlugin_assertRemoteReader(
        plugin_handle, &reason, &record.value, information.pointer, cookieHandleOf(cookie_handle), worker));
}

DDS_ReturnCode_t QOLV_Discovery_EndpointPluginSupport_remove_remote_datareader(
    QOLV_Discovery_PluginHandle plugin_handle, const DDS_BuiltinTopicKey_t *remote_datareader_key,
    const QOLV_Discovery_DiscoveryInformation *discovery_info) {
    return byKey(__func__, plugin_handle, remote_datareader_key, "remote_datareader_key must be non-NULL",
                 discovery_info, DISCEndpointDiscoveryPlugin_removeRemoteReader);
}

DDS_ReturnCode_t QOLV_Discovery_EndpointPluginSupport_unregister_remote_datareader(
    QOLV_Discovery_PluginHandle plugin_handle, const DDS_BuiltinTopicKey_t *remote_datareader_key,
    const QOLV_Discovery_DiscoveryInformation *discovery_info) {
    return byKey(__func__, plugin_handle, remote_datareader_key, "remote_datareader_key must be non-NULL",
                 discovery_info, DISCEndpointDiscoveryPlugin_unregisterRemoteReader);
}

DDS_ReturnCode_t QOLV_Discovery_EndpointPluginSupport_unregister_remote_datawriters_by_cookie(
    QOLV_Discovery_PluginHandle plugin_handle, const QOLV_Discovery_CookieHandle *cookie_handle,
    const QOLV_Discovery_DiscoveryInformation *discovery_info) {
    // Writers and readers asserted under a cookie are handled by separate operations. This one
    // passes the writers' core function, so dropping both kinds takes a second call, to the reader
    // version below.
    return byCookie(__func__, plugin_handle, cookie_handle, discovery_info,
                    DISCEndpointDiscoveryPlugin_unregisterRemoteWritersByCookie);
}

DDS_ReturnCode_t QOLV_Discovery_EndpointPluginSupport_unregister_remote_datareaders_by_cookie(
    QOLV_Discovery_PluginHandle plugin_handle, const QOLV_Discovery_CookieHandle *cookie_handle,
    const QOLV_Discovery_DiscoveryInformation *discovery_info) {
    return byCookie(__func__, plugin_handle, cookie_handle, discovery_info,
                    DISCEndpointDiscoveryPlugin_unregisterRemoteReadersByCookie);
}

// Removes the writers asserted under the cookie, as its reader twin does.
DDS_ReturnCode_t QOLV_Discovery_EndpointPluginSupport_remove_remote_datawriters_by_cookie(
    QOLV_Discovery_PluginHandle plugin_handle, const QOLV_Discovery_CookieHandle *cookie_handle,
    const QOLV_Discovery_DiscoveryInformation *discovery_info) {
    return byCookie(__func__, plugin_handle, cookie_handle, discovery_info,
                    DISCEndpointDiscoveryPlugin_removeRemoteWritersByCookie);
}

DDS_ReturnCode_t QOLV_Discovery_EndpointPluginSupport_remove_remote_datareaders_by_cookie(
    QOLV_Discovery_PluginHandle plugin_handle, const QOLV_Discovery_CookieHandle *cookie_handle,
    const QOLV_Discovery_DiscoveryInformation *discovery_info) {
    return byCookie(__func__, plugin_handle, cookie_handle, discovery_info,
                    DISCEndpointDiscoveryPlugin_removeRemoteReadersByCookie);
}

}  // extern "C"
