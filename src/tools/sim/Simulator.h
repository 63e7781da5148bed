#pragma once
// The simulator as a library: plans the servers from the options, binds one
// loopback UDP socket per server and serves them from one event loop. The
// vltr-sim executable is a thin front end; tests and benchmarks may run it
// in-process instead.
#include "tools/sim/EventLoop.h"
#include "tools/sim/GameServerEndpoint.h"
#include "tools/sim/HttpSite.h"
#include "tools/sim/MasterEndpoint.h"
#include "tools/sim/SharedPortEndpoint.h"
#include "tools/sim/ServerModel.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sim {

struct SimOptions {
    std::array<int, kGameCount> servers{}; // per game
    double deadFraction = 0.0;
    double malformedFraction = 0.0;
    std::vector<ServerState> malformedKinds{std::begin(kMalformedStates), std::end(kMalformedStates)};
    double bareFraction = 0.0; // Warsow servers answering the bare infoResponse
    int delayMinMs = 0;
    int delayMaxMs = 0;
    uint64_t seed = 1;
    int lifetimeSeconds = 120;
    int basePort = 0;          // 0: the kernel picks each port
    std::string bindAddress = "127.0.0.1";
    int spread = 1;            // game servers on this many addresses from bindAddress on
    bool sharedPorts = false;  // one socket per port for the servers of all `spread` addresses
    std::string manifestPath;  // empty: standard output
    bool manifestPlayers = true;
    // Masters: one UDP port per game with a UDP master, plus the HTTP list of
    // the Quake Wars servers.
    bool masters = false;
    std::array<bool, kGameCount> silentMaster{}; // bound and listed, never answering
    int masterRepeat = 0;  // this many addresses of each list appear twice
    int masterFlood = 0;   // UDP masters list this many more addresses nobody serves
    std::string httpRoot;  // folder served over HTTP beside the list; enables HTTP
    std::optional<std::string> rconPassword; // game servers answer their remote console
    bool help = false;

    bool operator==(const SimOptions&) const = default;
};

inline constexpr int kMaxLifetimeSeconds = 24 * 3600;
inline constexpr int kMaxSpread = 64;

// Reads the command line (without the program name). On a mistake returns
// nothing and says why in `error`.
std::optional<SimOptions> ParseOptions(const std::vector<std::string>& args, std::string* error);
std::string UsageText();

// What a master of `game` lists: its servers' addresses in index order, the
// first `repeat` of them twice. A server without an address of its own is
// listed on `address`.
std::vector<MasterEntry> MasterEntries(const std::vector<SimServer>& servers, int game, const std::string& address,
                                       int repeat);
// The Quake Wars list text: whitespace-separated "address:port" tokens, some
// followed by "/" and a word, as the list service sends it.
std::string QuakeWarsListText(const std::vector<MasterEntry>& entries);

// The servers the options describe, in game order; ports not yet set.
// Which servers are dead, malformed or bare is drawn from the seed: for each
// game the fractions are rounded to whole servers.
std::vector<SimServer> PlanServers(const SimOptions& options);

class Simulator {
public:
    explicit Simulator(SimOptions options);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Plans the servers and binds their sockets (raising the descriptor limit
    // as far as needed and allowed). False with a message on failure.
    bool Bind(std::string* error);

    const std::vector<SimServer>& Servers() const { return m_servers; }
    const SimOptions& Options() const { return m_options; }

    // The whole manifest, "ready" line included.
    std::string ManifestText() const;

    // Serves until `deadline` or Stop().
    bool Run(EventLoop::Clock::time_point deadline);
    void Stop() { m_loop.Stop(); }
    EventLoop& Loop() { return m_loop; }

    uint64_t Requests() const;
    uint64_t Replies() const;
    // One line per game server: "address<TAB>port<TAB>microseconds", how much
    // later than due its latest reply left.
    std::string LatenessText() const;

    const std::vector<std::unique_ptr<MasterEndpoint>>& Masters() const { return m_masters; }
    // 0 when no HTTP side was asked for.
    uint16_t HttpPort() const { return m_http ? m_http->Port() : 0; }
    // The Quake Wars list as served at kServerListPath.
    const std::string& ServerListText() const { return m_listText; }

private:
    // --shared-ports: server i on address i % spread, on the socket of port
    // i / spread, one socket per port.
    bool BindSharedPorts(in_addr first, std::string& why);

    SimOptions m_options;
    std::vector<SimServer> m_servers;
    std::vector<std::unique_ptr<GameServerEndpoint>> m_endpoints;
    std::vector<std::unique_ptr<SharedPortEndpoint>> m_sharedPorts;
    std::vector<std::unique_ptr<MasterEndpoint>> m_masters;
    std::unique_ptr<HttpSite> m_http;
    std::string m_listText;
    EventLoop m_loop;
};

} // namespace sim
