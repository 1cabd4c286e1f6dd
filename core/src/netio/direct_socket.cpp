// Sockets lent to waiting threads (see direct_socket.h).
#include "netio/direct_socket.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

#include "netio/receive_poll.h"
#include "osapi/word_sleep.h"

namespace zuv::netio {

namespace {

// Never deleted, so a thread still looking while the process exits does not find the set
// destroyed.
OpenSet<DirectSocket> &openSockets() {
    static OpenSet<DirectSocket> *open = new OpenSet<DirectSocket>();  // lives for the process
    return *open;
}

// A thread's look: the sockets it knows of, and whether it asked for or
// borrows any.  Its end gives them back.
struct ThreadLook {
    ~ThreadLook() { giveBackAll(); }

    // The count of changes is compared without the mutex, so a look at an unchanged set takes no
    // lock. After a copy the count is read again under the mutex, so that it belongs to exactly
    // that list. A socket dropped from the copy needs no giving back here: close() takes it back
    // itself.
    void refresh() {
        OpenSet<DirectSocket> &open = openSockets();
        const uint64_t changes = open.changes.load(std::memory_order_acquire);
        if (changes == seenChanges) return;
        std::lock_guard<std::mutex> lock(open.mutex);
        known = open.receivers;
        seenChanges = open.changes.load(std::memory_order_relaxed);
    }
    void giveBackAll() {
        if (!holds) return;
        holds = false;
        for (const auto &socket : known) socket->giveBack(this);
    }

    std::vector<std::shared_ptr<DirectSocket>> known;
    // Differs from the set's starting count of 0, so the first refresh copies the list.
    uint64_t seenChanges = ~uint64_t(0);
    bool holds = false;
};

// The address of this object is also the thread's identity as a borrower.
ThreadLook &threadLook() {
    thread_local ThreadLook look;
    return look;
}

}  // namespace

void DirectSocket::open(const std::shared_ptr<DirectSocket> &socket) { openSockets().add(socket); }

void DirectSocket::close(const std::shared_ptr<DirectSocket> &socket) {
    if (!openSockets().remove(socket)) return;
    // A borrower in the middle of a burst ends it; none reads after this.
    socket->turn_.take();
    // Set within the turn: a thread whose copy still lists the socket sees it in readLent() once
    // it has the turn, and does not read.
    socket->closed_.store(true, std::memory_order_relaxed);
    socket->takeBackInTurn();
    socket->turn_.give();
}

// The caller holds the turn. False when the socket was only asked for, as then no lender sleeps.
bool DirectSocket::takeBackInTurn() {
    const bool lent = state_.exchange(kOwned, std::memory_order_acq_rel) == kLent;
    borrower_.store(nullptr, std::memory_order_relaxed);
    return lent;
}

// The exchange fails if the asker withdrew after the load, and the socket stays owned.
bool DirectSocket::lendIfAsked() {
    uint32_t asked = kAsked;
    return state_.load(std::memory_order_relaxed) == kAsked &&
           state_.compare_exchange_strong(asked, kLent, std::memory_order_acq_rel, std::memory_order_relaxed);
}

// A look is noticed only on waking, and the time away counts from there. A look just after a sleep
// begins is seen about one kAwayNs later, so the socket is taken back after nearly two.
void DirectSocket::sleepWhileLent(const std::atomic<bool> &running) {
    uint64_t seenLooks = looks_.load(std::memory_order_relaxed);
    int64_t lookedAt = ReceivePoll::nowNs();
    while (running.load(std::memory_order_acquire) && state_.load(std::memory_order_acquire) == kLent) {
        osapi::word::sleep(state_, kLent, osapi::word::Clock::now() + std::chrono::nanoseconds(kAwayNs));
        const int64_t now = ReceivePoll::nowNs();
        const uint64_t looks = looks_.load(std::memory_order_relaxed);
        if (looks != seenLooks) {
            seenLooks = looks;
            lookedAt = now;
        } else if (now - lookedAt >= kAwayNs) {
            // The borrower went elsewhere: what comes is read here again.
            turn_.take();
            takeBackInTurn();
            turn_.give();
        }
    }
}

void DirectSocket::wakeLender() { osapi::word::wake(state_, 1); }

// True when the thread has already asked or borrows, so it may be repeated at every look.
bool DirectSocket::ask(const void *thread) {
    if (closed_.load(std::memory_order_relaxed)) return false;
    const void *borrower = borrower_.load(std::memory_order_relaxed);
    if (borrower == thread) return true;
    if (borrower != nullptr || state_.load(std::memory_order_relaxed) != kOwned) return false;
    if (!borrower_.compare_exchange_strong(borrower, thread, std::memory_order_acq_rel)) return false;
    // Only the thread that set itself as borrower moves it from owned.
    state_.store(kAsked, std::memory_order_release);
    return true;
}

// Returns -1 when the socket is not lent to this thread, 0 when it is but nothing was handed on,
// else the number handed on.
int DirectSocket::readLent(const void *thread) {
    if (state_.load(std::memory_order_relaxed) != kLent || borrower_.load(std::memory_order_relaxed) != thread) {
        return -1;
    }
    // Counted before the turn is tried, so a look that finds it busy still shows the borrower is
    // present.
    looks_.store(looks_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    // The receive thread taking it back waits for the burst read here.
    if (!turn_.tryTake()) return 0;
    int handed = -1;
    // Checked again in the turn, since the socket may have been closed or taken back meanwhile.
    if (!closed_.load(std::memory_order_relaxed) && state_.load(std::memory_order_acquire) == kLent &&
        borrower_.load(std::memory_order_relaxed) == thread) {
        handed = std::max(read_(resource_), 0);
    }
    turn_.give();
    return handed;
}

// The second check of the borrower, in the turn, keeps a late call from ending another thread's
// loan.
void DirectSocket::giveBack(const void *thread) {
    if (borrower_.load(std::memory_order_relaxed) != thread) return;
    turn_.take();
    const bool lent = borrower_.load(std::memory_order_relaxed) == thread && takeBackInTurn();
    turn_.give();
    if (lent) wakeLender();
}

bool SocketLook::anyOpen() { return openSockets().any(); }

bool SocketLook::take() {
    ThreadLook &look = threadLook();
    look.refresh();
    bool handed = false;
    for (const auto &socket : look.known) {
        const int n = socket->readLent(&look);
        if (n > 0) handed = true;
        // A first look usually only asks (-1, then ask); a later one reads, once the socket is
        // lent.
        if (n >= 0 || socket->ask(&look)) look.holds = true;
    }
    return handed;
}

void SocketLook::giveBack() { threadLook().giveBackAll(); }

}  // namespace zuv::netio
