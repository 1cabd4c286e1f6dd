/* The participant's thread policies: the event (timer) thread, the receive
 * threads and the database clean-up thread. */
#ifndef DDS_C_PARTICIPANT_THREADS_H
#define DDS_C_PARTICIPANT_THREADS_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_thread_settings.h"

DDS_C_BEGIN_DECLS

struct ZUVXMLSaveContext;
struct PRESFacadeProperty;
struct ZUVEventActiveDatabaseProperty;

typedef struct DDS_EventQosPolicy {
    DDS_ThreadSettings_t thread;
    DDS_Long initial_count; /* default 256 */
    DDS_Long max_count;     /* default -1, unlimited */
} DDS_EventQosPolicy;

typedef struct DDS_ReceiverPoolQosPolicy {
    DDS_ThreadSettings_t thread;
    DDS_Long initial_receive_threads; /* default 4 */
    DDS_Long max_receive_threads;     /* default -1 */
    DDS_Long buffer_size;             /* default -2, DDS_LENGTH_AUTO */
    DDS_Long buffer_alignment;        /* default 16 */
    DDS_Boolean is_timestamp_enabled; /* default TRUE */
} DDS_ReceiverPoolQosPolicy;

typedef struct DDS_DatabaseQosPolicy {
    DDS_ThreadSettings_t thread;
    DDS_Duration_t shutdown_timeout;        /* default 15 s */
    DDS_Duration_t cleanup_period;          /* default 61 s */
    DDS_Duration_t shutdown_cleanup_period; /* default 10 ms */
    DDS_Long initial_records;               /* default 1024 */
    DDS_Long max_skiplist_level;            /* default 7 */
    DDS_Long table_allocation_block_size;   /* default 48 */
    DDS_Long max_weak_references;           /* default -1 */
    DDS_Long initial_weak_references;       /* default 2049 */
} DDS_DatabaseQosPolicy;

/* initialize writes the defaults with the thread-settings default (mask 0);
 * get_default writes the same with the thread's usual options (floating
 * point and stdio; stdio only for the database thread).  finalize releases
 * the thread's CPU list.  copy is null on a null argument or a failed
 * thread copy. */
#define DDS_THREAD_POLICY_DECLARE(P)                                                     \
    DDS_DLLEXPORT void P##_initialize(P *self);                                          \
    DDS_DLLEXPORT void P##_finalize(P *self);                                            \
    DDS_DLLEXPORT P *P##_copy(P *self, const P *src);                                    \
    DDS_DLLEXPORT void P##_get_default(P *self);                                         \
    DDS_DLLEXPORT DDS_Boolean P##_equals(const P *left, const P *right);                 \
    DDS_DLLEXPORT DDS_Boolean P##_is_consistentI(const P *self);                         \
    DDS_DLLEXPORT void P##_save(const P *self, const P *base, DDS_Boolean print_private, \
                                struct ZUVXMLSaveContext *context)

DDS_THREAD_POLICY_DECLARE(DDS_EventQosPolicy);
DDS_THREAD_POLICY_DECLARE(DDS_ReceiverPoolQosPolicy);
DDS_THREAD_POLICY_DECLARE(DDS_DatabaseQosPolicy);

/* ---- Conversions to and from the core ----------------------------------
 * The thread settings travel as the core's thread property: mask,
 * priority, stack size and the CPU list as a bitmap with its rotation.
 * Each returns DDS_RETCODE_OK, or DDS_RETCODE_BAD_PARAMETER for a CPU
 * rotation other than 0 or 1 (the other members are still converted). */

/* The event thread and its event counts (the pool then doubles). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_EventQosPolicy_to_facade_property(const DDS_EventQosPolicy *self,
                                                                     struct PRESFacadeProperty *dst);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_EventQosPolicy_from_facade_property(DDS_EventQosPolicy *self,
                                                                       const struct PRESFacadeProperty *src);
/* The receive threads, their counts and whether receptions are
 * timestamped; buffer_size and buffer_alignment stay with the policy. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_ReceiverPoolQosPolicy_to_facade_property(const DDS_ReceiverPoolQosPolicy *self,
                                                                            struct PRESFacadeProperty *dst);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_ReceiverPoolQosPolicy_from_facade_property(DDS_ReceiverPoolQosPolicy *self,
                                                                              const struct PRESFacadeProperty *src);
/* The facade carries only shutdown_cleanup_period (always OK). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DatabaseQosPolicy_to_facade_property(const DDS_DatabaseQosPolicy *self,
                                                                        struct PRESFacadeProperty *dst);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DatabaseQosPolicy_from_facade_property(DDS_DatabaseQosPolicy *self,
                                                                          const struct PRESFacadeProperty *src);
/* Fills dst from the core's defaults and the policy: the weak-reference
 * counts, table block size, skip-list level (at most 31), initial records,
 * the clean-up thread and period, and the name (at most 6 characters).
 * A null or longer name gives DDS_RETCODE_BAD_PARAMETER (a longer one is
 * kept cut to 6 characters). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DatabaseQosPolicy_to_active_database_property(
    const DDS_DatabaseQosPolicy *self, struct ZUVEventActiveDatabaseProperty *dst, const char *name);
/* The same members back; the core's unlimited weak references become -1. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DatabaseQosPolicy_from_active_database_property(
    DDS_DatabaseQosPolicy *self, const struct ZUVEventActiveDatabaseProperty *src);

DDS_C_END_DECLS

#endif
