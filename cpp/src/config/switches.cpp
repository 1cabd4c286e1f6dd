// The process-wide switches, forwarded to the C library.
#include "zuv/config/switches.hpp"

#include "dds_c/dds_c_domain_factory.h"
#include "dds_c/dds_c_logger.h"
#include "dds_c/dds_c_version.h"
#include "zuv/core/detail/exception_helpers.hpp"
#include "zuv/core/unregister_thread.hpp"

namespace zuv::config {

// The mask crosses as a plain number, one bit for each position: positions 0 and 2 set give 1 + 4
// = 5. Positions must therefore mean the same on both sides.
void activity_context::set_attribute_mask(const AttributeKindMask &mask) {
    QOLV_Config_ActivityContext_set_attribute_mask(static_cast<DDS_UnsignedLong>(mask.to_ulong()));
}

// The inverse of set_xtypes_mask(): the number read from the C library becomes the bits of a new
// mask.
compliance::XTypesMask compliance::get_xtypes_mask() { return XTypesMask(QOLV_Config_get_xtypes_compliance_mask()); }

void compliance::set_xtypes_mask(const XTypesMask &mask) {
    QOLV_Config_set_xtypes_compliance_mask(static_cast<DDS_UnsignedLong>(mask.to_ulong()));
}

void compliance::load_compliance_masks() { QOLV_Config_load_compliance_masks(); }

void enable_automatic_tss_cleanup(bool enable) {
    QOLV_Config_enable_automatic_tss_cleanup(enable ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE);
}

}  // namespace zuv::config

namespace zuv::core {

void unregister_thread() {
    const DDS_ReturnCode_t result =
        DDS_DomainParticipantFactory_unregister_thread(DDS_DomainParticipantFactory_get_instance());
    // NO_DATA is let through like OK, so it is no error for the caller; other codes become
    // exceptions.
    if (result != DDS_RETCODE_OK && result != DDS_RETCODE_NO_DATA) {
        detail::throw_return_code_ex(result, "failed to unregister thread");
    }
}

}  // namespace zuv::core
