// Publishers: creation (disabled, referenced, then enabled), the C++
// object of an existing C publisher, the QoS accessors, the waits, the
// lookups and the close order (writers, contained C entities, then the C
// publisher).
#include "dds/pub/publisher.hpp"

#include <utility>

#include "dds/core/exception.hpp"
#include "dds_c/dds_c_cxx_support.h"
#include "dds_c/dds_c_datawriter.h"
#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_domain_endpoints.h"
#include "zuv/core/detail/exception_helpers.hpp"
#include "zuv/pub/data_writer_listener_record.hpp"

namespace dds::pub {

// Makes the participant disregard the remote publication behind this handle. The participant is
// checked first, so a closed one throws before its C pointer is used. DDS_RETCODE_NO_DATA counts
// as success, as it does in checkPublisherCall, which is out of reach in this namespace.
void ignore(dds::domain::DomainParticipant &participant, const zuv::core::InstanceHandle &handle) {
    participant->assert_not_closed();
    const DDS_ReturnCode_t code =
        DDS_DomainParticipant_ignore_publication(participant->native_participant(), &handle.native());
    if (code != DDS_RETCODE_OK && code != DDS_RETCODE_NO_DATA) {
        zuv::core::detail::throw_return_code_ex(code, "ignore publication");
    }
}

}  // namespace dds::pub

namespace zuv::pub {

namespace {

// Turns a C return code into an exception whose text starts from the phrase. NO_DATA passes like
// OK, so callers cannot tell the two apart. close_impl() does not use it for the final deletion,
// where only OK will do.
void checkPublisherCall(DDS_ReturnCode_t code, const char *phrase) {
    if (code != DDS_RETCODE_OK && code != DDS_RETCODE_NO_DATA) zuv::core::detail::throw_return_code_ex(code, phrase);
}

// Copies the two fields without a range check: 1.5 seconds becomes {1, 500000000}. The
// initialisation is positional, so the order sec, nanosec matters.
DDS_Duration_t nativeDuration(const dds::core::Duration &duration) {
    return DDS_Duration_t{duration.sec(), duration.nanosec()};
}

using PublisherListenerHolder = zuv::core::detail::SharedPtrListenerHolder<dds::pub::PublisherListener>;

// Keeps only the statuses a publisher listener can receive on behalf of its writers. Other bits
// are dropped silently: a mask of all statuses comes out as exactly the forwarded set.
DDS_StatusMask publisherMask(const dds::core::status::StatusMask &mask) {
    return dds::core::status::StatusMask(mask & detail::forwarded_writer_statuses()).native();
}

// Creates the C publisher without enabling it and returns it with the flag the C call filled in.
// The constructor hands that flag to Entity, so enabling can wait until the C++ object exists. A
// null qos selects DDS_PUBLISHER_QOS_DEFAULT; a null listener passes neither a record nor any mask
// bits, whatever mask the caller gave.
std::pair<DDS_Publisher *, bool> createNativePublisher(const dds::domain::DomainParticipant &participant,
                                                       const dds::pub::qos::PublisherQos *qos,
                                                       dds::pub::PublisherListener *listener,
                                                       const dds::core::status::StatusMask &mask) {
    participant->assert_not_closed();
    DDS_Boolean enable = DDS_BOOLEAN_FALSE;
    const DDS_PublisherListener record = detail::create_native_listener(listener);
    DDS_Publisher *publisher = DDS_DomainParticipant_create_publisher_disabledI(
        participant->native_participant(), &enable,
        qos != nullptr ? &qos->delegate().native() : &DDS_PUBLISHER_QOS_DEFAULT,
        listener != nullptr ? &record : nullptr, listener != nullptr ? publisherMask(mask) : 0);
    if (publisher == nullptr) zuv::core::detail::throw_create_entity_ex("Publisher");
    return std::make_pair(publisher, enable == DDS_BOOLEAN_TRUE);
}

// Gets the C++ participant from the C publisher itself, so created and found publishers fill
// participant_ in the same way.
dds::domain::DomainParticipant participantOf(DDS_Publisher *publisher) {
    return zuv::core::detail::create_from_native_entity<dds::domain::DomainParticipant,
                                                        zuv::domain::DomainParticipantImpl>(
        DDS_Publisher_get_participant(publisher), true);
}

}  // namespace

// Delegates because one C call yields both the publisher and its enable flag, and the base class
// and participant_ both need that result. Calling createNativePublisher in each initialiser would
// create two publishers.
PublisherImpl::PublisherImpl(const dds::domain::DomainParticipant &participant, const dds::pub::qos::PublisherQos *qos,
                             Listener *listener, const dds::core::status::StatusMask &mask)
    : PublisherImpl(createNativePublisher(participant, qos, listener, mask), listener) {}

// A listener given here is a raw pointer that the holder does not own, so the holder starts empty
// and the implementation is retained instead, as in listener_impl() with retain set.
PublisherImpl::PublisherImpl(const std::pair<DDS_Publisher *, bool> &created, Listener *listener)
    : Entity(std::make_pair(DDS_Publisher_as_entity(created.first), created.second),
             std::make_shared<PublisherListenerHolder>()),
      participant_(participantOf(created.first)) {
    if (listener != nullptr) retain_for_listener();
}

// Wraps a C publisher that already exists. The object does not yet know that it was found and not
// created: publisher_from_native() must set created_from_native right after construction, since
// close_impl() decides by it whether to delete the C publisher.
PublisherImpl::PublisherImpl(DDS_Publisher *native)
    : Entity(DDS_Publisher_as_entity(native), std::make_shared<PublisherListenerHolder>()),
      participant_(participantOf(native)) {}

// Common path of the raw and the shared listener setters. With retain set, the implementation is
// pinned while a listener is installed; set_listener() passes false because its listener is kept
// by the holder.
void PublisherImpl::listener_impl(Listener *listener, const dds::core::status::StatusMask &mask, bool retain) {
    assert_legal_listener_setter_call(retain);
    if (listener == nullptr) {
        (void)DDS_Publisher_set_listener(native_publisher(), nullptr, 0);
        // Unpinned only after the C publisher has dropped the listener, and followed by an
        // immediate return so that nothing here touches the object afterwards.
        if (retain) unretain_for_listener();
        return;
    }
    const DDS_PublisherListener record = detail::create_native_listener(listener);
    checkPublisherCall(DDS_Publisher_set_listener(native_publisher(), &record, publisherMask(mask)),
                       "failed to set listener");
    // Reached only if the C call succeeded, so a failed set adds no retain.
    if (retain) retain_for_listener();
}

// Reads the pointer back from the C listener record, so it reports what the C publisher has
// installed, while get_listener() reports what the holder owns. The cast from void* makes no
// adjustment: listener_data must have been stored as a Listener pointer.
PublisherImpl::Listener *PublisherImpl::listener_impl() const {
    assert_not_closed();
    return static_cast<Listener *>(DDS_Publisher_get_listener(native_publisher()).as_datawriterlistener.listener_data);
}

void PublisherImpl::set_listener(std::shared_ptr<Listener> listener, const dds::core::status::StatusMask &mask) {
    assert_not_closed();
    // The C publisher is switched first, while the holder still owns the previous listener.
    // Replacing the holder's pointer earlier could destroy a listener that C callbacks still
    // reach. If this call throws, the holder is unchanged.
    listener_impl(listener.get(), mask, false);
    unretain_for_listener();
    static_cast<PublisherListenerHolder &>(*listener_holder()).listener(std::move(listener));
}

std::shared_ptr<PublisherImpl::Listener> PublisherImpl::get_listener() const {
    assert_not_closed();
    return static_cast<PublisherListenerHolder &>(*listener_holder()).listener();
}

// Closes without the explicit flag, so a found C publisher survives its C++ object. Exceptions are
// kept inside because one leaving a destructor would end the program.
PublisherImpl::~PublisherImpl() {
    zuv::core::detail::call_without_throwing("~PublisherImpl()", [this] { close_impl(false); });
}

// Gives null once closed, which is why the methods that pass this to C check for closure first.
// The cast reverses DDS_Publisher_as_entity from the constructors.
DDS_Publisher *PublisherImpl::native_publisher() const {
    return closed() ? nullptr : reinterpret_cast<DDS_Publisher *>(native_entity());
}

dds::pub::qos::PublisherQos PublisherImpl::qos() const {
    assert_not_closed();
    dds::pub::qos::PublisherQos value;
    checkPublisherCall(DDS_Publisher_get_qos(native_publisher(), &value.delegate().native()), "get Publisher qos");
    return value;
}

void PublisherImpl::qos(const dds::pub::qos::PublisherQos &qos) {
    assert_not_closed();
    checkPublisherCall(DDS_Publisher_set_qos(native_publisher(), &qos.delegate().native()), "set Publisher qos");
}

dds::pub::qos::DataWriterQos PublisherImpl::default_writer_qos() const {
    assert_not_closed();
    dds::pub::qos::DataWriterQos value;
    checkPublisherCall(DDS_Publisher_get_default_datawriter_qos(native_publisher(), &value.delegate().native()),
                       "get default writer qos");
    return value;
}

// The default applies to writers created later without a QoS of their own; existing writers keep
// theirs.
void PublisherImpl::default_writer_qos(const dds::pub::qos::DataWriterQos &qos) {
    assert_not_closed();
    checkPublisherCall(DDS_Publisher_set_default_datawriter_qos(native_publisher(), &qos.delegate().native()),
                       "set default writer qos");
}

// One call covers the publisher's writers, with max_wait bounding the whole wait. A timeout is
// neither OK nor NO_DATA, so it ends in an exception.
void PublisherImpl::wait_for_acknowledgments(const dds::core::Duration &max_wait) {
    assert_not_closed();
    const DDS_Duration_t wait = nativeDuration(max_wait);
    checkPublisherCall(DDS_Publisher_wait_for_acknowledgments(native_publisher(), &wait), "wait for acknowledgments");
}

void PublisherImpl::wait_for_asynchronous_publishing(const dds::core::Duration &max_wait) {
    assert_not_closed();
    const DDS_Duration_t wait = nativeDuration(max_wait);
    checkPublisherCall(DDS_Publisher_wait_for_asynchronous_publishing(native_publisher(), &wait),
                       "wait_for_asynchronous_publishing");
}

// No count of suspensions is kept here; pairing each call with resume_publications() is up to the
// caller. The same goes for begin_coherent_changes() and end_coherent_changes().
void PublisherImpl::suspend_publications() {
    assert_not_closed();
    checkPublisherCall(DDS_Publisher_suspend_publications(native_publisher()), "suspend publications");
}

void PublisherImpl::resume_publications() {
    assert_not_closed();
    checkPublisherCall(DDS_Publisher_resume_publications(native_publisher()), "resume publications");
}

void PublisherImpl::begin_coherent_changes() {
    assert_not_closed();
    checkPublisherCall(DDS_Publisher_begin_coherent_changes(native_publisher()), "begin coherent changes");
}

void PublisherImpl::end_coherent_changes() {
    assert_not_closed();
    checkPublisherCall(DDS_Publisher_end_coherent_changes(native_publisher()), "end coherent changes");
}

// Empties the publisher but leaves it open. The C++ writers close first, so that they let go of
// their C writers before the C call deletes what remains.
void PublisherImpl::close_contained_entities() {
    assert_not_closed();
    close_writers();
    checkPublisherCall(DDS_Publisher_delete_contained_entities(native_publisher()),
                       "Publisher::close(): failed to delete C contained entities");
}

void PublisherImpl::close_impl(bool explicit_close) {
    // Makes a repeated close harmless, including the destructor's close after an explicit one.
    if (closed()) return;
    DDS_Publisher *publisher = native_publisher();
    close_writers();
    if (explicit_close) {
        checkPublisherCall(DDS_Publisher_delete_contained_entities(publisher),
                           "Publisher::close(): failed to delete C contained entities");
    }
    // The reserved value is taken out before the C publisher can go, and also when that publisher
    // is left alive. It is kept aside so that a failed deletion can restore it.
    void *const selfReference = reserved_data();
    reserved_data(nullptr);
    DDS_DomainParticipant *participant = DDS_Publisher_get_participant(publisher);
    // Asked without creating it: closing never makes built-in entities.
    const bool deletable = !created_from_native() ||
                           (explicit_close && DDS_DomainParticipant_get_builtin_publisherI(
                                                  participant, nullptr, nullptr, DDS_BOOLEAN_FALSE) != publisher);
    // Three cases: a publisher created here is deleted on either path; a found one is kept when
    // the destructor closes it; a found one closed explicitly is deleted unless it is the
    // participant's built-in publisher.
    if (deletable) {
        const DDS_ReturnCode_t code = DDS_DomainParticipant_delete_publisher(participant, publisher);
        // Throwing here skips the two steps below, so the object still counts as open, keeps its
        // participant and can be closed again.
        if (code != DDS_RETCODE_OK) {
            reserved_data(selfReference);
            zuv::core::detail::throw_return_code_ex(code, "Failed to close Publisher");
        }
    }
    participant_ = dds::core::null;
    Entity::close();
}

// Returns the implementation already standing for the C publisher, or makes one if create is set.
// With create false, an empty result means that no C++ object exists, which close_publishers()
// relies on.
std::shared_ptr<PublisherImpl> publisher_from_native(DDS_Publisher *native, bool create) {
    std::shared_ptr<PublisherImpl> found =
        zuv::core::detail::get_ptr_from_native_entity<PublisherImpl, DDS_Publisher>::do_it(native);
    if (found || !create || native == nullptr) return found;
    std::shared_ptr<PublisherImpl> created(new PublisherImpl(native));
    // Set before remember_reference(): if that throws, the destructor must already see a found
    // publisher and leave the C one in place.
    created->created_from_native(true);
    created->remember_reference(created);
    return created;
}

dds::pub::Publisher find_publisher(const dds::domain::DomainParticipant &participant, const std::string &name) {
    participant->assert_not_closed();
    DDS_Publisher *found =
        DDS_DomainParticipant_lookup_publisher_by_name(participant->native_participant(), name.c_str());
    // An unknown name is an ordinary answer and gives a nil publisher, whereas
    // implicit_publisher() treats null as an error.
    if (found == nullptr) return dds::pub::Publisher(dds::core::null);
    return dds::pub::Publisher(publisher_from_native(found, true));
}

dds::pub::Publisher implicit_publisher(const dds::domain::DomainParticipant &participant) {
    participant->assert_not_closed();
    DDS_Publisher *implicit = DDS_DomainParticipant_get_implicit_publisher(participant->native_participant());
    if (implicit == nullptr) zuv::core::detail::throw_get_entity_ex("implicit publisher");
    return dds::pub::Publisher(publisher_from_native(implicit, true));
}

// Closes the C++ objects of a participant's publishers. Publishers without one are passed over,
// not wrapped. An exception from one close ends the sweep, and the guard still finalizes the
// sequence.
void close_publishers(DDS_DomainParticipant *participant) {
    DDS_PublisherSeq publishers = DDS_SEQUENCE_INITIALIZER;
    struct SequenceGuard {
        DDS_PublisherSeq *seq;
        ~SequenceGuard() { DDS_PublisherSeq_finalize(seq); }
    } guard{&publishers};
    checkPublisherCall(DDS_DomainParticipant_get_publishers(participant, &publishers), "get native publishers");
    const DDS_Long count = DDS_PublisherSeq_get_length(&publishers);
    // The length is read again on each pass, so the index stays in bounds even if the sequence
    // shrinks while publishers close.
    for (DDS_Long i = 0; i < count && i < DDS_PublisherSeq_get_length(&publishers); ++i) {
        std::shared_ptr<PublisherImpl> publisher =
            publisher_from_native(*DDS_PublisherSeq_get_reference(&publishers, i), false);
        if (publisher) publisher->close();
    }
}

}  // namespace zuv::pub
