// Network capture of every participant's traffic into files; every
// operation reports failure by returning false (the C library logs why).
// The forms for one participant come with the participant.
#ifndef ZUV_UTIL_NETWORK_CAPTURE_HPP
#define ZUV_UTIL_NETWORK_CAPTURE_HPP

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "dds_c/dds_c_network_capture.h"
#include "zuv/core/native_value.hpp"
#include "zuv/core/thread_settings.hpp"

namespace zuv {
namespace util {
namespace network_capture {

using ContentKindMask = std::bitset<32>;
using TrafficKindMask = std::bitset<32>;

struct NetworkCaptureParamsAdapter {
    using native_type = QOLV_Utility_NetworkCaptureParams_t;
    static void initialize(native_type &native);
    static void finalize(native_type &native);
    static void copy(native_type &to, const native_type &from);
    static bool equals(const native_type &a, const native_type &b);
};

// The C record: transports, content left out, traffic directions, the
// parse switch, the checkpoint thread and the frame queue.
class NetworkCaptureParams : public core::NativeValue<NetworkCaptureParamsAdapter> {
public:
    std::vector<std::string> transports() const;
    NetworkCaptureParams &transports(const std::vector<std::string> &transports);
    ContentKindMask dropped_content() const { return ContentKindMask(native_.dropped_content); }
    NetworkCaptureParams &dropped_content(const ContentKindMask &mask) {
        native_.dropped_content = static_cast<QOLV_Utility_NetworkCaptureContentKindMask>(mask.to_ulong());
        return *this;
    }
    TrafficKindMask traffic() const { return TrafficKindMask(native_.traffic); }
    NetworkCaptureParams &traffic(const TrafficKindMask &mask) {
        native_.traffic = static_cast<QOLV_Utility_NetworkCaptureTrafficKindMask>(mask.to_ulong());
        return *this;
    }
    bool parse_encrypted_content() const { return native_.parse_encrypted_content == 1; }
    NetworkCaptureParams &parse_encrypted_content(bool parse) {
        native_.parse_encrypted_content = parse ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
        return *this;
    }
    const DDS_ThreadSettings_t &checkpoint_thread_settings() const { return native_.checkpoint_thread_settings; }
    DDS_ThreadSettings_t &checkpoint_thread_settings() { return native_.checkpoint_thread_settings; }
    // A deep copy.
    NetworkCaptureParams &checkpoint_thread_settings(const core::ThreadSettings &settings);
    int32_t frame_queue_size() const { return native_.frame_queue_size; }
    NetworkCaptureParams &frame_queue_size(int32_t size) {
        native_.frame_queue_size = size;
        return *this;
    }
};

bool enable();
bool disable();
bool set_default_params(const NetworkCaptureParams &params);
bool start(const std::string &file_name);
bool start(const std::string &file_name, const NetworkCaptureParams &params);
bool stop();
bool pause();
bool resume();

}  // namespace network_capture
}  // namespace util
}  // namespace zuv

#endif
