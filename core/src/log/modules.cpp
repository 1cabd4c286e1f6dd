// Per-module masks, category and service bitmaps, and the classic
// logger's print masks.
#include <array>
#include <atomic>

#include "qolvcore/log.h"

// Token pasting builds two masks and two accessors from the bare module name, so a use needs no
// trailing semicolon. A module starts with only fatal errors and exceptions enabled but with all
// submodule bits set. The getter accepts null for a value the caller doesn't want.
#define ZUV_LOG_DEFINE_MODULE(M)                                                              \
    unsigned int M##_g_instrumentationMask = ZUV_LOG_BIT_FATAL_ERROR | ZUV_LOG_BIT_EXCEPTION; \
    unsigned int M##_g_submoduleMask = 0xffffffffu;                                           \
    void M##_setBitmaps(unsigned int submoduleMask, unsigned int instrumentationMask) {       \
        M##_g_submoduleMask = submoduleMask;                                                  \
        M##_g_instrumentationMask = instrumentationMask;                                      \
    }                                                                                         \
    void M##_getBitmaps(unsigned int *submoduleMask, unsigned int *instrumentationMask) {     \
        if (submoduleMask != nullptr) *submoduleMask = M##_g_submoduleMask;                   \
        if (instrumentationMask != nullptr) *instrumentationMask = M##_g_instrumentationMask; \
    }

extern "C" {

// The expansions must stay inside the extern "C" block, which gives the generated functions and
// masks C names. This one defines ZUVOsapiLog_g_instrumentationMask, ZUVOsapiLog_setBitmaps and so
// on.
ZUV_LOG_DEFINE_MODULE(ZUVOsapiLog)
ZUV_LOG_DEFINE_MODULE(ZUVClockLog)
ZUV_LOG_DEFINE_MODULE(ADVLOGLog)
ZUV_LOG_DEFINE_MODULE(ZUVXCdrLog)
ZUV_LOG_DEFINE_MODULE(ZUVCdrLog)
ZUV_LOG_DEFINE_MODULE(MIGLog)
ZUV_LOG_DEFINE_MODULE(QOLV_Transport_Log)
ZUV_LOG_DEFINE_MODULE(ZUVNetioLog)
ZUV_LOG_DEFINE_MODULE(COMMENDLog)
ZUV_LOG_DEFINE_MODULE(ZUVNetioCapLog)
ZUV_LOG_DEFINE_MODULE(ZAVKLog)
ZUV_LOG_DEFINE_MODULE(ZUVEventLog)
ZUV_LOG_DEFINE_MODULE(REDALog)
ZUV_LOG_DEFINE_MODULE(DLDRIVERLog)
ZUV_LOG_DEFINE_MODULE(QOLV_WriterHistory_Log)
ZUV_LOG_DEFINE_MODULE(PRESLog)
ZUV_LOG_DEFINE_MODULE(DISCLog)
ZUV_LOG_DEFINE_MODULE(VERSLog)
ZUV_LOG_DEFINE_MODULE(DDSLog)
ZUV_LOG_DEFINE_MODULE(ZUVXMLLog)
ZUV_LOG_DEFINE_MODULE(PROPERTYLog)
ZUV_LOG_DEFINE_MODULE(ZUVJSONLog)
ZUV_LOG_DEFINE_MODULE(ZUV_Security_Log)
ZUV_LOG_DEFINE_MODULE(ZUVAppSupportLog)
ZUV_LOG_DEFINE_MODULE(ZUVAppConfigLog)
ZUV_LOG_DEFINE_MODULE(ZUVAppUtilityLog)
ZUV_LOG_DEFINE_MODULE(ZUVRoutingServiceLog)
ZUV_LOG_DEFINE_MODULE(ZUVPersistenceServiceLog)
ZUV_LOG_DEFINE_MODULE(ZUVRecordingServiceLog)
ZUV_LOG_DEFINE_MODULE(ZUVQueuingServiceLog)
ZUV_LOG_DEFINE_MODULE(ZUVCollectorServiceLog)
ZUV_LOG_DEFINE_MODULE(ZUVCloudDiscoveryServiceLog)

unsigned int ZUVLog_g_categoryMask = 0x3;
unsigned int ZUVLog_g_securityEventInstrumentationMask = 0xF;  // syslog ERROR and above

}  // extern "C"

namespace {

constexpr unsigned int kErrorLevels = ZUV_LOG_BIT_FATAL_ERROR | ZUV_LOG_BIT_EXCEPTION;

// Index 0 discovery, 1 security, 2 user.
std::array<std::atomic<unsigned int>, 3> gCategoryMasks{kErrorLevels, kErrorLevels, kErrorLevels};
std::atomic<unsigned int> gServiceBitmap{kErrorLevels};

// Accepts exactly one category bit. Zero, combined bits and unknown bits give -1, which a caller
// must check before indexing.
int categoryIndex(unsigned int category) {
    switch (category) {
        case ZUV_LOG_CATEGORY_DISCOVERY: return 0;
        case ZUV_LOG_CATEGORY_SECURITY: return 1;
        case ZUV_LOG_CATEGORY_USER: return 2;
        default: return -1;
    }
}

// byLevel is indexed by level number, and level 0 starts with the debug mask. plain holds the last
// general mask and also answers queries for levels out of range.
struct PrintMasks {
    std::atomic<unsigned int> plain{ZUV_LOG_PRINT_MASK_DEFAULT};
    std::array<std::atomic<unsigned int>, ZUV_LOG_LEVEL_COUNT> byLevel{
        ZUV_LOG_PRINT_MASK_DEBUG,   ZUV_LOG_PRINT_MASK_DEFAULT, ZUV_LOG_PRINT_MASK_DEFAULT,
        ZUV_LOG_PRINT_MASK_DEFAULT, ZUV_LOG_PRINT_MASK_DEFAULT, ZUV_LOG_PRINT_MASK_DEFAULT};
};

PrintMasks gClassicPrint;

}  // namespace

extern "C" {

// Categories not named in the set keep their masks, and bits above ZUV_LOG_CATEGORY_USER are
// ignored. The unchecked index relies on categoryIndex knowing each power of two up to that bound,
// so a new category needs a case there and a slot in gCategoryMasks.
void ZUVLogCategory_setCategoryBitmaps(unsigned int categories, unsigned int instrumentationMask) {
    for (unsigned int bit = 1; bit <= ZUV_LOG_CATEGORY_USER; bit <<= 1) {
        if ((categories & bit) != 0) gCategoryMasks[categoryIndex(bit)] = instrumentationMask;
    }
}

unsigned int ZUVLogCategory_getCategoryBitmap(unsigned int category) {
    int i = categoryIndex(category);
    return i < 0 ? 0 : gCategoryMasks[i].load();
}

// Works the opposite way to the getter: it collects the categories whose mask overlaps levelBit.
// With the initial masks, ZUV_LOG_BIT_EXCEPTION returns all three category bits.
unsigned int ZUVLogCategory_getCategoryMaskForLevel(unsigned int levelBit) {
    unsigned int result = 0;
    for (unsigned int bit = 1; bit <= ZUV_LOG_CATEGORY_USER; bit <<= 1) {
        if ((gCategoryMasks[categoryIndex(bit)] & levelBit) != 0) result |= bit;
    }
    return result;
}

void ZUVLog_setServiceBitmap(unsigned int mask) { gServiceBitmap = mask; }
unsigned int ZUVLog_getServiceBitmap(void) { return gServiceBitmap; }

// The lowest set bit wins: 0x4 gives 2, 0x6 gives 1, and a value without a known level bit gives
// -1.
int ZUVLog_levelFromBit(unsigned int levelBit) {
    for (int level = 0; level < ZUV_LOG_LEVEL_COUNT; ++level) {
        if ((levelBit & (1u << level)) != 0) return level;
    }
    return -1;
}

// Inverse of ZUVLog_levelFromBit for valid levels: 3 gives 0x8. The range check also keeps the
// shift count valid.
unsigned int ZUVLog_bitFromLevel(int level) { return level >= 0 && level < ZUV_LOG_LEVEL_COUNT ? 1u << level : 0u; }

// Overwrites the per-level masks too, so level-specific settings must be made after this call. The
// stores are separate, so a concurrent reader may see old and new masks mixed.
void ZUVLog_setPrintMask(unsigned int mask) {
    gClassicPrint.plain = mask;
    for (auto &m : gClassicPrint.byLevel) m = mask;
}

unsigned int ZUVLog_getPrintMask(void) { return gClassicPrint.plain; }

// Leaves plain alone, so ZUVLog_getPrintMask still reports the general mask afterwards.
void ZUVLog_setPrintMaskByLogLevel(unsigned int mask, int level) {
    if (level >= 0 && level < ZUV_LOG_LEVEL_COUNT) gClassicPrint.byLevel[level] = mask;
}

unsigned int ZUVLog_getPrintMaskByLogLevel(int level) {
    if (level < 0 || level >= ZUV_LOG_LEVEL_COUNT) return gClassicPrint.plain;
    return gClassicPrint.byLevel[level];
}

}  // extern "C"
