// A reusable barrier counted in rounds: a waiter belongs to the round
// that was open when it arrived, so a thread that leaves one round and
// arrives again at once cannot be counted twice in the same round.
#include "qolvcore/osapi_barrier.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <new>

#include "qolvcore/result.h"

struct ZUVOsapiBarrier {
    std::mutex mutex;
    std::condition_variable released;
    int count = 1;
    int arrived = 0;
    uint64_t round = 0;
    bool aborted = false;
};

extern "C" {

ZUVOsapiBarrier *ZUVOsapiBarrier_new(int count) {
    if (count < 1) return nullptr;
    auto *barrier = new (std::nothrow) ZUVOsapiBarrier();
    if (barrier != nullptr) barrier->count = count;
    return barrier;
}

void ZUVOsapiBarrier_delete(ZUVOsapiBarrier *barrier) { delete barrier; }

int ZUVOsapiBarrier_wait(ZUVOsapiBarrier *barrier) {
    if (barrier == nullptr) return ZUV_RESULT_BAD_PARAMETER;
    std::unique_lock<std::mutex> lock(barrier->mutex);
    if (barrier->aborted) return ZUV_RESULT_ERROR;
    const uint64_t myRound = barrier->round;
    if (++barrier->arrived == barrier->count) {
        barrier->arrived = 0;
        ++barrier->round;
        barrier->released.notify_all();
        return ZUV_RESULT_OK;
    }
    barrier->released.wait(lock, [&] { return barrier->round != myRound || barrier->aborted; });
    return barrier->round != myRound ? ZUV_RESULT_OK : ZUV_RESULT_ERROR;
}

void ZUVOsapiBarrier_abort(ZUVOsapiBarrier *barrier) {
    if (barrier == nullptr) return;
    std::lock_guard<std::mutex> lock(barrier->mutex);
    barrier->aborted = true;
    barrier->released.notify_all();
}

void ZUVOsapiBarrier_reset(ZUVOsapiBarrier *barrier) {
    if (barrier == nullptr) return;
    std::lock_guard<std::mutex> lock(barrier->mutex);
    barrier->aborted = false;
    barrier->arrived = 0;
}

}  // extern "C"
