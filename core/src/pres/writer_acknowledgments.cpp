// A writer's relation to its matched readers as its application asks about
// it: where its samples go (the readers' unicast locators), waiting for one
// sample's acknowledgment (a wait another thread can end early), whether
// the readers' applications acknowledged a sample, and how many samples it
// wrote.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "pres/discovered_records.h"
#include "pres/endpoint_directory.h"
#include "pres/participant_private.h"
#include "pres/ps_entities.h"
#include "qolvcore/pres_discovered.h"
#include "qolvcore/result.h"

using namespace zuv::pres;

namespace {

// The generation of forced triggers per writer: a wait ends when the
// generation it started with moved on.
struct Triggers {
    std::mutex mutex;
    // One condition serves all writers: a trigger wakes each waiting thread, and the generation of
    // its own writer tells it whether to go on waiting.
    std::condition_variable changed;
    // Keyed by address, and entries are not removed. A new writer at a reused address may start
    // above 0, which does no harm because waits only look for a change.
    std::map<const PRESPsWriter *, uint64_t> generation;
};

Triggers &triggers() {
    static auto *t = new Triggers();  // lives for the process
    return *t;
}

// A writer without an entry reads as 0, the same value that operator[] gives it in waitForTrigger,
// so a missing entry never looks like a trigger.
uint64_t generationOf(const PRESPsWriter *writer) {
    Triggers &t = triggers();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.generation.find(writer);
    return it != t.generation.end() ? it->second : 0;
}

// Turns a relative timeout into a point in time. Null or a seconds value of 0x7fffffff means no
// end, and negative seconds mean now.
std::chrono::steady_clock::time_point deadlineOf(const ZUVNtpTime *timeout) {
    const auto now = std::chrono::steady_clock::now();
    if (timeout == nullptr || timeout->sec >= 0x7fffffff) return std::chrono::steady_clock::time_point::max();
    if (timeout->sec < 0) return now;
    // The fraction counts units of 1/2^32 second: 0x80000000 gives 500000000 ns. The product stays
    // below 2^63 for any 32-bit fraction.
    const auto fraction = std::chrono::nanoseconds((int64_t(timeout->frac) * 1000000000) >> 32);
    return now + std::chrono::seconds(timeout->sec) + fraction;
}

// Waits a slice for a forced trigger; true when one came.
bool waitForTrigger(const PRESPsWriter *writer, uint64_t started, std::chrono::steady_clock::time_point deadline) {
    Triggers &t = triggers();
    std::unique_lock<std::mutex> lock(t.mutex);
    // Acknowledgments do not signal this condition, so the wait lasts at most 10 ms and the caller
    // then asks the writer again. A deadline without end also becomes a finite wait this way.
    const auto slice = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(10));
    t.changed.wait_until(lock, slice, [&] { return t.generation[writer] != started; });
    return t.generation[writer] != started;
}

bool sameLocator(const PRESLocator &a, const PRESLocator &b) {
    return a.kind == b.kind && a.port == b.port && std::memcmp(a.address, b.address, sizeof a.address) == 0;
}

// The unicast locators samples for the reader go to.
std::vector<PRESLocator> readerLocators(PRESParticipant *self, const PRESGuid &reader) {
    // Locators described for the reader itself come first; only when there are none are its
    // participant's unicast locators used. The result is empty when neither is found.
    EndpointDirectory::Described d;
    if (EndpointDirectory::ofDomain(self->domainId).describe(reader, false, &d) && !d.locators.empty()) {
        return d.locators;
    }
    std::vector<PRESLocator> out;
    visitParticipantOf(self, reader, [&](PRESParticipant *owner) {
        PRESLocatorQosPolicy unicast{};
        PRESParticipant_getLocators(owner, &unicast, nullptr, nullptr);
        // The count is held within the array's bounds before it is used to form the end pointer.
        out.assign(unicast.locator, unicast.locator + std::clamp(unicast.count, 0, PRES_LOCATOR_LIST_MAX));
    });
    return out;
}

// Joins the halves into one signed number: high 1 and low 5 give 4294967301.
int64_t sequenceNumberOf(const PRESSampleIdentity &identity) {
    return (int64_t(identity.sequenceNumber.high) << 32) | identity.sequenceNumber.low;
}

// Follows writer->local without a test, so callers check it first in the same condition.
bool namesWriter(const PRESPsWriter *writer, const PRESSampleIdentity *identity) {
    return identity != nullptr && identity->writerGuid == writer->local->guid();
}

}  // namespace

extern "C" {

// Gathers each locator once, even when several readers share it. With null locators it returns how
// many there are; otherwise it returns how many it copied, so 5 locators with capacity 3 give 3
// and no sign of the rest.
int32_t PRESPsWriter_getMatchedDestinations(PRESPsWriter *self, PRESLocator *locators, int32_t capacity, REDAWorker *) {
    if (self == nullptr || self->local == nullptr) return 0;
    std::vector<PRESLocator> distinct;
    try {
        for (const PRESGuid &reader : self->local->matchedReaders()) {
            for (const PRESLocator &l : readerLocators(self->participant, reader)) {
                const bool known = std::any_of(distinct.begin(), distinct.end(),
                                               [&](const PRESLocator &d) { return sameLocator(d, l); });
                if (!known) distinct.push_back(l);
            }
        }
    } catch (const std::bad_alloc &) {
        // No exception may leave a C function; running out of memory reads as no destinations.
        return 0;
    }
    if (locators == nullptr) return int32_t(distinct.size());
    const int32_t n = std::min(int32_t(distinct.size()), std::max(capacity, 0));
    std::copy_n(distinct.begin(), n, locators);
    return n;
}

int PRESPsWriter_waitForSampleAcknowledgment(PRESPsWriter *self, const PRESSampleIdentity *identity,
                                             const ZUVNtpTime *timeout, REDAWorker *) {
    if (self == nullptr || self->local == nullptr || !namesWriter(self, identity)) return ZUV_RESULT_BAD_PARAMETER;
    EndpointCall call(self);
    const int64_t sn = sequenceNumberOf(*identity);
    // Read before the first check, so a trigger arriving between that check and the wait still
    // counts, while triggers from before the call do not.
    const uint64_t started = generationOf(self);
    const auto deadline = deadlineOf(timeout);
    while (!self->local->isAcknowledged(sn)) {
        // A forced end gives the same result as an acknowledgment, so OK alone does not prove that
        // the sample was acknowledged.
        if (waitForTrigger(self, started, deadline)) return ZUV_RESULT_OK;
        if (std::chrono::steady_clock::now() >= deadline) {
            // Asks once more, as the acknowledgment may have arrived during the last slice. A zero
            // timeout also gets here, after a single pass without waiting.
            return self->local->isAcknowledged(sn) ? ZUV_RESULT_OK : ZUV_RESULT_TIMEOUT;
        }
    }
    return ZUV_RESULT_OK;
}

// The sample identity is ignored: all waits under way on this writer end, whichever sample they
// are for. With no wait under way the call has no lasting effect.
int PRESPsWriter_forceWaitForAcknowledgementsTrigger(PRESPsWriter *self, const PRESSampleIdentity *, REDAWorker *) {
    if (self == nullptr) return ZUV_RESULT_BAD_PARAMETER;
    Triggers &t = triggers();
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        // Changed under the mutex, so a waiter cannot test the old generation and then miss the
        // notification.
        ++t.generation[self];
    }
    t.changed.notify_all();
    return ZUV_RESULT_OK;
}

int PRESWriter_isSampleAppAck(PRESPsWriter *self, int *answer, const PRESSampleIdentity *identity, REDAWorker *) {
    if (self == nullptr || self->local == nullptr || answer == nullptr || !namesWriter(self, identity)) {
        return ZUV_RESULT_BAD_PARAMETER;
    }
    *answer = self->local->isApplicationAcknowledged(sequenceNumberOf(*identity)) ? 1 : 0;
    return ZUV_RESULT_OK;
}

// Takes the last sequence number as the count, so no separate counter has to be kept in step.
int PRESWriter_getSessionSampleCount(PRESPsWriter *self, uint64_t *count, int32_t session, REDAWorker *) {
    if (self == nullptr || self->local == nullptr || count == nullptr) return ZUV_RESULT_BAD_PARAMETER;
    // A writer here has one session, its own.
    if (session != 0) return ZUV_RESULT_NOT_FOUND;
    *count = uint64_t(self->local->lastSequenceNumber());
    return ZUV_RESULT_OK;
}

}  // extern "C"
