// The utilities forwarded to the C library: pointer text, sleeping and
// spinning, function history, heap monitoring and network capture.
#include <sstream>

#include "dds_c/dds_c_string.h"
#include "dds_c/dds_c_utility.h"
#include "qolvcore/osapi.h"
#include "zuv/core/native_conversions.hpp"
#include "zuv/util/heap_monitoring.hpp"
#include "zuv/util/network_capture.hpp"
#include "zuv/util/utility.hpp"

namespace zuv::util {

// The standard leaves the text of a streamed pointer to the library in use, so its form may differ
// between platforms and should not be compared with fixed strings.
std::string ptr_to_str(const void *pointer) {
    std::ostringstream text;
    text << pointer;
    return text.str();
}

void *str_to_ptr(const std::string &text) {
    void *pointer = nullptr;
    // Text the C parser refuses gives null instead of an exception. A caller cannot tell that from
    // text that parses to a null pointer.
    if (ZUVOsapiUtility_strtoptr(text.c_str(), &pointer) == 0) return nullptr;
    return pointer;
}

void sleep(const dds::core::Duration &duration) { QOLV_Utility_sleep(&duration.native()); }

uint64_t spin_per_microsecond() { return QOLV_Utility_get_spin_per_microsecond(); }

void spin(unsigned long long count) { QOLV_Utility_spin(count); }

// A refusal comes back as false and is not thrown, here and in the bool functions for heap
// monitoring and network capture below. A caller that ignores the result will not notice that
// nothing was switched on.
bool function_history::enable_function_history() { return QOLV_Utility_enable_function_history() != 0; }

// ---- Heap monitoring ----

bool heap_monitoring::enable() { return QOLV_Utility_enable_heap_monitoring() != 0; }

bool heap_monitoring::enable(const HeapMonitoringParams &params) {
    return QOLV_Utility_enable_heap_monitoring_w_params(&params.native()) != 0;
}

// The one heap monitoring switch with no result to look at.
void heap_monitoring::disable() { QOLV_Utility_disable_heap_monitoring(); }

bool heap_monitoring::pause() { return QOLV_Utility_pause_heap_monitoring() != 0; }

bool heap_monitoring::resume() { return QOLV_Utility_resume_heap_monitoring() != 0; }

bool heap_monitoring::take_snapshot(const std::string &file_name, bool print_details) {
    return QOLV_Utility_take_heap_snapshot(file_name.c_str(), print_details ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE) !=
           0;
}

// ---- Network capture ----

void network_capture::NetworkCaptureParamsAdapter::initialize(native_type &native) {
    // The C call answers only yes or no, and a no is reported as an allocation failure.
    if (!QOLV_Utility_NetworkCaptureParams_t_initialize(&native)) throw std::bad_alloc();
}

// The result is dropped on purpose by the cast, so cleaning up never reports a failure to the
// caller.
void network_capture::NetworkCaptureParamsAdapter::finalize(native_type &native) {
    (void)QOLV_Utility_NetworkCaptureParams_t_finalize(&native);
}

void network_capture::NetworkCaptureParamsAdapter::copy(native_type &to, const native_type &from) {
    // A null result is the C copy's sign of failure; the target should then not be taken for a
    // full copy.
    if (QOLV_Utility_NetworkCaptureParams_t_copy(&to, &from) == nullptr) throw std::bad_alloc();
}

// The transport list and the thread settings are C structs, which have no == of their own, so each
// goes through its C comparison; the other fields are compared directly. A field added to the C
// record must be added here too, or records that differ only in it would count as equal.
bool network_capture::NetworkCaptureParamsAdapter::equals(const native_type &a, const native_type &b) {
    return DDS_StringSeq_equals(&a.transports, &b.transports) && a.dropped_content == b.dropped_content &&
           a.traffic == b.traffic && a.parse_encrypted_content == b.parse_encrypted_content &&
           DDS_ThreadSettings_is_equal(&a.checkpoint_thread_settings, &b.checkpoint_thread_settings) &&
           a.frame_queue_size == b.frame_queue_size;
}

std::vector<std::string> network_capture::NetworkCaptureParams::transports() const {
    std::vector<std::string> names;
    const DDS_Long length = DDS_StringSeq_get_length(&native_.transports);
    char **buffer = DDS_StringSeq_get_contiguous_buffer(&native_.transports);
    // Without a buffer there is nothing to index, so the answer is an empty list.
    if (buffer == nullptr) return names;
    names.reserve(static_cast<std::size_t>(length));
    // A null element becomes an empty string, because building a std::string from null is
    // undefined. Positions are kept: "a", null, "b" gives three names, the second empty.
    for (DDS_Long i = 0; i < length; ++i) names.emplace_back(buffer[i] != nullptr ? buffer[i] : "");
    return names;
}

// Replaces the record's own list and returns the same object, so that setters can be chained.
network_capture::NetworkCaptureParams &network_capture::NetworkCaptureParams::transports(
    const std::vector<std::string> &transports) {
    core::native_conversions::to_native(native_.transports, transports);
    return *this;
}

network_capture::NetworkCaptureParams &network_capture::NetworkCaptureParams::checkpoint_thread_settings(
    const core::ThreadSettings &settings) {
    // The C copy writes into the record's own settings, and null from it means failure. The throw
    // comes before the return, so a chain of setters stops here.
    if (DDS_ThreadSettings_t_copy(&native_.checkpoint_thread_settings, &settings.native()) == nullptr) {
        throw std::bad_alloc();
    }
    return *this;
}

bool network_capture::enable() { return QOLV_Utility_enable_network_capture() != 0; }

bool network_capture::disable() { return QOLV_Utility_disable_network_capture() != 0; }

bool network_capture::set_default_params(const NetworkCaptureParams &params) {
    return QOLV_Utility_set_default_network_capture_params(&params.native()) != 0;
}

bool network_capture::start(const std::string &file_name) {
    // The pointer from c_str() belongs to the caller's string and is lent for this call.
    return QOLV_Utility_start_network_capture(file_name.c_str()) != 0;
}

bool network_capture::start(const std::string &file_name, const NetworkCaptureParams &params) {
    return QOLV_Utility_start_network_capture_w_params(file_name.c_str(), &params.native()) != 0;
}

bool network_capture::stop() { return QOLV_Utility_stop_network_capture() != 0; }

bool network_capture::pause() { return QOLV_Utility_pause_network_capture() != 0; }

bool network_capture::resume() { return QOLV_Utility_resume_network_capture() != 0; }

}  // namespace zuv::util
