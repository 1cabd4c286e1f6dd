/*
 * Checks two resource limit policies of the DDS C API, the system-wide one and the participant's,
 * for consistency, copying, equality and XML output. Each test fills a policy with its defaults,
 * changes a few members, hands it to the library and judges the return value together with
 * captured log text or saved text. The save helper runs a callback that writes into a context and
 * returns the text, so an empty result means that nothing differed from the base policy. The log
 * mask is global, so the test that widens it also has to restore it.
 */
#include <gtest/gtest.h>

#include <string>

#include "../qos/qos_test_support.h"
#include "dds_c/dds_c.h"
#include "test_support.h"

using qostest::has;
using qostest::saved;

TEST(SystemResourceLimits, RangesImmutabilityAndSave) {
    DDS_SystemResourceLimitsQosPolicy p;
    DDS_SystemResourceLimitsQosPolicy_get_default(&p);
    EXPECT_TRUE(DDS_SystemResourceLimitsQosPolicy_is_consistentI(&p));
    qolvtest::LogCapture log;
    // One above the limit of 261120, which the message has to quote along with the member's name.
    p.max_objects_per_thread = 261121;
    EXPECT_FALSE(DDS_SystemResourceLimitsQosPolicy_is_consistentI(&p));
    EXPECT_TRUE(log.contains("max_objects_per_thread"));
    EXPECT_TRUE(log.contains("261120"));
    p.max_objects_per_thread = 2000;
    // Here the relation between two members is at fault: 2001 initial objects exceed the maximum
    // of 2000. Clearing the log first keeps the range message out of the next match.
    p.initial_objects_per_thread = 2001;
    log.clear();
    EXPECT_FALSE(DDS_SystemResourceLimitsQosPolicy_is_consistentI(&p));
    EXPECT_TRUE(log.contains("2000"));

    DDS_SystemResourceLimitsQosPolicy def;
    DDS_SystemResourceLimitsQosPolicy_get_default(&def);
    // The last argument decides whether a difference counts. With false the changed policy is
    // accepted; with true the same pair is refused, and both changed members are logged with their
    // policy prefix.
    EXPECT_TRUE(DDS_SystemResourceLimitsQosPolicy_check_immutableI(&def, &p, DDS_BOOLEAN_FALSE));
    EXPECT_FALSE(DDS_SystemResourceLimitsQosPolicy_check_immutableI(&def, &p, DDS_BOOLEAN_TRUE));
    EXPECT_TRUE(log.contains("resource_limits.max_objects_per_thread"));
    EXPECT_TRUE(log.contains("resource_limits.initial_objects_per_thread"));

    EXPECT_EQ(saved([&](auto *c) { DDS_SystemResourceLimitsQosPolicy_save(&def, &def, DDS_BOOLEAN_FALSE, c); }), "");
    // With the last flag true, the output also carries XML comments, while the changed value is
    // still written as an ordinary element.
    const std::string out =
        saved([&](auto *c) { DDS_SystemResourceLimitsQosPolicy_save(&p, &def, DDS_BOOLEAN_TRUE, c); });
    EXPECT_TRUE(has(out, "<!--")) << out;
    EXPECT_TRUE(has(out, "<max_objects_per_thread>2000</max_objects_per_thread>")) << out;
}

TEST(ParticipantResourceLimits, ConsistencyRules) {
    using R = DDS_DomainParticipantResourceLimitsQosPolicy;
    // The message is a substring that must be logged, even for a row that stays consistent; an
    // empty one skips the log check. The lambdas capture nothing, which lets them convert to plain
    // function pointers.
    struct Row {
        const char *message;
        void (*change)(R &);
        bool consistent;
    };
    const Row rows[] = {
        {"local_topic_hash_buckets", [](R &r) { r.local_topic_hash_buckets = 0; }, false},
        {"remote_writer_hash_buckets", [](R &r) { r.remote_writer_hash_buckets = 10001; }, false},
        {"max_gather_destinations", [](R &r) { r.max_gather_destinations = 15; }, false},
        {"remote_topic_query_allocation", [](R &r) { r.remote_topic_query_allocation.initial_count = -5; }, false},
        {"max_partitions", [](R &r) { r.max_partitions = 65; }, false},
        {"adjusted",
         [](R &r) {
             // A threshold of 200 above a maximum length of 100 does not make the policy
             // inconsistent. It is only reported, in a message containing the word adjusted.
             r.type_object_max_serialized_length = 100;
             r.serialized_type_object_dynamic_allocation_threshold = 200;
         },
         true},
        {"type_object_max_deserialized_length", [](R &r) { r.type_object_max_deserialized_length = -2; }, false},
        {"", [](R &r) { r.type_object_max_deserialized_length = -1; }, true},
        {"max_endpoint_groups", [](R &r) { r.max_endpoint_groups = 65536; }, false},
        {"transport_info_list_max_length: range [0, 100]", [](R &r) { r.transport_info_list_max_length = 101; }, false},
    };
    // This local hides the save helper of the same name within the test. The checks below use
    // EXPECT, which does not return early, so the restoring line at the end is reached.
    const unsigned int saved = DDSLog_g_instrumentationMask;
    DDSLog_g_instrumentationMask |= DDS_LOG_LEVEL_WARN;
    for (const Row &row : rows) {
        // Fresh defaults and a fresh capture for each row keep one row's change or messages from
        // deciding the next.
        R r;
        DDS_DomainParticipantResourceLimitsQosPolicy_get_default(&r);
        row.change(r);
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_DomainParticipantResourceLimitsQosPolicy_is_consistent(&r) != 0, row.consistent) << row.message;
        if (row.message[0] != '\0') {
            EXPECT_TRUE(log.contains(row.message)) << row.message;
        }
    }
    DDSLog_g_instrumentationMask = saved;
}

TEST(ParticipantResourceLimits, EqualityAndSave) {
    DDS_DomainParticipantResourceLimitsQosPolicy a;
    DDS_DomainParticipantResourceLimitsQosPolicy b;
    DDS_DomainParticipantResourceLimitsQosPolicy_initialize(&a);
    // The copy returns its destination, and b gets its contents from nowhere else.
    ASSERT_EQ(DDS_DomainParticipantResourceLimitsQosPolicy_copy(&b, &a), &b);
    EXPECT_EQ(a.local_writer_allocation.initial_count, 16);
    EXPECT_EQ(a.shmem_ref_transfer_mode_max_segments, 500u);
    EXPECT_TRUE(DDS_DomainParticipantResourceLimitsQosPolicy_is_consistent(&a));

    // A member outside equality still reaches the saved text.
    b.channel_seq_max_length = 64;
    EXPECT_TRUE(DDS_DomainParticipantResourceLimitsQosPolicy_equals(&a, &b));
    // Against base a, just the differences are written: 64 appears, while the equal writer
    // allocation is left out.
    std::string out =
        saved([&](auto *c) { DDS_DomainParticipantResourceLimitsQosPolicy_save(&b, &a, DDS_BOOLEAN_FALSE, c); });
    EXPECT_TRUE(has(out, "<channel_seq_max_length>64</channel_seq_max_length>")) << out;
    EXPECT_FALSE(has(out, "local_writer_allocation")) << out;
    EXPECT_EQ(saved([&](auto *c) { DDS_DomainParticipantResourceLimitsQosPolicy_save(&a, &a, DDS_BOOLEAN_FALSE, c); }),
              "");

    // A null base writes members even at their defaults, yet a few are held back until the last
    // flag is true. The second save below shows those names, together with XML comments.
    out = saved([&](auto *c) { DDS_DomainParticipantResourceLimitsQosPolicy_save(&a, nullptr, DDS_BOOLEAN_FALSE, c); });
    EXPECT_FALSE(has(out, "inter_participant_data_max_length")) << out;
    EXPECT_FALSE(has(out, "allow_no_partitions")) << out;
    EXPECT_FALSE(has(out, "<!--")) << out;
    EXPECT_TRUE(has(out, "<type_object_max_deserialized_length>LENGTH_UNLIMITED")) << out;
    EXPECT_TRUE(has(out, "NO_REPLACEMENT_IGNORED_ENTITY_REPLACEMENT")) << out;
    out = saved([&](auto *c) { DDS_DomainParticipantResourceLimitsQosPolicy_save(&a, nullptr, DDS_BOOLEAN_TRUE, c); });
    for (const char *name : {"inter_participant_data_max_length", "default_partition_matches_all",
                             "allow_no_partitions", "plugin_info_parameter_max_length"}) {
        EXPECT_TRUE(has(out, name)) << name;
    }
    EXPECT_TRUE(has(out, "<!--")) << out;

    // No enumerator is expected for 7, so the save cannot name the kind and reports an error
    // through the helper's second argument.
    a.ignored_entity_replacement_kind = static_cast<DDS_IgnoredEntityReplacementKind>(7);
    int error = 0;
    saved([&](auto *c) { DDS_DomainParticipantResourceLimitsQosPolicy_save(&a, nullptr, DDS_BOOLEAN_FALSE, c); },
          &error);
    EXPECT_EQ(error, 1);
}
