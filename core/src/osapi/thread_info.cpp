// Thread identifiers, composed thread names and the processor time of
// each thread.  Every thread that asks for its identifier is entered in a
// registry with its kernel thread id, so its times can be read from the
// process's task entries; it leaves the registry when it ends.
#include "qolvcore/osapi_thread_info.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "qolvcore/osapi_thread.h"

namespace {

// Gives threads numeric identifiers, builds thread names from a pattern and reads a thread's
// processor time. A thread's first call of ZUVOsapiThread_getCurrentThreadID creates its
// thread-local registration, which draws an identifier and enters the kernel id in this map; the
// registration's destructor takes it out at thread exit. ZUVOsapiThread_getCpuInfo goes from
// identifier to kernel id to the task's stat line, so it fails for a thread that has not asked for
// its identifier. The mutex guards the map, which different threads change and search. The
// sequence functions manage a growable array of such results.
struct ThreadRegistry {
    std::mutex mutex;
    std::unordered_map<uint64_t, long> kernelIds;
};

// Outlives every thread that may still leave it at exit.
ThreadRegistry &registry() {
    static ThreadRegistry *r = new ThreadRegistry();
    return *r;
}

// Counting starts at 1, so 0 is not the identifier of the first thread. Relaxed order is enough,
// because the counter has to give distinct numbers and orders no other data.
std::atomic<uint64_t> g_nextThreadId{1};

// Lives in thread-local storage, so construction and destruction both happen on the thread it
// describes; SYS_gettid has to be asked there. The identifier is drawn before the constructor's
// body and is valid even if the entry cannot be made.
struct ThreadRegistration {
    uint64_t id = g_nextThreadId.fetch_add(1, std::memory_order_relaxed);
    ThreadRegistration() {
        const long kernelId = static_cast<long>(syscall(SYS_gettid));
        try {
            std::lock_guard<std::mutex> lock(registry().mutex);
            registry().kernelIds[id] = kernelId;
        } catch (...) {
            // Not registered: its processor time cannot be read.
        }
    }
    ~ThreadRegistration() {
        std::lock_guard<std::mutex> lock(registry().mutex);
        // The kernel may give the id to a later thread, so the entry must not stay behind. Erasing
        // an identifier that was not entered does nothing.
        registry().kernelIds.erase(id);
    }
};

bool lookUpKernelId(uint64_t threadId, long *kernelId) {
    std::lock_guard<std::mutex> lock(registry().mutex);
    auto it = registry().kernelIds.find(threadId);
    if (it == registry().kernelIds.end()) return false;
    *kernelId = it->second;
    return true;
}

// At 100 ticks per second, 250 ticks become 2 seconds and a rest of 50, whose fraction is (50 <<
// 32) / 100 = 0x80000000, half a second. The rest is below the divisor, so the fraction fits in 32
// bits. The rate must be above zero.
ZUVNtpTime ticksToNtp(unsigned long long ticks, long ticksPerSecond) {
    ZUVNtpTime t{};
    t.sec = static_cast<int64_t>(ticks / static_cast<unsigned long long>(ticksPerSecond));
    const unsigned long long rest = ticks % static_cast<unsigned long long>(ticksPerSecond);
    t.frac = static_cast<uint32_t>((rest << 32) / static_cast<unsigned long long>(ticksPerSecond));
    return t;
}

// Reads the user and system ticks of a task of this process (fields 14
// and 15 of its stat line, counted after the command in parentheses).
bool readTaskTicks(long kernelId, unsigned long long *user, unsigned long long *system) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%ld/stat", kernelId);
    FILE *file = std::fopen(path, "r");
    if (file == nullptr) return false;
    char line[1024];
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    if (!read) return false;
    // The last parenthesis is sought because the command name may itself contain one.
    const char *p = std::strrchr(line, ')');
    if (p == nullptr) return false;
    // After ") ": state (field 3), then fields 4..13, then utime, stime.
    return std::sscanf(p + 2, "%*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %llu %llu", user, system) == 2;
}

// Writes the index's digits into a run of width characters.
void writeIndexRun(char *out, size_t width, unsigned int index) {
    // Fills from the right, so short numbers get leading zeros and digits beyond the width are
    // dropped: width 3 turns 7 into 007 and 1234 into 234.
    for (size_t i = width; i > 0; --i) {
        out[i - 1] = static_cast<char>('0' + index % 10);
        index /= 10;
    }
}

}  // namespace

extern "C" {

uint64_t ZUVOsapiThread_getCurrentThreadID(void) {
    thread_local ThreadRegistration registration;
    return registration.id;
}

// Replaces the first run of # in the prefix with the index, or appends the index when there is
// none: "worker##" with 7 and "-rx" gives "worker07-rx", "worker" with 7 gives "worker7-rx". The
// name buffer must hold ZUV_OSAPI_THREAD_NAME_CAPACITY characters.
int ZUVOsapiThread_createThreadName(char *name, const char *prefix, int index, const char *suffix) {
    if (name == nullptr || prefix == nullptr || index < 0) return 0;
    char composed[64];
    size_t length = 0;
    bool placed = false;
    // The prefix stops once 32 characters are reached. A run that starts at 31 adds at most 10
    // more, so composed keeps room for the index and part of the suffix.
    for (const char *p = prefix; *p != '\0' && length < 32;) {
        // After the first run has been replaced, further # characters are copied as they are.
        if (*p != '#' || placed) {
            composed[length++] = *p++;
            continue;
        }
        size_t width = 0;
        while (p[width] == '#') ++width;
        // Ten digits hold the largest int; the rest of a longer run is skipped below.
        if (width > 10) width = 10;
        writeIndexRun(composed + length, width, static_cast<unsigned int>(index));
        length += width;
        p += width;
        while (*p == '#') ++p;
        placed = true;
    }
    // Twelve characters are enough for ten digits and the terminator.
    if (!placed) length += static_cast<size_t>(std::snprintf(composed + length, 12, "%d", index));
    if (suffix != nullptr) {
        for (const char *s = suffix; *s != '\0' && length < sizeof composed - 1; ++s) composed[length++] = *s;
    }
    // The cut is made at the end, so the suffix is what a long name loses first.
    if (length > ZUV_OSAPI_THREAD_NAME_CAPACITY - 1) length = ZUV_OSAPI_THREAD_NAME_CAPACITY - 1;
    std::memcpy(name, composed, length);
    name[length] = '\0';
    return 1;
}

int ZUVOsapiThread_getCpuInfo(ZUVOsapiThreadCpuInfo *info, uint64_t threadId) {
    if (info == nullptr) return 0;
    long kernelId = 0;
    unsigned long long user = 0, system = 0;
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    // The order matters: the rate is checked before it is used as a divisor, and the kernel id
    // must be found before its stat line can be read. On failure info is left unchanged.
    if (ticksPerSecond <= 0 || !lookUpKernelId(threadId, &kernelId) || !readTaskTicks(kernelId, &user, &system)) {
        return 0;
    }
    info->threadId = threadId;
    info->userTime = ticksToNtp(user, ticksPerSecond);
    info->systemTime = ticksToNtp(system, ticksPerSecond);
    return 1;
}

// Drops whatever the sequence held without freeing it, so it is for new memory;
// ZUVOsapiThreadCpuInfoSeq_finalize is the one that releases the elements.
void ZUVOsapiThreadCpuInfoSeq_initialize(ZUVOsapiThreadCpuInfoSeq *self) {
    if (self != nullptr) *self = ZUVOsapiThreadCpuInfoSeq{};
}

void ZUVOsapiThreadCpuInfoSeq_finalize(ZUVOsapiThreadCpuInfoSeq *self) {
    if (self == nullptr) return;
    std::free(self->element);
    *self = ZUVOsapiThreadCpuInfoSeq{};
}

int ZUVOsapiThreadCpuInfoSeq_setMaximum(ZUVOsapiThreadCpuInfoSeq *self, uint32_t maximum) {
    if (self == nullptr) return 0;
    // Zero goes through finalize because the result of realloc with size 0 differs between C
    // libraries.
    if (maximum == 0) {
        ZUVOsapiThreadCpuInfoSeq_finalize(self);
        return 1;
    }
    auto *element =
        static_cast<ZUVOsapiThreadCpuInfo *>(std::realloc(self->element, maximum * sizeof(ZUVOsapiThreadCpuInfo)));
    // A failed realloc leaves the old block valid, and the sequence still points to it unchanged.
    if (element == nullptr) return 0;
    if (maximum > self->maximum) {
        // realloc does not clear the added part. The old maximum marks where it begins, so it is
        // replaced only afterwards.
        std::memset(element + self->maximum, 0, (maximum - self->maximum) * sizeof(ZUVOsapiThreadCpuInfo));
    }
    self->element = element;
    self->maximum = maximum;
    if (self->length > maximum) self->length = maximum;
    return 1;
}

// Sets the length exactly, so it also shortens; the capacity then stays.
int ZUVOsapiThreadCpuInfoSeq_ensureLength(ZUVOsapiThreadCpuInfoSeq *self, uint32_t length) {
    if (self == nullptr) return 0;
    if (length > self->maximum && !ZUVOsapiThreadCpuInfoSeq_setMaximum(self, length)) return 0;
    // Elements past the old length may hold data from before an earlier shortening, so they are
    // cleared again.
    for (uint32_t i = self->length; i < length; ++i) self->element[i] = ZUVOsapiThreadCpuInfo{};
    self->length = length;
    return 1;
}

ZUVOsapiThreadCpuInfoSeq *ZUVOsapiThreadCpuInfoSeq_copy(ZUVOsapiThreadCpuInfoSeq *self,
                                                        const ZUVOsapiThreadCpuInfoSeq *from) {
    if (self == nullptr || from == nullptr) return nullptr;
    if (from->length > self->maximum && !ZUVOsapiThreadCpuInfoSeq_setMaximum(self, from->length)) return nullptr;
    // An empty source may have a null element pointer, which memcpy must not be given even for
    // zero bytes.
    if (from->length > 0) std::memcpy(self->element, from->element, from->length * sizeof(ZUVOsapiThreadCpuInfo));
    self->length = from->length;
    return self;
}

}  // extern "C"
