// Samples of payload-protected topics between secure participants of one
// process with the bundled plug-ins: an ENCRYPT topic's samples reach every
// authorized reader intact while the serialized form the writer's history
// and the readers' caches share never holds the text; a SIGN topic's text
// stays visible but authenticated; one altered octet of either protected
// form drops the sample as undeserializable; a late reader opens the kept
// history; threads taking at once from one reader each open their own; a
// large opened sample lent stays intact until its loan returns, however
// the reader's cache moves on meanwhile; and content filters, query conditions and topic queries read the fields of
// the opened sample, not of its protected form; a protected writer filters
// for its readers on the form it held before sealing.
//
// The shared serialized form is observed through a writer-history plug-in
// that wraps the memory one: it sees each sample as the history takes it
// (and may alter it on its way, as a damaged transfer would).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "dds_c/dds_c.h"
#include "pres/serialized_sample.h"
#include "qolvcore/pres_writer_history_plugin.h"
#include "match_counts.h"
#include "secure_qos.h"
#include "test_pki.h"
#include "eventually.h"
#include "writer_filter_state.h"

namespace {

using namespace std::chrono_literals;
using pkitest::Credentials;
using qolvtest::eventually;
using qolvtest::matchedReaders;
using qolvtest::matchedWriters;

// Tests of one program may run at once: each has its own domain.
constexpr DDS_DomainId_t kEncryptDomain = 21;
// The governance and permissions documents below cover domains 21 to 29, and kLentDomain already
// takes the last of them. A constant outside that range needs both documents widened.
constexpr DDS_DomainId_t kAlterDomain = 22;
constexpr DDS_DomainId_t kLateDomain = 23;
constexpr DDS_DomainId_t kTakersDomain = 24;
constexpr DDS_DomainId_t kFilterDomain = 25;
constexpr DDS_DomainId_t kQueryDomain = 26;
constexpr DDS_DomainId_t kAnswerDomain = 27;
constexpr DDS_DomainId_t kWriterFilterDomain = 28;
constexpr DDS_DomainId_t kLentDomain = 29;
// The tests search the stored octets for this text as one contiguous run, so it has to be
// distinctive enough not to turn up by chance in an encrypted form.
constexpr const char *kSecret = "top secret 42";
// The same name registers the plug-in and goes into each writer's property, which is how a writer
// finds the wrapped history.
constexpr const char *kObservedHistory = "observed.history";
// Shared by the content-filtered topic, the query condition and the topic query, so that all three
// are held to the same result: "keep one" passes and "drop one" does not.
constexpr const char *kKeepExpression = "value MATCH 'keep*'";

// "SecretData" encrypted, "SignedData" signed, the rest open.
std::string dataProtectionGovernanceText() {
    // The wildcard rule stands last because topic rules are tried in document order and the first
    // match applies; placed first it would leave both protected topics open. The id range has to
    // contain the domain constants above.
    return pkitest::governanceDocument("<domains><id_range><min>21</min><max>29</max></id_range></domains>",
                                       pkitest::topicRule("SecretData", "NONE", "ENCRYPT") +
                                           pkitest::topicRule("SignedData", "NONE", "SIGN") +
                                           pkitest::topicRule("*", "NONE", "NONE"));
}

// Builds one grant per subject, allowing publication and subscription of every topic in domains 21
// to 29 and denying the rest. The subject goes unescaped into both an attribute and an element, so
// it must hold no XML special characters, and it has to equal the subject name in the certificate.
std::string dataPermissionsText(const std::vector<std::string> &subjects) {
    std::string grants;
    for (const std::string &subject : subjects) {
        grants += "<grant name=\"" + subject + "\"><subject_name>" + subject +
                  "</subject_name><validity><not_before>2020-01-01T00:00:00</not_before>"
                  "<not_after>2090-01-01T00:00:00</not_after></validity>"
                  "<allow_rule><domains><id_range><min>21</min><max>29</max></id_range></domains>"
                  "<publish><topics><topic>*</topic></topics></publish>"
                  "<subscribe><topics><topic>*</topic></topics></subscribe></allow_rule>"
                  "<default>DENY</default></grant>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dds><permissions>" + grants + "</permissions></dds>\n";
}

// Members are initialised in declaration order, and the later ones use the earlier: the identity
// authority must come before the three identities, and the permissions authority before the two
// signed documents. Reordering them would read authorities not yet built.
struct ProtectedDataPki {
    Credentials ca = pkitest::authority("Identity CA");
    Credentials permissionsCa = pkitest::authority("Permissions CA");
    Credentials alice = pkitest::issue(ca, "Alice");
    Credentials bob = pkitest::issue(ca, "Bob");
    Credentials dave = pkitest::issue(ca, "Dave");
    std::string governance = pkitest::signDocument(permissionsCa, dataProtectionGovernanceText());
    // A new identity needs its subject listed here as well as its certificate above; without a
    // grant it has no permissions in these domains.
    std::string permissions = pkitest::signDocument(
        permissionsCa,
        dataPermissionsText({"CN=Alice,O=Qolv Test,C=US", "CN=Bob,O=Qolv Test,C=US", "CN=Dave,O=Qolv Test,C=US"}));
};

// A history over the memory plug-in that copies the data samples it is
// given and, when asked, flips one octet of the next one first.
struct ObservedHistory {
    // Value-initialised, so an entry the constructor does not set is null rather than garbage.
    PRESWriterHistoryPlugin table{};
    // Guards kept and flipNext, which the history callback and the test body both touch, possibly
    // from different threads.
    std::mutex mutex;
    // Holds the forms in the order they were added, across all the writers that use this history,
    // so a test with two writers has to know the order of its writes.
    std::vector<std::string> kept;
    // Works once: add clears it after altering a sample, so later samples pass unchanged.
    bool flipNext = false;

    // The callbacks are plain function pointers and cannot capture, so add finds its object
    // through pluginData. Each callback hands memory() on in place of the table it was given,
    // because the memory plug-in has to see its own table and not this wrapper's.
    ObservedHistory() {
        table.createHistory = [](PRESWriterHistoryPlugin *, const PRESWriterHistorySettings *settings) {
            return memory()->createHistory(memory(), settings);
        };
        table.destroyHistory = [](PRESWriterHistoryPlugin *, PRESWriterHistory *history) {
            memory()->destroyHistory(memory(), history);
        };
        table.addSample = add;
        table.forEachSample = [](PRESWriterHistoryPlugin *, PRESWriterHistory *history, const ZUVNtpTime *now,
                                 PRESWriterHistorySampleVisitor visit,
                                 void *context) { memory()->forEachSample(memory(), history, now, visit, context); };
        // The table points back at this object, so the object must stay at one address for as long
        // as a participant has the table registered. The mutex member already rules out copying.
        table.pluginData = this;
    }
    static PRESWriterHistoryPlugin *memory() { return PRESWriterHistoryMemoryPlugin_get(); }
    // Alters first, records second and stores last, so kept shows the same octets that the memory
    // history and the readers get, including a flipped one.
    static int add(PRESWriterHistoryPlugin *self, PRESWriterHistory *history, PRESWriterHistoryInstance *instance,
                   PRESWriterHistorySample *sample, const ZUVNtpTime *now) {
        auto &observed = *static_cast<ObservedHistory *>(self->pluginData);
        // The history's view is the shared serialized sample itself.
        auto *s = reinterpret_cast<zuv::pres::SerializedSample *>(sample);
        // Samples of other kinds go straight to the memory history, neither recorded nor altered,
        // so the counts in the tests are counts of data writes.
        if (s->kind == zuv::pres::kSampleData) {
            std::lock_guard<std::mutex> lock(observed.mutex);
            // An empty sample has no octet to flip; the request then stays set for the next data
            // sample.
            if (observed.flipNext && s->size > 0) {
                // Changes the lowest bit of the middle octet in place: for a form of 100 octets
                // that is octet 50. Since the form is shared, the readers receive the change too.
                s->data()[s->size / 2] ^= 0x01;
                observed.flipNext = false;
            }
            // The length is passed explicitly because a serialized form may contain zero octets,
            // which would end a C string early.
            observed.kept.emplace_back(reinterpret_cast<const char *>(s->data()), s->size);
        }
        return memory()->addSample(memory(), history, instance, sample, now);
    }
    // Has to be called before the write it is meant for, as add consults the flag while the sample
    // enters the history.
    void flipTheNext() {
        std::lock_guard<std::mutex> lock(mutex);
        flipNext = true;
    }
    // Returns a copy made under the lock, so a test can look through it while writers go on
    // adding.
    std::vector<std::string> samples() {
        std::lock_guard<std::mutex> lock(mutex);
        return kept;
    }
};

// Searches the whole octet string, zero octets included, for the text without its terminator.
bool holdsText(const std::string &serialized, const char *text) { return serialized.find(text) != std::string::npos; }

// The certificates and signed documents are shared by the whole suite, while participants and the
// observed history belong to one test. GoogleTest builds a new fixture object for each test, so
// kept starts empty every time.
class ProtectedDataDomain : public ::testing::Test {
protected:
    // The discovery peers are set before any test creates a participant. The keys and signatures
    // are made once here, and the tests only read them.
    static void SetUpTestSuite() {
        setenv("QOLV_DISCOVERY_PEERS", "builtin.intra://", 1);
        pki = new ProtectedDataPki;
    }
    static void TearDownTestSuite() {
        delete pki;
        pki = nullptr;
    }
    void SetUp() override { factory = DDS_DomainParticipantFactory_get_instance(); }
    // A participant that still contains entities cannot be deleted, and the factory cannot be
    // finalised while participants exist, hence this order. It also means the participants are
    // gone before the history member, whose table one of them holds, is destroyed.
    void TearDown() override {
        for (DDS_DomainParticipant *p : participants) {
            EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(p), DDS_RETCODE_OK);
            EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, p), DDS_RETCODE_OK);
        }
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
    }

    // Returns null when the participant could not be created, in which case nothing is recorded
    // for TearDown. On success the built-in string type is registered, because the topics made by
    // topic() refer to it by name.
    DDS_DomainParticipant *secure(const Credentials &identity, DDS_DomainId_t domain) {
        // Filled by position, and the members are text of the same kind, so a swapped pair would
        // compile and only show up as a failed participant.
        const pkitest::SecurityDocuments documents{pki->ca.certificate, identity.certificate,
                                                   identity.privateKey, pki->permissionsCa.certificate,
                                                   pki->governance,     pki->permissions};
        DDS_DomainParticipant *p = pkitest::createSecureParticipant(factory, documents, domain);
        if (p == nullptr) return nullptr;
        EXPECT_EQ(DDS_StringTypeSupport_register_type(p, DDS_StringTYPENAME), DDS_RETCODE_OK);
        // From here TearDown deletes the participant, even when an assertion ends the test early.
        participants.push_back(p);
        return p;
    }
    // Alice and Bob, both secure, in one domain.
    bool aliceAndBob(DDS_DomainId_t domain, DDS_DomainParticipant **alice, DDS_DomainParticipant **bob) {
        *alice = secure(pki->alice, domain);
        *bob = secure(pki->bob, domain);
        // Both creations have been tried by now, so when one fails the other is still recorded and
        // cleaned up.
        return *alice != nullptr && *bob != nullptr;
    }
    // Looks for the topic before creating it, since a participant cannot create the same topic
    // name twice. This lets a plain reader, a filtered reader or a writer of one participant share
    // the topic.
    static DDS_Topic *topic(DDS_DomainParticipant *p, const char *name) {
        // A zero timeout makes this a lookup that does not wait for the topic to appear.
        DDS_Topic *t = DDS_DomainParticipant_find_topic(p, name, &DDS_DURATION_ZERO);
        if (t != nullptr) return t;
        return DDS_DomainParticipant_create_topic(p, name, DDS_StringTYPENAME, &DDS_TOPIC_QOS_DEFAULT, nullptr,
                                                  DDS_STATUS_MASK_NONE);
    }
    // A reliable writer kept in the observed history (TRANSIENT_LOCAL when
    // durable; answering topic queries when answers).
    DDS_StringDataWriter *writer(DDS_DomainParticipant *p, const char *name, bool durable = false,
                                 bool answers = false) {
        // Registration happens once per test, on the participant of the first writer. A test that
        // creates writers on a second participant through this helper would need the plug-in
        // registered there too.
        if (!registeredHistory) {
            EXPECT_TRUE(QOLV_WriterHistory_PluginSupport_register_plugin(p, &history.table, kObservedHistory));
            registeredHistory = true;
        }
        DDS_Topic *t = topic(p, name);
        if (t == nullptr) return nullptr;
        DDS_DataWriterQos qos;
        EXPECT_EQ(DDS_DataWriterQos_initialize(&qos), DDS_RETCODE_OK);
        DDS_DomainParticipant_get_default_datawriter_qos(p, &qos);
        qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        // Both settings are needed for late readers: durability offers earlier samples to them,
        // and KEEP_ALL holds every one. The string type has no key, so KEEP_LAST with a depth of 1
        // would leave just the latest write.
        if (durable) {
            qos.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
            qos.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        }
        qos.topic_query_dispatch.enable = answers ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
        // Selects the history registered above by its name, so the registration has to come before
        // the writer is created.
        DDS_PropertyQosPolicyHelper_add_property(&qos.property, PRES_WRITER_HISTORY_PLUGIN_NAME_PROPERTY,
                                                 kObservedHistory, DDS_BOOLEAN_FALSE);
        DDS_DataWriter *w = DDS_DomainParticipant_create_datawriter(p, t, &qos, nullptr, DDS_STATUS_MASK_NONE);
        DDS_DataWriterQos_finalize(&qos);
        return w != nullptr ? DDS_StringDataWriter_narrow(w) : nullptr;
    }
    // Resolves the topic by name and passes on to the overload that takes a description, which
    // sets the QoS for plain, filtered and asking readers alike.
    static DDS_StringDataReader *reader(DDS_DomainParticipant *p, const char *name, bool durable = false) {
        DDS_Topic *t = topic(p, name);
        if (t == nullptr) return nullptr;
        return reader(p, DDS_Topic_as_topicdescription(t), durable);
    }
    // A reader (TRANSIENT_LOCAL, KEEP_ALL) of the topic's samples whose
    // text starts with "keep".
    static DDS_StringDataReader *keepReader(DDS_DomainParticipant *p, const char *name) {
        DDS_Topic *t = topic(p, name);
        if (t == nullptr) return nullptr;
        // A filtered topic needs a name of its own within the participant. Deriving it from the
        // topic gives "SecretDataKept" and "SignedDataKept", so both can exist in one test.
        const std::string filteredName = std::string(name) + "Kept";
        // The expression has its pattern written in and takes no parameters.
        DDS_StringSeq none = DDS_SEQUENCE_INITIALIZER;
        DDS_ContentFilteredTopic *cft =
            DDS_DomainParticipant_create_contentfilteredtopic(p, filteredName.c_str(), t, kKeepExpression, &none);
        if (cft == nullptr) return nullptr;
        // The last argument asks for a durable reader, which also brings KEEP_ALL, so both passing
        // samples are still there when the test takes them.
        return reader(p, DDS_ContentFilteredTopic_as_topicdescription(cft), true);
    }
    // A volatile KEEP_ALL reader: of writes made before it, it holds only
    // what it asks for.
    static DDS_StringDataReader *askingReader(DDS_DomainParticipant *p, const char *name) {
        DDS_Topic *t = topic(p, name);
        if (t == nullptr) return nullptr;
        // Not durable, yet KEEP_ALL: without the latter, a topic query's second answer could
        // replace the first before it is taken.
        return reader(p, DDS_Topic_as_topicdescription(t), false, true);
    }
    // Reliable in every case. Durable implies KEEP_ALL, because the tests write several samples of
    // one keyless type before they take any.
    static DDS_StringDataReader *reader(DDS_DomainParticipant *p, DDS_TopicDescription *description, bool durable,
                                        bool keepAll = false) {
        DDS_DataReaderQos qos;
        EXPECT_EQ(DDS_DataReaderQos_initialize(&qos), DDS_RETCODE_OK);
        DDS_DomainParticipant_get_default_datareader_qos(p, &qos);
        qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        if (durable) qos.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
        if (durable || keepAll) qos.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        DDS_DataReader *r =
            DDS_DomainParticipant_create_datareader(p, description, &qos, nullptr, DDS_STATUS_MASK_NONE);
        DDS_DataReaderQos_finalize(&qos);
        return r != nullptr ? DDS_StringDataReader_narrow(r) : nullptr;
    }
    // Waits until the writer counts exactly the given readers and each reader counts exactly one
    // writer. Callers must therefore list all the writer's readers. Volatile pairs rely on this
    // wait, since a sample written before the match would not reach them.
    static bool paired(DDS_StringDataWriter *w, const std::vector<DDS_StringDataReader *> &readers) {
        return eventually([&] {
            // The writer's side alone is not enough: the two ends learn of a match separately, so
            // a reader may not know its writer yet.
            bool all = matchedReaders(DDS_StringDataWriter_as_datawriter(w)) == DDS_Long(readers.size());
            for (DDS_StringDataReader *r : readers) {
                all = all && matchedWriters(DDS_StringDataReader_as_datareader(r)) == 1;
            }
            return all;
        });
    }
    // What the reader takes within the time, in order.
    static std::vector<std::string> takeAll(DDS_StringDataReader *r, size_t expected) {
        std::vector<std::string> taken;
        eventually([&] {
            // The texts taken through this helper must fit in 64 characters; the test with longer
            // ones brings its own buffer.
            char *text = DDS_String_alloc(64);
            DDS_SampleInfo info;
            // Goes on past the expected count while samples are available, so an unwanted extra
            // one shows in the result.
            while (DDS_StringDataReader_take_next_sample(r, text, &info) == DDS_RETCODE_OK) {
                // A sample without valid data carries only state information, and its text would
                // be left over from an earlier take.
                if (info.valid_data) taken.emplace_back(text);
            }
            DDS_String_free(text);
            return taken.size() >= expected;
        });
        return taken;
    }
    // The tests compare total_count, which is cumulative, so reading the status repeatedly does
    // not disturb the result.
    static DDS_SampleLostStatus lostOf(DDS_StringDataReader *r) {
        DDS_SampleLostStatus status{};
        EXPECT_EQ(DDS_DataReader_get_sample_lost_status(DDS_StringDataReader_as_datareader(r), &status),
                  DDS_RETCODE_OK);
        return status;
    }
    static DDS_DataWriterProtocolStatus pushedOf(DDS_StringDataWriter *w) {
        DDS_DataWriterProtocolStatus status{};
        EXPECT_EQ(DDS_DataWriter_get_datawriter_protocol_status(DDS_StringDataWriter_as_datawriter(w), &status),
                  DDS_RETCODE_OK);
        return status;
    }
    // Counts octets in the form in which the samples arrived, which lets a test compare them with
    // the form in the history.
    static DDS_LongLong receivedBytesOf(DDS_StringDataReader *r) {
        DDS_DataReaderProtocolStatus status{};
        EXPECT_EQ(DDS_DataReader_get_datareader_protocol_status(DDS_StringDataReader_as_datareader(r), &status),
                  DDS_RETCODE_OK);
        return status.received_sample_bytes;
    }
    // The texts a query condition's take gives within the time.
    static std::vector<std::string> takeWith(DDS_StringDataReader *r, DDS_QueryCondition *q, size_t expected) {
        std::vector<std::string> taken;
        eventually([&] {
            DDS_StringSeq data = DDS_SEQUENCE_INITIALIZER;
            DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
            // When nothing satisfies the condition yet, the call returns no data and lends
            // nothing, so there is no loan to give back in that round.
            if (DDS_StringDataReader_take_w_condition(r, &data, &infos, DDS_LENGTH_UNLIMITED, q) == DDS_RETCODE_OK) {
                for (DDS_Long i = 0; i < DDS_StringSeq_get_length(&data); ++i) {
                    if (DDS_SampleInfoSeq_get_reference(&infos, i)->valid_data) {
                        // Copied into a string of its own, because the lent text is not valid
                        // after the loan returns.
                        taken.emplace_back(*DDS_StringSeq_get_reference(&data, i));
                    }
                }
                // The loan has to go back before the sequences are finalised just below.
                EXPECT_EQ(DDS_StringDataReader_return_loan(r, &data, &infos), DDS_RETCODE_OK);
            }
            DDS_StringSeq_finalize(&data);
            DDS_SampleInfoSeq_finalize(&infos);
            return taken.size() >= expected;
        });
        return taken;
    }
    static bool write(DDS_StringDataWriter *w, const char *text) {
        return DDS_StringDataWriter_write(w, text, &DDS_HANDLE_NIL) == DDS_RETCODE_OK;
    }

    static ProtectedDataPki *pki;
    DDS_DomainParticipantFactory *factory = nullptr;
    // Filled by secure(), and directly by the test that creates its own participants.
    std::vector<DDS_DomainParticipant *> participants;
    // The participant keeps a pointer to this object's table, so it must outlive the participants;
    // TearDown deletes them while the member still exists.
    ObservedHistory history;
    bool registeredHistory = false;
};

ProtectedDataPki *ProtectedDataDomain::pki = nullptr;

// Writes the same text to an encrypted and an open topic, each with two readers, so that any
// difference between the two stored forms comes from the protection.
TEST_F(ProtectedDataDomain, EncryptedSamplesReachEveryReaderWhileTheSharedFormHidesTheText) {
    DDS_DomainParticipant *alice = secure(pki->alice, kEncryptDomain);
    DDS_DomainParticipant *bob = secure(pki->bob, kEncryptDomain);
    DDS_DomainParticipant *dave = secure(pki->dave, kEncryptDomain);
    ASSERT_NE(alice, nullptr);
    ASSERT_NE(bob, nullptr);
    ASSERT_NE(dave, nullptr);
    DDS_StringDataWriter *secret = writer(alice, "SecretData");
    DDS_StringDataWriter *open = writer(alice, "OpenData");
    DDS_StringDataReader *bobSecret = reader(bob, "SecretData");
    DDS_StringDataReader *daveSecret = reader(dave, "SecretData");
    DDS_StringDataReader *bobOpen = reader(bob, "OpenData");
    DDS_StringDataReader *daveOpen = reader(dave, "OpenData");
    // The casts to void pointers let one loop check writers and readers, which have unrelated
    // types.
    for (void *e :
         {(void *)secret, (void *)open, (void *)bobSecret, (void *)daveSecret, (void *)bobOpen, (void *)daveOpen}) {
        ASSERT_NE(e, nullptr);
    }
    ASSERT_TRUE(paired(secret, {bobSecret, daveSecret}));
    ASSERT_TRUE(paired(open, {bobOpen, daveOpen}));

    // The order of the two writes decides the indexes below: kept[0] is the encrypted form and
    // kept[1] the open one.
    ASSERT_TRUE(write(secret, kSecret));
    ASSERT_TRUE(write(open, kSecret));
    EXPECT_EQ(takeAll(bobSecret, 1), std::vector<std::string>{kSecret});
    EXPECT_EQ(takeAll(daveSecret, 1), std::vector<std::string>{kSecret});
    EXPECT_EQ(takeAll(bobOpen, 1), std::vector<std::string>{kSecret});
    EXPECT_EQ(takeAll(daveOpen, 1), std::vector<std::string>{kSecret});

    const std::vector<std::string> kept = history.samples();
    // Two writes to two readers each make two entries, not four: a form sealed separately for each
    // reader would give more.
    ASSERT_EQ(kept.size(), 2u) << "one shared form per write, however many readers";
    EXPECT_FALSE(holdsText(kept[0], kSecret)) << "the encrypted form";
    EXPECT_TRUE(holdsText(kept[1], kSecret)) << "the open form";
    // The text is the same in both, so the extra octets are what the protection adds to the
    // payload.
    EXPECT_GE(kept[0].size(), kept[1].size() + 32);

    // Both readers keep the protected form: what they received is what
    // the history holds.
    for (DDS_StringDataReader *r : {bobSecret, daveSecret}) {
        // Each reader got one sample, so its byte count must equal the size of the stored form. A
        // smaller number would mean it was counted after opening.
        EXPECT_EQ(receivedBytesOf(r), DDS_LongLong(kept[0].size()));
    }
    const DDS_DataWriterProtocolStatus secretPushed = pushedOf(secret);
    const DDS_DataWriterProtocolStatus openPushed = pushedOf(open);
    // Also keeps the divisions below from dividing by zero.
    ASSERT_GT(secretPushed.pushed_sample_count, 0);
    // With equal counts, the averages per pushed sample can be compared directly.
    ASSERT_EQ(secretPushed.pushed_sample_count, openPushed.pushed_sample_count);
    EXPECT_GE(secretPushed.pushed_sample_bytes / secretPushed.pushed_sample_count,
              openPushed.pushed_sample_bytes / openPushed.pushed_sample_count + 32);
}

// An altered octet of a protected form, under either protection: the
// sample is dropped as undeserializable and the next one arrives.
TEST_F(ProtectedDataDomain, AnAlteredProtectedSampleIsDroppedAndCountedLost) {
    struct Case {
        // A member named like the fixture's helper; inside the loop it is reached through the
        // case, so the two do not clash.
        const char *topic;
        // Whether the stored form is expected to contain the written text: true for signing, false
        // for encryption.
        bool textVisible;
    };
    const Case cases[] = {{"SignedData", true}, {"SecretData", false}};
    DDS_DomainParticipant *alice = nullptr;
    DDS_DomainParticipant *bob = nullptr;
    ASSERT_TRUE(aliceAndBob(kAlterDomain, &alice, &bob));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.topic);
        DDS_StringDataWriter *w = writer(alice, c.topic);
        DDS_StringDataReader *r = reader(bob, c.topic);
        ASSERT_NE(w, nullptr);
        ASSERT_NE(r, nullptr);
        ASSERT_TRUE(paired(w, {r}));
        // The history runs on across both cases, so positions are counted from here: 0 for the
        // first case and 3 for the second.
        const size_t before = history.samples().size();

        ASSERT_TRUE(write(w, kSecret));
        EXPECT_EQ(takeAll(r, 1), std::vector<std::string>{kSecret});
        // Set only after the first sample was taken, so the flip falls on the second write and the
        // first remains a valid control.
        history.flipTheNext();
        ASSERT_TRUE(write(w, "altered on its way"));
        // Found out when it is taken: not given, counted lost.
        EXPECT_TRUE(eventually([&] {
            // A take is what triggers the opening, so the loop has to keep taking for the loss to
            // be counted. Each round also checks that the altered sample is not handed out.
            EXPECT_TRUE(takeAll(r, 0).empty());
            return lostOf(r).total_count == 1;
        }));
        ASSERT_TRUE(write(w, "intact"));
        EXPECT_EQ(takeAll(r, 1), std::vector<std::string>{"intact"});
        const DDS_SampleLostStatus lost = lostOf(r);
        // Checked again after the third sample, to show that the intact one did not raise the
        // count.
        EXPECT_EQ(lost.total_count, 1);
        EXPECT_EQ(lost.last_reason, DDS_LOST_BY_DESERIALIZATION_FAILURE);

        const std::vector<std::string> kept = history.samples();
        // The altered sample is in the history too, since the flip happens before it is stored and
        // does not reject it.
        ASSERT_EQ(kept.size(), before + 3);
        // Looks at the first, unaltered form of this case, so the result depends on the kind of
        // protection alone.
        EXPECT_EQ(holdsText(kept[before], kSecret), c.textVisible);
    }
}

TEST_F(ProtectedDataDomain, ALateReaderOpensTheKeptEncryptedHistory) {
    DDS_DomainParticipant *alice = nullptr;
    DDS_DomainParticipant *bob = nullptr;
    ASSERT_TRUE(aliceAndBob(kLateDomain, &alice, &bob));
    // Durable, so both writes are kept for a reader that does not exist yet.
    DDS_StringDataWriter *w = writer(alice, "SecretData", true);
    ASSERT_NE(w, nullptr);
    for (const char *text : {"one", kSecret}) ASSERT_TRUE(write(w, text));

    // The reader must ask for durability as well; a volatile one would not be sent the earlier
    // samples. No wait for the match is needed, as takeAll waits for the samples themselves.
    DDS_StringDataReader *late = reader(bob, "SecretData", true);
    ASSERT_NE(late, nullptr);
    // Compares order as well as content: the history must arrive in the order it was written.
    EXPECT_EQ(takeAll(late, 2), (std::vector<std::string>{"one", kSecret}));
    EXPECT_EQ(lostOf(late).total_count, 0);
    const std::vector<std::string> kept = history.samples();
    // Sealing again for the late reader would have added entries to the observed history.
    ASSERT_EQ(kept.size(), 2u) << "the late reader got the kept forms, not new ones";
    EXPECT_FALSE(holdsText(kept[1], kSecret));
}

// Samples are opened as they are copied out, outside the reader's lock:
// two threads taking at once from one encrypted reader each get intact
// samples, and together every one.
TEST_F(ProtectedDataDomain, ThreadsTakingAtOnceEachOpenIntactSamples) {
    DDS_DomainParticipant *alice = nullptr;
    DDS_DomainParticipant *bob = nullptr;
    ASSERT_TRUE(aliceAndBob(kTakersDomain, &alice, &bob));
    // Durable on both sides for the sake of KEEP_ALL: with a short history, later writes could
    // replace samples that no thread had taken yet.
    DDS_StringDataWriter *w = writer(alice, "SecretData", true);
    DDS_StringDataReader *r = reader(bob, "SecretData", true);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(paired(w, {r}));
    constexpr int kSamples = 400;
    std::set<std::string> written;
    for (int i = 0; i < kSamples; ++i) {
        // Long enough that opening and deserializing take a while.
        const std::string text = std::to_string(i) + ":" + std::string(size_t(200 + i % 50), char('a' + i % 26));
        // The leading number makes each text unique, so the set ends with 400 entries. Sample 399
        // is "399:" and 249 times the letter j, 253 characters in all, which fits the buffer of
        // 512.
        written.insert(text);
        ASSERT_TRUE(write(w, text.c_str()));
    }
    std::mutex mutex;
    // A multiset, so a sample handed to both threads would be counted twice instead of vanishing.
    std::multiset<std::string> taken;
    const auto take = [&] {
        char *text = DDS_String_alloc(512);
        DDS_SampleInfo info;
        // The misses add up over the whole run and are not reset by a success, so a thread stops
        // after 100 empty takes, each followed by a sleep of at least one millisecond.
        for (int idle = 0; idle < 100;) {
            if (DDS_StringDataReader_take_next_sample(r, text, &info) != DDS_RETCODE_OK) {
                ++idle;
                std::this_thread::sleep_for(1ms);
                continue;
            }
            if (!info.valid_data) continue;
            // Locked only after the take has returned, so that the takes, and the opening within
            // them, can overlap between the threads. Locking earlier would serialise what the test
            // wants to run at once.
            std::lock_guard<std::mutex> lock(mutex);
            taken.insert(text);
        }
        DDS_String_free(text);
    };
    std::thread first(take);
    std::thread second(take);
    first.join();
    second.join();
    // As sets the two sides show missing or damaged texts; the size check after it shows
    // duplicates, which this comparison hides.
    EXPECT_EQ(std::set<std::string>(taken.begin(), taken.end()), written);
    EXPECT_EQ(taken.size(), size_t(kSamples)) << "each sample taken once";
    EXPECT_EQ(lostOf(r).total_count, 0);
}

// Written in turn: only the texts starting with "keep" pass.
const char *const kMixedTexts[] = {"drop one", "keep one", "drop two", "keep two"};
// The second and fourth of the texts above, in that order; the tests compare the order too.
const std::vector<std::string> kKeptTexts{"keep one", "keep two"};

// A content-filtered reader of a protected topic, under either protection,
// with a plain reader beside it: the filter reads the opened text.
TEST_F(ProtectedDataDomain, AContentFilterReadsTheOpenedSample) {
    DDS_DomainParticipant *alice = nullptr;
    DDS_DomainParticipant *bob = nullptr;
    ASSERT_TRUE(aliceAndBob(kFilterDomain, &alice, &bob));
    for (const char *name : {"SecretData", "SignedData"}) {
        SCOPED_TRACE(name);
        DDS_StringDataWriter *w = writer(alice, name, true);
        DDS_StringDataReader *filtered = keepReader(bob, name);
        // The plain reader shows that all four samples were sent and could be opened, so what the
        // filtered reader lacks is the filter's doing.
        DDS_StringDataReader *all = reader(bob, name, true);
        ASSERT_NE(w, nullptr);
        ASSERT_NE(filtered, nullptr);
        ASSERT_NE(all, nullptr);
        // Both readers must be listed, because the writer matches two and paired compares the
        // count exactly.
        ASSERT_TRUE(paired(w, {filtered, all}));

        for (const char *text : kMixedTexts) ASSERT_TRUE(write(w, text));
        // Waiting for all four here means the last write has reached the participant before the
        // filtered reader is examined.
        EXPECT_EQ(takeAll(all, 4).size(), 4u);
        EXPECT_EQ(takeAll(filtered, 2), kKeptTexts);
        // A write after the first batch was taken, to check that the filter goes on working for
        // live samples and not only for the first ones.
        ASSERT_TRUE(write(w, "keep three"));
        EXPECT_EQ(takeAll(filtered, 1), std::vector<std::string>{"keep three"});
        // Samples held back by the filter must not be counted as lost, which would suggest that
        // they failed to open.
        EXPECT_EQ(lostOf(filtered).total_count, 0);
    }
}

// A query condition on a protected reader picks by the opened text and
// leaves the other samples in the cache.
TEST_F(ProtectedDataDomain, AQueryConditionReadsTheOpenedSample) {
    DDS_DomainParticipant *alice = nullptr;
    DDS_DomainParticipant *bob = nullptr;
    ASSERT_TRUE(aliceAndBob(kQueryDomain, &alice, &bob));
    for (const char *name : {"SecretData", "SignedData"}) {
        SCOPED_TRACE(name);
        DDS_StringDataWriter *w = writer(alice, name, true);
        DDS_StringDataReader *r = reader(bob, name, true);
        ASSERT_NE(w, nullptr);
        ASSERT_NE(r, nullptr);
        ASSERT_TRUE(paired(w, {r}));
        DDS_StringSeq none = DDS_SEQUENCE_INITIALIZER;
        // The condition belongs to the reader and is deleted with the contained entities in
        // TearDown.
        DDS_QueryCondition *q =
            DDS_DataReader_create_querycondition(DDS_StringDataReader_as_datareader(r), DDS_ANY_SAMPLE_STATE,
                                                 DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE, kKeepExpression, &none);
        ASSERT_NE(q, nullptr);

        for (const char *text : kMixedTexts) ASSERT_TRUE(write(w, text));
        // Has to come before the plain take, which would empty the cache and leave the condition
        // nothing to pick from.
        EXPECT_EQ(takeWith(r, q, 2), kKeptTexts);
        // The two remaining texts, still in order, show that examining a sample for the condition
        // neither removes nor spoils it.
        EXPECT_EQ(takeAll(r, 2), (std::vector<std::string>{"drop one", "drop two"}));
        EXPECT_EQ(lostOf(r).total_count, 0);
    }
}

// A topic query on a protected topic selects by the opened text: the
// reader, volatile and made after the writes, gets exactly the kept
// samples that pass, intact.
TEST_F(ProtectedDataDomain, ATopicQuerySelectsByTheOpenedSample) {
    DDS_DomainParticipant *alice = nullptr;
    DDS_DomainParticipant *bob = nullptr;
    ASSERT_TRUE(aliceAndBob(kAnswerDomain, &alice, &bob));
    for (const char *name : {"SecretData", "SignedData"}) {
        SCOPED_TRACE(name);
        // Durable, so the samples are kept for the query, and with topic query dispatch on, so the
        // writer answers it.
        DDS_StringDataWriter *w = writer(alice, name, true, true);
        ASSERT_NE(w, nullptr);
        for (const char *text : kMixedTexts) ASSERT_TRUE(write(w, text));
        DDS_StringDataReader *r = askingReader(bob, name);
        ASSERT_NE(r, nullptr);
        // The match alone brings a volatile reader none of the earlier samples, so what arrives
        // below comes from the query.
        ASSERT_TRUE(paired(w, {r}));

        DDS_TopicQuerySelection selection = DDS_TOPIC_QUERY_SELECTION_USE_READER_CONTENT_FILTER;
        ASSERT_TRUE(DDS_TopicQuerySelection_initialize(&selection));
        // Replaces the expression the selection started with by an allocated copy, which the
        // finalize call below releases.
        ASSERT_NE(DDS_String_replace(&selection.filter_expression, kKeepExpression), nullptr);
        DDS_TopicQuery *query = DDS_DataReader_create_topic_query(DDS_StringDataReader_as_datareader(r), &selection);
        // Released before the query is checked, so a failed creation does not leak the selection.
        DDS_TopicQuerySelection_finalize(&selection);
        ASSERT_NE(query, nullptr);
        // The answer goes in one pass in sequence order: a sample wrongly
        // admitted would come before the last kept one.
        EXPECT_EQ(takeAll(r, 2), kKeptTexts);
        EXPECT_EQ(lostOf(r).total_count, 0);
    }
}

// A filter class with writer operations whose expression is the prefix a
// reader's texts start with; it counts what each side evaluates.
struct PrefixCounts {
    // Atomic because the filter may be evaluated on a thread other than the one that runs the
    // test.
    std::atomic<int> readerEvaluations{0};
    std::atomic<int> writerEvaluations{0};
};
// Global because the filter is registered without data of its own, so its functions have no other
// way to reach the counters.
PrefixCounts gPrefixCounts;

using qolvtest::Cookie;
using qolvtest::cookieOf;

using PrefixWriterState = qolvtest::WriterFilterState;  // by reader GUID: its prefix

// A missing text does not pass. For "keep" the first four characters are compared, so "keep one"
// passes and "drop one" does not; an empty prefix would pass every text.
bool startsWith(const char *text, const std::string &prefix) {
    return text != nullptr && std::strncmp(text, prefix.c_str(), prefix.size()) == 0;
}

// Takes the expression literally as the prefix, with no parsing, and stores it as an owned string
// that finalizePrefix deletes.
DDS_ReturnCode_t compilePrefix(void *, void **data, const char *expression, const DDS_StringSeq *, const DDS_TypeCode *,
                               const char *, void *old) {
    // On a recompilation this is the earlier string; on the first compilation it is null, and
    // deleting null does nothing.
    delete static_cast<std::string *>(old);
    *data = new std::string(expression);
    return DDS_RETCODE_OK;
}

// Runs for a reader deciding on its own. The writer filter test expects it not to be called, hence
// the counter.
DDS_Boolean evaluatePrefix(void *, void *data, const void *sample, const DDS_FilterSampleInfo *) {
    ++gPrefixCounts.readerEvaluations;
    // The built-in string type reaches a filter as a wrapper structure and not as a bare character
    // pointer.
    return startsWith(static_cast<const DDS_StringWrapper *>(sample)->value, *static_cast<std::string *>(data));
}

void finalizePrefix(void *, void *data) { delete static_cast<std::string *>(data); }

DDS_ReturnCode_t attachPrefix(void *, void **writerData, void *) {
    *writerData = new PrefixWriterState();
    return DDS_RETCODE_OK;
}

// Ends what attachPrefix began. A result sequence that does not own its buffer has to be unloaned
// before the state is deleted, because finalising a sequence still on loan is an error.
void detachPrefix(void *, void *writerData) {
    auto *state = static_cast<PrefixWriterState *>(writerData);
    if (!DDS_CookieSeq_has_ownership(&state->result)) DDS_CookieSeq_unloan(&state->result);
    delete state;
}

// Files the prefix under the reader's cookie in the writer's state. Compiling again for the same
// reader overwrites its earlier prefix.
DDS_ReturnCode_t writerCompilePrefix(void *, void *writerData, DDS_ExpressionProperty *property, const char *expression,
                                     const DDS_StringSeq *, const DDS_TypeCode *, const char *,
                                     const DDS_Cookie_t *cookie) {
    static_cast<PrefixWriterState *>(writerData)->readers[cookieOf(cookie)] = expression;
    // The prefix is matched against the text, which is no key field, so the filter cannot be
    // decided from keys alone.
    property->key_only_filter = DDS_BOOLEAN_FALSE;
    property->writer_side_filter_optimization = DDS_BOOLEAN_TRUE;
    return DDS_RETCODE_OK;
}

// Called with one sample for all the filtered readers together, and returns the cookies of those
// whose prefix matches. The count therefore goes up once per sample, however many readers are
// registered.
DDS_CookieSeq *writerEvaluatePrefix(void *, void *writerData, const void *sample, const DDS_FilterSampleInfo *) {
    ++gPrefixCounts.writerEvaluations;
    auto *state = static_cast<PrefixWriterState *>(writerData);
    const char *text = static_cast<const DDS_StringWrapper *>(sample)->value;
    return state->lendPassing([&](const std::string &prefix) { return startsWith(text, prefix); });
}

// Forgets one reader; the state itself stays for the others until detachPrefix.
void writerFinalizePrefix(void *, void *writerData, const DDS_Cookie_t *cookie) {
    static_cast<PrefixWriterState *>(writerData)->readers.erase(cookieOf(cookie));
}

// Empties the result but leaves its buffer in place, so the state can lend the same sequence for
// the next sample.
void writerReturnLoanPrefix(void *, void *, DDS_CookieSeq *cookies) { DDS_CookieSeq_set_length(cookies, 0); }

// Filled by position, with reader and writer functions alternating at first. The final null is the
// data passed as the first argument of each function, which all of them ignore.
const DDS_ContentFilter kPrefixFilter = {
    compilePrefix,        writerCompilePrefix, evaluatePrefix, writerEvaluatePrefix,   finalizePrefix,
    writerFinalizePrefix, attachPrefix,        detachPrefix,   writerReturnLoanPrefix, nullptr};

// A protected writer decides its readers' content filters on the form it
// held before sealing: the filtered reader gets the passing samples alone
// and evaluates (so opens) none itself, the others are counted filtered at
// the writer, and a plain reader beside it gets every sample.
TEST_F(ProtectedDataDomain, AProtectedWriterFiltersOnTheFormBeforeSealing) {
    DDS_DomainParticipant *alice = nullptr;
    DDS_DomainParticipant *bob = nullptr;
    ASSERT_TRUE(aliceAndBob(kWriterFilterDomain, &alice, &bob));
    // Must precede the filtered topic, which names the filter. It is registered on Bob's
    // participant alone, and the writer's count of evaluations below shows that it is applied for
    // Alice's writer as well.
    ASSERT_EQ(DDS_DomainParticipant_register_contentfilter(bob, "KeepPrefix", &kPrefixFilter), DDS_RETCODE_OK);
    for (const char *name : {"SecretData", "SignedData"}) {
        SCOPED_TRACE(name);
        // The counters are global, so without a reset the second topic would start from the first
        // one's four evaluations.
        gPrefixCounts.readerEvaluations = 0;
        gPrefixCounts.writerEvaluations = 0;
        DDS_StringDataWriter *w = writer(alice, name, true);
        DDS_StringSeq none = DDS_SEQUENCE_INITIALIZER;
        // Here "keep" is the bare prefix that compilePrefix stores, not an expression in the
        // SQL-like language used by the other tests.
        DDS_ContentFilteredTopic *cft = DDS_DomainParticipant_create_contentfilteredtopic_with_filter(
            bob, (std::string(name) + "Prefixed").c_str(), topic(bob, name), "keep", &none, "KeepPrefix");
        ASSERT_NE(cft, nullptr);
        DDS_StringDataReader *filtered = reader(bob, DDS_ContentFilteredTopic_as_topicdescription(cft), true);
        DDS_StringDataReader *all = reader(bob, name, true);
        ASSERT_NE(w, nullptr);
        ASSERT_NE(filtered, nullptr);
        ASSERT_NE(all, nullptr);
        // The filtered reader must be matched before the first write, so that the writer has its
        // prefix when it evaluates.
        ASSERT_TRUE(paired(w, {filtered, all}));

        for (const char *text : kMixedTexts) ASSERT_TRUE(write(w, text));
        EXPECT_EQ(takeAll(filtered, 2), kKeptTexts);
        EXPECT_EQ(takeAll(all, 4).size(), 4u);
        // Four writes give four evaluations: the plain reader has no filter and adds none.
        EXPECT_EQ(gPrefixCounts.writerEvaluations, 4);
        // A reader that checked for itself would have to open each sample first, so zero
        // evaluations here show that the writer's decision was relied on.
        EXPECT_EQ(gPrefixCounts.readerEvaluations, 0);
        const DDS_DataWriterProtocolStatus pushed = pushedOf(w);
        // "drop one" and "drop two", each held back from the one filtered reader.
        EXPECT_EQ(pushed.filtered_sample_count, 2);
        EXPECT_GT(pushed.filtered_sample_bytes, 0);
        EXPECT_EQ(lostOf(filtered).total_count, 0);
        EXPECT_EQ(lostOf(all).total_count, 0);
    }
}

}  // namespace

// A participant's own writer and reader of a protected topic pair their
// keys as any other pair does: the reader opens what its participant
// wrote.
TEST_F(ProtectedDataDomain, AParticipantsOwnReaderOpensWhatItsOwnWriterSealed) {
    DDS_DomainParticipant *alice = secure(pki->alice, kEncryptDomain);
    ASSERT_NE(alice, nullptr);
    DDS_StringDataWriter *secret = writer(alice, "SecretData");
    // Finds the topic the writer has just created on the same participant, through the lookup in
    // topic().
    DDS_StringDataReader *own = reader(alice, "SecretData");
    ASSERT_NE(secret, nullptr);
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(paired(secret, {own}));
    ASSERT_TRUE(write(secret, kSecret));
    EXPECT_EQ(takeAll(own, 1), std::vector<std::string>{kSecret});
}

// Octets of 64 KiB on "SecretData": Bob's reader lends each opened
// sample from the buffer it was opened into.  A sample lent by a read
// stays as it was while the writer replaces it in the KEEP_LAST reader
// and further samples are lent and copied, and the loan returns cleanly.
TEST_F(ProtectedDataDomain, ALentOpenedLargeSampleStaysIntactUntilItsLoanReturns) {
    // Built by hand because secure() registers the string type and gives no access to the
    // participant's QoS, which this test has to extend.
    const pkitest::SecurityDocuments documents[] = {
        {pki->ca.certificate, pki->alice.certificate, pki->alice.privateKey, pki->permissionsCa.certificate,
         pki->governance, pki->permissions},
        {pki->ca.certificate, pki->bob.certificate, pki->bob.privateKey, pki->permissionsCa.certificate,
         pki->governance, pki->permissions}};
    // Index 0 is Alice, who writes, and index 1 is Bob, who reads; the loop below fills both
    // alike.
    DDS_DomainParticipant *sides[2] = {};
    DDS_Topic *topics[2] = {};
    for (int i = 0; i < 2; ++i) {
        DDS_DomainParticipantQos qos;
        ASSERT_EQ(DDS_DomainParticipantQos_initialize(&qos), DDS_RETCODE_OK);
        // If either step fails, the entry stays null, the QoS is still finalised, and the
        // assertion after it ends the test. The size property has to be in the QoS before the
        // participant is created.
        if (pkitest::secureParticipantQos(factory, documents[i], &qos) &&
            DDS_PropertyQosPolicyHelper_assert_property(&qos.property, "dds.builtin_type.octets.max_size", "-1",
                                                        DDS_BOOLEAN_FALSE) == DDS_RETCODE_OK) {
            sides[i] = DDS_DomainParticipantFactory_create_participant(factory, kLentDomain, &qos, nullptr,
                                                                       DDS_STATUS_MASK_NONE);
        }
        DDS_DomainParticipantQos_finalize(&qos);
        ASSERT_NE(sides[i], nullptr);
        // Recorded before the next assertions, so that TearDown deletes the participant if one of
        // them ends the test.
        participants.push_back(sides[i]);
        ASSERT_EQ(DDS_OctetsTypeSupport_register_type(sides[i], DDS_OctetsTYPENAME), DDS_RETCODE_OK);
        topics[i] = DDS_DomainParticipant_create_topic(sides[i], "SecretData", DDS_OctetsTYPENAME,
                                                       &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(topics[i], nullptr);
    }
    DDS_DataWriterQos wq;
    ASSERT_EQ(DDS_DataWriterQos_initialize(&wq), DDS_RETCODE_OK);
    DDS_DomainParticipant_get_default_datawriter_qos(sides[0], &wq);
    wq.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    DDS_DataWriter *w =
        DDS_DomainParticipant_create_datawriter(sides[0], topics[0], &wq, nullptr, DDS_STATUS_MASK_NONE);
    DDS_DataWriterQos_finalize(&wq);
    DDS_DataReaderQos rq;
    ASSERT_EQ(DDS_DataReaderQos_initialize(&rq), DDS_RETCODE_OK);
    DDS_DomainParticipant_get_default_datareader_qos(sides[1], &rq);
    rq.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    // With a depth of 1 each new sample replaces the one before it in the cache, which is the
    // situation the first loan has to survive.
    rq.history.kind = DDS_KEEP_LAST_HISTORY_QOS;
    rq.history.depth = 1;
    DDS_DataReader *untyped = DDS_DomainParticipant_create_datareader(
        sides[1], DDS_Topic_as_topicdescription(topics[1]), &rq, nullptr, DDS_STATUS_MASK_NONE);
    DDS_DataReaderQos_finalize(&rq);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(untyped, nullptr);
    DDS_OctetsDataWriter *writer = DDS_OctetsDataWriter_narrow(w);
    DDS_OctetsDataReader *r = DDS_OctetsDataReader_narrow(untyped);
    // The writer is volatile by intent of this QoS, so the first sample is written only after both
    // sides have matched.
    ASSERT_TRUE(eventually([&] { return matchedReaders(w) == 1 && matchedWriters(untyped) == 1; }));

    // Each sample's octets differ from every other's.
    const auto payloadOf = [](uint8_t seed) {
        std::vector<DDS_Octet> octets(size_t(64) << 10);
        // For seed 1 the octets begin 1, 8, 15. The term i * 7 alone would repeat every 256
        // octets; i / 251 shifts it, so octet 256 is 2 where octet 0 is 1, and a displaced block
        // shows. Different seeds differ at every position.
        for (size_t i = 0; i < octets.size(); ++i) octets[i] = DDS_Octet(seed + i * 7 + i / 251);
        return octets;
    };
    const auto write = [&](uint8_t seed) {
        const std::vector<DDS_Octet> octets = payloadOf(seed);
        return DDS_OctetsDataWriter_write_octets(writer, octets.data(), DDS_Long(octets.size()), &DDS_HANDLE_NIL) ==
               DDS_RETCODE_OK;
    };
    // The sequences start empty with no buffer of their own, which is what makes a read or take
    // lend its samples instead of copying them.
    struct Lent {
        DDS_OctetsSeq data = DDS_SEQUENCE_INITIALIZER;
        DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    };
    // Reads (the samples not read yet) or takes one sample on loan.
    const auto lend = [&](Lent &l, bool take) {
        // Retries until a sample is there; a call that finds none lends nothing, so the same
        // sequences can be used again.
        return eventually([&] {
            const DDS_ReturnCode_t rc =
                take ? DDS_OctetsDataReader_take(r, &l.data, &l.infos, 1, DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                                 DDS_ANY_INSTANCE_STATE)
                     : DDS_OctetsDataReader_read(r, &l.data, &l.infos, 1, DDS_NOT_READ_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                                 DDS_ANY_INSTANCE_STATE);
            return rc == DDS_RETCODE_OK && DDS_OctetsSeq_get_length(&l.data) == 1;
        });
    };
    // Copies the octets out, so a comparison reads the lent memory at that very moment; calling it
    // again later detects a change in between.
    const auto valueOf = [](const DDS_OctetsSeq &data) {
        const DDS_Octets *o = DDS_OctetsSeq_get_reference(&data, 0);
        return std::vector<DDS_Octet>(o->value, o->value + o->length);
    };

    ASSERT_TRUE(write(1));
    Lent first;
    // A read, not a take: the sample stays in the cache while lent, so the next write has
    // something to replace.
    ASSERT_TRUE(lend(first, false));
    EXPECT_EQ(valueOf(first.data), payloadOf(1));
    // Replaced in the reader while lent, then another lent by a take.
    ASSERT_TRUE(write(2));
    Lent second;
    ASSERT_TRUE(lend(second, true));
    EXPECT_EQ(valueOf(second.data), payloadOf(2));
    // Fails if the second sample had been opened into the buffer that the first loan still uses.
    EXPECT_EQ(valueOf(first.data), payloadOf(1)) << "the first loan still shows its own sample";
    // The later loan goes back first, while the earlier one is still out, so the two must be
    // tracked independently.
    EXPECT_EQ(DDS_OctetsDataReader_return_loan(r, &second.data, &second.infos), DDS_RETCODE_OK);
    // A copy while the first loan is still out.
    ASSERT_TRUE(write(3));
    // Owned by the test: it is initialised before the take copies into it and finalised
    // afterwards, with no loan involved.
    DDS_Octets copy;
    ASSERT_EQ(DDS_Octets_initialize(&copy), DDS_BOOLEAN_TRUE);
    DDS_SampleInfo info;
    EXPECT_TRUE(eventually([&] { return DDS_OctetsDataReader_take_next_sample(r, &copy, &info) == DDS_RETCODE_OK; }));
    EXPECT_EQ(std::vector<DDS_Octet>(copy.value, copy.value + copy.length), payloadOf(3));
    DDS_Octets_finalize(&copy);
    // The last check comes after a replacement, a second loan, its return and a copy, just before
    // the first loan is given back.
    EXPECT_EQ(valueOf(first.data), payloadOf(1));
    EXPECT_EQ(DDS_OctetsDataReader_return_loan(r, &first.data, &first.infos), DDS_RETCODE_OK);
    // Finalised only now that both loans have been returned.
    for (Lent *l : {&first, &second}) {
        DDS_OctetsSeq_finalize(&l->data);
        DDS_SampleInfoSeq_finalize(&l->infos);
    }
    DDS_SampleLostStatus lost{};
    ASSERT_EQ(DDS_DataReader_get_sample_lost_status(untyped, &lost), DDS_RETCODE_OK);
    // The first sample's replacement in the KEEP_LAST cache must not count as a loss, and no
    // sample may have failed to open.
    EXPECT_EQ(lost.total_count, 0);
}
