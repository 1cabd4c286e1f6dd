/* The active database of a participant: the tables of its records, the
 * weak references to them and the thread that cleans them up. */
#ifndef QOLVCORE_EVENT_DATABASE_H
#define QOLVCORE_EVENT_DATABASE_H

#include <stdint.h>

#include "qolvcore/core_types.h"
#include "qolvcore/osapi_thread.h"

ZUV_CORE_BEGIN_DECLS

/* The longest database name, terminator excluded. */
#define ZUV_EVENT_ACTIVE_DATABASE_NAME_MAX_LENGTH 6
/* The core's form of an unlimited number of weak references. */
#define ZUV_EVENT_ACTIVE_DATABASE_WEAK_REFERENCES_UNLIMITED 0x0FFFFFFF

struct ZUVEventActiveDatabaseProperty {
    int32_t initialWeakReferences;
    int32_t maxWeakReferences; /* -1 or the unlimited form above */
    int32_t tableAllocationBlockSize;
    int32_t maxSkiplistLevel; /* at most 31 */
    int32_t initialRecords;
    int32_t maxTables; /* -1 unlimited */
    /* The clean-up thread. */
    uint32_t threadMask;
    int32_t threadPriority;
    int32_t threadStackSize;
    struct ZUVOsapiCpuBitmap threadCpuBitmap;
    /* How often unreferenced records are removed. */
    struct ZUVNtpTime cleanupPeriod;
    char name[ZUV_EVENT_ACTIVE_DATABASE_NAME_MAX_LENGTH + 1];
};

/* The core's defaults: 2049 weak references, no limit; blocks of 48
 * tables; skip lists of 7 levels; 1024 records; any number of tables; a
 * clean-up thread with stdio and the platform's priority and stack size on
 * any CPU, run every 61 s; no name. */
#define ZUV_EVENT_ACTIVE_DATABASE_PROPERTY_DEFAULT                                                                 \
    {                                                                                                              \
        2049, ZUV_EVENT_ACTIVE_DATABASE_WEAK_REFERENCES_UNLIMITED, 48, 7, 1024, -1, ZUV_OSAPI_THREAD_OPTION_STDIO, \
            ZUV_OSAPI_THREAD_PRIORITY_DEFAULT, ZUV_OSAPI_THREAD_STACK_SIZE_DEFAULT, {{0}, 0, 0, 0}, {61, 0}, {     \
            0                                                                                                      \
        }                                                                                                          \
    }

ZUV_CORE_END_DECLS

#endif
