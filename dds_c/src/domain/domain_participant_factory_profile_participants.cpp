// Participants made from a QoS profile, and participants found by name.
#include <cstring>

#include "domain/domain_participant_factory_profiles.h"
#include "domain/domain_participant_impl.h"
#include "infrastructure/activity_scope.h"
#include "runtime/log_private.h"

// Resolves a library and profile name to a participant QoS and creates a participant from it, and
// finds a listed participant by its name. Creation copies the QoS under the factory mutex, gives
// the mutex back and then hands over to the ordinary create call, automatic enabling included. The
// name lookup walks the factory's list under that same mutex.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

extern "C" {

// Either name may be null and is then filled from the provider's defaults. While the mutex is held
// a failure clears ok and does not return, so the paths meet at the one unlock and the finalize at
// the end.
DDS_DomainParticipant *DDS_DomainParticipantFactory_create_participant_with_profile(
    DDS_DomainParticipantFactory *self, DDS_DomainId_t domain_id, const char *library_name, const char *profile_name,
    const struct DDS_DomainParticipantListener *listener, DDS_StatusMask mask) {
    static const char *const METHOD = "DDS_DomainParticipantFactory_create_participant_with_profile";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    if (DDS_DomainParticipantFactory_load_profilesI(self, DDS_BOOLEAN_FALSE, DDS_BOOLEAN_TRUE) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_LOAD_PROFILE_FAILURE);
        return nullptr;
    }
    if (DDS_DomainParticipantFactory_lockI(self) != 0) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_FAILURE_s, "lock factory");
        return nullptr;
    }
    // The QoS is copied under the mutex, which is given before creation.
    DDS_DomainParticipantQos qos;
    bool ok = DDS_DomainParticipantQos_initialize(&qos) == DDS_RETCODE_OK;
    if (!ok) DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_INITIALIZE_TEMPLATE, "%s", "qos");
    DDS_QosProvider *provider = DDS_DomainParticipantFactory_get_providerI(self);
    const char *library = library_name;
    const char *profile = profile_name;
    if (ok && profile == nullptr) {
        // A null profile takes the default profile together with that profile's library, so a
        // library_name passed by the caller is dropped in this case.
        profile = DDS_QosProvider_get_default_profile(provider);
        library = DDS_QosProvider_get_default_profile_library(provider);
        if (profile == nullptr) {
            DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_NOT_FOUND_s, "profile");
            ok = false;
        }
    }
    // The assignment comes last in the condition, so the default library is fetched only when no
    // library is known yet.
    if (ok && library == nullptr && (library = DDS_QosProvider_get_default_library(provider)) == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_NOT_FOUND_s, "library");
        ok = false;
    }
    DDS_XMLObject *object = ok ? DDS_QosProvider_lookup_objectI(provider, library, profile) : nullptr;
    if (ok && object == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_PROFILE_NOT_FOUND_ss, library, profile);
        ok = false;
    }
    if (ok) {
        DDS_Boolean useDefault = DDS_BOOLEAN_FALSE;
        const DDS_DomainParticipantQos *found = DDS_QosProvider_participant_qos_of_objectI(object, &useDefault);
        // Tested before found, which is not looked at when the default is to be used.
        if (useDefault) {
            if (DDS_DomainParticipantQos_get_defaultI(&qos) != DDS_RETCODE_OK) {
                DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s",
                                         "Default Participant QoS");
                ok = false;
            }
        } else if (found == nullptr || DDS_DomainParticipantQos_copy(&qos, found) != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_FAILURE_s, "qos copy failure");
            ok = false;
        }
    }
    // Runs even when ok is already false. A failed unlock also stops the creation, because
    // create_participant takes this mutex itself.
    if (DDS_DomainParticipantFactory_unlockI(self) != 0) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_FAILURE_s, "unlock factory");
        ok = false;
    }
    DDS_DomainParticipant *participant = nullptr;
    if (ok) {
        // The address of this local never equals the default marker, so the create call treats it
        // as a caller's own QoS and applies its backtrace property, even when it holds the default
        // values.
        participant = DDS_DomainParticipantFactory_create_participant(self, domain_id, &qos, listener, mask);
        if (participant == nullptr) {
            DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_CREATION_FAILURE_s, "domain participant");
        }
    }
    DDS_DomainParticipantQos_finalize(&qos);
    return participant;
}

// Matches the exact name, case included, in whatever domain the participant is.
DDS_DomainParticipant *DDS_DomainParticipantFactory_lookup_participant_by_name(DDS_DomainParticipantFactory *self,
                                                                               const char *participant_name) {
    static const char *const METHOD = "DDS_DomainParticipantFactory_lookup_participant_by_name";
    qolv::ActivityScope activity;
    // The activity is opened before the arguments are checked, so a null name is replaced by an
    // empty one here.
    activity.activity(DDS_ACTIVITY_LOOKUP_es, "DP", participant_name != nullptr ? participant_name : "");
    if (self == nullptr || participant_name == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "participant_name");
        return nullptr;
    }
    if (DDS_DomainParticipantFactory_lockI(self) != 0) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_MUTEX_TAKE_FAILURE);
        return nullptr;
    }
    // Newest first: of two participants of one name the newer is found.
    DDS_DomainParticipant *found = nullptr;
    for (auto *node = self->participant_list.head; node != nullptr && found == nullptr; node = node->next) {
        auto *participant = static_cast<DDS_DomainParticipant *>(node->participant);
        if (participant == nullptr) continue;
        const char *name = DDS_DomainParticipant_get_nameI(participant);
        // A participant without a name does not match, not even when participant_name is empty.
        if (name != nullptr && std::strcmp(name, participant_name) == 0) found = participant;
    }
    if (DDS_DomainParticipantFactory_unlockI(self) != 0)
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_MUTEX_GIVE_FAILURE);
    return found;
}

}  // extern "C"
