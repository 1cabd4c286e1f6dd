// The patterns of the access documents as a participant meets them: a
// grant's topic pattern decides which topics the participant may create,
// a pattern the documents cannot mean refuses the document by name, and a
// pattern of many stars costs no more than its length times the name's.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "dds_c/dds_c.h"
#include "secure_qos.h"
#include "test_pki.h"
#include "test_support.h"

namespace {

using pkitest::Credentials;

// Members are made in the order they are declared, so ca must stand before alice, whose
// certificate it issues. The permissions authority is a separate one: it signs the two access
// documents, not identities.
struct PatternPki {
    Credentials ca = pkitest::authority("Identity CA");
    Credentials permissionsCa = pkitest::authority("Permissions CA");
    Credentials alice = pkitest::issue(ca, "Alice");
};

// Every topic of domain 0 is access controlled, so that creating one asks
// the grant.
std::string governanceText(const std::string &topicExpression = "*") {
    return pkitest::governanceDocument("<domains><id>0</id></domains>",
                                       pkitest::topicRule(topicExpression, "NONE", "NONE", "true"));
}

// Alice may publish the topics the pattern covers, and nothing else.
std::string permissionsText(const std::string &topicPattern, const std::string &partitionPattern = "") {
    // Without a pattern the partitions element is left out, not written empty. Patterns enter the
    // XML unescaped, so they must hold no "<" or "&".
    const std::string partitions =
        partitionPattern.empty() ? "" : "<partitions><partition>" + partitionPattern + "</partition></partitions>";
    // The subject has to be the one Alice's certificate names for the grant to be hers. The DENY
    // default is what turns a topic outside the pattern into a refusal.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dds><permissions><grant name=\"Alice\">"
           "<subject_name>CN=Alice,O=Qolv Test,C=US</subject_name>"
           "<validity><not_before>2020-01-01T00:00:00</not_before><not_after>2090-01-01T00:00:00</not_after>"
           "</validity><allow_rule><domains><id>0</id></domains><publish><topics><topic>" +
           topicPattern + "</topic></topics>" + partitions +
           "</publish></allow_rule><default>DENY</default></grant></permissions></dds>\n";
}

// The keys and certificates are made once for the suite, while create() signs fresh documents for
// each case. At most one participant lives at a time.
class AccessPatterns : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Set before SetUp first asks for the factory, and with 1 as last argument, so it replaces
        // a value already in the environment.
        setenv("QOLV_DISCOVERY_PEERS", "builtin.intra://", 1);
        pki = new PatternPki;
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
    }

    // Replaces the participant of the case before. Null means that the participant was refused,
    // which is what the malformed documents are expected to give; mayCreateTopic uses the
    // participant kept here.
    DDS_DomainParticipant *create(const std::string &governance, const std::string &permissions) {
        deleteParticipant();
        // Filled by position: identity authority, Alice's certificate and key, permissions
        // authority, governance, permissions. Both documents are signed by the same permissions
        // authority.
        const pkitest::SecurityDocuments documents{pki->ca.certificate,
                                                   pki->alice.certificate,
                                                   pki->alice.privateKey,
                                                   pki->permissionsCa.certificate,
                                                   pkitest::signDocument(pki->permissionsCa, governance),
                                                   pkitest::signDocument(pki->permissionsCa, permissions)};
        participant = pkitest::createSecureParticipant(factory, documents, 0);
        if (participant != nullptr) {
            EXPECT_EQ(DDS_StringTypeSupport_register_type(participant, DDS_StringTYPENAME), DDS_RETCODE_OK);
        }
        return participant;
    }
    // Deletes the topic again at once, so each name is judged by itself. The caller must have made
    // a participant first.
    bool mayCreateTopic(const std::string &name) {
        DDS_Topic *topic = DDS_DomainParticipant_create_topic(participant, name.c_str(), DDS_StringTYPENAME,
                                                              &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        if (topic == nullptr) return false;
        EXPECT_EQ(DDS_DomainParticipant_delete_topic(participant, topic), DDS_RETCODE_OK);
        return true;
    }
    void deleteParticipant() {
        if (participant == nullptr) return;
        EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(participant), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, participant), DDS_RETCODE_OK);
        participant = nullptr;
    }

    static PatternPki *pki;
    DDS_DomainParticipantFactory *factory = nullptr;
    DDS_DomainParticipant *participant = nullptr;
};

PatternPki *AccessPatterns::pki = nullptr;

// Fourteen stars between the letters, and a name of many letters without
// the last one: a search that tries every way to spread the name over
// the stars never ends.
std::string manyStars(char last) {
    std::string pattern;
    // Thirteen turns add "*a" and the return adds one more star and the last letter: fourteen
    // stars, 28 characters. Against 64 letters a, a matcher that backtracks would try the ways to
    // pick 13 places out of 64.
    for (int i = 0; i < 13; ++i) pattern += "*a";
    return pattern + "*" + last;
}

TEST_F(AccessPatterns, AGrantsTopicPatternCoversTheNamesItMatchesWhole) {
    struct Case {
        std::string pattern;
        std::vector<std::string> covered;
        std::vector<std::string> notCovered;
    };
    const std::string letters(64, 'a');
    // Names must match from end to end and in case: "Square" covers neither "Squares" nor
    // "square". A "?" or a bracket class takes exactly one character, so "S?uare" refuses both
    // "Suare" and "Sqquare", and "Shape[0-9]" refuses "Shape10". In "A\\*" the C++ literal holds
    // one backslash, which makes the star an ordinary character.
    const Case cases[] = {
        {"Square", {"Square"}, {"Squares", "square", "Squar"}},
        {"Sq*", {"Sq", "Square", "Sq*"}, {"Circle", "sQuare"}},
        {"*re", {"Square", "re"}, {"Squares"}},
        {"S*u*e", {"Square", "Sue"}, {"Squares"}},
        {"S?uare", {"Square", "Sxuare"}, {"Suare", "Sqquare"}},
        {"[ST]quare", {"Square", "Tquare"}, {"Rquare", "STquare"}},
        {"[!S]quare", {"Tquare", "Rquare"}, {"Square"}},
        {"Shape[0-9]", {"Shape0", "Shape7"}, {"ShapeA", "Shape10"}},
        {"A\\*", {"A*"}, {"AB"}},
        {manyStars('b'), {letters + "b"}, {letters, letters + "c"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern);
        ASSERT_NE(create(governanceText(), permissionsText(c.pattern)), nullptr);
        for (const std::string &name : c.covered) EXPECT_TRUE(mayCreateTopic(name)) << name;
        for (const std::string &name : c.notCovered) EXPECT_FALSE(mayCreateTopic(name)) << name;
    }
}

TEST_F(AccessPatterns, AGovernanceRuleOfManyStarsIsMatchedAtOnce) {
    // The rule covers no name: creating the topic finds no rule for it.
    ASSERT_NE(create(governanceText(manyStars('b')), permissionsText("*")), nullptr);
    EXPECT_TRUE(mayCreateTopic(std::string(64, 'a')));
}

TEST_F(AccessPatterns, APatternThatCannotBeReadRefusesItsDocumentByName) {
    struct Case {
        const char *what;
        std::string governance;
        std::string permissions;
        const char *message;
    };
    const Case cases[] = {
        {"an unclosed class in the governance", governanceText("Shape[0-9"), permissionsText("*"),
         "governance document malformed: topic_expression \"Shape[0-9\" is not a readable pattern"},
        {"a trailing backslash in a grant's topic", governanceText(), permissionsText("Shape\\"),
         "permissions document malformed: topic \"Shape\\\" is not a readable pattern"},
        {"an unclosed class in a grant's partition", governanceText(), permissionsText("*", "[AB"),
         "permissions document malformed: partition \"[AB\" is not a readable pattern"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Opened before create(), so it catches what is logged while the participant is refused.
        // The expected text names the document, the element and the pattern.
        qolvtest::LogCapture log;
        EXPECT_EQ(create(c.governance, c.permissions), nullptr);
        EXPECT_TRUE(log.contains(c.message));
    }
}

}  // namespace
