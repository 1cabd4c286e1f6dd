// What the participant reports of its endpoints as a whole: the message
// interpreter's statistics, the walks over its local writers and readers,
// the type objects of its types, and the remote endpoints' locators.
#include <new>
#include <vector>

#include "disc/wire_discovery.h"
#include "pres/participant_private.h"
#include "pres/ps_entities.h"
#include "qolvcore/mig.h"

using namespace zuv::pres;

// Answers for a participant's endpoints taken together: the samples its readers received, walks
// over its local writers or readers, and the liveliness its writers assert jointly. Sums and walks
// hold the group table's lock throughout, copy the group list under the entities' mutex, let that
// go, and then lock one group at a time. The delivered total adds the live readers' counts to a
// retired sum that retireReaderCounts feeds. An iterator is a snapshot: it owns its list but not
// the endpoints in it, and is given back through PRESPsService_returnLocalEndpointIterator.
struct PRESLocalEndpointIterator {
    std::vector<PsEndpoint *> endpoints;
    size_t next = 0;
};

namespace {

// The samples the participant's live readers received.
int64_t receivedByReaders(PRESParticipant *participant) {
    PsEntities *entities = entitiesOf(participant);
    if (entities == nullptr) return 0;
    int64_t total = 0;
    std::lock_guard<std::recursive_mutex> table(entities->groupTable);
    std::vector<PRESGroup *> groups;
    {
        std::lock_guard<std::mutex> lock(entities->mutex);
        groups = entities->groups;
    }
    for (PRESGroup *g : groups) {
        // Skipping the writers' groups is also what makes the cast to PRESPsReader below valid.
        if (g->writers) continue;
        std::lock_guard<std::mutex> lock(g->mutex);
        for (PsEndpoint *e : g->endpoints) {
            PRESDataReaderProtocolStatus s;
            static_cast<PRESPsReader *>(e)->local->getProtocolStatus(&s, false);
            total += s.receivedSampleCount;
        }
    }
    return total;
}

// Null means that memory ran out; a service without a participant or entities gives an empty
// iterator instead, so a caller can tell the two apart.
PRESLocalEndpointIterator *localEndpoints(PRESPsService *service, bool writers) {
    PRESParticipant *participant = nullptr;
    // The service's participant: the one whose service it is.
    auto *it = new (std::nothrow) PRESLocalEndpointIterator();
    if (it == nullptr) return nullptr;
    participant = serviceParticipant(service);
    PsEntities *entities = participant != nullptr ? entitiesOf(participant) : nullptr;
    if (entities == nullptr) return it;
    try {
        std::lock_guard<std::recursive_mutex> table(entities->groupTable);
        std::vector<PRESGroup *> groups;
        {
            std::lock_guard<std::mutex> lock(entities->mutex);
            groups = entities->groups;
        }
        for (PRESGroup *g : groups) {
            if (g->writers != writers) continue;
            std::lock_guard<std::mutex> lock(g->mutex);
            it->endpoints.insert(it->endpoints.end(), g->endpoints.begin(), g->endpoints.end());
        }
    } catch (...) {
        // A partly filled list is given up rather than returned, and the exception does not reach
        // the C callers.
        delete it;
        return nullptr;
    }
    return it;
}

}  // namespace

namespace zuv::pres {

void assertParticipantWriters(PRESParticipant *participant) {
    PsEntities *entities = entitiesOf(participant);
    if (entities == nullptr) return;
    {
        // This mutex is not recursive: assertLiveliness must not come back here through the
        // callback that joinParticipantAsserted sets. The block ends before the wire is used, so
        // the mutex is not held while sending.
        std::lock_guard<std::mutex> lock(entities->participantAssertedMutex);
        for (LocalWriter *w : entities->participantAsserted) {
            if (w->assertLiveliness()) w->noteTimerArmed();
        }
    }
    // Its writers in other processes' readers: the participant asserts
    // on the wire.
    std::shared_ptr<disc::WireDiscovery> wire = disc::wireOf(participant->guid);
    if (wire != nullptr) wire->assertManualLiveliness();
}

void joinParticipantAsserted(PRESPsWriter *writer) {
    PsEntities *entities = entitiesOf(writer->participant);
    if (entities == nullptr) return;  // it asserts itself alone
    {
        std::lock_guard<std::mutex> lock(entities->participantAssertedMutex);
        try {
            // A plain pointer is listed, so leaveParticipantAsserted has to run before the local
            // writer is destroyed.
            entities->participantAsserted.push_back(writer->local.get());
        } catch (const std::bad_alloc &) {
            // Without a place in the list no callback is set either, and the writer goes on
            // asserting itself alone.
            return;
        }
    }
    // Set after the writer is listed, so that an assertion made through the callback covers this
    // writer too. The callback keeps the participant as a plain pointer, which must stay valid as
    // long as the writer can assert.
    writer->local->setParticipantAssertion(
        {[](void *p) { assertParticipantWriters(static_cast<PRESParticipant *>(p)); }, writer->participant});
}

void leaveParticipantAsserted(PRESPsWriter *writer) {
    if (writer->local == nullptr || writer->local->livelinessKind() != kManualByParticipantLiveliness) return;
    PsEntities *entities = entitiesOf(writer->participant);
    if (entities == nullptr) return;
    std::lock_guard<std::mutex> lock(entities->participantAssertedMutex);
    // Does nothing for a writer that joinParticipantAsserted could not list.
    std::erase(entities->participantAsserted, writer->local.get());
}

// Keeps the delivered total from dropping when a reader goes: with readers at 30 and 20, retiring
// the second leaves 30 live + 20 retired = 50. To be called once per reader, as it leaves its
// group; a retired reader still in a group would be counted twice.
void retireReaderCounts(PRESPsReader *reader) {
    PRESDataReaderProtocolStatus s;
    reader->local->getProtocolStatus(&s, false);
    MIGInterpreter &i = reader->participant->facade.interpreter;
    std::lock_guard<std::mutex> lock(i.mutex);
    i.retired += s.receivedSampleCount;
}

}  // namespace zuv::pres

extern "C" {

// The generator is a member of the facade: the pointer is lent, lives as long as the facade and
// must not be freed.
MIGGenerator *COMMENDFacade_getMessageGenerator(COMMENDFacade *facade) {
    return facade != nullptr ? &facade->generator : nullptr;
}

MIGInterpreter *COMMENDFacade_getMessageInterpreter(COMMENDFacade *facade) {
    return facade != nullptr ? &facade->interpreter : nullptr;
}

int MIGInterpreter_getStat(MIGInterpreter *self, MIGInterpreterStat *stat, int clearChange, REDAWorker *) {
    if (self == nullptr || stat == nullptr || self->participant == nullptr) return 0;
    // Summed before the interpreter's mutex is taken, so that no group's lock is waited for under
    // it.
    const int64_t live = receivedByReaders(self->participant);
    std::lock_guard<std::mutex> lock(self->mutex);
    const int64_t count = self->retired + live;
    if (count != self->lastCount) {
        self->lastCount = count;
        // The time is that of the call that noticed a new total, not that of the sample's arrival.
        self->lastChange = now();
        self->changed = true;
    }
    stat->deliveredSampleCount = count;
    // Counted from the last call that cleared: a total of 50 with 30 cleared gives 20, and after
    // clearing now an unchanged total gives 0.
    stat->deliveredSampleCountChange = count - self->clearedCount;
    // Until a first change is seen the caller's field is left untouched.
    if (self->changed) stat->lastDeliveryTime = self->lastChange;
    if (clearChange) self->clearedCount = count;
    return 1;
}

PRESLocalEndpointIterator *PRESPsService_getLocalWriterIterator(PRESPsService *self, REDAWorker *) {
    return self != nullptr ? localEndpoints(self, true) : nullptr;
}

PRESLocalEndpointIterator *PRESPsService_getLocalReaderIterator(PRESPsService *self, REDAWorker *) {
    return self != nullptr ? localEndpoints(self, false) : nullptr;
}

// The pointer handed out is a PsEndpoint converted to void, so it has to be cast back to that type
// first. At the end of the list null is returned, on repeated calls too.
void *PRESLocalEndpointIterator_next(PRESLocalEndpointIterator *self) {
    if (self == nullptr || self->next >= self->endpoints.size()) return nullptr;
    return self->endpoints[self->next++];
}

void PRESPsService_returnLocalEndpointIterator(PRESPsService *, PRESLocalEndpointIterator *iterator) {
    delete iterator;
}

int32_t PRESParticipant_getTypeObjectCount(PRESParticipant *self, REDAWorker *) {
    PsEntities *entities = self != nullptr ? entitiesOf(self) : nullptr;
    if (entities == nullptr) return 0;
    std::lock_guard<std::mutex> lock(entities->mutex);
    int32_t count = 0;
    for (const auto &t : entities->types) count += t->record.typeCode != nullptr ? 1 : 0;
    return count;
}

int PRESParticipant_updateRemoteEndpointUnicastLocatorsWithCursor(PRESParticipant *self, int *failReason, void *cursor,
                                                                  REDAWorker *) {
    // The cast is unchecked: the cursor has to be exactly this pair of list and position. A
    // position of 0 is refused as a bad parameter.
    auto *snapshot = static_cast<std::pair<std::vector<PRESRemoteParticipantInfo>, size_t> *>(cursor);
    if (self == nullptr || snapshot == nullptr || snapshot->second == 0) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    // Endpoints of participants in the process are reached directly: they
    // keep no unicast locators to recompute.
    return 1;
}

int PRESPsReader_destroyAllConditions(PRESPsReader *self, int *failReason, REDAWorker *worker) {
    if (self == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    deleteReadConditions(self, worker);
    return 1;
}

int PRESPsReader_destroyAllTopicQueries(PRESPsReader *self, int *failReason, REDAWorker *worker) {
    if (self == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    deleteTopicQueries(self, worker);
    return 1;
}

}  // extern "C"
