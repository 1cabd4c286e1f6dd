// A thread that wrote a sample and then waits in a wait set is most often
// waiting for the answer to it (a request's reply, a ping's pong).  A
// waiter that sleeps in the kernel costs that answer a wake-up through
// the kernel and a scheduler switch (5-15 us here), on top of the
// receive thread's own; a waiter still looking at the wait set's wake
// word takes it from the receive thread at the cost of a cache line, and
// the receive thread makes no system call to wake it.  So a wait that
// follows a write of the same thread looks for a while before it sleeps:
// the while is learnt as the receive threads learn theirs (see
// netio/receive_poll.h), from the gap between the waits that brought
// something, with a few of the thread's writes between them.  A thread
// that only reads, or one that writes a stream, never looks.
#ifndef QOLVCORE_PRES_ANSWER_LOOK_H
#define QOLVCORE_PRES_ANSWER_LOOK_H

#include <atomic>
#include <cstdint>

#include "netio/receive_poll.h"

namespace zuv::pres {

// The writes the calling thread has made so far (the write road counts
// them; only this thread changes its count).
inline std::atomic<uint64_t> &writesOfThisThread() {
    thread_local std::atomic<uint64_t> writes{0};
    return writes;
}

inline void noteWriteOfThisThread() {
    std::atomic<uint64_t> &writes = writesOfThisThread();
    writes.store(writes.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

// A wait set's look, kept for the thread that waits on it (another thread
// waiting starts learning afresh).  Used under the wait set's lock by its
// waiting thread only, the look itself without it.
class AnswerLook {
public:
    // Whether the calling thread should look now: it wrote since the last
    // wait that brought something, and the learnt while is not over.
    bool worthLooking() {
        adoptCallingThread();
        if (writes_->load(std::memory_order_relaxed) == writesAtLastArrival_) return false;
        return poll_.lookUntil(netio::ReceivePoll::nowNs()) != 0;
    }
    // The wait brought something.
    void noteArrival() {
        adoptCallingThread();
        poll_.noteArrival(netio::ReceivePoll::nowNs());
        writesAtLastArrival_ = writes_->load(std::memory_order_relaxed);
    }
    // Calls changed() until it is true or the look's while is over.
    template <typename Changed>
    bool look(Changed changed) {
        static const std::atomic<bool> kLooking{true};
        return poll_.look(changed, kLooking);
    }
    int64_t budgetNs() const { return poll_.budgetNs(); }

private:
    void adoptCallingThread() {
        std::atomic<uint64_t> *writes = &writesOfThisThread();
        if (writes == writes_) return;
        writes_ = writes;
        poll_ = netio::ReceivePoll(writes);
        writesAtLastArrival_ = writes->load(std::memory_order_relaxed);
    }

    std::atomic<uint64_t> *writes_ = nullptr;
    uint64_t writesAtLastArrival_ = 0;
    netio::ReceivePoll poll_;
};

}  // namespace zuv::pres

#endif
