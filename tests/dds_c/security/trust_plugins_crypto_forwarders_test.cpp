// The forwarders between the core's data path and the cryptography
// plug-in, against a recording suite: endpoint tokens made once and
// addressed every time, remote tokens installed with the local handle
// first, secure submessages classified into the core's categories, key
// revisions that give back what they made and did not fill, the
// optional operations treated as nothing to do, and the transport table's
// choice between the plain and the pre-shared-secret transformations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dds_c/dds_c.h"
#include "dds_c/dds_c_logger.h"
#include "domain/domain_participant_impl.h"
#include "fake_trust_suite.h"
#include "participant_forwarder.h"
#include "qolvcore/pres_type_plugin.h"
#include "security/trust_plugins_channel.h"
#include "security/trust_plugins_crypto_forwarders.h"
#include "security/trust_plugins_forwarder.h"
#include "test_support.h"

namespace {

using sectest::FakeTrustSuite;

using sectest::table;
// Shortens access to the transport's table. Its functions take the DDS participant, while those of
// table() take the core's participant.
const DDS_TransportTrustPluginsForwarder &transport() {
    return DDS_TRANSPORT_DOMAIN_PARTICIPANT_TRUST_PLUGINS_FORWARDER;
}

// The common ending of the recording operations. The call is counted before success is decided, so
// callsTo includes refused calls. Only the operation named in failing is refused, with a fixed
// message that the tests look for in the log.
DDS_Boolean answer(const std::string &name, DDS_TrustPluginException *ex) {
    ++FakeTrustSuite::calls[name];
    if (FakeTrustSuite::failing != name) return DDS_BOOLEAN_TRUE;
    if (ex != nullptr) ex->message = "told to fail";
    return DDS_BOOLEAN_FALSE;
}

// What the recording operations saw last.
struct Seen {
    // Kept to compare addresses and not dereferenced. For most operations these are the local and
    // the remote handle, but transform_outgoing_serialized_data stores the input buffer and the
    // writer handle.
    const void *first = nullptr;
    const void *second = nullptr;
    const DDS_DataHolderSeq *tokens = nullptr;
    // The key revision for serialized data, or the index passed with an RTPS message.
    DDS_Long number = 0;
    DDS_Boolean flag = DDS_BOOLEAN_FALSE;
    // Runs the other way: the test sets it, and preprocess hands it to the forwarder as the
    // plug-in's answer.
    DDS_Long category = 0;
    // How many tokens the revision operations write: latest, all.
    int latestTokens = 1;
    int allTokens = 1;
} seen;

// Appends one token. With n tokens present the sequence grows to n + 1 and the new one sits at
// index n. The return type has to be void because ASSERT_TRUE leaves the function with a plain
// return.
void addToken(DDS_DataHolderSeq *tokens, const char *classId) {
    const DDS_Long n = DDS_DataHolderSeq_get_length(tokens);
    ASSERT_TRUE(DDS_DataHolderSeq_ensure_length(tokens, n + 1, n + 1));
    DDS_DataHolder *token = DDS_DataHolderSeq_get_reference(tokens, n);
    DDS_String_free(token->class_id);
    token->class_id = DDS_String_dup(classId);
}

// Appends on each call, so a second call for the same message would leave two tokens in it.
DDS_Boolean createWriterTokens(DDS_TrustInterceptorPlugin *, DDS_DataHolderSeq *tokens, DDS_TrustHandle local,
                               DDS_TrustHandle remote, DDS_TrustPluginException *ex) {
    seen.first = local;
    seen.second = remote;
    addToken(tokens, "writer key");
    return answer("create_local_datawriter_interceptor_state", ex);
}
DDS_Boolean createReaderTokens(DDS_TrustInterceptorPlugin *, DDS_DataHolderSeq *tokens, DDS_TrustHandle local,
                               DDS_TrustHandle remote, DDS_TrustPluginException *ex) {
    seen.first = local;
    seen.second = remote;
    addToken(tokens, "reader key");
    return answer("create_local_datareader_interceptor_state", ex);
}
// The table's function pointers have no room for the name to record, so the name is a template
// argument and each operation gets its own instance.
template <const char *Name>
DDS_Boolean installTokens(DDS_TrustInterceptorPlugin *, DDS_TrustHandle local, DDS_TrustHandle remote,
                          const DDS_DataHolderSeq *tokens, DDS_TrustPluginException *ex) {
    seen.first = local;
    seen.second = remote;
    seen.tokens = tokens;
    return answer(Name, ex);
}
// Named arrays are needed because a string literal cannot be a template argument.
constexpr char kSetRemoteWriter[] = "set_remote_datawriter_interceptor_state";
constexpr char kSetRemoteReader[] = "set_remote_datareader_interceptor_state";

// Writes the category before the answer is decided, so even a refused call leaves a value behind.
// The classification test uses this to show that the forwarder does not pass such a value on.
DDS_Boolean preprocess(DDS_TrustInterceptorPlugin *, DDS_Long *category, void *, void *, void *, void *, void *,
                       DDS_TrustPluginException *ex) {
    *category = seen.category;
    return answer("preprocess_interceptor_submsg", ex);
}

// Also writes its result before the answer. The fixed 7 differs from the starting values used in
// the tests.
DDS_Boolean createRevision(DDS_TrustInterceptorPlugin *, DDS_Long *revision, DDS_TrustHandle,
                           DDS_TrustPluginException *ex) {
    *revision = 7;
    return answer("create_local_key_revision", ex);
}
// Appends as many tokens as the test asked for to each sequence. A count of 0 leaves that message
// empty though the operation succeeds.
DDS_Boolean revisionTokens(DDS_TrustInterceptorPlugin *, DDS_DataHolderSeq *latest, DDS_DataHolderSeq *all, DDS_Long,
                           DDS_TrustHandle, DDS_TrustPluginException *ex) {
    for (int i = 0; i < seen.latestTokens; ++i) addToken(latest, "latest");
    for (int i = 0; i < seen.allTokens; ++i) addToken(all, "all");
    return answer("create_local_key_revision_tokens", ex);
}

// Makes the output one byte longer than the input, so the test can see that the length set by the
// plug-in reaches the caller.
DDS_Boolean outgoingData(DDS_TrustInterceptorPlugin *, REDABuffer *out, const REDABuffer *in, DDS_Long revision,
                         DDS_TrustHandle writer, REDAWorker *, DDS_TrustPluginException *ex) {
    seen.first = in;
    seen.second = writer;
    seen.number = revision;
    out->length = in->length + 1;
    return answer("transform_outgoing_serialized_data", ex);
}
// Leaves seen.first and seen.second alone, unlike the pre-shared variant below. The transport test
// relies on that difference to tell which of the two ran.
DDS_Boolean outgoingMessage(DDS_TrustInterceptorPlugin *, REDABuffer *, const REDABuffer *, DDS_Long index,
                            DDS_TrustHandle, void *, DDS_Boolean last, REDAWorker *, DDS_TrustPluginException *ex) {
    seen.number = index;
    seen.flag = last;
    return answer("transform_outgoing_rtps_message", ex);
}
DDS_Boolean outgoingPsk(DDS_TrustInterceptorPlugin *, REDABuffer *, const REDABuffer *, DDS_Long index,
                        DDS_TrustHandle local, void *remote, DDS_Boolean last, REDAWorker *,
                        DDS_TrustPluginException *ex) {
    seen.number = index;
    seen.flag = last;
    seen.first = local;
    seen.second = remote;
    return answer("transform_outgoing_rtps_message_with_preshared_secret", ex);
}
DDS_Boolean incomingMessage(DDS_TrustInterceptorPlugin *, REDABuffer *, const REDABuffer *, DDS_TrustHandle,
                            DDS_TrustHandle, REDAWorker *, DDS_TrustPluginException *ex) {
    return answer("transform_incoming_rtps_message", ex);
}
DDS_Boolean incomingPsk(DDS_TrustInterceptorPlugin *, REDABuffer *, const REDABuffer *, DDS_TrustHandle,
                        DDS_TrustHandle, REDAWorker *, DDS_TrustPluginException *ex) {
    return answer("transform_incoming_rtps_message_with_preshared_secret", ex);
}
// Records the address of the token sequence, which may be null when the core passes no message.
DDS_Boolean durable(DDS_TrustInterceptorPlugin *, REDABuffer *, const REDABuffer *, DDS_TrustHandle,
                    const DDS_DataHolderSeq *tokens, DDS_Boolean last, REDAWorker *, DDS_TrustPluginException *ex) {
    seen.tokens = tokens;
    seen.flag = last;
    return answer("retransform_outgoing_serialized_data_from_durable_writer_history", ex);
}

// Creates a participant whose interceptor is replaced by the recording operations above, and looks
// up what the forwarders need: the core's participant, the channel and a worker for the calling
// thread.
class CryptoForwarders : public ::testing::Test {
protected:
    void SetUp() override {
        FakeTrustSuite::reset();
        // The record is shared by the whole file, so values left by an earlier test are wiped
        // here.
        seen = Seen{};
        // Installed before the participant is created, because the suite is edited while it is
        // being made.
        FakeTrustSuite::edit = [](DDS_TrustPluginSuite &s) {
            DDS_TrustInterceptorPlugin &c = s.interceptor;
            c.create_local_datawriter_interceptor_state = createWriterTokens;
            c.create_local_datareader_interceptor_state = createReaderTokens;
            c.set_remote_datawriter_interceptor_state = installTokens<kSetRemoteWriter>;
            c.set_remote_datareader_interceptor_state = installTokens<kSetRemoteReader>;
            c.preprocess_interceptor_submsg = preprocess;
            c.create_local_key_revision = createRevision;
            c.create_local_key_revision_tokens = revisionTokens;
            c.transform_outgoing_serialized_data = outgoingData;
            c.transform_outgoing_rtps_message = outgoingMessage;
            c.transform_incoming_rtps_message = incomingMessage;
            c.retransform_outgoing_serialized_data_from_durable_writer_history = durable;
        };
        participant = sectest::createSecureParticipant(7);
        ASSERT_NE(participant, nullptr);
        core = DDS_DomainParticipant_get_presentation_participantI(participant);
        channel = DDS_DomainParticipant_getTrustPluginsChannel(participant);
        worker = DDS_DomainParticipantGlobals_get_worker_per_threadI(participant->globals);
        // Points into the suite the participant is using, so operations replaced or cleared
        // through it take effect on the next forwarder call.
        crypto = &participant->trust_plugins.suite->interceptor;
        // Set once the participant was validated: the set would need the
        // pre-shared size operation with them.
        crypto->transform_outgoing_rtps_message_with_preshared_secret = outgoingPsk;
        crypto->transform_incoming_rtps_message_with_preshared_secret = incomingPsk;
        // Drops the calls that creating the participant caused.
        FakeTrustSuite::calls.clear();
    }
    void TearDown() override {
        EXPECT_EQ(
            DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory_get_instance(), participant),
            DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
        FakeTrustSuite::reset();
    }

    // Takes an empty message from the channel's pool. The test has to hand it back through
    // giveBack with the same kind before the participant is deleted.
    DDS_ParticipantGenericMessage *message(DDS_Long kind) {
        return DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_get_sampleI(channel, kind, worker);
    }
    void giveBack(DDS_Long kind, DDS_ParticipantGenericMessage *m) {
        DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_return_sampleI(channel, kind, m, worker);
    }

    DDS_DomainParticipant *participant = nullptr;
    PRESParticipant *core = nullptr;
    DDS_DomainParticipantTrustPluginsChannel *channel = nullptr;
    REDAWorker *worker = nullptr;
    DDS_TrustInterceptorPlugin *crypto = nullptr;
};

// Turns the byte form into the core's numeric fields, so the tests can compare host and object ids
// directly.
PRESGuid guidOf(const DDS_GUID_t &g) {
    PRESGuid out{};
    DDS_GUID_copy_to_pres_guid(&g, &out);
    return out;
}

TEST_F(CryptoForwarders, EndpointTokensAreMadeOnceAndAddressedEveryTime) {
    const struct {
        // The local object id alone selects the operation: 0x102 leads to the writer's and 0x107
        // to the reader's. Remote endpoint and message kind are the same in both rows.
        uint32_t localObject;
        const char *operation;
        const char *classId;
        const char *token;
    } cases[] = {
        {0x00000102u, "create_local_datawriter_interceptor_state", "dds.sec.datawriter_crypto_tokens", "writer key"},
        {0x00000107u, "create_local_datareader_interceptor_state", "dds.sec.datareader_crypto_tokens", "reader key"},
    };
    PRESGuid self{};
    PRESParticipant_getGuid(core, &self);
    // Stand for the crypto handles. Only their addresses matter, as the recording operations do
    // not look inside.
    int localCrypto = 0;
    int remoteCrypto = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.operation);
        FakeTrustSuite::calls.clear();
        // The local endpoint shares its first three parts with the participant. The remote one has
        // a different prefix, so a destination filled from the wrong side would show.
        const PRESGuid local{self.hostId, self.appId, self.instanceId, c.localObject};
        const PRESGuid remote{0x0a0b0c0du, 2, 3, 0x00000207u};
        // Taken as a writer message in both rows. In the reader row the forwarder therefore has to
        // replace the class id as well.
        DDS_ParticipantGenericMessage *m = message(DDS_TRUST_MESSAGE_KIND_DATAWRITER_CRYPTO_TOKENS);
        ASSERT_NE(m, nullptr);
        // In the second round the message already holds its token, so the plug-in is not asked
        // again. The header is still written in full, which is why the destination wiped below has
        // to reappear.
        for (int round = 0; round < 2; ++round) {
            m->destination_endpoint_key = DDS_GUID_t{};  // the header is written again
            ASSERT_EQ(table().assertLocalEndpointInterceptorState(core, m, &localCrypto, &remoteCrypto, &local, &remote,
                                                                  worker),
                      1);
            EXPECT_STREQ(m->message_class_id, c.classId);
            const PRESGuid destination = guidOf(m->destination_endpoint_key);
            EXPECT_EQ(std::memcmp(&destination, &remote, sizeof remote), 0);
            const PRESGuid participantKey = guidOf(m->destination_participant_key);
            EXPECT_EQ(participantKey.hostId, remote.hostId);
            // The participant's key is derived from the remote endpoint: the prefix is kept and
            // the object id becomes 0x1c1.
            EXPECT_EQ(participantKey.objectId, 0x000001c1u);
            const PRESGuid source = guidOf(m->source_endpoint_key);
            EXPECT_EQ(source.objectId, c.localObject);
            const PRESGuid sender = guidOf(m->message_identity.source_guid);
            EXPECT_EQ(sender.hostId, self.hostId);
            // The sender is derived in the same way from the local participant's prefix, with its
            // own fixed object id.
            EXPECT_EQ(sender.objectId, 0xff0202c3u);
        }
        EXPECT_EQ(FakeTrustSuite::callsTo(c.operation), 1) << "the second call found the tokens";
        EXPECT_EQ(seen.first, &localCrypto);
        EXPECT_EQ(seen.second, &remoteCrypto);
        // Still one token after two rounds, so nothing was appended the second time.
        ASSERT_EQ(DDS_DataHolderSeq_get_length(&m->message_data), 1);
        EXPECT_STREQ(DDS_DataHolderSeq_get_reference(&m->message_data, 0)->class_id, c.token);
        giveBack(DDS_TRUST_MESSAGE_KIND_DATAWRITER_CRYPTO_TOKENS, m);
    }
}

TEST_F(CryptoForwarders, AnEndpointNeitherReaderNorWriterGetsNoTokens) {
    PRESGuid local{};
    // The participant's own id belongs to neither a writer nor a reader, so no operation can be
    // chosen for it.
    PRESParticipant_getGuid(core, &local);  // the participant itself
    const PRESGuid remote{1, 2, 3, 0x00000207u};
    DDS_ParticipantGenericMessage *m = message(DDS_TRUST_MESSAGE_KIND_DATAREADER_CRYPTO_TOKENS);
    ASSERT_NE(m, nullptr);
    qolvtest::LogCapture log;
    // The handles can be null here because the call fails before they would reach a plug-in.
    EXPECT_EQ(table().assertLocalEndpointInterceptorState(core, m, nullptr, nullptr, &local, &remote, worker), 0);
    EXPECT_EQ(FakeTrustSuite::totalCalls(), 0);
    EXPECT_EQ(DDS_DataHolderSeq_get_length(&m->message_data), 0);
    EXPECT_TRUE(log.contains("Local interceptor state function"));
    giveBack(DDS_TRUST_MESSAGE_KIND_DATAREADER_CRYPTO_TOKENS, m);
}

TEST_F(CryptoForwarders, RemoteEndpointTokensAreInstalledWithTheLocalHandleFirst) {
    const struct {
        // A pointer to a member of the table, so that one loop covers both slots. The slots take
        // the remote handle first and the plug-in takes the local one first, so the forwarder has
        // to swap them.
        int (*PRESTrustPluginsForwarder::*slot)(PRESParticipant *, void *, void *, const void *, REDAWorker *);
        const char *operation;
        const char *failure;
    } cases[] = {
        {&PRESTrustPluginsForwarder::setRemoteDataWriterInterceptorState, kSetRemoteWriter,
         "Remote DW interceptor state. Plugin message: told to fail"},
        {&PRESTrustPluginsForwarder::setRemoteDataReaderInterceptorState, kSetRemoteReader,
         "Remote DR interceptor state. Plugin message: told to fail"},
    };
    int remoteCrypto = 0;
    int localCrypto = 0;
    DDS_ParticipantGenericMessage *m = message(DDS_TRUST_MESSAGE_KIND_DATAWRITER_CRYPTO_TOKENS);
    ASSERT_NE(m, nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.operation);
        // The round before ended with its operation set to fail, so this is cleared before the
        // successful call.
        FakeTrustSuite::failing.clear();
        ASSERT_EQ((table().*c.slot)(core, &remoteCrypto, &localCrypto, m, worker), 1);
        EXPECT_EQ(seen.first, &localCrypto);
        EXPECT_EQ(seen.second, &remoteCrypto);
        // The plug-in sees the message's own sequence and not a copy.
        EXPECT_EQ(seen.tokens, &m->message_data);
        FakeTrustSuite::failing = c.operation;
        qolvtest::LogCapture log;
        EXPECT_EQ((table().*c.slot)(core, &remoteCrypto, &localCrypto, m, worker), 0);
        EXPECT_TRUE(log.contains(c.failure));
        // A missing message is refused before the plug-in is reached. The count below stays at 2:
        // the successful call and the one told to fail.
        EXPECT_EQ((table().*c.slot)(core, &remoteCrypto, &localCrypto, nullptr, worker), 0) << "no message";
        EXPECT_EQ(FakeTrustSuite::callsTo(c.operation), 2);
    }
    giveBack(DDS_TRUST_MESSAGE_KIND_DATAWRITER_CRYPTO_TOKENS, m);
}

TEST_F(CryptoForwarders, SecureSubmessagesAreClassifiedIntoTheCoresCategories) {
    QOLV_Config_Logger *logger = QOLV_Config_Logger_get_instance();
    const QOLV_Config_LogVerbosity previous = QOLV_Config_Logger_get_verbosity(logger);
    // Raised so that the message about an unknown category reaches the capture. The logger is
    // shared by the whole process, so the earlier level is put back at the end.
    QOLV_Config_Logger_set_verbosity(logger, QOLV_CONFIG_LOG_VERBOSITY_STATUS_ALL);
    const struct {
        DDS_Long plugin;
        int32_t core;
        // The two numberings differ: the plug-in's 2 stays 2, its 3 becomes 1, and 0, 1 and 4
        // become 0 with a failed result.
        int result;
    } cases[] = {{2, 2, 1}, {3, 1, 1}, {0, 0, 0}, {1, 0, 0}, {4, 0, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.plugin);
        seen.category = c.plugin;
        // Starts at -1, a value no row expects, so that writing 0 for an unknown category can be
        // told from writing nothing.
        int32_t category = -1;
        qolvtest::LogCapture log;
        EXPECT_EQ(
            table().preprocessInterceptorSubmsg(core, &category, nullptr, nullptr, nullptr, nullptr, nullptr, worker),
            c.result);
        EXPECT_EQ(category, c.core);
        // The log line appears exactly in the rows that fail.
        EXPECT_EQ(log.contains("Unknown SecureSubmessageCategory."), c.result == 0);
    }
    // The plug-in still writes its category here, the 4 left from the last row, so the unchanged
    // -1 shows that the forwarder does not use the value of a refused call.
    FakeTrustSuite::failing = "preprocess_interceptor_submsg";
    int32_t category = -1;
    EXPECT_EQ(table().preprocessInterceptorSubmsg(core, &category, nullptr, nullptr, nullptr, nullptr, nullptr, worker),
              0);
    EXPECT_EQ(category, -1) << "a refused submessage leaves the category as it was";
    QOLV_Config_Logger_set_verbosity(logger, previous);
}

TEST_F(CryptoForwarders, AKeyRevisionKeepsOnlyTheMessagesThatCarryTokens) {
    const struct {
        int latestTokens;
        int allTokens;
        bool latestKept;
        bool allKept;
        // One for each message left empty. In the second row only the message for all tokens is
        // empty, so it alone goes back. In the third row both do.
        int givenBack;
    } cases[] = {{1, 1, true, true, 0}, {1, 0, true, false, 1}, {0, 0, false, false, 2}};
    for (const auto &c : cases) {
        // Gives each row its own number in a failure report: 3, 2 and 0.
        SCOPED_TRACE(c.allTokens + 2 * c.latestTokens);
        FakeTrustSuite::calls.clear();
        seen.latestTokens = c.latestTokens;
        seen.allTokens = c.allTokens;
        int32_t revision = 0;
        // Null slots ask the forwarder to take the messages from the channel itself.
        void *latest = nullptr;
        void *all = nullptr;
        // Succeeds even when the plug-in wrote no tokens. The revision is then reported with both
        // slots null.
        ASSERT_EQ(table().createLocalKeyRevision(core, &revision, &latest, &all, 3, nullptr, worker), 1);
        EXPECT_EQ(revision, 7);
        EXPECT_EQ(latest != nullptr, c.latestKept);
        EXPECT_EQ(all != nullptr, c.allKept);
        EXPECT_EQ(FakeTrustSuite::callsTo("return_local_key_revision_tokens"), c.givenBack)
            << "a message made here without tokens went back to the channel";
        // A message kept in its slot now belongs to the caller, so the test has to return it.
        // Slots that were emptied are skipped.
        for (void *kept : {latest, all}) {
            if (kept == nullptr) continue;
            auto *m = static_cast<DDS_ParticipantGenericMessage *>(kept);
            EXPECT_STREQ(m->message_class_id, "dds.sec.key_revision_tokens");
            EXPECT_EQ(guidOf(m->message_identity.source_guid).objectId, 0xff0202c3u);
            // A key revision names no single receiver, so its destination stays the unknown GUID.
            const DDS_GUID_t everyone = DDS_GUID_UNKNOWN;
            EXPECT_EQ(std::memcmp(&m->destination_participant_key, &everyone, sizeof everyone), 0);
            giveBack(DDS_TRUST_MESSAGE_KIND_KEY_REVISION_TOKENS, m);
        }
    }
}

TEST_F(CryptoForwarders, AFailedKeyRevisionGivesBackWhatItMadeAndKeepsWhatItWasGiven) {
    DDS_ParticipantGenericMessage *given = message(DDS_TRUST_MESSAGE_KIND_KEY_REVISION_TOKENS);
    ASSERT_NE(given, nullptr);
    // One slot is filled by the caller and the other left empty, so the forwarder makes only the
    // second message and may clean up only that one.
    void *latest = given;
    void *all = nullptr;
    // The revision itself is still created. Only the following step, writing its tokens, fails.
    FakeTrustSuite::failing = "create_local_key_revision_tokens";
    qolvtest::LogCapture log;
    int32_t revision = -1;
    EXPECT_EQ(table().createLocalKeyRevision(core, &revision, &latest, &all, 1, nullptr, worker), 0);
    EXPECT_TRUE(log.contains("Local DP key revision tokens. Plugin message: told to fail"));
    // The plug-in had already produced revision 7, but the caller's value is written only once the
    // tokens were made too.
    EXPECT_EQ(revision, -1);
    EXPECT_EQ(latest, given) << "the core's message stays in its slot";
    EXPECT_EQ(all, nullptr);
    // One call, for the message the forwarder made. The caller's own message is not given back on
    // its behalf.
    EXPECT_EQ(FakeTrustSuite::callsTo("return_local_key_revision_tokens"), 1);
    // The caller still owns the message it passed in, even after the failure.
    giveBack(DDS_TRUST_MESSAGE_KIND_KEY_REVISION_TOKENS, given);
}

TEST_F(CryptoForwarders, MissingOptionalOperationsAreNothingToDoExceptForTheRevisionItself) {
    // Cleared in the live suite, so the forwarders find no operation on the calls below.
    crypto->preunregister_datareader = nullptr;
    crypto->preunregister_datawriter = nullptr;
    crypto->set_remote_key_revision_tokens = nullptr;
    crypto->activate_local_key_revision = nullptr;
    int handle = 0;
    qolvtest::LogCapture log;
    // Each missing operation reports success and, as the empty log shows, does so silently.
    EXPECT_EQ(table().preunregisterDataReader(core, &handle, worker), 1);
    EXPECT_EQ(table().preunregisterDataWriter(core, &handle, worker), 1);
    EXPECT_EQ(table().setRemoteKeyRevisionTokens(core, &handle, nullptr, worker), 1);
    EXPECT_EQ(table().activateLocalKeyRevision(core, &handle, 2, worker), 1);
    EXPECT_EQ(log.size(), 0u);

    // Without this operation there is no revision to report, so the call fails and takes no
    // messages. Both slots stay null.
    crypto->create_local_key_revision = nullptr;
    void *latest = nullptr;
    void *all = nullptr;
    EXPECT_EQ(table().createLocalKeyRevision(core, nullptr, &latest, &all, 1, nullptr, worker), 0);
    EXPECT_TRUE(log.contains("Trust plugins create_local_key_revision function is not set"));
    EXPECT_EQ(latest, nullptr);
    EXPECT_EQ(all, nullptr);

    crypto->retransform_outgoing_serialized_data_from_durable_writer_history = nullptr;
    // This operation has no harmless default either: without it there would be no output for the
    // core to send, so the call fails.
    EXPECT_EQ(table().retransformOutgoingSerializedDataFromDurableWriterHistory(core, nullptr, nullptr, nullptr,
                                                                                nullptr, 0, worker),
              0);
    EXPECT_TRUE(log.contains("retransform_outgoing_serialized_data_from_durable_writer_history function is not set."));
    // This one belongs to the authentication plug-in, not to the interceptor that crypto points
    // to.
    participant->trust_plugins.suite->authentication.set_remote_credential_token = nullptr;
    EXPECT_EQ(table().setRemoteIdentityCredentialToken(core, nullptr, nullptr, worker), 0);
    EXPECT_TRUE(log.contains("Trust plugins set_remote_credential_token function is not set"));
}

TEST_F(CryptoForwarders, DataPathValuesPassThroughWithTheirConversions) {
    char plain[] = "payload";
    // The length includes the terminating zero: 8 bytes for this text, so the recording operation
    // is expected to report 9.
    const REDABuffer in{static_cast<int32_t>(sizeof plain), plain};
    char room[32];
    REDABuffer out{static_cast<int32_t>(sizeof room), room};
    int writerCrypto = 0;
    ASSERT_EQ(table().transformOutgoingSerializedData(core, &out, &in, 4, &writerCrypto, worker), 1);
    EXPECT_EQ(seen.first, &in);
    EXPECT_EQ(seen.second, &writerCrypto);
    EXPECT_EQ(seen.number, 4);
    EXPECT_EQ(out.length, in.length + 1);

    // The low byte of 0x100 is zero, so simply narrowing the value to a one-byte boolean would
    // give FALSE.
    ASSERT_EQ(table().transformOutgoingRtpsMessage(core, &out, &in, 5, nullptr, nullptr, 0x100, worker), 1);
    EXPECT_EQ(seen.number, 5);
    EXPECT_EQ(seen.flag, DDS_BOOLEAN_TRUE) << "any non-zero value is TRUE";

    // A marker that is not null and not dereferenced. Only a call that really passed on a null
    // sequence can replace it.
    seen.tokens = reinterpret_cast<const DDS_DataHolderSeq *>(&seen);
    ASSERT_EQ(table().retransformOutgoingSerializedDataFromDurableWriterHistory(core, &out, &in, &writerCrypto, nullptr,
                                                                                0, worker),
              1);
    EXPECT_EQ(seen.tokens, nullptr) << "no message, no token sequence";
    // The flag was TRUE after the previous call, so this shows that a zero is converted as well.
    EXPECT_EQ(seen.flag, DDS_BOOLEAN_FALSE);

    // The operation still sets the output length before it refuses, so callers have to go by the
    // result and not by the buffer.
    FakeTrustSuite::failing = "transform_outgoing_serialized_data";
    qolvtest::LogCapture log;
    EXPECT_EQ(table().transformOutgoingSerializedData(core, &out, &in, 0, &writerCrypto, worker), 0);
    EXPECT_TRUE(log.contains("Outgoing serialized data. Plugin message: told to fail"));
}

TEST_F(CryptoForwarders, TheTransportChoosesThePreSharedSecretUnlessTheFlagIsSet) {
    char bytes[] = "rtps";
    const REDABuffer in{4, bytes};
    REDABuffer out{4, bytes};
    // FALSE selects the pair of pre-shared operations and TRUE the plain pair. Both directions
    // follow the same flag.
    const struct {
        DDS_Boolean flag;
        const char *outgoing;
        const char *incoming;
    } cases[] = {
        {DDS_BOOLEAN_FALSE, "transform_outgoing_rtps_message_with_preshared_secret",
         "transform_incoming_rtps_message_with_preshared_secret"},
        {DDS_BOOLEAN_TRUE, "transform_outgoing_rtps_message", "transform_incoming_rtps_message"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.outgoing);
        FakeTrustSuite::calls.clear();
        participant->trust_plugins.rtps_psk_enabled = c.flag;
        // A marker that the pre-shared operation overwrites with its null local handle and the
        // plain one leaves alone.
        seen.first = &seen;
        ASSERT_EQ(transport().transformOutgoingMessage(participant, &out, &in, 3), 1);
        ASSERT_EQ(transport().transformIncomingMessage(participant, &out, &in), 1);
        EXPECT_EQ(FakeTrustSuite::callsTo(c.outgoing), 1);
        EXPECT_EQ(FakeTrustSuite::callsTo(c.incoming), 1);
        // Just the two chosen operations ran, so the other pair was not tried first or as a
        // fallback.
        EXPECT_EQ(FakeTrustSuite::totalCalls(), 2);
        EXPECT_EQ(seen.number, 3);
        // The transport's call has no such argument: the forwarder itself marks the message as the
        // last one.
        EXPECT_EQ(seen.flag, DDS_BOOLEAN_TRUE);
    }
    EXPECT_EQ(seen.first, &seen) << "the plain transformation was called";
    // Switches back to the pre-shared pair, after which the marker has to be gone.
    participant->trust_plugins.rtps_psk_enabled = DDS_BOOLEAN_FALSE;
    ASSERT_EQ(transport().transformOutgoingMessage(participant, &out, &in, 0), 1);
    EXPECT_EQ(seen.first, nullptr) << "no participant crypto handles with the pre-shared secret";
    EXPECT_EQ(seen.second, nullptr);

    FakeTrustSuite::failing = "transform_incoming_rtps_message_with_preshared_secret";
    qolvtest::LogCapture log;
    EXPECT_EQ(transport().transformIncomingMessage(participant, &out, &in), 0);
    EXPECT_TRUE(log.contains("Incoming RTPS message with preshared secret. Plugin message: told to fail"));
}

TEST_F(CryptoForwarders, TheTransportSizeWithoutItsOperationAddsTheParticipantsOverhead) {
    // With the second entry at 0 the first one counts: 1000 + 80 = 1080.
    participant->trust_plugins.local.overheads[1] = 80;
    participant->trust_plugins.local.overheads[2] = 0;
    EXPECT_EQ(transport().getTransformedOutgoingMessageSize(participant, 1000), 1080);
    // Now the result is 1000 + 96 = 1096. The two overheads are not added together, which would
    // give 1176.
    participant->trust_plugins.local.overheads[2] = 96;
    EXPECT_EQ(transport().getTransformedOutgoingMessageSize(participant, 1000), 1096);
}

// Works without the fixture, because a participant created normally has globals and therefore a
// worker.
TEST(TransportTrustForwarder, WithoutAWorkerNothingIsCalled) {
    FakeTrustSuite::reset();
    // Both pre-shared operations are present, so a missing operation cannot be the reason that
    // nothing is called.
    static DDS_TrustPluginSuite suite = sectest::completeSuite();
    suite.interceptor.transform_outgoing_rtps_message_with_preshared_secret = outgoingPsk;
    suite.interceptor.transform_incoming_rtps_message_with_preshared_secret = incomingPsk;
    // Raw storage, zeroed by hand, stands in for a participant. No constructor runs, so it is
    // released with the matching operator delete and no destructor. The zeroed flag also selects
    // the pre-shared pair installed above.
    auto *record = static_cast<DDS_DomainParticipant *>(::operator new(sizeof(DDS_DomainParticipant)));
    std::memset(static_cast<void *>(record), 0, sizeof(DDS_DomainParticipant));
    record->trust_plugins.suite = &suite;
    char bytes[] = "rtps";
    const REDABuffer in{4, bytes};
    REDABuffer out{4, bytes};
    // A participant record without globals has no worker for any thread.
    const int outgoing = transport().transformOutgoingMessage(record, &out, &in, 0);
    // Without a worker each direction returns 0 before it reaches the plug-in, so an unprotected
    // message is not reported as handled.
    const int incoming = transport().transformIncomingMessage(record, &out, &in);
    EXPECT_EQ(outgoing, 0);
    EXPECT_EQ(incoming, 0);
    EXPECT_EQ(FakeTrustSuite::totalCalls(), 0);
    ::operator delete(record);
}

TEST(SampleHash, ValidityIsTheLowestBitOfTheFlags) {
    // 0xFE has each bit set except the lowest and is not valid, while 0x03 is valid despite its
    // extra bit. Only bit 0 decides.
    const struct {
        DDS_Octet flags;
        DDS_Boolean valid;
    } cases[] = {
        {0x00, DDS_BOOLEAN_FALSE}, {0x01, DDS_BOOLEAN_TRUE}, {0xFE, DDS_BOOLEAN_FALSE}, {0x03, DDS_BOOLEAN_TRUE}};
    for (const auto &c : cases) {
        DDS_SampleHash hash{};
        // The value and the kind are filled with ones in each row, so a check that looked at them
        // in place of the flags would give the wrong answer in the rows that expect FALSE.
        std::memset(hash.value, 0xFF, sizeof hash.value);
        hash.kind = 0xFF;
        hash.flags = c.flags;
        EXPECT_EQ(DDS_SampleHash_is_valid(&hash), c.valid) << int(c.flags);
    }
    // A null hash is accepted and counts as not valid.
    EXPECT_EQ(DDS_SampleHash_is_valid(nullptr), DDS_BOOLEAN_FALSE);
}

}  // namespace
