// The forwarder the core converts built-in channel samples through.  Each
// entry picks the conversion by channel name and service id (or message
// kind).  Instance-state requests (id 3) convert to and from the core's
// request record; locator reachability (id 2) has no conversion in this
// tree yet and is refused with a log.  Topic
// queries (id 1) and generic messages reach their handlers as the received
// samples themselves: those handlers read the samples directly.
#include <cstring>
#include <new>

#include "builtin/builtin_registry.h"
#include "builtin/service_request_channel.h"
#include "dds_c/dds_c_instance_state.h"
#include "qolvcore/pres_instance_state.h"
#include "runtime/log_private.h"

#define SUBMODULE DDS_SUBMODULE_MASK_BUILTIN

namespace {

bool same(const char *a, const char *b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

bool isServiceRequestChannel(const char *channel) { return same(channel, DDS_SERVICE_REQUEST_TOPIC_NAME); }
bool isGenericMessageChannel(const char *channel) { return same(channel, DDS_PARTICIPANT_GENERIC_MESSAGE_TOPIC_NAME); }
bool isInstanceStateRequest(const char *channel, int32_t id) {
    return isServiceRequestChannel(channel) && id == DDS_INSTANCE_STATE_SERVICE_REQUEST_ID;
}

void unexpected(const char *method, const ZUVLogMessageTemplate *tmpl, const char *channel, int32_t id) {
    if (isServiceRequestChannel(channel)) {
        DDSLog_exceptionTemplate(SUBMODULE, method, tmpl, "Unexpected service ID (%d).", static_cast<int>(id));
    } else {
        DDSLog_exceptionTemplate(SUBMODULE, method, tmpl, "Unexpected channel topic name (%s).",
                                 channel != nullptr ? channel : "NULL");
    }
}

}  // namespace

extern "C" {

void *DDS_BuiltinChannelForwarder_create_sample(const char *channel, int32_t id, void *, REDAWorker *worker) {
    if (isInstanceStateRequest(channel, id)) return DDS_InstanceStateRequest_create_sample(worker);
    unexpected("DDS_BuiltinChannelForwarder_create_sample", ZUV_LOG_FAILED_TO_VALIDATE_TEMPLATE, channel, id);
    return nullptr;
}

int DDS_BuiltinChannelForwarder_delete_sample(const char *channel, int32_t id, void *, void *sample, REDAWorker *) {
    if (isServiceRequestChannel(channel) &&
        (id == DDS_LOCATOR_REACHABILITY_SERVICE_REQUEST_ID || id == DDS_INSTANCE_STATE_SERVICE_REQUEST_ID)) {
        DDS_ServiceRequestPluginSupport_destroy_data(static_cast<DDS_ServiceRequest *>(sample));
        return 1;
    }
    unexpected("DDS_BuiltinChannelForwarder_delete_sample", ZUV_LOG_FAILED_TO_VALIDATE_TEMPLATE, channel, id);
    return 0;
}

int DDS_BuiltinChannelForwarder_transform_sample_from_pres(const char *channel, int32_t id, const PRESGuid *guid,
                                                           void *sample, const void *pres_record) {
    if (isInstanceStateRequest(channel, id)) {
        return DDS_InstanceStateRequest_transform_sample_from_pres(
            static_cast<DDS_ServiceRequest *>(sample), guid,
            static_cast<const PRESInstanceStateRequest *>(pres_record));
    }
    unexpected("DDS_BuiltinChannelForwarder_transform_sample_from_pres", ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE,
               channel, id);
    return 0;
}

int DDS_BuiltinChannelForwarder_return_sample_loan(const char *, int32_t, void *, void *) {
    DDSLog_exceptionTemplate(SUBMODULE, "DDS_BuiltinChannelForwarder_return_sample_loan", ZUV_LOG_EMPTY_TEMPLATE, "%s",
                             "No builtin channel currently supports this function");
    return 0;
}

int DDS_BuiltinChannelForwarder_transform_sample_to_pres(const char *channel, int32_t id, void *, void **pres_record,
                                                         const void *sample) {
    if (isInstanceStateRequest(channel, id) && pres_record != nullptr) {
        // The record is on loan to the core until it hands it back.
        auto *record = new (std::nothrow) PRESInstanceStateRequest{};
        if (record == nullptr || !DDS_InstanceStateRequest_transform_sample_to_pres(
                                     static_cast<const DDS_ServiceRequest *>(sample), record)) {
            delete record;
            return 0;
        }
        *pres_record = record;
        return 1;
    }
    const bool direct = (isServiceRequestChannel(channel) && id == DDS_TOPIC_QUERY_SERVICE_REQUEST_ID) ||
                        isGenericMessageChannel(channel);
    if (direct && pres_record != nullptr) {
        *pres_record = const_cast<void *>(sample);
        return 1;
    }
    unexpected("DDS_BuiltinChannelForwarder_transform_sample_to_pres", ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE, channel,
               id);
    return 0;
}

int DDS_BuiltinChannelForwarder_return_pres_sample_loan(const char *channel, int32_t id, void *, void *pres_record) {
    static const char *const kMethod = "DDS_BuiltinChannelForwarder_return_pres_sample_loan";
    if (isInstanceStateRequest(channel, id)) {
        delete static_cast<PRESInstanceStateRequest *>(pres_record);
        return 1;
    }
    if (isServiceRequestChannel(channel)) {
        if (id == DDS_TOPIC_QUERY_SERVICE_REQUEST_ID) return 1;
        DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE,
                                 "Unexpected service-id (%d).", static_cast<int>(id));
        return 0;
    }
    if (isGenericMessageChannel(channel)) return 1;
    DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE,
                             "Unexpected channel topic name (%s).", channel != nullptr ? channel : "NULL");
    return 0;
}

const PRESBuiltinChannelForwarder DDS_BUILTIN_CHANNEL_FORWARDER = {
    DDS_BuiltinChannelForwarder_create_sample,
    DDS_BuiltinChannelForwarder_delete_sample,
    DDS_BuiltinChannelForwarder_transform_sample_from_pres,
    DDS_BuiltinChannelForwarder_return_sample_loan,
    DDS_BuiltinChannelForwarder_transform_sample_to_pres,
    DDS_BuiltinChannelForwarder_return_pres_sample_loan,
};

}  // extern "C"
