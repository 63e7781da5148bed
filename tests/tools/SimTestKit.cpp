/*
 * Starts the simulator and talks to it over IPv4 loopback, reporting setup and send failures to
 * the running test instead of throwing. Ask is built from Send and Receive, and both waits count
 * down to a fixed deadline, so unwanted traffic cannot prolong them.
 */
#include "SimTestKit.h"

#include "TestPaths.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

std::string SimExecutable()
{
    return std::string(VLTR_BUILD_BIN_DIR) + "/vltr-sim";
}

std::unique_ptr<sim::SimProcess> StartSim(const std::vector<std::string>& args)
{
    auto process = std::make_unique<sim::SimProcess>();
    std::string error;
    if (!process->Start(SimExecutable(), args, &error)) {
        ADD_FAILURE() << "vltr-sim did not start: " << error;
        return nullptr;
    }
    return process;
}

std::string QuakeRequest(const std::string& word)
{
    // The zero is added as its own one-character string, because a literal converted without a
    // length stops at its first zero.
    return std::string("\xff\xff\xff\xff") + word + std::string(1, '\0');
}

std::string IdTech4Request(uint32_t challenge)
{
    // The length is two FF bytes plus seven letters; "g" is no hex digit, so the second escape
    // ends before it.
    std::string out("\xff\xffgetInfo", 9);
    out += '\0';
    for (int i = 0; i < 4; ++i) {
        // Lowest byte first: 0x01020304 goes out as 04 03 02 01.
        out += static_cast<char>((challenge >> (8 * i)) & 0xFF);
    }
    return out;
}

UdpClient::UdpClient()
{
    m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // The port stays 0, so the system picks a free one and clients do not collide.
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
        ADD_FAILURE() << "no loopback UDP socket";
    }
}

UdpClient::~UdpClient()
{
    if (m_fd >= 0) {
        close(m_fd);
    }
}

void UdpClient::Send(uint16_t port, const std::string& bytes)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    ssize_t sent = sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    EXPECT_EQ(sent, static_cast<ssize_t>(bytes.size()));
}

std::optional<std::pair<uint16_t, std::string>> UdpClient::Receive(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{m_fd, POLLIN, 0};
        // A negative time must not reach poll, which would wait without limit; exactly 0 still
        // picks up a datagram already queued.
        if (left.count() < 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            return std::nullopt;
        }
        // Larger than any IPv4 UDP payload, so no datagram is cut short.
        std::string buffer(65536, '\0');
        sockaddr_in from{};
        socklen_t size = sizeof from;
        ssize_t got = recvfrom(m_fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &size);
        // An empty datagram (0 bytes) is a valid result; after an error the loop waits again for
        // the time left.
        if (got >= 0) {
            buffer.resize(static_cast<size_t>(got));
            return std::make_pair(ntohs(from.sin_port), buffer);
        }
    }
}

std::optional<std::string> UdpClient::Ask(uint16_t port, const std::string& request, std::chrono::milliseconds timeout)
{
    Send(port, request);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        auto got = Receive(left);
        if (!got) {
            return std::nullopt;
        }
        // A datagram from another port uses up time without restarting the wait. If the time has
        // run out, Receive gets a negative value and returns nothing.
        if (got->first == port) {
            return got->second;
        }
    }
}
