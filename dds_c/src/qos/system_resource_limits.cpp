// The system resource limits record.
#include "qos/system_resource_limits.h"

extern "C" {

void DDS_SystemResourceLimitsQosPolicy_get_default(DDS_SystemResourceLimitsQosPolicy *self) {
    // A null self is ignored without a log entry.
    if (self == nullptr) return;
    *self = DDS_SystemResourceLimitsQosPolicy DDS_SYSTEM_RESOURCE_LIMITS_QOS_POLICY_DEFAULT;
}

// Returns false for a null argument and leaves self unwritten. Otherwise one assignment copies the
// whole record.
DDS_Boolean DDS_SystemResourceLimitsQosPolicy_copy(DDS_SystemResourceLimitsQosPolicy *self,
                                                   const DDS_SystemResourceLimitsQosPolicy *other) {
    if (self == nullptr || other == nullptr) return DDS_BOOLEAN_FALSE;
    *self = *other;
    return DDS_BOOLEAN_TRUE;
}

// Two null pointers count as equal. A new field must be added to this comparison, or the save
// below would omit a record that differs only there.
DDS_Boolean DDS_SystemResourceLimitsQosPolicy_equals(const DDS_SystemResourceLimitsQosPolicy *left,
                                                     const DDS_SystemResourceLimitsQosPolicy *right) {
    if (left == nullptr || right == nullptr) return left == right;
    return left->max_objects_per_thread == right->max_objects_per_thread &&
           left->initial_objects_per_thread == right->initial_objects_per_thread;
}

// Transfers both limits without checking them; the ranges are tested by the consistency function
// below. Both pointers must be non-null.
void DDS_SystemResourceLimitsQosPolicy_to_worker_factory_property(REDAWorkerFactoryProperty *property,
                                                                  const DDS_SystemResourceLimitsQosPolicy *self) {
    property->maxObjectsPerThread = self->max_objects_per_thread;
    property->initialObjectsPerThread = self->initial_objects_per_thread;
}

}  // extern "C"

#include "qos/policy_convention.h"

namespace {
// Inclusive upper bound: 261120 is accepted and 261121 is refused.
constexpr DDS_Long kMaxObjectsPerThread = 261120;
}  // namespace

extern "C" {

DDS_Boolean DDS_SystemResourceLimitsQosPolicy_is_consistentI(const DDS_SystemResourceLimitsQosPolicy *self) {
    // The maximum is tested first because it serves as the upper bound of the next test. A failure
    // returns at once, so only one field is reported.
    if (self->max_objects_per_thread < 1 || self->max_objects_per_thread > kMaxObjectsPerThread) {
        QosLog_exception(DDS_LOG_INCONSISTENT_POLICY_WITH_RANGE_sddd, "max_objects_per_thread",
                         self->max_objects_per_thread, 1, kMaxObjectsPerThread);
        return DDS_BOOLEAN_FALSE;
    }
    // With a maximum of 1024, an initial value of 1024 passes, while 1025 and 0 are both refused
    // and logged with the range 1 to 1024.
    if (self->initial_objects_per_thread < 1 || self->initial_objects_per_thread > self->max_objects_per_thread) {
        QosLog_exception(DDS_LOG_INCONSISTENT_POLICY_WITH_RANGE_sddd, "initial_objects_per_thread",
                         self->initial_objects_per_thread, 1, self->max_objects_per_thread);
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_SystemResourceLimitsQosPolicy_check_immutableI(const DDS_SystemResourceLimitsQosPolicy *current,
                                                               const DDS_SystemResourceLimitsQosPolicy *requested,
                                                               DDS_Boolean enforce) {
    // With enforce off, changes are allowed and the two records are not even read.
    if (!enforce) {
        return DDS_BOOLEAN_TRUE;
    }
    // Collects the result instead of returning early, so a request that changes both limits gets
    // both of them logged.
    bool ok = true;
    if (current->max_objects_per_thread != requested->max_objects_per_thread) {
        QosLog_exception(DDS_LOG_IMMUTABLE_POLICY_s, "resource_limits.max_objects_per_thread");
        ok = false;
    }
    if (current->initial_objects_per_thread != requested->initial_objects_per_thread) {
        QosLog_exception(DDS_LOG_IMMUTABLE_POLICY_s, "resource_limits.initial_objects_per_thread");
        ok = false;
    }
    return qolv::qos::toBoolean(ok);
}

void DDS_SystemResourceLimitsQosPolicy_save(const DDS_SystemResourceLimitsQosPolicy *self,
                                            const DDS_SystemResourceLimitsQosPolicy *base, DDS_Boolean commented,
                                            ZUVXMLSaveContext *ctx) {
    // Writes nothing after an earlier error or when the record equals its base. Otherwise both
    // limits are written, even if only one differs.
    if (ctx->error != 0 || (base != nullptr && DDS_SystemResourceLimitsQosPolicy_equals(self, base))) {
        return;
    }
    if (commented) {
        DDS_XMLHelper_save_comment_open(ctx);
    }
    {
        // The enclosing block ends elem's lifetime before the comment is closed, which keeps the
        // whole element inside the comment.
        qolv::qos::SaveElement elem("resource_limits", ctx);
        DDS_XMLHelper_save_long("max_objects_per_thread", self->max_objects_per_thread, nullptr, DDS_BOOLEAN_FALSE,
                                ctx);
        DDS_XMLHelper_save_long("initial_objects_per_thread", self->initial_objects_per_thread, nullptr,
                                DDS_BOOLEAN_FALSE, ctx);
    }
    // Tests the same flag as the opening above, so the comment marks stay paired.
    if (commented) {
        DDS_XMLHelper_save_comment_close(ctx);
    }
}

}  // extern "C"
