// The availability policy.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dds_c/dds_c.h"
#include "qolvcore/osapi.h"
#include "qolvcore/pres_qos_extension.h"
#include "qos_test_support.h"
#include "test_support.h"

namespace {

using qostest::has;
using qostest::saved;

// Keeps an availability policy initialized for its scope, with shortcuts to append an endpoint
// group and to run the consistency check.
struct AvailabilityPolicy {
    DDS_AvailabilityQosPolicy p;
    AvailabilityPolicy() { DDS_AvailabilityQosPolicy_initialize(&p); }
    ~AvailabilityPolicy() { DDS_AvailabilityQosPolicy_finalize(&p); }
    // Appends one group behind the existing ones. The requested maximum is three above the new
    // length, which leaves room for further calls.
    void add(const char *role, DDS_Long quorum) {
        DDS_EndpointGroupSeq *s = &p.required_matched_endpoint_groups;
        const DDS_Long n = DDS_EndpointGroupSeq_get_length(s);
        ASSERT_TRUE(DDS_EndpointGroupSeq_ensure_length(s, n + 1, n + 4));
        // This group only borrows the caller's string, so it must not be finalized. The cast is
        // needed because the member is not const.
        DDS_EndpointGroup_t g = {const_cast<char *>(role), quorum};
        ASSERT_TRUE(DDS_EndpointGroup_t_copy(DDS_EndpointGroupSeq_get_reference(s, n), &g));
    }
    // Checks as a writer or as a reader, with limits of 8 groups and 1024 characters. Tests that
    // need tighter limits call the function directly.
    bool consistent(bool writer) {
        return DDS_AvailabilityQosPolicy_is_consistentI(&p, writer ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE, 8, 1024);
    }
};

TEST(Availability, ConsistencyRules) {
    {
        AvailabilityPolicy a;
        // A group on a writer is inconsistent while required subscriptions are disabled; the same
        // policy is accepted for a reader, and for the writer once the flag is set.
        a.add("A", 1);
        qolvtest::LogCapture log;
        EXPECT_FALSE(a.consistent(true));
        EXPECT_TRUE(log.contains("enable_required_subscriptions"));
        EXPECT_TRUE(a.consistent(false));
        a.p.enable_required_subscriptions = DDS_BOOLEAN_TRUE;
        EXPECT_TRUE(a.consistent(true));
        // The quorum differs from that of the first "A", but the role name alone makes it a
        // duplicate.
        a.add("A", 2);
        EXPECT_FALSE(a.consistent(true));
        EXPECT_TRUE(log.contains("duplicate role name"));
    }
    // The longest accepted role name has 255 characters. Both strings must outlive the table
    // below, which keeps pointers into them.
    const std::string name255(255, 'r');
    const std::string name256(256, 'r');
    struct Case {
        const char *role;
        DDS_Long quorum;
        bool ok;
    };
    // The smallest valid quorum is 1. The rows are checked as a reader, so the flag for required
    // subscriptions does not interfere.
    const Case cases[] = {
        {"G", -1, false}, {"G", 0, false}, {"G", 1, true}, {name255.c_str(), 1, true}, {name256.c_str(), 1, false}};
    for (const Case &c : cases) {
        AvailabilityPolicy a;
        a.add(c.role, c.quorum);
        qolvtest::LogCapture log;
        EXPECT_EQ(a.consistent(false), c.ok) << c.quorum << " " << std::strlen(c.role);
    }
    AvailabilityPolicy many;
    for (const char *role : {"a", "b", "c"}) {
        many.add(role, 1);
    }
    qolvtest::LogCapture log;
    // Three groups exceed the limit of 2. The second check allows 8 groups but only 5 characters:
    // the three letters alone would fit, but with a terminator for each role they need 6.
    EXPECT_FALSE(DDS_AvailabilityQosPolicy_is_consistentI(&many.p, DDS_BOOLEAN_FALSE, 2, 1024));
    EXPECT_TRUE(log.contains("number of endpoint groups"));
    EXPECT_FALSE(DDS_AvailabilityQosPolicy_is_consistentI(&many.p, DDS_BOOLEAN_FALSE, 8, 5));
    EXPECT_TRUE(log.contains("endpoint group cumulative characters"));
}

TEST(Availability, CopyAndCoreRoundTrip) {
    qolvtest::HeapCheck heap;
    {
        AvailabilityPolicy a, b, back;
        a.p.enable_required_subscriptions = DDS_BOOLEAN_TRUE;
        a.p.max_data_availability_waiting_time = {3, 0};
        a.add("left", 2);
        a.add("right", 1);
        ASSERT_EQ(DDS_AvailabilityQosPolicy_copy(&b.p, &a.p), &b.p);
        EXPECT_TRUE(DDS_AvailabilityQosPolicy_equals(&a.p, &b.p));

        PRESAvailabilityQosPolicy core{};
        ASSERT_EQ(DDS_AvailabilityQosPolicy_to_presentation_qos_policy(&a.p, &core), DDS_RETCODE_OK);
        ASSERT_EQ(core.length, 2);
        EXPECT_EQ(core.endpointGroups[1].quorumCount, 1);
        ASSERT_EQ(DDS_AvailabilityQosPolicy_from_presentation_qos_policy(&back.p, &core), DDS_RETCODE_OK);
        EXPECT_TRUE(DDS_AvailabilityQosPolicy_equals(&a.p, &back.p));
        // The array made by the conversion is the caller's to free. That has to happen before
        // "core" is used again, because the next conversion overwrites the pointer.
        ZUVOsapiHeap_freeArray(core.endpointGroups);

        AvailabilityPolicy empty;
        // Without groups nothing is allocated and the pointer is null. Converting that back must
        // also clear "back", which still holds the two groups from the round trip.
        ASSERT_EQ(DDS_AvailabilityQosPolicy_to_presentation_qos_policy(&empty.p, &core), DDS_RETCODE_OK);
        EXPECT_EQ(core.endpointGroups, nullptr);
        ASSERT_EQ(DDS_AvailabilityQosPolicy_from_presentation_qos_policy(&back.p, &core), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_EndpointGroupSeq_get_length(&back.p.required_matched_endpoint_groups), 0);

        // Makes an allocation fail during a conversion that needs one, since "a" has two groups.
        // The error must leave a null pointer, so the caller has nothing to free.
        qolvtest::FailAllocation fail(1);
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_AvailabilityQosPolicy_to_presentation_qos_policy(&a.p, &core), DDS_RETCODE_ERROR);
        EXPECT_EQ(core.endpointGroups, nullptr);
    }
}

TEST(Availability, DiscoveryBufferSetUp) {
    qolvtest::HeapCheck heap;
    PRESAvailabilityQosPolicy core{};
    // Success is 0. Groups and role names share one block: four groups take 64 bytes, 16 each, and
    // the 100 bytes for the names begin directly after them. The group array therefore has to stay
    // in place for as long as the string area is used.
    ASSERT_EQ(DDS_AvailabilityQosPolicy_setup_presentation_policyI(&core, 4, 100), 0);
    EXPECT_EQ(core.maximum, 4);
    EXPECT_EQ(core.length, 0);
    EXPECT_EQ(core.stringArea, reinterpret_cast<char *>(core.endpointGroups) + 64);
    EXPECT_EQ(core.stringAreaSize, 100);
    // Finalizing also resets the pointer and the maximum, so the structure no longer claims room
    // that it has given back.
    DDS_AvailabilityQosPolicy_finalize_presentation_policyI(&core);
    EXPECT_EQ(core.endpointGroups, nullptr);
    EXPECT_EQ(core.maximum, 0);
}

TEST(Availability, Save) {
    AvailabilityPolicy a, base;
    EXPECT_EQ(saved([&](ZUVXMLSaveContext *c) { DDS_AvailabilityQosPolicy_save(&a.p, &base.p, c); }), "");
    a.add("grp", 3);
    a.p.max_endpoint_availability_waiting_time = {7, 0};
    // Compared with the base, only the added group and the endpoint waiting time have changed. The
    // data waiting time and the subscription flag keep their defaults and are left out.
    const std::string out = saved([&](ZUVXMLSaveContext *c) { DDS_AvailabilityQosPolicy_save(&a.p, &base.p, c); });
    EXPECT_TRUE(has(out, "<availability>"));
    EXPECT_TRUE(has(out, "max_endpoint_availability_waiting_time"));
    EXPECT_TRUE(has(out, "required_matched_endpoint_groups"));
    EXPECT_TRUE(has(out, "grp"));
    EXPECT_FALSE(has(out, "enable_required_subscriptions"));
    EXPECT_FALSE(has(out, "max_data_availability_waiting_time"));
}

}  // namespace
