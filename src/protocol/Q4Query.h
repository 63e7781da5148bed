#pragma once
// The idTech 4 info query of ET Quake Wars (game 1) and Quake 4 (game 3).
//
// The two games answer "getInfo" with the same kind of byte datagram but
// differ in the header size and the player record layout, so every call takes
// the form it reads; nothing about the form is kept between calls, and
// queries of both games may run at the same time on different threads.
#include "protocol/QueryReceivers.h"
#include "core/ServerInfo.h"

#include <cstddef>
#include <cstdint>

enum class Idtech4Form { Quake4, QuakeWars };

// The form a game's servers speak: ET Quake Wars (1) uses the Quake Wars
// form, every other game the Quake 4 form.
Idtech4Form Idtech4FormForGame(int game);

// The request datagram: FF FF "getInfo" 00 01 00 00 00.
inline constexpr size_t Q4_REQUEST_SIZE = 14;
extern const uint8_t Q4_REQUEST[Q4_REQUEST_SIZE];

// Reads the key/value pairs of `reply` (`length` bytes) into `rules` (set to
// the new list, null when no pair was complete) and returns where the player
// records begin: just after the two closing zero bytes in the Quake 4 form,
// on them in the Quake Wars form (Q4_ParsePlayers steps over them).
//
// Returns null, with no rules, when the text at byte 4 is "disconnect" or the
// reply is shorter than its form's header (23 or 31 bytes).
//
// Nothing past `reply + length` is read. Every key and value must end with
// its zero byte inside the datagram: a reply cut short yields the pairs
// completed before the cut, and then no players (the returned position is
// the end of the datagram). A key whose value is missing or cut yields no
// node, so every node has a key and a value.
const uint8_t* Q4_ParseInfo(SERVER_RULES*& rules, const uint8_t* reply, size_t length,
                            Idtech4Form form);

// Reads the player records from `start` up to `end` and returns them as a new
// list (null when there are none); `count` is set to the number of nodes.
// Sets record.cBots to the number of bots (Quake Wars form; 0 otherwise) and
// sets record.bRanked when the end marker carries the ranked flag; bRanked is
// never cleared here. Touches no other field.
//
// Records are read only when the first one starts with client number 0 or 1.
// Reading stops at the end marker (client number 32); a record that does not
// fit wholly before `end` (fixed fields, both texts with their zero bytes, the
// bot flag) ends the list, so a cut reply keeps the players completed before
// the cut.
PLAYER_INFO* Q4_ParsePlayers(SERVER_INFO& record, const uint8_t* start, const uint8_t* end,
                             int32_t& count, Idtech4Form form);

// Fills the record from a parsed reply: bNew 0, bAnswered 1, nPlayers
// `playerCount`, then each of these only when its key is present: "si_name",
// "si_map" (a path such as "maps/area22.entities" is cut to "area22"),
// "gamename", "si_gametype" else "si_rules", "si_pure",
// "net_serverPunkbusterEnabled" else "sv_punkbuster", "si_usepass" else
// "si_needPass", "si_privatePlayers" else "si_privateClients",
// "si_maxPlayers". Game types and mods are looked up for record.cGameIndex.
void Q4_ApplyInfo(SERVER_INFO& record, const SERVER_RULES* rules, int32_t playerCount);

// Asks the server of `record` for its info with one request and at most one
// reply within `timeoutMs` milliseconds (the caller's copy of the socket
// time-out), and fills the record from the answer. Returns -1 for a null record,
// when no socket could be opened (the record is then unchanged) or when the
// send failed (cFailures + 1); otherwise 0, also when no answer came
// (cFailures + 1, dwPing stays 9999) or the server said "disconnect" (only
// dwPing changes). cFailures stops at 127.
//
// With players in the reply, `players` (when given) and then the registered
// OnPlayersReceived get the list; `rules` (when given) gets the rule list.
// When `players` is given, both lists stay attached to the record until its
// next query; otherwise they are released before the call returns. Receivers
// run on the calling thread.
int Q4_QueryServer(SERVER_INFO* record, int timeoutMs, const PlayerListReceiver& players,
                   const RuleListReceiver& rules, Idtech4Form form);

// The pieces of Q4_QueryServer that any scan engine shares (the request is
// Q4_REQUEST): Q4_BeginQuery releases the record's lists and sets dwPing
// 9999; Q4_ApplyReply fills the readied record from the reply that came
// `pingMs` after the request, as Q4_QueryServer does.
void Q4_BeginQuery(SERVER_INFO& record);
void Q4_ApplyReply(SERVER_INFO& record, const char* reply, int32_t length, int32_t pingMs,
                   const PlayerListReceiver& players, const RuleListReceiver& rules,
                   Idtech4Form form);

// Q4_QueryServer, then the registered OnServerUpdated with the record's
// nIndex. Does nothing for a null record.
void Q4_QueryAndNotify(SERVER_INFO* record, int timeoutMs, const PlayerListReceiver& players,
                       const RuleListReceiver& rules, Idtech4Form form);
