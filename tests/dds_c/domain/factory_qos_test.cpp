// The participant factory QoS record: defaults, copy, equality,
// consistency, XML save and text.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dds_c/dds_c.h"
#include "domain/domain_participant_factory_impl.h"
#include "qolvcore/xml_save.h"
#include "test_support.h"

namespace {

// Holds one record for the length of a scope: the constructor initializes q and the destructor
// finalizes it, so strings and sequences a test stores in q are released even when an ASSERT
// returns early. Do not copy a FactoryQos, because both copies would hold the same pointers and
// both would finalize them.
struct FactoryQos {
    DDS_DomainParticipantFactoryQos q;
    FactoryQos() { EXPECT_EQ(DDS_DomainParticipantFactoryQos_initialize(&q), DDS_RETCODE_OK); }
    ~FactoryQos() { EXPECT_EQ(DDS_DomainParticipantFactoryQos_finalize(&q), DDS_RETCODE_OK); }
};

bool has(const std::string &text, const std::string &fragment) { return text.find(fragment) != std::string::npos; }

// Calls to_string twice: with a null buffer it only reports the size needed, terminator included,
// and the second call fills a buffer of that size. Returning text.data() builds the string up to
// the terminator, so the result is one shorter than size.
std::string toString(const DDS_DomainParticipantFactoryQos &q) {
    DDS_UnsignedLong size = 0;
    EXPECT_EQ(DDS_DomainParticipantFactoryQos_to_string(&q, nullptr, &size), DDS_RETCODE_OK);
    std::vector<char> text(size);
    EXPECT_EQ(DDS_DomainParticipantFactoryQos_to_string(&q, text.data(), &size), DDS_RETCODE_OK);
    return text.data();
}

// Writes q as its differences from base and returns the text. The output belongs to the context,
// so it is copied into out, and the depth read, before the context is finalized. A save that fails
// shows up as a nonzero ctx.error.
std::string saved(const DDS_DomainParticipantFactoryQos &q, const DDS_DomainParticipantFactoryQos *base,
                  const DDS_QosPrintFormat &format = DDS_QosPrintFormat_INITIALIZER, const char *name = nullptr,
                  int *depth = nullptr) {
    ZUVXMLSaveContext ctx;
    ZUVXMLSaveContext_initializeOwned(&ctx);
    DDS_DomainParticipantFactoryQos_save(&q, base, name, &ctx, &format);
    std::string out = ZUVXMLSaveContext_getOutput(&ctx);
    if (depth != nullptr) *depth = ctx.depth;
    EXPECT_EQ(ctx.error, 0);
    ZUVXMLSaveContext_finalize(&ctx);
    return out;
}

// Each policy changed away from its default.
using Change = std::function<void(DDS_DomainParticipantFactoryQos &)>;
// One policy's change together with the type name that the equality log is expected to print for
// it.
struct PolicyChange {
    const char *typeName;
    Change change;
};
// Shared by the equality and the save tests. An entry may touch one policy only, because the save
// test demands exactly one policy element in the output. A policy added here also needs its tag in
// that test's count.
const PolicyChange kChanges[] = {
    {"DDS_EntityFactoryQosPolicy", [](auto &q) { q.entity_factory.autoenable_created_entities = DDS_BOOLEAN_FALSE; }},
    {"DDS_LoggingQosPolicy", [](auto &q) { q.logging.verbosity = QOLV_CONFIG_LOG_VERBOSITY_WARNING; }},
    {"DDS_ProfileQosPolicy", [](auto &q) { q.profile.ignore_environment_profile = DDS_BOOLEAN_TRUE; }},
    {"DDS_SystemResourceLimitsQosPolicy", [](auto &q) { q.resource_limits.initial_objects_per_thread = 2048; }},
    {"DDS_MonitoringQosPolicy", [](auto &q) { q.monitoring.enable = DDS_BOOLEAN_TRUE; }},
};

TEST(FactoryQos, DefaultPrintsABareElement) {
    // Declared first, so it is destroyed last, after the record below it has been finalized.
    qolvtest::HeapCheck heap;
    FactoryQos qos;
    // to_string writes only what differs from the defaults, so an untouched record leaves just the
    // opening and closing tags.
    EXPECT_EQ(toString(qos.q), "<participant_factory_qos>\n</participant_factory_qos>\n");
    // Pointers are compared here, so the accessor and the constant must give the same address, not
    // merely equal contents.
    EXPECT_EQ(DDS_DomainParticipantFactoryQos_get_print_all_sentinelI(), DDS_DOMAINPARTICIPANTFACTORY_QOS_PRINT_ALL);

    // get_defaultI writes the same values as initialize.
    DDS_DomainParticipantFactoryQos other;
    // The record is handed over without initialize, so get_defaultI has to fill it without relying
    // on what the memory held before. No FactoryQos owns it either, which is why it is finalized
    // by hand.
    DDS_DomainParticipantFactoryQos_get_defaultI(&other);
    EXPECT_TRUE(DDS_DomainParticipantFactoryQos_equals(&other, &qos.q));
    DDS_DomainParticipantFactoryQos_finalize(&other);
}

TEST(FactoryQos, PrintAllWritesEveryPolicyWithLimitsAndProfileCommented) {
    qolvtest::HeapCheck heap;
    FactoryQos qos;
    const DDS_QosPrintFormat format = DDS_QosPrintFormat_INITIALIZER;
    DDS_UnsignedLong size = 0;
    // With the print-all base, values equal to the defaults are written too. The size query and
    // the real call must pass the same base and format, since the length of the text depends on
    // both.
    ASSERT_EQ(DDS_DomainParticipantFactoryQos_to_string_w_params(&qos.q, nullptr, &size,
                                                                 DDS_DOMAINPARTICIPANTFACTORY_QOS_PRINT_ALL, &format),
              DDS_RETCODE_OK);
    std::vector<char> buffer(size);
    ASSERT_EQ(DDS_DomainParticipantFactoryQos_to_string_w_params(&qos.q, buffer.data(), &size,
                                                                 DDS_DOMAINPARTICIPANTFACTORY_QOS_PRINT_ALL, &format),
              DDS_RETCODE_OK);
    const std::string all = buffer.data();
    // The fragments with a value stop right after it, which also pins the defaults: autoenable is
    // true, the object limit is 261120 and the verbosity is ERROR.
    for (const char *member : {"<entity_factory>", "<autoenable_created_entities>true", "<resource_limits>",
                               "<max_objects_per_thread>261120", "<profile>", "<logging>", "<verbosity>ERROR",
                               "<monitoring>", "<telemetry_data>"}) {
        EXPECT_TRUE(has(all, member)) << member << "\n" << all;
    }
    // Each commented policy sits between its own "<!--" and "-->".
    for (const char *commented : {"<resource_limits>", "<profile>"}) {
        const size_t at = all.find(commented);
        ASSERT_NE(at, std::string::npos);
        // rfind gives the last comment opener before the tag. If the first "-->" after that opener
        // is also the first one after the tag, no comment ended between the two, so the tag lies
        // inside the comment.
        const size_t open = all.rfind("<!--", at);
        ASSERT_NE(open, std::string::npos) << commented;
        EXPECT_EQ(all.find("-->", open), all.find("-->", at)) << commented;
    }
    // The comment around the profile must end before logging starts, otherwise the logging element
    // would be commented out with it.
    EXPECT_LT(all.find("-->", all.find("<profile>")), all.find("<logging>"));
}

TEST(FactoryQos, SizeQueryAndTooSmallBuffer) {
    qolvtest::HeapCheck heap;
    FactoryQos qos;
    // Gives the text a value beyond the bare element. The string belongs to the record from here
    // on and goes with its finalize.
    qos.q.logging.output_file = DDS_String_dup("factory.log");
    DDS_UnsignedLong size = 0;
    ASSERT_EQ(DDS_DomainParticipantFactoryQos_to_string(&qos.q, nullptr, &size), DDS_RETCODE_OK);
    const std::string text = toString(qos.q);
    EXPECT_EQ(size, text.size() + 1);

    qolvtest::LogCapture log;
    // One byte short: there is room for the characters but not for the terminator. For a text of
    // 80 characters the buffer has 80 bytes, the call is refused and exactSize comes back as 81,
    // so a caller can allocate and try again.
    std::vector<char> exact(text.size());
    DDS_UnsignedLong exactSize = static_cast<DDS_UnsignedLong>(text.size());
    EXPECT_EQ(DDS_DomainParticipantFactoryQos_to_string(&qos.q, exact.data(), &exactSize), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(exactSize, text.size() + 1);
    // The message gives the length without the terminator, while the size written back counts it.
    EXPECT_TRUE(log.contains("buffer must be at least length " + std::to_string(text.size())));

    EXPECT_EQ(DDS_DomainParticipantFactoryQos_to_string(nullptr, nullptr, &size), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDS_DomainParticipantFactoryQos_to_string(&qos.q, nullptr, nullptr), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("Bad parameter: string_size"));
    const DDS_QosPrintFormat format = DDS_QosPrintFormat_INITIALIZER;
    // A null base is refused here; it does not stand for the defaults.
    EXPECT_EQ(DDS_DomainParticipantFactoryQos_to_string_w_params(&qos.q, nullptr, &size, nullptr, &format),
              DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("Bad parameter: base"));
}

TEST(FactoryQos, AFailedSaveIsAnErrorWithOrWithoutBuffer) {
    qolvtest::HeapCheck heap;
    FactoryQos qos;
    // The value differs from the default, so save has to write it, but it has no XML name to
    // write. That makes the save itself fail, both in the size query and with a buffer that is
    // large enough.
    qos.q.monitoring.telemetry_data.logs.service_forwarding_level = 2;  // no name
    qolvtest::LogCapture log;
    DDS_UnsignedLong size = 0;
    EXPECT_EQ(DDS_DomainParticipantFactoryQos_to_string(&qos.q, nullptr, &size), DDS_RETCODE_ERROR);
    std::vector<char> buffer(4096);
    size = static_cast<DDS_UnsignedLong>(buffer.size());
    EXPECT_EQ(DDS_DomainParticipantFactoryQos_to_string(&qos.q, buffer.data(), &size), DDS_RETCODE_ERROR);
    // A failed save leaves the caller's size at 4096 and does not report a partial length.
    EXPECT_EQ(size, buffer.size());
    EXPECT_TRUE(log.contains("Failed to save DDS_DomainParticipantFactoryQos"));
    EXPECT_TRUE(log.contains("service_forwarding_level"));
}

TEST(FactoryQos, EqualityNamesTheFirstDifferingPolicy) {
    // Two null records count as equal, while a null and a real record do not.
    EXPECT_TRUE(DDS_DomainParticipantFactoryQos_equals(nullptr, nullptr));
    FactoryQos base;
    EXPECT_FALSE(DDS_DomainParticipantFactoryQos_equals(&base.q, nullptr));
    for (const PolicyChange &c : kChanges) {
        SCOPED_TRACE(c.typeName);
        FactoryQos qos;
        c.change(qos.q);
        qolvtest::LogCapture log;
        EXPECT_FALSE(DDS_DomainParticipantFactoryQos_equals(&qos.q, &base.q));
        EXPECT_TRUE(log.contains(std::string(c.typeName) + " unequal"));
        // The first comparison logged the differing policy. The capture is emptied so that the
        // zero below speaks only for the silent form, which must give the same answer without a
        // log line.
        log.clear();
        EXPECT_FALSE(DDS_DomainParticipantFactoryQos_equals_w_params(&qos.q, &base.q, DDS_BOOLEAN_FALSE));
        EXPECT_EQ(log.size(), 0u);
    }
}

TEST(FactoryQos, ConsistencyRules) {
    // A null message means the record must pass. Otherwise it is a fragment the log must contain,
    // naming the policy that was refused.
    struct Case {
        const char *what;
        Change change;
        const char *message;  // null: consistent
    };
    // The cases sit on both sides of the limits. The default maximum of 261120 passes and 261121
    // fails; with a maximum of 100, an initial count of 100 passes and 101 fails.
    const Case cases[] = {
        {"default", [](auto &) {}, nullptr},
        {"no objects", [](auto &q) { q.resource_limits.max_objects_per_thread = 0; }, "resource_limits"},
        {"too many objects", [](auto &q) { q.resource_limits.max_objects_per_thread = 261121; }, "resource_limits"},
        {"initial above max",
         [](auto &q) {
             q.resource_limits.max_objects_per_thread = 100;
             q.resource_limits.initial_objects_per_thread = 101;
         },
         "resource_limits"},
        {"initial at max",
         [](auto &q) {
             q.resource_limits.max_objects_per_thread = 100;
             q.resource_limits.initial_objects_per_thread = 100;
         },
         nullptr},
        {"one byte per file, no file", [](auto &q) { q.logging.max_bytes_per_file = 1; }, "logging"},
        {"event concurrency above the limit",
         [](auto &q) { q.monitoring.distribution_settings.event_settings.concurrency_level = 101; }, "monitoring"},
        {"entity factory and profile have no rules",
         [](auto &q) {
             q.entity_factory.autoenable_created_entities = DDS_BOOLEAN_FALSE;
             q.profile.ignore_user_profile = DDS_BOOLEAN_TRUE;
         },
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each case, so a message from an earlier case cannot satisfy a later
        // one.
        qolvtest::LogCapture log;
        FactoryQos qos;
        c.change(qos.q);
        // The comparison with 0 turns the returned flag into a bool, so it can be matched against
        // whether a message is expected.
        EXPECT_EQ(DDS_DomainParticipantFactoryQos_is_consistentI(&qos.q) != 0, c.message == nullptr);
        if (c.message != nullptr) {
            EXPECT_TRUE(log.contains(c.message)) << c.message;
        }
    }
}

TEST(FactoryQos, SaveWritesEachDifferenceAndNothingEqual) {
    qolvtest::HeapCheck heap;
    for (const PolicyChange &c : kChanges) {
        SCOPED_TRACE(c.typeName);
        FactoryQos base;
        FactoryQos qos;
        c.change(qos.q);
        const std::string out = saved(qos.q, &base.q);
        // Adds up how many of the five policy elements appear. The cast on the first term makes
        // the sum an int, and each further true adds 1.
        const int elements = static_cast<int>(has(out, "<entity_factory>")) + has(out, "<resource_limits>") +
                             has(out, "<profile>") + has(out, "<logging>") + has(out, "<monitoring>");
        EXPECT_EQ(elements, 1) << out;
        // Saved against itself, a changed record is as bare as a default one: what counts is the
        // difference from base, not from the defaults.
        EXPECT_EQ(saved(qos.q, &qos.q), "<participant_factory_qos>\n</participant_factory_qos>\n");
    }
    FactoryQos base;
    FactoryQos qos;
    // Changes one member in each of two policies, the second one nested deeper. Only the path down
    // to a changed member may appear, so siblings such as verbosity and event_settings must stay
    // out.
    qos.q.logging.output_file = DDS_String_dup("a.log");
    qos.q.monitoring.distribution_settings.dedicated_participant.domain_id = 7;
    const std::string out = saved(qos.q, &base.q);
    EXPECT_TRUE(has(out, "<output_file>a.log</output_file>")) << out;
    EXPECT_TRUE(has(out, "<domain_id>7</domain_id>")) << out;
    EXPECT_FALSE(has(out, "<verbosity>")) << out;
    EXPECT_FALSE(has(out, "<event_settings>")) << out;
}

TEST(FactoryQos, StandaloneSaveIsAWholeDocument) {
    FactoryQos qos;
    // Unlike the initializer used by the other saves, this format makes save wrap the element in
    // an XML declaration, a library and a profile.
    const DDS_QosPrintFormat format = {DDS_BOOLEAN_TRUE, DDS_BOOLEAN_FALSE, 0};
    int depth = -1;
    // The name holds a quote and an angle bracket, which must be escaped inside the attribute.
    // Depth starts at -1, so the 0 checked below has to come from the context.
    const std::string doc = saved(qos.q, &qos.q, format, "a\"<b", &depth);
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test.
    EXPECT_EQ(doc.rfind("<?xml version=\"1.0\"?>", 0), 0u) << doc;
    EXPECT_TRUE(has(doc, "<qos_library name=\"QosLibrary\">")) << doc;
    EXPECT_TRUE(has(doc, "<qos_profile name=\"QosProfile\">")) << doc;
    EXPECT_TRUE(has(doc, "<participant_factory_qos name=\"a&quot;&lt;b\">")) << doc;
    EXPECT_TRUE(has(doc, "</qos_profile>")) << doc;
    // The closing tag has six characters and the newline is the seventh.
    EXPECT_EQ(doc.substr(doc.size() - 7), "</dds>\n") << doc;
    // Zero means that the elements opened for the wrapping were closed again.
    EXPECT_EQ(depth, 0);
}

TEST(FactoryQos, CopyIsDeepAndMayKeepTheMetrics) {
    qolvtest::HeapCheck heap;
    {
        FactoryQos in;
        FactoryQos out;
        ASSERT_TRUE(DDS_StringSeq_addElement(&in.q.profile.url_profile, "file://qos.xml"));
        in.q.logging.output_file = DDS_String_dup("f.log");
        in.q.monitoring.application_name = DDS_String_dup("app");
        // One metric in the source and none in the target make it visible whether the metrics were
        // copied.
        ASSERT_TRUE(DDS_MonitoringMetricSelectionSeq_ensure_length(&in.q.monitoring.telemetry_data.metrics, 1, 1));
        in.q.resource_limits.max_objects_per_thread = 5000;

        // With the last argument false, the metrics stay as the target had them: its length
        // remains 0 while the source has 1. The application name does arrive, and the records stay
        // unequal because of the metrics.
        ASSERT_EQ(DDS_DomainParticipantFactoryQos_copyI(&out.q, &in.q, DDS_BOOLEAN_FALSE), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_MonitoringMetricSelectionSeq_get_length(&out.q.monitoring.telemetry_data.metrics), 0);
        EXPECT_STREQ(out.q.monitoring.application_name, "app");
        EXPECT_FALSE(DDS_DomainParticipantFactoryQos_equals_w_params(&out.q, &in.q, DDS_BOOLEAN_FALSE));

        // This copy lands on a record that already owns strings from the copy before, so it has to
        // replace them, not just fill empty members.
        ASSERT_EQ(DDS_DomainParticipantFactoryQos_copy(&out.q, &in.q), DDS_RETCODE_OK);
        EXPECT_TRUE(DDS_DomainParticipantFactoryQos_equals(&out.q, &in.q));
        // The contents are equal but the pointers differ. With a shared pointer, both records
        // would release the same string.
        EXPECT_NE(out.q.logging.output_file, in.q.logging.output_file);

        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_DomainParticipantFactoryQos_copy(nullptr, &in.q), DDS_RETCODE_BAD_PARAMETER);
        EXPECT_EQ(DDS_DomainParticipantFactoryQos_copy(&out.q, nullptr), DDS_RETCODE_BAD_PARAMETER);
        EXPECT_TRUE(log.contains("Bad parameter: out"));
        EXPECT_TRUE(log.contains("Bad parameter: in"));
    }
}

TEST(FactoryQos, FailedCopyNamesThePolicyAndStaysFinalizable) {
    qolvtest::HeapCheck heap;
    FactoryQos in;
    // Gives the profile something that needs memory to copy. Logging needs memory too, yet the
    // profile is the policy the error must name.
    ASSERT_TRUE(DDS_StringSeq_addElement(&in.q.profile.string_profile, "<dds/>"));
    in.q.logging.output_file = DDS_String_dup("f.log");
    FactoryQos out;
    qolvtest::LogCapture log;
    {
        // The failure lasts only for this block, so the checks and the two finalizes after it run
        // with a working heap.
        qolvtest::FailAllocation fail(1, true);
        EXPECT_EQ(DDS_DomainParticipantFactoryQos_copy(&out.q, &in.q), DDS_RETCODE_ERROR);
    }
    EXPECT_TRUE(log.contains("Failed to copy profile"));
    EXPECT_TRUE(DDS_SystemResourceLimitsQosPolicy_equals(&out.q.resource_limits, &in.q.resource_limits));
}

TEST(FactoryQos, PrintAndLogWriteTheText) {
    FactoryQos qos;
    qos.q.monitoring.enable = DDS_BOOLEAN_TRUE;
    qolvtest::LogCapture log;
    // The printed text reaches the log capture, so it is read back from there.
    EXPECT_EQ(DDS_DomainParticipantFactoryQos_print(&qos.q), DDS_RETCODE_OK);
    EXPECT_TRUE(log.contains("<enable>true</enable>"));
    log.clear();

    const DDS_UnsignedLong mask = DDSLog_g_instrumentationMask;
    // Logging the QoS depends on two masks, one for the level and one for the submodule. With the
    // LOCAL level off, the call still returns OK but writes nothing.
    DDSLog_g_instrumentationMask = mask & ~DDS_LOG_LEVEL_LOCAL;
    EXPECT_EQ(DDS_DomainParticipantFactoryQos_log(&qos.q), DDS_RETCODE_OK);
    EXPECT_EQ(log.size(), 0u);
    DDSLog_g_instrumentationMask = mask | DDS_LOG_LEVEL_LOCAL;
    const DDS_UnsignedLong submodules = DDSLog_g_submoduleMask;
    DDSLog_g_submoduleMask = submodules | DDS_SUBMODULE_MASK_DOMAIN;
    EXPECT_EQ(DDS_DomainParticipantFactoryQos_log(&qos.q), DDS_RETCODE_OK);
    EXPECT_TRUE(log.contains("Using the following QoS (only non-default values are shown):"));
    EXPECT_TRUE(log.contains("<monitoring>"));
    // Both masks are global to the process and are put back for the tests that follow. The checks
    // above use EXPECT, not ASSERT, so a failure there cannot skip this.
    DDSLog_g_instrumentationMask = mask;
    DDSLog_g_submoduleMask = submodules;
}

// ---- The factory's QoS ---------------------------------------------------------

class FactoryQosAccess : public ::testing::Test {
protected:
    // Assigns and checks in one step. A fatal failure in SetUp keeps the test body from running
    // with a null factory.
    void SetUp() override { ASSERT_NE(factory_ = DDS_DomainParticipantFactory_get_instance(), nullptr); }
    // Each test starts from a new factory with default QoS because the singleton is torn down
    // here.
    void TearDown() override { EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK); }
    DDS_DomainParticipantFactory *factory_ = nullptr;
};

TEST_F(FactoryQosAccess, SetQosIsReadBackWhole) {
    FactoryQos qos;
    ASSERT_EQ(DDS_DomainParticipantFactory_get_qos(factory_, &qos.q), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_DomainParticipantFactoryQos_equals(&qos.q, &DDS_DOMAINPARTICIPANTFACTORY_QOS_DEFAULT));

    // Together with the profile source and the name below, this covers a plain flag, a sequence
    // and a string, so reading back needs a deep copy to match.
    qos.q.entity_factory.autoenable_created_entities = DDS_BOOLEAN_FALSE;
    // set_qos reads every source again: the one given must exist.
    ASSERT_TRUE(DDS_StringSeq_addElement(&qos.q.profile.url_profile, "str://\"<dds/>\""));
    qos.q.monitoring.application_name = DDS_String_dup("app");
    ASSERT_EQ(DDS_DomainParticipantFactory_set_qos(factory_, &qos.q), DDS_RETCODE_OK);
    FactoryQos back;
    ASSERT_EQ(DDS_DomainParticipantFactory_get_qos(factory_, &back.q), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_DomainParticipantFactoryQos_equals(&back.q, &qos.q));

    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DomainParticipantFactory_get_qos(factory_, nullptr), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDS_DomainParticipantFactory_set_qos(nullptr, &qos.q), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("Bad parameter: qos"));
    EXPECT_TRUE(log.contains("Bad parameter: self"));
}

TEST_F(FactoryQosAccess, InconsistentQosChangesNothing) {
    FactoryQos qos;
    // An initial count of 0 makes the record inconsistent. The entity factory change beside it is
    // valid alone, so finding autoenable still true afterwards shows that nothing was applied in
    // part.
    qos.q.resource_limits.initial_objects_per_thread = 0;
    qos.q.entity_factory.autoenable_created_entities = DDS_BOOLEAN_FALSE;
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DomainParticipantFactory_set_qos(factory_, &qos.q), DDS_RETCODE_INCONSISTENT_POLICY);
    EXPECT_TRUE(log.contains("ERROR: Inconsistent QoS"));
    FactoryQos back;
    ASSERT_EQ(DDS_DomainParticipantFactory_get_qos(factory_, &back.q), DDS_RETCODE_OK);
    EXPECT_TRUE(back.q.entity_factory.autoenable_created_entities);
}

TEST_F(FactoryQosAccess, ResourceLimitsAreFixedOnceAWorkerIsHandedOut) {
    FactoryQos qos;
    qos.q.resource_limits.max_objects_per_thread = 200000;
    ASSERT_EQ(DDS_DomainParticipantFactory_set_qos(factory_, &qos.q), DDS_RETCODE_OK);
    // Handing out a worker is what fixes the limits. The change to 200000 just before it was
    // accepted, and the change to 100000 after it is refused.
    ASSERT_NE(DDS_DomainParticipantFactory_get_workerI(factory_), nullptr);

    qolvtest::LogCapture log;
    qos.q.resource_limits.max_objects_per_thread = 100000;
    // A permitted change sent along with the forbidden one. It must not take effect either, which
    // the read-back checks.
    qos.q.entity_factory.autoenable_created_entities = DDS_BOOLEAN_FALSE;
    EXPECT_EQ(DDS_DomainParticipantFactory_set_qos(factory_, &qos.q), DDS_RETCODE_IMMUTABLE_POLICY);
    EXPECT_TRUE(log.contains("resource_limits.max_objects_per_thread"));
    FactoryQos back;
    ASSERT_EQ(DDS_DomainParticipantFactory_get_qos(factory_, &back.q), DDS_RETCODE_OK);
    EXPECT_EQ(back.q.resource_limits.max_objects_per_thread, 200000);
    EXPECT_TRUE(back.q.entity_factory.autoenable_created_entities);

    // Other policies still change with the limits as they are.
    qos.q.resource_limits.max_objects_per_thread = 200000;
    // The limits equal the stored ones again, so the autoenable change left in the record from the
    // refused call now goes through.
    EXPECT_EQ(DDS_DomainParticipantFactory_set_qos(factory_, &qos.q), DDS_RETCODE_OK);
}

TEST_F(FactoryQosAccess, ChangedLoggingConfiguresTheLogger) {
    QOLV_Config_Logger *logger = QOLV_Config_Logger_get_instance();
    // The logger outlives the factory, so its verbosity is remembered here and put back at the
    // end.
    const QOLV_Config_LogVerbosity before =
        QOLV_Config_Logger_get_verbosity_by_category(logger, QOLV_CONFIG_LOG_CATEGORY_API);
    FactoryQos qos;
    qos.q.logging.verbosity = QOLV_CONFIG_LOG_VERBOSITY_WARNING;
    qos.q.logging.category = QOLV_CONFIG_LOG_CATEGORY_API;
    ASSERT_EQ(DDS_DomainParticipantFactory_set_qos(factory_, &qos.q), DDS_RETCODE_OK);
    EXPECT_EQ(QOLV_Config_Logger_get_verbosity_by_category(logger, QOLV_CONFIG_LOG_CATEGORY_API),
              QOLV_CONFIG_LOG_VERBOSITY_WARNING);
    QOLV_Config_Logger_set_verbosity_by_category(logger, QOLV_CONFIG_LOG_CATEGORY_API, before);
}

}  // namespace
