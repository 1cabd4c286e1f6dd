// The data representation policy, type consistency, batch and topic-query
// dispatch.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "qolvcore/pres_qos_extension.h"
#include "qos_test_support.h"
#include "test_support.h"

using qostest::has;
using qostest::saved;

namespace {

// Checks how representation lists, type consistency, padding kinds, batching and topic-query
// dispatch are validated, and for some of them how they convert to the core form and save to XML.
// A small owner type builds each representation list from ids and finalizes it when it leaves
// scope, so tests pass its inner policy by address and do not release it themselves. Results are
// read from return codes, the core struct, captured log text or fragments of the saved XML.
struct Representation {
    DDS_DataRepresentationQosPolicy p;
    explicit Representation(std::initializer_list<int> ids) {
        DDS_DataRepresentationQosPolicy_initialize(&p);
        const auto n = static_cast<DDS_Long>(ids.size());
        // The sequence gets its length first because the loop writes through references to
        // elements that must already exist. An empty list gives length 0 and the loop does not
        // run.
        DDS_DataRepresentationIdSeq_ensure_length(&p.value, n, n);
        DDS_Long i = 0;
        for (auto id : ids) {
            *DDS_DataRepresentationIdSeq_get_reference(&p.value, i++) = static_cast<DDS_DataRepresentationId_t>(id);
        }
    }
    // For the temporaries handed to topicCheck below, this runs at the end of the full expression,
    // after the check has returned.
    ~Representation() { DDS_DataRepresentationQosPolicy_finalize(&p); }
};

TEST(DataRepresentationPolicy, TopicConsistency) {
    qolvtest::LogCapture log;
    // Fixes every argument except the policy, so the results below differ only because of the ids
    // in the list.
    const auto topicCheck = [](const Representation &r) {
        return DDS_DataRepresentationQosPolicy_is_consistentI(&r.p, nullptr, nullptr, 5, DDS_BOOLEAN_FALSE,
                                                              DDS_BOOLEAN_FALSE, DDS_BOOLEAN_FALSE) != 0;
    };
    EXPECT_FALSE(topicCheck(Representation({DDS_XML_DATA_REPRESENTATION})));
    EXPECT_TRUE(log.contains("The XML data representation is currently not supported."));
    EXPECT_TRUE(topicCheck(Representation({DDS_AUTO_DATA_REPRESENTATION})));
    // An empty list is as acceptable as an explicit AUTO.
    EXPECT_TRUE(topicCheck(Representation({})));

    // A flat-data type refuses what it does not allow; others only warn.
    Representation xcdr({DDS_XCDR_DATA_REPRESENTATION});
    EXPECT_TRUE(DDS_DataRepresentationQosPolicy_is_consistentI(&xcdr.p, "T", "Foo", 4, DDS_BOOLEAN_FALSE,
                                                               DDS_BOOLEAN_FALSE, DDS_BOOLEAN_FALSE));
    // Same call with only the last flag turned on. Mask 4 has just bit 2 set, which covers XCDR2
    // (id 2) but not XCDR (id 0); the flag turns that mismatch from accepted to refused.
    EXPECT_FALSE(DDS_DataRepresentationQosPolicy_is_consistentI(&xcdr.p, "T", "Foo", 4, DDS_BOOLEAN_FALSE,
                                                                DDS_BOOLEAN_FALSE, DDS_BOOLEAN_TRUE));

    Representation writer({DDS_AUTO_DATA_REPRESENTATION});
    // 3 is binary 011, so two compression ids are set at once. With the first flag on, the check
    // refuses this and names the compression settings rather than the representation list.
    writer.p.compression_settings.compression_ids = 3;
    EXPECT_FALSE(DDS_DataRepresentationQosPolicy_is_consistentI(&writer.p, nullptr, nullptr, 5, DDS_BOOLEAN_TRUE,
                                                                DDS_BOOLEAN_FALSE, DDS_BOOLEAN_FALSE));
    EXPECT_TRUE(log.contains("inconsistent compression_settings"));
}

TEST(DataRepresentationPolicy, CoreConversionHoldsAtMostFourResolvedIds) {
    qolvtest::LogCapture log;
    PRESDataRepresentationQosPolicy core{};
    // The limit counts entries, not distinct ids: only 0 and 2 occur here, yet five entries are
    // one too many.
    Representation five({0, 0, 2, 2, 0});
    EXPECT_EQ(DDS_DataRepresentationQosPolicy_to_presentation_qos(&five.p, &core, 5), DDS_RETCODE_ERROR);
    EXPECT_TRUE(log.contains("Maximum number of data representations currently supported are 4"));

    Representation four({DDS_AUTO_DATA_REPRESENTATION, DDS_XCDR2_DATA_REPRESENTATION, DDS_XCDR_DATA_REPRESENTATION,
                         DDS_XCDR2_DATA_REPRESENTATION});
    ASSERT_EQ(DDS_DataRepresentationQosPolicy_to_presentation_qos(&four.p, &core, 4), DDS_RETCODE_OK);
    // An id that the mask does not allow is replaced where it stands, not dropped, so four ids in
    // still give a length of 4.
    EXPECT_EQ(core.length, 4);
    EXPECT_EQ(core.value[0], -1);  // AUTO stays AUTO in the core
    EXPECT_EQ(core.value[1], 2);
    EXPECT_EQ(core.value[2], -1);  // XCDR is not allowed by mask 4

    // Starts empty, so the conversion has to grow the list to the four core entries.
    Representation back({});
    ASSERT_EQ(DDS_DataRepresentationQosPolicy_from_presentation_qos(&back.p, &core), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DataRepresentationIdSeq_get_length(&back.p.value), 4);
    EXPECT_TRUE(DDS_DataRepresentationQosPolicy_contains(&back.p, DDS_XCDR2_DATA_REPRESENTATION));
    // XCDR became -1 on the way into the core, so the way back cannot restore it. The round trip
    // keeps the resolved ids, not the requested ones.
    EXPECT_FALSE(DDS_DataRepresentationQosPolicy_contains(&back.p, DDS_XCDR_DATA_REPRESENTATION));
}

TEST(DataRepresentationPolicy, DefaultsCopyAndSave) {
    // Declared before the policies, so it is destroyed after them, once their destructors have
    // finalized the lists.
    qolvtest::HeapCheck heap;
    Representation reader({}), writer({});
    ASSERT_TRUE(DDS_DataRepresentationQosPolicy_get_reader_default(&reader.p));
    ASSERT_TRUE(DDS_DataRepresentationQosPolicy_get_writer_default(&writer.p));
    // 7 sets the three low bits, which the save below prints as three names joined by " | ".
    EXPECT_EQ(reader.p.compression_settings.compression_ids, 7u);
    EXPECT_EQ(writer.p.compression_settings.compression_ids, 0u);
    EXPECT_TRUE(DDS_DataRepresentationQosPolicy_contains(&reader.p, DDS_AUTO_DATA_REPRESENTATION));

    // The writer defaults serve as the base. The compression ids differ (7 against 0) and are
    // written, while the representation lists match and are left out.
    const std::string out =
        saved([&](ZUVXMLSaveContext *c) { DDS_DataRepresentationQosPolicy_save(&reader.p, &writer.p, c); });
    EXPECT_TRUE(has(out, "<compression_ids>ZLIB | BZIP2 | LZ4</compression_ids>")) << out;
    EXPECT_FALSE(has(out, "<value>")) << out;
    const std::string all =
        saved([&](ZUVXMLSaveContext *c) { DDS_DataRepresentationQosPolicy_save(&reader.p, nullptr, c); });
    // Without a base the list is written as well, and AUTO appears as the number -1 instead of a
    // name.
    EXPECT_TRUE(has(all, "<element>-1</element>")) << all;

    // A successful copy returns its destination. Before it the two policies differ in their
    // compression ids, so the equality that follows depends on the copy.
    ASSERT_EQ(DDS_DataRepresentationQosPolicy_copy(&writer.p, &reader.p), &writer.p);
    EXPECT_TRUE(DDS_DataRepresentationQosPolicy_equals(&writer.p, &reader.p));
}

TEST(TypeConsistency, AutoFollowsTheFlagAndBooleansAlwaysConvert) {
    DDS_TypeConsistencyEnforcementQosPolicy p;
    DDS_TypeConsistencyEnforcementQosPolicy_get_default(&p);
    PRESTypeConsistencyEnforcementQosPolicy core{};
    ASSERT_EQ(DDS_TypeConsistencyEnforcementQosPolicy_to_presentation_qos_policy(&p, &core, DDS_BOOLEAN_FALSE),
              DDS_RETCODE_OK);
    EXPECT_EQ(core.kind, PRES_ALLOW_TYPE_COERCION);
    // The policy is the same as in the call above; only the last argument has changed, so that
    // flag alone decides how the default kind resolves.
    ASSERT_EQ(DDS_TypeConsistencyEnforcementQosPolicy_to_presentation_qos_policy(&p, &core, DDS_BOOLEAN_TRUE),
              DDS_RETCODE_OK);
    EXPECT_EQ(core.kind, PRES_DISALLOW_TYPE_COERCION);

    qolvtest::LogCapture log;
    p.kind = static_cast<DDS_TypeConsistencyKind>(3);
    p.ignore_member_names = DDS_BOOLEAN_TRUE;
    EXPECT_FALSE(DDS_TypeConsistencyEnforcementQosPolicy_is_consistentI(&p));
    EXPECT_EQ(DDS_TypeConsistencyEnforcementQosPolicy_to_presentation_qos_policy(&p, &core, DDS_BOOLEAN_TRUE),
              DDS_RETCODE_BAD_PARAMETER);
    // The conversion reports the bad kind but still copies this member, so a failure does not mean
    // that the core struct was left untouched.
    EXPECT_EQ(core.ignoreMemberNames, 1);
    int error = 0;
    // The save has no return value to test here; the helper reads the context's error before
    // finalizing it and hands it out through the pointer.
    saved([&](ZUVXMLSaveContext *c) { DDS_TypeConsistencyEnforcementQosPolicy_save(&p, nullptr, c); }, &error);
    EXPECT_NE(error, 0);
}

TEST(TypeSupport, PaddingKindsKeepTheirPrefixAndUnknownKindsFail) {
    DDS_TypeSupportQosPolicy base;
    DDS_TypeSupportQosPolicy_get_default(&base);
    DDS_TypeSupportQosPolicy p = base;
    p.cdr_padding_kind = DDS_ZERO_CDR_PADDING;
    // This kind is saved with its DDS_ prefix, unlike the reliability and history kinds, which are
    // written without it.
    const std::string out = saved([&](ZUVXMLSaveContext *c) { DDS_TypeSupportQosPolicy_save(&p, &base, c); });
    EXPECT_TRUE(has(out, "<cdr_padding_kind>DDS_ZERO_CDR_PADDING</cdr_padding_kind>")) << out;
    EXPECT_FALSE(has(out, "plugin_data")) << out;

    qolvtest::LogCapture log;
    // 9 is a marker. It must survive the failed conversion, which shows that the output is not
    // written for an unknown kind.
    DDS_Long core = 9;
    p.cdr_padding_kind = static_cast<DDS_CdrPaddingKind>(3);
    EXPECT_EQ(DDS_TypeSupportQosPolicy_to_presentation_padding_kind(&p, &core), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(core, 9);
    EXPECT_TRUE(log.contains("cdr_padding_kind (unknown kind)"));
    // The core value 1 maps to the not-set kind and replaces the invalid 3 still held in p.
    EXPECT_EQ(DDS_TypeSupportQosPolicy_from_presentation_padding_kind(&p, 1), DDS_RETCODE_OK);
    EXPECT_EQ(p.cdr_padding_kind, DDS_NOT_SET_CDR_PADDING);
}

TEST(Batch, RulesApplyOnlyWhenEnabled) {
    qolvtest::LogCapture log;
    DDS_BatchQosPolicy b;
    DDS_BatchQosPolicy_get_default(&b);
    // 7 is just under the bound, since 8 is accepted further down. It passes here only because
    // batching is still disabled.
    b.max_meta_data_bytes = 7;
    EXPECT_TRUE(DDS_BatchQosPolicy_is_consistentI(&b));
    b.enable = DDS_BOOLEAN_TRUE;
    EXPECT_FALSE(DDS_BatchQosPolicy_is_consistentI(&b));
    EXPECT_TRUE(log.contains("inconsistent QoS policy: max_meta_data_bytes"));
    b.max_meta_data_bytes = 8;
    EXPECT_TRUE(DDS_BatchQosPolicy_is_consistentI(&b));
    // The message names max_samples too, which still holds its default. The two limits are judged
    // together, so changing one can call for a change to the other.
    b.max_data_bytes = DDS_LENGTH_UNLIMITED;
    EXPECT_FALSE(DDS_BatchQosPolicy_is_consistentI(&b));
    EXPECT_TRUE(log.contains("max_data_bytes and max_samples"));
}

TEST(TopicQueryDispatch, Rules) {
    qolvtest::LogCapture log;
    DDS_TopicQueryDispatchQosPolicy p;
    DDS_TopicQueryDispatchQosPolicy_initialize(&p);
    // While the policy is disabled these arguments pass; the same TRUE is refused once it is
    // enabled.
    EXPECT_TRUE(DDS_TopicQueryDispatchQosPolicy_is_consistentI(&p, DDS_BOOLEAN_TRUE, 0));
    p.enable = DDS_BOOLEAN_TRUE;
    EXPECT_FALSE(DDS_TopicQueryDispatchQosPolicy_is_consistentI(&p, DDS_BOOLEAN_TRUE, 3));
    EXPECT_TRUE(log.contains("Both policies currently not supported together"));
    // With the conflicting flag off, the last argument decides: 1 is refused and 3 is accepted.
    EXPECT_FALSE(DDS_TopicQueryDispatchQosPolicy_is_consistentI(&p, DDS_BOOLEAN_FALSE, 1));
    EXPECT_TRUE(DDS_TopicQueryDispatchQosPolicy_is_consistentI(&p, DDS_BOOLEAN_FALSE, 3));
    // Zero is still a valid period; the refusal starts below it, as the -1 seconds that follow
    // show.
    p.publication_period = DDS_DURATION_ZERO;
    EXPECT_TRUE(DDS_TopicQueryDispatchQosPolicy_is_consistentI(&p, DDS_BOOLEAN_FALSE, 3));
    p.publication_period = {-1, 0};
    EXPECT_FALSE(DDS_TopicQueryDispatchQosPolicy_is_consistentI(&p, DDS_BOOLEAN_FALSE, 3));

    DDS_TopicQueryDispatchQosPolicy copy = p;
    // A null source still returns the destination, so the return value does not reveal that there
    // was nothing to copy. Equality, in contrast, treats two nulls as unequal.
    EXPECT_EQ(DDS_TopicQueryDispatchQosPolicy_copy(&copy, nullptr), &copy);
    EXPECT_FALSE(DDS_TopicQueryDispatchQosPolicy_equals(nullptr, nullptr));
}

}  // namespace
