/* The distributed logger's options, its scale of log levels and the
 * printer through which it reports its own problems on standard output.
 *
 * Levels: a smaller number is more severe; 100 fatal, 200 severe, 300
 * error, 400 warning, 500 notice, 600 info, 700 debug, 800 trace.  A
 * filter level lets through the messages at or below it (0: none). */
#ifndef DISTLOG_OPTIONS_H
#define DISTLOG_OPTIONS_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_entity_handles.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_thread_settings.h"

DDS_C_BEGIN_DECLS

#define ZUV_DL_FATAL_LEVEL   100
#define ZUV_DL_SEVERE_LEVEL  200
#define ZUV_DL_ERROR_LEVEL   300
#define ZUV_DL_WARNING_LEVEL 400
#define ZUV_DL_NOTICE_LEVEL  500
#define ZUV_DL_INFO_LEVEL    600
#define ZUV_DL_DEBUG_LEVEL   700
#define ZUV_DL_TRACE_LEVEL   800

/* Room a level's printer text needs ("DL Warning" and the like). */
#define ZUV_DL_LEVEL_TEXT_MAX_LENGTH 14

DDS_DLLEXPORT DDS_Long ZUV_DL_DistLogger_get_fatal_log_level(void);
DDS_DLLEXPORT DDS_Long ZUV_DL_DistLogger_get_error_log_level(void);
DDS_DLLEXPORT DDS_Long ZUV_DL_DistLogger_get_warning_log_level(void);
DDS_DLLEXPORT DDS_Long ZUV_DL_DistLogger_get_notice_log_level(void);
DDS_DLLEXPORT DDS_Long ZUV_DL_DistLogger_get_info_log_level(void);
DDS_DLLEXPORT DDS_Long ZUV_DL_DistLogger_get_debug_log_level(void);

/* Prints "<level text>: <operation>: <message>" and a line break (none is
 * added when the message ends with one).  DDS_RETCODE_PRECONDITION_NOT_MET
 * for a null text, DDS_RETCODE_BAD_PARAMETER for an empty message. */
DDS_DLLEXPORT DDS_ReturnCode_t ZUV_DL_DistLogger_printMessage(const char *message, const char *operation,
                                                              DDS_Long level);
/* Copies the level's printer text ("DL Info", "DL Silent" for a level
 * that has no name) into buffer, which holds at least
 * ZUV_DL_LEVEL_TEXT_MAX_LENGTH characters. */
DDS_DLLEXPORT DDS_ReturnCode_t ZUV_DL_translateFromDLLogLevelToString(DDS_Long level, char *buffer);

/* The logger's options.  The record owns its three strings and the thread
 * settings' CPU list; the participant is only referred to (null: the
 * logger creates its own). */
typedef struct ZUV_DL_Options {
    DDS_DomainParticipant *participant;
    DDS_Boolean enabled; /* read by the XML start only */
    DDS_Boolean remote_administration_enabled;
    DDS_Long filter_level;
    DDS_Long domain_id;
    char *qos_library;
    char *qos_profile;
    DDS_Long queue_size;
    DDS_ThreadSettings_t thread_settings;
    char *application_kind; /* at most 256 characters */
    DDS_Boolean echo_to_stdout;
    DDS_Boolean log_infrastructure_messages;
} ZUV_DL_Options;

DDS_DLLEXPORT ZUV_DL_Options *ZUV_DL_Options_createDefault(void);
DDS_DLLEXPORT void ZUV_DL_Options_initialize(ZUV_DL_Options *options);
DDS_DLLEXPORT void ZUV_DL_Options_finalize(ZUV_DL_Options *options);
DDS_DLLEXPORT DDS_ReturnCode_t ZUV_DL_Options_delete(ZUV_DL_Options *options);
/* A copy of source into destination; strings destination held are
 * replaced. */
DDS_DLLEXPORT DDS_Boolean ZUV_DL_Options_copy(ZUV_DL_Options *destination, const ZUV_DL_Options *source);
DDS_DLLEXPORT ZUV_DL_Options *ZUV_DL_Options_dup(const ZUV_DL_Options *source);
/* Every field equal; unset strings equal only unset ones. */
DDS_DLLEXPORT DDS_Boolean ZUV_DL_Options_equals(const ZUV_DL_Options *left, const ZUV_DL_Options *right);

/* Accessors: a getter on a null record prints "ZUV_DL_Options is null" and
 * returns its error value (null, false or -1); a setter returns
 * DDS_RETCODE_NO_DATA for a null record, DDS_RETCODE_BAD_PARAMETER
 * for a value out of range and DDS_RETCODE_ERROR when memory runs out. */
DDS_DLLEXPORT DDS_DomainParticipant *ZUV_DL_Options_getDomainParticipant(const ZUV_DL_Options *options);
DDS_DLLEXPORT DDS_ReturnCode_t ZUV_DL_Options_setDomainParticipant(ZUV_DL_Options *options,
                                                                   DDS_DomainParticipant *participant);
DDS_DLLEXPORT DDS_Boolean ZUV_DL_Options_isRemoteAdministrationEnabled(const ZUV_DL_Options *options);
DDS_DLLEXPORT DDS_ReturnCode_t ZUV_DL_Options_setRemoteAdministrationEnabled(ZUV_DL_Options *options,
                                                                             DDS_Boolean enabled);
DDS_DLLEXPORT DDS_Long ZUV_DL_Options_getFilterLevel(const ZUV_DL_Options *options);
DDS_DLLEXPORT DDS_ReturnCode_t ZUV_DL_Options_setFilterLevel(ZUV_DL_Options *options, DDS_Long level);
DDS_DLLEXPORT DDS_Long ZUV_DL_Options_getDomainId(const ZUV_DL_Options *options);
DDS_DLLEXPORT DDS_ReturnCode_t ZUV_DL_Options_setDomainId(ZUV_DL_Options *options, DDS_Long domain_id);
DDS_DLLEXPORT const char *ZUV_DL_Options_getQosLibrary(const ZUV_DL_Options *options);
DDS_DLLEXPORT DDS_ReturnCode_t ZUV_DL_Options_setQosLibrary(ZUV_DL_Options *options, const char *library);
DDS_DLLEXPORT const char *ZUV_DL_Options_getQosProfile(const ZUV_DL_Options *options);
DDS_DLLEXPORT DDS_ReturnCode_t ZUV_DL_Options_setQosProfile(ZUV_DL_Options *options, const char *profile);
DDS_DLLEXPORT DDS_Long ZUV_DL_Options_getQueueSize(const ZUV_DL_Options *options);
DDS_DLLEXPORT DDS_ReturnCode_t ZUV_DL_Options_setQueueSize(ZUV_DL_Options *options, DDS_Long size);
/* The record's own settings, not a copy. */
DDS_DLLEXPORT const DDS_ThreadSettings_t *ZUV_DL_Options_getThreadSettings(const ZUV_DL_Options *options);
DDS_DLLEXPORT DDS_ReturnCode_t ZUV_DL_Options_setThreadSettings(ZUV_DL_Options *options,
                                                                const DDS_ThreadSettings_t *settings);
DDS_DLLEXPORT const char *ZUV_DL_Options_getApplicationKind(const ZUV_DL_Options *options);
DDS_DLLEXPORT DDS_ReturnCode_t ZUV_DL_Options_setApplicationKind(ZUV_DL_Options *options, const char *kind);
DDS_DLLEXPORT DDS_Boolean ZUV_DL_Options_getEchoToStdout(const ZUV_DL_Options *options);
DDS_DLLEXPORT DDS_ReturnCode_t ZUV_DL_Options_setEchoToStdout(ZUV_DL_Options *options, DDS_Boolean echo);
DDS_DLLEXPORT DDS_Boolean ZUV_DL_Options_getLogInfrastructureMessages(const ZUV_DL_Options *options);
DDS_DLLEXPORT DDS_ReturnCode_t ZUV_DL_Options_setLogInfrastructureMessages(ZUV_DL_Options *options, DDS_Boolean log);

DDS_C_END_DECLS

#endif
