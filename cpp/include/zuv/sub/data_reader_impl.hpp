// The implementation of a C++ DynamicData reader: one C reader of a
// subscriber whose samples the reads lend as the C reader's own
// DynamicData handles.  A reader this library created deletes its C reader
// when closed or destroyed; one built for a C reader made elsewhere only
// detaches when destroyed, while an explicit close deletes it (never a
// built-in reader).
#ifndef ZUV_SUB_DATA_READER_IMPL_HPP
#define ZUV_SUB_DATA_READER_IMPL_HPP

#include <memory>
#include <string>
#include <utility>

#include "dds/core/status/status_mask.hpp"
#include "dds/sub/qos/data_reader_qos.hpp"
#include "dds/sub/subscriber.hpp"
#include "dds/sub/subscriber_listener.hpp"
#include "dds/topic/topic_description.hpp"
#include "zuv/core/instance_handle.hpp"
#include "zuv/core/xtypes/dynamic_data.hpp"
#include "zuv/sub/selector_state.hpp"
#include "zuv/sub/untyped_data_reader.hpp"

namespace zuv {
namespace sub {

template <typename T>
class DataReaderImpl;

template <>
class DataReaderImpl<zuv::core::xtypes::DynamicDataImpl> : public UntypedDataReader {
public:
    using T = zuv::core::xtypes::DynamicDataImpl;
    using Listener = dds::sub::DataReaderListener<T>;

    // A new C reader of the subscriber for the topic or content-filtered
    // topic (the subscriber's default reader QoS when qos is null).
    DataReaderImpl(const dds::sub::Subscriber &subscriber, const dds::topic::TopicDescription<T> &topic,
                   const dds::sub::qos::DataReaderQos *qos, Listener *listener,
                   const dds::core::status::StatusMask &mask);
    // Around an existing C reader: nothing enabled; InvalidArgumentError
    // when its topic is not of DynamicData samples.
    explicit DataReaderImpl(DDS_DataReader *native);
    ~DataReaderImpl() override;

    const dds::sub::Subscriber &subscriber() const override { return subscriber_; }
    const std::string &topic_name() const override { return topic_name_; }
    const std::string &type_name() const override { return type_name_; }
    const dds::topic::TopicDescription<T> &topic_description() const { return topic_; }
    // What reads that name no selector select.
    const SelectorState &default_selector_state() const { return default_state_; }

    zuv::core::InstanceHandle lookup_instance(const T &key);
    // The key of the instance into key; BadParameterError for an unknown
    // handle.
    T &key_value(T &key, const zuv::core::InstanceHandle &handle);

    // The plain-pointer setter (retain true) keeps the reader alive while
    // the listener is installed.
    void listener_impl(Listener *listener, const dds::core::status::StatusMask &mask, bool retain);
    Listener *listener_impl() const;
    void set_listener(std::shared_ptr<Listener> listener, const dds::core::status::StatusMask &mask);
    std::shared_ptr<Listener> get_listener() const;

    // The read and query conditions first, then the C reader (see above).
    // PreconditionNotMetError, the reader staying open, when one of them is
    // attached to a wait set.
    void close() override { close_impl(true); }

private:
    DataReaderImpl(const std::pair<DDS_DataReader *, bool> &created, const dds::sub::Subscriber &subscriber,
                   const dds::topic::TopicDescription<T> &topic, Listener *listener);
    void close_impl(bool explicit_close);

    dds::sub::Subscriber subscriber_;
    dds::topic::TopicDescription<T> topic_;
    std::string topic_name_;
    std::string type_name_;
    SelectorState default_state_;
};

namespace detail {

DDS_DataReaderListener create_native_reader_listener(
    dds::sub::DataReaderListener<zuv::core::xtypes::DynamicDataImpl> *listener);

}  // namespace detail

}  // namespace sub
}  // namespace zuv

#endif
