// A sample for many readers leaves the UDP sender as one datagram per
// destination, handed to the kernel together: every destination gets the
// same bytes whole, and one that cannot be reached does not keep the
// others from theirs.  A destination that many datagrams go to keeps
// getting every one of them, in order, also after its port was closed
// and opened again.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "netio/udp_socket.h"

namespace {

// A socket of 127.0.0.1 that waits at most a second for a datagram.
class LoopbackSocket {
public:
    // port 0: any free one.
    explicit LoopbackSocket(uint16_t port = 0) {
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        bound_ = bind(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        socklen_t length = sizeof address;
        getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &length);
        port_ = ntohs(address.sin_port);
        const timeval patience{1, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    }
    ~LoopbackSocket() { close(fd_); }
    LoopbackSocket(const LoopbackSocket &) = delete;
    LoopbackSocket &operator=(const LoopbackSocket &) = delete;

    bool bound() const { return bound_; }
    uint16_t port() const { return uint16_t(port_); }
    PRESLocator locator() const {
        PRESLocator l{};
        l.kind = 1;
        l.port = port_;
        l.address[12] = 127;
        l.address[15] = 1;
        return l;
    }
    // The next datagram ("" when none came).
    std::string receive() const {
        char buffer[256];
        const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
        return n > 0 ? std::string(buffer, size_t(n)) : std::string();
    }

private:
    int fd_ = -1;
    bool bound_ = false;
    uint32_t port_ = 0;
};

zuv::netio::UdpSettings loopbackSettings() {
    zuv::netio::UdpSettings settings;
    settings.family = AF_INET;
    settings.multicast = false;
    return settings;
}

TEST(UdpSender, OneDatagramGoesWholeToEachDestinationInOneBurst) {
    zuv::netio::UdpSender sender(loopbackSettings());
    // More destinations than one system call takes, and one nothing can go
    // to (port 0) among them.
    std::vector<LoopbackSocket> sockets(20);
    std::vector<PRESLocator> destinations;
    for (const LoopbackSocket &s : sockets) destinations.push_back(s.locator());
    PRESLocator nowhere = sockets[0].locator();
    nowhere.port = 0;
    destinations.insert(destinations.begin() + 3, nowhere);
    char head[] = "RTPS-head|";
    char body[] = "sample body";
    const iovec pieces[2] = {{head, std::strlen(head)}, {body, std::strlen(body)}};

    EXPECT_EQ(sender.sendToEach(destinations.data(), destinations.size(), pieces, 2), sockets.size());
    for (const LoopbackSocket &s : sockets) EXPECT_EQ(s.receive(), "RTPS-head|sample body");
    EXPECT_EQ(sender.sentCount(), sockets.size());
}

bool sendText(zuv::netio::UdpSender &sender, const PRESLocator &destination, const std::string &text) {
    const iovec piece{const_cast<char *>(text.data()), text.size()};
    return sender.send(destination, &piece, 1);
}

TEST(UdpSender, ManyDatagramsToOneDestinationArriveInOrderAcrossAPortClosedAndOpenedAgain) {
    zuv::netio::UdpSender sender(loopbackSettings());
    auto first = std::make_unique<LoopbackSocket>();
    const PRESLocator destination = first->locator();
    for (int i = 0; i < 400; ++i) {
        ASSERT_TRUE(sendText(sender, destination, "sample " + std::to_string(i)));
        ASSERT_EQ(first->receive(), "sample " + std::to_string(i));
    }
    const uint16_t port = first->port();
    first.reset();
    // Nobody there: the port's refusal comes back for this one.
    sendText(sender, destination, "lost");
    const LoopbackSocket second(port);
    ASSERT_TRUE(second.bound());
    EXPECT_TRUE(sendText(sender, destination, "after the refusal"));
    EXPECT_EQ(second.receive(), "after the refusal");
    EXPECT_EQ(sender.sentCount(), 402u);
}

}  // namespace
