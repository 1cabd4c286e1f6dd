// The core reader's C family over the engine's local reader.
#include "pres/endpoint_directory.h"
#include "pres/ps_entities.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <thread>

namespace zuv::pres {
int beginGuidSnapshot(std::vector<PRESGuid> guids, void **iterator, int32_t *count);
int nextGuidSnapshot(void *iterator, PRESInstanceHandle *handle);
void endGuidSnapshot(void *iterator);
}  // namespace zuv::pres

using namespace zuv::pres;

void zuv::pres::catchUpFeed(PRESPsReader *reader) {
    if (ReaderFeed *feed = reader->feed.load(std::memory_order_acquire)) feed->catchUp();
}

namespace {

inline bool enabled(const PRESPsReader *r) {
    return __atomic_load_n(&r->head.state, __ATOMIC_ACQUIRE) == PRES_ENTITY_STATE_ENABLED;
}

constexpr int32_t kAutomaticAcknowledgment = 1;

// Acknowledges the read samples the identity names (null: all of them) to
// their writers.
int acknowledge(PRESPsReader *self, const PRESSampleIdentity *identity, const PRESSequenceOctet *response,
                bool upThrough = false) {
    if (!enabled(self)) return ZUV_RESULT_NOT_ENABLED;
    std::vector<uint8_t> answer;
    std::vector<SerializedSample *> samples;
    try {
        if (response != nullptr && response->pointer != nullptr) {
            answer.assign(response->pointer, response->pointer + response->length);
        }
        if (!self->local->takeUnacknowledged(identity, upThrough, &samples)) return ZUV_RESULT_PRECONDITION_NOT_MET;
    } catch (const std::bad_alloc &) {
        return ZUV_RESULT_OUT_OF_RESOURCES;
    }
    if (identity != nullptr && samples.empty()) return ZUV_RESULT_BAD_PARAMETER;
    if (!samples.empty()) {
        EndpointDirectory::ofDomain(self->domainId)
            .acknowledge(self->local.get(), samples, response != nullptr ? &answer : nullptr);
    }
    return ZUV_RESULT_OK;
}

// The read condition the request names, resolved into *selection
// (*condition points to it; null when the request names none).  False
// when the request cannot be served (the reason in *rc).
bool resolveSelection(PRESPsReader *self, const PRESReadRequest &request, ConditionSelection *selection,
                      const ConditionSelection **condition, int *rc) {
    *condition = nullptr;
    if (request.condition != nullptr) {
        if (!readConditionSelection(self, request.condition, selection)) {
            *rc = ZUV_RESULT_PRECONDITION_NOT_MET;
            return false;
        }
        *condition = selection;
    }
    if (request.scope == PRES_READ_SCOPE_INSTANCE && request.instance == nullptr) {
        *rc = ZUV_RESULT_BAD_PARAMETER;
        return false;
    }
    return true;
}

// The copy road done whole under the reader's lock: the information
// straight into the caller's array, the samples into its buffer.
int copyInOneCall(PRESPsReader *self, int *failReason, PRESReadRequest *request, const ConditionSelection *condition) {
    if (request->lend != 0 || request->copySize <= 0 || request->infoBuffer == nullptr || request->maxSamples < 0) {
        return result(failReason, ZUV_RESULT_BAD_PARAMETER);
    }
    bool copied = true;
    const int rc = self->local->readOrTakeCopy(*request, condition, &request->count, &copied);
    if (rc != ZUV_RESULT_OK) return result(failReason, rc);
    request->copyFailed = copied ? 0 : 1;
    if (request->count > 0 && self->local->acknowledgmentMode() == kAutomaticAcknowledgment) {
        acknowledge(self, nullptr, nullptr);
    }
    return 1;
}

int nextSample(bool take, PRESPsReader *self, int *failReason, void *sample, PRESSampleInfo *info, int32_t *count) {
    if (count != nullptr) *count = 0;
    if (self == nullptr || sample == nullptr || info == nullptr || count == nullptr) {
        return result(failReason, ZUV_RESULT_BAD_PARAMETER);
    }
    if (!enabled(self)) return result(failReason, ZUV_RESULT_NOT_ENABLED);
    catchUpFeed(self);
    ReadRequest r;
    r.take = take ? 1 : 0;
    r.lend = 0;
    r.maxSamples = 1;
    r.sampleStates = PRES_NOT_READ_SAMPLE_STATE;
    Loan *loan = nullptr;
    const int rc = self->local->readOrTake(r, &loan);
    if (rc != ZUV_RESULT_OK) return result(failReason, rc);
    if (loan == nullptr) return 1;
    const bool copied = self->local->copyOut(loan, sample, 0);
    *info = *loan->infos()[0];
    // A sample that cannot be read back is not consumed.
    self->local->finish(loan, copied);
    if (!copied) return result(failReason, ZUV_RESULT_ERROR);
    *count = 1;
    return 1;
}

}  // namespace

extern "C" {

int PRESPsReader_enable(PRESPsReader *self, int *failReason, REDAWorker *worker) {
    return PRESLocalEndpoint_enable(self, failReason, worker);
}

int PRESPsReader_isEnabled(const PRESPsReader *self) { return self != nullptr && enabled(self) ? 1 : 0; }
void *PRESPsReader_getUserObject(const PRESPsReader *self) {
    return self != nullptr ? self->userObject.get() : nullptr;
}
PRESGroup *PRESPsReader_getGroup(const PRESPsReader *self) { return self != nullptr ? self->group : nullptr; }
PRESTopic *PRESPsReader_getTopic(const PRESPsReader *self) { return self != nullptr ? self->topic : nullptr; }

int PRESPsReader_getGuid(const PRESPsReader *self, PRESGuid *guid) {
    if (self == nullptr || guid == nullptr) return 0;
    *guid = self->head.guid;
    return 1;
}

void PRESPsReader_getInstanceHandle(const PRESPsReader *self, PRESInstanceHandle *handle) {
    if (self != nullptr && handle != nullptr) *handle = endpointHandle(self->head.guid);
}

uint32_t PRESPsReader_getStatusChange(const PRESPsReader *self, REDAWorker *) {
    return self != nullptr ? self->local->statusChanges() : 0;
}

uint32_t PRESPsReader_getInstanceHandleKind(const PRESPsReader *self) { return self != nullptr ? self->handleKind : 0; }

int PRESPsReader_getProperty(const PRESPsReader *self, PRESPsReaderProperty *property, REDAWorker *) {
    if (self == nullptr || property == nullptr) return 0;
    std::lock_guard<std::mutex> lock(self->group->mutex);
    *property = self->property;
    return 1;
}

PRESTypePluginEndpointData PRESPsReader_getEndpointData(const PRESPsReader *self, REDAWorker *) {
    return self != nullptr ? self->type->endpointData() : nullptr;
}

// ---- Reads and takes -------------------------------------------------------------------

int PRESPsReader_readOrTake(PRESPsReader *self, int *failReason, PRESReadRequest *request) {
    if (self == nullptr || request == nullptr) return result(failReason, ZUV_RESULT_BAD_PARAMETER);
    request->samples = nullptr;
    request->infos = nullptr;
    request->count = 0;
    request->access = nullptr;
    request->copyFailed = 0;
    if (!enabled(self)) return result(failReason, ZUV_RESULT_NOT_ENABLED);
    ConditionSelection selection;
    const ConditionSelection *condition = nullptr;
    int rc = ZUV_RESULT_OK;
    if (!resolveSelection(self, *request, &selection, &condition, &rc)) return result(failReason, rc);
    catchUpFeed(self);
    // The caller's record goes down as it is.
    if (request->copyBuffer != nullptr) return copyInOneCall(self, failReason, request, condition);
    Loan *loan = nullptr;
    rc = self->local->readOrTake(*request, &loan, condition);
    if (rc != ZUV_RESULT_OK) return result(failReason, rc);
    if (loan == nullptr) return 1;  // nothing selected
    request->samples = loan->samples();
    request->infos = loan->infos();
    request->count = loan->count();
    request->access = loan;
    return 1;
}

int PRESPsReader_readNextSample(PRESPsReader *self, int *failReason, void *sample, PRESSampleInfo *info, int32_t *count,
                                REDAWorker *) {
    return nextSample(false, self, failReason, sample, info, count);
}

int PRESPsReader_takeNextSample(PRESPsReader *self, int *failReason, void *sample, PRESSampleInfo *info, int32_t *count,
                                REDAWorker *) {
    return nextSample(true, self, failReason, sample, info, count);
}

int PRESPsReader_copyToSampleArray(PRESPsReader *self, void *buffer, void **samples, PRESSampleInfo **,
                                   int32_t sampleSize, int32_t count, REDAWorker *) {
    if (self == nullptr || buffer == nullptr || samples == nullptr || sampleSize <= 0) return 0;
    Loan *loan = self->local->loanOf(samples);
    if (loan == nullptr || loan->count() != count) return 0;
    return self->local->copyOut(loan, buffer, size_t(sampleSize)) ? 1 : 0;
}

namespace {

void finishLoan(PRESPsReader *self, Loan *loan, bool completed) {
    self->local->finish(loan, completed);
    if (completed && self->local->acknowledgmentMode() == kAutomaticAcknowledgment) {
        acknowledge(self, nullptr, nullptr);
    }
}

}  // namespace

int PRESPsReader_finish(PRESPsReader *self, void **samples, PRESSampleInfo **, int32_t, int completed, REDAWorker *) {
    if (self == nullptr || samples == nullptr) return 0;
    Loan *loan = self->local->loanOf(samples);
    if (loan == nullptr) return 0;
    finishLoan(self, loan, completed != 0);
    return 1;
}

int PRESPsReader_copyAndFinish(PRESPsReader *self, PRESReadRequest *request, void *buffer, int32_t sampleSize) {
    if (self == nullptr || request == nullptr || request->access == nullptr) return 0;
    // The handle is the loan readOrTake opened: it stays the reader's
    // until finished, so it needs no lookup under the reader's lock.
    Loan *loan = static_cast<Loan *>(request->access);
    request->access = nullptr;
    const bool copied = buffer != nullptr && sampleSize > 0 && self->local->copyOut(loan, buffer, size_t(sampleSize));
    finishLoan(self, loan, true);
    return copied ? 1 : 0;
}

// ---- Application acknowledgment -----------------------------------------------------------

int PRESPsReader_acknowledgeSample(PRESPsReader *self, int *failReason, const PRESSampleIdentity *identity,
                                   const PRESSequenceOctet *response, REDAWorker *) {
    if (self == nullptr || identity == nullptr) return result(failReason, ZUV_RESULT_BAD_PARAMETER);
    return result(failReason, acknowledge(self, identity, response));
}

int PRESPsReader_acknowledgeAll(PRESPsReader *self, int *failReason, const PRESSequenceOctet *response, REDAWorker *) {
    if (self == nullptr) return result(failReason, ZUV_RESULT_BAD_PARAMETER);
    return result(failReason, acknowledge(self, nullptr, response));
}

int PRESPsReader_acknowledgeUpThroughSample(PRESPsReader *self, int *failReason, const PRESSampleIdentity *identity,
                                            const PRESSequenceOctet *response, REDAWorker *) {
    if (self == nullptr || identity == nullptr) return result(failReason, ZUV_RESULT_BAD_PARAMETER);
    return result(failReason, acknowledge(self, identity, response, true));
}

// ---- Historical data and writers' sequence numbers ---------------------------------------

int PRESPsReader_waitForHistoricalData(PRESPsReader *self, int *failReason, const ZUVNtpTime *maxWait, REDAWorker *) {
    if (self == nullptr) return result(failReason, ZUV_RESULT_BAD_PARAMETER);
    if (!enabled(self)) return result(failReason, ZUV_RESULT_NOT_ENABLED);
    using Clock = std::chrono::steady_clock;
    const bool forever = maxWait == nullptr || isInfinite(*maxWait);
    const Clock::time_point deadline =
        forever ? Clock::time_point::max() : Clock::now() + std::chrono::nanoseconds(toNanoseconds(*maxWait));
    // The history arrives on receive threads that do not look for waiters:
    // the wait looks again every few milliseconds.
    constexpr auto kPoll = std::chrono::milliseconds(2);
    while (!self->local->historyReceived()) {
        const Clock::time_point now = Clock::now();
        if (now >= deadline) return result(failReason, ZUV_RESULT_TIMEOUT);
        std::this_thread::sleep_for(std::min<Clock::duration>(kPoll, deadline - now));
    }
    return result(failReason, ZUV_RESULT_OK);
}

int PRESPsReader_setLastReceivedSn(PRESPsReader *self, int *failReason, const PRESGuid *writer, int32_t,
                                   const REDASequenceNumber *sequenceNumber, REDAWorker *) {
    if (self == nullptr || writer == nullptr || sequenceNumber == nullptr) {
        return result(failReason, ZUV_RESULT_BAD_PARAMETER);
    }
    if (!enabled(self)) return result(failReason, ZUV_RESULT_NOT_ENABLED);
    const bool known = self->local->setLastReceived(*writer, fromSequenceNumber(*sequenceNumber));
    return result(failReason, known ? ZUV_RESULT_OK : ZUV_RESULT_NOT_FOUND);
}

// ---- Instances ---------------------------------------------------------------------------

int PRESPsReader_lookupInstance(PRESPsReader *self, const void *keyHolder, PRESInstanceHandle *handle, REDAWorker *) {
    if (handle != nullptr) *handle = nilHandle();
    if (self == nullptr || keyHolder == nullptr || handle == nullptr) return 0;
    catchUpFeed(self);
    *handle = self->local->lookupInstance(keyHolder);
    return 1;
}

int PRESPsReader_getKey(PRESPsReader *self, int *failReason, void *keyHolder, const PRESInstanceHandle *handle,
                        REDAWorker *) {
    if (self == nullptr || keyHolder == nullptr || handle == nullptr) {
        return result(failReason, ZUV_RESULT_BAD_PARAMETER);
    }
    catchUpFeed(self);
    return result(failReason, self->local->getKey(keyHolder, *handle));
}

// ---- Statuses --------------------------------------------------------------------------------

int PRESPsReader_getSubscriptionMatchStatus(PRESPsReader *self, PRESSubscriptionMatchStatus *status, int reset,
                                            REDAWorker *) {
    if (self == nullptr || status == nullptr) return 0;
    self->local->getSubscriptionMatchStatus(status, reset != 0);
    return 1;
}

int PRESPsReader_getRequestedIncompatibleQosStatus(PRESPsReader *self, PRESRequestedIncompatibleQosStatus *status,
                                                   int reset, REDAWorker *) {
    if (self == nullptr || status == nullptr) return 0;
    self->local->getIncompatibleQosStatus(status, reset != 0);
    return 1;
}

int PRESPsReader_getSampleLostStatus(PRESPsReader *self, PRESSampleLostStatus *status, int reset, REDAWorker *) {
    if (self == nullptr || status == nullptr) return 0;
    self->local->getSampleLostStatus(status, reset != 0);
    return 1;
}

int PRESPsReader_getSampleRejectedStatus(PRESPsReader *self, PRESSampleRejectedStatus *status, int reset,
                                         REDAWorker *) {
    if (self == nullptr || status == nullptr) return 0;
    self->local->getSampleRejectedStatus(status, reset != 0);
    return 1;
}

int PRESPsReader_getDataReaderCacheStatus(PRESPsReader *self, void *status, REDAWorker *) {
    if (self == nullptr || status == nullptr) return 0;
    catchUpFeed(self);
    self->local->getCacheStatus(static_cast<PRESDataReaderCacheStatus *>(status));
    return 1;
}

int PRESPsReader_beginGetMatchingPsWriters(PRESPsReader *self, void **iterator, int32_t *count, REDAWorker *) {
    if (self == nullptr) return 0;
    try {
        return beginGuidSnapshot(self->local->matchedWriters(), iterator, count);
    } catch (const std::bad_alloc &) {
        return 0;
    }
}

int PRESPsReader_getNextMatchingPsWriter(PRESPsReader *, int *, void *iterator, PRESInstanceHandle *handle,
                                         REDAWorker *) {
    return nextGuidSnapshot(iterator, handle);
}

int PRESPsReader_endGetMatchingPsWriters(PRESPsReader *, void *iterator, REDAWorker *) {
    endGuidSnapshot(iterator);
    return 1;
}

// ---- Remote writer queues ------------------------------------------------------------

int PRESPsReader_addRemoteWriterQueue(PRESPsReader *self, const PRESGuid *writer, const PRESPsWriterProperty *qos,
                                      REDAWorker *) {
    if (self == nullptr || writer == nullptr || qos == nullptr) return 0;
    return self->local->addQueue(*writer, qos->ownershipStrength) ? 1 : 0;
}

int PRESPsReader_remoteWriterQueueExists(PRESPsReader *self, const PRESGuid *writer, REDAWorker *) {
    return self != nullptr && writer != nullptr && self->local->hasQueue(*writer) ? 1 : 0;
}

int PRESPsReader_deleteRemoteWriterQueue(PRESPsReader *self, const PRESGuid *writer, REDAWorker *) {
    if (self == nullptr || writer == nullptr) return ZUV_RESULT_BAD_PARAMETER;
    return self->local->removeQueue(*writer);
}

int PRESPsReader_deleteAllRemoteWriterQueues(PRESPsReader *self, REDAWorker *) {
    if (self == nullptr) return 0;
    self->local->removeAllQueues();
    return 1;
}

int PRESPsReader_addSampleToRemoteWriterQueue(PRESPsReader *self, const PRESRemoteWriterQueueSample *sample,
                                              const PRESGuid *writer, REDAWorker *) {
    if (self == nullptr || sample == nullptr || writer == nullptr || sample->kind < 0 || sample->kind > 2) return 0;
    LocalReader::QueuedSample q;
    q.kind = static_cast<SampleKind>(sample->kind);
    q.data = sample->kind == 0 ? sample->sample : nullptr;
    const PRESSampleInfo &info = sample->info;
    if (q.data == nullptr) {
        // Without a sample the instance comes from the handle.
        if (info.instanceHandle.isValid == 0) return 0;
        q.key = keyHashOf(info.instanceHandle);
    }
    if (info.sourceTimestamp.sec >= 0) {
        q.sourceTimestamp =
            ZUVNtpTime{info.sourceTimestamp.sec, ZUVNtpTime_fractionFromNanosec(info.sourceTimestamp.nanosec)};
    }
    q.flag = info.flag;
    q.sourceGuid = info.sourceGuid;
    q.relatedSourceGuid = info.relatedSourceGuid;
    q.relatedReaderGuid = info.relatedReaderGuid;
    return self->local->addToQueue(*writer, q) == ZUV_RESULT_OK ? 1 : 0;
}

}  // extern "C"
