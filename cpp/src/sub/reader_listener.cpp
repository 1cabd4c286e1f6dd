// The C listener records of subscribers and readers, and the forwarders
// they hold: each finds the C++ reader (or subscriber) of the C entity
// without building one (and drops the status when there is none), holds
// it for the call, turns the C status into its C++ value and calls the
// C++ listener.  Nothing is thrown back into the C layer: a standard
// exception is logged, anything else dropped.
#include <utility>

#include "dds/sub/data_reader.hpp"
#include "dds/sub/subscriber.hpp"
#include "zuv/core/detail/exception_helpers.hpp"
#include "zuv/sub/data_reader_impl.hpp"

namespace zuv::sub {

namespace {

using ListenedData = zuv::core::xtypes::DynamicDataImpl;

// How a record's listener data becomes the listener whose callbacks are
// called, and how the C reader's C++ reader is found.
struct SubscriberRecordTraits {
    using Reader = dds::sub::AnyDataReader;
    using Listener = dds::sub::AnyDataReaderListener;
    // The pointer was stored as a SubscriberListener, so the void pointer has to be cast back to
    // exactly that type. The return then converts it to the virtual base, which may lie at another
    // address; casting straight to Listener would skip that adjustment.
    static Listener *listener(void *data) {
        return static_cast<dds::sub::SubscriberListener *>(data);  // to its virtual base
    }
    // A subscriber's listener can be called for readers of different data types, so the lookup
    // asks for the untyped implementation.
    static Reader reader(DDS_DataReader *native) {
        return Reader(zuv::core::detail::get_ptr_from_native_entity<UntypedDataReader, DDS_DataReader>::do_it(native));
    }
};

struct ReaderRecordTraits {
    using Reader = dds::sub::DataReader<ListenedData>;
    using Listener = dds::sub::DataReaderListener<ListenedData>;
    // No base conversion is needed here, since create_native_reader_listener stores a pointer of
    // this same type.
    static Listener *listener(void *data) { return static_cast<Listener *>(data); }
    static Reader reader(DDS_DataReader *native) {
        return Reader(
            zuv::core::detail::get_ptr_from_native_entity<DataReaderImpl<ListenedData>, DDS_DataReader>::do_it(native));
    }
};

// The common path of the reader callbacks: Traits supplies the two lookups and the callable does
// the one listener call. The local reader holds a reference until the callable returns, so the C++
// object survives even if the listener drops the last other one.
template <typename Traits, typename Call>
void forwardTo(const char *operation, void *listener_data, DDS_DataReader *native, Call &&call) {
    try {
        typename Traits::Reader reader = Traits::reader(native);
        typename Traits::Listener *listener = Traits::listener(listener_data);
        if (reader.is_nil() || listener == nullptr) return;
        // Runs inside the try block, so an exception from the status conversion is caught just
        // like one from the listener.
        call(*listener, reader);
    } catch (const std::exception &e) {
        // The file and line logged are those of this handler for whichever callback failed, so the
        // operation name is what tells the callbacks apart.
        zuv::core::detail::log_callback_exception(operation, e.what(), __FILE__, __LINE__);
    } catch (...) {}
}

// One set of static functions per Traits. Their signatures have to match the slots of the C
// listener record, and the generic lambdas let the same bodies serve both listener and reader
// types.
template <typename Traits>
struct Forwarders {
    // The status is read only inside the lambda, so the pointer is not touched when the reader or
    // the listener is missing. The other status forwarders work the same way.
    static void requested_deadline_missed_forward(void *data, DDS_DataReader *native,
                                                  const DDS_RequestedDeadlineMissedStatus *status) {
        forwardTo<Traits>("requested_deadline_missed_forward", data, native, [&](auto &listener, auto &reader) {
            listener.on_requested_deadline_missed(reader, dds::core::status::RequestedDeadlineMissedStatus(*status));
        });
    }
    static void requested_incompatible_qos_forward(void *data, DDS_DataReader *native,
                                                   const DDS_RequestedIncompatibleQosStatus *status) {
        forwardTo<Traits>("requested_incompatible_qos_forward", data, native, [&](auto &listener, auto &reader) {
            listener.on_requested_incompatible_qos(reader, dds::core::status::RequestedIncompatibleQosStatus(*status));
        });
    }
    static void sample_rejected_forward(void *data, DDS_DataReader *native, const DDS_SampleRejectedStatus *status) {
        forwardTo<Traits>("sample_rejected_forward", data, native, [&](auto &listener, auto &reader) {
            listener.on_sample_rejected(reader, dds::core::status::SampleRejectedStatus(*status));
        });
    }
    static void liveliness_changed_forward(void *data, DDS_DataReader *native,
                                           const DDS_LivelinessChangedStatus *status) {
        forwardTo<Traits>("liveliness_changed_forward", data, native, [&](auto &listener, auto &reader) {
            listener.on_liveliness_changed(reader, dds::core::status::LivelinessChangedStatus(*status));
        });
    }
    // This callback carries no status value; the listener gets the reader alone and takes the data
    // from it.
    static void data_available_forward(void *data, DDS_DataReader *native) {
        forwardTo<Traits>("data_available_forward", data, native,
                          [&](auto &listener, auto &reader) { listener.on_data_available(reader); });
    }
    static void subscription_matched_forward(void *data, DDS_DataReader *native,
                                             const DDS_SubscriptionMatchedStatus *status) {
        forwardTo<Traits>("subscription_matched_forward", data, native, [&](auto &listener, auto &reader) {
            listener.on_subscription_matched(reader, dds::core::status::SubscriptionMatchedStatus(*status));
        });
    }
    static void sample_lost_forward(void *data, DDS_DataReader *native, const DDS_SampleLostStatus *status) {
        forwardTo<Traits>("sample_lost_forward", data, native, [&](auto &listener, auto &reader) {
            listener.on_sample_lost(reader, dds::core::status::SampleLostStatus(*status));
        });
    }

    // The data pointer and the functions must belong together: each forwarder casts listener_data
    // back to the type its Traits expects, so the pointer passed in has to be of that type. A new
    // callback needs its slot filled here, its forwarder above and its bit in
    // forwarded_reader_statuses().
    static DDS_DataReaderListener record(void *listener_data) {
        DDS_DataReaderListener record = DDS_DataReaderListener_INITIALIZER;
        record.listener_data = listener_data;
        record.on_requested_deadline_missed = requested_deadline_missed_forward;
        record.on_requested_incompatible_qos = requested_incompatible_qos_forward;
        record.on_sample_rejected = sample_rejected_forward;
        record.on_liveliness_changed = liveliness_changed_forward;
        record.on_data_available = data_available_forward;
        record.on_subscription_matched = subscription_matched_forward;
        record.on_sample_lost = sample_lost_forward;
        return record;
    }
};

// Stands apart from the forwarders above because it receives a subscriber and not a reader. It
// keeps to the same rules: look up without creating, hold the object for the call, and let no
// exception out.
void data_on_readers_forward(void *listener_data, DDS_Subscriber *native) {
    try {
        auto *listener = static_cast<dds::sub::SubscriberListener *>(listener_data);
        dds::sub::Subscriber subscriber(
            zuv::core::detail::get_ptr_from_native_entity<SubscriberImpl, DDS_Subscriber>::do_it(native));
        if (subscriber.is_nil() || listener == nullptr) return;
        listener->on_data_on_readers(subscriber);
    } catch (const std::exception &e) {
        zuv::core::detail::log_callback_exception("on_data_on_readers", e.what(), __FILE__, __LINE__);
    } catch (...) {}
}

}  // namespace

namespace detail {

// A null listener still yields a fully filled record, whose forwarders return at their null test.
DDS_SubscriberListener create_native_listener(dds::sub::SubscriberListener *listener) {
    DDS_SubscriberListener record = DDS_SubscriberListener_INITIALIZER;
    // The listener pointer is stored in this nested reader record. SubscriberImpl::listener_impl()
    // reads it back from the same place and casts it to the subscriber listener type.
    record.as_datareaderlistener = Forwarders<SubscriberRecordTraits>::record(listener);
    record.on_data_on_readers = data_on_readers_forward;
    return record;
}

DDS_DataReaderListener create_native_reader_listener(dds::sub::DataReaderListener<ListenedData> *listener) {
    return Forwarders<ReaderRecordTraits>::record(listener);
}

// The statuses for which the records above have a forwarder. Subscribers intersect the caller's
// mask with this set, so a bit outside it is dropped before it reaches the C layer. For example, a
// mask of all statuses is cut down to these eight.
dds::core::status::StatusMask forwarded_reader_statuses() {
    using dds::core::status::StatusMask;
    return StatusMask::requested_deadline_missed() | StatusMask::requested_incompatible_qos() |
           StatusMask::sample_rejected() | StatusMask::liveliness_changed() | StatusMask::data_available() |
           StatusMask::subscription_matched() | StatusMask::sample_lost() | StatusMask::data_on_readers();
}

}  // namespace detail
}  // namespace zuv::sub
