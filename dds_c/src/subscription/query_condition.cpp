// Query conditions of a data reader: creation over the core reader's query
// conditions with the SQL filter, the expression and its parameters, and
// the record form of the creation arguments.
#include <cstring>

#include "dds_c/dds_c_filter_names.h"
#include "dds_c/dds_c_string.h"
#include "infrastructure/activity_scope.h"
#include "infrastructure/lent_string.h"
#include "qolvcore/osapi.h"
#include "qolvcore/pres_ps_reader.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"
#include "subscription/datareader_impl.h"
#include "subscription/read_condition_impl.h"
#include "subscription/subscription_helpers.h"

// Creates query conditions on a data reader and reads or replaces the parameters of their filter
// expression. Creation translates the masks, packs the parameters into a temporary ParameterBlock,
// asks the core for a condition that uses the SQL filter, and passes the result to the adoption
// code shared with the read conditions. The expression and parameters are kept by the core
// condition, so the getters ask it on each call, and the parameters are read under the reader's
// lock. The functions at the end manage the record form of the creation arguments, which holds its
// own expression string and parameter sequence.
#define SUBMODULE DDS_SUBMODULE_MASK_SUBSCRIPTION

namespace {

constexpr DDS_Long kMaxParameters = 100;
// The limit is spelled out in this text, so a change of kMaxParameters needs the same change here.
constexpr const char *kRangeMessage = "query_parameters seq length not in range [0,100]";

using qolv::subscription::badParameter;

// The limit itself is allowed: 100 parameters pass, 101 are logged and refused. The sequence must
// not be null, which both callers rule out first.
bool outOfRange(const DDS_StringSeq *parameters, const char *method) {
    if (DDS_StringSeq_get_length(parameters) <= kMaxParameters) return false;
    DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, kRangeMessage);
    return true;
}

// The parameters as the core takes them: one block of the pointers, then
// each string with its terminator.  Without parameters there is none.
class ParameterBlock {
public:
    ParameterBlock() = default;
    ~ParameterBlock() {
        // One call frees the pointers and the texts together, on early returns as well.
        if (block_ != nullptr) ZUVOsapiHeap_freeArray(block_);
    }
    // A copy would hold the same block and free it a second time.
    ParameterBlock(const ParameterBlock &) = delete;
    ParameterBlock &operator=(const ParameterBlock &) = delete;

    // BAD_PARAMETER for a null parameter, OUT_OF_RESOURCES when memory
    // runs out.
    DDS_ReturnCode_t build(const DDS_StringSeq *parameters) {
        // A null sequence is treated as an empty one.
        count_ = parameters != nullptr ? DDS_StringSeq_get_length(parameters) : 0;
        size_t size = 0;
        // The first pass adds up the size and finds null entries before anything is allocated.
        // With 8-byte pointers, "ab" and "c" need (8 + 3) + (8 + 2) = 21 bytes. After a failure
        // count_ can be non-zero while there is no block, so a caller must look at the result
        // before using the block.
        for (DDS_Long i = 0; i < count_; ++i) {
            const char *s = *DDS_StringSeq_get_reference(parameters, i);
            if (s == nullptr) return DDS_RETCODE_BAD_PARAMETER;
            size += sizeof(char *) + std::strlen(s) + 1;
        }
        // The block stays null here, so the core gets a null pointer together with a count of 0.
        if (count_ == 0) return DDS_RETCODE_OK;
        if (!ZUVOsapiHeap_allocateArray(&block_, size, char)) return DDS_RETCODE_OUT_OF_RESOURCES;
        // The pointers lie at the front and the texts behind them. In the 21-byte example the
        // pointers fill bytes 0 to 15, "ab" starts at 16 and "c" at 19.
        auto **pointers = reinterpret_cast<char **>(block_);
        char *text = block_ + sizeof(char *) * size_t(count_);
        // Reads the strings a second time and trusts the sizes of the first pass, so the sequence
        // must not change during the build.
        for (DDS_Long i = 0; i < count_; ++i) {
            const char *s = *DDS_StringSeq_get_reference(parameters, i);
            const size_t length = std::strlen(s) + 1;
            std::memcpy(text, s, length);
            pointers[i] = text;
            text += length;
        }
        return DDS_RETCODE_OK;
    }
    // The pointers lead into the block itself and are valid only as long as this object lives.
    const char *const *pointers() const { return reinterpret_cast<const char *const *>(block_); }
    int32_t count() const { return count_; }

private:
    char *block_ = nullptr;
    DDS_Long count_ = 0;
};

// The creation frame around the body: checks, activity and legality.
DDS_QueryCondition *create(DDS_DataReader *self, const DDS_ReadConditionParams &masks, const char *expression,
                           const DDS_StringSeq *parameters, const char *method) {
    // Lives until the creation below has returned, so that messages logged there still carry the
    // reader and the activity.
    qolv::ActivityScope scope;
    if (!DDS_DataReader_enter_condition_frameI(self, &scope, DDS_ACTIVITY_CREATE_CONDITION, method)) return nullptr;
    return DDS_QueryCondition_createI(self, masks.sample_states, masks.view_states, masks.instance_states,
                                      masks.stream_kinds, expression, parameters);
}

// Follows self unchecked; the public functions test it before they get here.
PRESCondition *coreOf(DDS_QueryCondition *self) { return self->as_condition.presentation_condition; }

// Copies the core's parameters into the caller's sequence: an owning one
// grows, a lent one must hold the count and each text.
DDS_ReturnCode_t copyOut(DDS_StringSeq *out, const char *const *values, DDS_Long count, const char *method) {
    return qolv::copyTextsOut(out, values, count, "query parameters", SUBMODULE, method);
}

// The core's parameters under the reader's lock, copied or counted by use.
template <class Use>
DDS_ReturnCode_t withParameters(DDS_QueryCondition *self, const char *method, Use use) {
    // The worker comes from the condition and the lock from its reader, so the condition must
    // still belong to a living reader.
    REDAWorker *worker = DDS_Condition_get_workerI(&self->as_condition);
    DDS_Entity *reader = &self->datareader->as_entity;
    if (DDS_Entity_lock(reader) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_LOCK_ENTITY_FAILURE);
        return DDS_RETCODE_ERROR;
    }
    int reason = ZUV_RESULT_OK;
    int32_t count = 0;
    // Failure is told by reason and not by a null result, so a condition without parameters still
    // reaches use, with a count of 0.
    const char *const *values = PRESPsQueryCondition_getQueryParameters(coreOf(self), &count, &reason, worker);
    // The use runs before the unlock because the values are the core's own strings; it has to copy
    // whatever it wants to keep.
    DDS_ReturnCode_t rc =
        reason != ZUV_RESULT_OK ? DDS_ReturnCode_from_presentation_return_codeI(reason) : use(values, DDS_Long(count));
    // A failed unlock replaces even a good result, so the caller can see ERROR although its
    // sequence has already been filled.
    if (DDS_Entity_unlock(reader) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_UNLOCK_ENTITY_FAILURE);
        rc = DDS_RETCODE_ERROR;
    }
    return rc;
}

}  // namespace

extern "C" {

DDS_QueryCondition *DDS_DataReader_create_querycondition(DDS_DataReader *self, DDS_SampleStateMask sample_states,
                                                         DDS_ViewStateMask view_states,
                                                         DDS_InstanceStateMask instance_states,
                                                         const char *query_expression,
                                                         const DDS_StringSeq *query_parameters) {
    static const char *const METHOD_NAME = "DDS_DataReader_create_querycondition";
    if (badParameter(self, "self", METHOD_NAME)) return nullptr;
    // This form has no argument for the stream kinds, so it asks for all of them.
    return create(self, DDS_ReadConditionParams{sample_states, view_states, instance_states, DDS_ANY_STREAM},
                  query_expression, query_parameters, METHOD_NAME);
}

DDS_QueryCondition *DDS_DataReader_create_querycondition_w_params(DDS_DataReader *self,
                                                                  const DDS_QueryConditionParams *params) {
    static const char *const METHOD_NAME = "DDS_DataReader_create_querycondition_w_params";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(params, "params", METHOD_NAME)) return nullptr;
    // The parameters are part of the record, so on this path the sequence pointer is never null;
    // no parameters means an empty sequence.
    return create(self, params->read_condition_params, params->query_expression, &params->query_parameters,
                  METHOD_NAME);
}

// Expects the caller to have entered the condition frame, as create does; legality is not checked
// here.
DDS_QueryCondition *DDS_QueryCondition_createI(DDS_DataReader *reader, DDS_SampleStateMask sample_states,
                                               DDS_ViewStateMask view_states, DDS_InstanceStateMask instance_states,
                                               DDS_StreamKindMask stream_kinds, const char *query_expression,
                                               const DDS_StringSeq *query_parameters) {
    static const char *const METHOD_NAME = "DDS_QueryCondition_createI";
    if (badParameter(reader, "DDS_DataReader", METHOD_NAME)) return nullptr;
    DDS_DomainParticipantFactory *factory = nullptr;
    REDAWorker *worker = nullptr;
    if (!DDS_ReadCondition_factory_and_workerI(reader, METHOD_NAME, &factory, &worker)) return nullptr;
    const DDS_CoreConditionMasks masks = DDS_ReadCondition_core_masksI(
        DDS_ReadConditionParams{sample_states, view_states, instance_states, stream_kinds});
    // Null is accepted and means no parameters, so the range is checked only for a real sequence.
    if (query_parameters != nullptr && outOfRange(query_parameters, METHOD_NAME)) return nullptr;
    ParameterBlock block;
    // A null entry and a lack of memory both end as a null condition, since a returned pointer
    // cannot carry the code.
    if (block.build(query_parameters) != DDS_RETCODE_OK) return nullptr;
    if (badParameter(reader->presentation_reader, "reader", METHOD_NAME)) return nullptr;
    // The core keeps copies of the parameters: the block is ours to free.
    PRESCondition *core = PRESPsReader_createQueryCondition(
        reader->presentation_reader, masks.sample_states, masks.view_states, masks.instance_states, masks.stream_kinds,
        query_expression, block.pointers(), block.count(), DDS_SQLFILTER_NAME, worker);
    if (core == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "DDS_QueryCondition");
        return nullptr;
    }
    // From here the core condition is the adoption's to keep or delete. The member pointer selects
    // the user object settings meant for query conditions.
    return DDS_ReadCondition_adoptI(reader, factory, core, &DDS_UserObjectQosPolicy::query_condition_user_object,
                                    METHOD_NAME);
}

const char *DDS_QueryCondition_get_query_expression(DDS_QueryCondition *self) {
    if (badParameter(self, "self", "DDS_QueryCondition_get_query_expression")) return nullptr;
    // Handed on as the core returns it, with no copy made here. The listing of read conditions
    // uses the same core call to tell a query condition from a plain one.
    return PRESPsQueryCondition_getQueryExpression(coreOf(self), DDS_Condition_get_workerI(&self->as_condition));
}

DDS_ReturnCode_t DDS_QueryCondition_get_query_parameters(DDS_QueryCondition *self, DDS_StringSeq *query_parameters) {
    static const char *const METHOD_NAME = "DDS_QueryCondition_get_query_parameters";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(query_parameters, "query_parameters", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Capturing by reference is sound because withParameters calls the function before it returns
    // and does not keep it.
    return withParameters(self, METHOD_NAME, [&](const char *const *values, DDS_Long count) {
        return copyOut(query_parameters, values, count, METHOD_NAME);
    });
}

// A result of 0 can mean no parameters, a null self or a failure; the three cannot be told apart
// from the number.
DDS_Long DDS_QueryCondition_get_query_parameters_length(DDS_QueryCondition *self) {
    static const char *const METHOD_NAME = "DDS_QueryCondition_get_query_parameters_length";
    if (badParameter(self, "self", METHOD_NAME)) return 0;
    DDS_Long length = 0;
    const DDS_ReturnCode_t rc = withParameters(self, METHOD_NAME, [&](const char *const *, DDS_Long count) {
        length = count;
        return DDS_RETCODE_OK;
    });
    // The count may have been stored before the unlock failed, so the result code decides and not
    // the stored value.
    return rc == DDS_RETCODE_OK ? length : 0;
}

DDS_ReturnCode_t DDS_QueryCondition_set_query_parameters(DDS_QueryCondition *self,
                                                         const DDS_StringSeq *query_parameters) {
    static const char *const METHOD_NAME = "DDS_QueryCondition_set_query_parameters";
    // The order matters: outOfRange reads the sequence and must come after the null tests.
    if (badParameter(self, "self", METHOD_NAME) || badParameter(query_parameters, "query_parameters", METHOD_NAME) ||
        outOfRange(query_parameters, METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    ParameterBlock block;
    // Here the code does reach the caller: BAD_PARAMETER for a null entry, OUT_OF_RESOURCES when
    // the block cannot be allocated.
    const DDS_ReturnCode_t built = block.build(query_parameters);
    if (built != DDS_RETCODE_OK) return built;
    int reason = ZUV_RESULT_OK;
    // The block is freed on return, after the core call has ended. An empty sequence arrives as a
    // null pointer and a count of 0.
    if (PRESPsQueryCondition_setQueryParameters(coreOf(self), &reason, block.pointers(), block.count(),
                                                DDS_Condition_get_workerI(&self->as_condition))) {
        return DDS_RETCODE_OK;
    }
    return DDS_ReturnCode_from_presentation_return_codeI(reason);
}

// ---- The creation arguments as a record -----------------------------------------------

DDS_Boolean DDS_QueryConditionParams_initialize(DDS_QueryConditionParams *self) {
    // Overwrites the record without freeing what it held, so it is meant for fresh memory or for a
    // record already finalized.
    if (badParameter(self, "self", "DDS_QueryConditionParams_initialize")) return DDS_BOOLEAN_FALSE;
    *self = DDS_QueryConditionParams DDS_QUERYCONDITIONPARAMS_DEFAULT;
    DDS_StringSeq_initialize(&self->query_parameters);
    return DDS_BOOLEAN_TRUE;
}

// The target must be initialized, because its old expression is freed or replaced. The fields are
// copied one after another: when a later step fails, the earlier ones already hold the source's
// values.
DDS_Boolean DDS_QueryConditionParams_copy(DDS_QueryConditionParams *self, const DDS_QueryConditionParams *src) {
    static const char *const METHOD_NAME = "DDS_QueryConditionParams_copy";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(src, "src", METHOD_NAME)) return DDS_BOOLEAN_FALSE;
    self->read_condition_params = src->read_condition_params;
    // A null source expression is a valid value and clears the target's, so that a null result
    // from the replacement below can only mean failure.
    if (src->query_expression == nullptr) {
        DDS_String_free(self->query_expression);
        self->query_expression = nullptr;
    } else if (DDS_String_replace(&self->query_expression, src->query_expression) == nullptr) {
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_StringSeq_copy(&self->query_parameters, &src->query_parameters) != nullptr ? DDS_BOOLEAN_TRUE
                                                                                          : DDS_BOOLEAN_FALSE;
}

void DDS_QueryConditionParams_finalize(DDS_QueryConditionParams *self) {
    if (badParameter(self, "self", "DDS_QueryConditionParams_finalize")) return;
    DDS_String_free(self->query_expression);
    // Cleared so that the record keeps no pointer to the freed text.
    self->query_expression = nullptr;
    DDS_StringSeq_finalize(&self->query_parameters);
}

}  // extern "C"
