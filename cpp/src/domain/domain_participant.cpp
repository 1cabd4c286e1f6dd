// The domain participant: creation (disabled, referenced, then enabled),
// lookups of existing C participants, the listener record, the QoS
// accessors, closing and the factory's QoS and finalization.
#include "zuv/domain/domain_participant_impl.hpp"

#include <utility>

#include "dds/core/exception.hpp"
#include "dds/domain/domain_participant.hpp"
#include "dds/pub/publisher.hpp"
#include "zuv/pub/data_writer_listener_record.hpp"
#include "zuv/sub/subscriber_impl.hpp"
#include "dds/topic/any_topic.hpp"
#include "dds_c/dds_c_cxx_support.h"
#include "dds_c/dds_c_domain_factory_qos.h"
#include "dds_c/dds_c_domain_profiles.h"
#include "dds_c/dds_c_virtual_subscription.h"
#include "zuv/core/default_qos_provider.hpp"
#include "zuv/core/detail/exception_helpers.hpp"
#include "zuv/domain/domain_participant_config_params.hpp"
#include "zuv/domain/factory_plugin_support.hpp"
#include "zuv/pub/flow_controller.hpp"

namespace dds::domain {

// Connects the C++ participant to its C counterpart. Creation makes a disabled C participant with
// a listener record whose callbacks lead back to the C++ listener, and passes it to the entity
// base together with the auto-enable flag. Operations then check that the object is open, call C
// and turn failing codes into exceptions. Closing takes contained entities down first, then
// detaches the object, and deletes the C participant only if this object created it. Factory-wide
// settings are reached through static functions, some of them under the default QoS provider's
// mutex.
DomainParticipantListener::~DomainParticipantListener() = default;

NoOpDomainParticipantListener::~NoOpDomainParticipantListener() = default;

DomainParticipant find(int32_t domain_id) {
    DDS_DomainParticipant *found =
        DDS_DomainParticipantFactory_lookup_participant(DDS_DomainParticipantFactory_get_instance(), domain_id);
    return zuv::core::detail::create_from_native_entity<DomainParticipant, zuv::domain::DomainParticipantImpl>(found,
                                                                                                               true);
}

}  // namespace dds::domain

namespace zuv::domain {

// These strings are copies made during static initialization, so static initializers in other
// source files must not count on them being filled.
const std::string DomainParticipantConfigParams::ENTITY_NAME_USE_XML_CONFIG = DDS_ENTITY_NAME_USE_XML_CONFIG;
const std::string DomainParticipantConfigParams::QOS_ELEMENT_NAME_USE_XML_CONFIG = DDS_QOS_ELEMENT_NAME_USE_XML_CONFIG;
const int DomainParticipantConfigParams::DOMAIN_ID_USE_XML_CONFIG = DDS_DOMAIN_ID_USE_XML_CONFIG;

// Starts as false and is set back to false by finalize_participant_factory once the C factory has
// been finalized.
bool FactoryPluginSupport::is_set = false;

std::mutex &FactoryPluginSupport::mutex() {
    // A function-local static is built on the first call, so the mutex can be used even while
    // other static objects are still being initialized.
    static std::mutex g_mutex;
    return g_mutex;
}

dds::domain::DomainParticipant find_participant_by_name(const std::string &participant_name) {
    // The search is by name across the factory, where find above searches by domain id; both pass
    // the C pointer to the same wrapper function.
    DDS_DomainParticipant *found = DDS_DomainParticipantFactory_lookup_participant_by_name(
        DDS_DomainParticipantFactory_get_instance(), participant_name.c_str());
    return zuv::core::detail::create_from_native_entity<dds::domain::DomainParticipant, DomainParticipantImpl>(found,
                                                                                                               true);
}

namespace {

// OK and NO_DATA are success; anything else throws with the phrase.
void checkParticipantCall(DDS_ReturnCode_t code, const char *phrase) {
    if (code != DDS_RETCODE_OK && code != DDS_RETCODE_NO_DATA) zuv::core::detail::throw_return_code_ex(code, phrase);
}

DDS_DomainParticipantFactory *participantFactory() {
    DDS_DomainParticipantFactory *factory = DDS_DomainParticipantFactory_get_instance();
    // Creation, deletion and the factory-wide setters use this helper, so a factory that cannot be
    // obtained gives an exception there instead of a null argument to C.
    if (factory == nullptr) zuv::core::detail::throw_create_entity_ex("DomainParticipantFactory");
    return factory;
}

}  // namespace

// ---- Creation and lookup ----------------------------------------------------------------

namespace detail {

// The union of the statuses that have a forwarding function in the listener record. Both places
// that install a listener intersect the requested mask with it, so a bit outside this set never
// reaches C from them.
dds::core::status::StatusMask forwarded_statuses() {
    return dds::core::status::StatusMask::invalid_local_identity_advance_notice() |
           dds::core::status::StatusMask::inconsistent_topic() | zuv::pub::detail::forwarded_writer_statuses() |
           zuv::sub::detail::forwarded_reader_statuses();
}

DDS_DomainParticipantListener create_native_listener(dds::domain::DomainParticipantListener *listener) {
    DDS_DomainParticipantListener record = DDS_DomainParticipantListener_INITIALIZER;
    // The pointer is stored as a DomainParticipantListener and must be cast back from void to
    // exactly that type, as the forwarders and the listener getter do. Another base of the same
    // object may lie at another address.
    record.as_topiclistener.listener_data = listener;
    record.as_topiclistener.on_inconsistent_topic = DomainParticipantListenerForwarder::inconsistent_topic_forward;
    // With no listener, the publisher and subscriber parts keep their values from the initializer.
    if (listener != nullptr) {
        record.as_publisherlistener = zuv::pub::detail::create_native_listener(listener);
        record.as_subscriberlistener = zuv::sub::detail::create_native_listener(listener);
    }
    record.on_invalid_local_identity_status_advance_notice =
        DomainParticipantListenerForwarder::invalid_local_identity_status_advance_notice_forward;
    return record;
}

std::pair<DDS_DomainParticipant *, bool> create_disabled_participant(int32_t domain_id,
                                                                     const dds::domain::qos::DomainParticipantQos *qos,
                                                                     dds::domain::DomainParticipantListener *listener,
                                                                     const dds::core::status::StatusMask &mask) {
    DDS_DomainParticipantFactory *factory = participantFactory();
    const DDS_DomainParticipantListener record = create_native_listener(listener);
    // Without a listener no record is installed, whatever the mask.
    const DDS_StatusMask nativeMask =
        listener != nullptr ? dds::core::status::StatusMask(mask & forwarded_statuses()).native() : 0;
    // The creation call receives the address of this flag. Its final value goes back as the second
    // half of the pair and on to the entity base, because the participant itself is created
    // disabled.
    DDS_Boolean autoenable = DDS_BOOLEAN_FALSE;
    DDS_DomainParticipant *participant = DDS_DomainParticipantFactory_create_participant_disabledI(
        factory, &autoenable, domain_id, qos != nullptr ? &qos->delegate().native() : &DDS_PARTICIPANT_QOS_DEFAULT,
        listener != nullptr ? &record : nullptr, nativeMask, nullptr, nullptr, nullptr, nullptr, DDS_BOOLEAN_TRUE,
        DDS_BOOLEAN_TRUE);
    if (participant == nullptr) zuv::core::detail::throw_create_entity_ex("DomainParticipant");
    return std::make_pair(participant, autoenable != 0);
}

std::pair<DDS_EntityImpl *, bool> create_native_participant(int32_t domain_id,
                                                            const dds::domain::qos::DomainParticipantQos *qos,
                                                            dds::domain::DomainParticipantListener *listener,
                                                            const dds::core::status::StatusMask &mask) {
    // Same creation as above, with the result seen as a general entity; the flag is passed on
    // unchanged.
    const std::pair<DDS_DomainParticipant *, bool> created =
        create_disabled_participant(domain_id, qos, listener, mask);
    return std::make_pair(DDS_DomainParticipant_as_entity(created.first), created.second);
}

void DomainParticipantListenerForwarder::inconsistent_topic_forward(void *listener_data, DDS_Topic *topic,
                                                                    const DDS_InconsistentTopicStatus *status) {
    // C code calls this function, and a C++ exception must not pass through C frames, so each one
    // ends in a handler here.
    try {
        auto *listener = static_cast<dds::domain::DomainParticipantListener *>(listener_data);
        // A C topic of another type than DynamicData throws here: logged,
        // and the listener is not called.
        dds::topic::AnyTopic found(zuv::topic::any_topic_from_native(topic, true));
        // Without a listener, a topic object or a status there is nothing to deliver, and the
        // notice is dropped quietly.
        if (listener == nullptr || found.is_nil() || status == nullptr) return;
        // The listener gets a C++ value built from the C status and not the C record itself.
        const dds::core::status::InconsistentTopicStatus value(*status);
        static_cast<dds::topic::AnyTopicListener *>(listener)->on_inconsistent_topic(found, value);
    } catch (const std::exception &e) {
        zuv::core::detail::log_callback_exception("inconsistent_topic_forward", e.what(), __FILE__, __LINE__);
    } catch (...) {}
}

void DomainParticipantListenerForwarder::invalid_local_identity_status_advance_notice_forward(
    void *listener_data, DDS_DomainParticipant *participant,
    const DDS_InvalidLocalIdentityAdvanceNoticeStatus *status) {
    try {
        auto *listener = static_cast<dds::domain::DomainParticipantListener *>(listener_data);
        // The lookup starts from the C participant in the callback. close() detaches the object
        // before it deletes that participant, so a late notice finds a nil reference and is
        // dropped below.
        dds::domain::DomainParticipant found =
            zuv::core::detail::get_from_native_entity<dds::domain::DomainParticipant, DomainParticipantImpl>(
                participant);
        if (listener == nullptr || found.is_nil() || status == nullptr) return;
        zuv::core::status::InvalidLocalIdentityAdvanceNoticeStatus value;
        // The target record is initialized before the copy, because the copy writes into an
        // existing record.
        DDS_InvalidLocalIdentityAdvanceNoticeStatus_initialize(&value.native());
        DDS_InvalidLocalIdentityAdvanceNoticeStatus_copy(&value.native(), status);
        try {
            // The value's record is finalized as soon as this call ends, so a listener must copy
            // what it wants to keep.
            listener->on_invalid_local_identity_advance_notice(found, value);
        } catch (...) {
            // Finalizes on the failing path too, then rethrows so that the outer handlers can log
            // the error.
            DDS_InvalidLocalIdentityAdvanceNoticeStatus_finalize(&value.native());
            throw;
        }
        DDS_InvalidLocalIdentityAdvanceNoticeStatus_finalize(&value.native());
    } catch (const std::exception &e) {
        zuv::core::detail::log_callback_exception("invalid_local_identity_status_advance_notice_forward", e.what(),
                                                  __FILE__, __LINE__);
    } catch (...) {
        zuv::core::detail::log_callback_exception("invalid_local_identity_status_advance_notice_forward",
                                                  "non-exception was thrown", __FILE__, __LINE__);
    }
}

}  // namespace detail

// The C participant has to exist before the entity base can be built, so it is created in the
// argument of the delegating call. The work then continues in the constructor that takes the
// created pair.
DomainParticipantImpl::DomainParticipantImpl(int32_t domain_id, const dds::domain::qos::DomainParticipantQos &qos,
                                             Listener *listener, const dds::core::status::StatusMask &mask)
    : DomainParticipantImpl(detail::create_disabled_participant(domain_id, &qos, listener, mask), listener) {}

// The base receives the general entity and the auto-enable flag, while participant_ keeps the same
// pointer with its own type for the participant calls. The listener is already installed in C at
// this point; only the retention remains to be done.
DomainParticipantImpl::DomainParticipantImpl(const std::pair<DDS_DomainParticipant *, bool> &created,
                                             Listener *listener)
    : Entity(std::make_pair(DDS_DomainParticipant_as_entity(created.first), created.second),
             std::make_shared<ListenerHolder>()),
      participant_(created.first) {
    if (listener != nullptr) retain_for_listener();
}

// Wraps a C participant that exists already. There is no auto-enable flag to pass on and no
// listener to retain.
DomainParticipantImpl::DomainParticipantImpl(DDS_DomainParticipant *native)
    : Entity(DDS_DomainParticipant_as_entity(native), std::make_shared<ListenerHolder>()), participant_(native) {}

DomainParticipantImpl::~DomainParticipantImpl() {
    // A destructor must not throw, while close() may, so the call is wrapped. It also comes before
    // the type supports are dropped, which keeps them alive while the contained entities and the
    // participant are being deleted.
    zuv::core::detail::call_without_throwing("~DomainParticipantImpl()", [this] { close(); });
    // Last registered first.
    while (!type_supports_.empty()) type_supports_.pop_back();
}

// ---- Participant operations ----------------------------------------------------------------

dds::domain::qos::DomainParticipantQos DomainParticipantImpl::qos() const {
    // Tested before participant_ is used: after close() an owned C participant has been deleted
    // and the pointer must not reach C any more.
    assert_not_closed();
    dds::domain::qos::DomainParticipantQos value;
    checkParticipantCall(DDS_DomainParticipant_get_qos(participant_, &value.delegate().native()),
                         "get DomainParticipant qos");
    return value;
}

void DomainParticipantImpl::qos(const dds::domain::qos::DomainParticipantQos &qos) {
    assert_not_closed();
    // The record is lent to C from the caller's object. A refused change surfaces as an exception
    // from the check, not as a return value.
    checkParticipantCall(DDS_DomainParticipant_set_qos(participant_, &qos.delegate().native()),
                         "set DomainParticipant qos");
}

void DomainParticipantImpl::property(const std::string &name, const std::string &value, bool propagate) {
    assert_not_closed();
    // Both texts are passed as null-terminated strings, so C sees a name or value only up to its
    // first null character.
    checkParticipantCall(DDS_DomainParticipant_set_property(participant_, name.c_str(), value.c_str(),
                                                            propagate ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE),
                         "set DomainParticipant property");
}

int32_t DomainParticipantImpl::domain_id() const {
    assert_not_closed();
    return DDS_DomainParticipant_get_domain_id(participant_);
}

void DomainParticipantImpl::assert_liveliness() {
    assert_not_closed();
    checkParticipantCall(DDS_DomainParticipant_assert_liveliness(participant_), "assert liveliness");
}

bool DomainParticipantImpl::contains_entity(const zuv::core::InstanceHandle &handle) {
    assert_not_closed();
    return DDS_DomainParticipant_contains_entity(participant_, &handle.native()) != 0;
}

dds::core::Time DomainParticipantImpl::current_time() const {
    assert_not_closed();
    // Starts from zero, so the result is defined even if the call reports NO_DATA, which the check
    // accepts, and writes nothing.
    DDS_Time_t now = {0, 0};
    checkParticipantCall(DDS_DomainParticipant_get_current_time(participant_, &now), "get current time");
    return dds::core::Time(now.sec, now.nanosec);
}

// Installs or removes a listener. With retain set, the object also keeps the retention in step
// with the listener; set_listener passes false because it handles ownership itself through the
// holder.
void DomainParticipantImpl::listener_impl(Listener *listener, const dds::core::status::StatusMask &mask, bool retain) {
    assert_legal_listener_setter_call(retain);
    if (listener == nullptr) {
        (void)DDS_DomainParticipant_set_listener(participant_, nullptr, 0);
        // The retention is dropped only after the listener has been removed from C.
        if (retain) unretain_for_listener();
        return;
    }
    const DDS_DomainParticipantListener record = detail::create_native_listener(listener);
    // The check throws if C refuses the listener, so the retention below happens only for one that
    // was installed.
    checkParticipantCall(
        DDS_DomainParticipant_set_listener(participant_, &record,
                                           dds::core::status::StatusMask(mask & detail::forwarded_statuses()).native()),
        "failed to set listener");
    if (retain) retain_for_listener();
}

DomainParticipantImpl::Listener *DomainParticipantImpl::listener_impl() const {
    assert_not_closed();
    const DDS_DomainParticipantListener record = DDS_DomainParticipant_get_listener(participant_);
    // Reads the pointer back from the record held by C, where create_native_listener stored it, so
    // it returns a listener installed by either route. The cast matches the type used when
    // storing.
    return static_cast<Listener *>(record.as_topiclistener.listener_data);
}

void DomainParticipantImpl::set_listener(std::shared_ptr<Listener> listener,
                                         const dds::core::status::StatusMask &mask) {
    assert_not_closed();
    // Installed first: a refused listener leaves the one held before.
    listener_impl(listener.get(), mask, false);
    // Ends a retention left by a listener that was given as a plain pointer; from here on the
    // holder keeps the listener alive.
    unretain_for_listener();
    // Replaced last, so the previous shared listener stays held until C has stopped using it. The
    // argument is moved only now because its raw pointer was needed above.
    holder().listener(std::move(listener));
}

std::shared_ptr<DomainParticipantImpl::Listener> DomainParticipantImpl::get_listener() const {
    assert_not_closed();
    // Returns the listener that set_listener put in the holder. The constructors and listener_impl
    // do not fill the holder, so a listener given to them as a plain pointer does not appear here.
    return holder().listener();
}

// Writes a getter and a setter overload for one default QoS. WHAT must be a string literal, since
// it is joined with its neighbours at compile time to form the error phrase. GET and SET have to
// take the native record of TYPE.
#define ZUV_PARTICIPANT_DEFAULT_QOS(NAME, TYPE, GET, SET, WHAT)                                          \
    TYPE DomainParticipantImpl::NAME() const {                                                           \
        assert_not_closed();                                                                             \
        TYPE value;                                                                                      \
        checkParticipantCall(GET(participant_, &value.delegate().native()), "get default " WHAT " qos"); \
        return value;                                                                                    \
    }                                                                                                    \
    void DomainParticipantImpl::NAME(const TYPE &qos) {                                                  \
        assert_not_closed();                                                                             \
        checkParticipantCall(SET(participant_, &qos.delegate().native()), "set default " WHAT " qos");   \
    }

// This use defines both default_publisher_qos overloads, and a failing read carries the phrase
// "get default publisher qos".
ZUV_PARTICIPANT_DEFAULT_QOS(default_publisher_qos, dds::pub::qos::PublisherQos,
                            DDS_DomainParticipant_get_default_publisher_qos,
                            DDS_DomainParticipant_set_default_publisher_qos, "publisher")
ZUV_PARTICIPANT_DEFAULT_QOS(default_subscriber_qos, dds::sub::qos::SubscriberQos,
                            DDS_DomainParticipant_get_default_subscriber_qos,
                            DDS_DomainParticipant_set_default_subscriber_qos, "subscriber")
ZUV_PARTICIPANT_DEFAULT_QOS(default_topic_qos, dds::topic::qos::TopicQos, DDS_DomainParticipant_get_default_topic_qos,
                            DDS_DomainParticipant_set_default_topic_qos, "topic")
ZUV_PARTICIPANT_DEFAULT_QOS(default_datareader_qos, dds::sub::qos::DataReaderQos,
                            DDS_DomainParticipant_get_default_datareader_qos,
                            DDS_DomainParticipant_set_default_datareader_qos, "datareader")
ZUV_PARTICIPANT_DEFAULT_QOS(default_datawriter_qos, dds::pub::qos::DataWriterQos,
                            DDS_DomainParticipant_get_default_datawriter_qos,
                            DDS_DomainParticipant_set_default_datawriter_qos, "datawriter")

#undef ZUV_PARTICIPANT_DEFAULT_QOS

void DomainParticipantImpl::add_peer(const std::string &peer) {
    assert_not_closed();
    checkParticipantCall(DDS_DomainParticipant_add_peer(participant_, peer.c_str()), "add peer");
}

void DomainParticipantImpl::remove_peer(const std::string &peer) {
    assert_not_closed();
    checkParticipantCall(DDS_DomainParticipant_remove_peer(participant_, peer.c_str()), "remove peer");
}

void DomainParticipantImpl::resume_endpoint_discovery(const zuv::core::InstanceHandle &remote_participant) {
    assert_not_closed();
    checkParticipantCall(DDS_DomainParticipant_resume_endpoint_discovery(participant_, &remote_participant.native()),
                         "resume endpoint discovery");
}

zuv::core::status::DomainParticipantProtocolStatus DomainParticipantImpl::participant_protocol_status() {
    assert_not_closed();
    zuv::core::status::DomainParticipantProtocolStatus status;
    // The status holds a C record that must be initialized before C writes into it.
    DDS_DomainParticipantProtocolStatus_initialize(&status.native());
    const DDS_ReturnCode_t code = DDS_DomainParticipant_get_participant_protocol_status(participant_, &status.native());
    if (code != DDS_RETCODE_OK && code != DDS_RETCODE_NO_DATA) {
        // On failure the record is finalized before the throw, as the value is not returned. The
        // codes are tested by hand here, since checkParticipantCall would throw without that step.
        DDS_DomainParticipantProtocolStatus_finalize(&status.native());
        zuv::core::detail::throw_return_code_ex(code, "get participant protocol status");
    }
    return status;
}

dds::core::Duration DomainParticipantImpl::dns_tracker_polling_period() const {
    assert_not_closed();
    // The C type is filled first and then turned into a Duration, so both fields need a defined
    // start value.
    DDS_Duration_t period = {0, 0};
    checkParticipantCall(DDS_DomainParticipant_get_dns_tracker_polling_period(participant_, &period),
                         "get_dns_tracker_polling_period");
    return dds::core::Duration(period.sec, period.nanosec);
}

void DomainParticipantImpl::dns_tracker_polling_period(const dds::core::Duration &period) {
    assert_not_closed();
    const DDS_Duration_t native = {period.sec(), period.nanosec()};
    checkParticipantCall(DDS_DomainParticipant_set_dns_tracker_polling_period(participant_, &native),
                         "set_dns_tracker_polling_period");
}

void DomainParticipantImpl::register_durable_subscription(const zuv::core::EndpointGroup &group,
                                                          const std::string &topic_name) {
    assert_not_closed();
    checkParticipantCall(
        DDS_DomainParticipant_register_durable_subscription(participant_, &group.native(), topic_name.c_str()),
        "register durable subscription");
}

void DomainParticipantImpl::delete_durable_subscription(const zuv::core::EndpointGroup &group) {
    assert_not_closed();
    checkParticipantCall(DDS_DomainParticipant_delete_durable_subscription(participant_, &group.native()),
                         "delete durable subscription");
}

void DomainParticipantImpl::push_dynamic_data_plugin(std::shared_ptr<DDS_DynamicDataTypeSupport> type_support) {
    // Shares ownership of the type support until the destructor, which drops the entries from the
    // back after closing. The list is not changed by close() itself, so an explicitly closed
    // participant still holds them.
    type_supports_.push_back(std::move(type_support));
}

// ---- Closing ----------------------------------------------------------------------------

void DomainParticipantImpl::close_contained_entities() {
    // A closed participant is refused here. close() calls this function while the object still
    // counts as open.
    assert_not_closed();
    // The C++ objects first, each deleting its own C entity (and detaching
    // from it, so that no callback finds it); the C call then deletes what
    // has no C++ object.
    zuv::sub::close_subscribers(participant_);
    // Publishers and subscribers go before the topics, because DDS refuses to delete a topic that
    // a reader or writer still uses.
    zuv::pub::close_publishers(participant_);
    // A content-filtered topic is built on a plain topic, so it has to be closed before the topics
    // below.
    zuv::topic::close_content_filtered_topics(participant_);
    zuv::topic::close_topics(participant_);
    // Comes after the publishers, so the writers closed with them no longer need a flow
    // controller.
    zuv::pub::close_flow_controllers(participant_);
    // The filters go after the C entities: a filtered topic C code made
    // with one of them holds it (the filter could not be unregistered) and
    // its readers may still call it.
    checkParticipantCall(DDS_DomainParticipant_delete_contained_entities(participant_),
                         "failed to delete participant contained entities");
    unregister_content_filters();
}

void DomainParticipantImpl::close() {
    // Makes a second call harmless; the destructor calls close() again after an explicit one.
    if (closed()) return;
    // An object made from an existing C participant only detaches itself; the C participant and
    // its contents stay.
    const bool owned = !created_from_native();
    // DDS refuses to delete a participant that still contains entities. If this step throws, the
    // object is still attached and open, though some entities may already be closed.
    if (owned) close_contained_entities();
    // Detached first, so that no lookup or callback finds the object while
    // the C participant goes; put back when it stays.
    void *const self_reference = &weak_self();
    // Cleared only when it refers to this object, so a reference to anything else stays in place.
    if (reserved_data() == self_reference) reserved_data(nullptr);
    if (owned) {
        const DDS_ReturnCode_t code =
            DDS_DomainParticipantFactory_delete_participant(participantFactory(), participant_);
        // Only OK is accepted here, unlike in checkParticipantCall, which also lets NO_DATA pass.
        if (code != DDS_RETCODE_OK) {
            // The C participant still exists, so lookups and callbacks must be able to find the
            // object again. The throw skips Entity::close(), so the object stays open and close()
            // can be called once more.
            reserved_data(self_reference);
            zuv::core::detail::throw_return_code_ex(code, "failed to delete participant");
        }
    }
    // Comes last, once the C participant has been deleted or left to its owner.
    Entity::close();
}

// ---- The factory ------------------------------------------------------------------------------

dds::domain::qos::DomainParticipantFactoryQos DomainParticipantImpl::participant_factory_qos() {
    // The value's default construction reads the factory's QoS.
    return dds::domain::qos::DomainParticipantFactoryQos();
}

void DomainParticipantImpl::participant_factory_qos(const dds::domain::qos::DomainParticipantFactoryQos &qos) {
    // The profile policy is overwritten below, so a copy is changed and the caller's object stays
    // as it was.
    dds::domain::qos::DomainParticipantFactoryQos copy(qos);
    // Held from reading the provider's profile policy to setting the factory QoS, so that code
    // using the same mutex cannot come in between.
    std::lock_guard<std::mutex> lock(zuv::core::DefaultQosProvider::mutex());
    DDS_DomainParticipantFactory *factory = participantFactory();
    DDS_QosProvider *provider = DDS_DomainParticipantFactory_get_qos_providerI(factory);
    if (provider == nullptr) zuv::core::detail::throw_get_entity_ex("QosProvider");
    // The profile policy comes from the provider and replaces the one in the copy. A profile set
    // in the argument therefore has no effect, while its other policies are applied.
    checkParticipantCall(DDS_QosProvider_get_profile_qos(provider, &copy.delegate().native().profile),
                         "get profile qos");
    checkParticipantCall(DDS_DomainParticipantFactory_set_qos(factory, &copy.delegate().native()),
                         "set participant factory qos");
}

dds::domain::qos::DomainParticipantQos DomainParticipantImpl::default_participant_qos() {
    // The value's default construction reads the factory's default under
    // the default QoS provider's lock.
    return dds::domain::qos::DomainParticipantQos();
}

void DomainParticipantImpl::default_participant_qos(const dds::domain::qos::DomainParticipantQos &qos) {
    checkParticipantCall(
        DDS_DomainParticipantFactory_set_default_participant_qos(participantFactory(), &qos.delegate().native()),
        "set default participant qos");
}

void DomainParticipantImpl::finalize_participant_factory() {
    // A lock object is needed instead of a plain guard because it is handed to lock_when_idle
    // below. The provider mutex is taken before the plugin mutex, and code that takes both must
    // keep that order to avoid a deadlock.
    std::unique_lock<std::mutex> providerLock(zuv::core::DefaultQosProvider::mutex());
    // A creation from configuration in progress still uses the installed
    // table.
    std::unique_lock<std::mutex> pluginLock = FactoryPluginSupport::lock_when_idle(providerLock);
    // The default provider would otherwise keep the factory's provider,
    // which goes with the factory.
    zuv::core::DefaultQosProvider::finalize();
    // A failure throws and leaves is_set as it was, but the default provider has already been
    // finalized by then.
    checkParticipantCall(DDS_DomainParticipantFactory_finalize_instance(), "finalize factory");
    // Reached only after the factory was finalized, and still under the plugin lock, so code that
    // reads the flag under that lock never sees it change halfway through.
    FactoryPluginSupport::is_set = false;
}

}  // namespace zuv::domain
