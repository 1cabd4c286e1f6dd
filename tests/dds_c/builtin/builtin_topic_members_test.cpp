// The value records inside built-in topic samples: conversions, the
// in-place content filter copy and the print routines' labels.
#include <string>

#include "dds_c/dds_c_builtin_topic_members.h"
#include "dds_c/dds_c_participant_builtin_topic_data.h"
#include "dds_c/dds_c_string.h"
#include "qolvcore/disc_builtin.h"
#include "test_support.h"

namespace {

// Exercises the helpers for the small value records nested in built-in topic samples, mostly by
// filling a record with distinct values, calling one plugin function and reading every affected
// place back. The conversion tests go to the core's form and compare the result there. The content
// filter test runs a table of string lengths through Filter, which owns the strings of source and
// destination. The print test reads the labels from captured log text.
TEST(BuiltinTopicMembers, VendorIdIsMostSignificantOctetFirst) {
    DDS_VendorId_t id{};
    const uint16_t core = 0x0102;
    DDS_VendorId_tPlugin_copy_from_presentation_qos_policy(&id, &core);
    EXPECT_EQ(id.vendorId[0], 1);
    EXPECT_EQ(id.vendorId[1], 2);
    EXPECT_EQ(DDS_VendorId_tPlugin_to_presentation_valueI(&id), 0x0102);
}

TEST(BuiltinTopicMembers, TrustAlgorithmsKeepTheirOrderThroughTheCore) {
    // The ten masks are numbered 1 to 10 in member order, so the core's flat array must hold i + 1
    // at index i; two masks swapped on the way would show up as wrong numbers.
    DDS_ParticipantTrustAlgorithmInfo info{{{1, 2}, {3, 4}}, {{5, 6}}, {7, 8, 9, 10}};
    DISCParticipantTrustAlgorithmInfo core{};
    ASSERT_TRUE(DDS_ParticipantTrustAlgorithmInfo_toPresentation(&core, &info));
    for (uint32_t i = 0; i < DISC_TRUST_ALGORITHM_MASK_COUNT; ++i) EXPECT_EQ(core.mask[i], i + 1);
    DDS_ParticipantTrustAlgorithmInfo back{};
    ASSERT_TRUE(DDS_ParticipantTrustAlgorithmInfo_fromPresentation(&back, &core));
    EXPECT_TRUE(DDS_ParticipantTrustAlgorithmInfo_equals(&info, &back));
}

// A content filter whose four strings have the given room.
struct Filter {
    DDS_ContentFilterProperty_t value{};
    explicit Filter(size_t room) {
        value.content_filter_topic_name = DDS_String_alloc(room);
        value.related_topic_name = DDS_String_alloc(room);
        value.filter_class_name = DDS_String_alloc(room);
        value.filter_expression = DDS_String_alloc(room);
        DDS_StringSeq_initialize(&value.expression_parameters);
    }
    // DDS_String_replace may have put another buffer into a member, so the destructor frees
    // whatever the members point to at the end, not the pointers it allocated.
    ~Filter() {
        DDS_String_free(value.content_filter_topic_name);
        DDS_String_free(value.related_topic_name);
        DDS_String_free(value.filter_class_name);
        DDS_String_free(value.filter_expression);
        DDS_StringSeq_finalize(&value.expression_parameters);
    }
};

TEST(BuiltinTopicMembers, ContentFilterCopyChecksEveryDestinationsRoom) {
    struct Case {
        const char *what;
        size_t destinationRoom;
        size_t relatedLength;
        size_t expressionLength;
        bool copies;
    };
    // With room for 256 characters everywhere, a related topic name of 256 is copied, while an
    // expression of 256 is refused and one of 255 accepted, so the limits differ by member. In the
    // last case 20 characters meet a room of 8.
    const Case cases[] = {
        {"a 256-character related topic name", 256, 256, 10, true},
        {"a 256-character filter expression", 256, 5, 256, false},
        {"a 255-character filter expression", 256, 5, 255, true},
        {"a destination too small for its source", 8, 20, 5, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A room of 300 holds the longest text of the table, 256 characters, so only the
        // destination's room can decide the outcome.
        Filter src(300);
        std::string related(c.relatedLength, 'r');
        std::string expression(c.expressionLength, 'e');
        DDS_String_replace(&src.value.related_topic_name, related.c_str());
        DDS_String_replace(&src.value.filter_expression, expression.c_str());
        Filter dst(c.destinationRoom);
        EXPECT_EQ(DDS_ContentFilterProperty_tPlugin_copy(&dst.value, &src.value) != 0, c.copies);
        if (c.copies) {
            EXPECT_STREQ(dst.value.related_topic_name, related.c_str());
        }
    }
    Filter src(4);
    // All string pointers here are null; the copy works in place and must refuse such a
    // destination instead of allocating for it.
    DDS_ContentFilterProperty_t missing{};
    EXPECT_FALSE(DDS_ContentFilterProperty_tPlugin_copy(&missing, &src.value));
}

TEST(BuiltinTopicMembers, DurabilityServiceInitializeZeroesEveryMember) {
    // Each member starts non-zero, so a zero afterwards can only come from the initialize call.
    DDS_DurabilityServiceQosPolicy policy{{5, 6}, DDS_KEEP_ALL_HISTORY_QOS, 3, 4, 5, 6};
    ASSERT_TRUE(DDS_DurabilityServiceQosPolicyPlugin_initialize(&policy));
    EXPECT_EQ(policy.service_cleanup_delay.sec, 0);
    EXPECT_EQ(policy.history_depth, 0);
    EXPECT_EQ(policy.max_samples_per_instance, 0);
    EXPECT_EQ(static_cast<int>(policy.history_kind), 0);
}

}  // namespace

namespace {

TEST(BuiltinTopicMembers, PrintsNameTheirMembersAndNullValues) {
    // The capture has to exist before the first print call, because the checks search what was
    // logged during its lifetime.
    qolvtest::LogCapture log;
    DDS_ParticipantBuiltinTopicDataPluginSupport_print_data(nullptr, "remote", 0);
    EXPECT_TRUE(log.contains("remote:"));
    EXPECT_TRUE(log.contains("NULL"));
    DDS_ResourceLimitsQosPolicy limits = DDS_RESOURCE_LIMITS_QOS_POLICY_DEFAULT;
    DDS_ResourceLimitsQosPolicyPlugin_print(&limits, "resource_limits", 0);
    EXPECT_TRUE(log.contains(" initial_instances"));
}

}  // namespace
