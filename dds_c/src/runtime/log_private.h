// Logging convention of the library: a message is printed only when the
// instrumentation mask has its level bit and the submodule mask has the
// caller's submodule bit.
#ifndef DDS_C_RUNTIME_LOG_PRIVATE_H
#define DDS_C_RUNTIME_LOG_PRIVATE_H

#include "dds_c/dds_c_log.h"
#include "qolvcore/osapi_thread.h"
#include "qolvcore/log.h"
#include "qolvcore/log_modules.h"

#define DDSLog_isEnabled(LEVEL, SUBMODULE) \
    (((DDSLog_g_instrumentationMask & (LEVEL)) != 0) && ((DDSLog_g_submoduleMask & (SUBMODULE)) != 0))

// Whether the calling thread's log categories (creation, security...)
// have the level turned on by the core's category masks: such messages
// print even when the library's own masks would not.
#define DDSLog_categoryHasLevel(LEVEL) \
    ((ZUVOsapiActivityContext_getCategoryMask() & ZUVLogCategory_getCategoryMaskForLevel(LEVEL)) != 0)

// Template with arguments.
#define DDSLog_message(LEVEL, SUBMODULE, METHOD, TEMPLATE, ...)                                                      \
    do {                                                                                                             \
        if (DDSLog_isEnabled(LEVEL, SUBMODULE)) {                                                                    \
            ZUVLogMessage_printWithParams(-1, (LEVEL), ZUV_LOG_MODULE_DDS, __FILE__, __LINE__, (METHOD), (TEMPLATE), \
                                          ##__VA_ARGS__);                                                            \
        }                                                                                                            \
    } while (0)

// Template whose single string argument is expanded from FMT.
#define DDSLog_messageParamString(LEVEL, SUBMODULE, METHOD, TEMPLATE, FMT, ...)                                     \
    do {                                                                                                            \
        if (DDSLog_isEnabled(LEVEL, SUBMODULE)) {                                                                   \
            ZUVLogMessageParamString_printWithParams(-1, (LEVEL), ZUV_LOG_MODULE_DDS, __FILE__, __LINE__, (METHOD), \
                                                     (TEMPLATE), FMT, ##__VA_ARGS__);                               \
        }                                                                                                           \
    } while (0)

#define DDSLog_exception(SUBMODULE, METHOD, TEMPLATE, ...) \
    DDSLog_message(DDS_LOG_LEVEL_EXCEPTION, SUBMODULE, METHOD, TEMPLATE, ##__VA_ARGS__)
#define DDSLog_warn(SUBMODULE, METHOD, TEMPLATE, ...) \
    DDSLog_message(DDS_LOG_LEVEL_WARN, SUBMODULE, METHOD, TEMPLATE, ##__VA_ARGS__)
#define DDSLog_local(SUBMODULE, METHOD, TEMPLATE, ...) \
    DDSLog_message(DDS_LOG_LEVEL_LOCAL, SUBMODULE, METHOD, TEMPLATE, ##__VA_ARGS__)
#define DDSLog_exceptionTemplate(SUBMODULE, METHOD, TEMPLATE, FMT, ...) \
    DDSLog_messageParamString(DDS_LOG_LEVEL_EXCEPTION, SUBMODULE, METHOD, TEMPLATE, FMT, ##__VA_ARGS__)
#define DDSLog_warnTemplate(SUBMODULE, METHOD, TEMPLATE, FMT, ...) \
    DDSLog_messageParamString(DDS_LOG_LEVEL_WARN, SUBMODULE, METHOD, TEMPLATE, FMT, ##__VA_ARGS__)

#endif
