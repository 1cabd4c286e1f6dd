// A publisher and a subscriber in one process, with the C++ interface.
//
// Each side has its own domain participant in domain 0 and its own topic
// "Greetings" of a keyed type built at run time (a key names the
// instance, a value carries the text), whose samples are DynamicData.
// The publisher writes a few greetings of one instance and finally
// disposes of it; the subscriber waits on its reader's status condition
// (data available) in a wait set and prints each sample it takes.  The
// references close everything when they go.
#include <cstdint>
#include <iostream>
#include <string>

#include "dds/dds.hpp"

namespace {

using dds::core::xtypes::DynamicData;
using dds::core::xtypes::Member;
using dds::core::xtypes::StringType;
using dds::core::xtypes::StructType;

constexpr int32_t DOMAIN_ID = 0;
constexpr int SAMPLE_COUNT = 5;
const std::string TOPIC_NAME = "Greetings";
const std::string INSTANCE_KEY = "greeter";

StructType greetingType() {
    return StructType("Greeting", {Member("key", StringType(64)).key(true), Member("value", StringType(256))});
}

const char *instanceStateName(const dds::sub::status::InstanceState &state) {
    if (state == dds::sub::status::InstanceState::alive()) return "alive";
    if (state == dds::sub::status::InstanceState::not_alive_disposed()) return "disposed";
    if (state == dds::sub::status::InstanceState::not_alive_no_writers()) return "no writers";
    return "unknown";
}

class PublishingSide {
public:
    PublishingSide()
        : participant_(DOMAIN_ID),
          topic_(participant_, TOPIC_NAME, greetingType()),
          publisher_(participant_),
          writer_(publisher_, topic_),
          sample_(greetingType()) {
        sample_.value("key", INSTANCE_KEY);
    }

    void write(const std::string &text) {
        sample_.value("value", text);
        writer_.write(sample_);
        std::cout << "publisher: wrote [" << INSTANCE_KEY << "] \"" << text << "\"" << std::endl;
    }

    void dispose() {
        writer_.dispose_instance(writer_.lookup_instance(sample_));
        std::cout << "publisher: disposed [" << INSTANCE_KEY << "]" << std::endl;
    }

private:
    dds::domain::DomainParticipant participant_;
    dds::topic::Topic<DynamicData> topic_;
    dds::pub::Publisher publisher_;
    dds::pub::DataWriter<DynamicData> writer_;
    DynamicData sample_;
};

class SubscribingSide {
public:
    SubscribingSide()
        : participant_(DOMAIN_ID),
          topic_(participant_, TOPIC_NAME, greetingType()),
          subscriber_(participant_),
          reader_(subscriber_, topic_),
          condition_(reader_) {
        condition_.enabled_statuses(dds::core::status::StatusMask::data_available());
        waitset_ += condition_;
    }
    ~SubscribingSide() { waitset_ -= condition_; }

    // Waits until the reader has data, then takes and prints all of it;
    // the number of samples taken (0 when nothing came in time).
    int receive() {
        if (waitset_.wait(dds::core::Duration(5, 0)).empty()) {
            std::cout << "  subscriber: no data" << std::endl;
            return 0;
        }
        // The reader's own samples, lent until `samples` goes.
        dds::sub::LoanedSamples<DynamicData> samples = reader_.take();
        for (const auto &sample : samples) {
            if (sample.info().valid()) {
                std::cout << "  subscriber: took [" << sample.data().value<std::string>("key") << "] \""
                          << sample.data().value<std::string>("value") << "\"" << std::endl;
            } else {
                std::cout << "  subscriber: instance is now "
                          << instanceStateName(sample.info().state().instance_state()) << std::endl;
            }
        }
        return samples.length();
    }

private:
    dds::domain::DomainParticipant participant_;
    dds::topic::Topic<DynamicData> topic_;
    dds::sub::Subscriber subscriber_;
    dds::sub::DataReader<DynamicData> reader_;
    dds::core::cond::StatusCondition condition_;
    dds::core::cond::WaitSet waitset_;
};

bool exchange(PublishingSide &publishing, SubscribingSide &subscribing) {
    for (int n = 1; n <= SAMPLE_COUNT; ++n) {
        publishing.write("Hello, World! (" + std::to_string(n) + " of " + std::to_string(SAMPLE_COUNT) + ")");
        if (subscribing.receive() < 1) return false;
    }
    publishing.dispose();
    return subscribing.receive() >= 1;
}

}  // namespace

int main() {
    bool ok = false;
    try {
        SubscribingSide subscribing;
        PublishingSide publishing;
        ok = exchange(publishing, subscribing);
    } catch (const dds::core::Exception &e) {
        std::cout << "failed: " << e.what() << std::endl;
    }
    std::cout << (ok ? "done" : "failed") << std::endl;
    return ok ? 0 : 1;
}
