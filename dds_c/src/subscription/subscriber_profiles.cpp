// A subscriber's QoS profiles: its default library and profile (else the
// participant's), its default reader QoS taken from a profile, its own QoS
// set from a profile, and readers created with a profile's QoS.  The
// factory mutex is held only while names are resolved and the profile is
// read.
#include <cstdint>

#include "dds_c/dds_c_datareader.h"
#include "dds_c/dds_c_domain_profiles.h"
#include "dds_c/dds_c_string.h"
#include "dds_c/dds_c_subscriber.h"
#include "domain/participant_access.h"
#include "domain/profile_lookup.h"
#include "infrastructure/activity_scope.h"
#include "subscription/subscriber_impl.h"
#include "runtime/log_private.h"
#include "dds_c/dds_c_topic.h"

namespace {

constexpr uint32_t SUBMODULE = DDS_SUBMODULE_MASK_SUBSCRIPTION;

bool badParameter(const void *argument, const char *name, const char *method) {
    if (argument != nullptr) return false;
    DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, name);
    return true;
}

DDS_DomainParticipantFactory *factoryOf(DDS_Subscriber *self) {
    return DDS_DomainParticipant_get_participant_factoryI(self->as_entity.participant);
}

qolv::ProfileDefaults defaultsOf(DDS_Subscriber *self) {
    return {DDS_Subscriber_get_default_profile(self), DDS_Subscriber_get_default_profile_library(self),
            DDS_Subscriber_get_default_library(self)};
}

template <typename Q, DDS_ReturnCode_t (*Initialize)(Q *), DDS_ReturnCode_t (*Finalize)(Q *)>
struct Local {
    Q value;
    Local() { Initialize(&value); }
    ~Local() { Finalize(&value); }
    Local(const Local &) = delete;
    Local &operator=(const Local &) = delete;
};

}  // namespace

extern "C" {

// ---- Default library and profile ---------------------------------------------------------

DDS_ReturnCode_t DDS_Subscriber_set_default_library(DDS_Subscriber *self, const char *library_name) {
    static const char *const METHOD = "DDS_Subscriber_set_default_library";
    if (badParameter(self, "self", METHOD)) return DDS_RETCODE_BAD_PARAMETER;
    qolv::ActivityScope scope;
    scope.entity(self, "Su", nullptr);
    scope.activity(DDS_ACTIVITY_SET_DEFAULT_QOS_e, "LIBRARY");
    qolv::FactoryProfileLookup lock(factoryOf(self), SUBMODULE, METHOD);
    if (!lock.locked()) return DDS_RETCODE_ERROR;
    if (library_name != nullptr && DDS_DomainParticipantFactory_lookup_libraryI(factoryOf(self), library_name) == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_LIBRARY_NOT_FOUND_s, library_name);
        return DDS_RETCODE_ERROR;
    }
    const bool stored = qolv::replaceOwnedName(&self->default_library, library_name, SUBMODULE, METHOD, "library name");
    lock.unlock("unblock factory");
    return stored ? DDS_RETCODE_OK : DDS_RETCODE_OUT_OF_RESOURCES;
}

DDS_ReturnCode_t DDS_Subscriber_set_default_profile(DDS_Subscriber *self, const char *library_name,
                                                   const char *profile_name) {
    static const char *const METHOD = "DDS_Subscriber_set_default_profile";
    if (badParameter(self, "self", METHOD)) return DDS_RETCODE_BAD_PARAMETER;
    qolv::ActivityScope scope;
    scope.entity(self, "Su", nullptr);
    scope.activity(DDS_ACTIVITY_SET_DEFAULT_QOS_e, "PROFILE");
    qolv::FactoryProfileLookup lookup(factoryOf(self), SUBMODULE, METHOD);
    if (!lookup.locked()) return DDS_RETCODE_ERROR;
    if (profile_name == nullptr) {
        qolv::replaceOwnedName(&self->default_profile_library, nullptr, SUBMODULE, METHOD, "library name");
        qolv::replaceOwnedName(&self->default_profile, nullptr, SUBMODULE, METHOD, "profile name");
        return DDS_RETCODE_OK;
    }
    if (lookup.find(library_name, profile_name, {nullptr, nullptr, DDS_Subscriber_get_default_library(self)}) ==
        nullptr) {
        return DDS_RETCODE_ERROR;
    }
    if (!lookup.keepNames(&self->default_profile_library, &self->default_profile)) {
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    return DDS_RETCODE_OK;
}

// ---- QoS from profiles -------------------------------------------------------------------

DDS_ReturnCode_t DDS_Subscriber_set_default_datareader_qos_with_profile(DDS_Subscriber *self, const char *library_name,
                                                                       const char *profile_name) {
    static const char *const METHOD = "DDS_Subscriber_set_default_datareader_qos_with_profile";
    if (badParameter(self, "self", METHOD)) return DDS_RETCODE_BAD_PARAMETER;
    qolv::ActivityScope scope;
    scope.entity(self, "Su", nullptr);
    scope.activity(DDS_ACTIVITY_SET_DEFAULT_QOS_e, "DR");
    qolv::FactoryProfileLookup lookup(factoryOf(self), SUBMODULE, METHOD);
    if (!lookup.locked()) return DDS_RETCODE_ERROR;
    if (lookup.find(library_name, profile_name, defaultsOf(self)) == nullptr) return DDS_RETCODE_ERROR;
    // The QoS is read per topic name when a reader needs it.
    if (!lookup.keepNames(&self->default_datareader_qos_library, &self->default_datareader_qos_profile)) {
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    self->default_datareader_qos_from_profile = DDS_BOOLEAN_TRUE;
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_Subscriber_set_qos_with_profile(DDS_Subscriber *self, const char *library_name,
                                                    const char *profile_name) {
    static const char *const METHOD = "DDS_Subscriber_set_qos_with_profile";
    if (badParameter(self, "self", METHOD)) return DDS_RETCODE_BAD_PARAMETER;
    qolv::ActivityScope scope;
    scope.entity(self, "Su", nullptr);
    scope.activity(DDS_ACTIVITY_SET_QOS);
    Local<DDS_SubscriberQos, DDS_SubscriberQos_initialize, DDS_SubscriberQos_finalize> qos;
    {
        qolv::FactoryProfileLookup lookup(factoryOf(self), SUBMODULE, METHOD);
        if (!lookup.locked()) return DDS_RETCODE_ERROR;
        DDS_XMLObject *object = lookup.find(library_name, profile_name, defaultsOf(self));
        if (object == nullptr || DDS_QosProvider_subscriber_qos_of_objectI(object, &qos.value, METHOD) != DDS_RETCODE_OK) {
            return DDS_RETCODE_ERROR;
        }
        if (!lookup.unlock()) return DDS_RETCODE_ERROR;
    }
    const DDS_ReturnCode_t result = DDS_Subscriber_set_qos(self, &qos.value);
    if (result != DDS_RETCODE_OK) DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_SET_FAILURE_s, "qos");
    return result;
}

DDS_DataReader *DDS_Subscriber_create_datareader_with_profile(DDS_Subscriber *self, DDS_TopicDescription *topic,
                                                             const char *library_name, const char *profile_name,
                                                             const struct DDS_DataReaderListener *listener,
                                                             DDS_StatusMask mask) {
    static const char *const METHOD = "DDS_Subscriber_create_datareader_with_profile";
    if (badParameter(self, "self", METHOD) || badParameter(topic, "topic", METHOD)) return nullptr;
    const char *topic_name = DDS_TopicDescription_get_name(topic);
    qolv::ActivityScope scope;
    scope.entity(self, "Su", nullptr);
    scope.activity(DDS_ACTIVITY_CREATE_WITH_TOPIC_es, "DR", topic_name);
    Local<DDS_DataReaderQos, DDS_DataReaderQos_initialize, DDS_DataReaderQos_finalize> qos;
    {
        qolv::FactoryProfileLookup lookup(factoryOf(self), SUBMODULE, METHOD);
        if (!lookup.locked()) return nullptr;
        DDS_XMLObject *object = lookup.find(library_name, profile_name, defaultsOf(self));
        if (object == nullptr ||
            DDS_QosProvider_datareader_qos_of_objectI(object, &qos.value, topic_name, METHOD) != DDS_RETCODE_OK) {
            return nullptr;
        }
        // A failure to give the mutex back does not stop the creation.
        lookup.unlock("unblock factory");
    }
    DDS_DataReader *reader = DDS_Subscriber_create_datareader(self, topic, &qos.value, listener, mask);
    if (reader == nullptr) DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_CREATION_FAILURE_s, "data reader");
    return reader;
}

}  // extern "C"
