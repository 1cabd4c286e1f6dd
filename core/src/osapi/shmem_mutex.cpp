// The choice of shared-memory semaphore implementation.
#include <atomic>

#include "qolvcore/osapi_shmem.h"

namespace {
std::atomic<int> gUseRobustMutex{0};
}

extern "C" {

int ZUVOsapiSharedMemorySemMutex_useRobustMutex(void) { return gUseRobustMutex.load(std::memory_order_relaxed); }

void ZUVOsapiSharedMemorySemMutex_setUseRobustMutex(int value) {
    gUseRobustMutex.store(value != 0 ? 1 : 0, std::memory_order_relaxed);
}

}  // extern "C"
