// A subscriber's QoS profiles: its default library and profile (else the
// participant's), its default reader QoS taken from a profile, its own QoS
// set from a profile, and readers created with a profile's QoS.
#include <cstdint>

#include "dds_c/dds_c_datareader.h"
#include "dds_c/dds_c_domain_profiles.h"
#include "dds_c/dds_c_string.h"
#include "dds_c/dds_c_subscriber.h"
#include "infrastructure/participant_access.h"
#include "domain/group_profiles.h"
#include "subscription/subscriber_impl.h"
#include "runtime/log_private.h"
#include "dds_c/dds_c_topic.h"

namespace {

// Binds the operations in qolv::group_profiles to subscribers and data readers, and exports them
// as C functions. The struct holds no instance data: it is a compile-time table of types, tags,
// member pointers and functions, given as the template argument to each ops call below. Every
// exported function passes its arguments on unchanged, adds its own name as a string and returns
// the template's result as it comes. Nothing is checked or logged here, so a difference particular
// to subscribers belongs in the table and not in the wrappers.
struct SubscriberProfiles {
    using Group = DDS_Subscriber;
    using Qos = qolv::ScopedQos<DDS_SubscriberQos, DDS_SubscriberQos_initialize, DDS_SubscriberQos_finalize>;
    using EndpointQos = qolv::ScopedQos<DDS_DataReaderQos, DDS_DataReaderQos_initialize, DDS_DataReaderQos_finalize>;
    using Endpoint = DDS_DataReader;
    using EndpointListener = DDS_DataReaderListener;
    using Topic = DDS_TopicDescription;
    static constexpr uint32_t kSubmodule = DDS_SUBMODULE_MASK_SUBSCRIPTION;
    static constexpr const char *kTag = "Su";
    static constexpr const char *kEndpointTag = "DR";
    static constexpr const char *kEndpointWord = "data reader";
    static constexpr bool kActivityOnDefaults = true;
    // These are pointers to members, not values: applied to a given subscriber's implementation
    // struct, each one reaches that struct's field. The type must match the field exactly, so
    // turning a field from char * into const char * would stop this table from compiling.
    static constexpr char *DDS_SubscriberImpl::*kDefaultLibrary = &DDS_SubscriberImpl::default_library;
    static constexpr char *DDS_SubscriberImpl::*kDefaultProfile = &DDS_SubscriberImpl::default_profile;
    static constexpr char *DDS_SubscriberImpl::*kDefaultProfileLibrary = &DDS_SubscriberImpl::default_profile_library;
    // The default reader QoS has a library and profile field of its own, apart from the default
    // library and profile above, so the two pairs can name different profiles.
    static constexpr char *DDS_SubscriberImpl::*kEndpointQosLibrary =
        &DDS_SubscriberImpl::default_datareader_qos_library;
    static constexpr char *DDS_SubscriberImpl::*kEndpointQosProfile =
        &DDS_SubscriberImpl::default_datareader_qos_profile;
    // Selects a DDS_Boolean, not a string, so code that handles the char * members alike cannot
    // take this one with them.
    static constexpr DDS_Boolean DDS_SubscriberImpl::*kEndpointQosFromProfile =
        &DDS_SubscriberImpl::default_datareader_qos_from_profile;
    // With auto, each entry becomes a pointer to the named C function. A changed signature is
    // accepted here and surfaces only where a template calls through the entry.
    static constexpr auto defaultLibrary = DDS_Subscriber_get_default_library;
    static constexpr auto defaultProfile = DDS_Subscriber_get_default_profile;
    static constexpr auto defaultProfileLibrary = DDS_Subscriber_get_default_profile_library;
    // Works on a topic description, in line with the Topic alias above, because a DDS reader can
    // be created on a content-filtered topic as well as on a plain one.
    static constexpr auto topicName = DDS_TopicDescription_get_name;
    static constexpr auto qosOf = DDS_QosProvider_subscriber_qos_of_objectI;
    static constexpr auto endpointQosOf = DDS_QosProvider_datareader_qos_of_objectI;
    // The ordinary calls that take no profile; the table offers them so that a template can finish
    // its work through the same entry points an application uses.
    static constexpr auto setQos = DDS_Subscriber_set_qos;
    static constexpr auto createEndpoint = DDS_Subscriber_create_datareader;
};

namespace ops = qolv::group_profiles;

}  // namespace

extern "C" {

// ---- Default library and profile ---------------------------------------------------------

DDS_ReturnCode_t DDS_Subscriber_set_default_library(DDS_Subscriber *self, const char *library_name) {
    return ops::setDefaultLibrary<SubscriberProfiles>(self, library_name, "DDS_Subscriber_set_default_library");
}

DDS_ReturnCode_t DDS_Subscriber_set_default_profile(DDS_Subscriber *self, const char *library_name,
                                                    const char *profile_name) {
    return ops::setDefaultProfile<SubscriberProfiles>(self, library_name, profile_name,
                                                      "DDS_Subscriber_set_default_profile");
}

// ---- QoS from profiles -------------------------------------------------------------------

DDS_ReturnCode_t DDS_Subscriber_set_default_datareader_qos_with_profile(DDS_Subscriber *self, const char *library_name,
                                                                        const char *profile_name) {
    return ops::setDefaultEndpointQosWithProfile<SubscriberProfiles>(
        self, library_name, profile_name, "DDS_Subscriber_set_default_datareader_qos_with_profile");
}

DDS_ReturnCode_t DDS_Subscriber_set_qos_with_profile(DDS_Subscriber *self, const char *library_name,
                                                     const char *profile_name) {
    return ops::setQosWithProfile<SubscriberProfiles>(self, library_name, profile_name,
                                                      "DDS_Subscriber_set_qos_with_profile");
}

DDS_DataReader *DDS_Subscriber_create_datareader_with_profile(DDS_Subscriber *self, DDS_TopicDescription *topic,
                                                              const char *library_name, const char *profile_name,
                                                              const struct DDS_DataReaderListener *listener,
                                                              DDS_StatusMask mask) {
    return ops::createEndpointWithProfile<SubscriberProfiles>(self, topic, library_name, profile_name, listener, mask,
                                                              "DDS_Subscriber_create_datareader_with_profile");
}

}  // extern "C"
