// The services participants ask each other for, between processes: the
// service-request channel (kept out of every discovery view), topic
// queries answered to the asking reader alone (a second reader of the
// same topic never gets an answer, a continuous query takes later writes,
// a deleted query takes no more) and instance states recovered by a
// reader matched again, with and without lost datagrams; and a directed
// sample crafted for one reader, which another reader of its process
// never delivers, or for no reader at all, which is dropped and counted.
// The processes are the wire_peer program, on loopback only.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dds_c/dds_c.h"
#include "domain/domain_participant_impl.h"
#include "eventually.h"
#include "match_counts.h"
#include "loopback_participant.h"
#include "mig/message_builder.h"
#include "mig/parameter_list.h"
#include "peer_process.h"
#include "rtps/session.h"

namespace {

class ServicePeer : public qolvtest::PeerProcess {
public:
    explicit ServicePeer(std::vector<std::string> args) : PeerProcess(QOLVTEST_WIRE_PEER, std::move(args)) {}
};

// A run without loss on one domain, then one where each process drops a
// tenth of the datagrams it receives (seeded) on the next domain.
struct LossCase {
    const char *name;
    int domain;
    std::vector<std::string> writerLoss;
    std::vector<std::string> readerLoss;
};

std::vector<LossCase> lossCases(int firstDomain, int writerSeed, int readerSeed) {
    const auto drop = [](int seed) {
        return std::vector<std::string>{"--drop", "0.1", "--seed", std::to_string(seed)};
    };
    return {{"no loss", firstDomain, {}, {}},
            {"10 % of datagrams lost", firstDomain + 1, drop(writerSeed), drop(readerSeed)}};
}

std::string servicesTag() { return "qolv-services-test-" + std::to_string(getpid()); }

std::vector<std::string> withExtra(std::vector<std::string> args, const std::vector<std::string> &extra) {
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// Keeps "v1".."v5" (then five more at each "go") and answers topic queries.
std::vector<std::string> answeringWriter(int domain, const std::vector<std::string> &extra) {
    return withExtra({"publish",
                      "--domain",
                      std::to_string(domain),
                      "--tag",
                      servicesTag(),
                      "--topic",
                      "QuerySquare",
                      "--reliable",
                      "--durable",
                      "--keep-all",
                      "64",
                      "--count",
                      "5",
                      "--dispatch",
                      "--wait-matched",
                      "0",
                      "--wait-go",
                      "--rounds",
                      "3",
                      "--show-requests"},
                     extra);
}

// A volatile reader that asks for "value > 'v2'" once matched, a continuous
// query of every value when told, and a second reader of the topic.
std::vector<std::string> askingReader(int domain, const std::vector<std::string> &extra) {
    return withExtra({"subscribe", "--domain", std::to_string(domain), "--tag", servicesTag(), "--topic", "QuerySquare",
                      "--reliable", "--keep-all", "64", "--query", "value > 'v2'", "--continuous", "value <> 'none'",
                      "--second-reader"},
                     extra);
}

// The next n lines of the prefix, the prefix cut off.
std::vector<std::string> nextLines(ServicePeer &peer, const std::string &prefix, size_t n) {
    std::vector<std::string> out;
    while (out.size() < n) {
        const std::optional<std::string> line = peer.waitFor(prefix);
        if (!line) break;
        out.push_back(line->substr(prefix.size()));
    }
    return out;
}

// "k1 vFIRST query GUID" .. "k1 vLAST query GUID" (no query: without it).
std::vector<std::string> answered(int first, int last, const std::string &guid) {
    std::vector<std::string> out;
    for (int i = first; i <= last; ++i) {
        out.push_back("k1 v" + std::to_string(i) + (guid.empty() ? "" : " query " + guid));
    }
    return out;
}

// The peer's built-in publication and subscription readers show the other
// process's endpoints of the topic (asked again until they do) and none of
// the service-request channel.
void expectNoChannelListed(ServicePeer &peer) {
    std::optional<std::string> listed;
    for (int i = 0; i < 100 && (!listed || listed->find("QuerySquare") == std::string::npos); ++i) {
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        peer.tell("l");
        listed = peer.waitFor("listed");
        ASSERT_TRUE(listed.has_value());
    }
    EXPECT_NE(listed->find("QuerySquare"), std::string::npos) << *listed;
    EXPECT_EQ(listed->find("ServiceRequest"), std::string::npos) << *listed;
}

// A snapshot query of "value > 'v2'" over v1..v5, then a continuous
// query, later writes, and the queries' deletion; the second reader of the
// asking process takes the plain writes alone.
void expectAnswersReachTheAskingReaderAlone(const LossCase &c) {
    SCOPED_TRACE(c.name);
    ServicePeer writer(answeringWriter(c.domain, c.writerLoss));
    ASSERT_TRUE(writer.waitFor("ready"));
    writer.tell("go");
    ASSERT_TRUE(writer.waitFor("wrote 5"));
    // Its samples were written before the reader came: the reader gets
    // them only as answers.
    ServicePeer reader(askingReader(c.domain, c.readerLoss));
    const std::optional<std::string> query = reader.waitFor("query ");
    ASSERT_TRUE(query.has_value());
    const std::string snapshotGuid = query->substr(6);
    EXPECT_TRUE(writer.waitFor("request 1")) << "the request shows on the writer's DDSServiceRequest reader";
    EXPECT_EQ(nextLines(reader, "sample ", 3), answered(3, 5, snapshotGuid));

    reader.tell("q");
    const std::optional<std::string> continuous = reader.waitFor("continuous ");
    ASSERT_TRUE(continuous.has_value());
    const std::string continuousGuid = continuous->substr(11);
    EXPECT_EQ(nextLines(reader, "sample ", 5), answered(1, 5, continuousGuid));
    // The second reader takes the later writes: its announcement, lost
    // perhaps and repaired, has reached the writer first.
    ASSERT_TRUE(writer.waitFor("matched 2")) << "the writer matches the asking process's second reader";
    writer.tell("go");
    EXPECT_EQ(nextLines(reader, "sample ", 5), answered(6, 10, continuousGuid)) << "later writes, as answers";

    reader.tell("x");
    ASSERT_TRUE(reader.waitFor("queries deleted"));
    EXPECT_EQ(nextLines(writer, "withdrawn ", 2), (std::vector<std::string>{"1", "1"}));
    writer.tell("go");
    EXPECT_EQ(nextLines(reader, "sample ", 5), answered(11, 15, "")) << "no answer once deleted";
    ASSERT_TRUE(writer.waitFor("wrote 15"));

    // The second reader took the writes alone, never an answer.
    EXPECT_EQ(nextLines(reader, "second ", 10), answered(6, 15, ""));
    expectNoChannelListed(writer);
    expectNoChannelListed(reader);
    EXPECT_FALSE(reader.waitFor("second ", std::chrono::milliseconds(200))) << "nothing more for the second";
}

TEST(TopicQueriesBetweenProcesses, AnswersReachTheAskingReaderAloneUntilItsQueriesAreDeleted) {
    expectAnswersReachTheAskingReaderAlone(lossCases(71, 5, 7)[0]);
}

TEST(TopicQueriesBetweenProcesses, AnswersReachTheAskingReaderAloneWhenATenthOfTheDatagramsIsLost) {
    expectAnswersReachTheAskingReaderAlone(lossCases(71, 5, 7)[1]);
}

// ---- Instance states recovered ---------------------------------------------------------------

// The writer's "matched" lines are told in order: waits for the next to be
// the count.
bool nextMatched(ServicePeer &peer, int count) {
    const std::optional<std::string> line = peer.waitFor("matched ");
    return line.has_value() && *line == "matched " + std::to_string(count);
}

TEST(InstanceStatesBetweenProcesses, AReaderMatchedAgainLearnsOfTheDisposeItMissedMeanwhile) {
    for (const LossCase &c : lossCases(74, 11, 13)) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> common = {"--domain", std::to_string(c.domain), "--tag",      servicesTag(),
                                                 "--topic",  "RecoverSquare",          "--reliable", "--recover"};
        ServicePeer writer(withExtra(withExtra({"publish", "--count", "1"}, common), c.writerLoss));
        ASSERT_TRUE(writer.waitFor("ready"));
        ASSERT_TRUE(nextMatched(writer, 0));
        ServicePeer reader(withExtra(withExtra({"subscribe"}, common), c.readerLoss));
        ASSERT_TRUE(reader.waitFor("sample k1 v1"));
        ASSERT_TRUE(nextMatched(writer, 1));

        // Volatile: nothing the writer does while they are apart reaches
        // the reader but by the writer's answer once they match again.
        reader.tell("m");
        ASSERT_TRUE(reader.waitFor("partition away"));
        ASSERT_TRUE(nextMatched(writer, 0));
        writer.tell("d");
        ASSERT_TRUE(writer.waitFor("disposed k1"));
        reader.tell("m");
        ASSERT_TRUE(reader.waitFor("partition back"));
        ASSERT_TRUE(nextMatched(writer, 1));
        EXPECT_TRUE(reader.waitFor("state k1 disposed"));
    }
}

// ---- A directed sample crafted on loopback --------------------------------------------------

DDS_GUID_t guidOfReader(DDS_DataReader *reader) {
    DDS_GUID_t guid = DDS_GUID_UNKNOWN;
    DDS_Entity_get_guid(DDS_DataReader_as_entity(reader), &guid);
    return guid;
}

PRESGuid presGuidOf(const DDS_GUID_t &g) {
    auto word = [&g](int w) {
        return uint32_t(g.value[4 * w]) << 24 | uint32_t(g.value[4 * w + 1]) << 16 | uint32_t(g.value[4 * w + 2]) << 8 |
               uint32_t(g.value[4 * w + 3]);
    };
    return PRESGuid{word(0), word(1), word(2), word(3)};
}

// A keyed string sample { key, value } as CDR_LE with its encapsulation.
std::vector<uint8_t> keyedStringPayload(const std::string &key, const std::string &value) {
    std::vector<uint8_t> out = {0x00, 0x01, 0x00, 0x00};
    auto text = [&out](const std::string &t) {
        while ((out.size() - 4) % 4 != 0) out.push_back(0);
        const uint32_t length = uint32_t(t.size() + 1);
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(length >> (8 * i)));
        out.insert(out.end(), t.begin(), t.end());
        out.push_back(0);
    };
    text(key);
    text(value);
    return out;
}

// One DATA of the writer, for the named reader alone (readerId unknown:
// every reader of the participant that the writer is routed to sees it).
std::vector<uint8_t> directedDatagram(const PRESGuid &writer, int64_t sn, const PRESGuid &namedReader,
                                      const std::vector<uint8_t> &payload) {
    std::vector<uint8_t> directed;
    zuv::mig::ParameterListWriter w(&directed);
    w.guid(zuv::mig::kPidDirectedWrite, namedReader);
    zuv::mig::MessageBuilder message(zuv::mig::prefixOf(writer), 65000);
    zuv::mig::DataOut d;
    d.writerId = writer.objectId;
    d.sequenceNumber = sn;
    d.payload = payload.data();
    d.payloadSize = uint32_t(payload.size());
    d.extraQos = directed.data();
    d.extraQosSize = uint16_t(directed.size());
    EXPECT_TRUE(message.data(d));
    return message.flatten();
}

void sendToLoopback(uint16_t port, const std::vector<uint8_t> &datagram) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr *>(&a), sizeof a),
              ssize_t(datagram.size()));
    close(fd);
}

std::vector<std::string> takeValues(DDS_DataReader *reader) {
    std::vector<std::string> values;
    DDS_KeyedStringDataReader *typed = DDS_KeyedStringDataReader_narrow(reader);
    DDS_KeyedStringSeq data = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    if (DDS_KeyedStringDataReader_take(typed, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                       DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE) == DDS_RETCODE_OK) {
        for (DDS_Long i = 0; i < DDS_KeyedStringSeq_get_length(&data); ++i) {
            if (DDS_SampleInfoSeq_get_reference(&infos, i)->valid_data) {
                values.emplace_back(DDS_KeyedStringSeq_get_reference(&data, i)->value);
            }
        }
        DDS_KeyedStringDataReader_return_loan(typed, &data, &infos);
    }
    return values;
}

class DirectedSamples : public ::testing::Test {
protected:
    void TearDown() override {
        if (participant != nullptr) {
            EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(participant), DDS_RETCODE_OK);
            EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory_get_instance(),
                                                                      participant),
                      DDS_RETCODE_OK);
        }
    }
    DDS_DomainParticipant *participant = nullptr;
};

TEST_F(DirectedSamples, AReaderNeverDeliversASampleDirectedToAnotherAndOneForNoReaderIsDroppedAndCounted) {
    constexpr int kDomain = 73;
    const std::string tag = servicesTag();
    ServicePeer writer({"publish", "--domain", std::to_string(kDomain), "--tag", tag, "--topic", "CraftSquare",
                        "--count", "1", "--wait-matched", "2", "--wait-go"});
    ASSERT_TRUE(writer.waitFor("ready"));
    qolvtest::LoopbackOptions options;
    options.domain = kDomain;
    options.domainTag = tag.c_str();
    options.tagSharedWithPeers = true;
    participant = qolvtest::loopbackParticipant(options);
    ASSERT_NE(participant, nullptr);
    DDS_Topic *topic = DDS_DomainParticipant_create_topic(participant, "CraftSquare", DDS_KeyedStringTYPENAME,
                                                          &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    DDS_Subscriber *subscriber = DDS_DomainParticipant_create_subscriber(participant, &DDS_SUBSCRIBER_QOS_DEFAULT,
                                                                         nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(topic, nullptr);
    ASSERT_NE(subscriber, nullptr);
    DDS_DataReader *readers[2] = {};
    for (DDS_DataReader *&r : readers) {
        r = DDS_Subscriber_create_datareader(subscriber, DDS_Topic_as_topicdescription(topic),
                                             &DDS_DATAREADER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(r, nullptr);
    }
    // The sample goes best effort: written once both readers know the writer.
    ASSERT_TRUE(qolvtest::eventually(
        [&] { return qolvtest::matchedWriters(readers[0]) == 1 && qolvtest::matchedWriters(readers[1]) == 1; },
        std::chrono::duration_cast<std::chrono::milliseconds>(qolvtest::PeerProcess::kPatience)));
    writer.tell("go");
    ASSERT_TRUE(writer.waitFor("wrote 1"));
    // Both readers take the writer's sample: the writer is routed to both.
    for (DDS_DataReader *r : readers) {
        std::vector<std::string> taken;
        ASSERT_TRUE(qolvtest::eventually(
            [&] {
                for (std::string &v : takeValues(r)) taken.push_back(v);
                return !taken.empty();
            },
            std::chrono::duration_cast<std::chrono::milliseconds>(qolvtest::PeerProcess::kPatience)));
        EXPECT_EQ(taken, std::vector<std::string>{"v1"});
    }
    DDS_InstanceHandleSeq publications = DDS_SEQUENCE_INITIALIZER;
    ASSERT_EQ(DDS_DataReader_get_matched_publications(readers[0], &publications), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_InstanceHandleSeq_get_length(&publications), 1);
    DDS_GUID_t writerGuid = DDS_GUID_UNKNOWN;
    DDS_GUID_from_instance_handle(&writerGuid, DDS_InstanceHandleSeq_get_reference(&publications, 0));
    DDS_InstanceHandleSeq_finalize(&publications);
    const PRESLocatorQosPolicy &unicast = participant->presentation.default_unicast_locators;
    ASSERT_GT(unicast.count, 0);
    const uint16_t port = uint16_t(unicast.locator[0].port);

    const PRESGuid first = presGuidOf(guidOfReader(readers[0]));
    sendToLoopback(port, directedDatagram(presGuidOf(writerGuid), 1000, first, keyedStringPayload("k9", "crafted")));
    std::vector<std::string> taken;
    ASSERT_TRUE(qolvtest::eventually(
        [&] {
            for (std::string &v : takeValues(readers[0])) taken.push_back(v);
            return !taken.empty();
        },
        std::chrono::milliseconds(5000)));
    EXPECT_EQ(taken, std::vector<std::string>{"crafted"}) << "the reader it names delivers it";

    const uint64_t droppedBefore = zuv::rtps::droppedDirectedSamples();
    PRESGuid nobody = first;
    nobody.objectId = 0x00fffe07u;
    sendToLoopback(port, directedDatagram(presGuidOf(writerGuid), 1001, nobody, keyedStringPayload("k9", "lost")));
    ASSERT_TRUE(qolvtest::eventually([&] { return zuv::rtps::droppedDirectedSamples() > droppedBefore; },
                                     std::chrono::milliseconds(5000)));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(takeValues(readers[0]).empty()) << "a sample for no reader of the participant is dropped";
    EXPECT_TRUE(takeValues(readers[1]).empty()) << "the other reader delivers neither";
}

}  // namespace
