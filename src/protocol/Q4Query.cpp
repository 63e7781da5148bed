// The idTech 4 "getInfo" exchange. Sample of both messages (hex, little-endian):
//
//   request   FF FF 67 65 74 49 6E 66 6F 00 01 00 00 00        ..getInfo.....
//
//   reply     FF FF "infoResponse" 00                           header: 23 bytes
//             <challenge:4> <protocol:4>                        (Quake Wars: 31,
//             [Quake Wars: 8 more bytes]                         8 bytes more)
//             "si_name" 00 "My server" 00 "si_map" 00 ...       key/value pairs
//             00 00                                             end of the pairs
//             Quake 4 record:    <client:1> <ping:2> <rate:4> name 00 clan 00
//             Quake Wars record: <client:1> <ping:2> <tagpos:1> name 00 tag 00 <bot:1>
//             20                                                end marker (client 32)
//             Quake Wars: <4 bytes> <ranked:1>
//
//   or        FF FF FF FF "disconnect"                          no info
#include "protocol/Q4Query.h"

#include "protocol/CountryLookup.h"
#include "core/EngineEvents.h"
#include "core/EventLog.h"
#include "core/Text.h"
#include "platform/System.h"
#include "protocol/GameTypes.h"
#include "protocol/PlayerRuleLists.h"
#include "protocol/RuleKeySet.h"
#include "protocol/Udp.h"
#include "protocol/WireText.h"

#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

constexpr size_t QUAKE4_HEADER_SIZE = 23;
constexpr size_t QUAKE_WARS_HEADER_SIZE = 31;
constexpr uint8_t END_OF_PLAYERS = 32;
// The ranked flag sits five bytes after the end marker.
constexpr size_t RANKED_FLAG_OFFSET = 5;

constexpr char DISCONNECT[] = "disconnect";
constexpr size_t DISCONNECT_OFFSET = 4;
constexpr size_t DISCONNECT_LENGTH = sizeof(DISCONNECT) - 1;

// Just past the zero byte that ends the text at `p`; null when the text runs
// to `end` without one.
const uint8_t* TextEnd(const uint8_t* p, const uint8_t* end)
{
    if (p >= end)
        return nullptr;
    const void* zero = std::memchr(p, 0, static_cast<size_t>(end - p));
    return zero ? static_cast<const uint8_t*>(zero) + 1 : nullptr;
}

const char* AsText(const uint8_t* p)
{
    return reinterpret_cast<const char*>(p);
}

// The text from `p` up to the zero just before `textEnd` (as TextEnd returns it).
std::string_view TextBefore(const uint8_t* p, const uint8_t* textEnd)
{
    return std::string_view(AsText(p), static_cast<size_t>(textEnd - p - 1));
}

uint16_t ReadU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

bool IsRankedMarker(const uint8_t* p, const uint8_t* end)
{
    return end - p > static_cast<ptrdiff_t>(RANKED_FLAG_OFFSET) && p[0] == END_OF_PLAYERS &&
           p[RANKED_FLAG_OFFSET] == 1;
}

// si_rules values are the rules class name, e.g. "sdGameRulesStopWatch".
constexpr size_t GAME_RULES_PREFIX_LENGTH = sizeof("sdGameRules") - 1;
constexpr size_t GAME_TYPE_TEXT_LENGTH = 14;

uint8_t LowByte(const char* decimal)
{
    return static_cast<uint8_t>(ReadDecimal(decimal));
}

// The keys the record's fields come from, looked up in one walk.
enum Idtech4Key {
    kSiName, kSiMap, kGamename, kSiGametype, kSiRules, kSiPure, kNetPunkbuster, kSvPunkbuster,
    kSiUsepass, kSiNeedPass, kSiPrivatePlayers, kSiPrivateClients, kSiMaxPlayers,
    kIdtech4KeyCount
};

constexpr const char* kIdtech4KeyNames[kIdtech4KeyCount] = {
    "si_name",  "si_map",      "gamename",          "si_gametype",        "si_rules",
    "si_pure",  "net_serverPunkbusterEnabled", "sv_punkbuster", "si_usepass", "si_needPass",
    "si_privatePlayers", "si_privateClients", "si_maxPlayers",
};

constexpr RuleKeySet<kIdtech4KeyCount> kIdtech4Keys(kIdtech4KeyNames);

// The first of two alternative keys that is present.
const char* Either(const char* value, const char* fallback)
{
    return value ? value : fallback;
}

// Servers report the map as a path ("maps/area22.entities"); show the bare name.
void TidyMapName(char (&map)[sizeof(SERVER_INFO::szMapName)])
{
    if (!std::strchr(map, '/'))
        return;
    if (char* dot = std::strchr(map, '.'))
        *dot = '\0';
    // A "/" that only came after the first "." leaves the cut text as it is.
    if (const char* slash = std::strchr(map, '/'))
        std::memmove(map, slash + 1, std::strlen(slash + 1) + 1);
}

} // namespace

const uint8_t Q4_REQUEST[Q4_REQUEST_SIZE] = {0xFF, 0xFF, 'g', 'e', 't', 'I', 'n',
                                             'f',  'o',  0,   1,   0,   0,   0};

Idtech4Form Idtech4FormForGame(int game)
{
    return game == 1 ? Idtech4Form::QuakeWars : Idtech4Form::Quake4;
}

const uint8_t* Q4_ParseInfo(SERVER_RULES*& rules, const uint8_t* reply, size_t length,
                            Idtech4Form form)
{
    rules = nullptr;
    if (!reply)
        return nullptr;
    if (length >= DISCONNECT_OFFSET + DISCONNECT_LENGTH &&
        std::memcmp(reply + DISCONNECT_OFFSET, DISCONNECT, DISCONNECT_LENGTH) == 0)
        return nullptr;
    const size_t header = form == Idtech4Form::QuakeWars ? QUAKE_WARS_HEADER_SIZE : QUAKE4_HEADER_SIZE;
    if (length < header)
        return nullptr;

    const uint8_t* end = reply + length;
    const uint8_t* p = reply + header;
    SERVER_RULES** tail = &rules;
    while (true) {
        if (end - p >= 2 && p[0] == 0 && p[1] == 0)
            return form == Idtech4Form::Quake4 ? p + 2 : p;
        const uint8_t* keyEnd = TextEnd(p, end);
        const uint8_t* valueEnd = keyEnd ? TextEnd(keyEnd, end) : nullptr;
        if (!valueEnd)
            break; // cut inside a key or a value, or a key with no value
        SERVER_RULES* node = NewRuleNodeFrom(TextBefore(p, keyEnd), TextBefore(keyEnd, valueEnd));
        if (!node)
            break;
        *tail = node;
        tail = &node->pNext;
        p = valueEnd;
    }
    // No closing zeros inside the datagram: the pairs were cut, so there are
    // no player records either.
    return end;
}

PLAYER_INFO* Q4_ParsePlayers(SERVER_INFO& record, const uint8_t* start, const uint8_t* end,
                             int32_t& count, Idtech4Form form)
{
    count = 0;
    record.cBots = 0;
    if (!start || !end || start >= end)
        return nullptr;

    const bool quakeWars = form == Idtech4Form::QuakeWars;
    const uint8_t* p = start;
    if (quakeWars) {
        if (end - p < 2)
            return nullptr;
        p += 2;
    }
    if (IsRankedMarker(p, end))
        record.bRanked = 1;
    if (p >= end || (p[0] != 0 && p[0] != 1))
        return nullptr;

    // client, ping, then the rate (Quake 4) or the clan-tag position (Quake Wars)
    const ptrdiff_t fixedSize = quakeWars ? 1 + 2 + 1 : 1 + 2 + 4;
    PLAYER_INFO* players = nullptr;
    PLAYER_INFO** tail = &players;
    while (p < end) {
        if (end - p < fixedSize)
            break;
        const uint8_t* name = p + fixedSize;
        const uint8_t* nameEnd = TextEnd(name, end);
        const uint8_t* clanEnd = nameEnd ? TextEnd(nameEnd, end) : nullptr;
        if (!clanEnd || (quakeWars && clanEnd >= end))
            break;

        const uint8_t client = p[0];
        const uint16_t ping = ReadU16(p + 1);
        PLAYER_INFO* node;
        if (quakeWars) {
            const bool bot = clanEnd[0] == 1;
            if (bot && record.cBots < INT8_MAX)
                ++record.cBots;
            const std::string_view kind = bot ? "BOT" : "PLAYER";
            node = NewPlayerNodeFrom(client, ping, 0, TextBefore(name, nameEnd), kind.data(),
                                     kind.size());
            p = clanEnd + 1;
        } else {
            // Only the low 16 bits of the rate are kept; they stand in for the score.
            const std::string_view clan = TextBefore(nameEnd, clanEnd);
            node = NewPlayerNodeFrom(client, ping, ReadU16(p + 3), TextBefore(name, nameEnd),
                                     clan.data(), clan.size());
            p = clanEnd;
        }
        if (!node)
            break;
        *tail = node;
        tail = &node->pNext;
        ++count;

        if (p < end && p[0] == END_OF_PLAYERS) {
            if (quakeWars && IsRankedMarker(p, end))
                record.bRanked = 1;
            break;
        }
    }
    return players;
}

void Q4_ApplyInfo(SERVER_INFO& record, const SERVER_RULES* rules, int32_t playerCount)
{
    const int game = record.cGameIndex;
    record.bNew = 0;
    record.bAnswered = 1;
    record.nPlayers = playerCount;

    const char* value[kIdtech4KeyCount];
    kIdtech4Keys.Find(rules, value);

    if (const char* name = value[kSiName])
        CopyText(record.szServerName, name);
    if (const char* map = value[kSiMap])
        CopyText(record.szMapName, map);
    if (const char* mod = value[kGamename]) {
        CopyText(record.szMod, mod);
        record.wModFlag = ModFlag(game, record.szMod);
    }
    if (const char* gameType = value[kSiGametype]) {
        record.wGameType = GameTypeFlagByName(game, gameType);
        CopyText(record.szGameType, GAME_TYPE_TEXT_LENGTH + 1, gameType);
    } else if (const char* gameRules = value[kSiRules]) {
        const std::string_view rulesText(gameRules);
        if (rulesText.size() <= GAME_RULES_PREFIX_LENGTH)
            CopyText(record.szGameType, "Unknown");
        else
            CopyText(record.szGameType, GAME_TYPE_TEXT_LENGTH + 1,
                     rulesText.substr(GAME_RULES_PREFIX_LENGTH));
        record.wGameType = GameTypeFlagByName(game, record.szGameType);
    }
    if (const char* pure = value[kSiPure])
        record.bPure = LowByte(pure);
    TidyMapName(record.szMapName);
    if (const char* punkBuster = Either(value[kNetPunkbuster], value[kSvPunkbuster]))
        record.bPunkBuster = LowByte(punkBuster);
    if (const char* needPass = Either(value[kSiUsepass], value[kSiNeedPass]))
        record.bNeedPass = LowByte(needPass);
    if (const char* privateSlots = Either(value[kSiPrivatePlayers], value[kSiPrivateClients]))
        record.cPrivateClients = static_cast<int8_t>(LowByte(privateSlots));
    // Unlike the Quake III family, private slots are part of this maximum.
    if (const char* maxPlayers = value[kSiMaxPlayers])
        record.nMaxPlayers = ReadDecimal(maxPlayers);
}

void Q4_BeginQuery(SERVER_INFO& record)
{
    FreePlayerList(record.pPlayers);
    FreeRuleList(record.pServerRules);
    record.dwPing = PING_NO_ANSWER;
}

void Q4_ApplyReply(SERVER_INFO& record, const char* packet, int32_t length, int32_t pingMs,
                   const PlayerListReceiver& players, const RuleListReceiver& rules,
                   Idtech4Form form)
{
    record.dwPing = pingMs;
    const auto* reply = reinterpret_cast<const uint8_t*>(packet);
    SERVER_RULES* ruleList = nullptr;
    const uint8_t* playerRecords =
        Q4_ParseInfo(ruleList, reply, static_cast<size_t>(length), form);
    record.pServerRules = ruleList;
    if (!ruleList)
        return;
    if (const char* version = FindRule("si_version", ruleList))
        CopyText(record.szVersion, version);
    if (const char* name = FindRule("si_name", ruleList))
        CopyText(record.szServerName, name);

    int32_t count = 0;
    PLAYER_INFO* playerList = Q4_ParsePlayers(record, playerRecords, reply + length, count, form);
    record.pPlayers = playerList;
    if (playerList) {
        if (players)
            players(playerList);
        if (PlayersReceivedFn received = Q4_Receivers().onPlayersReceived)
            received(playerList, &record);
    }
    if (rules)
        rules(ruleList);
    Q4_ApplyInfo(record, ruleList, count);

    if (record.cCountryIndex == 0 || record.cCountryIndex == COUNTRY_NOT_LOOKED_UP)
        LookUpCountry(record);
    const bool rulesIntact = record.pServerRules == ruleList;
    if (!rulesIntact) {
        LogMessage(LOG_OPERATION, "Error at pServRules!=pSI->pServerRules");
        StopInDebugger();
    }
    if (!players) {
        FreePlayerList(record.pPlayers);
        // A list some receiver put in place of ours is not ours to release.
        if (rulesIntact)
            FreeRuleList(record.pServerRules);
        record.pServerRules = nullptr;
    }
}

int Q4_QueryServer(SERVER_INFO* record, int timeoutMs, const PlayerListReceiver& players,
                   const RuleListReceiver& rules, Idtech4Form form)
{
    if (!record)
        return -1;
    FreePlayerList(record->pPlayers);
    FreeRuleList(record->pServerRules);

    const int socket = OpenUdpSocket(record->szAddress, static_cast<uint16_t>(record->nPort),
                                     AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (socket < 0)
        return -1;

    Q4_BeginQuery(*record);
    if (::send(socket, Q4_REQUEST, Q4_REQUEST_SIZE, MSG_NOSIGNAL) !=
        static_cast<ssize_t>(Q4_REQUEST_SIZE)) {
        CloseUdpSocket(socket);
        CountFailure(*record);
        return -1;
    }

    const uint32_t sentAt = TickCountMs();
    int32_t length = 0;
    std::unique_ptr<char[]> packet = ReceivePacket(socket, &length, timeoutMs);
    if (!packet) {
        CountFailure(*record);
        CloseUdpSocket(socket);
        return 0;
    }
    Q4_ApplyReply(*record, packet.get(), length, static_cast<int32_t>(TickCountMs() - sentAt),
                  players, rules, form);
    CloseUdpSocket(socket);
    return 0;
}

void Q4_QueryAndNotify(SERVER_INFO* record, int timeoutMs, const PlayerListReceiver& players,
                       const RuleListReceiver& rules, Idtech4Form form)
{
    if (!record)
        return;
    Q4_QueryServer(record, timeoutMs, players, rules, form);
    if (ServerUpdatedFn updated = Q4_Receivers().onServerUpdated)
        updated(record->nIndex);
    const int game = record->cGameIndex;
    const int32_t nIndex = record->nIndex;
    ReportEngineEvent([&](EngineEvents& events) { events.ServerChanged(game, nIndex); });
}
