// The writer and reader protocol policies and the transfer mode: saves
// never drop a difference from the base.
#include <gtest/gtest.h>

#include <string>

#include "qos_test_support.h"
#include "test_support.h"

using qostest::has;
using qostest::saved;

namespace {

// Checks the XML that the policies' save functions produce from a policy and a base. The saved
// helper runs a lambda with a save context and returns the text, which has then searches for
// elements. An equal base gives empty text, a changed member brings out its element, and a null
// base writes values even when they are defaults. One test leaves saving aside and covers the
// stateless and consistency rules.
TEST(WriterProtocolPolicy, SaveKeepsAChangedVirtualHeartbeatPeriod) {
    DDS_DataWriterProtocolQosPolicy base;
    DDS_DataWriterProtocolQosPolicy_get_default(&base);
    DDS_DataWriterProtocolQosPolicy self = base;
    self.rtps_reliable_writer.virtual_heartbeat_period = {2, 0};
    EXPECT_FALSE(DDS_DataWriterProtocolQosPolicy_equals(&self, &base));
    const std::string out =
        saved([&](ZUVXMLSaveContext *c) { DDS_DataWriterProtocolQosPolicy_save(&self, &base, DDS_BOOLEAN_FALSE, c); });
    EXPECT_TRUE(has(out, "<virtual_heartbeat_period>")) << out;
    // The opening bracket matters: "<heartbeat_period>" does not occur inside
    // "<virtual_heartbeat_period>", while the bare name would.
    EXPECT_FALSE(has(out, "<heartbeat_period>")) << out;
    EXPECT_EQ(
        saved([&](ZUVXMLSaveContext *c) { DDS_DataWriterProtocolQosPolicy_save(&base, &base, DDS_BOOLEAN_FALSE, c); }),
        "");

    const std::string all = saved(
        [&](ZUVXMLSaveContext *c) { DDS_DataWriterProtocolQosPolicy_save(&base, nullptr, DDS_BOOLEAN_FALSE, c); });
    EXPECT_TRUE(has(all, "<rtps_object_id>RTPS_AUTO_ID</rtps_object_id>")) << all;
    EXPECT_TRUE(has(all, "<high_watermark>1</high_watermark>")) << all;
    // Searched without brackets, so no tag containing these names may appear. These members are
    // left out even when there is no base to compare with.
    EXPECT_FALSE(has(all, "disable_positive_acks_sample_min_separation")) << all;
    EXPECT_FALSE(has(all, "meta_entity")) << all;
}

// Object id 0x100 alone does not make a writer stateless; the meta-entity flag must be set as
// well.
TEST(WriterProtocolPolicy, StatelessNeedsAMetaEntity) {
    DDS_DataWriterProtocolQosPolicy p;
    DDS_DataWriterProtocolQosPolicy_get_default(&p);
    p.rtps_object_id = 0x100;
    EXPECT_FALSE(DDS_DataWriterProtocolQosPolicy_is_stateless_writer(&p));
    p.meta_entity = DDS_BOOLEAN_TRUE;
    EXPECT_TRUE(DDS_DataWriterProtocolQosPolicy_is_stateless_writer(&p));

    qolvtest::LogCapture log;
    // The default high_watermark is 1, so low becomes 1 too. Equal watermarks are already
    // inconsistent: low must be below high. Both the specific message and the one naming the
    // enclosing rtps_reliable_writer are expected.
    p.rtps_reliable_writer.low_watermark = p.rtps_reliable_writer.high_watermark;
    EXPECT_FALSE(DDS_DataWriterProtocolQosPolicy_is_consistentI(&p));
    EXPECT_TRUE(log.contains("inconsistent QoS policies: high_watermark and low_watermark"));
    EXPECT_TRUE(log.contains("inconsistent QoS policy: rtps_reliable_writer"));
}

// The reliability kind is an argument of the save, and neither kind may suppress a delay that
// differs from the base. nack_period equals the base and stays out in both runs.
TEST(ReaderProtocolPolicy, BestEffortReaderStillWritesADifferingMaxDelay) {
    DDS_DataReaderProtocolQosPolicy base;
    DDS_DataReaderProtocolQosPolicy_get_default(&base);
    DDS_DataReaderProtocolQosPolicy self = base;
    self.rtps_reliable_reader.max_heartbeat_response_delay = {1, 0};
    for (DDS_Long kind : {DDS_BEST_EFFORT_RELIABILITY_QOS, DDS_RELIABLE_RELIABILITY_QOS}) {
        SCOPED_TRACE(kind);
        const std::string out = saved([&](ZUVXMLSaveContext *c) {
            DDS_DataReaderProtocolQosPolicy_save(&self, &base, DDS_BOOLEAN_FALSE, kind, c);
        });
        EXPECT_TRUE(has(out, "<max_heartbeat_response_delay>")) << out;
        EXPECT_FALSE(has(out, "<nack_period>")) << out;
    }
}

TEST(TransferMode, SaveComparesWithTheBase) {
    // The outer braces are the policy and the inner ones its nested settings, whose single value
    // is the consistency check flag.
    const DDS_DataWriterTransferModeQosPolicy base = {{DDS_BOOLEAN_TRUE}};
    const DDS_DataWriterTransferModeQosPolicy changed = {{DDS_BOOLEAN_FALSE}};
    EXPECT_EQ(saved([&](ZUVXMLSaveContext *c) { DDS_DataWriterTransferModeQosPolicy_save(&base, &base, c); }), "");
    const std::string out =
        saved([&](ZUVXMLSaveContext *c) { DDS_DataWriterTransferModeQosPolicy_save(&changed, &base, c); });
    EXPECT_TRUE(has(out, "<transfer_mode>")) << out;
    EXPECT_TRUE(has(out, "<shmem_ref_settings>")) << out;
    EXPECT_TRUE(has(out, "<enable_data_consistency_check>false</enable_data_consistency_check>")) << out;
    // Without a base even the value true is written, although the same policy saved against itself
    // gives nothing.
    EXPECT_TRUE(has(saved([&](ZUVXMLSaveContext *c) { DDS_DataWriterTransferModeQosPolicy_save(&base, nullptr, c); }),
                    "<enable_data_consistency_check>true</enable_data_consistency_check>"));
}

}  // namespace
