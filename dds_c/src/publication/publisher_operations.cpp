// What applications do with a publisher once it exists: its QoS, its
// listener, suspension of its publications, coherent sets, the deletion
// of its writers and the waits for acknowledgments and asynchronous
// publishing.
#include <vector>

#include "domain/domain_participant_groups.h"
#include "domain/domain_participant_impl.h"
#include "domain/group_qos_ops.h"
#include "infrastructure/activity_scope.h"
#include "infrastructure/entity_listener_ops.h"
#include "infrastructure/noop_listeners.h"
#include "publication/datawriter_forwarding.h"
#include "publication/publication_helpers.h"
#include "publication/publisher_impl.h"
#include "qolvcore/ntp_time.h"
#include "qolvcore/pres_group.h"
#include "qolvcore/result.h"
#include "qos/group_limits.h"
#include "monitoring/monitoring_contained.h"
#include "runtime/log_private.h"

// Carries out operations on an existing publisher by checking the call here and then handing it to
// the presentation group beneath. QoS and listener calls go through shared templates, which get
// the publisher's functions and hooks from two trait structs. The publication controls and the
// waits each run through one helper that takes the core operation as a function pointer. QoS
// changes, controls, waits and deletion first ask whether the operation is legal for the
// publisher's worker. Failure reasons from the core come back as DDS return codes.
#define SUBMODULE DDS_SUBMODULE_MASK_PUBLICATION

namespace {

using qolv::hookOf;
using qolv::workerOf;
using qolv::publication::badParameter;
using qolv::publication::entityListenerOf;
using qolv::publication::groupOf;
using qolv::publication::participantOf;

// Asks whether this worker may run the operation under the publisher's exclusive area, and logs a
// refusal so that callers need only return their code. tableArea is true for QoS changes and for
// deleting contained entities, and false for the controls and the waits.
bool legal(DDS_Publisher *self, bool tableArea, REDAWorker *worker, const char *method) {
    if (DDS_DomainParticipant_is_operation_legalI(self->as_entity.participant, self->as_entity.exclusive_area,
                                                  tableArea ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE, nullptr, worker)) {
        return true;
    }
    DDSLog_exception(SUBMODULE, method, DDS_LOG_ILLEGAL_OPERATION);
    return false;
}

// Traits for the listener_ops templates, which reach a publisher's listener through these names.
// It holds only types and static members, so no object of it is needed.
struct PublisherListenerKind {
    using Entity = DDS_Publisher;
    using Listener = DDS_PublisherListener;
    static constexpr uint32_t kSubmodule = SUBMODULE;
    static constexpr const char *kTag = "Pu";
    static constexpr qolv::HookSlot kBeforeSet = &qolv::EntityHooks::on_before_publisher_set_listener;
    static constexpr qolv::HookSlot kAfterSet = &qolv::EntityHooks::on_after_publisher_set_listener;
    static constexpr qolv::HookSlot kGet = &qolv::EntityHooks::on_publisher_get_listener;
    static const Listener &noop() { return qolv::kNoopPublisherListener; }
    // The core is given the fixed presentation listener, not the application's own, or null when
    // installed is false. usedMask is translated into presentation status bits on the way; the
    // second mask is ignored.
    static bool setCore(DDS_Publisher *self, bool installed, DDS_StatusMask usedMask, DDS_StatusMask,
                        REDAWorker *worker, int *reason) {
        return PRESGroup_setListener(groupOf(self), reason, installed ? &DDS_Publisher_PRESENTATION_LISTENER : nullptr,
                                     DDS_StatusMask_get_presentation_maskI(usedMask), worker);
    }
};

// Steps of set_qos after the hook: the checks, then the core group.
DDS_ReturnCode_t applyQos(DDS_Publisher *self, const DDS_PublisherQos *qos, REDAWorker *worker, const char *method) {
    // A failure to print the QoS is logged but does not stop the change.
    if (DDS_PublisherQos_log(qos) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_PRINTING_QOS_FAILURE_s, "DDS_PublisherQos");
    }
    // Holds the name of the first policy found to differ. The tests form an else-if chain, so a
    // QoS that changes both exclusive_area and vendor_specific_entity is reported for
    // exclusive_area alone. The two flags are compared with zero first, so that stored 1 against
    // requested 2 counts as no change.
    const char *immutable = nullptr;
    if (!DDS_ExclusiveAreaQosPolicy_equals(&qos->exclusive_area, &self->exclusive_area)) {
        immutable = "exclusive_area";
    } else if ((qos->asynchronous_publisher.disable_asynchronous_write != 0) !=
               (self->disable_asynchronous_write != 0)) {
        immutable = "disable_asynchronous_write";
    } else if ((qos->protocol.vendor_specific_entity != 0) != (self->vendor_specific_entity != 0)) {
        immutable = "vendor_specific_entity";
    }
    if (immutable != nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_IMMUTABLE_POLICY_s, immutable);
        return DDS_RETCODE_IMMUTABLE_POLICY;
    }
    DDS_DomainParticipant *participant = participantOf(self);
    // Comes after the immutable policies, so a QoS that fails both tests returns the
    // immutable-policy code.
    if (!DDS_PublisherQos_is_consistentI(qos, participant)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_INCONSISTENT_QOS);
        return DDS_RETCODE_INCONSISTENT_POLICY;
    }
    // The blocking kind matters only while asynchronous batching is enabled; with
    // disable_asynchronous_batch set, any kind passes.
    if (!qos->asynchronous_publisher.disable_asynchronous_batch &&
        qos->asynchronous_publisher.asynchronous_batch_blocking_kind != DDS_SEMAPHORE_BLOCKING_KIND) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_UNSUPPORTED_s, "batching blockind kind");
        return DDS_RETCODE_UNSUPPORTED;
    }
    // Placed after the checks on the QoS itself and before the core call, so a refusal leaves the
    // group's property untouched.
    if (!legal(self, true, worker, method)) return DDS_RETCODE_ILLEGAL_OPERATION;

    // The vector owns the buffer for the partition text, and property.partition.name only borrows
    // it. It must stay alive and keep its size until both the core call and the finalize at the
    // end are done.
    std::vector<char> partition(qolv::qos::partitionTextCapacity(qos->partition));
    PRESPsWriterGroupProperty property{};
    property.partition.name = partition.data();
    property.partition.maximumLength = static_cast<uint32_t>(partition.size());
    DDS_ReturnCode_t result = DDS_PublisherQos_to_presentation_qos(qos, DDS_BOOLEAN_FALSE, &property);
    if (result != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "interpret publisher QoS");
    } else {
        int reason = ZUV_RESULT_OK;
        // Monitoring is told only after the core has accepted the property, so a failed change
        // never reaches it. On failure the core's reason replaces the OK left in result by the
        // conversion.
        if (!PRESGroup_setProperty(groupOf(self), &reason, &property, worker)) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_SET_FAILURE_s, "publisher QoS");
            result = DDS_ReturnCode_from_presentation_return_codeI(reason);
        } else if (const DDS_MonitoringListener *monitoring = DDS_Publisher_get_monitoring_listenerI(self);
                   monitoring != nullptr && monitoring->publisher_qos_change_after != nullptr) {
            monitoring->publisher_qos_change_after(self, monitoring->listener_data);
        }
    }
    // Runs on success and after a failed conversion or core call alike. A return added between the
    // conversion and this line would skip it.
    DDS_PublisherQos_finalize_presentation_qosI(&property);
    return result;
}

// Traits for the group_ops templates that get and set QoS. apply supplies the publisher's own
// checks and the core update, while the other functions supply copying, defaults and conversion to
// and from the property type named here.
struct PublisherQosKind {
    using Group = DDS_Publisher;
    using Qos = qolv::ScopedQos<DDS_PublisherQos, DDS_PublisherQos_initialize, DDS_PublisherQos_finalize>;
    using Property = PRESPsWriterGroupProperty;
    static constexpr uint32_t kSubmodule = SUBMODULE;
    static constexpr const char *kTag = "Pu";
    static constexpr const char *kDefaultWord = "default publisher QoS";
    static constexpr qolv::HookSlot kBeforeSetQos = &qolv::EntityHooks::on_before_publisher_set_qos;
    static constexpr qolv::HookSlot kAfterSetQos = &qolv::EntityHooks::on_after_publisher_set_qos;
    // Passing this constant to set_qos is the DDS way of asking for the participant's default
    // publisher QoS, which participantDefault fetches.
    static const DDS_PublisherQos *sentinel() { return &DDS_PUBLISHER_QOS_DEFAULT; }
    static constexpr auto participantDefault = DDS_DomainParticipant_get_default_publisher_qos;
    static constexpr auto copy = DDS_PublisherQos_copy;
    static constexpr auto apply = applyQos;
    // The leading :: is needed because the member has the same name; a plain groupOf in this
    // initializer would find the member being declared.
    static constexpr auto groupOf = ::groupOf;
    static constexpr auto groupDataMax = DDS_DomainParticipant_get_publisher_group_data_max_lengthI;
    static constexpr auto setupProperty = DDS_PublisherQos_setup_presentation_qosI;
    static constexpr auto fromProperty = DDS_PublisherQos_from_presentation_qos;
    static constexpr auto finalizeProperty = DDS_PublisherQos_finalize_presentation_qosI;
};

// The four publication controls share their road.
DDS_ReturnCode_t control(DDS_Publisher *self, const ZUVLogMessageTemplate *activity,
                         int (*operation)(PRESPsWriterGroup *, int *, REDAWorker *), bool pushAfterEnabledCheck,
                         const char *method) {
    // Goes through null check, enabled check, legality check and then the core operation, in that
    // order for all four controls. The operation returns zero on failure and leaves the cause in
    // reason, which is then mapped to a DDS code.
    if (badParameter(self, "self", method)) return DDS_RETCODE_BAD_PARAMETER;
    qolv::ActivityScope scope;
    scope.entity(self, "Pu", nullptr);
    // With the flag false, the activity is already in the scope if a not-enabled error is logged.
    // With it true, as for resume, that error is logged before the activity is added.
    if (!pushAfterEnabledCheck) scope.activity(activity);
    if (!DDS_Publisher_is_enabledI(&self->as_entity)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_NOT_ENABLED);
        return DDS_RETCODE_NOT_ENABLED;
    }
    if (pushAfterEnabledCheck) scope.activity(activity);
    REDAWorker *worker = workerOf(self);
    if (!legal(self, false, worker, method)) return DDS_RETCODE_ILLEGAL_OPERATION;
    int reason = ZUV_RESULT_OK;
    if (!operation(self->presPublisher, &reason, worker)) return DDS_ReturnCode_from_presentation_return_codeI(reason);
    return DDS_RETCODE_OK;
}

// The two waits share their road.
DDS_ReturnCode_t waitFor(DDS_Publisher *self, const DDS_Duration_t *max_wait, const ZUVLogMessageTemplate *activity,
                         int (*operation)(PRESPsWriterGroup *, const ZUVNtpTime *, REDAWorker *), bool pushFirst,
                         const char *method) {
    // The tests short-circuit, so with a null self max_wait is not looked at. A null max_wait goes
    // by the name timeout in the check.
    if (badParameter(self, "self", method) || badParameter(max_wait, "timeout", method)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    REDAWorker *worker = workerOf(self);
    // Without a worker the wait ends here, before an activity scope is opened or the publisher's
    // state is examined.
    if (worker == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "worker");
        return DDS_RETCODE_ERROR;
    }
    qolv::ActivityScope scope;
    scope.entity(self, "Pu", nullptr);
    // This flag runs opposite to the one in control: true adds the activity early, before the
    // enabled check, and false adds it only after the legality check. The wait for acknowledgments
    // passes false, so its not-enabled and illegal-operation errors are logged without the
    // activity.
    if (pushFirst) scope.activity(activity);
    if (!DDS_Publisher_is_enabledI(&self->as_entity)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_NOT_ENABLED);
        return DDS_RETCODE_NOT_ENABLED;
    }
    if (!legal(self, false, worker, method)) return DDS_RETCODE_ILLEGAL_OPERATION;
    if (!pushFirst) scope.activity(activity);
    // The core takes its timeout as NTP time, so the DDS duration is converted once the checks
    // have passed.
    ZUVNtpTime timeout{};
    DDS_Duration_to_ntp_time(max_wait, &timeout);
    // Here the operation's return value is itself the presentation code, whereas the operations
    // given to control return a success flag and a separate reason. The two kinds cannot be
    // swapped.
    return DDS_ReturnCode_from_presentation_return_codeI(operation(self->presPublisher, &timeout, worker));
}

}  // namespace

extern "C" {

// ---- QoS ------------------------------------------------------------------------------

DDS_ReturnCode_t DDS_Publisher_set_qos(DDS_Publisher *self, const DDS_PublisherQos *qos) {
    // Checks specific to a publisher's new QoS belong in applyQos, which the template receives as
    // the apply entry of PublisherQosKind.
    return qolv::group_ops::setQos<PublisherQosKind>(self, qos, "DDS_Publisher_set_qos");
}

DDS_ReturnCode_t DDS_Publisher_get_qos(DDS_Publisher *self, DDS_PublisherQos *qos) {
    return qolv::group_ops::getQos<PublisherQosKind>(self, qos, "DDS_Publisher_get_qos");
}

// ---- Listener ---------------------------------------------------------------------------

DDS_ReturnCode_t DDS_Publisher_set_listenerI(DDS_Publisher *self, const DDS_PublisherListener *listener,
                                             DDS_StatusMask mask, DDS_Boolean warn) {
    // Uses the public name, so messages read the same whether the call came through
    // DDS_Publisher_set_listener or directly.
    static const char *const METHOD_NAME = "DDS_Publisher_set_listener";
    if (badParameter(self, "self", METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    // A listener with an empty mask draws only a warning and the call goes on. Passing a false
    // warn silences the message; DDS_Publisher_set_listener passes true.
    if (mask == DDS_STATUS_MASK_NONE && listener != nullptr && warn) {
        DDSLog_warn(SUBMODULE, METHOD_NAME, ZUV_LOG_LISTENER_MASK_NONE_WARN);
    }
    // The mask is checked against the writer listener embedded in the publisher listener. A null
    // listener skips the check, so it can be passed with any mask.
    if (listener != nullptr && mask != DDS_STATUS_MASK_NONE &&
        !DDS_DataWriter_check_listener_maskI(&listener->as_datawriterlistener, mask, DDS_BOOLEAN_FALSE)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "listener (mask mismatch)");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    qolv::ActivityScope scope;
    scope.entity(self, "Pu", nullptr);
    scope.activity(DDS_ACTIVITY_SET_LISTENER);
    return qolv::listener_ops::setListener<PublisherListenerKind>(self, listener, mask, workerOf(self), METHOD_NAME);
}

DDS_ReturnCode_t DDS_Publisher_set_listener(DDS_Publisher *self, const DDS_PublisherListener *listener,
                                            DDS_StatusMask mask) {
    return DDS_Publisher_set_listenerI(self, listener, mask, DDS_BOOLEAN_TRUE);
}

DDS_ReturnCode_t DDS_Publisher_get_listenerXI(DDS_Publisher *self, DDS_PublisherListener *listener) {
    return qolv::listener_ops::getListenerXI<PublisherListenerKind>(self, listener, "DDS_Publisher_get_listenerXI");
}

DDS_ReturnCode_t DDS_Publisher_get_listenerX(DDS_Publisher *self, DDS_PublisherListener *listener) {
    return qolv::listener_ops::getListenerX<PublisherListenerKind>(self, listener, "DDS_Publisher_get_listenerX",
                                                                   "DDS_Publisher_get_listener");
}

DDS_PublisherListener DDS_Publisher_get_listener(DDS_Publisher *self) {
    // The listener is returned by value, so unlike the X variants this getter has no return code
    // to report a failure with.
    return qolv::listener_ops::getListener<PublisherListenerKind>(self, "DDS_Publisher_get_listener");
}

// ---- Publication control ------------------------------------------------------------------

DDS_ReturnCode_t DDS_Publisher_suspend_publications(DDS_Publisher *self) {
    return control(self, DDS_ACTIVITY_SUSPEND_PUBLICATIONS, PRESPsWriterGroup_suspendPublications, false,
                   "DDS_Publisher_suspend_publications");
}

DDS_ReturnCode_t DDS_Publisher_resume_publications(DDS_Publisher *self) {
    return control(self, DDS_ACTIVITY_RESUME_PUBLICATIONS, PRESPsWriterGroup_resumePublications, true,
                   "DDS_Publisher_resume_publications");
}

DDS_ReturnCode_t DDS_Publisher_begin_coherent_changes(DDS_Publisher *self) {
    return control(self, DDS_ACTIVITY_BEGIN_COHERENT_CHANGES, PRESPsWriterGroup_beginCoherentChanges, false,
                   "DDS_Publisher_begin_coherent_changes");
}

DDS_ReturnCode_t DDS_Publisher_end_coherent_changes(DDS_Publisher *self) {
    return control(self, DDS_ACTIVITY_END_COHERENT_CHANGES, PRESPsWriterGroup_endCoherentChanges, false,
                   "DDS_Publisher_end_coherent_changes");
}

// ---- Contained writers ------------------------------------------------------------------------

DDS_ReturnCode_t DDS_Publisher_delete_contained_entities(DDS_Publisher *self) {
    static const char *const METHOD_NAME = "DDS_Publisher_delete_contained_entities";
    // A null self produces two messages, the first under the name of
    // DDS_Publisher_get_participant, and returns before any hook is looked up.
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_Publisher_get_participant", DDS_LOG_BAD_PARAMETER_s, "self");
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_DomainParticipantFactoryEntityListener *hooks = entityListenerOf(self);
    qolv::ActivityScope scope;
    scope.entity(self, "Pu", nullptr);
    scope.activity(DDS_ACTIVITY_DELETE_CONTAINED);
    REDAWorker *worker = workerOf(self);
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    // Carries what the before hook returns to the after hook. It stays null when there is no
    // before hook or when the operation is illegal.
    void *cookie = nullptr;
    // From here on outcomes are stored in result instead of being returned at once, so that the
    // after hook also runs for refusals and failures.
    if (!legal(self, true, worker, METHOD_NAME)) {
        result = DDS_RETCODE_ILLEGAL_OPERATION;
    } else {
        auto before = hookOf<DDS_PublisherOnBeforeDeleteContainedHook>(
            hooks, &DDS_DomainParticipantFactoryEntityListener::on_before_publisher_delete_contained_entities);
        // The hook receives the address of result and can veto the deletion by storing anything
        // other than OK. hooks is dereferenced only once hookOf has yielded a callback.
        if (before != nullptr) cookie = before(self, &result, hooks->listener_data);
        if (result == DDS_RETCODE_OK) {
            // Monitoring hears of the deletion before it starts, and not at all when the before
            // hook has vetoed it.
            if (const DDS_MonitoringListener *monitoring = DDS_Publisher_get_monitoring_listenerI(self);
                monitoring != nullptr && monitoring->publisher_delete_contained_entities_before != nullptr) {
                monitoring->publisher_delete_contained_entities_before(self, monitoring->listener_data);
            }
            // The core deletion is passed in as a lambda that turns its outcome into a DDS code.
            // It captures locals by reference, so it must not be kept beyond this function.
            result = qolv::monitoring::deleteContainedWhilePaused(
                DDS_Publisher_as_entity(self), SUBMODULE, METHOD_NAME, [&] {
                    int reason = ZUV_RESULT_OK;
                    if (PRESGroup_deleteContainedEntities(groupOf(self), &reason, worker)) return DDS_RETCODE_OK;
                    DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_DESTRUCTION_FAILURE_s, "contained entities");
                    return DDS_ReturnCode_from_presentation_return_codeI(reason);
                });
            // The core deleted the internal writers with the others.
            self->instance_state_writer = nullptr;
            self->secure_instance_state_writer = nullptr;
        }
    }
    auto after = hookOf<DDS_PublisherOnAfterDeleteContainedHook>(
        hooks, &DDS_DomainParticipantFactoryEntityListener::on_after_publisher_delete_contained_entities);
    // Also runs when the legality check failed and the before hook was not called, so an after
    // hook must cope with a null cookie.
    if (after != nullptr) after(self, result, cookie, hooks->listener_data);
    return result;
}

// ---- Waits ----------------------------------------------------------------------------------------

DDS_ReturnCode_t DDS_Publisher_wait_for_acknowledgments(DDS_Publisher *self, const DDS_Duration_t *max_wait) {
    return waitFor(self, max_wait, DDS_ACTIVITY_WAIT_FOR_ACKNOWLEDGEMENTS, PRESPsWriterGroup_waitForAcknowledgments,
                   false, "DDS_Publisher_wait_for_acknowledgments");
}

DDS_ReturnCode_t DDS_Publisher_wait_for_asynchronous_publishing(DDS_Publisher *self, const DDS_Duration_t *max_wait) {
    return waitFor(self, max_wait, DDS_ACTIVITY_WAIT_FOR_ASYNC_PUB, PRESPsWriterGroup_waitForAsynchPub, true,
                   "DDS_Publisher_wait_for_asynchronous_publishing");
}

}  // extern "C"
