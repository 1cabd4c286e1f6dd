// The scoped owner of a core semaphore: created with the object, deleted
// with it, failures of take and give thrown.
#ifndef ZUV_CORE_SEMAPHORE_HPP
#define ZUV_CORE_SEMAPHORE_HPP

#include "qolvcore/osapi_thread.h"

namespace zuv {
namespace core {

class Semaphore {
public:
    // A recursive mutex, free at first.
    Semaphore();
    explicit Semaphore(ZUVOsapiSemaphoreKind kind);
    Semaphore(ZUVOsapiSemaphoreKind kind, const ZUVOsapiSemaphoreProperty *property);
    Semaphore(const Semaphore &) = delete;
    Semaphore &operator=(const Semaphore &) = delete;
    ~Semaphore();

    // Waits for ever.
    void take();
    // Waits at most timeout (null: for ever); TimeoutError when it passes.
    void take(const ZUVNtpTime *timeout);
    void give();

    ZUVOsapiSemaphore *native() const { return semaphore_; }

private:
    ZUVOsapiSemaphore *semaphore_;
};

}  // namespace core
}  // namespace zuv

#endif
