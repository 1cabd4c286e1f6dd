// A publisher's QoS profiles: its default library and profile (else the
// participant's), its default writer QoS taken from a profile, its own QoS
// set from a profile, and writers created with a profile's QoS.
#include <cstdint>

#include "dds_c/dds_c_datawriter.h"
#include "dds_c/dds_c_domain_profiles.h"
#include "dds_c/dds_c_string.h"
#include "dds_c/dds_c_publisher.h"
#include "infrastructure/participant_access.h"
#include "domain/group_profiles.h"
#include "publication/publisher_impl.h"
#include "runtime/log_private.h"
#include "topic/topic_impl.h"

// Resolves the names of a publisher's default QoS library and profile, and uses profiles to set
// QoS or create writers. The getters prefer a name held by the publisher and otherwise ask its
// participant. The setters and the profile-based operations are thin calls into shared templates,
// and PublisherProfiles tells those which fields, types and functions belong to a publisher. That
// struct lists the getters too, so the same fallback is open to the templates.
#define SUBMODULE DDS_SUBMODULE_MASK_PUBLICATION

namespace {

// The publisher's name when set, else the participant's.
const char *defaultName(DDS_Publisher *self, char *DDS_PublisherImpl::*own,
                        const char *(*participantName)(DDS_DomainParticipant *), const char *method) {
    // Takes the field as a pointer to member and the participant's getter as a function, so one
    // body serves library, profile and profile library. The result is null for a null self or a
    // missing participant, and also when the participant's getter returns null.
    if (qolv::group_profiles::badParameter(SUBMODULE, self, "self", method)) return nullptr;
    // Hands out the publisher's own pointer, not a copy, so the caller must not free it.
    if (self->*own != nullptr) return self->*own;
    auto *participant = reinterpret_cast<DDS_DomainParticipant *>(self->as_entity.participant);
    if (participant == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "participant");
        return nullptr;
    }
    return participantName(participant);
}

// Traits for the group_profiles templates. It holds only types and static constants; the values
// themselves live in the publisher passed to each call.
struct PublisherProfiles {
    using Group = DDS_Publisher;
    using Qos = qolv::ScopedQos<DDS_PublisherQos, DDS_PublisherQos_initialize, DDS_PublisherQos_finalize>;
    using EndpointQos = qolv::ScopedQos<DDS_DataWriterQos, DDS_DataWriterQos_initialize, DDS_DataWriterQos_finalize>;
    using Endpoint = DDS_DataWriter;
    using EndpointListener = DDS_DataWriterListener;
    using Topic = DDS_Topic;
    static constexpr uint32_t kSubmodule = SUBMODULE;
    static constexpr const char *kTag = "Pu";
    static constexpr const char *kEndpointTag = "DW";
    static constexpr const char *kEndpointWord = "data writer";
    static constexpr bool kActivityOnDefaults = false;
    // These are pointers to members: applied to a publisher, they pick out the field to use. The
    // profile for the default writer QoS has fields separate from the publisher's own default
    // library and profile.
    static constexpr char *DDS_PublisherImpl::*kDefaultLibrary = &DDS_PublisherImpl::default_library;
    static constexpr char *DDS_PublisherImpl::*kDefaultProfile = &DDS_PublisherImpl::default_profile;
    static constexpr char *DDS_PublisherImpl::*kDefaultProfileLibrary = &DDS_PublisherImpl::default_profile_library;
    static constexpr char *DDS_PublisherImpl::*kEndpointQosLibrary = &DDS_PublisherImpl::default_datawriter_qos_library;
    static constexpr char *DDS_PublisherImpl::*kEndpointQosProfile = &DDS_PublisherImpl::default_datawriter_qos_profile;
    static constexpr DDS_Boolean DDS_PublisherImpl::*kEndpointQosFromProfile =
        &DDS_PublisherImpl::default_datawriter_qos_from_profile;
    // These are the public getters rather than the raw fields, so a name taken through them
    // includes the participant's fallback.
    static constexpr auto defaultLibrary = DDS_Publisher_get_default_library;
    static constexpr auto defaultProfile = DDS_Publisher_get_default_profile;
    static constexpr auto defaultProfileLibrary = DDS_Publisher_get_default_profile_library;
    static constexpr auto topicName = DDS_Topic_get_nameI;
    static constexpr auto qosOf = DDS_QosProvider_publisher_qos_of_objectI;
    static constexpr auto endpointQosOf = DDS_QosProvider_datawriter_qos_of_objectI;
    // Being the public set_qos, it puts a QoS taken from a profile through the same
    // immutable-policy and consistency checks as one given directly.
    static constexpr auto setQos = DDS_Publisher_set_qos;
    static constexpr auto createEndpoint = DDS_Publisher_create_datawriter;
};

namespace ops = qolv::group_profiles;

}  // namespace

extern "C" {

// ---- Default library and profile ---------------------------------------------------------

const char *DDS_Publisher_get_default_profile(DDS_Publisher *self) {
    return defaultName(self, &DDS_PublisherImpl::default_profile, DDS_DomainParticipant_get_default_profile,
                       "DDS_Publisher_get_default_profile");
}

// When the publisher has its own profile, its library is returned even if null, rather than the
// participant's library, which need not contain that profile. A null self or an unset profile goes
// on to defaultName, which handles both.
const char *DDS_Publisher_get_default_profile_library(DDS_Publisher *self) {
    // The profile library goes with the profile it was set with.
    if (self != nullptr && self->default_profile != nullptr) return self->default_profile_library;
    return defaultName(self, &DDS_PublisherImpl::default_profile_library,
                       DDS_DomainParticipant_get_default_profile_library, "DDS_Publisher_get_default_profile_library");
}

const char *DDS_Publisher_get_default_library(DDS_Publisher *self) {
    // Looks at default_library alone; default_profile_library is a separate field with its own
    // getter.
    return defaultName(self, &DDS_PublisherImpl::default_library, DDS_DomainParticipant_get_default_library,
                       "DDS_Publisher_get_default_library");
}

DDS_ReturnCode_t DDS_Publisher_set_default_library(DDS_Publisher *self, const char *library_name) {
    return ops::setDefaultLibrary<PublisherProfiles>(self, library_name, "DDS_Publisher_set_default_library");
}

DDS_ReturnCode_t DDS_Publisher_set_default_profile(DDS_Publisher *self, const char *library_name,
                                                   const char *profile_name) {
    return ops::setDefaultProfile<PublisherProfiles>(self, library_name, profile_name,
                                                     "DDS_Publisher_set_default_profile");
}

// ---- QoS from profiles -------------------------------------------------------------------

DDS_ReturnCode_t DDS_Publisher_set_default_datawriter_qos_with_profile(DDS_Publisher *self, const char *library_name,
                                                                       const char *profile_name) {
    // Concerns the default QoS for writers; the publisher's own QoS is changed by
    // DDS_Publisher_set_qos_with_profile.
    return ops::setDefaultEndpointQosWithProfile<PublisherProfiles>(
        self, library_name, profile_name, "DDS_Publisher_set_default_datawriter_qos_with_profile");
}

DDS_ReturnCode_t DDS_Publisher_set_qos_with_profile(DDS_Publisher *self, const char *library_name,
                                                    const char *profile_name) {
    return ops::setQosWithProfile<PublisherProfiles>(self, library_name, profile_name,
                                                     "DDS_Publisher_set_qos_with_profile");
}

DDS_DataWriter *DDS_Publisher_create_datawriter_with_profile(DDS_Publisher *self, DDS_Topic *topic,
                                                             const char *library_name, const char *profile_name,
                                                             const struct DDS_DataWriterListener *listener,
                                                             DDS_StatusMask mask) {
    // The traits name DDS_Publisher_create_datawriter as createEndpoint, so the template has the
    // ordinary creation function at hand.
    return ops::createEndpointWithProfile<PublisherProfiles>(self, topic, library_name, profile_name, listener, mask,
                                                             "DDS_Publisher_create_datawriter_with_profile");
}

}  // extern "C"
