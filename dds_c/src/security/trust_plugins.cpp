// The participant's accessors of its security plug-in records, and the
// security state of the local endpoints it creates.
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

namespace {

// No plug-in set is ever loaded into this library: without one nothing is
// protected; one that is there cannot be asked.
DDS_Boolean localEndpointSecurityState(DDS_DomainParticipantTrustPlugins *plugins, DDS_UnsignedLong *attributes,
                                       const char *method) {
    if (attributes != nullptr) *attributes = 0;
    if (plugins == nullptr || plugins->suite == nullptr) return DDS_BOOLEAN_TRUE;
    DDSLog_exception(SUBMODULE, method, DDS_LOG_UNSUPPORTED_s, "security plugins");
    return DDS_BOOLEAN_FALSE;
}

}  // namespace

DDS_Boolean DDS_DomainParticipantTrustPlugins_getLocalDataWriterSecurityState(DDS_DomainParticipantTrustPlugins *self,
                                                                              DDS_UnsignedLong *attributes, void *,
                                                                              DDS_UnsignedLong, const char *,
                                                                              const void *, const void *,
                                                                              DDS_UnsignedLong, REDAWorker *) {
    return localEndpointSecurityState(self, attributes,
                                      "DDS_DomainParticipantTrustPlugins_getLocalDataWriterSecurityState");
}

DDS_Boolean DDS_DomainParticipantTrustPlugins_getLocalDataReaderSecurityState(DDS_DomainParticipantTrustPlugins *self,
                                                                              DDS_UnsignedLong *attributes, void *,
                                                                              DDS_UnsignedLong, const char *,
                                                                              const void *, const void *,
                                                                              DDS_UnsignedLong, REDAWorker *) {
    return localEndpointSecurityState(self, attributes,
                                      "DDS_DomainParticipantTrustPlugins_getLocalDataReaderSecurityState");
}

DDS_Boolean DDS_DomainParticipant_getLocalDataWriterSecurityState(DDS_DomainParticipant *self,
                                                                  DDS_UnsignedLong *attributes,
                                                                  void *participant_security, const char *topic_name,
                                                                  const void *first_extra, const void *second_extra,
                                                                  DDS_UnsignedLong object_id, REDAWorker *worker) {
    return DDS_DomainParticipantTrustPlugins_getLocalDataWriterSecurityState(
        DDS_DomainParticipant_getTrustPlugins(self), attributes, participant_security,
        self != nullptr ? DDS_UnsignedLong(self->domain_id) : 0, topic_name, first_extra, second_extra, object_id,
        worker);
}

DDS_Boolean DDS_DomainParticipant_getLocalDataReaderSecurityState(DDS_DomainParticipant *self,
                                                                  DDS_UnsignedLong *attributes,
                                                                  void *participant_security, const char *topic_name,
                                                                  const void *first_extra, const void *second_extra,
                                                                  DDS_UnsignedLong object_id, REDAWorker *worker) {
    return DDS_DomainParticipantTrustPlugins_getLocalDataReaderSecurityState(
        DDS_DomainParticipant_getTrustPlugins(self), attributes, participant_security,
        self != nullptr ? DDS_UnsignedLong(self->domain_id) : 0, topic_name, first_extra, second_extra, object_id,
        worker);
}

}  // extern "C"
