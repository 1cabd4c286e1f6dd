// Preparing the core's record of a local writer or reader for a sample:
// what the core writes into the prepared record ends up in the sample,
// and finalize releases every list setup reserved.
#include <cstring>
#include <string>

#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_publication_builtin_topic_data.h"
#include "dds_c/dds_c_subscription_builtin_topic_data.h"
#include "qolvcore/disc_builtin.h"
#include "test_support.h"

namespace {

// Runs the three-step life of a core endpoint record: setup points it at buffers, the core's part
// is played by fillAsTheCore, and copy_from_presentation moves the rest into the sample before
// finalize releases the lists. The fixture supplies a real participant, which setup requires, and
// takes down participant and factory after each test. Reader and writer follow the same path, so
// they share the template helpers for filling and checking.
class EndpointPresentationSetup : public ::testing::Test {
protected:
    void SetUp() override {
        factory = DDS_DomainParticipantFactory_get_instance();
        participant = DDS_DomainParticipantFactory_create_participant(factory, 0, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr,
                                                                      DDS_STATUS_MASK_NONE);
        ASSERT_NE(participant, nullptr);
    }
    void TearDown() override {
        EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, participant), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
    }
    DDS_DomainParticipantFactory *factory = nullptr;
    DDS_DomainParticipant *participant = nullptr;
};

// What the core does with a prepared record: writes into the buffers and
// lists it was given.
template <class Parameters>
void fillAsTheCore(Parameters &p) {
    p.reliability.kind = PRES_RELIABLE_RELIABILITY_QOS;
    // The strcpy and memcpy calls allocate nothing: they rely on setup having pointed each member
    // at a buffer with enough room, and would write through a null pointer otherwise.
    std::strcpy(p.topicName, "Square");
    std::strcpy(p.typeName, "ShapeType");
    std::memcpy(p.userData, "abc", 3);
    p.userDataLength = 3;
    // Partition names travel as one comma-separated text whose length leaves out the terminator:
    // "x,y" has length 3 and becomes two names in the sample.
    std::strcpy(p.partition, "x,y");
    p.partitionLength = 3;
    std::strcpy(p.name, "endpoint");
    std::strcpy(p.roleName, "role");
    // The property entry stores bare pointers, so the two texts are static and stay valid after
    // this function returns, when the record is copied into the sample.
    static char key[] = "k";
    static char value[] = "v";
    p.property[0] = {key, value, 1};
    p.propertyCount = 1;
}

// The entity name comes as a separate argument because the member that holds it is called
// publication_name in one sample type and subscription_name in the other.
template <class Data>
void expectFilled(const Data &sample, const char *name) {
    EXPECT_STREQ(sample.topic_name, "Square");
    EXPECT_STREQ(sample.type_name, "ShapeType");
    ASSERT_EQ(DDS_OctetSeq_get_length(&sample.user_data.value), 3);
    EXPECT_EQ(DDS_OctetSeq_get(&sample.user_data.value, 2), 'c');
    EXPECT_EQ(DDS_StringSeq_get_length(&sample.partition.name), 2);
    EXPECT_EQ(DDS_PropertySeq_get_length(&sample.property.value), 1);
    EXPECT_STREQ(name, "endpoint");
}

TEST_F(EndpointPresentationSetup, AReaderRecordFilledByTheCoreReachesTheSample) {
    DDS_SubscriptionBuiltinTopicData sample{};
    DDS_SubscriptionBuiltinTopicData_initialize(&sample);
    // Set before setup to show that setup also carries values from the sample into the record: the
    // 7 must come back as trustInfo.requiredMask.
    sample.trust_algorithm_info.required_mask = 7;
    DISCSubscriptionParameters property{};
    // The old text must be gone after setup, or a core that writes no partition would leave
    // "stale" to be read as a name.
    char partition[256] = "stale";
    ASSERT_TRUE(DDS_SubscriptionBuiltinTopicData_setup_presentation_qos(&sample, &property, partition, participant));
    EXPECT_EQ(partition[0], '\0');
    // The pointers themselves are compared: the record borrows the sample's own buffer, so a topic
    // name the core writes is in the sample at once.
    EXPECT_EQ(property.topicName, sample.topic_name);
    EXPECT_EQ(property.trustInfo.requiredMask, 7u);
    ASSERT_NE(property.property, nullptr);
    fillAsTheCore(property);
    // The copy has to come before finalize, which releases the lists it reads and sets their
    // pointers to null.
    EXPECT_EQ(DDS_SubscriptionBuiltinTopicData_copy_from_presentation_propertyI(&sample, &property), DDS_RETCODE_OK);
    expectFilled(sample, sample.subscription_name.name);
    DDS_SubscriptionBuiltinTopicData_finalize_presentation_qos(&property);
    EXPECT_EQ(property.property, nullptr);
    EXPECT_EQ(property.name, nullptr);
    DDS_SubscriptionBuiltinTopicData_finalize(&sample);
}

TEST_F(EndpointPresentationSetup, AWriterRecordFilledByTheCoreReachesTheSample) {
    DDS_PublicationBuiltinTopicData sample{};
    DDS_PublicationBuiltinTopicData_initialize(&sample);
    DISCPublicationParameters property{};
    char partition[256] = {};
    ASSERT_TRUE(DDS_PublicationBuiltinTopicData_setup_presentation_qos(&sample, &property, partition, participant));
    ASSERT_NE(property.property, nullptr);
    fillAsTheCore(property);
    EXPECT_EQ(DDS_PublicationBuiltinTopicData_copy_from_presentation_propertyI(&sample, &property), DDS_RETCODE_OK);
    expectFilled(sample, sample.publication_name.name);
    DDS_PublicationBuiltinTopicData_finalize_presentation_qos(&property);
    EXPECT_EQ(property.property, nullptr);
    EXPECT_EQ(property.roleName, nullptr);
    DDS_PublicationBuiltinTopicData_finalize(&sample);
}

TEST(EndpointPresentationSetupWithoutParticipant, IsRefused) {
    DDS_SubscriptionBuiltinTopicData sample{};
    DDS_SubscriptionBuiltinTopicData_initialize(&sample);
    DISCSubscriptionParameters reader{};
    DISCPublicationParameters writer{};
    qolvtest::LogCapture log;
    EXPECT_FALSE(DDS_SubscriptionBuiltinTopicData_setup_presentation_qos(&sample, &reader, nullptr, nullptr));
    EXPECT_FALSE(DDS_PublicationBuiltinTopicData_setup_presentation_qos(nullptr, &writer, nullptr, nullptr));
    // Finalize must accept a null record, since there is nothing to release.
    DDS_SubscriptionBuiltinTopicData_finalize_presentation_qos(nullptr);
    DDS_SubscriptionBuiltinTopicData_finalize(&sample);
}

}  // namespace
