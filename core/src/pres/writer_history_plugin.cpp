// The memory writer-history plug-in: the operation table over the core's
// own history, which keeps samples in the writer's memory.
#include <new>

#include "pres/writer_history.h"

namespace zuv::pres {

// Offers the core's history through a table of C-style operations, with settings translated to and
// from its configuration. The handles passed across are the core's own objects under opaque types,
// so a call only casts pointers and copies no sample.
WriterHistoryConfig historyConfigOf(const PRESWriterHistorySettings &s) {
    WriterHistoryConfig c;
    c.historyKind = s.historyKind;
    c.historyDepth = s.historyDepth;
    c.maxSamples = s.maxSamples;
    c.maxInstances = s.maxInstances;
    c.maxSamplesPerInstance = s.maxSamplesPerInstance;
    c.durability = s.durability;
    c.keyed = s.keyed != 0;
    return c;
}

PRESWriterHistorySettings settingsOf(const WriterHistoryConfig &c) {
    // Filled by position, so the order here must follow the fields of the settings struct.
    return PRESWriterHistorySettings{c.historyKind,           c.historyDepth, c.maxSamples,   c.maxInstances,
                                     c.maxSamplesPerInstance, c.durability,   c.keyed ? 1 : 0};
}

namespace {

// Returns null both for missing settings and when the allocation fails, so the caller has to
// check.
PRESWriterHistory *createHistory(PRESWriterHistoryPlugin *, const PRESWriterHistorySettings *settings) {
    if (settings == nullptr) return nullptr;
    return new (std::nothrow) PRESWriterHistory(historyConfigOf(*settings));
}

void destroyHistory(PRESWriterHistoryPlugin *, PRESWriterHistory *history) { delete history; }

void forEachSample(PRESWriterHistoryPlugin *, PRESWriterHistory *history, const ZUVNtpTime *now,
                   PRESWriterHistorySampleVisitor visit, void *context) {
    // Expired samples are dropped before the first visit. The walk reads the entry's link after
    // each visit, so the visitor must not remove the current sample.
    history->forEachSample(*now, [visit, context](SerializedSample *s) { visit(context, pluginView(s)); });
}

PRESWriterHistoryPlugin memoryPlugin{createHistory, destroyHistory, addSampleToMemoryHistory, forEachSample, nullptr};

}  // namespace

}  // namespace zuv::pres

extern "C" {

PRESWriterHistoryPlugin *PRESWriterHistoryMemoryPlugin_get(void) { return &zuv::pres::memoryPlugin; }

int64_t PRESWriterHistorySample_getSequenceNumber(const PRESWriterHistorySample *self) {
    // A null sample yields 0.
    return self != nullptr ? reinterpret_cast<const zuv::pres::SerializedSample *>(self)->sequenceNumber : 0;
}

}  // extern "C"
