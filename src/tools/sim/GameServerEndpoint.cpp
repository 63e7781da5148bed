/*
 * Answers requests to one simulated server. A datagram is tried as a console command first and as
 * a status request second; one that matches neither is dropped uncounted. Matched requests are
 * counted even when no reply follows, so the request count can run ahead of the reply count.
 * Status replies leave at once or through a loop timer, depending on the server's state and delay.
 */
#include "tools/sim/GameServerEndpoint.h"

#include "tools/sim/ArrivalStamp.h"
#include "tools/sim/HostileForms.h"
#include "tools/sim/RconReplies.h"
#include "tools/sim/Replies.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

namespace sim {

namespace {

bool FromLoopback(const sockaddr_in& from)
{
    return from.sin_family == AF_INET && (ntohl(from.sin_addr.s_addr) >> 24) == 127;
}

} // namespace

GameServerEndpoint::GameServerEndpoint(const SimServer& server, int fd, const std::string* rconPassword)
    : m_server(server), m_route{fd, std::nullopt}, m_rconPassword(rconPassword), m_reply(BuildReply(server))
{
    StampArrivals(fd);
}

GameServerEndpoint::GameServerEndpoint(const SimServer& server, int fd, in_addr address,
                                       const std::string* rconPassword)
    : m_server(server), m_route{fd, address}, m_rconPassword(rconPassword), m_reply(BuildReply(server))
{
}

bool GameServerEndpoint::AnswerConsole(const uint8_t* data, size_t size, const sockaddr_in& from)
{
    if (!m_rconPassword)
        return false;
    std::optional<RconRequest> request = MatchRconRequest(m_server.game, data, size);
    if (!request)
        return false;
    ++m_requests;
    // True although nothing is sent: the datagram was a console command and must not be tried as a
    // status request too.
    if (m_server.state == ServerState::Dead)
        return true;
    for (const std::string& datagram : RconReplies(m_server, *m_rconPassword, *request)) {
        SendReply(m_route, datagram.data(), datagram.size(), from);
    }
    // Counts one reply per command, however many datagrams it took.
    ++m_replies;
    return true;
}

GameServerEndpoint::~GameServerEndpoint()
{
    // Only the constructor without an address leaves source empty, and that one took ownership of
    // the socket.
    if (!m_route.source) {
        close(m_route.fd); // a shared socket is its owner's to close
    }
}

void GameServerEndpoint::OnReadable(EventLoop& loop)
{
    // A bounded batch per wake-up keeps one busy server from starving the rest.
    for (int i = 0; i < 64; ++i) {
        ReceivedDatagram datagram;
        const ssize_t got = ReceiveDatagram(m_route.fd, datagram);
        if (got < 0) {
            return; // drained (EAGAIN) or a transient error reported by the kernel
        }
        if (!FromLoopback(datagram.from)) {
            continue;
        }
        Answer(loop, datagram.data, static_cast<size_t>(got), datagram.from, ArrivedAgo(datagram.header));
    }
}

void GameServerEndpoint::Answer(EventLoop& loop, const uint8_t* data, size_t size, const sockaddr_in& from,
                                std::chrono::nanoseconds arrivedAgo)
{
    if (AnswerConsole(data, size, from)) {
        return;
    }
    std::optional<int32_t> challenge = MatchRequest(m_server.game, data, size);
    if (!challenge) {
        return;
    }
    ++m_requests;
    if (m_server.state == ServerState::Dead) {
        return;
    }
    // The reply built in the constructor fits unless an idTech 4 request carries a challenge other
    // than 1; then one is built for that challenge.
    const bool standard = !IsIdTech4(m_server.game) || *challenge == 1;
    if (IsHostileWire(m_server.state)) {
        // Sent at once, in the form's own way.
        SendHostile(m_route.fd, m_server, standard ? m_reply : BuildReply(m_server, *challenge), from);
        ++m_replies;
        return;
    }
    if (m_server.delayMs <= 0) {
        const std::string reply = standard ? std::string() : BuildReply(m_server, *challenge);
        const std::string& bytes = standard ? m_reply : reply;
        SendReply(m_route, bytes.data(), bytes.size(), from);
        // Without a delay the reply was due on arrival, so its whole age counts as lateness.
        m_lastLateness = arrivedAgo;
        ++m_replies;
        return;
    }
    if (loop.PendingTimers() >= kMaxPendingReplies) {
        return;
    }
    auto reply = std::make_shared<std::string>(standard ? m_reply : BuildReply(m_server, *challenge));
    // With a delay of 50 ms and a request read 3 ms after arrival, the timer is set for 47 ms. A
    // wait longer than the delay makes this negative, and the timer is due immediately.
    const auto delay = std::chrono::milliseconds(m_server.delayMs) - arrivedAgo;
    const auto due = EventLoop::Clock::now() + delay;
    // The closure holds its own route, address and reply, but only a plain pointer to the
    // endpoint, which must therefore still exist when the timer runs.
    loop.After(delay, [this, route = m_route, from, reply, due] {
        SendReply(route, reply->data(), reply->size(), from);
        m_lastLateness = EventLoop::Clock::now() - due;
    });
    ++m_replies;
}

} // namespace sim
