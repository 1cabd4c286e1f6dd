// The core-heap string of 16-bit characters: one heap array block holding
// the characters and their terminator, or null while empty.
#include <cstring>
#include <utility>

#include "zuv/topic/cdr/core_heap_wstring.hpp"

namespace dds {
namespace core {

namespace {

using WideAllocator = zuv::core::memory::OsapiAllocator<unsigned short>;

// Null counts as length 0, so a string without a block needs no special case in size() or the
// comparison.
std::size_t wideLength(const unsigned short *text) noexcept {
    std::size_t n = 0;
    if (text != nullptr) {
        while (text[n] != 0) ++n;
    }
    return n;
}

// A null source gives null and no block, while a non-null empty text still gets a one-unit block
// for its terminator. For a text of two characters, n is 2 and three units are allocated and
// copied, the third being the zero.
unsigned short *wideCopy(const unsigned short *text) {
    if (text == nullptr) return nullptr;
    const std::size_t n = wideLength(text);
    unsigned short *copy = WideAllocator::allocate(n + 1);
    std::memcpy(copy, text, (n + 1) * sizeof(unsigned short));
    return copy;
}

}  // namespace

basic_string<unsigned short, WideAllocator>::basic_string(const unsigned short *text) : text_(wideCopy(text)) {}

basic_string<unsigned short, WideAllocator>::basic_string(const basic_string &other) : text_(wideCopy(other.text_)) {}

basic_string<unsigned short, WideAllocator>::basic_string(basic_string &&other) noexcept
    : text_(std::exchange(other.text_, nullptr)) {}

basic_string<unsigned short, WideAllocator> &basic_string<unsigned short, WideAllocator>::operator=(
    const basic_string &other) {
    if (this != &other) {
        // Copying comes before the release, so an allocation that throws leaves this string
        // unchanged.
        unsigned short *copy = wideCopy(other.text_);
        WideAllocator::deallocate(text_);
        text_ = copy;
    }
    return *this;
}

basic_string<unsigned short, WideAllocator> &basic_string<unsigned short, WideAllocator>::operator=(
    basic_string &&other) noexcept {
    // Without this test a self-move would free the block and then store its stale pointer again.
    if (this != &other) {
        WideAllocator::deallocate(text_);
        text_ = std::exchange(other.text_, nullptr);
    }
    return *this;
}

basic_string<unsigned short, WideAllocator>::~basic_string() {
    if (text_ != nullptr) WideAllocator::deallocate(text_);
}

// Never returns null: a string without a block yields the address of one shared static terminator,
// which callers must not free.
const unsigned short *basic_string<unsigned short, WideAllocator>::c_str() const noexcept {
    static const unsigned short empty = 0;
    return text_ != nullptr ? text_ : &empty;
}

std::size_t basic_string<unsigned short, WideAllocator>::size() const noexcept { return wideLength(text_); }

bool operator==(const basic_string<unsigned short, WideAllocator> &left,
                const basic_string<unsigned short, WideAllocator> &right) noexcept {
    // Comparing lengths first keeps memcmp inside both blocks. A string without a block equals one
    // holding just a terminator, as both have n = 0.
    const std::size_t n = left.size();
    return n == right.size() && std::memcmp(left.c_str(), right.c_str(), n * sizeof(unsigned short)) == 0;
}

}  // namespace core
}  // namespace dds
