// Matching of a domain's local writers and readers.
#include "pres/endpoint_directory.h"

#include "pres/endpoint_crypto.h"
#include "pres/ignore_lists.h"
#include "qolvcore/pres_builtin_channel.h"

#include <algorithm>
#include <map>
#include <memory>

namespace zuv::pres {

// Keeps a domain's local writers and readers and decides which pairs match. Operations that add,
// remove or change an endpoint update the lists under one lock and run evaluate on the affected
// pairs, and evaluate connects or disconnects a pair where the answer changed. Pair events and
// protected pairs lacking tokens are only queued meanwhile. A PairReport declared ahead of the
// lock handles both queues once the lock is gone: tokens first, then events. Lookups by GUID go
// through indexes guarded by the same lock.
bool isParticipantMessageEndpoint(const PRESGuid &guid) {
    // An application's endpoint (a kind whose two high bits are clear) may
    // reach the same entity key: it is announced like any other.
    if ((guid.objectId & 0xC0u) == 0) return false;
    // The low byte is the entity kind, so masking it off gives writer and reader of one key the
    // same answer. 0x000201C3 has kind bits 0xC0 set and masks to 0x00020100, so it is one;
    // 0x00020103 has them clear and was turned away above.
    const uint32_t entity = guid.objectId & 0xFFFFFF00u;
    return entity == 0x00020100u || entity == 0xFF020200u;
}

bool isChannelEndpoint(const EndpointDescriptor &descriptor) {
    return PRESBuiltinChannel_isServiceRequestEndpoint(descriptor.topicName.c_str()) != 0;
}

bool isWireChannelEndpoint(const EndpointDescriptor &descriptor) { return descriptor.topicName == "PRESServiceRequest"; }

bool isDiscoveryView(const EndpointDescriptor &descriptor) { return descriptor.discoveryView; }

bool isPairUnreported(const EndpointDescriptor &descriptor) {
    return isChannelEndpoint(descriptor) || isDiscoveryView(descriptor);
}

// Needs the whole endpoint because the first test reads the GUID while the others read the
// descriptor.
bool isUnlisted(const LocalEndpoint &endpoint) {
    return isParticipantMessageEndpoint(endpoint.guid()) || isPairUnreported(endpoint.descriptor());
}

EndpointDirectory &EndpointDirectory::ofDomain(int32_t domainId) {
    // The directory a thread asked for last, kept without the lock (a
    // directory lives as long as the process): most threads work in one
    // domain, and each endpoint change asks several times.
    thread_local int32_t lastDomain = 0;
    // Null marks the cache as empty. lastDomain cannot do that, since its initial 0 is itself a
    // valid domain id.
    thread_local EndpointDirectory *last = nullptr;
    if (last != nullptr && lastDomain == domainId) return *last;
    // Reached when the domain differs from the thread's last one: calls for domains 3, 3, 5, 3
    // come here for the first, third and fourth.
    EndpointDirectory &directory = findOrMake(domainId);
    lastDomain = domainId;
    last = &directory;
    return directory;
}

EndpointDirectory &EndpointDirectory::findOrMake(int32_t domainId) {
    static std::mutex mutex;
    // Never freed, so the pointers threads cache in ofDomain stay valid even while the process
    // shuts down.
    static std::map<int32_t, std::unique_ptr<EndpointDirectory>> *directories =
        new std::map<int32_t, std::unique_ptr<EndpointDirectory>>();  // lives as long as the process
    std::lock_guard<std::mutex> lock(mutex);
    // An unknown domain gets an empty pointer inserted here, which the test below fills. The mutex
    // is held throughout, so two threads cannot make two directories for one domain.
    std::unique_ptr<EndpointDirectory> &d = (*directories)[domainId];
    if (!d) {
        d = std::make_unique<EndpointDirectory>();
        // Installed before the directory is handed out, so no pair is evaluated without the ignore
        // lists.
        d->setIgnoreFilter(IgnoreFilter{&isPairIgnored, nullptr});
    }
    return *d;
}

// Applies to later evaluations only; pairs already matched stay as they are until something
// evaluates them again, such as rematchAll.
void EndpointDirectory::setTypeMatcher(const TypeMatcher &matcher) {
    std::lock_guard lock(mutex_);
    types_ = matcher;
}

void EndpointDirectory::setIgnoreFilter(const IgnoreFilter &filter) {
    std::lock_guard lock(mutex_);
    ignore_ = filter;
}

// The caller holds mutex_. The const casts only build a value of the list's pair type for the
// comparison; neither endpoint is changed.
bool EndpointDirectory::matchedLocked(const LocalWriter *writer, const LocalReader *reader) const {
    return std::find(matches_.begin(), matches_.end(),
                     Pair(const_cast<LocalWriter *>(writer), const_cast<LocalReader *>(reader))) != matches_.end();
}

namespace {

// The directory whose reports the thread holds back (null: none).
thread_local EndpointDirectory *heldReports = nullptr;

}  // namespace

// The queue belongs to the directory, not to a thread, so this may also report pairs that another
// thread noted, even one inside a ReportScope.
void EndpointDirectory::reportPending() {
    std::vector<PairEvent> events;
    {
        std::lock_guard lock(mutex_);
        events.swap(pairEvents_);
    }
    reportPairEvents(events);
}

// Settling comes first so that the matches it makes join the same report. An open ReportScope for
// this directory on the thread postpones only the reporting; tokens are still exchanged at once.
EndpointDirectory::PairReport::~PairReport() {
    directory_->settleAwaitingKeys();
    if (heldReports != directory_) directory_->reportPending();
}

// Takes the waiting pairs out under the lock, exchanges tokens without it, then locks again to
// evaluate the local pairs. Endpoints may change or go in between, hence the fresh lookup by GUID.
void EndpointDirectory::settleAwaitingKeys() {
    std::vector<std::pair<PRESGuid, PRESGuid>> pairs;
    std::vector<AwaitingRemote> remotePairs;
    {
        std::lock_guard lock(mutex_);
        pairs.swap(awaitingKeys_);
        remotePairs.swap(awaitingRemoteKeys_);
    }
    if (!remotePairs.empty()) settleAwaitingRemoteKeys(remotePairs);
    if (pairs.empty()) return;
    // One that fails still matches: its reader then tries again with the
    // first sample and keeps none it cannot open.
    for (const auto &[writer, reader] : pairs) (void)exchangePairTokens(writer, reader);
    std::lock_guard lock(mutex_);
    // Makes evaluate skip its token check, so a pair whose exchange failed connects instead of
    // being queued again. Set and cleared under one hold of mutex_, so no other thread's
    // evaluation sees it.
    settling_ = true;
    for (const auto &[writerGuid, readerGuid] : pairs) {
        // Either may have gone meanwhile.
        auto w = writerIndex_.find(keyOf(writerGuid));
        auto r = readerIndex_.find(keyOf(readerGuid));
        // Evaluates from the current descriptors: a pair that no longer fits stays unmatched, and
        // one that was connected meanwhile is not connected twice.
        if (w != writerIndex_.end() && r != readerIndex_.end()) evaluate(w->second, r->second);
    }
    settling_ = false;
}

// Scopes nest on a thread: the previous holder is kept and restored at the end, so they must end
// in reverse order.
EndpointDirectory::ReportScope::ReportScope(EndpointDirectory *directory) : directory_(directory), outer_(heldReports) {
    heldReports = directory;
}

// When the enclosing scope holds the same directory, nothing is reported here and the outer one
// reports everything at its end.
EndpointDirectory::ReportScope::~ReportScope() {
    heldReports = outer_;
    if (heldReports != directory_) directory_->reportPending();
}

// Only the local endpoint's own descriptor decides whether the event is dropped. It is queued
// rather than reported because mutex_ is held.
void EndpointDirectory::notePair(PairEvent::Kind kind, const LocalEndpoint &local, const PRESGuid &other) {
    if (isPairUnreported(local.descriptor())) return;
    pairEvents_.push_back(PairEvent{kind, local.guid(), other, {}});
}

// The const is cast away because the shared overload takes a mutable reader, on which it may begin
// a recovery session.
void EndpointDirectory::noteReaderPair(PairEvent::Kind kind, const LocalReader &reader, const LocalWriter &writer) {
    noteReaderPair(kind, const_cast<LocalReader &>(reader), writer.guid(), writer.descriptor());
}

void EndpointDirectory::noteReaderPair(PairEvent::Kind kind, LocalReader &reader, const RemoteEndpointProxy &writer) {
    noteReaderPair(kind, reader, writer.guid, writer.descriptor);
}

void EndpointDirectory::noteReaderPair(PairEvent::Kind kind, LocalReader &reader, const PRESGuid &writer,
                                       const EndpointDescriptor &w) {
    if (isPairUnreported(reader.descriptor())) return;
    PairEvent event{kind, reader.guid(), writer, {}};
    const EndpointDescriptor &r = reader.descriptor();
    event.recovering = r.recoversInstanceStates && w.recoversInstanceStates;
    event.readerGroupOid = r.groupObjectId;
    event.writerGroupOid = w.groupObjectId;
    // Only a new match begins a session, and it must do so before the event is queued, because the
    // session fills in two of its fields. A deleted match leaves those at their initial values.
    if (event.recovering && kind == PairEvent::Kind::kNewMatch) {
        reader.beginRecoverySession(writer, &event.lastPhysicalSn, &event.writerSessionId);
    }
    pairEvents_.push_back(event);
}

// The pair must not be matched already: nothing here checks, and a second call would enter it in
// matches_ twice. evaluate ensures this.
void EndpointDirectory::connect(LocalWriter *writer, LocalReader *reader) {
    // The reader knows the writer before its first sample arrives.
    reader->attachWriter(WriterInfo{writer->guid(), writer->ownershipStrength()}, writer->isAlive());
    // Writes do not take the directory's lock, so samples may flow to the reader from this point
    // on, before the pair is recorded below.
    writer->attachReader(reader);
    matches_.emplace_back(writer, reader);
    notePair(PairEvent::Kind::kNewMatch, *writer, reader->guid());
    noteReaderPair(PairEvent::Kind::kNewMatch, *reader, *writer);
}

// Undoes connect in the opposite order: the writer lets go of the reader before the reader forgets
// the writer.
void EndpointDirectory::disconnect(LocalWriter *writer, LocalReader *reader) {
    writer->detachReader(reader);
    reader->detachWriter(writer->guid(), writer->isAlive());
    matches_.erase(std::remove(matches_.begin(), matches_.end(), Pair(writer, reader)), matches_.end());
    notePair(PairEvent::Kind::kDeletedMatch, *writer, reader->guid());
    noteReaderPair(PairEvent::Kind::kDeletedMatch, *reader, *writer);
}

// Compares what the rules say now with what is recorded and acts only on a difference, so
// evaluating a pair again is harmless. The caller holds mutex_.
void EndpointDirectory::evaluate(LocalWriter *writer, LocalReader *reader) {
    const MatchResult r = matchEndpoints(writer->descriptor(), reader->descriptor(), types_);
    bool match = r.outcome == MatchOutcome::kMatch;
    // Asked only about pairs the rules allow, so an ignored pair with incompatible QoS is still
    // counted as incompatible below.
    if (match && ignore_.ignored != nullptr && ignore_.ignored(ignore_.context, *writer, *reader)) match = false;
    const bool was = matchedLocked(writer, reader);
    // Incompatibility is counted when a pair becomes incompatible.
    const auto known = std::find(incompatible_.begin(), incompatible_.end(), Pair(writer, reader));
    // The record makes each pair count once per spell of incompatibility. Two evaluations in a row
    // that fail count 1; if another outcome comes between them, the record is erased and the
    // second failure counts again, making 2.
    if (r.outcome == MatchOutcome::kIncompatibleQos) {
        if (known == incompatible_.end()) {
            incompatible_.emplace_back(writer, reader);
            writer->noteIncompatible(r.policyId);
            reader->noteIncompatible(r.policyId);
        }
    } else if (known != incompatible_.end()) {
        incompatible_.erase(known);
    }
    // The pair is left unmatched for now, and the PairReport of the running operation settles it
    // after the lock is released. It is queued by GUID, not pointer, since either endpoint may be
    // deleted before then.
    if (match && !was && !settling_ && pairAwaitsTokens(writer->guid(), reader->guid())) {
        awaitingKeys_.emplace_back(writer->guid(), reader->guid());
        return;
    }
    // A pair that was matched and still matches gets neither call, so a descriptor change that
    // keeps it matched produces no pair event.
    if (match && !was) connect(writer, reader);
    if (!match && was) disconnect(writer, reader);
}

void EndpointDirectory::addWriter(LocalWriter *writer) {
    // Must stay above the lock: locals are destroyed in reverse order, so mutex_ is released
    // before the report exchanges tokens and reports. Swapped, the security plug-ins would be
    // called under the lock.
    PairReport report(this);
    std::lock_guard lock(mutex_);
    writers_.push_back(writer);
    writerIndex_[keyOf(writer->guid())] = writer;
    for (LocalReader *r : readers_) evaluate(writer, r);
    joinWire(writer);
    evaluateRemotes(writer);
    // Other participants may have announced their channel before this endpoint existed; their
    // missing proxies can be made now.
    if (isWireChannelEndpoint(writer->descriptor())) addChannelProxiesLocked(writer->descriptor().participantGuid);
    announce(writer);
}

// Mirrors addWriter; evaluate still takes the writer first.
void EndpointDirectory::addReader(LocalReader *reader) {
    PairReport report(this);
    std::lock_guard lock(mutex_);
    readers_.push_back(reader);
    readerIndex_[keyOf(reader->guid())] = reader;
    for (LocalWriter *w : writers_) evaluate(w, reader);
    joinWire(reader);
    evaluateRemotes(reader);
    if (isWireChannelEndpoint(reader->descriptor())) addChannelProxiesLocked(reader->descriptor().participantGuid);
    announce(reader);
}

// Disconnects without evaluate, since the pairs must end whatever the rules say. A pair still
// queued for tokens needs no cleanup: its GUID is no longer found when it is settled.
void EndpointDirectory::removeWriter(LocalWriter *writer) {
    PairReport report(this);
    std::lock_guard lock(mutex_);
    for (LocalReader *r : readers_) {
        if (matchedLocked(writer, r)) disconnect(writer, r);
    }
    leaveWire(writer);
    writers_.erase(std::remove(writers_.begin(), writers_.end(), writer), writers_.end());
    writerIndex_.erase(keyOf(writer->guid()));
    // These pairs hold raw pointers. A leftover entry could equal a later writer allocated at the
    // same address, whose incompatibility would then go uncounted.
    incompatible_.erase(std::remove_if(incompatible_.begin(), incompatible_.end(),
                                       [writer](const Pair &p) { return p.first == writer; }),
                        incompatible_.end());
}

void EndpointDirectory::removeReader(LocalReader *reader) {
    // Done before mutex_ is taken, so closing the reader does not run under the directory's lock.
    reader->close();
    PairReport report(this);
    std::lock_guard lock(mutex_);
    for (LocalWriter *w : writers_) {
        if (matchedLocked(w, reader)) disconnect(w, reader);
    }
    leaveWire(reader);
    readers_.erase(std::remove(readers_.begin(), readers_.end(), reader), readers_.end());
    readerIndex_.erase(keyOf(reader->guid()));
    incompatible_.erase(std::remove_if(incompatible_.begin(), incompatible_.end(),
                                       [reader](const Pair &p) { return p.second == reader; }),
                        incompatible_.end());
}

void EndpointDirectory::updateWriter(LocalWriter *writer, const EndpointDescriptor &descriptor) {
    PairReport report(this);
    std::lock_guard lock(mutex_);
    // Written under mutex_ because matching and descriptions read the descriptor under the same
    // lock.
    writer->descriptor_ = descriptor;
    for (LocalReader *r : readers_) evaluate(writer, r);
    evaluateRemotes(writer);
    announce(writer);
}

void EndpointDirectory::updateReader(LocalReader *reader, const EndpointDescriptor &descriptor) {
    PairReport report(this);
    std::lock_guard lock(mutex_);
    reader->descriptor_ = descriptor;
    for (LocalWriter *w : writers_) evaluate(w, reader);
    evaluateRemotes(reader);
    announce(reader);
}

void EndpointDirectory::updatePartitions(LocalWriter *writer, const std::vector<std::string> &partitions) {
    PairReport report(this);
    std::lock_guard lock(mutex_);
    // Only this field is replaced, so a concurrent updateWriter is not undone by an older full
    // copy. If partitions go from A to B while a matched reader stays in A, the loop below
    // disconnects the two; going back to A connects them again.
    writer->descriptor_.partitions = partitions;
    writer->noteAnnounced();
    for (LocalReader *r : readers_) evaluate(writer, r);
    evaluateRemotes(writer);
    announce(writer);
}

void EndpointDirectory::updatePartitions(LocalReader *reader, const std::vector<std::string> &partitions) {
    PairReport report(this);
    std::lock_guard lock(mutex_);
    reader->descriptor_.partitions = partitions;
    reader->noteAnnounced();
    for (LocalWriter *w : writers_) evaluate(w, reader);
    evaluateRemotes(reader);
    announce(reader);
}

// Visits each local pair once, then each endpoint's remote pairs. With 2 writers and 3 readers
// that is 6 local evaluations and 5 calls of evaluateRemotes.
void EndpointDirectory::rematchAll() {
    PairReport report(this);
    std::lock_guard lock(mutex_);
    for (LocalWriter *w : writers_) {
        for (LocalReader *r : readers_) evaluate(w, r);
        evaluateRemotes(w);
    }
    for (LocalReader *r : readers_) evaluateRemotes(r);
}

// The caller holds mutex_ and must not use the pointer after releasing it, as the endpoint may
// then be removed and deleted.
const LocalEndpoint *EndpointDirectory::localOf(const PRESGuid &guid, bool writers) const {
    if (writers) {
        const auto it = writerIndex_.find(keyOf(guid));
        return it != writerIndex_.end() ? it->second : nullptr;
    }
    const auto it = readerIndex_.find(keyOf(guid));
    return it != readerIndex_.end() ? it->second : nullptr;
}

// A GUID can have several proxies, one for each local participant that discovered it; the first of
// the wanted kind is returned, whoever its owner is.
const RemoteEndpointProxy *EndpointDirectory::remoteOf(const PRESGuid &guid, bool writers) const {
    const auto [first, last] = remoteIndex_.equal_range(keyOf(guid));
    for (auto i = first; i != last; ++i) {
        if (i->second->writer == writers) return i->second;
    }
    return nullptr;
}

bool EndpointDirectory::describe(const PRESGuid &guid, bool writers, Described *out) {
    // Assigned member by member: a description filled again keeps the room
    // of its strings and lists.
    return readDescription(guid, writers, [out](const DescriptionView &v) {
        out->descriptor = v.descriptor;
        out->locators = v.locators;
        // Reduced to a flag because the endpoint pointer is good only under the lock, which is
        // released before the caller reads the result.
        out->local = v.local != nullptr;
        out->ownershipStrength = v.ownershipStrength;
        out->announcedChanges = v.announcedChanges;
    });
}

// Leaves both outputs untouched when it returns false. An unlisted local endpoint ends the search;
// remote ones are not tried for it.
bool EndpointDirectory::announcedChanges(const PRESGuid &guid, bool writers, uint64_t *changes,
                                         uint32_t *securityAttributes) {
    std::lock_guard lock(mutex_);
    const EndpointDescriptor *descriptor = nullptr;
    if (const LocalEndpoint *e = localOf(guid, writers)) {
        if (isUnlisted(*e)) return false;
        *changes = e->announcedChanges();
        descriptor = &e->descriptor();
    } else if (const RemoteEndpointProxy *remote = remoteOf(guid, writers)) {
        if (isChannelEndpoint(remote->descriptor)) return false;
        *changes = remote->announcedChanges;
        descriptor = &remote->descriptor;
    } else {
        return false;
    }
    if (securityAttributes != nullptr) *securityAttributes = descriptor->securityAttributes;
    return true;
}

std::vector<EndpointDirectory::Listed> EndpointDirectory::listed(bool writers) {
    std::lock_guard lock(mutex_);
    std::vector<Listed> out;
    const auto add = [&out](const LocalEndpoint *e) {
        if (isUnlisted(*e)) return;
        const EndpointDescriptor &d = e->descriptor();
        out.push_back(Listed{e->guid(), d.participantGuid, e->announcedChanges(), d.securityAttributes});
    };
    if (writers) {
        out.reserve(writers_.size());
        for (const LocalWriter *w : writers_) add(w);
    } else {
        out.reserve(readers_.size());
        for (const LocalReader *r : readers_) add(r);
    }
    // Endpoints of other processes, once each (several local participants
    // may have discovered one): the index holds a GUID's proxies together.
    const GuidKey *previous = nullptr;
    for (const auto &[key, remote] : remoteIndex_) {
        // If three participants discovered one writer, its three proxies are adjacent: the first
        // is considered and the other two skipped. The key pointer stays valid because mutex_
        // keeps the index unchanged.
        if (remote->writer != writers || (previous != nullptr && *previous == key)) continue;
        previous = &key;
        // An endpoint that is also local was already handled by the loops above and must not
        // appear twice.
        if (isChannelEndpoint(remote->descriptor) || localOf(remote->guid, writers) != nullptr) continue;
        out.push_back(Listed{remote->guid, remote->descriptor.participantGuid, remote->announcedChanges,
                             remote->descriptor.securityAttributes});
    }
    return out;
}

// The answer is a snapshot; the pair may change as soon as the lock is released.
bool EndpointDirectory::isMatched(const LocalWriter *writer, const LocalReader *reader) {
    std::lock_guard lock(mutex_);
    return matchedLocked(writer, reader);
}

void EndpointDirectory::acknowledge(LocalReader *reader, const std::vector<SerializedSample *> &samples,
                                    const std::vector<uint8_t> *response) {
    {
        std::lock_guard lock(mutex_);
        for (const SerializedSample *s : samples) {
            for (const Pair &m : matches_) {
                // Searches local matches only. A sample whose writer is gone, unmatched or in
                // another process finds no pair and is skipped.
                if (m.second == reader && m.first->guid() == s->writerGuid) {
                    m.first->noteApplicationAcknowledgment(reader->handle(), *s, response);
                    break;
                }
            }
        }
    }
    // Releases every sample, notified or not, and outside the lock. With 3 samples of which one
    // writer is gone, 2 are noted and 3 released. The caller gives up one reference per entry.
    for (SerializedSample *s : samples) s->release();
}

// Counts local writers only, including those that discovery does not list.
size_t EndpointDirectory::writerCount() {
    std::lock_guard lock(mutex_);
    return writers_.size();
}

size_t EndpointDirectory::readerCount() {
    std::lock_guard lock(mutex_);
    return readers_.size();
}

}  // namespace zuv::pres
