// The dispatchers of the built-in channels: service requests and
// participant generic messages go to the component that handles them.
#include <cstring>

#include "domain/domain_participant_service.h"
#include "infrastructure/participant_access.h"
#include "infrastructure/entity_impl.h"
#include "monitoring/monitoring_globals.h"
#include "runtime/log_private.h"

// Routes samples read from two built-in channels to their handlers. Both dispatchers walk a batch
// through the accessor functions in DDS_DomainParticipantChannelSamples, so they never need the
// concrete sample types. Service requests are sorted by service id: monitoring commands go to the
// monitoring library, monitoring replies are dropped, and the rest go to the core participant.
// Generic messages go to the core with a number derived from their class id. The core participant
// and worker are looked up for each sample that needs them.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

// The cast works only while the entity part lies at the very start of the participant;
// coreAndWorker depends on the same layout.
bool monitoringHandleIsNil(DDS_DomainParticipant *participant) {
    return ZUV_MonitoringResourceHandle_is_nil(
               &reinterpret_cast<DDS_Entity *>(participant)->monitoring_resource_handle) != 0;
}

// The core participant and the worker of a dispatch; false after logging.
bool coreAndWorker(DDS_DomainParticipant *participant, PRESParticipant **core, REDAWorker **worker,
                   const char *method) {
    *core = DDS_DomainParticipant_get_presentation_participantI(participant);
    // On this failure the worker output is left as the caller set it, so neither output may be
    // used unless the function returns true.
    if (*core == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "presentation participant");
        return false;
    }
    *worker = DDS_DomainParticipant_get_workerI(reinterpret_cast<DDS_Entity *>(participant));
    if (*worker == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "worker");
        return false;
    }
    return true;
}

}  // namespace

extern "C" {

// Maps a message class id to the number the core dispatch takes as its id. Matching is on the
// whole string: "dds.sec.auth_request" gives 6 and is not caught by the "dds.sec.auth" entry,
// which gives 1. A null or unknown id gives 0, so 0 must not be assigned to a class. The numbers
// are not table positions: 8 is skipped and the last entry is 9, so reordering is harmless but
// renumbering is not.
DDS_Long DDS_DomainParticipantGenericMessageDispatcher_classNumberI(const char *classId) {
    static const struct {
        const char *classId;
        DDS_Long number;
    } kClasses[] = {{"dds.sec.auth", 1},
                    {"com.zuv.sec.auth.request", 2},
                    {"dds.sec.participant_crypto_tokens", 3},
                    {"dds.sec.datawriter_crypto_tokens", 4},
                    {"dds.sec.datareader_crypto_tokens", 5},
                    {"dds.sec.auth_request", 6},
                    {"dds.sec.key_revision_tokens", 7},
                    {"dds.sec.identity_credential_token", 9}};
    for (const auto &c : kClasses) {
        if (classId != nullptr && std::strcmp(classId, c.classId) == 0) {
            return c.number;
        }
    }
    return 0;
}

// Returns false if a sample could not be dispatched, with outOfResources telling the caller
// whether a lack of resources was among the causes. A core dispatch failure does not stop the
// batch: if the second of three requests runs out of resources, the third is still tried, and the
// call ends with false and outOfResources at 1.
DDS_Boolean DDS_DomainParticipantRequestDispatcher_dispatchServiceRequestsI(
    DDS_DomainParticipant *participant, DDS_Long *outOfResources, void *reader,
    const DDS_DomainParticipantChannelSamples *requests) {
    const char *m = "DDS_DomainParticipantRequestDispatcher_dispatchServiceRequests";
    *outOfResources = 0;
    DDS_Boolean result = DDS_BOOLEAN_TRUE;
    for (DDS_Long i = 0; i < requests->count; ++i) {
        const void *request = requests->sample(requests->samples, i);
        const DDS_SampleInfo *info = requests->info(requests->samples, i);
        // A sample without valid data carries just its key, so request is redirected to the key
        // value before the service id is read. If the key cannot be had, the sample is skipped
        // with a warning and the result stays as it was.
        if (!requests->valid_data(requests->samples, i) &&
            !requests->key_value(reader, requests->samples, i, &request)) {
            DDSLog_warn(SUBMODULE, m, ZUV_LOG_ANY_FAILURE_s, "get ServiceRequest key");
            continue;
        }
        const DDS_Long id = requests->service_id(request);
        // An instance-state request withdrawn (its writer went) asks for
        // nothing: only its key is left to read.
        if (id == DDS_INSTANCE_STATE_SERVICE_REQUEST_ID && !requests->valid_data(requests->samples, i)) continue;
        if (id == DDS_MONITORING_LIBRARY_COMMAND_SERVICE_REQUEST_ID) {
            if (!monitoringHandleIsNil(participant)) {
                continue;  // the participant's monitoring library takes it
            }
            // Reached only when the participant has no monitoring handle of its own.
            const bool dispatched = ZUV_Monitoring_dispatch_command(request, info) != 0;
            if (!dispatched) {
                const ZUV_MonitoringGlobals *globals = ZUV_MonitoringGlobals_get_instance();
                // A registered monitoring class means the library is present and the command
                // really failed, so the batch ends here and later samples are not dispatched.
                // Without one, the failure is expected: it is logged at local level and the loop
                // goes on.
                if (globals != nullptr && globals->monitoringClass != nullptr) {
                    DDSLog_exceptionTemplate(SUBMODULE, m, ZUV_LOG_FAILED_TO_PROCESS_TEMPLATE, "%s",
                                             "Monitoring command\n");
                    return DDS_BOOLEAN_FALSE;
                }
                DDSLog_messageParamString(DDS_LOG_LEVEL_LOCAL, SUBMODULE, m, ZUV_LOG_ANY_s, "%s",
                                          "Monitoring command. This DomainParticipant does not have an instance of "
                                          "the monitoring library\n");
            }
            continue;
        }
        // Replies are passed over without affecting the result, so they never reach the core
        // dispatch below.
        if (id == DDS_MONITORING_LIBRARY_REPLY_SERVICE_REQUEST_ID) {
            continue;
        }
        PRESParticipant *core = nullptr;
        REDAWorker *worker = nullptr;
        if (!coreAndWorker(participant, &core, &worker, m)) {
            return DDS_BOOLEAN_FALSE;
        }
        // Starts at OK for every sample, so a reason left by an earlier request cannot be mistaken
        // for this one's.
        int reason = ZUV_RESULT_OK;
        if (!PRESParticipant_dispatchBuiltinChannelSample(core, &reason, DDS_SERVICE_REQUEST_CHANNEL_NAME, id, request,
                                                          info, worker)) {
            result = DDS_BOOLEAN_FALSE;
            // The flag is set but never reset inside the loop, so a later success does not hide
            // the shortage.
            if (reason == ZUV_RESULT_OUT_OF_RESOURCES) {
                *outOfResources = 1;
            }
        }
    }
    return result;
}

DDS_Boolean DDS_DomainParticipantGenericMessageDispatcher_dispatchSampleI(
    DDS_DomainParticipant *participant, const DDS_DomainParticipantChannelSamples *messages) {
    const char *m = "DDS_DomainParticipantGenericMessageDispatcher_dispatchSample";
    DDS_Boolean result = DDS_BOOLEAN_TRUE;
    for (DDS_Long i = 0; i < messages->count; ++i) {
        const DDS_SampleInfo *info = messages->info(messages->samples, i);
        // Info and message are checked before the valid-data test, so a null from either accessor
        // ends the batch even for a sample that would have been skipped.
        if (info == nullptr) {
            DDSLog_exception(SUBMODULE, m, DDS_LOG_GET_FAILURE_s, "info");
            return DDS_BOOLEAN_FALSE;
        }
        const void *message = messages->sample(messages->samples, i);
        if (message == nullptr) {
            DDSLog_exception(SUBMODULE, m, DDS_LOG_GET_FAILURE_s, "message");
            return DDS_BOOLEAN_FALSE;
        }
        // Unlike service requests, a generic message without valid data is not looked up by key;
        // it is simply skipped.
        if (!messages->valid_data(messages->samples, i)) {
            continue;
        }
        PRESParticipant *core = nullptr;
        REDAWorker *worker = nullptr;
        if (!coreAndWorker(participant, &core, &worker, m)) {
            return DDS_BOOLEAN_FALSE;
        }
        int reason = ZUV_RESULT_OK;
        result = PRESParticipant_dispatchBuiltinChannelSample(
                     core, &reason, DDS_PARTICIPANT_GENERIC_MESSAGE_TOPIC_NAME,
                     DDS_DomainParticipantGenericMessageDispatcher_classNumberI(messages->message_class_id(message)),
                     message, info, worker)
                     ? DDS_BOOLEAN_TRUE
                     : DDS_BOOLEAN_FALSE;
    }
    return result;
}

}  // extern "C"
