// The subscription built-in reader's pools, pooled transform and plug-in:
// reader records within the limits transform into samples borrowing pool
// buffers, those past them fail, and every loan goes back when the sample
// does.
#include <cstring>
#include <string>
#include <vector>

#include "builtin_topic_sample.h"
#include "dds_c/dds_c_logger.h"
#include "dds_c/dds_c_string.h"
#include "dds_c/dds_c_subscription_builtin_topic_data.h"
#include "qolvcore/disc_builtin.h"
#include "qolvcore/pres_type_plugin.h"
#include "qolvcore/reda_pool.h"
#include "test_support.h"

namespace {

using builtintopictest::SubscriptionData;
using builtintopictest::SubscriptionSample;
using Pool = DDS_SubscriptionBuiltinTopicDataPool;
using Props = std::vector<std::pair<std::string, std::string>>;

// A core reader record with its own storage.
struct Record {
    DISCSubscriptionParameters parameters{};
    DISCSubscriptionDiscoveryData data{};
    std::vector<uint8_t> userData;
    std::vector<int16_t> representation;
    std::string topicName = "Square";
    std::string typeName = "ShapeType";
    std::string name;
    std::string filterTexts;

    // data points at parameters, and parameters points into this record's strings and vectors, so
    // a Record must stay in place and not be copied. The reader's guid ends in 0x107 and its
    // subscriber's object id is 0x109, two values that a later test looks for in two different
    // keys.
    Record() {
        data.participantGuid = {0x01020304u, 5, 6, 0x1c1};
        data.guid = {0x01020304u, 5, 6, 0x107};
        data.parameters = &parameters;
        parameters.topicName = topicName.data();
        parameters.typeName = typeName.data();
        parameters.subscriberObjectId = 0x109;
        parameters.receiveQueueSize = 4;
        parameters.reliability.kind = PRES_RELIABLE_RELIABILITY_QOS;
    }
    void setUserData(size_t length) {
        userData.assign(length, 0xab);
        // The pointer is taken after assign, which may move the storage; the setters below keep
        // the same order.
        parameters.userData = userData.data();
        parameters.userDataLength = static_cast<int32_t>(length);
    }
    void setRepresentation(std::vector<int16_t> ids) {
        representation = std::move(ids);
        parameters.dataRepresentation = representation.data();
        parameters.dataRepresentationCount = static_cast<int32_t>(representation.size());
    }
    void setName(size_t length) {
        name.assign(length, 'n');
        parameters.name = name.data();
    }
    void setPartition(const char *text) {
        // strcpy writes into a fixed array, so the text must fit with its terminator. The stored
        // length leaves the terminator out: "a,b" gives 3.
        std::strcpy(parameters.partition, text);
        parameters.partitionLength = static_cast<uint32_t>(std::strlen(text));
    }
    static void fill(PRESLocatorQosPolicy *list, int32_t count) {
        list->count = count;
        // The claimed count is kept as given while writes stop at the array's end, so a count of
        // 17 can be tested without touching memory past it. Port and last address octet vary with
        // i: the third locator has port 7402 and ends in 3.
        for (int32_t i = 0; i < count && i < PRES_LOCATOR_LIST_MAX; ++i) {
            list->locator[i] = PRESLocator{};
            list->locator[i].kind = 1;
            list->locator[i].port = 7400u + static_cast<uint32_t>(i);
            list->locator[i].address[15] = static_cast<uint8_t>(i + 1);
        }
    }
    void setLocators(int32_t unicast, int32_t multicast) {
        fill(&parameters.unicastLocators, unicast);
        fill(&parameters.multicastLocators, multicast);
    }
    // A filter "Filtered" on "Square" with count parameters "p0", "p1", ...
    void setFilter(int count) {
        const char *strings[] = {"Filtered", "Square", "DDSSQL", "x > %0"};
        filterTexts.clear();
        // With their terminators the four strings take 9, 7, 7 and 7 octets, which gives the
        // offsets 9, 16 and 23 below and puts the parameters at 30.
        for (const char *s : strings) filterTexts.append(s).push_back('\0');
        const size_t parametersAt = filterTexts.size();
        for (int i = 0; i < count; ++i) filterTexts.append("p" + std::to_string(i)).push_back('\0');
        DISCContentFilterProperty &f = parameters.contentFilter;
        char *base = filterTexts.data();
        f.contentFilterTopicName = base;
        f.relatedTopicName = base + 9;
        f.filterClassName = base + 16;
        f.filterExpression = base + 23;
        f.expressionParameters = count > 0 ? base + parametersAt : nullptr;
        f.expressionParameterCount = count;
        // The exact length, terminators included. 100 parameters give 30 + 10 * 3 + 90 * 4 = 420
        // octets, and "p100" adds five for 425. Both are well under the 1024 of kLimits, so the
        // case of 101 parameters fails on its count and not on its length.
        f.totalLength = static_cast<uint32_t>(filterTexts.size());
    }
};

// The plug-in attached to one reader endpoint with the given properties.
struct Attached {
    PRESTypePlugin *plugin = DDS_SubscriptionBuiltinTopicDataPlugin_new();
    PRESTypePluginParticipantData participant = nullptr;
    PRESTypePluginEndpointData endpoint = nullptr;
    std::vector<std::string> texts;
    std::vector<PRESProperty> list;
    PRESSequenceProperty properties{};

    explicit Attached(const Props &props) {
        // The properties hold raw pointers into these strings. Without the reservation the growing
        // vector would move its strings, and short ones usually keep their characters inside the
        // string object, so earlier pointers would dangle. Two texts go in per property, hence
        // twice the size.
        texts.reserve(2 * props.size());
        for (const auto &[n, v] : props) {
            texts.push_back(n);
            char *namePointer = texts.back().data();
            texts.push_back(v);
            list.push_back({namePointer, texts.back().data(), 0});
        }
        properties = {static_cast<uint32_t>(list.size()), static_cast<uint32_t>(list.size()), list.data(), nullptr, 0};
        participant = plugin->onParticipantAttached(nullptr, nullptr, 1, nullptr, nullptr);
        PRESTypePluginEndpointInfo info{PRES_TYPEPLUGIN_ENDPOINT_READER, 1, 2, 8, plugin, &properties, 0, 1};
        // A refused property leaves endpoint null, and then pool() and outstanding() have no
        // record to read.
        endpoint = plugin->onEndpointAttached(participant, &info, 1, nullptr);
    }
    // Teardown runs in reverse order: endpoint, participant, then the plug-in, whose own functions
    // the first two steps call. There is no endpoint to detach when attachment was refused.
    ~Attached() {
        if (endpoint != nullptr) plugin->onEndpointDetached(endpoint);
        plugin->onParticipantDetached(participant);
        DDS_SubscriptionBuiltinTopicDataPlugin_delete(plugin);
    }
    // The plug-in's endpoint data is the pool record itself, so a cast is enough to reach it.
    Pool *pool() { return static_cast<Pool *>(endpoint); }
    // Sums the buffers now on loan. A pool the endpoint did not get is null and counts as 0. A
    // pool added to the record must be added to this list too, or its leaks go unnoticed.
    int outstanding() {
        Pool *p = pool();
        REDAFastBufferPool *pools[] = {p->userDataPool,
                                       p->groupDataPool,
                                       p->topicDataPool,
                                       p->partitionPointerPool,
                                       p->partitionPool,
                                       p->typeCodePool,
                                       p->propertyPool,
                                       p->dataTagPool,
                                       p->unicastLocatorsPool,
                                       p->multicastLocatorsPool,
                                       p->contentFilterTopicNamePool,
                                       p->expressionParametersPtrPool,
                                       p->subscriptionNamePool,
                                       p->dataRepresentationPool};
        int total = 0;
        for (REDAFastBufferPool *one : pools) {
            total += one != nullptr ? REDAFastBufferPool_getOutstandingBufferCount(one) : 0;
        }
        return total;
    }
};

// Small limits that a record can exceed by one. Locators, the subscription name and the number of
// filter parameters have no entry here, yet the cases below find them bounded at 16, 255 and 100.
const Props kLimits = {{"DiscBuiltinUserDataMaxLength", "8"},       {"DiscBuiltinTopicDataMaxLength", "8"},
                       {"DiscBuiltinTopicGroupDataMaxLength", "8"}, {"DiscBuiltinPartitionMaxLength", "16"},
                       {"DiscBuiltinMaxPartitions", "3"},           {"DiscBuiltinPropertyListMaxLength", "2"},
                       {"DiscBuiltinDataTagListMaxLength", "2"},    {"DiscBuiltinCFTPropertyMaxLength", "1024"}};

// limits chooses between kLimits and no properties at all, prepare shapes a record that starts
// from the defaults, and logged is text that must appear in the log, or null for no check.
struct PooledCase {
    const char *what;
    bool limits;
    void (*prepare)(Record &);
    bool transforms;
    const char *logged;
};

// Several limits come in pairs, the value that fits and the next one: 8 and 9 octets of user data,
// 255 and 256 name characters, 100 and 101 parameters. "a,b,c,d" is four partitions against a
// limit of three, although its seven characters fit in 16.
const PooledCase kPooledCases[] = {
    {"no limits: user data has no pool", false, [](Record &r) { r.setUserData(1); }, false, "NULL userDataPool"},
    {"no limits: a content filter has no pool", false, [](Record &r) { r.setFilter(1); }, false,
     "NULL contentFilterTopicNamePool"},
    {"no limits: 16 and 16 locators, a name and four representations", false,
     [](Record &r) {
         r.setLocators(16, 16);
         r.setName(12);
         r.setRepresentation({2, 1, 0, 3});
     },
     true, nullptr},
    {"user data of the limit", true, [](Record &r) { r.setUserData(8); }, true, nullptr},
    {"user data one past the limit", true, [](Record &r) { r.setUserData(9); }, false,
     "unmatched user data max length"},
    {"17 unicast locators", true, [](Record &r) { r.setLocators(17, 0); }, false,
     "unmatched unicast locators max length"},
    {"17 multicast locators", true, [](Record &r) { r.setLocators(0, 17); }, false,
     "unmatched multicastcast locators max length"},
    {"17 unicast locators of a reader that uses its participant's", true,
     [](Record &r) {
         // 17 unicast locators fail in an earlier row; with noOwnLocators set, the transform
         // passes over that list, count included.
         r.setLocators(17, 2);
         r.parameters.noOwnLocators = 1;
     },
     true, nullptr},
    {"a 255-character subscription name", true, [](Record &r) { r.setName(255); }, true, nullptr},
    {"a 256-character subscription name", true, [](Record &r) { r.setName(256); }, false,
     "subscription name exceeds max length"},
    {"more partitions than the limit", true, [](Record &r) { r.setPartition("a,b,c,d"); }, false,
     "unmatched partition max length"},
    {"100 filter parameters", true, [](Record &r) { r.setFilter(100); }, true, nullptr},
    {"101 filter parameters", true, [](Record &r) { r.setFilter(101); }, false,
     "unmatched expression parameters max length"},
    {"a filter longer than its buffer", true,
     [](Record &r) {
         // The real filter takes 420 octets and would fit, so the refusal comes from the declared
         // 1025 against the limit of 1024.
         r.setFilter(100);
         r.parameters.contentFilter.totalLength = 1025;
     },
     false, "unmatched content filter property max length"},
    {"a parameter running past the filter's length", true,
     [](Record &r) {
         // Three parameters make 30 + 9 = 39 octets. Declared as 38 they fit the buffer, but the
         // terminator of "p2" lies outside the declared length, so the log names the member
         // instead of the buffer limit of the row above.
         r.setFilter(3);
         r.parameters.contentFilter.totalLength -= 1;
     },
     false, "content_filter_property"},
};

TEST(SubscriptionBuiltinTopicDataTransform, PooledCasesGiveEveryBufferBack) {
    for (const PooledCase &c : kPooledCases) {
        SCOPED_TRACE(c.what);
        // Declared before the record and the sample, so it is destroyed after them and the pools
        // outlive the sample that borrows from them.
        Attached attached(c.limits ? kLimits : Props{});
        ASSERT_NE(attached.endpoint, nullptr);
        Record record;
        c.prepare(record);
        SubscriptionSample sample;
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_SubscriptionBuiltinTopicDataTransform(sample.get(), &record.data, attached.pool(), nullptr),
                  c.transforms ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE);
        if (c.logged != nullptr) {
            EXPECT_TRUE(log.contains(c.logged));
        }
        // This runs after failed transforms as well: one that stops partway must not leave buffers
        // on loan either.
        DDS_SubscriptionBuiltinTopicDataTransform_returnBuffers(sample.get(), attached.pool(), DDS_BOOLEAN_TRUE);
        EXPECT_EQ(attached.outstanding(), 0);
    }
}

// Every member the transform reads, set away from its default.
void fillFully(Record &record, DISCProperty *property) {
    // The values stay within kLimits, such as 4 octets of 8 and two partitions of three. The one
    // property serves as property list and data tag; the record keeps just its address, so the
    // caller must keep it and its strings alive through the transform.
    record.setUserData(4);
    record.setPartition("a,b");
    record.setLocators(2, 3);
    record.setName(5);
    record.setRepresentation({2, 1});
    record.setFilter(2);
    DISCSubscriptionParameters &p = record.parameters;
    p.property = property;
    p.propertyCount = 1;
    p.dataTag = property;
    p.dataTagCount = 1;
    p.durability.kind = 1;
    p.ownership.kind = 1;
    p.deadline = {3, 0};
    p.timeBasedFilter = {1, 0};
    p.disablePositiveAcks = 1;
    p.expectsInlineQos = 1;
    p.isIncompatible = 1;
    p.protocolVersion = 0x0205;
    p.vendorId = 0x0101;
    p.typeConsistency.kind = 1;
    p.trustInfo = {1, 2, 3, 4};
}

TEST(SubscriptionBuiltinTopicDataTransform, PooledSampleOfAFullRecordEqualsTheRecord) {
    Attached attached(kLimits);
    Record record;
    std::string key = "k";
    std::string value = "v";
    DISCProperty property{key.data(), value.data(), 1};
    fillFully(record, &property);
    SubscriptionSample pooled;
    ASSERT_TRUE(DDS_SubscriptionBuiltinTopicDataTransform(pooled.get(), &record.data, attached.pool(), nullptr));

    // The same reader through the allocating road, keys and names set as
    // the participant sets them.
    SubscriptionSample expected;
    ASSERT_EQ(DDS_SubscriptionBuiltinTopicData_copy_from_presentation_propertyI(expected.get(), &record.parameters),
              DDS_RETCODE_OK);
    // The allocating road sees the parameters alone, and the guids sit in the discovery data
    // around them, so the keys are taken from the pooled sample. The comparison therefore proves
    // nothing about the keys; their object ids are checked separately.
    expected->key = pooled->key;
    expected->participant_key = pooled->participant_key;
    // Checked before the next line overwrites the key that the allocating road filled.
    EXPECT_EQ(DDS_BuiltinTopicKey_get_object_idI(&expected->subscriber_key), 0x109u);
    expected->subscriber_key = pooled->subscriber_key;
    // Copying the characters keeps the buffer the sample already owns; assigning a pointer would
    // lose it.
    std::strcpy(expected->topic_name, "Square");
    std::strcpy(expected->type_name, "ShapeType");
    EXPECT_TRUE(DDS_SubscriptionBuiltinTopicData_equals(pooled.get(), expected.get()));
    EXPECT_EQ(DDS_BuiltinTopicKey_get_object_idI(&pooled->key), 0x107u);
    EXPECT_EQ(DDS_BuiltinTopicKey_get_object_idI(&pooled->subscriber_key), 0x109u);
    ASSERT_EQ(DDS_StringSeq_get_length(&pooled->partition.name), 2);
    EXPECT_STREQ(pooled->content_filter_property.filter_expression, "x > %0");
    ASSERT_EQ(DDS_StringSeq_get_length(&pooled->content_filter_property.expression_parameters), 2);
    EXPECT_STREQ(DDS_StringSeq_get(&pooled->content_filter_property.expression_parameters, 1), "p1");
    EXPECT_EQ(DDS_LocatorSeq_get_length(&pooled->multicast_locators), 3);
    EXPECT_EQ(pooled->receive_queue_size, 4);
    EXPECT_EQ(pooled->rtps_protocol_version.major, 2);

    DDS_SubscriptionBuiltinTopicDataTransform_returnBuffers(pooled.get(), attached.pool(), DDS_BOOLEAN_TRUE);
    EXPECT_EQ(attached.outstanding(), 0);
    // The pointers are cleared along with the loans, so later cleanup of the sample cannot reach a
    // buffer that is back in its pool.
    EXPECT_EQ(pooled->subscription_name.name, nullptr);
    EXPECT_EQ(pooled->content_filter_property.content_filter_topic_name, nullptr);
}

TEST(SubscriptionBuiltinTopicDataTransform, SixRepresentationsKeepFourAfterOneWarning) {
    Attached attached(kLimits);
    Record record;
    record.setRepresentation({2, 1, 0, 3, 4, 5});
    SubscriptionSample sample;
    qolvtest::LogCapture log;
    QOLV_Config_Logger *logger = QOLV_Config_Logger_get_instance();
    // At error verbosity the warning would not be logged. The result is stored and the level set
    // back before the ASSERT below, because a failed ASSERT leaves the function and later tests
    // would run at the raised level.
    QOLV_Config_Logger_set_verbosity(logger, QOLV_CONFIG_LOG_VERBOSITY_WARNING);
    const bool transformed =
        DDS_SubscriptionBuiltinTopicDataTransform(sample.get(), &record.data, attached.pool(), nullptr) != 0;
    QOLV_Config_Logger_set_verbosity(logger, QOLV_CONFIG_LOG_VERBOSITY_ERROR);
    ASSERT_TRUE(transformed);
    EXPECT_EQ(log.count("DataRepresentation sequence contains 6 elements, only using the first 4"), 1u);
    ASSERT_EQ(DDS_DataRepresentationIdSeq_get_length(&sample->representation.value), 4);
    // The first four ids of 2, 1, 0, 3, 4, 5 are kept in order, so index 3 holds 3.
    EXPECT_EQ(DDS_DataRepresentationIdSeq_get(&sample->representation.value, 3), 3);
    DDS_SubscriptionBuiltinTopicDataTransform_returnBuffers(sample.get(), attached.pool(), DDS_BOOLEAN_TRUE);
    EXPECT_EQ(attached.outstanding(), 0);
}

TEST(SubscriptionBuiltinTopicDataTransform, BorrowedNamesAreDroppedWhenTheLoansGoBack) {
    Attached attached(kLimits);
    Record record;
    SubscriptionData sample{};
    DDS_SubscriptionBuiltinTopicData_initialize(&sample);
    // The transform replaces these two pointers with the record's, so they are saved here and
    // freed by hand at the end.
    char *ownTopic = sample.topic_name;
    char *ownType = sample.type_name;
    ASSERT_TRUE(DDS_SubscriptionBuiltinTopicDataTransformI(&sample, &record.data, attached.pool(), DDS_BOOLEAN_FALSE));
    EXPECT_EQ(sample.topic_name, record.parameters.topicName);
    // The FALSE matches the one given to the transform: the names are borrowed from the record, so
    // they are dropped and not freed. Left in place, they would have finalize below free memory
    // that belongs to the record's strings.
    DDS_SubscriptionBuiltinTopicDataTransform_returnBuffers(&sample, attached.pool(), DDS_BOOLEAN_FALSE);
    EXPECT_EQ(sample.topic_name, nullptr);
    EXPECT_EQ(sample.type_name, nullptr);
    DDS_SubscriptionBuiltinTopicData_finalize(&sample);
    DDS_String_free(ownTopic);
    DDS_String_free(ownType);
    EXPECT_EQ(record.topicName, "Square");
}

TEST(SubscriptionBuiltinTopicDataTransform, AMissingPoolFailsBeforeTouchingTheSample) {
    Attached simple(Props{{"dds.builtin.discovery.is_simple_plugin", "true"}});
    ASSERT_NE(simple.endpoint, nullptr);
    Record record;
    // Both members need a pool that this endpoint lacks. The representation is the one reported,
    // and the comparison with fresh at the end shows that nothing was written before the failure.
    record.setRepresentation({2});
    record.setUserData(2);
    SubscriptionSample sample;
    SubscriptionSample fresh;
    qolvtest::LogCapture log;
    EXPECT_FALSE(DDS_SubscriptionBuiltinTopicDataTransform(sample.get(), &record.data, simple.pool(), nullptr));
    EXPECT_TRUE(log.contains("NULL dataRepresentationPool"));
    EXPECT_FALSE(DDS_SubscriptionBuiltinTopicDataTransform(sample.get(), &record.data, nullptr, nullptr));
    EXPECT_TRUE(log.contains("NULL pool record"));
    EXPECT_TRUE(DDS_SubscriptionBuiltinTopicData_equals(sample.get(), fresh.get()));
}

TEST(SubscriptionBuiltinTopicDataPlugin, EndpointPropertiesChooseThePools) {
    {
        Attached simple(Props{{"dds.builtin.discovery.is_simple_plugin", "true"}});
        ASSERT_NE(simple.endpoint, nullptr);
        // With this property the endpoint still attaches, but these pools are null, so a caller
        // cannot take a valid endpoint as a sign that the transform will work.
        EXPECT_FALSE(simple.pool()->usePools);
        EXPECT_EQ(simple.pool()->multicastLocatorsPool, nullptr);
        EXPECT_EQ(simple.pool()->subscriptionNamePool, nullptr);
    }
    {
        Attached limited(kLimits);
        ASSERT_NE(limited.endpoint, nullptr);
        EXPECT_EQ(limited.pool()->contentFilterPropertyMaximumSerializedLength, 1024);
        EXPECT_NE(limited.pool()->expressionParametersPtrPool, nullptr);
        EXPECT_EQ(limited.pool()->typeCodePool, nullptr);
        EXPECT_EQ(limited.pool()->typeObjectFactory, nullptr);
    }
    // logged stays null where the refusal alone is checked. A value that does not parse must
    // refuse the endpoint rather than fall back to a default.
    struct Refused {
        const char *name;
        const char *value;
        const char *logged;
    };
    const Refused refused[] = {
        {"dds.builtin.discovery.is_simple_plugin", "maybe", nullptr},
        {"DiscBuiltinUserDataMaxLength", "x", "userDataMaximumLength"},
        {"DiscBuiltinCFTPropertyMaxLength", "x", "contentFilterPropertyMaximumSerializedLength"}};
    for (const Refused &r : refused) {
        SCOPED_TRACE(r.name);
        qolvtest::LogCapture log;
        Attached attached(Props{{r.name, r.value}});
        EXPECT_EQ(attached.endpoint, nullptr);
        if (r.logged != nullptr) {
            EXPECT_TRUE(log.contains(r.logged));
        }
    }
}

TEST(SubscriptionBuiltinTopicDataPlugin, ReturningASampleGivesItsLoansBack) {
    Attached attached(kLimits);
    Record record;
    std::string key = "k";
    std::string value = "v";
    DISCProperty property{key.data(), value.data(), 0};
    fillFully(record, &property);
    void *sample = attached.plugin->getSample(attached.endpoint, nullptr);
    ASSERT_NE(sample, nullptr);
    ASSERT_TRUE(DDS_SubscriptionBuiltinTopicDataTransform(sample, &record.data, attached.pool(), nullptr));
    // Without this check the final 0 would also hold if nothing had been borrowed.
    EXPECT_GT(attached.outstanding(), 0);
    attached.plugin->returnSample(attached.endpoint, sample, nullptr);
    EXPECT_EQ(attached.outstanding(), 0);
}

TEST(SubscriptionBuiltinTopicDataPlugin, RecordCarriesTheLibraryWordsAndTheKeyAlone) {
    PRESTypePlugin *plugin = DDS_SubscriptionBuiltinTopicDataPlugin_new();
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->version, 0x561234u);
    EXPECT_EQ(plugin->languageKind, 2u);
    EXPECT_EQ(plugin->getKeyKind(), 2);
    EXPECT_EQ(plugin->typeCode, nullptr);
    EXPECT_STREQ(plugin->endpointTypeName, "DDS_SubscriptionBuiltinTopicData");
    // The two calls differ in the second argument alone, which accounts for the five octets
    // between 16 and 21.
    EXPECT_EQ(plugin->getSerializedKeyMaxSize(nullptr, 1, 0, 1), 21u);
    EXPECT_EQ(plugin->getSerializedKeyMaxSize(nullptr, 0, 0, 1), 16u);
    EXPECT_FALSE(plugin->serialize(nullptr, nullptr, nullptr, 1, 0, 1, nullptr));
    DDS_SubscriptionBuiltinTopicDataPlugin_delete(plugin);
    EXPECT_EQ(DDS_SubscriptionBuiltinTopicDataTypeSupport_register_type(nullptr, "x"), DDS_RETCODE_ERROR);
    EXPECT_EQ(DDS_SubscriptionBuiltinTopicDataTypeSupport_unregister_type(nullptr, "x"), DDS_RETCODE_ERROR);
}

}  // namespace
