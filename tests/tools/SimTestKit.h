#pragma once
// Helpers of the simulator tests: the executable's path, a loopback UDP client,
// and the requests written out byte by byte.
#include "tools/sim/SimProcess.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

std::string SimExecutable();

// Starts vltr-sim with `args`; fails the current test (and returns null) when it does not get ready.
std::unique_ptr<sim::SimProcess> StartSim(const std::vector<std::string>& args);

// Four FF bytes, the word and its zero byte.
std::string QuakeRequest(const std::string& word);
// FF FF "getInfo", a zero byte and the challenge, little-endian.
std::string IdTech4Request(uint32_t challenge);

class UdpClient {
public:
    UdpClient();
    ~UdpClient();
    UdpClient(const UdpClient&) = delete;
    UdpClient& operator=(const UdpClient&) = delete;

    void Send(uint16_t port, const std::string& bytes);
    // The next datagram within `timeout`: sender's port and bytes.
    std::optional<std::pair<uint16_t, std::string>> Receive(std::chrono::milliseconds timeout);
    // Sends and waits for the reply of that port (datagrams of other ports are dropped).
    std::optional<std::string> Ask(uint16_t port, const std::string& request,
                                   std::chrono::milliseconds timeout = std::chrono::seconds(2));

private:
    int m_fd = -1;
};
