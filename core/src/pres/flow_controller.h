// Flow controllers inside the core: the token bucket, the queues of the
// writers it paces and the participant's asynchronous publisher that sends
// what the buckets allow.
//
// A writer attaches a queue to a controller; its writes hand their
// serialized samples to the queue (the writer's AsynchronousSink), and the
// publisher thread later sends each through the queue's target (for a
// local writer, LocalWriter::deliverQueued).  The bucket is filled on the
// participant's event thread every period, or by a trigger; whenever
// tokens and samples meet, the publisher is woken.
//
// Lock order: a writer's lock, then a controller's lock, then the
// publisher's.  Targets are called with no controller lock held.
#ifndef QOLVCORE_PRES_FLOW_CONTROLLER_PRIVATE_H
#define QOLVCORE_PRES_FLOW_CONTROLLER_PRIVATE_H

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "pres/local_writer.h"
#include "rtps/wire_writer.h"
#include "qolvcore/event.h"
#include "qolvcore/pres_flow_controller.h"

namespace zuv::pres {

// Where a queue's samples go.  deliver returns a core result code; the
// sample is released by the controller afterwards.
struct FlowTarget {
    int (*deliver)(void *context, SerializedSample *sample) = nullptr;
    void *context = nullptr;
    // Optional, for a target that sends a large sample in several
    // datagrams (fragments): how many pieces the sample goes in (1: whole)
    // and the octets of each, so that the bucket pays for them one by one;
    // then deliverPieces sends pieces [first, first + count) of the total
    // (the first span also delivers the sample wherever else it goes).
    uint32_t (*pieces)(void *context, const SerializedSample *sample, uint32_t *pieceOctets) = nullptr;
    int (*deliverPieces)(void *context, SerializedSample *sample, uint32_t first, uint32_t count,
                         uint32_t total) = nullptr;
    // Optional: deliverHeld may keep what it sends to go out with the
    // samples that follow, until flush (several samples in a datagram).
    // The publisher holds while more samples of the queue go at once.
    int (*deliverHeld)(void *context, SerializedSample *sample) = nullptr;
    void (*flush)(void *context) = nullptr;
    // Optional: sends a datagram handed over by submitRepair (an answer to
    // a reader's repair request); each is paid for by its octets, and
    // repairs go before the queue's samples.
    bool (*sendRepair)(void *context, const rtps::RepairDatagram &datagram) = nullptr;
};

struct FlowQueue;
class AsynchronousPublisher;

// Attaches a queue to the controller.  priority orders it under the
// highest-priority-first policy (-1: each sample's own priority);
// latencyBudget gives its samples' deadlines under earliest-deadline-first.
// Null when memory runs out.
FlowQueue *attachQueue(PRESFlowController *controller, const FlowTarget &target, int32_t priority,
                       const ZUVNtpTime &latencyBudget);
// Takes a reference to the sample; false (nothing taken) once detached or
// when memory runs out.
bool enqueue(FlowQueue *queue, SerializedSample *sample);
// Waits for a delivery of the queue in flight, then drops the samples it
// still holds and frees it.
void detachQueue(FlowQueue *queue);
// Waits until every sample queued so far was sent; ZUV_RESULT_TIMEOUT
// when timeout ran out first.
int waitUntilSent(FlowQueue *queue, const ZUVNtpTime &timeout);
size_t queuedCount(FlowQueue *queue);
// Queues a repair datagram of the queue's writer, to be sent through its
// target's sendRepair when the bucket pays for it (one that replaces drops
// those of its topic still queued); false (dropped) once detached,
// without a sendRepair, or while the repairs queued already hold their
// most octets.
bool submitRepair(FlowQueue *queue, rtps::RepairDatagram &&datagram);
size_t queuedRepairCount(FlowQueue *queue);
// What the writer installs so that its writes go to the queue.
AsynchronousSink sinkOf(FlowQueue *queue);

// The local writer's form: a queue that delivers through the writer, set
// as the writer's flow queue.
FlowQueue *attachWriter(PRESFlowController *controller, LocalWriter *writer, int32_t priority,
                        const ZUVNtpTime &latencyBudget);
// The same for a controller named by an endpoint's property: a core
// result code, PRECONDITION_NOT_MET when the controller is not one of the
// participant's.
int attachWriter(PRESParticipant *participant, PRESFlowController *controller, LocalWriter *writer, int32_t priority,
                 const ZUVNtpTime &latencyBudget);
// Takes the writer's queue back: samples still queued are dropped, after
// a delivery under way ends; later writes are delivered as they are made.
void detachWriter(LocalWriter *writer);

// One period of the bucket, as the event thread runs it (also for tests
// of controllers whose participant has no event thread).
void runPeriod(PRESFlowController *controller);
// Tokens held now; -1 when unlimited.
int64_t tokensOf(PRESFlowController *controller);
// Waits until the participant's publisher has done every send asked of it
// so far (at once when it never started).
void waitUntilPublisherIdle(PRESParticipant *participant);

// The participant's table of controllers and its publisher.
struct FlowControllerTable {
    std::recursive_mutex mutex;                     // creation, destruction, lookups and lockAll
    std::vector<PRESFlowController *> controllers;  // in creation order
    AsynchronousPublisher *publisher = nullptr;     // started with the first queue
    std::mutex publisherMutex;
};

FlowControllerTable *newFlowControllerTable();
// Destroys what is left (finalizers run) and stops the publisher.
void deleteFlowControllerTable(PRESParticipant *participant);

}  // namespace zuv::pres

#endif
