// Discovery fills a participant's built-in readers (participants,
// publications, subscriptions, topics): each other participant of its
// domain, and each writer, reader or topic of those, is an instance keyed
// by its GUID holding its latest description.  A new or changed entity
// becomes a sample, one that went disposes its instance.  Topics are those
// of the other participants of this process and those other processes
// announced to this participant.
//
// A writer, reader or topic that is enabled, changes or goes is only noted
// by its GUID in each feed of its domain, by the thread that made the
// change (or the wire discovery's timer thread for one of another
// process): that thread neither describes nor stores anything, so making
// endpoints costs the same whether anybody watches or not.  The noted
// GUIDs are brought into the reader one after the other, in the order they
// were noted, by whoever reads the reader first (every access drains them
// before it looks at the cache), or else by the feed worker, a thread of
// the process woken by a feed's first noted GUID, which lets a burst of
// changes gather for a millisecond and then drains every feed that has
// some (for readers nobody reads: wait sets, listeners).  A participant
// that joins or leaves brings every feed of its domain up to date as a
// whole, and so does a reader's first access (what was known before it
// was looked up) or an access after an update that could not finish; a
// whole update leaves nothing noted.
//
// The descriptions are lent from discovery first (one writer or
// reader is described into storage the feed keeps, so that a warm update
// allocates nothing for it), holding only the feed's own lock, so the
// announcers' locks are never taken under the reader's; the reader's
// plug-in then turns them into samples under the lock of the reader's
// sample pools (the pool record they borrow buffers from is the
// reader's), and the cache keeps those samples as they are.  The samples
// and records a reader starts with, as many as its QoS says, are made
// when it is made, not by the first announcers.  One endpoint
// that appears or goes is made into its sample before the reader's own
// lock is taken, so that a thread taking from the reader meanwhile waits
// only for the store itself.
//
// A writer or reader shows only while its participant's authentication
// with this one lets it be seen (discovery lists it so): one of a pair
// still authenticating is held back until the handshake completes (the
// trust registry then brings the feeds up to date), and one that stops
// showing (the pair failed, or forgot the other) is disposed as one that
// went.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "disc/disc_private.h"
#include "disc/discovery_data.h"
#include "pres/discovered_records.h"
#include "pres/ignore_lists.h"
#include "pres/local_reader.h"
#include "pres/participant_private.h"
#include "pres/plugin_type.h"
#include "pres/ps_entities.h"
#include "pres/serialized_sample.h"
#include "qolvcore/disc.h"
#include "qolvcore/osapi_thread.h"
#include "qolvcore/pres_discovered.h"
#include "qolvcore/result.h"

namespace zuv::pres {

namespace {

constexpr int32_t kParticipantKind = 0;
constexpr int32_t kPublicationKind = 1;
constexpr int32_t kSubscriptionKind = 2;
constexpr int32_t kTopicKind = 3;
// The built-in writers that announce each kind.
constexpr uint32_t kAnnouncerObjectId[] = {0x000100c2u, 0x000003c2u, 0x000004c2u, 0x000002c2u};
constexpr uint32_t kParticipantObjectId = 0x000001c1u;
// Samples and records made ahead for a new reader at most, whatever its
// QoS asks (more grow as they are needed).
constexpr int32_t kMostWarmed = 1024;

using zuv::disc::DiscoveredKind;
using zuv::disc::EntityKey;

PRESGuid guidOf(const EntityKey &key) { return PRESGuid{key[0], key[1], key[2], key[3]}; }
EntityKey keyOf(const PRESGuid &guid) { return EntityKey{guid.hostId, guid.appId, guid.instanceId, guid.objectId}; }

// The nodes of one feed's map of what it fed, made a block at a time and
// used again once erased: a reader fed thousands of entities makes one
// allocation per block of them rather than one each.  The map's nodes all
// have one size (any other request goes to the heap as usual); used under
// the feed's lock only.
class NodeArena {
public:
    NodeArena() = default;
    NodeArena(const NodeArena &) = delete;
    NodeArena &operator=(const NodeArena &) = delete;
    ~NodeArena() {
        for (void *block : blocks_) ::operator delete(block);
    }
    void *take(size_t size) {
        if (nodeSize_ == 0) nodeSize_ = (std::max(size, sizeof(void *)) + kAlign - 1) / kAlign * kAlign;
        if (size > nodeSize_) return ::operator new(size);
        if (free_ != nullptr) {
            void *node = free_;
            free_ = *static_cast<void **>(node);
            return node;
        }
        if (left_ == 0) {
            blocks_.reserve(blocks_.size() + 1);
            next_ = static_cast<uint8_t *>(::operator new(nodeSize_ *kNodesPerBlock));
            blocks_.push_back(next_);
            left_ = kNodesPerBlock;
        }
        void *node = next_;
        next_ += nodeSize_;
        --left_;
        return node;
    }
    void give(void *node, size_t size) {
        if (size > nodeSize_) {
            ::operator delete(node);
            return;
        }
        *static_cast<void **>(node) = free_;
        free_ = node;
    }

private:
    static constexpr size_t kNodesPerBlock = 64;
    static constexpr size_t kAlign = alignof(std::max_align_t);  // every node of a block as the heap aligns one
    size_t nodeSize_ = 0;
    void *free_ = nullptr;
    uint8_t *next_ = nullptr;
    size_t left_ = 0;
    std::vector<void *> blocks_;
};

template <typename T>
struct ArenaAllocator {
    using value_type = T;
    NodeArena *arena;
    explicit ArenaAllocator(NodeArena *a) : arena(a) {}
    template <typename U>
    ArenaAllocator(const ArenaAllocator<U> &other) : arena(other.arena) {}  // NOLINT: rebinding
    T *allocate(size_t n) { return static_cast<T *>(n == 1 ? arena->take(sizeof(T)) : ::operator new(n * sizeof(T))); }
    void deallocate(T *p, size_t n) {
        if (n == 1) {
            arena->give(p, sizeof(T));
        } else {
            ::operator delete(p);
        }
    }
    template <typename U>
    bool operator==(const ArenaAllocator<U> &other) const {
        return arena == other.arena;
    }
};

// One description lent by discovery, in the record the transform reads.
struct Lent {
    EntityKey key{};
    uint64_t changes = 0;
    bool described = false;
    DISCParticipantParameters participantParameters{};
    DISCParticipantDiscoveryData participant{};
    DISCPublicationDiscoveryData publication{};
    DISCSubscriptionDiscoveryData subscription{};
    // A topic's record points into its description (the Lent stays where
    // it is from the lend on).
    TopicDescription topicDescription;
    DISCTopicDiscoveryData topic{};
};

class BuiltinReaderFeed final : public ReaderFeed {
public:
    BuiltinReaderFeed(PRESParticipant *participant, PRESPsReader *reader, int32_t kind,
                      DISCBuiltinTopicTransform transform)
        : participant_(participant),
          reader_(reader),
          kind_(kind),
          transform_(transform),
          domainId_(participant->domainId) {
        pool_ = new SamplePool();
    }
    ~BuiltinReaderFeed() override { pool_->close(); }
    int32_t domainId() const { return domainId_; }
    // Makes the records and the plug-in's samples the reader's first
    // entities need ahead of them, as many as its QoS says it starts with.
    void warm();
    // The reader is going: no update touches it from now on (one under
    // way ends first), and what was noted is dropped.
    void close() {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        forgetNoted();
    }
    BuiltinReaderFeed(const BuiltinReaderFeed &) = delete;
    BuiltinReaderFeed &operator=(const BuiltinReaderFeed &) = delete;

    // Brings the whole reader up to date.
    void update();
    void catchUp() override {
        if (stale_.load(std::memory_order_acquire)) update();
        drain();
        // A GUID the drain could not bring in is looked at again with the
        // whole reader, before this access reads it.
        if (stale_.load(std::memory_order_acquire)) update();
    }
    // The writer, reader or topic of the GUID appeared, changed or went:
    // noted for the next drain, nothing more.  True when it is the first
    // noted since the last drain (the feed worker is then wanted).
    bool note(const PRESGuid &guid, int32_t kind);
    bool hasNoted() const { return hasNoted_.load(std::memory_order_acquire); }
    // Brings what was noted into the reader, in the order it was noted.
    void drain();
    const PRESParticipant *participant() const { return participant_; }

private:
    // The instance of the GUID alone brought up to date (under mutex_).
    void updateOne(const PRESGuid &guid);
    void forgetNoted();  // under mutex_
    zuv::disc::DiscoveredEntities known() const;
    bool isKnown(const PRESGuid &guid, uint64_t *changes) const;
    void compare(const zuv::disc::DiscoveredEntities &known, std::vector<Lent> *changed, std::vector<EntityKey> *gone);
    bool ignored(const EntityKey &key);
    bool lend(Lent *lent);
    bool lendTopic(Lent *lent);
    // One writer or reader described into the feed's own storage (under
    // mutex_), with the changes announced of it: nothing to give back, and
    // no allocation once warm.  A core result: NOT_FOUND when no discovery
    // view of this participant shows it.
    int describe(Lent *lent, uint64_t *changes);
    using Fed =
        std::map<EntityKey, uint64_t, std::less<EntityKey>, ArenaAllocator<std::pair<const EntityKey, uint64_t>>>;
    // One writer, reader or topic brought up to date: its instance made
    // from the description in scratch_, and its changes noted at the
    // place of the fed map its look-up found (where it is, or would go).
    void feedDescribed(const Lent &l, Fed::iterator place);
    // A writer or reader this reader was never fed: described at once,
    // the description telling whether it shows and its changes.
    void feedNew(const EntityKey &key, Fed::iterator place);
    // Notes the changes fed of the entity at the place its look-up found.
    void noteFed(const Lent &l, Fed::iterator place);
    void giveBack(Lent *lent);
    const void *recordOf(const Lent &lent) const {
        if (kind_ == kParticipantKind) return &lent.participant;
        if (kind_ == kTopicKind) return &lent.topic;
        return kind_ == kPublicationKind ? static_cast<const void *>(&lent.publication) : &lent.subscription;
    }
    int32_t store(ReaderCache &cache, const std::vector<Lent> &lent, const std::vector<EntityKey> &gone);
    bool storeOne(ReaderCache &cache, const Lent &lent, const ZUVNtpTime &now);
    // One sample made ready to store: the plug-in's sample, filled by the
    // transform, and the record the cache keeps with it (its payload the
    // key form, which the instance keeps for reading its key back).
    struct Prepared {
        void *sample = nullptr;
        SerializedSample *meta = nullptr;
    };
    bool prepare(const Lent &lent, const ZUVNtpTime &now, Prepared *prepared);
    // The plug-in's sample filled by the transform, under the lock of its
    // pools; null (nothing held) when either refuses.
    void *transformedSample(const Lent &lent);
    bool keep(ReaderCache &cache, const Lent &lent, const Prepared &prepared, const ZUVNtpTime &now);
    void finish(const Prepared &prepared, bool kept);
    void returnSample(void *sample);
    void disposeOne(ReaderCache &cache, const EntityKey &key, const ZUVNtpTime &now);
    SerializedSample *metaSample(const EntityKey &key, SampleKind kind, const ZUVNtpTime &now);
    bool writeKeyForm(SerializedSample *meta, const void *sample);
    SerializedSample *keyFormOf(const SerializedSample &meta, const void *sample);
    WriterInfo announcerOf(const EntityKey &key) const {
        WriterInfo w;
        w.guid = PRESGuid{key[0], key[1], key[2], kAnnouncerObjectId[kind_]};
        return w;
    }

    PRESParticipant *participant_;
    PRESPsReader *reader_;
    const int32_t kind_;
    const DISCBuiltinTopicTransform transform_;
    SamplePool *pool_;  // the records of the samples stored (their payload is empty)
    const int32_t domainId_;
    std::mutex mutex_;  // one update at a time; before any lock discovery takes
    bool closed_ = false;
    // What was noted since the last drain, in order: the noting thread
    // holds notedMutex_ for the push alone.  draining_ is the list a drain
    // works through (under mutex_), swapped with noted_ so that both keep
    // their room.
    std::mutex notedMutex_;
    std::vector<PRESGuid> noted_;
    std::vector<PRESGuid> draining_;
    std::atomic<bool> hasNoted_{false};
    NodeArena fedNodes_;  // before fed_: outlives it
    Fed fed_{Fed::key_compare(), Fed::allocator_type(&fedNodes_)};
    EndpointDescriber describer_;
    Lent scratch_;  // the record updateOne describes into (under mutex_)
    // Whether an access must bring the reader up to date as a whole (it
    // never was, or an update left something out).
    std::atomic<bool> stale_{true};
};

zuv::disc::DiscoveredEntities BuiltinReaderFeed::known() const {
    if (kind_ != kTopicKind) {
        const DiscoveredKind kind = kind_ == kParticipantKind   ? DiscoveredKind::kParticipants
                                    : kind_ == kPublicationKind ? DiscoveredKind::kPublications
                                                                : DiscoveredKind::kSubscriptions;
        return zuv::disc::discoveredEntities(participant_, kind);
    }
    zuv::disc::DiscoveredEntities out;
    for (const auto &[guid, changes] : listedTopics(domainId_, participant_->guid))
        out.emplace_back(keyOf(guid), changes);
    return out;
}

bool BuiltinReaderFeed::isKnown(const PRESGuid &guid, uint64_t *changes) const {
    if (kind_ == kTopicKind) return listedTopicChanges(domainId_, guid, changes);
    return isDiscoveredEndpoint(participant_, guid, kind_ == kPublicationKind, changes);
}

bool BuiltinReaderFeed::lendTopic(Lent *lent) {
    const PRESGuid guid = guidOf(lent->key);
    TopicDescription &d = lent->topicDescription;
    if (!describeTopic(domainId_, guid, &d)) return false;
    DISCTopicDiscoveryData &t = lent->topic;
    t.guid = guid;
    t.participantGuid = PRESGuid{guid.hostId, guid.appId, guid.instanceId, kParticipantObjectId};
    t.topicName = d.name.c_str();
    t.typeName = d.typeName.c_str();
    t.property = d.property;
    t.property.topicData.pointer = d.topicData.empty() ? nullptr : d.topicData.data();
    t.property.topicData.length = uint32_t(d.topicData.size());
    t.property.topicData.maximum = uint32_t(d.topicData.size());
    return true;
}

bool BuiltinReaderFeed::lend(Lent *lent) {
    if (kind_ == kTopicKind) {
        try {
            return lendTopic(lent);
        } catch (const std::bad_alloc &) {
            return false;
        }
    }
    const PRESGuid guid = guidOf(lent->key);
    int reason = ZUV_RESULT_OK;
    if (kind_ == kParticipantKind) {
        const PRESRemoteParticipantLimits noLimits{-1, -1, -1, -1};
        if (PRESParticipant_getRemoteParticipantProperty(participant_, &lent->participantParameters, &noLimits, &guid,
                                                         nullptr) != ZUV_RESULT_OK) {
            return false;
        }
        lent->participant.guid = guid;
        lent->participant.parameters = &lent->participantParameters;
        return true;
    }
    if (kind_ == kPublicationKind) {
        return PRESPsService_getRemoteWriterProperty(participant_->service, &reason, &lent->publication, nullptr, &guid,
                                                     nullptr) != 0;
    }
    return PRESPsService_getRemoteReaderProperty(participant_->service, &reason, &lent->subscription, nullptr, &guid,
                                                 nullptr) != 0;
}

int BuiltinReaderFeed::describe(Lent *lent, uint64_t *changes) {
    const PRESGuid guid = guidOf(lent->key);
    if (kind_ == kPublicationKind) {
        return describer_.describeWriter(participant_->service, guid, &lent->publication, changes);
    }
    return describer_.describeReader(participant_->service, guid, &lent->subscription, changes);
}

void BuiltinReaderFeed::giveBack(Lent *lent) {
    if (kind_ == kTopicKind) return;  // a copy: nothing was lent
    if (kind_ == kParticipantKind) {
        PRESParticipant_returnRemoteParticipantProperty(participant_, &lent->participantParameters);
    } else if (kind_ == kPublicationKind) {
        PRESPsService_returnRemoteWriterProperty(participant_->service, &lent->publication, nullptr);
    } else {
        PRESPsService_returnRemoteReaderProperty(participant_->service, &lent->subscription, nullptr);
    }
}

SerializedSample *BuiltinReaderFeed::metaSample(const EntityKey &key, SampleKind kind, const ZUVNtpTime &now) {
    SerializedSample *meta = pool_->get(0);
    if (meta == nullptr) return nullptr;
    meta->kind = kind;
    meta->size = 0;
    meta->keySample = nullptr;
    zuv::disc::keyHashOf(guidOf(key), meta->keyHash.value);
    meta->writerGuid = announcerOf(key).guid;
    meta->sourceTimestamp = now;
    return meta;
}

void BuiltinReaderFeed::returnSample(void *sample) {
    std::lock_guard<zuv::osapi::SpinLock> pools(reader_->nativePoolLock);
    reader_->type->plugin().returnSample(reader_->type->endpointData(), sample, nullptr);
}

void BuiltinReaderFeed::warm() {
    const PRESResourceLimitsQosPolicy &limits = reader_->property.resourceLimits;
    const int32_t count = std::clamp(std::max(limits.initialSamples, limits.initialInstances), 0, kMostWarmed);
    if (count == 0) return;
    pool_->reserve(0, count);
    const PRESTypePlugin &plugin = reader_->type->plugin();
    if (plugin.getSample == nullptr || plugin.returnSample == nullptr) return;
    PRESTypePluginEndpointData endpointData = reader_->type->endpointData();
    std::vector<void *> samples;
    std::lock_guard<zuv::osapi::SpinLock> pools(reader_->nativePoolLock);
    try {
        samples.reserve(size_t(count));
        for (int32_t i = 0; i < count; ++i) {
            void *sample = plugin.getSample(endpointData, nullptr);
            if (sample == nullptr) break;
            samples.push_back(sample);
        }
    } catch (const std::bad_alloc &) {
        // what was made is given back all the same
    }
    for (void *sample : samples) plugin.returnSample(endpointData, sample, nullptr);
}

// A sample of the reader's plug-in filled by the transform, with its
// record (the plug-in's pools locked once, for the sample alone); false,
// and nothing held, when the pool, the plug-in or the transform refuses
// it.  The record comes first: without it no sample is taken.
bool BuiltinReaderFeed::prepare(const Lent &lent, const ZUVNtpTime &now, Prepared *prepared) {
    SerializedSample *meta = metaSample(lent.key, kSampleData, now);
    if (meta == nullptr) return false;
    void *sample = transformedSample(lent);
    if (sample == nullptr) {
        meta->release();
        return false;
    }
    prepared->sample = sample;
    prepared->meta = meta;
    if (!writeKeyForm(meta, sample)) meta->keySample = keyFormOf(*meta, sample);
    return true;
}

void *BuiltinReaderFeed::transformedSample(const Lent &lent) {
    const PRESTypePlugin &plugin = reader_->type->plugin();
    PRESTypePluginEndpointData endpointData = reader_->type->endpointData();
    std::lock_guard<zuv::osapi::SpinLock> pools(reader_->nativePoolLock);
    void *sample = plugin.getSample != nullptr ? plugin.getSample(endpointData, nullptr) : nullptr;
    if (sample == nullptr) return nullptr;
    if (transform_(sample, recordOf(lent), endpointData, nullptr) == 0) {
        plugin.returnSample(endpointData, sample, nullptr);
        return nullptr;
    }
    return sample;
}

// The cache keeps the prepared sample (under the reader's lock).
bool BuiltinReaderFeed::keep(ReaderCache &cache, const Lent &lent, const Prepared &prepared, const ZUVNtpTime &now) {
    return cache.storeNative(prepared.meta, prepared.sample, announcerOf(lent.key), now);
}

// Lets go of the records (the instance holds its own references) and
// gives the sample back to the plug-in when the cache refused it.
void BuiltinReaderFeed::finish(const Prepared &prepared, bool kept) {
    if (prepared.meta->keySample != nullptr) prepared.meta->keySample->release();
    prepared.meta->keySample = nullptr;
    prepared.meta->release();
    if (!kept) returnSample(prepared.sample);
}

// A sample of the reader's plug-in, filled by the transform and kept by
// the cache; given back to the plug-in when either refuses it.
bool BuiltinReaderFeed::storeOne(ReaderCache &cache, const Lent &lent, const ZUVNtpTime &now) {
    Prepared prepared;
    if (!prepare(lent, now, &prepared)) return false;
    const bool kept = keep(cache, lent, prepared, now);
    finish(prepared, kept);
    return kept;
}

// The key form of the sample written into the record's own payload, so
// that one record is both the sample's and its instance's key: false,
// the record left as it was, when the type gives none or it does not fit.
bool BuiltinReaderFeed::writeKeyForm(SerializedSample *meta, const void *sample) {
    const TypeSupport &type = reader_->type->support();
    uint32_t size = 0;
    if (type.serializeKey == nullptr || !type.serializeKey(type.context, sample, meta->data(), meta->capacity, &size)) {
        return false;
    }
    meta->keyOnly = true;
    meta->size = size;
    return true;
}

// The key form of the sample in a record of its own (one too large for the
// sample's record), which the instance keeps for reading its key back;
// null when the type gives none (the sample is stored all the same).
SerializedSample *BuiltinReaderFeed::keyFormOf(const SerializedSample &meta, const void *sample) {
    const TypeSupport &type = reader_->type->support();
    if (type.serializeKey == nullptr || type.serializedKeySize == nullptr) return nullptr;
    const uint32_t capacity = type.serializedKeySize(type.context, sample);
    SerializedSample *key = capacity != 0 ? pool_->get(capacity) : nullptr;
    if (key == nullptr) return nullptr;
    uint32_t size = 0;
    if (!type.serializeKey(type.context, sample, key->data(), capacity, &size)) {
        key->release();
        return nullptr;
    }
    key->kind = kSampleData;
    key->keyOnly = true;
    key->size = size;
    key->keyHash = meta.keyHash;
    key->writerGuid = meta.writerGuid;
    return key;
}

void BuiltinReaderFeed::disposeOne(ReaderCache &cache, const EntityKey &key, const ZUVNtpTime &now) {
    SerializedSample *meta = metaSample(key, kSampleDispose, now);
    if (meta == nullptr) return;
    meta->keyOnly = true;
    cache.store(meta, announcerOf(key), now);
    meta->release();
}

int32_t BuiltinReaderFeed::store(ReaderCache &cache, const std::vector<Lent> &lent,
                                 const std::vector<EntityKey> &gone) {
    const ZUVNtpTime t = now();
    int32_t stored = 0;
    for (const Lent &l : lent) {
        if (l.described && storeOne(cache, l, t)) ++stored;
    }
    for (const EntityKey &key : gone) disposeOne(cache, key, t);
    return stored + int32_t(gone.size());
}

// What changed since the last update: the entities to describe again
// (new, or announced anew) and those that went.  Ignored entities get
// nothing more, not even their end: they are only forgotten.
void BuiltinReaderFeed::compare(const zuv::disc::DiscoveredEntities &known, std::vector<Lent> *changed,
                                std::vector<EntityKey> *gone) {
    std::map<EntityKey, uint64_t> stillKnown;
    for (const auto &[key, changes] : known) {
        if (ignored(key)) continue;
        stillKnown.emplace(key, changes);
        auto it = fed_.find(key);
        if (it != fed_.end() && it->second == changes) continue;
        Lent l;
        l.key = key;
        l.changes = changes;
        changed->push_back(l);
    }
    for (auto it = fed_.begin(); it != fed_.end();) {
        if (stillKnown.count(it->first) != 0) {
            ++it;
        } else if (ignored(it->first)) {
            it = fed_.erase(it);
        } else {
            gone->push_back(it->first);
            ++it;
        }
    }
}

bool BuiltinReaderFeed::ignored(const EntityKey &key) {
    const PRESGuid guid = guidOf(key);
    if (kind_ == kParticipantKind) return participant_->remotes.isIgnored(guid);
    std::string topicName;  // a topic is ignored by its name too
    if (kind_ == kTopicKind) (void)enabledTopicName(domainId_, guid, &topicName);
    return isRemoteIgnored(participant_->guid, guid, topicName);
}

void BuiltinReaderFeed::update() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    // What is known from here on covers everything noted until now.
    forgetNoted();
    stale_.store(false, std::memory_order_release);
    std::vector<Lent> changed;
    std::vector<EntityKey> gone;
    try {
        compare(known(), &changed, &gone);
    } catch (const std::bad_alloc &) {
        stale_.store(true, std::memory_order_release);
        return;
    }
    // Lent while no reader lock is held (the records stay where they are:
    // discovery knows its loans by them).  One that cannot be lent (it
    // went meanwhile, or is ignored) is left as it was, and looked at
    // again at the next access.
    bool any = !gone.empty();
    for (Lent &l : changed) {
        l.described = lend(&l);
        any = any || l.described;
        if (!l.described) stale_.store(true, std::memory_order_release);
    }
    if (any) reader_->local->feedCache([&](ReaderCache &cache) { return store(cache, changed, gone); });
    for (Lent &l : changed) {
        if (!l.described) continue;
        giveBack(&l);
        try {
            fed_[l.key] = l.changes;
        } catch (const std::bad_alloc &) {
            stale_.store(true, std::memory_order_release);
        }
    }
    for (const EntityKey &key : gone) fed_.erase(key);
}

void BuiltinReaderFeed::noteFed(const Lent &l, Fed::iterator place) {
    if (place != fed_.end() && place->first == l.key) {
        place->second = l.changes;
        return;
    }
    try {
        fed_.emplace_hint(place, l.key, l.changes);
    } catch (const std::bad_alloc &) {
        stale_.store(true, std::memory_order_release);
    }
}

void BuiltinReaderFeed::feedDescribed(const Lent &l, Fed::iterator place) {
    // Made ready before the reader's lock is taken: only the store holds it.
    const ZUVNtpTime t = now();
    Prepared prepared;
    if (prepare(l, t, &prepared)) {
        bool kept = false;
        reader_->local->feedCache([&](ReaderCache &cache) {
            kept = keep(cache, l, prepared, t);
            return kept ? 1 : 0;
        });
        finish(prepared, kept);
    }
    noteFed(l, place);
}

void BuiltinReaderFeed::feedNew(const EntityKey &key, Fed::iterator place) {
    Lent &l = scratch_;
    l.key = key;
    const int rc = describe(&l, &l.changes);
    if (rc == ZUV_RESULT_NOT_FOUND) return;  // nothing to show, as before it was told of
    if (rc != ZUV_RESULT_OK) {
        stale_.store(true, std::memory_order_release);  // looked at again at the next access
        return;
    }
    feedDescribed(l, place);
}

bool BuiltinReaderFeed::note(const PRESGuid &guid, int32_t kind) {
    if (kind != kind_ || kind_ == kParticipantKind) return false;
    if (samePrefix(guid, participant_->guid)) return false;  // its own are not announced to it
    std::lock_guard<std::mutex> lock(notedMutex_);
    const bool first = noted_.empty();
    try {
        noted_.push_back(guid);
    } catch (const std::bad_alloc &) {
        stale_.store(true, std::memory_order_release);  // the next access updates the whole reader
        return false;
    }
    hasNoted_.store(true, std::memory_order_release);
    return first;
}

void BuiltinReaderFeed::forgetNoted() {
    std::lock_guard<std::mutex> lock(notedMutex_);
    noted_.clear();
    hasNoted_.store(false, std::memory_order_release);
}

void BuiltinReaderFeed::drain() {
    if (!hasNoted()) return;
    // mutex_ is held throughout: a drain that finds the list taken by
    // another waits until that one has fed it, and GUIDs noted apart are
    // fed in their order.
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    {
        std::lock_guard<std::mutex> noted(notedMutex_);
        draining_.swap(noted_);
    }
    for (const PRESGuid &guid : draining_) updateOne(guid);
    draining_.clear();
    // Cleared only once fed: an access meanwhile must wait for this drain
    // (on mutex_), not read the reader before it is stored.
    std::lock_guard<std::mutex> noted(notedMutex_);
    hasNoted_.store(!noted_.empty(), std::memory_order_release);
}

void BuiltinReaderFeed::updateOne(const PRESGuid &guid) {
    const EntityKey key = keyOf(guid);
    // One look-up: where the entity is, or where it would go.
    const Fed::iterator place = fed_.lower_bound(key);
    const Fed::iterator fed = place != fed_.end() && place->first == key ? place : fed_.end();
    if (fed == fed_.end() && kind_ != kTopicKind) {
        feedNew(key, place);
        return;
    }
    uint64_t changes = 0;
    const bool known = isKnown(guid, &changes);
    if (!known) {
        if (fed == fed_.end()) return;
        if (!ignored(key)) {
            reader_->local->feedCache([&](ReaderCache &cache) {
                disposeOne(cache, key, now());
                return 1;
            });
        }
        fed_.erase(fed);
        return;
    }
    if (fed != fed_.end() && fed->second == changes) return;
    Lent &l = scratch_;
    l.key = key;
    l.changes = changes;
    uint64_t described = changes;
    const bool ok = kind_ == kTopicKind ? lend(&l) : describe(&l, &described) == ZUV_RESULT_OK;
    if (!ok) {
        stale_.store(true, std::memory_order_release);  // looked at again at the next access
        return;
    }
    feedDescribed(l, place);
}

// Every feed of the process, so that a change reaches the readers of the
// other participants of its domain.  A feed stays alive while an update of
// it runs, even if its reader is going meanwhile (it is closed first).
struct FeedRegistry {
    std::mutex mutex;
    std::vector<std::shared_ptr<BuiltinReaderFeed>> feeds;
};

FeedRegistry &feedRegistry() {
    static auto *r = new FeedRegistry();  // lives for the process
    return *r;
}

// The reader's plug-in takes back the samples its cache lets go.
void returnNative(void *context, void *native) {
    auto *reader = static_cast<PRESPsReader *>(context);
    const PRESTypePlugin &plugin = reader->type->plugin();
    if (plugin.returnSample == nullptr) return;
    std::lock_guard<zuv::osapi::SpinLock> pools(reader->nativePoolLock);
    plugin.returnSample(reader->type->endpointData(), native, nullptr);
}

}  // namespace

bool feedBuiltinReader(PRESParticipant *participant, PRESPsReader *reader, int32_t kind,
                       DISCBuiltinTopicTransform transform) {
    if (participant == nullptr || reader == nullptr || transform == nullptr || reader->type == nullptr ||
        kind < kParticipantKind || kind > kTopicKind) {
        return false;
    }
    std::shared_ptr<BuiltinReaderFeed> feed;
    FeedRegistry &registry = feedRegistry();
    try {
        feed = std::make_shared<BuiltinReaderFeed>(participant, reader, kind, transform);
        feed->warm();  // before any update can reach it
        std::lock_guard<std::mutex> lock(registry.mutex);
        registry.feeds.push_back(feed);
    } catch (const std::bad_alloc &) {
        return false;
    }
    stopFeeding(reader);  // a feed registered before for another kind
    reader->local->setNativeRelease({returnNative, reader});
    reader->feed.store(feed.get(), std::memory_order_release);
    return true;
}

void stopFeeding(PRESPsReader *reader) {
    auto *feed = static_cast<BuiltinReaderFeed *>(reader->feed.exchange(nullptr, std::memory_order_acq_rel));
    if (feed == nullptr) return;
    feed->close();
    FeedRegistry &registry = feedRegistry();
    std::shared_ptr<BuiltinReaderFeed> last;  // freed outside the registry's lock
    std::lock_guard<std::mutex> lock(registry.mutex);
    for (auto it = registry.feeds.begin(); it != registry.feeds.end(); ++it) {
        if (it->get() == feed) {
            last = std::move(*it);
            registry.feeds.erase(it);
            break;
        }
    }
}

namespace {

// The feeds one change is told to, held while they are told.  A few stay
// in place, so that telling a change allocates nothing in a domain with
// few built-in readers; more go to a list.
class HeldFeeds {
public:
    void add(const std::shared_ptr<BuiltinReaderFeed> &feed) {
        if (count_ < inPlace_.size()) {
            inPlace_[count_++] = feed;
        } else {
            more_.push_back(feed);
        }
    }
    template <typename Tell>
    void forEach(Tell tell) const {
        for (size_t i = 0; i < count_; ++i) tell(*inPlace_[i]);
        for (const std::shared_ptr<BuiltinReaderFeed> &f : more_) tell(*f);
    }

private:
    std::array<std::shared_ptr<BuiltinReaderFeed>, 8> inPlace_;
    size_t count_ = 0;
    std::vector<std::shared_ptr<BuiltinReaderFeed>> more_;
};

// The feeds of the domain (of one participant only when it is given).
void feedsOf(int32_t domainId, const PRESParticipant *only, HeldFeeds *feeds) {
    FeedRegistry &registry = feedRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    for (const std::shared_ptr<BuiltinReaderFeed> &f : registry.feeds) {
        if (f->domainId() == domainId && (only == nullptr || f->participant() == only)) feeds->add(f);
    }
}

// The feeds of the process that have something noted.
void notedFeeds(HeldFeeds *feeds) {
    FeedRegistry &registry = feedRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    for (const std::shared_ptr<BuiltinReaderFeed> &f : registry.feeds) {
        if (f->hasNoted()) feeds->add(f);
    }
}

// The thread that drains the feeds nobody reads: made on first need, it
// lives for the process.  Woken by a feed's first noted GUID, it waits a
// little first, so that a burst of changes wakes it about once a
// millisecond rather than once per endpoint.
class FeedWorker {
public:
    static FeedWorker &instance() {
        static auto *w = new FeedWorker();  // lives for the process, as its thread
        return *w;
    }
    void wake() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            wanted_ = true;
            if (!started_) started_ = start();
        }
        wakeUp_.notify_one();
    }

private:
    static constexpr auto kGather = std::chrono::milliseconds(1);
    bool start() {
        factory_ = ZUVOsapiThreadFactory_newDefault();
        if (factory_ == nullptr) return false;  // the readers' accesses still drain them
        thread_ = ZUVOsapiThreadFactory_createThread(factory_, "zFeed", ZUV_OSAPI_THREAD_PRIORITY_DEFAULT, 0,
                                                     ZUV_OSAPI_THREAD_STACK_SIZE_DEFAULT, nullptr, &FeedWorker::routine,
                                                     this);
        if (thread_ == nullptr) {
            ZUVOsapiThreadFactory_delete(factory_);
            factory_ = nullptr;
            return false;
        }
        return true;
    }
    static void *routine(void *param) {
        static_cast<FeedWorker *>(param)->run();
        return nullptr;
    }
    [[noreturn]] void run() {
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wakeUp_.wait(lock, [this] { return wanted_; });
                wanted_ = false;
            }
            std::this_thread::sleep_for(kGather);
            drainNoted();
        }
    }
    static void drainNoted() {
        HeldFeeds feeds;
        try {
            notedFeeds(&feeds);
        } catch (const std::bad_alloc &) {
            return;  // the readers' accesses drain them
        }
        feeds.forEach([](BuiltinReaderFeed &f) { f.drain(); });
    }

    std::mutex mutex_;
    std::condition_variable wakeUp_;
    bool wanted_ = false;
    bool started_ = false;
    // Kept for the process, as the thread runs for it.
    ZUVOsapiThreadFactory *factory_ = nullptr;
    ZUVOsapiThread *thread_ = nullptr;
};

// Notes the change in every feed of the domain (of one participant only
// when it is given), and wakes the worker for those that had nothing.
void noteChange(int32_t domainId, const PRESParticipant *only, const PRESGuid &guid, int32_t kind) {
    HeldFeeds feeds;
    try {
        feedsOf(domainId, only, &feeds);
    } catch (const std::bad_alloc &) {
        return;
    }
    bool wanted = false;
    feeds.forEach([&](BuiltinReaderFeed &f) { wanted = f.note(guid, kind) || wanted; });
    if (wanted) FeedWorker::instance().wake();
}

}  // namespace

void announceDiscoveryChange(int32_t domainId, const PRESParticipant *only) {
    HeldFeeds feeds;
    try {
        feedsOf(domainId, only, &feeds);
    } catch (const std::bad_alloc &) {
        return;  // the readers catch up on their next access
    }
    feeds.forEach([](BuiltinReaderFeed &f) { f.update(); });
}

void announceEndpointChange(int32_t domainId, const PRESGuid &endpoint, bool writer, const PRESParticipant *only) {
    noteChange(domainId, only, endpoint, writer ? kPublicationKind : kSubscriptionKind);
}

void announceTopicChange(int32_t domainId, const PRESGuid &topic) { noteChange(domainId, nullptr, topic, kTopicKind); }

}  // namespace zuv::pres
