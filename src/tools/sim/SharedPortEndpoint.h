#pragma once
// One UDP socket serving every simulated server on one port, whatever its
// loopback address: bound to that port on all addresses, it learns from
// IP_PKTINFO which address each request was sent to and lets that server
// answer from it. Thousands of servers then need only a few hundred
// descriptors. Requests from or to anything outside 127.0.0.0/8 are ignored.
#include "tools/sim/EventLoop.h"
#include "tools/sim/GameServerEndpoint.h"

#include <netinet/in.h>

#include <cstdint>
#include <string>
#include <unordered_map>

namespace sim {

class SharedPortEndpoint : public Endpoint {
public:
    // Binds a socket to `port` on all addresses (0: the kernel picks one);
    // Fd() < 0 with `why` set when that failed.
    SharedPortEndpoint(uint16_t port, std::string& why);
    ~SharedPortEndpoint() override;
    SharedPortEndpoint(const SharedPortEndpoint&) = delete;
    SharedPortEndpoint& operator=(const SharedPortEndpoint&) = delete;

    int Fd() const override { return m_fd; }
    int BindError() const { return m_bindError; } // errno of a failed bind, else 0
    uint16_t Port() const { return m_port; }
    void OnReadable(EventLoop& loop) override;

    // Hands the requests sent to `address` at this port to `server` (made
    // on this Fd() with that address; it outlives this endpoint's serving).
    void Serve(GameServerEndpoint& server, in_addr address);

private:
    int m_fd = -1;
    int m_bindError = 0;
    uint16_t m_port = 0;
    std::unordered_map<uint32_t, GameServerEndpoint*> m_byAddress; // host order
};

} // namespace sim
