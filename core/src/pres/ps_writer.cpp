// The core writer's C family over the engine's local writer.
#include <new>

#include "pres/answer_look.h"
#include "pres/ps_entities.h"

using namespace zuv::pres;

namespace {

// The acquire load lets a thread that sees the enabled state also see what was stored before a
// release store published it. writeInternal and registerInstance refuse a writer that is not
// enabled; lookupInstance, getKey and the loan calls do not ask.
inline bool enabled(const PRESPsWriter *w) {
    return __atomic_load_n(&w->head.state, __ATOMIC_ACQUIRE) == PRES_ENTITY_STATE_ENABLED;
}

// The matched endpoints copied at begin, with the index of the next one to hand out. A match
// gained or lost during the walk does not change it. The caller holds it as an opaque iterator and
// must give it back to the end call, which frees it; next is a plain counter, so one thread at a
// time may walk it.
struct HandleSnapshot {
    std::vector<PRESGuid> guids;
    size_t next = 0;
};

}  // namespace

extern "C" {

int PRESPsWriter_enable(PRESPsWriter *self, int *failReason, REDAWorker *worker) {
    return PRESLocalEndpoint_enable(self, failReason, worker);
}

int PRESPsWriter_isEnabled(const PRESPsWriter *self) { return self != nullptr && enabled(self) ? 1 : 0; }
void *PRESPsWriter_getUserObject(const PRESPsWriter *self) {
    return self != nullptr ? self->userObject.get() : nullptr;
}
PRESGroup *PRESPsWriter_getGroup(const PRESPsWriter *self) { return self != nullptr ? self->group : nullptr; }
PRESTopic *PRESPsWriter_getTopic(const PRESPsWriter *self) { return self != nullptr ? self->topic : nullptr; }

int PRESPsWriter_getGuid(const PRESPsWriter *self, PRESGuid *guid) {
    // On a null argument the caller's guid stays as it was, so the return value must be checked
    // before the guid is used.
    if (self == nullptr || guid == nullptr) return 0;
    *guid = self->head.guid;
    return 1;
}

void PRESPsWriter_getInstanceHandle(const PRESPsWriter *self, PRESInstanceHandle *handle) {
    // The handle is derived from the guid by the same conversion that getNextMatchingPsReader
    // applies to readers. There is no return value: with a null writer the handle is left
    // unchanged.
    if (self != nullptr && handle != nullptr) *handle = endpointHandle(self->head.guid);
}

uint32_t PRESPsWriter_getStatusChange(const PRESPsWriter *self, REDAWorker *) {
    return self != nullptr ? self->local->statusChanges() : 0;
}

uint32_t PRESPsWriter_getInstanceHandleKind(const PRESPsWriter *self) { return self != nullptr ? self->handleKind : 0; }

uint16_t PRESPsWriter_getEncapsulationId(const PRESPsWriter *self) {
    return self != nullptr ? self->type->support().encapsulationId : 0;
}

int PRESPsWriter_getProperty(const PRESPsWriter *self, PRESPsWriterProperty *property, REDAWorker *) {
    if (self == nullptr || property == nullptr) return 0;
    // The property is copied whole under the group's mutex, so the caller gets its own copy and
    // needs no lock to read it afterwards.
    std::lock_guard<std::mutex> lock(self->group->mutex);
    *property = self->property;
    return 1;
}

PRESTypePluginEndpointData PRESPsWriter_getEndpointData(const PRESPsWriter *self, REDAWorker *) {
    return self != nullptr ? self->type->endpointData() : nullptr;
}

// ---- The write road ------------------------------------------------------------------

int PRESPsWriter_writeInternal(PRESPsWriter *self, int *failReason, const PRESWriteRequest *request) {
    if (self == nullptr || request == nullptr) return result(failReason, ZUV_RESULT_BAD_PARAMETER);
    // Made after the null check, since it takes the writer, and before the enabled check, so that
    // both the check and the write fall within its scope.
    const EndpointCall call(self);
    if (!enabled(self)) return result(failReason, ZUV_RESULT_NOT_ENABLED);
    // A wait of this thread that follows looks for the answer awhile.
    zuv::pres::noteWriteOfThisThread();
    // The note above is made before the write, so it stands even when the write then fails.
    return result(failReason, self->local->write(*request));
}

int PRESPsWriter_writeBatchInternal(PRESPsWriter *self, int *failReason, const PRESWriteRequest *request) {
    // A batched write takes the same road as a plain one; what is left to the caller is
    // flushBatchInternal.
    return PRESPsWriter_writeInternal(self, failReason, request);
}

// The unnamed integer and the worker have no effect; the flush covers whatever the local writer
// holds in its batch.
int PRESPsWriter_flushBatchInternal(PRESPsWriter *self, int *failReason, int32_t, REDAWorker *) {
    if (self == nullptr) return result(failReason, ZUV_RESULT_BAD_PARAMETER);
    return result(failReason, self->local->flushBatch());
}

int PRESPsWriter_registerInstance(PRESPsWriter *self, PRESInstanceHandle *handle, const void *data, const ZUVNtpTime *,
                                  REDAWorker *) {
    // The handle becomes nil before the checks, so a refused call cannot leave an old handle that
    // looks like a fresh registration. The timestamp argument is not used.
    if (handle != nullptr) *handle = nilHandle();
    if (self == nullptr || handle == nullptr || data == nullptr || !enabled(self)) return 0;
    return self->local->registerInstance(data, handle) == ZUV_RESULT_OK ? 1 : 0;
}

int PRESPsWriter_lookupInstance(PRESPsWriter *self, const void *keyHolder, PRESInstanceHandle *handle, REDAWorker *) {
    if (handle != nullptr) *handle = nilHandle();
    if (self == nullptr || keyHolder == nullptr || handle == nullptr) return 0;
    *handle = self->local->lookupInstance(keyHolder);
    // The return value says that the arguments were usable, not that the instance was found; for
    // that the caller must look at the handle.
    return 1;
}

int PRESPsWriter_getKey(PRESPsWriter *self, int *failReason, void *keyHolder, const PRESInstanceHandle *handle,
                        REDAWorker *) {
    if (self == nullptr || keyHolder == nullptr || handle == nullptr) {
        return result(failReason, ZUV_RESULT_BAD_PARAMETER);
    }
    // The reverse of lookupInstance: from a handle back to the key, which goes into the caller's
    // key holder.
    return result(failReason, self->local->getKey(keyHolder, *handle));
}

// ---- Loans ---------------------------------------------------------------------------

int PRESPsWriter_getLoan(PRESPsWriter *self, int *failReason, void **sample, REDAWorker *) {
    if (self == nullptr || sample == nullptr) return result(failReason, ZUV_RESULT_BAD_PARAMETER);
    // Here sample is the address of the caller's pointer, which receives the loan; discardLoan
    // takes the loaned pointer itself.
    return result(failReason, self->local->getLoan(sample));
}

int PRESPsWriter_discardLoan(PRESPsWriter *self, int *failReason, void *sample, REDAWorker *) {
    if (self == nullptr || sample == nullptr) return result(failReason, ZUV_RESULT_BAD_PARAMETER);
    return result(failReason, self->local->discardLoan(sample));
}

// ---- Waits and statuses --------------------------------------------------------------

int PRESPsWriter_waitForAcknowledgments(PRESPsWriter *self, const ZUVNtpTime *timeout, REDAWorker *) {
    if (self == nullptr) return ZUV_RESULT_BAD_PARAMETER;
    const EndpointCall call(self);
    // A null timeout means waiting without limit, not returning at once. The result code is
    // returned directly, as there is no failReason here.
    return self->local->waitForAcknowledgments(timeout != nullptr ? *timeout : kTimeInfinite);
}

int PRESPsWriter_waitForAsynchPub(PRESPsWriter *self, const ZUVNtpTime *timeout, REDAWorker *worker) {
    // A sample is acknowledged once delivered (by the publishing thread for
    // an asynchronous writer): sent means acknowledged here.
    return PRESPsWriter_waitForAcknowledgments(self, timeout, worker);
}

int PRESPsWriter_getPublicationMatchStatus(PRESPsWriter *self, PRESPublicationMatchStatus *status, int reset,
                                           REDAWorker *) {
    if (self == nullptr || status == nullptr) return 0;
    // Any nonzero reset counts as true, so 1 and 5 ask for the same.
    self->local->getPublicationMatchStatus(status, reset != 0);
    return 1;
}

int PRESPsWriter_getOfferedIncompatibleQosStatus(PRESPsWriter *self, PRESOfferedIncompatibleQosStatus *status,
                                                 int reset, REDAWorker *) {
    if (self == nullptr || status == nullptr) return 0;
    self->local->getIncompatibleQosStatus(status, reset != 0);
    return 1;
}

int PRESPsWriter_beginGetMatchingPsReaders(PRESPsWriter *self, void **iterator, int32_t *count, REDAWorker *) {
    if (self == nullptr || iterator == nullptr) return 0;
    auto *s = new (std::nothrow) HandleSnapshot();
    if (s == nullptr) return 0;
    // matchedReaders returns a vector, whose allocation may throw. The exception is stopped here
    // so that it does not cross the C interface, and the snapshot is freed because the caller has
    // not received it yet.
    try {
        s->guids = self->local->matchedReaders();
    } catch (const std::bad_alloc &) {
        delete s;
        return 0;
    }
    *iterator = s;
    if (count != nullptr) *count = int32_t(s->guids.size());
    return 1;
}

int PRESPsWriter_getNextMatchingPsReader(PRESPsWriter *, int *, void *iterator, PRESInstanceHandle *handle,
                                         REDAWorker *) {
    auto *s = static_cast<HandleSnapshot *>(iterator);
    // With two guids, next goes from 0 to 1 to 2: two calls return 1, and the third finds 2 >= 2
    // and returns 0, leaving the handle as it was.
    if (s == nullptr || handle == nullptr || s->next >= s->guids.size()) return 0;
    *handle = endpointHandle(s->guids[s->next++]);
    return 1;
}

int PRESPsWriter_endGetMatchingPsReaders(PRESPsWriter *, void *iterator, REDAWorker *) {
    // Deleting null does nothing, so ending a walk that never began is harmless.
    delete static_cast<HandleSnapshot *>(iterator);
    return 1;
}

}  // extern "C"

namespace zuv::pres {

// The reader side walks its matched writers with the same snapshots.
int beginGuidSnapshot(std::vector<PRESGuid> guids, void **iterator, int32_t *count) {
    if (iterator == nullptr) return 0;
    auto *s = new (std::nothrow) HandleSnapshot();
    if (s == nullptr) return 0;
    // The vector came by value and is moved in, which allocates nothing, so no catch is needed as
    // in the writer's begin call.
    s->guids = std::move(guids);
    *iterator = s;
    if (count != nullptr) *count = int32_t(s->guids.size());
    return 1;
}

int nextGuidSnapshot(void *iterator, PRESInstanceHandle *handle) {
    // The writer and reason may be null because that function ignores both and works from the
    // iterator alone.
    return PRESPsWriter_getNextMatchingPsReader(nullptr, nullptr, iterator, handle, nullptr);
}

void endGuidSnapshot(void *iterator) { delete static_cast<HandleSnapshot *>(iterator); }

}  // namespace zuv::pres
