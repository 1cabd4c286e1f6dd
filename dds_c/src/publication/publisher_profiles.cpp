// A publisher's QoS profiles: its default library and profile (else the
// participant's), its default writer QoS taken from a profile, its own QoS
// set from a profile, and writers created with a profile's QoS.  The
// factory mutex is held only while names are resolved and the profile is
// read.
#include <cstdint>

#include "dds_c/dds_c_datawriter.h"
#include "dds_c/dds_c_domain_profiles.h"
#include "dds_c/dds_c_string.h"
#include "dds_c/dds_c_publisher.h"
#include "domain/participant_access.h"
#include "domain/profile_lookup.h"
#include "infrastructure/activity_scope.h"
#include "publication/publisher_impl.h"
#include "runtime/log_private.h"
#include "topic/topic_impl.h"

namespace {

constexpr uint32_t SUBMODULE = DDS_SUBMODULE_MASK_PUBLICATION;

bool badParameter(const void *argument, const char *name, const char *method) {
    if (argument != nullptr) return false;
    DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, name);
    return true;
}

DDS_DomainParticipant *participantOf(DDS_Publisher *self) {
    return reinterpret_cast<DDS_DomainParticipant *>(self->as_entity.participant);
}

DDS_DomainParticipantFactory *factoryOf(DDS_Publisher *self) {
    return DDS_DomainParticipant_get_participant_factoryI(self->as_entity.participant);
}

// The publisher's name when set, else the participant's.
const char *defaultName(DDS_Publisher *self, char *DDS_PublisherImpl::*own,
                        const char *(*participantName)(DDS_DomainParticipant *), const char *method) {
    if (badParameter(self, "self", method)) return nullptr;
    if (self->*own != nullptr) return self->*own;
    DDS_DomainParticipant *participant = participantOf(self);
    if (participant == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "participant");
        return nullptr;
    }
    return participantName(participant);
}

qolv::ProfileDefaults defaultsOf(DDS_Publisher *self) {
    return {DDS_Publisher_get_default_profile(self), DDS_Publisher_get_default_profile_library(self),
            DDS_Publisher_get_default_library(self)};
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

const char *DDS_Publisher_get_default_profile(DDS_Publisher *self) {
    return defaultName(self, &DDS_PublisherImpl::default_profile, DDS_DomainParticipant_get_default_profile,
                       "DDS_Publisher_get_default_profile");
}

const char *DDS_Publisher_get_default_profile_library(DDS_Publisher *self) {
    // The profile library goes with the profile it was set with.
    if (self != nullptr && self->default_profile != nullptr) return self->default_profile_library;
    return defaultName(self, &DDS_PublisherImpl::default_profile_library,
                       DDS_DomainParticipant_get_default_profile_library, "DDS_Publisher_get_default_profile_library");
}

const char *DDS_Publisher_get_default_library(DDS_Publisher *self) {
    return defaultName(self, &DDS_PublisherImpl::default_library, DDS_DomainParticipant_get_default_library,
                       "DDS_Publisher_get_default_library");
}

DDS_ReturnCode_t DDS_Publisher_set_default_library(DDS_Publisher *self, const char *library_name) {
    static const char *const METHOD = "DDS_Publisher_set_default_library";
    if (badParameter(self, "self", METHOD)) return DDS_RETCODE_BAD_PARAMETER;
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

DDS_ReturnCode_t DDS_Publisher_set_default_profile(DDS_Publisher *self, const char *library_name,
                                                   const char *profile_name) {
    static const char *const METHOD = "DDS_Publisher_set_default_profile";
    if (badParameter(self, "self", METHOD)) return DDS_RETCODE_BAD_PARAMETER;
    qolv::FactoryProfileLookup lookup(factoryOf(self), SUBMODULE, METHOD);
    if (!lookup.locked()) return DDS_RETCODE_ERROR;
    if (profile_name == nullptr) {
        qolv::replaceOwnedName(&self->default_profile_library, nullptr, SUBMODULE, METHOD, "library name");
        qolv::replaceOwnedName(&self->default_profile, nullptr, SUBMODULE, METHOD, "profile name");
        return DDS_RETCODE_OK;
    }
    if (lookup.find(library_name, profile_name, {nullptr, nullptr, DDS_Publisher_get_default_library(self)}) ==
        nullptr) {
        return DDS_RETCODE_ERROR;
    }
    if (!lookup.keepNames(&self->default_profile_library, &self->default_profile)) {
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    return DDS_RETCODE_OK;
}

// ---- QoS from profiles -------------------------------------------------------------------

DDS_ReturnCode_t DDS_Publisher_set_default_datawriter_qos_with_profile(DDS_Publisher *self, const char *library_name,
                                                                       const char *profile_name) {
    static const char *const METHOD = "DDS_Publisher_set_default_datawriter_qos_with_profile";
    if (badParameter(self, "self", METHOD)) return DDS_RETCODE_BAD_PARAMETER;
    qolv::ActivityScope scope;
    scope.entity(self, "Pu", nullptr);
    scope.activity(DDS_ACTIVITY_SET_DEFAULT_QOS_e, "DW");
    qolv::FactoryProfileLookup lookup(factoryOf(self), SUBMODULE, METHOD);
    if (!lookup.locked()) return DDS_RETCODE_ERROR;
    if (lookup.find(library_name, profile_name, defaultsOf(self)) == nullptr) return DDS_RETCODE_ERROR;
    // The QoS is read per topic name when a writer needs it.
    if (!lookup.keepNames(&self->default_datawriter_qos_library, &self->default_datawriter_qos_profile)) {
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    self->default_datawriter_qos_from_profile = DDS_BOOLEAN_TRUE;
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_Publisher_set_qos_with_profile(DDS_Publisher *self, const char *library_name,
                                                    const char *profile_name) {
    static const char *const METHOD = "DDS_Publisher_set_qos_with_profile";
    if (badParameter(self, "self", METHOD)) return DDS_RETCODE_BAD_PARAMETER;
    qolv::ActivityScope scope;
    scope.entity(self, "Pu", nullptr);
    scope.activity(DDS_ACTIVITY_SET_QOS);
    Local<DDS_PublisherQos, DDS_PublisherQos_initialize, DDS_PublisherQos_finalize> qos;
    {
        qolv::FactoryProfileLookup lookup(factoryOf(self), SUBMODULE, METHOD);
        if (!lookup.locked()) return DDS_RETCODE_ERROR;
        DDS_XMLObject *object = lookup.find(library_name, profile_name, defaultsOf(self));
        if (object == nullptr || DDS_QosProvider_publisher_qos_of_objectI(object, &qos.value, METHOD) != DDS_RETCODE_OK) {
            return DDS_RETCODE_ERROR;
        }
        if (!lookup.unlock()) return DDS_RETCODE_ERROR;
    }
    const DDS_ReturnCode_t result = DDS_Publisher_set_qos(self, &qos.value);
    if (result != DDS_RETCODE_OK) DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_SET_FAILURE_s, "qos");
    return result;
}

DDS_DataWriter *DDS_Publisher_create_datawriter_with_profile(DDS_Publisher *self, DDS_Topic *topic,
                                                             const char *library_name, const char *profile_name,
                                                             const struct DDS_DataWriterListener *listener,
                                                             DDS_StatusMask mask) {
    static const char *const METHOD = "DDS_Publisher_create_datawriter_with_profile";
    if (badParameter(self, "self", METHOD) || badParameter(topic, "topic", METHOD)) return nullptr;
    const char *topic_name = DDS_Topic_get_nameI(topic);
    qolv::ActivityScope scope;
    scope.entity(self, "Pu", nullptr);
    scope.activity(DDS_ACTIVITY_CREATE_WITH_TOPIC_es, "DW", topic_name);
    Local<DDS_DataWriterQos, DDS_DataWriterQos_initialize, DDS_DataWriterQos_finalize> qos;
    {
        qolv::FactoryProfileLookup lookup(factoryOf(self), SUBMODULE, METHOD);
        if (!lookup.locked()) return nullptr;
        DDS_XMLObject *object = lookup.find(library_name, profile_name, defaultsOf(self));
        if (object == nullptr ||
            DDS_QosProvider_datawriter_qos_of_objectI(object, &qos.value, topic_name, METHOD) != DDS_RETCODE_OK) {
            return nullptr;
        }
        // A failure to give the mutex back does not stop the creation.
        lookup.unlock("unblock factory");
    }
    DDS_DataWriter *writer = DDS_Publisher_create_datawriter(self, topic, &qos.value, listener, mask);
    if (writer == nullptr) DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_CREATION_FAILURE_s, "data writer");
    return writer;
}

}  // extern "C"
