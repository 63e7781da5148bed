#include "tools/sim/GameServerEndpoint.h"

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
    : m_server(server), m_fd(fd), m_rconPassword(rconPassword), m_reply(BuildReply(server))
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
    if (m_server.state == ServerState::Dead)
        return true;
    for (const std::string& datagram : RconReplies(m_server, *m_rconPassword, *request)) {
        sendto(m_fd, datagram.data(), datagram.size(), MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&from),
               sizeof from);
    }
    ++m_replies;
    return true;
}

GameServerEndpoint::~GameServerEndpoint()
{
    close(m_fd);
}

void GameServerEndpoint::OnReadable(EventLoop& loop)
{
    // A bounded batch per wake-up keeps one busy server from starving the rest.
    for (int i = 0; i < 64; ++i) {
        uint8_t buffer[1500];
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        ssize_t got = recvfrom(m_fd, buffer, sizeof buffer, MSG_DONTWAIT,
                               reinterpret_cast<sockaddr*>(&from), &fromSize);
        if (got < 0) {
            return; // drained (EAGAIN) or a transient error reported by the kernel
        }
        if (!FromLoopback(from)) {
            continue;
        }
        if (AnswerConsole(buffer, static_cast<size_t>(got), from)) {
            continue;
        }
        std::optional<int32_t> challenge = MatchRequest(m_server.game, buffer, static_cast<size_t>(got));
        if (!challenge) {
            continue;
        }
        ++m_requests;
        if (m_server.state == ServerState::Dead) {
            continue;
        }
        const bool standard = !IsIdTech4(m_server.game) || *challenge == 1;
        if (IsHostileWire(m_server.state)) {
            // Sent at once, in the form's own way.
            SendHostile(m_fd, m_server, standard ? m_reply : BuildReply(m_server, *challenge), from);
            ++m_replies;
            continue;
        }
        if (m_server.delayMs <= 0) {
            const std::string reply = standard ? std::string() : BuildReply(m_server, *challenge);
            const std::string& bytes = standard ? m_reply : reply;
            sendto(m_fd, bytes.data(), bytes.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), fromSize);
            ++m_replies;
            continue;
        }
        if (loop.PendingTimers() >= kMaxPendingReplies) {
            continue;
        }
        auto reply = std::make_shared<std::string>(standard ? m_reply : BuildReply(m_server, *challenge));
        int fd = m_fd;
        loop.After(std::chrono::milliseconds(m_server.delayMs), [fd, from, reply] {
            sendto(fd, reply->data(), reply->size(), MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&from),
                   sizeof from);
        });
        ++m_replies;
    }
}

} // namespace sim
