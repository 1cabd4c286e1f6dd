// An instance's handle laid out as the C library's record: its key hash,
// how many octets of it count, and whether it names an instance at all.
#ifndef ZUV_CORE_INSTANCE_HANDLE_HPP
#define ZUV_CORE_INSTANCE_HANDLE_HPP

#include <ostream>

#include "dds_c/dds_c_guid.h"

namespace zuv {
namespace core {

class InstanceHandle {
public:
    // The nil handle.
    InstanceHandle() : handle_{{0}, 16u, 0u} {}
    constexpr explicit InstanceHandle(const DDS_InstanceHandle_t &native) : handle_(native) {}

    // All octets zero, length 16, not valid.
    static const InstanceHandle NIL;

    bool is_nil() const { return handle_.isValid == 0; }
    bool operator==(const InstanceHandle &other) const;
    bool operator!=(const InstanceHandle &other) const { return !(*this == other); }
    bool operator<(const InstanceHandle &other) const;

    const DDS_InstanceHandle_t &native() const { return handle_; }
    DDS_InstanceHandle_t &native() { return handle_; }

private:
    DDS_InstanceHandle_t handle_;
};

// "[invalid handle]" for a handle that is not valid, else its meaningful
// key-hash octets in hexadecimal.
std::ostream &operator<<(std::ostream &out, const InstanceHandle &handle);

}  // namespace core
}  // namespace zuv

#endif
