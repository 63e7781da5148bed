// vltr-sim --shared-ports: the servers of all spread addresses on one port
// share a socket, and each reply leaves from the address that was asked.
#include "tools/sim/Replies.h"
#include "tools/sim/Simulator.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>

namespace {

struct Datagram {
    std::string from; // "address:port"
    std::string bytes;
};

// Sends `request` to address:port from a loopback socket of its own and
// returns the first datagram back within `waitMs`.
std::optional<Datagram> Ask(const std::string& address, uint16_t port, const std::string& request, int waitMs)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    inet_pton(AF_INET, address.c_str(), &to.sin_addr);
    std::optional<Datagram> got;
    if (sendto(fd, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
        static_cast<ssize_t>(request.size())) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, waitMs) == 1) {
            char buffer[2048];
            sockaddr_in from{};
            socklen_t fromSize = sizeof from;
            const ssize_t n = recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
            char text[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
            if (n >= 0)
                got = Datagram{std::string(text) + ":" + std::to_string(ntohs(from.sin_port)),
                               std::string(buffer, static_cast<size_t>(n))};
        }
    }
    close(fd);
    return got;
}

TEST(SimSharedPorts, EachServerAnswersFromItsOwnAddressOnASharedSocket)
{
    sim::SimOptions o;
    o.servers = {0, 0, 5, 0, 0, 0, 0, 0, 3}; // Quake 3 and Enemy Territory
    o.bindAddress = "127.0.0.1";
    o.spread = 4;
    o.sharedPorts = true;
    o.delayMinMs = 0;
    o.delayMaxMs = 10; // both the prompt and the delayed way out
    o.seed = 3;
    sim::Simulator simulator(o);
    std::string error;
    ASSERT_TRUE(simulator.Bind(&error)) << error;
    std::thread loop([&] { simulator.Run(sim::EventLoop::Clock::now() + std::chrono::seconds(30)); });

    std::set<uint16_t> ports;
    std::set<std::pair<std::string, uint16_t>> endpoints;
    for (const sim::SimServer& s : simulator.Servers()) {
        ports.insert(s.port);
        endpoints.insert({s.address, s.port});
        SCOPED_TRACE(s.address + ":" + std::to_string(s.port));
        const std::optional<Datagram> reply = Ask(s.address, s.port, sim::MakeRequest(s.game, 5), 2000);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->from, s.address + ":" + std::to_string(s.port)) << "the asked address answers";
        EXPECT_EQ(reply->bytes, sim::BuildReply(s, 5));
    }
    EXPECT_EQ(ports.size(), 2u) << "eight servers over four addresses: two sockets";
    EXPECT_EQ(endpoints.size(), 8u);
    EXPECT_EQ(simulator.Servers()[5].address, "127.0.0.2");

    // An address that has no server on that port stays silent.
    const std::optional<Datagram> nobody =
        Ask("127.0.0.9", simulator.Servers()[0].port, sim::MakeRequest(simulator.Servers()[0].game, 5), 200);
    EXPECT_FALSE(nobody);
    simulator.Stop();
    loop.join();
    EXPECT_EQ(simulator.Requests(), 8u);
    EXPECT_EQ(simulator.Replies(), 8u);
}

} // namespace
