// Every address a game's master lists, as learned into a collection that
// starts empty (no server list file is read or written).
#include "core/GameTable.h"
#include "core/Text.h"
#include "core/ServerCollection.h"
#include "tools/query/Commands.h"
#include "tools/query/ExitCodes.h"
#include "tools/query/HeadlessEngine.h"
#include "tools/query/MasterSource.h"
#include "tools/query/ServerReport.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace {

// "address:port" of every record of the game, in the order they were learned.
std::vector<std::string> CollectionAddresses(int game)
{
    SERVER_COLLECTION& servers = GameServers(game);
    std::lock_guard<std::mutex> hold(servers.lock);
    std::vector<std::string> out;
    out.reserve(servers.vServers.size());
    for (const SERVER_INFO& server : servers.vServers)
        out.push_back(std::string(FieldText(server.szAddress)) + ":" + std::to_string(server.nPort));
    return out;
}

std::string FormatAddresses(const std::vector<std::string>& addresses, bool json)
{
    std::string out;
    if (!json) {
        for (const std::string& address : addresses)
            out += address + "\n";
        return out;
    }
    out = "[";
    for (size_t i = 0; i < addresses.size(); ++i)
        out += (i ? "," : "") + JsonString(addresses[i]);
    return out + "]\n";
}

} // namespace

int RunMasterList(const QueryOptions& options)
{
    int game = -1;
    if (!PrepareGameAndMaster(options, game))
        return EXIT_BAD_ARGUMENTS;
    std::string error;
    if (!LearnFromMaster(game, &error)) {
        std::fprintf(stderr, "valtorin-query: %s\n", error.c_str());
        return EXIT_NO_ANSWER;
    }

    const std::vector<std::string> addresses = CollectionAddresses(game);
    std::fputs(FormatAddresses(addresses, options.json).c_str(), stdout);
    if (addresses.empty()) {
        std::fprintf(stderr, "valtorin-query: %s listed no servers\n", MasterName(game).c_str());
        return EXIT_NO_ANSWER;
    }
    return EXIT_ANSWERED;
}
