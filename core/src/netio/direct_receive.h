// A thread that wrote and now waits for the answer takes that answer from
// the shared-memory queue itself, rather than waiting for the queue's
// receive thread to take it and then wake it: a hand-off between two
// threads (a cache line or a kernel wake-up each way, and the sample's
// octets moved to another processor) is saved on every message of an
// exchange.
//
// Each queue's messages are taken by one thread at a time (its turn), in
// order, through the routine its receive thread uses: the messages go
// through the same parser, reader caches and locks whoever takes them,
// and listeners still run where the participant runs them.  While a
// thread looks at the queues of its process, their receive threads sleep
// and senders do not wake them; the last thread to stop looking wakes a
// receive thread whose queue still holds a message.
#ifndef QOLVCORE_NETIO_DIRECT_RECEIVE_H
#define QOLVCORE_NETIO_DIRECT_RECEIVE_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "netio/direct_common.h"
#include "netio/shmem_queue.h"
#include "netio/udp_socket.h"

namespace zuv::netio {

// One queue and how its messages are handed on; made by its receiver and
// shared with the threads looking at it.
class DirectQueue {
public:
    DirectQueue(ShmemQueue &queue, const ReceiveRoutine &routine, const PRESLocator &source)
        : queue_(queue), routine_(routine), source_(source) {}

    // Waiting threads may take its messages from now on.
    static void open(const std::shared_ptr<DirectQueue> &direct);
    // No waiting thread takes any after this returns; the receive thread
    // has stopped already (its turn is never given back).
    static void close(const std::shared_ptr<DirectQueue> &direct);

    // The receive thread's turn: waits while a looking thread ends a burst.
    void beginTurn() { turn_.take(); }
    void endTurn() { turn_.give(); }

    // Takes up to max messages when nobody else is taking them; how many
    // were handed on (the burst announced at its end).
    int takeBurst(int max);

    ShmemQueue &queue() { return queue_; }

private:
    ShmemQueue &queue_;
    const ReceiveRoutine routine_;
    const PRESLocator source_;
    ReadTurn turn_;
};

// A waiting thread's look at every open queue of the process, for the
// length of one look: constructed, the receive threads leave the queues
// to it; take() takes what they hold; destroyed, it hands back.
class DirectLook {
public:
    DirectLook();
    ~DirectLook();
    DirectLook(const DirectLook &) = delete;
    DirectLook &operator=(const DirectLook &) = delete;
    // True when it handed on a message.
    bool take();
    // Whether any queue is open in the process (else a look is pointless).
    static bool anyOpen();

private:
    static std::vector<std::shared_ptr<DirectQueue>> &lookedByThisThread();
    std::vector<std::shared_ptr<DirectQueue>> &looked_;
};

}  // namespace zuv::netio

#endif
