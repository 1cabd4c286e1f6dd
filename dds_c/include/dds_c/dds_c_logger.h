/* The logger configuration: verbosity by category, service and facility,
 * print formats, output to a file, a rotating file set or a device of the
 * application, the user log entry points and the syslog conversions. */
#ifndef DDS_C_LOGGER_H
#define DDS_C_LOGGER_H

#include <stdio.h>
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_infrastructure.h"

DDS_C_BEGIN_DECLS

struct DDS_LoggingQosPolicy;
struct DDS_DomainParticipantFactoryImpl;
struct REDAWorkerFactory;
struct REDAWorker;
struct ZUVClock;
struct ZUVOsapiThreadTssFactory;

typedef enum QOLV_Config_LogCategory {
    QOLV_CONFIG_LOG_CATEGORY_PLATFORM = 0,
    QOLV_CONFIG_LOG_CATEGORY_COMMUNICATION = 1,
    QOLV_CONFIG_LOG_CATEGORY_DATABASE = 2,
    QOLV_CONFIG_LOG_CATEGORY_ENTITIES = 3,
    QOLV_CONFIG_LOG_CATEGORY_API = 4,
    QOLV_CONFIG_LOG_CATEGORY_DISCOVERY = 5,
    QOLV_CONFIG_LOG_CATEGORY_SECURITY = 6,
    QOLV_CONFIG_LOG_CATEGORY_USER = 7,
    QOLV_CONFIG_LOG_CATEGORY_ALL = 8
} QOLV_Config_LogCategory;

/* A mask of the level bits 0x1 (fatal) to 0x20 (all status). */
typedef enum QOLV_Config_LogVerbosity {
    QOLV_CONFIG_LOG_VERBOSITY_SILENT = 0,
    QOLV_CONFIG_LOG_VERBOSITY_ERROR = 3,
    QOLV_CONFIG_LOG_VERBOSITY_WARNING = 7,
    QOLV_CONFIG_LOG_VERBOSITY_STATUS_LOCAL = 15,
    QOLV_CONFIG_LOG_VERBOSITY_STATUS_REMOTE = 31,
    QOLV_CONFIG_LOG_VERBOSITY_STATUS_ALL = 63
} QOLV_Config_LogVerbosity;

typedef enum QOLV_Config_LogPrintFormat {
    QOLV_CONFIG_LOG_PRINT_FORMAT_DEFAULT = 0x3412,
    QOLV_CONFIG_LOG_PRINT_FORMAT_TIMESTAMPED = 0x3512,
    QOLV_CONFIG_LOG_PRINT_FORMAT_VERBOSE = 0x3E16,
    QOLV_CONFIG_LOG_PRINT_FORMAT_VERBOSE_TIMESTAMPED = 0x3F16,
    QOLV_CONFIG_LOG_PRINT_FORMAT_DEBUG = 0x366F,
    QOLV_CONFIG_LOG_PRINT_FORMAT_MINIMAL = 0x11,
    QOLV_CONFIG_LOG_PRINT_FORMAT_MAXIMAL = 0x3F7F
} QOLV_Config_LogPrintFormat;

/* The level of one message; level n has the level bit 1 << n. */
typedef enum QOLV_Config_LogLevel {
    QOLV_CONFIG_LOG_LEVEL_FATAL_ERROR = 0,
    QOLV_CONFIG_LOG_LEVEL_ERROR = 1,
    QOLV_CONFIG_LOG_LEVEL_WARNING = 2,
    QOLV_CONFIG_LOG_LEVEL_STATUS_LOCAL = 3,
    QOLV_CONFIG_LOG_LEVEL_STATUS_REMOTE = 4,
    QOLV_CONFIG_LOG_LEVEL_DEBUG = 5
} QOLV_Config_LogLevel;

typedef enum QOLV_Config_SyslogLevel {
    QOLV_CONFIG_SYSLOG_LEVEL_EMERGENCY = 0,
    QOLV_CONFIG_SYSLOG_LEVEL_ALERT = 1,
    QOLV_CONFIG_SYSLOG_LEVEL_CRITICAL = 2,
    QOLV_CONFIG_SYSLOG_LEVEL_ERROR = 3,
    QOLV_CONFIG_SYSLOG_LEVEL_WARNING = 4,
    QOLV_CONFIG_SYSLOG_LEVEL_NOTICE = 5,
    QOLV_CONFIG_SYSLOG_LEVEL_INFORMATIONAL = 6,
    QOLV_CONFIG_SYSLOG_LEVEL_DEBUG = 7
} QOLV_Config_SyslogLevel;

typedef enum QOLV_Config_SyslogVerbosity {
    QOLV_CONFIG_SYSLOG_VERBOSITY_SILENT = 0,
    QOLV_CONFIG_SYSLOG_VERBOSITY_EMERGENCY = 1,
    QOLV_CONFIG_SYSLOG_VERBOSITY_ALERT = 3,
    QOLV_CONFIG_SYSLOG_VERBOSITY_CRITICAL = 7,
    QOLV_CONFIG_SYSLOG_VERBOSITY_ERROR = 15,
    QOLV_CONFIG_SYSLOG_VERBOSITY_WARNING = 31,
    QOLV_CONFIG_SYSLOG_VERBOSITY_NOTICE = 63,
    QOLV_CONFIG_SYSLOG_VERBOSITY_INFORMATIONAL = 127,
    QOLV_CONFIG_SYSLOG_VERBOSITY_DEBUG = 255
} QOLV_Config_SyslogVerbosity;

/* Syslog facilities. */
#define QOLV_CONFIG_SYSLOG_FACILITY_USER           1
#define QOLV_CONFIG_SYSLOG_FACILITY_SECURITY_EVENT 10
#define QOLV_CONFIG_SYSLOG_FACILITY_SERVICE        22
#define QOLV_CONFIG_SYSLOG_FACILITY_MIDDLEWARE     23

/* Service kinds accepted by the by-service verbosity operations. */
#define QOLV_CONFIG_LOG_SERVICE_GENERIC 10

/* ---- Messages and devices --------------------------------------------- */

/* What a device's write receives; valid only during the call. */
struct QOLV_Config_LogMessage {
    const char *text;
    QOLV_Config_LogLevel level;
    DDS_Boolean is_security_message;
    DDS_UnsignedLong core_value;
    /* Time of the message since the epoch (zero when no clock could be
     * read). */
    DDS_Duration_t timestamp;
    DDS_Long facility;
};

/* A device of the application: device_data is its own; write is called
 * for every message; close (optional) when the device is removed or the
 * logger is finalized.  The record must stay valid until then. */
struct QOLV_Config_LoggerDevice;
typedef void (*QOLV_Config_LoggerDevice_WriteFnc)(struct QOLV_Config_LoggerDevice *device,
                                                  const struct QOLV_Config_LogMessage *message);
typedef void (*QOLV_Config_LoggerDevice_CloseFnc)(struct QOLV_Config_LoggerDevice *device);
struct QOLV_Config_LoggerDevice {
    void *device_data;
    QOLV_Config_LoggerDevice_WriteFnc write;
    QOLV_Config_LoggerDevice_CloseFnc close;
};

/* Device slot numbers. */
#define QOLV_CONFIG_LOGGER_DEVICE_SLOT_FILE_SET 8
#define QOLV_CONFIG_LOGGER_DEVICE_SLOT_USER     9

/* Holds up to two devices while the core logger is not installed. */
struct QOLV_Config_DemuxLoggerDeviceSlot {
    struct QOLV_Config_LoggerDevice *device;
    DDS_UnsignedLong slot; /* 0: free */
};
struct QOLV_Config_DemuxLoggerDevice {
    struct QOLV_Config_LoggerDevice parent;
    struct QOLV_Config_DemuxLoggerDeviceSlot slots[2];
};

DDS_DLLEXPORT struct QOLV_Config_DemuxLoggerDevice *QOLV_Config_DemuxLoggerDevice_new(void);
DDS_DLLEXPORT DDS_Boolean QOLV_Config_DemuxLoggerDevice_addDevice(struct QOLV_Config_DemuxLoggerDevice *self,
                                                                  struct QOLV_Config_LoggerDevice *device,
                                                                  DDS_UnsignedLong slot);
DDS_DLLEXPORT DDS_Boolean QOLV_Config_DemuxLoggerDevice_unsetDevice(struct QOLV_Config_DemuxLoggerDevice *self,
                                                                    DDS_UnsignedLong slot);
DDS_DLLEXPORT struct QOLV_Config_LoggerDevice *QOLV_Config_DemuxLoggerDevice_getDevice(
    struct QOLV_Config_DemuxLoggerDevice *self, DDS_UnsignedLong slot);
DDS_DLLEXPORT int QOLV_Config_DemuxLoggerDevice_getDeviceCount(const struct QOLV_Config_DemuxLoggerDevice *self);
DDS_DLLEXPORT DDS_Boolean QOLV_Config_DemuxLoggerDevice_createAdvLogDevices(struct QOLV_Config_DemuxLoggerDevice *self);
DDS_DLLEXPORT void QOLV_Config_DemuxLoggerDevice_write(struct QOLV_Config_LoggerDevice *self,
                                                       const struct QOLV_Config_LogMessage *message);
DDS_DLLEXPORT void QOLV_Config_DemuxLoggerDevice_close(struct QOLV_Config_LoggerDevice *self);

/* A rotating set of files named prefix, index (1 to max_files) and
 * suffix; a file is truncated when the set comes back to it. */
struct QOLV_Config_FileSetLoggerDevice {
    struct QOLV_Config_LoggerDevice parent;
    char *prefix;
    char *suffix;
    DDS_Long max_capacity; /* bytes per file; 0 or less: never rotate */
    DDS_Long max_files;
    DDS_Long bytes_written;
    DDS_Long index; /* 0 before the first file */
    FILE *file;
    DDS_UnsignedLong owned;
    void *semaphore;
};

DDS_DLLEXPORT struct QOLV_Config_FileSetLoggerDevice *QOLV_Config_FileSetLoggerDevice_new(
    const char *prefix, const char *suffix, DDS_Long max_capacity, DDS_Long max_files, DDS_UnsignedLong owned);
DDS_DLLEXPORT DDS_Boolean QOLV_Config_FileSetLoggerDevice_init(struct QOLV_Config_FileSetLoggerDevice *self,
                                                               const char *prefix, const char *suffix,
                                                               DDS_Long max_capacity, DDS_Long max_files);
DDS_DLLEXPORT DDS_Boolean QOLV_Config_FileSetLoggerDevice_openNextFile(struct QOLV_Config_FileSetLoggerDevice *self);
DDS_DLLEXPORT void QOLV_Config_FileSetLoggerDevice_write(struct QOLV_Config_LoggerDevice *self,
                                                         const struct QOLV_Config_LogMessage *message);
DDS_DLLEXPORT void QOLV_Config_FileSetLoggerDevice_close(struct QOLV_Config_LoggerDevice *self);

/* The adapter that makes a device a device of the core's logger. */
struct QOLV_Config_Logger_ADVLOGLoggerDevice_impl;
DDS_DLLEXPORT struct QOLV_Config_Logger_ADVLOGLoggerDevice_impl *QOLV_Config_Logger_createADVLOGLoggerDevice(
    struct QOLV_Config_LoggerDevice *device);
DDS_DLLEXPORT void QOLV_Config_Logger_ADVLOGLoggerDevice_close(struct QOLV_Config_Logger_ADVLOGLoggerDevice_impl *self);
DDS_DLLEXPORT void QOLV_Config_Logger_ADVLOGLoggerDevice_delete(
    struct QOLV_Config_Logger_ADVLOGLoggerDevice_impl *self);

/* Empties a device slot under the core logger's write lock, closing its
 * device first when close_device is set. */
DDS_DLLEXPORT DDS_Boolean QOLV_Config_Logger_unsetDevice(struct QOLV_Config_LoggerDevice **slot,
                                                         DDS_Boolean close_device);

DDS_DLLEXPORT DDS_Boolean QOLV_Config_Logger_is_security_message(const char *text, DDS_UnsignedLong module_id,
                                                                 DDS_Long facility);

/* ---- The logger ------------------------------------------------------- */

struct QOLV_Config_Logger;
typedef struct QOLV_Config_Logger QOLV_Config_Logger;

/* Worker hooks the process globals hand over at init. */
struct QOLV_Config_LoggerWorkerHooks {
    void *context;
    void *(*get_worker)(void *context);
    void *(*create_worker)(void *context, const char *name);
    void (*destroy_worker)(void *context, void *worker);
    int (*associate_worker)(void *context, void *worker);
};

DDS_DLLEXPORT QOLV_Config_Logger *QOLV_Config_Logger_get_instance(void);
DDS_DLLEXPORT QOLV_Config_Logger *QOLV_Config_Logger_get_instanceI(void);
DDS_DLLEXPORT void QOLV_Config_Logger_init(struct REDAWorkerFactory *worker_factory,
                                           const struct QOLV_Config_LoggerWorkerHooks *hooks, struct ZUVClock *clock,
                                           struct ZUVOsapiThreadTssFactory *tss_factory);
/* Called by the process globals' teardown with the calling thread's
 * worker (null stops after uninstalling, leaving the singleton). */
DDS_DLLEXPORT void QOLV_Config_Logger_finalize(struct REDAWorker *worker);
DDS_DLLEXPORT DDS_Boolean QOLV_Config_Logger_preinit(void);
DDS_DLLEXPORT void QOLV_Config_Logger_finalize_preinit(void);
DDS_DLLEXPORT void QOLV_Config_Logger_Globals_finalize(void);
DDS_DLLEXPORT DDS_Boolean QOLV_Config_Logger_is_initialized(void);
DDS_DLLEXPORT DDS_Boolean QOLV_Config_Logger_is_adv_initialized(void);
DDS_DLLEXPORT DDS_Boolean QOLV_Config_Logger_set_clock(struct ZUVClock *clock);
DDS_DLLEXPORT DDS_Boolean QOLV_Config_Logger_enableFunctionHistory(void);

DDS_DLLEXPORT void QOLV_Config_Logger_set_verbosity(QOLV_Config_Logger *self, QOLV_Config_LogVerbosity verbosity);
DDS_DLLEXPORT QOLV_Config_LogVerbosity QOLV_Config_Logger_get_verbosity(QOLV_Config_Logger *self);
DDS_DLLEXPORT void QOLV_Config_Logger_set_verbosity_by_category(QOLV_Config_Logger *self,
                                                                QOLV_Config_LogCategory category,
                                                                QOLV_Config_LogVerbosity verbosity);
DDS_DLLEXPORT QOLV_Config_LogVerbosity QOLV_Config_Logger_get_verbosity_by_category(QOLV_Config_Logger *self,
                                                                                    QOLV_Config_LogCategory category);
DDS_DLLEXPORT void QOLV_Config_Logger_set_verbosity_by_service(QOLV_Config_Logger *self, DDS_Long service_kind,
                                                               QOLV_Config_LogVerbosity verbosity);
DDS_DLLEXPORT QOLV_Config_LogVerbosity QOLV_Config_Logger_get_verbosity_by_service(QOLV_Config_Logger *self,
                                                                                   DDS_Long service_kind);
DDS_DLLEXPORT void QOLV_Config_Logger_set_verbosity_by_facility(QOLV_Config_Logger *self, DDS_Long facility,
                                                                DDS_UnsignedLong mask);
DDS_DLLEXPORT void QOLV_Config_Logger_set_verbosity_by_facilityI(QOLV_Config_Logger *self, DDS_Long facility,
                                                                 DDS_UnsignedLong mask, DDS_Boolean notify);
DDS_DLLEXPORT DDS_UnsignedLong QOLV_Config_Logger_get_verbosity_by_facility(QOLV_Config_Logger *self,
                                                                            DDS_Long facility);
DDS_DLLEXPORT void QOLV_Config_Logger_set_security_instrumentation_mask(DDS_UnsignedLong mask);
DDS_DLLEXPORT void QOLV_Config_Logger_set_user_instrumentation_mask(DDS_UnsignedLong mask);
DDS_DLLEXPORT DDS_UnsignedLong QOLV_Config_Logger_get_security_instrumentation_mask(void);

DDS_DLLEXPORT DDS_Boolean QOLV_Config_Logger_set_print_format(QOLV_Config_Logger *self,
                                                              QOLV_Config_LogPrintFormat format);
DDS_DLLEXPORT DDS_Boolean QOLV_Config_Logger_set_print_format_by_log_level(QOLV_Config_Logger *self,
                                                                           QOLV_Config_LogPrintFormat format,
                                                                           QOLV_Config_LogLevel level);
DDS_DLLEXPORT QOLV_Config_LogPrintFormat QOLV_Config_Logger_get_print_format(QOLV_Config_Logger *self);
DDS_DLLEXPORT QOLV_Config_LogPrintFormat QOLV_Config_Logger_get_print_format_by_log_level(QOLV_Config_Logger *self,
                                                                                          QOLV_Config_LogLevel level);

DDS_DLLEXPORT FILE *QOLV_Config_Logger_get_output_file(QOLV_Config_Logger *self);
DDS_DLLEXPORT DDS_Boolean QOLV_Config_Logger_set_output_file(QOLV_Config_Logger *self, FILE *file);
DDS_DLLEXPORT DDS_Boolean QOLV_Config_Logger_set_output_file_name(QOLV_Config_Logger *self, const char *file_name);
DDS_DLLEXPORT DDS_Boolean QOLV_Config_Logger_set_output_file_set(QOLV_Config_Logger *self, const char *file_prefix,
                                                                 const char *file_suffix, DDS_Long max_capacity,
                                                                 DDS_Long max_files);
DDS_DLLEXPORT DDS_Boolean QOLV_Config_Logger_set_output_device(QOLV_Config_Logger *self,
                                                               struct QOLV_Config_LoggerDevice *device);
DDS_DLLEXPORT DDS_Boolean QOLV_Config_Logger_set_output_deviceI(QOLV_Config_Logger *self, DDS_UnsignedLong slot,
                                                                struct QOLV_Config_LoggerDevice *device);
DDS_DLLEXPORT struct QOLV_Config_LoggerDevice *QOLV_Config_Logger_get_output_device(QOLV_Config_Logger *self);
DDS_DLLEXPORT DDS_Boolean QOLV_Config_Logger_configure_from_qos_policy(QOLV_Config_Logger *self,
                                                                       const struct DDS_LoggingQosPolicy *policy);

/* The message hook of the classic logger (before installation). */
DDS_DLLEXPORT int QOLV_Config_Logger_print(int level, unsigned int module, unsigned int core_value, int facility,
                                           const char *text);

/* ---- User log -------------------------------------------------------- */
DDS_DLLEXPORT void QOLV_Config_Logger_log(QOLV_Config_Logger *self, struct DDS_DomainParticipantFactoryImpl *factory,
                                          const char *message, QOLV_Config_SyslogLevel level);
#define QOLV_CONFIG_LOGGER_DECLARE_USER_LOG(NAME)                                                \
    DDS_DLLEXPORT void QOLV_Config_Logger_##NAME(QOLV_Config_Logger *self, const char *message); \
    DDS_DLLEXPORT void QOLV_Config_Logger_##NAME##I(                                             \
        QOLV_Config_Logger *self, struct DDS_DomainParticipantFactoryImpl *factory, const char *message);
QOLV_CONFIG_LOGGER_DECLARE_USER_LOG(emergency)
QOLV_CONFIG_LOGGER_DECLARE_USER_LOG(alert)
QOLV_CONFIG_LOGGER_DECLARE_USER_LOG(critical)
QOLV_CONFIG_LOGGER_DECLARE_USER_LOG(error)
QOLV_CONFIG_LOGGER_DECLARE_USER_LOG(warning)
QOLV_CONFIG_LOGGER_DECLARE_USER_LOG(notice)
QOLV_CONFIG_LOGGER_DECLARE_USER_LOG(informational)
QOLV_CONFIG_LOGGER_DECLARE_USER_LOG(debug)

/* ---- Syslog conversions ------------------------------------------------ */
/* Each takes any 32-bit value, not only the enumerators: a value outside
 * the list maps to the most verbose result, so the argument is a plain
 * integer (an enumerator converts to it implicitly). */
DDS_DLLEXPORT QOLV_Config_SyslogLevel QOLV_Config_SyslogLevel_from_log_level(DDS_Long level);
DDS_DLLEXPORT QOLV_Config_LogLevel QOLV_Config_LogLevel_from_syslog_level(DDS_Long level);
DDS_DLLEXPORT QOLV_Config_SyslogVerbosity QOLV_Config_SyslogVerbosity_from_log_verbosity(DDS_UnsignedLong verbosity);
DDS_DLLEXPORT QOLV_Config_LogVerbosity QOLV_Config_LogVerbosity_from_syslog_verbosity(DDS_UnsignedLong verbosity);
DDS_DLLEXPORT DDS_Boolean QOLV_Config_SyslogVerbosity_from_string(QOLV_Config_SyslogVerbosity *out, const char *text);

/* ---- Logging convention ------------------------------------------------ */
/* Sets the verbosity of every category (for libraries that depend on this
 * one). */
DDS_DLLEXPORT void DDSLog_setDependencyInstrumentationMask(DDS_UnsignedLong verbosity);
/* Selects the attributes the activity context records and prints. */
DDS_DLLEXPORT void QOLV_Config_ActivityContext_set_attribute_mask(DDS_UnsignedLong mask);

DDS_C_END_DECLS

#endif
