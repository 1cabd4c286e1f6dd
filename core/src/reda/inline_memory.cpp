// The inline memory manager.  Each buffer is one heap block led by a
// small header naming its manager, so a buffer can be released on its own
// and never moves while it lives.
#include "qolvcore/reda_inline_memory.h"

#include <cstring>
#include <mutex>

#include "qolvcore/osapi.h"

namespace {

constexpr uint32_t kBufferMagic = 0x524d4942;  // live buffer
constexpr uint32_t kReleasedMagic = 0x524d4958;

struct alignas(16) BufferHeader {
    REDAInlineMemory *manager;
    size_t size;
    uint32_t magic;
};

BufferHeader *headerOf(const void *buffer) {
    return reinterpret_cast<BufferHeader *>(const_cast<char *>(static_cast<const char *>(buffer)) -
                                            sizeof(BufferHeader));
}

}  // namespace

struct REDAInlineMemory {
    std::mutex mutex;
    size_t maxBytes = 0;
    size_t liveBytes = 0;
    size_t liveBuffers = 0;
};

extern "C" {

REDAInlineMemory *REDAInlineMemory_new(size_t maxBytes) {
    void *block = nullptr;
    if (!ZUVOsapiHeap_reallocateMemoryInternal(&block, sizeof(REDAInlineMemory), -1, 0, 0, "REDAInlineMemory_new",
                                               ZUV_OSAPI_HEAP_KIND_STRUCTURE, "struct REDAInlineMemory")) {
        return nullptr;
    }
    auto *self = new (block) REDAInlineMemory();
    self->maxBytes = maxBytes;
    return self;
}

int REDAInlineMemory_delete(REDAInlineMemory *self) {
    if (self == nullptr) {
        return 1;
    }
    {
        std::lock_guard<std::mutex> guard(self->mutex);
        if (self->liveBuffers != 0) {
            return 0;
        }
    }
    self->~REDAInlineMemory();
    ZUVOsapiHeap_freeStructure(self);
    return 1;
}

void *REDAInlineMemory_reserveBufferI(REDAInlineMemory *self, size_t size, int zero) {
    if (self == nullptr || size > SIZE_MAX - sizeof(BufferHeader)) {
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> guard(self->mutex);
        if (self->maxBytes != 0 && (size > self->maxBytes || self->liveBytes > self->maxBytes - size)) {
            return nullptr;
        }
        self->liveBytes += size;
        ++self->liveBuffers;
    }
    void *block = nullptr;
    if (!ZUVOsapiHeap_reallocateMemoryInternal(&block, sizeof(BufferHeader) + size, -1, 0, 0,
                                               "REDAInlineMemory_reserveBufferI", ZUV_OSAPI_HEAP_KIND_MEMORY,
                                               "unsigned char")) {
        std::lock_guard<std::mutex> guard(self->mutex);
        self->liveBytes -= size;
        --self->liveBuffers;
        return nullptr;
    }
    auto *header = static_cast<BufferHeader *>(block);
    header->manager = self;
    header->size = size;
    header->magic = kBufferMagic;
    char *buffer = static_cast<char *>(block) + sizeof(BufferHeader);
    if (zero) {
        std::memset(buffer, 0, size);
    }
    return buffer;
}

int REDAInlineMemBuffer_isFromManager(const void *buffer) {
    if (buffer == nullptr) {
        return 0;
    }
    return headerOf(buffer)->magic == kBufferMagic;
}

void REDAInlineMemBuffer_release(void *buffer) {
    if (!REDAInlineMemBuffer_isFromManager(buffer)) {
        return;
    }
    BufferHeader *header = headerOf(buffer);
    REDAInlineMemory *self = header->manager;
    {
        std::lock_guard<std::mutex> guard(self->mutex);
        self->liveBytes -= header->size;
        --self->liveBuffers;
    }
    header->magic = kReleasedMagic;
    ZUVOsapiHeap_freeMemoryInternal(header, 0, "REDAInlineMemBuffer_release", ZUV_OSAPI_HEAP_KIND_MEMORY, -1);
}

size_t REDAInlineMemBuffer_getSize(const void *buffer) {
    return REDAInlineMemBuffer_isFromManager(buffer) ? headerOf(buffer)->size : 0;
}

size_t REDAInlineMemory_getLiveBufferCount(const REDAInlineMemory *self) {
    if (self == nullptr) {
        return 0;
    }
    std::lock_guard<std::mutex> guard(const_cast<REDAInlineMemory *>(self)->mutex);
    return self->liveBuffers;
}

size_t REDAInlineMemory_getLiveBytes(const REDAInlineMemory *self) {
    if (self == nullptr) {
        return 0;
    }
    std::lock_guard<std::mutex> guard(const_cast<REDAInlineMemory *>(self)->mutex);
    return self->liveBytes;
}

}  // extern "C"

namespace {

template <class C>
size_t lengthOf(const C *text) {
    size_t n = 0;
    while (text[n] != 0) {
        ++n;
    }
    return n;
}

template <class C>
int copyText(C **slot, REDAInlineMemory *self, const C *src, int maxLength) {
    if (slot == nullptr) {
        return 0;
    }
    if (src == nullptr) {
        REDAInlineMemBuffer_release(*slot);
        *slot = nullptr;
        return 1;
    }
    size_t length = lengthOf(src);
    if (maxLength >= 0 && length > static_cast<size_t>(maxLength)) {
        return 0;
    }
    size_t bytes = (length + 1) * sizeof(C);
    if (*slot == nullptr || REDAInlineMemBuffer_getSize(*slot) < bytes) {
        void *fresh = REDAInlineMemory_reserveBufferI(self, bytes, 0);
        if (fresh == nullptr) {
            return 0;
        }
        REDAInlineMemBuffer_release(*slot);
        *slot = static_cast<C *>(fresh);
    }
    std::memcpy(*slot, src, bytes);
    return 1;
}

}  // namespace

extern "C" int REDAInlineMemory_copyString(char **slot, REDAInlineMemory *self, const char *src, int maxLength) {
    return copyText(slot, self, src, maxLength);
}

extern "C" int REDAInlineMemory_copyWstring(uint16_t **slot, REDAInlineMemory *self, const uint16_t *src,
                                            int maxLength) {
    return copyText(slot, self, src, maxLength);
}
