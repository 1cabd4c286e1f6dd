// A thread that takes a stream of samples reads the sockets they come
// through itself while it waits (see netio/direct_socket.h).  Before it
// sleeps it gives them back, which wakes their receive threads, and the
// next sample then wakes it through the kernel again: a sleep between two
// samples of a fast stream costs both threads a system call and a switch.
// So a wait looks for the next datagram for as long as the stream's gap,
// learnt from the last two waits that brought something (with half again
// as margin), and sleeps at once when the gap is longer than kLongestNs
// (a slower stream: the look would cost the processor more than the
// sleep and the wake-up it saves, and take it from the other processes
// of a host that many readers share) or when a look just found nothing
// (a stream that stopped).
#ifndef QOLVCORE_PRES_STREAM_LOOK_H
#define QOLVCORE_PRES_STREAM_LOOK_H

#include <algorithm>
#include <cstdint>

namespace zuv::pres {

// Used under the wait set's lock by its waiting thread.
class StreamLook {
public:
    static constexpr int64_t kLongestNs = 50'000;
    // A look shorter than this ends before the kernel would have woken
    // the thread.
    static constexpr int64_t kShortestNs = 20'000;

    // Until when (the monotonic clock's nanoseconds) to look at nowNs; 0:
    // sleep now.
    int64_t lookUntil(int64_t nowNs) const {
        if (budgetNs_ == 0) return 0;
        const int64_t until = lastArrivalNs_ + budgetNs_;
        return until > nowNs ? until : 0;
    }
    // A wait brought something at nowNs.
    void noteArrival(int64_t nowNs) {
        const int64_t gap = nowNs - lastArrivalNs_;
        budgetNs_ = lastArrivalNs_ != 0 && gap <= kLongestNs ? std::clamp(gap + gap / 2, kShortestNs, kLongestNs) : 0;
        lastArrivalNs_ = nowNs;
    }
    // Whether the next wait will look (if nothing is there already).
    bool looksNext() const { return budgetNs_ != 0; }
    // A look ran out with nothing found.
    void noteMissed() { budgetNs_ = 0; }

private:
    int64_t budgetNs_ = 0;
    int64_t lastArrivalNs_ = 0;
};

}  // namespace zuv::pres

#endif
