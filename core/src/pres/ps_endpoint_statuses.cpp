// The writer's and reader's status getters and setters, their listener
// tables and the calls of them on demand.
#include <cstring>
#include <new>

#include "pres/listener_engine.h"
#include "pres/ps_entities.h"
#include "qolvcore/pres_listener.h"

using namespace zuv::pres;

namespace {

// Backs the C calls that read, set and announce writer and reader statuses. Most of them check
// their pointers and hand the struct to the endpoint's local object. Those about one matched peer
// or one locator use maps on the endpoint, guarded by plantedMutex, where a value given to a
// setter is kept and handed back by the getter. Listener tables take another path: they are stored
// under the group's mutex, and the endpoint's interest is refreshed afterwards. The status calls
// return 1 on success and 0 otherwise, and some also give a reason.
std::array<uint32_t, 4> guidKey(const PRESGuid &g) { return {g.hostId, g.appId, g.instanceId, g.objectId}; }

// Packs a locator into 24 bytes for use as a map key: kind in bytes 0 to 3, address in 4 to 19,
// port in 20 to 23. Copying field by field keeps any padding of PRESLocator out of the key, so
// equal locators give equal keys. The integers stay in native byte order, which is enough for
// lookups inside the process.
std::array<uint8_t, 24> locatorKey(const PRESLocator &l) {
    std::array<uint8_t, 24> k{};
    std::memcpy(k.data(), &l.kind, 4);
    std::memcpy(k.data() + 4, l.address, 16);
    std::memcpy(k.data() + 20, &l.port, 4);
    return k;
}

// Reads as -1 over the 64 bits, which cannot be confused with the 0 that value-initialization
// leaves in a field.
constexpr REDASequenceNumber kUnknownSequenceNumber{-1, 0xffffffffu};

// Installs a table and its masks on an endpoint (under its group's lock,
// where the listener thread reads them).
int setEndpointListener(PsEndpoint *e, int *failReason, const void *listener, uint32_t listenerMask,
                        uint32_t requestedMask) {
    if (e == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    // Comes before anything is stored, so a failure leaves the old table and masks in place.
    // Removing a listener with a null table needs no engine and skips this step.
    if (listener != nullptr && !ensureListenerEngine(e->participant)) {
        setReason(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
        return 0;
    }
    {
        // Table and masks change under one lock, so a thread holding it cannot pair a new table
        // with an old mask. Only the pointer is kept: the caller's table must stay alive while it
        // is installed.
        std::lock_guard<std::mutex> lock(e->group->mutex);
        e->listener = listener;
        e->listenerMask = listenerMask;
        e->requestedMask = requestedMask;
        // Keeps a second, atomic copy of the pointer that can be read without the group's lock.
        // The release store makes the table contents written before it visible to a thread that
        // loads the pointer with acquire. The cast is valid only because the writer flag has been
        // tested.
        if (e->writer) static_cast<PRESPsWriter *>(e)->sendListener.store(listener, std::memory_order_release);
    }
    // Runs once the new masks are in place and the scope above has released the mutex; std::mutex
    // is not recursive, so it must not still be held if this call locks it.
    refreshEndpointInterest(e);
    return 1;
}

// A null endpoint gives null and leaves listenerMask unwritten. A null listenerMask is allowed
// when the caller wants only the table.
const void *endpointListener(const PsEndpoint *e, uint32_t *listenerMask) {
    if (e == nullptr) return nullptr;
    // The same lock as in setEndpointListener, so the mask and table returned belong to one
    // installation.
    std::lock_guard<std::mutex> lock(e->group->mutex);
    if (listenerMask != nullptr) *listenerMask = e->listenerMask;
    return e->listener;
}

// Stores nothing, in spite of its name: it is the argument check shared by the setters that have a
// failReason. As a template it takes each status type, while writers and readers both convert to
// PsEndpoint.
template <typename Status>
int plant(PsEndpoint *e, int *failReason, const Status *status) {
    if (e == nullptr || status == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    return 1;
}

}  // namespace

extern "C" {

// ---- Writer statuses -------------------------------------------------------------------

int PRESPsWriter_setPublicationMatchStatus(PRESPsWriter *self, int *failReason,
                                           const PRESPublicationMatchStatus *status, REDAWorker *) {
    // When the check fails, the reason has already been set and the local object is not reached,
    // so returning 0 is all that remains.
    if (!plant(self, failReason, status)) return 0;
    self->local->setPublicationMatchStatus(*status);
    return 1;
}

int PRESPsWriter_setOfferedIncompatibleQosStatus(PRESPsWriter *self, int *failReason,
                                                 const PRESOfferedIncompatibleQosStatus *status, REDAWorker *) {
    if (!plant(self, failReason, status)) return 0;
    self->local->setIncompatibleQos(*status);
    return 1;
}

int PRESPsWriter_getLivelinessLostStatus(PRESPsWriter *self, PRESLivelinessLostStatus *status, int reset,
                                         REDAWorker *) {
    // There is no failReason in this signature, so a null argument shows only as the 0 returned,
    // and status stays unwritten.
    if (self == nullptr || status == nullptr) return 0;
    // reset is a C flag: any value other than 0 counts as a request to reset, 2 as much as 1.
    self->local->getLivelinessLost(status, reset != 0);
    return 1;
}

int PRESPsWriter_setLivelinessLostStatus(PRESPsWriter *self, int *failReason, const PRESLivelinessLostStatus *status,
                                         REDAWorker *) {
    if (!plant(self, failReason, status)) return 0;
    self->local->setLivelinessLost(*status);
    return 1;
}

int PRESPsWriter_getOfferedDeadlineMissedStatus(PRESPsWriter *self, PRESOfferedDeadlineMissedStatus *status, int reset,
                                                REDAWorker *) {
    if (self == nullptr || status == nullptr) return 0;
    self->local->getDeadlineMissed(status, reset != 0);
    return 1;
}

int PRESPsWriter_setOfferedDeadlineMissedStatus(PRESPsWriter *self, int *failReason,
                                                const PRESOfferedDeadlineMissedStatus *status, REDAWorker *) {
    if (!plant(self, failReason, status)) return 0;
    self->local->setDeadlineMissed(*status);
    return 1;
}

int PRESPsWriter_getPublicationReliableQueueStatus(PRESPsWriter *self, PRESPublicationReliableQueueStatus *status,
                                                   int reset, REDAWorker *) {
    if (self == nullptr || status == nullptr) return 0;
    self->local->getReliableQueueStatus(status, reset != 0);
    return 1;
}

int PRESPsWriter_setPublicationReliableQueueStatus(PRESPsWriter *self, int *failReason,
                                                   const PRESPublicationReliableQueueStatus *status, REDAWorker *) {
    if (!plant(self, failReason, status)) return 0;
    self->local->setReliableQueueStatus(*status);
    return 1;
}

int PRESPsWriter_getLivelinessChangedStatus(PRESPsWriter *self, PRESLivelinessChangedStatus *status, int reset,
                                            REDAWorker *) {
    if (self == nullptr || status == nullptr) return 0;
    // Writers and readers go through the same getLiveliness and the same status type, so a change
    // to either affects both sides.
    self->local->getLiveliness(status, reset != 0);
    return 1;
}

int PRESPsWriter_setLivelinessChangedStatus(PRESPsWriter *self, int *failReason,
                                            const PRESLivelinessChangedStatus *status, REDAWorker *) {
    if (!plant(self, failReason, status)) return 0;
    self->local->setLiveliness(*status);
    return 1;
}

int PRESPsWriter_getDataWriterCacheStatus(PRESPsWriter *self, PRESDataWriterCacheStatus *status, REDAWorker *) {
    if (self == nullptr || status == nullptr) return 0;
    // This status has no reset argument, unlike the other writer getters that go to the local
    // object.
    self->local->getCacheStatus(status);
    return 1;
}

int PRESPsWriter_setDataWriterCacheStatus(PRESPsWriter *self, const PRESDataWriterCacheStatus *status, REDAWorker *) {
    // Tests the pointers itself instead of calling plant, because the signature has no failReason
    // to fill.
    if (self == nullptr || status == nullptr) return 0;
    self->local->setCacheStatus(*status);
    return 1;
}

int PRESPsWriter_getDataWriterProtocolStatus(PRESPsWriter *self, PRESDataWriterProtocolStatus *status, int reset,
                                             REDAWorker *) {
    if (self == nullptr || status == nullptr) return 0;
    self->local->getProtocolStatus(status, reset != 0);
    return 1;
}

int PRESPsWriter_setDataWriterProtocolStatus(PRESPsWriter *self, const PRESDataWriterProtocolStatus *status,
                                             REDAWorker *) {
    if (self == nullptr || status == nullptr) return 0;
    self->local->setProtocolStatus(*status);
    return 1;
}

// Prefers a status planted for this reader and otherwise derives one from the writer's own status.
int PRESPsWriter_getMatchedSubscriptionDataWriterProtocolStatus(PRESPsWriter *self,
                                                                PRESMatchedSubscriptionDataWriterProtocolStatus *status,
                                                                const PRESGuid *readerGuid, int reset, REDAWorker *) {
    if (self == nullptr || status == nullptr || readerGuid == nullptr) return 0;
    // Tested before the map, so a reader that is not matched gives 0 even if a status was planted
    // for it earlier.
    if (!self->local->isMatchedWith(*readerGuid)) return 0;
    // Held until the function returns, so the entry cannot change while it is copied. It also
    // covers the call into the local object below, which therefore must not need plantedMutex
    // itself.
    std::lock_guard<std::mutex> lock(self->plantedMutex);
    auto planted = self->plantedBySubscription.find(guidKey(*readerGuid));
    // A planted status is copied out as it stands and stays in the map, so reset has no effect on
    // it and the next read gives the same values.
    if (planted != self->plantedBySubscription.end()) {
        *status = planted->second;
        return 1;
    }
    // Towards one reader in the process: the writer's sequence numbers;
    // the message counters do not move.
    PRESDataWriterProtocolStatus whole;
    self->local->getProtocolStatus(&whole, reset != 0);
    // Value-initialized, so the fields not assigned below are 0 and not indeterminate.
    PRESMatchedSubscriptionDataWriterProtocolStatus s{};
    s.firstAvailableSampleSequenceNumber = whole.firstAvailableSampleSequenceNumber;
    s.lastAvailableSampleSequenceNumber = whole.lastAvailableSampleSequenceNumber;
    s.firstUnacknowledgedSampleSequenceNumber = whole.firstUnacknowledgedSampleSequenceNumber;
    s.firstAvailableSampleVirtualSequenceNumber = whole.firstAvailableSampleVirtualSequenceNumber;
    s.lastAvailableSampleVirtualSequenceNumber = whole.lastAvailableSampleVirtualSequenceNumber;
    s.firstUnacknowledgedSampleVirtualSequenceNumber = whole.firstUnacknowledgedSampleVirtualSequenceNumber;
    // Not taken from the writer's status: it is marked unknown, because a 0 left here could pass
    // for a real sequence number.
    s.firstUnelapsedKeepDurationSampleSequenceNumber = kUnknownSequenceNumber;
    *status = s;
    return 1;
}

// From here on the getter above returns this status in place of the derived one. A second call for
// the same reader replaces the first.
int PRESPsWriter_setMatchedSubscriptionDataWriterProtocolStatus(
    PRESPsWriter *self, const PRESMatchedSubscriptionDataWriterProtocolStatus *status, const PRESGuid *readerGuid,
    REDAWorker *) {
    if (self == nullptr || status == nullptr || readerGuid == nullptr) return 0;
    if (!self->local->isMatchedWith(*readerGuid)) return 0;
    std::lock_guard<std::mutex> lock(self->plantedMutex);
    // Adding a map entry can allocate and throw. The exception must not cross the C interface, so
    // it is turned into a 0.
    try {
        self->plantedBySubscription[guidKey(*readerGuid)] = *status;
    } catch (...) {
        return 0;
    }
    return 1;
}

// The locator form has no match test and no derived fallback. The unnamed int is the reset flag,
// which has no effect here.
int PRESPsWriter_getMatchedSubscriptionDataWriterProtocolStatusByLocator(
    PRESPsWriter *self, PRESMatchedDestinationDataWriterProtocolStatus *status, const PRESLocator *locator, int,
    REDAWorker *) {
    if (self == nullptr || status == nullptr || locator == nullptr) return 0;
    // Readers in the process are reached without locators: only a planted
    // status is known.
    std::lock_guard<std::mutex> lock(self->plantedMutex);
    // The key includes the port, so the same address with another port is a separate entry.
    auto planted = self->plantedByLocator.find(locatorKey(*locator));
    // With nothing planted for the locator the call fails and leaves status unwritten.
    if (planted == self->plantedByLocator.end()) return 0;
    *status = planted->second;
    return 1;
}

int PRESPsWriter_setMatchedSubscriptionDataWriterProtocolStatusByLocator(
    PRESPsWriter *self, const PRESMatchedDestinationDataWriterProtocolStatus *status, const PRESLocator *locator,
    REDAWorker *) {
    // Only null arguments are refused. Whether a reader is reached through this locator is not
    // tested, unlike the setter by GUID, which demands a match.
    if (self == nullptr || status == nullptr || locator == nullptr) return 0;
    std::lock_guard<std::mutex> lock(self->plantedMutex);
    // Same barrier as in the setter by GUID: a failed insertion ends as 0, not as an exception in
    // the C caller.
    try {
        self->plantedByLocator[locatorKey(*locator)] = *status;
    } catch (...) {
        return 0;
    }
    return 1;
}

int PRESPsWriter_getServiceRequestAcceptedStatus(PRESPsWriter *self, PRESServiceRequestAcceptedStatus *status,
                                                 int reset, REDAWorker *) {
    if (self == nullptr || status == nullptr) return 0;
    self->local->getServiceRequest(status, reset != 0);
    return 1;
}

int PRESPsWriter_setServiceRequestAcceptedStatus(PRESPsWriter *self, const PRESServiceRequestAcceptedStatus *status,
                                                 REDAWorker *) {
    if (self == nullptr || status == nullptr) return 0;
    self->local->setServiceRequest(*status);
    return 1;
}

int PRESPsWriter_setListener(PRESPsWriter *self, int *failReason, const void *listener, uint32_t listenerMask,
                             uint32_t requestedMask, REDAWorker *) {
    // Converts to the common base; the writer flag tested there adds the store to sendListener.
    return setEndpointListener(self, failReason, listener, listenerMask, requestedMask);
}

const void *PRESPsWriter_getListener(const PRESPsWriter *self, uint32_t *listenerMask) {
    return endpointListener(self, listenerMask);
}

int PRESPsWriter_callListener(PRESPsWriter *self, int *failReason, uint32_t mask, REDAWorker *worker) {
    if (self == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    // Nothing comes back from this call, so the 1 below says only that it was made, not that a
    // listener was installed or that a status in mask was pending.
    callEndpointListener(self, mask, worker);
    return 1;
}

// ---- Reader statuses --------------------------------------------------------------------

int PRESPsReader_setDataReaderCacheStatus(PRESPsReader *self, const PRESDataReaderCacheStatus *status, REDAWorker *) {
    if (self == nullptr || status == nullptr) return 0;
    self->local->setCacheStatus(*status);
    return 1;
}

int PRESPsReader_setSubscriptionMatchStatus(PRESPsReader *self, int *failReason,
                                            const PRESSubscriptionMatchStatus *status, REDAWorker *) {
    if (!plant(self, failReason, status)) return 0;
    self->local->setSubscriptionMatchStatus(*status);
    return 1;
}

int PRESPsReader_setRequestedIncompatibleQosStatus(PRESPsReader *self, int *failReason,
                                                   const PRESRequestedIncompatibleQosStatus *status, REDAWorker *) {
    if (!plant(self, failReason, status)) return 0;
    // The local object takes the offered type for both sides, so the reader's requested status is
    // copied into it byte for byte.
    PRESOfferedIncompatibleQosStatus s;
    // Compares sizes only. If the fields of one struct were reordered, the copy would still
    // compile and mix them up, so the two declarations must change together.
    static_assert(sizeof s == sizeof *status, "one layout");
    std::memcpy(&s, status, sizeof s);
    self->local->setIncompatibleQos(s);
    return 1;
}

int PRESPsReader_setSampleLostStatus(PRESPsReader *self, int *failReason, const PRESSampleLostStatus *status,
                                     REDAWorker *) {
    if (!plant(self, failReason, status)) return 0;
    self->local->setSampleLostStatus(*status);
    return 1;
}

int PRESPsReader_setSampleRejectedStatus(PRESPsReader *self, int *failReason, const PRESSampleRejectedStatus *status,
                                         REDAWorker *) {
    if (!plant(self, failReason, status)) return 0;
    self->local->setSampleRejectedStatus(*status);
    return 1;
}

int PRESPsReader_getRequestedDeadlineMissedStatus(PRESPsReader *self, PRESRequestedDeadlineMissedStatus *status,
                                                  int reset, REDAWorker *) {
    if (self == nullptr || status == nullptr) return 0;
    // Filled by the call below and then converted by naming each field, so the two deadline
    // structs need not share a layout as the incompatible-QoS pair must.
    PRESOfferedDeadlineMissedStatus s;
    self->local->getDeadlineMissed(&s, reset != 0);
    *status = PRESRequestedDeadlineMissedStatus{s.totalCount, s.totalCountChange, s.lastInstanceHandle};
    return 1;
}

int PRESPsReader_setRequestedDeadlineMissedStatus(PRESPsReader *self, int *failReason,
                                                  const PRESRequestedDeadlineMissedStatus *status, REDAWorker *) {
    if (!plant(self, failReason, status)) return 0;
    // The reverse of the getter's conversion. Aggregate initialization goes by position, so the
    // three values must follow the order in which the struct declares its fields.
    self->local->setDeadlineMissed(
        PRESOfferedDeadlineMissedStatus{status->totalCount, status->totalCountChange, status->lastInstanceHandle});
    return 1;
}

int PRESPsReader_getLivelinessChangedStatus(PRESPsReader *self, PRESLivelinessChangedStatus *status, int reset,
                                            REDAWorker *) {
    if (self == nullptr || status == nullptr) return 0;
    self->local->getLiveliness(status, reset != 0);
    return 1;
}

int PRESPsReader_setLivelinessChangedStatus(PRESPsReader *self, int *failReason,
                                            const PRESLivelinessChangedStatus *status, REDAWorker *) {
    if (!plant(self, failReason, status)) return 0;
    self->local->setLiveliness(*status);
    return 1;
}

int PRESPsReader_getDataReaderProtocolStatus(PRESPsReader *self, PRESDataReaderProtocolStatus *status, int reset,
                                             REDAWorker *) {
    if (self == nullptr || status == nullptr) return 0;
    self->local->getProtocolStatus(status, reset != 0);
    return 1;
}

int PRESPsReader_setDataReaderProtocolStatus(PRESPsReader *self, const PRESDataReaderProtocolStatus *status,
                                             REDAWorker *) {
    if (self == nullptr || status == nullptr) return 0;
    self->local->setProtocolStatus(*status);
    return 1;
}

// Uses the same order as the writer's counterpart, null check, match, planted status, but its
// fallback is a fixed record: the local object is not asked for figures, and the unnamed reset
// flag has no effect.
int PRESPsReader_getMatchedPublicationDataReaderProtocolStatus(PRESPsReader *self,
                                                               PRESMatchedPublicationDataReaderProtocolStatus *status,
                                                               const PRESGuid *writerGuid, int, REDAWorker *) {
    if (self == nullptr || status == nullptr || writerGuid == nullptr) return 0;
    if (!self->local->isMatchedWith(*writerGuid)) return 0;
    // Taken after the match test, so isMatchedWith runs without plantedMutex held; a setter on
    // another thread waits until the copy is done.
    std::lock_guard<std::mutex> lock(self->plantedMutex);
    auto planted = self->plantedByPublication.find(guidKey(*writerGuid));
    if (planted != self->plantedByPublication.end()) {
        *status = planted->second;
        return 1;
    }
    // Counters stay at 0, while the three sequence numbers set below say unknown, so a caller can
    // tell "no information" from a real position.
    PRESMatchedPublicationDataReaderProtocolStatus s{};
    s.firstAvailableSampleSequenceNumber = kUnknownSequenceNumber;
    s.lastAvailableSampleSequenceNumber = kUnknownSequenceNumber;
    s.lastCommittedSampleSequenceNumber = kUnknownSequenceNumber;
    *status = s;
    return 1;
}

// Keyed by the writer's GUID as four words, host, app, instance and object, so two writers of one
// participant that differ only in objectId keep separate entries.
int PRESPsReader_setMatchedPublicationDataReaderProtocolStatus(
    PRESPsReader *self, const PRESMatchedPublicationDataReaderProtocolStatus *status, const PRESGuid *writerGuid,
    REDAWorker *) {
    if (self == nullptr || status == nullptr || writerGuid == nullptr) return 0;
    if (!self->local->isMatchedWith(*writerGuid)) return 0;
    std::lock_guard<std::mutex> lock(self->plantedMutex);
    try {
        // Finds the entry or adds it, then overwrites it, so planting again for the same writer
        // leaves one entry with the latest values.
        self->plantedByPublication[guidKey(*writerGuid)] = *status;
    } catch (...) {
        return 0;
    }
    return 1;
}

int PRESPsReader_setListener(PRESPsReader *self, int *failReason, const void *listener, uint32_t listenerMask,
                             uint32_t requestedMask, REDAWorker *) {
    // The writer flag is not set for a reader, so the shared code leaves out the sendListener
    // store and the rest is the same.
    return setEndpointListener(self, failReason, listener, listenerMask, requestedMask);
}

const void *PRESPsReader_getListener(const PRESPsReader *self, uint32_t *listenerMask) {
    return endpointListener(self, listenerMask);
}

int PRESPsReader_callListener(PRESPsReader *self, int *failReason, uint32_t mask, REDAWorker *worker) {
    if (self == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    // As for writers, mask limits the call to the statuses named in it, and the result does not
    // depend on what the call found.
    callEndpointListener(self, mask, worker);
    return 1;
}

}  // extern "C"
