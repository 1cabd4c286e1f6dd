// The liveliness leases a reader holds for its matched writers of other
// processes: each writer is alive while something renews it within its
// lease (what renews it depends on its liveliness kind), and seen not
// alive once the lease runs out, until it is renewed again.  Writers
// whose lease is infinite are not watched: they stay alive while matched.
#ifndef QOLVCORE_PRES_WRITER_LEASES_H
#define QOLVCORE_PRES_WRITER_LEASES_H

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "qolvcore/base_types.h"

namespace zuv::pres {

// What renews a writer's lease.
enum class LeaseRenewal : uint8_t {
    kWrote,                 // it sent a sample
    kHeartbeat,             // it sent a heartbeat
    kAssertedByWriter,      // a heartbeat with the liveliness flag
    kParticipantAutomatic,  // its participant's automatic assertion
    kParticipantManual,     // its participant's manual assertion
};

class WriterLeases {
public:
    // Starts watching the writer, alive from now; false when its lease is
    // infinite (or memory runs out): then it is not watched.
    bool add(const PRESGuid &writer, int32_t livelinessKind, int64_t leaseNs);
    // Stops watching it; whether it was alive (true for one not watched).
    bool remove(const PRESGuid &writer);
    // Renews the writer (or, for a participant's assertions, every writer
    // of the participant the renewal concerns); the writers that were not
    // alive and are again go to revived.
    void renew(const PRESGuid &writer, LeaseRenewal how, std::vector<PRESGuid> *revived);
    // The writers whose lease ran out since the last check go to expired;
    // returns when to look again (INT64_MAX: none watched alive).
    int64_t check(int64_t nowNs, std::vector<PRESGuid> *expired);
    int64_t earliest() const { return earliest_.load(std::memory_order_acquire); }
    bool any() const { return count_.load(std::memory_order_acquire) > 0; }

private:
    struct Lease {
        PRESGuid writer{};
        int32_t kind = 0;
        int64_t leaseNs = 0;
        int64_t expiresNs = 0;
        bool alive = true;
    };
    static bool renews(int32_t kind, LeaseRenewal how);
    void refreshEarliest();  // under mutex_

    mutable std::mutex mutex_;
    std::vector<Lease> leases_;
    std::atomic<int64_t> earliest_{INT64_MAX};
    std::atomic<size_t> count_{0};
};

}  // namespace zuv::pres

#endif
