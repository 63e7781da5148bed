#pragma once
// The remote console of a simulated server: the command datagrams it accepts
// and the answers it sends, in the forms real servers use (Quake III engine:
// FF FF FF FF "print\n" and text; idTech 4: FF FF "print" 00, a 4-byte id and
// zero-terminated text). Long answers come in several datagrams, cut at line
// ends, as a server's output buffer flushes.
#include "tools/sim/ServerModel.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// The most text one answer datagram carries.
inline constexpr size_t kRconChunkBytes = 1008;

struct RconRequest {
    std::string password;
    std::string command;
};

// The password and command of a console datagram for a server of `game`;
// nothing for anything else. The Quake III-engine form takes the password
// quoted or bare.
std::optional<RconRequest> MatchRconRequest(int game, const uint8_t* data, size_t size);

// The datagrams `server` sends for `request` when its console password is
// `password`: "Bad rconpassword." for a wrong one; for the right one
// "status" (map and player table), "serverinfo" (the rules as one
// backslash-separated line), "echo TEXT" (the text) and, for any other
// command, an answer without text.
std::vector<std::string> RconReplies(const SimServer& server, const std::string& password,
                                     const RconRequest& request);

} // namespace sim
