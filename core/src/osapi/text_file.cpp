// Text files read whole through the C library's streams.
#include "osapi/text_file.h"

#include <cerrno>
#include <cstdio>

namespace zuv::osapi {

bool readTextFile(const char *path, std::string *out, size_t limit) {
    std::FILE *file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    out->clear();
    char chunk[4096];
    size_t n = 0;
    while ((limit == 0 || out->size() <= limit) && (n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        out->append(chunk, n);
    }
    const bool read = std::ferror(file) == 0;
    // What went wrong in the read is what the caller reports, not the close.
    const int error = errno;
    std::fclose(file);
    errno = error;
    return read;
}

std::string_view firstLineOf(std::string_view text) { return text.substr(0, text.find('\n')); }

}  // namespace zuv::osapi
