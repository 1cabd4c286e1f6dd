// Writers that filter for their content-filtered readers, through the
// public API: a class with writer operations decides per sample which
// readers get it, and those readers do not evaluate it again; a class that
// cannot decide, or a reader it does not take on, falls back to the
// reader's own filter; filter changes recompile, unmatching finalizes and
// the class is detached when the writer goes.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "dds_c/dds_c.h"
#include "keyed_string_endpoints.h"
#include "test_support.h"
#include "writer_filter_state.h"

namespace {

using qolvtest::Cookie;
using qolvtest::cookieOf;
using WriterState = qolvtest::WriterFilterState;

// A class whose expression is the one value a reader wants; an expression
// starting with '!' is one the writer will not filter for.  It counts what
// each side runs.
struct Counts {
    // Raised by evaluateValue alone, so zero after a run shows that no reader tested a sample that
    // the writer had already decided on.
    int readerEvaluations = 0;
    // Raised once per decided sample, however many readers there are; a null answer returns before
    // it is counted.
    int writerEvaluations = 0;
    int returns = 0;
    int attaches = 0;
    int detaches = 0;
    // Filled by writerCompileValue alone. The reader's own compile leaves no trace here, so a
    // reader the writer never compiled for adds nothing.
    std::vector<std::string> compiled;  // expressions, in compile order
    std::vector<Cookie> finalized;
    bool undecided = false;  // writer evaluate answers null
};
// Shared by the callbacks and the tests, since the class is registered with null filter data and
// has no other way to report. SetUp clears it for each test, and tests that loop clear it again
// per round.
Counts gCounts;

// Strips the mark so that the reader's side still has a usable value: "!v1" gives "v1", and "v1"
// stays as it is. An empty expression gives an empty string.
std::string wanted(const char *expression) { return expression[0] == '!' ? expression + 1 : expression; }

// The reader's side of the class. The compiled form is a heap string that the middleware holds and
// passes back to evaluateValue, to finalizeValue, or here as the old data when the filter is
// compiled again.
DDS_ReturnCode_t compileValue(void *, void **data, const char *expression, const DDS_StringSeq *, const DDS_TypeCode *,
                              const char *, void *old) {
    // The old data is null on a first compile, which delete accepts. On a recompile this is where
    // the earlier string is freed, because its pointer is about to be replaced.
    delete static_cast<std::string *>(old);
    *data = new std::string(wanted(expression));
    return DDS_RETCODE_OK;
}

// Passes a sample whose value equals the compiled string exactly. The count goes up whether or not
// the sample passes.
DDS_Boolean evaluateValue(void *, void *data, const void *sample, const DDS_FilterSampleInfo *) {
    ++gCounts.readerEvaluations;
    return *static_cast<std::string *>(data) == static_cast<const DDS_KeyedString *>(sample)->value;
}

void finalizeValue(void *, void *data) { delete static_cast<std::string *>(data); }

// Makes the state that every other writer callback receives as writerData. It lives until
// detachValue deletes it, so attaches and detaches have to balance once the writers are gone.
DDS_ReturnCode_t attachValue(void *, void **writerData, void *) {
    ++gCounts.attaches;
    *writerData = new WriterState();
    return DDS_RETCODE_OK;
}

void detachValue(void *, void *writerData) {
    ++gCounts.detaches;
    auto *state = static_cast<WriterState *>(writerData);
    // A sequence without ownership is still holding a lent buffer, which has to be given back
    // before the sequence is destroyed along with the state.
    if (!DDS_CookieSeq_has_ownership(&state->result)) DDS_CookieSeq_unloan(&state->result);
    delete state;
}

// Runs for one reader, identified by its cookie, and answers through the property whether the
// writer takes that reader on. Declining with '!' still returns OK: it is a normal answer that
// leaves the filtering to the reader.
DDS_ReturnCode_t writerCompileValue(void *, void *writerData, DDS_ExpressionProperty *property, const char *expression,
                                    const DDS_StringSeq *, const DDS_TypeCode *, const char *,
                                    const DDS_Cookie_t *cookie) {
    gCounts.compiled.emplace_back(expression);
    auto *state = static_cast<WriterState *>(writerData);
    property->key_only_filter = DDS_BOOLEAN_FALSE;
    property->writer_side_filter_optimization = expression[0] == '!' ? DDS_BOOLEAN_FALSE : DDS_BOOLEAN_TRUE;
    // Keyed by cookie, so compiling again for the same reader replaces its expression. After a
    // change from "v1" to "v3" only "v3" is left for that reader.
    state->readers[cookieOf(cookie)] = expression;
    return DDS_RETCODE_OK;
}

// Answers for all readers at once with the cookies of those whose wanted value equals the
// sample's. The sequence belongs to the writer state and is only lent, which is why
// writerReturnLoanValue follows each answer.
DDS_CookieSeq *writerEvaluateValue(void *, void *writerData, const void *sample, const DDS_FilterSampleInfo *) {
    // Null means no decision, as opposed to an empty sequence, which would mean that no reader
    // wants the sample.
    if (gCounts.undecided) return nullptr;
    ++gCounts.writerEvaluations;
    auto *state = static_cast<WriterState *>(writerData);
    const std::string value = static_cast<const DDS_KeyedString *>(sample)->value;
    return state->lendPassing([&](const std::string &wantedValue) { return wantedValue == value; });
}

// Forgets one reader while the state stays in use for the others. It needs the state alive, so it
// has to run before detachValue.
void writerFinalizeValue(void *, void *writerData, const DDS_Cookie_t *cookie) {
    gCounts.finalized.push_back(cookieOf(cookie));
    static_cast<WriterState *>(writerData)->readers.erase(cookieOf(cookie));
}

// Setting the length to zero empties the answer but does not release the lent buffer; detachValue
// does that when the state goes.
void writerReturnLoanValue(void *, void *, DDS_CookieSeq *cookies) {
    ++gCounts.returns;
    DDS_CookieSeq_set_length(cookies, 0);
}

// The entries are positional: reader and writer versions of compile, evaluate and finalize
// alternate, then come attach, detach and return loan. The closing null is the filter data, the
// first argument that every callback ignores.
const DDS_ContentFilter kValueFilter = {
    compileValue,        writerCompileValue, evaluateValue, writerEvaluateValue,   finalizeValue,
    writerFinalizeValue, attachValue,        detachValue,   writerReturnLoanValue, nullptr};

// Gives each test its own participant with the "Values" topic and the "Value" class registered,
// plus helpers to make endpoints, write, take and read the counts that the tests compare.
class WriterSideFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        gCounts = Counts{};
        participant = DDS_DomainParticipantFactory_create_participant(DDS_DomainParticipantFactory_get_instance(), 45,
                                                                      &DDS_PARTICIPANT_QOS_DEFAULT, nullptr,
                                                                      DDS_STATUS_MASK_NONE);
        ASSERT_NE(participant, nullptr);
        DDS_KeyedStringTypeSupport_register_type(participant, DDS_KeyedStringTYPENAME);
        topic = DDS_DomainParticipant_create_topic(participant, "Values", DDS_KeyedStringTYPENAME,
                                                   &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(topic, nullptr);
        // Has to come before any filtered topic is created, since those name the class by this
        // string.
        ASSERT_EQ(DDS_DomainParticipant_register_contentfilter(participant, "Value", &kValueFilter), DDS_RETCODE_OK);
    }
    void TearDown() override {
        // A participant that still contains entities cannot be deleted, so they go first. This
        // also removes whatever readers and writers a test left behind.
        EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(participant), DDS_RETCODE_OK);
        EXPECT_EQ(
            DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory_get_instance(), participant),
            DDS_RETCODE_OK);
    }
    // Deletes every entity and makes the topic again.
    void restart() {
        // Type and class registrations stay with the participant, so only the topic has to be made
        // again. Reader, writer and filtered topic pointers from before the call are dead, and
        // their names can be used again.
        ASSERT_EQ(DDS_DomainParticipant_delete_contained_entities(participant), DDS_RETCODE_OK);
        topic = DDS_DomainParticipant_create_topic(participant, "Values", DDS_KeyedStringTYPENAME,
                                                   &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(topic, nullptr);
    }
    DDS_ContentFilteredTopic *filtered(const char *name, const std::string &expression, const char *filter = "Value") {
        DDS_StringSeq none = DDS_SEQUENCE_INITIALIZER;
        return DDS_DomainParticipant_create_contentfilteredtopic_with_filter(participant, name, topic,
                                                                             expression.c_str(), &none, filter);
    }
    DDS_KeyedStringDataReader *reader(DDS_ContentFilteredTopic *cft) {
        return qolv::test::keyedStringReader(participant, cft);
    }
    // Returns null if either the filtered topic or the reader could not be made, so a test needs a
    // single check.
    DDS_KeyedStringDataReader *filteredReader(const char *name, const std::string &expression,
                                              const char *filter = "Value") {
        DDS_ContentFilteredTopic *cft = filtered(name, expression, filter);
        return cft != nullptr ? reader(cft) : nullptr;
    }
    // A limit of 0 makes a writer that filters for no reader, which forces the readers to use
    // their own filters. The defaults give a synchronous writer without a limit.
    DDS_KeyedStringDataWriter *writer(DDS_Long maxReaderFilters = DDS_LENGTH_UNLIMITED, bool asynchronous = false) {
        DDS_DataWriterQos qos;
        DDS_DataWriterQos_initialize(&qos);
        qolv::test::reliableKeepAll(participant, &qos);
        qos.writer_resource_limits.max_remote_reader_filters = maxReaderFilters;
        if (asynchronous) qos.publish_mode.kind = DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS;
        DDS_KeyedStringDataWriter *w = qolv::test::keyedStringWriter(participant, topic, qos);
        DDS_DataWriterQos_finalize(&qos);
        return w;
    }
    // Every sample has the key "k", so all belong to one instance. A failed assertion leaves this
    // helper only; the calling test carries on and fails at the end.
    static void writeAll(DDS_KeyedStringDataWriter *w, std::initializer_list<const char *> values) {
        for (const char *v : values) {
            ASSERT_EQ(DDS_KeyedStringDataWriter_write_string_w_key(w, "k", v, &DDS_HANDLE_NIL), DDS_RETCODE_OK);
        }
    }
    static std::vector<std::string> take(DDS_KeyedStringDataReader *r) { return qolv::test::takeValues(r); }
    static DDS_LongLong dropped(DDS_KeyedStringDataReader *r) {
        DDS_DataReaderCacheStatus status;
        DDS_DataReaderCacheStatus_initialize(&status);
        DDS_DataReader_get_datareader_cache_status(DDS_KeyedStringDataReader_as_datareader(r), &status);
        const DDS_LongLong n = status.content_filter_dropped_sample_count;
        DDS_DataReaderCacheStatus_finalize(&status);
        return n;
    }
    // The 16 GUID octets in the form of a cookie, so that a reader can be compared with the
    // cookies the writer callbacks recorded.
    static Cookie guidOf(DDS_KeyedStringDataReader *r) {
        DDS_GUID_t guid;
        DDS_Entity_get_guid(DDS_DataReader_as_entity(DDS_KeyedStringDataReader_as_datareader(r)), &guid);
        Cookie c{};
        std::memcpy(c.data(), guid.value, 16);
        return c;
    }

    DDS_DomainParticipant *participant = nullptr;
    DDS_Topic *topic = nullptr;
};

TEST_F(WriterSideFilterTest, TheWriterDecidesForEachReaderAndTheReadersDoNotEvaluateAgain) {
    // In the writing thread, and on the publishing thread of an
    // asynchronous writer.
    for (const bool asynchronous : {false, true}) {
        SCOPED_TRACE(asynchronous ? "asynchronous" : "synchronous");
        restart();
        // Cleared after restart, because deleting the previous round's writer detaches its state
        // and would otherwise be counted in this round.
        gCounts = Counts{};
        DDS_KeyedStringDataReader *first = filteredReader("First", "v1");
        DDS_KeyedStringDataReader *second = filteredReader("Second", "v2");
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        DDS_KeyedStringDataWriter *w = writer(DDS_LENGTH_UNLIMITED, asynchronous);
        ASSERT_NE(w, nullptr);
        writeAll(w, {"v1", "v2", "v3", "v1"});
        const DDS_Duration_t second10 = {10, 0};
        // An asynchronous write can return before its sample is sent, so the takes and counts
        // below have to wait until both readers have acknowledged everything.
        ASSERT_EQ(DDS_Publisher_wait_for_acknowledgments(
                      DDS_DataWriter_get_publisher(DDS_KeyedStringDataWriter_as_datawriter(w)), &second10),
                  DDS_RETCODE_OK);
        EXPECT_EQ(take(first), (std::vector<std::string>{"v1", "v1"}));
        EXPECT_EQ(take(second), (std::vector<std::string>{"v2"}));
        EXPECT_EQ(gCounts.attaches, 1);
        EXPECT_EQ(gCounts.compiled, (std::vector<std::string>{"v1", "v2"}));
        EXPECT_EQ(gCounts.writerEvaluations, 4);  // once per sample, for both readers
        EXPECT_EQ(gCounts.returns, 4);
        EXPECT_EQ(gCounts.readerEvaluations, 0);
        // What the writer filtered out still counts as filtered at the reader.
        EXPECT_EQ(dropped(first), 2);
        // Of the four samples "First" wants two and "Second" one, which leaves 4 - 2 = 2 and 4 - 1
        // = 3 dropped.
        EXPECT_EQ(dropped(second), 3);
        // And at the writer, once for each reader it turned a sample away from.
        DDS_DataWriterProtocolStatus status{};
        ASSERT_EQ(DDS_DataWriter_get_datawriter_protocol_status(DDS_KeyedStringDataWriter_as_datawriter(w), &status),
                  DDS_RETCODE_OK);
        // The sum of both readers' drops, 2 + 3; "v3" alone adds two because neither reader wants
        // it.
        EXPECT_EQ(status.filtered_sample_count, 5);
    }
}

TEST_F(WriterSideFilterTest, ReadersTheWriterCannotDecideForEvaluateTheirOwnFilters) {
    struct Case {
        const char *name;
        const char *expression;
        DDS_Long maxReaderFilters;
        bool undecided;
        // A null answer comes only at evaluation and a refusal comes from the compile itself, so
        // both cases compile once. With a limit of 0 the class is never asked.
        int writerCompiles;
    } cases[] = {
        {"the class answers null", "v1", DDS_LENGTH_UNLIMITED, true, 1},
        {"the class does not take the reader on", "!v1", DDS_LENGTH_UNLIMITED, false, 1},
        {"the writer filters for no reader", "v1", 0, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gCounts = Counts{};
        // Set after the reset above, which would clear it, and before the first write.
        gCounts.undecided = c.undecided;
        DDS_KeyedStringDataReader *r = filteredReader("One", c.expression);
        ASSERT_NE(r, nullptr);
        DDS_KeyedStringDataWriter *w = writer(c.maxReaderFilters);
        ASSERT_NE(w, nullptr);
        writeAll(w, {"v1", "v2", "v1"});
        EXPECT_EQ(take(r), (std::vector<std::string>{"v1", "v1"}));
        // All three samples reach the reader, which tests each one and drops "v2" itself.
        EXPECT_EQ(gCounts.readerEvaluations, 3);
        EXPECT_EQ(int(gCounts.compiled.size()), c.writerCompiles);
        // Detaching happens when the writer is deleted, so the entities have to go before the two
        // counts can be compared.
        restart();
        // Whatever was attached is detached with its entities.
        EXPECT_EQ(gCounts.detaches, gCounts.attaches);
    }
}

TEST_F(WriterSideFilterTest, AFilterChangeIsCompiledBeforeTheNextSample) {
    DDS_ContentFilteredTopic *cft = filtered("Changing", "v1");
    ASSERT_NE(cft, nullptr);
    DDS_KeyedStringDataReader *r = reader(cft);
    ASSERT_NE(r, nullptr);
    DDS_KeyedStringDataWriter *w = writer();
    ASSERT_NE(w, nullptr);
    writeAll(w, {"v1", "v3"});
    DDS_StringSeq none = DDS_SEQUENCE_INITIALIZER;
    ASSERT_EQ(DDS_ContentFilteredTopic_set_expression(cft, "v3", &none), DDS_RETCODE_OK);
    writeAll(w, {"v1", "v3"});
    // The first "v1" passes the old filter and the second "v3" the new one. Had the old filter
    // stayed in force, the result would be "v1" twice.
    EXPECT_EQ(take(r), (std::vector<std::string>{"v1", "v3"}));
    EXPECT_EQ(gCounts.compiled, (std::vector<std::string>{"v1", "v3"}));
    EXPECT_EQ(gCounts.readerEvaluations, 0);
}

TEST_F(WriterSideFilterTest, UnmatchingFinalizesTheReaderAndTheClassIsDetachedWithTheWriter) {
    DDS_KeyedStringDataReader *first = filteredReader("First", "v1");
    DDS_KeyedStringDataReader *second = filteredReader("Second", "v2");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Both GUIDs are read now, because the first reader no longer exists when its cookie is
    // checked.
    const Cookie firstCookie = guidOf(first);
    const Cookie secondCookie = guidOf(second);
    DDS_KeyedStringDataWriter *w = writer();
    ASSERT_NE(w, nullptr);
    writeAll(w, {"v1"});
    ASSERT_EQ(DDS_DomainParticipant_delete_datareader(participant, DDS_KeyedStringDataReader_as_datareader(first)),
              DDS_RETCODE_OK);
    EXPECT_EQ(gCounts.finalized, (std::vector<Cookie>{firstCookie}));
    writeAll(w, {"v2"});
    EXPECT_EQ(take(second), (std::vector<std::string>{"v2"}));
    // Losing one reader leaves the state attached, since the writer still filters for the second.
    EXPECT_EQ(gCounts.detaches, 0);
    ASSERT_EQ(DDS_DomainParticipant_delete_datawriter(participant, DDS_KeyedStringDataWriter_as_datawriter(w)),
              DDS_RETCODE_OK);
    // Deleting the writer finalizes the one reader still matched; the first is not finalized a
    // second time.
    EXPECT_EQ(gCounts.finalized, (std::vector<Cookie>{firstCookie, secondCookie}));
    EXPECT_EQ(gCounts.attaches, 1);
    EXPECT_EQ(gCounts.detaches, 1);
}

// The built-in SQL class filters for readers whose filters test the
// related reader GUID alone.
TEST_F(WriterSideFilterTest, SqlReadersOnTheRelatedReaderGuidGetOnlyTheSamplesNamingThem) {
    // The two GUIDs differ in their first octet only, 01 against 11, so the writes below choose a
    // reader by that octet alone.
    const std::string a = "0102030405060708090A0B0C0D0E0F10";
    const std::string b = "1102030405060708090A0B0C0D0E0F10";
    DDS_KeyedStringDataReader *first =
        filteredReader("ForA", "@related_reader_guid.value = &hex(" + a + ")", DDS_SQLFILTER_NAME);
    DDS_KeyedStringDataReader *second =
        filteredReader("ForB", "@related_reader_guid.value = &hex(" + b + ")", DDS_SQLFILTER_NAME);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    DDS_KeyedStringDataWriter *w = writer();
    ASSERT_NE(w, nullptr);
    const struct {
        const char *value;
        DDS_Octet firstOctet;
    } writes[] = {{"to a", 0x01}, {"to b", 0x11}, {"to a again", 0x01}, {"to none", 0x21}};
    for (const auto &write : writes) {
        DDS_WriteParams_t params = DDS_WRITEPARAMS_DEFAULT;
        // Fills in octets 01 to 10 hex, which is exactly GUID a; the next line then replaces the
        // first. With 0x11 it becomes b, and with 0x21 it matches neither reader.
        for (int i = 0; i < 16; ++i) params.related_reader_guid.value[i] = DDS_Octet(i + 1);
        params.related_reader_guid.value[0] = write.firstOctet;
        ASSERT_EQ(DDS_KeyedStringDataWriter_write_string_w_key_w_params(w, "k", write.value, &params), DDS_RETCODE_OK);
    }
    EXPECT_EQ(take(first), (std::vector<std::string>{"to a", "to a again"}));
    EXPECT_EQ(take(second), (std::vector<std::string>{"to b"}));
    EXPECT_EQ(dropped(first), 2);
    // Four samples less the single one naming b; "to none" counts as dropped for both readers.
    EXPECT_EQ(dropped(second), 3);
}

}  // namespace
