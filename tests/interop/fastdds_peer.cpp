// A participant of Fast DDS for the interoperability test: it publishes or
// subscribes the keyed string of wire_peer ("DDS::KeyedString", key and
// value) over loopback alone and tells what happens on its standard
// output, one line per event, in the words of wire_peer.
//
//   fastdds_peer publish|subscribe DOMAIN NAME
//
// NAME is the participant's name; it first says "version MAJOR.MINOR",
// the protocol version Fast DDS announces.  publish: once a reader matched and a
// line "go" came on standard input, writes "v1".."v3" under the key k1,
// disposes k1, writes "u1" under k2 and unregisters k2, waits for the
// acknowledgments and says "wrote 4".  subscribe: "matched N",
// "sample KEY VALUE", "state KEY disposed|no_writers".  Both end when
// standard input closes.
#include <fastdds/dds/domain/DomainParticipant.hpp>
#include <fastdds/dds/domain/DomainParticipantFactory.hpp>
#include <fastdds/dds/domain/qos/DomainParticipantQos.hpp>
#include <fastdds/dds/publisher/DataWriter.hpp>
#include <fastdds/dds/publisher/Publisher.hpp>
#include <fastdds/dds/publisher/qos/DataWriterQos.hpp>
#include <fastdds/dds/subscriber/DataReader.hpp>
#include <fastdds/dds/subscriber/SampleInfo.hpp>
#include <fastdds/dds/subscriber/Subscriber.hpp>
#include <fastdds/dds/subscriber/qos/DataReaderQos.hpp>
#include <fastdds/dds/topic/Topic.hpp>
#include <fastdds/dds/topic/TopicDataType.hpp>
#include <fastdds/dds/topic/TypeSupport.hpp>
#include <fastdds/rtps/transport/UDPv4TransportDescriptor.h>
#include <fastrtps/utils/IPLocator.h>
#include <fastrtps/utils/md5.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>

using namespace eprosima::fastdds::dds;
using eprosima::fastrtps::rtps::InstanceHandle_t;
using eprosima::fastrtps::rtps::SerializedPayload_t;

namespace {

// Runs one Fast DDS endpoint, driven by standard input and reporting on standard output. main
// creates the participant, registers KeyedStringType and creates the topic, then hands both to
// publish or subscribe, which poll for input and status changes until input closes. Fast DDS calls
// KeyedStringType to turn this struct into CDR octets and back through putString and getString,
// and to derive the key hash that identifies an instance. Deletion of the entities is left to
// main, whatever the chosen role returns.
struct KeyedString {
    std::string key;
    std::string value;
};

// Flushed at each line, since output to a pipe is otherwise held in a buffer and a waiting parent
// process would not see it.
void say(const std::string &line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// 0: nothing, 1: a "go", -1: standard input closed.
int input() {
    pollfd in{0, POLLIN, 0};
    // The zero timeout makes this a mere look, so the callers' loops never block here.
    if (poll(&in, 1, 0) <= 0) {
        return 0;
    }
    char c = 0;
    // One octet is taken per call: "go" and its newline give 1, 0 and 0 over three calls, so a
    // caller has to remember the 1.
    if (read(0, &c, 1) <= 0) {
        return -1;
    }
    return c == 'g' ? 1 : 0;
}

// Appends a CDR string: padding to a multiple of 4, the length including the terminating null, the
// characters, the null. Alignment counts from the start of out, so out must not hold the
// encapsulation header. "k1" then "v1" gives 4 + 3 octets, 1 of padding and 4 + 3 more, 15 in all.
void putString(std::string &out, const std::string &s, bool big) {
    while (out.size() % 4 != 0) {
        out.push_back('\0');
    }
    const uint32_t n = uint32_t(s.size() + 1);
    for (int i = 0; i < 4; ++i) {
        out.push_back(char(big ? n >> (24 - 8 * i) : n >> (8 * i)));
    }
    out += s;
    out.push_back('\0');
}

// Reads one string at *at and leaves *at just behind its null, where the next call aligns again.
// It returns false without touching *s when the string doesn't fit, though *at may have moved.
bool getString(const uint8_t *data, uint32_t size, uint32_t *at, std::string *s) {
    *at = (*at + 3) & ~3u;
    if (*at + 4 > size) {
        return false;
    }
    uint32_t n = 0;
    std::memcpy(&n, data + *at, 4);  // little-endian: what this program and the library under test write
    *at += 4;
    // The length counts the null, so 0 is malformed. The check above keeps size - *at from
    // wrapping, and comparing n with that difference avoids an overflowing sum.
    if (n == 0 || n > size - *at || data[*at + n - 1] != 0) {
        return false;
    }
    s->assign(reinterpret_cast<const char *>(data + *at), n - 1);
    *at += n;
    return true;
}

// The type as the library under test registers it: the key, then the
// value, as plain CDR; its key hash the MD5 digest of the key in
// big-endian CDR (the key may be longer than 16 octets).
class KeyedStringType : public TopicDataType {
public:
    // The name has to equal the type name main gives create_topic. m_isGetKeyDefined makes the
    // topic keyed, without which Fast DDS would not call getKey or tell k1 and k2 apart.
    KeyedStringType() {
        setName("DDS::KeyedString");
        m_typeSize = 4 + 8 + 1024 + 8 + 1024;
        m_isGetKeyDefined = true;
    }

    bool serialize(void *data, SerializedPayload_t *payload) override {
        const auto *s = static_cast<KeyedString *>(data);
        // Built apart from the header because CDR alignment starts after those 4 octets.
        std::string body;
        putString(body, s->key, false);
        putString(body, s->value, false);
        // Checked before anything is copied, so a payload too small is left untouched.
        if (body.size() + 4 > payload->max_size) {
            return false;
        }
        const uint8_t header[4] = {0x00, 0x01, 0x00, 0x00};  // CDR_LE
        std::memcpy(payload->data, header, 4);
        std::memcpy(payload->data + 4, body.data(), body.size());
        payload->length = uint32_t(body.size() + 4);
        payload->encapsulation = CDR_LE;
        return true;
    }

    bool deserialize(SerializedPayload_t *payload, void *data) override {
        auto *s = static_cast<KeyedString *>(data);
        // The second header octet must say little-endian, as getString copies the length without
        // swapping it. A big-endian payload is refused.
        if (payload->length < 4 || payload->data[1] != 0x01) {
            return false;
        }
        uint32_t at = 0;
        // Both calls share at, and && guarantees that the key is read before the value. If the
        // value is malformed, the key has already been replaced.
        return getString(payload->data + 4, payload->length - 4, &at, &s->key) &&
               getString(payload->data + 4, payload->length - 4, &at, &s->value);
    }

    std::function<uint32_t()> getSerializedSizeProvider(void *data) override {
        return [data]() -> uint32_t {
            const auto *s = static_cast<KeyedString *>(data);
            // An upper bound, as it always counts 3 octets of padding: "k1" and "v1" give 21,
            // while serialize writes 19. The lambda keeps the pointer, so the sample must outlive
            // it.
            return uint32_t(4 + 4 + s->key.size() + 1 + 3 + 4 + s->value.size() + 1);
        };
    }

    void *createData() override { return new KeyedString(); }

    // The cast back is needed for the destructors of both strings to run.
    void deleteData(void *data) override { delete static_cast<KeyedString *>(data); }

    // The value takes no part, so all samples of a key share one handle. For "k1" the digest
    // covers 7 octets: 0, 0, 0, 3, 'k', '1', 0. The unnamed flag is ignored, so short keys are
    // hashed as well.
    bool getKey(void *data, InstanceHandle_t *handle, bool) override {
        std::string key;
        putString(key, static_cast<KeyedString *>(data)->key, true);
        MD5 md5;
        md5.init();
        md5.update(key.data(), unsigned(key.size()));
        md5.finalize();
        for (int i = 0; i < 16; ++i) {
            handle->value[i] = md5.digest[i];
        }
        return true;
    }
};

// UDPv4 on 127.0.0.1 alone, the initial peer 127.0.0.1.
DomainParticipantQos loopbackQos(const std::string &name) {
    DomainParticipantQos q;
    q.name(name);
    // Without this the default transports would stay in use beside the one restricted to loopback.
    q.transport().use_builtin_transports = false;
    auto udp = std::make_shared<eprosima::fastdds::rtps::UDPv4TransportDescriptor>();
    udp->interfaceWhiteList.emplace_back("127.0.0.1");
    q.transport().user_transports.push_back(udp);
    eprosima::fastrtps::rtps::Locator_t peer;
    peer.kind = LOCATOR_KIND_UDPv4;
    eprosima::fastrtps::rtps::IPLocator::setIPv4(peer, "127.0.0.1");
    q.wire_protocol().builtin.initialPeersList.push_back(peer);
    // Announces every second, so that a peer started later is discovered soon.
    q.wire_protocol().builtin.discovery_config.leaseDuration_announcementperiod = {1, 0};
    return q;
}

void pauseALittle() { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }

int publish(DomainParticipant *participant, Topic *topic) {
    Publisher *publisher = participant->create_publisher(PUBLISHER_QOS_DEFAULT);
    DataWriterQos wq = DATAWRITER_QOS_DEFAULT;
    wq.reliability().kind = RELIABLE_RELIABILITY_QOS;
    wq.history().kind = KEEP_ALL_HISTORY_QOS;
    // Unregistering leaves the instance to other writers, as ours does.
    wq.writer_data_lifecycle().autodispose_unregistered_instances = false;
    DataWriter *writer = publisher != nullptr ? publisher->create_datawriter(topic, wq) : nullptr;
    if (writer == nullptr) {
        return 1;
    }
    say("ready");
    // No count equals -1, so the first pass reports even "matched 0".
    int matched = -1;
    bool go = false;
    for (;;) {
        PublicationMatchedStatus m;
        writer->get_publication_matched_status(m);
        if (m.current_count != matched) {
            matched = m.current_count;
            say("matched " + std::to_string(matched));
        }
        const int in = input();
        if (in < 0) {
            return 0;
        }
        // Remembered across passes, since "go" may arrive before any reader has matched.
        go = go || in > 0;
        if (go && matched > 0) {
            break;
        }
        pauseALittle();
    }
    KeyedString s{"k1", ""};
    for (int i = 1; i <= 3; ++i) {
        s.value = "v" + std::to_string(i);
        if (!writer->write(&s)) {
            return 3;
        }
    }
    // Only the key of s matters here; the nil handle leaves the writer to find the instance from
    // it.
    if (writer->dispose(&s, HANDLE_NIL) != ReturnCode_t::RETCODE_OK) {
        return 3;
    }
    KeyedString u{"k2", "u1"};
    if (!writer->write(&u) || writer->unregister_instance(&u, HANDLE_NIL) != ReturnCode_t::RETCODE_OK) {
        return 3;
    }
    // A timeout after 60 seconds is reported but doesn't stop the run, and "wrote 4" still
    // follows. That 4 counts the values v1 to v3 and u1, not the dispose or the unregistration.
    if (writer->wait_for_acknowledgments(eprosima::fastrtps::Duration_t(60, 0)) != ReturnCode_t::RETCODE_OK) {
        say("unacknowledged");
    }
    say("wrote 4");
    // Keeps the writer alive until the controlling process closes the input, because returning
    // lets main delete it.
    while (input() >= 0) {
        pauseALittle();
    }
    return 0;
}

int subscribe(DomainParticipant *participant, Topic *topic) {
    Subscriber *subscriber = participant->create_subscriber(SUBSCRIBER_QOS_DEFAULT);
    DataReaderQos rq = DATAREADER_QOS_DEFAULT;
    rq.reliability().kind = RELIABLE_RELIABILITY_QOS;
    rq.history().kind = KEEP_ALL_HISTORY_QOS;
    DataReader *reader = subscriber != nullptr ? subscriber->create_datareader(topic, rq) : nullptr;
    if (reader == nullptr) {
        return 1;
    }
    say("ready");
    int matched = -1;
    // A sample without valid data carries no key to print, so the key is remembered by handle from
    // earlier samples. An instance never seen with data is shown as "?".
    std::map<InstanceHandle_t, std::string> keys;  // of the instances samples came for
    while (input() >= 0) {
        SubscriptionMatchedStatus m;
        reader->get_subscription_matched_status(m);
        if (m.current_count != matched) {
            matched = m.current_count;
            say("matched " + std::to_string(matched));
        }
        KeyedString s;
        SampleInfo info;
        bool any = false;
        // Takes all that has arrived before input and matches are looked at again.
        while (reader->take_next_sample(&s, &info) == ReturnCode_t::RETCODE_OK) {
            any = true;
            if (info.valid_data) {
                keys[info.instance_handle] = s.key;
                say("sample " + s.key + " " + s.value);
            } else {
                const auto known = keys.find(info.instance_handle);
                const std::string key = known != keys.end() ? known->second : "?";
                say("state " + key + " " +
                    (info.instance_state == NOT_ALIVE_DISPOSED_INSTANCE_STATE ? "disposed" : "no_writers"));
            }
        }
        if (!any) {
            pauseALittle();
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 4) {
        return 2;
    }
    DomainParticipantFactory *factory = DomainParticipantFactory::get_instance();
    DomainParticipant *participant = factory->create_participant(std::atoi(argv[2]), loopbackQos(argv[3]));
    if (participant == nullptr) {
        say("no participant");
        return 2;
    }
    const eprosima::fastrtps::rtps::ProtocolVersion_t version = eprosima::fastrtps::rtps::c_ProtocolVersion;
    say("version " + std::to_string(int(version.m_major)) + "." + std::to_string(int(version.m_minor)));
    // TypeSupport takes ownership of the type object, so there is no delete for it.
    TypeSupport type(new KeyedStringType());
    type.register_type(participant);
    Topic *topic = participant->create_topic("InteropSquare", "DDS::KeyedString", TOPIC_QOS_DEFAULT);
    // Any role other than "publish" subscribes. A missing topic gives 3 and still goes through the
    // cleanup below.
    const int rc = topic == nullptr                       ? 3
                   : std::strcmp(argv[1], "publish") == 0 ? publish(participant, topic)
                                                          : subscribe(participant, topic);
    // Has to come first, as the factory refuses to delete a participant that still has entities.
    participant->delete_contained_entities();
    factory->delete_participant(participant);
    return rc;
}
