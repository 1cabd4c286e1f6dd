// The reliable writer and reader settings into and out of the reliability
// part of the core's writer and reader properties, one member table each,
// and the writer and reader protocol policies that embed them.
#include "dds_c/dds_c_policy_extension.h"
#include "qolvcore/pres_endpoint_property.h"
#include "qos/policy_convention.h"

// Copies reliability settings between the public DDS policies and the core's endpoint properties,
// in both directions. Constant tables pair each public field with its core field, and two
// templates walk those tables, so the two directions cannot drift apart on counts and times. The
// exported policy functions first reject null arguments, then copy the fields every endpoint has,
// and hand the embedded reliable settings to the table-driven functions only when the endpoint is
// not stateless. Nothing here allocates or keeps state between calls; a skipped group leaves the
// destination's earlier values in place.
#define SUBMODULE DDS_SUBMODULE_MASK_INFRASTRUCTURE

using namespace qolv::qos;

namespace {

using W = DDS_RtpsReliableWriterProtocol_t;
using PW = PRESWriterReliabilityProtocol;
using R = DDS_RtpsReliableReaderProtocol_t;
using PR = PRESReaderReliabilityProtocol;

// Row types for the conversion tables, built from pointers to members. Self is the public struct
// and Core the core's struct. The member types are part of the row types, so a field of another
// type in a row fails to compile instead of being converted wrongly.
template <class Self, class Core>
struct Members {
    // A 32-bit number copied as it stands towards the core; only the way back can change it.
    struct Count {
        DDS_Long Self::*member;
        int32_t Core::*core;
        // Read by fromCore alone: when set, a negative core value comes back as
        // DDS_LENGTH_UNLIMITED.
        bool unlimitedWhenNegative;
    };
    // A boolean, which goes through boolToCore or boolFromCore because the core holds it as an
    // int32_t. The two templates do not handle these rows; the writer functions loop over them.
    struct Flag {
        DDS_Boolean Self::*member;
        int32_t Core::*core;
    };
    // A duration, stored on the core side as an NTP time, so it needs a conversion call in each
    // direction instead of an assignment.
    struct Time {
        DDS_Duration_t Self::*member;
        ZUVNtpTime Core::*core;
    };
};

using WM = Members<W, PW>;
// A new numeric writer setting needs one row here to travel both ways; without a row it is
// silently left out of both conversions. Just two rows, samples_per_virtual_heartbeat and
// max_heartbeat_retries, fold negative core values into DDS_LENGTH_UNLIMITED. The others return a
// negative number unchanged.
constexpr WM::Count kWriterCounts[] = {
    {&W::low_watermark, &PW::lowWatermark, false},
    {&W::high_watermark, &PW::highWatermark, false},
    {&W::samples_per_virtual_heartbeat, &PW::samplesPerVirtualHeartbeat, true},
    {&W::max_heartbeat_retries, &PW::maxHeartbeatRetries, true},
    {&W::heartbeats_per_max_samples, &PW::heartbeatsPerMaxSamples, false},
    {&W::max_bytes_per_nack_response, &PW::maxBytesPerNackResponse, false},
    {&W::disable_positive_acks_decrease_sample_keep_duration_factor,
     &PW::disablePositiveAcksDecreaseSampleKeepDurationFactor, false},
    {&W::disable_positive_acks_increase_sample_keep_duration_factor,
     &PW::disablePositiveAcksIncreaseSampleKeepDurationFactor, false},
    {&W::min_send_window_size, &PW::minSendWindowSize, false},
    {&W::max_send_window_size, &PW::maxSendWindowSize, false},
    {&W::send_window_increase_factor, &PW::sendWindowIncreaseFactor, false},
    {&W::send_window_decrease_factor, &PW::sendWindowDecreaseFactor, false},
    {&W::multicast_resend_threshold, &PW::multicastResendThreshold, false},
};
// Kept apart from the counts since these need the boolean helpers. The reader side has no such
// table, which is why toCore and fromCore take only counts and times.
constexpr WM::Flag kWriterFlags[] = {
    {&W::inactivate_nonprogressing_readers, &PW::inactivateNonprogressingReaders},
    {&W::disable_positive_acks_enable_adaptive_sample_keep_duration,
     &PW::disablePositiveAcksEnableAdaptiveSampleKeepDuration},
    {&W::disable_positive_acks_enable_spin_wait, &PW::disablePositiveAcksEnableSpinWait},
    {&W::enable_multicast_periodic_heartbeat, &PW::enableMulticastPeriodicHeartbeat},
    {&W::disable_repair_piggyback_heartbeat, &PW::disableRepairPiggybackHeartbeat},
};
// Each row is converted on its own, so nothing here checks that a minimum stays below its maximum,
// as with the two nack response delays.
constexpr WM::Time kWriterTimes[] = {
    {&W::heartbeat_period, &PW::heartbeatPeriod},
    {&W::fast_heartbeat_period, &PW::fastHeartbeatPeriod},
    {&W::late_joiner_heartbeat_period, &PW::lateJoinerHeartbeatPeriod},
    {&W::virtual_heartbeat_period, &PW::virtualHeartbeatPeriod},
    {&W::min_nack_response_delay, &PW::minNackResponseDelay},
    {&W::max_nack_response_delay, &PW::maxNackResponseDelay},
    {&W::nack_suppression_duration, &PW::nackSuppressionDuration},
    {&W::disable_positive_acks_min_sample_keep_duration, &PW::disablePositiveAcksMinSampleKeepDuration},
    {&W::disable_positive_acks_max_sample_keep_duration, &PW::disablePositiveAcksMaxSampleKeepDuration},
    {&W::disable_positive_acks_sample_min_separation, &PW::disablePositiveAcksSampleMinSeparation},
    {&W::send_window_update_period, &PW::sendWindowUpdatePeriod},
};

using RM = Members<R, PR>;
// Neither row folds negatives, so a reader's counts come back exactly as the core holds them.
constexpr RM::Count kReaderCounts[] = {
    {&R::receive_window_size, &PR::receiveWindowSize, false},
    {&R::samples_per_app_ack, &PR::samplesPerAppAck, false},
};
// These follow the same duration conversion as the writer's times.
constexpr RM::Time kReaderTimes[] = {
    {&R::min_heartbeat_response_delay, &PR::minHeartbeatResponseDelay},
    {&R::max_heartbeat_response_delay, &PR::maxHeartbeatResponseDelay},
    {&R::heartbeat_suppression_duration, &PR::heartbeatSuppressionDuration},
    {&R::nack_period, &PR::nackPeriod},
    {&R::round_trip_time, &PR::roundTripTime},
    {&R::app_ack_period, &PR::appAckPeriod},
    {&R::min_app_ack_response_keep_duration, &PR::minAppAckResponseKeepDuration},
};

// Writes only the fields named in the tables, so dst keeps its value in every other field. The
// tables arrive as array references, which lets the loops take their length from the type.
template <class Self, class Core, class Counts, class Times>
void toCore(const Self &self, Core &dst, const Counts &counts, const Times &times) {
    for (const auto &c : counts) {
        // unlimitedWhenNegative plays no part in this direction: DDS_LENGTH_UNLIMITED reaches the
        // core as the number it is.
        dst.*c.core = self.*c.member;
    }
    for (const auto &t : times) {
        DDS_Duration_to_ntp_time(&(self.*t.member), &(dst.*t.core));
    }
}

// The reverse of toCore over the same tables; fields of self without a row are left as they were.
template <class Self, class Core, class Counts, class Times>
void fromCore(Self &self, const Core &src, const Counts &counts, const Times &times) {
    for (const auto &c : counts) {
        const int32_t v = src.*c.core;
        // With the flag set, a core value of -7 becomes DDS_LENGTH_UNLIMITED and 10 stays 10. With
        // the flag clear, -7 stays -7. Callers can therefore compare with the one constant for the
        // flagged fields.
        self.*c.member = (c.unlimitedWhenNegative && v < 0) ? DDS_LENGTH_UNLIMITED : v;
    }
    for (const auto &t : times) {
        DDS_Duration_from_ntp_time(&(self.*t.member), &(src.*t.core));
    }
}

// A null argument is the caller's fault; it is reported and nothing is
// converted.
bool argumentsGiven(const void *self, const void *property, const char *method) {
    // The tests run in order, so when both pointers are null only "self" is reported. The method
    // name comes from the caller's __func__, which makes the log show the exported function and
    // not this helper.
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "self");
        return false;
    }
    if (property == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "property");
        return false;
    }
    return true;
}

// Tests one bit, so other flags set beside it do not matter.
bool statelessProperty(uint32_t endpointFlags) { return (endpointFlags & PRES_ENDPOINT_FLAG_STATELESS) != 0; }

}  // namespace

extern "C" {

// Both pointers must be non-null, as they are dereferenced at once; the policy function below
// calls this after argumentsGiven.
void DDS_RtpsReliableWriterProtocol_to_presentation_qosI(const W *self, PW *dst) {
    toCore(*self, *dst, kWriterCounts, kWriterTimes);
    for (const auto &f : kWriterFlags) {
        dst->*f.core = boolToCore(self->*f.member);
    }
}

// Overwrites every field of self that has a row in the three writer tables. Both pointers must be
// non-null.
void DDS_RtpsReliableWriterProtocol_from_presentation_qosI(W *self, const PW *src) {
    fromCore(*self, *src, kWriterCounts, kWriterTimes);
    for (const auto &f : kWriterFlags) {
        self->*f.member = boolFromCore(src->*f.core);
    }
}

// The two reader tables are the whole conversion, with no flag loop to follow.
void DDS_RtpsReliableReaderProtocol_to_SrReaderProperty(const R *self, PR *dst) {
    toCore(*self, *dst, kReaderCounts, kReaderTimes);
}

// Has the same non-null precondition as its counterpart, and changes only the fields in the two
// reader tables.
void DDS_RtpsReliableReaderProtocol_from_SrReaderProperty(R *self, const PR *src) {
    fromCore(*self, *src, kReaderCounts, kReaderTimes);
}

// ---- Writer and reader protocol policies ------------------------------------------

// A stateless writer keeps no per-reader state: its push, acknowledgment
// and reliability settings stay those of the property it starts from.
DDS_ReturnCode_t DDS_DataWriterProtocolQosPolicy_to_presentation_qosI(const DDS_DataWriterProtocolQosPolicy *self,
                                                                      PRESPsWriterProperty *property) {
    if (!argumentsGiven(self, property, __func__)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_GUID_copy_to_pres_guid(&self->virtual_guid, &property->virtualGuid);
    // This and the other assignments before the stateless test run for every writer, so
    // disable_positive_acks reaches the property of a stateless writer too.
    property->disablePositiveAcks = boolToCore(self->disable_positive_acks);
    property->disableInlineKeyhash = boolToCore(self->disable_inline_keyhash);
    property->serializeKeyWithDispose = boolToCore(self->serialize_key_with_dispose);
    property->initialVirtualSequenceNumber.high = self->initial_virtual_sequence_number.high;
    property->initialVirtualSequenceNumber.low = self->initial_virtual_sequence_number.low;
    // The policy itself decides here whether the writer is stateless. The property's endpointFlags
    // are neither read nor set in this direction.
    if (!DDS_DataWriterProtocolQosPolicy_is_stateless_writer(self)) {
        property->pushOnWrite = boolToCore(self->push_on_write);
        DDS_RtpsReliableWriterProtocol_to_presentation_qosI(&self->rtps_reliable_writer, &property->reliableProtocol);
        property->propagateAppAckWithNoResponse = boolToCore(self->propagate_app_ack_with_no_response);
    }
    return DDS_RETCODE_OK;
}

// Reads the property back into the policy. Here the stateless test uses the property's
// endpointFlags, so these must be filled in before the call.
DDS_ReturnCode_t DDS_DataWriterProtocolQosPolicy_from_presentation_qosI(DDS_DataWriterProtocolQosPolicy *self,
                                                                        const PRESPsWriterProperty *property) {
    if (!argumentsGiven(self, property, __func__)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_GUID_copy_from_pres_guid(&self->virtual_guid, &property->virtualGuid);
    self->disable_positive_acks = boolFromCore(property->disablePositiveAcks);
    self->disable_inline_keyhash = boolFromCore(property->disableInlineKeyhash);
    self->serialize_key_with_dispose = boolFromCore(property->serializeKeyWithDispose);
    self->initial_virtual_sequence_number.high = property->initialVirtualSequenceNumber.high;
    self->initial_virtual_sequence_number.low = property->initialVirtualSequenceNumber.low;
    // For a stateless writer, self keeps the push_on_write, rtps_reliable_writer and
    // propagate_app_ack_with_no_response it had on entry, so the caller should pass an initialized
    // policy.
    if (!statelessProperty(property->endpointFlags)) {
        self->push_on_write = boolFromCore(property->pushOnWrite);
        DDS_RtpsReliableWriterProtocol_from_presentation_qosI(&self->rtps_reliable_writer, &property->reliableProtocol);
        self->propagate_app_ack_with_no_response = boolFromCore(property->propagateAppAckWithNoResponse);
    }
    return DDS_RETCODE_OK;
}

// Has the same shape as the writer's conversion, but the nested reliable settings are the only
// part that depends on the reader being stateful.
DDS_ReturnCode_t DDS_DataReaderProtocolQosPolicy_to_presentation_qosI(const DDS_DataReaderProtocolQosPolicy *self,
                                                                      PRESPsReaderProperty *property) {
    if (!argumentsGiven(self, property, __func__)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_GUID_copy_to_pres_guid(&self->virtual_guid, &property->virtualGuid);
    property->expectsInlineQos = boolToCore(self->expects_inline_qos);
    property->propagateDisposeOfUnregisteredInstances = boolToCore(self->propagate_dispose_of_unregistered_instances);
    property->propagateUnregisterOfDisposedInstances = boolToCore(self->propagate_unregister_of_disposed_instances);
    property->disablePositiveAcks = boolToCore(self->disable_positive_acks);
    // A stateless reader leaves property->reliableProtocol untouched, so it must already hold
    // usable values.
    if (!DDS_DataReaderProtocolQosPolicy_is_stateless_reader(self)) {
        DDS_RtpsReliableReaderProtocol_to_SrReaderProperty(&self->rtps_reliable_reader, &property->reliableProtocol);
    }
    return DDS_RETCODE_OK;
}

// Restores the reader policy, taking statelessness from endpointFlags as the writer's version
// does.
DDS_ReturnCode_t DDS_DataReaderProtocolQosPolicy_from_presentation_qosI(DDS_DataReaderProtocolQosPolicy *self,
                                                                        const PRESPsReaderProperty *property) {
    if (!argumentsGiven(self, property, __func__)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_GUID_copy_from_pres_guid(&self->virtual_guid, &property->virtualGuid);
    self->expects_inline_qos = boolFromCore(property->expectsInlineQos);
    self->propagate_dispose_of_unregistered_instances = boolFromCore(property->propagateDisposeOfUnregisteredInstances);
    self->propagate_unregister_of_disposed_instances = boolFromCore(property->propagateUnregisterOfDisposedInstances);
    self->disable_positive_acks = boolFromCore(property->disablePositiveAcks);
    // When the flag is set, self->rtps_reliable_reader keeps its earlier contents while the fields
    // above have already been replaced.
    if (!statelessProperty(property->endpointFlags)) {
        DDS_RtpsReliableReaderProtocol_from_SrReaderProperty(&self->rtps_reliable_reader, &property->reliableProtocol);
    }
    return DDS_RETCODE_OK;
}

}  // extern "C"
