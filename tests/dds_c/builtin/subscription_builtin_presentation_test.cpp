// A subscription sample filled from the core's record of a reader: the
// reader's own members, its content filter (strings and parameters held
// within the filter's total length), its locators and its name.
#include <cstring>
#include <string>

#include "builtin_topic_sample.h"
#include "dds_c/dds_c_subscription_builtin_topic_data.h"
#include "qolvcore/disc_builtin.h"
#include "test_support.h"

namespace {

using builtintopictest::SubscriptionSample;

// A core reader record with its own storage.
struct ReaderRecord {
    DISCSubscriptionParameters parameters{};
    std::string filterStrings;
    std::string name = "reader";

    // The record points into its own members: parameters.name into name, and after setFilter the
    // filter into filterStrings. A copy would keep pointers to the original, so tests build a
    // record in place and pass it by reference. Members not set here stay zero or null.
    ReaderRecord() {
        parameters.subscriberObjectId = 0x109;
        parameters.receiveQueueSize = 6;
        parameters.reliability.kind = PRES_RELIABLE_RELIABILITY_QOS;
        parameters.expectsInlineQos = 1;
        parameters.typeConsistency.kind = 1;
        parameters.typeConsistency.ignoreMemberNames = 1;
        parameters.name = name.data();
    }
    // A count past the list's capacity claims more locators than it holds:
    // only those that fit are filled.
    void setLocators(PRESLocatorQosPolicy *list, int32_t count) {
        list->count = count;
        const int32_t filled = count < PRES_LOCATOR_LIST_MAX ? count : PRES_LOCATOR_LIST_MAX;
        for (int32_t i = 0; i < filled; ++i) {
            list->locator[i] = PRESLocator{};
            list->locator[i].kind = 1;
            list->locator[i].port = 7400u + static_cast<uint32_t>(i);
        }
    }
    // The four strings, then the parameters, end to end in one buffer.
    void setFilter(int32_t parameterCount, uint32_t totalLength) {
        using namespace std::string_literals;
        // The s suffix keeps the embedded null characters; a plain literal would stop at the first
        // one. With their terminators the strings take 4, 7, 7 and 7 octets, so they start at 0,
        // 4, 11 and 18 and the parameters at 25. Changing a string means changing the offsets
        // below.
        filterStrings = "cft\0Shapes\0DDSSQL\0x > %0\0"s;
        for (int32_t i = 0; i < parameterCount; ++i) filterStrings += std::to_string(i) + '\0';
        // Taken after the last append, since growing the string may move its storage.
        char *base = filterStrings.data();
        DISCContentFilterProperty &f = parameters.contentFilter;
        f.contentFilterTopicName = base;
        f.relatedTopicName = base + 4;
        f.filterClassName = base + 11;
        f.filterExpression = base + 18;
        f.expressionParameters = base + 25;
        f.expressionParameterCount = parameterCount;
        f.totalLength = totalLength;
    }
};

DDS_ReturnCode_t fill(SubscriptionSample &sample, const ReaderRecord &record) {
    return DDS_SubscriptionBuiltinTopicData_copy_from_presentation_propertyI(sample.get(), &record.parameters);
}

TEST(SubscriptionBuiltinTopicDataFromCore, ReaderMembersAndNameAreCopied) {
    ReaderRecord record;
    record.setLocators(&record.parameters.unicastLocators, 2);
    record.setLocators(&record.parameters.multicastLocators, 16);
    SubscriptionSample sample;
    ASSERT_EQ(fill(sample, record), DDS_RETCODE_OK);
    EXPECT_EQ(sample->receive_queue_size, 6);
    EXPECT_TRUE(sample->expects_inline_qos);
    EXPECT_EQ(sample->type_consistency.kind, DDS_ALLOW_TYPE_COERCION);
    EXPECT_TRUE(sample->type_consistency.ignore_member_names);
    EXPECT_EQ(DDS_BuiltinTopicKey_get_object_idI(&sample->subscriber_key), 0x109u);
    EXPECT_STREQ(sample->subscription_name.name, "reader");
    EXPECT_EQ(sample->subscription_name.role_name, nullptr);
    EXPECT_EQ(DDS_LocatorSeq_get_length(&sample->unicast_locators), 2);
    EXPECT_EQ(DDS_LocatorSeq_get_length(&sample->multicast_locators), 16);
    EXPECT_EQ(sample->content_filter_property.filter_expression, nullptr);
    EXPECT_EQ(sample->type, nullptr);

    // A reader without unicast locators of its own leaves the sample's.
    record.setLocators(&record.parameters.unicastLocators, 5);
    // The sample still holds two locators from the first fill and the record now claims five, so a
    // length of two shows that the list was neither copied nor emptied.
    record.parameters.noOwnLocators = 1;
    ASSERT_EQ(fill(sample, record), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_LocatorSeq_get_length(&sample->unicast_locators), 2);

    // One more than the 16 accepted above. The count alone is out of range, as setLocators stops
    // writing at the array's end. noOwnLocators is still set, yet it does not spare the multicast
    // list from the check.
    record.setLocators(&record.parameters.multicastLocators, 17);
    qolvtest::LogCapture log;
    EXPECT_EQ(fill(sample, record), DDS_RETCODE_ERROR);
    EXPECT_TRUE(log.contains("multicast_locator"));
    EXPECT_EQ(DDS_SubscriptionBuiltinTopicData_copy_from_presentation_propertyI(nullptr, &record.parameters),
              DDS_RETCODE_BAD_PARAMETER);
}

TEST(SubscriptionBuiltinTopicDataFromCore, ContentFilterStaysWithinItsTotalLength) {
    struct Case {
        int32_t parameters;
        int32_t lengthCut;  // octets taken off the exact total
        DDS_ReturnCode_t expected;
    };
    // Three parameters make 25 + 3 * 2 = 31 octets; cutting one leaves the terminator of "2"
    // outside, which must fail. A cut of -4 declares 29 octets for 25, and the spare length is
    // accepted.
    const Case cases[] = {{0, 0, DDS_RETCODE_OK},
                          {3, 0, DDS_RETCODE_OK},
                          {100, 0, DDS_RETCODE_OK},
                          {3, 1, DDS_RETCODE_ERROR},
                          {0, -4, DDS_RETCODE_OK}};
    for (const Case &c : cases) {
        ReaderRecord record;
        record.setFilter(c.parameters, 0);
        // The size is known once setFilter has built the buffer, hence the 0 passed first. size()
        // is unsigned, so subtracting -4 wraps around and adds four: 25 becomes 29.
        record.parameters.contentFilter.totalLength = static_cast<uint32_t>(record.filterStrings.size() - c.lengthCut);
        SubscriptionSample sample;
        qolvtest::LogCapture log;
        ASSERT_EQ(fill(sample, record), c.expected) << c.parameters << " cut " << c.lengthCut;
        if (c.expected != DDS_RETCODE_OK) {
            EXPECT_TRUE(log.contains("content_filter_property"));
            continue;
        }
        const DDS_ContentFilterProperty_t &f = sample->content_filter_property;
        EXPECT_STREQ(f.content_filter_topic_name, "cft");
        EXPECT_STREQ(f.related_topic_name, "Shapes");
        EXPECT_STREQ(f.filter_class_name, "DDSSQL");
        EXPECT_STREQ(f.filter_expression, "x > %0");
        ASSERT_EQ(DDS_StringSeq_get_length(&f.expression_parameters), c.parameters);
        // Parameter i is the text of i, so the last one, "99" of 100, shows that the walk over the
        // strings kept in step. The guard avoids index -1 when there are none.
        if (c.parameters > 0) {
            EXPECT_STREQ(*DDS_StringSeq_get_reference(&f.expression_parameters, c.parameters - 1),
                         std::to_string(c.parameters - 1).c_str());
        }
    }
}

}  // namespace
