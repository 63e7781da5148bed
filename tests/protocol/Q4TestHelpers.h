/*
 * Turns a parsed player list into plain rows that a test can compare and print. PlayerRows walks
 * the linked records and copies each into a PlayerRow, and the rule and record helpers of
 * prototest are made available under the same namespace.
 */
#pragma once
// Shared by the idTech 4 query tests: parsed lists turned into plain values.
#include "protocol/Q4Query.h"

#include "RecordTestHelpers.h"

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace q4test {

struct PlayerRow {
    int client;
    int32_t ping;
    int32_t score;
    std::string name;
    std::string team;
    bool operator==(const PlayerRow&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const PlayerRow& p)
{
    return out << "{client " << p.client << ", ping " << p.ping << ", score " << p.score << ", \""
               << p.name << "\", \"" << p.team << "\"}";
}

using prototest::RuleRows;
using prototest::Rules;
using prototest::ZeroRecord;

inline std::vector<PlayerRow> PlayerRows(const PLAYER_INFO* players)
{
    std::vector<PlayerRow> rows;
    // A null text becomes a visible marker, so a missing name never compares equal to an empty
    // one.
    for (const PLAYER_INFO* p = players; p; p = p->pNext)
        rows.push_back({p->cClientNum, p->nPing, p->nScore, p->szName ? p->szName : "<null name>",
                        p->szTeam ? p->szTeam : "<null team>"});
    return rows;
}

} // namespace q4test
