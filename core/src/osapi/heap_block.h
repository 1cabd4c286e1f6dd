// The header every core heap block carries in front of its octets, shared
// with the library's own hot roads: a deserializer that refills a string
// asks the room of the block it holds without a call per string.
#ifndef QOLVCORE_SRC_OSAPI_HEAP_BLOCK_H
#define QOLVCORE_SRC_OSAPI_HEAP_BLOCK_H

#include <cstddef>
#include <cstdint>

namespace qolv::heap {

constexpr uint32_t kLiveMagic = 0x51484550u;
constexpr uint32_t kDeadMagic = 0x44454144u;

struct alignas(16) BlockHeader {
    uint32_t magic;
    uint32_t kind;
    size_t size;
    const char *typeName;
    uint64_t monitoringTag;  // the monitoring run that counted it, or 0
};
static_assert(sizeof(BlockHeader) == 32);

inline BlockHeader *headerOf(const void *block) {
    return reinterpret_cast<BlockHeader *>(const_cast<char *>(static_cast<const char *>(block)) - sizeof(BlockHeader));
}

// Usable octets of a live block of this heap, 0 for null or anything else
// (the header is read: the block must come from this heap or be null).
inline size_t blockRoom(const void *block) {
    if (block == nullptr) return 0;
    const BlockHeader *h = headerOf(block);
    return h->magic == kLiveMagic ? h->size : 0;
}

}  // namespace qolv::heap

#endif
