// The implementations of the standard QoS policies: each is its C policy
// record and nothing else, so an entity's QoS record can be used as these
// classes in place.  Accessors carry the C members' names; durations,
// booleans and kinds are converted on the way in and out.
#ifndef ZUV_CORE_POLICY_CORE_POLICY_IMPL_HPP
#define ZUV_CORE_POLICY_CORE_POLICY_IMPL_HPP

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dds/core/duration.hpp"
#include "dds/core/policy/policy_kind.hpp"
#include "dds_c/dds_c_policy_data.h"
#include "dds_c/dds_c_policy_extension.h"
#include "dds_c/dds_c_qos_policy.h"
#include "zuv/core/compression_settings.hpp"
#include "zuv/core/detail/native_accessors.hpp"
#include "zuv/core/native_value.hpp"
#include "zuv/core/persistent_storage_settings.hpp"
#include "zuv/core/policy/policy_kind.hpp"

namespace zuv {
namespace core {
namespace policy {

// What begin() and end() of an empty octet or representation list point
// to, so that the two are equal.
extern const uint8_t DUMMY_END[2];
// A separate array from the octet one because the representation iterators are const int16_t
// pointers. It serves as an address to compare, not as data to read.
extern const int16_t DUMMY_END_DATA_REP[1];

namespace detail {

// The default records of the policies that default to a constant.
inline constexpr DDS_Duration_t kInfiniteDuration = DDS_DURATION_INFINITE_INITIALIZER;
inline constexpr DDS_Duration_t kZeroDuration = DDS_DURATION_ZERO_INITIALIZER;
// From here on, each default is used as a reference template argument of PlainAdapter, so its
// address is part of the adapter's type. The inline keyword gives the constant one address in the
// whole program; without it each translation unit would have its own copy and so its own adapter
// type. The initializers are positional and must follow the member order of the C record.
inline constexpr DDS_DeadlineQosPolicy kDeadlineDefault = {kInfiniteDuration};
inline constexpr DDS_LatencyBudgetQosPolicy kLatencyBudgetDefault = {kZeroDuration};
inline constexpr DDS_LifespanQosPolicy kLifespanDefault = {kInfiniteDuration};
inline constexpr DDS_TimeBasedFilterQosPolicy kTimeBasedFilterDefault = {kZeroDuration};
inline constexpr DDS_TransportPriorityQosPolicy kTransportPriorityDefault = {0};
inline constexpr DDS_OwnershipQosPolicy kOwnershipDefault = {DDS_SHARED_OWNERSHIP_QOS};
inline constexpr DDS_OwnershipStrengthQosPolicy kOwnershipStrengthDefault = {0};
inline constexpr DDS_HistoryQosPolicy kHistoryDefault = {DDS_KEEP_LAST_HISTORY_QOS, 1};
inline constexpr DDS_PresentationQosPolicy kPresentationDefault = {DDS_INSTANCE_PRESENTATION_QOS, 0, 0, 1};
inline constexpr DDS_EntityFactoryQosPolicy kEntityFactoryDefault = {1};
// The three -1 values mean unlimited. The two 32s are the initial counts, and the three-argument
// constructor of ResourceLimitsImpl compares against the same number, so the two places have to
// change together.
inline constexpr DDS_ResourceLimitsQosPolicy kResourceLimitsDefault = {-1, -1, -1, 32, 32, 1};
inline constexpr DDS_TypeConsistencyEnforcementQosPolicy kTypeConsistencyEnforcementDefault = {
    DDS_AUTO_TYPE_COERCION, 1, 1, 0, 0, 0, 0};
// No cleanup delay, a keep-last history of depth 1, and -1 for the three resource maxima.
inline constexpr DDS_DurabilityServiceQosPolicy kDurabilityServiceDefault = {
    kZeroDuration, DDS_KEEP_LAST_HISTORY_QOS, 1, -1, -1, -1};
// The closing pair is the source timestamp tolerance in seconds and nanoseconds: {30, 0} is 30
// seconds.
inline constexpr DDS_DestinationOrderQosPolicy kDestinationOrderDefault = {
    DDS_BY_RECEPTION_TIMESTAMP_DESTINATIONORDER_QOS, DDS_INSTANCE_SCOPE_DESTINATIONORDER_QOS, {30, 0}};
// An infinite lease, with 3 as the number of assertions per lease duration.
inline constexpr DDS_LivelinessQosPolicy kLivelinessDefault = {DDS_AUTOMATIC_LIVELINESS_QOS, kInfiniteDuration, 3};
// The pair {0, 100000000} is the maximum blocking time: 0 seconds and 100,000,000 nanoseconds,
// that is 100 milliseconds.
inline constexpr DDS_ReliabilityQosPolicy kReliabilityDefault = {DDS_BEST_EFFORT_RELIABILITY_QOS,
                                                                 {0, 100000000},
                                                                 DDS_PROTOCOL_ACKNOWLEDGMENT_MODE,
                                                                 DDS_NO_RECOVER_INSTANCE_STATE_CONSISTENCY};
// The leading 0 turns automatic disposal on unregistering off; both purge delays are infinite.
inline constexpr DDS_WriterDataLifecycleQosPolicy kWriterDataLifecycleDefault = {0, kInfiniteDuration,
                                                                                 kInfiniteDuration};
// Three of the four delays are infinite and the last is zero, so a reordering of the C record's
// members would silently move the zero to another delay.
inline constexpr DDS_ReaderDataLifecycleQosPolicy kReaderDataLifecycleDefault = {kInfiniteDuration, kInfiniteDuration,
                                                                                 kInfiniteDuration, kZeroDuration};

// Hands the two fields over as they are, seconds first; no unit conversion takes place.
inline dds::core::Duration to_duration(const DDS_Duration_t &d) { return dds::core::Duration(d.sec, d.nanosec); }
// Brace initialization refuses a narrowing conversion at compile time, so a change in the width or
// sign of either type's fields shows up here.
inline DDS_Duration_t to_native_duration(const dds::core::Duration &d) { return DDS_Duration_t{d.sec(), d.nanosec()}; }
// Writes exactly 1 for true. WriterDataLifecycleImpl depends on that, because its getter compares
// with 1 instead of testing for non-zero.
inline DDS_Boolean to_native_boolean(bool b) { return b ? 1 : 0; }

// The octets of an opaque-data record, and their changes.
std::vector<uint8_t> &octets_of(const DDS_OctetSeq &seq, std::vector<uint8_t> &dst);
// Replaces the sequence's content from a pointer range; the range constructors and the
// value(first, last) setters of the opaque-data policies come through here.
void assign_octets(DDS_OctetSeq &seq, const uint8_t *first, const uint8_t *last);
void resize_octets(DDS_OctetSeq &seq, size_t count);
// A change of length can move the sequence's buffer, so fetch both pointers again after assigning
// or resizing.
const uint8_t *octets_begin(const DDS_OctetSeq &seq);
const uint8_t *octets_end(const DDS_OctetSeq &seq);

}  // namespace detail

// Defines NAMEAdapter for a record that can be copied by plain assignment. DEFAULT is written
// without its namespace, since the macro adds detail:: itself. A record with a member that owns
// memory must not use this: two values would then share one pointer and nothing would free it.
// Such records take OwningAdapter instead.
#define ZUV_PLAIN_POLICY_ADAPTER(NAME, RECORD, DEFAULT, EQUALS) \
    using NAME##Adapter = PlainAdapter<RECORD, detail::DEFAULT, EQUALS>

// MEMBER is both the accessor's name and the C member's name, so a misspelt one fails to compile.
// The getter returns a Duration by value, so changing the result leaves the policy as it was. The
// setter returns the object itself, and CLASS must therefore name the enclosing class for calls to
// chain.
#define ZUV_DURATION_ACCESSOR(CLASS, MEMBER)                                           \
    dds::core::Duration MEMBER() const { return detail::to_duration(native_.MEMBER); } \
    CLASS &MEMBER(const dds::core::Duration &d) {                                      \
        native_.MEMBER = detail::to_native_duration(d);                                \
        return *this;                                                                  \
    }

// Stores the number unchecked, so special values such as -1 for unlimited pass through, and so
// does a number that makes no sense for the policy.
#define ZUV_INT_ACCESSOR(CLASS, MEMBER)               \
    int32_t MEMBER() const { return native_.MEMBER; } \
    CLASS &MEMBER(int32_t v) {                        \
        native_.MEMBER = v;                           \
        return *this;                                 \
    }

// Reads any non-zero octet as true but writes just 0 or 1. An octet of 2, for instance, reads as
// true, and setting that true back stores 1.
#define ZUV_BOOL_ACCESSOR(CLASS, MEMBER)                \
    bool MEMBER() const { return native_.MEMBER != 0; } \
    CLASS &MEMBER(bool v) {                             \
        native_.MEMBER = detail::to_native_boolean(v);  \
        return *this;                                   \
    }

// Converts by casts in both directions, with no table between them. The enumerators of KIND and
// CKIND must therefore have equal numeric values; renumbering one side would change the meaning of
// stored kinds without an error.
#define ZUV_KIND_ACCESSOR(CLASS, MEMBER, KIND, CKIND)                       \
    KIND MEMBER() const { return static_cast<KIND::type>(native_.MEMBER); } \
    CLASS &MEMBER(KIND v) {                                                 \
        native_.MEMBER = static_cast<CKIND>(v.underlying());                \
        return *this;                                                       \
    }

// ---- Opaque data: user, topic and group data --------------------------------

#define ZUV_OPAQUE_DATA_POLICY(NAME)                                                                                   \
    using NAME##Adapter =                                                                                              \
        OwningAdapter<DDS_##NAME##QosPolicy, DDS_##NAME##QosPolicy_initialize, DDS_##NAME##QosPolicy_finalize,         \
                      DDS_##NAME##QosPolicy_copy, DDS_##NAME##QosPolicy_equals>;                                       \
    class NAME##Impl : public NativeValue<NAME##Adapter> {                                                             \
    public:                                                                                                            \
        NAME##Impl() = default;                                                                                        \
        NAME##Impl(const uint8_t *first, const uint8_t *last) {                                                        \
            set_up([&](DDS_##NAME##QosPolicy &n) { detail::assign_octets(n.value, first, last); });                    \
        }                                                                                                              \
        std::vector<uint8_t> &value(std::vector<uint8_t> &dst) const { return detail::octets_of(native_.value, dst); } \
        std::vector<uint8_t> value() const {                                                                           \
            std::vector<uint8_t> octets;                                                                               \
            return detail::octets_of(native_.value, octets);                                                           \
        }                                                                                                              \
        NAME##Impl &value(const uint8_t *first, const uint8_t *last) {                                                 \
            detail::assign_octets(native_.value, first, last);                                                         \
            return *this;                                                                                              \
        }                                                                                                              \
        const uint8_t *begin() const { return detail::octets_begin(native_.value); }                                   \
        const uint8_t *end() const { return detail::octets_end(native_.value); }                                       \
        size_t length() const { return native_.value.length; }                                                         \
        NAME##Impl &resize(size_t n) {                                                                                 \
            detail::resize_octets(native_.value, n);                                                                   \
            return *this;                                                                                              \
        }                                                                                                              \
    }

// The copies of these three policies are deep, through the record's C copy operation. value(dst)
// fills the caller's vector and returns it, so a loop can reuse one buffer. value() fills a local
// vector and returns a copy of it, made before the local is destroyed, at the cost of copying the
// octets twice.
ZUV_OPAQUE_DATA_POLICY(UserData);
// The macro pastes the name into the record type, its four C operations and the class name, so
// TopicData gives DDS_TopicDataQosPolicy and TopicDataImpl. A policy fits here if its C names
// follow that pattern and its record has an octet sequence called value.
ZUV_OPAQUE_DATA_POLICY(TopicData);
ZUV_OPAQUE_DATA_POLICY(GroupData);

#undef ZUV_OPAQUE_DATA_POLICY

// ---- Durability --------------------------------------------------------------

using DurabilityAdapter =
    OwningAdapter<DDS_DurabilityQosPolicy, DDS_DurabilityQosPolicy_initialize, DDS_DurabilityQosPolicy_finalize,
                  DDS_DurabilityQosPolicy_copy, DDS_DurabilityQosPolicy_equals>;

// Uses OwningAdapter because the nested storage settings hold file names: copying the record by
// assignment would leave two policies pointing at the same strings.
class DurabilityImpl : public NativeValue<DurabilityAdapter> {
public:
    DurabilityImpl() = default;
    // The parameter hides the accessor of the same name, so this-> is needed to reach the setter.
    // The other members keep what the C initialize operation gave them.
    explicit DurabilityImpl(dds::core::policy::DurabilityKind kind) { this->kind(kind); }
    ZUV_KIND_ACCESSOR(DurabilityImpl, kind, dds::core::policy::DurabilityKind, DDS_DurabilityQosPolicyKind)
    ZUV_BOOL_ACCESSOR(DurabilityImpl, direct_communication)
    ZUV_INT_ACCESSOR(DurabilityImpl, writer_depth)
    ZUV_NATIVE_RECORD(DurabilityImpl, storage_settings, zuv::core::PersistentStorageSettings)
};

// ---- Durability service --------------------------------------------------------

ZUV_PLAIN_POLICY_ADAPTER(DurabilityService, DDS_DurabilityServiceQosPolicy, kDurabilityServiceDefault,
                         DDS_DurabilityServiceQosPolicy_equals);

// There is no constructor from values, so changes are chained on a default object, as in
// history_kind(k).history_depth(5). The setters are independent: none checks the depth against the
// kind or against the maxima.
class DurabilityServiceImpl : public NativeValue<DurabilityServiceAdapter> {
public:
    DurabilityServiceImpl() = default;
    ZUV_DURATION_ACCESSOR(DurabilityServiceImpl, service_cleanup_delay)
    ZUV_KIND_ACCESSOR(DurabilityServiceImpl, history_kind, dds::core::policy::HistoryKind, DDS_HistoryQosPolicyKind)
    ZUV_INT_ACCESSOR(DurabilityServiceImpl, history_depth)
    ZUV_INT_ACCESSOR(DurabilityServiceImpl, max_samples)
    ZUV_INT_ACCESSOR(DurabilityServiceImpl, max_instances)
    ZUV_INT_ACCESSOR(DurabilityServiceImpl, max_samples_per_instance)
};

// ---- Presentation ----------------------------------------------------------------

ZUV_PLAIN_POLICY_ADAPTER(Presentation, DDS_PresentationQosPolicy, kPresentationDefault,
                         DDS_PresentationQosPolicy_equals);

// Each setter touches one member of the record, so access scope and the flags can be changed in
// any order.
class PresentationImpl : public NativeValue<PresentationAdapter> {
public:
    PresentationImpl() = default;
    // Sets three members; drop_incomplete_coherent_set keeps its value from kPresentationDefault.
    // The two flags are neighbouring bools, so arguments passed in the wrong order still compile.
    PresentationImpl(dds::core::policy::PresentationAccessScopeKind access_scope, bool coherent_access,
                     bool ordered_access) {
        // Only the first call needs this->, to get past the parameter of the same name. The later
        // ones are looked up in the PresentationImpl reference that the call before returned.
        this->access_scope(access_scope).coherent_access(coherent_access).ordered_access(ordered_access);
    }
    ZUV_KIND_ACCESSOR(PresentationImpl, access_scope, dds::core::policy::PresentationAccessScopeKind,
                      DDS_PresentationQosPolicyAccessScopeKind)
    ZUV_BOOL_ACCESSOR(PresentationImpl, coherent_access)
    ZUV_BOOL_ACCESSOR(PresentationImpl, ordered_access)
    ZUV_BOOL_ACCESSOR(PresentationImpl, drop_incomplete_coherent_set)
};

// ---- Single-duration policies ------------------------------------------------------

#define ZUV_SINGLE_DURATION_POLICY(NAME, MEMBER, DEFAULT, EQUALS)           \
    ZUV_PLAIN_POLICY_ADAPTER(NAME, DDS_##NAME##QosPolicy, DEFAULT, EQUALS); \
    class NAME##Impl : public NativeValue<NAME##Adapter> {                  \
    public:                                                                 \
        NAME##Impl() = default;                                             \
        explicit NAME##Impl(const dds::core::Duration &d) { MEMBER(d); }    \
        ZUV_DURATION_ACCESSOR(NAME##Impl, MEMBER)                           \
    }

// Infinite by default, which in DDS means no deadline is enforced. The constructor that the macro
// makes is explicit, so a plain Duration does not turn into a policy unnoticed; this also keeps
// apart the four policies that differ in meaning but hold one duration each.
ZUV_SINGLE_DURATION_POLICY(Deadline, period, kDeadlineDefault, DDS_DeadlineQosPolicy_equals);
// The comparison function's name does not end in _equals as the others do. The macro takes the
// function as an argument for such cases; pasting the name together from NAME, as
// ZUV_SINGLE_VALUE_POLICY does, would not find it.
ZUV_SINGLE_DURATION_POLICY(LatencyBudget, duration, kLatencyBudgetDefault, DDS_LatencyBudgetQosPolicy_equalI);
// A zero separation by default, so no sample is held back for arriving too soon after another.
ZUV_SINGLE_DURATION_POLICY(TimeBasedFilter, minimum_separation, kTimeBasedFilterDefault,
                           DDS_TimeBasedFilterQosPolicy_equals);
// Infinite by default, so samples do not expire by age.
ZUV_SINGLE_DURATION_POLICY(Lifespan, duration, kLifespanDefault, DDS_LifespanQosPolicy_equals);

#undef ZUV_SINGLE_DURATION_POLICY

// ---- Single-integer policies --------------------------------------------------------

#define ZUV_SINGLE_VALUE_POLICY(NAME, DEFAULT)                                                    \
    ZUV_PLAIN_POLICY_ADAPTER(NAME, DDS_##NAME##QosPolicy, DEFAULT, DDS_##NAME##QosPolicy_equals); \
    class NAME##Impl : public NativeValue<NAME##Adapter> {                                        \
    public:                                                                                       \
        NAME##Impl() = default;                                                                   \
        explicit NAME##Impl(int32_t v) { value(v); }                                              \
        ZUV_INT_ACCESSOR(NAME##Impl, value)                                                       \
    }

// The record's type and its equality function are both pasted from the name, so the C side has to
// supply DDS_OwnershipStrengthQosPolicy and the same name with _equals. The default strength is 0,
// and DDS uses the strength only where ownership is exclusive.
ZUV_SINGLE_VALUE_POLICY(OwnershipStrength, kOwnershipStrengthDefault);
// Default 0. As with the strength, the explicit constructor stops a bare integer from being taken
// for a policy.
ZUV_SINGLE_VALUE_POLICY(TransportPriority, kTransportPriorityDefault);

#undef ZUV_SINGLE_VALUE_POLICY

// ---- Ownership ------------------------------------------------------------------------

ZUV_PLAIN_POLICY_ADAPTER(Ownership, DDS_OwnershipQosPolicy, kOwnershipDefault, DDS_OwnershipQosPolicy_equals);

// Shared ownership by default. The strength that ranks writers under exclusive ownership is a
// policy of its own, OwnershipStrengthImpl, and is not set from here.
class OwnershipImpl : public NativeValue<OwnershipAdapter> {
public:
    OwnershipImpl() = default;
    explicit OwnershipImpl(dds::core::policy::OwnershipKind kind) { this->kind(kind); }
    ZUV_KIND_ACCESSOR(OwnershipImpl, kind, dds::core::policy::OwnershipKind, DDS_OwnershipQosPolicyKind)
};

// ---- Liveliness -------------------------------------------------------------------------

ZUV_PLAIN_POLICY_ADAPTER(Liveliness, DDS_LivelinessQosPolicy, kLivelinessDefault, DDS_LivelinessQosPolicy_equals);

// A default object is automatic with an infinite lease, so liveliness is not lost through a lease
// running out until a finite duration is set.
class LivelinessImpl : public NativeValue<LivelinessAdapter> {
public:
    LivelinessImpl() = default;
    // Leaves assertions_per_lease_duration at the default of 3. Nothing here checks the lease
    // against it.
    LivelinessImpl(dds::core::policy::LivelinessKind kind, const dds::core::Duration &lease_duration) {
        this->kind(kind).lease_duration(lease_duration);
    }
    ZUV_KIND_ACCESSOR(LivelinessImpl, kind, dds::core::policy::LivelinessKind, DDS_LivelinessQosPolicyKind)
    ZUV_DURATION_ACCESSOR(LivelinessImpl, lease_duration)
    ZUV_INT_ACCESSOR(LivelinessImpl, assertions_per_lease_duration)
};

// ---- Partition ---------------------------------------------------------------------------

using PartitionAdapter =
    OwningAdapter<DDS_PartitionQosPolicy, DDS_PartitionQosPolicy_initialize, DDS_PartitionQosPolicy_finalize,
                  DDS_PartitionQosPolicy_copy, DDS_PartitionQosPolicy_equals>;

// Owns the strings of its partition names, hence the C copy and finalize operations in place of
// plain assignment.
class PartitionImpl : public NativeValue<PartitionAdapter> {
public:
    PartitionImpl() = default;
    // Explicit, as is the constructor from a list, so a string passed where a policy is expected
    // is a compile error.
    explicit PartitionImpl(const std::string &name);
    explicit PartitionImpl(const std::vector<std::string> &names);
    // Returns the names in a new vector. Changing that vector does not change the policy; pass it
    // back through name(names) to store it.
    std::vector<std::string> name() const;
    PartitionImpl &name(const std::vector<std::string> &names);
};

// ---- Reliability ---------------------------------------------------------------------------

ZUV_PLAIN_POLICY_ADAPTER(Reliability, DDS_ReliabilityQosPolicy, kReliabilityDefault, DDS_ReliabilityQosPolicy_equals);

// Best effort by default, with a blocking time of 100 milliseconds that stays in the record
// whichever kind is set later.
class ReliabilityImpl : public NativeValue<ReliabilityAdapter> {
public:
    ReliabilityImpl() = default;
    // The acknowledgment kind and the instance state consistency kind keep their defaults:
    // protocol acknowledgment and no recovery of instance state.
    ReliabilityImpl(dds::core::policy::ReliabilityKind kind, const dds::core::Duration &max_blocking_time) {
        this->kind(kind).max_blocking_time(max_blocking_time);
    }
    ZUV_KIND_ACCESSOR(ReliabilityImpl, kind, dds::core::policy::ReliabilityKind, DDS_ReliabilityQosPolicyKind)
    ZUV_DURATION_ACCESSOR(ReliabilityImpl, max_blocking_time)
    ZUV_KIND_ACCESSOR(ReliabilityImpl, acknowledgment_kind, AcknowledgmentKind,
                      DDS_ReliabilityQosPolicyAcknowledgmentModeKind)
    ZUV_KIND_ACCESSOR(ReliabilityImpl, instance_state_consistency_kind, InstanceStateConsistencyKind,
                      DDS_InstanceStateConsistencyKind)
};

// ---- Destination order ----------------------------------------------------------------------

ZUV_PLAIN_POLICY_ADAPTER(DestinationOrder, DDS_DestinationOrderQosPolicy, kDestinationOrderDefault,
                         DDS_DestinationOrderQosPolicy_equals);

// Three independent members; setting the kind does not adjust the scope or the tolerance.
class DestinationOrderImpl : public NativeValue<DestinationOrderAdapter> {
public:
    DestinationOrderImpl() = default;
    // Changes the kind alone, so a policy built for ordering by source timestamp starts with
    // instance scope and the 30-second tolerance.
    explicit DestinationOrderImpl(dds::core::policy::DestinationOrderKind kind) { this->kind(kind); }
    ZUV_KIND_ACCESSOR(DestinationOrderImpl, kind, dds::core::policy::DestinationOrderKind,
                      DDS_DestinationOrderQosPolicyKind)
    ZUV_KIND_ACCESSOR(DestinationOrderImpl, scope, DestinationOrderScopeKind, DDS_DestinationOrderQosPolicyScopeKind)
    ZUV_DURATION_ACCESSOR(DestinationOrderImpl, source_timestamp_tolerance)
};

// ---- History ------------------------------------------------------------------------------------

ZUV_PLAIN_POLICY_ADAPTER(History, DDS_HistoryQosPolicy, kHistoryDefault, DDS_HistoryQosPolicy_equals);

// Keep-last with depth 1 by default.
class HistoryImpl : public NativeValue<HistoryAdapter> {
public:
    HistoryImpl() = default;
    // The depth is stored whichever kind is given, and neither value is checked. Switching the
    // kind later through its accessor brings the stored depth back into use.
    HistoryImpl(dds::core::policy::HistoryKind kind, int32_t depth) { this->kind(kind).depth(depth); }
    ZUV_KIND_ACCESSOR(HistoryImpl, kind, dds::core::policy::HistoryKind, DDS_HistoryQosPolicyKind)
    ZUV_INT_ACCESSOR(HistoryImpl, depth)
};

// ---- Resource limits ------------------------------------------------------------------------------

ZUV_PLAIN_POLICY_ADAPTER(ResourceLimits, DDS_ResourceLimitsQosPolicy, kResourceLimitsDefault,
                         DDS_ResourceLimitsQosPolicy_equals);

// The adjustment of the initial counts belongs to the three-argument constructor. The accessors
// store one member each, so calling max_samples(10) on a default object leaves initial_samples at
// 32, and the caller has to lower it too.
class ResourceLimitsImpl : public NativeValue<ResourceLimitsAdapter> {
public:
    ResourceLimitsImpl() = default;
    // The initial counts follow maxima below 32 (unlimited, -1, included).
    ResourceLimitsImpl(int32_t max_samples, int32_t max_instances, int32_t max_samples_per_instance) {
        // Runs on a record that already holds kResourceLimitsDefault, so both initial counts are
        // 32 before the tests below.
        this->max_samples(max_samples).max_instances(max_instances).max_samples_per_instance(max_samples_per_instance);
        // With max_samples 10 the initial count becomes 10; with 32 or 100 the test fails and 32
        // stays; with -1 the initial count becomes -1 as well. Without this step, a maximum of 10
        // would sit beside an initial count of 32.
        if (max_samples < 32) native_.initial_samples = max_samples;
        // The same rule for instances, decided separately: maxima of 100 samples and 5 instances
        // give initial counts of 32 and 5. The limit per instance has no initial count to follow
        // it.
        if (max_instances < 32) native_.initial_instances = max_instances;
    }
    ZUV_INT_ACCESSOR(ResourceLimitsImpl, max_samples)
    ZUV_INT_ACCESSOR(ResourceLimitsImpl, max_instances)
    ZUV_INT_ACCESSOR(ResourceLimitsImpl, max_samples_per_instance)
    ZUV_INT_ACCESSOR(ResourceLimitsImpl, initial_samples)
    ZUV_INT_ACCESSOR(ResourceLimitsImpl, initial_instances)
    ZUV_INT_ACCESSOR(ResourceLimitsImpl, instance_hash_buckets)
};

// ---- Data lifecycles --------------------------------------------------------------------------------

ZUV_PLAIN_POLICY_ADAPTER(WriterDataLifecycle, DDS_WriterDataLifecycleQosPolicy, kWriterDataLifecycleDefault,
                         DDS_WriterDataLifecycleQosPolicy_equals);

// The autodispose accessors are written out instead of taken from ZUV_BOOL_ACCESSOR because the
// getter has a stricter test: an octet of 2 reads as false here, where the macro's getter would
// say true.
class WriterDataLifecycleImpl : public NativeValue<WriterDataLifecycleAdapter> {
public:
    WriterDataLifecycleImpl() = default;
    // Sets the flag through the setter below, and both purge delays stay infinite.
    explicit WriterDataLifecycleImpl(bool autodispose) { autodispose_unregistered_instances(autodispose); }
    // True only for the octet 1.
    bool autodispose_unregistered_instances() const { return native_.autodispose_unregistered_instances == 1; }
    // Has to store exactly 1 for true, or the getter above would report false; to_native_boolean
    // sees to that.
    WriterDataLifecycleImpl &autodispose_unregistered_instances(bool v) {
        native_.autodispose_unregistered_instances = detail::to_native_boolean(v);
        return *this;
    }
    ZUV_DURATION_ACCESSOR(WriterDataLifecycleImpl, autopurge_unregistered_instances_delay)
    ZUV_DURATION_ACCESSOR(WriterDataLifecycleImpl, autopurge_disposed_instances_delay)
};

ZUV_PLAIN_POLICY_ADAPTER(ReaderDataLifecycle, DDS_ReaderDataLifecycleQosPolicy, kReaderDataLifecycleDefault,
                         DDS_ReaderDataLifecycleQosPolicy_equals);

// Separate delays for samples and for instances, each in a no-writer and a disposed variant;
// setting one leaves the other three alone.
class ReaderDataLifecycleImpl : public NativeValue<ReaderDataLifecycleAdapter> {
public:
    ReaderDataLifecycleImpl() = default;
    // Sets the two sample delays and leaves the instance delays at their defaults. Both parameters
    // have the same type, so swapped arguments compile: the no-writer delay comes first.
    ReaderDataLifecycleImpl(const dds::core::Duration &nowriter_delay, const dds::core::Duration &disposed_delay) {
        autopurge_nowriter_samples_delay(nowriter_delay).autopurge_disposed_samples_delay(disposed_delay);
    }
    ZUV_DURATION_ACCESSOR(ReaderDataLifecycleImpl, autopurge_nowriter_samples_delay)
    ZUV_DURATION_ACCESSOR(ReaderDataLifecycleImpl, autopurge_disposed_samples_delay)
    ZUV_DURATION_ACCESSOR(ReaderDataLifecycleImpl, autopurge_disposed_instances_delay)
    ZUV_DURATION_ACCESSOR(ReaderDataLifecycleImpl, autopurge_nowriter_instances_delay)
};

// ---- Entity factory ------------------------------------------------------------------------------------

ZUV_PLAIN_POLICY_ADAPTER(EntityFactory, DDS_EntityFactoryQosPolicy, kEntityFactoryDefault,
                         DDS_EntityFactoryQosPolicy_equals);

// On by default: in DDS, entities are then enabled as their factory creates them. With false, the
// application has to enable each one itself.
class EntityFactoryImpl : public NativeValue<EntityFactoryAdapter> {
public:
    EntityFactoryImpl() = default;
    explicit EntityFactoryImpl(bool autoenable) { autoenable_created_entities(autoenable); }
    ZUV_BOOL_ACCESSOR(EntityFactoryImpl, autoenable_created_entities)
};

// ---- Data representation ----------------------------------------------------------------------------------

using DataRepresentationAdapter =
    OwningAdapter<DDS_DataRepresentationQosPolicy, DDS_DataRepresentationQosPolicy_initialize,
                  DDS_DataRepresentationQosPolicy_finalize, DDS_DataRepresentationQosPolicy_copy,
                  DDS_DataRepresentationQosPolicy_equals>;

// Owns its sequence of representation identifiers, so it copies and finalizes through the C
// operations. The compression settings lie inside the same record and are reached in place.
class DataRepresentationImpl : public NativeValue<DataRepresentationAdapter> {
public:
    // One identifier, DDS_AUTO_DATA_REPRESENTATION, and the default
    // compression settings.
    DataRepresentationImpl();
    // Takes the whole list of identifiers, in contrast to the default constructor, which supplies
    // a single one.
    explicit DataRepresentationImpl(const std::vector<int16_t> &ids);
    DataRepresentationImpl(const int16_t *first, const int16_t *last);

    // Returns a copy of the identifiers; begin() and end() walk the same list without allocating.
    std::vector<int16_t> value() const;
    DataRepresentationImpl &value(const std::vector<int16_t> &ids);
    // For an empty list this and end() both give DUMMY_END_DATA_REP, so a loop from one to the
    // other runs zero times. The pointers should be fetched again after value(ids) or resize.
    const int16_t *begin() const;
    const int16_t *end() const;
    size_t length() const { return native_.value.length; }
    DataRepresentationImpl &resize(size_t n);

    // Views the nested C member as a CompressionSettings without copying. The cast depends on that
    // class holding its C record and nothing more, so a data member or virtual function added
    // there would break it. The reference is good for as long as this policy lives.
    const CompressionSettings &compression_settings() const {
        return reinterpret_cast<const CompressionSettings &>(native_.compression_settings);
    }
    // Writes through this reference go straight into the policy's record; no call is needed to
    // store them back.
    CompressionSettings &compression_settings() {
        return reinterpret_cast<CompressionSettings &>(native_.compression_settings);
    }
    // Replaces all compression settings at once. The record is assigned member by member, so the
    // argument can go away afterwards, but a member that owned memory would need a deep copy here.
    DataRepresentationImpl &compression_settings(const CompressionSettings &settings) {
        native_.compression_settings = settings.native();
        return *this;
    }
};

// ---- Type consistency enforcement ---------------------------------------------------------------------------

ZUV_PLAIN_POLICY_ADAPTER(TypeConsistencyEnforcement, DDS_TypeConsistencyEnforcementQosPolicy,
                         kTypeConsistencyEnforcementDefault, DDS_TypeConsistencyEnforcementQosPolicy_equals);

// A default object takes its kind and its six flags from kTypeConsistencyEnforcementDefault, so
// single changes are easiest made on such an object through the accessors.
class TypeConsistencyEnforcementImpl : public NativeValue<TypeConsistencyEnforcementAdapter> {
public:
    TypeConsistencyEnforcementImpl() = default;
    // Gives a value to all seven members, so no default survives. Six bools in a row are easy to
    // mix up and the compiler cannot tell them apart; their order is the order of the chained
    // calls below.
    TypeConsistencyEnforcementImpl(dds::core::policy::TypeConsistencyEnforcementKind kind, bool ignore_sequence_bounds,
                                   bool ignore_string_bounds, bool ignore_member_names, bool prevent_type_widening,
                                   bool force_type_validation, bool ignore_enum_literal_names) {
        this->kind(kind)
            .ignore_sequence_bounds(ignore_sequence_bounds)
            .ignore_string_bounds(ignore_string_bounds)
            .ignore_member_names(ignore_member_names)
            .prevent_type_widening(prevent_type_widening)
            .force_type_validation(force_type_validation)
            .ignore_enum_literal_names(ignore_enum_literal_names);
    }
    ZUV_KIND_ACCESSOR(TypeConsistencyEnforcementImpl, kind, dds::core::policy::TypeConsistencyEnforcementKind,
                      DDS_TypeConsistencyKind)
    ZUV_BOOL_ACCESSOR(TypeConsistencyEnforcementImpl, ignore_sequence_bounds)
    ZUV_BOOL_ACCESSOR(TypeConsistencyEnforcementImpl, ignore_string_bounds)
    ZUV_BOOL_ACCESSOR(TypeConsistencyEnforcementImpl, ignore_member_names)
    ZUV_BOOL_ACCESSOR(TypeConsistencyEnforcementImpl, prevent_type_widening)
    ZUV_BOOL_ACCESSOR(TypeConsistencyEnforcementImpl, force_type_validation)
    ZUV_BOOL_ACCESSOR(TypeConsistencyEnforcementImpl, ignore_enum_literal_names)
};

#undef ZUV_PLAIN_POLICY_ADAPTER
#undef ZUV_DURATION_ACCESSOR
#undef ZUV_INT_ACCESSOR
#undef ZUV_BOOL_ACCESSOR
#undef ZUV_KIND_ACCESSOR

}  // namespace policy
}  // namespace core
}  // namespace zuv

#endif
