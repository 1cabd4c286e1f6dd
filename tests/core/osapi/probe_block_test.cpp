#include <gtest/gtest.h>

#include "qolvcore/osapi.h"
#include "test_support.h"

namespace {

TEST(HeapProbe, ForeignAndInteriorPointersGiveZero) {
    alignas(16) char stackBuffer[96] = {};
    static char staticBuffer[96];
    EXPECT_EQ(ZUVOsapiHeap_probeBlockSize(nullptr), 0u);
    EXPECT_EQ(ZUVOsapiHeap_probeBlockSize(stackBuffer + 48), 0u);
    EXPECT_EQ(ZUVOsapiHeap_probeBlockSize(staticBuffer + 33), 0u);

    char *block = static_cast<char *>(ZUVOsapiHeap_malloc(100));
    EXPECT_EQ(ZUVOsapiHeap_probeBlockSize(block + 1), 0u);
    EXPECT_EQ(ZUVOsapiHeap_probeBlockSize(block + 48), 0u);
    size_t probed = ZUVOsapiHeap_probeBlockSize(block);
    EXPECT_TRUE(probed == 100u || probed == 0u);
    ZUVOsapiHeap_free(block);
}

TEST(HeapProbe, MostHeapBlocksAreRecognized) {
    int recognized = 0;
    void *blocks[32];
    for (void *&b : blocks) {
        b = ZUVOsapiHeap_malloc(24);
        if (ZUVOsapiHeap_probeBlockSize(b) == 24u) ++recognized;
    }
    for (void *b : blocks) ZUVOsapiHeap_free(b);
    EXPECT_GE(recognized, 28);
}

}  // namespace
