// Instance-state requests as service requests: the request data's encoded
// size, and the core's request record carried through a service request
// and back.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "builtin/service_request_channel.h"
#include "dds_c/dds_c_builtin.h"
#include "dds_c/dds_c.h"
#include "dds_c/dds_c_instance_state.h"
#include "qolvcore/pres_instance_state.h"

namespace {

TEST(InstanceStateRequestData, EncodesInFortyOctetsAndRefusesLess) {
    DDS_InstanceStateRequestData data;
    ASSERT_TRUE(DDS_InstanceStateRequestData_initialize(&data));
    // With a null buffer the serialize call writes nothing and only reports the needed size
    // through length, so the starting 0 is not taken as a capacity.
    DDS_UnsignedLong length = 0;
    ASSERT_TRUE(DDS_InstanceStateRequestDataPlugin_serialize_to_cdr_buffer(nullptr, &length, &data));
    EXPECT_EQ(length, 40u);
    std::vector<char> buffer(40);
    // With a real buffer, length goes in as the capacity. The vector really holds 40 octets, so
    // the refusal comes from the stated 39, one short of the encoding, and not from the
    // allocation.
    DDS_UnsignedLong shortLength = 39;
    EXPECT_FALSE(DDS_InstanceStateRequestDataPlugin_serialize_to_cdr_buffer(buffer.data(), &shortLength, &data));
    DDS_UnsignedLong fullLength = 40;
    EXPECT_TRUE(DDS_InstanceStateRequestDataPlugin_serialize_to_cdr_buffer(buffer.data(), &fullLength, &data));
    DDS_InstanceStateRequestData_finalize(&data);
}

TEST(InstanceStateRequest, ARecordTravelsThroughAServiceRequestAndBack) {
    DDS_ServiceRequest *sample = DDS_InstanceStateRequest_create_sample(nullptr);
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->service_id, 3);
    EXPECT_EQ(sample->service_id, DDS_INSTANCE_STATE_SERVICE_REQUEST_ID);
    // A new sample already carries a full-size body, before any record has been transformed into
    // it.
    EXPECT_EQ(DDS_OctetSeq_get_length(&sample->request_body), 40);

    // Every octet differs, so a swapped word or a reversed byte order on the way through the
    // sample would show in the comparisons below.
    const PRESGuid instance{0x01020304u, 0x05060708u, 0x090a0b0cu, 0x0d0e0f10u};
    PRESInstanceStateRequest sent{};
    // A nonzero high half makes the check cover both parts of the sequence number; with high 0, a
    // lost upper half would go unnoticed.
    sent.lastPhysicalSn = REDASequenceNumber{2, 7u};
    sent.writerGuid = PRESGuid{0xa1u, 0xa2u, 0xa3u, 0x102u};
    sent.writerGroupOid = 0x203u;
    sent.readerGroupOid = 0x304u;
    sent.writerSessionId = 5u;
    ASSERT_TRUE(DDS_InstanceStateRequest_transform_sample_from_pres(sample, &instance, &sent));

    PRESInstanceStateRequest received{};
    ASSERT_TRUE(DDS_InstanceStateRequest_transform_sample_to_pres(sample, &received));
    EXPECT_EQ(received.lastPhysicalSn.high, 2);
    EXPECT_EQ(received.lastPhysicalSn.low, 7u);
    EXPECT_EQ(std::memcmp(&received.writerGuid, &sent.writerGuid, sizeof(PRESGuid)), 0);
    EXPECT_EQ(received.writerGroupOid, 0x203u);
    EXPECT_EQ(received.readerGroupOid, 0x304u);
    EXPECT_EQ(received.writerSessionId, 5u);
    // sent.requestInstanceGuid was left zero, so this value can only have come from the separate
    // instance argument. The same GUID must also appear in the sample's own instance_id, checked
    // next.
    EXPECT_EQ(std::memcmp(&received.requestInstanceGuid, &instance, sizeof(PRESGuid)), 0);
    PRESGuid instanceId{};
    DDS_GUID_copy_to_pres_guid(&sample->instance_id, &instanceId);
    EXPECT_EQ(std::memcmp(&instanceId, &instance, sizeof(PRESGuid)), 0);
    DDS_ServiceRequestPluginSupport_destroy_data(sample);
}

TEST(InstanceStateRequest, ABodyThatIsNoRequestDataIsRefused) {
    DDS_ServiceRequest *sample = DDS_InstanceStateRequest_create_sample(nullptr);
    ASSERT_NE(sample, nullptr);
    // Three octets cannot hold the 40-octet encoding, so the conversion has to report failure
    // rather than fill the record.
    ASSERT_TRUE(DDS_OctetSeq_set_length(&sample->request_body, 3));
    PRESInstanceStateRequest record{};
    EXPECT_FALSE(DDS_InstanceStateRequest_transform_sample_to_pres(sample, &record));
    DDS_ServiceRequestPluginSupport_destroy_data(sample);
}

TEST(InstanceStateRequest, TheChannelForwarderConvertsServiceId3BothWays) {
    const PRESBuiltinChannelForwarder &f = DDS_BUILTIN_CHANNEL_FORWARDER;
    const char *channel = DDS_SERVICE_REQUEST_TOPIC_NAME;
    void *sample = f.createSample(channel, 3, nullptr, nullptr);
    ASSERT_NE(sample, nullptr);
    const PRESGuid instance{1u, 2u, 3u, 4u};
    PRESInstanceStateRequest sent{};
    sent.writerGuid = PRESGuid{5u, 6u, 7u, 0x102u};
    sent.readerGroupOid = 9u;
    ASSERT_TRUE(f.transformSampleFromPres(channel, 3, &instance, sample, &sent));
    // Here the forwarder supplies the record through the pointer, unlike the direct transform,
    // which fills the caller's struct. It is on loan: received aliases it, so the comparisons come
    // before returnPresSampleLoan, and the sample is deleted last.
    void *record = nullptr;
    ASSERT_TRUE(f.transformSampleToPres(channel, 3, nullptr, &record, sample));
    ASSERT_NE(record, nullptr);
    const auto *received = static_cast<const PRESInstanceStateRequest *>(record);
    EXPECT_EQ(std::memcmp(&received->writerGuid, &sent.writerGuid, sizeof(PRESGuid)), 0);
    EXPECT_EQ(received->readerGroupOid, 9u);
    EXPECT_EQ(std::memcmp(&received->requestInstanceGuid, &instance, sizeof(PRESGuid)), 0);
    EXPECT_TRUE(f.returnPresSampleLoan(channel, 3, nullptr, record));
    EXPECT_TRUE(f.deleteSample(channel, 3, nullptr, sample, nullptr));
}

}  // namespace
