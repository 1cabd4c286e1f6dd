// The logger's C++ face: each operation forwards to the C logger; refused
// output and format settings become dds::core::Error.
#include "zuv/config/logger.hpp"

#include "dds/core/exception.hpp"

namespace zuv::config {

namespace {

// The output setters make their C call as the argument, so the call has already run when the check
// is made. A zero answer throws with the message, any other value returns quietly.
void refusedUnless(DDS_Boolean accepted, const char *message) {
    if (!accepted) throw dds::core::Error(message);
}

// This cast and the three below carry the underlying number over unchanged and check nothing. They
// rely on the C++ and C enumerators having equal values, so an enumerator added on one side needs
// the same number on the other.
QOLV_Config_LogVerbosity nativeVerbosity(Verbosity verbosity) {
    return static_cast<QOLV_Config_LogVerbosity>(verbosity.underlying());
}

QOLV_Config_LogCategory nativeCategory(LogCategory category) {
    return static_cast<QOLV_Config_LogCategory>(category.underlying());
}

QOLV_Config_LogPrintFormat nativeFormat(PrintFormat format) {
    return static_cast<QOLV_Config_LogPrintFormat>(format.underlying());
}

QOLV_Config_LogLevel nativeLevel(LogLevel level) { return static_cast<QOLV_Config_LogLevel>(level.underlying()); }

}  // namespace

Logger &Logger::instance() {
    // The static is built on the first call, and the language makes that safe when threads race
    // for it. Later calls return the same object, holding the same C logger pointer.
    static Logger logger(QOLV_Config_Logger_get_instance());
    return logger;
}

// The C value is cast to the wrapper's inner enum first, and the wrapper is then built from that.
// The other getters returning an enum do the same.
Verbosity Logger::verbosity() { return static_cast<Verbosity::type>(QOLV_Config_Logger_get_verbosity(logger_)); }

void Logger::verbosity(Verbosity verbosity) { QOLV_Config_Logger_set_verbosity(logger_, nativeVerbosity(verbosity)); }

Verbosity Logger::verbosity_by_category(LogCategory category) {
    return static_cast<Verbosity::type>(
        QOLV_Config_Logger_get_verbosity_by_category(logger_, nativeCategory(category)));
}

void Logger::verbosity_by_category(LogCategory category, Verbosity verbosity) {
    QOLV_Config_Logger_set_verbosity_by_category(logger_, nativeCategory(category), nativeVerbosity(verbosity));
}

FILE *Logger::output_file() { return QOLV_Config_Logger_get_output_file(logger_); }

// Only the pointer is handed on: this layer neither opens nor closes the file. A refusal has the
// same text as in the file name overload, so the message does not tell which was called.
void Logger::output_file(FILE *file) {
    refusedUnless(QOLV_Config_Logger_set_output_file(logger_, file), "Error setting Logger::output_file()");
}

void Logger::output_file(const char *file_name) {
    refusedUnless(QOLV_Config_Logger_set_output_file_name(logger_, file_name), "Error setting Logger::output_file()");
}

// The capacity and file count are not checked here. The C logger judges them, and its answer is
// only accepted or refused, so the exception cannot say which argument was at fault.
void Logger::output_file_set(const char *file_prefix, const char *file_suffix, int max_capacity, int max_files) {
    refusedUnless(QOLV_Config_Logger_set_output_file_set(logger_, file_prefix, file_suffix, max_capacity, max_files),
                  "Error setting Logger::output_file_set()");
}

PrintFormat Logger::print_format() {
    return static_cast<PrintFormat::type>(QOLV_Config_Logger_get_print_format(logger_));
}

void Logger::print_format(PrintFormat format) {
    // Unlike the output setters, this throws without a message, so a caller has only the
    // exception's type to go by.
    if (!QOLV_Config_Logger_set_print_format(logger_, nativeFormat(format))) throw dds::core::Error();
}

PrintFormat Logger::print_format_by_log_level(LogLevel level) {
    return static_cast<PrintFormat::type>(
        QOLV_Config_Logger_get_print_format_by_log_level(logger_, nativeLevel(level)));
}

// The format comes before the level, in the order of the C call.
void Logger::print_format_by_log_level(PrintFormat format, LogLevel level) {
    if (!QOLV_Config_Logger_set_print_format_by_log_level(logger_, nativeFormat(format), nativeLevel(level))) {
        throw dds::core::Error();
    }
}

// The eight level methods hand the message pointer on as it is and report nothing back. No
// verbosity is checked on this side.
void Logger::emergency(const char *message) { QOLV_Config_Logger_emergency(logger_, message); }
void Logger::alert(const char *message) { QOLV_Config_Logger_alert(logger_, message); }
void Logger::critical(const char *message) { QOLV_Config_Logger_critical(logger_, message); }
void Logger::error(const char *message) { QOLV_Config_Logger_error(logger_, message); }
void Logger::warning(const char *message) { QOLV_Config_Logger_warning(logger_, message); }
void Logger::notice(const char *message) { QOLV_Config_Logger_notice(logger_, message); }
void Logger::informational(const char *message) { QOLV_Config_Logger_informational(logger_, message); }
void Logger::debug(const char *message) { QOLV_Config_Logger_debug(logger_, message); }

}  // namespace zuv::config
