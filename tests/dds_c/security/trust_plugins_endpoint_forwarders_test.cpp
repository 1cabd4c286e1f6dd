// The forwarders that keep a secure participant's plug-ins in step with
// its endpoints: attributes asked for by object id and handed back as the
// same kind, remote access checks that ask access control only for a
// protected topic, registration and unregistration through the operation
// of the endpoint's kind, and the local identity-credential message.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dds_c/dds_c.h"
#include "domain/domain_participant_impl.h"
#include "fake_trust_suite.h"
#include "participant_forwarder.h"
#include "qolvcore/disc_builtin.h"
#include "security/trust_plugins_channel.h"
#include "security/trust_plugins_forwarder.h"
#include "test_support.h"

namespace {

using sectest::FakeTrustSuite;

using sectest::table;

// Tallies by the operation's own name, so the tests can compare how often the participant used
// each one.
void count(const std::string &name) { ++FakeTrustSuite::calls[name]; }
// Counts before it decides, so a refused call is counted as well. That is why the remote access
// test sees two calls of check_remote_datareader, one granted and one told to fail. Only the
// operation whose name equals the failing setting refuses; the others go on granting.
DDS_Boolean answer(const std::string &name, DDS_TrustPluginException *ex) {
    count(name);
    if (FakeTrustSuite::failing != name) return DDS_BOOLEAN_TRUE;
    ex->message = "told to fail";
    return DDS_BOOLEAN_FALSE;
}

// Only the addresses of these three matter: they stand in as crypto handles, and their values are
// not read. Having a separate address for readers, writers and remote endpoints lets a test see
// from the returned handle which fake produced it.
int readerCrypto = 0;
int writerCrypto = 0;
int remoteCrypto = 0;
// A copy of the id registerReader was last given, in the plug-in's byte form, so the conversion
// can be checked after the call has returned.
DDS_GUID_t registeredGuid;

// Plays a plug-in that narrows the algorithm masks. It reports 0x3 as supported, and requires 0x2
// with payload protection or 0x1 without it, so the caller can tell from the required mask whether
// the attribute arrived. The masks are written before the answer, so a refusal would leave them
// changed too.
DDS_TrustHandle registerReader(DDS_TrustInterceptorPlugin *, DDS_EndpointTrustAlgorithmInfo *algorithms,
                               DDS_TrustHandle, const DDS_PropertySeq *, const DDS_EndpointTrustAttributes *attributes,
                               const DDS_GUID_t *guid, DDS_TrustPluginException *ex) {
    registeredGuid = *guid;
    EXPECT_EQ(algorithms->supported_mask, 0xFFFFFFFFu) << "the masks start with every bit set";
    algorithms->supported_mask = 0x3;
    algorithms->required_mask = attributes->is_payload_protected ? 0x2 : 0x1;
    return answer("register_local_datareader", ex) ? &readerCrypto : nullptr;
}
// Reads none of its arguments except the exception, which is why the test can register a writer
// without an id.
DDS_TrustHandle registerWriter(DDS_TrustInterceptorPlugin *, DDS_EndpointTrustAlgorithmInfo *, DDS_TrustHandle,
                               const DDS_PropertySeq *, const DDS_EndpointTrustAttributes *, const DDS_GUID_t *,
                               DDS_TrustPluginException *ex) {
    return answer("register_local_datawriter", ex) ? &writerCrypto : nullptr;
}
// Returns the same handle as matchedWriter, so the handle cannot show which of the two ran. Tests
// have to look at the call counts for that.
DDS_TrustHandle matchedReader(DDS_TrustInterceptorPlugin *, DDS_TrustHandle, DDS_TrustHandle, DDS_TrustHandle,
                              DDS_TrustPluginException *ex) {
    return answer("register_matched_remote_datareader", ex) ? &remoteCrypto : nullptr;
}
DDS_TrustHandle matchedWriter(DDS_TrustInterceptorPlugin *, DDS_TrustHandle, DDS_TrustHandle, DDS_TrustHandle,
                              DDS_TrustPluginException *ex) {
    return answer("register_matched_remote_datawriter", ex) ? &remoteCrypto : nullptr;
}
// The releasing operations share one signature and differ only in the name they count. Taking the
// name as a template argument gives each its own plain function, which fits a function pointer in
// the suite where a capturing lambda would not.
template <const char *Name>
DDS_Boolean release(DDS_TrustInterceptorPlugin *, DDS_TrustHandle, DDS_TrustPluginException *ex) {
    return answer(Name, ex);
}
// These have to be named arrays with static storage, because a string literal cannot be a template
// argument.
constexpr char kPreReader[] = "preunregister_datareader";
constexpr char kPreWriter[] = "preunregister_datawriter";
constexpr char kUnReader[] = "unregister_datareader";
constexpr char kUnWriter[] = "unregister_datawriter";

// The expectation on the topic name is a second guard: a forwarder that asked about the open topic
// would fail here as well as in the count.
DDS_Boolean remoteReader(DDS_TrustAccessControlPlugin *, DDS_TrustHandle, DDS_Long,
                         const DDS_SubscriptionBuiltinTopicData *data, DDS_Boolean *, DDS_TrustPluginException *ex) {
    EXPECT_STREQ(data->topic_name, "Guarded");
    return answer("check_remote_datareader", ex);
}
DDS_Boolean remoteWriter(DDS_TrustAccessControlPlugin *, DDS_TrustHandle, DDS_Long,
                         const DDS_PublicationBuiltinTopicData *data, DDS_TrustPluginException *ex) {
    EXPECT_STREQ(data->topic_name, "Guarded");
    return answer("check_remote_datawriter", ex);
}

// Numbers the tokens so that a refreshed one can be told from the one before. It is not reset
// between tests, so the test that expects "credential 1" relies on no earlier call in the same
// process.
int credentials = 0;
// The string is allocated here and belongs to the token until releaseCredential frees it. The
// number goes up even when the call is told to fail.
DDS_Boolean localCredential(DDS_TrustAuthenticationPlugin *, DDS_DataHolder *token, DDS_TrustHandle,
                            DDS_TrustPluginException *ex) {
    token->class_id = DDS_String_dup(("credential " + std::to_string(++credentials)).c_str());
    return answer("get_local_credential_token", ex);
}
// Clearing the pointer after the free keeps the holder from pointing at released memory.
DDS_Boolean releaseCredential(DDS_TrustAuthenticationPlugin *, DDS_DataHolder *token, DDS_TrustPluginException *ex) {
    DDS_String_free(token->class_id);
    token->class_id = nullptr;
    return answer("return_authenticated_peer_credential_token", ex);
}

// Gives each test a secure participant whose suite has the fakes above in place of its own
// operations, together with the internal objects the forwarder table takes as arguments. Tests
// call the table directly rather than creating real endpoints.
class EndpointForwarders : public ::testing::Test {
protected:
    void SetUp() override {
        FakeTrustSuite::reset();
        FakeTrustSuite::rules["Guarded"] = {true, true, true};
        // Has to be set before the participant is created, so that the suite it receives already
        // carries these operations.
        FakeTrustSuite::edit = [](DDS_TrustPluginSuite &s) {
            s.interceptor.register_local_datareader = registerReader;
            s.interceptor.register_local_datawriter = registerWriter;
            s.interceptor.register_matched_remote_datareader = matchedReader;
            s.interceptor.register_matched_remote_datawriter = matchedWriter;
            s.interceptor.preunregister_datareader = release<kPreReader>;
            s.interceptor.preunregister_datawriter = release<kPreWriter>;
            s.interceptor.unregister_datareader = release<kUnReader>;
            s.interceptor.unregister_datawriter = release<kUnWriter>;
            s.access_control.check_remote_datareader = remoteReader;
            s.access_control.check_remote_datawriter = remoteWriter;
            s.authentication.get_local_credential_token = localCredential;
            s.authentication.return_authenticated_peer_credential_token = releaseCredential;
        };
        participant = sectest::createSecureParticipant(7);
        // A fatal failure here leaves SetUp at once, before the lines below dereference the
        // participant, and googletest then skips the test body.
        ASSERT_NE(participant, nullptr);
        core = DDS_DomainParticipant_get_presentation_participantI(participant);
        channel = DDS_DomainParticipant_getTrustPluginsChannel(participant);
        worker = DDS_DomainParticipantGlobals_get_worker_per_threadI(participant->globals);
        // Creating the participant already calls the plug-ins for its own endpoints. Without this,
        // the exact counts in the tests, above all the expected total of zero, would include those
        // calls.
        FakeTrustSuite::calls.clear();
    }
    void TearDown() override {
        // The participant goes before the factory, which cannot be finalized while it still has
        // one. The fake's state is reset last, so a failing name left by a test still applies
        // during the deletion.
        EXPECT_EQ(
            DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory_get_instance(), participant),
            DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
        FakeTrustSuite::reset();
    }

    // Asks with empty algorithm information and the participant's own permissions. It passes on
    // the forwarder's result, 1 for success and 0 for refusal. After a 1 the caller owes a
    // returnEndpointAttributes with the matching kind.
    int endpointAttributes(PRESEndpointSecurityAttributes *out, const char *topic, uint32_t objectId) {
        const DISCParticipantTrustAlgorithmInfo algorithms{};
        return table().getEndpointAttributes(core, out, &algorithms, participant->trust_plugins.local.permissions,
                                             topic, objectId, worker);
    }

    DDS_DomainParticipant *participant = nullptr;
    PRESParticipant *core = nullptr;
    DDS_DomainParticipantTrustPluginsChannel *channel = nullptr;
    REDAWorker *worker = nullptr;
};

TEST_F(EndpointForwarders, AttributesComeBackAsTheKindTheyWereAskedFor) {
    // The last byte of the object id selects the kind: 0x02 and 0xc3 are writers, 0x07 and 0xc4
    // readers. The 0xc0 bits mark built-in endpoints in RTPS and must not disturb the choice. In
    // the type column 2 means writer and 1 reader.
    const struct {
        uint32_t objectId;
        int32_t type;
        const char *asked;
        const char *given;
    } cases[] = {
        {0x00000102u, 2, "get_datawriter_sec_attributes", "return_datawriter_sec_attributes"},
        {0x00000107u, 1, "get_datareader_sec_attributes", "return_datareader_sec_attributes"},
        {0x000001c3u, 2, "get_datawriter_sec_attributes", "return_datawriter_sec_attributes"},
        {0x000001c4u, 1, "get_datareader_sec_attributes", "return_datareader_sec_attributes"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.objectId);
        FakeTrustSuite::calls.clear();
        PRESEndpointSecurityAttributes attributes{};
        ASSERT_EQ(endpointAttributes(&attributes, "Guarded", c.objectId), 1);
        // The three protection flags mirror the three true values of the "Guarded" rule in SetUp;
        // the valid flag is added to them.
        EXPECT_EQ(attributes.mask, PRES_ENDPOINT_SECURITY_VALID | PRES_ENDPOINT_SECURITY_READ_PROTECTED |
                                       PRES_ENDPOINT_SECURITY_WRITE_PROTECTED |
                                       PRES_ENDPOINT_SECURITY_PAYLOAD_PROTECTED);
        EXPECT_NE(attributes.properties, nullptr) << "the plug-in's properties are kept until handed back";
        EXPECT_EQ(FakeTrustSuite::callsTo(c.asked), 1);
        // The kind is passed by the caller and picks the return operation, so it has to agree with
        // the object id used for asking.
        EXPECT_EQ(table().returnEndpointAttributes(core, &attributes, c.type, worker), 1);
        EXPECT_EQ(FakeTrustSuite::callsTo(c.given), 1);
        EXPECT_EQ(attributes.properties, nullptr);
    }
}

TEST_F(EndpointForwarders, AnEndpointNeitherReaderNorWriterIsRefusedBeforeAnythingIsHandedOut) {
    PRESEndpointSecurityAttributes attributes{};
    qolvtest::LogCapture log;
    // 0xc1 is the RTPS entity kind of a participant. A total of zero calls shows that the id is
    // judged first, so there are no plug-in attributes left to hand back.
    EXPECT_EQ(endpointAttributes(&attributes, "Guarded", 0x000001c1u), 0);
    EXPECT_EQ(FakeTrustSuite::totalCalls(), 0);
    EXPECT_EQ(attributes.properties, nullptr);
    EXPECT_TRUE(log.contains("DR security attributes."));
}

TEST_F(EndpointForwarders, RemoteEndpointsAskAccessControlOnlyForAProtectedTopic) {
    DISCSubscriptionParameters readerParameters{};
    DISCPublicationParameters writerParameters{};
    char open[] = "Open";
    char guarded[] = "Guarded";
    char type[] = "T";
    readerParameters.typeName = type;
    writerParameters.typeName = type;
    readerParameters.reliability.kind = PRES_BEST_EFFORT_RELIABILITY_QOS;
    writerParameters.reliability.kind = PRES_RELIABLE_RELIABILITY_QOS;
    // Both records only point at the parameters, so changing topicName further down changes what
    // the same record describes in the next call.
    const DISCSubscriptionDiscoveryData reader{{1, 2, 3, 0x1c1}, {1, 2, 3, 0x107}, &readerParameters};
    const DISCPublicationDiscoveryData writer{{1, 2, 3, 0x1c1}, {1, 2, 3, 0x102}, &writerParameters};
    int permissions = 0;

    readerParameters.topicName = open;
    writerParameters.topicName = open;
    // For the open topic the result is still 1: an endpoint that access control is not asked about
    // counts as allowed.
    EXPECT_EQ(table().checkRemoteDataReader(core, &permissions, &reader, worker), 1);
    EXPECT_EQ(table().checkRemoteDataWriter(core, &permissions, &writer, worker), 1);
    EXPECT_EQ(FakeTrustSuite::callsTo("check_remote_datareader") + FakeTrustSuite::callsTo("check_remote_datawriter"),
              0);

    readerParameters.topicName = guarded;
    writerParameters.topicName = guarded;
    EXPECT_EQ(table().checkRemoteDataReader(core, &permissions, &reader, worker), 1);
    EXPECT_EQ(table().checkRemoteDataWriter(core, &permissions, &writer, worker), 1);
    FakeTrustSuite::failing = "check_remote_datareader";
    qolvtest::LogCapture log;
    EXPECT_EQ(table().checkRemoteDataReader(core, &permissions, &reader, worker), 0);
    EXPECT_TRUE(log.contains("Invalid remote DR configuration. Plugin message: told to fail"));
    // One granted and one refused reader check make 2. The writer check was not repeated, so it
    // stays at 1.
    EXPECT_EQ(FakeTrustSuite::callsTo("check_remote_datareader"), 2);
    EXPECT_EQ(FakeTrustSuite::callsTo("check_remote_datawriter"), 1);
}

TEST_F(EndpointForwarders, EndpointsRegisterAndUnregisterThroughTheOperationsOfTheirKind) {
    PRESEndpointSecurityAttributes attributes{};
    attributes.mask = PRES_ENDPOINT_SECURITY_VALID | PRES_ENDPOINT_SECURITY_PAYLOAD_PROTECTED;
    // Starts with zero masks, while registerReader expects every bit set on entry. The forwarder
    // therefore has to prepare the masks itself and copy the plug-in's answer back here.
    PRESEndpointTrustAlgorithmInfo algorithms{};
    const PRESGuid readerGuid{0x01020304u, 5, 6, 0x107};
    EXPECT_EQ(table().registerLocalDataReader(core, &algorithms, nullptr, nullptr, &attributes, &readerGuid, worker),
              &readerCrypto);
    EXPECT_EQ(algorithms.supportedMask, 0x3u);
    EXPECT_EQ(algorithms.requiredMask, 0x2u) << "the plug-in saw the payload protection";
    // The id's four 32-bit words become 16 bytes, most significant byte first: 0x01020304 puts 1
    // in byte 0, and 0x107 puts 0x07 in byte 15.
    EXPECT_EQ(registeredGuid.value[0], 1);
    EXPECT_EQ(registeredGuid.value[15], 0x07);
    EXPECT_EQ(table().registerLocalDataWriter(core, &algorithms, nullptr, nullptr, &attributes, nullptr, worker),
              &writerCrypto);
    // The number is the kind of the remote endpoint, not of the local one. The reader's handle
    // goes with 2, a remote writer, and the writer's handle with 1, a remote reader.
    EXPECT_EQ(table().registerMatchedRemoteEndpoint(core, &readerCrypto, nullptr, nullptr, 2, worker), &remoteCrypto);
    EXPECT_EQ(table().registerMatchedRemoteEndpoint(core, &writerCrypto, nullptr, nullptr, 1, worker), &remoteCrypto);
    EXPECT_EQ(FakeTrustSuite::callsTo("register_matched_remote_datawriter"), 1);
    EXPECT_EQ(FakeTrustSuite::callsTo("register_matched_remote_datareader"), 1);

    EXPECT_EQ(table().preunregisterDataReader(core, &readerCrypto, worker), 1);
    EXPECT_EQ(table().preunregisterDataWriter(core, &writerCrypto, worker), 1);
    EXPECT_EQ(table().unregisterDataReader(core, &readerCrypto, worker), 1);
    EXPECT_EQ(table().unregisterDataWriter(core, &writerCrypto, worker), 1);
    // The fakes only count, so this proves that each call reached its own operation once, not that
    // the order was enforced.
    for (const char *name : {kPreReader, kPreWriter, kUnReader, kUnWriter}) {
        EXPECT_EQ(FakeTrustSuite::callsTo(name), 1) << name;
    }

    FakeTrustSuite::failing = "register_matched_remote_datawriter";
    qolvtest::LogCapture log;
    EXPECT_EQ(table().registerMatchedRemoteEndpoint(core, &readerCrypto, nullptr, nullptr, 2, worker), nullptr);
    EXPECT_TRUE(log.contains("Matched remote DW. Plugin message: told to fail"));
}

TEST_F(EndpointForwarders, TheCredentialMessageExchangesItsTokenAndGivesTheOldOneBack) {
    DDS_ParticipantGenericMessage *message = DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_get_sampleI(
        channel, DDS_TRUST_MESSAGE_KIND_IDENTITY_CREDENTIAL, worker);
    ASSERT_NE(message, nullptr);
    void *identity = participant->trust_plugins.local.identity;
    // The 1 asks for the whole message, header and token; the refresh below passes 0 and replaces
    // the token only.
    ASSERT_EQ(table().populateIdentityStateSample(core, message, identity, channel, 1, worker), 1);
    EXPECT_STREQ(message->message_class_id, "dds.sec.identity_credential_token");
    const DDS_GUID_t everyone = DDS_GUID_UNKNOWN;
    // The destination is compared as raw bytes with the unknown id, since the message is addressed
    // to no particular participant.
    EXPECT_EQ(std::memcmp(&message->destination_participant_key, &everyone, sizeof everyone), 0);
    ASSERT_EQ(DDS_DataHolderSeq_get_length(&message->message_data), 1);
    EXPECT_STREQ(DDS_DataHolderSeq_get_reference(&message->message_data, 0)->class_id, "credential 1");

    // A refresh keeps the header and swaps the token.
    message->destination_participant_key.value[0] = 9;
    ASSERT_EQ(table().populateIdentityStateSample(core, message, identity, channel, 0, worker), 1);
    EXPECT_EQ(message->destination_participant_key.value[0], 9);
    EXPECT_STREQ(DDS_DataHolderSeq_get_reference(&message->message_data, 0)->class_id, "credential 2");
    EXPECT_EQ(FakeTrustSuite::callsTo("return_authenticated_peer_credential_token"), 2)
        << "the empty holder of the new message and the first token went back";

    FakeTrustSuite::failing = "get_local_credential_token";
    EXPECT_EQ(table().populateIdentityStateSample(core, message, identity, channel, 0, worker), 0);
    // The failed call had already made "credential 3", yet the message still holds the second
    // token. The new token must be obtained before the old one is given up, or a failure would
    // leave the message without a credential.
    EXPECT_STREQ(DDS_DataHolderSeq_get_reference(&message->message_data, 0)->class_id, "credential 2");
    // The sample came from the channel and goes back to it here, while the participant that owns
    // the channel still exists.
    DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_return_sample(
        DDS_TRUST_MESSAGE_KIND_IDENTITY_CREDENTIAL, channel, message, DDS_BOOLEAN_TRUE, worker);
}

TEST_F(EndpointForwarders, WithoutTheCredentialOperationNothingIsFilled) {
    // Changes the live suite of this test's participant, as the edit in SetUp has already been
    // applied by now.
    participant->trust_plugins.suite->authentication.get_local_credential_token = nullptr;
    DDS_ParticipantGenericMessage message;
    ASSERT_TRUE(DDS_ParticipantGenericMessage_initialize(&message));
    const char *classId = message.message_class_id;
    qolvtest::LogCapture log;
    EXPECT_EQ(table().populateIdentityStateSample(core, &message, nullptr, channel, 1, worker), 0);
    EXPECT_TRUE(log.contains("Trust plugins get_local_credential_token function is not set"));
    // Compares the pointers, not the text: an unchanged pointer shows that the class id was not
    // even replaced by an equal string.
    EXPECT_EQ(message.message_class_id, classId);
    EXPECT_EQ(DDS_DataHolderSeq_get_length(&message.message_data), 0);
    DDS_ParticipantGenericMessage_finalize(&message);
}

}  // namespace
