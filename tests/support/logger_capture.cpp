/*
 * Records what the logger hands to an output device. The device struct carries a pointer back to
 * its capture object, through which the static callbacks find the message list and the close
 * count. Callbacks and reading methods take the same mutex, so messages may arrive on one thread
 * while a test reads on another.
 */
#include "logger_capture.h"

namespace qolvtest {

LoggerDeviceCapture::LoggerDeviceCapture(bool install) {
    device_.device_data = this;
    device_.write = &LoggerDeviceCapture::onWrite;
    device_.close = &LoggerDeviceCapture::onClose;
    if (install) {
        installed_ = QOLV_Config_Logger_set_output_device(QOLV_Config_Logger_get_instance(), &device_) != 0;
    }
}

LoggerDeviceCapture::~LoggerDeviceCapture() {
    QOLV_Config_Logger *logger = QOLV_Config_Logger_get_instanceI();
    // A device that the logger has closed, or that another has since replaced, is left alone.
    // closeCount() has released the mutex before the removal below, so an onClose during that call
    // can take it.
    if (installed_ && closeCount() == 0 && QOLV_Config_Logger_get_output_device(logger) == &device_) {
        QOLV_Config_Logger_set_output_device(logger, nullptr);
    }
}

void LoggerDeviceCapture::onWrite(QOLV_Config_LoggerDevice *device, const QOLV_Config_LogMessage *message) {
    auto *self = static_cast<LoggerDeviceCapture *>(device->device_data);
    std::lock_guard<std::mutex> lock(self->mutex_);
    // A null text is stored as an empty string, since std::string cannot be built from null.
    self->messages_.push_back({message->text != nullptr ? message->text : "", message->level,
                               message->is_security_message != 0, message->core_value, message->facility});
}

void LoggerDeviceCapture::onClose(QOLV_Config_LoggerDevice *device) {
    auto *self = static_cast<LoggerDeviceCapture *>(device->device_data);
    std::lock_guard<std::mutex> lock(self->mutex_);
    ++self->closes_;
}

std::vector<DeviceMessage> LoggerDeviceCapture::messages() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
}

bool LoggerDeviceCapture::contains(const std::string &fragment) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto &m : messages_) {
        if (m.text.find(fragment) != std::string::npos) return true;
    }
    return false;
}

size_t LoggerDeviceCapture::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_.size();
}

int LoggerDeviceCapture::closeCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return closes_;
}

}  // namespace qolvtest
