#pragma once
// The records of one game server, its players and its rules.
//
// SERVER_INFO is also the 516-byte record of the server list files. The
// in-memory struct is free to differ (the list heads are real pointers); the
// file image is produced and read by SerializeServerInfo/DeserializeServerInfo,
// field by field, little-endian, with the list heads written as zero.
#include <cstddef>
#include <cstdint>

struct PLAYER_INFO {
    uint8_t cClientNum;   // client slot (idTech 4 replies only)
    int32_t nPing;
    int32_t nScore;
    char* szName;         // in the node's own block, may be null
    char* szTeam;         // in the node's own block, may be null
    PLAYER_INFO* pNext;
};

struct SERVER_RULES {
    char* szRuleName;     // in the node's own block
    char* szRuleValue;    // in the node's own block
    SERVER_RULES* pNext;
};

inline constexpr int32_t SERVER_INDEX_NONE = 999999; // a record in no collection
inline constexpr int32_t PING_NO_ANSWER = 9999;
inline constexpr int8_t COUNTRY_NOT_LOOKED_UP = 7;
// bPure of a reply that does not say: ioquake3-engine servers (OpenArena,
// Quake 3 with ioq3) leave "sv_pure" out of their status reply.
inline constexpr uint8_t PURE_UNKNOWN = 0xFF;
inline constexpr uint32_t SERVER_FILE_VERSION = 4101;
inline constexpr size_t SERVER_INFO_FILE_SIZE = 516;

struct SERVER_INFO {
    char szFileTag[4];
    uint32_t dwFileVersion;
    int32_t nIndex;
    char szServerName[100];
    char szAddress[80];
    uint32_t dwIP;            // host byte order; 0 when the name does not resolve
    int32_t nPort;
    char szMapName[40];
    int32_t nPlayers;
    int32_t nMaxPlayers;
    char szCountry[50];
    char szMod[18];
    uint16_t wModFlag;
    char szVersion[50];
    int32_t dwPing;           // 9999: no answer
    uint8_t reserved372[5];
    uint8_t bNeedPass;
    uint8_t bPunkBuster;
    int8_t cFailures;
    uint8_t bNew;
    uint8_t bAnswered;
    char szRconPassword[40];
    char szPrivatePassword[40];
    int8_t cPrivateClients;
    int8_t cCountryIndex;
    uint8_t bFavorite;
    uint8_t cJoinCount;
    int8_t cGameIndex;
    uint8_t reserved467;
    uint16_t wGameType;
    char szGameType[18];
    uint8_t bPure;
    uint8_t reserved489;
    uint8_t bRanked;
    int8_t cBots;
    char szCountryCode[8];
    PLAYER_INFO* pPlayers;    // file bytes 500..503 are written as zero
    SERVER_RULES* pServerRules; // file bytes 504..507 are written as zero
    uint32_t reserved508[2];
};

// Writes the 516-byte file image of `server` as it is in memory, except the
// two list heads, which are written as zero.
void SerializeServerInfo(const SERVER_INFO& server, uint8_t (&image)[SERVER_INFO_FILE_SIZE]);

// Reads a 516-byte image into `server` (zeroed first; list heads null).
// Text fields are always terminated inside their width, whatever the bytes.
void DeserializeServerInfo(const uint8_t (&image)[SERVER_INFO_FILE_SIZE], SERVER_INFO& server);

// One more query without an answer. The count is a signed byte that only
// grows: it stops at 127 instead of wrapping to a negative count, which would
// make a dead server look healthy and keep it in the saved list for ever.
inline void CountFailure(SERVER_INFO& server)
{
    if (server.cFailures < INT8_MAX)
        ++server.cFailures;
}

// Two records denote the same server when address and port match.
inline bool SameServer(const SERVER_INFO& a, const SERVER_INFO& b)
{
    return a.dwIP == b.dwIP && static_cast<uint32_t>(a.nPort) == static_cast<uint32_t>(b.nPort);
}
