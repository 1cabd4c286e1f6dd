// A waiting thread reads a UDP port's socket itself once its receive
// thread lends it: every datagram is handed on once and in order,
// whoever reads it; a borrower that stays away loses the socket to the
// receive thread; a socket stopped while lent is read no more.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "handed_on.h"
#include "netio/direct_socket.h"
#include "netio/udp_socket.h"

namespace socket_lending {

using netio_test::eventually;
using netio_test::HandedOn;
using zuv::netio::ReceiveResource;
using zuv::netio::SocketLook;

uint16_t freeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// A unicast port's receive resource on loopback, and a socket sending to it.
struct PortUnderTest {
    std::unique_ptr<ReceiveResource> receiver;
    int sender = -1;
    sockaddr_in to{};
    HandedOn handed;

    PortUnderTest() {
        zuv::netio::UdpSettings settings;
        settings.family = AF_INET;
        settings.messageSizeMax = 1500;
        PRESLocator locator{};
        locator.kind = 1;
        for (int tries = 0; receiver == nullptr && tries < 10; ++tries) {
            locator.port = freeLoopbackPort();
            receiver = ReceiveResource::open(settings, locator, false);
        }
        if (receiver == nullptr) return;
        if (!receiver->start(handed.routine(), zuv::netio::ReceiveThreads{})) receiver.reset();
        sender = socket(AF_INET, SOCK_DGRAM, 0);
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(uint16_t(locator.port));
    }
    ~PortUnderTest() {
        receiver.reset();
        if (sender >= 0) close(sender);
    }

    bool send(const std::string &datagram) {
        return sendto(sender, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr *>(&to),
                      sizeof to) == ssize_t(datagram.size());
    }
};

// Asks for the port's socket and sends a first datagram: once it is handed
// on (by the receive thread, which then lends the socket, or by this
// thread) the socket is this thread's.
void borrow(PortUnderTest &p) {
    ASSERT_TRUE(p.send("first"));
    ASSERT_TRUE(eventually([&] {
        SocketLook::take();
        return p.handed.count.load() == 1;
    }));
}

TEST(DirectSocket, AWaitingThreadThatAskedReadsTheSocketOnceItsReceiveThreadLendsIt) {
    PortUnderTest p;
    ASSERT_NE(p.receiver, nullptr);
    ASSERT_TRUE(SocketLook::anyOpen());
    borrow(p);
    // A thread kept from the processor longer than a borrower may stay
    // away loses the socket for one datagram, rightly (then asks again):
    // on a loaded machine a few may be read by the receive thread.
    int readHere = 0;
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(p.send("d" + std::to_string(i)));
        ASSERT_TRUE(eventually([&] {
            SocketLook::take();
            return p.handed.count.load() == i + 2;
        }));
        if (p.handed.takerOf(size_t(i) + 1) == std::this_thread::get_id()) ++readHere;
    }
    EXPECT_GE(readHere, 15);
    // Given back, the socket is read by its receive thread again.
    SocketLook::giveBack();
    ASSERT_TRUE(p.send("after"));
    ASSERT_TRUE(eventually([&] { return p.handed.count.load() == 22; }));
    EXPECT_NE(p.handed.takerOf(21), std::this_thread::get_id());
}

TEST(DirectSocket, ABorrowerThatStaysAwayLosesTheSocketToItsReceiveThread) {
    PortUnderTest p;
    ASSERT_NE(p.receiver, nullptr);
    borrow(p);
    // This thread never looks again: what comes is read all the same.
    ASSERT_TRUE(p.send("while away"));
    ASSERT_TRUE(eventually([&] { return p.handed.count.load() == 2; }));
    EXPECT_NE(p.handed.takerOf(1), std::this_thread::get_id());
    // A look after that asks for the socket again.
    ASSERT_TRUE(p.send("back"));
    ASSERT_TRUE(eventually([&] {
        SocketLook::take();
        return p.handed.count.load() == 3;
    }));
    SocketLook::giveBack();
}

TEST(DirectSocket, EveryDatagramIsHandedOnOnceAndInOrderWhoeverReadsIt) {
    PortUnderTest p;
    ASSERT_NE(p.receiver, nullptr);
    constexpr int kDatagrams = 3000;
    std::atomic<bool> done{false};
    // Looks of a few reads each; between them the looker gives the socket
    // back, goes on at once, or stays away long enough to lose it.
    std::thread looker([&] {
        for (int round = 0; !done.load(); ++round) {
            for (int i = 0; i < 1 + round % 7; ++i) SocketLook::take();
            if (round % 5 == 0) SocketLook::giveBack();
            if (round % 97 == 0) std::this_thread::sleep_for(std::chrono::microseconds(400));
        }
        SocketLook::giveBack();
    });
    for (int i = 0; i < kDatagrams; ++i) {
        ASSERT_TRUE(p.send(std::to_string(i)));
        // A few in flight at most: none is dropped for want of room.
        if (i % 32 == 31) {
            ASSERT_TRUE(eventually([&] { return p.handed.count.load() > i - 32; }));
        }
    }
    ASSERT_TRUE(eventually([&] { return p.handed.count.load() >= kDatagrams; }));
    done = true;
    looker.join();
    EXPECT_FALSE(p.handed.overlapped.load());
    std::lock_guard<std::mutex> lock(p.handed.mutex);
    ASSERT_EQ(p.handed.messages.size(), size_t(kDatagrams));
    for (int i = 0; i < kDatagrams; ++i) ASSERT_EQ(p.handed.messages[size_t(i)], std::to_string(i));
}

TEST(DirectSocket, ASocketStoppedWhileLentIsReadNoMore) {
    PortUnderTest p;
    ASSERT_NE(p.receiver, nullptr);
    borrow(p);
    p.receiver->stop();
    EXPECT_FALSE(SocketLook::anyOpen());
    ASSERT_TRUE(p.send("after the stop"));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(SocketLook::take());
    EXPECT_EQ(p.handed.count.load(), 1);
    SocketLook::giveBack();
}

}  // namespace socket_lending
