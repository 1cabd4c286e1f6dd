// The topic built-in topic sample: defaults, copy, type support, the
// transform from the core's topic records and the plug-in whose returned
// samples give their topic data back and keep their names' room.
#include <cstring>
#include <string>
#include <vector>

#include "builtin_topic_sample.h"
#include "dds_c/dds_c_string.h"
#include "dds_c/dds_c_topic_builtin_topic_data.h"
#include "qolvcore/disc_builtin.h"
#include "qolvcore/pres_type_plugin.h"
#include "qolvcore/reda_pool.h"
#include "test_support.h"

namespace {

using builtintopictest::TopicData;
using builtintopictest::TopicSample;

// A fresh sample owns two empty strings instead of null names, so a test may compare or replace
// them at once. Deadline and lifespan start without a limit, while the latency budget starts at
// zero.
TEST(TopicBuiltinTopicData, FreshSampleHasEmptyNamesAndPolicyDefaults) {
    TopicSample s;
    ASSERT_NE(s->name, nullptr);
    ASSERT_NE(s->type_name, nullptr);
    EXPECT_STREQ(s->name, "");
    EXPECT_STREQ(s->type_name, "");
    EXPECT_EQ(DDS_Duration_compare(&s->deadline.period, &DDS_DURATION_INFINITE), 0);
    EXPECT_EQ(DDS_Duration_compare(&s->lifespan.duration, &DDS_DURATION_INFINITE), 0);
    EXPECT_EQ(s->latency_budget.duration.sec, 0);
    EXPECT_EQ(s->latency_budget.duration.nanosec, 0u);

    // This initializer leaves the name null instead of allocating an empty string. Finalize
    // therefore has to cope with null names too.
    TopicData bare{};
    DDS_TopicBuiltinTopicData_initialize_no_string_allocI(&bare);
    EXPECT_EQ(bare.name, nullptr);
    DDS_TopicBuiltinTopicData_finalize(&bare);
}

TEST(TopicBuiltinTopicData, CopyAndEquality) {
    TopicSample a;
    DDS_String_replace(&a->name, "Square");
    DDS_String_replace(&a->type_name, "ShapeType");
    a->history.depth = 7;
    ASSERT_TRUE(DDS_OctetSeq_ensure_length(&a->topic_data.value, 2, 2));
    // b starts out with the defaults and so differs from a in both names, the depth and the topic
    // data. The unequal result before the copy shows that the comparison can tell them apart,
    // without which the equal result after it would prove little.
    TopicSample b;
    EXPECT_FALSE(DDS_TopicBuiltinTopicData_equals(a.get(), b.get()));
    ASSERT_TRUE(DDS_TopicBuiltinTopicData_copy(b.get(), a.get()));
    EXPECT_TRUE(DDS_TopicBuiltinTopicData_equals(a.get(), b.get()));
    EXPECT_STREQ(b->name, "Square");
    // The two octets of a were given a length but no values, so what is checked here is that the
    // length came across.
    EXPECT_EQ(DDS_OctetSeq_get_length(&b->topic_data.value), 2);
}

TEST(TopicBuiltinTopicData, TypeSupportHasNoWireForm) {
    TopicSample a;
    // A null buffer with a length pointer is the usual way to ask how much room is needed. That
    // question is refused as well, like the real conversions below.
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
    // A null participant gives the general error here, not the unsupported code of the conversions
    // above.
    EXPECT_EQ(DDS_TopicBuiltinTopicDataTypeSupport_register_type(nullptr, "x"), DDS_RETCODE_ERROR);

    TopicData fresh{};
    // Null parameters are accepted. The sample still has to be finalized, since initializing may
    // have given it strings.
    EXPECT_EQ(DDS_TopicBuiltinTopicDataTypeSupport_initialize_data_w_params(&fresh, nullptr), DDS_RETCODE_OK);
    DDS_TopicBuiltinTopicData_finalize(&fresh);
}

// The topic data a topic record starts with.
constexpr uint8_t kOrdersTopicData[] = {1, 2, 3};

// A topic record as the core describes one.
struct TopicRecord {
    std::string name = "Orders";
    std::string typeName = "OrderType";
    std::vector<uint8_t> topicData{std::begin(kOrdersTopicData), std::end(kOrdersTopicData)};
    DISCTopicDiscoveryData record{};
    // The record borrows the strings and the octets of this object, with pointers and lengths
    // taken at the time of the call. After changing name, typeName or topicData, call get() again
    // before using the record, and keep this object alive as long as the record is in use.
    DISCTopicDiscoveryData *get() {
        // The two guids share their first three words and differ in the last, so a transform that
        // took the participant's guid for the topic's key would be noticed.
        record.guid = PRESGuid{0x01020304u, 0x05060708u, 0x090a0b0cu, 0x0000010au};
        record.participantGuid = PRESGuid{0x01020304u, 0x05060708u, 0x090a0b0cu, 0x000001c1u};
        record.topicName = name.c_str();
        record.typeName = typeName.c_str();
        record.property.reliability.kind = PRES_RELIABLE_RELIABILITY_QOS;
        record.property.history.depth = 5;
        // Both counts are the vector's size. An emptied vector gives zero counts and a null
        // pointer, which is how the tests describe a topic without topic data.
        record.property.topicData = PRESSequenceOctet{uint32_t(topicData.size()), uint32_t(topicData.size()),
                                                      topicData.empty() ? nullptr : topicData.data()};
        return &record;
    }
};

class TopicBuiltinTopicDataPlugin : public ::testing::Test {
protected:
    // The participant data is made once per test. Endpoints are left to the tests, because each
    // picks its own topic data limit through attach().
    void SetUp() override {
        plugin = DDS_TopicBuiltinTopicDataPlugin_new();
        ASSERT_NE(plugin, nullptr);
        participant = plugin->onParticipantAttached(nullptr, nullptr, 1, nullptr, nullptr);
    }
    void TearDown() override {
        // A test must have detached its endpoint by now. The detach is called through the
        // plug-in's own record, so the plug-in is deleted last.
        plugin->onParticipantDetached(participant);
        DDS_TopicBuiltinTopicDataPlugin_delete(plugin);
    }
    // The pool record of a reader whose topic data is at most max octets.
    PRESTypePluginEndpointData attach(std::string max) {
        // The value is stored in the fixture before its address is taken. The entry points to the
        // strings, the property list to the entry and the endpoint info to the list, so as members
        // they stay valid after attach() returns. A second call overwrites all of them.
        value = std::move(max);
        entry = PRESProperty{name.data(), value.data(), 0};
        properties = PRESSequenceProperty{1, 1, &entry, nullptr, 0};
        info = PRESTypePluginEndpointInfo{PRES_TYPEPLUGIN_ENDPOINT_READER, 1, 2, 4, plugin, &properties, 0, 1};
        return plugin->onEndpointAttached(participant, &info, 1, nullptr);
    }

    PRESTypePlugin *plugin = nullptr;
    PRESTypePluginParticipantData participant = nullptr;
    std::string name = "DiscBuiltinTopicDataMaxLength";
    std::string value;
    PRESProperty entry{};
    PRESSequenceProperty properties{};
    PRESTypePluginEndpointInfo info{};
};

TEST_F(TopicBuiltinTopicDataPlugin, TheTransformDescribesTheTopicWithItsTopicDataLentFromThePool) {
    // A limit of 4 leaves room for the record's three octets, so the transform has no reason to
    // refuse.
    PRESTypePluginEndpointData endpoint = attach("4");
    ASSERT_NE(endpoint, nullptr);
    // The endpoint data handed out by the plug-in is the pool record itself, which lets the test
    // look at the buffer count inside it.
    auto *pool = static_cast<DDS_TopicBuiltinTopicDataPool *>(endpoint);
    auto *sample = static_cast<TopicData *>(plugin->getSample(endpoint, nullptr));
    ASSERT_NE(sample, nullptr);
    TopicRecord topic;
    ASSERT_TRUE(DDS_TopicBuiltinTopicDataTransform(sample, topic.get(), endpoint, nullptr));
    EXPECT_STREQ(sample->name, "Orders");
    EXPECT_STREQ(sample->type_name, "OrderType");
    EXPECT_EQ(sample->reliability.kind, DDS_RELIABLE_RELIABILITY_QOS);
    EXPECT_EQ(sample->history.depth, 5);
    // The expected key is made from the topic's guid with the core's own conversion, so the test
    // does not depend on how the key is laid out.
    DDS_BuiltinTopicKey_t key{};
    DDS_BuiltinTopicKey_from_mig_rtps_guidI(&key, &topic.record.guid);
    EXPECT_TRUE(DDS_BuiltinTopicKey_equals(&sample->key, &key));
    ASSERT_EQ(DDS_OctetSeq_get_length(&sample->topic_data.value), 3);
    // Index 2 is the last of the octets 1, 2, 3, so the whole of the topic data was copied and not
    // just its start.
    EXPECT_EQ(*DDS_OctetSeq_get_reference(&sample->topic_data.value, 2), 3);
    // One buffer is out because the sample's topic data sits in memory lent by the pool.
    EXPECT_EQ(REDAFastBufferPool_getOutstandingBufferCount(pool->topicDataPool), 1);

    // Given back, the sample returns its loan and keeps its names' room
    // for the next topic.
    char *nameRoom = sample->name;
    plugin->returnSample(endpoint, sample, nullptr);
    EXPECT_EQ(REDAFastBufferPool_getOutstandingBufferCount(pool->topicDataPool), 0);
    auto *again = static_cast<TopicData *>(plugin->getSample(endpoint, nullptr));
    // The pool must hand out the very same sample again. With another one, comparing the name
    // pointers below would say nothing about kept room.
    ASSERT_EQ(again, sample);
    EXPECT_EQ(again->name, nameRoom);
    EXPECT_STREQ(again->name, "");
    // The longer name has to fit the kept room: "Invoices" needs 9 characters with its end,
    // "Orders" needed 7. The record is rebuilt by the get() call in the transform below.
    topic.name = "Invoices";
    topic.topicData.clear();
    ASSERT_TRUE(DDS_TopicBuiltinTopicDataTransform(again, topic.get(), endpoint, nullptr));
    EXPECT_STREQ(again->name, "Invoices");
    // The earlier length of 3 must not survive when the next topic has no topic data.
    EXPECT_EQ(DDS_OctetSeq_get_length(&again->topic_data.value), 0);
    // The sample goes back before its endpoint is detached, since the endpoint data is the pool it
    // came from.
    plugin->returnSample(endpoint, again, nullptr);
    plugin->onEndpointDetached(endpoint);
}

TEST_F(TopicBuiltinTopicDataPlugin, TheTransformRefusesWhatDoesNotFitAndTheSampleGoesBackWhole) {
    // The limit of 2 is one below the three octets of the first case. The second case has a single
    // octet, which fits, so its 256-character name is the sole reason for the refusal.
    PRESTypePluginEndpointData endpoint = attach("2");
    ASSERT_NE(endpoint, nullptr);
    auto *pool = static_cast<DDS_TopicBuiltinTopicDataPool *>(endpoint);
    const struct {
        const char *what;
        std::string name;
        std::vector<uint8_t> topicData;
    } refused[] = {
        {"topic data longer than the pool's buffers", "Orders", {1, 2, 3}},
        {"a name longer than 255 characters", std::string(256, 'n'), {1}},
    };
    qolvtest::LogCapture log;
    for (const auto &c : refused) {
        SCOPED_TRACE(c.what);
        auto *sample = static_cast<TopicData *>(plugin->getSample(endpoint, nullptr));
        ASSERT_NE(sample, nullptr);
        TopicRecord topic;
        topic.name = c.name;
        topic.topicData = c.topicData;
        EXPECT_FALSE(DDS_TopicBuiltinTopicDataTransform(sample, topic.get(), endpoint, nullptr));
        // A refused sample is returned like a good one. The count must then be zero whether the
        // transform stopped before or after it borrowed a buffer, or else each refusal would use
        // up a part of the pool.
        plugin->returnSample(endpoint, sample, nullptr);
        EXPECT_EQ(REDAFastBufferPool_getOutstandingBufferCount(pool->topicDataPool), 0);
    }
    TopicRecord topic;
    // The record and the endpoint are good here, so the null sample alone causes the refusal.
    EXPECT_FALSE(DDS_TopicBuiltinTopicDataTransform(nullptr, topic.get(), endpoint, nullptr));
    plugin->onEndpointDetached(endpoint);
}

TEST(TopicBuiltinTopicDataPluginRecord, ReturnedSamplesGiveTheirTopicDataBack) {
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
    // The property's text "32" has been parsed into the number that sizes the topic data.
    EXPECT_EQ(pool->topicDataMaximumLength, 32);
    ASSERT_NE(pool->topicDataPool, nullptr);

    auto *sample = static_cast<TopicData *>(plugin->getSample(endpoint, nullptr));
    ASSERT_NE(sample, nullptr);
    // The buffer is borrowed and lent by hand, without the transform. The loan has length 0 and
    // room for 32, so returning the sample has to recognise a loan even when the sequence holds no
    // octets.
    auto *lent = static_cast<DDS_Octet *>(REDAFastBufferPool_getBuffer(pool->topicDataPool));
    ASSERT_TRUE(DDS_OctetSeq_loan_contiguous(&sample->topic_data.value, lent, 0, 32));
    plugin->returnSample(endpoint, sample, nullptr);
    EXPECT_EQ(REDAFastBufferPool_getOutstandingBufferCount(pool->topicDataPool), 0);

    plugin->onEndpointDetached(endpoint);
    std::string bad = "x";
    // The info still points to the property list and the list to this entry, so changing the value
    // here is enough for the next attach to see it.
    entry.value = bad.data();
    qolvtest::LogCapture log;
    // "x" is not a number, so the attach fails as a whole and gives null. There is no endpoint to
    // detach afterwards, and the participant data stays usable for its own detach.
    EXPECT_EQ(plugin->onEndpointAttached(participant, &info, 1, nullptr), nullptr);
    EXPECT_TRUE(log.contains("topicDataMaximumLength"));
    plugin->onParticipantDetached(participant);
    DDS_TopicBuiltinTopicDataPlugin_delete(plugin);
}

}  // namespace
