// Builds a secure participant's QoS from documents held in memory, so the
// tests that make participants share one way of configuring them.
#include "secure_qos.h"

#include <utility>
#include <vector>

namespace pkitest {

// Loads the security profile into qos first and then lays the six documents over it as properties.
// createSecureParticipant adds its further properties afterwards. The caller must pass an
// initialized qos and finalize it even on false, since a refused property leaves it partly filled.
bool secureParticipantQos(DDS_DomainParticipantFactory *factory, const SecurityDocuments &documents,
                          DDS_DomainParticipantQos *qos) {
    if (DDS_DomainParticipantFactory_get_participant_qos_from_profile(factory, qos, "BuiltinQosLib",
                                                                      "Generic.Security") != DDS_RETCODE_OK) {
        return false;
    }
    const std::vector<std::pair<const char *, const std::string *>> properties = {
        {"dds.sec.auth.identity_ca", &documents.identityCa},
        {"dds.sec.auth.identity_certificate", &documents.certificate},
        {"dds.sec.auth.private_key", &documents.privateKey},
        {"dds.sec.access.permissions_ca", &documents.permissionsCa},
        {"dds.sec.access.governance", &documents.governance},
        {"dds.sec.access.permissions", &documents.permissions},
    };
    for (const auto &[name, text] : properties) {
        // The prefix marks the value as the document's own text instead of a file name: a text of
        // "abc" becomes "data:,abc".
        const std::string value = "data:," + *text;
        // Asserting replaces a value the profile may already hold under this name. The false flag
        // keeps the property, private key included, out of discovery traffic.
        if (DDS_PropertyQosPolicyHelper_assert_property(&qos->property, name, value.c_str(), DDS_BOOLEAN_FALSE) !=
            DDS_RETCODE_OK) {
            return false;
        }
    }
    // The limit covers the names and values of all properties together, so inline documents, and
    // those the caller adds later, count at full length.
    qos->resource_limits.participant_property_string_max_length = 32768;
    return true;
}

DDS_DomainParticipant *createSecureParticipant(DDS_DomainParticipantFactory *factory,
                                               const SecurityDocuments &documents, DDS_DomainId_t domain,
                                               const std::vector<std::pair<std::string, std::string>> &properties) {
    DDS_DomainParticipantQos qos;
    if (DDS_DomainParticipantQos_initialize(&qos) != DDS_RETCODE_OK) return nullptr;
    bool configured = secureParticipantQos(factory, documents, &qos);
    for (const auto &[name, value] : properties) {
        // Adding, unlike asserting, fails on a name already present, so a second
        // "dds.sec.access.governance" here gives a null participant. After one failure the
        // remaining properties are skipped.
        configured = configured && DDS_PropertyQosPolicyHelper_add_property(&qos.property, name.c_str(), value.c_str(),
                                                                            DDS_BOOLEAN_FALSE) == DDS_RETCODE_OK;
    }
    DDS_DomainParticipant *p = configured ? DDS_DomainParticipantFactory_create_participant(
                                                factory, domain, &qos, nullptr, DDS_STATUS_MASK_NONE)
                                          : nullptr;
    // Reached whether or not a participant was made, so the strings held by qos are released on
    // both paths.
    DDS_DomainParticipantQos_finalize(&qos);
    return p;
}

}  // namespace pkitest
