// The forwarders through which the core reaches a secure participant's
// plug-ins: release without plug-ins, the security log, the security
// marks they leave as they found them, subject names, the authentication
// request by the peer's make, and the cases where a forwarder must not
// trust what it was not given (no channel sample, no verifying
// operation, a handle still held).
#include <gtest/gtest.h>

#include <string>

#include "dds_c/dds_c.h"
#include "domain/domain_participant_impl.h"
#include "fake_trust_suite.h"
#include "participant_forwarder.h"
#include "qolvcore/osapi_thread.h"
#include "qolvcore/reda_pool.h"
#include "qolvcore/result.h"
#include "security/trust_plugins_channel.h"
#include "security/trust_plugins_forwarder.h"
#include "test_support.h"

namespace {

using sectest::FakeTrustSuite;

using sectest::table;

// What the scripted authentication operations answer.
struct Script {
    // The answer validateRemote gives. The default asks this side to begin the handshake, so a
    // forwarder that was handed a message goes on to begin_handshake_request.
    DDS_Long validation = DDS_TRUST_VALIDATION_PENDING_HANDSHAKE_REQUEST;
    // Class id of the local request token as validate_remote_identity saw it, kept as a copy so
    // that it can be compared after the forwarder has returned.
    std::string seenRequestClass;
    // While true, the log operation refuses each line; logMessage is then the only detail it
    // passes back, and null stands for a refusal without a reason.
    bool logFails = false;
    const char *logMessage = nullptr;
    // Exception code that noSubject hands back along with its null handle.
    DDS_Long subjectCode = 0;
    int handshakes = 0;
} script;

// Only the addresses of these two serve, as opaque handles. The int values are never read, so a
// test can recognise a handle by comparing pointers.
int fakeHandshake = 0;
int fakeIdentity = 0;

// Gives out a remote identity handle whatever the scripted answer is, and records what the
// forwarder offered as the local request token.
DDS_Long validateRemote(DDS_TrustAuthenticationPlugin *, DDS_TrustHandle *remote, DDS_DataHolder *local,
                        const DDS_DataHolder *, DDS_TrustHandle, const DDS_DataHolder *, const DDS_GUID_t *,
                        DDS_TrustPluginException *) {
    ++FakeTrustSuite::calls["validate_remote_identity"];
    // A std::string must not be built from a null pointer, so a missing class id is recorded as
    // "(null)". That also keeps it apart from an empty class id, which the peer test expects for a
    // nil token.
    script.seenRequestClass = local->class_id != nullptr ? local->class_id : "(null)";
    *remote = &fakeIdentity;
    return script.validation;
}

// Answers with a code other than the default of script.validation, so a test can tell that the
// forwarder's result came from here and not from validateRemote.
DDS_Long beginRequest(DDS_TrustAuthenticationPlugin *, DDS_TrustHandle *handshake, DDS_DataHolder *, DDS_TrustHandle,
                      DDS_TrustHandle, const DDS_OctetSeq *, DDS_TrustPluginException *) {
    ++FakeTrustSuite::calls["begin_handshake_request"];
    *handshake = &fakeHandshake;
    return DDS_TRUST_VALIDATION_PENDING_HANDSHAKE_MESSAGE;
}

// Writes the same handle on each call without looking at what the slot held before. Giving back an
// earlier handle is therefore left to the forwarder, and return_handshake_handle counts it.
DDS_Long beginReply(DDS_TrustAuthenticationPlugin *, DDS_TrustHandle *handshake, DDS_DataHolder *,
                    const DDS_DataHolder *, DDS_TrustHandle, DDS_TrustHandle, const DDS_OctetSeq *,
                    DDS_TrustPluginException *) {
    ++FakeTrustSuite::calls["begin_handshake_reply"];
    *handshake = &fakeHandshake;
    return DDS_TRUST_VALIDATION_PENDING_HANDSHAKE_MESSAGE;
}

DDS_Boolean returnHandshake(DDS_TrustAuthenticationPlugin *, DDS_TrustHandle, DDS_TrustPluginException *) {
    ++FakeTrustSuite::calls["return_handshake_handle"];
    return DDS_BOOLEAN_TRUE;
}

// Fills in only the message of the exception, and only on refusal. In several tests a local
// LogCapture named log hides this function; SetUp refers to the function itself.
DDS_Boolean log(DDS_TrustLoggingPlugin *, DDS_Long, const char *, const char *, DDS_TrustPluginException *ex) {
    if (!script.logFails) return DDS_BOOLEAN_TRUE;
    ex->message = script.logMessage;
    return DDS_BOOLEAN_FALSE;
}

// Never finds a subject. The forwarder can tell the reasons apart only by the code in the
// exception, since the handle is null each time.
DDS_TrustHandle noSubject(DDS_TrustAuthenticationPlugin *, DDS_TrustHandle, DDS_TrustPluginException *ex) {
    ex->code = script.subjectCode;
    return nullptr;
}

// Reports success without writing to the name buffer or its size, so tests may check the result
// and the call count but not the text.
DDS_Long subjectText(DDS_TrustAuthenticationPlugin *, char *, DDS_UnsignedLong *, DDS_TrustHandle,
                     DDS_TrustPluginException *) {
    ++FakeTrustSuite::calls["get_subject_name_string_from_subject_name_handle"];
    return DDS_TRUST_SUBJECT_NAME_OK;
}

// Refuses and leaves the token untouched; unlike most operations here it keeps no count.
DDS_Boolean noPeerCredential(DDS_TrustAuthenticationPlugin *, DDS_DataHolder *, DDS_TrustHandle,
                             DDS_TrustPluginException *) {
    return DDS_BOOLEAN_FALSE;
}

// Refuses and leaves the secret's slot as it was, so a caller that started with null still has
// null afterwards. The count shows whether a forwarder got this far.
DDS_Boolean noSharedSecret(DDS_TrustAuthenticationPlugin *, DDS_TrustHandle *, DDS_TrustHandle, void *, DDS_TrustHandle,
                           DDS_TrustPluginException *) {
    ++FakeTrustSuite::calls["get_shared_secret"];
    return DDS_BOOLEAN_FALSE;
}

// Gives each test one secure participant whose plug-ins are the scripted operations above,
// together with the core objects that the forwarder table takes as arguments.
class Forwarders : public ::testing::Test {
protected:
    // The script and the edit hook have to be in place before the participant is created, because
    // creation is what builds the suite and takes the operations from it.
    void SetUp() override {
        FakeTrustSuite::reset();
        // The script is a global and would otherwise carry one test's settings into the next.
        script = Script{};
        FakeTrustSuite::edit = [](DDS_TrustPluginSuite &s) {
            s.logging.log = log;
            s.authentication.validate_remote_identity = validateRemote;
            s.authentication.begin_handshake_request = beginRequest;
            s.authentication.begin_handshake_reply = beginReply;
            s.authentication.return_handshake_handle = returnHandshake;
            // The suite is accepted without this entry: the participant below is still created.
            s.authentication.set_remote_participant_info = nullptr;
            s.authentication.get_subject_name_handle_from_identity_handle = noSubject;
            s.authentication.get_subject_name_string_from_subject_name_handle = subjectText;
            // Both verifying operations are left out for the whole fixture. The test on empty
            // states and signatures depends on this, and the suite still loads without them.
            s.authentication.verify_remote_participant_trusted_state = nullptr;
            s.authentication.verify_private_signature = nullptr;
            s.authentication.get_authenticated_peer_credential_token = noPeerCredential;
            s.authentication.get_shared_secret = noSharedSecret;
        };
        factory = DDS_DomainParticipantFactory_get_instance();
        DDS_DomainParticipantQos qos;
        ASSERT_EQ(DDS_DomainParticipantQos_initialize(&qos), DDS_RETCODE_OK);
        // The value is the prefix under which the suite's other properties are looked up, which is
        // why the next property's name begins with it.
        ASSERT_EQ(DDS_PropertyQosPolicyHelper_assert_property(&qos.property, "com.zuv.serv.load_plugin",
                                                              "com.zuv.serv.test", DDS_BOOLEAN_FALSE),
                  DDS_RETCODE_OK);
        ASSERT_EQ(
            DDS_PropertyQosPolicyHelper_assert_property(&qos.property, "com.zuv.serv.test.create_function_ptr",
                                                        FakeTrustSuite::createAddress().c_str(), DDS_BOOLEAN_FALSE),
            DDS_RETCODE_OK);
        participant =
            DDS_DomainParticipantFactory_create_participant_disabled(factory, 7, &qos, nullptr, DDS_STATUS_MASK_NONE);
        // Finalized before the assertion, since a failing ASSERT leaves SetUp at once and would
        // skip it.
        DDS_DomainParticipantQos_finalize(&qos);
        ASSERT_NE(participant, nullptr);
        core = DDS_DomainParticipant_get_presentation_participantI(participant);
        channel = DDS_DomainParticipant_getTrustPluginsChannel(participant);
        worker = DDS_DomainParticipantGlobals_get_worker_per_threadI(participant->globals);
        // Creating the participant already calls plug-in operations. Clearing the counts last lets
        // each test compare with exact numbers of its own calls.
        FakeTrustSuite::calls.clear();
    }
    // The participant goes before the factory, and the fake suite is reset last because deleting a
    // participant still calls into its plug-ins.
    void TearDown() override {
        // Still null if SetUp stopped at an assertion; the factory is finalized in either case.
        if (participant != nullptr) {
            EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, participant), DDS_RETCODE_OK);
        }
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
        FakeTrustSuite::reset();
    }

    // Slot 6 for a peer of the given make; the request sample stays in
    // *request.
    int32_t preAuthenticate(const PRESTrustedParticipantInfo &info, void **request, void **handshake,
                            DDS_ParticipantGenericMessage *handshakeMessage) {
        // The remote identity handle is received here and dropped. It is only the address of
        // fakeIdentity, so there is nothing to release.
        void *remoteIdentity = nullptr;
        DDS_DataHolder identityToken{};
        // The leading word, 1, turns up again as a byte of the destination key in the request for
        // an older peer.
        const PRESGuid remote{1, 2, 3, 0x1c1};
        return table().getPreAuthenticatedRemoteParticipantSecurityState(
            core, &remoteIdentity, handshake, request, handshakeMessage, nullptr,
            participant->trust_plugins.local.identity, &identityToken, &remote, nullptr, &info, worker);
    }

    DDS_DomainParticipantFactory *factory = nullptr;
    DDS_DomainParticipant *participant = nullptr;
    // Borrowed from the participant, like the channel: neither is released here, and neither may
    // be used after TearDown has deleted the participant.
    PRESParticipant *core = nullptr;
    DDS_DomainParticipantTrustPluginsChannel *channel = nullptr;
    REDAWorker *worker = nullptr;
};

// A second participant, created with default QoS, has no plug-ins. Its release forwarders have
// nothing to do and must report success, or cleaning up a participant without security would look
// like a failure.
TEST_F(Forwarders, ReleasesWithoutPluginsSucceedAndCallNothing) {
    DDS_DomainParticipant *plain = DDS_DomainParticipantFactory_create_participant_disabled(
        factory, 7, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(plain, nullptr);
    PRESParticipant *plainCore = DDS_DomainParticipant_get_presentation_participantI(plain);
    // A stack variable stands in for each handle and token, as no plug-in exists that could own
    // one.
    int handle = 0;
    EXPECT_EQ(table().returnIdentityHandle(plainCore, &handle, nullptr), 1);
    EXPECT_EQ(table().returnIdentityToken(plainCore, &handle, nullptr), 1);
    EXPECT_EQ(table().returnPermissionsHandle(plainCore, &handle, nullptr), 1);
    EXPECT_EQ(table().returnPermissionsToken(plainCore, &handle, nullptr), 1);
    EXPECT_EQ(table().unregisterParticipant(plainCore, &handle, nullptr), 1);
    // Even without a participant there is nothing to release, so the answer is success again.
    EXPECT_EQ(table().returnIdentityHandle(nullptr, &handle, nullptr), 1);
    // The fixture's secure participant exists at the same time, so this also shows that no release
    // strayed to its plug-ins.
    EXPECT_EQ(FakeTrustSuite::totalCalls(), 0);
    // Has to be gone before TearDown finalizes the factory.
    EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, plain), DDS_RETCODE_OK);
}

// The forwarder returns 0 for a refusal either way. What differs is the core's own log: silent
// while the plug-in gives no message, one quoted message otherwise.
TEST_F(Forwarders, ARefusedLogLineIsReportedOnlyWithThePluginsMessage) {
    script.logFails = true;
    {
        // The inner scope ends this capture before the second one starts, so the two refusals are
        // judged separately.
        qolvtest::LogCapture log;
        EXPECT_EQ(table().log(core, 2, "text", "category", nullptr, worker), 0);
        EXPECT_EQ(log.size(), 0u);
    }
    script.logMessage = "disk full";
    qolvtest::LogCapture log;
    EXPECT_EQ(table().log(core, 2, "text", "category", nullptr, worker), 0);
    EXPECT_TRUE(log.contains("Security plugin returned error message: \"disk full\"."));
    script.logFails = false;
    EXPECT_EQ(table().log(core, 2, "text", "category", nullptr, worker), 1);
}

// A forwarder that marks the thread's activity context as security work has to undo the mark on
// each way out. The calls here take one successful path and three failing ones, and the context is
// compared once at the end.
TEST_F(Forwarders, MarkingForwardersLeaveTheActivityAsTheyFoundIt) {
    // Mask and depth are both saved: a missing pop would show in the depth, a category left
    // switched on would show in the mask.
    const uint32_t categories = ZUVOsapiActivityContext_getCategoryMask();
    const unsigned int depth = ZUVOsapiActivityContext_getDepth();
    uint8_t attributes[4] = {};
    EXPECT_EQ(table().getTopicAttributes(core, attributes, nullptr, "Open", worker), 1);
    // Without a topic name the forwarder refuses.
    EXPECT_EQ(table().getTopicAttributes(core, attributes, nullptr, nullptr, worker), 0);
    void *handshake = nullptr;
    DDS_ParticipantGenericMessage in;
    // Initialized but given no data holders, so it carries no handshake token, and the reply below
    // has no outgoing message either. Both handshake calls must therefore fail.
    ASSERT_TRUE(DDS_ParticipantGenericMessage_initialize(&in));
    EXPECT_EQ(table().beginHandshakeReply(core, &handshake, nullptr, &in, nullptr, nullptr, nullptr, nullptr, worker),
              DDS_TRUST_VALIDATION_FAILED);
    EXPECT_EQ(table().processHandshake(core, nullptr, &in, nullptr, nullptr, worker), DDS_TRUST_VALIDATION_FAILED);
    DDS_ParticipantGenericMessage_finalize(&in);
    EXPECT_EQ(ZUVOsapiActivityContext_getCategoryMask(), categories);
    EXPECT_EQ(ZUVOsapiActivityContext_getDepth(), depth);
}

// For a peer whose identity has no subject yet the forwarder returns a result of its own, writes
// nothing to the log and never asks for the text.
TEST_F(Forwarders, AnIdentityWithoutSubjectIsNotYetAuthenticatedAndSilent) {
    script.subjectCode = DDS_TRUST_PLUGIN_EXCEPTION_CODE_NO_SUBJECT;
    char name[64];
    // Passed by address with the buffer, so it needs a variable of its own.
    uint32_t size = sizeof name;
    qolvtest::LogCapture log;
    EXPECT_EQ(table().getSubjectNameString(core, name, &size, &fakeIdentity, worker), 0x20d1018);
    EXPECT_EQ(log.size(), 0u);
    EXPECT_EQ(FakeTrustSuite::callsTo("get_subject_name_string_from_subject_name_handle"), 0);
    // Another code goes on to the text operation with no handle.
    script.subjectCode = 0;
    // The OK comes from subjectText, which is reached although noSubject returned a null handle:
    // only the no-subject code stops the forwarder.
    EXPECT_EQ(table().getSubjectNameString(core, name, &size, &fakeIdentity, worker), ZUV_RESULT_OK);
}

TEST_F(Forwarders, OlderPeersOfThisMakeGetTheOlderAuthenticationRequest) {
    const struct {
        PRESTrustedParticipantInfo info;
        DDS_Long kind;
        // Class id of the request message, compared only where the request is kept.
        const char *classId;
        // Class id of the token that validate_remote_identity is given. Empty marks a nil token.
        const char *tokenClass;
    } cases[] = {
        {{{1, 1}, {5, 3, 0, 0}}, 2, "com.zuv.sec.auth.request", "com.zuv.sec.use_530_auth_request"},
        {{{1, 1}, {5, 4, 0, 0}}, 6, "dds.sec.auth_request", ""},
        {{{1, 16}, {5, 3, 0, 0}}, 6, "dds.sec.auth_request", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        // Says that the peer begins, so the forwarder stops after validation and needs no
        // handshake message; null is passed for it.
        script.validation = DDS_TRUST_VALIDATION_PENDING_HANDSHAKE_MESSAGE;
        void *request = nullptr;
        void *handshake = nullptr;
        EXPECT_EQ(preAuthenticate(c.info, &request, &handshake, nullptr),
                  DDS_TRUST_VALIDATION_PENDING_HANDSHAKE_MESSAGE);
        // An empty string matches only a token whose class id is set but empty, since a null one
        // would have been recorded as "(null)".
        EXPECT_EQ(script.seenRequestClass, c.tokenClass);
        if (c.kind == 2) {
            // The token keeps its class id: the request is kept.
            ASSERT_NE(request, nullptr);
            auto *m = static_cast<DDS_ParticipantGenericMessage *>(request);
            EXPECT_STREQ(m->message_class_id, c.classId);
            // The key holds the GUID's words with the high byte first: the leading word 1 becomes
            // the bytes 0, 0, 0, 1, so index 3 holds the 1.
            EXPECT_EQ(m->destination_participant_key.value[3], 1);
            // A kept request belongs to the caller and goes back to the channel under the kind it
            // was made for.
            DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_return_sample(c.kind, channel, m,
                                                                                       DDS_BOOLEAN_FALSE, worker);
        } else {
            EXPECT_EQ(request, nullptr) << "a nil token's request is not kept";
        }
    }
}

// With the default script the peer's validation asks for a request, so one forwarder call runs two
// operations: validate_remote_identity, then begin_handshake_request on the message passed in.
TEST_F(Forwarders, ThisSideBeginsTheHandshakeWhenAsked) {
    DDS_ParticipantGenericMessage *message = DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_get_sampleI(
        channel, DDS_TRUST_MESSAGE_KIND_AUTH, worker);
    ASSERT_NE(message, nullptr);
    void *request = nullptr;
    void *handshake = nullptr;
    // The result is the answer of beginRequest, as validateRemote returned the other code. Make
    // {1, 16} gets a nil request token, so no request sample is left to return.
    EXPECT_EQ(preAuthenticate({{1, 16}, {1, 0, 0, 0}}, &request, &handshake, message),
              DDS_TRUST_VALIDATION_PENDING_HANDSHAKE_MESSAGE);
    EXPECT_EQ(handshake, &fakeHandshake);
    // The scripted operation does not touch the message, so the class id and the single data
    // holder below were put there by the forwarder.
    EXPECT_STREQ(message->message_class_id, "dds.sec.auth");
    EXPECT_EQ(DDS_DataHolderSeq_get_length(&message->message_data), 1);
    EXPECT_EQ(FakeTrustSuite::callsTo("begin_handshake_request"), 1);
    DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_return_sample(1, channel, message, DDS_BOOLEAN_FALSE,
                                                                               worker);
}

// Both forwarders that need a message from the channel must fail cleanly when it has none: no
// sample handed out, and no remote identity validated that somebody would then have to release.
TEST_F(Forwarders, WithoutAChannelSampleNothingIsFilled) {
    // A channel that has no message to give.
    void *pool = channel->generic_message_pool;
    // With these limits the pool itself can be created but has no buffer to give.
    const REDAFastBufferPoolGrowthProperty none = {0, 0, -1};
    REDAFastBufferPool *empty = REDAFastBufferPool_new(sizeof(DDS_ParticipantGenericMessage), 8, &none);
    ASSERT_NE(empty, nullptr);
    // Swapped in only once the empty pool is known to exist, so a failed assertion leaves the
    // channel with its own.
    channel->generic_message_pool = empty;

    void *request = nullptr;
    void *handshake = nullptr;
    EXPECT_EQ(preAuthenticate({{1, 16}, {1, 0, 0, 0}}, &request, &handshake, nullptr), DDS_TRUST_VALIDATION_FAILED);
    EXPECT_EQ(request, nullptr);
    // The sample is fetched before the plug-in is asked, so the failure comes before any remote
    // handle exists.
    EXPECT_EQ(FakeTrustSuite::callsTo("validate_remote_identity"), 0);

    // Set before the local state is copied below, so the participant's record and the copy passed
    // to the forwarder agree on this bit.
    participant->trust_plugins.local.state.attributes_mask |= 0x1u;
    void *permissions = nullptr;
    // The secret and the remote crypto handle start out filled here, unlike in the later tests of
    // this forwarder, where both start as null.
    void *secret = &fakeHandshake;
    void *remoteCrypto = &fakeIdentity;
    void *tokens = nullptr;
    DDS_LocalParticipantTrustState state = participant->trust_plugins.local.state;
    state.is_access_protected = 0;
    const PRESGuid remote{1, 2, 3, 0x1c1};
    EXPECT_EQ(table().getAuthenticatedRemoteParticipantSecurityState(
                  core, &permissions, &secret, &remoteCrypto, &tokens, &fakeHandshake, &fakeIdentity, nullptr, nullptr,
                  nullptr, nullptr, &state, nullptr, &remote, worker),
              0);
    EXPECT_EQ(tokens, nullptr);

    // The channel needs its own pool back before the participant is deleted in TearDown, and the
    // empty one may be deleted only when the channel no longer points to it.
    channel->generic_message_pool = pool;
    REDAFastBufferPool_delete(empty);
}

// The handshake variable is carried from one round to the next. In round 0 it is null and nothing
// is returned; in round 1 it holds the first handle, which must be given back before the new one
// replaces it. That makes two replies and one return.
TEST_F(Forwarders, ARepeatedReplyGivesBackTheHandleItsSlotStillHolds) {
    DDS_ParticipantGenericMessage *in = DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_get_sampleI(
        channel, DDS_TRUST_MESSAGE_KIND_AUTH, worker);
    DDS_ParticipantGenericMessage *out = DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_get_sampleI(
        channel, DDS_TRUST_MESSAGE_KIND_AUTH, worker);
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    // The reply reads the peer's token from the incoming message, so it needs one data holder.
    ASSERT_TRUE(DDS_DataHolderSeq_set_length(&in->message_data, 1));
    const PRESGuid remote{1, 2, 3, 0x1c1};
    void *handshake = nullptr;
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(table().beginHandshakeReply(core, &handshake, out, in, nullptr, nullptr, &remote, nullptr, worker),
                  DDS_TRUST_VALIDATION_PENDING_HANDSHAKE_MESSAGE);
    }
    EXPECT_EQ(FakeTrustSuite::callsTo("begin_handshake_reply"), 2);
    EXPECT_EQ(FakeTrustSuite::callsTo("return_handshake_handle"), 1) << "the first handle went back before the second";
    DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_return_sample(1, channel, in, DDS_BOOLEAN_FALSE,
                                                                               worker);
    DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_return_sample(1, channel, out, DDS_BOOLEAN_FALSE,
                                                                               worker);
}

// Without a verifying operation a forwarder cannot check anything, so it may accept only what
// claims nothing. Passing a non-empty value would mean treating unverified data as verified.
TEST_F(Forwarders, WithoutAVerifierOnlyEmptyStatesAndSignaturesPass) {
    const uint32_t empty = 0;
    // The first word is the length in bytes: 4 for the one word that follows, and 0 on its own for
    // an empty value.
    const uint32_t signedValue[2] = {4, 0xdeadbeef};
    // The table takes a pointer to non-const, hence the cast on a constant.
    EXPECT_EQ(
        table().verifyRemoteParticipantTrustedState(core, nullptr, const_cast<uint32_t *>(&empty), nullptr, worker), 1);
    EXPECT_EQ(table().verifyPrivateSignature(core, &empty, nullptr, nullptr, worker), 1);
    qolvtest::LogCapture log;
    EXPECT_EQ(table().verifyRemoteParticipantTrustedState(core, nullptr, const_cast<uint32_t *>(signedValue), nullptr,
                                                          worker),
              0);
    EXPECT_EQ(table().verifyPrivateSignature(core, signedValue, nullptr, nullptr, worker), 0);
    // Each refusal names what could not be verified, so the two messages are told apart.
    EXPECT_TRUE(log.contains("Remote DP trusted state."));
    EXPECT_TRUE(log.contains("Signature."));
}

// The local state holds the rules a remote participant is judged by. Both forwarders must refuse
// when it is null, and the second must do so before it asks for a shared secret.
TEST_F(Forwarders, WithoutALocalStateARemoteParticipantIsRefused) {
    const PRESGuid remote{1, 2, 3, 0x1c1};
    qolvtest::LogCapture log;
    EXPECT_EQ(table().checkUpdatedRemoteParticipantAccess(core, nullptr, &remote, nullptr, nullptr, worker), 0);
    void *permissions = nullptr;
    void *secret = nullptr;
    void *remoteCrypto = nullptr;
    void *tokens = nullptr;
    EXPECT_EQ(table().getAuthenticatedRemoteParticipantSecurityState(
                  core, &permissions, &secret, &remoteCrypto, &tokens, &fakeHandshake, &fakeIdentity, nullptr, nullptr,
                  nullptr, nullptr, nullptr, nullptr, &remote, worker),
              0);
    EXPECT_EQ(tokens, nullptr);
    EXPECT_EQ(FakeTrustSuite::callsTo("get_shared_secret"), 0);
    // The GUID's first three words are printed with eight hex digits each; the fourth, 0x1c1, is
    // not part of the text.
    EXPECT_TRUE(log.contains("Invalid remote DP (GUID: 0x00000001,0x00000002,0x00000003) configuration."));
}

// The permission exists both in the state passed to the forwarder and in the participant's record.
// Each row sets the two against each other, so the result shows which one counts: state 1 with
// record false gives 1, state 0 with record true gives 0.
TEST_F(Forwarders, TheLocalStateSaysWhetherUnauthenticatedParticipantsMayGoOnWithoutASharedSecret) {
    const struct {
        DDS_Long stateAllows;
        DDS_Boolean recordAllows;
        int expected;
    } cases[] = {
        {1, DDS_BOOLEAN_FALSE, 1},
        {0, DDS_BOOLEAN_TRUE, 0},
    };
    const PRESGuid remote{1, 2, 3, 0x1c1};
    for (const auto &c : cases) {
        // A copy, so the changes below do not alter the participant's own state.
        DDS_LocalParticipantTrustState state = participant->trust_plugins.local.state;
        state.is_access_protected = 0;
        state.allow_unauthenticated_participants = c.stateAllows;
        participant->trust_plugins.allow_unauthenticated_participants = c.recordAllows;
        void *permissions = nullptr;
        // Starts as null and stays so, because the scripted get_shared_secret refuses.
        void *secret = nullptr;
        void *remoteCrypto = nullptr;
        void *tokens = nullptr;
        EXPECT_EQ(table().getAuthenticatedRemoteParticipantSecurityState(
                      core, &permissions, &secret, &remoteCrypto, &tokens, &fakeHandshake, &fakeIdentity, nullptr,
                      nullptr, nullptr, nullptr, &state, nullptr, &remote, worker),
                  c.expected)
            << "local state allows: " << c.stateAllows;
        EXPECT_EQ(tokens, nullptr);
        EXPECT_EQ(remoteCrypto, nullptr) << "nothing is registered without a shared secret";
    }
    // The last row leaves the record at true, so it is put back to false before the participant is
    // deleted.
    participant->trust_plugins.allow_unauthenticated_participants = DDS_BOOLEAN_FALSE;
}

}  // namespace
