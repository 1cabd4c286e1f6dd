// What local writers and readers share: identity, descriptor, status
// changes mirrored on the entity's status condition, and the
// incompatible-QoS record kept by matching.
#ifndef QOLVCORE_PRES_LOCAL_ENDPOINT_H
#define QOLVCORE_PRES_LOCAL_ENDPOINT_H

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "pres/condition_watch.h"
#include "pres/engine_common.h"
#include "pres/matching.h"
#include "pres/payload_crypto.h"
#include "qolvcore/pres_condition.h"
#include "qolvcore/pres_monitoring.h"
#include "qolvcore/pres_status.h"

namespace zuv::pres {

class EndpointDirectory;
struct PsEndpoint;

// Told when status bits a listener may want become changed (interest
// below); it queues them for the participant's listener thread.
struct StatusNotifier {
    void (*raised)(void *context, uint32_t bits) = nullptr;
    void *context = nullptr;
};

// Deadlines per instance: each instance written (or received) must see
// its next sample within the period; the listener thread checks them.
class DeadlineTracker {
public:
    static int64_t clockNs() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    bool active() const { return periodNs_.load(std::memory_order_relaxed) != INT64_MAX; }
    // INT64_MAX: no deadline (instances are forgotten).
    void setPeriod(int64_t periodNs);
    // The instance had a sample now; true when the tracker had nothing to
    // wait for before (the checker must look at it).
    bool touch(const KeyHash &key);
    void forget(const KeyHash &key);
    // Counts, for each instance past its deadline, one miss into missed
    // and its key into last; returns the next time to look (INT64_MAX:
    // none).
    int64_t check(int64_t nowNs, int32_t *missed, KeyHash *last);
    int64_t earliest() const { return earliest_.load(std::memory_order_acquire); }
    bool empty() {
        std::lock_guard<std::mutex> lock(mutex_);
        return next_.empty();
    }

private:
    struct Hash {
        size_t operator()(const KeyHash &k) const { return size_t(k.mix()); }
    };
    std::atomic<int64_t> periodNs_{INT64_MAX};
    std::atomic<int64_t> earliest_{INT64_MAX};
    std::mutex mutex_;
    std::unordered_map<KeyHash, int64_t, Hash> next_;
};

class LocalEndpoint {
public:
    enum class Kind { kWriter, kReader };

    LocalEndpoint(Kind kind, const PRESGuid &guid, const EndpointDescriptor &descriptor, PRESStatusCondition *condition)
        : kind_(kind), guid_(guid), descriptor_(descriptor), condition_(condition) {
        initializeStatuses();
        conditionObserved_ = watchStatusCondition(condition_, &LocalEndpoint::changesOf, this);
    }
    virtual ~LocalEndpoint() = default;
    LocalEndpoint(const LocalEndpoint &) = delete;
    LocalEndpoint &operator=(const LocalEndpoint &) = delete;

    Kind kind() const { return kind_; }
    const PRESGuid &guid() const { return guid_; }
    PRESInstanceHandle handle() const { return endpointHandle(guid_); }
    // Read and changed by the directory under its lock.
    const EndpointDescriptor &descriptor() const { return descriptor_; }
    // The entity this engine works for, so that what only the entity holds
    // is found from the engine directly; set once, before the engine joins
    // its directory (null for an engine made on its own).
    void setOwner(PsEndpoint *owner) { owner_ = owner; }
    PsEndpoint *owner() const { return owner_; }
    // Changes of the endpoint the domain was told of (announcements after
    // its first).
    void noteAnnounced() { announced_.fetch_add(1, std::memory_order_relaxed); }
    uint64_t announcedChanges() const { return announced_.load(std::memory_order_relaxed); }

    // Status changes not yet read; the status condition follows them.
    uint32_t statusChanges() const { return changes_.load(std::memory_order_acquire); }
    // The condition is told the changes until they stay put, so it ends up
    // with the latest whatever the order of concurrent updates.
    void raiseStatus(uint32_t bits) {
        tellMonitoring(bits);
        if ((changes_.load(std::memory_order_relaxed) & bits) == bits) return;
        const uint32_t before = changes_.fetch_or(bits);
        tellCondition();
        notify(bits & ~before);
    }
    void clearStatus(uint32_t bits) {
        if ((changes_.load(std::memory_order_relaxed) & bits) == 0) return;
        changes_.fetch_and(~bits);
        tellCondition();
    }

    // The incompatible-QoS record (offered for writers, requested for
    // readers: one layout).
    void getIncompatibleQosStatus(PRESOfferedIncompatibleQosStatus *status, bool reset) {
        std::lock_guard<std::mutex> lock(statusMutex_);
        *status = incompatible_;
        if (reset) {
            incompatible_.totalCountChange = 0;
            clearBitsLocked(incompatibleBit());
        }
    }
    void getIncompatibleQosStatus(PRESRequestedIncompatibleQosStatus *status, bool reset) {
        PRESOfferedIncompatibleQosStatus s;
        getIncompatibleQosStatus(&s, reset);
        static_assert(sizeof s == sizeof *status, "one layout");
        std::memcpy(status, &s, sizeof s);
    }

    // ---- Listener support ----
    // The statuses some listener (the endpoint's, its group's or the
    // participant's) takes; only those reach the notifier.
    void setNotifier(const StatusNotifier &notifier) {
        std::lock_guard<std::mutex> lock(statusMutex_);
        notifier_ = notifier;
    }
    void setInterest(uint32_t bits) { interest_.store(bits, std::memory_order_release); }
    uint32_t interest() const { return interest_.load(std::memory_order_acquire); }
    // Tells the notifier again about changed statuses it takes (after a
    // listener was installed).
    void renotify() { notify(statusChanges()); }

    // The listener thread's timers: when to look next (INT64_MAX: never)
    // and the look itself, which returns the next time.
    virtual int64_t nextTimer() const { return deadlines_.earliest(); }
    virtual int64_t runTimers(int64_t nowNs, uint32_t handleKind) { return checkDeadlines(nowNs, handleKind); }

    DeadlineTracker &deadlines() { return deadlines_; }
    // An instance had a sample (data: its deadline starts again; other
    // kinds: it is no longer watched).
    void noteInstanceSample(const KeyHash &key, bool data) {
        if (!deadlines_.active()) return;
        if (!data) {
            deadlines_.forget(key);
        } else if (deadlines_.touch(key) && notifier_.raised != nullptr) {
            notifier_.raised(notifier_.context, kDeadlineArmed);
        }
    }
    // What the notifier is told when deadlines need watching.
    static constexpr uint32_t kDeadlineArmed = 0x40000000u;
    // Marks statuses told for process monitoring only (every change of
    // them, whether or not a listener takes them).
    static constexpr uint32_t kMonitorEvent = 0x20000000u;
    static constexpr uint32_t kMonitoredWriterStatuses =
        PRES_STATUS_LIVELINESS_LOST | PRES_STATUS_OFFERED_DEADLINE_MISSED | PRES_STATUS_OFFERED_INCOMPATIBLE_QOS |
        PRES_STATUS_PUBLICATION_MATCHED | PRES_STATUS_RELIABLE_READER_ACTIVITY_CHANGED;
    static constexpr uint32_t kMonitoredReaderStatuses =
        PRES_STATUS_SAMPLE_REJECTED | PRES_STATUS_LIVELINESS_CHANGED | PRES_STATUS_REQUESTED_DEADLINE_MISSED |
        PRES_STATUS_REQUESTED_INCOMPATIBLE_QOS | PRES_STATUS_SAMPLE_LOST | PRES_STATUS_SUBSCRIPTION_MATCHED;
    void noteTimerArmed() {
        if (notifier_.raised != nullptr) notifier_.raised(notifier_.context, kDeadlineArmed);
    }
    // Counts the misses the tracker finds; returns when to look again.
    int64_t checkDeadlines(int64_t nowNs, uint32_t handleKind);

    // ---- Statuses kept here (statusMutex_) ----
    // Writers: liveliness lost, offered deadline missed, reliable reader
    // activity (liveliness), reliable cache, service requests.  Readers:
    // requested deadline missed (deadline), writers' liveliness.
    void getLivelinessLost(PRESLivelinessLostStatus *status, bool reset);
    void setLivelinessLost(const PRESLivelinessLostStatus &status);
    void getDeadlineMissed(PRESOfferedDeadlineMissedStatus *status, bool reset);
    void setDeadlineMissed(const PRESOfferedDeadlineMissedStatus &status);
    void getLiveliness(PRESLivelinessChangedStatus *status, bool reset);
    void setLiveliness(const PRESLivelinessChangedStatus &status);
    void getReliableQueue(PRESPublicationReliableQueueStatus *status, bool reset);
    void setReliableQueue(const PRESPublicationReliableQueueStatus &status);
    void getServiceRequest(PRESServiceRequestAcceptedStatus *status, bool reset);
    void setServiceRequest(const PRESServiceRequestAcceptedStatus &status);
    // A request of the service was accepted (its instance handle).
    void noteServiceRequestAccepted(const PRESInstanceHandle &request, int32_t serviceId);
    void setIncompatibleQos(const PRESOfferedIncompatibleQosStatus &status);
    // A matched peer became alive (+1) or went (-1): the liveliness (for
    // readers) or reader activity (for writers) status.
    void notePeerLiveliness(const PRESGuid &peer, int delta) { notePeerLiveliness(peer, delta, 0); }
    void notePeerLiveliness(const PRESGuid &peer, int aliveDelta, int notAliveDelta);
    uint32_t deadlineBit() const {
        return kind_ == Kind::kWriter ? PRES_STATUS_OFFERED_DEADLINE_MISSED : PRES_STATUS_REQUESTED_DEADLINE_MISSED;
    }
    uint32_t livelinessBit() const {
        return kind_ == Kind::kWriter ? PRES_STATUS_RELIABLE_READER_ACTIVITY_CHANGED : PRES_STATUS_LIVELINESS_CHANGED;
    }
    // A payload-protected endpoint's protection: set before it is enabled,
    // kept for its life (null: samples travel as serialized).
    virtual void setPayloadCrypto(std::shared_ptr<PayloadCrypto> crypto) { payloadCrypto_ = std::move(crypto); }
    PayloadCrypto *payloadCrypto() const { return payloadCrypto_.get(); }

protected:
    friend class EndpointDirectory;

    std::shared_ptr<PayloadCrypto> payloadCrypto_;

    void initializeStatuses();
    void notify(uint32_t fresh) {
        if (fresh == 0) return;
        const uint32_t wanted = fresh & interest_.load(std::memory_order_acquire);
        if (wanted != 0 && notifier_.raised != nullptr) notifier_.raised(notifier_.context, wanted);
    }
    // Tells the notifier of events that are not statuses (the caller knows
    // a listener takes them).
    void tellNotifier(uint32_t bits) {
        if (notifier_.raised != nullptr) notifier_.raised(notifier_.context, bits);
    }
    // Monitoring reads the records later on the listener thread, so only
    // the bits go out from here (often under statusMutex_).
    void tellMonitoring(uint32_t bits) {
        const uint32_t monitored =
            bits & (kind_ == Kind::kWriter ? kMonitoredWriterStatuses : kMonitoredReaderStatuses);
        if (monitored == 0 || notifier_.raised == nullptr || PRESMonitoring_getPushEventMetricFunction() == nullptr) {
            return;
        }
        notifier_.raised(notifier_.context, monitored | kMonitorEvent);
    }
    // Raises bits whose record changed (under statusMutex_).
    void raiseLocked(uint32_t bits) {
        tellMonitoring(bits);
        const uint32_t before = changes_.fetch_or(bits);
        tellCondition();
        notify(bits & ~before);
    }

    void noteIncompatible(int32_t policyId) {
        std::lock_guard<std::mutex> lock(statusMutex_);
        ++incompatible_.totalCount;
        ++incompatible_.totalCountChange;
        incompatible_.lastPolicyId = policyId;
        const int slot = PRESQosPolicyId_getIncompatibleSlot(policyId);
        if (slot >= 0) {
            incompatible_.policies[slot].policyId = uint32_t(policyId);
            ++incompatible_.policies[slot].count;
        }
        setBitsLocked(incompatibleBit());
    }
    uint32_t incompatibleBit() const {
        return kind_ == Kind::kWriter ? PRES_STATUS_OFFERED_INCOMPATIBLE_QOS : PRES_STATUS_REQUESTED_INCOMPATIBLE_QOS;
    }
    // Only a condition something looks at is told (see condition_watch.h);
    // the flag is read after the change was made, in the same order the
    // first look sets it and then reads the changes.
    void tellCondition() {
        if (condition_ == nullptr || !conditionObserved_->load()) return;
        uint32_t told = changes_.load();
        for (;;) {
            (void)PRESStatusCondition_setStatusChanges(condition_, told, nullptr);
            const uint32_t current = changes_.load();
            if (current == told) return;
            told = current;
        }
    }
    // Under statusMutex_ (with the status records it guards).
    void setBitsLocked(uint32_t bits) { raiseLocked(bits); }
    void clearBitsLocked(uint32_t bits) {
        changes_.fetch_and(~bits);
        tellCondition();
    }

    const Kind kind_;
    const PRESGuid guid_;
    EndpointDescriptor descriptor_;
    PsEndpoint *owner_ = nullptr;
    PRESStatusCondition *const condition_;
    const std::atomic<bool> *conditionObserved_ = nullptr;
    static uint32_t changesOf(const void *self) { return static_cast<const LocalEndpoint *>(self)->statusChanges(); }
    std::mutex statusMutex_;
    std::atomic<uint32_t> changes_{0};
    std::atomic<uint32_t> interest_{0};
    std::atomic<uint64_t> announced_{0};
    StatusNotifier notifier_;
    DeadlineTracker deadlines_;
    PRESOfferedIncompatibleQosStatus incompatible_{};
    PRESLivelinessLostStatus livelinessLost_{};
    PRESOfferedDeadlineMissedStatus deadlineMissed_{};
    PRESLivelinessChangedStatus liveliness_{};
    PRESPublicationReliableQueueStatus reliableQueue_{};
    PRESServiceRequestAcceptedStatus serviceRequest_{};
};

}  // namespace zuv::pres

#endif
