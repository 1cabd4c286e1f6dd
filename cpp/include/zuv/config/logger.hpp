// The C++ face of the middleware's logger: verbosities by category, the
// output (a FILE, a file name or a rotating set of files), print formats,
// and logging of the application's own messages by syslog level.
#ifndef ZUV_CONFIG_LOGGER_HPP
#define ZUV_CONFIG_LOGGER_HPP

#include <cstdint>
#include <cstdio>

#include "dds/core/safe_enumeration.hpp"
#include "dds_c/dds_c_logger.h"

namespace zuv {
namespace config {

// Gives the C library's logger typed settings and a class to reach it through. Each _def struct
// takes its enumerators from the C constants and is wrapped by a safe_enum alias, so a setting has
// the same number in both APIs. Logger keeps nothing but the C logger's pointer, and since its
// constructor is private, callers start from instance(). Getters and setters share a name and
// differ by their arguments.
struct Verbosity_def {
    enum type : int32_t {
        SILENT = QOLV_CONFIG_LOG_VERBOSITY_SILENT,
        // The C library calls this verbosity ERROR; only the name differs, here and in LogLevel.
        EXCEPTION = QOLV_CONFIG_LOG_VERBOSITY_ERROR,
        WARNING = QOLV_CONFIG_LOG_VERBOSITY_WARNING,
        STATUS_LOCAL = QOLV_CONFIG_LOG_VERBOSITY_STATUS_LOCAL,
        STATUS_REMOTE = QOLV_CONFIG_LOG_VERBOSITY_STATUS_REMOTE,
        STATUS_ALL = QOLV_CONFIG_LOG_VERBOSITY_STATUS_ALL
    };
};
using Verbosity = dds::core::safe_enum<Verbosity_def>;

struct LogCategory_def {
    enum type : int32_t {
        PLATFORM = QOLV_CONFIG_LOG_CATEGORY_PLATFORM,
        COMMUNICATION = QOLV_CONFIG_LOG_CATEGORY_COMMUNICATION,
        DATABASE = QOLV_CONFIG_LOG_CATEGORY_DATABASE,
        ENTITIES = QOLV_CONFIG_LOG_CATEGORY_ENTITIES,
        API = QOLV_CONFIG_LOG_CATEGORY_API,
        DISCOVERY = QOLV_CONFIG_LOG_CATEGORY_DISCOVERY,
        SECURITY = QOLV_CONFIG_LOG_CATEGORY_SECURITY,
        USER = QOLV_CONFIG_LOG_CATEGORY_USER,
        ALL_CATEGORIES = QOLV_CONFIG_LOG_CATEGORY_ALL
    };
};
using LogCategory = dds::core::safe_enum<LogCategory_def>;

struct PrintFormat_def {
    enum type : int32_t {
        DEFAULT = QOLV_CONFIG_LOG_PRINT_FORMAT_DEFAULT,
        TIMESTAMPED = QOLV_CONFIG_LOG_PRINT_FORMAT_TIMESTAMPED,
        VERBOSE = QOLV_CONFIG_LOG_PRINT_FORMAT_VERBOSE,
        VERBOSE_TIMESTAMPED = QOLV_CONFIG_LOG_PRINT_FORMAT_VERBOSE_TIMESTAMPED,
        DEBUG = QOLV_CONFIG_LOG_PRINT_FORMAT_DEBUG,
        MINIMAL = QOLV_CONFIG_LOG_PRINT_FORMAT_MINIMAL,
        MAXIMAL = QOLV_CONFIG_LOG_PRINT_FORMAT_MAXIMAL
    };
};
using PrintFormat = dds::core::safe_enum<PrintFormat_def>;

// Unlike Verbosity, this has no SILENT and keeps a fatal error apart from an ordinary one; Logger
// uses it to choose a print format for a level.
struct LogLevel_def {
    enum type : int32_t {
        EXCEPTION_FATAL_ERROR = QOLV_CONFIG_LOG_LEVEL_FATAL_ERROR,
        EXCEPTION = QOLV_CONFIG_LOG_LEVEL_ERROR,
        WARNING = QOLV_CONFIG_LOG_LEVEL_WARNING,
        STATUS_LOCAL = QOLV_CONFIG_LOG_LEVEL_STATUS_LOCAL,
        STATUS_REMOTE = QOLV_CONFIG_LOG_LEVEL_STATUS_REMOTE,
        DEBUG = QOLV_CONFIG_LOG_LEVEL_DEBUG
    };
};
using LogLevel = dds::core::safe_enum<LogLevel_def>;

// Does not own the C logger: there is no destructor to release it, and a copy would hold the same
// pointer and so act on the same logger.
class Logger {
public:
    // The process's logger.
    static Logger &instance();

    Verbosity verbosity();
    void verbosity(Verbosity verbosity);
    Verbosity verbosity_by_category(LogCategory category);
    void verbosity_by_category(LogCategory category, Verbosity verbosity);

    FILE *output_file();
    // Error ("Error setting Logger::output_file()") when refused.
    void output_file(FILE *file);
    // A bare nullptr fits this overload and the FILE one equally well and does not compile; cast
    // it to the type that is meant.
    void output_file(const char *file_name);
    // Rotating files; Error ("Error setting Logger::output_file_set()")
    // when refused.
    void output_file_set(const char *file_prefix, const char *file_suffix, int max_capacity, int max_files);

    PrintFormat print_format();
    void print_format(PrintFormat format);
    PrintFormat print_format_by_log_level(LogLevel level);
    // The format comes first and its selector second, the reverse of verbosity_by_category().
    void print_format_by_log_level(PrintFormat format, LogLevel level);

    // One method for each of the eight syslog severities, from the most severe to the least. Each
    // takes a finished string with no format arguments, so the text must be put together before
    // the call.
    void emergency(const char *message);
    void alert(const char *message);
    void critical(const char *message);
    void error(const char *message);
    void warning(const char *message);
    void notice(const char *message);
    void informational(const char *message);
    void debug(const char *message);

    // Gives out a non-const pointer even from a const Logger; what is changed through it changes
    // the logger used here too.
    QOLV_Config_Logger *native() const { return logger_; }

private:
    explicit Logger(QOLV_Config_Logger *logger) : logger_(logger) {}

    QOLV_Config_Logger *logger_;
};

}  // namespace config
}  // namespace zuv

#endif
