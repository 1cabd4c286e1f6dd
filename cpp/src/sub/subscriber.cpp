// Subscribers: creation (disabled, referenced, then enabled), the C++
// object of an existing C subscriber, the QoS accessors, the lookups and
// the close order (readers, contained C entities, then the C subscriber).
#include "dds/sub/subscriber.hpp"

#include <utility>

#include "dds/core/exception.hpp"
#include "dds_c/dds_c_cxx_support.h"
#include "dds_c/dds_c_datareader.h"
#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_domain_endpoints.h"
#include "zuv/core/detail/exception_helpers.hpp"
#include "zuv/sub/untyped_data_reader.hpp"

namespace dds::sub {

namespace {

// Lets DDS_RETCODE_NO_DATA pass as success; other codes except OK are thrown together with the
// phrase.
void checkSubscriberLookupCall(DDS_ReturnCode_t code, const char *phrase) {
    if (code != DDS_RETCODE_OK && code != DDS_RETCODE_NO_DATA) zuv::core::detail::throw_return_code_ex(code, phrase);
}

}  // namespace

// Creates what is missing: the C call may bring the built-in subscriber into being, and the true
// below lets a C++ object be made for it. A null result is therefore an error, not a sign of
// absence.
Subscriber builtin_subscriber(const dds::domain::DomainParticipant &participant) {
    participant->assert_not_closed();
    DDS_Subscriber *builtin = DDS_DomainParticipant_get_builtin_subscriber(participant->native_participant());
    if (builtin == nullptr) zuv::core::detail::throw_get_entity_ex("builtin subscriber");
    return Subscriber(zuv::sub::subscriber_from_native(builtin, true));
}

// With create false neither the C subscriber nor its C++ object is brought into being, and if
// either is absent the result is a nil Subscriber. With create true a missing C subscriber throws.
// The literal 62 is the value that BUILTIN_SUBSCRIBER_KIND has further down, so the two must
// change together.
Subscriber builtin_subscriber_impl(const zuv::domain::DomainParticipantImpl &participant, bool create) {
    participant.assert_not_closed();
    DDS_Subscriber *builtin = create ? DDS_DomainParticipant_get_builtin_subscriber(participant.native_participant())
                                     : DDS_DomainParticipant_get_builtin_subscriberI(
                                           participant.native_participant(), nullptr, nullptr, DDS_BOOLEAN_FALSE, 62);
    if (builtin == nullptr) {
        if (create) zuv::core::detail::throw_get_entity_ex("builtin subscriber");
        return Subscriber(dds::core::null);
    }
    std::shared_ptr<zuv::sub::SubscriberImpl> found = zuv::sub::subscriber_from_native(builtin, create);
    return found ? Subscriber(found) : Subscriber(dds::core::null);
}

void ignore(dds::domain::DomainParticipant &participant, const zuv::core::InstanceHandle &handle) {
    participant->assert_not_closed();
    checkSubscriberLookupCall(
        DDS_DomainParticipant_ignore_subscription(participant->native_participant(), &handle.native()),
        "ignore subscription");
}

}  // namespace dds::sub

namespace zuv::sub {

namespace {

// The kind of the participant's user-visible built-in subscriber.
constexpr DDS_Long BUILTIN_SUBSCRIBER_KIND = 62;

void checkSubscriberCall(DDS_ReturnCode_t code, const char *phrase) {
    if (code != DDS_RETCODE_OK && code != DDS_RETCODE_NO_DATA) zuv::core::detail::throw_return_code_ex(code, phrase);
}

using SubscriberListenerHolder = zuv::core::detail::SharedPtrListenerHolder<dds::sub::SubscriberListener>;

// Drops the bits that have no forwarder in the listener record, so the C layer is not asked to
// report a status nobody would handle.
DDS_StatusMask subscriberMask(const dds::core::status::StatusMask &mask) {
    return dds::core::status::StatusMask(mask & detail::forwarded_reader_statuses()).native();
}

std::pair<DDS_Subscriber *, bool> createNativeSubscriber(const dds::domain::DomainParticipant &participant,
                                                         const dds::sub::qos::SubscriberQos *qos,
                                                         dds::sub::SubscriberListener *listener,
                                                         const dds::core::status::StatusMask &mask) {
    participant->assert_not_closed();
    // Filled by the C call, which creates the subscriber disabled and reports here whether it
    // should be enabled. The answer travels in the returned pair to the Entity constructor, so
    // that enabling can wait until the C++ object exists.
    DDS_Boolean enable = DDS_BOOLEAN_FALSE;
    const DDS_SubscriberListener record = detail::create_native_listener(listener);
    // Without a listener both the record and the mask are left out. Passing the record anyway
    // would install forwarders that have no listener to call.
    DDS_Subscriber *subscriber = DDS_DomainParticipant_create_subscriber_disabledI(
        participant->native_participant(), &enable,
        qos != nullptr ? &qos->delegate().native() : &DDS_SUBSCRIBER_QOS_DEFAULT,
        listener != nullptr ? &record : nullptr, listener != nullptr ? subscriberMask(mask) : 0);
    if (subscriber == nullptr) zuv::core::detail::throw_create_entity_ex("Subscriber");
    return std::make_pair(subscriber, enable == DDS_BOOLEAN_TRUE);
}

// Goes from the C subscriber to its participant, so both ways of building a SubscriberImpl get
// participant_ from the same source. The true allows a C++ participant to be made if there is none
// yet.
dds::domain::DomainParticipant participantOf(DDS_Subscriber *subscriber) {
    return zuv::core::detail::create_from_native_entity<dds::domain::DomainParticipant,
                                                        zuv::domain::DomainParticipantImpl>(
        DDS_Subscriber_get_participant(subscriber), true);
}

}  // namespace

// Delegates so that the C subscriber is created once, and its pointer and enable flag can then be
// used for both the base class and participant_.
SubscriberImpl::SubscriberImpl(const dds::domain::DomainParticipant &participant,
                               const dds::sub::qos::SubscriberQos *qos, Listener *listener,
                               const dds::core::status::StatusMask &mask)
    : SubscriberImpl(createNativeSubscriber(participant, qos, listener, mask), listener) {}

SubscriberImpl::SubscriberImpl(const std::pair<DDS_Subscriber *, bool> &created, Listener *listener)
    : Entity(std::make_pair(DDS_Subscriber_as_entity(created.first), created.second),
             std::make_shared<SubscriberListenerHolder>()),
      participant_(participantOf(created.first)) {
    // A listener given as a raw pointer has no shared owner in the holder, so the subscriber is
    // retained while that listener is set.
    if (listener != nullptr) retain_for_listener();
}

// For a C subscriber that exists already: no enable flag is passed on and nothing is retained.
// subscriber_from_native() has to mark the object as created from native afterwards, since
// close_impl() relies on that mark.
SubscriberImpl::SubscriberImpl(DDS_Subscriber *native)
    : Entity(DDS_Subscriber_as_entity(native), std::make_shared<SubscriberListenerHolder>()),
      participant_(participantOf(native)) {}

// Passes false, so close_impl() leaves out the deletion of contained C entities and keeps a C
// subscriber that this object only wraps. The wrapper call stops exceptions, which must not leave
// a destructor.
SubscriberImpl::~SubscriberImpl() {
    zuv::core::detail::call_without_throwing("~SubscriberImpl()", [this] { close_impl(false); });
}

// Gives null once the subscriber is closed. is_builtin() depends on this, and the other methods
// check for an open subscriber before they pass the pointer on.
DDS_Subscriber *SubscriberImpl::native_subscriber() const {
    return closed() ? nullptr : reinterpret_cast<DDS_Subscriber *>(native_entity());
}

// The raw setter passes retain as true or false depending on the caller. The legality check comes
// first, before either branch can change anything.
void SubscriberImpl::listener_impl(Listener *listener, const dds::core::status::StatusMask &mask, bool retain) {
    assert_legal_listener_setter_call(retain);
    if (listener == nullptr) {
        (void)DDS_Subscriber_set_listener(native_subscriber(), nullptr, 0);
        if (retain) unretain_for_listener();
        return;
    }
    const DDS_SubscriberListener record = detail::create_native_listener(listener);
    assert_not_closed();
    checkSubscriberCall(DDS_Subscriber_set_listener(native_subscriber(), &record, subscriberMask(mask)),
                        "failed to set listener");
    // Done only after the C call has succeeded, so a failed set does not leave an extra reference
    // on the subscriber.
    if (retain) retain_for_listener();
}

SubscriberImpl::Listener *SubscriberImpl::listener_impl() const {
    assert_not_closed();
    // The pointer lies in the nested reader record, where create_native_listener() put it. It was
    // stored as this same listener type, so the cast back from void is exact.
    return static_cast<Listener *>(
        DDS_Subscriber_get_listener(native_subscriber()).as_datareaderlistener.listener_data);
}

void SubscriberImpl::set_listener(std::shared_ptr<Listener> listener, const dds::core::status::StatusMask &mask) {
    assert_not_closed();
    // The new listener is installed in C before the holder is changed. Until then the holder still
    // owns the previous one, so the C layer does not point to a listener that is already
    // destroyed. The false is passed because ownership lies with the holder and not with a
    // retained subscriber.
    listener_impl(listener.get(), mask, false);
    // Gives up the reference that an earlier raw listener may have taken; from here on the
    // holder's shared pointer keeps the listener alive.
    unretain_for_listener();
    static_cast<SubscriberListenerHolder &>(*listener_holder()).listener(std::move(listener));
}

// Reads the holder and not the C record, so it returns what set_listener() stored; a listener set
// as a raw pointer is not put there by listener_impl().
std::shared_ptr<SubscriberImpl::Listener> SubscriberImpl::get_listener() const {
    assert_not_closed();
    return static_cast<SubscriberListenerHolder &>(*listener_holder()).listener();
}

dds::sub::qos::SubscriberQos SubscriberImpl::qos() const {
    assert_not_closed();
    // The C call writes straight into the native structure inside this value, so no separate
    // conversion is needed.
    dds::sub::qos::SubscriberQos value;
    checkSubscriberCall(DDS_Subscriber_get_qos(native_subscriber(), &value.delegate().native()), "get Subscriber qos");
    return value;
}

void SubscriberImpl::qos(const dds::sub::qos::SubscriberQos &qos) {
    assert_not_closed();
    checkSubscriberCall(DDS_Subscriber_set_qos(native_subscriber(), &qos.delegate().native()), "set Subscriber qos");
}

dds::sub::qos::DataReaderQos SubscriberImpl::default_datareader_qos() const {
    assert_not_closed();
    dds::sub::qos::DataReaderQos value;
    checkSubscriberCall(DDS_Subscriber_get_default_datareader_qos(native_subscriber(), &value.delegate().native()),
                        "get default reader qos");
    return value;
}

void SubscriberImpl::default_datareader_qos(const dds::sub::qos::DataReaderQos &qos) {
    assert_not_closed();
    checkSubscriberCall(DDS_Subscriber_set_default_datareader_qos(native_subscriber(), &qos.delegate().native()),
                        "set default reader qos");
}

// Only passes the request to C; listener calls that result from it arrive through the forwarders.
void SubscriberImpl::notify_datareaders() {
    assert_not_closed();
    checkSubscriberCall(DDS_Subscriber_notify_datareaders(native_subscriber()), "notify data readers");
}

// Compares C pointers: the subscriber is built-in if it is the very one its participant holds
// under that kind. A closed subscriber answers false, because its native pointer is null.
bool SubscriberImpl::is_builtin() const {
    DDS_Subscriber *subscriber = native_subscriber();
    // Asked without creating it: closing never makes built-in entities.
    return subscriber != nullptr &&
           DDS_DomainParticipant_get_builtin_subscriberI(DDS_Subscriber_get_participant(subscriber), nullptr, nullptr,
                                                         DDS_BOOLEAN_FALSE, BUILTIN_SUBSCRIBER_KIND) == subscriber;
}

// Closes the C++ readers only. A C reader without a C++ object is passed over here and left to the
// deletion of contained entities, where the caller does that.
unsigned SubscriberImpl::close_readers() {
    DDS_DataReaderSeq readers = DDS_SEQUENCE_INITIALIZER;
    struct SequenceGuard {
        DDS_DataReaderSeq *seq;
        ~SequenceGuard() { DDS_DataReaderSeq_finalize(seq); }
    } guard{&readers};
    checkSubscriberCall(DDS_Subscriber_get_all_datareaders(native_subscriber(), &readers), "get native datareaders");
    const DDS_Long count = DDS_DataReaderSeq_get_length(&readers);
    // The length is read again on each pass as well as compared with count, so the index stays
    // inside the sequence even if it becomes shorter while readers are being closed.
    for (DDS_Long i = 0; i < count && i < DDS_DataReaderSeq_get_length(&readers); ++i) {
        std::shared_ptr<UntypedDataReader> reader =
            reader_from_native(*DDS_DataReaderSeq_get_reference(&readers, i), false);
        if (reader) reader->close();
    }
    // This is the length of the sequence, not the number of readers closed: with three C readers,
    // of which two have C++ objects, it returns 3.
    return static_cast<unsigned>(DDS_DataReaderSeq_get_length(&readers));
}

// The C++ readers go first, while their C readers still exist; the C call then removes whatever is
// left. For the built-in subscriber that second step is left out.
void SubscriberImpl::close_contained_entities() {
    assert_not_closed();
    close_readers();
    if (!is_builtin()) {
        checkSubscriberCall(DDS_Subscriber_delete_contained_entities(native_subscriber()),
                            "Subscriber::close(): failed to delete C contained entities");
    }
}

// explicit_close separates a requested close from the destructor. Contained C entities are deleted
// only for a requested close of a subscriber that is not built-in.
void SubscriberImpl::close_impl(bool explicit_close) {
    if (closed()) return;
    // The pointer and the built-in answer are taken once, at the start, while the subscriber is
    // open, and are used in the steps that follow.
    DDS_Subscriber *subscriber = native_subscriber();
    const bool builtin = is_builtin();
    close_readers();
    if (explicit_close && !builtin) {
        checkSubscriberCall(DDS_Subscriber_delete_contained_entities(subscriber),
                            "Subscriber::close(): failed to delete C contained entities");
    }
    // The link from the C subscriber to this object is cut before the C subscriber is deleted, so
    // that a lookup during the deletion does not find an object that is closing. The old value is
    // kept for the failure path.
    void *const selfReference = reserved_data();
    reserved_data(nullptr);
    // A subscriber created through this class is deleted on either kind of close. One that was
    // only wrapped is deleted on a requested close but kept when its C++ object is destroyed, and
    // a wrapped built-in one is kept in both cases.
    if (!created_from_native() || (explicit_close && !builtin)) {
        const DDS_ReturnCode_t code =
            DDS_DomainParticipant_delete_subscriber(DDS_Subscriber_get_participant(subscriber), subscriber);
        // Stricter than checkSubscriberCall: here DDS_RETCODE_NO_DATA counts as a failure too.
        if (code != DDS_RETCODE_OK) {
            // Still open: found again from its C subscriber.
            reserved_data(selfReference);
            zuv::core::detail::throw_return_code_ex(code, "Failed to close Subscriber");
        }
    }
    // Comes after the deletion because the C subscriber needs its participant until then. On the
    // failure path above this line is not reached, so participant_ stays set.
    participant_ = dds::core::null;
    Entity::close();
}

// Returns the existing C++ object whatever create says, so one C subscriber does not get a second
// object while the first can be found. With create false, or a null native, nothing new is made
// and the result may be null.
std::shared_ptr<SubscriberImpl> subscriber_from_native(DDS_Subscriber *native, bool create) {
    std::shared_ptr<SubscriberImpl> found =
        zuv::core::detail::get_ptr_from_native_entity<SubscriberImpl, DDS_Subscriber>::do_it(native);
    if (found || !create || native == nullptr) return found;
    std::shared_ptr<SubscriberImpl> created(new SubscriberImpl(native));
    // Must be set before the object is handed out: without this mark, dropping the last reference
    // would make close_impl() delete a C subscriber that was not created here.
    created->created_from_native(true);
    created->remember_reference(created);
    return created;
}

dds::sub::Subscriber find_subscriber(const dds::domain::DomainParticipant &participant, const std::string &name) {
    participant->assert_not_closed();
    DDS_Subscriber *found =
        DDS_DomainParticipant_lookup_subscriber_by_name(participant->native_participant(), name.c_str());
    // A name that is not found is an ordinary answer and gives a nil Subscriber, whereas
    // implicit_subscriber() below treats null as an error.
    if (found == nullptr) return dds::sub::Subscriber(dds::core::null);
    return dds::sub::Subscriber(subscriber_from_native(found, true));
}

dds::sub::Subscriber implicit_subscriber(const dds::domain::DomainParticipant &participant) {
    participant->assert_not_closed();
    DDS_Subscriber *implicit = DDS_DomainParticipant_get_implicit_subscriber(participant->native_participant());
    if (implicit == nullptr) zuv::core::detail::throw_get_entity_ex("implicit subscriber");
    return dds::sub::Subscriber(subscriber_from_native(implicit, true));
}

// Closes the C++ subscribers of a participant. C subscribers without a C++ object are skipped, and
// an exception from one close() ends the walk, leaving the later ones open.
void close_subscribers(DDS_DomainParticipant *participant) {
    DDS_SubscriberSeq subscribers = DDS_SEQUENCE_INITIALIZER;
    struct SequenceGuard {
        DDS_SubscriberSeq *seq;
        ~SequenceGuard() { DDS_SubscriberSeq_finalize(seq); }
    } guard{&subscribers};
    checkSubscriberCall(DDS_DomainParticipant_get_subscribers(participant, &subscribers), "get native subscribers");
    const DDS_Long count = DDS_SubscriberSeq_get_length(&subscribers);
    // Bounded by both the first count and the current length, for the same reason as the loop in
    // close_readers().
    for (DDS_Long i = 0; i < count && i < DDS_SubscriberSeq_get_length(&subscribers); ++i) {
        std::shared_ptr<SubscriberImpl> subscriber =
            subscriber_from_native(*DDS_SubscriberSeq_get_reference(&subscribers, i), false);
        if (subscriber) subscriber->close();
    }
    // The built-in subscriber is not among them; asked without creating it.
    std::shared_ptr<SubscriberImpl> builtin =
        subscriber_from_native(DDS_DomainParticipant_get_builtin_subscriberI(
                                   participant, nullptr, nullptr, DDS_BOOLEAN_FALSE, BUILTIN_SUBSCRIBER_KIND),
                               false);
    if (builtin) builtin->close();
}

}  // namespace zuv::sub
