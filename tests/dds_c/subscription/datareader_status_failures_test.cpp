// How the reader's status getters and setters report bad arguments and a
// core reader that refuses them: each with its own message.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "keyed_string_fixture.h"
#include "subscription/datareader_impl.h"
#include "test_support.h"

namespace {

using subscriptiontest::KeyedStringTest;

using StatusFailuresTest = KeyedStringTest;

TEST_F(StatusFailuresTest, EachOperationReportsItsFailuresWithItsOwnMessage) {
    DDS_RequestedDeadlineMissedStatus deadline{};
    DDS_SubscriptionMatchedStatus matched{};
    DDS_DataReaderProtocolStatus protocol{};
    DDS_DataReaderCacheStatus cache{};
    DDS_SampleLostStatus lost{};
    // Each operation called on a reader (or null) with its record (or
    // null).
    using Call = std::function<DDS_ReturnCode_t(DDS_DataReader *, bool withStatus)>;
    struct Case {
        const char *name;
        Call call;
        const char *refusal;  // the message of a core reader that refuses (null: not tried)
    } cases[] = {
        {"deadline getter",
         [&](DDS_DataReader *r, bool s) {
             return DDS_DataReader_get_requested_deadline_missed_status(r, s ? &deadline : nullptr);
         },
         "get failure: status"},
        {"matched getter",
         [&](DDS_DataReader *r, bool s) {
             return DDS_DataReader_get_subscription_matched_status_ex(r, s ? &matched : nullptr, DDS_BOOLEAN_FALSE);
         },
         "ERROR: Failed to get status"},
        {"protocol getter",
         [&](DDS_DataReader *r, bool s) {
             return DDS_DataReader_get_datareader_protocol_status(r, s ? &protocol : nullptr);
         },
         "!getDataReaderProtocolStatus"},
        {"cache getter",
         [&](DDS_DataReader *r, bool s) { return DDS_DataReader_get_datareader_cache_status(r, s ? &cache : nullptr); },
         "!getDataReaderCacheStatus"},
        {"matched setter",
         [&](DDS_DataReader *r, bool s) {
             return DDS_DataReader_set_subscription_matched_statusT(r, s ? &matched : nullptr);
         },
         nullptr},
        {"lost setter",
         [&](DDS_DataReader *r, bool s) { return DDS_DataReader_set_sample_lost_statusT(r, s ? &lost : nullptr); },
         nullptr},
    };
    DDS_DataReader *r = untyped();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            qolvtest::LogCapture log;
            EXPECT_EQ(c.call(nullptr, true), DDS_RETCODE_BAD_PARAMETER);
            EXPECT_TRUE(log.contains("ERROR: Bad parameter: self"));
            EXPECT_EQ(c.call(r, false), DDS_RETCODE_BAD_PARAMETER);
            EXPECT_TRUE(log.contains("ERROR: Bad parameter: status"));
        }
        // A core reader that refuses: the reader's own is set aside (the
        // setters then find the reader not enabled before the core).
        if (c.refusal == nullptr) continue;
        PRESPsReader *core = r->presentation_reader;
        r->presentation_reader = nullptr;
        qolvtest::LogCapture log;
        const DDS_ReturnCode_t rc = c.call(r, true);
        r->presentation_reader = core;
        EXPECT_EQ(rc, DDS_RETCODE_ERROR);
        EXPECT_EQ(log.count(c.refusal), 1u);
        EXPECT_EQ(log.size(), 1u);
        // The same operation works again on the reader's core.
        EXPECT_EQ(c.call(r, true), DDS_RETCODE_OK);
    }
}

}  // namespace
