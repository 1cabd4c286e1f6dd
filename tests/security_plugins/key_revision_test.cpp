// Key renewal through whole participants with the bundled plug-ins: a
// participant that keeps key revisions banishes the peers it ignored by
// renewing its keys; the peers it still trusts are sent the new revision
// before it encodes under it and keep reading its encrypted topic, the
// banished one reads nothing more, and a reader met after the renewal is
// given every kept revision and reads what is written from then on.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "dds_c/dds_c.h"
#include "secure_qos.h"
#include "test_pki.h"
#include "eventually.h"
#include "match_counts.h"

namespace {

using qolvtest::eventually;
using qolvtest::matchedReaders;

using namespace std::chrono_literals;
using pkitest::Credentials;

// Its own domain: the programs' tests run at once and meet through shared
// memory.
constexpr DDS_DomainId_t kRenewalDomain = 61;
constexpr DDS_DomainId_t kAloneDomain = 62;
constexpr DDS_DomainId_t kResealDomain = 171;

// The domains every document grants, as their <domains> element.
std::string domainsElement() {
    std::string ids;
    for (DDS_DomainId_t d : {kRenewalDomain, kAloneDomain, kResealDomain}) ids += "<id>" + std::to_string(d) + "</id>";
    return "<domains>" + ids + "</domains>";
}
constexpr const char *kDepthProperty = "dds.participant.trust_plugins.key_revision_max_history_depth";

std::string allEncryptedGovernanceText() {
    return pkitest::governanceDocument(domainsElement(), pkitest::topicRule("*", "NONE", "ENCRYPT", "true"));
}

std::string renewalPermissionsText() {
    const std::string everything = "<allow_rule>" + domainsElement() +
                                   "<publish><topics><topic>*</topic></topics></publish>"
                                   "<subscribe><topics><topic>*</topic></topics></subscribe></allow_rule>";
    std::string grants;
    for (const char *name : {"Alice", "Bob", "Dave", "Erin"}) {
        const std::string subject = std::string("CN=") + name + ",O=Renewal Test";
        grants += "<grant name=\"" + subject + "\"><subject_name>" + subject +
                  "</subject_name><validity><not_before>2020-01-01T00:00:00</not_before>"
                  "<not_after>2090-01-01T00:00:00</not_after></validity>" +
                  everything + "<default>DENY</default></grant>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dds><permissions>" + grants + "</permissions></dds>\n";
}

Credentials member(const Credentials &ca, const char *name) {
    return pkitest::issue(ca, pkitest::Subject{{"O", "Renewal Test"}, {"CN", name}});
}

struct KeyRevisionPki {
    Credentials ca = pkitest::authority("Identity CA");
    Credentials permissionsCa = pkitest::authority("Permissions CA");
    Credentials alice = member(ca, "Alice");
    Credentials bob = member(ca, "Bob");
    Credentials dave = member(ca, "Dave");
    Credentials erin = member(ca, "Erin");
    std::string governance = pkitest::signDocument(permissionsCa, allEncryptedGovernanceText());
    std::string permissions = pkitest::signDocument(permissionsCa, renewalPermissionsText());
};

class KeyRevision : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("QOLV_DISCOVERY_PEERS", "builtin.intra://", 1);
        pki = new KeyRevisionPki;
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
        for (DDS_DomainParticipant *p : participants) {
            EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(p), DDS_RETCODE_OK);
            EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, p), DDS_RETCODE_OK);
        }
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
    }

    // Alice's writer (depth: her key-revision depth) matched by readers of
    // Bob and Dave, who both took her first sample.
    struct Met {
        DDS_DomainParticipant *alice = nullptr;
        DDS_DomainParticipant *bob = nullptr;
        DDS_DomainParticipant *dave = nullptr;
        DDS_DataWriter *w = nullptr;
        DDS_DataReader *atBob = nullptr;
        DDS_DataReader *atDave = nullptr;
    };
    void meetBobAndDave(Met &m, const char *depth, DDS_DomainId_t domain, const char *first) {
        m.alice = secure(pki->alice, depth, domain);
        m.bob = secure(pki->bob, nullptr, domain);
        m.dave = secure(pki->dave, nullptr, domain);
        ASSERT_TRUE(m.alice != nullptr && m.bob != nullptr && m.dave != nullptr);
        m.w = writer(m.alice);
        m.atBob = reader(m.bob);
        m.atDave = reader(m.dave);
        ASSERT_TRUE(m.w != nullptr && m.atBob != nullptr && m.atDave != nullptr);
        ASSERT_TRUE(eventually([&] { return matchedReaders(m.w) == 2; }));
        ASSERT_TRUE(write(m.w, first));
        EXPECT_EQ(takeUntil(m.atBob, 1), std::vector<std::string>{first});
        EXPECT_EQ(takeUntil(m.atDave, 1), std::vector<std::string>{first});
    }

    // depth: the key-revision depth property's value, none when null.
    DDS_DomainParticipant *secure(const Credentials &identity, const char *depth = nullptr,
                                  DDS_DomainId_t domain = kRenewalDomain) {
        const pkitest::SecurityDocuments documents{pki->ca.certificate, identity.certificate,
                                                   identity.privateKey, pki->permissionsCa.certificate,
                                                   pki->governance,     pki->permissions};
        std::vector<std::pair<std::string, std::string>> properties;
        if (depth != nullptr) properties.emplace_back(kDepthProperty, depth);
        DDS_DomainParticipant *p = pkitest::createSecureParticipant(factory, documents, domain, properties);
        if (p != nullptr) {
            EXPECT_EQ(DDS_StringTypeSupport_register_type(p, DDS_StringTYPENAME), DDS_RETCODE_OK);
            participants.push_back(p);
        }
        return p;
    }
    static DDS_Topic *topic(DDS_DomainParticipant *p) {
        DDS_Topic *known = DDS_DomainParticipant_find_topic(p, "RenewedData", &DDS_DURATION_ZERO);
        if (known != nullptr) return known;
        return DDS_DomainParticipant_create_topic(p, "RenewedData", DDS_StringTYPENAME, &DDS_TOPIC_QOS_DEFAULT, nullptr,
                                                  DDS_STATUS_MASK_NONE);
    }
    // Reliable and keeping what it wrote, so that a late reader gets it.
    static DDS_DataWriter *writer(DDS_DomainParticipant *p) {
        DDS_Topic *t = topic(p);
        if (t == nullptr) return nullptr;
        DDS_DataWriterQos qos;
        EXPECT_EQ(DDS_DataWriterQos_initialize(&qos), DDS_RETCODE_OK);
        DDS_DomainParticipant_get_default_datawriter_qos(p, &qos);
        qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        qos.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
        qos.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        DDS_DataWriter *w = DDS_DomainParticipant_create_datawriter(p, t, &qos, nullptr, DDS_STATUS_MASK_NONE);
        DDS_DataWriterQos_finalize(&qos);
        return w;
    }
    static DDS_DataReader *reader(DDS_DomainParticipant *p) {
        DDS_Topic *t = topic(p);
        if (t == nullptr) return nullptr;
        DDS_DataReaderQos qos;
        EXPECT_EQ(DDS_DataReaderQos_initialize(&qos), DDS_RETCODE_OK);
        DDS_DomainParticipant_get_default_datareader_qos(p, &qos);
        qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        qos.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
        qos.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        DDS_DataReader *r = DDS_DomainParticipant_create_datareader(p, DDS_Topic_as_topicdescription(t), &qos, nullptr,
                                                                    DDS_STATUS_MASK_NONE);
        DDS_DataReaderQos_finalize(&qos);
        return r;
    }
    // Every string the reader takes, in order.
    static std::vector<std::string> take(DDS_DataReader *r) {
        DDS_StringDataReader *typed = DDS_StringDataReader_narrow(r);
        std::vector<std::string> texts;
        DDS_StringSeq data = DDS_SEQUENCE_INITIALIZER;
        DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
        if (DDS_StringDataReader_take(typed, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                      DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE) != DDS_RETCODE_OK) {
            return texts;
        }
        for (DDS_Long i = 0; i < DDS_StringSeq_get_length(&data); ++i) {
            if (DDS_SampleInfoSeq_get_reference(&infos, i)->valid_data) {
                texts.emplace_back(*DDS_StringSeq_get_reference(&data, i));
            }
        }
        DDS_StringDataReader_return_loan(typed, &data, &infos);
        return texts;
    }
    // What the reader took, gathered until it holds the expected count
    // (or five seconds passed).
    static std::vector<std::string> takeUntil(DDS_DataReader *r, size_t count) {
        std::vector<std::string> all;
        eventually([&] {
            for (std::string &t : take(r)) all.push_back(std::move(t));
            return all.size() >= count;
        });
        return all;
    }
    static bool write(DDS_DataWriter *w, const char *text) {
        return DDS_StringDataWriter_write(DDS_StringDataWriter_narrow(w), text, &DDS_HANDLE_NIL) == DDS_RETCODE_OK;
    }
    static DDS_InstanceHandle_t handleOf(DDS_DomainParticipant *p) {
        return DDS_Entity_get_instance_handle(DDS_DomainParticipant_as_entity(p));
    }

    static KeyRevisionPki *pki;
    DDS_DomainParticipantFactory *factory = nullptr;
    std::vector<DDS_DomainParticipant *> participants;
};

KeyRevisionPki *KeyRevision::pki = nullptr;

TEST_F(KeyRevision, BanishingRenewsKeysForTrustedPeersAndLateReadersOnly) {
    Met m;
    meetBobAndDave(m, "4", kRenewalDomain, "before");
    if (HasFatalFailure()) return;
    auto [alice, bob, dave, w, atBob, atDave] = m;

    const DDS_InstanceHandle_t bobHandle = handleOf(bob);
    ASSERT_EQ(DDS_DomainParticipant_ignore_participant(alice, &bobHandle), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DomainParticipant_banish_ignored_participants(alice), DDS_RETCODE_OK);
    ASSERT_TRUE(write(w, "after"));
    EXPECT_EQ(takeUntil(atDave, 1), std::vector<std::string>{"after"}) << "Dave was sent the new revision";
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(take(atBob).empty()) << "nothing reaches the banished peer";

    // A second renewal: a reader met after both is given every kept
    // revision and reads the history written under them.
    ASSERT_EQ(DDS_DomainParticipant_banish_ignored_participants(alice), DDS_RETCODE_OK);
    ASSERT_TRUE(write(w, "renewed twice"));
    EXPECT_EQ(takeUntil(atDave, 1), std::vector<std::string>{"renewed twice"});
    DDS_DomainParticipant *erin = secure(pki->erin);
    ASSERT_NE(erin, nullptr);
    DDS_DataReader *atErin = reader(erin);
    ASSERT_NE(atErin, nullptr);
    EXPECT_EQ(takeUntil(atErin, 3), (std::vector<std::string>{"before", "after", "renewed twice"}));
}

// With a single revision kept, a reader met after two renewals holds only
// the newest keys; it reads the whole kept history all the same, since the
// writer sealed what it keeps again at each renewal.  The banished peer
// gets none of it, not even through a reader it makes afterwards.
TEST_F(KeyRevision, AReaderMetAfterRenewalsReadsTheWholeResealedHistory) {
    Met m;
    meetBobAndDave(m, "1", kResealDomain, "first");
    if (HasFatalFailure()) return;
    auto [alice, bob, dave, w, atBob, atDave] = m;

    // A sample sealed under a revision that is neither the writer's first
    // keys nor the newest one: a reader met later is given neither.
    const DDS_InstanceHandle_t bobHandle = handleOf(bob);
    ASSERT_EQ(DDS_DomainParticipant_ignore_participant(alice, &bobHandle), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DomainParticipant_banish_ignored_participants(alice), DDS_RETCODE_OK);
    ASSERT_TRUE(write(w, "second"));
    EXPECT_EQ(takeUntil(atDave, 1), std::vector<std::string>{"second"});
    ASSERT_EQ(DDS_DomainParticipant_banish_ignored_participants(alice), DDS_RETCODE_OK);
    ASSERT_TRUE(write(w, "third"));
    EXPECT_EQ(takeUntil(atDave, 1), std::vector<std::string>{"third"}) << "the trusted peer keeps reading";

    DDS_DomainParticipant *erin = secure(pki->erin, nullptr, kResealDomain);
    ASSERT_NE(erin, nullptr);
    DDS_DataReader *atErin = reader(erin);
    ASSERT_NE(atErin, nullptr);
    EXPECT_EQ(takeUntil(atErin, 3), (std::vector<std::string>{"first", "second", "third"}));

    DDS_DataReader *bobLater = reader(bob);
    ASSERT_NE(bobLater, nullptr);
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(take(bobLater).empty()) << "the banished peer's new reader reads nothing of the history";
    EXPECT_TRUE(take(atBob).empty()) << "nor does its old one";
}

// Only a positive depth lets the participant renew its keys; one alone
// renews them with no peer to tell.
TEST_F(KeyRevision, OnlyAPositiveDepthEnablesRenewal) {
    struct Case {
        const char *depth;
        DDS_ReturnCode_t banished;
    };
    const Case cases[] = {
        {"4", DDS_RETCODE_OK},
        {"1", DDS_RETCODE_OK},
        {"0", DDS_RETCODE_PRECONDITION_NOT_MET},
        {"-2", DDS_RETCODE_PRECONDITION_NOT_MET},
        {nullptr, DDS_RETCODE_PRECONDITION_NOT_MET},
    };
    for (const Case &c : cases) {
        DDS_DomainParticipant *alice = secure(pki->alice, c.depth, kAloneDomain);
        ASSERT_NE(alice, nullptr) << (c.depth != nullptr ? c.depth : "none");
        EXPECT_EQ(DDS_DomainParticipant_banish_ignored_participants(alice), c.banished)
            << (c.depth != nullptr ? c.depth : "none");
        EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(alice), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, alice), DDS_RETCODE_OK);
        participants.pop_back();
    }
}

}  // namespace
