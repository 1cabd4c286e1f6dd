// Secure participants of other processes: what they announce, how they
// authenticate each other, and what they see of each other meanwhile.
// Alice, in this process, writes on a guarded topic (read and write
// access control), a secret one (discovery-protected, encrypted data) and
// an open one, and reads an open topic of notes; peers in processes of
// their own (the secure_peer program) read the first three and write
// notes.  Alice announces her tokens, security info and secure endpoints
// under the GUID her certificate gives.  Bob (Alice's CA, granted every
// topic) and Alice authenticate each other within two seconds, and still
// do when a tenth of the datagrams is lost.  Where unauthenticated
// participants are refused, Mallory (an identity of another CA) fails the
// handshake, and she and Carol (granted the open topics only) match
// nothing and learn nothing of Alice's endpoints; where they are allowed,
// a participant without security receives on the open topic only and
// never learns of the secret writer.  Bob and Alice exchange their
// participant keys once authenticated, and the secret writer's key as its
// pair with a reader of the other process matches: its sealed samples
// open there.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/sha.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#include "qolvcore/netio.h"
#include "dds_c/dds_c.h"
#include "dds_c/dds_c_participant_generic_message.h"
#include "dds_c/dds_c_trust_plugins.h"
#include "dds_c/dds_c_utility.h"
#include "disc/discovery_data.h"
#include "eventually.h"
#include "infrastructure/participant_access.h"
#include "mig/message_builder.h"
#include "mig/message_parser.h"
#include "qolvcore/mig_trust_submessage.h"
#include "qolvcore/pres_participant_trust.h"
#include "match_counts.h"
#include "peer_process.h"
#include "secure_qos.h"
#include "test_pki.h"
#include "test_support.h"

namespace {

using namespace std::chrono_literals;
using pkitest::Credentials;
using qolvtest::eventually;
using qolvtest::matchedReaders;
using qolvtest::matchedWriters;

constexpr DDS_DomainId_t kClosedDomain = 7;
constexpr DDS_DomainId_t kOpenDomain = 61;
// Whole messages are protected here, so participants exchange their keys:
// encrypted, or signed.
constexpr DDS_DomainId_t kKeyedDomain = 62;
constexpr DDS_DomainId_t kSignedDomain = 63;
// Submessages are protected here (the guarded topic's signed, the secret
// one's encrypted), whole messages not.
constexpr DDS_DomainId_t kSubmessageDomain = 64;
// Endpoint discovery is protected here: encrypted, or signed.
constexpr DDS_DomainId_t kSealedDiscoveryDomain = 65;
constexpr DDS_DomainId_t kSignedDiscoveryDomain = 66;
// Everything a pair of processes exchanges is encrypted here: whole
// messages, liveliness (the participant messages sealed on their secure
// pair), and every topic's submessages and payloads.  (The secure
// discovery endpoints run in clear inside the protected messages: sealed
// discovery has a test of its own.)
constexpr DDS_DomainId_t kSealedDomain = 67;
// Origin authentication: whole messages (encrypted), endpoint discovery
// and the guarded and secret topics' submessages carry a MAC for each
// receiver; the same topics with whole messages clear.
constexpr DDS_DomainId_t kOriginDomain = 68;
constexpr DDS_DomainId_t kOriginSubmessageDomain = 69;
// Liveliness is signed here, and unauthenticated participants admitted.
constexpr DDS_DomainId_t kSignedLivelinessOpenDomain = 70;
const char *const kPeers = "[0-40]@127.0.0.1";
const std::vector<std::string> kTopics = {"GuardedData", "SecretData", "OpenData"};

std::string topicRule(const char *expression, bool accessControl, bool discoveryProtected, const char *data,
                      const char *metadata = "NONE") {
    const std::string control = accessControl ? "true" : "false";
    return std::string("<topic_rule><topic_expression>") + expression +
           "</topic_expression><enable_discovery_protection>" + (discoveryProtected ? "true" : "false") +
           "</enable_discovery_protection><enable_liveliness_protection>false</enable_liveliness_protection>"
           "<enable_read_access_control>" +
           control + "</enable_read_access_control><enable_write_access_control>" + control +
           "</enable_write_access_control><metadata_protection_kind>" + metadata +
           "</metadata_protection_kind>"
           "<data_protection_kind>" +
           data + "</data_protection_kind></topic_rule>";
}

// guardedControlled false: the guarded topic is open under these rules.
std::string domainRule(DDS_DomainId_t domain, bool allowUnauthenticated, bool guardedControlled = true,
                       const std::string &rtpsProtection = "NONE", const std::string &discoveryProtection = "NONE",
                       const std::string &livelinessProtection = "NONE") {
    return "<domain_rule><domains><id>" + std::to_string(domain) +
           "</id></domains><allow_unauthenticated_participants>" + (allowUnauthenticated ? "true" : "false") +
           "</allow_unauthenticated_participants><enable_join_access_control>true</enable_join_access_control>"
           "<discovery_protection_kind>" +
           discoveryProtection +
           "</discovery_protection_kind>"
           "<liveliness_protection_kind>" +
           livelinessProtection + "</liveliness_protection_kind><rtps_protection_kind>" + rtpsProtection +
           "</rtps_protection_kind><topic_access_rules>" + topicRule("Guarded*", guardedControlled, false, "NONE") +
           topicRule("Secret*", false, true, "ENCRYPT") + topicRule("*", false, false, "NONE") +
           "</topic_access_rules></domain_rule>";
}

std::string submessageDomainRule() {
    return "<domain_rule><domains><id>" + std::to_string(kSubmessageDomain) +
           "</id></domains><allow_unauthenticated_participants>false</allow_unauthenticated_participants>"
           "<enable_join_access_control>true</enable_join_access_control>"
           "<discovery_protection_kind>NONE</discovery_protection_kind>"
           "<liveliness_protection_kind>NONE</liveliness_protection_kind>"
           "<rtps_protection_kind>NONE</rtps_protection_kind><topic_access_rules>" +
           topicRule("Guarded*", false, false, "NONE", "SIGN") +
           topicRule("Secret*", false, false, "ENCRYPT", "ENCRYPT") + topicRule("*", false, false, "NONE") +
           "</topic_access_rules></domain_rule>";
}

std::string sealedDomainRule() {
    return "<domain_rule><domains><id>" + std::to_string(kSealedDomain) +
           "</id></domains><allow_unauthenticated_participants>false</allow_unauthenticated_participants>"
           "<enable_join_access_control>true</enable_join_access_control>"
           "<discovery_protection_kind>NONE</discovery_protection_kind>"
           "<liveliness_protection_kind>ENCRYPT</liveliness_protection_kind>"
           "<rtps_protection_kind>ENCRYPT</rtps_protection_kind><topic_access_rules>"
           "<topic_rule><topic_expression>*</topic_expression>"
           "<enable_discovery_protection>true</enable_discovery_protection>"
           "<enable_liveliness_protection>true</enable_liveliness_protection>"
           "<enable_read_access_control>true</enable_read_access_control>"
           "<enable_write_access_control>true</enable_write_access_control>"
           "<metadata_protection_kind>ENCRYPT</metadata_protection_kind>"
           "<data_protection_kind>ENCRYPT</data_protection_kind></topic_rule>"
           "</topic_access_rules></domain_rule>";
}

std::string originDomainRule(DDS_DomainId_t domain, const std::string &rtpsProtection,
                             const std::string &discoveryProtection) {
    return "<domain_rule><domains><id>" + std::to_string(domain) +
           "</id></domains><allow_unauthenticated_participants>false</allow_unauthenticated_participants>"
           "<enable_join_access_control>true</enable_join_access_control>"
           "<discovery_protection_kind>" +
           discoveryProtection +
           "</discovery_protection_kind>"
           "<liveliness_protection_kind>NONE</liveliness_protection_kind>"
           "<rtps_protection_kind>" +
           rtpsProtection + "</rtps_protection_kind><topic_access_rules>" +
           topicRule("Guarded*", false, false, "NONE", "SIGN_WITH_ORIGIN_AUTHENTICATION") +
           topicRule("Secret*", false, true, "ENCRYPT", "ENCRYPT_WITH_ORIGIN_AUTHENTICATION") +
           topicRule("*", false, false, "NONE") + "</topic_access_rules></domain_rule>";
}

std::string governanceText() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dds><domain_access_rules>" + domainRule(kClosedDomain, false) +
           domainRule(kOpenDomain, true) + domainRule(kKeyedDomain, false, true, "ENCRYPT") +
           domainRule(kSignedDomain, false, true, "SIGN") + submessageDomainRule() +
           domainRule(kSealedDiscoveryDomain, false, true, "NONE", "ENCRYPT") +
           domainRule(kSignedDiscoveryDomain, false, true, "NONE", "SIGN") + sealedDomainRule() +
           originDomainRule(kOriginDomain, "ENCRYPT_WITH_ORIGIN_AUTHENTICATION", "ENCRYPT_WITH_ORIGIN_AUTHENTICATION") +
           originDomainRule(kOriginSubmessageDomain, "NONE", "NONE") +
           domainRule(kSignedLivelinessOpenDomain, true, true, "NONE", "NONE", "SIGN") +
           "</domain_access_rules></dds>\n";
}

// Carol's own rules leave the guarded topic open, so that she may make a
// reader of it.
std::string carolGovernanceText() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dds><domain_access_rules>" +
           domainRule(kClosedDomain, false, false) + "</domain_access_rules></dds>\n";
}

std::string grant(const std::string &subject, const std::string &topics) {
    const std::string rule =
        "<allow_rule><domains><id>" + std::to_string(kClosedDomain) + "</id><id>" + std::to_string(kOpenDomain) +
        "</id><id>" + std::to_string(kKeyedDomain) + "</id><id>" + std::to_string(kSignedDomain) + "</id><id>" +
        std::to_string(kSubmessageDomain) + "</id><id>" + std::to_string(kSealedDiscoveryDomain) + "</id><id>" +
        std::to_string(kSignedDiscoveryDomain) + "</id><id>" + std::to_string(kSealedDomain) + "</id><id>" +
        std::to_string(kOriginDomain) + "</id><id>" + std::to_string(kOriginSubmessageDomain) + "</id><id>" +
        std::to_string(kSignedLivelinessOpenDomain) + "</id></domains><publish><topics>" + topics +
        "</topics></publish><subscribe><topics>" + topics + "</topics></subscribe></allow_rule>";
    return "<grant name=\"" + subject + "\"><subject_name>" + subject +
           "</subject_name><validity><not_before>2020-01-01T00:00:00</not_before>"
           "<not_after>2090-01-01T00:00:00</not_after></validity>" +
           rule + "<default>DENY</default></grant>";
}

// Alice, Bob, Rupert and Mallory may use every topic, Carol the open ones
// only.
std::string permissionsText() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dds><permissions>" +
           grant("CN=Alice,O=Qolv Test,C=US", "<topic>*</topic>") +
           grant("CN=Bob,O=Qolv Test,C=US", "<topic>*</topic>") +
           grant("CN=Rupert,O=Qolv Test,C=US", "<topic>*</topic>") +
           grant("CN=Mallory,O=Qolv Test,C=US", "<topic>*</topic>") +
           grant("CN=Carol,O=Qolv Test,C=US", "<topic>Open*</topic>") +
           grant("CN=Dave,O=Qolv Test,C=US", "<topic>*</topic>") + "</permissions></dds>\n";
}

struct Pki {
    Credentials ca = pkitest::authority("Identity CA");
    Credentials otherCa = pkitest::authority("Other CA");
    Credentials permissionsCa = pkitest::authority("Permissions CA");
    Credentials alice = pkitest::issue(ca, "Alice");
    Credentials mallory = pkitest::issue(otherCa, "Mallory");
    Credentials carol = pkitest::issue(ca, "Carol");
    Credentials bob = pkitest::issue(ca, "Bob");
    Credentials dave = pkitest::issue(ca, "Dave");
    // Dave's documents are signed by a permissions CA of his own.
    Credentials otherPermissionsCa = pkitest::authority("Other Permissions CA");
    std::string governance = pkitest::signDocument(permissionsCa, governanceText());
    std::string carolGovernance = pkitest::signDocument(permissionsCa, carolGovernanceText());
    std::string permissions = pkitest::signDocument(permissionsCa, permissionsText());

    pkitest::SecurityDocuments documentsOf(const Credentials &identity, const Credentials &identityCa,
                                           const std::string *ownGovernance = nullptr) const {
        return {identityCa.certificate,
                identity.certificate,
                identity.privateKey,
                permissionsCa.certificate,
                ownGovernance != nullptr ? *ownGovernance : governance,
                permissions};
    }
    pkitest::SecurityDocuments documentsUnderOtherPermissionsCa(const Credentials &identity) const {
        return {ca.certificate,
                identity.certificate,
                identity.privateKey,
                otherPermissionsCa.certificate,
                pkitest::signDocument(otherPermissionsCa, governanceText()),
                pkitest::signDocument(otherPermissionsCa, permissionsText())};
    }
};

// A folder holding one participant's documents under the names the peer
// program reads; removed with it.
class DocumentFolder {
public:
    DocumentFolder(const std::string &name, const pkitest::SecurityDocuments &d)
        : path_("/tmp/qolvtest-secure-wire-" + std::to_string(getpid()) + "-" + name) {
        mkdir(path_.c_str(), 0700);
        for (const auto &[file, text] : files(d)) std::ofstream(path_ + "/" + file) << text;
    }
    ~DocumentFolder() {
        for (const auto &[file, text] : files(pkitest::SecurityDocuments{})) std::remove((path_ + "/" + file).c_str());
        rmdir(path_.c_str());
    }
    DocumentFolder(const DocumentFolder &) = delete;
    DocumentFolder &operator=(const DocumentFolder &) = delete;
    const std::string &path() const { return path_; }

private:
    static std::vector<std::pair<std::string, std::string>> files(const pkitest::SecurityDocuments &d) {
        return {{"identity_ca.pem", d.identityCa},  {"identity.pem", d.certificate},
                {"identity_key.pem", d.privateKey}, {"permissions_ca.pem", d.permissionsCa},
                {"governance.p7s", d.governance},   {"permissions.p7s", d.permissions}};
    }
    std::string path_;
};

// A domain tag of this test program's own: no participant of another test
// run meets ours.
std::string ownTag() { return "qolv-secure-wire-" + std::to_string(getpid()); }

class Peer : public qolvtest::PeerProcess {
public:
    // A participant reading Alice's topics and writing notes; secure when
    // given a document folder.
    Peer(DDS_DomainId_t domain, const DocumentFolder *documents)
        : PeerProcess(QOLVTEST_SECURE_PEER, arguments(domain, documents)) {}

    // Whether it said a line of the prefix within the time (what it said
    // before counts too).
    bool said(const std::string &prefix, std::chrono::milliseconds within = 100ms) {
        return waitFor(prefix, within).has_value();
    }

private:
    static std::vector<std::string> arguments(DDS_DomainId_t domain, const DocumentFolder *documents) {
        std::vector<std::string> a = {
            "--domain", std::to_string(domain), "--tag", ownTag(), "--peers", kPeers, "--write", "OpenNotes"};
        for (const std::string &topic : kTopics) a.insert(a.end(), {"--read", topic});
        if (documents != nullptr) a.insert(a.end(), {"--documents", documents->path()});
        return a;
    }
};

// The logger's verbosity, raised while it lives.
class RaisedVerbosity {
public:
    explicit RaisedVerbosity(QOLV_Config_LogVerbosity raised)
        : before_(QOLV_Config_Logger_get_verbosity(QOLV_Config_Logger_get_instance())) {
        QOLV_Config_Logger_set_verbosity(QOLV_Config_Logger_get_instance(), raised);
    }
    ~RaisedVerbosity() { QOLV_Config_Logger_set_verbosity(QOLV_Config_Logger_get_instance(), before_); }
    RaisedVerbosity(const RaisedVerbosity &) = delete;
    RaisedVerbosity &operator=(const RaisedVerbosity &) = delete;

private:
    QOLV_Config_LogVerbosity before_;
};

// The level of the first message that holds the text (0: none does).
unsigned levelOf(const qolvtest::LogCapture &log, const std::string &text) {
    for (const qolvtest::LoggedMessage &m : log.messages()) {
        if (m.text.find(text) != std::string::npos) return m.level;
    }
    return 0;
}

// Alice's endpoints.
struct Alice {
    DDS_DomainParticipant *participant = nullptr;
    DDS_DataWriter *guarded = nullptr;
    DDS_DataWriter *secret = nullptr;
    DDS_DataWriter *open = nullptr;
    DDS_DataReader *notes = nullptr;
};

class SecureWire : public ::testing::Test {
protected:
    static void SetUpTestSuite() { pki = new Pki; }
    static void TearDownTestSuite() {
        delete pki;
        pki = nullptr;
    }
    void TearDown() override {
        deleteAlice();
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
    }
    void deleteAlice() {
        if (alice.participant != nullptr) {
            EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(alice.participant), DDS_RETCODE_OK);
            EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory(), alice.participant), DDS_RETCODE_OK);
        }
        alice = Alice{};
    }

    static DDS_DomainParticipantFactory *factory() { return DDS_DomainParticipantFactory_get_instance(); }

    // Alice, reaching only loopback, with a writer on each of her topics
    // and a reader of the notes.
    // Strings longer than the built-in bound when given their own.
    // Key revisions kept (and so renewals on banishing) when given a depth.
    void makeAlice(DDS_DomainId_t domain, const char *stringMaxSize = nullptr, const char *keyRevisionDepth = nullptr,
                   const char *identityCrl = nullptr) {
        DDS_DomainParticipantQos qos;
        ASSERT_EQ(DDS_DomainParticipantQos_initialize(&qos), DDS_RETCODE_OK);
        const auto withProperty = [&qos](const char *name, const char *value) {
            return value == nullptr || DDS_PropertyQosPolicyHelper_assert_property(&qos.property, name, value,
                                                                                   DDS_BOOLEAN_FALSE) == DDS_RETCODE_OK;
        };
        const bool configured =
            pkitest::secureParticipantQos(factory(), pki->documentsOf(pki->alice, pki->ca), &qos) &&
            keepToLoopback(&qos) && withProperty("dds.builtin_type.string.max_size", stringMaxSize) &&
            withProperty("dds.participant.trust_plugins.key_revision_max_history_depth", keyRevisionDepth) &&
            withProperty("dds.sec.auth.identity_crl", identityCrl);
        alice.participant = configured ? DDS_DomainParticipantFactory_create_participant(factory(), domain, &qos,
                                                                                         nullptr, DDS_STATUS_MASK_NONE)
                                       : nullptr;
        DDS_DomainParticipantQos_finalize(&qos);
        ASSERT_NE(alice.participant, nullptr);
        ASSERT_EQ(DDS_StringTypeSupport_register_type(alice.participant, DDS_StringTYPENAME), DDS_RETCODE_OK);
        alice.guarded = writer("GuardedData");
        alice.secret = writer("SecretData");
        alice.open = writer("OpenData");
        alice.notes = reader("OpenNotes");
        ASSERT_TRUE(alice.guarded != nullptr && alice.secret != nullptr && alice.open != nullptr &&
                    alice.notes != nullptr);
    }

    static bool keepToLoopback(DDS_DomainParticipantQos *qos) {
        DDS_StringSeq_set_length(&qos->discovery.initial_peers, 0);
        DDS_StringSeq_addElement(&qos->discovery.initial_peers, kPeers);
        DDS_StringSeq_set_length(&qos->discovery.multicast_receive_addresses, 0);
        qos->transport_builtin.mask = DDS_TRANSPORTBUILTIN_UDPv4;
        qos->discovery_config.max_initial_participant_announcement_period = DDS_Duration_t{0, 200000000};
        qos->discovery_config.min_initial_participant_announcement_period = DDS_Duration_t{0, 50000000};
        const std::string tag = ownTag();
        const std::pair<const char *, const char *> properties[] = {
            {"dds.transport.UDPv4.builtin.parent.allow_interfaces", "127.0.0.1"},
            {"dds.transport.UDPv4.builtin.multicast_enabled", "0"},
            {"dds.domain_participant.domain_tag", tag.c_str()},
        };
        for (const auto &[name, value] : properties) {
            if (DDS_PropertyQosPolicyHelper_assert_property(&qos->property, name, value, DDS_BOOLEAN_FALSE) !=
                DDS_RETCODE_OK) {
                return false;
            }
        }
        return true;
    }

    DDS_Topic *topic(const char *name) {
        DDS_Topic *t = DDS_DomainParticipant_find_topic(alice.participant, name, &DDS_DURATION_ZERO);
        if (t != nullptr) return t;
        return DDS_DomainParticipant_create_topic(alice.participant, name, DDS_StringTYPENAME, &DDS_TOPIC_QOS_DEFAULT,
                                                  nullptr, DDS_STATUS_MASK_NONE);
    }
    DDS_DataWriter *writer(const char *name) {
        DDS_Topic *t = topic(name);
        return t == nullptr ? nullptr
                            : DDS_DomainParticipant_create_datawriter(alice.participant, t, &DDS_DATAWRITER_QOS_DEFAULT,
                                                                      nullptr, DDS_STATUS_MASK_NONE);
    }
    // Alice's writer of "LivelyData" asserted by her participant (a lease
    // of 600 ms), read by the peer: alive there while she asserts, for
    // twice its lease, and not alive within its lease once she stops.
    void expectLivelinessFollowsAssertions(qolvtest::PeerProcess &peer, DDS_DataWriter **lively) {
        DDS_DataWriterQos qos;
        ASSERT_EQ(DDS_DataWriterQos_initialize(&qos), DDS_RETCODE_OK);
        ASSERT_EQ(DDS_DomainParticipant_get_default_datawriter_qos(alice.participant, &qos), DDS_RETCODE_OK);
        qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        qos.liveliness.kind = DDS_MANUAL_BY_PARTICIPANT_LIVELINESS_QOS;
        qos.liveliness.lease_duration = DDS_Duration_t{0, 600000000};
        *lively = DDS_DomainParticipant_create_datawriter(alice.participant, topic("LivelyData"), &qos, nullptr,
                                                          DDS_STATUS_MASK_NONE);
        DDS_DataWriterQos_finalize(&qos);
        ASSERT_NE(*lively, nullptr);
        ASSERT_TRUE(eventually([&] { return matchedReaders(*lively) == 1; }, 30s));
        ASSERT_TRUE(peer.waitFor("alive LivelyData 1").has_value());
        // Twice its lease, asserted every 100 ms.
        const auto asserting = std::chrono::steady_clock::now() + 1200ms;
        while (std::chrono::steady_clock::now() < asserting) {
            ASSERT_EQ(DDS_DomainParticipant_assert_liveliness(alice.participant), DDS_RETCODE_OK);
            ASSERT_FALSE(peer.waitFor("not-alive LivelyData 1", 100ms).has_value()) << "alive while asserted";
        }
        const auto stopped = std::chrono::steady_clock::now();
        ASSERT_TRUE(peer.waitFor("not-alive LivelyData 1").has_value());
        EXPECT_LT(std::chrono::steady_clock::now() - stopped, 600ms + 900ms) << "seen not alive within its lease";
    }
    // A writer of the topic that announces its samples every tenth of a
    // second, and at once to a reader that asks again.
    DDS_DataWriter *quicklyRepairing(const char *name) {
        DDS_DataWriterQos qos;
        if (DDS_DataWriterQos_initialize(&qos) != DDS_RETCODE_OK) return nullptr;
        DDS_DataWriter *w = nullptr;
        if (DDS_DomainParticipant_get_default_datawriter_qos(alice.participant, &qos) == DDS_RETCODE_OK) {
            qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
            qos.protocol.rtps_reliable_writer.heartbeat_period = DDS_Duration_t{0, 100000000};
            qos.protocol.rtps_reliable_writer.fast_heartbeat_period = DDS_Duration_t{0, 20000000};
            qos.protocol.rtps_reliable_writer.late_joiner_heartbeat_period = DDS_Duration_t{0, 100000000};
            w = DDS_DomainParticipant_create_datawriter(alice.participant, topic(name), &qos, nullptr,
                                                        DDS_STATUS_MASK_NONE);
        }
        DDS_DataWriterQos_finalize(&qos);
        return w;
    }
    DDS_DataReader *reader(const char *name) {
        DDS_Topic *t = topic(name);
        return t == nullptr ? nullptr
                            : DDS_DomainParticipant_create_datareader(
                                  alice.participant, DDS_Topic_as_topicdescription(t), &DDS_DATAREADER_QOS_DEFAULT,
                                  nullptr, DDS_STATUS_MASK_NONE);
    }

    // The log lines that name each participant Alice discovered as refused
    // (the plug-ins validated an identity of which they got no token).
    std::vector<std::string> refusalsOfDiscovered() {
        std::vector<std::string> lines;
        DDS_InstanceHandleSeq handles = DDS_SEQUENCE_INITIALIZER;
        EXPECT_EQ(DDS_DomainParticipant_get_discovered_participants(alice.participant, &handles), DDS_RETCODE_OK);
        for (DDS_Long i = 0; i < DDS_InstanceHandleSeq_get_length(&handles); ++i) {
            DDS_ParticipantBuiltinTopicData data;
            if (!DDS_ParticipantBuiltinTopicData_initialize(&data)) continue;
            if (DDS_DomainParticipant_get_discovered_participant_data(
                    alice.participant, &data, DDS_InstanceHandleSeq_get_reference(&handles, i)) == DDS_RETCODE_OK) {
                char line[96];
                std::snprintf(line, sizeof line, "Remote DP (GUID: 0x%08X,0x%08X,0x%08X) identity.",
                              unsigned(data.key.value[0]), unsigned(data.key.value[1]), unsigned(data.key.value[2]));
                lines.push_back(line);
            }
            DDS_ParticipantBuiltinTopicData_finalize(&data);
        }
        DDS_InstanceHandleSeq_finalize(&handles);
        return lines;
    }

    // The subjects of the participants Alice authenticated.
    std::vector<std::string> authenticatedSubjects() {
        std::vector<std::string> subjects;
        DDS_InstanceHandleSeq handles = DDS_SEQUENCE_INITIALIZER;
        if (DDS_DomainParticipant_get_discovered_participants(alice.participant, &handles) == DDS_RETCODE_OK) {
            for (DDS_Long i = 0; i < DDS_InstanceHandleSeq_get_length(&handles); ++i) {
                char subject[512];
                DDS_UnsignedLong size = sizeof subject;
                if (DDS_DomainParticipant_get_discovered_participant_subject_name(
                        alice.participant, subject, &size, DDS_InstanceHandleSeq_get_reference(&handles, i)) ==
                    DDS_RETCODE_OK) {
                    subjects.emplace_back(subject);
                }
            }
        }
        DDS_InstanceHandleSeq_finalize(&handles);
        return subjects;
    }

    static PRESParticipant *coreOf(DDS_DomainParticipant *p) {
        return DDS_DomainParticipant_get_presentation_participantI(p);
    }

    void expectBobAndAliceAuthenticate(std::chrono::milliseconds within);
    void expectBobAndAliceExchangeKeys();
    void expectExpiredIdentityRefused(DDS_DomainId_t domain);

    // The GUIDs of the participants Alice discovered.
    std::vector<PRESGuid> discoveredGuids() {
        std::vector<PRESGuid> guids;
        DDS_InstanceHandleSeq handles = DDS_SEQUENCE_INITIALIZER;
        EXPECT_EQ(DDS_DomainParticipant_get_discovered_participants(alice.participant, &handles), DDS_RETCODE_OK);
        for (DDS_Long i = 0; i < DDS_InstanceHandleSeq_get_length(&handles); ++i) {
            DDS_ParticipantBuiltinTopicData data;
            if (!DDS_ParticipantBuiltinTopicData_initialize(&data)) continue;
            if (DDS_DomainParticipant_get_discovered_participant_data(
                    alice.participant, &data, DDS_InstanceHandleSeq_get_reference(&handles, i)) == DDS_RETCODE_OK) {
                guids.push_back(PRESGuid{uint32_t(data.key.value[0]), uint32_t(data.key.value[1]),
                                         uint32_t(data.key.value[2]), zuv::mig::kEntityParticipant});
            }
            DDS_ParticipantBuiltinTopicData_finalize(&data);
        }
        DDS_InstanceHandleSeq_finalize(&handles);
        return guids;
    }

    // The handle and GUID of the participant Alice authenticated whose
    // subject holds the text; false when there is none.
    bool authenticatedPeer(const std::string &text, DDS_InstanceHandle_t *handle, PRESGuid *guid) {
        DDS_InstanceHandleSeq handles = DDS_SEQUENCE_INITIALIZER;
        bool found = false;
        if (DDS_DomainParticipant_get_discovered_participants(alice.participant, &handles) != DDS_RETCODE_OK)
            return false;
        for (DDS_Long i = 0; !found && i < DDS_InstanceHandleSeq_get_length(&handles); ++i) {
            const DDS_InstanceHandle_t *h = DDS_InstanceHandleSeq_get_reference(&handles, i);
            char subject[512];
            DDS_UnsignedLong size = sizeof subject;
            DDS_ParticipantBuiltinTopicData data;
            if (DDS_DomainParticipant_get_discovered_participant_subject_name(alice.participant, subject, &size, h) !=
                    DDS_RETCODE_OK ||
                std::string(subject).find(text) == std::string::npos ||
                !DDS_ParticipantBuiltinTopicData_initialize(&data)) {
                continue;
            }
            if (DDS_DomainParticipant_get_discovered_participant_data(alice.participant, &data, h) == DDS_RETCODE_OK) {
                *handle = *h;
                *guid = PRESGuid{uint32_t(data.key.value[0]), uint32_t(data.key.value[1]), uint32_t(data.key.value[2]),
                                 zuv::mig::kEntityParticipant};
                found = true;
            }
            DDS_ParticipantBuiltinTopicData_finalize(&data);
        }
        DDS_InstanceHandleSeq_finalize(&handles);
        return found;
    }

    DDS_Long discoveredParticipants() {
        DDS_InstanceHandleSeq handles = DDS_SEQUENCE_INITIALIZER;
        DDS_Long n = -1;
        if (DDS_DomainParticipant_get_discovered_participants(alice.participant, &handles) == DDS_RETCODE_OK) {
            n = DDS_InstanceHandleSeq_get_length(&handles);
        }
        DDS_InstanceHandleSeq_finalize(&handles);
        return n;
    }

    // How many writers and readers of other participants Alice learned of.
    DDS_Long learnedEndpoints() {
        DDS_InstanceHandleSeq publications = DDS_SEQUENCE_INITIALIZER;
        DDS_InstanceHandleSeq subscriptions = DDS_SEQUENCE_INITIALIZER;
        DDS_Long n = -1;
        if (DDS_DomainParticipant_get_publications(alice.participant, &publications, DDS_BOOLEAN_FALSE) ==
                DDS_RETCODE_OK &&
            DDS_DomainParticipant_get_subscriptions(alice.participant, &subscriptions, DDS_BOOLEAN_FALSE) ==
                DDS_RETCODE_OK) {
            n = DDS_InstanceHandleSeq_get_length(&publications) + DDS_InstanceHandleSeq_get_length(&subscriptions);
        }
        DDS_InstanceHandleSeq_finalize(&publications);
        DDS_InstanceHandleSeq_finalize(&subscriptions);
        return n;
    }

    static std::string snapshotOf(DDS_DataWriter *w) {
        DDS_UnsignedLong size = 0;
        if (DDS_DataWriter_get_discovery_snapshot_as_string(w, nullptr, &size) != DDS_RETCODE_OK) return {};
        std::vector<char> text(size);
        if (DDS_DataWriter_get_discovery_snapshot_as_string(w, text.data(), &size) != DDS_RETCODE_OK) return {};
        return text.data();
    }

    static bool write(DDS_DataWriter *w, const char *text) {
        return DDS_StringDataWriter_write(DDS_StringDataWriter_narrow(w), text, &DDS_HANDLE_NIL) == DDS_RETCODE_OK;
    }

    static Pki *pki;
    Alice alice;
};

Pki *SecureWire::pki = nullptr;

// A UDP socket on loopback at the metatraffic port of a participant index
// that Alice's peers list: her participant announcements reach it.
class AnnouncementListener {
public:
    AnnouncementListener(DDS_DomainId_t domain, int participantIndex) {
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(7400 + 250 * domain + 10 + 2 * participantIndex));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bound_ = fd_ >= 0 && bind(fd_, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    }
    ~AnnouncementListener() {
        if (fd_ >= 0) close(fd_);
    }
    AnnouncementListener(const AnnouncementListener &) = delete;
    AnnouncementListener &operator=(const AnnouncementListener &) = delete;
    bool bound() const { return bound_; }

    // The first participant announcement that arrives within the time.
    std::optional<zuv::disc::ParticipantAnnouncement> next(std::chrono::milliseconds within) {
        const auto end = std::chrono::steady_clock::now() + within;
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            std::vector<uint8_t> datagram(65536);
            const ssize_t n = recv(fd_, datagram.data(), datagram.size(), 0);
            if (n <= 0) continue;
            Found found;
            zuv::mig::ParseStatistics statistics;
            (void)zuv::mig::parseMessage(datagram.data(), size_t(n), found, &statistics);
            // Only this test's participants.
            if (found.announcement && found.announcement->domainTag == ownTag()) return found.announcement;
        }
        return std::nullopt;
    }

private:
    struct Found : zuv::mig::MessageHandler {
        std::optional<zuv::disc::ParticipantAnnouncement> announcement;
        void onData(const zuv::mig::ReceiveContext &, const zuv::mig::DataIn &data) override {
            zuv::disc::ParticipantAnnouncement a;
            if (data.writerId == zuv::mig::kEntitySpdpWriter && data.payload != nullptr &&
                zuv::disc::decodeParticipant(data.payload, data.payloadSize, &a)) {
                announcement = std::move(a);
            }
        }
        void onHeartbeat(const zuv::mig::ReceiveContext &, const zuv::mig::HeartbeatIn &) override {}
        void onAckNack(const zuv::mig::ReceiveContext &, const zuv::mig::AckNackIn &) override {}
        void onGap(const zuv::mig::ReceiveContext &, const zuv::mig::GapIn &) override {}
    };

protected:
    int fd_ = -1;
    bool bound_ = false;
};

// Stateless messages received on the socket: the payload of the first
// DATA of a stateless writer within the time, or nothing.
std::optional<std::vector<uint8_t>> statelessPayload(int fd, std::chrono::milliseconds within) {
    struct Found : zuv::mig::MessageHandler {
        std::optional<std::vector<uint8_t>> payload;
        void onData(const zuv::mig::ReceiveContext &, const zuv::mig::DataIn &data) override {
            if (data.writerId == zuv::mig::kEntityStatelessWriter && data.payload != nullptr) {
                payload.emplace(data.payload, data.payload + data.payloadSize);
            }
        }
        void onHeartbeat(const zuv::mig::ReceiveContext &, const zuv::mig::HeartbeatIn &) override {}
        void onAckNack(const zuv::mig::ReceiveContext &, const zuv::mig::AckNackIn &) override {}
        void onGap(const zuv::mig::ReceiveContext &, const zuv::mig::GapIn &) override {}
    };
    const auto end = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        std::vector<uint8_t> datagram(65536);
        const ssize_t n = recv(fd, datagram.data(), datagram.size(), 0);
        if (n <= 0) continue;
        Found found;
        zuv::mig::ParseStatistics statistics;
        (void)zuv::mig::parseMessage(datagram.data(), size_t(n), found, &statistics);
        if (found.payload) return found.payload;
    }
    return std::nullopt;
}

DDS_BinaryProperty_t *binaryPropertyOf(DDS_DataHolder *token, const char *name) {
    for (DDS_Long i = 0; i < DDS_BinaryPropertySeq_get_length(&token->binary_properties); ++i) {
        DDS_BinaryProperty_t *p = DDS_BinaryPropertySeq_get_reference(&token->binary_properties, i);
        if (std::strcmp(p->name, name) == 0) return p;
    }
    return nullptr;
}

// A certificate of the same subject and key as the credentials, issued by
// the CA for thirty days that ended yesterday; in PEM.
std::string expiredCertificateOf(const Credentials &who, const Credentials &ca) {
    X509 *c = X509_new();
    auto *key = static_cast<EVP_PKEY *>(who.key.get());
    const bool made = c != nullptr && X509_set_version(c, 2) && ASN1_INTEGER_set(X509_get_serialNumber(c), 0x5eed) &&
                      X509_set_subject_name(c, X509_get_subject_name(static_cast<X509 *>(who.x509.get()))) &&
                      X509_set_issuer_name(c, X509_get_subject_name(static_cast<X509 *>(ca.x509.get()))) &&
                      X509_gmtime_adj(X509_getm_notBefore(c), -31L * 86400) &&
                      X509_gmtime_adj(X509_getm_notAfter(c), -86400) && X509_set_pubkey(c, key) &&
                      X509_sign(c, static_cast<EVP_PKEY *>(ca.key.get()), EVP_sha256()) > 0;
    std::string pem;
    BIO *bio = made ? BIO_new(BIO_s_mem()) : nullptr;
    if (bio != nullptr && PEM_write_bio_X509(bio, c)) {
        char *text = nullptr;
        const long n = BIO_get_mem_data(bio, &text);
        pem.assign(text, size_t(n));
    }
    BIO_free(bio);
    X509_free(c);
    return pem;
}

// The big-endian CDR of the token's binary properties named "c.*", in
// their order: what hash_c1 and hash_c2 are taken over.
std::vector<uint8_t> certifiedPropertiesCdr(DDS_DataHolder *token) {
    std::vector<uint8_t> out(4, 0);
    const auto word = [&](uint32_t w) {
        while (out.size() % 4 != 0) out.push_back(0);
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(w >> shift));
    };
    uint32_t count = 0;
    for (DDS_Long i = 0; i < DDS_BinaryPropertySeq_get_length(&token->binary_properties); ++i) {
        DDS_BinaryProperty_t *p = DDS_BinaryPropertySeq_get_reference(&token->binary_properties, i);
        if (std::strncmp(p->name, "c.", 2) != 0) continue;
        ++count;
        word(uint32_t(std::strlen(p->name) + 1));
        out.insert(out.end(), p->name, p->name + std::strlen(p->name) + 1);
        word(uint32_t(DDS_OctetSeq_get_length(&p->value)));
        for (DDS_Long k = 0; k < DDS_OctetSeq_get_length(&p->value); ++k) {
            out.push_back(*DDS_OctetSeq_get_reference(&p->value, k));
        }
    }
    for (int b = 0; b < 4; ++b) out[size_t(b)] = uint8_t(count >> (24 - 8 * b));
    return out;
}

// A protected submessage (AES-256-GCM, the key id given) whose content
// and tag are made up: no key opens it.
std::vector<uint8_t> forgedSecureSubmessage(uint8_t keyId) {
    std::vector<uint8_t> b(200);
    MIGRtpsTrustStream s{b.data(), uint32_t(b.size())};
    const uint8_t kind[4] = {0, 0, 0, 4};
    const uint8_t key[4] = {0, 0, 0, keyId};
    const uint8_t session[4] = {0, 0, 0, 1};
    const uint8_t iv[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<uint8_t> content(32, 0x5a);
    uint8_t tag[16];
    std::memset(tag, 0xa5, sizeof tag);
    const bool framed = MIGRtpsTrustSubmessage_serializePrefix(&s, MIG_RTPS_SEC_PREFIX, kind, key, session, iv, 0, 1) &&
                        MIGRtpsTrustSubmessage_serializeBody(&s, content.data(), uint32_t(content.size()), 1) &&
                        MIGRtpsTrustSubmessage_serializePostfix(&s, MIG_RTPS_SEC_POSTFIX, tag, 1);
    b.resize(framed ? b.size() - s.remaining : 0);
    return b;
}

// A secure participant of the test's own, on the listener's socket: its
// identity validated by the bundled plug-ins, it announces itself to
// Alice and sends her the handshake messages it makes, altered as a case
// asks.  Its subject gives it a GUID below Alice's, so it begins.
class HandshakeForger : public AnnouncementListener {
public:
    enum class Message { request, final };
    using Tampering = std::function<void(Message, DDS_DataHolder *, std::vector<uint8_t> *cdr)>;

    HandshakeForger(DDS_DomainId_t domain, const Credentials &who, const Credentials &ca, std::string permissions)
        : AnnouncementListener(domain, 40), domain_(domain), who_(who), ca_(ca), permissions_(std::move(permissions)) {
        library_ = dlopen("libqolvsecurity.so", RTLD_NOW);
        auto create = library_ != nullptr ? reinterpret_cast<DDS_TrustPluginSuite_CreateFunction>(
                                                dlsym(library_, "ZUV_Security_PluginSuite_create"))
                                          : nullptr;
        if (create != nullptr) create(&suite_, nullptr);
        auth_ = suite_ != nullptr ? &suite_->authentication : nullptr;
    }
    ~HandshakeForger() {
        forget();
        if (suite_ != nullptr) suite_->delete_function(suite_);
        if (library_ != nullptr) dlclose(library_);
    }
    bool ready() const { return bound() && auth_ != nullptr; }

    // A new identity (a GUID of its own from the seed) meets Alice, whose
    // announcement it heard: it announces itself to her.
    // Misbound, it goes by a GUID its certificate does not give.
    bool meet(const zuv::disc::ParticipantAnnouncement &alice, uint8_t seed, const Tampering &tamper,
              bool misbound = false) {
        forget();
        alice_ = alice;
        tamper_ = tamper;
        misbound_ = misbound;
        DDS_DomainParticipantQos qos;
        if (DDS_DomainParticipantQos_initialize(&qos) != DDS_RETCODE_OK) return false;
        const std::pair<const char *, std::string> properties[] = {
            {"dds.sec.auth.identity_ca", "data:," + ca_.certificate},
            {"dds.sec.auth.identity_certificate", "data:," + who_.certificate},
            {"dds.sec.auth.private_key", "data:," + who_.privateKey},
        };
        for (const auto &[name, value] : properties) {
            DDS_PropertyQosPolicyHelper_assert_property(&qos.property, name, value.c_str(), DDS_BOOLEAN_FALSE);
        }
        DDS_GUID_t candidate{};
        candidate.value[0] = seed;
        candidate.value[15] = 0xc1;
        const bool valid = auth_->validate_local_identity(auth_, &identity_, &guid_, domain_, &qos, &candidate,
                                                          nullptr) == DDS_TRUST_VALIDATION_OK;
        DDS_DomainParticipantQos_finalize(&qos);
        if (!valid || !auth_->get_identity_token(auth_, &token_, identity_, nullptr)) return false;
        // Its handshake shows the signed permissions document.
        DDS_DataHolder credential{};
        DDS_PropertySeq_ensure_length(&credential.properties, 1, 1);
        DDS_Property_t *document = DDS_PropertySeq_get_reference(&credential.properties, 0);
        document->name = DDS_String_dup("dds.perm.cert");
        document->value = DDS_String_dup(permissions_.c_str());
        const bool credited =
            auth_->set_permissions_credential_and_token(auth_, identity_, &credential, &credential, nullptr) != 0;
        DDS_DataHolder_finalize(&credential);
        if (!credited) return false;
        DDS_DataHolder aliceToken{};
        aliceToken.class_id = DDS_String_dup("DDS:Auth:PKI-DH:1.0");
        const zuv::mig::GuidPrefix alicePrefix = zuv::mig::prefixOf(alice.guid);
        DDS_GUID_t aliceGuid{};
        std::memcpy(aliceGuid.value, alicePrefix.data(), 12);
        aliceGuid.value[14] = 0x01;
        aliceGuid.value[15] = 0xc1;
        const DDS_Long order = auth_->validate_remote_identity(auth_, &remote_, nullptr, nullptr, identity_,
                                                               &aliceToken, &aliceGuid, nullptr);
        DDS_DataHolder_finalize(&aliceToken);
        if (order != DDS_TRUST_VALIDATION_PENDING_HANDSHAKE_REQUEST) return false;
        return announce();
    }

    // Sends the request (once Alice heard the announcement: she does not
    // hear one before).
    bool begin() {
        DDS_DataHolder request{};
        const DDS_Octet data[] = {0, 1, 0, 0};
        DDS_OctetSeq participantData = DDS_SEQUENCE_INITIALIZER;
        DDS_OctetSeq_from_array(&participantData, data, 4);
        const bool begun =
            auth_->begin_handshake_request(auth_, &handshake_, &request, identity_, remote_, &participantData,
                                           nullptr) == DDS_TRUST_VALIDATION_PENDING_HANDSHAKE_MESSAGE;
        DDS_OctetSeq_finalize(&participantData);
        const bool sent = begun && send(Message::request, &request, nullptr);
        auth_->return_handshake_message_token(auth_, &request, nullptr);
        return sent;
    }

    // Takes Alice's reply and answers with the final message (altered as
    // the case asks); false when no reply came.
    bool finish() {
        const std::optional<std::vector<uint8_t>> reply = statelessPayload(fd_, std::chrono::seconds(5));
        if (!reply) return false;
        DDS_ParticipantGenericMessage message;
        DDS_ParticipantGenericMessage_initialize(&message);
        bool ok = DDS_ParticipantGenericMessagePlugin_deserialize_from_cdr_buffer(
                      &message, reinterpret_cast<const char *>(reply->data()), DDS_UnsignedLong(reply->size())) &&
                  DDS_DataHolderSeq_get_length(&message.message_data) == 1;
        DDS_DataHolder *replyToken = ok ? DDS_DataHolderSeq_get_reference(&message.message_data, 0) : nullptr;
        const DDS_BinaryProperty_t *data = replyToken != nullptr ? binaryPropertyOf(replyToken, "c.pdata") : nullptr;
        replyParticipantData.clear();
        for (DDS_Long i = 0; data != nullptr && i < DDS_OctetSeq_get_length(&data->value); ++i) {
            replyParticipantData.push_back(*DDS_OctetSeq_get_reference(&data->value, i));
        }
        DDS_DataHolder final{};
        ok = ok && auth_->process_handshake(auth_, &final, replyToken, handshake_, nullptr) ==
                       DDS_TRUST_VALIDATION_OK_FINAL_MESSAGE;
        ok = ok && send(Message::final, &final, &message.message_identity);
        auth_->return_handshake_message_token(auth_, &final, nullptr);
        DDS_ParticipantGenericMessage_finalize(&message);
        return ok;
    }

    // The participant data ("c.pdata") of the last reply taken.
    std::vector<uint8_t> replyParticipantData;

    PRESGuid guid() const {
        zuv::mig::GuidPrefix prefix{};
        std::memcpy(prefix.data(), guid_.value, 12);
        if (misbound_) prefix[1] ^= 0x01;
        return zuv::mig::guidOf(prefix, zuv::mig::kEntityParticipant);
    }

    // Submessages sent as they are, after an INFO_DST naming Alice.
    bool sendRaw(const std::vector<uint8_t> &submessages) {
        zuv::mig::MessageBuilder m(zuv::mig::prefixOf(guid()), 65000);
        if (!m.infoDst(zuv::mig::prefixOf(alice_.guid))) return false;
        std::vector<uint8_t> datagram = m.flatten();
        datagram.insert(datagram.end(), submessages.begin(), submessages.end());
        return sendDatagram(datagram);
    }

private:
    void forget() {
        if (auth_ == nullptr) return;
        if (handshake_ != nullptr) auth_->return_handshake_handle(auth_, handshake_, nullptr);
        if (remote_ != nullptr) auth_->return_identity_handle(auth_, remote_, nullptr);
        if (identity_ != nullptr) {
            auth_->return_identity_token(auth_, &token_, nullptr);
            auth_->return_identity_handle(auth_, identity_, nullptr);
        }
        handshake_ = remote_ = identity_ = nullptr;
        token_ = DDS_DataHolder{};
    }

    PRESLocator ownLocator() const {
        PRESLocator l{};
        l.kind = 1;
        l.port = uint32_t(7400 + 250 * domain_ + 10 + 2 * 40);
        l.address[12] = 127;
        l.address[15] = 1;
        return l;
    }

    bool sendTo(const zuv::mig::MessageBuilder &m) { return sendDatagram(m.flatten()); }

    bool sendDatagram(const std::vector<uint8_t> &datagram) {
        if (alice_.metatrafficUnicast.empty()) return false;
        const PRESLocator &to = alice_.metatrafficUnicast.front();
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(to.port));
        std::memcpy(&address.sin_addr.s_addr, to.address + 12, 4);
        return sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr *>(&address),
                      sizeof address) == ssize_t(datagram.size());
    }

    bool announce() {
        zuv::disc::ParticipantAnnouncement a;
        a.guid = guid();
        a.domainId = domain_;
        a.domainTag = alice_.domainTag;
        a.builtinEndpoints = 0x3f | 0x00c00000u;
        a.metatrafficUnicast = {ownLocator()};
        a.defaultUnicast = {ownLocator()};
        DDS_UnsignedLong length = 0;
        if (!DDS_DataHolderPlugin_serialize_to_cdr_buffer(nullptr, &length, &token_)) return false;
        std::vector<char> cdr(length);
        if (!DDS_DataHolderPlugin_serialize_to_cdr_buffer(cdr.data(), &length, &token_) || length < 4) return false;
        a.identityToken.assign(cdr.begin() + 4, cdr.begin() + length);
        const std::vector<uint8_t> payload = zuv::disc::encodeParticipant(a);
        zuv::mig::MessageBuilder m(zuv::mig::prefixOf(a.guid), 65000);
        zuv::mig::DataOut d;
        d.writerId = zuv::mig::kEntitySpdpWriter;
        d.sequenceNumber = 1;
        d.payload = payload.data();
        d.payloadSize = uint32_t(payload.size());
        return m.data(d) && sendTo(m);
    }

    // One handshake message, addressed as a handshake message must be.
    bool send(Message which, DDS_DataHolder *token, const DDS_MessageIdentity *answers) {
        if (tamper_) tamper_(which, token, nullptr);
        DDS_ParticipantGenericMessage message;
        DDS_ParticipantGenericMessage_initialize(&message);
        const PRESGuid self = guid();
        PRESGuid writer = self;
        writer.objectId = zuv::mig::kEntityStatelessWriter;
        DDS_GUID_copy_from_pres_guid(&message.message_identity.source_guid, &writer);
        message.message_identity.sequence_number = ++sent_;
        if (answers != nullptr) message.related_message_identity = *answers;
        DDS_GUID_copy_from_pres_guid(&message.destination_participant_key, &alice_.guid);
        DDS_String_free(message.message_class_id);
        message.message_class_id = DDS_String_dup("dds.sec.auth");
        bool ok = DDS_DataHolderSeq_ensure_length(&message.message_data, 1, 1) &&
                  DDS_DataHolder_copy(DDS_DataHolderSeq_get_reference(&message.message_data, 0), token);
        DDS_UnsignedLong length = 0;
        ok = ok && DDS_ParticipantGenericMessagePlugin_serialize_to_cdr_buffer(nullptr, &length, &message);
        std::vector<uint8_t> cdr(length);
        ok = ok && DDS_ParticipantGenericMessagePlugin_serialize_to_cdr_buffer(reinterpret_cast<char *>(cdr.data()),
                                                                               &length, &message);
        DDS_ParticipantGenericMessage_finalize(&message);
        if (!ok) return false;
        cdr.resize(length);
        if (tamper_) tamper_(which, nullptr, &cdr);
        zuv::mig::MessageBuilder m(zuv::mig::prefixOf(self), 65000);
        zuv::mig::DataOut d;
        d.readerId = zuv::mig::kEntityStatelessReader;
        d.writerId = zuv::mig::kEntityStatelessWriter;
        d.sequenceNumber = sent_;
        d.payload = cdr.data();
        d.payloadSize = uint32_t(cdr.size());
        return m.infoDst(zuv::mig::prefixOf(alice_.guid)) && m.data(d) && sendTo(m);
    }

    DDS_DomainId_t domain_;
    Credentials who_;
    Credentials ca_;
    std::string permissions_;
    void *library_ = nullptr;
    DDS_TrustPluginSuite *suite_ = nullptr;
    DDS_TrustAuthenticationPlugin *auth_ = nullptr;
    DDS_TrustHandle identity_ = nullptr;
    DDS_TrustHandle remote_ = nullptr;
    DDS_TrustHandle handshake_ = nullptr;
    DDS_GUID_t guid_{};
    DDS_DataHolder token_{};
    zuv::disc::ParticipantAnnouncement alice_;
    Tampering tamper_;
    bool misbound_ = false;
    int64_t sent_ = 0;
};

// A data holder as announced (little-endian CDR): its class and its
// properties in order; nothing when it does not hold together exactly.
struct Token {
    std::string classId;
    std::vector<std::pair<std::string, std::string>> properties;
    uint32_t binaryProperties = 0;
};

std::optional<Token> tokenOf(const std::vector<uint8_t> &body) {
    size_t at = 0;
    const auto word = [&](uint32_t *out) {
        at = (at + 3) & ~size_t(3);
        if (at + 4 > body.size()) return false;
        *out = uint32_t(body[at]) | uint32_t(body[at + 1]) << 8 | uint32_t(body[at + 2]) << 16 |
               uint32_t(body[at + 3]) << 24;
        at += 4;
        return true;
    };
    const auto text = [&](std::string *out) {
        uint32_t length = 0;
        if (!word(&length) || length == 0 || at + length > body.size() || body[at + length - 1] != 0) return false;
        out->assign(reinterpret_cast<const char *>(&body[at]), length - 1);
        at += length;
        return true;
    };
    Token t;
    uint32_t count = 0;
    if (!text(&t.classId) || !word(&count) || count > 64) return std::nullopt;
    for (uint32_t i = 0; i < count; ++i) {
        std::pair<std::string, std::string> p;
        if (!text(&p.first) || !text(&p.second)) return std::nullopt;
        t.properties.push_back(std::move(p));
    }
    if (!word(&t.binaryProperties)) return std::nullopt;
    // Only the padding to four octets may follow.
    if (((at + 3) & ~size_t(3)) != body.size()) return std::nullopt;
    return t;
}

// The first six octets of the GUID prefix peers expect of a certificate:
// the top bit, then the first 47 bits of its subject's SHA-256.
std::vector<uint8_t> certifiedPrefix(const Credentials &c) {
    unsigned char *der = nullptr;
    const int length = i2d_X509_NAME(X509_get_subject_name(static_cast<X509 *>(c.x509.get())), &der);
    unsigned char digest[SHA256_DIGEST_LENGTH] = {};
    SHA256(der, size_t(length), digest);
    OPENSSL_free(der);
    std::vector<uint8_t> prefix = {uint8_t(0x80 | (digest[0] >> 1))};
    for (int i = 1; i < 6; ++i) prefix.push_back(uint8_t(digest[i - 1] << 7 | digest[i] >> 1));
    return prefix;
}

TEST_F(SecureWire, ASecureParticipantAnnouncesItsCertifiedGuidTokensSecurityInfoAndSecureEndpoints) {
    AnnouncementListener listener(kClosedDomain, 40);
    ASSERT_TRUE(listener.bound());
    makeAlice(kClosedDomain);
    const std::optional<zuv::disc::ParticipantAnnouncement> a = listener.next(10s);
    ASSERT_TRUE(a.has_value());

    const zuv::mig::GuidPrefix prefix = zuv::mig::prefixOf(a->guid);
    EXPECT_EQ(std::vector<uint8_t>(prefix.begin(), prefix.begin() + 6), certifiedPrefix(pki->alice));
    // Every governance kind is NONE here: valid, nothing protected.
    EXPECT_EQ(a->securityAttributes, 0x80000000u);
    EXPECT_EQ(a->securityPluginAttributes, 0x80000000u);
    // Stateless and volatile message endpoints, and the secure endpoint
    // discovery pairs.
    EXPECT_EQ(a->builtinEndpoints & 0x0fff0000u, 0x03cf0000u);

    const std::optional<Token> identity = tokenOf(a->identityToken);
    ASSERT_TRUE(identity.has_value());
    EXPECT_EQ(identity->classId, "DDS:Auth:PKI-DH:1.0");
    const std::vector<std::pair<std::string, std::string>> identityProperties = {
        {"dds.cert.sn", "/C=US/O=Qolv Test/CN=Alice"},
        {"dds.cert.algo", "ECDSA-SHA256"},
        {"dds.ca.sn", "/C=US/O=Qolv Test/CN=Identity CA"},
        {"dds.ca.algo", "ECDSA-SHA256"}};
    EXPECT_EQ(identity->properties, identityProperties);
    EXPECT_EQ(identity->binaryProperties, 0u);
    const std::optional<Token> permissions = tokenOf(a->permissionsToken);
    ASSERT_TRUE(permissions.has_value());
    EXPECT_EQ(permissions->classId, "DDS:Access:Permissions:1.0");
    const std::vector<std::pair<std::string, std::string>> permissionsProperties = {
        {"dds.perm_ca.sn", "/C=US/O=Qolv Test/CN=Permissions CA"}, {"dds.perm_ca.algo", "ECDSA-SHA256"}};
    EXPECT_EQ(permissions->properties, permissionsProperties);
}

// Handshake messages that do not hold (a wrong hash_c1, a token of
// another class, a value cut short, a message cut short, a final message
// of a bad signature, a sender whose GUID its certificate does not give)
// are refused and counted, and the peer that sent them never
// authenticates; a genuine one is answered.
TEST_F(SecureWire, AlteredHandshakeMessagesAreRefusedAndCounted) {
    using Message = HandshakeForger::Message;
    const Credentials rupert = pkitest::issue(pki->ca, "Rupert");
    HandshakeForger forger(kClosedDomain, rupert, pki->ca, pki->permissions);
    ASSERT_TRUE(forger.ready());
    makeAlice(kClosedDomain);
    const std::optional<zuv::disc::ParticipantAnnouncement> heard = forger.next(10s);
    ASSERT_TRUE(heard.has_value());
    const auto flip = [](const char *name) {
        return [name](Message m, DDS_DataHolder *token, std::vector<uint8_t> *) {
            if (token == nullptr || (m == Message::final) != (std::strcmp(name, "signature") == 0)) return;
            DDS_BinaryProperty_t *p = binaryPropertyOf(token, name);
            if (p != nullptr) {
                DDS_Octet *last = DDS_OctetSeq_get_reference(&p->value, DDS_OctetSeq_get_length(&p->value) - 1);
                *last ^= 0x5a;
            }
        };
    };
    struct Case {
        const char *name;
        HandshakeForger::Tampering tamper;
        bool answered;  // Alice replies before she refuses
        bool ends;      // the pair fails
        bool misbound = false;
    };
    const Case cases[] = {
        {"a wrong hash_c1", flip("hash_c1"), false, true},
        {"a token of another class",
         [](Message, DDS_DataHolder *token, std::vector<uint8_t> *) {
             if (token != nullptr) DDS_String_replace(&token->class_id, "DDS:Auth:PKI-DH:1.0+Reply");
         },
         false, true},
        {"a value cut short",
         [](Message, DDS_DataHolder *token, std::vector<uint8_t> *) {
             DDS_BinaryProperty_t *p = token != nullptr ? binaryPropertyOf(token, "dh1") : nullptr;
             if (p != nullptr) DDS_OctetSeq_set_length(&p->value, DDS_OctetSeq_get_length(&p->value) - 1);
         },
         false, true},
        {"a message cut short",
         [](Message, DDS_DataHolder *, std::vector<uint8_t> *cdr) {
             if (cdr != nullptr) cdr->resize(cdr->size() / 2);
         },
         false, false},
        {"a final message of a bad signature", flip("signature"), true, true},
        {"a GUID its certificate does not give", {}, false, true, true},
    };
    PRESParticipant *core = coreOf(alice.participant);
    uint8_t seed = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PRESSecureStatus before{};
        ASSERT_TRUE(PRESParticipant_getSecureStatus(core, &before));
        ASSERT_TRUE(forger.meet(*heard, seed++, c.tamper, c.misbound));
        const PRESGuid forged = forger.guid();
        ASSERT_TRUE(eventually(
            [&] { return PRESParticipant_getRemoteParticipantTrustState(core, &forged) != PRES_TRUST_PEER_UNKNOWN; }));
        ASSERT_TRUE(forger.begin());
        if (c.answered) {
            EXPECT_TRUE(forger.finish());
        }
        const auto refused = [&] {
            PRESSecureStatus now{};
            return PRESParticipant_getSecureStatus(core, &now) &&
                   now.refusedHandshakeMessages == before.refusedHandshakeMessages + 1;
        };
        EXPECT_TRUE(eventually(refused, 5s));
        const int state = PRESParticipant_getRemoteParticipantTrustState(core, &forged);
        EXPECT_NE(state, PRES_TRUST_PEER_AUTHENTICATED);
        if (c.ends) {
            EXPECT_EQ(state, PRES_TRUST_PEER_FAILED);
        }
    }
    // Unaltered, the same identity authenticates; Alice's reply showed her
    // participant data as peers read it: a big-endian parameter list
    // naming her GUID.
    ASSERT_TRUE(forger.meet(*heard, seed++, {}));
    const PRESGuid genuine = forger.guid();
    ASSERT_TRUE(eventually(
        [&] { return PRESParticipant_getRemoteParticipantTrustState(core, &genuine) != PRES_TRUST_PEER_UNKNOWN; }));
    ASSERT_TRUE(forger.begin());
    EXPECT_TRUE(forger.finish());
    const zuv::mig::GuidPrefix alicePrefix = zuv::mig::prefixOf(heard->guid);
    std::vector<uint8_t> guidParameter = {0x00, 0x50, 0x00, 0x10};
    guidParameter.insert(guidParameter.end(), alicePrefix.begin(), alicePrefix.end());
    guidParameter.insert(guidParameter.end(), {0x00, 0x00, 0x01, 0xc1});
    const std::vector<uint8_t> &shown = forger.replyParticipantData;
    EXPECT_NE(std::search(shown.begin(), shown.end(), guidParameter.begin(), guidParameter.end()), shown.end());
    EXPECT_TRUE(shown.size() >= 4 &&
                std::equal(shown.end() - 4, shown.end(), std::vector<uint8_t>{0, 1, 0, 0}.begin()));
    EXPECT_TRUE(eventually(
        [&] { return PRESParticipant_getRemoteParticipantTrustState(core, &genuine) == PRES_TRUST_PEER_AUTHENTICATED; },
        5s));

    // Authenticated, it sends a protected submessage under their
    // key-exchange key (key id 0) that does not open: refused and counted.
    // One under another key is no part of the key exchange: left alone.
    PRESSecureStatus before{};
    ASSERT_TRUE(PRESParticipant_getSecureStatus(core, &before));
    const auto refusedExchanges = [&] {
        PRESSecureStatus now{};
        return PRESParticipant_getSecureStatus(core, &now) ? now.refusedKeyExchangeMessages : 0u;
    };
    ASSERT_TRUE(forger.sendRaw(forgedSecureSubmessage(0)));
    ASSERT_TRUE(forger.sendRaw(forgedSecureSubmessage(7)));
    EXPECT_TRUE(eventually([&] { return refusedExchanges() == before.refusedKeyExchangeMessages + 1; }, 5s));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(refusedExchanges(), before.refusedKeyExchangeMessages + 1);
    EXPECT_EQ(PRESParticipant_getRemoteParticipantTrustState(core, &genuine), PRES_TRUST_PEER_AUTHENTICATED);
}

// A request that shows a certificate of Alice's CA whose validity ended
// (same subject and key as a valid one, its hash_c1 taken again) is
// refused and counted, and Alice holds its sender as failed, never as
// authenticated: also where governance admits unauthenticated
// participants, which then treats it as one of them.
void SecureWire::expectExpiredIdentityRefused(DDS_DomainId_t domain) {
    using Message = HandshakeForger::Message;
    const Credentials rupert = pkitest::issue(pki->ca, "Rupert");
    const std::string expired = expiredCertificateOf(rupert, pki->ca);
    ASSERT_FALSE(expired.empty());
    HandshakeForger forger(domain, rupert, pki->ca, pki->permissions);
    ASSERT_TRUE(forger.ready());
    makeAlice(domain);
    const std::optional<zuv::disc::ParticipantAnnouncement> heard = forger.next(10s);
    ASSERT_TRUE(heard.has_value());
    const auto showExpired = [&](Message m, DDS_DataHolder *token, std::vector<uint8_t> *) {
        DDS_BinaryProperty_t *id =
            token != nullptr && m == Message::request ? binaryPropertyOf(token, "c.id") : nullptr;
        DDS_BinaryProperty_t *hash = id != nullptr ? binaryPropertyOf(token, "hash_c1") : nullptr;
        if (hash == nullptr) return;
        DDS_OctetSeq_from_array(&id->value, reinterpret_cast<const DDS_Octet *>(expired.data()),
                                DDS_Long(expired.size()));
        const std::vector<uint8_t> cdr = certifiedPropertiesCdr(token);
        DDS_Octet digest[SHA256_DIGEST_LENGTH];
        SHA256(cdr.data(), cdr.size(), digest);
        DDS_OctetSeq_from_array(&hash->value, digest, SHA256_DIGEST_LENGTH);
    };
    PRESParticipant *core = coreOf(alice.participant);
    ASSERT_TRUE(forger.meet(*heard, 1, showExpired));
    const PRESGuid forged = forger.guid();
    ASSERT_TRUE(eventually(
        [&] { return PRESParticipant_getRemoteParticipantTrustState(core, &forged) != PRES_TRUST_PEER_UNKNOWN; }));
    PRESSecureStatus before{};
    ASSERT_TRUE(PRESParticipant_getSecureStatus(core, &before));
    ASSERT_TRUE(forger.begin());
    EXPECT_TRUE(eventually(
        [&] { return PRESParticipant_getRemoteParticipantTrustState(core, &forged) == PRES_TRUST_PEER_FAILED; }, 5s));
    PRESSecureStatus after{};
    ASSERT_TRUE(PRESParticipant_getSecureStatus(core, &after));
    EXPECT_EQ(after.refusedHandshakeMessages, before.refusedHandshakeMessages + 1);
    EXPECT_FALSE(forger.finish()) << "Alice answered a request of an expired identity";
    EXPECT_NE(PRESParticipant_getRemoteParticipantTrustState(core, &forged), PRES_TRUST_PEER_AUTHENTICATED);
    EXPECT_TRUE(authenticatedSubjects().empty());

    // Shown whole, the same identity authenticates.
    ASSERT_TRUE(forger.meet(*heard, 2, {}));
    const PRESGuid genuine = forger.guid();
    ASSERT_TRUE(eventually(
        [&] { return PRESParticipant_getRemoteParticipantTrustState(core, &genuine) != PRES_TRUST_PEER_UNKNOWN; }));
    ASSERT_TRUE(forger.begin());
    EXPECT_TRUE(forger.finish());
    EXPECT_TRUE(eventually(
        [&] { return PRESParticipant_getRemoteParticipantTrustState(core, &genuine) == PRES_TRUST_PEER_AUTHENTICATED; },
        5s));
}

TEST_F(SecureWire, AnExpiredIdentityIsRefusedOnTheWire) { expectExpiredIdentityRefused(kClosedDomain); }

// Alice holds a revocation list of her identity CA naming Bob: Bob, of
// another process, is refused in the handshake, never authenticated, and
// matches nothing of hers.
TEST_F(SecureWire, APeerWhoseCertificateTheCaRevokedIsRefusedOnTheWire) {
    const std::string crl = "data:," + pkitest::revocationList(pki->ca, {&pki->bob});
    const DocumentFolder bobDocuments("bob", pki->documentsOf(pki->bob, pki->ca));
    makeAlice(kClosedDomain, nullptr, nullptr, crl.c_str());
    Peer bob(kClosedDomain, &bobDocuments);
    ASSERT_TRUE(bob.said("ready", 30s));
    ASSERT_TRUE(eventually([&] { return discoveredParticipants() == 1; }, 30s));
    const PRESGuid bobGuid = discoveredGuids().at(0);
    PRESParticipant *core = coreOf(alice.participant);
    EXPECT_TRUE(eventually(
        [&] { return PRESParticipant_getRemoteParticipantTrustState(core, &bobGuid) == PRES_TRUST_PEER_FAILED; }, 10s));
    PRESSecureStatus status{};
    ASSERT_TRUE(PRESParticipant_getSecureStatus(core, &status));
    EXPECT_GT(status.refusedHandshakeMessages, 0u);
    EXPECT_TRUE(write(alice.open, "open"));
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(authenticatedSubjects().empty());
    EXPECT_FALSE(bob.said("authenticated"));
    EXPECT_FALSE(bob.said("matched"));
    EXPECT_FALSE(bob.said("sample"));
}

TEST_F(SecureWire, WhereTheUnauthenticatedAreAllowedAnExpiredIdentityIsNeverAuthenticated) {
    expectExpiredIdentityRefused(kOpenDomain);
}

// Where unauthenticated participants are refused, Mallory (another CA)
// never authenticates and learns and matches nothing.  Carol
// authenticates and then matches the open topic, and the secret one (no
// access control there; its samples stay sealed), but not the guarded
// one, whose rules (and so security info) her governance does not share.
TEST_F(SecureWire, WhereTheUnauthenticatedAreRefusedOnlyAuthenticatedPeersMatchAsTheirPermissionsAllow) {
    const DocumentFolder malloryDocuments("mallory", pki->documentsOf(pki->mallory, pki->otherCa));
    const DocumentFolder carolDocuments("carol", pki->documentsOf(pki->carol, pki->ca, &pki->carolGovernance));
    makeAlice(kClosedDomain);
    Peer mallory(kClosedDomain, &malloryDocuments);
    Peer carol(kClosedDomain, &carolDocuments);
    ASSERT_TRUE(mallory.said("ready", 30s) && carol.said("ready", 30s));

    // Each process learns of the other's participants; Carol, once
    // authenticated, of Alice's endpoints too.
    ASSERT_TRUE(eventually([&] { return discoveredParticipants() == 2; }, 30s));
    EXPECT_TRUE(carol.said("authenticated CN=Alice,O=Qolv Test,C=US", 30s));
    EXPECT_TRUE(carol.said("matched reader OpenData 1", 30s));
    const bool openArrived = eventually(
        [&] {
            EXPECT_TRUE(write(alice.guarded, "guarded") && write(alice.secret, "secret") && write(alice.open, "open"));
            return carol.said("sample OpenData open", 200ms);
        },
        30s);
    EXPECT_TRUE(openArrived);
    // The pairs then have a while to let anything else through.
    std::this_thread::sleep_for(2s);
    EXPECT_FALSE(mallory.said("matched")) << "Mallory matched an endpoint of Alice's";
    EXPECT_FALSE(mallory.said("shown")) << "Mallory learned of a writer of Alice's";
    EXPECT_FALSE(mallory.said("announced")) << "Mallory learned of a topic of Alice's";
    EXPECT_FALSE(mallory.said("sample"));
    EXPECT_FALSE(carol.said("matched reader GuardedData"));
    EXPECT_TRUE(carol.said("matched reader SecretData 1"));
    EXPECT_FALSE(carol.said("sample GuardedData"));
    // The secret topic asks for no access control: an authenticated peer
    // gets the writer's key and reads it.
    EXPECT_TRUE(eventually(
        [&] {
            EXPECT_TRUE(write(alice.secret, "secret"));
            return carol.said("sample SecretData secret", 200ms);
        },
        20s));
    EXPECT_EQ(matchedReaders(alice.open), 1);
    EXPECT_EQ(matchedReaders(alice.guarded), 0);
    EXPECT_EQ(matchedReaders(alice.secret), 1);

    // Mallory's certificate is not of Alice's CA (nor Alice's of hers):
    // neither side authenticates the other, and Alice holds her as failed.
    EXPECT_EQ(authenticatedSubjects(), std::vector<std::string>{"CN=Carol,O=Qolv Test,C=US"});
    EXPECT_FALSE(mallory.said("authenticated"));
}

// Both sides see the other authenticated within the time: Alice by the
// subject of Bob's certificate, Bob by hers.
void SecureWire::expectBobAndAliceAuthenticate(std::chrono::milliseconds within) {
    const DocumentFolder bobDocuments("bob", pki->documentsOf(pki->bob, pki->ca));
    makeAlice(kClosedDomain);
    Peer bob(kClosedDomain, &bobDocuments);
    ASSERT_TRUE(bob.said("ready", 30s));
    ASSERT_TRUE(eventually([&] { return discoveredParticipants() == 1; }, 30s));
    const auto met = std::chrono::steady_clock::now();
    const bool aliceAuthenticated = eventually(
        [&] { return authenticatedSubjects() == std::vector<std::string>{"CN=Bob,O=Qolv Test,C=US"}; }, within);
    EXPECT_TRUE(aliceAuthenticated);
    const auto left =
        within - std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - met);
    EXPECT_TRUE(bob.said("authenticated CN=Alice,O=Qolv Test,C=US", std::max(left, 1ms)));
    PRESSecureStatus status{};
    ASSERT_TRUE(PRESParticipant_getSecureStatus(coreOf(alice.participant), &status));
    EXPECT_EQ(status.refusedHandshakeMessages, 0u);
    // Authenticated, each side checks the other's permissions: Bob's
    // readers match the guarded topic (access control alone: its samples
    // go as they are) and the secret one, which the secure twins of
    // endpoint discovery alone announce.  Secret samples are sealed under
    // the writer's key, which Bob's reader gets as endpoint tokens before
    // it matches: they open at Bob.
    EXPECT_TRUE(bob.said("matched reader GuardedData 1", 20s));
    EXPECT_TRUE(bob.said("matched reader SecretData 1", 20s));
    EXPECT_TRUE(
        eventually([&] { return matchedReaders(alice.guarded) == 1 && matchedReaders(alice.secret) == 1; }, 20s));
    const bool guardedArrived = eventually(
        [&] {
            EXPECT_TRUE(write(alice.guarded, "guarded") && write(alice.secret, "secret"));
            return bob.said("sample GuardedData guarded", 200ms);
        },
        20s);
    EXPECT_TRUE(guardedArrived);
    EXPECT_TRUE(bob.said("sample SecretData secret", 5s));
    // Bob's secret reader sent Alice its tokens too, as peers of other
    // makes expect of either side of a protected pair (sent again until
    // acknowledged, so where datagrams are lost they may come later).
    EXPECT_TRUE(eventually(
        [&] {
            return PRESParticipant_getSecureStatus(coreOf(alice.participant), &status) &&
                   status.receivedEndpointTokenMessages >= 1u;
        },
        10s));
    EXPECT_EQ(status.receivedEndpointTokenMessages, 1u);
    EXPECT_EQ(status.refusedKeyExchangeMessages, 0u);
}

void SecureWire::expectBobAndAliceExchangeKeys() {
    const DocumentFolder bobDocuments("bob", pki->documentsOf(pki->bob, pki->ca));
    makeAlice(kKeyedDomain);
    Peer bob(kKeyedDomain, &bobDocuments);
    ASSERT_TRUE(bob.said("ready", 30s));
    ASSERT_TRUE(bob.said("authenticated CN=Alice,O=Qolv Test,C=US", 30s));
    PRESParticipant *core = coreOf(alice.participant);
    PRESSecureStatus status{};
    const bool exchanged = eventually(
        [&] {
            return PRESParticipant_getSecureStatus(core, &status) && status.receivedCryptoTokenMessages == 1 &&
                   status.acknowledgedKeyExchangeMessages >= 1;
        },
        30s);
    EXPECT_TRUE(exchanged) << status.receivedCryptoTokenMessages << " tokens taken, "
                           << status.acknowledgedKeyExchangeMessages << " acknowledged";
    EXPECT_EQ(status.refusedKeyExchangeMessages, 0u);
    // Whole messages are protected here: once the keys crossed, endpoint
    // discovery and samples go protected, each side opening the other's;
    // the payload-protected pair exchanges its endpoint keys as well.
    EXPECT_TRUE(eventually(
        [&] {
            return matchedReaders(alice.guarded) == 1 && matchedReaders(alice.open) == 1 &&
                   matchedReaders(alice.secret) == 1;
        },
        20s));
    const bool arrived = eventually(
        [&] {
            EXPECT_TRUE(write(alice.open, "open") && write(alice.secret, "secret"));
            return bob.said("sample OpenData open", 200ms) && bob.said("sample SecretData secret", 200ms);
        },
        20s);
    EXPECT_TRUE(arrived);
    // Each message is taken once, however often it was sent: Bob's
    // participant tokens and his secret reader's endpoint tokens (either
    // side of a protected pair sends them), and he acknowledged Alice's and
    // her secret writer's (an acknowledgment lost comes again with the next
    // resend).
    EXPECT_TRUE(eventually(
        [&] { return PRESParticipant_getSecureStatus(core, &status) && status.acknowledgedKeyExchangeMessages >= 2; },
        15s));
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(PRESParticipant_getSecureStatus(core, &status));
    EXPECT_EQ(status.receivedCryptoTokenMessages, 1u);
    EXPECT_EQ(status.receivedEndpointTokenMessages, 1u);
    EXPECT_EQ(status.acknowledgedKeyExchangeMessages, 2u);
    EXPECT_EQ(status.refusedKeyExchangeMessages, 0u);
    EXPECT_GT(status.openedProtectedMessages, 0u);
    EXPECT_EQ(status.refusedProtectedMessages, 0u);
    EXPECT_EQ(status.refusedClearMessages, 0u);
}

// Once Bob and Alice authenticated, each one's participant crypto tokens
// cross on the volatile-secure endpoints, every submessage sealed with the
// key their handshake gave: Alice takes Bob's, Bob acknowledges hers (he
// could open them), nothing is refused; also when a tenth of the datagrams
// is lost.  Their governance protects whole messages: endpoint discovery
// and samples then cross protected, every protected message opens, and
// the payload-protected pair exchanges its endpoint keys too.
TEST_F(SecureWire, AuthenticatedPeersOfTwoProcessesExchangeTheirParticipantKeys) { expectBobAndAliceExchangeKeys(); }

// The RTPS messages of a capture file whose first submessage is
// SRTPS_PREFIX, and those of the other kinds.
struct CapturedMessages {
    size_t protectedWhole = 0;
    size_t other = 0;
};
CapturedMessages capturedMessages(const std::string &bytes) {
    CapturedMessages c;
    for (size_t at = bytes.find("RTPS"); at != std::string::npos; at = bytes.find("RTPS", at + 4)) {
        if (at + 21 > bytes.size()) break;
        ++(uint8_t(bytes[at + 20]) == MIG_RTPS_SRTPS_PREFIX ? c.protectedWhole : c.other);
    }
    return c;
}

std::string fileText(const std::string &path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string text(in ? size_t(in.tellg()) : 0, '\0');
    in.seekg(0);
    in.read(text.data(), std::streamsize(text.size()));
    return text;
}

// Where the governance protects whole messages, Alice's samples reach Bob
// inside protected messages: her capture (what she sent and received, as
// on the wire) holds protected messages, never the text of an encrypted
// one, and the text of a signed one in clear.  Bob's messages open at
// Alice, none refused.
TEST_F(SecureWire, WholeMessagesCrossProtectedAndACaptureShowsNoEncryptedText) {
    char folder[] = "/tmp/qolv-protected-capture-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    for (const auto &[domain, encrypted] : {std::pair{kKeyedDomain, true}, std::pair{kSignedDomain, false}}) {
        SCOPED_TRACE(encrypted ? "ENCRYPT" : "SIGN");
        ASSERT_TRUE(QOLV_Utility_enable_network_capture());
        const DocumentFolder bobDocuments("bob", pki->documentsOf(pki->bob, pki->ca));
        makeAlice(domain);
        const std::string file = std::string(folder) + (encrypted ? "/encrypted.pcap" : "/signed.pcap");
        ASSERT_TRUE(QOLV_Utility_start_network_capture_for_participant(alice.participant, file.c_str()));
        Peer bob(domain, &bobDocuments);
        ASSERT_TRUE(bob.said("ready", 30s));
        const std::string text = "protected wire sample";
        const bool arrived = eventually(
            [&] {
                EXPECT_TRUE(write(alice.open, text.c_str()));
                return bob.said("sample OpenData " + text, 200ms);
            },
            30s);
        EXPECT_TRUE(arrived);
        EXPECT_TRUE(QOLV_Utility_stop_network_capture_for_participant(alice.participant));
        const std::string captured = fileText(file);
        const CapturedMessages messages = capturedMessages(captured);
        EXPECT_GT(messages.protectedWhole, 0u);
        EXPECT_NE(messages.other, 0u) << "announcements, handshake and key exchange go as they are";
        EXPECT_EQ(captured.find(text) != std::string::npos, !encrypted);
        PRESSecureStatus status{};
        ASSERT_TRUE(PRESParticipant_getSecureStatus(coreOf(alice.participant), &status));
        EXPECT_GT(status.openedProtectedMessages, 0u);
        EXPECT_EQ(status.refusedProtectedMessages, 0u);
        EXPECT_EQ(status.refusedClearMessages, 0u);
        deleteAlice();
        EXPECT_TRUE(QOLV_Utility_disable_network_capture());
        std::remove(file.c_str());
    }
    rmdir(folder);
}

// Where topics protect their submessages, each DATA, HEARTBEAT, GAP and
// ACKNACK of their pairs crosses sealed under its endpoint's key (the
// whole message clear): Bob reads every topic, Alice's capture shows
// sealed submessages, the signed topic's text and never the encrypted
// one's, and Bob's sealed acknowledgments open at Alice, none refused.
TEST_F(SecureWire, ProtectedSubmessagesCrossSealedAndOpenAtThePeer) {
    char folder[] = "/tmp/qolv-protected-submessages-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    ASSERT_TRUE(QOLV_Utility_enable_network_capture());
    const DocumentFolder bobDocuments("bob", pki->documentsOf(pki->bob, pki->ca));
    makeAlice(kSubmessageDomain);
    const std::string file = std::string(folder) + "/submessages.pcap";
    ASSERT_TRUE(QOLV_Utility_start_network_capture_for_participant(alice.participant, file.c_str()));
    Peer bob(kSubmessageDomain, &bobDocuments);
    ASSERT_TRUE(bob.said("ready", 30s));
    const struct {
        DDS_DataWriter *writer;
        std::string said;
        std::string text;
    } topics[] = {{alice.guarded, "sample GuardedData ", "signed submessage text"},
                  {alice.secret, "sample SecretData ", "sealed submessage text"},
                  {alice.open, "sample OpenData ", "clear submessage text"}};
    for (const auto &t : topics) {
        const bool arrived = eventually(
            [&] {
                EXPECT_TRUE(write(t.writer, t.text.c_str()));
                return bob.said(t.said + t.text, 200ms);
            },
            30s);
        EXPECT_TRUE(arrived) << t.text;
    }
    // A burst that a keep-all writer sends (and repairs) together, many
    // sealed samples to a message: the last one arrives.
    DDS_DataWriterQos qos;
    ASSERT_EQ(DDS_DataWriterQos_initialize(&qos), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DomainParticipant_get_default_datawriter_qos(alice.participant, &qos), DDS_RETCODE_OK);
    qos.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    DDS_DataWriter *burst = DDS_DomainParticipant_create_datawriter(alice.participant, topic("SecretData"), &qos,
                                                                    nullptr, DDS_STATUS_MASK_NONE);
    DDS_DataWriterQos_finalize(&qos);
    ASSERT_NE(burst, nullptr);
    ASSERT_TRUE(eventually([&] { return matchedReaders(burst) == 1; }, 30s));
    for (int n = 0; n < 300; ++n) ASSERT_TRUE(write(burst, ("burst " + std::to_string(n)).c_str()));
    EXPECT_TRUE(bob.said("sample SecretData burst 299", 30s));
    PRESSecureStatus status{};
    EXPECT_TRUE(eventually(
        [&] {
            return PRESParticipant_getSecureStatus(coreOf(alice.participant), &status) &&
                   status.openedProtectedSubmessages > 0;
        },
        10s))
        << "Bob's readers of the protected topics acknowledge sealed";
    EXPECT_EQ(status.refusedSubmessages, 0u);
    EXPECT_TRUE(QOLV_Utility_stop_network_capture_for_participant(alice.participant));
    const std::string captured = fileText(file);
    EXPECT_NE(captured.find("signed submessage text"), std::string::npos);
    EXPECT_EQ(captured.find("sealed submessage text"), std::string::npos);
    EXPECT_NE(captured.find("clear submessage text"), std::string::npos);
    EXPECT_NE(captured.find(std::string("\x31\x01\x14\x00", 4)), std::string::npos) << "SEC_PREFIX";
    deleteAlice();
    EXPECT_TRUE(QOLV_Utility_disable_network_capture());
    std::remove(file.c_str());
    rmdir(folder);
}

// Where endpoint discovery is protected, the secure twins of endpoint
// discovery run sealed under keys of their own: the discovery-protected
// topic matches between the processes and its samples arrive; Alice's
// capture holds sealed submessages and never the protected topic's name
// where discovery is encrypted (in clear beside its signature where it is
// signed); Bob's sealed announcements and acknowledgments open at Alice,
// none refused.
TEST_F(SecureWire, SealedEndpointDiscoveryMatchesTheProtectedTopicBetweenProcesses) {
    char folder[] = "/tmp/qolv-sealed-discovery-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    for (const auto &[domain, encrypted] :
         {std::pair{kSealedDiscoveryDomain, true}, std::pair{kSignedDiscoveryDomain, false}}) {
        SCOPED_TRACE(encrypted ? "ENCRYPT" : "SIGN");
        ASSERT_TRUE(QOLV_Utility_enable_network_capture());
        const DocumentFolder bobDocuments("bob", pki->documentsOf(pki->bob, pki->ca));
        makeAlice(domain);
        const std::string file = std::string(folder) + (encrypted ? "/encrypted.pcap" : "/signed.pcap");
        ASSERT_TRUE(QOLV_Utility_start_network_capture_for_participant(alice.participant, file.c_str()));
        Peer bob(domain, &bobDocuments);
        ASSERT_TRUE(bob.said("ready", 30s));
        EXPECT_TRUE(eventually([&] { return matchedReaders(alice.secret) == 1; }, 30s));
        const std::string text = "sample of a sealed discovery";
        const bool arrived = eventually(
            [&] {
                EXPECT_TRUE(write(alice.secret, text.c_str()));
                return bob.said("sample SecretData " + text, 200ms);
            },
            30s);
        EXPECT_TRUE(arrived);
        PRESSecureStatus status{};
        EXPECT_TRUE(eventually(
            [&] {
                return PRESParticipant_getSecureStatus(coreOf(alice.participant), &status) &&
                       status.openedProtectedSubmessages > 0;
            },
            10s));
        EXPECT_EQ(status.refusedSubmessages, 0u);
        EXPECT_TRUE(QOLV_Utility_stop_network_capture_for_participant(alice.participant));
        const std::string captured = fileText(file);
        EXPECT_NE(captured.find(std::string("\x31\x01\x14\x00", 4)), std::string::npos) << "SEC_PREFIX";
        EXPECT_EQ(captured.find("SecretData") != std::string::npos, !encrypted);
        EXPECT_NE(captured.find("OpenData"), std::string::npos) << "open topics are announced in clear";
        deleteAlice();
        EXPECT_TRUE(QOLV_Utility_disable_network_capture());
        std::remove(file.c_str());
    }
    rmdir(folder);
}

const char *const kBulkStringMaxSize = "2097152";

// The texts of a bulk exchange: a thousand, every hundredth 1 MiB (sent
// in fragments), the others a few hundred bytes; each of letters drawn
// from its own seed, so that no two share a run.
std::vector<std::string> bulkTexts() {
    std::vector<std::string> texts;
    for (uint32_t n = 0; n < 1000; ++n) {
        const size_t size = n % 100 == 50 ? size_t(1) << 20 : 200 + (n * 37) % 800;
        std::string &text = texts.emplace_back();
        text.reserve(size);
        text.append("bulk ").append(std::to_string(n)).push_back(' ');
        uint32_t state = n * 2654435761u + 1;
        while (text.size() < size) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            text.push_back(char('a' + state % 26));
        }
    }
    return texts;
}

// The hash the peer program says of a bulk sample (FNV-1a, 64 bits).
std::string bulkHashOf(const std::string &text) {
    unsigned long long h = 14695981039346656037ull;
    for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    char said[17];
    std::snprintf(said, sizeof said, "%016llx", h);
    return said;
}

// Whether the bytes hold a run of 63 bytes or more of any of the texts
// (every such run holds one of their 32-byte pieces at a multiple of 32).
// A filter on each position's first eight bytes keeps the look-ups few.
bool holdsRunOfAny(const std::string &bytes, const std::vector<std::string> &texts) {
    constexpr size_t kPiece = 32;
    constexpr int kFilterBits = 24;
    const auto slot = [](const char *at) {
        uint64_t word = 0;
        std::memcpy(&word, at, sizeof word);
        return size_t((word * 0x9E3779B97F4A7C15ull) >> (64 - kFilterBits));
    };
    std::vector<bool> filter(size_t(1) << kFilterBits);
    std::unordered_set<std::string_view> pieces;
    for (const std::string &t : texts) {
        for (size_t at = 0; at + kPiece <= t.size(); at += kPiece) {
            pieces.insert(std::string_view(t).substr(at, kPiece));
            filter[slot(t.data() + at)] = true;
        }
    }
    for (size_t at = 0; at + kPiece <= bytes.size(); ++at) {
        if (filter[slot(bytes.data() + at)] && pieces.count(std::string_view(bytes).substr(at, kPiece)) != 0) {
            return true;
        }
    }
    return false;
}

// Where governance encrypts every kind (whole messages, discovery,
// liveliness, submessages and payloads), a thousand reliable samples,
// some of 1 MiB that cross in fragments, all reach Bob's reader in
// another process whole and in order, and Alice's capture of what she
// sent and received holds no run of any of their texts.
TEST_F(SecureWire, AThousandSamplesWithFragmentedOnesCrossEncryptedWholeAndInOrderAndNoCaptureShowsThem) {
    char folder[] = "/tmp/qolv-sealed-bulk-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/bulk.pcap";
    ASSERT_TRUE(QOLV_Utility_enable_network_capture());
    const DocumentFolder bobDocuments("bob", pki->documentsOf(pki->bob, pki->ca));
    makeAlice(kSealedDomain, kBulkStringMaxSize);
    ASSERT_TRUE(QOLV_Utility_start_network_capture_for_participant(alice.participant, file.c_str()));
    qolvtest::PeerProcess bob(
        QOLVTEST_SECURE_PEER,
        {"--domain", std::to_string(kSealedDomain), "--tag", ownTag(), "--peers", kPeers, "--documents",
         bobDocuments.path(), "--string-max-size", kBulkStringMaxSize, "--bulk-read", "BulkData"});
    ASSERT_TRUE(bob.waitFor("ready").has_value());
    DDS_DataWriterQos qos;
    ASSERT_EQ(DDS_DataWriterQos_initialize(&qos), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DomainParticipant_get_default_datawriter_qos(alice.participant, &qos), DDS_RETCODE_OK);
    qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    qos.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    DDS_DataWriter *bulk = DDS_DomainParticipant_create_datawriter(alice.participant, topic("BulkData"), &qos, nullptr,
                                                                   DDS_STATUS_MASK_NONE);
    DDS_DataWriterQos_finalize(&qos);
    ASSERT_NE(bulk, nullptr);
    ASSERT_TRUE(eventually([&] { return matchedReaders(bulk) == 1; }, 30s));
    ASSERT_TRUE(bob.waitFor("matched reader BulkData 1").has_value());
    const std::vector<std::string> texts = bulkTexts();
    for (const std::string &text : texts) {
        // A full history makes the writer wait for acknowledgments.
        DDS_ReturnCode_t rc = DDS_RETCODE_TIMEOUT;
        for (int tries = 0; rc == DDS_RETCODE_TIMEOUT && tries < 300; ++tries) {
            rc = DDS_StringDataWriter_write(DDS_StringDataWriter_narrow(bulk), text.c_str(), &DDS_HANDLE_NIL);
        }
        ASSERT_EQ(rc, DDS_RETCODE_OK) << text.substr(0, 12);
    }
    for (const std::string &text : texts) {
        const std::optional<std::string> said = bob.waitFor("bulk BulkData ");
        ASSERT_TRUE(said.has_value()) << "no sample from " << text.substr(0, 12);
        ASSERT_EQ(*said, "bulk BulkData " + std::to_string(text.size()) + " " + bulkHashOf(text)) << text.substr(0, 12);
    }
    PRESSecureStatus status{};
    ASSERT_TRUE(PRESParticipant_getSecureStatus(coreOf(alice.participant), &status));
    EXPECT_GT(status.openedProtectedMessages, 0u);
    EXPECT_EQ(status.refusedProtectedMessages, 0u);
    EXPECT_EQ(status.refusedClearMessages, 0u);
    EXPECT_EQ(status.refusedSubmessages, 0u);
    EXPECT_TRUE(QOLV_Utility_stop_network_capture_for_participant(alice.participant));
    const std::string captured = fileText(file);
    EXPECT_GT(captured.size(), size_t(10) << 20) << "the capture holds the samples as sent";
    EXPECT_GT(capturedMessages(captured).protectedWhole, 0u);
    EXPECT_FALSE(holdsRunOfAny(captured, texts));
    deleteAlice();
    EXPECT_TRUE(QOLV_Utility_disable_network_capture());
    std::remove(file.c_str());
    rmdir(folder);
}

// Samples of 64 KiB cross in fragments whether their topic seals its
// submessages or encrypts its payloads alone.  Sealed, each fragment goes
// sealed (the peer drops a clear one of a protected pair: the sample
// arrives only so); payloads alone, the fragments go as they are, their
// payload encrypted.  Either way the sample arrives whole, nothing is
// refused, and Alice's capture never shows its text.
TEST_F(SecureWire, FragmentedSamplesCrossWithTheirSubmessagesSealedOrTheirPayloadsAloneEncrypted) {
    char folder[] = "/tmp/qolv-fragmented-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string text = "fragmented ";
    for (uint32_t state = 7; text.size() < (size_t(64) << 10);) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        text.push_back(char('a' + state % 26));
    }
    const std::string expected = "bulk SecretData " + std::to_string(text.size()) + " " + bulkHashOf(text);
    for (const auto &[domain, road] :
         {std::pair{kSubmessageDomain, "submessages sealed"}, std::pair{kOpenDomain, "payloads alone encrypted"}}) {
        SCOPED_TRACE(road);
        ASSERT_TRUE(QOLV_Utility_enable_network_capture());
        const DocumentFolder bobDocuments("bob", pki->documentsOf(pki->bob, pki->ca));
        makeAlice(domain, kBulkStringMaxSize);
        const std::string file = std::string(folder) + "/fragmented.pcap";
        ASSERT_TRUE(QOLV_Utility_start_network_capture_for_participant(alice.participant, file.c_str()));
        qolvtest::PeerProcess bob(
            QOLVTEST_SECURE_PEER,
            {"--domain", std::to_string(domain), "--tag", ownTag(), "--peers", kPeers, "--documents",
             bobDocuments.path(), "--string-max-size", kBulkStringMaxSize, "--bulk-read", "SecretData"});
        ASSERT_TRUE(bob.waitFor("ready").has_value());
        const bool arrived = eventually(
            [&] {
                EXPECT_TRUE(write(alice.secret, text.c_str()));
                const std::optional<std::string> said = bob.waitFor("bulk SecretData ", 200ms);
                EXPECT_TRUE(!said.has_value() || *said == expected) << "a damaged sample";
                return said.has_value();
            },
            30s);
        EXPECT_TRUE(arrived);
        PRESSecureStatus status{};
        ASSERT_TRUE(PRESParticipant_getSecureStatus(coreOf(alice.participant), &status));
        EXPECT_EQ(status.refusedSubmessages, 0u);
        EXPECT_EQ(status.refusedProtectedMessages, 0u);
        EXPECT_TRUE(QOLV_Utility_stop_network_capture_for_participant(alice.participant));
        const std::string captured = fileText(file);
        EXPECT_GT(captured.size(), text.size()) << "the capture holds the sample as sent";
        EXPECT_FALSE(holdsRunOfAny(captured, {text}));
        deleteAlice();
        EXPECT_TRUE(QOLV_Utility_disable_network_capture());
        std::remove(file.c_str());
    }
    rmdir(folder);
}

// Where governance encrypts liveliness, the participant messages cross
// sealed on their secure pair: a writer asserted by its participant stays
// alive in Bob's reader while Alice asserts, and Bob sees it not alive
// within its lease once she stops, as Alice sees its liveliness lost.
TEST_F(SecureWire, LivelinessAssertedByParticipantCrossesSealedAndItsLossIsSeen) {
    const DocumentFolder bobDocuments("bob", pki->documentsOf(pki->bob, pki->ca));
    makeAlice(kSealedDomain);
    qolvtest::PeerProcess bob(QOLVTEST_SECURE_PEER,
                              {"--domain", std::to_string(kSealedDomain), "--tag", ownTag(), "--peers", kPeers,
                               "--documents", bobDocuments.path(), "--read", "LivelyData", "--liveliness-lease", "1"});
    ASSERT_TRUE(bob.waitFor("ready").has_value());
    DDS_DataWriter *lively = nullptr;
    ASSERT_NO_FATAL_FAILURE(expectLivelinessFollowsAssertions(bob, &lively));
    EXPECT_TRUE(eventually(
        [&] {
            DDS_LivelinessLostStatus lost;
            return DDS_DataWriter_get_liveliness_lost_status(lively, &lost) == DDS_RETCODE_OK && lost.total_count == 1;
        },
        5s));
    PRESSecureStatus status{};
    ASSERT_TRUE(PRESParticipant_getSecureStatus(coreOf(alice.participant), &status));
    EXPECT_EQ(status.refusedSubmessages, 0u);
}

// Where liveliness is signed and unauthenticated participants are
// admitted, a participant without security is served on the clear pair
// beside the secure one: its reader of an open topic keeps a writer that
// Alice's participant asserts alive while she asserts, and sees it not
// alive within its lease once she stops.
TEST_F(SecureWire, WhereTheUnauthenticatedAreAllowedProtectedLivelinessReachesAPeerWithoutSecurityInClear) {
    makeAlice(kSignedLivelinessOpenDomain);
    qolvtest::PeerProcess outsider(
        QOLVTEST_SECURE_PEER, {"--domain", std::to_string(kSignedLivelinessOpenDomain), "--tag", ownTag(), "--peers",
                               kPeers, "--read", "LivelyData", "--liveliness-lease", "1"});
    ASSERT_TRUE(outsider.waitFor("ready").has_value());
    DDS_DataWriter *lively = nullptr;
    ASSERT_NO_FATAL_FAILURE(expectLivelinessFollowsAssertions(outsider, &lively));
}

// A network that damages a fifth of the protected messages Alice sends
// and receives: what does not open is dropped and counted, and every
// sample still arrives, once, by the reliable protocol's repairs.
TEST_F(SecureWire, DamagedProtectedMessagesAreDroppedCountedAndRepaired) {
    // Alice's side of the network damages what she sends and receives
    // (Bob's does not: two damages of one message could undo each other).
    ASSERT_EQ(setenv("QOLV_TEST_TAMPER_PROTECTED_PERCENT", "20", 1), 0);
    const DocumentFolder bobDocuments("bob", pki->documentsOf(pki->bob, pki->ca));
    makeAlice(kKeyedDomain);
    unsetenv("QOLV_TEST_TAMPER_PROTECTED_PERCENT");
    Peer bob(kKeyedDomain, &bobDocuments);
    ASSERT_TRUE(bob.said("ready", 30s));
    ASSERT_TRUE(eventually([&] { return matchedReaders(alice.open) == 1; }, 30s));
    // Samples written one at a time, each once, until some of Bob's
    // acknowledgments came damaged (the first he sends may come before
    // his keys, and are dropped uncounted).
    PRESSecureStatus status{};
    int n = 0;
    for (; n < 12 || (status.refusedProtectedMessages == 0 && n < 60); ++n) {
        const std::string text = "repaired " + std::to_string(n);
        ASSERT_TRUE(write(alice.open, text.c_str()));
        EXPECT_TRUE(bob.said("sample OpenData " + text, 20s)) << text;
        ASSERT_TRUE(PRESParticipant_getSecureStatus(coreOf(alice.participant), &status));
    }
    EXPECT_GT(status.refusedProtectedMessages, 0u)
        << "damaged messages from Bob were dropped and counted; opened " << status.openedProtectedMessages
        << ", clear refused " << status.refusedClearMessages << ", tokens " << status.receivedCryptoTokenMessages;
    EXPECT_GT(status.openedProtectedMessages, status.refusedProtectedMessages);
}

// Alice keeps key revisions and banishes Bob, of another process, whom
// she ignored: his keys are dropped at once (she holds him as failed and
// opens nothing of his), and she renews her keys.  Dave, of a third
// process and still trusted, is sent the new revision on his key exchange
// before she encodes under it and keeps reading her encrypted topic; Bob
// is sent no revision and reads nothing she writes from then on.
TEST_F(SecureWire, ABanishedPeerOfAnotherProcessIsDroppedAndNeverGetsTheRenewedKeys) {
    const DocumentFolder bobDocuments("bob", pki->documentsOf(pki->bob, pki->ca));
    const DocumentFolder daveDocuments("dave", pki->documentsOf(pki->dave, pki->ca));
    makeAlice(kSealedDomain, nullptr, "4");
    Peer bob(kSealedDomain, &bobDocuments);
    Peer dave(kSealedDomain, &daveDocuments);
    ASSERT_TRUE(bob.said("ready", 30s) && dave.said("ready", 30s));
    ASSERT_TRUE(eventually([&] { return matchedReaders(alice.secret) == 2; }, 30s));
    const bool bothRead = eventually(
        [&] {
            EXPECT_TRUE(write(alice.secret, "before"));
            return bob.said("sample SecretData before", 200ms) && dave.said("sample SecretData before", 200ms);
        },
        20s);
    ASSERT_TRUE(bothRead);

    DDS_InstanceHandle_t bobHandle = DDS_HANDLE_NIL;
    PRESGuid bobGuid{};
    ASSERT_TRUE(authenticatedPeer("CN=Bob", &bobHandle, &bobGuid));
    ASSERT_EQ(DDS_DomainParticipant_ignore_participant(alice.participant, &bobHandle), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DomainParticipant_banish_ignored_participants(alice.participant), DDS_RETCODE_OK);
    PRESParticipant *core = coreOf(alice.participant);
    EXPECT_EQ(PRESParticipant_getRemoteParticipantTrustState(core, &bobGuid), PRES_TRUST_PEER_FAILED);
    EXPECT_EQ(PRESParticipant_getRemoteParticipantIdentity(core, &bobGuid), nullptr);
    EXPECT_TRUE(dave.said("revisions 1", 5s)) << "Dave took the new revision before Alice encoded under it";

    const bool daveReads = eventually(
        [&] {
            EXPECT_TRUE(write(alice.secret, "after"));
            return dave.said("sample SecretData after", 200ms);
        },
        20s);
    EXPECT_TRUE(daveReads);
    EXPECT_FALSE(bob.said("sample SecretData after", 500ms)) << "nothing Alice writes reaches the banished peer";
    EXPECT_FALSE(bob.said("revisions")) << "the banished peer never got the revised keys";
    PRESSecureStatus status{};
    ASSERT_TRUE(PRESParticipant_getSecureStatus(core, &status));
    EXPECT_EQ(status.refusedKeyExchangeMessages, 0u);
}

// Where whole messages are protected, Alice's writers seal on threads of
// their own and her receive threads open Bob's and Dave's messages side by
// side, while Rupert authenticates and Dave is removed (ignored): every
// message still seals and opens (none refused), Rupert's handshake and key
// exchange complete meanwhile, and Bob and Rupert read the last sample of
// each writer.
TEST_F(SecureWire, WholeMessagesSealAndOpenOnSeveralThreadsWhileOnePeerAuthenticatesAndAnotherIsRemoved) {
    const DocumentFolder bobDocuments("bob", pki->documentsOf(pki->bob, pki->ca));
    const DocumentFolder daveDocuments("dave", pki->documentsOf(pki->dave, pki->ca));
    const Credentials rupertIdentity = pkitest::issue(pki->ca, "Rupert");
    const DocumentFolder rupertDocuments("rupert", pki->documentsOf(rupertIdentity, pki->ca));
    makeAlice(kSealedDomain);
    Peer bob(kSealedDomain, &bobDocuments);
    Peer dave(kSealedDomain, &daveDocuments);
    ASSERT_TRUE(bob.said("ready", 30s) && dave.said("ready", 30s));
    ASSERT_TRUE(eventually([&] { return matchedReaders(alice.open) == 2 && matchedReaders(alice.secret) == 2; }, 30s));
    DDS_InstanceHandle_t daveHandle = DDS_HANDLE_NIL;
    PRESGuid daveGuid{};
    ASSERT_TRUE(eventually([&] { return authenticatedPeer("CN=Dave", &daveHandle, &daveGuid); }, 10s));

    const std::array<std::pair<DDS_DataWriter *, std::string>, 3> topics = {
        std::pair{alice.guarded, std::string("GuardedData")}, std::pair{alice.secret, std::string("SecretData")},
        std::pair{alice.open, std::string("OpenData")}};
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (const auto &[w, name] : topics) {
        writers.emplace_back([&stop, w = w] {
            for (int n = 0; !stop.load(); ++n) {
                EXPECT_TRUE(write(w, ("busy " + std::to_string(n)).c_str()));
                std::this_thread::sleep_for(1ms);  // paced: Bob's reader keeps up
            }
        });
    }
    Peer rupert(kSealedDomain, &rupertDocuments);
    ASSERT_EQ(DDS_DomainParticipant_ignore_participant(alice.participant, &daveHandle), DDS_RETCODE_OK);
    EXPECT_TRUE(rupert.said("authenticated CN=Alice,O=Qolv Test,C=US", 30s));
    stop = true;
    for (std::thread &t : writers) t.join();

    PRESParticipant *core = coreOf(alice.participant);
    EXPECT_EQ(PRESParticipant_getRemoteParticipantTrustState(core, &daveGuid), PRES_TRUST_PEER_FAILED);
    for (const auto &[w, name] : topics) {
        const bool arrived = eventually(
            [&, w = w, name = name] {
                EXPECT_TRUE(write(w, "last"));
                return bob.said("sample " + name + " last", 200ms) && rupert.said("sample " + name + " last");
            },
            20s);
        EXPECT_TRUE(arrived) << name;
    }
    PRESSecureStatus status{};
    ASSERT_TRUE(PRESParticipant_getSecureStatus(core, &status));
    EXPECT_GT(status.openedProtectedMessages, 0u);
    EXPECT_EQ(status.refusedProtectedMessages, 0u);
    EXPECT_EQ(status.refusedClearMessages, 0u);
}

// Where the governance asks for origin authentication, each protected
// message (or submessage, where whole messages go clear) carries a MAC
// for its receiver under a key made for that receiver alone: every topic's
// samples cross, the captured postfixes carry one receiver MAC each, and
// where Alice's side of the network damages the receiver MAC of a fifth of
// those she sends and receives (the common MAC still holds) the damaged
// ones are dropped and counted and every sample still arrives by the
// reliable protocol's repairs.
TEST_F(SecureWire, OriginAuthenticatedMessagesWithADamagedReceiverMacAreDroppedCountedAndRepaired) {
    char folder[] = "/tmp/qolv-origin-authentication-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    for (const auto &[domain, whole] : {std::pair{kOriginDomain, true}, std::pair{kOriginSubmessageDomain, false}}) {
        SCOPED_TRACE(whole ? "whole messages" : "submessages");
        ASSERT_TRUE(QOLV_Utility_enable_network_capture());
        const DocumentFolder bobDocuments("bob", pki->documentsOf(pki->bob, pki->ca));
        ASSERT_EQ(setenv("QOLV_TEST_TAMPER_RECEIVER_MAC_PERCENT", "20", 1), 0);
        makeAlice(domain);
        unsetenv("QOLV_TEST_TAMPER_RECEIVER_MAC_PERCENT");
        const std::string file = std::string(folder) + (whole ? "/whole.pcap" : "/submessages.pcap");
        ASSERT_TRUE(QOLV_Utility_start_network_capture_for_participant(alice.participant, file.c_str()));
        Peer bob(domain, &bobDocuments);
        ASSERT_TRUE(bob.said("ready", 30s));
        // Writers that announce their samples often: what a damaged MAC
        // dropped is repaired within a fraction of a second.
        const std::pair<DDS_DataWriter *, const char *> topics[] = {{quicklyRepairing("GuardedData"), "GuardedData"},
                                                                    {quicklyRepairing("SecretData"), "SecretData"},
                                                                    {quicklyRepairing("OpenData"), "OpenData"}};
        for (const auto &[w, name] : topics) {
            ASSERT_NE(w, nullptr) << name;
            ASSERT_TRUE(eventually([&, writer = w] { return matchedReaders(writer) == 1; }, 30s)) << name;
        }
        const auto refused = [wholeMessages = whole](const PRESSecureStatus &s) {
            return wholeMessages ? s.refusedProtectedMessages : s.refusedSubmessages;
        };
        PRESSecureStatus status{};
        for (int n = 0; n < 4 || (refused(status) == 0 && n < 20); ++n) {
            const std::string text = "origin " + std::to_string(n);
            for (const auto &[w, name] : topics) {
                ASSERT_TRUE(write(w, text.c_str()));
                EXPECT_TRUE(bob.said(std::string("sample ") + name + " " + text, 20s)) << name << " " << text;
            }
            ASSERT_TRUE(PRESParticipant_getSecureStatus(coreOf(alice.participant), &status));
        }
        EXPECT_GT(refused(status), 0u) << "messages from Bob with his MAC for Alice damaged were dropped and counted";
        EXPECT_GT(whole ? status.openedProtectedMessages : status.openedProtectedSubmessages, refused(status));
        EXPECT_TRUE(QOLV_Utility_stop_network_capture_for_participant(alice.participant));
        const std::string captured = fileText(file);
        // A postfix of 40 octets: the common MAC, a count of one, a key id
        // and a receiver MAC.
        const std::string postfix = whole ? std::string("\x34\x01\x28\x00", 4) : std::string("\x32\x01\x28\x00", 4);
        EXPECT_NE(captured.find(postfix), std::string::npos);
        deleteAlice();
        EXPECT_TRUE(QOLV_Utility_disable_network_capture());
        std::remove(file.c_str());
    }
    rmdir(folder);
}

TEST_F(SecureWire, TheKeyExchangeCompletesWhenATenthOfTheDatagramsIsLost) {
    ASSERT_EQ(setenv("QOLV_TEST_DATAGRAM_LOSS_PERCENT", "10", 1), 0);
    expectBobAndAliceExchangeKeys();
    unsetenv("QOLV_TEST_DATAGRAM_LOSS_PERCENT");
    ZUVNetio_setReceiveDropShare(0, 0);
}

// Dave's permissions are signed by a CA that Alice's documents do not
// name: the handshake goes through, but Alice refuses his permissions and
// holds him as failed (and he hers), so nothing of either matches.
TEST_F(SecureWire, PermissionsSignedByAnotherPermissionsCaAreRefusedAndNothingMatches) {
    const DocumentFolder daveDocuments("dave", pki->documentsUnderOtherPermissionsCa(pki->dave));
    makeAlice(kClosedDomain);
    Peer dave(kClosedDomain, &daveDocuments);
    ASSERT_TRUE(dave.said("ready", 30s));
    ASSERT_TRUE(eventually([&] { return discoveredParticipants() == 1; }, 30s));
    PRESParticipant *core = coreOf(alice.participant);
    const PRESGuid daveGuid = discoveredGuids().at(0);
    EXPECT_TRUE(eventually(
        [&] { return PRESParticipant_getRemoteParticipantTrustState(core, &daveGuid) == PRES_TRUST_PEER_FAILED; },
        30s));
    std::this_thread::sleep_for(2s);
    EXPECT_FALSE(dave.said("authenticated"));
    EXPECT_FALSE(dave.said("matched"));
    for (DDS_DataWriter *w : {alice.guarded, alice.secret, alice.open}) EXPECT_EQ(matchedReaders(w), 0);
    EXPECT_TRUE(authenticatedSubjects().empty());
}

TEST_F(SecureWire, SecureParticipantsOfTwoProcessesAuthenticateEachOtherWithinTwoSeconds) {
    expectBobAndAliceAuthenticate(2s);
}

TEST_F(SecureWire, TheHandshakeCompletesWhenATenthOfTheDatagramsIsLost) {
    // Both processes read the setting when their participants start;
    // this one's transports then keep dropping until told otherwise.
    ASSERT_EQ(setenv("QOLV_TEST_DATAGRAM_LOSS_PERCENT", "10", 1), 0);
    expectBobAndAliceAuthenticate(20s);
    unsetenv("QOLV_TEST_DATAGRAM_LOSS_PERCENT");
    ZUVNetio_setReceiveDropShare(0, 0);
}

// A certificate of another CA fails the handshake, and where governance
// admits unauthenticated participants its holder is one of them: it
// receives on the open topic, never on a protected one, and neither side
// ever counts the other as authenticated.
TEST_F(SecureWire, WhereTheUnauthenticatedAreAllowedAPeerOfAnotherCaIsTreatedAsUnauthenticated) {
    const DocumentFolder malloryDocuments("mallory", pki->documentsOf(pki->mallory, pki->otherCa));
    makeAlice(kOpenDomain);
    Peer mallory(kOpenDomain, &malloryDocuments);
    ASSERT_TRUE(mallory.said("ready", 30s));
    ASSERT_TRUE(mallory.said("matched reader OpenData 1", 30s));
    const bool received = eventually(
        [&] {
            EXPECT_TRUE(write(alice.guarded, "guarded") && write(alice.secret, "secret") && write(alice.open, "open"));
            return mallory.said("sample OpenData open", 200ms);
        },
        30s);
    EXPECT_TRUE(received);
    std::this_thread::sleep_for(1s);
    for (const std::string protectedTopic : {"GuardedData", "SecretData"}) {
        EXPECT_FALSE(mallory.said("matched reader " + protectedTopic)) << protectedTopic;
        EXPECT_FALSE(mallory.said("sample " + protectedTopic)) << protectedTopic;
    }
    EXPECT_EQ(matchedReaders(alice.guarded), 0);
    EXPECT_EQ(matchedReaders(alice.secret), 0);
    EXPECT_TRUE(authenticatedSubjects().empty());
    EXPECT_FALSE(mallory.said("authenticated"));
}

TEST_F(SecureWire, WhereTheUnauthenticatedAreAllowedAPeerWithoutSecurityReceivesTheOpenTopicOnly) {
    // An unauthenticated participant that is admitted is named at the
    // local-status level, which the default verbosity leaves out.
    const RaisedVerbosity verbose(QOLV_CONFIG_LOG_VERBOSITY_STATUS_LOCAL);
    qolvtest::LogCapture log;
    makeAlice(kOpenDomain);
    Peer outsider(kOpenDomain, nullptr);
    ASSERT_TRUE(outsider.said("ready", 30s));
    ASSERT_TRUE(outsider.said("matched reader OpenData 1", 30s));
    ASSERT_TRUE(eventually([&] { return matchedReaders(alice.open) == 1 && matchedWriters(alice.notes) == 1; }, 30s));

    // Written until the open sample arrives: the reader matched before the
    // writer may have.
    const bool received = eventually(
        [&] {
            EXPECT_TRUE(write(alice.guarded, "guarded") && write(alice.secret, "secret") && write(alice.open, "open"));
            return outsider.said("sample OpenData open", 200ms);
        },
        30s);
    EXPECT_TRUE(received);
    EXPECT_TRUE(outsider.said("shown OpenData", 5s));
    EXPECT_TRUE(outsider.said("shown GuardedData", 5s)) << "not discovery-protected";
    std::this_thread::sleep_for(1s);
    for (const std::string protectedTopic : {"GuardedData", "SecretData"}) {
        EXPECT_FALSE(outsider.said("matched reader " + protectedTopic)) << protectedTopic;
        EXPECT_FALSE(outsider.said("sample " + protectedTopic)) << protectedTopic;
    }
    EXPECT_FALSE(outsider.said("shown SecretData")) << "a discovery-protected writer is not announced to it";
    // Alice's topics are announced as her endpoints are.
    EXPECT_TRUE(outsider.said("announced OpenData", 5s));
    EXPECT_TRUE(outsider.said("announced GuardedData", 5s)) << "not discovery-protected";
    EXPECT_FALSE(outsider.said("announced SecretData")) << "a discovery-protected topic is not announced to it";
    EXPECT_EQ(matchedReaders(alice.guarded), 0);
    EXPECT_EQ(matchedReaders(alice.secret), 0);

    // The reason shows as in one process: the refused pairs name security,
    // and the participant is named as unauthenticated, as a status.
    for (DDS_DataWriter *w : {alice.guarded, alice.secret}) {
        EXPECT_NE(snapshotOf(w).find("first_incompatible_policy=\"SECURITY\""), std::string::npos) << snapshotOf(w);
    }
    const std::vector<std::string> refusals = refusalsOfDiscovered();
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(levelOf(log, refusals[0]), ZUV_LOG_BIT_LOCAL) << refusals[0];
}

}  // namespace

// Where everything is encrypted, Alice reads her own secret topic beside
// Bob in his process: her own reader opens what her writer sealed, as
// Bob's does, and no pair of hers (her own secure service-request writer
// and reader among them) fails to register the other's keys.
TEST_F(SecureWire, AParticipantsOwnReaderOpensItsSealedSamplesBesideAPeerOfAnotherProcess) {
    qolvtest::LogCapture log;
    const DocumentFolder bobDocuments("bob", pki->documentsOf(pki->bob, pki->ca));
    makeAlice(kSealedDomain);
    DDS_DataReader *own = reader("SecretData");
    ASSERT_NE(own, nullptr);
    Peer bob(kSealedDomain, &bobDocuments);
    ASSERT_TRUE(bob.said("ready", 30s));
    ASSERT_TRUE(bob.said("matched reader SecretData 1", 20s));
    ASSERT_TRUE(eventually([&] { return matchedReaders(alice.secret) == 2; }, 20s));
    std::vector<std::string> taken;
    const auto takeOwn = [&] {
        char *text = DDS_String_alloc(64);
        DDS_SampleInfo info;
        while (DDS_StringDataReader_take_next_sample(DDS_StringDataReader_narrow(own), text, &info) == DDS_RETCODE_OK) {
            if (info.valid_data) taken.emplace_back(text);
        }
        DDS_String_free(text);
        return !taken.empty();
    };
    const bool arrived = eventually(
        [&] {
            EXPECT_TRUE(write(alice.secret, "sealed"));
            return bob.said("sample SecretData sealed", 200ms);
        },
        20s);
    EXPECT_TRUE(arrived);
    EXPECT_TRUE(eventually(takeOwn, 2s));
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(taken.front(), "sealed");
    EXPECT_EQ(levelOf(log, "Failed to register Matched remote"), 0u);
}
