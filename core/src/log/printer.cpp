// The core's log printers: expand a message once and hand it to the
// router (log_advanced.cpp); the output and capture functions.
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "log/log_internal.h"
#include "qolvcore/log.h"
#include "qolvcore/log_console.h"

namespace {

// Level 0 goes to stdout and other levels to stderr. The raw text is the fallback when no
// formatted version was set, and fputs adds no line end.
void defaultOutput(void *, const ZUVLogEntry *entry) {
    std::FILE *out = entry->level == 0 ? stdout : stderr;
    std::fputs(entry->formatted != nullptr ? entry->formatted : entry->text, out);
}

// One mutex covers both function and parameter pairs, so a function is never called with another
// one's parameter.
struct Sinks {
    std::mutex mutex;
    ZUVLogOutputFunction output = defaultOutput;
    void *outputParam = nullptr;
    ZUVLogOutputFunction capture = nullptr;
    void *captureParam = nullptr;
};

// Built on first use, so logging from another file's static initialiser finds the mutex and
// defaults ready.
Sinks &sinks() {
    static Sinks s;
    return s;
}

// Formats on the stack first and allocates only for long text. The first pass uses a copy because
// vsnprintf consumes its va_list and the second pass needs ap intact. A result of 511 characters
// fits in the buffer with its terminator, while 512 takes the second pass. A null format or a
// formatting error gives an empty string.
std::string vformat(const char *fmt, va_list ap) {
    if (fmt == nullptr) return {};
    char small[512];
    va_list copy;
    va_copy(copy, ap);
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) return {};
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::string out(static_cast<size_t>(n), '\0');
    std::vsnprintf(out.data(), out.size() + 1, fmt, ap);
    return out;
}

// The entry borrows text and the caller's pointers, so they are good only until dispatch returns.
void emit(int instance, unsigned int level, unsigned int module, const char *file, int line, const char *method,
          uint32_t templateId, const std::string &text) {
    ZUVLogEntry entry{instance, level, module, file, line, method, templateId, text.c_str(), nullptr};
    zuvlog::dispatch(entry);
}

}  // namespace

namespace zuvlog {

// The callback runs with the mutex held. It must not call back into a function that takes the same
// lock, such as ZUVLog_setCaptureFunction, because std::mutex isn't recursive.
void toCapture(const ZUVLogEntry &entry) {
    Sinks &s = sinks();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.capture != nullptr) s.capture(s.captureParam, &entry);
}

void toConsole(const ZUVLogEntry &entry) {
    Sinks &s = sinks();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.output(s.outputParam, &entry);
}

}  // namespace zuvlog

extern "C" {

void ZUVLogMessage_printWithParams(int instance, unsigned int level, unsigned int module, const char *file, int line,
                                   const char *method, const ZUVLogMessageTemplate *tmpl, ...) {
    if (tmpl == nullptr) return;
    va_list ap;
    va_start(ap, tmpl);
    std::string text = vformat(tmpl->format, ap);
    va_end(ap);
    emit(instance, level, module, file, line, method, tmpl->id, text);
}

void ZUVLogMessageParamString_printWithParams(int instance, unsigned int level, unsigned int module, const char *file,
                                              int line, const char *method, const ZUVLogMessageTemplate *tmpl,
                                              const char *fmt, ...) {
    if (tmpl == nullptr) return;
    va_list ap;
    va_start(ap, fmt);
    std::string param = vformat(fmt, ap);
    va_end(ap);
    std::string text;
    // The template carries one string conversion for the expanded text.
    const char *f = tmpl->format;
    // The expanded parameter is spliced in rather than formatted again, so percent signs in it
    // stay literal. For "Failed to get %s" and "topic", 14 characters are copied, then "topic",
    // then whatever follows the two-character conversion.
    const char *pos = f != nullptr ? std::strstr(f, "%s") : nullptr;
    if (pos == nullptr) {
        text = (f != nullptr ? std::string(f) : std::string()) + param;
    } else {
        text.assign(f, static_cast<size_t>(pos - f));
        text += param;
        text += pos + 2;
    }
    emit(instance, level, module, file, line, method, tmpl->id, text);
}

// Id 0 marks a message without a template. The caller still owns ap and must end it.
void ZUVLogParamString_vprintWithParams(int instance, unsigned int level, unsigned int module, const char *file,
                                        int line, const char *method, const char *fmt, va_list ap) {
    emit(instance, level, module, file, line, method, 0, vformat(fmt, ap));
}

void ZUVLogParamString_printWithParams(int instance, unsigned int level, unsigned int module, const char *file,
                                       int line, const char *method, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    ZUVLogParamString_vprintWithParams(instance, level, module, file, line, method, fmt, ap);
    va_end(ap);
}

int ZUVLogString_printWithParams(int instance, unsigned int level, unsigned int module, const char *file, int line,
                                 const char *method, const char *text, uint32_t length) {
    // The precision argument is an int, and a negative one would count as absent, so larger
    // lengths are refused. With the precision given, text needn't be null-terminated.
    if (text == nullptr || length > uint32_t(INT32_MAX)) return 0;
    ZUVLogParamString_printWithParams(instance, level, module, file, line, method, "%.*s", int(length), text);
    return 1;
}

// The default output is reported as null, and passing null installs it again, so a caller can save
// the previous pair and later hand it back unchanged.
void ZUVLog_setOutputFunction(ZUVLogOutputFunction fn, void *param, ZUVLogOutputFunction *previousFn,
                              void **previousParam) {
    Sinks &s = sinks();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (previousFn != nullptr) *previousFn = s.output == defaultOutput ? nullptr : s.output;
    if (previousParam != nullptr) *previousParam = s.outputParam;
    s.output = fn != nullptr ? fn : defaultOutput;
    s.outputParam = fn != nullptr ? param : nullptr;
}

void ZUVLog_setCaptureFunction(ZUVLogOutputFunction fn, void *param) {
    Sinks &s = sinks();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.capture = fn;
    s.captureParam = param;
}

void ZUVLog_AllocateWindowsConsole(void) {}

}  // extern "C"
