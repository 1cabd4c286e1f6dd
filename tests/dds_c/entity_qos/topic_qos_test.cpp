// The topic QoS record: initial value and defaults, equality, copy,
// consistency, the core's topic property, save and text.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "entity_qos_support.h"
#include "qolvcore/pres_endpoint_property.h"
#include "test_support.h"

using namespace entityqos;

namespace {

// Drives the DDS_TopicQos functions on records built inside the test, without a participant, so
// results depend on the record and the arguments alone. Tests mostly start from the initial value,
// which equals DDS_TOPIC_QOS_DEFAULT, change a few members and look for the effect in a return
// value, a property, a text or the log. The two text helpers both go through rendered and differ
// in the base the record is compared with. Where a HeapCheck is used it is declared first, so it
// is destroyed last, after the records and properties of the test.
std::string toString(const DDS_TopicQos &q) {
    return rendered([&](char *b, DDS_UnsignedLong *s) { return DDS_TopicQos_to_string(&q, b, s); });
}

// Passing DDS_TOPIC_QOS_PRINT_ALL as the base writes members even when they equal the initial
// value, which toString leaves out. The format is the caller's, so private members can be switched
// on.
std::string printAll(const DDS_TopicQos &q, const DDS_QosPrintFormat &format) {
    return rendered([&](char *b, DDS_UnsignedLong *s) {
        return DDS_TopicQos_to_string_w_params(&q, b, s, DDS_TOPIC_QOS_PRINT_ALL, &format);
    });
}

// Octets count up from 1, so a length of 5 gives 1 to 5. At the short lengths used here none is
// zero, which sets the data apart from zeroed memory.
void setOctets(DDS_OctetSeq *seq, DDS_Long length) {
    ASSERT_TRUE(DDS_OctetSeq_ensure_length(seq, length, length));
    for (DDS_Long i = 0; i < length; ++i) *DDS_OctetSeq_get_reference(seq, i) = static_cast<DDS_Octet>(i + 1);
}

TEST(TopicQos, InitialValueAndDefaults) {
    qolvtest::HeapCheck heap;
    TopicQos qos;
    EXPECT_TRUE(DDS_TopicQos_equals(&qos.q, &DDS_TOPIC_QOS_DEFAULT));
    EXPECT_EQ(qos.q.reliability.kind, DDS_BEST_EFFORT_RELIABILITY_QOS);
    // 100000000 nanoseconds is a tenth of a second.
    EXPECT_EQ(qos.q.reliability.max_blocking_time.nanosec, 100000000u);
    EXPECT_EQ(qos.q.history.depth, 1);
    EXPECT_EQ(qos.q.resource_limits.max_samples, DDS_LENGTH_UNLIMITED);
    EXPECT_EQ(DDS_DataRepresentationIdSeq_get_length(&qos.q.representation.value), 0);
    // Compared by address: the function must return this very object, and an equal copy would not
    // do.
    EXPECT_EQ(DDS_TopicQos_get_print_all_sentinelI(), &DDS_TOPIC_QOS_DEFAULT);

    // The default releases owned octets and takes the single automatic
    // representation.
    setOctets(&qos.q.topic_data.value, 8);
    ASSERT_EQ(DDS_TopicQos_get_defaultI(&qos.q), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_OctetSeq_get_length(&qos.q.topic_data.value), 0);
    ASSERT_EQ(DDS_DataRepresentationIdSeq_get_length(&qos.q.representation.value), 1);
    EXPECT_EQ(DDS_DataRepresentationIdSeq_get(&qos.q.representation.value, 0), DDS_AUTO_DATA_REPRESENTATION);
    // The default now holds one representation while the initial value holds an empty list, so the
    // two differ. The false argument keeps the comparison from logging that.
    EXPECT_FALSE(DDS_TopicQos_equals_w_params(&qos.q, &DDS_TOPIC_QOS_DEFAULT, DDS_BOOLEAN_FALSE));

    qolvtest::LogCapture log;
    // A null record is refused with an error code, and the message names the argument.
    EXPECT_EQ(DDS_TopicQos_initialize(nullptr), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDS_TopicQos_finalize(nullptr), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("Bad parameter: self"));
}

TEST(TopicQos, EqualityReportsTheFirstDifferingPolicy) {
    // Two null pointers count as equal, while a record never equals null.
    EXPECT_TRUE(DDS_TopicQos_equals(nullptr, nullptr));
    TopicQos base;
    EXPECT_FALSE(DDS_TopicQos_equals(&base.q, nullptr));
    // The label is the policy name as the message spells it. Some carry the DDS_ prefix and some
    // do not, so it has to follow the logged text.
    struct Case {
        const char *label;
        std::function<void(DDS_TopicQos &)> change;
    };
    // A case changes a single policy, so the first difference found is bound to be the one under
    // test.
    const Case cases[] = {
        {"DDS_DeadlineQosPolicy",
         [](auto &q) {
             q.deadline.period = {5, 0};
         }},
        {"DestinationOrderQosPolicy",
         [](auto &q) { q.destination_order.kind = DDS_BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS; }},
        {"DDS_LifespanQosPolicy",
         [](auto &q) {
             q.lifespan.duration = {1, 0};
         }},
        {"TopicProtocolQosPolicy", [](auto &q) { q.protocol.vendor_specific_entity = DDS_BOOLEAN_TRUE; }},
        {"TopicDataQosPolicy", [](auto &q) { setOctets(&q.topic_data.value, 2); }},
        {"DDS_DataRepresentationQosPolicy",
         [](auto &q) { DDS_DataRepresentationQosPolicy_setOneElement(&q.representation, 2); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // A new record for each case; a change left from an earlier one could be reported first
        // and hide the current one.
        TopicQos qos;
        c.change(qos.q);
        qolvtest::LogCapture log;
        EXPECT_FALSE(DDS_TopicQos_equals(&qos.q, &base.q));
        EXPECT_TRUE(log.contains(std::string("DDS_TopicQos_equals_w_params: ") + c.label + " unequal"));
        // Emptied so that the size of 0 speaks only for the second comparison, which is told not
        // to report.
        log.clear();
        EXPECT_FALSE(DDS_TopicQos_equals_w_params(&qos.q, &base.q, DDS_BOOLEAN_FALSE));
        EXPECT_EQ(log.size(), 0u);
    }
}

TEST(TopicQos, CopyIsDeepAndAFailureKeepsWhatWasCopied) {
    qolvtest::HeapCheck heap;
    TopicQos in;
    // Also serves the failure case below, where this value shows how far the copy got.
    in.q.history = {DDS_KEEP_ALL_HISTORY_QOS, 1};
    setOctets(&in.q.topic_data.value, 16);
    DDS_DataRepresentationQosPolicy_setOneElement(&in.q.representation, DDS_XCDR2_DATA_REPRESENTATION);
    {
        TopicQos out;
        ASSERT_EQ(DDS_TopicQos_copy(&out.q, &in.q), DDS_RETCODE_OK);
        EXPECT_TRUE(DDS_TopicQos_equals(&out.q, &in.q));
        // Equal content in different buffers proves the copy is deep. With a shared buffer, both
        // records would later release the same memory.
        EXPECT_NE(DDS_OctetSeq_get_contiguous_buffer(&out.q.topic_data.value),
                  DDS_OctetSeq_get_contiguous_buffer(&in.q.topic_data.value));
    }
    // An untouched record has no room yet for the 16 octets, so copying them must allocate and the
    // injected failure has something to hit.
    TopicQos out;
    qolvtest::LogCapture log;
    {
        // The scope confines the failure to this one copy, so later checks and the clean-up
        // allocate normally.
        qolvtest::FailAllocation fail(1, true);
        EXPECT_EQ(DDS_TopicQos_copy(&out.q, &in.q), DDS_RETCODE_ERROR);
    }
    EXPECT_TRUE(log.contains("Failed to copy topic_data"));
    // History is copied before topic_data, so it already has the new value when the copy fails.
    // Nothing is rolled back, and a caller cannot rely on the old content of the output after an
    // error.
    EXPECT_EQ(out.q.history.kind, DDS_KEEP_ALL_HISTORY_QOS);
    EXPECT_EQ(DDS_TopicQos_copy(nullptr, &in.q), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("Bad parameter: out"));
}

TEST(TopicQos, ConsistencyRules) {
    struct Case {
        const char *name;
        std::function<void(DDS_TopicQos &)> change;
        const char *message;  // null: consistent
    };
    const Case cases[] = {
        {"initial", [](auto &) {}, nullptr},
        {"deadline",
         [](auto &q) {
             q.deadline.period = {-1, 0};
         },
         "inconsistent QoS policy: deadline"},
        {"liveliness", [](auto &q) { q.liveliness.assertions_per_lease_duration = 1; },
         "inconsistent QoS policy: liveliness"},
        {"history", [](auto &q) { q.history.depth = 0; }, "inconsistent QoS policy: history"},
        {"depth above the per-instance limit",
         [](auto &q) {
             // A depth of 5 cannot fit in 2 samples per instance. The conflict lies between two
             // policies, so the expected message names the limit exceeded.
             q.history.depth = 5;
             q.resource_limits.max_samples_per_instance = 2;
         },
         "exceeds DDS_ResourceLimitsQosPolicy max_samples_per_instance"},
        {"resource_limits", [](auto &q) { q.resource_limits.initial_instances = 0; },
         "inconsistent QoS policy: resource_limits"},
        {"lifespan",
         [](auto &q) {
             q.lifespan.duration = {-3, 0};
         },
         "inconsistent QoS policy: lifespan"},
        // Not checked on a topic.
        {"ownership", [](auto &q) { q.ownership.kind = DDS_EXCLUSIVE_OWNERSHIP_QOS; }, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TopicQos qos;
        c.change(qos.q);
        qolvtest::LogCapture log;
        // A case without a message must pass and one with a message must fail. The null
        // participant leaves only the rules within the record itself.
        EXPECT_EQ(DDS_TopicQos_is_consistentI(&qos.q, nullptr), c.message == nullptr);
        if (c.message != nullptr) {
            EXPECT_TRUE(log.contains(c.message));
        }
    }
}

TEST(TopicQos, AnInconsistentRepresentationIsReportedAsAWarning) {
    TopicQos qos;
    DDS_DataRepresentationQosPolicy_setOneElement(&qos.q.representation, DDS_XML_DATA_REPRESENTATION);
    // Warnings are enabled beside exceptions, because the message looked for here is logged at
    // warning level.
    LogMasks masks(DDS_LOG_LEVEL_EXCEPTION | DDS_LOG_LEVEL_WARN, DDS_SUBMODULE_MASK_ALL);
    qolvtest::LogCapture log;
    EXPECT_FALSE(DDS_TopicQos_is_consistentI(&qos.q, nullptr));
    bool found = false;
    // The messages are searched one by one, because the level of the matching one is needed as
    // well as its text.
    for (const auto &m : log.messages()) {
        if (m.text.find("inconsistent QoS policy: representation") != std::string::npos) {
            found = true;
            EXPECT_EQ(m.level, static_cast<unsigned>(DDS_LOG_LEVEL_WARN));
        }
    }
    // Without this the test would pass when the message is missing, as no level would have been
    // compared.
    EXPECT_TRUE(found);
}

TEST(TopicQos, CoreTopicPropertyRoundTrip) {
    qolvtest::HeapCheck heap;
    TopicQos in;
    // Members are moved away from their initial values, so one that is lost on the way to the core
    // or back makes the final comparison fail.
    in.q.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
    in.q.durability_service.history_depth = 7;
    in.q.deadline.period = {2, 500000000};
    in.q.latency_budget.duration = {0, 1000};
    in.q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    in.q.history = {DDS_KEEP_LAST_HISTORY_QOS, 4};
    in.q.resource_limits.max_samples = 40;
    in.q.transport_priority.value = 3;
    in.q.lifespan.duration = {9, 0};
    in.q.ownership.kind = DDS_EXCLUSIVE_OWNERSHIP_QOS;
    setOctets(&in.q.topic_data.value, 5);
    DDS_DataRepresentationQosPolicy_setOneElement(&in.q.representation, DDS_XCDR2_DATA_REPRESENTATION);

    // The property will point into the input record, so that record must stay alive and keep its
    // octets in place for as long as the property is read.
    PRESTopicProperty property{};
    ASSERT_EQ(DDS_TopicQos_to_presentation_qos(&in.q, DDS_BOOLEAN_TRUE, &property), DDS_RETCODE_OK);
    // The flag comes from the true argument, as the record's own protocol is left at its initial
    // value. The output must still equal the input, protocol included, so the way back does not
    // carry the flag into the record.
    EXPECT_EQ(property.vendorSpecificEntity, 1);
    EXPECT_EQ(property.history.depth, 4);
    EXPECT_EQ(property.transportPriority, 3);
    EXPECT_EQ(property.deadline.sec, 2);
    // The core's topic data borrows the record's octets.
    EXPECT_EQ(property.topicData.pointer, DDS_OctetSeq_get_contiguous_buffer(&in.q.topic_data.value));
    EXPECT_EQ(property.topicData.length, 5u);

    TopicQos out;
    ASSERT_EQ(DDS_TopicQos_from_presentation_qos(&out.q, &property), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_TopicQos_equals(&out.q, &in.q));
    // The topic data is borrowed and is not released through the property; the durability part has
    // its own finalize.
    DDS_DurabilityQosPolicy_finalize_presentation_policy(&property.durability);

    // An unknown kind stops the conversion at its member.
    in.q.ownership.kind = static_cast<DDS_OwnershipQosPolicyKind>(7);
    // Starts zeroed, so the null topic data pointer below shows that the conversion stopped at
    // ownership before it reached the topic data.
    PRESTopicProperty failed{};
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_TopicQos_to_presentation_qos(&in.q, DDS_BOOLEAN_FALSE, &failed), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("Failed to set ownership"));
    EXPECT_EQ(failed.topicData.pointer, nullptr);
    // The durability part is finalized after a failed conversion as well.
    DDS_DurabilityQosPolicy_finalize_presentation_policy(&failed.durability);
}

TEST(TopicQos, SetupLetsTheCoreWriteIntoTheRecord) {
    qolvtest::HeapCheck heap;
    TopicQos qos;
    PRESTopicProperty property{};
    ASSERT_EQ(DDS_TopicQos_setup_presentation_qosI(&qos.q, &property, 32), DDS_RETCODE_OK);
    // An ASSERT, because the copy that follows writes through this buffer.
    ASSERT_GE(property.topicData.maximum, 32u);
    // The test plays the core here: it writes three octets straight into the buffer and records
    // their number in the property.
    std::memcpy(property.topicData.pointer, "abc", 3);
    property.topicData.length = 3;
    // The conversion brings the length of 3 over to the record's sequence, after which the octets
    // can be read through it.
    EXPECT_EQ(DDS_TopicDataQosPolicy_from_presentation_qos_policy(&qos.q.topic_data, &property.topicData),
              DDS_RETCODE_OK);
    ASSERT_EQ(DDS_OctetSeq_get_length(&qos.q.topic_data.value), 3);
    EXPECT_EQ(DDS_OctetSeq_get(&qos.q.topic_data.value, 2), 'c');
}

TEST(TopicQos, TextAgainstTheInitialValueAndEveryMember) {
    qolvtest::HeapCheck heap;
    TopicQos qos;
    // Nothing differs from the initial value, so the element is written without content but is not
    // left out.
    EXPECT_EQ(toString(qos.q), "<topic_qos>\n</topic_qos>\n");

    const DDS_QosPrintFormat plain = DDS_QosPrintFormat_INITIALIZER;
    const std::string all = printAll(qos.q, plain);
    for (const char *member : {"<topic_data>", "<durability>", "<durability_service>", "<deadline>", "<latency_budget>",
                               "<liveliness>", "<reliability>", "<destination_order>", "<history>", "<resource_limits>",
                               "<transport_priority>", "<lifespan>", "<ownership>", "<representation>"}) {
        EXPECT_TRUE(has(all, member)) << member << "\n" << all;
    }
    // The protocol is written only with the private members or when set,
    // and then inside a comment.
    EXPECT_FALSE(has(all, "<protocol>"));
    DDS_QosPrintFormat withPrivate = plain;
    withPrivate.print_private = DDS_BOOLEAN_TRUE;
    const std::string privateText = printAll(qos.q, withPrivate);
    const size_t protocol = privateText.find("<protocol>");
    // An ASSERT, since the position is used as an index into the text on the next line.
    ASSERT_NE(protocol, std::string::npos) << privateText;
    EXPECT_TRUE(insideComment(privateText, protocol));
    qos.q.protocol.vendor_specific_entity = DDS_BOOLEAN_TRUE;
    EXPECT_TRUE(has(toString(qos.q), "<vendor_specific_entity>true</vendor_specific_entity>"));
    // Put back so that the protocol does not appear in the texts compared below.
    qos.q.protocol.vendor_specific_entity = DDS_BOOLEAN_FALSE;

    // A base equal to the record gives the bare element.
    qos.q.history.depth = 3;
    TopicQos same;
    same.q.history.depth = 3;
    EXPECT_EQ(rendered([&](char *b, DDS_UnsignedLong *s) {
                  return DDS_TopicQos_to_string_w_params(&qos.q, b, s, &same.q, &plain);
              }),
              "<topic_qos>\n</topic_qos>\n");
    EXPECT_TRUE(has(toString(qos.q), "<depth>3</depth>"));
}

TEST(TopicQos, StandaloneDocumentAndName) {
    TopicQos qos;
    DDS_QosPrintFormat format = DDS_QosPrintFormat_INITIALIZER;
    // Standalone output wraps the topic element in a library and a profile, whose names the caller
    // does not supply.
    format.is_standalone = DDS_BOOLEAN_TRUE;
    int depth = -1;
    // The record is its own base, so no member is written and the text shows mainly the wrapping.
    // The name contains an ampersand, which XML requires to be escaped.
    const std::string text =
        saved([&](ZUVXMLSaveContext *ctx) { DDS_TopicQos_save(&qos.q, &qos.q, "t&1", ctx, &format); }, &depth);
    EXPECT_TRUE(has(text, "<qos_library name=\"QosLibrary\">")) << text;
    EXPECT_TRUE(has(text, "<qos_profile name=\"QosProfile\">"));
    EXPECT_TRUE(has(text, "<topic_qos name=\"t&amp;1\">"));
    EXPECT_TRUE(has(text, "</qos_library>"));
    // The topic element must close inside the profile. A missing end tag also fails here, because
    // find then returns npos, the largest possible value.
    EXPECT_LT(text.find("</topic_qos>"), text.find("</qos_profile>"));
}

TEST(TopicQos, SizeProtocol) {
    qolvtest::HeapCheck heap;
    TopicQos qos;
    qos.q.history.depth = 12;
    const std::string text = toString(qos.q);
    DDS_UnsignedLong size = 0;
    // A null buffer asks for the size alone. The answer includes the terminating null character,
    // so a text of 100 characters gives 101.
    ASSERT_EQ(DDS_TopicQos_to_string(&qos.q, nullptr, &size), DDS_RETCODE_OK);
    EXPECT_EQ(size, text.size() + 1);

    qolvtest::LogCapture log;
    // Room for the characters but not for the terminator, hence one too small. The call fails and
    // writes the size it needs back into exactSize.
    std::vector<char> exact(text.size());
    DDS_UnsignedLong exactSize = static_cast<DDS_UnsignedLong>(text.size());
    EXPECT_EQ(DDS_TopicQos_to_string(&qos.q, exact.data(), &exactSize), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(exactSize, text.size() + 1);
    EXPECT_TRUE(log.contains("buffer must be at least length " + std::to_string(text.size())));

    const DDS_QosPrintFormat format = DDS_QosPrintFormat_INITIALIZER;
    // One argument is null in each pass, and its name is also the one the message must give.
    for (const char *name : {"self", "string_size", "format", "base"}) {
        SCOPED_TRACE(name);
        const bool self = std::strcmp(name, "self") == 0, sizeArg = std::strcmp(name, "string_size") == 0;
        const bool fmt = std::strcmp(name, "format") == 0, base = std::strcmp(name, "base") == 0;
        log.clear();
        // The text buffer is null in all four passes, which is a valid size query on its own, so
        // the refusal must come from the named argument.
        EXPECT_EQ(DDS_TopicQos_to_string_w_params(self ? nullptr : &qos.q, nullptr, sizeArg ? nullptr : &size,
                                                  base ? nullptr : &DDS_TOPIC_QOS_DEFAULT, fmt ? nullptr : &format),
                  DDS_RETCODE_BAD_PARAMETER);
        EXPECT_TRUE(log.contains(std::string("Bad parameter: ") + name));
    }
}

TEST(TopicQos, PrintAndLog) {
    TopicQos qos;
    // A value other than the initial one is needed, as the text would otherwise be an empty
    // element.
    qos.q.ownership.kind = DDS_EXCLUSIVE_OWNERSHIP_QOS;
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_TopicQos_print(&qos.q), DDS_RETCODE_OK);
    EXPECT_TRUE(log.contains("<kind>EXCLUSIVE_OWNERSHIP_QOS</kind>"));
    log.clear();
    {
        // With the local level masked out the call still returns OK but logs nothing.
        LogMasks masks(DDSLog_g_instrumentationMask & ~DDS_LOG_LEVEL_LOCAL, DDS_SUBMODULE_MASK_ALL);
        EXPECT_EQ(DDS_TopicQos_log(&qos.q), DDS_RETCODE_OK);
        EXPECT_EQ(log.size(), 0u);
    }
    {
        // The local level is now on, limited to the topic submodule. The separate scopes keep the
        // two mask settings from overlapping.
        LogMasks masks(DDSLog_g_instrumentationMask | DDS_LOG_LEVEL_LOCAL, DDS_SUBMODULE_MASK_TOPIC);
        EXPECT_EQ(DDS_TopicQos_log(&qos.q), DDS_RETCODE_OK);
        EXPECT_TRUE(log.contains("Using the following QoS (only non-default values are shown):"));
        EXPECT_TRUE(log.contains("EXCLUSIVE_OWNERSHIP_QOS"));
    }
}

}  // namespace
