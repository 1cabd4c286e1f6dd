/* The LOGGING policy of the participant factory QoS: how the library's
 * logger is configured (applied by QOLV_Config_Logger_configure_from_qos_policy). */
#ifndef DDS_C_LOGGING_POLICY_H
#define DDS_C_LOGGING_POLICY_H

#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_logger.h"

DDS_C_BEGIN_DECLS

struct DDS_LoggingQosPolicy {
    /* Verbosity applied to the category (default ERROR). */
    QOLV_Config_LogVerbosity verbosity;
    /* The category the verbosity applies to (default ALL). */
    QOLV_Config_LogCategory category;
    /* How messages are printed (default DEFAULT). */
    QOLV_Config_LogPrintFormat print_format;
    /* The output file, or the prefix of a file set; null: standard output. */
    char *output_file;
    /* The suffix of the file set. */
    char *output_file_suffix;
    /* Bytes per file of the set; below 1 (-1 by default): one file. */
    DDS_Long max_bytes_per_file;
    /* Files in the set (-1 by default: unlimited). */
    DDS_Long max_files;
};
typedef struct DDS_LoggingQosPolicy DDS_LoggingQosPolicy;

/* ERROR verbosity for ALL categories, DEFAULT format, standard output. */
#define DDS_LoggingQosPolicy_INITIALIZER                                                                           \
    {                                                                                                              \
        QOLV_CONFIG_LOG_VERBOSITY_ERROR, QOLV_CONFIG_LOG_CATEGORY_ALL, QOLV_CONFIG_LOG_PRINT_FORMAT_DEFAULT, NULL, \
            NULL, DDS_LENGTH_UNLIMITED, DDS_LENGTH_UNLIMITED                                                       \
    }

extern DDS_DLLEXPORT const DDS_LoggingQosPolicy DDS_LOGGING_QOS_POLICY_DEFAULT;

struct ZUVXMLSaveContext;

/* One row of the names the XML save writes for a logging value. */
struct DDS_LoggingQosPolicyStringMapping {
    DDS_Long value;
    const char *name;
};
extern DDS_DLLEXPORT const struct DDS_LoggingQosPolicyStringMapping DDS_LoggingQosPolicy_g_VerbosityStringMapping[6];
extern DDS_DLLEXPORT const struct DDS_LoggingQosPolicyStringMapping DDS_LoggingQosPolicy_g_CategoryStringMapping[9];
extern DDS_DLLEXPORT const struct DDS_LoggingQosPolicyStringMapping DDS_LoggingQosPolicy_g_PrintFormatStringMapping[7];

DDS_DLLEXPORT void DDS_LoggingQosPolicy_initialize(DDS_LoggingQosPolicy *self);
DDS_DLLEXPORT void DDS_LoggingQosPolicy_finalize(DDS_LoggingQosPolicy *self);
DDS_DLLEXPORT DDS_LoggingQosPolicy *DDS_LoggingQosPolicy_copy(DDS_LoggingQosPolicy *self,
                                                              const DDS_LoggingQosPolicy *from);
DDS_DLLEXPORT DDS_Boolean DDS_LoggingQosPolicy_equals(const DDS_LoggingQosPolicy *left,
                                                      const DDS_LoggingQosPolicy *right);
/* A single file (-1 bytes per file, no suffix, -1 files) or a file set
 * (at least one byte per file, a named output file, files above 0 or -1). */
DDS_DLLEXPORT DDS_Boolean DDS_LoggingQosPolicy_is_consistent(const DDS_LoggingQosPolicy *self);
DDS_DLLEXPORT void DDS_LoggingQoSPolicy_save(const DDS_LoggingQosPolicy *self, const DDS_LoggingQosPolicy *base,
                                             struct ZUVXMLSaveContext *context);

DDS_C_END_DECLS

#endif
