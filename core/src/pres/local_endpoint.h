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
    void raiseStatus(uint32_t bits) {
        if ((changes_.load(std::memory_order_relaxed) & bits) == bits) return;
        std::lock_guard<std::mutex> lock(statusMutex_);
        publish(changes_.load(std::memory_order_relaxed) | bits);
    }
    void clearStatus(uint32_t bits) {
        if ((changes_.load(std::memory_order_relaxed) & bits) == 0) return;
        std::lock_guard<std::mutex> lock(statusMutex_);
        publish(changes_.load(std::memory_order_relaxed) & ~bits);
    }

    // The incompatible-QoS record (offered for writers, requested for
    // readers: one layout).
    void getIncompatibleQosStatus(PRESOfferedIncompatibleQosStatus *status, bool reset) {
        std::lock_guard<std::mutex> lock(statusMutex_);
        *status = incompatible_;
        if (reset) {
            incompatible_.totalCountChange = 0;
            publish(changes_.load(std::memory_order_relaxed) & ~incompatibleBit());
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
        publish(changes_.load(std::memory_order_relaxed) | incompatibleBit());
    }
    uint32_t incompatibleBit() const {
        return kind_ == Kind::kWriter ? PRES_STATUS_OFFERED_INCOMPATIBLE_QOS : PRES_STATUS_REQUESTED_INCOMPATIBLE_QOS;
    }
    // Under statusMutex_.
    void publish(uint32_t changes) {
        changes_.store(changes, std::memory_order_release);
        if (condition_ != nullptr) PRESStatusCondition_setStatusChanges(condition_, changes, nullptr);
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
