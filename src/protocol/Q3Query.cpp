// The Quake III-family status query.
//
// Every datagram starts with FF FF FF FF (written "\xFF" x4 below).
//
// Requests:
//   "\xFF\xFF\xFF\xFFgetstatus\0"                      14 bytes, all games but Warsow
//   "\xFF\xFF\xFF\xFFgetinfo\0"                        12 bytes, Warsow
//
// Replies:
//   "\xFF\xFF\xFF\xFFstatusResponse\n\\sv_hostname\\My Server\\mapname\\oasis\\P\\-1-2\n"
//   "3 48 \"^1Red^7Player\"\n"                          score ping "name"
//   "0 999 \"\"\n"                                      a player without a name
//
//   "\xFF\xFF\xFF\xFFinfoResponse\n\\sv_hostname\\wsw\\mapname\\wca1\\g_gametype\\ca"
//                                                      often no closing newline
//   "2 40 \"player\" 3\n"                              Warsow: team number after the name
//
//   "\xFF\xFF\xFF\xFFprint\nserver is full\n"          anything else: no fields
#include "protocol/Q3Query.h"

#include "protocol/CountryLookup.h"
#include "core/EngineEvents.h"
#include "core/EventLog.h"
#include "core/GameTable.h"
#include "core/Text.h"
#include "platform/System.h"
#include "protocol/GameTypes.h"
#include "protocol/PlayerRuleLists.h"
#include "protocol/RuleKeySet.h"
#include "protocol/Udp.h"
#include "protocol/WireText.h"

#include <sys/socket.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

// Queries a game server over UDP and turns its text reply into record fields, a rule list and a
// player list. Q3_QueryServer opens the socket, lets Q3_BeginQuery reset the record, sends one
// request and hands the answer to Q3_ApplyReply. That parses the datagram in two stages, key/value
// line first and then player lines, because the player stage needs the position and the "P" text
// found by the first. The lists stay attached to the record while receivers run and are detached
// before it returns. Bot counts from players are applied after the rules, since both write cBots.
const char Q3_GETSTATUS[Q3_GETSTATUS_SIZE] = {'\xFF', '\xFF', '\xFF', '\xFF', 'g', 'e', 't',
                                              's',    't',    'a',    't',    'u', 's', '\0'};
// The zero byte is part of the datagram: 4 + 7 + 1 = 12 bytes.
const char Q3_GETINFO[Q3_GETINFO_SIZE] = {'\xFF', '\xFF', '\xFF', '\xFF', 'g', 'e',
                                          't',    'i',    'n',    'f',    'o', '\0'};

namespace {

constexpr char kStatusWord[] = "statusResponse";
constexpr char kInfoWord[] = "infoResponse";
// Drops the literal's own zero byte, because in a reply the word is followed by a newline.
constexpr size_t kStatusWordLength = sizeof(kStatusWord) - 1; // 14
constexpr size_t kInfoWordLength = sizeof(kInfoWord) - 1;     // 12
// The key/value text starts after the word, its newline and the first backslash.
constexpr size_t kStatusTextStart = 4 + kStatusWordLength + 2; // 20
constexpr size_t kInfoTextStart = 4 + kInfoWordLength + 2;     // 18

// Enemy Territory slot characters "0".."4".
const char* const kSlotTeams[] = {"Connecting", "Axis", "Allies", "Spectator", "Unknown"};

// First `c` in [p, end), else end.
const char* Find(const char* p, const char* end, char c)
{
    // Also keeps the length below from going negative, which the cast to size_t would turn into a
    // huge count.
    if (p >= end)
        return end;
    const void* hit = std::memchr(p, c, static_cast<size_t>(end - p));
    return hit ? static_cast<const char*>(hit) : end;
}

// Matches the whole text, so "3" gives "Blue" while "1", "33" or an empty text gives null, meaning
// no team.
const char* WarsowTeam(std::string_view number)
{
    if (number == "0")
        return "Spectator";
    if (number == "2")
        return "Red";
    if (number == "3")
        return "Blue";
    return nullptr;
}

int8_t LowByte(int32_t value)
{
    // Keeps the low eight bits and reads them as a signed byte: 16 stays 16, 300 becomes 44 and
    // 200 becomes -56.
    return static_cast<int8_t>(static_cast<uint8_t>(value & 0xFF));
}

// The keys a reply's fields come from. Looked up in one pass over the rules:
// per key the first rule with that name, case ignored, as FindRule would.
enum KnownKey {
    kHostname, kMapname, kGamename, kMod, kFsGame, kVersion, kPure, kGametype, kPunkbuster,
    kBattleye, kNeedpass, kPswrd, kPrivateClients, kMaxclients, kOmnibot,
    kKnownKeyCount
};

// The order must match KnownKey, because the enumerators index the values found for these names.
// Add a key at the same position in both.
constexpr const char* kKnownKeyNames[kKnownKeyCount] = {
    "sv_hostname",   "mapname",     "gamename",   "mod",   "fs_game",           "version",
    "sv_pure",       "g_gametype",  "sv_punkbuster", "sv_battleye", "g_needpass", "pswrd",
    "sv_privateClients", "sv_maxclients", "omnibot_enable",
};

constexpr RuleKeySet<kKnownKeyCount> kKnownKeys(kKnownKeyNames);

} // namespace

// Walks the line with pointers into the reply and copies each pair into a node, so the list does
// not depend on the reply buffer afterwards. A non-null result with null `rules` is possible and
// still means the reply word was recognised.
const char* Q3_ParseInfoString(SERVER_RULES*& rules, const char* reply, int32_t length)
{
    rules = nullptr;
    if (!reply || length <= 0)
        return nullptr;
    const size_t size = static_cast<size_t>(length);
    const char* const end = reply + size;

    size_t start;
    // Only the word itself has to fit here. A datagram of exactly 18 bytes passes although its
    // text would start at 20, which is why the start is clamped to the size below.
    if (size >= 4 + kStatusWordLength && std::memcmp(reply + 4, kStatusWord, kStatusWordLength) == 0)
        start = kStatusTextStart;
    else if (size >= 4 + kInfoWordLength && std::memcmp(reply + 4, kInfoWord, kInfoWordLength) == 0)
        start = kInfoTextStart;
    else
        return nullptr;

    // Points at the link to fill next, first the head and then the last node's pNext, so appending
    // keeps reply order without walking the list.
    SERVER_RULES** tail = &rules;
    const char* p = reply + (start < size ? start : size);
    // The key/value text is one line: keys and values end at a backslash or
    // at this line's end.
    const char* const lineEnd = Find(p, end, '\n');
    // With no newline in the datagram this is `end`, and the player stage then finds nothing to
    // read.
    const char* const after = lineEnd < end ? lineEnd + 1 : end;
    while (p < lineEnd) {
        const char* keyEnd = Find(p, lineEnd, '\\');
        if (keyEnd == lineEnd)
            return after; // a value whose key is missing: no node

        const char* value = keyEnd + 1;
        const char* valueEnd = Find(value, lineEnd, '\\');
        SERVER_RULES* node =
            NewRuleNodeFrom(std::string_view(p, static_cast<size_t>(keyEnd - p)),
                            std::string_view(value, static_cast<size_t>(valueEnd - value)));
        // Out of memory: the pairs read so far stay in `rules`, and returning `end` makes the
        // caller see no player lines.
        if (!node)
            return end;
        *tail = node;
        tail = &node->pNext;

        if (valueEnd == lineEnd)
            return after; // the last value; info replies often lack the newline
        // May land exactly on lineEnd. The loop then stops and the newline itself is returned,
        // which the player parser skips as an empty line.
        p = valueEnd + 1;
    }
    // Here the line ends right after a backslash, between two pairs.
    return p;
}

PLAYER_INFO* Q3_ParsePlayers(const SERVER_INFO& record, const char* start, const char* end,
                             int32_t& count, const char* slotText)
{
    // `count` is left as it was, here and elsewhere it is only added to, so the caller sets its
    // starting value.
    if (!start || !end || start >= end)
        return nullptr;
    // The player lines end at the first zero byte, if one comes before `end`.
    if (const void* zero = std::memchr(start, '\0', static_cast<size_t>(end - start)))
        end = static_cast<const char*>(zero);

    const int game = record.cGameIndex;
    const char* slot = slotText ? slotText : "";
    PLAYER_INFO* head = nullptr;
    PLAYER_INFO** tail = &head;

    for (const char* p = start; p < end;) {
        const char* lineEnd = Find(p, end, '\n');
        const char* next = lineEnd < end ? lineEnd + 1 : end;

        const char* space1 = Find(p, lineEnd, ' ');
        const char* space2 = space1 < lineEnd ? Find(space1 + 1, lineEnd, ' ') : lineEnd;
        // Only the first two spaces separate fields, so a name may contain more. In `3 48 "A B"`
        // they are at offsets 1 and 4, giving score 3, ping 48 and a name part starting at offset
        // 5.
        if (space2 >= lineEnd) {
            p = next; // not a player line
            continue;
        }
        int32_t score = ReadDecimal(std::string_view(p, static_cast<size_t>(space1 - p)));
        int32_t ping = ReadDecimal(std::string_view(space1 + 1, static_cast<size_t>(space2 - space1 - 1)));

        // The name part is `"name"`: drop the opening quote, cut at the last one.
        const char* name = space2 + 1;
        const char* nameEnd = lineEnd;
        const char* closingQuote = nullptr;
        if (Find(name, lineEnd, '"') < lineEnd) {
            ++name;
            // Searches backwards so that quotes inside a name survive. For `""` the name starts on
            // the closing quote and comes out empty; with a single quote nothing is found and the
            // name runs to the line's end.
            for (const char* q = lineEnd; q > name;) {
                if (*--q == '"') {
                    closingQuote = q;
                    nameEnd = q;
                    break;
                }
            }
        }

        const char* team = nullptr;
        if (game == GAME_ET) {
            // `slot` moves on across players, not per line read, so skipped lines use up no
            // character. With "-1-2" the first player gets "Axis" and the second "Allies"; a third
            // finds the text used up and gets no team.
            while (*slot == '-')
                ++slot;
            if (*slot) {
                char c = *slot++;
                if (c >= '0' && c <= '4')
                    team = kSlotTeams[c - '0'];
            }
        } else if (game == GAME_WARSOW && closingQuote) {
            // Skips one separator after the closing quote: in `2 40 "player" 3` the rest is "3",
            // so the team is "Blue".
            const char* number = closingQuote + 1;
            if (number < lineEnd && (*number == ' ' || *number == '\t'))
                ++number;
            team = WarsowTeam(std::string_view(number, static_cast<size_t>(lineEnd - number)));
        }

        PLAYER_INFO* node =
            NewPlayerNodeFrom(0, ping, score, std::string_view(name, static_cast<size_t>(nameEnd - name)),
                              team, team ? std::strlen(team) : 0);
        // Out of memory: the players gathered so far are still returned, and `count` matches them.
        if (!node)
            break;
        *tail = node;
        tail = &node->pNext;
        ++count;
        p = next;
    }
    return head;
}

bool Q3_ParseReply(const SERVER_INFO& record, const char* reply, int32_t length, Q3_REPLY& out)
{
    // Overwrites the list pointers without releasing them, so `out` must not own lists when it is
    // passed in.
    out = Q3_REPLY{};
    const char* playerLines = Q3_ParseInfoString(out.rules, reply, length);
    if (!playerLines)
        return false;
    const char* slots = "";
    // The first rule named "P" in either case wins; without one the slot text stays empty and no
    // player gets a slot team.
    for (const SERVER_RULES* rule = out.rules; rule; rule = rule->pNext) {
        const char* name = rule->szRuleName;
        if ((name[0] == 'P' || name[0] == 'p') && name[1] == '\0') {
            slots = rule->szRuleValue;
            break;
        }
    }
    char slotText[Q3_SLOT_TEXT_MAX + 1];
    CopyText(slotText, slots);
    out.players = Q3_ParsePlayers(record, playerLines, reply + length, out.count, slotText);
    return true;
}

// Fields whose key is absent mostly keep their earlier value; bPure is the exception and is reset
// to unknown.
void Q3_ApplyRules(SERVER_INFO& record, const SERVER_RULES* rules, int32_t playerCount)
{
    const int game = record.cGameIndex;
    record.bNew = 0;
    record.bAnswered = 1;
    record.nPlayers = playerCount;

    const char* value[kKnownKeyCount];
    kKnownKeys.Find(rules, value);

    if (const char* v = value[kHostname])
        CopyText(record.szServerName, v);
    if (const char* v = value[kMapname])
        CopyText(record.szMapName, v);
    if (const char* v = value[kGamename]) {
        CopyText(record.szMod, v);
        record.wModFlag = ModFlag(game, record.szMod);
    }
    // Runs after gamename so that it can override it. A "mod" value of "1" together with fs_game
    // replaces both the mod name and its flag.
    if (game == GAME_COD4) {
        if (const char* v = value[kMod]) {
            record.wModFlag = 1;
            const char* fsGame = value[kFsGame];
            if (std::strcmp(v, "1") == 0 && fsGame) {
                CopyText(record.szMod, fsGame);
                record.wModFlag = ModFlag(game, fsGame);
            }
        }
    }
    if (const char* v = value[kVersion]) {
        // Clears the whole field so that no tail of a longer earlier version text remains.
        std::memset(record.szVersion, 0, sizeof(record.szVersion));
        CopyText(record.szVersion, v);
    }
    if (const char* v = value[kPure])
        record.bPure = static_cast<uint8_t>(ReadDecimal(v) & 0xFF);
    else
        record.bPure = PURE_UNKNOWN; // absent says nothing, least of all "not pure"
    if (const char* v = value[kGametype]) {
        // A range test that relies on the order of the game numbers: 5 to 8, Warsow included, send
        // a type name such as "ca", while the others send a number.
        if (game >= GAME_COD && game <= GAME_COD4)
            record.wGameType = GameTypeFlagByName(game, v);
        else {
            // The flag is shared by several types; the name shows the server's own.
            const int32_t number = ReadDecimal(v);
            record.wGameType = GameTypeFlag(game, number);
            CopyText(record.szGameType, GameTypeNameOfNumber(game, number));
        }
    }
    // Presence decides, not value: sv_punkbuster "0" beside sv_battleye "1" gives 0. The password
    // keys below work the same way.
    const char* antiCheat = value[kPunkbuster] ? value[kPunkbuster] : value[kBattleye];
    if (antiCheat)
        record.bPunkBuster = ReadDecimal(antiCheat) != 0 ? 1 : 0;
    const char* password = value[kNeedpass] ? value[kNeedpass] : value[kPswrd];
    if (password)
        record.bNeedPass = ReadDecimal(password) != 0 ? 1 : 0;
    if (const char* v = value[kPrivateClients])
        record.cPrivateClients = LowByte(ReadDecimal(v));
    // Must follow the private slots, which are subtracted: sv_maxclients 32 with sv_privateClients
    // 4 gives 28.
    if (const char* v = value[kMaxclients])
        record.nMaxPlayers = ReadDecimal(v) - record.cPrivateClients;
    if (const char* v = value[kOmnibot])
        record.cBots = LowByte(ReadDecimal(v));
}

bool Q3_BotsHavePingZero(int game)
{
    return game == GAME_Q3 || game == GAME_RTCW;
}

void Q3_ApplyPlayers(SERVER_INFO& record, const PLAYER_INFO* players)
{
    if (!Q3_BotsHavePingZero(record.cGameIndex))
        return;
    int bots = 0;
    for (const PLAYER_INFO* p = players; p; p = p->pNext) {
        // Stops counting at 127, the largest value cBots can hold.
        if (p->nPing == 0 && bots < INT8_MAX)
            ++bots;
    }
    // Replaces whatever Q3_ApplyRules stored in cBots, even with 0, hence the order of the two
    // calls.
    record.cBots = static_cast<int8_t>(bots);
}

std::string_view Q3_RequestFor(int game)
{
    // The sizes are passed explicitly so that the closing zero byte is sent too; a view made from
    // the pointer alone would stop before it.
    return game == GAME_WARSOW ? std::string_view(Q3_GETINFO, Q3_GETINFO_SIZE)
                               : std::string_view(Q3_GETSTATUS, Q3_GETSTATUS_SIZE);
}

void Q3_BeginQuery(SERVER_INFO& record)
{
    FreePlayerList(record.pPlayers);
    FreeRuleList(record.pServerRules);
    // Set before sending, so a query without an answer leaves this value in place.
    record.dwPing = PING_NO_ANSWER;
    if (record.cCountryIndex == 0 || record.cCountryIndex == COUNTRY_NOT_LOOKED_UP ||
        record.szCountryCode[0] == '\0')
        LookUpCountry(record);
}

void Q3_ApplyReply(SERVER_INFO& record, const char* reply, int32_t length, int32_t pingMs,
                   const PlayerListReceiver& playerReceiver, const RuleListReceiver& ruleReceiver)
{
    // Set before parsing, so a "print" reply still records a ping although the other fields stay
    // untouched.
    record.dwPing = pingMs;
    Q3_REPLY parsed;
    if (!Q3_ParseReply(record, reply, length, parsed))
        return;
    // Kept apart from the record's pointer so that a list swapped by a receiver can be noticed
    // below.
    SERVER_RULES* rules = parsed.rules;
    record.pServerRules = rules;
    record.pPlayers = parsed.players;
    // These two receivers run before the record's fields are filled, and onPlayersReceived runs
    // after. The player receiver is skipped for an empty list, but the rule receiver may be handed
    // null.
    if (record.pPlayers && playerReceiver)
        playerReceiver(record.pPlayers);
    if (ruleReceiver)
        ruleReceiver(rules);

    Q3_ApplyRules(record, rules, parsed.count);
    Q3_ApplyPlayers(record, parsed.players);

    if (PlayersReceivedFn onPlayers = Q3_Receivers().onPlayersReceived)
        onPlayers(record.pPlayers, &record);
    if (record.pServerRules != rules) {
        // A receiver swapped the list: freeing ours could free what it still uses.
        LogMessage(LOG_INTERNAL, "Error at pServRules!=pSI->pServerRules");
        StopInDebugger();
    } else {
        FreeRuleList(rules);
    }
    FreePlayerList(record.pPlayers);
    // FreeRuleList cleared only the local pointer, so without this the record would keep pointing
    // at released nodes.
    record.pServerRules = nullptr;
}

int Q3_QueryServer(SERVER_INFO* record, int timeoutMs, const PlayerListReceiver& playerReceiver,
                   const RuleListReceiver& ruleReceiver)
{
    if (!record)
        return -1;
    // Done before the socket is opened, so old lists are gone even when that fails; the repeat in
    // Q3_BeginQuery then finds empty lists.
    FreePlayerList(record->pPlayers);
    FreeRuleList(record->pServerRules);

    const std::string address(FieldText(record->szAddress));
    int s = OpenUdpSocket(address.c_str(), static_cast<uint16_t>(record->nPort));
    if (s < 0)
        return -1;

    const std::string_view request = Q3_RequestFor(record->cGameIndex);
    // Comes after the socket is open, so an unresolved address leaves dwPing alone, and before the
    // clock starts, so a country lookup does not count towards the ping.
    Q3_BeginQuery(*record);

    // A datagram sent only in part counts as a failure as well.
    if (::send(s, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
        CloseUdpSocket(s);
        CountFailure(*record);
        return -1;
    }

    const uint32_t sentAt = TickCountMs();
    int32_t length = 0;
    std::unique_ptr<char[]> reply = ReceivePacket(s, &length, timeoutMs);
    if (!reply) {
        CountFailure(*record);
        CloseUdpSocket(s);
        return 0;
    }
    // The unsigned subtraction stays right when the tick counter wraps: sent at 0xFFFFFFF0 and
    // answered at 0x10 gives 32 ms.
    Q3_ApplyReply(*record, reply.get(), length, static_cast<int32_t>(TickCountMs() - sentAt),
                  playerReceiver, ruleReceiver);
    CloseUdpSocket(s);
    return 0;
}

void Q3_QueryAndNotify(SERVER_INFO* record, int timeoutMs,
                       const PlayerListReceiver& playerReceiver,
                       const RuleListReceiver& ruleReceiver)
{
    if (!record)
        return;
    // The result is ignored on purpose of the flow below: both notifications go out even when the
    // query failed.
    Q3_QueryServer(record, timeoutMs, playerReceiver, ruleReceiver);
    if (ServerUpdatedFn onUpdated = Q3_Receivers().onServerUpdated)
        onUpdated(record->nIndex);
    // Read after the callback returns, so `record` must still exist then. The lambda refers to
    // these locals and is valid only until this function returns.
    const int game = record->cGameIndex;
    const int32_t nIndex = record->nIndex;
    ReportEngineEvent([&](EngineEvents& events) { events.ServerChanged(game, nIndex); });
}
