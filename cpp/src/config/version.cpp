// The version accessors: the C library's versions copied, this library's
// own fixed.
#include "zuv/config/version.hpp"

#include "dds_c/dds_c_infrastructure_records.h"

namespace zuv::config {

// The C function returns a pointer; the caller gets a value built from what it points to and has
// nothing to release.
LibraryVersion core_version() { return LibraryVersion(*QOLV_Config_Version_get_core_version()); }

LibraryVersion c_api_version() { return LibraryVersion(*QOLV_Config_Version_get_api_version()); }

LibraryVersion cpp_api_version() { return LibraryVersion(7, 3, 0, 1); }

// The C text is copied into the returned std::string.
std::string core_build_number() { return QOLV_Config_Version_get_core_build_number_string(); }

std::string c_build_number() { return QOLV_Config_Version_get_C_build_number_string(); }

std::string cpp_build_number() { return "QOLVCPP2_BUILD_7.3.1.0_20251016T000000Z_ZUV_REL"; }

ProductVersion product_version() {
    // Starts from zeros, so each field has a defined value before the C call fills the record. The
    // C copy then moves it into the returned object.
    DDS_ProductVersion_t current{0, 0, 0, 0};
    DDS_ProductVersion_get_zuvdds_version(&current);
    ProductVersion version;
    DDS_ProductVersion_copyI(&version.native(), &current);
    return version;
}

}  // namespace zuv::config
