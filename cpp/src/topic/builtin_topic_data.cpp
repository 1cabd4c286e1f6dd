// The discovery data values: construction through the C records'
// initializers, deep copies, swaps, the field-by-field equality and the
// data type of publications and subscriptions.
#include "zuv/topic/builtin_topic_data.hpp"

#include <cstring>
#include <new>
#include <utility>

#include "dds/core/exception.hpp"
#include "dds_c/dds_c_string.h"
#include "dds_c/dds_c_typeobject.h"
#include "qolvcore/cdr_typecode.h"
#include "zuv/core/detail/exception_helpers.hpp"
#include "zuv/util/size_cast.hpp"

namespace zuv::topic {

namespace {

using OptionalType = zuv::core::optional<zuv::core::xtypes::DynamicTypeImpl>;

// The longest name the C copies put into a record's name buffer.
constexpr std::size_t kMaxNameLength = 255;

// A null string equals an empty one, so a name that was not set matches one set to "". The
// substitution is also needed because strcmp must not receive null.
bool textsEqual(const char *left, const char *right) {
    return std::strcmp(left != nullptr ? left : "", right != nullptr ? right : "") == 0;
}

// Order matters: the same locators in a different order are unequal. The lengths are compared
// first, so the loop can index both sequences with one counter.
bool locatorsEqual(const DDS_LocatorSeq &left, const DDS_LocatorSeq &right) {
    const DDS_Long length = DDS_LocatorSeq_get_length(&left);
    if (length != DDS_LocatorSeq_get_length(&right)) return false;
    for (DDS_Long i = 0; i < length; ++i) {
        if (!zuv::core::LocatorAdapter::equals(*DDS_LocatorSeq_get_reference(&left, i),
                                               *DDS_LocatorSeq_get_reference(&right, i))) {
            return false;
        }
    }
    return true;
}

// Compares by position, like locatorsEqual(), and looks at both fields of an entry, class_id and
// info_value.
bool transportInfoEqual(const DDS_TransportInfoSeq &left, const DDS_TransportInfoSeq &right) {
    const DDS_Long length = DDS_TransportInfoSeq_get_length(&left);
    if (length != DDS_TransportInfoSeq_get_length(&right)) return false;
    for (DDS_Long i = 0; i < length; ++i) {
        const DDS_TransportInfo_t *l = DDS_TransportInfoSeq_get_reference(&left, i);
        const DDS_TransportInfo_t *r = DDS_TransportInfoSeq_get_reference(&right, i);
        if (l->class_id != r->class_id || l->info_value != r->info_value) return false;
    }
    return true;
}

// Goes through the C++ Duration, so the records follow the same equality as the durations users
// compare themselves.
bool durationsEqual(const DDS_Duration_t &left, const DDS_Duration_t &right) {
    return dds::core::Duration(left.sec, left.nanosec) == dds::core::Duration(right.sec, right.nanosec);
}

// Compares raw bytes, padding included. It suits the small protocol version and vendor id fields
// it is used for, but not structs with padding or pointers.
bool octetsEqual(const void *left, const void *right, std::size_t size) { return std::memcmp(left, right, size) == 0; }

// Only the value 1 counts as true. So 1 and 1 are equal, 1 and 0 differ, and two values that are
// both not 1 are equal.
bool booleansEqual(DDS_Boolean left, DDS_Boolean right) { return (left == 1) == (right == 1); }

bool productVersionsEqual(const DDS_ProductVersion_t &left, const DDS_ProductVersion_t &right) {
    return DDS_ProductVersion_compare(&left, &right) == 0;
}

// Two null pointers are equal, and null differs from a present object. The C comparison is reached
// with two real objects.
bool typeObjectsEqual(const DDS_TypeObject *left, const DDS_TypeObject *right) {
    if (left == nullptr || right == nullptr) return left == right;
    return DDS_TypeObject_equal(left, right) != 0;
}

// Two absent types are equal, an absent and a present one are not. The test also protects the
// dereference of native() below.
bool dataTypesEqual(const OptionalType &left, const OptionalType &right) {
    if (!left.has_value() || !right.has_value()) return left.has_value() == right.has_value();
    return zuv::core::DynamicTypeNativeAdapter::equals(*left.native(), *right.native());
}

// A stream length of -1 marks a type code that is not in serialized form. The argument must not be
// null; both callers test for that first.
bool isSerialized(const DDS_TypeCode *type_code) { return ZUVCdrTypeCode_get_stream_length(type_code) != -1; }

// The type code of a type object, or of a serialized type code through a
// temporary type object.
OptionalType typeFromTypeObject(const DDS_TypeObject *type_object, const DDS_TypeCode *serialized) {
    DDS_TypeCode *converted = nullptr;
    if (type_object != nullptr) {
        converted = DDS_TypeObject_convert_to_typecode(type_object);
    } else {
        DDS_TypeObject *temporary = DDS_TypeObject_create_from_typecode(serialized);
        if (temporary == nullptr) throw dds::core::Error("Failed to convert serialized type code to type object");
        converted = DDS_TypeObject_convert_to_typecode(temporary);
        // The temporary is deleted before the result is checked, so it does not leak when the
        // conversion fails and the code below throws.
        DDS_TypeObject_delete(temporary);
    }
    if (converted == nullptr) throw dds::core::Error("Failed to convert type object to type code");
    return OptionalType(converted);
}

// Chooses the cheapest source. A type code in plain form is cloned, even if a type object exists
// too. A serialized one is converted, from the type object if there is one. With neither, the
// result is empty, which is not an error.
OptionalType dataTypeOf(const DDS_TypeCode *type_code, const DDS_TypeObject *type_object) {
    if (type_code != nullptr && !isSerialized(type_code)) {
        // The clone reports details in ex, but a null result alone decides failure here.
        DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
        DDS_TypeCode *copy = DDS_TypeCodeFactory_clone_tc(DDS_TypeCodeFactory_get_instance(), type_code, &ex);
        if (copy == nullptr) throw std::bad_alloc();
        return OptionalType(copy);
    }
    // Reached with a type code that is null or serialized, so after this test there is something
    // for typeFromTypeObject() to convert.
    if (type_code == nullptr && type_object == nullptr) return OptionalType();
    return typeFromTypeObject(type_object, type_code);
}

// Gives access without a copy, so the result depends on the record and must not be used after the
// record is changed or destroyed. The parameter is a reference to the record's own pointer, since
// a pointer passed by value would be gone on return. A null member is accepted; a serialized one
// cannot be viewed and throws.
const OptionalType &typeCodeInPlace(DDS_TypeCode *const &member) {
    if (member != nullptr && isSerialized(member)) {
        throw dds::core::PreconditionNotMetError(
            "The type information is not in a format that is directly accessible. Use type() to convert it.");
    }
    return OptionalType::view(member);
}

// The C record's copy into an initialized record; std::bad_alloc when it
// fails.
template <typename Native>
void copyRecord(DDS_Boolean (*copy)(Native *, const Native *), Native &to, const Native &from) {
    if (copy(&to, &from) == 0) throw std::bad_alloc();
}

// The data representation the C++ policies default to.
void defaultRepresentation(DDS_DataRepresentationQosPolicy &native) {
    reinterpret_cast<dds::core::policy::DataRepresentation &>(native) = dds::core::policy::DataRepresentation();
}

// Initializes a record with its C initializer, then the C++ defaults;
// std::bad_alloc (and nothing left allocated) when that fails.
template <typename Native, typename Finalize, typename Extra>
void initializeRecord(Native &native, DDS_Boolean (*initialize)(Native *), Finalize finalize, Extra extra) {
    if (initialize(&native) == 0) {
        finalize(&native);
        throw std::bad_alloc();
    }
    try {
        extra(native);
    } catch (...) {
        finalize(&native);
        throw;
    }
}

}  // namespace

namespace detail {

// Writes into the record's existing buffer, or allocates one on first use. A buffer that is
// already there must have room for 255 characters and the terminator, since its size is not
// checked.
void set_name_buffer(char *&buffer, const std::string &name) {
    // Tested before anything is allocated or written, so a name that is too long leaves the buffer
    // unchanged. 255 characters pass and 256 throw.
    if (name.size() > kMaxNameLength) throw dds::core::InvalidArgumentError("name longer than 255 characters");
    if (buffer == nullptr) {
        // The full length is reserved whatever the name needs now, so a longer name can be written
        // later without a new allocation.
        buffer = DDS_String_alloc(kMaxNameLength);
        if (buffer == nullptr) throw std::bad_alloc();
    }
    // Copies one byte more than the size for the terminator: a name of 5 characters writes 6
    // bytes, the longest allowed one 256.
    std::memcpy(buffer, name.c_str(), name.size() + 1);
}

// Returns independent copies, so the result stays valid after the record is gone. The vector is
// sized first, which gives LocatorAdapter::copy() constructed locators to write into.
std::vector<zuv::core::Locator> locators_of(const DDS_LocatorSeq &locators) {
    std::vector<zuv::core::Locator> result(static_cast<std::size_t>(DDS_LocatorSeq_get_length(&locators)));
    for (std::size_t i = 0; i < result.size(); ++i) {
        zuv::core::LocatorAdapter::copy(result[i].native(),
                                        *DDS_LocatorSeq_get_reference(&locators, static_cast<DDS_Long>(i)));
    }
    return result;
}

}  // namespace detail

// ---- Participant ----------------------------------------------------------------------

ParticipantBuiltinTopicDataImpl::ParticipantBuiltinTopicDataImpl() {
    initializeRecord(native_, DDS_ParticipantBuiltinTopicData_initialize, DDS_ParticipantBuiltinTopicData_finalize,
                     [](native_type &) {});
}

// After the delegated constructor the object counts as constructed; if the copy throws, the
// destructor runs and finalizes the record.
ParticipantBuiltinTopicDataImpl::ParticipantBuiltinTopicDataImpl(const ParticipantBuiltinTopicDataImpl &other)
    : ParticipantBuiltinTopicDataImpl() {
    copyRecord(DDS_ParticipantBuiltinTopicData_copy, native_, other.native_);
}

// Copies first and swaps afterwards: if the copy throws, this object is unchanged. The old
// contents end up in the local copy and are finalized with it.
ParticipantBuiltinTopicDataImpl &ParticipantBuiltinTopicDataImpl::operator=(
    const ParticipantBuiltinTopicDataImpl &other) {
    if (this != &other) {
        ParticipantBuiltinTopicDataImpl copy(other);
        swap(*this, copy);
    }
    return *this;
}

ParticipantBuiltinTopicDataImpl::~ParticipantBuiltinTopicDataImpl() {
    DDS_ParticipantBuiltinTopicData_finalize(&native_);
}

// Compares field by field, because the record holds pointers and sequences that a byte comparison
// would treat as different. The chain stops at the first difference, beginning with the key. A new
// field in the C record must be added here by hand.
bool ParticipantBuiltinTopicDataImpl::operator==(const ParticipantBuiltinTopicDataImpl &other) const {
    const native_type &l = native_;
    const native_type &r = other.native_;
    return DDS_BuiltinTopicKey_equals(&l.key, &r.key) && DDS_UserDataQosPolicy_equals(&l.user_data, &r.user_data) &&
           DDS_PropertyQosPolicy_equals(&l.property, &r.property, DDS_BOOLEAN_FALSE) &&
           octetsEqual(&l.rtps_protocol_version, &r.rtps_protocol_version, sizeof l.rtps_protocol_version) &&
           octetsEqual(&l.rtps_vendor_id, &r.rtps_vendor_id, sizeof l.rtps_vendor_id) &&
           l.dds_builtin_endpoints == r.dds_builtin_endpoints &&
           locatorsEqual(l.metatraffic_unicast_locators, r.metatraffic_unicast_locators) &&
           locatorsEqual(l.metatraffic_multicast_locators, r.metatraffic_multicast_locators) &&
           locatorsEqual(l.default_unicast_locators, r.default_unicast_locators) &&
           durationsEqual(l.lease_duration, r.lease_duration) &&
           productVersionsEqual(l.product_version, r.product_version) &&
           DDS_EntityNameQosPolicy_equals(&l.participant_name, &r.participant_name) &&
           DDS_PartitionQosPolicy_equals(&l.partition, &r.partition) && l.domain_id == r.domain_id &&
           transportInfoEqual(l.transport_info, r.transport_info) &&
           durationsEqual(l.reachability_lease_duration, r.reachability_lease_duration) &&
           l.vendor_builtin_endpoints == r.vendor_builtin_endpoints &&
           booleansEqual(l.partial_configuration, r.partial_configuration);
}

// ---- Topic ------------------------------------------------------------------------------

TopicBuiltinTopicDataImpl::TopicBuiltinTopicDataImpl() {
    initializeRecord(native_, DDS_TopicBuiltinTopicData_initialize, DDS_TopicBuiltinTopicData_finalize,
                     [](native_type &n) { defaultRepresentation(n.representation); });
}

TopicBuiltinTopicDataImpl::TopicBuiltinTopicDataImpl(const TopicBuiltinTopicDataImpl &other)
    : TopicBuiltinTopicDataImpl() {
    copyRecord(DDS_TopicBuiltinTopicData_copy, native_, other.native_);
}

// The same copy and swap as for participants: a failed copy leaves the target as it was.
TopicBuiltinTopicDataImpl &TopicBuiltinTopicDataImpl::operator=(const TopicBuiltinTopicDataImpl &other) {
    if (this != &other) {
        TopicBuiltinTopicDataImpl copy(other);
        swap(*this, copy);
    }
    return *this;
}

TopicBuiltinTopicDataImpl::~TopicBuiltinTopicDataImpl() { DDS_TopicBuiltinTopicData_finalize(&native_); }

// The two names may be null in one record and empty in the other and still match, through
// textsEqual(). The policies use the C comparison functions.
bool TopicBuiltinTopicDataImpl::operator==(const TopicBuiltinTopicDataImpl &other) const {
    const native_type &l = native_;
    const native_type &r = other.native_;
    return DDS_BuiltinTopicKey_equals(&l.key, &r.key) && textsEqual(l.name, r.name) &&
           textsEqual(l.type_name, r.type_name) && DDS_DurabilityQosPolicy_equals(&l.durability, &r.durability) &&
           DDS_DurabilityServiceQosPolicy_equals(&l.durability_service, &r.durability_service) &&
           DDS_DeadlineQosPolicy_equals(&l.deadline, &r.deadline) &&
           DDS_LatencyBudgetQosPolicy_equalI(&l.latency_budget, &r.latency_budget) &&
           DDS_LivelinessQosPolicy_equals(&l.liveliness, &r.liveliness) &&
           DDS_ReliabilityQosPolicy_equals(&l.reliability, &r.reliability) &&
           DDS_TransportPriorityQosPolicy_equals(&l.transport_priority, &r.transport_priority) &&
           DDS_LifespanQosPolicy_equals(&l.lifespan, &r.lifespan) &&
           DDS_DestinationOrderQosPolicy_equals(&l.destination_order, &r.destination_order) &&
           DDS_HistoryQosPolicy_equals(&l.history, &r.history) &&
           DDS_ResourceLimitsQosPolicy_equals(&l.resource_limits, &r.resource_limits) &&
           DDS_OwnershipQosPolicy_equals(&l.ownership, &r.ownership) &&
           DDS_TopicDataQosPolicy_equals(&l.topic_data, &r.topic_data) &&
           DDS_DataRepresentationQosPolicy_equals(&l.representation, &r.representation);
}

// ---- Publication ------------------------------------------------------------------------

PublicationBuiltinTopicDataImpl::PublicationBuiltinTopicDataImpl() {
    initializeRecord(native_, DDS_PublicationBuiltinTopicData_initialize, DDS_PublicationBuiltinTopicData_finalize,
                     [](native_type &n) { defaultRepresentation(n.representation); });
}

PublicationBuiltinTopicDataImpl::PublicationBuiltinTopicDataImpl(const PublicationBuiltinTopicDataImpl &other)
    : PublicationBuiltinTopicDataImpl() {
    copyRecord(DDS_PublicationBuiltinTopicData_copy, native_, other.native_);
}

// Starts from a record initialized without string allocation, so nothing here has to throw, and
// then trades contents. The source is left with that bare record, which its destructor finalizes
// as usual.
PublicationBuiltinTopicDataImpl::PublicationBuiltinTopicDataImpl(PublicationBuiltinTopicDataImpl &&other) noexcept {
    DDS_PublicationBuiltinTopicData_initialize_no_string_allocI(&native_);
    swap(*this, other);
}

// Self-assignment is skipped to save the copy, not for correctness: copy and swap would work on
// the same object too.
PublicationBuiltinTopicDataImpl &PublicationBuiltinTopicDataImpl::operator=(
    const PublicationBuiltinTopicDataImpl &other) {
    if (this != &other) {
        PublicationBuiltinTopicDataImpl copy(other);
        swap(*this, copy);
    }
    return *this;
}

PublicationBuiltinTopicDataImpl::~PublicationBuiltinTopicDataImpl() {
    DDS_PublicationBuiltinTopicData_finalize(&native_);
}

// Makes a new type on each call, by cloning or converting, so the result is independent of this
// record. The result is empty when the record carries no type information.
OptionalType PublicationBuiltinTopicDataImpl::type() const { return dataTypeOf(native_.type_code, native_.type); }

// The cheap alternative to type(): no clone, but a serialized type code throws
// PreconditionNotMetError, and the result is tied to this record.
const OptionalType &PublicationBuiltinTopicDataImpl::get_type_no_copy() const {
    return typeCodeInPlace(native_.type_code);
}

// Compares the plain fields and policies first and the data types last. Since type() may clone,
// convert and throw, this comparison can throw as well.
bool PublicationBuiltinTopicDataImpl::operator==(const PublicationBuiltinTopicDataImpl &other) const {
    const native_type &l = native_;
    const native_type &r = other.native_;
    const bool fieldsEqual =
        DDS_BuiltinTopicKey_equals(&l.key, &r.key) &&
        DDS_BuiltinTopicKey_equals(&l.participant_key, &r.participant_key) && textsEqual(l.topic_name, r.topic_name) &&
        textsEqual(l.type_name, r.type_name) && l.max_sample_serialized_size == r.max_sample_serialized_size &&
        DDS_DurabilityQosPolicy_equals(&l.durability, &r.durability) &&
        DDS_DeadlineQosPolicy_equals(&l.deadline, &r.deadline) &&
        DDS_LatencyBudgetQosPolicy_equalI(&l.latency_budget, &r.latency_budget) &&
        DDS_LivelinessQosPolicy_equals(&l.liveliness, &r.liveliness) &&
        DDS_ReliabilityQosPolicy_equals(&l.reliability, &r.reliability) &&
        DDS_LifespanQosPolicy_equals(&l.lifespan, &r.lifespan) &&
        DDS_OwnershipQosPolicy_equals(&l.ownership, &r.ownership) &&
        DDS_OwnershipStrengthQosPolicy_equals(&l.ownership_strength, &r.ownership_strength) &&
        DDS_DestinationOrderQosPolicy_equals(&l.destination_order, &r.destination_order) &&
        DDS_PresentationQosPolicy_equals(&l.presentation, &r.presentation) &&
        DDS_PartitionQosPolicy_equals(&l.partition, &r.partition) &&
        DDS_TopicDataQosPolicy_equals(&l.topic_data, &r.topic_data) &&
        DDS_GroupDataQosPolicy_equals(&l.group_data, &r.group_data) && typeObjectsEqual(l.type, r.type) &&
        DDS_DataTagQosPolicy_equals(&l.data_tags, &r.data_tags) &&
        DDS_BuiltinTopicKey_equals(&l.publisher_key, &r.publisher_key) &&
        DDS_PropertyQosPolicy_equals(&l.property, &r.property, DDS_BOOLEAN_FALSE) &&
        locatorsEqual(l.unicast_locators, r.unicast_locators) && DDS_GUID_equals(&l.virtual_guid, &r.virtual_guid) &&
        DDS_ServiceQosPolicy_equals(&l.service, &r.service) &&
        octetsEqual(&l.rtps_protocol_version, &r.rtps_protocol_version, sizeof l.rtps_protocol_version) &&
        octetsEqual(&l.rtps_vendor_id, &r.rtps_vendor_id, sizeof l.rtps_vendor_id) &&
        productVersionsEqual(l.product_version, r.product_version) &&
        DDS_LocatorFilterQosPolicy_equals(&l.locator_filter, &r.locator_filter) &&
        booleansEqual(l.disable_positive_acks, r.disable_positive_acks) && l.send_queue_size == r.send_queue_size &&
        booleansEqual(l.is_incompatible, r.is_incompatible) &&
        DDS_EntityNameQosPolicy_equals(&l.publication_name, &r.publication_name) &&
        DDS_DataRepresentationQosPolicy_equals(&l.representation, &r.representation);
    // The short circuit matters: if a field already differs, no type is built. Otherwise both
    // types are made as temporaries, compared and dropped. This step finds differences in type
    // codes, which typeObjectsEqual() above does not look at.
    return fieldsEqual && dataTypesEqual(type(), other.type());
}

// ---- Subscription -----------------------------------------------------------------------

SubscriptionBuiltinTopicDataImpl::SubscriptionBuiltinTopicDataImpl() {
    initializeRecord(native_, DDS_SubscriptionBuiltinTopicData_initialize, DDS_SubscriptionBuiltinTopicData_finalize,
                     [](native_type &n) { defaultRepresentation(n.representation); });
}

SubscriptionBuiltinTopicDataImpl::SubscriptionBuiltinTopicDataImpl(const SubscriptionBuiltinTopicDataImpl &other)
    : SubscriptionBuiltinTopicDataImpl() {
    copyRecord(DDS_SubscriptionBuiltinTopicData_copy, native_, other.native_);
}

// As with publications, a bare record is traded for the contents of the source, which stays
// destructible.
SubscriptionBuiltinTopicDataImpl::SubscriptionBuiltinTopicDataImpl(SubscriptionBuiltinTopicDataImpl &&other) noexcept {
    DDS_SubscriptionBuiltinTopicData_initialize_no_string_allocI(&native_);
    swap(*this, other);
}

// The copy is complete before this object is touched, so readers of the code can rely on all or
// nothing.
SubscriptionBuiltinTopicDataImpl &SubscriptionBuiltinTopicDataImpl::operator=(
    const SubscriptionBuiltinTopicDataImpl &other) {
    if (this != &other) {
        SubscriptionBuiltinTopicDataImpl copy(other);
        swap(*this, copy);
    }
    return *this;
}

SubscriptionBuiltinTopicDataImpl::~SubscriptionBuiltinTopicDataImpl() {
    DDS_SubscriptionBuiltinTopicData_finalize(&native_);
}

// Each call builds an independent type; a caller that needs it repeatedly should keep the result.
OptionalType SubscriptionBuiltinTopicDataImpl::type() const { return dataTypeOf(native_.type_code, native_.type); }

// Subject to the same limits as its publication counterpart: no serialized type codes, and no use
// beyond the life of this record.
const OptionalType &SubscriptionBuiltinTopicDataImpl::get_type_no_copy() const {
    return typeCodeInPlace(native_.type_code);
}

// Differs from the publication comparison in the fields of the receiving side, such as the
// time-based filter, type consistency, multicast locators and content filter.
bool SubscriptionBuiltinTopicDataImpl::operator==(const SubscriptionBuiltinTopicDataImpl &other) const {
    const native_type &l = native_;
    const native_type &r = other.native_;
    const bool fieldsEqual =
        DDS_BuiltinTopicKey_equals(&l.key, &r.key) &&
        DDS_BuiltinTopicKey_equals(&l.participant_key, &r.participant_key) && textsEqual(l.topic_name, r.topic_name) &&
        textsEqual(l.type_name, r.type_name) && DDS_DurabilityQosPolicy_equals(&l.durability, &r.durability) &&
        DDS_DeadlineQosPolicy_equals(&l.deadline, &r.deadline) &&
        DDS_LatencyBudgetQosPolicy_equalI(&l.latency_budget, &r.latency_budget) &&
        DDS_LivelinessQosPolicy_equals(&l.liveliness, &r.liveliness) &&
        DDS_ReliabilityQosPolicy_equals(&l.reliability, &r.reliability) &&
        DDS_OwnershipQosPolicy_equals(&l.ownership, &r.ownership) &&
        DDS_DestinationOrderQosPolicy_equals(&l.destination_order, &r.destination_order) &&
        DDS_UserDataQosPolicy_equals(&l.user_data, &r.user_data) &&
        DDS_TimeBasedFilterQosPolicy_equals(&l.time_based_filter, &r.time_based_filter) &&
        DDS_PresentationQosPolicy_equals(&l.presentation, &r.presentation) &&
        DDS_PartitionQosPolicy_equals(&l.partition, &r.partition) &&
        DDS_TopicDataQosPolicy_equals(&l.topic_data, &r.topic_data) &&
        DDS_GroupDataQosPolicy_equals(&l.group_data, &r.group_data) &&
        DDS_TypeConsistencyEnforcementQosPolicy_equals(&l.type_consistency, &r.type_consistency) &&
        typeObjectsEqual(l.type, r.type) &&
        DDS_DataRepresentationQosPolicy_equals(&l.representation, &r.representation) &&
        DDS_DataTagQosPolicy_equals(&l.data_tags, &r.data_tags) &&
        DDS_BuiltinTopicKey_equals(&l.subscriber_key, &r.subscriber_key) &&
        DDS_PropertyQosPolicy_equals(&l.property, &r.property, DDS_BOOLEAN_FALSE) &&
        locatorsEqual(l.unicast_locators, r.unicast_locators) &&
        locatorsEqual(l.multicast_locators, r.multicast_locators) &&
        DDS_ContentFilterProperty_equals(&l.content_filter_property, &r.content_filter_property) &&
        DDS_GUID_equals(&l.virtual_guid, &r.virtual_guid) && DDS_ServiceQosPolicy_equals(&l.service, &r.service) &&
        octetsEqual(&l.rtps_protocol_version, &r.rtps_protocol_version, sizeof l.rtps_protocol_version) &&
        octetsEqual(&l.rtps_vendor_id, &r.rtps_vendor_id, sizeof l.rtps_vendor_id) &&
        productVersionsEqual(l.product_version, r.product_version) &&
        booleansEqual(l.disable_positive_acks, r.disable_positive_acks) &&
        booleansEqual(l.expects_inline_qos, r.expects_inline_qos) && l.receive_queue_size == r.receive_queue_size &&
        booleansEqual(l.is_incompatible, r.is_incompatible) &&
        DDS_EntityNameQosPolicy_equals(&l.subscription_name, &r.subscription_name);
    // Types are built and compared only if the fields match, since that is the costly part and the
    // one that may throw.
    return fieldsEqual && dataTypesEqual(type(), other.type());
}

// ---- Service request --------------------------------------------------------------------

ServiceRequest::ServiceRequest() : native_() {
    native_.instance_id = DDS_GUID_UNKNOWN;
    DDS_OctetSeq_initialize(&native_.request_body);
}

// Delegation provides the initialized body sequence that DDS_OctetSeq_copy needs as its target.
// The two ids are plain values and are assigned directly.
ServiceRequest::ServiceRequest(const ServiceRequest &other) : ServiceRequest() {
    native_.service_id = other.native_.service_id;
    native_.instance_id = other.native_.instance_id;
    if (DDS_OctetSeq_copy(&native_.request_body, &other.native_.request_body) == nullptr) {
        DDS_OctetSeq_finalize(&native_.request_body);
        throw std::bad_alloc();
    }
}

// Uses copy and swap, so the previous body is released by the destructor of the local copy.
ServiceRequest &ServiceRequest::operator=(const ServiceRequest &other) {
    if (this != &other) {
        ServiceRequest copy(other);
        swap(*this, copy);
    }
    return *this;
}

ServiceRequest::~ServiceRequest() { DDS_OctetSeq_finalize(&native_.request_body); }

// The body is compared as bytes without being interpreted, so two requests are equal when service,
// instance and body match.
bool ServiceRequest::operator==(const ServiceRequest &other) const {
    return native_.service_id == other.native_.service_id &&
           DDS_GUID_equals(&native_.instance_id, &other.native_.instance_id) &&
           DDS_OctetSeq_equals(&native_.request_body, &other.native_.request_body);
}

// Returns a copy, so changes to the vector do not reach the request; the setter below writes them
// back. An empty body gives an empty vector.
std::vector<uint8_t> ServiceRequest::request_body() const {
    std::vector<uint8_t> body(static_cast<std::size_t>(DDS_OctetSeq_get_length(&native_.request_body)));
    for (std::size_t i = 0; i < body.size(); ++i) {
        body[i] = *DDS_OctetSeq_get_reference(&native_.request_body, static_cast<DDS_Long>(i));
    }
    return body;
}

ServiceRequest &ServiceRequest::request_body(const std::vector<uint8_t> &body) {
    // C sequences count with DDS_Long, while a vector uses a wider unsigned size, hence the
    // conversion before the sequence is resized.
    const DDS_Long length = zuv::util::size_cast<DDS_Long>(body.size());
    // Length and maximum are both set to the new size, and the loop then overwrites each element.
    // With an empty vector the length becomes 0 and the loop does not run.
    if (!DDS_OctetSeq_ensure_length(&native_.request_body, length, length)) throw std::bad_alloc();
    for (DDS_Long i = 0; i < length; ++i) {
        *DDS_OctetSeq_get_reference(&native_.request_body, i) = body[static_cast<std::size_t>(i)];
    }
    return *this;
}

// ---- Virtual subscription ---------------------------------------------------------------

VirtualSubscriptionBuiltinTopicData::VirtualSubscriptionBuiltinTopicData() : native_() {}

VirtualSubscriptionBuiltinTopicData::VirtualSubscriptionBuiltinTopicData(
    const VirtualSubscriptionBuiltinTopicData &other)
    : native_() {
    // Key and quorum are plain values. The strings follow separately because each needs its own
    // allocation.
    native_.key = other.native_.key;
    native_.quorum = other.native_.quorum;
    try {
        zuv::core::detail::set_optional_string(native_.topic_name, other.native_.topic_name);
        zuv::core::detail::set_optional_string(native_.name, other.native_.name);
    } catch (...) {
        // This constructor does not delegate, so the destructor will not run after a throw. If
        // copying the second string fails, the first one has to be freed here.
        DDS_String_free(native_.topic_name);
        throw;
    }
}

// Works on a complete copy, so a failed string allocation leaves both names of this object intact.
VirtualSubscriptionBuiltinTopicData &VirtualSubscriptionBuiltinTopicData::operator=(
    const VirtualSubscriptionBuiltinTopicData &other) {
    if (this != &other) {
        VirtualSubscriptionBuiltinTopicData copy(other);
        swap(*this, copy);
    }
    return *this;
}

// The record owns its two strings and has no C finalize function in use here, so they are freed
// one by one.
VirtualSubscriptionBuiltinTopicData::~VirtualSubscriptionBuiltinTopicData() {
    DDS_String_free(native_.topic_name);
    DDS_String_free(native_.name);
}

// Unset and empty names are equal here too, through textsEqual().
bool VirtualSubscriptionBuiltinTopicData::operator==(const VirtualSubscriptionBuiltinTopicData &other) const {
    return DDS_BuiltinTopicKey_equals(&native_.key, &other.native_.key) &&
           textsEqual(native_.topic_name, other.native_.topic_name) && textsEqual(native_.name, other.native_.name) &&
           native_.quorum == other.native_.quorum;
}

// ---- Swaps ---------------------------------------------------------------------------------

void swap(ParticipantBuiltinTopicDataImpl &left, ParticipantBuiltinTopicDataImpl &right) noexcept {
    std::swap(left.native(), right.native());
}
void swap(TopicBuiltinTopicDataImpl &left, TopicBuiltinTopicDataImpl &right) noexcept {
    std::swap(left.native(), right.native());
}
// The move constructor uses this too, so it must stay free of allocations and exceptions.
void swap(PublicationBuiltinTopicDataImpl &left, PublicationBuiltinTopicDataImpl &right) noexcept {
    std::swap(left.native(), right.native());
}
void swap(SubscriptionBuiltinTopicDataImpl &left, SubscriptionBuiltinTopicDataImpl &right) noexcept {
    std::swap(left.native(), right.native());
}
// The body sequence changes hands as a struct; its bytes are not copied.
void swap(ServiceRequest &left, ServiceRequest &right) noexcept { std::swap(left.native(), right.native()); }
// Both string pointers trade owners, so each string is still freed exactly once, by the object
// that holds it afterwards.
void swap(VirtualSubscriptionBuiltinTopicData &left, VirtualSubscriptionBuiltinTopicData &right) noexcept {
    std::swap(left.native(), right.native());
}

}  // namespace zuv::topic
