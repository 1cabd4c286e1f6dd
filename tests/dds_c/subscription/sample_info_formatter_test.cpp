// Sample information printed as JSON and XML: the exact text, the sizing
// of a caller's buffer and the refusal of a state that names no single
// state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "dds_c/dds_c.h"
#include "logger_capture.h"

namespace {

// Gives each state field exactly one state, which the formatter requires, and handle bytes 0 to
// 15, which print as 00 to 0F. Tests change single fields from this starting point.
DDS_SampleInfo aliveNewSample() {
    DDS_SampleInfo info = DDS_SAMPLEINFO_DEFAULT;
    info.source_timestamp = DDS_Time_t{1, 2};
    info.valid_data = DDS_BOOLEAN_TRUE;
    for (int i = 0; i < 16; ++i) info.instance_handle.value[i] = static_cast<DDS_Octet>(i);
    info.instance_handle.length = 16;
    info.instance_handle.isValid = 1;
    info.instance_state = DDS_ALIVE_INSTANCE_STATE;
    info.sample_state = DDS_NOT_READ_SAMPLE_STATE;
    info.view_state = DDS_NEW_VIEW_STATE;
    return info;
}

// Strips white space everywhere, so indentation and line breaks are not compared. The lambda takes
// unsigned char because std::isspace is undefined for negative values.
std::string withoutWhiteSpace(std::string text) {
    text.erase(std::remove_if(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; }),
               text.end());
    return text;
}

using ToText = DDS_ReturnCode_t (*)(const DDS_SampleInfo *, char *, DDS_UnsignedLong *);

// The length goes in as the buffer's capacity and must come back unchanged on success. The
// returned string is built from the char pointer and so ends at the terminator.
std::string print(ToText toText, const DDS_SampleInfo &info) {
    std::vector<char> buffer(1024, '\0');
    DDS_UnsignedLong length = static_cast<DDS_UnsignedLong>(buffer.size());
    EXPECT_EQ(toText(&info, buffer.data(), &length), DDS_RETCODE_OK);
    EXPECT_EQ(length, buffer.size()) << "a large enough buffer leaves the length as it was";
    return buffer.data();
}

// The 16 handle bytes come out as 32 upper-case hexadecimal digits in one string, and the state
// names are quoted like any JSON string.
TEST(SampleInfoFormatter, JsonNamesEveryPrintedFieldWithQuotedStates) {
    EXPECT_EQ(withoutWhiteSpace(print(DDS_SampleInfoFormatter_to_json, aliveNewSample())),
              "{\"source_timestamp\":{\"sec\":1,\"nanosec\":2},\"valid_data\":true,"
              "\"instance_handle\":\"000102030405060708090A0B0C0D0E0F\",\"instance_state\":\"ALIVE\","
              "\"sample_state\":\"NOT_READ\",\"view_state\":\"NEW\"}");
}

TEST(SampleInfoFormatter, XmlOpensTheTopLevelElementAndPrintsStatesBare) {
    DDS_SampleInfo info = aliveNewSample();
    info.valid_data = DDS_BOOLEAN_FALSE;
    info.instance_state = DDS_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE;
    info.sample_state = DDS_READ_SAMPLE_STATE;
    info.view_state = DDS_NOT_NEW_VIEW_STATE;
    // All 32 bits set appears as -1 in the expected text, so the test pins this field as printed
    // signed.
    info.source_timestamp.nanosec = 0xffffffffu;
    EXPECT_EQ(withoutWhiteSpace(print(DDS_SampleInfoFormatter_to_xml, info)),
              "<read_sample_info><source_timestamp><sec>1</sec><nanosec>-1</nanosec></source_timestamp>"
              "<valid_data>false</valid_data><instance_handle>000102030405060708090A0B0C0D0E0F</instance_handle>"
              "<instance_state>NOT_ALIVE_NO_WRITERS</instance_state><sample_state>READ</sample_state>"
              "<view_state>NOT_NEW</view_state></read_sample_info>");
}

// The length works both ways: capacity on the way in, and on OUT_OF_RESOURCES the size needed on
// the way out. A caller can therefore try, resize and try again.
TEST(SampleInfoFormatter, ShortBufferGivesTheSizeWithTheTerminatorAndThatSizeFits) {
    const DDS_SampleInfo info = aliveNewSample();
    const std::string expected = print(DDS_SampleInfoFormatter_to_json, info);
    std::vector<char> buffer(8, '\0');
    DDS_UnsignedLong length = static_cast<DDS_UnsignedLong>(buffer.size());
    ASSERT_EQ(DDS_SampleInfoFormatter_to_json(&info, buffer.data(), &length), DDS_RETCODE_OUT_OF_RESOURCES);
    EXPECT_EQ(length, expected.size() + 1);

    // Filled with a character other than zero, so the string can end in the right place only if
    // the formatter writes the terminator itself.
    buffer.assign(length, 'x');
    ASSERT_EQ(DDS_SampleInfoFormatter_to_json(&info, buffer.data(), &length), DDS_RETCODE_OK);
    EXPECT_EQ(std::string(buffer.data()), expected);

    // The boundary case: room for every character but not for the terminator. It must be refused
    // and must report one more than was offered.
    DDS_UnsignedLong oneShort = static_cast<DDS_UnsignedLong>(expected.size());
    EXPECT_EQ(DDS_SampleInfoFormatter_to_json(&info, buffer.data(), &oneShort), DDS_RETCODE_OUT_OF_RESOURCES);
    EXPECT_EQ(oneShort, expected.size() + 1);
}

// The states are bit masks, but a sample has one state of each kind. A combination or an empty
// mask has no name to print, and the log must say which field was at fault.
TEST(SampleInfoFormatter, StateThatNamesNoSingleStateIsRefusedByName) {
    struct Case {
        const char *field;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*spoil)(DDS_SampleInfo *);
    };
    // Value 6 joins the two not-alive states, 2 and 4; value 3 joins read and not read, 1 and 2;
    // value 0 names no view state at all. This covers both too many bits and none.
    const Case cases[] = {
        {"self->instance_state", [](DDS_SampleInfo *i) { i->instance_state = static_cast<DDS_InstanceStateKind>(6); }},
        {"self->sample_state", [](DDS_SampleInfo *i) { i->sample_state = static_cast<DDS_SampleStateKind>(3); }},
        {"self->view_state", [](DDS_SampleInfo *i) { i->view_state = static_cast<DDS_ViewStateKind>(0); }},
    };
    for (const Case &c : cases) {
        // A new capture for each case, so that a message from an earlier field cannot satisfy the
        // check for a later one.
        qolvtest::LoggerDeviceCapture log;
        DDS_SampleInfo info = aliveNewSample();
        c.spoil(&info);
        std::vector<char> buffer(1024, '\0');
        DDS_UnsignedLong length = static_cast<DDS_UnsignedLong>(buffer.size());
        EXPECT_EQ(DDS_SampleInfoFormatter_to_xml(&info, buffer.data(), &length), DDS_RETCODE_BAD_PARAMETER) << c.field;
        EXPECT_TRUE(log.contains(c.field)) << c.field;
    }
}

TEST(SampleInfoFormatter, MissingArgumentsAreBadParameters) {
    const DDS_SampleInfo info = aliveNewSample();
    char buffer[16];
    DDS_UnsignedLong length = sizeof buffer;
    EXPECT_EQ(DDS_SampleInfoFormatter_to_json(nullptr, buffer, &length), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDS_SampleInfoFormatter_to_json(&info, buffer, nullptr), DDS_RETCODE_BAD_PARAMETER);
    DDS_PrintFormat format;
    // The format is properly initialized so that the null second argument is the one thing wrong
    // with the call below.
    ASSERT_EQ(DDS_PrintFormat_initialize(&format, DDS_PRINT_FORMAT_KIND_JSON), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_SampleInfoFormatter_print_w_params(&info, nullptr, &format), DDS_RETCODE_BAD_PARAMETER);
    (void)DDS_PrintFormat_finalize(&format, DDS_PRINT_FORMAT_KIND_JSON);
}

}  // namespace
