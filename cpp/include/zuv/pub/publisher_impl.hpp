// The implementation of a C++ publisher: one C publisher of a participant.
// A publisher this library created deletes its C publisher when closed or
// destroyed; one built for a C publisher made elsewhere (XML, the implicit
// publisher, one found by name) only detaches when destroyed, and an
// explicit close deletes it unless it is the participant's built-in one.
#ifndef ZUV_PUB_PUBLISHER_IMPL_HPP
#define ZUV_PUB_PUBLISHER_IMPL_HPP

#include <memory>
#include <utility>

#include "dds/core/duration.hpp"
#include "dds/core/status/status_mask.hpp"
#include "dds/domain/domain_participant.hpp"
#include "dds/pub/qos/data_writer_qos.hpp"
#include "dds/pub/publisher_listener.hpp"
#include "dds/pub/qos/publisher_qos.hpp"
#include "dds_c/dds_c_publisher.h"
#include "zuv/core/detail/native_entity.hpp"
#include "zuv/core/entity.hpp"

namespace zuv {

namespace core {
namespace detail {

template <>
struct NativeEntityTraits<DDS_Publisher> {
    static DDS_Entity *as_entity(DDS_Publisher *native) { return DDS_Publisher_as_entity(native); }
};

}  // namespace detail
}  // namespace core

namespace pub {

class PublisherImpl : public zuv::core::Entity {
public:
    using Listener = dds::pub::PublisherListener;

    // A new C publisher of the participant (the participant's default QoS
    // when qos is null); the listener (may be null) hears the mask's
    // statuses of its writers.
    PublisherImpl(const dds::domain::DomainParticipant &participant, const dds::pub::qos::PublisherQos *qos,
                  Listener *listener, const dds::core::status::StatusMask &mask);
    // Around an existing C publisher: nothing enabled.
    explicit PublisherImpl(DDS_Publisher *native);
    ~PublisherImpl() override;

    // Null once closed.
    DDS_Publisher *native_publisher() const;
    // Kept after close (then null).
    const dds::domain::DomainParticipant &participant() const { return participant_; }

    dds::pub::qos::PublisherQos qos() const;
    void qos(const dds::pub::qos::PublisherQos &qos);
    dds::pub::qos::DataWriterQos default_writer_qos() const;
    void default_writer_qos(const dds::pub::qos::DataWriterQos &qos);

    void wait_for_acknowledgments(const dds::core::Duration &max_wait);
    void wait_for_asynchronous_publishing(const dds::core::Duration &max_wait);
    void suspend_publications();
    void resume_publications();
    void begin_coherent_changes();
    void end_coherent_changes();

    // Closes the C++ writers, deletes every C entity the publisher holds,
    // then the C publisher (see above).  Should the C publisher's deletion
    // fail, the object stays open and found from its C publisher.
    // The plain-pointer setter (retain true) keeps the publisher alive
    // while the listener is installed; IllegalOperationError after a
    // listener was set by shared pointer.
    void listener_impl(Listener *listener, const dds::core::status::StatusMask &mask, bool retain);
    Listener *listener_impl() const;
    void set_listener(std::shared_ptr<Listener> listener, const dds::core::status::StatusMask &mask);
    std::shared_ptr<Listener> get_listener() const;

    void close() override { close_impl(true); }
    void close_contained_entities();

protected:
    PublisherImpl(const std::pair<DDS_Publisher *, bool> &created, Listener *listener);
    void close_impl(bool explicit_close);
    // Closes the writers that have a C++ object.
    void close_writers();

private:
    dds::domain::DomainParticipant participant_;
};

// The participant's sweep: every C publisher's C++ object is closed (none
// is built).
void close_publishers(DDS_DomainParticipant *participant);

}  // namespace pub
}  // namespace zuv

#endif
