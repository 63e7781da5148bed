#pragma once
// The player and rule lists one status reply builds. Nodes and their texts
// live on the C heap (calloc/strdup): build them with NewPlayerNode and
// NewRuleNode, release them with FreePlayerList and FreeRuleList.
#include "protocol/ServerInfo.h"

#include <cstdint>

// A new unlinked node with copies of both texts (null stays null); null when
// memory runs out.
PLAYER_INFO* NewPlayerNode(uint8_t cClientNum, int32_t nPing, int32_t nScore, const char* szName,
                           const char* szTeam);
SERVER_RULES* NewRuleNode(const char* szRuleName, const char* szRuleValue);

// Value of the first rule whose name equals `key` ignoring case; null when absent.
const char* FindRule(const char* key, const SERVER_RULES* rules);

// Release every node with its texts; the head becomes null.
void FreeRuleList(SERVER_RULES*& head);
void FreePlayerList(PLAYER_INFO*& head);

// Appends a deep copy of `player` (both texts duplicated) at the end of
// `list`. Returns the new node, or null when `player` is null or memory runs out.
PLAYER_INFO* CopyPlayer(PLAYER_INFO*& list, const PLAYER_INFO* player);
