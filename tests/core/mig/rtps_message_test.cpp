// RTPS messages: the bytes the builder writes for known examples, what the
// parser reads back, and the datagrams it drops and counts.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "mig/message_builder.h"
#include "mig/message_parser.h"
#include "mig/parameter_list.h"

namespace {

using namespace zuv::mig;

// Twelve different octets, so that a shifted or reversed copy shows.
const GuidPrefix kPrefix{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

std::vector<uint8_t> bytes(std::initializer_list<int> list) {
    std::vector<uint8_t> out;
    for (int b : list) out.push_back(uint8_t(b));
    return out;
}

// The 20 octets a message starts with: the protocol's name, the version from octet 4, the vendor
// at 6 and 7, then the prefix. They are spelled out, not taken from the builder, so that they can
// check it.
std::vector<uint8_t> header() {
    return bytes({0x52, 0x54, 0x50, 0x53, 0x02, 0x03, 0x00, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
}

std::vector<uint8_t> submessagesOf(const MessageBuilder &m) {
    std::vector<uint8_t> all = m.flatten();
    return std::vector<uint8_t>(all.begin() + kHeaderSize, all.end());
}

// What the parser handed on, in order.
struct Recorder : MessageHandler {
    // Every callback adds one entry here and one to contexts, so contexts[i] belongs to events[i].
    // The other lists grow with their own kind alone and have their own indices.
    std::vector<std::string> events;
    std::vector<DataIn> data;
    // Copied during the callback, so that the checks do not depend on the pointer in DataIn
    // afterwards.
    std::vector<std::vector<uint8_t>> payloads;
    std::vector<HeartbeatIn> heartbeats;
    std::vector<AckNackIn> ackNacks;
    std::vector<GapIn> gaps;
    std::vector<DataFragIn> fragments;
    std::vector<std::vector<uint8_t>> fragmentOctets;
    std::vector<HeartbeatFragIn> heartbeatFrags;
    std::vector<NackFragIn> nackFrags;
    std::vector<LocatorPingIn> pings;
    std::vector<ReceiveContext> contexts;
    std::vector<std::vector<uint8_t>> secured;
    void onSecureSubmessage(const ReceiveContext &c, const uint8_t *octets, size_t length) override {
        events.push_back("secure");
        secured.emplace_back(octets, octets + length);
        contexts.push_back(c);
    }
    void onData(const ReceiveContext &c, const DataIn &d) override {
        events.push_back("data");
        data.push_back(d);
        // A DATA without a payload gives an empty entry, so payloads and data keep the same
        // indices.
        payloads.emplace_back(d.payload, d.payload + (d.payload != nullptr ? d.payloadSize : 0));
        contexts.push_back(c);
    }
    void onHeartbeat(const ReceiveContext &c, const HeartbeatIn &h) override {
        events.push_back("heartbeat");
        heartbeats.push_back(h);
        contexts.push_back(c);
    }
    void onAckNack(const ReceiveContext &c, const AckNackIn &a) override {
        events.push_back("acknack");
        ackNacks.push_back(a);
        contexts.push_back(c);
    }
    void onGap(const ReceiveContext &c, const GapIn &g) override {
        events.push_back("gap");
        gaps.push_back(g);
        contexts.push_back(c);
    }
    void onDataFrag(const ReceiveContext &c, const DataFragIn &d) override {
        events.push_back("data_frag");
        fragments.push_back(d);
        fragmentOctets.emplace_back(d.fragments, d.fragments + d.fragmentsSize);
        contexts.push_back(c);
    }
    void onHeartbeatFrag(const ReceiveContext &c, const HeartbeatFragIn &h) override {
        events.push_back("heartbeat_frag");
        heartbeatFrags.push_back(h);
        contexts.push_back(c);
    }
    void onNackFrag(const ReceiveContext &c, const NackFragIn &n) override {
        events.push_back("nack_frag");
        nackFrags.push_back(n);
        contexts.push_back(c);
    }
    void onLocatorPing(const ReceiveContext &c, const LocatorPingIn &p) override {
        events.push_back(p.answer ? "ping_answer" : "ping");
        pings.push_back(p);
        contexts.push_back(c);
    }
};

// The keyed-string sample { key "k1", value "hello" } in CDR_LE: the
// builder adds the two padding octets and tells them in the options.
const std::vector<uint8_t> kKeyedSample = bytes({0x00, 0x01, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x6b, 0x31, 0x00,
                                                 0x00, 0x06, 0x00, 0x00, 0x00, 0x68, 0x65, 0x6c, 0x6c, 0x6f, 0x00});
const uint8_t kKeyHashOfK1[16] = {0xc0, 0x25, 0x50, 0xa4, 0xfd, 0x54, 0x5f, 0xcf,
                                  0x7e, 0x9e, 0x94, 0xe0, 0xe1, 0x9c, 0x6c, 0xcb};

TEST(RtpsMessage, KeyedDataIsWrittenByteForByte) {
    // 65507 octets is the most a UDP datagram carries over IPv4: 65535 less 20 for the IP header
    // and 8 for UDP's.
    MessageBuilder m(kPrefix, 65507);
    ASSERT_TRUE(m.infoTs(ZUVNtpTime{1700000000, 0x80000000u}));
    DataOut d;
    d.writerId = 0x00000102;
    d.sequenceNumber = 1;
    d.payload = kKeyedSample.data();
    d.payloadSize = uint32_t(kKeyedSample.size());
    d.hasKeyHash = true;
    std::memcpy(d.keyHash, kKeyHashOfK1, 16);
    ASSERT_TRUE(m.data(d));
    std::vector<uint8_t> expected = header();
    // 1700000000 is 0x6553f100, sent low octet first. The 22 octets of the sample are padded to 24
    // and their fourth octet becomes 2 to tell it, so the DATA counts 20 fixed octets + 24 of
    // inline QoS + 24 = 68, or 0x44.
    const std::vector<uint8_t> rest =
        bytes({0x09, 0x01, 0x08, 0x00, 0x00, 0xf1, 0x53, 0x65, 0x00, 0x00, 0x00, 0x80, 0x15, 0x07, 0x44, 0x00, 0x00,
               0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00,
               0x00, 0x00, 0x70, 0x00, 0x10, 0x00, 0xc0, 0x25, 0x50, 0xa4, 0xfd, 0x54, 0x5f, 0xcf, 0x7e, 0x9e, 0x94,
               0xe0, 0xe1, 0x9c, 0x6c, 0xcb, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x03, 0x00, 0x00, 0x00,
               0x6b, 0x31, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x68, 0x65, 0x6c, 0x6c, 0x6f, 0x00, 0x00, 0x00});
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(m.flatten(), expected);
    // 20 of header, 12 of INFO_TS and 4 + 68 of DATA.
    EXPECT_EQ(m.size(), 104u);
    // One buffer points into the sample, so a payload has to stay alive and unchanged until its
    // message is flattened or sent.
    EXPECT_GE(m.bufferCount(), 2u) << "the payload is sent from the sample, not copied";
}

TEST(RtpsMessage, ReliabilitySubmessagesAreWrittenByteForByte) {
    MessageBuilder hb(kPrefix, 1500);
    // The sequence numbers go as two 32-bit halves, the high one first, each of them
    // little-endian.
    ASSERT_TRUE(hb.heartbeat(0, 0x102, 1, 5, 9, false, false));
    EXPECT_EQ(submessagesOf(hb), bytes({0x07, 0x01, 0x1c, 0x00, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0,
                                        1,    0,    0,    0,    0, 0, 0, 0, 5, 0, 0, 0, 9, 0, 0, 0}));

    MessageBuilder ack(kPrefix, 1500);
    SequenceNumberSet missing;
    missing.base = 2;
    // set takes offsets from the base, so 2 and 4 are missing. In the bitmap offset 0 is the
    // highest bit of the word: offsets 0 and 2 give 0xa0000000, whose last octet on the wire is
    // a0.
    missing.set(0);
    missing.set(2);
    // Widens the set past its last bit: 3 bits would hold offsets 0 to 2, and the fourth says that
    // 5 is not missing.
    missing.numBits = 4;
    ASSERT_TRUE(ack.ackNack(0x107, 0x202, missing, 7, true));
    EXPECT_EQ(submessagesOf(ack), bytes({0x06, 0x03, 0x1c, 0x00, 0, 0, 1, 7, 0, 0, 2, 2,    0, 0, 0, 0,
                                         2,    0,    0,    0,    4, 0, 0, 0, 0, 0, 0, 0xa0, 7, 0, 0, 0}));

    MessageBuilder gap(kPrefix, 1500);
    SequenceNumberSet list;
    list.base = 4;
    // The gap covers 3, the numbers from its start up to the list's base, and then 5 and 6 from
    // the list. Number 4 is not part of it. Offsets 1 and 2 are the bits 0x60000000.
    list.set(1);
    list.set(2);
    list.numBits = 3;
    ASSERT_TRUE(gap.gap(0, 0x102, 3, list));
    EXPECT_EQ(submessagesOf(gap), bytes({0x08, 0x01, 0x20, 0x00, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0, 3, 0,
                                         0,    0,    0,    0,    0, 0, 4, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0x60}));
}

TEST(RtpsMessage, WhatIsBuiltParsesBackWithItsReceiverState) {
    MessageBuilder m(kPrefix, 65507);
    const GuidPrefix to{9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    ASSERT_TRUE(m.infoDst(to));
    ASSERT_TRUE(m.infoTs(ZUVNtpTime{12, 34}));
    DataOut dispose;
    dispose.readerId = 0x107;
    dispose.writerId = 0x102;
    // Above 2^32, so that both halves of the number have to survive the trip.
    dispose.sequenceNumber = (int64_t(1) << 32) + 5;
    const std::vector<uint8_t> key = bytes({0x00, 0x01, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x6b, 0x31, 0x00});
    dispose.payload = key.data();
    dispose.payloadSize = uint32_t(key.size());
    dispose.keyOnly = true;
    dispose.statusInfo = 3;
    ASSERT_TRUE(m.data(dispose));
    ASSERT_TRUE(m.heartbeat(0, 0x102, 2, 9, 4, true, true));
    SequenceNumberSet none;
    // A base with no bits asks for nothing and acknowledges all below 10.
    none.base = 10;
    ASSERT_TRUE(m.ackNack(0x107, 0x102, none, 1, false));

    Recorder r;
    ParseStatistics stats;
    const std::vector<uint8_t> datagram = m.flatten();
    ASSERT_EQ(parseMessage(datagram.data(), datagram.size(), r, &stats), ParseOutcome::kParsed);
    // INFO_DST and INFO_TS raise no event; they change the context that the submessages after them
    // are handed on with.
    ASSERT_EQ(r.events, (std::vector<std::string>{"data", "heartbeat", "acknack"}));
    const DataIn &d = r.data[0];
    EXPECT_EQ(d.sequenceNumber, dispose.sequenceNumber);
    EXPECT_TRUE(d.keyOnly);
    EXPECT_EQ(d.statusInfo, 3u);
    std::vector<uint8_t> sent = key;
    sent[3] = 1;  // the options tell the one octet of padding
    // 12 octets of payload were sent; the parser reads the count of 1 in the fourth octet and
    // takes the padding off, leaving the 11 of the key.
    EXPECT_EQ(r.payloads[0], sent) << "the padding the options announce is not part of the payload";
    EXPECT_TRUE(r.contexts[0].hasDestination);
    EXPECT_EQ(r.contexts[0].destination, to);
    EXPECT_EQ(r.contexts[0].source, kPrefix);
    EXPECT_EQ(r.contexts[0].timestamp.sec, 12);
    EXPECT_TRUE(r.heartbeats[0].final && r.heartbeats[0].liveliness);
    EXPECT_EQ(r.heartbeats[0].last, 9);
    EXPECT_EQ(r.ackNacks[0].state.base, 10);
    EXPECT_FALSE(r.ackNacks[0].final);
    EXPECT_EQ(stats.malformed.load() + stats.unknown.load() + stats.notRtps.load(), 0u);
}

TEST(RtpsMessage, MessagesNeverGrowBeyondTheirLargestSize) {
    // The header takes 20 octets and a heartbeat 32, so one makes 52 and a second would make 84. A
    // refused submessage must leave nothing behind: the size stays at 52.
    MessageBuilder m(kPrefix, 60);
    ASSERT_TRUE(m.heartbeat(0, 0x102, 1, 1, 1, false, false));
    EXPECT_FALSE(m.heartbeat(0, 0x102, 1, 1, 2, false, false));
    EXPECT_EQ(m.size(), 52u);
    std::vector<uint8_t> big(100, 0);
    DataOut d;
    d.sequenceNumber = 1;
    d.payload = big.data();
    d.payloadSize = uint32_t(big.size());
    MessageBuilder small(kPrefix, 100);
    EXPECT_FALSE(small.data(d));
    EXPECT_TRUE(small.empty());

    // Nor beyond the gather buffers one send takes.
    MessageBuilder many(kPrefix, 65507);
    std::vector<uint8_t> odd(7, 1);  // a payload that needs padding
    d.payload = odd.data();
    d.payloadSize = uint32_t(odd.size());
    // The loop below ends at the first refusal, whichever limit it meets, octets or buffers. Small
    // payloads with padding use up buffers quickly.
    size_t added = 0;
    while (many.data(d)) ++added;
    EXPECT_GT(added, 1u);
    std::vector<iovec> buffers(MessageBuilder::kMaxBuffers);
    // gather fills one iovec for each buffer and returns how many, which must fit the array sized
    // by kMaxBuffers.
    EXPECT_EQ(many.gather(buffers.data(), buffers.size()), many.bufferCount());
    EXPECT_LE(many.bufferCount(), MessageBuilder::kMaxBuffers);
}

TEST(RtpsMessage, ASubmessageBeyondWhatItsHeaderCountsRunsToTheEndOfItsMessage) {
    // A message larger than a datagram (through shared memory) takes a
    // DATA, or DATA_FRAG with several fragments, of more than 64 KiB: its
    // header counts 0 and nothing follows it.
    std::vector<uint8_t> sample(70001);
    // The values run through all 256 before they repeat, so lost or moved octets show.
    for (size_t i = 0; i < sample.size(); ++i) sample[i] = uint8_t(i * 13);
    // The first four octets have to be a real encapsulation header, since the builder writes the
    // padding count into the fourth.
    const uint8_t encapsulation[4] = {0x00, 0x01, 0x00, 0x00};  // CDR_LE
    std::memcpy(sample.data(), encapsulation, 4);
    DataOut d;
    d.writerId = 0x102;
    d.sequenceNumber = 9;
    d.payload = sample.data();
    d.payloadSize = uint32_t(sample.size());
    DataFragOut f;
    f.writerId = 0x102;
    f.sequenceNumber = 9;
    f.payload = sample.data();
    f.payloadSize = uint32_t(sample.size());
    // The 70001 octets are padded to 70004, which makes two fragments of 32768 and a last one of
    // 4468.
    f.fragmentSize = 32768;
    f.fragmentCount = 3;
    for (const bool fragments : {false, true}) {
        SCOPED_TRACE(fragments ? "DATA_FRAG" : "DATA");
        MessageBuilder m(kPrefix, 256 << 10);
        ASSERT_TRUE(m.infoTs(ZUVNtpTime{1700000000, 0}));
        ASSERT_TRUE(fragments ? m.dataFrag(f) : m.data(d));
        // A length of 0 makes the submessage reach to the end of the message; a heartbeat after it
        // would be read as part of the sample. So the builder reports no room, though its 256 KiB
        // are far from full.
        EXPECT_FALSE(m.heartbeat(0, 0x102, 1, 9, 1, false, false)) << "nothing after it";
        EXPECT_EQ(m.room(), 0u);
        const std::vector<uint8_t> datagram = m.flatten();
        // After the message header come the 12 octets of INFO_TS; the length field is at 2 and 3
        // of the submessage behind it.
        EXPECT_EQ(datagram[kHeaderSize + 12 + 2], 0);
        EXPECT_EQ(datagram[kHeaderSize + 12 + 3], 0);
        Recorder r;
        ASSERT_EQ(parseMessage(datagram.data(), datagram.size(), r, nullptr), ParseOutcome::kParsed);
        std::vector<uint8_t> expected = sample;
        expected[3] = 3;  // the padding told
        if (fragments) {
            ASSERT_EQ(r.fragments.size(), 1u);
            EXPECT_EQ(r.fragments[0].fragmentCount, 3u);
            // Fragments are handed on with the padding still in them, 70004 octets, whereas a DATA
            // is cut back to 70001.
            expected.resize(70004, 0);
            EXPECT_EQ(r.fragmentOctets[0], expected);
        } else {
            ASSERT_EQ(r.data.size(), 1u);
            EXPECT_EQ(r.payloads[0], expected);
        }
        // Cleared, it takes submessages again.
        m.clear();
        EXPECT_TRUE(m.heartbeat(0, 0x102, 1, 9, 2, false, false));
    }
    // A datagram's worth never takes it.
    MessageBuilder datagram(kPrefix, 65507);
    EXPECT_FALSE(datagram.data(d));
}

// A valid message with one heartbeat, to break in the cases below.
std::vector<uint8_t> heartbeatMessage() {
    // 52 octets: the heartbeat starts at 20, and its length field of 28 is at 22 and 23.
    MessageBuilder m(kPrefix, 1500);
    m.heartbeat(0, 0x102, 1, 5, 1, false, false);
    return m.flatten();
}

TEST(RtpsMessage, MalformedDatagramsAreDroppedAndCounted) {
    const std::vector<uint8_t> good = heartbeatMessage();
    struct Case {
        const char *name;
        std::vector<uint8_t> datagram;
        ParseOutcome outcome;
    };
    std::vector<Case> cases;
    cases.push_back(
        {"truncated header", std::vector<uint8_t>(good.begin(), good.begin() + 12), ParseOutcome::kNotRtps});
    std::vector<uint8_t> magic = good;
    magic[0] = 'X';
    cases.push_back({"another protocol", magic, ParseOutcome::kNotRtps});
    std::vector<uint8_t> version = good;
    version[4] = 3;
    cases.push_back({"another major version", version, ParseOutcome::kNotRtps});
    // 25 octets are left of the 28 that the length counts.
    cases.push_back(
        {"a submessage cut short", std::vector<uint8_t>(good.begin(), good.end() - 3), ParseOutcome::kMalformed});
    std::vector<uint8_t> beyond = good;
    // The low octet of the length: 255 octets are claimed where 28 follow.
    beyond[22] = 0xff;  // octetsToNextHeader 0x1cff
    cases.push_back({"length beyond the datagram", beyond, ParseOutcome::kMalformed});
    std::vector<uint8_t> odd = good;
    // 27 octets do lie within the datagram, so it is not the check of its end that refuses it.
    odd[22] = 0x1b;
    cases.push_back({"length not a multiple of four", odd, ParseOutcome::kMalformed});
    for (const Case &c : cases) {
        Recorder r;
        ParseStatistics stats;
        EXPECT_EQ(parseMessage(c.datagram.data(), c.datagram.size(), r, &stats), c.outcome) << c.name;
        EXPECT_TRUE(r.events.empty()) << c.name;
        EXPECT_EQ(stats.malformed.load() + stats.notRtps.load(), 1u) << c.name;
    }
}

TEST(RtpsMessage, DataThatDoesNotHoldTogetherIsRefused) {
    MessageBuilder m(kPrefix, 1500);
    DataOut d;
    d.writerId = 0x102;
    d.sequenceNumber = 3;
    d.payload = kKeyedSample.data();
    d.payloadSize = uint32_t(kKeyedSample.size());
    // Makes the builder write inline QoS, which two of the cases damage.
    d.statusInfo = 1;
    m.data(d);
    const std::vector<uint8_t> good = m.flatten();
    const size_t body = kHeaderSize + 4;
    struct Case {
        const char *name;
        size_t at;
        uint8_t value;
    };
    // Each case changes one octet. The first adds the key flag to the data flag, which a DATA may
    // not carry together. The second lowers the distance to the inline QoS from 16 to 8, into the
    // fixed fields. The third hits the sentinel: the inline QoS starts 20 octets into the body and
    // the status parameter takes 8, so the sentinel is at 28; with another identifier the list
    // runs on without an end.
    const Case cases[] = {
        {"data and key flags together", kHeaderSize + 1, uint8_t(good[kHeaderSize + 1] | kFlagKey)},
        {"inline QoS before its field", body + 2, 8},
        {"inline QoS without a sentinel", body + 28, 0x02},  // the sentinel becomes a parameter
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> broken = good;
        broken[c.at] = c.value;
        Recorder r;
        ParseStatistics stats;
        EXPECT_EQ(parseMessage(broken.data(), broken.size(), r, &stats), ParseOutcome::kMalformed) << c.name;
        EXPECT_TRUE(r.data.empty()) << c.name;
        EXPECT_EQ(stats.malformed.load(), 1u) << c.name;
    }
}

// Fragments of 8 octets of the keyed sample (22 octets, 24 with its
// padding): 3 of them, the last one full.
DataFragOut keyedFragments(uint32_t start, uint32_t count) {
    DataFragOut d;
    d.writerId = 0x102;
    d.sequenceNumber = 5;
    d.payload = kKeyedSample.data();
    d.payloadSize = uint32_t(kKeyedSample.size());
    d.fragmentSize = 8;
    d.fragmentStart = start;
    d.fragmentCount = count;
    // Set for every fragment, but written only when the submessage has fragment 1.
    d.hasKeyHash = true;
    std::memcpy(d.keyHash, kKeyHashOfK1, 16);
    return d;
}

TEST(RtpsMessage, FragmentSubmessagesAreWrittenByteForByte) {
    MessageBuilder m(kPrefix, 1500);
    // Fragments 2 and 3 are octets 8 to 23 of the padded sample: 32 fixed octets and 16 of sample
    // make the length 0x30, and the sample size is told as 24, padding included.
    ASSERT_TRUE(m.dataFrag(keyedFragments(2, 2)));
    FragmentNumberSet missing;
    missing.base = 2;
    missing.set(0);
    missing.set(2);
    ASSERT_TRUE(m.heartbeatFrag(0x107, 0x102, 5, 3, 4));
    ASSERT_TRUE(m.nackFrag(0x107, 0x102, 5, missing, 6));
    // Fragments 2 and 3 carry no inline QoS and end with the padding.
    EXPECT_EQ(submessagesOf(m),
              bytes({0x16, 0x01, 0x30, 0x00, 0x00, 0x00, 0x1c, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02,
                     0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x08, 0x00,
                     0x18, 0x00, 0x00, 0x00, 0x6b, 0x31, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x68, 0x65, 0x6c, 0x6c,
                     0x6f, 0x00, 0x00, 0x00,
                     // HEARTBEAT_FRAG: fragments 1..3 of SN 5, count 4
                     0x13, 0x01, 0x18, 0x00, 0x00, 0x00, 0x01, 0x07, 0x00, 0x00, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00,
                     0x05, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00,
                     // NACK_FRAG: 2 and 4 missing of SN 5, count 6
                     0x12, 0x01, 0x20, 0x00, 0x00, 0x00, 0x01, 0x07, 0x00, 0x00, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00,
                     0x05, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xa0,
                     0x06, 0x00, 0x00, 0x00}));
}

TEST(RtpsMessage, FragmentsParseBackIntoTheirSample) {
    MessageBuilder m(kPrefix, 1500);
    // One INFO_TS serves both DATA_FRAGs, since its time stays in the context for the submessages
    // after it.
    ASSERT_TRUE(m.infoTs(ZUVNtpTime{1700000000, 0x80000000u}));
    ASSERT_TRUE(m.dataFrag(keyedFragments(1, 1)));
    ASSERT_TRUE(m.dataFrag(keyedFragments(2, 2)));
    const std::vector<uint8_t> datagram = m.flatten();
    Recorder r;
    ASSERT_EQ(parseMessage(datagram.data(), datagram.size(), r, nullptr), ParseOutcome::kParsed);
    ASSERT_EQ(r.fragments.size(), 2u);
    EXPECT_TRUE(r.fragments[0].hasKeyHash && std::memcmp(r.fragments[0].keyHash, kKeyHashOfK1, 16) == 0);
    EXPECT_FALSE(r.fragments[1].hasKeyHash) << "the inline QoS rides with the first fragment";
    EXPECT_EQ(r.fragments[1].fragmentStart, 2u);
    EXPECT_EQ(r.fragments[1].fragmentCount, 2u);
    EXPECT_EQ(r.fragments[0].sampleSize, 24u);
    EXPECT_TRUE(r.contexts[1].hasTimestamp);
    // Fragment 1 followed by 2 and 3 must give the padded sample, with the padding count in its
    // fourth octet; the parser takes nothing off.
    std::vector<uint8_t> whole = r.fragmentOctets[0];
    whole.insert(whole.end(), r.fragmentOctets[1].begin(), r.fragmentOctets[1].end());
    std::vector<uint8_t> expected = kKeyedSample;
    expected[3] = 2;  // the options tell the padding
    expected.insert(expected.end(), {0, 0});
    EXPECT_EQ(whole, expected);
}

// A sealed sample starts with the header of its protection, not with an
// encapsulation header: its first four octets go as they are, whole or in
// fragments, and what the reader takes keeps them and the whole sample
// (the zero padding after it is the opener's to skip).
TEST(RtpsMessage, ASealedSampleKeepsItsLeadingOctets) {
    // 11 octets, so one of padding is needed, yet it cannot be told: writing a count into the
    // fourth octet would change the 0x04 that belongs to the protection's header.
    const std::vector<uint8_t> sealed = bytes({0x00, 0x00, 0x00, 0x04, 0x81, 0x94, 0xb9, 0x41, 0x2a, 0xee, 0xe8});
    MessageBuilder m(kPrefix, 1500);
    DataOut d;
    d.writerId = 0x102;
    d.sequenceNumber = 1;
    d.payload = sealed.data();
    d.payloadSize = uint32_t(sealed.size());
    d.encodedPayload = true;
    ASSERT_TRUE(m.data(d));
    // Two fragments of 8 cover the 12 padded octets, the second with 4.
    DataFragOut f = keyedFragments(1, 2);
    f.payload = sealed.data();
    f.payloadSize = uint32_t(sealed.size());
    f.encodedPayload = true;
    ASSERT_TRUE(m.dataFrag(f));
    const std::vector<uint8_t> datagram = m.flatten();
    Recorder r;
    ASSERT_EQ(parseMessage(datagram.data(), datagram.size(), r, nullptr), ParseOutcome::kParsed);
    ASSERT_EQ(r.payloads.size(), 1u);
    // No count announces the zero, so the payload of a DATA keeps it too, unlike a plain sample's.
    std::vector<uint8_t> padded = sealed;
    padded.push_back(0);
    EXPECT_EQ(r.payloads[0], padded);
    ASSERT_EQ(r.fragmentOctets.size(), 1u);
    EXPECT_EQ(r.fragmentOctets[0], padded);
}

TEST(RtpsMessage, FragmentsThatContradictTheirSampleAreRefused) {
    MessageBuilder m(kPrefix, 1500);
    // Fragments 2 and 3 with 16 octets; the offsets in the cases count from the start of this
    // submessage.
    ASSERT_TRUE(m.dataFrag(keyedFragments(2, 2)));
    const std::vector<uint8_t> good = m.flatten();
    const size_t at = kHeaderSize;
    struct Case {
        const char *name;
        size_t offset;  // in the submessage
        uint32_t value;
        int width;
    };
    // The good sample has 24 octets in 3 fragments, so a start at 4, or 3 fragments from 2 on,
    // passes its end. A sample size of 8 leaves room for fragment 1 alone, and 3 is less than the
    // 4 octets of an encapsulation header. A length of 0x28 leaves 40 - 32 = 8 octets for two
    // fragments that need 16. The distance to the inline QoS is 28 in the good message, so 24 ends
    // inside the fixed fields.
    const Case cases[] = {
        {"fragment number 0", 24, 0, 4},
        {"no fragments", 28, 0, 2},
        {"fragment size 0", 30, 0, 2},
        {"first fragment beyond the sample", 24, 4, 4},
        {"last fragment beyond the sample", 28, 3, 2},
        {"sample smaller than its fragments", 32, 8, 4},
        {"sample without room for its header", 32, 3, 4},
        {"fewer octets than the fragments", 2, 0x28, 2},
        {"octets to the inline QoS short of the header", 6, 24, 2},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> broken = good;
        // Stores the value low octet first, over as many octets as its field has.
        for (int i = 0; i < c.width; ++i) broken[at + c.offset + size_t(i)] = uint8_t(c.value >> (8 * i));
        // With a shorter length the datagram is cut to match; otherwise the octets left over would
        // be read as another submessage and could cause the refusal instead.
        if (c.offset == 2) broken.resize(at + 4 + c.value);
        Recorder r;
        ParseStatistics stats;
        EXPECT_EQ(parseMessage(broken.data(), broken.size(), r, &stats), ParseOutcome::kMalformed) << c.name;
        EXPECT_TRUE(r.fragments.empty()) << c.name;
        EXPECT_EQ(stats.malformed.load(), 1u) << c.name;
    }
}

// Submessages whose numbers leave their ranges are dropped alone and
// counted, each before a heartbeat that still reaches the handler; those at
// the very edges of the ranges are handed on.
TEST(RtpsMessage, NumbersOutsideTheirRangesDropTheirSubmessageAlone) {
    constexpr int64_t kTop = INT64_MAX;  // 2^63-1
    struct Case {
        const char *name;
        // Adds the submessage and returns the builder's answer. The builder does not refuse these
        // numbers, and the test needs that: they have to reach the parser.
        std::function<bool(MessageBuilder &)> append;
        const char *handed;  // the event it becomes; null: dropped
    };
    auto data = [](int64_t sn) {
        return [sn](MessageBuilder &m) {
            DataOut d;
            d.writerId = 0x102;
            d.sequenceNumber = sn;
            d.payload = kKeyedSample.data();
            d.payloadSize = uint32_t(kKeyedSample.size());
            return m.data(d);
        };
    };
    auto dataFrag = [](int64_t sn) {
        return [sn](MessageBuilder &m) {
            DataFragOut d = keyedFragments(1, 1);
            d.sequenceNumber = sn;
            return m.dataFrag(d);
        };
    };
    auto heartbeat = [](int64_t first, int64_t last) {
        return [=](MessageBuilder &m) { return m.heartbeat(0, 0x102, first, last, 3, false, false); };
    };
    // A set from base whose last bit (of numBits) is set.
    auto set = [](int64_t base, uint32_t numBits) {
        SequenceNumberSet s;
        s.base = base;
        // Setting the last bit alone gives the set its full width. For 0 bits, numBits - 1 would
        // wrap around, so the set stays empty.
        if (numBits > 0) s.set(numBits - 1);
        return s;
    };
    auto ackNack = [&](int64_t base, uint32_t numBits) {
        return [=](MessageBuilder &m) { return m.ackNack(0x107, 0x102, set(base, numBits), 3, false); };
    };
    auto gap = [&](int64_t start, int64_t base, uint32_t numBits) {
        return [=](MessageBuilder &m) { return m.gap(0x107, 0x102, start, set(base, numBits)); };
    };
    auto nackFrag = [](int64_t sn, uint32_t base, uint32_t numBits) {
        return [=](MessageBuilder &m) {
            FragmentNumberSet s;
            s.base = base;
            s.set(numBits - 1);
            return m.nackFrag(0x107, 0x102, sn, s, 3);
        };
    };
    // The highest number is no sample's, so the last sample is kTop - 1, and an empty set at kTop
    // acknowledges all there can be. A bitmap ends at base + numBits - 1: from kTop - 256, 256
    // bits end at kTop - 1 and pass, from kTop - 200 they would end at kTop + 55. An empty
    // heartbeat has its first number one above its last, which 9 and 5 do not. Fragment numbers
    // end at UINT32_MAX, so one bit there passes and two do not.
    const Case cases[] = {
        {"a sample numbered 0", data(0), nullptr},
        {"a negative sample number", data(-5), nullptr},
        {"a sample numbered 2^63-1: nothing could follow it", data(kTop), nullptr},
        {"the last sample number", data(kTop - 1), "data"},
        {"fragments of a sample numbered 2^63-1", dataFrag(kTop), nullptr},
        {"fragments of a negative sample number", dataFrag(-1), nullptr},
        {"a heartbeat from 0", heartbeat(0, 5), nullptr},
        {"a heartbeat ending before it starts", heartbeat(9, 5), nullptr},
        {"a heartbeat up to 2^63-1", heartbeat(1, kTop), nullptr},
        {"an empty heartbeat at the top", heartbeat(kTop, kTop - 1), "heartbeat"},
        {"an acknowledgment from 0", ackNack(0, 0), nullptr},
        {"an acknowledgment of everything", ackNack(kTop, 0), "acknack"},
        {"an acknowledgment asking for 2^63-1", ackNack(kTop, 1), nullptr},
        {"an acknowledgment's bitmap past the top", ackNack(kTop - 200, 256), nullptr},
        {"an acknowledgment's bitmap up to the last sample", ackNack(kTop - 256, 256), "acknack"},
        {"a gap from 0", gap(0, 5, 0), nullptr},
        {"a gap starting after its list", gap(10, 5, 1), nullptr},
        {"a gap whose list passes the top", gap(kTop - 10, kTop - 10, 20), nullptr},
        {"a gap whose list base is negative", gap(3, -2, 0), nullptr},
        {"a gap up to the top", gap(kTop - 5, kTop, 0), "gap"},
        {"a gap of its list alone", gap(7, 7, 3), "gap"},
        {"a fragment request of sample 2^63-1", nackFrag(kTop, 1, 1), nullptr},
        {"a fragment request past the last fragment number", nackFrag(4, UINT32_MAX, 2), nullptr},
        {"a fragment request of fragment 0", nackFrag(4, 0, 1), nullptr},
        {"a fragment request of the last fragment number", nackFrag(4, UINT32_MAX, 1), "nack_frag"},
    };
    for (const Case &c : cases) {
        MessageBuilder m(kPrefix, 1500);
        ASSERT_TRUE(c.append(m)) << c.name;
        // Valid in every case and added last, so its event shows that the parser went on after the
        // case.
        ASSERT_TRUE(m.heartbeat(0, 0x102, 1, 5, 4, false, false));
        const std::vector<uint8_t> datagram = m.flatten();
        Recorder r;
        ParseStatistics stats;
        EXPECT_EQ(parseMessage(datagram.data(), datagram.size(), r, &stats), ParseOutcome::kParsed) << c.name;
        std::vector<std::string> expected;
        if (c.handed != nullptr) expected.push_back(c.handed);
        expected.push_back("heartbeat");
        EXPECT_EQ(r.events, expected) << c.name;
        // Numbers out of range have their own counter: the message still holds together and its
        // outcome is kParsed.
        EXPECT_EQ(stats.outOfRange.load(), c.handed != nullptr ? 0u : 1u) << c.name;
        EXPECT_EQ(stats.malformed.load(), 0u) << c.name;
    }
}

TEST(RtpsMessage, UnknownSubmessagesAreSkippedAndCounted) {
    std::vector<uint8_t> datagram = header();
    // The length fields, 4 here and 8 in the next one, are all the parser needs to step over these
    // two.
    const std::vector<uint8_t> vendor = bytes({0x80, 0x01, 0x04, 0x00, 1, 2, 3, 4});
    const std::vector<uint8_t> replyAddress = bytes({0x0d, 0x01, 0x08, 0x00, 127, 0, 0, 1, 0xf2, 0x1c, 0, 0});
    datagram.insert(datagram.end(), vendor.begin(), vendor.end());
    datagram.insert(datagram.end(), replyAddress.begin(), replyAddress.end());
    const std::vector<uint8_t> hb = heartbeatMessage();
    datagram.insert(datagram.end(), hb.begin() + kHeaderSize, hb.end());
    Recorder r;
    ParseStatistics stats;
    EXPECT_EQ(parseMessage(datagram.data(), datagram.size(), r, &stats), ParseOutcome::kParsed);
    EXPECT_EQ(r.events, std::vector<std::string>{"heartbeat"}) << "what follows them is still read";
    EXPECT_EQ(stats.unknown.load(), 2u);
    EXPECT_EQ(stats.malformed.load(), 0u);
}

// A locator ping is this vendor's own submessage: another vendor's
// message with the same number is skipped like any unknown one.
TEST(RtpsMessage, LocatorPingsAreReadOnlyFromThisVendor) {
    PRESLocator udp{};
    udp.kind = 1;
    udp.port = 7411;
    // An IPv4 address sits in the last four of the 16 octets, the rest being zero.
    udp.address[12] = 127;
    udp.address[15] = 1;
    MessageBuilder m(kPrefix, 1500);
    const GuidPrefix to{9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    ASSERT_TRUE(m.infoDst(to));
    ASSERT_TRUE(m.locatorPing(false, 0x01020304u, udp));
    ASSERT_TRUE(m.locatorPing(true, 7, udp));
    const std::vector<uint8_t> ping = bytes({0x81, 0x01, 0x1c, 0x00, 4, 3, 2, 1, 1, 0, 0, 0, 0xf3, 0x1c, 0, 0,
                                             0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 127,  0,    0, 1});
    const std::vector<uint8_t> all = submessagesOf(m);
    // INFO_DST takes the first 16 octets and a ping 4 + 28 = 32, so the ping ends at 48, where the
    // answer starts.
    EXPECT_EQ(std::vector<uint8_t>(all.begin() + 16, all.begin() + 48), ping);
    EXPECT_EQ(all[48], 0x82) << "the answer has a number of its own";

    std::vector<uint8_t> datagram = m.flatten();
    Recorder ours;
    ASSERT_EQ(parseMessage(datagram.data(), datagram.size(), ours, nullptr), ParseOutcome::kParsed);
    ASSERT_EQ(ours.events, (std::vector<std::string>{"ping", "ping_answer"}));
    EXPECT_EQ(ours.pings[0].nonce, 0x01020304u);
    EXPECT_EQ(ours.pings[0].locator.kind, 1);
    EXPECT_EQ(ours.pings[0].locator.port, 7411u);
    EXPECT_EQ(0, std::memcmp(ours.pings[0].locator.address, udp.address, 16));
    EXPECT_EQ(ours.pings[1].nonce, 7u);
    EXPECT_EQ(ours.contexts[0].destination, to);

    // Octets 6 and 7 are the sender's vendor. Nothing else changes, so the two pings are counted
    // as unknown because of it alone.
    datagram[6] = 0x01;  // another vendor's message
    datagram[7] = 0x10;
    Recorder theirs;
    ParseStatistics stats;
    ASSERT_EQ(parseMessage(datagram.data(), datagram.size(), theirs, &stats), ParseOutcome::kParsed);
    EXPECT_TRUE(theirs.events.empty());
    EXPECT_EQ(stats.unknown.load(), 2u);

    // A ping too short for its locator does not hold together.
    std::vector<uint8_t> shortPing = header();
    // 8 octets hold the nonce and the kind of the locator but not its port and address. The vendor
    // in header() is the builder's own, so the ping is parsed and found malformed, not skipped.
    const std::vector<uint8_t> body = bytes({0x81, 0x01, 0x08, 0x00, 1, 0, 0, 0, 1, 0, 0, 0});
    shortPing.insert(shortPing.end(), body.begin(), body.end());
    Recorder none;
    EXPECT_EQ(parseMessage(shortPing.data(), shortPing.size(), none, nullptr), ParseOutcome::kMalformed);
    EXPECT_TRUE(none.events.empty());
}

TEST(RtpsMessage, ParameterListsCheckTheirLengths) {
    std::vector<uint8_t> list;
    ParameterListWriter w(&list);
    w.stringParameter(kPidTopicName, "Square");
    w.word(kPidDomainId, 7);
    w.sentinel();
    ParameterListReader ok(list.data(), list.size(), true);
    Parameter p;
    std::vector<uint16_t> ids;
    while (ok.next(&p)) ids.push_back(p.id);
    EXPECT_FALSE(ok.malformed());
    EXPECT_EQ(ids, (std::vector<uint16_t>{kPidTopicName, kPidDomainId}));
    // The sentinel counts as consumed, so a reader knows where the data after a list starts.
    EXPECT_EQ(ok.consumed(), list.size());

    // The last four octets are the sentinel. next just returns false at the end of either kind of
    // list, so malformed has to be asked after the loop.
    ParameterListReader noSentinel(list.data(), list.size() - 4, true);
    while (noSentinel.next(&p)) {}
    EXPECT_TRUE(noSentinel.malformed());

    std::vector<uint8_t> longer = list;
    longer[2] = 0xf0;  // the topic parameter claims 240 octets
    ParameterListReader beyond(longer.data(), longer.size(), true);
    // The first length already passes the end, so not even one parameter is given out.
    EXPECT_FALSE(beyond.next(&p));
    EXPECT_TRUE(beyond.malformed());

    // A string value must hold exactly its length, terminator included.
    const std::vector<uint8_t> unterminated = bytes({3, 0, 0, 0, 'a', 'b', 'c', 0});
    // The length of 3 covers a, b and c; the zero lies past it and does not count as the
    // terminator.
    ValueReader text(unterminated.data(), unterminated.size(), true);
    std::string out;
    EXPECT_FALSE(text.string(&out));
}

// A protected submessage: prefix (crypto header), a body of eight octets
// and postfix (tag, no receiver tags), little-endian.
std::vector<uint8_t> protectedSubmessage() {
    // Three submessages in a row: prefix 4 + 20, body 4 + 12, postfix 4 + 20, 64 octets in all.
    std::vector<uint8_t> octets = bytes({0x31, 0x01, 0x14, 0x00});
    for (uint8_t i = 0; i < 20; ++i) octets.push_back(i);
    // The body counts its own content in four octets, high octet first, unlike the little-endian
    // length before it.
    const std::vector<uint8_t> body = bytes({0x30, 0x01, 0x0c, 0x00, 0, 0, 0, 8, 1, 2, 3, 4, 5, 6, 7, 8});
    octets.insert(octets.end(), body.begin(), body.end());
    const std::vector<uint8_t> postfix = bytes({0x32, 0x01, 0x14, 0x00});
    octets.insert(octets.end(), postfix.begin(), postfix.end());
    octets.insert(octets.end(), 20, 0);
    return octets;
}

TEST(RtpsMessage, AProtectedSubmessageIsHandedOnWholeAndWhatFollowsIsRead) {
    std::vector<uint8_t> datagram = header();
    const std::vector<uint8_t> secured = protectedSubmessage();
    datagram.insert(datagram.end(), secured.begin(), secured.end());
    const std::vector<uint8_t> hb = heartbeatMessage();
    datagram.insert(datagram.end(), hb.begin() + kHeaderSize, hb.end());
    Recorder r;
    ParseStatistics stats;
    EXPECT_EQ(parseMessage(datagram.data(), datagram.size(), r, &stats), ParseOutcome::kParsed);
    // The three framed submessages make one event. The parser opens nothing; it hands on the
    // octets from the prefix's header to the postfix's end, as whoever opens them needs all three
    // parts.
    EXPECT_EQ(r.events, (std::vector<std::string>{"secure", "heartbeat"}));
    ASSERT_EQ(r.secured.size(), 1u);
    EXPECT_EQ(r.secured[0], secured);
    EXPECT_EQ(stats.unknown.load() + stats.malformed.load(), 0u);
}

TEST(RtpsMessage, AProtectedSubmessageThatIsNotFramedWholeDropsTheRest) {
    const std::vector<uint8_t> good = protectedSubmessage();
    const size_t postfixAt = 24 + 16;
    struct Case {
        const char *name;
        std::vector<uint8_t> octets;
    };
    auto changed = [&](size_t at, uint8_t v) {
        std::vector<uint8_t> b = good;
        b[at] = v;
        return b;
    };
    // 24 is where the body starts and 26 its length, 10 instead of 12. A postfix length of 0x40
    // claims 64 octets where 20 are left. Without a whole frame the parser cannot tell where the
    // protected part ends, so it stops there.
    const Case cases[] = {
        {"no postfix", std::vector<uint8_t>(good.begin(), good.begin() + long(postfixAt))},
        {"a heartbeat where the postfix goes", changed(postfixAt, 0x07)},
        {"a prefix where the body goes", changed(24, 0x31)},
        {"a postfix longer than the datagram", changed(postfixAt + 2, 0x40)},
        {"a body length not a multiple of four", changed(26, 0x0a)},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> datagram = header();
        datagram.insert(datagram.end(), c.octets.begin(), c.octets.end());
        Recorder r;
        ParseStatistics stats;
        EXPECT_EQ(parseMessage(datagram.data(), datagram.size(), r, &stats), ParseOutcome::kMalformed) << c.name;
        EXPECT_TRUE(r.secured.empty()) << c.name;
        EXPECT_EQ(stats.malformed.load(), 1u) << c.name;
    }
}

}  // namespace
