#pragma once
// ScanTransport over a few non-blocking UDP sockets watched by one epoll:
// sends go out in batches (sendmmsg), replies come in batches (recvmmsg)
// stamped by the kernel on arrival (SO_TIMESTAMPNS), so a ping is the
// datagram's real round trip however busy the scanning thread is.
#include "scan/ScanTransport.h"

#include <memory>
#include <vector>

class UdpScanTransport final : public ScanTransport {
public:
    // Opens `socketCount` sockets; Ready() tells whether that worked.
    explicit UdpScanTransport(int socketCount = 4);
    ~UdpScanTransport() override;
    UdpScanTransport(const UdpScanTransport&) = delete;
    UdpScanTransport& operator=(const UdpScanTransport&) = delete;

    bool Ready() const { return m_epoll >= 0 && !m_sockets.empty(); }

    int Send(std::string_view request, const SCAN_ENDPOINT* to, int count, int64_t& sentNs) override;
    int Receive(SCAN_REPLY* out, int capacity, int waitMs) override;
    int64_t Clock() const override;

private:
    struct Batch;
    int ReceiveFrom(int socket, SCAN_REPLY* out, int capacity);

    std::vector<int> m_sockets;
    int m_epoll = -1;
    size_t m_nextSocket = 0;
    std::unique_ptr<Batch> m_batch;
};
