// Changing a filtered topic's parameters while a writer writes to its
// reader: a change compiles while the filter in force goes on filtering
// and holds the filter only to swap in what it compiled, so a write never
// waits for a compile; the reader receives only samples that passed the
// filter as it stood at some moment; a change that does not compile
// leaves the filter in force.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dds_c/dds_c.h"
#include "keyed_string_endpoints.h"
#include "test_support.h"

namespace {

class FilterParameterChurn : public ::testing::Test {
protected:
    void SetUp() override {
        factory = DDS_DomainParticipantFactory_get_instance();
        participant = DDS_DomainParticipantFactory_create_participant(factory, 47, &DDS_PARTICIPANT_QOS_DEFAULT,
                                                                      nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(participant, nullptr);
        DDS_KeyedStringTypeSupport_register_type(participant, DDS_KeyedStringTYPENAME);
        topic = DDS_DomainParticipant_create_topic(participant, "Churn", DDS_KeyedStringTYPENAME,
                                                   &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(topic, nullptr);
    }
    void TearDown() override {
        EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(participant), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, participant), DDS_RETCODE_OK);
    }

    DDS_DomainParticipantFactory *factory = nullptr;
    DDS_DomainParticipant *participant = nullptr;
    DDS_Topic *topic = nullptr;
};

// One parameter of the filter "value MATCH %0", as a sequence.
struct MatchParameter {
    DDS_StringSeq value = DDS_SEQUENCE_INITIALIZER;
    explicit MatchParameter(const char *pattern) {
        DDS_StringSeq_ensure_length(&value, 1, 1);
        DDS_String_replace(DDS_StringSeq_get_reference(&value, 0), pattern);
    }
    ~MatchParameter() { DDS_StringSeq_finalize(&value); }
};

// "value MATCH %0" and a long tail of terms every sample passes: its
// compile takes far longer than anything else a change does.
std::string expensiveExpression() {
    std::string e = "value MATCH %0";
    for (int i = 0; i < 50; ++i) e += " AND key <> 'absent" + std::to_string(i) + "'";
    return e;
}

TEST_F(FilterParameterChurn, AWriterKeepsWritingWhileParametersChangeAndOnlyPassingSamplesArrive) {
    MatchParameter alpha("'alpha*'");
    MatchParameter beta("'beta*'");
    DDS_ContentFilteredTopic *cft = DDS_DomainParticipant_create_contentfilteredtopic(
        participant, "ChurnFiltered", topic, expensiveExpression().c_str(), &alpha.value);
    ASSERT_NE(cft, nullptr);
    DDS_KeyedStringDataReader *reader = qolv::test::keyedStringReader(participant, cft);
    ASSERT_NE(reader, nullptr);
    // The writer leaves the filter to the reader: the reader evaluates every
    // sample as it arrives, on the writer's thread.
    DDS_DataWriterQos qos;
    DDS_DataWriterQos_initialize(&qos);
    qolv::test::reliableKeepAll(participant, &qos);
    qos.writer_resource_limits.max_remote_reader_filters = 0;
    DDS_KeyedStringDataWriter *writer = qolv::test::keyedStringWriter(participant, topic, qos);
    DDS_DataWriterQos_finalize(&qos);
    ASSERT_NE(writer, nullptr);

    // The other thread changes the parameter back and forth until the
    // writer is done.
    std::atomic<bool> writing{true};
    std::atomic<long> changes{0};
    std::atomic<bool> changeFailed{false};
    std::thread changer([&] {
        for (long n = 0; writing.load(); ++n) {
            const DDS_StringSeq *next = n % 2 == 0 ? &beta.value : &alpha.value;
            if (DDS_ContentFilteredTopic_set_expression_parameters(cft, next) != DDS_RETCODE_OK) changeFailed = true;
            changes.fetch_add(1);
        }
    });
    while (changes.load() == 0) std::this_thread::yield();

    // Every value passes one of the two parameters, or neither.
    const char *const values[] = {"alpha", "beta", "gamma"};
    constexpr long kWrites = 5000;
    std::vector<std::string> received;
    long written = 0;
    for (; written < kWrites; ++written) {
        const char *v = values[written % 3];
        if (DDS_KeyedStringDataWriter_write_string_w_key(writer, v, v, &DDS_HANDLE_NIL) != DDS_RETCODE_OK) break;
        if (written % 1000 == 999) {
            for (std::string &s : qolv::test::takeValues(reader)) received.push_back(std::move(s));
        }
    }
    writing = false;
    changer.join();
    for (std::string &s : qolv::test::takeValues(reader)) received.push_back(std::move(s));

    EXPECT_EQ(written, kWrites);
    EXPECT_FALSE(changeFailed.load());
    for (const std::string &s : received) EXPECT_NE(s, "gamma");
    EXPECT_FALSE(received.empty());
}

// A filter class "Prefix" whose compile the test can hold: a sample passes
// when its value starts with the first parameter.  While the gate is
// closed, a compile announces itself and waits for it to open.
struct CompileGate {
    std::mutex mutex;
    std::condition_variable changed;
    bool closed = false;
    bool compiling = false;

    void passThrough() {
        std::unique_lock<std::mutex> lock(mutex);
        if (!closed) return;
        compiling = true;
        changed.notify_all();
        changed.wait(lock, [this] { return !closed; });
    }
    bool awaitCompiling() {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), [this] { return compiling; });
    }
    void open() {
        std::lock_guard<std::mutex> lock(mutex);
        closed = false;
        changed.notify_all();
    }
};

DDS_ReturnCode_t prefixCompile(void *gate, void **data, const char *, const DDS_StringSeq *parameters,
                               const DDS_TypeCode *, const char *, void *) {
    static_cast<CompileGate *>(gate)->passThrough();
    if (DDS_StringSeq_get_length(parameters) != 1) return DDS_RETCODE_BAD_PARAMETER;
    *data = new std::string(*DDS_StringSeq_get_reference(parameters, 0));
    return DDS_RETCODE_OK;
}

DDS_Boolean prefixEvaluate(void *, void *data, const void *sample, const DDS_FilterSampleInfo *) {
    const std::string &prefix = *static_cast<std::string *>(data);
    const char *value = static_cast<const DDS_KeyedString *>(sample)->value;
    return std::strncmp(value, prefix.c_str(), prefix.size()) == 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

void prefixFinalize(void *, void *data) { delete static_cast<std::string *>(data); }

TEST_F(FilterParameterChurn, AWriteDoesNotWaitForAParameterChangeStillCompiling) {
    CompileGate gate;
    DDS_ContentFilter prefix = {prefixCompile, nullptr, prefixEvaluate, nullptr, prefixFinalize,
                                nullptr,       nullptr, nullptr,        nullptr, &gate};
    ASSERT_EQ(DDS_DomainParticipant_register_contentfilter(participant, "Prefix", &prefix), DDS_RETCODE_OK);
    MatchParameter a("a");
    MatchParameter b("b");
    DDS_ContentFilteredTopic *cft = DDS_DomainParticipant_create_contentfilteredtopic_with_filter(
        participant, "PrefixFiltered", topic, "prefix", &a.value, "Prefix");
    ASSERT_NE(cft, nullptr);
    DDS_KeyedStringDataReader *reader = qolv::test::keyedStringReader(participant, cft);
    ASSERT_NE(reader, nullptr);
    DDS_KeyedStringDataWriter *writer = qolv::test::keyedStringWriter(participant, topic);
    ASSERT_NE(writer, nullptr);

    {
        std::lock_guard<std::mutex> lock(gate.mutex);
        gate.closed = true;
    }
    std::future<DDS_ReturnCode_t> change = std::async(
        std::launch::async, [&] { return DDS_ContentFilteredTopic_set_expression_parameters(cft, &b.value); });
    ASSERT_TRUE(gate.awaitCompiling());
    // While "b" compiles, "a" is the filter in force and the writer writes.
    std::future<bool> writes = std::async(std::launch::async, [&] {
        for (const char *v : {"apple", "banana"}) {
            if (DDS_KeyedStringDataWriter_write_string_w_key(writer, v, v, &DDS_HANDLE_NIL) != DDS_RETCODE_OK) {
                return false;
            }
        }
        return true;
    });
    const bool wroteDuringCompile = writes.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    gate.open();
    EXPECT_TRUE(wroteDuringCompile);
    EXPECT_TRUE(writes.get());
    EXPECT_EQ(change.get(), DDS_RETCODE_OK);
    EXPECT_EQ(qolv::test::takeValues(reader), (std::vector<std::string>{"apple"}));

    // Then "b" is in force.
    for (const char *v : {"banana", "avocado"}) {
        ASSERT_EQ(DDS_KeyedStringDataWriter_write_string_w_key(writer, v, v, &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    }
    EXPECT_EQ(qolv::test::takeValues(reader), (std::vector<std::string>{"banana"}));
}

TEST_F(FilterParameterChurn, AChangeThatDoesNotCompileLeavesTheFilterInForce) {
    CompileGate gate;
    DDS_ContentFilter prefix = {prefixCompile, nullptr, prefixEvaluate, nullptr, prefixFinalize,
                                nullptr,       nullptr, nullptr,        nullptr, &gate};
    ASSERT_EQ(DDS_DomainParticipant_register_contentfilter(participant, "Prefix", &prefix), DDS_RETCODE_OK);
    MatchParameter a("a");
    DDS_ContentFilteredTopic *cft = DDS_DomainParticipant_create_contentfilteredtopic_with_filter(
        participant, "PrefixFiltered", topic, "prefix", &a.value, "Prefix");
    ASSERT_NE(cft, nullptr);
    DDS_KeyedStringDataReader *reader = qolv::test::keyedStringReader(participant, cft);
    ASSERT_NE(reader, nullptr);
    DDS_KeyedStringDataWriter *writer = qolv::test::keyedStringWriter(participant, topic);
    ASSERT_NE(writer, nullptr);

    DDS_StringSeq two = DDS_SEQUENCE_INITIALIZER;
    DDS_StringSeq_ensure_length(&two, 2, 2);
    DDS_String_replace(DDS_StringSeq_get_reference(&two, 0), "b");
    DDS_String_replace(DDS_StringSeq_get_reference(&two, 1), "c");
    EXPECT_NE(DDS_ContentFilteredTopic_set_expression_parameters(cft, &two), DDS_RETCODE_OK);
    DDS_StringSeq_finalize(&two);
    for (const char *v : {"apple", "banana"}) {
        ASSERT_EQ(DDS_KeyedStringDataWriter_write_string_w_key(writer, v, v, &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    }
    EXPECT_EQ(qolv::test::takeValues(reader), (std::vector<std::string>{"apple"}));
}

}  // namespace
