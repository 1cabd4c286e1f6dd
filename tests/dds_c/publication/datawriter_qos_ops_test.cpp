// A writer's QoS once it exists: reading it back, changing what may
// change, refusing what may not, profiles and single properties.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "test_support.h"
#include "writer_fixture.h"

namespace {

using writertest::WriterQos;

// The usual path here is to read a live writer's QoS into a WriterQos, edit that copy, offer it
// back with set_qos and judge the outcome by the return code, the captured log and a second read.
// The hooks are plain functions, so what they saw is passed to the tests through file-level
// globals. Hooks are set on the factory rather than on one writer, so a test that installs them
// puts an empty listener back before it checks results. Tests that need a writer not yet enabled
// build their own publisher for it.
class DataWriterQosOpsTest : public writertest::WriterTest {};

TEST_F(DataWriterQosOpsTest, QosReadBackAppliesAndMutablePoliciesChange) {
    DDS_DataWriter *w = writer(keyedTopic);
    ASSERT_NE(w, nullptr);
    WriterQos qos;
    ASSERT_EQ(DDS_DataWriter_get_qos(w, &qos.value), DDS_RETCODE_OK);
    // The id read back is a concrete one, so the unedited round trip that follows also shows that
    // offering a writer its own id does not count as a change.
    EXPECT_NE(qos.value.protocol.rtps_object_id, 0u);
    ASSERT_EQ(DDS_DataWriter_set_qos(w, &qos.value), DDS_RETCODE_OK);

    qos.value.deadline.period = DDS_Duration_t{3, 0};
    qos.value.ownership_strength.value = 7;
    ASSERT_EQ(DDS_DataWriter_set_qos(w, &qos.value), DDS_RETCODE_OK);
    WriterQos after;
    ASSERT_EQ(DDS_DataWriter_get_qos(w, &after.value), DDS_RETCODE_OK);
    EXPECT_EQ(after.value.deadline.period.sec, 3);
    EXPECT_EQ(after.value.ownership_strength.value, 7);
    // The id offered was the one read earlier, and an accepted change of other policies must leave
    // it as it was.
    EXPECT_EQ(after.value.protocol.rtps_object_id, qos.value.protocol.rtps_object_id);
    EXPECT_EQ(DDS_DataWriter_set_property(w, "app.tag", "1", DDS_BOOLEAN_FALSE), DDS_RETCODE_OK);
}

// Each row makes one change to a fresh copy of the writer's QoS. The refused rows must leave the
// writer as it was, which is why a single baseline read before the loop serves them all.
TEST_F(DataWriterQosOpsTest, PoliciesKeptFromCreationCannotChange) {
    DDS_DataWriter *w = writer(keyedTopic);
    ASSERT_NE(w, nullptr);
    WriterQos current;
    ASSERT_EQ(DDS_DataWriter_get_qos(w, &current.value), DDS_RETCODE_OK);
    struct Case {
        // Doubles as the policy name expected in the log. Null marks the row that must be
        // accepted, for which the log is not checked.
        const char *name;
        void (*change)(DDS_DataWriterQos *qos);
        DDS_ReturnCode_t expected;
    };
    const Case cases[] = {
        {"unicast",
         [](DDS_DataWriterQos *q) {
             // The element has to exist before a reference to it is taken. A failed assertion here
             // returns from the lambda only, so the loop would still go on to call set_qos.
             ASSERT_TRUE(DDS_TransportUnicastSettingsSeq_ensure_length(&q->unicast.value, 1, 1));
             DDS_TransportUnicastSettingsSeq_get_reference(&q->unicast.value, 0)->receive_port = 7411;
         },
         DDS_RETCODE_IMMUTABLE_POLICY},
        {"writer_resource_limits.initialize_writer_loaned_sample",
         [](DDS_DataWriterQos *q) {
             // Flipped rather than set to a fixed value, so it differs from the current setting
             // whatever that is.
             q->writer_resource_limits.initialize_writer_loaned_sample =
                 !q->writer_resource_limits.initialize_writer_loaned_sample;
         },
         DDS_RETCODE_IMMUTABLE_POLICY},
        {"protocol", [](DDS_DataWriterQos *q) { q->protocol.rtps_object_id += 1; }, DDS_RETCODE_IMMUTABLE_POLICY},
        {nullptr, [](DDS_DataWriterQos *q) { q->protocol.rtps_object_id = 0; }, DDS_RETCODE_OK},
    };
    for (const Case &c : cases) {
        WriterQos changed;
        ASSERT_EQ(DDS_DataWriterQos_copy(&changed.value, &current.value), DDS_RETCODE_OK);
        c.change(&changed.value);
        // A new capture for each row, so a message logged for an earlier policy cannot satisfy
        // this row's check.
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_DataWriter_set_qos(w, &changed.value), c.expected) << (c.name ? c.name : "object id 0");
        if (c.name != nullptr) {
            // The closing newline ties the match to the end of the name, so a longer name that
            // merely starts with "protocol" would not pass.
            EXPECT_TRUE(log.contains(std::string("Trying to change immutable policy ") + c.name + "\n")) << c.name;
        }
    }
}

// An unkeyed topic has a single instance, so a limit per instance below the overall limit
// contradicts it. With max_samples at 10, a per-instance limit of 5 is inconsistent, while 10 and
// unlimited are both accepted.
TEST_F(DataWriterQosOpsTest, AnUnkeyedWriterKeepsAsManySamplesPerInstanceAsInAll) {
    // Resource limits are fixed once a writer is enabled: this one is not.
    DDS_PublisherQos publisherQos;
    ASSERT_EQ(DDS_PublisherQos_initialize(&publisherQos), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DomainParticipant_get_default_publisher_qos(participant, &publisherQos), DDS_RETCODE_OK);
    // Writers created by this publisher then stay disabled until they are enabled explicitly.
    publisherQos.entity_factory.autoenable_created_entities = DDS_BOOLEAN_FALSE;
    DDS_Publisher *holding =
        DDS_DomainParticipant_create_publisher(participant, &publisherQos, nullptr, DDS_STATUS_MASK_NONE);
    // Finalized ahead of the assertion, so a failed creation does not skip it.
    DDS_PublisherQos_finalize(&publisherQos);
    ASSERT_NE(holding, nullptr);
    DDS_DataWriter *w = DDS_Publisher_create_datawriter(holding, stringTopic, &DDS_DATAWRITER_QOS_DEFAULT, nullptr,
                                                        DDS_STATUS_MASK_NONE);
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(DDS_Entity_is_enabled(DDS_DataWriter_as_entity(w)));
    struct Case {
        DDS_Long perInstance;
        DDS_ReturnCode_t expected;
    };
    for (const Case &c : {Case{5, DDS_RETCODE_INCONSISTENT_POLICY}, Case{10, DDS_RETCODE_OK},
                          Case{DDS_LENGTH_UNLIMITED, DDS_RETCODE_OK}}) {
        WriterQos qos;
        ASSERT_EQ(DDS_DataWriter_get_qos(w, &qos.value), DDS_RETCODE_OK);
        qos.value.resource_limits.max_samples = 10;
        // Kept below each limit tried here, so that initial_samples cannot be the cause of an
        // inconsistency.
        qos.value.resource_limits.initial_samples = 1;
        qos.value.resource_limits.max_samples_per_instance = c.perInstance;
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_DataWriter_set_qos(w, &qos.value), c.expected) << c.perInstance;
        // Checked in both directions: the message must appear for 5 and must be absent for 10 and
        // for unlimited.
        EXPECT_EQ(log.contains("max_samples and max_samples_per_instance"), c.expected != DDS_RETCODE_OK);
    }
}

// What the factory's before-set-QoS hook saw last.
DDS_Duration_t g_hookDeadline{};
// Takes the value during the call instead of keeping the pointer to the QoS. It leaves the result
// argument alone and has no data of its own to return.
void *recordDeadline(DDS_DataWriter *, DDS_DataWriterQos *qos, DDS_ReturnCode_t *, void *) {
    g_hookDeadline = qos->deadline.period;
    return nullptr;
}

// The publisher's default changes after the writer exists, so 9 seconds can reach the writer only
// if the sentinel is resolved when set_qos is called. The hook must see that resolved QoS too, not
// the contents of the sentinel.
TEST_F(DataWriterQosOpsTest, TheDefaultSentinelIsThePublishersDefaultAlsoForTheHook) {
    DDS_DataWriter *w = writer(keyedTopic);
    ASSERT_NE(w, nullptr);
    WriterQos defaults;
    ASSERT_EQ(DDS_Publisher_get_default_datawriter_qos(publisher, &defaults.value), DDS_RETCODE_OK);
    defaults.value.deadline.period = DDS_Duration_t{9, 0};
    ASSERT_EQ(DDS_Publisher_set_default_datawriter_qos(publisher, &defaults.value), DDS_RETCODE_OK);

    DDS_DomainParticipantFactoryEntityListener hooks{};
    // The listener holds its hooks as one generic function type, so the cast hides the parameters
    // from the compiler: recordDeadline has to be kept in step with the hook's signature by hand.
    hooks.on_before_datawriter_set_qos =
        reinterpret_cast<DDS_DomainParticipantFactoryEntityListener_HookFunction>(recordDeadline);
    ASSERT_EQ(DDS_DomainParticipantFactory_set_entity_listener(factory, &hooks), DDS_RETCODE_OK);
    // The result is only stored here, so the hook is removed before an assertion on it can end the
    // test.
    const DDS_ReturnCode_t rc = DDS_DataWriter_set_qos(w, &DDS_DATAWRITER_QOS_DEFAULT);
    DDS_DomainParticipantFactoryEntityListener none{};
    ASSERT_EQ(DDS_DomainParticipantFactory_set_entity_listener(factory, &none), DDS_RETCODE_OK);
    ASSERT_EQ(rc, DDS_RETCODE_OK);
    EXPECT_EQ(g_hookDeadline.sec, 9);

    WriterQos after;
    ASSERT_EQ(DDS_DataWriter_get_qos(w, &after.value), DDS_RETCODE_OK);
    EXPECT_EQ(after.value.deadline.period.sec, 9);
}

// What the after-set-QoS hook was told, and whether the before hook ran.
int g_beforeCalls = 0;
// Starts as OK, so the error expected later can only have been written by the after hook.
DDS_ReturnCode_t g_afterResult = DDS_RETCODE_OK;
void *countBefore(DDS_DataWriter *, DDS_DataWriterQos *, DDS_ReturnCode_t *, void *) {
    ++g_beforeCalls;
    return nullptr;
}
void recordAfter(DDS_DataWriter *, DDS_ReturnCode_t result, void *, void *) { g_afterResult = result; }

// Memory runs out before the before hook can be called. That hook is then skipped, the after hook
// is still told the failure, and the writer keeps the deadline it had.
TEST_F(DataWriterQosOpsTest, AQosTheHookCannotBeGivenChangesNothingAndSaysSo) {
    DDS_DataWriter *w = writer(keyedTopic);
    ASSERT_NE(w, nullptr);
    WriterQos qos;
    ASSERT_EQ(DDS_DataWriter_get_qos(w, &qos.value), DDS_RETCODE_OK);
    qos.value.deadline.period = DDS_Duration_t{4, 0};
    // Gives the QoS content held outside the struct itself, so that duplicating it takes an
    // allocation.
    ASSERT_TRUE(DDS_PropertyQosPolicyHelper_add_property(&qos.value.property, "app.name", "value", DDS_BOOLEAN_FALSE) ==
                DDS_RETCODE_OK);
    DDS_DomainParticipantFactoryEntityListener hooks{};
    hooks.on_before_datawriter_set_qos =
        reinterpret_cast<DDS_DomainParticipantFactoryEntityListener_HookFunction>(countBefore);
    hooks.on_after_datawriter_set_qos =
        reinterpret_cast<DDS_DomainParticipantFactoryEntityListener_HookFunction>(recordAfter);
    ASSERT_EQ(DDS_DomainParticipantFactory_set_entity_listener(factory, &hooks), DDS_RETCODE_OK);
    DDS_ReturnCode_t rc;
    {
        // The block ends the forced failure right after set_qos, so removing the hooks and reading
        // the QoS back run with normal allocation.
        qolvtest::LogCapture log;
        qolvtest::FailAllocation failing(1, true);
        rc = DDS_DataWriter_set_qos(w, &qos.value);
    }
    DDS_DomainParticipantFactoryEntityListener none{};
    ASSERT_EQ(DDS_DomainParticipantFactory_set_entity_listener(factory, &none), DDS_RETCODE_OK);
    EXPECT_EQ(rc, DDS_RETCODE_OUT_OF_RESOURCES);
    EXPECT_EQ(g_afterResult, DDS_RETCODE_OUT_OF_RESOURCES);
    EXPECT_EQ(g_beforeCalls, 0);
    WriterQos after;
    ASSERT_EQ(DDS_DataWriter_get_qos(w, &after.value), DDS_RETCODE_OK);
    // Four seconds was the value asked for, so seeing it here would mean that the failed call had
    // been applied in part.
    EXPECT_NE(after.value.deadline.period.sec, 4);
}

TEST_F(DataWriterQosOpsTest, ArgumentsAndMissingProfilesAreRefused) {
    DDS_DataWriter *w = writer(keyedTopic);
    ASSERT_NE(w, nullptr);
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DataWriter_set_qos(nullptr, &DDS_DATAWRITER_QOS_DEFAULT), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDS_DataWriter_set_qos(w, nullptr), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDS_DataWriter_get_qos(w, nullptr), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDS_DataWriter_set_property(w, "name", nullptr, DDS_BOOLEAN_FALSE), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("Bad parameter: value"));
    // Without this, text logged by the refusals above could satisfy the search for "profile".
    log.clear();
    // Profile lookups fail with the general error, both for null names and for names that do not
    // exist, unlike the null arguments above.
    EXPECT_EQ(DDS_DataWriter_set_qos_with_profile(w, nullptr, nullptr), DDS_RETCODE_ERROR);
    EXPECT_TRUE(log.contains("profile"));
    EXPECT_EQ(DDS_DataWriter_set_qos_with_profile(w, "NoSuchLibrary", "NoSuchProfile"), DDS_RETCODE_ERROR);
}

// History depth is refused on an enabled writer even though the deadline may change on one. If the
// depth was 1, the test asks for 2, is refused and must still read 1.
TEST_F(DataWriterQosOpsTest, AnEnabledWriterRefusesChangesTheCoreFixedAtEnable) {
    DDS_DataWriter *w = writer(keyedTopic);
    ASSERT_NE(w, nullptr);
    WriterQos qos;
    ASSERT_EQ(DDS_DataWriter_get_qos(w, &qos.value), DDS_RETCODE_OK);
    qos.value.history.depth += 1;
    EXPECT_EQ(DDS_DataWriter_set_qos(w, &qos.value), DDS_RETCODE_IMMUTABLE_POLICY);
    WriterQos after;
    ASSERT_EQ(DDS_DataWriter_get_qos(w, &after.value), DDS_RETCODE_OK);
    EXPECT_EQ(after.value.history.depth, qos.value.history.depth - 1);
}

}  // namespace
