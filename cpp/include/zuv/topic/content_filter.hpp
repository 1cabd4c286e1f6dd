// Content filters written in C++.  An application derives from
// ContentFilter<DynamicData> and decides on each sample with its filter
// expression's parameters; a participant registers it by name, wrapped in
// a CustomFilter, and the C library then calls it through a filter record
// whose filter data is the weak reference of a FilterHolderImpl.  The
// holder is retained while the registration lasts, so the filter object
// lives as long as the participant may call it.
#ifndef ZUV_TOPIC_CONTENT_FILTER_HPP
#define ZUV_TOPIC_CONTENT_FILTER_HPP

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dds_c/dds_c_content_filter.h"
#include "zuv/core/detail/retainable_type.hpp"
#include "zuv/core/xtypes/dynamic_data.hpp"

namespace zuv {
namespace topic {

class ContentFilterBase {
public:
    virtual ~ContentFilterBase();
    // Fills a zeroed C filter record whose filter data is filter_data.
    virtual void native_content_filter(DDS_ContentFilter &filter, void *filter_data) = 0;
};

template <typename T>
class ContentFilter;

// A filter of DynamicData samples.  The parameters are those of the
// reader's filter expression, kept from its last compile.
template <>
class ContentFilter<zuv::core::xtypes::DynamicDataImpl> : public ContentFilterBase {
public:
    ~ContentFilter() override;
    virtual bool evaluate(const zuv::core::xtypes::DynamicDataImpl &sample,
                          const std::vector<std::string> &parameters) const = 0;
    void native_content_filter(DDS_ContentFilter &filter, void *filter_data) override;
};

// The filter object a participant registers.
template <typename T>
class CustomFilter;

template <>
class CustomFilter<ContentFilterBase> {
public:
    explicit CustomFilter(std::shared_ptr<ContentFilterBase> filter) : filter_(std::move(filter)) {}
    const std::shared_ptr<ContentFilterBase> &filter() const { return filter_; }

private:
    std::shared_ptr<ContentFilterBase> filter_;
};

class FilterHolderImpl : public zuv::core::detail::RetainableType<FilterHolderImpl, 1ul> {
public:
    explicit FilterHolderImpl(std::shared_ptr<ContentFilterBase> filter) : filter_(std::move(filter)) {}

    const std::shared_ptr<ContentFilterBase> &filter() const { return filter_; }
    // What the C filter record keeps as its filter data.
    void *filter_data() { return &weak_self(); }
    void retain() { retain_for(0); }
    void unretain() { unretain_for(0); }
    // Stores the weak self reference (pinned again while retained).
    void remember(const std::shared_ptr<FilterHolderImpl> &self) { remember_self(self); }

private:
    std::shared_ptr<ContentFilterBase> filter_;
};

class FilterHolder {
public:
    // A new holder of the custom filter's filter object.
    explicit FilterHolder(const CustomFilter<ContentFilterBase> &filter);
    explicit FilterHolder(std::shared_ptr<FilterHolderImpl> impl);

    const std::shared_ptr<FilterHolderImpl> &delegate() const { return impl_; }
    FilterHolderImpl *operator->() const { return impl_.get(); }

private:
    std::shared_ptr<FilterHolderImpl> impl_;
};

// The holder the filter data of a C filter made here refers to;
// AlreadyClosedError "FilterHolder weak reference expired" once it is gone.
FilterHolder create_filter_holder_from_filter_data(void *filter_data);
// The application's filter object behind the filter data (the same error).
std::shared_ptr<ContentFilterBase> get_filter_ref(void *filter_data);

// The filters the C library brings ("DDSSQL", "DDSSTRINGMATCH", ...).
bool is_builtin_filter(const std::string &name);

}  // namespace topic
}  // namespace zuv

#endif
