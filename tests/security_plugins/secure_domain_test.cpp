// Secure participants of one process with the bundled plug-ins: those of
// one identity CA authenticate each other and exchange data on a topic
// under access control; a participant of another CA matches nothing when
// unauthenticated participants are refused, a participant without
// security matches only the open topics where they are allowed, one whose
// grant lacks a topic is kept from it by its peers' access control even
// where its own governance leaves the topic open, and a banished peer
// loses its matches.  The built-in publication and subscription readers
// show a peer's endpoints only as far as the pair may match them.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "match_counts.h"
#include "dds_c/dds_c.h"
#include "secure_qos.h"
#include "test_pki.h"
#include "test_support.h"
#include "eventually.h"

namespace {

using qolvtest::eventually;
using qolvtest::matchedReaders;
using qolvtest::matchedWriters;

using namespace std::chrono_literals;
using pkitest::Credentials;

// A domain id used by a test has to appear in three places: as a constant here, as a rule in
// closedAndOpenGovernanceText, and as an id in the grants of domainPermissionsText. The
// permissions spell the ids out as literal numbers, so changing a constant alone leaves its
// participants without a grant for the domain they join.
constexpr DDS_DomainId_t kClosedDomain = 7;
// Closed like 7; tests of one program may run at once (they meet through
// shared memory), so each closed domain has its own test.
constexpr DDS_DomainId_t kCarolDomain = 8;
constexpr DDS_DomainId_t kBanishDomain = 9;
constexpr DDS_DomainId_t kDeletionDomain = 10;
constexpr DDS_DomainId_t kOpenDomain = 57;
constexpr DDS_DomainId_t kMalloryDomain = 12;        // closed
// Alone with kOpenDomain in letting participants without security in. The discovery-protection
// test needs that, as it compares what an authenticated and an unauthenticated peer see of the
// same writers.
constexpr DDS_DomainId_t kProtectedViewDomain = 60;  // open, like 57

// One domain rule: "GuardedData" is under access control (unless
// guardedOpen), "SecretData" discovery-protected, the rest open.
std::string domainRule(DDS_DomainId_t domain, bool allowUnauthenticated, bool guardedOpen = false) {
    // One flag drives both the read and the write control of GuardedData. With guardedOpen true
    // both elements read "false", so a participant under that rule may create the endpoint even if
    // its grant does not name the topic.
    const std::string guardedControl = guardedOpen ? "false" : "true";
    // Topic rules are tried in order and the first matching expression decides, so "*" has to stay
    // last: placed first it would also take GuardedData and SecretData and remove their special
    // treatment. The protection kinds are NONE throughout, which leaves access control,
    // authentication and discovery visibility as what these domains exercise.
    return "<domain_rule><domains><id>" + std::to_string(domain) +
           "</id></domains>"
           "<allow_unauthenticated_participants>" +
           (allowUnauthenticated ? "true" : "false") +
           "</allow_unauthenticated_participants>"
           "<enable_join_access_control>true</enable_join_access_control>"
           "<discovery_protection_kind>NONE</discovery_protection_kind>"
           "<liveliness_protection_kind>NONE</liveliness_protection_kind>"
           "<rtps_protection_kind>NONE</rtps_protection_kind><topic_access_rules>"
           "<topic_rule><topic_expression>GuardedData</topic_expression>"
           "<enable_discovery_protection>false</enable_discovery_protection>"
           "<enable_liveliness_protection>false</enable_liveliness_protection>"
           "<enable_read_access_control>" +
           guardedControl +
           "</enable_read_access_control>"
           "<enable_write_access_control>" +
           guardedControl +
           "</enable_write_access_control>"
           "<metadata_protection_kind>NONE</metadata_protection_kind>"
           "<data_protection_kind>NONE</data_protection_kind></topic_rule>"
           "<topic_rule><topic_expression>SecretData</topic_expression>"
           "<enable_discovery_protection>true</enable_discovery_protection>"
           "<enable_liveliness_protection>false</enable_liveliness_protection>"
           "<enable_read_access_control>false</enable_read_access_control>"
           "<enable_write_access_control>false</enable_write_access_control>"
           "<metadata_protection_kind>NONE</metadata_protection_kind>"
           "<data_protection_kind>NONE</data_protection_kind></topic_rule>"
           "<topic_rule><topic_expression>*</topic_expression>"
           "<enable_discovery_protection>false</enable_discovery_protection>"
           "<enable_liveliness_protection>false</enable_liveliness_protection>"
           "<enable_read_access_control>false</enable_read_access_control>"
           "<enable_write_access_control>false</enable_write_access_control>"
           "<metadata_protection_kind>NONE</metadata_protection_kind>"
           "<data_protection_kind>NONE</data_protection_kind></topic_rule>"
           "</topic_access_rules></domain_rule>";
}

std::string closedAndOpenGovernanceText() {
    // Five domains refuse unauthenticated participants and two allow them. Participants get this
    // document unless a test passes another, so both ends of a pair normally go by the same rules.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dds><domain_access_rules>" + domainRule(kClosedDomain, false) +
           domainRule(kCarolDomain, false) + domainRule(kBanishDomain, false) + domainRule(kDeletionDomain, false) +
           domainRule(kMalloryDomain, false) + domainRule(kOpenDomain, true) + domainRule(kProtectedViewDomain, true) +
           "</domain_access_rules></dds>\n";
}

// Carol's own rules leave "GuardedData" open.
std::string openGovernanceText() {
    // Holds a rule for kCarolDomain alone, so a participant given this document has no rule for
    // the other domains. It still refuses the unauthenticated, as the shared rule of that domain
    // does; the access control of GuardedData is the one difference between the two.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dds><domain_access_rules>" +
           domainRule(kCarolDomain, false, true) + "</domain_access_rules></dds>\n";
}

// The subject serves as both the grant's name and its subject_name, and the latter is what ties
// the grant to a certificate. DENY as the default means that a topic no allow rule names is
// refused wherever the governance turns access control on.
std::string oneLineGrant(const std::string &subject, const std::string &rules) {
    return "<grant name=\"" + subject + "\"><subject_name>" + subject +
           "</subject_name><validity><not_before>2020-01-01T00:00:00</not_before>"
           "<not_after>2090-01-01T00:00:00</not_after></validity>" +
           rules + "<default>DENY</default></grant>";
}

// Alice and Mallory may do anything; Bob may read "GuardedData" and use
// the open topics; Carol only the open topics.
std::string domainPermissionsText() {
    // Mallory gets this rule as well as Alice, so when Mallory matches nothing the cause is her
    // identity CA and not a missing permission.
    const std::string everything =
        "<allow_rule><domains><id>7</id><id>8</id><id>9</id><id>10</id><id>12</id><id>57</id><id>60</id></"
        "domains><publish><topics><topic>*</"
        "topic></"
        "topics></publish>"
        "<subscribe><topics><topic>*</topic></topics></subscribe></allow_rule>";
    // There is no publish section, so Bob is granted no writing. SecretData is not named either,
    // yet its writer may show to him once he is authenticated, because the governance leaves that
    // topic without read access control.
    const std::string bob =
        "<allow_rule><domains><id>7</id><id>8</id><id>9</id><id>10</id><id>12</id><id>57</id><id>60</id></"
        "domains><subscribe><topics><topic>GuardedData</topic>"
        "<topic>Open*</topic></topics></subscribe></allow_rule>";
    // Names domain 8 alone, so Carol can be used in kCarolDomain but not in the other tests'
    // domains without widening this rule. GuardedData is left out on purpose of the test: her
    // peers have to find it missing here.
    const std::string carol =
        "<allow_rule><domains><id>8</id></domains><publish><topics><topic>Open*</topic></topics></publish>"
        "<subscribe><topics><topic>Open*</topic></topics></subscribe></allow_rule>";
    // The subject strings must match the certificate subjects as the plug-ins render them, most
    // specific attribute first: Bob is issued with O and then CN, and his grant reads
    // "CN=Bob,O=Example Test". A different order or spacing would leave his participant without a
    // grant.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dds><permissions>" +
           oneLineGrant("CN=Alice,O=Qolv Test,C=US", everything) + oneLineGrant("CN=Bob,O=Example Test", bob) +
           oneLineGrant("CN=Carol,O=Example Test", carol) + oneLineGrant("CN=Mallory,O=Qolv Test,C=US", everything) +
           "</permissions></dds>\n";
}

// Members are initialised in the order they are declared, and later ones use earlier ones. The
// authorities have to stay above the identities they issue, and permissionsCa above the three
// documents it signs.
struct SecureDomainPki {
    Credentials ca = pkitest::authority("Identity CA");
    Credentials otherCa = pkitest::authority("Other CA");
    Credentials permissionsCa = pkitest::authority("Permissions CA");
    Credentials alice = pkitest::issue(ca, "Alice");
    Credentials bob = pkitest::issue(ca, pkitest::Subject{{"O", "Example Test"}, {"CN", "Bob"}});
    // The one identity issued under otherCa. Its governance and permissions are still signed by
    // the shared permissionsCa, so the identity CA is what sets this participant apart.
    Credentials mallory = pkitest::issue(otherCa, "Mallory");
    Credentials carol = pkitest::issue(ca, pkitest::Subject{{"O", "Example Test"}, {"CN", "Carol"}});
    std::string governance = pkitest::signDocument(permissionsCa, closedAndOpenGovernanceText());
    std::string openGovernance = pkitest::signDocument(permissionsCa, openGovernanceText());
    std::string permissions = pkitest::signDocument(permissionsCa, domainPermissionsText());
};

// Owns a handle sequence that a participant call fills through seq. The destructor finalizes it on
// any way out of a scope, including the early return of a failed ASSERT.
struct Handles {
    DDS_InstanceHandleSeq seq = DDS_SEQUENCE_INITIALIZER;
    ~Handles() { DDS_InstanceHandleSeq_finalize(&seq); }
    DDS_Long length() const { return DDS_InstanceHandleSeq_get_length(&seq); }
    // The index must lie in 0 to length() - 1, and the reference points into the sequence, so it
    // must not outlive this object or a refill of seq.
    const DDS_InstanceHandle_t &at(DDS_Long i) const { return *DDS_InstanceHandleSeq_get_reference(&seq, i); }
    // Compares with DDS_InstanceHandle_equals, one handle after the other; an empty sequence holds
    // nothing and gives false.
    bool holds(const DDS_InstanceHandle_t &h) const {
        for (DDS_Long i = 0; i < length(); ++i) {
            if (DDS_InstanceHandle_equals(&at(i), &h)) return true;
        }
        return false;
    }
};

// Inside the SecureDomain tests these two overloads are hidden by the fixture's own handleOf for
// participants, since name lookup stops at the class. Helpers outside the fixture can call them; a
// test body has to go through DDS_Entity_get_instance_handle.
DDS_InstanceHandle_t handleOf(DDS_DataWriter *w) { return DDS_Entity_get_instance_handle(DDS_DataWriter_as_entity(w)); }
DDS_InstanceHandle_t handleOf(DDS_DataReader *r) { return DDS_Entity_get_instance_handle(DDS_DataReader_as_entity(r)); }

// Whether the participant's built-in readers show the endpoint of another.
bool showsPublication(DDS_DomainParticipant *p, DDS_DataWriter *w) {
    // Takes the handle from the writer itself and looks for it in the list of another participant,
    // which works because both live in this process. A listing call that fails counts as not
    // shown, so a check for absence says more next to a check that the same participant shows some
    // other endpoint.
    Handles seen;
    return DDS_DomainParticipant_get_publications(p, &seen.seq, DDS_BOOLEAN_FALSE) == DDS_RETCODE_OK &&
           seen.holds(handleOf(w));
}
bool showsSubscription(DDS_DomainParticipant *p, DDS_DataReader *r) {
    Handles seen;
    return DDS_DomainParticipant_get_subscriptions(p, &seen.seq, DDS_BOOLEAN_FALSE) == DDS_RETCODE_OK &&
           seen.holds(handleOf(r));
}

// The topics of the writers (or readers) that the participant's built-in
// DCPSPublication (or DCPSSubscription) reader holds alive; its own
// endpoints never show there.  Only application endpoints are looked at:
// the built-in readers the other participants looked up are left out.
template <typename Reader, typename Seq, typename Data>
struct BuiltinSide {
    // The C API has separately named functions for each data type. This table gathers those that
    // shownTopics needs for one built-in topic, so that the reading loop is written once for
    // publications and subscriptions.
    const char *topic;
    Reader *(*narrow)(DDS_DataReader *);
    DDS_ReturnCode_t (*read)(Reader *, Seq *, DDS_SampleInfoSeq *, DDS_Long, DDS_SampleStateMask, DDS_ViewStateMask,
                             DDS_InstanceStateMask);
    // What a successful read lends has to go back through this with the same reader and the same
    // two sequences.
    DDS_ReturnCode_t (*returnLoan)(Reader *, Seq *, DDS_SampleInfoSeq *);
    DDS_Long (*length)(const Seq *);
    Data *(*at)(const Seq *, DDS_Long);
};

// Filled by position, in the order the members are declared: topic, narrow, read, returnLoan,
// length, at. A new member in BuiltinSide needs an entry at the same place in both tables.
const BuiltinSide<DDS_PublicationBuiltinTopicDataDataReader, DDS_PublicationBuiltinTopicDataSeq,
                  DDS_PublicationBuiltinTopicData>
    kPublications{"DCPSPublication",
                  DDS_PublicationBuiltinTopicDataDataReader_narrow,
                  DDS_PublicationBuiltinTopicDataDataReader_read,
                  DDS_PublicationBuiltinTopicDataDataReader_return_loan,
                  DDS_PublicationBuiltinTopicDataSeq_get_length,
                  DDS_PublicationBuiltinTopicDataSeq_get_reference};
const BuiltinSide<DDS_SubscriptionBuiltinTopicDataDataReader, DDS_SubscriptionBuiltinTopicDataSeq,
                  DDS_SubscriptionBuiltinTopicData>
    kSubscriptions{"DCPSSubscription",
                   DDS_SubscriptionBuiltinTopicDataDataReader_narrow,
                   DDS_SubscriptionBuiltinTopicDataDataReader_read,
                   DDS_SubscriptionBuiltinTopicDataDataReader_return_loan,
                   DDS_SubscriptionBuiltinTopicDataSeq_get_length,
                   DDS_SubscriptionBuiltinTopicDataSeq_get_reference};

// A multiset keeps duplicates, so two writers on one topic show as two entries and a comparison
// with a set naming the topic once fails. The function reads and does not take, which leaves the
// samples in the reader: a test can poll it and get the whole current picture on each call.
template <typename Reader, typename Seq, typename Data>
std::multiset<std::string> shownTopics(DDS_DomainParticipant *p, const BuiltinSide<Reader, Seq, Data> &side) {
    std::multiset<std::string> topics;
    Reader *reader =
        side.narrow(DDS_Subscriber_lookup_datareader(DDS_DomainParticipant_get_builtin_subscriber(p), side.topic));
    // ADD_FAILURE is used since the ASSERT macros return without a value and cannot stand in a
    // function that returns one. The test is marked failed and the caller goes on with an empty
    // set.
    if (reader == nullptr) {
        ADD_FAILURE() << "no " << side.topic << " reader";
        return topics;
    }
    Seq data = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    // Any sample state is asked for because an earlier call has already marked the samples as
    // read. The alive instance state drops endpoints that were deleted or hidden again, whose last
    // sample may still be in the reader.
    const DDS_ReturnCode_t rc = side.read(reader, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                          DDS_ANY_VIEW_STATE, DDS_ALIVE_INSTANCE_STATE);
    // No data is the ordinary empty result; another code is reported as a failure. Neither leaves
    // a loan to give back, so returning here is enough.
    if (rc != DDS_RETCODE_OK) {
        EXPECT_EQ(rc, DDS_RETCODE_NO_DATA);
        return topics;
    }
    for (DDS_Long i = 0; i < side.length(&data); ++i) {
        // Copies the name into a string of its own, because the sample belongs to the loan that is
        // returned after the loop.
        const std::string topic = side.at(&data, i)->topic_name;
        // With a start position of 0, rfind can match at the very beginning only, so this tests
        // for a prefix: "DCPSPublication" gives 0 and is dropped, "OpenData" gives npos and is
        // kept.
        if (DDS_SampleInfoSeq_get_reference(&infos, i)->valid_data && topic.rfind("DCPS", 0) != 0) topics.insert(topic);
    }
    EXPECT_EQ(side.returnLoan(reader, &data, &infos), DDS_RETCODE_OK);
    return topics;
}

// Holds what the tests share: the credentials and signed documents, built once for the suite, and
// the factory and participant list, renewed for each test. Participants made through secure() or
// plain() are recorded and deleted in TearDown, so a test can stop at a failed ASSERT without
// cleaning up.
class SecureDomain : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Participants of this process find each other, and only them.
        setenv("QOLV_DISCOVERY_PEERS", "builtin.intra://", 1);
        // Built after the environment variable is set and before any participant exists. Tests
        // read it and do not change it.
        pki = new SecureDomainPki;
    }
    static void TearDownTestSuite() {
        delete pki;
        // Set back to null so that a repeated run of the suite starts from a fresh object and not
        // from the deleted one.
        pki = nullptr;
    }
    void SetUp() override {
        factory = DDS_DomainParticipantFactory_get_instance();
        ASSERT_NE(factory, nullptr);
    }
    void TearDown() override {
        // Deletes what is still listed. A test that deletes a participant itself must first take
        // it off the list, or it would be deleted a second time here. The factory is finalized
        // last, since it cannot be while it still has participants.
        for (DDS_DomainParticipant *p : participants) deleteParticipant(p);
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
    }

    // governance: null for the shared one.
    DDS_DomainParticipant *secure(const Credentials &identity, const Credentials &identityCa, DDS_DomainId_t domain,
                                  const std::string *governance = nullptr) {
        // Varies the identity, the identity CA and, on request, the governance; the permissions
        // document and its CA are the same for everyone. The CA passed here is the one this
        // participant checks its peers against, so two participants given different ones fail to
        // authenticate in both directions.
        const pkitest::SecurityDocuments documents{identityCa.certificate,
                                                   identity.certificate,
                                                   identity.privateKey,
                                                   pki->permissionsCa.certificate,
                                                   governance != nullptr ? *governance : pki->governance,
                                                   pki->permissions};
        return registered(pkitest::createSecureParticipant(factory, documents, domain));
    }
    // A participant with default QoS and none of the security documents, the unauthenticated peer
    // of the open domains.
    DDS_DomainParticipant *plain(DDS_DomainId_t domain) {
        return registered(DDS_DomainParticipantFactory_create_participant(factory, domain, &DDS_PARTICIPANT_QOS_DEFAULT,
                                                                          nullptr, DDS_STATUS_MASK_NONE));
    }
    // Passes null through unrecorded, so the caller's ASSERT_NE reports the failed creation. The
    // string type has to be registered before topic() can create a topic of it. Participants are
    // kept in order of creation, which the tests that pop the last one rely on.
    DDS_DomainParticipant *registered(DDS_DomainParticipant *p) {
        if (p == nullptr) return nullptr;
        EXPECT_EQ(DDS_StringTypeSupport_register_type(p, DDS_StringTYPENAME), DDS_RETCODE_OK);
        participants.push_back(p);
        return p;
    }
    // Contained entities go first, as a participant that still has topics, readers or writers
    // cannot be deleted. EXPECT lets the second step run even when the first fails.
    void deleteParticipant(DDS_DomainParticipant *p) {
        EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(p), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, p), DDS_RETCODE_OK);
    }
    static DDS_Topic *topic(DDS_DomainParticipant *p, const char *name) {
        // A zero timeout asks for a topic that is there already, without waiting. This lets a
        // participant have a writer and a reader on one name: Alice's second use of "OpenData"
        // finds the topic that her writer created, where creating it again would fail.
        DDS_Topic *t = DDS_DomainParticipant_find_topic(p, name, &DDS_DURATION_ZERO);
        if (t != nullptr) return t;
        return DDS_DomainParticipant_create_topic(p, name, DDS_StringTYPENAME, &DDS_TOPIC_QOS_DEFAULT, nullptr,
                                                  DDS_STATUS_MASK_NONE);
    }
    static DDS_DataWriter *writer(DDS_DomainParticipant *p, const char *name) {
        DDS_Topic *t = topic(p, name);
        // A topic that could not be had ends as a null writer, which the tests catch with
        // ASSERT_NE; reader() does likewise.
        if (t == nullptr) return nullptr;
        return DDS_DomainParticipant_create_datawriter(p, t, &DDS_DATAWRITER_QOS_DEFAULT, nullptr,
                                                       DDS_STATUS_MASK_NONE);
    }
    // A reliable reader, so that what is written once matched arrives.
    static DDS_DataReader *reader(DDS_DomainParticipant *p, const char *name) {
        DDS_Topic *t = topic(p, name);
        if (t == nullptr) return nullptr;
        DDS_DataReaderQos qos;
        EXPECT_EQ(DDS_DataReaderQos_initialize(&qos), DDS_RETCODE_OK);
        // Starts from the participant's defaults and changes one field, so the other policies stay
        // as an ordinary reader would have them. The structure needs initialize before this call
        // and finalize once the reader is created.
        DDS_DomainParticipant_get_default_datareader_qos(p, &qos);
        // By default a DDS reader is best-effort and a writer reliable, so raising the reader
        // alone makes the pair reliable.
        qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        DDS_DataReader *r = DDS_DomainParticipant_create_datareader(p, DDS_Topic_as_topicdescription(t), &qos, nullptr,
                                                                    DDS_STATUS_MASK_NONE);
        DDS_DataReaderQos_finalize(&qos);
        return r;
    }
    // The first string the reader takes within five seconds, or "".
    static std::string takeWithin(DDS_DataReader *r) {
        DDS_StringDataReader *typed = DDS_StringDataReader_narrow(r);
        std::string text;
        // The result of the wait is not needed, because text stays empty exactly when nothing
        // usable came. An empty string therefore cannot be told from a timeout, and tests have to
        // write something longer.
        eventually([&] {
            DDS_StringSeq data = DDS_SEQUENCE_INITIALIZER;
            DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
            // Take removes the samples from the reader, so a later call sees new ones only. When
            // there is nothing yet, no loan was made and the lambda just asks to be called again.
            if (DDS_StringDataReader_take(typed, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                          DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE) != DDS_RETCODE_OK) {
                return false;
            }
            // Stops at the first non-empty text. Further samples in the same batch are dropped
            // with it, so a test that writes several strings at once cannot collect them by
            // calling this repeatedly.
            for (DDS_Long i = 0; i < DDS_StringSeq_get_length(&data) && text.empty(); ++i) {
                if (DDS_SampleInfoSeq_get_reference(&infos, i)->valid_data)
                    text = *DDS_StringSeq_get_reference(&data, i);
            }
            // Comes after the text has been copied out of the loaned data, and runs on each
            // successful take, even if no sample in it was usable.
            DDS_StringDataReader_return_loan(typed, &data, &infos);
            return !text.empty();
        });
        return text;
    }
    static bool write(DDS_DataWriter *w, const char *text) {
        // The string type has no key, so there is no instance to name and the nil handle is
        // passed. True means that the writer accepted the sample, not that a reader has it.
        return DDS_StringDataWriter_write(DDS_StringDataWriter_narrow(w), text, &DDS_HANDLE_NIL) == DDS_RETCODE_OK;
    }
    static DDS_InstanceHandle_t handleOf(DDS_DomainParticipant *p) {
        return DDS_Entity_get_instance_handle(DDS_DomainParticipant_as_entity(p));
    }

    static SecureDomainPki *pki;
    DDS_DomainParticipantFactory *factory = nullptr;
    std::vector<DDS_DomainParticipant *> participants;
};

SecureDomainPki *SecureDomain::pki = nullptr;

TEST_F(SecureDomain, ParticipantsOfOneAuthorityAuthenticateAndExchangeGuardedData) {
    DDS_DomainParticipant *alice = secure(pki->alice, pki->ca, kClosedDomain);
    DDS_DomainParticipant *bob = secure(pki->bob, pki->ca, kClosedDomain);
    ASSERT_NE(alice, nullptr);
    ASSERT_NE(bob, nullptr);
    DDS_DataWriter *guarded = writer(alice, "GuardedData");
    DDS_DataReader *bobGuarded = reader(bob, "GuardedData");
    ASSERT_NE(guarded, nullptr);
    ASSERT_NE(bobGuarded, nullptr);

    // Each side learns of the match in its own time, so both are awaited. A sample written before
    // the reader is matched would not be delivered later under the default volatile durability.
    ASSERT_TRUE(eventually([&] { return matchedReaders(guarded) == 1 && matchedWriters(bobGuarded) == 1; }));
    ASSERT_TRUE(write(guarded, "hello"));
    EXPECT_EQ(takeWithin(bobGuarded), "hello");

    const DDS_InstanceHandle_t bobHandle = handleOf(bob);
    char subject[128] = {};
    // Passed in as the capacity of the buffer, so it must be set before the call.
    DDS_UnsignedLong size = sizeof(subject);
    ASSERT_EQ(DDS_DomainParticipant_get_discovered_participant_subject_name(alice, subject, &size, &bobHandle),
              DDS_RETCODE_OK);
    EXPECT_STREQ(subject, "CN=Bob,O=Example Test");
    // The same link in the other direction: from the subject name back to exactly one handle,
    // which has to be Bob's.
    Handles named;
    ASSERT_EQ(
        DDS_DomainParticipant_get_discovered_participants_from_subject_name(alice, &named.seq, "CN=Bob,O=Example Test"),
        DDS_RETCODE_OK);
    ASSERT_EQ(named.length(), 1);
    EXPECT_TRUE(DDS_InstanceHandle_equals(&named.at(0), &bobHandle));
    EXPECT_TRUE(showsSubscription(alice, bobGuarded));
    EXPECT_TRUE(showsPublication(bob, guarded));

    // Once Bob is gone Alice neither finds him by his subject nor matches him.
    participants.pop_back();
    // Bob was created last, so the pop_back above took him off the list and TearDown will not
    // delete him again.
    deleteParticipant(bob);
    EXPECT_TRUE(eventually([&] {
        // Declared inside the lambda so that each attempt starts from an empty sequence.
        Handles left;
        return DDS_DomainParticipant_get_discovered_participants_from_subject_name(
                   alice, &left.seq, "CN=Bob,O=Example Test") == DDS_RETCODE_OK &&
               left.length() == 0 && matchedReaders(guarded) == 0;
    }));
}

TEST_F(SecureDomain, AParticipantOfAnotherAuthorityMatchesNothingWhereTheUnauthenticatedAreRefused) {
    DDS_DomainParticipant *alice = secure(pki->alice, pki->ca, kMalloryDomain);
    DDS_DomainParticipant *mallory = secure(pki->mallory, pki->otherCa, kMalloryDomain);
    ASSERT_NE(alice, nullptr);
    ASSERT_NE(mallory, nullptr) << "Mallory's identity is valid under her own CA";
    DDS_DataWriter *guarded = writer(alice, "GuardedData");
    DDS_DataWriter *open = writer(alice, "OpenData");
    // Gives Alice a match within her own participant. It shows that matching works at all, and it
    // explains the counts of 1 below: were the two participants to match on "OpenData", its
    // readers and writers would count 2.
    DDS_DataReader *aliceOwn = reader(alice, "OpenData");
    DDS_DataReader *malloryGuarded = reader(mallory, "GuardedData");
    DDS_DataReader *malloryOpen = reader(mallory, "OpenData");
    DDS_DataWriter *malloryWriter = writer(mallory, "OpenData");
    ASSERT_NE(guarded, nullptr);
    ASSERT_NE(open, nullptr);
    ASSERT_NE(aliceOwn, nullptr);
    ASSERT_NE(malloryGuarded, nullptr);
    ASSERT_NE(malloryOpen, nullptr);
    ASSERT_NE(malloryWriter, nullptr);

    // Alice's own reader pairing shows matching ran; the failed handshake
    // then has a second to let anything of Mallory's through.
    ASSERT_TRUE(eventually([&] { return matchedWriters(aliceOwn) == 1; }));
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(matchedReaders(guarded), 0);
    EXPECT_EQ(matchedReaders(open), 1) << "only Alice's own reader";
    EXPECT_EQ(matchedWriters(aliceOwn), 1) << "not Mallory's writer";
    EXPECT_EQ(matchedWriters(malloryGuarded), 0);
    EXPECT_EQ(matchedWriters(malloryOpen), 1) << "only Mallory's own writer";
    Handles named;
    ASSERT_EQ(DDS_DomainParticipant_get_discovered_participants_from_subject_name(alice, &named.seq,
                                                                                  "CN=Mallory,O=Qolv Test,C=US"),
              DDS_RETCODE_OK);
    EXPECT_EQ(named.length(), 0);

    // Neither learns of the other's writers and readers: not through the
    // built-in readers, nor through the participant's lists.
    for (DDS_DomainParticipant *viewer : {alice, mallory}) {
        const char *who = viewer == alice ? "Alice" : "Mallory";
        // Both participants do have endpoints on "OpenData", but a participant's own do not show
        // in its built-in readers, so anything in these sets would have come from the other.
        EXPECT_TRUE(shownTopics(viewer, kPublications).empty()) << who;
        EXPECT_TRUE(shownTopics(viewer, kSubscriptions).empty()) << who;
        Handles publications;
        Handles subscriptions;
        ASSERT_EQ(DDS_DomainParticipant_get_publications(viewer, &publications.seq, DDS_BOOLEAN_FALSE), DDS_RETCODE_OK);
        ASSERT_EQ(DDS_DomainParticipant_get_subscriptions(viewer, &subscriptions.seq, DDS_BOOLEAN_FALSE),
                  DDS_RETCODE_OK);
        EXPECT_EQ(publications.length(), 0) << who;
        EXPECT_EQ(subscriptions.length(), 0) << who;
    }
    DDS_PublicationBuiltinTopicData data;
    ASSERT_TRUE(DDS_PublicationBuiltinTopicData_initialize(&data));
    const DDS_InstanceHandle_t malloryWriterHandle =
        DDS_Entity_get_instance_handle(DDS_DataWriter_as_entity(malloryWriter));
    // The handle belongs to a writer that is alive in this process, so the refusal comes from what
    // Alice has been allowed to learn and not from a malformed handle.
    EXPECT_EQ(DDS_DomainParticipant_get_publication_data(alice, &data, &malloryWriterHandle), DDS_RETCODE_BAD_PARAMETER)
        << "a writer Alice may not see is described as one she never heard of";
    DDS_PublicationBuiltinTopicData_finalize(&data);
}

TEST_F(SecureDomain, AParticipantWithoutSecurityReadsOnlyOpenDataWhereTheUnauthenticatedAreAllowed) {
    DDS_DomainParticipant *alice = secure(pki->alice, pki->ca, kOpenDomain);
    DDS_DomainParticipant *outsider = plain(kOpenDomain);
    ASSERT_NE(alice, nullptr);
    ASSERT_NE(outsider, nullptr);
    DDS_DataWriter *guarded = writer(alice, "GuardedData");
    DDS_DataWriter *open = writer(alice, "OpenData");
    DDS_DataReader *outsiderGuarded = reader(outsider, "GuardedData");
    DDS_DataReader *outsiderOpen = reader(outsider, "OpenData");
    ASSERT_NE(guarded, nullptr);
    ASSERT_NE(open, nullptr);
    ASSERT_NE(outsiderGuarded, nullptr);
    ASSERT_NE(outsiderOpen, nullptr);

    // "OpenData" falls under the "*" rule, which has no access control, so a peer without an
    // identity may match it.
    ASSERT_TRUE(eventually([&] { return matchedReaders(open) == 1 && matchedWriters(outsiderOpen) == 1; }));
    ASSERT_TRUE(write(open, "hello"));
    EXPECT_EQ(takeWithin(outsiderOpen), "hello");
    // Checked after data has gone through on the open topic: by then discovery between the two has
    // run, and a match on the guarded topic would have had the same chance to appear.
    EXPECT_EQ(matchedReaders(guarded), 0);
    EXPECT_EQ(matchedWriters(outsiderGuarded), 0);
}

// Whether the participant found the one of the subject (so they
// authenticated with each other).
bool authenticatedWith(DDS_DomainParticipant *p, const char *subject) {
    // Wants exactly one participant of that subject. A failed call, none found, or two
    // participants using the same identity all give false.
    Handles named;
    return DDS_DomainParticipant_get_discovered_participants_from_subject_name(p, &named.seq, subject) ==
               DDS_RETCODE_OK &&
           named.length() == 1;
}

TEST_F(SecureDomain, APeerWhoseGrantLacksTheTopicIsKeptFromItThoughItsOwnRulesLeaveItOpen) {
    DDS_DomainParticipant *alice = secure(pki->alice, pki->ca, kCarolDomain);
    DDS_DomainParticipant *bob = secure(pki->bob, pki->ca, kCarolDomain);
    // Carol alone gets the open rules. They let her create the guarded reader locally, so what
    // keeps her from the data has to be the check Alice makes of her grant.
    DDS_DomainParticipant *carol = secure(pki->carol, pki->ca, kCarolDomain, &pki->openGovernance);
    ASSERT_NE(alice, nullptr);
    ASSERT_NE(bob, nullptr);
    ASSERT_NE(carol, nullptr);
    DDS_DataWriter *guarded = writer(alice, "GuardedData");
    DDS_DataWriter *open = writer(alice, "OpenData");
    DDS_DataReader *bobGuarded = reader(bob, "GuardedData");
    DDS_DataReader *carolGuarded = reader(carol, "GuardedData");
    DDS_DataReader *carolOpen = reader(carol, "OpenData");
    ASSERT_NE(guarded, nullptr);
    ASSERT_NE(open, nullptr);
    ASSERT_NE(bobGuarded, nullptr);
    ASSERT_NE(carolGuarded, nullptr) << "Carol's own rules let her read the topic";
    ASSERT_NE(carolOpen, nullptr);

    // The guarded count is awaited with >= 1 and not == 1, so that a wrong match of Carol's reader
    // does not hold up the wait but is reported by the exact check below.
    ASSERT_TRUE(eventually([&] {
        return authenticatedWith(alice, "CN=Carol,O=Example Test") && matchedWriters(carolOpen) == 1 &&
               matchedReaders(guarded) >= 1;
    })) << "Carol authenticated with Alice and reads her open topic";
    // That something does not happen cannot be awaited, so a late match of Carol's reader gets a
    // fixed time to show up.
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(matchedReaders(guarded), 1) << "only Bob's reader";
    EXPECT_EQ(matchedWriters(bobGuarded), 1);
    EXPECT_EQ(matchedWriters(carolGuarded), 0);
    ASSERT_TRUE(write(guarded, "hello"));
    EXPECT_EQ(takeWithin(bobGuarded), "hello");
}

TEST_F(SecureDomain, ABanishedPeerLosesItsMatchesAndRenewalNeedsKeyRegeneration) {
    DDS_DomainParticipant *alice = secure(pki->alice, pki->ca, kBanishDomain);
    DDS_DomainParticipant *bob = secure(pki->bob, pki->ca, kBanishDomain);
    ASSERT_NE(alice, nullptr);
    ASSERT_NE(bob, nullptr);
    DDS_DataWriter *guarded = writer(alice, "GuardedData");
    DDS_DataReader *bobGuarded = reader(bob, "GuardedData");
    ASSERT_NE(guarded, nullptr);
    ASSERT_NE(bobGuarded, nullptr);
    ASSERT_TRUE(eventually([&] { return matchedReaders(guarded) == 1; }));

    const DDS_InstanceHandle_t bobHandle = handleOf(bob);
    ASSERT_EQ(DDS_DomainParticipant_banish_participant(alice, &bobHandle), DDS_RETCODE_OK);
    // Alice banishes, but both ends are checked: Bob's reader has to lose Alice's writer as well.
    EXPECT_TRUE(eventually([&] { return matchedReaders(guarded) == 0 && matchedWriters(bobGuarded) == 0; }));
    EXPECT_FALSE(authenticatedWith(alice, "CN=Bob,O=Example Test"));
    char subject[128] = {};
    DDS_UnsignedLong size = sizeof(subject);
    // Bob's participant still exists and his handle is unchanged; what is gone is what Alice held
    // under it.
    EXPECT_NE(DDS_DomainParticipant_get_discovered_participant_subject_name(alice, subject, &size, &bobHandle),
              DDS_RETCODE_OK)
        << "nothing of Bob's identity is held any more";

    // Without a key-revision depth no keys are renewed, so banishing the
    // ignored ones has nothing to act with.
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DomainParticipant_banish_ignored_participants(alice), DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_TRUE(log.contains("has not enabled key regeneration"));
}

// The handle records the bundled plug-ins hold alive in this process.
long liveHandleRecords() {
    // Opening a library that is already loaded yields the same instance, so the counter is the one
    // the participants use, and dlclose gives back just the reference taken here. A missing
    // library or symbol gives -1, which the ASSERT_GT on the first reading turns into a failure.
    void *library = dlopen("libqolvsecurity.so", RTLD_NOW);
    if (library == nullptr) return -1;
    auto count = reinterpret_cast<long (*)()>(dlsym(library, "ZUV_Security_PluginSuite_liveHandleCount"));
    const long live = count != nullptr ? count() : -1;
    dlclose(library);
    return live;
}

TEST_F(SecureDomain, DeletingAnAuthenticatedPeerGivesBackEveryHandleHeldForIt) {
    DDS_DomainParticipant *alice = secure(pki->alice, pki->ca, kDeletionDomain);
    ASSERT_NE(alice, nullptr);
    DDS_DataWriter *guarded = writer(alice, "GuardedData");
    ASSERT_NE(guarded, nullptr);
    // The baseline is read once Alice and her writer exist and before Bob does. The count covers
    // the whole process, so Alice must not gain entities between this reading and the last one, or
    // the two could not be compared.
    const long alone = liveHandleRecords();
    ASSERT_GT(alone, 0) << "Alice's own identity and permissions";

    DDS_DomainParticipant *bob = secure(pki->bob, pki->ca, kDeletionDomain);
    ASSERT_NE(bob, nullptr);
    ASSERT_NE(reader(bob, "GuardedData"), nullptr);
    ASSERT_TRUE(eventually([&] { return matchedReaders(guarded) == 1; }));
    EXPECT_GT(liveHandleRecords(), alone);

    participants.pop_back();
    deleteParticipant(bob);
    EXPECT_TRUE(eventually([&] { return matchedReaders(guarded) == 0; }));
    // Read once and not polled: when Alice's writer has lost its match, the records for Bob are
    // expected to be gone already.
    EXPECT_EQ(liveHandleRecords(), alone) << "every handle either side held for the pair came back";
}

TEST_F(SecureDomain, DiscoveryProtectedEndpointsShowOnlyToAuthenticatedPeers) {
    DDS_DomainParticipant *alice = secure(pki->alice, pki->ca, kProtectedViewDomain);
    DDS_DomainParticipant *outsider = plain(kProtectedViewDomain);
    ASSERT_NE(alice, nullptr);
    ASSERT_NE(outsider, nullptr);
    DDS_DataWriter *secret = writer(alice, "SecretData");
    DDS_DataWriter *open = writer(alice, "OpenData");
    ASSERT_NE(secret, nullptr);
    ASSERT_NE(writer(alice, "GuardedData"), nullptr);
    ASSERT_NE(open, nullptr);
    // Bob creates no reader in this test, so this is the one subscription Alice can be shown; the
    // check of her DCPSSubscription set below relies on that.
    ASSERT_NE(reader(outsider, "OpenData"), nullptr);
    // Bob comes once Alice's writers exist, so he learns of them when the
    // pair authenticates.
    DDS_DomainParticipant *bob = secure(pki->bob, pki->ca, kProtectedViewDomain);
    ASSERT_NE(bob, nullptr);

    // What a peer may see without authentication: access control alone does not hide
    // "GuardedData", discovery protection does hide "SecretData".
    const std::multiset<std::string> unprotected{"GuardedData", "OpenData"};
    const std::multiset<std::string> all{"GuardedData", "OpenData", "SecretData"};
    EXPECT_TRUE(eventually([&] { return shownTopics(bob, kPublications) == all; }))
        << "the authenticated peer sees every writer";
    EXPECT_TRUE(eventually([&] { return shownTopics(outsider, kPublications) == unprotected; }))
        << "the unauthenticated one sees all but the discovery-protected writer";
    // Asks the participant's list as well as the built-in reader, for the two must agree. The open
    // writer is checked beside the secret one to show that the list is not simply empty.
    EXPECT_FALSE(showsPublication(outsider, secret));
    EXPECT_TRUE(showsPublication(outsider, open));
    EXPECT_TRUE(showsPublication(bob, secret));
    EXPECT_EQ(shownTopics(alice, kSubscriptions), std::multiset<std::string>{"OpenData"})
        << "the unauthenticated peer's open reader shows to Alice";

    // Once Alice ignores Bob the pair no longer counts as authenticated:
    // what only that let him see is disposed.
    const DDS_InstanceHandle_t bobHandle = handleOf(bob);
    ASSERT_EQ(DDS_DomainParticipant_ignore_participant(alice, &bobHandle), DDS_RETCODE_OK);
    // The view that shrinks is Bob's, although Alice did the ignoring. The other two writers stay
    // because this domain shows them to unauthenticated peers too, and the secret one leaves the
    // set as its instance is no longer alive.
    EXPECT_TRUE(eventually([&] { return shownTopics(bob, kPublications) == unprotected; }));
    EXPECT_FALSE(showsPublication(bob, secret));
}

}  // namespace
