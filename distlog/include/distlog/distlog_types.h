/* The distributed logger's wire types: log messages, the logger's State,
 * and the administration commands with their responses.  Type names,
 * member names and ids, bounds, keys and extensibility are what peers
 * that read the log or administer the logger rely on.
 *
 * Every type T has its sample functions (T_initialize, T_finalize, T_copy
 * and their forms), a plug-in support (T PluginSupport_create_data,
 * destroy_data, print_data ...), the serializing entry points of its
 * plug-in (TPlugin_serialize_to_cdr_buffer ...) and a sequence TSeq; the
 * four topic types also have a type support (TTypeSupport_register_type
 * ...) and a typed writer and reader. */
#ifndef DISTLOG_TYPES_H
#define DISTLOG_TYPES_H

#include "dds_c/dds_c_allocation.h"
#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_builtin_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_entity_handles.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_infrastructure_types.h"
#include "dds_c/dds_c_print_format.h"
#include "dds_c/dds_c_sequence.h"
#include "dds_c/dds_c_typecode.h"
#include "dds_c/dds_c_typed_endpoint.h"

DDS_C_BEGIN_DECLS

/* ---- Bounds -------------------------------------------------------------- */
#define ZUV_DL_CATEGORY_MAX_LENGTH             512
#define ZUV_DL_MESSAGE_MAX_LENGTH              4096
#define ZUV_DL_APPLICATION_KIND_MAX_LENGTH     256
#define ZUV_DL_RESPONSE_MESSAGE_MAX_LENGTH     2048
#define ZUV_DL_ADMIN_ZUV_LOGGER_CATEGORY_COUNT 5

/* ---- Registered type names ----------------------------------------------- */
#define ZUV_DL_LOG_MESSAGE_TYPE_NAME      "com::zuv::dl::LogMessage"
#define ZUV_DL_STATE_TYPE_NAME            "com::zuv::dl::admin::State"
#define ZUV_DL_COMMAND_REQUEST_TYPE_NAME  "com::zuv::dl::admin::CommandRequest"
#define ZUV_DL_COMMAND_RESPONSE_TYPE_NAME "com::zuv::dl::admin::CommandResponse"

/* ---- Enumerations -------------------------------------------------------- */
typedef enum ZUV_DL_ADMIN_ZUVLoggerVerbosity {
    ZUV_DL_QOLV_CONFIG_LOG_VERBOSITY_SILENT = 0,
    ZUV_DL_QOLV_CONFIG_LOG_VERBOSITY_ERROR = 1,
    ZUV_DL_QOLV_CONFIG_LOG_VERBOSITY_WARNING = 2,
    ZUV_DL_QOLV_CONFIG_LOG_VERBOSITY_STATUS_LOCAL = 3,
    ZUV_DL_QOLV_CONFIG_LOG_VERBOSITY_STATUS_REMOTE = 4,
    ZUV_DL_QOLV_CONFIG_LOG_VERBOSITY_STATUS_ALL = 5
} ZUV_DL_ADMIN_ZUVLoggerVerbosity;

typedef enum ZUV_DL_ADMIN_ZUVLoggerCategory {
    ZUV_DL_QOLV_CONFIG_LOG_CATEGORY_PLATFORM = 0,
    ZUV_DL_QOLV_CONFIG_LOG_CATEGORY_COMMUNICATION = 1,
    ZUV_DL_QOLV_CONFIG_LOG_CATEGORY_DATABASE = 2,
    ZUV_DL_QOLV_CONFIG_LOG_CATEGORY_ENTITIES = 3,
    ZUV_DL_QOLV_CONFIG_LOG_CATEGORY_API = 4
} ZUV_DL_ADMIN_ZUVLoggerCategory;

typedef enum ZUV_DL_ADMIN_ZUVLoggerPrintFormat {
    ZUV_DL_QOLV_CONFIG_LOG_PRINT_FORMAT_DEFAULT = 0,
    ZUV_DL_QOLV_CONFIG_LOG_PRINT_FORMAT_TIMESTAMPED = 1,
    ZUV_DL_QOLV_CONFIG_LOG_PRINT_FORMAT_VERBOSE = 2,
    ZUV_DL_QOLV_CONFIG_LOG_PRINT_FORMAT_VERBOSE_TIMESTAMPED = 3,
    ZUV_DL_QOLV_CONFIG_LOG_PRINT_FORMAT_DEBUG = 4,
    ZUV_DL_QOLV_CONFIG_LOG_PRINT_FORMAT_MINIMAL = 5,
    ZUV_DL_QOLV_CONFIG_LOG_PRINT_FORMAT_MAXIMAL = 6
} ZUV_DL_ADMIN_ZUVLoggerPrintFormat;

typedef enum ZUV_DL_ADMIN_StateKind {
    ZUV_DL_STATE_INITIALIZING = 0,
    ZUV_DL_STATE_OPERATIONAL = 1,
    ZUV_DL_STATE_NONOPERATIONAL = 2,
    ZUV_DL_STATE_SHUTTING_DOWN = 3
} ZUV_DL_ADMIN_StateKind;

typedef enum ZUV_DL_ADMIN_CommandKind {
    ZUV_DL_SET_LOG_LEVEL = 0,
    ZUV_DL_SET_ZUV_LOGGER_LEVEL = 1,
    ZUV_DL_SET_ZUV_LOGGER_PRINT_FORMAT = 2
} ZUV_DL_ADMIN_CommandKind;

typedef enum ZUV_DL_ADMIN_CommandResult {
    ZUV_DL_COMMAND_RESULT_OK = 0,
    ZUV_DL_COMMAND_RESULT_NOT_SUPPORTED = 1,
    ZUV_DL_COMMAND_RESULT_ERROR = 2
} ZUV_DL_ADMIN_CommandResult;

/* ---- Structures and the union -------------------------------------------- */

/* "ZUV::DL::HostAndAppId": appendable, both members keys. */
typedef struct ZUV_DL_HostAndAppId {
    DDS_Long rtps_host_id;
    DDS_Long rtps_app_id;
} ZUV_DL_HostAndAppId;

/* "ZUV::DL::LogMessage": mutable; keys hostAndAppId and level. */
typedef struct ZUV_DL_LogMessage {
    ZUV_DL_HostAndAppId hostAndAppId;
    DDS_Long level;
    char *category; /* at most ZUV_DL_CATEGORY_MAX_LENGTH characters */
    char *message;  /* at most ZUV_DL_MESSAGE_MAX_LENGTH characters */
    DDS_LongLong messageId;
} ZUV_DL_LogMessage;

/* "ZUV::DL::ADMIN::ZUVLoggerCategoryAndVerbosity": appendable, no key. */
typedef struct ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbosity {
    ZUV_DL_ADMIN_ZUVLoggerCategory category;
    ZUV_DL_ADMIN_ZUVLoggerVerbosity verbosity;
} ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbosity;

/* "ZUV::DL::ADMIN::State": mutable; key hostAndAppId. */
typedef struct ZUV_DL_ADMIN_State {
    ZUV_DL_HostAndAppId hostAndAppId;
    DDS_Long administrationDomainId;
    ZUV_DL_ADMIN_StateKind state;
    char *applicationKind; /* at most ZUV_DL_APPLICATION_KIND_MAX_LENGTH characters */
    DDS_Long filterLevel;
    ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbosity zuvLoggerVerbosities[ZUV_DL_ADMIN_ZUV_LOGGER_CATEGORY_COUNT];
    ZUV_DL_ADMIN_ZUVLoggerPrintFormat zuvLoggerPrintFormat;
} ZUV_DL_ADMIN_State;

DDS_SEQUENCE_STRUCT(ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbositySeq, ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbosity);

/* "ZUV::DL::ADMIN::Command": a mutable union over _d; its branches are
 * kept side by side in _u (categoryAndVerbosity holds at most 5). */
typedef struct ZUV_DL_ADMIN_Command {
    ZUV_DL_ADMIN_CommandKind _d;
    struct ZUV_DL_ADMIN_Command_u {
        DDS_Long filterLevel;
        ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbositySeq categoryAndVerbosity;
        ZUV_DL_ADMIN_ZUVLoggerPrintFormat printFormat;
    } _u;
} ZUV_DL_ADMIN_Command;

/* "ZUV::DL::ADMIN::CommandRequest": mutable, no key. */
typedef struct ZUV_DL_ADMIN_CommandRequest {
    ZUV_DL_HostAndAppId targetHostAndAppId;
    ZUV_DL_HostAndAppId originatorHostAndAppId;
    DDS_Long invocation;
    ZUV_DL_ADMIN_Command command;
} ZUV_DL_ADMIN_CommandRequest;

/* "ZUV::DL::ADMIN::CommandResponse": mutable; key hostAndAppId. */
typedef struct ZUV_DL_ADMIN_CommandResponse {
    ZUV_DL_HostAndAppId hostAndAppId;
    ZUV_DL_HostAndAppId originatorHostAndAppId;
    DDS_Long invocation;
    ZUV_DL_ADMIN_CommandResult commandResult;
    char *message; /* at most ZUV_DL_RESPONSE_MESSAGE_MAX_LENGTH characters */
} ZUV_DL_ADMIN_CommandResponse;

/* ---- Sequences ------------------------------------------------------------ */
DDS_SEQUENCE_DECLARE_OPERATIONS(ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbositySeq,
                                ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbosity);
DDS_SEQUENCE_DECLARE(ZUV_DL_ADMIN_ZUVLoggerVerbositySeq, ZUV_DL_ADMIN_ZUVLoggerVerbosity);
DDS_SEQUENCE_DECLARE(ZUV_DL_ADMIN_ZUVLoggerCategorySeq, ZUV_DL_ADMIN_ZUVLoggerCategory);
DDS_SEQUENCE_DECLARE(ZUV_DL_ADMIN_ZUVLoggerPrintFormatSeq, ZUV_DL_ADMIN_ZUVLoggerPrintFormat);
DDS_SEQUENCE_DECLARE(ZUV_DL_ADMIN_StateKindSeq, ZUV_DL_ADMIN_StateKind);
DDS_SEQUENCE_DECLARE(ZUV_DL_ADMIN_CommandKindSeq, ZUV_DL_ADMIN_CommandKind);
DDS_SEQUENCE_DECLARE(ZUV_DL_ADMIN_CommandResultSeq, ZUV_DL_ADMIN_CommandResult);
DDS_SEQUENCE_DECLARE(ZUV_DL_HostAndAppIdSeq, ZUV_DL_HostAndAppId);
DDS_SEQUENCE_DECLARE(ZUV_DL_LogMessageSeq, ZUV_DL_LogMessage);
DDS_SEQUENCE_DECLARE(ZUV_DL_ADMIN_StateSeq, ZUV_DL_ADMIN_State);
DDS_SEQUENCE_DECLARE(ZUV_DL_ADMIN_CommandSeq, ZUV_DL_ADMIN_Command);
DDS_SEQUENCE_DECLARE(ZUV_DL_ADMIN_CommandRequestSeq, ZUV_DL_ADMIN_CommandRequest);
DDS_SEQUENCE_DECLARE(ZUV_DL_ADMIN_CommandResponseSeq, ZUV_DL_ADMIN_CommandResponse);

/* ---- Families --------------------------------------------------------------
 * The generated-type families of the C library: every type's sample
 * functions and print; the records' plug-in support and serializing entry
 * points; key holders of the keyed types; the topic types' plug-in record
 * and type support. */
#define ZUV_DL_DECLARE_TOPIC_TYPE(T)                                                                  \
    DDS_GENERATED_TYPE_DECLARE_PLUGIN(T);                                                             \
    DDS_BUILTIN_TYPE_SUPPORT_DECLARE(T##TypeSupport, T);                                              \
    DDS_DLLEXPORT DDS_ReturnCode_t T##TypeSupport_register_type(DDS_DomainParticipant *participant,   \
                                                                const char *type_name);               \
    DDS_DLLEXPORT DDS_ReturnCode_t T##TypeSupport_unregister_type(DDS_DomainParticipant *participant, \
                                                                  const char *type_name)

DDS_GENERATED_ENUM_DECLARE(ZUV_DL_ADMIN_ZUVLoggerVerbosity);
DDS_GENERATED_ENUM_DECLARE(ZUV_DL_ADMIN_ZUVLoggerCategory);
DDS_GENERATED_ENUM_DECLARE(ZUV_DL_ADMIN_ZUVLoggerPrintFormat);
DDS_GENERATED_ENUM_DECLARE(ZUV_DL_ADMIN_StateKind);
DDS_GENERATED_ENUM_DECLARE(ZUV_DL_ADMIN_CommandKind);
DDS_GENERATED_ENUM_DECLARE(ZUV_DL_ADMIN_CommandResult);

DDS_GENERATED_TYPE_DECLARE_ALL(ZUV_DL_HostAndAppId);
DDS_GENERATED_TYPE_DECLARE_KEY_HOLDERS(ZUV_DL_HostAndAppId);
DDS_GENERATED_TYPE_DECLARE_ALL(ZUV_DL_ADMIN_ZUVLoggerCategoryAndVerbosity);
DDS_GENERATED_TYPE_DECLARE_ALL(ZUV_DL_ADMIN_Command);
/* The discriminator of a new command: ZUV_DL_SET_LOG_LEVEL. */
DDS_DLLEXPORT ZUV_DL_ADMIN_CommandKind ZUV_DL_ADMIN_Command_getDefaultDiscriminator(void);

DDS_GENERATED_TYPE_DECLARE_ALL(ZUV_DL_LogMessage);
DDS_GENERATED_TYPE_DECLARE_KEY_HOLDERS(ZUV_DL_LogMessage);
ZUV_DL_DECLARE_TOPIC_TYPE(ZUV_DL_LogMessage);
DDS_GENERATED_TYPE_DECLARE_ALL(ZUV_DL_ADMIN_State);
DDS_GENERATED_TYPE_DECLARE_KEY_HOLDERS(ZUV_DL_ADMIN_State);
ZUV_DL_DECLARE_TOPIC_TYPE(ZUV_DL_ADMIN_State);
DDS_GENERATED_TYPE_DECLARE_ALL(ZUV_DL_ADMIN_CommandRequest);
ZUV_DL_DECLARE_TOPIC_TYPE(ZUV_DL_ADMIN_CommandRequest);
DDS_GENERATED_TYPE_DECLARE_ALL(ZUV_DL_ADMIN_CommandResponse);
DDS_GENERATED_TYPE_DECLARE_KEY_HOLDERS(ZUV_DL_ADMIN_CommandResponse);
ZUV_DL_DECLARE_TOPIC_TYPE(ZUV_DL_ADMIN_CommandResponse);

/* The scoped names of the types ("ZUV::DL::LogMessage" ...). */
extern DDS_DLLEXPORT const char *ZUV_DL_LogMessageTYPENAME;
extern DDS_DLLEXPORT const char *ZUV_DL_ADMIN_StateTYPENAME;
extern DDS_DLLEXPORT const char *ZUV_DL_ADMIN_CommandRequestTYPENAME;
extern DDS_DLLEXPORT const char *ZUV_DL_ADMIN_CommandResponseTYPENAME;

/* ---- Typed writers and readers --------------------------------------------- */
DDS_DATAWRITER_DECLARE(ZUV_DL_LogMessage);
DDS_DATAREADER_DECLARE(ZUV_DL_LogMessage);
DDS_DATAWRITER_DECLARE(ZUV_DL_ADMIN_State);
DDS_DATAREADER_DECLARE(ZUV_DL_ADMIN_State);
DDS_DATAWRITER_DECLARE(ZUV_DL_ADMIN_CommandRequest);
DDS_DATAREADER_DECLARE(ZUV_DL_ADMIN_CommandRequest);
DDS_DATAWRITER_DECLARE(ZUV_DL_ADMIN_CommandResponse);
DDS_DATAREADER_DECLARE(ZUV_DL_ADMIN_CommandResponse);

DDS_C_END_DECLS

#endif
