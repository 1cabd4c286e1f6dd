// The discovery configuration into the core's liveliness, participant
// discovery, endpoint discovery, service and participant records.
#include <cstdint>

#include "dds_c/dds_c_discovery_config.h"
#include "qolvcore/disc_property.h"
#include "qolvcore/ntp_time.h"
#include "qos/entity_qos.h"
#include "qos/policy_convention.h"

// Copies the discovery settings of a DDS participant's QoS policy into the property records the
// core works from, and for the service and participant records also back again. Durations become
// NTP times, booleans and enumerations become core integers, and builtin reader and writer
// settings go through two shared helpers. The base participant discovery conversion also reads
// textual properties that override or extend the policy, and is the one that logs its own errors.
// Each conversion writes straight into the caller's record, so a failure part way leaves the
// earlier fields already changed and the later ones untouched.
#define SUBMODULE DDS_SUBMODULE_MASK_INFRASTRUCTURE

using namespace qolv::qos;

namespace {

using DC = DDS_DiscoveryConfigQosPolicy;

// Method name put into every message logged here, so the helpers and the base property conversion
// report under one name.
constexpr const char *kChannelMethod = "DDS_DiscoveryConfigQosPolicy_to_pres_participant_announcement_channel_property";
constexpr const char *kInitialOnEnable = "dds.participant.discovery_config.initial_participant_announcements_on_enable";
constexpr const char *kEnableFragmentation = "dds.participant.discovery_config.enable_fragmentation";
constexpr const char *kPurgeExpiration =
    "dds.domain_participant.test.expiration_time_for_purging_no_writers_instances.sec";
constexpr const char *kSendOnDiscovery =
    "dds.participant.inter_participant_data_writer.protocol.send_participant_announcement_on_discovery";
constexpr const char *kBroadcastOnDiscovery =
    "dds.participant.inter_participant_data_writer.protocol.broadcast_participant_announcement_on_discovery";

// Null means the property is absent, or that there is no property list at all, and callers then
// keep their default. A non-null result means it is present, even when its text is empty, so
// callers test the pointer and leave the text to the parser.
const char *propertyValue(const DDS_PropertyQosPolicy *properties, const char *name) {
    if (properties == nullptr) {
        return nullptr;
    }
    const DDS_Property_t *p = DDS_PropertyQosPolicyHelper_lookup_property(properties, name);
    // A property without a value reads as an empty text, which no number
    // or boolean accepts.
    return p == nullptr ? nullptr : (p->value != nullptr ? p->value : "");
}

// A failed step of the announcement channel: the step's own message is
// already logged.
int channelFailed() {
    DDSLog_exceptionTemplate(SUBMODULE, kChannelMethod, ZUV_LOG_FAILED_TO_SET_TEMPLATE, "%s",
                             "pres participant announcement channel property");
    // The fixed 1 is the failure result of the base property conversion, which lets callers log
    // and return in a single statement.
    return 1;
}

// Logs the property name as invalid and returns 1 in either case. setFailure only decides whether
// the general message of channelFailed follows the specific one; it does not change the result.
int invalidProperty(const char *name, bool setFailure) {
    DDSLog_exception(SUBMODULE, kChannelMethod, ZUV_LOG_INVALID_s, name);
    return setFailure ? channelFailed() : 1;
}

// Fills the reliability part always, but the fragmentation part only when limits are given. With
// null limits the caller has to set dst->fragmentation itself or accept what the record already
// holds.
void readerToCore(const DDS_RtpsReliableReaderProtocol_t &reader, const DDS_BuiltinTopicReaderResourceLimits_t *limits,
                  DISCBuiltinReaderProperty *dst) {
    DDS_RtpsReliableReaderProtocol_to_SrReaderProperty(&reader, &dst->reliability);
    if (limits != nullptr) {
        DDS_BuiltinTopicReaderResourceLimits_to_PRESPsReaderFragmentationResourceLimits(limits, &dst->fragmentation);
    }
}

// Optional parts are left as they are when not given.
DDS_ReturnCode_t writerToCore(const DDS_RtpsReliableWriterProtocol_t &writer, const DDS_LatencyBudgetQosPolicy *latency,
                              const DDS_WriterDataLifecycleQosPolicy *lifecycle,
                              const DDS_PublishModeQosPolicy &publishMode, DISCBuiltinWriterProperty *dst,
                              PRESParticipant *participant, REDAWorker *worker) {
    DDS_RtpsReliableWriterProtocol_to_presentation_qosI(&writer, &dst->reliability);
    if (latency != nullptr) {
        toNtp(latency->duration, &dst->latencyBudget);
    }
    if (lifecycle != nullptr) {
        // A rejected lifecycle ends the conversion here, so the publish mode is not converted and
        // dst keeps its former one.
        const DDS_ReturnCode_t rc =
            DDS_WriterDataLifecycleQosPolicy_to_presentation_qos_policy(lifecycle, &dst->dataLifecycle);
        if (rc != DDS_RETCODE_OK) {
            return rc;
        }
    }
    // Of the writer's parts, only this one needs the participant and worker, which is why they are
    // passed down through the discovery conversions. Its return code becomes the result of the
    // whole helper.
    return DDS_PublishModeQosPolicy_to_presentation_qos_policy(&publishMode, &dst->publishMode, participant, worker);
}

}  // namespace

extern "C" {

void DDS_DiscoveryConfigQosPolicy_to_liveliness_property(const DC *self, PRESLivelinessProperty *dst) {
    DDS_RtpsReliableWriterProtocol_to_presentation_qosI(&self->participant_message_writer, &dst->writer);
    DDS_RtpsReliableReaderProtocol_to_SrReaderProperty(&self->participant_message_reader, &dst->reader);
    // Any kind other than reliable gives 0, so the flag is strictly 0 or 1 whatever the
    // enumeration holds.
    dst->reliableReader = self->participant_message_reader_reliability_kind == DDS_RELIABLE_RELIABILITY_QOS ? 1 : 0;
}

// Returns 0 on success and 1 on failure, not a DDS return code. Absent properties are not errors.
// The properties are checked in between the policy fields, so on a result of 1 the record is only
// partly filled and should not be used as a complete one.
int DDS_DiscoveryConfigQosPolicy_to_spdp_base_property(const DC *self,
                                                       DISCSimpleParticipantDiscoveryBasePluginProperty *dst,
                                                       const DDS_PropertyQosPolicy *properties) {
    dst->initialParticipantAnnouncements = self->initial_participant_announcements;
    // The count used on enable starts out equal to the general initial count, and only the
    // property below can make them differ. With a policy value of 5 and the property set to "2",
    // the record holds 5 and 2; without the property it holds 5 and 5.
    dst->initialParticipantAnnouncementsOnEnable = self->initial_participant_announcements;
    dst->newRemoteParticipantAnnouncements = self->new_remote_participant_announcements;

    if (const char *text = propertyValue(properties, kInitialOnEnable)) {
        int32_t count = 0;
        // A parser result of 0 means the text is not a number, and count is looked at only after a
        // successful parse. "0" is accepted, while "-1" and an empty value are refused.
        if (REDAString_strToLong(text, &count) == 0 || count < 0) {
            return invalidProperty(kInitialOnEnable, true);
        }
        dst->initialParticipantAnnouncementsOnEnable = count;
    }

    const DDS_Duration_t automatic = DDS_DURATION_AUTO;
    // The separate announcement period counts only if the SPDP2 bit is set in the plugin mask and
    // the period is not automatic. Otherwise announcements follow the liveliness assert period.
    // With an announcement period of 10 s and an assert period of 30 s, the result is 10 s with
    // SPDP2 and 30 s without it.
    const bool ownPeriod = (self->builtin_discovery_plugins & DDS_DISCOVERYCONFIG_BUILTIN_SPDP2) != 0 &&
                           !durationEq(self->participant_announcement_period, automatic);
    toNtp(ownPeriod ? self->participant_announcement_period : self->participant_liveliness_assert_period,
          &dst->participantAnnouncementPeriod);
    toNtp(self->min_initial_participant_announcement_period, &dst->minInitialParticipantAnnouncementPeriod);
    toNtp(self->max_initial_participant_announcement_period, &dst->maxInitialParticipantAnnouncementPeriod);

    // Three outcomes: without the property the fragmentation record stays as the caller prepared
    // it, a true value loads the limits of the participant reader, and a false value sets just the
    // disable flag and leaves the other limits alone.
    if (const char *text = propertyValue(properties, kEnableFragmentation)) {
        DDS_Boolean enable = DDS_BOOLEAN_FALSE;
        if (DDSPropertyQosPolicy_propertyValueToBoolean(text, &enable) != DDS_RETCODE_OK) {
            return invalidProperty(kEnableFragmentation, true);
        }
        if (enable) {
            DDS_BuiltinTopicReaderResourceLimits_to_PRESPsReaderFragmentationResourceLimits(
                &self->participant_reader_resource_limits, &dst->announcementFragmentation);
        } else {
            dst->announcementFragmentation.disableFragmentationSupport = 1;
        }
    }

    // An infinite period is stored as time zero instead of being converted, so code reading this
    // field must take zero as "no period" and not as an interval to wait.
    if (isInfinite(self->default_domain_announcement_period)) {
        dst->defaultDomainAnnouncementPeriod = ZUVNtpTime{0, 0};
    } else {
        toNtp(self->default_domain_announcement_period, &dst->defaultDomainAnnouncementPeriod);
    }

    // The flag and the seconds are written together, and only after the text has parsed. Without
    // the property neither is touched, so the caller's initial value of hasPurgeExpiration
    // decides.
    if (const char *text = propertyValue(properties, kPurgeExpiration)) {
        int64_t seconds = 0;
        if (REDAString_strToLongLong(text, &seconds) == 0) {
            DDSLog_exceptionTemplate(SUBMODULE, kChannelMethod, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s", kPurgeExpiration);
            return channelFailed();
        }
        dst->hasPurgeExpiration = 1;
        dst->purgeNoWritersInstancesExpirationSec = seconds;
    }

    toNtp(self->participant_liveliness_assert_period, &dst->participantLivelinessAssertPeriod);
    toNtp(self->participant_liveliness_lease_duration, &dst->participantLivelinessLeaseDuration);

    // The mere presence of this property is an error, whatever its value, even an empty one. The
    // message names the policy field that replaces it, the one copied near the top of this method.
    if (propertyValue(properties, kSendOnDiscovery) != nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, kChannelMethod, ZUV_LOG_NOT_SUPPORTED_TEMPLATE,
                                 "%s property. Use QoS policy DiscoveryConfigQosPolicy::%s instead.", kSendOnDiscovery,
                                 "new_remote_participant_announcements");
        return 1;
    }

    if (const char *text = propertyValue(properties, kBroadcastOnDiscovery)) {
        int32_t flag = 0;
        // The cast to unsigned lets one comparison check both ends of the range: -1 becomes
        // 4294967295 and is refused just like 2, leaving 0 and 1 as the only accepted values.
        if (REDAString_strToLong(text, &flag) == 0 || static_cast<uint32_t>(flag) > 1) {
            return invalidProperty(kBroadcastOnDiscovery, false);
        }
        dst->broadcastParticipantAnnouncementOnDiscovery = flag;
    }

    toNtp(self->dns_tracker_polling_period, &dst->dnsTrackerPollingPeriod);
    return 0;
}

// Fills the same fragmentation record as the general reader limits do, but from the structure
// specific to the participant proxy reader. It replaces all six fields, so nothing set there
// earlier survives.
void DDS_DiscoveryQosPolicy_readerFragmentationResourceLimitsSetup(
    DISCBuiltinReaderProperty *dst, const DDS_ParticipantProxyReaderFragmentationResourceLimits_t *src) {
    PRESPsReaderFragmentationResourceLimits &f = dst->fragmentation;
    f.disableFragmentationSupport = boolToCore(src->disable_fragmentation_support);
    f.initialFragmentedSamples = src->initial_fragmented_samples;
    f.maxFragmentedSamples = src->max_fragmented_samples;
    f.maxFragmentedSamplesPerRemoteWriter = src->max_fragmented_samples_per_remote_writer;
    f.maxFragmentsPerSample = src->max_fragments_per_sample;
    f.dynamicallyAllocateFragmentedSamples = boolToCore(src->dynamically_allocate_fragmented_samples);
}

DDS_ReturnCode_t DDS_DiscoveryConfigQosPolicy_to_spdp_property(const DC *self,
                                                               DISCSimpleParticipantDiscoveryPluginProperty *dst,
                                                               PRESParticipant *participant, REDAWorker *worker) {
    // Null limits keep readerToCore away from the fragmentation part, which the next call fills
    // from the proxy reader's own structure.
    readerToCore(self->participant_proxy_reader, nullptr, &dst->participantProxyReader);
    DDS_DiscoveryQosPolicy_readerFragmentationResourceLimitsSetup(
        &dst->participantProxyReader, &self->participant_proxy_reader_fragmentation_resource_limits);
    // No data lifecycle is passed for this writer, so that part of the record keeps what the
    // caller put there.
    return writerToCore(self->participant_state_writer, &self->participant_state_writer_latency_budget, nullptr,
                        self->participant_state_writer_publish_mode, &dst->participantStateWriter, participant, worker);
}

DDS_ReturnCode_t DDS_DiscoveryConfigQosPolicy_to_spdp2_property(const DC *self,
                                                                DISCSimpleParticipantDiscoveryPlugin2Property *dst,
                                                                PRESParticipant *participant, REDAWorker *worker) {
    readerToCore(self->participant_configuration_reader, &self->participant_configuration_reader_resource_limits,
                 &dst->configurationReader);
    // Here the latency budget is the part left out, so latencyBudget keeps its earlier value,
    // while the lifecycle is converted and can fail.
    return writerToCore(
        self->participant_configuration_writer, nullptr, &self->participant_configuration_writer_data_lifecycle,
        self->participant_configuration_writer_publish_mode, &dst->configurationWriter, participant, worker);
}

// Both readers are converted first, since those steps report no errors. The publication writer,
// the subscription writer and the asynchronous publisher follow, and the first writer to fail ends
// the conversion with its code.
DDS_ReturnCode_t DDS_DiscoveryConfigQosPolicy_to_sedp_property(const DC *self,
                                                               DISCSimpleEndpointDiscoveryPluginProperty *dst,
                                                               PRESParticipant *participant, REDAWorker *worker) {
    dst->relyOnSpdpOnly = boolToCore(self->sedp_rely_on_spdp_only);
    readerToCore(self->publication_reader, &self->publication_reader_resource_limits, &dst->publicationReader);
    readerToCore(self->subscription_reader, &self->subscription_reader_resource_limits, &dst->subscriptionReader);
    DDS_ReturnCode_t rc = writerToCore(self->publication_writer, &self->publication_writer_latency_budget,
                                       &self->publication_writer_data_lifecycle, self->publication_writer_publish_mode,
                                       &dst->publicationWriter, participant, worker);
    if (rc != DDS_RETCODE_OK) {
        return rc;
    }
    rc = writerToCore(self->subscription_writer, &self->subscription_writer_latency_budget,
                      &self->subscription_writer_data_lifecycle, self->subscription_writer_publish_mode,
                      &dst->subscriptionWriter, participant, worker);
    if (rc != DDS_RETCODE_OK) {
        return rc;
    }
    rc = DDS_AsynchronousPublisherQosPolicy_to_presentation_qos_policy(&self->asynchronous_publisher,
                                                                       &dst->asynchronousPublisher);
    // Set before the asynchronous publisher's result is returned, so the threshold is written even
    // when that last step failed.
    dst->typeObjectLbSerializationThreshold = self->endpoint_type_object_lb_serialization_threshold;
    return rc;
}

void DDS_DiscoveryConfigQosPolicy_to_service_property(const DC *self, PRESServiceProperty *dst) {
    toNtp(self->max_liveliness_loss_detection_period, &dst->maxLivelinessLossDetectionPeriod);
}

// Reverse of the conversion above. It changes one field of the policy and leaves the rest as they
// are. The participant record carries the same period, so when both are read back into one policy,
// the later call decides the value.
void DDS_DiscoveryConfigQosPolicy_from_service_property(DC *self, const PRESServiceProperty *src) {
    DDS_Duration_from_ntp_time(&self->max_liveliness_loss_detection_period, &src->maxLivelinessLossDetectionPeriod);
}

void DDS_DiscoveryConfigQosPolicy_to_participant_property(const DC *self, PRESParticipantDiscoveryProperty *dst) {
    toNtp(self->participant_liveliness_lease_duration, &dst->participantLivelinessLeaseDuration);
    // Only the liveliness based kind turns purging on; every other kind gives 0.
    dst->purgeRemoteParticipants =
        self->remote_participant_purge_kind == DDS_LIVELINESS_BASED_REMOTE_PARTICIPANT_PURGE ? 1 : 0;
    toNtp(self->max_liveliness_loss_detection_period, &dst->maxLivelinessLossDetectionPeriod);
    dst->enabledBuiltinChannels = self->enabled_builtin_channels;
}

void DDS_DiscoveryConfigQosPolicy_from_participant_property(DC *self, const PRESParticipantDiscoveryProperty *src) {
    DDS_Duration_from_ntp_time(&self->participant_liveliness_lease_duration, &src->participantLivelinessLeaseDuration);
    // Any nonzero flag reads back as the liveliness based kind and zero as no purge. A kind other
    // than these two would therefore come back as no purge after a round trip.
    self->remote_participant_purge_kind = src->purgeRemoteParticipants != 0
                                              ? DDS_LIVELINESS_BASED_REMOTE_PARTICIPANT_PURGE
                                              : DDS_NO_REMOTE_PARTICIPANT_PURGE;
    DDS_Duration_from_ntp_time(&self->max_liveliness_loss_detection_period, &src->maxLivelinessLossDetectionPeriod);
    self->enabled_builtin_channels = src->enabledBuiltinChannels;
}

}  // extern "C"
