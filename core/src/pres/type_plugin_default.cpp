// The default participant and endpoint data of type plug-ins: sample and
// key pools made by the plug-in's functions, the temporary sample, the
// key-hash stream and the writer's buffers.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "qolvcore/cdr_compliance.h"
#include "qolvcore/cdr_md5.h"
#include "qolvcore/osapi.h"
#include "qolvcore/osapi_spin_lock.h"
#include "qolvcore/pres_type_plugin.h"
#include "qolvcore/reda_pool.h"

// Samples (or keys) of one endpoint: made by the plug-in's function, kept
// on a free list when returned, at most max of them out or kept (-1:
// unlimited).
struct PRESTypePluginSampleStore {
    // The store keeps its own copies of the functions and their parameters, so whatever the
    // parameters point to must outlive the store, whose destructor still calls destroy.
    PRESTypePluginDefaultEndpointDataCreateSampleFunction create = nullptr;
    void *createParam = nullptr;
    PRESTypePluginDefaultEndpointDataDestroySampleFunction destroy = nullptr;
    void *destroyParam = nullptr;
    int32_t max = -1;

    // Guards free and made together. The plug-in's functions are called after it is released, so a
    // slow create or destroy never makes other threads spin.
    zuv::osapi::SpinLock mutex;  // held for a free list's push or pop
    std::vector<void *> free;
    // Samples out plus samples on the free list; this sum is what max limits. Taking from or
    // returning to the list leaves it unchanged, and only making or destroying a sample moves it.
    int32_t made = 0;

    // Calls the plug-in without touching made, which callers adjust themselves. Null stands both
    // for a missing create function and for one that failed.
    void *make() {
        void *sample = nullptr;
        if (create == nullptr || !create(&sample, createParam)) return nullptr;
        return sample;
    }
    void unmake(void *sample) {
        if (destroy != nullptr) destroy(&sample, destroyParam);
    }

    // Makes count samples at once; false when one cannot be made.
    bool prefill(int32_t count) {
        // Room for the whole count is reserved first, so the push_back calls below cannot throw
        // and lose a sample just made.
        try {
            free.reserve(size_t(std::max(count, 0)));
        } catch (const std::bad_alloc &) {
            return false;
        }
        // The limit wins over the count asked for: with count 10 and max 4 the loop ends after 4
        // samples and still reports success. No lock is taken, so this must run before the store
        // is shared between threads.
        for (int32_t i = 0; i < count && (max < 0 || made < max); ++i) {
            void *s = make();
            // Samples made so far stay on the free list, where the destructor finds them.
            if (s == nullptr) return false;
            free.push_back(s);
            ++made;
        }
        return true;
    }

    // Takes a kept sample first and makes one only when the list is empty. Null means that the
    // limit is reached or the plug-in's function failed. With max 2 and both samples out, a third
    // call gets null until put returns one.
    void *get() {
        {
            std::lock_guard<zuv::osapi::SpinLock> lock(mutex);
            if (!free.empty()) {
                // The sample returned last goes out first, and it keeps the content it was
                // returned with, since nothing here resets it.
                void *s = free.back();
                free.pop_back();
                return s;
            }
            if (max >= 0 && made >= max) return nullptr;
            // The place is claimed under the lock, before the sample exists. Otherwise two threads
            // could both see made one below max and together exceed it while making their samples
            // outside the lock.
            ++made;
        }
        void *s = make();
        if (s == nullptr) {
            std::lock_guard<zuv::osapi::SpinLock> lock(mutex);
            // Gives back the claimed place; without this each failed creation would lower the
            // usable limit by one for good.
            --made;
        }
        return s;
    }

    // Keeps the sample for the next get. It must have come from this store's get, because made
    // already counts it: a foreign sample would let more samples exist than max allows.
    void put(void *sample) {
        if (sample == nullptr) return;
        std::unique_lock<zuv::osapi::SpinLock> lock(mutex);
        try {
            free.push_back(sample);
            return;
        } catch (const std::bad_alloc &) {
            // The list could not grow, so the sample leaves the store altogether. Its place is
            // freed under the lock and the sample is destroyed after unlocking.
            --made;
        }
        lock.unlock();
        unmake(sample);
    }

    // Destroys kept samples only. A sample still out is unknown here, so it has to come back
    // before the store is deleted.
    ~PRESTypePluginSampleStore() {
        for (void *s : free) unmake(s);
    }
};

namespace {

using Participant = PRESTypePluginDefaultParticipantData;
using Endpoint = PRESTypePluginDefaultEndpointData;

// The key-hash stream's buffer never exceeds this: a longer key is
// serialized into a buffer of its own.
constexpr uint32_t kMaxMd5Buffer = 1024;
// Writer pools hold buffers up to this size; larger samples get their own.
constexpr uint32_t kMaxPooledBuffer = 64 * 1024;

// A plain cast with no check of its own: null stays null, and the functions below test the result.
Endpoint *endpointOf(PRESTypePluginEndpointData data) { return static_cast<Endpoint *>(data); }

// Sets up an empty store without calling the plug-in; prefill or the first get makes the samples.
// The caller owns the result, which is null when memory runs out.
PRESTypePluginSampleStore *newStore(PRESTypePluginDefaultEndpointDataCreateSampleFunction create, void *createParam,
                                    PRESTypePluginDefaultEndpointDataDestroySampleFunction destroy, void *destroyParam,
                                    int32_t max) {
    auto *store = new (std::nothrow) PRESTypePluginSampleStore();
    if (store == nullptr) return nullptr;
    store->create = create;
    store->createParam = createParam;
    store->destroy = destroy;
    store->destroyParam = destroyParam;
    store->max = max;
    return store;
}

}  // namespace

extern "C" {

// Folds a null info and any negative count into -1, the store's mark for no limit. Zero is kept as
// it is, and a store with max 0 hands out nothing.
int32_t PRESTypePluginEndpointInfo_getMaxSamples(const PRESTypePluginEndpointInfo *info) {
    if (info == nullptr || info->maxSampleCount < 0) return -1;
    return info->maxSampleCount;
}

// ---- Participant data ---------------------------------------------------------------

PRESTypePluginParticipantData PRESTypePluginDefaultParticipantData_new(const PRESTypePluginParticipantInfo *info) {
    Participant *p = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&p, struct PRESTypePluginDefaultParticipantData)) return nullptr;
    if (info != nullptr) p->participantInfo = *info;
    return p;
}

// Endpoint data keeps a pointer to its participant data and to the interpreter part inside it, so
// endpoints have to be deleted first.
void PRESTypePluginDefaultParticipantData_delete(PRESTypePluginParticipantData participantData) {
    ZUVOsapiHeap_freeStructure(participantData);
}

// ---- Endpoint data ------------------------------------------------------------------

PRESTypePluginEndpointData PRESTypePluginDefaultEndpointData_newWithNotification(
    PRESTypePluginParticipantData participantData, const PRESTypePluginEndpointInfo *info,
    PRESTypePluginDefaultEndpointDataCreateSampleFunction createSample, void *createSampleParam,
    PRESTypePluginDefaultEndpointDataDestroySampleFunction destroySample, void *destroySampleParam,
    PRESTypePluginDefaultEndpointDataCreateSampleFunction createKey, void *createKeyParam,
    PRESTypePluginDefaultEndpointDataDestroySampleFunction destroyKey, void *destroyKeyParam) {
    if (participantData == nullptr || info == nullptr) return nullptr;
    auto *participant = static_cast<Participant *>(participantData);
    Endpoint *ep = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&ep, struct PRESTypePluginDefaultEndpointData)) return nullptr;
    // Points into the participant data rather than copying it, which ties the endpoint's lifetime
    // to the participant's.
    ep->interpreter.participantData = &participant->interpreter;
    ZUVXCdrInterpreter_settingsFromComplianceMask(ZUVXCdrInterpreter_getGlobalXtypeComplianceMask(),
                                                  ep->interpreter.settings);
    ep->interpreter.forceKeyHashMD5 = info->forceKeyHashMD5 != 0;
    ep->participantData = participant;
    ep->typePlugin = info->typePlugin;
    ep->endpointKind = info->endpointKind;
    ep->encapsulationId = info->encapsulationId;
    ep->createSampleFnc = createSample;
    ep->createSampleParam = createSampleParam;
    ep->destroySampleFnc = destroySample;
    ep->destroySampleParam = destroySampleParam;
    ep->createKeyFnc = createKey;
    ep->createKeyParam = createKeyParam;
    ep->destroyKeyFnc = destroyKey;
    ep->destroyKeyParam = destroyKeyParam;
    const int32_t max = PRESTypePluginEndpointInfo_getMaxSamples(info);

    // From here a failure only clears ok, and one exit below releases whatever was built.
    bool ok = true;
    if (createSample != nullptr) {
        ep->samples = newStore(createSample, createSampleParam, destroySample, destroySampleParam, max);
        // A negative initial count is treated as zero. The initial samples are made now, so an
        // endpoint that cannot have them fails here and not at its first write or read.
        ok = ep->samples != nullptr && ep->samples->prefill(std::max(info->initialSampleCount, 0));
        // The temporary sample is made directly by the plug-in, outside the store. It takes no
        // place under max, and the endpoint's deletion destroys it separately.
        if (ok && !createSample(&ep->tempSample, createSampleParam)) ok = false;
    }
    if (ok && createKey != nullptr) {
        // Keys have no limit and are not made ahead: the first getKey on an empty list makes one,
        // whatever maximum the samples have.
        ep->keys = newStore(createKey, createKeyParam, destroyKey, destroyKeyParam, -1);
        ok = ep->keys != nullptr;
    }
    if (!ok) {
        // Deletion tests the pointers it follows, so it can take a half-built endpoint, provided
        // that members not yet set are null.
        PRESTypePluginDefaultEndpointData_delete(ep);
        return nullptr;
    }
    return ep;
}

// Ends the stores first, then what the endpoint holds itself. Samples and keys must be back by
// now, and the plug-in's parameters must still be valid because the destroy functions run here.
// Null is accepted.
void PRESTypePluginDefaultEndpointData_delete(PRESTypePluginEndpointData endpointData) {
    Endpoint *ep = endpointOf(endpointData);
    if (ep == nullptr) return;
    delete ep->samples;
    delete ep->keys;
    if (ep->tempSample != nullptr && ep->destroySampleFnc != nullptr) {
        ep->destroySampleFnc(&ep->tempSample, ep->destroySampleParam);
    }
    ZUVOsapiHeap_freeArray(ep->md5Buffer);
    if (ep->writerBufferPool != nullptr) REDAFastBufferPool_delete(ep->writerBufferPool);
    ZUVOsapiHeap_freeStructure(ep);
}

PRESTypePluginParticipantData PRESTypePluginDefaultEndpointData_getParticipantData(
    PRESTypePluginEndpointData endpointData) {
    Endpoint *ep = endpointOf(endpointData);
    return ep != nullptr ? ep->participantData : nullptr;
}

// Each call gives the same sample, still owned by the endpoint: the caller must neither return nor
// delete it, and two uses at once would overwrite each other.
void *PRESTypePluginDefaultEndpointData_getTempSample(PRESTypePluginEndpointData endpointData) {
    Endpoint *ep = endpointOf(endpointData);
    return ep != nullptr ? ep->tempSample : nullptr;
}

// Makes a sample outside the store, so neither the free list nor max plays a part. Its counterpart
// is deleteSample; passing it to returnSample would add a sample that made never counted.
void *PRESTypePluginDefaultEndpointData_createSample(PRESTypePluginEndpointData endpointData) {
    Endpoint *ep = endpointOf(endpointData);
    if (ep == nullptr || ep->createSampleFnc == nullptr) return nullptr;
    void *sample = nullptr;
    if (!ep->createSampleFnc(&sample, ep->createSampleParam)) return nullptr;
    return sample;
}

// The destroy function gets the address of the local copy, so the caller's own pointer keeps its
// old value and must not be used again.
void PRESTypePluginDefaultEndpointData_deleteSample(PRESTypePluginEndpointData endpointData, void *sample) {
    Endpoint *ep = endpointOf(endpointData);
    if (ep == nullptr || sample == nullptr || ep->destroySampleFnc == nullptr) return;
    ep->destroySampleFnc(&sample, ep->destroySampleParam);
}

// Borrows from the store, to be handed back with returnSample. Null covers a missing endpoint, a
// type without a create function, a reached limit and a failed creation alike.
void *PRESTypePluginDefaultEndpointData_getSample(PRESTypePluginEndpointData endpointData, void *) {
    Endpoint *ep = endpointOf(endpointData);
    return ep != nullptr && ep->samples != nullptr ? ep->samples->get() : nullptr;
}

void PRESTypePluginDefaultEndpointData_returnSample(PRESTypePluginEndpointData endpointData, void *sample, void *) {
    Endpoint *ep = endpointOf(endpointData);
    if (ep != nullptr && ep->samples != nullptr) ep->samples->put(sample);
}

void *PRESTypePluginDefaultEndpointData_getKey(PRESTypePluginEndpointData endpointData, void *) {
    Endpoint *ep = endpointOf(endpointData);
    return ep != nullptr && ep->keys != nullptr ? ep->keys->get() : nullptr;
}

void PRESTypePluginDefaultEndpointData_returnKey(PRESTypePluginEndpointData endpointData, void *key, void *) {
    Endpoint *ep = endpointOf(endpointData);
    if (ep != nullptr && ep->keys != nullptr) ep->keys->put(key);
}

// ---- Key hashes and buffers -------------------------------------------------------------

ZUVBoolean PRESTypePluginDefaultEndpointData_createMD5StreamWithInfo(PRESTypePluginEndpointData endpointData,
                                                                     const PRESTypePluginEndpointInfo *,
                                                                     uint32_t serializedKeyMaxSizeXcdr1,
                                                                     uint32_t serializedKeyMaxSizeXcdr2) {
    Endpoint *ep = endpointOf(endpointData);
    if (ep == nullptr) return ZUV_FALSE;
    // The larger of the two key sizes, at least the 16 octets of a key hash and at most
    // kMaxMd5Buffer: 40 and 56 give 56, 0 and 5 give 16, 100 and 5000 give 1024.
    const uint32_t size =
        std::min(std::max({serializedKeyMaxSizeXcdr1, serializedKeyMaxSizeXcdr2, 16u}), kMaxMd5Buffer);
    char *buffer = nullptr;
    if (!ZUVOsapiHeap_allocateArray(&buffer, size, unsigned char)) return ZUV_FALSE;
    // The old buffer goes only once the new one exists, so a failed allocation leaves the previous
    // stream usable.
    ZUVOsapiHeap_freeArray(ep->md5Buffer);
    ep->md5Buffer = buffer;
    ZUVCdrStream_init(&ep->md5Stream, buffer, size);
    // The sizes are stored as given, not cut to the buffer size, so they can be larger than the
    // stream's buffer.
    ep->serializedKeyMaxSizeXcdr1 = serializedKeyMaxSizeXcdr1;
    ep->serializedKeyMaxSizeXcdr2 = serializedKeyMaxSizeXcdr2;
    return ZUV_TRUE;
}

// Hashes the octets from the stream's start to its current position and remembers the last key
// with its digest, so repeated calls for one instance skip the MD5. The remembered key is read and
// written without a lock, so calls for one endpoint must not overlap.
void PRESTypePluginDefaultEndpointData_digestKey(PRESTypePluginEndpointData endpointData, const ZUVCdrStream *stream,
                                                 unsigned char digest[16]) {
    Endpoint *ep = endpointOf(endpointData);
    const auto *key = reinterpret_cast<const unsigned char *>(stream->buffer);
    const size_t length = size_t(stream->currentPosition - stream->buffer);
    if (ep == nullptr) {
        ZUVCdrMD5_compute(key, length, digest);
        return;
    }
    // The lengths are compared first, which also keeps memcmp inside md5LastKey, since no longer
    // key is ever remembered. Length 0 marks an empty memory, so an empty key is always computed.
    if (length != 0 && length == ep->md5LastKeyLength && std::memcmp(key, ep->md5LastKey, length) == 0) {
        std::memcpy(digest, ep->md5LastDigest, 16);
        return;
    }
    ZUVCdrMD5_compute(key, length, digest);
    if (length != 0 && length <= sizeof ep->md5LastKey) {
        std::memcpy(ep->md5LastKey, key, length);
        std::memcpy(ep->md5LastDigest, digest, 16);
        ep->md5LastKeyLength = uint32_t(length);
    } else {
        // A key too long to remember also forgets the previous one, so the next call computes
        // afresh.
        ep->md5LastKeyLength = 0;
    }
}

ZUVBoolean PRESTypePluginDefaultEndpointData_createWriterPool(PRESTypePluginEndpointData endpointData,
                                                              const PRESTypePluginEndpointInfo *info,
                                                              PRESTypePluginGetSerializedSampleMaxSizeFunction maxSize,
                                                              PRESTypePluginEndpointData maxSizeParam,
                                                              PRESTypePluginGetSerializedSampleSizeFunction,
                                                              PRESTypePluginEndpointData) {
    Endpoint *ep = endpointOf(endpointData);
    if (ep == nullptr || maxSize == nullptr) return ZUV_FALSE;
    // The id of the given info wins over the one stored when the endpoint was made.
    const uint16_t id = info != nullptr ? info->encapsulationId : ep->encapsulationId;
    const uint32_t max = maxSize(maxSizeParam, ZUV_TRUE, id, 0);
    ep->maxSizeSerializedSample = max;
    // Having no pool is a success: getBuffer then allocates each buffer by itself. A maximum of
    // 65536 still gets a pool, 65537 does not.
    if (max == 0 || max > kMaxPooledBuffer) return ZUV_TRUE;
    REDAFastBufferPoolGrowthProperty growth = {1, REDA_FAST_BUFFER_POOL_UNLIMITED, -1};
    REDAFastBufferPool *pool = REDAFastBufferPool_new(max, 8, &growth);
    if (pool == nullptr) return ZUV_FALSE;
    // Buffers taken from the old pool must be back before it is replaced, since returnBuffer knows
    // only the current pool.
    if (ep->writerBufferPool != nullptr) REDAFastBufferPool_delete(ep->writerBufferPool);
    ep->writerBufferPool = pool;
    return ZUV_TRUE;
}

ZUVBoolean PRESTypePluginDefaultEndpointData_getBuffer(PRESTypePluginEndpointData endpointData, REDABuffer *buffer,
                                                       uint32_t size) {
    Endpoint *ep = endpointOf(endpointData);
    // The length is stored as a signed 32-bit number, so a larger size could not be recorded.
    if (ep == nullptr || buffer == nullptr || size > 0x7FFFFFFFu) return ZUV_FALSE;
    if (ep->writerBufferPool != nullptr && size <= REDAFastBufferPool_getBufferSize(ep->writerBufferPool)) {
        buffer->pointer = static_cast<char *>(REDAFastBufferPool_getBuffer(ep->writerBufferPool));
    } else {
        buffer->pointer = nullptr;
        // A size of 0 still allocates one octet, so that a null pointer can only mean failure.
        if (!ZUVOsapiHeap_allocateArray(&buffer->pointer, std::max(size, 1u), unsigned char)) return ZUV_FALSE;
    }
    if (buffer->pointer == nullptr) return ZUV_FALSE;
    // Records the size asked for, not the capacity, and returnBuffer chooses by it. With a pool of
    // 1000-octet buffers, a 5000-octet buffer comes from the heap; if its length were cut to 300
    // before the return, it would wrongly go to the pool.
    buffer->length = int32_t(size);
    return ZUV_TRUE;
}

void PRESTypePluginDefaultEndpointData_returnBuffer(PRESTypePluginEndpointData endpointData, REDABuffer *buffer) {
    Endpoint *ep = endpointOf(endpointData);
    if (ep == nullptr || buffer == nullptr || buffer->pointer == nullptr) return;
    // The size asked for tells where the buffer came from.
    if (ep->writerBufferPool != nullptr && buffer->length >= 0 &&
        size_t(buffer->length) <= REDAFastBufferPool_getBufferSize(ep->writerBufferPool)) {
        REDAFastBufferPool_returnBuffer(ep->writerBufferPool, buffer->pointer);
    } else {
        ZUVOsapiHeap_freeArray(buffer->pointer);
    }
    // Cleared so that returning the same REDABuffer again does nothing.
    buffer->pointer = nullptr;
    buffer->length = 0;
}

}  // extern "C"
