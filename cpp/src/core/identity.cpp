// GUIDs and instance handles: comparison through the C library and the
// printed forms.
#include "core/octet_printing.hpp"
#include "dds_c/dds_c_builtin_topic_key.h"
#include "zuv/core/guid.hpp"
#include "zuv/core/instance_handle.hpp"

namespace zuv::core {

// Wraps the C library's GUIDs and instance handles so they can be compared and printed as C++
// values. Equality uses the C equals functions and ordering the sign of the C compare functions,
// while both stream operators pass the raw octets to print_hex_octets.
Guid::Guid() : guid_(DDS_GUID_UNKNOWN) {}

// guid_ starts as the unknown GUID, so it has defined content before the conversion writes to it.
Guid::Guid(const DDS_BuiltinTopicKey_t &key) : guid_(DDS_GUID_UNKNOWN) { DDS_BuiltinTopicKey_to_guid(&key, &guid_); }

bool Guid::operator==(const Guid &other) const { return DDS_GUID_equals(&guid_, &other.guid_) != 0; }
bool Guid::operator<(const Guid &other) const { return DDS_GUID_compare(&guid_, &other.guid_) < 0; }
bool Guid::operator<=(const Guid &other) const { return DDS_GUID_compare(&guid_, &other.guid_) <= 0; }
bool Guid::operator>(const Guid &other) const { return DDS_GUID_compare(&guid_, &other.guid_) > 0; }
bool Guid::operator>=(const Guid &other) const { return DDS_GUID_compare(&guid_, &other.guid_) >= 0; }

std::ostream &operator<<(std::ostream &out, const Guid &guid) {
    return detail::print_hex_octets(out, guid.native().value, sizeof guid.native().value);
}

// Built from the C library's constant form, so it is ready before any
// other library's initialisation reads it.
const InstanceHandle InstanceHandle::NIL{DDS_InstanceHandle_t DDS_HANDLE_NIL_NATIVE};

bool InstanceHandle::operator==(const InstanceHandle &other) const {
    return DDS_InstanceHandle_equals(&handle_, &other.handle_) != 0;
}

bool InstanceHandle::operator<(const InstanceHandle &other) const {
    return DDS_InstanceHandle_compare(&handle_, &other.handle_) < 0;
}

std::ostream &operator<<(std::ostream &out, const InstanceHandle &handle) {
    const DDS_InstanceHandle_t &native = handle.native();
    // An invalid handle prints a fixed text, and its length and octets are not looked at.
    if (native.isValid == 0) return out << "[invalid handle]";
    // Caps the stored length at the size of the array, so an oversized length cannot make the
    // printing read past it.
    const size_t length = native.length < sizeof native.value ? native.length : sizeof native.value;
    return detail::print_hex_octets(out, native.value, length);
}

}  // namespace zuv::core
