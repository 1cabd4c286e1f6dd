// Reads, takes and loans of the reader cache.
#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "pres/reader_cache.h"

namespace zuv::pres {

namespace {

int32_t generationOf(int32_t disposed, int32_t noWriters) { return disposed + noWriters; }

}  // namespace

void ReaderCache::fillInfo(PRESSampleInfo *info, const Node *node, uint8_t viewState) const {
    const Instance *instance = node->instance;
    const SerializedSample *s = node->sample;
    if (s == nullptr) {
        // A state change the cache noticed itself (a writer went away).
        *info = PRES_SAMPLE_INFO_DEFAULT;
        info->receptionTimestamp = infoTime(node->receptionTime);
        info->sourceTimestamp = info->receptionTimestamp;
    } else {
        // Every member is written (this runs once per sample read).
        info->sourceTimestamp = s->sourceInfoTime();
        info->publicationHandle.length = 16;
        info->publicationHandle.isValid = 1;
        std::memcpy(info->publicationHandle.keyHash, s->writerWireGuid().value, 16);
        info->receptionTimestamp =
            node->receptionTime == s->sourceTimestamp ? info->sourceTimestamp : infoTime(node->receptionTime);
        info->publicationSequenceNumber = toSequenceNumber(s->sequenceNumber);
        info->originalPublicationGuid = s->virtualWireGuid();
        info->originalPublicationSequenceNumber = info->publicationSequenceNumber;
        const PRESSampleIdentity identity = s->identity();
        info->sampleIdentityGuid = octetGuid(identity.writerGuid);
        info->sampleIdentitySequenceNumber = identity.sequenceNumber;
        const SampleRelationValues &related = s->related();
        info->relatedIdentityGuid = related.relatedIdentity.writerGuid;
        info->relatedIdentitySequenceNumber = related.relatedIdentity.sequenceNumber;
        info->flag = s->flag;
        info->sourceGuid = related.sourceGuid;
        info->relatedSourceGuid = related.relatedSourceGuid;
        info->relatedReaderGuid = related.relatedReaderGuid;
        info->topicQueryGuid = related.topicQueryGuid;
        info->extension.extraValue1 = related.extraValue1;
        info->extension.extraValue2 = related.extraValue2;
        info->extension.priority = s->priority;
        info->extension.encapsulationId = s->encapsulationId;
        info->extension.reserved = 0;
        PRESCoherentSetInfo &set = info->extension.coherentSet;
        if (s->coherentSet != 0) {
            set.guid = s->coherentGroup;
            set.sequenceNumber1 = toSequenceNumber(s->coherentSet);
            set.sequenceNumber2 = toSequenceNumber(s->groupCoherentSet);
            set.value = node->incompleteSet ? 1u : 0u;
        } else {
            set = PRESCoherentSetInfo{};
        }
    }
    info->sampleState = node->sampleState;
    info->viewState = viewState;
    info->instanceState = instance->instanceState;
    std::memcpy(info->instanceHandle.keyHash, instance->key.value, 16);
    info->instanceHandle.length = 16;
    info->instanceHandle.isValid = config_.handleKind;
    info->disposedGenerationCount = node->disposedGeneration;
    info->noWritersGenerationCount = node->noWritersGeneration;
    info->sampleRank = 0;
    info->generationRank = 0;
    info->absoluteGenerationRank = 0;
    info->validData = node->valid ? 1 : 0;
    info->receptionSequenceNumber = toSequenceNumber(node->receptionSequence);
}

bool ReaderCache::inStates(uint32_t sampleStates, uint32_t viewStates, uint32_t instanceStates,
                           const Node *node) const {
    const Instance *instance = node->instance;
    return (node->sampleState & sampleStates) != 0 && (instance->viewState & viewStates) != 0 &&
           (instance->instanceState & instanceStates) != 0;
}

bool ReaderCache::selects(const ConditionSelection &selection, const Node *node) const {
    if (!inStates(selection.sampleStates, selection.viewStates, selection.instanceStates, node)) return false;
    if (selection.accept == nullptr) return true;
    PRESSampleInfo info;
    fillInfo(&info, node, node->instance->viewState);
    if (node->sample == nullptr) return false;
    // A protected sample already opened for a loan is not opened again.
    const SerializedSample *clear = node->opened != nullptr ? node->opened
                                    : node->sealed          ? clearFormOf(*node->sample)
                                                            : node->sample;
    return clear != nullptr && selection.accept(selection.acceptContext, info, *clear);
}

bool ReaderCache::anySelected(const ConditionSelection &selection) const {
    for (const Node *n = head_; n != nullptr; n = n->next) {
        if (selects(selection, n)) return true;
    }
    return false;
}

void ReaderCache::sortInstances() {
    if (sortedValid_) return;
    sorted_.clear();
    instances_.forEach([this](Instance *i) {
        if (!i->placeholder) sorted_.push_back(i);
    });
    std::sort(sorted_.begin(), sorted_.end(), [](const Instance *a, const Instance *b) { return a->key < b->key; });
    sortedValid_ = true;
}

void *ReaderCache::getNative() {
    if (freeNatives_.empty()) {
        void *s = type_.createSample(type_.context);
        if (s == nullptr) return nullptr;
        try {
            allNatives_.push_back(s);
            // Returns never allocate.
            freeNatives_.reserve(allNatives_.size());
        } catch (const std::bad_alloc &) {
            type_.destroySample(type_.context, s);
            return nullptr;
        }
        return s;
    }
    void *s = freeNatives_.back();
    freeNatives_.pop_back();
    return s;
}

// One read or take: a loan from the free list, the samples the request
// selects picked into it (with their native forms when the road needs
// them), their information filled and the samples marked read or taken.
//
// Its steps are inlined into it (one take is one call).
[[gnu::flatten]] int ReaderCache::readOrTake(const PRESReadRequest &request, const ZUVNtpTime &now, Loan **out,
                                             const ConditionSelection *condition) {
    *out = nullptr;
    collectGarbage();
    if (nextExpiry_ <= now || nextPurge_ <= now) purge(now);
    if (request.maxSamples == 0) return ZUV_RESULT_OK;
    Loan *loan = reuseLoan();
    if (loan == nullptr) return ZUV_RESULT_OUT_OF_RESOURCES;
    // Without natives to make the pick is what can be read.
    int rc = needsNatives(request) ? pickReadable(request, condition, loan) : pick(request, condition, loan);
    if (rc == ZUV_RESULT_OK && !loan->nodes_.empty()) rc = openLoan(request, loan);
    if (rc != ZUV_RESULT_OK || loan->nodes_.empty()) {
        giveBack(loan);
        return rc;
    }
    fillInfos(loan);
    markAccessed(request, loan);
    if (request.lend != 0) {
        lendNatives(loan);
    } else if (infoTargetOf(request) == nullptr) {
        // A copy made in the same call never hands its slots out.
        for (size_t k = 0; k < loan->nodes_.size(); ++k) loan->sampleSlots_[k] = loan->nodes_[k];
    }
    *out = loan;
    return ZUV_RESULT_OK;
}

// The picked samples, with their native forms when the road needs them.
// Samples that cannot be read have left the cache: when they were all the
// pick held, it is made again from what is left (an instance asked for
// that went with them has nothing more to give).
int ReaderCache::pickReadable(const PRESReadRequest &request, const ConditionSelection *condition, Loan *loan) {
    bool dropped = false;
    for (;;) {
        const int rc = pick(request, condition, loan);
        if (rc == ZUV_RESULT_BAD_PARAMETER && dropped) return ZUV_RESULT_OK;
        if (rc != ZUV_RESULT_OK || loan->nodes_.empty() || !needsNatives(request)) return rc;
        const size_t removed = prepareNatives(request, loan);
        if (!loan->nodes_.empty() || removed == 0) return ZUV_RESULT_OK;
        dropped = true;
    }
}

Loan *ReaderCache::reuseLoan() {
    Loan *loan = freeLoans_;
    if (loan != nullptr) {
        freeLoans_ = loan->nextFree;
        return loan;
    }
    loan = new (std::nothrow) Loan();
    if (loan == nullptr) return nullptr;
    try {
        allLoans_.push_back(loan);
    } catch (const std::bad_alloc &) {
        delete loan;
        return nullptr;
    }
    return loan;
}

void ReaderCache::giveBack(Loan *loan) {
    loan->nextFree = freeLoans_;
    freeLoans_ = loan;
}

// The nodes the request selects, in the loan's node list: of one instance,
// of the first instance after one in handle order that has any, or of the
// whole cache in reception order.
int ReaderCache::pick(const PRESReadRequest &request, const ConditionSelection *condition, Loan *loan) {
    std::vector<void *> &picked = loan->nodes_;
    picked.clear();
    const size_t limit = request.maxSamples < 0 ? SIZE_MAX : size_t(request.maxSamples);
    // Inlined at each use: one sample taken is most of this function's work.
    auto scan = [&](Node * first, bool byInstance) __attribute__((always_inline)) {
        for (Node *n = first; n != nullptr && picked.size() < limit; n = byInstance ? n->instanceNext : n->next) {
            if (selects(request, condition, n)) picked.push_back(n);
        }
    };
    try {
        if (request.scope == PRES_READ_SCOPE_INSTANCE) {
            if (request.instance == nullptr) return ZUV_RESULT_BAD_PARAMETER;
            const KeyHash key = keyHashOf(*request.instance);
            Instance *instance = findInstance(config_.keyed ? key : KeyHash{});
            if (instance == nullptr || !(key == instance->key)) return ZUV_RESULT_BAD_PARAMETER;
            scan(instance->head, true);
        } else if (request.scope == PRES_READ_SCOPE_NEXT_INSTANCE) {
            sortInstances();
            auto it = sorted_.begin();
            // A null or nil previous handle: from the first instance.
            if (request.instance != nullptr && request.instance->isValid != 0) {
                it = std::upper_bound(sorted_.begin(), sorted_.end(), keyHashOf(*request.instance),
                                      [](const KeyHash &k, const Instance *i) { return k < i->key; });
            }
            for (; it != sorted_.end() && picked.empty(); ++it) scan((*it)->head, true);
        } else {
            scan(head_, false);
        }
    } catch (const std::bad_alloc &) {
        picked.clear();
        return ZUV_RESULT_OUT_OF_RESOURCES;
    }
    return ZUV_RESULT_OK;
}

// Room for the picked samples' slots and information; the loan is open.
int ReaderCache::openLoan(const PRESReadRequest &request, Loan *loan) {
    const size_t count = loan->nodes_.size();
    PRESSampleInfo *infoTarget = infoTargetOf(request);
    try {
        if (request.lend != 0 || infoTarget == nullptr) loan->sampleSlots_.resize(count);
        if (infoTarget == nullptr) {
            loan->infoStorage_.resize(count);
            loan->infoPointers_.resize(count);
        }
        loan->previouslyNotRead_.clear();
        loan->previousViews_.clear();
        if (!request.take) loan->previouslyNotRead_.reserve(count);
    } catch (const std::bad_alloc &) {
        loan->nodes_.clear();
        return ZUV_RESULT_OUT_OF_RESOURCES;
    }
    ++openLoans_;
    loan->owner_ = this;
    loan->take_ = request.take != 0;
    loan->lend_ = request.lend != 0;
    loan->count_ = int32_t(count);
    loan->infoBase_ = infoTarget != nullptr ? infoTarget : loan->infoStorage_.data();
    return ZUV_RESULT_OK;
}

// Each picked sample's instance counts the samples picked of it and the
// generation of the last one (the ranks come from them).
void ReaderCache::tallyInstances(const std::vector<void *> &picked) {
    const int64_t readId = ++readSequence_;
    for (void *p : picked) {
        Node *n = static_cast<Node *>(p);
        Instance *i = n->instance;
        if (i->scratchRead != readId) {
            i->scratchRead = readId;
            i->scratchCount = 0;
        }
        ++i->scratchCount;
        i->scratchLastGeneration = generationOf(n->disposedGeneration, n->noWritersGeneration);
    }
}

// Each picked sample's information, with its ranks: how many samples of
// the same instance follow in the collection, and generation differences
// to the collection's and the instance's most recent sample.
void ReaderCache::fillInfos(Loan *loan) {
    const std::vector<void *> &picked = loan->nodes_;
    // A sample picked alone is the last of its instance: both its ranks
    // are zero without a tally.
    const bool alone = picked.size() == 1;
    if (!alone) tallyInstances(picked);
    const bool own = loan->infoBase_ == loan->infoStorage_.data();
    for (size_t k = 0; k < picked.size(); ++k) {
        Node *n = static_cast<Node *>(picked[k]);
        Instance *i = n->instance;
        PRESSampleInfo *info = &loan->infoBase_[k];
        if (own) loan->infoPointers_[k] = info;
        fillInfo(info, n, i->viewState);
        const int32_t generation = generationOf(n->disposedGeneration, n->noWritersGeneration);
        info->sampleRank = alone ? 0 : --i->scratchCount;
        info->generationRank = alone ? 0 : i->scratchLastGeneration - generation;
        info->absoluteGenerationRank = generationOf(i->disposedGeneration, i->noWritersGeneration) - generation;
    }
}

// The instances have been seen; the samples are read, or taken out of
// the cache (instances left empty may go).
void ReaderCache::markAccessed(const PRESReadRequest &request, Loan *loan) {
    const std::vector<void *> &picked = loan->nodes_;
    for (void *p : picked) {
        Node *n = static_cast<Node *>(p);
        Instance *i = n->instance;
        if (i->viewState == PRES_NEW_VIEW_STATE) {
            loan->previousViews_.emplace_back(i, PRES_NEW_VIEW_STATE);
            i->viewState = PRES_NOT_NEW_VIEW_STATE;
        }
        if (request.take != 0) {
            unlink(n);
            // Its last sample gone (none of it is left to pick): the loan
            // is open, so the instance can only be marked to go.
            if (i->samples == 0) maybeReclaim(i);
        } else {
            loan->previouslyNotRead_.push_back(n->sampleState == PRES_NOT_READ_SAMPLE_STATE);
            n->sampleState = PRES_READ_SAMPLE_STATE;
        }
    }
    if (request.take == 0) return;
    // A copy made in the same call is finished under the same lock, and
    // hinted then; until then the hint can only say too much room is
    // taken, which costs a writer a reservation and never a lost sample.
    if (infoTargetOf(request) == nullptr) updateHint();
}

// The native form of a record, deserialized once (later readers of the
// same record share it).
ReaderCache::NativeOutcome ReaderCache::prepareNative(Node *n) {
    if (n->native != nullptr) return NativeOutcome::kReady;
    if (type_.deserializeKept != nullptr && keepsFormOf(n->sample)) return keepForm(n);
    void *native = getNative();
    if (native == nullptr) return NativeOutcome::kNoMemory;
    if (!deserializeSample(native, n->sample)) {
        freeNatives_.push_back(native);
        return NativeOutcome::kUnreadable;
    }
    n->native = native;
    return NativeOutcome::kReady;
}

// Each picked sample's native form (information-only samples lend the
// blank one).  A sample that cannot be read leaves the pick and the
// cache, counted lost once; one without memory for its form stays in the
// cache for a later access.  The count of samples that left the cache.
size_t ReaderCache::prepareNatives(const PRESReadRequest &request, Loan *loan) {
    std::vector<void *> &picked = loan->nodes_;
    size_t kept = 0;
    size_t removed = 0;
    for (void *p : picked) {
        Node *n = static_cast<Node *>(p);
        NativeOutcome outcome = NativeOutcome::kReady;
        if (!n->valid) {
            if (request.lend != 0 && blankNative_ == nullptr) blankNative_ = type_.createSample(type_.context);
            if (request.lend != 0 && blankNative_ == nullptr) outcome = NativeOutcome::kNoMemory;
        } else {
            outcome = prepareNative(n);
        }
        if (outcome == NativeOutcome::kReady) {
            picked[kept++] = n;
        } else if (outcome == NativeOutcome::kUnreadable) {
            dropUnreadable(n);
            ++removed;
        }
    }
    picked.resize(kept);
    if (removed != 0) updateHint();
    return removed;
}

// Out of the cache as a take would leave it (the instance may go), and
// counted lost as a sample that cannot be deserialized.
void ReaderCache::dropUnreadable(Node *n) {
    Instance *instance = n->instance;
    unlink(n);
    dispose(n);
    if (instance->samples == 0) maybeReclaim(instance);
    ++lost_.totalCount;
    ++lost_.totalCountChange;
    lost_.lastReason = PRES_SAMPLE_LOST_BY_DESERIALIZATION_FAILURE;
    statusChanges_ |= PRES_STATUS_SAMPLE_LOST;
}

// Lend: the loan's slots are the samples' native forms, made when they
// were picked.
void ReaderCache::lendNatives(Loan *loan) {
    for (size_t k = 0; k < loan->nodes_.size(); ++k) {
        const Node *n = static_cast<const Node *>(loan->nodes_[k]);
        loan->sampleSlots_[k] = n->valid ? n->native : blankNative_;
    }
}

Loan *ReaderCache::loanOf(void **samples) {
    if (samples == nullptr) return nullptr;
    for (Loan *l : allLoans_) {
        if (l->owner_ == this && l->count_ > 0 && l->sampleSlots_.data() == samples) return l;
    }
    return nullptr;
}

// Into the caller's sample: copied from a native the cache was given, or
// from the opened form of a protected sample, else deserialized.
bool ReaderCache::copyNode(const Node *n, void *target) {
    if (n->ownsNative) return type_.copySample != nullptr && type_.copySample(type_.context, target, n->native);
    if (n->sealed && n->native != nullptr && type_.copySample != nullptr &&
        type_.copySample(type_.context, target, n->native)) {
        return true;
    }
    return deserializeSample(target, n->sample);
}

bool ReaderCache::keepsFormOf(const SerializedSample *s) const {
    // A form that lends the octets is made of clear ones that stay until
    // the node goes, after the form came back: the sample's own, or those
    // a protected sample opened into.
    return !type_.keptFormLends || s->size >= kLentFormFrom;
}

// A sample of the type's own holding the serialized form (opened first
// when protected).
ReaderCache::NativeOutcome ReaderCache::keepForm(Node *n) {
    const SerializedSample *s = n->sample;
    void *kept = nullptr;
    if (!isProtected(*s)) {
        kept = type_.deserializeKept(type_.context, s->data(), s->size);
    } else if (type_.keptFormLends) {
        return keepOpenedForm(n);
    } else {
        thread_local std::vector<uint8_t> opened;
        if (payloadCrypto_->open(s->writerGuid, s->data(), s->size, opened)) {
            kept = type_.deserializeKept(type_.context, opened.data(), uint32_t(opened.size()));
        }
    }
    if (kept == nullptr) return NativeOutcome::kUnreadable;
    n->native = kept;
    n->keptNative = true;
    return NativeOutcome::kReady;
}

// The protected sample opened into a buffer the record holds (with the
// sample's write fields, so conditions read it as it is), and the kept
// form lending those octets: the opened sample is not copied again.
ReaderCache::NativeOutcome ReaderCache::keepOpenedForm(Node *n) {
    const SerializedSample *s = n->sample;
    if (openedPool_ == nullptr) openedPool_ = new (std::nothrow) SamplePool();
    SerializedSample *opened = openedPool_ != nullptr ? openedPool_->get(s->size) : nullptr;
    if (opened == nullptr) return NativeOutcome::kNoMemory;
    uint32_t written = 0;
    void *kept = nullptr;
    if (payloadCrypto_->openInto(s->writerGuid, s->data(), s->size, opened->data(), &written)) {
        opened->copyWriteFieldsFrom(*s);
        opened->size = written;
        kept = type_.deserializeKept(type_.context, opened->data(), written);
    }
    if (kept == nullptr) {
        opened->release();
        return NativeOutcome::kUnreadable;
    }
    n->opened = opened;
    n->native = kept;
    n->keptNative = true;
    return NativeOutcome::kReady;
}

bool ReaderCache::deserializeSealed(void *target, const SerializedSample *s) {
    // Copies out run outside the owner's lock, on several threads at once:
    // each opens into a buffer of its own (kept, so warm threads allocate
    // nothing per sample).
    thread_local std::vector<uint8_t> opened;
    if (!payloadCrypto_->open(s->writerGuid, s->data(), s->size, opened)) return false;
    return type_.deserialize(type_.context, target, opened.data(), uint32_t(opened.size()));
}

const SerializedSample *ReaderCache::clearFormOf(const SerializedSample &s) const {
    // Filters run under the owner's lock, conditions also from threads
    // that only test them: each thread opens into scratch of its own,
    // kept so warm threads allocate nothing per sample.  The record is
    // built in 8-octet words, its payload right after it.
    thread_local std::vector<uint8_t> opened;
    thread_local std::vector<uint64_t> words;
    if (!payloadCrypto_->open(s.writerGuid, s.data(), s.size, opened)) return nullptr;
    words.resize((sizeof(SerializedSample) + opened.size() + 7) / 8);
    auto *clear = new (words.data()) SerializedSample();
    clear->borrowWriteFieldsFrom(s);
    clear->size = uint32_t(opened.size());
    clear->capacity = clear->size;
    if (!opened.empty()) std::memcpy(clear->data(), opened.data(), opened.size());
    return clear;
}

[[gnu::flatten]] bool ReaderCache::copyOut(Loan *loan, void *buffer, size_t stride) {
    bool ok = true;
    char *dst = static_cast<char *>(buffer);
    for (int32_t k = 0; k < loan->count_; ++k) {
        const Node *n = static_cast<const Node *>(loan->nodes_[size_t(k)]);
        if (!n->valid) continue;
        if (!copyNode(n, dst + size_t(k) * stride)) ok = false;
    }
    return ok;
}

bool ReaderCache::copyOut(Loan *loan, void *const *samples) {
    bool ok = true;
    for (int32_t k = 0; k < loan->count_; ++k) {
        const Node *n = static_cast<const Node *>(loan->nodes_[size_t(k)]);
        if (!n->valid) continue;
        if (!copyNode(n, samples[k])) ok = false;
    }
    return ok;
}

void ReaderCache::finish(Loan *loan, bool completed) {
    if (!completed) {
        if (loan->take_) {
            undoTake(loan);
        } else {
            undoRead(loan);
        }
    }
    --openLoans_;
    if (completed && loan->take_) {
        // Taken records go now, or with the last open loan (another may
        // still show them).
        for (void *p : loan->nodes_) dispose(static_cast<Node *>(p));
    }
    loan->count_ = 0;
    loan->nodes_.clear();
    loan->nextFree = freeLoans_;
    freeLoans_ = loan;
    collectGarbage();
    updateHint();
}

void ReaderCache::undoTake(Loan *loan) {
    for (void *p : loan->nodes_) {
        Node *node = static_cast<Node *>(p);
        Instance *instance = node->instance;
        // Back where it was in reception order, in the cache and in its
        // instance.
        Node *after = tail_;
        while (after != nullptr && after->receptionSequence > node->receptionSequence) after = after->prev;
        node->prev = after;
        node->next = after != nullptr ? after->next : head_;
        (node->next != nullptr ? node->next->prev : tail_) = node;
        (after != nullptr ? after->next : head_) = node;
        Node *instanceAfter = instance->tail;
        while (instanceAfter != nullptr && instanceAfter->receptionSequence > node->receptionSequence) {
            instanceAfter = instanceAfter->instancePrev;
        }
        node->instancePrev = instanceAfter;
        node->instanceNext = instanceAfter != nullptr ? instanceAfter->instanceNext : instance->head;
        (node->instanceNext != nullptr ? node->instanceNext->instancePrev : instance->tail) = node;
        (instanceAfter != nullptr ? instanceAfter->instanceNext : instance->head) = node;
        node->inCache = true;
        ++instance->samples;
        ++sampleCount_;
        if (sampleCount_ == 1) updateIdleHint();
        touch(instance);
    }
    // Depth holds: the oldest go when more came meanwhile.
    if (config_.historyKind == kKeepLast) {
        for (void *p : loan->nodes_) {
            Instance *instance = static_cast<Node *>(p)->instance;
            while (instance->samples > config_.historyDepth) {
                Node *oldest = instance->head;
                unlink(oldest);
                dispose(oldest);
            }
        }
    }
    for (const auto &v : loan->previousViews_) static_cast<Instance *>(v.first)->viewState = v.second;
    statusChanges_ |= PRES_STATUS_DATA_AVAILABLE;
}

void ReaderCache::undoRead(Loan *loan) {
    for (size_t k = 0; k < loan->nodes_.size(); ++k) {
        Node *node = static_cast<Node *>(loan->nodes_[k]);
        if (loan->previouslyNotRead_[k] && node->inCache) node->sampleState = PRES_NOT_READ_SAMPLE_STATE;
    }
    for (const auto &v : loan->previousViews_) static_cast<Instance *>(v.first)->viewState = v.second;
}

size_t ReaderCache::instanceCount() {
    collectGarbage();
    size_t n = 0;
    instances_.forEach([&n](const Instance *i) { n += i->placeholder ? 0 : 1; });
    return n;
}

PRESInstanceHandle ReaderCache::lookupInstance(const KeyHash &key) {
    const Instance *i = findInstance(config_.keyed ? key : KeyHash{});
    return i != nullptr ? handleOf(i->key, config_.handleKind) : nilHandle();
}

int ReaderCache::getKey(void *keyHolder, const KeyHash &key) {
    const Instance *i = findInstance(config_.keyed ? key : KeyHash{});
    if (i == nullptr) return ZUV_RESULT_BAD_PARAMETER;
    const SerializedSample *k = i->keySample;
    if (k == nullptr || type_.deserializeKey == nullptr) return ZUV_RESULT_ERROR;
    return type_.deserializeKey(type_.context, keyHolder, k->data(), k->size, k->keyOnly) ? ZUV_RESULT_OK
                                                                                          : ZUV_RESULT_ERROR;
}

void ReaderCache::getSampleLostStatus(PRESSampleLostStatus *status, bool reset) {
    *status = lost_;
    if (reset) lost_.totalCountChange = 0;
}

void ReaderCache::getSampleRejectedStatus(PRESSampleRejectedStatus *status, bool reset) {
    *status = rejected_;
    if (reset) rejected_.totalCountChange = 0;
}

void ReaderCache::getCacheStatus(PRESDataReaderCacheStatus *status) {
    *status = cacheStatus_;
    status->sampleCount = sampleCount_;
    status->aliveInstanceCount = aliveInstances_;
    status->disposedInstanceCount = disposedInstances_;
    status->noWritersInstanceCount = noWritersInstances_;
}

}  // namespace zuv::pres
