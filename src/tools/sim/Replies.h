#pragma once
// The bytes a simulated server sends, and the requests it answers.
#include "tools/sim/ServerModel.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace sim {

// The largest reply a client reads; oversized replies go beyond it.
inline constexpr size_t kMaxReplyBytes = 10240;

// Bytes before the first key: "\xff\xff\xff\xffstatusResponse\n\\" (20),
// "\xff\xff\xff\xffinfoResponse\n\\" (18), or the idTech 4 headers (23 and 31).
size_t ReplyHeaderSize(int game);

// The request a client sends to a server of `game` (idTech 4: with `challenge`).
std::string MakeRequest(int game, int32_t challenge = 1);

// When `data` is the request a server of `game` answers, its challenge (0 for the
// Quake III family); anything else is ignored, as real servers do.
std::optional<int32_t> MatchRequest(int game, const uint8_t* data, size_t size);

// The well-formed reply, whatever the server's state.
std::string BuildFullReply(const SimServer& server, int32_t challenge = 1);

// What the server sends in its state; empty for a dead server.
std::string BuildReply(const SimServer& server, int32_t challenge = 1);

} // namespace sim
