// The profile operations publishers and subscribers share: their default
// library and profile, their endpoints' default QoS taken from a profile,
// their own QoS set from a profile, and endpoints created with a profile's
// QoS.  The factory mutex is held only while names are resolved and the
// profile is read.
//
// K describes the group kind:
//   Group, Qos, EndpointQos (ScopedQos records), Endpoint, EndpointListener,
//   Topic (what an endpoint is created on);
//   kSubmodule; kTag, kEndpointTag (activity context), kEndpointWord (the
//   creation-failure message);
//   kDefaultLibrary, kDefaultProfile, kDefaultProfileLibrary,
//   kEndpointQosLibrary, kEndpointQosProfile, kEndpointQosFromProfile
//   (members of Group);
//   kActivityOnDefaults: set_default_library/profile push an activity;
//   defaultLibrary, defaultProfile, defaultProfileLibrary (the getters),
//   topicName, qosOf, endpointQosOf, setQos, createEndpoint.
#ifndef DDS_C_DOMAIN_GROUP_PROFILES_H
#define DDS_C_DOMAIN_GROUP_PROFILES_H

#include "infrastructure/participant_access.h"
#include "domain/profile_lookup.h"
#include "infrastructure/activity_scope.h"
#include "runtime/log_private.h"

namespace qolv::group_profiles {

inline bool badParameter(uint32_t submodule, const void *argument, const char *name, const char *method) {
    if (argument != nullptr) return false;
    DDSLog_exception(submodule, method, DDS_LOG_BAD_PARAMETER_s, name);
    return true;
}

template <typename K>
DDS_DomainParticipantFactory *factoryOf(typename K::Group *self) {
    return DDS_DomainParticipant_get_participant_factoryI(self->as_entity.participant);
}

template <typename K>
ProfileDefaults defaultsOf(typename K::Group *self) {
    return {K::defaultProfile(self), K::defaultProfileLibrary(self), K::defaultLibrary(self)};
}

template <typename K>
DDS_ReturnCode_t setDefaultLibrary(typename K::Group *self, const char *library_name, const char *method) {
    if (badParameter(K::kSubmodule, self, "self", method)) return DDS_RETCODE_BAD_PARAMETER;
    ActivityScope scope;
    if constexpr (K::kActivityOnDefaults) {
        scope.entity(self, K::kTag, nullptr);
        scope.activity(DDS_ACTIVITY_SET_DEFAULT_QOS_e, "LIBRARY");
    }
    FactoryProfileLookup lookup(factoryOf<K>(self), K::kSubmodule, method);
    return lookup.setDefaultLibrary(&(self->*K::kDefaultLibrary), library_name);
}

template <typename K>
DDS_ReturnCode_t setDefaultProfile(typename K::Group *self, const char *library_name, const char *profile_name,
                                   const char *method) {
    if (badParameter(K::kSubmodule, self, "self", method)) return DDS_RETCODE_BAD_PARAMETER;
    ActivityScope scope;
    if constexpr (K::kActivityOnDefaults) {
        scope.entity(self, K::kTag, nullptr);
        scope.activity(DDS_ACTIVITY_SET_DEFAULT_QOS_e, "PROFILE");
    }
    FactoryProfileLookup lookup(factoryOf<K>(self), K::kSubmodule, method);
    if (!lookup.locked()) return DDS_RETCODE_ERROR;
    return lookup.setDefaultProfile(&(self->*K::kDefaultProfileLibrary), &(self->*K::kDefaultProfile), library_name,
                                    profile_name, K::defaultLibrary(self));
}

// The endpoints' QoS is read per topic name when an endpoint needs it.
template <typename K>
DDS_ReturnCode_t setDefaultEndpointQosWithProfile(typename K::Group *self, const char *library_name,
                                                  const char *profile_name, const char *method) {
    if (badParameter(K::kSubmodule, self, "self", method)) return DDS_RETCODE_BAD_PARAMETER;
    ActivityScope scope;
    scope.entity(self, K::kTag, nullptr);
    scope.activity(DDS_ACTIVITY_SET_DEFAULT_QOS_e, K::kEndpointTag);
    FactoryProfileLookup lookup(factoryOf<K>(self), K::kSubmodule, method);
    if (!lookup.locked()) return DDS_RETCODE_ERROR;
    return lookup.rememberProfile(library_name, profile_name, defaultsOf<K>(self), &(self->*K::kEndpointQosLibrary),
                                  &(self->*K::kEndpointQosProfile), &(self->*K::kEndpointQosFromProfile));
}

template <typename K>
DDS_ReturnCode_t setQosWithProfile(typename K::Group *self, const char *library_name, const char *profile_name,
                                   const char *method) {
    if (badParameter(K::kSubmodule, self, "self", method)) return DDS_RETCODE_BAD_PARAMETER;
    ActivityScope scope;
    scope.entity(self, K::kTag, nullptr);
    scope.activity(DDS_ACTIVITY_SET_QOS);
    typename K::Qos qos;
    {
        FactoryProfileLookup lookup(factoryOf<K>(self), K::kSubmodule, method);
        if (!lookup.locked()) return DDS_RETCODE_ERROR;
        DDS_XMLObject *object = lookup.find(library_name, profile_name, defaultsOf<K>(self));
        if (object == nullptr || K::qosOf(object, &qos.value, method) != DDS_RETCODE_OK) return DDS_RETCODE_ERROR;
        if (!lookup.unlock()) return DDS_RETCODE_ERROR;
    }
    const DDS_ReturnCode_t result = K::setQos(self, &qos.value);
    if (result != DDS_RETCODE_OK) DDSLog_exception(K::kSubmodule, method, DDS_LOG_SET_FAILURE_s, "qos");
    return result;
}

template <typename K>
typename K::Endpoint *createEndpointWithProfile(typename K::Group *self, typename K::Topic *topic,
                                                const char *library_name, const char *profile_name,
                                                const typename K::EndpointListener *listener, DDS_StatusMask mask,
                                                const char *method) {
    if (badParameter(K::kSubmodule, self, "self", method) || badParameter(K::kSubmodule, topic, "topic", method)) {
        return nullptr;
    }
    const char *topic_name = K::topicName(topic);
    ActivityScope scope;
    scope.entity(self, K::kTag, nullptr);
    scope.activity(DDS_ACTIVITY_CREATE_WITH_TOPIC_es, K::kEndpointTag, topic_name);
    typename K::EndpointQos qos;
    {
        FactoryProfileLookup lookup(factoryOf<K>(self), K::kSubmodule, method);
        if (!lookup.locked()) return nullptr;
        DDS_XMLObject *object = lookup.find(library_name, profile_name, defaultsOf<K>(self));
        if (object == nullptr || K::endpointQosOf(object, &qos.value, topic_name, method) != DDS_RETCODE_OK) {
            return nullptr;
        }
        // A failure to give the mutex back does not stop the creation.
        lookup.unlock("unblock factory");
    }
    typename K::Endpoint *endpoint = K::createEndpoint(self, topic, &qos.value, listener, mask);
    if (endpoint == nullptr) DDSLog_exception(K::kSubmodule, method, ZUV_LOG_CREATION_FAILURE_s, K::kEndpointWord);
    return endpoint;
}

}  // namespace qolv::group_profiles

#endif
