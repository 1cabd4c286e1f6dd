// Endpoints made from a registered type plug-in: the generated keyed test
// type written and read through the engine, one serialization per write
// and deserialization only at read or take; key hashes run at once on
// several threads only for a plug-in that says they keep no state.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dds_c/dds_c_builtin_types.h"
#include "keyed_test_type.h"
#include "pres/endpoint_directory.h"
#include "pres/plugin_type.h"
#include "test_support.h"

namespace {

using namespace zuv::pres;

// The counting wrappers below add to these two. SetUp zeroes them as its last step, so a test sees
// only the calls made after its endpoints were built.
std::atomic<int> g_serializations{0};
std::atomic<int> g_deserializations{0};
// The plug-in's own functions, saved by SetUp. The wrappers call through these pointers without a
// check, so they must be set before any wrapped record is used.
PRESTypePluginSerializeFunction g_serialize = nullptr;
PRESTypePluginDeserializeFunction g_deserialize = nullptr;

// Counts the call, then passes each argument on unchanged, so what lands in the stream is exactly
// what the plug-in itself writes.
ZUVBoolean countingSerialize(PRESTypePluginEndpointData ep, const void *sample, ZUVCdrStream *stream,
                             ZUVBoolean encapsulation, uint16_t id, ZUVBoolean withSample, void *qos) {
    ++g_serializations;
    return g_serialize(ep, sample, stream, encapsulation, id, withSample, qos);
}

// The reading counterpart of countingSerialize: the plug-in still fills the sample and decides
// about drop, and only the count is added.
ZUVBoolean countingDeserialize(PRESTypePluginEndpointData ep, void **sample, ZUVBoolean *drop, ZUVCdrStream *stream,
                               ZUVBoolean encapsulation, ZUVBoolean withSample, void *qos) {
    ++g_deserializations;
    return g_deserialize(ep, sample, drop, stream, encapsulation, withSample, qos);
}

// Writer and readers are built from the same descriptor, so topic, type name and reliability agree
// between them. The keyed-string test replaces the type name alone.
EndpointDescriptor descriptor() {
    EndpointDescriptor d;
    d.topicName = "Keyed";
    d.typeName = QolvTestKeyedTYPENAME;
    d.qos.reliability = kReliable;
    return d;
}

PRESTypePluginEndpointInfo endpointInfo(int32_t kind) {
    // The braces zero each field not assigned below, so only the four named here differ between
    // this and an empty record.
    PRESTypePluginEndpointInfo info{};
    info.endpointKind = kind;
    info.initialSampleCount = 2;
    info.maxSampleCount = -1;
    info.encapsulationId = ZUV_CDR_ENCAPSULATION_ID_CDR_LE;
    return info;
}

// The plug-in registered with a participant, and one writer and two
// readers of its type; the caller's record is freed right after
// registration, as the libraries do.
class PluginEndpoints : public ::testing::Test {
protected:
    // The type's programs live in the type-code factory's cache from
    // their first use on, outside the heap checks.
    static void SetUpTestSuite() { ASSERT_NE(QolvTestKeyedPlugin_get_programs(), nullptr); }

    // Builds from the bottom up: registration, endpoint types, writer and readers, directory
    // entries. A failed ASSERT returns at once and leaves the later members null, yet TearDown
    // still runs, which is why it tests the writer and readers before using them.
    void SetUp() override {
        PRESTypePlugin *record = QolvTestKeyedPlugin_new();
        ASSERT_NE(record, nullptr);
        // The originals are saved before the fields are overwritten. The other way round, each
        // wrapper would find itself in the saved pointer and call itself without end.
        g_serialize = record->serialize;
        g_deserialize = record->deserialize;
        // The wrappers go in before the registration is made: the record is deleted right after
        // it, so there is no later point at which to change it.
        record->serialize = countingSerialize;
        record->deserialize = countingDeserialize;
        PRESTypePluginParticipantInfo participant{};
        registration_ = std::make_unique<TypePluginRegistration>(*record, nullptr, participant);
        QolvTestKeyedPlugin_delete(record);
        ASSERT_TRUE(registration_->valid());
        ASSERT_TRUE(registration_->keyed());

        writerType_ =
            std::make_unique<TypePluginEndpoint>(*registration_, endpointInfo(PRES_TYPEPLUGIN_ENDPOINT_WRITER));
        for (auto &r : readerTypes_) {
            r = std::make_unique<TypePluginEndpoint>(*registration_, endpointInfo(PRES_TYPEPLUGIN_ENDPOINT_READER));
        }
        ASSERT_TRUE(writerType_->valid());
        // The writer works through the support of writerType_, and each reader through that of its
        // own type object, so those objects have to outlive the endpoints.
        writer_ = std::make_unique<LocalWriter>(PRESGuid{1, 2, 3, 0x102}, descriptor(), WriterConfig{},
                                                writerType_->support());
        ReaderConfig config;
        config.cache.historyKind = kKeepAll;
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(readerTypes_[i]->valid());
            // The shift gives each reader its own object id while the last octet stays the same: i
            // = 0 gives 0x107, i = 1 gives 0x107 + 0x100 = 0x207. The writer's 0x102 differs from
            // both.
            readers_[i] = std::make_unique<LocalReader>(PRESGuid{1, 2, 3, uint32_t(0x107 + (i << 8))}, descriptor(),
                                                        config, readerTypes_[i]->support());
            directory_.addReader(readers_[i].get());
        }
        directory_.addWriter(writer_.get());
        // Zeroed after all construction, so a serialization done while setting up could not shift
        // the numbers a test expects.
        g_serializations = 0;
        g_deserializations = 0;
    }

    // Undoes SetUp in reverse. The directory was handed raw pointers, so writer and readers leave
    // it before they are freed; the endpoint types go after the endpoints that use them, and the
    // registration goes last.
    void TearDown() override {
        if (writer_ != nullptr) {
            writer_->unregisterAll();
            directory_.removeWriter(writer_.get());
        }
        for (auto &r : readers_) {
            if (r != nullptr) directory_.removeReader(r.get());
        }
        writer_.reset();
        for (auto &r : readers_) r.reset();
        writerType_.reset();
        for (auto &r : readerTypes_) r.reset();
        registration_.reset();
    }

    // Builds a sample on the stack around the caller's text and octets and returns the writer's
    // result code. The payload is taken by value, so its buffer lives until the write has
    // returned.
    int write(int32_t id, int32_t value, const char *text, std::vector<uint8_t> payload) {
        QolvTestKeyed s{};
        s.id = id;
        s.value = value;
        s.text = const_cast<char *>(text);
        DDS_OctetSeq_initialize(&s.payload);
        // The sequence borrows the vector's buffer instead of copying it, with length and maximum
        // both set to the vector's size: 3 and 3 for {1, 2, 3}, 0 and 0 for an empty payload.
        DDS_OctetSeq_loan_contiguous(&s.payload, payload.data(), DDS_Long(payload.size()), DDS_Long(payload.size()));
        int rc = writer_->write(&s, nullptr, nullptr);
        // Handing the loan back, whether or not the write succeeded, leaves the vector as the one
        // owner of the buffer. The result code is kept in rc meanwhile.
        DDS_OctetSeq_unloan(&s.payload);
        return rc;
    }

    // Declared first, so it is constructed before the other members and destroyed after them, when
    // what they held has been freed.
    qolvtest::HeapCheck heap_;
    EndpointDirectory directory_;
    std::unique_ptr<TypePluginRegistration> registration_;
    std::unique_ptr<TypePluginEndpoint> writerType_;
    std::unique_ptr<TypePluginEndpoint> readerTypes_[2];
    std::unique_ptr<LocalWriter> writer_;
    std::unique_ptr<LocalReader> readers_[2];
};

TEST_F(PluginEndpoints, SerializeOncePerWriteAndDeserializeAtTake) {
    ASSERT_EQ(write(5, 50, "five", {1, 2, 3}), ZUV_RESULT_OK);
    ASSERT_EQ(write(7, 70, "seven", {}), ZUV_RESULT_OK);
    EXPECT_EQ(g_serializations.load(), 2);  // two readers, one serialization each
    EXPECT_EQ(g_deserializations.load(), 0);

    ReadRequest take;
    take.take = true;
    // Without lending, the samples come out through copyOut into memory the test owns;
    // LoansHoldSamplesTheEndpointMade reads them in place instead.
    take.lend = false;
    Loan *loan = nullptr;
    ASSERT_EQ(readers_[0]->readOrTake(take, &loan), ZUV_RESULT_OK);
    ASSERT_NE(loan, nullptr);
    ASSERT_EQ(loan->count(), 2);
    QolvTestKeyed got[2];
    // The samples are initialized before copyOut fills them and finalized at the end, because text
    // and payload own memory of their own.
    for (auto &g : got) ASSERT_TRUE(QolvTestKeyed_initialize(&g));
    // The target is passed untyped, so the element size is what leads from got[0] to got[1].
    EXPECT_TRUE(readers_[0]->copyOut(loan, got, sizeof(QolvTestKeyed)));
    // Instances are keyed by id alone: its four octets, big-endian, padded.
    const uint8_t hash5[16] = {0, 0, 0, 5};
    EXPECT_EQ(std::memcmp(loan->infos()[0]->instanceHandle.keyHash, hash5, 16), 0);
    // The infos belong to the loan, so the key hash is compared before this call ends it. The
    // copies in got stay usable afterwards.
    readers_[0]->finish(loan, true);
    // Two samples taken by one reader make two calls. The second reader holds the same two samples
    // but has not taken them, so it adds nothing.
    EXPECT_EQ(g_deserializations.load(), 2);

    EXPECT_EQ(got[0].id, 5);
    EXPECT_EQ(got[0].value, 50);
    EXPECT_STREQ(got[0].text, "five");
    ASSERT_EQ(DDS_OctetSeq_get_length(&got[0].payload), 3);
    EXPECT_EQ(*DDS_OctetSeq_get_reference(&got[0].payload, 2), 3);
    EXPECT_EQ(got[1].id, 7);
    EXPECT_STREQ(got[1].text, "seven");
    EXPECT_EQ(DDS_OctetSeq_get_length(&got[1].payload), 0);
    for (auto &g : got) QolvTestKeyed_finalize(&g);
}

// Leaves lend at its default and reads the sample through the loan. The test neither initializes
// nor finalizes it, and the pointer is used only until finish.
TEST_F(PluginEndpoints, LoansHoldSamplesTheEndpointMade) {
    ASSERT_EQ(write(1, 10, "one", {9}), ZUV_RESULT_OK);
    ReadRequest take;
    take.take = true;
    Loan *loan = nullptr;
    ASSERT_EQ(readers_[1]->readOrTake(take, &loan), ZUV_RESULT_OK);
    ASSERT_NE(loan, nullptr);
    ASSERT_EQ(loan->count(), 1);
    const auto *lent = static_cast<const QolvTestKeyed *>(loan->samples()[0]);
    EXPECT_EQ(lent->id, 1);
    EXPECT_STREQ(lent->text, "one");
    EXPECT_EQ(DDS_OctetSeq_get_length(&lent->payload), 1);
    readers_[1]->finish(loan, true);
}

TEST_F(PluginEndpoints, DisposeAndKeysTravelThroughTheKeyOperations) {
    ASSERT_EQ(write(3, 30, "three", {}), ZUV_RESULT_OK);
    QolvTestKeyed key{};
    ASSERT_TRUE(QolvTestKeyed_initialize(&key));
    key.id = 3;
    // Only the id is filled in, which is enough to find the instance. The handle comes from the
    // writer but is later given to a reader, so it has to name the instance by its key and not by
    // the endpoint it came from.
    const PRESInstanceHandle handle = writer_->lookupInstance(&key);
    ASSERT_NE(handle.isValid, 0u);
    EXPECT_EQ(writer_->dispose(&key, nullptr, nullptr), ZUV_RESULT_OK);

    // The reader rebuilds the key holder from the instance's key form.
    QolvTestKeyed holder{};
    ASSERT_TRUE(QolvTestKeyed_initialize(&holder));
    // The holder is never given an id here, so the 3 checked next can only have come from the
    // reader. The instance has been disposed by now, but nothing was taken, and its key can still
    // be asked for.
    EXPECT_EQ(readers_[0]->getKey(&holder, handle), ZUV_RESULT_OK);
    EXPECT_EQ(holder.id, 3);
    QolvTestKeyed_finalize(&holder);
    QolvTestKeyed_finalize(&key);
}

// ---- A built-in type through the engine ---------------------------------------------------

// Keyed strings written by key and value, taken by copy into samples that
// hold no strings yet, disposed by key.
TEST(BuiltinTypeEndpoints, KeyedStringsTravelAndDispose) {
    // Brings the type-code factory into being before the heap check starts, so memory it keeps
    // beyond this test is not counted as left over.
    ASSERT_NE(DDS_TypeCodeFactory_get_instance(), nullptr);
    qolvtest::HeapCheck heap;
    PRESTypePlugin *record = DDS_KeyedStringPlugin_new();
    ASSERT_NE(record, nullptr);
    PRESTypePluginParticipantInfo participant{};
    auto registration = std::make_unique<TypePluginRegistration>(*record, nullptr, participant);
    DDS_KeyedStringPlugin_delete(record);
    ASSERT_TRUE(registration->valid());
    auto writerType =
        std::make_unique<TypePluginEndpoint>(*registration, endpointInfo(PRES_TYPEPLUGIN_ENDPOINT_WRITER));
    auto readerType =
        std::make_unique<TypePluginEndpoint>(*registration, endpointInfo(PRES_TYPEPLUGIN_ENDPOINT_READER));
    ASSERT_TRUE(writerType->valid() && readerType->valid());
    EndpointDescriptor d = descriptor();
    d.typeName = DDS_KeyedStringTYPENAME;
    EndpointDirectory directory;
    ReaderConfig config;
    // Key-a gets both a value and a dispose. With keep-all history the later one does not push out
    // the earlier, so the take finds three entries: two writes and one dispose.
    config.cache.historyKind = kKeepAll;
    auto writer = std::make_unique<LocalWriter>(PRESGuid{4, 5, 6, 0x102}, d, WriterConfig{}, writerType->support());
    auto reader = std::make_unique<LocalReader>(PRESGuid{4, 5, 6, 0x107}, d, config, readerType->support());
    directory.addReader(reader.get());
    directory.addWriter(writer.get());

    DDS_KeyedString a = {const_cast<char *>("key-a"), const_cast<char *>("first")};
    DDS_KeyedString b = {const_cast<char *>("key-b"), const_cast<char *>("second")};
    ASSERT_EQ(writer->write(&a, nullptr, nullptr), ZUV_RESULT_OK);
    ASSERT_EQ(writer->write(&b, nullptr, nullptr), ZUV_RESULT_OK);
    DDS_KeyedString keyOnly = {const_cast<char *>("key-a"), const_cast<char *>("")};
    ASSERT_EQ(writer->dispose(&keyOnly, nullptr, nullptr), ZUV_RESULT_OK);

    ReadRequest take;
    take.take = true;
    take.lend = false;
    Loan *loan = nullptr;
    ASSERT_EQ(reader->readOrTake(take, &loan), ZUV_RESULT_OK);
    ASSERT_NE(loan, nullptr);
    ASSERT_EQ(loan->count(), 3);
    DDS_KeyedString got[3];
    for (auto &g : got) DDS_KeyedString_initialize(&g);
    EXPECT_TRUE(reader->copyOut(loan, got, sizeof(DDS_KeyedString)));
    std::vector<std::string> values;
    int disposed = 0;
    for (int i = 0; i < 3; ++i) {
        const PRESSampleInfo &info = *loan->infos()[i];
        if (info.validData) {
            // Values are gathered in loan order, so the comparison below checks that key-a comes
            // before key-b as well as the contents.
            values.push_back(std::string(got[i].key) + "=" + got[i].value);
        } else {
            // A dispose brings no data, so the strings of got[i] are not looked at for it.
            ++disposed;
        }
    }
    reader->finish(loan, true);
    EXPECT_EQ(values, (std::vector<std::string>{"key-a=first", "key-b=second"}));
    EXPECT_EQ(disposed, 1);
    for (auto &g : got) DDS_KeyedString_finalize(&g);

    writer->unregisterAll();
    directory.removeWriter(writer.get());
    directory.removeReader(reader.get());
    writer.reset();
    reader.reset();
    writerType.reset();
    readerType.reset();
    registration.reset();
}

// ---- Registrations the engine cannot use -------------------------------------------------

int g_detaches = 0;
// Null participant data is how a plug-in turns a participant down.
PRESTypePluginParticipantData refuseParticipant(void *, const PRESTypePluginParticipantInfo *, ZUVBoolean, void *,
                                                const ZUVCdrTypeCode *) {
    return nullptr;
}
void countDetach(PRESTypePluginParticipantData) { ++g_detaches; }

// Each case spoils one thing in a fresh copy of the record, so changes do not add up from case to
// case. The registration must then report itself unusable, and so must an endpoint made from it.
TEST(TypePluginRegistration, IncompleteOrRefusedRecordsAreNotUsable) {
    ASSERT_NE(QolvTestKeyedPlugin_get_programs(), nullptr);
    qolvtest::HeapCheck heap;
    PRESTypePlugin *record = QolvTestKeyedPlugin_new();
    ASSERT_NE(record, nullptr);
    PRESTypePluginParticipantInfo participant{};
    struct Case {
        const char *what;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        void (*change)(PRESTypePlugin &);
    };
    const Case cases[] = {
        {"no serialize", [](PRESTypePlugin &p) { p.serialize = nullptr; }},
        {"no deserialize", [](PRESTypePlugin &p) { p.deserialize = nullptr; }},
        {"keyed without key hash", [](PRESTypePlugin &p) { p.instanceToKeyHash = nullptr; }},
        {"participant refused",
         [](PRESTypePlugin &p) {
             // The detach hook is replaced together with the attach hook, so a detach that
             // followed the refused attach would show in g_detaches.
             p.onParticipantAttached = refuseParticipant;
             p.onParticipantDetached = countDetach;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PRESTypePlugin changed = *record;
        c.change(changed);
        {
            // The inner braces destroy the endpoint and then the registration in each round, so
            // any detach has happened by the time the count is checked.
            TypePluginRegistration registration(changed, nullptr, participant);
            EXPECT_FALSE(registration.valid());
            TypePluginEndpoint endpoint(registration, endpointInfo(PRES_TYPEPLUGIN_ENDPOINT_WRITER));
            EXPECT_FALSE(endpoint.valid());
        }
    }
    EXPECT_EQ(g_detaches, 0);  // never attached, never detached
    QolvTestKeyedPlugin_delete(record);
}

// ---- Key hashes on several threads ---------------------------------------------------------

// A key hash that waits (a bounded time) for a second caller: the most
// callers seen inside at once tell whether the endpoint let them overlap.
std::atomic<int> g_inside{0};
std::atomic<int> g_peak{0};
PRESTypePluginInstanceToKeyHashFunction g_keyHash = nullptr;

ZUVBoolean meetingKeyHash(PRESTypePluginEndpointData ep, PRESKeyHash *hash, const void *sample, uint16_t id) {
    const int inside = ++g_inside;
    int peak = g_peak.load();
    // Raises the peak to this caller's count unless a higher one is stored. A failed exchange
    // reloads peak, so the loop retries or stops: a caller with 1 that finds 2 leaves it alone.
    while (inside > peak && !g_peak.compare_exchange_weak(peak, inside)) {}
    // When calls overlap, the second raises the peak to 2 and both leave early. When the endpoint
    // admits one at a time, the first would keep the second out forever, so it gives up after 200
    // ms with the peak still at 1.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (g_peak.load() < 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    // Leaves the count before the real hash runs, so only the waiting part is measured.
    --g_inside;
    return g_keyHash(ep, hash, sample, id);
}

TEST(TypePluginKeyHashes, OverlapOnlyWhenThePluginKeepsNoState) {
    ASSERT_NE(QolvTestKeyedPlugin_get_programs(), nullptr);
    PRESTypePlugin *record = QolvTestKeyedPlugin_new();
    ASSERT_NE(record, nullptr);
    g_keyHash = record->instanceToKeyHash;
    struct Case {
        ZUVBoolean keepsNoState;
        int peak;
    };
    // The same two calls are made in both rounds; only the declaration in the record differs, and
    // with it the peak expected.
    for (const Case c : {Case{ZUV_TRUE, 2}, Case{ZUV_FALSE, 1}}) {
        SCOPED_TRACE(c.keepsNoState ? "declared free of state" : "not declared");
        PRESTypePlugin changed = *record;
        changed.instanceToKeyHash = meetingKeyHash;
        changed.keyHashKeepsNoState = c.keepsNoState;
        PRESTypePluginParticipantInfo participant{};
        TypePluginRegistration registration(changed, nullptr, participant);
        TypePluginEndpoint endpoint(registration, endpointInfo(PRES_TYPEPLUGIN_ENDPOINT_WRITER));
        ASSERT_TRUE(endpoint.valid());
        const TypeSupport &type = endpoint.support();
        // Without this the 2 reached in the first round would carry over, end the waiting at once
        // and hide what the second round measures.
        g_peak = 0;
        QolvTestKeyed samples[2] = {};
        samples[0].id = 11;
        samples[1].id = 12;
        uint8_t hashes[2][16] = {};
        bool ok[2] = {};
        // The two threads share the endpoint's context, but each has its own sample, hash and
        // result slot.
        std::thread other([&] { ok[1] = type.keyHash(type.context, &samples[1], hashes[1]); });
        ok[0] = type.keyHash(type.context, &samples[0], hashes[0]);
        // The other thread's hash and result may be read only after this join.
        other.join();
        EXPECT_EQ(g_peak.load(), c.peak);
        // Each caller got its own sample's hash: the id, big-endian.
        const uint8_t expected[2][16] = {{0, 0, 0, 11}, {0, 0, 0, 12}};
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(ok[i]);
            EXPECT_EQ(std::memcmp(hashes[i], expected[i], 16), 0) << i;
        }
    }
    QolvTestKeyedPlugin_delete(record);
}

}  // namespace
