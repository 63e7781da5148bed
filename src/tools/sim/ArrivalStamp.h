#pragma once
// When a request reached the simulator's socket, as the kernel stamped it
// (SO_TIMESTAMPNS): a reply's delay counts from then, not from when the busy
// event loop got round to reading the request.
#include <sys/socket.h>

#include <chrono>

namespace sim {

// Turns the stamps on for socket `fd`.
void StampArrivals(int fd);

// Room for the stamp in a recvmsg control buffer.
inline constexpr size_t kArrivalControlSize = CMSG_SPACE(sizeof(timespec));

// How long ago the datagram received into `header` arrived (zero without a stamp).
std::chrono::nanoseconds ArrivedAgo(msghdr& header);

} // namespace sim
