// Reliability, liveliness, timing, history and resource limits.
#include <gtest/gtest.h>

#include "qolvcore/pres_qos.h"
#include "qos_test_support.h"
#include "test_support.h"

using qostest::has;
using qostest::saved;

namespace {

// Tests the rules, core conversions and XML output of the reliability, liveliness, duration,
// history, resource limit, lifecycle and latency budget policies. Rule tests move a value across a
// bound and read both the result and the captured log, which some of them clear between steps so
// that an older message cannot match. Save tests pass a null base for a full save or a real one
// for a difference, and compare exact text or fragments. This helper gives the liveliness tests a
// one-second lease, so the assertion count is the value they vary.
DDS_LivelinessQosPolicy writerLiveliness(DDS_Long assertions) {
    DDS_LivelinessQosPolicy p;
    DDS_LivelinessQosPolicy_get_default(&p);
    p.lease_duration = {1, 0};
    p.assertions_per_lease_duration = assertions;
    return p;
}

TEST(Liveliness, AssertionRateIsBoundedByTheLease) {
    qolvtest::LogCapture log;
    // For a one-second lease 65536 is the last count accepted, and it passes without a log line;
    // 65537 is the first one refused.
    DDS_LivelinessQosPolicy ok = writerLiveliness(65536);
    EXPECT_TRUE(DDS_LivelinessQosPolicy_is_consistentI(&ok, DDS_BOOLEAN_TRUE));
    EXPECT_EQ(log.size(), 0u);

    DDS_LivelinessQosPolicy tooMany = writerLiveliness(65537);
    EXPECT_FALSE(DDS_LivelinessQosPolicy_is_consistentI(&tooMany, DDS_BOOLEAN_TRUE));
    EXPECT_TRUE(log.contains("more than 1000000 assertions per second"));
}

TEST(Liveliness, AssertionCountIsCheckedOnlyForWriters) {
    qolvtest::LogCapture log;
    DDS_LivelinessQosPolicy p = writerLiveliness(0);
    EXPECT_TRUE(DDS_LivelinessQosPolicy_is_consistentI(&p, DDS_BOOLEAN_FALSE));
    // Only the flag differs from the call above, so the range check on the count belongs to the
    // writer side.
    EXPECT_FALSE(DDS_LivelinessQosPolicy_is_consistentI(&p, DDS_BOOLEAN_TRUE));
    EXPECT_TRUE(log.contains("assertions_per_lease_duration is not in the range [2, 100000000]"));
    // An infinite lease never limits the rate.
    p.lease_duration = DDS_DURATION_INFINITE;
    // This is the top of the allowed range. Under the one-second lease it would be far beyond the
    // accepted 65536, so it passes only because the lease is infinite.
    p.assertions_per_lease_duration = 100000000;
    EXPECT_TRUE(DDS_LivelinessQosPolicy_is_consistentI(&p, DDS_BOOLEAN_TRUE));
}

TEST(DurationRules, OneYearBoundAndLowerBounds) {
    qolvtest::LogCapture log;
    // 31536000 seconds is 365 days of 86400 seconds. Exactly that passes both checks and one
    // nanosecond more fails both. The ends differ: a deadline may be infinite but not zero, and a
    // minimum separation may be zero but not infinite, so {0, 1} is the smallest deadline
    // accepted.
    struct Case {
        DDS_Duration_t d;
        bool deadline, timeBasedFilter;
    } cases[] = {
        {{31536000, 0}, true, true}, {{31536000, 1}, false, false}, {DDS_DURATION_INFINITE, true, false},
        {{0, 0}, false, true},       {{0, 1}, true, true},
    };
    for (const Case &c : cases) {
        DDS_DeadlineQosPolicy deadline{c.d};
        DDS_TimeBasedFilterQosPolicy filter{c.d};
        EXPECT_EQ(DDS_DeadlineQosPolicy_is_consistentI(&deadline), c.deadline) << c.d.sec << "." << c.d.nanosec;
        EXPECT_EQ(DDS_TimeBasedFilterQosPolicy_is_consistentI(&filter), c.timeBasedFilter)
            << c.d.sec << "." << c.d.nanosec;
    }
    // The log is shared by all rows, so these lines show only that each policy names its own
    // member, not which row caused the message.
    EXPECT_TRUE(log.contains("inconsistent QoS policy: period"));
    EXPECT_TRUE(log.contains("inconsistent QoS policy: minimum_separation"));
}

TEST(Reliability, AcknowledgmentAndRecoveryRules) {
    qolvtest::LogCapture log;
    DDS_ReliabilityQosPolicy p;
    DDS_ReliabilityQosPolicy_get_default(&p);
    // The default kind is best effort, and a zero blocking time is accepted with it.
    p.max_blocking_time = DDS_DURATION_ZERO;
    EXPECT_TRUE(DDS_ReliabilityQosPolicy_is_consistentI(&p, DDS_BOOLEAN_TRUE));

    // p is still best effort here, and that is what makes an application-level acknowledgment
    // inconsistent.
    p.acknowledgment_kind = DDS_APPLICATION_AUTO_ACKNOWLEDGMENT_MODE;
    EXPECT_FALSE(DDS_ReliabilityQosPolicy_is_consistentI(&p, DDS_BOOLEAN_TRUE));
    EXPECT_TRUE(log.contains("reliability.kind and reliability.acknowledgmentKind"));

    p.kind = DDS_RELIABLE_RELIABILITY_QOS;
    p.acknowledgment_kind = DDS_APPLICATION_EXPLICIT_ACKNOWLEDGMENT_MODE;
    EXPECT_TRUE(DDS_ReliabilityQosPolicy_is_consistentI(&p, DDS_BOOLEAN_TRUE));

    // The policy is reliable and passed just above. The refusal comes from asking for recovery
    // while the second argument is FALSE, which the log reports as a disabled service request
    // channel.
    p.instance_state_consistency_kind = DDS_RECOVER_INSTANCE_STATE_CONSISTENCY;
    log.clear();
    EXPECT_FALSE(DDS_ReliabilityQosPolicy_is_consistentI(&p, DDS_BOOLEAN_FALSE));
    EXPECT_TRUE(log.contains("service request channel has been disabled"));

    p.kind = DDS_BEST_EFFORT_RELIABILITY_QOS;
    // Goes back to protocol acknowledgment so that the earlier rule on kind and acknowledgment
    // cannot fire. What is left to refuse is recovery under best effort.
    p.acknowledgment_kind = DDS_PROTOCOL_ACKNOWLEDGMENT_MODE;
    log.clear();
    EXPECT_FALSE(DDS_ReliabilityQosPolicy_is_consistentI(&p, DDS_BOOLEAN_TRUE));
    EXPECT_TRUE(log.contains("when reliability.kind is set to DDS_BEST_EFFORT_RELIABILITY_QOS"));
}

TEST(Reliability, CoreConversionRoundTripsAndRefusesUnknownKinds) {
    qolvtest::LogCapture log;
    DDS_ReliabilityQosPolicy p;
    DDS_ReliabilityQosPolicy_get_default(&p);
    p.kind = DDS_RELIABLE_RELIABILITY_QOS;
    p.acknowledgment_kind = DDS_APPLICATION_ORDERED_ACKNOWLEDGMENT_MODE;
    PRESReliabilityQosPolicy core{};
    ASSERT_EQ(DDS_ReliabilityQosPolicy_to_presentation_qos_policy(&p, &core), DDS_RETCODE_OK);
    EXPECT_EQ(core.kind, PRES_RELIABLE_RELIABILITY_QOS);
    // Zeroed rather than set to defaults, so the equality below rests on what the conversion
    // writes.
    DDS_ReliabilityQosPolicy back{};
    ASSERT_EQ(DDS_ReliabilityQosPolicy_from_presentation_qos_policy(&back, &core), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_ReliabilityQosPolicy_equals(&p, &back));

    p.acknowledgment_kind = static_cast<DDS_ReliabilityQosPolicyAcknowledgmentModeKind>(4);
    EXPECT_EQ(DDS_ReliabilityQosPolicy_to_presentation_qos_policy(&p, &core), DDS_RETCODE_BAD_PARAMETER);
    // The way back does its own check: a core kind of 3 is refused, not cast into the public
    // enumeration.
    core.kind = 3;
    EXPECT_EQ(DDS_ReliabilityQosPolicy_from_presentation_qos_policy(&back, &core), DDS_RETCODE_BAD_PARAMETER);
}

TEST(Reliability, SaveWritesListedMembersAndPrivateOnlyOnRequest) {
    DDS_ReliabilityQosPolicy p;
    DDS_ReliabilityQosPolicy_get_default(&p);
    const std::string out = saved([&](auto *c) { DDS_ReliabilityQosPolicy_save(&p, nullptr, DDS_BOOLEAN_FALSE, c); });
    // The exact text pins order and indentation as well as values. The instance state member is
    // missing because the third argument is FALSE.
    EXPECT_EQ(out,
              "<reliability>\n"
              "    <kind>BEST_EFFORT_RELIABILITY_QOS</kind>\n"
              "    <max_blocking_time>\n"
              "        <sec>0</sec>\n"
              "        <nanosec>100000000</nanosec>\n"
              "    </max_blocking_time>\n"
              "    <acknowledgment_kind>PROTOCOL_ACKNOWLEDGMENT_MODE</acknowledgment_kind>\n"
              "</reliability>\n");
    const std::string priv = saved(
        [&](auto *c) { DDS_ReliabilityQosPolicy_save(&p, &DDS_RELIABILITY_QOS_POLICY_DEFAULT, DDS_BOOLEAN_TRUE, c); });
    // Asking for the private member does not open the element by itself: when everything equals
    // the base, the output stays empty.
    EXPECT_EQ(priv, "");
    DDS_ReliabilityQosPolicy changed = p;
    changed.kind = DDS_RELIABLE_RELIABILITY_QOS;
    // The kind is the only change, yet the private member appears too although it equals the base.
    // Once the element is written, the TRUE flag adds that member without comparing it, while the
    // unchanged blocking time stays out.
    const std::string diff = saved([&](auto *c) { DDS_ReliabilityQosPolicy_save(&changed, &p, DDS_BOOLEAN_TRUE, c); });
    EXPECT_EQ(
        diff,
        "<reliability>\n"
        "    <kind>RELIABLE_RELIABILITY_QOS</kind>\n"
        "    <instance_state_consistency_kind>NO_RECOVER_INSTANCE_STATE_CONSISTENCY</instance_state_consistency_kind>\n"
        "</reliability>\n");
}

TEST(SaveConvention, UnknownEnumeratorFailsTheSaveAndLaterSavesWriteNothing) {
    qolvtest::LogCapture log;
    // Kind 2 lies outside the two history kinds, while depth 3 is an ordinary value that can be
    // recognised in the core struct at the end.
    DDS_HistoryQosPolicy bad{static_cast<DDS_HistoryQosPolicyKind>(2), 3};
    DDS_HistoryQosPolicy good;
    DDS_HistoryQosPolicy_get_default(&good);
    // Works on a context directly instead of through the saved helper, because several saves must
    // share one context and its error has to be read between them.
    ZUVXMLSaveContext ctx;
    ZUVXMLSaveContext_initializeOwned(&ctx);
    DDS_HistoryQosPolicy_save(&bad, nullptr, &ctx);
    EXPECT_NE(ctx.error, 0);
    EXPECT_TRUE(log.contains("found inconsistent entity history, field kind"));
    // Kept as a string of its own so the text can be compared again after further saves into the
    // same context.
    const std::string afterFailure = ZUVXMLSaveContext_getOutput(&ctx);
    EXPECT_EQ(afterFailure, "<history>\n");  // left open
    DDS_HistoryQosPolicy_save(&good, nullptr, &ctx);
    DDS_LivelinessQosPolicy live;
    DDS_LivelinessQosPolicy_get_default(&live);
    DDS_LivelinessQosPolicy_save(&live, nullptr, &ctx);
    // The error stays with the context: two valid policies saved after the failure add nothing. A
    // chain of saves can therefore be checked once at its end, but its text is incomplete if the
    // error is set.
    EXPECT_EQ(std::string(ZUVXMLSaveContext_getOutput(&ctx)), afterFailure);
    ZUVXMLSaveContext_finalize(&ctx);

    PRESHistoryQosPolicy core{};
    EXPECT_EQ(DDS_HistoryQosPolicy_to_presentation_qos_policy(&bad, &core), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(core.depth, 3);  // depth is copied whatever the kind
}

TEST(SaveConvention, EqualBaseWritesNothingAndNullBaseWritesEveryMember) {
    DDS_ResourceLimitsQosPolicy limits;
    DDS_ResourceLimitsQosPolicy_get_default(&limits);
    // The same object serves as value and base, so no member differs and the enclosing element is
    // not opened either.
    EXPECT_EQ(saved([&](auto *c) { DDS_ResourceLimitsQosPolicy_save(&limits, &limits, c); }), "");
    const std::string all = saved([&](auto *c) { DDS_ResourceLimitsQosPolicy_save(&limits, nullptr, c); });
    EXPECT_EQ(all,
              "<resource_limits>\n"
              "    <max_samples>LENGTH_UNLIMITED</max_samples>\n"
              "    <max_instances>LENGTH_UNLIMITED</max_instances>\n"
              "    <max_samples_per_instance>LENGTH_UNLIMITED</max_samples_per_instance>\n"
              "    <initial_samples>32</initial_samples>\n"
              "    <initial_instances>32</initial_instances>\n"
              "    <instance_hash_buckets>1</instance_hash_buckets>\n"
              "</resource_limits>\n");
    // One changed member gives the element with that member alone, even though five others hold
    // values.
    DDS_ResourceLimitsQosPolicy other = limits;
    other.max_samples = 64;
    EXPECT_EQ(saved([&](auto *c) { DDS_ResourceLimitsQosPolicy_save(&other, &limits, c); }),
              "<resource_limits>\n    <max_samples>64</max_samples>\n</resource_limits>\n");
}

TEST(ResourceLimits, MemberRulesInOrder) {
    qolvtest::LogCapture log;
    // An unlimited maximum (-1) lifts the rules that compare two members: 200 samples per instance
    // fail against 100 samples in total but pass against -1, and 64 initial samples fail against
    // 32 but pass against -1.
    struct Case {
        // The values stand in the order in which the save writes them: the three maximums, the two
        // initial counts, then the hash buckets.
        DDS_ResourceLimitsQosPolicy limits;
        // Some messages end in a newline on purpose. Without it, "max_samples" would also match
        // the longer messages that begin with the same words.
        const char *message;  // null: consistent
    } cases[] = {
        {{-1, -1, -1, 32, 32, 1}, nullptr},
        {{0, -1, -1, 32, 32, 1}, "inconsistent QoS policy: max_samples\n"},
        {{-1, 1000001, -1, 32, 32, 1}, "inconsistent QoS policy: max_instances\n"},
        {{100, -1, 200, 32, 32, 1}, "max_samples and max_samples_per_instance"},
        {{-1, -1, 200, 32, 32, 1}, nullptr},
        {{32, -1, -1, 64, 32, 1}, "max_samples and initial_samples"},
        {{-1, -1, -1, 64, 32, 1}, nullptr},
        {{-1, 4, -1, 32, 8, 1}, "max_instances and initial_instances"},
        {{-1, -1, -1, 32, 32, 0}, "inconsistent QoS policy: instance_hash_buckets"},
    };
    for (const Case &c : cases) {
        // Cleared for each row, so the expected message must come from the policy under test.
        log.clear();
        EXPECT_EQ(DDS_ResourceLimitsQosPolicy_is_consistentI(&c.limits), c.message == nullptr);
        if (c.message != nullptr) {
            EXPECT_TRUE(log.contains(c.message)) << c.message;
        }
    }
}

TEST(ResourceLimits, HistoryDepthAgainstTheRelevantLimit) {
    qolvtest::LogCapture log;
    DDS_HistoryQosPolicy history{DDS_KEEP_LAST_HISTORY_QOS, 10};
    DDS_ResourceLimitsQosPolicy limits;
    DDS_ResourceLimitsQosPolicy_get_default(&limits);
    // The per-instance limit is unlimited by default, so the depth of 10 is held against
    // max_samples, and 10 exceeds 5.
    limits.max_samples = 5;
    EXPECT_FALSE(DDS_ResourceLimitsQosPolicy_is_consistent_w_historyI(&limits, &history));
    EXPECT_TRUE(
        log.contains("DDS_HistoryQosPolicy depth (10) exceeds DDS_ResourceLimitsQosPolicy max_samples (5) "
                     "(max_samples_per_instance is unlimited, so max_samples is the relevant limit)"));
    // With both limits unlimited there is nothing for the depth to exceed.
    limits.max_samples = -1;
    EXPECT_TRUE(DDS_ResourceLimitsQosPolicy_is_consistent_w_historyI(&limits, &history));
    // A finite per-instance limit now becomes the relevant one, and 10 exceeds 4 although
    // max_samples is unlimited.
    limits.max_samples_per_instance = 4;
    log.clear();
    EXPECT_FALSE(DDS_ResourceLimitsQosPolicy_is_consistent_w_historyI(&limits, &history));
    EXPECT_TRUE(log.contains("exceeds DDS_ResourceLimitsQosPolicy max_samples_per_instance (4)"));

    // A depth of 0 is refused even for keep-all, so switching the kind does not excuse an invalid
    // depth.
    DDS_HistoryQosPolicy keepAllZero{DDS_KEEP_ALL_HISTORY_QOS, 0};
    EXPECT_FALSE(DDS_HistoryQosPolicy_is_consistentI(&keepAllZero));
}

TEST(Lifecycles, ReaderPurgeDelaysAndWriterInfiniteDelays) {
    qolvtest::LogCapture log;
    DDS_ReaderDataLifecycleQosPolicy reader;
    DDS_ReaderDataLifecycleQosPolicy_get_default(&reader);
    EXPECT_TRUE(DDS_ReaderDataLifecycleQosPolicy_is_consistentI(&reader));
    // The default delays passed above. A finite delay other than zero is refused, and the message
    // prints its seconds and nanoseconds.
    reader.autopurge_disposed_instances_delay = {5, 0};
    EXPECT_FALSE(DDS_ReaderDataLifecycleQosPolicy_is_consistentI(&reader));
    EXPECT_TRUE(log.contains(
        "autopurge_disposed_instances_delay (5s 0ns) must be DDS_DURATION_ZERO or DDS_DURATION_INFINITE."));

    // Even with a null base the two infinite delays are left out of the text, unlike the resource
    // limits, where a null base writes the unlimited members too.
    DDS_WriterDataLifecycleQosPolicy writer{DDS_BOOLEAN_TRUE, DDS_DURATION_INFINITE, DDS_DURATION_INFINITE};
    EXPECT_EQ(
        saved([&](auto *c) { DDS_WriterDataLifecycleQosPolicy_save("writer_data_lifecycle", &writer, nullptr, c); }),
        "<writer_data_lifecycle>\n"
        "    <autodispose_unregistered_instances>true</autodispose_unregistered_instances>\n"
        "</writer_data_lifecycle>\n");
    // Against a finite base the infinite delay must be written, or the base
    // value would come back when the XML is loaded.
    DDS_WriterDataLifecycleQosPolicy base = writer;
    // Only this delay differs from the writer's. The unregistered delay is infinite on both sides,
    // so it must stay out of the difference.
    base.autopurge_disposed_instances_delay = {3, 0};
    const std::string out =
        saved([&](auto *c) { DDS_WriterDataLifecycleQosPolicy_save("writer_data_lifecycle", &writer, &base, c); });
    EXPECT_TRUE(has(out, "<autopurge_disposed_instances_delay>")) << out;
    EXPECT_TRUE(has(out, "DURATION_INFINITE_SEC")) << out;
    EXPECT_FALSE(has(out, "autopurge_unregistered_instances_delay")) << out;
}

TEST(EnumerationNames, ParseIgnoresCaseAndPrefix) {
    DDS_HistoryQosPolicyKind h;
    EXPECT_TRUE(DDS_HistoryQosPolicyKind_fromStr(&h, "dds_keep_all_history_qos"));
    EXPECT_EQ(h, DDS_KEEP_ALL_HISTORY_QOS);
    // h still holds the keep-all kind from the parse above, so the next check shows that this call
    // really replaced it.
    EXPECT_TRUE(DDS_HistoryQosPolicyKind_fromStr(&h, "Keep_Last_History_Qos"));
    EXPECT_EQ(h, DDS_KEEP_LAST_HISTORY_QOS);
    DDS_ReliabilityQosPolicyKind r;
    EXPECT_TRUE(DDS_ReliabilityQosPolicyKind_fromStr(&r, "DDS_RELIABLE_RELIABILITY_QOS"));
    EXPECT_EQ(r, DDS_RELIABLE_RELIABILITY_QOS);
    // A word that merely starts like a valid name is refused, and so is an empty string.
    EXPECT_FALSE(DDS_ReliabilityQosPolicyKind_fromStr(&r, "RELIABLY"));
    EXPECT_FALSE(DDS_ReliabilityQosPolicyKind_fromStr(&r, ""));
}

TEST(TimeBasedFilter, NtpFormKeepsSignAndScalesNanoseconds) {
    DDS_TimeBasedFilterQosPolicy p{{2, 1}};
    ZUVNtpTime ntp{};
    DDS_TimeBasedFilterQosPolicy_to_ntp_time(&p, &ntp);
    EXPECT_EQ(ntp.sec, 2);
    // One nanosecond is 2^32 / 10^9, about 4.29 units of the NTP fraction, and is stored as 4.
    EXPECT_EQ(ntp.frac, 4u);
    DDS_TimeBasedFilterQosPolicy back{};
    DDS_TimeBasedFilterQosPolicy_from_ntp_time(&back, &ntp);
    EXPECT_EQ(back.minimum_separation.sec, 2);
    // 4 units are only about 0.93 ns, so the way back has to round up to give 1. Plain truncation
    // would lose the nanosecond.
    EXPECT_EQ(back.minimum_separation.nanosec, 1u);
}

TEST(LatencyBudget, CommentedSaveWrapsTheWholeElement) {
    DDS_LatencyBudgetQosPolicy p{{1, 0}};
    // The comment marks stand on lines of their own outside the element, so an XML parser skips
    // the element as a whole.
    EXPECT_EQ(saved([&](auto *c) {
                  DDS_LatencyBudgetQosPolicy_save("writer_latency_budget", &p, nullptr, DDS_BOOLEAN_TRUE, c);
              }),
              "<!--\n"
              "<writer_latency_budget>\n"
              "    <duration>\n"
              "        <sec>1</sec>\n"
              "        <nanosec>0</nanosec>\n"
              "    </duration>\n"
              "</writer_latency_budget>\n"
              "-->\n");
    // The flag alone writes nothing: with an equal base there is no element, and no empty pair of
    // comment marks either.
    EXPECT_EQ(saved([&](auto *c) { DDS_LatencyBudgetQosPolicy_save("latency_budget", &p, &p, DDS_BOOLEAN_TRUE, c); }),
              "");
}

}  // namespace
