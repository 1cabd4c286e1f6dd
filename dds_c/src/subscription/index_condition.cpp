// Indexes of a data reader and the index conditions over them, and the
// three ready-made orderings of the related-sample fields.
#include "domain/domain_participant_factory_impl.h"
#include "infrastructure/activity_scope.h"
#include "qolvcore/pres_condition.h"
#include "qolvcore/pres_ps_reader.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"
#include "subscription/datareader_impl.h"
#include "subscription/read_condition_impl.h"
#include "subscription/subscription_helpers.h"

// Creates and deletes named indexes on a data reader's core endpoint, and creates the conditions
// that select samples through them. A public call checks its arguments, enters the activity frame
// and hands the work to the core reader. Creating an index pairs the application's compare
// function with callCompare, so that the core can order its own records by calling back into it,
// and the three ready-made orderings take that same path. An index condition is made in two steps:
// the core builds its condition, then the adoption code shared with the read conditions turns the
// record behind it into the object returned.
#define SUBMODULE DDS_SUBMODULE_MASK_SUBSCRIPTION

namespace {

using qolv::subscription::badParameter;

// The high parts decide, and the low parts count only when the high parts are equal: {high 1, low
// 5} against {high 2, low 0} gives -1 at the first test. Comparing instead of subtracting keeps
// large differences from wrapping to the wrong sign.
int compareNumbers(const DDS_SequenceNumber_t &left, const DDS_SequenceNumber_t &right) {
    if (left.high != right.high) return left.high < right.high ? -1 : 1;
    if (left.low != right.low) return left.low < right.low ? -1 : 1;
    return 0;
}

// How the core calls the application's compare function on its records
// (the sample information has the core's layout).
int callCompare(PRESIndexFunction compare, const PRESSampleInfo *left, const PRESSampleInfo *right) {
    // Undoes the cast made in DDS_DataReader_create_index; a function pointer has to be back in
    // its own type before it is called.
    const auto function = reinterpret_cast<DDS_IndexCompareFunction>(compare);
    return function(reinterpret_cast<const DDS_SampleInfo *>(left), reinterpret_cast<const DDS_SampleInfo *>(right));
}

// Reinterprets the key in place and converts nothing, so it rests on the same equal layouts as
// callCompare.
const PRESSampleInfo *asCore(const DDS_SampleInfo *info) { return reinterpret_cast<const PRESSampleInfo *>(info); }

// The frame, the enabled check (creation only) and the reader's core
// endpoint; false with the result when the operation cannot go on.
bool readyForIndex(DDS_DataReader *self, qolv::ActivityScope *scope, const ZUVLogMessageTemplate *activity,
                   bool needsEnabled, const char *method, DDS_ReturnCode_t *rc) {
    // The entries go on the caller's scope, not a local one, so that they still stand while the
    // caller makes its core call.
    scope->entity(self, "DR", nullptr);
    scope->activity(activity);
    // Deletion passes needsEnabled as false, so an index can be removed from a reader that is not
    // enabled.
    if (needsEnabled && !DDS_Entity_is_enabled(&self->as_entity)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_NOT_ENABLED);
        *rc = DDS_RETCODE_NOT_ENABLED;
        return false;
    }
    // Takes the entity and activity that the legality check pushes itself, which keeps them off
    // the caller's scope.
    qolv::ActivityScope legality;  // the frame's entries are already pushed
    if (!DDS_DataReader_enter_condition_frameI(self, &legality, activity, method)) {
        *rc = DDS_RETCODE_ILLEGAL_OPERATION;
        return false;
    }
    // The core endpoint is not an argument of the application, so its absence is reported as ERROR
    // and not as BAD_PARAMETER.
    if (badParameter(self->presentation_reader, "reader", method)) {
        *rc = DDS_RETCODE_ERROR;
        return false;
    }
    return true;
}

}  // namespace

extern "C" {

// Looks at the number alone: samples related to different writers but carrying the same number
// compare as equal.
int DDS_DataReader_correlation_index_compare(const DDS_SampleInfo *left, const DDS_SampleInfo *right) {
    return compareNumbers(left->related_identity_sequence_number, right->related_identity_sequence_number);
}

// The writer's GUID decides first, so numbers are compared only within one writer: equal GUIDs
// with numbers 7 and 9 give -1.
int DDS_DataReader_related_sample_identity_index_compare(const DDS_SampleInfo *left, const DDS_SampleInfo *right) {
    const int byWriter = DDS_GUID_compare(&left->related_identity_guid, &right->related_identity_guid);
    return byWriter != 0 ? byWriter : DDS_DataReader_correlation_index_compare(left, right);
}

// Samples with the same related source compare as equal, whatever their sequence numbers.
int DDS_DataReader_related_source_guid_index_compare(const DDS_SampleInfo *left, const DDS_SampleInfo *right) {
    return DDS_GUID_compare(&left->related_source_guid, &right->related_source_guid);
}

DDS_ReturnCode_t DDS_DataReader_create_index(DDS_DataReader *self, const char *index_name,
                                             DDS_IndexCompareFunction compare) {
    static const char *const METHOD_NAME = "DDS_DataReader_create_index";
    if (badParameter(self, "self", METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    qolv::ActivityScope scope;
    DDS_ReturnCode_t rc = DDS_RETCODE_OK;
    if (!readyForIndex(self, &scope, DDS_ACTIVITY_CREATE_INDEX, true, METHOD_NAME, &rc)) return rc;
    // The core is given both functions: callCompare to call, and the application's function, which
    // callCompare receives as its first argument.
    const PRESIndexOrder order{&callCompare, reinterpret_cast<PRESIndexFunction>(compare)};
    if (!PRESPsReader_createIndex(self->presentation_reader, index_name, &order, DDS_DataReader_get_workerI(self))) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_CREATE_FAILURE_s, "index");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DataReader_create_correlation_index(DDS_DataReader *self, const char *index_name) {
    // Failures are logged under the name DDS_DataReader_create_index, since all checks happen
    // there.
    return DDS_DataReader_create_index(self, index_name, &DDS_DataReader_correlation_index_compare);
}

DDS_ReturnCode_t DDS_DataReader_create_related_sample_identity_index(DDS_DataReader *self, const char *index_name) {
    return DDS_DataReader_create_index(self, index_name, &DDS_DataReader_related_sample_identity_index_compare);
}

DDS_ReturnCode_t DDS_DataReader_create_related_source_guid_index(DDS_DataReader *self, const char *index_name) {
    return DDS_DataReader_create_index(self, index_name, &DDS_DataReader_related_source_guid_index_compare);
}

DDS_ReturnCode_t DDS_DataReader_delete_index(DDS_DataReader *self, const char *index_name) {
    static const char *const METHOD_NAME = "DDS_DataReader_delete_index";
    if (badParameter(self, "self", METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    qolv::ActivityScope scope;
    DDS_ReturnCode_t rc = DDS_RETCODE_OK;
    if (!readyForIndex(self, &scope, DDS_ACTIVITY_DELETE_INDEX, false, METHOD_NAME, &rc)) return rc;
    return PRESPsReader_deleteIndex(self->presentation_reader, index_name, DDS_DataReader_get_workerI(self))
               ? DDS_RETCODE_OK
               : DDS_RETCODE_ERROR;
}

DDS_IndexCondition *DDS_DataReader_create_indexcondition(DDS_DataReader *self, DDS_SampleStateMask sample_states,
                                                         DDS_ViewStateMask view_states,
                                                         DDS_InstanceStateMask instance_states, const char *index_name,
                                                         const DDS_SampleInfo *key) {
    static const char *const METHOD_NAME = "DDS_DataReader_create_indexcondition";
    if (badParameter(self, "self", METHOD_NAME)) return nullptr;
    qolv::ActivityScope scope;
    // There is no enabled check here, unlike index creation, so a reader that is not yet enabled
    // can be given conditions.
    if (!DDS_DataReader_enter_condition_frameI(self, &scope, DDS_ACTIVITY_CREATE_CONDITION, METHOD_NAME)) {
        return nullptr;
    }
    return DDS_IndexCondition_createI(self, index_name, sample_states, view_states, instance_states, key);
}

// Neither pushes an activity nor checks legality; the caller has entered the condition frame
// before.
DDS_IndexCondition *DDS_IndexCondition_createI(DDS_DataReader *reader, const char *index_name,
                                               DDS_SampleStateMask sample_states, DDS_ViewStateMask view_states,
                                               DDS_InstanceStateMask instance_states, const DDS_SampleInfo *key) {
    static const char *const METHOD_NAME = "DDS_IndexCondition_createI";
    if (badParameter(reader, "DDS_DataReader", METHOD_NAME)) return nullptr;
    DDS_DomainParticipantFactory *factory = nullptr;
    REDAWorker *worker = nullptr;
    if (!DDS_ReadCondition_factory_and_workerI(reader, METHOD_NAME, &factory, &worker)) return nullptr;
    if (badParameter(reader->presentation_reader, "reader", METHOD_NAME)) return nullptr;
    // The stream kinds only complete the record: the core's index condition takes no stream mask,
    // and that field is not passed on.
    const DDS_CoreConditionMasks masks = DDS_ReadCondition_core_masksI(
        DDS_ReadConditionParams{sample_states, view_states, instance_states, DDS_ANY_STREAM});
    PRESCondition *core = PRESPsReader_createIndexCondition(reader->presentation_reader, index_name,
                                                            key != nullptr ? asCore(key) : nullptr, masks.sample_states,
                                                            masks.view_states, masks.instance_states, worker);
    if (core == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "DDS_IndexCondition");
        return nullptr;
    }
    // Adoption takes charge of the core condition and deletes it when it fails, so there is
    // nothing to undo here.
    return DDS_ReadCondition_adoptI(reader, factory, core, &DDS_UserObjectQosPolicy::index_condition_user_object,
                                    METHOD_NAME);
}

// Ownership, attachment to asynchronous wait sets and legality are checked by
// DDS_DataReader_delete_readcondition before it calls this.
DDS_ReturnCode_t DDS_IndexCondition_deleteI(DDS_IndexCondition *self) {
    return DDS_ReadCondition_delete_through_coreI(self, &PRESPsReader_deleteIndexCondition,
                                                  "DDS_IndexCondition_deleteI");
}

}  // extern "C"
