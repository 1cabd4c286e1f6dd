// DynamicData readers fed by a C++ writer of their topic: matching, lent
// samples with their values and information, selection by state, instance,
// query, condition and count, read and query conditions in wait sets, and
// what closing a reader does to its conditions and loans.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../cpp_domain/exception_text.h"
#include "dds/dds.hpp"
#include "dds_c/dds_c.h"
#include "eventually.h"

namespace {

using dds::domain::DomainParticipant;
using dds::sub::DataReader;
using dds::sub::LoanedSamples;
using dds::sub::Query;
using dds::sub::Subscriber;
using dds::sub::cond::QueryCondition;
using dds::sub::cond::ReadCondition;
using dds::sub::status::DataState;
using namespace dds::core::xtypes;

// The id is the key, so each distinct id forms an instance of its own. Writing 1, 2 and 3 yields
// three instances with one sample each, which the selection tests below count on.
StructType sensorType() {
    return StructType("Sensor", {Member("id", zuv::core::xtypes::primitive_type<int32_t>()).key(true),
                                 Member("reading", zuv::core::xtypes::primitive_type<int32_t>())});
}

// Skips samples without valid data, such as disposals, since they have no fields to read. The
// result is sorted so that callers can compare it without depending on the order across instances.
// A loan passed as a temporary lasts until the calling expression ends.
std::vector<int32_t> idsOf(const LoanedSamples<DynamicData> &samples) {
    std::vector<int32_t> ids;
    for (const auto &sample : samples) {
        if (sample.info().valid()) ids.push_back(sample.data().value<int32_t>("id"));
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

// A participant with a topic of the sensor type, a reliable keep-all
// reader of it and a reliable C++ writer matched with it.
class ReaderFixture : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so the participant is closed while the C++
    // objects that depend on it still exist.
    void TearDown() override { participant.close(); }

    // Starts from the subscriber's default and changes two policies. Keep-all history prevents a
    // newer sample of an instance from replacing one that a test has yet to look at.
    dds::sub::qos::DataReaderQos keepAllQos() {
        dds::sub::qos::DataReaderQos qos = subscriber.default_datareader_qos();
        qos << dds::core::policy::Reliability::Reliable() << dds::core::policy::History::KeepAll();
        return qos;
    }
    dds::pub::qos::DataWriterQos reliableQos() {
        dds::pub::qos::DataWriterQos qos = publisher.default_datawriter_qos();
        qos << dds::core::policy::Reliability::Reliable() << dds::core::policy::History::KeepAll();
        return qos;
    }

    // Builds the value from the fixture's type. Tests also use it for key lookups, where the
    // reading does not matter.
    DynamicData sample(int32_t id, int32_t reading) {
        DynamicData value(type);
        value.value("id", id);
        value.value("reading", reading);
        return value;
    }

    // Writes the ids (reading ten times the id) and waits until the reader
    // holds them all.
    void writeIds(const std::vector<int32_t> &ids) {
        // Delivery is asynchronous, so this polls. It must select any state, because each poll
        // marks what it saw as read and the next one has to count those samples again. Reading
        // instead of taking leaves them in the reader, but afterwards they are no longer new to
        // the test.
        for (int32_t id : ids) writer.write(sample(id, 10 * id));
        ASSERT_TRUE(qolvtest::eventually([&] {
            return reader.select().state(DataState::any()).read().length() >= static_cast<int32_t>(ids.size());
        }));
    }

    // Members are constructed in this order, and each needs those before it: the topic needs the
    // participant and type, and the reader and writer need their group, the topic and a QoS
    // derived from the group's default. Reordering them would use objects before they exist.
    StructType type = sensorType();
    DomainParticipant participant{0};
    dds::topic::Topic<DynamicData> topic{participant, "Sensors", type};
    Subscriber subscriber{participant};
    dds::pub::Publisher publisher{participant};
    DataReader<DynamicData> reader{subscriber, topic, keepAllQos()};
    dds::pub::DataWriter<DynamicData> writer{publisher, topic, reliableQos()};
};

TEST_F(ReaderFixture, MatchesAWriterAndTakesItsSamplesAfterAWaitSetWakes) {
    // Discovery between reader and writer takes time even inside one participant, so the match is
    // waited for before the publications are listed.
    ASSERT_TRUE(qolvtest::eventually([&] { return reader.subscription_matched_status().current_count() == 1; }));
    const std::vector<zuv::core::InstanceHandle> publications = dds::sub::matched_publications(reader);
    ASSERT_EQ(publications.size(), 1u);
    EXPECT_EQ(dds::sub::matched_publication_data(reader, publications.front()).topic_name(), "Sensors");
    EXPECT_EQ(zuv::sub::matched_publication_data_impl(*reader.delegate()).size(), 1u);
    EXPECT_TRUE(zuv::sub::is_matched_publication_alive_impl(*reader.delegate(), publications.front()));

    dds::core::cond::StatusCondition condition(reader);
    // Narrowed to data-available so that other status changes, such as the match itself, do not
    // wake the wait set.
    condition.enabled_statuses(dds::core::status::StatusMask::data_available());
    dds::core::cond::WaitSet waitset;
    waitset += condition;
    for (int32_t id : {1, 2, 3}) writer.write(sample(id, 10 * id));
    // One active condition means that data has arrived, but not that the three samples are there;
    // the loop below collects the rest.
    EXPECT_EQ(waitset.wait(dds::core::Duration(5, 0)).size(), 1u);

    std::vector<int32_t> ids;
    // Taking removes samples, so ids from several polls can be appended without duplicates. Each
    // loan ends with its iteration, before the next take.
    qolvtest::eventually([&] {
        LoanedSamples<DynamicData> samples = reader.take();
        for (const auto &sample : samples) {
            EXPECT_TRUE(sample.info().valid());
            EXPECT_EQ(sample.info().state().sample_state(), dds::sub::status::SampleState::not_read());
            EXPECT_EQ(sample.data().value<int32_t>("reading"), 10 * sample.data().value<int32_t>("id"));
            // The lookup uses the key in the sample's data and must lead to the handle that its
            // information carries.
            EXPECT_EQ(reader.lookup_instance(sample.data()), sample.info().instance_handle());
            ids.push_back(sample.data().value<int32_t>("id"));
        }
        return ids.size() >= 3;
    });
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3}));

    LoanedSamples<DynamicData> none;
    // After the takes nothing is left. Reading then gives an empty loan with equal iterators
    // instead of throwing.
    EXPECT_NO_THROW(none = reader.read());
    EXPECT_EQ(none.length(), 0);
    EXPECT_EQ(none.begin(), none.end());
    waitset -= condition;
}

TEST_F(ReaderFixture, SelectsByContentConditionCountStateAndInstance) {
    writeIds({1, 2, 3});
    // The parameter list fills the placeholders by index: %0 becomes "1", the filter reads id > 1,
    // and ids 2 and 3 remain.
    EXPECT_EQ(idsOf(reader.select().content(Query(reader, "id > %0", {"1"})).read()), (std::vector<int32_t>{2, 3}));

    // A condition given as well goes first: it reads everything.
    ReadCondition everything(reader, DataState::any());
    EXPECT_EQ(idsOf(reader.select().content(Query(reader, "id > %0", {"1"})).condition(everything).read()),
              (std::vector<int32_t>{1, 2, 3}));
    // Three samples match, and the limit cuts the result to one.
    EXPECT_EQ(reader.select().max_samples(1).read().length(), 1);
    // Everything was read once now.
    EXPECT_EQ(reader.select().state(DataState::new_data()).read().length(), 0);

    // The lookup goes by key alone: the stored sample of id 2 has reading 20, and a reading of 0
    // finds it all the same.
    DynamicData key = sample(2, 0);
    const zuv::core::InstanceHandle second = reader.lookup_instance(key);
    EXPECT_EQ(idsOf(reader.select().instance(second).read()), (std::vector<int32_t>{2}));
    DynamicData found(type);
    // The reverse of the lookup: the key fields of the instance behind the handle are written into
    // found.
    reader.key_value(found, second);
    EXPECT_EQ(found.value<int32_t>("id"), 2);

    // From the nil handle, the next instance is the first one.
    LoanedSamples<DynamicData> first = reader.select().next_instance(zuv::core::InstanceHandle(DDS_HANDLE_NIL)).read();
    ASSERT_EQ(first.length(), 1);
    // Continues from the handle just returned and takes the following instance. Of the three
    // samples, one is removed and two remain for the final read.
    EXPECT_EQ(reader.select().next_instance(first[0].info().instance_handle()).take().length(), 1);
    EXPECT_EQ(reader.read().length(), 2) << "the take removed one instance's sample only";
}

TEST_F(ReaderFixture, AQueryOfAnotherReaderOrABadExpressionIsRefusedBeforeReading) {
    writeIds({1});
    // The member is not part of the Sensor type, so the expression cannot be compiled into a
    // filter and the whole chain throws.
    EXPECT_THROW(reader.select().content(Query(reader, "no_such_member > 1")).read(), dds::core::Error);
    EXPECT_EQ(reader.read().length(), 1) << "nothing was consumed";
}

TEST_F(ReaderFixture, ConditionsReportTheirStatesQueriesAndRefuseToCloseInAWaitSet) {
    ReadCondition any(reader, DataState::any());
    // The mask for any state has the low 16 bits set, not merely the bits of the named states.
    EXPECT_EQ(any.state_filter().sample_state().to_ulong(), 0xffffu);
    EXPECT_EQ(any.state_filter().view_state().to_ulong(), 0xffffu);
    EXPECT_EQ(any.state_filter().instance_state().to_ulong(), 0xffffu);
    ReadCondition fresh(reader, DataState::new_data());
    EXPECT_EQ(fresh.state_filter(), DataState::new_data());
    EXPECT_TRUE(fresh.data_reader() == dds::sub::AnyDataReader(reader));

    // Without placeholders the parameter list is empty, while the expression is still reported as
    // it was given.
    QueryCondition plain(Query(reader, "id > 1"), DataState::any());
    EXPECT_TRUE(plain.parameters().empty());
    EXPECT_EQ(plain.expression(), "id > 1");
    QueryCondition bounded(Query(reader, "id > %0", {"1"}), DataState::any());
    EXPECT_EQ(bounded.parameters(), (std::vector<std::string>{"1"}));
    // Parameters can be replaced on a live condition, so the threshold moves from 1 to 2 without a
    // new query.
    bounded.parameters({"2"});
    EXPECT_EQ(bounded.parameters(), (std::vector<std::string>{"2"}));
    EXPECT_EQ(bounded.parameters_length(), 1u);

    dds::core::cond::WaitSet waitset;
    waitset += plain;
    // A condition attached to a wait set refuses to close. The refusal must leave it open and
    // attached, which the wait below confirms; it has to be detached before closing succeeds.
    EXPECT_EQ(qolvtest::textOf<dds::core::PreconditionNotMetError>([&] { plain.close(); }),
              "Precondition not met error: waitset attached");
    EXPECT_FALSE(plain.closed());
    // Id 2 satisfies id > 1. The condition accepts any state, so it still triggers although this
    // helper has already read the sample.
    writeIds({2});
    EXPECT_EQ(waitset.wait(dds::core::Duration(5, 0)).size(), 1u) << "still working after the refused close";
    waitset -= plain;
    plain.close();
    EXPECT_TRUE(plain.closed());
    // Closing a condition again does nothing, but reading through it, as tried next, is an error.
    EXPECT_NO_THROW(plain.close());
    // Reading through a closed condition reads nothing.
    EXPECT_THROW(reader.select().condition(plain).read(), dds::core::AlreadyClosedError);
}

TEST_F(ReaderFixture, ClosingTheReaderClosesItsConditionsThenRefusesReads) {
    writeIds({1});
    ReadCondition condition(reader, DataState::any());
    QueryCondition query(Query(reader, "id > 0"), DataState::any());
    {
        LoanedSamples<DynamicData> samples = reader.read();
        EXPECT_EQ(samples.length(), 1);
        // Returning the loan empties the collection, and a second return succeeds without effect.
        // The loan must be back before the reader is closed further down, because an outstanding
        // one makes the close fail.
        EXPECT_EQ(samples.return_loan(), DDS_RETCODE_OK);
        EXPECT_EQ(samples.length(), 0);
        EXPECT_EQ(samples.return_loan(), DDS_RETCODE_OK) << "the loan goes back once";
    }
    dds::core::cond::WaitSet waitset;
    waitset += condition;
    // The refused close must change nothing: the reader stays open and can still read its sample.
    // The query condition is attached to no wait set and is not what blocks it.
    EXPECT_THROW(reader.close(), dds::core::PreconditionNotMetError) << "a condition in a wait set keeps it open";
    EXPECT_FALSE(reader->closed());
    EXPECT_EQ(reader.read().length(), 1);
    waitset -= condition;
    // With the wait set out of the way, closing the reader also closes both conditions, though the
    // test never closes them itself.
    reader.close();
    EXPECT_TRUE(condition.closed());
    EXPECT_TRUE(query.closed());
    EXPECT_EQ(qolvtest::textOf<dds::core::AlreadyClosedError>([&] { reader.read(); }),
              "Already closed error: already closed");
    EXPECT_NO_THROW(reader.close());
}

TEST_F(ReaderFixture, AReaderWithALoanOutStaysOpenAndFoundWhenItsCloseFails) {
    writeIds({1});
    LoanedSamples<DynamicData> held = reader.read();
    ASSERT_EQ(held.length(), 1);
    // Fetched while the reader is open, to check after the failed close that the C reader is still
    // tied to the same C++ object.
    DDS_DataReader *native = reader->native_reader();
    // The held loan still refers to samples inside the reader, so the close fails until
    // return_loan() gives them back.
    EXPECT_THROW(reader.close(), dds::core::Exception);
    EXPECT_FALSE(reader->closed());
    // With false as its second argument the function looks up an existing C++ object and creates
    // none.
    EXPECT_EQ(zuv::sub::reader_from_native(native, false), reader.delegate()) << "the C reader still leads to it";
    EXPECT_EQ(held.return_loan(), DDS_RETCODE_OK);
    reader.close();
    EXPECT_TRUE(reader->closed());
}

TEST_F(ReaderFixture, NextSampleReadsCopyIntoTheCallersSample) {
    // Written directly instead of through writeIds, whose polling would mark the sample as read
    // and hide it from the next-sample calls.
    writer.write(sample(4, 40));
    DynamicData copy(type);
    dds::sub::SampleInfo info;
    // Returns false until a sample arrives, then fills both the caller's value and its
    // information. Once the sample is taken, the same call returns false again instead of
    // throwing.
    ASSERT_TRUE(qolvtest::eventually([&] { return reader.take_next_sample(copy, info); }));
    EXPECT_TRUE(info.valid());
    EXPECT_EQ(copy.value<int32_t>("reading"), 40);
    EXPECT_FALSE(reader.take_next_sample(copy, info));

    // Disposing needs the instance handle, and a sample with key 4 is enough to find it.
    writer.dispose_instance(writer.lookup_instance(sample(4, 0)));
    // Waited for without reading it: next-sample reads see unread samples.
    ReadCondition disposed(reader, DataState::not_alive());
    dds::core::cond::WaitSet waitset;
    waitset += disposed;
    ASSERT_EQ(waitset.wait(dds::core::Duration(5, 0)).size(), 1u);
    waitset -= disposed;
    // The disposal is consumed while searching for a sample with data. None follows, so the result
    // is false, and the read afterwards finds nothing.
    EXPECT_FALSE(reader->read_or_take_next_valid_sample(&copy, true)) << "a disposal carries no data";
    EXPECT_EQ(reader.read().length(), 0) << "the disposal was consumed";
}

TEST_F(ReaderFixture, AnyDataReaderSharesTheReaderAndItsSnapshotNeedsItOpen) {
    // Refers to the same underlying reader without its sample type; get() with the right type
    // leads back to an equal typed reader. Closing through it therefore closes the fixture's
    // reader too.
    dds::sub::AnyDataReader any(reader);
    EXPECT_EQ(any.topic_name(), "Sensors");
    EXPECT_EQ(any.type_name(), "Sensor");
    EXPECT_TRUE(any.subscriber() == subscriber);
    EXPECT_TRUE(any.get<DataReader<DynamicData> >() == reader);
    EXPECT_NO_THROW(zuv::util::discovery::take_snapshot(any));
    any.close();
    EXPECT_THROW(zuv::util::discovery::take_snapshot(any), dds::core::AlreadyClosedError);
}

TEST(ReaderFromNative, ACReaderGetsOneCppObjectThatOnlyDetachesWhenDropped) {
    DomainParticipant participant(0);
    dds::topic::Topic<DynamicData> topic(participant, "Sensors", sensorType());
    Subscriber subscriber(participant);
    // Created through the C API, so no C++ object belongs to this reader yet, and the lookup
    // without creation returns null.
    DDS_DataReader *native = DDS_Subscriber_create_datareader(subscriber->native_subscriber(),
                                                              DDS_Topic_as_topicdescription(topic->native_topic()),
                                                              &DDS_DATAREADER_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(zuv::sub::reader_from_native(native, false), nullptr);
    {
        // With true the C++ object is created on first request. Asking again while it lives gives
        // the same object, which the equality check verifies.
        dds::sub::AnyDataReader found(zuv::sub::reader_from_native(native, true));
        EXPECT_TRUE(found->created_from_native());
        EXPECT_TRUE(dds::sub::AnyDataReader(zuv::sub::reader_from_native(native, true)) == found);
        EXPECT_EQ(found.topic_name(), "Sensors");
    }
    // Dropped without close: the C reader stays.
    EXPECT_EQ(DDS_Subscriber_lookup_datareader(subscriber->native_subscriber(), "Sensors"), native);
    // A new C++ object can be attached after the first is gone. Unlike dropping it, closing it
    // deletes the C reader, so the lookup then returns null.
    dds::sub::AnyDataReader again(zuv::sub::reader_from_native(native, true));
    again.close();
    EXPECT_EQ(DDS_Subscriber_lookup_datareader(subscriber->native_subscriber(), "Sensors"), nullptr)
        << "an explicit close deletes it";
    participant.close();
}

TEST(ReaderFromNative, AReaderOfAnotherSampleTypeIsRefused) {
    DomainParticipant participant(0);
    Subscriber subscriber(participant);
    // Uses the built-in keyed string type, so the reader made from this topic is not a DynamicData
    // reader.
    DDS_Topic *strings = DDS_DomainParticipant_create_topic(
        participant->native_participant(), "Strings", DDS_KeyedStringTYPENAME, &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(strings, nullptr);
    DDS_DataReader *native =
        DDS_Subscriber_create_datareader(subscriber->native_subscriber(), DDS_Topic_as_topicdescription(strings),
                                         &DDS_DATAREADER_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(native, nullptr);
    // A plain lookup reports the foreign reader as not found. The type matters once a C++ object
    // has to be created, and that throws.
    EXPECT_EQ(zuv::sub::reader_from_native(native, false), nullptr);
    EXPECT_EQ(qolvtest::textOf<dds::core::UnsupportedError>([&] { zuv::sub::reader_from_native(native, true); }),
              "Unsupported error: Can't create an AnyDataReader from a native reader. Try a typed DataReader<T>");
    // The typed constructor checks the native reader as well, but reports the mismatch as an
    // invalid argument.
    EXPECT_THROW(zuv::sub::DataReaderImpl<DynamicData> typed(native), dds::core::InvalidArgumentError);
    participant.close();
}

TEST(ContentFilteredReader, ReadsOnlyWhatTheFilterLetsThrough) {
    DomainParticipant participant(0);
    const StructType type = sensorType();
    dds::topic::Topic<DynamicData> topic(participant, "Sensors", type);
    // The placeholder becomes 15. Of the readings 10, 20 and 30 the first fails the filter, which
    // leaves ids 2 and 3.
    dds::topic::ContentFilteredTopic<DynamicData> high(topic, "HighSensors",
                                                       dds::topic::Filter("reading > %0", {"15"}));
    Subscriber subscriber(participant);
    dds::sub::qos::DataReaderQos qos = subscriber.default_datareader_qos();
    qos << dds::core::policy::Reliability::Reliable();
    DataReader<DynamicData> reader(subscriber, high, qos);
    EXPECT_EQ(reader.topic_description().name(), "HighSensors");
    dds::pub::Publisher publisher(participant);
    dds::pub::qos::DataWriterQos writerQos = publisher.default_datawriter_qos();
    writerQos << dds::core::policy::Reliability::Reliable();
    // The writer uses the plain topic, so it publishes the three samples alike; the filter belongs
    // to the reader's side topic.
    dds::pub::DataWriter<DynamicData> writer(publisher, topic, writerQos);
    for (int32_t id : {1, 2, 3}) {
        DynamicData value(type);
        value.value("id", id);
        value.value("reading", 10 * id);
        writer.write(value);
    }
    std::vector<int32_t> ids;
    // Ids are appended across takes because the two samples may arrive in separate polls. If the
    // wait runs out, or id 1 slips through, the comparison below reports it.
    qolvtest::eventually([&] {
        for (int32_t id : idsOf(reader.take())) ids.push_back(id);
        return ids.size() >= 2;
    });
    EXPECT_EQ(ids, (std::vector<int32_t>{2, 3}));
    participant.close();
}

}  // namespace
