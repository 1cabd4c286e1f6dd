// A writer's history: its instances by key hash (registration, disposal,
// the key form of each) and, for durable writers, the samples kept for
// readers that match later: KEEP_LAST depth per instance or KEEP_ALL
// within resource limits, expired samples dropped.  Not thread-safe: the
// writer's lock guards it.
#ifndef QOLVCORE_PRES_WRITER_HISTORY_H
#define QOLVCORE_PRES_WRITER_HISTORY_H

#include <cstdint>
#include <vector>

#include "pres/engine_common.h"
#include "pres/instance_table.h"
#include "pres/serialized_sample.h"
#include "qolvcore/pres_writer_history_plugin.h"

namespace zuv::pres {

struct WriterHistoryConfig {
    int32_t historyKind = kKeepLast;
    int32_t historyDepth = 1;
    int32_t maxSamples = kUnlimited;
    int32_t maxInstances = kUnlimited;
    int32_t maxSamplesPerInstance = kUnlimited;
    // From TRANSIENT_LOCAL on, samples are kept for late joiners.
    int32_t durability = kVolatile;
    bool keyed = true;
};

class WriterHistory {
public:
    struct Entry;
    struct Instance {
        Instance *nextFree = nullptr;
        KeyHash key{};
        SerializedSample *keySample = nullptr;  // the key form (held)
        bool registered = false;
        bool disposed = false;
        Entry *head = nullptr;
        Entry *tail = nullptr;
        int32_t samples = 0;
        int64_t lastSequenceNumber = 0;  // of its latest sample (the oldest instance is replaced first)
        bool purgePending = false;       // unregistered, to be purged once its samples are acknowledged
    };
    struct Entry {
        Entry *nextFree = nullptr;
        Entry *prev = nullptr;  // sequence order
        Entry *next = nullptr;
        Entry *instancePrev = nullptr;
        Entry *instanceNext = nullptr;
        Instance *instance = nullptr;
        SerializedSample *sample = nullptr;
    };

    // Told of every sample that leaves the history, before it is released.
    struct RemovalObserver {
        void (*removed)(void *context, const SerializedSample *sample) = nullptr;
        void *context = nullptr;
    };

    explicit WriterHistory(const WriterHistoryConfig &config);
    ~WriterHistory();
    WriterHistory(const WriterHistory &) = delete;
    WriterHistory &operator=(const WriterHistory &) = delete;

    const WriterHistoryConfig &config() const { return config_; }
    void setRemovalObserver(const RemovalObserver &observer) { observer_ = observer; }
    bool keepsSamples() const { return config_.durability >= kTransientLocal; }

    Instance *find(const KeyHash &key) const { return instances_.find(config_.keyed ? key : KeyHash{}); }
    // The instance of a key, made when new (holding a reference to the key
    // form, which may be null).  OUT_OF_RESOURCES at the instance limit.
    int assertInstance(const KeyHash &key, SerializedSample *keySample, Instance **instance);
    // Records a written sample (kept only by durable writers): the
    // instance's oldest goes beyond the depth; with KEEP_ALL a full
    // history drops its oldest acknowledged sample, and refuses
    // (OUT_OF_RESOURCES) when none is acknowledged.
    int add(Instance *instance, SerializedSample *sample, const ZUVNtpTime &now);
    // At the instance limit: the instance a new one may replace, by the
    // core's replacement kind (an unregistered instance first, then alive,
    // disposed or either as the kind says; the one written least recently),
    // whose samples are all acknowledged; null when none may go.
    Instance *replaceable(int32_t kind) const;
    bool atInstanceLimit() const {
        return config_.maxInstances >= 0 && int64_t(instances_.size()) >= config_.maxInstances;
    }
    // Removes the instance and its samples.
    void evict(Instance *instance);
    // Samples up to this sequence number are acknowledged by every reader
    // that must acknowledge them.
    // Instances waiting to be purged go as soon as theirs are.
    void acknowledgeUpTo(int64_t sequenceNumber) {
        acknowledged_ = sequenceNumber;
        if (!pendingPurge_.empty()) purgeAcknowledged();
    }
    // The writer lets go of the instance: it is forgotten once it keeps no
    // sample.  With purge (a writer whose unregistered instances are
    // purged at once), its kept samples go too as soon as every reader
    // acknowledged them: late joiners never learn of the instance, and
    // the history does not grow with every instance ever unregistered.
    void unregister(Instance *instance, bool purge);
    // Unregistered instances waiting for their samples' acknowledgment.
    size_t pendingPurgeCount() const { return pendingPurge_.size(); }
    // Unexpired kept samples in sequence order.
    template <typename F>
    void forEachSample(const ZUVNtpTime &now, F &&f) {
        dropExpired(now);
        for (Entry *e = head_; e != nullptr; e = e->next) f(e->sample);
    }
    // The kept sample old gives way to fresh (which the history holds from
    // now on), in the same place; false when old is not kept.  A holder
    // of old keeps reading it.
    bool replace(SerializedSample *old, SerializedSample *fresh);
    // Registered instances (the callee may unregister the one it is given).
    template <typename F>
    void forEachRegistered(F &&f) {
        std::vector<Instance *> registered;
        instances_.forEach([&registered](Instance *i) {
            if (i->registered) registered.push_back(i);
        });
        for (Instance *i : registered) f(i);
    }

    int32_t sampleCount() const { return sampleCount_; }
    template <typename F>
    void forEachInstance(F &&f) const {
        instances_.forEach(f);
    }
    size_t instanceCount() const { return instances_.size(); }

private:
    void remove(Entry *entry);
    void forget(Instance *instance);
    void dropExpired(const ZUVNtpTime &now);
    bool acknowledged(const Instance *instance) const {
        return instance->tail == nullptr || instance->tail->sample->sequenceNumber <= acknowledged_;
    }
    void purgeAcknowledged();

    WriterHistoryConfig config_;
    RemovalObserver observer_;
    KeyHashTable<Instance> instances_;
    Slab<Instance> instanceSlab_;
    Slab<Entry> entrySlab_;
    Entry *head_ = nullptr;
    Entry *tail_ = nullptr;
    int32_t sampleCount_ = 0;
    int64_t acknowledged_ = 0;
    ZUVNtpTime nextExpiry_ = kTimeInfinite;
    std::vector<Instance *> pendingPurge_;
};

// The plug-in table's views of the history's records.
inline PRESWriterHistoryInstance *pluginView(WriterHistory::Instance *i) {
    return reinterpret_cast<PRESWriterHistoryInstance *>(i);
}
inline WriterHistory::Instance *historyView(PRESWriterHistoryInstance *i) {
    return reinterpret_cast<WriterHistory::Instance *>(i);
}
inline PRESWriterHistorySample *pluginView(SerializedSample *s) {
    return reinterpret_cast<PRESWriterHistorySample *>(s);
}
inline SerializedSample *historyView(PRESWriterHistorySample *s) { return reinterpret_cast<SerializedSample *>(s); }

WriterHistoryConfig historyConfigOf(const PRESWriterHistorySettings &settings);
PRESWriterHistorySettings settingsOf(const WriterHistoryConfig &config);
// The memory plug-in's addSample.
int addSampleToMemoryHistory(PRESWriterHistoryPlugin *self, PRESWriterHistory *history,
                             PRESWriterHistoryInstance *instance, PRESWriterHistorySample *sample,
                             const ZUVNtpTime *now);

}  // namespace zuv::pres

// What a writer-history plug-in makes: the core's history.
struct PRESWriterHistory : zuv::pres::WriterHistory {
    using WriterHistory::WriterHistory;
};

#endif
