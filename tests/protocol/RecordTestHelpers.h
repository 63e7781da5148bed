#pragma once
// Shared by the query tests of both families: rule lists turned into plain
// values, and a zeroed record of a game.
#include "core/ServerInfo.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace prototest {

using RuleRows = std::vector<std::pair<std::string, std::string>>;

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

} // namespace prototest
