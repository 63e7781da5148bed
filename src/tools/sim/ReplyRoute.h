#pragma once
// Where a simulated server's replies leave from: its own socket, or a socket
// that all servers on one port share, which has to name the address the
// request was sent to as the reply's source (IP_PKTINFO) so the reply comes
// from the server that was asked.
#include <netinet/in.h>

#include <cstddef>
#include <optional>

namespace sim {

struct ReplyRoute {
    int fd = -1;
    std::optional<in_addr> source; // set on a shared socket
};

void SendReply(const ReplyRoute& route, const void* data, size_t size, const sockaddr_in& to);

} // namespace sim
