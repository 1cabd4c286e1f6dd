// The data writer's resource limits.
#include <gtest/gtest.h>

#include "dds_c/dds_c.h"
#include "qolvcore/pres_qos_extension.h"
#include "qos_test_support.h"
#include "test_support.h"

namespace {

using qostest::has;
using qostest::saved;

// Exercises the data writer's resource limits policy: its defaults, consistency rules, equality,
// conversion to the core form and back, and saving as XML. Each test takes a fresh default policy,
// changes a few members and passes it to the function under test, so no state is shared between
// tests. Conversion to the core form also takes the general resource limits, because automatic
// loaned-sample counts are worked out from them.
DDS_DataWriterResourceLimitsQosPolicy defaults() {
    DDS_DataWriterResourceLimitsQosPolicy p;
    DDS_DataWriterResourceLimitsQosPolicy_get_default(&p);
    return p;
}

TEST(WriterResourceLimits, DefaultIsConsistentAndEquality) {
    auto p = defaults();
    EXPECT_TRUE(DDS_DataWriterResourceLimitsQosPolicy_is_consistentI(&p));
    // The consistency test builds on this default: it lowers max_batches to 4 and expects a
    // conflict with the 8 initial batches.
    EXPECT_EQ(p.initial_batches, 8);
    EXPECT_EQ(p.writer_loaned_sample_allocation.max_count, DDS_AUTO_COUNT);
    auto q = p;
    EXPECT_TRUE(DDS_DataWriterResourceLimitsQosPolicy_equals(&p, &q));
    q.initialize_writer_loaned_sample = DDS_BOOLEAN_TRUE;
    EXPECT_FALSE(DDS_DataWriterResourceLimitsQosPolicy_equals(&p, &q));
    // A null policy differs from a real one, while two null policies are equal, so neither call
    // may read through the null pointer.
    EXPECT_FALSE(DDS_DataWriterResourceLimitsQosPolicy_equals(&p, nullptr));
    EXPECT_TRUE(DDS_DataWriterResourceLimitsQosPolicy_equals(nullptr, nullptr));
    DDS_DataWriterResourceLimitsQosPolicy_finalize(&p);
}

TEST(WriterResourceLimits, ConsistencyRules) {
    struct Case {
        // The lambdas below capture nothing, so they convert to this plain function pointer.
        void (*change)(DDS_DataWriterResourceLimitsQosPolicy &);
        const char *message;  // null: consistent
    };
    // Most refused cases break an initial <= maximum rule, and the message must contain the member
    // named here. Unlimited passes although its value is negative, so it has to be handled apart
    // from the numeric comparison. Zero is accepted for reader filters but not for remote readers.
    const Case cases[] = {
        {[](auto &p) { p.max_batches = 4; }, "max_batches"},
        {[](auto &p) { p.max_batches = DDS_LENGTH_UNLIMITED; }, nullptr},
        {[](auto &p) { p.initial_concurrent_blocking_threads = 0; }, "initial_concurrent_blocking_threads"},
        {[](auto &p) {
             // Both members are set so that the conflict lies between them: 5 initial threads
             // against a maximum of 4.
             p.initial_concurrent_blocking_threads = 5;
             p.max_concurrent_blocking_threads = 4;
         },
         "max_concurrent_blocking_threads"},
        {[](auto &p) { p.max_concurrent_blocking_threads = 10001; }, "max_concurrent_blocking_threads"},
        {[](auto &p) { p.max_remote_reader_filters = 0; }, nullptr},
        {[](auto &p) { p.max_remote_readers = 0; }, "max_remote_readers"},
        {[](auto &p) {
             p.initial_active_topic_queries = 3;
             p.max_active_topic_queries = 2;
         },
         "max_active_topic_queries"},
        {[](auto &p) {
             // The values are the initial, maximum and incremental counts, so 5 initial samples
             // exceed the maximum of 2.
             p.writer_loaned_sample_allocation = {5, 2, 1};
         },
         "writer_loaned_sample_allocation"},
        {[](auto &p) { p.cookie_max_length = 12; }, nullptr},
    };
    for (const Case &c : cases) {
        // Every case starts again from the defaults; otherwise one bad member would make the later
        // cases fail too.
        auto p = defaults();
        c.change(p);
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_DataWriterResourceLimitsQosPolicy_is_consistentI(&p) != 0, c.message == nullptr);
        if (c.message != nullptr) {
            EXPECT_TRUE(log.contains(c.message)) << c.message;
        }
    }
    // Repeats the first case to check that the message names the other member of the conflict as
    // well.
    auto p = defaults();
    p.max_batches = 4;
    qolvtest::LogCapture log;
    DDS_DataWriterResourceLimitsQosPolicy_is_consistentI(&p);
    EXPECT_TRUE(log.contains("initial_batches"));
}

TEST(WriterResourceLimits, LoanedSamplesResolveAgainstTheWriterLimits) {
    auto p = defaults();
    // A local copy is changed, as the default is a constant shared with other code.
    DDS_ResourceLimitsQosPolicy limits = DDS_RESOURCE_LIMITS_QOS_POLICY_DEFAULT;
    limits.initial_samples = 32;
    limits.max_samples = DDS_LENGTH_UNLIMITED;
    PRESWriterResourceLimitsQosPolicy core{};
    ASSERT_EQ(DDS_DataWriterResourceLimitsQosPolicy_to_presentation_qos_policy(&p, &core, &limits), DDS_RETCODE_OK);
    // The loaned-sample counts are still automatic, so they follow the writer's limits plus one:
    // 32 + 1 = 33. An unlimited maximum becomes -1, and the pool then grows by its initial size,
    // 33.
    EXPECT_EQ(core.writerLoanedSampleAllocation.initial, 33);
    EXPECT_EQ(core.writerLoanedSampleAllocation.maximal, -1);
    EXPECT_EQ(core.writerLoanedSampleAllocation.increment, 33);
    // With a bounded maximum the limit is 32 + 1 = 33 too. The pool starts at its full size, so
    // there is nothing left to grow and the increment is 0.
    limits.max_samples = 32;
    ASSERT_EQ(DDS_DataWriterResourceLimitsQosPolicy_to_presentation_qos_policy(&p, &core, &limits), DDS_RETCODE_OK);
    EXPECT_EQ(core.writerLoanedSampleAllocation.initial, 33);
    EXPECT_EQ(core.writerLoanedSampleAllocation.maximal, 33);
    EXPECT_EQ(core.writerLoanedSampleAllocation.increment, 0);
}

TEST(WriterResourceLimits, CoreRoundTripAndUnknownKinds) {
    auto p = defaults();
    p.instance_replacement = DDS_ALIVE_THEN_DISPOSED_INSTANCE_REPLACEMENT;
    p.autoregister_instances = DDS_BOOLEAN_TRUE;
    p.max_remote_readers = 7;
    // Explicit counts are needed for the round trip: automatic ones would be replaced by computed
    // numbers, and the result would no longer equal the original.
    p.writer_loaned_sample_allocation = {4, 10, 2};
    PRESWriterResourceLimitsQosPolicy core{};
    ASSERT_EQ(DDS_DataWriterResourceLimitsQosPolicy_to_presentation_qos_policy(&p, &core,
                                                                               &DDS_RESOURCE_LIMITS_QOS_POLICY_DEFAULT),
              DDS_RETCODE_OK);
    EXPECT_EQ(core.instanceReplacement, 3);
    EXPECT_EQ(core.autoregisterInstances, 1);
    // Starts from the defaults, which differ from p in the members changed above, so equality
    // afterwards shows that the conversion carried them over.
    DDS_DataWriterResourceLimitsQosPolicy back = defaults();
    ASSERT_EQ(DDS_DataWriterResourceLimitsQosPolicy_from_presentation_qos_policy(&back, &core), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_DataWriterResourceLimitsQosPolicy_equals(&p, &back));

    // 6 is not one of the enumeration's values, so it has no core counterpart and must be refused.
    p.instance_replacement = static_cast<DDS_DataWriterResourceLimitsInstanceReplacementKind>(6);
    {
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_DataWriterResourceLimitsQosPolicy_to_presentation_qos_policy(
                      &p, &core, &DDS_RESOURCE_LIMITS_QOS_POLICY_DEFAULT),
                  DDS_RETCODE_BAD_PARAMETER);
        EXPECT_TRUE(log.contains("unexpected DataWriterResourceLimitsInstanceReplacementKind"));
        EXPECT_EQ(core.maxRemoteReaders, 7);  // the other members are still converted
    }
    // The same check in the other direction: a core value without a public counterpart is reported
    // and refused.
    core.instanceReplacement = 9;
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DataWriterResourceLimitsQosPolicy_from_presentation_qos_policy(&back, &core),
              DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("unexpected PRESInstanceReplacementPolicy kind"));
}

TEST(WriterResourceLimits, Save) {
    const auto base = defaults();
    auto p = defaults();
    EXPECT_EQ(saved([&](ZUVXMLSaveContext *c) {
                  DDS_DataWriterResourceLimitsQosPolicy_save(&p, &base, DDS_BOOLEAN_FALSE, c);
              }),
              "");
    // With a null base every member is written, even those at their defaults. The exception is
    // cookie_max_length, which appears when the flag is true, and then inside an XML comment.
    std::string all = saved(
        [&](ZUVXMLSaveContext *c) { DDS_DataWriterResourceLimitsQosPolicy_save(&p, nullptr, DDS_BOOLEAN_FALSE, c); });
    EXPECT_FALSE(has(all, "cookie_max_length"));
    EXPECT_TRUE(has(all, "<instance_replacement>UNREGISTERED_INSTANCE_REPLACEMENT</instance_replacement>"));
    EXPECT_LT(all.find("autoregister_instances"), all.find("instance_replacement"));
    EXPECT_LT(all.find("instance_replacement"), all.find("initial_virtual_writers"));
    all = saved(
        [&](ZUVXMLSaveContext *c) { DDS_DataWriterResourceLimitsQosPolicy_save(&p, nullptr, DDS_BOOLEAN_TRUE, c); });
    const size_t cookie = all.find("cookie_max_length");
    // This must hold before the search below, because rfind would take npos as a position and
    // search the whole text.
    ASSERT_NE(cookie, std::string::npos);
    // Searching backwards from the member finds a comment opened before it.
    EXPECT_NE(all.rfind("<!--", cookie), std::string::npos);

    // 20 stays above the 8 initial batches, and as the only difference from the base it must be
    // the only one of the two batch limits written.
    p.max_batches = 20;
    const std::string diff = saved(
        [&](ZUVXMLSaveContext *c) { DDS_DataWriterResourceLimitsQosPolicy_save(&p, &base, DDS_BOOLEAN_FALSE, c); });
    EXPECT_TRUE(has(diff, "<max_batches>20</max_batches>"));
    EXPECT_FALSE(has(diff, "initial_batches"));

    p.instance_replacement = static_cast<DDS_DataWriterResourceLimitsInstanceReplacementKind>(6);
    int error = 0;
    qolvtest::LogCapture log;
    saved([&](ZUVXMLSaveContext *c) { DDS_DataWriterResourceLimitsQosPolicy_save(&p, nullptr, DDS_BOOLEAN_FALSE, c); },
          &error);
    // One member that cannot be written counts as one error, and the log names it.
    EXPECT_EQ(error, 1);
    EXPECT_TRUE(log.contains("instance_replacement"));
}

}  // namespace
