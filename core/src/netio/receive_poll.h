// How long a receive thread that found nothing more to read keeps looking
// before it sleeps.  A thread woken through the kernel costs the message a
// scheduler switch (5-15 us here); where what a participant receives
// answers what it sent (a request and its reply, a ping and its pong) the
// next message comes a round trip after the last, and a thread still
// looking finds it with no switch at all, and its sender makes no system
// call to wake it.
//
// The while is learnt from the traffic, one receive thread at a time: the
// gap between two messages with a few sends of the participant between
// them (an exchange, not a stream: a writer that sent a window of samples
// between two acknowledgments, or a reader that acknowledged once in a
// run of samples, teaches nothing), with a margin, at most kLongestNs.  A
// look that finds nothing halves it, so a receiver whose partner went
// quiet soon sleeps at once again; a stream never makes it look at all.
#ifndef QOLVCORE_NETIO_RECEIVE_POLL_H
#define QOLVCORE_NETIO_RECEIVE_POLL_H

#include <atomic>
#include <cstdint>

namespace zuv::netio {

class ReceivePoll {
public:
    // The longest look, and the shortest worth making.  The longest
    // covers an exchange of large samples that both sides seal and open
    // (some 300-600 us between a 64 KiB ping and its pong over loopback,
    // four wake-ups through the kernel on its road when nobody looks); a
    // partner that answers in milliseconds is slept for.
    static constexpr int64_t kLongestNs = 1'000'000;
    static constexpr int64_t kShortestNs = 2'000;
    // Sends between two messages that still make an exchange.
    static constexpr uint64_t kExchangeSendsMax = 4;
    // A processor offered away for longer than this went to a thread that
    // was waiting for one (not only to the one this receiver woke): more
    // threads want to run than there are processors, and a look would
    // only take one from them.  None is made for kContendedPauseNs then.
    static constexpr int64_t kContendedNs = 100'000;
    static constexpr int64_t kContendedPauseNs = 50'000'000;

    // sends: the participant's count of messages sent (null: never looks).
    explicit ReceivePoll(const std::atomic<uint64_t> *sends = nullptr) : sends_(sends) {}

    // Until when (the monotonic clock's nanoseconds) to keep looking, the
    // receiver having found nothing at nowNs; 0: sleep now.
    int64_t lookUntil(int64_t nowNs) const;
    // A message came at nowNs (found looking or after a sleep).
    void noteArrival(int64_t nowNs);
    // A look ran out with nothing found.
    void noteMissed();
    // Others wanted the processor while it looked (at nowNs).
    void noteContended(int64_t nowNs);
    int64_t budgetNs() const { return budgetNs_; }

    // Calls found() until it is true, running is cleared or the look's time
    // is up (then counted as missed); true when found.  Between calls the
    // processor is offered to the other threads that want it: the thread
    // this receiver just woke was likely placed on it.
    template <typename Found>
    bool look(Found found, const std::atomic<bool> &running) {
        int64_t last = nowNs();
        const int64_t until = lookUntil(last);
        if (until == 0) return false;
        while (running.load(std::memory_order_relaxed)) {
            if (found()) return true;
            const int64_t now = nowNs();
            if (now - last > kContendedNs) {
                noteContended(now);
                return false;
            }
            if (now >= until) break;
            last = now;
            offerProcessor();
        }
        noteMissed();
        return false;
    }

    // The clock looks are timed by (monotonic nanoseconds).
    static int64_t nowNs();

private:
    static void offerProcessor();

    const std::atomic<uint64_t> *sends_;
    int64_t budgetNs_ = 0;
    int64_t lastArrivalNs_ = 0;
    uint64_t sendsAtLastArrival_ = 0;
    int64_t contendedUntilNs_ = 0;
};

}  // namespace zuv::netio

#endif
