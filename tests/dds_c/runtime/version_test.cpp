/*
 * Pins the version numbers and build strings that the C API reports, and checks how the XTypes
 * compliance mask is set, read back and loaded from the environment. The version checks compare
 * one query with another, so the combined text has to agree with the separate build strings. The
 * mask and the environment variable are process-wide state, which the mask test sets again before
 * each load.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "dds_c/dds_c_version.h"
#include "qolvcore/cdr_compliance.h"
#include "test_support.h"

namespace {

TEST(Version, ApiVersionIsStable) {
    const QOLV_Config_LibraryVersion_t *v = QOLV_Config_Version_get_api_version();
    EXPECT_EQ(v->major, 7);
    EXPECT_EQ(v->minor, 3);
    EXPECT_EQ(v->release, 1);
    EXPECT_EQ(v->build, 0);
    // The second call has to return the same record, not an equal copy.
    EXPECT_EQ(QOLV_Config_Version_get_api_version(), v);

    const DDS_ProductVersion_t *p = QOLV_Config_Version_get_product_version();
    EXPECT_EQ(p->major, 7);
    EXPECT_EQ(p->minor, 3);
    EXPECT_EQ(p->release, 1);
    EXPECT_EQ(p->revision, 0);
    EXPECT_EQ(QOLV_Config_Version_get_core_version()->major, 7);
}

TEST(Version, ConcurrentFirstCallsSeeCompleteRecords) {
    std::vector<std::thread> threads;
    // Sized before the threads start, so each thread assigns its own element and the vector never
    // reallocates under them.
    std::vector<std::string> texts(8);
    for (size_t i = 0; i < texts.size(); ++i) {
        threads.emplace_back([&texts, i] { texts[i] = QOLV_Config_Version_to_string(); });
    }
    for (auto &t : threads) t.join();
    for (const auto &t : texts) EXPECT_EQ(t, texts[0]);
}

TEST(Version, TextIsCoreBuildThenCBuild) {
    std::string text = QOLV_Config_Version_to_string();
    ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    EXPECT_EQ(text.substr(text.find('\n') + 1), QOLV_Config_Version_get_C_build_number_string());
    EXPECT_EQ(text.substr(0, text.find('\n')), QOLV_Config_Version_get_core_build_number_string());
    EXPECT_STREQ(QOLV_Config_Version_get_C_build_number_string(), "QOLVC_BUILD_7.3.1.0_20251016T000000Z_ZUV_REL");
    EXPECT_STREQ(QOLV_Utility_get_C_build_number_string(), "C_API_build_0");
    EXPECT_STREQ(QOLV_Utility_get_core_build_number_string(), QOLV_Config_Version_get_core_build_number_string());
}

TEST(Version, ComplianceMask) {
    QOLV_Config_set_xtypes_compliance_mask(0x1234);
    EXPECT_EQ(QOLV_Config_get_xtypes_compliance_mask(), 0x1234u);

    qolvtest::LogCapture log;
    struct {
        const char *value;  // null: unset
        uint32_t expected;
        bool valid;
    } cases[] = {{"0x10", 0x10, true},
                 {"42", 42, true},
                 {"010", 10, true},  // decimal, not octal
                 {"0X1f", 0x1f, true},
                 {"08", 8, true},
                 {nullptr, ZUV_XCDR_COMPLIANCE_MASK_DEFAULT, true},
                 {"banana", ZUV_XCDR_COMPLIANCE_MASK_DEFAULT, false},
                 {"0x1FFFFFFFF", ZUV_XCDR_COMPLIANCE_MASK_DEFAULT, false},
                 {"-1", ZUV_XCDR_COMPLIANCE_MASK_DEFAULT, false}};
    for (const auto &c : cases) {
        // A starting mask that no parsed case expects, so a load that left the mask alone would
        // fail: for "42" the result must be 42, not 0x77.
        QOLV_Config_set_xtypes_compliance_mask(0x77);
        if (c.value != nullptr) {
            setenv(ZUV_XCDR_COMPLIANCE_MASK_ENV, c.value, 1);
        } else {
            unsetenv(ZUV_XCDR_COMPLIANCE_MASK_ENV);
        }
        log.clear();
        QOLV_Config_load_compliance_masks();
        EXPECT_EQ(QOLV_Config_get_xtypes_compliance_mask(), c.expected) << (c.value ? c.value : "(unset)");
        // The log has to name the variable exactly when the value is refused; "0x1FFFFFFFF" is,
        // since it needs 33 bits.
        EXPECT_EQ(log.contains(ZUV_XCDR_COMPLIANCE_MASK_ENV), !c.valid) << (c.value ? c.value : "(unset)");
    }
    unsetenv(ZUV_XCDR_COMPLIANCE_MASK_ENV);
}

}  // namespace
