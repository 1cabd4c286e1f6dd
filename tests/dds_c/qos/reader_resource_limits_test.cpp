// The data reader's resource limits: core conversions and saving.
#include <gtest/gtest.h>

#include "dds_c/dds_c.h"
#include "qolvcore/pres_qos_extension.h"
#include "qos_test_support.h"
#include "test_support.h"

namespace {

using qostest::has;
using qostest::saved;

// Takes the reader resource limits in two directions: through the core form and back, and out to
// XML. The first test changes selected defaults, converts them, checks several core fields and
// converts back into a freshly defaulted policy, so the final equality shows that the changed
// values travelled through the core struct. The second saves a policy against an equal base, no
// base and a differing base, and inspects the text that the shared helper collects.
TEST(ReaderResourceLimits, CoreRoundTripKeepsEveryMember) {
    DDS_DataReaderResourceLimitsQosPolicy p = DDS_DATA_READER_RESOURCE_LIMITS_QOS_POLICY_DEFAULT;
    p.max_remote_writers = 10;
    p.max_topic_queries = 9;
    p.disable_fragmentation_support = DDS_BOOLEAN_TRUE;
    p.keep_minimum_state_for_instances = DDS_BOOLEAN_FALSE;
    p.max_total_instances = DDS_LENGTH_AUTO;
    p.shmem_ref_transfer_mode_attached_segment_allocation = {3, 12, 3};
    p.instance_replacement.no_writers_instance_removal = DDS_ANY_INSTANCE_REMOVAL;
    p.autopurge_remote_not_alive_writer_delay = {10, 500};
    PRESReaderResourceLimitsQosPolicy core{};
    DDS_DataReaderResourceLimitsQosPolicy_to_presentation_qos_policy(&p, &core);
    EXPECT_EQ(core.maxRemoteWriters, 10);
    EXPECT_EQ(core.maxTopicQueries, 9);
    EXPECT_EQ(core.disableFragmentationSupport, 1);
    EXPECT_EQ(core.maxTotalInstances, -2);
    EXPECT_EQ(core.noWritersInstanceRemoval, 3);
    EXPECT_EQ(core.shmemRefTransferModeAttachedSegmentAllocation.maximal, 12);
    DDS_DataReaderResourceLimitsQosPolicy back;
    // Starts from the defaults, not from p: a changed member that the way back fails to carry
    // would keep its default and break the equality below.
    DDS_DataReaderResourceLimitsQosPolicy_get_default(&back);
    DDS_DataReaderResourceLimitsQosPolicy_from_presentation_qos_policy(&back, &core);
    EXPECT_EQ(back.autopurge_remote_not_alive_writer_delay.sec, 10);
    EXPECT_TRUE(DDS_DataReaderResourceLimitsQosPolicy_equals(&p, &back));
    EXPECT_FALSE(back.keep_minimum_state_for_instances);
}

TEST(ReaderResourceLimits, Save) {
    const DDS_DataReaderResourceLimitsQosPolicy base = DDS_DATA_READER_RESOURCE_LIMITS_QOS_POLICY_DEFAULT;
    DDS_DataReaderResourceLimitsQosPolicy p = base;
    // With an equal base nothing is written, not even an enclosing element.
    EXPECT_EQ(saved([&](ZUVXMLSaveContext *c) { DDS_DataReaderResourceLimitsQosPolicy_save(&p, &base, c); }), "");

    const std::string all =
        saved([&](ZUVXMLSaveContext *c) { DDS_DataReaderResourceLimitsQosPolicy_save(&p, nullptr, c); });
    EXPECT_TRUE(has(all, "<max_total_instances>AUTO_MAX_TOTAL_INSTANCES</max_total_instances>"));
    EXPECT_TRUE(has(all, "<max_remote_writers>LENGTH_UNLIMITED</max_remote_writers>"));
    EXPECT_TRUE(has(all, "<initial_infos>32</initial_infos>"));
    // These compare first positions in the text, so they pin the order of the members. Moving a
    // member in the save breaks them even if its value stays right.
    EXPECT_LT(all.find("max_samples_per_read"), all.find("disable_fragmentation_support"));
    EXPECT_LT(all.find("disable_fragmentation_support"), all.find("<max_fragmented_samples>"));
    EXPECT_LT(all.find("max_topic_queries"), all.find("autopurge_remote_not_alive_writer_delay"));
    EXPECT_LT(all.find("shmem_ref_transfer_mode_attached_segment_allocation"), all.find("instance_replacement"));

    // This member prints in three ways: the default as AUTO_MAX_TOTAL_INSTANCES, DDS_LENGTH_AUTO
    // as LENGTH_AUTO, and a plain count such as 500 as digits.
    p.max_total_instances = DDS_LENGTH_AUTO;
    p.autopurge_remote_virtual_writer_delay = {5, 0};
    const std::string diff =
        saved([&](ZUVXMLSaveContext *c) { DDS_DataReaderResourceLimitsQosPolicy_save(&p, &base, c); });
    EXPECT_TRUE(has(diff, "<max_total_instances>LENGTH_AUTO</max_total_instances>"));
    EXPECT_TRUE(has(diff, "autopurge_remote_virtual_writer_delay"));
    // Members that still equal the base must stay out of the difference.
    EXPECT_FALSE(has(diff, "max_remote_writers"));
    EXPECT_FALSE(has(diff, "autopurge_remote_not_alive_writer_delay"));

    p.max_total_instances = 500;
    EXPECT_TRUE(has(saved([&](ZUVXMLSaveContext *c) { DDS_DataReaderResourceLimitsQosPolicy_save(&p, &base, c); }),
                    "<max_total_instances>500</max_total_instances>"));
}

}  // namespace
