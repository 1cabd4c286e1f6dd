// A participant in a process of its own, for the tests that talk across
// processes.  It reports what happens on its standard output, one line per
// event, and ends when its standard input closes (or its time is up).
//
//   wire_peer publish|subscribe|ping|echo|index|describe|log|monitor [options]
//
// ping writes COUNT pings on the topic, one at a time, each answered by
// echo on the topic TOPIC"Pong" (both reliable, taken through wait sets),
// and tells "pinged N late L" (L: round trips of a second or more) or
// "pong X instead of pI" when an answer is missing, repeated or another.
//
// monitor enables the bundled monitoring library before the participant
// is made (its own participant in the domain of --monitoring-domain N,
// default 2, on loopback as this one), tells "guid HEX" (the participant's
// GUID) and matches a writer and a reader of the topic "Watched".
//
// log starts the distributed logger on the participant, tells "identity
// HOST APP" (the host and application ids its messages carry) and logs an
// error "error N" at each line "e" on standard input, a warning "warning
// N" at each line "w" ("logged N" once each is handed over).
//
// describe makes the described entities of described_entities.h (a line
// "change" on standard input then moves its writer to another partition
// and gives it and the participant other user data); with --other-type it makes only their topic,
// with the string type, and tells "inconsistent N" as its
// inconsistent-topic count grows and "listener inconsistent N" at each
// call of the topic's listener.
//
//   --domain N         domain id (default 0)
//   --reachability     pings the locators of its remote participants every
//                      100 ms (a lease of 1 s, changes looked for every
//                      100 ms)
//   --peer ADDRESS     initial peer (repeatable; default 127.0.0.1)
//   --udpv6            the UDPv6 transport on ::1 instead of UDPv4
//   --shmem            the shared-memory transport alone: each peer
//                      127.0.0.1 becomes builtin.shmem:// (same indices)
//   --default-transports   the built-in transports of the default QoS
//                      (shared memory and UDPv4), builtin.shmem:// a peer
//                      besides those given
//   --say-index        tells "index I" once the participant exists
//   --participant-id I takes participant index I (its ports) or fails
//   --topic NAME       topic of the keyed string type (default WireSquare)
//   --reliable         reliable endpoint (default best effort)
//   --keep-all N       KEEP_ALL history holding at most N samples
//   --count N          publish: samples to write (default 5)
//   --dispose          publish: dispose the instance after the samples
//   --unregister       publish: then write "u1" under the key k2 and
//                      unregister k2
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
//                      the line "k" below
//   --dispatch         publish: the writer answers topic queries
//   --answer-pace N    publish: at most N answer samples each 50 ms
//   --show-requests    publish: tells "request ID" for each service request
//                      its participant's "DDSServiceRequest" reader shows,
//                      "withdrawn ID" for each withdrawn one
//   --query EXPR       subscribe: once matched, the reader asks the writers
//                      with a topic query of this SQL selection and tells
//                      "query GUID"
//   --continuous EXPR  subscribe: a line "q" makes a continuous query of
//                      this selection ("continuous GUID"); a line "x"
//                      deletes the reader's queries ("queries deleted")
//   --second-reader    subscribe: a second reader of the topic, whose
//                      samples are told as "second KEY VALUE"
//   --liveliness KIND LEASE  the endpoint's liveliness: automatic,
//                      participant or topic, with a lease of LEASE seconds
//   --assert MS        publish: asserts the writer's liveliness every MS
//                      milliseconds (by participant: the participant's
//                      assert_liveliness; by topic: the writer's) until a
//                      line "s" on standard input ("asserting stopped")
//   --recover          the endpoint recovers instance states; a line "m"
//                      moves the subscriber to the partition "away" and
//                      back ("partition away", "partition back"), a line
//                      "d" makes the publisher dispose k1 ("disposed k1")
//
// A sample that answers a topic query ends with " query GUID".  A line
// "l" makes it write "listed TOPIC ..." ("listed" alone when none), the
// topics of the writers and readers its built-in DCPSPublication and
// DCPSSubscription readers show.
// A line "n" makes it write "participant NAME MAJOR.MINOR DOMAIN" for each
// participant its built-in DCPSParticipant reader shows ("-" for a
// participant without a name), then "participants end".
// A line "e" on standard input makes it write "evaluated N", the samples
// this program's filter class evaluated in this process.
// A line "heap" on standard input makes it write "heap BYTES", the octets
// the library holds; a line "udp" makes it write "udp-sent N", the
// datagrams its UDPv4 transport sent; with --count-udp-data a line "k"
// makes it write "udp-user-data N", the datagrams its UDPv4 transport sent
// that carried DATA or DATA_FRAG of a writer other than the built-in ones.
// A line "f" makes a subscriber write "fragments N", the fragments its
// reader received (DATA_FRAG).
// Lines written: "matched N" (current count on each change), "alive N"
// and "not-alive N" (subscribe: writers alive and not alive, on each
// change), "lost N" (publish: liveliness lost, on each change),
// "incompatible POLICY_ID",
// "sample KEY VALUE" ("sample KEY vI size N intact|damaged" for values of
// more than 64 octets), "state KEY disposed|no_writers", "wrote N",
// "index I", "ports METATRAFFIC USER METATRAFFIC_MULTICAST USER_MULTICAST",
// "guid HEX" (index: the participant's) and "ready".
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
#include "distlog/distlog.h"
#include "zuvmonitoring2/zuv_monitoring2.h"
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
    int participantId = -1;  // -1: the first free index
    std::string topic = "WireSquare";
    bool reliable = false;
    int keepAll = 0;
    int count = 5;
    bool dispose = false;
    bool unregister = false;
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
    bool dispatch = false;
    int answerPace = -1;
    bool showRequests = false;
    std::string query;
    std::string continuous;
    bool secondReader = false;
    bool recover = false;
    int monitoringDomain = 2;
    bool reachability = false;
    std::string livelinessKind;  // empty: the default
    double livelinessLease = 0;
    int assertMs = 0;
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
        if (a == "--participant-id") o.participantId = std::atoi(next().c_str());
        if (a == "--topic") o.topic = next();
        if (a == "--reliable") o.reliable = true;
        if (a == "--keep-all") o.keepAll = std::atoi(next().c_str());
        if (a == "--count") o.count = std::atoi(next().c_str());
        if (a == "--dispose") o.dispose = true;
        if (a == "--unregister") o.unregister = true;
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
        if (a == "--dispatch") o.dispatch = true;
        if (a == "--answer-pace") o.answerPace = std::atoi(next().c_str());
        if (a == "--show-requests") o.showRequests = true;
        if (a == "--query") o.query = next();
        if (a == "--continuous") o.continuous = next();
        if (a == "--second-reader") o.secondReader = true;
        if (a == "--recover") o.recover = true;
        if (a == "--monitoring-domain") o.monitoringDomain = std::atoi(next().c_str());
        if (a == "--reachability") o.reachability = true;
        if (a == "--liveliness") {
            o.livelinessKind = next();
            o.livelinessLease = std::atof(next().c_str());
        }
        if (a == "--assert") o.assertMs = std::atoi(next().c_str());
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

// The QoS of a participant that reaches only loopback: its peers, no
// multicast, and a domain tag of its own so that no other test's
// participant answers.
void loopbackQos(const Options &o, DDS_DomainParticipantQos &qos) {
    DDS_DomainParticipantQos_get_defaultI(&qos);
    DDS_StringSeq_set_length(&qos.discovery.initial_peers, 0);
    for (const std::string &peer : o.peers) DDS_StringSeq_addElement(&qos.discovery.initial_peers, peer.c_str());
    DDS_StringSeq_set_length(&qos.discovery.multicast_receive_addresses, 0);
    if (!o.multicastAddress.empty()) {
        DDS_StringSeq_addElement(&qos.discovery.multicast_receive_addresses, o.multicastAddress.c_str());
    }
    qos.transport_builtin.mask = o.udpv6 ? DDS_TRANSPORTBUILTIN_UDPv6 : DDS_TRANSPORTBUILTIN_UDPv4;
    if (o.shmem) qos.transport_builtin.mask = DDS_TRANSPORTBUILTIN_SHMEM;
    if (o.participantId >= 0) qos.wire_protocol.participant_id = o.participantId;
    if (o.defaultTransports) {
        qos.transport_builtin.mask = DDS_TRANSPORTBUILTIN_MASK_DEFAULT;
        DDS_StringSeq_addElement(&qos.discovery.initial_peers, "builtin.shmem://");
    }
    qos.discovery_config.participant_liveliness_lease_duration = duration(o.lease);
    qos.discovery_config.participant_liveliness_assert_period = duration(o.lease / 3);
    qos.discovery_config.max_initial_participant_announcement_period = duration(0.2);
    qos.discovery_config.min_initial_participant_announcement_period = duration(0.05);
    if (o.reachability) {
        qos.discovery_config.locator_reachability_assert_period = duration(0.1);
        qos.discovery_config.locator_reachability_lease_duration = duration(1);
        qos.discovery_config.locator_reachability_change_detection_period = duration(0.1);
    }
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
}

DDS_DomainParticipant *participant(const Options &o) {
    DDS_DomainParticipantFactory *factory = DDS_DomainParticipantFactory_get_instance();
    DDS_DomainParticipantQos qos;
    DDS_DomainParticipantQos_initialize(&qos);
    loopbackQos(o, qos);
    DDS_DomainParticipant *p =
        DDS_DomainParticipantFactory_create_participant(factory, o.domain, &qos, nullptr, DDS_STATUS_MASK_NONE);
    DDS_DomainParticipantQos_finalize(&qos);
    return p;
}

void liveliness(const Options &o, DDS_LivelinessQosPolicy *l) {
    if (o.livelinessKind.empty()) return;
    l->kind = o.livelinessKind == "participant" ? DDS_MANUAL_BY_PARTICIPANT_LIVELINESS_QOS
              : o.livelinessKind == "topic"     ? DDS_MANUAL_BY_TOPIC_LIVELINESS_QOS
                                                : DDS_AUTOMATIC_LIVELINESS_QOS;
    l->lease_duration = duration(o.livelinessLease);
}

void reliability(const Options &o, DDS_ReliabilityQosPolicy *r, DDS_HistoryQosPolicy *h, DDS_ResourceLimitsQosPolicy *l,
                 DDS_DurabilityQosPolicy *d) {
    r->kind = o.reliable ? DDS_RELIABLE_RELIABILITY_QOS : DDS_BEST_EFFORT_RELIABILITY_QOS;
    if (o.recover) r->instance_state_consistency_kind = DDS_RECOVER_INSTANCE_STATE_CONSISTENCY;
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
DDS_DataReader *gReader = nullptr;  // the subscriber's
bool nextParamAsked = false;
bool changeAsked = false;
bool continuousAsked = false;
bool deleteQueriesAsked = false;
bool listAsked = false;
bool moveAsked = false;
bool disposeAsked = false;
bool stopAsserting = false;
bool warningAsked = false;
bool errorAsked = false;
int evaluations = 0;  // by this program's filter class
// Tells what the built-in DCPSParticipant reader shows of each participant.
void tellParticipants(DDS_DomainParticipant *p) {
    DDS_ParticipantBuiltinTopicDataDataReader *r = DDS_ParticipantBuiltinTopicDataDataReader_narrow(
        DDS_Subscriber_lookup_datareader(DDS_DomainParticipant_get_builtin_subscriber(p), "DCPSParticipant"));
    DDS_ParticipantBuiltinTopicDataSeq data = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    if (r != nullptr && DDS_ParticipantBuiltinTopicDataDataReader_read(r, &data, &infos, DDS_LENGTH_UNLIMITED,
                                                                       DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                                                       DDS_ALIVE_INSTANCE_STATE) == DDS_RETCODE_OK) {
        for (DDS_Long i = 0; i < DDS_ParticipantBuiltinTopicDataSeq_get_length(&data); ++i) {
            if (!DDS_SampleInfoSeq_get_reference(&infos, i)->valid_data) continue;
            const DDS_ParticipantBuiltinTopicData *d = DDS_ParticipantBuiltinTopicDataSeq_get_reference(&data, i);
            const char *name = d->participant_name.name;
            say("participant %s %d.%d %d", name != nullptr && name[0] != '\0' ? name : "-",
                int(d->rtps_protocol_version.major), int(d->rtps_protocol_version.minor), int(d->domain_id));
        }
        DDS_ParticipantBuiltinTopicDataDataReader_return_loan(r, &data, &infos);
    }
    say("participants end");
}

bool stdinClosed() {
    pollfd in{0, POLLIN, 0};
    if (poll(&in, 1, 0) <= 0) return false;
    char c = 0;
    if (read(0, &c, 1) <= 0) return true;
    if (c == 'g') gone = true;
    if (c == 'p') nextParamAsked = true;
    if (c == 'e') {
        errorAsked = true;
        say("evaluated %d", evaluations);
    }
    if (c == 'w') warningAsked = true;
    if (c == 'c') changeAsked = true;
    if (c == 'q') continuousAsked = true;
    if (c == 'x') deleteQueriesAsked = true;
    if (c == 'l') listAsked = true;
    if (c == 'm') moveAsked = true;
    if (c == 'd') disposeAsked = true;
    if (c == 's') stopAsserting = true;
    if (c == 'u') {
        QOLV_Transport_UDP_Statistics stats{};
        (void)QOLV_Transport_Support_get_udpv4_statistics(gParticipant, &stats);
        say("udp-sent %llu", (unsigned long long)stats.sentMessages);
    }
    if (c == 'k') say("udp-user-data %lld", udpUserDataSent());
    if (c == 'f' && gReader != nullptr) {
        DDS_DataReaderProtocolStatus status;
        DDS_DataReaderProtocolStatus_initialize(&status);
        (void)DDS_DataReader_get_datareader_protocol_status(gReader, &status);
        say("fragments %lld", (long long)status.received_fragment_count);
        DDS_DataReaderProtocolStatus_finalize(&status);
    }
    if (c == 'n' && gParticipant != nullptr) tellParticipants(gParticipant);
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

std::string hexOf(const DDS_GUID_t &g) {
    std::string text;
    char octet[3];
    for (DDS_Octet v : g.value) {
        std::snprintf(octet, sizeof octet, "%02x", unsigned(v));
        text += octet;
    }
    return text;
}

bool isUnknown(const DDS_GUID_t &g) {
    return std::all_of(std::begin(g.value), std::end(g.value), [](DDS_Octet v) { return v == 0; });
}

// Tells "listed TOPIC ..." for the writers and readers the built-in
// publication and subscription readers show (read, not taken).
void tellListed(DDS_DomainParticipant *p) {
    DDS_Subscriber *builtin = DDS_DomainParticipant_get_builtin_subscriber(p);
    std::string line = "listed";
    DDS_PublicationBuiltinTopicDataDataReader *pubs =
        DDS_PublicationBuiltinTopicDataDataReader_narrow(DDS_Subscriber_lookup_datareader(builtin, "DCPSPublication"));
    DDS_PublicationBuiltinTopicDataSeq pd = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq pi = DDS_SEQUENCE_INITIALIZER;
    if (pubs != nullptr && DDS_PublicationBuiltinTopicDataDataReader_read(pubs, &pd, &pi, DDS_LENGTH_UNLIMITED,
                                                                          DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                                                          DDS_ALIVE_INSTANCE_STATE) == DDS_RETCODE_OK) {
        for (DDS_Long i = 0; i < DDS_PublicationBuiltinTopicDataSeq_get_length(&pd); ++i) {
            if (DDS_SampleInfoSeq_get_reference(&pi, i)->valid_data) {
                line += std::string(" ") + DDS_PublicationBuiltinTopicDataSeq_get_reference(&pd, i)->topic_name;
            }
        }
        DDS_PublicationBuiltinTopicDataDataReader_return_loan(pubs, &pd, &pi);
    }
    DDS_SubscriptionBuiltinTopicDataDataReader *subs = DDS_SubscriptionBuiltinTopicDataDataReader_narrow(
        DDS_Subscriber_lookup_datareader(builtin, "DCPSSubscription"));
    DDS_SubscriptionBuiltinTopicDataSeq sd = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq si = DDS_SEQUENCE_INITIALIZER;
    if (subs != nullptr && DDS_SubscriptionBuiltinTopicDataDataReader_read(
                               subs, &sd, &si, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                               DDS_ALIVE_INSTANCE_STATE) == DDS_RETCODE_OK) {
        for (DDS_Long i = 0; i < DDS_SubscriptionBuiltinTopicDataSeq_get_length(&sd); ++i) {
            if (DDS_SampleInfoSeq_get_reference(&si, i)->valid_data) {
                line += std::string(" ") + DDS_SubscriptionBuiltinTopicDataSeq_get_reference(&sd, i)->topic_name;
            }
        }
        DDS_SubscriptionBuiltinTopicDataDataReader_return_loan(subs, &sd, &si);
    }
    say("%s", line.c_str());
}

// Tells the service requests the participant's "DDSServiceRequest" reader
// shows: "request ID", or "withdrawn ID" for a withdrawn one.
void tellRequests(DDS_ServiceRequestDataReader *requests) {
    if (requests == nullptr) return;
    DDS_ServiceRequestSeq data = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    if (DDS_ServiceRequestDataReader_take(requests, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                          DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE) != DDS_RETCODE_OK) {
        return;
    }
    for (DDS_Long i = 0; i < DDS_ServiceRequestSeq_get_length(&data); ++i) {
        const DDS_SampleInfo *info = DDS_SampleInfoSeq_get_reference(&infos, i);
        if (info->valid_data) {
            say("request %d", int(DDS_ServiceRequestSeq_get_reference(&data, i)->service_id));
        } else if (info->instance_state == DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE) {
            DDS_ServiceRequest key;
            DDS_ServiceRequest_initialize(&key);
            DDS_ServiceRequestDataReader_get_key_value(requests, &key, &info->instance_handle);
            say("withdrawn %d", int(key.service_id));
            DDS_ServiceRequest_finalize(&key);
        }
    }
    DDS_ServiceRequestDataReader_return_loan(requests, &data, &infos);
}

// ---- Round trips: a ping answered by an echo --------------------------------------------------

// A reliable writer of one topic and a reader of another whose samples
// a wait set brings; ping writes on TOPIC and reads TOPIC"Pong", echo the
// other way round.
struct RoundTripEnds {
    DDS_KeyedStringDataWriter *writer = nullptr;
    DDS_KeyedStringDataReader *reader = nullptr;
    DDS_WaitSet *waitset = nullptr;
    DDS_StatusCondition *condition = nullptr;
};

bool makeRoundTripEnds(const Options &o, DDS_DomainParticipant *p, bool ping, RoundTripEnds *ends) {
    const std::string pongName = o.topic + "Pong";
    DDS_Topic *pongs = DDS_DomainParticipant_create_topic(p, pongName.c_str(), DDS_KeyedStringTYPENAME,
                                                          &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    DDS_Topic *pings = DDS_DomainParticipant_find_topic(p, o.topic.c_str(), &DDS_DURATION_ZERO);
    if (pongs == nullptr || pings == nullptr) return false;
    DDS_DataWriterQos wq;
    DDS_DataWriterQos_initialize(&wq);
    DDS_DomainParticipant_get_default_datawriter_qos(p, &wq);
    reliability(o, &wq.reliability, &wq.history, &wq.resource_limits, &wq.durability);
    DDS_DataWriter *w =
        DDS_DomainParticipant_create_datawriter(p, ping ? pings : pongs, &wq, nullptr, DDS_STATUS_MASK_NONE);
    DDS_DataWriterQos_finalize(&wq);
    DDS_DataReaderQos rq;
    DDS_DataReaderQos_initialize(&rq);
    DDS_DomainParticipant_get_default_datareader_qos(p, &rq);
    reliability(o, &rq.reliability, &rq.history, &rq.resource_limits, &rq.durability);
    DDS_DataReader *r = DDS_DomainParticipant_create_datareader(p, DDS_Topic_as_topicdescription(ping ? pongs : pings),
                                                                &rq, nullptr, DDS_STATUS_MASK_NONE);
    DDS_DataReaderQos_finalize(&rq);
    if (w == nullptr || r == nullptr) return false;
    ends->writer = DDS_KeyedStringDataWriter_narrow(w);
    ends->reader = DDS_KeyedStringDataReader_narrow(r);
    ends->condition = DDS_Entity_get_statuscondition(DDS_DataReader_as_entity(r));
    DDS_StatusCondition_set_enabled_statuses(ends->condition, DDS_DATA_AVAILABLE_STATUS);
    ends->waitset = DDS_WaitSet_new();
    return ends->waitset != nullptr && DDS_WaitSet_attach_condition(ends->waitset, ends->condition) == DDS_RETCODE_OK;
}

// The values of the valid samples the reader holds, taken.
std::vector<std::string> takeValues(DDS_KeyedStringDataReader *reader) {
    std::vector<std::string> values;
    DDS_KeyedStringSeq samples = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    if (DDS_KeyedStringDataReader_take(reader, &samples, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                       DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE) == DDS_RETCODE_OK) {
        for (DDS_Long i = 0; i < DDS_KeyedStringSeq_get_length(&samples); ++i) {
            if (DDS_SampleInfoSeq_get_reference(&infos, i)->valid_data) {
                values.emplace_back(DDS_KeyedStringSeq_get_reference(&samples, i)->value);
            }
        }
        DDS_KeyedStringDataReader_return_loan(reader, &samples, &infos);
    }
    DDS_KeyedStringSeq_finalize(&samples);
    DDS_SampleInfoSeq_finalize(&infos);
    return values;
}

void waitForData(DDS_WaitSet *waitset, const DDS_Duration_t &patience) {
    DDS_ConditionSeq active = DDS_SEQUENCE_INITIALIZER;
    DDS_WaitSet_wait(waitset, &active, &patience);
    DDS_ConditionSeq_finalize(&active);
}

bool roundTripEndsMatched(const RoundTripEnds &ends) {
    DDS_PublicationMatchedStatus pm;
    DDS_SubscriptionMatchedStatus sm;
    DDS_DataWriter_get_publication_matched_status(DDS_KeyedStringDataWriter_as_datawriter(ends.writer), &pm);
    DDS_DataReader_get_subscription_matched_status(DDS_KeyedStringDataReader_as_datareader(ends.reader), &sm);
    return pm.current_count > 0 && sm.current_count > 0;
}

// ping: COUNT round trips, each ping "pI" written once both ends matched
// and its pong waited for in the wait set; tells "pinged N late L" (L:
// round trips of a second or more), or "pong X instead of pI" and ends.
// echo: writes back every ping it takes.
int roundTrips(const Options &o, DDS_DomainParticipant *p, bool ping) {
    RoundTripEnds ends;
    if (!makeRoundTripEnds(o, p, ping, &ends)) return 1;
    say("ready");
    bool matched = false;
    loop(o, [&] {
        matched = roundTripEndsMatched(ends);
        return !matched;
    });
    if (!matched) return 4;
    say("matched");
    const DDS_Duration_t patience = duration(2);
    if (!ping) {
        while (!stdinClosed()) {
            for (const std::string &value : takeValues(ends.reader)) {
                DDS_KeyedString pong{const_cast<char *>("k1"), const_cast<char *>(value.c_str())};
                DDS_KeyedStringDataWriter_write(ends.writer, &pong, &DDS_HANDLE_NIL);
            }
            waitForData(ends.waitset, duration(0.1));
        }
        return 0;
    }
    int late = 0;
    for (int i = 1; i <= o.count; ++i) {
        const std::string value = "p" + std::to_string(i);
        DDS_KeyedString sample{const_cast<char *>("k1"), const_cast<char *>(value.c_str())};
        const Clock::time_point sent = Clock::now();
        DDS_KeyedStringDataWriter_write(ends.writer, &sample, &DDS_HANDLE_NIL);
        std::vector<std::string> pongs;
        for (int waits = 0; pongs.empty() && waits < 5; ++waits) {
            waitForData(ends.waitset, patience);
            pongs = takeValues(ends.reader);
        }
        if (pongs.size() != 1 || pongs[0] != value) {
            say("pong %s instead of %s", pongs.empty() ? "none" : pongs.back().c_str(), value.c_str());
            return 5;
        }
        if (Clock::now() - sent >= std::chrono::seconds(1)) ++late;
    }
    say("pinged %d late %d", o.count, late);
    loop(o, [] { return true; });
    return 0;
}

int publish(const Options &o, DDS_DomainParticipant *p, DDS_Topic *topic) {
    if (!o.registerClass.empty() && !registerAbove(p, o.registerClass)) return 1;
    DDS_Publisher *publisher =
        DDS_DomainParticipant_create_publisher(p, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    DDS_DataWriterQos qos;
    DDS_DataWriterQos_initialize(&qos);
    DDS_Publisher_get_default_datawriter_qos(publisher, &qos);
    reliability(o, &qos.reliability, &qos.history, &qos.resource_limits, &qos.durability);
    liveliness(o, &qos.liveliness);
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
    if (o.dispatch) {
        qos.topic_query_dispatch.enable = DDS_BOOLEAN_TRUE;
        qos.topic_query_dispatch.publication_period = duration(0.05);
        qos.topic_query_dispatch.samples_per_period = o.answerPace > 0 ? o.answerPace : DDS_LENGTH_UNLIMITED;
    }
    DDS_ServiceRequestDataReader *requests =
        o.showRequests ? DDS_ServiceRequestDataReader_narrow(DDS_Subscriber_lookup_datareader(
                             DDS_DomainParticipant_get_builtin_subscriber(p), "DDSServiceRequest"))
                       : nullptr;
    if (o.showRequests && requests == nullptr) return 1;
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
    int lost = 0;
    bool asserting = o.assertMs > 0;
    Clock::time_point nextAssertion = Clock::now();
    loop(o, [&] {
        if (o.digits) tellReaderFilters(w, &readerFilters);
        if (asserting && stopAsserting) {
            asserting = false;
            say("asserting stopped");
        }
        if (asserting && Clock::now() >= nextAssertion) {
            nextAssertion += std::chrono::milliseconds(o.assertMs);
            const DDS_ReturnCode_t rc = o.livelinessKind == "topic" ? DDS_DataWriter_assert_liveliness(w)
                                                                    : DDS_DomainParticipant_assert_liveliness(p);
            if (rc != DDS_RETCODE_OK) say("assert failed");
        }
        DDS_LivelinessLostStatus lostStatus;
        DDS_DataWriter_get_liveliness_lost_status(w, &lostStatus);
        if (lostStatus.total_count != lost) say("lost %d", lost = lostStatus.total_count);
        tellRequests(requests);
        if (listAsked) {
            listAsked = false;
            tellListed(p);
        }
        if (disposeAsked) {
            disposeAsked = false;
            const bool disposed =
                DDS_KeyedStringDataWriter_dispose_w_key(writer, "k1", &DDS_HANDLE_NIL) == DDS_RETCODE_OK;
            say(disposed ? "disposed k1" : "dispose failed");
        }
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
        if (o.unregister) {
            DDS_KeyedString s{const_cast<char *>("k2"), const_cast<char *>("u1")};
            if (DDS_KeyedStringDataWriter_write(writer, &s, &DDS_HANDLE_NIL) != DDS_RETCODE_OK ||
                DDS_KeyedStringDataWriter_unregister_instance(writer, &s, &DDS_HANDLE_NIL) != DDS_RETCODE_OK) {
                say("unregister failed");
                return false;
            }
        }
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
    liveliness(o, &qos.liveliness);
    if (o.keepAll > 0)
        qos.resource_limits.max_samples = qos.resource_limits.max_samples_per_instance = DDS_LENGTH_UNLIMITED;
    DDS_ContentFilteredTopic *filtered = o.filter.empty() ? nullptr : filteredTopic(o, p, topic);
    if (!o.filter.empty() && filtered == nullptr) return 1;
    DDS_TopicDescription *description = filtered != nullptr ? DDS_ContentFilteredTopic_as_topicdescription(filtered)
                                                            : DDS_Topic_as_topicdescription(topic);
    DDS_DataReader *r = DDS_Subscriber_create_datareader(subscriber, description, &qos, nullptr, DDS_STATUS_MASK_NONE);
    DDS_DataReaderQos_finalize(&qos);
    if (r == nullptr) return 1;
    gReader = r;
    DDS_KeyedStringDataReader *reader = DDS_KeyedStringDataReader_narrow(r);
    DDS_KeyedStringDataReader *second = nullptr;
    if (o.secondReader) {
        DDS_DataReaderQos secondQos;
        DDS_DataReaderQos_initialize(&secondQos);
        DDS_Subscriber_get_default_datareader_qos(subscriber, &secondQos);
        reliability(o, &secondQos.reliability, &secondQos.history, &secondQos.resource_limits, &secondQos.durability);
        second = DDS_KeyedStringDataReader_narrow(
            DDS_Subscriber_create_datareader(subscriber, description, &secondQos, nullptr, DDS_STATUS_MASK_NONE));
        DDS_DataReaderQos_finalize(&secondQos);
        if (second == nullptr) return 1;
    }
    std::vector<DDS_TopicQuery *> queries;
    auto ask = [&](const std::string &expression, DDS_TopicQuerySelectionKind kind, const char *told) {
        DDS_TopicQuerySelection selection = DDS_TOPIC_QUERY_SELECTION_USE_READER_CONTENT_FILTER;
        DDS_TopicQuerySelection_initialize(&selection);
        DDS_String_replace(&selection.filter_expression, expression.c_str());
        selection.kind = kind;
        DDS_TopicQuery *q = DDS_DataReader_create_topic_query(r, &selection);
        DDS_TopicQuerySelection_finalize(&selection);
        DDS_GUID_t guid = DDS_GUID_UNKNOWN;
        if (q == nullptr || DDS_TopicQuery_get_guid(q, &guid) != DDS_RETCODE_OK) {
            say("query failed");
            return;
        }
        queries.push_back(q);
        say("%s %s", told, hexOf(guid).c_str());
    };
    say("ready");
    int matched = -1;
    int alive = -1;
    int notAlive = 0;
    int32_t incompatible = 0;
    bool asked = o.query.empty();
    bool away = false;
    loop(o, [&] {
        if (!asked && matched > 0) {
            asked = true;
            ask(o.query, DDS_TOPIC_QUERY_SELECTION_KIND_HISTORY_SNAPSHOT, "query");
        }
        if (continuousAsked) {
            continuousAsked = false;
            ask(o.continuous, DDS_TOPIC_QUERY_SELECTION_KIND_CONTINUOUS, "continuous");
        }
        if (deleteQueriesAsked) {
            deleteQueriesAsked = false;
            bool deleted = true;
            for (DDS_TopicQuery *q : queries)
                deleted = DDS_DataReader_delete_topic_query(r, q) == DDS_RETCODE_OK && deleted;
            queries.clear();
            say(deleted ? "queries deleted" : "queries not deleted");
        }
        if (listAsked) {
            listAsked = false;
            tellListed(p);
        }
        if (moveAsked) {
            moveAsked = false;
            away = !away;
            DDS_SubscriberQos moved;
            DDS_SubscriberQos_initialize(&moved);
            DDS_Subscriber_get_qos(subscriber, &moved);
            DDS_StringSeq_set_length(&moved.partition.name, 0);
            if (away) DDS_StringSeq_addElement(&moved.partition.name, "away");
            const DDS_ReturnCode_t rc = DDS_Subscriber_set_qos(subscriber, &moved);
            DDS_SubscriberQos_finalize(&moved);
            say(rc != DDS_RETCODE_OK ? "partition refused" : away ? "partition away" : "partition back");
        }
        if (second != nullptr) {
            DDS_KeyedStringSeq samples = DDS_SEQUENCE_INITIALIZER;
            DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
            if (DDS_KeyedStringDataReader_take(second, &samples, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                               DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE) == DDS_RETCODE_OK) {
                for (DDS_Long i = 0; i < DDS_KeyedStringSeq_get_length(&samples); ++i) {
                    const DDS_SampleInfo *info = DDS_SampleInfoSeq_get_reference(&infos, i);
                    const DDS_KeyedString *s = DDS_KeyedStringSeq_get_reference(&samples, i);
                    if (!info->valid_data) continue;
                    say("second %s %s%s%s", s->key, s->value, isUnknown(info->topic_query_guid) ? "" : " query ",
                        isUnknown(info->topic_query_guid) ? "" : hexOf(info->topic_query_guid).c_str());
                }
                DDS_KeyedStringDataReader_return_loan(second, &samples, &infos);
            }
            DDS_KeyedStringSeq_finalize(&samples);
            DDS_SampleInfoSeq_finalize(&infos);
        }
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
        if (l.not_alive_count != notAlive) say("not-alive %d", notAlive = l.not_alive_count);
        DDS_RequestedIncompatibleQosStatus q = DDS_RequestedIncompatibleQosStatus_INITIALIZER;
        DDS_DataReader_get_requested_incompatible_qos_status(r, &q);
        if (q.total_count != incompatible) {
            incompatible = q.total_count;
            say("incompatible %d", int(q.last_policy_id));
        }
        DDS_RequestedIncompatibleQosStatus_finalize(&q);
        DDS_KeyedStringSeq samples = DDS_SEQUENCE_INITIALIZER;
        DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
        // A recovering reader keeps its instances (it reads what is new):
        // the writer's answers bring the instances it knows up to date.
        const auto access = o.recover ? DDS_KeyedStringDataReader_read : DDS_KeyedStringDataReader_take;
        if (access(
                reader, &samples, &infos, DDS_LENGTH_UNLIMITED,
                o.recover ? DDS_SampleStateMask(DDS_NOT_READ_SAMPLE_STATE) : DDS_SampleStateMask(DDS_ANY_SAMPLE_STATE),
                DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE) == DDS_RETCODE_OK) {
            for (DDS_Long i = 0; i < DDS_KeyedStringSeq_get_length(&samples); ++i) {
                const DDS_SampleInfo *info = DDS_SampleInfoSeq_get_reference(&infos, i);
                const DDS_KeyedString *s = DDS_KeyedStringSeq_get_reference(&samples, i);
                if (info->valid_data && o.timestamps) {
                    say("sample %s %s %lld.%09u", s->key, s->value, (long long)info->source_timestamp.sec,
                        unsigned(info->source_timestamp.nanosec));
                } else if (info->valid_data && std::strlen(s->value) > 64) {
                    say("sample %s %s", s->key, describeLarge(s->value).c_str());
                } else if (info->valid_data && !isUnknown(info->topic_query_guid)) {
                    say("sample %s %s query %s", s->key, s->value, hexOf(info->topic_query_guid).c_str());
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

// The bundled monitoring library, its participant on loopback in the
// monitoring domain, publishing every fifth of a second.
bool enableMonitoring(const Options &o) {
    ZUV_Monitoring_initialize();
    ZUV_MonitoringProperty_t property = ZUV_MonitoringProperty_t_DEFAULT;
    property.domain_id = o.monitoringDomain;
    if (!ZUVOsapiHeap_allocateStructure(&property.participant_qos, DDS_DomainParticipantQos)) return false;
    DDS_DomainParticipantQos_initialize(property.participant_qos);
    loopbackQos(o, *property.participant_qos);
    const DDS_Duration_t fast = {0, 200000000};
    property.periodic.polling_period = fast;
    property.event.publication_period = fast;
    property.logging.publication_period = fast;
    const bool enabled =
        ZUV_Monitoring_enable_with_property(DDS_DomainParticipantFactory_get_instance(), &property, nullptr);
    ZUV_MonitoringProperty_t_finalize(&property);
    return enabled;
}

// A writer and a reader of "Watched" matched on the participant, for the
// monitoring library to publish.
int monitored(const Options &o, DDS_DomainParticipant *p) {
    DDS_Topic *topic = DDS_DomainParticipant_create_topic(p, "Watched", DDS_KeyedStringTYPENAME, &DDS_TOPIC_QOS_DEFAULT,
                                                          nullptr, DDS_STATUS_MASK_NONE);
    if (topic == nullptr ||
        DDS_DomainParticipant_create_datawriter(p, topic, &DDS_DATAWRITER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE) ==
            nullptr ||
        DDS_DomainParticipant_create_datareader(p, DDS_Topic_as_topicdescription(topic), &DDS_DATAREADER_QOS_DEFAULT,
                                                nullptr, DDS_STATUS_MASK_NONE) == nullptr) {
        return 3;
    }
    DDS_GUID_t guid = DDS_GUID_INITIALIZER;
    DDS_Entity_get_guid(DDS_DomainParticipant_as_entity(p), &guid);
    say("guid %s", hexOf(guid).c_str());
    say("ready");
    loop(o, [] { return true; });
    return 0;
}

// The distributed logger on the participant: errors and warnings logged
// when asked, until the end.
int logRole(const Options &o, DDS_DomainParticipant *p) {
    ZUV_DL_Options *options = ZUV_DL_Options_createDefault();
    if (options == nullptr || ZUV_DL_Options_setDomainParticipant(options, p) != DDS_RETCODE_OK ||
        ZUV_DL_Options_setApplicationKind(options, "peer") != DDS_RETCODE_OK ||
        ZUV_DL_Options_setEchoToStdout(options, DDS_BOOLEAN_FALSE) != DDS_RETCODE_OK ||
        ZUV_DL_Options_setLogInfrastructureMessages(options, DDS_BOOLEAN_FALSE) != DDS_RETCODE_OK ||
        !ZUV_DL_DistLogger_setOptions(options)) {
        ZUV_DL_Options_delete(options);
        return 4;
    }
    ZUV_DL_Options_delete(options);
    ZUV_DL_DistLogger *logger = ZUV_DL_DistLogger_getInstance();
    if (logger == nullptr) return 4;
    DDS_GUID_t guid = DDS_GUID_INITIALIZER;
    DDS_Entity_get_guid(DDS_DomainParticipant_as_entity(p), &guid);
    auto word = [&guid](int at) {
        return int32_t(uint32_t(guid.value[at]) << 24 | uint32_t(guid.value[at + 1]) << 16 |
                       uint32_t(guid.value[at + 2]) << 8 | uint32_t(guid.value[at + 3]));
    };
    say("identity %d %d", int(word(0)), int(word(4)));
    say("ready");
    int logged = 0;
    loop(o, [&] {
        if (errorAsked || warningAsked) {
            const std::string text = std::string(errorAsked ? "error " : "warning ") + std::to_string(++logged);
            if (errorAsked) {
                ZUV_DL_DistLogger_error(logger, text.c_str());
            } else {
                ZUV_DL_DistLogger_warning(logger, text.c_str());
            }
            errorAsked = warningAsked = false;
            say("logged %d", logged);
        }
        return true;
    });
    (void)ZUV_DL_DistLogger_finalizeInstance();
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    const Options o = parse(argc, argv);
    if (o.drop > 0) ZUVNetio_setReceiveDropShare(o.drop, o.seed);
    prepareUdpCapture(o);
    if (o.role == "monitor" && !enableMonitoring(o)) {
        say("no monitoring");
        return 5;
    }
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
        DDS_GUID_t guid = DDS_GUID_INITIALIZER;
        DDS_Entity_get_guid(DDS_DomainParticipant_as_entity(p), &guid);
        say("guid %s", hexOf(guid).c_str());
        say("ready");
        loop(o, [] { return true; });
    } else if (o.role == "describe") {
        rc = describe(o, p);
    } else if (o.role == "log") {
        rc = logRole(o, p);
    } else if (o.role == "monitor") {
        rc = monitored(o, p);
    } else {
        DDS_Topic *topic = DDS_DomainParticipant_create_topic(p, o.topic.c_str(), DDS_KeyedStringTYPENAME,
                                                              &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        const bool roundTrip = o.role == "ping" || o.role == "echo";
        rc = topic == nullptr      ? 3
             : roundTrip           ? roundTrips(o, p, o.role == "ping")
             : o.role == "publish" ? publish(o, p, topic)
                                   : subscribe(o, p, topic);
    }
    endUdpCapture(p);
    DDS_DomainParticipant_delete_contained_entities(p);
    DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory_get_instance(), p);
    if (o.role == "monitor") ZUV_Monitoring_disable();
    DDS_DomainParticipantFactory_finalize_instance();
    return rc;
}
