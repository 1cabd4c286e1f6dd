// Writers and readers created from the participant live in its implicit
// publisher and subscriber, made once and shared.
#include <gtest/gtest.h>

#include "keyed_string_fixture.h"

namespace {

using subscriptiontest::KeyedStringTest;
using subscriptiontest::Taken;

using ParticipantEndpointsTest = KeyedStringTest;

// Creates endpoints directly on the participant and follows them into the implicit groups that own
// them. The first test sends a sample through such a pair and then deletes the endpoints through
// the participant, in that order because the data taken is on loan from the reader. The second
// checks that refused creations return null and leave no writer in the implicit publisher.
TEST_F(ParticipantEndpointsTest, WritersAndReadersShareTheImplicitGroupsAndExchangeData) {
    DDS_DataWriter *w =
        DDS_DomainParticipant_create_datawriter(participant, topic, &DDS_DATAWRITER_QOS_DEFAULT, nullptr, 0);
    DDS_DataWriter *w2 =
        DDS_DomainParticipant_create_datawriter(participant, topic, &DDS_DATAWRITER_QOS_DEFAULT, nullptr, 0);
    // The reader exists before the write: under the default volatile durability, a reader that
    // comes later would not be given the sample.
    DDS_DataReader *r = DDS_DomainParticipant_create_datareader(participant, DDS_Topic_as_topicdescription(topic),
                                                                &DDS_DATAREADER_QOS_DEFAULT, nullptr, 0);
    ASSERT_TRUE(w != nullptr && w2 != nullptr && r != nullptr);

    DDS_Publisher *implicitPublisher = DDS_DomainParticipant_get_implicit_publisher(participant);
    ASSERT_NE(implicitPublisher, nullptr);
    // The fixture's publisher was created explicitly and is not reused as the implicit one.
    EXPECT_NE(implicitPublisher, publisher);
    EXPECT_EQ(DDS_DataWriter_get_publisher(w), implicitPublisher);
    EXPECT_EQ(DDS_DataWriter_get_publisher(w2), implicitPublisher);
    EXPECT_EQ(DDS_DataReader_get_subscriber(r), DDS_DomainParticipant_get_implicit_subscriber(participant));
    EXPECT_TRUE(DDS_Entity_is_enabled(reinterpret_cast<DDS_Entity *>(implicitPublisher)));

    // The members are plain char pointers, hence the casts; writing only reads the strings.
    DDS_KeyedString sample{const_cast<char *>("k"), const_cast<char *>("v")};
    ASSERT_EQ(DDS_KeyedStringDataWriter_write(DDS_KeyedStringDataWriter_narrow(w), &sample, &DDS_HANDLE_NIL),
              DDS_RETCODE_OK);
    DDS_KeyedStringSeq data = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    DDS_KeyedStringDataReader *typed = DDS_KeyedStringDataReader_narrow(r);
    ASSERT_EQ(DDS_KeyedStringDataReader_take(typed, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                             DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE),
              DDS_RETCODE_OK);
    ASSERT_EQ(DDS_KeyedStringSeq_get_length(&data), 1);
    EXPECT_STREQ(DDS_KeyedStringSeq_get_reference(&data, 0)->value, "v");
    // The take filled empty sequences with a loan of the reader's own memory. It has to be
    // returned before the sequences are finalized, and before the reader is deleted, which an
    // outstanding loan would prevent.
    EXPECT_EQ(DDS_KeyedStringDataReader_return_loan(typed, &data, &infos), DDS_RETCODE_OK);
    DDS_KeyedStringSeq_finalize(&data);
    DDS_SampleInfoSeq_finalize(&infos);

    // Deletion goes to the implicit groups: a writer of another publisher
    // is not theirs.
    EXPECT_EQ(DDS_DomainParticipant_delete_datawriter(participant, DDS_KeyedStringDataWriter_as_datawriter(writer)),
              DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_EQ(DDS_DomainParticipant_delete_datawriter(participant, w), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DomainParticipant_delete_datawriter(participant, w2), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DomainParticipant_delete_datareader(participant, r), DDS_RETCODE_OK);
    // The implicit publisher outlives its last writer, so a pointer to it stays good when its
    // endpoints come and go.
    EXPECT_EQ(DDS_DomainParticipant_get_implicit_publisher(participant), implicitPublisher);
}

TEST_F(ParticipantEndpointsTest, BadArgumentsAndUnknownProfilesCreateNothing) {
    EXPECT_EQ(DDS_DomainParticipant_create_datawriter(nullptr, topic, &DDS_DATAWRITER_QOS_DEFAULT, nullptr, 0),
              nullptr);
    EXPECT_EQ(DDS_DomainParticipant_delete_datareader(nullptr, nullptr), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDS_DomainParticipant_get_implicit_subscriber(nullptr), nullptr);
    // An unknown profile fails the creation; there is no fallback to the default QoS.
    EXPECT_EQ(DDS_DomainParticipant_create_datawriter_with_profile(participant, topic, "NoSuchLibrary", "NoProfile",
                                                                   nullptr, 0),
              nullptr);
    EXPECT_EQ(DDS_DomainParticipant_create_datareader_with_profile(participant, DDS_Topic_as_topicdescription(topic),
                                                                   "NoSuchLibrary", "NoProfile", nullptr, 0),
              nullptr);
    DDS_DataWriterSeq writers = DDS_SEQUENCE_INITIALIZER;
    // The participant gives its implicit publisher here although no writer was ever created in it.
    ASSERT_EQ(DDS_Publisher_get_all_datawriters(DDS_DomainParticipant_get_implicit_publisher(participant), &writers),
              DDS_RETCODE_OK);
    // Neither refused writer creation left a half-made writer behind.
    EXPECT_EQ(DDS_DataWriterSeq_get_length(&writers), 0);
    DDS_DataWriterSeq_finalize(&writers);
}

}  // namespace
