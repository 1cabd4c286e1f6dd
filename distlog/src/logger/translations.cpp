// Translations between the middleware logger's categories, verbosities,
// print formats and message levels and the values of the wire types.
#include "distlog/distlog_logger.h"

extern "C" {

ZUV_DL_ADMIN_ZUVLoggerCategory ZUV_DL_translateFromZUVLoggerCategoryToDLCategory(DDS_Long category) {
    return category >= 0 && category <= 3 ? ZUV_DL_ADMIN_ZUVLoggerCategory(category)
                                          : ZUV_DL_QOLV_CONFIG_LOG_CATEGORY_API;
}

QOLV_Config_LogCategory ZUV_DL_translateFromDLCategoryToZUVLoggerCategory(DDS_Long category) {
    return category >= 0 && category <= 3 ? QOLV_Config_LogCategory(category) : QOLV_CONFIG_LOG_CATEGORY_API;
}

ZUV_DL_ADMIN_ZUVLoggerVerbosity ZUV_DL_translateFromZUVLoggerVerbosityToDLVerbosity(DDS_Long verbosity) {
    switch (verbosity) {
        case QOLV_CONFIG_LOG_VERBOSITY_SILENT: return ZUV_DL_QOLV_CONFIG_LOG_VERBOSITY_SILENT;
        case QOLV_CONFIG_LOG_VERBOSITY_ERROR: return ZUV_DL_QOLV_CONFIG_LOG_VERBOSITY_ERROR;
        case QOLV_CONFIG_LOG_VERBOSITY_STATUS_LOCAL: return ZUV_DL_QOLV_CONFIG_LOG_VERBOSITY_STATUS_LOCAL;
        case QOLV_CONFIG_LOG_VERBOSITY_STATUS_REMOTE: return ZUV_DL_QOLV_CONFIG_LOG_VERBOSITY_STATUS_REMOTE;
        case QOLV_CONFIG_LOG_VERBOSITY_STATUS_ALL: return ZUV_DL_QOLV_CONFIG_LOG_VERBOSITY_STATUS_ALL;
        default: return ZUV_DL_QOLV_CONFIG_LOG_VERBOSITY_WARNING;
    }
}

QOLV_Config_LogVerbosity ZUV_DL_translateFromDLVerbosityToZUVLoggerVerbosity(DDS_Long verbosity) {
    switch (verbosity) {
        case ZUV_DL_QOLV_CONFIG_LOG_VERBOSITY_SILENT: return QOLV_CONFIG_LOG_VERBOSITY_SILENT;
        case ZUV_DL_QOLV_CONFIG_LOG_VERBOSITY_ERROR: return QOLV_CONFIG_LOG_VERBOSITY_ERROR;
        case ZUV_DL_QOLV_CONFIG_LOG_VERBOSITY_STATUS_LOCAL: return QOLV_CONFIG_LOG_VERBOSITY_STATUS_LOCAL;
        case ZUV_DL_QOLV_CONFIG_LOG_VERBOSITY_STATUS_REMOTE: return QOLV_CONFIG_LOG_VERBOSITY_STATUS_REMOTE;
        case ZUV_DL_QOLV_CONFIG_LOG_VERBOSITY_STATUS_ALL: return QOLV_CONFIG_LOG_VERBOSITY_STATUS_ALL;
        default: return QOLV_CONFIG_LOG_VERBOSITY_WARNING;
    }
}

ZUV_DL_ADMIN_ZUVLoggerPrintFormat ZUV_DL_translateFromZUVLoggerPrintFormatToDLPrintFormat(DDS_Long format) {
    switch (format) {
        case QOLV_CONFIG_LOG_PRINT_FORMAT_TIMESTAMPED: return ZUV_DL_QOLV_CONFIG_LOG_PRINT_FORMAT_TIMESTAMPED;
        case QOLV_CONFIG_LOG_PRINT_FORMAT_VERBOSE: return ZUV_DL_QOLV_CONFIG_LOG_PRINT_FORMAT_VERBOSE;
        case QOLV_CONFIG_LOG_PRINT_FORMAT_VERBOSE_TIMESTAMPED:
            return ZUV_DL_QOLV_CONFIG_LOG_PRINT_FORMAT_VERBOSE_TIMESTAMPED;
        case QOLV_CONFIG_LOG_PRINT_FORMAT_DEBUG: return ZUV_DL_QOLV_CONFIG_LOG_PRINT_FORMAT_DEBUG;
        case QOLV_CONFIG_LOG_PRINT_FORMAT_MINIMAL: return ZUV_DL_QOLV_CONFIG_LOG_PRINT_FORMAT_MINIMAL;
        case QOLV_CONFIG_LOG_PRINT_FORMAT_MAXIMAL: return ZUV_DL_QOLV_CONFIG_LOG_PRINT_FORMAT_MAXIMAL;
        default: return ZUV_DL_QOLV_CONFIG_LOG_PRINT_FORMAT_DEFAULT;
    }
}

QOLV_Config_LogPrintFormat ZUV_DL_translateFromDLPrintFormatToZUVLoggerPrintFormat(DDS_Long format) {
    switch (format) {
        case ZUV_DL_QOLV_CONFIG_LOG_PRINT_FORMAT_TIMESTAMPED: return QOLV_CONFIG_LOG_PRINT_FORMAT_TIMESTAMPED;
        case ZUV_DL_QOLV_CONFIG_LOG_PRINT_FORMAT_VERBOSE: return QOLV_CONFIG_LOG_PRINT_FORMAT_VERBOSE;
        case ZUV_DL_QOLV_CONFIG_LOG_PRINT_FORMAT_VERBOSE_TIMESTAMPED:
            return QOLV_CONFIG_LOG_PRINT_FORMAT_VERBOSE_TIMESTAMPED;
        case ZUV_DL_QOLV_CONFIG_LOG_PRINT_FORMAT_DEBUG: return QOLV_CONFIG_LOG_PRINT_FORMAT_DEBUG;
        case ZUV_DL_QOLV_CONFIG_LOG_PRINT_FORMAT_MINIMAL: return QOLV_CONFIG_LOG_PRINT_FORMAT_MINIMAL;
        case ZUV_DL_QOLV_CONFIG_LOG_PRINT_FORMAT_MAXIMAL: return QOLV_CONFIG_LOG_PRINT_FORMAT_MAXIMAL;
        default: return QOLV_CONFIG_LOG_PRINT_FORMAT_DEFAULT;
    }
}

DDS_Long ZUV_DL_translateFromZUVLoggerLogLevelToDLLevel(DDS_Long level) {
    switch (level) {
        case QOLV_CONFIG_LOG_LEVEL_FATAL_ERROR: return ZUV_DL_FATAL_LEVEL;
        case QOLV_CONFIG_LOG_LEVEL_ERROR: return ZUV_DL_ERROR_LEVEL;
        case QOLV_CONFIG_LOG_LEVEL_WARNING: return ZUV_DL_WARNING_LEVEL;
        case QOLV_CONFIG_LOG_LEVEL_STATUS_LOCAL: return ZUV_DL_NOTICE_LEVEL;
        case QOLV_CONFIG_LOG_LEVEL_STATUS_REMOTE: return ZUV_DL_INFO_LEVEL;
        case QOLV_CONFIG_LOG_LEVEL_DEBUG: return ZUV_DL_DEBUG_LEVEL;
        default: return ZUV_DL_INFO_LEVEL;
    }
}

}  // extern "C"
