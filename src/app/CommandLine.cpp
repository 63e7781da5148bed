/*
 * Sorts a command line into an information request, a tray start or a game link.
 * InformationRequestText looks at the separate arguments, while the other two functions take them
 * as a single text. A link passes through two steps: ParseJoinLink splits it into scheme, host and
 * port, then GamesForLink turns that into one ready record for each game that uses the scheme.
 */
#include "app/CommandLine.h"

#include "core/GameTable.h"
#include "core/HostPort.h"
#include "core/Text.h"
#include "core/Version.h"

#include <cstring>

std::string InformationRequestText(const std::vector<std::string>& args)
{
    // The count must be exactly one, so "--help" beside another argument gives the empty text and
    // start-up goes on.
    if (args.size() != 1)
        return {};
    if (args[0] == "--version")
        return std::string("valtorin ") + VLTR_VERSION + "\n";
    if (args[0] != "--help" && args[0] != "-h")
        return {};
    return std::string("valtorin ") + VLTR_VERSION +
           ": browser for Quake III-family and idTech 4 game servers\n\n"
           "usage: valtorin                 open the window\n"
           "       valtorin /tasktray       start hidden in the notification area\n"
           "       valtorin SCHEME://HOST[:PORT]/\n"
           "                                join that server and end (schemes: et, etqw,\n"
           "                                q3, q4, rtcw, cod, cod2, warsow, cod4)\n"
           "       valtorin --help | --version\n\n"
           "  --help, -h         print this text\n"
           "  --version          print the version\n\n"
           "A second start while one copy runs only tells the user. Files:\n"
           "~/.local/share/VLTR/ (settings, server lists, Log.htm).\n"
           "See valtorin(1) and valtorin-query(1).\n";
}

bool IsTrayStart(const std::string& commandLine)
{
    // Text before the first '/' is ignored but text after the switch is not: "x /tasktray"
    // matches, "/tasktray x" does not.
    const size_t slash = commandLine.find('/');
    return slash != std::string::npos && commandLine.compare(slash, std::string::npos, "/tasktray") == 0;
}

bool ParseJoinLink(const std::string& commandLine, JoinLink& link)
{
    const size_t slash = commandLine.find('/');
    if (commandLine.empty() || slash == std::string::npos)
        return false;
    const size_t colon = commandLine.find(':');
    if (colon == std::string::npos)
        return false;

    // The host starts two characters after the first '/' (past "//").
    std::string target = slash + 2 <= commandLine.size() ? commandLine.substr(slash + 2) : "";
    if (const size_t next = target.find('/'); next != std::string::npos)
        target.resize(next);
    // Zero stands for "no port given"; GamesForLink tests for it.
    int32_t port = 0;
    const char* host = ParseHostPort(target.data(), &port);

    std::memset(&link.record, 0, sizeof(link.record));
    // A null host becomes an empty address and the link still counts as parsed, so true does not
    // promise a usable host.
    CopyText(link.record.szAddress, host ? host : "");
    link.record.nPort = port;
    link.record.nIndex = SERVER_INDEX_NONE;
    link.scheme = commandLine.substr(0, colon);
    return true;
}

std::vector<std::pair<int, SERVER_INFO>> GamesForLink(const JoinLink& link)
{
    std::vector<std::pair<int, SERVER_INFO>> joins;
    for (int game = 0; game < MAX_GAMES; ++game) {
        if (link.scheme != GameTable[game].ProtcolName)
            continue;
        // A fresh copy for each game keeps one game's default port from being taken as the link's
        // own port by the next game with the same scheme.
        SERVER_INFO record = link.record;
        record.cGameIndex = static_cast<int8_t>(game);
        if (record.nPort == 0)
            record.nPort = GameTable[game].DefaultPort;
        joins.emplace_back(game, record);
    }
    return joins;
}
