#pragma once
// A one-shot game server on 127.0.0.1 (ephemeral port): it waits for one
// datagram, keeps its bytes and answers the sender with a fixed reply (or
// stays silent).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>

class LoopbackResponder {
public:
    // An empty `reply` means no answer. The responder gives up after `waitMs`.
    explicit LoopbackResponder(std::string reply, int waitMs = 3000) : m_reply(std::move(reply))
    {
        m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot bind a loopback UDP socket");
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this, waitMs] { Serve(waitMs); });
    }

    ~LoopbackResponder()
    {
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_socket);
    }

    uint16_t Port() const { return m_port; }

    // Waits for the responder to finish; the request it saw ("" for none).
    const std::string& Request()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_request;
    }

    bool GotRequest()
    {
        Request();
        return m_got;
    }

private:
    void Serve(int waitMs)
    {
        pollfd pfd{m_socket, POLLIN, 0};
        if (::poll(&pfd, 1, waitMs) <= 0)
            return;
        char buffer[65536];
        sockaddr_in from{};
        socklen_t fromLength = sizeof(from);
        ssize_t n = ::recvfrom(m_socket, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n < 0)
            return;
        m_got = true;
        m_request.assign(buffer, static_cast<size_t>(n));
        if (!m_reply.empty())
            ::sendto(m_socket, m_reply.data(), m_reply.size(), 0, reinterpret_cast<sockaddr*>(&from), fromLength);
    }

    std::string m_reply;
    int m_socket = -1;
    uint16_t m_port = 0;
    std::thread m_thread;
    std::string m_request;
    bool m_got = false;
};
