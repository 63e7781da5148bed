/*
 * Holds the selected server's player and rule rows behind one mutex. The fills turn the query's
 * linked lists into rows before taking the lock, then move them in and notify the views, which
 * fetch copies through PlayerRows and RuleRows. SortPlayerList reorders the stored player rows in
 * place. A later fill brings the server's order back, since filling does not sort and leaves the
 * flags alone.
 */
#include "browse/PlayerList.h"

#include "browse/CompareText.h"
#include "browse/DisplayText.h"
#include "core/EngineEvents.h"
#include "protocol/ColorCodes.h"

#include <algorithm>
#include <array>
#include <mutex>

namespace {

constexpr int kPlayerSortColumns = 4; // "Team", "Name", "Rate/XP", "Ping"

std::mutex g_rowsMutex;
std::vector<PLAYER_ROW> g_players;
std::vector<RULE_ROW> g_rules;
// One flag for each sortable column, at index column - 1; 1 means smaller first. Guarded by
// g_rowsMutex like the rows.
std::array<int8_t, kPlayerSortColumns> g_sortFlags{1, 1, 1, 1};

std::string PlainText(const char* text)
{
    char plain[256];
    RemoveColorCodes(text, plain, static_cast<int32_t>(sizeof(plain)));
    return DisplayText(plain);
}

PLAYER_ROW MakeRow(const PLAYER_INFO& player, size_t position)
{
    PLAYER_ROW row;
    row.number = std::to_string(position + 1);
    if (player.szTeam)
        row.team = PlainText(player.szTeam);
    row.name = player.szName ? PlainText(player.szName) : std::string();
    row.score = std::to_string(player.nScore);
    row.ping = std::to_string(player.nPing);
    // Null becomes an empty string, because a std::string must not be built from a null pointer.
    row.rawTeam = player.szTeam ? player.szTeam : "";
    row.rawName = player.szName ? player.szName : "";
    row.nScore = player.nScore;
    row.nPing = player.nPing;
    return row;
}

// -1, 0 or 1 by the column's key, smaller first.
int ComparePlayers(const PLAYER_ROW& a, const PLAYER_ROW& b, int column)
{
    switch (column) {
    case 1:
        return CompareText(a.rawTeam.c_str(), b.rawTeam.c_str());
    case 2:
        return CompareText(a.rawName.c_str(), b.rawName.c_str());
    case 3: {
        // Unsigned, so a negative score sorts above every other.
        const uint32_t x = static_cast<uint32_t>(a.nScore), y = static_cast<uint32_t>(b.nScore);
        // Comparing instead of subtracting keeps the result right over the whole range, where a
        // 32-bit difference could wrap.
        return (x > y) - (x < y);
    }
    case 4: {
        // Unsigned here too: a ping of -1 counts as 4294967295 and sorts as the greatest.
        const uint32_t x = static_cast<uint32_t>(a.nPing), y = static_cast<uint32_t>(b.nPing);
        return (x > y) - (x < y);
    }
    default:
        return 0;
    }
}

void Notify()
{
    // Callers release g_rowsMutex first: the mutex is not recursive, so a listener reading the
    // rows on this same thread would otherwise lock it twice.
    ReportEngineEvent([](EngineEvents& events) { events.ServerDetailsChanged(); });
}

} // namespace

int FillPlayerList(const PLAYER_INFO* first)
{
    std::vector<PLAYER_ROW> rows;
    // The size before the push is the row's position, so the first player gets 0 and is numbered
    // "1".
    for (const PLAYER_INFO* p = first; p; p = p->pNext)
        rows.push_back(MakeRow(*p, rows.size()));
    {
        std::lock_guard<std::mutex> lock(g_rowsMutex);
        g_players = std::move(rows);
    }
    Notify();
    return 0;
}

int FillRuleList(const SERVER_RULES* first)
{
    std::vector<RULE_ROW> rows;
    for (const SERVER_RULES* r = first; r; r = r->pNext)
        rows.push_back({DisplayText(r->szRuleName ? r->szRuleName : ""), DisplayText(r->szRuleValue ? r->szRuleValue : "")});
    {
        std::lock_guard<std::mutex> lock(g_rowsMutex);
        g_rules = std::move(rows);
    }
    Notify();
    return 0;
}

void ClearPlayerAndRuleRows()
{
    {
        std::lock_guard<std::mutex> lock(g_rowsMutex);
        g_players.clear();
        g_rules.clear();
    }
    Notify();
}

std::vector<PLAYER_ROW> PlayerRows()
{
    std::lock_guard<std::mutex> lock(g_rowsMutex);
    return g_players;
}

std::vector<RULE_ROW> RuleRows()
{
    std::lock_guard<std::mutex> lock(g_rowsMutex);
    return g_rules;
}

void SortPlayerList(int column)
{
    {
        std::lock_guard<std::mutex> lock(g_rowsMutex);
        // The flags flip on every call, whichever column was clicked. After a reset, a click on
        // "Name" sorts greater first and a following click on "Ping" smaller first.
        for (int8_t& flag : g_sortFlags)
            flag = flag ? 0 : 1;
        if (column >= 1 && column <= kPlayerSortColumns) {
            const bool smallerFirst = g_sortFlags[static_cast<size_t>(column - 1)] != 0;
            std::stable_sort(g_players.begin(), g_players.end(),
                             [&](const PLAYER_ROW& a, const PLAYER_ROW& b) {
                                 const int order = ComparePlayers(a, b, column);
                                 // Both directions use a strict comparison, so equal keys are
                                 // never "before" each other. std::stable_sort requires that, and
                                 // it keeps their order.
                                 return smallerFirst ? order < 0 : order > 0;
                             });
        }
    }
    Notify();
}

void ResetPlayerListSort()
{
    // Only the flags change; the rows stay as they are, so the views are not notified.
    std::lock_guard<std::mutex> lock(g_rowsMutex);
    g_sortFlags.fill(1);
}
