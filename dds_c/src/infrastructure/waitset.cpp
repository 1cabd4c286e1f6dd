// Wait sets over the core's wait set.
#include <new>

#include "infrastructure/factory_access.h"
#include "infrastructure/domain_participant_globals.h"
#include "infrastructure/condition_impl.h"
#include "qolvcore/osapi.h"
#include "qolvcore/xml_save.h"
#include "runtime/log_private.h"
#include "xml/xml_save_helper.h"

// Puts the DDS wait set calls on top of a core PRESWaitSet, which does the blocking and tracks the
// attached conditions. Setup acquires the participant globals, a worker and an exclusive area
// before it creates the core object, and teardown releases them in reverse. Operations on a wait
// set typically check their arguments, fetch the calling thread's worker, call the core and
// translate its return code. A successful waitI leaves the wait open, so the active conditions are
// read first and the wait is ended afterwards. DDS_WaitSet_wait performs that whole sequence in
// one call.
#define SUBMODULE DDS_SUBMODULE_MASK_INFRASTRUCTURE

namespace {

const char *const kWaitSetEaName = "DDS_WAITSET_EA";

DDS_DomainParticipantGlobals *globals() { return DDS_DomainParticipantGlobals_get_instanceI(); }

// Workers belong to threads, so a call fetches the one of its calling thread instead of keeping it
// in the wait set. A null result is logged here, and callers need only return.
REDAWorker *threadWorker(const char *method) {
    REDAWorker *worker = DDS_DomainParticipantGlobals_get_worker_per_threadI(globals());
    if (worker == nullptr) DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "worker");
    return worker;
}

// Collects the conditions of a core iteration into the sequence.
DDS_ReturnCode_t collect(DDS_WaitSet *self, DDS_ConditionSeq *seq, bool activeOnly, REDAWorker *worker,
                         const char *method) {
    const bool owned = DDS_ConditionSeq_has_ownership(seq);
    DDS_Long maximum = DDS_ConditionSeq_get_maximum(seq);
    const int count = PRESWaitSet_start_conditions_iterator(self->presentation_wait_set, activeOnly, worker);
    // Only an owned sequence is grown, since a loaned buffer isn't the sequence's to replace. The
    // count needed for this comes from starting the iterator, which is why that happens first.
    if (owned && count > maximum) {
        if (!DDS_ConditionSeq_set_maximum(seq, count)) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_SET_FAILURE_s, "maximum");
            // The iteration has already been started, so this early exit has to end it too.
            PRESWaitSet_end_conditions_iterator(self->presentation_wait_set, worker);
            return DDS_RETCODE_ERROR;
        }
        maximum = count;
    }
    // Emptied first, so that the sequence lists only conditions from this iteration however the
    // loop ends.
    DDS_ConditionSeq_set_length(seq, 0);
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    DDS_Long length = 0;
    for (void *object; (object = PRESWaitSet_get_next_condition(self->presentation_wait_set, activeOnly)) != nullptr;) {
        // Reached only when more conditions arrive than fit. For an owned sequence that
        // contradicts the count given at the start and is an error. With a loan of 2 and 3
        // conditions to report, the first 2 stay in the sequence and the caller gets
        // OUT_OF_RESOURCES.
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
        // Raised one step at a time, so the length equals the number of pointers stored even when
        // the loop breaks off.
        if (!DDS_ConditionSeq_set_length(seq, length + 1)) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_SET_FAILURE_s, "length");
            result = DDS_RETCODE_ERROR;
            break;
        }
        *DDS_ConditionSeq_get_reference(seq, length) = static_cast<DDS_Condition *>(object);
        ++length;
    }
    PRESWaitSet_end_conditions_iterator(self->presentation_wait_set, worker);
    return result;
}

// Shared by attach, detach and mask. It logs the first null argument itself, so they return the
// code without logging again.
DDS_ReturnCode_t checkSelfAndCondition(DDS_WaitSet *self, DDS_Condition *cond, const char *method) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (cond == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "cond");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return DDS_RETCODE_OK;
}

}  // namespace

extern "C" {

const DDS_Long DDS_WAITSET_EXCLUSIVE_AREA_LEVEL = 70;

DDS_Boolean DDS_WaitSet_initializeI(DDS_WaitSet *self, DDS_DomainParticipantFactory *factory, DDS_Long max_event_count,
                                    const DDS_Duration_t *max_event_delay) {
    static const char *const METHOD_NAME = "DDS_WaitSet_initializeI";
    // Tested before anything is acquired, so this exit has nothing to undo.
    if (max_event_count < 1) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "property.max_event_count");
        return DDS_BOOLEAN_FALSE;
    }
    if (DDS_DomainParticipantGlobals_initializeI(globals(), DDS_BOOLEAN_TRUE) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "participant globals");
        return DDS_BOOLEAN_FALSE;
    }
    REDAExclusiveArea *area = nullptr;
    REDAWorker *worker = DDS_DomainParticipantFactory_get_workerI(factory);
    if (worker == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "worker");
    } else if ((area = DDS_DomainParticipantFactory_create_EA(factory, DDS_WAITSET_EXCLUSIVE_AREA_LEVEL,
                                                              kWaitSetEaName)) == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, kWaitSetEaName);
    } else {
        ZUVNtpTime delay{};
        DDS_Duration_to_ntp_time(max_event_delay, &delay);
        PRESWaitSet *core = PRESWaitSet_new_ex(max_event_count, &delay, area, worker);
        if (core == nullptr) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "PRES WaitSet");
        } else {
            // The fields are written only after everything has succeeded, so a failed call leaves
            // self untouched and newI can free it without finalizing.
            self->participant_factory = factory;
            self->presentation_wait_set = core;
            self->exclusive_area = area;
            self->user_object = nullptr;
            return DDS_BOOLEAN_TRUE;
        }
    }
    // Common exit of the three failure branches above. The globals were acquired first and are
    // therefore released last.
    DDS_DomainParticipantFactory_destroy_EA(factory, area);
    DDS_DomainParticipantGlobals_finalizeI(globals(), DDS_BOOLEAN_FALSE, DDS_BOOLEAN_TRUE);
    return DDS_BOOLEAN_FALSE;
}

// Heap variant of the setup: the structure is freed again when initializeI fails, so the caller
// gets either a complete wait set or null. The result is to be released with delete.
DDS_WaitSet *DDS_WaitSet_newI(DDS_DomainParticipantFactory *factory, DDS_Long max_event_count,
                              const DDS_Duration_t *max_event_delay) {
    static const char *const METHOD_NAME = "DDS_WaitSet_newI";
    DDS_WaitSet *self = nullptr;
    if (!ZUVOsapiHeap_reallocateMemoryInternal(reinterpret_cast<void **>(&self), sizeof(DDS_WaitSet), -1, 0, 0,
                                               METHOD_NAME, ZUV_OSAPI_HEAP_KIND_STRUCTURE, "DDS_WaitSet")) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "DDS WaitSet");
        return nullptr;
    }
    if (!DDS_WaitSet_initializeI(self, factory, max_event_count, max_event_delay)) {
        ZUVOsapiHeap_freeStructure(self);
        return nullptr;
    }
    return self;
}

DDS_WaitSet *DDS_WaitSet_new(void) {
    DDS_DomainParticipantFactory *factory = DDS_DomainParticipantFactory_get_instance();
    if (factory == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_WaitSet_new", DDS_LOG_GET_FAILURE_s, "factory");
        return nullptr;
    }
    // The defaults are a count of 1, the smallest that initializeI accepts, and an infinite delay.
    // DDS_WaitSet_initialize passes the same pair, so the two have to be changed together.
    return DDS_WaitSet_newI(factory, 1, &DDS_DURATION_INFINITE);
}

DDS_WaitSet *DDS_WaitSet_new_ex(const DDS_WaitSetProperty_t *property) {
    static const char *const METHOD_NAME = "DDS_WaitSet_new_ex";
    if (property == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    DDS_DomainParticipantFactory *factory = DDS_DomainParticipantFactory_get_instance();
    if (factory == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "factory");
        return nullptr;
    }
    return DDS_WaitSet_newI(factory, property->max_event_count, &property->max_event_delay);
}

DDS_Long DDS_WaitSet_sizeof(void) { return static_cast<DDS_Long>(sizeof(DDS_WaitSet)); }

// Sets up storage that the caller owns, so it has to be paired with finalize; delete would also
// hand the structure to the heap to be freed.
DDS_ReturnCode_t DDS_WaitSet_initialize(DDS_WaitSet *self) {
    static const char *const METHOD_NAME = "DDS_WaitSet_initialize";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_DomainParticipantFactory *factory = DDS_DomainParticipantFactory_get_instance();
    if (factory == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "factory");
        return DDS_RETCODE_ERROR;
    }
    if (!DDS_WaitSet_initializeI(self, factory, 1, &DDS_DURATION_INFINITE)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_INITIALIZE_FAILURE_s, "waitset");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// Tears down in the reverse order of initializeI: the core wait set, then the exclusive area it
// was created with, then the participant globals. take_global_lock is only passed on to the last
// step, and the public finalize and delete set it to true.
DDS_ReturnCode_t DDS_WaitSet_finalizeI(DDS_WaitSet *self, DDS_Boolean take_global_lock) {
    static const char *const METHOD_NAME = "DDS_WaitSet_finalizeI";
    if (self == nullptr) return DDS_RETCODE_BAD_PARAMETER;
    // Cleared by an earlier teardown, so a second finalize ends here with an error instead of
    // deleting twice.
    if (self->participant_factory == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "factory");
        return DDS_RETCODE_ERROR;
    }
    REDAWorker *worker = threadWorker(METHOD_NAME);
    if (worker == nullptr) return DDS_RETCODE_ERROR;
    // When the core doesn't delete its wait set, the fields are all still in place, so finalize
    // can be called again later.
    if (!PRESWaitSet_delete(self->presentation_wait_set, worker)) {
        DDSLog_warn(SUBMODULE, METHOD_NAME, ZUV_LOG_DESTRUCTION_FAILURE_s, "WaitSet delete");
        return DDS_RETCODE_ERROR;
    }
    self->presentation_wait_set = nullptr;
    DDS_DomainParticipantFactory_destroy_EA(self->participant_factory, self->exclusive_area);
    self->exclusive_area = nullptr;
    self->participant_factory = nullptr;
    // The core wait set is already gone at this point, so after a failure here the caller gets an
    // error but deleteI still frees the structure.
    if (DDS_DomainParticipantGlobals_finalizeI(globals(), DDS_BOOLEAN_FALSE, take_global_lock) != 0) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "participant globals");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_WaitSet_finalize(DDS_WaitSet *self) { return DDS_WaitSet_finalizeI(self, DDS_BOOLEAN_TRUE); }

DDS_ReturnCode_t DDS_WaitSet_deleteI(DDS_WaitSet *self, DDS_Boolean take_global_lock) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_WaitSet_delete", DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    const DDS_ReturnCode_t result = DDS_WaitSet_finalizeI(self, take_global_lock);
    // A wait set whose core wait set could not be deleted (a thread still
    // waits on it) is kept, so the waiter never touches freed memory.
    if (self->presentation_wait_set == nullptr) ZUVOsapiHeap_freeStructure(self);
    return result;
}

DDS_ReturnCode_t DDS_WaitSet_delete(DDS_WaitSet *self) { return DDS_WaitSet_deleteI(self, DDS_BOOLEAN_TRUE); }

// ---- Conditions ----------------------------------------------------------------------

DDS_ReturnCode_t DDS_WaitSet_attach_condition(DDS_WaitSet *self, DDS_Condition *cond) {
    static const char *const METHOD_NAME = "DDS_WaitSet_attach_condition";
    if (const DDS_ReturnCode_t rc = checkSelfAndCondition(self, cond, METHOD_NAME); rc != DDS_RETCODE_OK) return rc;
    REDAWorker *worker = threadWorker(METHOD_NAME);
    if (worker == nullptr) return DDS_RETCODE_ERROR;
    // The core works on its own condition objects, so cond's presentation_condition is passed
    // rather than cond itself.
    return DDS_ReturnCode_from_presentation_return_codeI(
        PRESWaitSet_attach_condition(self->presentation_wait_set, cond->presentation_condition, worker));
}

DDS_ReturnCode_t DDS_WaitSet_detach_condition(DDS_WaitSet *self, DDS_Condition *cond) {
    static const char *const METHOD_NAME = "DDS_WaitSet_detach_condition";
    if (const DDS_ReturnCode_t rc = checkSelfAndCondition(self, cond, METHOD_NAME); rc != DDS_RETCODE_OK) return rc;
    REDAWorker *worker = threadWorker(METHOD_NAME);
    if (worker == nullptr) return DDS_RETCODE_ERROR;
    return DDS_ReturnCode_from_presentation_return_codeI(
        PRESWaitSet_detach_condition(self->presentation_wait_set, cond->presentation_condition, worker));
}

DDS_ReturnCode_t DDS_WaitSet_mask_condition(DDS_WaitSet *self, DDS_Condition *cond, DDS_Boolean mask) {
    static const char *const METHOD_NAME = "DDS_WaitSet_mask_condition";
    if (const DDS_ReturnCode_t rc = checkSelfAndCondition(self, cond, METHOD_NAME); rc != DDS_RETCODE_OK) return rc;
    REDAWorker *worker = threadWorker(METHOD_NAME);
    if (worker == nullptr) return DDS_RETCODE_ERROR;
    // Any nonzero mask is normalized to 1 for the core.
    return DDS_ReturnCode_from_presentation_return_codeI(
        PRESWaitSet_mask_condition(self->presentation_wait_set, cond->presentation_condition, mask ? 1 : 0, worker));
}

DDS_ReturnCode_t DDS_WaitSet_get_conditions(DDS_WaitSet *self, DDS_ConditionSeq *attached_conditions) {
    static const char *const METHOD_NAME = "DDS_WaitSet_get_conditions";
    if (self == nullptr || attached_conditions == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr ? "self" : "attached_conditions");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    REDAWorker *worker = threadWorker(METHOD_NAME);
    if (worker == nullptr) return DDS_RETCODE_ERROR;
    // False asks for the attached conditions whether active or not. No wait is open here, so no
    // end_wait follows as it does in DDS_WaitSet_wait.
    return collect(self, attached_conditions, false, worker, METHOD_NAME);
}

// ---- Waiting -----------------------------------------------------------------------------

DDS_ReturnCode_t DDS_WaitSet_waitI(DDS_WaitSet *self, DDS_ConditionSeq *active_conditions,
                                   const DDS_Duration_t *timeout) {
    static const char *const METHOD_NAME = "DDS_WaitSet_waitI";
    // active_conditions is tested for null but not filled here; the caller collects the conditions
    // after an OK result.
    if (self == nullptr || active_conditions == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr ? "self" : "active_conditions");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Only the sign of the seconds is tested. A timeout of zero passes and is handed to the core.
    if (timeout == nullptr || timeout->sec < 0) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "timeout");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    REDAWorker *worker = threadWorker(METHOD_NAME);
    if (worker == nullptr) return DDS_RETCODE_ERROR;
    ZUVNtpTime ntpTimeout{};
    DDS_Duration_to_ntp_time(timeout, &ntpTimeout);
    // After OK the wait is still open in the core: the caller reads the active conditions and then
    // calls end_waitI, or uses take_active_and_end_waitI, which does both.
    return DDS_ReturnCode_from_presentation_return_codeI(
        PRESWaitSet_wait(self->presentation_wait_set, &ntpTimeout, worker));
}

DDS_ReturnCode_t DDS_WaitSet_wait(DDS_WaitSet *self, DDS_ConditionSeq *active_conditions,
                                  const DDS_Duration_t *timeout) {
    static const char *const METHOD_NAME = "DDS_WaitSet_wait";
    REDAWorker *worker = threadWorker(METHOD_NAME);
    if (worker == nullptr) return DDS_RETCODE_ERROR;
    const DDS_ReturnCode_t result = DDS_WaitSet_waitI(self, active_conditions, timeout);
    if (result != DDS_RETCODE_OK) {
        // After a timeout or another failure the sequence is emptied, so conditions from an
        // earlier wait aren't mistaken for active ones. The null test is needed because waitI
        // reports a null sequence through this same path. No end_wait follows, since it belongs to
        // a successful wait.
        if (active_conditions != nullptr) DDS_ConditionSeq_set_length(active_conditions, 0);
        return result;
    }
    // The active conditions are read before the wait is ended, and it is ended even when collect
    // fails. The caller sees collect's code, so OUT_OF_RESOURCES can come with a partly filled
    // sequence.
    const DDS_ReturnCode_t collected = collect(self, active_conditions, true, worker, METHOD_NAME);
    (void)PRESWaitSet_end_wait(self->presentation_wait_set, worker);
    return collected;
}

// Closes a successful waitI for callers that read the conditions themselves through the iterator
// functions.
void DDS_WaitSet_end_waitI(DDS_WaitSet *self) {
    REDAWorker *worker = threadWorker("DDS_WaitSet_end_waitI");
    if (worker != nullptr && self != nullptr) (void)PRESWaitSet_end_wait(self->presentation_wait_set, worker);
}

DDS_ReturnCode_t DDS_WaitSet_take_active_and_end_waitI(DDS_WaitSet *self, DDS_Condition **active, DDS_Long capacity,
                                                       DDS_Long *count) {
    static const char *const METHOD_NAME = "DDS_WaitSet_take_active_and_end_waitI";
    if (self == nullptr || active == nullptr || count == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "self, active or count");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    REDAWorker *worker = threadWorker(METHOD_NAME);
    if (worker == nullptr) return DDS_RETCODE_ERROR;
    // Starts at zero, so count gets a defined value even if the core fails without setting it. The
    // earlier exits leave count unwritten.
    int taken = 0;
    const int result = PRESWaitSet_takeActiveAndEndWait(self->presentation_wait_set, reinterpret_cast<void **>(active),
                                                        capacity, &taken, worker);
    *count = taken;
    return DDS_ReturnCode_from_presentation_return_codeI(result);
}

DDS_Long DDS_WaitSet_start_conditions_iteratorI(DDS_WaitSet *self, DDS_Boolean active_only) {
    REDAWorker *worker = threadWorker("DDS_WaitSet_start_conditions_iteratorI");
    if (worker == nullptr) return 0;
    return PRESWaitSet_start_conditions_iterator(self->presentation_wait_set, active_only ? 1 : 0, worker);
}

// Returns null after the last condition, which is what ends the loop in collect. active_only
// should have the value given to the start call; unlike start and end, this step takes no worker.
DDS_Condition *DDS_WaitSet_get_next_conditionI(DDS_WaitSet *self, DDS_Boolean active_only) {
    return static_cast<DDS_Condition *>(
        PRESWaitSet_get_next_condition(self->presentation_wait_set, active_only ? 1 : 0));
}

// Has to follow a started iteration even when its loop stops early, as collect does on its own
// exits.
void DDS_WaitSet_end_conditions_iteratorI(DDS_WaitSet *self) {
    REDAWorker *worker = threadWorker("DDS_WaitSet_end_conditions_iteratorI");
    if (worker != nullptr) PRESWaitSet_end_conditions_iterator(self->presentation_wait_set, worker);
}

// The pointer is only stored: initializeI clears it, and finalizeI neither reads nor releases it,
// so the object stays the caller's to manage.
void DDS_WaitSet_set_user_objectI(DDS_WaitSet *self, void *user_object) { self->user_object = user_object; }
void *DDS_WaitSet_get_user_objectI(DDS_WaitSet *self) { return self->user_object; }

// ---- Property ------------------------------------------------------------------------------

DDS_ReturnCode_t DDS_WaitSet_set_property(DDS_WaitSet *self, const DDS_WaitSetProperty_t *property) {
    static const char *const METHOD_NAME = "DDS_WaitSet_set_property";
    if (self == nullptr || property == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "property");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The same lower limit as in initializeI, so changing the options later can't bypass it.
    if (property->max_event_count < 1) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "property.max_event_count");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    REDAWorker *worker = threadWorker(METHOD_NAME);
    if (worker == nullptr) return DDS_RETCODE_ERROR;
    ZUVNtpTime delay{};
    DDS_Duration_to_ntp_time(&property->max_event_delay, &delay);
    // The new options go to the core and nothing is stored in self, which is why get_property asks
    // the core for them.
    return DDS_ReturnCode_from_presentation_return_codeI(
        PRESWaitSet_setWakeupOptions(self->presentation_wait_set, property->max_event_count, &delay, worker));
}

DDS_ReturnCode_t DDS_WaitSet_get_property(DDS_WaitSet *self, DDS_WaitSetProperty_t *property) {
    static const char *const METHOD_NAME = "DDS_WaitSet_get_property";
    if (self == nullptr || property == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "property");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    REDAWorker *worker = threadWorker(METHOD_NAME);
    if (worker == nullptr) return DDS_RETCODE_ERROR;
    int count = 0;
    ZUVNtpTime delay{};
    const int rc = PRESWaitSet_getWakeupOptions(self->presentation_wait_set, &count, &delay, worker);
    // Filled before the core's return code is looked at, so the contents count only when the
    // result is OK.
    property->max_event_count = count;
    DDS_Duration_from_ntp_time(&property->max_event_delay, &delay);
    return DDS_ReturnCode_from_presentation_return_codeI(rc);
}

// Both arguments are read without a null check, so save tests base before it calls this.
DDS_Boolean DDS_WaitSetProperty_is_equal(const DDS_WaitSetProperty_t *left, const DDS_WaitSetProperty_t *right) {
    return left->max_event_count == right->max_event_count &&
                   DDS_Duration_compare(&left->max_event_delay, &right->max_event_delay) == 0
               ? DDS_BOOLEAN_TRUE
               : DDS_BOOLEAN_FALSE;
}

void DDS_WaitSetProperty_save(const DDS_WaitSetProperty_t *self, const DDS_WaitSetProperty_t *base,
                              ZUVXMLSaveContext *context) {
    // When base holds the same values, nothing is written, not even the surrounding tags.
    if (base != nullptr && DDS_WaitSetProperty_is_equal(self, base)) return;
    DDS_XMLHelper_save_tag("wait_set", 7, context);
    // Both fields are passed on once the properties differ at all. With counts 5 and 1 but equal
    // delays, the delay is still handed over next to its base value; without a base that value is
    // null.
    DDS_XMLHelper_save_long("max_event_count", self->max_event_count,
                            base != nullptr ? &base->max_event_count : nullptr, DDS_BOOLEAN_FALSE, context);
    DDS_Duration_save("max_event_delay", &self->max_event_delay, base != nullptr ? &base->max_event_delay : nullptr,
                      DDS_BOOLEAN_FALSE, context);
    DDS_XMLHelper_save_tag("wait_set", 27, context);
}

}  // extern "C"
