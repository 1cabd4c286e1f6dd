// The participant's topics: creation rules, deletion, listing, find_topic
// and its wait, lookup by name.
#include <atomic>
#include <chrono>
#include <thread>

#include "test_support.h"
#include "topic_fixture.h"

namespace topictest {
namespace {

// A topic name of 255 characters is created and reads back whole. One of 256 is refused, and so is
// a type name of 256.
TEST_F(TopicTest, TopicNameLengthsAndReservedNames) {
    DDS_DomainParticipant *p = participant();
    const std::string longest = nameOfLength(255);
    const std::string tooLong = nameOfLength(256);
    DDS_Topic *topic = keyedTopic(p, longest.c_str());
    ASSERT_NE(topic, nullptr);
    EXPECT_STREQ(DDS_TopicDescription_get_name(DDS_Topic_as_topicdescription(topic)), longest.c_str());

    WarningsOn warnings;
    qolvtest::LogCapture log;
    EXPECT_EQ(keyedTopic(p, tooLong.c_str()), nullptr);
    EXPECT_TRUE(log.contains("topic_name"));
    // Clearing between refusals keeps the text of one from satisfying the check on the next.
    log.clear();
    EXPECT_EQ(keyedTopic(p, "DCPSParticipant"), nullptr);
    EXPECT_TRUE(log.contains("reserved topic name: DCPSParticipant"));
    log.clear();
    // The name "T" can be used again in the next calls because each of them is refused, so no
    // topic ever takes it.
    EXPECT_EQ(DDS_DomainParticipant_create_topic(p, "T", tooLong.c_str(), &DDS_TOPIC_QOS_DEFAULT, nullptr, 0), nullptr);
    EXPECT_TRUE(log.contains("type_name"));
    EXPECT_EQ(DDS_DomainParticipant_create_topic(p, "T", QolvTestKeyedTYPENAME, nullptr, nullptr, 0), nullptr);
    // An unregistered type, and a name already used, are refused by the core.
    EXPECT_EQ(DDS_DomainParticipant_create_topic(p, "T", "Unknown::Type", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0), nullptr);
    // The first topic of this test has not been deleted, so its name is still taken.
    EXPECT_EQ(keyedTopic(p, longest.c_str()), nullptr);
}

// Without a key all samples belong to one instance, so a per-instance limit below max_samples
// contradicts it. With max_samples 100, a limit of 10 is refused for the keyless type, while 100
// and unlimited are accepted.
TEST_F(TopicTest, KeylessTypeLimitsSamplesPerInstanceToAllSamples) {
    DDS_DomainParticipant *p = participant();
    struct Case {
        DDS_Long maxSamples;
        DDS_Long perInstance;
        bool plainAccepted;
    };
    const Case cases[] = {{100, 10, false}, {100, 100, true}, {100, DDS_LENGTH_UNLIMITED, true}};
    int index = 0;
    for (const Case &c : cases) {
        // The trace takes the index before it is incremented below, so a failure reports the same
        // number as the topic names of its case.
        SCOPED_TRACE(index);
        TopicQos qos;
        qos.value.resource_limits.max_samples = c.maxSamples;
        qos.value.resource_limits.max_samples_per_instance = c.perInstance;
        // Each case needs fresh names because the earlier topics still exist: the first case makes
        // "Limits0P" and "Limits0K".
        const std::string name = "Limits" + std::to_string(index++);
        DDS_Topic *plain = plainTopic(p, (name + "P").c_str(), &qos.value);
        EXPECT_EQ(plain != nullptr, c.plainAccepted);
        // A keyed type may hold fewer samples per instance.
        EXPECT_NE(keyedTopic(p, (name + "K").c_str(), &qos.value), nullptr);
    }
    // The same rule holds when the QoS of a keyless topic changes.
    DDS_Topic *plain = plainTopic(p, "LimitsChanged");
    ASSERT_NE(plain, nullptr);
    TopicQos qos;
    qos.value.resource_limits.max_samples = 100;
    qos.value.resource_limits.max_samples_per_instance = 10;
    EXPECT_EQ(DDS_Topic_set_qos(plain, &qos.value), DDS_RETCODE_INCONSISTENT_POLICY);
}

TEST_F(TopicTest, DeleteChecksOwnershipAndParticipantKeepsTopics) {
    DDS_DomainParticipant *first = participant();
    DDS_DomainParticipant *second = participant();
    DDS_Topic *topic = keyedTopic(first, "Owned");
    ASSERT_NE(topic, nullptr);
    // The topic belongs to the participant that created it; another one cannot delete it, even in
    // the same process.
    EXPECT_EQ(DDS_DomainParticipant_delete_topic(second, topic), DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_EQ(DDS_DomainParticipant_delete_topic(first, nullptr), DDS_RETCODE_BAD_PARAMETER);
    // This has to be tried while the topic still exists: a participant that holds a topic refuses
    // to be deleted, and does not delete the topic itself.
    EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, first), DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_EQ(DDS_DomainParticipant_delete_topic(first, topic), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DomainParticipant_lookup_topicdescription(first, "Owned"), nullptr);
    // The name is free again.
    EXPECT_NE(keyedTopic(first, "Owned"), nullptr);
}

TEST_F(TopicTest, GetTopicsListsUserTopicsInCreationOrder) {
    DDS_DomainParticipant *p = participant();
    DDS_Topic *a = keyedTopic(p, "A");
    DDS_Topic *b = plainTopic(p, "B");
    DDS_Topic *c = keyedTopic(p, "C");
    ASSERT_TRUE(a != nullptr && b != nullptr && c != nullptr);
    // A fourth topic, marked vendor-specific, is left out of the list: the length checked below is
    // 3.
    TopicQos vendor;
    vendor.value.protocol.vendor_specific_entity = DDS_BOOLEAN_TRUE;
    ASSERT_NE(keyedTopic(p, "Vendor", &vendor.value), nullptr);

    DDS_TopicSeq owned = DDS_SEQUENCE_INITIALIZER;
    ASSERT_EQ(DDS_DomainParticipant_get_topics(p, &owned), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_TopicSeq_get_length(&owned), 3);
    EXPECT_EQ(*DDS_TopicSeq_get_reference(&owned, 0), a);
    EXPECT_EQ(*DDS_TopicSeq_get_reference(&owned, 1), b);
    EXPECT_EQ(*DDS_TopicSeq_get_reference(&owned, 2), c);
    DDS_TopicSeq_finalize(&owned);

    // A loaned sequence keeps what fits.
    DDS_Topic *buffer[2] = {nullptr, nullptr};
    DDS_TopicSeq loaned = DDS_SEQUENCE_INITIALIZER;
    // The loan has length 0 and room for 2, so the third of the three listed topics does not fit.
    // The call reports that, yet the first two are written into the caller's own array.
    ASSERT_TRUE(DDS_TopicSeq_loan_contiguous(&loaned, buffer, 0, 2));
    EXPECT_EQ(DDS_DomainParticipant_get_topics(p, &loaned), DDS_RETCODE_OUT_OF_RESOURCES);
    EXPECT_EQ(DDS_TopicSeq_get_length(&loaned), 2);
    EXPECT_EQ(buffer[1], b);
    // The array belongs to this function, so the loan is given back before the sequence is
    // finalized.
    DDS_TopicSeq_unloan(&loaned);
    DDS_TopicSeq_finalize(&loaned);

    // The vendor-specific topic goes with the others at the end.
    DDS_Topic *v = DDS_Topic_narrow(DDS_DomainParticipant_lookup_topicdescription(p, "Vendor"));
    // Lookup by name still finds the topic that the listing leaves out.
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(DDS_DomainParticipant_delete_topic(p, v), DDS_RETCODE_OK);
}

TEST_F(TopicTest, FindTopicNeedsAnEnabledParticipant) {
    DDS_DomainParticipant *p = participant(0, false);
    const DDS_Duration_t none = {0, 0};
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DomainParticipant_find_topic(p, "Any", &none), nullptr);
    EXPECT_TRUE(log.contains("not enabled"));
    EXPECT_EQ(DDS_DomainParticipant_find_topic(p, "Any", nullptr), nullptr);
    EXPECT_TRUE(log.contains("timeout"));
}

TEST_F(TopicTest, FindTopicWaitsForTheTopicOrItsTimeout) {
    DDS_DomainParticipant *p = participant();
    // 50,000,000 nanoseconds, that is 50 ms. Nothing named "Late" exists yet, so the first call
    // ends with null.
    const DDS_Duration_t shortWait = {0, 50000000};
    EXPECT_EQ(DDS_DomainParticipant_find_topic(p, "Late", &shortWait), nullptr);

    // The waiter thread writes both values while this thread reads them, hence atomics. The result
    // is stored before the flag.
    std::atomic<DDS_Topic *> found{nullptr};
    std::atomic<bool> returned{false};
    std::thread waiter([&] {
        const DDS_Duration_t longWait = {30, 0};
        found = DDS_DomainParticipant_find_topic(p, "Late", &longWait);
        returned = true;
    });
    // Gives the waiter time to enter its call; the flag must still be false, since the topic does
    // not exist.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(returned.load());
    const auto start = std::chrono::steady_clock::now();
    DDS_Topic *late = keyedTopic(p, "Late");
    waiter.join();
    // The waiter's own timeout is 30 seconds, so a return within 10 shows that the creation woke
    // it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // Checked after the join because a failed ASSERT leaves the function, and destroying a thread
    // that was not joined ends the process.
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(found.load(), late);

    // With a type name, only a topic of that type is found.
    EXPECT_EQ(DDS_DomainParticipant_find_topic_w_type_name(p, "Late", QolvTestPlainTYPENAME, &shortWait), nullptr);
    EXPECT_EQ(DDS_DomainParticipant_find_topic_w_type_name(p, "Late", QolvTestKeyedTYPENAME, &shortWait), late);
}

// The participant stays disabled throughout: unlike find_topic, this lookup does not need it
// enabled. An unknown name and a null name both give null.
TEST_F(TopicTest, LookupFindsTopicsByNameOnly) {
    DDS_DomainParticipant *p = participant(0, false);
    DDS_Topic *topic = keyedTopic(p, "Looked");
    ASSERT_NE(topic, nullptr);
    EXPECT_EQ(DDS_DomainParticipant_lookup_topicdescription(p, "Looked"), DDS_Topic_as_topicdescription(topic));
    EXPECT_EQ(DDS_DomainParticipant_lookup_topicdescription(p, "Other"), nullptr);
    EXPECT_EQ(DDS_DomainParticipant_lookup_topicdescription(p, nullptr), nullptr);
}

}  // namespace
}  // namespace topictest
