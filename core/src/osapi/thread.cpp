// Named joinable threads, thread factories and CPU bitmaps.
#include "qolvcore/osapi_thread.h"
#include "qolvcore/osapi_managed_stack.h"

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <string>

// Starts joinable pthreads, on a stack of the system's or of the caller's, and waits for them
// before freeing their objects. Both constructors prepare thread attributes and hand them to
// startThread, which builds the thread object, creates the thread and applies its CPU affinity;
// threadStart then names the thread and runs the routine. The object belongs to the caller and is
// read by the running thread, so it is freed only after a successful join or a failed creation.
// Factories put a pair of function pointers in front of this, and the default pair leads back to
// the same functions.
struct ZUVOsapiThread {
    pthread_t handle{};
    std::string name;
    ZUVOsapiThreadRoutine routine = nullptr;
    void *param = nullptr;
};

// ZUVOsapiThreadFactory_new refuses null functions, so the calls through both pointers need no
// test of their own. The user object is kept for the caller and is not freed with the factory.
struct ZUVOsapiThreadFactory {
    ZUVOsapiThreadFactory_CreateThreadFunction createThread = nullptr;
    ZUVOsapiThreadFactory_DeleteThreadFunction deleteThread = nullptr;
    void *userObject = nullptr;
};

namespace {

constexpr size_t kMaxThreadNameLength = 15;  // platform limit without the terminator

// Runs on the new thread. The name, routine and parameter were filled in before pthread_create,
// but handle may not be stored yet at this point, hence pthread_self.
void *threadStart(void *arg) {
    auto *thread = static_cast<ZUVOsapiThread *>(arg);
    if (!thread->name.empty()) {
        // pthread_setname_np refuses a longer name instead of cutting it: "telemetry-receiver" is
        // set as "telemetry-recei". ZUVOsapiThread_getName still returns the full name.
        const std::string shortName = thread->name.substr(0, kMaxThreadNameLength);
        pthread_setname_np(pthread_self(), shortName.c_str());
    }
    return thread->routine(thread->param);
}

// A priority counts only together with the real-time option; otherwise the attributes stay as they
// are and the thread inherits its scheduling.
void applyScheduling(pthread_attr_t *attr, int priority, int options) {
    if (priority == ZUV_OSAPI_THREAD_PRIORITY_DEFAULT) return;
    if ((options & ZUV_OSAPI_THREAD_OPTION_REALTIME_PRIORITY) == 0) return;
    sched_param sp{};
    const int lo = sched_get_priority_min(SCHED_FIFO);
    const int hi = sched_get_priority_max(SCHED_FIFO);
    // Brings the priority into the range the system allows for SCHED_FIFO, so a request of 500
    // where the highest is 99 becomes 99.
    sp.sched_priority = priority < lo ? lo : (priority > hi ? hi : priority);
    // Without explicit scheduling the policy and priority in the attributes would be ignored. The
    // policy is set before the priority because glibc checks a priority against the policy already
    // stored.
    if (pthread_attr_setinheritsched(attr, PTHREAD_EXPLICIT_SCHED) == 0 &&
        pthread_attr_setschedpolicy(attr, SCHED_FIFO) == 0) {
        pthread_attr_setschedparam(attr, &sp);
    }
}

// Best effort: a refused affinity leaves the thread where it is.
void applyAffinity(pthread_t handle, const ZUVOsapiCpuBitmap *cpuBitmap) {
    // A bitmap with no CPU counted means no restriction. The count, not the bits, decides, so the
    // bitmap has to be filled through ZUVOsapiCpuBitmap_set or keep its count in step.
    if (cpuBitmap == nullptr || cpuBitmap->count <= 0) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    for (unsigned int cpu = 0; cpu < ZUV_OSAPI_CPU_BITMAP_MAX_CPUS && cpu < CPU_SETSIZE; ++cpu) {
        // CPU 37 is bit 5 of word 1: 37 / 32 is 1 and 37 % 32 is 5.
        if ((cpuBitmap->bits[cpu / 32] >> (cpu % 32)) & 1u) CPU_SET(cpu, &set);
    }
    pthread_setaffinity_np(handle, sizeof(set), &set);
}

// Starts the thread with the attributes given, falling back to the default
// policy when real-time scheduling is refused; applies the CPU affinity.
ZUVOsapiThread *startThread(const char *name, int priority, int options, pthread_attr_t *attr,
                            const ZUVOsapiCpuBitmap *cpuBitmap, ZUVOsapiThreadRoutine routine, void *param) {
    auto *thread = new (std::nothrow) ZUVOsapiThread();
    if (thread == nullptr) return nullptr;
    // Copying the name may throw for lack of memory, and an exception must not pass through the C
    // functions that call this.
    try {
        thread->name = name != nullptr ? name : "";
    } catch (...) {
        delete thread;
        return nullptr;
    }
    thread->routine = routine;
    thread->param = param;
    applyScheduling(attr, priority, options);
    // From here the new thread may already be running and reading the object, so its fields must
    // be complete before this call.
    int rc = pthread_create(&thread->handle, attr, threadStart, thread);
    if (rc == EPERM) {
        // Inheriting the creator's scheduling makes the policy and priority left in the attributes
        // irrelevant, so one more attempt can succeed without the privilege.
        pthread_attr_setinheritsched(attr, PTHREAD_INHERIT_SCHED);
        rc = pthread_create(&thread->handle, attr, threadStart, thread);
    }
    if (rc != 0) {
        // No thread was created, so nothing else refers to the object.
        delete thread;
        return nullptr;
    }
    // Needs a handle and so comes after creation: the routine may run briefly on another CPU
    // before the affinity takes effect.
    applyAffinity(thread->handle, cpuBitmap);
    return thread;
}

}  // namespace

extern "C" {

int ZUVOsapiCpuBitmap_equals(const ZUVOsapiCpuBitmap *left, const ZUVOsapiCpuBitmap *right) {
    // Two null bitmaps are equal; a null one and a real one are not.
    if (left == nullptr || right == nullptr) return left == right;
    // The count is left out because it follows from the bits when ZUVOsapiCpuBitmap_set maintains
    // it.
    return std::memcmp(left->bits, right->bits, sizeof(left->bits)) == 0 && left->rotation == right->rotation;
}

void ZUVOsapiCpuBitmap_clear(ZUVOsapiCpuBitmap *self) {
    if (self != nullptr) std::memset(self, 0, sizeof(*self));
}

void ZUVOsapiCpuBitmap_set(ZUVOsapiCpuBitmap *self, unsigned int cpu) {
    if (self == nullptr || cpu >= ZUV_OSAPI_CPU_BITMAP_MAX_CPUS) return;
    const uint32_t bit = 1u << (cpu % 32);
    // Setting a CPU a second time must not raise the count, which stands for the number of bits
    // set.
    if ((self->bits[cpu / 32] & bit) == 0) {
        self->bits[cpu / 32] |= bit;
        ++self->count;
    }
}

int ZUVOsapiCpuBitmap_isSet(const ZUVOsapiCpuBitmap *self, unsigned int cpu) {
    if (self == nullptr || cpu >= ZUV_OSAPI_CPU_BITMAP_MAX_CPUS) return 0;
    return (self->bits[cpu / 32] >> (cpu % 32)) & 1u;
}

ZUVOsapiThread *ZUVOsapiJoinableThread_new(const char *name, int priority, int options, int stackSize,
                                           const ZUVOsapiCpuBitmap *cpuBitmap, ZUVOsapiThreadRoutine routine,
                                           void *param) {
    pthread_attr_t attr;
    if (routine == nullptr || pthread_attr_init(&attr) != 0) return nullptr;
    if (stackSize > 0) {
        size_t size = static_cast<size_t>(stackSize);
        // pthread_attr_setstacksize rejects sizes below the minimum, so a small request is raised
        // to it; zero or a negative size keeps the system's default.
        if (size < static_cast<size_t>(PTHREAD_STACK_MIN)) size = static_cast<size_t>(PTHREAD_STACK_MIN);
        pthread_attr_setstacksize(&attr, size);
    }
    ZUVOsapiThread *thread = startThread(name, priority, options, &attr, cpuBitmap, routine, param);
    // The attributes serve creation alone and can go while the thread runs.
    pthread_attr_destroy(&attr);
    return thread;
}

// Runs the thread on the caller's memory, which must stay in place until the thread has been
// joined and is not freed here. A stack below the platform minimum is refused, not enlarged, since
// its size is the caller's.
ZUVOsapiThread *ZUVOsapiThread_newWithStack(const char *name, int priority, int options, void *stack,
                                            uint32_t stackSize, const ZUVOsapiCpuBitmap *cpuBitmap,
                                            ZUVOsapiThreadRoutine routine, void *param) {
    pthread_attr_t attr;
    if (routine == nullptr || stack == nullptr || stackSize < static_cast<uint32_t>(PTHREAD_STACK_MIN)) {
        return nullptr;
    }
    if (pthread_attr_init(&attr) != 0) return nullptr;
    ZUVOsapiThread *thread = nullptr;
    if (pthread_attr_setstack(&attr, stack, stackSize) == 0) {
        thread = startThread(name, priority, options, &attr, cpuBitmap, routine, param);
    }
    pthread_attr_destroy(&attr);
    return thread;
}

int ZUVOsapiThread_isManagedStackSupported(void) { return 1; }

void ZUVOsapiThread_delete(ZUVOsapiThread *thread) { (void)ZUVOsapiJoinableThread_stopAndDelete(thread); }

// Does not interrupt the routine: it waits for it to return, so the caller must first make it
// finish. A result of 0 means that the object was not freed.
int ZUVOsapiJoinableThread_stopAndDelete(ZUVOsapiThread *thread) {
    if (thread == nullptr) return 0;
    // A thread cannot join itself, and its object is still in use while its routine runs.
    if (pthread_equal(thread->handle, pthread_self())) return 0;
    if (pthread_join(thread->handle, nullptr) != 0) return 0;
    delete thread;
    return 1;
}

const char *ZUVOsapiThread_getName(const ZUVOsapiThread *thread) {
    return thread != nullptr ? thread->name.c_str() : nullptr;
}

void ZUVOsapiThread_sleep(const ZUVNtpTime *duration) {
    if (duration == nullptr || duration->sec < 0) return;
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(duration->sec);
    // The fraction counts units of 1/2^32 second: 0x80000000 gives 500000000 ns. The largest
    // fraction gives 999999999, within what nanosleep accepts, and the product fits in 64 bits.
    ts.tv_nsec = static_cast<long>((static_cast<uint64_t>(duration->frac) * 1000000000ull) >> 32);
    // A signal ends nanosleep early with the remaining time written back to ts, so the loop sleeps
    // for the rest and not for the full duration again.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {}
}

// ---- Thread factories ---------------------------------------------------

static ZUVOsapiThread *defaultCreateThread(ZUVOsapiThreadFactory *, const char *name, int priority, int options,
                                           int stackSize, const ZUVOsapiCpuBitmap *cpuBitmap,
                                           ZUVOsapiThreadRoutine routine, void *param) {
    return ZUVOsapiJoinableThread_new(name, priority, options, stackSize, cpuBitmap, routine, param);
}

static void defaultDeleteThread(ZUVOsapiThreadFactory *, ZUVOsapiThread *thread) {
    (void)ZUVOsapiJoinableThread_stopAndDelete(thread);
}

ZUVOsapiThreadFactory *ZUVOsapiThreadFactory_new(ZUVOsapiThreadFactory_CreateThreadFunction createThread,
                                                 ZUVOsapiThreadFactory_DeleteThreadFunction deleteThread,
                                                 void *userObject) {
    if (createThread == nullptr || deleteThread == nullptr) return nullptr;
    auto *factory = new (std::nothrow) ZUVOsapiThreadFactory();
    if (factory == nullptr) return nullptr;
    factory->createThread = createThread;
    factory->deleteThread = deleteThread;
    factory->userObject = userObject;
    return factory;
}

ZUVOsapiThreadFactory *ZUVOsapiThreadFactory_newDefault(void) {
    return ZUVOsapiThreadFactory_new(defaultCreateThread, defaultDeleteThread, nullptr);
}

// Frees the factory alone. Threads it created are not joined, and they need the factory for
// ZUVOsapiThreadFactory_deleteThread, so they go first.
void ZUVOsapiThreadFactory_delete(ZUVOsapiThreadFactory *factory) { delete factory; }

void *ZUVOsapiThreadFactory_getUserObject(const ZUVOsapiThreadFactory *factory) {
    return factory != nullptr ? factory->userObject : nullptr;
}

ZUVOsapiThread *ZUVOsapiThreadFactory_createThread(ZUVOsapiThreadFactory *factory, const char *name, int priority,
                                                   int options, int stackSize, const ZUVOsapiCpuBitmap *cpuBitmap,
                                                   ZUVOsapiThreadRoutine routine, void *param) {
    if (factory == nullptr) return nullptr;
    // The factory itself is passed along so that a custom function can reach its user object.
    return factory->createThread(factory, name, priority, options, stackSize, cpuBitmap, routine, param);
}

void ZUVOsapiThreadFactory_deleteThread(ZUVOsapiThreadFactory *factory, ZUVOsapiThread *thread) {
    if (factory == nullptr || thread == nullptr) return;
    factory->deleteThread(factory, thread);
}

}  // extern "C"
