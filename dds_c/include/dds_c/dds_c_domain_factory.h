/* The domain participant factory: the process-wide singleton, its
 * entity-listener hooks and its thread factory. */
#ifndef DDS_C_DOMAIN_FACTORY_H
#define DDS_C_DOMAIN_FACTORY_H

#include "dds_c/dds_c_basic_types.h"

DDS_C_BEGIN_DECLS

struct DDS_EntityImpl;
struct DDS_ThreadSettings_t;
struct ZUVOsapiThread;

typedef struct DDS_DomainParticipantFactoryImpl DDS_DomainParticipantFactory;

/* ---- Singleton ---- */
/* The factory, built on the first call; null when it cannot be built
 * (the next call tries again). */
DDS_DLLEXPORT DDS_DomainParticipantFactory *DDS_DomainParticipantFactory_get_instance(void);
/* Destroys the factory; DDS_RETCODE_OK when there is none, and
 * DDS_RETCODE_PRECONDITION_NOT_MET while participants exist. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactory_finalize_instance(void);
/* Releases the calling thread's resources (its worker). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactory_unregister_thread(DDS_DomainParticipantFactory *self);
/* Busy-loop spins per microsecond, measured once. */
DDS_DLLEXPORT DDS_UnsignedLongLong DDS_DomainParticipantFactory_get_spin_per_usec(DDS_DomainParticipantFactory *self);

/* ---- Entity listener ----
 * Hooks called around entity operations; a null slot is skipped.  The
 * before-hooks return a cookie handed to the matching after-hook.  The
 * slots of each entity kind are typed by the operations that call them;
 * here they are stored as generic function pointers. */
typedef void (*DDS_DomainParticipantFactoryEntityListener_HookFunction)(void);
typedef void *(*DDS_DomainParticipantFactoryEntityListener_OnBeforeEnableFunction)(struct DDS_EntityImpl *entity,
                                                                                   DDS_ReturnCode_t *retcode,
                                                                                   void *listener_data);
typedef void (*DDS_DomainParticipantFactoryEntityListener_OnAfterEnableFunction)(struct DDS_EntityImpl *entity,
                                                                                 DDS_ReturnCode_t retcode, void *cookie,
                                                                                 void *listener_data);

#define DDS_ENTITY_LISTENER_HOOKS_9(KIND)                                               \
    DDS_DomainParticipantFactoryEntityListener_HookFunction on_before_##KIND##_create;  \
    DDS_DomainParticipantFactoryEntityListener_HookFunction on_after_##KIND##_create;   \
    DDS_DomainParticipantFactoryEntityListener_HookFunction on_before_##KIND##_delete;  \
    DDS_DomainParticipantFactoryEntityListener_HookFunction on_after_##KIND##_delete;   \
    DDS_DomainParticipantFactoryEntityListener_HookFunction on_before_##KIND##_set_qos; \
    DDS_DomainParticipantFactoryEntityListener_HookFunction on_after_##KIND##_set_qos;
#define DDS_ENTITY_LISTENER_HOOKS_LISTENER(KIND)                                             \
    DDS_DomainParticipantFactoryEntityListener_HookFunction on_before_##KIND##_set_listener; \
    DDS_DomainParticipantFactoryEntityListener_HookFunction on_after_##KIND##_set_listener;  \
    DDS_DomainParticipantFactoryEntityListener_HookFunction on_##KIND##_get_listener;
#define DDS_ENTITY_LISTENER_HOOKS_CONTAINED(KIND)                                                         \
    DDS_DomainParticipantFactoryEntityListener_HookFunction on_before_##KIND##_delete_contained_entities; \
    DDS_DomainParticipantFactoryEntityListener_HookFunction on_after_##KIND##_delete_contained_entities;

struct DDS_DomainParticipantFactoryEntityListener {
    DDS_ENTITY_LISTENER_HOOKS_9(participant)
    DDS_ENTITY_LISTENER_HOOKS_CONTAINED(participant)
    DDS_ENTITY_LISTENER_HOOKS_LISTENER(participant)
    DDS_ENTITY_LISTENER_HOOKS_9(publisher)
    DDS_ENTITY_LISTENER_HOOKS_CONTAINED(publisher)
    DDS_ENTITY_LISTENER_HOOKS_LISTENER(publisher)
    DDS_ENTITY_LISTENER_HOOKS_9(subscriber)
    DDS_ENTITY_LISTENER_HOOKS_CONTAINED(subscriber)
    DDS_ENTITY_LISTENER_HOOKS_LISTENER(subscriber)
    DDS_ENTITY_LISTENER_HOOKS_9(datawriter)
    DDS_ENTITY_LISTENER_HOOKS_LISTENER(datawriter)
    DDS_ENTITY_LISTENER_HOOKS_9(datareader)
    DDS_ENTITY_LISTENER_HOOKS_LISTENER(datareader)
    DDS_ENTITY_LISTENER_HOOKS_9(topic)
    DDS_ENTITY_LISTENER_HOOKS_LISTENER(topic)
    DDS_DomainParticipantFactoryEntityListener_OnBeforeEnableFunction on_before_enable;
    DDS_DomainParticipantFactoryEntityListener_OnAfterEnableFunction on_after_enable;
    void *listener_data;
};

DDS_DLLEXPORT struct DDS_DomainParticipantFactoryEntityListener *DDS_DomainParticipantFactory_get_entity_listener(
    DDS_DomainParticipantFactory *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactory_set_entity_listener(
    DDS_DomainParticipantFactory *self, const struct DDS_DomainParticipantFactoryEntityListener *listener);

/* ---- Thread factory ----
 * How participants create and delete their threads.  create_thread
 * returns the new thread (a core thread handle) or null. */
typedef struct ZUVOsapiThread DDS_Thread;
typedef DDS_Thread *(*DDS_ThreadFactory_CreateThreadFunction)(void *factory_data, const char *thread_name,
                                                              const struct DDS_ThreadSettings_t *settings,
                                                              void *(*thread_routine)(void *), void *routine_param);
typedef void (*DDS_ThreadFactory_DeleteThreadFunction)(void *factory_data, DDS_Thread *thread);

struct DDS_ThreadFactory {
    void *factory_data;
    DDS_ThreadFactory_CreateThreadFunction create_thread;
    DDS_ThreadFactory_DeleteThreadFunction delete_thread;
};

/* Its address, passed to set_thread_factory, restores the default. */
extern DDS_DLLEXPORT const struct DDS_ThreadFactory DDS_THREAD_FACTORY_USE_DEFAULT;

DDS_DLLEXPORT struct DDS_ThreadFactory DDS_DomainParticipantFactory_get_thread_factory(
    DDS_DomainParticipantFactory *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactory_set_thread_factory(
    DDS_DomainParticipantFactory *self, const struct DDS_ThreadFactory *thread_factory);
DDS_DLLEXPORT struct DDS_ThreadFactory DDS_DomainParticipantFactory_get_default_thread_factory(
    DDS_DomainParticipantFactory *self);

/* Turns the thread-exit clean-up of per-thread resources on or off. */
DDS_DLLEXPORT void QOLV_Config_enable_automatic_tss_cleanup(DDS_Boolean enable);

/* Test hooks: replace the host hardware address used for identifiers. */
DDS_DLLEXPORT void DDSCDomainParticipantTester_startUsingTestHostHwAddr(const DDS_Octet address[8]);
DDS_DLLEXPORT void DDSCDomainParticipantTester_stopUsingTestHostHwAddr(void);

DDS_C_END_DECLS

#endif
