/*
 * Turns command-line options into a plan of simulated servers, binds loopback sockets for them and
 * runs them in one event loop. ParseOptions fills a SimOptions, PlanServers derives states and
 * delays from its seed, and Bind creates the game endpoints, then the optional masters and HTTP
 * site, whose lists need the ports already bound. ManifestText reads addresses and ports from the
 * bound endpoints, so it belongs after a successful Bind and before Run. Requests and Replies add
 * up the counters of game servers and masters.
 */
#include "tools/sim/Simulator.h"

#include "tools/LongOptions.h"
#include "tools/sim/HostileForms.h"
#include "tools/sim/Manifest.h"
#include "tools/sim/Replies.h"
#include "tools/sim/SimRandom.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace sim {

namespace {

// Accepts a decimal number within [lo, hi] that takes up the whole text. On failure out keeps its
// old value.
bool ParseInt(const std::string& text, long lo, long hi, long& out)
{
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    // errno catches numbers too large for long, and the end pointer catches trailing text: "12x"
    // stops at the x and is refused.
    if (errno != 0 || *end != '\0' || v < lo || v > hi) {
        return false;
    }
    out = v;
    return true;
}

bool ParseFraction(const std::string& text, double& out)
{
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // Written as a negated range test so that NaN, which strtod accepts as text, is refused too:
    // its comparisons are false.
    if (*end != '\0' || !(v >= 0.0 && v <= 1.0)) {
        return false;
    }
    out = v;
    return true;
}

// Empty parts are kept, and the result has at least one part: "a,,b" gives "a", "", "b", and an
// empty text gives one empty string. Callers rely on this to refuse stray commas.
std::vector<std::string> SplitCommas(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? comma : comma - start));
        if (comma == std::string::npos) {
            return parts;
        }
        start = comma + 1;
    }
}

// "N" for every game, or "game=N,game=N" (others get none).
bool ParseServerCounts(const std::string& text, std::array<int, kGameCount>& out)
{
    constexpr long kMaxPerGame = 1000000;
    long n = 0;
    // Without an '=' the text is one count for all games, so "5" gives 5 servers of each.
    if (text.find('=') == std::string::npos) {
        if (!ParseInt(text, 0, kMaxPerGame, n)) {
            return false;
        }
        out.fill(static_cast<int>(n));
        return true;
    }
    // Games left out of the list get zero rather than the default of one: "q3=5,q4=2" serves seven
    // servers in all. A game named twice keeps its last count.
    out.fill(0);
    for (const std::string& part : SplitCommas(text)) {
        size_t eq = part.find('=');
        // A trailing comma ends up here, since it leaves an empty part without an '='.
        if (eq == std::string::npos) {
            return false;
        }
        std::optional<int> game = GameFromName(part.substr(0, eq));
        if (!game || !ParseInt(part.substr(eq + 1), 0, kMaxPerGame, n)) {
            return false;
        }
        out[*game] = static_cast<int>(n);
    }
    return true;
}

enum OptionId {
    // The help option shares its id with the short form -h, which ParseOptions passes to the
    // reader as "h".
    kHelp = 'h',
    kBriefManifest = 256, // beyond every character getopt could return
    kMasters,
    kSilentMaster,
    kMasterRepeat,
    kHttpRoot,
    kServers,
    kDead,
    kMalformed,
    kMalformedKinds,
    kBare,
    kDelay,
    kSeed,
    kLifetime,
    kBasePort,
    kBind,
    kSpread,
    kSharedPorts,
    kManifest,
    kRconPassword,
    kMasterFlood,
};

// A value follows its option after a blank or an '='.
const option kOptions[] = {
    {"help", no_argument, nullptr, kHelp},
    {"brief-manifest", no_argument, nullptr, kBriefManifest},
    {"masters", no_argument, nullptr, kMasters},
    {"silent-master", required_argument, nullptr, kSilentMaster},
    {"master-repeat", required_argument, nullptr, kMasterRepeat},
    {"http-root", required_argument, nullptr, kHttpRoot},
    {"servers", required_argument, nullptr, kServers},
    {"dead", required_argument, nullptr, kDead},
    {"malformed", required_argument, nullptr, kMalformed},
    {"malformed-kinds", required_argument, nullptr, kMalformedKinds},
    {"bare", required_argument, nullptr, kBare},
    {"delay", required_argument, nullptr, kDelay},
    {"seed", required_argument, nullptr, kSeed},
    {"lifetime", required_argument, nullptr, kLifetime},
    {"base-port", required_argument, nullptr, kBasePort},
    {"bind", required_argument, nullptr, kBind},
    {"spread", required_argument, nullptr, kSpread},
    {"shared-ports", no_argument, nullptr, kSharedPorts},
    {"manifest", required_argument, nullptr, kManifest},
    {"rcon-password", required_argument, nullptr, kRconPassword},
    {"master-flood", required_argument, nullptr, kMasterFlood},
    {nullptr, 0, nullptr, 0},
};

// out is in network order, as inet_pton writes it, so it is converted before its top octet is
// compared. Host names are refused because inet_pton takes numeric addresses only.
bool IsLoopbackAddress(const std::string& text, in_addr& out)
{
    return inet_pton(AF_INET, text.c_str(), &out) == 1 && (ntohl(out.s_addr) >> 24) == 127;
}

// Rounds to the nearest whole server, halves upward: 0.25 of 10 is 2.5 and gives 3. Shares rounded
// separately can add up to more than count, which is why PlanServers caps them.
int Rounded(double fraction, int count)
{
    return static_cast<int>(std::lround(fraction * count));
}

// "MS" or "MIN-MAX" milliseconds.
bool ParseDelay(const std::string& value, SimOptions& o)
{
    size_t dash = value.find('-');
    long lo = 0;
    long hi = 0;
    // A single value sets both ends through the comma expression: "50" gives 50 to 50, and "20-80"
    // gives 20 to 80. "-5" is refused because the part before the dash is empty, and "80-20"
    // because the ends are reversed.
    bool ok = dash == std::string::npos
                  ? ParseInt(value, 0, 600000, lo) && ((hi = lo), true)
                  : ParseInt(value.substr(0, dash), 0, 600000, lo) &&
                        ParseInt(value.substr(dash + 1), 0, 600000, hi) && lo <= hi;
    // The options change only when the whole value was valid, so a bad upper end does not leave a
    // new lower end behind.
    if (ok) {
        o.delayMinMs = static_cast<int>(lo);
        o.delayMaxMs = static_cast<int>(hi);
    }
    return ok;
}

bool ParseSeed(const std::string& value, uint64_t& out)
{
    char* end = nullptr;
    errno = 0;
    unsigned long long seed = std::strtoull(value.c_str(), &end, 10);
    // The minus sign is refused explicitly because strtoull accepts it and wraps the number: "-1"
    // would become the largest 64-bit seed.
    if (value.empty() || *end != '\0' || errno != 0 || value[0] == '-') {
        return false;
    }
    out = seed;
    return true;
}

// Files option `item` into `o`; the reason when its value does not fit, else empty.
std::string TakeOption(const OptionItem& item, SimOptions& o)
{
    const std::string& value = item.value;
    long n = 0;
    switch (item.id) {
    case kHelp:
        o.help = true;
        break;
    case kBriefManifest:
        o.manifestPlayers = false;
        break;
    case kMasters:
        o.masters = true;
        break;
    // Naming a master to silence also turns the masters on. The game must have a UDP master, so
    // one without is reported instead of being ignored.
    case kSilentMaster: {
        o.masters = true;
        std::optional<int> game = GameFromName(value);
        if (!game || !HasUdpMaster(*game)) {
            return "no UDP master to silence for: " + value;
        }
        o.silentMaster[*game] = true;
        break;
    }
    case kMasterRepeat:
        o.masters = true;
        if (!ParseInt(value, 0, 1000000, n)) {
            return "bad --master-repeat value: " + value;
        }
        o.masterRepeat = static_cast<int>(n);
        break;
    case kHttpRoot:
        o.masters = true;
        if (value.empty()) {
            return "--http-root needs a folder";
        }
        o.httpRoot = value;
        break;
    case kServers:
        if (!ParseServerCounts(value, o.servers)) {
            return "bad --servers value: " + value;
        }
        break;
    case kDead:
    case kMalformed:
    case kBare: {
        // The three share options take the same kind of value, so the id only selects which field
        // is written.
        double& target = item.id == kDead ? o.deadFraction
                         : item.id == kBare ? o.bareFraction
                                            : o.malformedFraction;
        if (!ParseFraction(value, target)) {
            return item.name + " wants a fraction between 0 and 1: " + value;
        }
        break;
    }
    case kMalformedKinds:
        // The list replaces the default kinds, and an earlier --malformed-kinds as well, instead
        // of adding to them.
        o.malformedKinds.clear();
        for (const std::string& kind : SplitCommas(value)) {
            if (kind == "hostile") {
                // The group name expands in place and can be mixed with single kinds, as in
                // "cut,hostile".
                o.malformedKinds.insert(o.malformedKinds.end(), std::begin(kHostileStates), std::end(kHostileStates));
                continue;
            }
            std::optional<ServerState> state = StateFromName(kind);
            // A name can be a valid state and still be refused here, because states such as Ok or
            // Dead are not malformed replies.
            if (!state || !IsMalformed(*state)) {
                return "unknown malformed kind: " + kind;
            }
            // Duplicates stay in the list and weigh the deal: with "cut,cut,garbage" two of three
            // malformed servers are cut.
            o.malformedKinds.push_back(*state);
        }
        break;
    case kDelay:
        if (!ParseDelay(value, o)) {
            return "bad --delay value (MS or MIN-MAX): " + value;
        }
        break;
    case kSeed:
        if (!ParseSeed(value, o.seed)) {
            return "bad --seed value: " + value;
        }
        break;
    case kLifetime:
        if (!ParseInt(value, 1, kMaxLifetimeSeconds, n)) {
            return "--lifetime wants 1.." + std::to_string(kMaxLifetimeSeconds) + " seconds: " + value;
        }
        o.lifetimeSeconds = static_cast<int>(n);
        break;
    case kBasePort:
        if (!ParseInt(value, 1, 65535, n)) {
            return "bad --base-port value: " + value;
        }
        o.basePort = static_cast<int>(n);
        break;
    case kBind: {
        in_addr address{};
        // Refusing other addresses while parsing gives the user a clear message; Bind checks
        // again, since a SimOptions can also be filled in without the parser.
        if (!IsLoopbackAddress(value, address)) {
            return "refusing to serve on " + value + ": only 127.0.0.0/8 is allowed";
        }
        o.bindAddress = value;
        break;
    }
    case kSpread:
        if (!ParseInt(value, 1, kMaxSpread, n)) {
            return "--spread wants 1.." + std::to_string(kMaxSpread) + ": " + value;
        }
        o.spread = static_cast<int>(n);
        break;
    case kSharedPorts:
        o.sharedPorts = true;
        break;
    case kManifest:
        if (value.empty()) {
            return "--manifest needs a file name";
        }
        o.manifestPath = value;
        break;
    case kRconPassword:
        // An empty password still counts as given, because later code tests whether the option is
        // set and not whether the text has characters.
        o.rconPassword = value;
        break;
    case kMasterFlood:
        o.masters = true;
        if (!ParseInt(value, 0, 1000000, n)) {
            return "bad --master-flood value: " + value;
        }
        o.masterFlood = static_cast<int>(n);
        break;
    }
    // An empty string means the option was accepted; ParseOptions takes any other text as the
    // error message.
    return {};
}

} // namespace

// Limits and defaults are spelled out as plain text here, while TakeOption checks against
// constants such as kMaxLifetimeSeconds and kMaxSpread. A change to one of them has to be carried
// over to this text by hand.
std::string UsageText()
{
    return "usage: vltr-sim [options]\n"
           "Serves simulated game servers of the nine games on loopback, prints a manifest\n"
           "of what each one reports, then \"ready\", and serves until the lifetime ends.\n"
           "\n"
           "  --servers N | GAME=N[,GAME=N...]  servers per game (default 1 of each);\n"
           "                                   GAME is et etqw q3 q4 rtcw cod cod2 warsow cod4 or 0..8\n"
           "  --dead FRACTION                  share of servers that never answer (0..1)\n"
           "  --malformed FRACTION             share of servers with broken replies (0..1)\n"
           "  --malformed-kinds LIST           of cut,unterminated,garbage,oversized,wrongheader\n"
           "                                   (the default, dealt out in turn) and the hostile\n"
           "                                   forms huge,crowd,valueless,nulnames,badtext,\n"
           "                                   otherport,unasked,repeat (\"hostile\": all eight)\n"
           "  --bare FRACTION                  share of Warsow servers answering an infoResponse\n"
           "                                   without closing newline and player lines\n"
           "  --delay MS | MIN-MAX             reply delay, fixed or drawn per server\n"
           "  --seed N                         same seed, same servers and bytes (default 1)\n"
           "  --lifetime SECONDS               exit after this long (default 120, at most 86400)\n"
           "  --base-port PORT                 first port to try, counting up past busy ones\n"
           "                                   (default: each port picked by the kernel)\n"
           "  --bind ADDRESS                   loopback address to serve on (127.0.0.0/8 only,\n"
           "                                   default 127.0.0.1)\n"
           "  --spread N                       game servers in turn on N addresses counting up\n"
           "                                   from --bind (1..64, default 1); masters stay on --bind\n"
           "  --shared-ports                   one socket per port serves that port on all spread\n"
           "                                   addresses (replies leave from the asked address),\n"
           "                                   so N servers need N / spread descriptors\n"
           "  --manifest FILE                  write the manifest there (standard output still\n"
           "                                   gets \"ready\")\n"
           "  --brief-manifest                 leave out the player lines\n"
           "  --masters                        also serve a master per game (UDP; idTech 4 form for\n"
           "                                   q4) and the Quake Wars list over HTTP at /ipgetter/;\n"
           "                                   each master answers only its game's request form\n"
           "  --silent-master GAME             that game's master never answers (repeatable;\n"
           "                                   implies --masters)\n"
           "  --master-repeat N                list the first N servers of each game twice\n"
           "  --master-flood N                 UDP masters also list N addresses on 127.77.0.0/16\n"
           "                                   that nobody serves (implies --masters)\n"
           "  --http-root DIR                  also serve the files below DIR over HTTP\n"
           "                                   (implies --masters)\n"
           "  --rcon-password PASSWORD         game servers answer remote-console commands sent\n"
           "                                   with it (status, serverinfo, echo TEXT; others get\n"
           "                                   an answer without text), others \"Bad rconpassword.\"\n"
           "  --help                           this text\n";
}

std::optional<SimOptions> ParseOptions(const std::vector<std::string>& args, std::string* error)
{
    SimOptions o;
    // One server of each game is the default; --servers overwrites the whole array.
    o.servers.fill(1);
    auto fail = [&](const std::string& why) -> std::optional<SimOptions> {
        if (error) {
            *error = why;
        }
        return std::nullopt;
    };
    LongOptionReader reader(args, kOptions, "h");
    // Options are applied in the order given, so a later one overrides an earlier one with the
    // same field. The first problem ends the parsing and the partly filled options are discarded.
    for (OptionItem item = reader.Next(); item.kind != OptionItem::End; item = reader.Next()) {
        if (item.kind == OptionItem::MissingValue) {
            return fail(item.name + " needs a value");
        }
        if (item.kind != OptionItem::Option) {
            return fail("unknown option: " + item.argument);
        }
        const std::string why = TakeOption(item, o);
        if (!why.empty()) {
            return fail(why);
        }
    }
    // Checked after the loop because --malformed and --malformed-kinds may come in either order.
    if (o.malformedFraction > 0 && o.malformedKinds.empty()) {
        return fail("--malformed needs at least one kind");
    }
    return o;
}

// Decides each server's state and delay from the seed alone, without touching the network. The
// result is grouped by game and ordered by index within each game, an order that Bind uses when it
// deals out addresses and ports.
std::vector<SimServer> PlanServers(const SimOptions& options)
{
    std::vector<SimServer> servers;
    for (int game = 0; game < kGameCount; ++game) {
        const int count = options.servers[game];
        std::vector<ServerState> states(count, ServerState::Ok);
        std::vector<int> order(count);
        for (int i = 0; i < count; ++i) {
            order[i] = i;
        }
        // Each game shuffles with its own derived seed, so changing the count of one game does not
        // move the states of another.
        Rng rng(DeriveSeed(options.seed, 900 + game));
        rng.Shuffle(order);
        // The shares are served in the order dead, malformed, bare, each capped by what is left.
        // With 10 Warsow servers, 0.25 dead gives 3, 0.5 malformed gives 5, and 0.5 bare asks for
        // 5 but gets the remaining 2.
        int dead = std::min(Rounded(options.deadFraction, count), count);
        int malformed = options.malformedKinds.empty()
                            ? 0
                            : std::min(Rounded(options.malformedFraction, count), count - dead);
        int bare = GameFamily(game) == Family::Warsow
                       ? std::min(Rounded(options.bareFraction, count), count - dead - malformed)
                       : 0;
        // k runs on through the three loops, so no server is given two states. The caps above keep
        // it from passing the end of order.
        int k = 0;
        for (int i = 0; i < dead; ++i) {
            states[order[k++]] = ServerState::Dead;
        }
        for (int i = 0; i < malformed; ++i) {
            // The kinds are dealt out in turn: with three kinds, the fourth malformed server gets
            // the first kind again.
            states[order[k++]] = options.malformedKinds[i % options.malformedKinds.size()];
        }
        for (int i = 0; i < bare; ++i) {
            states[order[k++]] = ServerState::Bare;
        }
        for (int i = 0; i < count; ++i) {
            // The delay has a generator per server, so server i draws the same delay however many
            // servers there are and whatever states the others got.
            Rng delayRng(DeriveSeed(options.seed, 300 + game, static_cast<uint64_t>(i)));
            int delay = states[i] == ServerState::Dead ? 0 : delayRng.Range(options.delayMinMs, options.delayMaxMs);
            servers.push_back(GenerateServer(game, i, options.seed, states[i], delay));
        }
    }
    return servers;
}

// Lists the servers of one game in host byte order, then repeats the first ones. Servers are not
// filtered by state, so dead and malformed ones are listed like the rest. Ports are taken as they
// stand, so the servers must be bound first.
std::vector<MasterEntry> MasterEntries(const std::vector<SimServer>& servers, int game, const std::string& address,
                                       int repeat)
{
    auto hostOf = [](const std::string& text) {
        in_addr a{};
        inet_pton(AF_INET, text.c_str(), &a);
        return ntohl(a.s_addr);
    };
    const uint32_t fallback = hostOf(address);
    std::vector<MasterEntry> entries;
    for (const SimServer& server : servers) {
        if (server.game == game) {
            // A server without an address of its own is listed under the given one.
            entries.push_back({server.address.empty() ? fallback : hostOf(server.address), server.port});
        }
    }
    // The number is fixed before the list grows. A negative repeat counts as 0, and one beyond the
    // list repeats the list once: 3 entries with repeat 5 give 6, not 8.
    const size_t twice = std::min(entries.size(), static_cast<size_t>(std::max(repeat, 0)));
    for (size_t i = 0; i < twice; ++i) {
        entries.push_back(entries[i]);
    }
    return entries;
}

std::string QuakeWarsListText(const std::vector<MasterEntry>& entries)
{
    // Mixed separators and suffixes, so a reader that splits on newlines only
    // or keeps the "/..." part shows.
    static const char* const kSeparators[] = {"\n", " ", "\t", "\r\n"};
    std::string text;
    for (size_t i = 0; i < entries.size(); ++i) {
        // Addresses are in host order, so the first octet is in the top bits: 0x7F000001 prints as
        // 127.0.0.1.
        const uint32_t a = entries[i].address;
        text += std::to_string(a >> 24) + '.' + std::to_string((a >> 16) & 0xFF) + '.' +
                std::to_string((a >> 8) & 0xFF) + '.' + std::to_string(a & 0xFF) + ':' +
                std::to_string(entries[i].port);
        // Entries 1, 4, 7 and so on carry a suffix. As the separators repeat every four entries,
        // the suffix meets different separators: entry 1 is followed by a blank, entry 4 by a
        // newline.
        if (i % 3 == 1) {
            text += "/ranked" + std::to_string(i);
        }
        text += kSeparators[i % 4];
    }
    return text;
}

Simulator::Simulator(SimOptions options) : m_options(std::move(options)) {}

Simulator::~Simulator() = default;

// Plans the servers, makes room for their descriptors and opens all sockets. It either succeeds as
// a whole or fails with the endpoints created so far released and the reason in error, if error is
// not null.
bool Simulator::Bind(std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error) {
            *error = why;
        }
        // Endpoints go before the shared sockets, since with --shared-ports they were made on the
        // descriptors of those sockets.
        m_http.reset();
        m_masters.clear();
        m_endpoints.clear();
        m_sharedPorts.clear();
        return false;
    };
    if (!m_loop.Valid()) {
        return fail(std::string("cannot create the event loop: ") + std::strerror(errno));
    }
    in_addr address{};
    if (!IsLoopbackAddress(m_options.bindAddress, address) ||
        (ntohl(address.s_addr) & 0xFFFFFFu) + static_cast<uint32_t>(m_options.spread - 1) > 0xFFFFFEu) {
        return fail("refusing to serve on " + m_options.bindAddress + ": only 127.0.0.0/8 is allowed");
    }
    m_servers = PlanServers(m_options);

    // One descriptor per server, plus a few: standard streams, epoll, wake-up,
    // signals, the manifest file; with masters, their sockets and the HTTP
    // side's listener, wake-up pipe and connections.
    const size_t perPort = m_options.sharedPorts ? static_cast<size_t>(m_options.spread) : 1;
    // The division rounds up, because a partly filled group still needs its own socket. 1000
    // servers on shared ports with a spread of 64 need 16 sockets, so 32 descriptors, or 105 with
    // masters.
    const rlim_t needed = (m_servers.size() + perPort - 1) / perPort + 16 + (m_options.masters ? kGameCount + 64 : 0);
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        // A process may raise its soft limit up to the hard limit without privileges, so that is
        // done first.
        if (limit.rlim_cur < limit.rlim_max) {
            limit.rlim_cur = limit.rlim_max;
            setrlimit(RLIMIT_NOFILE, &limit);
        }
        // Going beyond the hard limit needs privileges. Failing here names the numbers, instead of
        // running out of descriptors halfway through the sockets.
        if (limit.rlim_cur < needed) {
            rlimit raised{needed, std::max(needed, limit.rlim_max)};
            if (setrlimit(RLIMIT_NOFILE, &raised) != 0) {
                return fail(std::to_string(m_servers.size()) + " servers need " + std::to_string(needed) +
                            " descriptors; the limit is " + std::to_string(limit.rlim_cur));
            }
        }
    }

    // Shared by all calls of bindUdp, so each search goes on after the last port tried. With a
    // base port of 28000 and no busy ports, three servers get 28000, 28001 and 28002, even on
    // different addresses.
    int nextPort = m_options.basePort;
    // A bound non-blocking UDP socket and its port, or -1 with `why` set.
    auto bindUdp = [&](in_addr on, uint16_t& port, std::string& why) -> int {
        int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            why = std::string("socket: ") + std::strerror(errno);
            return -1;
        }
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr = on;
        bool bound = false;
        if (m_options.basePort == 0) {
            at.sin_port = 0;
            bound = bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
        } else {
            while (!bound && nextPort <= 65535) {
                at.sin_port = htons(static_cast<uint16_t>(nextPort++));
                bound = bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
                // A busy or forbidden port is worth stepping over; another error would most likely
                // repeat on the following ports, so the search ends.
                if (!bound && errno != EADDRINUSE && errno != EACCES) {
                    break;
                }
            }
        }
        if (!bound) {
            char text[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &on, text, sizeof text);
            // The message is built before close, which could change errno.
            why = std::string("cannot bind a port on ") + text + ": " + std::strerror(errno);
            close(fd);
            return -1;
        }
        socklen_t size = sizeof at;
        // Reads the port back from the socket, which is the way to learn it when the kernel picked
        // it.
        getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size);
        port = ntohs(at.sin_port);
        return fd;
    };
    std::string why;
    m_endpoints.reserve(m_servers.size());
    if (m_options.sharedPorts && !BindSharedPorts(address, why)) {
        return fail(why);
    }
    // With shared ports BindSharedPorts has already created the endpoints, and the condition skips
    // this loop.
    for (size_t i = 0; i < m_servers.size() && !m_options.sharedPorts; ++i) {
        SimServer& server = m_servers[i];
        // --spread: the servers take the addresses from --bind on in turn.
        in_addr on = address;
        on.s_addr = htonl(ntohl(address.s_addr) + static_cast<uint32_t>(i % static_cast<size_t>(m_options.spread)));
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &on, text, sizeof text);
        server.address = text;
        int fd = bindUdp(on, server.port, why);
        if (fd < 0) {
            return fail(why);
        }
        // Null when no password was given. Otherwise it points into m_options, which must not be
        // replaced while endpoints exist.
        const std::string* rconPassword = m_options.rconPassword ? &*m_options.rconPassword : nullptr;
        m_endpoints.push_back(std::make_unique<GameServerEndpoint>(server, fd, rconPassword));
        if (!m_loop.Add(*m_endpoints.back())) {
            return fail(std::string("epoll: ") + std::strerror(errno));
        }
    }
    if (m_options.masters) {
        for (int game = 0; game < kGameCount; ++game) {
            if (!HasUdpMaster(game)) {
                continue;
            }
            uint16_t port = 0;
            // Masters stay on the bind address whatever the spread. With shared ports this counter
            // has not moved yet, so the search starts at the base port again and steps over the
            // ports taken there.
            int fd = bindUdp(address, port, why);
            if (fd < 0) {
                return fail(why);
            }
            std::vector<MasterEntry> entries =
                MasterEntries(m_servers, game, m_options.bindAddress, m_options.masterRepeat);
            // The flood is appended after the real and repeated entries, and since the arguments
            // do not depend on the game, the UDP masters share the same one. The HTTP list further
            // down goes without it.
            const std::vector<MasterEntry> flood = FloodEntries(m_options.masterFlood, m_options.seed);
            entries.insert(entries.end(), flood.begin(), flood.end());
            m_masters.push_back(std::make_unique<MasterEndpoint>(game, fd, std::move(entries), m_options.seed,
                                                                 m_options.silentMaster[game]));
            if (!m_loop.Add(*m_masters.back())) {
                return fail(std::string("epoll: ") + std::strerror(errno));
            }
        }
        constexpr int kQuakeWars = 1;
        // Kept in a member so that the text is still there after Bind returns.
        m_listText =
            QuakeWarsListText(MasterEntries(m_servers, kQuakeWars, m_options.bindAddress, m_options.masterRepeat));
        m_http = std::make_unique<HttpSite>();
        if (!m_http->Start(m_listText, m_options.httpRoot, &why)) {
            m_http.reset();
            return fail(why);
        }
    }
    return true;
}

// Opens one socket per group of spread servers and gives each member of the group its own address
// on that port. With a spread of 4, ten servers need three sockets, and server 6 sits on the third
// address of the second port. On failure the caller clears what was built.
bool Simulator::BindSharedPorts(in_addr first, std::string& why)
{
    const size_t spread = static_cast<size_t>(m_options.spread);
    const std::string* rconPassword = m_options.rconPassword ? &*m_options.rconPassword : nullptr;
    int nextPort = m_options.basePort;
    for (size_t i = 0; i < m_servers.size(); ++i) {
        if (i % spread == 0) {
            // Port 0 asks the kernel for a free port, and then the retry loop below does not run.
            // After a retry that succeeds, why may still hold the message of a port passed over,
            // so it counts only when this method returns false.
            auto port = std::make_unique<SharedPortEndpoint>(static_cast<uint16_t>(nextPort), why);
            // With --base-port, counting up past busy ports.
            while (port->Fd() < 0 && nextPort != 0 && nextPort < 65535 &&
                   (port->BindError() == EADDRINUSE || port->BindError() == EACCES)) {
                port = std::make_unique<SharedPortEndpoint>(static_cast<uint16_t>(++nextPort), why);
            }
            if (port->Fd() < 0) {
                return false;
            }
            // Moves past the port just taken; 0 must stay 0 so that the kernel also picks the next
            // one.
            if (nextPort != 0) {
                ++nextPort;
            }
            if (!m_loop.Add(*port)) {
                why = std::string("epoll: ") + std::strerror(errno);
                return false;
            }
            // Stored only after the loop accepted it, and before the group's servers are attached
            // through back().
            m_sharedPorts.push_back(std::move(port));
        }
        SharedPortEndpoint& port = *m_sharedPorts.back();
        SimServer& server = m_servers[i];
        in_addr on = first;
        on.s_addr = htonl(ntohl(first.s_addr) + static_cast<uint32_t>(i % spread));
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &on, text, sizeof text);
        server.address = text;
        // The whole group reports the port actually bound, which differs from the requested one
        // when the kernel chose it.
        server.port = port.Port();
        m_endpoints.push_back(std::make_unique<GameServerEndpoint>(server, port.Fd(), on, rconPassword));
        // Registered by plain pointer: the endpoint lives on the heap, so growth of m_endpoints
        // does not move it.
        port.Serve(*m_endpoints.back(), on);
    }
    return true;
}

// Writes the header, the game servers, the masters and the HTTP line, with "ready" last, because a
// reader such as SimProcess stops there.
std::string Simulator::ManifestText() const
{
    std::string text = ManifestHeader();
    for (const auto& endpoint : m_endpoints) {
        // The reply size comes from the endpoint and the other values from its server, so the
        // lines describe what was actually bound.
        text += ManifestLines(endpoint->Server(), endpoint->Server().address, endpoint->StandardReply().size(),
                              m_options.manifestPlayers);
    }
    for (const auto& master : m_masters) {
        text += MasterLine(master->Game(), MasterKindName(master->Kind()), master->Port());
    }
    if (m_http) {
        text += HttpLine(m_http->Port(), kServerListPath);
    }
    text += "ready\n";
    return text;
}

bool Simulator::Run(EventLoop::Clock::time_point deadline)
{
    return m_loop.RunUntil(deadline);
}

uint64_t Simulator::Requests() const
{
    uint64_t n = 0;
    for (const auto& endpoint : m_endpoints) {
        n += endpoint->Requests();
    }
    for (const auto& master : m_masters) {
        n += master->Requests();
    }
    return n;
}

std::string Simulator::LatenessText() const
{
    std::string text;
    for (const auto& endpoint : m_endpoints) {
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(endpoint->LastLateness()).count();
        text += endpoint->Server().address + "\t" + std::to_string(endpoint->Server().port) + "\t" +
                std::to_string(us) + "\n";
    }
    return text;
}

uint64_t Simulator::Replies() const
{
    uint64_t n = 0;
    for (const auto& endpoint : m_endpoints) {
        n += endpoint->Replies();
    }
    for (const auto& master : m_masters) {
        n += master->Replies();
    }
    return n;
}

} // namespace sim
