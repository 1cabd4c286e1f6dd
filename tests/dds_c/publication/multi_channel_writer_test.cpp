// A writer's multicast channels: their expressions compiled at creation
// by the filter the policy names, kept by the writer, and the creation
// refused when they cannot be compiled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "publication/datawriter_impl.h"
#include "qos/multi_channel_core.h"
#include "test_support.h"
#include "topic/topic_impl.h"
#include "writer_fixture.h"

namespace {

using writertest::WriterQos;

// Supports two levels of test: compile() runs the channel compilation alone and exposes its
// result, while writer() from the base fixture runs it as part of creating a writer. setChannels()
// prepares the QoS for either.
class MultiChannelWriterTest : public writertest::WriterTest {
protected:
    // Channels without multicast settings of their own (an expression of
    // null leaves the channel's expression unset).
    void setChannels(DDS_DataWriterQos *qos, const char *filterName, const std::vector<const char *> &expressions) {
        // The name already held is released before it is replaced, or it would leak. The new name
        // and the expressions are heap strings that belong to the QoS from here on.
        DDS_ContentFilter_free_filter_name(&qos->multi_channel.filter_name);
        qos->multi_channel.filter_name = DDS_String_dup(filterName);
        const DDS_Long n = DDS_Long(expressions.size());
        // The assertion returns from this helper only; the calling test carries on after a
        // failure.
        ASSERT_TRUE(DDS_ChannelSettingsSeq_ensure_length(&qos->multi_channel.channels, n, n));
        for (DDS_Long i = 0; i < n; ++i) {
            DDS_ChannelSettings_t *c = DDS_ChannelSettingsSeq_get_reference(&qos->multi_channel.channels, i);
            if (expressions[size_t(i)] != nullptr) c->filter_expression = DDS_String_dup(expressions[size_t(i)]);
        }
    }
    // Compiles against the keyed topic's type, without a writer. Callers pass in a zeroed policy
    // and finalize it themselves when they are done with the result.
    DDS_ReturnCode_t compile(const DDS_MultiChannelQosPolicy &policy, PRESLocatorFilterPolicy *out) {
        return DDS_MultiChannelQosPolicy_compile(participant, DDS_Topic_as_topicdescription(keyedTopic),
                                                 DDS_Topic_get_type_pluginI(keyedTopic), &policy, out, worker());
    }
};

TEST_F(MultiChannelWriterTest, SqlChannelsCompileAndAnEmptyExpressionPassesAll) {
    WriterQos qos;
    setChannels(&qos.value, DDS_SQLFILTER_NAME, {"value MATCH 'a*'", ""});
    PRESLocatorFilterPolicy policy{};
    ASSERT_EQ(compile(qos.value.multi_channel, &policy), DDS_RETCODE_OK);
    ASSERT_EQ(policy.length, 2u);
    // The first channel has a compiled expression and is not marked as passing everything. The
    // empty expression is the reverse: nothing is compiled, and passesAll alone says that every
    // sample goes to that channel.
    EXPECT_NE(policy.channels[0].compiled, nullptr);
    EXPECT_EQ(policy.channels[0].passesAll, 0);
    EXPECT_EQ(policy.channels[1].compiled, nullptr);
    EXPECT_EQ(policy.channels[1].passesAll, 1);
    // The kind is 1 with the SQL filter and 0 with the priority filter in the next test.
    EXPECT_EQ(policy.kind, 1);
    // The compiled channel decides through the installed operation.
    DDS_KeyedString apple{const_cast<char *>("k"), const_cast<char *>("apple")};
    DDS_KeyedString pear{const_cast<char *>("k"), const_cast<char *>("pear")};
    // The SQL filter decides on the sample's content, so the sample info may be null: "apple"
    // matches 'a*' and gives 1, "pear" does not and gives 0.
    EXPECT_EQ(policy.evaluate(nullptr, policy.filterData, policy.channels[0].compiled, &apple, nullptr), 1);
    EXPECT_EQ(policy.evaluate(nullptr, policy.filterData, policy.channels[0].compiled, &pear, nullptr), 0);
    DDS_MultiChannelQosPolicy_finalize_compiledI(&policy);
    EXPECT_EQ(policy.channels, nullptr);

    // The writer keeps what it compiled.
    DDS_DataWriter *w = writer(keyedTopic, &qos.value);
    ASSERT_NE(w, nullptr);
    // The writer compiled these two channels itself from the QoS; the policy compiled by hand
    // above has already been finalized.
    EXPECT_EQ(w->channel_filters.length, 2u);
    EXPECT_NE(w->channel_filters.channels[0].compiled, nullptr);
    // The default string-match name compiles through the SQL filter too.
    WriterQos byDefault;
    setChannels(&byDefault.value, DDS_STRINGMATCHFILTER_NAME, {"value MATCH 'b*'"});
    EXPECT_NE(writer(keyedTopic, &byDefault.value), nullptr);
}

TEST_F(MultiChannelWriterTest, PriorityChannelsCompileByThePriorityFilter) {
    WriterQos qos;
    setChannels(&qos.value, DDS_PRIFILTER_NAME, {"@priority > 5", ""});
    PRESLocatorFilterPolicy policy{};
    ASSERT_EQ(compile(qos.value.multi_channel, &policy), DDS_RETCODE_OK);
    EXPECT_EQ(policy.channels[0].compiledByPriority, 1);
    EXPECT_EQ(policy.channels[1].passesAll, 1);
    EXPECT_EQ(policy.kind, 0);
    // The priority filter looks at the sample info and not at the data, which is why the sample is
    // null in these calls. The comparison is strict: priority 6 passes "@priority > 5", and 5 does
    // not.
    PRESFilterSampleInfo info{};
    info.priority = 6;
    EXPECT_EQ(policy.evaluate(nullptr, policy.filterData, policy.channels[0].compiled, nullptr, &info), 1);
    info.priority = 5;
    EXPECT_EQ(policy.evaluate(nullptr, policy.filterData, policy.channels[0].compiled, nullptr, &info), 0);
    DDS_MultiChannelQosPolicy_finalize_compiledI(&policy);
}

TEST_F(MultiChannelWriterTest, ChannelsThatCannotCompileRefuseTheWriter) {
    // Each row fails for a different reason: an unknown filter name, an unknown member, and a
    // comparison without its right side. In the second row the first channel is valid, so one bad
    // channel is enough to refuse the whole writer.
    struct Case {
        const char *filterName;
        std::vector<const char *> expressions;
        const char *logged;
    } cases[] = {
        {"nosuch", {"value = 'a'"}, "specified locator filter not found nosuch"},
        {DDS_SQLFILTER_NAME, {"value = 'a'", "no such member = 1"}, "compilation failure"},
        {DDS_PRIFILTER_NAME, {"@priority >"}, "compilation failure"},
    };
    for (const Case &c : cases) {
        WriterQos qos;
        setChannels(&qos.value, c.filterName, c.expressions);
        // A new capture for each row, so that a message from an earlier row cannot satisfy this
        // one.
        qolvtest::LogCapture log;
        EXPECT_EQ(writer(keyedTopic, &qos.value), nullptr) << c.filterName;
        EXPECT_TRUE(log.contains(c.logged)) << c.filterName;
        EXPECT_TRUE(log.contains("DDS_SequenceLocatorFilterPolicy")) << c.filterName;
    }
}

TEST_F(MultiChannelWriterTest, AChannelWithoutExpressionIsRefused) {
    WriterQos qos;
    setChannels(&qos.value, DDS_SQLFILTER_NAME, {nullptr});
    qolvtest::LogCapture log;
    // An unset expression is caught at two levels with different messages: by the consistency
    // check, and by the compilation when it is called directly without that check. An empty
    // string, in contrast, is a valid expression.
    EXPECT_FALSE(DDS_MultiChannelQosPolicy_is_consistentI(&qos.value.multi_channel, participant));
    EXPECT_TRUE(log.contains("bad structure"));
    PRESLocatorFilterPolicy policy{};
    EXPECT_EQ(compile(qos.value.multi_channel, &policy), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("missing filter_expression"));
    // The policy is finalized after a failed compilation too, so finalizing has to cope with a
    // result that was never completed.
    DDS_MultiChannelQosPolicy_finalize_compiledI(&policy);
    EXPECT_EQ(writer(keyedTopic, &qos.value), nullptr);
}

}  // namespace
