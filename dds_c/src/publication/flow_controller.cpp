// Flow-controller records: creation over the core controller, destruction,
// look-up and listing, and the operations applications call on a
// controller.
#include <algorithm>
#include <cstdint>

#include "infrastructure/participant_access.h"
#include "infrastructure/entity_impl.h"
#include "publication/flow_controller_impl.h"
#include "publication/publication_helpers.h"
#include "qolvcore/osapi_thread.h"
#include "qolvcore/pres_flow_controller.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"

// Keeps a DDS-level record for each flow controller of the core and translates between the two.
// Creation converts the property, has the core make the controller, then fills in the record found
// in that controller's user-object area; lookup and listing reach the same record again through
// the core. Later operations take the core controller and the participant from the record, and the
// participant supplies the worker passed to the core. Because the record is part of the core
// controller's memory, a record pointer is good only until its controller is destroyed.
// Application storage sits behind the record and stays hidden until it has been asserted.
#define SUBMODULE DDS_SUBMODULE_MASK_PUBLICATION

namespace {

// Floor for the application area's alignment: a configured value of 0, 4 or even a negative one is
// raised to 8, which also keeps the rounding division below from dividing by zero.
constexpr DDS_Long kMinimumAlignment = 8;

using qolv::publication::workerOf;

// Pops what it pushed on the thread's activity context.
class ActivityScope {
public:
    ActivityScope() = default;
    // Runs on every way out of the enclosing scope, so a function can return early after a push
    // without leaving stale entries on the thread's context.
    ~ActivityScope() { ZUVOsapiActivityContext_pop(pushed_); }
    // Copying is ruled out because each copy would pop the same entries again in its destructor.
    ActivityScope(const ActivityScope &) = delete;
    ActivityScope &operator=(const ActivityScope &) = delete;
    void entity(const void *entity, const char *kind) {
        // Only a successful push is counted; counting a failed one would make the destructor
        // remove an entry that belongs to an outer caller.
        if (ZUVOsapiActivityContext_pushEntity(entity, kind, nullptr)) ++pushed_;
    }
    void activity(const ZUVLogMessageTemplate *activity, const char *argument) {
        if (ZUVOsapiActivityContext_pushActivity(activity, argument)) ++pushed_;
    }

private:
    unsigned int pushed_ = 0;
};

// The application's area after the record, as the participant's settings
// place it in the block the core reserved.
void *userObjectOf(DDS_FlowController *record, DDS_DomainParticipant *participant) {
    DDS_UserObjectQosPolicy policy;
    DDS_UserObjectQosPolicy_get_default(&policy);
    DDS_DomainParticipant_get_user_object_qosI(participant, &policy);
    const DDS_UserObjectSettings &settings = policy.flow_controller_user_object;
    // No area is configured, so the record's pointer stays null and asserting the user object
    // later also yields null.
    if (settings.size <= 0) return nullptr;
    const uintptr_t alignment = static_cast<uintptr_t>(std::max(settings.alignment, kMinimumAlignment));
    const uintptr_t after = reinterpret_cast<uintptr_t>(record) + sizeof(DDS_FlowControllerImpl);
    // Rounds up to the next multiple of the alignment. With the record ending at 1004 and an
    // alignment of 16, (1004 + 15) / 16 is 63 and the area starts at 1008; an end already on a
    // multiple stays where it is. Dividing rather than masking means the alignment need not be a
    // power of two.
    return reinterpret_cast<void *>((after + alignment - 1) / alignment * alignment);
}

// Reads the live values from the core instead of a copy in the record, so changes made through
// set_property are seen. The method argument is the public caller's name, used for logging.
DDS_ReturnCode_t readProperty(DDS_FlowController *self, DDS_FlowControllerProperty_t *property, const char *method) {
    PRESFlowControllerProperty core{};
    if (!PRESFlowController_getProperty(self->presentation_flow_controller, &core, workerOf(self->participant))) {
        return DDS_RETCODE_ERROR;
    }
    const DDS_ReturnCode_t rc = DDS_FlowControllerProperty_from_presentation_qos(property, &core);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_CREATION_FAILURE_s, "FlowController property");
        return rc;
    }
    // The conversion does not touch this flag, so it comes from the record, where creation stored
    // the effective value. Without this line the caller would get back whatever its structure held
    // before.
    property->is_vendor_specific = self->is_vendor_specific;
    return DDS_RETCODE_OK;
}

// Fills the sequence from the core's iteration; the caller holds the
// controllers' lock.
DDS_ReturnCode_t fill(PRESParticipant *core, DDS_FlowControllerSeq *sequence, REDAWorker *worker, const char *method) {
    // Ownership decides how a shortage of room is handled: a sequence that owns its buffer may be
    // grown, while a loaned buffer is filled only up to its maximum.
    const bool owned = DDS_FlowControllerSeq_has_ownership(sequence);
    DDS_Long maximum = DDS_FlowControllerSeq_get_maximum(sequence);
    const int32_t count = PRESParticipant_getFlowControllerCount(core);
    // Growing happens before the iterator is taken, so a failure here can return at once with
    // nothing to give back.
    if (owned && maximum < count) {
        if (!DDS_FlowControllerSeq_set_maximum(sequence, count)) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_SET_FAILURE_s, "sequence maximum");
            return DDS_RETCODE_ERROR;
        }
        maximum = count;
    }
    int reason = ZUV_RESULT_OK;
    PRESFlowControllerIterator iterator{};
    if (!PRESParticipant_getFlowControllerIterator(core, &reason, &iterator, worker)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "iterator");
        return DDS_RETCODE_ERROR;
    }
    DDS_FlowControllerSeq_set_length(sequence, 0);
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    DDS_Long length = 0;
    // From here on errors leave by break, not return, because the iterator must be returned to the
    // core after the loop.
    for (PRESFlowController *c; (c = PRESParticipant_getNextFlowController(core, &iterator)) != nullptr;) {
        // Reaching this with a controller in hand means one more exists than fits. With three
        // controllers and a loaned buffer of two, the first two are stored, the third lands here,
        // and the caller gets DDS_RETCODE_OUT_OF_RESOURCES with a length of 2. An owned sequence
        // was already sized to the count, so for it the same state is an internal error.
        if (length >= maximum) {
            if (owned) {
                DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "length inconsistent with max_length");
                result = DDS_RETCODE_ERROR;
            } else {
                DDSLog_warn(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "sequence out of space");
                result = DDS_RETCODE_OUT_OF_RESOURCES;
            }
            break;
        }
        // The length is raised first because the element reference taken below has to lie within
        // the current length.
        if (!DDS_FlowControllerSeq_set_length(sequence, length + 1)) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_SET_FAILURE_s, "length");
            result = DDS_RETCODE_ERROR;
            break;
        }
        auto *record = static_cast<DDS_FlowController *>(PRESFlowController_getUserObject(c));
        if (record == nullptr) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "ddsFlowController conversion");
            result = DDS_RETCODE_ERROR;
            break;
        }
        *DDS_FlowControllerSeq_get_reference(sequence, length) = record;
        ++length;
    }
    PRESParticipant_returnFlowControllerIterator(core, &iterator);
    return result;
}

}  // namespace

extern "C" {

// Returns null on any failure, after logging it. The record is not allocated here: it comes from
// the core controller, and only its fields are set.
DDS_FlowController *DDS_FlowController_createI(DDS_DomainParticipant *participant, const char *name,
                                               DDS_Boolean is_vendor_specific,
                                               const DDS_FlowControllerProperty_t *property) {
    static const char *const METHOD_NAME = "DDS_FlowController_createI";
    PRESParticipant *core = DDS_DomainParticipant_get_presentation_participantI(participant);
    REDAWorker *worker = workerOf(participant);
    if (core == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "presentation participant");
        return nullptr;
    }
    PRESFlowControllerProperty coreProperty{};
    // Converting before the core is asked to create anything means a bad property leaves nothing
    // to undo.
    if (DDS_FlowControllerProperty_to_presentation_qos(property, &coreProperty) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "FlowController property");
        return nullptr;
    }
    // Either source is enough: an argument of false with the property's flag set still creates a
    // vendor-specific controller. The combined value goes both to the core and into the record, so
    // the two agree.
    const bool vendor = property->is_vendor_specific || is_vendor_specific;
    int reason = ZUV_RESULT_OK;
    PRESFlowController *controller =
        PRESParticipant_createFlowController(core, &reason, name, vendor ? 1 : 0, &coreProperty, worker);
    if (controller == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s,
                         reason == ZUV_RESULT_NAME_NOT_UNIQUE ? "name not unique" : "pres flow controller");
        return nullptr;
    }
    auto *record = static_cast<DDS_FlowController *>(PRESFlowController_getUserObject(controller));
    if (record == nullptr) {
        // A controller without its record could be neither used nor
        // deleted, yet would hold its name: it goes again.
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "flow controller");
        (void)PRESParticipant_destroyFlowController(core, &reason, controller, worker);
        return nullptr;
    }
    // Until the application asserts its object, the getter and the finalizer report null even
    // though the area may exist.
    record->user_object_asserted = 0;
    record->participant = participant;
    record->presentation_flow_controller = controller;
    record->is_vendor_specific = vendor ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    // Computed once and stored, so later calls return the same address without consulting the
    // participant's settings again.
    record->user_object = userObjectOf(record, participant);
    return record;
}

// On success the record goes away with the core controller, so self must not be used afterwards;
// everything needed from it is read before the core call completes. On failure the core's reason
// is translated into a DDS return code.
DDS_ReturnCode_t DDS_FlowController_destroyI(DDS_FlowController *self) {
    if (self == nullptr) return DDS_RETCODE_OK;
    PRESParticipant *core = DDS_DomainParticipant_get_presentation_participantI(self->participant);
    int reason = ZUV_RESULT_OK;
    if (!PRESParticipant_destroyFlowController(core, &reason, self->presentation_flow_controller,
                                               workerOf(self->participant))) {
        DDSLog_exception(SUBMODULE, "DDS_FlowController_destroyI", ZUV_LOG_DESTRUCTION_FAILURE_s, "PRESFlowController");
        return DDS_ReturnCode_from_presentation_return_codeI(reason);
    }
    return DDS_RETCODE_OK;
}

// The core does the search by name; the result is the record itself, not a copy, or null when no
// controller is found.
DDS_FlowController *DDS_FlowController_lookupI(DDS_DomainParticipant *participant, const char *name) {
    PRESParticipant *core = DDS_DomainParticipant_get_presentation_participantI(participant);
    PRESFlowController *controller = PRESParticipant_lookupFlowController(core, name, workerOf(participant));
    return controller != nullptr ? static_cast<DDS_FlowController *>(PRESFlowController_getUserObject(controller))
                                 : nullptr;
}

DDS_ReturnCode_t DDS_FlowController_getAllFlowControllersI(DDS_DomainParticipant *participant,
                                                           DDS_FlowControllerSeq *sequence) {
    static const char *const METHOD_NAME = "DDS_FlowController_getAllFlowControllersI";
    REDAWorker *worker = workerOf(participant);
    if (worker == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "worker");
        return DDS_RETCODE_ERROR;
    }
    // Declared before the remaining checks so that their log calls run with the participant and
    // the lookup activity on the context, and so that each later return pops them.
    ActivityScope scope;
    scope.entity(participant, "DomainParticipant");
    scope.activity(DDS_ACTIVITY_LOOKUP_FLOWCONTROLLER_s, "ALL");
    PRESParticipant *core = DDS_DomainParticipant_get_presentation_participantI(participant);
    if (core == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "presentation participant");
        return DDS_RETCODE_ERROR;
    }
    if (!DDS_DomainParticipant_is_operation_legalI(reinterpret_cast<DDS_Entity *>(participant), nullptr,
                                                   DDS_BOOLEAN_TRUE, nullptr, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    int reason = ZUV_RESULT_OK;
    // The lock is taken last, after every check that can return early, and spans both the count
    // and the iteration in fill, which relies on the caller holding it.
    if (!PRESParticipant_lockAllFlowControllers(core, &reason, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "lock");
        return DDS_RETCODE_ERROR;
    }
    // The result is kept rather than returned, since the unlock below has to run whether or not
    // filling succeeded.
    DDS_ReturnCode_t result = fill(core, sequence, worker, METHOD_NAME);
    if (!PRESParticipant_unlockAllFlowControllers(core, &reason, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "unlock");
        // A failed unlock replaces the earlier result, so an error can be returned even though the
        // sequence has been filled.
        result = DDS_RETCODE_ERROR;
    }
    return result;
}

const char *DDS_FlowController_get_name(DDS_FlowController *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_FlowController_get_name", DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    return PRESFlowController_getName(self->presentation_flow_controller, workerOf(self->participant));
}

DDS_DomainParticipant *DDS_FlowController_get_participant(DDS_FlowController *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_FlowController_get_participant", DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    return self->participant;
}

DDS_ReturnCode_t DDS_FlowController_get_property(DDS_FlowController *self, DDS_FlowControllerProperty_t *property) {
    static const char *const METHOD_NAME = "DDS_FlowController_get_property";
    if (self == nullptr || property == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "property");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return readProperty(self, property, METHOD_NAME);
}

DDS_ReturnCode_t DDS_FlowController_set_property(DDS_FlowController *self,
                                                 const DDS_FlowControllerProperty_t *property) {
    static const char *const METHOD_NAME = "DDS_FlowController_set_property";
    if (self == nullptr || property == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "property");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Works on a copy because the argument is const and may be replaced by the participant's
    // default.
    DDS_FlowControllerProperty_t wanted = *property;
    // The constant is recognised by its address, not its contents: passing it selects the
    // participant's current default property, whereas a copy holding equal values is taken
    // literally.
    if (property == &DDS_FLOW_CONTROLLER_PROPERTY_DEFAULT) {
        const DDS_ReturnCode_t rc =
            DDS_DomainParticipant_get_default_flowcontroller_property(self->participant, &wanted);
        if (rc != DDS_RETCODE_OK) return rc;
    }
    if (!DDS_FlowControllerProperty_is_consistentI(&wanted, self->participant)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_INCONSISTENT_QOS);
        return DDS_RETCODE_INCONSISTENT_POLICY;
    }
    DDS_FlowControllerProperty_t current = DDS_FLOW_CONTROLLER_PROPERTY_DEFAULT;
    if (readProperty(self, &current, METHOD_NAME) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_IMMUTABLE_POLICY_s, "check");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Collects the first setting that differs but may not change after creation; the checks run in
    // order, so only one is logged when several differ.
    const char *immutable = nullptr;
    if (wanted.scheduling_policy != current.scheduling_policy) {
        immutable = "scheduling_policy";
    } else if ((wanted.is_vendor_specific != 0) != (current.is_vendor_specific != 0)) {
        immutable = "is_vendor_specific";
    } else if (DDS_FlowControllerProperty_is_period_infiniteI(&wanted) !=
               DDS_FlowControllerProperty_is_period_infiniteI(&current)) {
        immutable = "token_bucket.period (infinite <-> finite)";
    }
    if (immutable != nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_IMMUTABLE_POLICY_s, immutable);
        return DDS_RETCODE_IMMUTABLE_POLICY;
    }
    PRESFlowControllerProperty core{};
    const DDS_ReturnCode_t rc = DDS_FlowControllerProperty_to_presentation_qos(&wanted, &core);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "FlowController property");
        return rc;
    }
    // Reached only once the property is consistent and its fixed parts match, so a rejected
    // request leaves the core controller as it was.
    if (!PRESFlowController_setProperty(self->presentation_flow_controller, &core, workerOf(self->participant))) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_SET_FAILURE_s, "pres flow controller property");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_FlowController_trigger_flow(DDS_FlowController *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_FlowController_trigger_flow", DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return PRESFlowController_triggerFlow(self->presentation_flow_controller, workerOf(self->participant))
               ? DDS_RETCODE_OK
               : DDS_RETCODE_ERROR;
}

void *DDS_FlowController_get_user_objectI(DDS_FlowController *self) {
    return self != nullptr && self->user_object_asserted ? self->user_object : nullptr;
}

// Marks the area as in use and returns it. The flag is set even when no area was configured, in
// which case the result is still null; repeated calls return the same pointer.
void *DDS_FlowController_assert_user_objectI(DDS_FlowController *self) {
    if (self == nullptr) return nullptr;
    self->user_object_asserted = 1;
    return self->user_object;
}

// Takes untyped pointers to fit the core's hook. It does nothing without a callback, and an
// unasserted area is passed as null so the callback can tell that the application never claimed
// it. The record must still be intact at this point, as its fields are read here.
void DDS_FlowController_finalizeI(void *finalizer, void *controller) {
    auto *self = static_cast<DDS_FlowController *>(controller);
    const auto *pair = static_cast<const DDS_FlowControllerFinalizer *>(finalizer);
    if (pair == nullptr || pair->callback == nullptr || self == nullptr) return;
    pair->callback(pair->data, self->user_object_asserted ? self->user_object : nullptr);
}

}  // extern "C"
