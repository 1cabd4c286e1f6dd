// The participant and endpoint security info a secure participant
// announces, as access control derives it from the governance: peers of
// other makes match only words equal to their own, so for each governance
// below the words are those such a peer announces for the same document.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <string>

#include "dds_c/dds_c.h"
#include "dds_c/dds_c_trust_plugins.h"
#include "test_pki.h"

namespace {

using pkitest::Credentials;

// Signs a governance document for each table row, hands it to the plug-in suite loaded from the
// shared library, and compares the four security words that come back with the expected ones. The
// fixture makes the certificates once for the suite of tests, while the library and plug-in suite
// are opened afresh for each test. Within a row, a validated identity yields a permissions handle,
// and that handle yields the participant and writer attributes. Two words are rebuilt here from
// boolean flags and two are read directly from the plug-in's own masks.
struct WordsPki {
    Credentials ca = pkitest::authority("Identity CA");
    Credentials permissionsCa = pkitest::authority("Permissions CA");
    Credentials alice = pkitest::issue(ca, "Alice");
    // Member initializers run in declaration order, so permissionsCa must stay above this member
    // and ca above alice. The subject_name lists the certificate's attributes in reverse, most
    // specific first: the certificate is built as C, O, CN and named here as CN, O, C.
    std::string permissions = pkitest::signDocument(
        permissionsCa,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dds><permissions><grant name=\"Alice\">"
        "<subject_name>CN=Alice,O=Qolv Test,C=US</subject_name>"
        "<validity><not_before>2020-01-01T00:00:00</not_before><not_after>2090-01-01T00:00:00</not_after>"
        "</validity><allow_rule><domains><id>0</id></domains><publish><topics><topic>*</topic></topics></publish>"
        "<subscribe><topics><topic>*</topic></topics></subscribe></allow_rule><default>DENY</default></grant>"
        "</permissions></dds>\n");
};

// One domain rule for domain 0 with the domain-wide kinds given and one
// topic rule for every topic, each enable_* flag on.
std::string governanceOf(const char *rtps, const char *discovery, const char *liveliness, const char *metadata,
                         const char *data) {
    // The arguments start with rtps, but the document places discovery and liveliness before it.
    // All five are plain strings, so the compiler won't notice a swapped pair. Wrapping the first
    // literal in std::string is what makes the following + operators concatenate.
    return std::string(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dds><domain_access_rules><domain_rule>"
               "<domains><id>0</id></domains>"
               "<allow_unauthenticated_participants>false</allow_unauthenticated_participants>"
               "<enable_join_access_control>true</enable_join_access_control>"
               "<discovery_protection_kind>") +
           discovery + "</discovery_protection_kind><liveliness_protection_kind>" + liveliness +
           "</liveliness_protection_kind><rtps_protection_kind>" + rtps +
           "</rtps_protection_kind><topic_access_rules><topic_rule><topic_expression>*</topic_expression>"
           "<enable_discovery_protection>true</enable_discovery_protection>"
           "<enable_liveliness_protection>true</enable_liveliness_protection>"
           "<enable_read_access_control>true</enable_read_access_control>"
           "<enable_write_access_control>true</enable_write_access_control><metadata_protection_kind>" +
           metadata + "</metadata_protection_kind><data_protection_kind>" + data +
           "</data_protection_kind></topic_rule></topic_access_rules></domain_rule></domain_access_rules></dds>\n";
}

// The first word as announced, from access control's flags (each flag
// one bit, valid on top).
uint32_t participantWordOf(const DDS_ParticipantTrustAttributes &a) {
    // With all three flags set the result is 0x80000007; with rtps unprotected but discovery and
    // liveliness protected it is 0x80000006.
    return 0x80000000u | (a.is_rtps_protected ? 0x1u : 0) | (a.is_discovery_protected ? 0x2u : 0) |
           (a.is_liveliness_protected ? 0x4u : 0);
}

// For the SIGN row every flag but is_key_protected is expected, so 0x1 + 0x2 + 0x4 + 0x8 + 0x10 +
// 0x40 gives 0x8000005f. The NONE row still expects 0x80000047, because read, write, discovery and
// liveliness follow the topic rule's enable_* flags and not the protection kinds.
uint32_t endpointWordOf(const DDS_EndpointTrustAttributes &a) {
    return 0x80000000u | (a.is_read_protected ? 0x1u : 0) | (a.is_write_protected ? 0x2u : 0) |
           (a.is_discovery_protected ? 0x4u : 0) | (a.is_submessage_protected ? 0x8u : 0) |
           (a.is_payload_protected ? 0x10u : 0) | (a.is_key_protected ? 0x20u : 0) |
           (a.is_liveliness_protected ? 0x40u : 0);
}

class SecurityInfoWords : public ::testing::Test {
protected:
    static void SetUpTestSuite() { pki = new WordsPki; }
    static void TearDownTestSuite() {
        delete pki;
        pki = nullptr;
    }
    void SetUp() override {
        // RTLD_NOW resolves undefined functions at once, so one that is missing fails here with a
        // dlerror text instead of at some later call.
        library = dlopen("libqolvsecurity.so", RTLD_NOW);
        ASSERT_NE(library, nullptr) << dlerror();
        auto create =
            reinterpret_cast<DDS_TrustPluginSuite_CreateFunction>(dlsym(library, "ZUV_Security_PluginSuite_create"));
        ASSERT_NE(create, nullptr);
        create(&suite, nullptr);
        ASSERT_NE(suite, nullptr);
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, hence both null checks.
        // The suite came from the library, so it is deleted before the library is unloaded.
        if (suite != nullptr) {
            EXPECT_TRUE(suite->delete_function(suite));
        }
        if (library != nullptr) dlclose(library);
    }

    static WordsPki *pki;
    void *library = nullptr;
    DDS_TrustPluginSuite *suite = nullptr;
};

WordsPki *SecurityInfoWords::pki = nullptr;

struct WordsCase {
    const char *governance;
    const char *rtps;
    const char *discovery;
    const char *liveliness;
    const char *metadata;
    const char *data;
    // In both arrays, element 0 is the word rebuilt from the flags and element 1 the plug-in's own
    // mask.
    uint32_t participant[2];
    uint32_t endpoint[2];
};

TEST_F(SecurityInfoWords, AreThoseAPeerOfAnotherMakeAnnouncesForTheSameGovernance) {
    const char *const kOrigin = "ENCRYPT_WITH_ORIGIN_AUTHENTICATION";
    // SIGN and ENCRYPT give the same participant flags, but only ENCRYPT sets low bits in the
    // plug-in mask: 0x80000000 against 0x80000007. Origin authentication adds further bits. In the
    // last row, encrypted discovery gives 0x2, and origin authentication of discovery and
    // liveliness gives 0x10 and 0x20, so the mask is 0x80000032; liveliness is only signed, so 0x4
    // stays clear.
    const WordsCase cases[] = {
        {"every kind ENCRYPT",
         "ENCRYPT",
         "ENCRYPT",
         "ENCRYPT",
         "ENCRYPT",
         "ENCRYPT",
         {0x80000007u, 0x80000007u},
         {0x8000007fu, 0x80000003u}},
        {"every kind SIGN",
         "SIGN",
         "SIGN",
         "SIGN",
         "SIGN",
         "SIGN",
         {0x80000007u, 0x80000000u},
         {0x8000005fu, 0x80000000u}},
        {"every kind NONE",
         "NONE",
         "NONE",
         "NONE",
         "NONE",
         "NONE",
         {0x80000000u, 0x80000000u},
         {0x80000047u, 0x80000000u}},
        {"origin authentication of messages and metadata",
         kOrigin,
         "ENCRYPT",
         "ENCRYPT",
         "SIGN_WITH_ORIGIN_AUTHENTICATION",
         "ENCRYPT",
         {0x80000007u, 0x8000000fu},
         {0x8000007fu, 0x80000006u}},
        {"origin authentication of discovery and liveliness",
         "NONE",
         kOrigin,
         "SIGN_WITH_ORIGIN_AUTHENTICATION",
         kOrigin,
         "NONE",
         {0x80000006u, 0x80000032u},
         {0x8000004fu, 0x80000005u}},
    };
    DDS_TrustAuthenticationPlugin *auth = &suite->authentication;
    DDS_TrustAccessControlPlugin *access = &suite->access_control;
    for (const WordsCase &c : cases) {
        SCOPED_TRACE(c.governance);
        // The signer must be the authority passed below as dds.sec.access.permissions_ca, which
        // also signed the permissions.
        const std::string governance = pkitest::signDocument(
            pki->permissionsCa, governanceOf(c.rtps, c.discovery, c.liveliness, c.metadata, c.data));
        DDS_DomainParticipantQos qos;
        ASSERT_EQ(DDS_DomainParticipantQos_initialize(&qos), DDS_RETCODE_OK);
        const std::pair<const char *, std::string> properties[] = {
            {"dds.sec.auth.identity_ca", "data:," + pki->ca.certificate},
            {"dds.sec.auth.identity_certificate", "data:," + pki->alice.certificate},
            {"dds.sec.auth.private_key", "data:," + pki->alice.privateKey},
            {"dds.sec.access.permissions_ca", "data:," + pki->permissionsCa.certificate},
            {"dds.sec.access.governance", "data:," + governance},
            {"dds.sec.access.permissions", "data:," + pki->permissions},
        };
        for (const auto &[name, value] : properties) {
            // The last argument keeps the property from being propagated through discovery; the
            // private key is among these values.
            DDS_PropertyQosPolicyHelper_assert_property(&qos.property, name, value.c_str(), DDS_BOOLEAN_FALSE);
        }
        DDS_TrustHandle identity = nullptr;
        DDS_GUID_t guid{};
        DDS_GUID_t candidate{};
        candidate.value[15] = 0xc1;
        ASSERT_EQ(auth->validate_local_identity(auth, &identity, &guid, 0, &qos, &candidate, nullptr),
                  DDS_TRUST_VALIDATION_OK);
        DDS_TrustHandle permissions = access->validate_local_permissions(access, identity, 0, &qos, nullptr);
        // Finalized ahead of the assertion, because a failing ASSERT_NE returns from the test at
        // once.
        DDS_DomainParticipantQos_finalize(&qos);
        ASSERT_NE(permissions, nullptr);

        DDS_ParticipantTrustAttributes participant{};
        ASSERT_TRUE(access->get_participant_sec_attributes(access, &participant, permissions, 0, nullptr));
        // These comparisons are EXPECT, so one wrong word doesn't hide the others or stop the
        // later rows.
        EXPECT_EQ(participantWordOf(participant), c.participant[0]);
        EXPECT_EQ(participant.plugin_participant_attributes, c.participant[1]);
        DDS_EndpointTrustAttributes endpoint{};
        // The governance has a single topic rule with the expression *, so the topic name chosen
        // here doesn't affect the words.
        ASSERT_TRUE(access->get_datawriter_sec_attributes(access, permissions, "Square", &endpoint, nullptr));
        EXPECT_EQ(endpointWordOf(endpoint), c.endpoint[0]);
        EXPECT_EQ(endpoint.plugin_endpoint_attributes, c.endpoint[1]);

        // Handles and attributes go back in the reverse order of their making, the identity last
        // because the permissions were validated from it.
        EXPECT_TRUE(access->return_datawriter_sec_attributes(access, &endpoint, nullptr));
        EXPECT_TRUE(access->return_participant_sec_attributes(access, &participant, nullptr));
        EXPECT_TRUE(access->return_permission_handle(access, permissions, nullptr));
        EXPECT_TRUE(auth->return_identity_handle(auth, identity, nullptr));
    }
}

}  // namespace
