/*
 * Measures how long a datagram waited in the socket before it was read. StampArrivals has to run
 * on the socket first; ReceiveDatagram then collects the data and its control messages, and
 * ArrivedAgo searches those for the stamp.
 */
#include "tools/sim/ArrivalStamp.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace sim {

void StampArrivals(int fd)
{
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
}

std::chrono::nanoseconds ArrivedAgo(msghdr& header)
{
    for (cmsghdr* c = CMSG_FIRSTHDR(&header); c; c = CMSG_NXTHDR(&header, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
            timespec stamp;
            std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
            timespec now;
            clock_gettime(CLOCK_REALTIME, &now); // the clock the kernel stamps with
            // The nanosecond difference may be negative and still adds up: from 9 s 900000000 ns
            // to 10 s 200000000 ns is 1000000000 - 700000000, or 300 ms.
            const int64_t ago = (static_cast<int64_t>(now.tv_sec) - stamp.tv_sec) * 1000000000 +
                                (now.tv_nsec - stamp.tv_nsec);
            // The wall clock can be set back between stamp and reading, so a negative age becomes
            // zero.
            return std::chrono::nanoseconds(std::max<int64_t>(0, ago));
        }
    }
    return std::chrono::nanoseconds(0);
}

ssize_t ReceiveDatagram(int fd, ReceivedDatagram& datagram)
{
    datagram.vector = {datagram.data, sizeof datagram.data};
    datagram.header = {};
    datagram.header.msg_name = &datagram.from;
    datagram.header.msg_namelen = sizeof datagram.from;
    datagram.header.msg_iov = &datagram.vector;
    datagram.header.msg_iovlen = 1;
    datagram.header.msg_control = datagram.control;
    // recvmsg overwrites this length with what it used, so it is set anew for each call.
    datagram.header.msg_controllen = sizeof datagram.control;
    return recvmsg(fd, &datagram.header, MSG_DONTWAIT);
}

} // namespace sim
