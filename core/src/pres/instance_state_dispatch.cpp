// A writer's answer about its instances, applied to the local reader it
// names: what the reader missed of the writer's disposes and unregisters
// (while it was not matched, for instance) reaches it as information-only
// samples of that writer.
#include <cstring>

#include "pres/discovered_records.h"
#include "pres/local_reader.h"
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

}  // namespace

extern "C" {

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
    if (endpoint == nullptr) return 1;  // not this participant's reader: nothing to do
    zuv::pres::LocalReader *local = static_cast<PRESPsReader *>(endpoint)->local.get();
    const bool ok =
        local == nullptr ||
        (applyAll(*local, *writer, response->disposed, response->disposedCount, zuv::pres::kSampleDispose) &&
         applyAll(*local, *writer, response->unregistered, response->unregisteredCount, zuv::pres::kSampleUnregister));
    zuv::pres::releaseLocalEndpoint(endpoint);
    return ok ? 1 : 0;
}

}  // extern "C"
