// The vltr-sim executable seen from the wire: each game's request gets the reply
// its manifest line describes; dead, delayed and malformed servers behave as
// told; the process ends by itself.
#include "SimTestKit.h"
#include "WireDecode.h"

#include "tools/sim/Replies.h"
#include "tools/sim/ServerModel.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <unistd.h>

using sim::ManifestServer;
using sim::ServerState;
using namespace std::chrono_literals;

namespace {

// The game number is also the position in kGames and the number the manifest carries, so one index
// finds both a game's servers and its request.
struct GameCase {
    int game;
    const char* name;
    std::string request;
};

// Lets gtest print a parameter by its name; without it a failing case would show up as a dump of
// the struct's raw bytes. It must stay in the namespace of GameCase so that argument-dependent
// lookup finds it.
std::ostream& operator<<(std::ostream& out, const GameCase& c)
{
    return out << c.name;
}

// Sent in the idTech 4 requests and expected back in the reply. It is below 0x80000000, so the
// casts to int32_t keep its value.
constexpr uint32_t kChallenge = 0x5EEDF00D;

// Indexed directly by game number, as in kGames[m.game].request, so the entry at position n must
// be game n. A new game goes at the end, or the tests would send one game's request to another's
// server.
const GameCase kGames[] = {
    {0, "et", QuakeRequest("getstatus")},    {1, "etqw", IdTech4Request(kChallenge)},
    {2, "q3", QuakeRequest("getstatus")},    {3, "q4", IdTech4Request(kChallenge)},
    {4, "rtcw", QuakeRequest("getstatus")},  {5, "cod", QuakeRequest("getstatus")},
    {6, "cod2", QuakeRequest("getstatus")},  {7, "warsow", QuakeRequest("getinfo")},
    {8, "cod4", QuakeRequest("getstatus")},
};

// A missing key comes back as a visible marker, so a comparison fails with a readable message
// instead of dereferencing null, and an absent key stays distinct from one with an empty value.
std::string Rule(const wire::Rules& rules, const std::string& key)
{
    const std::string* v = wire::FindRule(rules, key);
    return v ? *v : std::string("<absent>");
}

// The first of `keys` present, as idTech 4 servers spell some keys two ways.
std::string EitherRule(const wire::Rules& rules, std::initializer_list<const char*> keys)
{
    // The order of the list decides: if a reply held both spellings, the later one would not be
    // looked at.
    for (const char* key : keys) {
        if (const std::string* v = wire::FindRule(rules, key)) {
            return *v;
        }
    }
    return "<absent>";
}

// Returns void because the ASSERT macros need that. A failed ASSERT leaves just this helper, so
// the calling test goes on with its next server. It needs a full manifest, as the player lines are
// compared with playerList.
void CheckQuakeReply(const ManifestServer& m, const std::string& bytes)
{
    const bool warsow = m.game == 7;
    std::optional<wire::QuakeReply> r = wire::DecodeQuake(bytes, warsow);
    ASSERT_TRUE(r) << "undecodable reply from " << m.port;
    EXPECT_EQ(r->word, warsow ? "infoResponse" : "statusResponse");
    // Four FF bytes, the word, a newline and a backslash come before the first key: 4 + 12 + 1 + 1
    // = 18 for infoResponse, 4 + 14 + 1 + 1 = 20 for statusResponse.
    const size_t keysAt = warsow ? 18 : 20;
    EXPECT_EQ(bytes[keysAt - 1], '\\');
    // Ties the decoded rules to the raw bytes: the first key has to start exactly at that offset,
    // with nothing between the header and it.
    EXPECT_EQ(bytes.compare(keysAt, r->rules[0].first.size(), r->rules[0].first), 0);
    EXPECT_EQ(r->terminated, m.state != ServerState::Bare);
    // Looks at the raw last byte too, so the result for a bare reply does not rest on the
    // decoder's flag alone.
    if (m.state == ServerState::Bare) {
        EXPECT_NE(bytes.back(), '\n');
    }

    const wire::Rules& rules = r->rules;
    EXPECT_EQ(static_cast<int>(rules.size()), m.rules);
    EXPECT_GE(rules.size(), 40u);
    EXPECT_LE(rules.size(), 60u);
    std::set<std::string> keys;
    for (const auto& rule : rules) {
        // The second member of insert's result is false when the key was there before, which is
        // how a repeated key shows.
        EXPECT_TRUE(keys.insert(rule.first).second) << "key twice: " << rule.first;
    }
    EXPECT_EQ(Rule(rules, "sv_hostname"), m.hostname);
    EXPECT_EQ(Rule(rules, "mapname"), m.map);
    EXPECT_EQ(Rule(rules, "version"), m.version);
    EXPECT_EQ(Rule(rules, "g_gametype"), m.gametype);
    EXPECT_EQ(Rule(rules, "sv_maxclients"), std::to_string(m.maxClients));
    EXPECT_EQ(Rule(rules, "sv_privateClients"), std::to_string(m.privateClients));
    EXPECT_EQ(Rule(rules, "sv_pure"), std::to_string(m.pure));
    // The three Call of Duty games, 5, 6 and 8, report the password flag under pswrd; the others
    // here use g_needpass.
    const bool cod = m.game == 5 || m.game == 6 || m.game == 8;
    EXPECT_EQ(Rule(rules, cod ? "pswrd" : "g_needpass"), std::to_string(m.needPass));
    // A server may leave this key out, which counts as 0. Rule() would not do here, since its
    // marker would not equal "0".
    const std::string* pb = wire::FindRule(rules, "sv_punkbuster");
    EXPECT_EQ(pb ? *pb : "0", std::to_string(m.punkbuster));
    // Games 0 to 4 give the game type as digits, the rest as lower-case letters. The emptiness
    // test is needed because all_of is true for an empty range.
    if (m.game <= 4) {
        EXPECT_TRUE(!m.gametype.empty() && std::all_of(m.gametype.begin(), m.gametype.end(), ::isdigit))
            << m.gametype;
    } else {
        EXPECT_TRUE(!m.gametype.empty() && std::all_of(m.gametype.begin(), m.gametype.end(), ::islower))
            << m.gametype;
    }
    // With mod set to 1, cod4 keeps a fixed gamename and puts the mod's name in fs_game. Otherwise
    // the mod is in gamename, and for cod4 the mod key must then be present as "0", not merely
    // missing.
    if (m.game == 8 && Rule(rules, "mod") == "1") {
        EXPECT_EQ(Rule(rules, "gamename"), "Call of Duty 4");
        EXPECT_EQ(Rule(rules, "fs_game"), m.mod);
    } else {
        EXPECT_EQ(Rule(rules, "gamename"), m.mod);
        if (m.game == 8) {
            EXPECT_EQ(Rule(rules, "mod"), "0");
        }
    }

    ASSERT_EQ(static_cast<int>(r->lines.size()), m.players);
    // Guards the indexing below: the count in m.players and the list are separate manifest data,
    // and a brief manifest has the count with an empty list.
    ASSERT_EQ(m.playerList.size(), r->lines.size());
    for (size_t i = 0; i < r->lines.size(); ++i) {
        // Compared position by position, so the simulator must send the player lines in manifest
        // order.
        const wire::QuakeLine& line = r->lines[i];
        const sim::ManifestPlayer& p = m.playerList[i];
        EXPECT_EQ(line.name, p.name);
        EXPECT_EQ(line.score, p.score);
        EXPECT_EQ(line.ping, p.ping);
        if (warsow) {
            EXPECT_EQ(line.team, p.team);
            EXPECT_TRUE(p.team == "0" || p.team == "1" || p.team == "2" || p.team == "3") << p.team;
        }
    }

    if (m.game == 0) {
        // One character per slot; the n-th taken slot belongs to the n-th player line.
        const std::string slots = Rule(rules, "P");
        ASSERT_EQ(static_cast<int>(slots.size()), m.maxClients);
        size_t n = 0;
        // Example: with "-0-2" the loop skips slot 0, matches slot 1 and team "0" to the first
        // player, skips slot 2, and matches slot 3 and team "2" to the second, ending with n = 2.
        for (size_t slot = 0; slot < slots.size(); ++slot) {
            if (slots[slot] == '-') {
                continue;
            }
            // More taken slots than players would run past the end of playerList, so this has to
            // stop the helper before the lookups below.
            ASSERT_LT(n, m.playerList.size()) << slots;
            EXPECT_TRUE(slots[slot] >= '0' && slots[slot] <= '4') << slots;
            EXPECT_EQ(static_cast<int>(slot), m.playerList[n].slot);
            EXPECT_EQ(std::string(1, slots[slot]), m.playerList[n].team);
            ++n;
        }
        // Catches the opposite case, too few taken slots, which the loop itself would pass without
        // complaint.
        EXPECT_EQ(n, m.playerList.size());
        const std::string* omnibot = wire::FindRule(rules, "omnibot_enable");
        EXPECT_EQ(omnibot ? *omnibot : "0", std::to_string(m.bots));
    }
}

// The counterpart of CheckQuakeReply for etqw and q4, with the same rules: a failed ASSERT ends
// just this helper, and the manifest must list its players. The wars flag picks the layout for the
// decoder as well as the key names and player fields compared.
void CheckIdTech4Reply(const ManifestServer& m, const std::string& bytes)
{
    const bool wars = m.game == 1;
    std::optional<wire::IdReply> r = wire::DecodeIdTech4(bytes, wars);
    ASSERT_TRUE(r) << "undecodable reply from " << m.port;
    // Shows that the reply echoes the challenge of this request. The decoder yields a signed
    // value, hence the cast.
    EXPECT_EQ(r->challenge, static_cast<int32_t>(kChallenge));
    // The same two offsets serve as header lengths in MalformedRepliesHaveTheirShape; a change of
    // layout has to reach both places.
    EXPECT_EQ(r->rulesStart, wars ? 31u : 23u);
    EXPECT_TRUE(r->terminated);

    const wire::Rules& rules = r->rules;
    EXPECT_EQ(static_cast<int>(rules.size()), m.rules);
    EXPECT_GE(rules.size(), 40u);
    EXPECT_LE(rules.size(), 60u);
    EXPECT_EQ(Rule(rules, "si_name"), m.hostname);
    EXPECT_EQ(Rule(rules, "si_map"), m.map);
    EXPECT_EQ(Rule(rules, "gamename"), m.mod);
    EXPECT_EQ(Rule(rules, "si_version"), m.version);
    EXPECT_EQ(Rule(rules, wars ? "si_rules" : "si_gametype"), m.gametype);
    EXPECT_EQ(Rule(rules, "si_maxPlayers"), std::to_string(m.maxClients));
    EXPECT_EQ(Rule(rules, "si_pure"), std::to_string(m.pure));
    EXPECT_EQ(EitherRule(rules, {"si_privatePlayers", "si_privateClients"}), std::to_string(m.privateClients));
    EXPECT_EQ(EitherRule(rules, {"si_usePass", "si_needPass"}), std::to_string(m.needPass));
    EXPECT_EQ(EitherRule(rules, {"net_serverPunkbusterEnabled", "sv_punkbuster"}), std::to_string(m.punkbuster));
    if (wars) {
        // rfind with position 0 can match only at the start, so it gives 0 for a string with this
        // prefix and npos otherwise.
        EXPECT_EQ(m.gametype.rfind("sdGameRules", 0), 0u) << m.gametype;
        EXPECT_EQ(m.map.rfind("maps/", 0), 0u) << m.map;
        EXPECT_EQ(r->ranked, m.ranked);
    }
    EXPECT_NE(m.map.find('/'), std::string::npos) << m.map;

    ASSERT_EQ(static_cast<int>(r->players.size()), m.players);
    ASSERT_EQ(m.playerList.size(), r->players.size());
    // An empty server is valid, so the first slot is looked at only when there is one.
    if (!r->players.empty()) {
        EXPECT_LE(r->players[0].slot, 1) << "a client reads players only when the first slot is 0 or 1";
    }
    int bots = 0;
    for (size_t i = 0; i < r->players.size(); ++i) {
        const wire::IdPlayer& got = r->players[i];
        const sim::ManifestPlayer& p = m.playerList[i];
        EXPECT_EQ(got.slot, p.slot);
        EXPECT_LT(got.slot, 32);
        EXPECT_EQ(got.ping, p.ping);
        EXPECT_EQ(got.name, p.name);
        EXPECT_EQ(got.clan, p.clan);
        // The manifest's columns change meaning with the game: for etqw the team column holds the
        // bot flag as text, for q4 the score column holds the player's rate.
        if (wars) {
            EXPECT_EQ(std::to_string(got.bot), p.team);
            bots += got.bot;
        } else {
            EXPECT_EQ(static_cast<int>(got.rate), p.score);
        }
    }
    // bots is added up only for etqw; for q4 both sides are 0 and this line proves nothing more.
    EXPECT_EQ(bots, wars ? m.bots : 0);
}

class SimGames : public ::testing::TestWithParam<GameCase> {};

TEST_P(SimGames, EveryServerAnswersWhatItsManifestLineSays)
{
    const GameCase& c = GetParam();
    // A plain number after --servers means that many for each game. The fixed seed makes a failure
    // repeatable.
    auto sim = StartSim({"--servers", "4", "--seed", "11", "--bare", "0.5", "--lifetime", "60"});
    ASSERT_TRUE(sim);
    std::vector<const ManifestServer*> servers = sim->GetManifest().OfGame(c.game);
    ASSERT_EQ(servers.size(), 4u);
    UdpClient client;
    for (const ManifestServer* m : servers) {
        SCOPED_TRACE(std::string(c.name) + " port " + std::to_string(m->port));
        EXPECT_EQ(m->protocol, c.name);
        EXPECT_EQ(m->address, "127.0.0.1");
        // The --bare share touches only warsow; in the other games the servers must all stay Ok.
        if (c.game == 7) {
            EXPECT_TRUE(m->state == ServerState::Ok || m->state == ServerState::Bare);
        } else {
            EXPECT_EQ(m->state, ServerState::Ok);
        }
        std::optional<std::string> reply = client.Ask(m->port, c.request);
        // reply is dereferenced from here on, so a server that stays silent has to end the test.
        ASSERT_TRUE(reply);
        EXPECT_EQ(static_cast<int>(reply->size()), m->bytes);
        if (c.game == 1 || c.game == 3) {
            CheckIdTech4Reply(*m, *reply);
        } else {
            CheckQuakeReply(*m, *reply);
        }
    }
    if (c.game == 7) {
        auto bare = std::count_if(servers.begin(), servers.end(),
                                  [](const ManifestServer* m) { return m->state == ServerState::Bare; });
        // Half of four servers, so exactly two, not a random number around two.
        EXPECT_EQ(bare, 2);
    }
}

// The name function makes the cases read as .../et or .../q3 instead of .../0. gtest accepts only
// letters, digits and underscores here, and the names must differ.
INSTANTIATE_TEST_SUITE_P(AllGames, SimGames, ::testing::ValuesIn(kGames),
                         [](const ::testing::TestParamInfo<GameCase>& tested) { return std::string(tested.param.name); });

TEST(SimProcess, RequestsOfTheWrongFormAreIgnored)
{
    auto sim = StartSim({"--servers", "et=1,etqw=1,q4=1,warsow=1", "--lifetime", "30"});
    ASSERT_TRUE(sim);
    const sim::Manifest& manifest = sim->GetManifest();
    ASSERT_EQ(manifest.servers.size(), 4u);
    struct WrongCase {
        int game;
        std::string request;
    };
    // Each entry is close to a valid request, so that loose matching would show. The explicit
    // lengths count raw bytes, such as 3 + 9 = 12 for the three FF bytes and getstatus.
    const WrongCase wrong[] = {
        {0, QuakeRequest("getinfo")},
        {0, IdTech4Request(1)},
        {0, std::string("getstatus")},                           // no out-of-band marker
        {0, QuakeRequest("getstatusx")},
        {0, std::string("\xff\xff\xffgetstatus", 12)},           // three FF bytes
        {7, QuakeRequest("getstatus")},
        {1, QuakeRequest("getstatus")},
        {1, IdTech4Request(1).substr(0, 13)},                    // challenge cut short
        {3, IdTech4Request(1) + '\0'},
        {3, std::string("\xff\xffgetinfo", 9) + std::string(5, '\0')}, // wrong case
    };
    UdpClient client;
    for (const WrongCase& w : wrong) {
        client.Send(manifest.OfGame(w.game)[0]->port, w.request);
    }
    // One socket sent all the requests, so a single wait covers them all: any reply from any of
    // the servers would arrive here.
    EXPECT_FALSE(client.Receive(500ms)) << "a server answered a request it should ignore";
    // Asking properly afterwards shows that the silence came from refusing the requests, and that
    // none of them brought a server down.
    for (int game : {0, 1, 3, 7}) {
        std::string right = game == 1 || game == 3 ? IdTech4Request(1) : QuakeRequest(game == 7 ? "getinfo" : "getstatus");
        EXPECT_TRUE(client.Ask(manifest.OfGame(game)[0]->port, right)) << "game " << game;
    }
    // A challenge after the word, as some tools send it, is still a status request.
    EXPECT_TRUE(client.Ask(manifest.OfGame(0)[0]->port, std::string("\xff\xff\xff\xffgetstatus 12345")));
}

TEST(SimProcess, ConsoleAnswersInEachFamilysFormAndOnlyWhenAsked)
{
    using namespace std::string_literals;
    // The s suffix makes these std::string values with the literal's full length. The idTech 4
    // reply further down depends on it, because it contains zero bytes.
    const std::string quakeAsk = "\xff\xff\xff\xffrcon pw echo hi"s;
    const std::string idTech4Ask = "\xff\xffrcon\xffpw\xff" "echo hi\xff"s; // split: "\xffec" would read as one escape
    {
        auto silent = StartSim({"--servers", "et=1,q4=1", "--lifetime", "30"});
        ASSERT_TRUE(silent);
        UdpClient client;
        client.Send(silent->GetManifest().OfGame(0)[0]->port, quakeAsk);
        client.Send(silent->GetManifest().OfGame(3)[0]->port, idTech4Ask);
        EXPECT_FALSE(client.Receive(300ms)) << "a console answered without --rcon-password";
    }
    auto sim = StartSim({"--servers", "et=1,q4=1", "--rcon-password", "pw", "--lifetime", "30"});
    ASSERT_TRUE(sim);
    const uint16_t et = sim->GetManifest().OfGame(0)[0]->port;
    const uint16_t q4 = sim->GetManifest().OfGame(3)[0]->port;
    UdpClient client;
    EXPECT_EQ(client.Ask(et, quakeAsk), "\xff\xff\xff\xffprint\nhi\n"s);
    EXPECT_EQ(client.Ask(et, "\xff\xff\xff\xffrcon \"pw\" echo hi"s), "\xff\xff\xff\xffprint\nhi\n"s);
    // Once a password is set, a wrong one gets an answer; silence is for a simulator started
    // without one.
    EXPECT_EQ(client.Ask(et, "\xff\xff\xff\xffrcon nope echo hi"s), "\xff\xff\xff\xffprint\nBad rconpassword.\n"s);
    // Five zero bytes stand between the word and the text, and one more ends the message: 2 + 5 +
    // 5 + 3 + 1 = 16 bytes.
    EXPECT_EQ(client.Ask(q4, idTech4Ask), "\xff\xffprint\0\0\0\0\0hi\n\0"s);
    // Each server takes only its own family's form.
    client.Send(et, idTech4Ask);
    client.Send(q4, quakeAsk);
    EXPECT_FALSE(client.Receive(300ms));
}

TEST(SimProcess, DeadServersNeverAnswer)
{
    auto sim = StartSim({"--servers", "4", "--dead", "0.5", "--seed", "3", "--lifetime", "30"});
    ASSERT_TRUE(sim);
    const sim::Manifest& manifest = sim->GetManifest();
    UdpClient client;
    std::set<uint16_t> alive;
    for (int game = 0; game < sim::kGameCount; ++game) {
        int dead = 0;
        for (const ManifestServer* m : manifest.OfGame(game)) {
            // The comparison adds 1 when true, so dead counts the dead servers of this game; with
            // four servers and a share of 0.5 it must reach 2.
            dead += m->state == ServerState::Dead;
            if (m->state != ServerState::Dead) {
                alive.insert(m->port);
            }
            if (m->state == ServerState::Dead) {
                EXPECT_EQ(m->bytes, 0);
            } else {
                EXPECT_GT(m->bytes, 0);
            }
        }
        EXPECT_EQ(dead, 2) << "game " << game;
    }
    // The second round shows that the state lasts: a dead server does not wake up after a request,
    // and a live one answers more than once.
    for (int round = 0; round < 2; ++round) {
        for (const ManifestServer& m : manifest.servers) {
            client.Send(m.port, kGames[m.game].request);
        }
        std::set<uint16_t> answered;
        // Ends after 700 ms without a datagram instead of after the expected number of replies, so
        // that an extra or unexpected one is still seen.
        while (auto got = client.Receive(700ms)) {
            EXPECT_TRUE(answered.insert(got->first).second) << "two replies from " << got->first;
        }
        // Comparing whole sets fails both for a live server that kept silent and for a dead one
        // that answered.
        EXPECT_EQ(answered, alive) << "round " << round;
    }
}

TEST(SimProcess, DelayedRepliesArriveAfterTheirDelayAndDoNotQueueBehindEachOther)
{
    auto sim = StartSim({"--servers", "2", "--delay", "150-450", "--seed", "5", "--lifetime", "30"});
    ASSERT_TRUE(sim);
    const sim::Manifest& manifest = sim->GetManifest();
    std::set<int> delays;
    std::map<uint16_t, int> delayOf;
    for (const ManifestServer& m : manifest.servers) {
        EXPECT_GE(m.delayMs, 150);
        EXPECT_LE(m.delayMs, 450);
        delays.insert(m.delayMs);
        delayOf[m.port] = m.delayMs;
    }
    EXPECT_GT(delays.size(), 3u) << "delays are drawn per server";

    UdpClient client;
    // Taken before the first send, so the measured time cannot come out shorter than the delay the
    // server kept.
    const auto sent = std::chrono::steady_clock::now();
    for (const ManifestServer& m : manifest.servers) {
        client.Send(m.port, kGames[m.game].request);
    }
    size_t received = 0;
    // The wait is longer than the largest delay of 450 ms, so the loop does not give up while a
    // reply is still due.
    while (auto got = client.Receive(1500ms)) {
        auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
        // Must come before the lookups below, because operator[] would insert an unknown port with
        // a delay of 0.
        ASSERT_TRUE(delayOf.count(got->first));
        EXPECT_GE(elapsed.count(), delayOf[got->first]) << "port " << got->first;
        // 18 servers of up to 450 ms: replies waiting on each other would take seconds.
        EXPECT_LT(elapsed.count(), delayOf[got->first] + 1000) << "port " << got->first;
        ++received;
    }
    // A lost reply makes the count too low, a repeated one too high.
    EXPECT_EQ(received, manifest.servers.size());
}

TEST(SimProcess, FixedDelayAppliesToEveryServer)
{
    auto sim = StartSim({"--servers", "q3=2,q4=1", "--delay", "300", "--lifetime", "30"});
    ASSERT_TRUE(sim);
    UdpClient client;
    for (const ManifestServer& m : sim->GetManifest().servers) {
        EXPECT_EQ(m.delayMs, 300);
        // Here the servers are asked one after another, so each has a clock of its own. The upper
        // limit leaves room for a slow machine.
        const auto sent = std::chrono::steady_clock::now();
        ASSERT_TRUE(client.Ask(m.port, kGames[m.game].request));
        auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
        EXPECT_GE(elapsed.count(), 300);
        EXPECT_LT(elapsed.count(), 1500);
    }
}

TEST(SimProcess, MalformedRepliesHaveTheirShape)
{
    // Kept in a variable because GenerateServer below needs the very seed the simulator process
    // was given to produce the same servers.
    const uint64_t seed = 9;
    auto sim = StartSim({"--servers", "5", "--malformed", "1", "--seed", std::to_string(seed), "--lifetime", "30"});
    ASSERT_TRUE(sim);
    UdpClient client;
    for (int game = 0; game < sim::kGameCount; ++game) {
        std::set<ServerState> seen;
        for (const ManifestServer* m : sim->GetManifest().OfGame(game)) {
            SCOPED_TRACE(std::string(kGames[game].name) + " " + sim::StateName(m->state));
            seen.insert(m->state);
            std::optional<std::string> reply = client.Ask(m->port, kGames[game].request);
            ASSERT_TRUE(reply);
            EXPECT_EQ(static_cast<int>(reply->size()), m->bytes);
            const bool idTech4 = game == 1 || game == 3;
            const bool wars = game == 1;
            const bool warsow = game == 7;
            // The server as it would be when healthy, to compare against.
            sim::SimServer model = sim::GenerateServer(game, m->index, seed, m->state, m->delayMs);
            // The idTech 4 request carried kChallenge and its reply repeats it, so the model must
            // be built with the same value or the prefixes would differ.
            std::string full = sim::BuildFullReply(model, idTech4 ? static_cast<int32_t>(kChallenge) : 1);
            // The part up to the first key, newline and backslash included for the Quake family.
            const std::string header = full.substr(0, idTech4 ? (wars ? 31 : 23) : (warsow ? 18 : 20));
            switch (m->state) {
            case ServerState::Cut:
                EXPECT_GT(reply->size(), header.size());
                EXPECT_LT(reply->size(), full.size());
                // Cut must lose only its tail: longer than the header, shorter than the whole, and
                // equal to the whole as far as it goes.
                EXPECT_EQ(full.compare(0, reply->size(), *reply), 0) << "not a prefix of the whole reply";
                break;
            case ServerState::Unterminated:
                if (idTech4) {
                    auto r = wire::DecodeIdTech4(*reply, wars);
                    ASSERT_TRUE(r);
                    EXPECT_FALSE(r->terminated);
                    EXPECT_EQ(static_cast<int>(r->rules.size()), m->rules);
                    EXPECT_EQ(reply->back(), '\0');
                } else {
                    auto r = wire::DecodeQuake(*reply, warsow);
                    ASSERT_TRUE(r);
                    EXPECT_FALSE(r->terminated);
                    EXPECT_EQ(static_cast<int>(r->rules.size()), m->rules);
                    // The search starts after the header, which has a newline of its own. No
                    // further newline means that neither the end of the rules nor any player line
                    // was sent.
                    EXPECT_EQ(reply->find('\n', header.size()), std::string::npos);
                }
                break;
            case ServerState::Garbage:
                EXPECT_EQ(reply->compare(0, header.size(), header), 0);
                EXPECT_GE(reply->size(), header.size() + 32);
                EXPECT_LE(reply->size(), header.size() + 1400);
                // The header is genuine, so the body has to differ from what the healthy server
                // would have sent, or it would not be garbage.
                EXPECT_NE(full.compare(0, reply->size(), *reply), 0);
                break;
            case ServerState::Oversized:
                // Too long is the one thing wrong here: the reply still decodes, with all its
                // rules and players.
                EXPECT_GT(reply->size(), sim::kMaxReplyBytes);
                if (idTech4) {
                    auto r = wire::DecodeIdTech4(*reply, wars);
                    ASSERT_TRUE(r);
                    EXPECT_EQ(static_cast<int>(r->rules.size()), m->rules);
                    EXPECT_EQ(static_cast<int>(r->players.size()), m->players);
                } else {
                    auto r = wire::DecodeQuake(*reply, warsow);
                    ASSERT_TRUE(r);
                    EXPECT_EQ(static_cast<int>(r->rules.size()), m->rules);
                    EXPECT_EQ(static_cast<int>(r->lines.size()), m->players);
                }
                break;
            case ServerState::WrongHeader:
                // Position 4 skips the four FF bytes to reach the word.
                EXPECT_NE(reply->compare(4, 14, "statusResponse"), 0);
                EXPECT_NE(reply->compare(4, 12, "infoResponse"), 0);
                if (idTech4) {
                    // Split after the last FF because d is a hex digit and would be read as part
                    // of the escape. The length is 4 + 10 = 14, and a zero byte follows.
                    EXPECT_EQ(*reply, std::string("\xff\xff\xff\xff" "disconnect", 14) + '\0');
                } else {
                    EXPECT_EQ(reply->compare(0, 10, "\xff\xff\xff\xffprint\n"), 0);
                }
                break;
            default:
                ADD_FAILURE() << "not malformed";
            }
        }
        // Five different states among five servers leave no room for a kind to be missing or
        // repeated.
        EXPECT_EQ(seen.size(), 5u) << "each kind once among five servers";
    }
}

TEST(SimProcess, EndsByItselfWhenItsLifetimeIsOver)
{
    const auto started = std::chrono::steady_clock::now();
    auto sim = StartSim({"--lifetime", "1"});
    ASSERT_TRUE(sim);
    std::optional<int> status = sim->WaitExit(5s);
    ASSERT_TRUE(status) << "still running 5 s after a 1 s lifetime";
    auto elapsed = std::chrono::steady_clock::now() - started;
    // The clock started before the process did, so start-up time counts too; the limit still sits
    // a little under the 1 s lifetime.
    EXPECT_GE(elapsed, 900ms);
    // WEXITSTATUS has a meaning only after a normal exit, so this test has to come first.
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

TEST(SimProcess, TerminationSignalEndsItCleanly)
{
    // The lifetime is far longer than the test needs, so the process cannot pass by simply running
    // out of time.
    auto sim = StartSim({"--servers", "2", "--lifetime", "60"});
    ASSERT_TRUE(sim);
    std::optional<int> status = sim->Stop();
    ASSERT_TRUE(status);
    ASSERT_TRUE(WIFEXITED(*status)) << "killed by a signal instead of leaving its loop";
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

TEST(SimProcess, ManifestFileHoldsTheServersAndStandardOutputSaysReady)
{
    // An array, not a pointer to a literal, because mkdtemp writes the directory's final name over
    // the X characters.
    char dir[] = "/tmp/vltr-sim-test-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    const std::string path = std::string(dir) + "/servers.tsv";
    auto sim = StartSim({"--servers", "q3=3", "--manifest", path, "--brief-manifest", "--lifetime", "30"});
    ASSERT_TRUE(sim);
    // With --manifest the servers go to the file, and standard output carries none of them.
    EXPECT_TRUE(sim->GetManifest().servers.empty());

    sim::Manifest fromFile;
    std::ifstream in(path);
    // Read once, without waiting, so the file must be complete by the time StartSim returns.
    for (std::string line; std::getline(in, line);) {
        EXPECT_TRUE(sim::ReadManifestLine(line, fromFile)) << line;
    }
    EXPECT_TRUE(fromFile.ready);
    ASSERT_EQ(fromFile.servers.size(), 3u);
    UdpClient client;
    for (const ManifestServer& m : fromFile.servers) {
        // The brief form drops the player list but keeps the count, which is compared with the
        // reply below.
        EXPECT_TRUE(m.playerList.empty());
        std::optional<std::string> reply = client.Ask(m.port, QuakeRequest("getstatus"));
        ASSERT_TRUE(reply);
        auto r = wire::DecodeQuake(*reply, false);
        ASSERT_TRUE(r);
        EXPECT_EQ(Rule(r->rules, "sv_hostname"), m.hostname);
        EXPECT_EQ(static_cast<int>(r->lines.size()), m.players);
    }
    sim->Stop();
    // The file goes first, as rmdir removes only an empty directory.
    std::remove(path.c_str());
    rmdir(dir);
}

TEST(SimProcess, BasePortCountsUpPastBusyPorts)
{
    // A port another simulator holds: the second one must start above it.
    auto probe = StartSim({"--servers", "q3=1", "--lifetime", "5"});
    ASSERT_TRUE(probe);
    const int busy = probe->GetManifest().servers[0].port; // held by the probe process
    // Asks for exactly the port the probe holds, so the simulator has to step over it. The probe's
    // 5 s lifetime must outlast this start.
    auto sim = StartSim({"--servers", "q3=3", "--base-port", std::to_string(busy), "--lifetime", "30"});
    ASSERT_TRUE(sim);
    std::vector<int> ports;
    for (const ManifestServer& m : sim->GetManifest().servers) {
        ports.push_back(m.port);
    }
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_GT(ports[0], busy);
    // Only the order is checked, not that the ports are consecutive, since other programs may hold
    // ports in between.
    EXPECT_LT(ports[0], ports[1]);
    EXPECT_LT(ports[1], ports[2]);
    UdpClient client;
    EXPECT_TRUE(client.Ask(static_cast<uint16_t>(ports[0]), QuakeRequest("getstatus")));
}

TEST(SimProcess, RefusesAnAddressOutsideLoopbackAndBadOptions)
{
    // Exit code 2 stands for a refused command line, 0 for the help text.
    const std::pair<const char*, int> cases[] = {
        {"--bind 10.0.0.1", 2}, {"--bind 0.0.0.0", 2}, {"--servers q5=3", 2}, {"--lifetime 0", 2},
        {"--dead 1.5", 2},      {"--bogus", 2},        {"--help", 0},
    };
    for (const auto& [args, expected] : cases) {
        std::string command = "'" + SimExecutable() + "' " + args + " >/dev/null 2>&1";
        // system returns a wait status, not the exit code. If the program could not be found the
        // shell would give 127, which matches neither expected code.
        int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << args;
        EXPECT_EQ(WEXITSTATUS(status), expected) << args;
    }
}

TEST(SimProcess, ServesHundredsOfServersAtOnce)
{
    auto sim = StartSim({"--servers", "150", "--seed", "21", "--lifetime", "60", "--brief-manifest"});
    ASSERT_TRUE(sim);
    const sim::Manifest& manifest = sim->GetManifest();
    ASSERT_EQ(manifest.servers.size(), 150u * sim::kGameCount);
    std::set<uint16_t> ports;
    for (const ManifestServer& m : manifest.servers) {
        ports.insert(m.port);
    }
    EXPECT_EQ(ports.size(), manifest.servers.size()) << "each server has a port of its own";

    // In windows of 50, so the client's receive buffer never overflows.
    UdpClient client;
    std::map<uint16_t, size_t> sizes;
    // min shortens the last window when the total is not a multiple of 50. With nine games there
    // are 1350 servers, so 27 full windows.
    for (size_t at = 0; at < manifest.servers.size(); at += 50) {
        size_t end = std::min(at + 50, manifest.servers.size());
        for (size_t i = at; i < end; ++i) {
            client.Send(manifest.servers[i].port, kGames[manifest.servers[i].game].request);
        }
        // Only the number of receives follows i. Replies may come in any order, so each size is
        // stored under the port it came from.
        for (size_t i = at; i < end; ++i) {
            auto got = client.Receive(2s);
            ASSERT_TRUE(got) << "missing replies in window " << at;
            sizes[got->first] = got->second.size();
        }
    }
    // A repeated reply would take another's place in a window and leave the map short, which shows
    // here. It must also precede the loop below, where operator[] would add a missing port with
    // size 0.
    ASSERT_EQ(sizes.size(), manifest.servers.size());
    for (const ManifestServer& m : manifest.servers) {
        EXPECT_EQ(static_cast<int>(sizes[m.port]), m.bytes) << m.port;
    }
}

} // namespace
