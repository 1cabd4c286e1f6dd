// A secure participant's message channel hands out generic messages by
// kind (class id, a loaned data holder for handshakes and credentials),
// takes them back giving their tokens to the plug-ins, and converts
// their headers to and from the core's form, reached as the core reaches
// it: through the built-in channel forwarder.
#include <gtest/gtest.h>

#include <string>

#include "dds_c/dds_c.h"
#include "dds_c/dds_c_participant_generic_message.h"
#include "domain/domain_participant_impl.h"
#include "fake_trust_suite.h"
#include "qolvcore/pres_builtin_channel.h"
#include "qolvcore/pres_security_channel.h"
#include "qolvcore/reda_pool.h"
#include "security/trust_plugins_channel.h"
#include "test_support.h"

// The extern is needed: a const at namespace scope has internal linkage in C++ by default and
// would not refer to the library's object.
extern "C" const PRESBuiltinChannelForwarder DDS_BUILTIN_CHANNEL_FORWARDER;

namespace {

using sectest::FakeTrustSuite;

// The channel name that goes with each call through the forwarder.
constexpr const char *kChannel = "[ParticipantGenericMessage]";

// Gives each test a disabled participant whose plug-ins are the fake suite, together with that
// participant's channel. The create and destroy helpers go through the forwarder, and teardown
// checks that each message and holder went back to its pool.
class SecureChannel : public ::testing::Test {
protected:
    void SetUp() override {
        FakeTrustSuite::reset();
        factory = DDS_DomainParticipantFactory_get_instance();
        ASSERT_NE(factory, nullptr);
        DDS_DomainParticipantQos qos;
        ASSERT_EQ(DDS_DomainParticipantQos_initialize(&qos), DDS_RETCODE_OK);
        // The first property names the prefix of the plug-in to load. The second, under that same
        // prefix, gives the address of the creation function as text, so the fake suite is used
        // without a library on disk.
        ASSERT_EQ(DDS_PropertyQosPolicyHelper_assert_property(&qos.property, "com.zuv.serv.load_plugin",
                                                              "com.zuv.serv.test", DDS_BOOLEAN_FALSE),
                  DDS_RETCODE_OK);
        ASSERT_EQ(
            DDS_PropertyQosPolicyHelper_assert_property(&qos.property, "com.zuv.serv.test.create_function_ptr",
                                                        FakeTrustSuite::createAddress().c_str(), DDS_BOOLEAN_FALSE),
            DDS_RETCODE_OK);
        // Created disabled so that a test can see the channel before and after the participant is
        // enabled.
        participant =
            DDS_DomainParticipantFactory_create_participant_disabled(factory, 0, &qos, nullptr, DDS_STATUS_MASK_NONE);
        // Finalized before the participant is checked, so the QoS is released even when creation
        // failed.
        DDS_DomainParticipantQos_finalize(&qos);
        ASSERT_NE(participant, nullptr);
        channel = DDS_DomainParticipant_getTrustPluginsChannel(participant);
        ASSERT_NE(channel, nullptr);
        // Forgets the plug-in calls made while the participant was created, so the tests count
        // from zero.
        FakeTrustSuite::calls.clear();
    }
    void TearDown() override {
        // GoogleTest runs this even after a fatal failure in SetUp, in which case the participant
        // may still be null.
        if (participant != nullptr) {
            // The leak check for all the tests. It has to come before the deletion, because the
            // pools are reached through the participant's channel.
            EXPECT_EQ(outstandingMessages(), 0);
            EXPECT_EQ(outstandingHolders(), 0);
            EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, participant), DDS_RETCODE_OK);
        }
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
        FakeTrustSuite::reset();
    }
    // Counts the messages handed out and not yet returned. The pool is stored as an untyped
    // pointer, hence the cast.
    int outstandingMessages() const {
        return REDAFastBufferPool_getOutstandingBufferCount(
            static_cast<REDAFastBufferPool *>(channel->generic_message_pool));
    }
    int outstandingHolders() const {
        return REDAFastBufferPool_getOutstandingBufferCount(
            static_cast<REDAFastBufferPool *>(channel->data_holder_pool));
    }
    // Each message made here has to go back through destroy with the same kind, because the kind
    // decides which plug-in gets the tokens.
    DDS_ParticipantGenericMessage *create(int32_t kind) {
        return static_cast<DDS_ParticipantGenericMessage *>(
            DDS_BUILTIN_CHANNEL_FORWARDER.createSample(kChannel, kind, channel, nullptr));
    }
    int destroy(int32_t kind, void *sample) {
        return DDS_BUILTIN_CHANNEL_FORWARDER.deleteSample(kChannel, kind, channel, sample, nullptr);
    }

    DDS_DomainParticipantFactory *factory = nullptr;
    DDS_DomainParticipant *participant = nullptr;
    // Obtained from the participant and not deleted separately.
    DDS_DomainParticipantTrustPluginsChannel *channel = nullptr;
};

TEST_F(SecureChannel, EachKindGetsItsClassIdAndOnlyHandshakesAndCredentialsAHolder) {
    // Kinds 0 and 42 are not known to the channel, yet they still yield a usable message, with the
    // class id UNKNOWN and no holder.
    const struct {
        int32_t kind;
        const char *classId;
        bool holder;
    } cases[] = {
        {1, "dds.sec.auth", true},
        {2, "com.zuv.sec.auth.request", true},
        {3, "dds.sec.participant_crypto_tokens", false},
        {4, "dds.sec.datawriter_crypto_tokens", false},
        {5, "dds.sec.datareader_crypto_tokens", false},
        {6, "dds.sec.auth_request", true},
        {9, "dds.sec.identity_credential_token", true},
        {0, "UNKNOWN", false},
        {42, "UNKNOWN", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        DDS_ParticipantGenericMessage *m = create(c.kind);
        ASSERT_NE(m, nullptr);
        EXPECT_STREQ(m->message_class_id, c.classId);
        EXPECT_EQ(DDS_DataHolderSeq_get_length(&m->message_data), 0);
        if (c.holder) {
            // The sequence borrows one holder from the second pool: there is room for one element,
            // but the length stays 0 until a token is written.
            EXPECT_EQ(DDS_DataHolderSeq_get_maximum(&m->message_data), 1);
            EXPECT_FALSE(DDS_DataHolderSeq_has_ownership(&m->message_data)) << "the holder is on loan";
            EXPECT_EQ(outstandingHolders(), 1);
        } else {
            // Without a loan the sequence owns its memory, starts with none, and can later grow to
            // as many tokens as are needed.
            EXPECT_EQ(DDS_DataHolderSeq_get_maximum(&m->message_data), 0);
            EXPECT_TRUE(DDS_DataHolderSeq_has_ownership(&m->message_data));
            EXPECT_EQ(outstandingHolders(), 0);
        }
        // One call has to return the message and its borrowed holder, so both counts drop to zero
        // before the next kind is tried.
        EXPECT_EQ(destroy(c.kind, m), 1);
        EXPECT_EQ(outstandingMessages(), 0);
        EXPECT_EQ(outstandingHolders(), 0);
    }
}

TEST_F(SecureChannel, ReturnedMessagesGiveTheirTokensToThePluginOfTheirKind) {
    // A handshake holding one token gives it back to authentication.
    DDS_ParticipantGenericMessage *auth = create(1);
    ASSERT_NE(auth, nullptr);
    // Makes the borrowed holder count as one token. At length 0 the message would hold no token to
    // give back.
    ASSERT_TRUE(DDS_DataHolderSeq_set_length(&auth->message_data, 1));
    EXPECT_EQ(destroy(1, auth), 1);
    EXPECT_EQ(FakeTrustSuite::callsTo("return_handshake_message_token"), 1);

    DDS_ParticipantGenericMessage *credential = create(9);
    ASSERT_NE(credential, nullptr);
    ASSERT_TRUE(DDS_DataHolderSeq_set_length(&credential->message_data, 1));
    EXPECT_EQ(destroy(9, credential), 1);
    EXPECT_EQ(FakeTrustSuite::callsTo("return_authenticated_peer_credential_token"), 1);

    DDS_ParticipantGenericMessage *crypto = create(3);
    ASSERT_NE(crypto, nullptr);
    EXPECT_EQ(destroy(3, crypto), 1);
    // Here the message is empty and the operation is still called once, as it takes back the state
    // as a whole and not token by token.
    EXPECT_EQ(FakeTrustSuite::callsTo("return_interceptor_state"), 1);

    // Without the give-back flag, and for kinds without contents, no
    // plug-in is called.
    FakeTrustSuite::calls.clear();
    DDS_ParticipantGenericMessage *kept = create(3);
    ASSERT_NE(kept, nullptr);
    // Called directly because the forwarder's delete call has no parameter for the give-back flag.
    // With FALSE the message returns to its pool, which teardown confirms, but its contents are
    // not handed to the plug-in.
    DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_return_sample(3, channel, kept, DDS_BOOLEAN_FALSE,
                                                                               nullptr);
    DDS_ParticipantGenericMessage *other = create(42);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(destroy(42, other), 1);
    EXPECT_EQ(FakeTrustSuite::totalCalls(), 0);
}

TEST_F(SecureChannel, AHandshakeWithTwoTokensIsReportedYetGivesBothBack) {
    // A message on the stack, initialized by hand, owns its sequence and can hold two tokens. One
    // from the channel has room for a single borrowed holder.
    DDS_ParticipantGenericMessage m;
    ASSERT_TRUE(DDS_ParticipantGenericMessage_initialize(&m));
    ASSERT_TRUE(DDS_DataHolderSeq_ensure_length(&m.message_data, 2, 2));
    qolvtest::LogCapture log;
    // The surplus token makes the result FALSE, but the loop over the tokens still runs to the
    // end: two tokens, two calls.
    EXPECT_FALSE(DDS_DomainParticipantTrustPlugins_returnHandshakeMessage(
        DDS_DomainParticipant_getTrustPlugins(participant), &m, nullptr));
    EXPECT_TRUE(log.contains("has more than one \"DataHolder\"."));
    EXPECT_EQ(FakeTrustSuite::callsTo("return_handshake_message_token"), 2);

    // A refused token is named with the plug-in's message.
    FakeTrustSuite::failing = "return_handshake_message_token";
    // Back to one token, so that the failure below can only come from the plug-in's refusal and
    // not from the count.
    ASSERT_TRUE(DDS_DataHolderSeq_set_length(&m.message_data, 1));
    qolvtest::LogCapture refused;
    EXPECT_FALSE(DDS_DomainParticipantTrustPlugins_returnHandshakeMessage(
        DDS_DomainParticipant_getTrustPlugins(participant), &m, nullptr));
    EXPECT_TRUE(refused.contains("Handshake message token. Plugin message: not in the permissions"));
    DDS_ParticipantGenericMessage_finalize(&m);
}

TEST_F(SecureChannel, ACopiedMessageKeepsItsIdentitiesButNotItsDestinationParticipant) {
    DDS_ParticipantGenericMessage source;
    ASSERT_TRUE(DDS_ParticipantGenericMessage_initialize(&source));
    // Each field gets its own value, so a copy that mixed up two fields would show.
    source.message_identity.sequence_number = 7;
    source.message_identity.source_guid.value[0] = 0xaa;
    source.related_message_identity.sequence_number = 3;
    source.destination_participant_key.value[0] = 0x55;
    source.source_endpoint_key.value[15] = 0xc3;
    ASSERT_TRUE(DDS_DataHolderSeq_ensure_length(&source.message_data, 1, 1));
    DDS_DataHolder *token = DDS_DataHolderSeq_get_reference(&source.message_data, 0);
    // The holder owns its class id, so the old string is freed before it is replaced. The new one
    // comes from DDS_String_dup because finalizing the message frees it again.
    DDS_String_free(token->class_id);
    token->class_id = DDS_String_dup("token");

    // A request names the channel whose pools supply the new message and the message to copy from.
    const DDS_TrustPluginsChannelSampleRequest copy{channel, &source};
    DDS_ParticipantGenericMessage *m =
        DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_get_sample(1, &copy, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->message_identity.sequence_number, 7);
    EXPECT_EQ(m->message_identity.source_guid.value[0], 0xaa);
    EXPECT_EQ(m->related_message_identity.sequence_number, 3);
    EXPECT_EQ(m->source_endpoint_key.value[15], 0xc3);
    EXPECT_EQ(m->destination_participant_key.value[0], 0) << "not copied";
    ASSERT_EQ(DDS_DataHolderSeq_get_length(&m->message_data), 1);
    // The token was copied into the borrowed holder, so the new message can be returned
    // independently of the source.
    EXPECT_STREQ(DDS_DataHolderSeq_get_reference(&m->message_data, 0)->class_id, "token");
    DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_return_sample(1, channel, m, DDS_BOOLEAN_FALSE,
                                                                               nullptr);

    // Two tokens do not fit the loaned holder: nothing is handed out.
    ASSERT_TRUE(DDS_DataHolderSeq_ensure_length(&source.message_data, 2, 2));
    qolvtest::LogCapture log;
    // The borrowed holder has room for one token, so copying two fails and the result is null.
    // Teardown's counts show that the half-made message and its holder went back to their pools.
    EXPECT_EQ(DDS_DomainParticipantTrustPluginsChannelGenericMessagePlugin_get_sample(1, &copy, nullptr), nullptr);
    EXPECT_TRUE(log.contains("DataHolderSeq."));
    DDS_ParticipantGenericMessage_finalize(&source);
}

TEST_F(SecureChannel, DataHoldersComeFromTheirOwnPool) {
    // With this kind the forwarder hands out a bare holder in place of a message. It has to be
    // destroyed with the same kind to reach the right pool.
    auto *holder = static_cast<DDS_DataHolder *>(
        DDS_BUILTIN_CHANNEL_FORWARDER.createSample(kChannel, DDS_TRUST_MESSAGE_KIND_DATA_HOLDER, channel, nullptr));
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->class_id, nullptr);
    EXPECT_EQ(outstandingHolders(), 1);
    EXPECT_EQ(destroy(DDS_TRUST_MESSAGE_KIND_DATA_HOLDER, holder), 1);
}

TEST_F(SecureChannel, HeadersReachTheCoreAndComeBackUnchanged) {
    DDS_ParticipantGenericMessage m;
    ASSERT_TRUE(DDS_ParticipantGenericMessage_initialize(&m));
    // The 64-bit number is built from two different halves, 5 and 9, because the core keeps them
    // as separate high and low fields. Swapped or truncated halves would fail below.
    m.message_identity.sequence_number = (DDS_LongLong(5) << 32) | 9;
    m.message_identity.source_guid.value[3] = 1;
    m.related_message_identity.sequence_number = 11;
    m.destination_participant_key.value[11] = 2;
    m.destination_endpoint_key.value[15] = 0xc7;
    m.source_endpoint_key.value[15] = 0xc2;

    // Starts out null: the conversion supplies the record, which stays on loan until
    // returnPresSampleLoan is called.
    void *record = nullptr;
    ASSERT_EQ(DDS_BUILTIN_CHANNEL_FORWARDER.transformSampleToPres(kChannel, 1, nullptr, &record, &m), 1);
    const auto *header = static_cast<const PRESParticipantGenericMessage *>(record);
    EXPECT_EQ(header->messageIdentity.high, 5u);
    EXPECT_EQ(header->messageIdentity.low, 9u);
    EXPECT_EQ(header->relatedMessageIdentity.low, 11u);
    // The last of the sixteen key bytes becomes the lowest byte of the numeric object id, so byte
    // 15 with 0xc7 gives an object id ending in 0xc7.
    EXPECT_EQ(header->destinationEndpointKey.objectId & 0xffu, 0xc7u);
    EXPECT_EQ(header->sourceEndpointKey.objectId & 0xffu, 0xc2u);
    // The record points at the original message and does not copy it, so the message has to
    // outlive the record.
    EXPECT_EQ(header->sample, &m);

    DDS_ParticipantGenericMessage back;
    ASSERT_TRUE(DDS_ParticipantGenericMessage_initialize(&back));
    // Fills a second message from the record, so equal values prove both directions of the
    // conversion.
    ASSERT_EQ(DDS_BUILTIN_CHANNEL_FORWARDER.transformSampleFromPres(kChannel, 1, nullptr, &back, record), 1);
    EXPECT_EQ(back.message_identity.sequence_number, m.message_identity.sequence_number);
    EXPECT_EQ(back.message_identity.source_guid.value[3], 1);
    EXPECT_EQ(back.related_message_identity.sequence_number, 11);
    EXPECT_EQ(DDS_BUILTIN_CHANNEL_FORWARDER.returnPresSampleLoan(kChannel, 1, nullptr, record), 1);
    DDS_ParticipantGenericMessage_finalize(&back);
    DDS_ParticipantGenericMessage_finalize(&m);
}

TEST_F(SecureChannel, RunsOnceItsParticipantIsEnabled) {
    auto *core = static_cast<PRESSecurityChannel *>(channel->channel);
    ASSERT_NE(core, nullptr);
    // The link runs both ways: the channel holds the core's object, and that object returns the
    // channel as its data.
    EXPECT_EQ(PRESSecurityChannel_getChannelData(core), channel);
    // Still off, because the fixture creates its participant disabled. Enabling the participant is
    // all it takes to start the channel.
    EXPECT_FALSE(PRESSecurityChannel_isEnabled(core));
    ASSERT_EQ(DDS_Entity_enable(DDS_DomainParticipant_as_entity(participant)), DDS_RETCODE_OK);
    EXPECT_TRUE(PRESSecurityChannel_isEnabled(core));
}

}  // namespace
