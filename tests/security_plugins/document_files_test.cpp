// Security documents named by file: only a regular file within the size
// limit is read; a device, a pipe, a folder, a missing or an oversized
// file refuses the participant with a message that names the property,
// the file and what was wrong, and never blocks or aborts the caller.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dds_c/dds_c.h"
#include "secure_qos.h"
#include "test_pki.h"
#include "test_support.h"

namespace {

using pkitest::Credentials;

// Members are initialised in the order they are declared, so both authorities have to stay above
// the certificate and the signed documents made from them.
struct FilesPki {
    Credentials ca = pkitest::authority("Identity CA");
    Credentials permissionsCa = pkitest::authority("Permissions CA");
    Credentials alice = pkitest::issue(ca, "Alice");
    std::string governance = pkitest::signDocument(
        permissionsCa,
        pkitest::governanceDocument("<domains><id>0</id></domains>", pkitest::topicRule("*", "NONE", "NONE")));
    std::string permissions = pkitest::signDocument(
        permissionsCa,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dds><permissions><grant name=\"Alice\">"
        "<subject_name>CN=Alice,O=Qolv Test,C=US</subject_name>"
        "<validity><not_before>2020-01-01T00:00:00</not_before><not_after>2090-01-01T00:00:00</not_after>"
        "</validity><allow_rule><domains><id>0</id></domains><publish><topics><topic>*</topic></topics>"
        "</publish></allow_rule><default>DENY</default></grant></permissions></dds>\n");
};

class SecurityDocumentFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Set before the suite's first participant exists; the last argument replaces a value
        // already in the environment.
        setenv("QOLV_DISCOVERY_PEERS", "builtin.intra://", 1);
        pki = new FilesPki;
    }
    static void TearDownTestSuite() {
        delete pki;
        pki = nullptr;
    }
    void SetUp() override {
        factory = DDS_DomainParticipantFactory_get_instance();
        ASSERT_NE(factory, nullptr);
        // mkdtemp writes the chosen name over the X characters, so the pattern has to be a
        // writable array, and the path is copied from it only after the call.
        char pattern[] = "/tmp/qolv-documents-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        // The pointer stays null in a test whose creations were refused. A participant that was
        // created is deleted before the factory is finalized.
        if (participant != nullptr) {
            EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, participant), DDS_RETCODE_OK);
        }
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
        std::filesystem::remove_all(folder);
    }

    // Alice's participant with one document property replaced.
    DDS_DomainParticipant *createWith(const char *property, const std::string &value) {
        const pkitest::SecurityDocuments documents{pki->ca.certificate,   pki->alice.certificate,
                                                   pki->alice.privateKey, pki->permissionsCa.certificate,
                                                   pki->governance,       pki->permissions};
        DDS_DomainParticipantQos qos;
        EXPECT_EQ(DDS_DomainParticipantQos_initialize(&qos), DDS_RETCODE_OK);
        EXPECT_TRUE(pkitest::secureParticipantQos(factory, documents, &qos));
        // This has to follow secureParticipantQos, which puts the working documents in place. With
        // the other properties left valid, a refusal can be put down to the one replaced here.
        EXPECT_EQ(
            DDS_PropertyQosPolicyHelper_assert_property(&qos.property, property, value.c_str(), DDS_BOOLEAN_FALSE),
            DDS_RETCODE_OK);
        // The result is kept in the fixture for TearDown to delete. A second successful call in
        // one test would overwrite the pointer and leave the first participant undeleted.
        participant = DDS_DomainParticipantFactory_create_participant(factory, 0, &qos, nullptr, DDS_STATUS_MASK_NONE);
        DDS_DomainParticipantQos_finalize(&qos);
        return participant;
    }
    std::string file(const std::string &name, const std::string &text) {
        const std::string path = folder + "/" + name;
        // The stream is a temporary, destroyed at the end of this statement, so the text is
        // flushed and the file closed before the path is handed out.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    static FilesPki *pki;
    DDS_DomainParticipantFactory *factory = nullptr;
    DDS_DomainParticipant *participant = nullptr;
    std::string folder;
};

FilesPki *SecurityDocumentFiles::pki = nullptr;

TEST_F(SecurityDocumentFiles, ARegularFileWithinTheLimitIsRead) {
    // The same certificate text as in the working set, but read through a file. It shows that the
    // file form itself is accepted, which gives the refusals in the next test their meaning.
    EXPECT_NE(createWith("dds.sec.auth.identity_certificate", "file:" + file("alice.pem", pki->alice.certificate)),
              nullptr);
}

TEST_F(SecurityDocumentFiles, WhatIsNoReadableRegularFileWithinTheLimitIsRefusedByName) {
    const std::string pipe = folder + "/pipe";
    // Nothing ever writes to this pipe, so a reader opening it in the ordinary blocking way would
    // wait forever and hang the test instead of failing it.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // One octet over the limit: a comment line after the signed text.
    const std::string oversized = pki->permissions + std::string(1024 * 1024 + 1 - pki->permissions.size(), '\n');
    struct Case {
        const char *property;
        std::string path;
        const char *refusal;
    };
    // /dev/zero never ends and the pipe never begins, so both have to be refused by kind and not
    // by reading. The oversized text is padded with newlines to 1024 * 1024 + 1 = 1048577 octets,
    // against a limit of 1048576.
    const Case cases[] = {
        {"dds.sec.auth.identity_certificate", "/dev/zero", "is not a regular file"},
        {"dds.sec.auth.identity_ca", pipe, "is not a regular file"},
        {"dds.sec.access.governance", pipe, "is not a regular file"},
        {"dds.sec.auth.private_key", folder, "is not a regular file"},
        {"dds.sec.access.permissions", file("permissions.p7s", oversized),
         "is larger than the limit of 1048576 octets"},
        {"dds.sec.access.permissions_ca", folder + "/missing.pem", "cannot be opened: No such file or directory"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.property);
        // Declared inside the loop, the capture lives for a single case.
        qolvtest::LogCapture log;
        EXPECT_EQ(createWith(c.property, "file:" + c.path), nullptr);
        // The path appears without its "file:" prefix. For the private key case the text is: the
        // document of property "dds.sec.auth.private_key" (file "<folder>") is not a regular file.
        const std::string message =
            std::string("the document of property \"") + c.property + "\" (file \"" + c.path + "\") " + c.refusal;
        EXPECT_TRUE(log.contains(message)) << message;
    }
}

}  // namespace
