// The participant's operations that do not create children: type
// registration, ignoring remote entities, liveliness assertion, the
// participant's clock and its built-in topic key.
#include <cstring>

#include "domain/domain_participant_discovery.h"
#include "domain/domain_participant_impl.h"
#include "domain/domain_participant_parts.h"
#include "domain/domain_participant_topics.h"
#include "infrastructure/activity_scope.h"
#include "qolvcore/pres_participant.h"
#include "qolvcore/pres_topic.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"

// Turns the participant's C entry points into calls on the presentation core held in
// self->presentation.core, or on the discovery part for the last three. A typical operation checks
// its arguments, gets a worker, opens an activity scope for logging, tests that the operation is
// legal against the participant's table area, and then calls down. The ignore family and the
// liveliness assertion share that sequence through a guard object; the others spell it out, some
// in a different order, and the plain getters skip most of it. Results from below are mapped to
// DDS return codes, with some core reasons deliberately treated as success.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

// Counts characters without the terminator: a name of 255 passes, one of 256 is refused.
constexpr size_t kNameMaxLength = 255;

// The null test must stay first because strlen needs a real string. An empty name passes this
// check.
bool validName(const char *name) { return name != nullptr && std::strlen(name) <= kNameMaxLength; }

// Reads exactly four octets, most significant first, so the result does not depend on the host's
// byte order: 00 00 01 c1 gives 0x000001c1. The octets are widened to uint32_t before shifting
// because a plain octet would promote to signed int, and a shift by 24 could reach its sign bit.
uint32_t bigEndianWord(const DDS_Octet *p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The core GUID a handle names: its 16 octets as four big-endian words.
PRESGuid guidOfHandle(const DDS_InstanceHandle_t &handle) {
    // The last word, octets 12 to 15, is the entity id; resume_endpoint_discovery tests that same
    // word to recognise a participant's handle.
    return PRESGuid{bigEndianWord(handle.value), bigEndianWord(handle.value + 4), bigEndianWord(handle.value + 8),
                    bigEndianWord(handle.value + 12)};
}

// The guards every guarded operation runs in this order: the worker, the
// activity, enablement (when asked), legality against the table area.
class Guard {
public:
    // Only stores the pointers; nothing is checked until enter() runs. The caller must have
    // refused a null self already, since enter() dereferences it, and the method string is not
    // copied, so it has to outlive the guard.
    Guard(DDS_DomainParticipant *self, const char *method) : self_(self), method_(method) {}

    // Returns at the first guard that fails, having logged it under the caller's method name, so
    // the caller just passes the code on. A null parameter selects an activity template without
    // arguments, and value is then ignored.
    DDS_ReturnCode_t enter(bool needsEnabled, const ZUVLogMessageTemplate *activity, const char *parameter,
                           DDS_UnsignedLong value = 0) {
        // Comes first because the legality test below and the caller's core call both take this
        // worker.
        worker_ = qolv::participant::workerOf(self_);
        if (worker_ == nullptr) {
            DDSLog_exception(SUBMODULE, method_, DDS_LOG_GET_FAILURE_s, "worker");
            return DDS_RETCODE_ERROR;
        }
        // The scope is a member rather than a local, so the activity opened here outlasts enter()
        // and still covers the core call the caller makes afterwards. It also covers the failures
        // logged by the two checks below.
        scope_.entity(self_, "DP", self_->name);
        if (parameter != nullptr) {
            scope_.activity(activity, parameter, value);
        } else {
            scope_.activity(activity);
        }
        // Tested before legality, so a participant that is not enabled reports NOT_ENABLED even if
        // the operation would also be illegal.
        if (needsEnabled && !self_->entity.is_enabled(qolv::participant::entityOf(self_))) {
            DDSLog_exception(SUBMODULE, method_, DDS_LOG_NOT_ENABLED);
            return DDS_RETCODE_NOT_ENABLED;
        }
        if (!DDS_DomainParticipant_is_operation_legalI(qolv::participant::entityOf(self_), self_->concurrency.table_ea,
                                                       DDS_BOOLEAN_TRUE, nullptr, worker_)) {
            DDSLog_exception(SUBMODULE, method_, DDS_LOG_ILLEGAL_OPERATION);
            return DDS_RETCODE_ILLEGAL_OPERATION;
        }
        return DDS_RETCODE_OK;
    }
    // Null until enter() has obtained a worker; after enter() returns OK it is non-null.
    REDAWorker *worker() const { return worker_; }

private:
    DDS_DomainParticipant *self_;
    const char *method_;
    REDAWorker *worker_ = nullptr;
    // Closes the activity when the guard is destroyed, so a guard must stay in scope until the
    // guarded work is done.
    qolv::ActivityScope scope_;
};

// Selects the core call in ignore(). Publications and subscriptions share kEndpoint because the
// core ignores both by GUID through one function; their wrappers differ only in the strings used
// for logging.
enum class IgnoreKind { kParticipant, kTopic, kEndpoint };

// Common body of the four ignore operations. Bad arguments are refused before the guard runs,
// guard failures are returned unchanged, and a refusal by the core becomes DDS_RETCODE_ERROR
// whatever its reason. activityParameter labels the activity, while failure is the text logged
// when the core refuses.
DDS_ReturnCode_t ignore(DDS_DomainParticipant *self, const DDS_InstanceHandle_t *handle, IgnoreKind kind,
                        const char *activityParameter, const char *failure, const char *method) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // A handle whose isValid flag is clear is refused like a null one, so its octets are never
    // turned into a GUID.
    if (handle == nullptr || !handle->isValid) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "handle");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Lives to the end of the function so that the activity stays open across the core call.
    Guard guard(self, method);
    const DDS_ReturnCode_t rc =
        guard.enter(true, DDS_ACTIVITY_IGNORE_eX, activityParameter, bigEndianWord(handle->value + 12));
    if (rc != DDS_RETCODE_OK) return rc;
    const PRESGuid guid = guidOfHandle(*handle);
    PRESParticipant *core = self->presentation.core;
    int reason = ZUV_RESULT_OK;
    // Starts as failure, so a kind that no case handles would be reported as an error instead of
    // passing as done.
    int ok = 0;
    switch (kind) {
        case IgnoreKind::kParticipant:
            ok = PRESParticipant_ignoreRemoteParticipant(core, &reason, &guid, guard.worker());
            break;
        case IgnoreKind::kTopic:
            // Topics are ignored by the handle itself, not by a GUID. The cast relies on
            // DDS_InstanceHandle_t and the core's PRESInstanceHandle having the same layout, so
            // the two must change together.
            ok = PRESParticipant_ignoreTopicByHandle(
                core, &reason, reinterpret_cast<const PRESInstanceHandle *>(handle), guard.worker());
            break;
        case IgnoreKind::kEndpoint:
            ok = PRESParticipant_ignoreRemoteEndpoint(core, &reason, &guid, guard.worker());
            break;
    }
    if (!ok) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_IGNORE_FAILURE_s, failure);
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

}  // namespace

extern "C" {

// Copies the four GUID words as integers, with no byte swapping. Both pointers must be non-null.
void DDS_BuiltinTopicKey_from_guidI(DDS_BuiltinTopicKey_t *key, const PRESGuid *guid) {
    key->value[0] = guid->hostId;
    key->value[1] = guid->appId;
    key->value[2] = guid->instanceId;
    key->value[3] = guid->objectId;
}

// ---- Types -----------------------------------------------------------------------------------

DDS_ReturnCode_t DDS_DomainParticipant_register_type(DDS_DomainParticipant *self, const char *type_name,
                                                     const struct PRESTypePlugin *type_plugin,
                                                     void *registration_data) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_register_type";
    // Picks the first bad argument in the order self, type_plugin, type_name, so one call logs one
    // name. With a null plugin and a 300-character name, for example, the log says "type_plugin".
    // The name test covers both null and over-long names.
    const char *badParameter = self == nullptr          ? "self"
                               : type_plugin == nullptr ? "type_plugin"
                               : !validName(type_name)  ? "type_name"
                                                        : nullptr;
    if (badParameter != nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, badParameter);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    REDAWorker *worker = qolv::participant::workerOf(self);
    if (worker == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_GET_FAILURE_s, "worker");
        return DDS_RETCODE_ERROR;
    }
    qolv::ActivityScope activity;
    activity.entity(self, "DP", self->name);
    // Safe to log the name here only because the argument check above has already refused null.
    activity.activity(DDS_ACTIVITY_REGISTER_TYPE_s, type_name);
    PRESParticipant *core = self->presentation.core;
    // Checked before the legality test, as there is nothing to register the type with when the
    // core is null.
    if (core == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_GET_FAILURE_s, "participant");
        return DDS_RETCODE_ERROR;
    }
    if (!DDS_DomainParticipant_is_operation_legalI(qolv::participant::entityOf(self), self->concurrency.table_ea,
                                                   DDS_BOOLEAN_TRUE, nullptr, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    // Starts as ZUV_RESULT_OK, and the code after the call reads it when registration returns
    // zero, so a refusal that leaves it at OK still counts as success.
    int reason = ZUV_RESULT_OK;
    if (PRESParticipant_registerType(core, &reason, type_name, type_plugin, registration_data, worker)) {
        return DDS_RETCODE_OK;
    }
    // The same type again is no error; another type under a name in use
    // is refused (the first stays in use).
    if (reason == ZUV_RESULT_OK || reason == ZUV_RESULT_NAME_NOT_UNIQUE) return DDS_RETCODE_OK;
    DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "failed to register user type with participant");
    // The reasons accepted above never get here. The rest are translated one by one, so the caller
    // can see a more specific code than the plain ERROR that unregistering returns.
    return DDS_ReturnCode_from_presentation_return_codeI(reason);
}

// Undoes a registration by name and can be repeated without error. Only a null name is refused
// here; the length limit is applied when registering.
DDS_ReturnCode_t DDS_DomainParticipant_unregister_type(DDS_DomainParticipant *self, const char *type_name) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_unregister_type";
    if (self == nullptr || type_name == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "type_name");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    REDAWorker *worker = qolv::participant::workerOf(self);
    if (worker == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_GET_FAILURE_s, "worker");
        return DDS_RETCODE_ERROR;
    }
    qolv::ActivityScope activity;
    activity.entity(self, "DP", self->name);
    activity.activity(DDS_ACTIVITY_UNREGISTER_TYPE_s, type_name);
    if (!DDS_DomainParticipant_is_operation_legalI(qolv::participant::entityOf(self), self->concurrency.table_ea,
                                                   DDS_BOOLEAN_TRUE, nullptr, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    int reason = ZUV_RESULT_OK;
    if (PRESParticipant_unregisterType(self->presentation.core, &reason, type_name, worker)) return DDS_RETCODE_OK;
    // A name that is not registered has nothing to undo.
    if (reason == ZUV_RESULT_NOT_FOUND) return DDS_RETCODE_OK;
    // Any reason other than NOT_FOUND ends here and is reported as the same generic error, without
    // translating it.
    DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "failed to unregister user type with participant");
    return DDS_RETCODE_ERROR;
}

// Quiet lookup behind is_type_registered and get_typecode. Null arguments give null without a log
// entry, and there is no activity, enablement or legality check.
const PRESTypePlugin *DDS_DomainParticipant_get_type_pluginI(DDS_DomainParticipant *self, const char *type_name) {
    if (self == nullptr || type_name == nullptr) return nullptr;
    return PRESParticipant_lookupTypePlugin(self->presentation.core, type_name, qolv::participant::workerOf(self));
}

// Gives false for null arguments as well as for an unknown name, and logs neither.
DDS_Boolean DDS_DomainParticipant_is_type_registered(DDS_DomainParticipant *self, const char *type_name) {
    return DDS_DomainParticipant_get_type_pluginI(self, type_name) != nullptr ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Unlike the quiet lookup, this logs null arguments. A null result may also mean that the type is
// not registered, or that its plugin carries no type code; those two cases are not logged.
DDS_TypeCode *DDS_DomainParticipant_get_typecode(DDS_DomainParticipant *self, const char *type_name) {
    if (self == nullptr || type_name == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_DomainParticipant_get_typecode", DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr ? "self" : "type_name");
        return nullptr;
    }
    const PRESTypePlugin *plugin = DDS_DomainParticipant_get_type_pluginI(self, type_name);
    // Hands out the very object the plugin points to, not a copy. The cast removes const only to
    // fit the return type, so callers should treat the result as read-only and must not free it.
    return plugin != nullptr ? const_cast<DDS_TypeCode *>(plugin->typeCode) : nullptr;
}

// ---- Ignoring remote entities ----------------------------------------------------------------

DDS_ReturnCode_t DDS_DomainParticipant_ignore_participant(DDS_DomainParticipant *self,
                                                          const DDS_InstanceHandle_t *handle) {
    return ignore(self, handle, IgnoreKind::kParticipant, "DP", "participant",
                  "DDS_DomainParticipant_ignore_participant");
}

// The only ignore operation that goes to the core by handle instead of GUID.
DDS_ReturnCode_t DDS_DomainParticipant_ignore_topic(DDS_DomainParticipant *self, const DDS_InstanceHandle_t *handle) {
    return ignore(self, handle, IgnoreKind::kTopic, "Topic", "ignore topic", "DDS_DomainParticipant_ignore_topic");
}

DDS_ReturnCode_t DDS_DomainParticipant_ignore_publication(DDS_DomainParticipant *self,
                                                          const DDS_InstanceHandle_t *handle) {
    return ignore(self, handle, IgnoreKind::kEndpoint, "DW", "publication", "DDS_DomainParticipant_ignore_publication");
}

DDS_ReturnCode_t DDS_DomainParticipant_ignore_subscription(DDS_DomainParticipant *self,
                                                           const DDS_InstanceHandle_t *handle) {
    return ignore(self, handle, IgnoreKind::kEndpoint, "DR", "subscription",
                  "DDS_DomainParticipant_ignore_subscription");
}

// ---- Liveliness, time and identity -------------------------------------------------------------

DDS_ReturnCode_t DDS_DomainParticipant_assert_liveliness(DDS_DomainParticipant *self) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_assert_liveliness";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    Guard guard(self, METHOD_NAME);
    // Null parameter because this activity's template takes no arguments. The participant must be
    // enabled, so asserting earlier returns NOT_ENABLED.
    const DDS_ReturnCode_t rc = guard.enter(true, DDS_ACTIVITY_ASSERT_LIVELINESS, nullptr);
    if (rc != DDS_RETCODE_OK) return rc;
    int reason = ZUV_RESULT_OK;
    if (!PRESParticipant_assertLiveliness(self->presentation.core, &reason, guard.worker())) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "assert liveliness");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// Reads the time from the first clock found: the global internal clock, the global external clock,
// the clock named in the participant's QoS, then the system clock. current_time is written only on
// success. The participant need not be enabled.
DDS_ReturnCode_t DDS_DomainParticipant_get_current_time(DDS_DomainParticipant *self, DDS_Time_t *current_time) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_get_current_time";
    if (self == nullptr || current_time == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "current_time");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // These globals take precedence over the participant's own setting. If either is set, the QoS
    // is not read at all.
    ZUVClock *clock = QOLV_g_internalDefaults.clock != nullptr ? QOLV_g_internalDefaults.clock
                                                               : QOLV_g_internalDefaults.external_clock;
    if (clock == nullptr) {
        // Initialized before get_qos fills it and finalized on both the failure and the success
        // path below; a new early return in this block must finalize it too.
        DDS_DomainParticipantQos qos;
        DDS_DomainParticipantQos_initialize(&qos);
        if (DDS_DomainParticipantPresentation_get_qos(&self->presentation, self, &qos, DDS_BOOLEAN_TRUE,
                                                      qolv::participant::workerOf(self)) != 0) {
            DDS_DomainParticipantQos_finalize(&qos);
            DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "participant QoS");
            return DDS_RETCODE_ERROR;
        }
        const DDS_Property_t *named =
            DDS_PropertyQosPolicyHelper_lookup_property(&qos.property, "dds.clock.external_clock");
        // A property that is absent or has no value selects the system clock. A named clock for
        // which the lookup returns null does not fall back to the system clock; it ends in the
        // null check below.
        clock = named != nullptr && named->value != nullptr
                    ? DDS_DomainParticipant_get_clock_from_stringI(self->globals, named->value)
                    : DDS_DomainParticipantGlobals_get_system_clock();
        // Must follow the clock selection, because named points into this QoS and its value is
        // read there.
        DDS_DomainParticipantQos_finalize(&qos);
    }
    if (clock == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "external clock");
        return DDS_RETCODE_ERROR;
    }
    ZUVNtpTime now{};
    // A zero result means failure; the caller's output has not been touched at that point.
    if (!ZUVClock_getTime(clock, &now)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "time");
        return DDS_RETCODE_ERROR;
    }
    DDS_Time_from_ntp_time(current_time, &now);
    return DDS_RETCODE_OK;
}

// Fills the key from the participant's own GUID. It makes no enablement or legality check, so it
// can be used before the participant is enabled.
DDS_ReturnCode_t DDS_DomainParticipant_get_builtin_topic_key(DDS_DomainParticipant *self, DDS_BuiltinTopicKey_t *key) {
    if (self == nullptr || key == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_DomainParticipant_get_builtin_topic_key", DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr ? "self" : "key");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    PRESGuid guid{};
    PRESParticipant_getGuid(self->presentation.core, &guid);
    DDS_BuiltinTopicKey_from_guidI(key, &guid);
    return DDS_RETCODE_OK;
}

// Returns 0 for a null participant, which a caller cannot tell from a mask with no bits set,
// except through the log.
DDS_UnsignedLong DDS_DomainParticipant_get_builtin_endpoint_mask(DDS_DomainParticipant *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_DomainParticipant_get_builtin_endpoint_mask", DDS_LOG_BAD_PARAMETER_s, "self");
        return 0;
    }
    return PRESParticipant_getBuiltinEndpointMask(self->presentation.core);
}

// ---- Discovery ------------------------------------------------------------------------------

DDS_ReturnCode_t DDS_DomainParticipant_resume_endpoint_discovery(
    DDS_DomainParticipant *self, const DDS_InstanceHandle_t *remote_participant_handle) {
    // The handle is validated before the participant's state, so a wrong handle gives
    // BAD_PARAMETER even on a participant that is not enabled. A handle ending in 00 00 01 c1
    // passes, while one ending in 00 00 01 c2 is refused.
    static const char *const METHOD_NAME = "DDS_DomainParticipant_resume_endpoint_discovery";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Only a participant's handle: its entity id is 00 00 01 c1.
    if (remote_participant_handle == nullptr || !remote_participant_handle->isValid ||
        bigEndianWord(remote_participant_handle->value + 12) != 0x000001c1u) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "remote_participant_handle");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Tested before a worker is fetched, the reverse of the order in Guard, and the activity is
    // opened only once all checks have passed.
    if (!self->entity.is_enabled(qolv::participant::entityOf(self))) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_NOT_ENABLED);
        return DDS_RETCODE_NOT_ENABLED;
    }
    REDAWorker *worker = qolv::participant::workerOf(self);
    if (worker == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "worker");
        return DDS_RETCODE_ERROR;
    }
    if (!DDS_DomainParticipant_is_operation_legalI(qolv::participant::entityOf(self), self->concurrency.table_ea,
                                                   DDS_BOOLEAN_TRUE, nullptr, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    qolv::ActivityScope activity;
    activity.entity(self, "DP", self->name);
    activity.activity(DDS_ACTIVITY_RESUME_ENDPOINT_DISCOVERY);
    const PRESGuid guid = guidOfHandle(*remote_participant_handle);
    // Functions of the discovery part return 0 on success, the opposite of the PRESParticipant
    // calls above, where nonzero is success. Keep the comparison in mind when copying code between
    // the two.
    return DDS_DomainParticipantDiscovery_resume_endpoint_discovery(&self->discovery, &guid, worker) == 0
               ? DDS_RETCODE_OK
               : DDS_RETCODE_ERROR;
}

// Does not require an enabled participant, so the period can be set before enabling. Needs a
// worker and a legal operation, like the getter below.
DDS_ReturnCode_t DDS_DomainParticipant_set_dns_tracker_polling_period(DDS_DomainParticipant *self,
                                                                      const DDS_Duration_t *polling_period) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_set_dns_tracker_polling_period";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The null test comes first so that the consistency check gets a real duration. An
    // inconsistent period is refused here and never reaches the discovery part.
    if (polling_period == nullptr ||
        !DDS_DiscoveryConfigQosPolicy_is_dns_tracker_polling_period_consistent(polling_period)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "polling_period");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    REDAWorker *worker = qolv::participant::workerOf(self);
    if (worker == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "worker");
        return DDS_RETCODE_ERROR;
    }
    if (!DDS_DomainParticipant_is_operation_legalI(qolv::participant::entityOf(self), self->concurrency.table_ea,
                                                   DDS_BOOLEAN_TRUE, nullptr, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    qolv::ActivityScope activity;
    activity.entity(self, "DP", self->name);
    activity.activity(DDS_ACTIVITY_SET_DNS_POLLING_PERIOD);
    // Nonzero is failure here too, and is reported as a plain ERROR.
    if (DDS_DomainParticipantDiscovery_setDnsTrackerPeriod(&self->discovery, polling_period, worker) != 0) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_SET_FAILURE_s, "DNS tracker period");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// Counterpart of the setter, with the activity opened before the legality test, so an illegal call
// is logged inside the activity. It does not require an enabled participant either.
DDS_ReturnCode_t DDS_DomainParticipant_get_dns_tracker_polling_period(DDS_DomainParticipant *self,
                                                                      DDS_Duration_t *polling_period) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_get_dns_tracker_polling_period";
    if (self == nullptr || polling_period == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "polling_period");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    REDAWorker *worker = qolv::participant::workerOf(self);
    if (worker == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "worker");
        return DDS_RETCODE_ERROR;
    }
    qolv::ActivityScope activity;
    activity.entity(self, "DP", self->name);
    activity.activity(DDS_ACTIVITY_GET_DNS_POLLING_PERIOD);
    if (!DDS_DomainParticipant_is_operation_legalI(qolv::participant::entityOf(self), self->concurrency.table_ea,
                                                   DDS_BOOLEAN_TRUE, nullptr, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    // The discovery part receives the caller's duration directly, with no local copy in between,
    // so the output should be relied on only when OK is returned.
    if (DDS_DomainParticipantDiscovery_getDnsTrackerPeriod(&self->discovery, polling_period, worker) != 0) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "DNS tracker period");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

}  // extern "C"
