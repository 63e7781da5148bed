/*
 * Sends one datagram without waiting, through sendto when the route has no source address, or
 * through sendmsg with that address attached. The send result is not examined, so a full socket
 * buffer loses the reply like a dropped packet.
 */
#include "tools/sim/ReplyRoute.h"

#include <sys/socket.h>

#include <cstring>

namespace sim {

void SendReply(const ReplyRoute& route, const void* data, size_t size, const sockaddr_in& to)
{
    if (!route.source) {
        sendto(route.fd, data, size, MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        return;
    }
    iovec vector{const_cast<void*>(data), size};
    // The buffer is read as a cmsghdr, so it needs that alignment.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr header{};
    header.msg_name = const_cast<sockaddr_in*>(&to);
    header.msg_namelen = sizeof to;
    header.msg_iov = &vector;
    header.msg_iovlen = 1;
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&header);
    c->cmsg_level = IPPROTO_IP;
    c->cmsg_type = IP_PKTINFO;
    c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    info.ipi_spec_dst = *route.source;
    std::memcpy(CMSG_DATA(c), &info, sizeof info);
    sendmsg(route.fd, &header, MSG_DONTWAIT);
}

} // namespace sim
