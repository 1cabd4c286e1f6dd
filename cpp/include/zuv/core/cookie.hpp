// A cookie, the opaque octets an application attaches to a sample, laid
// out as the C library's record.
#ifndef ZUV_CORE_COOKIE_HPP
#define ZUV_CORE_COOKIE_HPP

#include <cstdint>
#include <ostream>

#include "dds_c/dds_c_cookie.h"
#include "zuv/core/vector.hpp"

namespace zuv {
namespace core {

class Cookie {
public:
    Cookie();
    explicit Cookie(const vector<uint8_t> &octets);
    Cookie(const Cookie &other);
    Cookie &operator=(const Cookie &other);
    ~Cookie();

    bool operator==(const Cookie &other) const;
    bool operator!=(const Cookie &other) const { return !(*this == other); }

    // The octets themselves.
    vector<uint8_t> &value();
    const vector<uint8_t> &value() const;

    const DDS_Cookie_t &native() const { return native_; }
    DDS_Cookie_t &native() { return native_; }

private:
    DDS_Cookie_t native_;
};

// Every octet in hexadecimal, two digits each; nothing for an empty cookie.
std::ostream &operator<<(std::ostream &out, const Cookie &cookie);

}  // namespace core
}  // namespace zuv

#endif
