// A sample processor hands every sample its attached readers receive to a
// handler, on the threads of an asynchronous wait set, so that an
// application processes data without a read loop of its own.
//
// Each attached reader's C handler carries a handler object of this
// library; the object is deleted when the C library gives the handler back
// (the reader was attached already, was detached, or the processor goes).
#ifndef ZUV_SUB_SAMPLE_PROCESSOR_HPP
#define ZUV_SUB_SAMPLE_PROCESSOR_HPP

#include <memory>
#include <utility>
#include <vector>

#include "dds/core/reference.hpp"
#include "dds/sub/any_data_reader.hpp"
#include "dds/sub/data_reader.hpp"
#include "dds/sub/loaned_samples.hpp"
#include "dds/sub/sample_info.hpp"
#include "dds_c/dds_c_async_waitset.h"
#include "zuv/core/cond/async_waitset.hpp"
#include "zuv/core/xtypes/dynamic_data.hpp"

namespace zuv {
namespace sub {

// What a C handler's handler data points at: deleted through its virtual
// destructor once the C library gives the handler back.
class SampleHandlerObject {
public:
    virtual ~SampleHandlerObject() = default;
    virtual void on_new_sample(const void *sample, const DDS_SampleInfo &info) = 0;
};

// The handler object of an application's callable taking a
// const dds::sub::Sample<DynamicData>&.
template <typename Handler>
class DynamicDataSampleHandler : public SampleHandlerObject {
public:
    explicit DynamicDataSampleHandler(Handler handler) : handler_(std::move(handler)) {}
    void on_new_sample(const void *sample, const DDS_SampleInfo &info) override {
        // The C sample is viewed in place, as a read lends it.
        handler_(dds::sub::Sample<zuv::core::xtypes::DynamicDataImpl>(
            *static_cast<const zuv::core::xtypes::DynamicDataImpl *>(sample),
            *reinterpret_cast<const dds::sub::SampleInfo *>(&info)));
    }

private:
    Handler handler_;
};

struct SampleProcessorListenerForwarder {
    static void on_reader_already_attached(void *listener_data, DDS_ReadCondition *condition,
                                           const DDS_SampleHandler *handler);
    static void on_reader_detached(void *listener_data, DDS_ReadCondition *condition);
    // The C handler's per-sample call; exceptions are logged.
    static void on_new_sample(void *handler_data, const void *sample, const DDS_SampleInfo *info);
};

DDS_SampleProcessor *create_native_sample_processor(const zuv::core::cond::AsyncWaitSetProperty &property,
                                                    const zuv::core::cond::AsyncWaitSet &aws);

class SampleProcessorImpl {
public:
    // On a wait set of its own (with the default or the given property),
    // or on the given one, which it keeps alive.  Error "Failed to create
    // SampleProcessor" when the C layer refuses.
    SampleProcessorImpl();
    explicit SampleProcessorImpl(const zuv::core::cond::AsyncWaitSetProperty &property);
    explicit SampleProcessorImpl(const zuv::core::cond::AsyncWaitSet &aws);
    SampleProcessorImpl(const SampleProcessorImpl &) = delete;
    SampleProcessorImpl &operator=(const SampleProcessorImpl &) = delete;
    // Detaches the readers (their handler objects deleted), then lets go
    // of the wait set.
    ~SampleProcessorImpl();

    // The handler's object is the processor's once attached; a refused
    // attach leaves it the caller's.
    void attach_reader(DDS_DataReader *reader, DDS_SampleHandler *handler);
    void detach_reader(DDS_DataReader *reader);
    // The attached readers that have a C++ object.
    std::vector<dds::sub::AnyDataReader> &readers(std::vector<dds::sub::AnyDataReader> &readers) const;
    std::vector<dds::sub::AnyDataReader> readers() const;

    DDS_SampleProcessor *native() const { return native_; }

private:
    zuv::core::cond::AsyncWaitSet aws_;
    DDS_SampleProcessor *native_;
};

class SampleProcessor : public dds::core::Reference<SampleProcessorImpl> {
public:
    SampleProcessor() : dds::core::Reference<SampleProcessorImpl>(new SampleProcessorImpl()) {}
    explicit SampleProcessor(const zuv::core::cond::AsyncWaitSetProperty &property)
        : dds::core::Reference<SampleProcessorImpl>(new SampleProcessorImpl(property)) {}
    explicit SampleProcessor(const zuv::core::cond::AsyncWaitSet &aws)
        : dds::core::Reference<SampleProcessorImpl>(new SampleProcessorImpl(aws)) {}
    SampleProcessor(dds::core::null_type) noexcept : dds::core::Reference<SampleProcessorImpl>(dds::core::null) {}

    // Every sample the reader receives goes to the handler, a callable
    // taking a const dds::sub::Sample<DynamicData>&.  A reader attached
    // already keeps its first handler.
    template <typename Handler>
    SampleProcessor &attach_reader(const dds::sub::DataReader<zuv::core::xtypes::DynamicDataImpl> &reader,
                                   Handler handler) {
        auto object = std::make_unique<DynamicDataSampleHandler<Handler> >(std::move(handler));
        DDS_SampleHandler native{static_cast<SampleHandlerObject *>(object.get()),
                                 SampleProcessorListenerForwarder::on_new_sample};
        reader->assert_not_closed();
        (*this)->attach_reader(reader->native_reader(), &native);
        object.release();
        return *this;
    }
    SampleProcessor &detach_reader(const dds::sub::AnyDataReader &reader) {
        reader->assert_not_closed();
        (*this)->detach_reader(reader->native_reader());
        return *this;
    }
    std::vector<dds::sub::AnyDataReader> readers() const { return (*this)->readers(); }
};

}  // namespace sub
}  // namespace zuv

#endif
