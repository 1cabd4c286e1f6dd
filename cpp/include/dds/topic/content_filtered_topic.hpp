// A topic seen through a filter: readers of it get only the samples the
// filter passes.  The filter is an expression with parameters and the name
// of the filter that evaluates it (SQL unless named).
#ifndef DDS_TOPIC_CONTENT_FILTERED_TOPIC_HPP
#define DDS_TOPIC_CONTENT_FILTERED_TOPIC_HPP

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dds/topic/topic.hpp"
#include "dds/topic/topic_description.hpp"
#include "dds_c/dds_c_filter_names.h"
#include "zuv/topic/topic_impl.hpp"

namespace dds {
namespace topic {

// Holds a filter as plain strings and applies it to a topic through a reference class. A Filter is
// only a local value: it has no effect on a topic until it is given to a ContentFilteredTopic,
// either at construction, which passes on its expression, parameters and filter name, or through
// filter(), which passes on the first two. Calls on the reference go on to its delegate, and
// reading the filter back builds a new Filter from the delegate's answers, so editing that one
// changes nothing until it is set again.
class Filter {
public:
    explicit Filter(const std::string &expression, const std::vector<std::string> &parameters = {})
        : expression_(expression), parameters_(parameters) {}
    template <typename FwdIterator>
    Filter(const std::string &expression, FwdIterator begin, FwdIterator end)
        : expression_(expression), parameters_(begin, end) {}

    const std::string &expression() const { return expression_; }
    void expression(const std::string &expression) { expression_ = expression; }
    const std::vector<std::string> &parameters() const { return parameters_; }
    template <typename FwdIterator>
    void parameters(FwdIterator begin, FwdIterator end) {
        // Replaces the whole list; an empty range clears it. The range must not come from this
        // object's own parameters(), because assign() does not allow iterators into the vector
        // being assigned.
        parameters_.assign(begin, end);
    }
    void parameters(const std::vector<std::string> &parameters) { parameters_ = parameters; }
    // SQL filter expressions refer to parameters by position from %0, so with two parameters
    // present the one added here is %2.
    void add_parameter(const std::string &parameter) { parameters_.push_back(parameter); }
    size_t parameters_length() const { return parameters_.size(); }
    // The name of the content filter that evaluates the expression.
    const std::string &name() const { return name_; }
    // Returns the Filter itself so that the call can be chained onto a constructor, as
    // ContentFilteredTopic::filter() does.
    Filter &name(const std::string &name) {
        name_ = name;
        return *this;
    }

    // The expressions and the parameters; the filter names are not
    // compared.
    bool operator==(const Filter &other) const {
        // Parameters compare as text and in order: {"1", "2"} differs from {"2", "1"}, and "1"
        // from "1.0".
        return expression_ == other.expression_ && parameters_ == other.parameters_;
    }
    bool operator!=(const Filter &other) const { return !(*this == other); }

private:
    std::string expression_;
    std::vector<std::string> parameters_;
    // Neither constructor takes a name, so a new Filter starts with this one until name() changes
    // it.
    std::string name_ = DDS_SQLFILTER_NAME;
};

template <typename T, template <typename Q> class DELEGATE>
class ContentFilteredTopic : public TopicDescription<T, DELEGATE> {
public:
    using DELEGATE_T = DELEGATE<T>;

    ContentFilteredTopic(dds::core::null_type) noexcept : TopicDescription<T, DELEGATE>(dds::core::null) {}
    ContentFilteredTopic(const Topic<T> &topic, const std::string &name, const Filter &filter)
        : TopicDescription<T, DELEGATE>(
              dds::core::construct_from_native_tag,
              new DELEGATE_T(topic.delegate(), name, filter.expression(), filter.parameters(), filter.name())) {}
    ContentFilteredTopic(dds::core::construct_from_native_tag_t, DELEGATE_T *impl)
        : TopicDescription<T, DELEGATE>(dds::core::construct_from_native_tag, impl) {}
    explicit ContentFilteredTopic(const std::shared_ptr<DELEGATE_T> &impl) : TopicDescription<T, DELEGATE>(impl) {}

    Topic<T> topic() const { return Topic<T>((*this)->topic()); }
    std::string filter_expression() const { return (*this)->filter_expression(); }
    std::vector<std::string> filter_parameters() const { return (*this)->filter_parameters(); }
    template <typename FwdIterator>
    void filter_parameters(FwdIterator begin, FwdIterator end) {
        (*this)->filter_parameters(std::vector<std::string>(begin, end));
    }
    // The expression is not part of this call; filter() hands over both in one call when they must
    // change together.
    void filter_parameters(const std::vector<std::string> &parameters) { (*this)->filter_parameters(parameters); }
    // The expression and parameters of the filter (its name stays).
    void filter(const Filter &filter) { (*this)->filter(filter.expression(), filter.parameters()); }
    // The name is fetched as well, since a Filter built from the other two parts alone would claim
    // the SQL filter.
    Filter filter() const {
        return Filter(filter_expression(), filter_parameters()).name((*this)->filter_class_name());
    }
    // Picks one parameter by index, so the caller need not resend the list; the index is passed on
    // with no range check at this level.
    void append_to_expression_parameter(int32_t index, const std::string &value) {
        (*this)->append_to_expression_parameter(index, value);
    }
    void remove_from_expression_parameter(int32_t index, const std::string &value) {
        (*this)->remove_from_expression_parameter(index, value);
    }
};

}  // namespace topic
}  // namespace dds

#endif
