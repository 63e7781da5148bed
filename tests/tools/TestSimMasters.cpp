// The simulator's masters and HTTP list seen from the wire: each game's master
// answers its own request form with every server of that game, in the
// datagram layout real masters use; other forms and silent masters get nothing.
#include "SimTestKit.h"

#include "tools/sim/Manifest.h"
#include "tools/sim/ServerModel.h"
#include "tools/sim/Simulator.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

using namespace std::chrono_literals;

namespace {

constexpr uint32_t kLoopback = 0x7F000001;
// Entries in a full datagram: 22 header bytes and 196 times 7 make 1394.
constexpr size_t kFullEntries = 196;
const std::string kQuake3Header("\xff\xff\xff\xffgetserversResponse", 22);

using Address = std::pair<uint32_t, uint16_t>;

std::string Raw(const std::string& text)
{
    return "\xff\xff\xff\xff" + text; // masters get no terminating zero byte
}

// 21 bytes: two ff bytes, the word and nine zeros. The zeros are appended as a string of their
// own, since a literal without a length would end at the first.
std::string IdTech4ListRequest()
{
    return std::string("\xff\xffgetServers", 12) + std::string(9, '\0');
}

// What one datagram held. When wellFormed is false, entries holds just what was read before the
// fault.
struct Quake3Datagram {
    std::vector<Address> entries;
    bool eot = false;
    bool wellFormed = true; // header, then whole entries, the marker only at the very end
};

// Walks the datagram in steps of 7 bytes: a backslash, four address bytes and two port bytes, both
// with the high byte first. A datagram that breaks the pattern is reported through wellFormed, not
// as a test failure, so callers decide.
Quake3Datagram DecodeQuake3(const std::string& d)
{
    Quake3Datagram out;
    if (d.compare(0, kQuake3Header.size(), kQuake3Header) != 0) {
        out.wellFormed = false;
        return out;
    }
    size_t at = kQuake3Header.size();
    while (at < d.size()) {
        // Fewer than 7 bytes left is a cut entry; the check also keeps the reads below inside the
        // string.
        if (d.size() - at < 7 || d[at] != '\\') {
            out.wellFormed = false;
            return out;
        }
        // The marker has the length and the leading backslash of an entry, so it is tested first;
        // otherwise "EOT" and its zero would be listed as 69.79.84.0. It counts as well formed
        // when all three zeros are there and nothing follows.
        if (d.compare(at + 1, 4, std::string("EOT\0", 4)) == 0) {
            out.eot = true;
            out.wellFormed = at + 7 == d.size() && d.compare(at + 5, 2, std::string(2, '\0')) == 0;
            return out;
        }
        // The detour over unsigned char keeps bytes from 0x80 up from being sign-extended. Port
        // bytes 6D 38 give 0x6D38, which is 27960.
        auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(d[at + 1 + i])); };
        out.entries.emplace_back(b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3), static_cast<uint16_t>(b(4) << 8 | b(5)));
        at += 7;
    }
    return out;
}

// Sends `request` to `port` and collects that port's datagrams until one holds
// the end marker, then a little longer so a datagram after it shows.
std::vector<std::string> AskQuake3Master(UdpClient& client, uint16_t port, const std::string& request)
{
    client.Send(port, request);
    std::vector<std::string> datagrams;
    bool sawEnd = false;
    // Two seconds of silence end the wait as long as no marker came; after it 300 ms do. A master
    // that does not answer thus yields an empty list.
    while (auto got = client.Receive(sawEnd ? 300ms : 2000ms)) {
        if (got->first != port) {
            continue;
        }
        datagrams.push_back(got->second);
        sawEnd = sawEnd || DecodeQuake3(got->second).eot;
    }
    return datagrams;
}

// No end marker is looked for in this form, so 400 ms of silence after the first datagram count as
// the end of the reply.
std::vector<std::string> AskIdTech4Master(UdpClient& client, uint16_t port)
{
    client.Send(port, IdTech4ListRequest());
    std::vector<std::string> datagrams;
    while (auto got = client.Receive(datagrams.empty() ? 2000ms : 400ms)) {
        if (got->first == port) {
            datagrams.push_back(got->second);
        }
    }
    return datagrams;
}

// Each datagram starts with its own 10-byte header, followed by 6-byte entries without a
// separator. Unlike in the Quake 3 form, the port has its low byte first: 38 6D is 27960. A
// partial entry at the end fails the test and is left out.
std::vector<Address> DecodeIdTech4(const std::vector<std::string>& datagrams)
{
    std::vector<Address> out;
    for (const std::string& d : datagrams) {
        EXPECT_EQ(d.substr(0, 10), std::string("\xff\xffservers\0", 10));
        EXPECT_EQ((d.size() - 10) % 6, 0u) << "a partial entry";
        EXPECT_LE(d.size(), 1400u);
        for (size_t at = 10; at + 6 <= d.size(); at += 6) {
            auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(d[at + i])); };
            out.emplace_back(b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3), static_cast<uint16_t>(b(4) | b(5) << 8));
        }
    }
    return out;
}

// What a complete list must hold. Dead servers are included, since a master lists them too. The
// address is fixed, so this suits simulators started without --spread or --bind.
std::multiset<Address> Served(const sim::Manifest& manifest, int game)
{
    std::multiset<Address> out;
    for (const sim::ManifestServer* s : manifest.OfGame(game)) {
        out.insert({kLoopback, s->port});
    }
    return out;
}

// Checks the datagram layout and returns every listed address.
std::vector<Address> CheckQuake3Reply(const std::vector<std::string>& datagrams)
{
    std::vector<Address> all;
    EXPECT_FALSE(datagrams.empty()) << "no answer";
    for (size_t i = 0; i < datagrams.size(); ++i) {
        const Quake3Datagram d = DecodeQuake3(datagrams[i]);
        EXPECT_TRUE(d.wellFormed) << "datagram " << i;
        const bool last = i + 1 == datagrams.size();
        // The marker belongs in the last datagram and nowhere else, and those before it must be
        // filled to the brim; 197 servers therefore come as 196 and 1.
        EXPECT_EQ(d.eot, last) << "datagram " << i << " of " << datagrams.size();
        if (!last) {
            EXPECT_EQ(d.entries.size(), kFullEntries) << "datagram " << i;
            EXPECT_EQ(datagrams[i].size(), kQuake3Header.size() + 7 * kFullEntries);
        } else {
            EXPECT_LE(d.entries.size(), kFullEntries);
        }
        all.insert(all.end(), d.entries.begin(), d.entries.end());
    }
    return all;
}

// A status of 0 means there was no usable answer; the test failure has been recorded by then.
struct HttpAnswer {
    int status = 0;
    std::string body;
};

// A plain HTTP/1.1 GET over a socket; the server closes after one answer.
HttpAnswer HttpGet(uint16_t port, const std::string& path)
{
    HttpAnswer answer;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ADD_FAILURE() << "cannot connect to port " << port;
        if (fd >= 0) {
            close(fd);
        }
        return answer;
    }
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    // MSG_NOSIGNAL turns a write to a closed connection into an error here instead of a SIGPIPE
    // that would end the test program.
    EXPECT_EQ(send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    std::string all;
    char buffer[8192];
    // The request asks for Connection: close, so the end of the answer is the server closing and
    // no Content-Length is read. Each wait is limited to five seconds, so a server that keeps the
    // connection open fails the test instead of hanging it.
    while (true) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) {
            ADD_FAILURE() << "HTTP answer timed out";
            break;
        }
        ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) {
            break;
        }
        all.append(buffer, static_cast<size_t>(got));
    }
    close(fd);
    const size_t split = all.find("\r\n\r\n");
    if (all.rfind("HTTP/1.1 ", 0) != 0 || split == std::string::npos) {
        ADD_FAILURE() << "not an HTTP answer: " << all.substr(0, 80);
        return answer;
    }
    answer.status = std::atoi(all.c_str() + 9);
    answer.body = all.substr(split + 4);
    return answer;
}

// "address:port" tokens, each maybe followed by "/..." (dropped from the last "/").
std::multiset<Address> ParseServerList(const std::string& text)
{
    // A multiset keeps an address that is listed twice, which the test of repeated addresses
    // counts.
    std::multiset<Address> out;
    std::istringstream in(text);
    std::string token;
    while (in >> token) {
        const size_t slash = token.rfind('/');
        if (slash != std::string::npos) {
            token.resize(slash);
        }
        const size_t colon = token.find(':');
        in_addr a{};
        if (colon == std::string::npos || inet_pton(AF_INET, token.substr(0, colon).c_str(), &a) != 1) {
            ADD_FAILURE() << "bad token " << token;
            continue;
        }
        // Turned into host byte order so the entries compare equal to those of Served.
        out.insert({ntohl(a.s_addr), static_cast<uint16_t>(std::stoi(token.substr(colon + 1)))});
    }
    return out;
}

// A game and the request text its master expects, still without the four leading ff bytes, which
// Raw adds.
struct FormCase {
    int game;
    const char* request;
};

// Counts chosen to hit the datagram edges: several full datagrams and a short
// one, exactly one full one, one more than full, a single server and none.
const std::vector<std::string> kManyServers = {
    "--masters", "--servers", "et=400,etqw=9,q3=196,q4=450,rtcw=197,cod=2,cod2=1,warsow=5,cod4=0",
    "--dead", "0.2", "--brief-manifest", "--lifetime", "60"};

} // namespace

TEST(SimMasters, ManifestNamesEveryMasterAndTheHttpList)
{
    auto sim = StartSim(kManyServers);
    ASSERT_TRUE(sim);
    const sim::Manifest& manifest = sim->GetManifest();
    // Starts out with the server ports; a master port that is already in the set makes insert
    // fail, be it a server's or another master's.
    std::set<uint16_t> ports;
    for (const sim::ManifestServer& s : manifest.servers) {
        ports.insert(s.port);
    }
    const std::map<int, std::string> expected = {{0, "q3"}, {2, "q3"}, {3, "q4"}, {4, "q3"},
                                                 {5, "q3"}, {6, "q3"}, {7, "q3"}, {8, "q3"}};
    // Equal sizes together with one hit per expected game leave no room for a master beyond these
    // eight.
    ASSERT_EQ(manifest.masters.size(), expected.size());
    for (const auto& [game, kind] : expected) {
        const sim::ManifestMaster* m = manifest.MasterOf(game);
        ASSERT_TRUE(m) << "game " << game;
        EXPECT_EQ(m->kind, kind) << "game " << game;
        EXPECT_TRUE(ports.insert(m->port).second) << "master port shared, game " << game;
    }
    EXPECT_FALSE(manifest.MasterOf(1)) << "Quake Wars is listed over HTTP, not by a UDP master";
    EXPECT_NE(manifest.httpPort, 0);
    EXPECT_EQ(manifest.httpListPath, "/ipgetter/");
}

TEST(SimMasters, EachRequestFormListsEveryServerOfItsGameOnce)
{
    auto sim = StartSim(kManyServers);
    ASSERT_TRUE(sim);
    const sim::Manifest& manifest = sim->GetManifest();
    // What stands between "getservers" and "empty full" differs: a number for games 0, 2, 4 and 5,
    // nothing for 6 and 8, a name and a number for 7.
    const FormCase forms[] = {
        {0, "getservers 84 empty full"}, {2, "getservers 68 empty full"},
        {4, "getservers 60 empty full"}, {5, "getservers 5 empty full"},
        {6, "getservers empty full"},    {7, "getservers Warsow 10 empty full"},
        {8, "getservers empty full"},
    };
    UdpClient client;
    for (const FormCase& f : forms) {
        SCOPED_TRACE(std::string("game ") + std::to_string(f.game) + ": " + f.request);
        const sim::ManifestMaster* master = manifest.MasterOf(f.game);
        ASSERT_TRUE(master);
        const std::vector<std::string> datagrams = AskQuake3Master(client, master->port, Raw(f.request));
        const std::vector<Address> listed = CheckQuake3Reply(datagrams);
        const std::multiset<Address> served = Served(manifest, f.game);
        EXPECT_EQ(std::multiset<Address>(listed.begin(), listed.end()), served);
        // The division rounds up: 400 servers take 3 datagrams, 196 take 1 and 197 take 2. A game
        // without servers is still answered, with one datagram that holds just the marker.
        EXPECT_EQ(datagrams.size(), served.empty() ? 1 : (served.size() + kFullEntries - 1) / kFullEntries);
    }
}

TEST(SimMasters, EntryOrderChangesBetweenRequestsButNotTheList)
{
    auto sim = StartSim(kManyServers);
    ASSERT_TRUE(sim);
    const uint16_t port = sim->GetManifest().MasterOf(0)->port;
    UdpClient client;
    const std::vector<Address> first = CheckQuake3Reply(AskQuake3Master(client, port, Raw("getservers 84 empty full")));
    const std::vector<Address> second = CheckQuake3Reply(AskQuake3Master(client, port, Raw("getservers 84 empty full")));
    ASSERT_EQ(first.size(), 400u);
    // With 400 entries two independent shuffles practically cannot coincide, so equal sequences
    // mean that the order is fixed.
    EXPECT_NE(first, second);
    EXPECT_EQ(std::multiset<Address>(first.begin(), first.end()), std::multiset<Address>(second.begin(), second.end()));
}

TEST(SimMasters, IdTech4MasterListsTheQuake4ServersInSeveralDatagrams)
{
    auto sim = StartSim(kManyServers);
    ASSERT_TRUE(sim);
    const sim::Manifest& manifest = sim->GetManifest();
    UdpClient client;
    const std::vector<std::string> datagrams = AskIdTech4Master(client, manifest.MasterOf(3)->port);
    // 450 entries of 6 bytes are 2700 bytes, against the 1400 that DecodeIdTech4 allows per
    // datagram.
    EXPECT_GT(datagrams.size(), 1u) << "450 servers do not fit one datagram";
    const std::vector<Address> listed = DecodeIdTech4(datagrams);
    EXPECT_EQ(std::multiset<Address>(listed.begin(), listed.end()), Served(manifest, 3));
}

TEST(SimMasters, WrongRequestFormsGetNoAnswer)
{
    auto sim = StartSim(kManyServers);
    ASSERT_TRUE(sim);
    const sim::Manifest& manifest = sim->GetManifest();
    std::string idTech4Tail = IdTech4ListRequest();
    // One byte of the zero tail changed: the length is right, but the master must look at the
    // tail's content too.
    idTech4Tail.back() = '\x01';
    struct WrongCase {
        int game;
        std::string request;
    };
    const WrongCase wrong[] = {
        {0, Raw("getservers 68 empty full")},         // Quake 3's number at the ET master
        {0, Raw("getservers empty full")},            // no number where one is due
        {0, Raw("getservers Warsow 84 empty full")},  // a game name ET does not send
        {0, std::string("getservers 84 empty full")}, // no out-of-band marker
        {0, Raw("getstatus")},
        {0, IdTech4ListRequest()},
        {2, Raw("getservers 84 empty full")},
        {4, Raw("getservers 68 empty full")},
        {5, Raw("getservers 6 empty full")},
        {6, Raw("getservers 118 empty full")},        // CoD 2 clients send no number
        {8, Raw("getservers 6 empty full")},
        {7, Raw("getservers 10 empty full")},         // Warsow without its name
        {7, Raw("getservers Warsow 11 empty full")},
        {7, Raw("getservers Warsaw 10 empty full")},
        {3, Raw("getservers empty full")},
        {3, IdTech4ListRequest().substr(0, 20)},
        {3, idTech4Tail},
        {3, std::string("\xff\xffgetservers", 12) + std::string(9, '\0')}, // wrong case
    };
    UdpClient client;
    // The requests all go out before anything is read, so a single wait of 800 ms covers the
    // eighteen of them instead of one wait each.
    for (const WrongCase& w : wrong) {
        client.Send(manifest.MasterOf(w.game)->port, w.request);
    }
    auto got = client.Receive(800ms);
    EXPECT_FALSE(got) << "a master answered a request it should ignore (port " << (got ? got->first : 0) << ")";
    // The masters are alive: the right forms still get answers.
    EXPECT_FALSE(CheckQuake3Reply(AskQuake3Master(client, manifest.MasterOf(0)->port, Raw("getservers 84 empty full"))).empty());
    EXPECT_FALSE(AskIdTech4Master(client, manifest.MasterOf(3)->port).empty());
}

TEST(SimMasters, SilentMastersNeverAnswerWhileOthersDo)
{
    // --masters is not given, as --silent-master switches the masters on by itself. The option may
    // be repeated and the games add up.
    auto sim = StartSim({"--servers", "3", "--silent-master", "et", "--silent-master", "q4", "--lifetime", "30"});
    ASSERT_TRUE(sim);
    const sim::Manifest& manifest = sim->GetManifest();
    ASSERT_TRUE(manifest.MasterOf(0) && manifest.MasterOf(3)) << "a silent master is still bound and listed";
    UdpClient client;
    for (int round = 0; round < 2; ++round) {
        client.Send(manifest.MasterOf(0)->port, Raw("getservers 84 empty full"));
        client.Send(manifest.MasterOf(3)->port, IdTech4ListRequest());
    }
    EXPECT_FALSE(client.Receive(1000ms));
    const std::vector<Address> q3 =
        CheckQuake3Reply(AskQuake3Master(client, manifest.MasterOf(2)->port, Raw("getservers 68 empty full")));
    EXPECT_EQ(std::multiset<Address>(q3.begin(), q3.end()), Served(manifest, 2));
}

TEST(SimMasters, RepeatedAddressesAppearTwiceOnlyWhenAsked)
{
    auto sim = StartSim({"--servers", "et=20,q4=20,etqw=20", "--master-repeat", "5", "--lifetime", "30"});
    ASSERT_TRUE(sim);
    const sim::Manifest& manifest = sim->GetManifest();
    UdpClient client;
    // With 20 servers and 5 repeats the list has 25 entries: 15 addresses once and 5 twice make
    // exactly 25, so a foreign address cannot hide in it.
    auto checkTwice = [&](const std::multiset<Address>& listed, int game) {
        SCOPED_TRACE("game " + std::to_string(game));
        const std::multiset<Address> served = Served(manifest, game);
        EXPECT_EQ(listed.size(), served.size() + 5);
        int doubled = 0;
        for (const Address& a : served) {
            const size_t n = listed.count(a);
            EXPECT_TRUE(n == 1 || n == 2) << a.second << " listed " << n << " times";
            doubled += n == 2;
        }
        EXPECT_EQ(doubled, 5);
    };
    const std::vector<Address> et =
        CheckQuake3Reply(AskQuake3Master(client, manifest.MasterOf(0)->port, Raw("getservers 84 empty full")));
    checkTwice(std::multiset<Address>(et.begin(), et.end()), 0);
    const std::vector<Address> q4 = DecodeIdTech4(AskIdTech4Master(client, manifest.MasterOf(3)->port));
    checkTwice(std::multiset<Address>(q4.begin(), q4.end()), 3);
    const HttpAnswer list = HttpGet(manifest.httpPort, manifest.httpListPath);
    ASSERT_EQ(list.status, 200);
    checkTwice(ParseServerList(list.body), 1);
}

TEST(SimMasters, HttpListHoldsEveryQuakeWarsServerAndFilesOfTheRootAreServed)
{
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time apart; a folder left by an earlier process
    // with that id is removed first.
    const fs::path root = fs::temp_directory_path() / ("vltr-sim-root-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "maps");
    // The length is given so the zero byte and what follows stay in; a server that handled files
    // as C strings would be caught.
    const std::string blob("update\0\xff bytes", 14);
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the simulator starts.
    std::ofstream(root / "maps" / "levelshot.bin", std::ios::binary) << blob;
    std::ofstream(root / "version.txt") << "1.2.3\n";

    auto sim = StartSim({"--servers", "etqw=31,et=2", "--http-root", root.string(), "--lifetime", "30"});
    ASSERT_TRUE(sim);
    const sim::Manifest& manifest = sim->GetManifest();
    const HttpAnswer list = HttpGet(manifest.httpPort, "/ipgetter/");
    EXPECT_EQ(list.status, 200);
    EXPECT_EQ(ParseServerList(list.body), Served(manifest, 1));
    // Makes sure the list does contain the "/..." suffix that ParseServerList drops, and so that
    // clients have to cope with it.
    EXPECT_NE(list.body.find('/'), std::string::npos) << "no token carries a \"/\" suffix";

    const HttpAnswer file = HttpGet(manifest.httpPort, "/maps/levelshot.bin");
    EXPECT_EQ(file.status, 200);
    EXPECT_EQ(file.body, blob);
    // Read afresh per request, so a test may swap a file between downloads.
    std::ofstream(root / "version.txt", std::ios::trunc) << "1.2.4\n";
    EXPECT_EQ(HttpGet(manifest.httpPort, "/version.txt").body, "1.2.4\n");
    EXPECT_EQ(HttpGet(manifest.httpPort, "/missing.txt").status, 404);
    sim->Stop();
    fs::remove_all(root);
}

TEST(SimMasters, ManifestLinesOfMastersRoundTripAndBadOnesAreRefused)
{
    sim::Manifest manifest;
    std::string line = sim::MasterLine(7, "q3", 27950);
    ASSERT_EQ(line.back(), '\n');
    line.pop_back(); // the reader gets lines without their newline
    EXPECT_TRUE(sim::ReadManifestLine(line, manifest));
    EXPECT_TRUE(sim::ReadManifestLine("http\t8080\t/ipgetter/", manifest));
    ASSERT_EQ(manifest.masters.size(), 1u);
    EXPECT_EQ(manifest.masters[0].game, 7);
    EXPECT_EQ(manifest.masters[0].kind, "q3");
    EXPECT_EQ(manifest.masters[0].port, 27950);
    EXPECT_EQ(manifest.httpPort, 8080);
    EXPECT_EQ(manifest.httpListPath, "/ipgetter/");
    // In turn: port 0, a game out of range, an unknown kind, a missing port and a game that is no
    // number; then for HTTP port 0, a path without its leading slash and no path.
    const char* bad[] = {
        "master\t0\tq3\t0",     "master\t9\tq3\t27950", "master\t0\tq5\t27950", "master\t0\tq3",
        "master\tx\tq3\t27950", "http\t0\t/ipgetter/",  "http\t80\tipgetter/",  "http\t80",
    };
    for (const char* badLine : bad) {
        sim::Manifest m;
        EXPECT_FALSE(sim::ReadManifestLine(badLine, m)) << badLine;
    }
}

TEST(SimMasters, MasterOptionsAreCheckedAndImplyMasters)
{
    std::string error;
    auto o = sim::ParseOptions({"--silent-master", "cod4", "--master-repeat", "3"}, &error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->masters);
    EXPECT_TRUE(o->silentMaster[8]);
    EXPECT_FALSE(o->silentMaster[0]);
    EXPECT_EQ(o->masterRepeat, 3);
    EXPECT_FALSE(sim::ParseOptions({}, &error)->masters);
    // etqw is a known game but has no UDP master to silence; the others are an unknown game, a
    // negative count, a missing value and an empty folder name.
    const std::vector<std::vector<std::string>> refused = {
        {"--silent-master", "etqw"}, {"--silent-master", "q5"}, {"--master-repeat", "-1"},
        {"--master-repeat"},         {"--http-root", ""},
    };
    for (const auto& args : refused) {
        EXPECT_FALSE(sim::ParseOptions(args, &error)) << args[0] << " " << (args.size() > 1 ? args[1] : "");
    }
    // A root that is no folder stops the start-up with a message.
    const std::string command = "'" + SimExecutable() + "' --http-root /nonexistent/vltr >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    // The exit code means something only if the process ended by itself and not by a signal, hence
    // this check first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}
