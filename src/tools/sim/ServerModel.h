#pragma once
// What one simulated game server is: its game, how it behaves on the wire, the
// key/value rules and players it reports, and the values a client should read
// from them (written to the manifest so tests can compare).
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sim {

inline constexpr int kGameCount = 9;

// How a game's servers are asked and how they answer.
enum class Family {
    Quake3,   // "getstatus" -> "statusResponse"
    Warsow,   // "getinfo" -> "infoResponse" with a team number on each player line
    Quake4,   // idTech 4 "getInfo", 23-byte header
    QuakeWars // idTech 4 "getInfo", 31-byte header, bot flags and a ranked flag
};

Family GameFamily(int game);
bool IsIdTech4(int game);
const char* GameProtocolName(int game);          // "et", "etqw", ... ; "" outside 0..8
std::optional<int> GameFromName(const std::string& text); // protocol name or index

enum class ServerState {
    Ok,           // answers with the full reply
    Bare,         // Warsow only: an infoResponse without closing newline or player lines
    Dead,         // never answers
    Cut,          // the full reply cut short at a random byte
    Unterminated, // the rules without their terminator, nothing after them
    Garbage,      // the right header, then random bytes
    Oversized,    // a well-formed reply of more than 10240 bytes
    WrongHeader,  // a console print (Quake III family) or a disconnect (idTech 4)
    // The hostile forms (tools/sim/HostileForms.h).
    Huge,         // a well-formed reply just below the datagram limit
    Crowd,        // thousands of players
    Valueless,    // rules with empty values and a key without one
    NulNames,     // NUL bytes inside the server and player names
    BadText,      // invalid UTF-8, direction overrides and line breaks in names
    OtherPort,    // the reply comes from a port that was not asked
    Unasked,      // the reply, then replies to requests never sent
    Repeat        // the same reply a thousand times
};

inline constexpr ServerState kMalformedStates[] = {ServerState::Cut, ServerState::Unterminated,
                                                   ServerState::Garbage, ServerState::Oversized,
                                                   ServerState::WrongHeader};

const char* StateName(ServerState state);
std::optional<ServerState> StateFromName(const std::string& text);
bool IsMalformed(ServerState state); // the broken replies above and the hostile forms

struct SimPlayer {
    int slot = 0;       // ET slot / idTech 4 client number
    int score = 0;      // Quake 4: the rate field
    int ping = 0;
    std::string team;   // ET slot character, Warsow team number, Quake Wars bot flag ("1"/"0")
    std::string clan;   // idTech 4 clan text / clan tag
    int clanPosition = 0; // Quake Wars: 0 = tag before the name, 1 = after
    std::string name;
    bool bot = false;
};

struct SimServer {
    int game = 0;
    int index = 0;         // position among this game's servers
    uint16_t port = 0;     // set when bound
    std::string address;   // where it is served; set when bound
    ServerState state = ServerState::Ok;
    int delayMs = 0;
    uint64_t shapeSeed = 0; // drives the random parts of malformed replies

    std::vector<std::pair<std::string, std::string>> rules; // in reply order
    std::vector<SimPlayer> players;                          // in reply order

    // The values the rules carry, as served (raw, colour codes kept).
    std::string hostname;
    std::string map;
    std::string mod;      // gamename; Call of Duty 4 with "mod" 1: fs_game
    std::string gametype; // g_gametype, si_gametype or si_rules, as sent
    std::string version;
    int maxClients = 0;   // sv_maxclients / si_maxPlayers as sent
    int privateClients = 0;
    int pure = 0;
    int punkbuster = 0;
    int needPass = 0;
    int bots = 0;         // ET: omnibot_enable; Quake Wars: players with the bot flag
    int ranked = 0;       // Quake Wars only
};

// Builds server `index` of `game` for `seed` with the given state and delay.
// The same arguments always give the same server.
SimServer GenerateServer(int game, int index, uint64_t seed, ServerState state, int delayMs);

} // namespace sim
