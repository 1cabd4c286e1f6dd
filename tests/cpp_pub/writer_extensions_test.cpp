// A writer's extensions seen from the application: the response data a
// reader's application sends back with its acknowledgment, samples the C
// writer makes and deletes itself, and the protocol status kept per
// matched locator.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "../cpp_domain/exception_text.h"
#include "dds/dds.hpp"
#include "dds_c/dds_c.h"
#include "eventually.h"
#include "zuv/pub/data_policies.hpp"

namespace {

using dds::domain::DomainParticipant;
using dds::pub::DataWriter;
using dds::pub::Publisher;
using namespace dds::core::xtypes;
using DynamicDataPolicy = zuv::pub::NativeCreateDataPolicy<DynamicData>;
using DynamicDataDeletePolicy = zuv::pub::NativeDeleteDataPolicy<DynamicData>;

// The key member id decides the instance, and level is plain content.
StructType gaugeType() {
    return StructType("Gauge", {Member("id", zuv::core::xtypes::primitive_type<int32_t>()).key(true),
                                Member("level", zuv::core::xtypes::primitive_type<int32_t>())});
}

// One acknowledgment as the listener saw it. The flag is kept beside the octets because it tells
// whether a response was sent at all.
struct HeardAcknowledgment {
    bool valid;
    std::vector<unsigned char> response;
};

class AcknowledgmentRecorder : public dds::pub::NoOpDataWriterListener<DynamicData> {
public:
    // The octets are copied into a vector of the recorder's own, since info belongs to the
    // callback. The lock is needed because the test reads the list from another thread.
    void on_application_acknowledgment(DataWriter<DynamicData> &, const zuv::pub::AcknowledgmentInfo &info) override {
        std::vector<unsigned char> octets;
        const zuv::sub::AckResponseData response = info.response_data();
        std::lock_guard<std::mutex> lock(mutex_);
        heard_.push_back({info.valid_response_data(), response.value(octets)});
    }
    std::vector<HeardAcknowledgment> heard() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return heard_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<HeardAcknowledgment> heard_;
};

// A writer of gauges and a C reader of them; both acknowledge explicitly
// when the test asks for it.
class GaugeWriterFixture : public ::testing::Test {
protected:
    // Gives writer and reader the same kind of acknowledgment, then returns once they have
    // matched. The writer cannot be a ready-made member, because kind, listener and mask differ
    // from test to test.
    void makeEndpoints(zuv::core::policy::AcknowledgmentKind kind, dds::pub::DataWriterListener<DynamicData> *listener,
                       const dds::core::status::StatusMask &mask) {
        dds::pub::qos::DataWriterQos qos = publisher.default_datawriter_qos();
        dds::core::policy::Reliability reliability = dds::core::policy::Reliability::Reliable();
        reliability.acknowledgment_kind(kind);
        qos << reliability;
        writer = DataWriter<DynamicData>(publisher, topic, qos, listener, mask);

        DDS_DomainParticipant *native = participant->native_participant();
        DDS_DataReaderQos readerQos;
        DDS_DataReaderQos_initialize(&readerQos);
        DDS_DomainParticipant_get_default_datareader_qos(native, &readerQos);
        readerQos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        // The C++ and C enumerations are separate types with the same numbers, so the kind is
        // carried over by its value.
        readerQos.reliability.acknowledgment_kind =
            static_cast<DDS_ReliabilityQosPolicyAcknowledgmentModeKind>(kind.underlying());
        readerQos.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        DDS_Subscriber *subscriber =
            DDS_DomainParticipant_create_subscriber(native, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
        reader = DDS_Subscriber_create_datareader(subscriber, DDS_Topic_as_topicdescription(topic->native_topic()),
                                                  &readerQos, nullptr, 0);
        DDS_DataReaderQos_finalize(&readerQos);
        ASSERT_NE(reader, nullptr);
        // Samples written before the match need not reach the reader, so the tests may write only
        // after this.
        ASSERT_TRUE(qolvtest::eventually([&] { return writer.publication_matched_status().current_count() == 1; }));
    }
    void TearDown() override {
        // The guard skips a writer that was never made and one the test has closed itself.
        if (!writer.is_nil() && !writer->closed()) writer.listener(nullptr, dds::core::status::StatusMask::none());
        participant.close();
    }

    // Takes the one sample written and gives its information.
    DDS_SampleInfo takeOne() {
        DDS_DynamicDataSeq data = DDS_SEQUENCE_INITIALIZER;
        DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
        // Zeroed, so that if no sample comes the caller gets information whose valid_data is
        // false, which the tests check.
        DDS_SampleInfo info{};
        auto *typed = DDS_DynamicDataReader_narrow(reader);
        qolvtest::eventually([&] {
            // Asks for at most one sample. Until there is one the take fails, and the wait tries
            // again.
            if (DDS_DynamicDataReader_take(typed, &data, &infos, 1, DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                           DDS_ANY_INSTANCE_STATE) != DDS_RETCODE_OK) {
                return false;
            }
            // Copied before the loan is returned, because the element lies in memory that belongs
            // to the reader.
            info = *DDS_SampleInfoSeq_get_reference(&infos, 0);
            (void)DDS_DynamicDataReader_return_loan(typed, &data, &infos);
            return true;
        });
        return info;
    }

    DynamicData gauge(int32_t id, int32_t level) {
        DynamicData value(type);
        value.value("id", id);
        value.value("level", level);
        return value;
    }

    StructType type = gaugeType();
    DomainParticipant participant{0};
    dds::topic::Topic<DynamicData> topic{participant, "Gauges", type};
    Publisher publisher{participant};
    // Null until makeEndpoints assigns the real writer.
    DataWriter<DynamicData> writer{dds::core::null};
    DDS_DataReader *reader = nullptr;
};

TEST_F(GaugeWriterFixture, TheWriterGetsTheResponseAReaderSentWithItsAcknowledgment) {
    AcknowledgmentRecorder listener;
    makeEndpoints(zuv::core::policy::AcknowledgmentKind::APPLICATION_EXPLICIT, &listener,
                  dds::core::status::StatusMask::data_writer_application_acknowledgment());
    writer.write(gauge(1, 10));
    // The information is needed beyond its flags: it is what tells the reader which sample to
    // acknowledge below.
    DDS_SampleInfo info = takeOne();
    ASSERT_EQ(info.valid_data, DDS_BOOLEAN_TRUE);

    // A zero in the middle and the highest octet value show that the response travels as raw
    // octets with a length, not as text that ends at the first zero.
    const unsigned char sent[] = {7, 0, 255};
    zuv::sub::AckResponseData response(sent, sent + sizeof sent);
    ASSERT_EQ(DDS_DataReader_acknowledge_sample_w_response(reader, &info, &response.native()), DDS_RETCODE_OK);
    // The acknowledgment goes back to the writer and its listener is called on another thread, so
    // the test has to wait for it.
    ASSERT_TRUE(qolvtest::eventually([&] { return !listener.heard().empty(); }));
    EXPECT_TRUE(listener.heard().front().valid);
    EXPECT_EQ(listener.heard().front().response, std::vector<unsigned char>(sent, sent + sizeof sent));

    writer.write(gauge(1, 11));
    info = takeOne();
    // Acknowledged without a response this time. The listener must still be called, with the flag
    // false and no octets left over from the first response.
    ASSERT_EQ(DDS_DataReader_acknowledge_sample(reader, &info), DDS_RETCODE_OK);
    ASSERT_TRUE(qolvtest::eventually([&] { return listener.heard().size() >= 2; }));
    EXPECT_FALSE(listener.heard()[1].valid);
    EXPECT_TRUE(listener.heard()[1].response.empty()) << "no response sent, none heard";
}

TEST(AckResponseData, ItHoldsACopyOfItsOctetsAndAnEmptyOneHasNone) {
    const unsigned char octets[] = {1, 2, 3};
    zuv::sub::AckResponseData full(octets, octets + 3);
    const zuv::sub::AckResponseData copy = full;
    // Shrinks the original after the copy was made. The copy must keep its 3 octets while the
    // original has 1, so they cannot share storage.
    full.resize(1);
    EXPECT_EQ(copy.length(), 3u);
    std::vector<unsigned char> seen;
    EXPECT_EQ(copy.value(seen), std::vector<unsigned char>({1, 2, 3}));
    EXPECT_EQ(full.length(), 1u);
    EXPECT_NE(full, copy);

    // Begin and end are the same pointer, so the range is empty even though the array is not.
    const zuv::sub::AckResponseData empty(octets, octets);
    EXPECT_EQ(empty.length(), 0u);
    EXPECT_EQ(empty.begin(), empty.end());
    EXPECT_EQ(empty, zuv::sub::AckResponseData());
}

TEST_F(GaugeWriterFixture, TheWriterMakesAndDeletesSamplesOfItsOwnType) {
    makeEndpoints(zuv::core::policy::AcknowledgmentKind::PROTOCOL, nullptr, dds::core::status::StatusMask::none());
    // The policies work on the C writer, so they are given the native pointer and not the C++
    // object.
    DDS_DataWriter *native = writer->native_writer();
    // The sample belongs to the caller, who must give it back through delete_data with the writer.
    DynamicData *made = DynamicDataPolicy::create_data(native);
    ASSERT_NE(made, nullptr);
    // No type was passed in: the sample got it from the writer, so its members can be set by name
    // at once.
    EXPECT_EQ(made->type().name(), "Gauge");
    made->value("id", 4);
    made->value("level", 40);
    // Writing does not take the sample over; it is deleted separately below.
    writer.write(*made);
    const DDS_SampleInfo info = takeOne();
    EXPECT_EQ(info.valid_data, DDS_BOOLEAN_TRUE);
    EXPECT_TRUE(DynamicDataDeletePolicy::delete_data(native, made));

    DynamicData *other = DynamicDataPolicy::create_data(native);
    EXPECT_FALSE(DynamicDataDeletePolicy::delete_data(nullptr, other)) << "no writer, nothing deleted";
    // The refused call above left the sample untouched, so it can and must still be deleted here.
    EXPECT_TRUE(DynamicDataDeletePolicy::delete_data(native, other));
    // With no writer there is no type to make a sample of, and making one throws where deleting
    // just gives false.
    EXPECT_EQ(qolvtest::textOf<dds::core::Error>([] { DynamicDataPolicy::create_data(nullptr); }),
              "Failed to create DynamicData sample from writer");
}

TEST_F(GaugeWriterFixture, TheProtocolStatusOfAMatchedLocatorIsTheOneKeptForItAndAnUnknownOneIsRefused) {
    makeEndpoints(zuv::core::policy::AcknowledgmentKind::PROTOCOL, nullptr, dds::core::status::StatusMask::none());
    const zuv::core::Locator known(1, 7411, std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 127, 0, 0, 1});
    // Plants a status for one locator directly in the C writer. Nothing is written in this test,
    // so the counts 12 and 480 can come from nowhere else.
    DDS_DataWriterProtocolStatus planted;
    DDS_DataWriterProtocolStatus_initialize(&planted);
    planted.pushed_sample_count = 12;
    planted.pushed_sample_bytes = 480;
    ASSERT_EQ(DDS_DataWriter_set_matched_subscription_datawriter_protocol_status_by_locatorT(writer->native_writer(),
                                                                                             &planted, &known.native()),
              DDS_RETCODE_OK);
    // The C writer has taken over the values by now, so the local structure can be released before
    // they are read back.
    DDS_DataWriterProtocolStatus_finalize(&planted);

    const zuv::core::status::DataWriterProtocolStatus status =
        writer->matched_subscription_datawriter_protocol_status(known);
    EXPECT_EQ(status.pushed_sample_count(), 12);
    EXPECT_EQ(status.pushed_sample_bytes(), 480);

    // Has another port than the known locator, and no status was planted for it.
    const zuv::core::Locator unknown(1, 7412, std::vector<uint8_t>(16, 0));
    // Written out instead of EXPECT_THROW so that the message can be checked too. Just its end is
    // compared, whatever text stands before it.
    try {
        (void)writer->matched_subscription_datawriter_protocol_status(unknown);
        ADD_FAILURE() << "an unknown locator has no status";
    } catch (const dds::core::Error &e) {
        EXPECT_TRUE(qolvtest::endsWith(e.what(), "get DataWriterProtocolStatus")) << e.what();
    }
    writer.close();
    // Uses the locator that worked before, so the error can come only from the writer being
    // closed.
    EXPECT_THROW((void)writer->matched_subscription_datawriter_protocol_status(known), dds::core::AlreadyClosedError);
}

}  // namespace
