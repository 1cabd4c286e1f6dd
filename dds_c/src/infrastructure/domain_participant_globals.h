// The reference-counted process globals: workers, thread-specific keys,
// clocks, the RTPS id generator, the list of participant factories, the
// monitoring globals, and the per-worker callback records behind the
// callback-legality rule.
//
// Lock order: the core's process-wide lock, ZUV_TypeCodeFactory_g_lock,
// the globals mutex, a participant factory's mutex.  A caller that takes
// its first reference with take_global_lock 0 (the participant factory,
// the type-code factory) must already hold the process-wide lock.
#ifndef DDS_C_INFRASTRUCTURE_DOMAIN_PARTICIPANT_GLOBALS_H
#define DDS_C_INFRASTRUCTURE_DOMAIN_PARTICIPANT_GLOBALS_H

#include <atomic>

#include "dds_c/dds_c_basic_types.h"
#include "monitoring/monitoring_globals.h"
#include "qolvcore/osapi_thread.h"
#include "qolvcore/reda_worker.h"

struct DDS_DomainParticipantFactoryImpl;
struct DDS_RtpsAppIdGenerator;
struct DDS_SystemResourceLimitsQosPolicy;

struct DDS_DomainParticipantGlobalsFactoryNode {
    struct DDS_DomainParticipantGlobalsFactoryNode *next;
    struct DDS_DomainParticipantGlobalsFactoryNode *prev;
    struct DDS_DomainParticipantFactoryImpl *factory;
};

struct DDS_DomainParticipantGlobalsFactoryList {
    struct DDS_DomainParticipantGlobalsFactoryNode *head;
    struct DDS_DomainParticipantGlobalsFactoryNode *tail;
    DDS_Long count;
};

struct DDS_DomainParticipantGlobals {
    std::atomic<struct ZUVOsapiSemaphore *> mutex;
    std::atomic<DDS_UnsignedLong> reference_count;
    unsigned int worker_tss_key;
    unsigned int user_worker_tss_key;
    struct ZUVOsapiThreadTssFactory *tss_factory;
    struct DDS_DomainParticipantGlobalsFactoryList factory_list;
    struct ZUVClock *monotonic_clock;
    struct ZUVClock *system_clock;
    struct ZUVClock *high_resolution_clock;
    struct DDS_RtpsAppIdGenerator *app_id_generator;
    std::atomic<struct REDAWorkerFactory *> worker_factory;
    std::atomic<struct REDAObjectPerWorker *> callbackInfoPerWorker;
    // How many workers' callback information names an entity: while none
    // does, every operation is legal without looking up the caller's worker.
    std::atomic<DDS_Long> workers_in_callback;
    struct ZUV_MonitoringGlobals monitoring_globals;
};

// One per worker: which entity's listener callback the thread runs.
struct DDS_DomainParticipantGlobalsCallbackInfo {
    void *entity;
    struct REDAExclusiveArea *exclusive_area;
    DDS_Long status_kind;
    DDS_Long no_recursion;
    DDS_Long depth;
};

extern "C" {

// The type-code factory's lock, taken after the process-wide lock.
DDS_DLLEXPORT int ZUV_TypeCodeFactory_GlobalLock_lock(void);
DDS_DLLEXPORT int ZUV_TypeCodeFactory_GlobalLock_unlock(void);

struct DDS_DomainParticipantGlobals *DDS_DomainParticipantGlobals_get_instanceI(void);
DDS_ReturnCode_t DDS_DomainParticipantGlobals_initializeI(struct DDS_DomainParticipantGlobals *self,
                                                          DDS_Boolean take_global_lock);
// 0 on success, 1 when a lock failed.
int DDS_DomainParticipantGlobals_finalizeI(struct DDS_DomainParticipantGlobals *self, DDS_Boolean by_type_code_factory,
                                           DDS_Boolean take_global_lock);
DDS_Boolean DDS_DomainParticipantGlobals_is_initializedI(struct DDS_DomainParticipantGlobals *self);
int DDS_DomainParticipantGlobals_lock(struct DDS_DomainParticipantGlobals *self);
int DDS_DomainParticipantGlobals_unlock(struct DDS_DomainParticipantGlobals *self);
int DDS_DomainParticipantGlobals_addFactoryToList(struct DDS_DomainParticipantGlobals *self,
                                                  struct DDS_DomainParticipantFactoryImpl *factory);
void DDS_DomainParticipantGlobals_deleteFactoryFromList(struct DDS_DomainParticipantGlobals *self,
                                                        struct DDS_DomainParticipantFactoryImpl *factory);
struct DDS_DomainParticipantGlobalsFactoryList *DDS_DomainParticipantGlobals_getParticipantFactoryList(void);
struct ZUV_MonitoringGlobals *DDS_DomainParticipantGlobals_getMonitoringGlobals(void);
struct ZUVClock *DDS_DomainParticipantGlobals_get_system_clock(void);
struct ZUVClock *DDS_DomainParticipantGlobals_get_monotonic_clock(void);
struct ZUVClock *DDS_DomainParticipantGlobals_get_high_resolution_clock(void);
struct DDS_RtpsAppIdGenerator *DDS_DomainParticipantGlobals_get_app_id_generatorI(void);
struct ZUVOsapiThreadTssFactory *DDS_DomainParticipantGlobals_get_tss_factoryI(void);
struct REDAWorkerFactory *DDS_DomainParticipantGlobals_get_worker_factoryI(void);
struct REDAObjectPerWorker *DDS_DomainParticipantGlobals_get_callbackInfoPerWorkerI(
    struct DDS_DomainParticipantGlobals *self);

// The worker factory, built on first need from the factory's system
// resource limits; existed_out (may be null) receives 1 when it existed.
struct REDAWorkerFactory *DDS_DomainParticipantGlobals_initializeWorkerFactoryI(
    struct DDS_DomainParticipantGlobals *self, const struct DDS_SystemResourceLimitsQosPolicy *limits,
    struct DDS_DomainParticipantFactoryImpl *factory, int *existed_out);
struct REDAWorker *DDS_DomainParticipantGlobals_get_worker_per_threadI(struct DDS_DomainParticipantGlobals *self);
struct REDAWorker *DDS_DomainParticipantGlobals_create_worker_per_thread_with_nameI(
    struct DDS_DomainParticipantGlobals *self, const char *name);
DDS_ReturnCode_t DDS_DomainParticipantGlobals_set_worker_per_threadI(struct DDS_DomainParticipantGlobals *self,
                                                                     struct REDAWorker *worker);
// Clears both worker keys of the calling thread and destroys its user
// worker (used when a thread unregisters itself).
void DDS_DomainParticipantGlobals_release_worker_per_threadI(struct DDS_DomainParticipantGlobals *self);

DDS_Boolean DDS_DomainParticipantGlobals_set_callback_infoI(struct DDS_DomainParticipantGlobals *self, void *entity,
                                                            struct REDAExclusiveArea *exclusive_area,
                                                            DDS_Long status_kind, DDS_Boolean no_recursion,
                                                            struct REDAWorker *worker);
DDS_Boolean DDS_DomainParticipantGlobals_clear_callback_infoI(struct DDS_DomainParticipantGlobals *self,
                                                              struct REDAWorker *worker);
DDS_Boolean DDS_DomainParticipantGlobals_is_in_callbackI(const struct DDS_DomainParticipantGlobalsCallbackInfo *info);
// False while no worker runs a listener callback (then no operation is
// illegal for being called from one).  A thread sees its own callback
// information's changes at once.
DDS_Boolean DDS_DomainParticipantGlobals_is_any_worker_in_callbackI(const struct DDS_DomainParticipantGlobals *self);
DDS_Boolean DDS_DomainParticipantGlobals_is_operation_legalI(struct DDS_DomainParticipantGlobals *self,
                                                             struct REDAExclusiveArea *exclusive_area, void *entity,
                                                             struct REDAWorker *worker);
void *DDS_DomainParticipantGlobals_create_callbackInfoI(void *param, struct REDAWorker *worker);
void DDS_DomainParticipantGlobals_destroy_callbackInfoI(void *info, void *param, struct REDAWorker *worker);

// Hooks through which the logger reaches the process's workers; each
// receives the globals as its context.
struct REDAWorker *DDS_DomainParticipantGlobals_getWorkerFunction(void *globals);
struct REDAWorker *DDS_DomainParticipantGlobals_createWorkerFunction(void *globals, const char *name);
void DDS_DomainParticipantGlobals_destroyWorkerFunction(void *globals, struct REDAWorker *worker);
DDS_ReturnCode_t DDS_DomainParticipantGlobals_associateWorkerFunction(void *globals, struct REDAWorker *worker);

void DDS_DomainParticipantGlobals_workerTssDestructor(void *worker, void *globals);

}  // extern "C"

#endif
