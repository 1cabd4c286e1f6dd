// Submessage (metadata) protection of a secure participant's endpoints with
// the bundled plug-ins: the cryptography plug-in learns from access
// control's own word, carried by the core from the endpoint's creation to
// its registration, whether a topic's metadata are encrypted or signed.
// A writer of a metadata-ENCRYPT topic seals its submessages so that their
// text never shows; one of a metadata-SIGN topic leaves it readable.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "clear_text.h"
#include "dds_c/dds_c.h"
#include "dds_c/dds_c_trust_plugins.h"
#include "infrastructure/endpoint_access.h"
#include "pres/ps_entities.h"
#include "secure_qos.h"
#include "test_pki.h"

namespace {

using pkitest::contains;
using pkitest::Credentials;
using pkitest::submessageOf;

// Its own domain: the program's tests run at once.
constexpr DDS_DomainId_t kMetadataDomain = 73;
// The same text is built into the submessage and then searched for in the protected bytes, so both
// uses have to share this one constant.
const std::string kMetadataText = "metadata in clear 42";

// The two named topics differ in their metadata kind alone. Both leave the data kind at NONE, so
// when the text is hidden the submessage protection did it and not payload encryption. Rules are
// matched in order and the first match wins, so the "*" rule has to stay last.
std::string metadataGovernanceText() {
    return pkitest::governanceDocument("<domains><id>" + std::to_string(kMetadataDomain) + "</id></domains>",
                                       pkitest::topicRule("EncryptedMetadata", "ENCRYPT", "NONE") +
                                           pkitest::topicRule("SignedMetadata", "SIGN", "NONE") +
                                           pkitest::topicRule("*", "NONE", "NONE"));
}

// The subject must equal the subject name in the certificate that SetUp issues for Alice; with no
// matching grant she would have no permissions here. The domain id comes from the same constant as
// the governance document's.
std::string metadataPermissionsText() {
    const std::string subject = "CN=Alice,O=Qolv Test,C=US";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dds><permissions><grant name=\"Alice\"><subject_name>" +
           subject +
           "</subject_name><validity><not_before>2020-01-01T00:00:00</not_before>"
           "<not_after>2090-01-01T00:00:00</not_after></validity><allow_rule><domains><id>" +
           std::to_string(kMetadataDomain) +
           "</id></domains><publish><topics><topic>*</topic></topics></publish>"
           "<subscribe><topics><topic>*</topic></topics></subscribe></allow_rule>"
           "<default>DENY</default></grant></permissions></dds>\n";
}

// Two plug-in suites are in play: the participant's own, which registers the writers, and a second
// one made here, whose transform is called directly with the handles of the first.
class MetadataProtection : public ::testing::Test {
protected:
    // A failed assertion here skips the test body but not TearDown, which is why the members start
    // as null and are checked there.
    void SetUp() override {
        setenv("QOLV_DISCOVERY_PEERS", "builtin.intra://", 1);
        factory = DDS_DomainParticipantFactory_get_instance();
        ASSERT_NE(factory, nullptr);
        const Credentials ca = pkitest::authority("Identity CA");
        const Credentials permissionsCa = pkitest::authority("Permissions CA");
        const Credentials alice = pkitest::issue(ca, "Alice");
        // Governance and permissions are both signed by the permissions CA, whose certificate
        // travels in the same set, while Alice's identity comes from the other CA.
        const pkitest::SecurityDocuments documents{ca.certificate,
                                                   alice.certificate,
                                                   alice.privateKey,
                                                   permissionsCa.certificate,
                                                   pkitest::signDocument(permissionsCa, metadataGovernanceText()),
                                                   pkitest::signDocument(permissionsCa, metadataPermissionsText())};
        participant = pkitest::createSecureParticipant(factory, documents, kMetadataDomain);
        ASSERT_NE(participant, nullptr);
        // Has to come before writerCrypto, which creates its topics under this type name.
        ASSERT_EQ(DDS_StringTypeSupport_register_type(participant, DDS_StringTYPENAME), DDS_RETCODE_OK);
        // The plug-in set the participant loaded, opened again for its
        // operations.
        library = dlopen("libqolvsecurity.so", RTLD_NOW);
        ASSERT_NE(library, nullptr) << dlerror();
        auto create =
            reinterpret_cast<DDS_TrustPluginSuite_CreateFunction>(dlsym(library, "ZUV_Security_PluginSuite_create"));
        ASSERT_NE(create, nullptr);
        create(&suite, nullptr);
        ASSERT_NE(suite, nullptr);
    }
    // The suite goes before the library is closed, because its delete function is code inside that
    // library. The factory is finalized last, once its participant is gone.
    void TearDown() override {
        if (suite != nullptr) {
            EXPECT_TRUE(suite->delete_function(suite));
        }
        if (library != nullptr) dlclose(library);
        if (participant != nullptr) {
            EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(participant), DDS_RETCODE_OK);
            EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, participant), DDS_RETCODE_OK);
        }
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
    }

    // The crypto handle the core registered a new writer of the topic with.
    DDS_TrustHandle writerCrypto(const char *topicName) {
        DDS_Topic *topic = DDS_DomainParticipant_create_topic(participant, topicName, DDS_StringTYPENAME,
                                                              &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        if (topic == nullptr) return nullptr;
        DDS_DataWriter *w = DDS_DomainParticipant_create_datawriter(participant, topic, &DDS_DATAWRITER_QOS_DEFAULT,
                                                                    nullptr, DDS_STATUS_MASK_NONE);
        if (w == nullptr) return nullptr;
        // The handle is read from the core's own endpoint record and stays owned by the writer,
        // which lives until TearDown deletes the participant's entities.
        return static_cast<zuv::pres::PsEndpoint *>(DDS_DataWriter_get_presentation_writerI(w))->crypto;
    }

    // The writer's submessage of the text as the plug-in protects it.
    std::vector<unsigned char> sealed(DDS_TrustHandle writer) {
        const std::vector<unsigned char> in = submessageOf(kMetadataText);
        // Protection makes the submessage longer, so the output gets 200 bytes of headroom over
        // the input.
        std::vector<unsigned char> out(in.size() + 200);
        // The length goes in as the room available and comes back as the bytes written, which the
        // resize below relies on.
        REDABuffer o{int32_t(out.size()), reinterpret_cast<char *>(out.data())};
        const REDABuffer i{int32_t(in.size()), reinterpret_cast<char *>(const_cast<unsigned char *>(in.data()))};
        DDS_TrustInterceptorPlugin *crypto = &suite->interceptor;
        DDS_TrustPluginException ex{};
        const bool ok =
            crypto->transform_outgoing_datawriter_submessage(crypto, &o, &i, 0, writer, nullptr, nullptr, &ex);
        EXPECT_TRUE(ok) << (ex.message != nullptr ? ex.message : "");
        // A failed transform yields an empty vector, which then stops the test at its size check.
        out.resize(ok ? size_t(o.length) : 0);
        return out;
    }

    DDS_DomainParticipantFactory *factory = nullptr;
    DDS_DomainParticipant *participant = nullptr;
    void *library = nullptr;
    DDS_TrustPluginSuite *suite = nullptr;
};

TEST_F(MetadataProtection, AnEncryptTopicsSubmessagesHideTheirTextWhileASignTopicsShowIt) {
    const struct {
        const char *topic;
        bool encrypted;
    } cases[] = {{"EncryptedMetadata", true}, {"SignedMetadata", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.topic);
        const DDS_TrustHandle writer = writerCrypto(c.topic);
        ASSERT_NE(writer, nullptr);
        const std::vector<unsigned char> wire = sealed(writer);
        // The prefix takes 24 bytes, a 4-byte submessage header and a 20-byte crypto header, so
        // more than 24 means something follows it. This also keeps the indexing below in range.
        ASSERT_GT(wire.size(), 24u);
        EXPECT_EQ(wire[0], 0x31) << "SEC_PREFIX";
        // Bytes 4 to 7 hold the transformation kind, and its last byte tells the kinds apart.
        EXPECT_EQ(wire[7], c.encrypted ? 4 : 3) << "AES-256 GCM, or GMAC";
        // GMAC only authenticates, so the signed topic's text must still be found, while the
        // encrypted topic's must not.
        EXPECT_EQ(contains(wire, kMetadataText), !c.encrypted);
    }
}

}  // namespace
