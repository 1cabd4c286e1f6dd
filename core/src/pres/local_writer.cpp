// A local writer's write road: its making, the serialization of a sample,
// one write from the request to every matched reader, its instances, the
// room a write holds in its readers, and its coherent sets.  Its other
// roads live beside it: acknowledgments and resends, deletion, loans,
// matched readers, and statuses and events (local_writer_*.cpp).
#include "pres/local_writer.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "pres/local_writer_private.h"
#include "rtps/wire_writer.h"

namespace zuv::pres {

namespace {

using Clock = std::chrono::steady_clock;

WriterHistoryConfig historyConfigOf(const WriterConfig &config, const EndpointDescriptor &descriptor,
                                    const TypeSupport &type) {
    WriterHistoryConfig h = config.history;
    h.durability = descriptor.qos.durability;
    h.keyed = type.keyed;
    return h;
}

// The writer's history, made by its plug-in (null when it made none).
PRESWriterHistory *makeHistory(PRESWriterHistoryPlugin *plugin, const WriterHistoryConfig &config) {
    const PRESWriterHistorySettings settings = settingsOf(config);
    return plugin->createHistory(plugin, &settings);
}

PRESWriterHistoryPlugin *pluginOf(const WriterConfig &config) {
    return config.historyPlugin != nullptr ? config.historyPlugin : PRESWriterHistoryMemoryPlugin_get();
}

bool namesGuid(const PRESGuid &g) { return (g.hostId | g.appId | g.instanceId | g.objectId) != 0; }

// A GUID of the write parameters into a sample being stamped: most writes
// name none, and skip the conversion.
void wireGuidInto(PRESOctetGuid *out, const PRESGuid &g) {
    if (namesGuid(g)) {
        toOctetGuid(out, g);
    } else {
        *out = PRESOctetGuid{};
    }
}

// Whether a write's parameters carry what a sample keeps in a relations
// block (most carry none of it).
bool carriesRelations(const PRESWriteParams &p) {
    return p.hasRelatedIdentity || namesGuid(p.sourceGuid) || namesGuid(p.relatedSourceGuid) ||
           namesGuid(p.relatedReaderGuid) || namesGuid(p.extraGuid) || p.extraValue1 != 0 || p.extraValue2 != 0;
}

// The relations block of a write: of its parameters, if any, of the identity
// it names, if one, and of the original publication the writer stands for,
// if another (null when memory runs out).
SampleRelations *relationsOf(const PRESWriteParams *params, const PRESSampleIdentity *identity,
                             const PRESOctetGuid &virtualGuid) {
    SampleRelationValues v;
    v.virtualGuid = virtualGuid;
    if (identity != nullptr) v.identity = *identity;
    if (params == nullptr) return SampleRelations::make(v);
    const PRESWriteParams &p = *params;
    if (p.hasRelatedIdentity) {
        toOctetGuid(&v.relatedIdentity.writerGuid, p.relatedIdentity.writerGuid);
        v.relatedIdentity.sequenceNumber = p.relatedIdentity.sequenceNumber;
    }
    wireGuidInto(&v.sourceGuid, p.sourceGuid);
    wireGuidInto(&v.relatedSourceGuid, p.relatedSourceGuid);
    wireGuidInto(&v.relatedReaderGuid, p.relatedReaderGuid);
    wireGuidInto(&v.topicQueryGuid, p.extraGuid);
    v.extraValue1 = p.extraValue1;
    v.extraValue2 = p.extraValue2;
    return SampleRelations::make(v);
}

// Octets of large sample buffers a writer keeps for its next samples,
// while others are out (in its history, or on their way).
constexpr uint64_t kWriterLargeBuffersKept = 8u << 20;

}  // namespace

LocalWriter::LocalWriter(const PRESGuid &guid, const EndpointDescriptor &descriptor, const WriterConfig &config,
                         const TypeSupport &type, PRESStatusCondition *condition)
    : LocalEndpoint(Kind::kWriter, guid, descriptor, condition),
      config_(config),
      type_(type),
      self_{guid, config.ownershipStrength},
      reliable_(descriptor.qos.reliability == kReliable),
      pool_(new SamplePool(kWriterLargeBuffersKept)),
      historyPlugin_(pluginOf(config)),
      history_(makeHistory(historyPlugin_, historyConfigOf(config, descriptor, type)), HistoryRelease{historyPlugin_}),
      filters_(type, config.maxReaderFilters),
      matched_(new Matched()) {
    if (history_ == nullptr) {
        // What the members own beyond their own destructors goes first.
        delete matched_;
        pool_->close();
        throw std::bad_alloc();
    }
    if (config_.virtualGuid == PRESGuid{}) config_.virtualGuid = guid;
    if (config_.virtualGuid != guid) toOctetGuid(&virtualWireGuid_, config_.virtualGuid);
    matchedStatus_.lastSubscriptionHandle = nilHandle();
    history_->setRemovalObserver(WriterHistory::RemovalObserver{&LocalWriter::sampleRemoved, this});
}

// ---- Serialization ----------------------------------------------------------------

namespace {

// Serializes a sample (or its key) into the room `roomFor(size)` gives
// ({pointer, capacity}, a null pointer when there is none): first at the
// size guessed from earlier samples, once more at the exact size when the
// guess was short (the guess then grows).  False when it failed anyway;
// *unserializable then tells that no size would do (the sample holds a
// value its type cannot carry, such as an enumeration outside its
// enumerators).
template <class RoomFor>
bool serializeGuessing(const TypeSupport &type, const void *data, bool keyForm, std::atomic<uint32_t> &guess,
                       RoomFor roomFor, uint32_t *size, bool *unserializable = nullptr) {
    auto run = [&](std::pair<uint8_t *, uint32_t> room) {
        if (room.first == nullptr) return false;
        return keyForm ? type.serializeKey(type.context, data, room.first, room.second, size)
                       : type.serialize(type.context, data, room.first, room.second, size);
    };
    const std::pair<uint8_t *, uint32_t> first = roomFor(guess.load(std::memory_order_relaxed));
    if (first.first == nullptr) return false;
    if (run(first)) return true;
    // Did not fit (or failed): the exact size tells which.
    const uint32_t exact =
        keyForm ? type.serializedKeySize(type.context, data) : type.serializedSize(type.context, data);
    if (exact == 0 && unserializable != nullptr) *unserializable = true;
    if (exact == 0 || exact <= first.second) return false;
    guess.store(exact, std::memory_order_relaxed);
    return run(roomFor(exact));
}

}  // namespace

// The buffer is taken without resetting its write fields: a write stamps
// every one of them (and a key form is reset where it is made).
SerializedSample *LocalWriter::serialize(const void *data, bool keyForm, uint32_t extra, bool *unserializable) {
    SerializedSample *s = nullptr;
    auto poolRoom = [&](uint32_t size) -> std::pair<uint8_t *, uint32_t> {
        if (s != nullptr) s->release();
        s = pool_->take(size + extra);
        return s != nullptr ? std::pair{s->data(), s->capacity - extra} : std::pair<uint8_t *, uint32_t>{};
    };
    uint32_t size = 0;
    if (serializeGuessing(type_, data, keyForm, keyForm ? keySizeGuess_ : sizeGuess_, poolRoom, &size,
                          unserializable)) {
        s->size = size;
        s->cookieOnly = false;
        return s;
    }
    if (s != nullptr) s->release();
    return nullptr;
}

// The same, for a sample no write stamps: its write fields reset.
SerializedSample *LocalWriter::serializeUnstamped(const void *data, bool keyForm) {
    SerializedSample *s = serialize(data, keyForm, 0);
    if (s == nullptr) return nullptr;
    const uint32_t size = s->size;
    s->resetWriteFields();
    s->size = size;
    return s;
}

// A new instance's key form: the key serialized, as a dispose of it.
SerializedSample *LocalWriter::keyFormOf(const void *data, const KeyHash &key) {
    SerializedSample *k = serializeUnstamped(data, true);
    if (k == nullptr) return nullptr;
    k->kind = kSampleDispose;
    k->keyOnly = true;
    k->keyHash = key;
    k->encapsulationId = type_.encapsulationId;
    return k;
}

SerializedSample *LocalWriter::copyOf(const SerializedSample *keySample, uint32_t extra) {
    SerializedSample *s = pool_->get(keySample->size + extra);
    if (s == nullptr) return nullptr;
    std::memcpy(s->data(), keySample->data(), keySample->size);
    s->size = keySample->size;
    return s;
}

// ---- The write road --------------------------------------------------------------------

namespace {

// The engine's kind of a request's kind; false for an unknown one.
bool engineKind(int32_t kind, SampleKind *out) {
    switch (kind) {
        case PRES_WRITE_KIND_DATA: *out = kSampleData; return true;
        case PRES_WRITE_KIND_UNREGISTER: *out = kSampleUnregister; return true;
        case PRES_WRITE_KIND_DISPOSE: *out = kSampleDispose; return true;
        default: return false;
    }
}

}  // namespace

int LocalWriter::write(const void *data, const PRESSampleIdentity *identity, PRESWriteParams *params) {
    return write(PRESWriteRequest{PRES_WRITE_KIND_DATA, data, identity, params});
}

int LocalWriter::dispose(const void *data, const PRESSampleIdentity *identity, PRESWriteParams *params) {
    return write(PRESWriteRequest{PRES_WRITE_KIND_DISPOSE, data, identity, params});
}

int LocalWriter::unregisterInstance(const void *data, const PRESSampleIdentity *identity, PRESWriteParams *params) {
    // Whether it also disposes is read with the instance, under the lock.
    return write(PRESWriteRequest{PRES_WRITE_KIND_UNREGISTER, data, identity, params});
}

// One write: the sample made outside the lock, then under it the instance
// found, room reserved, the sample stamped and committed to the history,
// and delivered to every matched reader.  Each step is called from here
// alone: flattened into the write, the road's record stays in registers
// and no step pays a call (the cold ones are kept out, noinline).
[[gnu::flatten]] int LocalWriter::write(const PRESWriteRequest &request) {
    WriteRoad road(request);
    if (!engineKind(request.kind, &road.kind)) return ZUV_RESULT_BAD_PARAMETER;
    if (road.kind == kSampleData && request.data == nullptr) return ZUV_RESULT_BAD_PARAMETER;
    road.at = now();
    int rc = prepare(road);
    if (rc != ZUV_RESULT_OK) return rc;

    std::unique_lock lock(mutex_);
    if (road.kind == kSampleUnregister && config_.autodisposeUnregisteredInstances) {
        road.kind = kSampleDisposeUnregister;
    }
    rc = findInstance(road);
    if (rc == ZUV_RESULT_OK) rc = reserve(road);
    if (rc != ZUV_RESULT_OK) return rc;
    stamp(road);
    rc = commit(road);
    if (rc != ZUV_RESULT_OK) return rc;
    if (!road.queued) {
        // (Also when the queue could not take it: late rather than lost.)
        // Nothing waits here: readers that may refuse hold room already,
        // the others never refuse (what memory exhaustion refuses is lost).
        decideFilters(road.matched, road.out, road.clear);
        for (size_t i = 0; i < road.readerCount; ++i) {
            const bool reserved = road.anyReserved && road.matched->reserved[i];
            LocalReader *reader = road.matched->readers[i];
            if (answers_.empty() || !answerLaterWrite(reader, *road.out, road.matched->senders[i], road.at, reserved)) {
                reader->deliver(road.out, road.matched->senders[i], road.at, reserved, false, kTimeZero);
            }
        }
        acknowledgeDelivered(road);
    }
    if (road.kind & kSampleUnregister) history_->unregister(road.instance, config_.purgeUnregisteredInstances);
    lock.unlock();
    afterWrite(road);
    return ZUV_RESULT_OK;
}

// The key hash, and the sample serialized once, outside the lock.  A
// deferred writer keeps the cookie alone and sends what its data source
// lends now.
int LocalWriter::prepare(WriteRoad &road) {
    const PRESWriteParams *params = road.request.params;
    const void *data = road.request.data;
    const PRESInstanceHandle *handle = params != nullptr ? params->handle : nullptr;
    road.byHandle = handle != nullptr && handle->isValid != 0;
    if (road.byHandle && handle->isValid != config_.handleKind) return ZUV_RESULT_BAD_PARAMETER;
    if (data == nullptr && !road.byHandle && type_.keyed) return ZUV_RESULT_BAD_PARAMETER;
    if (type_.keyed) {
        if (road.byHandle) {
            road.key = keyHashOf(*handle);
        } else if (!type_.keyHash(type_.context, data, road.key.value)) {
            return ZUV_RESULT_ERROR;
        }
    }
    // A named identity with an unknown sequence number names none.
    const PRESSampleIdentity *identity = road.request.identity;
    if (identity != nullptr && !sequenceKnown(identity->sequenceNumber)) identity = nullptr;
    if ((params != nullptr && carriesRelations(*params)) || identity != nullptr || namesEntity(virtualWireGuid_)) {
        road.relations = relationsOf(params, identity, virtualWireGuid_);
        if (road.relations == nullptr) return ZUV_RESULT_OUT_OF_RESOURCES;
    }
    road.cookie = params != nullptr ? params->cookie : nullptr;
    road.cookieLength = road.cookie != nullptr && road.cookie->pointer != nullptr ? road.cookie->length : 0;
    if (data != nullptr && defers(road.kind)) {
        road.sample = SampleRef(cookieRecord(road.cookie, road.cookieLength));
        if (road.sample.get() == nullptr) return ZUV_RESULT_OUT_OF_RESOURCES;
        road.sent = SampleRef(requestSample(road.sample->cookie(), road.cookieLength));
    } else if (data != nullptr) {
        bool unserializable = false;
        road.sample = SampleRef(road.kind == kSampleData && payloadCrypto() != nullptr
                                    ? serializeProtected(data, road.cookieLength, &road.clear)
                                    : serialize(data, road.kind != kSampleData, road.cookieLength, &unserializable));
        if (road.sample.get() == nullptr) return unserializable ? ZUV_RESULT_BAD_PARAMETER : ZUV_RESULT_ERROR;
    }
    return ZUV_RESULT_OK;
}

// The protected road: the sample is serialized into the writing thread's
// scratch and sealed from there into the one pool buffer that travels, so
// a protected write takes a single buffer from the pool.  The scratch is
// kept, so a warm thread allocates nothing per sample, unless it grew past
// what a large sample needs: one huge sample does not pin its size to the
// thread.  The scratch still holding the clear form is shown in *clear
// for the writer's filters (one that was let go shows none: the readers
// then filter on the form they open).
SerializedSample *LocalWriter::serializeProtected(const void *data, uint32_t extra, ClearForm *clear) {
    constexpr size_t kLargestKeptScratch = size_t(1) << 20;
    thread_local std::vector<uint8_t> scratch;
    uint32_t size = 0;
    SerializedSample *s = serializeIntoScratch(data, scratch, &size) ? protect(scratch.data(), size, extra) : nullptr;
    if (scratch.size() > kLargestKeptScratch) {
        std::vector<uint8_t>().swap(scratch);
    } else if (s != nullptr) {
        *clear = ClearForm{scratch.data(), size};
    }
    return s;
}

// The clear form as a record with the sealed sample's write fields, in the
// calling thread's scratch (valid until its next call; kept, so a warm
// thread allocates nothing per sample).  Null when memory runs out.
const SerializedSample *LocalWriter::clearRecordOf(const SerializedSample &sealed, const ClearForm &clear) {
    thread_local std::vector<uint64_t> words;
    try {
        words.resize((sizeof(SerializedSample) + clear.size + 7) / 8);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    auto *record = new (words.data()) SerializedSample();
    record->borrowWriteFieldsFrom(sealed);
    record->size = clear.size;
    record->capacity = clear.size;
    if (clear.size > 0) std::memcpy(record->data(), clear.data, clear.size);
    return record;
}

void LocalWriter::decideFilters(Matched *matched, const SerializedSample *sample, const ClearForm &clear) {
    if (!matched->filtering || sample == nullptr) return;
    const SerializedSample *readable = sample;
    if (payloadCrypto() != nullptr) readable = clear.data != nullptr ? clearRecordOf(*sample, clear) : nullptr;
    if (readable == nullptr) {
        filters_.decide(*sample, matched->senders, false);
        return;
    }
    filters_.decide(*readable, matched->senders);
    countFilteredOut(*matched, *sample);
}

bool LocalWriter::serializeIntoScratch(const void *data, std::vector<uint8_t> &scratch, uint32_t *size) {
    auto scratchRoom = [&](uint32_t size) -> std::pair<uint8_t *, uint32_t> {
        if (scratch.size() < size) scratch.resize(size);
        return {scratch.data(), uint32_t(scratch.size())};
    };
    try {
        return serializeGuessing(type_, data, false, sizeGuess_, scratchRoom, size);
    } catch (const std::bad_alloc &) {
        return false;
    }
}

// The protected form of a serialized sample, made once: the history, every
// reader and every late joiner share it.
SerializedSample *LocalWriter::protect(const uint8_t *plain, uint32_t size, uint32_t extra) {
    PayloadCrypto *crypto = payloadCrypto();
    const uint32_t room = crypto->protectedSize(size);
    if (room == 0) return nullptr;
    SerializedSample *s = pool_->get(room + extra);
    if (s == nullptr) return nullptr;
    uint32_t written = 0;
    if (!crypto->protect(plain, size, s->data(), s->capacity - extra, &written)) {
        s->release();
        return nullptr;
    }
    s->size = written;
    return s;
}

// Under mutex_: the instance, made (with its key form) by a first write;
// by handle, the sample is a copy of the instance's key form.
int LocalWriter::findInstance(WriteRoad &road) {
    road.instance = history_->find(road.key);
    if (road.instance == nullptr) {
        if (road.kind != kSampleData) return ZUV_RESULT_PRECONDITION_NOT_MET;  // never written or registered
        if (road.byHandle && road.request.data == nullptr) return ZUV_RESULT_BAD_PARAMETER;
        SerializedSample *keyForm = nullptr;
        if (type_.keyed) {
            keyForm = keyFormOf(road.request.data, road.key);
            if (keyForm == nullptr) return ZUV_RESULT_ERROR;
            road.keyForm = SampleRef(keyForm);
        }
        const int rc = assertInstanceLocked(road.key, keyForm, &road.instance);
        if (rc != ZUV_RESULT_OK) return rc;
    }
    if (road.sample.get() == nullptr) {
        // By handle: the instance's key form carries the key.
        if (road.instance->keySample == nullptr) return ZUV_RESULT_BAD_PARAMETER;
        road.sample = SampleRef(copyOf(road.instance->keySample, road.cookieLength));
        if (road.sample.get() == nullptr) return ZUV_RESULT_OUT_OF_RESOURCES;
    }
    return ZUV_RESULT_OK;
}

// Under mutex_: room in reliable readers that may be full, held first and
// waited for up to max_blocking_time; a time-out leaves every reader
// untouched.  A queued sample waits for room when it is delivered; a
// writer being deleted waits for none.  Remote readers that acknowledged
// too little hold the writer the same way (KEEP_ALL within its resource
// limits).
int LocalWriter::reserve(WriteRoad &road) {
    road.matched = matched_;
    // Nothing is sent when a deferred writer's data source lent nothing.
    road.readerCount = defers(road.kind) && road.sent.get() == nullptr ? 0 : road.matched->readers.size();
    road.anyReserved = road.readerCount > 0 && road.matched->anyLimited && reliable_ && async_.enqueue == nullptr &&
                       !closing_.load(std::memory_order_acquire);
    if (road.anyReserved) {
        const int rc = holdRoom(road.matched, road.key);
        if (rc != ZUV_RESULT_OK) return rc;
    }
    // With no remote reader the wire never lacks room.
    if (wire_ != nullptr && reliable_ && async_.enqueue == nullptr && !remoteReaders_.empty() &&
        !wire_->reserve(patienceOf(config_.maxBlockingTime))) {
        for (size_t i = 0; road.anyReserved && i < road.readerCount; ++i) {
            if (road.matched->reserved[i]) road.matched->readers[i]->unreserve(road.key);
        }
        return ZUV_RESULT_TIMEOUT;
    }
    return ZUV_RESULT_OK;
}

// Under mutex_: the sample's sequence number, identity and parameters.
void LocalWriter::stamp(WriteRoad &road) {
    SerializedSample *sample = road.sample.get();
    PRESWriteParams *params = road.request.params;
    road.sn = ++sequenceNumber_;
    sample->kind = road.kind;
    sample->keyOnly = road.kind != kSampleData;
    sample->encapsulationId = type_.encapsulationId;
    sample->keyHash = road.key;
    sample->writerGuid = guid_;
    sample->sequenceNumber = road.sn;
    sample->keySample = road.instance->keySample;
    const bool stamped = params != nullptr && params->sourceTimestamp != nullptr;
    sample->sourceTimestamp = stamped ? *params->sourceTimestamp : road.at;
    sample->expiry = addTime(sample->sourceTimestamp, config_.lifespan);
    sample->holdRelations(std::exchange(road.relations, nullptr));
    if (params != nullptr) {
        stampParameters(sample, road, params);
    } else {
        stampNoParameters(sample);
    }
    sample->coherentSet = coherentOpen_ ? coherentSet_ : 0;
    sample->groupCoherentSet = coherentOpen_ ? groupCoherentSet_ : 0;
    sample->coherentGroup = coherentOpen_ ? coherentGroup_ : PRESOctetGuid{};
    if (road.sent.get() != nullptr) road.sent->copyWriteFieldsFrom(*sample);
    // What the readers receive: the sample itself, or what was lent for it.
    road.out = defers(road.kind) ? road.sent.get() : sample;
}

void LocalWriter::stampParameters(SerializedSample *sample, const WriteRoad &road, PRESWriteParams *params) {
    sample->priority = params->priority;
    sample->flag = params->flag;
    if (road.cookieLength > 0) std::memcpy(sample->cookie(), road.cookie->pointer, road.cookieLength);
    sample->cookieLength = road.cookieLength;
    params->identity = sample->identity();
}

// What a write without parameters stamps: the defaults they would carry.
void LocalWriter::stampNoParameters(SerializedSample *sample) {
    sample->priority = 0;
    sample->flag = 0;
    sample->cookieLength = 0;
}

// Under mutex_: the sample joins the history (a refusal undoes the
// sequence number and the room held), the instance's state follows, and a
// writer with a publishing queue queues it.
int LocalWriter::commit(WriteRoad &road) {
    SerializedSample *sample = road.sample.get();
    const int32_t queuedBefore = history_->sampleCount();
    const int rc = historyPlugin_->addSample(historyPlugin_, history_.get(), pluginView(road.instance),
                                             pluginView(sample), &road.at);
    if (reliable_) {
        if (rc == ZUV_RESULT_OK) ++queueCumulative_;
        if (history_->sampleCount() != queuedBefore) queueCountChanged(queuedBefore);
    }
    if (rc != ZUV_RESULT_OK) {
        --sequenceNumber_;
        if (road.anyReserved) releaseRoom(road.matched, road.key);
        return rc;
    }
    road.instance->lastSequenceNumber = road.sn;
    if (road.kind == kSampleData) {
        road.instance->registered = true;
        road.instance->disposed = false;
    } else if (road.kind & kSampleDispose) {
        road.instance->disposed = true;
    }
    noteInstanceSample(road.key, road.kind == kSampleData);
    if (async_.enqueue != nullptr && road.out != nullptr) {
        // Queued: the instance (and its key form) may be gone by delivery.
        if (road.out->keySample != nullptr) {
            road.out->keySample->retain();
            road.out->holdsKeySample = true;
        }
        road.queued = async_.enqueue(async_.context, road.out);
    }
    if (road.readerCount > 0) {
        ++protocol_.pushedSampleCount;
        ++protocol_.pushedSampleCountChange;
        protocol_.pushedSampleBytes += road.out->size;
        protocol_.pushedSampleBytesChange += road.out->size;
    }
    if (history_->sampleCount() > cacheSamplePeak_) cacheSamplePeak_ = history_->sampleCount();
    return ZUV_RESULT_OK;
}

// Under mutex_, after the local deliveries: a deferred writer sends what
// was lent, if anything; the sample is acknowledged, and one kept for
// nobody leaves the writer.
void LocalWriter::acknowledgeDelivered(WriteRoad &road) {
    publishToWire(road.out, UINT32_MAX, config_.batching);
    acknowledged_ = road.sn;
    if (!locallyUnsent_.empty()) absorbLocallyUnsent();
    history_->acknowledgeUpTo(acknowledgedLocked());
    // Waiters wait under mutex_, held here: none can be missed.
    if (acknowledgmentWaiters_ > 0) acknowledgedChanged_.notify_all();
    if (!history_->keepsSamples()) sampleRemoved(this, road.sample.get());
}

// Outside the lock: every write asserts the writer's liveliness, and a
// loaned sample written goes back to the writer's loans.
void LocalWriter::afterWrite(const WriteRoad &road) {
    if (lease_.active() && !assertThroughParticipant()) {
        if (assertLiveliness()) noteTimerArmed();
        // Its sample asserts it by topic on the wire; by participant, the
        // participant asserts it.
        if (livelinessKind_ == kManualByParticipantLiveliness) assertLivelinessOnWire();
    }
    if (road.kind == kSampleData && loansOutstanding_.load(std::memory_order_relaxed) > 0) {
        discardLoan(const_cast<void *>(road.request.data));
    }
}

int LocalWriter::registerInstance(const void *data, PRESInstanceHandle *handle) {
    if (data == nullptr || handle == nullptr) return ZUV_RESULT_BAD_PARAMETER;
    KeyHash key{};
    if (type_.keyed && !type_.keyHash(type_.context, data, key.value)) return ZUV_RESULT_ERROR;
    std::lock_guard lock(mutex_);
    WriterHistory::Instance *instance = history_->find(key);
    if (instance == nullptr) {
        SampleRef keyRef;
        if (type_.keyed) {
            keyRef = SampleRef(keyFormOf(data, key));
            if (keyRef.get() == nullptr) return ZUV_RESULT_ERROR;
        }
        const int rc = assertInstanceLocked(key, keyRef.get(), &instance);
        if (rc != ZUV_RESULT_OK) return rc;
        instance->lastSequenceNumber = sequenceNumber_;
    }
    instance->registered = true;
    *handle = handleOf(key, config_.handleKind);
    return ZUV_RESULT_OK;
}

PRESInstanceHandle LocalWriter::lookupInstance(const void *keyHolder) {
    KeyHash key{};
    if (type_.keyed && (keyHolder == nullptr || !type_.keyHash(type_.context, keyHolder, key.value))) {
        return nilHandle();
    }
    std::lock_guard lock(mutex_);
    return history_->find(key) != nullptr ? handleOf(key, config_.handleKind) : nilHandle();
}

int LocalWriter::getKey(void *keyHolder, const PRESInstanceHandle &handle) {
    if (keyHolder == nullptr || handle.isValid == 0) return ZUV_RESULT_BAD_PARAMETER;
    std::lock_guard lock(mutex_);
    const WriterHistory::Instance *instance = history_->find(keyHashOf(handle));
    if (instance == nullptr) return ZUV_RESULT_BAD_PARAMETER;
    const SerializedSample *k = instance->keySample;
    if (k == nullptr) return ZUV_RESULT_OK;  // unkeyed: no key members
    return type_.deserializeKey(type_.context, keyHolder, k->data(), k->size, true) ? ZUV_RESULT_OK : ZUV_RESULT_ERROR;
}

int LocalWriter::holdRoom(Matched *matched, const KeyHash &key) {
    Clock::time_point deadline{};
    bool deadlineSet = false;
    for (size_t i = 0; i < matched->readers.size(); ++i) {
        matched->reserved[i] = 0;
        LocalReader *r = matched->readers[i];
        if (!matched->reliable[i] || !r->limited()) continue;
        if (!r->tryReserve(key)) {
            if (!deadlineSet) {
                deadline = deadlineAfter(config_.maxBlockingTime);
                deadlineSet = true;
            }
            if (!waitForRoom(r, key, deadline)) {
                releaseRoom(matched, key);
                return closing_.load(std::memory_order_acquire) ? ZUV_RESULT_PRECONDITION_NOT_MET : ZUV_RESULT_TIMEOUT;
            }
        }
        matched->reserved[i] = 1;
    }
    return ZUV_RESULT_OK;
}

void LocalWriter::releaseRoom(Matched *matched, const KeyHash &key) {
    for (size_t i = 0; i < matched->readers.size(); ++i) {
        if (matched->reserved[i]) matched->readers[i]->unreserve(key);
        matched->reserved[i] = 0;
    }
}

bool LocalWriter::waitForRoom(LocalReader *reader, const KeyHash &key, Clock::time_point deadline) {
    setWaitingOn(reader);
    const bool held = reader->reserve(key, deadline, closing_);
    setWaitingOn(nullptr);
    return held;
}

void LocalWriter::setWaitingOn(LocalReader *reader) {
    std::lock_guard<std::mutex> lock(waitMutex_);
    waitingOn_ = reader;
}

// ---- Coherent sets ---------------------------------------------------------------------

// Each reader the writer's filters turned a sample away from counts it
// once, with the octets it would have been sent.
void LocalWriter::countFilteredOut(const Matched &matched, const SerializedSample &sample) {
    for (const WriterInfo &sender : matched.senders) {
        if (sender.verdict != WriterVerdict::kFilteredOut) continue;
        ++protocol_.filteredSampleCount;
        ++protocol_.filteredSampleCountChange;
        protocol_.filteredSampleBytes += sample.size;
        protocol_.filteredSampleBytesChange += sample.size;
    }
}

void LocalWriter::beginCoherentSet(const PRESGuid &group, int64_t groupSet) {
    std::lock_guard lock(mutex_);
    if (coherentOpen_) return;
    coherentOpen_ = true;
    coherentSet_ = sequenceNumber_ + 1;
    groupCoherentSet_ = groupSet;
    toOctetGuid(&coherentGroup_, group);
}

void LocalWriter::endCoherentSet() {
    std::lock_guard lock(mutex_);
    if (!coherentOpen_) return;
    coherentOpen_ = false;
    if (sequenceNumber_ < coherentSet_) return;  // nothing was written in it
    if (async_.enqueue != nullptr) {
        // The end follows the set's samples through the queue.
        if (SerializedSample *end = pool_->get(0)) {
            end->kind = kSampleCoherentSetEnd;
            end->keyOnly = true;
            end->writerGuid = guid_;
            end->coherentSet = coherentSet_;
            end->groupCoherentSet = groupCoherentSet_;
            end->coherentGroup = coherentGroup_;
            const bool queued = async_.enqueue(async_.context, end);
            end->release();
            if (queued) return;
        }
    }
    for (LocalReader *r : matched_->readers) r->endCoherentSet(guid_, coherentSet_);
}

void LocalWriter::abandonCoherentSet() {
    std::lock_guard lock(mutex_);
    coherentOpen_ = false;
}

// ---- Samples leaving -----------------------------------------------------------------------

void LocalWriter::sampleRemoved(void *context, const SerializedSample *sample) {
    auto *self = static_cast<LocalWriter *>(context);
    if (!self->wants(PRES_STATUS_SAMPLE_REMOVED)) return;
    WriterEvent event;
    event.kind = PRES_STATUS_SAMPLE_REMOVED;
    try {
        event.cookie.assign(sample->cookie(), sample->cookie() + sample->cookieLength);
    } catch (const std::bad_alloc &) {
        return;  // not told rather than told wrong
    }
    self->post(std::move(event));
}

// ---- Instances ----------------------------------------------------------------------------

int LocalWriter::assertInstanceLocked(const KeyHash &key, SerializedSample *keySample,
                                      WriterHistory::Instance **instance) {
    int rc = history_->assertInstance(key, keySample, instance);
    if (rc != ZUV_RESULT_OUT_OF_RESOURCES || !history_->atInstanceLimit()) return rc;
    WriterHistory::Instance *victim = history_->replaceable(config_.instanceReplacement);
    if (victim == nullptr) return rc;
    const KeyHash replaced = victim->key;
    const int32_t queuedBefore = history_->sampleCount();
    history_->evict(victim);
    if (reliable_ && history_->sampleCount() != queuedBefore) queueCountChanged(queuedBefore);
    noteInstanceSample(replaced, false);
    if (wants(PRES_STATUS_INSTANCE_REPLACED)) {
        WriterEvent event;
        event.kind = PRES_STATUS_INSTANCE_REPLACED;
        event.instance = handleOf(replaced, config_.handleKind);
        post(std::move(event));
    }
    return history_->assertInstance(key, keySample, instance);
}

}  // namespace zuv::pres
