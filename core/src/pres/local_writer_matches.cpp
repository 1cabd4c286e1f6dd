// A local writer's matched readers: the list a write reads, swapped when
// a reader matches (a late joiner replayed what is kept) or unmatches, the
// publication-matched status, and the settings the readers learn of.
#include "pres/local_writer.h"

#include <algorithm>
#include <vector>

namespace zuv::pres {

size_t LocalWriter::matchedReaderCount() const {
    std::lock_guard lock(mutex_);
    return matched_->readers.size() + remoteReaders_.size();
}

// Entries are appended; the caller's lists are not cleared first. An instance whose newest entry
// has no sample keeps a zero time.
void LocalWriter::instanceStates(std::vector<InstanceState> *alive, std::vector<InstanceState> *disposed,
                                 std::vector<InstanceState> *unregistered) const {
    std::lock_guard lock(mutex_);
    history_->forEachInstance([&](const WriterHistory::Instance *i) {
        InstanceState state{i->key, i->lastSequenceNumber, ZUVNtpTime{}};
        if (i->tail != nullptr && i->tail->sample != nullptr) state.time = i->tail->sample->sourceTimestamp;
        // Unregistered is tested first, so an instance both disposed and unregistered is listed
        // only as unregistered.
        std::vector<InstanceState> *list = !i->registered ? unregistered : i->disposed ? disposed : alive;
        list->push_back(state);
    });
}

// Returns a copy, local readers before remote ones, which the caller can walk without the lock.
std::vector<PRESGuid> LocalWriter::matchedReaders() const {
    std::lock_guard lock(mutex_);
    std::vector<PRESGuid> out;
    for (const LocalReader *r : matched_->readers) out.push_back(r->guid());
    out.insert(out.end(), remoteReaders_.begin(), remoteReaders_.end());
    return out;
}

// Expects mutex_ held and takes ownership of next, whose readers and reliable lists the caller has
// filled in step. The other lists are rebuilt here to the same length, since a delivery uses one
// index for a reader, its reliability and its sender. The old list is deleted, so no pointer to it
// may outlive the lock.
void LocalWriter::swapMatched(Matched *next) {
    next->reserved.assign(next->readers.size(), 0);
    next->senders.assign(next->readers.size(), self_);
    filters_.locate(next->readers);
    next->filtering = filters_.following();
    next->anyLimited = false;
    for (size_t i = 0; i < next->readers.size(); ++i) {
        if (next->reliable[i] && next->readers[i]->limited()) next->anyLimited = true;
    }
    Matched *old = matched_;
    matched_ = next;
    delete old;
}

// Replaying and joining the list happen under one hold of mutex_, so no delivery can fall between
// them and be missed or doubled.
void LocalWriter::attachReader(LocalReader *reader) {
    {
        std::lock_guard lock(mutex_);
        // A late joiner that asks for durability first gets what is kept.
        if (history_->keepsSamples() && reader->durability() >= kTransientLocal) {
            const ZUVNtpTime at = now();
            // Walking the kept samples can drop expired ones; the count from before shows whether
            // the queue status has to follow.
            const int32_t queuedBefore = history_->sampleCount();
            // Samples still queued (or held) reach it by the queue.
            forEachKept(at, [&](SerializedSample *s) {
                // With samples 5 to 9 kept and acknowledged_ at 7, the reader is replayed 5, 6 and
                // 7 here and gets 8 and 9 when the queue delivers them.
                if (s->sequenceNumber <= acknowledged_) replayTo(reader, s, at);
            });
            if (reliable_ && history_->sampleCount() != queuedBefore) queueCountChanged(queuedBefore);  // expired
            // Sets that ended before it matched are complete.
            reader->releaseEndedCoherentSets(guid_, coherentOpen_ ? coherentSet_ : 0);
        }
        filters_.readerMatched(reader);
        // Works on a copy of the current list; both pushes are needed to keep the reader and its
        // reliability at the same index.
        auto *next = new Matched(*matched_);
        next->readers.push_back(reader);
        next->reliable.push_back(reader->reliable() ? 1 : 0);
        swapMatched(next);
    }
    {
        std::lock_guard<std::mutex> lock(statusMutex_);
        ++matchedStatus_.totalCount;
        ++matchedStatus_.totalCountChange;
        ++matchedStatus_.currentCount;
        ++matchedStatus_.currentCountChange;
        matchedStatus_.currentCountPeak = std::max(matchedStatus_.currentCountPeak, matchedStatus_.currentCount);
        matchedStatus_.lastSubscriptionHandle = reader->handle();
        setBitsLocked(PRES_STATUS_PUBLICATION_MATCHED);
    }
    // A matched reliable reader is active: it acknowledges what it stores.
    if (reader->reliable()) notePeerLiveliness(reader->guid(), +1);
}

// Expects a reader that is attached: the counts go down without a check that it was found in the
// list.
void LocalWriter::detachReader(LocalReader *reader) {
    // Declared outside the locked blocks, so the entries taken are destroyed at return, when
    // neither lock is held.
    std::vector<AnswerInProgress> answers;  // they end with the match
    {
        std::lock_guard lock(mutex_);
        takeAnswersOf(reader, &answers);
        auto *next = new Matched();
        for (size_t i = 0; i < matched_->readers.size(); ++i) {
            if (matched_->readers[i] == reader) continue;
            next->readers.push_back(matched_->readers[i]);
            next->reliable.push_back(matched_->reliable[i]);
        }
        filters_.readerUnmatched(reader);
        swapMatched(next);
    }
    {
        std::lock_guard<std::mutex> lock(statusMutex_);
        // The total count stays, as it counts matches ever made. A reader that comes and goes
        // between two resets leaves a total change of 1 and a current change of 0.
        --matchedStatus_.currentCount;
        --matchedStatus_.currentCountChange;
        matchedStatus_.lastSubscriptionHandle = reader->handle();
        setBitsLocked(PRES_STATUS_PUBLICATION_MATCHED);
    }
    if (reader->reliable()) notePeerLiveliness(reader->guid(), -1);
}

void LocalWriter::getPublicationMatchStatus(PRESPublicationMatchStatus *status, bool reset) {
    std::lock_guard<std::mutex> lock(statusMutex_);
    *status = matchedStatus_;
    // The caller's copy is taken before the reset, which clears the changes and the status bit but
    // leaves the totals and the peak.
    if (reset) {
        matchedStatus_.totalCountChange = 0;
        matchedStatus_.currentCountChange = 0;
        clearBitsLocked(PRES_STATUS_PUBLICATION_MATCHED);
    }
}

void LocalWriter::setPublicationMatchStatus(const PRESPublicationMatchStatus &status) {
    std::lock_guard<std::mutex> lock(statusMutex_);
    matchedStatus_ = status;
    // A status without changes is stored quietly: the bit is raised only when there is something
    // new to read.
    if (status.totalCountChange != 0 || status.currentCountChange != 0) {
        setBitsLocked(PRES_STATUS_PUBLICATION_MATCHED);
    }
}

// Takes over only the settings assigned here; other differences in the given configuration are
// ignored.
void LocalWriter::updateConfig(const WriterConfig &config) {
    std::lock_guard lock(mutex_);
    config_.lifespan = config.lifespan;
    config_.autodisposeUnregisteredInstances = config.autodisposeUnregisteredInstances;
    config_.purgeUnregisteredInstances = config.purgeUnregisteredInstances;
    config_.maxBlockingTime = config.maxBlockingTime;
    if (config.ownershipStrength != self_.strength) {
        // Samples carry the new strength from now on; the readers'
        // instances (the ones it owns above all) learn it at once.
        config_.ownershipStrength = config.ownershipStrength;
        self_.strength = config.ownershipStrength;
        // The senders of the current list are updated in place. Lists made later copy self_ in
        // swapMatched(), so both have to change together.
        for (WriterInfo &sender : matched_->senders) sender.strength = self_.strength;
        for (LocalReader *r : matched_->readers) r->updateWriterStrength(guid_, self_.strength);
    }
}

int32_t LocalWriter::ownershipStrength() const {
    std::lock_guard lock(mutex_);
    return self_.strength;
}

bool LocalWriter::isMatchedWith(const PRESGuid &reader) const {
    std::lock_guard lock(mutex_);
    for (LocalReader *r : matched_->readers) {
        if (r->guid() == reader) return true;
    }
    // Remote readers are known only by their GUID and are searched after the local ones.
    return std::any_of(remoteReaders_.begin(), remoteReaders_.end(), [&](const PRESGuid &g) { return g == reader; });
}

}  // namespace zuv::pres
