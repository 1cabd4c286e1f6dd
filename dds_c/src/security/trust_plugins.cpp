// The participant's accessors of its security plug-in records.
#include "domain/domain_participant_impl.h"
#include "runtime/log_private.h"
#include "security/trust_plugins.h"

#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

extern "C" {

DDS_DomainParticipantTrustPlugins *DDS_DomainParticipant_getTrustPlugins(DDS_DomainParticipant *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_DomainParticipant_getTrustPlugins", DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    return &self->trust_plugins;
}

DDS_Boolean DDS_DomainParticipant_isSecurityEnabled(DDS_DomainParticipant *self) {
    // On when a security plug-in set was loaded (never in this build).
    const DDS_DomainParticipantTrustPlugins *plugins = DDS_DomainParticipant_getTrustPlugins(self);
    return plugins != nullptr && plugins->suite != nullptr ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_DomainParticipantTrustPluginsChannel *DDS_DomainParticipant_getTrustPluginsChannel(DDS_DomainParticipant *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_DomainParticipant_getTrustPluginsChannel", DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    return &self->trust_plugins_channel;
}

}  // extern "C"
