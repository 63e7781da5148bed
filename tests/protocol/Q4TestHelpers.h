#pragma once
// Shared by the idTech 4 query tests: parsed lists turned into plain values.
#include "protocol/Q4Query.h"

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

using RuleRows = std::vector<std::pair<std::string, std::string>>;

inline std::vector<PlayerRow> PlayerRows(const PLAYER_INFO* players)
{
    std::vector<PlayerRow> rows;
    for (const PLAYER_INFO* p = players; p; p = p->pNext)
        rows.push_back({p->cClientNum, p->nPing, p->nScore, p->szName ? p->szName : "<null name>",
                        p->szTeam ? p->szTeam : "<null team>"});
    return rows;
}

inline RuleRows Rules(const SERVER_RULES* rules)
{
    RuleRows rows;
    for (const SERVER_RULES* r = rules; r; r = r->pNext)
        rows.emplace_back(r->szRuleName ? r->szRuleName : "<null key>",
                          r->szRuleValue ? r->szRuleValue : "<null value>");
    return rows;
}

inline SERVER_INFO ZeroRecord(int game)
{
    SERVER_INFO record;
    std::memset(&record, 0, sizeof(record));
    record.cGameIndex = static_cast<int8_t>(game);
    return record;
}

} // namespace q4test
