#pragma once
// Decoders of the two reply formats, written from the wire formats alone so
// the tests do not trust the simulator's own builders.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wire {

using Rules = std::vector<std::pair<std::string, std::string>>;

const std::string* FindRule(const Rules& rules, const std::string& key);

struct QuakeLine {
    int score = 0;
    int ping = 0;
    std::string name;
    std::optional<std::string> team; // Warsow: the text after the closing quote
};

struct QuakeReply {
    std::string word;        // "statusResponse" / "infoResponse"
    Rules rules;
    bool terminated = false; // the rules end with a newline
    std::vector<QuakeLine> lines;
};

// Strict: nothing may be left over or out of shape. Nothing when the bytes are not
// a Quake III-family reply; `withTeam` expects Warsow's team numbers.
std::optional<QuakeReply> DecodeQuake(const std::string& bytes, bool withTeam);

struct IdPlayer {
    int slot = 0;
    int ping = 0;
    uint32_t rate = 0;   // Quake 4
    int clanPosition = 0; // Quake Wars
    std::string name;
    std::string clan;
    int bot = 0;          // Quake Wars
};

struct IdReply {
    int32_t challenge = 0;
    uint32_t protocol = 0;
    Rules rules;
    size_t rulesStart = 0;
    bool terminated = false; // the two zero bytes after the rules were there
    std::vector<IdPlayer> players;
    int ranked = -1;          // Quake Wars, after the end marker
};

// Strict as DecodeQuake; `wars` selects the Quake Wars form.
std::optional<IdReply> DecodeIdTech4(const std::string& bytes, bool wars);

} // namespace wire
