// Text files read whole, /proc files among them (whose size the file
// system does not tell), through the C library's streams: a C++ stream
// would set up the C++ library's locales, hundreds of kilobytes of its
// pages resident in every process that reads one.
#ifndef QOLVCORE_SRC_OSAPI_TEXT_FILE_H
#define QOLVCORE_SRC_OSAPI_TEXT_FILE_H

#include <string>
#include <string_view>

namespace zuv::osapi {

// The file's whole text, or once it holds more than limit octets (0: no
// limit) what was read so far, so that the caller sees it is too long;
// false when it cannot be opened or read (errno tells why).
bool readTextFile(const char *path, std::string *out, size_t limit = 0);

// The first line of a text (without its end).
std::string_view firstLineOf(std::string_view text);

}  // namespace zuv::osapi

#endif
