// What local writers and readers share: identity, descriptor, status
// changes mirrored on the entity's status condition, and the
// incompatible-QoS record kept by matching.
#ifndef QOLVCORE_PRES_LOCAL_ENDPOINT_H
#define QOLVCORE_PRES_LOCAL_ENDPOINT_H

#include <atomic>
#include <cstdint>
#include <mutex>

#include "pres/engine_common.h"
#include "pres/matching.h"
#include "qolvcore/pres_condition.h"
#include "qolvcore/pres_status.h"

namespace zuv::pres {

class EndpointDirectory;

class LocalEndpoint {
public:
    enum class Kind { kWriter, kReader };

    LocalEndpoint(Kind kind, const PRESGuid &guid, const EndpointDescriptor &descriptor,
                  PRESStatusCondition *condition)
        : kind_(kind), guid_(guid), descriptor_(descriptor), condition_(condition) {}
    virtual ~LocalEndpoint() = default;
    LocalEndpoint(const LocalEndpoint &) = delete;
    LocalEndpoint &operator=(const LocalEndpoint &) = delete;

    Kind kind() const { return kind_; }
    const PRESGuid &guid() const { return guid_; }
    PRESInstanceHandle handle() const { return endpointHandle(guid_); }
    // Read and changed by the directory under its lock.
    const EndpointDescriptor &descriptor() const { return descriptor_; }

    // Status changes not yet read; the status condition follows them.
    uint32_t statusChanges() const { return changes_.load(std::memory_order_acquire); }
    // The condition is told the changes until they stay put, so it ends up
    // with the latest whatever the order of concurrent updates.
    void raiseStatus(uint32_t bits) {
        if ((changes_.load(std::memory_order_relaxed) & bits) == bits) return;
        changes_.fetch_or(bits);
        tellCondition();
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

protected:
    friend class EndpointDirectory;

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
    void tellCondition() {
        if (condition_ == nullptr) return;
        uint32_t told = changes_.load();
        for (;;) {
            PRESStatusCondition_setStatusChanges(condition_, told, nullptr);
            const uint32_t current = changes_.load();
            if (current == told) return;
            told = current;
        }
    }
    // Under statusMutex_ (with the status records it guards).
    void setBitsLocked(uint32_t bits) {
        changes_.fetch_or(bits);
        tellCondition();
    }
    void clearBitsLocked(uint32_t bits) {
        changes_.fetch_and(~bits);
        tellCondition();
    }

    const Kind kind_;
    const PRESGuid guid_;
    EndpointDescriptor descriptor_;
    PRESStatusCondition *const condition_;
    std::mutex statusMutex_;
    std::atomic<uint32_t> changes_{0};
    PRESOfferedIncompatibleQosStatus incompatible_{};
};

}  // namespace zuv::pres

#endif
