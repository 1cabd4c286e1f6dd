// What a writer's listener is told: the writer's statuses, each with the
// writer it concerns.  A publisher's listener (and a participant's) hears
// the statuses of the writers that have no listener of their own, with an
// AnyDataWriter; a typed writer's listener gets the typed writer.  The
// no-op twins implement every callback with an empty body.
#ifndef DDS_PUB_PUBLISHER_LISTENER_HPP
#define DDS_PUB_PUBLISHER_LISTENER_HPP

#include "dds/core/status/status.hpp"
#include "zuv/core/cookie.hpp"
#include "zuv/core/instance_handle.hpp"
#include "zuv/pub/write_params.hpp"

namespace zuv {
namespace pub {
template <typename T>
class DataWriterImpl;
}  // namespace pub
}  // namespace zuv

namespace dds {
namespace pub {

class AnyDataWriter;
template <typename T, template <typename Q> class DELEGATE>
class DataWriter;

// The callbacks of a listener of writers of type WRITER.
template <typename WRITER>
class WriterCallbacks {
public:
    virtual ~WriterCallbacks() = default;
    virtual void on_offered_deadline_missed(WRITER &writer,
                                            const dds::core::status::OfferedDeadlineMissedStatus &status) = 0;
    virtual void on_offered_incompatible_qos(WRITER &writer,
                                             const dds::core::status::OfferedIncompatibleQosStatus &status) = 0;
    virtual void on_liveliness_lost(WRITER &writer, const dds::core::status::LivelinessLostStatus &status) = 0;
    virtual void on_publication_matched(WRITER &writer, const dds::core::status::PublicationMatchedStatus &status) = 0;
    virtual void on_reliable_writer_cache_changed(
        WRITER &writer, const zuv::core::status::ReliableWriterCacheChangedStatus &status) = 0;
    virtual void on_reliable_reader_activity_changed(
        WRITER &writer, const zuv::core::status::ReliableReaderActivityChangedStatus &status) = 0;
    virtual void on_sample_removed(WRITER &writer, const zuv::core::Cookie &cookie) = 0;
    virtual void on_instance_replaced(WRITER &writer, const zuv::core::InstanceHandle &handle) = 0;
    virtual void on_application_acknowledgment(WRITER &writer, const zuv::pub::AcknowledgmentInfo &info) = 0;
    virtual void on_service_request_accepted(WRITER &writer,
                                             const zuv::core::status::ServiceRequestAcceptedStatus &status) = 0;
};

// Every callback with an empty body.
template <typename WRITER, typename BASE>
class NoOpWriterCallbacks : public virtual BASE {
public:
    void on_offered_deadline_missed(WRITER &, const dds::core::status::OfferedDeadlineMissedStatus &) override {}
    void on_offered_incompatible_qos(WRITER &, const dds::core::status::OfferedIncompatibleQosStatus &) override {}
    void on_liveliness_lost(WRITER &, const dds::core::status::LivelinessLostStatus &) override {}
    void on_publication_matched(WRITER &, const dds::core::status::PublicationMatchedStatus &) override {}
    void on_reliable_writer_cache_changed(WRITER &,
                                          const zuv::core::status::ReliableWriterCacheChangedStatus &) override {}
    void on_reliable_reader_activity_changed(WRITER &,
                                             const zuv::core::status::ReliableReaderActivityChangedStatus &) override {}
    void on_sample_removed(WRITER &, const zuv::core::Cookie &) override {}
    void on_instance_replaced(WRITER &, const zuv::core::InstanceHandle &) override {}
    void on_application_acknowledgment(WRITER &, const zuv::pub::AcknowledgmentInfo &) override {}
    void on_service_request_accepted(WRITER &, const zuv::core::status::ServiceRequestAcceptedStatus &) override {}
};

class AnyDataWriterListener : public WriterCallbacks<AnyDataWriter> {};
class NoOpAnyDataWriterListener : public NoOpWriterCallbacks<AnyDataWriter, AnyDataWriterListener> {};

class PublisherListener : public virtual AnyDataWriterListener {};
class NoOpPublisherListener : public virtual PublisherListener, public virtual NoOpAnyDataWriterListener {};

template <typename T>
class DataWriterListener : public WriterCallbacks<DataWriter<T, zuv::pub::DataWriterImpl> > {};
template <typename T>
class NoOpDataWriterListener
    : public NoOpWriterCallbacks<DataWriter<T, zuv::pub::DataWriterImpl>, DataWriterListener<T> > {};

}  // namespace pub
}  // namespace dds

#endif
