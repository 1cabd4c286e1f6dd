// How a C result becomes an exception: the pending error text of the
// calling thread, the throw operations every C++ class calls after a C
// call, and the guard of the functions the C layer calls back into
// (nothing may be thrown back into C).
#ifndef ZUV_CORE_DETAIL_EXCEPTION_HELPERS_HPP
#define ZUV_CORE_DETAIL_EXCEPTION_HELPERS_HPP

#include <exception>

#include "dds/core/basic_string.hpp"
#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_typecode.h"

namespace zuv {
namespace core {
namespace detail {

using CoreHeapString = dds::core::basic_string<char, zuv::core::memory::OsapiAllocator<char> >;

// The calling thread's pending error text, which is then cleared (left
// untouched when there is none).
CoreHeapString get_last_error_messages();

[[noreturn]] void throw_return_code_ex(DDS_ReturnCode_t code, const char *message);
[[noreturn]] void throw_get_entity_ex(const char *name);
[[noreturn]] void throw_create_entity_ex(const char *name);
[[noreturn]] void throw_tc_ex(DDS_ExceptionCode_t code, const char *message);

// Logs an exception's text at the error level for operation (when the C
// library's error logging is on).
void log_callback_exception(const char *operation, const char *what, const char *file, int line) noexcept;

// Runs f for a caller that must not throw (a C callback, a destructor): a
// standard exception is logged with the operation's name, anything else
// swallowed.
template <typename F>
void call_without_throwing(const char *operation, F &&f, const char *file = __builtin_FILE(),
                           int line = __builtin_LINE()) noexcept {
    try {
        f();
    } catch (const std::exception &e) {
        log_callback_exception(operation, e.what(), file, line);
    } catch (...) {}
}

}  // namespace detail
}  // namespace core
}  // namespace zuv

#endif
