/*
 * Sends and receives datagrams in batches of up to 64 over several UDP sockets. Send takes the
 * sockets in turn, and Receive asks epoll which of them hold replies and drains one batch from the
 * first that yields any. Both build their kernel headers in the same Batch, so calls on one object
 * must not overlap. Send and arrival times are nanoseconds of the same clock and can be subtracted
 * directly.
 */
#include "scan/UdpScanTransport.h"

#include "protocol/Udp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace {

constexpr int kBatch = 64;
// Replies queue here while the thread sends. A server repeating its reply
// by the thousand fills a buffer in an instant and the replies of others
// behind it are lost, so it is asked above the system's cap where we may
// (SO_RCVBUFFORCE needs CAP_NET_ADMIN), else the cap (rmem_max) applies.
constexpr int kReceiveBuffer = 16 * 1024 * 1024;

void SetReceiveBuffer(int s)
{
    if (::setsockopt(s, SOL_SOCKET, SO_RCVBUFFORCE, &kReceiveBuffer, sizeof(kReceiveBuffer)) != 0)
        ::setsockopt(s, SOL_SOCKET, SO_RCVBUF, &kReceiveBuffer, sizeof(kReceiveBuffer));
}

int OpenScanSocket()
{
    int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
    if (s < 0)
        return -1;
    const int on = 1;
    ::setsockopt(s, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof(on));
    SetReceiveBuffer(s);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    // The zero address and port let the kernel pick a free port now; replies come back to it for
    // as long as the socket lives.
    if (::bind(s, reinterpret_cast<sockaddr*>(&any), sizeof(any)) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

// Walks the control messages for the kernel's arrival stamp and returns it in nanoseconds, so 2 s
// and 5 ns give 2000000005. 0 means no stamp came, and ReceiveFrom then uses its own clock
// reading.
int64_t StampOf(msghdr& header)
{
    for (cmsghdr* c = CMSG_FIRSTHDR(&header); c; c = CMSG_NXTHDR(&header, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
            timespec ts;
            // Copied out because the control data need not be aligned for a timespec.
            std::memcpy(&ts, CMSG_DATA(c), sizeof(ts));
            return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
        }
    }
    return 0;
}

} // namespace

// Scratch space where index i of each array belongs to the same datagram and the headers point
// into the other arrays. Send leaves the buffers alone, so replies handed out stay readable across
// sends. The extra byte per buffer holds the terminator.
struct UdpScanTransport::Batch {
    std::array<mmsghdr, kBatch> headers{};
    std::array<iovec, kBatch> vectors{};
    std::array<sockaddr_in, kBatch> addresses{};
    std::array<std::array<char, CMSG_SPACE(sizeof(timespec))>, kBatch> controls{};
    std::array<std::array<char, MAX_DATAGRAM_SIZE + 1>, kBatch> buffers{};
};

// A socket that cannot be opened or watched is skipped, so the object may end up with fewer than
// asked. Without epoll none is opened, Send then returns -ENOTSOCK and Receive 0.
UdpScanTransport::UdpScanTransport(int socketCount) : m_batch(std::make_unique<Batch>())
{
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    if (m_epoll < 0)
        return;
    for (int i = 0; i < socketCount; ++i) {
        const int s = OpenScanSocket();
        if (s < 0)
            continue;
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = s;
        if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, s, &event) != 0) {
            ::close(s);
            continue;
        }
        m_sockets.push_back(s);
    }
}

UdpScanTransport::~UdpScanTransport()
{
    for (int s : m_sockets)
        ::close(s);
    if (m_epoll >= 0)
        ::close(m_epoll);
}

int64_t UdpScanTransport::Clock() const
{
    // The clock SO_TIMESTAMPNS stamps with.
    timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int UdpScanTransport::Send(std::string_view request, const SCAN_ENDPOINT* to, int count, int64_t& sentNs)
{
    if (m_sockets.empty())
        return -ENOTSOCK;
    // A longer list is cut, so the caller goes on from the returned count: 150 endpoints take at
    // least three calls, of 64, 64 and 22.
    count = std::min(count, kBatch);
    Batch& b = *m_batch;
    for (int i = 0; i < count; ++i) {
        sockaddr_in& address = b.addresses[static_cast<size_t>(i)];
        address = sockaddr_in{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(to[i].ip);
        address.sin_port = htons(to[i].port);
        iovec& vector = b.vectors[static_cast<size_t>(i)];
        // The cast only satisfies iovec's non-const pointer; sending reads the bytes, and all
        // headers share them.
        vector.iov_base = const_cast<char*>(request.data());
        vector.iov_len = request.size();
        msghdr& header = b.headers[static_cast<size_t>(i)].msg_hdr;
        header = msghdr{};
        header.msg_name = &address;
        header.msg_namelen = sizeof(address);
        header.msg_iov = &vector;
        header.msg_iovlen = 1;
    }
    // Each batch leaves on the next socket, spreading replies over their buffers.
    const int socket = m_sockets[m_nextSocket++ % m_sockets.size()];
    // One time serves the whole batch, taken first so that no reply can precede it.
    sentNs = Clock();
    const int sent = ::sendmmsg(socket, b.headers.data(), static_cast<unsigned>(count), MSG_NOSIGNAL);
    return sent < 0 ? -errno : sent;
}

int UdpScanTransport::ReceiveFrom(int socket, SCAN_REPLY* out, int capacity)
{
    Batch& b = *m_batch;
    const int count = std::min(capacity, kBatch);
    for (int i = 0; i < count; ++i) {
        const size_t k = static_cast<size_t>(i);
        b.vectors[k].iov_base = b.buffers[k].data();
        b.vectors[k].iov_len = MAX_DATAGRAM_SIZE;
        msghdr& header = b.headers[k].msg_hdr;
        // Rebuilt for each call because the kernel overwrites the name and control lengths with
        // what it delivered.
        header = msghdr{};
        header.msg_name = &b.addresses[k];
        header.msg_namelen = sizeof(sockaddr_in);
        header.msg_iov = &b.vectors[k];
        header.msg_iovlen = 1;
        header.msg_control = b.controls[k].data();
        header.msg_controllen = b.controls[k].size();
    }
    const int got = ::recvmmsg(socket, b.headers.data(), static_cast<unsigned>(count), MSG_DONTWAIT, nullptr);
    // An empty socket and a failed read both count as no replies, and Receive tries the next ready
    // socket.
    if (got <= 0)
        return 0;
    const int64_t fallback = Clock();
    int kept = 0;
    for (int i = 0; i < got; ++i) {
        const size_t k = static_cast<size_t>(i);
        msghdr& header = b.headers[k].msg_hdr;
        // Empty datagrams and ones without a full sender address are dropped. The separate kept
        // index closes the gaps: five received with one empty fill out[0] to out[3].
        if (b.headers[k].msg_len == 0 || header.msg_namelen < sizeof(sockaddr_in))
            continue;
        const int64_t stamp = StampOf(header);
        SCAN_REPLY& reply = out[kept++];
        reply.from.ip = ntohl(b.addresses[k].sin_addr.s_addr);
        reply.from.port = ntohs(b.addresses[k].sin_port);
        reply.arrivalNs = stamp ? stamp : fallback;
        reply.length = static_cast<int32_t>(b.headers[k].msg_len);
        b.buffers[k][static_cast<size_t>(reply.length)] = '\0';
        reply.bytes = b.buffers[k].data();
    }
    return kept;
}

int UdpScanTransport::Receive(SCAN_REPLY* out, int capacity, int waitMs)
{
    if (m_epoll < 0 || capacity <= 0)
        return 0;
    std::array<epoll_event, 8> ready{};
    // A negative wait would block epoll without limit, so it becomes 0. If the wait fails or is
    // interrupted, n is -1, the loop is skipped and the result is 0.
    const int n = ::epoll_wait(m_epoll, ready.data(), static_cast<int>(ready.size()), std::max(waitMs, 0));
    // One batch from one socket: the buffers are shared, so the caller takes
    // these before the next call.
    for (int i = 0; i < n; ++i) {
        // Sockets left unread are not lost: epoll is level-triggered here and reports them again
        // on the next call.
        const int got = ReceiveFrom(ready[static_cast<size_t>(i)].data.fd, out, capacity);
        if (got > 0)
            return got;
    }
    return 0;
}
