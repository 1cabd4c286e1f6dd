// A logger output device that records every message it receives, for
// tests that assert what reached the logger's devices (level, facility,
// security flag and the text as the print format laid it out).
#ifndef QOLV_TEST_LOGGER_CAPTURE_H
#define QOLV_TEST_LOGGER_CAPTURE_H

#include <mutex>
#include <string>
#include <vector>

#include "dds_c/dds_c_logger.h"

namespace qolvtest {

struct DeviceMessage {
    std::string text;
    int level;
    bool isSecurity;
    unsigned int coreValue;
    int facility;
};

class LoggerDeviceCapture {
public:
    // Installs the device as the logger's user device unless install is
    // false (then device() can be handed over by the test).
    explicit LoggerDeviceCapture(bool install = true);
    // Removes the device when it is still installed.
    ~LoggerDeviceCapture();
    LoggerDeviceCapture(const LoggerDeviceCapture &) = delete;
    LoggerDeviceCapture &operator=(const LoggerDeviceCapture &) = delete;

    QOLV_Config_LoggerDevice *device() { return &device_; }
    std::vector<DeviceMessage> messages() const;
    bool contains(const std::string &fragment) const;
    size_t size() const;
    // Number of times the logger closed the device.
    int closeCount() const;

private:
    static void onWrite(QOLV_Config_LoggerDevice *device, const QOLV_Config_LogMessage *message);
    static void onClose(QOLV_Config_LoggerDevice *device);
    QOLV_Config_LoggerDevice device_{};
    mutable std::mutex mutex_;
    std::vector<DeviceMessage> messages_;
    int closes_ = 0;
    bool installed_ = false;
};

}  // namespace qolvtest

#endif
