// A local writer: the write road, instances, loans, acknowledgments and
// the matched readers.
#include "pres/local_writer.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "pres/flow_controller.h"
#include "rtps/wire_writer.h"

namespace zuv::pres {

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point deadlineAfter(const ZUVNtpTime &t) {
    if (isInfinite(t)) return Clock::time_point::max();
    return Clock::now() + std::chrono::nanoseconds(toNanoseconds(t));
}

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

bool sequenceKnown(const REDASequenceNumber &sn) { return !(sn.high == -1 && sn.low == 0xffffffffu); }

// A GUID of the write parameters into a sample being stamped: most writes
// name none, and skip the conversion.
void wireGuidInto(PRESOctetGuid *out, const PRESGuid &g) {
    if ((g.hostId | g.appId | g.instanceId | g.objectId) != 0) {
        toOctetGuid(out, g);
    } else {
        *out = PRESOctetGuid{};
    }
}

constexpr PRESOctetSampleIdentity kNoRelatedIdentity{{}, {-1, 0xffffffffu}};

}  // namespace

LocalWriter::LocalWriter(const PRESGuid &guid, const EndpointDescriptor &descriptor, const WriterConfig &config,
                         const TypeSupport &type, PRESStatusCondition *condition)
    : LocalEndpoint(Kind::kWriter, guid, descriptor, condition),
      config_(config),
      type_(type),
      self_{guid, config.ownershipStrength},
      reliable_(descriptor.qos.reliability == kReliable),
      pool_(new SamplePool()),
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
    toOctetGuid(&wireGuid_, guid);
    toOctetGuid(&virtualWireGuid_, config_.virtualGuid);
    matchedStatus_.lastSubscriptionHandle = nilHandle();
    history_->setRemovalObserver(WriterHistory::RemovalObserver{&LocalWriter::sampleRemoved, this});
}

LocalWriter::~LocalWriter() {
    // The wire lets go of the samples it kept for resending.
    wire_.reset();
    // Queued samples are dropped (after a delivery under way ends).
    if (FlowQueue *queue = takeFlowQueue()) detachQueue(queue);
    delete matched_;
    for (void *s : loansFree_) type_.destroySample(type_.context, s);
    for (void *s : loanedOut_) type_.destroySample(type_.context, s);
    // Samples still in readers keep the pool until they come back.
    pool_->close();
}

// ---- Serialization ----------------------------------------------------------------

namespace {

// Serializes a sample (or its key) into the room `roomFor(size)` gives
// ({pointer, capacity}, a null pointer when there is none): first at the
// size guessed from earlier samples, once more at the exact size when the
// guess was short (the guess then grows).  False when it failed anyway.
template <class RoomFor>
bool serializeGuessing(const TypeSupport &type, const void *data, bool keyForm, std::atomic<uint32_t> &guess,
                       RoomFor roomFor, uint32_t *size) {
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
    if (exact == 0 || exact <= first.second) return false;
    guess.store(exact, std::memory_order_relaxed);
    return run(roomFor(exact));
}

}  // namespace

// The buffer is taken without resetting its write fields: a write stamps
// every one of them (and a key form is reset where it is made).
SerializedSample *LocalWriter::serialize(const void *data, bool keyForm, uint32_t extra) {
    SerializedSample *s = nullptr;
    auto poolRoom = [&](uint32_t size) -> std::pair<uint8_t *, uint32_t> {
        if (s != nullptr) s->release();
        s = pool_->take(size + extra);
        return s != nullptr ? std::pair{s->data(), s->capacity - extra} : std::pair<uint8_t *, uint32_t>{};
    };
    uint32_t size = 0;
    if (serializeGuessing(type_, data, keyForm, keyForm ? keySizeGuess_ : sizeGuess_, poolRoom, &size)) {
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
    road.cookie = params != nullptr ? params->cookie : nullptr;
    road.cookieLength = road.cookie != nullptr && road.cookie->pointer != nullptr ? road.cookie->length : 0;
    if (data != nullptr && defers(road.kind)) {
        road.sample = SampleRef(cookieRecord(road.cookie, road.cookieLength));
        if (road.sample.get() == nullptr) return ZUV_RESULT_OUT_OF_RESOURCES;
        road.sent = SampleRef(requestSample(road.sample->cookie(), road.cookieLength));
    } else if (data != nullptr) {
        road.sample = SampleRef(road.kind == kSampleData && payloadCrypto() != nullptr
                                    ? serializeProtected(data, road.cookieLength, &road.clear)
                                    : serialize(data, road.kind != kSampleData, road.cookieLength));
        if (road.sample.get() == nullptr) return ZUV_RESULT_ERROR;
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
    record->copyWriteFieldsFrom(sealed);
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
        !wire_->reserve(deadlineAfter(config_.maxBlockingTime))) {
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
    const PRESSampleIdentity *identity = road.request.identity;
    PRESWriteParams *params = road.request.params;
    road.sn = ++sequenceNumber_;
    sample->kind = road.kind;
    sample->keyOnly = road.kind != kSampleData;
    sample->encapsulationId = type_.encapsulationId;
    sample->keyHash = road.key;
    sample->writerGuid = guid_;
    sample->writerWireGuid = wireGuid_;
    sample->sequenceNumber = road.sn;
    sample->virtualGuid = virtualWireGuid_;
    sample->virtualSequenceNumber = road.sn;
    sample->keySample = road.instance->keySample;
    if (identity != nullptr && sequenceKnown(identity->sequenceNumber)) {
        sample->setIdentity(*identity);
    } else {
        sample->identity = {guid_, toSequenceNumber(road.sn)};
        sample->identityWireGuid = wireGuid_;
    }
    sample->setSourceTimestamp(params != nullptr && params->sourceTimestamp != nullptr ? *params->sourceTimestamp
                                                                                       : road.at);
    sample->expiry = addTime(sample->sourceTimestamp, config_.lifespan);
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
    if (params->hasRelatedIdentity) {
        toOctetGuid(&sample->relatedIdentity.writerGuid, params->relatedIdentity.writerGuid);
        sample->relatedIdentity.sequenceNumber = params->relatedIdentity.sequenceNumber;
    } else {
        sample->relatedIdentity = kNoRelatedIdentity;
    }
    sample->priority = params->priority;
    sample->flag = params->flag;
    wireGuidInto(&sample->sourceGuid, params->sourceGuid);
    wireGuidInto(&sample->relatedSourceGuid, params->relatedSourceGuid);
    wireGuidInto(&sample->relatedReaderGuid, params->relatedReaderGuid);
    wireGuidInto(&sample->topicQueryGuid, params->extraGuid);
    sample->extraValue1 = params->extraValue1;
    sample->extraValue2 = params->extraValue2;
    if (road.cookieLength > 0) std::memcpy(sample->cookie(), road.cookie->pointer, road.cookieLength);
    sample->cookieLength = road.cookieLength;
    params->identity = sample->identity;
}

// What a write without parameters stamps: the defaults they would carry.
void LocalWriter::stampNoParameters(SerializedSample *sample) {
    sample->relatedIdentity = kNoRelatedIdentity;
    sample->priority = 0;
    sample->flag = 0;
    sample->sourceGuid = sample->relatedSourceGuid = sample->relatedReaderGuid = sample->topicQueryGuid =
        PRESOctetGuid{};
    sample->extraValue1 = sample->extraValue2 = 0;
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
    history_->acknowledgeUpTo(acknowledgedLocked());
    // Waiters wait under mutex_, held here: none can be missed.
    if (acknowledgmentWaiters_ > 0) acknowledgedChanged_.notify_all();
    if (!history_->keepsSamples()) sampleRemoved(this, road.sample.get());
}

// Outside the lock: every write asserts the writer's liveliness, and a
// loaned sample written goes back to the writer's loans.
void LocalWriter::afterWrite(const WriteRoad &road) {
    if (lease_.active() && assertLiveliness()) noteTimerArmed();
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

void LocalWriter::close() {
    closing_.store(true, std::memory_order_release);
    {
        // The reader a write waits on is matched while it waits: alive.
        std::lock_guard<std::mutex> lock(waitMutex_);
        if (waitingOn_ != nullptr) waitingOn_->wakeWaiters();
    }
    std::lock_guard lock(mutex_);
    acknowledgedChanged_.notify_all();
}

void LocalWriter::unregisterAll() {
    std::vector<PRESInstanceHandle> handles;
    {
        std::lock_guard lock(mutex_);
        history_->forEachRegistered(
            [&](WriterHistory::Instance *i) { handles.push_back(handleOf(i->key, config_.handleKind)); });
    }
    for (const PRESInstanceHandle &h : handles) {
        PRESWriteParams params = PRES_WRITE_PARAMS_DEFAULT;
        params.handle = &h;
        unregisterInstance(nullptr, nullptr, &params);
    }
}

// ---- Loans -----------------------------------------------------------------------------

// The initial loans are made when the first is asked for, not with the
// writer: most writers never loan, and a type's sample can be large (a
// bounded string holds its whole bound), so making them eagerly cost every
// writer creation its largest allocations.
void LocalWriter::makeInitialLoans() {
    if (loansMade_ != 0) return;
    loansFree_.reserve(size_t(std::max(config_.initialLoans, 0)));
    for (int32_t i = 0; i < config_.initialLoans; ++i) {
        void *s = type_.createSample(type_.context);
        if (s == nullptr) break;
        loansFree_.push_back(s);
        ++loansMade_;
    }
}

int LocalWriter::getLoan(void **sample) {
    if (sample == nullptr) return ZUV_RESULT_BAD_PARAMETER;
    std::lock_guard lock(mutex_);
    try {
        makeInitialLoans();
    } catch (const std::bad_alloc &) {
        return ZUV_RESULT_OUT_OF_RESOURCES;
    }
    void *s = nullptr;
    if (!loansFree_.empty()) {
        s = loansFree_.back();
        loansFree_.pop_back();
    } else {
        if (config_.maxLoans >= 0 && loansMade_ >= config_.maxLoans) return ZUV_RESULT_OUT_OF_RESOURCES;
        s = type_.createSample(type_.context);
        if (s == nullptr) return ZUV_RESULT_OUT_OF_RESOURCES;
        ++loansMade_;
    }
    try {
        loanedOut_.push_back(s);
        loansFree_.reserve(size_t(loansMade_));
    } catch (const std::bad_alloc &) {
        loansFree_.push_back(s);
        return ZUV_RESULT_OUT_OF_RESOURCES;
    }
    loansOutstanding_.fetch_add(1, std::memory_order_relaxed);
    *sample = s;
    return ZUV_RESULT_OK;
}

int LocalWriter::discardLoan(void *sample) {
    std::lock_guard lock(mutex_);
    auto it = std::find(loanedOut_.begin(), loanedOut_.end(), sample);
    if (it == loanedOut_.end()) return ZUV_RESULT_TOO_SMALL;  // not one of this writer's loans
    loanedOut_.erase(it);
    loansFree_.push_back(sample);
    loansOutstanding_.fetch_sub(1, std::memory_order_relaxed);
    return ZUV_RESULT_OK;
}

// ---- Acknowledgments ----------------------------------------------------------------------

int LocalWriter::waitForAcknowledgments(const ZUVNtpTime &timeout) {
    std::unique_lock lock(mutex_);
    const int64_t target = sequenceNumber_;
    const Clock::time_point deadline = deadlineAfter(timeout);
    while (acknowledgedLocked() < target) {
        if (closing_.load(std::memory_order_acquire)) return ZUV_RESULT_PRECONDITION_NOT_MET;
        // Remote readers are asked at once, not at the writer's next
        // heartbeat, and again at every look.
        lock.unlock();
        askWireForAcknowledgments();
        lock.lock();
        // Remote acknowledgments are told without the lock: looked at again
        // now and then.
        const Clock::time_point slice = Clock::now() + std::chrono::milliseconds(20);
        ++acknowledgmentWaiters_;
        acknowledgedChanged_.wait_until(lock, std::min(deadline, slice));
        --acknowledgmentWaiters_;
        if (Clock::now() >= deadline && acknowledgedLocked() < target) return ZUV_RESULT_TIMEOUT;
    }
    return ZUV_RESULT_OK;
}

bool LocalWriter::isAcknowledged(int64_t sequenceNumber) {
    std::lock_guard lock(mutex_);
    return sequenceNumber <= acknowledgedLocked();
}

int64_t LocalWriter::lastSequenceNumber() {
    std::lock_guard lock(mutex_);
    return sequenceNumber_;
}

void LocalWriter::setFlowQueue(FlowQueue *queue, const AsynchronousSink &sink) {
    std::lock_guard lock(mutex_);
    flowQueue_ = queue;
    paced_ = sink;
    if (!suspended_) async_ = sink;
    pairRepairsLocked();
}

void LocalWriter::pairRepairsLocked() {
    if (wire_ == nullptr) return;
    rtps::RepairPacer pacer;
    if (flowQueue_ != nullptr) {
        pacer.submit = [](void *queue, rtps::RepairDatagram &&datagram) {
            return submitRepair(static_cast<FlowQueue *>(queue), std::move(datagram));
        };
        pacer.context = flowQueue_;
    }
    wire_->setRepairPacer(pacer);
}

bool LocalWriter::sendWireRepair(const rtps::RepairDatagram &datagram) {
    std::shared_ptr<rtps::WireWriter> wire;
    {
        std::lock_guard lock(mutex_);
        wire = wire_;
    }
    return wire != nullptr && wire->sendRepair(datagram);
}

FlowQueue *LocalWriter::takeFlowQueue() {
    std::lock_guard lock(mutex_);
    FlowQueue *queue = flowQueue_;
    flowQueue_ = nullptr;
    // The queue is freed after this: the wire hands it nothing more.
    pairRepairsLocked();
    paced_ = AsynchronousSink{};
    if (!suspended_) async_ = paced_;
    return queue;
}

void LocalWriter::suspend(const AsynchronousSink &hold) {
    std::lock_guard lock(mutex_);
    suspended_ = true;
    async_ = hold;
}

void LocalWriter::resume() {
    std::lock_guard lock(mutex_);
    suspended_ = false;
    async_ = paced_;
}

void LocalWriter::forward(SerializedSample *sample) {
    {
        std::lock_guard lock(mutex_);
        if (paced_.enqueue != nullptr && paced_.enqueue(paced_.context, sample)) return;
    }
    deliverQueued(sample);
}

int LocalWriter::deliverQueued(SerializedSample *sample, uint32_t wireCount, bool hold) {
    std::lock_guard lock(mutex_);
    int rc = ZUV_RESULT_OK;
    Matched *matched = matched_;
    if (sample->kind == kSampleCoherentSetEnd) {
        for (LocalReader *r : matched->readers) r->endCoherentSet(guid_, sample->coherentSet);
        return rc;
    }
    decideFilters(matched, sample);
    for (size_t i = 0; i < matched->readers.size(); ++i) {
        LocalReader *r = matched->readers[i];
        const bool waits = reliable_ && matched->reliable[i] && r->limited();
        if (!answers_.empty() && answerLaterWrite(r, *sample, matched->senders[i], sample->sourceTimestamp, false)) {
            continue;
        }
        if (waits) setWaitingOn(r);
        if (r->deliver(sample, matched->senders[i], sample->sourceTimestamp, false, waits, config_.maxBlockingTime,
                       &closing_) == LocalReader::Delivered::kTimedOut) {
            rc = ZUV_RESULT_TIMEOUT;
        }
        if (waits) setWaitingOn(nullptr);
    }
    publishToWire(sample, wireCount, hold);
    if (sample->sequenceNumber > acknowledged_) {
        acknowledged_ = sample->sequenceNumber;
        history_->acknowledgeUpTo(acknowledgedLocked());
        acknowledgedChanged_.notify_all();
    }
    if (!history_->keepsSamples()) sampleRemoved(this, sample);
    return rc;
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
            end->writerWireGuid = wireGuid_;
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

// ---- Matched readers ----------------------------------------------------------------------

size_t LocalWriter::matchedReaderCount() const {
    std::lock_guard lock(mutex_);
    return matched_->readers.size() + remoteReaders_.size();
}

void LocalWriter::instanceStates(std::vector<InstanceState> *alive, std::vector<InstanceState> *disposed,
                                 std::vector<InstanceState> *unregistered) const {
    std::lock_guard lock(mutex_);
    history_->forEachInstance([&](const WriterHistory::Instance *i) {
        InstanceState state{i->key, i->lastSequenceNumber, ZUVNtpTime{}};
        if (i->tail != nullptr && i->tail->sample != nullptr) state.time = i->tail->sample->sourceTimestamp;
        std::vector<InstanceState> *list = !i->registered ? unregistered : i->disposed ? disposed : alive;
        list->push_back(state);
    });
}

std::vector<PRESGuid> LocalWriter::matchedReaders() const {
    std::lock_guard lock(mutex_);
    std::vector<PRESGuid> out;
    for (const LocalReader *r : matched_->readers) out.push_back(r->guid());
    out.insert(out.end(), remoteReaders_.begin(), remoteReaders_.end());
    return out;
}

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

void LocalWriter::attachReader(LocalReader *reader) {
    {
        std::lock_guard lock(mutex_);
        // A late joiner that asks for durability first gets what is kept.
        if (history_->keepsSamples() && reader->durability() >= kTransientLocal) {
            const ZUVNtpTime at = now();
            const int32_t queuedBefore = history_->sampleCount();
            // Samples still queued (or held) reach it by the queue.
            forEachKept(at, [&](SerializedSample *s) {
                if (s->sequenceNumber <= acknowledged_) replayTo(reader, s, at);
            });
            if (reliable_ && history_->sampleCount() != queuedBefore) queueCountChanged(queuedBefore);  // expired
            // Sets that ended before it matched are complete.
            reader->releaseEndedCoherentSets(guid_, coherentOpen_ ? coherentSet_ : 0);
        }
        filters_.readerMatched(reader);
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

void LocalWriter::detachReader(LocalReader *reader) {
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
    if (reset) {
        matchedStatus_.totalCountChange = 0;
        matchedStatus_.currentCountChange = 0;
        clearBitsLocked(PRES_STATUS_PUBLICATION_MATCHED);
    }
}

}  // namespace zuv::pres

namespace zuv::pres {

void LocalWriter::setPublicationMatchStatus(const PRESPublicationMatchStatus &status) {
    std::lock_guard<std::mutex> lock(statusMutex_);
    matchedStatus_ = status;
    if (status.totalCountChange != 0 || status.currentCountChange != 0) {
        setBitsLocked(PRES_STATUS_PUBLICATION_MATCHED);
    }
}

void LocalWriter::getCacheStatus(PRESDataWriterCacheStatus *status) {
    std::lock_guard lock(mutex_);
    if (plantedCacheAt_ == sequenceNumber_) {
        *status = plantedCache_;
        return;
    }
    PRESDataWriterCacheStatus s{};
    s.sampleCount = history_->sampleCount();
    history_->forEachInstance([&s](const WriterHistory::Instance *i) {
        if (!i->registered) {
            ++s.unregisteredInstanceCount;
        } else if (i->disposed) {
            ++s.disposedInstanceCount;
        } else {
            ++s.aliveInstanceCount;
        }
    });
    cacheSamplePeak_ = std::max<int64_t>(cacheSamplePeak_, s.sampleCount);
    cacheAlivePeak_ = std::max(cacheAlivePeak_, s.aliveInstanceCount);
    cacheDisposedPeak_ = std::max(cacheDisposedPeak_, s.disposedInstanceCount);
    cacheUnregisteredPeak_ = std::max(cacheUnregisteredPeak_, s.unregisteredInstanceCount);
    s.sampleCountPeak = cacheSamplePeak_;
    s.aliveInstanceCountPeak = cacheAlivePeak_;
    s.disposedInstanceCountPeak = cacheDisposedPeak_;
    s.unregisteredInstanceCountPeak = cacheUnregisteredPeak_;
    *status = s;
}

void LocalWriter::setCacheStatus(const PRESDataWriterCacheStatus &status) {
    std::lock_guard lock(mutex_);
    plantedCache_ = status;
    plantedCacheAt_ = sequenceNumber_;
}

void LocalWriter::getProtocolStatus(PRESDataWriterProtocolStatus *status, bool reset) {
    std::lock_guard lock(mutex_);
    PRESDataWriterProtocolStatus s = protocol_;
    // Sequence numbers the writer's history gives.
    const REDASequenceNumber unknown{-1, 0xffffffffu};
    s.firstAvailableSampleSequenceNumber = s.lastAvailableSampleSequenceNumber = unknown;
    s.firstUnacknowledgedSampleSequenceNumber = unknown;
    int64_t first = 0;
    int64_t last = 0;
    const int32_t queuedBefore = history_->sampleCount();
    forEachKept(now(), [&](SerializedSample *sample) {
        if (first == 0) first = sample->sequenceNumber;
        last = sample->sequenceNumber;
    });
    if (reliable_ && history_->sampleCount() != queuedBefore) queueCountChanged(queuedBefore);  // expired
    if (first != 0) {
        s.firstAvailableSampleSequenceNumber = toSequenceNumber(first);
        s.lastAvailableSampleSequenceNumber = toSequenceNumber(last);
    }
    if (acknowledgedLocked() < sequenceNumber_)
        s.firstUnacknowledgedSampleSequenceNumber = toSequenceNumber(acknowledgedLocked() + 1);
    s.firstAvailableSampleVirtualSequenceNumber = s.firstAvailableSampleSequenceNumber;
    s.lastAvailableSampleVirtualSequenceNumber = s.lastAvailableSampleSequenceNumber;
    s.firstUnacknowledgedSampleVirtualSequenceNumber = s.firstUnacknowledgedSampleSequenceNumber;
    s.firstUnelapsedKeepDurationSampleSequenceNumber = unknown;
    *status = s;
    if (reset) {
        protocol_.pushedSampleCountChange = 0;
        protocol_.pushedSampleBytesChange = 0;
        protocol_.filteredSampleCountChange = 0;
        protocol_.filteredSampleBytesChange = 0;
        protocol_.sentHeartbeatCountChange = 0;
        protocol_.sentHeartbeatBytesChange = 0;
        protocol_.pulledSampleCountChange = 0;
        protocol_.pulledSampleBytesChange = 0;
        protocol_.receivedAckCountChange = 0;
        protocol_.receivedAckBytesChange = 0;
        protocol_.receivedNackCountChange = 0;
        protocol_.receivedNackBytesChange = 0;
        protocol_.sentGapCountChange = 0;
        protocol_.sentGapBytesChange = 0;
        protocol_.rejectedSampleCountChange = 0;
    }
}

void LocalWriter::setProtocolStatus(const PRESDataWriterProtocolStatus &status) {
    std::lock_guard lock(mutex_);
    protocol_ = status;
}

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
    return std::any_of(remoteReaders_.begin(), remoteReaders_.end(), [&](const PRESGuid &g) { return g == reader; });
}

}  // namespace zuv::pres

namespace zuv::pres {

void LocalWriter::setLease(int32_t kind, const ZUVNtpTime &lease) {
    livelinessKind_ = kind;
    const bool manual = kind != 0 && !isInfinite(lease);
    lease_.setPeriod(manual ? std::max<int64_t>(toNanoseconds(lease), 1) : INT64_MAX);
}

bool LocalWriter::assertLiveliness() {
    if (!lease_.active()) return false;
    const bool idle = lease_.touch(KeyHash{});
    if (!alive_.exchange(true)) {
        // Alive again: its readers count it so.
        std::vector<LocalReader *> readers;
        {
            std::lock_guard lock(mutex_);
            readers = matched_->readers;
        }
        for (LocalReader *r : readers) r->notePeerLiveliness(guid_, +1, -1);
    }
    return idle;
}

int64_t LocalWriter::nextTimer() const { return std::min(LocalEndpoint::nextTimer(), lease_.earliest()); }

int64_t LocalWriter::runTimers(int64_t nowNs, uint32_t handleKind) {
    int64_t next = LocalEndpoint::nextTimer() <= nowNs ? checkDeadlines(nowNs, handleKind) : LocalEndpoint::nextTimer();
    if (lease_.earliest() <= nowNs) {
        int32_t missed = 0;
        KeyHash self{};
        lease_.check(nowNs, &missed, &self);
        if (missed > 0 && alive_.exchange(false)) {
            lease_.forget(KeyHash{});  // watched again from the next assertion
            // Readers first: whoever sees the writer's loss finds them told.
            std::vector<LocalReader *> readers;
            {
                std::lock_guard lock(mutex_);
                readers = matched_->readers;
            }
            for (LocalReader *r : readers) r->notePeerLiveliness(guid_, -1, +1);
            std::lock_guard<std::mutex> lock(statusMutex_);
            ++livelinessLost_.totalCount;
            ++livelinessLost_.totalCountChange;
            raiseLocked(PRES_STATUS_LIVELINESS_LOST);
        }
    }
    return std::min(next, lease_.earliest());
}

}  // namespace zuv::pres

// ---- Events with values -------------------------------------------------------------------

namespace zuv::pres {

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

void LocalWriter::noteApplicationAcknowledgment(const PRESInstanceHandle &reader, const SerializedSample &sample,
                                                const std::vector<uint8_t> *response) {
    noteApplicationAcknowledged(reader, fromSequenceNumber(sample.identity.sequenceNumber));
    if (!wants(PRES_STATUS_APPLICATION_ACKNOWLEDGMENT)) return;
    WriterEvent event;
    event.kind = PRES_STATUS_APPLICATION_ACKNOWLEDGMENT;
    event.subscription = reader;
    event.identity = sample.identity;
    try {
        event.cookie.assign(sample.cookie(), sample.cookie() + sample.cookieLength);
        if (response != nullptr) {
            event.validResponse = true;
            event.response = *response;
        }
    } catch (const std::bad_alloc &) {
        return;
    }
    post(std::move(event));
}

void LocalWriter::noteApplicationAcknowledged(const PRESInstanceHandle &reader, int64_t sequenceNumber) {
    constexpr size_t kRemembered = 4096;
    std::array<uint8_t, 16> key{};
    std::memcpy(key.data(), reader.keyHash, key.size());
    std::lock_guard<std::mutex> lock(eventsMutex_);
    try {
        std::vector<std::array<uint8_t, 16>> &readers = applicationAcknowledged_[sequenceNumber];
        if (std::find(readers.begin(), readers.end(), key) == readers.end()) readers.push_back(key);
    } catch (const std::bad_alloc &) {
        return;
    }
    if (applicationAcknowledged_.size() > kRemembered) applicationAcknowledged_.erase(applicationAcknowledged_.begin());
}

bool LocalWriter::isApplicationAcknowledged(int64_t sequenceNumber) {
    if (sequenceNumber < 1 || sequenceNumber > lastSequenceNumber()) return false;
    const std::vector<PRESGuid> readers = matchedReaders();
    std::lock_guard<std::mutex> lock(eventsMutex_);
    auto it = applicationAcknowledged_.find(sequenceNumber);
    for (const PRESGuid &r : readers) {
        const PRESInstanceHandle h = endpointHandle(r);
        if (it == applicationAcknowledged_.end()) return false;
        const bool acknowledged = std::any_of(it->second.begin(), it->second.end(), [&](const auto &key) {
            return std::memcmp(key.data(), h.keyHash, key.size()) == 0;
        });
        if (!acknowledged) return false;
    }
    return true;
}

void LocalWriter::post(WriterEvent &&event) {
    const uint32_t kind = event.kind;
    {
        std::lock_guard<std::mutex> lock(eventsMutex_);
        try {
            events_.push_back(std::move(event));
        } catch (const std::bad_alloc &) {
            return;
        }
        if ((eventKindsPending_ & kind) != 0) return;  // the listener thread was told already
        eventKindsPending_ |= kind;
    }
    tellNotifier(kind);
}

void LocalWriter::takeEvents(uint32_t mask, std::deque<WriterEvent> *out) {
    std::lock_guard<std::mutex> lock(eventsMutex_);
    if ((eventKindsPending_ & mask) == 0) return;
    if ((eventKindsPending_ & ~mask) == 0) {
        out->swap(events_);
        events_.clear();
    } else {
        std::deque<WriterEvent> kept;
        for (WriterEvent &e : events_) ((e.kind & mask) != 0 ? *out : kept).push_back(std::move(e));
        events_.swap(kept);
    }
    eventKindsPending_ &= ~mask;
}

void LocalWriter::queueCountChanged(int32_t before) {
    const int32_t after = history_->sampleCount();
    queuePeak_ = std::max(queuePeak_, after);
    const int32_t full = history_->config().maxSamples;
    const int32_t high = config_.highWatermark;
    const int32_t low = config_.lowWatermark;
    int32_t crossed[PRES_RELIABLE_CACHE_EVENT_COUNT];
    int n = 0;
    if (after == 0 && before > 0) crossed[n++] = PRES_RELIABLE_CACHE_EVENT_EMPTY;
    if (full >= 0 && after >= full && before < full) crossed[n++] = PRES_RELIABLE_CACHE_EVENT_FULL;
    if (!aboveHighWatermark_ && after >= high && before < high) {
        aboveHighWatermark_ = true;
        crossed[n++] = PRES_RELIABLE_CACHE_EVENT_HIGH_WATERMARK;
    } else if (aboveHighWatermark_ && after <= low && before > low) {
        aboveHighWatermark_ = false;
        crossed[n++] = PRES_RELIABLE_CACHE_EVENT_LOW_WATERMARK;
    }
    if (n == 0) return;
    std::lock_guard<std::mutex> lock(statusMutex_);
    for (int i = 0; i < n; ++i) {
        ++reliableQueue_.event[crossed[i]].totalCount;
        ++reliableQueue_.event[crossed[i]].totalCountChange;
        reliableQueue_.lastEventKind = crossed[i];
    }
    raiseLocked(PRES_STATUS_RELIABLE_WRITER_CACHE_CHANGED);
}

void LocalWriter::getReliableQueueStatus(PRESPublicationReliableQueueStatus *status, bool reset) {
    std::lock_guard lock(mutex_);
    getReliableQueue(status, reset);
    if (plantedQueueAt_ == sequenceNumber_) return;  // a planted status stands until the next write
    status->queueSampleCount = history_->sampleCount();
    status->queueSampleCountPeak = queuePeak_;
    status->queueCumulativeCount = queueCumulative_;
}

void LocalWriter::setReliableQueueStatus(const PRESPublicationReliableQueueStatus &status) {
    std::lock_guard lock(mutex_);
    setReliableQueue(status);
    plantedQueueAt_ = sequenceNumber_;
}

}  // namespace zuv::pres
