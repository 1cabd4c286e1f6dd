/*
 * Checks how text in XML QoS documents becomes field values: numbers, enumerations, booleans,
 * durations, octets, strings and name/value lists. Some tests feed elements or text straight to
 * the handlers, through a QosElementDriver or a ZUVXMLContext filled in by hand. The others parse
 * a whole library and look objects up by qualified name, such as L::P::d, which also shows what
 * base_name passes on. Refusals are checked by the error state or a null parse result together
 * with the logged message, so a LogCapture has to exist before the input is processed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "test_support.h"
#include "xml/xml_qos_handlers.h"
#include "xml_qos_fixture.h"

namespace {

using qolvtest::QosDocument;
using qolvtest::QosElementDriver;

class XmlQosValues : public QosDocument {};

// One leaf given inside a policy element of a kind, and the field it must
// leave: the value when accepted, the value it had when refused.
struct PolicyLeafCase {
    // Must agree with the accessor in field: a datareader_qos row has to read through r, a
    // publisher_qos row through pub, because each accessor looks at one fixed member of the parsed
    // QoS.
    const char *kind;
    const char *policy;
    const char *leaf;
    const char *text;
    bool ok;
    // Wide enough to hold enumerations, booleans and signed 32-bit limits alike, so one comparison
    // serves every row. In refused rows it is what a newly opened element already holds, for
    // instance -1 for max_samples.
    long long value;
    const char *message;  // logged when refused
    std::function<long long(DDS_XMLQos *)> field;
};

TEST_F(XmlQosValues, LeavesFollowTheirConvention) {
    // The inner generic lambda names only the field. The wrapper picks the writer, reader or
    // publisher part and converts the result to long long, so fields of different types fit one
    // std::function signature.
    auto w = [](auto member) { return [member](DDS_XMLQos *q) -> long long { return member(q->qos.writer); }; };
    auto r = [](auto member) { return [member](DDS_XMLQos *q) -> long long { return member(q->qos.reader); }; };
    auto pub = [](auto member) { return [member](DDS_XMLQos *q) -> long long { return member(q->qos.publisher); }; };
    // Numbers are decimal unless prefixed with 0x: "010" gives 10 and "0x100" gives 256. Symbolic
    // names match in either letter case, with or without the DDS_ prefix, but must otherwise be
    // complete, so "reliable" and "GROUP" are refused. 2147483648 is one above the 32-bit maximum,
    // and the 23-digit negative number would not fit 64 bits either; both must end in the range
    // message and leave the field alone.
    const PolicyLeafCase leaves[] = {
        {"datawriter_qos", "history", "depth", "LENGTH_UNLIMITED", true, -1, nullptr,
         w([](auto &q) { return q.history.depth; })},
        {"datawriter_qos", "history", "depth", "010", true, 10, nullptr, w([](auto &q) { return q.history.depth; })},
        {"datawriter_qos", "history", "kind", "keep_all_history_qos", true, 1, nullptr,
         w([](auto &q) { return q.history.kind; })},
        {"datawriter_qos", "history", "kind", "BOGUS", false, 0, "illegal value 'kind'",
         w([](auto &q) { return q.history.kind; })},
        {"datawriter_qos", "resource_limits", "max_samples", "0x100", true, 256, nullptr,
         w([](auto &q) { return q.resource_limits.max_samples; })},
        {"datawriter_qos", "resource_limits", "initial_instances", "dds_length_auto", true, -2, nullptr,
         w([](auto &q) { return q.resource_limits.initial_instances; })},
        {"datawriter_qos", "resource_limits", "instance_hash_buckets", "", false, 1, "No valid digit found",
         w([](auto &q) { return q.resource_limits.instance_hash_buckets; })},
        {"datawriter_qos", "reliability", "kind", "reliable", false, DDS_RELIABLE_RELIABILITY_QOS,
         "illegal value 'kind'", w([](auto &q) { return q.reliability.kind; })},
        {"datareader_qos", "reliability", "kind", "dds_reliable_reliability_qos", true, 1, nullptr,
         r([](auto &q) { return q.reliability.kind; })},
        {"datawriter_qos", "reliability", "acknowledgment_kind", "dds_application_explicit_acknowledgment_mode", true,
         3, nullptr, w([](auto &q) { return q.reliability.acknowledgment_kind; })},
        {"datawriter_qos", "liveliness", "assertions_per_lease_duration", "LENGTH_UNLIMITED", true, -1, nullptr,
         w([](auto &q) { return q.liveliness.assertions_per_lease_duration; })},
        {"datawriter_qos", "liveliness", "kind", "MANUAL_BY_PARTICIPANT_LIVELINESS_QOS", true, 1, nullptr,
         w([](auto &q) { return q.liveliness.kind; })},
        {"datawriter_qos", "ownership", "kind", "exclusive_ownership_qos", true, 1, nullptr,
         w([](auto &q) { return q.ownership.kind; })},
        {"datawriter_qos", "ownership_strength", "value", "-5", true, -5, nullptr,
         w([](auto &q) { return q.ownership_strength.value; })},
        {"datawriter_qos", "transport_priority", "value", "2147483648", false, 0,
         "'2147483648' is out of range [-2147483648,2147483647]",
         w([](auto &q) { return q.transport_priority.value; })},
        {"datawriter_qos", "resource_limits", "max_samples", "-99999999999999999999999", false, -1,
         "out of range [-2147483648,2147483647]", w([](auto &q) { return q.resource_limits.max_samples; })},
        {"datawriter_qos", "type_support", "cdr_padding_kind", "BOGUS", false, DDS_AUTO_CDR_PADDING,
         "illegal value 'cdr_padding_kind'", w([](auto &q) { return q.type_support.cdr_padding_kind; })},
        {"datareader_qos", "service", "kind", "NO_SERVICE_QOS", true, 0, nullptr,
         r([](auto &q) { return q.service.kind; })},
        {"datawriter_qos", "service", "kind", "DDS_VOSTRIM_SERVICE_QOS", true, 8, nullptr,
         w([](auto &q) { return q.service.kind; })},
        {"datareader_qos", "type_consistency", "ignore_member_names", "yes", true, 1, nullptr,
         r([](auto &q) { return q.type_consistency.ignore_member_names; })},
        {"datareader_qos", "type_consistency", "ignore_member_names", "2", false, 0, "boolean expected",
         r([](auto &q) { return q.type_consistency.ignore_member_names; })},
        {"datawriter_qos", "destination_order", "scope", "TOPIC_SCOPE_DESTINATIONORDER_QOS", true, 1, nullptr,
         w([](auto &q) { return q.destination_order.scope; })},
        {"publisher_qos", "presentation", "access_scope", "topic_presentation_qos", true, 1, nullptr,
         pub([](auto &q) { return q.presentation.access_scope; })},
        {"publisher_qos", "presentation", "access_scope", "GROUP", false, 0, "illegal value 'access_scope'",
         pub([](auto &q) { return q.presentation.access_scope; })},
        {"publisher_qos", "protocol", "vendor_specific_entity", "YES", true, 1, nullptr,
         pub([](auto &q) { return q.protocol.vendor_specific_entity; })},
        {"publisher_qos", "exclusive_area", "use_shared_exclusive_area", "true", true, 1, nullptr,
         pub([](auto &q) { return q.exclusive_area.use_shared_exclusive_area; })},
    };
    // Each row gets its own log capture and driver, so neither a message nor a value from an
    // earlier row can satisfy the checks of the next one.
    for (const PolicyLeafCase &c : leaves) {
        SCOPED_TRACE(std::string(c.kind) + "/" + c.policy + "/" + c.leaf + " = '" + c.text + "'");
        qolvtest::LogCapture log;
        QosElementDriver d(parser_, c.kind);
        // Taken after the driver has opened the outer element, so that only entries added by the
        // policy and its leaf are counted.
        const DDS_Long entriesBefore = d.qos()->entry_count;
        // The policy is closed even when the leaf was refused; the checks below look at the state
        // after the complete open, leaf, close sequence.
        d.open(c.policy).leaf(c.leaf, c.text).close(c.policy);
        EXPECT_EQ(d.failed(), !c.ok);
        EXPECT_EQ(c.field(d.qos()), c.value);
        if (!c.ok) {
            // Accepted rows carry a null message, so it may be read only on this branch.
            EXPECT_TRUE(log.contains(c.message));
        }
        // Enumerations count as set by the document even when refused.
        const bool enumeration = c.message != nullptr && std::string(c.message).find("illegal") != std::string::npos;
        // With history kind "BOGUS" the count must grow although the case fails. With
        // ignore_member_names "2" the message is "boolean expected", so enumeration is false and
        // the count must stay as it was.
        EXPECT_EQ(d.qos()->entry_count > entriesBefore, c.ok || enumeration);
    }
}

// A duration given with one half replaces an inherited duration as a whole: the half left out
// becomes zero and is not taken from the base.
TEST_F(XmlQosValues, DurationsFillTheMissingHalfWithZero) {
    qolvtest::WarningsOn warnings;
    qolvtest::LogCapture log;
    // Element d gives only 2 seconds over a base of 5 s and 500000000 ns. The others cover nanosec
    // before sec, the symbolic infinite values, halves placed directly in liveliness without a
    // surrounding duration element, and a duration element with no children at all.
    ASSERT_NE(parse(R"(<qos_library name="L"><qos_profile name="P">
        <datawriter_qos name="base"><deadline><period><sec>5</sec><nanosec>500000000</nanosec></period></deadline></datawriter_qos>
        <datawriter_qos name="d" base_name="base"><deadline><period><sec>2</sec></period></deadline></datawriter_qos>
        <datawriter_qos name="later" base_name="d"/>
        <datawriter_qos name="reversed"><latency_budget><duration><nanosec>7</nanosec><sec>5</sec></duration></latency_budget></datawriter_qos>
        <datawriter_qos name="infinite"><lifespan><duration><sec>DURATION_INFINITE_SEC</sec><nanosec>DURATION_INFINITE_NSEC</nanosec></duration></lifespan></datawriter_qos>
        <datawriter_qos name="loose"><liveliness><sec>4</sec><nanosec>1</nanosec></liveliness></datawriter_qos>
        <datawriter_qos name="empty"><reliability><max_blocking_time/></reliability></datawriter_qos>
      </qos_profile></qos_library>)"),
              nullptr);
    // Looks up by qualified name at the time of the call, so it is usable only after the parse
    // above has succeeded.
    auto writer = [this](const char *name) { return DDS_XMLDataWriterQos_get_dds_qos(object(name)); };
    EXPECT_EQ(writer("L::P::d")->deadline.period.sec, 2);
    // A result of 500000000 here would mean that the base's nanoseconds had leaked into the new
    // period.
    EXPECT_EQ(writer("L::P::d")->deadline.period.nanosec, 0u);
    EXPECT_EQ(writer("L::P::later")->deadline.period.nanosec, 0u);  // the zero counts as set
    // Only d leaves out the nanoseconds, and deriving "later" from it must not repeat the warning.
    EXPECT_EQ(log.count("Since <nanosec> tag wasn't set for <period>"), 1u);
    EXPECT_EQ(writer("L::P::reversed")->latency_budget.duration.sec, 5);
    EXPECT_EQ(writer("L::P::reversed")->latency_budget.duration.nanosec, 7u);
    EXPECT_EQ(writer("L::P::infinite")->lifespan.duration.sec, 0x7fffffff);
    EXPECT_EQ(writer("L::P::infinite")->lifespan.duration.nanosec, 0x7fffffffu);
    // Without a wrapper element, sec and nanosec inside liveliness land in lease_duration.
    EXPECT_EQ(writer("L::P::loose")->liveliness.lease_duration.sec, 4);
    EXPECT_EQ(writer("L::P::loose")->liveliness.lease_duration.nanosec, 1u);
    // This shorter prefix matches a warning about either half. The total is still one, so it is
    // the same message counted above, and the empty max_blocking_time has added none.
    EXPECT_EQ(log.count("Since <"), 1u);  // neither child: no warning
}

// Covers the other missing half, sec, and shows that a half is accepted only while its duration
// element is open.
TEST_F(XmlQosValues, ToleranceHalvesOnlyCountInsideTheirElement) {
    qolvtest::WarningsOn warnings;
    qolvtest::LogCapture log;
    QosElementDriver d(parser_, "datawriter_qos");
    // destination_order is left open on purpose, because the stray sec further down has to arrive
    // inside the policy but outside the tolerance.
    d.open("destination_order").open("source_timestamp_tolerance").leaf("nanosec", "100");
    d.close("source_timestamp_tolerance", "");
    EXPECT_EQ(d.qos()->qos.writer.destination_order.source_timestamp_tolerance.sec, 0);
    EXPECT_EQ(d.qos()->qos.writer.destination_order.source_timestamp_tolerance.nanosec, 100u);
    EXPECT_TRUE(log.contains("Since <sec> tag wasn't set for <source_timestamp_tolerance>"));
    // The tolerance is already closed, so sec is now looked up as a field of destination_order
    // itself. It must be refused there and not be applied to the tolerance that came before.
    d.leaf("sec", "1");
    EXPECT_TRUE(d.failed());
    EXPECT_TRUE(log.contains("field does not exist in qos policy"));
}

// The message decides the expected outcome, not the octets: a null message with empty octets means
// an accepted sequence of length zero.
struct Octets {
    const char *text;
    int baseFormat;
    std::vector<int> octets;  // empty with a message: refused
    const char *message;
};

TEST_F(XmlQosValues, OctetSequencesAreNumberListsOrHexadecimalPairs) {
    constexpr int NONE = ZUV_XML_BASE_FORMAT_NONE, HEX = ZUV_XML_BASE_FORMAT_HEX, DEC = ZUV_XML_BASE_FORMAT_DEC;
    // Text with a comma or a 0x prefix is read as numbers, other text as hexadecimal pairs, so
    // "0A1bFF" gives three octets. Two or three characters could be either and need a base format:
    // "10" is 16 as HEX but 10 as DEC. Pairs need an even length, so "255" works as DEC only.
    // "0A0B" is long enough to be read as pairs even under DEC. In a list, -1 and LENGTH_UNLIMITED
    // both store 0xFF, while 300 is out of range.
    const Octets cases[] = {
        {"0A1bFF", NONE, {0x0A, 0x1B, 0xFF}, nullptr},
        {"0A0B", DEC, {0x0A, 0x0B}, nullptr},
        {"1,2,3", NONE, {1, 2, 3}, nullptr},
        {"0x01,0x02,0x03", NONE, {1, 2, 3}, nullptr},
        {"0x1F", NONE, {0x1F}, nullptr},
        {"10", NONE, {}, "processing instruction <?zuv-baseformat HEX|DEC?> missing"},
        {"10", HEX, {0x10}, nullptr},
        {"10", DEC, {0x0A}, nullptr},
        {"255", DEC, {0xFF}, nullptr},
        {"255", HEX, {}, "is not valid for a hex binary"},
        {"5", DEC, {}, "is not valid for a hex binary"},
        {"0A0", HEX, {}, "is not valid for a hex binary"},
        {"0A0", NONE, {}, "processing instruction <?zuv-baseformat HEX|DEC?> missing"},
        {"05", HEX, {5}, nullptr},
        {"-1,LENGTH_UNLIMITED", NONE, {0xFF, 0xFF}, nullptr},
        {"", NONE, {}, nullptr},
        // Refused rather than cut to eight bits or read loosely.
        {"300", DEC, {}, "octet value out of range"},
        {"1,MAX_PRIORITY", NONE, {}, "octet value out of range"},
        {"ff", DEC, {}, "No valid digit found"},
        {"5,", NONE, {}, "No valid digit found"},
        {"0g", HEX, {}, "No valid digit found"},
        {"-1", HEX, {}, "No valid digit found"},
        {"0A 1", NONE, {}, "No valid digit found"},
    };
    for (const Octets &c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "' base format " + std::to_string(c.baseFormat));
        qolvtest::LogCapture log;
        // The handler is called directly, without parsing a document. Setting base_format here
        // takes the place of the processing instruction that the messages mention.
        ZUVXMLContext ctx;
        ZUVXMLContext_initialize(&ctx);
        ctx.parser = &parser_->base;
        ctx.base_format = c.baseFormat;
        DDS_OctetSeq seq = DDS_SEQUENCE_INITIALIZER;
        // A sequence already holding a 9 makes both outcomes visible: accepted text must replace
        // it, not append to it, and refused text must leave the length at 1.
        const DDS_Octet previous[] = {9};
        ASSERT_TRUE(DDS_OctetSeq_from_array(&seq, previous, 1));
        DDS_XMLQos_onEndOctetSequenceElement(nullptr, &seq, nullptr, c.text, &ctx);
        if (c.message != nullptr) {
            EXPECT_EQ(ctx.error, 1);
            EXPECT_TRUE(log.contains(c.message));
            EXPECT_EQ(DDS_OctetSeq_get_length(&seq), 1);  // unchanged
            // This path skips the finalize at the end of the loop body, so the sequence has to be
            // released here as well.
            DDS_OctetSeq_finalize(&seq);
            continue;
        }
        EXPECT_EQ(ctx.error, 0);
        std::vector<int> got;
        for (DDS_Long i = 0; i < DDS_OctetSeq_get_length(&seq); ++i) got.push_back(DDS_OctetSeq_get(&seq, i));
        EXPECT_EQ(got, c.octets);
        DDS_OctetSeq_finalize(&seq);
    }
}

// A list longer than the array is accepted and its surplus ignored, whereas a shorter one is an
// error.
TEST_F(XmlQosValues, OctetArraysTakeExactlyTheirLength) {
    qolvtest::LogCapture log;
    ZUVXMLContext ctx;
    ZUVXMLContext_initialize(&ctx);
    DDS_Octet guid[16] = {};
    std::string sixteen, fifteen, seventeen;
    // Builds the lists "1,2,...,n" for n of 15, 16 and 17. The value at index i is i + 1, which
    // makes it easy to tell where each number ended up.
    for (int i = 1; i <= 17; ++i) {
        const std::string piece = (i > 1 ? "," : "") + std::to_string(i);
        if (i <= 15) fifteen += piece;
        if (i <= 16) sixteen += piece;
        seventeen += piece;
    }
    DDS_XMLQos_onEndOctetArrayElement(nullptr, 16, guid, nullptr, seventeen.c_str(), &ctx);
    EXPECT_EQ(ctx.error, 0);
    // The last slot holds the sixteenth number; the seventeenth had no place in the array and
    // raised no error.
    EXPECT_EQ(guid[15], 16);
    // Cleared so that the 15 found at index 14 below can come only from the second call and not
    // from the first.
    std::fill(std::begin(guid), std::end(guid), 0);
    DDS_XMLQos_onEndOctetArrayElement(nullptr, 16, guid, nullptr, fifteen.c_str(), &ctx);
    EXPECT_EQ(ctx.error, 1);
    EXPECT_TRUE(log.contains("unexpected array size"));
    EXPECT_EQ(guid[14], 15);  // what was read stays
    // The context is reused and still carries the previous error, which would otherwise satisfy
    // the next check by itself.
    ctx.error = 0;
    DDS_XMLQos_onEndOctetArrayElement(nullptr, 16, guid, nullptr, "1,256", &ctx);
    EXPECT_EQ(ctx.error, 1);
    // The list "1,256" is also too short, so the error flag alone would not show why it failed.
    // The message ties the refusal to 256, one above the largest octet.
    EXPECT_TRUE(log.contains("octet value out of range"));
}

// An empty value element overrides like any other value; it is not treated as if the element were
// absent.
TEST_F(XmlQosValues, UserDataCountsAsSetEvenWhenEmpty) {
    ASSERT_NE(parse(R"(<qos_library name="L"><qos_profile name="P">
        <datareader_qos name="base"><user_data><value>1,2</value></user_data></datareader_qos>
        <datareader_qos name="empty" base_name="base"><user_data><value/></user_data></datareader_qos>
        <datareader_qos name="later"><base_name><element>base</element><element>empty</element></base_name></datareader_qos>
      </qos_profile></qos_library>)"),
              nullptr);
    EXPECT_EQ(DDS_OctetSeq_get_length(&DDS_XMLDataReaderQos_get_dds_qos(object("L::P::empty"))->user_data.value), 0);
    // "later" names two bases, and the second has the empty value. A length of 2 would mean that
    // the empty value had not overridden the 1,2 of the first.
    EXPECT_EQ(DDS_OctetSeq_get_length(&DDS_XMLDataReaderQos_get_dds_qos(object("L::P::later"))->user_data.value), 0);
}

// Partition names given in a derived element replace the inherited list and are not added to it.
// xsi:nil resets an inherited string to null, and leaves its sibling role_name as inherited.
TEST_F(XmlQosValues, PartitionsReplaceTheInheritedNamesAndNamesMayBeNil) {
    ASSERT_NE(parse(R"(<qos_library name="L"><qos_profile name="P">
        <publisher_qos name="base">
          <partition><name><element>X</element><element>Y</element></name></partition>
          <publisher_name><name>pub</name><role_name>role</role_name></publisher_name>
        </publisher_qos>
        <publisher_qos name="derived" base_name="base">
          <partition><name><element>A</element><element>B*</element></name></partition>
          <publisher_name><name xsi:nil="true"/></publisher_name>
        </publisher_qos>
        <publisher_qos name="emptied" base_name="base"><partition><name/></partition></publisher_qos>
        <publisher_qos name="later" base_name="derived"/>
      </qos_profile></qos_library>)"),
              nullptr);
    DDS_PublisherQos *derived = DDS_XMLPublisherQos_get_dds_qos(object("L::P::derived"));
    // Fatal on failure, since the next two lines read elements 0 and 1. With X and Y merged in,
    // the length would be 4.
    ASSERT_EQ(DDS_StringSeq_get_length(&derived->partition.name), 2);
    EXPECT_STREQ(DDS_StringSeq_get(&derived->partition.name, 0), "A");
    EXPECT_STREQ(DDS_StringSeq_get(&derived->partition.name, 1), "B*");
    EXPECT_EQ(derived->publisher_name.name, nullptr);
    EXPECT_STREQ(derived->publisher_name.role_name, "role");
    EXPECT_EQ(DDS_StringSeq_get_length(&DDS_XMLPublisherQos_get_dds_qos(object("L::P::emptied"))->partition.name), 0);
    // The null set by xsi:nil is itself inherited: deriving from "derived" must not bring back
    // "pub" from the base further up.
    EXPECT_EQ(DDS_XMLPublisherQos_get_dds_qos(object("L::P::later"))->publisher_name.name, nullptr);

    // Opened only now, so the message must come from the next parse and not from the one above.
    qolvtest::LogCapture log;
    // A sequence takes its entries as child elements. Bare text inside name fails the whole
    // document, not just this policy.
    EXPECT_EQ(parse(R"(<qos_library name="X"><qos_profile name="Q"><publisher_qos>
        <partition><name>A</name></partition></publisher_qos></qos_profile></qos_library>)"),
              nullptr);
    EXPECT_TRUE(log.contains("unexpected text 'name'"));
}

// One list of name/value pairs, given as the inner XML of its container, and what the parsed
// writer must hold afterwards.
struct Pairs {
    const char *policy;  // property or data_tags
    std::string body;
    const char *message;  // refused with, or null
    std::vector<std::string> pairs;
};

// Renders each entry as name=value in sequence order, with a trailing "!" on propagated
// properties, so a=1 with propagate true becomes "a=1!". It reads the writer part, so q must come
// from a datawriter_qos. Comparing the resulting vectors checks order and count as well as
// content.
std::vector<std::string> pairsOf(DDS_XMLQos *q, bool property) {
    std::vector<std::string> out;
    if (property) {
        const DDS_PropertySeq &seq = q->qos.writer.property.value;
        for (DDS_Long i = 0; i < DDS_PropertySeq_get_length(&seq); ++i) {
            const DDS_Property_t *p = DDS_PropertySeq_get_reference(&seq, i);
            out.push_back(std::string(p->name) + "=" + p->value + (p->propagate ? "!" : ""));
        }
    } else {
        const DDS_TagSeq &seq = q->qos.writer.data_tags.tags;
        for (DDS_Long i = 0; i < DDS_TagSeq_get_length(&seq); ++i) {
            const DDS_Tag *t = DDS_TagSeq_get_reference(&seq, i);
            out.push_back(std::string(t->name) + "=" + t->value);
        }
    }
    return out;
}

TEST_F(XmlQosValues, NameValuePairsAreCheckedOneByOne) {
    // 5000 characters show that long values arrive whole; the other two lengths must be refused,
    // one as a value and one as a name.
    const std::string longValue(5000, 'v');
    const std::string tooLongValue(32768, 'v');
    const std::string tooLongName(2048, 'n');
    // Names differing only in case are separate properties. The name has to precede its value,
    // which is why the reversed pair is reported as having no name. One refused element fails the
    // document: the property "kept" after the _PTR one does not survive either. A name ending in
    // .library accepts a bare library name but no path.
    const Pairs cases[] = {
        {"property",
         "<element><name>a</name><value>1</value><propagate>true</propagate></element>"
         "<element><name>b</name><value>2</value></element>",
         nullptr,
         {"a=1!", "b=2"}},
        {"property",
         "<element><name>a</name><value>1</value></element><element><name>A</name><value>2</value></element>",
         nullptr,
         {"a=1", "A=2"}},
        {"property", "<element><name>a</name></element>", "property element has no value specified", {}},
        {"property",
         "<element><value>1</value><name>a</name></element>",
         "name/value element has no name specified",
         {}},
        {"property", "<element></element>", "name/value element has no name specified", {}},
        {"data_tags", "<element/>", "name/value element has no name specified", {}},
        {"data_tags", "<element><name>t</name></element>", "tag element has no value specified", {}},
        {"property",
         "<element><name>big</name><value>" + longValue + "</value></element>",
         nullptr,
         {"big=" + longValue}},
        {"property", "<element><name>big</name><value>" + tooLongValue + "</value></element>", "value too long", {}},
        {"property", "<element><name>" + tooLongName + "</name><value>1</value></element>", "name too long", {}},
        // Only the application sets pointers and library paths.
        {"property",
         "<element><name>dds.x.Plugin_PTR</name><value>0x1234</value></element>"
         "<element><name>kept</name><value>1</value></element>",
         "pointers are set by the application only",
         {}},
        {"property",
         "<element><name>com.zuv.serv.secure.library</name><value>../lib/evil</value></element>",
         "must name a library without a path",
         {}},
        {"property",
         "<element><name>dds.transport.x.library</name><value>qolvtransporttcp</value></element>",
         nullptr,
         {"dds.transport.x.library=qolvtransporttcp"}},
    };
    for (const Pairs &c : cases) {
        // Cut to 120 characters so that the very long names and values do not flood the failure
        // output.
        SCOPED_TRACE(std::string(c.policy) + ": " + c.body.substr(0, 120));
        const bool property = std::string(c.policy) == "property";
        // Wraps the body in the container its policy expects: property uses value, data_tags uses
        // tags. A property case becomes <property><value>...</value></property> inside the writer
        // named w.
        const std::string body =
            std::string(R"(<qos_library name="X"><qos_profile name="Q"><datawriter_qos name="w"><)") + c.policy + "><" +
            (property ? "value" : "tags") + ">" + c.body + "</" + (property ? "value" : "tags") + "></" + c.policy +
            "></datawriter_qos></qos_profile></qos_library>";
        qolvtest::WarningsOn warnings;
        qolvtest::LogCapture log;
        DDS_XMLObject *root = parse(body);
        if (c.message != nullptr) {
            EXPECT_EQ(root, nullptr);
            EXPECT_TRUE(log.contains(c.message));
            // A refused document returned no root, so there is nothing to look up or free.
            continue;
        }
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(pairsOf(qos("X::Q::w"), property), c.pairs);
        // Every accepted case defines the same X::Q::w, so its tree is released before the next
        // parse, and only after the pairs have been read. Clearing tree_ leaves no pointer to the
        // freed tree in the fixture.
        DDS_XMLParser_free_dom(parser_, tree_);
        tree_ = nullptr;
    }
}

// Within one list marked inherit="false", a repeated property name is tolerated and the later
// entry dropped, while a repeated tag name makes the parse fail.
TEST_F(XmlQosValues, ListsThatDoNotInheritKeepTheFirstOfTwoPropertiesButRefuseTwoTags) {
    ASSERT_NE(parse(R"(<qos_library name="L"><qos_profile name="P">
        <datawriter_qos name="base">
          <data_tags><tags><element><name>t</name><value>b</value></element></tags></data_tags>
        </datawriter_qos>
        <datawriter_qos name="w" base_name="base">
          <property inherit="false"><value>
            <element><name>x</name><value>1</value></element>
            <element><name>x</name><value>2</value></element>
          </value></property>
          <data_tags inherit="false"><tags/></data_tags>
        </datawriter_qos>
        <datawriter_qos name="merged" base_name="base">
          <data_tags><tags><element><name>u</name><value>c</value></element></tags></data_tags>
        </datawriter_qos>
      </qos_profile></qos_library>)"),
              nullptr);
    using V = std::vector<std::string>;
    // Both entries are named x; the first, with value 1, stays and the second is ignored without
    // an error.
    EXPECT_EQ(pairsOf(qos("L::P::w"), true), (V{"x=1"}));
    EXPECT_EQ(pairsOf(qos("L::P::w"), false), (V{"t=b"}));  // an empty tag container keeps what it inherits
    // Without inherit="false" the new tag is added after the inherited one, so t comes before u.
    EXPECT_EQ(pairsOf(qos("L::P::merged"), false), (V{"t=b", "u=c"}));
    qolvtest::LogCapture log;
    EXPECT_EQ(parse(R"(<qos_library name="X"><qos_profile name="Q"><datawriter_qos>
        <data_tags inherit="false"><tags>
          <element><name>x</name><value>1</value></element>
          <element><name>x</name><value>2</value></element>
        </tags></data_tags></datawriter_qos></qos_profile></qos_library>)"),
              nullptr);
    // The message ends with the name of the repeated tag, which ties the failure to the duplicate
    // x.
    EXPECT_TRUE(log.contains("add failure: x"));
}

}  // namespace
