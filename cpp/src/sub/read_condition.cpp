// Read and query conditions over one C condition each: creation on the
// reader, the states and query they hold, and close, which a wait set
// holding the condition refuses.
#include <string>
#include <vector>

#include "dds/core/exception.hpp"
#include "dds/sub/cond/read_condition.hpp"
#include "dds_c/dds_c_query_condition.h"
#include "dds_c/dds_c_read_condition.h"
#include "zuv/core/detail/exception_helpers.hpp"
#include "zuv/core/native_conversions.hpp"
#include "zuv/sub/cond/read_condition_impl.hpp"

namespace zuv::sub::cond {

namespace {

// Ties the C sequence's cleanup to a scope, so its memory is released on the normal return as well
// as when the conversion, a C call or a return code check throws.
struct StringSeqGuard {
    DDS_StringSeq seq = DDS_SEQUENCE_INITIALIZER;
    ~StringSeqGuard() { DDS_StringSeq_finalize(&seq); }
};

// The C create functions report failure by returning null. Checking it here, before any
// constructor uses the pointer, means that a failed creation throws and no ReadConditionImpl is
// built around a null condition.
DDS_ReadCondition *readerChecked(DDS_ReadCondition *condition, const char *what) {
    if (condition == nullptr) zuv::core::detail::throw_create_entity_ex(what);
    return condition;
}

// The open check has to come before the native pointer is taken: a closed reader then ends in an
// exception and never reaches a C create call.
DDS_DataReader *openReader(const dds::sub::AnyDataReader &reader) {
    reader->assert_not_closed();
    return reader->native_reader();
}

DDS_ReadCondition *createReadCondition(const dds::sub::AnyDataReader &reader,
                                       const dds::sub::status::DataState &state) {
    return readerChecked(
        DDS_DataReader_create_readcondition(openReader(reader), state.sample_state().to_ulong(),
                                            state.view_state().to_ulong(), state.instance_state().to_ulong()),
        "DDS_ReadCondition");
}

// Goes through the C parameter record because the stream kind is a fourth mask, which the plain
// create call used by the overload above does not take.
DDS_ReadCondition *createReadCondition(const dds::sub::AnyDataReader &reader,
                                       const zuv::sub::status::DataStateEx &state) {
    const DDS_ReadConditionParams params{state.sample_state().to_ulong(), state.view_state().to_ulong(),
                                         state.instance_state().to_ulong(), state.stream_kind().to_ulong()};
    return readerChecked(DDS_DataReader_create_readcondition_w_params(openReader(reader), &params),
                         "DDS_ReadCondition");
}

// Opening the reader first makes a closed one throw before any parameter is converted. The
// expression text stays valid for the C call even if expression() returns a temporary, since a
// temporary lives until the end of the full expression.
DDS_ReadCondition *createQueryCondition(const dds::sub::Query &query, const dds::sub::status::DataState &state) {
    DDS_DataReader *reader = openReader(query.data_reader());
    StringSeqGuard parameters;
    zuv::core::native_conversions::to_native(parameters.seq, query.parameters());
    return readerChecked(DDS_DataReader_create_querycondition(
                             reader, state.sample_state().to_ulong(), state.view_state().to_ulong(),
                             state.instance_state().to_ulong(), query.expression().c_str(), &parameters.seq),
                         "DDS_QueryCondition");
}

DDS_ReadCondition *createQueryCondition(const dds::sub::Query &query, const zuv::sub::status::DataStateEx &state) {
    DDS_DataReader *reader = openReader(query.data_reader());
    DDS_QueryConditionParams params = DDS_QUERYCONDITIONPARAMS_DEFAULT;
    // The initialisation goes by position, so the order sample, view, instance, stream has to
    // match the order of the fields in the C record.
    params.read_condition_params =
        DDS_ReadConditionParams{state.sample_state().to_ulong(), state.view_state().to_ulong(),
                                state.instance_state().to_ulong(), state.stream_kind().to_ulong()};
    // Only borrowed: the record is not finalized.
    std::string expression = query.expression();
    // Points into the local string, which must therefore outlive the create call and stay
    // unchanged until then, because a change could move its buffer.
    params.query_expression = expression.data();
    StringSeqGuard parameters;
    zuv::core::native_conversions::to_native(parameters.seq, query.parameters());
    // Copies the sequence structure but not the strings, so both structures refer to one buffer
    // and only the guard finalizes it. The line must follow to_native, which may still allocate or
    // replace that buffer.
    params.query_parameters = parameters.seq;
    return readerChecked(DDS_DataReader_create_querycondition_w_params(reader, &params), "DDS_QueryCondition");
}

DDS_Condition *asCondition(DDS_ReadCondition *condition) { return DDS_ReadCondition_as_condition(condition); }

}  // namespace

ReadConditionImpl::ReadConditionImpl(const dds::sub::AnyDataReader &reader, const dds::sub::status::DataState &state)
    : ReadConditionImpl(createReadCondition(reader, state), reader) {}

ReadConditionImpl::ReadConditionImpl(const dds::sub::AnyDataReader &reader, const zuv::sub::status::DataStateEx &state)
    : ReadConditionImpl(createReadCondition(reader, state), reader) {}

// The other constructors, including those of QueryConditionImpl, delegate here once the C
// condition exists. The reader is kept because close() needs it to delete the condition.
ReadConditionImpl::ReadConditionImpl(DDS_ReadCondition *native, const dds::sub::AnyDataReader &reader)
    : Condition(asCondition(native)), reader_(reader) {}

ReadConditionImpl::~ReadConditionImpl() {
    try {
        // close() can throw for an attached wait set, a closed reader or a failed delete, and an
        // exception leaving a destructor would end the program.
        close();
    } catch (...) {
        // The reader went first; its close has deleted the C condition.
    }
}

void ReadConditionImpl::close() {
    DDS_ReadCondition *condition = native_read_condition();
    // Makes close() repeatable: after a successful close the pointer is null, so a second call, or
    // the destructor, returns here.
    if (condition == nullptr) return;
    // Tested before anything is changed, so a refused close leaves the condition as it was, and
    // the caller can detach it and close again.
    if (waitset_retain_count() > 0) throw dds::core::PreconditionNotMetError("waitset attached");
    reader_->assert_not_closed();
    const DDS_ReturnCode_t code = DDS_DataReader_delete_readcondition(reader_->native_reader(), condition);
    if (code != DDS_RETCODE_OK && code != DDS_RETCODE_NO_DATA) {
        zuv::core::detail::throw_return_code_ex(code, "failed to delete native condition");
    }
    // Reached only when the C delete has succeeded. From here on the accessors see a null
    // condition, which they take as closed, and the reference to the reader is given up because
    // nothing is left to delete through it.
    native_condition(nullptr);
    reader_ = dds::core::null;
}

dds::sub::status::DataState ReadConditionImpl::state_filter() const {
    DDS_ReadCondition *condition = native_read_condition();
    // A closed condition gives empty masks here instead of an exception.
    if (condition == nullptr) {
        return dds::sub::status::DataState(dds::sub::status::SampleState::none(), dds::sub::status::ViewState::none(),
                                           dds::sub::status::InstanceState::none());
    }
    // Keeps the low 16 bits of each mask: a C value of 0xffffffff becomes 0xffff, while 0x0002
    // stays 0x0002.
    return dds::sub::status::DataState(
        dds::sub::status::SampleState(DDS_ReadCondition_get_sample_state_mask(condition) & 0xffffu),
        dds::sub::status::ViewState(DDS_ReadCondition_get_view_state_mask(condition) & 0xffffu),
        dds::sub::status::InstanceState(DDS_ReadCondition_get_instance_state_mask(condition) & 0xffffu));
}

zuv::sub::status::DataStateEx ReadConditionImpl::state_filter_ex() const {
    DDS_ReadCondition *condition = native_read_condition();
    const zuv::sub::status::StreamKind streams(
        condition != nullptr ? DDS_ReadCondition_get_stream_kind_mask(condition) & 0xffffu : 0u);
    // state_filter() tests for a closed condition itself, so in that case the result combines
    // three empty states with a stream mask of 0.
    return zuv::sub::status::DataStateEx(state_filter(), streams);
}

// The C query condition is held as a DDS_ReadCondition, so the base class closes it and reads its
// states with no query-specific code.
QueryConditionImpl::QueryConditionImpl(const dds::sub::Query &query, const dds::sub::status::DataState &state)
    : ReadConditionImpl(createQueryCondition(query, state), query.data_reader()) {}

QueryConditionImpl::QueryConditionImpl(const dds::sub::Query &query, const zuv::sub::status::DataStateEx &state)
    : ReadConditionImpl(createQueryCondition(query, state), query.data_reader()) {}

QueryConditionImpl::~QueryConditionImpl() = default;

std::string QueryConditionImpl::expression() const {
    DDS_ReadCondition *condition = native_read_condition();
    // A closed condition and a null answer from the C call both end in the exception below. The
    // test is needed because a std::string must not be built from a null pointer.
    const char *expression = condition != nullptr ? DDS_QueryCondition_get_query_expression(condition) : nullptr;
    if (expression == nullptr) zuv::core::detail::throw_get_entity_ex("get query expression");
    return expression;
}

void QueryConditionImpl::parameters(const std::vector<std::string> &parameters) {
    DDS_ReadCondition *condition = native_read_condition();
    // The setter throws on a closed condition, while the getter below returns an empty list: new
    // values cannot be stored, but there is simply nothing to read.
    if (condition == nullptr) throw dds::core::AlreadyClosedError("already closed");
    StringSeqGuard native;
    zuv::core::native_conversions::to_native(native.seq, parameters);
    const DDS_ReturnCode_t code = DDS_QueryCondition_set_query_parameters(condition, &native.seq);
    if (code != DDS_RETCODE_OK && code != DDS_RETCODE_NO_DATA) {
        zuv::core::detail::throw_return_code_ex(code, "set query parameters");
    }
}

std::vector<std::string> QueryConditionImpl::parameters() const {
    std::vector<std::string> result;
    DDS_ReadCondition *condition = native_read_condition();
    if (condition == nullptr) return result;
    StringSeqGuard native;
    const DDS_ReturnCode_t code = DDS_QueryCondition_get_query_parameters(condition, &native.seq);
    if (code != DDS_RETCODE_OK && code != DDS_RETCODE_NO_DATA) {
        zuv::core::detail::throw_return_code_ex(code, "get query parameters");
    }
    for (DDS_Long i = 0; i < DDS_StringSeq_get_length(&native.seq); ++i) {
        const char *text = *DDS_StringSeq_get_reference(&native.seq, i);
        // A null element becomes an empty string and is not skipped, so positions still match the
        // C sequence: "1", null, "3" gives "1", "", "3".
        result.emplace_back(text != nullptr ? text : "");
    }
    return result;
}

uint32_t QueryConditionImpl::parameters_length() const {
    DDS_ReadCondition *condition = native_read_condition();
    return condition != nullptr ? static_cast<uint32_t>(DDS_QueryCondition_get_query_parameters_length(condition)) : 0u;
}

}  // namespace zuv::sub::cond
