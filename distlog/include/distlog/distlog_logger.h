/* The logger: one per process, created on first use with the options set
 * before.  Applications log through it by level; each message is echoed
 * on standard output when asked, filtered by the logger's filter level and
 * queued for the write thread.  The logger publishes its State (identity,
 * operational state, filter level, the middleware logger's verbosities and
 * print format) whenever it changes, and can forward the middleware's own
 * log messages under the category "com.zuv.qolv.config.Logger".
 *
 * Remote administration (on unless the options turn it off): a tool
 * writes a ZUV_DL_ADMIN_CommandRequest on
 * "zuv/distlog/administration/command_request" addressed to the logger's
 * host and application ids (those of its State); the logger changes its
 * filter level, the middleware logger's verbosities or its print format,
 * publishes its State and answers on
 * "zuv/distlog/administration/command_response", repeating the request's
 * originator and invocation.  Requests are obeyed from any participant of
 * the domain: turn the option off where that is not wanted, or, with
 * security, let the topics' access control decide who may write them. */
#ifndef DISTLOG_LOGGER_H
#define DISTLOG_LOGGER_H

#include "dds_c/dds_c_logger.h"
#include "distlog/distlog_entities.h"
#include "distlog/distlog_options.h"
#include "distlog/distlog_queue.h"

DDS_C_BEGIN_DECLS

#define ZUV_DL_INFRASTRUCTURE_CATEGORY "com.zuv.qolv.config.Logger"

typedef struct ZUV_DL_DistLogger ZUV_DL_DistLogger;

/* A message with its caller's timestamp. */
typedef struct ZUV_DL_MessageParams {
    DDS_Long level;
    const char *message;
    const char *category;
    DDS_Time_t timestamp;
} ZUV_DL_MessageParams;

typedef struct ZUV_DL_LibraryVersion_t {
    DDS_Char major;
    DDS_Char minor;
    DDS_Char release;
    DDS_Char build;
} ZUV_DL_LibraryVersion_t;

/* ---- Life cycle ---- */
/* Keeps a copy of the options for the logger to come; refused (false)
 * once it exists.  Null clears them (the logger then starts with the
 * defaults). */
DDS_DLLEXPORT DDS_Boolean ZUV_DL_DistLogger_setOptions(const ZUV_DL_Options *options);
DDS_DLLEXPORT const ZUV_DL_Options *ZUV_DL_DistLogger_getOptions(void);
DDS_DLLEXPORT ZUV_DL_DistLogger *ZUV_DL_DistLogger_getInstance(void);
DDS_DLLEXPORT ZUV_DL_DistLogger *ZUV_DL_DistLogger_getInstanceI(DDS_DomainParticipantFactory *factory);
DDS_DLLEXPORT DDS_Boolean ZUV_DL_DistLogger_isDistLoggerRunning(void);
DDS_DLLEXPORT DDS_ReturnCode_t ZUV_DL_DistLogger_finalizeInstance(void);
DDS_DLLEXPORT void ZUV_DL_DistLogger_disable(void);
DDS_DLLEXPORT ZUV_DL_MessageQueue *ZUV_DL_DistLogger_getMessageQueue(void);
DDS_DLLEXPORT LogMessageWriteThread *ZUV_DL_DistLogger_getLogMessageWriteThread(void);

/* ---- Logging ---- */
DDS_DLLEXPORT void ZUV_DL_DistLogger_fatal(ZUV_DL_DistLogger *self, const char *message);
DDS_DLLEXPORT void ZUV_DL_DistLogger_severe(ZUV_DL_DistLogger *self, const char *message);
DDS_DLLEXPORT void ZUV_DL_DistLogger_error(ZUV_DL_DistLogger *self, const char *message);
DDS_DLLEXPORT void ZUV_DL_DistLogger_warning(ZUV_DL_DistLogger *self, const char *message);
DDS_DLLEXPORT void ZUV_DL_DistLogger_notice(ZUV_DL_DistLogger *self, const char *message);
DDS_DLLEXPORT void ZUV_DL_DistLogger_info(ZUV_DL_DistLogger *self, const char *message);
DDS_DLLEXPORT void ZUV_DL_DistLogger_debug(ZUV_DL_DistLogger *self, const char *message);
DDS_DLLEXPORT void ZUV_DL_DistLogger_trace(ZUV_DL_DistLogger *self, const char *message);
DDS_DLLEXPORT void ZUV_DL_DistLogger_log(ZUV_DL_DistLogger *self, DDS_Long level, const char *message);
DDS_DLLEXPORT void ZUV_DL_DistLogger_logMessageWithLevelCategory(ZUV_DL_DistLogger *self, DDS_Long level,
                                                                 const char *message, const char *category);
DDS_DLLEXPORT void ZUV_DL_DistLogger_logMessageWithParams(ZUV_DL_DistLogger *self, const ZUV_DL_MessageParams *params);

/* ---- Configuration of the running logger (each publishes the State) ---- */
DDS_DLLEXPORT DDS_ReturnCode_t ZUV_DL_DistLogger_setFilterLevel(ZUV_DL_DistLogger *self, DDS_Long level);
DDS_DLLEXPORT DDS_Boolean ZUV_DL_DistLogger_setZUVLoggerVerbosityByCategory(ZUV_DL_DistLogger *self,
                                                                            QOLV_Config_LogCategory category,
                                                                            QOLV_Config_LogVerbosity verbosity);
DDS_DLLEXPORT DDS_Boolean ZUV_DL_DistLogger_setZUVLoggerPrintFormat(ZUV_DL_DistLogger *self,
                                                                    QOLV_Config_LogPrintFormat format);
DDS_DLLEXPORT void ZUV_DL_DistLogger_updateZUVLoggerCategoryAndVerbosityState(ZUV_DL_DistLogger *self);
DDS_DLLEXPORT void ZUV_DL_DistLogger_updateZUVLoggerPrintFormatState(ZUV_DL_DistLogger *self);
DDS_DLLEXPORT DDS_Boolean ZUV_DL_DistLogger_writeState(ZUV_DL_DistLogger *self);

/* ---- Remote administration ---- */
/* The command-request reader's data-available callback (listener data:
 * the logger).  Takes and applies every request while the logger is
 * operational; otherwise leaves them in the reader. */
DDS_DLLEXPORT void ZUV_DL_DistLogger_CommandRequestListener_on_data_available(void *listener_data,
                                                                              DDS_DataReader *reader);
/* Applies one request and writes its response (none when a print format
 * cannot be set). */
DDS_DLLEXPORT void ZUV_DL_DistLogger_processCommand(ZUV_DL_DistLogger *self,
                                                    const ZUV_DL_ADMIN_CommandRequest *request);

/* ---- Other ---- */
DDS_DLLEXPORT void ZUV_DL_DistLogger_writeDevice(struct QOLV_Config_LoggerDevice *device,
                                                 const struct QOLV_Config_LogMessage *message);
DDS_DLLEXPORT void ZUV_DL_DistLogger_initialize(ZUV_DL_DistLogger *self);
DDS_DLLEXPORT void ZUV_DL_Utility_sleep(DDS_Long milliseconds);
DDS_DLLEXPORT ZUV_DL_LibraryVersion_t ZUV_DL_DistLogger_get_version(void);
DDS_DLLEXPORT const char *ZUV_DL_DistLogger_get_api_build_version(void);
DDS_DLLEXPORT const char *ZUV_DL_DistLogger_get_api_version_string(void);

/* ---- Translations between the middleware logger's values and the wire
 * types' ---- */
DDS_DLLEXPORT ZUV_DL_ADMIN_ZUVLoggerCategory ZUV_DL_translateFromZUVLoggerCategoryToDLCategory(DDS_Long category);
DDS_DLLEXPORT QOLV_Config_LogCategory ZUV_DL_translateFromDLCategoryToZUVLoggerCategory(DDS_Long category);
DDS_DLLEXPORT ZUV_DL_ADMIN_ZUVLoggerVerbosity ZUV_DL_translateFromZUVLoggerVerbosityToDLVerbosity(DDS_Long verbosity);
DDS_DLLEXPORT QOLV_Config_LogVerbosity ZUV_DL_translateFromDLVerbosityToZUVLoggerVerbosity(DDS_Long verbosity);
DDS_DLLEXPORT ZUV_DL_ADMIN_ZUVLoggerPrintFormat
ZUV_DL_translateFromZUVLoggerPrintFormatToDLPrintFormat(DDS_Long format);
DDS_DLLEXPORT QOLV_Config_LogPrintFormat ZUV_DL_translateFromDLPrintFormatToZUVLoggerPrintFormat(DDS_Long format);
DDS_DLLEXPORT DDS_Long ZUV_DL_translateFromZUVLoggerLogLevelToDLLevel(DDS_Long level);

DDS_C_END_DECLS

#endif
