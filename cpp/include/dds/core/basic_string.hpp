// A NUL-terminated string kept in core-heap memory: the C library and the
// core can take it over or release it, and it can take over theirs.
#ifndef DDS_CORE_BASIC_STRING_HPP
#define DDS_CORE_BASIC_STRING_HPP

#include <cstddef>
#include <string>

#include "zuv/core/memory.hpp"

namespace dds {
namespace core {

template <typename CharT, typename Allocator>
class basic_string;

template <>
class basic_string<char, zuv::core::memory::OsapiAllocator<char> > {
public:
    // Tag of the constructor that takes over a core-heap array.
    struct adopt_t {};
    static constexpr adopt_t adopt{};

    // A copy of text; null throws InvalidArgumentError "null string".
    basic_string(const char *text);
    // Takes over a string block of the core heap (null: the empty text).
    basic_string(adopt_t, char *array) noexcept;
    basic_string(const basic_string &other);
    basic_string(basic_string &&other) noexcept;
    basic_string &operator=(const basic_string &other);
    basic_string &operator=(basic_string &&other) noexcept;
    ~basic_string();

    const char *c_str() const noexcept { return text_ != nullptr ? text_ : ""; }
    std::size_t size() const noexcept;
    std::size_t length() const noexcept { return size(); }
    bool empty() const noexcept { return size() == 0; }
    std::string to_std_string() const { return std::string(c_str()); }
    // Gives the array up to the caller (a core-heap array, or null).
    char *release() noexcept;
    void swap(basic_string &other) noexcept;

private:
    char *text_;
};

bool operator==(const basic_string<char, zuv::core::memory::OsapiAllocator<char> > &left,
                const basic_string<char, zuv::core::memory::OsapiAllocator<char> > &right) noexcept;
bool operator!=(const basic_string<char, zuv::core::memory::OsapiAllocator<char> > &left,
                const basic_string<char, zuv::core::memory::OsapiAllocator<char> > &right) noexcept;

}  // namespace core
}  // namespace dds

#endif
