// What a reader's listener is told: the reader's statuses, each with the
// reader it concerns.  A subscriber's listener (and a participant's) hears
// the statuses of the readers that have no listener of their own, with an
// AnyDataReader, and the subscriber's own data on readers; a typed
// reader's listener gets the typed reader.  The no-op twins implement
// every callback with an empty body.
#ifndef DDS_SUB_SUBSCRIBER_LISTENER_HPP
#define DDS_SUB_SUBSCRIBER_LISTENER_HPP

#include "dds/core/status/reader_status.hpp"

namespace zuv {
namespace sub {
class SubscriberImpl;
template <typename T>
class DataReaderImpl;
}  // namespace sub
}  // namespace zuv

namespace dds {
namespace sub {

class AnyDataReader;
template <typename T, template <typename Q> class DELEGATE>
class DataReader;
template <typename DELEGATE>
class TSubscriber;

// The callbacks of a listener of readers of type READER.
template <typename READER>
class ReaderCallbacks {
public:
    virtual ~ReaderCallbacks() = default;
    virtual void on_requested_deadline_missed(READER &reader,
                                              const dds::core::status::RequestedDeadlineMissedStatus &status) = 0;
    virtual void on_requested_incompatible_qos(READER &reader,
                                               const dds::core::status::RequestedIncompatibleQosStatus &status) = 0;
    virtual void on_sample_rejected(READER &reader, const dds::core::status::SampleRejectedStatus &status) = 0;
    virtual void on_liveliness_changed(READER &reader, const dds::core::status::LivelinessChangedStatus &status) = 0;
    virtual void on_data_available(READER &reader) = 0;
    virtual void on_subscription_matched(READER &reader,
                                         const dds::core::status::SubscriptionMatchedStatus &status) = 0;
    virtual void on_sample_lost(READER &reader, const dds::core::status::SampleLostStatus &status) = 0;
};

// Every callback with an empty body.
template <typename READER, typename BASE>
class NoOpReaderCallbacks : public virtual BASE {
public:
    void on_requested_deadline_missed(READER &, const dds::core::status::RequestedDeadlineMissedStatus &) override {}
    void on_requested_incompatible_qos(READER &, const dds::core::status::RequestedIncompatibleQosStatus &) override {}
    void on_sample_rejected(READER &, const dds::core::status::SampleRejectedStatus &) override {}
    void on_liveliness_changed(READER &, const dds::core::status::LivelinessChangedStatus &) override {}
    void on_data_available(READER &) override {}
    void on_subscription_matched(READER &, const dds::core::status::SubscriptionMatchedStatus &) override {}
    void on_sample_lost(READER &, const dds::core::status::SampleLostStatus &) override {}
};

class AnyDataReaderListener : public ReaderCallbacks<AnyDataReader> {};
class NoOpAnyDataReaderListener : public NoOpReaderCallbacks<AnyDataReader, AnyDataReaderListener> {};

class SubscriberListener : public virtual AnyDataReaderListener {
public:
    virtual void on_data_on_readers(TSubscriber<zuv::sub::SubscriberImpl> &subscriber) = 0;
};
class NoOpSubscriberListener : public virtual SubscriberListener, public virtual NoOpAnyDataReaderListener {
public:
    void on_data_on_readers(TSubscriber<zuv::sub::SubscriberImpl> &) override {}
};

template <typename T>
class DataReaderListener : public ReaderCallbacks<DataReader<T, zuv::sub::DataReaderImpl> > {};
template <typename T>
class NoOpDataReaderListener
    : public NoOpReaderCallbacks<DataReader<T, zuv::sub::DataReaderImpl>, DataReaderListener<T> > {};

}  // namespace sub
}  // namespace dds

#endif
