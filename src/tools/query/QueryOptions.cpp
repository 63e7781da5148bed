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

// Takes a whole number within [low, high] after option `args[i]`.
bool TakeNumber(const std::vector<std::string>& args, size_t& i, int low, int high,
                std::optional<int>& out)
{
    std::string text;
    if (!TakeValue(args, i, text) || text.empty() || text.size() > 9)
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    const int value = std::stoi(text);
    if (value < low || value > high)
        return false;
    out = value;
    return true;
}

// Takes SECONDS (digits with an optional fraction, at most a day) as milliseconds.
bool TakeSeconds(const std::vector<std::string>& args, size_t& i, std::optional<int>& outMs)
{
    std::string text;
    if (!TakeValue(args, i, text) || text.empty() || text.size() > 12)
        return false;
    size_t digits = 0, dots = 0;
    for (char c : text) {
        digits += c >= '0' && c <= '9';
        dots += c == '.';
    }
    if (digits == 0 || dots > 1 || digits + dots != text.size())
        return false;
    const double seconds = std::stod(text);
    if (seconds > 86400)
        return false;
    outMs = static_cast<int>(seconds * 1000);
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
    const bool tunes = options.threads || options.pauseMs || options.timeoutMs || options.stopAfterMs;
    if (options.refresh) {
        if (options.master && options.masterUrl)
            return fail("give either --master or --master-url, not both");
        if (!options.target.empty())
            return fail("a refresh takes no server address ('" + options.target + "')");
        if (options.game.empty())
            return fail("need --game GAME with --refresh");
        options.mode = QueryMode::Refresh;
        return true;
    }
    if (tunes)
        return fail("--threads, --pause-ms, --timeout-ms and --stop-after go with --refresh");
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
        } else if (arg == "--refresh") {
            options.refresh = taken = true;
        } else if (arg == "--threads") {
            taken = TakeNumber(args, i, 1, 256, options.threads);
        } else if (arg == "--pause-ms") {
            taken = TakeNumber(args, i, 0, 1000, options.pauseMs);
        } else if (arg == "--timeout-ms") {
            taken = TakeNumber(args, i, 1, 60000, options.timeoutMs);
        } else if (arg == "--stop-after") {
            taken = TakeSeconds(args, i, options.stopAfterMs);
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
           "       valtorin-query --game GAME --refresh [--master HOST[:PORT] | --master-url URL]\n"
           "                      [--threads N] [--pause-ms P] [--timeout-ms M]\n"
           "                      [--stop-after S] [--json]\n"
           "       valtorin-query --games | --version | --help\n\n"
           "  --game GAME        et, etqw, q3, q4, rtcw, cod, cod2, warsow or cod4\n"
           "  --json             print JSON instead of text\n"
           "  --master HOST[:PORT]\n"
           "                     list the servers this master knows of GAME (every game\n"
           "                     but etqw); without a port the game's master port is used\n"
           "  --master-url URL   download the ET Quake Wars server list from URL and list it\n"
           "  --refresh          ask the master, scan every server it lists, and print\n"
           "                     each server's state and a summary (servers, answered,\n"
           "                     dead, wall time)\n"
           "  --threads N        scan threads for this run (1..256; MaxScanThreads)\n"
           "  --pause-ms P       pause after each server (0..1000; ScanPause)\n"
           "  --timeout-ms M     time a server has to answer (1..60000)\n"
           "  --stop-after S     stop the scan after S seconds, as the Stop button does\n"
           "  --games            list the nine games as set in config.xml\n\n"
           "A server query without a port uses the game's default port. The socket\n"
           "time-out comes from config.xml. A master list prints one HOST:PORT per line\n"
           "(with --json one array of \"HOST:PORT\" strings); the saved server lists are\n"
           "neither read nor written, the ET Quake Wars download is kept as\n"
           "etqwservers.txt. Exit code: 0 when the server answered or the master listed\n"
           "at least one server (a refresh: a server answered), 1 when there was no\n"
           "answer or an empty list, 2 for bad\n"
           "arguments.\n";
}
