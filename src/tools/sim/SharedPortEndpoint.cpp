/*
 * Opens one UDP socket on a port for all addresses and hands incoming requests to the simulated
 * server registered for the address asked. The constructor leaves m_fd at -1 on failure, so
 * callers check Fd() before adding the socket to an event loop. Serve fills the address map that
 * OnReadable looks up, and requests for an address not in it are dropped without an answer.
 */
#include "tools/sim/SharedPortEndpoint.h"

#include "tools/sim/ArrivalStamp.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sim {

namespace {

bool IsLoopback(in_addr address)
{
    return (ntohl(address.s_addr) >> 24) == 127;
}

} // namespace

SharedPortEndpoint::SharedPortEndpoint(uint16_t port, std::string& why)
{
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        why = std::string("socket: ") + std::strerror(errno);
        return;
    }
    const int on = 1;
    // Without IP_PKTINFO a socket bound to INADDR_ANY cannot tell which address was asked, and
    // OnReadable would drop the datagram.
    setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
    StampArrivals(fd);
    // Where allowed, the kernel itself keeps other interfaces' datagrams away.
    setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, "lo", 3);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_ANY);
    at.sin_port = htons(port);
    if (bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
        // Saved before later calls can change errno; BindSharedPorts reads it to decide whether to
        // try the next port.
        m_bindError = errno;
        why = "cannot bind port " + std::to_string(port) + " on all loopback addresses: " + std::strerror(errno);
        close(fd);
        return;
    }
    // Port 0 lets the kernel choose, so the real number is read back.
    socklen_t size = sizeof at;
    getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size);
    m_port = ntohs(at.sin_port);
    m_fd = fd;
}

SharedPortEndpoint::~SharedPortEndpoint()
{
    if (m_fd >= 0) {
        close(m_fd);
    }
}

void SharedPortEndpoint::Serve(GameServerEndpoint& server, in_addr address)
{
    // Keeps a plain pointer without owning it; a second server for the same address replaces the
    // first.
    m_byAddress[ntohl(address.s_addr)] = &server;
}

void SharedPortEndpoint::OnReadable(EventLoop& loop)
{
    // A bounded batch per wake-up keeps one busy port from starving the rest.
    for (int i = 0; i < 64; ++i) {
        ReceivedDatagram datagram;
        const ssize_t got = ReceiveDatagram(m_fd, datagram);
        if (got < 0) {
            return; // drained (EAGAIN) or a transient error reported by the kernel
        }
        msghdr& header = datagram.header;
        const sockaddr_in& from = datagram.from;
        in_addr asked{};
        bool known = false;
        for (cmsghdr* c = CMSG_FIRSTHDR(&header); c; c = CMSG_NXTHDR(&header, c)) {
            if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
                in_pktinfo info;
                std::memcpy(&info, CMSG_DATA(c), sizeof info);
                asked = info.ipi_addr;
                known = true;
            }
        }
        // The socket listens on all addresses, so both sender and destination are checked here as
        // well.
        if (!known || from.sin_family != AF_INET || !IsLoopback(from.sin_addr) || !IsLoopback(asked)) {
            continue;
        }
        auto it = m_byAddress.find(ntohl(asked.s_addr));
        if (it != m_byAddress.end()) {
            it->second->Answer(loop, datagram.data, static_cast<size_t>(got), from, ArrivedAgo(header));
        }
    }
}

} // namespace sim
