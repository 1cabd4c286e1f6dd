// Secure participants meet the participants of other processes as ones
// they have not authenticated: no handshake crosses between processes yet.
// Alice, in this process, writes on a guarded topic (read and write
// access control), a secret one (discovery-protected, encrypted data) and
// an open one, and reads an open topic of notes; peers in processes of
// their own (the secure_peer program) read the first three and write
// notes.  Where unauthenticated
// participants are refused, Mallory (an identity of another CA) and Carol
// (granted the open topics only) match nothing and learn nothing of
// Alice's endpoints, and Alice's log names each of them as refused;
// where they are allowed, a participant without security receives on the
// open topic only and never learns of the secret writer.  Bob (Alice's CA,
// granted every topic) would be served once participants of two processes
// authenticate each other; that needs the handshake between processes and
// is not asserted here.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dds_c/dds_c.h"
#include "eventually.h"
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
const char *const kPeers = "[0-40]@127.0.0.1";
const std::vector<std::string> kTopics = {"GuardedData", "SecretData", "OpenData"};

std::string topicRule(const char *expression, bool accessControl, bool discoveryProtected, const char *data) {
    const std::string control = accessControl ? "true" : "false";
    return std::string("<topic_rule><topic_expression>") + expression +
           "</topic_expression><enable_discovery_protection>" + (discoveryProtected ? "true" : "false") +
           "</enable_discovery_protection><enable_liveliness_protection>false</enable_liveliness_protection>"
           "<enable_read_access_control>" +
           control + "</enable_read_access_control><enable_write_access_control>" + control +
           "</enable_write_access_control><metadata_protection_kind>NONE</metadata_protection_kind>"
           "<data_protection_kind>" +
           data + "</data_protection_kind></topic_rule>";
}

// guardedControlled false: the guarded topic is open under these rules.
std::string domainRule(DDS_DomainId_t domain, bool allowUnauthenticated, bool guardedControlled = true) {
    return "<domain_rule><domains><id>" + std::to_string(domain) +
           "</id></domains><allow_unauthenticated_participants>" + (allowUnauthenticated ? "true" : "false") +
           "</allow_unauthenticated_participants><enable_join_access_control>true</enable_join_access_control>"
           "<discovery_protection_kind>NONE</discovery_protection_kind>"
           "<liveliness_protection_kind>NONE</liveliness_protection_kind>"
           "<rtps_protection_kind>NONE</rtps_protection_kind><topic_access_rules>" +
           topicRule("Guarded*", guardedControlled, false, "NONE") + topicRule("Secret*", false, true, "ENCRYPT") +
           topicRule("*", false, false, "NONE") + "</topic_access_rules></domain_rule>";
}

std::string governanceText() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dds><domain_access_rules>" + domainRule(kClosedDomain, false) +
           domainRule(kOpenDomain, true) + "</domain_access_rules></dds>\n";
}

// Carol's own rules leave the guarded topic open, so that she may make a
// reader of it.
std::string carolGovernanceText() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dds><domain_access_rules>" +
           domainRule(kClosedDomain, false, false) + "</domain_access_rules></dds>\n";
}

std::string grant(const std::string &subject, const std::string &topics) {
    const std::string rule = "<allow_rule><domains><id>" + std::to_string(kClosedDomain) + "</id><id>" +
                             std::to_string(kOpenDomain) + "</id></domains><publish><topics>" + topics +
                             "</topics></publish><subscribe><topics>" + topics + "</topics></subscribe></allow_rule>";
    return "<grant name=\"" + subject + "\"><subject_name>" + subject +
           "</subject_name><validity><not_before>2020-01-01T00:00:00</not_before>"
           "<not_after>2090-01-01T00:00:00</not_after></validity>" +
           rule + "<default>DENY</default></grant>";
}

// Alice and Mallory may use every topic, Carol the open ones only.
std::string permissionsText() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dds><permissions>" +
           grant("CN=Alice,O=Qolv Test,C=US", "<topic>*</topic>") +
           grant("CN=Mallory,O=Qolv Test,C=US", "<topic>*</topic>") +
           grant("CN=Carol,O=Qolv Test,C=US", "<topic>Open*</topic>") + "</permissions></dds>\n";
}

struct Pki {
    Credentials ca = pkitest::authority("Identity CA");
    Credentials otherCa = pkitest::authority("Other CA");
    Credentials permissionsCa = pkitest::authority("Permissions CA");
    Credentials alice = pkitest::issue(ca, "Alice");
    Credentials mallory = pkitest::issue(otherCa, "Mallory");
    Credentials carol = pkitest::issue(ca, "Carol");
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
        if (alice.participant != nullptr) {
            EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(alice.participant), DDS_RETCODE_OK);
            EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory(), alice.participant), DDS_RETCODE_OK);
        }
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
    }

    static DDS_DomainParticipantFactory *factory() { return DDS_DomainParticipantFactory_get_instance(); }

    // Alice, reaching only loopback, with a writer on each of her topics
    // and a reader of the notes.
    void makeAlice(DDS_DomainId_t domain) {
        DDS_DomainParticipantQos qos;
        ASSERT_EQ(DDS_DomainParticipantQos_initialize(&qos), DDS_RETCODE_OK);
        const bool configured = pkitest::secureParticipantQos(factory(), pki->documentsOf(pki->alice, pki->ca), &qos) &&
                                keepToLoopback(&qos);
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

TEST_F(SecureWire, WhereTheUnauthenticatedAreRefusedPeersOfAnotherProcessMatchAndLearnNothing) {
    const DocumentFolder malloryDocuments("mallory", pki->documentsOf(pki->mallory, pki->otherCa));
    const DocumentFolder carolDocuments("carol", pki->documentsOf(pki->carol, pki->ca, &pki->carolGovernance));
    qolvtest::LogCapture log;
    makeAlice(kClosedDomain);
    Peer mallory(kClosedDomain, &malloryDocuments);
    Peer carol(kClosedDomain, &carolDocuments);
    ASSERT_TRUE(mallory.said("ready", 30s) && carol.said("ready", 30s));

    // Each process learns of the other's participants; the pairs then have
    // a while to let anything through.
    ASSERT_TRUE(eventually([&] { return discoveredParticipants() == 2; }, 30s));
    std::this_thread::sleep_for(2s);
    for (Peer *peer : {&mallory, &carol}) {
        const char *who = peer == &mallory ? "Mallory" : "Carol";
        EXPECT_FALSE(peer->said("matched")) << who << " matched an endpoint of Alice's";
        EXPECT_FALSE(peer->said("shown")) << who << " learned of a writer of Alice's";
        EXPECT_FALSE(peer->said("announced")) << who << " learned of a topic of Alice's";
    }
    for (DDS_DataWriter *w : {alice.guarded, alice.secret, alice.open}) EXPECT_EQ(matchedReaders(w), 0);
    EXPECT_EQ(matchedWriters(alice.notes), 0);
    EXPECT_EQ(learnedEndpoints(), 0) << "Alice learns nothing of theirs either";
    ASSERT_TRUE(write(alice.open, "open"));
    EXPECT_FALSE(mallory.said("sample", 500ms));
    EXPECT_FALSE(carol.said("sample"));

    // The reason shows as for a participant of Alice's own process that
    // she could not authenticate: an error naming each of them.
    const std::vector<std::string> refusals = refusalsOfDiscovered();
    EXPECT_EQ(refusals.size(), 2u);
    for (const std::string &refusal : refusals) EXPECT_EQ(levelOf(log, refusal), ZUV_LOG_BIT_EXCEPTION) << refusal;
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
