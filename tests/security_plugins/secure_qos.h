// The participant QoS of a secure participant: the built-in security
// profile with an identity, its CAs and the signed access documents given
// inline, for tests that make whole participants with the bundled plug-ins.
#ifndef TESTS_SECURITY_PLUGINS_SECURE_QOS_H
#define TESTS_SECURITY_PLUGINS_SECURE_QOS_H

#include <string>
#include <utility>
#include <vector>

#include "dds_c/dds_c.h"

namespace pkitest {

// What one participant is configured with.
struct SecurityDocuments {
    std::string identityCa;
    std::string certificate;
    std::string privateKey;
    std::string permissionsCa;
    std::string governance;
    std::string permissions;
};

// Fills qos with the security profile and the documents; false when the
// profile cannot be read.
bool secureParticipantQos(DDS_DomainParticipantFactory *factory, const SecurityDocuments &documents,
                          DDS_DomainParticipantQos *qos);

// A participant of the domain configured with the documents and the
// further properties (name, value); null when it cannot be made.
DDS_DomainParticipant *createSecureParticipant(DDS_DomainParticipantFactory *factory,
                                               const SecurityDocuments &documents, DDS_DomainId_t domain,
                                               const std::vector<std::pair<std::string, std::string>> &properties = {});

}  // namespace pkitest

#endif
