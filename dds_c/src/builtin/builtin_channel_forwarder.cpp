// The forwarder the core converts built-in channel samples through.  Each
// entry picks the conversion by channel name and service id (or message
// kind).  Locator-reachability reports (id 2) go through their channel
// plug-in, with the core's node pool and report in the channel data.
// Instance-state requests (id 3) convert to and from the core's request
// record, received topic queries (id 1) to the core's query request, with
// the sample information as channel data.  Generic messages (by message
// kind) come from the secure participant's channel, the channel data:
// kind -1 names a data holder; their headers convert to the core's form,
// which points back at the sample for its data.
#include <cstring>
#include <new>

#include "builtin/builtin_registry.h"
#include "builtin/service_request_channel.h"
#include "dds_c/dds_c_instance_state.h"
#include "dds_c/dds_c_locator_reachability.h"
#include "qolvcore/pres_builtin_channel.h"
#include "qolvcore/pres_instance_state.h"
#include "qolvcore/pres_locator_reachability.h"
#include "qolvcore/pres_topic_query.h"
#include "runtime/log_private.h"
#include "security/trust_plugins_channel.h"
#include "subscription/topic_query_impl.h"

// Dispatches the core's calls by channel name first and id second, so an id has meaning together
// with its channel alone. Samples flow in through create_sample and transform_sample_to_pres and
// out through transform_sample_from_pres; a case no branch takes is logged and answered with null
// or 0. Records made for the core are heap objects for instance-state requests, topic queries and
// generic messages, and return_pres_sample_loan deletes them. The locator report is different: it
// stays in the channel data and gives back just its nodes. The core therefore has to return a
// record under the same channel and id it was made with, since the void pointers carry no type.
#define SUBMODULE DDS_SUBMODULE_MASK_BUILTIN

namespace {

// A null on either side counts as no match, so a null channel name falls through the tests of an
// entry and ends in its error message instead of reaching strcmp.
bool channelIs(const char *a, const char *b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

bool isServiceRequestChannel(const char *channel) { return channelIs(channel, DDS_SERVICE_REQUEST_TOPIC_NAME); }
bool isGenericMessageChannel(const char *channel) {
    return channelIs(channel, DDS_PARTICIPANT_GENERIC_MESSAGE_TOPIC_NAME);
}
// The channel test is needed as well as the id, because on the generic message channel the same
// number would be a message kind.
bool isInstanceStateRequest(const char *channel, int32_t id) {
    return isServiceRequestChannel(channel) && id == DDS_INSTANCE_STATE_SERVICE_REQUEST_ID;
}

// Names the part of the key that did not fit: on the service request channel the name was right,
// so the id is logged; otherwise the channel name is. The caller passes the message template
// because the entries report under different ones.
void unexpected(const char *method, const ZUVLogMessageTemplate *tmpl, const char *channel, int32_t id) {
    if (isServiceRequestChannel(channel)) {
        DDSLog_exceptionTemplate(SUBMODULE, method, tmpl, "Unexpected service ID (%d).", static_cast<int>(id));
    } else {
        DDSLog_exceptionTemplate(SUBMODULE, method, tmpl, "Unexpected channel topic name (%s).",
                                 channel != nullptr ? channel : "NULL");
    }
}

// Used on the way to the core alone: create_sample, delete_sample and transform_sample_from_pres
// have no branch for topic queries and log the id as unexpected.
bool isTopicQuery(const char *channel, int32_t id) {
    return isServiceRequestChannel(channel) && id == DDS_TOPIC_QUERY_SERVICE_REQUEST_ID;
}

// A received query into a core request on loan to the core until it
// hands it back.
int topicQueryToPres(void *channelData, void **presRecord, const void *sample) {
    // Checked before the allocation, since without a place to store the pointer nobody could give
    // the record back.
    if (presRecord == nullptr) return 0;
    // The nothrow form turns exhausted memory into a null that is answered with 0; an exception
    // would otherwise travel through the extern "C" entry into the core. The braces start the
    // record from zeroed members.
    auto *record = new (std::nothrow) PRESTopicQueryRequest{};
    if (record == nullptr || !DDS_TopicQueryBuiltinChannelPlugin_transformSampleToPres(
                                 channelData, record, static_cast<const DDS_ServiceRequest *>(sample))) {
        // Reached with a null record or with one the plug-in refused; deleting null does nothing,
        // so one path serves both. The caller's pointer has not been written at this stage.
        delete record;
        return 0;
    }
    *presRecord = record;
    // From here the record belongs to the loan, which ends in the topic query branch of
    // DDS_BuiltinChannelForwarder_return_pres_sample_loan.
    return 1;
}

bool isLocatorReachability(const char *channel, int32_t id) {
    return isServiceRequestChannel(channel) && id == DDS_LOCATOR_REACHABILITY_SERVICE_REQUEST_ID;
}

// The channel data of a locator-reachability entry, with the report it
// must hold; null after logging.
PRESLocatorReachabilityChannelData *reachabilityData(const char *method, void *channelData) {
    // Checks the two things create and transform both need. The node pool is left to reportToPres,
    // because creating a sample reads the participant GUID of the report and takes no nodes.
    auto *data = static_cast<PRESLocatorReachabilityChannelData *>(channelData);
    if (data == nullptr || data->report == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "channel data");
        return nullptr;
    }
    return data;
}

// A received report into the core's report of the channel data; a refused
// one gives back the nodes it took.
int reportToPres(void *channelData, void **presRecord, const void *sample) {
    static const char *const kMethod = "DDS_BuiltinChannelForwarder_transform_sample_to_pres";
    PRESLocatorReachabilityChannelData *data = reachabilityData(kMethod, channelData);
    if (data == nullptr) return 0;
    // The pool must be there before the transform starts: it supplies the nodes, and it is also
    // where a refused report sends them back.
    if (data->nodePool == nullptr || presRecord == nullptr || sample == nullptr) {
        DDSLog_exception(SUBMODULE, kMethod, DDS_LOG_BAD_PARAMETER_s, "node pool, record or sample");
        return 0;
    }
    // The sender is derived from the publication handle of the sample information. When there is
    // no sample information the plug-in gets a null sender below, not the unknown GUID, so it can
    // tell the two apart.
    DDS_GUID_t sender = DDS_GUID_UNKNOWN;
    const auto *info = static_cast<const DDS_SampleInfo *>(data->sampleInfo);
    if (info != nullptr) DDS_GUID_from_instance_handle(&sender, &info->publication_handle);
    // The result of the clean-up is dropped because the call already fails. The report reaches the
    // caller's pointer after success alone, so the core does not get a half-filled one.
    if (!DDS_LocatorReachabilityPlugin_transform_sample_to_pres(data->report, data->nodePool,
                                                                static_cast<const DDS_ServiceRequest *>(sample),
                                                                info != nullptr ? &sender : nullptr)) {
        (void)DDS_LocatorReachabilityPlugin_return_pres_sample(data->report, data->nodePool);
        return 0;
    }
    *presRecord = data->report;
    // Nothing was allocated for the record itself: the core receives the report that already sits
    // in its own channel data, and a later transform with the same channel data fills that same
    // report.
    return 1;
}

DDS_DomainParticipantTrustPluginsChannel *secureChannelOf(void *channelData) {
    return static_cast<DDS_DomainParticipantTrustPluginsChannel *>(channelData);
}

// A data holder has a plug-in of its own that needs no kind; for the others the kind goes along to
// the generic message plug-in. The result is thus one of two unrelated types behind a void
// pointer, and deleteGenericMessage needs the same kind to cast it back.
void *createGenericMessage(int32_t kind, void *channelData, REDAWorker *worker) {
    const DDS_TrustPluginsChannelSampleRequest request{secureChannelOf(channelData), nullptr};
    if (kind == DDS_TRUST_MESSAGE_KIND_DATA_HOLDER) {
        return DDS_DomainParticipantTrustPluginsChannelDataHolderPlugin_get_sample(&request, worker);
    }
    return DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_get_sample(kind, &request, worker);
}

int deleteGenericMessage(int32_t kind, void *channelData, void *sample, REDAWorker *worker) {
    // Missing channel data or a missing sample is refused with 0 and no message, as there is no
    // channel to return the sample to.
    if (channelData == nullptr || sample == nullptr) return 0;
    if (kind == DDS_TRUST_MESSAGE_KIND_DATA_HOLDER) {
        DDS_DomainParticipantTrustPluginsChannelDataHolderPlugin_return_sample(
            secureChannelOf(channelData), static_cast<DDS_DataHolder *>(sample), DDS_BOOLEAN_TRUE);
        return 1;
    }
    DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_return_sample(
        kind, secureChannelOf(channelData), static_cast<DDS_ParticipantGenericMessage *>(sample), DDS_BOOLEAN_TRUE,
        worker);
    return 1;
}

// The header in the core's form, on loan to the core until it gives it
// back.
int genericMessageToPres(void **presRecord, const void *sample) {
    // Both pointers are tested before the header is allocated, so this failure has nothing to
    // undo.
    if (presRecord == nullptr || sample == nullptr) return 0;
    // Just the header is allocated here. As it points back at the sample for its data, the sample
    // has to stay alive and unchanged until the core returns the header.
    auto *header = new (std::nothrow) PRESParticipantGenericMessage{};
    if (header == nullptr || !DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_transform_sample_to_pres(
                                 header, static_cast<const DDS_ParticipantGenericMessage *>(sample))) {
        delete header;
        return 0;
    }
    *presRecord = header;
    return 1;
}

}  // namespace

extern "C" {

// What comes back depends on the branch: a service request for locator reachability and instance
// state, a generic message or a data holder for the secure channel. Hand it to
// DDS_BuiltinChannelForwarder_delete_sample with the same channel and id.
void *DDS_BuiltinChannelForwarder_create_sample(const char *channel, int32_t id, void *channel_data,
                                                REDAWorker *worker) {
    if (isLocatorReachability(channel, id)) {
        // The new sample is built around the participant GUID held in the report, which is why
        // channel data without a report gives null here.
        const PRESLocatorReachabilityChannelData *data =
            reachabilityData("DDS_BuiltinChannelForwarder_create_sample", channel_data);
        return data != nullptr ? DDS_LocatorReachabilityPlugin_create_sample(&data->report->participantGuid) : nullptr;
    }
    if (isInstanceStateRequest(channel, id)) return DDS_InstanceStateRequest_create_sample(worker);
    if (isGenericMessageChannel(channel)) return createGenericMessage(id, channel_data, worker);
    unexpected("DDS_BuiltinChannelForwarder_create_sample", ZUV_LOG_FAILED_TO_VALIDATE_TEMPLATE, channel, id);
    return nullptr;
}

// Undoes create_sample, grouped by sample type and not by service: locator reachability and
// instance state both use DDS_ServiceRequest, so a single destroy call covers them and needs
// neither channel data nor worker.
int DDS_BuiltinChannelForwarder_delete_sample(const char *channel, int32_t id, void *channel_data, void *sample,
                                              REDAWorker *worker) {
    if (isServiceRequestChannel(channel) &&
        (id == DDS_LOCATOR_REACHABILITY_SERVICE_REQUEST_ID || id == DDS_INSTANCE_STATE_SERVICE_REQUEST_ID)) {
        DDS_ServiceRequestPluginSupport_destroy_data(static_cast<DDS_ServiceRequest *>(sample));
        return 1;
    }
    if (isGenericMessageChannel(channel)) return deleteGenericMessage(id, channel_data, sample, worker);
    unexpected("DDS_BuiltinChannelForwarder_delete_sample", ZUV_LOG_FAILED_TO_VALIDATE_TEMPLATE, channel, id);
    return 0;
}

// Fills a sample the caller already holds from the core's record; nothing is allocated for the
// caller here. The guid matters to instance-state requests alone, the other branches ignore it.
int DDS_BuiltinChannelForwarder_transform_sample_from_pres(const char *channel, int32_t id, const PRESGuid *guid,
                                                           void *sample, const void *pres_record) {
    if (isLocatorReachability(channel, id)) {
        if (sample == nullptr || pres_record == nullptr) {
            DDSLog_exception(SUBMODULE, "DDS_BuiltinChannelForwarder_transform_sample_from_pres",
                             DDS_LOG_BAD_PARAMETER_s, "sample");
            return 0;
        }
        // The plug-in answers with a boolean, which is mapped to the 1 or 0 the core's int
        // interface expects.
        return DDS_LocatorReachabilityPlugin_transform_sample_from_pres(
                   static_cast<DDS_ServiceRequest *>(sample),
                   static_cast<const PRESLocatorReachabilitySample *>(pres_record))
                   ? 1
                   : 0;
    }
    if (isInstanceStateRequest(channel, id)) {
        return DDS_InstanceStateRequest_transform_sample_from_pres(
            static_cast<DDS_ServiceRequest *>(sample), guid,
            static_cast<const PRESInstanceStateRequest *>(pres_record));
    }
    if (isGenericMessageChannel(channel)) {
        return DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_transform_sample_from_pres(
            static_cast<DDS_ParticipantGenericMessage *>(sample),
            static_cast<const PRESParticipantGenericMessage *>(pres_record));
    }
    unexpected("DDS_BuiltinChannelForwarder_transform_sample_from_pres", ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE,
               channel, id);
    return 0;
}

// Answers every call with a message and 0, which keeps the table slot filled with a callable
// function. Samples from create_sample go back through delete_sample instead.
int DDS_BuiltinChannelForwarder_return_sample_loan(const char *, int32_t, void *, void *) {
    DDSLog_exceptionTemplate(SUBMODULE, "DDS_BuiltinChannelForwarder_return_sample_loan", ZUV_LOG_EMPTY_TEMPLATE, "%s",
                             "No builtin channel currently supports this function");
    return 0;
}

// Runs the opposite way to transform_sample_from_pres and lends the result to the core. A return
// of 1 obliges the core to call return_pres_sample_loan; after 0 there is nothing to return,
// because the branches clean up after themselves.
int DDS_BuiltinChannelForwarder_transform_sample_to_pres(const char *channel, int32_t id, void *channel_data,
                                                         void **pres_record, const void *sample) {
    if (isLocatorReachability(channel, id)) return reportToPres(channel_data, pres_record, sample);
    if (isInstanceStateRequest(channel, id) && pres_record != nullptr) {
        // The record is on loan to the core until it hands it back.
        auto *record = new (std::nothrow) PRESInstanceStateRequest{};
        // The allocation is tested first, so the plug-in does not see a null record. If it refuses
        // the sample, the record is deleted here and pres_record keeps its old value.
        if (record == nullptr || !DDS_InstanceStateRequest_transform_sample_to_pres(
                                     static_cast<const DDS_ServiceRequest *>(sample), record)) {
            delete record;
            return 0;
        }
        *pres_record = record;
        return 1;
    }
    if (isTopicQuery(channel, id)) return topicQueryToPres(channel_data, pres_record, sample);
    if (isGenericMessageChannel(channel)) return genericMessageToPres(pres_record, sample);
    unexpected("DDS_BuiltinChannelForwarder_transform_sample_to_pres", ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE, channel,
               id);
    return 0;
}

// Ends the loans of transform_sample_to_pres. The branch must match the one that made the record,
// because the pointer is cast straight to that type and then deleted.
int DDS_BuiltinChannelForwarder_return_pres_sample_loan(const char *channel, int32_t id, void *channel_data,
                                                        void *pres_record) {
    static const char *const kMethod = "DDS_BuiltinChannelForwarder_return_pres_sample_loan";
    if (isInstanceStateRequest(channel, id)) {
        delete static_cast<PRESInstanceStateRequest *>(pres_record);
        return 1;
    }
    if (isServiceRequestChannel(channel)) {
        if (id == DDS_TOPIC_QUERY_SERVICE_REQUEST_ID) {
            // Two steps in a fixed order: the plug-in first releases what the request holds, then
            // the request itself is deleted. The other way round the plug-in would read freed
            // memory.
            auto *request = static_cast<PRESTopicQueryRequest *>(pres_record);
            (void)DDS_TopicQueryBuiltinChannelPlugin_returnPresSampleLoan(nullptr, request);
            delete request;
            return 1;
        }
        if (id == DDS_LOCATOR_REACHABILITY_SERVICE_REQUEST_ID) {
            // The report is not deleted, since it belongs to the channel data; its nodes go back
            // to the pool they came from, so both the pool and the record are required.
            const auto *data = static_cast<const PRESLocatorReachabilityChannelData *>(channel_data);
            if (data == nullptr || data->nodePool == nullptr || pres_record == nullptr) {
                DDSLog_exception(SUBMODULE, kMethod, DDS_LOG_BAD_PARAMETER_s, "channel data");
                return 0;
            }
            return DDS_LocatorReachabilityPlugin_return_pres_sample(
                       static_cast<PRESLocatorReachabilitySample *>(pres_record), data->nodePool)
                       ? 1
                       : 0;
        }
        DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE,
                                 "Unexpected service-id (%d).", static_cast<int>(id));
        return 0;
    }
    if (isGenericMessageChannel(channel)) {
        // Frees the header alone; the data it refers to is the sample's and is left untouched.
        delete static_cast<PRESParticipantGenericMessage *>(pres_record);
        return 1;
    }
    DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE,
                             "Unexpected channel topic name (%s).", channel != nullptr ? channel : "NULL");
    return 0;
}

// The entries are matched by position, so their order must follow the members of the core's table.
// The two loan-return functions have the same signature, and swapping them would compile without a
// complaint.
const PRESBuiltinChannelForwarder DDS_BUILTIN_CHANNEL_FORWARDER = {
    DDS_BuiltinChannelForwarder_create_sample,
    DDS_BuiltinChannelForwarder_delete_sample,
    DDS_BuiltinChannelForwarder_transform_sample_from_pres,
    DDS_BuiltinChannelForwarder_return_sample_loan,
    DDS_BuiltinChannelForwarder_transform_sample_to_pres,
    DDS_BuiltinChannelForwarder_return_pres_sample_loan,
};

}  // extern "C"
