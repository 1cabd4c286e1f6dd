// The reliable writer and reader settings into and out of the reliability
// part of the core's writer and reader properties, one member table each.
#include "dds_c/dds_c_policy_extension.h"
#include "qolvcore/disc_property.h"
#include "qos/policy_convention.h"

using namespace qolv::qos;

namespace {

using W = DDS_RtpsReliableWriterProtocol_t;
using PW = PRESWriterReliabilityProtocol;
using R = DDS_RtpsReliableReaderProtocol_t;
using PR = PRESReaderReliabilityProtocol;

template <class Self, class Core>
struct Members {
    struct Count {
        DDS_Long Self::*member;
        int32_t Core::*core;
        bool unlimitedWhenNegative;
    };
    struct Flag {
        DDS_Boolean Self::*member;
        int32_t Core::*core;
    };
    struct Time {
        DDS_Duration_t Self::*member;
        ZUVNtpTime Core::*core;
    };
};

using WM = Members<W, PW>;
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
constexpr WM::Flag kWriterFlags[] = {
    {&W::inactivate_nonprogressing_readers, &PW::inactivateNonprogressingReaders},
    {&W::disable_positive_acks_enable_adaptive_sample_keep_duration,
     &PW::disablePositiveAcksEnableAdaptiveSampleKeepDuration},
    {&W::disable_positive_acks_enable_spin_wait, &PW::disablePositiveAcksEnableSpinWait},
    {&W::enable_multicast_periodic_heartbeat, &PW::enableMulticastPeriodicHeartbeat},
    {&W::disable_repair_piggyback_heartbeat, &PW::disableRepairPiggybackHeartbeat},
};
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
constexpr RM::Count kReaderCounts[] = {
    {&R::receive_window_size, &PR::receiveWindowSize, false},
    {&R::samples_per_app_ack, &PR::samplesPerAppAck, false},
};
constexpr RM::Time kReaderTimes[] = {
    {&R::min_heartbeat_response_delay, &PR::minHeartbeatResponseDelay},
    {&R::max_heartbeat_response_delay, &PR::maxHeartbeatResponseDelay},
    {&R::heartbeat_suppression_duration, &PR::heartbeatSuppressionDuration},
    {&R::nack_period, &PR::nackPeriod},
    {&R::round_trip_time, &PR::roundTripTime},
    {&R::app_ack_period, &PR::appAckPeriod},
    {&R::min_app_ack_response_keep_duration, &PR::minAppAckResponseKeepDuration},
};

template <class Self, class Core, class Counts, class Times>
void toCore(const Self &self, Core &dst, const Counts &counts, const Times &times) {
    for (const auto &c : counts) {
        dst.*c.core = self.*c.member;
    }
    for (const auto &t : times) {
        DDS_Duration_to_ntp_time(&(self.*t.member), &(dst.*t.core));
    }
}

template <class Self, class Core, class Counts, class Times>
void fromCore(Self &self, const Core &src, const Counts &counts, const Times &times) {
    for (const auto &c : counts) {
        const int32_t v = src.*c.core;
        self.*c.member = (c.unlimitedWhenNegative && v < 0) ? DDS_LENGTH_UNLIMITED : v;
    }
    for (const auto &t : times) {
        DDS_Duration_from_ntp_time(&(self.*t.member), &(src.*t.core));
    }
}

}  // namespace

extern "C" {

void DDS_RtpsReliableWriterProtocol_to_presentation_qosI(const W *self, PW *dst) {
    toCore(*self, *dst, kWriterCounts, kWriterTimes);
    for (const auto &f : kWriterFlags) {
        dst->*f.core = boolToCore(self->*f.member);
    }
}

void DDS_RtpsReliableWriterProtocol_from_presentation_qosI(W *self, const PW *src) {
    fromCore(*self, *src, kWriterCounts, kWriterTimes);
    for (const auto &f : kWriterFlags) {
        self->*f.member = boolFromCore(src->*f.core);
    }
}

void DDS_RtpsReliableReaderProtocol_to_SrReaderProperty(const R *self, PR *dst) {
    toCore(*self, *dst, kReaderCounts, kReaderTimes);
}

void DDS_RtpsReliableReaderProtocol_from_SrReaderProperty(R *self, const PR *src) {
    fromCore(*self, *src, kReaderCounts, kReaderTimes);
}

}  // extern "C"
