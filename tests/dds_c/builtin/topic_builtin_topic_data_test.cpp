// The topic built-in topic sample: defaults, copy, type support, the
// transform that refuses every record and the plug-in that finalizes
// returned samples.
#include <cstring>
#include <string>

#include "dds_c/dds_c_string.h"
#include "dds_c/dds_c_topic_builtin_topic_data.h"
#include "qolvcore/pres_type_plugin.h"
#include "qolvcore/reda_pool.h"
#include "test_support.h"

namespace {

using Data = DDS_TopicBuiltinTopicData;

struct Sample {
    Data value{};
    Sample() { DDS_TopicBuiltinTopicData_initialize(&value); }
    ~Sample() { DDS_TopicBuiltinTopicData_finalize(&value); }
    Data *operator->() { return &value; }
    Data *get() { return &value; }
};

TEST(TopicBuiltinTopicData, FreshSampleHasEmptyNamesAndPolicyDefaults) {
    Sample s;
    ASSERT_NE(s->name, nullptr);
    ASSERT_NE(s->type_name, nullptr);
    EXPECT_STREQ(s->name, "");
    EXPECT_STREQ(s->type_name, "");
    EXPECT_EQ(DDS_Duration_compare(&s->deadline.period, &DDS_DURATION_INFINITE), 0);
    EXPECT_EQ(DDS_Duration_compare(&s->lifespan.duration, &DDS_DURATION_INFINITE), 0);
    EXPECT_EQ(s->latency_budget.duration.sec, 0);
    EXPECT_EQ(s->latency_budget.duration.nanosec, 0u);

    Data bare{};
    DDS_TopicBuiltinTopicData_initialize_no_string_allocI(&bare);
    EXPECT_EQ(bare.name, nullptr);
    DDS_TopicBuiltinTopicData_finalize(&bare);
}

TEST(TopicBuiltinTopicData, CopyAndEquality) {
    Sample a;
    DDS_String_replace(&a->name, "Square");
    DDS_String_replace(&a->type_name, "ShapeType");
    a->history.depth = 7;
    ASSERT_TRUE(DDS_OctetSeq_ensure_length(&a->topic_data.value, 2, 2));
    Sample b;
    EXPECT_FALSE(DDS_TopicBuiltinTopicData_equals(a.get(), b.get()));
    ASSERT_TRUE(DDS_TopicBuiltinTopicData_copy(b.get(), a.get()));
    EXPECT_TRUE(DDS_TopicBuiltinTopicData_equals(a.get(), b.get()));
    EXPECT_STREQ(b->name, "Square");
    EXPECT_EQ(DDS_OctetSeq_get_length(&b->topic_data.value), 2);
}

TEST(TopicBuiltinTopicData, TypeSupportHasNoWireFormAndTheTransformRefusesAll) {
    Sample a;
    DDS_UnsignedLong length = 0;
    char text[8];
    EXPECT_EQ(DDS_TopicBuiltinTopicDataTypeSupport_get_typecode(), nullptr);
    EXPECT_STREQ(DDS_TopicBuiltinTopicDataTypeSupport_get_type_name(), "DDS_TopicBuiltinTopicData");
    EXPECT_EQ(DDS_TopicBuiltinTopicDataTypeSupport_serialize_data_to_cdr_buffer(nullptr, &length, a.get()),
              DDS_RETCODE_UNSUPPORTED);
    EXPECT_EQ(DDS_TopicBuiltinTopicDataTypeSupport_deserialize_data_from_cdr_buffer(a.get(), text, 4),
              DDS_RETCODE_UNSUPPORTED);
    EXPECT_EQ(DDS_TopicBuiltinTopicDataTypeSupport_data_to_string(a.get(), text, &length, nullptr),
              DDS_RETCODE_UNSUPPORTED);
    EXPECT_EQ(DDS_TopicBuiltinTopicDataTypeSupport_register_type(nullptr, "x"), DDS_RETCODE_ERROR);

    Data fresh{};
    EXPECT_EQ(DDS_TopicBuiltinTopicDataTypeSupport_initialize_data_w_params(&fresh, nullptr), DDS_RETCODE_OK);
    DDS_TopicBuiltinTopicData_finalize(&fresh);

    int record = 0;
    EXPECT_FALSE(DDS_TopicBuiltinTopicDataTransform(a.get(), &record, &record, nullptr));
    EXPECT_FALSE(DDS_TopicBuiltinTopicDataTransform(nullptr, nullptr, nullptr, nullptr));
}

TEST(TopicBuiltinTopicDataPlugin, ReturnedSamplesAreFinalizedAndGiveTheirTopicDataBack) {
    PRESTypePlugin *plugin = DDS_TopicBuiltinTopicDataPlugin_new();
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->version, 0x561234u);
    EXPECT_EQ(plugin->getKeyKind(), 2);
    EXPECT_EQ(plugin->getSerializedKeyMaxSize(nullptr, 1, 0, 1), 21u);

    std::string name = "DiscBuiltinTopicDataMaxLength";
    std::string value = "32";
    PRESProperty entry{name.data(), value.data(), 0};
    PRESSequenceProperty properties{1, 1, &entry, nullptr, 0};
    PRESTypePluginParticipantData participant = plugin->onParticipantAttached(nullptr, nullptr, 1, nullptr, nullptr);
    PRESTypePluginEndpointInfo info{PRES_TYPEPLUGIN_ENDPOINT_READER, 1, 2, 4, plugin, &properties, 0, 1};
    PRESTypePluginEndpointData endpoint = plugin->onEndpointAttached(participant, &info, 1, nullptr);
    ASSERT_NE(endpoint, nullptr);
    auto *pool = static_cast<DDS_TopicBuiltinTopicDataPool *>(endpoint);
    EXPECT_EQ(pool->topicDataMaximumLength, 32);
    ASSERT_NE(pool->topicDataPool, nullptr);

    auto *sample = static_cast<Data *>(plugin->getSample(endpoint, nullptr));
    ASSERT_NE(sample, nullptr);
    auto *lent = static_cast<DDS_Octet *>(REDAFastBufferPool_getBuffer(pool->topicDataPool));
    ASSERT_TRUE(DDS_OctetSeq_loan_contiguous(&sample->topic_data.value, lent, 0, 32));
    plugin->returnSample(endpoint, sample, nullptr);
    EXPECT_EQ(REDAFastBufferPool_getOutstandingBufferCount(pool->topicDataPool), 0);
    EXPECT_EQ(sample->name, nullptr);
    EXPECT_EQ(sample->type_name, nullptr);

    plugin->onEndpointDetached(endpoint);
    std::string bad = "x";
    entry.value = bad.data();
    qolvtest::LogCapture log;
    EXPECT_EQ(plugin->onEndpointAttached(participant, &info, 1, nullptr), nullptr);
    EXPECT_TRUE(log.contains("topicDataMaximumLength"));
    plugin->onParticipantDetached(participant);
    DDS_TopicBuiltinTopicDataPlugin_delete(plugin);
}

}  // namespace
