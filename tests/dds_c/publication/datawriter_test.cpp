// Data writers: creation in a publisher, the write road's checks, and
// samples written through typed writers taken back from a core reader.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core_sample_road.h"
#include "dds_c/dds_c.h"
#include "test_support.h"
#include "publication/datawriter_impl.h"
#include "qolvcore/pres_ps_reader.h"
#include "qolvcore/result.h"
#include "subscription/subscriber_impl.h"
#include "topic/topic_impl.h"
#include "infrastructure/participant_access.h"
#include "infrastructure/untyped_endpoint.h"
#include "writer_fixture.h"

namespace {

using writertest::WriterQos;

// One participant for the suite with the string types registered and a
// topic of each; every test gets its own publisher.
class DataWriterTest : public ::testing::Test {
protected:
    // The entities land in static members, so the whole suite shares one participant and two
    // topics. Both types are registered before the topics are made, because each topic names its
    // type by the string it was registered under.
    static void SetUpTestSuite() {
        factory = DDS_DomainParticipantFactory_get_instance();
        ASSERT_NE(factory, nullptr);
        participant = DDS_DomainParticipantFactory_create_participant(factory, 0, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr,
                                                                      DDS_STATUS_MASK_NONE);
        ASSERT_NE(participant, nullptr);
        // A fatal failure inside registerType returns from registerType alone and lets this
        // function go on, so the two topic checks at the end still matter.
        registerType(DDS_StringTYPENAME, DDS_StringPlugin_new, DDS_StringPlugin_delete);
        registerType(DDS_KeyedStringTYPENAME, DDS_KeyedStringPlugin_new, DDS_KeyedStringPlugin_delete);
        stringTopic = DDS_DomainParticipant_create_topic(participant, "Text", DDS_StringTYPENAME,
                                                         &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        keyedTopic = DDS_DomainParticipant_create_topic(participant, "KeyedText", DDS_KeyedStringTYPENAME,
                                                        &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(stringTopic, nullptr);
        ASSERT_NE(keyedTopic, nullptr);
    }
    // Deletion runs from the inside out: topics first, then the participant that holds them, then
    // the factory instance. A participant that still contains entities refuses to be deleted.
    static void TearDownTestSuite() {
        EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(participant), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, participant), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
    }
    // Checking the participant first stops a test at once when the suite's set-up failed, before a
    // null participant reaches the calls below.
    void SetUp() override {
        ASSERT_NE(participant, nullptr);
        publisher = DDS_DomainParticipant_create_publisher(participant, &DDS_PUBLISHER_QOS_DEFAULT, nullptr,
                                                           DDS_STATUS_MASK_NONE);
        ASSERT_NE(publisher, nullptr);
    }
    void TearDown() override {
        // The core reader was created straight through the presentation participant, not through
        // the subscriber's C API, so it is destroyed by that same road. It has to go before the
        // subscriber, whose reader group it belongs to. Tests that made no reader leave both
        // pointers null and skip these steps.
        if (reader != nullptr) {
            int reason = ZUV_RESULT_OK;
            EXPECT_TRUE(PRESParticipant_destroyLocalEndpoint(
                DDS_DomainParticipant_get_presentation_participantI(participant), &reason,
                PRESPsReaderGroup_asGroup(DDS_Subscriber_get_presentation_subscriberI(subscriber)), reader, worker()));
        }
        if (subscriber != nullptr) {
            EXPECT_EQ(DDS_DomainParticipant_delete_subscriber(participant, subscriber), DDS_RETCODE_OK);
        }
        // Writers that a test left behind are deleted here, so tests need not delete their own.
        // The call also succeeds on a publisher that is already empty, as at the end of
        // CreatedWritersAreListedFoundAndDeleted.
        EXPECT_EQ(DDS_Publisher_delete_contained_entities(publisher), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipant_delete_publisher(participant, publisher), DDS_RETCODE_OK);
    }

    // Makes a plugin, registers it under the given name and drops it again. Registration is
    // checked with EXPECT rather than ASSERT, so a failure there still reaches the drop and each
    // made plugin is paired with one delete.
    static void registerType(const char *name, PRESTypePlugin *(*make)(), void (*drop)(PRESTypePlugin *)) {
        PRESTypePlugin *plugin = make();
        ASSERT_NE(plugin, nullptr);
        EXPECT_EQ(DDS_DomainParticipant_register_type(participant, name, plugin, nullptr), DDS_RETCODE_OK);
        drop(plugin);
    }

    // The core calls in this fixture take a worker explicitly; they are handed the participant's
    // own.
    static REDAWorker *worker() {
        return DDS_DomainParticipant_get_workerI(DDS_DomainParticipant_as_entity(participant));
    }

    // A core reader of the topic in a new subscriber: what the writers'
    // samples reach.
    void makeReader(DDS_Topic *topic, uint32_t objectKind) {
        // The subscriber goes into the member at once, so TearDown deletes it even when a later
        // check in this method fails.
        subscriber = DDS_DomainParticipant_create_subscriber(participant, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr,
                                                             DDS_STATUS_MASK_NONE);
        ASSERT_NE(subscriber, nullptr);
        DDS_DataReaderQos qos;
        ASSERT_EQ(DDS_DataReaderQos_initialize(&qos), DDS_RETCODE_OK);
        // With a keep-last depth of 1, a newer sample of an instance could push out one not yet
        // taken. Ten leaves room for the write and the dispose that KeyedStringInstanceLife takes
        // together.
        qos.history.depth = 10;
        PRESPsReaderProperty property{};
        DDS_TransportMulticastQosPolicy multicast;
        DDS_TransportMulticastQosPolicy_initialize(&multicast);
        // The C QoS is translated into the property the core understands. The topic supplies both
        // the name and the description, and objectKind must be the value given to the endpoint
        // creation below.
        ASSERT_EQ(DDS_DataReaderQos_to_presentation_qos(
                      &qos, &multicast, &property, DDS_TopicDescription_get_name(DDS_Topic_as_topicdescription(topic)),
                      participant, objectKind, DDS_Topic_as_topicdescription(topic)),
                  DDS_RETCODE_OK);
        int reason = ZUV_RESULT_OK;
        // The core returns a general endpoint, which is cast to the reader type. It is created in
        // the subscriber's group, the same group TearDown names when destroying it.
        reader = static_cast<PRESPsReader *>(PRESParticipant_createLocalEndpoint(
            DDS_DomainParticipant_get_presentation_participantI(participant), &reason, nullptr,
            PRESPsReaderGroup_asGroup(DDS_Subscriber_get_presentation_subscriberI(subscriber)),
            DDS_Topic_get_presentation_topicI(topic), objectKind, &property, nullptr, 0, 0, worker()));
        // The property, the multicast policy and the QoS are released before the reader is
        // checked, so a failed creation still frees them.
        DDS_DataReaderQos_finalize_presentation_qosI(&property);
        DDS_DataReaderQos_free_presentation_qosI(&property);
        DDS_TransportMulticastQosPolicy_finalize(&multicast);
        DDS_DataReaderQos_finalize(&qos);
        ASSERT_NE(reader, nullptr);
        // The reader may come back enabled already, so it is enabled here only when it is not.
        if (!PRESPsReader_isEnabled(reader)) {
            ASSERT_TRUE(PRESPsReader_enable(reader, &reason, worker()));
        }
    }

    // Takes everything (lent) and hands each sample with its information
    // to visit.
    template <class Visit>
    int takeAll(Visit visit) {
        // The arrays and the samples in them are lent by the reader until PRESPsReader_finish, so
        // visit must copy whatever the test wants to keep.
        void **samples = nullptr;
        PRESSampleInfo **infos = nullptr;
        int32_t count = 0;
        int reason = ZUV_RESULT_OK;
        EXPECT_TRUE(qolvtest::coreAccess(reader, qolvtest::Select{.take = true}, &samples, &count, &infos, &reason));
        for (int32_t i = 0; i < count; ++i) visit(samples[i], *infos[i]);
        // An empty take has no samples to hand back, so finish is skipped when the count is zero.
        if (count > 0) {
            EXPECT_TRUE(PRESPsReader_finish(reader, samples, infos, count, 1, worker()));
        }
        return count;
    }

    // Creates a writer in this test's publisher without a listener. The result is null when
    // creation is refused, so callers check it before relying on it.
    DDS_DataWriter *writer(DDS_Topic *topic, const DDS_DataWriterQos *qos = &DDS_DATAWRITER_QOS_DEFAULT) {
        return DDS_Publisher_create_datawriter(publisher, topic, qos, nullptr, DDS_STATUS_MASK_NONE);
    }

    // These are shared across the suite, while the three members below start as null for each
    // test, since gtest builds a new fixture object per test. TearDown relies on those nulls to
    // know what was made.
    static inline DDS_DomainParticipantFactory *factory = nullptr;
    static inline DDS_DomainParticipant *participant = nullptr;
    static inline DDS_Topic *stringTopic = nullptr;
    static inline DDS_Topic *keyedTopic = nullptr;
    DDS_Publisher *publisher = nullptr;
    DDS_Subscriber *subscriber = nullptr;
    PRESPsReader *reader = nullptr;
};

TEST_F(DataWriterTest, CreatedWritersAreListedFoundAndDeleted) {
    DDS_DataWriter *w1 = writer(stringTopic);
    DDS_DataWriter *w2 = writer(keyedTopic);
    ASSERT_NE(w1, nullptr);
    ASSERT_NE(w2, nullptr);
    EXPECT_TRUE(DDS_Entity_is_enabled(DDS_DataWriter_as_entity(w1)));
    EXPECT_EQ(DDS_DataWriter_get_publisher(w1), publisher);
    EXPECT_EQ(DDS_DataWriter_get_topic(w2), keyedTopic);
    // Lookup goes by topic name: "KeyedText" finds the writer of the keyed topic, and a name
    // without a writer gives null instead of an error.
    EXPECT_EQ(DDS_Publisher_lookup_datawriter(publisher, "KeyedText"), w2);
    EXPECT_EQ(DDS_Publisher_lookup_datawriter(publisher, "Nothing"), nullptr);

    DDS_DataWriterSeq all = DDS_SEQUENCE_INITIALIZER;
    ASSERT_EQ(DDS_Publisher_get_all_datawriters(publisher, &all), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DataWriterSeq_get_length(&all), 2);
    // A loaned buffer of one writer keeps what fits.
    DDS_DataWriter *one[1] = {nullptr};
    DDS_DataWriterSeq loaned = DDS_SEQUENCE_INITIALIZER;
    ASSERT_TRUE(DDS_DataWriterSeq_loan_contiguous(&loaned, one, 0, 1));
    // Two writers meet a loaned maximum of 1. The call cannot grow a buffer it does not own, so it
    // reports OUT_OF_RESOURCES, yet the length still becomes 1. The error code therefore does not
    // mean the sequence is empty.
    EXPECT_EQ(DDS_Publisher_get_all_datawriters(publisher, &loaned), DDS_RETCODE_OUT_OF_RESOURCES);
    EXPECT_EQ(DDS_DataWriterSeq_get_length(&loaned), 1);
    // The buffer is the local array, so the sequence must let go of it rather than free it.
    EXPECT_TRUE(DDS_DataWriterSeq_unloan(&loaned));

    // Another publisher's writer is not this one's to delete.
    DDS_Publisher *other =
        DDS_DomainParticipant_create_publisher(participant, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(other, nullptr);
    // The refusal leaves w1 alive in its own publisher, which the successful delete two lines on
    // confirms. Deleting a null writer counts as success and removes nothing, as the remaining
    // count of 1 shows.
    EXPECT_EQ(DDS_Publisher_delete_datawriter(other, w1), DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_EQ(DDS_Publisher_delete_datawriter(publisher, nullptr), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_Publisher_delete_datawriter(publisher, w1), DDS_RETCODE_OK);
    // The sequence still holds two entries from the first call. Filling it again replaces them, so
    // the length drops to 1 instead of growing to 3.
    ASSERT_EQ(DDS_Publisher_get_all_datawriters(publisher, &all), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DataWriterSeq_get_length(&all), 1);
    EXPECT_EQ(DDS_DataWriterSeq_get(&all, 0), w2);
    EXPECT_TRUE(DDS_DataWriterSeq_finalize(&all));
    // The publisher's contained entities take the remaining writer.
    EXPECT_EQ(DDS_Publisher_delete_contained_entities(publisher), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_Publisher_lookup_datawriter(publisher, "KeyedText"), nullptr);
    EXPECT_EQ(DDS_DomainParticipant_delete_publisher(participant, other), DDS_RETCODE_OK);
}

TEST_F(DataWriterTest, CreationRefusals) {
    // The capture starts before the refused creation, so the message logged by it can be checked
    // further down.
    qolvtest::LogCapture log;
    WriterQos asyncQos;
    asyncQos.value.publish_mode.kind = DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS;
    DDS_PublisherQos pubQos;
    ASSERT_EQ(DDS_PublisherQos_initialize(&pubQos), DDS_RETCODE_OK);
    // The publisher rules out asynchronous writing while the writer asks for it. Neither QoS is
    // refused alone here; it is the combination that makes creation return null.
    pubQos.asynchronous_publisher.disable_asynchronous_write = DDS_BOOLEAN_TRUE;
    DDS_Publisher *syncOnly =
        DDS_DomainParticipant_create_publisher(participant, &pubQos, nullptr, DDS_STATUS_MASK_NONE);
    DDS_PublisherQos_finalize(&pubQos);
    ASSERT_NE(syncOnly, nullptr);
    EXPECT_EQ(DDS_Publisher_create_datawriter(syncOnly, stringTopic, &asyncQos.value, nullptr, DDS_STATUS_MASK_NONE),
              nullptr);
    // A publisher that still holds a writer cannot be deleted, so OK here also shows that the
    // refused creation left nothing behind.
    EXPECT_EQ(DDS_DomainParticipant_delete_publisher(participant, syncOnly), DDS_RETCODE_OK);
    EXPECT_TRUE(log.contains("publish_mode"));
    // A null topic and a null QoS are each refused with a null writer, the other arguments being
    // valid.
    EXPECT_EQ(DDS_Publisher_create_datawriter(publisher, nullptr, &DDS_DATAWRITER_QOS_DEFAULT, nullptr, 0), nullptr);
    EXPECT_EQ(DDS_Publisher_create_datawriter(publisher, stringTopic, nullptr, nullptr, 0), nullptr);
}

TEST_F(DataWriterTest, WriteOnDisabledWriterIsNotEnabled) {
    DDS_PublisherQos pubQos;
    ASSERT_EQ(DDS_PublisherQos_initialize(&pubQos), DDS_RETCODE_OK);
    // The setting affects entities created afterwards, so it must be in place before the writer is
    // made.
    pubQos.entity_factory.autoenable_created_entities = DDS_BOOLEAN_FALSE;
    ASSERT_EQ(DDS_Publisher_set_qos(publisher, &pubQos), DDS_RETCODE_OK);
    DDS_PublisherQos_finalize(&pubQos);
    DDS_DataWriter *w = writer(stringTopic);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(DDS_Entity_is_enabled(DDS_DataWriter_as_entity(w)));
    DDS_StringDataWriter *typed = DDS_StringDataWriter_narrow(w);
    ASSERT_NE(typed, nullptr);
    // The same write is made before and after enabling, so the enabled state alone accounts for
    // the change from NOT_ENABLED to OK. Narrowing already works while the writer is disabled.
    EXPECT_EQ(DDS_StringDataWriter_write(typed, "hello", &DDS_HANDLE_NIL), DDS_RETCODE_NOT_ENABLED);
    EXPECT_EQ(DDS_Entity_enable(DDS_DataWriter_as_entity(w)), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_StringDataWriter_write(typed, "hello", &DDS_HANDLE_NIL), DDS_RETCODE_OK);
}

TEST_F(DataWriterTest, WriteArgumentChecks) {
    DDS_DataWriter *w = writer(stringTopic);
    ASSERT_NE(w, nullptr);
    DDS_StringDataWriter *typed = DDS_StringDataWriter_narrow(w);
    ASSERT_NE(typed, nullptr);
    // One timestamp, the return code it must give, and a fragment the log must contain. A null
    // message means the log is not checked.
    struct Case {
        DDS_Time_t time;
        DDS_ReturnCode_t expected;
        const char *message;
    };
    // The nanosecond part may run up to 999999999. One more makes a whole second, which belongs in
    // the seconds field, so 1000000000 is refused, as is a negative second.
    const Case cases[] = {
        {{0, 999999999}, DDS_RETCODE_OK, nullptr},
        {{0, 1000000000}, DDS_RETCODE_BAD_PARAMETER, "inconsistent source_timestamp"},
        {{-1, 0}, DDS_RETCODE_BAD_PARAMETER, "source_timestamp"},
    };
    for (const Case &c : cases) {
        // A fresh capture for each case keeps one case's message from satisfying the next one's
        // check.
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_StringDataWriter_write_w_timestamp(typed, "x", &DDS_HANDLE_NIL, &c.time), c.expected);
        if (c.message != nullptr) {
            EXPECT_TRUE(log.contains(c.message)) << c.message;
        }
    }

    // The writer makes XCDR handles: an XCDR2 handle is refused by name.
    DDS_Boolean xcdr2 = DDS_BOOLEAN_TRUE;
    // This pins the premise of the checks below: the handle is refused only because the writer is
    // not an XCDR2 one.
    ASSERT_EQ(DDS_DataWriter_is_xcdr2I(w, &xcdr2), DDS_RETCODE_OK);
    ASSERT_FALSE(xcdr2);
    DDS_InstanceHandle_t foreign = DDS_HANDLE_NIL;
    // The field is more than a flag. The value 3 is non-zero, so the handle is not nil, yet this
    // writer reads it as a kind it cannot use.
    foreign.isValid = 3;
    foreign.length = 16;
    {
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_StringDataWriter_write(typed, "x", &foreign), DDS_RETCODE_BAD_PARAMETER);
        EXPECT_TRUE(log.contains("incompatible instance"));
        EXPECT_TRUE(log.contains("xcdr2"));
        EXPECT_TRUE(log.contains("Non-Secure"));
    }
    // The compatibility question is put directly as well. A nil handle passes, which is why the
    // ordinary writes in these tests can use it.
    EXPECT_FALSE(DDS_DataWriter_is_instance_handle_compatibleI(w, &foreign));
    EXPECT_TRUE(DDS_DataWriter_is_instance_handle_compatibleI(w, &DDS_HANDLE_NIL));
    // The untyped road does its own checking: with null pointers in place of the sample arguments
    // it returns BAD_PARAMETER.
    EXPECT_EQ(DDS_DataWriter_write_untyped_generalI(w, nullptr, nullptr, nullptr, &DDS_HANDLE_NIL),
              DDS_RETCODE_BAD_PARAMETER);
    // Disposing or unregistering an unkeyed type is a successful no-op.
    EXPECT_EQ(DDS_StringDataWriter_dispose(typed, "x", &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_StringDataWriter_unregister_instance(typed, "x", &DDS_HANDLE_NIL), DDS_RETCODE_OK);
}

TEST_F(DataWriterTest, StringWrittenIsTakenBackEqual) {
    // Fatal failures in makeReader only leave makeReader, so this wrapper is what ends the test.
    // The reader exists before the write, so the sample has somewhere to go.
    ASSERT_NO_FATAL_FAILURE(makeReader(stringTopic, 0x04));
    DDS_StringDataWriter *typed = DDS_StringDataWriter_narrow(writer(stringTopic));
    ASSERT_NE(typed, nullptr);
    // A writable array lets the test see that writing leaves the caller's text unchanged.
    char text[] = "hello";
    ASSERT_EQ(DDS_StringDataWriter_write(typed, text, &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    EXPECT_STREQ(text, "hello");
    std::string taken;
    EXPECT_EQ(takeAll([&](void *sample, const PRESSampleInfo &info) {
                  ASSERT_TRUE(info.validData);
                  // A string sample is a pointer to the character pointer, hence the extra
                  // dereference. The text is copied because the loan ends before takeAll returns.
                  taken = *static_cast<char **>(sample);
              }),
              1);
    EXPECT_EQ(taken, "hello");
}

TEST_F(DataWriterTest, KeyedStringInstanceLife) {
    ASSERT_NO_FATAL_FAILURE(makeReader(keyedTopic, 0x07));
    DDS_DataWriter *w = writer(keyedTopic);
    DDS_KeyedStringDataWriter *typed = DDS_KeyedStringDataWriter_narrow(w);
    ASSERT_NE(typed, nullptr);
    ASSERT_EQ(DDS_KeyedStringDataWriter_write_string_w_key(typed, "k1", "v1", &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    // The writer knows the instance: lookup and key value agree.
    DDS_KeyedString holder;
    holder.key = const_cast<char *>("k1");
    // The instance is found by its key, so the value can stay null.
    holder.value = nullptr;
    DDS_InstanceHandle_t handle = DDS_HANDLE_NIL;
    // The result comes back through the handle, where isValid tells whether the key was known.
    DDS_DataWriter_lookup_instance_untypedI(w, &handle, &holder);
    ASSERT_NE(handle.isValid, 0u);
    EXPECT_EQ(DDS_KeyedStringDataWriter_dispose_w_key(typed, "k1", &handle), DDS_RETCODE_OK);

    int alive = 0;
    int disposed = 0;
    // One take yields both changes. The dispose arrives as a sample without valid data, so its
    // instance state is read and its contents are left alone.
    takeAll([&](void *sample, const PRESSampleInfo &info) {
        if (info.validData) {
            ++alive;
            EXPECT_STREQ(static_cast<DDS_KeyedString *>(sample)->value, "v1");
        } else if (info.instanceState == PRES_NOT_ALIVE_DISPOSED_INSTANCE_STATE) {
            ++disposed;
        }
    });
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(disposed, 1);

    // Register gives the same handle; an unknown key has none.
    DDS_InstanceHandle_t registered = DDS_HANDLE_NIL;
    // Registering after the dispose still gives the handle found earlier, so the handle follows
    // the key and not the state of the instance.
    DDS_DataWriter_register_instance_untypedI(&registered, w, &holder);
    EXPECT_TRUE(DDS_InstanceHandle_equals(&registered, &handle));
    holder.key = const_cast<char *>("unknown");
    // The handle still holds the value for "k1", so a zero isValid shows that a failed lookup
    // clears it rather than leaving it as it was.
    DDS_DataWriter_lookup_instance_untypedI(w, &handle, &holder);
    EXPECT_EQ(handle.isValid, 0u);
}

TEST(DataWriterRecord, UserObjectSizing) {
    // The settings are a size and an alignment. With no user object, the total is just the record
    // itself.
    DDS_UserObjectSettings settings{0, 0};
    EXPECT_EQ(DDS_DataWriter_calculate_total_sizeI(&settings), DDS_Long(sizeof(DDS_DataWriterImpl)));
    // A size of -1 is passed through as the total instead of being added to the record.
    settings.size = -1;
    EXPECT_EQ(DDS_DataWriter_calculate_total_sizeI(&settings), -1);
    // The user object starts at a multiple of its alignment behind the record. If the record took
    // 100 bytes, it would start at 128 and end at 144, and 144 % 32 is 16, the object's own size.
    settings = {16, 32};
    EXPECT_EQ(DDS_DataWriter_calculate_total_alignmentI(&settings), 32);
    EXPECT_EQ(DDS_DataWriter_calculate_total_sizeI(&settings) % 32, 16);
}

}  // namespace
