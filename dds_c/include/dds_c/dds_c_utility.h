/* Thread, heap and network-capture utilities for applications: sleeping
 * and spinning, a thread factory whose threads run on stacks it allocates
 * (so their use can be measured), heap monitoring and snapshots, and the
 * capture of each participant's RTPS traffic into a file. */
#ifndef DDS_C_UTILITY_H
#define DDS_C_UTILITY_H

#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_domain_factory.h"
#include "dds_c/dds_c_entity_handles.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_network_capture.h"
#include "dds_c/dds_c_policy_property.h"

DDS_C_BEGIN_DECLS

/* Sleeps the calling thread for the duration. */
DDS_DLLEXPORT void QOLV_Utility_sleep(const DDS_Duration_t *duration);
/* Busy loop of count rounds. */
DDS_DLLEXPORT void QOLV_Utility_spin(DDS_UnsignedLongLong count);
/* Spin rounds per microsecond on this machine; 0 when it cannot be
 * measured. */
DDS_DLLEXPORT DDS_UnsignedLongLong QOLV_Utility_get_spin_per_microsecond(void);

/* ---- Threads on stacks the factory allocates ------------------------ */

/* Gives a stack of at least *stack_size octets (and may enlarge
 * *stack_size), or null. */
typedef void *(*QOLV_ThreadStackAllocator_CreateStackFunction)(void *allocator_data, DDS_UnsignedLong *stack_size);

typedef struct QOLV_ThreadStackAllocator {
    void *allocator_data;
    QOLV_ThreadStackAllocator_CreateStackFunction create_stack;
} QOLV_ThreadStackAllocator;

typedef struct QOLV_StackManagedThreadFactory QOLV_StackManagedThreadFactory;
typedef struct QOLV_StackManagedThread QOLV_StackManagedThread;

/* The default allocator: page-aligned heap memory, the size rounded up to
 * a whole number of pages.  Its stacks are freed when their thread is
 * deleted; stacks of any other allocator stay the allocator's. */
DDS_DLLEXPORT void *QOLV_HeapBasedStackAllocator_createHeapBasedStack(void *allocator_data,
                                                                      DDS_UnsignedLong *stack_size);

/* A null allocator selects the heap-based one.  Null when the platform
 * cannot run threads on given stacks, or on failure. */
DDS_DLLEXPORT QOLV_StackManagedThreadFactory *QOLV_StackManagedThreadFactory_new(
    const QOLV_ThreadStackAllocator *allocator);
/* Frees the factory only: delete its threads first. */
DDS_DLLEXPORT void QOLV_StackManagedThreadFactory_delete(QOLV_StackManagedThreadFactory *self);
/* The factory's own thread-factory view, usable wherever a thread factory
 * is accepted, for as long as the factory lives. */
DDS_DLLEXPORT struct DDS_ThreadFactory *QOLV_StackManagedThreadFactory_as_thread_factory(
    QOLV_StackManagedThreadFactory *self);
DDS_DLLEXPORT DDS_Thread *QOLV_StackManagedThreadFactory_createThread(void *factory_data, const char *thread_name,
                                                                      const struct DDS_ThreadSettings_t *settings,
                                                                      void *(*thread_routine)(void *),
                                                                      void *routine_param);
DDS_DLLEXPORT void QOLV_StackManagedThreadFactory_deleteThread(void *factory_data, DDS_Thread *thread);
DDS_DLLEXPORT DDS_Long QOLV_StackManagedThreadFactory_get_thread_count(const QOLV_StackManagedThreadFactory *self);
/* Threads in creation order, from 0. */
DDS_DLLEXPORT QOLV_StackManagedThread *QOLV_StackManagedThreadFactory_get_thread_at(
    const QOLV_StackManagedThreadFactory *self, DDS_Long index);
/* One line per thread on standard output. */
DDS_DLLEXPORT void QOLV_StackManagedThreadFactory_print_threads_stack_summary(
    const QOLV_StackManagedThreadFactory *self);

DDS_DLLEXPORT const char *QOLV_StackManagedThread_get_name(const QOLV_StackManagedThread *self);
/* 0xFFFFFFFF for a null thread. */
DDS_DLLEXPORT DDS_UnsignedLong QOLV_StackManagedThread_get_stack_size(const QOLV_StackManagedThread *self);
/* Octets of the stack the thread has touched so far; 0xFFFFFFFF for a
 * null thread. */
DDS_DLLEXPORT DDS_UnsignedLong QOLV_StackManagedThread_get_stack_usage_max(const QOLV_StackManagedThread *self);
DDS_DLLEXPORT void QOLV_StackManagedThread_setUserObjectI(QOLV_StackManagedThread *self, void *object);
DDS_DLLEXPORT void *QOLV_StackManagedThread_getUserObjectI(const QOLV_StackManagedThread *self);

/* ---- Heap monitoring -------------------------------------------------- */

typedef enum QOLV_Utility_HeapMonitoringSnapshotOutputFormat {
    QOLV_HEAP_MONITORING_SNAPSHOT_OUTPUT_DEFAULT = 0, /* "type: T, blocks: N, octets: M" */
    QOLV_HEAP_MONITORING_SNAPSHOT_OUTPUT_COMPACT = 1  /* "T,N,M" */
} QOLV_Utility_HeapMonitoringSnapshotOutputFormat;

typedef enum QOLV_Utility_HeapMonitoringSnapshotContentFormat {
    QOLV_HEAP_MONITORING_SNAPSHOT_CONTENT_DEFAULT = 0,   /* one line per type name */
    QOLV_HEAP_MONITORING_SNAPSHOT_CONTENT_TOTAL_ONLY = 1 /* only the totals */
} QOLV_Utility_HeapMonitoringSnapshotContentFormat;

typedef struct QOLV_Utility_HeapMonitoringParams_t {
    QOLV_Utility_HeapMonitoringSnapshotOutputFormat snapshot_output_format;
    QOLV_Utility_HeapMonitoringSnapshotContentFormat snapshot_content_format;
} QOLV_Utility_HeapMonitoringParams_t;

/* Writes the live heap blocks and octets per type name into the file: a
 * "Product Version: " line, then one line per type name (with
 * print_details, a totals line too).  FALSE when monitoring is off. */
DDS_DLLEXPORT DDS_Boolean QOLV_Utility_take_heap_snapshot(const char *filename, DDS_Boolean print_details);
DDS_DLLEXPORT DDS_Boolean QOLV_Utility_enable_heap_monitoring(void);
DDS_DLLEXPORT DDS_Boolean
QOLV_Utility_enable_heap_monitoring_w_params(const QOLV_Utility_HeapMonitoringParams_t *params);
DDS_DLLEXPORT void QOLV_Utility_disable_heap_monitoring(void);
DDS_DLLEXPORT DDS_Boolean QOLV_Utility_pause_heap_monitoring(void);
DDS_DLLEXPORT DDS_Boolean QOLV_Utility_resume_heap_monitoring(void);
/* Not available: always FALSE. */
DDS_DLLEXPORT DDS_Boolean QOLV_Utility_enable_function_history(void);
/* Allocates a console window for log output where the platform has one. */
DDS_DLLEXPORT void DDS_DomainParticipantUtility_setup_consoleI(void);

/* ---- Network capture -------------------------------------------------
 * Capture must be enabled before the participants to capture are
 * created.  Each participant's RTPS traffic goes into a file (classic
 * pcap, readable only by its owner); for all participants the file of
 * each is named after the prefix, "_GUID-" and its instance id. */
DDS_DLLEXPORT DDS_Boolean QOLV_Utility_enable_network_capture(void);
DDS_DLLEXPORT DDS_Boolean QOLV_Utility_disable_network_capture(void);
DDS_DLLEXPORT DDS_Boolean
QOLV_Utility_set_default_network_capture_params(const QOLV_Utility_NetworkCaptureParams_t *params);
DDS_DLLEXPORT DDS_Boolean QOLV_Utility_start_network_capture_w_params_for_participant(
    DDS_DomainParticipant *participant, const char *filename, const QOLV_Utility_NetworkCaptureParams_t *params);
DDS_DLLEXPORT DDS_Boolean QOLV_Utility_start_network_capture_for_participant(DDS_DomainParticipant *participant,
                                                                             const char *filename);
DDS_DLLEXPORT DDS_Boolean QOLV_Utility_stop_network_capture_for_participant(DDS_DomainParticipant *participant);
DDS_DLLEXPORT DDS_Boolean QOLV_Utility_pause_network_capture_for_participant(DDS_DomainParticipant *participant);
DDS_DLLEXPORT DDS_Boolean QOLV_Utility_resume_network_capture_for_participant(DDS_DomainParticipant *participant);
DDS_DLLEXPORT DDS_Boolean
QOLV_Utility_start_network_capture_w_params(const char *filename, const QOLV_Utility_NetworkCaptureParams_t *params);
DDS_DLLEXPORT DDS_Boolean QOLV_Utility_start_network_capture(const char *filename);
DDS_DLLEXPORT DDS_Boolean QOLV_Utility_stop_network_capture(void);
DDS_DLLEXPORT DDS_Boolean QOLV_Utility_pause_network_capture(void);
DDS_DLLEXPORT DDS_Boolean QOLV_Utility_resume_network_capture(void);
/* TRUE while capture runs for all participants. */
DDS_DLLEXPORT DDS_Boolean QOLV_Utility_NetworkCapture_isGlobal(void);
/* The participant's capture file name under the all-participants prefix. */
DDS_DLLEXPORT DDS_Boolean QOLV_Utility_NetworkCapture_getFilename(char *buffer, DDS_UnsignedLong size,
                                                                  DDS_DomainParticipant *participant);
DDS_DLLEXPORT void QOLV_Utility_NetworkCapture_logIsShmemInboundPidSupported(
    const struct DDS_PropertyQosPolicy *property);
/* 0 start, 1 stop, 2 pause, 3 resume, over every participant. */
DDS_DLLEXPORT DDS_Boolean QOLV_Utility_run_network_capture_operation_for_all_participants(DDS_Long operation);

DDS_C_END_DECLS

#endif
