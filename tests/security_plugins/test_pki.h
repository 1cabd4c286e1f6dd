// Certificates, keys and signed documents made when the tests run: two
// certificate authorities and identities issued by them, nothing stored.
#ifndef TESTS_SECURITY_PLUGINS_TEST_PKI_H
#define TESTS_SECURITY_PLUGINS_TEST_PKI_H

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pkitest {

enum class KeyKind { ecP256, rsa2048 };

// A key pair and its certificate in PEM.
struct Credentials {
    std::string certificate;
    std::string privateKey;
    std::string subject;
    // Opaque OpenSSL objects, for issuing and signing.
    std::shared_ptr<void> key;
    std::shared_ptr<void> x509;
};

struct IssueOptions {
    KeyKind kind = KeyKind::ecP256;
    // Validity relative to now, in days.
    long fromDays = -1;
    long toDays = 365;
    // Encrypts the private key's PEM when not empty.
    std::string password;
};

// A self-signed certificate authority.
Credentials authority(const std::string &commonName);
// A certificate for subject "C=US, O=Qolv Test, CN=<commonName>" issued by ca.
Credentials issue(const Credentials &ca, const std::string &commonName, const IssueOptions &options = {});
// A certificate whose subject has these attributes, in this order (the
// most specific last: {{"O", "Example Test"}, {"CN", "Bob"}} reads
// "CN=Bob,O=Example Test").
using Subject = std::vector<std::pair<std::string, std::string>>;
Credentials issue(const Credentials &ca, const Subject &subject, const IssueOptions &options = {});
// A PEM certificate revocation list naming ca as its issuer and revoking
// the certificates of revoked, signed with ca's key or, when given,
// signer's (a list the CA never signed).
std::string revocationList(const Credentials &ca, const std::vector<const Credentials *> &revoked,
                           const Credentials *signer = nullptr);
// The document S/MIME-signed by signer, as a detached text signature.
std::string signDocument(const Credentials &signer, const std::string &document);

// A governance document of one domain rule (domains: its <domains>
// element) that refuses unauthenticated participants, checks joins and
// protects no discovery, liveliness or message, with these topic rules in
// order.
std::string governanceDocument(const std::string &domains, const std::string &topicRules);
// A topic rule without discovery or liveliness protection, read or write
// access control (rule "false") or with both (rule "true"), protecting
// metadata and data as named ("NONE", "SIGN", "ENCRYPT").
std::string topicRule(const std::string &expression, const char *metadataProtection, const char *dataProtection,
                      const char *accessControl = "false");

}  // namespace pkitest

#endif
