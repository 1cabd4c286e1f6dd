// A secure participant creates only the topics, writers and readers its
// permissions allow, and protects their data as access control says.
#include <gtest/gtest.h>

#include <string>

#include "dds_c/dds_c.h"
#include "domain/domain_participant_impl.h"
#include "fake_trust_suite.h"
#include "qolvcore/pres_trust_forwarder.h"
#include "security/trust_plugins.h"
#include "test_support.h"

namespace {

using sectest::FakeTrustSuite;
using sectest::TopicRule;

using sectest::kSuitePrefix;
using sectest::suiteProperty;

// Leaves the creation of the participant to each test, because some change the rules first and
// some need one without plug-ins. At most one participant is held at a time, and a null pointer
// means that TearDown has none to delete.
class SecureEntities : public ::testing::Test {
protected:
    void SetUp() override {
        FakeTrustSuite::reset();
        factory = DDS_DomainParticipantFactory_get_instance();
        ASSERT_NE(factory, nullptr);
        // Bob may subscribe to the secret data but not publish it; signed
        // data is open to all.
        TopicRule secret;
        // Payload and key protection together lead to data protection kind 2 in the tests below,
        // while the payload alone, as for "SignedData", leads to 1.
        secret.readProtected = secret.writeProtected = secret.payload = secret.key = true;
        secret.mayPublish = false;
        FakeTrustSuite::rules["SecretData"] = secret;
        TopicRule signedData;
        signedData.payload = true;
        FakeTrustSuite::rules["SignedData"] = signedData;
    }
    void TearDown() override {
        // Contained entities go first, because a participant that still has topics, writers or
        // readers cannot be deleted. The check covers tests that deleted their participant
        // themselves or failed to create one.
        if (participant != nullptr) {
            EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(participant), DDS_RETCODE_OK);
            EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, participant), DDS_RETCODE_OK);
        }
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
        FakeTrustSuite::reset();
    }
    // Makes a participant in domain 0, with or without the fake suite, and registers the string
    // type that the topics below are created with.
    void createParticipant(bool secure) {
        DDS_DomainParticipantQos qos;
        ASSERT_EQ(DDS_DomainParticipantQos_initialize(&qos), DDS_RETCODE_OK);
        ASSERT_EQ(DDS_DomainParticipantFactory_get_default_participant_qos(factory, &qos), DDS_RETCODE_OK);
        if (secure) {
            // The first property names the prefix under which the suite's settings are found. The
            // second, under that prefix, gives the address of the create function as text, so the
            // suite comes from this test program instead of a library. Without the two the
            // participant is a plain one.
            DDS_PropertyQosPolicyHelper_assert_property(&qos.property, "com.zuv.serv.load_plugin", kSuitePrefix,
                                                        DDS_BOOLEAN_FALSE);
            DDS_PropertyQosPolicyHelper_assert_property(&qos.property, suiteProperty("create_function_ptr").c_str(),
                                                        FakeTrustSuite::createAddress().c_str(), DDS_BOOLEAN_FALSE);
        }
        participant = DDS_DomainParticipantFactory_create_participant(factory, 0, &qos, nullptr, DDS_STATUS_MASK_NONE);
        // Finalized before the assertion, which would leave the function and skip the cleanup if
        // creation had failed.
        DDS_DomainParticipantQos_finalize(&qos);
        ASSERT_NE(participant, nullptr);
        ASSERT_EQ(DDS_StringTypeSupport_register_type(participant, DDS_StringTYPENAME), DDS_RETCODE_OK);
    }
    // Passes a refusal on as null, as do the two helpers below, so a test can expect either
    // outcome.
    DDS_Topic *topic(const char *name) {
        return DDS_DomainParticipant_create_topic(participant, name, DDS_StringTYPENAME, &DDS_TOPIC_QOS_DEFAULT,
                                                  nullptr, DDS_STATUS_MASK_NONE);
    }
    DDS_DataWriter *writer(DDS_Topic *t) {
        return DDS_DomainParticipant_create_datawriter(participant, t, &DDS_DATAWRITER_QOS_DEFAULT, nullptr,
                                                       DDS_STATUS_MASK_NONE);
    }
    DDS_DataReader *reader(DDS_Topic *t) {
        return DDS_DomainParticipant_create_datareader(participant, DDS_Topic_as_topicdescription(t),
                                                       &DDS_DATAREADER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    }

    DDS_DomainParticipantFactory *factory = nullptr;
    DDS_DomainParticipant *participant = nullptr;
};

TEST_F(SecureEntities, PermissionsDecideWhoPublishesAndSubscribes) {
    createParticipant(true);
    DDS_Topic *secret = topic("SecretData");
    ASSERT_NE(secret, nullptr);
    {
        qolvtest::LogCapture log;
        // Creating the topic is allowed, so the refusal has to come from the check on the writer
        // itself.
        EXPECT_EQ(writer(secret), nullptr);
        EXPECT_TRUE(log.contains("DW. Plugin message: not in the permissions"));
    }
    EXPECT_NE(reader(secret), nullptr);
    // The totals cover the participant's own endpoints too, so they are compared with each other
    // rather than with a fixed number. They also have to match for the refused writer: its
    // attributes go back although no writer was made.
    EXPECT_EQ(FakeTrustSuite::callsTo("get_datareader_sec_attributes"),
              FakeTrustSuite::callsTo("return_datareader_sec_attributes"))
        << "reader attributes go back through the reader operation";
    EXPECT_EQ(FakeTrustSuite::callsTo("get_datawriter_sec_attributes"),
              FakeTrustSuite::callsTo("return_datawriter_sec_attributes"));
}

TEST_F(SecureEntities, ATopicOutsideThePermissionsIsNotCreated) {
    // Changes the existing rule in place, so its protection flags stay set and access control is
    // still asked about the topic.
    FakeTrustSuite::rules["SecretData"].mayCreate = false;
    createParticipant(true);
    qolvtest::LogCapture log;
    EXPECT_EQ(topic("SecretData"), nullptr);
    EXPECT_TRUE(log.contains("Topic \"SecretData\": permission denied.\n"));
    EXPECT_TRUE(log.contains("Access denied for topic \"SecretData\"."));
}

TEST_F(SecureEntities, AWriteControlledTopicIsCheckedToo) {
    // Sets write protection without read protection, to show that either one alone is enough for
    // the creation check.
    TopicRule writeOnly;
    writeOnly.writeProtected = true;
    writeOnly.mayCreate = false;
    FakeTrustSuite::rules["Commands"] = writeOnly;
    createParticipant(true);
    EXPECT_EQ(topic("Commands"), nullptr);
    EXPECT_EQ(FakeTrustSuite::callsTo("check_create_topic"), 1);
    EXPECT_NE(topic("OpenData"), nullptr);
    EXPECT_EQ(FakeTrustSuite::callsTo("check_create_topic"), 1) << "an open topic is not asked about";
}

TEST_F(SecureEntities, AReaderThatDisagreesWithItsTopicIsRefused) {
    FakeTrustSuite::rules["SignedData"].readerDisagrees = true;
    createParticipant(true);
    DDS_Topic *t = topic("SignedData");
    ASSERT_NE(t, nullptr);
    // The participant's own channel and service-request readers were asked about already.
    const int returned = FakeTrustSuite::callsTo("return_datareader_sec_attributes");
    qolvtest::LogCapture log;
    EXPECT_EQ(reader(t), nullptr);
    EXPECT_TRUE(log.contains("DR security settings are inconsistent with topic \"SignedData\" security settings."));
    // Exactly one more return than before: the reader's attributes are handed back even though it
    // is refused.
    EXPECT_EQ(FakeTrustSuite::callsTo("return_datareader_sec_attributes") - returned, 1);
}

TEST_F(SecureEntities, DataProtectionFollowsTheTopicsWriterAttributes) {
    const struct {
        bool secure;
        const char *topic;
        // The expected kind is 2 for payload and key protection, 1 for the payload alone and 0 for
        // neither. The last case keeps the protected topic's rule but has no plug-ins to apply it,
        // so it gives 0.
        DDS_Long kind;
    } cases[] = {{true, "SecretData", 2}, {true, "SignedData", 1}, {true, "OpenData", 0}, {false, "SecretData", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.topic) + (c.secure ? " secure" : " plain"));
        // The fixture forbids publishing this topic, and the writer created below would be refused
        // without this.
        FakeTrustSuite::rules["SecretData"].mayPublish = true;
        createParticipant(c.secure);
        DDS_Topic *t = topic(c.topic);
        ASSERT_NE(t, nullptr);
        // Starts outside the expected range of 0 to 2, so a call that reported success without
        // writing a kind would be noticed.
        DDS_Long kind = -1;
        EXPECT_EQ(DDS_DomainParticipant_get_topic_data_protection_kindI(participant, &kind, c.topic), DDS_RETCODE_OK);
        EXPECT_EQ(kind, c.kind);
        DDS_DataWriter *w = writer(t);
        ASSERT_NE(w, nullptr);
        kind = -1;
        EXPECT_EQ(DDS_DataWriter_get_data_protection_kindI(w, &kind), DDS_RETCODE_OK);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(participant), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, participant), DDS_RETCODE_OK);
        // Stops TearDown from deleting the same participant again, and leaves the pointer free for
        // the next case.
        participant = nullptr;
    }
}

TEST_F(SecureEntities, ProtectedServiceRequestsAndInternalReadersAreHandledApart) {
    // Protected after the participant made its own service-request
    // endpoints: access control that protects them refuses those too.
    createParticipant(true);
    TopicRule protectedRequests;
    protectedRequests.payload = true;
    FakeTrustSuite::rules["DDSServiceRequest"] = protectedRequests;
    DDS_DomainParticipantTrustPlugins *plugins = DDS_DomainParticipant_getTrustPlugins(participant);
    // Filled with ones on purpose, so the values expected after the reader call must have been
    // written by it.
    PRESEndpointSecurityAttributes attributes{1, 1, nullptr, 1, 1};
    {
        const int returned = FakeTrustSuite::callsTo("return_datawriter_sec_attributes");
        qolvtest::LogCapture log;
        // The rule is stored under "DDSServiceRequest" while the call uses the internal name, so
        // the refusal also depends on the name being translated before access control is asked.
        EXPECT_FALSE(DDS_DomainParticipantTrustPlugins_getLocalDataWriterSecurityState(
            plugins, &attributes, nullptr, 0, "PRESServiceRequest", nullptr, nullptr, 0x102, nullptr));
        EXPECT_TRUE(log.contains("Service Request topic does not support security."));
        EXPECT_EQ(FakeTrustSuite::callsTo("return_datawriter_sec_attributes") - returned, 1);
    }
    const int asked = FakeTrustSuite::callsTo("get_topic_sec_attributes");
    // "SecretData" is protected by its rule, yet the result is unprotected. The object id decides
    // here, not the topic, and it does so before a plug-in is reached.
    EXPECT_TRUE(DDS_DomainParticipantTrustPlugins_getLocalDataReaderSecurityState(
        plugins, &attributes, nullptr, 0, "SecretData", nullptr, nullptr, 0x23C, nullptr));
    EXPECT_EQ(attributes.mask, 0x80000000u) << "valid and unprotected";
    EXPECT_EQ(attributes.pluginAttributes, 0u);
    EXPECT_EQ(FakeTrustSuite::callsTo("get_topic_sec_attributes"), asked) << "no plug-in call";
    // A name without a special external form comes back as it is; a built-in one is replaced.
    EXPECT_STREQ(DDS_DomainParticipantTrustPlugins_getExternalTopicName("MyTopic"), "MyTopic");
    EXPECT_STREQ(DDS_DomainParticipantTrustPlugins_getExternalTopicName("DISCPublicationsSecure"),
                 "DCPSPublicationSecure");
}

// Only its address is used, as a value that can be recognized in the suite. Its signature is not
// that of the real operation, so it must not be called through it.
void checkRemoteParticipant() {}

TEST_F(SecureEntities, TheParticipantMayInstallItsRemoteParticipantCheck) {
    createParticipant(false);
    void *check = reinterpret_cast<void *>(&checkRemoteParticipant);
    EXPECT_FALSE(DDS_DomainParticipant_set_check_remote_participant(participant, check)) << "no plug-ins";
    // The plain participant is deleted here because createParticipant overwrites the pointer, and
    // TearDown would then see only the second one.
    EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(participant), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, participant), DDS_RETCODE_OK);
    createParticipant(true);
    // A null check is refused even with plug-ins present, so the operation cannot be removed this
    // way.
    EXPECT_FALSE(DDS_DomainParticipant_set_check_remote_participant(participant, nullptr));
    EXPECT_TRUE(DDS_DomainParticipant_set_check_remote_participant(participant, check));
    EXPECT_EQ(reinterpret_cast<void *>(
                  DDS_DomainParticipant_getTrustPlugins(participant)->suite->access_control.check_remote_participant),
              check);
    EXPECT_FALSE(DDS_DomainParticipant_isServiceRequestProtected(participant)) << "no secure built-in channel yet";
}

}  // namespace
