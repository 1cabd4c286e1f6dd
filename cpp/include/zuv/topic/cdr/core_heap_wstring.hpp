// A string of 16-bit characters whose buffer lives on the core heap, so
// that the C layer and the core can read, replace and free it: the form in
// which samples laid out by the application hold wide strings.
#ifndef ZUV_TOPIC_CDR_CORE_HEAP_WSTRING_HPP
#define ZUV_TOPIC_CDR_CORE_HEAP_WSTRING_HPP

#include <cstddef>
#include <cstdint>

#include "dds/core/basic_string.hpp"
#include "zuv/core/memory.hpp"

namespace dds {
namespace core {

template <>
class basic_string<unsigned short, zuv::core::memory::OsapiAllocator<unsigned short> > {
public:
    basic_string() noexcept = default;
    // A copy of the NUL-terminated text (null: empty); std::bad_alloc when
    // the heap refuses.
    basic_string(const unsigned short *text);
    basic_string(const basic_string &other);
    basic_string(basic_string &&other) noexcept;
    basic_string &operator=(const basic_string &other);
    basic_string &operator=(basic_string &&other) noexcept;
    ~basic_string();

    // The characters, NUL-terminated (never null).
    const unsigned short *c_str() const noexcept;
    std::size_t size() const noexcept;
    bool empty() const noexcept { return size() == 0; }
    // The buffer pointer itself (null while empty), for the core calls that
    // may replace the buffer.
    unsigned short *&native() noexcept { return text_; }

private:
    unsigned short *text_ = nullptr;
};

bool operator==(const basic_string<unsigned short, zuv::core::memory::OsapiAllocator<unsigned short> > &left,
                const basic_string<unsigned short, zuv::core::memory::OsapiAllocator<unsigned short> > &right) noexcept;

}  // namespace core
}  // namespace dds

namespace zuv {
namespace topic {
namespace cdr {

using CoreHeapWString = dds::core::basic_string<unsigned short, zuv::core::memory::OsapiAllocator<unsigned short> >;

}  // namespace cdr
}  // namespace topic
}  // namespace zuv

#endif
