// A data reader's QoS after creation: get, set (from a record, a profile
// or one property), the members that cannot change and the property
// change epoch.
#include <gtest/gtest.h>

#include <cstring>

#include "dds_c/dds_c.h"
#include "test_support.h"

namespace {

// Exercises QoS changes on a data reader that already exists: a test reads the reader's QoS into
// the shared record, alters a part of it, sets it back and checks the return code and, for many
// refusals, the captured log. The fixture builds a participant, a keyed and an unkeyed string
// topic and a subscriber; each test then creates its own reader on one of the topics. The last
// test attaches two free functions to the participant factory, and they report through a record on
// the test's stack. Setup and teardown mirror each other: types before topics, and contained
// entities before participant before factory.
class DataReaderQosOpsTest : public ::testing::Test {
protected:
    void SetUp() override {
        factory = DDS_DomainParticipantFactory_get_instance();
        ASSERT_NE(factory, nullptr);
        participant = DDS_DomainParticipantFactory_create_participant(factory, 0, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr,
                                                                      DDS_STATUS_MASK_NONE);
        ASSERT_NE(participant, nullptr);
        // Both types are registered ahead of the topics because create_topic refers to a type only
        // by its registered name.
        registerType(DDS_StringTYPENAME, DDS_StringPlugin_new, DDS_StringPlugin_delete);
        registerType(DDS_KeyedStringTYPENAME, DDS_KeyedStringPlugin_new, DDS_KeyedStringPlugin_delete);
        keyedTopic = DDS_DomainParticipant_create_topic(participant, "KeyedText", DDS_KeyedStringTYPENAME,
                                                        &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        stringTopic = DDS_DomainParticipant_create_topic(participant, "Text", DDS_StringTYPENAME,
                                                         &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(keyedTopic, nullptr);
        ASSERT_NE(stringTopic, nullptr);
        subscriber = DDS_DomainParticipant_create_subscriber(participant, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr,
                                                             DDS_STATUS_MASK_NONE);
        ASSERT_NE(subscriber, nullptr);
        // get_qos copies into an existing record, so it has to be initialized before a test passes
        // it in; TearDown releases what it then holds.
        ASSERT_EQ(DDS_DataReaderQos_initialize(&qos), DDS_RETCODE_OK);
    }
    void TearDown() override {
        DDS_DataReaderQos_finalize(&qos);
        // The readers that tests create are not deleted by the tests; they go here with the topics
        // and the subscriber. A participant that still contains entities cannot be deleted, so
        // this comes first.
        EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(participant), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, participant), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
    }
    void registerType(const char *name, PRESTypePlugin *(*make)(), void (*drop)(PRESTypePlugin *)) {
        PRESTypePlugin *plugin = make();
        ASSERT_NE(plugin, nullptr);
        EXPECT_EQ(DDS_DomainParticipant_register_type(participant, name, plugin, nullptr), DDS_RETCODE_OK);
        // The plugin is dropped right after registration, although the topics that need the type
        // are created later by name.
        drop(plugin);
    }
    // Returns the result of the creation unchecked, so each test asserts that it is not null
    // before using it.
    DDS_DataReader *reader(DDS_Topic *topic, const DDS_DataReaderQos *readerQos = &DDS_DATAREADER_QOS_DEFAULT) {
        return DDS_Subscriber_create_datareader(subscriber, DDS_Topic_as_topicdescription(topic), readerQos, nullptr,
                                                DDS_STATUS_MASK_NONE);
    }

    DDS_DomainParticipantFactory *factory = nullptr;
    DDS_DomainParticipant *participant = nullptr;
    DDS_Topic *keyedTopic = nullptr;
    DDS_Topic *stringTopic = nullptr;
    DDS_Subscriber *subscriber = nullptr;
    DDS_DataReaderQos qos;
};

TEST_F(DataReaderQosOpsTest, TheQosReadBackIsAcceptedAndMutablePoliciesChange) {
    DDS_DataReader *r = reader(keyedTopic);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(DDS_DataReader_get_qos(r, &qos), DDS_RETCODE_OK);
    EXPECT_NE(qos.protocol.rtps_object_id, 0u);
    // An unaltered read-back must be accepted even though it carries the reader's actual nonzero
    // object id.
    EXPECT_EQ(DDS_DataReader_set_qos(r, &qos), DDS_RETCODE_OK);
    // The reader was created from these same defaults, so setting them again alters nothing that
    // is fixed.
    EXPECT_EQ(DDS_DataReader_set_qos(r, &DDS_DATAREADER_QOS_DEFAULT), DDS_RETCODE_OK);

    // The two halves differ and are both nonzero, so a lost or swapped half would show in the
    // read-back.
    qos.deadline.period = DDS_Duration_t{2, 500};
    qos.protocol.rtps_object_id = 0;  // 0 stands for the reader's own key
    ASSERT_EQ(DDS_DataReader_set_qos(r, &qos), DDS_RETCODE_OK);
    // A second record is needed because qos already holds 2 s and 500 ns; reading into it could
    // not show that the reader stored them.
    DDS_DataReaderQos after;
    ASSERT_EQ(DDS_DataReaderQos_initialize(&after), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DataReader_get_qos(r, &after), DDS_RETCODE_OK);
    EXPECT_EQ(after.deadline.period.sec, 2);
    EXPECT_EQ(after.deadline.period.nanosec, 500u);
    DDS_DataReaderQos_finalize(&after);

    // What matching and the cache were set up with stays while enabled.
    qos.reliability.kind = qos.reliability.kind == DDS_RELIABLE_RELIABILITY_QOS ? DDS_BEST_EFFORT_RELIABILITY_QOS
                                                                                : DDS_RELIABLE_RELIABILITY_QOS;
    qolvtest::LogCapture log;
    // The kind was flipped rather than set to a fixed value, so the record differs from the
    // reader's QoS whichever kind it was created with.
    EXPECT_EQ(DDS_DataReader_set_qos(r, &qos), DDS_RETCODE_IMMUTABLE_POLICY);
}

TEST_F(DataReaderQosOpsTest, MembersFixedAtCreationCannotChange) {
    DDS_DataReader *r = reader(keyedTopic);
    ASSERT_NE(r, nullptr);
    struct Case {
        const char *name;
        void (*change)(DDS_DataReaderQos *);
    };
    const Case cases[] = {
        {"unicast",
         [](DDS_DataReaderQos *q) {
             // Element 0 can be referenced only once the sequence has a length of 1. A failed
             // assertion leaves just this lambda; the unchanged QoS would then be accepted and
             // fail the check in the loop too.
             ASSERT_TRUE(DDS_TransportUnicastSettingsSeq_ensure_length(&q->unicast.value, 1, 1));
             DDS_TransportUnicastSettingsSeq_get_reference(&q->unicast.value, 0)->receive_port = 7411;
         }},
        {"protocol.meta_entity", [](DDS_DataReaderQos *q) { q->protocol.meta_entity = !q->protocol.meta_entity; }},
        {"protocol", [](DDS_DataReaderQos *q) { q->protocol.rtps_object_id += 1; }},
        {"protocol.vendor_specific_entity",
         [](DDS_DataReaderQos *q) { q->protocol.vendor_specific_entity = !q->protocol.vendor_specific_entity; }},
    };
    for (const Case &c : cases) {
        // Reading afresh for each case discards the previous refused change, so the record differs
        // from the reader's QoS in one member only.
        ASSERT_EQ(DDS_DataReader_get_qos(r, &qos), DDS_RETCODE_OK);
        c.change(&qos);
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_DataReader_set_qos(r, &qos), DDS_RETCODE_IMMUTABLE_POLICY) << c.name;
        // The case name doubles as the expected log text, so it must be spelled as the library
        // reports it; the object id is reported as plain "protocol".
        EXPECT_TRUE(log.contains(std::string("immutable policy ") + c.name)) << c.name;
    }
}

TEST_F(DataReaderQosOpsTest, UnkeyedReadersNeedMatchingPerInstanceLimits) {
    DDS_DataReader *r = reader(stringTopic);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(DDS_DataReader_get_qos(r, &qos), DDS_RETCODE_OK);
    // An unkeyed topic has a single instance, so a per-instance limit of 5 contradicts a total of
    // 10. The initial 5 and the per-writer 10 stay within that total, which leaves the
    // per-instance limit as the one to be reported.
    qos.resource_limits.max_samples = 10;
    qos.resource_limits.initial_samples = 5;
    qos.resource_limits.max_samples_per_instance = 5;
    qos.reader_resource_limits.max_samples_per_remote_writer = 10;
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DataReader_set_qos(r, &qos), DDS_RETCODE_INCONSISTENT_POLICY);
    EXPECT_TRUE(log.contains("max_samples_per_instance"));
}

TEST_F(DataReaderQosOpsTest, PropertiesAreSetOneByOneAndAdvanceTheEpoch) {
    DDS_DataReader *r = reader(keyedTopic);
    ASSERT_NE(r, nullptr);
    DDS_UnsignedLongLong before = 99;
    ASSERT_EQ(DDS_DataReader_get_property_change_epoch(r, &before), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DataReader_set_property(r, "my.setting", "on", DDS_BOOLEAN_FALSE), DDS_RETCODE_OK);
    // Starting from 0 means a getter that returned OK without writing its output would fail the
    // comparison, since 0 is never greater than an unsigned value.
    DDS_UnsignedLongLong after = 0;
    ASSERT_EQ(DDS_DataReader_get_property_change_epoch(r, &after), DDS_RETCODE_OK);
    EXPECT_GT(after, before);

    ASSERT_EQ(DDS_DataReader_get_qos(r, &qos), DDS_RETCODE_OK);
    // The lookup gives null for an absent property, so it is tested before its value is read; a
    // missing property then ends in the assertion below instead of a crash.
    const char *value = DDS_PropertyQosPolicyHelper_lookup_property(&qos.property, "my.setting") != nullptr
                            ? DDS_PropertyQosPolicyHelper_lookup_property(&qos.property, "my.setting")->value
                            : nullptr;
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "on");

    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DataReader_set_property(r, nullptr, "x", DDS_BOOLEAN_FALSE), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDS_DataReader_get_property_change_epoch(r, nullptr), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("property_change_epoch"));
}

TEST_F(DataReaderQosOpsTest, AProfileIsNeededWhenNeitherTheCallNorTheSubscriberNamesOne) {
    DDS_DataReader *r = reader(keyedTopic);
    ASSERT_NE(r, nullptr);
    qolvtest::LogCapture log;
    // Two null names leave the choice to the subscriber's default profile, and the fixture sets
    // none.
    EXPECT_EQ(DDS_DataReader_set_qos_with_profile(r, nullptr, nullptr), DDS_RETCODE_ERROR);
    EXPECT_TRUE(log.contains("ERROR: profile not found"));
    EXPECT_EQ(DDS_DataReader_set_qos_with_profile(r, "NoSuchLibrary", "NoSuchProfile"), DDS_RETCODE_ERROR);
}

// The factory's before-set-QoS hook sees a copy and may veto.
struct HookRecord {
    int before = 0;
    int after = 0;
    // What the before hook answers; a value other than OK vetoes the change.
    DDS_ReturnCode_t verdict = DDS_RETCODE_OK;
    // Starts as an error, so an OK found here must have been stored by the after hook.
    DDS_ReturnCode_t seen = DDS_RETCODE_ERROR;
    void *cookie = nullptr;
};

// Answers through result and returns the record as the cookie, which the library hands on to the
// after hook of the same call.
void *beforeSetQos(DDS_DataReader *, DDS_DataReaderQos *, DDS_ReturnCode_t *result, void *data) {
    auto *record = static_cast<HookRecord *>(data);
    ++record->before;
    *result = record->verdict;
    return record;
}

// Runs for refused changes as well, so seen holds the final result of either outcome.
void afterSetQos(DDS_DataReader *, DDS_ReturnCode_t result, void *cookie, void *data) {
    auto *record = static_cast<HookRecord *>(data);
    ++record->after;
    record->seen = result;
    record->cookie = cookie;
}

TEST_F(DataReaderQosOpsTest, TheFactoryHooksSurroundSetQosAndAVetoStopsIt) {
    DDS_DataReader *r = reader(keyedTopic);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(DDS_DataReader_get_qos(r, &qos), DDS_RETCODE_OK);
    HookRecord record;
    DDS_DomainParticipantFactoryEntityListener hooks{};
    // The listener stores hooks under one generic function type, hence the casts. The compiler no
    // longer checks the signatures, so they must match what the library passes for this event.
    hooks.on_before_datareader_set_qos =
        reinterpret_cast<DDS_DomainParticipantFactoryEntityListener_HookFunction>(beforeSetQos);
    hooks.on_after_datareader_set_qos =
        reinterpret_cast<DDS_DomainParticipantFactoryEntityListener_HookFunction>(afterSetQos);
    hooks.listener_data = &record;
    ASSERT_EQ(DDS_DomainParticipantFactory_set_entity_listener(factory, &hooks), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DataReader_set_qos(r, &qos), DDS_RETCODE_OK);
    EXPECT_EQ(record.seen, DDS_RETCODE_OK);
    EXPECT_EQ(record.cookie, &record);
    // The hook's own code becomes the result of set_qos. The after hook still runs, which brings
    // both counts to 2 after one accepted and one vetoed call.
    record.verdict = DDS_RETCODE_PRECONDITION_NOT_MET;
    EXPECT_EQ(DDS_DataReader_set_qos(r, &qos), DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_EQ(record.seen, DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_EQ(record.before, 2);
    EXPECT_EQ(record.after, 2);
    {
        // Without its copy the hook is not asked and the change is refused.
        record.verdict = DDS_RETCODE_OK;
        qolvtest::LogCapture log;
        // Armed after the log capture is constructed and released before the checks that follow
        // the block. With the verdict back at OK, the refusal can only come from the failed
        // allocation.
        qolvtest::FailAllocation fail(1);
        EXPECT_EQ(DDS_DataReader_set_qos(r, &qos), DDS_RETCODE_OUT_OF_RESOURCES);
    }
    // The before count stays at 2 while seen changes, so the after hook ran without its
    // counterpart.
    EXPECT_EQ(record.before, 2);
    EXPECT_EQ(record.seen, DDS_RETCODE_OUT_OF_RESOURCES);
    // The factory outlives this test body but record does not, so the hooks are detached before it
    // goes out of scope.
    DDS_DomainParticipantFactoryEntityListener none{};
    ASSERT_EQ(DDS_DomainParticipantFactory_set_entity_listener(factory, &none), DDS_RETCODE_OK);
}

}  // namespace
