// Read conditions of a data reader: creation over the core reader's read
// conditions, deletion, listing, the masks and the core's finalize hook.
#include <new>

#include "domain/domain_participant_factory_impl.h"
#include "domain/domain_participant_impl.h"
#include "infrastructure/activity_scope.h"
#include "infrastructure/sequence_impl.h"
#include "qolvcore/pres_condition.h"
#include "qolvcore/pres_ps_reader.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"
#include "subscription/datareader_impl.h"
#include "subscription/lent_sequence_room.h"
#include "subscription/read_condition_impl.h"
#include "subscription/subscription_helpers.h"

// Creates, deletes and lists the read conditions of a data reader, reports their masks, and holds
// the steps that query and index conditions share with them. Creation enters the activity frame,
// checks legality, translates the masks, lets the core build its condition, and adopts the record
// the core keeps as that condition's user object. The three kinds share this record type, and the
// core condition is asked for its kind where they are treated differently. Deletion checks the
// record first and then has the core delete its condition; the finalize hook tells the
// application's listener.
#define SUBMODULE DDS_SUBMODULE_MASK_SUBSCRIPTION

namespace {

// The application's "any" has 16 bits set while the core's has all 32, so the two are translated
// and never passed through unchanged.
constexpr DDS_UnsignedLong kAny = 0xFFFF;
// The bits in use for each kind: two sample states, two view states, three instance states and two
// stream kinds. Both directions of the translation use them.
constexpr DDS_UnsignedLong kSampleBits = 0x3, kViewBits = 0x3, kInstanceBits = 0x7, kStreamBits = 0x3;

struct DDS_ReadConditionPtr_ElementTraits : qolv::seq::PlainTraits<DDS_ReadConditionPtr> {
    static constexpr const char *typeName = "DDS_ReadCondition*";
};

using qolv::subscription::badParameter;

// "Any" becomes every bit; anything else keeps the kind's bits.
uint32_t toCore(DDS_UnsignedLong mask, DDS_UnsignedLong bits) { return mask == kAny ? 0xFFFFFFFFu : mask & bits; }
// The core's 0xFFFFFFFF reads as -1 in a signed mask and turns back into 0xFFFF. Naming all the
// bits is not the same as "any": a sample mask of 0x3 goes in as 0x3 and comes back as 0x3.
DDS_UnsignedLong fromCore(int32_t mask, DDS_UnsignedLong bits) {
    return mask == -1 ? kAny : static_cast<DDS_UnsignedLong>(mask) & bits;
}

// Judged against the participant's own exclusive area.
bool legal(DDS_DataReader *reader, REDAWorker *worker) {
    return DDS_DomainParticipant_is_operation_legalI(reader->as_entity.participant, reader->as_entity.exclusive_area,
                                                     DDS_BOOLEAN_TRUE, nullptr, worker) != DDS_BOOLEAN_FALSE;
}

// Finds the place of the application's user object, which lies behind the record in the same
// memory. Nothing is allocated, so whoever reserves the record must leave room for the padding and
// the object.
void *userObjectOf(DDS_ReadCondition *record, DDS_DataReader *reader, DDS_ConditionUserObjectMember member) {
    DDS_UserObjectQosPolicy policy;
    // The defaults go in first, so the policy holds defined values before the participant writes
    // its own.
    DDS_UserObjectQosPolicy_get_default(&policy);
    DDS_DomainParticipant_get_user_object_qosI(reinterpret_cast<DDS_DomainParticipant *>(reader->as_entity.participant),
                                               &policy);
    const DDS_UserObjectSettings &settings = policy.*member;
    // With no size configured there is no user object, and the condition carries a null pointer.
    if (settings.size <= 0) return nullptr;
    const uintptr_t alignment = uintptr_t(DDS_UserObjectSettings_calculate_total_alignmentI(&settings));
    const uintptr_t after = reinterpret_cast<uintptr_t>(record) + sizeof(DDS_ReadConditionImpl);
    // Rounds up to the next multiple of the alignment: if the record ended at 1100 and the
    // alignment were 16, (1100 + 15) / 16 * 16 gives 1104. An address already aligned stays as it
    // is.
    return reinterpret_cast<void *>((after + alignment - 1) / alignment * alignment);
}

// Deletes a core condition whose record could not be set up; its
// finalize hook must not reach the application.
void dropCore(DDS_ReadCondition *record, DDS_DataReader *reader, PRESCondition *core, REDAWorker *worker) {
    // The mark makes DDS_ReadCondition_finalizeI skip the listener's callback, since the
    // application never received this condition. Without a record there is nothing to mark.
    if (record != nullptr) record->is_vendor_specific = DDS_BOOLEAN_TRUE;
    // Index conditions have a core deletion of their own, while query conditions go through the
    // one for read conditions. The results are dropped because the creation is already failing.
    if (PRESCondition_is_index_condition(core)) {
        (void)PRESPsReader_deleteIndexCondition(reader->presentation_reader, core, worker);
    } else {
        (void)PRESPsReader_deleteReadCondition(reader->presentation_reader, core, worker);
    }
}

// The creation frame around the body: checks, activity and legality.
DDS_ReadCondition *create(DDS_DataReader *self, const DDS_ReadConditionParams &p, const char *method) {
    // Kept until the creation has returned, so that its messages are logged with the reader and
    // the activity in place.
    qolv::ActivityScope scope;
    if (!DDS_DataReader_enter_condition_frameI(self, &scope, DDS_ACTIVITY_CREATE_CONDITION, method)) return nullptr;
    return DDS_ReadCondition_createI(self, p.sample_states, p.view_states, p.instance_states, p.stream_kinds);
}

// Stores the condition at the sequence's next place; false (with the
// result) when it has no room or cannot grow.
bool store(DDS_ReadConditionSeq *sequence, DDS_Long capacity, bool owns, PRESCondition *c, const char *method,
           DDS_ReturnCode_t *rc) {
    // The current length is also the index of the place to fill.
    const DDS_Long length = DDS_ReadConditionSeq_get_length(sequence);
    // An owning sequence was enlarged to the counted total beforehand, so finding it full means
    // that count and walk disagree, which is an error. A lent one is simply too small.
    if (!qolv::subscription::hasRoomForOneMore(length, capacity, owns, method, rc)) return false;
    // Looked up before the length changes, so a condition without a record leaves no unfilled
    // place in the sequence.
    auto *record = static_cast<DDS_ReadCondition *>(PRESReadCondition_getUserObject(c));
    if (record == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "ddsReadCondition conversion");
        *rc = DDS_RETCODE_ERROR;
        return false;
    }
    // The length has to grow first, because the reference taken below must lie within it.
    if (!DDS_ReadConditionSeq_set_length(sequence, length + 1)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_SET_FAILURE_s, "length");
        *rc = DDS_RETCODE_ERROR;
        return false;
    }
    *DDS_ReadConditionSeq_get_reference(sequence, length) = record;
    return true;
}

// After a condition: the next one of its family; after the last read
// condition, the first query condition.
PRESCondition *nextListed(PRESPsReader *core, PRESCondition *c, REDAWorker *worker) {
    // Only a query condition has an expression, so a null one marks a plain read condition.
    if (PRESPsQueryCondition_getQueryExpression(c, worker) != nullptr) {
        return PRESPsReader_getNextQueryCondition(core, c, worker);
    }
    // The lists are joined here: with read conditions R1 and R2 and query condition Q1 the walk
    // goes R1, R2, Q1 and then null. Without query conditions it ends after R2.
    PRESCondition *next = PRESPsReader_getNextReadCondition(core, c, worker);
    return next != nullptr ? next : PRESPsReader_getFirstQueryCondition(core, worker);
}

}  // namespace

// Defines the functions of the sequence type; its elements are pointers, so a sequence refers to
// conditions and does not contain them.
DDS_SEQUENCE_DEFINE(DDS_ReadConditionSeq, DDS_ReadConditionPtr_ElementTraits)

extern "C" {

DDS_ReadCondition *DDS_DataReader_create_readcondition(DDS_DataReader *self, DDS_SampleStateMask sample_states,
                                                       DDS_ViewStateMask view_states,
                                                       DDS_InstanceStateMask instance_states) {
    static const char *const METHOD_NAME = "DDS_DataReader_create_readcondition";
    if (badParameter(self, "self", METHOD_NAME)) return nullptr;
    // The plain form cannot name stream kinds and takes all of them; the form with a record passes
    // on the ones given there.
    return create(self, DDS_ReadConditionParams{sample_states, view_states, instance_states, DDS_ANY_STREAM},
                  METHOD_NAME);
}

DDS_ReadCondition *DDS_DataReader_create_readcondition_w_params(DDS_DataReader *self,
                                                                const DDS_ReadConditionParams *params) {
    static const char *const METHOD_NAME = "DDS_DataReader_create_readcondition_w_params";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(params, "params", METHOD_NAME)) return nullptr;
    return create(self, *params, METHOD_NAME);
}

// The caller must already have entered the condition frame; this function does not check legality
// itself.
DDS_ReadCondition *DDS_ReadCondition_createI(DDS_DataReader *reader, DDS_SampleStateMask sample_states,
                                             DDS_ViewStateMask view_states, DDS_InstanceStateMask instance_states,
                                             DDS_StreamKindMask stream_kinds) {
    static const char *const METHOD_NAME = "DDS_ReadCondition_createI";
    if (badParameter(reader, "DDS_DataReader", METHOD_NAME)) return nullptr;
    DDS_DomainParticipantFactory *factory = nullptr;
    REDAWorker *worker = nullptr;
    if (!DDS_ReadCondition_factory_and_workerI(reader, METHOD_NAME, &factory, &worker)) return nullptr;
    PRESCondition *core = PRESPsReader_createReadCondition(
        reader->presentation_reader, toCore(sample_states, kSampleBits), toCore(view_states, kViewBits),
        toCore(instance_states, kInstanceBits), toCore(stream_kinds, kStreamBits), worker);
    if (core == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "DDS_ReadCondition");
        return nullptr;
    }
    // On failure the adoption has already deleted the core condition, so its null can be returned
    // as it is.
    return DDS_ReadCondition_adoptI(reader, factory, core, &DDS_UserObjectQosPolicy::read_condition_user_object,
                                    METHOD_NAME);
}

DDS_Boolean DDS_ReadCondition_initializeI(DDS_ReadCondition *self, DDS_DomainParticipantFactory *factory,
                                          DDS_DataReader *reader, PRESCondition *condition, void *user_object) {
    // Builds the record in memory that is already reserved, so nothing is allocated, and members
    // such as the atomic attachment counter start from a constructed state.
    new (self) DDS_ReadConditionImpl();
    // The result is only remembered, and the other fields are filled in either way. On failure
    // dropCore deletes the core condition, and the finalize hook may then read this record.
    const DDS_Boolean ok = DDS_Condition_initializeI(&self->as_condition, factory, condition);
    self->as_condition.user_object = user_object;
    self->datareader = reader;
    // A condition takes the mark over from its reader; for a marked one the finalize hook does not
    // call the listener.
    self->is_vendor_specific = DDS_Entity_is_vendor_specific(&reader->as_entity);
    return ok;
}

DDS_ReturnCode_t DDS_DataReader_delete_readcondition(DDS_DataReader *self, DDS_ReadCondition *condition) {
    static const char *const METHOD_NAME = "DDS_DataReader_delete_readcondition";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(condition, "condition", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // A condition can be deleted only through the reader that created it.
    if (condition->datareader != self) return DDS_RETCODE_PRECONDITION_NOT_MET;
    // The pool threads of an asynchronous wait set that lists the
    // condition may be dispatching it: it is detached first.
    if (condition->as_condition.async_attachments.load(std::memory_order_acquire) > 0) {
        // Nothing has been changed at this point, so the caller can detach the condition and call
        // again.
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_PRECONDITION_FAILURE_s,
                         "condition attached to an asynchronous wait set");
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    REDAWorker *worker = DDS_DataReader_get_workerI(self);
    qolv::ActivityScope scope;
    scope.entity(self, "DR", nullptr);
    scope.activity(DDS_ACTIVITY_DELETE_CONDITION);
    // Comes after the entity and activity are pushed, so that a refusal is logged with them.
    if (!legal(self, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    // An index condition needs its own core deletion; read and query conditions share the other
    // one.
    if (DDS_Condition_is_index_conditionI(&condition->as_condition)) return DDS_IndexCondition_deleteI(condition);
    return DDS_ReadCondition_deleteI(condition);
}

// The common end of deletion for the three kinds, which differ only in the core function passed
// in. Each link on the way to the core is tested first, so a failure there leaves the condition as
// it was.
DDS_ReturnCode_t DDS_ReadCondition_delete_through_coreI(DDS_ReadCondition *self, DDS_CoreConditionDelete coreDelete,
                                                        const char *method) {
    if (badParameter(self, "Read Condition", method)) return DDS_RETCODE_BAD_PARAMETER;
    // A condition without a reader is treated like one whose reader has no core endpoint: both end
    // in ERROR.
    PRESPsReader *reader = self->datareader != nullptr ? self->datareader->presentation_reader : nullptr;
    if (reader == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "reader");
        return DDS_RETCODE_ERROR;
    }
    DDS_DomainParticipantFactory *factory = DDS_Condition_get_participant_factoryI(&self->as_condition);
    if (factory == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "factory");
        return DDS_RETCODE_ERROR;
    }
    REDAWorker *worker = DDS_DomainParticipantFactory_get_workerI(factory);
    if (worker == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "worker");
        return DDS_RETCODE_ERROR;
    }
    // The record is the core condition's user object, so self must not be used after a successful
    // deletion.
    return DDS_ReturnCode_from_presentation_return_codeI(
        coreDelete(reader, self->as_condition.presentation_condition, worker));
}

DDS_ReturnCode_t DDS_ReadCondition_deleteI(DDS_ReadCondition *self) {
    // Serves query conditions too, since DDS_DataReader_delete_readcondition sends here whatever
    // is not an index condition.
    return DDS_ReadCondition_delete_through_coreI(self, &PRESPsReader_deleteReadCondition, "DDS_ReadCondition_deleteI");
}

// Has the untyped form the core needs for a hook: condition is the record, not the core's own
// condition. It can be null, as when no record was reserved, and then there is nothing to report.
void DDS_ReadCondition_finalizeI(void *finalize_listener, void *condition, REDAWorker *worker) {
    auto *self = static_cast<DDS_ReadCondition *>(condition);
    if (self == nullptr) return;
    auto *listener = static_cast<DDS_EntityFinalizeListener *>(finalize_listener);
    // The application is called only when it set a callback and the condition is not marked vendor
    // specific. It gets the user object, which is null when no size was configured for it.
    if (listener != nullptr && listener->read_condition.callback != nullptr && !self->is_vendor_specific) {
        listener->read_condition.callback(listener->read_condition.data, self->as_condition.user_object, worker);
    }
    // A missing factory is only logged: the hook returns nothing, and the callback has already
    // run.
    if (DDS_Condition_get_participant_factoryI(&self->as_condition) == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_ReadCondition_finalizeI", DDS_LOG_GET_FAILURE_s, "factory");
    }
}

DDS_ReturnCode_t DDS_DataReader_get_all_read_conditions(DDS_DataReader *self, DDS_ReadConditionSeq *read_conditions) {
    static const char *const METHOD_NAME = "DDS_DataReader_get_all_read_conditions";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(read_conditions, "read_conditions", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Held over both the counting and the walk, because DDS_ReadCondition_getAllReadConditionsI
    // takes no lock of its own.
    if (DDS_Entity_lock(&self->as_entity) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_LOCK_ENTITY_FAILURE);
        return DDS_RETCODE_ERROR;
    }
    const DDS_ReturnCode_t rc = DDS_ReadCondition_getAllReadConditionsI(read_conditions, self);
    // Does not return here, since the reader still has to be unlocked.
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "get all read conditions");
    }
    // A failed unlock is only logged, and the caller still gets the result of the listing. Reading
    // query parameters differs: there it turns the result into ERROR.
    if (DDS_Entity_unlock(&self->as_entity) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_UNLOCK_ENTITY_FAILURE);
    }
    return rc;
}

// The caller holds the reader's lock. The sequence is refilled from the start, and on failure part
// way it keeps the conditions stored so far.
DDS_ReturnCode_t DDS_ReadCondition_getAllReadConditionsI(DDS_ReadConditionSeq *sequence, DDS_DataReader *reader) {
    static const char *const METHOD_NAME = "DDS_ReadCondition_getAllReadConditionsI";
    REDAWorker *worker =
        DDS_DomainParticipantFactory_get_workerI(DDS_Entity_get_participant_factoryI(&reader->as_entity));
    if (worker == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "worker");
        return DDS_RETCODE_ERROR;
    }
    PRESPsReader *core = reader->presentation_reader;
    // Counts the two kinds that the walk visits; index conditions are neither counted nor listed.
    const DDS_Long total =
        PRESPsReader_getReadConditionCount(core, worker) + PRESPsReader_getQueryConditionCount(core, worker);
    const bool owns = DDS_ReadConditionSeq_has_ownership(sequence) != DDS_BOOLEAN_FALSE;
    // Only an owning sequence may be enlarged. With three read conditions and one query condition,
    // an owning sequence with a maximum of 2 grows to 4, while a lent one stays at 2 and the third
    // condition ends the walk with OUT_OF_RESOURCES.
    if (owns && DDS_ReadConditionSeq_get_maximum(sequence) < total &&
        !DDS_ReadConditionSeq_set_maximum(sequence, total)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_SET_FAILURE_s, "sequence maximum");
        return DDS_RETCODE_ERROR;
    }
    // Read after the possible growth, as store compares the length with this value.
    const DDS_Long capacity = DDS_ReadConditionSeq_get_maximum(sequence);
    // Without this, store would append behind the elements left from an earlier use.
    if (!DDS_ReadConditionSeq_set_length(sequence, 0)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_SET_FAILURE_s, "length");
        return DDS_RETCODE_ERROR;
    }
    PRESCondition *c = PRESPsReader_getFirstReadCondition(core, worker);
    // nextListed crosses to the query conditions only from a read condition, so with no read
    // conditions the walk must start there itself.
    if (c == nullptr) c = PRESPsReader_getFirstQueryCondition(core, worker);
    DDS_ReturnCode_t rc = DDS_RETCODE_OK;
    for (; c != nullptr; c = nextListed(core, c, worker)) {
        if (!store(sequence, capacity, owns, c, METHOD_NAME, &rc)) return rc;
    }
    return DDS_RETCODE_OK;
}

}  // extern "C"

// ---- Shared by the read, query and index conditions ---------------------------------

DDS_CoreConditionMasks DDS_ReadCondition_core_masksI(const DDS_ReadConditionParams &p) {
    // A sample mask of 0xFFFF becomes 0xFFFFFFFF, an instance mask of 0x4 stays 0x4, and a view
    // mask of 0x5 loses the bit outside 0x3 and becomes 0x1.
    return DDS_CoreConditionMasks{toCore(p.sample_states, kSampleBits), toCore(p.view_states, kViewBits),
                                  toCore(p.instance_states, kInstanceBits), toCore(p.stream_kinds, kStreamBits)};
}

// Both outputs are usable only when the result is true; if the worker is missing, the factory has
// already been written.
bool DDS_ReadCondition_factory_and_workerI(DDS_DataReader *reader, const char *method,
                                           DDS_DomainParticipantFactory **factory, REDAWorker **worker) {
    *factory = DDS_Entity_get_participant_factoryI(&reader->as_entity);
    if (*factory == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "factory");
        return false;
    }
    *worker = DDS_DomainParticipantFactory_get_workerI(*factory);
    if (*worker == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "worker");
        return false;
    }
    return true;
}

bool DDS_DataReader_enter_condition_frameI(DDS_DataReader *self, qolv::ActivityScope *scope,
                                           const ZUVLogMessageTemplate *activity, const char *method) {
    REDAWorker *worker = DDS_DataReader_get_workerI(self);
    // The scope belongs to the caller, so the entries remain for the work that follows the check.
    scope->entity(self, "DR", nullptr);
    scope->activity(activity);
    // Logs the refusal but picks no result code; the callers turn false into null or
    // ILLEGAL_OPERATION as their return type asks.
    if (legal(self, worker)) return true;
    DDSLog_exception(SUBMODULE, method, DDS_LOG_ILLEGAL_OPERATION);
    return false;
}

// Takes charge of the core condition: it either returns the finished record or deletes the
// condition and returns null, so a caller has nothing to clean up.
DDS_ReadCondition *DDS_ReadCondition_adoptI(DDS_DataReader *reader, DDS_DomainParticipantFactory *factory,
                                            PRESCondition *core, DDS_ConditionUserObjectMember settings,
                                            const char *method) {
    REDAWorker *worker = DDS_DomainParticipantFactory_get_workerI(factory);
    // The record comes with the core condition and is not allocated here.
    auto *self = static_cast<DDS_ReadCondition *>(PRESReadCondition_getUserObject(core));
    if (self == nullptr) {
        // The participant reserved no record for this kind of condition.
        dropCore(nullptr, reader, core, worker);
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_CREATION_FAILURE_s, "DDS_ReadCondition");
        return nullptr;
    }
    // The record is not yet constructed when userObjectOf runs, which is fine because only its
    // address is used.
    if (!DDS_ReadCondition_initializeI(self, factory, reader, core, userObjectOf(self, reader, settings))) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_INIT_FAILURE_s, "Condition");
        // Must follow the initialization, which constructs the record anew and would wipe out the
        // mark that dropCore sets.
        dropCore(self, reader, core, worker);
        return nullptr;
    }
    return self;
}

extern "C" {

// A query condition adds no fields to the record: its expression and parameters stay in the core.
// The same setup therefore serves it and the index condition below.
DDS_Boolean DDS_QueryCondition_initializeI(DDS_QueryCondition *self, DDS_DomainParticipantFactory *factory,
                                           DDS_DataReader *reader, PRESCondition *condition, void *user_object) {
    return DDS_ReadCondition_initializeI(self, factory, reader, condition, user_object);
}

DDS_Boolean DDS_IndexCondition_initializeI(DDS_IndexCondition *self, DDS_DomainParticipantFactory *factory,
                                           DDS_DataReader *reader, PRESCondition *condition, void *user_object) {
    return DDS_ReadCondition_initializeI(self, factory, reader, condition, user_object);
}

// ---- The condition's accessors --------------------------------------------------------

DDS_Condition *DDS_ReadCondition_as_condition(DDS_ReadCondition *self) {
    // Null in gives null out, so a failed creation can be passed straight through this conversion.
    return self != nullptr ? &self->as_condition : nullptr;
}

// Unlike the conversion above, this and the accessors below need a valid condition; they follow
// self unchecked.
DDS_DataReader *DDS_ReadCondition_get_datareader(DDS_ReadCondition *self) { return self->datareader; }

PRESCondition *DDS_ReadCondition_get_presentation_read_conditionI(DDS_ReadCondition *self) {
    return self->as_condition.presentation_condition;
}

PRESCondition *DDS_ReadCondition_get_presentation_conditionI(DDS_ReadCondition *self) {
    return self->as_condition.presentation_condition;
}

// An index condition's masks are its index condition's; it has no stream
// kinds.
DDS_SampleStateMask DDS_ReadCondition_get_sample_state_mask(DDS_ReadCondition *self) {
    // The kind is asked first because the core has separate mask functions for index conditions. A
    // condition created with "any" reads -1 from the core and reports 0xFFFF again.
    PRESCondition *c = self->as_condition.presentation_condition;
    return fromCore(PRESCondition_is_index_condition(c) ? PRESPsIndexCondition_getSampleStateMask(c)
                                                        : PRESPsReadCondition_getSampleStateMask(c),
                    kSampleBits);
}

DDS_ViewStateMask DDS_ReadCondition_get_view_state_mask(DDS_ReadCondition *self) {
    PRESCondition *c = self->as_condition.presentation_condition;
    return fromCore(PRESCondition_is_index_condition(c) ? PRESPsIndexCondition_getViewStateMask(c)
                                                        : PRESPsReadCondition_getViewStateMask(c),
                    kViewBits);
}

DDS_InstanceStateMask DDS_ReadCondition_get_instance_state_mask(DDS_ReadCondition *self) {
    PRESCondition *c = self->as_condition.presentation_condition;
    return fromCore(PRESCondition_is_index_condition(c) ? PRESPsIndexCondition_getInstanceStateMask(c)
                                                        : PRESPsReadCondition_getInstanceStateMask(c),
                    kInstanceBits);
}

DDS_StreamKindMask DDS_ReadCondition_get_stream_kind_mask(DDS_ReadCondition *self) {
    // Answers "any" without asking the core, which matches the creation, where no stream mask is
    // handed over.
    if (DDS_Condition_is_index_conditionI(&self->as_condition)) return kAny;
    return fromCore(PRESPsReadCondition_getStreamKindMask(self->as_condition.presentation_condition), kStreamBits);
}

}  // extern "C"
