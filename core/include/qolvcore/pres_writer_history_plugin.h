/* Writer-history plug-ins: the operation table through which a writer's
 * history is made, fed and replayed, and the registry of plug-ins by name
 * in a participant's publish-subscribe service.
 *
 * A writer names its plug-in with the property
 * PRES_WRITER_HISTORY_PLUGIN_NAME_PROPERTY; without it the writer uses the
 * memory plug-in, which every service registers at creation under
 * PRES_WRITER_HISTORY_MEMORY_PLUGIN_NAME.  A history keeps the writer's
 * instances (the writer reads them directly) and the samples kept for
 * readers that match later.  Every history a plug-in makes comes from the
 * memory plug-in's createHistory: a further plug-in wraps those operations
 * (keeping its own state in pluginData) and decides what reaches them.
 * The writer calls addSample once per write, under its lock; the table
 * must outlive every writer that uses it. */
#ifndef QOLVCORE_PRES_WRITER_HISTORY_PLUGIN_H
#define QOLVCORE_PRES_WRITER_HISTORY_PLUGIN_H

#include <stdint.h>

#include "qolvcore/core_types.h"
#include "qolvcore/ntp_time.h"

ZUV_CORE_BEGIN_DECLS

struct REDAWorker;
struct PRESPsService;
struct PRESWriterHistory;         /* one writer's history */
struct PRESWriterHistoryInstance; /* one of its instances */
struct PRESWriterHistorySample;   /* a serialized sample it keeps */

#define PRES_WRITER_HISTORY_MEMORY_PLUGIN_NAME   "dds.data_writer.history.memory_plugin"
#define PRES_WRITER_HISTORY_PLUGIN_NAME_PROPERTY "dds.data_writer.history.plugin_name"

/* What a history keeps: the writer's HISTORY, RESOURCE_LIMITS and
 * DURABILITY kinds and sizes (-1 unlimited), and whether its type has a
 * key. */
struct PRESWriterHistorySettings {
    int32_t historyKind;
    int32_t historyDepth;
    int32_t maxSamples;
    int32_t maxInstances;
    int32_t maxSamplesPerInstance;
    int32_t durability;
    int32_t keyed;
};

typedef void (*PRESWriterHistorySampleVisitor)(void *context, struct PRESWriterHistorySample *sample);

struct PRESWriterHistoryPlugin {
    /* A new, empty history; null when it cannot be made. */
    struct PRESWriterHistory *(*createHistory)(struct PRESWriterHistoryPlugin *self,
                                               const struct PRESWriterHistorySettings *settings);
    void (*destroyHistory)(struct PRESWriterHistoryPlugin *self, struct PRESWriterHistory *history);
    /* Records a written sample of an instance (a ZUV_RESULT_* code; a
     * refusal leaves the history as it was). */
    int (*addSample)(struct PRESWriterHistoryPlugin *self, struct PRESWriterHistory *history,
                     struct PRESWriterHistoryInstance *instance, struct PRESWriterHistorySample *sample,
                     const struct ZUVNtpTime *now);
    /* Visits the unexpired kept samples in sequence order. */
    void (*forEachSample)(struct PRESWriterHistoryPlugin *self, struct PRESWriterHistory *history,
                          const struct ZUVNtpTime *now, PRESWriterHistorySampleVisitor visit, void *context);
    void *pluginData; /* the plug-in's own */
};

/* The memory plug-in (one table for the process). */
ZUV_CORE_EXPORT struct PRESWriterHistoryPlugin *PRESWriterHistoryMemoryPlugin_get(void);

ZUV_CORE_EXPORT int64_t PRESWriterHistorySample_getSequenceNumber(const struct PRESWriterHistorySample *self);

/* Registers a plug-in under a name (non-zero on success).  A name
 * registers once: a second registration fails with
 * ZUV_RESULT_PRECONDITION_NOT_MET; null arguments fail with
 * ZUV_RESULT_BAD_PARAMETER. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsService_registerWriterHistoryPlugin(struct PRESPsService *self, int *failReason,
                                                                            const char *name,
                                                                            struct PRESWriterHistoryPlugin *plugin,
                                                                            struct REDAWorker *worker);
/* The plug-in registered under a name, or null. */
ZUV_CORE_EXPORT struct PRESWriterHistoryPlugin *PRESPsService_getWriterHistoryPlugin(struct PRESPsService *self,
                                                                                     const char *name,
                                                                                     struct REDAWorker *worker);

ZUV_CORE_END_DECLS

#endif
