// The standard policies are their C records: defaults as the C library's,
// accessors over the C members (booleans, durations and kinds converted),
// deep copies that report running out of memory, and their names.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "dds/core/policy/core_policy.hpp"
#include "dds_c/dds_c.h"
#include "test_support.h"
#include "zuv/core/optional_value.hpp"

namespace {

namespace policy = dds::core::policy;
using dds::core::Duration;

// Equal size means the class adds no data to its C record, and standard layout puts that record at
// the object's own address, so one can be used as the other. A mismatch stops the build and names
// the policy. The closing semicolon is left to the user of the macro.
#define EXPECT_SAME_LAYOUT(POLICY, RECORD)                            \
    static_assert(sizeof(policy::POLICY) == sizeof(RECORD), #POLICY); \
    static_assert(std::is_standard_layout<policy::POLICY>::value, #POLICY)

// Checked while compiling, so a data member or virtual function added to any of these classes
// breaks the build before a test can run.
EXPECT_SAME_LAYOUT(UserData, DDS_UserDataQosPolicy);
EXPECT_SAME_LAYOUT(TopicData, DDS_TopicDataQosPolicy);
EXPECT_SAME_LAYOUT(GroupData, DDS_GroupDataQosPolicy);
EXPECT_SAME_LAYOUT(Durability, DDS_DurabilityQosPolicy);
EXPECT_SAME_LAYOUT(DurabilityService, DDS_DurabilityServiceQosPolicy);
EXPECT_SAME_LAYOUT(Presentation, DDS_PresentationQosPolicy);
EXPECT_SAME_LAYOUT(Deadline, DDS_DeadlineQosPolicy);
EXPECT_SAME_LAYOUT(LatencyBudget, DDS_LatencyBudgetQosPolicy);
EXPECT_SAME_LAYOUT(Ownership, DDS_OwnershipQosPolicy);
EXPECT_SAME_LAYOUT(OwnershipStrength, DDS_OwnershipStrengthQosPolicy);
EXPECT_SAME_LAYOUT(Liveliness, DDS_LivelinessQosPolicy);
EXPECT_SAME_LAYOUT(TimeBasedFilter, DDS_TimeBasedFilterQosPolicy);
EXPECT_SAME_LAYOUT(Partition, DDS_PartitionQosPolicy);
EXPECT_SAME_LAYOUT(Reliability, DDS_ReliabilityQosPolicy);
EXPECT_SAME_LAYOUT(DestinationOrder, DDS_DestinationOrderQosPolicy);
EXPECT_SAME_LAYOUT(History, DDS_HistoryQosPolicy);
EXPECT_SAME_LAYOUT(ResourceLimits, DDS_ResourceLimitsQosPolicy);
EXPECT_SAME_LAYOUT(EntityFactory, DDS_EntityFactoryQosPolicy);
EXPECT_SAME_LAYOUT(WriterDataLifecycle, DDS_WriterDataLifecycleQosPolicy);
EXPECT_SAME_LAYOUT(ReaderDataLifecycle, DDS_ReaderDataLifecycleQosPolicy);
EXPECT_SAME_LAYOUT(TransportPriority, DDS_TransportPriorityQosPolicy);
EXPECT_SAME_LAYOUT(Lifespan, DDS_LifespanQosPolicy);
EXPECT_SAME_LAYOUT(DataRepresentation, DDS_DataRepresentationQosPolicy);
EXPECT_SAME_LAYOUT(TypeConsistencyEnforcement, DDS_TypeConsistencyEnforcementQosPolicy);
// Lives outside the policy namespace that the macro prefixes, so its size is compared directly.
static_assert(sizeof(zuv::core::CompressionSettings) == sizeof(DDS_CompressionSettings_t));

// The default of each policy whose C record has a default operation
// equals (by the C equality) that operation's record.
template <typename Policy, typename Record>
void expectCDefault(void (*getDefault)(Record *)) {
    // Starts as a constructed policy, so the C function overwrites a valid record, and the
    // destructor later releases whatever is in it.
    Policy fromC;
    getDefault(&fromC.native());
    // Prints the policy's name, because every instantiation of the template reports a failure from
    // this same line.
    EXPECT_EQ(Policy(), fromC) << policy::policy_name<Policy>::name();
}

TEST(StandardPolicies, DefaultAsTheCLibrary) {
    // Only the policy is named; the record type is deduced from the C function, so pairing a
    // policy with another policy's getter does not compile.
    expectCDefault<policy::Reliability>(DDS_ReliabilityQosPolicy_get_default);
    expectCDefault<policy::Liveliness>(DDS_LivelinessQosPolicy_get_default);
    expectCDefault<policy::History>(DDS_HistoryQosPolicy_get_default);
    expectCDefault<policy::ResourceLimits>(DDS_ResourceLimitsQosPolicy_get_default);
    expectCDefault<policy::DestinationOrder>(DDS_DestinationOrderQosPolicy_get_default);
    expectCDefault<policy::DurabilityService>(DDS_DurabilityServiceQosPolicy_get_default);
    expectCDefault<policy::Presentation>(DDS_PresentationQosPolicy_get_default);
    expectCDefault<policy::Ownership>(DDS_OwnershipQosPolicy_get_default);
    expectCDefault<policy::OwnershipStrength>(DDS_OwnershipStrengthQosPolicy_get_default);
    expectCDefault<policy::TimeBasedFilter>(DDS_TimeBasedFilterQosPolicy_get_default);
    expectCDefault<policy::ReaderDataLifecycle>(DDS_ReaderDataLifecycleQosPolicy_get_default);
    expectCDefault<policy::TypeConsistencyEnforcement>(DDS_TypeConsistencyEnforcementQosPolicy_get_default);

    // The comparisons above would still pass if the C library and the classes changed together, so
    // the values are also written out here. They include policies missing from the list above,
    // such as Deadline, Lifespan and Durability.
    const policy::Reliability reliability;
    EXPECT_EQ(reliability.kind(), policy::ReliabilityKind::BEST_EFFORT);
    // 100,000,000 nanoseconds, which is 100 ms.
    EXPECT_EQ(reliability.max_blocking_time(), Duration(0, 100000000));
    EXPECT_EQ(reliability.acknowledgment_kind(), zuv::core::policy::AcknowledgmentKind::PROTOCOL);
    EXPECT_EQ(policy::History().kind(), policy::HistoryKind::KEEP_LAST);
    EXPECT_EQ(policy::History().depth(), 1);
    EXPECT_EQ(policy::Deadline().period(), Duration::infinite());
    EXPECT_EQ(policy::Lifespan().duration(), Duration::infinite());
    EXPECT_EQ(policy::LatencyBudget().duration(), Duration::zero());
    EXPECT_TRUE(policy::EntityFactory().autoenable_created_entities());
    EXPECT_FALSE(policy::WriterDataLifecycle().autodispose_unregistered_instances());
    EXPECT_EQ(policy::Liveliness().assertions_per_lease_duration(), 3);
    EXPECT_EQ(policy::DestinationOrder().source_timestamp_tolerance(), Duration(30, 0));
    EXPECT_TRUE(policy::Presentation().drop_incomplete_coherent_set());
    EXPECT_EQ(policy::Durability().kind(), policy::DurabilityKind::VOLATILE);
    EXPECT_TRUE(policy::Durability().direct_communication());
    EXPECT_EQ(policy::TypeConsistencyEnforcement().kind(), policy::TypeConsistencyEnforcementKind::AUTO_TYPE_COERCION);
}

TEST(StandardPolicies, KindsCarryTheCValues) {
    struct Case {
        // Plain integers, so that kinds of different enumeration types fit into one table.
        int value;
        int expected;
    };
    // The expected numbers are spelled out, so a renumbered enumerator is caught even if the C++
    // and C names still agree with each other.
    const Case cases[] = {
        {policy::ReliabilityKind(policy::ReliabilityKind::RELIABLE).underlying(), 1},
        {policy::DurabilityKind(policy::DurabilityKind::TRANSIENT_LOCAL).underlying(), 1},
        {policy::DurabilityKind(policy::DurabilityKind::PERSISTENT).underlying(), 3},
        {policy::PresentationAccessScopeKind(policy::PresentationAccessScopeKind::GROUP).underlying(), 2},
        {policy::LivelinessKind(policy::LivelinessKind::MANUAL_BY_TOPIC).underlying(), 2},
        {policy::DestinationOrderKind(policy::DestinationOrderKind::BY_SOURCE_TIMESTAMP).underlying(), 1},
        {policy::HistoryKind(policy::HistoryKind::KEEP_ALL).underlying(), 1},
        {policy::OwnershipKind(policy::OwnershipKind::EXCLUSIVE).underlying(), 1},
        {policy::TypeConsistencyEnforcementKind(policy::TypeConsistencyEnforcementKind::ALLOW_TYPE_COERCION)
             .underlying(),
         1},
        {zuv::core::policy::AcknowledgmentKind(zuv::core::policy::AcknowledgmentKind::APPLICATION_EXPLICIT)
             .underlying(),
         3},
    };
    for (const Case &c : cases) EXPECT_EQ(c.value, c.expected);

    policy::Reliability reliable = policy::Reliability::Reliable();
    EXPECT_EQ(reliable.native().kind, DDS_RELIABLE_RELIABILITY_QOS);
    reliable.native().kind = static_cast<DDS_ReliabilityQosPolicyKind>(7);  // kept as stored
    // The accessor neither checks nor maps the kind: 7 names no enumerator used here, yet it comes
    // back as 7.
    EXPECT_EQ(reliable.kind().underlying(), 7);
}

TEST(StandardPolicies, SettersChainIntoTheCMembers) {
    policy::Reliability r;
    // Each setter returns the policy itself, so the calls all change the same record. The checks
    // read the C members directly, so that a setter and getter wrong in the same way cannot hide
    // it.
    r.kind(policy::ReliabilityKind::RELIABLE)
        .max_blocking_time(Duration(2, 5))
        .instance_state_consistency_kind(zuv::core::policy::InstanceStateConsistencyKind::RECOVER_INSTANCE_STATE);
    EXPECT_EQ(r.native().max_blocking_time.sec, 2);
    EXPECT_EQ(r.native().max_blocking_time.nanosec, 5u);
    EXPECT_EQ(r.native().instance_state_consistency_kind, DDS_RECOVER_INSTANCE_STATE_CONSISTENCY);
    // Shows that equality looks at the contents; otherwise the comparison with the copy below
    // would prove little.
    EXPECT_NE(r, policy::Reliability());
    policy::Reliability copy(r);
    EXPECT_EQ(copy, r);

    // Six booleans in a row are easy to mix up, so members are checked by name: the first, false,
    // must arrive as ignore_sequence_bounds 0, the third as ignore_member_names 1 and the fifth as
    // force_type_validation 1.
    policy::TypeConsistencyEnforcement tce(policy::TypeConsistencyEnforcementKind::DISALLOW_TYPE_COERCION, false, true,
                                           true, false, true, true);
    EXPECT_EQ(tce.native().ignore_sequence_bounds, 0);
    EXPECT_EQ(tce.native().ignore_member_names, 1);
    EXPECT_EQ(tce.native().force_type_validation, 1);

    policy::History h = policy::History::KeepLast(5);
    EXPECT_EQ(h.native().depth, 5);
    policy::DestinationOrder order(policy::DestinationOrderKind::BY_SOURCE_TIMESTAMP);
    // The constructor above took only the kind, so the scope is set separately and must land in
    // its own member.
    order.scope(zuv::core::policy::DestinationOrderScopeKind::TOPIC);
    EXPECT_EQ(order.native().scope, DDS_TOPIC_SCOPE_DESTINATIONORDER_QOS);
}

TEST(StandardPolicies, BooleansReadAnyNonZeroOctetAsTrueButAutodispose) {
    policy::EntityFactory factory;
    // Written through the record, as C code could do; the C++ setter takes a boolean and could not
    // store a 2.
    factory.native().autoenable_created_entities = 2;
    EXPECT_TRUE(factory.autoenable_created_entities());
    policy::Presentation presentation;
    presentation.native().coherent_access = 2;
    EXPECT_TRUE(presentation.coherent_access());
    policy::WriterDataLifecycle lifecycle;
    lifecycle.native().autodispose_unregistered_instances = 2;
    // For this flag 2 reads as false while 1 reads as true, so it cannot share the conversion that
    // treats anything but zero as true.
    EXPECT_FALSE(lifecycle.autodispose_unregistered_instances());
    lifecycle.autodispose_unregistered_instances(true);
    // The setter must store exactly 1, since that value is what the getter is shown to accept.
    EXPECT_EQ(lifecycle.native().autodispose_unregistered_instances, 1);
    EXPECT_TRUE(lifecycle.autodispose_unregistered_instances());
}

TEST(ResourceLimits, InitialCountsFollowSmallMaxima) {
    struct Case {
        int32_t max_samples, max_instances, per_instance;
        int32_t initial_samples, initial_instances;
    };
    // The initial counts expected are the smaller of 32 and the matching maximum. A maximum of 10
    // samples gives 10, 100 instances give 32, 7 instances give 7, and -1 stays -1.
    const Case cases[] = {
        {10, 100, 5, 10, 32},
        {-1, -1, -1, -1, -1},
        {100, 7, 5, 32, 7},
    };
    for (const Case &c : cases) {
        const policy::ResourceLimits limits(c.max_samples, c.max_instances, c.per_instance);
        EXPECT_EQ(limits.initial_samples(), c.initial_samples) << c.max_samples;
        EXPECT_EQ(limits.initial_instances(), c.initial_instances) << c.max_instances;
        // The limit per instance is stored as given and does not affect the initial counts: 5
        // appears both with 10 and with 32 initial samples.
        EXPECT_EQ(limits.max_samples_per_instance(), c.per_instance);
        EXPECT_EQ(limits.instance_hash_buckets(), 1);
    }
}

TEST(OpaqueData, EmptyValuesShareTheSentinel) {
    // Declared first, hence destroyed last, after the policies below have released their buffers.
    qolvtest::HeapCheck heap;
    const policy::UserData empty;
    EXPECT_EQ(empty.begin(), empty.end());
    // An empty value has no buffer to point into, so both iterators are one fixed address, and a
    // loop from begin() to end() runs zero times.
    EXPECT_EQ(empty.begin(), zuv::core::policy::DUMMY_END);
    EXPECT_EQ(empty.length(), 0u);
    EXPECT_TRUE(empty.value().empty());

    const uint8_t octets[] = {1, 2, 3};
    policy::TopicData data(octets, octets + 3);
    // Starts with an unrelated element to show that value(out) replaces the vector's contents and
    // does not append to them.
    std::vector<uint8_t> out{9};
    EXPECT_EQ(data.value(out), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(data.end() - data.begin(), 3);
    data.resize(5);
    EXPECT_EQ(data.length(), 5u);
    // The copy must have a buffer of its own: cutting the source down to one octet below has to
    // leave the copy at five, so the two differ.
    policy::TopicData copy(data);
    EXPECT_EQ(copy, data);
    data.value(octets, octets + 1);
    EXPECT_NE(copy, data);
    // 1 << 31 is 2147483648, one more than a signed 32-bit length can hold. Starting from size_t
    // keeps the shift itself from overflowing an int. The refusal must come before anything
    // changes, so the length stays 1.
    EXPECT_THROW(data.resize(size_t{1} << 31), std::out_of_range);
    EXPECT_EQ(data.length(), 1u);
}

TEST(OpaqueData, ACopyThatRunsOutOfMemoryThrowsAndKeepsAValidRecord) {
    // Covers the failed copies too: what they had allocated before giving up must have been
    // released.
    qolvtest::HeapCheck heap;
    const uint8_t octets[] = {1, 2, 3, 4};
    // Built before allocations are made to fail, so that only the copies can run out of memory.
    const policy::GroupData source(octets, octets + 4);
    policy::GroupData target;
    {
        qolvtest::LogCapture log;
        // Ends with the enclosing block, so the assignment after it can allocate again. Declared
        // after the log capture, it is destroyed first, and the capture outlasts the failures.
        qolvtest::FailAllocation fail(1, true);
        EXPECT_THROW(target = source, std::bad_alloc);
        // Construction is tried apart from assignment, because it has no earlier record to fall
        // back on and must leave nothing behind.
        EXPECT_THROW(policy::GroupData{source}, std::bad_alloc);
    }
    target = source;  // the record is still usable
    EXPECT_EQ(target, source);

    // Repeated with a partition because its record is a sequence of strings, where each name is
    // copied as well as the sequence.
    const policy::Partition names(std::vector<std::string>{"a", "b"});
    policy::Partition other;
    {
        qolvtest::LogCapture log;
        qolvtest::FailAllocation fail(1, true);
        EXPECT_THROW(other = names, std::bad_alloc);
    }
    // Assigns to the very object whose copy failed, which shows that its record was left in a
    // state that can be filled again.
    other = names;
    EXPECT_EQ(other.name(), (std::vector<std::string>{"a", "b"}));
}

TEST(Partition, NamesRoundTripThroughTheStringSequence) {
    qolvtest::HeapCheck heap;
    policy::Partition p("sensors");
    EXPECT_EQ(p.name(), std::vector<std::string>{"sensors"});
    p.name({"a*", "b", "c"});
    // Looks at the sequence through the C functions, so a name() getter and setter that agree only
    // with each other would not pass.
    EXPECT_EQ(DDS_StringSeq_get_length(&p.native().name), 3);
    EXPECT_STREQ(DDS_StringSeq_get(&p.native().name, 0), "a*");
    p.name({});
    EXPECT_TRUE(p.name().empty());
    // Removing the names must leave a value equal to a fresh partition, with no trace of the three
    // names it held.
    EXPECT_EQ(p, policy::Partition());
}

TEST(DataRepresentation, DefaultsToAutomaticWithDefaultCompression) {
    qolvtest::HeapCheck heap;
    policy::DataRepresentation rep;
    // The default is a list with one element, the automatic representation, and not an empty list;
    // the empty case is built on purpose at the end of this test.
    EXPECT_EQ(rep.value(), std::vector<int16_t>{DDS_AUTO_DATA_REPRESENTATION});
    EXPECT_EQ(rep.compression_settings().compression_ids(), 0u);
    EXPECT_EQ(rep.compression_settings().writer_compression_level(), 10u);
    EXPECT_EQ(rep.compression_settings().writer_compression_threshold(), 8192);

    rep.value({DDS_XCDR_DATA_REPRESENTATION, DDS_XCDR2_DATA_REPRESENTATION});
    // Two and not three: the new list replaces the automatic entry.
    EXPECT_EQ(rep.length(), 2u);
    rep.compression_settings(zuv::core::CompressionSettings(DDS_COMPRESSION_ID_LZ4, 5, 1024));
    EXPECT_EQ(rep.native().compression_settings.compression_ids, DDS_COMPRESSION_ID_LZ4);
    // The accessor gives a reference into the policy's record. If it returned a copy, the level
    // checked next would still be 5 and not 3.
    rep.compression_settings().writer_compression_level(3);
    EXPECT_EQ(rep.native().compression_settings.writer_compression_level, 3u);
    policy::DataRepresentation copy(rep);
    EXPECT_EQ(copy, rep);

    policy::DataRepresentation none(std::vector<int16_t>{});
    EXPECT_EQ(none.begin(), none.end());
    // The elements here are 16-bit values and not octets, so empty lists use a sentinel of their
    // own, separate from the one for opaque data.
    EXPECT_EQ(none.begin(), zuv::core::policy::DUMMY_END_DATA_REP);
}

TEST(PolicyNames, AreTheClassNamesAndOneObjectEach) {
    EXPECT_EQ(policy::policy_name<policy::Reliability>::name(), "Reliability");
    // Compares addresses: name() returns a reference to one lasting string, so callers may keep
    // the reference, and repeated calls build nothing new.
    EXPECT_EQ(&policy::policy_name<policy::Reliability>::name(), &policy::policy_name<policy::Reliability>::name());
    EXPECT_EQ(policy::policy_name<policy::TypeConsistencyEnforcement>::name(), "TypeConsistencyEnforcement");
    EXPECT_EQ(policy::policy_name<policy::UserData>::name(), "UserData");
    EXPECT_EQ(policy::policy_name<policy::DataRepresentation>::name(), "DataRepresentation");
}

TEST(OptionalValue, ReadingAnUnsetValueIsAPreconditionError) {
    zuv::core::optional_value<int> unset;
    EXPECT_FALSE(unset.is_set());
    // A try block is used in place of EXPECT_THROW so that the message can be checked as well as
    // the type.
    try {
        (void)unset.value();
        // Reached only if value() returned, which would otherwise let the test pass without any
        // exception.
        ADD_FAILURE() << "read an unset value";
    } catch (const dds::core::PreconditionNotMetError &e) {
        EXPECT_STREQ(e.what(), "Precondition not met error: uninitialized optional value");
    }
    zuv::core::optional_value<int> set(4);
    EXPECT_TRUE(set.is_set());
    EXPECT_EQ(set.value(), 4);
    set.reset();
    // After a reset the former 4 must play no part in equality, and comparing two unset values
    // must not raise the error that reading one does.
    EXPECT_EQ(set, unset);
}

}  // namespace
