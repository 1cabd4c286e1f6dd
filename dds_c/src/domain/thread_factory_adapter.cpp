// Thread factories: the factory's default one, the adapter that lets the
// core create threads through an application's thread factory, and the
// factory's get and set operations.
#include "domain/thread_factory_adapter.h"

#include "dds_c/dds_c_thread_settings.h"
#include "domain/domain_participant_factory_impl.h"
#include "qolvcore/osapi.h"
#include "runtime/log_private.h"

// Converts between the DDS thread factory interface and the core's, in both directions. The
// default DDS_ThreadFactory carries a core factory as its factory_data, and its callbacks unpack
// thread settings into the core's separate arguments. The adapter does the reverse: it registers
// itself as the user object of a new core factory, whose callbacks pack the arguments into
// settings and call the application's functions. The participant factory's get and set operations
// copy the current DDS_ThreadFactory by value under the factory's lock, so the functions and their
// data change together.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

extern "C" {

// A marker recognised by its address in set_thread_factory. A copy of it does not work as one: its
// three nulls would be rejected there as a bad parameter.
const struct DDS_ThreadFactory DDS_THREAD_FACTORY_USE_DEFAULT = {nullptr, nullptr, nullptr};

// The create_thread function of the default factory. factory_data is cast without a check, so it
// has to be the core factory that createDefaultFactory stored. Returns null when factory_data or
// settings is null, or when the CPU list cannot be converted.
DDS_Thread *DDS_ThreadFactoryDefault_createThread(void *factory_data, const char *thread_name,
                                                  const DDS_ThreadSettings_t *settings, void *(*thread_routine)(void *),
                                                  void *routine_param) {
    static const char *const METHOD_NAME = "DDS_ThreadFactoryDefault_createThread";
    if (factory_data == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "factory_data");
        return nullptr;
    }
    if (settings == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "settings");
        return nullptr;
    }
    // The settings hold processors as a list while the core takes a bitmap. A failed conversion
    // ends the call before a thread exists.
    ZUVOsapiCpuBitmap bitmap;
    if (DDS_ThreadSettings_cpuListToBitmap(&bitmap, settings) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "DDS_ThreadSettings_cpuListToBitmap");
        return nullptr;
    }
    return ZUVOsapiThreadFactory_createThread(static_cast<ZUVOsapiThreadFactory *>(factory_data), thread_name,
                                              settings->priority, static_cast<int>(settings->mask),
                                              settings->stack_size, &bitmap, thread_routine, routine_param);
}

// With a null factory_data this logs and returns without deleting the thread, as there is no core
// factory to hand it to.
void DDS_ThreadFactoryDefault_deleteThread(void *factory_data, DDS_Thread *thread) {
    if (factory_data == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_ThreadFactoryDefault_deleteThread", DDS_LOG_BAD_PARAMETER_s, "factory_data");
        return;
    }
    ZUVOsapiThreadFactory_deleteThread(static_cast<ZUVOsapiThreadFactory *>(factory_data), thread);
}

// Builds the structure first and then the core factory it refers to; null means one of the two
// could not be made. The caller owns the result and releases both parts with deleteDefaultFactory.
DDS_ThreadFactory *DDS_ThreadFactoryAdapter_createDefaultFactory(void) {
    static const char *const METHOD_NAME = "DDS_ThreadFactoryAdapter_createDefaultFactory";
    DDS_ThreadFactory *factory = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&factory, struct DDS_ThreadFactory)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d,
                         static_cast<int>(sizeof(DDS_ThreadFactory)));
        return nullptr;
    }
    factory->create_thread = DDS_ThreadFactoryDefault_createThread;
    factory->delete_thread = DDS_ThreadFactoryDefault_deleteThread;
    factory->factory_data = ZUVOsapiThreadFactory_newDefault();
    if (factory->factory_data == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "default thread factory");
        // The structure is already allocated at this point, so it is freed here before the failure
        // is reported to the caller.
        ZUVOsapiHeap_freeStructure(factory);
        return nullptr;
    }
    return factory;
}

// The core factory goes first because the pointer to it lives in the structure freed next. Copies
// of the structure share that factory_data pointer and stop being usable here too.
void DDS_ThreadFactoryAdapter_deleteDefaultFactory(DDS_ThreadFactory *factory) {
    if (factory == nullptr) return;
    ZUVOsapiThreadFactory_delete(static_cast<ZUVOsapiThreadFactory *>(factory->factory_data));
    ZUVOsapiHeap_freeStructure(factory);
}

// Create callback of the core factory made in initialize. It recovers the adapter from the user
// object, packs the arguments into a settings structure and forwards to the application's
// create_thread. Null is returned if the adapter or its function is missing, if the CPU conversion
// fails, or if the application returns null.
ZUVOsapiThread *DDS_ThreadFactoryAdapter_createThread(ZUVOsapiThreadFactory *factory, const char *name, int priority,
                                                      int options, int stack_size, const ZUVOsapiCpuBitmap *cpu_bitmap,
                                                      ZUVOsapiThreadRoutine routine, void *param) {
    auto *adapter = static_cast<DDS_ThreadFactoryAdapter *>(ZUVOsapiThreadFactory_getUserObject(factory));
    // While initialize is still running the function pointers are null, so a call that early ends
    // here.
    if (adapter == nullptr || adapter->create_thread == nullptr) return nullptr;
    DDS_ThreadSettings_t settings;
    DDS_ThreadSettings_t_initialize(&settings);
    settings.mask = static_cast<DDS_ThreadSettingsKindMask>(options);
    settings.priority = priority;
    settings.stack_size = stack_size;
    // Stays null when the conversion fails, which lets both outcomes share the finalize and return
    // below.
    ZUVOsapiThread *thread = nullptr;
    // Stands in for a null cpu_bitmap, so the conversion receives a real, cleared bitmap instead
    // of a null pointer.
    ZUVOsapiCpuBitmap empty;
    ZUVOsapiCpuBitmap_clear(&empty);
    if (DDS_ThreadSettings_CpuListFromBitmap(cpu_bitmap != nullptr ? cpu_bitmap : &empty, &settings) !=
        DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, "DDS_ThreadFactoryAdapter_createThread", ZUV_LOG_ANY_FAILURE_s,
                         "convert CPU list from CPU bit map");
    } else {
        // The settings are local and finalized right after this call, so an application that needs
        // them later has to copy them.
        thread = adapter->create_thread(adapter->factory_data, name, &settings, routine, param);
    }
    DDS_ThreadSettings_t_finalize(&settings);
    return thread;
}

// Delete callback of the same core factory. Without an adapter or a delete function it does
// nothing and logs nothing.
void DDS_ThreadFactoryAdapter_deleteThread(ZUVOsapiThreadFactory *factory, ZUVOsapiThread *thread) {
    auto *adapter = static_cast<DDS_ThreadFactoryAdapter *>(ZUVOsapiThreadFactory_getUserObject(factory));
    if (adapter != nullptr && adapter->delete_thread != nullptr) adapter->delete_thread(adapter->factory_data, thread);
}

// Sets up an adapter in storage the caller provides. The adapter's address is registered with the
// core factory, so the structure must not be moved or copied elsewhere while that factory is in
// use. The application's DDS_ThreadFactory is copied and may go away afterwards, but whatever its
// factory_data points to must stay valid.
DDS_Boolean DDS_ThreadFactoryAdapter_initialize(DDS_ThreadFactoryAdapter *adapter,
                                                const DDS_ThreadFactory *thread_factory) {
    if (adapter == nullptr || thread_factory == nullptr) return DDS_BOOLEAN_FALSE;
    *adapter = DDS_ThreadFactoryAdapter{nullptr, nullptr, nullptr, nullptr};
    adapter->osapi_factory = ZUVOsapiThreadFactory_new(DDS_ThreadFactoryAdapter_createThread,
                                                       DDS_ThreadFactoryAdapter_deleteThread, adapter);
    if (adapter->osapi_factory == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_ThreadFactoryAdapter_initialize", ZUV_LOG_CREATION_FAILURE_s,
                         "ZUVOsapiThreadFactory");
        return DDS_BOOLEAN_FALSE;
    }
    // Copied after the core factory exists, so an adapter whose core factory could not be created
    // keeps nulls in these fields.
    adapter->factory_data = thread_factory->factory_data;
    adapter->create_thread = thread_factory->create_thread;
    adapter->delete_thread = thread_factory->delete_thread;
    return DDS_BOOLEAN_TRUE;
}

// Deletes the core factory but neither the adapter's storage nor the application's factory_data.
// Clearing the pointer makes asOsapiFactory return null from here on.
void DDS_ThreadFactoryAdapter_finalize(DDS_ThreadFactoryAdapter *adapter) {
    if (adapter == nullptr) return;
    ZUVOsapiThreadFactory_delete(adapter->osapi_factory);
    adapter->osapi_factory = nullptr;
}

// Heap version of initialize; the result is released with DDS_ThreadFactoryAdapter_delete. A null
// thread_factory is caught inside initialize, so it also ends in a logged failure and a null
// result.
DDS_ThreadFactoryAdapter *DDS_ThreadFactoryAdapter_fromThreadFactory(const DDS_ThreadFactory *thread_factory) {
    static const char *const METHOD_NAME = "DDS_ThreadFactoryAdapter_fromThreadFactory";
    DDS_ThreadFactoryAdapter *adapter = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&adapter, struct DDS_ThreadFactoryAdapter)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d,
                         static_cast<int>(sizeof(DDS_ThreadFactoryAdapter)));
        return nullptr;
    }
    if (!DDS_ThreadFactoryAdapter_initialize(adapter, thread_factory)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_INIT_FAILURE_s, "DDS_ThreadFactoryAdapter object");
        // Freeing is enough here: when initialize returns false, the adapter holds no core factory
        // to delete.
        ZUVOsapiHeap_freeStructure(adapter);
        return nullptr;
    }
    return adapter;
}

// Finalize has to come before the free, since it reads the core factory pointer from the adapter.
void DDS_ThreadFactoryAdapter_delete(DDS_ThreadFactoryAdapter *adapter) {
    if (adapter == nullptr) return;
    DDS_ThreadFactoryAdapter_finalize(adapter);
    ZUVOsapiHeap_freeStructure(adapter);
}

// The returned pointer is borrowed: the adapter still owns the core factory, which lasts until
// finalize.
ZUVOsapiThreadFactory *DDS_ThreadFactoryAdapter_asOsapiFactory(DDS_ThreadFactoryAdapter *adapter) {
    return adapter != nullptr ? adapter->osapi_factory : nullptr;
}

// ---- The factory's thread factory --------------------------------------------------

DDS_ThreadFactory DDS_DomainParticipantFactory_get_thread_factory(DDS_DomainParticipantFactory *self) {
    // This empty value is what a caller gets for a null self or a failed lock, so a null
    // create_thread signals failure.
    DDS_ThreadFactory result = {nullptr, nullptr, nullptr};
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_DomainParticipantFactory_get_thread_factory", DDS_LOG_BAD_PARAMETER_s, "self");
        return result;
    }
    if (DDS_DomainParticipantFactory_lockI(self) != 0) return result;
    // Copied while locked, so a concurrent set cannot leave the result with one factory's
    // functions and another's data.
    result = self->thread_factory;
    DDS_DomainParticipantFactory_unlockI(self);
    return result;
}

DDS_ThreadFactory DDS_DomainParticipantFactory_get_default_thread_factory(DDS_DomainParticipantFactory *self) {
    DDS_ThreadFactory result = {nullptr, nullptr, nullptr};
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_DomainParticipantFactory_get_default_thread_factory", DDS_LOG_BAD_PARAMETER_s,
                         "self");
        return result;
    }
    if (self->default_thread_factory != nullptr) result = *self->default_thread_factory;
    return result;
}

// Null or the address of DDS_THREAD_FACTORY_USE_DEFAULT selects the default factory. Other
// factories need both functions; one that lacks either is refused and the current factory stays in
// place. The structure is copied, so what factory_data points to must outlive its use here.
DDS_ReturnCode_t DDS_DomainParticipantFactory_set_thread_factory(DDS_DomainParticipantFactory *self,
                                                                 const DDS_ThreadFactory *thread_factory) {
    static const char *const METHOD_NAME = "DDS_DomainParticipantFactory_set_thread_factory";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (ZUVOsapiSemaphore_take(self->mutex, nullptr) != ZUV_OSAPI_SEMAPHORE_STATUS_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_MUTEX_TAKE_FAILURE);
        return DDS_RETCODE_ERROR;
    }
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    if (thread_factory == nullptr || thread_factory == &DDS_THREAD_FACTORY_USE_DEFAULT) {
        self->thread_factory = *self->default_thread_factory;
    } else if (thread_factory->create_thread == nullptr || thread_factory->delete_thread == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s,
                         "thread_factory. All the operations in the DDS_ThreadFactory interface must be implemented");
        // Recorded instead of returned, because the mutex is held and still has to be given back
        // below.
        result = DDS_RETCODE_BAD_PARAMETER;
    } else {
        self->thread_factory = *thread_factory;
    }
    // A failed give replaces the earlier result with an error, even if the new factory has already
    // been stored.
    if (ZUVOsapiSemaphore_give(self->mutex) != ZUV_OSAPI_SEMAPHORE_STATUS_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_MUTEX_GIVE_FAILURE);
        return DDS_RETCODE_ERROR;
    }
    return result;
}

}  // extern "C"
