#pragma once
// valtorin-query's command line: parsed into one options struct that names
// the mode to run. Only the shape of the line is checked here; whether the
// game exists and suits the chosen master is known once the settings are
// loaded, so the commands check that themselves.
#include <optional>
#include <string>
#include <vector>

enum class QueryMode {
    Usage,        // --help, -h or nothing at all
    Version,      // --version
    GameList,     // --games
    SingleServer, // --game GAME HOST[:PORT]
    MasterList,   // --game GAME --master HOST[:PORT] | --master-url URL
    Refresh,      // --game GAME --refresh [--master ... | --master-url ...] [tuning]
    Rcon,         // --game GAME HOST[:PORT] --rcon COMMAND [--raw] [--timeout-ms M]
};

struct QueryOptions {
    QueryMode mode = QueryMode::Usage;
    bool json = false;
    std::string game;   // protocol name as in the game table (et, etqw, q3, ...)
    std::string target; // HOST[:PORT] of the single-server query
    // Present when given, even empty, so an empty value is reported rather
    // than silently falling back to another mode.
    std::optional<std::string> master;    // HOST[:PORT] of a UDP master
    std::optional<std::string> masterUrl; // the ET Quake Wars list's URL

    // The refresh and its overrides of the settings for this run.
    bool refresh = false;
    std::optional<int> threads;   // MaxScanThreads, 1..256
    std::optional<int> pauseMs;   // ScanPause, 0..1000
    std::optional<int> timeoutMs; // the socket time-out, 1..60000
    std::optional<int> stopAfterMs; // --stop-after SECONDS (fractions allowed)
    std::optional<int> engine;    // ScanEngine: --engine threads (0) | inflight (1)
    std::optional<int> inFlight;  // ScanInFlight, 1..20000
    std::optional<int> rate;      // ScanRate, 10..100000
    std::optional<int> retries;   // ScanRetries, 0..3
    std::optional<int> repeat;    // refreshes in one run, 1..10

    // One remote-console command; its password never comes from the command line.
    std::optional<std::string> rconCommand;
    bool raw = false; // keep the answer's colour codes

    bool operator==(const QueryOptions&) const = default;
};

// Null with `error` set (a message without the program's name) for a line
// that fits no mode.
std::optional<QueryOptions> ParseQueryOptions(const std::vector<std::string>& args,
                                              std::string* error);

// The --help text.
std::string QueryUsageText();
