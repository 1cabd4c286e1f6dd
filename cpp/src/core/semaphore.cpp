// The core semaphore's statuses turned into exceptions.  The default kind
// is the core's recursive mutex, which starts free.
#include "zuv/core/semaphore.hpp"

#include "dds/core/exception.hpp"
#include "zuv/core/detail/exception_helpers.hpp"

namespace zuv::core {

namespace {

// Wraps one C semaphore per object: the constructors create it through a shared helper, take and
// give operate on it, and the destructor deletes it. A failed creation throws before the object
// exists, so the pointer held by a constructed semaphore is never null.
ZUVOsapiSemaphore *newSemaphore(ZUVOsapiSemaphoreKind kind, const ZUVOsapiSemaphoreProperty *property) {
    ZUVOsapiSemaphore *semaphore = ZUVOsapiSemaphore_new(kind, property);
    if (semaphore == nullptr) detail::throw_create_entity_ex("Semaphore");
    return semaphore;
}

}  // namespace

Semaphore::Semaphore() : semaphore_(newSemaphore(ZUV_OSAPI_SEMAPHORE_KIND_MUTEX, nullptr)) {}

Semaphore::Semaphore(ZUVOsapiSemaphoreKind kind) : semaphore_(newSemaphore(kind, nullptr)) {}

Semaphore::Semaphore(ZUVOsapiSemaphoreKind kind, const ZUVOsapiSemaphoreProperty *property)
    : semaphore_(newSemaphore(kind, property)) {}

Semaphore::~Semaphore() { ZUVOsapiSemaphore_delete(semaphore_); }

void Semaphore::take() { take(nullptr); }

// The timeout pointer goes to the C call as it is, and the overload without arguments passes null.
void Semaphore::take(const ZUVNtpTime *timeout) {
    const int status = ZUVOsapiSemaphore_take(semaphore_, timeout);
    if (status == ZUV_OSAPI_SEMAPHORE_STATUS_OK) return;
    // A timeout has its own exception type, so that callers can tell it from the other failures,
    // which all become a plain Error.
    if (status == ZUV_OSAPI_SEMAPHORE_STATUS_TIMEOUT) throw dds::core::TimeoutError("semaphore take timed out");
    throw dds::core::Error("Failed to take Semaphore");
}

void Semaphore::give() {
    if (ZUVOsapiSemaphore_give(semaphore_) != ZUV_OSAPI_SEMAPHORE_STATUS_OK) {
        throw dds::core::Error("Failed to give Semaphore");
    }
}

}  // namespace zuv::core
