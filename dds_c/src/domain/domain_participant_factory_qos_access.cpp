// Reading and changing the participant factory's QoS.
#include "dds_c/dds_c_domain_factory_qos.h"
#include "dds_c/dds_c_logger.h"
#include "domain/domain_participant_factory_impl.h"
#include "domain/domain_participant_factory_profiles.h"
#include "infrastructure/domain_participant_globals.h"
#include "qolvcore/osapi_thread.h"
#include "runtime/log_private.h"
#include "runtime/monitoring_seam.h"

// Reads and replaces the participant factory's QoS record under the factory mutex. Reading copies
// the record out to the caller. Replacing builds a private copy first, compares it with the
// current record, applies changed logging and monitoring settings, and only then swaps the copy in
// and hands its profile part to the QoS provider. The mutex is given away around the monitoring
// step and released before the profiles are loaded again, so the code tracks whether it still
// holds it.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

const ZUVLogMessageTemplate kInconsistentQos[1] = {{0x020F0C83u, "ERROR: Inconsistent QoS\n"}};
const ZUVLogMessageTemplate kCouldNotLogQos[1] = {{0x020F0C84u, "ERROR: could not log '%s' QoS object\n"}};

// The activity of an operation, pushed for its whole scope.
class Activity {
public:
    explicit Activity(const ZUVLogMessageTemplate *activity)
        : pushed_(ZUVOsapiActivityContext_pushActivity(activity) != 0) {}
    ~Activity() {
        if (pushed_) ZUVOsapiActivityContext_pop(1);
    }
    // A copy would pop the same activity a second time.
    Activity(const Activity &) = delete;
    Activity &operator=(const Activity &) = delete;

private:
    // True only when the push succeeded; popping after a refused push would remove an entry that
    // belongs to an outer operation.
    bool pushed_;
};

// Hands back the code it was given, so that a failure can be logged and returned in one
// expression.
DDS_ReturnCode_t reportTemplateFailure(const char *method, const char *what, DDS_ReturnCode_t result) {
    DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "%s", what);
    return result;
}

// The factory mutex is held; gives it and reports a failure to give it.
DDS_ReturnCode_t unlockFactory(DDS_DomainParticipantFactory *self, const char *method, DDS_ReturnCode_t result) {
    // A failed unlock replaces the incoming result, even an earlier failure:
    // DDS_RETCODE_IMMUTABLE_POLICY would leave here as DDS_RETCODE_ERROR.
    if (DDS_DomainParticipantFactory_unlockI(self) != 0) {
        return reportTemplateFailure(method, "unlock factory", DDS_RETCODE_ERROR);
    }
    return result;
}

}  // namespace

extern "C" {

DDS_ReturnCode_t DDS_DomainParticipantFactory_get_qos(DDS_DomainParticipantFactory *self,
                                                      DDS_DomainParticipantFactoryQos *qos) {
    static const char *const METHOD = "DDS_DomainParticipantFactory_get_qos";
    if (self == nullptr || qos == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "qos");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    Activity activity(DDS_ACTIVITY_GET_QOS);
    if (DDS_DomainParticipantFactory_lockI(self) != 0) {
        return reportTemplateFailure(METHOD, "lock factory", DDS_RETCODE_ERROR);
    }
    // Copied under the mutex, so that a concurrent set_qos cannot swap the record halfway through.
    // A failed copy still goes through the unlock and its code is returned.
    const DDS_ReturnCode_t result = DDS_DomainParticipantFactoryQos_copy(qos, &self->qos);
    return unlockFactory(self, METHOD, result);
}

DDS_ReturnCode_t DDS_DomainParticipantFactory_set_qos(DDS_DomainParticipantFactory *self,
                                                      const DDS_DomainParticipantFactoryQos *qos) {
    static const char *const METHOD = "DDS_DomainParticipantFactory_set_qos";
    if (self == nullptr || qos == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "qos");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    Activity activity(DDS_ACTIVITY_SET_QOS);
    // A record that cannot be logged is only reported; the change itself goes on.
    if (DDS_DomainParticipantFactoryQos_log(qos) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD, kCouldNotLogQos, "DDS_DomainParticipantFactoryQos");
    }
    // Checked before any lock or copy is taken, so a refusal here has nothing to undo.
    if (!DDS_DomainParticipantFactoryQos_is_consistentI(qos)) {
        DDSLog_exception(SUBMODULE, METHOD, kInconsistentQos);
        return DDS_RETCODE_INCONSISTENT_POLICY;
    }
    // The new record is copied first, so that a failed copy leaves the
    // factory's QoS as it was.
    DDS_DomainParticipantFactoryQos next;
    // Initialized first, so that finalize has a valid record to work on even when the copy fails
    // partway.
    DDS_DomainParticipantFactoryQos_initialize(&next);
    if (DDS_DomainParticipantFactoryQos_copy(&next, qos) != DDS_RETCODE_OK) {
        DDS_DomainParticipantFactoryQos_finalize(&next);
        return reportTemplateFailure(METHOD, "copy factory QoS", DDS_RETCODE_OUT_OF_RESOURCES);
    }
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    DDS_DomainParticipantGlobals *globals = DDS_DomainParticipantGlobals_get_instanceI();
    bool locked = false;
    // Lock order is globals first, then the factory. The globals lock is needed only while the
    // worker factory is looked up and the limits are checked; it is given back right after, while
    // the factory mutex stays held for the steps below.
    if (DDS_DomainParticipantGlobals_lock(globals) != 0) {
        result = reportTemplateFailure(METHOD, "lock globals", DDS_RETCODE_ERROR);
    } else if (DDS_DomainParticipantFactory_lockI(self) != 0) {
        DDS_DomainParticipantGlobals_unlock(globals);
        result = reportTemplateFailure(METHOD, "lock factory", DDS_RETCODE_ERROR);
    } else {
        locked = true;
        // The worker factory is built from the resource limits: once this
        // factory has handed out a worker they stay as they are.
        const bool fixed = DDS_DomainParticipantGlobals_get_worker_factoryI() != nullptr &&
                           self->worker_factory_requested.load(std::memory_order_acquire) != 0;
        // Both conditions must hold for the limits to be fixed: with a worker factory present but
        // worker_factory_requested still 0 for this factory, the check is told that they may
        // change.
        if (!DDS_SystemResourceLimitsQosPolicy_check_immutableI(&self->qos.resource_limits, &next.resource_limits,
                                                                fixed ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE)) {
            result = DDS_RETCODE_IMMUTABLE_POLICY;
        }
        // Reported only when the check passed, so that an immutable policy result is not
        // overwritten here.
        if (DDS_DomainParticipantGlobals_unlock(globals) != 0 && result == DDS_RETCODE_OK) {
            result = reportTemplateFailure(METHOD, "unlock globals", DDS_RETCODE_ERROR);
        }
    }
    // Compared with the record still in place, so this has to come before the swap. Unchanged
    // settings leave the logger alone.
    if (result == DDS_RETCODE_OK && !DDS_LoggingQosPolicy_equals(&next.logging, &self->qos.logging) &&
        !QOLV_Config_Logger_configure_from_qos_policy(QOLV_Config_Logger_get_instance(), &next.logging)) {
        result = reportTemplateFailure(METHOD, "set logging qos policy", DDS_RETCODE_ERROR);
    }
    if (result == DDS_RETCODE_OK && !DDS_MonitoringQosPolicy_equals(&next.monitoring, &self->qos.monitoring)) {
        // Monitoring configuration enters the factory again.
        locked = false;
        // locked is already false at this point, so a failed unlock, configuration or relock
        // reaches the end without a second unlock. Only a successful relock sets it again.
        if (DDS_DomainParticipantFactory_unlockI(self) != 0) {
            result = DDS_RETCODE_ERROR;
        } else if (ZUV_Monitoring_configureFromQosPolicy(self, &next.monitoring) == 0) {
            result = reportTemplateFailure(METHOD, "configure monitoring", DDS_RETCODE_ERROR);
        } else if (DDS_DomainParticipantFactory_lockI(self) != 0) {
            result = DDS_RETCODE_ERROR;
        } else {
            locked = true;
        }
    }
    bool profileChanged = false;
    if (result == DDS_RETCODE_OK) {
        profileChanged = !DDS_ProfileQosPolicy_equals(&next.profile, &self->qos.profile);
        // Swap in the new record; the old one is released below.
        const DDS_DomainParticipantFactoryQos previous = self->qos;
        // Plain struct assignments exchange the contents without a deep copy, so no allocation can
        // fail here and each record keeps exactly one owner to finalize it.
        self->qos = next;
        next = previous;
        // The provider gets the profile settings now in place; next.profile holds the old ones by
        // this point.
        result = DDS_QosProvider_set_profile_qos(DDS_DomainParticipantFactory_get_providerI(self), &self->qos.profile);
        if (result != DDS_RETCODE_OK) reportTemplateFailure(METHOD, "set profile QoS of the provider", result);
    }
    if (locked) result = unlockFactory(self, METHOD, result);
    // Releases the old record after a swap, or the unused new copy when a step before the swap
    // failed.
    DDS_DomainParticipantFactoryQos_finalize(&next);
    // Loading takes the factory mutex itself, so it may start only after the unlock above. Its
    // result becomes the result of set_qos, although the new record is already in place by then.
    if (result != DDS_RETCODE_OK) return result;
    // Every source is read again; the documents' factory settings apply
    // again only when the sources changed.
    return DDS_DomainParticipantFactory_load_profilesI(self, DDS_BOOLEAN_TRUE,
                                                       profileChanged ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE);
}

}  // extern "C"
