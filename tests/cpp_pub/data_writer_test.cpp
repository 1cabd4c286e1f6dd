// DynamicData writers seen by a C DynamicData reader of their topic:
// matching, samples with their values, instances and disposal, and what
// closing a writer, its topic or its publisher does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../cpp_domain/exception_text.h"
#include "dds/dds.hpp"
#include "dds_c/dds_c.h"
#include "eventually.h"
#include "logger_capture.h"

namespace {

using dds::domain::DomainParticipant;
using dds::pub::DataWriter;
using dds::pub::Publisher;
using namespace dds::core::xtypes;

// The key member id decides the instance and reading is plain content. Samples (7, 0) and (7, 99)
// therefore belong to the same instance, and (8, 0) to another.
StructType sensorType() {
    return StructType("Sensor", {Member("id", zuv::core::xtypes::primitive_type<int32_t>()).key(true),
                                 Member("reading", zuv::core::xtypes::primitive_type<int32_t>())});
}

// What a test keeps of a taken sample, copied out so that it outlives the loan. With valid false,
// id and reading are 0 and mean nothing, but state and instance still hold.
struct Taken {
    int32_t id;
    int32_t reading;
    bool valid;
    DDS_InstanceStateKind state;
    DDS_InstanceHandle_t instance;
};

// A participant with a topic of the sensor type and a reliable C reader of
// it that keeps everything.
class WriterFixture : public ::testing::Test {
protected:
    // Builds the reading side through the C API, so what the C++ writers send is judged by a
    // reader independent of the C++ reader classes.
    void SetUp() override {
        DDS_DomainParticipant *native = participant->native_participant();
        DDS_DataReaderQos qos;
        DDS_DataReaderQos_initialize(&qos);
        DDS_DomainParticipant_get_default_datareader_qos(native, &qos);
        // Reliable and keep-all together: no sample may be lost or pushed out by a newer one,
        // because the tests compare exact counts. A reliable reader matches only writers that
        // offer reliability too.
        qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        qos.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        subscriber = DDS_DomainParticipant_create_subscriber(native, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
        reader = DDS_DynamicDataReader_narrow(DDS_Subscriber_create_datareader(
            subscriber, DDS_Topic_as_topicdescription(topic->native_topic()), &qos, nullptr, 0));
        // The QoS is needed until the reader has been created; finalizing it earlier would hand
        // over released contents.
        DDS_DataReaderQos_finalize(&qos);
        ASSERT_NE(reader, nullptr);
    }
    void TearDown() override { participant.close(); }

    // The publisher's defaults with reliability set explicitly, so that the writer is compatible
    // with the reliable reader whatever the defaults are.
    dds::pub::qos::DataWriterQos reliableQos() {
        dds::pub::qos::DataWriterQos qos = publisher.default_datawriter_qos();
        qos << dds::core::policy::Reliability::Reliable();
        return qos;
    }

    DynamicData sample(int32_t id, int32_t reading) {
        DynamicData value(type);
        value.value("id", id);
        value.value("reading", reading);
        return value;
    }

    // Takes what is there now without waiting. Having no data and failing look the same to the
    // caller: an empty vector.
    std::vector<Taken> take() {
        std::vector<Taken> taken;
        // Empty sequences make take lend its own buffers instead of copying into the caller's,
        // hence the return_loan after the loop.
        DDS_DynamicDataSeq data = DDS_SEQUENCE_INITIALIZER;
        DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
        if (DDS_DynamicDataReader_take(reader, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                       DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE) != DDS_RETCODE_OK) {
            return taken;
        }
        for (DDS_Long i = 0; i < DDS_DynamicDataSeq_get_length(&data); ++i) {
            // Views the C element in place as the C++ class, which relies on both having the same
            // layout. The reference is good only while the loan lasts.
            const auto &value = *reinterpret_cast<const DynamicData *>(DDS_DynamicDataSeq_get_reference(&data, i));
            const DDS_SampleInfo &info = *DDS_SampleInfoSeq_get_reference(&infos, i);
            const bool valid = info.valid_data == DDS_BOOLEAN_TRUE;
            // A sample without valid data, such as the notice of a disposal, has no content to
            // read, so its members are not touched and 0 stands in for them.
            taken.push_back({valid ? value.value<int32_t>("id") : 0, valid ? value.value<int32_t>("reading") : 0, valid,
                             info.instance_state, info.instance_handle});
        }
        // Comes after the loop because the values are read from lent memory. By now they have been
        // copied into taken.
        EXPECT_EQ(DDS_DynamicDataReader_return_loan(reader, &data, &infos), DDS_RETCODE_OK);
        return taken;
    }

    // Taking removes samples from the reader, so the results of repeated calls are added up. It
    // may return more than count, or fewer when the wait gives up, so callers check the size
    // before indexing.
    std::vector<Taken> takeAtLeast(size_t count) {
        std::vector<Taken> all;
        qolvtest::eventually([&] {
            for (const Taken &t : take()) all.push_back(t);
            return all.size() >= count;
        });
        return all;
    }

    // Tests that expect samples wait for this before writing, because a sample written before the
    // match need not reach a volatile reader. The count is exactly 1, as the fixture has one
    // reader.
    template <typename WRITER>
    bool matched(WRITER &writer) {
        return qolvtest::eventually([&] { return writer.publication_matched_status().current_count() == 1; });
    }

    // Declared in the order they depend on each other: the topic is built from the participant and
    // the type, the publisher from the participant.
    StructType type = sensorType();
    DomainParticipant participant{0};
    dds::topic::Topic<DynamicData> topic{participant, "Sensors", type};
    Publisher publisher{participant};
    // Plain C pointers, set in SetUp; no C++ object in the fixture stands for these two.
    DDS_Subscriber *subscriber = nullptr;
    DDS_DynamicDataReader *reader = nullptr;
};

TEST_F(WriterFixture, WrittenSamplesReachTheReaderWithTheirValuesInEveryForm) {
    DataWriter<DynamicData> writer(publisher, topic, reliableQos());
    ASSERT_TRUE(matched(writer));
    const std::vector<zuv::core::InstanceHandle> subscriptions = dds::pub::matched_subscriptions(writer);
    ASSERT_EQ(subscriptions.size(), 1u);
    // The handle of the match leads back to the reader's discovery data, which must name the topic
    // it reads.
    EXPECT_EQ(dds::pub::matched_subscription_data(writer, subscriptions.front()).topic_name(), "Sensors");
    EXPECT_EQ(zuv::pub::matched_subscription_data_impl(*writer.delegate()).size(), 1u);
    EXPECT_TRUE(zuv::pub::is_matched_subscription_active_impl(*writer.delegate(), subscriptions.front()));

    // Five forms of writing follow: plain, with an instance handle, with a source timestamp, with
    // parameters, and by the stream operator. Each sends its own id, so a form that sent nothing
    // would be noticed.
    writer.write(sample(1, 10));
    // A nil handle is allowed when writing: the writer then finds the instance from the key in the
    // sample.
    writer.write(sample(2, 20), zuv::core::InstanceHandle(DDS_HANDLE_NIL));
    writer.write(sample(3, 30), dds::core::Time(100, 0));
    zuv::pub::WriteParams params;
    // Asks the writer to put the values it chose, such as the sample's identity, back into params.
    // The check after the write depends on this.
    params.replace_automatic_values(true);
    writer.write(sample(4, 40), params);
    EXPECT_NE(params.identity().sequence_number(), zuv::core::SequenceNumber()) << "the identity comes back";
    writer << sample(5, 50);

    const std::vector<Taken> taken = takeAtLeast(5);
    ASSERT_EQ(taken.size(), 5u);
    for (size_t i = 0; i < taken.size(); ++i) {
        // Checks values and order together: index 2 must hold id 3 and reading 30.
        EXPECT_EQ(taken[i].id, int32_t(i + 1));
        EXPECT_EQ(taken[i].reading, int32_t((i + 1) * 10));
    }
    EXPECT_EQ(writer.topic_description().name(), "Sensors");
    dds::pub::AnyDataWriter any(writer);
    EXPECT_EQ(any.topic_name(), "Sensors");
    EXPECT_EQ(any.type_name(), "Sensor");
    // The untyped writer still knows its type: asking for it gives back a reference to the same
    // writer, not a copy of it.
    EXPECT_TRUE(any.get<DataWriter<DynamicData>>() == writer);
}

TEST_F(WriterFixture, InstancesAreRegisteredLookedUpAndDisposed) {
    DataWriter<DynamicData> writer(publisher, topic, reliableQos());
    ASSERT_TRUE(matched(writer));
    // Registering uses the key of the sample, so the reading of 0 plays no part.
    const zuv::core::InstanceHandle handle = writer.register_instance(sample(7, 0));
    EXPECT_FALSE(handle.is_nil());
    // Same id but another reading: the lookup goes by the key and must give the registered handle.
    EXPECT_EQ(writer.lookup_instance(sample(7, 99)), handle);
    EXPECT_TRUE(writer.lookup_instance(sample(8, 0)).is_nil());
    // Holds no values yet; key_value fills in the key that belongs to the handle.
    DynamicData key(type);
    EXPECT_EQ(writer.key_value(key, handle).value<int32_t>("id"), 7);

    writer.write(sample(7, 70), handle);
    writer.dispose_instance(handle);
    // One write and one disposal make two entries: first the data, then a notice without data.
    const std::vector<Taken> taken = takeAtLeast(2);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_TRUE(taken[0].valid);
    EXPECT_EQ(taken[0].reading, 70);
    EXPECT_FALSE(taken[1].valid);
    EXPECT_EQ(taken[1].state, DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE);
    // The notice has no key value to read here, so the instance handle is what links it to the
    // sample before it.
    EXPECT_EQ(zuv::core::InstanceHandle(taken[1].instance), zuv::core::InstanceHandle(taken[0].instance));

    // Registered with parameters: the handle is returned and set in them.
    zuv::pub::WriteParams params;
    const zuv::core::InstanceHandle withParams = writer.register_instance(sample(9, 0), params);
    EXPECT_FALSE(withParams.is_nil());
    EXPECT_EQ(params.handle(), withParams);
    EXPECT_EQ(writer.lookup_instance(sample(9, 1)), withParams);

    // A nil handle names no instance: the C writer refuses it.
    EXPECT_THROW(writer.dispose_instance(zuv::core::InstanceHandle(DDS_HANDLE_NIL)), dds::core::Exception);
    EXPECT_THROW(writer.unregister_instance(zuv::core::InstanceHandle(DDS_HANDLE_NIL)), dds::core::Exception);
}

TEST_F(WriterFixture, ClosingATopicAWriterUsesClosesOnlyTheCppObject) {
    // The writer and the fixture's C reader both use the topic, so the C topic cannot be deleted
    // while they exist.
    DataWriter<DynamicData> writer(publisher, topic, reliableQos());
    ASSERT_TRUE(matched(writer));
    // Must exist before the topic is closed, or the message logged during the close would be
    // missed.
    qolvtest::LoggerDeviceCapture log;
    topic.close();
    EXPECT_TRUE(topic->closed());
    EXPECT_TRUE(log.contains("failed to delete DDS_Topic Sensors")) << "the refusal is logged";
    // The C topic outlives its C++ object, which is what lets the writer go on below.
    EXPECT_NE(DDS_DomainParticipant_lookup_topicdescription(participant->native_participant(), "Sensors"), nullptr);
    writer.write(sample(1, 11));
    const std::vector<Taken> taken = takeAtLeast(1);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].reading, 11);
}

TEST_F(WriterFixture, ClosingThePublisherClosesItsWritersAndTheirCWriters) {
    // Default QoS and no wait for a match: nothing has to arrive here, the test is about what is
    // left after the close.
    DataWriter<DynamicData> writer(publisher, topic);
    DDS_Publisher *native = publisher->native_publisher();
    // A C writer without a C++ object goes with the publisher too.
    ASSERT_NE(DDS_Publisher_create_datawriter(native, topic->native_topic(), &DDS_DATAWRITER_QOS_DEFAULT, nullptr, 0),
              nullptr);
    publisher.close();
    // The C++ writer was not closed itself but must know that it is: each use throws instead of
    // reaching a C writer that is gone.
    EXPECT_THROW(writer.write(sample(1, 1)), dds::core::AlreadyClosedError);
    EXPECT_THROW(writer.qos(), dds::core::AlreadyClosedError);
    EXPECT_THROW(writer.publication_matched_status(), dds::core::AlreadyClosedError);
    // Closing a writer its publisher has already closed is harmless.
    EXPECT_NO_THROW(writer.close());
}

TEST_F(WriterFixture, AWriterOfCCodeIsFoundAndExplicitCloseDeletesIt) {
    DDS_DataWriter *native = DDS_Publisher_create_datawriter(publisher->native_publisher(), topic->native_topic(),
                                                             &DDS_DATAWRITER_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(native, nullptr);
    // With true, a C++ object is made for a C writer that has none yet.
    dds::pub::AnyDataWriter found(zuv::pub::writer_from_native(native, true));
    ASSERT_FALSE(found == dds::core::null);
    EXPECT_TRUE(found.publisher() == publisher);
    EXPECT_EQ(found.topic_name(), "Sensors");
    // With false, nothing is made and an existing object is just looked up. It is there because
    // found still refers to it.
    EXPECT_TRUE(dds::pub::AnyDataWriter(zuv::pub::writer_from_native(native, false)) == found);
    EXPECT_NO_THROW(zuv::util::discovery::take_snapshot(found, ""));
    // The topic had this one writer, so a null result of the lookup by topic name shows that the C
    // writer was deleted.
    found.close();
    EXPECT_EQ(DDS_Publisher_lookup_datawriter(publisher->native_publisher(), "Sensors"), nullptr);
}

// Strings have a type plug-in of their own in C. Without knowledge of the type, no untyped C++
// writer can be built around such a writer.
TEST(DataWriterLookup, AWriterOfAnotherTypePlugInCannotBeWrapped) {
    DomainParticipant participant(0);
    DDS_DomainParticipant *native = participant->native_participant();
    const char *stringType = DDS_StringTypeSupport_get_type_name();
    // The type must be registered under this name before a topic can be created with it.
    ASSERT_EQ(DDS_StringTypeSupport_register_type(native, stringType), DDS_RETCODE_OK);
    DDS_Topic *topic =
        DDS_DomainParticipant_create_topic(native, "Texts", stringType, &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
    DDS_Publisher *publisher = DDS_DomainParticipant_create_publisher(native, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0);
    DDS_DataWriter *writer = DDS_Publisher_create_datawriter(publisher, topic, &DDS_DATAWRITER_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(writer, nullptr);
    const std::string text =
        qolvtest::textOf<dds::core::UnsupportedError>([&] { (void)zuv::pub::writer_from_native(writer, true); });
    EXPECT_TRUE(
        qolvtest::endsWith(text, "Can't create an AnyDataWriter from a native writer. Try a typed DataWriter<T>"))
        << text;
    // A mere lookup does not need the type: it reports that no object exists instead of throwing.
    EXPECT_FALSE(zuv::pub::writer_from_native(writer, false));
    participant.close();
}

}  // namespace
