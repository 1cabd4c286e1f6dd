/*
 * Prints through the three formatting functions while a LogCapture listens, then compares the
 * text, level, method and template identifier of what it caught.
 */
#include <gtest/gtest.h>

#include "qolvcore/log.h"
#include "test_support.h"

namespace {

TEST(LogPrinter, TemplatesExpandTheirArgumentsAndCarryTheirIdentifier) {
    qolvtest::LogCapture log;
    ZUVLogMessage_printWithParams(-1, ZUV_LOG_BIT_EXCEPTION, ZUV_LOG_MODULE_DDS, __FILE__, __LINE__, "myMethod",
                                  ZUV_LOG_ANY_FAILURE_s, "lock");
    // The format and its arguments make one string first, reader 7, which then fills the
    // template's own argument.
    ZUVLogMessageParamString_printWithParams(-1, ZUV_LOG_BIT_WARN, ZUV_LOG_MODULE_DDS, __FILE__, __LINE__, "other",
                                             ZUV_LOG_FAILED_TO_GET_TEMPLATE, "reader %d", 7);
    // Without a template the format is the message, and its identifier is 0.
    ZUVLogParamString_printWithParams(0, 0, 0, __FILE__, __LINE__, "print", "'%s'\n", "x");
    auto msgs = log.messages();
    ASSERT_EQ(msgs.size(), 3u);
    EXPECT_EQ(msgs[0].text, "!lock\n");
    EXPECT_EQ(msgs[0].method, "myMethod");
    EXPECT_EQ(msgs[0].templateId, ZUV_LOG_ANY_FAILURE_s->id);
    EXPECT_EQ(msgs[1].text, "Failed to get reader 7");
    EXPECT_EQ(msgs[1].level, static_cast<unsigned>(ZUV_LOG_BIT_WARN));
    EXPECT_EQ(msgs[2].text, "'x'\n");
    EXPECT_EQ(msgs[2].templateId, 0u);
}

TEST(LogPrinter, LongMessagesAreNotTruncated) {
    qolvtest::LogCapture log;
    std::string big(2000, 'q');
    ZUVLogParamString_printWithParams(0, 0, 0, __FILE__, __LINE__, "print", "%s", big.c_str());
    // The whole text must also arrive as one message, not in pieces.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log.messages()[0].text, big);
}

}  // namespace
