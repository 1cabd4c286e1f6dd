// The versions and build strings of the core, the C library and this
// library, and the product's version.
#ifndef ZUV_CONFIG_VERSION_HPP
#define ZUV_CONFIG_VERSION_HPP

#include <string>

#include "dds_c/dds_c_version.h"

namespace zuv {
namespace config {

// A library's version, laid out as the C record.
class LibraryVersion {
public:
    LibraryVersion() : native_{0, 0, 0, 0} {}
    // Major, minor, build and release, in that order.
    LibraryVersion(int major_number, int minor_number, int build_number, int release_number)
        : native_{major_number, minor_number, static_cast<DDS_Char>(release_number), build_number} {}
    explicit LibraryVersion(const QOLV_Config_LibraryVersion_t &native) : native_(native) {}

    int major_version() const { return native_.major; }
    int minor_version() const { return native_.minor; }
    int release_version() const { return native_.release; }
    int build_version() const { return native_.build; }

    const QOLV_Config_LibraryVersion_t &native() const { return native_; }

private:
    QOLV_Config_LibraryVersion_t native_;
};

// The product's four-octet version.
class ProductVersion {
public:
    ProductVersion() : native_{0, 0, 0, 0} {}
    explicit ProductVersion(const DDS_ProductVersion_t &native) : native_(native) {}

    int major_version() const { return native_.major; }
    int minor_version() const { return native_.minor; }
    int release_version() const { return native_.release; }
    int revision_version() const { return native_.revision; }

    const DDS_ProductVersion_t &native() const { return native_; }
    DDS_ProductVersion_t &native() { return native_; }

private:
    DDS_ProductVersion_t native_;
};

LibraryVersion core_version();
LibraryVersion c_api_version();
LibraryVersion cpp_api_version();
std::string core_build_number();
std::string c_build_number();
std::string cpp_build_number();
ProductVersion product_version();

}  // namespace config
}  // namespace zuv

#endif
