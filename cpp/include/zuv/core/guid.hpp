// An entity's 16-octet GUID laid out as the C library's record, ordered as
// the C library orders GUIDs.
#ifndef ZUV_CORE_GUID_HPP
#define ZUV_CORE_GUID_HPP

#include <cstdint>
#include <ostream>

#include "dds_c/dds_c_guid.h"
#include "dds_c/dds_c_infrastructure_types.h"

namespace dds {
namespace topic {
template <typename D>
class TBuiltinTopicKey;
}
}  // namespace dds

namespace zuv {
namespace core {

class Guid {
public:
    // The unknown GUID (all zero).
    Guid();
    explicit Guid(const DDS_GUID_t &native) : guid_(native) {}
    // The GUID a built-in topic sample's key names.
    explicit Guid(const DDS_BuiltinTopicKey_t &key);
    template <typename D>
    explicit Guid(const dds::topic::TBuiltinTopicKey<D> &key) : Guid(key.delegate().native()) {}

    // The octet at index (0 to 15; the caller keeps it in range).
    uint8_t &operator[](unsigned int index) { return guid_.value[index]; }
    const uint8_t &operator[](unsigned int index) const { return guid_.value[index]; }

    bool operator==(const Guid &other) const;
    bool operator!=(const Guid &other) const { return !(*this == other); }
    bool operator<(const Guid &other) const;
    bool operator<=(const Guid &other) const;
    bool operator>(const Guid &other) const;
    bool operator>=(const Guid &other) const;

    const DDS_GUID_t &native() const { return guid_; }
    DDS_GUID_t &native() { return guid_; }

private:
    DDS_GUID_t guid_;
};

// The 16 octets in hexadecimal, two digits each, no separators.
std::ostream &operator<<(std::ostream &out, const Guid &guid);

}  // namespace core
}  // namespace zuv

#endif
