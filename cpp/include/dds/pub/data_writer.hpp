// The standard data writer reference over DynamicData samples, and the
// reference to a writer of any sample type.  A write hands the sample's
// own C record to the C writer: nothing is copied.
#ifndef DDS_PUB_DATA_WRITER_HPP
#define DDS_PUB_DATA_WRITER_HPP

#include <memory>
#include <string>
#include <vector>

#include "dds/core/entity.hpp"
#include "dds/pub/publisher.hpp"
#include "dds/pub/publisher_listener.hpp"
#include "dds/pub/qos/data_writer_qos.hpp"
#include "dds/topic/topic.hpp"
#include "zuv/pub/data_writer_impl.hpp"

namespace dds {
namespace pub {

// Gives reference types over a shared writer object: constructors make or adopt a delegate, and
// each operation is forwarded to it through the entity's arrow operator. DataWriter fixes the
// sample type at compile time, while AnyDataWriter holds the same delegate through its untyped
// base, so the two can be converted without creating a second writer. Settings such as the QoS or
// the listener belong to the delegate and are therefore seen through each reference that shares
// it. The free functions at the end reach that delegate directly and accept either kind of
// reference.
template <typename T, template <typename Q> class DELEGATE = zuv::pub::DataWriterImpl>
class DataWriter : public dds::core::TEntity<DELEGATE<T> > {
public:
    using DELEGATE_T = DELEGATE<T>;

    // Not explicit, so a writer variable can be initialised from dds::core::null and given a real
    // writer later.
    DataWriter(dds::core::null_type) noexcept : dds::core::TEntity<DELEGATE_T>(dds::core::null) {}
    // With the publisher's default writer QoS.
    using Listener = DataWriterListener<T>;

    // A null QoS pointer, not a default-constructed QoS, is what selects the default here. With no
    // listener there is nothing to notify, hence the empty mask.
    DataWriter(const Publisher &publisher, const dds::topic::Topic<T> &topic)
        : dds::core::TEntity<DELEGATE_T>(
              new DELEGATE_T(publisher, topic, nullptr, nullptr, dds::core::status::StatusMask::none())) {}
    // The listener (may be null) hears the mask's statuses.
    DataWriter(const Publisher &publisher, const dds::topic::Topic<T> &topic, const qos::DataWriterQos &qos,
               Listener *listener = nullptr,
               const dds::core::status::StatusMask &mask = dds::core::status::StatusMask::all())
        : dds::core::TEntity<DELEGATE_T>(new DELEGATE_T(publisher, topic, &qos, listener, mask)) {}
    // The tag keeps this raw-pointer form from being chosen by accident. The delegate must already
    // be built, since no publisher, topic or QoS is passed on.
    DataWriter(dds::core::construct_from_native_tag_t, DELEGATE_T *impl) : dds::core::TEntity<DELEGATE_T>(impl) {}
    // Shares ownership of an existing delegate, which is how AnyDataWriter::get returns to the
    // typed form.
    explicit DataWriter(const std::shared_ptr<DELEGATE_T> &impl) : dds::core::TEntity<DELEGATE_T>(impl) {}

    void write(const T &sample) { (*this)->write(sample); }
    // The type of the second argument selects the overload: a handle names the instance, a time
    // sets the source timestamp, and the next form but one takes both in that order.
    void write(const T &sample, const zuv::core::InstanceHandle &handle) { (*this)->write(sample, handle); }
    void write(const T &sample, const dds::core::Time &timestamp) { (*this)->write(sample, timestamp); }
    void write(const T &sample, const zuv::core::InstanceHandle &handle, const dds::core::Time &timestamp) {
        (*this)->write(sample, handle, timestamp);
    }
    // The parameters get the identity back when they ask for it.
    void write(const T &sample, zuv::pub::WriteParams &params) { (*this)->write(sample, params); }
    // Returns the writer so that writes chain from left to right: w << a << b writes a, then b. If
    // writing a throws, b is not written.
    DataWriter &operator<<(const T &sample) {
        write(sample);
        return *this;
    }

    // The handle returned is the one to pass to the write, unregister and dispose calls for this
    // instance. Only the key fields of the sample identify it.
    zuv::core::InstanceHandle register_instance(const T &key) { return (*this)->register_instance(key); }
    zuv::core::InstanceHandle register_instance(const T &key, const dds::core::Time &timestamp) {
        return (*this)->register_instance(key, timestamp);
    }
    // The parameters are a non-const reference, so they must be a named object; a temporary does
    // not compile.
    zuv::core::InstanceHandle register_instance(const T &key, zuv::pub::WriteParams &params) {
        return (*this)->register_instance(key, params);
    }
    zuv::core::InstanceHandle lookup_instance(const T &key) { return (*this)->lookup_instance(key); }
    T &key_value(T &key, const zuv::core::InstanceHandle &handle) { return (*this)->key_value(key, handle); }
    // In DDS, unregistering says that this writer will no longer update the instance, not that the
    // instance is gone.
    void unregister_instance(const zuv::core::InstanceHandle &handle) { (*this)->unregister_instance(handle); }
    void unregister_instance(const zuv::core::InstanceHandle &handle, const dds::core::Time &timestamp) {
        (*this)->unregister_instance(handle, timestamp);
    }
    // In DDS, disposing declares the instance itself no longer alive, which is a stronger
    // statement than unregistering it.
    void dispose_instance(const zuv::core::InstanceHandle &handle) { (*this)->dispose_instance(handle); }
    void dispose_instance(const zuv::core::InstanceHandle &handle, const dds::core::Time &timestamp) {
        (*this)->dispose_instance(handle, timestamp);
    }

    // The plain-pointer listener: the writer stays alive while it is
    // installed (null removes it).
    void listener(Listener *listener, const dds::core::status::StatusMask &mask) {
        (*this)->listener_impl(listener, mask, true);
    }
    Listener *listener() const { return (*this)->listener_impl(); }
    // The pointer is taken by value and moved on, so a caller passing its own shared pointer keeps
    // its share. Unlike the plain-pointer form, the mask may be left out and then covers all
    // statuses.
    void set_listener(std::shared_ptr<Listener> listener,
                      const dds::core::status::StatusMask &mask = dds::core::status::StatusMask::all()) {
        (*this)->set_listener(std::move(listener), mask);
    }
    std::shared_ptr<Listener> get_listener() const { return (*this)->get_listener(); }

    // Returns a value: changing it leaves the writer as it was until it is handed back through the
    // setter below.
    qos::DataWriterQos qos() const { return (*this)->qos(); }
    void qos(const qos::DataWriterQos &qos) { (*this)->qos(qos); }
    const Publisher &publisher() const { return (*this)->publisher(); }
    const dds::topic::TopicDescription<T> &topic_description() const { return (*this)->topic_description(); }
    // Matters for the manual liveliness kinds of DDS, where a writer that has nothing to write
    // must still show that it is alive.
    void assert_liveliness() { (*this)->assert_liveliness(); }
    void wait_for_acknowledgments(const dds::core::Duration &max_wait) { (*this)->wait_for_acknowledgments(max_wait); }

    // By the DDS rules, reading a status resets its change counts. After three new losses a first
    // call reports a change of 3 and an immediate second call 0, so two pollers of one writer take
    // changes from each other.
    dds::core::status::LivelinessLostStatus liveliness_lost_status() { return (*this)->liveliness_lost_status(); }
    dds::core::status::OfferedDeadlineMissedStatus offered_deadline_missed_status() {
        return (*this)->offered_deadline_missed_status();
    }
    dds::core::status::OfferedIncompatibleQosStatus offered_incompatible_qos_status() {
        return (*this)->offered_incompatible_qos_status();
    }
    dds::core::status::PublicationMatchedStatus publication_matched_status() {
        return (*this)->publication_matched_status();
    }
};

// A reference to a writer of any sample type, sharing the writer's object.
class AnyDataWriter : public dds::core::TEntity<zuv::pub::UntypedDataWriter> {
public:
    AnyDataWriter(dds::core::null_type) noexcept : dds::core::TEntity<zuv::pub::UntypedDataWriter>(dds::core::null) {}
    explicit AnyDataWriter(const std::shared_ptr<zuv::pub::UntypedDataWriter> &impl)
        : dds::core::TEntity<zuv::pub::UntypedDataWriter>(impl) {}
    // Implicit, so a typed writer can be passed wherever an AnyDataWriter is expected. It compiles
    // only if the delegate's shared pointer converts to one of UntypedDataWriter, and it adds a
    // share of ownership.
    template <typename T, template <typename Q> class D>
    AnyDataWriter(const DataWriter<T, D> &writer)
        : dds::core::TEntity<zuv::pub::UntypedDataWriter>(writer.delegate()) {}

    const Publisher &publisher() const { return (*this)->publisher(); }
    const std::string &topic_name() const { return (*this)->topic_name(); }
    const std::string &type_name() const { return (*this)->type_name(); }
    qos::DataWriterQos qos() const { return (*this)->qos(); }
    // Acts on the shared delegate, so typed references to the same writer see the change too.
    void qos(const qos::DataWriterQos &qos) { (*this)->qos(qos); }
    void wait_for_acknowledgments(const dds::core::Duration &max_wait) { (*this)->wait_for_acknowledgments(max_wait); }

    // The typed writer of the same object; a null one when it holds
    // samples of another type.
    template <typename WRITER>
    WRITER get() const {
        // The run-time type of the delegate decides. A delegate made for samples of type A gives a
        // DataWriter of A, but asking for a DataWriter of B makes the cast return an empty
        // pointer. WRITER must expose DELEGATE_T, as DataWriter does.
        auto typed = std::dynamic_pointer_cast<typename WRITER::DELEGATE_T>(this->delegate());
        return typed ? WRITER(typed) : WRITER(dds::core::null);
    }
};

template <typename WRITER>
std::vector<zuv::core::InstanceHandle> matched_subscriptions(const WRITER &writer) {
    // Dereferences the delegate, so the writer must not be a null reference.
    return zuv::pub::matched_subscriptions(*writer.delegate());
}
template <typename WRITER>
zuv::topic::SubscriptionBuiltinTopicDataImpl matched_subscription_data(const WRITER &writer,
                                                                       const zuv::core::InstanceHandle &handle) {
    // The handle should be one that matched_subscriptions returned for this same writer; here too
    // the writer must not be null.
    return zuv::pub::matched_subscription_data(*writer.delegate(), handle);
}

}  // namespace pub
}  // namespace dds

namespace zuv {
namespace util {
namespace discovery {

// What the writer discovered, into the file (an empty name: the C
// library's default output).
void take_snapshot(const dds::pub::AnyDataWriter &writer, const std::string &file_name = std::string());

}  // namespace discovery
}  // namespace util
}  // namespace zuv

#endif
