// Small text files read whole through the C library's streams.
#include "osapi/text_file.h"

#include <cstdio>
#include <memory>

namespace zuv::osapi {

bool readTextFile(const char *path, std::string *out) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path, "r"), &std::fclose);
    if (file == nullptr) return false;
    out->clear();
    char chunk[4096];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) out->append(chunk, n);
    return std::ferror(file.get()) == 0;
}

std::string_view firstLineOf(std::string_view text) { return text.substr(0, text.find('\n')); }

}  // namespace zuv::osapi
