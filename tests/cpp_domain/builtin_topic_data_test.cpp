// Discovery data values: defaults, the fields equality leaves out, swaps,
// the data type of a publication, locator equality and built-in topic
// keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "dds/dds.hpp"
#include "dds_c/dds_c.h"

namespace {

// Checks discovery records as plain values. A typed suite runs one equality test over the four
// built-in topic data types; the other tests change single fields, through the C++ setters or
// straight in the C struct behind native(), and see whether equality, swap, move and the type
// accessors follow. No participant is created, so the records are filled by hand and the tests
// share no state.
template <typename T>
class DefaultDiscoveryValue : public ::testing::Test {};

using DiscoveryValues =
    ::testing::Types<dds::topic::ParticipantBuiltinTopicData, dds::topic::TopicBuiltinTopicData,
                     dds::topic::PublicationBuiltinTopicData, dds::topic::SubscriptionBuiltinTopicData>;
TYPED_TEST_SUITE(DefaultDiscoveryValue, DiscoveryValues);

TYPED_TEST(DefaultDiscoveryValue, EqualsAnotherDefaultAndItsCopy) {
    const TypeParam first;
    const TypeParam second;
    EXPECT_TRUE(first == second);
    const TypeParam copy(first);
    EXPECT_TRUE(copy == first);
    EXPECT_FALSE(copy != first);
}

// Octets into a C user-data policy.
void setUserData(DDS_UserDataQosPolicy &policy, const std::vector<uint8_t> &octets) {
    // A failed ASSERT leaves only this helper, not the test that called it. Length and maximum are
    // both set to the octet count, since the loop writes through references to elements that must
    // already exist.
    ASSERT_TRUE(DDS_OctetSeq_ensure_length(&policy.value, static_cast<DDS_Long>(octets.size()),
                                           static_cast<DDS_Long>(octets.size())));
    for (std::size_t i = 0; i < octets.size(); ++i) {
        *DDS_OctetSeq_get_reference(&policy.value, static_cast<DDS_Long>(i)) = octets[i];
    }
}

TEST(PublicationData, EqualityLeavesOutUserDataButNotTheTopicName) {
    dds::topic::PublicationBuiltinTopicData withUserData;
    // Two fields are changed in the C struct, user data and the history depth of the durability
    // service; the record must still equal a default one.
    setUserData(withUserData.native().user_data, {1, 2, 3});
    withUserData.native().durability_service.history_depth = 42;
    EXPECT_TRUE(withUserData == dds::topic::PublicationBuiltinTopicData());

    dds::topic::PublicationBuiltinTopicData otherTopic;
    otherTopic.topic_name("Square");
    EXPECT_EQ(otherTopic.topic_name(), "Square");
    EXPECT_FALSE(otherTopic == dds::topic::PublicationBuiltinTopicData());
    // An overlong name is refused with an exception rather than cut short.
    EXPECT_THROW(otherTopic.topic_name(std::string(256, 'x')), dds::core::InvalidArgumentError);
}

TEST(PublicationData, SwapAndMoveExchangeTheRecords) {
    dds::topic::PublicationBuiltinTopicData square;
    square.topic_name("Square").type_name("ShapeType");
    dds::topic::PublicationBuiltinTopicData circle;
    circle.topic_name("Circle");
    zuv::topic::swap(square, circle);
    EXPECT_EQ(square.topic_name(), "Circle");
    // circle never had a type name, so the empty string here shows that the whole record changed
    // hands, not just the topic name.
    EXPECT_EQ(square.type_name(), "");
    EXPECT_EQ(circle.topic_name(), "Square");
    EXPECT_EQ(circle.type_name(), "ShapeType");

    dds::topic::PublicationBuiltinTopicData moved(std::move(circle));
    EXPECT_EQ(moved.topic_name(), "Square");
    circle = moved;  // a moved-from value may be assigned
    EXPECT_TRUE(circle == moved);
}

TEST(PublicationData, WithoutTypeInformationTheTypeIsEmpty) {
    const dds::topic::PublicationBuiltinTopicData data;
    EXPECT_FALSE(data.type().has_value());
    const zuv::core::optional<dds::core::xtypes::DynamicType> &inPlace = data.get_type_no_copy();
    EXPECT_FALSE(inPlace.has_value());
    // The optional is the type_code field itself seen under another type, so the reference is good
    // only as long as data lives.
    EXPECT_EQ(static_cast<const void *>(&inPlace), static_cast<const void *>(&data.native().type_code));
    EXPECT_THROW((void)inPlace.value(), dds::core::PreconditionNotMetError);
}

TEST(PublicationData, TypeIsACopyOfTheTypeCode) {
    using namespace dds::core::xtypes;
    const StructType shape("Shape", {Member("x", zuv::core::xtypes::primitive_type<int32_t>())});
    dds::topic::SubscriptionBuiltinTopicData data;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // The record gets a clone, so it does not share a type code with shape.
    data.native().type_code = DDS_TypeCodeFactory_clone_tc(DDS_TypeCodeFactory_get_instance(), &shape.native(), &ex);
    ASSERT_NE(data.native().type_code, nullptr);
    const zuv::core::optional<DynamicType> copied = data.type();
    ASSERT_TRUE(copied.has_value());
    EXPECT_EQ(copied.value(), shape);
    // Equal content at another address: type() makes a deep copy, while get_type_no_copy() reads
    // the record's own.
    EXPECT_NE(copied.native(), data.native().type_code);
    EXPECT_EQ(data.get_type_no_copy().value(), shape);
    // Unlike user data, the type takes part in equality.
    EXPECT_FALSE(data == dds::topic::SubscriptionBuiltinTopicData());
}

TEST(LocatorEquality, EncapsulationsDoNotMakeAnotherAddress) {
    zuv::core::Locator plain(1, 7400, {127, 0, 0, 1});
    zuv::core::Locator encapsulated(1, 7400, {127, 0, 0, 1});
    // The sequence needs length 1 before element 0 can be written.
    ASSERT_TRUE(DDS_EncapsulationIdSeq_ensure_length(&encapsulated.native().encapsulations, 1, 1));
    *DDS_EncapsulationIdSeq_get_reference(&encapsulated.native().encapsulations, 0) = 1;
    EXPECT_TRUE(zuv::core::LocatorAdapter::equals(plain.native(), encapsulated.native()));
    const zuv::core::Locator otherPort(1, 7401, {127, 0, 0, 1});
    EXPECT_FALSE(zuv::core::LocatorAdapter::equals(plain.native(), otherPort.native()));
}

TEST(BuiltinTopicKey, GivesItsWordsAndItsGuid) {
    const DDS_BuiltinTopicKey_t native = {{1, 2, 3, 4}};
    const dds::topic::BuiltinTopicKey key(native);
    EXPECT_EQ(key.value(), (std::vector<int32_t>{1, 2, 3, 4}));
    DDS_GUID_t expected = DDS_GUID_UNKNOWN;
    // The C conversion supplies the expected GUID, which holds the C++ constructor to the same
    // byte order.
    DDS_BuiltinTopicKey_to_guid(&native, &expected);
    EXPECT_EQ(zuv::core::Guid(key), zuv::core::Guid(expected));
    // The first word, 1, is laid out with its high byte first as 0, 0, 0, 1, so octet 3 is 1.
    EXPECT_EQ(zuv::core::Guid(key)[3], 1);
}

}  // namespace
