// Adapter from an application's thread factory to the core's.
#ifndef DDS_C_DOMAIN_THREAD_FACTORY_ADAPTER_H
#define DDS_C_DOMAIN_THREAD_FACTORY_ADAPTER_H

#include "dds_c/dds_c_domain_factory.h"
#include "qolvcore/osapi_thread.h"

// Declares the adapter that presents an application's thread factory to the core as a core
// factory, along with the default DDS factory that wraps the core's own. The adapter owns
// osapi_factory, while the other three fields are copies of what the application supplied. It is
// either built in caller storage with initialize and finalize, or on the heap with
// fromThreadFactory and delete; the two pairs must not be mixed, because delete also frees the
// structure.
struct DDS_ThreadFactoryAdapter {
    struct ZUVOsapiThreadFactory *osapi_factory;
    // Handed back as the first argument of both functions below; the adapter does not look inside
    // it.
    void *factory_data;
    DDS_ThreadFactory_CreateThreadFunction create_thread;
    DDS_ThreadFactory_DeleteThreadFunction delete_thread;
};

extern "C" {

// Returns null on failure; otherwise the caller releases the result with deleteDefaultFactory.
DDS_DLLEXPORT struct DDS_ThreadFactory *DDS_ThreadFactoryAdapter_createDefaultFactory(void);
DDS_DLLEXPORT void DDS_ThreadFactoryAdapter_deleteDefaultFactory(struct DDS_ThreadFactory *factory);
DDS_DLLEXPORT struct DDS_ThreadFactoryAdapter *DDS_ThreadFactoryAdapter_fromThreadFactory(
    const struct DDS_ThreadFactory *thread_factory);
DDS_DLLEXPORT void DDS_ThreadFactoryAdapter_delete(struct DDS_ThreadFactoryAdapter *adapter);
DDS_DLLEXPORT DDS_Boolean DDS_ThreadFactoryAdapter_initialize(struct DDS_ThreadFactoryAdapter *adapter,
                                                              const struct DDS_ThreadFactory *thread_factory);
DDS_DLLEXPORT void DDS_ThreadFactoryAdapter_finalize(struct DDS_ThreadFactoryAdapter *adapter);
// Gives the core a borrowed pointer that becomes invalid once the adapter is finalized or deleted.
DDS_DLLEXPORT struct ZUVOsapiThreadFactory *DDS_ThreadFactoryAdapter_asOsapiFactory(
    struct DDS_ThreadFactoryAdapter *adapter);
// Matches the callback form that initialize passes to ZUVOsapiThreadFactory_new, so its parameters
// cannot be changed on their own.
struct ZUVOsapiThread *DDS_ThreadFactoryAdapter_createThread(struct ZUVOsapiThreadFactory *factory, const char *name,
                                                             int priority, int options, int stack_size,
                                                             const struct ZUVOsapiCpuBitmap *cpu_bitmap,
                                                             ZUVOsapiThreadRoutine routine, void *param);
void DDS_ThreadFactoryAdapter_deleteThread(struct ZUVOsapiThreadFactory *factory, struct ZUVOsapiThread *thread);
// Matches the create_thread field of DDS_ThreadFactory, where createDefaultFactory stores it.
DDS_Thread *DDS_ThreadFactoryDefault_createThread(void *factory_data, const char *thread_name,
                                                  const struct DDS_ThreadSettings_t *settings,
                                                  void *(*thread_routine)(void *), void *routine_param);
void DDS_ThreadFactoryDefault_deleteThread(void *factory_data, DDS_Thread *thread);

}  // extern "C"

#endif
