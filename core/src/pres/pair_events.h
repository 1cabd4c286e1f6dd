// Matching and writer-locator pairs as the monitoring of a participant
// hears of them: the directory records each pair that comes or goes while
// it holds its lock, and reports them, through the status listener of the
// participant's publish-subscribe service, once no lock is held.
#ifndef QOLVCORE_PRES_PAIR_EVENTS_H
#define QOLVCORE_PRES_PAIR_EVENTS_H

#include <vector>

#include "qolvcore/base_types.h"

namespace zuv::pres {

struct PairEvent {
    enum class Kind { kNewMatch, kDeletedMatch, kNewLocator, kDeletedLocator };
    Kind kind;
    PRESGuid local;         // the endpoint whose participant is told
    PRESGuid other{};       // the endpoint it matched (matching pairs)
    PRESLocator locator{};  // where the writer sends (writer-locator pairs)
    // A local reader's pair with a writer when both recover instance
    // states: the groups of the two (the reader's participant asks the
    // writer's for its instance states when they match).
    bool recovering = false;
    uint32_t readerGroupOid = 0;
    uint32_t writerGroupOid = 0;
    // What the reader stored of the writer before this match (0: nothing)
    // and the number of the match (1 for the first).
    int64_t lastPhysicalSn = 0;
    uint32_t writerSessionId = 0;
};

// Tells each event's participant, when its service has a status listener;
// the caller holds no lock.
void reportPairEvents(const std::vector<PairEvent> &events);

}  // namespace zuv::pres

#endif
