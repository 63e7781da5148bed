#pragma once
// The player and rule lists one status reply builds. Each node and its texts
// share one heap block (a reply builds thousands of them, and one allocation
// per node instead of three is most of the parse cost): build nodes with the
// New* functions, release lists with FreePlayerList and FreeRuleList, and never
// free or replace a node's text pointers on their own.
#include "core/ServerInfo.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// A new unlinked node with copies of both texts (null stays null); null when
// memory runs out.
PLAYER_INFO* NewPlayerNode(uint8_t cClientNum, int32_t nPing, int32_t nScore, const char* szName,
                           const char* szTeam);
SERVER_RULES* NewRuleNode(const char* szRuleName, const char* szRuleValue);

// The same from counted texts, which need not be zero-terminated; a null
// `team` gives a null szTeam.
PLAYER_INFO* NewPlayerNodeFrom(uint8_t cClientNum, int32_t nPing, int32_t nScore,
                               std::string_view name, const char* team, size_t teamLength);
SERVER_RULES* NewRuleNodeFrom(std::string_view name, std::string_view value);

// Value of the first rule whose name equals `key` ignoring case; null when absent.
const char* FindRule(const char* key, const SERVER_RULES* rules);

// Release every node with its texts; the head becomes null.
void FreeRuleList(SERVER_RULES*& head);
void FreePlayerList(PLAYER_INFO*& head);

// Appends a deep copy of `player` (both texts duplicated) at the end of
// `list`. Returns the new node, or null when `player` is null or memory runs out.
PLAYER_INFO* CopyPlayer(PLAYER_INFO*& list, const PLAYER_INFO* player);
