#include "protocol/PlayerRuleLists.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// strdup that keeps an absent text absent; false when the copy could not be made.
bool DuplicateText(const char* text, char*& copy)
{
    copy = nullptr;
    if (!text)
        return true;
    copy = ::strdup(text);
    return copy != nullptr;
}

} // namespace

PLAYER_INFO* NewPlayerNode(uint8_t cClientNum, int32_t nPing, int32_t nScore, const char* szName,
                           const char* szTeam)
{
    auto* node = static_cast<PLAYER_INFO*>(std::calloc(1, sizeof(PLAYER_INFO)));
    if (!node)
        return nullptr;
    node->cClientNum = cClientNum;
    node->nPing = nPing;
    node->nScore = nScore;
    if (!DuplicateText(szName, node->szName) || !DuplicateText(szTeam, node->szTeam)) {
        std::free(node->szName);
        std::free(node);
        return nullptr;
    }
    return node;
}

SERVER_RULES* NewRuleNode(const char* szRuleName, const char* szRuleValue)
{
    auto* node = static_cast<SERVER_RULES*>(std::calloc(1, sizeof(SERVER_RULES)));
    if (!node)
        return nullptr;
    if (!DuplicateText(szRuleName, node->szRuleName) ||
        !DuplicateText(szRuleValue, node->szRuleValue)) {
        std::free(node->szRuleName);
        std::free(node);
        return nullptr;
    }
    return node;
}

const char* FindRule(const char* key, const SERVER_RULES* rules)
{
    if (!key)
        return nullptr;
    for (const SERVER_RULES* rule = rules; rule; rule = rule->pNext) {
        if (rule->szRuleName && ::strcasecmp(rule->szRuleName, key) == 0)
            return rule->szRuleValue;
    }
    return nullptr;
}

void FreeRuleList(SERVER_RULES*& head)
{
    SERVER_RULES* rule = head;
    head = nullptr;
    while (rule) {
        SERVER_RULES* next = rule->pNext;
        std::free(rule->szRuleName);
        std::free(rule->szRuleValue);
        std::free(rule);
        rule = next;
    }
}

void FreePlayerList(PLAYER_INFO*& head)
{
    PLAYER_INFO* player = head;
    head = nullptr;
    while (player) {
        PLAYER_INFO* next = player->pNext;
        std::free(player->szName);
        std::free(player->szTeam);
        std::free(player);
        player = next;
    }
}

PLAYER_INFO* CopyPlayer(PLAYER_INFO*& list, const PLAYER_INFO* player)
{
    if (!player)
        return nullptr;
    PLAYER_INFO* copy = NewPlayerNode(player->cClientNum, player->nPing, player->nScore,
                                      player->szName, player->szTeam);
    if (!copy)
        return nullptr;
    PLAYER_INFO** tail = &list;
    while (*tail)
        tail = &(*tail)->pNext;
    *tail = copy;
    return copy;
}
