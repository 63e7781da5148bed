#pragma once
// When a request reached the simulator's socket, as the kernel stamped it
// (SO_TIMESTAMPNS): a reply's delay counts from then, not from when the busy
// event loop got round to reading the request.
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/uio.h>

#include <cstdint>

#include <chrono>

namespace sim {

// Turns the stamps on for socket `fd`.
void StampArrivals(int fd);

// Room for the stamp in a recvmsg control buffer.
inline constexpr size_t kArrivalControlSize = CMSG_SPACE(sizeof(timespec));

// How long ago the datagram received into `header` arrived (zero without a stamp).
std::chrono::nanoseconds ArrivedAgo(msghdr& header);

// One datagram with its control messages (the arrival stamp, and the asked
// address where IP_PKTINFO is on). Used in place: `header` points into it.
struct ReceivedDatagram {
    uint8_t data[1500];
    sockaddr_in from{};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo)) + kArrivalControlSize];
    iovec vector{};
    msghdr header{};
};

// Reads one datagram from `fd` into `datagram` without blocking: its size, or
// -1 when none is waiting (or the kernel reported an error).
ssize_t ReceiveDatagram(int fd, ReceivedDatagram& datagram);

} // namespace sim
