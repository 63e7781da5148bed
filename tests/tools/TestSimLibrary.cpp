// The simulator's library in-process: planning from options, the variety of the
// generated servers, request matching, options and the manifest format.
#include "tools/sim/Manifest.h"
#include "tools/sim/Replies.h"
#include "tools/sim/Simulator.h"

#include <gtest/gtest.h>

#include "SimTestKit.h"

#include <algorithm>
#include <map>
#include <set>
#include <thread>

using sim::ServerState;
using sim::SimServer;

namespace {

// Gives each game the same number of servers and fixes the seed; everything else keeps its
// default, so a test sets just the fields it is about.
sim::SimOptions Options(int perGame, uint64_t seed)
{
    sim::SimOptions o;
    o.servers.fill(perGame);
    o.seed = seed;
    return o;
}

TEST(SimPlan, SameSeedSameBytesOtherSeedOtherServers)
{
    // Plans a and b share their options and must agree byte for byte; c differs in the seed alone.
    std::vector<SimServer> a = sim::PlanServers(Options(20, 42));
    std::vector<SimServer> b = sim::PlanServers(Options(20, 42));
    std::vector<SimServer> c = sim::PlanServers(Options(20, 43));
    ASSERT_EQ(a.size(), 20u * sim::kGameCount);
    ASSERT_EQ(b.size(), a.size());
    size_t differ = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(sim::BuildReply(a[i], 7), sim::BuildReply(b[i], 7)) << i;
        // The comparison adds 0 or 1. A few equal replies under another seed are tolerated: of 180
        // servers, more than 162 would have to differ.
        differ += sim::BuildReply(a[i]) != sim::BuildReply(c[i]);
    }
    EXPECT_GT(differ, a.size() * 9 / 10);

    // A server does not change when another game gets more servers.
    sim::SimOptions more = Options(20, 42);
    // Game 2 grows from 20 to 35 servers, which can shift the later games within the planned list.
    // The lookup below therefore goes by game and index, not by position, and compares server 13
    // of game 8 in both plans.
    more.servers[2] = 35;
    std::vector<SimServer> d = sim::PlanServers(more);
    auto etOf = [](const std::vector<SimServer>& list, int index) {
        for (const SimServer& s : list) {
            if (s.game == 8 && s.index == index) {
                return sim::BuildReply(s);
            }
        }
        return std::string();
    };
    EXPECT_EQ(etOf(a, 13), etOf(d, 13));
}

TEST(SimPlan, FractionsBecomeWholeServersPerGameAndKindsAreDealtInTurn)
{
    sim::SimOptions o = Options(10, 5);
    // With ten servers per game the fractions come out whole: 0.3 makes three dead, 0.5 makes five
    // malformed, one of each kind, and 0.2 makes two bare ones, which game 7 alone has.
    o.deadFraction = 0.3;
    o.malformedFraction = 0.5;
    o.bareFraction = 0.2;
    std::vector<SimServer> servers = sim::PlanServers(o);
    std::map<int, std::map<ServerState, int>> counts;
    for (const SimServer& s : servers) {
        counts[s.game][s.state]++;
    }
    for (int game = 0; game < sim::kGameCount; ++game) {
        SCOPED_TRACE(game);
        EXPECT_EQ(counts[game][ServerState::Dead], 3);
        for (ServerState kind : sim::kMalformedStates) {
            EXPECT_EQ(counts[game][kind], 1) << sim::StateName(kind);
        }
        EXPECT_EQ(counts[game][ServerState::Bare], game == 7 ? 2 : 0);
    }

    // Fractions that add up to more than all servers are served in order: dead first.
    sim::SimOptions over = Options(4, 5);
    // Of four servers, 0.75 asks for three dead and another three malformed. The dead take three,
    // the malformed get the one left over, and no ordinary server remains. A single malformed kind
    // makes that last one predictable.
    over.deadFraction = 0.75;
    over.malformedFraction = 0.75;
    over.malformedKinds = {ServerState::Garbage};
    std::map<ServerState, int> c;
    for (const SimServer& s : sim::PlanServers(over)) {
        if (s.game == 2) {
            c[s.state]++;
        }
    }
    EXPECT_EQ(c[ServerState::Dead], 3);
    EXPECT_EQ(c[ServerState::Garbage], 1);
    EXPECT_EQ(c[ServerState::Ok], 0);
}

// Over many servers the generator offers what a client must cope with.
TEST(SimPlan, GeneratedServersCoverTheCasesClientsMeet)
{
    // The seed is fixed, so the lower bounds below are met or missed the same way on every run;
    // 200 servers per game leave room for the rare cases to turn up.
    std::vector<SimServer> servers = sim::PlanServers(Options(200, 77));
    std::map<int, std::set<std::string>> mods;
    std::map<int, std::set<std::string>> gametypes;
    std::map<int, int> empty;
    std::map<int, int> full;
    int emptyNames = 0, blankNames = 0, caretPairNames = 0, colouredNames = 0, caretPairHosts = 0;
    int qwBots = 0, qwRanked = 0, cod4Modded = 0, etOmnibot = 0, longHosts = 0;
    for (const SimServer& s : servers) {
        mods[s.game].insert(s.mod);
        gametypes[s.game].insert(s.gametype);
        empty[s.game] += s.players.empty();
        full[s.game] += static_cast<int>(s.players.size()) == s.maxClients;
        EXPECT_GE(s.rules.size(), 40u);
        EXPECT_LE(s.rules.size(), 60u);
        EXPECT_LE(static_cast<int>(s.players.size()), s.maxClients);
        std::set<std::string> keys;
        for (const auto& rule : s.rules) {
            // insert reports false in second when the key is already there, so a rule name that
            // occurs twice within one server fails.
            EXPECT_TRUE(keys.insert(rule.first).second) << rule.first;
        }
        caretPairHosts += s.hostname.find("^^") != std::string::npos;
        longHosts += s.hostname.size() > 99;
        for (const sim::SimPlayer& p : s.players) {
            emptyNames += p.name.empty();
            blankNames += p.name.find(' ') != std::string::npos;
            caretPairNames += p.name.find("^^") != std::string::npos;
            colouredNames += p.name.find('^') != std::string::npos;
            // For the id Tech 4 games the player slot has to stay below 32.
            if (sim::IsIdTech4(s.game)) {
                EXPECT_LT(p.slot, 32);
            }
        }
        if (s.game == 1) {
            qwBots += s.bots;
            qwRanked += s.ranked;
        }
        cod4Modded += s.game == 8 && s.mod.rfind("mods/", 0) == 0;
        etOmnibot += s.game == 0 && s.bots == 1;
    }
    // Both extremes must occur in each game: of its 200 servers more than 20 without players and
    // more than 3 with every place taken.
    for (int game = 0; game < sim::kGameCount; ++game) {
        EXPECT_GT(empty[game], 20) << game;
        EXPECT_GT(full[game], 3) << game;
    }
    for (const char* mod : {"etmain", "etpro", "noquarter", "jaymod", "etpub"}) {
        EXPECT_TRUE(mods[0].count(mod)) << mod;
    }
    for (const char* mod : {"baseETQW-1", "ETQWPro-1"}) {
        EXPECT_TRUE(mods[1].count(mod)) << mod;
    }
    for (const char* mod : {"Call of Duty 4", "mods/pam"}) {
        EXPECT_TRUE(mods[8].count(mod)) << mod;
    }
    for (const char* type : {"war", "dm", "sd", "koth", "dom", "sab"}) {
        EXPECT_TRUE(gametypes[8].count(type)) << type;
    }
    for (const char* type : {"sd", "tdm", "dm"}) {
        EXPECT_TRUE(gametypes[5].count(type) && gametypes[6].count(type)) << type;
    }
    for (const char* type : {"dm", "tdm", "ctf", "duel", "ca", "race"}) {
        EXPECT_TRUE(gametypes[7].count(type)) << type;
    }
    for (const char* type : {"sdGameRulesStopWatch", "sdGameRulesObjective", "sdGameRulesCampaign"}) {
        EXPECT_TRUE(gametypes[1].count(type)) << type;
    }
    for (const char* type : {"0", "1", "3", "4"}) {
        EXPECT_TRUE(gametypes[2].count(type)) << type;
    }
    EXPECT_GT(emptyNames, 0);
    EXPECT_GT(blankNames, 0);
    EXPECT_GT(caretPairNames, 0);
    EXPECT_GT(colouredNames, 0);
    EXPECT_GT(caretPairHosts, 0);
    EXPECT_GT(longHosts, 0);
    EXPECT_GT(qwBots, 0);
    EXPECT_GT(qwRanked, 0);
    EXPECT_GT(cod4Modded, 0);
    EXPECT_GT(etOmnibot, 0);
}

TEST(SimReplies, OversizedRepliesPassTheLimitAndStayWellFormed)
{
    for (int game = 0; game < sim::kGameCount; ++game) {
        SimServer s = sim::GenerateServer(game, 0, 1, ServerState::Oversized, 0);
        std::string reply = sim::BuildReply(s);
        EXPECT_GT(reply.size(), sim::kMaxReplyBytes) << game;
        EXPECT_LE(reply.size(), 17000u) << game;
        if (!sim::IsIdTech4(game)) {
            // Still one line of rules: the padding holds no separator of its own.
            size_t rulesEnd = reply.find('\n', sim::ReplyHeaderSize(game));
            ASSERT_NE(rulesEnd, std::string::npos);
            // Each rule contributes two backslashes, one before the key and one before the value,
            // so 50 rules make 100. A stray one in the padding would break the count.
            EXPECT_EQ(static_cast<size_t>(std::count(reply.begin(), reply.begin() + rulesEnd, '\\')),
                      2 * s.rules.size());
        }
    }
}

TEST(SimReplies, RequestMatching)
{
    const std::string ff4("\xff\xff\xff\xff");
    const std::string nul(1, '\0');
    // Nine bytes of text plus the zero make 10; the four challenge bytes bring a full request to
    // 14.
    const std::string getInfo = std::string("\xff\xffgetInfo", 9) + nul;
    // An empty challenge means the request must be ignored. A match yields the number it carried,
    // or 0 for the text requests, which carry none.
    struct Case {
        int game;
        std::string request;
        std::optional<int32_t> challenge;
    };
    // The word must be whole and in the right case: blank, newline, zero byte or the end may
    // follow "getstatus", but not "Response". The binary form needs exactly four challenge bytes,
    // lowest first, so 78 56 34 12 reads as 0x12345678 and four ff bytes as -1; three or five
    // bytes are refused.
    const Case cases[] = {
        {2, ff4 + "getstatus" + nul, 0},
        {2, ff4 + "getstatus", 0},
        {2, ff4 + "getstatus xyz", 0},
        {2, ff4 + "getstatus\n", 0},
        {2, ff4 + "getstatusResponse", std::nullopt},
        {2, ff4 + "getinfo" + nul, std::nullopt},
        {2, ff4 + "GETSTATUS" + nul, std::nullopt},
        {2, ff4.substr(1) + "getstatus" + nul, std::nullopt},
        {7, ff4 + "getinfo" + nul, 0},
        {7, ff4 + "getstatus" + nul, std::nullopt},
        {3, getInfo + std::string("\x01\x00\x00\x00", 4), 1},
        {1, getInfo + std::string("\x78\x56\x34\x12", 4), 0x12345678},
        {1, getInfo + std::string("\xff\xff\xff\xff", 4), -1},
        {1, getInfo + std::string("\x01\x00\x00", 3), std::nullopt},
        {3, getInfo + std::string("\x01\x00\x00\x00\x00", 5), std::nullopt},
        {3, ff4 + "getstatus" + nul, std::nullopt},
        {0, getInfo + std::string("\x01\x00\x00\x00", 4), std::nullopt},
        {0, std::string(), std::nullopt},
    };
    for (const Case& c : cases) {
        auto got = sim::MatchRequest(c.game, reinterpret_cast<const uint8_t*>(c.request.data()), c.request.size());
        EXPECT_EQ(got, c.challenge) << "game " << c.game << " request of " << c.request.size() << " bytes";
    }
    // The requests the library offers to benchmarks are the ones its servers answer.
    for (int game = 0; game < sim::kGameCount; ++game) {
        std::string request = sim::MakeRequest(game, 99);
        // The sizes follow from the forms above: 2 + 7 + 1 + 4 for getInfo with its challenge, 4 +
        // 7 + 1 for getinfo, 4 + 9 + 1 for getstatus.
        EXPECT_EQ(request.size(), sim::IsIdTech4(game) ? 14u : game == 7 ? 12u : 14u);
        auto got = sim::MatchRequest(game, reinterpret_cast<const uint8_t*>(request.data()), request.size());
        // The challenge 99 comes back for the id Tech 4 games alone; the text forms have no place
        // for it.
        EXPECT_EQ(got, sim::IsIdTech4(game) ? 99 : 0) << game;
    }
}

TEST(SimOptions, CommandLines)
{
    struct Case {
        std::vector<std::string> args;
        bool ok;
    };
    // Values may follow a blank or an equals sign. Some limits are probed from both sides: a
    // lifetime of 86400 passes and 86401 fails, a spread of 64 passes and 65 fails.
    const Case cases[] = {
        {{}, true},
        {{"--servers", "5", "--dead", "0.2", "--malformed=0.1", "--delay", "10-20", "--seed", "7"}, true},
        {{"--servers", "et=3,cod4=2,1=4"}, true},
        {{"--malformed-kinds", "cut,garbage"}, true},
        {{"--bind", "127.4.5.6", "--base-port", "30000", "--lifetime", "86400"}, true},
        {{"--bind", "192.168.1.10"}, false},
        {{"--bind", "localhost"}, false},
        {{"--servers", "et=3,doom=1"}, false},
        {{"--servers", "-1"}, false},
        {{"--dead", "2"}, false},
        {{"--dead"}, false},
        {{"--delay", "20-10"}, false},
        {{"--delay", "abc"}, false},
        {{"--lifetime", "0"}, false},
        {{"--lifetime", "86401"}, false},
        {{"--base-port", "70000"}, false},
        {{"--malformed-kinds", "cut,dead"}, false},
        {{"--seed", "-3"}, false},
        {{"--spread", "8"}, true},
        {{"--spread", "0"}, false},
        {{"--spread", "65"}, false},
        {{"--shared-ports", "--spread", "64"}, true},
        {{"--shared-ports=1"}, false},
        {{"servers"}, false},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const std::string& a : c.args) {
            joined += a + " ";
        }
        std::string error;
        std::optional<sim::SimOptions> o = sim::ParseOptions(c.args, &error);
        EXPECT_EQ(o.has_value(), c.ok) << joined << error;
        // An error text is set exactly when parsing fails, so callers may go by either sign.
        EXPECT_EQ(error.empty(), c.ok) << joined;
    }
    std::optional<sim::SimOptions> o = sim::ParseOptions({"--servers", "et=3,cod4=2", "--delay", "10-20"}, nullptr);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->servers[0], 3);
    EXPECT_EQ(o->servers[8], 2);
    EXPECT_EQ(o->servers[2], 0);
    EXPECT_EQ(o->delayMinMs, 10);
    EXPECT_EQ(o->delayMaxMs, 20);
    EXPECT_EQ(sim::ParseOptions({}, nullptr)->lifetimeSeconds, 120);
}

TEST(SimOptions, ValuesAfterAnEqualsSignReadAsAfterABlank)
{
    using Args = std::vector<std::string>;
    // The two lists spell the same options. Two of the values hold an equals sign themselves,
    // q3=2,cod4=1 and /tmp/m=1.txt, so the second spelling works only if the option is split at
    // its first equals sign.
    const Args blank = {"--servers", "q3=2,cod4=1", "--dead", "0.5", "--malformed", "0.25",
                        "--malformed-kinds", "cut", "--bare", "0.1", "--delay", "20-80", "--seed", "9",
                        "--lifetime", "60", "--base-port", "30000", "--bind", "127.0.0.2", "--spread", "4",
                        "--manifest", "/tmp/m=1.txt", "--silent-master", "cod4", "--master-repeat", "2",
                        "--http-root", "/srv", "--brief-manifest"};
    const Args equals = {"--servers=q3=2,cod4=1", "--dead=0.5", "--malformed=0.25", "--malformed-kinds=cut",
                         "--bare=0.1", "--delay=20-80", "--seed=9", "--lifetime=60", "--base-port=30000",
                         "--bind=127.0.0.2", "--spread=4", "--manifest=/tmp/m=1.txt", "--silent-master=cod4",
                         "--master-repeat=2", "--http-root=/srv", "--brief-manifest"};
    std::string error;
    std::optional<sim::SimOptions> expected = sim::ParseOptions(blank, &error);
    ASSERT_TRUE(expected) << error;
    std::optional<sim::SimOptions> parsed = sim::ParseOptions(equals, &error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_TRUE(*parsed == *expected);
    // Equality alone would also hold if both spellings were misread alike, so some fields are
    // compared with the values written above.
    EXPECT_EQ(parsed->servers[2], 2);
    EXPECT_EQ(parsed->servers[8], 1);
    EXPECT_EQ(parsed->delayMaxMs, 80);
    EXPECT_EQ(parsed->spread, 4);
    EXPECT_EQ(parsed->manifestPath, "/tmp/m=1.txt");
    EXPECT_TRUE(parsed->silentMaster[8]);
    EXPECT_EQ(parsed->httpRoot, "/srv");
    EXPECT_FALSE(parsed->manifestPlayers);
    for (const Args& help : {Args{"-h"}, Args{"--help"}}) {
        // Help is a successful parse with a flag set, not an error.
        EXPECT_TRUE(sim::ParseOptions(help, &error)->help) << help[0];
    }

    // The messages are compared whole. An option that takes no value is unknown as soon as it has
    // an equals sign, while an empty value behind one, as in --lifetime=, is a value and gets the
    // range message.
    const std::pair<Args, std::string> refused[] = {
        {{"--masters=1"}, "unknown option: --masters=1"},
        {{"--nosuch=1"}, "unknown option: --nosuch=1"},
        {{"servers"}, "unknown option: servers"},
        {{"--dead"}, "--dead needs a value"},
        {{"--lifetime="}, "--lifetime wants 1..86400 seconds: "},
        {{"--dead=2"}, "--dead wants a fraction between 0 and 1: 2"},
        {{"--bind=10.0.0.1"}, "refusing to serve on 10.0.0.1: only 127.0.0.0/8 is allowed"},
        {{"--manifest="}, "--manifest needs a file name"},
    };
    for (const auto& [args, why] : refused) {
        // error is shared with the checks above, so it is emptied lest an old message pass for a
        // new one.
        error.clear();
        EXPECT_FALSE(sim::ParseOptions(args, &error)) << args[0];
        EXPECT_EQ(error, why) << args[0];
    }
}

TEST(SimManifest, LinesReadBackAndMalformedLinesAreRejected)
{
    // Index 3 and delay 25 are looked for again below; the fields overwritten next hold what a
    // tab-separated format could lose: carets, doubled and trailing blanks, a negative score and
    // an empty name.
    SimServer s = sim::GenerateServer(0, 3, 1, ServerState::Ok, 25);
    s.port = 27960;
    s.hostname = "^1Red^7 Name ^^ x";
    s.players.clear();
    s.players.push_back({4, -2, 50, "1", "", 0, "", false});
    s.players.push_back({9, 10, 999, "0", "", 0, "two  blanks ", false});
    sim::Manifest m;
    std::string text = sim::ManifestHeader() + sim::ManifestLines(s, "127.0.0.1", 1234, true) + "ready\n";
    size_t start = 0;
    // Cuts the text at its newlines and hands over each line without one; start then moves past
    // the newline. The lines must be read in order, as a player line belongs to the server listed
    // last.
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
        EXPECT_TRUE(sim::ReadManifestLine(text.substr(start, nl - start), m));
    }
    EXPECT_TRUE(m.ready);
    ASSERT_EQ(m.servers.size(), 1u);
    const sim::ManifestServer& r = m.servers[0];
    EXPECT_EQ(r.port, 27960);
    EXPECT_EQ(r.index, 3);
    EXPECT_EQ(r.delayMs, 25);
    EXPECT_EQ(r.bytes, 1234);
    EXPECT_EQ(r.hostname, s.hostname);
    EXPECT_EQ(r.map, s.map);
    EXPECT_EQ(r.rules, static_cast<int>(s.rules.size()));
    ASSERT_EQ(r.playerList.size(), 2u);
    EXPECT_EQ(r.playerList[0].name, "");
    EXPECT_EQ(r.playerList[0].score, -2);
    EXPECT_EQ(r.playerList[1].name, "two  blanks ");
    EXPECT_EQ(r.playerList[1].slot, 9);

    // m still ends with the server on port 27960, so a player line for port 11111 has no owner.
    // The others fail for missing fields, a port above 65535, an unknown state and an unknown
    // first word.
    const char* bad[] = {
        "player\t11111\t0\t0\t0\t\t\tname", // a player of a server not listed last
        "server\t0\tet\t0\t127.0.0.1\t27961\tok",
        "server\t0\tet\t0\t127.0.0.1\t99999\tok\t0\t0\t0\t8\t0\t0\t0\t0\t0\t40\t900\t2\tetmain\toasis\tv\tname",
        "server\t0\tet\t0\t127.0.0.1\t27961\tsleepy\t0\t0\t0\t8\t0\t0\t0\t0\t0\t40\t900\t2\tetmain\toasis\tv\tname",
        "hello",
    };
    for (const char* line : bad) {
        EXPECT_FALSE(sim::ReadManifestLine(line, m)) << line;
    }
}

TEST(SimInProcess, ServesFromAThreadUntilStopped)
{
    sim::SimOptions o;
    o.servers = {0, 1, 1, 0, 0, 0, 0, 0, 0};
    o.seed = 8;
    sim::Simulator simulator(o);
    std::string error;
    // Bind comes before the thread starts, since the client reads the ports from Servers() while
    // the loop runs and they must be settled by then.
    ASSERT_TRUE(simulator.Bind(&error)) << error;
    ASSERT_EQ(simulator.Servers().size(), 2u);
    bool served = false;
    std::thread loop([&] {
        // The 30 seconds are a backstop; Stop is expected to end the loop long before.
        served = simulator.Run(sim::EventLoop::Clock::now() + std::chrono::seconds(30));
    });
    UdpClient client;
    for (const SimServer& s : simulator.Servers()) {
        std::optional<std::string> reply = client.Ask(s.port, sim::MakeRequest(s.game, 3));
        ASSERT_TRUE(reply) << s.game;
        EXPECT_EQ(*reply, sim::BuildReply(s, 3));
    }
    const auto stopAt = std::chrono::steady_clock::now();
    simulator.Stop();
    // served is written by the thread, so it may be read after the join and not before.
    loop.join();
    EXPECT_TRUE(served);
    // A loop that sat out its deadline instead of obeying Stop would take far longer than two
    // seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - stopAt, std::chrono::seconds(2));
    EXPECT_EQ(simulator.Requests(), 2u);
    EXPECT_EQ(simulator.Replies(), 2u);
    EXPECT_NE(simulator.ManifestText().find("\tq3\t0\t127.0.0.1\t" + std::to_string(simulator.Servers()[1].port)),
              std::string::npos);
}

TEST(SimInProcess, SpreadServersTakeTheAddressesInTurnAndMastersListThem)
{
    sim::SimOptions o;
    // Four servers over three addresses: the fourth wraps round to 127.0.0.1.
    o.servers = {0, 0, 4, 0, 0, 0, 0, 0, 0};
    o.bindAddress = "127.0.0.1";
    o.spread = 3;
    sim::Simulator simulator(o);
    std::string error;
    ASSERT_TRUE(simulator.Bind(&error)) << error;
    const std::vector<std::string> expected = {"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.1"};
    std::vector<std::string> addresses;
    for (const SimServer& s : simulator.Servers())
        addresses.push_back(s.address);
    EXPECT_EQ(addresses, expected);
    const std::vector<sim::MasterEntry> entries = sim::MasterEntries(simulator.Servers(), 2, "127.0.0.1", 0);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[1].address, 0x7F000002u);
    EXPECT_EQ(entries[1].port, simulator.Servers()[1].port);
    EXPECT_NE(simulator.ManifestText().find("\t127.0.0.3\t" + std::to_string(simulator.Servers()[2].port)),
              std::string::npos);

    sim::SimOptions beyond = o;
    beyond.bindAddress = "127.255.255.250";
    beyond.spread = 10; // would run past 127.255.255.254
    sim::Simulator refused(beyond);
    EXPECT_FALSE(refused.Bind(&error));
}

} // namespace
