// Content-filtered topics through the public API: readers receive only
// what the filter passes, expressions and parameters change at run time,
// the registry of filters, the priority filter and teardown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dds_c/dds_c.h"
#include "keyed_string_endpoints.h"
#include "domain/domain_participant_factory_impl.h"
#include "test_support.h"

namespace {

// Owns a DDS string sequence for the length of a scope, so the tests can write parameter lists
// inline and failed assertions do not leak them. As a temporary argument it lives until the whole
// call expression ends.
struct StringSeq {
    DDS_StringSeq value = DDS_SEQUENCE_INITIALIZER;
    StringSeq(std::initializer_list<const char *> items = {}) {
        // Length and maximum are both set to the item count, so each reference taken in the loop
        // is in range. An empty list gives a sequence of length 0.
        DDS_StringSeq_ensure_length(&value, DDS_Long(items.size()), DDS_Long(items.size()));
        DDS_Long i = 0;
        // The string is replaced through its slot, so the sequence gets its own copy and can free
        // it on finalize.
        for (const char *s : items) DDS_String_replace(DDS_StringSeq_get_reference(&value, i++), s);
    }
    ~StringSeq() { DDS_StringSeq_finalize(&value); }
    // Copies the strings out, which lets a test compare the whole list, order and length included,
    // in one expectation.
    std::vector<std::string> items() const {
        std::vector<std::string> out;
        for (DDS_Long i = 0; i < DDS_StringSeq_get_length(&value); ++i) {
            out.emplace_back(*DDS_StringSeq_get_reference(&value, i));
        }
        return out;
    }
};

// Each test starts with one participant and the topic "Words" on it. Filtered topics, readers and
// writers are made by the helpers on that participant, and deletion is left to TearDown unless a
// test is about deletion itself.
class ContentFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        factory = DDS_DomainParticipantFactory_get_instance();
        participant = newParticipant();
        ASSERT_NE(participant, nullptr);
        topic = DDS_DomainParticipant_create_topic(participant, "Words", DDS_KeyedStringTYPENAME,
                                                   &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(topic, nullptr);
    }
    void TearDown() override {
        for (DDS_DomainParticipant *p : participants) {
            // A participant that still has entities cannot be deleted, so they are removed first.
            // This must also succeed for a participant that a test has already emptied.
            EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(p), DDS_RETCODE_OK);
            EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, p), DDS_RETCODE_OK);
        }
    }
    DDS_DomainParticipant *newParticipant() {
        DDS_DomainParticipant *p = DDS_DomainParticipantFactory_create_participant(
            factory, 44, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        if (p != nullptr) {
            // The type has to be registered on each participant before a topic can use it. Only a
            // participant that was really created is recorded, so TearDown never sees a null
            // pointer.
            DDS_KeyedStringTypeSupport_register_type(p, DDS_KeyedStringTYPENAME);
            participants.push_back(p);
        }
        return p;
    }
    // Name and filter class have defaults, so a test with one SQL filter gives only expression and
    // parameters. A test that keeps several filtered topics alive must pass different names.
    DDS_ContentFilteredTopic *filtered(const char *expression, const StringSeq &params,
                                       const char *filter = DDS_SQLFILTER_NAME, const char *name = "Some") {
        return DDS_DomainParticipant_create_contentfilteredtopic_with_filter(participant, name, topic, expression,
                                                                             &params.value, filter);
    }
    DDS_KeyedStringDataReader *reader(DDS_ContentFilteredTopic *cft) {
        return qolv::test::keyedStringReader(participant, cft);
    }
    DDS_KeyedStringDataWriter *writer() { return qolv::test::keyedStringWriter(participant, topic); }
    static std::vector<std::string> take(DDS_KeyedStringDataReader *r) { return qolv::test::takeValues(r); }
    // Returns how many samples the content filter has dropped for this reader, which tells
    // filtered samples apart from samples that never arrived.
    static DDS_LongLong dropped(DDS_KeyedStringDataReader *r) {
        DDS_DataReaderCacheStatus status;
        DDS_DataReaderCacheStatus_initialize(&status);
        DDS_DataReader_get_datareader_cache_status(DDS_KeyedStringDataReader_as_datareader(r), &status);
        const DDS_LongLong n = status.content_filter_dropped_sample_count;
        DDS_DataReaderCacheStatus_finalize(&status);
        return n;
    }
    static void writeAll(DDS_KeyedStringDataWriter *w, std::initializer_list<const char *> values) {
        for (const char *v : values) {
            // Each value is also its own key, so different strings are different instances and do
            // not push each other out of a short per-instance history. A failed assertion leaves
            // only this helper, not the test that called it.
            ASSERT_EQ(DDS_KeyedStringDataWriter_write_string_w_key(w, v, v, &DDS_HANDLE_NIL), DDS_RETCODE_OK);
        }
    }

    DDS_DomainParticipantFactory *factory = nullptr;
    DDS_DomainParticipant *participant = nullptr;
    DDS_Topic *topic = nullptr;
    std::vector<DDS_DomainParticipant *> participants;
};

TEST_F(ContentFilterTest, ReaderReceivesOnlyMatchingSamplesAndFollowsParameterChanges) {
    // %0 stands for the first parameter, whose quotes are part of its text. With 'a*' the filter
    // passes "apple" and "avocado" and drops "banana", which gives the drop count of 1 below.
    DDS_ContentFilteredTopic *cft = filtered("value MATCH %0", StringSeq{"'a*'"});
    ASSERT_NE(cft, nullptr);
    DDS_KeyedStringDataReader *r = reader(cft);
    ASSERT_NE(r, nullptr);
    DDS_KeyedStringDataWriter *w = writer();
    ASSERT_NE(w, nullptr);
    writeAll(w, {"apple", "banana", "avocado"});
    EXPECT_EQ(take(r), (std::vector<std::string>{"apple", "avocado"}));
    EXPECT_EQ(dropped(r), 1);

    StringSeq b{"'b*'"};
    // The new pattern applies to the existing reader and to samples written from now on: "apricot"
    // is dropped and "blueberry" passes.
    ASSERT_EQ(DDS_ContentFilteredTopic_set_expression_parameters(cft, &b.value), DDS_RETCODE_OK);
    writeAll(w, {"apricot", "blueberry"});
    EXPECT_EQ(take(r), (std::vector<std::string>{"blueberry"}));

    // An expression that does not compile leaves the filter as it was.
    EXPECT_NE(DDS_ContentFilteredTopic_set_expression(cft, "value MATCH", &b.value), DDS_RETCODE_OK);
    EXPECT_STREQ(DDS_ContentFilteredTopic_get_filter_expression(cft), "value MATCH %0");
    // The pattern 'b*' must still be in force after the failed change, so "berry" passes and
    // "almond" does not.
    writeAll(w, {"berry", "almond"});
    EXPECT_EQ(take(r), (std::vector<std::string>{"berry"}));
}

TEST_F(ContentFilterTest, LateJoiningReaderGetsOnlyMatchingHistory) {
    DDS_DataWriterQos qos;
    DDS_DataWriterQos_initialize(&qos);
    // The settings start from the participant's defaults, and only durability and reliability are
    // changed.
    DDS_DomainParticipant_get_default_datawriter_qos(participant, &qos);
    // Transient-local durability makes the writer keep its samples for readers that appear later.
    // The reader below has to ask for the same, or it would not be sent what was written before it
    // existed.
    qos.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
    qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    DDS_KeyedStringDataWriter *w = DDS_KeyedStringDataWriter_narrow(
        DDS_DomainParticipant_create_datawriter(participant, topic, &qos, nullptr, DDS_STATUS_MASK_NONE));
    DDS_DataWriterQos_finalize(&qos);
    ASSERT_NE(w, nullptr);
    // Both samples are written before the reader exists, so they can reach it only as history. The
    // filter must hold there too, which leaves "banana".
    writeAll(w, {"apple", "banana"});
    DDS_DataReaderQos rq;
    DDS_DataReaderQos_initialize(&rq);
    DDS_DomainParticipant_get_default_datareader_qos(participant, &rq);
    rq.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
    rq.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    DDS_ContentFilteredTopic *cft = filtered("value MATCH 'b*'", StringSeq{}, DDS_SQLFILTER_NAME);
    ASSERT_NE(cft, nullptr);
    DDS_KeyedStringDataReader *r = DDS_KeyedStringDataReader_narrow(DDS_DomainParticipant_create_datareader(
        participant, DDS_ContentFilteredTopic_as_topicdescription(cft), &rq, nullptr, DDS_STATUS_MASK_NONE));
    DDS_DataReaderQos_finalize(&rq);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(take(r), (std::vector<std::string>{"banana"}));
}

TEST_F(ContentFilterTest, CreationRefusesBadArguments) {
    const std::string longName(256, 'n');
    // Each row spoils one aspect of an otherwise plausible call and gives text that must appear in
    // the log. "Many" has 101 parameters against a limit of 100, "Index" refers to %1 without any
    // parameter, and "NoMatch" lacks the MATCH operator that the string match filter needs.
    struct Case {
        const char *name;
        const char *expression;
        int parameters;
        const char *filter;
        const char *message;
    } cases[] = {
        {longName.c_str(), "value > 1", 0, DDS_SQLFILTER_NAME, "name"},
        {"Empty", "", 0, DDS_SQLFILTER_NAME, "filter_expression empty"},
        {"Many", "value > 1", 101, DDS_SQLFILTER_NAME, "filter_parameters length not in range [0,100]"},
        {"Two", "value MATCH 'a*'", 2, DDS_STRINGMATCHFILTER_NAME, "too many filter_parameters"},
        {"Index", "value MATCH %1", 0, DDS_STRINGMATCHFILTER_NAME, "parameter index out of range"},
        {"NoMatch", "value = 'a'", 0, DDS_STRINGMATCHFILTER_NAME, "filter_expression"},
    };
    for (const Case &c : cases) {
        StringSeq params;
        DDS_StringSeq_ensure_length(&params.value, c.parameters, c.parameters);
        // The text of the parameters does not matter here, only their number, but each slot is
        // given a real string.
        for (int i = 0; i < c.parameters; ++i) DDS_String_replace(DDS_StringSeq_get_reference(&params.value, i), "1");
        // A new capture per row keeps a message logged by an earlier row from satisfying this one.
        qolvtest::LogCapture log;
        EXPECT_EQ(filtered(c.expression, params, c.filter, c.name), nullptr) << c.message;
        EXPECT_TRUE(log.contains(c.message)) << c.message;
    }
    // The topic belongs to the first participant, so a filtered topic on the second one must be
    // refused even though its name and expression are acceptable.
    DDS_DomainParticipant *other = newParticipant();
    ASSERT_NE(other, nullptr);
    StringSeq none;
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DomainParticipant_create_contentfilteredtopic(other, "Elsewhere", topic, "value > 1", &none.value),
              nullptr);
    EXPECT_TRUE(log.contains("not in same participant"));
}

// Accepts any expression, the empty one included, and keeps no compiled program. It can be paired
// with an evaluate function that does not look at its compile data.
DDS_ReturnCode_t acceptAllCompile(void *, void **data, const char *, const DDS_StringSeq *, const DDS_TypeCode *,
                                  const char *, void *) {
    *data = nullptr;
    return DDS_RETCODE_OK;
}

// Filter callbacks are plain function pointers, so the values are collected in a global. A test
// has to clear it before its own writes.
std::vector<std::string> gSeenValues;

// The cast holds only for topics of the keyed string type. Each value is recorded before the
// decision, so dropped samples are visible as well: "fig" has 3 characters and passes, "cherry"
// has 6 and is dropped.
DDS_Boolean recordAndPassShort(void *, void *, const void *sample, const DDS_FilterSampleInfo *) {
    const auto *s = static_cast<const DDS_KeyedString *>(sample);
    gSeenValues.emplace_back(s->value);
    return std::string(s->value).size() <= 3 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

TEST_F(ContentFilterTest, UserFilterAcceptsEmptyExpressionAndGetsTheDeserializedSample) {
    int tag = 0;
    DDS_ContentFilter f = {acceptAllCompile, nullptr, recordAndPassShort, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr,          &tag};
    ASSERT_EQ(DDS_DomainParticipant_register_contentfilter(participant, "Short", &f), DDS_RETCODE_OK);
    // Lookup returns the filter's own data pointer, here the address of the local tag, and null
    // for a name that was not registered.
    EXPECT_EQ(DDS_DomainParticipant_lookup_contentfilter(participant, "Short"), &tag);
    EXPECT_EQ(DDS_DomainParticipant_lookup_contentfilter(participant, "Absent"), nullptr);
    // The empty expression is passed on to the user's compile function, while the SQL filter
    // refuses it in the test above.
    DDS_ContentFilteredTopic *cft = filtered("", StringSeq{}, "Short");
    ASSERT_NE(cft, nullptr);
    DDS_KeyedStringDataReader *r = reader(cft);
    ASSERT_NE(r, nullptr);
    gSeenValues.clear();
    writeAll(writer(), {"fig", "cherry"});
    // Comparing the complete list shows that each written sample was evaluated exactly once and in
    // write order, including the one that was dropped.
    EXPECT_EQ(gSeenValues, (std::vector<std::string>{"fig", "cherry"}));
    EXPECT_EQ(take(r), (std::vector<std::string>{"fig"}));
    // In use by a filtered topic: the class stays.
    EXPECT_NE(DDS_DomainParticipant_unregister_contentfilter(participant, "Short"), DDS_RETCODE_OK);
}

TEST_F(ContentFilterTest, RegistryRefusesIncompleteTablesAndBuiltinNames) {
    auto noop = [](void *, void *, const DDS_Cookie_t *) {};
    DDS_ContentFilter writerHalf = {
        acceptAllCompile, nullptr, recordAndPassShort, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    // Only the attach and finalize members of the writer side are set and the other writer
    // callbacks stay null. Such a half-filled writer side must be refused as a whole.
    writerHalf.writer_attach = [](void *, void **, void *) { return DDS_RETCODE_OK; };
    writerHalf.writer_finalize = noop;
    {
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_DomainParticipant_register_contentfilter(participant, "Half", &writerHalf),
                  DDS_RETCODE_BAD_PARAMETER);
        EXPECT_TRUE(log.contains("writer filter api"));
    }
    // Built-in classes cannot be unregistered by an application.
    for (const char *name : {"DDSSQL", "DDSSyncFilter"}) {
        EXPECT_EQ(DDS_DomainParticipant_unregister_contentfilter(participant, name), DDS_RETCODE_BAD_PARAMETER);
    }
    // This name counts as built-in although the list below shows the SQL filter as "DDSSQL". The
    // comparison is case-sensitive, so "ddssql" is an ordinary name.
    EXPECT_TRUE(DDS_ContentFilter_is_builtin("ZUVSQLFILTER"));
    EXPECT_FALSE(DDS_ContentFilter_is_builtin("ddssql"));
    StringSeq names;
    ASSERT_EQ(DDS_DomainParticipant_get_registered_contentfilters(participant, &names.value), DDS_RETCODE_OK);
    // The list must hold the four built-in names in this order and nothing else, so it also shows
    // that the refused "Half" left no entry behind.
    EXPECT_EQ(names.items(), (std::vector<std::string>{"DDSSQL", "DDSSTRINGMATCH", "DDSPRIFLTR", "DDSSyncFilter"}));
}

TEST_F(ContentFilterTest, StringMatchRewritesExpressionIntoOneParameter) {
    // The literal pattern is moved out of the expression into parameter 0 with its quotes kept.
    // The filtered topic then looks as if it had been created with %0 and one parameter, and this
    // is what the getters return.
    DDS_ContentFilteredTopic *cft = filtered("value MATCH 'a*'", StringSeq{}, DDS_STRINGMATCHFILTER_NAME);
    ASSERT_NE(cft, nullptr);
    EXPECT_STREQ(DDS_ContentFilteredTopic_get_filter_expression(cft), "value MATCH %0");
    EXPECT_STREQ(DDS_ContentFilteredTopic_get_filter_class_name(cft), "DDSSTRINGMATCH");
    StringSeq got;
    ASSERT_EQ(DDS_ContentFilteredTopic_get_expression_parameters(cft, &got.value), DDS_RETCODE_OK);
    EXPECT_EQ(got.items(), (std::vector<std::string>{"'a*'"}));
}

TEST_F(ContentFilterTest, AppendAndRemoveEditTheParameterList) {
    // Items are edited inside the surrounding quotes: 'a,b' plus c gives 'a,b,c', and an empty ''
    // takes c without a comma. Quotes around the new item are dropped before joining. Removal
    // compares whole items, so taking ab out of 'abc,ab' leaves 'abc'; the other rows remove the
    // first or last item, and unquoted lists work the same way.
    struct Case {
        const char *start;
        bool append;
        const char *value;
        const char *result;
    } cases[] = {
        {"'a,b'", true, "c", "'a,b,c'"},  {"''", true, "c", "'c'"},           {"a", true, "c", "a,c"},
        {"'a'", true, "'c'", "'a,c'"},    {"'abc,ab'", false, "ab", "'abc'"}, {"'a,b,c'", false, "a", "'b,c'"},
        {"'a,b,c'", false, "c", "'a,b'"}, {"a,b", false, "a", "b"},
    };
    // A class that takes any parameter text, so each list is accepted.
    DDS_ContentFilter any = {acceptAllCompile, nullptr, recordAndPassShort, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr,          nullptr};
    ASSERT_EQ(DDS_DomainParticipant_register_contentfilter(participant, "Any", &any), DDS_RETCODE_OK);
    // There is exactly one parameter, so index 0 is the only valid one.
    DDS_ContentFilteredTopic *cft = filtered("", StringSeq{"'x'"}, "Any");
    ASSERT_NE(cft, nullptr);
    for (const Case &c : cases) {
        StringSeq start{c.start};
        // The list is set afresh for each row, so a row does not depend on the result of the one
        // before.
        ASSERT_EQ(DDS_ContentFilteredTopic_set_expression_parameters(cft, &start.value), DDS_RETCODE_OK);
        const DDS_ReturnCode_t rc = c.append
                                        ? DDS_ContentFilteredTopic_append_to_expression_parameter(cft, 0, c.value)
                                        : DDS_ContentFilteredTopic_remove_from_expression_parameter(cft, 0, c.value);
        EXPECT_EQ(rc, DDS_RETCODE_OK) << c.start << " " << c.value;
        StringSeq got;
        ASSERT_EQ(DDS_ContentFilteredTopic_get_expression_parameters(cft, &got.value), DDS_RETCODE_OK);
        EXPECT_EQ(got.items(), (std::vector<std::string>{c.result})) << c.start << " " << c.value;
    }
    qolvtest::LogCapture log;
    // Index 1 is one past the single parameter.
    EXPECT_EQ(DDS_ContentFilteredTopic_append_to_expression_parameter(cft, 1, "c"), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("index"));
    StringSeq tooMany;
    // The limit of 100 parameters holds for later changes as well as for creation.
    DDS_StringSeq_ensure_length(&tooMany.value, 101, 101);
    EXPECT_EQ(DDS_ContentFilteredTopic_set_expression_parameters(cft, &tooMany.value), DDS_RETCODE_BAD_PARAMETER);
}

TEST_F(ContentFilterTest, LentSequencesAreNeverOverrun) {
    // Two parameters are used so that a lent sequence can be too short in its number of slots or
    // in the size of one string.
    DDS_ContentFilteredTopic *cft = filtered("value MATCH %0 OR value MATCH %1", StringSeq{"'a*'", "'bb*'"});
    ASSERT_NE(cft, nullptr);
    // Room for one string only: refused before anything is written.
    char *one[1] = {DDS_String_alloc(16)};
    DDS_StringSeq lent = DDS_SEQUENCE_INITIALIZER;
    ASSERT_TRUE(DDS_StringSeq_loan_contiguous(&lent, one, 0, 1));
    // The sequence does not own the slot, so it cannot be enlarged to two and the call has to
    // fail.
    EXPECT_EQ(DDS_ContentFilteredTopic_get_expression_parameters(cft, &lent), DDS_RETCODE_OUT_OF_RESOURCES);
    // The loan is returned before the same sequence borrows another buffer.
    DDS_StringSeq_unloan(&lent);
    // Two strings, the second too short for "'bb*'".
    char *two[2] = {DDS_String_alloc(16), DDS_String_alloc(2)};
    // The second buffer holds 2 characters plus the terminator, while 'bb*' with its quotes needs
    // 5. A lent string must not be replaced by a larger one, so the call fails again although
    // there are enough slots.
    ASSERT_TRUE(DDS_StringSeq_loan_contiguous(&lent, two, 0, 2));
    EXPECT_EQ(DDS_ContentFilteredTopic_get_expression_parameters(cft, &lent), DDS_RETCODE_OUT_OF_RESOURCES);
    DDS_StringSeq_unloan(&lent);
    // Only the short buffer is exchanged. The unloan above comes first, so the sequence holds no
    // pointer to the memory freed here.
    DDS_String_free(two[1]);
    two[1] = DDS_String_alloc(16);
    ASSERT_TRUE(DDS_StringSeq_loan_contiguous(&lent, two, 0, 2));
    EXPECT_EQ(DDS_ContentFilteredTopic_get_expression_parameters(cft, &lent), DDS_RETCODE_OK);
    EXPECT_STREQ(two[1], "'bb*'");
    DDS_StringSeq_unloan(&lent);
    // Unloan gives back the slots without freeing the strings, so the test has to free them
    // itself.
    for (char *s : {one[0], two[0], two[1]}) DDS_String_free(s);
}

TEST_F(ContentFilterTest, PriorityFilterReadsTheWritePriority) {
    // Each row has one priority that passes and one that fails. Row two shows that AND binds
    // tighter than OR: it reads as 1 OR (2 AND 3), so 1 passes; grouped from the left, 1 would
    // fail. In row three the brackets change the grouping, so 2 passes and 1 fails on the last
    // condition. The last row covers negative numbers.
    struct Case {
        const char *expression;
        int passes;
        int fails;
    } cases[] = {
        {"@priority > 5", 6, 5},
        {"@priority = 1 OR @priority = 2 AND @priority = 3", 1, 2},
        {"(@priority = 1 OR @priority = 2) AND @priority > 1", 2, 1},
        {"@priority > 0 AND ( @priority < 5 )", 3, 7},
        {"@priority > -1", 0, -2},
    };
    DDS_KeyedStringDataWriter *w = writer();
    ASSERT_NE(w, nullptr);
    int n = 0;
    for (const Case &c : cases) {
        // The filtered topics of earlier rows still exist, since only the readers are deleted in
        // the loop, so each row needs its own name.
        const std::string name = "Prio" + std::to_string(n++);
        DDS_ContentFilteredTopic *cft = filtered(c.expression, StringSeq{}, DDS_PRIFILTER_NAME, name.c_str());
        ASSERT_NE(cft, nullptr) << c.expression;
        DDS_KeyedStringDataReader *r = reader(cft);
        ASSERT_NE(r, nullptr);
        for (int priority : {c.passes, c.fails}) {
            DDS_WriteParams_t params = DDS_WRITEPARAMS_DEFAULT;
            params.priority = priority;
            // The sample's text is its own priority, so the value taken tells which of the two
            // writes came through.
            const std::string value = std::to_string(priority);
            ASSERT_EQ(DDS_KeyedStringDataWriter_write_string_w_key_w_params(w, "k", value.c_str(), &params),
                      DDS_RETCODE_OK);
        }
        EXPECT_EQ(take(r), (std::vector<std::string>{std::to_string(c.passes)})) << c.expression;
        // The reader is removed before the next row, so the next writes are not also filtered for
        // it.
        DDS_DomainParticipant_delete_datareader(participant, DDS_KeyedStringDataReader_as_datareader(r));
    }
}

TEST_F(ContentFilterTest, PriorityCompileErrorsAreNamed) {
    // Tokens must be separated by blanks, which is why "@priority>5" is an error while "@priority
    // > 5" compiles. A comparison without its right side is reported as UNMATCHED_NESTING, and two
    // comparisons in a row without AND or OR are a syntax error.
    struct Case {
        const char *expression;
        const char *error;
    } cases[] = {
        {"", "EMPTY_EXPRESSION"},          {"@priority >", "UNMATCHED_NESTING"},
        {"@priority ! 5", "SYNTAX_ERROR"}, {"@priority > 1 (@priority < 3)", "SYNTAX_ERROR"},
        {"@priority>5", "SYNTAX_ERROR"},
    };
    for (const Case &c : cases) {
        qolvtest::LogCapture log;
        void *program = nullptr;
        // The compile function is called directly, without a participant. On an error it must
        // leave the output pointer null, so a caller has nothing to finalize.
        EXPECT_EQ(DDS_PriFilter_compile(nullptr, &program, c.expression, nullptr, nullptr, nullptr, nullptr),
                  DDS_RETCODE_ERROR);
        EXPECT_EQ(program, nullptr);
        EXPECT_TRUE(log.contains(c.error)) << c.expression;
    }
    // A failed compile keeps the old program for its holder.
    void *program = nullptr;
    ASSERT_EQ(DDS_PriFilter_compile(nullptr, &program, "@priority = 1", nullptr, nullptr, nullptr, nullptr),
              DDS_RETCODE_OK);
    void *next = nullptr;
    // The last argument hands over the program that is in use. The failed compile must neither
    // free nor change it, as the evaluation below shows.
    EXPECT_EQ(DDS_PriFilter_compile(nullptr, &next, "@priority", nullptr, nullptr, nullptr, program),
              DDS_RETCODE_ERROR);
    DDS_FilterSampleInfo info = DDS_FILTERSAMPLEINFO_DEFAULT;
    info.priority = 1;
    // The sample pointer can be null because the decision uses only the priority in the sample
    // info: 1 matches "@priority = 1". Without a program the next call lets nothing pass.
    EXPECT_TRUE(DDS_PriFilter_evaluate(nullptr, program, nullptr, &info));
    EXPECT_FALSE(DDS_PriFilter_evaluate(nullptr, nullptr, nullptr, &info));
    DDS_PriFilter_finalize(nullptr, program);
}

TEST_F(ContentFilterTest, DeletionFollowsReadersAndOwnership) {
    DDS_ContentFilteredTopic *cft = filtered("value > 'a'", StringSeq{});
    ASSERT_NE(cft, nullptr);
    DDS_KeyedStringDataReader *r = reader(cft);
    ASSERT_NE(r, nullptr);
    // A reader on a filtered topic reports the filtered topic, "Some", and not the underlying
    // "Words". The std::string on the right makes this a comparison of text instead of pointers.
    EXPECT_EQ(
        DDS_TopicDescription_get_name(DDS_DataReader_get_topicdescription(DDS_KeyedStringDataReader_as_datareader(r))),
        std::string("Some"));
    EXPECT_EQ(DDS_DomainParticipant_lookup_topicdescription(participant, "Some"),
              DDS_ContentFilteredTopic_as_topicdescription(cft));
    // Deletion has to go from the user to the used: the reader holds the filtered topic, and the
    // filtered topic holds the topic. Both calls are refused and leave everything in place.
    EXPECT_EQ(DDS_DomainParticipant_delete_contentfilteredtopic(participant, cft), DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_EQ(DDS_DomainParticipant_delete_topic(participant, topic), DDS_RETCODE_PRECONDITION_NOT_MET);
    DDS_DomainParticipant *other = newParticipant();
    ASSERT_NE(other, nullptr);
    // The reader still exists here, so two reasons to refuse apply. The result shows that
    // ownership is checked before use.
    EXPECT_EQ(DDS_DomainParticipant_delete_contentfilteredtopic(other, cft), DDS_RETCODE_ILLEGAL_OPERATION);
    ASSERT_EQ(DDS_DomainParticipant_delete_datareader(participant, DDS_KeyedStringDataReader_as_datareader(r)),
              DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DomainParticipant_delete_contentfilteredtopic(participant, cft), DDS_RETCODE_OK);
    // Multi-topics are not supported: creation returns null, and deletion says UNSUPPORTED even
    // for a null pointer.
    EXPECT_EQ(DDS_DomainParticipant_create_multitopic(participant, "M", DDS_KeyedStringTYPENAME, "x", nullptr),
              nullptr);
    EXPECT_EQ(DDS_DomainParticipant_delete_multitopic(participant, nullptr), DDS_RETCODE_UNSUPPORTED);
}

int gFinalized = 0;
// Counts a call only if it brings the registered data pointer and a user object, so a callback
// with wrong arguments shows up as a count that is too low.
void countFinalized(void *data, void *userObject, void *) {
    if (data == &gFinalized && userObject != nullptr) ++gFinalized;
}

TEST_F(ContentFilterTest, FinalizeListenerHearsOfEachFilteredTopicOnce) {
    static DDS_EntityFinalizeListener listener{};  // the participant keeps it to its end
    listener.content_filtered_topic = {&countFinalized, &gFinalized};
    // The listener is set on the factory, not on a participant, so the previous one is kept and
    // put back at the end for the tests that follow.
    void *saved = DDS_DomainParticipantFactory_get_finalize_listenerI(factory);
    DDS_DomainParticipantFactory_set_finalize_listenerI(factory, &listener);
    DDS_DomainParticipantQos qos;
    DDS_DomainParticipantQos_initialize(&qos);
    DDS_DomainParticipantFactory_get_default_participant_qos(factory, &qos);
    // A size of 4 asks for a user object with each filtered topic. The counting callback needs it,
    // because it ignores calls without one.
    qos.user_object.content_filtered_topic_user_object.size = 4;
    DDS_DomainParticipant *p =
        DDS_DomainParticipantFactory_create_participant(factory, 44, &qos, nullptr, DDS_STATUS_MASK_NONE);
    DDS_DomainParticipantQos_finalize(&qos);
    ASSERT_NE(p, nullptr);
    // This participant is not made by the helper, since it needs its own settings. It is therefore
    // added to the list by hand for TearDown, and its type is registered here.
    participants.push_back(p);
    DDS_KeyedStringTypeSupport_register_type(p, DDS_KeyedStringTYPENAME);
    DDS_Topic *t = DDS_DomainParticipant_create_topic(p, "Fruit", DDS_KeyedStringTYPENAME, &DDS_TOPIC_QOS_DEFAULT,
                                                      nullptr, DDS_STATUS_MASK_NONE);
    StringSeq none;
    // The counter is global and is reset before the two filtered topics exist.
    gFinalized = 0;
    DDS_ContentFilteredTopic *deleted =
        DDS_DomainParticipant_create_contentfilteredtopic(p, "Deleted", t, "value > 'a'", &none.value);
    ASSERT_NE(deleted, nullptr);
    ASSERT_NE(DDS_DomainParticipant_create_contentfilteredtopic(p, "Kept", t, "value > 'b'", &none.value), nullptr);
    EXPECT_EQ(DDS_DomainParticipant_delete_contentfilteredtopic(p, deleted), DDS_RETCODE_OK);
    // Deleting one filtered topic directly counts once. The bulk deletion then adds only "Kept"
    // and reaches 2; a count of 3 would mean that "Deleted" was reported again.
    EXPECT_EQ(gFinalized, 1);
    EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(p), DDS_RETCODE_OK);
    EXPECT_EQ(gFinalized, 2);
    DDS_DomainParticipantFactory_set_finalize_listenerI(factory, saved);
}

TEST_F(ContentFilterTest, TeardownDeletesFilteredTopicsWithTheRest) {
    DDS_ContentFilteredTopic *cft = filtered("value > 'a'", StringSeq{});
    ASSERT_NE(cft, nullptr);
    // The reader is left in place on purpose. Deleting the filtered topic alone would be refused
    // now, so the bulk deletion has to remove the reader first.
    ASSERT_NE(reader(cft), nullptr);
    EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(participant), DDS_RETCODE_OK);
    // The name must be gone from the participant as well. TearDown then repeats the bulk deletion
    // on the emptied participant and expects OK.
    EXPECT_EQ(DDS_DomainParticipant_lookup_contentfilteredtopic(participant, "Some"), nullptr);
}

}  // namespace
