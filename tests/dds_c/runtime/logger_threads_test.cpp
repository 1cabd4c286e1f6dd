// Device changes of the logger from several threads at once.
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>

#include "logger_capture.h"
#include "logger_fixture.h"

namespace {

using qolvtest::LoggerTest;

// Two threads add and remove devices in their own slots while a third
// logs: every device added is closed exactly once when it is removed, no
// demultiplexer is left behind and no change reaches a released one.
TEST_F(LoggerTest, DeviceChangesFromSeveralThreads) {
    FILE *sink = std::fopen("/dev/null", "w");
    ASSERT_NE(sink, nullptr);
    ASSERT_TRUE(QOLV_Config_Logger_set_output_file(logger, sink));
    QOLV_Config_Logger_set_verbosity_by_category(logger, QOLV_CONFIG_LOG_CATEGORY_USER,
                                                 QOLV_CONFIG_LOG_VERBOSITY_STATUS_ALL);
    {
        qolvtest::HeapCheck heap;
        qolvtest::LoggerDeviceCapture user(false), fileSet(false);
        constexpr int kRounds = 3000;
        std::atomic<bool> stop{false};
        std::thread writer([&] {
            while (!stop) QOLV_Config_Logger_error(logger, "busy");
        });
        auto changer = [&](DDS_UnsignedLong slot, qolvtest::LoggerDeviceCapture &device) {
            for (int i = 0; i < kRounds; ++i) {
                EXPECT_TRUE(QOLV_Config_Logger_set_output_deviceI(logger, slot, device.device()));
                EXPECT_TRUE(QOLV_Config_Logger_set_output_deviceI(logger, slot, nullptr));
            }
        };
        std::thread a(changer, QOLV_CONFIG_LOGGER_DEVICE_SLOT_USER, std::ref(user));
        std::thread b(changer, QOLV_CONFIG_LOGGER_DEVICE_SLOT_FILE_SET, std::ref(fileSet));
        a.join();
        b.join();
        stop = true;
        writer.join();
        EXPECT_EQ(user.closeCount(), kRounds);
        EXPECT_EQ(fileSet.closeCount(), kRounds);
        EXPECT_EQ(QOLV_Config_Logger_get_output_device(logger), nullptr);
    }
    ASSERT_TRUE(QOLV_Config_Logger_set_output_file(logger, nullptr));
    std::fclose(sink);
}

}  // namespace
