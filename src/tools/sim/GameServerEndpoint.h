#pragma once
// One simulated game server: a UDP socket on loopback answering its game's
// status request in the way its state says.
#include "tools/sim/EventLoop.h"
#include "tools/sim/ReplyRoute.h"
#include "tools/sim/ServerModel.h"

#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace sim {

class GameServerEndpoint : public Endpoint {
public:
    // Takes ownership of `fd` (a bound, non-blocking UDP socket). With
    // `rconPassword` the server also answers its remote console (the string
    // outlives the endpoint).
    GameServerEndpoint(const SimServer& server, int fd, const std::string* rconPassword = nullptr);
    // A server on a socket it shares with others (SharedPortEndpoint owns
    // `fd` and hands it the datagrams sent to `address`).
    GameServerEndpoint(const SimServer& server, int fd, in_addr address, const std::string* rconPassword);
    ~GameServerEndpoint() override;
    GameServerEndpoint(const GameServerEndpoint&) = delete;
    GameServerEndpoint& operator=(const GameServerEndpoint&) = delete;

    int Fd() const override { return m_route.fd; }
    void OnReadable(EventLoop& loop) override;
    // Answers one datagram that came from `from` and arrived `arrivedAgo`
    // before now (a delayed reply is due its delay after the arrival).
    void Answer(EventLoop& loop, const uint8_t* data, size_t size, const sockaddr_in& from,
                std::chrono::nanoseconds arrivedAgo = {});

    const SimServer& Server() const { return m_server; }
    // The reply to the standard request (challenge 1); empty for a dead server.
    const std::string& StandardReply() const { return m_reply; }

    uint64_t Requests() const { return m_requests; }
    uint64_t Replies() const { return m_replies; }
    // How much later than due its latest reply left (zero before any).
    std::chrono::nanoseconds LastLateness() const { return m_lastLateness; }

private:
    // True when the datagram was a console command (answered or not).
    bool AnswerConsole(const uint8_t* data, size_t size, const sockaddr_in& from);

    const SimServer& m_server;
    ReplyRoute m_route;
    const std::string* m_rconPassword;
    std::string m_reply;
    uint64_t m_requests = 0;
    uint64_t m_replies = 0;
    std::chrono::nanoseconds m_lastLateness{0};
};

// Delayed replies waiting at once, across all servers; beyond this a flood is
// dropped as a busy server would.
inline constexpr size_t kMaxPendingReplies = 200000;

} // namespace sim
