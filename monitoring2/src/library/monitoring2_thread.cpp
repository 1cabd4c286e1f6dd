// Starting one of the library's threads as its thread settings ask: the
// stack size, a real-time priority when the mask asks for one, and the
// CPUs it may run on.  The threads are detached: the library waits for
// them to finish their work instead of joining them (see stopThreads).
#include <pthread.h>
#include <sched.h>

#include <cerrno>
#include <climits>
#include <string>

#include "library/monitoring2_library.h"

namespace zuv::monitoring2 {

namespace {

constexpr size_t kMaxNameLength = 15;  // the platform's limit, terminator excluded

void applyStack(pthread_attr_t *attr, const DDS_ThreadSettings_t &settings) {
    if (settings.stack_size <= 0) return;
    size_t size = static_cast<size_t>(settings.stack_size);
    if (size < static_cast<size_t>(PTHREAD_STACK_MIN)) size = static_cast<size_t>(PTHREAD_STACK_MIN);
    pthread_attr_setstacksize(attr, size);
}

bool wantsRealtime(const DDS_ThreadSettings_t &settings) {
    return (settings.mask & DDS_THREAD_SETTINGS_REALTIME_PRIORITY) != 0 &&
           settings.priority != DDS_THREAD_SETTINGS_PRIORITY_DEFAULT;
}

void applyPriority(pthread_attr_t *attr, const DDS_ThreadSettings_t &settings) {
    if (!wantsRealtime(settings)) return;
    const int lo = sched_get_priority_min(SCHED_FIFO);
    const int hi = sched_get_priority_max(SCHED_FIFO);
    sched_param parameter{};
    parameter.sched_priority = settings.priority < lo ? lo : (settings.priority > hi ? hi : settings.priority);
    if (pthread_attr_setinheritsched(attr, PTHREAD_EXPLICIT_SCHED) == 0 &&
        pthread_attr_setschedpolicy(attr, SCHED_FIFO) == 0) {
        pthread_attr_setschedparam(attr, &parameter);
    }
}

// Every listed CPU; with round-robin rotation a single thread takes the
// first one.
bool cpuSet(const DDS_ThreadSettings_t &settings, cpu_set_t *set) {
    CPU_ZERO(set);
    const DDS_Long n = DDS_LongSeq_get_length(&settings.cpu_list);
    const DDS_Long used = settings.cpu_rotation == DDS_THREAD_SETTINGS_CPU_RR_ROTATION && n > 0 ? 1 : n;
    for (DDS_Long i = 0; i < used; ++i) {
        const DDS_Long cpu = DDS_LongSeq_get(&settings.cpu_list, i);
        if (cpu >= 0 && cpu < CPU_SETSIZE) CPU_SET(static_cast<size_t>(cpu), set);
    }
    return CPU_COUNT(set) > 0;
}

void applyCpus(pthread_attr_t *attr, const DDS_ThreadSettings_t &settings) {
    cpu_set_t set;
    if (cpuSet(settings, &set)) pthread_attr_setaffinity_np(attr, sizeof set, &set);
}

bool create(pthread_attr_t *attr, const char *name, void *(*routine)(void *), void *argument) {
    pthread_t thread;
    int rc = pthread_create(&thread, attr, routine, argument);
    if (rc == EPERM) {
        // Real-time scheduling refused: the default policy.
        pthread_attr_setinheritsched(attr, PTHREAD_INHERIT_SCHED);
        rc = pthread_create(&thread, attr, routine, argument);
    }
    if (rc == EINVAL) {
        // CPUs that do not exist here: anywhere.
        cpu_set_t all;
        CPU_ZERO(&all);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) CPU_SET(static_cast<size_t>(cpu), &all);
        pthread_attr_setaffinity_np(attr, sizeof all, &all);
        rc = pthread_create(&thread, attr, routine, argument);
    }
    if (rc != 0) return false;
    const std::string shortName = std::string(name).substr(0, kMaxNameLength);
    pthread_setname_np(thread, shortName.c_str());
    pthread_detach(thread);
    return true;
}

}  // namespace

bool startThread(const DDS_ThreadSettings_t &settings, const char *name, void *(*routine)(void *), void *argument) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    applyStack(&attr, settings);
    applyPriority(&attr, settings);
    applyCpus(&attr, settings);
    const bool started = create(&attr, name, routine, argument);
    pthread_attr_destroy(&attr);
    return started;
}

}  // namespace zuv::monitoring2
