/* Per-module log masks of the core, the category and service bitmaps and
 * the print masks of the classic logger.
 *
 * Every log module has a submodule mask (which of its source areas may
 * print) and an instrumentation mask (which level bits may print).  A
 * message is printed only when both masks allow it; the callers test the
 * masks before they format anything. */
#ifndef QOLVCORE_LOG_MODULES_H
#define QOLVCORE_LOG_MODULES_H

#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

/* Declares the two masks of module M and its setter and getter
 * (M_setBitmaps(submodule, instrumentation), M_getBitmaps(&sub, &instr);
 * null out-pointers are skipped). */
#define ZUV_LOG_DECLARE_MODULE(M)                                                                      \
    extern ZUV_CORE_EXPORT unsigned int M##_g_instrumentationMask;                                     \
    extern ZUV_CORE_EXPORT unsigned int M##_g_submoduleMask;                                           \
    ZUV_CORE_EXPORT void M##_setBitmaps(unsigned int submoduleMask, unsigned int instrumentationMask); \
    ZUV_CORE_EXPORT void M##_getBitmaps(unsigned int *submoduleMask, unsigned int *instrumentationMask);

/* Platform. */
ZUV_LOG_DECLARE_MODULE(ZUVOsapiLog)
ZUV_LOG_DECLARE_MODULE(ZUVClockLog)
ZUV_LOG_DECLARE_MODULE(ADVLOGLog)
/* Communication. */
ZUV_LOG_DECLARE_MODULE(ZUVXCdrLog)
ZUV_LOG_DECLARE_MODULE(ZUVCdrLog)
ZUV_LOG_DECLARE_MODULE(MIGLog)
ZUV_LOG_DECLARE_MODULE(QOLV_Transport_Log)
ZUV_LOG_DECLARE_MODULE(ZUVNetioLog)
ZUV_LOG_DECLARE_MODULE(COMMENDLog)
ZUV_LOG_DECLARE_MODULE(ZUVNetioCapLog)
ZUV_LOG_DECLARE_MODULE(ZAVKLog)
/* Database. */
ZUV_LOG_DECLARE_MODULE(ZUVEventLog)
ZUV_LOG_DECLARE_MODULE(REDALog)
ZUV_LOG_DECLARE_MODULE(DLDRIVERLog)
/* Entities. */
ZUV_LOG_DECLARE_MODULE(QOLV_WriterHistory_Log)
ZUV_LOG_DECLARE_MODULE(PRESLog)
ZUV_LOG_DECLARE_MODULE(DISCLog)
/* API. */
ZUV_LOG_DECLARE_MODULE(VERSLog)
ZUV_LOG_DECLARE_MODULE(DDSLog)
ZUV_LOG_DECLARE_MODULE(ZUVXMLLog)
ZUV_LOG_DECLARE_MODULE(PROPERTYLog)
ZUV_LOG_DECLARE_MODULE(ZUVJSONLog)
/* Security. */
ZUV_LOG_DECLARE_MODULE(ZUV_Security_Log)
/* Modules of the other services kept in the core: three shared
 * application-support modules and one module per service. */
ZUV_LOG_DECLARE_MODULE(ZUVAppSupportLog)
ZUV_LOG_DECLARE_MODULE(ZUVAppConfigLog)
ZUV_LOG_DECLARE_MODULE(ZUVAppUtilityLog)
ZUV_LOG_DECLARE_MODULE(ZUVRoutingServiceLog)
ZUV_LOG_DECLARE_MODULE(ZUVPersistenceServiceLog)
ZUV_LOG_DECLARE_MODULE(ZUVRecordingServiceLog)
ZUV_LOG_DECLARE_MODULE(ZUVQueuingServiceLog)
ZUV_LOG_DECLARE_MODULE(ZUVCollectorServiceLog)
ZUV_LOG_DECLARE_MODULE(ZUVCloudDiscoveryServiceLog)

/* ---- Categories --------------------------------------------------------
 * Besides modules, messages may belong to categories, each with its own
 * instrumentation mask. */
#define ZUV_LOG_CATEGORY_DISCOVERY 0x1u
#define ZUV_LOG_CATEGORY_SECURITY  0x2u
#define ZUV_LOG_CATEGORY_USER      0x4u
#define ZUV_LOG_CATEGORY_ALL       0x7u

/* Sets the instrumentation mask of every category whose bit is in
 * categories. */
ZUV_CORE_EXPORT void ZUVLogCategory_setCategoryBitmaps(unsigned int categories, unsigned int instrumentationMask);
/* The instrumentation mask of one category (0 for an unknown bit). */
ZUV_CORE_EXPORT unsigned int ZUVLogCategory_getCategoryBitmap(unsigned int category);
/* The categories whose mask has the level bit. */
ZUV_CORE_EXPORT unsigned int ZUVLogCategory_getCategoryMaskForLevel(unsigned int levelBit);

/* Instrumentation mask of security events (syslog verbosity bits). */
extern ZUV_CORE_EXPORT unsigned int ZUVLog_g_securityEventInstrumentationMask;

/* The generic service bitmap. */
ZUV_CORE_EXPORT void ZUVLog_setServiceBitmap(unsigned int mask);
ZUV_CORE_EXPORT unsigned int ZUVLog_getServiceBitmap(void);

/* ---- Print masks -------------------------------------------------------
 * A print mask says what the printers lay out around a message's text
 * (the text itself is always printed and always ends a line).  Bits:
 *   0x0002 the operation's name ("method:text")
 *   0x0004 the source location ("file:line ")
 *   0x0008 the message identifier ("[0x020F0000] ")
 *   0x0010 the innermost activity of the thread's context
 *   0x0040 the whole activity context of the thread
 *   0x0020 the thread id ("[thread 0x...] ")
 *   0x0100 the time stamp ("[seconds.micros] ")
 *   0x0200 the level name ("ERROR ", "WARNING ", ...)
 *   0x0800 the process id ("[pid 123] ")
 * Bits 0x0001, 0x0400, 0x1000 and 0x2000 are kept but change nothing.
 * The classic logger owns bits 0xF00000FF, the advanced logger 0xF000FF00;
 * 0x40000000 marks a classic mask the application set. */
#define ZUV_LOG_PRINT_BIT_METHOD         0x0002u
#define ZUV_LOG_PRINT_BIT_LOCATION       0x0004u
#define ZUV_LOG_PRINT_BIT_MESSAGE_ID     0x0008u
#define ZUV_LOG_PRINT_BIT_CONTEXT        0x0010u
#define ZUV_LOG_PRINT_BIT_THREAD         0x0020u
#define ZUV_LOG_PRINT_BIT_CONTEXT_FULL   0x0040u
#define ZUV_LOG_PRINT_BIT_TIMESTAMP      0x0100u
#define ZUV_LOG_PRINT_BIT_LEVEL          0x0200u
#define ZUV_LOG_PRINT_BIT_PROCESS        0x0800u
#define ZUV_LOG_PRINT_MASK_USER_SET      0x40000000u
#define ZUV_LOG_PRINT_MASK_CLASSIC_BITS  0xF00000FFu
#define ZUV_LOG_PRINT_MASK_ADVANCED_BITS 0xF000FF00u
/* The masks the classic logger starts with. */
#define ZUV_LOG_PRINT_MASK_DEFAULT 0x3412u
#define ZUV_LOG_PRINT_MASK_DEBUG   0x366Fu

/* Log levels: level n has level bit 1 << n (0 fatal error ... 5 all
 * status). */
#define ZUV_LOG_LEVEL_COUNT 6
/* The level number of a level bit (the lowest bit set), or -1. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVLog_levelFromBit(unsigned int levelBit);
/* The level bit of a level number (0 outside 0..5). */
ZUV_CORE_EXPORT unsigned int ZUVLog_bitFromLevel(int level);

/* Classic logger's print mask.  The plain setter writes the mask of every
 * level; the level setter writes one level (level outside 0..5 ignored). */
ZUV_CORE_EXPORT void ZUVLog_setPrintMask(unsigned int mask);
ZUV_CORE_EXPORT unsigned int ZUVLog_getPrintMask(void);
ZUV_CORE_EXPORT void ZUVLog_setPrintMaskByLogLevel(unsigned int mask, int level);
ZUV_CORE_EXPORT unsigned int ZUVLog_getPrintMaskByLogLevel(int level);

ZUV_CORE_END_DECLS

#endif
