// The bundled security plug-ins loaded by name through the built-in
// security profile: a participant exists only with a valid identity and
// signed documents, and creates only what its grant allows.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "dds_c/dds_c.h"
#include "dds_c/dds_c_publication_builtin_topic_data.h"
#include "dds_c/dds_c_subscription_builtin_topic_data.h"
#include "dds_c/dds_c_trust_plugins.h"
#include "dds_sample_road.h"
#include "test_pki.h"
#include "test_support.h"

namespace {

using pkitest::Credentials;
using pkitest::IssueOptions;

const char *const kProtectedTopicsGovernance = R"(<?xml version="1.0" encoding="UTF-8"?>
<dds>
  <domain_access_rules>
    <domain_rule>
      <domains><id_range><min>0</min><max>10</max></id_range></domains>
      <allow_unauthenticated_participants>false</allow_unauthenticated_participants>
      <enable_join_access_control>true</enable_join_access_control>
      <discovery_protection_kind>NONE</discovery_protection_kind>
      <liveliness_protection_kind>NONE</liveliness_protection_kind>
      <rtps_protection_kind>NONE</rtps_protection_kind>
      <topic_access_rules>
        <topic_rule>
          <topic_expression>Secret*</topic_expression>
          <enable_discovery_protection>true</enable_discovery_protection>
          <enable_liveliness_protection>false</enable_liveliness_protection>
          <enable_read_access_control>true</enable_read_access_control>
          <enable_write_access_control>true</enable_write_access_control>
          <metadata_protection_kind>NONE</metadata_protection_kind>
          <data_protection_kind>ENCRYPT</data_protection_kind>
        </topic_rule>
        <topic_rule>
          <topic_expression>Signed*</topic_expression>
          <enable_discovery_protection>false</enable_discovery_protection>
          <enable_liveliness_protection>false</enable_liveliness_protection>
          <enable_read_access_control>false</enable_read_access_control>
          <enable_write_access_control>false</enable_write_access_control>
          <metadata_protection_kind>NONE</metadata_protection_kind>
          <data_protection_kind>SIGN</data_protection_kind>
        </topic_rule>
        <topic_rule>
          <topic_expression>Shared*</topic_expression>
          <enable_discovery_protection>false</enable_discovery_protection>
          <enable_liveliness_protection>false</enable_liveliness_protection>
          <enable_read_access_control>true</enable_read_access_control>
          <enable_write_access_control>true</enable_write_access_control>
          <metadata_protection_kind>NONE</metadata_protection_kind>
          <data_protection_kind>NONE</data_protection_kind>
        </topic_rule>
        <topic_rule>
          <topic_expression>*</topic_expression>
          <enable_discovery_protection>false</enable_discovery_protection>
          <enable_liveliness_protection>false</enable_liveliness_protection>
          <enable_read_access_control>false</enable_read_access_control>
          <enable_write_access_control>false</enable_write_access_control>
          <metadata_protection_kind>NONE</metadata_protection_kind>
          <data_protection_kind>NONE</data_protection_kind>
        </topic_rule>
      </topic_access_rules>
    </domain_rule>
  </domain_access_rules>
</dds>
)";

std::string indentedGrant(const std::string &subject, const std::string &rules) {
    return "    <grant name=\"" + subject + "\">\n      <subject_name>" + subject +
           "</subject_name>\n      <validity><not_before>2020-01-01T00:00:00</not_before>"
           "<not_after>2090-01-01T00:00:00</not_after></validity>\n" +
           rules + "      <default>DENY</default>\n    </grant>\n";
}

// Alice may do anything in domain 0; Bob may only subscribe to the secret
// topics (a deny rule first keeps him from publishing them); Carol has a
// rule for other topics only; Dave may publish the shared topics in the
// partitions A* and B only, and subscribe to them anywhere but "Hidden".
std::string permissionsDocument() {
    const std::string everything = "<topics><topic>*</topic></topics>";
    const std::string shared = "<topics><topic>Shared*</topic></topics>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dds>\n  <permissions>\n" +
           indentedGrant("CN=Alice,O=Qolv Test,C=US", "<allow_rule><domains><id>0</id></domains><publish>" +
                                                          everything + "</publish><subscribe>" + everything +
                                                          "</subscribe></allow_rule>\n") +
           indentedGrant(
               "C=US, O=Qolv Test, CN=Bob",
               "<deny_rule><domains><id>0</id></domains><publish><topics><topic>Secret*</topic></topics></publish>"
               "</deny_rule>\n<allow_rule><domains><id>0</id></domains><subscribe><topics><topic>Secret*</topic>"
               "</topics></subscribe><publish><topics><topic>Open*</topic></topics></publish></allow_rule>\n") +
           indentedGrant("C=US, O=Qolv Test, CN=Carol",
                         "<allow_rule><domains><id>0</id></domains><publish><topics><topic>Other*</topic></topics>"
                         "</publish></allow_rule>\n") +
           indentedGrant("CN=Dave,O=Qolv Test,C=US",
                         "<allow_rule><domains><id>0</id></domains><publish>" + shared +
                             "<partitions><partition>A*</partition><partition>B</partition></partitions></publish>"
                             "</allow_rule>\n<deny_rule><domains><id>0</id></domains><subscribe>" +
                             shared +
                             "<partitions><partition>Hidden</partition></partitions></subscribe></deny_rule>\n"
                             "<allow_rule><domains><id>0</id></domains><subscribe>" +
                             shared + "</subscribe><subscribe>" + shared +
                             "<partitions><partition>*</partition></partitions></subscribe></allow_rule>\n") +
           "  </permissions>\n</dds>\n";
}

struct SecureParticipantPki {
    Credentials ca = pkitest::authority("Identity CA");
    Credentials permissionsCa = pkitest::authority("Permissions CA");
    Credentials otherCa = pkitest::authority("Other CA");
    Credentials alice = pkitest::issue(ca, "Alice");
    Credentials bob = pkitest::issue(ca, "Bob", {pkitest::KeyKind::rsa2048, -1, 365, "bob's secret"});
    Credentials carol = pkitest::issue(ca, "Carol");
    Credentials dave = pkitest::issue(ca, "Dave");
    Credentials stranger = pkitest::issue(otherCa, "Alice");
    Credentials expired = pkitest::issue(ca, "Alice", {pkitest::KeyKind::ecP256, -30, -1, ""});
    std::string governance = pkitest::signDocument(permissionsCa, kProtectedTopicsGovernance);
    std::string permissions = pkitest::signDocument(permissionsCa, permissionsDocument());
};

// What a participant is configured with; each refusal case changes one.
struct Configuration {
    Credentials identity;
    std::string privateKey;
    std::string password;
    std::string identityCa;
    std::string permissionsCa;
    std::string governance;
    std::string permissions;
    DDS_DomainId_t domain = 0;
};

class SecureParticipant : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Announced to nobody, as every unit test participant.
        setenv("QOLV_DISCOVERY_PEERS", "builtin.intra://", 1);
        pki = new SecureParticipantPki;
    }
    static void TearDownTestSuite() {
        delete pki;
        pki = nullptr;
    }
    void SetUp() override {
        factory = DDS_DomainParticipantFactory_get_instance();
        ASSERT_NE(factory, nullptr);
    }
    void TearDown() override {
        deleteParticipant();
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
        if (!folder.empty()) std::filesystem::remove_all(folder);
    }

    static Configuration setupOf(const Credentials &identity, const std::string &password = "") {
        return {identity,        identity.privateKey, password, pki->ca.certificate, pki->permissionsCa.certificate,
                pki->governance, pki->permissions,    0};
    }

    DDS_DomainParticipant *create(const Configuration &s, bool enabled = true) {
        DDS_DomainParticipantQos qos;
        EXPECT_EQ(DDS_DomainParticipantQos_initialize(&qos), DDS_RETCODE_OK);
        fillQos(s, &qos);
        participant = enabled ? DDS_DomainParticipantFactory_create_participant(factory, s.domain, &qos, nullptr,
                                                                                DDS_STATUS_MASK_NONE)
                              : DDS_DomainParticipantFactory_create_participant_disabled(factory, s.domain, &qos,
                                                                                         nullptr, DDS_STATUS_MASK_NONE);
        DDS_DomainParticipantQos_finalize(&qos);
        if (participant != nullptr) {
            EXPECT_EQ(DDS_StringTypeSupport_register_type(participant, DDS_StringTYPENAME), DDS_RETCODE_OK);
        }
        return participant;
    }
    // The security profile with the configuration's identity and documents.
    void fillQos(const Configuration &s, DDS_DomainParticipantQos *out) {
        DDS_DomainParticipantQos &qos = *out;
        EXPECT_EQ(DDS_DomainParticipantFactory_get_participant_qos_from_profile(factory, &qos, "BuiltinQosLib",
                                                                                "Generic.Security"),
                  DDS_RETCODE_OK);
        // The identity inline, the access documents by file.
        const std::vector<std::pair<const char *, std::string>> properties = {
            {"dds.sec.auth.identity_ca", "data:," + s.identityCa},
            {"dds.sec.auth.identity_certificate", "data:," + s.identity.certificate},
            {"dds.sec.auth.private_key", "data:," + s.privateKey},
            {"dds.sec.access.permissions_ca", "file:" + file("permissions_ca.pem", s.permissionsCa)},
            {"dds.sec.access.governance", "file:" + file("governance.p7s", s.governance)},
            {"dds.sec.access.permissions", "file:" + file("permissions.p7s", s.permissions)},
        };
        for (const auto &[name, value] : properties) {
            DDS_PropertyQosPolicyHelper_assert_property(&qos.property, name, value.c_str(), DDS_BOOLEAN_FALSE);
        }
        qos.resource_limits.participant_property_string_max_length = 16384;
        if (!s.password.empty()) {
            DDS_PropertyQosPolicyHelper_assert_property(&qos.property, "dds.sec.auth.password", s.password.c_str(),
                                                        DDS_BOOLEAN_FALSE);
        }
    }
    // A file of the test's own temporary folder holding text.
    std::string file(const std::string &name, const std::string &text) {
        if (folder.empty()) {
            char pattern[] = "/tmp/qolv-security-XXXXXX";
            folder = mkdtemp(pattern);
        }
        const std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    void deleteParticipant() {
        if (participant == nullptr) return;
        EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(participant), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, participant), DDS_RETCODE_OK);
        participant = nullptr;
    }
    DDS_Topic *topic(const char *name) {
        return DDS_DomainParticipant_create_topic(participant, name, DDS_StringTYPENAME, &DDS_TOPIC_QOS_DEFAULT,
                                                  nullptr, DDS_STATUS_MASK_NONE);
    }
    DDS_DataWriter *writer(DDS_Topic *t) {
        return DDS_DomainParticipant_create_datawriter(participant, t, &DDS_DATAWRITER_QOS_DEFAULT, nullptr,
                                                       DDS_STATUS_MASK_NONE);
    }
    DDS_DataReader *reader(DDS_Topic *t) {
        return DDS_DomainParticipant_create_datareader(participant, DDS_Topic_as_topicdescription(t),
                                                       &DDS_DATAREADER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    }

    static SecureParticipantPki *pki;
    DDS_DomainParticipantFactory *factory = nullptr;
    DDS_DomainParticipant *participant = nullptr;
    std::string folder;
};

SecureParticipantPki *SecureParticipant::pki = nullptr;

bool securityLibraryMapped() {
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str().find("libqolvsecurity.so") != std::string::npos;
}

TEST_F(SecureParticipant, AValidIdentityMakesASecureParticipantAndDeletingItClosesTheLibrary) {
    ASSERT_NE(create(setupOf(pki->alice)), nullptr);
    EXPECT_TRUE(DDS_DomainParticipant_isSecurityEnabled(participant));
    EXPECT_TRUE(securityLibraryMapped());
    deleteParticipant();
    EXPECT_FALSE(securityLibraryMapped());
}

TEST_F(SecureParticipant, AnRsaIdentityWithAnEncryptedKeyNeedsItsPassword) {
    EXPECT_EQ(create(setupOf(pki->bob, "not bob's secret")), nullptr);
    ASSERT_NE(create(setupOf(pki->bob, "bob's secret")), nullptr);
    EXPECT_TRUE(DDS_DomainParticipant_isSecurityEnabled(participant));
}

TEST_F(SecureParticipant, InvalidCredentialsOrDocumentsMakeNoParticipant) {
    struct Case {
        const char *what;
        std::function<void(Configuration &)> spoil;
    };
    const Case cases[] = {
        {"a certificate of another CA",
         [](Configuration &s) { s.identity = pki->stranger, s.privateKey = pki->stranger.privateKey; }},
        {"an expired certificate",
         [](Configuration &s) { s.identity = pki->expired, s.privateKey = pki->expired.privateKey; }},
        {"another certificate's key", [](Configuration &s) { s.privateKey = pki->carol.privateKey; }},
        {"permissions with one octet altered",
         [](Configuration &s) {
             const size_t at = s.permissions.find("<allow_rule>");
             s.permissions[at + 1] = 'A';
         }},
        {"governance signed by another CA",
         [](Configuration &s) { s.governance = pkitest::signDocument(pki->otherCa, kProtectedTopicsGovernance); }},
        {"a domain no grant allows", [](Configuration &s) { s.domain = 3; }},
        {"a domain no governance rule covers", [](Configuration &s) { s.domain = 11; }},
        {"no identity CA", [](Configuration &s) { s.identityCa.clear(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Configuration s = setupOf(pki->alice);
        c.spoil(s);
        EXPECT_EQ(create(s), nullptr);
        EXPECT_FALSE(securityLibraryMapped());
    }
}

TEST_F(SecureParticipant, BobMaySubscribeToSecretDataButNotPublishIt) {
    ASSERT_NE(create(setupOf(pki->bob, "bob's secret")), nullptr);
    DDS_Topic *secret = topic("SecretData");
    ASSERT_NE(secret, nullptr);
    EXPECT_EQ(writer(secret), nullptr);
    EXPECT_NE(reader(secret), nullptr);
    DDS_Topic *open = topic("OpenData");
    ASSERT_NE(open, nullptr);
    EXPECT_NE(writer(open), nullptr);
}

TEST_F(SecureParticipant, CarolWithoutARuleForATopicCannotCreateIt) {
    ASSERT_NE(create(setupOf(pki->carol)), nullptr);
    qolvtest::LogCapture log;
    EXPECT_EQ(topic("SecretData"), nullptr);
    EXPECT_TRUE(log.contains("Topic \"SecretData\": permission denied.\n"));
    EXPECT_NE(topic("OpenData"), nullptr);
}

// The partition policy naming the given partitions (none: the default).
DDS_PartitionQosPolicy partitionOf(const std::vector<const char *> &names) {
    DDS_PartitionQosPolicy policy;
    DDS_PartitionQosPolicy_initialize(&policy);
    const auto count = DDS_Long(names.size());
    EXPECT_TRUE(DDS_StringSeq_ensure_length(&policy.name, count, count));
    for (DDS_Long i = 0; i < count; ++i) *DDS_StringSeq_get_reference(&policy.name, i) = DDS_String_dup(names[i]);
    return policy;
}

TEST_F(SecureParticipant, AnEndpointIsMadeOnlyWhenEveryPartitionOfItsGroupIsAllowed) {
    ASSERT_NE(create(setupOf(pki->dave)), nullptr);
    DDS_Topic *shared = topic("SharedData");
    ASSERT_NE(shared, nullptr);
    const struct {
        bool writer;
        std::vector<const char *> partitions;
        bool made;
    } cases[] = {
        {true, {}, false}, {true, {"A1"}, true},       {true, {"A1", "B"}, true},       {true, {"A1", "C"}, false},
        {false, {}, true}, {false, {"X", "A1"}, true}, {false, {"X", "Hidden"}, false}, {false, {"Hidden"}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.writer ? "writer in" : "reader in") + " " + std::to_string(c.partitions.size()) +
                     " partitions");
        DDS_PartitionQosPolicy partition = partitionOf(c.partitions);
        bool made = false;
        if (c.writer) {
            DDS_PublisherQos qos;
            ASSERT_EQ(DDS_PublisherQos_initialize(&qos), DDS_RETCODE_OK);
            DDS_PartitionQosPolicy_copy(&qos.partition, &partition);
            DDS_Publisher *publisher =
                DDS_DomainParticipant_create_publisher(participant, &qos, nullptr, DDS_STATUS_MASK_NONE);
            DDS_PublisherQos_finalize(&qos);
            ASSERT_NE(publisher, nullptr);
            made = DDS_Publisher_create_datawriter(publisher, shared, &DDS_DATAWRITER_QOS_DEFAULT, nullptr,
                                                   DDS_STATUS_MASK_NONE) != nullptr;
        } else {
            DDS_SubscriberQos qos;
            ASSERT_EQ(DDS_SubscriberQos_initialize(&qos), DDS_RETCODE_OK);
            DDS_PartitionQosPolicy_copy(&qos.partition, &partition);
            DDS_Subscriber *subscriber =
                DDS_DomainParticipant_create_subscriber(participant, &qos, nullptr, DDS_STATUS_MASK_NONE);
            DDS_SubscriberQos_finalize(&qos);
            ASSERT_NE(subscriber, nullptr);
            made =
                DDS_Subscriber_create_datareader(subscriber, DDS_Topic_as_topicdescription(shared),
                                                 &DDS_DATAREADER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE) != nullptr;
        }
        DDS_PartitionQosPolicy_finalize(&partition);
        EXPECT_EQ(made, c.made);
    }
}

// Dave's own validated permissions stand for a remote participant's:
// the remote checks are asked through the suite's table.
TEST_F(SecureParticipant, RemoteParticipantsAndEndpointsAreHeldToTheirPermissions) {
    void *library = dlopen("libqolvsecurity.so", RTLD_NOW);
    ASSERT_NE(library, nullptr) << dlerror();
    auto createSuite =
        reinterpret_cast<DDS_TrustPluginSuite_CreateFunction>(dlsym(library, "ZUV_Security_PluginSuite_create"));
    ASSERT_NE(createSuite, nullptr);
    DDS_TrustPluginSuite *suite = nullptr;
    createSuite(&suite, nullptr);
    ASSERT_NE(suite, nullptr);
    DDS_TrustAuthenticationPlugin *authentication = &suite->authentication;
    DDS_TrustAccessControlPlugin *access = &suite->access_control;
    DDS_DomainParticipantQos qos;
    ASSERT_EQ(DDS_DomainParticipantQos_initialize(&qos), DDS_RETCODE_OK);
    fillQos(setupOf(pki->dave), &qos);
    DDS_TrustHandle identity = nullptr;
    DDS_GUID_t adjusted{};
    DDS_GUID_t candidate{};
    candidate.value[0] = 1;
    ASSERT_EQ(
        authentication->validate_local_identity(authentication, &identity, &adjusted, 0, &qos, &candidate, nullptr), 0);
    DDS_TrustHandle permissions = access->validate_local_permissions(access, identity, 0, &qos, nullptr);
    ASSERT_NE(permissions, nullptr);

    // Remote permissions come only with an authenticated peer's credential,
    // a remote identity only with its token, and a handshake only with a
    // remote identity: the refusals are never reported as success.
    DDS_TrustPluginException ex{};
    EXPECT_EQ(access->validate_remote_permissions(access, identity, identity, nullptr, nullptr, &ex), nullptr);
    EXPECT_EQ(ex.code, DDS_TRUST_PLUGIN_EXCEPTION_CODE_SECURITY);
    EXPECT_NE(ex.message, nullptr);
    DDS_TrustHandle remote = identity;
    ex = DDS_TrustPluginException{};
    EXPECT_EQ(authentication->validate_remote_identity(authentication, &remote, nullptr, nullptr, identity, nullptr,
                                                       &candidate, &ex),
              DDS_TRUST_VALIDATION_FAILED);
    EXPECT_EQ(remote, nullptr);
    EXPECT_NE(ex.message, nullptr);
    DDS_TrustHandle handshake = identity;
    EXPECT_EQ(authentication->begin_handshake_request(authentication, &handshake, nullptr, identity, identity, nullptr,
                                                      nullptr),
              DDS_TRUST_VALIDATION_FAILED)
        << "a null exception record is tolerated";
    EXPECT_EQ(handshake, nullptr);
    EXPECT_TRUE(access->check_remote_participant(access, permissions, 0, nullptr, nullptr));
    EXPECT_FALSE(access->check_remote_participant(access, permissions, 5, nullptr, nullptr)) << "no grant for 5";

    const struct {
        bool writer;
        std::vector<const char *> partitions;
        bool allowed;
    } cases[] = {{true, {"A1"}, true},
                 {true, {}, false},
                 {true, {"B", "C"}, false},
                 {false, {"X"}, true},
                 {false, {"Hidden"}, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.writer ? "remote writer in " : "remote reader in ") +
                     std::to_string(c.partitions.size()) + " partitions");
        DDS_PartitionQosPolicy partition = partitionOf(c.partitions);
        bool allowed = false;
        if (c.writer) {
            DDS_PublicationBuiltinTopicData data;
            ASSERT_TRUE(DDS_PublicationBuiltinTopicData_initialize(&data));
            DDS_String_free(data.topic_name);
            data.topic_name = DDS_String_dup("SharedData");
            DDS_PartitionQosPolicy_copy(&data.partition, &partition);
            allowed = access->check_remote_datawriter(access, permissions, 0, &data, nullptr);
            DDS_PublicationBuiltinTopicData_finalize(&data);
        } else {
            DDS_SubscriptionBuiltinTopicData data;
            ASSERT_TRUE(DDS_SubscriptionBuiltinTopicData_initialize(&data));
            DDS_String_free(data.topic_name);
            data.topic_name = DDS_String_dup("SharedData");
            DDS_PartitionQosPolicy_copy(&data.partition, &partition);
            DDS_Boolean relayOnly = DDS_BOOLEAN_TRUE;
            allowed = access->check_remote_datareader(access, permissions, 0, &data, &relayOnly, nullptr);
            EXPECT_FALSE(relayOnly);
            DDS_SubscriptionBuiltinTopicData_finalize(&data);
        }
        DDS_PartitionQosPolicy_finalize(&partition);
        EXPECT_EQ(allowed, c.allowed);
    }

    EXPECT_TRUE(access->return_permission_handle(access, permissions, nullptr));
    EXPECT_TRUE(authentication->return_identity_handle(authentication, identity, nullptr));
    DDS_DomainParticipantQos_finalize(&qos);
    EXPECT_TRUE(suite->delete_function(suite));
    dlclose(library);
}

TEST_F(SecureParticipant, DataProtectionFollowsTheGovernance) {
    ASSERT_NE(create(setupOf(pki->alice)), nullptr);
    const struct {
        const char *topic;
        DDS_Long kind;
    } cases[] = {{"SecretData", 2}, {"SignedData", 1}, {"OpenData", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.topic);
        DDS_Topic *t = topic(c.topic);
        ASSERT_NE(t, nullptr);
        DDS_Long kind = -1;
        EXPECT_EQ(DDS_DomainParticipant_get_topic_data_protection_kindI(participant, &kind, c.topic), DDS_RETCODE_OK);
        EXPECT_EQ(kind, c.kind);
        DDS_DataWriter *w = writer(t);
        ASSERT_NE(w, nullptr);
        kind = -1;
        EXPECT_EQ(DDS_DataWriter_get_data_protection_kindI(w, &kind), DDS_RETCODE_OK);
        EXPECT_EQ(kind, c.kind);
    }
}

// The governance above with its catch-all rule made strict: every other
// topic access-controlled, its data and submessages encrypted.
std::string strictGovernance() {
    std::string text = kProtectedTopicsGovernance;
    const size_t catchAll = text.find("<topic_expression>*</topic_expression>");
    const std::pair<const char *, const char *> changes[] = {
        {"<enable_read_access_control>false", "<enable_read_access_control>true"},
        {"<enable_write_access_control>false", "<enable_write_access_control>true"},
        {"<metadata_protection_kind>NONE", "<metadata_protection_kind>ENCRYPT"},
        {"<data_protection_kind>NONE", "<data_protection_kind>ENCRYPT"},
    };
    for (const auto &[from, to] : changes) {
        const size_t at = text.find(from, catchAll);
        text.replace(at, std::strlen(from), to);
    }
    return text;
}

// What a participant holds of one message topic of the secure channel.
struct ChannelEntities {
    DDS_TopicDescription *topic;
    DDS_DataReader *reader;
    DDS_DataWriter *writer;
};

ChannelEntities channelEntitiesOf(DDS_DomainParticipant *p, const char *topicName) {
    return {DDS_DomainParticipant_lookup_topicdescription(p, topicName),
            DDS_Subscriber_lookup_datareader(DDS_DomainParticipant_get_builtin_subscriber(p), topicName),
            DDS_Publisher_lookup_datawriter(DDS_DomainParticipant_get_builtin_publisher(p), topicName)};
}

const char *const kChannelTopics[] = {"DCPSParticipantStatelessMessage", "DCPSParticipantVolatileMessageSecure"};

TEST_F(SecureParticipant, ASecureParticipantHasTheChannelTopicsAndOnceEnabledTheirEndpoints) {
    ASSERT_NE(create(setupOf(pki->alice), false), nullptr);
    for (const char *name : kChannelTopics) {
        SCOPED_TRACE(name);
        const ChannelEntities before = channelEntitiesOf(participant, name);
        ASSERT_NE(before.topic, nullptr);
        EXPECT_STREQ(DDS_TopicDescription_get_type_name(before.topic), "ParticipantGenericMessage");
        EXPECT_EQ(before.reader, nullptr);
        EXPECT_EQ(before.writer, nullptr);
    }
    ASSERT_EQ(DDS_Entity_enable(DDS_DomainParticipant_as_entity(participant)), DDS_RETCODE_OK);
    const struct {
        const char *topic;
        DDS_UnsignedLong objectId;
        DDS_ReliabilityQosPolicyKind reliability;
    } cases[] = {{"DCPSParticipantStatelessMessage", 0x000201, DDS_BEST_EFFORT_RELIABILITY_QOS},
                 {"DCPSParticipantVolatileMessageSecure", 0xFF0202, DDS_RELIABLE_RELIABILITY_QOS}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.topic);
        const ChannelEntities after = channelEntitiesOf(participant, c.topic);
        ASSERT_NE(after.reader, nullptr);
        ASSERT_NE(after.writer, nullptr);
        EXPECT_EQ(DDS_DataReader_get_topicdescription(after.reader), after.topic);
        // The channel's readers belong to the internal subscriber, not to the
        // application's built-in one.
        EXPECT_NE(DDS_DataReader_get_subscriber(after.reader),
                  DDS_DomainParticipant_get_builtin_subscriber(participant));
        EXPECT_TRUE(DDS_Entity_is_enabled(DDS_DataReader_as_entity(after.reader)));
        EXPECT_TRUE(DDS_Entity_is_enabled(DDS_DataWriter_as_entity(after.writer)));
        DDS_DataReaderQos readerQos;
        DDS_DataReaderQos_initialize(&readerQos);
        ASSERT_EQ(DDS_DataReader_get_qos(after.reader, &readerQos), DDS_RETCODE_OK);
        EXPECT_EQ(readerQos.protocol.rtps_object_id, c.objectId);
        EXPECT_EQ(readerQos.reliability.kind, c.reliability);
        DDS_DataReaderQos_finalize(&readerQos);
        DDS_DataWriterQos writerQos;
        DDS_DataWriterQos_initialize(&writerQos);
        ASSERT_EQ(DDS_DataWriter_get_qos(after.writer, &writerQos), DDS_RETCODE_OK);
        EXPECT_EQ(writerQos.protocol.rtps_object_id, c.objectId);
        EXPECT_EQ(writerQos.reliability.kind, c.reliability);
        EXPECT_EQ(writerQos.durability.kind, DDS_VOLATILE_DURABILITY_QOS);
        DDS_DataWriterQos_finalize(&writerQos);
    }
    // Deleting what the application made leaves a participant that deletes
    // cleanly; the fixture deletes it.
}

TEST_F(SecureParticipant, AStrictCatchAllRuleNeitherGuardsNorEncryptsTheChannel) {
    // Bob has no grant for the channel's topics, and the governance would
    // control and encrypt them if its rules reached them.
    Configuration s = setupOf(pki->bob, "bob's secret");
    s.governance = pkitest::signDocument(pki->permissionsCa, strictGovernance());
    ASSERT_NE(create(s), nullptr);
    for (const char *name : kChannelTopics) {
        SCOPED_TRACE(name);
        const ChannelEntities channel = channelEntitiesOf(participant, name);
        ASSERT_NE(channel.reader, nullptr);
        ASSERT_NE(channel.writer, nullptr);
        DDS_Long kind = -1;
        EXPECT_EQ(DDS_DataWriter_get_data_protection_kindI(channel.writer, &kind), DDS_RETCODE_OK);
        EXPECT_EQ(kind, 0);
    }
    // The rule still holds for the application's topics.
    qolvtest::LogCapture log;
    EXPECT_EQ(topic("AnyData"), nullptr);
    EXPECT_TRUE(log.contains("Topic \"AnyData\": permission denied.\n"));
}

TEST_F(SecureParticipant, AParticipantWithoutSecurityHasNoChannelTopicsNorEndpoints) {
    participant = DDS_DomainParticipantFactory_create_participant(factory, 0, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr,
                                                                  DDS_STATUS_MASK_NONE);
    ASSERT_NE(participant, nullptr);
    ASSERT_FALSE(DDS_DomainParticipant_isSecurityEnabled(participant));
    for (const char *name : kChannelTopics) {
        SCOPED_TRACE(name);
        // Looked up twice: a lookup makes nothing a later one would find.
        for (int round = 0; round < 2; ++round) {
            const ChannelEntities channel = channelEntitiesOf(participant, name);
            EXPECT_EQ(channel.topic, nullptr);
            EXPECT_EQ(channel.reader, nullptr);
            EXPECT_EQ(channel.writer, nullptr);
        }
    }
}

// The topic names of what a discovery reader holds now, taken.
std::vector<std::string> takeTopicNames(DDS_DataReader *reader, bool publications) {
    std::vector<std::string> names;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    const qolvtest::UntypedRead r = qolvtest::untypedReadOrTake(reader, &infos, {.take = true});
    if (r.rc != DDS_RETCODE_OK) {
        EXPECT_EQ(r.rc, DDS_RETCODE_NO_DATA);
        DDS_SampleInfoSeq_finalize(&infos);
        return names;
    }
    for (DDS_Long i = 0; i < r.count; ++i) {
        if (!DDS_SampleInfoSeq_get_reference(&infos, i)->valid_data) continue;
        const char *name = publications ? static_cast<DDS_PublicationBuiltinTopicData *>(r.received[i])->topic_name
                                        : static_cast<DDS_SubscriptionBuiltinTopicData *>(r.received[i])->topic_name;
        names.emplace_back(name != nullptr ? name : "");
    }
    EXPECT_EQ(DDS_DataReader_return_loan_untypedI(reader, r.received, &infos), DDS_RETCODE_OK);
    DDS_SampleInfoSeq_finalize(&infos);
    return names;
}

TEST_F(SecureParticipant, TheChannelEndpointsAreNotAnnouncedAsApplicationEndpoints) {
    // An authenticated peer observes: one without security would learn of
    // nothing of Alice's, as the unauthenticated are refused.
    DDS_DomainParticipantQos qos;
    ASSERT_EQ(DDS_DomainParticipantQos_initialize(&qos), DDS_RETCODE_OK);
    fillQos(setupOf(pki->carol), &qos);
    DDS_DomainParticipant *observer =
        DDS_DomainParticipantFactory_create_participant(factory, 0, &qos, nullptr, DDS_STATUS_MASK_NONE);
    DDS_DomainParticipantQos_finalize(&qos);
    ASSERT_NE(observer, nullptr);
    DDS_Subscriber *builtin = DDS_DomainParticipant_get_builtin_subscriber(observer);
    DDS_DataReader *publications = DDS_Subscriber_lookup_datareader(builtin, "DCPSPublication");
    DDS_DataReader *subscriptions = DDS_Subscriber_lookup_datareader(builtin, "DCPSSubscription");
    ASSERT_NE(publications, nullptr);
    ASSERT_NE(subscriptions, nullptr);
    takeTopicNames(publications, true);
    takeTopicNames(subscriptions, false);

    ASSERT_NE(create(setupOf(pki->alice)), nullptr);
    DDS_Topic *open = topic("OpenData");
    ASSERT_NE(open, nullptr);
    ASSERT_NE(writer(open), nullptr);
    ASSERT_NE(reader(open), nullptr);
    const std::vector<std::string> writers = takeTopicNames(publications, true);
    const std::vector<std::string> readers = takeTopicNames(subscriptions, false);
    // The application's endpoints show the feed reaches the observer.
    EXPECT_NE(std::find(writers.begin(), writers.end(), "OpenData"), writers.end());
    EXPECT_NE(std::find(readers.begin(), readers.end(), "OpenData"), readers.end());
    for (const char *name : kChannelTopics) {
        EXPECT_EQ(std::find(writers.begin(), writers.end(), name), writers.end()) << name;
        EXPECT_EQ(std::find(readers.begin(), readers.end(), name), readers.end()) << name;
    }
    EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(observer), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, observer), DDS_RETCODE_OK);
}

// The base64 body of a PEM key, without its armour lines.
std::vector<std::string> pemBodyLines(const std::string &pem) {
    std::vector<std::string> lines;
    std::istringstream in(pem);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("-----", 0) != 0 && line.size() > 16) lines.push_back(line);
    }
    return lines;
}

TEST_F(SecureParticipant, NoPrivateKeyOrPasswordReachesTheLog) {
    QOLV_Config_Logger *logger = QOLV_Config_Logger_get_instance();
    const QOLV_Config_LogVerbosity previous = QOLV_Config_Logger_get_verbosity(logger);
    QOLV_Config_Logger_set_verbosity(logger, QOLV_CONFIG_LOG_VERBOSITY_STATUS_ALL);
    {
        qolvtest::LogCapture log;
        EXPECT_EQ(create(setupOf(pki->bob, "not bob's secret")), nullptr);
        ASSERT_NE(create(setupOf(pki->bob, "bob's secret")), nullptr);
        DDS_Topic *secret = topic("SecretData");
        EXPECT_EQ(writer(secret), nullptr);
        deleteParticipant();
        EXPECT_GT(log.size(), 0u);
        EXPECT_EQ(log.count("secret"), 0u);
        for (const std::string &line : pemBodyLines(pki->bob.privateKey)) EXPECT_EQ(log.count(line), 0u) << line;
    }
    QOLV_Config_Logger_set_verbosity(logger, previous);
}

}  // namespace
