// The participant's accessors of its security plug-in records, and the
// security state of the local endpoints it creates.
#include <cstring>

#include "domain/domain_participant_impl.h"
#include "qolvcore/pres_participant.h"
#include "qolvcore/pres_trust_forwarder.h"
#include "runtime/log_private.h"
#include "security/trust_plugins.h"

// Gives access to the security records embedded in a participant and answers questions about what
// is protected. A null suite pointer in the plug-ins record is the sign that security is off, and
// several functions test it before going further. Endpoint queries pass from the participant forms
// to the record forms and end in one shared call told whether the endpoint is a writer. Channel
// queries instead read the local state kept by the core, through one helper that tests a single
// mask bit.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

extern "C" {

// Returns the address of a member, not a copy, so it is valid only as long as the participant. It
// is non-null even when no plug-in set is loaded; callers must test the suite to learn that.
DDS_DomainParticipantTrustPlugins *DDS_DomainParticipant_getTrustPlugins(DDS_DomainParticipant *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_DomainParticipant_getTrustPlugins", DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    return &self->trust_plugins;
}

DDS_Boolean DDS_DomainParticipant_isSecurityEnabled(DDS_DomainParticipant *self) {
    // On when a security plug-in set was loaded.
    const DDS_DomainParticipantTrustPlugins *plugins = DDS_DomainParticipant_getTrustPlugins(self);
    // A null participant is logged by the accessor and then counts as security off.
    return plugins != nullptr && plugins->suite != nullptr ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Like the plug-ins accessor, this returns the address of an embedded member, so a non-null result
// does not mean that a channel has been made.
DDS_DomainParticipantTrustPluginsChannel *DDS_DomainParticipant_getTrustPluginsChannel(DDS_DomainParticipant *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_DomainParticipant_getTrustPluginsChannel", DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    return &self->trust_plugins_channel;
}

// Selects the writer case by passing TRUE to the shared endpoint call. The unnamed pointer
// parameter is ignored, so what a caller gives as participant security has no effect on the
// result.
DDS_Boolean DDS_DomainParticipantTrustPlugins_getLocalDataWriterSecurityState(
    DDS_DomainParticipantTrustPlugins *self, PRESEndpointSecurityAttributes *attributes, void *,
    DDS_UnsignedLong domain_id, const char *topic_name, const void *first_extra, const void *second_extra,
    DDS_UnsignedLong object_id, REDAWorker *worker) {
    return DDS_DomainParticipantTrustPlugins_getLocalEndpointSecurityState(
        self, attributes, DDS_BOOLEAN_TRUE, static_cast<DDS_Long>(domain_id), topic_name, first_extra, second_extra,
        object_id, worker);
}

// The reader twin of the writer form: the only difference is the FALSE passed on. A change to the
// arguments of one belongs in the other too.
DDS_Boolean DDS_DomainParticipantTrustPlugins_getLocalDataReaderSecurityState(
    DDS_DomainParticipantTrustPlugins *self, PRESEndpointSecurityAttributes *attributes, void *,
    DDS_UnsignedLong domain_id, const char *topic_name, const void *first_extra, const void *second_extra,
    DDS_UnsignedLong object_id, REDAWorker *worker) {
    return DDS_DomainParticipantTrustPlugins_getLocalEndpointSecurityState(
        self, attributes, DDS_BOOLEAN_FALSE, static_cast<DDS_Long>(domain_id), topic_name, first_extra, second_extra,
        object_id, worker);
}

DDS_Boolean DDS_DomainParticipant_getLocalDataWriterSecurityState(DDS_DomainParticipant *self,
                                                                  PRESEndpointSecurityAttributes *attributes,
                                                                  void *participant_security, const char *topic_name,
                                                                  const void *first_extra, const void *second_extra,
                                                                  DDS_UnsignedLong object_id, REDAWorker *worker) {
    return DDS_DomainParticipantTrustPlugins_getLocalDataWriterSecurityState(
        DDS_DomainParticipant_getTrustPlugins(self), attributes, participant_security,
        self != nullptr ? DDS_UnsignedLong(self->domain_id) : 0, topic_name, first_extra, second_extra, object_id,
        worker);
}

DDS_Boolean DDS_DomainParticipant_getLocalDataReaderSecurityState(DDS_DomainParticipant *self,
                                                                  PRESEndpointSecurityAttributes *attributes,
                                                                  void *participant_security, const char *topic_name,
                                                                  const void *first_extra, const void *second_extra,
                                                                  DDS_UnsignedLong object_id, REDAWorker *worker) {
    return DDS_DomainParticipantTrustPlugins_getLocalDataReaderSecurityState(
        DDS_DomainParticipant_getTrustPlugins(self), attributes, participant_security,
        self != nullptr ? DDS_UnsignedLong(self->domain_id) : 0, topic_name, first_extra, second_extra, object_id,
        worker);
}

// Replaces the remote-participant check in the loaded suite's access-control table. It needs a
// loaded suite, so it must come after the plug-ins are initialized. The former function is not
// kept, so a caller who wants it back must save it first.
DDS_Boolean DDS_DomainParticipant_set_check_remote_participant(DDS_DomainParticipant *self, void *check_function) {
    if (self == nullptr || check_function == nullptr || self->trust_plugins.suite == nullptr) return DDS_BOOLEAN_FALSE;
    // Taking the type from the table's member keeps this variable in step with the plug-in
    // interface. The signature of the passed function cannot be checked, so the caller must match
    // it.
    decltype(DDS_TrustAccessControlPlugin::check_remote_participant) function = nullptr;
    static_assert(sizeof function == sizeof check_function, "a function is installed by its address");
    // The bytes are copied because static_cast does not convert an object pointer to a function
    // pointer. The assertion above ensures that the copy fills the whole pointer.
    std::memcpy(&function, &check_function, sizeof function);
    self->trust_plugins.suite->access_control.check_remote_participant = function;
    return DDS_BOOLEAN_TRUE;
}

namespace {

// The core keeps the participant's local state; its protection mask says
// which built-in channels run protected.
DDS_Boolean channelProtected(DDS_DomainParticipant *self, DDS_UnsignedLong bit) {
    // Without a suite the answer is FALSE and the core is not asked.
    if (self == nullptr || self->trust_plugins.suite == nullptr) return DDS_BOOLEAN_FALSE;
    // The core hands its security state back as an untyped pointer, so this cast holds only while
    // the object registered there is a DDS_LocalParticipantTrustState.
    const auto *state =
        static_cast<const DDS_LocalParticipantTrustState *>(PRESParticipant_getSecurity(self->presentation.core));
    if (state == nullptr) return DDS_BOOLEAN_FALSE;
    // With a mask of 0x8, the test for 0x8 gives TRUE and the test for 0x1 gives FALSE; a mask of
    // 0x9 gives TRUE for both.
    return (state->protection_mask & bit) != 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

}  // namespace

DDS_Boolean DDS_DomainParticipant_isServiceRequestProtected(DDS_DomainParticipant *self) {
    return channelProtected(self, 0x1u);
}

DDS_Boolean DDS_DomainParticipant_isInstanceStateConsistencyProtected(DDS_DomainParticipant *self) {
    return channelProtected(self, 0x8u);
}

DDS_ReturnCode_t DDS_DomainParticipant_get_topic_data_protection_kindI(DDS_DomainParticipant *self,
                                                                       DDS_Long *protection_kind,
                                                                       const char *topic_name) {
    static const char *const METHOD = "DDS_DomainParticipant_get_topic_data_protection_kindI";
    if (self == nullptr || protection_kind == nullptr || topic_name == nullptr) {
        // Names the first null argument in parameter order, so one call reports one problem even
        // when several are null.
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr              ? "self"
                         : protection_kind == nullptr ? "protection_kind"
                                                      : "topic_name");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The suite is not tested here; the record is passed on as it is, and a false result becomes
    // DDS_RETCODE_ERROR.
    return DDS_DomainParticipantTrustPlugins_getDataProtectionKind(&self->trust_plugins, topic_name, protection_kind)
               ? DDS_RETCODE_OK
               : DDS_RETCODE_ERROR;
}

}  // extern "C"
