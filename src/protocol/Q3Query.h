#pragma once
// The status query of the Quake III family: Enemy Territory (0), Quake 3 (2),
// Return to Castle Wolfenstein (4), Call of Duty (5), Call of Duty 2 (6),
// Warsow (7) and Call of Duty 4 (8).
//
// The parsers are pure: they read only the bytes they are given, touch no
// socket, global, log or UI, and may run on any number of threads at once.
#include "protocol/QueryReceivers.h"
#include "core/ServerInfo.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Request datagrams: FF FF FF FF then the text with its zero byte.
inline constexpr size_t Q3_GETSTATUS_SIZE = 14; // "getstatus\0"
inline constexpr size_t Q3_GETINFO_SIZE = 12;   // "getinfo\0", Warsow only
extern const char Q3_GETSTATUS[Q3_GETSTATUS_SIZE];
extern const char Q3_GETINFO[Q3_GETINFO_SIZE];

// Longest "P" (Enemy Territory team slots) text kept; the rest is ignored.
inline constexpr size_t Q3_SLOT_TEXT_MAX = 149;

// Queries `record` in place: one request, at most one reply within
// `timeoutMs` milliseconds (the caller's copy of the socket time-out).
// Releases lists still attached to the record first and again at the end
// (receivers see them in between).
//
// Returns -1 when `record` is null, the address does not resolve or no
// socket connects (nothing else changes), or the send fails (cFailures + 1).
// Otherwise 0: with no reply cFailures grows by one and dwPing stays 9999; a
// reply sets dwPing, and when it is a status or info reply fills the fields,
// clears bNew and sets bAnswered.
int Q3_QueryServer(SERVER_INFO* record, int timeoutMs, const PlayerListReceiver& playerReceiver = {},
                   const RuleListReceiver& ruleReceiver = {});

// The pieces of Q3_QueryServer that any scan engine shares, so a record
// comes out of a query the same whichever way its datagrams travelled:
//
// The request datagram of game `game` (getinfo for Warsow, else getstatus).
std::string_view Q3_RequestFor(int game);
// Readies a record for its query: releases its lists, sets dwPing 9999 and
// looks up its country when that is not known yet.
void Q3_BeginQuery(SERVER_INFO& record);
// Fills a readied record from the reply that came `pingMs` after the
// request: dwPing, and for a status or info reply the fields, the receivers
// and the registered OnPlayersReceived. Lists are released before it returns.
void Q3_ApplyReply(SERVER_INFO& record, const char* reply, int32_t length, int32_t pingMs,
                   const PlayerListReceiver& playerReceiver = {},
                   const RuleListReceiver& ruleReceiver = {});

// Q3_QueryServer, then the registered OnServerUpdated with record->nIndex.
// Does nothing for a null record.
void Q3_QueryAndNotify(SERVER_INFO* record, int timeoutMs,
                       const PlayerListReceiver& playerReceiver = {},
                       const RuleListReceiver& ruleReceiver = {});

// Reads the key/value text of a reply of `length` bytes.
//
// Returns null (and `rules` null) when byte 4 starts neither
// "statusResponse" nor "infoResponse". Otherwise `rules` gets one node per
// pair in reply order (null when there is none) and the result is where the
// player lines begin, never past reply + length.
//
// The text ends at a newline or at the end of the datagram (info replies
// often have no closing newline); a last value runs to whichever comes first.
// Text with no backslash after it up to the line's end is a value whose key
// is missing: it yields no node, and the key/value part ends there.
const char* Q3_ParseInfoString(SERVER_RULES*& rules, const char* reply, int32_t length);

// Reads the player lines `score ping "name"` (Warsow: `... "name" team`)
// from `start` up to `end` or the first zero byte, whichever comes first,
// and returns them as a new list; `count` grows by one per node.
//
// Enemy Territory players take their team words from `slotText` (the "P"
// value: one character per slot, "-" for an empty one); a character outside
// "0".."4", or no character left, gives no team. A line without the two
// spaces that separate score, ping and name is skipped, as is an empty line.
PLAYER_INFO* Q3_ParsePlayers(const SERVER_INFO& record, const char* start, const char* end,
                             int32_t& count, const char* slotText);

// One parsed reply: the rule list, the player list and the number of players.
struct Q3_REPLY {
    SERVER_RULES* rules = nullptr;
    PLAYER_INFO* players = nullptr;
    int32_t count = 0;
};

// Q3_ParseInfoString, then Q3_ParsePlayers over the rest of the reply with
// the first Q3_SLOT_TEXT_MAX characters of "P" as the slot text. Returns
// false (and empty lists) when the reply is neither a status nor an info
// reply. The caller releases both lists.
bool Q3_ParseReply(const SERVER_INFO& record, const char* reply, int32_t length, Q3_REPLY& out);

// Sets the record's fields from a parsed reply: bNew 0, bAnswered 1,
// nPlayers = playerCount, then each field whose key is present.
void Q3_ApplyRules(SERVER_INFO& record, const SERVER_RULES* rules, int32_t playerCount);

// How each game's replies tell its bots:
//   Quake 3 and Return to Castle Wolfenstein: the idTech 3 server lists bots
//     as players with ping 0 (OpenArena with 24 bots sends 24 such lines);
//   Enemy Territory: the "omnibot_enable" rule (Q3_ApplyRules);
//   Call of Duty 1, 2, 4 and Warsow: no sign in the reply, cBots stays as set.
bool Q3_BotsHavePingZero(int game);

// Sets cBots from the player list for the games whose bots have ping 0
// (at most 127); other games' records are left alone. Call after Q3_ApplyRules.
void Q3_ApplyPlayers(SERVER_INFO& record, const PLAYER_INFO* players);
