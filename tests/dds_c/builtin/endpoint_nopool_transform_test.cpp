// Publication and subscription discovery data converted without pools,
// both ways, on core records: buffers sized to the data, releases that
// leave nothing allocated, and the samples the core cannot take.
#include <cstring>
#include <string>
#include <vector>

#include "dds_c/dds_c_builtin_nopool_transforms.h"
#include "dds_c/dds_c_string.h"
#include "dds_c/dds_c_typecode.h"
#include "dds_c/dds_c_typeobject.h"
#include "qolvcore/disc_builtin.h"
#include "test_support.h"

namespace {

// Converts discovery data between core records and samples with the NoPool functions, and checks
// both the values and the memory left behind. CoreRecord plays the core's side with buffers of its
// own, while Publication and Subscription hold the samples. A forward transform fills a sample and
// a reverse transform fills a record; each has its own release function, called before the
// wrappers' destructors finalize the samples. HeapCheck objects span these steps, and in some
// tests a warm-up transform runs first so that shared records made once are not counted.
void fillLocators(PRESLocatorQosPolicy *list, int32_t count) {
    list->count = count;
    for (int32_t i = 0; i < count; ++i) {
        list->locator[i] = PRESLocator{};
        list->locator[i].kind = 1;
        list->locator[i].port = 7400u + static_cast<uint32_t>(i);
        list->locator[i].address[15] = static_cast<uint8_t>(i + 1);
    }
}

// A core record with its own name buffers, as the core hands one over.
template <class Parameters, class DiscoveryData>
struct CoreRecord {
    // The constructor stores pointers to the record's own members, so a copied or moved record
    // would still point into the one it came from; the tests build each record in place.
    Parameters parameters{};
    DiscoveryData data{};
    char topicName[DISC_ENTITY_NAME_MAX_LENGTH + 1] = "Square";
    char typeName[DISC_ENTITY_NAME_MAX_LENGTH + 1] = "ShapeType";
    std::vector<uint8_t> userData = std::vector<uint8_t>(5, 0xab);
    std::string name;
    DISCProperty property{const_cast<char *>("p.name"), const_cast<char *>("p.value"), 1};
    CoreRecord() {
        data.participantGuid = {0x01020304u, 5, 6, 0x1c1};
        data.guid = {0x01020304u, 5, 6, 0x107};
        data.parameters = &parameters;
        parameters.topicName = topicName;
        parameters.typeName = typeName;
        parameters.userData = userData.data();
        parameters.userDataLength = static_cast<int32_t>(userData.size());
        parameters.property = &property;
        parameters.propertyCount = 1;
        parameters.reliability.kind = PRES_RELIABLE_RELIABILITY_QOS;
        // The trailing comma counts: "a,b," has length 4 and stands for three names, the last of
        // them empty.
        std::strcpy(parameters.partition, "a,b,");
        parameters.partitionLength = 4;
    }
    // Stores a pointer into the string's buffer, so a later call replaces both. Until the first
    // call parameters.name is null, which stands for an endpoint without a name.
    void setName(size_t length) {
        name.assign(length, 'n');
        parameters.name = name.data();
    }
};
using PublicationRecord = CoreRecord<DISCPublicationParameters, DISCPublicationDiscoveryData>;
using SubscriptionRecord = CoreRecord<DISCSubscriptionParameters, DISCSubscriptionDiscoveryData>;

struct Publication {
    DDS_PublicationBuiltinTopicData value{};
    Publication() { DDS_PublicationBuiltinTopicData_initialize(&value); }
    ~Publication() { DDS_PublicationBuiltinTopicData_finalize(&value); }
};
struct Subscription {
    DDS_SubscriptionBuiltinTopicData value{};
    Subscription() { DDS_SubscriptionBuiltinTopicData_initialize(&value); }
    ~Subscription() { DDS_SubscriptionBuiltinTopicData_finalize(&value); }
};

// Copies the names into strings of their own, so the result can be compared without regard to the
// sample's lifetime.
std::vector<std::string> partitionOf(const DDS_PartitionQosPolicy &p) {
    std::vector<std::string> names;
    for (DDS_Long i = 0; i < DDS_StringSeq_get_length(&p.name); ++i) {
        names.emplace_back(*DDS_StringSeq_get_reference(&p.name, i));
    }
    return names;
}

// ---- Forward -------------------------------------------------------------------------------------

TEST(PublicationNoPoolTransform, AWriterWithAllItsLocatorsTransformsAndLeavesNothingBehind) {
    // The first transform of a type code makes the factory's shared
    // records; count only what follows.
    DDS_StructMemberSeq members = DDS_SEQUENCE_INITIALIZER;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCode *tc = DDS_TypeCodeFactory_create_struct_tc(DDS_TypeCodeFactory_get_instance(), "Shape", &members, &ex);
    ASSERT_NE(tc, nullptr);
    {
        // This first transform runs outside the heap check, with its buffers released at once, so
        // that what the factory keeps for good is already there when counting starts.
        PublicationRecord warm;
        Publication sample;
        ASSERT_TRUE(DDS_PublicationBuiltinTopicDataTransform_NoPool(&sample.value, &warm.data, nullptr));
        DDS_PublicationBuiltinTopicDataTransform_NoPool_free_allocated_buffers(&sample.value);
    }
    {
        // Declared first in its block and therefore destroyed last, so what the record and the
        // sample free in their destructors still falls within its span.
        qolvtest::HeapCheck heap;
        PublicationRecord record;
        // The record only borrows the type code; the test keeps it and deletes it after the block,
        // when neither record nor sample is left.
        record.parameters.typeCode = tc;
        fillLocators(&record.parameters.unicastLocators, DISC_ENDPOINT_UNICAST_LOCATOR_MAX);
        // 255 characters is the longest name the transform takes; the next test shows 256 being
        // refused.
        record.setName(255);
        Publication sample;
        ASSERT_TRUE(DDS_PublicationBuiltinTopicDataTransform_NoPool(&sample.value, &record.data, nullptr));
        EXPECT_STREQ(sample.value.topic_name, "Square");
        EXPECT_EQ(DDS_LocatorSeq_get_length(&sample.value.unicast_locators), DISC_ENDPOINT_UNICAST_LOCATOR_MAX);
        // Index 15 is the sixteenth locator; fillLocators gave it port 7400 + 15 = 7415, so the
        // order survived as well as the count.
        EXPECT_EQ(DDS_LocatorSeq_get_reference(&sample.value.unicast_locators, 15)->port, 7415u);
        EXPECT_EQ(DDS_OctetSeq_get_length(&sample.value.user_data.value), 5);
        EXPECT_EQ(partitionOf(sample.value.partition), (std::vector<std::string>{"a", "b", ""}));
        EXPECT_NE(sample.value.type_code, nullptr);
        EXPECT_EQ(std::string(sample.value.publication_name.name), std::string(255, 'n'));
        DDS_PublicationBuiltinTopicDataTransform_NoPool_free_allocated_buffers(&sample.value);
        // The release sets the pointer to null, so the finalize in the sample's destructor does
        // not meet a type code that is already gone.
        EXPECT_EQ(sample.value.type_code, nullptr);
    }
    DDS_TypeCodeFactory_delete_tc(DDS_TypeCodeFactory_get_instance(), tc, &ex);
}

TEST(SubscriptionNoPoolTransform, NamesOfMoreThan255CharactersAreRefusedBothWays) {
    qolvtest::LogCapture log;
    // The two lengths lie on either side of the limit: 255 must pass and 256 must fail, first from
    // record to sample and then from sample to record.
    for (size_t length : {255u, 256u}) {
        SubscriptionRecord record;
        record.setName(length);
        Subscription sample;
        EXPECT_EQ(DDS_SubscriptionBuiltinTopicDataTransform_NoPool(&sample.value, &record.data, nullptr) != 0,
                  length == 255)
            << length;
        // Also called after the refused transform of 256 characters, so the release has to cope
        // with a sample that was filled only in part.
        DDS_SubscriptionBuiltinTopicDataTransform_NoPool_free_allocated_buffers(&sample.value);

        Subscription remote;
        ASSERT_TRUE(DDS_String_replace(&remote.value.subscription_name.name, std::string(length, 'r').c_str()));
        SubscriptionRecord into;
        EXPECT_EQ(DDS_SubscriptionBuiltinTopicDataReverseTransform_NoPool(&remote.value, &into.data, nullptr) != 0,
                  length == 255)
            << length;
        // The name is read only when the reverse transform succeeded, since a refused one gives no
        // text to compare.
        if (length == 255) {
            EXPECT_EQ(std::string(into.parameters.name), std::string(255, 'r'));
        }
        DDS_SubscriptionBuiltinTopicDataReverseTransform_NoPool_free_allocated_buffers(&into.data);
    }
    EXPECT_TRUE(log.contains("subscription name exceeds max length"));
}

TEST(SubscriptionNoPoolTransform, AReaderWithAFilterTransformsAndReleasesEverything) {
    Subscription warm;
    SubscriptionRecord warmRecord;
    ASSERT_TRUE(DDS_SubscriptionBuiltinTopicDataTransform_NoPool(&warm.value, &warmRecord.data, nullptr));
    DDS_SubscriptionBuiltinTopicDataTransform_NoPool_free_allocated_buffers(&warm.value);
    // Counting starts after the warm-up sample is built and its transform buffers are released;
    // the warm-up objects outlive the check and so do not change the count.
    qolvtest::HeapCheck heap;
    {
        SubscriptionRecord record;
        // The length 34 is given because the text contains zero bytes, and a plain C string would
        // end at the first one. With their terminators the parts take 9, 7, 7, 7 and 4 bytes,
        // which gives the offsets 0, 9, 16, 23 and 30 used below.
        std::string texts("Filtered\0Square\0DDSSQL\0x > %0\0a\0b\0", 34);
        DISCContentFilterProperty &f = record.parameters.contentFilter;
        f.contentFilterTopicName = texts.data();
        f.relatedTopicName = texts.data() + 9;
        f.filterClassName = texts.data() + 16;
        f.filterExpression = texts.data() + 23;
        // The parameters lie one behind the other, each with its own terminator, and only the
        // count tells where they end: two of them, "a" and "b".
        f.expressionParameters = texts.data() + 30;
        f.expressionParameterCount = 2;
        f.totalLength = static_cast<uint32_t>(texts.size());
        fillLocators(&record.parameters.multicastLocators, 2);
        Subscription sample;
        ASSERT_TRUE(DDS_SubscriptionBuiltinTopicDataTransform_NoPool(&sample.value, &record.data, nullptr));
        EXPECT_STREQ(sample.value.content_filter_property.filter_expression, "x > %0");
        ASSERT_EQ(DDS_StringSeq_get_length(&sample.value.content_filter_property.expression_parameters), 2);
        EXPECT_STREQ(*DDS_StringSeq_get_reference(&sample.value.content_filter_property.expression_parameters, 1), "b");
        EXPECT_EQ(DDS_LocatorSeq_get_length(&sample.value.multicast_locators), 2);
        DDS_SubscriptionBuiltinTopicDataTransform_NoPool_free_allocated_buffers(&sample.value);
    }
    // Checked after the inner block, when sample, record and the filter texts have been destroyed
    // and nothing of theirs may be left.
    EXPECT_EQ(heap.liveBlocksDelta(), 0);
}

// ---- Reverse -------------------------------------------------------------------------------------

TEST(PublicationNoPoolTransform, UnicastLocatorsDecideTheNoOwnLocatorsFlag) {
    qolvtest::HeapCheck heap;
    for (DDS_Long count : {0, 1}) {
        Publication sample;
        ASSERT_TRUE(DDS_LocatorSeq_ensure_length(&sample.value.unicast_locators, count, count));
        PublicationRecord record;
        // The flag starts at the opposite of the expected value, so the transform must write it in
        // both cases: with no locators it goes from 0 to 1, with one locator from 1 to 0.
        record.parameters.noOwnLocators = count == 0 ? 0 : 1;
        ASSERT_TRUE(DDS_PublicationBuiltinTopicDataReverseTransform_NoPool(&sample.value, &record.data));
        EXPECT_EQ(record.parameters.noOwnLocators, count == 0 ? 1 : 0) << count;
        EXPECT_EQ(record.parameters.unicastLocators.count, count);
        DDS_PublicationBuiltinTopicDataReverseTransform_NoPool_free_allocated_buffers(&record.data);
    }
}

TEST(PublicationNoPoolTransform, ASampleRoundTripsThroughTheCoreRecord) {
    qolvtest::HeapCheck heap;
    Publication sample;
    ASSERT_TRUE(DDS_String_replace(&sample.value.topic_name, "Orders"));
    ASSERT_TRUE(DDS_String_replace(&sample.value.publication_name.name, "writer"));
    ASSERT_TRUE(DDS_StringSeq_ensure_length(&sample.value.partition.name, 2, 2));
    // The element's address is passed because DDS_String_replace puts the new string into the
    // sequence's own slot, where finalizing the sample will free it.
    DDS_String_replace(DDS_StringSeq_get_reference(&sample.value.partition.name, 0), "x");
    DDS_String_replace(DDS_StringSeq_get_reference(&sample.value.partition.name, 1), "y");
    ASSERT_TRUE(DDS_PropertySeq_ensure_length(&sample.value.property.value, 1, 1));
    DDS_Property_t *property = DDS_PropertySeq_get_reference(&sample.value.property.value, 0);
    DDS_String_replace(&property->name, "k");
    DDS_String_replace(&property->value, "v");
    sample.value.ownership_strength.value = 9;
    // The fresh record already says "Square" and "a,b,", so finding "Orders" and "x,y" afterwards
    // proves that the reverse transform overwrote both.
    PublicationRecord record;
    ASSERT_TRUE(DDS_PublicationBuiltinTopicDataReverseTransform_NoPool(&sample.value, &record.data));
    EXPECT_STREQ(record.parameters.topicName, "Orders");
    EXPECT_STREQ(record.parameters.partition, "x,y");
    ASSERT_EQ(record.parameters.propertyCount, 1);
    EXPECT_STREQ(record.parameters.property[0].name, "k");
    EXPECT_STREQ(record.parameters.name, "writer");
    EXPECT_EQ(record.parameters.ownershipStrength, 9);

    Publication back;
    // Reads the record just written, so it must run before the reverse release below takes that
    // record's buffers away.
    ASSERT_TRUE(DDS_PublicationBuiltinTopicDataTransform_NoPool(&back.value, &record.data, nullptr));
    EXPECT_STREQ(back.value.topic_name, "Orders");
    EXPECT_EQ(partitionOf(back.value.partition), (std::vector<std::string>{"x", "y"}));
    EXPECT_STREQ(back.value.publication_name.name, "writer");
    DDS_PublicationBuiltinTopicDataTransform_NoPool_free_allocated_buffers(&back.value);
    // The two directions allocate on different sides: the forward release frees what hangs on the
    // sample, this one what hangs on the record.
    DDS_PublicationBuiltinTopicDataReverseTransform_NoPool_free_allocated_buffers(&record.data);
}

TEST(SubscriptionNoPoolTransform, SamplesTheCoreCannotTakeAreRefusedWithNothingLeft) {
    qolvtest::HeapCheck heap;
    qolvtest::LogCapture log;
    struct Case {
        const char *what;
        void (*prepare)(DDS_SubscriptionBuiltinTopicData *);
        const char *message;
    } cases[] = {
        {"type object",
         [](DDS_SubscriptionBuiltinTopicData *s) {
             // The name gives the transform something to copy besides the type object, so the
             // check below that the record's name is null also covers a name copied before the
             // refusal.
             ASSERT_TRUE(DDS_String_replace(&s->subscription_name.name, "named"));
             s->type = DDS_TypeObject_create_from_typecode(DDS_String_get_typecode());
         },
         "type object not supported in discovery plugins"},
        {"17 unicast locators",
         [](DDS_SubscriptionBuiltinTopicData *s) {
             // One more than the 16 locators that the writer test gets through, hence the smallest
             // count to be refused.
             ASSERT_TRUE(DDS_LocatorSeq_ensure_length(&s->unicast_locators, 17, 17));
         },
         "unicast locator"},
        {"related topic alone",
         [](DDS_SubscriptionBuiltinTopicData *s) {
             // A filter is refused when it is only half given: the related topic name is set while
             // content_filter_topic_name stays null.
             ASSERT_TRUE(DDS_String_replace(&s->content_filter_property.related_topic_name, "Square"));
         },
         "NULL content_filter_topic_name"},
    };
    for (const Case &c : cases) {
        Subscription sample;
        c.prepare(&sample.value);
        SubscriptionRecord record;
        // Emptied for each case, so that a message from an earlier case cannot satisfy the check
        // of a later one.
        log.clear();
        // No release call follows: a refused reverse transform must itself give back what it
        // allocated, which the null pointers below and the heap check test.
        EXPECT_FALSE(DDS_SubscriptionBuiltinTopicDataReverseTransform_NoPool(&sample.value, &record.data, nullptr))
            << c.what;
        EXPECT_TRUE(log.contains(c.message)) << c.what;
        EXPECT_EQ(record.parameters.typeCode, nullptr) << c.what;
        EXPECT_EQ(record.parameters.name, nullptr) << c.what;
    }
}

}  // namespace
