// Small services of the C library from C++: pointers as text, sleeping
// and spinning, and the function history.
#ifndef ZUV_UTIL_UTILITY_HPP
#define ZUV_UTIL_UTILITY_HPP

#include <cstdint>
#include <string>

#include "dds/core/duration.hpp"

namespace zuv {
namespace util {

// The pointer as a standard stream prints it.
std::string ptr_to_str(const void *pointer);
// The pointer ptr_to_str printed, or null for text that is not one.  A
// debugging aid: the result is a raw address, so never feed it text from
// outside the process (a peer, a file, a user).
void *str_to_ptr(const std::string &text);

void sleep(const dds::core::Duration &duration);
// Busy-loop iterations per microsecond, measured once.
uint64_t spin_per_microsecond();
void spin(unsigned long long count);

namespace function_history {
// False where it is not available.
bool enable_function_history();
}  // namespace function_history

}  // namespace util
}  // namespace zuv

#endif
