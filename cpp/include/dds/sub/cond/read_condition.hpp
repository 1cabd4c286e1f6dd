// The read and query condition references: a read condition triggers
// while its reader has samples in its states; a query condition adds the
// query's expression over the samples' content.  Reads may select through
// either.
#ifndef DDS_SUB_COND_READ_CONDITION_HPP
#define DDS_SUB_COND_READ_CONDITION_HPP

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "dds/core/cond/condition.hpp"
#include "dds/sub/any_data_reader.hpp"
#include "dds/sub/query.hpp"
#include "dds/sub/status/data_state.hpp"
#include "zuv/sub/cond/read_condition_impl.hpp"

namespace dds {
namespace sub {
namespace cond {

// Gives reference types for conditions that select a reader's samples by state and, for queries,
// by content as well. A read condition builds its delegate from a reader and a state, a query
// condition from a query and a state, and both then forward their calls to that shared delegate.
// The query form derives from the read form, so handlers, state filters and closing work the same
// way for both. A handler is attached only after the condition has been built.
template <typename DELEGATE>
class TReadCondition : public dds::core::cond::TCondition<DELEGATE> {
public:
    TReadCondition(dds::core::null_type) noexcept : dds::core::cond::TCondition<DELEGATE>(dds::core::null) {}
    // Wrapping the reader in AnyDataReader lets one delegate constructor serve typed and untyped
    // readers alike.
    template <typename READER>
    TReadCondition(const READER &reader, const dds::sub::status::DataState &state)
        : dds::core::cond::TCondition<DELEGATE>(new DELEGATE(AnyDataReader(reader), state)) {}
    template <typename READER>
    TReadCondition(const READER &reader, const zuv::sub::status::DataStateEx &state)
        : dds::core::cond::TCondition<DELEGATE>(new DELEGATE(AnyDataReader(reader), state)) {}
    // With a handler taking no argument.
    template <typename READER, typename Functor>
    TReadCondition(const READER &reader, const dds::sub::status::DataState &state, Functor &&functor)
        : TReadCondition(reader, state) {
        // The delegating constructor has finished by now, so if installing the handler throws, the
        // destructor still runs and drops the reference to the delegate.
        this->handler(std::forward<Functor>(functor));
    }
    explicit TReadCondition(const std::shared_ptr<DELEGATE> &impl) : dds::core::cond::TCondition<DELEGATE>(impl) {}
    // A query condition seen as a read condition: the same object.
    template <typename D, typename = std::enable_if_t<std::is_convertible<D *, DELEGATE *>::value &&
                                                      !std::is_same<D, DELEGATE>::value>>
    TReadCondition(const TReadCondition<D> &other)
        : dds::core::cond::TCondition<DELEGATE>(static_cast<const dds::core::Reference<D> &>(other)) {}

    dds::sub::status::DataState state_filter() const { return (*this)->state_filter(); }
    zuv::sub::status::DataStateEx state_filter_ex() const { return (*this)->state_filter_ex(); }
    const AnyDataReader &data_reader() const { return (*this)->data_reader(); }
    // Closes the shared delegate, not just this reference: other references to the same condition
    // see it closed as well.
    void close() { (*this)->close(); }
    bool closed() const { return (*this)->closed(); }
};

// Adds the expression and its parameters to the read condition; DELEGATE must therefore offer both
// the read and the query operations.
template <typename DELEGATE>
class TQueryCondition : public TReadCondition<DELEGATE> {
public:
    TQueryCondition(dds::core::null_type) noexcept : TReadCondition<DELEGATE>(dds::core::null) {}
    // The delegate is built here and passed up as a shared pointer. Passing the query and state to
    // the base instead would select its reader constructor, which would try to turn the query into
    // an AnyDataReader.
    TQueryCondition(const dds::sub::Query &query, const dds::sub::status::DataState &state)
        : TReadCondition<DELEGATE>(std::shared_ptr<DELEGATE>(new DELEGATE(query, state))) {}
    TQueryCondition(const dds::sub::Query &query, const zuv::sub::status::DataStateEx &state)
        : TReadCondition<DELEGATE>(std::shared_ptr<DELEGATE>(new DELEGATE(query, state))) {}
    template <typename Functor>
    TQueryCondition(const dds::sub::Query &query, const dds::sub::status::DataState &state, Functor &&functor)
        : TQueryCondition(query, state) {
        // The base class depends on DELEGATE, so the explicit this is needed for the compiler to
        // find handler.
        this->handler(std::forward<Functor>(functor));
    }
    explicit TQueryCondition(const std::shared_ptr<DELEGATE> &impl) : TReadCondition<DELEGATE>(impl) {}

    std::string expression() const { return (*this)->expression(); }
    std::vector<std::string> parameters() const { return (*this)->parameters(); }
    // Replaces the values of the numbered placeholders while the expression stays the same. With x
    // > %0 and the parameter 5, a sample with x = 6 matches; after setting 10 it no longer does.
    void parameters(const std::vector<std::string> &parameters) { (*this)->parameters(parameters); }
    uint32_t parameters_length() const { return (*this)->parameters_length(); }
};

using ReadCondition = TReadCondition<zuv::sub::cond::ReadConditionImpl>;
using QueryCondition = TQueryCondition<zuv::sub::cond::QueryConditionImpl>;

}  // namespace cond
}  // namespace sub
}  // namespace dds

#endif
