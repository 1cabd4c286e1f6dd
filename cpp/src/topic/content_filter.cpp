// C++ content filters as C filter records: compile keeps the expression's
// parameters, evaluate hands the DynamicData sample (viewed in place) and
// those parameters to the application's filter, finalize frees them.  No
// exception goes back into the C library: a failing filter passes nothing.
#include "zuv/topic/content_filter.hpp"

#include <new>

#include "dds/core/exception.hpp"
#include "dds_c/dds_c_content_filtered_topic.h"
#include "zuv/core/detail/exception_helpers.hpp"
#include "zuv/core/detail/native_accessors.hpp"

namespace zuv::topic {

namespace {

using Parameters = std::vector<std::string>;
using DynamicDataFilter = ContentFilter<zuv::core::xtypes::DynamicDataImpl>;

DDS_ReturnCode_t compileDynamicDataFilter(void *, void **new_compile_data, const char *,
                                          const DDS_StringSeq *parameters, const DDS_TypeCode *, const char *,
                                          void *old_compile_data) {
    if (new_compile_data == nullptr) return DDS_RETCODE_BAD_PARAMETER;
    try {
        // The new copy is complete before the old one is deleted. If copying throws, the old
        // parameters survive, the output pointer stays unwritten and the call returns an error.
        auto *kept = new Parameters(parameters != nullptr ? zuv::core::detail::strings_of(*parameters) : Parameters());
        delete static_cast<Parameters *>(old_compile_data);
        *new_compile_data = kept;
        return DDS_RETCODE_OK;
    } catch (const std::exception &e) {
        zuv::core::detail::log_callback_exception("ContentFilter::compile", e.what(), __FILE__, __LINE__);
    } catch (...) {}
    // Reached only after an exception, since the successful path returns inside the try block.
    return DDS_RETCODE_ERROR;
}

DDS_Boolean evaluateDynamicDataFilter(void *filter_data, void *compile_data, const void *sample,
                                      const DDS_FilterSampleInfo *) {
    // Starts as false and is set only by a completed evaluate call, so an exception, a filter of
    // another type and a null sample all reject the sample.
    bool passes = false;
    zuv::core::detail::call_without_throwing("ContentFilter::evaluate", [&] {
        // The shared pointer is held for the whole call, so the filter cannot be destroyed while
        // it evaluates, even if its last other owner lets go. An expired reference throws, and the
        // wrapper around this lambda stops that.
        std::shared_ptr<ContentFilterBase> filter = get_filter_ref(filter_data);
        const auto *typed = dynamic_cast<const DynamicDataFilter *>(filter.get());
        if (typed == nullptr || sample == nullptr) return;
        // Used when there is no compile data, so the application's filter gets a valid empty
        // vector instead of a null reference.
        static const Parameters kNoParameters;
        const Parameters &parameters =
            compile_data != nullptr ? *static_cast<const Parameters *>(compile_data) : kNoParameters;
        // A DynamicData sample is one handle: the value class views it in
        // place.
        passes = typed->evaluate(*static_cast<const zuv::core::xtypes::DynamicDataImpl *>(sample), parameters);
    });
    return passes ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Frees what the compile callback allocated. Deleting null does nothing, so a filter that was
// never compiled needs no special case.
void finalizeDynamicDataFilter(void *, void *compile_data) { delete static_cast<Parameters *>(compile_data); }

}  // namespace

ContentFilterBase::~ContentFilterBase() = default;

ContentFilter<zuv::core::xtypes::DynamicDataImpl>::~ContentFilter() = default;

// Stores filter_data as it is given. It must point to the weak reference that get_filter_ref casts
// it back to, and that reference must outlive the record's use of it.
void DynamicDataFilter::native_content_filter(DDS_ContentFilter &filter, void *filter_data) {
    filter.compile = compileDynamicDataFilter;
    filter.evaluate = evaluateDynamicDataFilter;
    filter.finalize = finalizeDynamicDataFilter;
    filter.filter_data = filter_data;
}

FilterHolder::FilterHolder(const CustomFilter<ContentFilterBase> &filter)
    : FilterHolder(std::make_shared<FilterHolderImpl>(filter.filter())) {}

// An empty pointer is accepted and yields a holder without an implementation; otherwise the
// implementation is handed its own shared pointer to remember.
FilterHolder::FilterHolder(std::shared_ptr<FilterHolderImpl> impl) : impl_(std::move(impl)) {
    if (impl_) impl_->remember(impl_);
}

FilterHolder create_filter_holder_from_filter_data(void *filter_data) {
    std::shared_ptr<FilterHolderImpl> impl;
    // The cast from void* cannot be checked, so the pointer must be exactly a weak_ptr to
    // FilterHolderImpl. A null pointer and an expired reference both leave impl empty and end in
    // the same exception.
    if (filter_data != nullptr) impl = static_cast<std::weak_ptr<FilterHolderImpl> *>(filter_data)->lock();
    if (!impl) throw dds::core::AlreadyClosedError("FilterHolder weak reference expired");
    return FilterHolder(std::move(impl));
}

// The returned pointer owns a share of the filter, so it stays valid after the temporary holder is
// gone.
std::shared_ptr<ContentFilterBase> get_filter_ref(void *filter_data) {
    return create_filter_holder_from_filter_data(filter_data)->filter();
}

bool is_builtin_filter(const std::string &name) { return DDS_ContentFilter_is_builtin(name.c_str()) != 0; }

}  // namespace zuv::topic
