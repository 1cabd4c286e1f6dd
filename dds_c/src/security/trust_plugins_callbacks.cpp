// What the security plug-in library calls back into the participant
// library for: whether a sample hash it was handed holds a value, and a
// change of a participant's security state, which the plug-in reports on
// whatever thread it runs and the participant's core acts on.
#include "dds_c/dds_c_trust_plugins.h"
#include "domain/domain_participant_impl.h"
#include "infrastructure/participant_access.h"
#include "qolvcore/pres_participant_trust.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"
#include "security/trust_plugins_forwarding.h"

using namespace qolv::trust;

namespace {

constexpr const char *kStatusMethod = "DDS_DomainParticipantTrustPlugins_on_status_changed";

// The participant the authentication table belongs to, with its worker
// and core participant; false (the missing piece printed) when one is
// missing.  No worker is known before the last two are found, so those
// lines go out only as the library's masks allow.
struct StatusTarget {
    DDS_DomainParticipant *participant = nullptr;
    REDAWorker *worker = nullptr;
    PRESParticipant *core = nullptr;
};

bool findStatusTarget(DDS_TrustAuthenticationPlugin *auth, StatusTarget *target) {
    if (auth == nullptr || auth->get_domain_participant == nullptr) {
        report(DDS_LOG_LEVEL_EXCEPTION, nullptr, kStatusMethod, ZUV_LOG_CONFIG_FAILURE_TEMPLATE, "%s",
               "Trust plugins get_domain_participant function is not set");
        return false;
    }
    target->participant = auth->get_domain_participant(auth);
    if (target->participant == nullptr) {
        report(DDS_LOG_LEVEL_EXCEPTION, nullptr, kStatusMethod, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s",
               "DDS participant from authentication plugin");
        return false;
    }
    target->worker = DDS_DomainParticipant_get_workerI(DDS_DomainParticipant_as_entity(target->participant));
    if (target->worker == nullptr) {
        report(DDS_LOG_LEVEL_EXCEPTION, nullptr, kStatusMethod, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s",
               "worker from authentication plugin");
        return false;
    }
    target->core = DDS_DomainParticipant_get_presentation_participantI(target->participant);
    if (target->core == nullptr) {
        report(DDS_LOG_LEVEL_EXCEPTION, target->worker, kStatusMethod, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s",
               "presentation participant from DDS participant");
        return false;
    }
    return true;
}

}  // namespace

extern "C" {

DDS_Boolean DDS_SampleHash_is_valid(const DDS_SampleHash *self) {
    return self != nullptr && (self->flags & 0x1u) != 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

void DDS_DomainParticipantTrustPlugins_on_status_changed(DDS_TrustAuthenticationPlugin *self, void *status,
                                                         DDS_Long status_kind) {
    StatusTarget target;
    if (!findStatusTarget(self, &target)) return;
    if (PRESParticipant_onSecureStatusChanged(target.core, status, status_kind, target.worker) != ZUV_RESULT_OK) {
        report(DDS_LOG_LEVEL_EXCEPTION, target.worker, kStatusMethod, ZUV_LOG_FAILURE_TEMPLATE, "%s",
               "change security status");
    }
}

}  // extern "C"
