/*
 * Checks how verbosity settings become bit masks and how masks read back as named levels. A setter
 * for a category, service or facility writes the masks of the modules behind it, and the getters
 * derive a level from those masks, rounding down where no level matches. The tests therefore look
 * at the getters and the raw masks side by side. They count on the logger starting at ERROR, whose
 * mask is 3. The cases without the fixture cover the activity context and the syslog conversions.
 */
#include "logger_fixture.h"

namespace {

using qolvtest::LoggerTest;

TEST_F(LoggerTest, CategoryVerbosityReadsBackRounded) {
    QOLV_Config_Logger_set_verbosity_by_category(logger, QOLV_CONFIG_LOG_CATEGORY_API,
                                                 QOLV_CONFIG_LOG_VERBOSITY_WARNING);
    EXPECT_EQ(QOLV_Config_Logger_get_verbosity_by_category(logger, QOLV_CONFIG_LOG_CATEGORY_API),
              QOLV_CONFIG_LOG_VERBOSITY_WARNING);
    // The library's own masks follow the API category.
    EXPECT_EQ(DDSLog_g_instrumentationMask, 7u);
    EXPECT_EQ(DDSLog_g_submoduleMask, 0xffffffffu);
    // Setting one category leaves the others alone, so PLATFORM still has its starting level.
    EXPECT_EQ(QOLV_Config_Logger_get_verbosity_by_category(logger, QOLV_CONFIG_LOG_CATEGORY_PLATFORM),
              QOLV_CONFIG_LOG_VERBOSITY_ERROR);

    // A module mask that is no verbosity rounds down to one.
    struct {
        // The result is the largest level value not above the mask. 0x28 is 40, which lies between
        // 31 and 63 and reads as STATUS_REMOTE, while 0x2 is below ERROR's 3 and reads as SILENT.
        unsigned int mask;
        QOLV_Config_LogVerbosity expected;
    } cases[] = {{0x28, QOLV_CONFIG_LOG_VERBOSITY_STATUS_REMOTE}, {0x2, QOLV_CONFIG_LOG_VERBOSITY_SILENT},
                 {0x4, QOLV_CONFIG_LOG_VERBOSITY_ERROR},          {0x8, QOLV_CONFIG_LOG_VERBOSITY_WARNING},
                 {0x10, QOLV_CONFIG_LOG_VERBOSITY_STATUS_LOCAL},  {0x40, QOLV_CONFIG_LOG_VERBOSITY_STATUS_ALL}};
    for (const auto &c : cases) {
        // The whole category is silenced first, so the one module mask written next decides the
        // result.
        QOLV_Config_Logger_set_verbosity_by_category(logger, QOLV_CONFIG_LOG_CATEGORY_API,
                                                     QOLV_CONFIG_LOG_VERBOSITY_SILENT);
        VERSLog_setBitmaps(0xffffffffu, c.mask);
        EXPECT_EQ(QOLV_Config_Logger_get_verbosity_by_category(logger, QOLV_CONFIG_LOG_CATEGORY_API), c.expected)
            << "mask " << c.mask;
    }
}

TEST_F(LoggerTest, ErrorMessagesPrintAndStatusMessagesDoNot) {
    qolvtest::LogCapture log;
    QOLV_Config_Logger_set_verbosity_by_category(logger, QOLV_CONFIG_LOG_CATEGORY_API,
                                                 QOLV_CONFIG_LOG_VERBOSITY_WARNING);
    // An error: the category ALL cannot be read back.
    EXPECT_EQ(QOLV_Config_Logger_get_verbosity_by_category(logger, QOLV_CONFIG_LOG_CATEGORY_ALL),
              QOLV_CONFIG_LOG_VERBOSITY_SILENT);
    EXPECT_TRUE(log.contains("ERROR: Bad parameter: category"));
    // A local-status message of the installation is not printed at WARNING.
    install();
    EXPECT_FALSE(log.contains("backtrace support is disabled"));

    // With local status enabled it is.
    qolvtest::resetLogger();
    // The level is set before install() because the message is logged during installation. The
    // reset above is what lets installation run a second time.
    QOLV_Config_Logger_set_verbosity_by_category(logger, QOLV_CONFIG_LOG_CATEGORY_API,
                                                 QOLV_CONFIG_LOG_VERBOSITY_STATUS_LOCAL);
    install();
    EXPECT_TRUE(log.contains("backtrace support is disabled"));

    // Silent: the same error leaves no trace but still fails.
    log.clear();
    QOLV_Config_Logger_set_verbosity(logger, QOLV_CONFIG_LOG_VERBOSITY_SILENT);
    EXPECT_EQ(QOLV_Config_Logger_get_verbosity_by_category(logger, QOLV_CONFIG_LOG_CATEGORY_ALL),
              QOLV_CONFIG_LOG_VERBOSITY_SILENT);
    EXPECT_EQ(log.size(), 0u);
}

TEST_F(LoggerTest, OverallVerbosityIsTheLargestCategory) {
    QOLV_Config_Logger_set_verbosity(logger, QOLV_CONFIG_LOG_VERBOSITY_ERROR);
    QOLV_Config_Logger_set_verbosity_by_category(logger, QOLV_CONFIG_LOG_CATEGORY_USER,
                                                 QOLV_CONFIG_LOG_VERBOSITY_STATUS_REMOTE);
    EXPECT_EQ(QOLV_Config_Logger_get_verbosity(logger), QOLV_CONFIG_LOG_VERBOSITY_STATUS_REMOTE);
    // ALL sets every category, DISCOVERY and SECURITY included.
    QOLV_Config_Logger_set_verbosity(logger, QOLV_CONFIG_LOG_VERBOSITY_WARNING);
    // The loop relies on the category numbers running without gaps up to ALL, which is left out
    // because it cannot be read back.
    for (int c = QOLV_CONFIG_LOG_CATEGORY_PLATFORM; c < QOLV_CONFIG_LOG_CATEGORY_ALL; ++c) {
        EXPECT_EQ(QOLV_Config_Logger_get_verbosity_by_category(logger, static_cast<QOLV_Config_LogCategory>(c)),
                  QOLV_CONFIG_LOG_VERBOSITY_WARNING)
            << "category " << c;
    }
    EXPECT_EQ(QOLV_Config_Logger_get_security_instrumentation_mask(), 7u);
}

TEST_F(LoggerTest, ServiceAndFacilityVerbosity) {
    qolvtest::LogCapture log;
    // Services are chosen by number, and some share modules. Setting one can therefore change what
    // another reads back, while kind 1 keeps ERROR.
    QOLV_Config_Logger_set_verbosity_by_service(logger, 4, QOLV_CONFIG_LOG_VERBOSITY_WARNING);
    EXPECT_EQ(QOLV_Config_Logger_get_verbosity_by_service(logger, 4), QOLV_CONFIG_LOG_VERBOSITY_WARNING);
    // Kind 4 also wrote the shared modules that kind 3 reads.
    EXPECT_EQ(QOLV_Config_Logger_get_verbosity_by_service(logger, 3), QOLV_CONFIG_LOG_VERBOSITY_WARNING);
    EXPECT_EQ(QOLV_Config_Logger_get_verbosity_by_service(logger, 1), QOLV_CONFIG_LOG_VERBOSITY_ERROR);
    QOLV_Config_Logger_set_verbosity_by_service(logger, 10, QOLV_CONFIG_LOG_VERBOSITY_STATUS_ALL);
    // Kind 10 goes to a bitmap of its own, where STATUS_ALL is 63.
    EXPECT_EQ(ZUVLog_getServiceBitmap(), 63u);
    QOLV_Config_Logger_set_verbosity_by_service(logger, 5, QOLV_CONFIG_LOG_VERBOSITY_STATUS_ALL);
    EXPECT_TRUE(log.contains("Bad parameter: service"));

    // Unknown facility: logged, nothing changes.
    unsigned int before = DDSLog_g_instrumentationMask;
    QOLV_Config_Logger_set_verbosity_by_facility(logger, 5, 63);
    EXPECT_TRUE(log.contains("Bad parameter: facility"));
    EXPECT_EQ(DDSLog_g_instrumentationMask, before);

    // Middleware sets the modules and the discovery and security bitmaps,
    // not the user category nor the security events.
    unsigned int events = ZUVLog_g_securityEventInstrumentationMask;
    QOLV_Config_Logger_set_verbosity_by_facility(logger, QOLV_CONFIG_SYSLOG_FACILITY_MIDDLEWARE, 15);
    EXPECT_EQ(DDSLog_g_instrumentationMask, 15u);
    EXPECT_EQ(ZUVLogCategory_getCategoryBitmap(ZUV_LOG_CATEGORY_DISCOVERY), 15u);
    EXPECT_EQ(ZUVLogCategory_getCategoryBitmap(ZUV_LOG_CATEGORY_USER), 3u);
    EXPECT_EQ(ZUVLog_g_securityEventInstrumentationMask, events);
    EXPECT_EQ(QOLV_Config_Logger_get_verbosity_by_facility(logger, QOLV_CONFIG_SYSLOG_FACILITY_MIDDLEWARE), 15u);

    QOLV_Config_Logger_set_verbosity_by_facility(logger, QOLV_CONFIG_SYSLOG_FACILITY_USER, 0x28);
    // The mask 0x28 is rounded down to 31, as it is for a category.
    EXPECT_EQ(QOLV_Config_Logger_get_verbosity_by_facility(logger, QOLV_CONFIG_SYSLOG_FACILITY_USER), 31u);
    QOLV_Config_Logger_set_verbosity_by_facility(logger, QOLV_CONFIG_SYSLOG_FACILITY_SECURITY_EVENT, 0x1F);
    EXPECT_EQ(QOLV_Config_Logger_get_verbosity_by_facility(logger, QOLV_CONFIG_SYSLOG_FACILITY_SECURITY_EVENT), 0x1Fu);
}

TEST_F(LoggerTest, NullLoggerIsRefused) {
    qolvtest::LogCapture log;
    QOLV_Config_Logger_set_verbosity(nullptr, QOLV_CONFIG_LOG_VERBOSITY_STATUS_ALL);
    // The mask still has its starting value 3, so the refused call changed nothing.
    EXPECT_EQ(DDSLog_g_instrumentationMask, 3u);
    EXPECT_EQ(QOLV_Config_Logger_set_print_format(nullptr, QOLV_CONFIG_LOG_PRINT_FORMAT_DEBUG), DDS_BOOLEAN_FALSE);
    // Getters with no logger fall back to the built-in formats, including the separate one for
    // fatal errors.
    EXPECT_EQ(QOLV_Config_Logger_get_print_format(nullptr), QOLV_CONFIG_LOG_PRINT_FORMAT_DEFAULT);
    EXPECT_EQ(QOLV_Config_Logger_get_print_format_by_log_level(nullptr, QOLV_CONFIG_LOG_LEVEL_FATAL_ERROR),
              QOLV_CONFIG_LOG_PRINT_FORMAT_DEBUG);
    EXPECT_EQ(QOLV_Config_Logger_set_output_file_name(nullptr, "x"), DDS_BOOLEAN_FALSE);
    // Five calls were made with a null logger and each reports it exactly once, so no call may
    // report it again through a helper.
    EXPECT_EQ(log.count("Bad parameter: self"), 5u);
}

TEST_F(LoggerTest, DependentLibrariesSetEveryCategory) {
    DDSLog_setDependencyInstrumentationMask(QOLV_CONFIG_LOG_VERBOSITY_WARNING);
    EXPECT_EQ(QOLV_Config_Logger_get_verbosity_by_category(logger, QOLV_CONFIG_LOG_CATEGORY_PLATFORM),
              QOLV_CONFIG_LOG_VERBOSITY_WARNING);
    EXPECT_EQ(QOLV_Config_Logger_get_verbosity_by_category(logger, QOLV_CONFIG_LOG_CATEGORY_USER),
              QOLV_CONFIG_LOG_VERBOSITY_WARNING);
    EXPECT_EQ(DDSLog_g_instrumentationMask, 7u);

    // A dependent library may pass a whole mask rather than a named level.
    DDSLog_setDependencyInstrumentationMask(0xffffffffu);
    // The mask is stored as given, without rounding. Reading it back still gives STATUS_ALL, the
    // highest level there is.
    EXPECT_EQ(DDSLog_g_instrumentationMask, 0xffffffffu);
    EXPECT_EQ(QOLV_Config_Logger_get_verbosity_by_category(logger, QOLV_CONFIG_LOG_CATEGORY_PLATFORM),
              QOLV_CONFIG_LOG_VERBOSITY_STATUS_ALL);
}

TEST(ActivityContext, AttributeMaskIsHandedToTheCore) {
    uint32_t before = ZUVOsapiActivityContext_getAttributeMask();
    QOLV_Config_ActivityContext_set_attribute_mask(0x5);
    EXPECT_EQ(ZUVOsapiActivityContext_getAttributeMask(), 0x5u);
    // The mask outlives this test, which has no fixture to reset it, so the old value is put back.
    QOLV_Config_ActivityContext_set_attribute_mask(before);
}

TEST(Syslog, Conversions) {
    // Numbers outside 0 to 5 become syslog level 7, the same as level 5.
    const int levels[][2] = {{0, 0}, {1, 3}, {2, 4}, {3, 6}, {4, 6}, {5, 7}, {9, 7}, {-1, 7}};
    for (const auto &c : levels) {
        EXPECT_EQ(QOLV_Config_SyslogLevel_from_log_level(c[0]), c[1]) << c[0];
    }
    // This is no exact inverse: level 4 becomes syslog 6, which comes back as 3. Numbers outside 0
    // to 7 become 5.
    const int back[][2] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 3}, {6, 3}, {7, 5}, {12, 5}, {-1, 5}};
    for (const auto &c : back) {
        EXPECT_EQ(QOLV_Config_LogLevel_from_syslog_level(c[0]), c[1]) << c[0];
    }
    // Verbosities 15 and 31 share the syslog mask 127, and 5, which is no verbosity, gets the
    // widest mask, 255.
    const int toSyslog[][2] = {{0, 0}, {3, 15}, {7, 31}, {15, 127}, {31, 127}, {63, 255}, {5, 255}};
    for (const auto &c : toSyslog) {
        EXPECT_EQ(QOLV_Config_SyslogVerbosity_from_log_verbosity(c[0]), c[1]) << c[0];
    }
    // Syslog masks 1 to 15 in this table all give 3. Since 127 gives 31, a verbosity of 15 comes
    // back as 31 after a round trip.
    const int fromSyslog[][2] = {{0, 0}, {1, 3}, {3, 3}, {7, 3}, {15, 3}, {31, 7}, {63, 31}, {127, 31}, {255, 63}};
    for (const auto &c : fromSyslog) {
        EXPECT_EQ(QOLV_Config_LogVerbosity_from_syslog_verbosity(c[0]), c[1]) << c[0];
    }
}

TEST(Syslog, VerbosityFromString) {
    qolvtest::LogCapture log;
    QOLV_Config_SyslogVerbosity v = QOLV_CONFIG_SYSLOG_VERBOSITY_SILENT;
    EXPECT_TRUE(QOLV_Config_SyslogVerbosity_from_string(&v, "warning"));
    EXPECT_EQ(v, QOLV_CONFIG_SYSLOG_VERBOSITY_WARNING);
    // Names match whatever their case, as the lower-case "warning" and this mixed spelling show.
    EXPECT_TRUE(QOLV_Config_SyslogVerbosity_from_string(&v, "Informational"));
    EXPECT_EQ(v, QOLV_CONFIG_SYSLOG_VERBOSITY_INFORMATIONAL);
    EXPECT_FALSE(QOLV_Config_SyslogVerbosity_from_string(&v, "LOUD"));
    // An unknown name leaves the output variable as it was, so it still holds the level from the
    // last successful call.
    EXPECT_EQ(v, QOLV_CONFIG_SYSLOG_VERBOSITY_INFORMATIONAL);
    EXPECT_TRUE(log.contains("Unknown syslog verbosity: LOUD"));
}

}  // namespace
