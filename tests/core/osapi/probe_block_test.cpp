/*
 * Checks that probing a pointer gives the block's size when the pointer is the start of a heap
 * block, and zero for the other pointers tried. These include addresses on the stack, in static
 * storage, inside a block and just after an unmapped page. The probe must therefore cope with
 * memory the heap never handed out.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <vector>

#include "qolvcore/osapi.h"
#include "test_support.h"

namespace {

TEST(HeapProbe, ForeignAndInteriorPointersGiveZero) {
    // Offset 48 is aligned to 16 bytes and has readable zero bytes before it, so neither alignment
    // nor unreadable memory gives this address away.
    alignas(16) char stackBuffer[96] = {};
    static char staticBuffer[96];
    EXPECT_EQ(ZUVOsapiHeap_probeBlockSize(nullptr), 0u);
    EXPECT_EQ(ZUVOsapiHeap_probeBlockSize(stackBuffer + 48), 0u);
    EXPECT_EQ(ZUVOsapiHeap_probeBlockSize(staticBuffer + 33), 0u);

    char *block = static_cast<char *>(ZUVOsapiHeap_malloc(100));
    EXPECT_EQ(ZUVOsapiHeap_probeBlockSize(block + 1), 0u);
    EXPECT_EQ(ZUVOsapiHeap_probeBlockSize(block + 48), 0u);
    EXPECT_EQ(ZUVOsapiHeap_probeBlockSize(block), 100u);
    ZUVOsapiHeap_free(block);
}

TEST(HeapProbe, EveryHeapBlockIsRecognized) {
    // Enough blocks that some start at the beginning of a page, with their
    // header on the page before.
    std::vector<void *> blocks(2048);
    // Hits are counted rather than asserted one by one, so the loop finishes and the blocks are
    // released even if some are missed.
    size_t recognized = 0;
    for (void *&b : blocks) {
        b = ZUVOsapiHeap_malloc(24);
        if (ZUVOsapiHeap_probeBlockSize(b) == 24u) ++recognized;
    }
    for (void *b : blocks) ZUVOsapiHeap_free(b);
    EXPECT_EQ(recognized, blocks.size());
}

TEST(HeapProbe, APointerAtTheStartOfAPageAfterAnUnmappedOneGivesZero) {
    const long page = sysconf(_SC_PAGESIZE);
    void *map = mmap(nullptr, size_t(page) * 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(map, MAP_FAILED);
    // Reading bytes just before start would now fault, so the probe must find out that they are
    // unreadable without touching them.
    ASSERT_EQ(munmap(map, size_t(page)), 0);  // the page before is gone
    char *start = static_cast<char *>(map) + page;
    EXPECT_EQ(ZUVOsapiHeap_probeBlockSize(start), 0u);
    EXPECT_EQ(ZUVOsapiHeap_probeBlockSize(start + 16), 0u);
    // The first page is already gone, so only the second is unmapped here.
    munmap(start, size_t(page));
}

}  // namespace
