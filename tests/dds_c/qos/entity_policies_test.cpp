// User objects and their size rule, the exclusive area, the rules of the
// built-in discovery reader pools and the entity protocol policies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "domain/domain_participant_impl.h"
#include "infrastructure/condition_impl.h"
#include "infrastructure/entity_impl.h"
#include "publication/datawriter_impl.h"
#include "publication/flow_controller_impl.h"
#include "publication/publisher_impl.h"
#include "subscription/subscriber_impl.h"
#include "subscription/datareader_impl.h"
#include "subscription/read_condition_impl.h"
#include "qolvcore/disc_property.h"
#include "qolvcore/pres_participant_property.h"
#include "qos_test_support.h"
#include "test_support.h"
#include "topic/content_filtered_topic_impl.h"
#include "topic/topic_impl.h"

using qostest::has;
using qostest::saved;

namespace {

// Checks policy results against literal tables, or against sizes worked out from sizeof of the
// implementation records, so the expected numbers follow those records when they change. Small
// helpers build default policies over memory filled with a pattern, and the save tests look for
// fragments of XML and their order. This function counts how often a fragment occurs, resuming one
// character after each match so that overlapping matches count too. The tests use it mainly to
// prove that output holds exactly one comment marker.
size_t occurrences(const std::string &text, const std::string &fragment) {
    size_t n = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++n;
    return n;
}

// ---- Size rule -------------------------------------------------------------------

TEST(UserObjectSize, TotalSizeAndAlignmentRule) {
    constexpr DDS_Long kLimit = 0x7fffffff;  // 2^31 - 1
    // The first three members are inputs: the size of the entity record, then the size and
    // alignment of the user object. The last two are the expected results, where a total of -1
    // means that no valid size exists.
    struct Row {
        DDS_Long record, size, alignment, total, totalAlignment;
    } rows[] = {
        {100, 0, 8, 100, 8},              // no object: the record alone
        {100, 0, 64, 100, 8},             // no object: alignment stays 8
        {100, 10, 16, 122, 16},           // 100 -> 112, + 10
        {100, 10, 4, 110, 8},             // already a multiple of 4
        {100, 10, 3, 112, 8},             // 100 -> 102, + 10
        {96, 1, 32, 97, 32},              // 96 is a multiple of 32
        {100, -1, 8, -1, 8},              // negative size
        {100, 0, -1, -1, 8},              // negative alignment
        {100, 5, 0, -1, 8},               // no multiple of 0 to round to
        {kLimit - 9, 10, 1, -1, 8},       // reaches 2^31
        {kLimit - 10, 10, 1, kLimit, 8},  // just below
        {kLimit - 11, 10, 16, -1, 16},    // rounding pushes it over
    };
    // The record is rounded up to the object's alignment and then the object size is added. In the
    // last row, 2147483636 rounds up to 2147483648, which is already too large before the 10 is
    // added.
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.record << " " << r.size << " " << r.alignment);
        const DDS_UserObjectSettings settings{r.size, r.alignment};
        EXPECT_EQ(DDS_UserObjectSettings_calculate_total_sizeI(&settings, r.record), r.total);
        // The alignment is the larger of 8 and the requested value when there is an object. It
        // does not signal failure: rows with a total of -1 still expect 8 or 16, so a caller has
        // to test the size.
        EXPECT_EQ(DDS_UserObjectSettings_calculate_total_alignmentI(&settings), r.totalAlignment);
    }
}

// Runs the same two settings through the functions of each listed entity kind, which catches one
// that measures the wrong record.
TEST(UserObjectSize, EachEntityKindAppendsToItsOwnRecord) {
    const DDS_Long condition = sizeof(DDS_ReadConditionImpl);
    const DDS_Long participant = sizeof(DDS_DomainParticipantImpl);
    const DDS_UserObjectSettings none{0, 8}, object{24, 32};
    // Rounds up to a multiple of 32 and adds the 24 bytes of the object. A record of 100 bytes
    // would give 128 + 24 = 152.
    const auto withObject = [](DDS_Long record) { return (record + 31) / 32 * 32 + 24; };
    // Pairs the two functions of an entity kind with the size of the record they should start
    // from. Read and index conditions share one record type, so both rows use the same size.
    struct Kind {
        const char *name;
        DDS_Long (*size)(const DDS_UserObjectSettings *);
        DDS_Long (*alignment)(const DDS_UserObjectSettings *);
        DDS_Long record;
    } kinds[] = {
        {"participant", DDS_DomainParticipant_calculate_total_sizeI, DDS_DomainParticipant_calculate_total_alignmentI,
         participant},
        {"publisher", DDS_Publisher_calculate_total_sizeI, DDS_Publisher_calculate_total_alignmentI,
         static_cast<DDS_Long>(sizeof(DDS_PublisherImpl))},
        {"subscriber", DDS_Subscriber_calculate_total_sizeI, DDS_Subscriber_calculate_total_alignmentI,
         static_cast<DDS_Long>(sizeof(DDS_SubscriberImpl))},
        {"data writer", DDS_DataWriter_calculate_total_sizeI, DDS_DataWriter_calculate_total_alignmentI,
         static_cast<DDS_Long>(sizeof(DDS_DataWriterImpl))},
        {"data reader", DDS_DataReader_calculate_total_sizeI, DDS_DataReader_calculate_total_alignmentI,
         static_cast<DDS_Long>(sizeof(DDS_DataReaderImpl))},
        {"read condition", DDS_ReadCondition_calculate_total_sizeI, DDS_ReadCondition_calculate_total_alignmentI,
         condition},
        {"index condition", DDS_IndexCondition_calculate_total_sizeI, DDS_IndexCondition_calculate_total_alignmentI,
         condition},
        {"flow controller", DDS_FlowController_calculate_total_sizeI, DDS_FlowController_calculate_total_alignmentI,
         static_cast<DDS_Long>(sizeof(DDS_FlowControllerImpl))},
    };
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.name);
        // With an object size of 0 the total is the bare record size, with no rounding.
        EXPECT_EQ(k.size(&none), k.record);
        EXPECT_EQ(k.size(&object), withObject(k.record));
        EXPECT_EQ(k.alignment(&none), 8);
        EXPECT_EQ(k.alignment(&object), 32);
    }
}

// ---- User object policy ----------------------------------------------------------

DDS_UserObjectQosPolicy defaultUserObjects() {
    DDS_UserObjectQosPolicy p;
    // The fill makes a member that get_default fails to set hold a visibly wrong value, instead of
    // a zero that happens to be right.
    std::memset(&p, 0x5a, sizeof p);
    DDS_UserObjectQosPolicy_get_default(&p);
    return p;
}

TEST(UserObjectPolicy, DefaultsAndConsistencyNameTheFirstFailingMemberInCheckOrder) {
    DDS_UserObjectQosPolicy p = defaultUserObjects();
    EXPECT_EQ(p.flow_controller_user_object.size, 0);
    EXPECT_EQ(p.participant_user_object.alignment, 8);
    EXPECT_TRUE(DDS_UserObjectQosPolicy_is_consistentI(&p));

    qolvtest::LogCapture log;
    // The object size is still 0 here, so a bad alignment is rejected even when no object is
    // requested.
    p.data_writer_user_object.alignment = 3;
    EXPECT_FALSE(DDS_UserObjectQosPolicy_is_consistentI(&p));
    EXPECT_TRUE(log.contains("inconsistent QoS policy: data_writer_user_object"));

    // The content-filtered topic comes before the publisher in the record,
    // after it in the check.
    log.clear();
    // Two members are broken at once, so the one named in the log reveals which is checked first.
    p = defaultUserObjects();
    p.content_filtered_topic_user_object.size = -1;
    p.publisher_user_object.alignment = 2048;
    EXPECT_FALSE(DDS_UserObjectQosPolicy_is_consistentI(&p));
    EXPECT_TRUE(log.contains("publisher_user_object"));
    EXPECT_FALSE(log.contains("content_filtered_topic_user_object"));

    DDS_UserObjectQosPolicy q = defaultUserObjects();
    EXPECT_TRUE(DDS_UserObjectQosPolicy_equals(nullptr, nullptr));
    EXPECT_FALSE(DDS_UserObjectQosPolicy_equals(&q, nullptr));
    // p still carries the two broken members from above, while q has plain defaults.
    EXPECT_FALSE(DDS_UserObjectQosPolicy_equals(&p, &q));
    q.index_condition_user_object.size = 1;
    const DDS_UserObjectQosPolicy d = defaultUserObjects();
    EXPECT_FALSE(DDS_UserObjectQosPolicy_equals(&q, &d));
}

// The core property stores the size of record and object together, not the settings. Reading it
// back therefore yields totals in the size members, and comparing such a policy with the original
// needs its own equality function.
TEST(UserObjectPolicy, ServicePropertyHoldsTotalsAndReadsBackAsTheSamePolicy) {
    const DDS_Long condition = sizeof(DDS_ReadConditionImpl);
    DDS_UserObjectQosPolicy p = defaultUserObjects();
    p.data_writer_user_object = {24, 32};
    // An alignment below 8 is used as given for rounding, yet the reported alignment stays at 8.
    // The two expectations for the query condition below show both effects.
    p.query_condition_user_object = {5, 4};

    PRESServiceProperty core{};
    ASSERT_TRUE(DDS_UserObjectQosPolicy_to_service_property(&p, &core));
    EXPECT_EQ(core.writerUserObjectSize, (DDS_Long(sizeof(DDS_DataWriterImpl)) + 31) / 32 * 32 + 24);
    EXPECT_EQ(core.writerUserObjectAlignment, 32);
    // The publisher was left at its defaults, so its total is the bare record size.
    EXPECT_EQ(core.writerGroupUserObjectSize, static_cast<DDS_Long>(sizeof(DDS_PublisherImpl)));
    EXPECT_EQ(core.writerGroupUserObjectAlignment, 8);
    EXPECT_EQ(core.queryConditionUserObjectSize, (condition + 3) / 4 * 4 + 5);
    EXPECT_EQ(core.queryConditionUserObjectAlignment, 8);

    DDS_UserObjectQosPolicy back = defaultUserObjects();
    DDS_UserObjectQosPolicy_from_service_property(&back, &core);
    EXPECT_EQ(back.data_writer_user_object.size, core.writerUserObjectSize);
    EXPECT_FALSE(DDS_UserObjectQosPolicy_equals(&p, &back));  // totals, not settings
    // A policy read back from the core holds totals, so plain equality would report a change where
    // none was made. This comparison accepts settings and totals for the same layout, in either
    // argument order.
    EXPECT_TRUE(DDS_UserObjectQosPolicy_is_service_qos_equal(&p, &back));
    EXPECT_TRUE(DDS_UserObjectQosPolicy_is_service_qos_equal(&back, &p));
    EXPECT_FALSE(DDS_UserObjectQosPolicy_is_service_qos_equal(&p, nullptr));

    // A real change is still a change.
    DDS_UserObjectQosPolicy changed = p;
    // Growing the object from 24 to 48 bytes raises the total by 24, so the comparison has to see
    // it even though one side holds totals.
    changed.data_writer_user_object.size = 48;
    EXPECT_FALSE(DDS_UserObjectQosPolicy_is_service_qos_equal(&changed, &back));
    changed = p;
    // The subscriber had no object before, so this covers adding one, not just resizing it.
    changed.subscriber_user_object = {8, 128};
    EXPECT_FALSE(DDS_UserObjectQosPolicy_is_service_qos_equal(&changed, &back));
}

// Conversion to the core is all or nothing. If one total cannot be represented, the call fails and
// the destination keeps its former bytes.
TEST(UserObjectPolicy, UnrepresentableTotalFailsNamingTheCoreMemberAndLeavesTheCoreRecord) {
    qolvtest::LogCapture log;
    DDS_UserObjectQosPolicy p = defaultUserObjects();
    // These settings are valid and differ from the defaults. They are there so that a conversion
    // which wrote the writer before failing on the reader would be caught.
    p.data_writer_user_object = {24, 32};
    // The object alone takes the largest value of the type, so adding a record of any size
    // overflows and the total becomes -1.
    p.data_reader_user_object = {0x7fffffff, 8};
    PRESServiceProperty core;
    std::memset(&core, 0x11, sizeof core);
    PRESServiceProperty before;
    // The snapshot is taken with memcpy because memcmp below also compares padding bytes, which a
    // struct assignment need not preserve.
    std::memcpy(&before, &core, sizeof core);
    EXPECT_FALSE(DDS_UserObjectQosPolicy_to_service_property(&p, &core));
    EXPECT_TRUE(log.contains("unexpected value: dst->readerUserObjectSize -1"));
    EXPECT_EQ(std::memcmp(&core, &before, sizeof core), 0);

    log.clear();
    p = defaultUserObjects();
    // A negative object size reaches the same failure through the participant property, and the
    // log names the core member, not the policy member.
    p.flow_controller_user_object = {-4, 8};
    PRESParticipantProperty part;
    std::memset(&part, 0x22, sizeof part);
    PRESParticipantProperty partBefore;
    std::memcpy(&partBefore, &part, sizeof part);
    EXPECT_FALSE(DDS_UserObjectQosPolicy_to_participant_property(&p, &part));
    EXPECT_TRUE(log.contains("dst->flowControllerUserObjectSize"));
    EXPECT_EQ(std::memcmp(&part, &partBefore, sizeof part), 0);
}

TEST(UserObjectPolicy, ParticipantPropertyCarriesParticipantTopicFilterAndFlowControllerTotals) {
    const DDS_Long filtered = sizeof(DDS_ContentFilteredTopicImpl);
    const DDS_Long participant = sizeof(DDS_DomainParticipantImpl);
    const DDS_Long topic = sizeof(DDS_TopicImpl);
    DDS_UserObjectQosPolicy p = defaultUserObjects();
    // The participant record is rounded up to a multiple of 64 before the 16 bytes are added, and
    // 64 is also the alignment passed on.
    p.participant_user_object = {16, 64};
    // An alignment of 1 adds no padding, so the total is exactly one byte more than the record,
    // while the reported alignment stays at 8.
    p.content_filtered_topic_user_object = {1, 1};
    PRESParticipantProperty core{};
    ASSERT_TRUE(DDS_UserObjectQosPolicy_to_participant_property(&p, &core));
    EXPECT_EQ(core.participantUserObjectSize, (participant + 63) / 64 * 64 + 16);
    EXPECT_EQ(core.participantUserObjectAlignment, 64);
    EXPECT_EQ(core.contentFilteredTopicUserObjectSize, filtered + 1);
    EXPECT_EQ(core.contentFilteredTopicUserObjectAlignment, 8);
    EXPECT_EQ(core.topicUserObjectSize, topic);
    EXPECT_EQ(core.flowControllerUserObjectSize, static_cast<DDS_Long>(sizeof(DDS_FlowControllerImpl)));

    DDS_UserObjectQosPolicy back = defaultUserObjects();
    DDS_UserObjectQosPolicy_from_participant_property(&back, &core);
    EXPECT_EQ(back.participant_user_object.size, core.participantUserObjectSize);
    EXPECT_EQ(back.participant_user_object.alignment, 64);
    // The topic had no object, yet its size reads back as the record size and not as 0.
    EXPECT_EQ(back.topic_user_object.size, topic);
}

TEST(UserObjectPolicy, SaveWritesTheDifferenceInsideOneComment) {
    const DDS_UserObjectQosPolicy base = defaultUserObjects();
    // Equal policies produce no text at all. Even the comment markers requested by the third
    // argument are left out.
    EXPECT_EQ(saved([&](ZUVXMLSaveContext *c) { DDS_UserObjectQosPolicy_save(&base, &base, DDS_BOOLEAN_TRUE, c); }),
              "");

    DDS_UserObjectQosPolicy p = base;
    p.data_reader_user_object.size = 16;
    // The difference is taken at both levels: only the changed object gets an element, and inside
    // it only the size is written, because the alignment still equals the base.
    const std::string diff =
        saved([&](ZUVXMLSaveContext *c) { DDS_UserObjectQosPolicy_save(&p, &base, DDS_BOOLEAN_TRUE, c); });
    EXPECT_EQ(occurrences(diff, "<!--"), 1u);
    EXPECT_EQ(occurrences(diff, "-->"), 1u);
    EXPECT_TRUE(has(diff, "<user_object>"));
    EXPECT_TRUE(has(diff, "<data_reader_user_object>"));
    EXPECT_TRUE(has(diff, "<size>16</size>"));
    EXPECT_FALSE(has(diff, "<alignment>"));
    EXPECT_FALSE(has(diff, "<data_writer_user_object>"));

    const std::string all =
        saved([&](ZUVXMLSaveContext *c) { DDS_UserObjectQosPolicy_save(&p, nullptr, DDS_BOOLEAN_FALSE, c); });
    EXPECT_FALSE(has(all, "<!--"));
    // The policy has 11 user object members, each with the default alignment of 8. Adding a
    // member, or changing a default alignment, changes this count.
    EXPECT_EQ(occurrences(all, "<alignment>8</alignment>"), 11u);
    // Elements are written in the order of the record, so the content-filtered topic precedes the
    // publisher here, although the consistency check visits them the other way round.
    EXPECT_LT(all.find("<participant_user_object>"), all.find("<topic_user_object>"));
    EXPECT_LT(all.find("<content_filtered_topic_user_object>"), all.find("<publisher_user_object>"));
    EXPECT_LT(all.find("<index_condition_user_object>"), all.find("<flow_controller_user_object>"));
}

// ---- Exclusive area --------------------------------------------------------------

std::string saveArea(const DDS_ExclusiveAreaQosPolicy &self, const DDS_ExclusiveAreaQosPolicy *base, bool commented,
                     bool printPrivate) {
    return saved([&](ZUVXMLSaveContext *c) {
        DDS_ExclusiveAreaQosPolicy_save(&self, base, commented ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE,
                                        printPrivate ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE, c);
    });
}

// The level is an internal setting. It is written inside a comment, and only if private output is
// asked for or its value differs from the default of -1 or from a given base.
TEST(ExclusiveArea, LevelIsPrivateAndCommentedOnlyOnce) {
    DDS_ExclusiveAreaQosPolicy area;
    DDS_ExclusiveAreaQosPolicy_get_default(&area);
    EXPECT_FALSE(area.use_shared_exclusive_area);
    EXPECT_EQ(area.level, -1);

    const std::string plain = saveArea(area, nullptr, false, false);
    EXPECT_TRUE(has(plain, "<use_shared_exclusive_area>false</use_shared_exclusive_area>"));
    EXPECT_FALSE(has(plain, "<level>"));
    EXPECT_FALSE(has(plain, "<!--"));

    // Private output brings out a level that is still at its default, but as a comment, so that
    // the setting is shown without taking effect when the XML is read.
    const std::string priv = saveArea(area, nullptr, false, true);
    EXPECT_TRUE(has(priv, "<level>-1</level>"));
    EXPECT_LT(priv.find("<!--"), priv.find("<level>"));

    // A level that has been set is written even though private output is off.
    area.level = 20;
    const std::string set = saveArea(area, nullptr, false, false);
    EXPECT_TRUE(has(set, "<level>20</level>"));
    EXPECT_EQ(occurrences(set, "<!--"), 1u);
    // The comment starts after the shared flag, so the flag stays active and only the level is
    // commented out.
    EXPECT_LT(set.find("<use_shared_exclusive_area>"), set.find("<!--"));

    // When the whole element is commented, the level must not open a comment of its own, because
    // XML comments cannot be nested.
    const std::string wrapped = saveArea(area, nullptr, true, false);
    EXPECT_EQ(occurrences(wrapped, "<!--"), 1u);
    EXPECT_LT(wrapped.find("<!--"), wrapped.find("<exclusive_area>"));
    EXPECT_TRUE(has(wrapped, "<level>20</level>"));

    DDS_ExclusiveAreaQosPolicy base;
    DDS_ExclusiveAreaQosPolicy_get_default(&base);
    // A match with the base wins over both flags, so nothing is written even with private output
    // on.
    EXPECT_EQ(saveArea(base, &base, true, true), "");
    const std::string diff = saveArea(area, &base, false, false);
    EXPECT_TRUE(has(diff, "<level>20</level>"));
    EXPECT_FALSE(has(diff, "<use_shared_exclusive_area>"));

    EXPECT_TRUE(DDS_ExclusiveAreaQosPolicy_equals(nullptr, nullptr));
    EXPECT_FALSE(DDS_ExclusiveAreaQosPolicy_equals(&area, nullptr));
    EXPECT_FALSE(DDS_ExclusiveAreaQosPolicy_equals(&area, &base));
}

// ---- Built-in reader limits ------------------------------------------------------

using BRL = DDS_BuiltinTopicReaderResourceLimits_t;

// Prepares the memory as defaultUserObjects does. A member left unset would probably break the row
// that expects the defaults to be consistent.
BRL defaultLimits() {
    BRL l;
    std::memset(&l, 0x5a, sizeof l);
    DDS_BuiltinTopicReaderResourceLimits_get_default(&l);
    return l;
}

TEST(BuiltinReaderLimits, ConsistencyRules) {
    // Each row starts from the defaults, and apply changes just what the row is about. The lambdas
    // capture nothing, which lets them convert to plain function pointers.
    struct Row {
        const char *change;
        void (*apply)(BRL &);
        const char *message;  // null: consistent
    } rows[] = {
        {"defaults", [](BRL &) {}, nullptr},
        {"initial_samples 0", [](BRL &l) { l.initial_samples = 0; }, "policy: initial_samples"},
        {"initial_samples above a million", [](BRL &l) { l.initial_samples = 1000001; }, "policy: initial_samples"},
        {"max_samples 0", [](BRL &l) { l.max_samples = 0; }, "policy: max_samples"},
        {"max_samples a million", [](BRL &l) { l.max_samples = 1000000; }, nullptr},
        {"max_samples below initial", [](BRL &l) { l.max_samples = 32; }, "policies: initial_samples and max_samples"},
        {"max_infos -2", [](BRL &l) { l.max_infos = -2; }, "policy: max_infos"},
        {"max_infos below initial", [](BRL &l) { l.max_infos = 63; }, "policies: initial_infos and max_infos"},
        {"initial_outstanding_reads 1025", [](BRL &l) { l.initial_outstanding_reads = 1025; },
         "policy: initial_outstanding_reads"},
        {"max_outstanding_reads below initial", [](BRL &l) { l.max_outstanding_reads = 1; },
         "policies: initial_outstanding_reads and max_outstanding_reads"},
        {"max_outstanding_reads 1024", [](BRL &l) { l.max_outstanding_reads = 1024; }, nullptr},
        {"max_samples_per_read 0", [](BRL &l) { l.max_samples_per_read = 0; }, "policy: max_samples_per_read"},
        {"max_samples_per_read 1025", [](BRL &l) { l.max_samples_per_read = 1025; }, "policy: max_samples_per_read"},
        {"fragmentation members are not checked",
         [](BRL &l) {
             // This row records that the check accepts such fragment values as they are. Adding a
             // range rule for them would mean changing the expectation here.
             l.max_fragments_per_sample = -7;
             l.initial_fragmented_samples = 5000;
         },
         nullptr},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.change);
        // A new capture for each row keeps the message of one row from satisfying the next.
        qolvtest::LogCapture log;
        BRL l = defaultLimits();
        r.apply(l);
        EXPECT_EQ(DDS_BuiltinTopicReaderResourceLimits_is_consistent(&l) != 0, r.message == nullptr);
        if (r.message != nullptr) {
            // A value outside its own range is reported under one name, while a maximum below its
            // initial value is reported under both. For example, max_infos of -2 names only
            // max_infos, but 63 names initial_infos too.
            EXPECT_TRUE(log.contains(r.message));
        }
    }
}

TEST(BuiltinReaderLimits, EqualityLogsTheFirstDifferenceOnlyWhenAsked) {
    qolvtest::LogCapture log;
    BRL a = defaultLimits(), b = defaultLimits();
    EXPECT_TRUE(DDS_BuiltinTopicReaderResourceLimits_is_equal(&a, &b, DDS_BOOLEAN_TRUE));
    EXPECT_TRUE(DDS_BuiltinTopicReaderResourceLimits_is_equal(nullptr, nullptr, DDS_BOOLEAN_TRUE));
    // Two members differ, so the log shows that the comparison stops at the first one. The order
    // of comparison decides which member a user gets to see.
    b.max_fragments_per_sample = 10;
    b.dynamically_allocate_fragmented_samples = DDS_BOOLEAN_FALSE;
    EXPECT_FALSE(DDS_BuiltinTopicReaderResourceLimits_is_equal(&a, &b, DDS_BOOLEAN_FALSE));
    // With the flag off, the difference is returned but nothing is logged, so a caller can compare
    // without leaving messages behind.
    EXPECT_EQ(log.size(), 0u);
    EXPECT_FALSE(DDS_BuiltinTopicReaderResourceLimits_is_equal(&a, &b, DDS_BOOLEAN_TRUE));
    EXPECT_TRUE(log.contains("immutable policy max_fragments_per_sample"));
    EXPECT_FALSE(log.contains("dynamically_allocate_fragmented_samples"));
    // A single null pointer is a difference and is logged as one, while two null pointers above
    // counted as equal.
    EXPECT_FALSE(DDS_BuiltinTopicReaderResourceLimits_is_equal(&a, nullptr, DDS_BOOLEAN_TRUE));
    EXPECT_TRUE(log.contains("immutable policy NULL parameter"));
}

// The numeric limits all have different values and the two flags are opposites, so a conversion
// that mixed up two members would fail.
TEST(BuiltinReaderLimits, FragmentationLimitsReachTheCore) {
    BRL l = defaultLimits();
    l.disable_fragmentation_support = DDS_BOOLEAN_TRUE;
    l.dynamically_allocate_fragmented_samples = DDS_BOOLEAN_FALSE;
    l.initial_fragmented_samples = 3;
    l.max_fragmented_samples = 30;
    l.max_fragmented_samples_per_remote_writer = 7;
    l.max_fragments_per_sample = 99;
    PRESPsReaderFragmentationResourceLimits core{};
    DDS_BuiltinTopicReaderResourceLimits_to_PRESPsReaderFragmentationResourceLimits(&l, &core);
    EXPECT_EQ(core.disableFragmentationSupport, 1);
    EXPECT_EQ(core.dynamicallyAllocateFragmentedSamples, 0);
    EXPECT_EQ(core.initialFragmentedSamples, 3);
    EXPECT_EQ(core.maxFragmentedSamples, 30);
    EXPECT_EQ(core.maxFragmentedSamplesPerRemoteWriter, 7);
    EXPECT_EQ(core.maxFragmentsPerSample, 99);
}

// ---- Entity protocol policies ---------------------------------------------------

TEST(EntityProtocol, PublisherAndSubscriberWriteNothingForADefaultFlagUnlessPrivate) {
    DDS_PublisherProtocolQosPolicy pub;
    DDS_PublisherProtocolQosPolicy_get_default(&pub);
    // Even without a base, a flag that is still false is not written, and the enclosing protocol
    // element disappears with it. The request for a comment leaves no empty markers either.
    EXPECT_EQ(saved([&](ZUVXMLSaveContext *c) {
                  DDS_PublisherProtocolQosPolicy_save(&pub, nullptr, DDS_BOOLEAN_TRUE, DDS_BOOLEAN_FALSE, c);
              }),
              "");
    // Private output forces the default flag out. The comment argument is off here, so the element
    // is written as active XML.
    const std::string priv = saved([&](ZUVXMLSaveContext *c) {
        DDS_PublisherProtocolQosPolicy_save(&pub, nullptr, DDS_BOOLEAN_FALSE, DDS_BOOLEAN_TRUE, c);
    });
    EXPECT_TRUE(has(priv, "<protocol>"));
    EXPECT_TRUE(has(priv, "<vendor_specific_entity>false</vendor_specific_entity>"));
    EXPECT_FALSE(has(priv, "<!--"));

    // A flag set to true is written without private output. The position checks below show that
    // the comment encloses the whole protocol element.
    DDS_SubscriberProtocolQosPolicy sub{DDS_BOOLEAN_TRUE};
    const std::string set = saved([&](ZUVXMLSaveContext *c) {
        DDS_SubscriberProtocolQosPolicy_save(&sub, nullptr, DDS_BOOLEAN_TRUE, DDS_BOOLEAN_FALSE, c);
    });
    EXPECT_LT(set.find("<!--"), set.find("<protocol>"));
    EXPECT_LT(set.find("</protocol>"), set.find("-->"));
    EXPECT_TRUE(has(set, "<vendor_specific_entity>true</vendor_specific_entity>"));
    // Comparing the policy with itself suppresses the output even though the flag is true and
    // private output is on.
    EXPECT_EQ(saved([&](ZUVXMLSaveContext *c) {
                  DDS_SubscriberProtocolQosPolicy_save(&sub, &sub, DDS_BOOLEAN_TRUE, DDS_BOOLEAN_TRUE, c);
              }),
              "");
}

TEST(EntityProtocol, TopicWritesAnEmptyElementAndParticipantAlwaysWritesTheFlag) {
    DDS_TopicProtocolQosPolicy topic;
    DDS_TopicProtocolQosPolicy_get_default(&topic);
    // The topic keeps its outer element when the flag is left out, unlike the publisher, which
    // then writes nothing.
    const std::string empty = saved([&](ZUVXMLSaveContext *c) {
        DDS_TopicProtocolQosPolicy_save(&topic, nullptr, DDS_BOOLEAN_FALSE, DDS_BOOLEAN_FALSE, c);
    });
    EXPECT_TRUE(has(empty, "<protocol>"));
    EXPECT_TRUE(has(empty, "</protocol>"));
    EXPECT_FALSE(has(empty, "vendor_specific_entity"));
    // Once a base is given and matches, the topic's outer element goes away as well.
    EXPECT_EQ(saved([&](ZUVXMLSaveContext *c) {
                  DDS_TopicProtocolQosPolicy_save(&topic, &topic, DDS_BOOLEAN_FALSE, DDS_BOOLEAN_TRUE, c);
              }),
              "");

    DDS_DomainParticipantProtocolQosPolicy part;
    DDS_DomainParticipantProtocolQosPolicy_get_default(&part);
    // The participant's save has no argument for private output, so without a base the flag is
    // written even when it is false.
    const std::string written = saved([&](ZUVXMLSaveContext *c) {
        DDS_DomainParticipantProtocolQosPolicy_save(&part, nullptr, DDS_BOOLEAN_TRUE, c);
    });
    EXPECT_TRUE(has(written, "<vendor_specific_entity>false</vendor_specific_entity>"));
    EXPECT_EQ(occurrences(written, "<!--"), 1u);
    DDS_DomainParticipantProtocolQosPolicy other{DDS_BOOLEAN_TRUE};
    EXPECT_TRUE(DDS_DomainParticipantProtocolQosPolicy_equals(nullptr, nullptr));
    EXPECT_FALSE(DDS_DomainParticipantProtocolQosPolicy_equals(&part, &other));
    // With a base that differs, the participant's flag is written as an ordinary difference.
    const std::string diff = saved([&](ZUVXMLSaveContext *c) {
        DDS_DomainParticipantProtocolQosPolicy_save(&other, &part, DDS_BOOLEAN_FALSE, c);
    });
    EXPECT_TRUE(has(diff, "<vendor_specific_entity>true</vendor_specific_entity>"));

    ZUVXMLSaveContext failed;
    ZUVXMLSaveContext_initialize(&failed, nullptr, 0);
    // The error is set before any save runs. Both functions must then leave the output length at
    // 0, so that a failure early in a longer save is not followed by more text.
    failed.error = 1;
    DDS_DomainParticipantProtocolQosPolicy_save(&other, nullptr, DDS_BOOLEAN_TRUE, &failed);
    DDS_TopicProtocolQosPolicy_save(&topic, nullptr, DDS_BOOLEAN_TRUE, DDS_BOOLEAN_TRUE, &failed);
    EXPECT_EQ(failed.outputStringLength, 0u);
}

}  // namespace
