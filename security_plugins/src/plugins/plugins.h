// What the three plug-ins of the bundled security set share: the handles
// they give out, the documents access control reads, and small helpers
// for reading configuration and reporting refusals.
#ifndef QOLVSECURITY_PLUGINS_H
#define QOLVSECURITY_PLUGINS_H

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "dds_c/dds_c_domain_participant_qos.h"
#include "dds_c/dds_c_trust_plugins.h"

namespace qolvsecurity {

// A validated local identity: the certificate, its private key and its
// subject as a distinguished name.
struct Identity {
    X509 *certificate = nullptr;
    EVP_PKEY *key = nullptr;
    X509_NAME *subject = nullptr;
};

enum class ProtectionKind { none, sign, encrypt };

// One topic_rule of the governance document.
struct TopicRule {
    std::string expression;
    bool discoveryProtected = false;
    bool livelinessProtected = false;
    bool readControlled = false;
    bool writeControlled = false;
    ProtectionKind metadata = ProtectionKind::none;
    ProtectionKind data = ProtectionKind::none;
};

// Domain ids as the documents list them: single ids and closed ranges.
struct DomainSet {
    std::vector<std::pair<long, long>> ranges;
    bool contains(long id) const;
};

// The domain_rule that covers the participant's domain.
struct DomainRule {
    DomainSet domains;
    bool allowUnauthenticated = false;
    bool joinControlled = false;
    ProtectionKind discovery = ProtectionKind::none;
    ProtectionKind liveliness = ProtectionKind::none;
    ProtectionKind rtps = ProtectionKind::none;
    std::vector<TopicRule> topics;
};

// What one allow_rule or deny_rule covers for one direction.
struct Criteria {
    std::vector<std::string> topics;
    std::vector<std::string> partitions;
};

struct PermissionRule {
    bool allow = true;
    DomainSet domains;
    std::vector<Criteria> publish;
    std::vector<Criteria> subscribe;
};

struct Grant {
    std::string subjectName;
    std::time_t notBefore = 0;
    std::time_t notAfter = 0;
    std::vector<PermissionRule> rules;
    bool defaultAllow = false;
};

// A validated local permissions handle.
struct Permissions {
    const Identity *identity = nullptr;
    long domainId = 0;
    DomainRule domain;
    Grant grant;
    std::string permissionsDocument;
};

// The text of a document property: "file:" + path or "data:," + text.
// Empty with *error set when missing or unreadable.
std::optional<std::string> documentOf(const DDS_DomainParticipantQos *qos, const char *name, std::string *error);
// A property's plain value, or null.
const char *propertyOf(const DDS_DomainParticipantQos *qos, const char *name);

// Fills ex (when given) with a security refusal and returns false.
bool refuse(DDS_TrustPluginException *ex, const char *message);

// PEM helpers; null on failure.
X509 *certificateOf(const std::string &pem);
EVP_PKEY *privateKeyOf(const std::string &pem, const char *password);

// The content of an S/MIME document signed by ca, verified before anything
// reads it; empty when the signature does not hold.
std::optional<std::string> verifiedContent(const std::string &smime, X509 *ca);

// Parse a verified governance or permissions document; false on a
// malformed one.  The domain rule is the first covering domainId.
bool parseGovernance(const std::string &xml, long domainId, DomainRule *rule, std::string *error);
bool parseGrant(const std::string &xml, const X509_NAME *subject, Grant *grant, std::string *error);

// Whether a pattern with '*' and '?' matches a name.
bool globMatches(const std::string &pattern, const char *name);
// Whether a distinguished name in text equals a certificate's subject,
// attribute by attribute in any order.
bool sameDistinguishedName(const std::string &text, const X509_NAME *subject);

void fillAuthentication(DDS_TrustAuthenticationPlugin *table);
void fillAccessControl(DDS_TrustAccessControlPlugin *table);
void fillCryptography(DDS_TrustInterceptorPlugin *table);
void fillLogging(DDS_TrustLoggingPlugin *table);

}  // namespace qolvsecurity

#endif
