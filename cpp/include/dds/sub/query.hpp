// A query over the samples of one reader: an expression of the SQL filter
// grammar with numbered parameters (%0 .. %99).  Reads select by it, and
// query conditions are made from it.
#ifndef DDS_SUB_QUERY_HPP
#define DDS_SUB_QUERY_HPP

#include <string>
#include <utility>
#include <vector>

#include "dds/sub/any_data_reader.hpp"

namespace dds {
namespace sub {

class Query {
public:
    // No reader: selects nothing by content.
    Query() : reader_(dds::core::null) {}
    Query(const AnyDataReader &reader, const std::string &expression) : expression_(expression), reader_(reader) {}
    Query(const AnyDataReader &reader, const std::string &expression, const std::vector<std::string> &parameters)
        : expression_(expression), parameters_(parameters), reader_(reader) {}

    const std::string &expression() const { return expression_; }
    void expression(const std::string &expression) { expression_ = expression; }
    const std::vector<std::string> &parameters() const { return parameters_; }
    template <typename FWIterator>
    void parameters(FWIterator begin, FWIterator end) {
        parameters_.assign(begin, end);
    }
    void parameters(const std::vector<std::string> &parameters) { parameters_ = parameters; }
    void add_parameter(const std::string &parameter) { parameters_.push_back(parameter); }
    uint32_t parameters_length() const { return static_cast<uint32_t>(parameters_.size()); }
    const AnyDataReader &data_reader() const { return reader_; }
    // A query is set exactly when it has a reader.
    bool is_set() const { return !reader_.is_nil(); }

private:
    std::string expression_;
    std::vector<std::string> parameters_;
    AnyDataReader reader_;
};

}  // namespace sub
}  // namespace dds

#endif
