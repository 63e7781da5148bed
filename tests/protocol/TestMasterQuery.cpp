/*
 * Checks how server lists from master servers and from a list file end up in the per-game
 * collections. Builders compose reply datagrams, which go either straight to the parsers or
 * through a loopback master thread to the complete exchange. The results are read back from the
 * stored records, the announcements recorded in a global, the game's server count and the event
 * log. The fixture resets this shared state around each test and restores the game table. In the
 * loopback tests the master must exist before the game is pointed at its port, and its request is
 * read after the exchange because reading it joins the thread.
 */
#include "protocol/EtqwList.h"
#include "protocol/MasterQuery.h"

#include "core/EventLog.h"
#include "core/GameTable.h"
#include "core/Text.h"
#include "protocol/QueryReceivers.h"
#include "protocol/Records.h"
#include "support/GuardedBuffer.h"
#include "support/HexFixture.h"
#include "support/OddFiles.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Datagram builders

struct Endpoint {
    uint32_t ip; // host order
    uint16_t port;
    // Lists of endpoints are compared whole, so both the address and the port, and the order in
    // the list, have to agree.
    bool operator==(const Endpoint&) const = default;
};

// Lets a failed comparison print addresses in dotted form instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Endpoint& e)
{
    return out << (e.ip >> 24) << '.' << ((e.ip >> 16) & 0xFF) << '.' << ((e.ip >> 8) & 0xFF) << '.'
               << (e.ip & 0xFF) << ':' << e.port;
}

constexpr uint32_t Ip(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    // Each part is widened before the shift, since an 8-bit value would be promoted to a signed
    // int and 192 << 24 does not fit there. Ip(10, 1, 3, 7) is 0x0A010307.
    return (uint32_t{a} << 24) | (uint32_t{b} << 16) | (uint32_t{c} << 8) | d;
}

// A distinct address per number.
Endpoint Nth(int n)
{
    return {Ip(10, static_cast<uint8_t>(1 + n / 200), static_cast<uint8_t>(1 + n % 200), 7),
            static_cast<uint16_t>(27960 + n % 30)};
}

std::vector<Endpoint> NthRange(int from, int count)
{
    // The second argument is a count, not an end: NthRange(6, 2) holds numbers 6 and 7.
    std::vector<Endpoint> list;
    for (int i = 0; i < count; ++i)
        list.push_back(Nth(from + i));
    return list;
}

// 22 bytes without a trailing backslash; the separator belongs to the entry or marker that
// follows.
const std::string kQ3Header = std::string("\xFF\xFF\xFF\xFF", 4) + "getserversResponse";
// The explicit length keeps the three zero bytes, which a plain literal would lose. The marker is
// 7 bytes long, the same as a separator with its entry.
const std::string kEot("\\EOT\0\0\0", 7);

std::string Q3Entry(const Endpoint& e)
{
    // Address and port both go out high byte first, so port 27960, 0x6D38, becomes 6D 38.
    std::string bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += static_cast<char>((e.ip >> shift) & 0xFF);
    bytes += static_cast<char>(e.port >> 8);
    bytes += static_cast<char>(e.port & 0xFF);
    return bytes;
}

// A reply as a master sends it: each entry preceded by its backslash, the
// end marker only on the last datagram of a list.
std::string Q3Reply(const std::vector<Endpoint>& entries, bool endMarker)
{
    std::string bytes = kQ3Header;
    for (const Endpoint& e : entries)
        bytes += "\\" + Q3Entry(e);
    if (endMarker)
        bytes += kEot;
    return bytes;
}

std::string Q4Reply(const std::vector<Endpoint>& entries, const std::string& tail = "")
{
    // The length of 10 includes the zero that ends the header word. Entries follow with no
    // separator, 6 bytes each.
    std::string bytes("\xFF\xFFservers\0", 10);
    for (const Endpoint& e : entries) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>((e.ip >> shift) & 0xFF);
        // The port goes low byte first here, the reverse of Q3Entry: 28004 is 0x6D64 and becomes
        // 64 6D. The address keeps its high byte first.
        bytes += static_cast<char>(e.port & 0xFF);
        bytes += static_cast<char>(e.port >> 8);
    }
    // The tail is appended raw, which lets a test add an incomplete entry.
    return bytes + tail;
}

// ---------------------------------------------------------------------------
// Recording receivers (plain function pointers, so the record goes to a global)

struct Announced {
    // One announcement: the game number the receiver was called with and the record as it was at
    // that moment.
    int game;
    SERVER_INFO record;
};
std::vector<Announced> g_announced;

void RecordServerAdded(int game, SERVER_INFO* server)
{
    // The record is copied, so later checks do not depend on how long the pointer stays valid.
    g_announced.push_back({game, *server});
}

// ---------------------------------------------------------------------------
// A master stand-in on 127.0.0.1 (ephemeral port). It takes one request and
// answers the sender with the given datagrams, or stays silent, or is not
// there at all (its port closed again at once).

class LoopbackMaster {
public:
    enum class Mode { Answer, Silent, Closed };

    // `pauseAfterFirstMs`: the master stops for this long after its first datagram.
    explicit LoopbackMaster(std::vector<std::string> replies, Mode mode = Mode::Answer,
                            int pauseAfterFirstMs = 0)
        : m_replies(std::move(replies)), m_pauseAfterFirstMs(pauseAfterFirstMs)
    {
        // Set up in the constructor itself, so the port is known and bound before a test sends
        // anything to it; a datagram that arrives before the thread polls waits in the socket.
        m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        // The zeroed address asks for port 0, which makes the system choose a free one.
        // getsockname then writes the chosen port back into the same structure.
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            // A constructor cannot return a failure and the fatal macros cannot be used in one.
            // The test is marked as failed and the object stays without a thread and with port 0.
            ADD_FAILURE() << "cannot bind a loopback UDP socket";
            return;
        }
        m_port = ntohs(address.sin_port);
        // The port number is kept although its socket is gone, so a request sent there meets a
        // closed port and is refused.
        if (mode == Mode::Closed) {
            ::close(m_socket);
            m_socket = -1;
            return;
        }
        // Started last and in the body, when all members exist, m_request included, and the socket
        // is bound.
        m_thread = std::thread([this, mode] { Serve(mode == Mode::Answer); });
    }

    ~LoopbackMaster()
    {
        // Joining comes before closing because the thread still uses the socket. Destroying a
        // joinable std::thread would also end the whole program. When no request ever came this
        // can wait for the full poll limit.
        if (m_thread.joinable())
            m_thread.join();
        if (m_socket >= 0)
            ::close(m_socket);
    }

    uint16_t Port() const { return m_port; }

    // The request as received ("" when none came); waits for the master.
    std::string Request()
    {
        // The join makes the thread's write to m_request visible here and also means that all
        // replies have been sent. A second call finds nothing to join and returns the same text.
        if (m_thread.joinable())
            m_thread.join();
        return m_request;
    }

private:
    void Serve(bool answer)
    {
        // The wait is limited to 8 seconds, so a test whose exchange never sends a request fails
        // instead of hanging in the join.
        pollfd pfd{m_socket, POLLIN, 0};
        if (::poll(&pfd, 1, 8000) <= 0)
            return;
        char buffer[2048];
        sockaddr_in peer{};
        socklen_t peerSize = sizeof(peer);
        ssize_t got = ::recvfrom(m_socket, buffer, sizeof(buffer), 0,
                                 reinterpret_cast<sockaddr*>(&peer), &peerSize);
        if (got < 0)
            return;
        // Stored before the mode is looked at, so a silent master can still prove that the request
        // arrived.
        m_request.assign(buffer, static_cast<size_t>(got));
        if (!answer)
            return;
        for (size_t i = 0; i < m_replies.size(); ++i) {
            // The reply goes to the address the request came from; each string is sent as one
            // datagram, which keeps the boundaries the test chose.
            const std::string& reply = m_replies[i];
            ::sendto(m_socket, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&peer), peerSize);
            // The pause falls between the first and second datagram, the gap that grace and idle
            // limit are measured against.
            if (i == 0 && m_pauseAfterFirstMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(m_pauseAfterFirstMs));
            // A burst of many datagrams must not overrun the receiver's buffer.
            if (i % 16 == 15)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    std::vector<std::string> m_replies;
    int m_pauseAfterFirstMs = 0;
    // -1 whenever there is nothing to close, as after the closed mode.
    int m_socket = -1;
    uint16_t m_port = 0;
    std::thread m_thread;
    // Written by the thread and read after the join, which is why it needs no lock.
    std::string m_request;
};

// ---------------------------------------------------------------------------

class MasterQueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests overwrite host, port, game name, protocol and server count in the global table.
        // The raw copy taken here is put back in TearDown.
        std::memcpy(m_savedGames, GameTable, sizeof(GameTable));
        ClearAllServerLists();
        g_announced.clear();
        // The third receiver is the one called for an added server; both families report to the
        // same recorder, so g_announced does not tell which parser made an entry.
        Q3_SetReceivers(nullptr, nullptr, RecordServerAdded);
        Q4_SetReceivers(nullptr, nullptr, RecordServerAdded);
    }

    void TearDown() override
    {
        // The receivers go first, so nothing is recorded while the lists are being emptied.
        Q3_SetReceivers(nullptr, nullptr, nullptr);
        Q4_SetReceivers(nullptr, nullptr, nullptr);
        ClearAllServerLists();
        g_announced.clear();
        std::memcpy(GameTable, m_savedGames, sizeof(GameTable));
    }

    static void PointAtMaster(int game, const char* host, int32_t port)
    {
        // Changes just the host and port. Protocol, game name and server count keep their table
        // values unless the test sets them.
        CopyText(GameTable[game].MasterServer, host);
        GameTable[game].MasterServerPort = port;
    }

    // Returns the endpoints in the order in which the collection holds them, so comparisons also
    // check arrival order. The lock is held while the vector is read.
    static std::vector<Endpoint> Stored(int game)
    {
        std::vector<Endpoint> list;
        SERVER_COLLECTION& servers = GameServers(game);
        std::lock_guard<std::mutex> guard(servers.lock);
        for (const SERVER_INFO& s : servers.vServers)
            list.push_back({s.dwIP, static_cast<uint16_t>(s.nPort)});
        return list;
    }

    static SERVER_INFO StoredRecord(int game, int32_t nIndex)
    {
        SERVER_INFO s;
        std::memset(&s, 0, sizeof(s));
        // A function that returns a value cannot use the fatal macros, so a missing index is
        // reported and the test goes on.
        EXPECT_TRUE(CopyServerOut(game, nIndex, s));
        return s;
    }

    // A record the collection held before the master was asked.
    static SERVER_INFO AddKnown(int game, const Endpoint& e)
    {
        SERVER_INFO s;
        std::memset(&s, 0, sizeof(s));
        s.dwIP = e.ip;
        s.nPort = e.port;
        CopyText(s.szAddress, "known.example");
        CopyText(s.szServerName, "Known server");
        // Ping 42 and country 3 differ from what the parsers give a new record (country 7, ping
        // 9999 or 0), so an overwritten record shows up in a byte comparison.
        s.dwPing = 42;
        s.cCountryIndex = 3;
        s.cGameIndex = static_cast<int8_t>(game);
        bool added = false;
        MergeServerRecord(game, s, added);
        // Fails if the endpoint was already in the list, which would make the counts of the
        // calling test wrong.
        EXPECT_TRUE(added);
        return s;
    }

    std::string LogText() const { return ReadWholeFile(sandbox.UserDir() + "Log.htm"); }

    // The idTech 4 exchange's wait for each datagram; the Quake III-family
    // one has its own idle limit.
    static constexpr int kQ4WaitMs = 300;

    Sandbox sandbox;

private:
    // Must have the same size as GameTable, since whole-array copies go both ways.
    GAME_INFO m_savedGames[MAX_GAMES];
};

// ---------------------------------------------------------------------------
// Quake III-family reply datagrams

struct Q3ParseCase {
    const char* name;
    std::string datagram;
    // Serves three checks: the stored list in order, the returned count and the number of
    // announcements.
    std::vector<Endpoint> expected;
};

TEST_F(MasterQueryTest, Q3ParseServersTable)
{
    const Endpoint a{Ip(192, 168, 1, 2), 27960};
    const Endpoint b{Ip(203, 0, 113, 9), 27961};
    const std::vector<Q3ParseCase> cases = {
        {"port bytes 6D 38 give 27960",
         kQ3Header + std::string("\\\xC0\xA8\x01\x02\x6D\x38", 7) + kEot, {a}},
        {"two entries then the end marker", Q3Reply({a, b}, true), {a, b}},
        {"EOF marker ends the list as well",
         kQ3Header + "\\" + Q3Entry(a) + std::string("\\EOF\0\0\0", 7) + "\\" + Q3Entry(b), {a}},
        {"nothing after the end marker is read", Q3Reply({a}, true) + "\\" + Q3Entry(b), {a}},
        {"last entry without its separator counts", Q3Reply({a, b}, false), {a, b}},
        {"header and one entry, no marker", Q3Reply({a}, false), {a}},
        {"entry cut after its address", Q3Reply({a}, false) + "\\" + Q3Entry(b).substr(0, 4), {a}},
        {"entry cut one byte short", Q3Reply({a}, false) + "\\" + Q3Entry(b).substr(0, 5), {a}},
        {"marker cut to four bytes", Q3Reply({a}, false) + "\\EOT", {a}},
        {"an address byte equal to a backslash is data",
         Q3Reply({{Ip(92, 92, 92, 92), 0x5C5C}, b}, true), {{Ip(92, 92, 92, 92), 0x5C5C}, b}},
        {"same address twice is merged once", Q3Reply({a, b, a}, true), {a, b}},
        {"same address, other port is another server", Q3Reply({a, {a.ip, 27999}}, true),
         {a, {a.ip, 27999}}},
        {"empty datagram", "", {}},
        {"header only", kQ3Header, {}},
        {"header and its backslash only", kQ3Header + "\\", {}},
        {"end marker right after the header", kQ3Header + kEot, {}},
        {"no backslash at all", kQ3Header + Q3Entry(a) + Q3Entry(b), {}},
    };
    for (const Q3ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one game, so records left from the row before would count as known and
        // lower the result.
        ClearAllServerLists();
        g_announced.clear();
        // The buffer holds the datagram without a terminator, so a parser that relied on a final
        // zero would read past the end.
        GuardedBuffer datagram(c.datagram);
        int32_t added = Q3_ParseServers(datagram.data(), static_cast<int32_t>(datagram.size()), GAME_ET);
        EXPECT_EQ(Stored(GAME_ET), c.expected);
        EXPECT_EQ(added, static_cast<int32_t>(c.expected.size()));
        EXPECT_EQ(g_announced.size(), c.expected.size());
    }
}

TEST_F(MasterQueryTest, Q3FixtureDatagram)
{
    std::string datagram = LoadHexFixtureText("master_q3_two_entries_eot.hex");
    // An unreadable fixture stops the test here instead of looking like a parser that found no
    // entries.
    ASSERT_FALSE(datagram.empty());
    GuardedBuffer guarded(datagram);
    EXPECT_EQ(Q3_ParseServers(guarded.data(), static_cast<int32_t>(guarded.size()), GAME_Q3), 2);
    EXPECT_EQ(Stored(GAME_Q3),
              (std::vector<Endpoint>{{Ip(192, 0, 2, 10), 27960}, {Ip(198, 51, 100, 77), 27961}}));
}

// A long list comes as several full datagrams that end right after their
// last entry; only the final one carries the end marker.
TEST_F(MasterQueryTest, Q3FullDatagramKeepsItsLastEntry)
{
    const std::vector<Endpoint> first = NthRange(0, 196);
    const std::vector<Endpoint> second = NthRange(196, 5);
    const std::string full = Q3Reply(first, false);
    // 22 bytes of header and 196 entries of 7 bytes make 1394, with nothing after the last port
    // byte. A parser that wanted a following separator would lose entry 195.
    ASSERT_EQ(full.size(), 4u + 18u + 196u * 7u);

    GuardedBuffer one(full);
    EXPECT_EQ(Q3_ParseServers(one.data(), static_cast<int32_t>(one.size()), GAME_ET), 196);
    // Parsed without clearing the list in between, so the five entries are appended to the 196
    // already there.
    GuardedBuffer two(Q3Reply(second, true));
    EXPECT_EQ(Q3_ParseServers(two.data(), static_cast<int32_t>(two.size()), GAME_ET), 5);

    std::vector<Endpoint> all = first;
    all.insert(all.end(), second.begin(), second.end());
    EXPECT_EQ(Stored(GAME_ET), all);
    SERVER_INFO lastOfFull;
    std::memset(&lastOfFull, 0, sizeof(lastOfFull));
    // The lookup is given just an address and a port, which have to be enough to identify a
    // server.
    lastOfFull.dwIP = first.back().ip;
    lastOfFull.nPort = first.back().port;
    EXPECT_EQ(FindServer(GAME_ET, lastOfFull), 195) << "the last entry of the full datagram was dropped";
}

TEST_F(MasterQueryTest, Q3NewRecordFields)
{
    GuardedBuffer datagram(Q3Reply({{Ip(192, 168, 1, 2), 27960}}, true));
    ASSERT_EQ(Q3_ParseServers(datagram.data(), static_cast<int32_t>(datagram.size()), GAME_COD), 1);

    SERVER_INFO expected;
    // The comparison below covers the raw bytes of the record, so unset fields and padding must be
    // zero as well. A new field that the parser fills in has to be added here.
    std::memset(&expected, 0, sizeof(expected));
    expected.dwIP = Ip(192, 168, 1, 2);
    CopyText(expected.szAddress, "192.168.1.2");
    expected.nPort = 27960;
    expected.cGameIndex = GAME_COD;
    expected.cCountryIndex = 7;
    expected.bNew = 1;
    // New records of this family start with ping 9999, while those of the idTech 4 parser start
    // with 0.
    expected.dwPing = 9999;
    expected.nIndex = 0;

    SERVER_INFO stored = StoredRecord(GAME_COD, 0);
    EXPECT_EQ(std::memcmp(&stored, &expected, sizeof(expected)), 0);
    ASSERT_EQ(g_announced.size(), 1u);
    EXPECT_EQ(g_announced[0].game, GAME_COD);
    // The announced copy must equal the stored one, index included, so the receiver is called with
    // the finished record.
    EXPECT_EQ(std::memcmp(&g_announced[0].record, &expected, sizeof(expected)), 0);
}

TEST_F(MasterQueryTest, KnownAddressIsNeitherDuplicatedNorChanged)
{
    const Endpoint known{Ip(198, 51, 100, 4), 27960};
    const Endpoint fresh{Ip(198, 51, 100, 5), 27960};
    SERVER_INFO before = AddKnown(GAME_ET, known);

    // The new address comes first here and second in the other reply, so the result does not
    // depend on the place of the known one.
    GuardedBuffer q3(Q3Reply({fresh, known}, true));
    EXPECT_EQ(Q3_ParseServers(q3.data(), static_cast<int32_t>(q3.size()), GAME_ET), 1);
    GuardedBuffer q4(Q4Reply({known, fresh}));
    // Both parsers fill the same collection when given the same game, so the address added a
    // moment ago is already known and the count is 0.
    EXPECT_EQ(Q4_ParseServers(q4.data(), static_cast<int32_t>(q4.size()), GAME_ET, RecordServerAdded), 0);

    EXPECT_EQ(Stored(GAME_ET), (std::vector<Endpoint>{known, fresh}));
    SERVER_INFO after = StoredRecord(GAME_ET, 0);
    EXPECT_EQ(std::memcmp(&after, &before, sizeof(before)), 0);
    ASSERT_EQ(g_announced.size(), 1u);
    // The known record holds index 0 and the new one was appended as index 1. It was announced
    // once, by the first call.
    EXPECT_EQ(g_announced[0].record.nIndex, 1);
}

// Every cut of a valid datagram is read without going past its end (the
// guard page turns an over-read into a crash) and yields exactly the entries
// wholly inside the cut.
TEST_F(MasterQueryTest, Q3EveryPrefixOfADatagram)
{
    const std::vector<Endpoint> entries = NthRange(0, 3);
    const std::string full = Q3Reply(entries, true);
    // Offset 23, the first byte after the header and its separator. Entry k starts at 23 + 7k.
    const size_t firstEntry = kQ3Header.size() + 1;
    for (size_t length = 0; length <= full.size(); ++length) {
        SCOPED_TRACE(length);
        ClearAllServerLists();
        GuardedBuffer cut(full.substr(0, length));
        int32_t added = Q3_ParseServers(cut.data(), static_cast<int32_t>(length), GAME_ET);
        size_t whole = 0;
        // Counts the entries whose six bytes lie inside the cut. Entry 2 ends at 23 + 14 + 6 = 43,
        // so length 42 gives two entries and 43 gives three; the cuts from 44 to 50 run through
        // the marker and add nothing.
        while (whole < entries.size() && firstEntry + whole * 7 + 6 <= length)
            ++whole;
        EXPECT_EQ(added, static_cast<int32_t>(whole));
        EXPECT_EQ(Stored(GAME_ET), std::vector<Endpoint>(entries.begin(), entries.begin() + whole));
    }
}

TEST_F(MasterQueryTest, ParsersRejectNullAndBadGame)
{
    const std::string q3 = Q3Reply({Nth(1)}, true);
    const std::string q4 = Q4Reply({Nth(1)});
    // Null data is paired with a positive length, and a negative length with valid data, so each
    // condition is refused by itself.
    EXPECT_EQ(Q3_ParseServers(nullptr, 100, GAME_ET), 0);
    EXPECT_EQ(Q3_ParseServers(q3.data(), -1, GAME_ET), 0);
    // MAX_GAMES is the first number past the table, and -1 below stands for the other side.
    EXPECT_EQ(Q3_ParseServers(q3.data(), static_cast<int32_t>(q3.size()), MAX_GAMES), 0);
    EXPECT_EQ(Q4_ParseServers(nullptr, 100, GAME_Q4, nullptr), 0);
    EXPECT_EQ(Q4_ParseServers(q4.data(), static_cast<int32_t>(q4.size()), -1, nullptr), 0);
    // A refused call must not have put its entry into another game's list either.
    for (int game = 0; game < MAX_GAMES; ++game)
        EXPECT_EQ(ServerRecordCount(game), 0u) << game;
}

// ---------------------------------------------------------------------------
// idTech 4 reply datagrams

struct Q4ParseCase {
    const char* name;
    std::string datagram;
    std::vector<Endpoint> expected;
};

TEST_F(MasterQueryTest, Q4ParseServersTable)
{
    const Endpoint a{Ip(192, 168, 1, 2), 28004};
    const Endpoint b{Ip(203, 0, 113, 9), 27666};
    const std::string header("\xFF\xFFservers\0", 10);
    // Entries lie back to back after the 10-byte header, so the remainder of fewer than 6 bytes is
    // dropped. With two entries and five more bytes, 27 bytes follow the first 0 to 9 and...
    const std::vector<Q4ParseCase> cases = {
        {"port bytes 64 6D give 28004", header + std::string("\xC0\xA8\x01\x02\x64\x6D", 6), {a}},
        {"two entries", Q4Reply({a, b}), {a, b}},
        {"trailing partial entry is dropped", Q4Reply({a}, std::string("\xCB\x00\x71", 3)), {a}},
        {"five bytes past the last entry are dropped", Q4Reply({a, b}, Q4Reply({a}).substr(10, 5)),
         {a, b}},
        {"same address twice is merged once", Q4Reply({a, a, b}), {a, b}},
        {"header only", header, {}},
        {"shorter than the header", header.substr(0, 7), {}},
        {"empty", "", {}},
    };
    for (const Q4ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearAllServerLists();
        g_announced.clear();
        GuardedBuffer datagram(c.datagram);
        // The receiver is an argument here, whereas Q3_ParseServers takes none and uses the
        // registered one.
        int32_t added = Q4_ParseServers(datagram.data(), static_cast<int32_t>(datagram.size()), GAME_Q4,
                                        RecordServerAdded);
        EXPECT_EQ(Stored(GAME_Q4), c.expected);
        EXPECT_EQ(added, static_cast<int32_t>(c.expected.size()));
        EXPECT_EQ(g_announced.size(), c.expected.size());
    }
}

TEST_F(MasterQueryTest, Q4FixtureWithPartialTail)
{
    std::string datagram = LoadHexFixtureText("master_q4_partial_tail.hex");
    ASSERT_FALSE(datagram.empty());
    GuardedBuffer guarded(datagram);
    // SetUp has registered a recorder for this family, so the null passed here shows that the
    // parser uses its argument and nothing else.
    EXPECT_EQ(Q4_ParseServers(guarded.data(), static_cast<int32_t>(guarded.size()), GAME_Q4, nullptr), 2);
    EXPECT_EQ(Stored(GAME_Q4),
              (std::vector<Endpoint>{{Ip(192, 0, 2, 10), 28004}, {Ip(198, 51, 100, 77), 27666}}));
    EXPECT_TRUE(g_announced.empty()) << "a null receiver must not fall back to the registered one";
}

TEST_F(MasterQueryTest, Q4NewRecordFieldsAndEveryPrefix)
{
    const std::vector<Endpoint> entries = NthRange(0, 3);
    const std::string full = Q4Reply(entries);
    for (size_t length = 0; length <= full.size(); ++length) {
        SCOPED_TRACE(length);
        ClearAllServerLists();
        GuardedBuffer cut(full.substr(0, length));
        // Whole entries by integer division: length 27 gives 17 / 6 = 2 and length 28 gives 3.
        // Below 10 the header itself is incomplete, and the subtraction would wrap around because
        // size_t is unsigned.
        size_t whole = length < 10 ? 0 : (length - 10) / 6;
        EXPECT_EQ(Q4_ParseServers(cut.data(), static_cast<int32_t>(length), GAME_Q4, nullptr),
                  static_cast<int32_t>(whole));
        EXPECT_EQ(Stored(GAME_Q4), std::vector<Endpoint>(entries.begin(), entries.begin() + whole));
    }

    // The last round parsed the full datagram, so its three records are still in the list.
    // Changing the loop to end on a shorter cut would break this part.
    SERVER_INFO stored = StoredRecord(GAME_Q4, 2);
    SERVER_INFO expected;
    std::memset(&expected, 0, sizeof(expected));
    expected.dwIP = entries[2].ip;
    // The dotted form of Nth(2): 1 + 2 / 200 is 1 and 1 + 2 % 200 is 3.
    CopyText(expected.szAddress, "10.1.3.7");
    expected.nPort = entries[2].port;
    expected.cGameIndex = GAME_Q4;
    expected.cCountryIndex = 7;
    expected.bNew = 1;
    expected.nIndex = 2;
    // The ping is printed because it is the field in which the two parsers differ; here it must
    // have stayed 0.
    EXPECT_EQ(std::memcmp(&stored, &expected, sizeof(expected)), 0) << "dwPing " << stored.dwPing;
}

// ---------------------------------------------------------------------------
// Quake III-family exchange with a loopback master

struct RequestCase {
    int game;
    const char* gameName;
    int32_t protocol;
    // The request text without the four FF bytes that go in front of it.
    const char* text;
};

TEST_F(MasterQueryTest, Q3RequestFormsOverLoopback)
{
    // An empty game name and a protocol of 0 are left out of the request together with their
    // blank. 0x1FFFF keeps its low 16 bits, 0xFFFF, and is written as 65535 rather than -1.
    const std::vector<RequestCase> cases = {
        {GAME_WARSOW, "Warsow", 10, "getservers Warsow 10 empty full"},
        {GAME_ET, "", 84, "getservers 84 empty full"},
        {GAME_COD4, "", 0, "getservers empty full"},
        // Only the low 16 bits of the protocol go out, unsigned.
        {GAME_Q3, "", 0x1FFFF, "getservers 65535 empty full"},
    };
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.text);
        ClearAllServerLists();
        const Endpoint server = Nth(c.game);
        LoopbackMaster master({Q3Reply({server}, true)});
        // The high bits of the port setting are not part of the port.
        PointAtMaster(c.game, "127.0.0.1", 0x30000 | master.Port());
        CopyText(GameTable[c.game].MasterGameName, c.gameName);
        GameTable[c.game].Protocol = c.protocol;
        // The exchange adds to this count, so it has to start from 0 for the check at the end of
        // the round.
        GameTable[c.game].ServerCount = 0;

        // Starting at -1 shows that the call writes the output itself, even when the result is 0.
        int32_t added = -1;
        EXPECT_EQ(Q3_GetServersWithIdleLimit(c.game, 500, &added), MASTER_OK);
        // Read after the exchange has returned, because this joins the master's thread.
        EXPECT_EQ(master.Request(), std::string("\xFF\xFF\xFF\xFF", 4) + c.text);
        EXPECT_EQ(added, 1);
        EXPECT_EQ(Stored(c.game), std::vector<Endpoint>{server});
        EXPECT_EQ(GameTable[c.game].ServerCount, 1);
    }
}

TEST_F(MasterQueryTest, Q3ComposeCutsAnOverlongGameName)
{
    // Longer than the request can take. The four FF bytes, the word and a blank use 15 places and
    // one is kept for the terminator, so MASTER_REQUEST_CAPACITY - 16 letters remain.
    CopyText(GameTable[GAME_WARSOW].MasterGameName, std::string(200, 'w'));
    GameTable[GAME_WARSOW].Protocol = 10;
    char buffer[MASTER_REQUEST_CAPACITY];
    size_t length = Q3_ComposeMasterRequest(GAME_WARSOW, buffer);
    EXPECT_EQ(length, MASTER_REQUEST_CAPACITY - 1);
    EXPECT_EQ(std::string(buffer, length),
              std::string("\xFF\xFF\xFF\xFFgetservers ", 15) + std::string(MASTER_REQUEST_CAPACITY - 16, 'w'));
    EXPECT_EQ(Q3_ComposeMasterRequest(MAX_GAMES, buffer), 0u);
}

TEST_F(MasterQueryTest, Q3ThreeDatagramsEachWithEndMarker)
{
    // Number 4 is in the second reply, which holds 3 to 5, so eight listed servers give seven new
    // ones.
    const Endpoint known = Nth(4);
    AddKnown(GAME_ET, known);
    GameTable[GAME_ET].ServerCount = 10;

    const std::vector<std::string> replies = {
        Q3Reply(NthRange(0, 3), true),
        Q3Reply(NthRange(3, 3), true), // holds the known address
        Q3Reply(NthRange(6, 2), true),
    };
    LoopbackMaster master(replies);
    PointAtMaster(GAME_ET, "127.0.0.1", master.Port());
    GameTable[GAME_ET].Protocol = 84;

    int32_t added = -1;
    EXPECT_EQ(Q3_GetServersWithIdleLimit(GAME_ET, 500, &added), MASTER_OK);
    EXPECT_EQ(added, 7);
    // The count grows by the number added, 10 + 7, and is not set to the list size, which is 8
    // here.
    EXPECT_EQ(GameTable[GAME_ET].ServerCount, 17);

    // Arrival order is kept: the known record first, then the list without it.
    std::vector<Endpoint> expected{known};
    for (const Endpoint& e : NthRange(0, 8))
        if (!(e == known))
            expected.push_back(e);
    EXPECT_EQ(Stored(GAME_ET), expected);
    EXPECT_EQ(g_announced.size(), 7u);

    const std::string log = LogText();
    EXPECT_NE(log.find("FD_CONNECT: 0"), std::string::npos) << log;
    EXPECT_NE(log.find("FD_READ: 0, 0"), std::string::npos) << log;
    EXPECT_NE(log.find("FD_READ: 0, 2"), std::string::npos) << log;
    // The log numbers datagrams from 0, so three of them end at 2. An entry numbered 3 would mean
    // a read beyond what was sent.
    EXPECT_EQ(log.find("FD_READ: 0, 3"), std::string::npos) << log;
}

// Which datagrams carry the end marker, and whether the master pauses after
// its first one, decide both how many datagrams are kept and why the exchange
// ended: after the marker only the grace is waited for, before it the idle limit.
TEST_F(MasterQueryTest, Q3ExchangeEndsAGraceAfterTheEndMarker)
{
    struct Case {
        const char* name;
        std::vector<bool> markers; // per datagram
        int pauseAfterFirstMs;
        int keptDatagrams;
        const char* reason;
    };
    // With a grace of 100 ms and an idle limit of 2000 ms, a pause of 500 ms lies between the two.
    // After a marker the exchange is over before the second datagram comes, so 1 is kept; without
    // a marker it is still waiting and keeps all 3.
    const Case cases[] = {
        {"marker on every datagram", {true, true, true}, 0, 3, "list complete"},
        {"marker on the last only", {false, false, true}, 0, 3, "list complete"},
        {"marker on the first of three", {true, false, false}, 0, 3, "list complete"},
        {"no marker: idle limit", {false, false, false}, 0, 3, "idle limit"},
        {"pause longer than the grace after the marker", {true, false, false}, 500, 1, "list complete"},
        {"same pause without a marker", {false, false, false}, 500, 3, "idle limit"},
    };
    MASTER_WAIT wait;
    wait.idleLimitMs = 2000;
    wait.graceMs = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearAllServerLists();
        // Each round looks for its own closing line, so a line from the round before must not be
        // in the log.
        RestartEventLog();
        std::vector<std::string> replies;
        // Datagram i holds numbers 2i and 2i + 1, so the count of added servers tells how many
        // datagrams were kept.
        for (size_t i = 0; i < c.markers.size(); ++i)
            replies.push_back(Q3Reply(NthRange(static_cast<int>(i) * 2, 2), c.markers[i]));
        LoopbackMaster master(replies, LoopbackMaster::Mode::Answer, c.pauseAfterFirstMs);
        PointAtMaster(GAME_Q3, "127.0.0.1", master.Port());

        int32_t added = -1;
        EXPECT_EQ(Q3_GetServersWithWait(GAME_Q3, wait, &added), MASTER_OK);
        // Called for its join: the checks below run after the master has sent its last datagram,
        // including those that came too late.
        master.Request();
        EXPECT_EQ(added, c.keptDatagrams * 2);
        EXPECT_EQ(Stored(GAME_Q3), NthRange(0, c.keptDatagrams * 2));
        const std::string line = std::string("Master exchange ended: ") + c.reason + " after " +
                                 std::to_string(c.keptDatagrams) + " datagrams";
        const std::string log = LogText();
        EXPECT_NE(log.find(line), std::string::npos) << log;
    }
}

TEST_F(MasterQueryTest, EndMarkerIsFoundWhereTheParserStops)
{
    struct Case {
        const char* name;
        std::string datagram;
        bool marker;
    };
    // The search has to step through entries as the parser does. In "xEOT" the letters are bytes
    // of an address at an entry's place, and without the first separator the walk ends at once, so
    // neither counts as a marker.
    const Case cases[] = {
        {"EOT after entries", Q3Reply(NthRange(0, 2), true), true},
        {"EOF after entries", Q3Reply(NthRange(0, 2), false) + std::string("\\EOF\0\0\0", 7), true},
        {"no marker", Q3Reply(NthRange(0, 2), false), false},
        {"marker alone", kQ3Header + kEot, true},
        // Bytes spelling the marker inside an address are an entry, not the end.
        {"marker bytes inside an entry", kQ3Header + "\\" + std::string("xEOT\0\0", 6), false},
        {"no header separator", kQ3Header + std::string("EOT\0\0\0", 6), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Q3_CarriesEndMarker(c.datagram.data(), static_cast<int32_t>(c.datagram.size())),
                  c.marker);
    }
    EXPECT_FALSE(Q3_CarriesEndMarker(nullptr, 10));
}

TEST_F(MasterQueryTest, Q3KeepsAtMost150Datagrams)
{
    std::vector<std::string> replies;
    // Ten datagrams more than the limit, with one distinct server in each, so the number added
    // equals the number of datagrams kept. Each has the end marker, which must not stop the
    // reading of those that follow directly.
    for (int i = 0; i < MASTER_MAX_DATAGRAMS + 10; ++i)
        replies.push_back(Q3Reply({Nth(i)}, true));
    LoopbackMaster master(replies);
    PointAtMaster(GAME_Q3, "127.0.0.1", master.Port());
    GameTable[GAME_Q3].Protocol = 68;

    int32_t added = -1;
    EXPECT_EQ(Q3_GetServersWithIdleLimit(GAME_Q3, 1000, &added), MASTER_OK);
    master.Request();
    EXPECT_EQ(added, MASTER_MAX_DATAGRAMS);
    // The first ones in arrival order are kept and the surplus is left out.
    EXPECT_EQ(Stored(GAME_Q3), NthRange(0, MASTER_MAX_DATAGRAMS));
}

TEST_F(MasterQueryTest, Q3PortUnreachableEndsTheExchange)
{
    // No replies are needed, since the port is already closed when the request is sent.
    LoopbackMaster master({}, LoopbackMaster::Mode::Closed);
    PointAtMaster(GAME_ET, "127.0.0.1", master.Port());
    GameTable[GAME_ET].ServerCount = 3;

    int32_t added = -1;
    // A far longer idle limit than the test may take: only the error can end it early.
    auto start = std::chrono::steady_clock::now();
    // A refused request still counts as a completed exchange: the result is MASTER_OK with nothing
    // added, not MASTER_NO_SOCKET.
    EXPECT_EQ(Q3_GetServersWithIdleLimit(GAME_ET, 60000, &added), MASTER_OK);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(added, 0);
    EXPECT_EQ(GameTable[GAME_ET].ServerCount, 3);
    EXPECT_EQ(ServerRecordCount(GAME_ET), 0u);
    const std::string log = LogText();
    // The socket error is written to the log as a close event, with the system's own error number.
    EXPECT_NE(log.find("FD_CLOSE: " + std::to_string(ECONNREFUSED)), std::string::npos) << log;
}

// The one test that sits out the real idle limit.
TEST_F(MasterQueryTest, Q3SilentMasterEndsAfterIdleLimit)
{
    const Endpoint known = Nth(1);
    AddKnown(GAME_ET, known);
    GameTable[GAME_ET].ServerCount = 1;
    LoopbackMaster master({}, LoopbackMaster::Mode::Silent);
    PointAtMaster(GAME_ET, "127.0.0.1", master.Port());

    int32_t added = -1;
    auto start = std::chrono::steady_clock::now();
    // The variant without a limit argument, so the built-in MASTER_IDLE_LIMIT_MS applies.
    EXPECT_EQ(Q3_GetServers(GAME_ET, &added), MASTER_OK);
    auto waited = std::chrono::steady_clock::now() - start;
    // The 100 ms of slack allow for a wait that ends slightly early. There is no upper bound, so a
    // slow machine does not fail the test.
    EXPECT_GE(waited, std::chrono::milliseconds(MASTER_IDLE_LIMIT_MS - 100))
        << "ended before the idle limit, not after it";
    // Shows that the request did arrive, so the empty result comes from the silence and not from a
    // lost request.
    EXPECT_FALSE(master.Request().empty());
    EXPECT_EQ(added, 0);
    EXPECT_EQ(Stored(GAME_ET), std::vector<Endpoint>{known});
    EXPECT_EQ(GameTable[GAME_ET].ServerCount, 1);
}

TEST_F(MasterQueryTest, UnresolvableMasterChangesNothing)
{
    // The blank makes the resolver refuse the name itself, so no DNS query
    // leaves the machine.
    const Endpoint known = Nth(2);
    AddKnown(GAME_ET, known);
    AddKnown(GAME_Q4, known);
    PointAtMaster(GAME_ET, "no such master.invalid", 27950);
    PointAtMaster(GAME_Q4, "no such master.invalid", 27650);
    GameTable[GAME_ET].ServerCount = 5;
    GameTable[GAME_Q4].ServerCount = 5;

    int32_t added = -1;
    // Without a usable address the exchange fails before anything is sent, yet the output must
    // still be set to 0.
    EXPECT_EQ(Q3_GetServers(GAME_ET, &added), MASTER_NO_SOCKET);
    EXPECT_EQ(added, 0);
    added = -1;
    EXPECT_EQ(Q4_GetServers(GAME_Q4, kQ4WaitMs, &added), MASTER_NO_SOCKET);
    EXPECT_EQ(added, 0);
    // A game number outside the table gives the same result as a missing socket. The output
    // argument is left out here, which both functions allow.
    EXPECT_EQ(Q3_GetServers(MAX_GAMES), MASTER_NO_SOCKET);
    EXPECT_EQ(Q4_GetServers(-1, kQ4WaitMs), MASTER_NO_SOCKET);

    EXPECT_EQ(GameTable[GAME_ET].ServerCount, 5);
    EXPECT_EQ(GameTable[GAME_Q4].ServerCount, 5);
    EXPECT_EQ(Stored(GAME_ET), std::vector<Endpoint>{known});
    EXPECT_EQ(Stored(GAME_Q4), std::vector<Endpoint>{known});
    // The connect line belongs to an exchange that got as far as its socket, so neither family may
    // have logged one.
    EXPECT_EQ(LogText().find("FD_CONNECT"), std::string::npos);
}

// ---------------------------------------------------------------------------
// idTech 4 exchange with a loopback master

TEST_F(MasterQueryTest, Q4ExchangeOverLoopback)
{
    // Number 0 is also the first entry of the first reply, so of the five listed servers four are
    // new.
    const Endpoint known = Nth(0);
    AddKnown(GAME_Q4, known);
    GameTable[GAME_Q4].ServerCount = 0;

    const std::vector<std::string> replies = {
        Q4Reply(NthRange(0, 3)),
        Q4Reply(NthRange(3, 2), std::string("\x0A\x00", 2)),
    };
    LoopbackMaster master(replies);
    // The extra bit above the low 16 must be ignored by this exchange too.
    PointAtMaster(GAME_Q4, "127.0.0.1", 0x10000 | master.Port());

    int32_t added = -1;
    EXPECT_EQ(Q4_GetServers(GAME_Q4, kQ4WaitMs, &added), MASTER_OK);
    // Two FF bytes, ten letters and nine zeros make 21. The length is given because the zeros are
    // part of the request.
    EXPECT_EQ(master.Request(), std::string("\xFF\xFFgetServers\0\0\0\0\0\0\0\0\0", 21));
    EXPECT_EQ(added, 4);
    EXPECT_EQ(Stored(GAME_Q4), NthRange(0, 5));
    // Set to the size of the list, not raised by the number added: 0 + 4 would give 4.
    EXPECT_EQ(GameTable[GAME_Q4].ServerCount, 5);
    ASSERT_EQ(g_announced.size(), 4u);
    for (const Announced& a : g_announced) {
        EXPECT_EQ(a.game, GAME_Q4);
        EXPECT_EQ(a.record.dwPing, 0);
    }
}

TEST_F(MasterQueryTest, Q4SilentMasterStillSetsServerCount)
{
    AddKnown(GAME_Q4, Nth(0));
    AddKnown(GAME_Q4, Nth(1));
    GameTable[GAME_Q4].ServerCount = 0;
    LoopbackMaster master({}, LoopbackMaster::Mode::Silent);
    PointAtMaster(GAME_Q4, "127.0.0.1", master.Port());

    EXPECT_EQ(Q4_GetServers(GAME_Q4, kQ4WaitMs), MASTER_OK);
    EXPECT_EQ(master.Request().size(), Q4_MASTER_REQUEST_SIZE);
    // No reply came and nothing was added, yet the count goes from 0 to the two records already
    // held. The Quake III-family exchange leaves its count unchanged in this situation.
    EXPECT_EQ(GameTable[GAME_Q4].ServerCount, 2);
    EXPECT_EQ(ServerRecordCount(GAME_Q4), 2u);
}

// ---------------------------------------------------------------------------
// ET Quake Wars list file

struct EtqwCase {
    const char* name;
    std::string file;
    std::vector<std::pair<std::string, int32_t>> expected; // szAddress, nPort
};

TEST_F(MasterQueryTest, EtqwListFile)
{
    // The part up to the slash has 17 characters, so 63 letters fill the token to exactly the
    // limit. One more letter makes 81, and then the whole token is passed over, not cut to a
    // usable address.
    const std::string token80 = "192.0.2.44:27733/" + std::string(80 - 17, 'x');
    ASSERT_EQ(token80.size(), ETQW_MAX_TOKEN);
    const std::vector<EtqwCase> cases = {
        {"two tokens, the second with a slash and more",
         "203.0.113.7:27733 198.51.100.2:27733/more\n",
         {{"203.0.113.7", 27733}, {"198.51.100.2", 27733}}},
        {"any white space separates", "\t203.0.113.7:1\r\n\n  203.0.113.8:2   ",
         {{"203.0.113.7", 1}, {"203.0.113.8", 2}}},
        {"no port gives port 0", "203.0.113.7\n", {{"203.0.113.7", 0}}},
        {"a token of 80 characters is taken", token80 + "\n", {{"192.0.2.44", 27733}}},
        {"a longer token is skipped whole", token80 + "y 203.0.113.9:27733",
         {{"203.0.113.9", 27733}}},
        {"the same address twice is added once", "203.0.113.7:27733\n203.0.113.7:27733/x\n",
         {{"203.0.113.7", 27733}}},
        {"empty file", "", {}},
    };
    for (const EtqwCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearAllServerLists();
        WriteWholeFile(sandbox.UserDir() + "etqwservers.txt", c.file);
        // A value that no row expects, so a count left untouched by the load is noticed.
        GameTable[GAME_ETQW].ServerCount = 99;

        EXPECT_EQ(LoadEtqwServerList(), static_cast<int32_t>(c.expected.size()));
        EXPECT_EQ(GameTable[GAME_ETQW].ServerCount, static_cast<int32_t>(c.expected.size()));
        std::vector<std::pair<std::string, int32_t>> stored;
        // Goes through the records by index, since the text of the address is compared here and
        // Stored gives just the number.
        for (size_t i = 0; i < ServerRecordCount(GAME_ETQW); ++i) {
            SERVER_INFO s = StoredRecord(GAME_ETQW, static_cast<int32_t>(i));
            stored.emplace_back(s.szAddress, s.nPort);
            EXPECT_EQ(s.bFavorite, 0);
        }
        EXPECT_EQ(stored, c.expected);
    }
}

TEST_F(MasterQueryTest, EtqwOddListFilesAddNothingPromptly)
{
    const std::string path = sandbox.UserDir() + "etqwservers.txt";
    for (OddFile kind : kOddFiles) {
        SCOPED_TRACE(OddFileName(kind));
        ClearAllServerLists();
        // One known server makes the expected result 1, which tells a list that was kept from one
        // that was emptied.
        AddKnown(GAME_ETQW, Nth(0));
        ASSERT_TRUE(PlaceOddFile(path, kind));
        {
            // The inner block limits this guard to the load alone and ends it before the checks.
            BoundedStep bounded;
            // The return value is the size of the list after loading, not the number added, which
            // would be 0.
            EXPECT_EQ(LoadEtqwServerList(), 1);
        }
        EXPECT_EQ(Stored(GAME_ETQW), std::vector<Endpoint>{Nth(0)});
        // The log line must name both the path and what was wrong with it, so the text in the
        // loader and OddFileProblem have to stay in step.
        EXPECT_NE(ReadWholeFile(sandbox.UserDir() + "Log.htm")
                      .find("ET Quake Wars server list " + path + " " + OddFileProblem(kind)),
                  std::string::npos);
    }
}

TEST_F(MasterQueryTest, EtqwMissingListKeepsKnownServers)
{
    AddKnown(GAME_ETQW, Nth(0));
    GameTable[GAME_ETQW].ServerCount = 0;
    // Makes sure the sandbox really starts without the file; otherwise the test would check an
    // ordinary load.
    ASSERT_FALSE(FileExists(sandbox.UserDir() + "etqwservers.txt"));
    EXPECT_EQ(LoadEtqwServerList(), 1);
    // The count is brought in line with the list even when there is no file to read.
    EXPECT_EQ(GameTable[GAME_ETQW].ServerCount, 1);
    EXPECT_EQ(Stored(GAME_ETQW), std::vector<Endpoint>{Nth(0)});
}

} // namespace
