#pragma once
// The datagram side of the in-flight scan: sends one request to many
// servers and hands back replies with the kernel's arrival times. The engine
// sees only this interface, so a stand-in can make sends fail.
#include <cstdint>
#include <string_view>

// A server endpoint, both numbers in host order.
struct SCAN_ENDPOINT {
    uint32_t ip = 0;
    uint16_t port = 0;
};

// One received datagram. `bytes` stays valid until the next Receive.
struct SCAN_REPLY {
    SCAN_ENDPOINT from;
    int64_t arrivalNs = 0; // on the Clock() scale
    const char* bytes = nullptr;
    int32_t length = 0;    // cut to MAX_DATAGRAM_SIZE
};

class ScanTransport {
public:
    virtual ~ScanTransport() = default;

    // Sends `request` to to[0..count) in order and returns how many went out
    // (always a leading part), or -errno when the first one failed.
    // `sentNs` gets the time just before the first went out.
    virtual int Send(std::string_view request, const SCAN_ENDPOINT* to, int count, int64_t& sentNs) = 0;

    // Waits at most `waitMs` for datagrams and returns up to `capacity` of
    // them in `out` (0 when none came).
    virtual int Receive(SCAN_REPLY* out, int capacity, int waitMs) = 0;

    // Now, on the scale of arrival and send times (nanoseconds).
    virtual int64_t Clock() const = 0;
};
