// The compression settings nested in the data-representation policy,
// laid out as their C record.
#ifndef ZUV_CORE_COMPRESSION_SETTINGS_HPP
#define ZUV_CORE_COMPRESSION_SETTINGS_HPP

#include <cstdint>

#include "dds_c/dds_c_policy_extension.h"
#include "zuv/core/native_value.hpp"

namespace zuv {
namespace core {

// Gives the C compression record value behaviour in C++. The adapter supplies the default, copy,
// comparison and release steps as static functions, and CompressionSettings passes it to
// NativeValue as the template argument. The accessors then read and write the fields of the record
// directly, so no second copy has to be kept in step.
struct CompressionSettingsAdapter {
    using native_type = DDS_CompressionSettings_t;
    static void initialize(native_type &n) { n = native_type DDS_COMPRESSION_SETTINGS_DEFAULT; }
    static void finalize(native_type &) {}
    static void copy(native_type &to, const native_type &from) {
        // A null result is the C copy's only sign of failure, so it becomes an exception here
        // instead of passing unnoticed.
        if (DDS_CompressionSettings_copy(&to, &from) == nullptr) throw std::bad_alloc();
    }
    static bool equals(const native_type &a, const native_type &b) {
        return DDS_CompressionSettings_equals(&a, &b) != 0;
    }
};

// No compression, level 10, threshold 8192 octets by default.
class CompressionSettings : public NativeValue<CompressionSettingsAdapter> {
public:
    CompressionSettings() = default;
    // The base is constructed first, then the three fields are overwritten. Values are stored
    // without a range check.
    CompressionSettings(uint32_t compression_ids, uint32_t writer_compression_level,
                        int32_t writer_compression_threshold) {
        native_.compression_ids = compression_ids;
        native_.writer_compression_level = writer_compression_level;
        native_.writer_compression_threshold = writer_compression_threshold;
    }

    // Bits DDS_COMPRESSION_ID_ZLIB, _BZIP2 and _LZ4.
    uint32_t compression_ids() const { return native_.compression_ids; }
    // Replaces the whole mask. To add an algorithm, pass the current compression_ids() combined
    // with its bit by OR.
    CompressionSettings &compression_ids(uint32_t ids) {
        native_.compression_ids = ids;
        return *this;
    }
    uint32_t writer_compression_level() const { return native_.writer_compression_level; }
    CompressionSettings &writer_compression_level(uint32_t level) {
        native_.writer_compression_level = level;
        return *this;
    }
    int32_t writer_compression_threshold() const { return native_.writer_compression_threshold; }
    CompressionSettings &writer_compression_threshold(int32_t threshold) {
        native_.writer_compression_threshold = threshold;
        return *this;
    }
};

}  // namespace core
}  // namespace zuv

#endif
