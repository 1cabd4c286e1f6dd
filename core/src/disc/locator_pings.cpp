// The pings of a participant to the locators of its remote participants,
// their answers and what becomes of reachability.
#include "disc/locator_pings.h"

#include <algorithm>
#include <cstring>

namespace zuv::disc {

namespace {

// Kind, port and every address octet must agree. Tracking, answers and change detection share this
// test, so an answer counts only if it repeats the locator exactly.
bool isPingTarget(const PRESLocator &a, const PRESLocator &b) {
    return a.kind == b.kind && a.port == b.port && std::memcmp(a.address, b.address, sizeof a.address) == 0;
}

// Compares position by position: the same locators in another order count as a change. The order
// comes from reachableAt, by prefix and then as announced.
bool sameLists(const std::vector<PRESLocator> &a, const std::vector<PRESLocator> &b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), isPingTarget);
}

}  // namespace

LocatorPings::LocatorPings(const LocatorPingSettings &settings, std::shared_ptr<ReachabilitySink> sink)
    : settings_(settings), sink_(std::move(sink)) {}

void LocatorPings::track(const PRESGuid &remoteParticipant, const std::vector<PRESLocator> &locators) {
    std::lock_guard<std::mutex> lock(mutex_);
    Remote &remote = remotes_[mig::prefixOf(remoteParticipant)];
    remote.guid = remoteParticipant;
    std::vector<Target> targets;
    for (const PRESLocator &l : locators) {
        const auto same = [&](const Target &t) { return isPingTarget(t.locator, l); };
        if (std::any_of(targets.begin(), targets.end(), same)) continue;  // announced twice
        const auto known = std::find_if(remote.targets.begin(), remote.targets.end(), same);
        // Copying the whole target keeps its nonces, so an answer still under way to an earlier
        // ping counts, and keeps pinged set, so a repeated announcement causes no extra ping.
        Target t = known != remote.targets.end() ? *known : Target{};
        t.locator = l;
        targets.push_back(t);
    }
    remote.targets = std::move(targets);
}

void LocatorPings::forget(const mig::GuidPrefix &remote) {
    std::lock_guard<std::mutex> lock(mutex_);
    remotes_.erase(remote);
}

bool LocatorPings::answered(const mig::GuidPrefix &from, const PRESLocator &locator, uint32_t nonce, int64_t nowNs) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = remotes_.find(from);
    if (it == remotes_.end()) return false;
    for (Target &t : it->second.targets) {
        if (!t.pinged || !isPingTarget(t.locator, locator)) continue;
        // After a first ping numbered 1, lastNonce is 1 and previousNonce still 0; without the
        // test for 0, an answer carrying 0 would match.
        if (nonce == 0 || (nonce != t.lastNonce && nonce != t.previousNonce)) return false;
        t.answeredOnce = true;
        t.answeredNs = nowNs;
        return true;
    }
    return false;
}

// Takes no lock itself: tick calls it with mutex_ held, and locking the mutex again here would
// deadlock.
std::vector<PRESLocator> LocatorPings::reachableAt(int64_t nowNs) const {
    std::vector<PRESLocator> out;
    for (const auto &[prefix, remote] : remotes_) {
        for (const Target &t : remote.targets) {
            // answeredOnce is needed because answeredNs starts at 0, which is also a valid time.
            // An answer exactly leaseNs old still counts.
            if (t.answeredOnce && nowNs - t.answeredNs <= settings_.leaseNs) out.push_back(t.locator);
        }
    }
    return out;
}

int64_t LocatorPings::tick(int64_t nowNs, std::vector<LocatorPing> *pings,
                           std::optional<std::vector<PRESLocator>> *report) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!started_) {
        started_ = true;
        nextRoundNs_ = nowNs;
        nextCheckNs_ = nowNs + settings_.changeDetectionPeriodNs;
    }
    const bool round = nowNs >= nextRoundNs_;
    // Counted from nowNs, so a late tick does not cause a burst of missed rounds. The minimum of 1
    // keeps the next due time ahead of now when the period is 0.
    if (round) nextRoundNs_ = nowNs + std::max<int64_t>(settings_.assertPeriodNs, 1);
    for (auto &[prefix, remote] : remotes_) {
        // Called with mutex_ held, so the sink must not call back into this object. Locators
        // skipped before their first ping keep pinged false and get it on the first tick after the
        // suspension ends.
        if (sink_->pingSuspended(remote.guid)) continue;
        for (Target &t : remote.targets) {
            if (!round && t.pinged) continue;
            t.pinged = true;
            t.previousNonce = t.lastNonce;
            if (++nonce_ == 0) ++nonce_;  // 0 stands for no ping
            t.lastNonce = nonce_;
            pings->push_back(LocatorPing{prefix, t.locator, t.lastNonce});
        }
    }
    if (nowNs >= nextCheckNs_) {
        nextCheckNs_ = nowNs + std::max<int64_t>(settings_.changeDetectionPeriodNs, 1);
        std::vector<PRESLocator> reachable = reachableAt(nowNs);
        // reported_ starts empty, so a first check that finds nothing reachable reports nothing.
        if (!sameLists(reachable, reported_)) {
            reported_ = reachable;
            *report = std::move(reachable);
        }
    }
    return std::min(nextRoundNs_, nextCheckNs_);
}

}  // namespace zuv::disc
