#pragma once
// The hostile forms of --malformed seen from servers on the internet, beyond
// the broken replies of ServerModel.h: replies as large as a datagram gets,
// thousands of players, rules without values, NUL bytes, invalid UTF-8 and
// direction overrides in names (content forms); and replies from a port that
// was not asked, replies nobody asked for, and one reply a thousand times
// (wire forms). Masters can list a flood of addresses beyond their servers.
#include "tools/sim/MasterEndpoint.h"
#include "tools/sim/ServerModel.h"

#include <netinet/in.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

inline constexpr ServerState kHostileStates[] = {
    ServerState::Huge,     ServerState::Crowd,     ServerState::Valueless, ServerState::NulNames,
    ServerState::BadText,  ServerState::OtherPort, ServerState::Unasked,   ServerState::Repeat};

// The largest UDP payload over IPv4; the huge and crowded replies stay below it.
inline constexpr size_t kMaxDatagramBytes = 65507;
// How often a repeating server sends its reply to one request.
inline constexpr int kRepeatCount = 1000;

bool IsHostile(ServerState state);
// A wire form: the reply itself is well-formed, the way it is sent is not.
bool IsHostileWire(ServerState state);

// The reply of a server in a hostile content form (a wire form's reply is the full one).
std::string BuildHostileReply(const SimServer& server, int32_t challenge);

// Sends `reply` to `to` the way the server's wire form does, from `fd` or
// from sockets of its own. Returns the datagrams sent.
int SendHostile(int fd, const SimServer& server, const std::string& reply, const sockaddr_in& to);

// `count` addresses on 127.0.0.0/8 that no simulated server answers on, for
// a master to list after its servers.
std::vector<MasterEntry> FloodEntries(int count, uint64_t seed);

} // namespace sim
