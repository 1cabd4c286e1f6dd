// Data representation and compression, the reliable protocol settings and
// the data reader's resource limits.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "qos_test_support.h"
#include "test_support.h"

using qostest::has;
using qostest::saved;

namespace {

// Enables warnings and local-status messages for one scope.
class AllLevels {
public:
    // The member initialiser runs before the constructor body, so saved_ holds the caller's mask
    // before the global is overwritten with 0xf. Moving the save into the body after the
    // assignment would lose the old value.
    AllLevels() : saved_(DDSLog_g_instrumentationMask) { DDSLog_g_instrumentationMask = 0xf; }
    // Runs on each way out of the scope, including the early return of a failed ASSERT, so the
    // raised mask does not leak into later tests.
    ~AllLevels() { DDSLog_g_instrumentationMask = saved_; }

private:
    unsigned int saved_;
};

// ---- Data representation ------------------------------------------------------

TEST(DataRepresentation, AutoResolvesToXcdr2OnlyForAnXcdr2OnlyType) {
    // Mask 4 carries the XCDR2 bit alone. It is the one mask for which AUTO turns into XCDR2, and
    // the native encapsulation follows the same choice.
    EXPECT_EQ(DDS_DataRepresentationQosPolicy_resolve_auto(4), DDS_XCDR2_DATA_REPRESENTATION);
    EXPECT_EQ(
        DDS_DataRepresentationQosPolicy_getNativeEncapsulationWithRepresentationMask(DDS_AUTO_DATA_REPRESENTATION, 4),
        DDS_ENCAPSULATION_ID_CDR2_NATIVE);
    // These are the other values that three bits can form. 5, 6 and 7 contain the XCDR2 bit too,
    // yet resolve to XCDR, so the rule compares the whole mask with 4 instead of testing the bit.
    // Even 6, which lacks the XCDR bit, and the empty mask 0 end at XCDR.
    for (DDS_DataRepresentationMask mask : {0u, 1u, 2u, 3u, 5u, 6u, 7u}) {
        SCOPED_TRACE(mask);
        EXPECT_EQ(DDS_DataRepresentationQosPolicy_resolve_auto(mask), DDS_XCDR_DATA_REPRESENTATION);
        EXPECT_EQ(DDS_DataRepresentationQosPolicy_getNativeEncapsulationWithRepresentationMask(
                      DDS_AUTO_DATA_REPRESENTATION, mask),
                  DDS_ENCAPSULATION_ID_CDR_NATIVE);
    }
}

// Two lookups treat a refused identifier differently: resolving it falls back to AUTO, while
// asking for its encapsulation yields the invalid identifier. A caller of the second must
// therefore handle DDS_ENCAPSULATION_ID_INVALID.
TEST(DataRepresentation, IdentifiersTheTypeRefusesResolveAsAutoAndHaveNoEncapsulation) {
    qolvtest::LogCapture log;
    // Mask 5 is 4 + 1, so the XCDR2 bit is present and the identifier comes back unchanged; mask 1
    // lacks that bit and gives AUTO.
    EXPECT_EQ(DDS_DataRepresentationQosPolicy_resolve_data_representation_id(DDS_XCDR2_DATA_REPRESENTATION, 5),
              DDS_XCDR2_DATA_REPRESENTATION);
    EXPECT_EQ(DDS_DataRepresentationQosPolicy_resolve_data_representation_id(DDS_XCDR2_DATA_REPRESENTATION, 1),
              static_cast<DDS_DataRepresentationId_t>(DDS_AUTO_DATA_REPRESENTATION));
    // Here 7 is used both as identifier and as mask. The mask has its three low bits set, but none
    // of them stands for an identifier 7, so the answer is again AUTO.
    EXPECT_EQ(DDS_DataRepresentationQosPolicy_resolve_data_representation_id(7, 7),
              static_cast<DDS_DataRepresentationId_t>(DDS_AUTO_DATA_REPRESENTATION));

    // An explicit XCDR2 request is not replaced by XCDR when the type allows only mask 1; the call
    // fails with the invalid identifier and logs the reason.
    EXPECT_EQ(
        DDS_DataRepresentationQosPolicy_getNativeEncapsulationWithRepresentationMask(DDS_XCDR2_DATA_REPRESENTATION, 1),
        DDS_ENCAPSULATION_ID_INVALID);
    EXPECT_TRUE(log.contains("This type does not allow xcdr2 data representation"));
    // Without a mask there is no type to consult: XML has no native encapsulation, and AUTO maps
    // to plain CDR, as it does for mask 0 above.
    EXPECT_EQ(DDS_DataRepresentationQosPolicy_getNativeEncapsulation(DDS_XML_DATA_REPRESENTATION),
              DDS_ENCAPSULATION_ID_INVALID);
    EXPECT_EQ(DDS_DataRepresentationQosPolicy_getNativeEncapsulation(DDS_AUTO_DATA_REPRESENTATION),
              DDS_ENCAPSULATION_ID_CDR_NATIVE);

    // The topic and type names passed here turn up in the logged message, which is how a refusal
    // can be traced to its endpoint.
    EXPECT_FALSE(DDS_DataRepresentationQosPolicy_is_representation_allowed(DDS_XCDR_DATA_REPRESENTATION, 4, "T", "Foo",
                                                                           DDS_LOG_LEVEL_EXCEPTION));
    EXPECT_TRUE(log.contains("(topic: 'T', type: 'Foo')"));
    // AUTO passes even with the empty mask 0, and on this accepted path null names are allowed.
    EXPECT_TRUE(DDS_DataRepresentationQosPolicy_is_representation_allowed(DDS_AUTO_DATA_REPRESENTATION, 0, nullptr,
                                                                          nullptr, DDS_LOG_LEVEL_EXCEPTION));
}

// ---- Compression ----------------------------------------------------------------

struct CompressionCase {
    DDS_CompressionIdMask ids;
    DDS_UnsignedLong level;
    DDS_Long threshold;
    bool writer;
    bool batching;
    // Expected result of the check; message is the log text to look for, or null when the row
    // makes no claim about the log.
    bool consistent;
    const char *message;
};

TEST(Compression, ConsistencyRules) {
    // The id bits are 1 for ZLIB, 2 for BZIP2 and 4 for LZ4. 7 = 1 + 2 + 4 passes while the writer
    // flag is off, but 3 = 1 + 2 fails for a writer, which may hold one bit at most. 8 lies
    // outside the three bits. Level 10 and threshold -1 are the last accepted values before 11 and
    // -2. With batching, 4 is refused while 1 and 0 pass.
    const CompressionCase cases[] = {
        {7, 10, 8192, false, false, true, nullptr},
        {3, 10, 8192, true, false, false, "DataWriters only support one compression method."},
        {4, 10, 8192, true, false, true, nullptr},
        {8, 10, 8192, false, false, false, "does not match zlib, bzip2 or lz4"},
        {0, 11, 8192, false, false, false, "The writer compression level (11) is out of bounds"},
        {0, 10, -2, false, false, false, "threshold (-2) is not within bounds [-1, 2147483647]"},
        {0, 10, -1, false, false, true, nullptr},
        {4, 10, 8192, true, true, false, "only support compression using the ZLIB"},
        {1, 10, 8192, true, true, true, nullptr},
        {0, 10, 8192, true, true, true, nullptr},
    };
    for (const CompressionCase &c : cases) {
        // Only the id mask is traced, so the rows that share mask 0 or 4 are told apart by the
        // expected message instead.
        SCOPED_TRACE(c.ids);
        // Created inside the loop so that each row is matched against its own capture and not
        // against text logged for an earlier row.
        qolvtest::LogCapture log;
        const DDS_CompressionSettings s = {c.ids, c.level, c.threshold};
        EXPECT_EQ(DDS_CompressionSettings_is_consistentI(&s, c.writer, c.batching) != 0, c.consistent);
        if (c.message != nullptr) {
            EXPECT_TRUE(log.contains(c.message)) << c.message;
        }
    }
}

TEST(Compression, AWriterInheritingTopicIdsKeepsTheLowest) {
    // The call under test succeeds, so its message is a notice and not an exception; the mask is
    // raised first so that the notice is let through.
    AllLevels levels;
    qolvtest::LogCapture log;
    // 6 = 2 + 4 offers BZIP2 and LZ4. The writer can keep one method, and the lowest set bit wins,
    // which leaves 2, BZIP2.
    const DDS_CompressionSettings topic = {6, 10, 8192};
    DDS_CompressionSettings writer = DDS_COMPRESSION_SETTINGS_DEFAULT;
    ASSERT_EQ(DDS_CompressionSettings_copy_from_topic_qos(&writer, &topic, DDS_BOOLEAN_TRUE), &writer);
    EXPECT_EQ(writer.compression_ids, DDS_COMPRESSION_ID_BZIP2);
    EXPECT_TRUE(log.contains("\"DDS_COMPRESSION_ID_BZIP2\" will be used"));

    // The plain copy does no such reduction: the same writer now receives the full mask 6, a value
    // that the writer rule above would refuse.
    ASSERT_EQ(DDS_CompressionSettings_copy(&writer, &topic), &writer);
    EXPECT_EQ(writer.compression_ids, 6u);
}

// Saving works as a difference against the base settings: members equal to the base are left out,
// and a null base causes the mask to be written.
TEST(Compression, SaveWritesTheMaskOnlyWhenItDiffers) {
    const DDS_CompressionSettings base = {7, 10, 8192};
    // Differs from base in the level alone, 5 against 10, so the output holds the level and no
    // mask element.
    const DDS_CompressionSettings self = {7, 5, 8192};
    const std::string out = saved([&](ZUVXMLSaveContext *c) { DDS_CompressionSettings_save(&self, &base, c); });
    EXPECT_TRUE(has(out, "<writer_compression_level>5</writer_compression_level>")) << out;
    EXPECT_FALSE(has(out, "compression_ids")) << out;

    const DDS_CompressionSettings none = {0, 10, 8192};
    const std::string all = saved([&](ZUVXMLSaveContext *c) { DDS_CompressionSettings_save(&base, nullptr, c); });
    EXPECT_TRUE(has(all, "<compression_ids>ZLIB | BZIP2 | LZ4</compression_ids>")) << all;
    // An empty mask that differs from the base has to be written explicitly as MASK_NONE; leaving
    // it out would read as no change from base's mask of 7.
    const std::string empty = saved([&](ZUVXMLSaveContext *c) { DDS_CompressionSettings_save(&none, &base, c); });
    EXPECT_TRUE(has(empty, "<compression_ids>MASK_NONE</compression_ids>")) << empty;
    EXPECT_EQ(saved([&](ZUVXMLSaveContext *c) { DDS_CompressionSettings_save(&base, &base, c); }), "");
}

// ---- Reliable protocol settings --------------------------------------------------

DDS_RtpsReliableWriterProtocol_t writerProtocol() {
    DDS_RtpsReliableWriterProtocol_t p;
    // Fills the uninitialised local, so it must come before any read of p.
    DDS_RtpsReliableWriterProtocol_get_default(&p);
    return p;
}

// Each case applies one change to a fresh default, so a rejection can be attributed to that
// change. The defaults themselves have to be consistent, which the first case checks.
TEST(ReliableWriterProtocol, Rules) {
    struct Case {
        const char *what;
        std::function<void(DDS_RtpsReliableWriterProtocol_t &)> change;
        const char *message;  // null: consistent
    };
    // Watermarks of 5 and 5 fail because low must be strictly below high, whereas a fast heartbeat
    // equal to the normal period passes. An unlimited high watermark is exempt from the numeric
    // comparison, so a low of 100 is fine. Infinity is refused for heartbeat_period but accepted
    // for the virtual period, which in turn may not be zero. A minimum send window of 0 fails
    // although -5 passes.
    const Case cases[] = {
        {"default", [](auto &) {}, nullptr},
        {"low equals high", [](auto &p) { p.low_watermark = p.high_watermark = 5; },
         "inconsistent QoS policies: high_watermark and low_watermark"},
        {"unlimited high", [](auto &p) { p.high_watermark = DDS_LENGTH_UNLIMITED, p.low_watermark = 100; }, nullptr},
        {"fast equals period", [](auto &p) { p.fast_heartbeat_period = p.heartbeat_period; }, nullptr},
        {"infinite period", [](auto &p) { p.heartbeat_period = DDS_DURATION_INFINITE; },
         "inconsistent QoS policy: heartbeat_period"},
        {"virtual infinite", [](auto &p) { p.virtual_heartbeat_period = DDS_DURATION_INFINITE; }, nullptr},
        {"virtual zero", [](auto &p) { p.virtual_heartbeat_period = DDS_DURATION_ZERO; },
         "inconsistent QoS policy: virtual heartbeat_period"},
        {"min window 0", [](auto &p) { p.min_send_window_size = 0; }, "min_send_window_size"},
        {"min window -5", [](auto &p) { p.min_send_window_size = -5; }, nullptr},
        {"nack delays",
         [](auto &p) {
             // Only the minimum is raised, to one second; the maximum keeps its default, so the
             // failure is reported for the pair.
             p.min_nack_response_delay = {1, 0};
         },
         "min_nack_response_delay and max_nack_response_delay"},
        {"increase factor", [](auto &p) { p.send_window_increase_factor = 100; }, "send_window_increase_factor"},
        {"resend threshold", [](auto &p) { p.multicast_resend_threshold = 0; }, "multicast_resend_threshold"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        qolvtest::LogCapture log;
        DDS_RtpsReliableWriterProtocol_t p = writerProtocol();
        c.change(p);
        // The expected verdict is derived from message: null means consistent, so a case cannot
        // state a verdict that disagrees with its text.
        EXPECT_EQ(DDS_RtpsReliableWriterProtocol_is_consistentI(&p) != 0, c.message == nullptr);
        if (c.message != nullptr) {
            EXPECT_TRUE(log.contains(c.message)) << c.message;
        }
    }
}

// The last argument of is_equalI decides whether changeable members take part. False answers
// whether an immutable member differs; true compares the changeable ones as well, as the equals
// function does for virtual_heartbeat_period.
TEST(ReliableWriterProtocol, EqualsSeesEveryMemberWhileImmutabilitySkipsTheChangeableOnes) {
    const DDS_RtpsReliableWriterProtocol_t a = writerProtocol();
    DDS_RtpsReliableWriterProtocol_t b = a;
    b.virtual_heartbeat_period = {2, 0};
    EXPECT_FALSE(DDS_RtpsReliableWriterProtocol_equals(&a, &b));
    EXPECT_TRUE(DDS_RtpsReliableWriterProtocol_is_equalI(&a, &b, DDS_BOOLEAN_FALSE));

    AllLevels levels;
    qolvtest::LogCapture log;
    // The same pair that passed with false now fails, and the log names the member that differs.
    EXPECT_FALSE(DDS_RtpsReliableWriterProtocol_is_equalI(&a, &b, DDS_BOOLEAN_TRUE));
    EXPECT_TRUE(log.contains("equal virtual_heartbeat_period"));

    // Resets b so that heartbeat_period is the sole difference. That member is not among the
    // skipped ones, so even the comparison with false reports it.
    b = a;
    b.heartbeat_period = {1, 0};
    EXPECT_FALSE(DDS_RtpsReliableWriterProtocol_is_equalI(&a, &b, DDS_BOOLEAN_FALSE));
}

TEST(ReliableReaderProtocol, RulesAndTheOptionalMaxDelay) {
    DDS_RtpsReliableReaderProtocol_t p;
    DDS_RtpsReliableReaderProtocol_get_default(&p);
    EXPECT_TRUE(DDS_RtpsReliableReaderProtocol_is_consistentI(&p));
    {
        // The inner block limits this capture to the two rejected variants.
        qolvtest::LogCapture log;
        DDS_RtpsReliableReaderProtocol_t q = p;
        q.nack_period = DDS_DURATION_ZERO;
        EXPECT_FALSE(DDS_RtpsReliableReaderProtocol_is_consistentI(&q));
        EXPECT_TRUE(log.contains("nack_period"));
        // Restores the defaults first; otherwise the zero nack_period would still cause the
        // rejection and app_ack_period would go untested.
        q = p;
        q.app_ack_period = DDS_DURATION_ZERO;
        EXPECT_FALSE(DDS_RtpsReliableReaderProtocol_is_consistentI(&q));
    }
    DDS_RtpsReliableReaderProtocol_t q = p;
    // A changed maximum delay is a difference for equals, but equalI passes over it when both of
    // its flags are false.
    q.max_heartbeat_response_delay = {1, 0};
    EXPECT_FALSE(DDS_RtpsReliableReaderProtocol_equals(&p, &q));
    EXPECT_TRUE(DDS_RtpsReliableReaderProtocol_equalI(&p, &q, DDS_BOOLEAN_FALSE, DDS_BOOLEAN_FALSE));
}

// ---- Reader resource limits ------------------------------------------------------

using ReaderLimits = DDS_DataReaderResourceLimitsQosPolicy;

struct ReaderLimitsCase {
    // Used for the failure trace and nothing else; the function under test never sees this number.
    int rule;
    std::function<void(ReaderLimits &)> change;
    const char *message;  // null: the rule lets the value pass
};

// A case has to satisfy the other rules it touches, or a different message would be logged. That
// is why some cases set several members while most change one and rely on the defaults for the
// rest.
TEST(ReaderResourceLimits, EveryNumberedRule) {
    // Several cases sit one step past an upper limit, such as 1025, 65537 or 33. Others are valid
    // alone but clash with a default: max_infos of 0 breaks its own range, while 16 falls below
    // the default initial_infos. The text for rule 5 ends in a newline to pin the reported name
    // max_info, which is shorter than the member's name.
    const ReaderLimitsCase cases[] = {
        {1, [](ReaderLimits &l) { l.max_remote_writers = 0; }, "policy: max_remote_writers"},
        {2, [](ReaderLimits &l) { l.max_remote_writers_per_instance = 1025; },
         "policy: max_remote_writers_per_instance"},
        {3,
         [](ReaderLimits &l) {
             // 11 writers per instance exceed the total of 10. The initial count of 2 stays below
             // that total, so the initial-against-maximum pair of rule 6 cannot be what fails.
             l.max_remote_writers = 10, l.max_remote_writers_per_instance = 11, l.initial_remote_writers = 2;
         },
         "max_remote_writers_per_instance and max_remote_writers"},
        {4, [](ReaderLimits &l) { l.max_samples_per_remote_writer = 5000001; }, "max_samples_per_remote_writer"},
        {5, [](ReaderLimits &l) { l.max_infos = 0; }, "policy: max_info\n"},
        {6, [](ReaderLimits &l) { l.max_remote_writers = 1; }, "initial_remote_writers and max_remote_writers"},
        {7, [](ReaderLimits &l) { l.max_remote_writers_per_instance = 1; },
         "initial_remote_writers_per_instance and max_remote_writers_per_instance"},
        {8, [](ReaderLimits &l) { l.max_infos = 16; }, "initial_infos and max_infos"},
        {9, [](ReaderLimits &l) { l.max_outstanding_reads = 65537; }, "policy: max_outstanding_reads"},
        {10, [](ReaderLimits &l) { l.max_outstanding_reads = 1; },
         "initial_outstanding_reads and max_outstanding_reads"},
        {11, [](ReaderLimits &l) { l.max_samples_per_read = 0; }, "max_samples_per_read"},
        {12, [](ReaderLimits &l) { l.max_fragmented_samples = 1000001; }, "policy: max_fragmented_samples"},
        {13, [](ReaderLimits &l) { l.initial_fragmented_samples = 1025; },
         "initial_fragmented_samples and max_fragmented_samples"},
        {14, [](ReaderLimits &l) { l.max_fragmented_samples_per_remote_writer = 1025; },
         "max_fragmented_samples_per_remote_writer and max_fragmented_samples"},
        {15, [](ReaderLimits &l) { l.max_fragments_per_sample = 0; }, "max_fragments_per_sample"},
        {16, [](ReaderLimits &l) { l.max_total_instances = -3; }, "max_total_instances"},
        {17, [](ReaderLimits &l) { l.max_remote_virtual_writers = 0; }, "policy: max_remote_virtual_writers"},
        {18, [](ReaderLimits &l) { l.initial_remote_virtual_writers = 0; }, "initial_remote_virtual_writers"},
        {19, [](ReaderLimits &l) { l.max_remote_virtual_writers_per_instance = 1025; },
         "policy: max_remote_virtual_writers_per_instance"},
        {20, [](ReaderLimits &l) { l.max_remote_virtual_writers_per_instance = 1; },
         "initial_remote_virtual_writers_per_instance and max_remote_virtual_writers_per_instance"},
        {21, [](ReaderLimits &l) { l.max_remote_virtual_writers = 2, l.max_remote_virtual_writers_per_instance = 3; },
         "max_remote_virtual_writers_per_instance and max_remote_virtual_writers"},
        {22, [](ReaderLimits &l) { l.max_query_condition_filters = 33; }, "max_query_condition_filters"},
        {23,
         [](ReaderLimits &l) {
             // All three values are 2, and equal values satisfy the pair rules 3 and 6. What
             // remains is the untouched per-sample default, which is larger than 2 and triggers
             // the expected message.
             l.max_remote_writers = 2, l.initial_remote_writers = 2, l.max_remote_writers_per_instance = 2;
         },
         "max_remote_writers_per_sample and max_remote_writers"},
        {24, [](ReaderLimits &l) { l.max_app_ack_response_length = 32769; }, "max_app_ack_response_length"},
        {25, [](ReaderLimits &l) { l.max_topic_queries = 0; }, "policy: max_topic_queries"},
        {26, [](ReaderLimits &l) { l.initial_topic_queries = 2, l.max_topic_queries = 1; },
         "initial_topic_queries and max_topic_queries"},
        {27,
         [](ReaderLimits &l) {
             // The initial count of 4 is above the maximum count of 2, so the allocation settings
             // contradict themselves.
             l.shmem_ref_transfer_mode_attached_segment_allocation = {4, 2, 1};
         },
         "shmem_ref_transfer_mode_attached_segment_allocation"},
        // The replacement settings accept every value of their kinds.
        {28,
         [](ReaderLimits &l) {
             l.instance_replacement.alive_instance_removal = static_cast<DDS_DataReaderInstanceRemovalKind>(9);
         },
         nullptr},
        {29, [](ReaderLimits &l) { l.autopurge_remote_not_alive_writer_delay = DDS_DURATION_ZERO; },
         "is less than or equal to zero"},
    };
    for (const ReaderLimitsCase &c : cases) {
        SCOPED_TRACE(c.rule);
        qolvtest::LogCapture log;
        ReaderLimits l;
        // Fills l again in each pass, before the change is applied, so no case inherits values
        // from the one before.
        DDS_DataReaderResourceLimitsQosPolicy_get_default(&l);
        c.change(l);
        EXPECT_EQ(DDS_DataReaderResourceLimitsQosPolicy_is_consistentI(&l, DDS_BOOLEAN_TRUE) != 0,
                  c.message == nullptr);
        if (c.message != nullptr) {
            EXPECT_TRUE(log.contains(c.message)) << c.message;
        } else {
            // A value that passes must also leave no message. The instrumentation mask is not
            // raised in this test, so this covers just the levels enabled at the time.
            EXPECT_EQ(log.size(), 0u);
        }
    }
}

TEST(ReaderResourceLimits, AcceptedEdges) {
    // With the mask raised, the later check for an empty log also covers warnings, which makes it
    // stricter than the one in the numbered rules.
    AllLevels levels;
    qolvtest::LogCapture log;
    ReaderLimits l;
    DDS_DataReaderResourceLimitsQosPolicy_get_default(&l);
    EXPECT_TRUE(DDS_DataReaderResourceLimitsQosPolicy_is_consistentI(&l, DDS_BOOLEAN_FALSE));
    l.max_remote_writers = 10;
    // The AUTO constant is a permitted special value for this limit, unlike the -3 refused under
    // rule 16.
    l.max_total_instances = DDS_LENGTH_AUTO;
    EXPECT_TRUE(DDS_DataReaderResourceLimitsQosPolicy_is_consistentI(&l, DDS_BOOLEAN_TRUE));
    // Has to stay ahead of the delay change below, which adds a warning to this same capture.
    EXPECT_EQ(log.size(), 0u);

    // A delay without instance-state consistency only has no effect.
    l.autopurge_remote_not_alive_writer_delay = {10, 0};
    // A positive delay is accepted with a warning, in contrast to the zero delay that rule 29
    // rejects.
    EXPECT_TRUE(DDS_DataReaderResourceLimitsQosPolicy_is_consistentI(&l, DDS_BOOLEAN_FALSE));
    EXPECT_TRUE(log.contains("will have no effect"));

    ReaderLimits other = l;
    EXPECT_TRUE(DDS_DataReaderResourceLimitsQosPolicy_equals(&l, &other));
    // The copy was equal until this one member changed, so the failed comparison proves that
    // equals looks at the virtual writer delay too. A null second argument simply compares as
    // unequal.
    other.autopurge_remote_virtual_writer_delay = {1, 0};
    EXPECT_FALSE(DDS_DataReaderResourceLimitsQosPolicy_equals(&l, &other));
    EXPECT_FALSE(DDS_DataReaderResourceLimitsQosPolicy_equals(&l, nullptr));
}

}  // namespace
