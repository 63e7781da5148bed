/*
 * Builds browser addresses for server and player searches by joining a caller-supplied host with a
 * fixed query. User text passes through PercentEncode first, so a "&" or "#" in a nickname cannot
 * end its parameter early.
 */
#include "commands/WebSearch.h"

#include "core/GameTable.h"

namespace {

bool Unreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

} // namespace

std::string PercentEncode(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    // Worst case is three characters for each byte, so appending never reallocates.
    encoded.reserve(text.size() * 3);
    // Unsigned bytes keep the shift below within 0 to 15: ':' is 0x3A and becomes "%3A", while a
    // UTF-8 byte such as 0xC3 becomes "%C3".
    for (unsigned char c : text) {
        if (Unreserved(c)) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    return encoded;
}

std::string WebSearchAddress(int game, const std::string& addressAndPort, const WebSearchHosts& hosts)
{
    const std::string server = PercentEncode(addressAndPort);
    if (game == GAME_ETQW)
        return "https://" + hosts.splatterladder + "/?mod=serverlist&phrase=" + server;
    // Any game but Quake 4 is searched as "ET" here.
    const char* gameCode = game == GAME_Q4 ? "Q4" : "ET";
    return "https://" + hosts.yawn + "/findServer.yawn?hostname=&serverAddress=" + server +
           "&version=&protocol=&modid=0&game=" + gameCode + "&action=";
}

std::string PlayerSearchAddress(int game, const std::string& nickname, const PlayerSearchHosts& hosts)
{
    const std::string nick = PercentEncode(nickname);
    if (game == GAME_ETQW)
        return "https://" + hosts.etqwStats + "/profile/" + nick;
    const char* gameCode = game == GAME_Q3 ? "Q3" : game == GAME_Q4 ? "Q4" : game == GAME_RTCW ? "RTCW" : "ET";
    // The ET Pro key exists for Enemy Territory and Quake 4 only.
    const bool etproKey = game == GAME_ET || game == GAME_Q4;
    return "https://" + hosts.yawn + "/findPlayer.yawn?nick=" + nick + "&pbGuid=" +
           (etproKey ? "&etproGuid=" : "") + "&gamecode=" + gameCode;
}
