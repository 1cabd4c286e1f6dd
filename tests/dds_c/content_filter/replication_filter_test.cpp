// The replication filter: its configuration types on the wire and as
// Base64 text, the participant's "DDSSyncFilter" registration, the
// participant's SQL settings as every filter of the SQL engine gets them,
// and which samples a reader of a replicated writer still receives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "dds_c/dds_c.h"
#include "keyed_string_endpoints.h"
#include "dds_c/dds_c_replication_filter.h"
#include "test_support.h"

namespace {

// Fills the GUID with sixteen consecutive octets: guidOf(0x10) is 0x10 to 0x1F and guidOf(0x20) is
// 0x20 to 0x2F. Different tags differ in each position, and since the octets of one GUID are not
// all equal, no tag gives an all-zero one.
DDS_GUID_t guidOf(unsigned char tag) {
    DDS_GUID_t g = DDS_GUID_UNKNOWN;
    for (int i = 0; i < 16; ++i) g.value[i] = static_cast<DDS_Octet>(tag + i);
    return g;
}

// The configuration has its own GUID type, so the octets are copied across. The size comes from
// the destination, which requires both arrays to have the same length.
DDS_Filter_Guid filterGuidOf(const DDS_GUID_t &g) {
    DDS_Filter_Guid f;
    std::memcpy(f.value, g.value, sizeof f.value);
    return f;
}

// A configuration sample owned by the test.
struct Configuration {
    // Made with the struct and destroyed by its destructor. Use a Configuration in place: a copy
    // would hold the same pointer and destroy it a second time.
    DDS_Filter_ReplicationFilter *sample = DDS_Filter_ReplicationFilterPluginSupport_create_data();
    ~Configuration() { DDS_Filter_ReplicationFilterPluginSupport_destroy_data(sample); }
    // Appends one source component. The ASSERT returns from this method only, so a failed growth
    // is recorded but the calling test goes on.
    void add(const DDS_GUID_t &source, const DDS_GUID_t &provider, DDS_Long high, DDS_UnsignedLong low) {
        // The old length is the index of the new element: on an empty sequence n is 0, the length
        // becomes 1 and element 0 is filled in.
        const DDS_Long n = DDS_Filter_SourceComponentSeq_get_length(&sample->source_components);
        ASSERT_TRUE(DDS_Filter_SourceComponentSeq_ensure_length(&sample->source_components, n + 1, n + 1));
        DDS_Filter_SourceComponent *c = DDS_Filter_SourceComponentSeq_get_reference(&sample->source_components, n);
        c->source_virtual_guid = filterGuidOf(source);
        c->selected_remote_provider = filterGuidOf(provider);
        c->last_published_virtual_sn.high = high;
        c->last_published_virtual_sn.low = low;
    }
    // The encoder hands back a string the caller must release, so it is copied into a std::string
    // and freed here. A null result is recorded as a failure and becomes an empty string; ASSERT
    // cannot be used in a function that returns a value.
    std::string expression() const {
        char *text = DDS_SyncFilter_encodeReplicationFilter(sample);
        EXPECT_NE(text, nullptr);
        std::string result = text != nullptr ? text : "";
        DDS_String_free(text);
        return result;
    }
};

// Serializes in two passes: a call with a null buffer reports the length needed, and the second
// call writes into a buffer of that size. The final resize keeps only the length reported by the
// second call. Tests compare these octets to compare whole samples.
std::vector<unsigned char> serialize(const DDS_Filter_ReplicationFilter *sample) {
    DDS_UnsignedLong length = 0;
    EXPECT_TRUE(DDS_Filter_ReplicationFilterPlugin_serialize_to_cdr_buffer(nullptr, &length, sample));
    std::vector<unsigned char> octets(length);
    EXPECT_TRUE(DDS_Filter_ReplicationFilterPlugin_serialize_to_cdr_buffer(reinterpret_cast<char *>(octets.data()),
                                                                           &length, sample));
    octets.resize(length);
    return octets;
}

TEST(ReplicationFilterTypes, AnEmptyConfigurationIsThirtyTwoOctetsAndItsBase64Text) {
    Configuration empty;
    ASSERT_NE(empty.sample, nullptr);
    ASSERT_NE(empty.sample->user_filter, nullptr);
    EXPECT_STREQ(empty.sample->user_filter, "");
    // Fixed octets pin the wire format itself. A change made alike to the encoder and the decoder
    // would still pass a round trip, but it fails here.
    std::vector<unsigned char> expected(32, 0);
    expected[1] = 0x01;
    expected[4] = 0x01;
    EXPECT_EQ(serialize(empty.sample), expected);
    // Thirty-two octets are ten groups of three and two left over, so the Base64 text is 44
    // characters long and ends in one "=".
    EXPECT_EQ(empty.expression(), "AAEAAAEAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=");
}

TEST(ReplicationFilterTypes, AConfigurationDecodesBackEqual) {
    {
        // Encodes and decodes once before the heap check starts, so that records made at first use
        // are not counted as leaks. The block's own scope frees both samples before counting
        // begins.
        Configuration warm;
        warm.add(guidOf(1), guidOf(2), 0, 1);
        Configuration decoded;
        ASSERT_TRUE(DDS_SyncFilter_decodeReplicationFilter(decoded.sample, warm.expression().c_str()));
    }
    // Declared before the samples, so it is destroyed after them, when they have already released
    // their memory.
    qolvtest::HeapCheck heap;
    Configuration original;
    ASSERT_TRUE(DDS_String_replace(&original.sample->user_filter, "value <> 'x'") != nullptr);
    original.sample->self_guid = filterGuidOf(guidOf(0x10));
    original.add(guidOf(0x20), guidOf(0x30), 0, 5);
    // The values sit at the sign boundaries: the high part is signed and the low part unsigned, so
    // a mix-up of the two on the wire or in the text would change -1 or 0x80000000.
    original.add(guidOf(0x40), DDS_GUID_UNKNOWN, -1, 0x80000000u);
    Configuration decoded;
    ASSERT_TRUE(DDS_SyncFilter_decodeReplicationFilter(decoded.sample, original.expression().c_str()));
    EXPECT_STREQ(decoded.sample->user_filter, "value <> 'x'");
    // Comparing the octets covers the members not checked one by one, such as the own GUID and the
    // first component.
    EXPECT_EQ(serialize(decoded.sample), serialize(original.sample));
    ASSERT_EQ(DDS_Filter_SourceComponentSeq_get_length(&decoded.sample->source_components), 2);
    const DDS_Filter_SourceComponent *second =
        DDS_Filter_SourceComponentSeq_get_reference(&decoded.sample->source_components, 1);
    EXPECT_EQ(second->last_published_virtual_sn.high, -1);
    EXPECT_EQ(second->last_published_virtual_sn.low, 0x80000000u);
    Configuration copy;
    // The copy is made from the decoded sample but compared with the original, so decoding and
    // copying must both keep the content.
    ASSERT_TRUE(DDS_Filter_ReplicationFilter_copy(copy.sample, decoded.sample));
    EXPECT_EQ(serialize(copy.sample), serialize(original.sample));
}

TEST(ReplicationFilterTypes, CreationWithoutMemoryIsRefusedAndNoTypeHasAKey) {
    qolvtest::LogCapture log;
    DDS_TypeAllocationParams_t params = DDS_TYPE_ALLOCATION_PARAMS_DEFAULT;
    // With this flag off, creation must return null and log the parameter and its value, not hand
    // out a sample without its memory.
    params.allocate_memory = DDS_BOOLEAN_FALSE;
    EXPECT_EQ(DDS_Filter_ReplicationFilterPluginSupport_create_data_w_params(&params), nullptr);
    EXPECT_TRUE(log.contains("alloc_params->allocate_memory"));
    EXPECT_TRUE(log.contains("false"));
    EXPECT_EQ(DDS_Filter_GuidPlugin_get_key_kind(), 0);
    EXPECT_EQ(DDS_Filter_SeqNumberPlugin_get_key_kind(), 0);
    EXPECT_EQ(DDS_Filter_SourceComponentPlugin_get_key_kind(), 0);
    EXPECT_EQ(DDS_Filter_ReplicationFilterPlugin_get_key_kind(), 0);
    EXPECT_STREQ(DDS_TypeCode_name(DDS_Filter_ReplicationFilter_get_typecode(), nullptr),
                 "DDS::Filter::ReplicationFilter");
}

TEST(ReplicationFilterTypes, RefusesTextThatIsNotBase64) {
    qolvtest::HeapCheck heap;
    qolvtest::LogCapture log;
    Configuration decoded;
    // The space and the "!" lie outside the Base64 alphabet. The heap check around the call also
    // makes the refusal release whatever it allocated on the way.
    EXPECT_FALSE(DDS_SyncFilter_decodeReplicationFilter(decoded.sample, "not base64!"));
    EXPECT_TRUE(log.contains("expression Base64 string"));
}

// A filter compiled from an expression, evaluated on sample information.
struct Compiled {
    // The filter outlives what it compiled: the destructor passes the filter to the finalize call
    // for the data, so the filter must be deleted last.
    DDS_SyncFilter *filter = DDS_SyncFilter_new(nullptr, nullptr, nullptr);
    void *data = nullptr;
    ~Compiled() {
        DDS_SyncFilter_filterFinalize(filter, data);
        DDS_SyncFilter_delete(filter);
    }
    // Hands the current data to the compiler as the old result and takes the new result in a
    // separate variable. Only success replaces `data`, so after a failure the earlier filter is
    // still there to evaluate. After a success nothing here finalizes the old data, so the wrapper
    // relies on the compile call to take it over.
    DDS_ReturnCode_t compile(const std::string &expression) {
        DDS_StringSeq none = DDS_SEQUENCE_INITIALIZER;
        void *fresh = nullptr;
        const DDS_ReturnCode_t rc = DDS_SyncFilter_compile(filter, &fresh, expression.c_str(), &none,
                                                           DDS_KeyedString_get_typecode(), nullptr, data);
        if (rc == DDS_RETCODE_OK) data = fresh;
        return rc;
    }
    // Evaluates on sample information alone and passes a null sample. Use it only with
    // configurations that have no SQL condition; one that reads members needs a direct evaluate
    // call with a real sample. By default both the related GUID and the source GUID are unknown.
    bool passes(const DDS_GUID_t &writer, DDS_Long high, DDS_UnsignedLong low,
                const DDS_GUID_t &related = DDS_GUID_UNKNOWN, const DDS_GUID_t &source = DDS_GUID_UNKNOWN) {
        DDS_FilterSampleInfo info = DDS_FILTERSAMPLEINFO_DEFAULT;
        info.sample_identity.writer_guid = writer;
        info.sample_identity.sequence_number.high = high;
        info.sample_identity.sequence_number.low = low;
        info.related_source_guid = related;
        info.source_guid = source;
        return DDS_SyncFilter_evaluate(filter, data, nullptr, &info) != DDS_BOOLEAN_FALSE;
    }
};

// The first use of the types and of the SQL compiler makes records the
// process keeps (interpreter programs, filter-side types): a leak check
// counts only what follows that first use.
void warmUp() {
    Configuration config;
    config.add(guidOf(0x70), guidOf(0x71), 0, 1);
    // A user filter is set so that the compile below goes through the SQL engine too and makes its
    // first-use records as well as those of the types.
    ASSERT_TRUE(DDS_String_replace(&config.sample->user_filter, "key = 'a'") != nullptr);
    Configuration decoded;
    ASSERT_TRUE(DDS_SyncFilter_decodeReplicationFilter(decoded.sample, config.expression().c_str()));
    Compiled compiled;
    ASSERT_EQ(compiled.compile(config.expression()), DDS_RETCODE_OK);
}

struct WarmHeapCheck {
    // Members are initialized in declaration order, so the warm-up runs before `heap` begins
    // counting; swapping the two would report first-use records as leaks. The comma expression
    // gives the void call a value. Tests declare this struct first so that it is destroyed last.
    bool warmed = (warmUp(), true);
    qolvtest::HeapCheck heap;
};

TEST(ReplicationFilterRule, PassesOnlyWhatTheReaderHasNotYetReceived) {
    WarmHeapCheck heap;
    const DDS_GUID_t self = guidOf(0x10), virtualWriter = guidOf(0x20), other = guidOf(0x30);
    const DDS_GUID_t provider = guidOf(0x40), stranger = guidOf(0x50);
    Configuration config;
    config.sample->self_guid = filterGuidOf(self);
    // The reader has everything from virtualWriter up to number (0, 5) and takes the rest of it
    // from `provider` only.
    config.add(virtualWriter, provider, 0, 5);
    Compiled compiled;
    ASSERT_EQ(compiled.compile(config.expression()), DDS_RETCODE_OK);
    // Numbers compare high part first. Against (0, 5), (0, 6) and (1, 0) are new. A low part of
    // 0x80000000 is new only if compared as unsigned, and (-1, 9) is old only if the high part is
    // compared as signed. "own sample" differs from "unknown source" only in its source GUID,
    // which equals the reader's own. A related GUID must name the selected provider, and even then
    // the number decides: 6 passes and 5 does not, while a stranger's 6 is refused.
    const struct {
        const char *what;
        DDS_GUID_t writer;
        DDS_Long high;
        DDS_UnsignedLong low;
        DDS_GUID_t related;
        DDS_GUID_t source;
        bool passes;
    } rows[] = {
        {"already delivered", virtualWriter, 0, 5, DDS_GUID_UNKNOWN, DDS_GUID_UNKNOWN, false},
        {"older", virtualWriter, 0, 4, DDS_GUID_UNKNOWN, DDS_GUID_UNKNOWN, false},
        {"next", virtualWriter, 0, 6, DDS_GUID_UNKNOWN, DDS_GUID_UNKNOWN, true},
        {"high part", virtualWriter, 1, 0, DDS_GUID_UNKNOWN, DDS_GUID_UNKNOWN, true},
        {"low part unsigned", virtualWriter, 0, 0x80000000u, DDS_GUID_UNKNOWN, DDS_GUID_UNKNOWN, true},
        {"negative high", virtualWriter, -1, 9, DDS_GUID_UNKNOWN, DDS_GUID_UNKNOWN, false},
        {"unknown source", other, 0, 1, DDS_GUID_UNKNOWN, DDS_GUID_UNKNOWN, true},
        {"own sample", other, 0, 1, DDS_GUID_UNKNOWN, self, false},
        {"selected provider", virtualWriter, 0, 6, provider, DDS_GUID_UNKNOWN, true},
        {"selected provider, delivered", virtualWriter, 0, 5, provider, DDS_GUID_UNKNOWN, false},
        {"provider not selected", virtualWriter, 0, 6, stranger, DDS_GUID_UNKNOWN, false},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(compiled.passes(row.writer, row.high, row.low, row.related, row.source), row.passes) << row.what;
    }
}

TEST(ReplicationFilterRule, AKnownProviderWithNoComponentsNeverPassesAndSqlAddsItsCondition) {
    WarmHeapCheck heap;
    Configuration config;
    config.sample->self_guid = filterGuidOf(guidOf(0x10));
    Compiled compiled;
    ASSERT_EQ(compiled.compile(config.expression()), DDS_RETCODE_OK);
    // With no components there is no number to compare with, so a sample with no related GUID
    // passes. One that names a provider is refused, because no component selects that provider.
    EXPECT_TRUE(compiled.passes(guidOf(1), 0, 1));
    EXPECT_FALSE(compiled.passes(guidOf(1), 0, 1, guidOf(2)));

    ASSERT_TRUE(DDS_String_replace(&config.sample->user_filter, "key = 'a'") != nullptr);
    // Compiles a second time into the same object, so this also covers a successful recompile that
    // is given the earlier data.
    ASSERT_EQ(compiled.compile(config.expression()), DDS_RETCODE_OK);
    // The SQL condition reads the key, so a real sample is needed here in place of the null that
    // `passes` hands over.
    DDS_KeyedString *sample = DDS_KeyedStringPluginSupport_create_data();
    ASSERT_TRUE(DDS_String_replace(&sample->key, "a") != nullptr);
    // Both evaluations use the same information, with a source GUID other than the configured own
    // one, so only the change of key from "a" to "b" can turn the result.
    DDS_FilterSampleInfo info = DDS_FILTERSAMPLEINFO_DEFAULT;
    info.sample_identity.writer_guid = guidOf(1);
    info.source_guid = guidOf(1);
    EXPECT_TRUE(DDS_SyncFilter_evaluate(compiled.filter, compiled.data, sample, &info));
    ASSERT_TRUE(DDS_String_replace(&sample->key, "b") != nullptr);
    EXPECT_FALSE(DDS_SyncFilter_evaluate(compiled.filter, compiled.data, sample, &info));
    DDS_KeyedStringPluginSupport_destroy_data(sample);
}

TEST(ReplicationFilterRule, AFailedRecompileKeepsThePreviousFilter) {
    WarmHeapCheck heap;
    qolvtest::LogCapture log;
    Configuration config;
    config.sample->self_guid = filterGuidOf(guidOf(0x10));
    config.add(guidOf(0x20), DDS_GUID_UNKNOWN, 0, 5);
    Compiled compiled;
    ASSERT_EQ(compiled.compile(config.expression()), DDS_RETCODE_OK);
    // The pointer is kept to show that a failed compile does not swap the data. The two `passes`
    // calls at the end are needed as well, since data changed in place would keep its address.
    const void *before = compiled.data;
    // Fails at the first stage: the text cannot be decoded, and both the decoder and the compile
    // step log a message.
    EXPECT_EQ(compiled.compile("%%%"), DDS_RETCODE_ERROR);
    EXPECT_TRUE(log.contains("expression Base64 string"));
    EXPECT_TRUE(log.contains("expression into synchronization data"));
    // Fails at the second stage: this configuration decodes, but its SQL condition names a member
    // the type lacks. The previous filter must survive this too.
    ASSERT_TRUE(DDS_String_replace(&config.sample->user_filter, "no_such_member = 1") != nullptr);
    EXPECT_NE(compiled.compile(config.expression()), DDS_RETCODE_OK);
    EXPECT_TRUE(log.contains("no_such_member = 1"));
    EXPECT_EQ(compiled.data, before);
    EXPECT_FALSE(compiled.passes(guidOf(0x20), 0, 5));
    EXPECT_TRUE(compiled.passes(guidOf(0x20), 0, 6));
}

class ReplicationFilterTopicTest : public ::testing::Test {
protected:
    void SetUp() override {
        factory = DDS_DomainParticipantFactory_get_instance();
        participant = DDS_DomainParticipantFactory_create_participant(factory, 45, &DDS_PARTICIPANT_QOS_DEFAULT,
                                                                      nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(participant, nullptr);
        ASSERT_EQ(DDS_KeyedStringTypeSupport_register_type(participant, DDS_KeyedStringTYPENAME), DDS_RETCODE_OK);
        topic = DDS_DomainParticipant_create_topic(participant, "Replicated", DDS_KeyedStringTYPENAME,
                                                   &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(topic, nullptr);
    }
    void TearDown() override {
        // Tests leave their filtered topics, readers and writers behind; this call removes them so
        // that the participant can be deleted.
        EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(participant), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, participant), DDS_RETCODE_OK);
    }
    // Creates a topic filtered by the replication filter and returns null when the expression is
    // refused. The name is fixed, so a test makes one such topic at a time.
    DDS_ContentFilteredTopic *filtered(const std::string &expression) {
        DDS_StringSeq none = DDS_SEQUENCE_INITIALIZER;
        return DDS_DomainParticipant_create_contentfilteredtopic_with_filter(
            participant, "Needed", topic, expression.c_str(), &none, DDS_SYNCFILTER_NAME);
    }
    DDS_KeyedStringDataReader *reader(DDS_ContentFilteredTopic *cft) {
        return qolv::test::keyedStringReader(participant, cft);
    }
    DDS_KeyedStringDataWriter *writer() { return qolv::test::keyedStringWriter(participant, topic); }
    static std::vector<std::string> take(DDS_KeyedStringDataReader *r) { return qolv::test::takeValues(r); }

    DDS_DomainParticipantFactory *factory = nullptr;
    DDS_DomainParticipant *participant = nullptr;
    DDS_Topic *topic = nullptr;
};

TEST_F(ReplicationFilterTopicTest, TheParticipantRegistersTheFilterAsBuiltin) {
    // The lookup returns the pointer the filter was registered with as its data. For this filter
    // that is the DDS_SyncFilter itself, which is what makes the cast valid and what the
    // `filter_data` check below confirms.
    auto *filter =
        static_cast<DDS_SyncFilter *>(DDS_DomainParticipant_lookup_contentfilter(participant, "DDSSyncFilter"));
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->filter.compile, &DDS_SyncFilter_compile);
    EXPECT_EQ(SYNC_FILTER_DEFAULT.evaluate, &DDS_SyncFilter_evaluate);
    EXPECT_EQ(filter->filter.filter_data, filter);
    // An application can unregister a filter it registered, but a builtin one must refuse.
    EXPECT_EQ(DDS_DomainParticipant_unregister_contentfilter(participant, "DDSSyncFilter"), DDS_RETCODE_BAD_PARAMETER);
}

// A participant QoS with the SQL engine's properties (a null value is
// left out).
struct SqlPropertiesQos {
    DDS_DomainParticipantQos qos;
    SqlPropertiesQos(const char *minBufferSize, const char *trimToSize, const char *unknownDiscriminator) {
        // The structure must be initialized before the defaults are copied into it. The destructor
        // finalizes it, which releases the added properties.
        DDS_DomainParticipantQos_initialize(&qos);
        DDS_DomainParticipantFactory_get_default_participant_qos(DDS_DomainParticipantFactory_get_instance(), &qos);
        const std::pair<const char *, const char *> properties[] = {
            {"dds.content_filter.sql.deserialized_sample.min_buffer_size", minBufferSize},
            {"dds.content_filter.sql.deserialized_sample.trim_to_size", trimToSize},
            {"dds.sample_assignability.accept_unknown_union_discriminator", unknownDiscriminator}};
        for (const auto &[name, value] : properties) {
            if (value != nullptr) {
                EXPECT_EQ(DDS_PropertyQosPolicyHelper_add_property(&qos.property, name, value, DDS_BOOLEAN_FALSE),
                          DDS_RETCODE_OK);
            }
        }
    }
    ~SqlPropertiesQos() { DDS_DomainParticipantQos_finalize(&qos); }
};

// The participant's SQL properties reach the settings every filter of the
// SQL engine compiles with: "DDSSQL", the string match and the replication
// filter's SQL part.
TEST(ReplicationFilterSettings, TheParticipantsSqlPropertiesReachEveryFilterOfTheSqlEngine) {
    struct Case {
        const char *minBufferSize;
        const char *trimToSize;
        const char *unknownDiscriminator;
        DDS_Long expectedMinBufferSize;
        DDS_Long expectedTrim;
        DDS_Octet expectedUnionMode;
    };
    // In the second case the missing buffer size gives the default of 0x8000, that is 32768, and
    // "on" does not count as a true value, so trimming stays 0. The first case turns it on with
    // "YES".
    const Case cases[] = {
        {"4096", "YES", "2", 4096, 1, 2},
        {nullptr, "on", "1", 0x8000, 0, 1},
    };
    DDS_DomainParticipantFactory *factory = DDS_DomainParticipantFactory_get_instance();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.minBufferSize != nullptr ? c.minBufferSize : "(none)");
        DDS_DomainParticipant *participant = nullptr;
        {
            // The QoS is destroyed at the end of this block, before the filters are inspected, so
            // the settings read below cannot depend on memory the QoS owned.
            const SqlPropertiesQos settings(c.minBufferSize, c.trimToSize, c.unknownDiscriminator);
            participant = DDS_DomainParticipantFactory_create_participant(factory, 45, &settings.qos, nullptr,
                                                                          DDS_STATUS_MASK_NONE);
        }
        ASSERT_NE(participant, nullptr);
        auto *filter =
            static_cast<DDS_SyncFilter *>(DDS_DomainParticipant_lookup_contentfilter(participant, "DDSSyncFilter"));
        ASSERT_NE(filter, nullptr);
        struct Named {
            const char *name;
            const DDS_SqlFilterGeneratorQos *generator;
        };
        // The lookups return different kinds of object. For the SQL and string match filters the
        // pointer is the settings structure itself; the replication filter is a larger object that
        // carries its settings in `generator_qos`. A new row must use the cast that fits its
        // filter.
        const Named filters[] = {
            {"DDSSQL", static_cast<DDS_SqlFilterGeneratorQos *>(
                           DDS_DomainParticipant_lookup_contentfilter(participant, DDS_SQLFILTER_NAME))},
            {"DDSSTRINGMATCH", static_cast<DDS_SqlFilterGeneratorQos *>(DDS_DomainParticipant_lookup_contentfilter(
                                   participant, DDS_STRINGMATCHFILTER_NAME))},
            {"DDSSyncFilter", &filter->generator_qos},
        };
        for (const Named &f : filters) {
            SCOPED_TRACE(f.name);
            // Checked before the fields are read, since a failed lookup gives null.
            ASSERT_NE(f.generator, nullptr);
            EXPECT_EQ(f.generator->deserialized_sample_min_buffer_size, c.expectedMinBufferSize);
            EXPECT_EQ(f.generator->deserialized_sample_trim_to_size, c.expectedTrim);
            EXPECT_EQ(f.generator->sample_settings[1], c.expectedUnionMode);
        }

        ASSERT_EQ(DDS_KeyedStringTypeSupport_register_type(participant, DDS_KeyedStringTYPENAME), DDS_RETCODE_OK);
        DDS_Topic *topic = DDS_DomainParticipant_create_topic(participant, "Replicated", DDS_KeyedStringTYPENAME,
                                                              &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(topic, nullptr);
        Configuration config;
        // Reading the settings is not enough: a replication filter with an SQL condition and a
        // plain SQL filter must also compile under them.
        ASSERT_TRUE(DDS_String_replace(&config.sample->user_filter, "key = 'a'") != nullptr);
        DDS_StringSeq none = DDS_SEQUENCE_INITIALIZER;
        EXPECT_NE(DDS_DomainParticipant_create_contentfilteredtopic_with_filter(
                      participant, "Needed", topic, config.expression().c_str(), &none, DDS_SYNCFILTER_NAME),
                  nullptr);
        DDS_StringSeq one = DDS_SEQUENCE_INITIALIZER;
        EXPECT_NE(DDS_DomainParticipant_create_contentfilteredtopic_with_filter(participant, "Sql", topic, "key = 'a'",
                                                                                &one, DDS_SQLFILTER_NAME),
                  nullptr);
        // Done inside the loop, so each case starts with a new participant and can use the same
        // topic names again.
        EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(participant), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, participant), DDS_RETCODE_OK);
    }
}

// A minimum buffer size that cannot be read leaves no SQL filter to
// register, so no participant is made; a replication filter made from
// such settings keeps the SQL engine's defaults.
TEST(ReplicationFilterSettings, AnUnreadableBufferSizeRefusesTheParticipant) {
    const SqlPropertiesQos settings("abc", "yes", "2");
    {
        // Both halves of the test look for the same message. This capture ends with the block, so
        // the participant's failure cannot satisfy the check on the filter made directly.
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_DomainParticipantFactory_create_participant(DDS_DomainParticipantFactory_get_instance(), 45,
                                                                  &settings.qos, nullptr, DDS_STATUS_MASK_NONE),
                  nullptr);
        EXPECT_TRUE(log.contains("SQL filter generator QoS"));
    }
    qolvtest::LogCapture log;
    // Given the same settings, the filter is still created and the failure is only logged.
    DDS_SyncFilter *filter = DDS_SyncFilter_new(nullptr, &settings.qos, nullptr);
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(log.contains("SQL filter generator QoS"));
    EXPECT_EQ(filter->generator_qos.deserialized_sample_min_buffer_size,
              DDS_SQLFILTER_QOS_DEFAULT.deserialized_sample_min_buffer_size);
    // The fallback covers the settings as a whole: the union value "2" is accepted in the test
    // above, yet here it gives way to the default along with the buffer size.
    EXPECT_EQ(filter->generator_qos.deserialized_sample_trim_to_size,
              DDS_SQLFILTER_QOS_DEFAULT.deserialized_sample_trim_to_size);
    EXPECT_EQ(filter->generator_qos.sample_settings[1], DDS_SQLFILTER_QOS_DEFAULT.sample_settings[1]);
    DDS_SyncFilter_delete(filter);
}

TEST_F(ReplicationFilterTopicTest, ReaderReceivesOnlySamplesItStillNeeds) {
    const DDS_GUID_t self = guidOf(0x10), virtualWriter = guidOf(0x20), otherWriter = guidOf(0x30);
    Configuration config;
    config.sample->self_guid = filterGuidOf(self);
    // No provider is selected for this writer, so samples that name a provider are refused
    // whatever their number.
    config.add(virtualWriter, DDS_GUID_UNKNOWN, 0, 5);
    DDS_ContentFilteredTopic *cft = filtered(config.expression());
    ASSERT_NE(cft, nullptr);
    // The reader exists before the first write, so a sample missing at the end was filtered out
    // and not written too early.
    DDS_KeyedStringDataReader *r = reader(cft);
    ASSERT_NE(r, nullptr);
    DDS_KeyedStringDataWriter *w = writer();
    ASSERT_NE(w, nullptr);
    // Source comes before related here, the reverse of the table in the rule test. "own" is
    // dropped for its source GUID although its writer has no component. "unselected" is dropped
    // although 9 is past 5, because its related GUID matches no selected provider.
    const struct {
        const char *value;
        DDS_GUID_t writer;
        DDS_Long high;
        DDS_UnsignedLong low;
        DDS_GUID_t source;
        DDS_GUID_t related;
    } writes[] = {
        {"delivered", virtualWriter, 0, 5, DDS_GUID_UNKNOWN, DDS_GUID_UNKNOWN},
        {"next", virtualWriter, 0, 6, DDS_GUID_UNKNOWN, DDS_GUID_UNKNOWN},
        {"high", virtualWriter, 1, 0, DDS_GUID_UNKNOWN, DDS_GUID_UNKNOWN},
        {"unsigned", virtualWriter, 0, 0x80000000u, DDS_GUID_UNKNOWN, DDS_GUID_UNKNOWN},
        {"other", otherWriter, 0, 1, DDS_GUID_UNKNOWN, DDS_GUID_UNKNOWN},
        {"own", otherWriter, 0, 2, self, DDS_GUID_UNKNOWN},
        {"unselected", virtualWriter, 0, 9, DDS_GUID_UNKNOWN, guidOf(0x60)},
    };
    for (const auto &write : writes) {
        // One real writer stands in for several: each write carries the identity of the virtual
        // writer it pretends to come from. Starting from the defaults each time keeps one row's
        // GUIDs out of the next.
        DDS_WriteParams_t params = DDS_WRITEPARAMS_DEFAULT;
        params.identity.writer_guid = write.writer;
        params.identity.sequence_number.high = write.high;
        params.identity.sequence_number.low = write.low;
        params.source_guid = write.source;
        params.related_source_guid = write.related;
        // The value also serves as the key, so each sample is an instance of its own.
        ASSERT_EQ(DDS_KeyedStringDataWriter_write_string_w_key_w_params(w, write.value, write.value, &params),
                  DDS_RETCODE_OK)
            << write.value;
    }
    // The endpoints are reliable and keep all, so neither loss nor replacement explains a missing
    // value. The take follows the last write without a wait, so the test relies on samples having
    // reached the reader by the time the write returns.
    EXPECT_EQ(take(r), (std::vector<std::string>{"next", "high", "unsigned", "other"}));
}

TEST_F(ReplicationFilterTopicTest, ANonBase64ExpressionFailsCreation) {
    qolvtest::LogCapture log;
    // A filter that cannot compile must leave no topic behind, only a null result and the same two
    // messages a direct compile logs.
    EXPECT_EQ(filtered("this is not base64"), nullptr);
    EXPECT_TRUE(log.contains("expression Base64 string"));
    EXPECT_TRUE(log.contains("expression into synchronization data"));
}

}  // namespace
