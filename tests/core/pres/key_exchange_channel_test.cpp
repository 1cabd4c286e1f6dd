// The key exchange between two participants of different processes over
// their volatile-secure writer and reader: whatever the network does to
// the datagrams (loses, repeats or reorders them), every message one side
// posts reaches the other exactly once and in order, and the sender lets
// it go once acknowledged.  Sealing here only frames each submessage
// with its length, so the test reads back exactly what was sealed.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "mig/rtps_wire.h"
#include "pres/key_exchange_channel.h"

namespace {

using Octets = std::vector<uint8_t>;
using zuv::pres::KeyExchangeChannel;
using zuv::pres::KeyExchangeIo;

constexpr zuv::mig::GuidPrefix kAlice = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
constexpr zuv::mig::GuidPrefix kBob = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};

// What the network does with the n-th datagram sent (counted over both
// directions from 0).
enum class Fate { kDelivered, kLost, kRepeated };

struct Network {
    std::function<Fate(int n)> fate;
    // Delivers each direction's queue back to front.
    bool reorders = false;
    int sent = 0;
    std::deque<Octets> toAlice;
    std::deque<Octets> toBob;

    void carry(std::deque<Octets> *queue, const Octets &datagram) {
        switch (fate(sent++)) {
            case Fate::kLost: return;
            case Fate::kRepeated: queue->push_back(datagram); [[fallthrough]];
            case Fate::kDelivered: queue->push_back(datagram); return;
        }
    }
};

// One side: its channel, and what it was delivered.
struct Side {
    std::unique_ptr<KeyExchangeChannel> channel;
    std::vector<std::string> delivered;
    int refused = 0;

    // Each framed submessage of a datagram into the channel.
    void take(const Octets &datagram) {
        for (size_t at = 0; at + 4 <= datagram.size();) {
            const size_t n = size_t(datagram[at]) | size_t(datagram[at + 1]) << 8;
            std::vector<Octets> messages;
            if (!channel->receive(datagram.data() + at + 4, n, &messages)) ++refused;
            // Past the encapsulation (whose options tell the padding).
            for (const Octets &m : messages) delivered.emplace_back(m.begin() + 4, m.end());
            at += 4 + n;
        }
    }
};

KeyExchangeIo framingIo(Network *network, std::deque<Octets> *to) {
    KeyExchangeIo io;
    io.seal = [](bool, const Octets &plain, Octets *sealed) {
        *sealed = {uint8_t(plain.size()), uint8_t(plain.size() >> 8), 0, 0};
        sealed->insert(sealed->end(), plain.begin(), plain.end());
        return true;
    };
    io.send = [network, to](const Octets &octets) { network->carry(to, octets); };
    return io;
}

struct Pair {
    Network network;
    Side alice;
    Side bob;

    explicit Pair(std::function<Fate(int)> fate, bool reorders = false) {
        network.fate = std::move(fate);
        network.reorders = reorders;
        alice.channel = std::make_unique<KeyExchangeChannel>(kAlice, kBob, framingIo(&network, &network.toBob));
        bob.channel = std::make_unique<KeyExchangeChannel>(kBob, kAlice, framingIo(&network, &network.toAlice));
    }

    // Delivers what is under way until the network is quiet; then, for as
    // many rounds as given, lets both sides send again (their timers) and
    // delivers again.
    void run(int rounds) {
        pump();
        for (int round = 0; round < rounds; ++round) {
            alice.channel->resend();
            bob.channel->resend();
            pump();
        }
    }

    void pump() {
        for (int step = 0; step < 50 && !(network.toAlice.empty() && network.toBob.empty()); ++step) {
            std::deque<Octets> toAlice;
            std::deque<Octets> toBob;
            toAlice.swap(network.toAlice);
            toBob.swap(network.toBob);
            if (network.reorders) {
                std::reverse(toAlice.begin(), toAlice.end());
                std::reverse(toBob.begin(), toBob.end());
            }
            for (const Octets &d : toBob) bob.take(d);
            for (const Octets &d : toAlice) alice.take(d);
        }
    }
};

// A message as the channel carries it: CDR, encapsulation first.
Octets octetsOf(const std::string &s) {
    Octets o(4 + s.size(), 0);
    o[1] = 0x01;
    std::copy(s.begin(), s.end(), o.begin() + 4);
    return o;
}

struct NetworkCase {
    const char *network;
    std::function<Fate(int)> fate;
    bool reorders;
};

TEST(KeyExchangeChannel, EveryMessageArrivesOnceInOrderAndIsReleasedWhateverTheNetworkDoes) {
    const NetworkCase cases[] = {
        {"lossless", [](int) { return Fate::kDelivered; }, false},
        {"the first datagrams lost", [](int n) { return n < 4 ? Fate::kLost : Fate::kDelivered; }, false},
        {"every third datagram lost", [](int n) { return n % 3 == 0 ? Fate::kLost : Fate::kDelivered; }, false},
        {"every datagram repeated", [](int) { return Fate::kRepeated; }, false},
        {"datagrams reordered", [](int) { return Fate::kDelivered; }, true},
        {"every fourth lost and reordered", [](int n) { return n % 4 == 1 ? Fate::kLost : Fate::kDelivered; }, true},
    };
    const std::vector<std::string> fromAlice = {"participant tokens", "writer tokens", "reader tokens"};
    const std::vector<std::string> fromBob = {"bob's participant tokens"};
    for (const NetworkCase &c : cases) {
        Pair pair(c.fate, c.reorders);
        for (const std::string &m : fromAlice) pair.alice.channel->post(octetsOf(m));
        for (const std::string &m : fromBob) pair.bob.channel->post(octetsOf(m));
        pair.run(10);
        EXPECT_EQ(pair.bob.delivered, fromAlice) << c.network;
        EXPECT_EQ(pair.alice.delivered, fromBob) << c.network;
        EXPECT_EQ(pair.alice.channel->unacknowledged(), 0u) << c.network;
        EXPECT_EQ(pair.alice.channel->acknowledged(), fromAlice.size()) << c.network;
        EXPECT_EQ(pair.bob.channel->unacknowledged(), 0u) << c.network;
        EXPECT_EQ(pair.alice.refused + pair.bob.refused, 0) << c.network;
    }
}

TEST(KeyExchangeChannel, WhatNeverArrivesStaysKeptAndIsSentAgain) {
    Pair pair([](int) { return Fate::kLost; });
    pair.alice.channel->post(octetsOf("tokens"));
    pair.run(3);
    EXPECT_TRUE(pair.bob.delivered.empty());
    EXPECT_EQ(pair.alice.channel->unacknowledged(), 1u);
    // The first send, then one resend per round.
    EXPECT_EQ(pair.network.sent, 1 + 3);
    pair.network.fate = [](int) { return Fate::kDelivered; };
    pair.run(1);
    EXPECT_EQ(pair.bob.delivered, std::vector<std::string>{"tokens"});
    EXPECT_EQ(pair.alice.channel->unacknowledged(), 0u);
}

TEST(KeyExchangeChannel, ASubmessageThatDoesNotHoldTogetherIsRefused) {
    Pair pair([](int) { return Fate::kDelivered; });
    std::vector<Octets> delivered;
    const Octets truncatedData = {zuv::mig::kData, 0x05, 0x40, 0x00, 0, 0, 0, 0};
    EXPECT_FALSE(pair.alice.channel->receive(truncatedData.data(), truncatedData.size(), &delivered));
    EXPECT_TRUE(delivered.empty());
}

}  // namespace
