// Network capture for applications: the process switch, one participant's
// capture, and capture of every participant of the process (those enabled
// later included) into files named from a common prefix.  The prefix and
// the all-participants flag change only under the process globals' lock.
#include <cstdio>
#include <cstring>

#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_infrastructure_records.h"
#include "dds_c/dds_c_utility.h"
#include "dds_c/dds_c_version.h"
#include "infrastructure/domain_participant_globals.h"
#include "infrastructure/participant_access.h"
#include "qolvcore/netio_capture.h"
#include "qolvcore/osapi.h"
#include "qolvcore/pres_participant.h"
#include "runtime/log_private.h"

// Checks arguments and state, then drives the capture manager held by a participant's facade.
// Calls for all participants walk the factories in the globals' list and come down to the same
// per-participant functions an application can call itself. A start for all hands its settings on
// indirectly: the file prefix goes into g_prefix and the parameters become the core's defaults,
// and each participant's start reads both back. Capture has to be enabled first, and a participant
// can capture only if it was made while it was enabled.
#define SUBMODULE DDS_SUBMODULE_MASK_NDDS_UTILITY

namespace {

constexpr size_t kPrefixSize = 512;
// Longest part of the caller's file name that is kept. A 600-character name is cut to 500, and the
// 6 characters of _GUID- make it 506, within the 511 passed to the copy calls.
constexpr size_t kPrefixKept = 500;
constexpr const char *kNotEnabled = "network capture must be enabled first";

// The network-capture globals.
char g_prefix[kPrefixSize] = "NetworkCaptureFile";
// Becomes 1 only once a start for all participants has fully succeeded, and 0 again only once a
// stop for all has. Pausing and resuming leave it alone.
DDS_Long g_allParticipants = 0;

// These values are also the numbers
// QOLV_Utility_run_network_capture_operation_for_all_participants accepts. It checks the range
// kStart to kResume before casting, so a new operation must keep the values contiguous and extend
// that check.
enum CaptureOperation { kStart = 0, kStop = 1, kPause = 2, kResume = 3 };

DDS_DomainParticipantGlobals *globals() { return DDS_DomainParticipantGlobals_get_instanceI(); }

// A non-zero result from the lock call means failure. After false the caller returns without
// unlocking.
bool lockGlobals(const char *method) {
    if (DDS_DomainParticipantGlobals_lock(globals()) != 0) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "lock globals");
        return false;
    }
    return true;
}

bool unlockGlobals(const char *method) {
    if (DDS_DomainParticipantGlobals_unlock(globals()) != 0) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "unlock globals");
        return false;
    }
    return true;
}

bool captureEnabled(const char *method) {
    if (!ZUVNetioCap_isNetworkCaptureEnabled()) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_PRECONDITION_NOT_MET_s, kNotEnabled);
        return false;
    }
    return true;
}

// The checkpoint thread's CPU settings are not used: warn, go on.
void warnUnsupportedCpuSettings(const QOLV_Utility_NetworkCaptureParams_t *params, const char *method) {
    const DDS_ThreadSettings_t &t = params->checkpoint_thread_settings;
    // Tests the sequence's maximum, not its length, so a list with room for 4 entries but none
    // filled in still brings the warning.
    if (DDS_LongSeq_get_maximum(&t.cpu_list) > 0) {
        DDSLog_warn(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "DDS_ThreadSettings_t::cpu_list not supported");
    }
    if (t.cpu_rotation != DDS_THREAD_SETTINGS_CPU_NO_ROTATION) {
        DDSLog_warn(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "DDS_ThreadSettings_t::cpu_rotation not supported");
    }
}

// The capture manager of a participant made while capture was enabled;
// null (logged) otherwise.
ZUVNetioCapManager *managerOf(DDS_DomainParticipant *participant, const char *method) {
    if (participant == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "participant");
        return nullptr;
    }
    COMMENDFacade *facade = PRESParticipant_getFacade(DDS_DomainParticipant_get_presentation_participantI(participant));
    if (facade == nullptr) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_GET_FAILURE_s, "facade");
        return nullptr;
    }
    // Asks the participant's own facade, not the process switch: enabling capture later does not
    // help a participant that was made without it.
    if (!COMMENDFacade_isNetworkCaptureEnabled(facade)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_UTILITY_NETWORK_CAPTURE_ENABLE);
        return nullptr;
    }
    return COMMENDFacade_getNetworkCaptureManager(facade);
}

// The core's default parameters in the utility form; finalize on success.
bool defaultUtilityParams(QOLV_Utility_NetworkCaptureParams_t *params, const char *method) {
    ZUVNetioCapParams core{};
    if (!ZUVNetioCapManager_getDefaultParams(&core)) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_GET_FAILURE_s, "network capture default parameters");
        return false;
    }
    (void)QOLV_Utility_NetworkCaptureParams_t_initialize(params);
    // params is initialized by now, so a failed conversion has to finalize it here; callers
    // finalize only after a true result.
    if (!ZUVNetioCapParams_toUtilityParams(&core, params)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_COPY_FAILURE_s,
                         "QOLV_Utility_NetworkCaptureParams_t from ZUVNetioCapParams");
        (void)QOLV_Utility_NetworkCaptureParams_t_finalize(params);
        return false;
    }
    return true;
}

// Turns one operation into the matching public per-participant call, so an operation on all
// participants passes the same checks as one on a single participant. Only a start needs a file
// name, built here from the shared prefix.
bool runForParticipant(DDS_DomainParticipant *participant, CaptureOperation operation) {
    const char *method = "QOLV_Utility_run_network_capture_operation_for_all_participants";
    switch (operation) {
        case kStart: {
            char name[kPrefixSize];
            if (!QOLV_Utility_NetworkCapture_getFilename(name, sizeof(name), participant)) {
                DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "network capture participant filename");
                // Returning false here would make the whole start for all fail and leave
                // g_allParticipants at 0.
                return true;  // skipped, not failed
            }
            return QOLV_Utility_start_network_capture_for_participant(participant, name);
        }
        case kStop: return QOLV_Utility_stop_network_capture_for_participant(participant);
        case kPause: return QOLV_Utility_pause_network_capture_for_participant(participant);
        case kResume: return QOLV_Utility_resume_network_capture_for_participant(participant);
    }
    return false;
}

// Keeps going after a participant fails, so the operation still reaches the rest. The result is
// true only if each one succeeded, and a factory without participants gives true.
bool runForFactory(DDS_DomainParticipantFactory *factory, CaptureOperation operation) {
    struct DDS_DomainParticipantSeq participants = DDS_SEQUENCE_INITIALIZER;
    if (DDS_DomainParticipantFactory_get_participants(factory, &participants) != DDS_RETCODE_OK) return false;
    bool all = true;
    for (DDS_Long i = 0; i < DDS_DomainParticipantSeq_get_length(&participants); ++i) {
        if (!runForParticipant(*DDS_DomainParticipantSeq_get_reference(&participants, i), operation)) {
            DDSLog_exception(SUBMODULE, "QOLV_Utility_run_network_capture_operation_for_all_participants",
                             ZUV_LOG_ANY_FAILURE_s, "failed to run network capture operation for participant");
            all = false;
        }
    }
    DDS_DomainParticipantSeq_finalize(&participants);
    return all;
}

// Called under the globals' lock.
bool setPrefix(const char *filename, const char *method) {
    const size_t kept = std::strlen(filename) > kPrefixKept ? kPrefixKept : std::strlen(filename);
    // The copy replaces the old prefix and the suffix is then added in place: the filename cap
    // becomes cap_GUID-, to which QOLV_Utility_NetworkCapture_getFilename adds the participant's
    // instance id.
    if (ZUVOsapiUtility_strncpy(g_prefix, kPrefixSize - 1, filename, kept) == nullptr ||
        ZUVOsapiUtility_strcat(g_prefix, kPrefixSize - 1, "_GUID-") == nullptr) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_INIT_FAILURE_s,
                         "network capture filename. Copying the filename isneeded to start capturing trafic globally "
                         "because very newparticipant will need to generate a capture file");
        DDSLog_exception(SUBMODULE, method, DDS_LOG_COPY_FAILURE_s,
                         "filename from input to globals needed for capturingtraffic from all participants");
        return false;
    }
    return true;
}

// Runs operation 1-3 over all participants under the globals' lock.
DDS_Boolean runLocked(CaptureOperation operation, const char *method, const char *failure) {
    // The enabled check comes before the lock, so neither failure leaves a lock to release.
    if (!captureEnabled(method) || !lockGlobals(method)) return DDS_BOOLEAN_FALSE;
    bool ok = true;
    // A stop while the flag is 0 succeeds without touching captures started for single
    // participants. Pause and resume have no such condition and go to every participant, however
    // its capture was started.
    if (operation != kStop || g_allParticipants) {
        ok = QOLV_Utility_run_network_capture_operation_for_all_participants(operation);
        if (!ok) DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, failure);
        // The flag stays set after a failed stop, so the next stop goes to all participants again.
        if (ok && operation == kStop) g_allParticipants = 0;
    }
    // unlockGlobals stands first so that it runs even when ok is false; the other way round, a
    // failed operation would leave the globals locked.
    return (unlockGlobals(method) && ok) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

}  // namespace

extern "C" {

DDS_Boolean QOLV_Utility_enable_network_capture(void) {
    const char *method = "QOLV_Utility_enable_network_capture";
    if (ZUVNetioCap_isNetworkCaptureEnabled()) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_PRECONDITION_NOT_MET_s, "network capture is already enabled");
        return DDS_BOOLEAN_FALSE;
    }
    if (!ZUVNetioCap_enableNetworkCapture()) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ENABLE_FAILURE_s, "network capture");
        return DDS_BOOLEAN_FALSE;
    }
    // If the globals cannot be set up the switch is turned off again; otherwise the next call
    // would be refused because capture is already enabled.
    if (DDS_DomainParticipantGlobals_initializeI(globals(), DDS_BOOLEAN_TRUE) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_CREATION_FAILURE_s, "participant globals");
        (void)ZUVNetioCap_disableNetworkCapture();
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// Switches the core off before finalizing the globals, and leaves the globals alone when the core
// refuses.
DDS_Boolean QOLV_Utility_disable_network_capture(void) {
    const char *method = "QOLV_Utility_disable_network_capture";
    if (!captureEnabled(method)) return DDS_BOOLEAN_FALSE;
    if (!ZUVNetioCap_disableNetworkCapture()) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "network capture");
        return DDS_BOOLEAN_FALSE;
    }
    if (DDS_DomainParticipantGlobals_finalizeI(globals(), DDS_BOOLEAN_FALSE, DDS_BOOLEAN_TRUE) != 0) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_DESTRUCTION_FAILURE_s, "participant globals");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// Changes what later starts without parameters use, since they read the core's defaults through
// defaultUtilityParams. It takes no lock itself; QOLV_Utility_start_network_capture_w_params calls
// it with the globals already locked.
DDS_Boolean QOLV_Utility_set_default_network_capture_params(const QOLV_Utility_NetworkCaptureParams_t *params) {
    const char *method = "QOLV_Utility_set_default_network_capture_params";
    if (params == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "params");
        return DDS_BOOLEAN_FALSE;
    }
    if (!captureEnabled(method)) return DDS_BOOLEAN_FALSE;
    ZUVNetioCapParams core{};
    if (!ZUVNetioCapParams_fromUtilityParams(&core, params)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_COPY_FAILURE_s, "from network capture parameters to property");
        return DDS_BOOLEAN_FALSE;
    }
    if (!ZUVNetioCapManager_setDefaultParams(&core)) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s,
                         "error setting the default parameters for network capture");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// The one place where a participant's capture manager is started; the other start functions end up
// here. managerOf checks that the participant can capture, and the parameters are converted to the
// core's form before the start.
DDS_Boolean QOLV_Utility_start_network_capture_w_params_for_participant(
    DDS_DomainParticipant *participant, const char *filename, const QOLV_Utility_NetworkCaptureParams_t *params) {
    const char *method = "QOLV_Utility_start_network_capture_w_params_for_participant";
    if (participant == nullptr || filename == nullptr || params == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s,
                         participant == nullptr ? "participant" : (filename == nullptr ? "filename" : "utilityParams"));
        return DDS_BOOLEAN_FALSE;
    }
    warnUnsupportedCpuSettings(params, method);
    ZUVNetioCapManager *manager = managerOf(participant, method);
    if (manager == nullptr) return DDS_BOOLEAN_FALSE;
    ZUVNetioCapParams core{};
    if (!ZUVNetioCapParams_fromUtilityParams(&core, params)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_COPY_FAILURE_s,
                         "from QOLV_Utility_NetworkCaptureParams_t to ZUVNetioCapParams");
        return DDS_BOOLEAN_FALSE;
    }
    if (!ZUVNetioCapManager_start(manager, filename, &core)) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s,
                         "network capture could not be started for the participant");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// Starts with the core's current default parameters, so an earlier
// QOLV_Utility_set_default_network_capture_params takes effect here.
DDS_Boolean QOLV_Utility_start_network_capture_for_participant(DDS_DomainParticipant *participant,
                                                               const char *filename) {
    const char *method = "QOLV_Utility_start_network_capture_for_participant";
    if (filename == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "filename");
        return DDS_BOOLEAN_FALSE;
    }
    QOLV_Utility_NetworkCaptureParams_t params;
    // The manager is fetched only as a test and looked up again by the call below. Testing first
    // reports an unusable participant under this function's name, before any parameters are built.
    // On either failure params holds nothing to finalize.
    if (managerOf(participant, method) == nullptr || !defaultUtilityParams(&params, method)) return DDS_BOOLEAN_FALSE;
    const DDS_Boolean started =
        QOLV_Utility_start_network_capture_w_params_for_participant(participant, filename, &params);
    (void)QOLV_Utility_NetworkCaptureParams_t_finalize(&params);
    return started;
}

// True means that the manager was found and asked to stop; what ZUVNetioCapManager_stop returns is
// not passed on.
DDS_Boolean QOLV_Utility_stop_network_capture_for_participant(DDS_DomainParticipant *participant) {
    ZUVNetioCapManager *manager = managerOf(participant, "QOLV_Utility_stop_network_capture_for_participant");
    if (manager == nullptr) return DDS_BOOLEAN_FALSE;
    (void)ZUVNetioCapManager_stop(manager);
    return DDS_BOOLEAN_TRUE;
}

// A refusal by the manager is passed on as false. In a pause for all participants that makes the
// overall result false, while the others are still asked to pause.
DDS_Boolean QOLV_Utility_pause_network_capture_for_participant(DDS_DomainParticipant *participant) {
    const char *method = "QOLV_Utility_pause_network_capture_for_participant";
    ZUVNetioCapManager *manager = managerOf(participant, method);
    if (manager == nullptr) return DDS_BOOLEAN_FALSE;
    if (!ZUVNetioCapManager_pause(manager)) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s,
                         "network capture could not be paused for the participant");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean QOLV_Utility_resume_network_capture_for_participant(DDS_DomainParticipant *participant) {
    const char *method = "QOLV_Utility_resume_network_capture_for_participant";
    ZUVNetioCapManager *manager = managerOf(participant, method);
    if (manager == nullptr) return DDS_BOOLEAN_FALSE;
    if (!ZUVNetioCapManager_resume(manager)) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s,
                         "network capture could not be resumed for the participant");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// Starts capture for the participants that exist and sets the flag for the whole process. The
// order matters: prefix, then defaults, then the run, because each participant's start takes its
// file name from the prefix and its parameters from the defaults.
DDS_Boolean QOLV_Utility_start_network_capture_w_params(const char *filename,
                                                        const QOLV_Utility_NetworkCaptureParams_t *params) {
    const char *method = "QOLV_Utility_start_network_capture_w_params";
    if (filename == nullptr || params == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, filename == nullptr ? "filename" : "params");
        return DDS_BOOLEAN_FALSE;
    }
    warnUnsupportedCpuSettings(params, method);
    if (!captureEnabled(method) || !lockGlobals(method)) return DDS_BOOLEAN_FALSE;
    bool ok = true;
    // When capture of all participants is already on, the call succeeds without using the new
    // filename or params; a stop has to come first for them to take effect.
    if (!g_allParticipants) {
        ok = setPrefix(filename, method);
        if (ok && !QOLV_Utility_set_default_network_capture_params(params)) {
            DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s,
                             "error setting the default parameters for network capture");
            ok = false;
        }
        if (ok && !QOLV_Utility_run_network_capture_operation_for_all_participants(kStart)) {
            DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s,
                             "error starting network capture for all participants");
            ok = false;
        }
        // After a failed step the flag stays 0, so another start runs the steps again instead of
        // returning at once.
        if (ok) g_allParticipants = 1;
    }
    return (unlockGlobals(method) && ok) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Passes the core's current defaults to the version with parameters, which then stores them as
// defaults once more.
DDS_Boolean QOLV_Utility_start_network_capture(const char *filename) {
    const char *method = "QOLV_Utility_start_network_capture";
    if (filename == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "filename");
        return DDS_BOOLEAN_FALSE;
    }
    QOLV_Utility_NetworkCaptureParams_t params;
    // A false from either check leaves no params to finalize.
    if (!captureEnabled(method) || !defaultUtilityParams(&params, method)) return DDS_BOOLEAN_FALSE;
    const DDS_Boolean started = QOLV_Utility_start_network_capture_w_params(filename, &params);
    if (!started) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s,
                         "start network capture for all participants. There was at least one participant that could "
                         "not be started");
    }
    (void)QOLV_Utility_NetworkCaptureParams_t_finalize(&params);
    return started;
}

// Success clears the flag, after which a new start can use another file name and other parameters.
DDS_Boolean QOLV_Utility_stop_network_capture(void) {
    return runLocked(kStop, "QOLV_Utility_stop_network_capture",
                     "stop network capture for all participants. There was at least one participant that could not "
                     "be stopped");
}

// Leaves the flag as it was, so during a paused capture of all participants
// QOLV_Utility_NetworkCapture_isGlobal still answers true and another start changes nothing.
DDS_Boolean QOLV_Utility_pause_network_capture(void) {
    return runLocked(kPause, "QOLV_Utility_pause_network_capture",
                     "pause network capture for all participants. There was at least one participant that could not "
                     "be paused");
}

DDS_Boolean QOLV_Utility_resume_network_capture(void) {
    return runLocked(kResume, "QOLV_Utility_resume_network_capture",
                     "resume network capture for all participants. There was at least one participant that could "
                     "not be resumed");
}

// Answers for the capture of all participants only; one started for a single participant does not
// show here.
DDS_Boolean QOLV_Utility_NetworkCapture_isGlobal(void) {
    return g_allParticipants != 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Writes the prefix and then the participant's GUID instance id in decimal: cap_GUID- and id 7
// give cap_GUID-7. The initial prefix lacks the _GUID- part, which setPrefix adds, so before any
// start for all the same id gives NetworkCaptureFile7.
DDS_Boolean QOLV_Utility_NetworkCapture_getFilename(char *buffer, DDS_UnsignedLong size,
                                                    DDS_DomainParticipant *participant) {
    const char *method = "QOLV_Utility_NetworkCapture_getFilename";
    PRESGuid guid{};
    // Size 0 must be refused before size - 1 is computed below: the type is unsigned, so it would
    // wrap round to a huge value.
    if (buffer == nullptr || size == 0 || participant == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, participant == nullptr ? "participant" : "buffer");
        return DDS_BOOLEAN_FALSE;
    }
    PRESParticipant_getGuid(DDS_DomainParticipant_get_presentation_participantI(participant), &guid);
    if (ZUVOsapiUtility_snprintf(buffer, size - 1, "%s%u", g_prefix, (unsigned)guid.instanceId) < 0) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s,
                         "network capture participant filename in get operation");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// Only gives advice and changes nothing. The warning needs both a minimum compatibility version
// below 6.1.0 and default capture parameters that do not rule out shmem.
void QOLV_Utility_NetworkCapture_logIsShmemInboundPidSupported(const struct DDS_PropertyQosPolicy *property) {
    DDS_ProductVersion_t minimum = DDS_PRODUCTVERSION_UNKNOWN;
    DDS_PropertyQosPolicy_getTransportMinimumCompatibilityVersion(property, &minimum, DDS_BOOLEAN_FALSE);
    const DDS_ProductVersion_t sixOne = {6, 1, 0, 0};
    // 6.1.0 and 7.0.0 end the check here, while 6.0.1 goes on to the transports.
    if (DDS_ProductVersion_compare(&minimum, &sixOne) >= 0) return;
    ZUVNetioCapParams defaults{};
    if (!ZUVNetioCapManager_getDefaultParams(&defaults)) return;
    // A list that names transports but not shmem needs no warning; an empty list goes on to the
    // warning. The match is by substring, so shmem is found anywhere in the list.
    if (defaults.transports[0] != '\0' && std::strstr(defaults.transports, "shmem") == nullptr) return;
    DDSLog_warn(SUBMODULE, "QOLV_Utility_NetworkCapture_logIsShmemInboundPidSupported", ZUV_LOG_ANY_s,
                "When using Network Capture, it is recommended to use a transport minimum compatibility version "
                "equal or larger to 6.1.0. Otherwise, the source PID for inbound traffic will not be populated. For "
                "more information see the property dds.transport.minimum_compatibility_version");
}

// Applies one operation to the participants of every factory in the globals' list. It takes no
// lock, as runLocked and QOLV_Utility_start_network_capture_w_params already hold the globals'
// lock when they call it; a new caller must see to that too.
DDS_Boolean QOLV_Utility_run_network_capture_operation_for_all_participants(DDS_Long operation) {
    // The cast below needs a value from 0 to 3, so -1 or 4 is refused before any participant is
    // touched.
    if (operation < kStart || operation > kResume) return DDS_BOOLEAN_FALSE;
    bool all = true;
    DDS_DomainParticipantGlobalsFactoryList *list = DDS_DomainParticipantGlobals_getParticipantFactoryList();
    // A null list counts as an empty one, and the result is then true.
    for (DDS_DomainParticipantGlobalsFactoryNode *n = list != nullptr ? list->head : nullptr; n != nullptr;
         n = n->next) {
        // The call stands to the left of && so that it runs for each factory; with all first, one
        // failure would skip the remaining factories.
        all = runForFactory(n->factory, static_cast<CaptureOperation>(operation)) && all;
    }
    return all ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

}  // extern "C"
