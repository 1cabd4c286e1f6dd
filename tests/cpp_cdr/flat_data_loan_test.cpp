// Flat-data loans from a writer of a type laid out by the application: the
// lent sample receives its encapsulation header, and its initial body when
// the writer initializes loaned samples; what does not fit in the lent
// sample goes back to the writer with an error.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../cpp_domain/exception_text.h"
#include "dds/dds.hpp"
#include "dds_c/dds_c.h"
#include "qolvcore/cdr_flat_data.h"

namespace {

using zuv::core::xtypes::primitive_type;
using zuv::topic::cdr::GenericTypePluginFactory;
using Extensibility = dds::core::xtypes::ExtensibilityKind;
using FlatOctets = std::vector<uint8_t>;

// A final type whose enumeration starts at 5, laid out as {kind at 0,
// count at countOffset} in a record of recordSize octets; its plug-in
// serves a writer of a topic of it.
class FlatLoan : public ::testing::Test {
protected:
    void makeWriter(uint32_t recordSize, bool initializeLoans, uint32_t countOffset = 8) {
        auto &kind = factory.create_enum("Kind", Extensibility::FINAL, {{"FIVE", 5}, {"SIX", 6}});
        auto &type = factory.create_struct("Flat", Extensibility::FINAL, recordSize, {countOffset, 0});
        factory.add_member(type, "count", primitive_type<int32_t>());
        factory.add_member(type, "kind", kind);
        plugin = factory.create_type_plugin(type);
        plugin->register_type(participant);
        DDS_DomainParticipant *native = participant->native_participant();
        topic = DDS_DomainParticipant_create_topic(native, "FlatTopic", "Flat", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
        publisher = DDS_DomainParticipant_create_publisher(native, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0);
        DDS_DataWriterQos qos;
        DDS_DataWriterQos_initialize(&qos);
        DDS_Publisher_get_default_datawriter_qos(publisher, &qos);
        qos.writer_resource_limits.initialize_writer_loaned_sample = initializeLoans ? 1 : 0;
        writer = DDS_Publisher_create_datawriter(publisher, topic, &qos, nullptr, 0);
        DDS_DataWriterQos_finalize(&qos);
        ASSERT_NE(writer, nullptr);
    }
    void TearDown() override { participant.close(); }

    FlatOctets lent(char *sample, size_t n) { return FlatOctets(sample, sample + n); }

    GenericTypePluginFactory factory{true};
    dds::domain::DomainParticipant participant{0};
    GenericTypePluginFactory::TypePlugin *plugin = nullptr;
    DDS_Topic *topic = nullptr;
    DDS_Publisher *publisher = nullptr;
    DDS_DataWriter *writer = nullptr;
};

const uint8_t kNative = uint8_t(ZUVXCdrEncapsulationId_getNativePlainCdr2());

TEST_F(FlatLoan, WithoutInitializationTheSampleHoldsOnlyItsHeader) {
    makeWriter(16, false);
    char *sample = nullptr;
    zuv::pub::detail::get_flat_loan_untyped(writer, &sample, plugin->get_programs(), true);
    ASSERT_NE(sample, nullptr);
    // The lent record was initialized as a native sample (count 0 at 8);
    // only the header replaced its first octets.
    EXPECT_EQ(lent(sample, 16), (FlatOctets{0, kNative, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(DDS_DataWriter_discard_loan_untypedI(writer, sample), DDS_RETCODE_OK);
}

TEST_F(FlatLoan, WithInitializationTheBodyIsTheInitialValue) {
    makeWriter(16, true);
    char *sample = nullptr;
    zuv::pub::detail::get_flat_loan_untyped(writer, &sample, plugin->get_programs(), true);
    // count 0, then kind FIVE, in the host's order after the header.
    FlatOctets expected{0, kNative, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const int32_t five = 5;
    std::memcpy(&expected[8], &five, 4);
    EXPECT_EQ(lent(sample, 16), expected);
    EXPECT_EQ(DDS_DataWriter_discard_loan_untypedI(writer, sample), DDS_RETCODE_OK);

    // A mutable sample starts as its header alone.
    char *mutableSample = nullptr;
    zuv::pub::detail::get_flat_loan_untyped(writer, &mutableSample, plugin->get_programs(), false);
    EXPECT_EQ(lent(mutableSample, 4), (FlatOctets{0, uint8_t(kNative + 4), 0, 0}));
    EXPECT_EQ(DDS_DataWriter_discard_loan_untypedI(writer, mutableSample), DDS_RETCODE_OK);
}

// The initial body takes 8 octets after the header: an 8-octet record
// cannot hold it, and nothing is written past the record.
TEST_F(FlatLoan, AFailedInitializationReturnsTheLoan) {
    makeWriter(8, true, 4);
    char *sample = nullptr;
    const std::string text = qolvtest::textOf<dds::core::Error>(
        [&] { zuv::pub::detail::get_flat_loan_untyped(writer, &sample, plugin->get_programs(), true); });
    EXPECT_TRUE(qolvtest::endsWith(text, "initialize loaned sample")) << text;
    ASSERT_NE(sample, nullptr);
    EXPECT_NE(DDS_DataWriter_discard_loan_untypedI(writer, sample), DDS_RETCODE_OK) << "no longer lent";
    void *again = nullptr;
    ASSERT_EQ(DDS_DataWriter_get_loan_untypedI(writer, &again, nullptr), DDS_RETCODE_OK);
    EXPECT_EQ(again, sample) << "the returned loan is lent again";
    EXPECT_EQ(DDS_DataWriter_discard_loan_untypedI(writer, again), DDS_RETCODE_OK);
}

}  // namespace
