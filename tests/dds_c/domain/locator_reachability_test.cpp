// Locator-reachability reports: the octet form of the data, its round
// trip, and the conversions between a request's instance id and body and
// the core's report with its pool of locator nodes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "dds_c/dds_c.h"
#include "dds_c/dds_c_locator_reachability.h"
#include "qolvcore/pres_locator_reachability.h"
#include "test_support.h"

namespace {

// Ties one report to the scope of a test, finalizing what the constructor initialized. A failed
// initialization is recorded by EXPECT and does not stop the test.
struct Data {
    DDS_LocatorReachabilityData value{};
    Data() { EXPECT_TRUE(DDS_LocatorReachabilityData_initialize(&value)); }
    ~Data() { DDS_LocatorReachabilityData_finalize(&value); }
    // Appends one locator by growing the sequence by one and filling the new last slot. All 16
    // address octets are written, so add(1, 7400, 1) gives fifteen zeros and a final 1 whatever
    // the slot held. The ASSERTs return from add alone, so the caller would carry on with the
    // shorter list.
    void add(DDS_Long kind, DDS_UnsignedLong port, DDS_Octet last) {
        const DDS_Long n = DDS_LocatorReachabilityLocator_tSeq_get_length(&value.locator_list);
        ASSERT_TRUE(DDS_LocatorReachabilityLocator_tSeq_ensure_length(&value.locator_list, n + 1, n + 1));
        DDS_LocatorReachabilityLocator_t *l = DDS_LocatorReachabilityLocator_tSeq_get_reference(&value.locator_list, n);
        l->kind = kind;
        l->port = port;
        for (int i = 0; i < 16; ++i) l->address[i] = 0;
        l->address[15] = last;
    }
};

// Starts from the static initializer, so the destructor can finalize the sequence even when a
// conversion before it failed or never ran.
struct Octets {
    DDS_OctetSeq value = DDS_SEQUENCE_INITIALIZER;
    ~Octets() { DDS_OctetSeq_finalize(&value); }
    // Copies the octets out, so EXPECT_EQ compares length and contents together and the result
    // does not depend on later changes to the sequence.
    std::vector<uint8_t> bytes() const {
        const DDS_Octet *b = DDS_OctetSeq_get_contiguous_bufferI(&value);
        return std::vector<uint8_t>(b, b + DDS_OctetSeq_get_length(&value));
    }
};

// A core report and a pool of at most `nodes` locator nodes.
struct CoreReport {
    REDAFastBufferPool *pool;
    PRESLocatorReachabilitySample sample{};
    explicit CoreReport(int32_t nodes) {
        // The middle value is the ceiling on nodes: CoreReport(2) takes two locators and fails on
        // the third, which the exhausted pool test relies on.
        const REDAFastBufferPoolGrowthProperty growth = {1, nodes, 1};
        pool = PRESLocatorReachabilityNodePool_new(&growth);
        PRESLocatorReachabilitySample_initialize(&sample);
    }
    // The order matters: the nodes in the sample's list came from the pool, so they go back before
    // the pool is deleted. A test may already have returned the sample itself, so this second
    // return has to cope with an empty list.
    ~CoreReport() {
        DDS_LocatorReachabilityPlugin_return_pres_sample(&sample, pool);
        REDAFastBufferPool_delete(pool);
    }
    // Follows the list from its head, so the vector shows both the number of nodes and their
    // order. Kinds and addresses are not looked at.
    std::vector<uint32_t> ports() const {
        std::vector<uint32_t> out;
        for (const REDAInlineListNode *n = REDAInlineList_getFirst(&sample.locatorList); n != nullptr; n = n->next) {
            // The cast from list node to locator node holds only while the inline list node is the
            // first member of PRESLocatorReachabilityNode.
            out.push_back(reinterpret_cast<const PRESLocatorReachabilityNode *>(n)->locator.port);
        }
        return out;
    }
};

TEST(LocatorReachabilityData, AnEmptyReportIsSixteenOctets) {
    Data empty;
    Octets octets;
    // An exact comparison catches a change of layout that a round trip would miss, since a writer
    // and a reader changed together still agree with each other.
    ASSERT_TRUE(DDS_LocatorReachabilityHelper_locator_reachability_to_octet_seq(&empty.value, &octets.value));
    const std::vector<uint8_t> expected = {0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00,
                                           0x00, 0x00, 0x00, 0x00, 0x02, 0x3F, 0x00, 0x00};
    EXPECT_EQ(octets.bytes(), expected);
    EXPECT_EQ(DDS_LocatorReachabilityDataPlugin_get_key_kind(), 0);
}

TEST(LocatorReachabilityData, LocatorsRoundTripInOrder) {
    // The two locators differ in kind, port and last address octet, so swapped fields and a
    // reversed order both show up below.
    Data report, back;
    report.add(1, 7400, 1);
    report.add(2, 7411, 9);
    Octets octets;
    ASSERT_TRUE(DDS_LocatorReachabilityHelper_locator_reachability_to_octet_seq(&report.value, &octets.value));
    ASSERT_TRUE(DDS_LocatorReachabilityHelper_locator_reachability_from_octet_seq(&back.value, &octets.value));
    // Fatal, because the references to elements 1 and 0 below need both to exist.
    ASSERT_EQ(DDS_LocatorReachabilityLocator_tSeq_get_length(&back.value.locator_list), 2);
    const DDS_LocatorReachabilityLocator_t *second =
        DDS_LocatorReachabilityLocator_tSeq_get_reference(&back.value.locator_list, 1);
    EXPECT_EQ(second->kind, 2);
    EXPECT_EQ(second->port, 7411u);
    EXPECT_EQ(second->address[15], 9);
    EXPECT_EQ(DDS_LocatorReachabilityLocator_tSeq_get_reference(&back.value.locator_list, 0)->port, 7400u);
}

TEST(LocatorReachabilityPlugin, AZeroGuidIsLoggedAndStillConverted) {
    qolvtest::LogCapture log;
    const PRESGuid zero = {0, 0, 0, 0};
    DDS_GUID_t id = DDS_GUID_AUTO;
    DDS_LocatorReachabilityPlugin_instance_id_from_pres(&id, &zero);
    EXPECT_TRUE(log.contains("unexpected invalid participant guid"));
    EXPECT_TRUE(DDS_GUID_equals(&id, &DDS_GUID_UNKNOWN));
    // Without this the message from the zero GUID would still be in the capture and the check for
    // its absence would fail.
    log.clear();
    // The host id is spread over the first octets with the most significant first: 0x01020304
    // gives value[0] = 0x01 and value[3] = 0x04.
    const PRESGuid some = {0x01020304u, 5, 6, 0x1c1};
    DDS_LocatorReachabilityPlugin_instance_id_from_pres(&id, &some);
    EXPECT_FALSE(log.contains("unexpected invalid participant guid"));
    EXPECT_EQ(id.value[0], 0x01);
    EXPECT_EQ(id.value[3], 0x04);
}

TEST(LocatorReachabilityPlugin, ANewSampleIsARequestOfServiceTwoEvenForAZeroGuid) {
    qolvtest::LogCapture log;
    const PRESGuid zero = {0, 0, 0, 0};
    DDS_ServiceRequest *request = DDS_LocatorReachabilityPlugin_create_sample(&zero);
    ASSERT_NE(request, nullptr);
    EXPECT_TRUE(log.contains("unexpected invalid participant guid"));
    EXPECT_EQ(request->service_id, 2);
    EXPECT_TRUE(DDS_GUID_equals(&request->instance_id, &DDS_GUID_UNKNOWN));
    EXPECT_EQ(DDS_OctetSeq_get_length(&request->request_body), 0);
    // No wrapper owns the request, so the test has to destroy it by hand.
    DDS_ServiceRequestPluginSupport_destroy_data(request);
}

// Fills the report with two locators (ports 7400, 7401) from the request
// body it writes, as sent by the participant whose instance id it gives.
void reportTwoLocators(CoreReport &from, Octets *body, DDS_GUID_t *id) {
    // Set first, because the instance id is derived from it further down.
    from.sample.participantGuid = {0x01020304u, 5, 6, 0x1c1};
    Data data;
    data.add(1, 7400, 1);
    data.add(1, 7401, 2);
    ASSERT_TRUE(DDS_LocatorReachabilityHelper_locator_reachability_to_octet_seq(&data.value, &body->value));
    DDS_LocatorReachabilityPlugin_instance_id_from_pres(id, &from.sample.participantGuid);
    // The id is passed both as the participant reported on and as the sender, which satisfies the
    // check that the two belong together. The ASSERTs here leave only this helper, hence the
    // ASSERT_NO_FATAL_FAILURE around its calls.
    ASSERT_TRUE(DDS_LocatorReachabilityPlugin_body_to_pres(&from.sample, from.pool, id, &body->value, id));
}

TEST(LocatorReachabilityPlugin, ARequestCarriesTheCoreReportBothWays) {
    // Four nodes for two locators, so the pool limit plays no part. The nodes of a report belong
    // to its own pool and must go back there.
    CoreReport from(4), to(4);
    Octets body;
    DDS_GUID_t id;
    ASSERT_NO_FATAL_FAILURE(reportTwoLocators(from, &body, &id));

    DDS_ServiceRequest *request = DDS_LocatorReachabilityPlugin_create_sample(&from.sample.participantGuid);
    ASSERT_NE(request, nullptr);
    ASSERT_TRUE(DDS_LocatorReachabilityPlugin_transform_sample_from_pres(request, &from.sample));
    EXPECT_EQ(request->service_id, 2);
    EXPECT_TRUE(DDS_GUID_equals(&request->instance_id, &id));
    DDS_GUID_t sender = id;
    // Changes just the last octet, so the sender is no longer equal to the participant's id but is
    // still accepted as belonging to it.
    sender.value[15] = 0xc2;
    EXPECT_TRUE(DDS_LocatorReachabilityPlugin_transform_sample_to_pres(&to.sample, to.pool, request, &sender));
    EXPECT_EQ(to.ports(), (std::vector<uint32_t>{7400, 7401}));
    // The host id is rebuilt from the octets of the request's instance id, the reverse of the
    // conversion that created it.
    EXPECT_EQ(to.sample.participantGuid.hostId, 0x01020304u);
    DDS_ServiceRequestPluginSupport_destroy_data(request);
}

TEST(LocatorReachabilityPlugin, ACoreReportTravelsThroughARequestBody) {
    CoreReport from(4), to(4);
    Octets body;
    DDS_GUID_t id;
    ASSERT_NO_FATAL_FAILURE(reportTwoLocators(from, &body, &id));
    EXPECT_EQ(from.ports(), (std::vector<uint32_t>{7400, 7401}));
    EXPECT_EQ(from.sample.locatorList.size, 2);

    Octets again;
    ASSERT_TRUE(DDS_LocatorReachabilityPlugin_body_from_pres(&again.value, &from.sample));
    // Comparing the encoded octets also covers kinds and addresses, which ports() leaves out.
    EXPECT_EQ(again.bytes(), body.bytes());
    ASSERT_TRUE(DDS_LocatorReachabilityPlugin_body_to_pres(&to.sample, to.pool, &id, &again.value, &id));
    EXPECT_EQ(to.ports(), (std::vector<uint32_t>{7400, 7401}));
    EXPECT_EQ(to.sample.participantGuid.objectId, 0x1c1u);
}

TEST(LocatorReachabilityPlugin, AnExhaustedPoolKeepsTheAppendedNodes) {
    qolvtest::LogCapture log;
    CoreReport report(2);
    Data data;
    for (DDS_UnsignedLong port : {7400u, 7401u, 7402u}) data.add(1, port, 1);
    Octets body;
    ASSERT_TRUE(DDS_LocatorReachabilityHelper_locator_reachability_to_octet_seq(&data.value, &body.value));
    DDS_GUID_t id = DDS_GUID_UNKNOWN;
    // The first two locators take both nodes and the third finds none, so the call fails with 7400
    // and 7401 still in the list. Nothing is rolled back: after a failure the caller still has to
    // return the sample.
    EXPECT_FALSE(DDS_LocatorReachabilityPlugin_body_to_pres(&report.sample, report.pool, &id, &body.value, &id));
    EXPECT_TRUE(log.contains("locator node buffer"));
    EXPECT_EQ(report.ports(), (std::vector<uint32_t>{7400, 7401}));
    EXPECT_TRUE(DDS_LocatorReachabilityPlugin_return_pres_sample(&report.sample, report.pool));
    EXPECT_EQ(report.sample.locatorList.size, 0);
    EXPECT_EQ(REDAInlineList_getFirst(&report.sample.locatorList), nullptr);
    // Shows that the nodes went back to the pool and were not merely unlinked from the list.
    EXPECT_EQ(REDAFastBufferPool_getOutstandingBufferCount(report.pool), 0);
}

TEST(LocatorReachabilityPlugin, ABodyThatIsNotAReportIsRefused) {
    qolvtest::LogCapture log;
    CoreReport report(2);
    Octets body;
    // Three octets are fewer than the sixteen of an empty report, so decoding fails before a node
    // is taken.
    ASSERT_TRUE(DDS_OctetSeq_ensure_length(&body.value, 3, 3));
    DDS_GUID_t id = DDS_GUID_UNKNOWN;
    EXPECT_FALSE(DDS_LocatorReachabilityPlugin_body_to_pres(&report.sample, report.pool, &id, &body.value, &id));
    EXPECT_TRUE(log.contains("deserialize the LocatorReachabilityData"));
    EXPECT_EQ(report.sample.locatorList.size, 0);
}

TEST(LocatorReachabilityPlugin, ACountBeyondTheOctetsPresentIsRefused) {
    qolvtest::LogCapture log;
    Data data;
    data.add(1, 7400, 1);
    Octets body;
    ASSERT_TRUE(DDS_LocatorReachabilityHelper_locator_reachability_to_octet_seq(&data.value, &body.value));
    DDS_Octet *octets = DDS_OctetSeq_get_contiguous_bufferI(&body.value);
    // The element count follows the header and the member's parameter
    // header.
    octets[8] = 0xff;
    // In either byte order these four octets give a count of hundreds of millions or more, while
    // the body holds one locator. The refusal has to leave the list empty.
    octets[9] = 0xff;
    octets[10] = 0xff;
    octets[11] = 0x0f;
    CoreReport report(4);
    DDS_GUID_t id = DDS_GUID_UNKNOWN;
    EXPECT_FALSE(DDS_LocatorReachabilityPlugin_body_to_pres(&report.sample, report.pool, &id, &body.value, &id));
    EXPECT_EQ(report.sample.locatorList.size, 0);
}

TEST(LocatorReachabilityPlugin, AReportAboutAnotherParticipantThanItsSenderIsRefused) {
    qolvtest::LogCapture log;
    Data data;
    data.add(1, 7400, 1);
    Octets body;
    ASSERT_TRUE(DDS_LocatorReachabilityHelper_locator_reachability_to_octet_seq(&data.value, &body.value));
    CoreReport report(4);
    // Both ids start out equal and then differ in their first octet, so they name different
    // participants.
    DDS_GUID_t about = DDS_GUID_UNKNOWN, sender = DDS_GUID_UNKNOWN;
    about.value[0] = 1;
    sender.value[0] = 2;
    EXPECT_FALSE(DDS_LocatorReachabilityPlugin_body_to_pres(&report.sample, report.pool, &about, &body.value, &sender));
    // A missing sender is refused too; it does not switch the comparison off.
    EXPECT_FALSE(DDS_LocatorReachabilityPlugin_body_to_pres(&report.sample, report.pool, &about, &body.value, nullptr));
    EXPECT_EQ(report.sample.locatorList.size, 0);
    // The sender may be one of the participant's endpoints.
    sender = about;
    sender.value[15] = 0xc2;
    EXPECT_TRUE(DDS_LocatorReachabilityPlugin_body_to_pres(&report.sample, report.pool, &about, &body.value, &sender));
    EXPECT_EQ(report.sample.locatorList.size, 1);
}

}  // namespace
