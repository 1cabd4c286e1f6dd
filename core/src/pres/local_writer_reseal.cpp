// After its participant renewed its keys, a payload-protected writer that
// keeps samples for late joiners seals them again under its newest key.
// Without it a reader met later would get samples sealed under revisions
// its peers may no longer hold (a participant keeps only so many), and a
// banished peer's new reader could still open the kept history.  Each new
// form is a buffer of its own swapped in under the writer's lock: a reader
// cache, a queue or a datagram that holds the old one keeps reading it.
#include <cstring>
#include <vector>

#include "pres/local_writer.h"
#include "qolvcore/log.h"

namespace zuv::pres {

namespace {

// What the writer sealed at write time: data samples with a payload of
// their own (a deferred writer keeps only its cookie).
bool sealedAtWrite(const SerializedSample &s) { return s.kind == kSampleData && !s.keyOnly && !s.cookieOnly; }

void logRefusal(const SerializedSample &s) {
    ZUVLogMessageParamString_printWithParams(-1, ZUV_LOG_BIT_EXCEPTION, ZUV_LOG_MODULE_DDS, __FILE__, __LINE__,
                                             "LocalWriter::resealKept", ZUV_LOG_FAILED_TO_TRANSFORM_TEMPLATE,
                                             "kept sample %lld under the renewed key: kept as it was\n",
                                             static_cast<long long>(s.sequenceNumber));
}

}  // namespace

SerializedSample *LocalWriter::resealed(PayloadCrypto *crypto, const SerializedSample &kept,
                                        const PayloadCrypto::Reseal &how) {
    const uint32_t room = crypto->protectedSize(kept.size);
    if (room == 0) return nullptr;
    SerializedSample *s = pool_->get(room + kept.cookieLength);
    if (s == nullptr) return nullptr;
    uint32_t written = 0;
    if (!crypto->reprotect(kept.data(), kept.size, s->data(), s->capacity - kept.cookieLength, &written, how)) {
        s->release();
        return nullptr;
    }
    s->copyWriteFieldsFrom(kept);
    s->size = written;
    s->cookieLength = kept.cookieLength;
    if (kept.cookieLength > 0) std::memcpy(s->cookie(), kept.cookie(), kept.cookieLength);
    return s;
}

bool LocalWriter::resealKept() {
    PayloadCrypto *crypto = payloadCrypto();
    if (crypto == nullptr) return true;
    std::lock_guard lock(mutex_);
    if (!history_->keepsSamples()) return true;
    const int32_t queuedBefore = history_->sampleCount();
    std::vector<SerializedSample *> kept;
    forEachKept(now(), [&kept](SerializedSample *s) {
        if (sealedAtWrite(*s)) kept.push_back(s);
    });
    if (reliable_ && history_->sampleCount() != queuedBefore) queueCountChanged(queuedBefore);  // expired
    PayloadCrypto::Reseal how;
    how.fromPlugin = historyPlugin_ != PRESWriterHistoryMemoryPlugin_get();
    bool all = true;
    for (size_t i = 0; i < kept.size(); ++i) {
        how.last = i + 1 == kept.size();
        SerializedSample *fresh = resealed(crypto, *kept[i], how);
        if (fresh == nullptr) {
            logRefusal(*kept[i]);
            all = false;
            continue;
        }
        // The history lets go of the old form here (it may be freed).
        if (history_->replace(kept[i], fresh)) replaceOnWire(fresh);
        fresh->release();
    }
    return all;
}

}  // namespace zuv::pres
