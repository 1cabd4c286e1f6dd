// The standard QoS policy templates: each is a value over its
// implementation (the C record) and forwards every accessor to it.
#ifndef DDS_CORE_POLICY_TCORE_POLICY_HPP
#define DDS_CORE_POLICY_TCORE_POLICY_HPP

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dds/core/duration.hpp"
#include "dds/core/policy/policy_kind.hpp"
#include "dds/core/value.hpp"
#include "zuv/core/compression_settings.hpp"
#include "zuv/core/optional_value.hpp"
#include "zuv/core/persistent_storage_settings.hpp"
#include "zuv/core/policy/policy_kind.hpp"

namespace dds {
namespace core {
namespace policy {

// A getter and a chaining setter forwarded to the implementation.
#define DDS_POLICY_FORWARD(SELF, TYPE, MEMBER)                \
    TYPE MEMBER() const { return this->delegate().MEMBER(); } \
    SELF &MEMBER(const TYPE &v) {                             \
        this->delegate().MEMBER(v);                           \
        return *this;                                         \
    }

// The value operations every policy template has.
#define DDS_POLICY_VALUE(SELF)                                                          \
public:                                                                                 \
    SELF() = default;                                                                   \
    SELF(const SELF &) = default;                                                       \
    SELF &operator=(const SELF &) = default;                                            \
    ~SELF() = default;                                                                  \
    const typename D::native_type &native() const { return this->delegate().native(); } \
    typename D::native_type &native() { return this->delegate().native(); }

// Policies holding raw bytes. The constructor and the range setter take a pointer pair with last
// one past the end: for a three-byte array b, pass b and b + 3. value() returns a new vector,
// while value(dst) takes the caller's vector, which allows one buffer to serve several reads.
// begin() and end() are plain pointers from the implementation, so fetch them again after a resize
// or a new value instead of keeping old ones.
#define DDS_OPAQUE_DATA_TEMPLATE(NAME)                                                                          \
    template <typename D>                                                                                       \
    class T##NAME : public dds::core::Value<D> {                                                                \
        DDS_POLICY_VALUE(T##NAME)                                                                               \
        T##NAME(const uint8_t *first, const uint8_t *last) : dds::core::Value<D>(std::in_place, first, last) {} \
        std::vector<uint8_t> value() const { return this->delegate().value(); }                                 \
        std::vector<uint8_t> &value(std::vector<uint8_t> &dst) const { return this->delegate().value(dst); }    \
        T##NAME &value(const uint8_t *first, const uint8_t *last) {                                             \
            this->delegate().value(first, last);                                                                \
            return *this;                                                                                       \
        }                                                                                                       \
        const uint8_t *begin() const { return this->delegate().begin(); }                                       \
        const uint8_t *end() const { return this->delegate().end(); }                                           \
        std::size_t length() const { return this->delegate().length(); }                                        \
        T##NAME &resize(std::size_t n) {                                                                        \
            this->delegate().resize(n);                                                                         \
            return *this;                                                                                       \
        }                                                                                                       \
    }

// The three templates have the same shape but are unrelated types, so user data cannot be passed
// by mistake where topic or group data is expected.
DDS_OPAQUE_DATA_TEMPLATE(UserData);
DDS_OPAQUE_DATA_TEMPLATE(TopicData);
DDS_OPAQUE_DATA_TEMPLATE(GroupData);

#undef DDS_OPAQUE_DATA_TEMPLATE

// The accessors reach the implementation through this->delegate(). The "this->" is required: the
// base class depends on D, and without it the compiler would not look for delegate() there. A
// member body is compiled when it is first used, so a D that lacks one accessor fails at the call
// to that accessor, not at the class.
template <typename D>
class TDurability : public dds::core::Value<D> {
    // The macro opens the public section, so what follows it is public. Because it declares the
    // copy operations and the destructor, the class gets no implicit move: std::move on a policy
    // falls back to a copy. D must define native_type, which the signatures of native() need as
    // soon as the class is instantiated.
    DDS_POLICY_VALUE(TDurability)
    explicit TDurability(DurabilityKind kind) : dds::core::Value<D>(std::in_place, kind) {}
    // A forwarded getter returns by value and the setter returns this policy, so settings can be
    // chained, as in kind(k).writer_depth(8).
    DDS_POLICY_FORWARD(TDurability, DurabilityKind, kind)
    DDS_POLICY_FORWARD(TDurability, bool, direct_communication)
    DDS_POLICY_FORWARD(TDurability, int32_t, writer_depth)
    const zuv::core::PersistentStorageSettings &storage_settings() const { return this->delegate().storage_settings(); }
    // Unlike the getters above, this gives a reference to the implementation's settings object, so
    // one field can be edited in place without copying the whole object and setting it back.
    zuv::core::PersistentStorageSettings &storage_settings() { return this->delegate().storage_settings(); }
    // Assigns the settings as a whole; to change one field, use the reference above.
    TDurability &storage_settings(const zuv::core::PersistentStorageSettings &settings) {
        this->delegate().storage_settings(settings);
        return *this;
    }
    // The factories choose the kind and leave the other settings to the implementation's
    // constructor.
    static TDurability Volatile() { return TDurability(DurabilityKind::VOLATILE); }
    static TDurability TransientLocal() { return TDurability(DurabilityKind::TRANSIENT_LOCAL); }
    // Setters may follow a factory, as in Transient().writer_depth(8), but they return a reference
    // to the temporary. Store the result in a value, not in a reference, which would dangle once
    // the full expression ends.
    static TDurability Transient() { return TDurability(DurabilityKind::TRANSIENT); }
    static TDurability Persistent() { return TDurability(DurabilityKind::PERSISTENT); }
};

// The history and resource limits for the service that keeps samples of TRANSIENT and PERSISTENT
// data. There is no constructor with values: start from the default and chain, as in
// history_kind(HistoryKind::KEEP_LAST).history_depth(10).
template <typename D>
class TDurabilityService : public dds::core::Value<D> {
    DDS_POLICY_VALUE(TDurabilityService)
    DDS_POLICY_FORWARD(TDurabilityService, dds::core::Duration, service_cleanup_delay)
    DDS_POLICY_FORWARD(TDurabilityService, HistoryKind, history_kind)
    DDS_POLICY_FORWARD(TDurabilityService, int32_t, history_depth)
    DDS_POLICY_FORWARD(TDurabilityService, int32_t, max_samples)
    DDS_POLICY_FORWARD(TDurabilityService, int32_t, max_instances)
    DDS_POLICY_FORWARD(TDurabilityService, int32_t, max_samples_per_instance)
};

// The constructor takes two bools in a row, coherent access before ordered access. Swapping them
// still compiles, so check the order at the call.
template <typename D>
class TPresentation : public dds::core::Value<D> {
    DDS_POLICY_VALUE(TPresentation)
    TPresentation(PresentationAccessScopeKind access_scope, bool coherent_access, bool ordered_access)
        : dds::core::Value<D>(std::in_place, access_scope, coherent_access, ordered_access) {}
    // drop_incomplete_coherent_set is not a constructor argument; it is reached through its
    // setter.
    DDS_POLICY_FORWARD(TPresentation, PresentationAccessScopeKind, access_scope)
    DDS_POLICY_FORWARD(TPresentation, bool, coherent_access)
    DDS_POLICY_FORWARD(TPresentation, bool, ordered_access)
    DDS_POLICY_FORWARD(TPresentation, bool, drop_incomplete_coherent_set)
};

// A policy with one main setting. MEMBER names both accessors, so the value is period() on a
// deadline but duration() on a latency budget. The constructor is explicit, so a bare duration,
// number or bool does not turn into a policy unnoticed. The body uses DDS_POLICY_VALUE and
// DDS_POLICY_FORWARD, which are expanded where this macro is used; both must therefore still be
// defined at the lines below.
#define DDS_SINGLE_MEMBER_TEMPLATE(NAME, TYPE, MEMBER)                             \
    template <typename D>                                                          \
    class T##NAME : public dds::core::Value<D> {                                   \
        DDS_POLICY_VALUE(T##NAME)                                                  \
        explicit T##NAME(const TYPE &v) : dds::core::Value<D>(std::in_place, v) {} \
        DDS_POLICY_FORWARD(T##NAME, TYPE, MEMBER)                                  \
    }

// A deadline of one and a half seconds is built from Duration(1, 500000000) and read back with
// period().
DDS_SINGLE_MEMBER_TEMPLATE(Deadline, dds::core::Duration, period);
DDS_SINGLE_MEMBER_TEMPLATE(LatencyBudget, dds::core::Duration, duration);
// The DDS standard wants the minimum separation to be no longer than the deadline period. These
// are two separate policies and neither template looks at the other, so the caller must keep them
// consistent.
DDS_SINGLE_MEMBER_TEMPLATE(TimeBasedFilter, dds::core::Duration, minimum_separation);
DDS_SINGLE_MEMBER_TEMPLATE(Lifespan, dds::core::Duration, duration);
// Strength matters under EXCLUSIVE ownership, where the standard lets the strongest live writer of
// an instance win.
DDS_SINGLE_MEMBER_TEMPLATE(OwnershipStrength, int32_t, value);
DDS_SINGLE_MEMBER_TEMPLATE(TransportPriority, int32_t, value);
DDS_SINGLE_MEMBER_TEMPLATE(EntityFactory, bool, autoenable_created_entities);

#undef DDS_SINGLE_MEMBER_TEMPLATE

// Holds the kind alone; the strength that goes with EXCLUSIVE is the separate OwnershipStrength
// policy.
template <typename D>
class TOwnership : public dds::core::Value<D> {
    DDS_POLICY_VALUE(TOwnership)
    explicit TOwnership(OwnershipKind kind) : dds::core::Value<D>(std::in_place, kind) {}
    DDS_POLICY_FORWARD(TOwnership, OwnershipKind, kind)
    static TOwnership Shared() { return TOwnership(OwnershipKind::SHARED); }
    static TOwnership Exclusive() { return TOwnership(OwnershipKind::EXCLUSIVE); }
};

// Kind and lease are given together, for example MANUAL_BY_TOPIC with Duration(10, 0) for a
// ten-second lease. There are no named factories here, so the caller states the lease or starts
// from the default policy.
template <typename D>
class TLiveliness : public dds::core::Value<D> {
    DDS_POLICY_VALUE(TLiveliness)
    TLiveliness(LivelinessKind kind, const dds::core::Duration &lease_duration)
        : dds::core::Value<D>(std::in_place, kind, lease_duration) {}
    // assertions_per_lease_duration is left out of the constructor and set separately.
    DDS_POLICY_FORWARD(TLiveliness, LivelinessKind, kind)
    DDS_POLICY_FORWARD(TLiveliness, dds::core::Duration, lease_duration)
    DDS_POLICY_FORWARD(TLiveliness, int32_t, assertions_per_lease_duration)
};

// Built from one name or from a list of names. Both constructors are explicit, so a string is not
// taken for a partition without saying so.
template <typename D>
class TPartition : public dds::core::Value<D> {
    DDS_POLICY_VALUE(TPartition)
    explicit TPartition(const std::string &name) : dds::core::Value<D>(std::in_place, name) {}
    explicit TPartition(const std::vector<std::string> &names) : dds::core::Value<D>(std::in_place, names) {}
    // The accessors work on the whole list, although the member is called name. The getter returns
    // a copy, so appending to it leaves the policy as it was: copy, append, then set the list
    // again. The setter has no form for a single string; wrap it in a vector of one.
    DDS_POLICY_FORWARD(TPartition, std::vector<std::string>, name)
};

// Both factories below go through the constructor with a kind and a blocking time; the other two
// settings are reached through their setters.
template <typename D>
class TReliability : public dds::core::Value<D> {
    DDS_POLICY_VALUE(TReliability)
    TReliability(ReliabilityKind kind, const dds::core::Duration &max_blocking_time)
        : dds::core::Value<D>(std::in_place, kind, max_blocking_time) {}
    // The acknowledgment and instance-state kinds come from zuv::core::policy, not from the
    // standard kinds in this namespace.
    DDS_POLICY_FORWARD(TReliability, ReliabilityKind, kind)
    DDS_POLICY_FORWARD(TReliability, dds::core::Duration, max_blocking_time)
    DDS_POLICY_FORWARD(TReliability, zuv::core::policy::AcknowledgmentKind, acknowledgment_kind)
    DDS_POLICY_FORWARD(TReliability, zuv::core::policy::InstanceStateConsistencyKind, instance_state_consistency_kind)
    static TReliability Reliable(const dds::core::Duration &max_blocking_time = dds::core::Duration(0, 100000000)) {
        // The default blocking time is 0 seconds and 100000000 nanoseconds, which is 100
        // milliseconds. Pass a longer duration if a reliable write may wait longer for room.
        return TReliability(ReliabilityKind::RELIABLE, max_blocking_time);
    }
    // Uses the same default as Reliable(), so switching between the two factories does not change
    // the blocking time. The defaults are written out twice; change them together.
    static TReliability BestEffort(const dds::core::Duration &max_blocking_time = dds::core::Duration(0, 100000000)) {
        return TReliability(ReliabilityKind::BEST_EFFORT, max_blocking_time);
    }
};

// The constructor sets the kind; scope and source timestamp tolerance are set afterwards, for
// example TDestinationOrder(kind).scope(s).
template <typename D>
class TDestinationOrder : public dds::core::Value<D> {
    DDS_POLICY_VALUE(TDestinationOrder)
    explicit TDestinationOrder(DestinationOrderKind kind) : dds::core::Value<D>(std::in_place, kind) {}
    DDS_POLICY_FORWARD(TDestinationOrder, DestinationOrderKind, kind)
    DDS_POLICY_FORWARD(TDestinationOrder, zuv::core::policy::DestinationOrderScopeKind, scope)
    DDS_POLICY_FORWARD(TDestinationOrder, dds::core::Duration, source_timestamp_tolerance)
};

// The constructor needs a depth for both kinds. KeepAll() passes 1, which the standard gives no
// effect under KEEP_ALL, so do not read depth() as a limit without checking kind() first.
template <typename D>
class THistory : public dds::core::Value<D> {
    DDS_POLICY_VALUE(THistory)
    THistory(HistoryKind kind, int32_t depth) : dds::core::Value<D>(std::in_place, kind, depth) {}
    DDS_POLICY_FORWARD(THistory, HistoryKind, kind)
    DDS_POLICY_FORWARD(THistory, int32_t, depth)
    static THistory KeepAll() { return THistory(HistoryKind::KEEP_ALL, 1); }
    // KeepLast(5) keeps up to five samples per instance. The depth is handed on without a check
    // here, and the standard requires it to fit within max_samples_per_instance of the resource
    // limits.
    static THistory KeepLast(int32_t depth) { return THistory(HistoryKind::KEEP_LAST, depth); }
};

// The three limits share one type, so their order is up to the caller: samples, instances, samples
// per instance. The standard requires max_samples to be at least max_samples_per_instance; (100,
// 10, 20) satisfies that, while (10, 10, 20) does not.
template <typename D>
class TResourceLimits : public dds::core::Value<D> {
    DDS_POLICY_VALUE(TResourceLimits)
    TResourceLimits(int32_t max_samples, int32_t max_instances, int32_t max_samples_per_instance)
        : dds::core::Value<D>(std::in_place, max_samples, max_instances, max_samples_per_instance) {}
    // The initial counts and the hash bucket count have setters but no place in the constructor.
    DDS_POLICY_FORWARD(TResourceLimits, int32_t, max_samples)
    DDS_POLICY_FORWARD(TResourceLimits, int32_t, max_instances)
    DDS_POLICY_FORWARD(TResourceLimits, int32_t, max_samples_per_instance)
    DDS_POLICY_FORWARD(TResourceLimits, int32_t, initial_samples)
    DDS_POLICY_FORWARD(TResourceLimits, int32_t, initial_instances)
    DDS_POLICY_FORWARD(TResourceLimits, int32_t, instance_hash_buckets)
};

// The constructor's bool decides whether unregistering an instance also disposes it; the two purge
// delays are set through their setters.
template <typename D>
class TWriterDataLifecycle : public dds::core::Value<D> {
    DDS_POLICY_VALUE(TWriterDataLifecycle)
    explicit TWriterDataLifecycle(bool autodispose) : dds::core::Value<D>(std::in_place, autodispose) {}
    DDS_POLICY_FORWARD(TWriterDataLifecycle, bool, autodispose_unregistered_instances)
    DDS_POLICY_FORWARD(TWriterDataLifecycle, dds::core::Duration, autopurge_unregistered_instances_delay)
    DDS_POLICY_FORWARD(TWriterDataLifecycle, dds::core::Duration, autopurge_disposed_instances_delay)
    static TWriterDataLifecycle AutoDisposeUnregisteredInstances() { return TWriterDataLifecycle(true); }
    // The factories spell out the bool: this one passes false, so the application has to dispose
    // instances itself, and the one above passes true.
    static TWriterDataLifecycle ManuallyDisposeUnregisteredInstances() { return TWriterDataLifecycle(false); }
};

// Both constructor arguments are durations, the no-writer delay first and the disposed delay
// second, so a swapped pair still compiles.
template <typename D>
class TReaderDataLifecycle : public dds::core::Value<D> {
    DDS_POLICY_VALUE(TReaderDataLifecycle)
    TReaderDataLifecycle(const dds::core::Duration &nowriter_delay, const dds::core::Duration &disposed_delay)
        : dds::core::Value<D>(std::in_place, nowriter_delay, disposed_delay) {}
    // The names differ by one word: the "samples" delays and the "instances" delays are four
    // independent settings, and changing one through its setter does not go through another.
    DDS_POLICY_FORWARD(TReaderDataLifecycle, dds::core::Duration, autopurge_nowriter_samples_delay)
    DDS_POLICY_FORWARD(TReaderDataLifecycle, dds::core::Duration, autopurge_disposed_samples_delay)
    DDS_POLICY_FORWARD(TReaderDataLifecycle, dds::core::Duration, autopurge_disposed_instances_delay)
    DDS_POLICY_FORWARD(TReaderDataLifecycle, dds::core::Duration, autopurge_nowriter_instances_delay)
};

// The representation ids are an ordered list, and the order counts: under the standard a writer
// offers the first id, while a reader lists those it accepts.
template <typename D>
class TDataRepresentation : public dds::core::Value<D> {
    DDS_POLICY_VALUE(TDataRepresentation)
    explicit TDataRepresentation(const std::vector<int16_t> &ids) : dds::core::Value<D>(std::in_place, ids) {}
    // Takes a range with last one past the end, so an array ids of two elements is passed as ids
    // and ids + 2.
    TDataRepresentation(const int16_t *first, const int16_t *last) : dds::core::Value<D>(std::in_place, first, last) {}
    // The getter returns a copy of the list; the pointers from begin() and end() read it without
    // that copy.
    DDS_POLICY_FORWARD(TDataRepresentation, std::vector<int16_t>, value)
    const int16_t *begin() const { return this->delegate().begin(); }
    const int16_t *end() const { return this->delegate().end(); }
    std::size_t length() const { return this->delegate().length(); }
    // Fetch begin() and end() again after this call; pointers taken earlier may no longer match
    // the list.
    TDataRepresentation &resize(std::size_t n) {
        this->delegate().resize(n);
        return *this;
    }
    const zuv::core::CompressionSettings &compression_settings() const {
        return this->delegate().compression_settings();
    }
    // Gives a reference for editing the compression settings in place, while the setter below
    // assigns them as a whole and can be chained.
    zuv::core::CompressionSettings &compression_settings() { return this->delegate().compression_settings(); }
    TDataRepresentation &compression_settings(const zuv::core::CompressionSettings &settings) {
        this->delegate().compression_settings(settings);
        return *this;
    }
};

// Six bools follow the kind, in the same order as the setters below, and a misplaced one still
// compiles. Their sense differs: true in the four "ignore" flags relaxes the type check, while
// true in "prevent_type_widening" and "force_type_validation" makes it stricter.
template <typename D>
class TTypeConsistencyEnforcement : public dds::core::Value<D> {
    DDS_POLICY_VALUE(TTypeConsistencyEnforcement)
    TTypeConsistencyEnforcement(TypeConsistencyEnforcementKind kind, bool ignore_sequence_bounds,
                                bool ignore_string_bounds, bool ignore_member_names, bool prevent_type_widening,
                                bool force_type_validation, bool ignore_enum_literal_names)
        : dds::core::Value<D>(std::in_place, kind, ignore_sequence_bounds, ignore_string_bounds, ignore_member_names,
                              prevent_type_widening, force_type_validation, ignore_enum_literal_names) {}
    // For a change to one or two flags, chained setters on a default policy name each flag and
    // avoid the long argument list.
    DDS_POLICY_FORWARD(TTypeConsistencyEnforcement, TypeConsistencyEnforcementKind, kind)
    DDS_POLICY_FORWARD(TTypeConsistencyEnforcement, bool, ignore_sequence_bounds)
    DDS_POLICY_FORWARD(TTypeConsistencyEnforcement, bool, ignore_string_bounds)
    DDS_POLICY_FORWARD(TTypeConsistencyEnforcement, bool, ignore_member_names)
    DDS_POLICY_FORWARD(TTypeConsistencyEnforcement, bool, prevent_type_widening)
    DDS_POLICY_FORWARD(TTypeConsistencyEnforcement, bool, force_type_validation)
    DDS_POLICY_FORWARD(TTypeConsistencyEnforcement, bool, ignore_enum_literal_names)
};

// Name-value tags of a writer or reader.
template <typename D>
class TDataTag : public dds::core::Value<D> {
    // No constructor takes tags: start from a default policy and add entries with set().
    DDS_POLICY_VALUE(TDataTag)
    // PreconditionNotMetError "tag does not exist" for a missing name.
    std::string get(const std::string &name) const { return this->delegate().get(name); }
    // For names that may be missing: the result comes wrapped in an optional_value, so the caller
    // need not catch the exception of get().
    zuv::core::optional_value<std::string> try_get(const std::string &name) const {
        return this->delegate().try_get(name);
    }
    // Returns a separate map ordered by name, so editing it does not change the policy; use set()
    // and remove() for that.
    std::map<std::string, std::string> get_all() const { return this->delegate().get_all(); }
    // Takes name and value as one pair and can be chained: set({"a", "1"}).set({"b", "2"}).
    TDataTag &set(const std::pair<std::string, std::string> &entry) {
        this->delegate().set(entry);
        return *this;
    }
    // Returns a bool instead of the policy, so it can only come last in a chain.
    bool remove(const std::string &name) { return this->delegate().remove(name); }
    uint32_t size() const { return this->delegate().size(); }
};

#undef DDS_POLICY_FORWARD
#undef DDS_POLICY_VALUE

}  // namespace policy
}  // namespace core
}  // namespace dds

#endif
