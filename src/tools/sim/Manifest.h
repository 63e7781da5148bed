#pragma once
// The manifest: one tab-separated line per server and per player, telling tests
// where each server listens and what it reports; a line "ready" ends it.
//
//   # comment
//   server  game protocol index address port state delay_ms players bots maxclients private
//           pure punkbuster needpass ranked rules bytes gametype mod map version hostname
//   player  port slot score ping team clan name
//   master  game kind port          (with masters: kind q3 or q4)
//   http    port path               (with masters: where the Quake Wars list is served)
//   ready
//
// Texts are raw (colour codes kept) and never hold a tab or a newline; they may be empty.
// "players" counts the players listed in the reply; "bytes" is the size of the reply to
// the standard request (0 for a dead server); "rules" the key/value pairs it holds;
// "index" the server's place among its game's servers (stable for a seed, unlike the port).
#include "tools/sim/ServerModel.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

struct ManifestPlayer {
    int slot = 0;
    int score = 0;
    int ping = 0;
    std::string team;
    std::string clan;
    std::string name;
};

struct ManifestServer {
    int game = 0;
    std::string protocol;
    int index = 0;
    std::string address;
    uint16_t port = 0;
    ServerState state = ServerState::Ok;
    int delayMs = 0;
    int players = 0;
    int bots = 0;
    int maxClients = 0;
    int privateClients = 0;
    int pure = 0;
    int punkbuster = 0;
    int needPass = 0;
    int ranked = 0;
    int rules = 0;
    int bytes = 0;
    std::string gametype;
    std::string mod;
    std::string map;
    std::string version;
    std::string hostname;
    std::vector<ManifestPlayer> playerList;
};

struct ManifestMaster {
    int game = 0;
    std::string kind; // "q3" or "q4"
    uint16_t port = 0;
};

struct Manifest {
    std::vector<ManifestServer> servers;
    std::vector<ManifestMaster> masters;
    uint16_t httpPort = 0; // 0: no HTTP side
    std::string httpListPath;
    bool ready = false;

    const ManifestMaster* MasterOf(int game) const;

    const ManifestServer* Find(uint16_t port) const;
    std::vector<const ManifestServer*> OfGame(int game) const;
};

std::string ManifestHeader();
// The server line and its player lines, each ended by a newline.
std::string ManifestLines(const SimServer& server, const std::string& address, size_t replyBytes,
                          bool withPlayers);

std::string MasterLine(int game, const std::string& kind, uint16_t port);
std::string HttpLine(uint16_t port, const std::string& listPath);

// Adds one line to `manifest`; false for a line that is not part of the format.
bool ReadManifestLine(const std::string& line, Manifest& manifest);

} // namespace sim
