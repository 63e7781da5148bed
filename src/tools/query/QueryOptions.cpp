/*
 * Turns the argument list of valtorin-query into a QueryOptions, or into one error message.
 * ParseQueryOptions settles help, version and the game list by the first argument alone, then
 * passes each item of the reader to TakeItem, which checks that item by itself and stores it. Once
 * the line is used up, ChooseMode looks at the combination, handing an --rcon line to
 * ChooseRconMode, and sets the mode. Tuning values stay in optionals, so a given zero still
 * differs from an option left out. The help text at the end is written by hand, apart from the
 * tables above it.
 */
#include "tools/query/QueryOptions.h"

#include "core/Version.h"
#include "tools/LongOptions.h"

namespace {

// These ids tie a row of kOptions to its case in TakeItem. A new option needs all three, and a
// tuning option must also join the lists in ChooseRconMode and ChooseMode, or it would be accepted
// and ignored in modes that have no use for it.
enum OptionId {
    kJson = 256, // beyond every character getopt could return
    kGame,
    kMaster,
    kMasterUrl,
    kRefresh,
    kThreads,
    kPauseMs,
    kTimeoutMs,
    kStopAfter,
    kRcon,
    kRaw,
    kEngine,
    kInFlight,
    kRate,
    kRetries,
    kRepeat,
};

// A getopt_long table: the name without its dashes, whether a value must follow, and the id that
// TakeItem switches on. The row of nulls and zeros marks the end and has to stay last.
const option kOptions[] = {
    {"json", no_argument, nullptr, kJson},
    {"game", required_argument, nullptr, kGame},
    {"master", required_argument, nullptr, kMaster},
    {"master-url", required_argument, nullptr, kMasterUrl},
    {"refresh", no_argument, nullptr, kRefresh},
    {"threads", required_argument, nullptr, kThreads},
    {"pause-ms", required_argument, nullptr, kPauseMs},
    {"timeout-ms", required_argument, nullptr, kTimeoutMs},
    {"stop-after", required_argument, nullptr, kStopAfter},
    {"rcon", required_argument, nullptr, kRcon},
    {"raw", no_argument, nullptr, kRaw},
    {"engine", required_argument, nullptr, kEngine},
    {"in-flight", required_argument, nullptr, kInFlight},
    {"rate", required_argument, nullptr, kRate},
    {"retries", required_argument, nullptr, kRetries},
    {"repeat", required_argument, nullptr, kRepeat},
    {nullptr, 0, nullptr, 0},
};

// A whole number within [low, high].
bool TakeNumber(const std::string& text, int low, int high, std::optional<int>& out)
{
    // Nine digits are at most 999999999, which fits an int, so std::stoi below cannot throw for
    // overflow. The empty text, for which it would also throw, is turned away here too.
    if (text.empty() || text.size() > 9)
        return false;
    // std::stoi alone would take "+5", " 5" or "5x" as 5; only plain digits may pass.
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    const int value = std::stoi(text);
    if (value < low || value > high)
        return false;
    // Written only after every check, so a refused value leaves the option as it was.
    out = value;
    return true;
}

// SECONDS (digits with an optional fraction, at most a day) as milliseconds.
bool TakeSeconds(const std::string& text, std::optional<int>& outMs)
{
    if (text.empty() || text.size() > 12)
        return false;
    // Each comparison adds 0 or 1. "1.5" counts two digits and one dot, which together make its
    // length of 3; "1e5" counts two digits for a length of 3 and is refused below, as are signs
    // and spaces.
    size_t digits = 0, dots = 0;
    for (char c : text) {
        digits += c >= '0' && c <= '9';
        dots += c == '.';
    }
    if (digits == 0 || dots > 1 || digits + dots != text.size())
        return false;
    // At least one digit is certain by now, so std::stod finds a number in forms such as ".5" and
    // "5." as well.
    const double seconds = std::stod(text);
    if (seconds > 86400)
        return false;
    // The fraction of a millisecond is cut off: "2.5" gives 2500, "0.0005" gives 0. The longest
    // time, 86400 seconds, gives 86400000 and fits an int.
    outMs = static_cast<int>(seconds * 1000);
    return true;
}

// Files one item of the line into `options`; false when it does not fit.
bool TakeItem(const OptionItem& item, QueryOptions& options)
{
    // An empty operand is refused so that an empty target can mean "no address given" in the mode
    // checks. That same test makes a second address fail instead of replacing the first.
    if (item.kind == OptionItem::Operand) {
        // The one server address; nothing that looks like an option.
        if (item.value.empty() || item.value[0] == '-' || !options.target.empty())
            return false;
        options.target = item.value;
        return true;
    }
    // Any other kind of item the reader hands over ends the parse, and ParseQueryOptions names the
    // argument in its message.
    if (item.kind != OptionItem::Option)
        return false;
    // An option given twice is simply stored again, so the last one counts: --game et --game q3
    // leaves q3. Values out of range return false and are reported like an unknown argument.
    switch (item.id) {
    case kJson:
        options.json = true;
        return true;
    case kGame:
        options.game = item.value;
        return true;
    case kMaster:
        // Stored unchecked, even when empty: the assignment alone makes the optional present, and
        // that presence is what ChooseMode tests.
        options.master = item.value;
        return true;
    case kMasterUrl:
        options.masterUrl = item.value;
        return true;
    case kRefresh:
        options.refresh = true;
        return true;
    case kThreads:
        // The bounds are inclusive, here 1 and 256, and are repeated by hand in QueryUsageText;
        // change both together.
        return TakeNumber(item.value, 1, 256, options.threads);
    case kPauseMs:
        return TakeNumber(item.value, 0, 1000, options.pauseMs);
    case kTimeoutMs:
        return TakeNumber(item.value, 1, 60000, options.timeoutMs);
    case kStopAfter:
        return TakeSeconds(item.value, options.stopAfterMs);
    case kEngine:
        if (item.value != "threads" && item.value != "inflight")
            return false;
        // The two accepted words become the numbers of the ScanEngine setting: threads is 0,
        // inflight is 1.
        options.engine = item.value == "threads" ? 0 : 1;
        return true;
    case kInFlight:
        return TakeNumber(item.value, 1, 20000, options.inFlight);
    case kRate:
        return TakeNumber(item.value, 10, 100000, options.rate);
    case kRetries:
        return TakeNumber(item.value, 0, 3, options.retries);
    case kRepeat:
        return TakeNumber(item.value, 1, 10, options.repeat);
    case kRcon:
        options.rconCommand = item.value;
        return true;
    case kRaw:
        options.raw = true;
        return true;
    }
    // Reached by an id that has a row in kOptions but no case above.
    return false;
}

// --rcon: one server, one command; the time-out is the only tuning it takes.
bool ChooseRconMode(QueryOptions& options, std::string* error)
{
    // The caller must have seen that rconCommand is present, as it is dereferenced here. The tests
    // run from top to bottom and the first that applies supplies the message, so a line with
    // several mistakes reports one of them.
    if (options.rconCommand->empty())
        *error = "--rcon needs a command";
    else if (options.refresh || options.master || options.masterUrl || options.json)
        *error = "--rcon goes with one server, not with --refresh, --master, --master-url or --json";
    else if (options.threads || options.pauseMs || options.stopAfterMs || options.engine || options.inFlight ||
             options.rate || options.retries || options.repeat)
        *error = "--rcon takes --timeout-ms, not the refresh's tuning options";
    else if (options.game.empty() || options.target.empty())
        *error = "need --game GAME and HOST[:PORT] with --rcon";
    else {
        // The only place that selects this mode; --raw and --timeout-ms need no test, since both
        // are allowed here.
        options.mode = QueryMode::Rcon;
        return true;
    }
    return false;
}

// The mode a line of options asks for, once every argument has been read.
bool ChooseMode(QueryOptions& options, std::string* error)
{
    // Always returns false, so that each refusal below can set its message and leave in one
    // statement.
    auto fail = [&](const std::string& why) {
        *error = why;
        return false;
    };
    // Asks whether the options were given, not whether they hold text: --master "" still leads to
    // the master list and is not mistaken for a single-server query.
    const bool wantsMaster = options.master || options.masterUrl;
    // Must come before the checks below, which would refuse --raw and --timeout-ms although both
    // go with --rcon.
    if (options.rconCommand)
        return ChooseRconMode(options, error);
    if (options.raw)
        return fail("--raw goes with --rcon");
    // Tests presence, so --pause-ms 0 or --retries 0 counts as tuning too.
    const bool tunes = options.threads || options.pauseMs || options.timeoutMs || options.stopAfterMs ||
                       options.engine || options.inFlight || options.rate || options.retries ||
                       options.repeat;
    // Neither master option is required here: without one the game's configured master is asked.
    // --json is accepted in this mode and needs no check.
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
    // Every refresh has returned by now, so a tuning option found here has nothing to act on.
    if (tunes)
        return fail("--threads, --pause-ms, --timeout-ms, --stop-after, --engine, --in-flight, "
                    "--rate, --retries and --repeat go with --refresh");
    // With neither refresh nor master left, the line can only mean one server, which takes both a
    // game and an address.
    if (!wantsMaster) {
        if (options.game.empty() || options.target.empty())
            return fail("need --game GAME and HOST[:PORT]");
        options.mode = QueryMode::SingleServer;
        return true;
    }
    // The same clash as under --refresh, tested again because that branch is not passed on this
    // path.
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
    // Starts out as QueryMode::Usage, the struct's default, which the help branch returns
    // unchanged.
    QueryOptions options;
    // Only the first argument is looked at. The test for an empty list has to come first, as
    // args[0] is read right after it.
    if (args.empty() || args[0] == "--help" || args[0] == "-h")
        return options; // QueryMode::Usage
    // Whatever follows --version is ignored, whereas --games counts only when it stands alone.
    if (args[0] == "--version") {
        options.mode = QueryMode::Version;
        return options;
    }
    if (args[0] == "--games" && args.size() == 1) {
        options.mode = QueryMode::GameList;
        return options;
    }

    LongOptionReader reader(args, kOptions);
    // Stops at the first item that does not fit, so the message names the leftmost bad argument
    // and the options filled so far are dropped.
    for (OptionItem item = reader.Next(); item.kind != OptionItem::End; item = reader.Next()) {
        if (!TakeItem(item, options)) {
            *error = "unexpected argument '" + item.argument + "'";
            return std::nullopt;
        }
    }
    // Only after the loop, because options may come in any order: --refresh may stand behind the
    // --threads that depends on it.
    if (!ChooseMode(options, error))
        return std::nullopt;
    return options;
}

// The ranges, game names and exit codes in this text are typed in, not taken from the parser, so a
// changed limit or option has to be carried over here.
std::string QueryUsageText()
{
    // The first piece is a std::string because bare literals cannot be joined with +. The lines
    // after it are adjacent literals that the compiler merges into one.
    return std::string("valtorin-query ") + VLTR_VERSION +
           ": the server browser's engine without its window\n\n"
           "usage: valtorin-query --game GAME [--json] HOST[:PORT]\n"
           "       valtorin-query --game GAME [--json] --master HOST[:PORT]\n"
           "       valtorin-query --game etqw [--json] --master-url URL\n"
           "       valtorin-query --game GAME --refresh [--master HOST[:PORT] | --master-url URL]\n"
           "                      [--threads N] [--pause-ms P] [--timeout-ms M]\n"
           "                      [--engine threads|inflight] [--in-flight N] [--rate R]\n"
           "                      [--retries K] [--repeat R] [--stop-after S] [--json]\n"
           "       valtorin-query --game GAME HOST[:PORT] --rcon COMMAND [--raw] [--timeout-ms M]\n"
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
           "  --engine E         scan with worker threads or in flight (ScanEngine)\n"
           "  --in-flight N      most queries outstanding (1..20000; ScanInFlight)\n"
           "  --rate R           most requests per second (10..100000; ScanRate)\n"
           "  --retries K        further tries of a silent server (0..3; ScanRetries)\n"
           "  --repeat R         refresh R times in this run (1..10); the JSON lists each\n"
           "                     refresh's summary under \"refreshes\"\n"
           "  --stop-after S     stop the scan after S seconds, as the Stop button does\n"
           "  --rcon COMMAND     send COMMAND to the server's remote console and print the\n"
           "                     answer; the password comes from the environment variable\n"
           "                     VALTORIN_RCON_PASSWORD, else from the first line of\n"
           "                     standard input (never from the command line). Exit code\n"
           "                     1 when no answer came or the password was refused\n"
           "  --raw              keep the colour codes of the console's answer\n"
           "  --games            list the nine games as set in config.xml\n\n"
           "A value may also follow its option after '=' (--game=q3).\n"
           "A server query without a port uses the game's default port. The socket\n"
           "time-out comes from config.xml. A master list prints one HOST:PORT per line\n"
           "(with --json one array of \"HOST:PORT\" strings); the saved server lists are\n"
           "neither read nor written, the ET Quake Wars download is kept as\n"
           "etqwservers.txt. Exit code: 0 when the server answered or the master listed\n"
           "at least one server (a refresh: a server answered), 1 when there was no\n"
           "answer or an empty list, 2 for bad arguments, 3 when the user data\n"
           "folder cannot be written.\n";
}
