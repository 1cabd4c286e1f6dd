// A writer's QoS once it exists: reading it back, changing what may
// change, refusing what may not, profiles and single properties.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "test_support.h"
#include "writer_fixture.h"

namespace {

using writertest::WriterQos;

class DataWriterQosOpsTest : public writertest::WriterTest {};

TEST_F(DataWriterQosOpsTest, QosReadBackAppliesAndMutablePoliciesChange) {
    DDS_DataWriter *w = writer(keyedTopic);
    ASSERT_NE(w, nullptr);
    WriterQos qos;
    ASSERT_EQ(DDS_DataWriter_get_qos(w, &qos.value), DDS_RETCODE_OK);
    EXPECT_NE(qos.value.protocol.rtps_object_id, 0u);
    ASSERT_EQ(DDS_DataWriter_set_qos(w, &qos.value), DDS_RETCODE_OK);

    qos.value.deadline.period = DDS_Duration_t{3, 0};
    qos.value.ownership_strength.value = 7;
    ASSERT_EQ(DDS_DataWriter_set_qos(w, &qos.value), DDS_RETCODE_OK);
    WriterQos after;
    ASSERT_EQ(DDS_DataWriter_get_qos(w, &after.value), DDS_RETCODE_OK);
    EXPECT_EQ(after.value.deadline.period.sec, 3);
    EXPECT_EQ(after.value.ownership_strength.value, 7);
    EXPECT_EQ(after.value.protocol.rtps_object_id, qos.value.protocol.rtps_object_id);
}

TEST_F(DataWriterQosOpsTest, PoliciesKeptFromCreationCannotChange) {
    DDS_DataWriter *w = writer(keyedTopic);
    ASSERT_NE(w, nullptr);
    WriterQos current;
    ASSERT_EQ(DDS_DataWriter_get_qos(w, &current.value), DDS_RETCODE_OK);
    struct Case {
        const char *name;
        void (*change)(DDS_DataWriterQos *qos);
        DDS_ReturnCode_t expected;
    };
    const Case cases[] = {
        {"unicast",
         [](DDS_DataWriterQos *q) {
             ASSERT_TRUE(DDS_TransportUnicastSettingsSeq_ensure_length(&q->unicast.value, 1, 1));
             DDS_TransportUnicastSettingsSeq_get_reference(&q->unicast.value, 0)->receive_port = 7411;
         },
         DDS_RETCODE_IMMUTABLE_POLICY},
        {"writer_resource_limits.initialize_writer_loaned_sample",
         [](DDS_DataWriterQos *q) {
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
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_DataWriter_set_qos(w, &changed.value), c.expected) << (c.name ? c.name : "object id 0");
        if (c.name != nullptr) {
            EXPECT_TRUE(log.contains(std::string("Trying to change immutable policy ") + c.name + "\n")) << c.name;
        }
    }
}

TEST_F(DataWriterQosOpsTest, AnUnkeyedWriterKeepsAsManySamplesPerInstanceAsInAll) {
    DDS_DataWriter *w = writer(stringTopic);
    ASSERT_NE(w, nullptr);
    struct Case {
        DDS_Long perInstance;
        DDS_ReturnCode_t expected;
    };
    for (const Case &c : {Case{5, DDS_RETCODE_INCONSISTENT_POLICY}, Case{10, DDS_RETCODE_OK},
                          Case{DDS_LENGTH_UNLIMITED, DDS_RETCODE_OK}}) {
        WriterQos qos;
        ASSERT_EQ(DDS_DataWriter_get_qos(w, &qos.value), DDS_RETCODE_OK);
        qos.value.resource_limits.max_samples = 10;
        qos.value.resource_limits.max_samples_per_instance = c.perInstance;
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_DataWriter_set_qos(w, &qos.value), c.expected) << c.perInstance;
        EXPECT_EQ(log.contains("max_samples and max_samples_per_instance"), c.expected != DDS_RETCODE_OK);
    }
}

// What the factory's before-set-QoS hook saw last.
DDS_Duration_t g_hookDeadline{};
void *recordDeadline(DDS_DataWriter *, DDS_DataWriterQos *qos, DDS_ReturnCode_t *, void *) {
    g_hookDeadline = qos->deadline.period;
    return nullptr;
}

TEST_F(DataWriterQosOpsTest, TheDefaultSentinelIsThePublishersDefaultAlsoForTheHook) {
    DDS_DataWriter *w = writer(keyedTopic);
    ASSERT_NE(w, nullptr);
    WriterQos defaults;
    ASSERT_EQ(DDS_Publisher_get_default_datawriter_qos(publisher, &defaults.value), DDS_RETCODE_OK);
    defaults.value.deadline.period = DDS_Duration_t{9, 0};
    ASSERT_EQ(DDS_Publisher_set_default_datawriter_qos(publisher, &defaults.value), DDS_RETCODE_OK);

    DDS_DomainParticipantFactoryEntityListener hooks{};
    hooks.on_before_datawriter_set_qos =
        reinterpret_cast<DDS_DomainParticipantFactoryEntityListener_HookFunction>(recordDeadline);
    ASSERT_EQ(DDS_DomainParticipantFactory_set_entity_listener(factory, &hooks), DDS_RETCODE_OK);
    const DDS_ReturnCode_t rc = DDS_DataWriter_set_qos(w, &DDS_DATAWRITER_QOS_DEFAULT);
    DDS_DomainParticipantFactoryEntityListener none{};
    ASSERT_EQ(DDS_DomainParticipantFactory_set_entity_listener(factory, &none), DDS_RETCODE_OK);
    ASSERT_EQ(rc, DDS_RETCODE_OK);
    EXPECT_EQ(g_hookDeadline.sec, 9);

    WriterQos after;
    ASSERT_EQ(DDS_DataWriter_get_qos(w, &after.value), DDS_RETCODE_OK);
    EXPECT_EQ(after.value.deadline.period.sec, 9);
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
    log.clear();
    EXPECT_EQ(DDS_DataWriter_set_qos_with_profile(w, nullptr, nullptr), DDS_RETCODE_ERROR);
    EXPECT_TRUE(log.contains("profile"));
    EXPECT_EQ(DDS_DataWriter_set_qos_with_profile(w, "NoSuchLibrary", "NoSuchProfile"), DDS_RETCODE_ERROR);
}

TEST_F(DataWriterQosOpsTest, SetPropertyKeepsEveryCallersChange) {
    DDS_DataWriter *w = writer(keyedTopic);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(DDS_DataWriter_set_property(w, "app.first", "1", DDS_BOOLEAN_FALSE), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DataWriter_set_property(w, "app.second", "2", DDS_BOOLEAN_TRUE), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DataWriter_set_property(w, "app.first", "3", DDS_BOOLEAN_FALSE), DDS_RETCODE_OK);
    WriterQos qos;
    ASSERT_EQ(DDS_DataWriter_get_qos(w, &qos.value), DDS_RETCODE_OK);
    const DDS_Property_t *first = DDS_PropertyQosPolicyHelper_lookup_property(&qos.value.property, "app.first");
    const DDS_Property_t *second = DDS_PropertyQosPolicyHelper_lookup_property(&qos.value.property, "app.second");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(first->value, "3");
    EXPECT_STREQ(second->value, "2");
}

}  // namespace
