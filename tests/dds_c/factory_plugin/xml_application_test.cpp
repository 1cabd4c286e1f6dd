// The XML application example's file, end to end: one call creates its
// participant with the topic, publisher, writer, subscriber and reader;
// DynamicData samples written are taken equal; deleting it all gives back
// every block.
#include <gtest/gtest.h>

#include <vector>

#include "build_paths.h"
#include "dds_c/dds_c.h"
#include "dds_c/dds_c_domain_profiles.h"
#include "profile_sandbox.h"
#include "test_support.h"

namespace {

// Loads the example's file through the factory's url_profile only.
void loadExampleFile(DDS_DomainParticipantFactory *factory) {
    DDS_DomainParticipantFactoryQos qos;
    DDS_DomainParticipantFactoryQos_initialize(&qos);
    ASSERT_EQ(DDS_DomainParticipantFactory_get_qos(factory, &qos), DDS_RETCODE_OK);
    // The other profile sources are switched off so that nothing found on the machine mixes with
    // the example's definitions.
    qos.profile.ignore_environment_profile = DDS_BOOLEAN_TRUE;
    qos.profile.ignore_resource_profile = DDS_BOOLEAN_TRUE;
    qos.profile.ignore_user_profile = DDS_BOOLEAN_TRUE;
    // The path is a temporary string that lives only until the end of this statement, so the
    // sequence has to hold its own copy.
    ASSERT_TRUE(
        DDS_StringSeq_addElement(&qos.profile.url_profile, qolvtest::besideThisProgram(QOLVTEST_XML_APP_FILE).c_str()));
    // Must come before the finalize, which releases the sequence holding the file's path.
    ASSERT_EQ(DDS_DomainParticipantFactory_set_qos(factory, &qos), DDS_RETCODE_OK);
    DDS_DomainParticipantFactoryQos_finalize(&qos);
}

void exchangeThreeSamples(DDS_DomainParticipant *participant) {
    // The entities were created from the file, so they are found by publisher or subscriber name
    // and entity name. A null from the lookup or the narrowing ends the exchange at the checks
    // below.
    DDS_DynamicDataWriter *writer =
        DDS_DynamicDataWriter_narrow(DDS_DomainParticipant_lookup_datawriter_by_name(participant, "Publisher::Writer"));
    DDS_DynamicDataReader *reader = DDS_DynamicDataReader_narrow(
        DDS_DomainParticipant_lookup_datareader_by_name(participant, "Subscriber::Reader"));
    ASSERT_NE(writer, nullptr);
    ASSERT_NE(reader, nullptr);
    std::vector<DDS_DynamicData *> sent;
    const char *sensors[] = {"hall", "roof", "cellar"};
    for (int i = 0; i < 3; ++i) {
        DDS_DynamicData *sample =
            DDS_DynamicDataWriter_create_data_w_property(writer, &DDS_DYNAMIC_DATA_PROPERTY_DEFAULT);
        ASSERT_NE(sample, nullptr);
        // The sent samples are kept, both to compare them with what is taken and to delete them
        // through the writer at the end.
        sent.push_back(sample);
        EXPECT_EQ(DDS_DynamicData_set_string(sample, "sensor", 0, sensors[i]), DDS_RETCODE_OK);
        // The values run 20, 21, 22 beside hall, roof and cellar, so a lost, repeated or swapped
        // sample shows up in the comparison.
        EXPECT_EQ(DDS_DynamicData_set_long(sample, "value", 0, 20 + i), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DynamicDataWriter_write(writer, sample, &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    }
    DDS_DynamicDataSeq data = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    // The take follows the last write without any wait, so all three samples must have reached the
    // reader by then. No limit or state filter is set, so nothing is held back.
    ASSERT_EQ(DDS_DynamicDataReader_take(reader, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                         DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE),
              DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicDataSeq_get_length(&data), 3);
    for (DDS_Long i = 0; i < 3; ++i) {
        // Compared index by index, so the samples must arrive in the order they were written as
        // well as with equal contents.
        EXPECT_TRUE(DDS_DynamicData_equal(DDS_DynamicDataSeq_get_reference(&data, i), sent[size_t(i)])) << i;
    }
    // The sequences started empty, so the take lent them the reader's memory. The loan has to go
    // back before the sequences are finalized.
    EXPECT_EQ(DDS_DynamicDataReader_return_loan(reader, &data, &infos), DDS_RETCODE_OK);
    DDS_DynamicDataSeq_finalize(&data);
    DDS_SampleInfoSeq_finalize(&infos);
    for (DDS_DynamicData *sample : sent) EXPECT_TRUE(DDS_DynamicDataWriter_delete_data(writer, sample));
}

TEST(XmlApplication, OneCallCreatesTheWholeParticipantThatThenExchangesDynamicData) {
    qolvtest::ProfileSandbox sandbox;
    // Declared after the sandbox, so it is constructed later and destroyed earlier. What the
    // sandbox sets up and tears down itself stays outside the span of the check.
    qolvtest::HeapCheck heap;
    DDS_DomainParticipantFactory *factory = DDS_DomainParticipantFactory_get_instance();
    ASSERT_NE(factory, nullptr);
    loadExampleFile(factory);
    DDS_DomainParticipant *participant =
        DDS_DomainParticipantFactory_create_participant_from_config(factory, "XmlAppParticipants::App");
    ASSERT_NE(participant, nullptr);
    // No call in this test creates the topic; finding it shows that creating the participant also
    // created what the file lists under it.
    EXPECT_NE(DDS_DomainParticipant_lookup_topicdescription(participant, "SensorReadings"), nullptr);
    exchangeThreeSamples(participant);
    // Contents first, then the participant, then the factory: each step needs the one before it,
    // and all must be done before the heap check goes out of scope.
    EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(participant), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, participant), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
}

}  // namespace
