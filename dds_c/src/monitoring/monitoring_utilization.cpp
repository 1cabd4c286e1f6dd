// Transport utilisation of a participant as metric groups: the traffic of
// its built-in UDP transports since the previous reading of the same group,
// as a count over the period and a rate per second.
#include "dds_c/dds_c_transport.h"
#include "domain/domain_participant_impl.h"
#include "monitoring/monitoring_metric_groups.h"
#include "qolvcore/transport.h"
#include "runtime/log_private.h"
#include "runtime/monitoring_seam.h"

// Turns the running counters of a participant's UDPv4 or UDPv6 transport into a count and a
// per-second rate. A call maps the group index to a slot, reads the clock and the transport
// statistics, picks one counter and compares it with the reading kept in that slot of the
// participant's monitoring state. Each slot has its own time and value, so groups read at
// different moments do not disturb one another. The first successful reading of a slot yields no
// metric and just sets the baseline.
#define SUBMODULE DDS_SUBMODULE_MASK_MONITORING

namespace {

const char *const METHOD_NAME = "ZUV_Monitoring_getTransportUtilizationStatistics";
constexpr DDS_UnsignedLong kFirstIndex = 21;
constexpr DDS_UnsignedLong kMaxPeriodMs = 4294967295u;

// Index 21, 24, ..., 42 to slot 0..7; -1 for any other.
int slotOf(DDS_UnsignedLong index) {
    // Valid indices step by three: 27 gives (27 - 21) / 3 = 2, while 28 leaves a remainder and
    // gives -1. The lower bound is tested first because the type is unsigned and 20 - 21 would
    // wrap.
    if (index < kFirstIndex || index > 42 || (index - kFirstIndex) % 3 != 0) return -1;
    return static_cast<int>((index - kFirstIndex) / 3);
}

// Counter k of both halves of the statistics record: 3, 1, 2, 0 in turn.
uint64_t counterOf(const QOLV_Transport_UDP_Statistics &s, int slot) {
    const uint64_t first[4] = {s.sentMessages, s.sentBytes, s.receivedMessages, s.receivedBytes};
    const uint64_t second[4] = {s.livelinessSentMessages, s.livelinessSentBytes, s.livelinessReceivedMessages,
                                s.livelinessReceivedBytes};
    // Slots 0 to 3 thus mean received bytes, sent bytes, received messages and sent messages;
    // slots 4 to 7 repeat that order. The liveliness traffic has fields of its own and is added
    // in.
    static const int kOfSlot[4] = {3, 1, 2, 0};
    const int k = kOfSlot[slot % 4];
    return first[k] + second[k];
}

// Milliseconds from before to now, rounded, saturated; -1 when negative.
long long periodMs(const ZUVNtpTime &now, long long beforeSec, uint32_t beforeFrac) {
    long long sec = static_cast<long long>(now.sec) - beforeSec;
    uint64_t frac = now.frac;
    // Borrow a second when the fraction would go negative: from 8.5 s to 10.25 s, sec drops from 2
    // to 1 and the fraction becomes 1.25 - 0.5 = 0.75, which gives 1750 ms.
    if (frac < beforeFrac) {
        --sec;
        frac += uint64_t(1) << 32;
    }
    frac -= beforeFrac;
    if (sec < 0) return -1;
    // The fraction is in units of 2^-32 s. Adding 2^31 before the shift rounds to the nearest
    // millisecond, so ms can reach 1000 and carries into total.
    const uint64_t ms = (frac * 1000 + (uint64_t(1) << 31)) >> 32;
    const long long total = sec * 1000 + static_cast<long long>(ms);
    return total > static_cast<long long>(kMaxPeriodMs) ? static_cast<long long>(kMaxPeriodMs) : total;
}

}  // namespace

extern "C" {

DDS_Boolean ZUV_Monitoring_getTransportUtilizationStatistics(ZUV_MonitoringTransportUtilization *group,
                                                             DDS_DomainParticipant *participant,
                                                             DDS_UnsignedLong index) {
    const int slot = slotOf(index);
    DDS_DomainParticipantMonitoringState *state = DDS_DomainParticipant_get_monitoring_state(participant);
    if (slot < 0 || state == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s",
                                 "DDS_DomainParticipantMonitoringState");
        return DDS_BOOLEAN_FALSE;
    }
    ZUVNtpTime now{};
    ZUV_MonitoringGlobals *g = ZUV_MonitoringGlobals_get_instance();
    if (g == nullptr || g->clock == nullptr || !ZUVClock_getTime(g->clock, &now)) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s", "current period");
        return DDS_BOOLEAN_FALSE;
    }
    // Index 33 is slot 4, where the UDPv6 half begins, so this split must agree with slotOf.
    const bool v6 = index >= 33;
    QOLV_Transport_UDP_Statistics statistics{};
    const DDS_ReturnCode_t rc = v6 ? QOLV_Transport_Support_get_udpv6_statistics(participant, &statistics)
                                   : QOLV_Transport_Support_get_udpv4_statistics(participant, &statistics);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "Transport %s Statistics",
                                 v6 ? "UDPv6" : "UDPv4");
        return DDS_BOOLEAN_FALSE;
    }
    const uint64_t value = counterOf(statistics, slot);
    auto &previous = state->utilization[slot];
    // A stored time of zero marks a slot that has not been read yet.
    if (previous.sec == 0 && previous.frac == 0) {
        previous = {static_cast<DDS_LongLong>(now.sec), now.frac, value};
        return DDS_BOOLEAN_FALSE;  // no metric before a second reading
    }
    const long long period = periodMs(now, previous.sec, previous.frac);
    // When the clock went back, the stored reading stays as it was and the next call still
    // measures from it.
    if (period < 0) {
        DDSLog_messageParamString(DDS_LOG_LEVEL_FATAL_ERROR, SUBMODULE, METHOD_NAME, ZUV_LOG_PRECONDITION_FAILURE_s,
                                  "%s", "periodSec < 0");
        return DDS_BOOLEAN_FALSE;
    }
    previous.sec = static_cast<DDS_LongLong>(now.sec);
    previous.frac = now.frac;
    if (period == 0) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE, "%s",
                                 "Period is zero");
        return DDS_BOOLEAN_FALSE;
    }
    const uint64_t count = value - previous.value;
    previous.value = value;
    // A count of 500 over 2000 ms gives 250 per second. A zero period has returned above, so the
    // divisor is positive.
    const float rate = static_cast<float>(static_cast<double>(count) * 1000.0 / static_cast<double>(period));
    *group = ZUV_MonitoringTransportUtilization{static_cast<DDS_UnsignedLong>(period), count, {rate, rate, rate}};
    return DDS_BOOLEAN_TRUE;
}

}  // extern "C"
