// Test programs and benchmarks find the programs, libraries and files the
// build made beside them by paths relative to their own folder: no absolute
// path of the checkout is compiled in, so the same sources compiled in
// another checkout are the same text.
#pragma once

#include <unistd.h>

#include <climits>
#include <string>

namespace qolvtest {

// <relative> resolved against the folder of the running program.
inline std::string besideThisProgram(const char *relative) {
    char self[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return relative;
    std::string folder(self, static_cast<size_t>(length));
    folder.erase(folder.rfind('/'));
    return folder + "/" + relative;
}

}  // namespace qolvtest
