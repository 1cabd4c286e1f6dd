// Cookies over the C record: the C library initializes, copies, compares
// and finalizes it; its octet sequence is handled as a core vector.
#include "zuv/core/cookie.hpp"

#include <new>

#include "core/octet_printing.hpp"

namespace zuv::core {

namespace {

void copyCookie(DDS_Cookie_t &to, const DDS_Cookie_t &from) {
    // The C copy reports failure by returning null, which is turned into an exception here.
    if (DDS_Cookie_t_copy(&to, &from) == nullptr) throw std::bad_alloc();
}

}  // namespace

// value() views the C sequence as a core vector, which requires equal sizes.
static_assert(sizeof(vector<uint8_t>) == sizeof(DDS_OctetSeq));

Cookie::Cookie() { DDS_Cookie_t_initialize(&native_); }

Cookie::Cookie(const vector<uint8_t> &octets) {
    // The sequence must be initialized before value() may assign to it.
    DDS_Cookie_t_initialize(&native_);
    try {
        value() = octets;
    } catch (...) {
        // A constructor that throws gets no destructor call, so the record is finalized here
        // before rethrowing.
        DDS_Cookie_t_finalize(&native_);
        throw;
    }
}

Cookie::Cookie(const Cookie &other) {
    DDS_Cookie_t_initialize(&native_);
    try {
        copyCookie(native_, other.native_);
    } catch (...) {
        DDS_Cookie_t_finalize(&native_);
        throw;
    }
}

Cookie &Cookie::operator=(const Cookie &other) {
    // Copies into the already initialized record; self-assignment is skipped.
    if (this != &other) copyCookie(native_, other.native_);
    return *this;
}

Cookie::~Cookie() { (void)DDS_Cookie_t_finalize(&native_); }

bool Cookie::operator==(const Cookie &other) const { return DDS_Cookie_equals(&native_, &other.native_) != 0; }

// A live view of the record, not a copy: edits through the reference change the cookie, and it
// must not outlive it.
vector<uint8_t> &Cookie::value() { return reinterpret_cast<vector<uint8_t> &>(native_.value); }

const vector<uint8_t> &Cookie::value() const { return reinterpret_cast<const vector<uint8_t> &>(native_.value); }

std::ostream &operator<<(std::ostream &out, const Cookie &cookie) {
    return detail::print_hex_octets(out, cookie.value().data(), cookie.value().size());
}

}  // namespace zuv::core
