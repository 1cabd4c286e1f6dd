// The factory's thread listener hears of the participant's listener
// thread: started and stopped, each on that thread itself.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "domain/domain_participant_factory_impl.h"
#include "participant_fixture.h"

namespace {

using parttest::ParticipantTest;
using parttest::Qos;

// Records which threads run the factory's start and stop callbacks, to show that both come from
// the listener thread. The callbacks find their Heard through the data pointer and pass on to
// note, which stores the name with the id of the calling thread; the mutex guards both lists
// because several threads may report. The test installs the hooks before it creates the
// participant, makes a reader with a listener, removes everything and only then reads the lists
// through threads.
struct Heard {
    std::mutex mutex;
    std::vector<std::pair<std::string, std::thread::id>> started;
    std::vector<std::pair<std::string, std::thread::id>> stopped;

    static void onStarted(void *data, const char *name) { static_cast<Heard *>(data)->note(true, name); }
    static void onStopped(void *data, const char *name) { static_cast<Heard *>(data)->note(false, name); }
    // The id is taken inside the callback, so it is that of the reporting thread; a null name is
    // stored as an empty string.
    void note(bool start, const char *name) {
        std::lock_guard<std::mutex> lock(mutex);
        (start ? started : stopped).emplace_back(name != nullptr ? name : "", std::this_thread::get_id());
    }
    // The threads that reported under the name.
    std::vector<std::thread::id> threads(bool start, const std::string &name) {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::thread::id> out;
        for (const auto &[n, id] : start ? started : stopped) {
            if (n == name) out.push_back(id);
        }
        return out;
    }
};

// Does nothing, as the test needs a callback to be present and not its effect.
void ignoreDataAvailable(void *, DDS_DataReader *) {}

using ListenerThreadHooksTest = ParticipantTest;

TEST_F(ListenerThreadHooksTest, TheListenerThreadReportsItsStartAndStopOnItself) {
    Heard heard;
    DDS_DomainParticipantFactoryThreadListener hooks{Heard::onStarted, &heard, Heard::onStopped, &heard};
    // Has to come before the participant is created, or the start of its threads could be missed.
    DDS_DomainParticipantFactory_set_thread_listenerI(factory, &hooks);

    Qos qos;
    DDS_DomainParticipant *p =
        DDS_DomainParticipantFactory_create_participant(factory, 0, &qos.value, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(p, nullptr);
    DDS_Topic *topic = DDS_DomainParticipant_create_topic(p, "Hooks", DDS_StringTYPENAME, &DDS_TOPIC_QOS_DEFAULT,
                                                          nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(topic, nullptr);
    // A reader listener needs the listener thread.
    DDS_DataReaderListener listener = DDS_DataReaderListener_INITIALIZER;
    // The mask given at creation names data available, so the listener must have this callback.
    listener.on_data_available = ignoreDataAvailable;
    ASSERT_NE(
        DDS_DomainParticipant_create_datareader(p, DDS_Topic_as_topicdescription(topic), &DDS_DATAREADER_QOS_DEFAULT,
                                                &listener, DDS_DATA_AVAILABLE_STATUS),
        nullptr);
    EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(p), DDS_RETCODE_OK);
    // Removing the participant ends its listener thread, so the stop has been reported before the
    // lists are read.
    EXPECT_EQ(remove(p), DDS_RETCODE_OK);
    // Taken out before heard and hooks go out of scope, since the callbacks carry the address of
    // heard.
    DDS_DomainParticipantFactory_set_thread_listenerI(factory, nullptr);

    const std::vector<std::thread::id> started = heard.threads(true, "zListener");
    const std::vector<std::thread::id> stopped = heard.threads(false, "zListener");
    // Asserted, because the checks below index the first element.
    ASSERT_EQ(started.size(), 1u);
    ASSERT_EQ(stopped.size(), 1u);
    EXPECT_NE(started[0], std::this_thread::get_id());
    EXPECT_EQ(stopped[0], started[0]);
}

}  // namespace
