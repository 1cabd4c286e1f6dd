// The QoS rules that read a live participant: its data-length and partition
// limits and its flow controllers.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../participant/participant_fixture.h"
#include "entity_qos_support.h"
#include "qolvcore/pres_endpoint_property.h"
#include "test_support.h"

using namespace entityqos;

namespace {

// Checks QoS rules whose outcome depends on a live participant. The fixture creates a disabled
// participant with small limits before a test and removes it afterwards. The tests pass QoS
// records to the is_consistentI functions, or convert them to the core's writer and reader
// properties and read the result there. Log output is captured beside the return value, because
// the message tells which rule refused. A converted property is released by finalize and then
// free, after the last look at it. One test creates a second participant with a multicast mapping,
// and one enables the fixture's participant partway through.
constexpr DDS_Long kLimit = 8;

// Makes the sequence exactly length octets long and counts up from 0, so a length of 8 gives 0 to
// 7. A failed ASSERT only leaves this helper: the test is marked failed, but the calling lambda
// carries on.
void fill(DDS_OctetSeq *value, DDS_Long length) {
    ASSERT_TRUE(DDS_OctetSeq_ensure_length(value, length, length));
    for (DDS_Long i = 0; i < length; ++i) *DDS_OctetSeq_get_reference(value, i) = static_cast<DDS_Octet>(i);
}

// Googletest builds a new fixture object for each test, so the participant is not shared and
// enabling it in one test does not carry over to the next.
class ParticipantRules : public parttest::ParticipantTest {
protected:
    // The base set-up runs before the participant is created and the base tear-down after it is
    // removed, so the participant lives wholly within the base fixture's span.
    void SetUp() override {
        ParticipantTest::SetUp();
        parttest::Qos qos;
        // The reference edits qos.value in place, so the limits have to be set before
        // createDisabled takes the QoS.
        DDS_DomainParticipantResourceLimitsQosPolicy &limits = qos.value.resource_limits;
        // The five data limits share one value, which lets a single loop test them all with 8 and
        // 9 octets.
        limits.topic_data_max_length = kLimit;
        limits.publisher_group_data_max_length = kLimit;
        limits.subscriber_group_data_max_length = kLimit;
        limits.writer_user_data_max_length = kLimit;
        limits.reader_user_data_max_length = kLimit;
        // Two partitions fit and a third is one too many.
        limits.max_partitions = 2;
        participant = createDisabled(qos);
        ASSERT_NE(participant, nullptr);
    }
    void TearDown() override {
        // Googletest runs TearDown even after a fatal failure in SetUp, so the pointer can still
        // be null here. The check inside is an EXPECT, so a failed removal does not skip the base
        // tear-down.
        if (participant != nullptr) {
            EXPECT_EQ(remove(participant), DDS_RETCODE_OK);
        }
        ParticipantTest::TearDown();
    }

    // Null until SetUp has created it. The fixture owns it, so a test may enable it but must not
    // remove it.
    DDS_DomainParticipant *participant = nullptr;
};

// Each record's data checked against its own limit of the participant:
// exactly at the limit passes, one octet over fails naming the limit.
TEST_F(ParticipantRules, DataLengthsAgainstTheParticipantsLimits) {
    // Pairs the limit's name, which the log must contain, with a function that builds a record
    // holding the given number of octets and checks it. The participant passed to it may be null.
    struct Case {
        const char *limit;
        std::function<bool(DDS_Long, DDS_DomainParticipant *)> consistentWith;
    };
    // The lambdas build a new record on every call, so the 8-octet and the 9-octet check share no
    // data.
    const Case cases[] = {
        {"resource_limits.topic_data_max_length",
         [](DDS_Long n, DDS_DomainParticipant *p) {
             TopicQos qos;
             fill(&qos.q.topic_data.value, n);
             return DDS_TopicQos_is_consistentI(&qos.q, p) != 0;
         }},
        {"resource_limits.publisher_group_data_max_length",
         [](DDS_Long n, DDS_DomainParticipant *p) {
             PublisherQos qos;
             fill(&qos.q.group_data.value, n);
             return DDS_PublisherQos_is_consistentI(&qos.q, p) != 0;
         }},
        {"resource_limits.subscriber_group_data_max_length",
         [](DDS_Long n, DDS_DomainParticipant *p) {
             SubscriberQos qos;
             fill(&qos.q.group_data.value, n);
             return DDS_SubscriberQos_is_consistentI(&qos.q, p) != 0;
         }},
        {"resource_limits.writer_user_data_max_length",
         [](DDS_Long n, DDS_DomainParticipant *p) {
             WriterQos qos;
             fill(&qos.q.user_data.value, n);
             // The other object arguments are null, so the participant is the only place the limit
             // can come from.
             return DDS_DataWriterQos_is_consistentI(&qos.q, nullptr, p, nullptr, nullptr) != 0;
         }},
        {"resource_limits.reader_user_data_max_length",
         [](DDS_Long n, DDS_DomainParticipant *p) {
             ReaderQos qos;
             fill(&qos.q.user_data.value, n);
             return DDS_DataReaderQos_is_consistentI(&qos.q, nullptr, p, nullptr) != 0;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.limit);
        {
            // The inner scope destroys this capture before the next one is made, which keeps the
            // passing and the failing call in separate logs.
            qolvtest::LogCapture log;
            EXPECT_TRUE(c.consistentWith(kLimit, participant));
            EXPECT_FALSE(log.contains("inconsistent"));
        }
        qolvtest::LogCapture log;
        // Nine octets against a limit of 8. Looking for the full dotted name makes sure that the
        // intended limit refused and not one of the other four.
        EXPECT_FALSE(c.consistentWith(kLimit + 1, participant));
        EXPECT_TRUE(log.contains(c.limit));
        // Without a participant there is no limit to exceed.
        EXPECT_TRUE(c.consistentWith(kLimit + 1, nullptr));
    }
}

// Both group records start with partitions a and b, which just meets the limit of 2, and then get
// a third name, c.
TEST_F(ParticipantRules, GroupPartitionsAgainstTheParticipantsLimit) {
    PublisherQos publisher;
    SubscriberQos subscriber;
    for (const char *name : {"a", "b"}) {
        for (DDS_StringSeq *names : {&publisher.q.partition.name, &subscriber.q.partition.name}) {
            const DDS_Long n = DDS_StringSeq_get_length(names);
            // The length before growing is also the index of the new element: with n = 1 the
            // sequence grows to 2 and the name goes to index 1.
            ASSERT_TRUE(DDS_StringSeq_ensure_length(names, n + 1, n + 1));
            *DDS_StringSeq_get_reference(names, n) = DDS_String_dup(name);
        }
    }
    EXPECT_TRUE(DDS_PublisherQos_is_consistentI(&publisher.q, participant));
    EXPECT_TRUE(DDS_SubscriberQos_is_consistentI(&subscriber.q, participant));
    for (DDS_StringSeq *names : {&publisher.q.partition.name, &subscriber.q.partition.name}) {
        ASSERT_TRUE(DDS_StringSeq_ensure_length(names, 3, 3));
        *DDS_StringSeq_get_reference(names, 2) = DDS_String_dup("c");
    }
    // Created after the passing checks, so the expected count of 2 covers just the two refused
    // calls, publisher and subscriber together.
    qolvtest::LogCapture log;
    EXPECT_FALSE(DDS_PublisherQos_is_consistentI(&publisher.q, participant));
    EXPECT_FALSE(DDS_SubscriberQos_is_consistentI(&subscriber.q, participant));
    EXPECT_EQ(log.count("max_partitions"), 2);
}

// An asynchronous writer names one of the participant's flow controllers.
TEST_F(ParticipantRules, WriterFlowControllerMustExistOnTheParticipant) {
    WriterQos qos;
    qos.q.publish_mode.kind = DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS;
    // A precondition for the next check: the record must already name the default controller, or
    // the pass would prove something else.
    ASSERT_STREQ(qos.q.publish_mode.flow_controller_name, DDS_DEFAULT_FLOW_CONTROLLER_NAME);
    EXPECT_TRUE(DDS_DataWriterQos_is_consistentI(&qos.q, nullptr, participant, nullptr, nullptr));

    // The old name is released before its pointer is overwritten, since it could not be reached
    // afterwards. The new name is a heap copy, so it can be released the same way.
    DDS_PublishModeQosPolicy_free_name(&qos.q.publish_mode);
    qos.q.publish_mode.flow_controller_name = DDS_String_dup("no.such.controller");
    qolvtest::LogCapture log;
    EXPECT_FALSE(DDS_DataWriterQos_is_consistentI(&qos.q, nullptr, participant, nullptr, nullptr));
    // The log has to give both the reason and the policy in which it was found.
    EXPECT_TRUE(log.contains("flow_controller_name not found"));
    EXPECT_TRUE(log.contains("publish_mode"));
}

// Through the participant an asynchronous writer's publish mode reaches the
// core as the participant's flow controller and comes back by its name; a
// controller the participant lacks fails the conversion.
TEST_F(ParticipantRules, WriterPublishModeThroughTheParticipantsFlowControllers) {
    constexpr DDS_UnsignedLong kUserWriterId = 0x00001102;
    WriterQos in;
    in.q.publish_mode.kind = DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS;
    in.q.publish_mode.priority = 5;
    // Starts zeroed, so a non-null flow controller after the conversion must have been set by it.
    PRESPsWriterProperty property{};
    ASSERT_EQ(DDS_DataWriterQos_to_presentation_qosI(&in.q, &property, participant, kUserWriterId, nullptr),
              DDS_RETCODE_OK);
    EXPECT_NE(property.publishMode.flowController, nullptr);
    EXPECT_EQ(property.publishMode.priority, 5);
    WriterQos out;
    // The way back needs the participant too, because the property holds a controller pointer
    // while the record holds a name.
    ASSERT_EQ(DDS_DataWriterQos_from_presentation_qos(&out.q, &property, participant), DDS_RETCODE_OK);
    EXPECT_EQ(out.q.publish_mode.kind, DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS);
    EXPECT_STREQ(out.q.publish_mode.flow_controller_name, DDS_DEFAULT_FLOW_CONTROLLER_NAME);
    EXPECT_EQ(out.q.publish_mode.priority, 5);
    EXPECT_EQ(DDS_DataWriterQos_finalize_presentation_qosI(&property), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DataWriterQos_free_presentation_qosI(&property), DDS_RETCODE_OK);

    DDS_PublishModeQosPolicy_free_name(&in.q.publish_mode);
    in.q.publish_mode.flow_controller_name = DDS_String_dup("no.such.controller");
    // A new property is used because the first has already been finalized and freed.
    PRESPsWriterProperty refused{};
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DataWriterQos_to_presentation_qosI(&in.q, &refused, participant, kUserWriterId, nullptr),
              DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_TRUE(log.contains("publish_mode"));
    // The release pair must also succeed on a property whose conversion was refused.
    EXPECT_EQ(DDS_DataWriterQos_finalize_presentation_qosI(&refused), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DataWriterQos_free_presentation_qosI(&refused), DDS_RETCODE_OK);
}

// An automatic multicast address of a reader is the one the participant's
// multicast mapping gives its topic, on the port the reader asked for.
TEST_F(ParticipantRules, ReaderAutomaticMulticastFromTheParticipantsMapping) {
    // The mapping belongs to the participant's QoS and the fixture's participant was created
    // without one, so this test creates its own.
    parttest::Qos qos;
    DDS_TransportMulticastMappingSeq &mappings = qos.value.multicast_mapping.value;
    ASSERT_TRUE(DDS_TransportMulticastMappingSeq_ensure_length(&mappings, 1, 1));
    DDS_TransportMulticastMapping_t *mapping = DDS_TransportMulticastMappingSeq_get_reference(&mappings, 0);
    mapping->topic_expression = DDS_String_dup("Square");
    mapping->addresses = DDS_String_dup("239.255.3.4");
    DDS_DomainParticipant *mapped = createDisabled(qos);
    ASSERT_NE(mapped, nullptr);

    ReaderQos reader;
    ASSERT_TRUE(DDS_TransportMulticastSettingsSeq_ensure_length(&reader.q.multicast.value, 1, 1));
    DDS_TransportMulticastSettings_t *asked =
        DDS_TransportMulticastSettingsSeq_get_reference(&reader.q.multicast.value, 0);
    asked->receive_address = DDS_String_dup("AUTOMATIC");
    asked->receive_port = 7900;
    constexpr DDS_UnsignedLong kUserReaderId = 0x00001207;
    for (const char *topic : {"Square", "Circle"}) {
        SCOPED_TRACE(topic);
        const bool matches = std::string(topic) == "Square";
        // Receives the resolved multicast settings. It is made anew in each pass, so the length of
        // 0 expected for Circle cannot be affected by the result for Square.
        DDS_TransportMulticastQosPolicy kept;
        DDS_TransportMulticastQosPolicy_initialize(&kept);
        PRESPsReaderProperty property{};
        qolvtest::LogCapture log;
        EXPECT_EQ(
            DDS_DataReaderQos_to_presentation_qos(&reader.q, &kept, &property, topic, mapped, kUserReaderId, nullptr),
            matches ? DDS_RETCODE_OK : DDS_RETCODE_ERROR);
        // Comparing two booleans requires the message for Circle and forbids it for Square.
        EXPECT_EQ(log.contains("!determine multicast transport locators"), !matches);
        if (matches) {
            ASSERT_EQ(DDS_TransportMulticastSettingsSeq_get_length(&kept.value), 1);
            const DDS_TransportMulticastSettings_t *got =
                DDS_TransportMulticastSettingsSeq_get_reference(&kept.value, 0);
            EXPECT_STREQ(got->receive_address, "239.255.3.4");
            EXPECT_EQ(got->receive_port, 7900);
        } else {
            EXPECT_EQ(DDS_TransportMulticastSettingsSeq_get_length(&kept.value), 0);
        }
        EXPECT_EQ(DDS_DataReaderQos_finalize_presentation_qosI(&property), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DataReaderQos_free_presentation_qosI(&property), DDS_RETCODE_OK);
        // The policy belongs to the test and not to the property, so it needs its own finalize.
        DDS_TransportMulticastQosPolicy_finalize(&kept);
    }
    // TearDown only removes the fixture's participant, so this one has to be removed here.
    EXPECT_EQ(remove(mapped), DDS_RETCODE_OK);
}

// A writer's and a reader's own locators are computed on an enabled
// participant's transports; a disabled participant leaves them to its
// enable.
TEST_F(ParticipantRules, EndpointLocatorsOnAnEnabledParticipant) {
    constexpr DDS_UnsignedLong kUserWriterId = 0x00001102;
    WriterQos qos;
    ASSERT_TRUE(DDS_TransportUnicastSettingsSeq_ensure_length(&qos.q.unicast.value, 1, 1));
    DDS_TransportUnicastSettingsSeq_get_reference(&qos.q.unicast.value, 0)->receive_port = 7777;

    PRESPsWriterProperty deferred{};
    // Starts at 1 so that a change can be seen: it stays 1 while the participant is disabled and
    // drops to 0 once the endpoint has locators of its own.
    deferred.useParticipantLocators = 1;
    ASSERT_EQ(DDS_DataWriterQos_to_presentation_qosI(&qos.q, &deferred, participant, kUserWriterId, nullptr),
              DDS_RETCODE_OK);
    EXPECT_EQ(deferred.unicastLocators.count, 0);
    EXPECT_EQ(deferred.useParticipantLocators, 1);
    EXPECT_EQ(DDS_DataWriterQos_finalize_presentation_qosI(&deferred), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DataWriterQos_free_presentation_qosI(&deferred), DDS_RETCODE_OK);

    // The deferred case has to come before this point, because the participant stays enabled for
    // the rest of the test.
    ASSERT_EQ(DDS_Entity_enable(entity(participant)), DDS_RETCODE_OK);
    PRESPsWriterProperty own{};
    own.useParticipantLocators = 1;
    ASSERT_EQ(DDS_DataWriterQos_to_presentation_qosI(&qos.q, &own, participant, kUserWriterId, nullptr),
              DDS_RETCODE_OK);
    // Guards the read of element 0. Only a lower bound is checked, since the number of locators
    // depends on the participant's transports.
    ASSERT_GT(own.unicastLocators.count, 0);
    EXPECT_EQ(own.unicastLocators.locator[0].port, 7777U);
    EXPECT_EQ(own.useParticipantLocators, 0);
    EXPECT_EQ(DDS_DataWriterQos_finalize_presentation_qosI(&own), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DataWriterQos_free_presentation_qosI(&own), DDS_RETCODE_OK);

    constexpr DDS_UnsignedLong kUserReaderId = 0x00001207;
    ReaderQos reader;
    ASSERT_TRUE(DDS_TransportUnicastSettingsSeq_ensure_length(&reader.q.unicast.value, 1, 1));
    // Differs from the writer's 7777, so a port taken from the wrong endpoint would show.
    DDS_TransportUnicastSettingsSeq_get_reference(&reader.q.unicast.value, 0)->receive_port = 7778;
    ASSERT_TRUE(DDS_TransportMulticastSettingsSeq_ensure_length(&reader.q.multicast.value, 1, 1));
    DDS_TransportMulticastSettings_t *group =
        DDS_TransportMulticastSettingsSeq_get_reference(&reader.q.multicast.value, 0);
    // A literal group address needs no multicast mapping, which this participant does not have.
    group->receive_address = DDS_String_dup("239.255.0.9");
    group->receive_port = 7900;
    DDS_TransportMulticastQosPolicy kept;
    DDS_TransportMulticastQosPolicy_initialize(&kept);
    PRESPsReaderProperty readerProperty{};
    readerProperty.useParticipantLocators = 1;
    ASSERT_EQ(DDS_DataReaderQos_to_presentation_qos(&reader.q, &kept, &readerProperty, "Square", participant,
                                                    kUserReaderId, nullptr),
              DDS_RETCODE_OK);
    ASSERT_GT(readerProperty.unicastLocators.count, 0);
    EXPECT_EQ(readerProperty.unicastLocators.locator[0].port, 7778U);
    EXPECT_EQ(readerProperty.useParticipantLocators, 0);
    // Unicast and multicast results land in separate lists, with port 7778 in the first and 7900
    // in the second.
    ASSERT_GT(readerProperty.multicastLocators.count, 0);
    EXPECT_EQ(readerProperty.multicastLocators.locator[0].port, 7900U);
    EXPECT_EQ(DDS_DataReaderQos_finalize_presentation_qosI(&readerProperty), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DataReaderQos_free_presentation_qosI(&readerProperty), DDS_RETCODE_OK);
    DDS_TransportMulticastQosPolicy_finalize(&kept);
}

// The default records pass every rule of a default participant.
TEST_F(ParticipantRules, DefaultRecordsAreConsistent) {
    // The participant is the fixture's, so the initial records must also fit data limits of 8
    // octets and at most 2 partitions.
    TopicQos topic;
    PublisherQos publisher;
    SubscriberQos subscriber;
    WriterQos writer;
    ReaderQos reader;
    // One capture spans the five checks, so a rule that logs an inconsistency and still returns
    // true fails the test.
    qolvtest::LogCapture log;
    EXPECT_TRUE(DDS_TopicQos_is_consistentI(&topic.q, participant));
    EXPECT_TRUE(DDS_PublisherQos_is_consistentI(&publisher.q, participant));
    EXPECT_TRUE(DDS_SubscriberQos_is_consistentI(&subscriber.q, participant));
    EXPECT_TRUE(DDS_DataWriterQos_is_consistentI(&writer.q, nullptr, participant, nullptr, nullptr));
    EXPECT_TRUE(DDS_DataReaderQos_is_consistentI(&reader.q, nullptr, participant, nullptr));
    EXPECT_FALSE(log.contains("inconsistent"));
}

}  // namespace
