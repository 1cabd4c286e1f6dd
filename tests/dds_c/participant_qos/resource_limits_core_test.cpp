/*
 * Checks how the participant's resource limits turn into the core's property records and, where a
 * way back exists, which values survive the round trip. Most tests start from the default limits,
 * change some members, convert into a record prefilled with a marker and compare both the written
 * and the untouched members. The expected numbers fix the rules of the conversions: raised
 * minimums, doubled or summed counts, shares rounded up, and saturation where a product leaves 32
 * bits. Several tests reuse one limits record from step to step, so the order of their steps
 * matters. The remaining tests cover the comparison of service limits and the XML written against
 * a base.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>

#include "../qos/qos_test_support.h"
#include "dds_c/dds_c.h"
#include "participant_qos_fixture.h"
#include "qolvcore/disc_property.h"
#include "qolvcore/pres_participant_property.h"
#include "test_support.h"

using pqostest::marked;
using qostest::has;
using qostest::saved;

namespace {

using Limits = DDS_DomainParticipantResourceLimitsQosPolicy;

// The limits are passed around as a plain value: they are returned and assigned freely, and the
// tests call no finalize on them.
Limits defaults() {
    Limits l;
    DDS_DomainParticipantResourceLimitsQosPolicy_initialize(&l);
    return l;
}

// What a member of a marked core record that a conversion left alone reads.
constexpr int32_t kMark = 0x5a5a5a5a;

// The arguments follow the order of the braces in the limits, initial, maximum, increment, and -1
// stands for unlimited. A failure is reported at a line in here, so the values in the message have
// to tell which pool was meant.
void expectGrowth(const REDAFastBufferPoolGrowthProperty &g, int32_t initial, int32_t maximal, int32_t increment) {
    EXPECT_EQ(g.initial, initial);
    EXPECT_EQ(g.maximal, maximal);
    EXPECT_EQ(g.increment, increment);
}

// Every member of the service comparison set away from its default, with
// property limits large enough to come back from the core unchanged.
Limits serviceValues() {
    Limits l = defaults();
    // Neighbouring members get different numbers so that a conversion that swaps two of them, such
    // as writer and reader, fails the comparison.
    l.local_writer_allocation = {5, 50, 3};
    l.local_reader_allocation = {6, 60, 4};
    l.local_publisher_allocation = {2, 20, 1};
    l.local_subscriber_allocation = {3, 30, 2};
    l.remote_writer_allocation = {70, 700, 7};
    l.remote_reader_allocation = {80, 800, 8};
    l.matching_writer_reader_pair_allocation = {11, 110, 9};
    l.matching_reader_writer_pair_allocation = {12, 120, 10};
    l.read_condition_allocation = {1, 10, 1};
    l.query_condition_allocation = {2, 20, 2};
    l.remote_topic_query_allocation = {3, 30, 3};
    // The bucket counts run from 7 to 15 without a repeat, so each one can be traced to a single
    // member of the core record.
    l.local_writer_hash_buckets = 7;
    l.local_reader_hash_buckets = 8;
    l.remote_writer_hash_buckets = 9;
    l.remote_reader_hash_buckets = 10;
    l.matching_writer_reader_pair_hash_buckets = 11;
    l.matching_reader_writer_pair_hash_buckets = 12;
    l.local_publisher_hash_buckets = 13;
    l.local_subscriber_hash_buckets = 14;
    l.remote_topic_query_hash_buckets = 15;
    l.writer_user_data_max_length = 100;
    l.reader_user_data_max_length = 101;
    l.publisher_group_data_max_length = 102;
    l.subscriber_group_data_max_length = 103;
    l.topic_data_max_length = 104;
    l.max_gather_destinations = 17;
    l.contentfilter_property_max_length = 105;
    l.channel_seq_max_length = 106;
    l.channel_filter_expression_max_length = 107;
    l.max_endpoint_groups = 108;
    l.max_endpoint_group_cumulative_characters = 109;
    l.writer_data_tag_list_max_length = 3;
    l.writer_data_tag_string_max_length = 4;
    l.reader_data_tag_list_max_length = 5;
    l.reader_data_tag_string_max_length = 6;
    // These lie above the minimums that the round-trip test shows, 19 entries and 1070 characters.
    // Smaller values would come back raised and the records would no longer match.
    l.writer_property_list_max_length = 40;
    l.writer_property_string_max_length = 2000;
    l.reader_property_list_max_length = 41;
    l.reader_property_string_max_length = 2001;
    return l;
}

}  // namespace

TEST(ParticipantLimitsToCore, ServicePropertyRoundTripAndRaisedPropertyLimits) {
    const Limits in = serviceValues();
    PRESServiceProperty core = marked<PRESServiceProperty>();
    ASSERT_EQ(DDS_DomainParticipantResourceLimitsQosPolicy_to_service_property(&in, &core), DDS_RETCODE_OK);
    // The service takes over all three numbers, the increment included. The discovery conversions
    // further down put 1 in its place.
    expectGrowth(core.localWriters.table.pool, 5, 50, 3);
    EXPECT_EQ(core.remoteTopicQueries.hashBuckets, 15);
    EXPECT_EQ(core.localReaders.propertyLimits.stringMaxLength, 2001);
    // A period is no resource limit, so this conversion must leave the marker in it for whoever
    // fills that part of the record.
    EXPECT_EQ(core.maxLivelinessLossDetectionPeriod.frac, static_cast<uint32_t>(kMark));

    Limits out = defaults();
    DDS_DomainParticipantResourceLimitsQosPolicy_from_service_property(&out, &core);
    EXPECT_TRUE(DDS_DomainParticipantResourceLimitsQosPolicy_is_service_qos_equal(&in, &out));
    // Checked separately because the comparison above passes over the local writers' maximum, as
    // the first case of ServiceComparison shows. Without this line a lost maximum would go
    // unnoticed.
    EXPECT_EQ(out.local_writer_allocation.max_count, 50);
    EXPECT_EQ(out.matching_reader_writer_pair_allocation.initial_count, 12);
    // Members the service does not hold are left alone.
    EXPECT_EQ(out.remote_participant_allocation.initial_count, 16);

    // Property limits below the core's minimum reach it raised.
    Limits small = defaults();
    small.writer_property_string_max_length = 100;
    small.reader_property_list_max_length = 2;
    ASSERT_EQ(DDS_DomainParticipantResourceLimitsQosPolicy_to_service_property(&small, &core), DDS_RETCODE_OK);
    EXPECT_EQ(core.localWriters.propertyLimits.stringMaxLength, 1070);
    EXPECT_EQ(core.localReaders.propertyLimits.listMaxLength, 19);
    // The way back reads the raised values, so a round trip changes limits that were too small:
    // the string length goes in as 100 and returns as 1070, the list length goes in as 2 and
    // returns as 19.
    DDS_DomainParticipantResourceLimitsQosPolicy_from_service_property(&small, &core);
    EXPECT_EQ(small.writer_property_string_max_length, 1070);
    EXPECT_EQ(small.reader_property_list_max_length, 19);
    EXPECT_EQ(DDS_DomainParticipantResourceLimitsQosPolicyHelper_getAdjustedWriterMaxPropertyStringLength(100), 1070);
    // The adjustment only raises: 5000 is already above the minimum and comes back as it is.
    EXPECT_EQ(DDS_DomainParticipantResourceLimitsQosPolicyHelper_getAdjustedReaderMaxPropertyStringLength(5000), 5000);
}

TEST(ParticipantLimitsToCore, ServicePropertyRefusesTooManyPartitionCharacters) {
    Limits in = serviceValues();
    in.max_partition_cumulative_characters = 257;
    PRESServiceProperty core = marked<PRESServiceProperty>();
    qolvtest::LogCapture log;
    // The marker in the record shows where the conversion stopped. A failed call leaves the target
    // partly written, so a caller has to go by the return code and not use the record.
    EXPECT_EQ(DDS_DomainParticipantResourceLimitsQosPolicy_to_service_property(&in, &core), DDS_RETCODE_ERROR);
    EXPECT_TRUE(log.contains("max_partition_cumulative_characters"));
    // What comes before the check is written, what comes after is not.
    EXPECT_EQ(core.topicDataMaxLength, 104);
    EXPECT_EQ(core.contentFilterPropertyMaxLength, kMark);
    EXPECT_EQ(DDS_DomainParticipantResourceLimitsQosPolicy_to_service_property(nullptr, &core),
              DDS_RETCODE_BAD_PARAMETER);
}

TEST(ParticipantLimitsToCore, ServiceComparison) {
    // The two flags are the expected answers of two comparisons: consistent is the lenient one,
    // called with its last argument false, and strict is the equality check. A change that breaks
    // only the strict one has the flags true, false.
    struct Case {
        const char *what;
        std::function<void(Limits &)> change;
        bool consistent;
        bool strict;
    };
    // The cases show that the rules differ by member. The local writers' maximum may differ, the
    // read conditions' may not. A writer property string may be larger on the right but stay only
    // consistent, while a smaller reader string fails both. A member that the service does not use
    // has no effect.
    const Case cases[] = {
        {"local writer maximum only", [](Limits &l) { l.local_writer_allocation.max_count = 99; }, true, true},
        {"matching pair initial only", [](Limits &l) { l.matching_writer_reader_pair_allocation.initial_count = 1; },
         true, true},
        {"matching pair growth", [](Limits &l) { l.matching_reader_writer_pair_allocation.incremental_count = 1; },
         false, false},
        {"local writer growth", [](Limits &l) { l.local_writer_allocation.incremental_count = 1; }, false, false},
        {"read condition maximum", [](Limits &l) { l.read_condition_allocation.max_count = 9; }, false, false},
        {"remote topic query buckets", [](Limits &l) { l.remote_topic_query_hash_buckets = 2; }, false, false},
        {"reader data tag list", [](Limits &l) { l.reader_data_tag_list_max_length = 1; }, false, false},
        {"larger writer property string", [](Limits &l) { l.writer_property_string_max_length = 2048; }, true, false},
        {"smaller reader property string", [](Limits &l) { l.reader_property_string_max_length = 512; }, false, false},
        {"property list", [](Limits &l) { l.writer_property_list_max_length = 33; }, false, false},
        {"participant-only member", [](Limits &l) { l.local_topic_allocation.initial_count = 1; }, true, true},
    };
    const Limits left = defaults();
    for (const Case &c : cases) {
        // The right side is rebuilt for each case so that changes do not add up. The left side
        // stays at the defaults, which also fixes the direction of the larger and smaller cases.
        Limits right = defaults();
        c.change(right);
        // Comparing with 0 turns the library's boolean into a bool, so that it can be matched with
        // the expected flag.
        EXPECT_EQ(DDS_DomainParticipantResourceLimitsQosPolicy_is_service_qos_consistent(&left, &right,
                                                                                         DDS_BOOLEAN_FALSE) != 0,
                  c.consistent)
            << c.what;
        EXPECT_EQ(DDS_DomainParticipantResourceLimitsQosPolicy_is_service_qos_equal(&left, &right) != 0, c.strict)
            << c.what;
    }
    // A null right side counts as unequal and not as an error.
    EXPECT_FALSE(DDS_DomainParticipantResourceLimitsQosPolicy_is_service_qos_equal(&left, nullptr));
}

TEST(ParticipantLimitsToCore, SharedDiscoveryPartAndParticipantDiscovery) {
    Limits in = defaults();
    in.remote_participant_allocation = {8, 40, 4};
    in.participant_property_list_max_length = 20;
    in.transport_info_list_max_length = 5;
    // One threshold is set above its maximum, 200 over 100, and the other below, 2000 under 3000,
    // so that both outcomes of the cap are seen in one conversion.
    in.type_object_max_serialized_length = 100;
    in.serialized_type_object_dynamic_allocation_threshold = 200;
    in.type_object_max_deserialized_length = 3000;
    in.deserialized_type_object_dynamic_allocation_threshold = 2000;
    in.max_partitions = 10;

    DISCSimpleParticipantDiscoveryBasePluginProperty base = marked<DISCSimpleParticipantDiscoveryBasePluginProperty>();
    ASSERT_EQ(DDS_DomainParticipantResourceLimitsQosPolicy_to_spdp_base_property(&in, &base), DDS_RETCODE_OK);
    // The increment of 4 is not taken over; the pool grows by 1. The samples pool starts at 1 and
    // may hold two for each participant, so the maximum of 40 becomes 80.
    expectGrowth(base.remoteParticipants.participants, 8, 40, 1);
    expectGrowth(base.remoteParticipants.samples, 1, 80, 1);
    EXPECT_EQ(base.participantPropertyListMaxLength, 20);
    EXPECT_EQ(base.transportInfoListMaxLength, 5);
    EXPECT_EQ(base.builtinData.maxPartitions, 10);
    // A threshold above its maximum goes in as the maximum; one below stays.
    EXPECT_EQ(base.builtinData.typeRepresentation.serializedTypeObjectDynamicAllocationThreshold, 100);
    EXPECT_EQ(base.builtinData.typeRepresentation.deserializedTypeObjectDynamicAllocationThreshold, 2000);
    // Members that belong to the discovery policy are not touched.
    EXPECT_EQ(base.transportPriority, kMark);

    // An unlimited deserialized maximum keeps the threshold.
    in.type_object_max_deserialized_length = -1;
    DISCBuiltinDataProperty sdp = marked<DISCBuiltinDataProperty>();
    ASSERT_EQ(DDS_DomainParticipantResourceLimitsQosPolicy_to_sdp_property(&in, &sdp), DDS_RETCODE_OK);
    EXPECT_EQ(sdp.typeRepresentation.deserializedTypeObjectDynamicAllocationThreshold, 2000);

    in.max_partitions = 65;
    {
        // The capture is limited to this block, so it holds the messages of the refused conversion
        // only. They name both the member and the policy it belongs to.
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_DomainParticipantResourceLimitsQosPolicy_to_spdp_base_property(&in, &base), DDS_RETCODE_ERROR);
        EXPECT_TRUE(log.contains("max_partitions"));
        EXPECT_TRUE(log.contains("partition qos policy"));
    }

    DISCSimpleParticipantDiscoveryPluginProperty spdp = marked<DISCSimpleParticipantDiscoveryPluginProperty>();
    in.remote_participant_allocation = {16, -1, -1};
    // The limits still hold the 65 partitions refused above, yet this conversion succeeds: the
    // partition check is part of the shared base conversion, not of this one.
    EXPECT_EQ(DDS_DomainParticipantResourceLimitsQosPolicy_to_spdp_property(&in, &spdp), DDS_RETCODE_OK);
    expectGrowth(spdp.remoteParticipants.participants, 16, -1, 1);
    // An unlimited maximum is passed on as -1 and not doubled to -2, and the increment of -1 is
    // replaced by 1.
    expectGrowth(spdp.remoteParticipants.samples, 1, -1, 1);
    // Twice a maximum that does not fit in 32 bits is unlimited, not wrapped.
    in.remote_participant_allocation = {16, INT_MAX, 1};
    EXPECT_EQ(DDS_DomainParticipantResourceLimitsQosPolicy_to_spdp_property(&in, &spdp), DDS_RETCODE_OK);
    EXPECT_EQ(spdp.remoteParticipants.samples.maximal, -1);
}

TEST(ParticipantLimitsToCore, EndpointDiscoveryPools) {
    Limits in = defaults();
    DISCSimpleEndpointDiscoveryPluginProperty sedp = marked<DISCSimpleEndpointDiscoveryPluginProperty>();
    ASSERT_EQ(DDS_DomainParticipantResourceLimitsQosPolicy_to_simple_endpoint_discovery_property(&in, &sedp),
              DDS_RETCODE_OK);
    // The default of 64 starts at 32; an unlimited maximum stays unlimited.
    expectGrowth(sedp.publications.remoteEndpoints, 32, -1, 1);
    expectGrowth(sedp.publications.remoteParticipants, 16, -1, 1);
    EXPECT_EQ(sedp.publications.endpointsPerRemoteParticipant, -1);
    expectGrowth(sedp.localWriters, 16, -1, 1);
    // The default string length is raised to the minimum of 1070, as in the service property,
    // whereas the default list length of 32 is above its minimum of 19 and stays.
    EXPECT_EQ(sedp.writerPropertyLimits.stringMaxLength, 1070);
    EXPECT_EQ(sedp.readerPropertyLimits.listMaxLength, 32);
    EXPECT_EQ(sedp.builtinData.topicDataMaxLength, 256);
    EXPECT_EQ(sedp.publicationWriter.transportPriority, kMark);

    struct Case {
        DDS_Long writerMax, participantMax, share;
    };
    // The share is twice the writers' maximum divided by the participants' maximum, rounded up:
    // 200 / 16 is 12.5, so 13. With unlimited or zero participants there is nothing to divide by
    // and the full 200 applies. A writers' maximum of 0 gives an unlimited share.
    for (const Case &c : {Case{100, 16, 13}, Case{100, -1, 200}, Case{100, 0, 200}, Case{0, 16, -1}}) {
        in.remote_writer_allocation = {10, c.writerMax, 1};
        in.remote_participant_allocation = {4, c.participantMax, 1};
        ASSERT_EQ(DDS_DomainParticipantResourceLimitsQosPolicy_to_simple_endpoint_discovery_property(&in, &sedp),
                  DDS_RETCODE_OK);
        EXPECT_EQ(sedp.publications.endpointsPerRemoteParticipant, c.share) << c.writerMax << " " << c.participantMax;
        // An initial count of 10 is used as given, in contrast to the default of 64 that starts at
        // 32.
        EXPECT_EQ(sedp.publications.remoteEndpoints.initial, 10);
    }
    in.remote_reader_allocation = {64, 50, 1};
    in.remote_participant_allocation = {4, 30, 1};
    ASSERT_EQ(DDS_DomainParticipantResourceLimitsQosPolicy_to_simple_endpoint_discovery_property(&in, &sedp),
              DDS_RETCODE_OK);
    // The readers follow the same rules: 64 starts at 32, and the maximum of 50 doubles to 100.
    // Divided among 30 participants, that is 3.33, rounded up to 4.
    expectGrowth(sedp.subscriptions.remoteEndpoints, 32, 100, 1);
    EXPECT_EQ(sedp.subscriptions.endpointsPerRemoteParticipant, 4);

    // A failure of the shared part leaves the property limits unwritten.
    in.max_partition_cumulative_characters = 300;
    // Marked afresh because the earlier conversions have filled the record. Without this, the
    // check of the last line would find an old value instead of the marker.
    sedp = marked<DISCSimpleEndpointDiscoveryPluginProperty>();
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DomainParticipantResourceLimitsQosPolicy_to_simple_endpoint_discovery_property(&in, &sedp),
              DDS_RETCODE_ERROR);
    EXPECT_TRUE(log.contains("partition qos policy"));
    EXPECT_EQ(sedp.writerDataTagListMaxLength, kMark);
}

TEST(ParticipantLimitsToCore, LivelinessAndPluginManager) {
    Limits in = defaults();
    in.remote_participant_allocation = {3, 9, 2};
    in.inter_participant_data_max_length = 512;
    PRESLivelinessProperty live = marked<PRESLivelinessProperty>();
    EXPECT_EQ(DDS_DomainParticipantResourceLimitsQosPolicy_to_liveliness_property(&in, &live), DDS_RETCODE_OK);
    // As in participant discovery, the increment of 2 becomes 1 and the samples maximum is twice
    // the participants' 9, which makes 18.
    expectGrowth(live.remoteParticipants.participants, 3, 9, 1);
    expectGrowth(live.remoteParticipants.samples, 1, 18, 1);
    EXPECT_EQ(live.samplesPerRemoteParticipant, 2);
    EXPECT_EQ(live.interParticipantDataMaxLength, 512);
    EXPECT_EQ(live.reliableReader, kMark);  // the discovery configuration's
    in.remote_participant_allocation.max_count = -1;
    DDS_DomainParticipantResourceLimitsQosPolicy_to_liveliness_property(&in, &live);
    // With unlimited participants the fixed number of two samples for each of them gives way to
    // unlimited as well.
    EXPECT_EQ(live.samplesPerRemoteParticipant, -1);

    in.plugin_info_parameter_max_length = 77;
    in.remote_writer_allocation = {5, 25, 5};
    in.remote_reader_hash_buckets = 31;
    DISCPluginManagerProperty manager = marked<DISCPluginManagerProperty>();
    DDS_DomainParticipantResourceLimitsQosPolicy_to_discovery_plugin_manager_property(&in, &manager);
    EXPECT_EQ(manager.pluginInfoParameterMaxLength, 77);
    // The plugin manager's pools take the increments unchanged, 5 here and 2 for the participants
    // below, where liveliness used 1. The participants' maximum is still the -1 set a few steps
    // earlier.
    expectGrowth(manager.remoteWriters.pool, 5, 25, 5);
    EXPECT_EQ(manager.remoteReaders.hashBuckets, 31);
    expectGrowth(manager.remoteParticipants.pool, 3, -1, 2);
}

TEST(ParticipantLimitsToCore, ParticipantProperty) {
    Limits in = defaults();
    PRESParticipantProperty core = marked<PRESParticipantProperty>();
    DDS_DomainParticipantResourceLimitsQosPolicy_to_participant_property(&in, &core);
    // The pool serves both directions of matching, so the two pair allocations are added: 32 and
    // 32 make 64. An unlimited maximum or increment stays -1 and is not summed to -2.
    expectGrowth(core.matchedEndpoints.pool, 64, -1, -1);
    EXPECT_EQ(core.matchedEndpoints.hashBuckets, 64);
    // With the default of 16 remote participants, these three come to 2, 4 and 16 times that
    // count.
    EXPECT_EQ(core.initialRemoteParticipantLocators, 32);
    EXPECT_EQ(core.initialRemoteParticipantEndpoints, 64);
    EXPECT_EQ(core.initialRemoteParticipantProperties, 256);
    expectGrowth(core.asynchronousSamples, 128, -1, -1);
    expectGrowth(core.localWriterState, 64, -1, -1);
    // The pair maximum is unlimited: the matches pool takes the multiplier -1.
    expectGrowth(core.asynchronousSampleMatches, 64, -1, -1);
    // The increment keeps the marker because this conversion does not write it. Code that uses the
    // pool must get the increment from elsewhere.
    expectGrowth(core.remoteEndpoints.pool, 64, -1, kMark);
    EXPECT_EQ(core.remoteEndpoints.hashBuckets, 16);
    expectGrowth(core.remoteParticipantState, 48, -1, 2);
    EXPECT_EQ(core.shmemRefTransferModeMaxSegments, 500u);
    EXPECT_EQ(core.discovery.enabledBuiltinChannels, static_cast<uint32_t>(kMark));  // the discovery configuration's

    in.matching_writer_reader_pair_allocation = {10, 100, 6};
    in.matching_reader_writer_pair_allocation = {20, 200, 8};
    in.matching_writer_reader_pair_hash_buckets = 5;
    in.matching_reader_writer_pair_hash_buckets = 5;
    in.outstanding_asynchronous_sample_allocation = {3, 30, 3};
    in.remote_writer_allocation = {70, -1, 5};
    in.remote_reader_allocation = {90, -1, 5};
    in.remote_reader_hash_buckets = 40;
    // The two counts sit on either side of the 32-bit limit: 3 × 715827882 is 2147483646 and still
    // fits, while 3 × 715827883 is 2147483649 and does not.
    in.remote_participant_allocation = {715827882, 715827883, 1};
    in.ignored_entity_allocation = {9, 90, 9};
    in.ignored_entity_replacement_kind = DDS_NOT_ALIVE_FIRST_IGNORED_ENTITY_REPLACEMENT;
    in.allow_no_partitions = DDS_BOOLEAN_TRUE;
    // Larger than INT_MAX on purpose: passing through a signed 32-bit value on either way would
    // change it.
    in.shmem_ref_transfer_mode_max_segments = 4000000000u;
    in.type_object_max_serialized_length = 100;
    in.serialized_type_object_dynamic_allocation_threshold = 500;
    in.deserialized_type_object_dynamic_allocation_threshold = 777;
    DDS_DomainParticipantResourceLimitsQosPolicy_to_participant_property(&in, &core);
    // The sums of the two directions: 10 + 20, 100 + 200 and 6 + 8. The bucket counts are added in
    // the same way, 5 + 5.
    expectGrowth(core.matchedEndpoints.pool, 30, 300, 14);
    EXPECT_EQ(core.matchedEndpoints.hashBuckets, 10);
    // Five times the writer-to-reader pair's 10, 100 and 6. The 500 in the middle is also the
    // factor for the next pool, where outstanding samples of 3, 30 and 3 become 1500, 15000 and
    // 1500.
    expectGrowth(core.matchState, 50, 500, 30);
    expectGrowth(core.asynchronousSampleMatches, 1500, 15000, 1500);
    // Writers and readers share this pool, so the larger initial count wins, 90 over 70. The two
    // are not added.
    expectGrowth(core.remoteEndpoints.pool, 90, -1, kMark);
    EXPECT_EQ(core.remoteEndpoints.hashBuckets, 40);
    // Three times the count only while it fits; derived counts saturate.
    expectGrowth(core.remoteParticipantState, 2147483646, -1, 2);
    EXPECT_EQ(core.initialRemoteParticipantProperties, INT_MAX);
    expectGrowth(core.ignoredEntityReplacements.pool, 9, 90, 9);
    EXPECT_EQ(core.ignoredEntityReplacementKind, PRES_NOT_ALIVE_FIRST_IGNORED_ENTITY_REPLACEMENT);
    EXPECT_EQ(core.typeRepresentation.serializedTypeObjectDynamicAllocationThreshold, 100);

    // Back: what the forward conversion keeps apart is restored.
    core.remoteEndpoints.pool.increment = 12;
    Limits out = defaults();
    DDS_DomainParticipantResourceLimitsQosPolicy_from_participant_property(&out, &core);
    // Only the sum of 14 was stored, so the way back gives each direction half. The original 6 and
    // 8 return as 7 and 7, which means that this pair of conversions restores exact values only
    // when both sides were equal, as with the buckets.
    EXPECT_EQ(out.matching_writer_reader_pair_allocation.incremental_count, 7);
    EXPECT_EQ(out.matching_reader_writer_pair_allocation.incremental_count, 7);
    EXPECT_EQ(out.matching_writer_reader_pair_hash_buckets, 5);
    EXPECT_EQ(out.matching_writer_reader_pair_allocation.initial_count, 32);  // not restored
    EXPECT_TRUE(DDS_AllocationSettings_equalsI(&out.outstanding_asynchronous_sample_allocation,
                                               &in.outstanding_asynchronous_sample_allocation));
    EXPECT_EQ(out.remote_writer_allocation.incremental_count, 12);
    EXPECT_EQ(out.remote_reader_hash_buckets, 40);
    EXPECT_EQ(out.remote_writer_allocation.initial_count, 64);  // not restored
    // The participant counts return exactly, although the counts derived from them were saturated
    // or made unlimited above. The way back therefore does not rely on the derived ones.
    EXPECT_TRUE(DDS_AllocationSettings_equalsI(&out.remote_participant_allocation, &in.remote_participant_allocation));
    EXPECT_TRUE(DDS_AllocationSettings_equalsI(&out.ignored_entity_allocation, &in.ignored_entity_allocation));
    EXPECT_EQ(out.ignored_entity_replacement_kind, DDS_NOT_ALIVE_FIRST_IGNORED_ENTITY_REPLACEMENT);
    EXPECT_EQ(out.allow_no_partitions, DDS_BOOLEAN_TRUE);
    EXPECT_EQ(out.shmem_ref_transfer_mode_max_segments, 4000000000u);
    EXPECT_EQ(out.deserialized_type_object_dynamic_allocation_threshold, 777);
    EXPECT_EQ(out.serialized_type_object_dynamic_allocation_threshold, 8192);  // not restored

    // Growth of huge counts saturates instead of overflowing.
    in.outstanding_asynchronous_sample_allocation = {1000000, 1000000, 0};
    in.matching_writer_reader_pair_allocation = {1, 1000000, -1};
    DDS_DomainParticipantResourceLimitsQosPolicy_to_participant_property(&in, &core);
    // A million samples times a factor of at least a million is far beyond 32 bits, so both counts
    // stop at INT_MAX. An increment of 0 stays 0.
    expectGrowth(core.asynchronousSampleMatches, INT_MAX, INT_MAX, 0);
}

TEST(ParticipantLimitsToCore, ReplacementKindAndSamplesPerRemoteWriter) {
    Limits l = defaults();
    DDS_Long kind = 9;
    l.ignored_entity_replacement_kind = static_cast<DDS_IgnoredEntityReplacementKind>(7);
    // The kind 7 is not one the conversion knows, so the output keeps the 9 it held before.
    // Callers have to set a sensible value beforehand, as no error is returned.
    DDS_DomainParticipantResourceLimitsQosPolicy_to_presentation_ignored_entity_replacement_policy(&l, &kind);
    EXPECT_EQ(kind, 9);
    DDS_DomainParticipantResourceLimitsQosPolicy_from_presentation_ignored_entity_replacement_policy(&l, 1);
    EXPECT_EQ(l.ignored_entity_replacement_kind, DDS_NOT_ALIVE_FIRST_IGNORED_ENTITY_REPLACEMENT);
    // The value 2 is unknown in this direction too, and the kind set by the call before it stays
    // in place.
    DDS_DomainParticipantResourceLimitsQosPolicy_from_presentation_ignored_entity_replacement_policy(&l, 2);
    EXPECT_EQ(l.ignored_entity_replacement_kind, DDS_NOT_ALIVE_FIRST_IGNORED_ENTITY_REPLACEMENT);
    DDS_DomainParticipantResourceLimitsQosPolicy_to_presentation_ignored_entity_replacement_policy(&l, &kind);
    EXPECT_EQ(kind, 1);

    struct Case {
        DDS_Long samples, writers, expected;
    };
    // The quotient is rounded up: 10 / 3 gives 4 and 9 / 3 gives exactly 3. No writers means no
    // division, and 0 samples gives -1. The INT_MAX cases rule out the usual trick of adding
    // writers - 1 first, which would overflow.
    for (const Case &c : {Case{10, 3, 4}, Case{10, 0, 10}, Case{0, 3, -1}, Case{9, 3, 3}, Case{INT_MAX, 2, 1073741824},
                          Case{INT_MAX, INT_MAX, 1}}) {
        EXPECT_EQ(DDS_DomainParticipantResourceLimitsQosPolicy_getMaxSamplesPerRemoteWriterI(c.samples, c.writers),
                  c.expected)
            << c.samples << "/" << c.writers;
    }
}

TEST(ParticipantResourceLimits, SaveKeepsPrivateDifferencesFromTheBase) {
    Limits base = defaults();
    // The base is moved away from the defaults and the record stays on them, the reverse of the
    // usual case. Someone loading the text on top of this base needs the default values spelled
    // out to get back to them.
    base.inter_participant_data_max_length = 300;
    base.allow_no_partitions = DDS_BOOLEAN_TRUE;
    const Limits self = defaults();
    // Back at their defaults, the private members still differ from the base.
    const std::string out =
        saved([&](auto *c) { DDS_DomainParticipantResourceLimitsQosPolicy_save(&self, &base, DDS_BOOLEAN_FALSE, c); });
    EXPECT_TRUE(has(out, "<inter_participant_data_max_length>256</inter_participant_data_max_length>")) << out;
    EXPECT_TRUE(has(out, "<allow_no_partitions>false</allow_no_partitions>")) << out;
    // This member has the same value on both sides and is left out, which shows that the two above
    // were written for their difference and not because private members are printed in general.
    EXPECT_FALSE(has(out, "default_partition_matches_all")) << out;
    EXPECT_FALSE(has(out, "local_writer_allocation")) << out;
}
