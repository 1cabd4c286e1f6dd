// The roads the status getters and their test setters of writers and
// readers share: the activity, the precondition, then the core record read
// (or planted) on the stack and converted.
//
// K describes the entity kind: Entity, Core (the core endpoint), kSubmodule,
// kTag (activity context) and coreOf(self).
#ifndef DDS_C_INFRASTRUCTURE_ENTITY_STATUS_OPS_H
#define DDS_C_INFRASTRUCTURE_ENTITY_STATUS_OPS_H

#include "dds_c/dds_c_entity.h"
#include "dds_c/dds_c_infrastructure.h"
#include "infrastructure/participant_access.h"
#include "infrastructure/activity_scope.h"
#include "infrastructure/entity_impl.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"

namespace qolv::status_ops {

// How a failure of the core is logged: the message and its argument.
enum class Failure { CoreGet, Get, Set, Any };
struct FailureLog {
    Failure kind;
    const char *text;
};

inline void logFailure(uint32_t submodule, const FailureLog &failure, const char *method) {
    switch (failure.kind) {
        case Failure::CoreGet: DDSLog_exception(submodule, method, ZUV_LOG_GET_FAILURE_s, failure.text); break;
        case Failure::Get: DDSLog_exception(submodule, method, DDS_LOG_GET_FAILURE_s, failure.text); break;
        case Failure::Set: DDSLog_exception(submodule, method, DDS_LOG_SET_FAILURE_s, failure.text); break;
        case Failure::Any: DDSLog_exception(submodule, method, ZUV_LOG_ANY_FAILURE_s, failure.text); break;
    }
}

// "self" and "status" must be given.
template <typename K>
bool badArguments(typename K::Entity *self, const void *status, const char *method) {
    const char *missing = self == nullptr ? "self" : status == nullptr ? "status" : nullptr;
    if (missing == nullptr) return false;
    DDSLog_exception(K::kSubmodule, method, DDS_LOG_BAD_PARAMETER_s, missing);
    return true;
}

enum class Precondition { Enabled, Legal };

// Once the arguments are checked: the activity, the precondition, then
// body(core endpoint, worker), which gives the result.
template <typename K, typename Body>
DDS_ReturnCode_t road(typename K::Entity *self, const ZUVLogMessageTemplate *activity, const char *name,
                      Precondition precondition, const char *method, Body body) {
    REDAWorker *worker = DDS_DomainParticipant_get_workerI(self->as_entity.participant);
    ActivityScope scope;
    scope.entity(self, K::kTag, nullptr);
    scope.activity(activity, name);
    if (precondition == Precondition::Enabled) {
        if (!DDS_Entity_is_enabled(&self->as_entity)) {
            DDSLog_exception(K::kSubmodule, method, DDS_LOG_NOT_ENABLED);
            return DDS_RETCODE_NOT_ENABLED;
        }
    } else if (!DDS_DomainParticipant_is_operation_legalI(self->as_entity.participant, self->as_entity.exclusive_area,
                                                          DDS_BOOLEAN_FALSE, nullptr, worker)) {
        DDSLog_exception(K::kSubmodule, method, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    return body(K::coreOf(self), worker);
}

// A getter: read(core endpoint, &record, worker) fills the core record,
// convert(record) gives the public one (false: a copy failure).
template <typename K, typename Record, typename Read, typename Convert>
DDS_ReturnCode_t getStatus(typename K::Entity *self, const char *name, const FailureLog &readFailure,
                           const char *method, Read read, Convert convert) {
    return road<K>(self, DDS_ACTIVITY_GET_STATUS_s, name, Precondition::Legal, method,
                   [&](typename K::Core *core, REDAWorker *worker) {
                       Record record{};
                       if (!read(core, &record, worker)) {
                           logFailure(K::kSubmodule, readFailure, method);
                           return DDS_RETCODE_ERROR;
                       }
                       if (!convert(record)) {
                           DDSLog_exception(K::kSubmodule, method, DDS_LOG_COPY_FAILURE_s, "status");
                           return DDS_RETCODE_ERROR;
                       }
                       return DDS_RETCODE_OK;
                   });
}

// A test setter of a communication status: the entity must be enabled;
// convert(&record) gives its code (logged with convertFailure), the core's
// refusal of plant(core endpoint, &reason, &record, worker) its reason.
template <typename K, typename Record, typename Convert, typename Plant>
DDS_ReturnCode_t setCommunicationStatus(typename K::Entity *self, const char *name, const char *convertFailure,
                                        const FailureLog &plantFailure, const char *method, Convert convert,
                                        Plant plant) {
    return road<K>(self, DDS_ACTIVITY_SET_STATUS_s, name, Precondition::Enabled, method,
                   [&](typename K::Core *core, REDAWorker *worker) {
                       Record record{};
                       if (const DDS_ReturnCode_t converted = convert(&record); converted != DDS_RETCODE_OK) {
                           DDSLog_exception(K::kSubmodule, method, ZUV_LOG_GET_FAILURE_s, convertFailure);
                           return converted;
                       }
                       int reason = ZUV_RESULT_OK;
                       if (!plant(core, &reason, &record, worker)) {
                           logFailure(K::kSubmodule, plantFailure, method);
                           return DDS_ReturnCode_from_presentation_return_codeI(reason);
                       }
                       return DDS_RETCODE_OK;
                   });
}

// A test setter of counts (cache, protocol): judged as the getters;
// convert(&record) cannot fail, and any refusal of plant(core endpoint,
// &record, worker) is an error.
template <typename K, typename Record, typename Convert, typename Plant>
DDS_ReturnCode_t setCountsStatus(typename K::Entity *self, const char *name, const char *plantFailure,
                                 const char *method, Convert convert, Plant plant) {
    return road<K>(self, DDS_ACTIVITY_SET_STATUS_s, name, Precondition::Legal, method,
                   [&](typename K::Core *core, REDAWorker *worker) {
                       Record record{};
                       convert(&record);
                       if (!plant(core, &record, worker)) {
                           logFailure(K::kSubmodule, {Failure::Any, plantFailure}, method);
                           return DDS_RETCODE_ERROR;
                       }
                       return DDS_RETCODE_OK;
                   });
}

}  // namespace qolv::status_ops

#endif
