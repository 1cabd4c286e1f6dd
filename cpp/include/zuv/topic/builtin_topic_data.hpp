// Discovery data as values: each class holds exactly one C built-in topic
// record and nothing else, so its address goes to any C function that
// fills or reads that record.  Default construction gives the C defaults
// (name buffers allocated at the size the C copies expect, the C++
// default data representation), copies are deep, swap exchanges the
// records without allocating, and == compares the fields that identify
// what was discovered (the publication leaves out its user data and
// durability service, every value its security information, the
// participant its service).
#ifndef ZUV_TOPIC_BUILTIN_TOPIC_DATA_HPP
#define ZUV_TOPIC_BUILTIN_TOPIC_DATA_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "dds/core/duration.hpp"
#include "dds/core/policy/core_policy.hpp"
#include "dds/topic/builtin_topic_key.hpp"
#include "dds_c/dds_c_participant_builtin_topic_data.h"
#include "dds_c/dds_c_publication_builtin_topic_data.h"
#include "dds_c/dds_c_service_request.h"
#include "dds_c/dds_c_subscription_builtin_topic_data.h"
#include "dds_c/dds_c_topic_builtin_topic_data.h"
#include "dds_c/dds_c_virtual_subscription.h"
#include "zuv/core/detail/native_accessors.hpp"
#include "zuv/core/guid.hpp"
#include "zuv/core/optional_type.hpp"
#include "zuv/core/policy/endpoint_policy.hpp"

namespace zuv {
namespace topic {

namespace detail {

// Copies a name into a record's 256-octet name buffer (allocated when the
// record has none); InvalidArgumentError above 255 characters.
void set_name_buffer(char *&buffer, const std::string &name);
// Builds a new vector from the C sequence, which it takes by const reference, so changes to the
// result never reach the record. The locator getters of the classes below all go through here.
std::vector<zuv::core::Locator> locators_of(const DDS_LocatorSeq &locators);

}  // namespace detail

// The record's name buffer, read and written in place.
#define ZUV_BUILTIN_NAME(CLASS, NAME)                                               \
    std::string NAME() const { return zuv::core::detail::string_of(native_.NAME); } \
    CLASS &NAME(const std::string &v) {                                             \
        detail::set_name_buffer(native_.NAME, v);                                   \
        return *this;                                                               \
    }
// Fixes the value type to BuiltinTopicKey, so a value's own key and the keys that point at other
// entities (participant_key, publisher_key, subscriber_key) come out as one type and can be
// matched against each other.
#define ZUV_BUILTIN_KEY(CLASS, NAME) ZUV_NATIVE_RECORD_BY_VALUE(CLASS, NAME, dds::topic::BuiltinTopicKey)
// NAME is both the method's name and the record's field, so it must match the C member exactly.
// Only a getter is made; changing locators means going through native(). Each call returns a
// separate vector: taking begin() from one call and end() from another gives iterators of two
// different containers, so keep the result in a variable before walking it.
#define ZUV_BUILTIN_LOCATORS(NAME) \
    std::vector<zuv::core::Locator> NAME() const { return detail::locators_of(native_.NAME); }

// A discovered participant. Its name is an EntityName policy and not a plain name buffer, which is
// why ZUV_BUILTIN_NAME is not used in this class.
class ParticipantBuiltinTopicDataImpl {
public:
    using native_type = DDS_ParticipantBuiltinTopicData;

    // Has to leave the whole record initialised, because the destructor, assignment and C
    // functions that fill the record through native() all work on the pointers and sequences they
    // find in it.
    ParticipantBuiltinTopicDataImpl();
    // Written out because a member-wise copy would leave two objects sharing the memory behind the
    // record's pointers and sequences. Declaring it also suppresses the implicit move, so
    // constructing from a temporary of this class, where the copy is not elided, is a deep copy
    // too.
    ParticipantBuiltinTopicDataImpl(const ParticipantBuiltinTopicDataImpl &other);
    // Also serves assignment from a temporary, since there is no move assignment; use swap where
    // the copy would be wasted.
    ParticipantBuiltinTopicDataImpl &operator=(const ParticipantBuiltinTopicDataImpl &other);
    // Not virtual, and it must stay so: a virtual function would put a hidden pointer into the
    // object, and its address would no longer serve as the record's address.
    ~ParticipantBuiltinTopicDataImpl();

    // Equal does not mean identical: two values that differ only in service() compare equal, so
    // this cannot be used to notice a change of that policy.
    bool operator==(const ParticipantBuiltinTopicDataImpl &other) const;
    bool operator!=(const ParticipantBuiltinTopicDataImpl &other) const { return !(*this == other); }

    // The accessors work on native_ directly. The three locator lists in this run (metatraffic
    // unicast, metatraffic multicast, default unicast) can be read but have no setters.
    ZUV_BUILTIN_KEY(ParticipantBuiltinTopicDataImpl, key)
    ZUV_NATIVE_RECORD(ParticipantBuiltinTopicDataImpl, user_data, dds::core::policy::UserData)
    ZUV_NATIVE_RECORD(ParticipantBuiltinTopicDataImpl, property, zuv::core::policy::Property)
    ZUV_NATIVE_RECORD_BY_VALUE(ParticipantBuiltinTopicDataImpl, rtps_protocol_version, DDS_ProtocolVersion_t)
    ZUV_NATIVE_RECORD_BY_VALUE(ParticipantBuiltinTopicDataImpl, rtps_vendor_id, DDS_VendorId_t)
    ZUV_NATIVE_UINT(ParticipantBuiltinTopicDataImpl, dds_builtin_endpoints)
    ZUV_BUILTIN_LOCATORS(metatraffic_unicast_locators)
    ZUV_BUILTIN_LOCATORS(metatraffic_multicast_locators)
    ZUV_BUILTIN_LOCATORS(default_unicast_locators)
    ZUV_NATIVE_DURATION(ParticipantBuiltinTopicDataImpl, lease_duration)
    ZUV_NATIVE_RECORD_BY_VALUE(ParticipantBuiltinTopicDataImpl, product_version, DDS_ProductVersion_t)
    ZUV_NATIVE_RECORD(ParticipantBuiltinTopicDataImpl, participant_name, zuv::core::policy::EntityName)
    ZUV_NATIVE_INT(ParticipantBuiltinTopicDataImpl, domain_id)
    ZUV_NATIVE_DURATION(ParticipantBuiltinTopicDataImpl, reachability_lease_duration)
    ZUV_NATIVE_RECORD(ParticipantBuiltinTopicDataImpl, partition, dds::core::policy::Partition)
    ZUV_NATIVE_BOOL(ParticipantBuiltinTopicDataImpl, partial_configuration)
    ZUV_NATIVE_UINT(ParticipantBuiltinTopicDataImpl, vendor_builtin_endpoints)
    ZUV_NATIVE_RECORD(ParticipantBuiltinTopicDataImpl, service, zuv::core::policy::Service)

    const native_type &native() const { return native_; }
    // For C functions that fill the record in place. Whatever is written here must leave pointers
    // and sequences in a state that the destructor can release.
    native_type &native() { return native_; }

private:
    // Must remain the only data member, with no base that holds data: the object's address is used
    // as the record's address, and an array of these objects can then stand for an array of
    // records.
    native_type native_;
};

// A discovered topic. Both names are fixed-size buffers: 255 characters and the terminator fill
// the 256 octets exactly, while a name of 256 characters makes the setter throw
// InvalidArgumentError.
class TopicBuiltinTopicDataImpl {
public:
    using native_type = DDS_TopicBuiltinTopicData;

    // Allocates the two name buffers up front, so even an empty value costs heap memory; the C
    // copies rely on finding buffers of the full size.
    TopicBuiltinTopicDataImpl();
    // With no move constructor beside it, a std::vector of these values deep-copies its elements
    // whenever it grows.
    TopicBuiltinTopicDataImpl(const TopicBuiltinTopicDataImpl &other);
    TopicBuiltinTopicDataImpl &operator=(const TopicBuiltinTopicDataImpl &other);
    ~TopicBuiltinTopicDataImpl();

    bool operator==(const TopicBuiltinTopicDataImpl &other) const;
    bool operator!=(const TopicBuiltinTopicDataImpl &other) const { return !(*this == other); }

    // Only the type's name is offered here; the type itself comes with the publication and
    // subscription values, through their type() methods.
    ZUV_BUILTIN_KEY(TopicBuiltinTopicDataImpl, key)
    ZUV_BUILTIN_NAME(TopicBuiltinTopicDataImpl, name)
    ZUV_BUILTIN_NAME(TopicBuiltinTopicDataImpl, type_name)
    ZUV_NATIVE_RECORD(TopicBuiltinTopicDataImpl, durability, dds::core::policy::Durability)
    ZUV_NATIVE_RECORD(TopicBuiltinTopicDataImpl, durability_service, dds::core::policy::DurabilityService)
    ZUV_NATIVE_RECORD(TopicBuiltinTopicDataImpl, deadline, dds::core::policy::Deadline)
    ZUV_NATIVE_RECORD(TopicBuiltinTopicDataImpl, latency_budget, dds::core::policy::LatencyBudget)
    ZUV_NATIVE_RECORD(TopicBuiltinTopicDataImpl, liveliness, dds::core::policy::Liveliness)
    ZUV_NATIVE_RECORD(TopicBuiltinTopicDataImpl, reliability, dds::core::policy::Reliability)
    ZUV_NATIVE_RECORD(TopicBuiltinTopicDataImpl, transport_priority, dds::core::policy::TransportPriority)
    ZUV_NATIVE_RECORD(TopicBuiltinTopicDataImpl, lifespan, dds::core::policy::Lifespan)
    ZUV_NATIVE_RECORD(TopicBuiltinTopicDataImpl, destination_order, dds::core::policy::DestinationOrder)
    ZUV_NATIVE_RECORD(TopicBuiltinTopicDataImpl, history, dds::core::policy::History)
    ZUV_NATIVE_RECORD(TopicBuiltinTopicDataImpl, resource_limits, dds::core::policy::ResourceLimits)
    ZUV_NATIVE_RECORD(TopicBuiltinTopicDataImpl, ownership, dds::core::policy::Ownership)
    ZUV_NATIVE_RECORD(TopicBuiltinTopicDataImpl, topic_data, dds::core::policy::TopicData)
    ZUV_NATIVE_RECORD(TopicBuiltinTopicDataImpl, representation, dds::core::policy::DataRepresentation)

    const native_type &native() const { return native_; }
    // Writing through this reference skips the checks of the setters, among them the 255-character
    // limit on name and type_name.
    native_type &native() { return native_; }

private:
    native_type native_;
};

// A discovered data writer. Its move constructor is noexcept, so a std::vector of these values,
// such as the one matched_publication_data_impl returns, moves its elements when it grows and does
// not deep-copy names, sequences and types.
class PublicationBuiltinTopicDataImpl {
public:
    using native_type = DDS_PublicationBuiltinTopicData;

    // Allocates the buffers of topic_name and type_name. The move constructor below cannot build
    // its source's replacement this way, because it is noexcept and leaves that source without
    // names.
    PublicationBuiltinTopicDataImpl();
    PublicationBuiltinTopicDataImpl(const PublicationBuiltinTopicDataImpl &other);
    // The source keeps defaults without names: it may only be destroyed or
    // assigned.
    PublicationBuiltinTopicDataImpl(PublicationBuiltinTopicDataImpl &&other) noexcept;
    // One of the two things allowed on a moved-from value, so it has to cope with a target whose
    // name buffers are missing. There is no move assignment: assigning from a temporary makes a
    // deep copy.
    PublicationBuiltinTopicDataImpl &operator=(const PublicationBuiltinTopicDataImpl &other);
    // Runs on moved-from values too, so it must accept a record without name buffers.
    ~PublicationBuiltinTopicDataImpl();

    // Equality converts the data types (type()); it throws what that throws.
    bool operator==(const PublicationBuiltinTopicDataImpl &other) const;
    // Goes through ==, so it converts the data types as well and can throw the same errors.
    bool operator!=(const PublicationBuiltinTopicDataImpl &other) const { return !(*this == other); }

    // A type of its own, from the type code or, when that is serialized or
    // missing, from the type object; empty when the value has neither.
    zuv::core::optional<zuv::core::xtypes::DynamicTypeImpl> type() const;
    // The type code in place; PreconditionNotMetError when it is only
    // present in serialized form.
    const zuv::core::optional<zuv::core::xtypes::DynamicTypeImpl> &get_type_no_copy() const;

    // participant_key holds the key of the participant that owns the writer, so it can be looked
    // up among the key() values of ParticipantBuiltinTopicDataImpl. unicast_locators has no
    // setter.
    ZUV_BUILTIN_KEY(PublicationBuiltinTopicDataImpl, key)
    ZUV_BUILTIN_KEY(PublicationBuiltinTopicDataImpl, participant_key)
    ZUV_BUILTIN_NAME(PublicationBuiltinTopicDataImpl, topic_name)
    ZUV_BUILTIN_NAME(PublicationBuiltinTopicDataImpl, type_name)
    ZUV_NATIVE_INT(PublicationBuiltinTopicDataImpl, max_sample_serialized_size)
    ZUV_NATIVE_RECORD(PublicationBuiltinTopicDataImpl, durability, dds::core::policy::Durability)
    ZUV_NATIVE_RECORD(PublicationBuiltinTopicDataImpl, durability_service, dds::core::policy::DurabilityService)
    ZUV_NATIVE_RECORD(PublicationBuiltinTopicDataImpl, deadline, dds::core::policy::Deadline)
    ZUV_NATIVE_RECORD(PublicationBuiltinTopicDataImpl, latency_budget, dds::core::policy::LatencyBudget)
    ZUV_NATIVE_RECORD(PublicationBuiltinTopicDataImpl, liveliness, dds::core::policy::Liveliness)
    ZUV_NATIVE_RECORD(PublicationBuiltinTopicDataImpl, reliability, dds::core::policy::Reliability)
    ZUV_NATIVE_RECORD(PublicationBuiltinTopicDataImpl, lifespan, dds::core::policy::Lifespan)
    ZUV_NATIVE_RECORD(PublicationBuiltinTopicDataImpl, user_data, dds::core::policy::UserData)
    ZUV_NATIVE_RECORD(PublicationBuiltinTopicDataImpl, ownership, dds::core::policy::Ownership)
    ZUV_NATIVE_RECORD(PublicationBuiltinTopicDataImpl, ownership_strength, dds::core::policy::OwnershipStrength)
    ZUV_NATIVE_RECORD(PublicationBuiltinTopicDataImpl, destination_order, dds::core::policy::DestinationOrder)
    ZUV_NATIVE_RECORD(PublicationBuiltinTopicDataImpl, presentation, dds::core::policy::Presentation)
    ZUV_NATIVE_RECORD(PublicationBuiltinTopicDataImpl, partition, dds::core::policy::Partition)
    ZUV_NATIVE_RECORD(PublicationBuiltinTopicDataImpl, topic_data, dds::core::policy::TopicData)
    ZUV_NATIVE_RECORD(PublicationBuiltinTopicDataImpl, group_data, dds::core::policy::GroupData)
    ZUV_NATIVE_RECORD(PublicationBuiltinTopicDataImpl, representation, dds::core::policy::DataRepresentation)
    ZUV_NATIVE_RECORD(PublicationBuiltinTopicDataImpl, data_tags, dds::core::policy::DataTag)
    ZUV_BUILTIN_KEY(PublicationBuiltinTopicDataImpl, publisher_key)
    ZUV_NATIVE_RECORD(PublicationBuiltinTopicDataImpl, property, zuv::core::policy::Property)
    ZUV_BUILTIN_LOCATORS(unicast_locators)
    ZUV_NATIVE_RECORD_BY_VALUE(PublicationBuiltinTopicDataImpl, virtual_guid, zuv::core::Guid)
    ZUV_NATIVE_RECORD(PublicationBuiltinTopicDataImpl, service, zuv::core::policy::Service)
    ZUV_NATIVE_RECORD_BY_VALUE(PublicationBuiltinTopicDataImpl, rtps_protocol_version, DDS_ProtocolVersion_t)
    ZUV_NATIVE_RECORD_BY_VALUE(PublicationBuiltinTopicDataImpl, rtps_vendor_id, DDS_VendorId_t)
    ZUV_NATIVE_RECORD_BY_VALUE(PublicationBuiltinTopicDataImpl, product_version, DDS_ProductVersion_t)
    ZUV_NATIVE_RECORD(PublicationBuiltinTopicDataImpl, locator_filter, zuv::core::policy::LocatorFilter)
    ZUV_NATIVE_BOOL(PublicationBuiltinTopicDataImpl, disable_positive_acks)
    ZUV_NATIVE_INT(PublicationBuiltinTopicDataImpl, send_queue_size)
    ZUV_NATIVE_BOOL(PublicationBuiltinTopicDataImpl, is_incompatible)
    ZUV_NATIVE_RECORD(PublicationBuiltinTopicDataImpl, publication_name, zuv::core::policy::EntityName)

    const native_type &native() const { return native_; }
    // Do not hand a moved-from value's record to a C function through this: its name buffers are
    // gone until the value is assigned again.
    native_type &native() { return native_; }

private:
    // get_type_no_copy() gives a reference to the type code held in this record, so refilling,
    // assigning or destroying the record can leave that reference stale.
    native_type native_;
};

// A discovered data reader, the counterpart of the publication class. It adds reader-side fields
// such as time_based_filter, type_consistency and multicast_locators, and has no lifespan,
// ownership_strength or durability_service. The two classes share no base, so a change to the
// fields they have in common must be made in both.
class SubscriptionBuiltinTopicDataImpl {
public:
    using native_type = DDS_SubscriptionBuiltinTopicData;

    // Allocates the buffers of topic_name and type_name, as the publication's default constructor
    // does.
    SubscriptionBuiltinTopicDataImpl();
    // Deep, and may allocate; the move constructor below is the cheap way to hand a value on when
    // the source is no longer needed.
    SubscriptionBuiltinTopicDataImpl(const SubscriptionBuiltinTopicDataImpl &other);
    // The source keeps defaults without names: it may only be destroyed or
    // assigned.
    SubscriptionBuiltinTopicDataImpl(SubscriptionBuiltinTopicDataImpl &&other) noexcept;
    // Must accept a moved-from target without name buffers, and takes temporaries by deep copy
    // because no move assignment is declared.
    SubscriptionBuiltinTopicDataImpl &operator=(const SubscriptionBuiltinTopicDataImpl &other);
    // Must accept the record a move leaves behind, whose names are missing.
    ~SubscriptionBuiltinTopicDataImpl();

    bool operator==(const SubscriptionBuiltinTopicDataImpl &other) const;
    bool operator!=(const SubscriptionBuiltinTopicDataImpl &other) const { return !(*this == other); }

    // Returned by value, so the type can be kept after this object is gone.
    zuv::core::optional<zuv::core::xtypes::DynamicTypeImpl> type() const;
    // Refers into this object, so it must not be called on a temporary whose result is kept: the
    // reference dangles once the full expression ends. Use type() when the type has to outlive the
    // value.
    const zuv::core::optional<zuv::core::xtypes::DynamicTypeImpl> &get_type_no_copy() const;

    // participant_key leads to the participant that owns the reader. Both locator lists of this
    // class, unicast and multicast, are read-only copies.
    ZUV_BUILTIN_KEY(SubscriptionBuiltinTopicDataImpl, key)
    ZUV_BUILTIN_KEY(SubscriptionBuiltinTopicDataImpl, participant_key)
    ZUV_BUILTIN_NAME(SubscriptionBuiltinTopicDataImpl, topic_name)
    ZUV_BUILTIN_NAME(SubscriptionBuiltinTopicDataImpl, type_name)
    ZUV_NATIVE_RECORD(SubscriptionBuiltinTopicDataImpl, durability, dds::core::policy::Durability)
    ZUV_NATIVE_RECORD(SubscriptionBuiltinTopicDataImpl, deadline, dds::core::policy::Deadline)
    ZUV_NATIVE_RECORD(SubscriptionBuiltinTopicDataImpl, latency_budget, dds::core::policy::LatencyBudget)
    ZUV_NATIVE_RECORD(SubscriptionBuiltinTopicDataImpl, liveliness, dds::core::policy::Liveliness)
    ZUV_NATIVE_RECORD(SubscriptionBuiltinTopicDataImpl, reliability, dds::core::policy::Reliability)
    ZUV_NATIVE_RECORD(SubscriptionBuiltinTopicDataImpl, ownership, dds::core::policy::Ownership)
    ZUV_NATIVE_RECORD(SubscriptionBuiltinTopicDataImpl, destination_order, dds::core::policy::DestinationOrder)
    ZUV_NATIVE_RECORD(SubscriptionBuiltinTopicDataImpl, user_data, dds::core::policy::UserData)
    ZUV_NATIVE_RECORD(SubscriptionBuiltinTopicDataImpl, time_based_filter, dds::core::policy::TimeBasedFilter)
    ZUV_NATIVE_RECORD(SubscriptionBuiltinTopicDataImpl, presentation, dds::core::policy::Presentation)
    ZUV_NATIVE_RECORD(SubscriptionBuiltinTopicDataImpl, partition, dds::core::policy::Partition)
    ZUV_NATIVE_RECORD(SubscriptionBuiltinTopicDataImpl, topic_data, dds::core::policy::TopicData)
    ZUV_NATIVE_RECORD(SubscriptionBuiltinTopicDataImpl, group_data, dds::core::policy::GroupData)
    ZUV_NATIVE_RECORD(SubscriptionBuiltinTopicDataImpl, type_consistency, dds::core::policy::TypeConsistencyEnforcement)
    ZUV_NATIVE_RECORD(SubscriptionBuiltinTopicDataImpl, representation, dds::core::policy::DataRepresentation)
    ZUV_NATIVE_RECORD(SubscriptionBuiltinTopicDataImpl, data_tags, dds::core::policy::DataTag)
    ZUV_BUILTIN_KEY(SubscriptionBuiltinTopicDataImpl, subscriber_key)
    ZUV_NATIVE_RECORD(SubscriptionBuiltinTopicDataImpl, property, zuv::core::policy::Property)
    ZUV_BUILTIN_LOCATORS(unicast_locators)
    ZUV_BUILTIN_LOCATORS(multicast_locators)
    ZUV_NATIVE_RECORD_BY_VALUE(SubscriptionBuiltinTopicDataImpl, virtual_guid, zuv::core::Guid)
    ZUV_NATIVE_RECORD(SubscriptionBuiltinTopicDataImpl, service, zuv::core::policy::Service)
    ZUV_NATIVE_RECORD_BY_VALUE(SubscriptionBuiltinTopicDataImpl, rtps_protocol_version, DDS_ProtocolVersion_t)
    ZUV_NATIVE_RECORD_BY_VALUE(SubscriptionBuiltinTopicDataImpl, rtps_vendor_id, DDS_VendorId_t)
    ZUV_NATIVE_RECORD_BY_VALUE(SubscriptionBuiltinTopicDataImpl, product_version, DDS_ProductVersion_t)
    ZUV_NATIVE_BOOL(SubscriptionBuiltinTopicDataImpl, disable_positive_acks)
    ZUV_NATIVE_BOOL(SubscriptionBuiltinTopicDataImpl, expects_inline_qos)
    ZUV_NATIVE_INT(SubscriptionBuiltinTopicDataImpl, receive_queue_size)
    ZUV_NATIVE_BOOL(SubscriptionBuiltinTopicDataImpl, is_incompatible)
    ZUV_NATIVE_RECORD(SubscriptionBuiltinTopicDataImpl, subscription_name, zuv::core::policy::EntityName)

    const native_type &native() const { return native_; }
    // As with the publication, a moved-from record must be assigned to before a C function fills
    // it.
    native_type &native() { return native_; }

private:
    // The sole member, as in the other classes, so that the object can stand in for the C record.
    native_type native_;
};

// A request sample of the service-request channel.
class ServiceRequest {
public:
    using native_type = DDS_ServiceRequest;

    // Service 0 (unknown), the unknown instance, an empty body.
    ServiceRequest();
    // The body is a variable-length sequence, so the copy gets octets of its own and its cost
    // grows with the body. No move constructor is declared, so passing a request by value costs
    // the same.
    ServiceRequest(const ServiceRequest &other);
    // Replaces the target's body with a copy of the other's, whatever the two lengths were.
    ServiceRequest &operator=(const ServiceRequest &other);
    ~ServiceRequest();

    bool operator==(const ServiceRequest &other) const;
    bool operator!=(const ServiceRequest &other) const { return !(*this == other); }

    // service_id says which service the body was encoded for and so has to be checked before
    // decoding: create_topic_query_data_from_service_request gives an error for a request of
    // another service.
    ZUV_NATIVE_INT(ServiceRequest, service_id)
    ZUV_NATIVE_RECORD_BY_VALUE(ServiceRequest, instance_id, zuv::core::Guid)
    std::vector<uint8_t> request_body() const;
    // Sets the body alone; service_id and instance_id keep their values, so a caller that builds a
    // request has to set all three to agree.
    ServiceRequest &request_body(const std::vector<uint8_t> &body);

    const native_type &native() const { return native_; }
    // Lets a C function fill the request in place; the body it leaves there is released with this
    // object.
    native_type &native() { return native_; }

private:
    native_type native_;
};

// A durable subscription announced by a participant.
class VirtualSubscriptionBuiltinTopicData {
public:
    using native_type = DDS_VirtualSubscriptionBuiltinTopicData;

    // A zero key, no names, quorum 0.
    VirtualSubscriptionBuiltinTopicData();
    // Copies the strings as well as the key and quorum, so that neither value depends on the
    // other's lifetime.
    VirtualSubscriptionBuiltinTopicData(const VirtualSubscriptionBuiltinTopicData &other);
    VirtualSubscriptionBuiltinTopicData &operator=(const VirtualSubscriptionBuiltinTopicData &other);
    ~VirtualSubscriptionBuiltinTopicData();

    bool operator==(const VirtualSubscriptionBuiltinTopicData &other) const;
    bool operator!=(const VirtualSubscriptionBuiltinTopicData &other) const { return !(*this == other); }

    // The two strings use the general string accessor and not ZUV_BUILTIN_NAME, in keeping with a
    // default value that starts with no names where the endpoint and topic values start with
    // allocated buffers.
    ZUV_BUILTIN_KEY(VirtualSubscriptionBuiltinTopicData, key)
    ZUV_NATIVE_STRING(VirtualSubscriptionBuiltinTopicData, topic_name)
    ZUV_NATIVE_STRING(VirtualSubscriptionBuiltinTopicData, name)
    ZUV_NATIVE_INT(VirtualSubscriptionBuiltinTopicData, quorum)

    const native_type &native() const { return native_; }
    native_type &native() { return native_; }

private:
    // Both the C record and its strings belong to this object; as the sole member it keeps the
    // object's address equal to the record's.
    native_type native_;
};

#undef ZUV_BUILTIN_NAME
#undef ZUV_BUILTIN_KEY
#undef ZUV_BUILTIN_LOCATORS

// Exchange the two records member by member; nothing is allocated.
void swap(ParticipantBuiltinTopicDataImpl &left, ParticipantBuiltinTopicDataImpl &right) noexcept;
// Found by argument-dependent lookup when swap is called unqualified. Calling std::swap by its
// full name would instead make three deep copies, as this class has no move operations.
void swap(TopicBuiltinTopicDataImpl &left, TopicBuiltinTopicDataImpl &right) noexcept;
// Still worth having beside the move constructor: std::swap would move once but then assign twice,
// and each assignment is a deep copy that may throw.
void swap(PublicationBuiltinTopicDataImpl &left, PublicationBuiltinTopicDataImpl &right) noexcept;
// Since the exchange goes member by member, a field added to the C record must be added to the
// matching swap too, or the two values end up with each other's data in all fields but that one.
void swap(SubscriptionBuiltinTopicDataImpl &left, SubscriptionBuiltinTopicDataImpl &right) noexcept;
// Exchanges the bodies without copying their octets, so the cost does not depend on how long they
// are.
void swap(ServiceRequest &left, ServiceRequest &right) noexcept;
void swap(VirtualSubscriptionBuiltinTopicData &left, VirtualSubscriptionBuiltinTopicData &right) noexcept;

}  // namespace topic
}  // namespace zuv

#endif
