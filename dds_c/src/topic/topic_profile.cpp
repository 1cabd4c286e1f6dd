// A topic's QoS set from a profile: the factory mutex is held while the
// profile is read, the QoS is applied after it is given.
#include <cstdint>

#include "dds_c/dds_c_domain_profiles.h"
#include "dds_c/dds_c_topic.h"
#include "infrastructure/participant_access.h"
#include "domain/profile_lookup.h"
#include "infrastructure/activity_scope.h"
#include "runtime/log_private.h"
#include "topic/topic_helpers.h"
#include "topic/topic_impl.h"

// Resolves a QoS profile and applies the resulting topic QoS to an existing topic. Control runs
// through three stages: the activity context is set up, the lookup fills a local QoS while it
// holds its lock, and DDS_Topic_set_qos receives that QoS once the lock is released. A failure in
// an earlier stage returns before the QoS is applied.
#define SUBMODULE DDS_SUBMODULE_MASK_TOPIC

namespace {

using qolv::topic::LocalQos;

}  // namespace

extern "C" {

DDS_ReturnCode_t DDS_Topic_set_qos_with_profile(DDS_Topic *self, const char *library_name, const char *profile_name) {
    static const char *const METHOD = "DDS_Topic_set_qos_with_profile";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    const char *topic_name = DDS_Topic_get_nameI(self);
    qolv::ActivityScope activity;
    activity.entity(self, "Topic", topic_name);
    activity.activity(DDS_ACTIVITY_SET_QOS);
    DDS_DomainParticipant *participant = self->description._participant;
    // Declared outside the inner block because it is filled under the lock and used after it.
    LocalQos qos;
    {
        qolv::FactoryProfileLookup lookup(
            DDS_DomainParticipant_get_participant_factoryI(reinterpret_cast<DDS_Entity *>(participant)), SUBMODULE,
            METHOD);
        if (!lookup.locked()) return DDS_RETCODE_ERROR;
        const qolv::ProfileDefaults defaults{DDS_DomainParticipant_get_default_profile(participant),
                                             DDS_DomainParticipant_get_default_profile_library(participant),
                                             DDS_DomainParticipant_get_default_library(participant)};
        DDS_XMLObject *object = lookup.find(library_name, profile_name, defaults);
        if (object == nullptr ||
            DDS_QosProvider_topic_qos_of_objectI(object, &qos.value, topic_name, METHOD) != DDS_RETCODE_OK) {
            return DDS_RETCODE_ERROR;
        }
        // Releasing explicitly makes a failed unlock visible; the function then returns without
        // changing the topic.
        if (!lookup.unlock()) return DDS_RETCODE_ERROR;
    }
    const DDS_ReturnCode_t result = DDS_Topic_set_qos(self, &qos.value);
    // The code from DDS_Topic_set_qos is returned unchanged, whereas failures of the lookup stage
    // are all reported as DDS_RETCODE_ERROR.
    if (result != DDS_RETCODE_OK) DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_SET_FAILURE_s, "qos");
    return result;
}

}  // extern "C"
