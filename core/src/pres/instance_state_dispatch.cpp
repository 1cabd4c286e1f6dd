// Instance-state recovery in the core: the states of a local writer's
// instances, which its participant sends a recovering reader, and the
// answer applied to the local reader it names: what the reader missed of
// the writer's disposes and unregisters (while it was not matched, for
// instance) reaches it as information-only samples of that writer.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "disc/disc_private.h"
#include "pres/discovered_records.h"
#include "pres/local_reader.h"
#include "pres/local_writer.h"
#include "pres/participant_private.h"
#include "pres/ps_entities.h"
#include "qolvcore/pres_instance_state.h"

namespace {

using zuv::pres::KeyHash;
using zuv::pres::SampleKind;

int64_t sequenceNumberOf(const REDASequenceNumber &sn) { return (int64_t(sn.high) << 32) | int64_t(sn.low); }

bool applyAll(zuv::pres::LocalReader &reader, const PRESGuid &writer, const PRESInstanceStateEntry *entries,
              uint32_t count, SampleKind kind) {
    if (entries == nullptr) return count == 0;
    for (uint32_t i = 0; i < count; ++i) {
        KeyHash key{};
        std::memcpy(key.value, entries[i].keyHash, sizeof key.value);
        if (!reader.applyWriterInstanceState(writer, key, kind, sequenceNumberOf(entries[i].lastChangeSn))) {
            return false;
        }
    }
    return true;
}

std::atomic<uint64_t> gUndeliverableResponses{0};

bool sameParticipant(const PRESGuid &a, const PRESGuid &b) {
    return a.hostId == b.hostId && a.appId == b.appId && a.instanceId == b.instanceId;
}

// The list as entries the caller frees; false when memory ran out.
bool toEntries(const std::vector<zuv::pres::LocalWriter::InstanceState> &states, PRESInstanceStateEntry **out,
               uint32_t *count) {
    *out = nullptr;
    *count = 0;
    if (states.empty()) return true;
    *out = static_cast<PRESInstanceStateEntry *>(std::calloc(states.size(), sizeof(PRESInstanceStateEntry)));
    if (*out == nullptr) return false;
    for (const auto &s : states) {
        PRESInstanceStateEntry &e = (*out)[(*count)++];
        std::memcpy(e.keyHash, s.key.value, sizeof e.keyHash);
        e.lastChangeSn.high = int32_t(s.sequenceNumber >> 32);
        e.lastChangeSn.low = uint32_t(s.sequenceNumber);
        e.lastChangeSec = int32_t(s.time.sec);
        e.lastChangeFrac = s.time.frac;
    }
    return true;
}

// Whether the writer matches a reader of the requester's participant.
bool matchesReaderOf(const zuv::pres::LocalWriter &writer, const PRESGuid &requester) {
    for (const PRESGuid &reader : writer.matchedReaders()) {
        if (sameParticipant(reader, requester)) return true;
    }
    return false;
}

}  // namespace

extern "C" {

int PRESPsService_getWriterInstanceStates(PRESParticipant *participant, const PRESGuid *writer,
                                          const PRESGuid *requester, PRESInstanceStateSnapshot *snapshot,
                                          REDAWorker *) {
    if (participant == nullptr || writer == nullptr || requester == nullptr || snapshot == nullptr) return 0;
    *snapshot = PRESInstanceStateSnapshot{};
    if (!sameParticipant(*writer, participant->guid) || zuv::pres::isReaderObject(writer->objectId)) return 0;
    zuv::pres::PsEndpoint *endpoint = zuv::pres::acquireLocalEndpoint(participant, *writer);
    if (endpoint == nullptr) return 0;
    zuv::pres::LocalWriter *local = static_cast<PRESPsWriter *>(endpoint)->local.get();
    bool ok = local != nullptr && matchesReaderOf(*local, *requester);
    if (ok) {
        try {
            std::vector<zuv::pres::LocalWriter::InstanceState> alive, disposed, unregistered;
            local->instanceStates(&alive, &disposed, &unregistered);
            ok = toEntries(alive, &snapshot->alive, &snapshot->aliveCount) &&
                 toEntries(disposed, &snapshot->disposed, &snapshot->disposedCount) &&
                 toEntries(unregistered, &snapshot->unregistered, &snapshot->unregisteredCount);
        } catch (const std::bad_alloc &) {
            ok = false;
        }
    }
    zuv::pres::releaseLocalEndpoint(endpoint);
    if (!ok) PRESInstanceStateSnapshot_finalize(snapshot);
    return ok ? 1 : 0;
}

int PRESPsService_isOfAnotherProcess(const PRESGuid *endpoint) {
    return endpoint != nullptr && !zuv::disc::isInProcess(*endpoint) ? 1 : 0;
}

uint64_t PRESPsService_getUndeliverableInstanceStateResponseCount(void) {
    return gUndeliverableResponses.load(std::memory_order_relaxed);
}

void PRESInstanceStateSnapshot_finalize(PRESInstanceStateSnapshot *snapshot) {
    if (snapshot == nullptr) return;
    std::free(snapshot->alive);
    std::free(snapshot->disposed);
    std::free(snapshot->unregistered);
    *snapshot = PRESInstanceStateSnapshot{};
}

int PRESPsService_dispatchInstanceStateResponse(PRESParticipant *participant, const PRESInstanceStateResponse *response,
                                                const PRESGuid *reader, const PRESGuid *writer, REDAWorker *) {
    if (participant == nullptr || response == nullptr || reader == nullptr || writer == nullptr) return 0;
    // Only this participant's own readers: the endpoint table goes by
    // object id alone.
    const PRESGuid &own = participant->guid;
    if (reader->hostId != own.hostId || reader->appId != own.appId || reader->instanceId != own.instanceId ||
        !zuv::pres::isReaderObject(reader->objectId)) {
        return 1;
    }
    zuv::pres::PsEndpoint *endpoint = zuv::pres::acquireLocalEndpoint(participant, *reader);
    if (endpoint == nullptr) {
        // A reader this participant does not have: dropped (and counted),
        // never applied to another.
        gUndeliverableResponses.fetch_add(1, std::memory_order_relaxed);
        return 1;
    }
    // An answer that names no writer cannot be told apart from the
    // reader's other writers' changes: refused, the reader left as it is.
    if (!zuv::pres::isWriterObject(writer->objectId)) {
        zuv::pres::releaseLocalEndpoint(endpoint);
        return 0;
    }
    zuv::pres::LocalReader *local = static_cast<PRESPsReader *>(endpoint)->local.get();
    const bool ok =
        local == nullptr ||
        (applyAll(*local, *writer, response->disposed, response->disposedCount, zuv::pres::kSampleDispose) &&
         applyAll(*local, *writer, response->unregistered, response->unregisteredCount, zuv::pres::kSampleUnregister));
    zuv::pres::releaseLocalEndpoint(endpoint);
    return ok ? 1 : 0;
}

}  // extern "C"
