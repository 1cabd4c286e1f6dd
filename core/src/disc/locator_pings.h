// Which locators of the remote participants answer this participant's
// pings.  Each assert period every unicast locator of every remote
// participant of this vendor gets a ping with a number of its own; the
// remote participant answers it (to this participant's metatraffic
// locator) with the number and the locator.  A locator that answered
// within the lease is reachable.  Each change-detection period the
// reachable locators are compared with those last reported, and a change
// is reported to the participant's locator-ping channel.
//
// Time is given by the caller (steady nanoseconds), so the rules can be
// followed step by step.
#ifndef QOLVCORE_DISC_LOCATOR_PINGS_H
#define QOLVCORE_DISC_LOCATOR_PINGS_H

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "mig/rtps_wire.h"
#include "qolvcore/base_types.h"

namespace zuv::disc {

struct LocatorPingSettings {
    int64_t assertPeriodNs = 20'000'000'000;
    int64_t leaseNs = INT64_MAX / 4;
    int64_t changeDetectionPeriodNs = 60'000'000'000;
};

// Where what the pings find goes: the participant's locator-ping channel.
class ReachabilitySink {
public:
    virtual ~ReachabilitySink() = default;
    // Pings to the remote participant (its GUID prefix) are held back.
    virtual bool pingSuspended(const PRESGuid &remoteParticipant) = 0;
    // The locators now reachable, by remote participant, each as announced.
    virtual void report(const std::vector<PRESLocator> &reachable) = 0;
};

// A ping to send: to the locator, naming the remote participant.
struct LocatorPing {
    mig::GuidPrefix remote{};
    PRESLocator locator{};
    uint32_t nonce = 0;
};

class LocatorPings {
public:
    LocatorPings(const LocatorPingSettings &settings, std::shared_ptr<ReachabilitySink> sink);

    // The locators of the remote participant to ping, replacing those
    // known (a locator still announced keeps its last answer).
    void track(const PRESGuid &remoteParticipant, const std::vector<PRESLocator> &locators);
    void forget(const mig::GuidPrefix &remote);
    // An answer counts when it comes from the remote participant pinged
    // and repeats the locator and the number of one of the last two pings
    // sent there; false otherwise.
    bool answered(const mig::GuidPrefix &from, const PRESLocator &locator, uint32_t nonce, int64_t nowNs);
    // The work due at nowNs: the pings to send (each locator once an
    // assert period, a locator never pinged at once) and, when the
    // reachable locators changed, the report.  The time it is due next.
    int64_t tick(int64_t nowNs, std::vector<LocatorPing> *pings, std::optional<std::vector<PRESLocator>> *report);

    ReachabilitySink &sink() { return *sink_; }

private:
    struct Target {
        PRESLocator locator{};
        bool pinged = false;
        uint32_t lastNonce = 0;
        uint32_t previousNonce = 0;
        bool answeredOnce = false;
        int64_t answeredNs = 0;
    };
    struct Remote {
        PRESGuid guid{};
        std::vector<Target> targets;
    };
    std::vector<PRESLocator> reachableAt(int64_t nowNs) const;

    const LocatorPingSettings settings_;
    const std::shared_ptr<ReachabilitySink> sink_;
    mutable std::mutex mutex_;  // what follows
    std::map<mig::GuidPrefix, Remote> remotes_;
    std::vector<PRESLocator> reported_;
    uint32_t nonce_ = 0;
    bool started_ = false;
    int64_t nextRoundNs_ = 0;
    int64_t nextCheckNs_ = 0;
};

}  // namespace zuv::disc

#endif
