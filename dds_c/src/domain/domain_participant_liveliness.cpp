// The participant's liveliness and locator-ping layers; the reports of
// what answered the participant's locator pings go out on its
// service-request writer.
#include "domain/domain_participant_liveliness.h"

#include "dds_c/dds_c_builtin.h"
#include "dds_c/dds_c_locator_reachability.h"
#include "dds_c/dds_c_service_request.h"
#include "domain/domain_participant_impl.h"
#include "qolvcore/pres_locator_reachability.h"
#include "qos/domain_participant_qos_private.h"
#include "runtime/log_private.h"

// Wraps two core objects, the inter-participant object and the locator-ping channel, in layers
// with the same life: initialize builds one from the QoS, enable starts it, shutdown stops it and
// finalize deletes it. Core calls answer nonzero on success, which these functions turn into 0,
// and into 1 on failure. The ping layer also has a way back: the channel hands its reports to a
// listener, which turns each into a service request and writes it. Initialize nulls the core
// pointer before anything can fail, so shutdown after a failed initialize finds nothing to do.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

// Reachability periods lie between one nanosecond and a year.
bool periodInRange(const DDS_Duration_t &period) {
    // Both ends count as valid. A period of 0 s is refused, 0 s and 1 ns passes, 31536000 s (365
    // days of 86400 s) passes, and one nanosecond more is refused.
    const DDS_Duration_t shortest = {0, 1};
    const DDS_Duration_t longest = {31536000, 0};
    return DDS_Duration_compare(&period, &shortest) >= 0 && DDS_Duration_compare(&period, &longest) <= 0;
}

// The counts are handed over by position as initial, maximum and increment.
REDAFastBufferPoolGrowthProperty growthOf(const DDS_AllocationSettings_t &settings) {
    return {settings.initial_count, settings.max_count, settings.incremental_count};
}

// What the channel starts from before the QoS is applied: a 20 s ping
// period, a 60 s change detection, pools of two growing without limit.
const PRESLocatorPingProperty kLocatorPingPropertyDefault = {{20, 0}, {60, 0}, 0, {2, -1, -1}, {2, -1, -1}, -1};

// Every participant of the domain that has the service-request channel
// (this one's readers too) sees the report, as the service request of
// locator reachability whose instance is this participant.
void writeReachabilityReport(void *data, const PRESLocatorReachabilitySample *report) {
    static const char *const kMethod = "DDS_DomainParticipantLocatorPing_writeReport";
    // The data pointer is the core participant that initialize put into the listener. The facade
    // is looked up again for each report, and a report that finds none is dropped.
    DDS_DomainParticipant *participant = DDS_DomainParticipant_get_facadeI(static_cast<PRESParticipant *>(data));
    if (participant == nullptr) return;
    DDS_DataWriter *writer =
        DDS_DomainParticipant_get_builtin_datawriterI(participant, DDS_SERVICE_REQUEST_TOPIC_NAME, DDS_BOOLEAN_FALSE);
    if (writer == nullptr) {
        DDSLog_exception(SUBMODULE, kMethod, DDS_LOG_GET_FAILURE_s, "service request writer");
        return;
    }
    // The sample belongs to this function from here on and has to be destroyed on each path below.
    DDS_ServiceRequest *request = DDS_LocatorReachabilityPlugin_create_sample(&report->participantGuid);
    if (request == nullptr) return;
    // The write is attempted only if the conversion succeeded; a failure of either one ends in the
    // same log message.
    const bool written = DDS_LocatorReachabilityPlugin_transform_sample_from_pres(request, report) &&
                         DDS_ServiceRequestDataWriter_write(DDS_ServiceRequestDataWriter_narrow(writer), request,
                                                            &DDS_HANDLE_NIL) == DDS_RETCODE_OK;
    // Released before the outcome is examined, so success and failure both free the sample.
    DDS_ServiceRequestPluginSupport_destroy_data(request);
    if (!written) DDSLog_exception(SUBMODULE, kMethod, ZUV_LOG_ANY_FAILURE_s, "write locator reachability report");
}

}  // namespace

extern "C" {

int DDS_DomainParticipantLiveliness_initialize(DDS_DomainParticipantLiveliness *self,
                                               const DDS_DomainParticipantQos *qos, PRESParticipant *core,
                                               COMMENDFacade *facade, REDAExclusiveArea *tableEa,
                                               REDAExclusiveArea *recordEa, REDAWorker *worker) {
    // Cleared first, so a failure below leaves a layer that shutdown treats as absent.
    self->inter_participant = nullptr;
    // The limit is kept as unsigned for get_qosI, which casts it back to the signed type of the
    // QoS.
    self->inter_participant_data_max_length =
        static_cast<DDS_UnsignedLong>(qos->resource_limits.inter_participant_data_max_length);
    // Zeroed first, so a field the conversion does not set reaches the core as zero.
    PRESLivelinessProperty property{};
    DDS_DomainParticipantQos_to_liveliness_property(qos, &property);
    self->inter_participant = PRESInterParticipant_new(core, facade, tableEa, recordEa, &property, worker);
    if (self->inter_participant == nullptr) {
        DDSLog_exception(SUBMODULE, __func__, ZUV_LOG_CREATION_FAILURE_s, "liveliness");
        return 1;
    }
    return 0;
}

// Needs a successful initialize: the core pointer is passed on without a test, unlike in shutdown.
int DDS_DomainParticipantLiveliness_enableI(DDS_DomainParticipantLiveliness *self, REDAWorker *worker) {
    if (!PRESInterParticipant_enable(self->inter_participant, worker)) {
        DDSLog_exception(SUBMODULE, __func__, ZUV_LOG_ENABLE_FAILURE_s, "liveliness");
        return 1;
    }
    return 0;
}

// The core object is stopped but kept; finalize is what deletes it and clears the pointer.
int DDS_DomainParticipantLiveliness_shutdownI(DDS_DomainParticipantLiveliness *self, REDAWorker *worker) {
    if (self == nullptr || self->inter_participant == nullptr) return 0;
    if (!PRESInterParticipant_shutdown(self->inter_participant, worker)) {
        DDSLog_exception(SUBMODULE, __func__, ZUV_LOG_DESTRUCTION_FAILURE_s, "liveliness");
        return 1;
    }
    return 0;
}

int DDS_DomainParticipantLiveliness_shutdownWriterI(DDS_DomainParticipantLiveliness *self,
                                                    DDS_UnsignedLong writerSelector, REDAWorker *worker) {
    // A null layer answers 1 here, since only a successful core call gives 0.
    return self != nullptr && PRESInterParticipant_shutdownWriter(self->inter_participant, writerSelector, worker) ? 0
                                                                                                                   : 1;
}

void DDS_DomainParticipantLiveliness_finalizeI(DDS_DomainParticipantLiveliness *self) {
    if (self == nullptr) return;
    PRESInterParticipant_delete(self->inter_participant, nullptr);
    // Cleared after the delete, so a later shutdown finds no object and answers 0 instead of using
    // a dead pointer.
    self->inter_participant = nullptr;
}

void DDS_DomainParticipantLiveliness_get_qosI(const DDS_DomainParticipantLiveliness *self,
                                              DDS_DomainParticipantQos *qos) {
    qos->resource_limits.inter_participant_data_max_length =
        static_cast<DDS_Long>(self->inter_participant_data_max_length);
}

int DDS_DomainParticipantLocatorPing_initialize(DDS_DomainParticipantLocatorPing *self,
                                                const DDS_DomainParticipantQos *qos, PRESParticipant *core,
                                                COMMENDFacade *facade, REDAExclusiveArea *tableEa,
                                                REDAExclusiveArea *recordEa, REDAWorker *worker) {
    self->channel = nullptr;
    // The property is built in layers in which the later assignment wins: the defaults, then the
    // QoS conversion, then the periods and pool settings below.
    PRESLocatorPingProperty property = kLocatorPingPropertyDefault;
    DDS_DomainParticipantQos_to_locator_ping_property(qos, &property);
    const DDS_DiscoveryConfigQosPolicy &config = qos->discovery_config;
    // Each period is checked before it is converted, and both before the channel is created, so a
    // refused policy leaves nothing to release.
    if (!periodInRange(config.locator_reachability_assert_period)) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_INCONSISTENT_POLICY_s, "locator_reachability_assert_period");
        return 1;
    }
    DDS_Duration_to_ntp_time(&config.locator_reachability_assert_period, &property.assertPeriod);
    if (!periodInRange(config.locator_reachability_change_detection_period)) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_INCONSISTENT_POLICY_s,
                         "locator_reachability_change_detection_period");
        return 1;
    }
    DDS_Duration_to_ntp_time(&config.locator_reachability_change_detection_period, &property.changeDetectionPeriod);
    // Both pools grow by the same remote-participant setting; an initial count of 64, for example,
    // starts each of them with 64 entries in place of the default 2.
    property.remoteParticipants = growthOf(qos->resource_limits.remote_participant_allocation);
    property.remoteLocators = growthOf(qos->resource_limits.remote_participant_allocation);
    // Replaces the default of -1 whatever the QoS says.
    property.samplesPerRemoteParticipant = 1;
    self->channel = PRESLocatorPingChannel_new(core, facade, tableEa, recordEa, &property, worker);
    if (self->channel == nullptr) {
        DDSLog_exception(SUBMODULE, __func__, ZUV_LOG_CREATION_FAILURE_s, "locator ping channel");
        return 1;
    }
    // The core participant travels as the data pointer, which writeReachabilityReport casts back.
    // The listener is attached here, ahead of the separate enable call.
    const PRESLocatorPingReportListener listener = {core, writeReachabilityReport};
    PRESLocatorPingChannel_setReportListener(self->channel, &listener);
    return 0;
}

int DDS_DomainParticipantLocatorPing_enableI(DDS_DomainParticipantLocatorPing *self, REDAWorker *worker) {
    if (!PRESLocatorPingChannel_enable(self->channel, worker)) {
        DDSLog_exception(SUBMODULE, __func__, ZUV_LOG_ENABLE_FAILURE_s, "locator ping channel");
        return 1;
    }
    return 0;
}

// As in the liveliness layer, an absent channel counts as already shut down, and a stopped one
// stays allocated until finalize.
int DDS_DomainParticipantLocatorPing_shutdownI(DDS_DomainParticipantLocatorPing *self, REDAWorker *worker) {
    if (self == nullptr || self->channel == nullptr) return 0;
    if (!PRESLocatorPingChannel_shutdown(self->channel, worker)) {
        DDSLog_exception(SUBMODULE, __func__, ZUV_LOG_DESTRUCTION_FAILURE_s, "locator ping channel");
        return 1;
    }
    return 0;
}

void DDS_DomainParticipantLocatorPing_finalizeI(DDS_DomainParticipantLocatorPing *self, REDAWorker *worker) {
    if (self == nullptr) return;
    PRESLocatorPingChannel_delete(self->channel, worker);
    self->channel = nullptr;
}

// The channel pointer is used untested, so initialize must have succeeded; the same holds for
// resumeI.
int DDS_DomainParticipantLocatorPing_suspendI(DDS_DomainParticipantLocatorPing *self, const PRESGuid *remote,
                                              REDAWorker *worker) {
    return PRESLocatorPingChannel_suspendPingI(self->channel, remote, worker) ? 0 : 1;
}

int DDS_DomainParticipantLocatorPing_resumeI(DDS_DomainParticipantLocatorPing *self, const PRESGuid *remote,
                                             REDAWorker *worker) {
    return PRESLocatorPingChannel_resumePingI(self->channel, remote, worker) ? 0 : 1;
}

}  // extern "C"
