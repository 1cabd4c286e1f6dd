// A thread waiting for samples that come in a stream (or for the answer
// to what it wrote) reads the UDP socket they come through itself, while
// the socket's receive thread sleeps: one thread, not two, is busy while
// data flows, the receive thread wakes nobody, and the samples' octets
// stay on the processor that takes them.
//
// A socket is read by one thread at a time, through the routine its
// receive thread uses.  The receive thread owns it until a waiting thread
// asks for it; the receive thread then lends it at the end of its next
// burst and sleeps.  The borrower keeps it across its successive waits
// (giving it back and waking the receive thread for every wait would cost
// what it saves) and gives it back before it sleeps or blocks for what
// may come through it, and as it ends.  A borrower that goes elsewhere
// leaves the socket unread: the sleeping receive thread looks every
// kAwayNs and takes the socket back once the borrower did not look at it
// for that long.
#ifndef QOLVCORE_NETIO_DIRECT_SOCKET_H
#define QOLVCORE_NETIO_DIRECT_SOCKET_H

#include <atomic>
#include <cstdint>
#include <memory>

#include "netio/direct_common.h"

namespace zuv::netio {

class DirectSocket {
public:
    // How long a borrower may leave the socket unread.
    static constexpr int64_t kAwayNs = 250'000;

    // read(resource) reads what the socket holds without waiting, hands it
    // on and says how many datagrams; called only by the socket's reader.
    using ReadBurst = int (*)(void *resource);
    DirectSocket(ReadBurst read, void *resource) : read_(read), resource_(resource) {}

    // Waiting threads may ask for it from now on.
    static void open(const std::shared_ptr<DirectSocket> &socket);
    // Nobody reads it through this after return (its receive thread has
    // ended: a socket lent is not taken back by it).
    static void close(const std::shared_ptr<DirectSocket> &socket);

    // ---- the receive thread's side ----
    // Lends the socket when a waiting thread asked for it (true: the
    // receive thread then calls sleepWhileLent).
    bool lendIfAsked();
    bool asked() const { return state_.load(std::memory_order_relaxed) == kAsked; }
    // Sleeps while the socket is lent and running holds; takes it back
    // from a borrower that stays away.
    void sleepWhileLent(const std::atomic<bool> &running);
    // Wakes the receive thread sleeping in sleepWhileLent (to end it).
    void wakeLender();

    // ---- the waiting threads' side (see SocketLook) ----
    // Asks for the socket when nobody did; true when this thread did.
    bool ask(const void *thread);
    // Reads it when lent to thread: the datagrams handed on; -1 when the
    // socket is not (or no more) this thread's.
    int readLent(const void *thread);
    // Gives it back when it is thread's (lent or asked for).
    void giveBack(const void *thread);

private:
    // Who reads: the receive thread (owned, or asked for by a waiting
    // thread) or the borrower.  The receive thread sleeps on this word.
    static constexpr uint32_t kOwned = 0;
    static constexpr uint32_t kAsked = 1;
    static constexpr uint32_t kLent = 2;

    // In the turn: the socket goes back to the receive thread; whether
    // it was lent (the receive thread sleeps and is to be woken).
    bool takeBackInTurn();

    const ReadBurst read_;
    void *const resource_;
    std::atomic<uint32_t> state_{kOwned};
    // The thread that asked for it or borrows it (null: none).
    std::atomic<const void *> borrower_{nullptr};
    // Held by whoever reads while it is lent, and by whoever changes who
    // reads it then.
    ReadTurn turn_;
    std::atomic<bool> closed_{false};
    // Counts the borrower's looks, from which the receive thread tells
    // whether it stays away.
    std::atomic<uint64_t> looks_{0};
};

// The calling thread's look at the process's open sockets.  It lasts
// across the thread's waits until giveBack().
class SocketLook {
public:
    // Whether any socket is open in the process (else a look is pointless).
    static bool anyOpen();
    // Reads the sockets lent to this thread and asks for the others nobody
    // asked for; true when it handed a datagram on.
    static bool take();
    // Gives every socket this thread asked for or borrows back (before
    // it sleeps, or as it ends).
    static void giveBack();
};

}  // namespace zuv::netio

#endif
