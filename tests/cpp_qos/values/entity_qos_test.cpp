// The seven entity QoS values are their C records: defaults that agree
// with the C library's, the participant factory's current values for the
// participant and the factory, equality over the policies with accessors,
// byte swaps, printing as XML and the topic QoS copied into endpoints.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "dds/domain/qos/domain_participant_factory_qos.hpp"
#include "dds/domain/qos/domain_participant_qos.hpp"
#include "dds/pub/qos/data_writer_qos.hpp"
#include "dds/pub/qos/publisher_qos.hpp"
#include "dds/sub/qos/data_reader_qos.hpp"
#include "dds/sub/qos/subscriber_qos.hpp"
#include "dds/topic/qos/topic_qos.hpp"
#include "dds_c/dds_c.h"
#include "profile_sandbox.h"
#include "test_support.h"

namespace {

namespace policy = dds::core::policy;
namespace zpolicy = zuv::core::policy;
using dds::core::Duration;

// Equal sizes mean that a wrapper holds its C record by value and adds neither data nor a virtual
// table to it. A member that makes one of these classes larger stops the build here, before a
// pointer to the value could be handed to C code as a record of the wrong size.
static_assert(sizeof(zuv::domain::qos::DomainParticipantFactoryQosImpl) == sizeof(DDS_DomainParticipantFactoryQos));
static_assert(sizeof(zuv::domain::qos::DomainParticipantQosImpl) == sizeof(DDS_DomainParticipantQos));
static_assert(sizeof(zuv::topic::qos::TopicQosImpl) == sizeof(DDS_TopicQos));
static_assert(sizeof(zuv::pub::qos::PublisherQosImpl) == sizeof(DDS_PublisherQos));
static_assert(sizeof(zuv::pub::qos::DataWriterQosImpl) == sizeof(DDS_DataWriterQos));
static_assert(sizeof(zuv::sub::qos::SubscriberQosImpl) == sizeof(DDS_SubscriberQos));
static_assert(sizeof(zuv::sub::qos::DataReaderQosImpl) == sizeof(DDS_DataReaderQos));
// The public value type has the size of the record too, so it embeds its implementation object
// instead of pointing to one.
static_assert(sizeof(dds::pub::qos::DataWriterQos) == sizeof(DDS_DataWriterQos));

// The participant factory and its profiles, made and loaded once before a
// heap check starts.
void warmUpFactory() {
    // Both locals are thrown away at once; what matters is the side effect of constructing them.
    // Tests that build factory or participant values inside a heap check can call this first, so
    // that one-time allocations which outlive the test are not counted against it.
    const dds::domain::qos::DomainParticipantFactoryQos factory;
    const dds::domain::qos::DomainParticipantQos participant;
}

// The C record of a kind filled by its C get-default operation.
template <typename Record>
struct CDefault {
    // The three functions must belong to the same record type, which the shared template parameter
    // enforces. Initialization has to come first, because the record starts as raw memory and the
    // get-default call writes into an existing record. A failed call is reported but does not stop
    // the constructor.
    CDefault(DDS_ReturnCode_t (*initialize)(Record *), DDS_ReturnCode_t (*get_default)(Record *),
             DDS_ReturnCode_t (*finalize)(Record *))
        : finalize_(finalize) {
        EXPECT_EQ(initialize(&record), DDS_RETCODE_OK);
        EXPECT_EQ(get_default(&record), DDS_RETCODE_OK);
    }
    // Releases the strings and sequences the record owns. In the tests each instance sits in an
    // inner block, so this happens before the surrounding heap check ends.
    ~CDefault() { finalize_(&record); }
    Record record;
    // Kept from the constructor so that the destructor can release the record with the function
    // for its kind.
    DDS_ReturnCode_t (*finalize_)(Record *);
};

TEST(EntityQos, EndpointAndGroupDefaultsAreTheCLibrarys) {
    // Declared first and therefore destroyed last, after the values in the blocks below have given
    // back their memory. The other tests with a heap check rely on the same order.
    qolvtest::HeapCheck heap;
    {
        CDefault<DDS_DataWriterQos> c(DDS_DataWriterQos_initialize, DDS_DataWriterQos_get_defaultI,
                                      DDS_DataWriterQos_finalize);
        // The temporary value lives until the end of the full expression, so the address of its
        // record stays valid during the call. The comparison goes through the C function because
        // the C++ operator skips some policies, as the equality test below shows.
        EXPECT_TRUE(DDS_DataWriterQos_equals(&dds::pub::qos::DataWriterQos()->native(), &c.record));
    }
    {
        CDefault<DDS_DataReaderQos> c(DDS_DataReaderQos_initialize, DDS_DataReaderQos_get_defaultI,
                                      DDS_DataReaderQos_finalize);
        EXPECT_TRUE(DDS_DataReaderQos_equals(&dds::sub::qos::DataReaderQos()->native(), &c.record));
    }
    {
        CDefault<DDS_TopicQos> c(DDS_TopicQos_initialize, DDS_TopicQos_get_defaultI, DDS_TopicQos_finalize);
        EXPECT_TRUE(DDS_TopicQos_equals(&dds::topic::qos::TopicQos()->native(), &c.record));
    }
    {
        CDefault<DDS_PublisherQos> c(DDS_PublisherQos_initialize, DDS_PublisherQos_get_defaultI,
                                     DDS_PublisherQos_finalize);
        EXPECT_TRUE(DDS_PublisherQos_equals(&dds::pub::qos::PublisherQos()->native(), &c.record));
    }
    {
        CDefault<DDS_SubscriberQos> c(DDS_SubscriberQos_initialize, DDS_SubscriberQos_get_defaultI,
                                      DDS_SubscriberQos_finalize);
        EXPECT_TRUE(DDS_SubscriberQos_equals(&dds::sub::qos::SubscriberQos()->native(), &c.record));
    }
}

TEST(EntityQos, WritersAndReadersHaveTheirOwnDefaults) {
    const dds::pub::qos::DataWriterQos writer;
    // Writers default to RELIABLE while readers and topics default to BEST_EFFORT, so a value
    // filled from the wrong kind's defaults would be noticed here.
    EXPECT_EQ(writer.policy<policy::Reliability>().kind(), policy::ReliabilityKind::RELIABLE);
    // Duration takes seconds and nanoseconds: 0 s and 100,000,000 ns make 100 ms. The writer's
    // source timestamp tolerance is the same 100 ms, against 30 s for the reader below.
    EXPECT_EQ(writer.policy<policy::Reliability>().max_blocking_time(), Duration(0, 100000000));
    EXPECT_EQ(writer.policy<policy::DestinationOrder>().source_timestamp_tolerance(), Duration(0, 100000000));
    EXPECT_EQ(writer.policy<policy::DataRepresentation>().value(), std::vector<int16_t>{DDS_AUTO_DATA_REPRESENTATION});
    EXPECT_TRUE(writer.policy<zpolicy::DataWriterTransferMode>().shmem_ref_settings().enable_data_consistency_check());

    const dds::sub::qos::DataReaderQos reader;
    EXPECT_EQ(reader.policy<policy::Reliability>().kind(), policy::ReliabilityKind::BEST_EFFORT);
    EXPECT_EQ(reader.policy<policy::DestinationOrder>().source_timestamp_tolerance(), Duration(30, 0));
    EXPECT_EQ(reader.policy<policy::DataRepresentation>().compression_settings().compression_ids(), 7u);

    EXPECT_EQ(dds::topic::qos::TopicQos().policy<policy::Reliability>().kind(), policy::ReliabilityKind::BEST_EFFORT);
}

TEST(EntityQos, PoliciesAreSetAndReadInPlace) {
    qolvtest::HeapCheck heap;
    dds::pub::qos::DataWriterQos qos;
    // Each insertion writes its policy straight into the value, and the checks on native() see it
    // in the C record with no conversion step between.
    qos << policy::History::KeepLast(7) << zpolicy::PublishMode::Asynchronous("fc", 2);
    EXPECT_EQ(qos->native().history.depth, 7);
    EXPECT_STREQ(qos->native().publish_mode.flow_controller_name, "fc");
    policy::History history;
    // Extraction copies the policy out, replacing the default that history was constructed with.
    qos >> history;
    EXPECT_EQ(history.depth(), 7);
    // On a value that is not const, policy() gives access to the policy inside the record, so
    // setting a property changes qos itself. The C helper then counts one property.
    qos.policy<zpolicy::Property>().set({"dds.x", "1"});
    EXPECT_EQ(DDS_PropertyQosPolicyHelper_get_number_of_properties(&qos->native().property), 1);

    dds::pub::qos::DataWriterQos copy(qos);
    EXPECT_EQ(copy, qos);
    // The copy must own its property sequence. Had the two shared it, writing "2" here would also
    // change the source, which is still expected to hold "1".
    copy.policy<zpolicy::Property>().set({"dds.x", "2"});
    EXPECT_NE(copy, qos);
    EXPECT_EQ(qos.policy<zpolicy::Property>().get("dds.x"), "1");
}

TEST(EntityQos, EqualityComparesOnlyThePoliciesWithAccessors) {
    warmUpFactory();
    qolvtest::HeapCheck heap;
    dds::pub::qos::DataWriterQos a;
    dds::pub::qos::DataWriterQos b;
    DDS_TransportEncapsulationSettings_t *settings = nullptr;
    // The encapsulation field is filled through the C record. The sequence has to be given a
    // length of one before element 0 can be referenced on the next line, hence the assertion.
    ASSERT_TRUE(DDS_TransportEncapsulationSettingsSeq_ensure_length(&b->native().encapsulation.value, 1, 1));
    settings = DDS_TransportEncapsulationSettingsSeq_get_reference(&b->native().encapsulation.value, 0);
    zuv::core::native_conversions::to_native(settings->transports, {"udpv4"});
    // Here b has one encapsulation entry with the transport "udpv4" and a has none, yet they
    // compare equal, because this field takes no part in the C++ comparison.
    EXPECT_EQ(a, b);

    // Properties compare as an ordered sequence: the same two pairs, inserted as one, two and as
    // two, one, make the values unequal.
    a.policy<zpolicy::Property>().set({"one", "1"}).set({"two", "2"});
    b.policy<zpolicy::Property>().set({"two", "2"}).set({"one", "1"});
    EXPECT_NE(a, b);

    dds::domain::qos::DomainParticipantFactoryQos factory_a;
    dds::domain::qos::DomainParticipantFactoryQos factory_b;
    // Negating the current setting guarantees a difference whatever the default is. The factory
    // values still compare equal, so monitoring is left out of their comparison.
    factory_b.policy<zpolicy::Monitoring>().enable(!factory_a.policy<zpolicy::Monitoring>().enable());
    EXPECT_EQ(factory_a, factory_b);
    // The counterpart to the check above: a policy that does take part makes the factory values
    // differ.
    factory_b.policy<zpolicy::SystemResourceLimits>().initial_objects_per_thread(7);
    EXPECT_NE(factory_a, factory_b);
}

const uint8_t kOctets[] = {1, 2, 3};

TEST(EntityQos, SwappingTwiceRestoresBoth) {
    qolvtest::HeapCheck heap;
    dds::sub::qos::DataReaderQos first;
    // The two values own different kinds of memory, an octet sequence here and a name string in
    // the second, so a swap has to exchange ownership along with the plain fields.
    first << policy::UserData(kOctets, kOctets + 3) << policy::History::KeepAll();
    dds::sub::qos::DataReaderQos second;
    second << zpolicy::EntityName("reader");
    // Independent copies taken beforehand serve as the reference, since both originals change in
    // the steps below.
    const dds::sub::qos::DataReaderQos first_before(first);
    const dds::sub::qos::DataReaderQos second_before(second);

    // The unqualified call finds the swap of the QoS type by argument-dependent lookup. One swap
    // must exchange the contents in full; the second must bring both values back.
    swap(first, second);
    EXPECT_EQ(first, second_before);
    EXPECT_EQ(second, first_before);
    swap(first, second);
    EXPECT_EQ(first, first_before);
    EXPECT_EQ(second, second_before);

    dds::sub::qos::DataReaderQos moved_to;
    moved_to = std::move(first);
    EXPECT_EQ(moved_to, first_before);
    first = second;  // a moved-from value can be assigned
    EXPECT_EQ(first, second_before);
}

TEST(EntityQos, ACopyThatRunsOutOfMemoryThrows) {
    qolvtest::HeapCheck heap;
    dds::pub::qos::PublisherQos source;
    // Three partition names and an entity name give the source heap memory to duplicate, so that
    // copying it has to allocate.
    source << policy::Partition(std::vector<std::string>{"a", "b", "c"}) << zpolicy::EntityName("publisher");
    dds::pub::qos::PublisherQos target;
    {
        // The failure and the log capture are confined to this block. Once it ends, allocation
        // works again for the assignment that follows.
        qolvtest::LogCapture log;
        qolvtest::FailAllocation fail(1, true);
        EXPECT_THROW(target = source, std::bad_alloc);
        // The braces matter: with parentheses the statement would declare a new variable named
        // source instead of copying the existing one.
        EXPECT_THROW(dds::pub::qos::PublisherQos{source}, std::bad_alloc);
    }
    // A failed assignment must leave the target in a state that can still be assigned and
    // destroyed, so the same assignment is repeated with memory available.
    target = source;
    EXPECT_EQ(target, source);
}

TEST(EntityQos, FactoryValuesOwnTheirLoggingStrings) {
    warmUpFactory();
    qolvtest::HeapCheck heap;
    dds::domain::qos::DomainParticipantFactoryQos original;
    // The file name is set directly in the C record, so the value holds a heap string that its
    // copies have to duplicate.
    ASSERT_NE(DDS_String_replace(&original->native().logging.output_file, "qolv.log"), nullptr);
    {
        const dds::domain::qos::DomainParticipantFactoryQos copy(original);
        ASSERT_NE(copy->native().logging.output_file, nullptr);
        // Different addresses with equal text prove a deep copy. With a shared pointer, the end of
        // this block would free the string that the original still uses.
        EXPECT_NE(copy->native().logging.output_file, original->native().logging.output_file);
        EXPECT_STREQ(copy->native().logging.output_file, "qolv.log");
    }
    EXPECT_STREQ(original->native().logging.output_file, "qolv.log");
}

TEST(EntityQos, CopyingTopicQosKeepsOneRepresentationForAWriter) {
    qolvtest::HeapCheck heap;
    dds::topic::qos::TopicQos topic;
    // The order of the list matters: XCDR2 comes first, and that is the entry a writer keeps when
    // it takes over this topic QoS.
    topic << policy::DataRepresentation({DDS_XCDR2_DATA_REPRESENTATION, DDS_XCDR_DATA_REPRESENTATION})
          << policy::Reliability::Reliable(Duration(2, 0)) << policy::History::KeepLast(4);

    dds::pub::qos::DataWriterQos writer;
    writer << zpolicy::EntityName("kept");
    // Assigning a topic QoS overwrites the policies it shares with a writer and leaves the rest
    // alone, which is why the entity name set before survives. From the list {XCDR2, XCDR} the
    // writer keeps {XCDR2}.
    writer = topic;
    EXPECT_EQ(writer.policy<policy::DataRepresentation>().value(), std::vector<int16_t>{DDS_XCDR2_DATA_REPRESENTATION});
    EXPECT_EQ(writer.policy<policy::History>().depth(), 4);
    EXPECT_EQ(writer.policy<policy::Reliability>().max_blocking_time(), Duration(2, 0));
    EXPECT_EQ(writer.policy<zpolicy::EntityName>().name().value(), "kept");

    // A reader can accept several representations, so constructing it from the same topic QoS
    // keeps both entries in their order.
    const dds::sub::qos::DataReaderQos reader(topic);
    EXPECT_EQ(reader.policy<policy::DataRepresentation>().value(),
              (std::vector<int16_t>{DDS_XCDR2_DATA_REPRESENTATION, DDS_XCDR_DATA_REPRESENTATION}));
}

TEST(EntityQos, PrintsChangedOrAllPolicies) {
    qolvtest::HeapCheck heap;
    dds::pub::qos::DataWriterQos qos;
    qos << policy::History::KeepLast(9);
    // Without further arguments the text holds what differs from the default: the history depth of
    // 9 is printed and the untouched reliability is not.
    const std::string changed = to_string(qos);
    EXPECT_NE(changed.find("<history>"), std::string::npos) << changed;
    EXPECT_EQ(changed.find("<reliability>"), std::string::npos) << changed;

    // With qos_print_all even a default value prints policies that nobody changed.
    const std::string all = to_string(dds::pub::qos::DataWriterQos(), zuv::core::qos_print_all);
    for (const char *tag : {"<durability>", "<reliability>", "<history>", "<deadline>", "<publish_mode>",
                            "<writer_resource_limits>", "<protocol>"}) {
        EXPECT_NE(all.find(tag), std::string::npos) << tag << "\n" << all;
    }

    // A second QoS serves as the baseline in place of the default. Compared with itself a value
    // has no differences, so even the changed history disappears.
    const std::string none = to_string(qos, qos);
    for (const char *tag : {"<durability>", "<reliability>", "<history>", "<deadline>", "<publish_mode>"}) {
        EXPECT_EQ(none.find(tag), std::string::npos) << tag << "\n" << none;
    }
    EXPECT_EQ(to_string(qos.delegate(), zuv::core::qos_print_all), to_string(qos, zuv::core::qos_print_all));
}

// Restores the factory's default participant QoS when the test ends.
class FactoryDefaults : public ::testing::Test {
protected:
    // GoogleTest runs this even if an assertion ends the test body early. The factory is one
    // object for the whole process, so a changed default would otherwise leak into later tests.
    void TearDown() override {
        EXPECT_EQ(DDS_DomainParticipantFactory_set_default_participant_qos(DDS_DomainParticipantFactory_get_instance(),
                                                                           &DDS_PARTICIPANT_QOS_DEFAULT),
                  DDS_RETCODE_OK);
    }
};

TEST_F(FactoryDefaults, AParticipantValueFollowsTheFactorysDefault) {
    qolvtest::ProfileSandbox sandbox;
    DDS_DomainParticipantFactory *factory = DDS_DomainParticipantFactory_get_instance();
    ASSERT_NE(factory, nullptr);
    {
        DDS_DomainParticipantQos c;
        ASSERT_EQ(DDS_DomainParticipantQos_initialize(&c), DDS_RETCODE_OK);
        ASSERT_EQ(DDS_DomainParticipantFactory_get_default_participant_qos(factory, &c), DDS_RETCODE_OK);
        EXPECT_TRUE(DDS_DomainParticipantQos_equals(&dds::domain::qos::DomainParticipantQos()->native(), &c));

        // The changed record becomes the factory's default and is finalized right after. The value
        // built below still reads 5, so the factory keeps a copy of its own.
        c.wire_protocol.participant_id = 5;
        ASSERT_EQ(DDS_DomainParticipantFactory_set_default_participant_qos(factory, &c), DDS_RETCODE_OK);
        DDS_DomainParticipantQos_finalize(&c);
    }
    // Constructing a participant value asks the factory for its present default, so it picks up a
    // change made since the earlier comparison.
    const dds::domain::qos::DomainParticipantQos changed;
    EXPECT_EQ(changed.policy<zpolicy::WireProtocol>().participant_id(), 5);
    const std::string text = to_string(changed);
    // Printing compares with the factory's current default, not with a fixed one. Participant id 5
    // is now that default, so the policy counts as unchanged and appears only with qos_print_all.
    EXPECT_EQ(text.find("<wire_protocol>"), std::string::npos) << text;
    EXPECT_NE(to_string(changed, zuv::core::qos_print_all).find("<wire_protocol>"), std::string::npos);
}

}  // namespace
