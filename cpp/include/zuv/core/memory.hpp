// An allocator over the core heap: what it hands out is an array block of
// the core, so the C library and the core can release it too.
#ifndef ZUV_CORE_MEMORY_HPP
#define ZUV_CORE_MEMORY_HPP

#include <cstddef>
#include <new>

#include "qolvcore/osapi.h"

namespace zuv {
namespace core {
namespace memory {

template <typename T>
class OsapiAllocator {
public:
    using value_type = T;

    OsapiAllocator() noexcept = default;
    template <typename U>
    OsapiAllocator(const OsapiAllocator<U> &) noexcept {}

    // n elements, zero-filled; std::bad_alloc when the heap refuses.
    static T *allocate(std::size_t n) {
        void *block = nullptr;
        if (!ZUVOsapiHeap_reallocateMemoryInternal(&block, n * sizeof(T), -1, 0, 0, "OsapiAllocator::allocate",
                                                   ZUV_OSAPI_HEAP_KIND_ARRAY, "T")) {
            throw std::bad_alloc();
        }
        return static_cast<T *>(block);
    }

    static void deallocate(T *p, std::size_t = 0) noexcept {
        ZUVOsapiHeap_freeMemoryInternal(p, 0, "OsapiAllocator::deallocate", ZUV_OSAPI_HEAP_KIND_ARRAY, -1);
    }

    template <typename U>
    bool operator==(const OsapiAllocator<U> &) const noexcept {
        return true;
    }
    template <typename U>
    bool operator!=(const OsapiAllocator<U> &) const noexcept {
        return false;
    }
};

}  // namespace memory
}  // namespace core
}  // namespace zuv

#endif
