#pragma once
// Simulated master servers: one loopback UDP socket per game answering the
// game's server-list request with the addresses of the simulated servers, in
// the datagram layout the real masters use.
#include "tools/sim/EventLoop.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

enum class MasterKind {
    Quake3, // "getservers ..." -> "getserversResponse" + 7-byte entries, EOT in the last datagram
    IdTech4 // FF FF "getServers" -> FF FF "servers" + 6-byte entries
};

const char* MasterKindName(MasterKind kind); // "q3" / "q4"

// The master a game's servers are listed by; false for Quake Wars, whose
// list comes over HTTP.
bool HasUdpMaster(int game);
MasterKind MasterKindOf(int game);

struct MasterEntry {
    uint32_t address = 0; // host byte order
    uint16_t port = 0;
};

// Whether `datagram` is the list request of `game` with the game name and
// protocol number that game's client sends; anything else goes unanswered,
// as a real master ignores requests for another protocol.
bool IsMasterRequest(int game, const std::string& datagram);

// Entries per full datagram; a full one fills about 1400 bytes.
inline constexpr size_t kQuake3EntriesPerDatagram = 196;
inline constexpr size_t kIdTech4EntriesPerDatagram = 200;

// The reply datagrams for `entries`, in the order given. Quake III family:
// only the last datagram carries the EOT marker; the others end right after
// their last entry. An empty list still gets one datagram (the marker alone
// for the Quake III family, the bare header for idTech 4).
std::vector<std::string> Quake3MasterReply(const std::vector<MasterEntry>& entries);
std::vector<std::string> IdTech4MasterReply(const std::vector<MasterEntry>& entries);

class MasterEndpoint : public Endpoint {
public:
    // Takes ownership of `fd` (a bound, non-blocking UDP socket). Each answered
    // request lists `entries` in a new order drawn from `seed` and the request count.
    MasterEndpoint(int game, int fd, std::vector<MasterEntry> entries, uint64_t seed, bool silent);
    ~MasterEndpoint() override;
    MasterEndpoint(const MasterEndpoint&) = delete;
    MasterEndpoint& operator=(const MasterEndpoint&) = delete;

    int Fd() const override { return m_fd; }
    void OnReadable(EventLoop& loop) override;

    int Game() const { return m_game; }
    MasterKind Kind() const { return MasterKindOf(m_game); }
    uint16_t Port() const;

    uint64_t Requests() const { return m_requests; }
    uint64_t Replies() const { return m_replies; } // datagrams sent

private:
    int m_game;
    int m_fd;
    std::vector<MasterEntry> m_entries;
    uint64_t m_seed;
    bool m_silent;
    uint64_t m_requests = 0;
    uint64_t m_answered = 0;
    uint64_t m_replies = 0;
};

} // namespace sim
