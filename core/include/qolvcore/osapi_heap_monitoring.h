/* Heap monitoring of the core: live blocks and octets counted per type
 * name while monitoring runs, and snapshot files listing them. */
#ifndef QOLVCORE_OSAPI_HEAP_MONITORING_H
#define QOLVCORE_OSAPI_HEAP_MONITORING_H

#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

/* ---- Heap monitoring -----------------------------------------------------
 * While monitoring runs (enabled and not paused) every new block is
 * counted under its type name; a counted block leaves its count when it
 * is freed, paused or not.  A snapshot writes a header line and then one
 * line per type name with its live blocks and octets.  All return
 * non-zero on success. */
#define ZUV_OSAPI_HEAP_SNAPSHOT_OUTPUT_FORMAT_STANDARD 0 /* "type: T, blocks: N, octets: M" */
#define ZUV_OSAPI_HEAP_SNAPSHOT_OUTPUT_FORMAT_COMPACT  1 /* "T,N,M" */
#define ZUV_OSAPI_HEAP_SNAPSHOT_CONTENT_DEFAULT        0 /* every type name with live blocks */
#define ZUV_OSAPI_HEAP_SNAPSHOT_CONTENT_TOTAL_ONLY     1 /* only the totals line */
struct ZUVOsapiHeapMonitoringParams {
    int32_t snapshotOutputFormat;
    int32_t snapshotContentFormat;
};
/* Refused when already enabled or for an unknown format. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiHeap_enableMonitoring(void);
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiHeap_enableMonitoringWithParams(
    const struct ZUVOsapiHeapMonitoringParams *params);
/* Forgets every count; blocks counted before are no longer followed. */
ZUV_CORE_EXPORT void ZUVOsapiHeap_disableMonitoring(void);
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiHeap_isMonitoringEnabled(void);
/* Refused when monitoring is not enabled. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiHeap_pauseMonitoring(void);
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiHeap_resumeMonitoring(void);
/* Live blocks and octets counted under typeName (zero when none). */
ZUV_CORE_EXPORT void ZUVOsapiHeap_getMonitoredUsage(const char *typeName, uint64_t *blocks, uint64_t *octets);
/* Writes the snapshot into the file (created or truncated): header, one
 * line per type name (sorted), then with printDetails a "total" line.
 * Refused when monitoring is not enabled or the file cannot be written. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiHeap_snapshot(const char *fileName, int printDetails, const char *header);

ZUV_CORE_END_DECLS

#endif
