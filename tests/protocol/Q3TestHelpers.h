#pragma once
// Shared by the Quake III-family tests: datagram text, and the parsed lists
// turned into plain values for comparisons.
#include "core/ServerInfo.h"

#include "RecordTestHelpers.h"

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace q3test {

// FF FF FF FF followed by `text`.
inline std::string Datagram(std::string_view text)
{
    return std::string("\xFF\xFF\xFF\xFF", 4) + std::string(text);
}

// Stands for an absent team text.
inline const char* const kNoTeam = "<none>";

struct PlayerRow {
    int32_t score;
    int32_t ping;
    std::string name;
    std::string team;
    bool operator==(const PlayerRow&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const PlayerRow& p)
{
    return out << "{" << p.score << ", " << p.ping << ", \"" << p.name << "\", " << p.team << "}";
}

using prototest::RuleRows;
using prototest::Rules;
using prototest::ZeroRecord;

inline std::vector<PlayerRow> PlayerRows(const PLAYER_INFO* players)
{
    std::vector<PlayerRow> rows;
    for (const PLAYER_INFO* p = players; p; p = p->pNext)
        rows.push_back({p->nScore, p->nPing, p->szName ? p->szName : "<null name>",
                        p->szTeam ? p->szTeam : kNoTeam});
    return rows;
}

} // namespace q3test
