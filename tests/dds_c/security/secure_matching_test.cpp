// Participants that did not authenticate with a secure participant (its
// plug-ins refuse every remote identity here) match its endpoints only
// when it allows unauthenticated participants, and then only on topics
// without protection; its protected endpoints pair within itself.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "match_counts.h"
#include "dds_c/dds_c.h"
#include "fake_trust_suite.h"
#include "eventually.h"

namespace {

using qolvtest::matchedReaders;
using qolvtest::matchedWriters;

using namespace std::chrono_literals;
using sectest::FakeTrustSuite;
using sectest::TopicRule;

using sectest::kSuitePrefix;
using sectest::suiteProperty;

using qolvtest::eventually;

// Entities belong to the participants and the participants to the vector, so a test that stops at
// a failed ASSERT still has all it created taken down by TearDown.
class SecureMatching : public ::testing::Test {
protected:
    // The SecretData rule is in place before a test body creates any participant. OpenData gets no
    // rule, and the tests rely on that to make it the unprotected topic.
    void SetUp() override {
        FakeTrustSuite::reset();
        TopicRule secret;
        secret.readProtected = secret.writeProtected = secret.payload = secret.key = true;
        FakeTrustSuite::rules["SecretData"] = secret;
        factory = DDS_DomainParticipantFactory_get_instance();
        ASSERT_NE(factory, nullptr);
    }
    void TearDown() override {
        // Null entries are possible because a failed creation is also stored. Contained entities
        // go first, since a participant that still holds topics, readers or writers can't be
        // deleted.
        for (DDS_DomainParticipant *p : participants) {
            if (p == nullptr) continue;
            EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(p), DDS_RETCODE_OK);
            EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, p), DDS_RETCODE_OK);
        }
        // Finalizing the factory has to follow the loop, as it needs every participant gone.
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
        FakeTrustSuite::reset();
    }
    // Builds the QoS from the factory defaults plus two properties that select the fake suite. If
    // the QoS can't be initialized it returns null and stores nothing; after that the result is
    // stored even when null, so callers must check it.
    DDS_DomainParticipant *secureParticipant() {
        DDS_DomainParticipantQos qos;
        if (DDS_DomainParticipantQos_initialize(&qos) != DDS_RETCODE_OK) return nullptr;
        DDS_DomainParticipantFactory_get_default_participant_qos(factory, &qos);
        // The last argument keeps the property local instead of sending it to other participants
        // in discovery.
        DDS_PropertyQosPolicyHelper_assert_property(&qos.property, "com.zuv.serv.load_plugin", kSuitePrefix,
                                                    DDS_BOOLEAN_FALSE);
        DDS_PropertyQosPolicyHelper_assert_property(&qos.property, suiteProperty("create_function_ptr").c_str(),
                                                    FakeTrustSuite::createAddress().c_str(), DDS_BOOLEAN_FALSE);
        DDS_DomainParticipant *p =
            DDS_DomainParticipantFactory_create_participant(factory, 0, &qos, nullptr, DDS_STATUS_MASK_NONE);
        // Runs whether or not the creation succeeded, so the QoS is released on both paths.
        DDS_DomainParticipantQos_finalize(&qos);
        // topic() creates topics by this type name, so the type must be registered first. Tests
        // that create a participant without this helper register it themselves.
        if (p != nullptr) DDS_StringTypeSupport_register_type(p, DDS_StringTYPENAME);
        participants.push_back(p);
        return p;
    }
    static DDS_Topic *topic(DDS_DomainParticipant *p, const char *name) {
        return DDS_DomainParticipant_create_topic(p, name, DDS_StringTYPENAME, &DDS_TOPIC_QOS_DEFAULT, nullptr,
                                                  DDS_STATUS_MASK_NONE);
    }
    // Creates the topic each time, and a name can be created only once in a participant. For the
    // same participant and name, call it before reader() and only once.
    static DDS_DataWriter *writer(DDS_DomainParticipant *p, const char *name) {
        return DDS_DomainParticipant_create_datawriter(p, topic(p, name), &DDS_DATAWRITER_QOS_DEFAULT, nullptr,
                                                       DDS_STATUS_MASK_NONE);
    }
    // Reuses a topic the participant already has. The zero timeout makes the lookup return at once
    // instead of waiting. In the first test Alice's SecretData exists from her writer and is
    // found, while Bob's is not and gets created.
    static DDS_DataReader *reader(DDS_DomainParticipant *p, const char *name) {
        DDS_Topic *t = DDS_DomainParticipant_find_topic(p, name, &DDS_DURATION_ZERO);
        if (t == nullptr) t = topic(p, name);
        return DDS_DomainParticipant_create_datareader(p, DDS_Topic_as_topicdescription(t), &DDS_DATAREADER_QOS_DEFAULT,
                                                       nullptr, DDS_STATUS_MASK_NONE);
    }

    DDS_DomainParticipantFactory *factory = nullptr;
    std::vector<DDS_DomainParticipant *> participants;
};

// The match count of Alice's secret writer is traced from 0, with only Bob's reader present, to 1,
// once she has a reader of her own.
TEST_F(SecureMatching, AProtectedTopicPairsOnlyWithinItsParticipant) {
    FakeTrustSuite::allowUnauthenticated = true;
    DDS_DomainParticipant *alice = secureParticipant();
    DDS_DomainParticipant *bob = secureParticipant();
    ASSERT_NE(alice, nullptr);
    ASSERT_NE(bob, nullptr);
    DDS_DataWriter *aliceSecret = writer(alice, "SecretData");
    DDS_DataWriter *aliceOpen = writer(alice, "OpenData");
    DDS_DataReader *bobSecret = reader(bob, "SecretData");
    DDS_DataReader *bobOpen = reader(bob, "OpenData");
    ASSERT_NE(aliceSecret, nullptr);
    ASSERT_NE(aliceOpen, nullptr);
    ASSERT_NE(bobSecret, nullptr);
    ASSERT_NE(bobOpen, nullptr);
    // The open pair matching shows the participants found each other.
    ASSERT_TRUE(eventually([&] { return matchedReaders(aliceOpen) == 1 && matchedWriters(bobOpen) == 1; }));
    EXPECT_EQ(matchedReaders(aliceSecret), 0) << "Bob's participant has not authenticated";
    EXPECT_EQ(matchedWriters(bobSecret), 0);
    // Created only now so that the earlier zero speaks of Bob alone; with this reader present from
    // the start the count would have been 1.
    DDS_DataReader *aliceSecretReader = reader(alice, "SecretData");
    ASSERT_NE(aliceSecretReader, nullptr);
    EXPECT_TRUE(eventually([&] { return matchedReaders(aliceSecret) == 1 && matchedWriters(aliceSecretReader) == 1; }))
        << "a participant trusts its own endpoints";
    // Looked at again after Alice's pair formed, which shows that the one match on her writer is
    // her own reader and not Bob's.
    EXPECT_EQ(matchedWriters(bobSecret), 0);
}

TEST_F(SecureMatching, AnOpenParticipantDoesNotPairWithAProtectedEndpoint) {
    FakeTrustSuite::allowUnauthenticated = true;
    DDS_DomainParticipant *secure = secureParticipant();
    ASSERT_NE(secure, nullptr);
    DDS_DomainParticipant *open =
        DDS_DomainParticipantFactory_create_participant(factory, 0, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr, 0);
    // Stored before the ASSERT so that TearDown deletes it however the test ends.
    participants.push_back(open);
    ASSERT_NE(open, nullptr);
    ASSERT_EQ(DDS_StringTypeSupport_register_type(open, DDS_StringTYPENAME), DDS_RETCODE_OK);
    DDS_DataWriter *secret = writer(secure, "SecretData");
    DDS_DataWriter *plain = writer(secure, "OpenData");
    // Creating this reader succeeds even though the topic is protected on the other side; the
    // refusal shows only in the match counts.
    DDS_DataReader *eavesdropper = reader(open, "SecretData");
    DDS_DataReader *listener = reader(open, "OpenData");
    ASSERT_NE(secret, nullptr);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(eavesdropper, nullptr);
    ASSERT_NE(listener, nullptr);
    // Both pairs run between the same two participants, so this match proves discovery worked and
    // gives the zeros below their meaning.
    ASSERT_TRUE(eventually([&] { return matchedReaders(plain) == 1 && matchedWriters(listener) == 1; }));
    EXPECT_EQ(matchedReaders(secret), 0);
    EXPECT_EQ(matchedWriters(eavesdropper), 0);
}

// Leaves allowUnauthenticated untouched and so depends on the reset in SetUp.
TEST_F(SecureMatching, WithoutUnauthenticatedParticipantsAllowedNothingPairsAcross) {
    DDS_DomainParticipant *secure = secureParticipant();
    ASSERT_NE(secure, nullptr);
    DDS_DomainParticipant *open =
        DDS_DomainParticipantFactory_create_participant(factory, 0, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr, 0);
    participants.push_back(open);
    ASSERT_NE(open, nullptr);
    ASSERT_EQ(DDS_StringTypeSupport_register_type(open, DDS_StringTYPENAME), DDS_RETCODE_OK);
    DDS_DataWriter *plain = writer(secure, "OpenData");
    DDS_DataReader *own = reader(secure, "OpenData");
    DDS_DataReader *listener = reader(open, "OpenData");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(listener, nullptr);
    // The participant's own reader pairing shows matching ran.
    ASSERT_TRUE(eventually([&] { return matchedWriters(own) == 1; }));
    // A match that must not happen can't be polled for, and the pairing above took place inside
    // one participant. The pause gives the open participant time to be discovered and wrongly
    // matched.
    std::this_thread::sleep_for(200ms);
    // The one match is the participant's own reader; pairing with the listener as well would make
    // it 2.
    EXPECT_EQ(matchedReaders(plain), 1);
    EXPECT_EQ(matchedWriters(listener), 0);
}

}  // namespace
