// Samples of a payload-protected topic through a scripted cryptography
// plug-in (an XOR with a marker octet and a checksum tag): the writer
// protects each sample once, whatever the number of readers; readers open
// it only with the pair's tokens installed; a sample whose protected form
// was altered is dropped and counted lost as undeserializable; a reader
// that joins late opens the writer's kept history, sealed again under the
// newest key after each renewal of the participant's keys; a matched pair
// holds each other's tokens before its first sample; a protected key is
// always digested in its key hash.  The marker octet of a protected form
// names the key revision it was sealed under.
#include <gtest/gtest.h>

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
#include "domain/domain_participant_impl.h"
#include "fake_trust_suite.h"
#include "qolvcore/cdr_md5.h"
#include "qolvcore/pres_type_plugin.h"
#include "qolvcore/pres_writer_history_plugin.h"
#include "dds_c/dds_c_writer_history_plugin.h"
#include "test_support.h"

namespace {

using namespace std::chrono_literals;
using sectest::FakeTrustSuite;

// A form sealed under revision r starts with kMarker + r, so the first octet both identifies a
// protected form and tells its revision: 0xA5 for revision 0, 0xA7 for revision 2.
constexpr uint8_t kMarker = 0xA5;
// XOR with a fixed mask undoes itself, so protect() and open() share this constant: 't' (0x74)
// becomes 0x2E under the mask, and 0x2E becomes 0x74 again.
constexpr uint8_t kMask = 0x5A;
// protectedSize(), protect(), open() and reseal() all reckon with this number, so a change to the
// layout of a form must change it too. A payload of 8 octets gives a form of 13.
constexpr int32_t kOverhead = 5;  // the marker and a 32-bit checksum

// Shared between the tests, which set the switches and read the counts, and the plug-in functions
// below, which the library calls on whatever thread it is using. The mutex guards the containers
// and counters and is not recursive, so a function that holds it must not call make() or drop().
struct ProtectionScript {
    std::mutex mutex;
    // Owns the handles given out by make() and not yet returned through drop(). One still here at
    // the end of a test was never unregistered.
    std::set<int *> live;
    // Remote writer handles whose tokens a reader installed.
    std::set<void *> keyedWriters;
    // Copies of the octets as they leave protect(), taken after any corruption, so that a test can
    // search them for readable text.
    std::vector<std::string> protectedForms;
    int protections = 0;
    int tokenMessages = 0;
    // Matched remote endpoints registered, and reader tokens installed.
    int remoteRegistrations = 0;
    int readerTokensTaken = 0;
    // Works once: the next protect() flips an octet and clears the switch, so later samples go out
    // intact.
    bool corruptNext = false;
    // Makes registerLocalWriter() return a null handle. It has to be set before the writer is
    // created, since that is when the handle is asked for.
    bool refuseWriters = false;
    // Key revisions: the one sealing now, how many were made, the
    // revision of every form a reader opened, the re-seals of the writer's
    // own history and, of a history plug-in's, whether each was the last.
    int activeRevision = 0;
    int revisionsMade = 0;
    int activations = 0;
    // In order of opening and with repeats; takeOpenedRevisions() folds them into a set and
    // empties the list.
    std::vector<int> openedRevisions;
    int reseals = 0;
    std::vector<bool> pluginResealsLast;
    // Both re-seal operations then fail, after they have recorded the attempt.
    bool refuseReseal = false;
} protectionScript;

// A handle is the address of a fresh int whose value is not used. The address alone tells
// endpoints apart in live and keyedWriters.
void *make() {
    std::lock_guard<std::mutex> lock(protectionScript.mutex);
    int *h = new int(0);
    protectionScript.live.insert(h);
    return h;
}
// Serves as the unregister function of writers and readers, local and remote alike, so it cannot
// know which kind of handle it gets and tries both sets.
DDS_Boolean drop(DDS_TrustInterceptorPlugin *, DDS_TrustHandle h, DDS_TrustPluginException *) {
    std::lock_guard<std::mutex> lock(protectionScript.mutex);
    auto *handle = static_cast<int *>(h);
    // The address must leave keyedWriters before the int is freed. The allocator may hand the same
    // address to a later handle, which would then count as keyed without any tokens.
    protectionScript.keyedWriters.erase(h);
    // The delete depends on the erase having found the handle, so a handle that is given back
    // twice is freed once.
    if (protectionScript.live.erase(handle) != 0) delete handle;
    return DDS_BOOLEAN_TRUE;
}

// A null handle stands for a refused registration. The writer is still created then, but its
// writes fail, as AWriterWithoutKeyMaterialSendsNothing checks.
DDS_TrustHandle registerLocalWriter(DDS_TrustInterceptorPlugin *, DDS_EndpointTrustAlgorithmInfo *, DDS_TrustHandle,
                                    const DDS_PropertySeq *, const DDS_EndpointTrustAttributes *, const DDS_GUID_t *,
                                    DDS_TrustPluginException *) {
    return protectionScript.refuseWriters ? nullptr : make();
}
// Used for local readers. It has no refusal switch, so a test can withhold the writer's handle
// while its reader registers normally.
DDS_TrustHandle registerLocal(DDS_TrustInterceptorPlugin *, DDS_EndpointTrustAlgorithmInfo *, DDS_TrustHandle,
                              const DDS_PropertySeq *, const DDS_EndpointTrustAttributes *, const DDS_GUID_t *,
                              DDS_TrustPluginException *) {
    return make();
}
// Installed for remote writers and remote readers both, so one matched pair adds two to the count:
// the reader registers the writer and the writer registers the reader.
DDS_TrustHandle registerRemoteEndpoint(DDS_TrustInterceptorPlugin *, DDS_TrustHandle, DDS_TrustHandle, DDS_TrustHandle,
                                       DDS_TrustPluginException *) {
    {
        std::lock_guard<std::mutex> lock(protectionScript.mutex);
        ++protectionScript.remoteRegistrations;
    }
    // The block above has released the mutex by now. make() locks it again, and a std::mutex
    // locked twice by one thread is undefined behaviour, usually a deadlock.
    return make();
}
// Gives one token with a class id and no key material. The take functions below look only at the
// number of tokens, so one is enough to tell a delivered message from an empty one.
DDS_Boolean makeTokens(DDS_TrustInterceptorPlugin *, DDS_DataHolderSeq *tokens, DDS_TrustHandle, DDS_TrustHandle,
                       DDS_TrustPluginException *) {
    std::lock_guard<std::mutex> lock(protectionScript.mutex);
    ++protectionScript.tokenMessages;
    if (!DDS_DataHolderSeq_ensure_length(tokens, 1, 1)) return DDS_BOOLEAN_FALSE;
    DDS_DataHolder *token = DDS_DataHolderSeq_get_reference(tokens, 0);
    // The holder owns its class_id, so the old string is released before the pointer is
    // overwritten; otherwise it would leak.
    DDS_String_free(token->class_id);
    token->class_id = DDS_String_dup("key");
    return DDS_BOOLEAN_TRUE;
}
// Records the reader's handle for the remote writer, the same handle open() later receives. Since
// each reader registers the writer for itself, two readers of one writer leave two entries here.
DDS_Boolean takeWriterTokens(DDS_TrustInterceptorPlugin *, DDS_TrustHandle, DDS_TrustHandle remoteWriter,
                             const DDS_DataHolderSeq *tokens, DDS_TrustPluginException *) {
    if (DDS_DataHolderSeq_get_length(tokens) != 1) return DDS_BOOLEAN_FALSE;
    std::lock_guard<std::mutex> lock(protectionScript.mutex);
    protectionScript.keyedWriters.insert(remoteWriter);
    return DDS_BOOLEAN_TRUE;
}
// Counts the call before it checks the length, so a message with the wrong number of tokens is
// counted and also refused.
DDS_Boolean takeReaderTokens(DDS_TrustInterceptorPlugin *, DDS_TrustHandle, DDS_TrustHandle,
                             const DDS_DataHolderSeq *tokens, DDS_TrustPluginException *) {
    std::lock_guard<std::mutex> lock(protectionScript.mutex);
    ++protectionScript.readerTokensTaken;
    return DDS_DataHolderSeq_get_length(tokens) == 1 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}
// Tells the caller how much room a form needs. protect() checks its output buffer against the same
// sum, so the two must agree.
DDS_Long protectedSize(DDS_TrustInterceptorPlugin *, DDS_Long size) { return size + kOverhead; }

// Each step multiplies by 31 and adds an octet, wrapping modulo 2^32: the octets 1, 2 give 1 * 31
// + 2 = 33, and no octets give 0. The order of the octets matters, which a plain sum would miss.
uint32_t checksum(const uint8_t *data, int32_t size) {
    uint32_t sum = 0;
    for (int32_t i = 0; i < size; ++i) sum = sum * 31u + data[i];
    return sum;
}

// Builds marker, masked payload and checksum, in that order. The checksum is taken over the plain
// octets, not the masked ones, and leaves out the marker, which is what lets reseal() change the
// marker alone.
DDS_Boolean protect(DDS_TrustInterceptorPlugin *, REDABuffer *out, const REDABuffer *in, DDS_Long, DDS_TrustHandle,
                    REDAWorker *, DDS_TrustPluginException *) {
    // The length of the output buffer is its capacity on entry and the size of the form on return.
    // A buffer too small is refused before anything is written or counted.
    if (out->length < in->length + kOverhead) return DDS_BOOLEAN_FALSE;
    std::lock_guard<std::mutex> lock(protectionScript.mutex);
    auto *o = reinterpret_cast<uint8_t *>(out->pointer);
    const auto *plain = reinterpret_cast<const uint8_t *>(in->pointer);
    o[0] = uint8_t(kMarker + protectionScript.activeRevision);
    for (int32_t i = 0; i < in->length; ++i) o[1 + i] = plain[i] ^ kMask;
    const uint32_t sum = checksum(plain, in->length);
    // The checksum lands at offset 1 + length, which need not be aligned for a uint32_t, so it is
    // copied octet by octet. Host byte order is enough because open() reads it back in the same
    // process.
    std::memcpy(o + 1 + in->length, &sum, sizeof sum);
    out->length = in->length + kOverhead;
    ++protectionScript.protections;
    // The flip comes after the checksum was computed, so the two no longer agree. For a payload of
    // n octets it changes the sum by 31^(n-1), an odd number and therefore never zero modulo 2^32,
    // so open() is certain to notice.
    if (protectionScript.corruptNext) {
        o[1] ^= 0x01;  // one octet flipped on its way
        protectionScript.corruptNext = false;
    }
    protectionScript.protectedForms.emplace_back(reinterpret_cast<char *>(o), size_t(out->length));
    return DDS_BOOLEAN_TRUE;
}

// Checks in order that the writer's tokens were installed, that the form has a plausible size and
// marker, and that the checksum fits the recovered text. The output length and the opened revision
// are set only when all three hold.
DDS_Boolean open(DDS_TrustInterceptorPlugin *, REDABuffer *out, const REDABuffer *in, DDS_TrustHandle,
                 DDS_TrustHandle remoteWriter, REDAWorker *, DDS_TrustPluginException *ex) {
    {
        std::lock_guard<std::mutex> lock(protectionScript.mutex);
        // The scope around this check frees the mutex before the decoding, and it is taken again
        // at the end to record the revision.
        if (protectionScript.keyedWriters.count(remoteWriter) == 0) {
            ex->message = "no tokens of the writer";
            return DDS_BOOLEAN_FALSE;
        }
    }
    const auto *e = reinterpret_cast<const uint8_t *>(in->pointer);
    const int32_t size = in->length - kOverhead;
    // A form shorter than 5 octets gives a negative size and stops here before e[0] is read. The
    // marker range admits revisions 0 to 15, so a test must not renew the keys more than 15 times.
    if (size < 0 || e[0] < kMarker || e[0] > kMarker + 15 || out->length < size) return DDS_BOOLEAN_FALSE;
    auto *plain = reinterpret_cast<uint8_t *>(out->pointer);
    for (int32_t i = 0; i < size; ++i) plain[i] = e[1 + i] ^ kMask;
    uint32_t sum = 0;
    std::memcpy(&sum, e + 1 + size, sizeof sum);
    // The sum covers plain text, so it can be compared only after the unmasking loop. On a
    // mismatch the output buffer already holds the recovered octets, but its length is left
    // unchanged and the result is a failure.
    if (sum != checksum(plain, size)) {
        ex->message = "tag mismatch";
        return DDS_BOOLEAN_FALSE;
    }
    out->length = size;
    std::lock_guard<std::mutex> lock(protectionScript.mutex);
    // The marker minus its base is the revision: 0xA7 - 0xA5 = 2.
    protectionScript.openedRevisions.push_back(e[0] - kMarker);
    return DDS_BOOLEAN_TRUE;
}

// A protected form sealed again: the same form under the active revision.
bool reseal(REDABuffer *out, const REDABuffer *in) {
    // The caller holds the mutex, because the refusal switch and the active revision are read
    // here. A false result leaves the output buffer untouched.
    if (protectionScript.refuseReseal || in->length < kOverhead || out->length < in->length) return false;
    std::memcpy(out->pointer, in->pointer, size_t(in->length));
    // Only the first octet differs from the old form. The checksum does not cover it, so open()
    // still accepts the copied payload and tag.
    reinterpret_cast<uint8_t *>(out->pointer)[0] = uint8_t(kMarker + protectionScript.activeRevision);
    out->length = in->length;
    return true;
}
// The attempt is counted before its outcome is known, so a refused re-seal shows in reseals as
// well.
DDS_Boolean resealOwn(DDS_TrustInterceptorPlugin *, REDABuffer *out, const REDABuffer *in, DDS_TrustHandle,
                      REDAWorker *, DDS_TrustPluginException *ex) {
    std::lock_guard<std::mutex> lock(protectionScript.mutex);
    ++protectionScript.reseals;
    if (reseal(out, in)) return DDS_BOOLEAN_TRUE;
    ex->message = "refused by the test";
    return DDS_BOOLEAN_FALSE;
}
// Keeps its own record rather than adding to reseals, so a test can tell which of the two
// operations the library chose. The token sequence it is given is not looked at.
DDS_Boolean resealFromPlugin(DDS_TrustInterceptorPlugin *, REDABuffer *out, const REDABuffer *in, DDS_TrustHandle,
                             const DDS_DataHolderSeq *, DDS_Boolean last, REDAWorker *, DDS_TrustPluginException *ex) {
    std::lock_guard<std::mutex> lock(protectionScript.mutex);
    protectionScript.pluginResealsLast.push_back(last != DDS_BOOLEAN_FALSE);
    if (reseal(out, in)) return DDS_BOOLEAN_TRUE;
    ex->message = "refused by the test";
    return DDS_BOOLEAN_FALSE;
}

// Numbers start at 1, since 0 stands for the keys the endpoints begin with. A scripted refusal
// returns before the counter moves and so uses up no number.
DDS_Boolean makeRevision(DDS_TrustInterceptorPlugin *, DDS_Long *revision, DDS_TrustHandle,
                         DDS_TrustPluginException *ex) {
    if (FakeTrustSuite::failing == "create_local_key_revision") {
        ex->message = "refused by the test";
        return DDS_BOOLEAN_FALSE;
    }
    std::lock_guard<std::mutex> lock(protectionScript.mutex);
    *revision = ++protectionScript.revisionsMade;
    return DDS_BOOLEAN_TRUE;
}
// Reports success and leaves both token sequences as they came. The script needs no content in
// them, because open() judges a revision by its marker.
DDS_Boolean makeRevisionTokens(DDS_TrustInterceptorPlugin *, DDS_DataHolderSeq *, DDS_DataHolderSeq *, DDS_Long,
                               DDS_TrustHandle, DDS_TrustPluginException *ex) {
    if (FakeTrustSuite::failing != "create_local_key_revision_tokens") return DDS_BOOLEAN_TRUE;
    ex->message = "refused by the test";
    return DDS_BOOLEAN_FALSE;
}
// Nothing is stored: any marker in the accepted range opens once the writer's own tokens are
// installed.
DDS_Boolean takeRevisionTokens(DDS_TrustInterceptorPlugin *, void *, DDS_TrustHandle, const DDS_DataHolderSeq *,
                               DDS_TrustPluginException *) {
    return DDS_BOOLEAN_TRUE;
}
// From this call on, protect() and both re-seal operations stamp the new revision. Making a
// revision alone changes no marker, which lets the tests tell a revision made from one in use.
DDS_Boolean activateRevision(DDS_TrustInterceptorPlugin *, DDS_TrustHandle, DDS_Long revision,
                             DDS_TrustPluginException *) {
    std::lock_guard<std::mutex> lock(protectionScript.mutex);
    ++protectionScript.activations;
    protectionScript.activeRevision = revision;
    return DDS_BOOLEAN_TRUE;
}

// A history plug-in that leaves everything to the memory plug-in.
PRESWriterHistoryPlugin *memoryHistory() { return PRESWriterHistoryMemoryPlugin_get(); }
// Every call is passed on with the memory plug-in as its first argument instead of this object,
// because the histories handled here were created by that plug-in. The table has static storage,
// so it outlives the participants it is registered with.
PRESWriterHistoryPlugin passThroughHistory{
    [](PRESWriterHistoryPlugin *, const PRESWriterHistorySettings *settings) {
        return memoryHistory()->createHistory(memoryHistory(), settings);
    },
    [](PRESWriterHistoryPlugin *, PRESWriterHistory *history) {
        memoryHistory()->destroyHistory(memoryHistory(), history);
    },
    [](PRESWriterHistoryPlugin *, PRESWriterHistory *history, PRESWriterHistoryInstance *instance,
       PRESWriterHistorySample *sample,
       const ZUVNtpTime *now) { return memoryHistory()->addSample(memoryHistory(), history, instance, sample, now); },
    [](PRESWriterHistoryPlugin *, PRESWriterHistory *history, const ZUVNtpTime *now,
       PRESWriterHistorySampleVisitor visit,
       void *context) { memoryHistory()->forEachSample(memoryHistory(), history, now, visit, context); },
    nullptr};
// The name under which the plug-in is registered and which the writer's property must repeat for
// the writer to use it.
constexpr const char *kPassThroughHistory = "pass-through.history";

// One participant holds both the writers and the readers, so each test sees both ends of a pair
// through one script. SetUp puts rules, script and plug-in functions in place before it creates
// the participant; TearDown deletes everything first and only then looks for leftover handles.
class ProtectedData : public ::testing::Test {
protected:
    void SetUp() override {
        FakeTrustSuite::reset();
        sectest::TopicRule secret;
        secret.payload = true;
        // Rules go by topic name. A topic without an entry, such as "OpenData", serves as the
        // unprotected counterpart.
        FakeTrustSuite::rules["SecretData"] = secret;
        {
            std::lock_guard<std::mutex> lock(protectionScript.mutex);
            // The live set is not cleared with the rest: it owns its handles, and TearDown has
            // already checked that the test before left none.
            protectionScript.keyedWriters.clear();
            protectionScript.protectedForms.clear();
            protectionScript.protections = 0;
            protectionScript.tokenMessages = 0;
            protectionScript.remoteRegistrations = 0;
            protectionScript.readerTokensTaken = 0;
            protectionScript.corruptNext = false;
            protectionScript.refuseWriters = false;
            // Forms sealed before the first renewal therefore carry the bare marker, which the
            // tests read back as revision 0.
            protectionScript.activeRevision = 0;
            protectionScript.revisionsMade = 0;
            protectionScript.activations = 0;
            protectionScript.openedRevisions.clear();
            protectionScript.reseals = 0;
            protectionScript.pluginResealsLast.clear();
            protectionScript.refuseReseal = false;
        }
        // The hook receives the plug-in suite and replaces the interceptor's functions with the
        // scripted ones. It is assigned before the participant is created, and entries it does not
        // name stay as the suite set them.
        FakeTrustSuite::edit = [](DDS_TrustPluginSuite &s) {
            DDS_TrustInterceptorPlugin &c = s.interceptor;
            c.register_local_datawriter = registerLocalWriter;
            c.register_local_datareader = registerLocal;
            c.register_matched_remote_datawriter = registerRemoteEndpoint;
            c.register_matched_remote_datareader = registerRemoteEndpoint;
            c.unregister_datawriter = drop;
            c.unregister_datareader = drop;
            c.preunregister_datawriter = nullptr;
            c.preunregister_datareader = nullptr;
            c.create_local_datawriter_interceptor_state = makeTokens;
            c.create_local_datareader_interceptor_state = makeTokens;
            c.set_remote_datawriter_interceptor_state = takeWriterTokens;
            c.set_remote_datareader_interceptor_state = takeReaderTokens;
            c.get_transformed_outgoing_serialized_sample_size = protectedSize;
            c.transform_outgoing_serialized_data = protect;
            c.transform_incoming_serialized_data = open;
            c.create_local_key_revision = makeRevision;
            c.create_local_key_revision_tokens = makeRevisionTokens;
            c.set_remote_key_revision_tokens = takeRevisionTokens;
            c.activate_local_key_revision = activateRevision;
            // The two re-seal entries get different functions so that the tests can check which
            // one serves which kind of history.
            c.retransform_outgoing_serialized_data = resealOwn;
            c.retransform_outgoing_serialized_data_from_durable_writer_history = resealFromPlugin;
        };
        // One key revision kept: a reader met later holds only the newest.
        alice = sectest::createSecureParticipant(
            7, {{"dds.participant.trust_plugins.key_revision_max_history_depth", "1"}});
        ASSERT_NE(alice, nullptr);
        ASSERT_EQ(DDS_Entity_enable(DDS_DomainParticipant_as_entity(alice)), DDS_RETCODE_OK);
        ASSERT_EQ(DDS_StringTypeSupport_register_type(alice, DDS_StringTYPENAME), DDS_RETCODE_OK);
        topic = DDS_DomainParticipant_create_topic(alice, "SecretData", DDS_StringTYPENAME, &DDS_TOPIC_QOS_DEFAULT,
                                                   nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(topic, nullptr);
        // The structures are initialized before the defaults are copied into them, since the copy
        // works on existing members, and TearDown finalizes them.
        ASSERT_EQ(DDS_DataWriterQos_initialize(&writerQos), DDS_RETCODE_OK);
        ASSERT_EQ(DDS_DataReaderQos_initialize(&readerQos), DDS_RETCODE_OK);
        ASSERT_EQ(DDS_DomainParticipant_get_default_datawriter_qos(alice, &writerQos), DDS_RETCODE_OK);
        ASSERT_EQ(DDS_DomainParticipant_get_default_datareader_qos(alice, &readerQos), DDS_RETCODE_OK);
        // Reliable, transient-local and keep-all on both sides mean that a late reader is sent
        // every sample still kept, so the tests can compare exact lists. The two sides change
        // together because a reader that asks for more than the writer offers is not matched.
        writerQos.reliability.kind = readerQos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        writerQos.durability.kind = readerQos.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
        writerQos.history.kind = readerQos.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    }
    // Deleting the endpoints is what returns their handles through drop(), so the check of the
    // live set has to follow the deletion of the participant.
    void TearDown() override {
        DDS_DataWriterQos_finalize(&writerQos);
        DDS_DataReaderQos_finalize(&readerQos);
        // TearDown also runs after a failed assertion in SetUp, when the participant may not
        // exist.
        if (alice != nullptr) {
            EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(alice), DDS_RETCODE_OK);
            EXPECT_EQ(
                DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory_get_instance(), alice),
                DDS_RETCODE_OK);
        }
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
        std::lock_guard<std::mutex> lock(protectionScript.mutex);
        EXPECT_TRUE(protectionScript.live.empty()) << "every endpoint handle was given back";
        FakeTrustSuite::reset();
    }

    // Uses the fixture's QoS as it stands at the call, so a test changes writerQos first and
    // creates the writer afterwards.
    DDS_StringDataWriter *writer() {
        return DDS_StringDataWriter_narrow(
            DDS_DomainParticipant_create_datawriter(alice, topic, &writerQos, nullptr, DDS_STATUS_MASK_NONE));
    }
    // Reads readerQos at the call in the same way; a change made for one reader stays in force for
    // later ones in the same test.
    DDS_StringDataReader *reader() {
        return DDS_StringDataReader_narrow(DDS_DomainParticipant_create_datareader(
            alice, DDS_Topic_as_topicdescription(topic), &readerQos, nullptr, DDS_STATUS_MASK_NONE));
    }
    // What the reader takes within a second, in order.
    static std::vector<std::string> takeAll(DDS_StringDataReader *r, size_t expected) {
        std::vector<std::string> taken;
        // At most 50 rounds with 20 ms between them make up the second. The wait ends early once
        // enough samples are there, while a test that expects silence sits through all of it.
        // Fewer samples than expected are returned as they are, for the caller's comparison to
        // report.
        for (int i = 0; i < 50 && taken.size() < expected; ++i) {
            char *text = DDS_String_alloc(64);
            DDS_SampleInfo info;
            // Drains everything available in each round, so more than the expected number may come
            // back and an unwanted extra sample shows up in the comparison.
            while (DDS_StringDataReader_take_next_sample(r, text, &info) == DDS_RETCODE_OK) {
                // A sample without valid data reports a change of instance state, such as a writer
                // that went away, and has no text to collect.
                if (info.valid_data) taken.emplace_back(text);
            }
            DDS_String_free(text);
            if (taken.size() < expected) std::this_thread::sleep_for(20ms);
        }
        return taken;
    }
    // The revisions of the forms readers opened since the last call (a
    // reader may open one form more than once).
    static std::set<int> takeOpenedRevisions() {
        std::lock_guard<std::mutex> lock(protectionScript.mutex);
        std::set<int> opened(protectionScript.openedRevisions.begin(), protectionScript.openedRevisions.end());
        // Emptying the list lets a test call this once to discard earlier openings and again to
        // see those of the next step alone.
        protectionScript.openedRevisions.clear();
        return opened;
    }
    // The tests' way to renew the keys. A successful call makes a revision and its tokens,
    // activates it and then seals the kept history again; no participant needs to have been
    // ignored for that.
    DDS_ReturnCode_t renewKeys() { return DDS_DomainParticipant_banish_ignored_participants(alice); }
    // The total counts since the reader was created and is not reset by reading it, so a test may
    // compare it at its end.
    static DDS_SampleLostStatus lostOf(DDS_StringDataReader *r) {
        DDS_SampleLostStatus status{};
        EXPECT_EQ(DDS_DataReader_get_sample_lost_status(DDS_StringDataReader_as_datareader(r), &status),
                  DDS_RETCODE_OK);
        return status;
    }

    DDS_DomainParticipant *alice = nullptr;
    DDS_Topic *topic = nullptr;
    DDS_DataWriterQos writerQos;
    DDS_DataReaderQos readerQos;
};

// Both readers exist before the write, so a form made for each reader would show as two
// protections instead of one.
TEST_F(ProtectedData, EachSampleIsProtectedOnceAndEveryReaderOpensIt) {
    DDS_StringDataWriter *w = writer();
    DDS_StringDataReader *first = reader();
    DDS_StringDataReader *second = reader();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(DDS_StringDataWriter_write(w, "top secret 42", &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    EXPECT_EQ(takeAll(first, 1), std::vector<std::string>{"top secret 42"});
    EXPECT_EQ(takeAll(second, 1), std::vector<std::string>{"top secret 42"});
    std::lock_guard<std::mutex> lock(protectionScript.mutex);
    EXPECT_EQ(protectionScript.protections, 1) << "one protected form for both readers";
    ASSERT_EQ(protectionScript.protectedForms.size(), 1u);
    // The recorded form is searched for part of the text: the mask changes every octet, so a match
    // would mean the payload went out unmasked.
    EXPECT_EQ(protectionScript.protectedForms[0].find("top secret"), std::string::npos);
    EXPECT_EQ(protectionScript.keyedWriters.size(), 2u) << "each reader installed the writer's tokens";
    // One writer with two readers makes two pairs, and two sides to each pair make four messages.
    EXPECT_EQ(protectionScript.tokenMessages, 4) << "each side of each pair made its tokens once";
}

// The counts are read right after the reader is created, without any waiting, so registration and
// token exchange must be complete when the create call returns.
TEST_F(ProtectedData, MatchedPairsHoldEachOthersTokensBeforeAnySample) {
    DDS_StringDataWriter *w = writer();
    DDS_StringDataReader *r = reader();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(r, nullptr);
    {
        std::lock_guard<std::mutex> lock(protectionScript.mutex);
        EXPECT_EQ(protectionScript.remoteRegistrations, 2) << "each side registered the other endpoint";
        EXPECT_EQ(protectionScript.tokenMessages, 2) << "each side made its tokens";
        EXPECT_EQ(protectionScript.keyedWriters.size(), 1u) << "the reader installed the writer's tokens";
        EXPECT_EQ(protectionScript.readerTokensTaken, 1) << "the writer installed the reader's";
        EXPECT_EQ(protectionScript.protections, 0) << "no sample was written";
    }

    // A reader whose QoS the writer does not offer never matches: nothing
    // is registered for it.
    readerQos.durability.kind = DDS_PERSISTENT_DURABILITY_QOS;
    // Persistent ranks above the transient-local durability the writer offers, so the request
    // cannot be met.
    DDS_StringDataReader *unmatched = reader();
    ASSERT_NE(unmatched, nullptr);
    {
        std::lock_guard<std::mutex> lock(protectionScript.mutex);
        EXPECT_EQ(protectionScript.remoteRegistrations, 2);
        EXPECT_EQ(protectionScript.tokenMessages, 2);
    }

    // A writer that joins later is matched with the reader the same way.
    DDS_StringDataWriter *late = writer();
    ASSERT_NE(late, nullptr);
    std::lock_guard<std::mutex> lock(protectionScript.mutex);
    // The late writer matches the first reader alone, because the other one still asks for
    // persistent durability: 2 registrations from before and 2 for the new pair make 4.
    EXPECT_EQ(protectionScript.remoteRegistrations, 4);
    EXPECT_EQ(protectionScript.keyedWriters.size(), 2u);
    EXPECT_EQ(protectionScript.readerTokensTaken, 2);
}

// A participant whose keyed strings have keys of at most 8 characters, so
// that a key's serialized form (12 octets at most) fits a key hash as it is.
class ProtectedKeys : public ProtectedData {
protected:
    // The base SetUp comes first because it resets the rules; one added earlier would be lost.
    // This rule protects the key and not the payload, so protect() is not what is tested here.
    void SetUp() override {
        ProtectedData::SetUp();
        sectest::TopicRule keyed;
        keyed.key = true;
        FakeTrustSuite::rules["SecretKeys"] = keyed;
        keys = sectest::createSecureParticipant(7, {{"dds.builtin_type.keyed_string.max_key_size", "8"}});
        ASSERT_NE(keys, nullptr);
        ASSERT_EQ(DDS_Entity_enable(DDS_DomainParticipant_as_entity(keys)), DDS_RETCODE_OK);
        ASSERT_EQ(DDS_KeyedStringTypeSupport_register_type(keys, DDS_KeyedStringTYPENAME), DDS_RETCODE_OK);
    }
    // This participant goes before the base TearDown, which finalizes the factory and checks that
    // no handle is left. Both need every participant to be gone.
    void TearDown() override {
        if (keys != nullptr) {
            EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(keys), DDS_RETCODE_OK);
            EXPECT_EQ(
                DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory_get_instance(), keys),
                DDS_RETCODE_OK);
        }
        ProtectedData::TearDown();
    }
    DDS_DomainParticipant *keys = nullptr;
};

// Runs one sequence on a topic with a protected key and on one without a rule, and compares the
// instance handles of writer and reader with the expected 16 octets.
TEST_F(ProtectedKeys, AProtectedKeyIsAlwaysDigestedAndAnOpenOneKeptAsItIs) {
    // "k1" serialized as the key hash reads it: big-endian length with
    // the terminator, the characters, the terminator.
    const uint8_t form[] = {0, 0, 0, 3, 'k', '1', 0};
    uint8_t digest[16];
    ZUVCdrMD5_compute(form, sizeof form, digest);
    // The 7 octets of the form take up the start of the hash and the other 9 stay zero, as the
    // unprotected case expects.
    uint8_t plain[16] = {};
    std::memcpy(plain, form, sizeof form);
    const struct {
        const char *topic;
        const uint8_t *hash;
    } cases[] = {{"SecretKeys", digest}, {"OpenKeys", plain}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.topic);
        DDS_Topic *t = DDS_DomainParticipant_create_topic(keys, c.topic, DDS_KeyedStringTYPENAME,
                                                          &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(t, nullptr);
        DDS_KeyedStringDataWriter *w = DDS_KeyedStringDataWriter_narrow(
            DDS_DomainParticipant_create_datawriter(keys, t, &writerQos, nullptr, DDS_STATUS_MASK_NONE));
        DDS_KeyedStringDataReader *r = DDS_KeyedStringDataReader_narrow(DDS_DomainParticipant_create_datareader(
            keys, DDS_Topic_as_topicdescription(t), &readerQos, nullptr, DDS_STATUS_MASK_NONE));
        ASSERT_NE(w, nullptr);
        ASSERT_NE(r, nullptr);
        const DDS_InstanceHandle_t registered = DDS_KeyedStringDataWriter_register_instance_w_key(w, "k1");
        ASSERT_NE(registered.isValid, 0u);
        // The handle is checked on registration, before any sample exists, so a wrong hash here
        // comes from the writer's side and not from what the reader received.
        EXPECT_EQ(std::memcmp(registered.value, c.hash, 16), 0) << "the writer's instance";
        ASSERT_EQ(DDS_KeyedStringDataWriter_write_string_w_key(w, "k1", "v", &DDS_HANDLE_NIL), DDS_RETCODE_OK);
        DDS_KeyedString sample;
        ASSERT_TRUE(DDS_KeyedString_initialize(&sample));
        DDS_SampleInfo info;
        // Starts as "no data" so that the loop runs at least once; it then polls for up to about a
        // second, like takeAll().
        DDS_ReturnCode_t rc = DDS_RETCODE_NO_DATA;
        for (int i = 0; i < 50 && rc != DDS_RETCODE_OK; ++i) {
            rc = DDS_KeyedStringDataReader_take_next_sample(r, &sample, &info);
            if (rc != DDS_RETCODE_OK) std::this_thread::sleep_for(20ms);
        }
        ASSERT_EQ(rc, DDS_RETCODE_OK);
        EXPECT_STREQ(sample.key, "k1");
        // The reader has to arrive at the same hash as the writer, or the two would disagree on
        // which instance the sample belongs to.
        EXPECT_EQ(std::memcmp(info.instance_handle.value, c.hash, 16), 0) << "the reader's instance";
        DDS_KeyedString_finalize(&sample);
    }
}

// Two writes are needed: the switch spoils the first and clears itself, and the second shows that
// the reader carries on past the loss.
TEST_F(ProtectedData, AnAlteredSampleIsDroppedAndCountedLost) {
    DDS_StringDataWriter *w = writer();
    DDS_StringDataReader *r = reader();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(r, nullptr);
    {
        std::lock_guard<std::mutex> lock(protectionScript.mutex);
        protectionScript.corruptNext = true;
    }
    ASSERT_EQ(DDS_StringDataWriter_write(w, "flipped", &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_StringDataWriter_write(w, "intact", &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    EXPECT_EQ(takeAll(r, 1), std::vector<std::string>{"intact"});
    const DDS_SampleLostStatus lost = lostOf(r);
    EXPECT_EQ(lost.total_count, 1);
    // The reason tells a form that reached the reader and could not be opened from one lost on the
    // way or pushed out by a resource limit.
    EXPECT_EQ(lost.last_reason, DDS_LOST_BY_DESERIALIZATION_FAILURE);
}

// Both samples are written while no reader exists, so what the late reader gets can come only from
// the writer's history.
TEST_F(ProtectedData, AReaderThatJoinsLateOpensTheKeptHistory) {
    DDS_StringDataWriter *w = writer();
    ASSERT_NE(w, nullptr);
    for (const char *text : {"one", "two"}) {
        ASSERT_EQ(DDS_StringDataWriter_write(w, text, &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    }
    DDS_StringDataReader *late = reader();
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(takeAll(late, 2), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(lostOf(late).total_count, 0);
    std::lock_guard<std::mutex> lock(protectionScript.mutex);
    EXPECT_EQ(protectionScript.protections, 2) << "the history kept the protected forms";
}

// A reader keeps what it holds for a deleted writer while samples of it
// are kept, gives it back with the last one, and opens a later writer's
// samples through a pair of its own.
TEST_F(ProtectedData, SamplesOfADeletedWriterStayReadableUntilTheLastIsTaken) {
    DDS_StringDataWriter *w = writer();
    DDS_StringDataReader *r = reader();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(r, nullptr);
    for (const char *text : {"one", "two"}) {
        ASSERT_EQ(DDS_StringDataWriter_write(w, text, &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    }
    // The writer goes while both of its samples are still untaken, so the reader has to keep its
    // handle for a writer that no longer exists.
    ASSERT_EQ(DDS_DomainParticipant_delete_datawriter(alice, DDS_StringDataWriter_as_datawriter(w)), DDS_RETCODE_OK);
    // The size follows the handle's life: takeWriterTokens() adds the reader's handle for the
    // writer, and drop() removes it when the reader gives it back.
    const auto keyedWriters = [] {
        std::lock_guard<std::mutex> lock(protectionScript.mutex);
        return protectionScript.keyedWriters.size();
    };
    // Takes a single sample, unlike takeAll(), which would drain both and hide the moment between
    // the first and the last. It returns an empty string if nothing with data comes within about a
    // second.
    const auto takeOne = [r] {
        char *text = DDS_String_alloc(64);
        DDS_SampleInfo info;
        std::string taken;
        for (int i = 0; i < 50 && taken.empty(); ++i) {
            if (DDS_StringDataReader_take_next_sample(r, text, &info) == DDS_RETCODE_OK && info.valid_data) {
                taken = text;
            } else {
                std::this_thread::sleep_for(20ms);
            }
        }
        DDS_String_free(text);
        return taken;
    };
    EXPECT_EQ(keyedWriters(), 1u) << "kept samples hold the reader's handle for the writer";
    EXPECT_EQ(takeOne(), "one");
    EXPECT_EQ(keyedWriters(), 1u) << "one sample of the writer is still kept";
    EXPECT_EQ(takeOne(), "two");
    EXPECT_EQ(keyedWriters(), 0u) << "the handle went with the last sample";

    // The earlier entry is gone, so this sample can open only if the new writer was registered and
    // its tokens were installed anew.
    DDS_StringDataWriter *next = writer();
    ASSERT_NE(next, nullptr);
    ASSERT_EQ(DDS_StringDataWriter_write(next, "three", &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    EXPECT_EQ(takeOne(), "three");
    EXPECT_EQ(lostOf(r).total_count, 0);
}

// The scripted functions are installed here too; the missing rule alone keeps them unused, which
// the zero counts at the end confirm.
TEST_F(ProtectedData, AnOpenTopicTravelsAsSerialized) {
    DDS_Topic *open = DDS_DomainParticipant_create_topic(alice, "OpenData", DDS_StringTYPENAME, &DDS_TOPIC_QOS_DEFAULT,
                                                         nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(open, nullptr);
    DDS_StringDataWriter *w = DDS_StringDataWriter_narrow(
        DDS_DomainParticipant_create_datawriter(alice, open, &writerQos, nullptr, DDS_STATUS_MASK_NONE));
    DDS_StringDataReader *r = DDS_StringDataReader_narrow(DDS_DomainParticipant_create_datareader(
        alice, DDS_Topic_as_topicdescription(open), &readerQos, nullptr, DDS_STATUS_MASK_NONE));
    ASSERT_NE(w, nullptr);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(DDS_StringDataWriter_write(w, "hello", &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    EXPECT_EQ(takeAll(r, 1), std::vector<std::string>{"hello"});
    std::lock_guard<std::mutex> lock(protectionScript.mutex);
    EXPECT_EQ(protectionScript.protections, 0);
    EXPECT_EQ(protectionScript.tokenMessages, 0);
}

TEST_F(ProtectedData, AWriterWithoutKeyMaterialSendsNothing) {
    protectionScript.refuseWriters = true;
    DDS_StringDataWriter *w = writer();
    DDS_StringDataReader *r = reader();
    ASSERT_NE(w, nullptr) << "enabled all the same";
    ASSERT_NE(r, nullptr);
    // The failure must reach the caller of write. A silent success would hide that the sample went
    // nowhere.
    EXPECT_NE(DDS_StringDataWriter_write(w, "top secret 42", &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    EXPECT_TRUE(takeAll(r, 1).empty()) << "nothing travels in clear";
    std::lock_guard<std::mutex> lock(protectionScript.mutex);
    EXPECT_EQ(protectionScript.protections, 0);
}

// A writer that defers its writes protects what its listener lends, at
// the write and for a late joiner: nothing goes in clear.
TEST_F(ProtectedData, ADeferredWritersLentSamplesAreProtected) {
    // A local class works as the listener here because its static member functions convert to the
    // plain function pointers that the C listener takes.
    struct Lender {
        // A string sample is the address of its text.
        static void *request(void *, DDS_DataWriter *, const DDS_Cookie_t *) {
            // The text and the pointer to it are static because the writer uses the returned
            // address after this function has ended.
            static char text[] = "lent secret";
            static char *sample = text;
            return &sample;
        }
        // Nothing was allocated for the loan, so there is nothing to release.
        static void giveBack(void *, DDS_DataWriter *, void *, const DDS_Cookie_t *) {}
    };
    ASSERT_EQ(DDS_PropertyQosPolicyHelper_assert_property(&writerQos.property, "dds.data_writer.enable_deferred_write",
                                                          "true", DDS_BOOLEAN_FALSE),
              DDS_RETCODE_OK);
    DDS_DataWriterListener listener = DDS_DataWriterListener_INITIALIZER;
    listener.on_data_request = Lender::request;
    listener.on_data_return = Lender::giveBack;
    DDS_StringDataReader *early = reader();
    DDS_StringDataWriter *w = DDS_StringDataWriter_narrow(
        DDS_DomainParticipant_create_datawriter(alice, topic, &writerQos, &listener, DDS_STATUS_MASK_NONE));
    ASSERT_NE(w, nullptr);
    ASSERT_NE(early, nullptr);
    // The text given to write differs from the one lent, so the reader's result shows which of
    // them was sent.
    ASSERT_EQ(DDS_StringDataWriter_write(w, "written", &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    EXPECT_EQ(takeAll(early, 1), std::vector<std::string>{"lent secret"});
    DDS_StringDataReader *late = reader();
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(takeAll(late, 1), std::vector<std::string>{"lent secret"});
    EXPECT_EQ(lostOf(early).total_count + lostOf(late).total_count, 0);
    std::lock_guard<std::mutex> lock(protectionScript.mutex);
    // The early reader's sample is protected at the write and the late reader's when it is lent
    // again, so the count is 2 here, where a writer that keeps its protected forms would show 1.
    EXPECT_EQ(protectionScript.protections, 2) << "each lent sample protected once";
    for (const std::string &form : protectionScript.protectedForms) EXPECT_EQ(form.find("secret"), std::string::npos);
}

// A renewal seals the kept samples again under the newest key, without
// protecting them anew: a reader met later opens every one under it, while
// a reader that held them before keeps what it took.
TEST_F(ProtectedData, ARenewalResealsTheKeptHistoryUnderTheNewestKey) {
    DDS_StringDataWriter *w = writer();
    DDS_StringDataReader *early = reader();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(early, nullptr);
    for (const char *text : {"one", "two"}) {
        ASSERT_EQ(DDS_StringDataWriter_write(w, text, &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    }
    EXPECT_EQ(takeAll(early, 2), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(takeOpenedRevisions(), std::set<int>{0});

    // Two renewals in a row show that a form already sealed again can be sealed once more: the
    // kept samples go from revision 0 to 1 and then to 2.
    ASSERT_EQ(renewKeys(), DDS_RETCODE_OK);
    ASSERT_EQ(renewKeys(), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_StringDataWriter_write(w, "three", &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    EXPECT_EQ(takeAll(early, 1), std::vector<std::string>{"three"}) << "the early reader takes only what is new";
    // The early reader has just opened "three" under revision 2. Its record is thrown away so that
    // the next check covers the late reader's openings alone.
    takeOpenedRevisions();
    DDS_StringDataReader *late = reader();
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(takeAll(late, 3), (std::vector<std::string>{"one", "two", "three"}));
    // "one" and "two" were written under revision 0, so a single 2 in the set proves that they
    // were sealed again.
    EXPECT_EQ(takeOpenedRevisions(), std::set<int>{2}) << "every kept form is under the newest key";
    EXPECT_EQ(lostOf(late).total_count, 0);
    std::lock_guard<std::mutex> lock(protectionScript.mutex);
    EXPECT_EQ(protectionScript.reseals, 4) << "two kept samples, sealed again at each of two renewals";
    EXPECT_EQ(protectionScript.protections, 3) << "no sample protected anew";
    EXPECT_TRUE(protectionScript.pluginResealsLast.empty());
}

// A history kept by a plug-in is sealed again through the plug-in
// operation meant for it, told which sample is the last.
TEST_F(ProtectedData, AHistoryPlugInIsResealedThroughItsOwnOperation) {
    // The plug-in is registered and named in the writer's properties before the writer is created,
    // since the writer gets its history at creation.
    ASSERT_TRUE(QOLV_WriterHistory_PluginSupport_register_plugin(alice, &passThroughHistory, kPassThroughHistory));
    DDS_PropertyQosPolicyHelper_add_property(&writerQos.property, PRES_WRITER_HISTORY_PLUGIN_NAME_PROPERTY,
                                             kPassThroughHistory, DDS_BOOLEAN_FALSE);
    DDS_StringDataWriter *w = writer();
    ASSERT_NE(w, nullptr);
    for (const char *text : {"one", "two", "three"}) {
        ASSERT_EQ(DDS_StringDataWriter_write(w, text, &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    }
    ASSERT_EQ(renewKeys(), DDS_RETCODE_OK);
    DDS_StringDataReader *late = reader();
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(takeAll(late, 3), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(takeOpenedRevisions(), std::set<int>{1});
    std::lock_guard<std::mutex> lock(protectionScript.mutex);
    // One renewal over three kept samples makes three calls, and only the final one carries the
    // flag.
    EXPECT_EQ(protectionScript.pluginResealsLast, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(protectionScript.reseals, 0);
}

// A re-seal the plug-in refuses leaves the kept form as it was (readers
// met later still open it under its own revision) and fails the renewal.
TEST_F(ProtectedData, ARefusedResealKeepsTheKeptFormAndFailsTheRenewal) {
    DDS_StringDataWriter *w = writer();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(DDS_StringDataWriter_write(w, "one", &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    // Switched on after the write, so the sample was sealed normally under revision 0 and only the
    // renewal meets the refusal.
    protectionScript.refuseReseal = true;
    // The capture must exist before the renewal, or it would miss the message the failure logs.
    qolvtest::LogCapture log;
    EXPECT_EQ(renewKeys(), DDS_RETCODE_ERROR);
    EXPECT_TRUE(log.contains("Trigger key regeneration"));
    DDS_StringDataReader *late = reader();
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(takeAll(late, 1), std::vector<std::string>{"one"});
    EXPECT_EQ(takeOpenedRevisions(), std::set<int>{0});
    std::lock_guard<std::mutex> lock(protectionScript.mutex);
    EXPECT_EQ(protectionScript.reseals, 1);
    // The failure comes after the activation, so the newest revision is already in use although
    // the kept form still carries the old one.
    EXPECT_EQ(protectionScript.activations, 1) << "the revision itself was made and activated";
}

// A revision the plug-in refuses to make, or to give tokens of, is never
// activated: the renewal fails and the history stays as it was sealed.
TEST_F(ProtectedData, ARefusedRevisionIsNeitherActivatedNorResealed) {
    DDS_StringDataWriter *w = writer();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(DDS_StringDataWriter_write(w, "one", &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    // The two refusals strike at different points: the first before a revision gets a number, the
    // second after revision 1 was made but before it is activated.
    for (const char *refused : {"create_local_key_revision", "create_local_key_revision_tokens"}) {
        FakeTrustSuite::failing = refused;
        EXPECT_EQ(renewKeys(), DDS_RETCODE_ERROR) << refused;
    }
    // Cleared so that the write and the late reader below run without a scripted failure.
    FakeTrustSuite::failing.clear();
    ASSERT_EQ(DDS_StringDataWriter_write(w, "two", &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    DDS_StringDataReader *late = reader();
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(takeAll(late, 2), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(takeOpenedRevisions(), std::set<int>{0}) << "still sealed under the first keys";
    std::lock_guard<std::mutex> lock(protectionScript.mutex);
    EXPECT_EQ(protectionScript.activations, 0);
    EXPECT_EQ(protectionScript.reseals, 0);
}

// Writes and readers that join go on while other threads renew the keys:
// every form a reader is given opens, whichever revision sealed it.
class ResealConcurrency : public ProtectedData {};

// The test thread adds readers while one thread writes and another renews, so matching, sending
// and re-sealing overlap in an order that differs from run to run. The checks therefore rest on
// totals that hold for any order.
TEST_F(ResealConcurrency, WritesAndLateReadersGoOnWhileTheHistoryIsResealed) {
    writerQos.history.kind = DDS_KEEP_LAST_HISTORY_QOS;
    // Eight kept samples bound the work of a renewal while the writer runs on, and new samples
    // keep pushing old ones out during a re-seal.
    writerQos.history.depth = 8;
    DDS_StringDataWriter *w = writer();
    ASSERT_NE(w, nullptr);
    std::atomic<bool> stop{false};
    // Failures are counted and checked after the threads have ended, rather than asserted inside
    // them.
    std::atomic<int> failedWrites{0};
    std::thread writes([&] {
        for (int i = 0; !stop.load(); ++i) {
            const std::string text = "sample " + std::to_string(i);
            if (DDS_StringDataWriter_write(w, text.c_str(), &DDS_HANDLE_NIL) != DDS_RETCODE_OK) ++failedWrites;
            std::this_thread::sleep_for(200us);
        }
    });
    std::atomic<int> failedRenewals{0};
    std::thread renewals([&] {
        // Twelve renewals at most take the marker to 0xA5 + 12, inside the range of 15 that open()
        // accepts. A higher bound here would need a wider range there.
        for (int i = 0; i < 12 && !stop.load(); ++i) {
            if (renewKeys() != DDS_RETCODE_OK) ++failedRenewals;
            std::this_thread::sleep_for(2ms);
        }
    });
    std::vector<DDS_StringDataReader *> late;
    for (int i = 0; i < 4; ++i) {
        // The pauses spread the four readers over the time the renewals take, so that they meet
        // the history at different revisions.
        std::this_thread::sleep_for(5ms);
        late.push_back(reader());
        ASSERT_NE(late.back(), nullptr);
    }
    // The renewals are joined before stop is set, because their loop also watches stop and would
    // otherwise end early. The writer has no bound of its own and needs stop to finish.
    renewals.join();
    stop = true;
    writes.join();
    EXPECT_EQ(failedWrites.load(), 0);
    EXPECT_EQ(failedRenewals.load(), 0);
    for (DDS_StringDataReader *r : late) {
        // One sample is enough: the keep-last history replaces samples all the time, so neither
        // their number nor their texts can be foretold.
        EXPECT_FALSE(takeAll(r, 1).empty());
        EXPECT_EQ(lostOf(r).total_count, 0) << "every form given opened";
    }
}

}  // namespace
