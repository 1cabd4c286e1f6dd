// A thread factory whose threads run on stacks it obtains from an
// allocator and fills with a marker octet first, so that how deep each
// thread's stack has been used can be read while it runs.  The factory
// presents itself as a DDS_ThreadFactory, so participants and
// asynchronous wait sets accept it.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dds_c/dds_c_thread_settings.h"
#include "dds_c/dds_c_utility.h"
#include "qolvcore/osapi.h"
#include "qolvcore/osapi_managed_stack.h"
#include "qolvcore/osapi_thread.h"
#include "qolvcore/reda_string.h"
#include "runtime/log_private.h"

// Creates threads through the DDS_ThreadFactory callbacks, runs them on stacks from a pluggable
// allocator and keeps a record of them in a doubly linked list. createThread obtains the stack,
// startThreadRecord fills it with the marker octet and starts the thread on it, and the record
// then joins the list. The pointer handed out as DDS_Thread is that record, so deleteThread can
// cast it back, unlink it and release what it holds. The query functions walk the list, and stack
// usage is found by counting the marker octets still intact at the low end.
#define SUBMODULE DDS_SUBMODULE_MASK_NDDS_UTILITY

// threadFactory.factory_data points back to this struct, which is how the callbacks find the list
// and the allocator. The struct must therefore stay alive as long as anything holds the
// DDS_ThreadFactory inside it.
struct QOLV_StackManagedThreadFactory {
    struct DDS_ThreadFactory threadFactory;
    // Both ends are null when the list is empty. Records stand in creation order, and count
    // changes together with the links in appendThread and unlinkThread.
    QOLV_StackManagedThread *first;
    QOLV_StackManagedThread *last;
    DDS_Long count;
    void *allocatorData;
    // Gets allocatorData and a pointer to the wanted size, which it may change to the size it
    // really provides. Its address also tells ownsItsStacks who frees the stacks.
    QOLV_ThreadStackAllocator_CreateStackFunction createStack;
};

// A started thread, reachable from the factory between appendThread and unlinkThread.
struct QOLV_StackManagedThread {
    QOLV_StackManagedThreadFactory *list;
    QOLV_StackManagedThread *next;
    QOLV_StackManagedThread *prev;
    struct ZUVOsapiThread *thread;
    // Own heap copy, so the caller's name string need not outlive the create call.
    char *name;
    // Base address given by the allocator. Together with stackSize it bounds the scan in
    // get_stack_usage_max, so both must describe the same block.
    void *stack;
    DDS_UnsignedLong stackSize;
    // Opaque to this code, which stores it and hands it back but does not free it with the record.
    void *userObject;
};

namespace {

// Requested when settings->stack_size is -1. With 4096-octet pages the heap allocator leaves it as
// it is, since it is exactly 16 pages.
constexpr DDS_UnsignedLong kDefaultStackSize = 65536;
// Written by startThreadRecord and looked for by get_stack_usage_max; the measurement works
// because both use the same value.
constexpr unsigned char kUntouched = ':';
// Answer of the size and usage getters for a null record. Zero would not do, because it is a valid
// usage result.
constexpr DDS_UnsignedLong kNullResult = 0xFFFFFFFFu;

// Decides by the allocator function and not by whether an allocator was passed: a caller that
// names the heap-based function explicitly also gets its stacks freed by the factory. Stacks from
// another function are left to whoever supplied it.
bool ownsItsStacks(const QOLV_StackManagedThreadFactory *factory) {
    return factory->createStack == QOLV_HeapBasedStackAllocator_createHeapBasedStack;
}

// Adds at the tail, so index 0 stays the oldest thread. The old tail is linked forward before last
// moves on, and an empty list sets first instead.
void appendThread(QOLV_StackManagedThreadFactory *factory, QOLV_StackManagedThread *thread) {
    thread->list = factory;
    thread->prev = factory->last;
    if (factory->last != nullptr) {
        factory->last->next = thread;
    } else {
        factory->first = thread;
    }
    factory->last = thread;
    ++factory->count;
}

// The thread must be in this factory's list. A record without a neighbour on one side updates
// first or last in its place, so a thread of another factory would change the wrong ends and the
// wrong count.
void unlinkThread(QOLV_StackManagedThreadFactory *factory, QOLV_StackManagedThread *thread) {
    (thread->prev != nullptr ? thread->prev->next : factory->first) = thread->next;
    (thread->next != nullptr ? thread->next->prev : factory->last) = thread->prev;
    thread->list = nullptr;
    thread->next = thread->prev = nullptr;
    --factory->count;
}

// What a new thread is made of, gathered before its record exists.
struct ThreadStart {
    const char *name;
    int priority;
    int options;
    void *stack;
    DDS_UnsignedLong stackSize;
    ZUVOsapiCpuBitmap cpus;
    void *(*routine)(void *);
    void *param;
};

void freeThreadRecord(QOLV_StackManagedThread *thread) {
    ZUVOsapiHeap_freeString(thread->name);
    ZUVOsapiHeap_freeStructure(thread);
}

// Builds the record and starts the thread, or gives null with the record freed. The stack is not
// released on failure; createThread does that, since it obtained it.
QOLV_StackManagedThread *startThreadRecord(const ThreadStart &start) {
    const char *method = "QOLV_StackManagedThreadFactory_createThread";
    QOLV_StackManagedThread *thread = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&thread, QOLV_StackManagedThread)) {
        DDSLog_exception(SUBMODULE, method, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d,
                         (int)sizeof(QOLV_StackManagedThread));
        return nullptr;
    }
    thread->name = REDAString_duplicate(start.name != nullptr ? start.name : "");
    if (thread->name == nullptr) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "copy thread name");
        freeThreadRecord(thread);
        return nullptr;
    }
    // Must come before the thread starts, because afterwards it would overwrite a live stack. It
    // covers the size the allocator reported, so that size must not exceed the block.
    std::memset(start.stack, kUntouched, start.stackSize);
    thread->thread = ZUVOsapiThread_newWithStack(start.name, start.priority, start.options, start.stack,
                                                 start.stackSize, &start.cpus, start.routine, start.param);
    if (thread->thread == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_CREATE_FAILURE_s, "thread");
        freeThreadRecord(thread);
        return nullptr;
    }
    // The thread may already be running here, but the record is not in the factory's list yet, so
    // a walk of the list cannot meet it without its stack.
    thread->stack = start.stack;
    thread->stackSize = start.stackSize;
    return thread;
}

void logThreadFailure(const char *method) {
    DDSLog_exception(SUBMODULE, method, ZUV_LOG_INIT_FAILURE_s, "QOLV_StackManagedThread object");
    DDSLog_exception(SUBMODULE, method, DDS_LOG_INITIALIZE_FAILURE_s, "QOLV_StackManagedThread");
}

// Frees with std::free, which matches the posix_memalign in the heap-based allocator. Stacks from
// another allocator are left alone.
void releaseOwnStack(QOLV_StackManagedThreadFactory *factory, void *stack) {
    if (ownsItsStacks(factory)) std::free(stack);
}

}  // namespace

extern "C" {

// Rounds the size up to whole pages, returns a page-aligned block and writes the rounded size back
// through stack_size. On failure it returns null and leaves the size as it was.
void *QOLV_HeapBasedStackAllocator_createHeapBasedStack(void *, DDS_UnsignedLong *stack_size) {
    if (stack_size == nullptr) return nullptr;
    const long page = sysconf(_SC_PAGESIZE);
    const size_t pageSize = page > 0 ? static_cast<size_t>(page) : 4096u;
    // With 4096-octet pages, 10000 becomes (10000 + 4095) / 4096 = 3 pages, that is 12288, while
    // 65536 stays 65536.
    const size_t rounded = (static_cast<size_t>(*stack_size) + pageSize - 1) / pageSize * pageSize;
    void *stack = nullptr;
    // A request of 0 rounds to 0 and is refused. The upper bound refuses a rounded size that would
    // no longer fit the 32-bit value written back.
    if (rounded == 0 || rounded > 0xFFFFFFFFu || posix_memalign(&stack, pageSize, rounded) != 0) {
        DDSLog_exception(SUBMODULE, "QOLV_HeapBasedStackAllocator_createHeapBasedStack",
                         ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_ARRAY_dd, (int)*stack_size, (int)pageSize);
        return nullptr;
    }
    *stack_size = static_cast<DDS_UnsignedLong>(rounded);
    return stack;
}

// A null allocator selects the heap-based one, whereas an allocator without create_stack is an
// error and does not fall back to it.
QOLV_StackManagedThreadFactory *QOLV_StackManagedThreadFactory_new(const QOLV_ThreadStackAllocator *allocator) {
    const char *method = "QOLV_StackManagedThreadFactory_new";
    if (!ZUVOsapiThread_isManagedStackSupported()) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_UNSUPPORTED_s,
                         "class. QOLV_StackManagedThreadFactory is not available in the running platform");
        return nullptr;
    }
    if (allocator != nullptr && allocator->create_stack == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "allocator->create_stack");
        DDSLog_exception(SUBMODULE, method, DDS_LOG_INITIALIZE_FAILURE_s, "QOLV_StackManagedThreadFactory object");
        return nullptr;
    }
    QOLV_StackManagedThreadFactory *self = nullptr;
    // first, last and count are not set below although appendThread reads them, so this relies on
    // the allocation giving zeroed memory.
    if (!ZUVOsapiHeap_allocateStructure(&self, QOLV_StackManagedThreadFactory)) {
        DDSLog_exception(SUBMODULE, method, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d,
                         (int)sizeof(QOLV_StackManagedThreadFactory));
        return nullptr;
    }
    self->allocatorData = allocator != nullptr ? allocator->allocator_data : nullptr;
    self->createStack =
        allocator != nullptr ? allocator->create_stack : QOLV_HeapBasedStackAllocator_createHeapBasedStack;
    self->threadFactory.factory_data = self;
    self->threadFactory.create_thread = QOLV_StackManagedThreadFactory_createThread;
    self->threadFactory.delete_thread = QOLV_StackManagedThreadFactory_deleteThread;
    return self;
}

// Releases the factory struct and nothing else. Threads still in the list are neither ended nor
// freed, so pass them to deleteThread first.
void QOLV_StackManagedThreadFactory_delete(QOLV_StackManagedThreadFactory *self) { ZUVOsapiHeap_freeStructure(self); }

// The result points into the factory and is not a separate object: do not free it, and do not use
// it after the factory is deleted.
struct DDS_ThreadFactory *QOLV_StackManagedThreadFactory_as_thread_factory(QOLV_StackManagedThreadFactory *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "QOLV_StackManagedThreadFactory_as_thread_factory", DDS_LOG_BAD_PARAMETER_s,
                         "self");
        return nullptr;
    }
    return &self->threadFactory;
}

// Entry point called through DDS_ThreadFactory. It returns null after logging on failure; on
// success the caller holds a handle to be ended with deleteThread on the same factory.
DDS_Thread *QOLV_StackManagedThreadFactory_createThread(void *factory_data, const char *thread_name,
                                                        const struct DDS_ThreadSettings_t *settings,
                                                        void *(*thread_routine)(void *), void *routine_param) {
    const char *method = "QOLV_StackManagedThreadFactory_createThread";
    auto *factory = static_cast<QOLV_StackManagedThreadFactory *>(factory_data);
    if (factory == nullptr || settings == nullptr || thread_routine == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s,
                         factory == nullptr ? "self" : (settings == nullptr ? "settings" : "thread_routine"));
        return nullptr;
    }
    ThreadStart start{
        thread_name,
        settings->priority,
        static_cast<int>(settings->mask),
        nullptr,
        settings->stack_size == -1 ? kDefaultStackSize : static_cast<DDS_UnsignedLong>(settings->stack_size),
        {},
        thread_routine,
        routine_param};
    // The allocator may enlarge start.stackSize, so the value after this call, not the one from
    // the settings, is used for the fill, the thread and the record.
    start.stack = factory->createStack(factory->allocatorData, &start.stackSize);
    if (start.stack == nullptr) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "create stack from QOLV_ThreadStackAllocator");
        return nullptr;
    }
    if (DDS_ThreadSettings_cpuListToBitmap(&start.cpus, settings) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "settings->cpu_list");
        releaseOwnStack(factory, start.stack);
        return nullptr;
    }
    QOLV_StackManagedThread *thread = startThreadRecord(start);
    if (thread == nullptr) {
        logThreadFailure(method);
        releaseOwnStack(factory, start.stack);
        return nullptr;
    }
    appendThread(factory, thread);
    // The handle is the record itself under another type; deleteThread reverses this cast, so it
    // accepts handles made here and no others.
    return reinterpret_cast<DDS_Thread *>(thread);
}

void QOLV_StackManagedThreadFactory_deleteThread(void *factory_data, DDS_Thread *thread_in) {
    auto *factory = static_cast<QOLV_StackManagedThreadFactory *>(factory_data);
    auto *thread = reinterpret_cast<QOLV_StackManagedThread *>(thread_in);
    if (factory == nullptr || thread == nullptr) {
        DDSLog_exception(SUBMODULE, "QOLV_StackManagedThreadFactory_deleteThread", DDS_LOG_BAD_PARAMETER_s,
                         factory == nullptr ? "self" : "thread");
        return;
    }
    // Unlinked first, so that the list no longer leads to a record whose thread and stack are
    // about to go.
    unlinkThread(factory, thread);
    ZUVOsapiThread_delete(thread->thread);
    // The thread has ended: its stack is no longer in use.
    releaseOwnStack(factory, thread->stack);
    freeThreadRecord(thread);
}

DDS_Long QOLV_StackManagedThreadFactory_get_thread_count(const QOLV_StackManagedThreadFactory *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "QOLV_StackManagedThreadFactory_get_thread_count", DDS_LOG_BAD_PARAMETER_s, "self");
        return 0;
    }
    return self->count;
}

// Walks from the oldest thread, so the cost grows with index. Deleting a thread moves the later
// ones down by one, so an index does not identify a thread for long.
QOLV_StackManagedThread *QOLV_StackManagedThreadFactory_get_thread_at(const QOLV_StackManagedThreadFactory *self,
                                                                      DDS_Long index) {
    const char *method = "QOLV_StackManagedThreadFactory_get_thread_at";
    if (self == nullptr || index < 0 || index >= self->count) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "index");
        return nullptr;
    }
    QOLV_StackManagedThread *thread = self->first;
    for (DDS_Long i = 0; i < index; ++i) thread = thread->next;
    return thread;
}

void QOLV_StackManagedThreadFactory_print_threads_stack_summary(const QOLV_StackManagedThreadFactory *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "QOLV_StackManagedThreadFactory_print_threads_stack_summary",
                         DDS_LOG_BAD_PARAMETER_s, "self");
        return;
    }
    std::printf("QOLV_StackManagedThreadFactory: stack summary of created threads shown below:\n");
    for (const QOLV_StackManagedThread *t = self->first; t != nullptr; t = t->next) {
        std::printf("thread: %s, stack size: %u bytes, stack usage: %u bytes\n", t->name, (unsigned)t->stackSize,
                    (unsigned)QOLV_StackManagedThread_get_stack_usage_max(t));
    }
}

const char *QOLV_StackManagedThread_get_name(const QOLV_StackManagedThread *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "QOLV_StackManagedThread_get_name", DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    return self->name;
}

DDS_UnsignedLong QOLV_StackManagedThread_get_stack_size(const QOLV_StackManagedThread *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "QOLV_StackManagedThread_get_stack_size", DDS_LOG_BAD_PARAMETER_s, "self");
        return kNullResult;
    }
    return self->stackSize;
}

// Gives the deepest use so far, not the current depth, because markers once overwritten are not
// restored. It may be called while the thread runs; the volatile access makes the scan read memory
// afresh.
DDS_UnsignedLong QOLV_StackManagedThread_get_stack_usage_max(const QOLV_StackManagedThread *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "QOLV_StackManagedThread_get_stack_usage_max", DDS_LOG_BAD_PARAMETER_s, "self");
        return kNullResult;
    }
    // Stacks grow downward: the untouched octets are the lowest ones.
    const auto *octets = static_cast<const volatile unsigned char *>(self->stack);
    // Counts markers from the lowest address up to the first changed octet. With a stack of 65536
    // and 60000 markers intact, the usage is 5536.
    DDS_UnsignedLong untouched = 0;
    while (untouched < self->stackSize && octets[untouched] == kUntouched) ++untouched;
    return untouched == self->stackSize ? 0 : self->stackSize - untouched;
}

void QOLV_StackManagedThread_setUserObjectI(QOLV_StackManagedThread *self, void *object) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "QOLV_StackManagedThread_setUserObjectI", DDS_LOG_BAD_PARAMETER_s, "self");
        return;
    }
    self->userObject = object;
}

void *QOLV_StackManagedThread_getUserObjectI(const QOLV_StackManagedThread *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "QOLV_StackManagedThread_getUserObjectI", DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    return self->userObject;
}

}  // extern "C"
