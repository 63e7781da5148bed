/*
 * Opens connected UDP sockets and takes in one datagram at a time, copied to a heap buffer of its
 * own size. The descriptor belongs to the caller, who passes it to ReceivePacket and in the end to
 * CloseUdpSocket; no state is kept here between calls.
 */
#include "protocol/Udp.h"

#include <netdb.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

int OpenUdpSocket(const char* host, uint16_t port, int family, int socktype, int protocol)
{
    if (!host)
        return -1;
    char service[8];
    std::snprintf(service, sizeof(service), "%u", static_cast<unsigned>(port));

    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = socktype;
    hints.ai_protocol = protocol;
    addrinfo* results = nullptr;
    if (::getaddrinfo(host, service, &hints, &results) != 0)
        return -1;

    int connected = -1;
    // Connecting a UDP socket sends nothing and only fixes the peer, so success does not show that
    // a server is there. A socket that fails to connect is closed before the next result is tried,
    // so no descriptor leaks.
    for (addrinfo* ai = results; ai && connected < 0; ai = ai->ai_next) {
        int s = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
        if (s < 0)
            continue;
        if (::connect(s, ai->ai_addr, ai->ai_addrlen) == 0)
            connected = s;
        else
            ::close(s);
    }
    ::freeaddrinfo(results);
    return connected;
}

std::unique_ptr<char[]> ReceivePacket(int socket, int32_t* length, int timeoutMs)
{
    if (length)
        *length = 0;
    if (socket < 0)
        return nullptr;

    // A negative time-out must not turn into poll's "wait forever".
    pollfd pfd{socket, POLLIN, 0};
    if (::poll(&pfd, 1, timeoutMs < 0 ? 0 : timeoutMs) <= 0)
        return nullptr;

    // One byte more than the largest accepted datagram, so the data is always
    // followed by a zero.
    char buffer[MAX_DATAGRAM_SIZE + 1] = {};
    ssize_t received = ::recv(socket, buffer, MAX_DATAGRAM_SIZE, 0);
    // An empty datagram gives 0 here; an error gives -1, such as a refusal reported by ICMP for an
    // earlier send.
    if (received <= 0)
        return nullptr;

    auto packet = std::make_unique<char[]>(static_cast<size_t>(received) + 1);
    std::memcpy(packet.get(), buffer, static_cast<size_t>(received));
    packet[static_cast<size_t>(received)] = '\0';
    if (length)
        *length = static_cast<int32_t>(received);
    return packet;
}

void CloseUdpSocket(int socket)
{
    if (socket >= 0)
        ::close(socket);
}
