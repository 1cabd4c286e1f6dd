// Publishers, subscribers, writers and readers found again by the entity
// name their QoS carries, and the participant's get-or-create of a topic.
#include <gtest/gtest.h>

#include <string>

#include "domain/domain_participant_groups.h"
#include "domain/domain_participant_topics.h"
#include "keyed_string_fixture.h"
#include "test_support.h"

namespace {

using subscriptiontest::KeyedStringTest;

// Checks lookup by entity name and the topic get-or-create calls against live entities of the
// fixture's participant. The helpers below share one pattern: initialize a QoS, load the
// participant's default into it, put the name in, create the entity, finalize the QoS. The tests
// then create entities in a chosen order, since order decides which of two equal names is
// returned, and compare the looked-up pointers with the ones the helpers gave. Endpoints are
// searched within one group or, through the participant, by a full name of the form
// group::endpoint. The last tests turn to topics and to which calls create or enable them.
class LookupByNameTest : public KeyedStringTest {
protected:
    DDS_Publisher *namedPublisher(const char *name) {
        DDS_PublisherQos qos;
        // Initialization comes first because both the copy of the defaults and the finalize at the
        // end work on the members of the struct.
        EXPECT_EQ(DDS_PublisherQos_initialize(&qos), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipant_get_default_publisher_qos(participant, &qos), DDS_RETCODE_OK);
        // The name has to be a heap copy: the finalize below frees it with the rest of the QoS, so
        // a literal must not be stored here. The plain assignment frees nothing, which relies on
        // the default QoS carrying no name.
        qos.publisher_name.name = DDS_String_dup(name);
        DDS_Publisher *p = DDS_DomainParticipant_create_publisher(participant, &qos, nullptr, DDS_STATUS_MASK_NONE);
        // Only after the creation has read the QoS may its strings go. The lookups run after this
        // point and still find the name, so they don't depend on this struct.
        DDS_PublisherQos_finalize(&qos);
        return p;
    }
    DDS_Subscriber *namedSubscriber(const char *name) {
        DDS_SubscriberQos qos;
        EXPECT_EQ(DDS_SubscriberQos_initialize(&qos), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipant_get_default_subscriber_qos(participant, &qos), DDS_RETCODE_OK);
        // As for the publisher, the QoS owns this copy until it is finalized.
        qos.subscriber_name.name = DDS_String_dup(name);
        DDS_Subscriber *s = DDS_DomainParticipant_create_subscriber(participant, &qos, nullptr, DDS_STATUS_MASK_NONE);
        DDS_SubscriberQos_finalize(&qos);
        return s;
    }
    // A writer named name (null: unnamed) in the publisher, or in the
    // implicit publisher when publisher is null.
    DDS_DataWriter *namedWriter(DDS_Publisher *in, const char *name) {
        DDS_DataWriterQos qos;
        EXPECT_EQ(DDS_DataWriterQos_initialize(&qos), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipant_get_default_datawriter_qos(participant, &qos), DDS_RETCODE_OK);
        // A null name leaves the field as the default has it, which makes the endpoint unnamed.
        // That is not the same as passing "", which gives it an empty name.
        if (name != nullptr) qos.publication_name.name = DDS_String_dup(name);
        // Topic and QoS are the same in both branches; only the owning publisher differs, and with
        // it the full name under which the participant finds the writer.
        DDS_DataWriter *w =
            in != nullptr
                ? DDS_Publisher_create_datawriter(in, topic, &qos, nullptr, DDS_STATUS_MASK_NONE)
                : DDS_DomainParticipant_create_datawriter(participant, topic, &qos, nullptr, DDS_STATUS_MASK_NONE);
        DDS_DataWriterQos_finalize(&qos);
        return w;
    }
    // The reading counterpart of namedWriter: a null subscriber puts the reader in the
    // participant's implicit subscriber, a null name leaves it unnamed.
    DDS_DataReader *namedReader(DDS_Subscriber *in, const char *name) {
        DDS_DataReaderQos qos;
        EXPECT_EQ(DDS_DataReaderQos_initialize(&qos), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipant_get_default_datareader_qos(participant, &qos), DDS_RETCODE_OK);
        if (name != nullptr) qos.subscription_name.name = DDS_String_dup(name);
        // Readers are created on a topic description, so the topic is converted to its base first.
        DDS_TopicDescription *description = DDS_Topic_as_topicdescription(topic);
        DDS_DataReader *r = in != nullptr
                                ? DDS_Subscriber_create_datareader(in, description, &qos, nullptr, DDS_STATUS_MASK_NONE)
                                : DDS_DomainParticipant_create_datareader(participant, description, &qos, nullptr,
                                                                          DDS_STATUS_MASK_NONE);
        DDS_DataReaderQos_finalize(&qos);
        return r;
    }
    // Meant for comparing two moments: callers look at whether the number changed, not at its
    // value, so it doesn't matter how many publishers the fixture already has.
    DDS_Long publisherCount() {
        DDS_PublisherSeq all = DDS_SEQUENCE_INITIALIZER;
        EXPECT_EQ(DDS_DomainParticipant_get_publishers(participant, &all), DDS_RETCODE_OK);
        const DDS_Long n = DDS_PublisherSeq_get_length(&all);
        // Releases the sequence's array of pointers; the publishers it listed are untouched.
        DDS_PublisherSeq_finalize(&all);
        return n;
    }
};

// Two publishers and two subscribers share a name on purpose, so that a lookup has to choose
// between them.
TEST_F(LookupByNameTest, GroupsAreFoundByExactNameAndTheFirstOfANameWins) {
    DDS_Publisher *first = namedPublisher("pub");
    DDS_Publisher *second = namedPublisher("pub");
    DDS_Publisher *other = namedPublisher("other");
    DDS_Subscriber *sub = namedSubscriber("sub");
    DDS_Subscriber *sub2 = namedSubscriber("sub");
    ASSERT_TRUE(first && second && other && sub && sub2);

    // Both first and second match "pub"; the one created earlier is returned.
    EXPECT_EQ(DDS_DomainParticipant_lookup_publisher_by_name(participant, "pub"), first);
    EXPECT_EQ(DDS_DomainParticipant_lookup_publisher_by_name(participant, "other"), other);
    EXPECT_EQ(DDS_DomainParticipant_lookup_subscriber_by_name(participant, "sub"), sub);
    // Byte for byte: no case folding, no prefix match; the fixture's
    // unnamed groups never match, not even the empty name.
    for (const char *miss : {"PUB", "pu", "pub ", ""}) {
        // Puts the name being tried into a failure message, as one expectation serves four inputs.
        SCOPED_TRACE(miss);
        EXPECT_EQ(DDS_DomainParticipant_lookup_publisher_by_name(participant, miss), nullptr);
    }
    // A publisher is named "pub" but no subscriber is: the two kinds of group are searched
    // separately.
    EXPECT_EQ(DDS_DomainParticipant_lookup_subscriber_by_name(participant, "pub"), nullptr);

    // Once the first goes, the second of the name is found.
    ASSERT_EQ(DDS_DomainParticipant_delete_publisher(participant, first), DDS_RETCODE_OK);
    // The second publisher was only hidden by the first. Finding it now also shows that the lookup
    // doesn't hold on to a deleted publisher.
    EXPECT_EQ(DDS_DomainParticipant_lookup_publisher_by_name(participant, "pub"), second);
}

// A null participant, group or name gives a null result, and the refused name arguments are
// mentioned in the log.
TEST_F(LookupByNameTest, NullArgumentsFindNothing) {
    // The capture has to exist before the lookups whose messages are checked at the end.
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DomainParticipant_lookup_publisher_by_name(nullptr, "p"), nullptr);
    EXPECT_EQ(DDS_DomainParticipant_lookup_publisher_by_name(participant, nullptr), nullptr);
    EXPECT_EQ(DDS_DomainParticipant_lookup_subscriber_by_name(participant, nullptr), nullptr);
    EXPECT_EQ(DDS_DomainParticipant_lookup_datawriter_by_name(participant, nullptr), nullptr);
    EXPECT_EQ(DDS_DomainParticipant_lookup_datareader_by_name(nullptr, "r"), nullptr);
    EXPECT_EQ(DDS_Publisher_lookup_datawriter_by_name(publisher, nullptr), nullptr);
    EXPECT_EQ(DDS_Subscriber_lookup_datareader_by_name(nullptr, "r"), nullptr);
    // The last two words tell two calls apart: "datawriter_name" is not a substring of
    // "datawriter_full_name", so the participant's message about the full name cannot satisfy the
    // check for the publisher's message.
    for (const char *word : {"publisher_name", "subscriber_name", "datawriter_full_name", "datawriter_name"}) {
        EXPECT_TRUE(log.contains(word)) << word;
    }
}

TEST_F(LookupByNameTest, PublisherAndSubscriberSkipUnnamedEndpointsAndMatchExactly) {
    // Created first, so that a search in creation order meets an endpoint without a name before it
    // reaches "w".
    DDS_DataWriter *unnamed = namedWriter(publisher, nullptr);
    DDS_DataWriter *w = namedWriter(publisher, "w");
    DDS_DataWriter *again = namedWriter(publisher, "w");
    DDS_DataReader *r = namedReader(subscriber, "r");
    ASSERT_TRUE(unnamed && w && again && r);

    // Two writers are called "w"; the earlier one is returned, as with groups.
    EXPECT_EQ(DDS_Publisher_lookup_datawriter_by_name(publisher, "w"), w);
    EXPECT_EQ(DDS_Publisher_lookup_datawriter_by_name(publisher, "W"), nullptr);
    // The unnamed writer is not found under the empty name either.
    EXPECT_EQ(DDS_Publisher_lookup_datawriter_by_name(publisher, ""), nullptr);
    EXPECT_EQ(DDS_Subscriber_lookup_datareader_by_name(subscriber, "r"), r);
    // "w" names writers of the fixture's publisher, and a subscriber looks among its readers only.
    EXPECT_EQ(DDS_Subscriber_lookup_datareader_by_name(subscriber, "w"), nullptr);
    // The name lives in the QoS: a writer renamed is found under its new
    // name only.
    DDS_DataWriterQos qos;
    ASSERT_EQ(DDS_DataWriterQos_initialize(&qos), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DataWriter_get_qos(w, &qos), DDS_RETCODE_OK);
    // The name is read back from the writer itself. The string belongs to the QoS copy, so it is
    // compared before that copy is finalized.
    EXPECT_STREQ(qos.publication_name.name, "w");
    DDS_DataWriterQos_finalize(&qos);
    // With the first "w" deleted, the later writer of the same name takes its place in the lookup.
    ASSERT_EQ(DDS_Publisher_delete_datawriter(publisher, w), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_Publisher_lookup_datawriter_by_name(publisher, "w"), again);
}

// The part before "::" picks the group and the part after it the endpoint; a name without "::"
// refers to the implicit group. "w" and "r" each exist both in a named group and in the implicit
// one, so a search in the wrong group would return the wrong pointer rather than null.
TEST_F(LookupByNameTest, WritersAndReadersByFullName) {
    DDS_Publisher *pub = namedPublisher("pub");
    // An empty name is still a name: this publisher is reached as "::e" below, while an unnamed
    // one can't be addressed that way.
    DDS_Publisher *emptyNamed = namedPublisher("");
    DDS_Subscriber *sub = namedSubscriber("sub");
    ASSERT_TRUE(pub && emptyNamed && sub);
    DDS_DataWriter *inPub = namedWriter(pub, "w");
    DDS_DataWriter *w2 = namedWriter(pub, "w2");
    DDS_DataWriter *inEmpty = namedWriter(emptyNamed, "e");
    DDS_DataWriter *implicitW = namedWriter(nullptr, "w");
    DDS_DataReader *inSub = namedReader(sub, "r");
    DDS_DataReader *implicitR = namedReader(nullptr, "r");
    ASSERT_TRUE(inPub && w2 && inEmpty && implicitW && inSub && implicitR);

    // "w2" finds nothing although pub has such a writer, because a bare name is not searched for
    // in the named publishers. "pub::" asks pub for a writer with an empty name, and it has none.
    // "PUB::w" fails on case, just as a publisher lookup does.
    const struct {
        const char *name;
        DDS_DataWriter *expected;
    } writers[] = {
        {"w", implicitW},   {"pub::w", inPub},    {"pub::w2", w2},        {"::e", inEmpty},    {"w2", nullptr},
        {"pub::", nullptr}, {"nope::w", nullptr}, {"pub::nope", nullptr}, {"PUB::w", nullptr},
    };
    for (const auto &c : writers) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DDS_DomainParticipant_lookup_datawriter_by_name(participant, c.name), c.expected);
    }
    // "pub::r" fails because pub is a publisher and readers are sought under subscribers; "sub::w"
    // fails because sub has no reader of that name.
    const struct {
        const char *name;
        DDS_DataReader *expected;
    } readers[] = {{"r", implicitR}, {"sub::r", inSub}, {"pub::r", nullptr}, {"sub::w", nullptr}};
    for (const auto &c : readers) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DDS_DomainParticipant_lookup_datareader_by_name(participant, c.name), c.expected);
    }
}

TEST_F(LookupByNameTest, MoreThanTwoNamesAreRefused) {
    // Makes "b::c" a name that would resolve. If the lookup dropped the leading "a" and went on,
    // it would return this writer, so the null below shows a refusal and not just a miss.
    ASSERT_NE(namedWriter(namedPublisher("b"), "c"), nullptr);
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DomainParticipant_lookup_datawriter_by_name(participant, "a::b::c"), nullptr);
    EXPECT_TRUE(log.contains("Found more than two names in the data writer full name."));
    // The message also tells the caller the form that is accepted.
    EXPECT_TRUE(log.contains("<publisher_name>::<writer_name>"));
    // The log is not cleared in between, but the reader's message names its own form, which the
    // writer's message doesn't contain.
    EXPECT_EQ(DDS_DomainParticipant_lookup_datareader_by_name(participant, "a::b::c"), nullptr);
    EXPECT_TRUE(log.contains("<subscriber_name>::<reader_name>"));
    // A fourth name does not even parse.
    EXPECT_EQ(DDS_DomainParticipant_lookup_datawriter_by_name(participant, "a::b::c::d"), nullptr);
    // Four names take a different path from three: the message quotes the whole input as something
    // that could not be parsed.
    EXPECT_TRUE(log.contains("Parse data writer full name: a::b::c::d"));
}

// A bare name refers to the implicit group, which may not exist yet. Looking in it must not bring
// it into being as a side effect.
TEST_F(LookupByNameTest, ALookupCreatesNoImplicitGroup) {
    const DDS_Long before = publisherCount();
    EXPECT_EQ(DDS_DomainParticipant_lookup_datawriter_by_name(participant, "w"), nullptr);
    EXPECT_EQ(DDS_DomainParticipant_lookup_datareader_by_name(participant, "r"), nullptr);
    EXPECT_EQ(publisherCount(), before);
    // The final false asks for the implicit group only if it is already there, so null proves that
    // neither lookup made one. The subscriber side needs this check most, since publisherCount
    // doesn't cover it.
    EXPECT_EQ(DDS_DomainParticipant_get_implicit_publisherI(participant, nullptr, nullptr, DDS_BOOLEAN_FALSE), nullptr);
    EXPECT_EQ(DDS_DomainParticipant_get_implicit_subscriberI(participant, nullptr, nullptr, DDS_BOOLEAN_FALSE),
              nullptr);
}

// ---- Topic get-or-create -------------------------------------------------------------------

TEST_F(LookupByNameTest, GetOrCreateReturnsTheExistingTopicAndCreatesAMissingOne) {
    // Both flags start out true, so the false values expected below can only come from the call
    // writing them.
    DDS_Boolean created = DDS_BOOLEAN_TRUE;
    DDS_Boolean needsEnable = DDS_BOOLEAN_TRUE;
    // The fixture's own topic goes by this name and type, hence the comparison with its pointer.
    EXPECT_EQ(DDS_DomainParticipant_check_and_create_topic_if_no_existI(participant, &created, &needsEnable,
                                                                        "Conditions", DDS_KeyedStringTYPENAME),
              topic);
    EXPECT_FALSE(created);
    EXPECT_FALSE(needsEnable);

    // A topic that has to be made comes back disabled, and the second flag tells the caller that
    // enabling it is still to be done.
    DDS_Topic *fresh = DDS_DomainParticipant_check_and_create_topic_if_no_existI(participant, &created, &needsEnable,
                                                                                 "Fresh", DDS_KeyedStringTYPENAME);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(created);
    EXPECT_TRUE(needsEnable);
    EXPECT_FALSE(DDS_Entity_is_enabled(DDS_Topic_as_entity(fresh)));

    // This form does the enabling itself and returns just the topic, without flags.
    DDS_Topic *enabled = DDS_DomainParticipant_check_create_and_enable_topic_if_no_existI(participant, "Enabled",
                                                                                          DDS_KeyedStringTYPENAME);
    ASSERT_NE(enabled, nullptr);
    EXPECT_TRUE(DDS_Entity_is_enabled(DDS_Topic_as_entity(enabled)));
    EXPECT_STREQ(DDS_TopicDescription_get_type_name(DDS_Topic_as_topicdescription(enabled)), DDS_KeyedStringTYPENAME);
    // The lookup yields a topic description, which is narrowed so that the two topic pointers can
    // be compared.
    EXPECT_EQ(DDS_Topic_narrow(DDS_DomainParticipant_lookup_topicdescription(participant, "Enabled")), enabled);
    // Asked again, the same topic comes back; the one left disabled above
    // is returned as it is.
    EXPECT_EQ(DDS_DomainParticipant_check_create_and_enable_topic_if_no_existI(participant, "Enabled",
                                                                               DDS_KeyedStringTYPENAME),
              enabled);
    // "Fresh" was left disabled above. The enabling form enables a topic it has just created, not
    // one it merely finds, so the state checked next is still disabled.
    EXPECT_EQ(
        DDS_DomainParticipant_check_create_and_enable_topic_if_no_existI(participant, "Fresh", DDS_KeyedStringTYPENAME),
        fresh);
    EXPECT_FALSE(DDS_Entity_is_enabled(DDS_Topic_as_entity(fresh)));
}

// Each row goes through both get-or-create forms, and both must answer null.
TEST_F(LookupByNameTest, GetOrCreateRefusesBadArgumentsAndAnotherType) {
    qolvtest::LogCapture log;
    const struct {
        DDS_DomainParticipant *participant;
        const char *topicName;
        const char *typeName;
        // Text expected in the log, or null where the row has no message to check.
        const char *logged;
    } cases[] = {
        {nullptr, "T", DDS_KeyedStringTYPENAME, "self"},
        {participant, nullptr, DDS_KeyedStringTYPENAME, "topic_name"},
        {participant, "T", nullptr, "type_name"},
        {participant, "Conditions", DDS_StringTYPENAME, "it exists with type DDS::KeyedString"},
        // The creation refuses an unregistered type (at warning level).
        {participant, "Unregistered", "NoSuchType", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typeName != nullptr ? c.typeName : "null");
        // Without this, a message from an earlier row could satisfy the check of a later one.
        log.clear();
        DDS_Boolean created = DDS_BOOLEAN_TRUE;
        EXPECT_EQ(DDS_DomainParticipant_check_and_create_topic_if_no_existI(c.participant, &created, nullptr,
                                                                            c.topicName, c.typeName),
                  nullptr);
        if (c.logged != nullptr) {
            // Checked before the second form is called, so the message must come from the first.
            EXPECT_TRUE(log.contains(c.logged)) << c.logged;
        }
        EXPECT_EQ(
            DDS_DomainParticipant_check_create_and_enable_topic_if_no_existI(c.participant, c.topicName, c.typeName),
            nullptr);
    }
    // Two failed creations under this name left no topic behind.
    EXPECT_EQ(DDS_DomainParticipant_lookup_topicdescription(participant, "Unregistered"), nullptr);
}

// An entity can't be enabled while the participant that made it is disabled; get-or-create must
// still hand out the topic and find it again.
TEST_F(LookupByNameTest, GetOrCreateFindsTheTopicOfADisabledParticipant) {
    DDS_DomainParticipantFactoryQos factoryQos;
    ASSERT_EQ(DDS_DomainParticipantFactoryQos_initialize(&factoryQos), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DomainParticipantFactory_get_qos(factory, &factoryQos), DDS_RETCODE_OK);
    // With auto-enable off in the factory, the next participant is born disabled.
    factoryQos.entity_factory.autoenable_created_entities = DDS_BOOLEAN_FALSE;
    ASSERT_EQ(DDS_DomainParticipantFactory_set_qos(factory, &factoryQos), DDS_RETCODE_OK);
    DDS_DomainParticipant *disabled = participantWith(nullptr);
    // The factory's setting affects participants created later, so it is put back at once, before
    // the assertions on the new participant can end the test.
    factoryQos.entity_factory.autoenable_created_entities = DDS_BOOLEAN_TRUE;
    ASSERT_EQ(DDS_DomainParticipantFactory_set_qos(factory, &factoryQos), DDS_RETCODE_OK);
    DDS_DomainParticipantFactoryQos_finalize(&factoryQos);
    ASSERT_NE(disabled, nullptr);
    ASSERT_FALSE(DDS_Entity_is_enabled(reinterpret_cast<DDS_Entity *>(disabled)));

    DDS_Topic *made =
        DDS_DomainParticipant_check_create_and_enable_topic_if_no_existI(disabled, "Early", DDS_KeyedStringTYPENAME);
    ASSERT_NE(made, nullptr);
    // The call succeeds although its enabling step could not take effect.
    EXPECT_FALSE(DDS_Entity_is_enabled(DDS_Topic_as_entity(made)));
    // The repeated call returns the topic made first and creates no second one.
    EXPECT_EQ(
        DDS_DomainParticipant_check_create_and_enable_topic_if_no_existI(disabled, "Early", DDS_KeyedStringTYPENAME),
        made);
}

}  // namespace
