// Brings the process-wide logger back to its initial state around each
// test, and gives tests a temporary directory.
#ifndef QOLV_TEST_LOGGER_FIXTURE_H
#define QOLV_TEST_LOGGER_FIXTURE_H

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "dds_c/dds_c_logger.h"
#include "dds_c/dds_c_logging_policy.h"
#include "qolvcore/log.h"
#include "test_support.h"

namespace qolvtest {

inline void resetLogger() {
    QOLV_Config_Logger *logger = QOLV_Config_Logger_get_instanceI();
    ADVLOGLogger_failDeviceChange(0);
    QOLV_Config_Logger_set_output_device(logger, nullptr);
    QOLV_Config_Logger_set_output_file_set(logger, nullptr, nullptr, 0, 0);
    QOLV_Config_Logger_set_output_file(logger, nullptr);
    static int worker;  // any non-null worker finalizes completely
    QOLV_Config_Logger_finalize(reinterpret_cast<REDAWorker *>(&worker));
    QOLV_Config_Logger_set_verbosity(logger, QOLV_CONFIG_LOG_VERBOSITY_ERROR);
    ZUVLog_setPrintMask(ZUV_LOG_PRINT_MASK_DEFAULT);
    ZUVLog_setPrintMaskByLogLevel(ZUV_LOG_PRINT_MASK_DEBUG, 0);
    ADVLOGLogger_setPrintMask(ZUV_LOG_PRINT_MASK_DEFAULT);
    ADVLOGLogger_setPrintMaskByLogLevel(ZUV_LOG_PRINT_MASK_DEBUG, 0);
}

class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetLogger();
        logger = QOLV_Config_Logger_get_instance();
        ASSERT_NE(logger, nullptr);
    }
    void TearDown() override {
        resetLogger();
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }

    // A fresh temporary directory, removed after the test.
    const std::string &tempDir() {
        if (dir_.empty()) {
            char pattern[] = "/tmp/qolv_logger_XXXXXX";
            const char *made = mkdtemp(pattern);
            EXPECT_NE(made, nullptr);
            dir_ = made != nullptr ? made : "";
        }
        return dir_;
    }

    static std::string readFile(const std::string &path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Installs the core logger as the process globals do.
    static void install() { QOLV_Config_Logger_init(nullptr, nullptr, nullptr, nullptr); }

    QOLV_Config_Logger *logger = nullptr;

private:
    std::string dir_;
};

}  // namespace qolvtest

#endif
