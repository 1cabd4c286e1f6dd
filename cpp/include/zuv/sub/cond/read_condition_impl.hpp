// Read and query conditions: each wraps one C read or query condition of a
// reader (its user object points back here, so that wait sets and the
// reader's close find the C++ object) and keeps the reader alive.  A
// condition attached to a wait set cannot be closed; the reader's close
// closes the conditions left.
#ifndef ZUV_SUB_COND_READ_CONDITION_IMPL_HPP
#define ZUV_SUB_COND_READ_CONDITION_IMPL_HPP

#include <string>
#include <vector>

#include "dds/sub/any_data_reader.hpp"
#include "dds/sub/query.hpp"
#include "dds/sub/status/data_state.hpp"
#include "dds_c/dds_c_query_condition.h"
#include "zuv/core/cond/condition_impl.hpp"

namespace zuv {
namespace sub {
namespace cond {

class ReadConditionImpl : public zuv::core::cond::Condition {
public:
    // A new C read condition of the reader.
    ReadConditionImpl(const dds::sub::AnyDataReader &reader, const dds::sub::status::DataState &state);
    ReadConditionImpl(const dds::sub::AnyDataReader &reader, const zuv::sub::status::DataStateEx &state);
    // Around a C condition made for the reader (the query conditions).
    ReadConditionImpl(DDS_ReadCondition *native, const dds::sub::AnyDataReader &reader);
    ~ReadConditionImpl() override;

    // PreconditionNotMetError "waitset attached" while a wait set holds the
    // condition (nothing changes); AlreadyClosedError once the reader is
    // closed.  A second close does nothing.
    void close();
    bool closed() const { return native_condition() == nullptr; }
    // Null once closed.
    DDS_ReadCondition *native_read_condition() const {
        return reinterpret_cast<DDS_ReadCondition *>(native_condition());
    }
    const dds::sub::AnyDataReader &data_reader() const { return reader_; }
    // The states of a closed condition are none.
    dds::sub::status::DataState state_filter() const;
    zuv::sub::status::DataStateEx state_filter_ex() const;

private:
    dds::sub::AnyDataReader reader_;
};

class QueryConditionImpl : public ReadConditionImpl {
public:
    QueryConditionImpl(const dds::sub::Query &query, const dds::sub::status::DataState &state);
    QueryConditionImpl(const dds::sub::Query &query, const zuv::sub::status::DataStateEx &state);
    ~QueryConditionImpl() override;

    std::string expression() const;
    void parameters(const std::vector<std::string> &parameters);
    std::vector<std::string> parameters() const;
    uint32_t parameters_length() const;
};

}  // namespace cond
}  // namespace sub
}  // namespace zuv

#endif
