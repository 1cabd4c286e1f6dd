// The settings of a thread the middleware creates, laid out as the C
// library's record, its CPU list a core vector.
#ifndef ZUV_CORE_THREAD_SETTINGS_HPP
#define ZUV_CORE_THREAD_SETTINGS_HPP

#include <bitset>
#include <cstdint>

#include "dds/core/safe_enumeration.hpp"
#include "dds_c/dds_c_thread_settings.h"
#include "zuv/core/vector.hpp"

namespace zuv {
namespace core {

// Options of a thread; only the low four bits mean something.
class ThreadSettingsKindMask : public std::bitset<32> {
public:
    // Not explicit, so a plain number converts to a mask. All 32 bits are kept here;
    // ThreadSettings::mask() drops the high ones when it reads the record.
    ThreadSettingsKindMask(uint32_t bits = 0) : std::bitset<32>(bits) {}
    // The operators of std::bitset return a std::bitset<32>, and this conversion turns the result
    // back into a mask, so floating_point() | stdio() can be passed where a ThreadSettingsKindMask
    // is expected.
    ThreadSettingsKindMask(const std::bitset<32> &bits) : std::bitset<32>(bits) {}

    static ThreadSettingsKindMask floating_point() {
        return ThreadSettingsKindMask(DDS_THREAD_SETTINGS_FLOATING_POINT);
    }
    static ThreadSettingsKindMask stdio() { return ThreadSettingsKindMask(DDS_THREAD_SETTINGS_STDIO); }
    static ThreadSettingsKindMask realtime_priority() {
        return ThreadSettingsKindMask(DDS_THREAD_SETTINGS_REALTIME_PRIORITY);
    }
    static ThreadSettingsKindMask priority_enforce() {
        return ThreadSettingsKindMask(DDS_THREAD_SETTINGS_PRIORITY_ENFORCE);
    }
};

// The enumerators take their values from the C constants, so a rotation kind and the C setting
// share the same numbers.
struct ThreadSettingsCpuRotationKind_def {
    enum type : int32_t {
        THREAD_SETTINGS_CPU_NO_ROTATION = DDS_THREAD_SETTINGS_CPU_NO_ROTATION,
        THREAD_SETTINGS_CPU_RR_ROTATION = DDS_THREAD_SETTINGS_CPU_RR_ROTATION
    };
};
using ThreadSettingsCpuRotationKind = dds::core::safe_enum<ThreadSettingsCpuRotationKind_def>;

class ThreadSettings {
public:
    // The C default: no options, default priority, default stack, no CPUs.
    ThreadSettings();
    ThreadSettings(const ThreadSettingsKindMask &mask, int32_t priority, int32_t stack_size, vector<int32_t> cpu_list,
                   ThreadSettingsCpuRotationKind cpu_rotation);
    // A plain copy of the C record would leave two objects pointing at one CPU list buffer, so
    // copying and destruction are declared here. Declaring them also suppresses the implicit
    // moves: a temporary ThreadSettings is copied.
    ThreadSettings(const ThreadSettings &other);
    ThreadSettings &operator=(const ThreadSettings &other);
    ~ThreadSettings();

    bool operator==(const ThreadSettings &other) const;
    bool operator!=(const ThreadSettings &other) const { return !(*this == other); }

    // The higher bits are dropped on reading only: a record mask of 0x13 reads as 0x3, while
    // native().mask still shows 0x13.
    ThreadSettingsKindMask mask() const { return ThreadSettingsKindMask(native_.mask & 0xfu); }
    ThreadSettings &mask(const ThreadSettingsKindMask &mask);
    int32_t priority() const { return native_.priority; }
    ThreadSettings &priority(int32_t priority);
    int32_t stack_size() const { return native_.stack_size; }
    ThreadSettings &stack_size(int32_t stack_size);
    // A copy of the CPU list.
    vector<int32_t> cpu_list() const;
    ThreadSettings &cpu_list(const vector<int32_t> &cpus);
    ThreadSettingsCpuRotationKind cpu_rotation() const;
    ThreadSettings &cpu_rotation(ThreadSettingsCpuRotationKind rotation);
    int32_t num_uses() const { return native_.num_uses; }
    ThreadSettings &num_uses(int32_t uses);

    const DDS_ThreadSettings_t &native() const { return native_; }
    DDS_ThreadSettings_t &native() { return native_; }

private:
    DDS_ThreadSettings_t native_;
};

}  // namespace core
}  // namespace zuv

#endif
