// Files, file paths and file error reports.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "qolvcore/osapi.h"
#include "qolvcore/osapi_file.h"

namespace {

// A ZUVOsapiFile is the C library's stream.
std::FILE *streamOf(ZUVOsapiFile *file) { return reinterpret_cast<std::FILE *>(file); }

// Returns a std::string, so the text is copied out before buf goes out of scope.
std::string errorText(int error) {
    char buf[256];
    // The GNU form returns the text, which may or may not be buf.
    const char *text = strerror_r(error, buf, sizeof buf);
    return text != nullptr ? text : "unknown error";
}

}  // namespace

extern "C" {

// A null argument sets errno to EINVAL, so a failed open leaves a reason for
// ZUVOsapiUtility_reportFileErrnoI on this road too.
ZUVOsapiFile *ZUVOsapiFile_open(const char *path, const char *mode) {
    if (path == nullptr || mode == nullptr) {
        errno = EINVAL;
        return nullptr;
    }
    return reinterpret_cast<ZUVOsapiFile *>(std::fopen(path, mode));
}

// Closing null succeeds. After fclose the stream is gone even when the result is false, so the
// caller must not use or close it again.
ZUVBoolean ZUVOsapiFile_close(ZUVOsapiFile *file) {
    if (file == nullptr) return ZUV_TRUE;
    return std::fclose(streamOf(file)) == 0 ? ZUV_TRUE : ZUV_FALSE;
}

ZUVBoolean ZUVOsapiFile_read(ZUVOsapiFile *file, void *buffer, size_t size, size_t *count) {
    // Cleared before the checks, so a refused call reports 0 octets.
    if (count != nullptr) *count = 0;
    if (file == nullptr || (buffer == nullptr && size != 0)) return ZUV_FALSE;
    size_t n = std::fread(buffer, 1, size, streamOf(file));
    if (count != nullptr) *count = n;
    // A short read at end of file is still a success: asking for 100 octets with 40 left returns
    // true and sets *count to 40, so callers must look at the count.
    return n == size || !std::ferror(streamOf(file)) ? ZUV_TRUE : ZUV_FALSE;
}

ZUVBoolean ZUVOsapiFile_write(ZUVOsapiFile *file, const void *buffer, size_t size) {
    if (file == nullptr || (buffer == nullptr && size != 0)) return ZUV_FALSE;
    // The stream buffers, so a full disk may show only when the file is closed.
    return std::fwrite(buffer, 1, size, streamOf(file)) == size ? ZUV_TRUE : ZUV_FALSE;
}

ZUVBoolean ZUVOsapiFile_exists(const char *path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file counts; a directory does not.
    if (path == nullptr || ::stat(path, &st) != 0) return ZUV_FALSE;
    return S_ISREG(st.st_mode) ? ZUV_TRUE : ZUV_FALSE;
}

ZUVBoolean ZUVOsapiUtility_isGetFilePathSupported(void) { return ZUV_TRUE; }

ZUVBoolean ZUVOsapiUtility_getFilePath(char *buffer, size_t size, const char *path) {
    if (buffer == nullptr || size == 0 || path == nullptr) return ZUV_FALSE;
    std::string dir;
    if (char *real = ::realpath(path, nullptr); real != nullptr) {
        dir = real;
        std::free(real);
        // Keeps the final slash: "/a/b.txt" gives "/a/", and the root "/" stays "/".
        dir.erase(dir.rfind('/') + 1);
    } else if (const char *slash = std::strrchr(path, '/'); slash != nullptr) {
        // The path does not resolve, perhaps because the file is yet to be created. It is cut as
        // text and may stay relative: "logs/new.txt" gives "logs/".
        dir.assign(path, static_cast<size_t>(slash - path) + 1);
    } else {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd) == nullptr) return ZUV_FALSE;
        dir = cwd;
        if (dir.empty() || dir.back() != '/') dir += '/';
    }
    // The terminating zero needs room too: "/tmp/" has 5 characters and needs a size of at least
    // 6.
    if (dir.size() >= size) return ZUV_FALSE;
    std::memcpy(buffer, dir.c_str(), dir.size() + 1);
    return ZUV_TRUE;
}

void ZUVOsapiUtility_reportFileErrnoI(const ZUVLogMessageTemplate *tmpl, const char *path) {
    // Saved first, because formatting and logging may change errno, and put back at the end for
    // the caller.
    int error = errno;
    ZUVLogMessageParamString_printWithParams(-1, ZUV_LOG_BIT_EXCEPTION, 0, __FILE__, __LINE__,
                                             "ZUVOsapiUtility_reportFileErrnoI", tmpl, "%s (%s)",
                                             path != nullptr ? path : "(null)", errorText(error).c_str());
    errno = error;
}

}  // extern "C"
