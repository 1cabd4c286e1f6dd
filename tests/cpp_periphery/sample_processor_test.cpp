// A sample processor hands the samples of its readers to their handlers on
// wait-set threads, and owns the handler objects: a second handler for a
// reader attached already goes at once, the others with the processor.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "../cpp_domain/exception_text.h"
#include "dds/dds.hpp"
#include "dds_c/dds_c.h"
#include "eventually.h"
#include "test_support.h"

namespace {

using dds::sub::Sample;
using zuv::sub::SampleProcessor;
using namespace dds::core::xtypes;

constexpr int32_t kProcessorDomain = 59;

// The members are built in the order they are declared, and each uses earlier ones: the topic
// needs the participant and the type, the reader and the writer need the topic. Moving one up
// would use an object not yet constructed.
class SampleProcessorFixture : public ::testing::Test {
protected:
    // Closes the participant, and the entities in it, while the fixture's members still exist. The
    // processors are locals of the test bodies and are gone by then.
    void TearDown() override { participant.close(); }

    // A handler that keeps the token alive as long as its handler object.
    static auto handlerHolding(std::shared_ptr<int> token) {
        // The lambda owns a copy of the token and ignores the samples, so the token's lifetime is
        // that of the handler object.
        return [token](const Sample<DynamicData> &) {};
    }

    dds::domain::DomainParticipant participant{kProcessorDomain};
    StructType type{"Count", {Member("value", zuv::core::xtypes::primitive_type<int32_t>())}};
    dds::topic::Topic<DynamicData> topic{participant, "Counts", type};
    dds::sub::Subscriber subscriber{participant};
    // Reliable and keeping every sample: none is replaced before the
    // handler sees it.
    dds::sub::DataReader<DynamicData> reader{subscriber, topic,
                                             subscriber.default_datareader_qos()
                                                 << dds::core::policy::Reliability::Reliable()
                                                 << dds::core::policy::History::KeepAll()};
    dds::pub::Publisher publisher{participant};
    dds::pub::DataWriter<DynamicData> writer{publisher, topic,
                                             publisher.default_datawriter_qos()
                                                 << dds::core::policy::Reliability::Reliable()
                                                 << dds::core::policy::History::KeepAll()};
};

TEST_F(SampleProcessorFixture, EverySampleReachesTheHandler) {
    // The handler uses the mutex and the vector by reference from another thread. Both are
    // declared before the processor so that they outlive it.
    std::mutex mutex;
    std::vector<int32_t> seen;
    SampleProcessor processor;
    processor.attach_reader(reader, [&](const Sample<DynamicData> &sample) {
        // A sample without valid data, such as a notice of disposal, has no value to read.
        if (!sample.info().valid()) return;
        std::lock_guard<std::mutex> lock(mutex);
        seen.push_back(sample.data().value<int32_t>("value"));
    });
    for (int32_t value : {4, 5, 6}) {
        DynamicData data(type);
        data.value("value", value);
        writer.write(data);
    }
    // Delivery happens on the processor's own thread, so the test has to poll. The lock is taken
    // anew for each look, as holding it throughout would block the handler.
    EXPECT_TRUE(qolvtest::eventually([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return seen.size() == 3;
    }));
    // Declared last, so it is released before the processor is destroyed and a handler cannot be
    // left waiting for it.
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(seen, (std::vector<int32_t>{4, 5, 6}));
}

TEST_F(SampleProcessorFixture, AReaderAttachedTwiceKeepsItsFirstHandler) {
    // Each token is moved into its handler, which leaves the handler as sole owner. A weak pointer
    // that has expired then means that the handler object was destroyed.
    auto first = std::make_shared<int>(1);
    auto second = std::make_shared<int>(2);
    std::weak_ptr<int> firstWatched = first;
    std::weak_ptr<int> secondWatched = second;
    {
        SampleProcessor processor;
        EXPECT_TRUE(processor.readers().empty());
        processor.attach_reader(reader, handlerHolding(std::move(first)));
        processor.attach_reader(reader, handlerHolding(std::move(second)));
        // The refused second handler is gone while the processor still lives. The first one,
        // checked next, must not have been replaced.
        EXPECT_TRUE(qolvtest::eventually([&] { return secondWatched.expired(); }));
        EXPECT_FALSE(firstWatched.expired());

        const std::vector<dds::sub::AnyDataReader> readers = processor.readers();
        // Attaching the reader twice still gives one entry in the list.
        ASSERT_EQ(readers.size(), 1u);
        EXPECT_TRUE(readers.front() == dds::sub::AnyDataReader(reader));
    }
    // The processor owned the first handler and released it when the block ended, with no detach
    // before.
    EXPECT_TRUE(firstWatched.expired());
}

TEST_F(SampleProcessorFixture, ReadersOfCCodeAreAttachedButNotListed) {
    // Created through the C API next to the fixture's reader, on the same subscriber and topic, so
    // it has no C++ reader that could be listed.
    DDS_DataReader *native = DDS_Subscriber_create_datareader(subscriber->native_subscriber(),
                                                              DDS_Topic_as_topicdescription(topic->native_topic()),
                                                              &DDS_DATAREADER_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(native, nullptr);
    auto token = std::make_shared<int>(3);
    std::weak_ptr<int> watched = token;
    {
        SampleProcessor processor;
        processor.attach_reader(reader, handlerHolding(nullptr));
        using Handler = decltype(handlerHolding(token));
        // Allocated here and never deleted by the test: once attached, the handler object belongs
        // to the processor.
        auto *object = new zuv::sub::DynamicDataSampleHandler<Handler>(handlerHolding(std::move(token)));
        // The cast hands over the base class pointer, since the record is shared with C code and
        // does not know the handler's own type.
        DDS_SampleHandler handler{static_cast<zuv::sub::SampleHandlerObject *>(object),
                                  zuv::sub::SampleProcessorListenerForwarder::on_new_sample};
        // The arrow reaches the implementation, which takes a C reader and a C handler record
        // directly.
        processor->attach_reader(native, &handler);

        const std::vector<dds::sub::AnyDataReader> readers = processor.readers();
        ASSERT_EQ(readers.size(), 1u);
        EXPECT_TRUE(readers.front() == dds::sub::AnyDataReader(reader));
        processor.detach_reader(reader);
        EXPECT_TRUE(processor.readers().empty());
        // Detaching the C++ reader empties the list but must not touch the handler of the C
        // reader, which is still attached.
        EXPECT_FALSE(watched.expired());
    }
    // Even a reader that is not listed has its handler released with the processor.
    EXPECT_TRUE(watched.expired());
}

TEST(SampleProcessor, AProcessorTheCLibraryRefusesIsAnError) {
    zuv::core::cond::AsyncWaitSetProperty property;
    // A pool without threads could run no handler, so the C library refuses to create the
    // processor and the constructor has to turn that into an exception.
    property.thread_pool_size(0);
    qolvtest::LogCapture log;
    const std::string text = qolvtest::textOf<dds::core::Error>([&] { SampleProcessor processor(property); });
    EXPECT_EQ(text, "Failed to create SampleProcessor");
}

}  // namespace
