// Process-wide switches of the C library: the attributes activity contexts
// record, the XTypes compliance mask, and the clean-up of thread-specific
// storage.
#ifndef ZUV_CONFIG_SWITCHES_HPP
#define ZUV_CONFIG_SWITCHES_HPP

#include <bitset>
#include <cstdint>

namespace zuv {
namespace config {

namespace activity_context {
using AttributeKindMask = std::bitset<32>;
void set_attribute_mask(const AttributeKindMask &mask);
}  // namespace activity_context

namespace compliance {
using XTypesMask = std::bitset<32>;
XTypesMask get_xtypes_mask();
void set_xtypes_mask(const XTypesMask &mask);
// Reads the masks again from the environment.
void load_compliance_masks();
}  // namespace compliance

void enable_automatic_tss_cleanup(bool enable);

}  // namespace config
}  // namespace zuv

#endif
