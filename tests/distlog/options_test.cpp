// The logger's options and its diagnostic printer.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "distlog/distlog.h"
#include "test_support.h"

namespace {

// Gives each test a fresh record with the defaults and deletes it at the end, also after a failed
// ASSERT.
struct Options {
    ZUV_DL_Options *value = ZUV_DL_Options_createDefault();
    ~Options() { ZUV_DL_Options_delete(value); }
};

// Returns what was printed and hands the return code out through rc, so that one call yields both.
std::string printed(DDS_ReturnCode_t *rc, const char *message, const char *operation, DDS_Long level) {
    testing::internal::CaptureStdout();
    *rc = ZUV_DL_DistLogger_printMessage(message, operation, level);
    return testing::internal::GetCapturedStdout();
}

TEST(DistLoggerOptions, ANewRecordHoldsTheDefaults) {
    Options o;
    ASSERT_NE(o.value, nullptr);
    EXPECT_EQ(ZUV_DL_Options_getDomainParticipant(o.value), nullptr);
    EXPECT_TRUE(ZUV_DL_Options_isRemoteAdministrationEnabled(o.value));
    EXPECT_EQ(ZUV_DL_Options_getFilterLevel(o.value), 600);
    EXPECT_EQ(ZUV_DL_Options_getDomainId(o.value), 0);
    EXPECT_EQ(ZUV_DL_Options_getQosLibrary(o.value), nullptr);
    EXPECT_EQ(ZUV_DL_Options_getQosProfile(o.value), nullptr);
    EXPECT_EQ(ZUV_DL_Options_getQueueSize(o.value), 128);
    EXPECT_EQ(ZUV_DL_Options_getApplicationKind(o.value), nullptr);
    EXPECT_TRUE(ZUV_DL_Options_getEchoToStdout(o.value));
    EXPECT_TRUE(ZUV_DL_Options_getLogInfrastructureMessages(o.value));
    // The expected thread settings are not written out but taken from a freshly initialized
    // structure, which has to be finalized as it may own memory.
    DDS_ThreadSettings_t defaults;
    DDS_ThreadSettings_t_initialize(&defaults);
    EXPECT_TRUE(DDS_ThreadSettings_is_equal(ZUV_DL_Options_getThreadSettings(o.value), &defaults));
    DDS_ThreadSettings_t_finalize(&defaults);
}

TEST(DistLoggerOptions, SettersCheckTheirValues) {
    Options o;
    // 256 characters is the longest application kind accepted; 257 is one too many.
    const std::string longest(256, 'k');
    const std::string tooLong(257, 'k');
    EXPECT_EQ(ZUV_DL_Options_setQueueSize(o.value, 0), DDS_RETCODE_BAD_PARAMETER);
    // A refused value leaves the old one in place, here the default of 128.
    EXPECT_EQ(ZUV_DL_Options_getQueueSize(o.value), 128);
    // Zero is a valid filter level, though not a valid queue size; negative values are refused.
    EXPECT_EQ(ZUV_DL_Options_setFilterLevel(o.value, 0), DDS_RETCODE_OK);
    EXPECT_EQ(ZUV_DL_Options_setFilterLevel(o.value, -1), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(ZUV_DL_Options_setDomainId(o.value, -1), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(ZUV_DL_Options_setDomainParticipant(o.value, nullptr), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(ZUV_DL_Options_setQosLibrary(o.value, nullptr), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(ZUV_DL_Options_setApplicationKind(o.value, longest.c_str()), DDS_RETCODE_OK);
    // A text that is too long gives the general error, while a null one is a bad parameter.
    EXPECT_EQ(ZUV_DL_Options_setApplicationKind(o.value, tooLong.c_str()), DDS_RETCODE_ERROR);
    // The failed call with 257 characters has not touched the kind set before it.
    EXPECT_EQ(ZUV_DL_Options_getApplicationKind(o.value), longest);
    EXPECT_EQ(ZUV_DL_Options_setApplicationKind(o.value, nullptr), DDS_RETCODE_BAD_PARAMETER);
}

TEST(DistLoggerOptions, SettersOnANullRecordSaySo) {
    using Setter = DDS_ReturnCode_t (*)(ZUV_DL_Options *);
    // The lambdas capture nothing, so they convert to plain function pointers and fit in one
    // array. The last passes a null value as well: NO_DATA then shows that the record is checked
    // before the value.
    const Setter setters[] = {
        [](ZUV_DL_Options *o) { return ZUV_DL_Options_setFilterLevel(o, 1); },
        [](ZUV_DL_Options *o) { return ZUV_DL_Options_setQueueSize(o, 1); },
        [](ZUV_DL_Options *o) { return ZUV_DL_Options_setQosProfile(o, "p"); },
        [](ZUV_DL_Options *o) { return ZUV_DL_Options_setEchoToStdout(o, DDS_BOOLEAN_FALSE); },
        [](ZUV_DL_Options *o) { return ZUV_DL_Options_setApplicationKind(o, nullptr); },
    };
    for (Setter set : setters) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(set(nullptr), DDS_RETCODE_NO_DATA);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("ZUV_DL_Options is null"), std::string::npos);
    }
}

TEST(DistLoggerOptions, CopiesReplaceWhatTheDestinationHeld) {
    // Declared first, so both records have been deleted by the time it is destroyed.
    qolvtest::HeapCheck heap;
    Options from;
    Options to;
    ASSERT_EQ(ZUV_DL_Options_setQosLibrary(from.value, "lib"), DDS_RETCODE_OK);
    // The destination gets a kind and a profile that the source lacks. The copy must clear them,
    // not just overwrite what the source has set.
    ASSERT_EQ(ZUV_DL_Options_setApplicationKind(to.value, "old kind"), DDS_RETCODE_OK);
    ASSERT_EQ(ZUV_DL_Options_setQosProfile(to.value, "old profile"), DDS_RETCODE_OK);
    ASSERT_EQ(ZUV_DL_Options_setFilterLevel(from.value, 300), DDS_RETCODE_OK);

    ASSERT_TRUE(ZUV_DL_Options_copy(to.value, from.value));
    EXPECT_STREQ(ZUV_DL_Options_getQosLibrary(to.value), "lib");
    EXPECT_EQ(ZUV_DL_Options_getQosProfile(to.value), nullptr);
    EXPECT_EQ(ZUV_DL_Options_getApplicationKind(to.value), nullptr);
    EXPECT_TRUE(ZUV_DL_Options_equals(to.value, from.value));
    // Copies again over equal contents, so strings that the first copy made are replaced too.
    ASSERT_TRUE(ZUV_DL_Options_copy(to.value, from.value));

    ZUV_DL_Options *dup = ZUV_DL_Options_dup(from.value);
    EXPECT_TRUE(ZUV_DL_Options_equals(dup, from.value));
    // Changing the duplicate must not show in the source, which proves that they do not share
    // their texts.
    EXPECT_EQ(ZUV_DL_Options_setQosProfile(dup, "other"), DDS_RETCODE_OK);
    EXPECT_FALSE(ZUV_DL_Options_equals(dup, from.value));
    EXPECT_FALSE(ZUV_DL_Options_equals(dup, nullptr));
    ZUV_DL_Options_delete(dup);
    EXPECT_EQ(ZUV_DL_Options_dup(nullptr), nullptr);
}

TEST(DistLoggerOptions, ACopyWhoseThreadSettingsFailFails) {
    Options from;
    Options to;
    DDS_ThreadSettings_t settings;
    DDS_ThreadSettings_t_initialize(&settings);
    // A processor list gives the settings a sequence, so copying them needs memory and can fail.
    const DDS_Long cpus[] = {0, 1};
    ASSERT_TRUE(DDS_LongSeq_from_array(&settings.cpu_list, cpus, 2));
    ASSERT_EQ(ZUV_DL_Options_setThreadSettings(from.value, &settings), DDS_RETCODE_OK);
    // The local settings go before the copy is made, so the record must hold its own list.
    DDS_ThreadSettings_t_finalize(&settings);
    {
        // The block ends the life of this object, so the second copy below runs without it.
        qolvtest::FailAllocation fail(1);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(ZUV_DL_Options_copy(to.value, from.value));
        // Ends the capture; what the failed copy printed is not checked.
        testing::internal::GetCapturedStdout();
    }
    // The failed attempt must leave the destination fit for use: the same copy now succeeds and
    // gives equal records.
    EXPECT_TRUE(ZUV_DL_Options_copy(to.value, from.value));
    EXPECT_TRUE(ZUV_DL_Options_equals(to.value, from.value));
}

TEST(DistLoggerPrinter, PrintsOneLinePerMessage) {
    struct Case {
        const char *message;
        const char *operation;
        DDS_Long level;
        DDS_ReturnCode_t rc;
        const char *line;
    };
    // A line ends in a single newline whether or not the message had one. 250 is none of the named
    // levels and prints as "DL Silent". Empty and null messages print an error under the printer's
    // own name instead, with different return codes.
    const Case cases[] = {
        {"done\n", "op", 600, DDS_RETCODE_OK, "DL Info: op: done\n"},
        {"done", "op", 400, DDS_RETCODE_OK, "DL Warning: op: done\n"},
        {"done", "op", 250, DDS_RETCODE_OK, "DL Silent: op: done\n"},
        {"", "op", 600, DDS_RETCODE_BAD_PARAMETER,
         "DL Error: ZUV_DL_DistLogger_printMessage: Message to print is empty.\n"},
        {nullptr, "op", 600, DDS_RETCODE_PRECONDITION_NOT_MET,
         "DL Error: ZUV_DL_DistLogger_printMessage: String passed as parameter is NULL.\n"},
    };
    for (const Case &c : cases) {
        // Starts with a code that no case expects, so a result that was not set would be noticed.
        DDS_ReturnCode_t rc = DDS_RETCODE_ERROR;
        EXPECT_EQ(printed(&rc, c.message, c.operation, c.level), c.line);
        EXPECT_EQ(rc, c.rc);
    }
    // The caller provides the room for the text, and the constant gives the size needed; a null
    // buffer is refused.
    char text[ZUV_DL_LEVEL_TEXT_MAX_LENGTH];
    EXPECT_EQ(ZUV_DL_translateFromDLLogLevelToString(800, text), DDS_RETCODE_OK);
    EXPECT_STREQ(text, "DL Trace");
    EXPECT_EQ(ZUV_DL_translateFromDLLogLevelToString(800, nullptr), DDS_RETCODE_BAD_PARAMETER);
}

}  // namespace

namespace {

TEST(DistLoggerUtility, SleepsTheGivenMilliseconds) {
    // The steady clock is not moved by changes of the system time. Only the lower limit is
    // checked, as a sleep may last longer on a busy machine.
    const auto start = std::chrono::steady_clock::now();
    ZUV_DL_Utility_sleep(30);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    EXPECT_STREQ(ZUV_DL_DistLogger_get_api_version_string(),
                 "ZUVDISTRIBUTEDLOGC_BUILD_7.3.1.0_20251016T000000Z_ZUV_REL");
    EXPECT_EQ(ZUV_DL_DistLogger_get_version().release, 1);
}

}  // namespace
