#include "tools/query/QueryOptions.h"

#include "core/Version.h"

#include <utility>

namespace {

// Takes the value after option `args[i]` into `out`; false when the option
// is the last argument.
bool TakeValue(const std::vector<std::string>& args, size_t& i, std::string& out)
{
    if (i + 1 >= args.size())
        return false;
    out = args[++i];
    return true;
}

bool TakeValue(const std::vector<std::string>& args, size_t& i, std::optional<std::string>& out)
{
    std::string value;
    if (!TakeValue(args, i, value))
        return false;
    out = std::move(value);
    return true;
}

// The mode a line of options asks for, once every argument has been read.
bool ChooseMode(QueryOptions& options, std::string* error)
{
    auto fail = [&](const std::string& why) {
        *error = why;
        return false;
    };
    const bool wantsMaster = options.master || options.masterUrl;
    if (!wantsMaster) {
        if (options.game.empty() || options.target.empty())
            return fail("need --game GAME and HOST[:PORT]");
        options.mode = QueryMode::SingleServer;
        return true;
    }
    if (options.master && options.masterUrl)
        return fail("give either --master or --master-url, not both");
    if (!options.target.empty())
        return fail("a master list takes no server address ('" + options.target + "')");
    if (options.game.empty())
        return fail("need --game GAME with --master or --master-url");
    options.mode = QueryMode::MasterList;
    return true;
}

} // namespace

std::optional<QueryOptions> ParseQueryOptions(const std::vector<std::string>& args,
                                              std::string* error)
{
    QueryOptions options;
    if (args.empty() || args[0] == "--help" || args[0] == "-h")
        return options; // QueryMode::Usage
    if (args[0] == "--version") {
        options.mode = QueryMode::Version;
        return options;
    }
    if (args[0] == "--games" && args.size() == 1) {
        options.mode = QueryMode::GameList;
        return options;
    }

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        bool taken = false;
        if (arg == "--json") {
            options.json = taken = true;
        } else if (arg == "--game") {
            taken = TakeValue(args, i, options.game);
        } else if (arg == "--master") {
            taken = TakeValue(args, i, options.master);
        } else if (arg == "--master-url") {
            taken = TakeValue(args, i, options.masterUrl);
        } else if (!arg.empty() && arg[0] != '-' && options.target.empty()) {
            options.target = arg;
            taken = true;
        }
        if (!taken) {
            *error = "unexpected argument '" + arg + "'";
            return std::nullopt;
        }
    }
    if (!ChooseMode(options, error))
        return std::nullopt;
    return options;
}

std::string QueryUsageText()
{
    return std::string("valtorin-query ") + VLTR_VERSION +
           ": the server browser's engine without its window\n\n"
           "usage: valtorin-query --game GAME [--json] HOST[:PORT]\n"
           "       valtorin-query --game GAME [--json] --master HOST[:PORT]\n"
           "       valtorin-query --game etqw [--json] --master-url URL\n"
           "       valtorin-query --games | --version | --help\n\n"
           "  --game GAME        et, etqw, q3, q4, rtcw, cod, cod2, warsow or cod4\n"
           "  --json             print JSON instead of text\n"
           "  --master HOST[:PORT]\n"
           "                     list the servers this master knows of GAME (every game\n"
           "                     but etqw); without a port the game's master port is used\n"
           "  --master-url URL   download the ET Quake Wars server list from URL and list it\n"
           "  --games            list the nine games as set in config.xml\n\n"
           "A server query without a port uses the game's default port. The socket\n"
           "time-out comes from config.xml. A master list prints one HOST:PORT per line\n"
           "(with --json one array of \"HOST:PORT\" strings); the saved server lists are\n"
           "neither read nor written, the ET Quake Wars download is kept as\n"
           "etqwservers.txt. Exit code: 0 when the server answered or the master listed\n"
           "at least one server, 1 when there was no answer or an empty list, 2 for bad\n"
           "arguments.\n";
}
