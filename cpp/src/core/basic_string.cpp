// The core-heap string: copies kept in the core heap's string blocks, the
// kind the C library's strings are, so that either side may resize or
// release the other's.
#include "dds/core/basic_string.hpp"

#include <cstring>
#include <new>
#include <utility>

#include "dds/core/exception.hpp"

namespace dds::core {

namespace {

using CoreHeapString = basic_string<char, zuv::core::memory::OsapiAllocator<char>>;
// The length n leaves out the terminator, while the copy takes it along: "abc" asks for a string
// of 3 and copies 4 bytes. This relies on the allocator adding room for the terminator.
char *coreHeapCopyOf(const char *text) {
    const std::size_t n = std::strlen(text);
    char *copy = nullptr;
    if (!ZUVOsapiHeap_allocateString(&copy, n)) throw std::bad_alloc();
    std::memcpy(copy, text, n + 1);
    return copy;
}

}  // namespace

CoreHeapString::basic_string(const char *text) : text_(nullptr) {
    // Checked before the copy, since strlen must not be given null.
    if (text == nullptr) throw InvalidArgumentError("null string");
    text_ = coreHeapCopyOf(text);
}

// Takes over the array without copying. The destructor frees it with the core heap's string call,
// so it must come from that heap.
CoreHeapString::basic_string(adopt_t, char *array) noexcept : text_(array) {}

CoreHeapString::basic_string(const basic_string &other) : text_(coreHeapCopyOf(other.c_str())) {}

CoreHeapString::basic_string(basic_string &&other) noexcept : text_(std::exchange(other.text_, nullptr)) {}

CoreHeapString &CoreHeapString::operator=(const basic_string &other) {
    if (this == &other) return *this;
    // The present text's length stands for the room in the block: "hello" can take "abc" in place,
    // but assigning "hello" again then allocates, as size() is now 3.
    if (text_ != nullptr && size() >= other.size()) {
        std::memcpy(text_, other.c_str(), other.size() + 1);
        return *this;
    }
    // Copied before the swap, so a failed allocation leaves this string unchanged.
    basic_string copy(other);
    swap(copy);
    return *this;
}

CoreHeapString &CoreHeapString::operator=(basic_string &&other) noexcept {
    // The old text ends up in the temporary and is freed with it. Moving a string onto itself
    // gives its text back.
    basic_string taken(std::move(other));
    swap(taken);
    return *this;
}

CoreHeapString::~basic_string() {
    if (text_ != nullptr) ZUVOsapiHeap_freeString(text_);
}

std::size_t CoreHeapString::size() const noexcept { return text_ != nullptr ? std::strlen(text_) : 0; }

// Ownership passes to the caller; this string is left null, so its destructor frees nothing.
char *CoreHeapString::release() noexcept { return std::exchange(text_, nullptr); }

void CoreHeapString::swap(basic_string &other) noexcept { std::swap(text_, other.text_); }

bool operator==(const CoreHeapString &left, const CoreHeapString &right) noexcept {
    return std::strcmp(left.c_str(), right.c_str()) == 0;
}

bool operator!=(const CoreHeapString &left, const CoreHeapString &right) noexcept { return !(left == right); }

}  // namespace dds::core
