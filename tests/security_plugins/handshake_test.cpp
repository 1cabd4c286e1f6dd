// Two participants of the bundled plug-in set authenticate each other
// through the suite's tables, as a participant calls them: identities are
// validated, the lower GUID requests, the other replies, the requester
// ends; both then hold the same shared secret, know each other's subject,
// and exchange participant crypto tokens.  Any value altered in transit,
// a certificate of another CA or a GUID its certificate does not give
// fails the handshake, as does one the identity CA's revocation list
// names.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "dds_c/dds_c.h"
#include "dds_c/dds_c_publication_builtin_topic_data.h"
#include "dds_c/dds_c_subscription_builtin_topic_data.h"
#include "dds_c/dds_c_trust_plugins.h"
#include "participant_keys.h"
#include "plugins.h"
#include "test_pki.h"

namespace {

using pkitest::Credentials;

// Domain 7 has to agree with the domain passed in validate and with the one in the grants. RTPS
// protection is the single kind set to ENCRYPT, and the crypto token test relies on it when it
// expects the AES-256 GCM key material.
const char *const kRtpsEncryptedGovernance = R"(<?xml version="1.0" encoding="UTF-8"?>
<dds><domain_access_rules><domain_rule>
  <domains><id>7</id></domains>
  <allow_unauthenticated_participants>false</allow_unauthenticated_participants>
  <enable_join_access_control>true</enable_join_access_control>
  <discovery_protection_kind>NONE</discovery_protection_kind>
  <liveliness_protection_kind>NONE</liveliness_protection_kind>
  <rtps_protection_kind>ENCRYPT</rtps_protection_kind>
  <topic_access_rules><topic_rule>
    <topic_expression>*</topic_expression>
    <enable_discovery_protection>false</enable_discovery_protection>
    <enable_liveliness_protection>false</enable_liveliness_protection>
    <enable_read_access_control>false</enable_read_access_control>
    <enable_write_access_control>false</enable_write_access_control>
    <metadata_protection_kind>NONE</metadata_protection_kind>
    <data_protection_kind>NONE</data_protection_kind>
  </topic_rule></topic_access_rules>
</domain_rule></domain_access_rules></dds>
)";

// The subject serves as both the grant's name and its subject_name. There is a publish rule and no
// subscribe rule, so with the default of DENY a reader of the same subject is refused; the
// permissions test counts on that difference.
std::string publisherGrant(const std::string &subject) {
    return "<grant name=\"" + subject + "\"><subject_name>" + subject +
           "</subject_name><validity><not_before>2020-01-01T00:00:00</not_before>"
           "<not_after>2090-01-01T00:00:00</not_after></validity><allow_rule><domains><id>7</id></domains>"
           "<publish><topics><topic>*</topic></topics></publish></allow_rule><default>DENY</default></grant>";
}

// One document carries the grants of five subjects, so a single signed text serves whichever
// identity a test validates. The strings have to spell the certificates' subjects, which is why
// Bob of Example Test appears without a country. A new identity needs its grant added here.
std::string handshakePermissionsText() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dds><permissions>" +
           publisherGrant("CN=Alice,O=Qolv Test,C=US") + publisherGrant("CN=Bob,O=Qolv Test,C=US") +
           publisherGrant("CN=Mallory,O=Qolv Test,C=US") + publisherGrant("CN=Bob,O=Example Test") +
           publisherGrant("CN=Carol,O=Qolv Test,C=US") + "</permissions></dds>\n";
}

// Declaration order matters, because the later members are issued or signed by the authorities
// above them. Bob is given an RSA key while the others take the default kind, so a handshake
// between Alice and Bob also crosses key types. Mallory comes from another authority, and the
// second Bob shares a common name but not a subject.
struct HandshakePki {
    Credentials ca = pkitest::authority("Identity CA");
    Credentials permissionsCa = pkitest::authority("Permissions CA");
    Credentials otherCa = pkitest::authority("Other CA");
    Credentials alice = pkitest::issue(ca, "Alice");
    Credentials bob = pkitest::issue(ca, "Bob", {pkitest::KeyKind::rsa2048, -1, 365, ""});
    Credentials mallory = pkitest::issue(otherCa, "Mallory");
    Credentials carol = pkitest::issue(ca, "Carol");
    Credentials bobOfExample = pkitest::issue(ca, pkitest::Subject{{"O", "Example Test"}, {"CN", "Bob"}});
    std::string governance = pkitest::signDocument(permissionsCa, kRtpsEncryptedGovernance);
    std::string permissions = pkitest::signDocument(permissionsCa, handshakePermissionsText());
};

// A participant as the plug-ins know it.
struct Party {
    // The handles and the token belong to the plug-ins that made them and are given back in
    // TearDown, or by a test that reuses the party.
    DDS_TrustHandle identity = nullptr;
    DDS_TrustHandle permissions = nullptr;
    DDS_GUID_t guid{};
    // Peers are handed this token in meet, so it has to be filled by validate first.
    DDS_DataHolder identityToken{};
};

// One side's state of a handshake with one peer.
struct Side {
    // Not owned: the party has to outlive the side, and release leaves this pointer alone so that
    // the side can meet again.
    Party *self = nullptr;
    DDS_TrustHandle remote = nullptr;
    DDS_TrustHandle handshake = nullptr;
    // Starts as failed, so a side that has not met anyone cannot be taken for one that may begin.
    DDS_Long validation = DDS_TRUST_VALIDATION_FAILED;
};

// Names the point in the exchange at which a tampering is called. The word final is special in C++
// only in certain places, so it can serve as an enumerator here and as a variable name in run.
enum class Message { request, reply, final };

// Changes a message in transit.
using Tampering = std::function<void(Message, DDS_DataHolder *)>;

// Returns the first property of that name, or null when there is none. The pointer leads into the
// token itself, so writing through it changes the message, and it must not be used once the token
// has been returned.
DDS_BinaryProperty_t *propertyOf(DDS_DataHolder *token, const char *name) {
    for (DDS_Long i = 0; i < DDS_BinaryPropertySeq_get_length(&token->binary_properties); ++i) {
        DDS_BinaryProperty_t *p = DDS_BinaryPropertySeq_get_reference(&token->binary_properties, i);
        if (std::strcmp(p->name, name) == 0) return p;
    }
    return nullptr;
}

// A test goes through the fixture in a fixed order: validate makes a party, meet gives two sides
// their remote handles, run passes the messages, and sharedSecret then reads the result. Each step
// uses handles made by the one before. TearDown gives back what is left, so a test has to return
// only what it obtained itself.
class Handshake : public ::testing::Test {
protected:
    static void SetUpTestSuite() { pki = new HandshakePki; }
    static void TearDownTestSuite() {
        delete pki;
        pki = nullptr;
    }
    void SetUp() override {
        // RTLD_NOW resolves the library's symbols at load, so an unresolved one fails here with
        // the text of dlerror and not in the middle of a test.
        library = dlopen("libqolvsecurity.so", RTLD_NOW);
        ASSERT_NE(library, nullptr) << dlerror();
        auto create =
            reinterpret_cast<DDS_TrustPluginSuite_CreateFunction>(dlsym(library, "ZUV_Security_PluginSuite_create"));
        ASSERT_NE(create, nullptr);
        create(&suite, nullptr);
        ASSERT_NE(suite, nullptr);
        // These three point into the suite, so they hold only until its delete_function has run.
        auth = &suite->authentication;
        access = &suite->access_control;
        crypto = &suite->interceptor;
    }
    void TearDown() override {
        // Handles go back from the most dependent to the least: handshakes and remote identities,
        // then tokens, permissions and local identities, then the suite. The library is closed
        // last because the functions called here live in it. Sides a test never used hold null
        // handles, which release skips.
        for (Side *s : {&aliceSide, &bobSide, &mallorySide, &bobForMallory, &aliceElsewhere, &bobElsewhere}) release(s);
        for (Side &s : moreSides) release(&s);
        // Only parties whose local identity was validated are listed. If SetUp stopped early the
        // list is empty, and the plug-in pointers, still null, are not used.
        for (Party *p : parties) {
            EXPECT_TRUE(auth->return_identity_token(auth, &p->identityToken, nullptr));
            EXPECT_TRUE(access->return_permission_handle(access, p->permissions, nullptr));
            EXPECT_TRUE(auth->return_identity_handle(auth, p->identity, nullptr));
        }
        // Null when SetUp stopped before or while creating the suite.
        if (suite != nullptr) {
            EXPECT_TRUE(suite->delete_function(suite));
        }
        if (library != nullptr) dlclose(library);
    }
    // The handshake goes before the remote identity it was begun with. Clearing both handles makes
    // a second release harmless, which matters because tests release sides that TearDown visits
    // again.
    void release(Side *s) {
        if (s->handshake != nullptr) {
            EXPECT_TRUE(auth->return_handshake_handle(auth, s->handshake, nullptr));
        }
        if (s->remote != nullptr) {
            EXPECT_TRUE(auth->return_identity_handle(auth, s->remote, nullptr));
        }
        s->handshake = s->remote = nullptr;
    }

    // The identity documents of who, of the permissions of the PKI and of
    // the revocation list identityCrl when not empty.
    void identityProperties(DDS_DomainParticipantQos *qos, const Credentials &who, const Credentials &ca) {
        // The list is taken from the fixture and not from a parameter, so whoever sets it has to
        // clear it before another party is validated. Without a list the property is left out
        // altogether instead of being set to an empty text.
        if (!identityCrl.empty()) {
            DDS_PropertyQosPolicyHelper_assert_property(&qos->property, "dds.sec.auth.identity_crl",
                                                        identityCrl.c_str(), DDS_BOOLEAN_FALSE);
        }
        // The documents are given inline, as "data:," followed by the text, so the tests need no
        // files for them. The permissions documents are the same for every identity; only the
        // identity authority, certificate and key vary.
        const std::pair<const char *, std::string> properties[] = {
            {"dds.sec.auth.identity_ca", "data:," + ca.certificate},
            {"dds.sec.auth.identity_certificate", "data:," + who.certificate},
            {"dds.sec.auth.private_key", "data:," + who.privateKey},
            {"dds.sec.access.permissions_ca", "data:," + pki->permissionsCa.certificate},
            {"dds.sec.access.governance", "data:," + pki->governance},
            {"dds.sec.access.permissions", "data:," + pki->permissions},
        };
        for (const auto &[name, value] : properties) {
            DDS_PropertyQosPolicyHelper_assert_property(&qos->property, name, value.c_str(), DDS_BOOLEAN_FALSE);
        }
    }

    // Validates an identity and its permissions as participant creation
    // does; the GUID is the one authentication adjusts.
    void validate(Party *p, const Credentials &who, const Credentials &ca, DDS_Octet seed,
                  const char *keyAgreement = nullptr) {
        DDS_DomainParticipantQos qos;
        ASSERT_EQ(DDS_DomainParticipantQos_initialize(&qos), DDS_RETCODE_OK);
        // With no name given the property is absent, so the plug-in's own default applies.
        if (keyAgreement != nullptr) {
            DDS_PropertyQosPolicyHelper_assert_property(&qos.property, "dds.sec.auth.key_agreement", keyAgreement,
                                                        DDS_BOOLEAN_FALSE);
        }
        identityProperties(&qos, who, ca);
        DDS_GUID_t candidate{};
        // The seed is the last of the 12 octets compared as the GUID prefix. Parties with
        // different seeds therefore offer different candidates, from which authentication derives
        // the GUID stored in the party.
        candidate.value[11] = seed;
        candidate.value[15] = 0xc1;
        ASSERT_EQ(auth->validate_local_identity(auth, &p->identity, &p->guid, 7, &qos, &candidate, nullptr),
                  DDS_TRUST_VALIDATION_OK);
        // Listed as soon as the identity exists, so that TearDown gives it back even when a later
        // assertion leaves this method.
        parties.push_back(p);
        // Access control needs the identity handle, so this cannot come before the identity is
        // validated.
        p->permissions = access->validate_local_permissions(access, p->identity, 7, &qos, nullptr);
        ASSERT_NE(p->permissions, nullptr);
        DDS_DomainParticipantQos_finalize(&qos);
        DDS_DataHolder credential{};
        DDS_DataHolder permissionsToken{};
        // Authentication has to hold the permissions credential before a handshake begins, since
        // it is what the peer later receives as c.perm. The local copies then go back to access
        // control, which filled them.
        ASSERT_TRUE(access->get_permissions_credential_token(access, &credential, p->permissions, nullptr));
        ASSERT_TRUE(access->get_permissions_token(access, &permissionsToken, p->permissions, nullptr));
        EXPECT_TRUE(
            auth->set_permissions_credential_and_token(auth, p->identity, &credential, &permissionsToken, nullptr));
        EXPECT_TRUE(access->return_permissions_credential_token(access, &credential, nullptr));
        EXPECT_TRUE(access->return_permissions_token(access, &permissionsToken, nullptr));
        ASSERT_TRUE(auth->get_identity_token(auth, &p->identityToken, p->identity, nullptr));
    }

    // Each side takes the other on: the answer tells who begins.
    void meet(Side *a, Side *b, const DDS_GUID_t *bGuidSeenByA = nullptr) {
        // Only what a believes of b can be changed this way; b is always told the real GUID of a.
        // To deceive the other side, swap the first two arguments.
        const DDS_GUID_t &bGuid = bGuidSeenByA != nullptr ? *bGuidSeenByA : b->self->guid;
        // The two calls do not depend on each other. One side is expected to answer that it has a
        // request to send and the other that it waits for a message; the answers are stored for
        // the caller to choose the initiator. Handles of an earlier meeting have to be released
        // first, or they are overwritten.
        a->validation = auth->validate_remote_identity(auth, &a->remote, nullptr, nullptr, a->self->identity,
                                                       &b->self->identityToken, &bGuid, nullptr);
        b->validation = auth->validate_remote_identity(auth, &b->remote, nullptr, nullptr, b->self->identity,
                                                       &a->self->identityToken, &a->self->guid, nullptr);
    }

    // The fields start as failed, so a step that was never reached reads the same as one that was
    // refused. Where that difference matters, a test also checks the refusal text or an earlier
    // step.
    struct Outcome {
        DDS_Long request = DDS_TRUST_VALIDATION_FAILED;
        DDS_Long reply = DDS_TRUST_VALIDATION_FAILED;
        DDS_Long initiatorEnd = DDS_TRUST_VALIDATION_FAILED;
        DDS_Long replierEnd = DDS_TRUST_VALIDATION_FAILED;
        std::string refusal;
    };

    // The three messages, each passed through the tampering; stops at the
    // first failure and keeps its exception message.
    Outcome run(Side *initiator, Side *replier, const Tampering &tamper = {}) {
        Outcome o;
        DDS_DataHolder request{}, reply{}, final{};
        DDS_TrustPluginException ex{};
        const DDS_Octet data[] = {1, 2, 3};
        DDS_OctetSeq participantData = DDS_SEQUENCE_INITIALIZER;
        // Both sides announce the same three octets. What they say does not matter here, only that
        // the messages carry participant data which a tampering can alter.
        DDS_OctetSeq_from_array(&participantData, data, 3);
        // The default tampering is an empty function, which must not be called, hence the test
        // before the call.
        const auto pass = [&](Message m, DDS_DataHolder *token) {
            if (tamper) tamper(m, token);
        };
        o.request = auth->begin_handshake_request(auth, &initiator->handshake, &request, initiator->self->identity,
                                                  initiator->remote, &participantData, &ex);
        // Each step runs only when the one before gave the answer that lets the exchange go on. A
        // refused request, for instance, leaves the reply and both ends at their initial value of
        // failed.
        if (o.request == DDS_TRUST_VALIDATION_PENDING_HANDSHAKE_MESSAGE) {
            pass(Message::request, &request);
            o.reply = auth->begin_handshake_reply(auth, &replier->handshake, &reply, &request, replier->remote,
                                                  replier->self->identity, &participantData, &ex);
        }
        if (o.reply == DDS_TRUST_VALIDATION_PENDING_HANDSHAKE_MESSAGE) {
            pass(Message::reply, &reply);
            o.initiatorEnd = auth->process_handshake(auth, &final, &reply, initiator->handshake, &ex);
        }
        // The initiator ends first: it has checked the reply and has one last message to send. The
        // replier ends only after taking that message.
        if (o.initiatorEnd == DDS_TRUST_VALIDATION_OK_FINAL_MESSAGE) {
            pass(Message::final, &final);
            // The replier has nothing left to answer, but the call still takes a token to write
            // to, and this one is given back like the others.
            DDS_DataHolder none{};
            o.replierEnd = auth->process_handshake(auth, &none, &final, replier->handshake, &ex);
            EXPECT_TRUE(auth->return_handshake_message_token(auth, &none, nullptr));
        }
        // The exception is shared by the steps. As the exchange stops at the first failure, the
        // text left in it is that failure's, and it is copied into the outcome.
        o.refusal = ex.message != nullptr ? ex.message : "";
        // Tokens of steps that were not reached are still zero-initialised, and they are returned
        // as well.
        for (DDS_DataHolder *token : {&request, &reply, &final}) {
            EXPECT_TRUE(auth->return_handshake_message_token(auth, token, nullptr));
        }
        DDS_OctetSeq_finalize(&participantData);
        return o;
    }

    // The caller owns the handle and gives it back with return_sharedsecret_handle. The side needs
    // a completed handshake, as the secret is looked up by both its handshake and its remote
    // identity.
    DDS_TrustHandle sharedSecret(Side *s) {
        DDS_TrustHandle secret = nullptr;
        EXPECT_TRUE(auth->get_shared_secret(auth, &secret, s->handshake, nullptr, s->remote, nullptr));
        return secret;
    }

    std::string subjectText(DDS_TrustHandle subject) {
        char text[256];
        // In and out: the capacity goes in, and when the buffer is too small the needed size comes
        // back, as the subject name test checks.
        DDS_UnsignedLong size = sizeof text;
        EXPECT_EQ(auth->get_subject_name_string_from_subject_name_handle(auth, text, &size, subject, nullptr),
                  DDS_TRUST_SUBJECT_NAME_OK);
        return text;
    }

    // Alice and Bob met, the lower GUID as initiator.
    void aliceMeetsBob() {
        // Both parties have to be validated before they meet, because meeting uses the other's
        // token and GUID.
        validate(&alice, pki->alice, pki->ca, 1);
        validate(&bob, pki->bob, pki->ca, 2);
        aliceSide.self = &alice;
        bobSide.self = &bob;
        meet(&aliceSide, &bobSide);
        // The roles are read from the answer and not assumed. The leading bits of a GUID follow
        // from the certificate's subject, so the seeds 1 and 2 alone do not tell which of the two
        // is lower.
        initiator = aliceSide.validation == DDS_TRUST_VALIDATION_PENDING_HANDSHAKE_REQUEST ? &aliceSide : &bobSide;
        replier = initiator == &aliceSide ? &bobSide : &aliceSide;
    }

    // Alice, given the revocation list crl (a property value; none when
    // empty), and who each take the other on and run the handshake.
    Outcome aliceWithCrlMeets(const std::string &crl, const Credentials &who, DDS_Octet seed) {
        // The containers are deques because adding at the end of a deque leaves references to
        // earlier elements valid. The parties list keeps pointers to these objects until TearDown,
        // and a vector could move them as it grows.
        Party &a = moreParties.emplace_back();
        Party &b = moreParties.emplace_back();
        // The list is set just for Alice's validation and cleared before the peer's, so a refusal
        // for revocation can come from Alice alone.
        identityCrl = crl;
        validate(&a, pki->alice, pki->ca, seed);
        identityCrl.clear();
        // Two seeds are used up by one call, so a caller that loops has to advance its seed by
        // two.
        validate(&b, who, pki->ca, static_cast<DDS_Octet>(seed + 1));
        Side &aSide = moreSides.emplace_back();
        Side &bSide = moreSides.emplace_back();
        aSide.self = &a;
        bSide.self = &b;
        meet(&aSide, &bSide);
        // Lets the test look at Alice's view of the peer afterwards, whichever of the two began.
        aliceWithCrl = &aSide;
        const bool aliceBegins = aSide.validation == DDS_TRUST_VALIDATION_PENDING_HANDSHAKE_REQUEST;
        return aliceBegins ? run(&aSide, &bSide) : run(&bSide, &aSide);
    }

    // Alice's identity alone validated, holding the revocation list crl
    // (a property value): the outcome and why it failed.
    std::pair<DDS_Long, std::string> validateAliceWithCrl(const std::string &crl) {
        DDS_DomainParticipantQos qos;
        EXPECT_EQ(DDS_DomainParticipantQos_initialize(&qos), DDS_RETCODE_OK);
        // Set around this one call, so that later validations in the same test do not inherit the
        // list.
        identityCrl = crl;
        identityProperties(&qos, pki->alice, pki->ca);
        identityCrl.clear();
        DDS_GUID_t candidate{};
        // No seed is needed: the identity is validated alone and never meets another.
        candidate.value[15] = 0xc1;
        DDS_GUID_t adjusted{};
        DDS_TrustHandle identity = nullptr;
        DDS_TrustPluginException ex{};
        const DDS_Long result = auth->validate_local_identity(auth, &identity, &adjusted, 7, &qos, &candidate, &ex);
        DDS_DomainParticipantQos_finalize(&qos);
        // Also called after a refusal, and expected to succeed then too.
        EXPECT_TRUE(auth->return_identity_handle(auth, identity, nullptr));
        return {result, ex.message != nullptr ? ex.message : ""};
    }

    static HandshakePki *pki;
    // A whole property value, prefix included, such as "data:," and the list or "file:" and a
    // path. Empty means that no list is configured.
    std::string identityCrl;
    std::deque<Party> moreParties;
    std::deque<Side> moreSides;
    Side *aliceWithCrl = nullptr;
    void *library = nullptr;
    DDS_TrustPluginSuite *suite = nullptr;
    DDS_TrustAuthenticationPlugin *auth = nullptr;
    DDS_TrustAccessControlPlugin *access = nullptr;
    DDS_TrustInterceptorPlugin *crypto = nullptr;
    // Pointers to parties with a validated identity, in the order of validation. A party must
    // appear once, or its handles would be given back twice.
    std::vector<Party *> parties;
    Party alice, bob, mallory, bobOfExample;
    // A side holds the state for one peer, so a party that meets several, or the same one under
    // another GUID, needs a side for each.
    Side aliceSide, bobSide, mallorySide, bobForMallory, aliceElsewhere, bobElsewhere;
    Side *initiator = nullptr;
    Side *replier = nullptr;
};

HandshakePki *Handshake::pki = nullptr;

TEST_F(Handshake, TheLowerGuidRequestsAndTheOtherAwaitsItsMessage) {
    aliceMeetsBob();
    // Only the 12 octets of the prefix are compared. memcmp reads them as unsigned, first octet
    // first, so 0x86 ranks above 0x7f.
    const bool aliceLower = std::memcmp(alice.guid.value, bob.guid.value, 12) < 0;
    EXPECT_EQ(aliceSide.validation, aliceLower ? DDS_TRUST_VALIDATION_PENDING_HANDSHAKE_REQUEST
                                               : DDS_TRUST_VALIDATION_PENDING_HANDSHAKE_MESSAGE);
    EXPECT_EQ(bobSide.validation, aliceLower ? DDS_TRUST_VALIDATION_PENDING_HANDSHAKE_MESSAGE
                                             : DDS_TRUST_VALIDATION_PENDING_HANDSHAKE_REQUEST);
    EXPECT_NE(aliceSide.remote, nullptr);
    EXPECT_NE(bobSide.remote, nullptr);
}

TEST_F(Handshake, ARemoteIdentityWithoutAnIdentityTokenOfTheClassIsRefused) {
    validate(&alice, pki->alice, pki->ca, 1);
    DDS_DataHolder foreign{};
    foreign.class_id = DDS_String_dup("DDS:Auth:Other:1.0");
    DDS_GUID_t guid{};
    guid.value[0] = 0x90;
    // Two ways to lack a usable token: none at all, and one whose class is not that of this
    // plug-in.
    for (const DDS_DataHolder *token :
         {static_cast<const DDS_DataHolder *>(nullptr), static_cast<const DDS_DataHolder *>(&foreign)}) {
        // Starts as an arbitrary non-null value, so that the null check below proves the refused
        // call cleared it and did not merely leave it alone.
        DDS_TrustHandle remote = &alice;
        DDS_TrustPluginException ex{};
        EXPECT_EQ(auth->validate_remote_identity(auth, &remote, nullptr, nullptr, alice.identity, token, &guid, &ex),
                  DDS_TRUST_VALIDATION_FAILED);
        EXPECT_EQ(remote, nullptr);
        EXPECT_NE(ex.message, nullptr);
    }
    DDS_DataHolder_finalize(&foreign);
}

// Peers of other makes derive a secure participant's GUID prefix as this
// set does and refuse one that does not follow from the certificate: the
// top bit, 47 bits of the subject's digest, 48 of the candidate GUID's.
// (The vector is a participant of subject C=XX, O=Qolv Test,
// CN=secure_sub seen on the wire.)
TEST_F(Handshake, TheGuidPrefixFollowsFromTheCertificateSubjectAsPeersDeriveIt) {
    // The attributes are given in the order of the vector's subject. The prefix depends on a
    // digest of the subject, so the same attributes in another order could give another prefix.
    const Credentials sub =
        pkitest::issue(pki->ca, pkitest::Subject{{"C", "XX"}, {"O", "Qolv Test"}, {"CN", "secure_sub"}});
    DDS_DomainParticipantQos qos;
    ASSERT_EQ(DDS_DomainParticipantQos_initialize(&qos), DDS_RETCODE_OK);
    // Authentication alone is exercised here, so the permissions documents are not needed.
    const std::pair<const char *, std::string> properties[] = {
        {"dds.sec.auth.identity_ca", "data:," + pki->ca.certificate},
        {"dds.sec.auth.identity_certificate", "data:," + sub.certificate},
        {"dds.sec.auth.private_key", "data:," + sub.privateKey},
    };
    for (const auto &[name, value] : properties) {
        DDS_PropertyQosPolicyHelper_assert_property(&qos.property, name, value.c_str(), DDS_BOOLEAN_FALSE);
    }
    const DDS_Octet candidateOctets[16] = {0x01, 0x0f, 0x78, 0xfd, 0x25, 0x47, 0x45, 0xd1,
                                           0,    0,    0,    0,    0,    0,    0x01, 0xc1};
    DDS_GUID_t candidate{};
    std::memcpy(candidate.value, candidateOctets, 16);
    DDS_TrustHandle identity = nullptr;
    DDS_GUID_t adjusted{};
    ASSERT_EQ(auth->validate_local_identity(auth, &identity, &adjusted, 7, &qos, &candidate, nullptr),
              DDS_TRUST_VALIDATION_OK);
    DDS_DomainParticipantQos_finalize(&qos);
    // The first six octets come from the subject: 0x86 is 1000 0110 in binary, with the top bit
    // set as described above. The next six, from 0xe9 to 0x47, come from the candidate's digest,
    // so they do not resemble the candidate itself. The last four, 00 00 01 c1, are those of the
    // candidate unchanged.
    const DDS_Octet expected[16] = {0x86, 0x06, 0x11, 0x48, 0x3e, 0xfd, 0xe9, 0xd6,
                                    0x2b, 0xaf, 0x97, 0x47, 0x00, 0x00, 0x01, 0xc1};
    EXPECT_EQ(0, std::memcmp(adjusted.value, expected, 16));
    EXPECT_TRUE(auth->return_identity_handle(auth, identity, nullptr));
}

// What a participant's announcement shows of it before any handshake.
TEST_F(Handshake, TheTokensNameTheSubjectsAndSignatureAlgorithmsOfTheCertificates) {
    validate(&alice, pki->alice, pki->ca, 1);
    // Collects the properties in the order the token holds them. As the vectors are then compared
    // whole, a change of order or an extra property fails the test just as a wrong value does.
    const auto propertiesOf = [](const DDS_DataHolder &token) {
        std::vector<std::pair<std::string, std::string>> out;
        for (DDS_Long i = 0; i < DDS_PropertySeq_get_length(&token.properties); ++i) {
            const DDS_Property_t *p = DDS_PropertySeq_get_reference(&token.properties, i);
            // A property not marked for propagation would not be sent to the peers that need it.
            EXPECT_TRUE(p->propagate) << p->name;
            out.emplace_back(p->name, p->value);
        }
        return out;
    };
    EXPECT_STREQ(alice.identityToken.class_id, "DDS:Auth:PKI-DH:1.0");
    const std::vector<std::pair<std::string, std::string>> identity = {
        {"dds.cert.sn", "/C=US/O=Qolv Test/CN=Alice"},
        {"dds.cert.algo", "ECDSA-SHA256"},
        {"dds.ca.sn", "/C=US/O=Qolv Test/CN=Identity CA"},
        {"dds.ca.algo", "ECDSA-SHA256"}};
    EXPECT_EQ(propertiesOf(alice.identityToken), identity);
    // Nothing else may travel in the token: the certificate itself is exchanged later, in the
    // handshake.
    EXPECT_EQ(DDS_BinaryPropertySeq_get_length(&alice.identityToken.binary_properties), 0);

    DDS_DataHolder permissionsToken{};
    ASSERT_TRUE(access->get_permissions_token(access, &permissionsToken, alice.permissions, nullptr));
    EXPECT_STREQ(permissionsToken.class_id, "DDS:Access:Permissions:1.0");
    const std::vector<std::pair<std::string, std::string>> permissions = {
        {"dds.perm_ca.sn", "/C=US/O=Qolv Test/CN=Permissions CA"}, {"dds.perm_ca.algo", "ECDSA-SHA256"}};
    EXPECT_EQ(propertiesOf(permissionsToken), permissions);
    EXPECT_TRUE(access->return_permissions_token(access, &permissionsToken, nullptr));
}

TEST_F(Handshake, AliceAndBobAuthenticateAndShareOneSecret) {
    aliceMeetsBob();
    // The four results are checked one by one, as the initiator and the replier end with different
    // codes: the one still has a final message to send, the other is simply done.
    const Outcome o = run(initiator, replier);
    EXPECT_EQ(o.request, DDS_TRUST_VALIDATION_PENDING_HANDSHAKE_MESSAGE);
    EXPECT_EQ(o.reply, DDS_TRUST_VALIDATION_PENDING_HANDSHAKE_MESSAGE);
    EXPECT_EQ(o.initiatorEnd, DDS_TRUST_VALIDATION_OK_FINAL_MESSAGE);
    ASSERT_EQ(o.replierEnd, DDS_TRUST_VALIDATION_OK) << o.refusal;

    DDS_TrustHandle initiatorSecret = sharedSecret(initiator);
    DDS_TrustHandle replierSecret = sharedSecret(replier);
    // Looks behind the opaque handles at the plug-in's own record, which is the only way to
    // compare the secrets themselves. The pointers lead into that record, so the handles are
    // returned only after the last comparison.
    const auto *a = qolvsecurity::recordOf<qolvsecurity::SharedSecret>(initiatorSecret);
    const auto *b = qolvsecurity::recordOf<qolvsecurity::SharedSecret>(replierSecret);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(0, std::memcmp(a->secret, b->secret, sizeof a->secret));
    EXPECT_EQ(0, std::memcmp(a->challenge1, b->challenge1, sizeof a->challenge1));
    EXPECT_EQ(0, std::memcmp(a->challenge2, b->challenge2, sizeof a->challenge2));
    // Guards against one challenge being copied into both places, which the comparisons between
    // the two sides would not notice.
    EXPECT_NE(0, std::memcmp(a->challenge1, a->challenge2, sizeof a->challenge1));
    EXPECT_TRUE(auth->return_sharedsecret_handle(auth, initiatorSecret, nullptr));
    EXPECT_TRUE(auth->return_sharedsecret_handle(auth, replierSecret, nullptr));

    // The same empty token serves as input and output, since the call is expected to refuse on the
    // state of the handshake.
    DDS_DataHolder done{};
    DDS_TrustPluginException ex{};
    EXPECT_EQ(auth->process_handshake(auth, &done, &done, replier->handshake, &ex), DDS_TRUST_VALIDATION_FAILED)
        << "a completed handshake takes no further message";
    EXPECT_NE(ex.message, nullptr);
}

// The initiator chooses the key agreement (ECDH on P-256 unless its
// participant names the MODP group) and the replier answers in it.
TEST_F(Handshake, TheReplierAgreesKeysAsTheInitiatorChose) {
    struct Case {
        const char *configured;
        const char *named;
        size_t least, most;
    };
    // An uncompressed P-256 point takes 1 + 32 + 32 = 65 octets, so its length is exact. A public
    // value of the 2048-bit group is a number of at most 2048 / 8 = 256 octets and can be shorter,
    // hence a range. The first case names nothing and shows which agreement is the default.
    const Case cases[] = {{nullptr, "ECDH+prime256v1-CEUM", 65, 65},
                          {"ECDH+prime256v1-CEUM", "ECDH+prime256v1-CEUM", 65, 65},
                          {"DH+MODP-2048-256", "DH+MODP-2048-256", 200, 256}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.named);
        validate(&alice, pki->alice, pki->ca, 1, c.configured);
        validate(&bob, pki->bob, pki->ca, 2, c.configured);
        aliceSide.self = &alice;
        bobSide.self = &bob;
        meet(&aliceSide, &bobSide);
        initiator = aliceSide.validation == DDS_TRUST_VALIDATION_PENDING_HANDSHAKE_REQUEST ? &aliceSide : &bobSide;
        replier = initiator == &aliceSide ? &bobSide : &aliceSide;
        std::vector<std::string> agreements;
        std::vector<size_t> publicLengths;
        // This tampering changes nothing and only records what passes. It is called for all three
        // messages, yet two agreement names are expected, one from the request and one from the
        // reply.
        const Outcome o = run(initiator, replier, [&](Message m, DDS_DataHolder *token) {
            DDS_BinaryProperty_t *agreement = propertyOf(token, "c.kagree_algo");
            if (agreement != nullptr) {
                agreements.emplace_back(
                    reinterpret_cast<const char *>(DDS_OctetSeq_get_contiguous_buffer(&agreement->value)),
                    size_t(DDS_OctetSeq_get_length(&agreement->value)));
            }
            // The request carries the initiator's dh1 and the reply the replier's dh2. The reply
            // echoes dh1 and the final message repeats both values, so the name is chosen by
            // message and the final one is not counted. Otherwise there would be three lengths
            // instead of two.
            DDS_BinaryProperty_t *value = propertyOf(token, m == Message::reply ? "dh2" : "dh1");
            if (value != nullptr && m != Message::final)
                publicLengths.push_back(size_t(DDS_OctetSeq_get_length(&value->value)));
        });
        ASSERT_EQ(o.replierEnd, DDS_TRUST_VALIDATION_OK) << o.refusal;
        EXPECT_EQ(agreements, (std::vector<std::string>{c.named, c.named}));
        ASSERT_EQ(publicLengths.size(), 2u);
        for (size_t length : publicLengths) {
            EXPECT_GE(length, c.least);
            EXPECT_LE(length, c.most);
        }
        DDS_TrustHandle initiatorSecret = sharedSecret(initiator);
        DDS_TrustHandle replierSecret = sharedSecret(replier);
        const auto *a = qolvsecurity::recordOf<qolvsecurity::SharedSecret>(initiatorSecret);
        const auto *b = qolvsecurity::recordOf<qolvsecurity::SharedSecret>(replierSecret);
        ASSERT_TRUE(a != nullptr && b != nullptr);
        EXPECT_EQ(0, std::memcmp(a->secret, b->secret, sizeof a->secret));
        EXPECT_TRUE(auth->return_sharedsecret_handle(auth, initiatorSecret, nullptr));
        EXPECT_TRUE(auth->return_sharedsecret_handle(auth, replierSecret, nullptr));
        // The next case meets afresh.
        for (Side *side : {&aliceSide, &bobSide}) release(side);
        // Everything validated in this round is given back by hand, because the next round
        // validates the same two parties again.
        for (Party *party : parties) {
            EXPECT_TRUE(auth->return_identity_token(auth, &party->identityToken, nullptr));
            EXPECT_TRUE(access->return_permission_handle(access, party->permissions, nullptr));
            EXPECT_TRUE(auth->return_identity_handle(auth, party->identity, nullptr));
            *party = Party{};
        }
        // Without this the next validate would list the same parties a second time, and TearDown
        // would give back handles already returned.
        parties.clear();
    }
}

TEST_F(Handshake, AParticipantNamingAnUnknownKeyAgreementIsRefused) {
    DDS_DomainParticipantQos qos;
    ASSERT_EQ(DDS_DomainParticipantQos_initialize(&qos), DDS_RETCODE_OK);
    // A working set for Alice except for the last property, so the refusal can only concern the
    // key agreement.
    const std::pair<const char *, std::string> properties[] = {
        {"dds.sec.auth.identity_ca", "data:," + pki->ca.certificate},
        {"dds.sec.auth.identity_certificate", "data:," + pki->alice.certificate},
        {"dds.sec.auth.private_key", "data:," + pki->alice.privateKey},
        {"dds.sec.auth.key_agreement", "DH+MODP-1024-160"},
    };
    for (const auto &[name, value] : properties) {
        DDS_PropertyQosPolicyHelper_assert_property(&qos.property, name, value.c_str(), DDS_BOOLEAN_FALSE);
    }
    DDS_GUID_t candidate{};
    candidate.value[15] = 0xc1;
    DDS_TrustHandle identity = nullptr;
    DDS_GUID_t adjusted{};
    DDS_TrustPluginException ex{};
    EXPECT_NE(auth->validate_local_identity(auth, &identity, &adjusted, 7, &qos, &candidate, &ex),
              DDS_TRUST_VALIDATION_OK);
    // A refused identity leaves no handle behind, so there is nothing to return.
    EXPECT_EQ(identity, nullptr);
    ASSERT_NE(ex.message, nullptr);
    // The message has to quote the value that was not understood, so that a user can find it in
    // the configuration.
    EXPECT_NE(std::string(ex.message).find("DH+MODP-1024-160"), std::string::npos);
    DDS_DomainParticipantQos_finalize(&qos);
}

TEST_F(Handshake, EachSideKnowsThePeersSubjectAndCredentialsOnlyOnceAuthenticated) {
    aliceMeetsBob();
    DDS_TrustPluginException ex{};
    // Alice already holds a remote handle for Bob, but at this point his name is merely a claim.
    // The call answers null with a code of its own, which tells "not yet authenticated" from other
    // failures.
    EXPECT_EQ(auth->get_subject_name_handle_from_identity_handle(auth, aliceSide.remote, &ex), nullptr);
    EXPECT_EQ(ex.code, DDS_TRUST_PLUGIN_EXCEPTION_CODE_NO_SUBJECT);
    ASSERT_EQ(run(initiator, replier).replierEnd, DDS_TRUST_VALIDATION_OK);

    // The same call serves a remote identity, known through the handshake, and a local one, known
    // from its own certificate.
    DDS_TrustHandle bobAtAlice = auth->get_subject_name_handle_from_identity_handle(auth, aliceSide.remote, nullptr);
    DDS_TrustHandle aliceAtBob = auth->get_subject_name_handle_from_identity_handle(auth, bobSide.remote, nullptr);
    DDS_TrustHandle aliceHerself = auth->get_subject_name_handle_from_identity_handle(auth, alice.identity, nullptr);
    EXPECT_EQ(subjectText(bobAtAlice), "CN=Bob,O=Qolv Test,C=US");
    EXPECT_EQ(subjectText(aliceAtBob), "CN=Alice,O=Qolv Test,C=US");
    EXPECT_EQ(subjectText(aliceHerself), "CN=Alice,O=Qolv Test,C=US");
    // These handles belong to their identities. Returning them is accepted but does not end them,
    // which the read after the loop confirms.
    for (DDS_TrustHandle h : {bobAtAlice, aliceAtBob, aliceHerself}) {
        EXPECT_TRUE(auth->return_subject_name_handle(auth, h, nullptr)) << "an identity's own handle stays valid";
    }
    EXPECT_EQ(subjectText(bobAtAlice), "CN=Bob,O=Qolv Test,C=US");

    // What access control is handed to check the peer's permissions.
    DDS_DataHolder credential{};
    // Obtained through the handshake handle and not the identity, so the handshake has to be kept
    // until this has been read.
    ASSERT_TRUE(auth->get_authenticated_peer_credential_token(auth, &credential, aliceSide.handshake, nullptr));
    DDS_BinaryProperty_t *certificate = propertyOf(&credential, "c.id");
    DDS_BinaryProperty_t *permissions = propertyOf(&credential, "c.perm");
    ASSERT_NE(certificate, nullptr);
    ASSERT_NE(permissions, nullptr);
    // The octets carry no terminator, so the text is built from pointer and length.
    const auto text = [](DDS_BinaryProperty_t *p) {
        return std::string(reinterpret_cast<const char *>(DDS_OctetSeq_get_contiguous_buffer(&p->value)),
                           static_cast<size_t>(DDS_OctetSeq_get_length(&p->value)));
    };
    EXPECT_EQ(text(certificate), pki->bob.certificate);
    EXPECT_EQ(text(permissions), pki->permissions);
    EXPECT_TRUE(auth->return_authenticated_peer_credential_token(auth, &credential, nullptr));
}

// One alteration: the message it applies to, the property to change and the way to change it. The
// text in what only labels the trace of a failure.
struct TamperCase {
    const char *what;
    Message at;
    const char *property;
    enum { flip, truncate, drop } change;
};

// The property has to be present in the chosen message; a wrong name in the table fails here
// instead of passing as an unaltered handshake. Flipping and shortening both need a value that is
// not empty.
void apply(const TamperCase &c, DDS_DataHolder *token) {
    DDS_BinaryProperty_t *p = propertyOf(token, c.property);
    ASSERT_NE(p, nullptr) << c.property;
    const DDS_Long length = DDS_OctetSeq_get_length(&p->value);
    switch (c.change) {
        // Inverts the lowest bit of the middle octet and leaves the length as it was: in a value
        // of 32 octets, octet 16 changes. A check of length alone would not notice it.
        case TamperCase::flip: *DDS_OctetSeq_get_reference(&p->value, length / 2) ^= 0x01; break;
        case TamperCase::truncate: DDS_OctetSeq_set_length(&p->value, length - 1); break;
        // The property is renamed and not removed, so the receiver no longer finds it under its
        // name while the rest of the message stays in place.
        case TamperCase::drop: DDS_String_replace(&p->name, "x.dropped"); break;
    }
}

TEST_F(Handshake, AnyValueAlteredInTransitFailsTheHandshake) {
    // The table follows the order of the messages. Some cases alter a value that a hash covers,
    // some the hash itself, and some a value echoed from an earlier message, so each kind of check
    // at the receiver is exercised.
    const TamperCase cases[] = {
        {"request's hash_c1", Message::request, "hash_c1", TamperCase::flip},
        {"request's participant data, against hash_c1", Message::request, "c.pdata", TamperCase::flip},
        {"request's permissions, against hash_c1", Message::request, "c.perm", TamperCase::flip},
        {"request's dh1 shortened", Message::request, "dh1", TamperCase::truncate},
        {"request's challenge1 missing", Message::request, "challenge1", TamperCase::drop},
        {"reply's signature", Message::reply, "signature", TamperCase::flip},
        {"reply's dh2", Message::reply, "dh2", TamperCase::flip},
        {"reply's challenge2", Message::reply, "challenge2", TamperCase::flip},
        {"reply's hash_c2", Message::reply, "hash_c2", TamperCase::flip},
        {"reply's echoed challenge1", Message::reply, "challenge1", TamperCase::flip},
        {"reply's echoed dh1", Message::reply, "dh1", TamperCase::flip},
        {"reply's certificate missing", Message::reply, "c.id", TamperCase::drop},
        {"reply's signature missing", Message::reply, "signature", TamperCase::drop},
        {"final signature", Message::final, "signature", TamperCase::flip},
        {"final dh1", Message::final, "dh1", TamperCase::flip},
        {"final dh2", Message::final, "dh2", TamperCase::flip},
        {"final challenge2", Message::final, "challenge2", TamperCase::flip},
        {"final hash_c1 shortened", Message::final, "hash_c1", TamperCase::truncate},
        {"final hash_c2", Message::final, "hash_c2", TamperCase::flip},
    };
    aliceMeetsBob();
    for (const TamperCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Called for each message that is sent, but it acts only on the one the case names.
        const Outcome o = run(initiator, replier, [&c](Message m, DDS_DataHolder *token) {
            if (m == c.at) apply(c, token);
        });
        // An altered message is noticed by the side that receives it: the request by the replier,
        // the reply by the initiator, the final message by the replier again. With the reply
        // altered, for instance, initiatorEnd is the step to look at.
        const DDS_Long failedStep = c.at == Message::request ? o.reply
                                    : c.at == Message::reply ? o.initiatorEnd
                                                             : o.replierEnd;
        EXPECT_EQ(failedStep, DDS_TRUST_VALIDATION_FAILED);
        // The steps start out as failed, so the text is what shows that one was really run and
        // refused.
        EXPECT_FALSE(o.refusal.empty());
        EXPECT_NE(o.replierEnd, DDS_TRUST_VALIDATION_OK);
        // A handshake that failed is not taken up again: both sides drop their state and meet
        // afresh. The roles chosen at the start still hold, since the GUIDs that decide them have
        // not changed.
        release(initiator);
        release(replier);
        meet(&aliceSide, &bobSide);
    }
}

TEST_F(Handshake, APeerOfAnotherCaOrUnderAGuidItsCertificateDoesNotGiveIsRefused) {
    aliceMeetsBob();
    // Mallory is validated against the authority that issued the certificate, so the local check
    // passes and the refusal is left to Bob.
    validate(&mallory, pki->mallory, pki->otherCa, 3);
    mallorySide.self = &mallory;
    // A side of its own for Bob, as bobSide already holds his state towards Alice.
    bobForMallory.self = &bob;
    meet(&mallorySide, &bobForMallory);
    // Mallory begins whatever the order of the GUIDs, so that Bob is the one who receives the
    // certificate first.
    Outcome o = run(&mallorySide, &bobForMallory);
    EXPECT_EQ(o.reply, DDS_TRUST_VALIDATION_FAILED) << "Mallory's certificate does not chain to Bob's CA";
    EXPECT_NE(o.refusal.find("CA"), std::string::npos) << o.refusal;

    // Bob known to Alice under another GUID, and Alice to Bob.
    release(&aliceSide);
    release(&bobSide);
    DDS_GUID_t notBobs = bob.guid;
    // Octets 0 to 5 of a GUID follow from the certificate's subject. Changing a bit in octet 3
    // here, and in octet 2 for Alice below, gives a GUID that her or his certificate cannot yield.
    notBobs.value[3] ^= 0x10;
    meet(&aliceSide, &bobSide, &notBobs);
    DDS_GUID_t notAlices = alice.guid;
    notAlices.value[2] ^= 0x10;
    aliceElsewhere.self = &alice;
    bobElsewhere.self = &bob;
    // Bob comes first because meet changes the GUID only in the view of its first side. The run
    // below still has Alice begin.
    meet(&bobElsewhere, &aliceElsewhere, &notAlices);

    o = run(&aliceSide, &bobSide);  // Alice expects Bob under notBobs
    // Bob was told the true GUID of Alice, so he replies. Alice sees Bob's certificate only in
    // that reply, and so refuses one step later than Bob does in the next run.
    EXPECT_EQ(o.reply, DDS_TRUST_VALIDATION_PENDING_HANDSHAKE_MESSAGE);
    EXPECT_EQ(o.initiatorEnd, DDS_TRUST_VALIDATION_FAILED);
    EXPECT_NE(o.refusal.find("GUID"), std::string::npos) << o.refusal;
    o = run(&aliceElsewhere, &bobElsewhere);  // Bob expects Alice under notAlices
    EXPECT_EQ(o.reply, DDS_TRUST_VALIDATION_FAILED);
    EXPECT_NE(o.refusal.find("GUID"), std::string::npos) << o.refusal;
}

// Replaces the whole value. The length comes from the string, so the octets need no terminator.
void setOctets(DDS_BinaryProperty_t *p, const std::string &text) {
    DDS_OctetSeq_from_array(&p->value, reinterpret_cast<const DDS_Octet *>(text.data()),
                            static_cast<DDS_Long>(text.size()));
}

TEST_F(Handshake, APeersPermissionsAreReadOnlyOnceAuthenticatedAndSignedByThePermissionsCa) {
    aliceMeetsBob();
    DDS_DataHolder credential{};
    DDS_TrustPluginException ex{};
    // The credential is still empty here and Alice's handle for Bob not yet authenticated. The
    // same handle is used again after the handshake and is then accepted.
    EXPECT_EQ(access->validate_remote_permissions(access, alice.identity, aliceSide.remote, nullptr, &credential, &ex),
              nullptr)
        << "Bob is not authenticated yet";
    EXPECT_NE(ex.message, nullptr);
    ASSERT_EQ(run(initiator, replier).replierEnd, DDS_TRUST_VALIDATION_OK);
    ASSERT_TRUE(auth->get_authenticated_peer_credential_token(auth, &credential, aliceSide.handshake, nullptr));

    // The local identity comes first and the remote one second. The resulting handle stands for
    // what Bob may do as Alice sees it, and it is returned like a local permissions handle.
    DDS_TrustHandle bobsPermissions =
        access->validate_remote_permissions(access, alice.identity, aliceSide.remote, nullptr, &credential, nullptr);
    ASSERT_NE(bobsPermissions, nullptr);
    EXPECT_TRUE(access->check_remote_participant(access, bobsPermissions, 7, nullptr, nullptr));
    DDS_PublicationBuiltinTopicData publication;
    DDS_SubscriptionBuiltinTopicData subscription;
    ASSERT_TRUE(DDS_PublicationBuiltinTopicData_initialize(&publication));
    ASSERT_TRUE(DDS_SubscriptionBuiltinTopicData_initialize(&subscription));
    DDS_String_replace(&publication.topic_name, "GuardedData");
    DDS_String_replace(&subscription.topic_name, "GuardedData");
    // The grant allows publishing on every topic and names no subscribing. The same topic name in
    // both calls shows that the direction decides, not the topic.
    EXPECT_TRUE(access->check_remote_datawriter(access, bobsPermissions, 7, &publication, nullptr));
    EXPECT_FALSE(access->check_remote_datareader(access, bobsPermissions, 7, &subscription, nullptr, nullptr))
        << "Bob's grant has no subscribe rule";
    DDS_PublicationBuiltinTopicData_finalize(&publication);
    DDS_SubscriptionBuiltinTopicData_finalize(&subscription);
    EXPECT_TRUE(access->return_permission_handle(access, bobsPermissions, nullptr));

    // The same grant altered, or signed by another CA, is never read.
    DDS_BinaryProperty_t *document = propertyOf(&credential, "c.perm");
    std::string altered = pki->permissions;
    // A single character of the signed text is replaced by a space, so the length stays the same
    // and the signature is what no longer fits.
    altered[altered.find("<default>DENY")] = ' ';
    // The second text says the same as the accepted one and is properly signed, but by an
    // authority the participant was not configured with.
    for (const std::string &text : {altered, pkitest::signDocument(pki->otherCa, handshakePermissionsText())}) {
        setOctets(document, text);
        // Cleared on each pass, so that a message left from the one before cannot satisfy the
        // check below.
        ex = DDS_TrustPluginException{};
        EXPECT_EQ(
            access->validate_remote_permissions(access, alice.identity, aliceSide.remote, nullptr, &credential, &ex),
            nullptr);
        EXPECT_NE(ex.message, nullptr);
    }
    EXPECT_TRUE(auth->return_authenticated_peer_credential_token(auth, &credential, nullptr));
}

TEST_F(Handshake, SubjectNamesRoundTripAndCompareAsDistinguishedNames) {
    aliceMeetsBob();
    ASSERT_EQ(run(initiator, replier).replierEnd, DDS_TRUST_VALIDATION_OK);
    using MatchesSubject =
        DDS_Boolean (*)(DDS_TrustAuthenticationPlugin *, DDS_TrustHandle, DDS_TrustHandle, DDS_TrustPluginException *);
    // The table holds this entry under another type, so it is cast to its real signature before it
    // is called.
    auto matches = reinterpret_cast<MatchesSubject>(auth->check_identity_matches_subject_name);
    ASSERT_NE(matches, nullptr);
    // Which of Bob (at Alice) and Alice (at Bob) each text names.
    const struct {
        const char *text;
        bool isBob;
        bool isAlice;
    } cases[] = {
        {"CN=Bob,O=Qolv Test,C=US", true, false}, {"C=US, O=Qolv Test, CN=Bob", true, false},
        {"cn=Bob,o=Qolv Test,c=US", true, false}, {"CN=Alice,O=Qolv Test,C=US", false, true},
        {"CN=Bob,O=Qolv Test", false, false},     {"CN=Bob,O=Qolv Test,C=US,OU=Extra", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        DDS_TrustHandle subject = auth->get_subject_name_handle_from_subject_name_string(auth, c.text, nullptr);
        ASSERT_NE(subject, nullptr);
        EXPECT_EQ(matches(auth, aliceSide.remote, subject, nullptr), c.isBob);
        EXPECT_EQ(matches(auth, bobSide.remote, subject, nullptr), c.isAlice);
        EXPECT_TRUE(auth->return_subject_name_handle(auth, subject, nullptr));
    }

    // A subject without a country is another subject.
    validate(&bobOfExample, pki->bobOfExample, pki->ca, 4);
    // This handle belongs to the identity and goes with it, unlike those made from a string below,
    // which the test returns one by one.
    DDS_TrustHandle exampleSubject =
        auth->get_subject_name_handle_from_identity_handle(auth, bobOfExample.identity, nullptr);
    EXPECT_EQ(subjectText(exampleSubject), "CN=Bob,O=Example Test");
    for (const char *text : {"CN=Bob,O=Example Test", "CN=Bob,O=Qolv Test,C=US"}) {
        DDS_TrustHandle subject = auth->get_subject_name_handle_from_subject_name_string(auth, text, nullptr);
        EXPECT_EQ(matches(auth, bobOfExample.identity, subject, nullptr),
                  std::strcmp(text, "CN=Bob,O=Example Test") == 0)
            << text;
        EXPECT_TRUE(auth->return_subject_name_handle(auth, subject, nullptr));
    }

    // Text read back is the same name, most specific attribute first.
    DDS_TrustHandle reordered =
        auth->get_subject_name_handle_from_subject_name_string(auth, "C=US, O=Qolv Test, CN=Bob", nullptr);
    // Reading a name keeps the order it was written in and drops the spaces after the commas,
    // although the comparison above ignores order.
    EXPECT_EQ(subjectText(reordered), "C=US,O=Qolv Test,CN=Bob");
    EXPECT_TRUE(auth->return_subject_name_handle(auth, reordered, nullptr));
    DDS_TrustHandle subject =
        auth->get_subject_name_handle_from_subject_name_string(auth, "CN=Bob, O=Qolv Test, C=US", nullptr);
    EXPECT_EQ(subjectText(subject), "CN=Bob,O=Qolv Test,C=US");
    char small[4];
    DDS_UnsignedLong size = sizeof small;
    EXPECT_EQ(auth->get_subject_name_string_from_subject_name_handle(auth, small, &size, subject, nullptr),
              DDS_TRUST_SUBJECT_NAME_TOO_SMALL);
    // The text has 23 characters, so 24 octets are needed with its terminator. The caller learns
    // this from the size and can call again with a buffer that fits.
    EXPECT_EQ(size, std::strlen("CN=Bob,O=Qolv Test,C=US") + 1);
    EXPECT_TRUE(auth->return_subject_name_handle(auth, subject, nullptr));
    // Four ways to be no name: nothing, no attribute at all, an attribute without a value, and an
    // attribute type that is not known.
    for (const char *malformed : {"", "not a name", "CN=", "XYZZY=1"}) {
        DDS_TrustPluginException ex{};
        EXPECT_EQ(auth->get_subject_name_handle_from_subject_name_string(auth, malformed, &ex), nullptr) << malformed;
        EXPECT_NE(ex.message, nullptr);
    }
}

TEST_F(Handshake, MatchedParticipantsExchangeTheirParticipantCryptoTokens) {
    aliceMeetsBob();
    ASSERT_EQ(run(initiator, replier).replierEnd, DDS_TRUST_VALIDATION_OK);
    DDS_ParticipantTrustAttributes attributes{};
    attributes.is_rtps_protected = DDS_BOOLEAN_TRUE;
    attributes.plugin_participant_attributes = 0x80000001u;
    // What one side holds during the exchange, in the order it is obtained. Index 0 is Alice and
    // index 1 is Bob throughout the test.
    struct Keys {
        Side *side;
        DDS_TrustHandle local = nullptr;
        DDS_TrustHandle remote = nullptr;
        DDS_TrustHandle secret = nullptr;
        DDS_DataHolderSeq tokens = DDS_SEQUENCE_INITIALIZER;
    } keys[] = {{&aliceSide}, {&bobSide}};
    for (Keys &k : keys) {
        k.local = crypto->register_local_participant(crypto, nullptr, k.side->self->identity, k.side->self->permissions,
                                                     nullptr, &attributes, nullptr);
        ASSERT_NE(k.local, nullptr);
        DDS_TrustPluginException ex{};
        // Tried first without the secret, which has to be refused because the keys between the two
        // participants are derived from it. The same call with the secret then succeeds.
        EXPECT_EQ(crypto->register_matched_remote_participant(crypto, k.local, k.side->remote, nullptr, nullptr, &ex),
                  nullptr)
            << "no keys without a shared secret";
        EXPECT_NE(ex.message, nullptr);
        k.secret = sharedSecret(k.side);
        k.remote =
            crypto->register_matched_remote_participant(crypto, k.local, k.side->remote, nullptr, k.secret, nullptr);
        ASSERT_NE(k.remote, nullptr);
        // Made for one particular peer, so both the local and the remote handle have to exist
        // already.
        ASSERT_TRUE(crypto->create_local_participant_interceptor_state(crypto, &k.tokens, k.local, k.remote, nullptr));
        ASSERT_EQ(DDS_DataHolderSeq_get_length(&k.tokens), 1);
        DDS_DataHolder *token = DDS_DataHolderSeq_get_reference(&k.tokens, 0);
        EXPECT_STREQ(token->class_id, "DDS:Crypto:AES_GCM_GMAC");
        DDS_BinaryProperty_t *material = propertyOf(token, "dds.cryp.keymat");
        ASSERT_NE(material, nullptr);
        // Octet 3 is the last of the first four octets of the key material. The value follows from
        // the ENCRYPT kind in the governance document.
        EXPECT_EQ(*DDS_OctetSeq_get_reference(&material->value, 3), 4) << "AES-256 GCM when RTPS is encrypted";
    }
    // Each side takes the other's tokens; a damaged token is refused.
    EXPECT_TRUE(crypto->set_remote_participant_interceptor_state(crypto, keys[0].local, keys[0].remote, &keys[1].tokens,
                                                                 nullptr));
    EXPECT_TRUE(crypto->set_remote_participant_interceptor_state(crypto, keys[1].local, keys[1].remote, &keys[0].tokens,
                                                                 nullptr));
    // Both derived the same key-exchange keys, and each now holds the
    // key material the other made.
    using qolvsecurity::LocalKeys;
    using qolvsecurity::RemoteKeys;
    const RemoteKeys *bobAtAlice = qolvsecurity::recordOf<RemoteKeys>(keys[0].remote);
    const RemoteKeys *aliceAtBob = qolvsecurity::recordOf<RemoteKeys>(keys[1].remote);
    ASSERT_NE(bobAtAlice, nullptr);
    ASSERT_NE(aliceAtBob, nullptr);
    // These keys never travel. Each side derives them from the shared secret, so equal values show
    // that both derivations agree. The key and the salt must still differ from one another.
    EXPECT_EQ(0, std::memcmp(bobAtAlice->kxMasterKey, aliceAtBob->kxMasterKey, 32));
    EXPECT_EQ(0, std::memcmp(bobAtAlice->kxMasterSalt, aliceAtBob->kxMasterSalt, 32));
    EXPECT_NE(0, std::memcmp(bobAtAlice->kxMasterKey, bobAtAlice->kxMasterSalt, 32));
    // Compares the records octet for octet, so a single field not carried over would show.
    const auto sameKeys = [](const qolvsecurity::KeyMaterial &a, const qolvsecurity::KeyMaterial &b) {
        return std::memcmp(&a, &b, sizeof a) == 0;
    };
    // Again crosswise: what Alice holds of Bob has to equal what Bob made for himself, and the
    // other way round.
    EXPECT_TRUE(sameKeys(bobAtAlice->keys, qolvsecurity::recordOf<LocalKeys>(keys[1].local)->keys));
    EXPECT_TRUE(sameKeys(aliceAtBob->keys, qolvsecurity::recordOf<LocalKeys>(keys[0].local)->keys));

    DDS_BinaryProperty_t *material = propertyOf(DDS_DataHolderSeq_get_reference(&keys[0].tokens, 0), "dds.cryp.keymat");
    // Alice's token, accepted by Bob a moment ago, is now one octet short, so the refusal can only
    // be due to its length.
    DDS_OctetSeq_set_length(&material->value, DDS_OctetSeq_get_length(&material->value) - 1);
    DDS_TrustPluginException ex{};
    EXPECT_FALSE(
        crypto->set_remote_participant_interceptor_state(crypto, keys[1].local, keys[1].remote, &keys[0].tokens, &ex));
    EXPECT_NE(ex.message, nullptr);
    // Returning the tokens empties the sequence, and finalizing then frees the sequence itself.
    // The remote participant is unregistered before the local one it was registered under, and the
    // secret goes last.
    for (Keys &k : keys) {
        EXPECT_TRUE(crypto->return_interceptor_state(crypto, &k.tokens, nullptr));
        EXPECT_EQ(DDS_DataHolderSeq_get_length(&k.tokens), 0);
        DDS_DataHolderSeq_finalize(&k.tokens);
        EXPECT_TRUE(crypto->unregister_participant(crypto, k.remote, nullptr));
        EXPECT_TRUE(crypto->unregister_participant(crypto, k.local, nullptr));
        EXPECT_TRUE(auth->return_sharedsecret_handle(auth, k.secret, nullptr));
    }
}

}  // namespace

namespace {

// A peer the identity CA's revocation list names fails the handshake
// whoever begins it and is never authenticated; any other identity of the
// CA, or any identity without a list, is taken on.
TEST_F(Handshake, APeerTheIdentityCaRevokedIsRefusedOthersAreAuthenticated) {
    // listGiven is kept apart from the names to revoke, because a list that revokes nobody is not
    // the same as having no list.
    struct Case {
        const char *what;
        std::vector<const Credentials *> revoked;
        bool listGiven;
        const Credentials *peer;
        bool authenticated;
    };
    const Case cases[] = {
        {"no revocation list: Bob", {}, false, &pki->bob, true},
        {"list revoking Bob: Bob", {&pki->bob}, true, &pki->bob, false},
        {"list revoking Bob: Carol", {&pki->bob}, true, &pki->carol, true},
        {"list revoking Carol and Bob: Bob", {&pki->carol, &pki->bob}, true, &pki->bob, false},
        {"empty list: Bob", {}, true, &pki->bob, true},
    };
    // Each case uses two seeds, so the five cases take 10 and 11, 12 and 13, and so on up to 18
    // and 19. The parties of earlier cases stay alive until TearDown, and distinct seeds give them
    // distinct candidates.
    DDS_Octet seed = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string crl = c.listGiven ? "data:," + pkitest::revocationList(pki->ca, c.revoked) : "";
        const Outcome o = aliceWithCrlMeets(crl, *c.peer, seed);
        seed = static_cast<DDS_Octet>(seed + 2);
        // Alice knows the peer's subject only once it is authenticated.
        DDS_TrustPluginException ex{};
        // Asked of Alice's side, as she is the one holding the list; the peer has no reason to
        // refuse her.
        DDS_TrustHandle subject = auth->get_subject_name_handle_from_identity_handle(auth, aliceWithCrl->remote, &ex);
        if (c.authenticated) {
            EXPECT_EQ(o.replierEnd, DDS_TRUST_VALIDATION_OK) << o.refusal;
            EXPECT_NE(subject, nullptr);
        } else {
            EXPECT_NE(o.replierEnd, DDS_TRUST_VALIDATION_OK);
            // Either step may be the one that fails, depending on who began. As replier Alice sees
            // the peer's certificate in the request, as initiator only in the reply.
            EXPECT_TRUE(o.reply == DDS_TRUST_VALIDATION_FAILED || o.initiatorEnd == DDS_TRUST_VALIDATION_FAILED);
            EXPECT_NE(o.refusal.find("revoked"), std::string::npos) << o.refusal;
            EXPECT_EQ(subject, nullptr);
            EXPECT_EQ(ex.code, DDS_TRUST_PLUGIN_EXCEPTION_CODE_NO_SUBJECT);
        }
        if (subject != nullptr) {
            EXPECT_TRUE(auth->return_subject_name_handle(auth, subject, nullptr));
        }
    }
}

// A list revoking the identity itself, or one that does not load or is
// not the identity CA's, refuses the local identity with why.
TEST_F(Handshake, AnIdentityCrlRevokingTheIdentityOrNotTheCasRefusesTheLocalIdentity) {
    const std::string revokingBob = pkitest::revocationList(pki->ca, {&pki->bob});
    const std::string revokingAlice = pkitest::revocationList(pki->ca, {&pki->alice});
    std::string garbled = revokingBob;
    // The position lies 20 characters past the end of the first line, so inside the encoded body.
    // An asterisk is not a base64 character, so the list still has its opening and closing lines
    // but its content cannot be decoded.
    garbled.replace(garbled.find('\n') + 20, 8, "********");
    // A real file for the case that reads the list by path. It is closed at the end of the next
    // statement, before the plug-in opens it.
    const std::string crlFile = ::testing::TempDir() + "identity_crl_revoking_alice.pem";
    std::ofstream(crlFile) << revokingAlice;
    struct Case {
        const char *what;
        std::string property;
        const char *refusal;  // null: accepted
    };
    // Two lists are given by writing one after the other in a single value. The accepted pair
    // shows that this is allowed, and the good list followed by a garbled one shows that the rest
    // is not ignored once the first has loaded. Two cases separate a list naming another issuer
    // from one that names the right issuer but carries another's signature.
    const Case cases[] = {
        {"revoking another", "data:," + revokingBob, nullptr},
        {"two lists, neither revoking Alice", "data:," + revokingBob + revokingBob, nullptr},
        {"revoking Alice", "data:," + revokingAlice, "revoked"},
        {"revoking Alice, from a file", "file:" + crlFile, "revoked"},
        {"of another CA", "data:," + pkitest::revocationList(pki->otherCa, {&pki->bob}),
         "not issued by the identity CA"},
        {"naming the CA, signed by another", "data:," + pkitest::revocationList(pki->ca, {&pki->bob}, &pki->otherCa),
         "not signed by the identity CA"},
        {"garbled", "data:," + garbled, "does not decode"},
        {"a good list then a garbled one", "data:," + revokingBob + garbled, "does not decode"},
        {"not PEM", "data:,no list here", "holds no CRL"},
        {"neither a file nor data", "crl.pem", "identity_crl"},
        {"a missing file", "file:" + ::testing::TempDir() + "no_such_crl.pem", "unreadable"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case validates a new identity and gives it back within the call, so no case depends
        // on the one before.
        const auto [result, refusal] = validateAliceWithCrl(c.property);
        if (c.refusal == nullptr) {
            EXPECT_EQ(result, DDS_TRUST_VALIDATION_OK) << refusal;
        } else {
            EXPECT_EQ(result, DDS_TRUST_VALIDATION_FAILED);
            EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
        }
    }
    // Reached even when a case fails, as the checks in the loop record a failure without leaving
    // the test.
    std::remove(crlFile.c_str());
}

}  // namespace
