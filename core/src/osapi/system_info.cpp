// What the process can tell about itself and its host: host and user
// names, the executable's path and times, and the build's platform.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "osapi/text_file.h"
#include "qolvcore/osapi_thread.h"

namespace {

// Time at which the core was loaded: the start of execution when the
// system does not say.
const std::time_t g_loadTime = std::time(nullptr);

// Shared by the getters below: returns 1 with the text and its terminator copied, or 0 with an
// empty buffer when the text is empty or does not fit. Text is not cut to size: "host" needs size
// 5, and size 4 yields 0 and "". A null buffer or zero size returns first, because there is no
// room even for the terminator.
int copyOut(char *buffer, size_t size, const std::string &text) {
    if (buffer == nullptr || size == 0) return 0;
    if (text.empty() || text.size() + 1 > size) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return 1;
}

// Time 0 gives 1970-01-01T00:00:00Z. A failed conversion gives an empty string, which copyOut
// turns into a 0 result for the caller.
std::string utcText(std::time_t when) {
    std::tm parts{};
    if (gmtime_r(&when, &parts) == nullptr) return {};
    char text[32];
    return std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts) != 0 ? std::string(text) : std::string();
}

std::string executablePath() {
    std::string path(4096, '\0');
    // readlink writes no terminator and returns the length, so the zero-filled string is cut to n
    // afterwards.
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0) return {};
    path.resize(static_cast<size_t>(n));
    return path;
}

// Seconds since the epoch at which the process started, from the
// process's start tick and the boot time; 0 when unknown.
std::time_t processStartTime() {
    std::string text;
    if (!zuv::osapi::readTextFile("/proc/self/stat", &text)) return 0;
    const std::string line(zuv::osapi::firstLineOf(text));
    if (line.empty()) return 0;
    // The command name is in parentheses and may hold blanks: fields are
    // counted after its closing parenthesis (field 3 comes first).
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return 0;
    const char *p = line.c_str() + close + 1;
    unsigned long long startTicks = 0;
    // Field 22 is the start tick, so fields 3 to 21 are stepped over first; a line that ends
    // before it makes the start time unknown.
    for (int field = 3; field <= 22; ++field) {
        while (*p == ' ') ++p;
        if (*p == '\0') return 0;
        if (field == 22) {
            startTicks = std::strtoull(p, nullptr, 10);
            break;
        }
        while (*p != ' ' && *p != '\0') ++p;
    }
    unsigned long long bootTime = 0;
    std::string system;
    if (zuv::osapi::readTextFile("/proc/stat", &system)) {
        // The line "btime <seconds>".
        for (size_t at = 0; at < system.size();) {
            // at is 0 or just past a newline, so the match is made at the start of a line. Without
            // such a line bootTime stays 0, which means unknown below.
            if (system.compare(at, 6, "btime ") == 0) {
                bootTime = std::strtoull(system.c_str() + at + 6, nullptr, 10);
                break;
            }
            const size_t end = system.find('\n', at);
            if (end == std::string::npos) break;
            at = end + 1;
        }
    }
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    if (bootTime == 0 || ticksPerSecond <= 0) return 0;
    // Start ticks count from boot. With a boot time of 1700000000, 12345 ticks and 100 ticks per
    // second, the result is 1700000123; the part below a second is dropped.
    return static_cast<std::time_t>(bootTime + startTicks / static_cast<unsigned long long>(ticksPerSecond));
}

const char *architectureName() {
#if defined(__x86_64__)
    return "x64";
#elif defined(__aarch64__)
    return "armv8";
#elif defined(__i386__)
    return "i86";
#elif defined(__arm__)
    return "armv7";
#else
    return "unknown";
#endif
}

const char *systemName() {
#if defined(__linux__)
    return "Linux";
#elif defined(__APPLE__)
    return "Darwin";
#else
    return "Unix";
#endif
}

}  // namespace

extern "C" {

int ZUVOsapiHost_getHostName(char *buffer, size_t size) {
    char name[1025] = {0};
    // The last byte is kept out of the call and stays zero, so name is terminated even if the host
    // name fills the rest.
    if (gethostname(name, sizeof name - 1) != 0) return copyOut(buffer, size, {});
    return copyOut(buffer, size, name);
}

int ZUVOsapiProcess_getExecutableFilePath(char *buffer, size_t size) { return copyOut(buffer, size, executablePath()); }

int ZUVOsapiProcess_getUserName(char *buffer, size_t size) {
    passwd entry{};
    passwd *found = nullptr;
    std::string storage(16384, '\0');
    // The lookup is for the effective user. A user without an entry gives a zero result with found
    // still null, so both are tested. The name lies in storage and has to be copied out before
    // this function returns.
    if (getpwuid_r(geteuid(), &entry, storage.data(), storage.size(), &found) == 0 && found != nullptr &&
        found->pw_name != nullptr) {
        return copyOut(buffer, size, found->pw_name);
    }
    // Reached when the user database gives no name; the first variable that is set decides.
    for (const char *variable : {"USER", "LOGNAME"}) {
        if (const char *name = std::getenv(variable)) return copyOut(buffer, size, name);
    }
    return copyOut(buffer, size, {});
}

int ZUVOsapiSystem_getTargetName(char *buffer, size_t size) {
    // The two names are joined without a separator, for example x64Linux.
    return copyOut(buffer, size, std::string(architectureName()) + systemName());
}

// The time reported is the last modification of the executable file, not a time of the running
// process.
int ZUVOsapiProcess_getCreationTimestamp(char *buffer, size_t size) {
    struct stat info {};
    const std::string path = executablePath();
    if (path.empty() || stat(path.c_str(), &info) != 0) return copyOut(buffer, size, {});
    return copyOut(buffer, size, utcText(info.st_mtime));
}

int ZUVOsapiProcess_getExecutionTimestamp(char *buffer, size_t size) {
    const std::time_t started = processStartTime();
    // Zero stands for an unknown start, so the time at which this library was loaded takes its
    // place.
    return copyOut(buffer, size, utcText(started != 0 ? started : g_loadTime));
}

}  // extern "C"
