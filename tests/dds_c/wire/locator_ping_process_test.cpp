// Locator pings between processes: a participant whose locator
// reachability has a finite lease pings the locators of the participants
// of this vendor in other processes, and the reports on the
// "DDSServiceRequest" topic (service 2, the reporting participant's
// instance) list the locators that answered.  A participant answers
// whether or not it pings itself; a peer killed answers no more and its
// locators leave the report while it is still known.  A ping or an
// answer from a participant not known is refused and never answered.  The
// processes are the wire_peer program, on loopback only.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dds_c/dds_c.h"
#include "dds_c/dds_c_locator_reachability.h"
#include "disc/wire_discovery.h"
#include "domain/domain_participant_impl.h"
#include "eventually.h"
#include "loopback_participant.h"
#include "mig/message_builder.h"
#include "peer_process.h"
#include "qolvcore/pres_participant.h"

namespace {

using ReporterPrefix = std::array<DDS_Octet, 12>;
using Ports = std::set<uint32_t>;

// The peer gets this same number through --domain, since participants in different domains do not
// discover each other.
constexpr int kPingDomain = 83;

// The process id keeps test runs going on at the same time apart. It does not change within a
// process, so the constructor below and the peer's command line get the same text from separate
// calls.
std::string locatorPingTag() { return "qolv-locator-ping-test-" + std::to_string(getpid()); }

// Splits whole milliseconds into seconds and nanoseconds: 1500 becomes 1 s and 500000000 ns, 100
// becomes 0 s and 100000000 ns. ms must not be negative, because the remainder is converted to an
// unsigned type.
DDS_Duration_t pingMilliseconds(int ms) { return DDS_Duration_t{ms / 1000, DDS_UnsignedLong(ms % 1000) * 1000000u}; }

// Pings every 100 ms, a locator unanswered for a second is unreachable,
// and changes are looked for every 100 ms.
void pingEvery100Ms(DDS_DomainParticipantQos *qos) {
    qos->discovery_config.locator_reachability_assert_period = pingMilliseconds(100);
    // Ten assert periods fit in this lease, so one lost ping or answer does not make a live
    // locator unreachable.
    qos->discovery_config.locator_reachability_lease_duration = pingMilliseconds(1000);
    qos->discovery_config.locator_reachability_change_detection_period = pingMilliseconds(100);
}

// Owns one loopback participant for the length of a test. p is null when creation failed, and the
// tests check that before they call the other methods, which use p unchecked.
struct PingParticipant {
    explicit PingParticipant(bool pings) {
        // Static storage keeps the characters behind tag.c_str() alive after the constructor
        // returns.
        static std::string tag;
        tag = locatorPingTag();
        qolvtest::LoopbackOptions options{kPingDomain, tag.c_str()};
        options.tagSharedWithPeers = true;
        // Without this hook the participant keeps the helper's own QoS, which gives the test a
        // participant that answers pings but sends none.
        if (pings) options.adjust = pingEvery100Ms;
        p = qolvtest::loopbackParticipant(options);
    }
    // Contained entities go first, because DDS refuses to delete a participant that still holds
    // some.
    ~PingParticipant() {
        if (p == nullptr) return;
        DDS_DomainParticipant_delete_contained_entities(p);
        DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory_get_instance(), p);
    }
    // A copy would delete the same participant a second time.
    PingParticipant(const PingParticipant &) = delete;
    PingParticipant &operator=(const PingParticipant &) = delete;

    // The first 12 of the 16 GUID octets name the participant and the last 4 the entity within it.
    // The result has the form of the keys in ReachabilityReports, so it can be passed straight to
    // of().
    ReporterPrefix prefix() const {
        DDS_GUID_t guid = DDS_GUID_INITIALIZER;
        DDS_Entity_get_guid(DDS_DomainParticipant_as_entity(p), &guid);
        ReporterPrefix out{};
        std::memcpy(out.data(), guid.value, out.size());
        return out;
    }
    // Takes the first metatraffic and the first default unicast locator, the two that the peer is
    // expected to reach.
    Ports ports() const {
        return {p->presentation.metatraffic_unicast_locators.locator[0].port,
                p->presentation.default_unicast_locators.locator[0].port};
    }
    int discoveredParticipants() const {
        DDS_InstanceHandleSeq handles = DDS_SEQUENCE_INITIALIZER;
        DDS_DomainParticipant_get_discovered_participants(p, &handles);
        // The length is read before the sequence is finalized, which empties it.
        const int n = DDS_InstanceHandleSeq_get_length(&handles);
        DDS_InstanceHandleSeq_finalize(&handles);
        return n;
    }
    DDS_DomainParticipant *p;
};

// The latest report of each reporting participant (by GUID prefix) that
// a participant's "DDSServiceRequest" reader shows: the ports it lists.
class ReachabilityReports {
public:
    // The reader belongs to the participant's built-in subscriber and is only borrowed, so nothing
    // here deletes it and p must stay alive while reports are asked for.
    explicit ReachabilityReports(DDS_DomainParticipant *p)
        : reader_(DDS_ServiceRequestDataReader_narrow(DDS_Subscriber_lookup_datareader(
              DDS_DomainParticipant_get_builtin_subscriber(p), "DDSServiceRequest"))) {}
    // Must be checked before of(), since take() uses the reader without looking for null.
    bool ready() const { return reader_ != nullptr; }

    // What the participant of the prefix reported last (nothing before its
    // first report).
    std::optional<Ports> of(const ReporterPrefix &reporter) {
        // Drains the reader first, so the answer rests on the newest report. An empty optional
        // means no report yet, while an empty set means a report that lists no locator.
        take();
        auto it = latest_.find(reporter);
        if (it == latest_.end()) return std::nullopt;
        return it->second;
    }

private:
    // Taking removes the samples from the reader, so latest_ is the only memory of them. One call
    // stores the reports of every reporter found, also of those the caller did not ask about.
    void take() {
        DDS_ServiceRequestSeq data = DDS_SEQUENCE_INITIALIZER;
        DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
        // Having no new samples is also a code other than OK. The earlier reports then stay as
        // they are and there is no loan to return.
        if (DDS_ServiceRequestDataReader_take(reader_, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                              DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE) != DDS_RETCODE_OK) {
            return;
        }
        for (DDS_Long i = 0; i < DDS_ServiceRequestSeq_get_length(&data); ++i) {
            const DDS_ServiceRequest &request = *DDS_ServiceRequestSeq_get_reference(&data, i);
            // A sample without valid data tells only of a change of instance state, so its fields
            // are not read. Requests of other services share this topic and are passed over.
            if (!DDS_SampleInfoSeq_get_reference(&infos, i)->valid_data ||
                request.service_id != DDS_LOCATOR_REACHABILITY_SERVICE_REQUEST_ID) {
                continue;
            }
            ReporterPrefix reporter{};
            std::memcpy(reporter.data(), request.instance_id.value, reporter.size());
            // Replaces the reporter's earlier set instead of adding to it, which is how a locator
            // that stopped answering disappears. Of several reports in one batch the last one
            // stays.
            latest_[reporter] = portsIn(request);
        }
        DDS_ServiceRequestDataReader_return_loan(reader_, &data, &infos);
    }
    // Decodes the request body into a local report and copies the ports out before the report is
    // finalized, so the result does not depend on the loaned sample.
    static Ports portsIn(const DDS_ServiceRequest &request) {
        DDS_LocatorReachabilityData report;
        DDS_LocatorReachabilityData_initialize(&report);
        Ports out;
        EXPECT_TRUE(DDS_LocatorReachabilityHelper_locator_reachability_from_octet_seq(&report, &request.request_body));
        for (DDS_Long i = 0; i < DDS_LocatorReachabilityLocator_tSeq_get_length(&report.locator_list); ++i) {
            const DDS_LocatorReachabilityLocator_t &l =
                *DDS_LocatorReachabilityLocator_tSeq_get_reference(&report.locator_list, i);
            EXPECT_EQ(l.kind, DDS_LOCATOR_KIND_UDPv4);
            EXPECT_EQ(l.address[12], 127);
            out.insert(l.port);
        }
        DDS_LocatorReachabilityData_finalize(&report);
        return out;
    }

    DDS_ServiceRequestDataReader *reader_;
    std::map<ReporterPrefix, Ports> latest_;
};

// std::includes needs sorted ranges, which std::set provides. Further ports in the report do no
// harm: {5, 6, 9} lists all of {5, 6}.
bool listsAll(const std::optional<Ports> &report, const Ports &ports) {
    return report.has_value() && std::includes(report->begin(), report->end(), ports.begin(), ports.end());
}

// Not the opposite of listsAll: for the ports {5, 6} a report {5} fails both. A missing report is
// false here too, so silence cannot pass for locators having left.
bool listsNone(const std::optional<Ports> &report, const Ports &ports) {
    if (!report.has_value()) return false;
    return std::none_of(ports.begin(), ports.end(), [&](uint32_t p) { return report->count(p) != 0; });
}

// "ports METATRAFFIC USER ..." of the index role: its unicast ports.
Ports peerUnicastPorts(const std::string &line) {
    std::istringstream in(line.substr(std::strlen("ports ")));
    uint32_t metatraffic = 0;
    uint32_t user = 0;
    in >> metatraffic >> user;
    return {metatraffic, user};
}

// Runs one pinging and one quiet participant here against a pinging peer, checks the reports in
// both directions, then kills the peer and waits for its locators to go.
TEST(LocatorPingsBetweenProcesses, AnsweringLocatorsAreReportedAndAKilledPeersLocatorsLeaveTheReport) {
    PingParticipant pinger(true);
    PingParticipant quiet(false);  // answers without pinging
    ASSERT_TRUE(pinger.p != nullptr && quiet.p != nullptr);
    ReachabilityReports reports(pinger.p);
    ASSERT_TRUE(reports.ready());
    // The lease of 30 has to outlast the wait after the kill, or the peer would be forgotten as a
    // participant before the last check.
    qolvtest::PeerProcess peer(QOLVTEST_WIRE_PEER, {"index", "--domain", std::to_string(kPingDomain), "--tag",
                                                    locatorPingTag(), "--lease", "30", "--reachability"});
    const std::optional<std::string> portsLine = peer.waitFor("ports ");
    ASSERT_TRUE(portsLine.has_value());
    const Ports peerLocators = peerUnicastPorts(*portsLine);
    const std::optional<std::string> guidLine = peer.waitFor("guid ");
    ASSERT_TRUE(guidLine.has_value());
    ReporterPrefix peerPrefix{};
    for (size_t i = 0; i < peerPrefix.size(); ++i) {
        // Two hex digits make one octet, after the five characters of "guid ": octet 0 is read at
        // position 5, octet 1 at 7 and octet 11 at 27.
        peerPrefix[i] = DDS_Octet(std::stoul(guidLine->substr(5 + 2 * i, 2), nullptr, 16));
    }

    EXPECT_TRUE(qolvtest::eventually([&] { return listsAll(reports.of(pinger.prefix()), peerLocators); },
                                     std::chrono::seconds(20)))
        << "the peer's metatraffic and user locators answer this process's pings";
    Ports here = pinger.ports();
    const Ports quietPorts = quiet.ports();
    // Adding the quiet participant's ports makes the next check prove that a participant answers
    // without pinging.
    here.insert(quietPorts.begin(), quietPorts.end());
    // The peer's report arrives through the pinger's own reader, where it is kept under the peer's
    // prefix.
    EXPECT_TRUE(qolvtest::eventually([&] { return listsAll(reports.of(peerPrefix), here); }, std::chrono::seconds(20)))
        << "the peer's report crosses over: both participants of this process answered its pings";

    // Counted before the kill, so that an equal count afterwards shows that only the locators were
    // dropped and not the participant.
    const int known = pinger.discoveredParticipants();
    // The peer gets no chance to announce that it leaves, so only the missing answers can tell.
    peer.kill9();
    EXPECT_TRUE(qolvtest::eventually([&] { return listsNone(reports.of(pinger.prefix()), peerLocators); },
                                     std::chrono::seconds(20)))
        << "a peer that answers no more is unreachable";
    EXPECT_EQ(pinger.discoveredParticipants(), known) << "while its lease still runs";
}

// Sends from a plain UDP socket that belongs to no participant. If the socket cannot be opened,
// sendto returns -1 and the expectation fails.
void sendPingDatagram(uint32_t port, const zuv::mig::MessageBuilder &message) {
    const std::vector<uint8_t> datagram = message.flatten();
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr *>(&a), sizeof a),
              ssize_t(datagram.size()));
    close(fd);
}

// Forges three messages from an unknown sender and reads the discovery counters of the pinged
// participant to see what became of them.
TEST(LocatorPingsBetweenProcesses, PingsAndAnswersOfParticipantsNotKnownAreRefusedAndNeverAnswered) {
    PingParticipant pinged(true);
    ASSERT_TRUE(pinged.p != nullptr);
    PRESGuid guid{};
    PRESParticipant_getGuid(pinged.p->presentation.core, &guid);
    // The discovery object is looked up by the participant's GUID; its counters show refusals that
    // leave no trace on the network.
    const std::shared_ptr<zuv::disc::WireDiscovery> wire = zuv::disc::wireOf(guid);
    ASSERT_NE(wire, nullptr);
    const PRESLocator target = pinged.p->presentation.metatraffic_unicast_locators.locator[0];
    // A made-up prefix that no participant of the test has, so discovery never learned of it.
    const zuv::mig::GuidPrefix stranger{0xee, 0xee, 0xee, 0xee, 1, 2, 3, 4, 5, 6, 7, 8};
    const auto message = [&](bool named, bool answer) {
        zuv::mig::MessageBuilder m(stranger, 1500);
        // The destination goes in front of the ping because in RTPS it applies to the submessages
        // that follow it.
        if (named) {
            EXPECT_TRUE(m.infoDst(zuv::mig::prefixOf(guid)));
        }
        EXPECT_TRUE(m.locatorPing(answer, 1, target));
        return m;
    };
    // In order on one socket: the ping that names nobody is dropped before
    // the two that follow are looked at.
    sendPingDatagram(target.port, message(false, false));
    sendPingDatagram(target.port, message(true, false));
    sendPingDatagram(target.port, message(true, true));
    EXPECT_TRUE(qolvtest::eventually([&] { return wire->refusedLocatorPings() == 2; }));
    EXPECT_EQ(wire->refusedLocatorPings(), 2u) << "a ping that names no participant is not even looked at";
    // Read only after both refusals were counted, when the messages have been dealt with; an
    // earlier zero would prove nothing.
    EXPECT_EQ(wire->answeredLocatorPings(), 0u);
}

}  // namespace
