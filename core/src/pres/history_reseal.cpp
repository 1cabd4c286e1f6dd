// The walk of a participant's writers after a key renewal: each is counted
// as a call while its history is sealed again, so that a deletion under way
// waits for it, and the group table is held so that no group goes meanwhile.
#include "pres/history_reseal.h"

#include <deque>
#include <mutex>
#include <vector>

#include "pres/ps_entities.h"

namespace zuv::pres {

namespace {

// The group's enabled writers that protect their samples, each counted as
// a call in calls while the caller works on it.  Only an enabled writer
// has written, and its protection was set before it was enabled.
std::vector<LocalWriter *> writersOf(PRESGroup *group, std::deque<EndpointCall> *calls) {
    std::vector<LocalWriter *> writers;
    std::lock_guard<std::mutex> lock(group->mutex);
    for (PsEndpoint *e : group->endpoints) {
        if (__atomic_load_n(&e->head.state, __ATOMIC_ACQUIRE) != PRES_ENTITY_STATE_ENABLED) continue;
        LocalWriter *w = static_cast<PRESPsWriter *>(e)->local.get();
        if (w == nullptr || w->payloadCrypto() == nullptr) continue;
        calls->emplace_back(e);
        writers.push_back(w);
    }
    return writers;
}

}  // namespace

bool resealDurableHistories(PRESParticipant *participant) {
    PsEntities *entities = entitiesOf(participant);
    if (entities == nullptr) return true;
    std::lock_guard<std::recursive_mutex> table(entities->groupTable);
    std::vector<PRESGroup *> groups;
    {
        std::lock_guard<std::mutex> lock(entities->mutex);
        groups = entities->groups;
    }
    bool all = true;
    for (PRESGroup *g : groups) {
        if (!g->writers || g->builtin) continue;
        std::deque<EndpointCall> calls;
        for (LocalWriter *w : writersOf(g, &calls)) all = w->resealKept() && all;
    }
    return all;
}

}  // namespace zuv::pres
