// A participant in a process of its own, for the tests that talk across
// processes.  It reports what happens on its standard output, one line per
// event, and ends when its standard input closes (or its time is up).
//
//   wire_peer publish|subscribe|index|describe [options]
//
// describe makes the described entities of described_entities.h (a line
// "change" on standard input then moves its writer to another partition
// and gives it and the participant other user data); with --other-type it makes only their topic,
// with the string type, and tells "inconsistent N" as its
// inconsistent-topic count grows and "listener inconsistent N" at each
// call of the topic's listener.
//
//   --domain N         domain id (default 0)
//   --peer ADDRESS     initial peer (repeatable; default 127.0.0.1)
//   --udpv6            the UDPv6 transport on ::1 instead of UDPv4
//   --shmem            the shared-memory transport alone: each peer
//                      127.0.0.1 becomes builtin.shmem:// (same indices)
//   --default-transports   the built-in transports of the default QoS
//                      (shared memory and UDPv4), builtin.shmem:// a peer
//                      besides those given
//   --say-index        tells "index I" once the participant exists
//   --topic NAME       topic of the keyed string type (default WireSquare)
//   --reliable         reliable endpoint (default best effort)
//   --keep-all N       KEEP_ALL history holding at most N samples
//   --count N          publish: samples to write (default 5)
//   --dispose          publish: dispose the instance after the samples
//   --early N          publish: N values "eI" written at once, before any
//                      reader can be matched
//   --wait-matched N   publish: write once N readers are matched
//   --wait-go          publish: and once a line "go" came on standard input
//   --drop SHARE       share of received datagrams dropped (with --seed)
//   --lease SECONDS    participant lease (announcements every third of it)
//   --seconds N        ends after N seconds (default 60)
//   --multicast-address LOCATOR   discovery also listens on this group
//   --tag TEXT         domain tag (default qolv-wire-test; "" for none)
//   --timestamps       publish: sample N carries the source time N000.5 s;
//                      subscribe: each sample line ends with its source time
//   --deferred         publish: a deferred writer, whose listener lends the
//                      value "lent" at each send
//   --size N           publish: each value "vI:" filled up to N octets with
//                      a pattern the subscriber checks
//   --large N          publish: after the COUNT values, one more of N
//                      octets (the pattern of --size)
//   --paced MS         publish: an asynchronous writer whose flow
//                      controller lets one sample go every MS milliseconds
//   --durable          TRANSIENT_LOCAL durability (default VOLATILE)
//   --depth N          KEEP_LAST history of depth N
//   --user-data N      the participant's user data: N octets
//   --message-size-max N   the transport's largest datagram
//   --digits           publish: the values of a round are "0", "1", ... and
//                      the writer tells "reader-filter CLASS|EXPRESSION|
//                      PARAMETERS" for each filter its matched readers
//                      announce, and "wrote N filtered F" (samples its
//                      filters kept from readers, by its protocol status)
//   --rounds N         publish: N rounds of COUNT samples, each after a
//                      "go" of its own (with --wait-go)
//   --filter EXPR      subscribe: through a content-filtered topic
//   --filter-param P   subscribe: a parameter of it (repeatable)
//   --filter-class C   subscribe: its filter class; other than DDSSQL, a
//                      class of this program registered under the name
//                      whose expression is a value the sample's must pass
//   --next-param P     subscribe: a line "p" on standard input sets the
//                      filter's parameters to this one alone
//   --register-class C publish: registers this program's filter class
//                      under the name C (as --filter-class does)
//   --other-type       describe: topic "T" of another type
//   --access-scope N   subscribe: the subscriber's presentation access
//                      scope (3: the highest its writers offer)
//   --count-udp-data   captures the datagrams its UDPv4 transport sends
//                      (into a file of its own, removed at the end), for
//                      the line "d" below
//
// A line "e" on standard input makes it write "evaluated N", the samples
// this program's filter class evaluated in this process.
// A line "heap" on standard input makes it write "heap BYTES", the octets
// the library holds; a line "udp" makes it write "udp-sent N", the
// datagrams its UDPv4 transport sent; with --count-udp-data a line "d"
// makes it write "udp-user-data N", the datagrams its UDPv4 transport sent
// that carried DATA or DATA_FRAG of a writer other than the built-in ones.
// Lines written: "matched N" (current count on each change), "alive N"
// (subscribe: writers alive, on each change), "incompatible POLICY_ID",
// "sample KEY VALUE" ("sample KEY vI size N intact|damaged" for values of
// more than 64 octets), "state KEY disposed|no_writers", "wrote N",
// "index I", "ports METATRAFFIC USER METATRAFFIC_MULTICAST USER_MULTICAST"
// and "ready".
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "dds_c/dds_c.h"
#include "described_entities.h"
#include "domain/domain_participant_impl.h"
#include "qolvcore/netio.h"
#include "qolvcore/netio_capture.h"
#include "qolvcore/osapi.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    std::string role;
    int domain = 0;
    std::vector<std::string> peers;
    bool udpv6 = false;
    bool shmem = false;
    bool defaultTransports = false;
    bool sayIndex = false;
    std::string topic = "WireSquare";
    bool reliable = false;
    int keepAll = 0;
    int count = 5;
    bool dispose = false;
    int waitMatched = 1;
    int early = 0;
    bool waitGo = false;
    double drop = 0;
    uint64_t seed = 1;
    double lease = 10;
    int seconds = 60;
    std::string multicastAddress;
    std::string tag = "qolv-wire-test";
    bool timestamps = false;
    bool deferred = false;
    size_t size = 0;
    size_t large = 0;
    int pacedMs = 0;
    bool durable = false;
    int depth = 0;
    size_t userData = 0;
    std::string messageSizeMax;
    bool digits = false;
    int rounds = 1;
    std::string filter;
    std::vector<std::string> filterParams;
    std::string filterClass = "DDSSQL";
    std::string nextParam;
    std::string registerClass;
    bool otherType = false;
    int accessScope = 0;
    bool countUdpData = false;
};

Options parse(int argc, char **argv) {
    Options o;
    o.role = argc > 1 ? argv[1] : "";
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
        if (a == "--domain") o.domain = std::atoi(next().c_str());
        if (a == "--peer") o.peers.push_back(next());
        if (a == "--udpv6") o.udpv6 = true;
        if (a == "--shmem") o.shmem = true;
        if (a == "--default-transports") o.defaultTransports = true;
        if (a == "--say-index") o.sayIndex = true;
        if (a == "--topic") o.topic = next();
        if (a == "--reliable") o.reliable = true;
        if (a == "--keep-all") o.keepAll = std::atoi(next().c_str());
        if (a == "--count") o.count = std::atoi(next().c_str());
        if (a == "--dispose") o.dispose = true;
        if (a == "--early") o.early = std::atoi(next().c_str());
        if (a == "--wait-matched") o.waitMatched = std::atoi(next().c_str());
        if (a == "--wait-go") o.waitGo = true;
        if (a == "--drop") o.drop = std::atof(next().c_str());
        if (a == "--seed") o.seed = std::strtoull(next().c_str(), nullptr, 10);
        if (a == "--lease") o.lease = std::atof(next().c_str());
        if (a == "--seconds") o.seconds = std::atoi(next().c_str());
        if (a == "--multicast-address") o.multicastAddress = next();
        if (a == "--tag") o.tag = next();
        if (a == "--timestamps") o.timestamps = true;
        if (a == "--deferred") o.deferred = true;
        if (a == "--size") o.size = std::strtoull(next().c_str(), nullptr, 10);
        if (a == "--large") o.large = std::strtoull(next().c_str(), nullptr, 10);
        if (a == "--paced") o.pacedMs = std::atoi(next().c_str());
        if (a == "--durable") o.durable = true;
        if (a == "--depth") o.depth = std::atoi(next().c_str());
        if (a == "--user-data") o.userData = std::strtoull(next().c_str(), nullptr, 10);
        if (a == "--message-size-max") o.messageSizeMax = next();
        if (a == "--digits") o.digits = true;
        if (a == "--rounds") o.rounds = std::atoi(next().c_str());
        if (a == "--filter") o.filter = next();
        if (a == "--filter-param") o.filterParams.push_back(next());
        if (a == "--filter-class") o.filterClass = next();
        if (a == "--next-param") o.nextParam = next();
        if (a == "--register-class") o.registerClass = next();
        if (a == "--other-type") o.otherType = true;
        if (a == "--access-scope") o.accessScope = std::atoi(next().c_str());
        if (a == "--count-udp-data") o.countUdpData = true;
    }
    if (o.peers.empty()) o.peers.push_back(o.udpv6 ? "builtin.udpv6://::1" : "127.0.0.1");
    if (o.shmem) {
        for (std::string &peer : o.peers) {
            const size_t at = peer.find("127.0.0.1");
            if (at != std::string::npos) peer.replace(at, 9, "builtin.shmem://");
        }
    }
    return o;
}

void say(const char *format, ...) __attribute__((format(printf, 1, 2)));
void say(const char *format, ...) {
    // One write per line: listeners say things from threads of their own.
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::printf("%s\n", line);
    std::fflush(stdout);
}

DDS_Duration_t duration(double seconds) {
    DDS_Duration_t d;
    d.sec = DDS_Long(seconds);
    d.nanosec = DDS_UnsignedLong((seconds - double(d.sec)) * 1e9);
    return d;
}

void property(DDS_PropertyQosPolicy *p, const char *name, const char *value) {
    DDS_PropertyQosPolicyHelper_assert_property(p, name, value, DDS_BOOLEAN_FALSE);
}

// A participant that reaches only loopback: its peers, no multicast, and
// a domain tag of its own so that no other test's participant answers.
DDS_DomainParticipant *participant(const Options &o) {
    DDS_DomainParticipantFactory *factory = DDS_DomainParticipantFactory_get_instance();
    DDS_DomainParticipantQos qos;
    DDS_DomainParticipantQos_initialize(&qos);
    DDS_DomainParticipantQos_get_defaultI(&qos);
    DDS_StringSeq_set_length(&qos.discovery.initial_peers, 0);
    for (const std::string &peer : o.peers) DDS_StringSeq_addElement(&qos.discovery.initial_peers, peer.c_str());
    DDS_StringSeq_set_length(&qos.discovery.multicast_receive_addresses, 0);
    if (!o.multicastAddress.empty()) {
        DDS_StringSeq_addElement(&qos.discovery.multicast_receive_addresses, o.multicastAddress.c_str());
    }
    qos.transport_builtin.mask = o.udpv6 ? DDS_TRANSPORTBUILTIN_UDPv6 : DDS_TRANSPORTBUILTIN_UDPv4;
    if (o.shmem) qos.transport_builtin.mask = DDS_TRANSPORTBUILTIN_SHMEM;
    if (o.defaultTransports) {
        qos.transport_builtin.mask = DDS_TRANSPORTBUILTIN_MASK_DEFAULT;
        DDS_StringSeq_addElement(&qos.discovery.initial_peers, "builtin.shmem://");
    }
    qos.discovery_config.participant_liveliness_lease_duration = duration(o.lease);
    qos.discovery_config.participant_liveliness_assert_period = duration(o.lease / 3);
    qos.discovery_config.max_initial_participant_announcement_period = duration(0.2);
    qos.discovery_config.min_initial_participant_announcement_period = duration(0.05);
    const char *prefix = o.udpv6 ? "dds.transport.UDPv6.builtin." : "dds.transport.UDPv4.builtin.";
    property(&qos.property, (std::string(prefix) + "parent.allow_interfaces").c_str(), o.udpv6 ? "::1" : "127.0.0.1");
    property(&qos.property, (std::string(prefix) + "multicast_enabled").c_str(),
             o.multicastAddress.empty() ? "0" : "1");
    if (!o.tag.empty()) property(&qos.property, "dds.domain_participant.domain_tag", o.tag.c_str());
    if (!o.messageSizeMax.empty()) {
        property(&qos.property, (std::string(prefix) + "parent.message_size_max").c_str(), o.messageSizeMax.c_str());
    }
    if (DDS_Long(o.userData) > qos.resource_limits.participant_user_data_max_length) {
        qos.resource_limits.participant_user_data_max_length = DDS_Long(o.userData);
    }
    DDS_OctetSeq_ensure_length(&qos.user_data.value, DDS_Long(o.userData), DDS_Long(o.userData));
    for (size_t i = 0; i < o.userData; ++i) *DDS_OctetSeq_get_reference(&qos.user_data.value, DDS_Long(i)) = uint8_t(i);
    if (o.role == "describe") qolvtest::describeParticipantQos(&qos);
    // Values of any length (large ones cross in fragments).
    property(&qos.property, "dds.builtin_type.keyed_string.max_size", "-1");
    DDS_DomainParticipant *p =
        DDS_DomainParticipantFactory_create_participant(factory, o.domain, &qos, nullptr, DDS_STATUS_MASK_NONE);
    DDS_DomainParticipantQos_finalize(&qos);
    return p;
}

void reliability(const Options &o, DDS_ReliabilityQosPolicy *r, DDS_HistoryQosPolicy *h, DDS_ResourceLimitsQosPolicy *l,
                 DDS_DurabilityQosPolicy *d) {
    r->kind = o.reliable ? DDS_RELIABLE_RELIABILITY_QOS : DDS_BEST_EFFORT_RELIABILITY_QOS;
    r->max_blocking_time = duration(30);
    d->kind = o.durable ? DDS_TRANSIENT_LOCAL_DURABILITY_QOS : DDS_VOLATILE_DURABILITY_QOS;
    if (o.depth > 0) {
        h->kind = DDS_KEEP_LAST_HISTORY_QOS;
        h->depth = o.depth;
    }
    if (o.keepAll > 0) {
        h->kind = DDS_KEEP_ALL_HISTORY_QOS;
        l->max_samples = o.keepAll;
        l->max_samples_per_instance = o.keepAll;
        if (l->initial_samples > o.keepAll) l->initial_samples = o.keepAll;
    }
}

// ---- The user data its UDPv4 transport sent, from its capture file ----------------------------

std::string gUdpCapture;  // the capture file, when --count-udp-data

uint16_t bigEndian16(const uint8_t *at) { return uint16_t(at[0] << 8 | at[1]); }

// Whether an RTPS message holds DATA or DATA_FRAG of a writer that is not
// built in (the two top bits of its entity kind clear or not both set).
bool carriesUserData(const uint8_t *message, size_t length) {
    constexpr size_t kRtpsHeader = 20;
    if (length < kRtpsHeader || std::memcmp(message, "RTPS", 4) != 0) return false;
    for (size_t at = kRtpsHeader; at + 4 <= length;) {
        const uint8_t id = message[at];
        const bool little = (message[at + 1] & 1) != 0;
        const uint16_t declared =
            little ? uint16_t(message[at + 2] | message[at + 3] << 8) : bigEndian16(message + at + 2);
        const size_t body = at + 4;
        const size_t size = declared == 0 ? length - body : declared;
        if (body + size > length) return false;
        // DATA and DATA_FRAG: extra flags, octets to inline QoS, reader id,
        // writer id (its last octet the entity kind).
        if ((id == 0x15 || id == 0x16) && size >= 12 && (message[body + 11] & 0xc0) != 0xc0) return true;
        at = body + size;
    }
    return false;
}

// Counts the captured datagrams (raw IPv4 frames) that carry user data.
long long udpUserDataSent() {
    FILE *file = std::fopen(gUdpCapture.c_str(), "rb");
    if (file == nullptr) return -1;
    constexpr size_t kPcapHeader = 24;
    constexpr size_t kRecordHeader = 16;
    constexpr size_t kIpAndUdp = 28;
    long long count = 0;
    std::vector<uint8_t> frame;
    uint8_t header[kRecordHeader];
    bool ok = std::fseek(file, long(kPcapHeader), SEEK_SET) == 0;
    while (ok && std::fread(header, kRecordHeader, 1, file) == 1) {
        uint32_t length = 0;
        std::memcpy(&length, header + 8, 4);
        frame.resize(length);
        ok = length <= 0x10000 && std::fread(frame.data(), 1, length, file) == length;
        if (ok && length > kIpAndUdp && carriesUserData(frame.data() + kIpAndUdp, length - kIpAndUdp)) ++count;
    }
    std::fclose(file);
    return count;
}

// Capture runs only for participants made after it is enabled.
void prepareUdpCapture(const Options &o) {
    if (!o.countUdpData) return;
    gUdpCapture = "/tmp/qolv-wire-peer-" + std::to_string(getpid()) + ".pcap";
    if (!QOLV_Utility_enable_network_capture()) gUdpCapture.clear();
}

bool startUdpCapture(DDS_DomainParticipant *p) {
    if (gUdpCapture.empty()) return true;
    QOLV_Utility_NetworkCaptureParams_t params;
    QOLV_Utility_NetworkCaptureParams_t_initialize(&params);
    DDS_StringSeq_addElement(&params.transports, "udpv4");
    params.traffic = ZUV_NETIO_CAP_TRAFFIC_OUTBOUND;
    const bool started = QOLV_Utility_start_network_capture_w_params_for_participant(p, gUdpCapture.c_str(), &params);
    QOLV_Utility_NetworkCaptureParams_t_finalize(&params);
    return started;
}

void endUdpCapture(DDS_DomainParticipant *p) {
    if (gUdpCapture.empty()) return;
    QOLV_Utility_stop_network_capture_for_participant(p);
    std::remove(gUdpCapture.c_str());
}

// What came on standard input: its end, a "go", a "p", a "change" or a
// "heap".
bool gone = false;
DDS_DomainParticipant *gParticipant = nullptr;
bool nextParamAsked = false;
bool changeAsked = false;
int evaluations = 0;  // by this program's filter class
bool stdinClosed() {
    pollfd in{0, POLLIN, 0};
    if (poll(&in, 1, 0) <= 0) return false;
    char c = 0;
    if (read(0, &c, 1) <= 0) return true;
    if (c == 'g') gone = true;
    if (c == 'p') nextParamAsked = true;
    if (c == 'e') say("evaluated %d", evaluations);
    if (c == 'c') changeAsked = true;
    if (c == 'u') {
        QOLV_Transport_UDP_Statistics stats{};
        (void)QOLV_Transport_Support_get_udpv4_statistics(gParticipant, &stats);
        say("udp-sent %llu", (unsigned long long)stats.sentMessages);
    }
    if (c == 'd') say("udp-user-data %lld", udpUserDataSent());
    if (c == 'h') {
        ZUVOsapiHeapStats stats{};
        ZUVOsapiHeap_getStats(&stats);
        say("heap %llu", (unsigned long long)stats.liveBytes);
    }
    return false;
}

// A large value: "vI:" then letters that depend on I and the position.
std::string largeValue(int i, size_t size) {
    std::string v = "v" + std::to_string(i) + ":";
    v.reserve(size);
    for (size_t at = v.size(); at < size; ++at) v.push_back(char('a' + (at * 7 + size_t(i)) % 26));
    return v;
}

// "vI size N intact|damaged" for a large value.
std::string describeLarge(const char *value) {
    const int i = std::atoi(value + 1);
    const size_t size = std::strlen(value);
    const bool intact = largeValue(i, size) == value;
    return "v" + std::to_string(i) + " size " + std::to_string(size) + (intact ? " intact" : " damaged");
}

// Runs until stdin closes or time is up; each turn calls step.
template <typename Step>
void loop(const Options &o, Step step) {
    const Clock::time_point end = Clock::now() + std::chrono::seconds(o.seconds);
    while (Clock::now() < end && !stdinClosed()) {
        if (!step()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// What a deferred writer's listener lends at each send.
DDS_KeyedString gLent{const_cast<char *>("k1"), const_cast<char *>("lent")};
void *lend(void *, DDS_DataWriter *, const DDS_Cookie_t *) { return &gLent; }
void takeBack(void *, DDS_DataWriter *, void *, const DDS_Cookie_t *) {}

// A filter class of this program: the expression is a value that a
// sample's must follow (in character order).
DDS_ReturnCode_t aboveCompile(void *, void **compiled, const char *expression, const DDS_StringSeq *,
                              const DDS_TypeCode *, const char *, void *old) {
    std::free(old);
    *compiled = strdup(expression);
    return *compiled != nullptr ? DDS_RETCODE_OK : DDS_RETCODE_OUT_OF_RESOURCES;
}
DDS_Boolean aboveEvaluate(void *, void *compiled, const void *sample, const DDS_FilterSampleInfo *) {
    ++evaluations;  // on the thread that stores or sends the sample, under its endpoint's lock
    const auto *s = static_cast<const DDS_KeyedString *>(sample);
    return std::strcmp(s->value, static_cast<const char *>(compiled)) > 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}
void aboveFinalize(void *, void *compiled) { std::free(compiled); }

bool registerAbove(DDS_DomainParticipant *p, const std::string &name) {
    DDS_ContentFilter above{};
    above.compile = aboveCompile;
    above.evaluate = aboveEvaluate;
    above.finalize = aboveFinalize;
    return DDS_DomainParticipant_register_contentfilter(p, name.c_str(), &above) == DDS_RETCODE_OK;
}

// "CLASS|EXPRESSION|PARAMETERS" of a matched reader's announced filter.
std::string filterOf(const DDS_ContentFilterProperty_t &f) {
    std::string text = std::string(f.filter_class_name != nullptr ? f.filter_class_name : "") + "|" +
                       (f.filter_expression != nullptr ? f.filter_expression : "") + "|";
    for (DDS_Long i = 0; i < DDS_StringSeq_get_length(&f.expression_parameters); ++i) {
        if (i > 0) text += ",";
        text += *DDS_StringSeq_get_reference(&f.expression_parameters, i);
    }
    return text;
}

// Tells each matched reader's filter when it is new or changed.
void tellReaderFilters(DDS_DataWriter *w, std::vector<std::string> *told) {
    DDS_InstanceHandleSeq handles = DDS_SEQUENCE_INITIALIZER;
    if (DDS_DataWriter_get_matched_subscriptions(w, &handles) != DDS_RETCODE_OK) return;
    std::vector<std::string> now;
    for (DDS_Long i = 0; i < DDS_InstanceHandleSeq_get_length(&handles); ++i) {
        DDS_SubscriptionBuiltinTopicData data;
        DDS_SubscriptionBuiltinTopicData_initialize(&data);
        if (DDS_DataWriter_get_matched_subscription_data(w, &data, DDS_InstanceHandleSeq_get_reference(&handles, i)) ==
                DDS_RETCODE_OK &&
            data.content_filter_property.filter_class_name != nullptr) {
            now.push_back(filterOf(data.content_filter_property));
        }
        DDS_SubscriptionBuiltinTopicData_finalize(&data);
    }
    DDS_InstanceHandleSeq_finalize(&handles);
    for (const std::string &f : now) {
        if (std::find(told->begin(), told->end(), f) == told->end()) say("reader-filter %s", f.c_str());
    }
    *told = now;
}

int publish(const Options &o, DDS_DomainParticipant *p, DDS_Topic *topic) {
    if (!o.registerClass.empty() && !registerAbove(p, o.registerClass)) return 1;
    DDS_Publisher *publisher =
        DDS_DomainParticipant_create_publisher(p, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    DDS_DataWriterQos qos;
    DDS_DataWriterQos_initialize(&qos);
    DDS_Publisher_get_default_datawriter_qos(publisher, &qos);
    reliability(o, &qos.reliability, &qos.history, &qos.resource_limits, &qos.durability);
    qos.protocol.rtps_reliable_writer.heartbeat_period = duration(0.1);
    qos.protocol.rtps_reliable_writer.fast_heartbeat_period = duration(0.02);
    qos.protocol.rtps_reliable_writer.late_joiner_heartbeat_period = duration(0.1);
    if (o.pacedMs > 0) {
        DDS_FlowControllerProperty_t fc;
        DDS_DomainParticipant_get_default_flowcontroller_property(p, &fc);
        fc.token_bucket.max_tokens = 1;
        fc.token_bucket.tokens_added_per_period = 1;
        fc.token_bucket.period = duration(o.pacedMs / 1000.0);
        if (DDS_DomainParticipant_create_flowcontroller(p, "paced", &fc) == nullptr) return 1;
        qos.publish_mode.kind = DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS;
        qos.publish_mode.flow_controller_name = DDS_String_dup("paced");
    }
    DDS_DataWriterListener listener = DDS_DataWriterListener_INITIALIZER;
    if (o.deferred) {
        property(&qos.property, "dds.data_writer.enable_deferred_write", "true");
        listener.on_data_request = lend;
        listener.on_data_return = takeBack;
    }
    DDS_DataWriter *w =
        DDS_Publisher_create_datawriter(publisher, topic, &qos, o.deferred ? &listener : nullptr, DDS_STATUS_MASK_NONE);
    DDS_DataWriterQos_finalize(&qos);
    if (w == nullptr) return 1;
    DDS_KeyedStringDataWriter *writer = DDS_KeyedStringDataWriter_narrow(w);
    for (int i = 1; i <= o.early; ++i) {
        char early[16];
        std::snprintf(early, sizeof early, "e%d", i);
        DDS_KeyedString s{const_cast<char *>("k1"), early};
        if (DDS_KeyedStringDataWriter_write(writer, &s, &DDS_HANDLE_NIL) != DDS_RETCODE_OK) say("write failed e%d", i);
    }
    say("ready");
    int matched = -1;
    int32_t incompatible = 0;
    int written = 0;
    int round = 0;
    bool done = false;
    char value[64];
    std::string large;
    std::vector<std::string> readerFilters;
    loop(o, [&] {
        if (o.digits) tellReaderFilters(w, &readerFilters);
        DDS_PublicationMatchedStatus m;
        DDS_DataWriter_get_publication_matched_status(w, &m);
        if (m.current_count != matched) say("matched %d", matched = m.current_count);
        DDS_OfferedIncompatibleQosStatus q = DDS_OfferedIncompatibleQosStatus_INITIALIZER;
        DDS_DataWriter_get_offered_incompatible_qos_status(w, &q);
        if (q.total_count != incompatible) {
            incompatible = q.total_count;
            say("incompatible %d", int(q.last_policy_id));
        }
        DDS_QosPolicyCountSeq_finalize(&q.policies);
        if (done || matched < o.waitMatched || (o.waitGo && !gone)) return true;
        while (written < o.count * (round + 1)) {
            if (o.digits) {
                std::snprintf(value, sizeof value, "%d", written % o.count);
            } else {
                std::snprintf(value, sizeof value, "v%d", written + 1);
            }
            if (o.size > 0) large = largeValue(written + 1, o.size);
            DDS_KeyedString s;
            s.key = const_cast<char *>("k1");
            s.value = o.size > 0 ? large.data() : value;
            const DDS_Time_t stamp{(written + 1) * 1000LL, 500000000u};
            const DDS_ReturnCode_t rc =
                o.timestamps ? DDS_KeyedStringDataWriter_write_w_timestamp(writer, &s, &DDS_HANDLE_NIL, &stamp)
                             : DDS_KeyedStringDataWriter_write(writer, &s, &DDS_HANDLE_NIL);
            if (rc != DDS_RETCODE_OK) {
                say("write failed %d", written + 1);
                return false;
            }
            ++written;
        }
        if (o.large > 0) {
            large = largeValue(++written, o.large);
            DDS_KeyedString s{const_cast<char *>("k1"), large.data()};
            if (DDS_KeyedStringDataWriter_write(writer, &s, &DDS_HANDLE_NIL) != DDS_RETCODE_OK) {
                say("write failed %d", written);
                return false;
            }
        }
        if (o.dispose) DDS_KeyedStringDataWriter_dispose_w_key(writer, "k1", &DDS_HANDLE_NIL);
        if (o.reliable) {
            const DDS_Duration_t wait = duration(60);
            if (DDS_Publisher_wait_for_acknowledgments(publisher, &wait) != DDS_RETCODE_OK) say("unacknowledged");
        }
        if (o.digits) {
            DDS_DataWriterProtocolStatus status{};
            DDS_DataWriter_get_datawriter_protocol_status(w, &status);
            say("wrote %d filtered %lld", written, (long long)status.filtered_sample_count);
        } else {
            say("wrote %d", written);
        }
        if (++round < o.rounds) {
            gone = false;  // the next round waits for its own "go"
        } else {
            done = true;
        }
        return true;
    });
    return 0;
}

DDS_ContentFilteredTopic *filteredTopic(const Options &o, DDS_DomainParticipant *p, DDS_Topic *topic) {
    if (o.filterClass != "DDSSQL" && !registerAbove(p, o.filterClass)) return nullptr;
    DDS_StringSeq params = DDS_SEQUENCE_INITIALIZER;
    for (const std::string &param : o.filterParams) DDS_StringSeq_addElement(&params, param.c_str());
    DDS_ContentFilteredTopic *t = DDS_DomainParticipant_create_contentfilteredtopic_with_filter(
        p, (o.topic + "Filtered").c_str(), topic, o.filter.c_str(), &params, o.filterClass.c_str());
    DDS_StringSeq_finalize(&params);
    return t;
}

int subscribe(const Options &o, DDS_DomainParticipant *p, DDS_Topic *topic) {
    DDS_SubscriberQos subscriberQos;
    DDS_SubscriberQos_initialize(&subscriberQos);
    DDS_DomainParticipant_get_default_subscriber_qos(p, &subscriberQos);
    subscriberQos.presentation.access_scope = DDS_PresentationQosPolicyAccessScopeKind(o.accessScope);
    DDS_Subscriber *subscriber =
        DDS_DomainParticipant_create_subscriber(p, &subscriberQos, nullptr, DDS_STATUS_MASK_NONE);
    DDS_SubscriberQos_finalize(&subscriberQos);
    if (subscriber == nullptr) return 1;
    DDS_DataReaderQos qos;
    DDS_DataReaderQos_initialize(&qos);
    DDS_Subscriber_get_default_datareader_qos(subscriber, &qos);
    reliability(o, &qos.reliability, &qos.history, &qos.resource_limits, &qos.durability);
    if (o.keepAll > 0)
        qos.resource_limits.max_samples = qos.resource_limits.max_samples_per_instance = DDS_LENGTH_UNLIMITED;
    DDS_ContentFilteredTopic *filtered = o.filter.empty() ? nullptr : filteredTopic(o, p, topic);
    if (!o.filter.empty() && filtered == nullptr) return 1;
    DDS_TopicDescription *description = filtered != nullptr ? DDS_ContentFilteredTopic_as_topicdescription(filtered)
                                                            : DDS_Topic_as_topicdescription(topic);
    DDS_DataReader *r = DDS_Subscriber_create_datareader(subscriber, description, &qos, nullptr, DDS_STATUS_MASK_NONE);
    DDS_DataReaderQos_finalize(&qos);
    if (r == nullptr) return 1;
    DDS_KeyedStringDataReader *reader = DDS_KeyedStringDataReader_narrow(r);
    say("ready");
    int matched = -1;
    int alive = -1;
    int32_t incompatible = 0;
    loop(o, [&] {
        if (nextParamAsked && filtered != nullptr) {
            nextParamAsked = false;
            DDS_StringSeq params = DDS_SEQUENCE_INITIALIZER;
            DDS_StringSeq_addElement(&params, o.nextParam.c_str());
            const DDS_ReturnCode_t rc = DDS_ContentFilteredTopic_set_expression_parameters(filtered, &params);
            DDS_StringSeq_finalize(&params);
            say(rc == DDS_RETCODE_OK ? "parameters set" : "parameters refused");
        }
        DDS_SubscriptionMatchedStatus m;
        DDS_DataReader_get_subscription_matched_status(r, &m);
        if (m.current_count != matched) say("matched %d", matched = m.current_count);
        DDS_LivelinessChangedStatus l = DDS_LivelinessChangedStatus_INITIALIZER;
        DDS_DataReader_get_liveliness_changed_status(r, &l);
        if (l.alive_count != alive) say("alive %d", alive = l.alive_count);
        DDS_RequestedIncompatibleQosStatus q = DDS_RequestedIncompatibleQosStatus_INITIALIZER;
        DDS_DataReader_get_requested_incompatible_qos_status(r, &q);
        if (q.total_count != incompatible) {
            incompatible = q.total_count;
            say("incompatible %d", int(q.last_policy_id));
        }
        DDS_RequestedIncompatibleQosStatus_finalize(&q);
        DDS_KeyedStringSeq samples = DDS_SEQUENCE_INITIALIZER;
        DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
        if (DDS_KeyedStringDataReader_take(reader, &samples, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                           DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE) == DDS_RETCODE_OK) {
            for (DDS_Long i = 0; i < DDS_KeyedStringSeq_get_length(&samples); ++i) {
                const DDS_SampleInfo *info = DDS_SampleInfoSeq_get_reference(&infos, i);
                const DDS_KeyedString *s = DDS_KeyedStringSeq_get_reference(&samples, i);
                if (info->valid_data && o.timestamps) {
                    say("sample %s %s %lld.%09u", s->key, s->value, (long long)info->source_timestamp.sec,
                        unsigned(info->source_timestamp.nanosec));
                } else if (info->valid_data && std::strlen(s->value) > 64) {
                    say("sample %s %s", s->key, describeLarge(s->value).c_str());
                } else if (info->valid_data) {
                    say("sample %s %s", s->key, s->value);
                } else {
                    DDS_KeyedString key;
                    DDS_KeyedString_initialize(&key);
                    DDS_KeyedStringDataReader_get_key_value(reader, &key, &info->instance_handle);
                    say("state %s %s", key.key != nullptr ? key.key : "",
                        info->instance_state == DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE ? "disposed" : "no_writers");
                    DDS_KeyedString_finalize(&key);
                }
            }
            DDS_KeyedStringDataReader_return_loan(reader, &samples, &infos);
        }
        DDS_KeyedStringSeq_finalize(&samples);
        DDS_SampleInfoSeq_finalize(&infos);
        return true;
    });
    return 0;
}

// Tells each call of the topic's inconsistent-topic listener.
void tellInconsistent(void *, DDS_Topic *, const DDS_InconsistentTopicStatus *status) {
    say("listener inconsistent %d", int(status->total_count));
}

// The described entities, changed when asked; or their topic alone, of
// another type, whose inconsistent-topic count is told as it grows (and
// as its listener is called).
int describe(const Options &o, DDS_DomainParticipant *p) {
    if (o.otherType) {
        DDS_TopicListener listener = DDS_TopicListener_INITIALIZER;
        listener.on_inconsistent_topic = tellInconsistent;
        DDS_Topic *topic =
            DDS_DomainParticipant_create_topic(p, qolvtest::kDescribedTopic, DDS_StringTYPENAME, &DDS_TOPIC_QOS_DEFAULT,
                                               &listener, DDS_INCONSISTENT_TOPIC_STATUS);
        if (topic == nullptr) return 3;
        say("ready");
        DDS_Long inconsistent = 0;
        loop(o, [&] {
            DDS_InconsistentTopicStatus s;
            DDS_Topic_get_inconsistent_topic_status(topic, &s);
            if (s.total_count != inconsistent) say("inconsistent %d", int(inconsistent = s.total_count));
            return true;
        });
        return 0;
    }
    qolvtest::DescribedEntities entities;
    if (!qolvtest::createDescribedEntities(p, &entities)) return 3;
    say("ready");
    loop(o, [&] {
        if (changeAsked) {
            changeAsked = false;
            say(qolvtest::changeDescribedEntities(p, entities) ? "changed" : "change failed");
        }
        return true;
    });
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    const Options o = parse(argc, argv);
    if (o.drop > 0) ZUVNetio_setReceiveDropShare(o.drop, o.seed);
    prepareUdpCapture(o);
    DDS_DomainParticipant *p = participant(o);
    if (p == nullptr || !startUdpCapture(p)) {
        say("no participant");
        return 2;
    }
    gParticipant = p;
    if (o.sayIndex) say("index %d", int(DDS_DomainParticipant_get_participant_indexI(p)));
    int rc = 0;
    if (o.role == "index") {
        say("index %d", int(DDS_DomainParticipant_get_participant_indexI(p)));
        const DDS_DomainParticipantPresentation &l = p->presentation;
        auto port = [](const PRESLocatorQosPolicy &list) { return list.count > 0 ? int(list.locator[0].port) : 0; };
        say("ports %d %d %d %d", port(l.metatraffic_unicast_locators), port(l.default_unicast_locators),
            port(l.metatraffic_multicast_locators), port(l.default_multicast_locators));
        say("ready");
        loop(o, [] { return true; });
    } else if (o.role == "describe") {
        rc = describe(o, p);
    } else {
        DDS_Topic *topic = DDS_DomainParticipant_create_topic(p, o.topic.c_str(), DDS_KeyedStringTYPENAME,
                                                              &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        rc = topic == nullptr ? 3 : o.role == "publish" ? publish(o, p, topic) : subscribe(o, p, topic);
    }
    endUdpCapture(p);
    DDS_DomainParticipant_delete_contained_entities(p);
    DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory_get_instance(), p);
    DDS_DomainParticipantFactory_finalize_instance();
    return rc;
}
