// Topics of run-time types: creation and type registration, the C++
// objects of topics that C code made, what close deletes, content-filtered
// topics and the built-in names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../cpp_domain/exception_text.h"
#include "dds/dds.hpp"
#include "dds_c/dds_c.h"

namespace {

using dds::domain::DomainParticipant;
using namespace dds::core::xtypes;

using qolvtest::endsWith;
using qolvtest::textOf;

// Creates topics and content-filtered topics of run-time types from both C++ and C, then checks
// names, lookups and the effect of close on each layer. The C API serves as an independent
// witness: after a C++ call, the tests ask it whether the C object still exists. A lookup returns
// the live C++ object if there is one and otherwise wraps the C topic, so dropping a found object
// and closing it have different effects.
StructType pointType() {
    return StructType("Point",
                      {Member("x", zuv::core::xtypes::primitive_type<int32_t>()), Member("label", StringType(32))});
}

// The C lookup covers every kind of topic description, so it would also answer true for the name
// of a content-filtered topic. It returns null for an unknown name.
bool nativeTopicExists(const DomainParticipant &participant, const std::string &name) {
    return DDS_DomainParticipant_lookup_topicdescription(participant->native_participant(), name.c_str()) != nullptr;
}

TEST(Topic, ARunTimeTypeIsRegisteredUnderItsOwnNameForEveryTopicOfIt) {
    DomainParticipant participant(0);
    const StructType point = pointType();
    // Registered under another name before: the topic still uses its own.
    zuv::domain::register_type(participant, "Alias", point);

    dds::topic::Topic<DynamicData> first(participant, "Points", point);
    EXPECT_TRUE(participant->is_type_registered("Point"));
    EXPECT_EQ(first.name(), "Points");
    EXPECT_EQ(first.type_name(), "Point");
    // Asks the C topic as well, since a name kept only on the C++ side could differ from the one
    // the topic was created with.
    EXPECT_EQ(std::string(DDS_TopicDescription_get_type_name(first->native_topic_description())), "Point");
    EXPECT_TRUE(first.participant() == participant);

    // Registers the same type again under the same name, which has to succeed for a type to serve
    // more than one topic.
    dds::topic::Topic<DynamicData> second(participant, "MorePoints", point, participant.default_topic_qos());
    EXPECT_EQ(second.type_name(), "Point");
    EXPECT_EQ(second.inconsistent_topic_status().total_count(), 0);
    EXPECT_TRUE(second->enabled());

    first.close();
    // The participant is still open here, so it is the topic's own close that deleted the C topic.
    EXPECT_FALSE(nativeTopicExists(participant, "Points"));
    // The description values still answer after close; entity calls do not.
    EXPECT_EQ(first.name(), "Points");
    EXPECT_EQ(first.type_name(), "Point");
    EXPECT_THROW(first.qos(), dds::core::AlreadyClosedError);
    EXPECT_NO_THROW(first.close());
    participant.close();
    EXPECT_THROW(second.qos(), dds::core::AlreadyClosedError) << "the participant closes its topics";
}

TEST(Topic, AFoundTopicOfCCodeDetachesWhenDroppedAndIsDeletedByClose) {
    DomainParticipant participant(0);
    zuv::domain::register_type(participant, "Point", pointType());
    // The C call refers to the type by its registered name, so the registration above has to come
    // first.
    DDS_Topic *native = DDS_DomainParticipant_create_topic(participant->native_participant(), "CPoints", "Point",
                                                           &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(native, nullptr);

    {
        auto found = dds::topic::find<dds::topic::Topic<DynamicData>>(participant, "CPoints");
        ASSERT_FALSE(found == dds::core::null);
        // The same pointer shows that the lookup wrapped the existing C topic and did not create
        // another.
        EXPECT_EQ(found->native_topic(), native);
        EXPECT_TRUE(found->created_from_native());
        // A second lookup, of any kind, finds the same object.
        EXPECT_TRUE(dds::topic::AnyTopic(found) == dds::topic::find<dds::topic::AnyTopic>(participant, "CPoints"));
    }
    EXPECT_TRUE(nativeTopicExists(participant, "CPoints")) << "dropping a found topic leaves the C topic";

    // The earlier object is gone, so this lookup wraps the C topic afresh; being found twice does
    // not change who made it.
    auto again = dds::topic::find<dds::topic::Topic<DynamicData>>(participant, "CPoints");
    ASSERT_FALSE(again == dds::core::null);
    // Deletes the C topic, so native must not be used after this.
    again.close();
    EXPECT_FALSE(nativeTopicExists(participant, "CPoints")) << "an explicit close deletes it";

    // An unknown name gives a null reference and not an exception, for typed and untyped lookups
    // alike.
    EXPECT_TRUE(dds::topic::find<dds::topic::Topic<DynamicData>>(participant, "nothing") == dds::core::null);
    EXPECT_TRUE(dds::topic::find<dds::topic::AnyTopic>(participant, "nothing") == dds::core::null);
    participant.close();
}

TEST(Topic, AnUntypedLookupOfATopicOfAnotherTypePlugInIsRefused) {
    DomainParticipant participant(0);
    const char *stringType = DDS_StringTypeSupport_get_type_name();
    // Registers the C library's own string type, so Texts is a valid C topic whose data is not
    // DynamicData.
    ASSERT_EQ(DDS_StringTypeSupport_register_type(participant->native_participant(), stringType), DDS_RETCODE_OK);
    ASSERT_NE(DDS_DomainParticipant_create_topic(participant->native_participant(), "Texts", stringType,
                                                 &DDS_TOPIC_QOS_DEFAULT, nullptr, 0),
              nullptr);
    const std::string text = textOf<dds::core::UnsupportedError>(
        [&] { (void)dds::topic::find<dds::topic::AnyTopic>(participant, "Texts"); });
    // Checks only the end of the message, whose last character is a space. The brackets make that
    // space visible when the check fails.
    EXPECT_TRUE(endsWith(text, "Try a typed Topic<T> instead ")) << '[' << text << ']';
    participant.close();
}

TEST(ContentFilteredTopic, ItKeepsAndChangesItsExpressionAndParameters) {
    DomainParticipant participant(0);
    dds::topic::Topic<DynamicData> topic(participant, "Points", pointType());
    // The parameters replace %0 and %1 in order, so the filter reads x > 5 AND x < 10 and passes
    // the whole numbers 6 to 9.
    dds::topic::ContentFilteredTopic<DynamicData> filtered(topic, "BigPoints",
                                                           dds::topic::Filter("x > %0 AND x < %1", {"5", "10"}));
    EXPECT_EQ(filtered.name(), "BigPoints");
    EXPECT_EQ(filtered.type_name(), "Point");
    EXPECT_EQ(filtered.filter_expression(), "x > %0 AND x < %1");
    EXPECT_EQ(filtered.filter_parameters(), (std::vector<std::string>{"5", "10"}));
    // No filter name was given, so the SQL filter is the default.
    EXPECT_EQ(filtered.filter().name(), zuv::topic::sql_filter_name());
    EXPECT_TRUE(filtered.topic() == topic);

    // Changes the values alone: with the same expression, the filter now reads x > 1 AND x < 2.
    filtered.filter_parameters(std::vector<std::string>{"1", "2"});
    EXPECT_EQ(filtered.filter_parameters(), (std::vector<std::string>{"1", "2"}));
    // Replaces expression and parameters in one call, so the two do not disagree in between.
    filtered.filter(dds::topic::Filter("x = %0", {"7"}));
    EXPECT_EQ(filtered.filter_expression(), "x = %0");
    EXPECT_EQ(filtered.filter_parameters(), (std::vector<std::string>{"7"}));
    // An empty list leaves %0 without a value, so the change is refused.
    EXPECT_THROW(filtered.filter_parameters(std::vector<std::string>{}), dds::core::Exception)
        << "the expression names a parameter";

    // A description reference shares the object; a lookup finds it.
    dds::topic::TopicDescription<DynamicData> description(filtered);
    EXPECT_EQ(description.name(), "BigPoints");
    EXPECT_TRUE(dds::topic::find<dds::topic::ContentFilteredTopic<DynamicData>>(participant, "BigPoints") == filtered);
    // The name exists but belongs to a filtered topic, and asking for it as a plain Topic gives
    // null rather than an error.
    EXPECT_TRUE(dds::topic::find<dds::topic::Topic<DynamicData>>(participant, "BigPoints") == dds::core::null);

    // Its related topic's object may close first: the C topic stays (the
    // filtered topic uses it) and the filtered topic still works.
    topic.close();
    EXPECT_TRUE(nativeTopicExists(participant, "Points"));
    EXPECT_EQ(filtered.filter_expression(), "x = %0");
    // The filtered topic has to be closed itself; closing its related topic above did not do it.
    filtered.close();
    EXPECT_EQ(DDS_DomainParticipant_lookup_contentfilteredtopic(participant->native_participant(), "BigPoints"),
              nullptr);
    // Unlike the name and type name of a closed topic, the expression is not answered after close.
    EXPECT_THROW(filtered.filter_expression(), dds::core::AlreadyClosedError);
    participant.close();
}

TEST(ContentFilteredTopic, ParticipantCloseClosesTheFilteredTopicsOfCCodeFoundBefore) {
    DomainParticipant participant(0);
    dds::topic::Topic<DynamicData> topic(participant, "Points", pointType());
    // The expression x = 1 has no %n placeholder, so an empty parameter sequence is enough.
    DDS_StringSeq none = DDS_SEQUENCE_INITIALIZER;
    ASSERT_NE(DDS_DomainParticipant_create_contentfilteredtopic(participant->native_participant(), "Odd",
                                                                topic->native_topic(), "x = 1", &none),
              nullptr);
    auto found = dds::topic::find<dds::topic::ContentFilteredTopic<DynamicData>>(participant, "Odd");
    ASSERT_FALSE(found == dds::core::null);
    // The related topic is matched to the C++ object that already exists for it, so the comparison
    // holds without a second wrapper.
    EXPECT_TRUE(found.topic() == topic);
    EXPECT_TRUE(found->created_from_native());
    // Closes the filtered topic's object too, although C code made the topic and C++ only found
    // it.
    participant.close();
    EXPECT_THROW(found.filter_expression(), dds::core::AlreadyClosedError);
    EXPECT_THROW(topic.qos(), dds::core::AlreadyClosedError);
}

TEST(TopicNames, TheBuiltInNamesAndFilters) {
    const std::vector<std::pair<std::string, std::string>> names = {
        {dds::topic::participant_topic_name(), "DCPSParticipant"},
        {dds::topic::topic_topic_name(), "DCPSTopic"},
        {dds::topic::publication_topic_name(), "DCPSPublication"},
        {dds::topic::subscription_topic_name(), "DCPSSubscription"},
        {zuv::topic::service_request_topic_name(), "DDSServiceRequest"},
        {zuv::topic::virtual_subscription_topic_name(), "DDSVirtualSubscription"},
        {zuv::topic::sql_filter_name(), "DDSSQL"},
        {zuv::topic::stringmatch_filter_name(), "DDSSTRINGMATCH"},
    };
    for (const auto &[given, expected] : names) EXPECT_EQ(given, expected);

    // The match is exact and case-sensitive: ZUVSQLFILTER is built in, zuvsqlfilter is not, and
    // neither is the empty name.
    const std::vector<std::pair<std::string, bool>> filters = {
        {"DDSSQL", true},        {"DDSSTRINGMATCH", true}, {"DDSPRIFLTR", true}, {"ZUVSQLFILTER", true},
        {"DDSSyncFilter", true}, {"zuvsqlfilter", false},  {"", false},          {"MyFilter", false},
    };
    // Prints the name on failure, since the loop would otherwise not show which entry was wrong.
    for (const auto &[name, builtin] : filters) EXPECT_EQ(zuv::topic::is_builtin_filter(name), builtin) << name;
}

}  // namespace

namespace {

TEST(ContentFilteredTopic, ARefusedDeletionLeavesItOpenAndFoundAgain) {
    DomainParticipant participant(0);
    dds::topic::Topic<DynamicData> topic(participant, "Points", pointType());
    dds::topic::ContentFilteredTopic<DynamicData> filtered(topic, "Small", dds::topic::Filter("x < 3"));
    DDS_DomainParticipant *native = participant->native_participant();
    DDS_Subscriber *subscriber =
        DDS_DomainParticipant_create_subscriber(native, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
    // A reader created on the filtered topic's description makes the C layer refuse to delete that
    // topic while the reader exists. It is made through C, so no C++ reader object holds on to the
    // filtered topic.
    DDS_DataReader *reader = DDS_Subscriber_create_datareader(
        subscriber, DDS_ContentFilteredTopic_as_topicdescription(filtered->native_content_filtered_topic()),
        &DDS_DATAREADER_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(reader, nullptr);

    EXPECT_THROW(filtered.close(), dds::core::PreconditionNotMetError) << "a reader uses it";
    // A refused close must leave no half-closed state: the object is not marked closed, and the
    // lookup below still returns the same one.
    EXPECT_FALSE(filtered->closed());
    EXPECT_TRUE(dds::topic::find<dds::topic::ContentFilteredTopic<DynamicData>>(participant, "Small") == filtered);

    // The reader has to go first; then the same close call succeeds, which shows that a failed
    // close can be retried.
    ASSERT_EQ(DDS_Subscriber_delete_datareader(subscriber, reader), DDS_RETCODE_OK);
    filtered.close();
    EXPECT_TRUE(filtered->closed());
    participant.close();
}

}  // namespace
