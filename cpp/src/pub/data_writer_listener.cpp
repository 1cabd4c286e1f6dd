// The C listener records of publishers and writers, and the forwarders
// they hold: each finds the C++ writer of the C writer (and drops the
// status when there is none), holds it for the call, turns the C status
// into its C++ value and calls the C++ listener.  Nothing is thrown back
// into the C layer: a standard exception is logged, anything else dropped.
#include <utility>

#include "dds/pub/data_writer.hpp"
#include "dds/pub/publisher_listener.hpp"
#include "zuv/core/detail/exception_helpers.hpp"
#include "zuv/pub/data_writer_listener_record.hpp"

namespace zuv::pub {

namespace {

using ListenedData = zuv::core::xtypes::DynamicDataImpl;

// How a record's listener data becomes the listener whose callbacks are
// called, and how the C writer's C++ writer is found.
struct PublisherRecordTraits {
    using Writer = dds::pub::AnyDataWriter;
    using Listener = dds::pub::AnyDataWriterListener;
    // The data is a void pointer made from a PublisherListener pointer, so it has to be cast back
    // to that exact type first. The conversion to the virtual base may then shift the address;
    // casting straight to AnyDataWriterListener would skip that shift and give a wrong pointer.
    static Listener *listener(void *data) {
        return static_cast<dds::pub::PublisherListener *>(data);  // to its virtual base
    }
    // A publisher's listener serves writers of different data types, so the lookup asks only for
    // the untyped base.
    static Writer writer(DDS_DataWriter *native) {
        return Writer(zuv::core::detail::get_ptr_from_native_entity<UntypedDataWriter, DDS_DataWriter>::do_it(native));
    }
};

struct WriterRecordTraits {
    using Writer = dds::pub::DataWriter<ListenedData>;
    using Listener = dds::pub::DataWriterListener<ListenedData>;
    // Matches create_native_writer_listener, which stores a pointer of this very type; the two
    // must change together.
    static Listener *listener(void *data) { return static_cast<Listener *>(data); }
    // The typed lookup suits a record installed on a single DynamicData writer.
    static Writer writer(DDS_DataWriter *native) {
        return Writer(
            zuv::core::detail::get_ptr_from_native_entity<DataWriterImpl<ListenedData>, DDS_DataWriter>::do_it(native));
    }
};

// Carries every forwarded status from C to C++. A static forwarder wraps the status conversion and
// the listener call in a lambda; this function finds the writer and the listener, then runs it.
// The traits decide how both are found, so the same code serves publisher and writer records. The
// operation name is used only in the log entry.
template <typename Traits, typename Call>
void forwardTo(const char *operation, void *listener_data, DDS_DataWriter *native, Call &&call) {
    try {
        // This reference lasts until the callback returns, so the C++ writer can't be destroyed in
        // the middle of it, even if the listener gives up its own references.
        typename Traits::Writer writer = Traits::writer(native);
        typename Traits::Listener *listener = Traits::listener(listener_data);
        // The writer is nil when the slot is empty, as it is while close_impl deletes the C
        // writer. The lambda isn't run then, so the C status isn't even read.
        if (writer.is_nil() || listener == nullptr) return;
        // The conversion of the status happens inside this call, so an exception from it is caught
        // along with those from the listener.
        call(*listener, writer);
    } catch (const std::exception &e) {
        zuv::core::detail::log_callback_exception(operation, e.what(), __FILE__, __LINE__);
    } catch (...) {}
}

// One set of C callbacks for each traits type. They are static because the C record holds plain
// function pointers, so the listener arrives through the data argument. The lambdas take generic
// parameters because the listener and writer types differ between the two traits.
template <typename Traits>
struct Forwarders {
    static void offered_deadline_missed_forward(void *data, DDS_DataWriter *native,
                                                const DDS_OfferedDeadlineMissedStatus *status) {
        forwardTo<Traits>("offered_deadline_missed_forward", data, native, [&](auto &listener, auto &writer) {
            // The C status is converted to a C++ value for this call, so the listener works with
            // the C++ type and not with the C pointer.
            listener.on_offered_deadline_missed(writer, dds::core::status::OfferedDeadlineMissedStatus(*status));
        });
    }
    static void offered_incompatible_qos_forward(void *data, DDS_DataWriter *native,
                                                 const DDS_OfferedIncompatibleQosStatus *status) {
        forwardTo<Traits>("offered_incompatible_qos_forward", data, native, [&](auto &listener, auto &writer) {
            listener.on_offered_incompatible_qos(writer, dds::core::status::OfferedIncompatibleQosStatus(*status));
        });
    }
    static void liveliness_lost_forward(void *data, DDS_DataWriter *native, const DDS_LivelinessLostStatus *status) {
        forwardTo<Traits>("liveliness_lost_forward", data, native, [&](auto &listener, auto &writer) {
            listener.on_liveliness_lost(writer, dds::core::status::LivelinessLostStatus(*status));
        });
    }
    static void publication_matched_forward(void *data, DDS_DataWriter *native,
                                            const DDS_PublicationMatchedStatus *status) {
        forwardTo<Traits>("publication_matched_forward", data, native, [&](auto &listener, auto &writer) {
            listener.on_publication_matched(writer, dds::core::status::PublicationMatchedStatus(*status));
        });
    }
    static void reliable_writer_cache_changed_forward(void *data, DDS_DataWriter *native,
                                                      const DDS_ReliableWriterCacheChangedStatus *status) {
        forwardTo<Traits>("reliable_writer_cache_changed_forward", data, native, [&](auto &listener, auto &writer) {
            // This status and the reader activity, service request and acknowledgment ones below
            // use types from the zuv namespaces, as they are extensions to the standard DDS
            // statuses.
            listener.on_reliable_writer_cache_changed(writer,
                                                      zuv::core::status::ReliableWriterCacheChangedStatus(*status));
        });
    }
    static void reliable_reader_activity_changed_forward(void *data, DDS_DataWriter *native,
                                                         const DDS_ReliableReaderActivityChangedStatus *status) {
        forwardTo<Traits>("reliable_reader_activity_changed_forward", data, native, [&](auto &listener, auto &writer) {
            listener.on_reliable_reader_activity_changed(
                writer, zuv::core::status::ReliableReaderActivityChangedStatus(*status));
        });
    }
    static void sample_removed_forward(void *data, DDS_DataWriter *native, const DDS_Cookie_t *cookie) {
        forwardTo<Traits>("sample_removed_forward", data, native, [&](auto &listener, auto &writer) {
            // The cookie is copied into a C++ object with its own native record, so the listener
            // doesn't depend on the C layer's cookie.
            zuv::core::Cookie value;
            (void)DDS_Cookie_t_copy(&value.native(), cookie);
            listener.on_sample_removed(writer, value);
        });
    }
    static void instance_replaced_forward(void *data, DDS_DataWriter *native, const DDS_InstanceHandle_t *handle) {
        forwardTo<Traits>("instance_replaced_forward", data, native, [&](auto &listener, auto &writer) {
            // The instance is passed on as a handle only. A listener that needs the key has to
            // look it up through the writer.
            listener.on_instance_replaced(writer, zuv::core::InstanceHandle(*handle));
        });
    }
    static void application_acknowledgment_forward(void *data, DDS_DataWriter *native,
                                                   const DDS_AcknowledgmentInfo *info) {
        forwardTo<Traits>("application_acknowledgment_forward", data, native, [&](auto &listener, auto &writer) {
            listener.on_application_acknowledgment(writer, AcknowledgmentInfo(*info));
        });
    }
    static void service_request_accepted_forward(void *data, DDS_DataWriter *native,
                                                 const DDS_ServiceRequestAcceptedStatus *status) {
        forwardTo<Traits>("service_request_accepted_forward", data, native, [&](auto &listener, auto &writer) {
            listener.on_service_request_accepted(writer, zuv::core::status::ServiceRequestAcceptedStatus(*status));
        });
    }
    // Does nothing: this event has no counterpart among the C++ listener calls made here, and it
    // has no bit in forwarded_writer_statuses.
    static void empty_virtual_writer_forward(void *, DDS_DataWriter *, const struct DDS_VirtualWriterInfo *) {}

    // Builds the C record for either kind of listener. The pointer must have the type that the
    // traits' listener function casts back to, because the void parameter hides a mismatch from
    // the compiler.
    static DDS_DataWriterListener record(void *listener_data) {
        // Starting from the initializer gives the callbacks not assigned below a defined value.
        DDS_DataWriterListener record = DDS_DataWriterListener_INITIALIZER;
        record.listener_data = listener_data;
        record.on_offered_deadline_missed = offered_deadline_missed_forward;
        record.on_offered_incompatible_qos = offered_incompatible_qos_forward;
        record.on_liveliness_lost = liveliness_lost_forward;
        record.on_publication_matched = publication_matched_forward;
        record.on_reliable_writer_cache_changed = reliable_writer_cache_changed_forward;
        record.on_reliable_reader_activity_changed = reliable_reader_activity_changed_forward;
        // Destination unreachable, data request and data return: none.
        record.on_sample_removed = sample_removed_forward;
        record.on_instance_replaced = instance_replaced_forward;
        record.on_application_acknowledgment = application_acknowledgment_forward;
        record.on_service_request_accepted = service_request_accepted_forward;
        // With this one, eleven callbacks are set, while the status mask lists ten statuses; the
        // extra one is the forwarder that does nothing.
        record.on_empty_virtual_writer = empty_virtual_writer_forward;
        return record;
    }
};

}  // namespace

namespace detail {

// A publisher's record embeds a writer listener record, which is filled with the forwarders that
// accept writers of different types. The pointer is passed on as a PublisherListener, the type
// PublisherRecordTraits casts back from.
DDS_PublisherListener create_native_listener(dds::pub::PublisherListener *listener) {
    DDS_PublisherListener record;
    record.as_datawriterlistener = Forwarders<PublisherRecordTraits>::record(listener);
    return record;
}

// Takes null as well: the record then carries null data, and forwardTo would return before calling
// anything. The record holds only the raw pointer, so the listener has to outlive its use by the C
// writer.
DDS_DataWriterListener create_native_writer_listener(dds::pub::DataWriterListener<ListenedData> *listener) {
    return Forwarders<WriterRecordTraits>::record(listener);
}

// Lists the statuses that have a working forwarder in record(). The writer code cuts each
// requested mask down to this set, so a new forwarder also needs its bit here; without it, the C
// writer would not be asked to report that status to the listener.
dds::core::status::StatusMask forwarded_writer_statuses() {
    using dds::core::status::StatusMask;
    return StatusMask::offered_deadline_missed() | StatusMask::offered_incompatible_qos() |
           StatusMask::liveliness_lost() | StatusMask::publication_matched() |
           StatusMask::reliable_writer_cache_changed() | StatusMask::reliable_reader_activity_changed() |
           StatusMask::data_writer_sample_removed() | StatusMask::data_writer_instance_replaced() |
           StatusMask::data_writer_application_acknowledgment() | StatusMask::service_request_accepted();
}

}  // namespace detail
}  // namespace zuv::pub
