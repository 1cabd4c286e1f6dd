// Names of sample-information members in SQL expressions: a name that only
// starts like a short name ("@pyx" beside "@py") names no member, and the
// refusal names what the expression wrote, wherever the expression is
// compiled (a filtered topic, a query condition).
#include <gtest/gtest.h>

#include <string>

#include "dds_c/dds_c.h"
#include "test_support.h"

namespace {

// Both compile paths run over the same table of bad names: the filtered topic is built on `topic`,
// the query condition on `reader`. All their expressions use literals only, so the empty
// `noParameters` serves them all.
class InfoMemberNames : public ::testing::Test {
protected:
    void SetUp() override {
        factory = DDS_DomainParticipantFactory_get_instance();
        participant = DDS_DomainParticipantFactory_create_participant(factory, 45, &DDS_PARTICIPANT_QOS_DEFAULT,
                                                                      nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(participant, nullptr);
        DDS_KeyedStringTypeSupport_register_type(participant, DDS_KeyedStringTYPENAME);
        topic = DDS_DomainParticipant_create_topic(participant, "Names", DDS_KeyedStringTYPENAME,
                                                   &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(topic, nullptr);
        reader = DDS_DomainParticipant_create_datareader(participant, DDS_Topic_as_topicdescription(topic),
                                                         &DDS_DATAREADER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(reader, nullptr);
    }
    void TearDown() override {
        // Contained entities go first, since DDS refuses to delete a participant that still holds
        // topics, readers or filtered topics.
        EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(participant), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, participant), DDS_RETCODE_OK);
    }

    DDS_DomainParticipantFactory *factory = nullptr;
    DDS_DomainParticipant *participant = nullptr;
    DDS_Topic *topic = nullptr;
    DDS_DataReader *reader = nullptr;
    DDS_StringSeq noParameters = DDS_SEQUENCE_INITIALIZER;
};

struct UnknownInfoName {
    const char *expression;
    // Matched as a substring of the log. The "@py0.5" row leaves its bracket open, so it does not
    // fix where the refused name ends.
    const char *refused;  // the member the refusal names
};
// The third row puts a valid "@py" before the bad name, so a compiler that checked only the first
// name would accept it.
const UnknownInfoName kUnknownInfoNames[] = {
    {"@pyx = 1", "member starting with [pyx] not found"},
    {"value < @py0.5", "member starting with [py0"},
    {"@py = 1 AND @pyx = 2", "member starting with [pyx] not found"},
    {"@py_ = 1", "member starting with [py_] not found"},
};

TEST_F(InfoMemberNames, AFilteredTopicRefusesANameThatOnlyStartsWithTheShortPriorityName) {
    for (const UnknownInfoName &c : kUnknownInfoNames) {
        // Each row gets its own capture. Rows one and three expect the same text, so a capture
        // shared by the loop could let the first row's message satisfy the third.
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_DomainParticipant_create_contentfilteredtopic(participant, "Filtered", topic, c.expression,
                                                                    &noParameters),
                  nullptr)
            << c.expression;
        EXPECT_TRUE(log.contains(c.refused)) << c.expression;
    }
}

TEST_F(InfoMemberNames, AQueryConditionRefusesANameThatOnlyStartsWithTheShortPriorityName) {
    for (const UnknownInfoName &c : kUnknownInfoNames) {
        qolvtest::LogCapture log;
        // The reader sits on the plain topic, so the condition's expression is the only filter
        // compiled here.
        EXPECT_EQ(DDS_DataReader_create_querycondition(reader, DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                                       DDS_ANY_INSTANCE_STATE, c.expression, &noParameters),
                  nullptr)
            << c.expression;
        EXPECT_TRUE(log.contains(c.refused)) << c.expression;
    }
}

TEST_F(InfoMemberNames, TheShortAndLongPriorityNamesStillCompile) {
    for (const char *expression : {"@py = 1", "@py > 1 AND value = 'a'", "@priority = 1"}) {
        DDS_ContentFilteredTopic *cft = DDS_DomainParticipant_create_contentfilteredtopic(
            participant, "Filtered", topic, expression, &noParameters);
        ASSERT_NE(cft, nullptr) << expression;
        // Deleting the topic in each round frees the name "Filtered" for the next expression.
        EXPECT_EQ(DDS_DomainParticipant_delete_contentfilteredtopic(participant, cft), DDS_RETCODE_OK);
    }
}

}  // namespace
