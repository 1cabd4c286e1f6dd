// Defaults of the core's participant, service and discovery records, and
// the locator-list helpers.
#include <cstring>

#include "qolvcore/disc_property.h"
#include "qolvcore/ntp_time.h"
#include "qolvcore/pres_participant_property.h"

extern "C" {

// Gives property records their starting values and puts locator lists in an order. The getDefault
// functions wipe the whole record and then set the fields whose default is not zero, so they must
// run before the caller's own settings, the partition buffer included. The pointers must not be
// null.
const PRESLocatorQosPolicy REDUCED_LOCATOR_QOS_POLICY_DEFAULT = {};

// Compares the counts first, so one locator sorts before two whatever they hold; then the first
// differing kind, port or address decides.
int PRESLocatorQosPolicy_compare(const PRESLocatorQosPolicy *left, const PRESLocatorQosPolicy *right) {
    if (left->count != right->count) {
        return left->count < right->count ? -1 : 1;
    }
    // The second bound keeps the loop inside the array when count exceeds its capacity; entries
    // beyond it are not compared.
    for (int32_t i = 0; i < left->count && i < PRES_LOCATOR_LIST_MAX; ++i) {
        const PRESLocator &a = left->locator[i];
        const PRESLocator &b = right->locator[i];
        if (a.kind != b.kind) return a.kind < b.kind ? -1 : 1;
        if (a.port != b.port) return a.port < b.port ? -1 : 1;
        const int c = std::memcmp(a.address, b.address, sizeof a.address);
        if (c != 0) return c < 0 ? -1 : 1;
    }
    return 0;
}

void PRESParticipantProperty_getDefault(PRESParticipantProperty *self) {
    std::memset(static_cast<void *>(self), 0, sizeof *self);
    self->presentation.asynchronousPublisherSampleLimit = 128;
    self->presentation.locatorReachabilityLeaseDuration = ZUVNtpTime ZUV_NTP_TIME_INFINITE_INITIALIZER;
}

// Stores the caller's pointer without copying, so the buffer must live as long as the record uses
// it. A null buffer forces the capacity to 0 whatever size says.
void PRESParticipantProperty_setPartitionBuffer(PRESParticipantProperty *self, char *buffer, uint32_t size) {
    self->partition.name = buffer;
    self->partition.maximumLength = buffer != nullptr ? size : 0;
    self->partition.length = 0;
    // A buffer of size 0 has no room even for the terminator, so it is not touched.
    if (buffer != nullptr && size > 0) {
        buffer[0] = '\0';
    }
}

void PRESServiceProperty_getDefault(PRESServiceProperty *self) {
    std::memset(static_cast<void *>(self), 0, sizeof *self);
}

void DISCPluginManagerProperty_getDefault(DISCPluginManagerProperty *self) {
    std::memset(static_cast<void *>(self), 0, sizeof *self);
    // Set after the memset, which would otherwise leave 0 here.
    self->endpointPluginRedundancyLevel = -1;
    self->enableEndpointDiscovery = 1;
}

void DISCSimpleParticipantDiscoveryPluginProperty_getDefault(DISCSimpleParticipantDiscoveryPluginProperty *self) {
    std::memset(static_cast<void *>(self), 0, sizeof *self);
    self->base.dnsTrackerPollingPeriod = ZUVNtpTime ZUV_NTP_TIME_INFINITE_INITIALIZER;
}

void DISCSimpleParticipantDiscoveryPlugin2Property_getDefault(DISCSimpleParticipantDiscoveryPlugin2Property *self) {
    std::memset(static_cast<void *>(self), 0, sizeof *self);
    self->base.dnsTrackerPollingPeriod = ZUVNtpTime ZUV_NTP_TIME_INFINITE_INITIALIZER;
}

void DISCSimpleEndpointDiscoveryPluginProperty_getDefault(DISCSimpleEndpointDiscoveryPluginProperty *self) {
    std::memset(static_cast<void *>(self), 0, sizeof *self);
}

}  // extern "C"
