/*
 * Checks the per-game server record store from the outside: host text is resolved to an address,
 * address and port pick an existing record or append one, and a visible row then refers to that
 * record by index. Row lookups go the other way, from a row of the current game to a record index
 * to a copy of the record. Results are observed through returned indexes, copied records, the log
 * file and recorded engine events. The lists and g_currentGame are global, so the fixture resets
 * them around each of its tests. The last tests cover linked player and rule lists and access from
 * several threads.
 */
#include "protocol/Records.h"

#include "core/GameTable.h"
#include "core/Text.h"
#include "protocol/HostResolve.h"
#include "protocol/PlayerRuleLists.h"
#include "support/Recorders.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Image = uint8_t[SERVER_INFO_FILE_SIZE];

// The sandbox member is built before SetUp and destroyed after TearDown, so both clearing calls
// and whatever they log happen while it still exists.
class RecordsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearAllServerLists();
        g_currentGame = GAME_ET;
    }
    void TearDown() override
    {
        ClearAllServerLists();
        g_currentGame = GAME_ET;
    }

    // Reads the whole file on each call. Tests that want only the new text remember the earlier
    // size and cut the later text there, which relies on the log growing only at its end.
    std::string LogText() const { return ReadWholeFile(sandbox.UserDir() + "Log.htm"); }

    // The record is zeroed first because a failed copy leaves the target untouched. A missing
    // record thus gives a recorded failure and a zero record instead of indeterminate bytes, and
    // the test goes on.
    static SERVER_INFO Stored(int game, int32_t nIndex)
    {
        SERVER_INFO s;
        std::memset(&s, 0, sizeof(s));
        EXPECT_TRUE(CopyServerOut(game, nIndex, s)) << "record " << nIndex;
        return s;
    }

    // Returns a copy taken under the lock, so callers can inspect the rows without holding it.
    static std::vector<SERVER_REF> Visible(int game)
    {
        SERVER_COLLECTION& servers = GameServers(game);
        std::lock_guard<std::mutex> guard(servers.lock);
        return servers.vVisible;
    }

    // Compares through the file image, which leaves in-memory padding out.
    static void ExpectSameImage(const SERVER_INFO& actual, const SERVER_INFO& expected)
    {
        Image a, e;
        SerializeServerInfo(actual, a);
        SerializeServerInfo(expected, e);
        for (size_t i = 0; i < SERVER_INFO_FILE_SIZE; ++i)
            EXPECT_EQ(a[i], e[i]) << "byte " << i;
    }

    // Clearing with memset gives a known value to every byte, so a test sets only the fields it
    // cares about and can compare the rest as zero.
    static SERVER_INFO Zero()
    {
        SERVER_INFO s;
        std::memset(&s, 0, sizeof(s));
        return s;
    }

    Sandbox sandbox;
};

// Advances by one character after a match, so overlapping occurrences would count separately; the
// messages searched for here don't overlap themselves.
size_t CountOf(const std::string& haystack, const std::string& needle)
{
    size_t count = 0;
    for (size_t at = haystack.find(needle); at != std::string::npos;
         at = haystack.find(needle, at + 1))
        ++count;
    return count;
}

} // namespace

// ---------------------------------------------------------------- ResolveHost

TEST_F(RecordsTest, ResolveHostParsesNamesAndDottedText)
{
    struct Case {
        const char* host;
        uint32_t expected;
        const char* logged; // null: nothing logged
    };
    const Case cases[] = {
        {"192.0.2.10", 0xC000020A, nullptr},
        {"10.0.0.1", 0x0A000001, nullptr},
        {"localhost", 0x7F000001, nullptr},
        {"nosuchhost.invalid", 0, "getaddrinfo() failed.\n"},
        // inet_addr cannot tell the broadcast address from its failure value.
        {"255.255.255.255", 0, "getaddrinfo() failed at 11278.\n"},
        {"1.2.3.999", 0, "getaddrinfo() failed at 11278.\n"},
        // Only a leading letter means a name.
        {"3dfx.invalid", 0, "getaddrinfo() failed at 11278.\n"},
        {"", 0, "getaddrinfo() failed at 11278.\n"},
    };
    for (const Case& c : cases) {
        // Each case looks only at the text it added itself, so an error logged by an earlier case
        // can't satisfy a later one.
        std::string before = LogText();
        EXPECT_EQ(ResolveHost(c.host, "27960"), c.expected) << c.host;
        std::string added = LogText().substr(before.size());
        if (c.logged) {
            EXPECT_NE(added.find(c.logged), std::string::npos) << c.host << ": " << added;
            EXPECT_NE(added.find("#99dd00"), std::string::npos) << c.host << " not at level 10";
        } else {
            EXPECT_EQ(added, "") << c.host;
        }
    }
}

// ------------------------------------------------------------------ AddServer

TEST_F(RecordsTest, SameAddressTwiceIsOneRecordAndOnlyFavoriteChanges)
{
    ASSERT_EQ(AddServer(GAME_ET, "1.2.3.4", 27960, false), 0);

    // Gives the record values that differ from a new record's defaults. If the second add rebuilt
    // the record instead of finding it, the name, ping and bNew would fall back and the image
    // comparison would fail.
    SERVER_INFO answered = Stored(GAME_ET, 0);
    CopyText(answered.szServerName, "^2Answered");
    answered.dwPing = 42;
    answered.bNew = 0;
    // The nIndex carried in the copy selects the record to overwrite, so a copy must keep the
    // index it was read with.
    ASSERT_TRUE(WriteServerBack(GAME_ET, answered));

    EXPECT_EQ(AddServer(GAME_ET, "1.2.3.4", 27960, true), 0);
    EXPECT_EQ(ServerRecordCount(GAME_ET), 1u);
    SERVER_INFO expected = answered;
    expected.bFavorite = 1;
    ExpectSameImage(Stored(GAME_ET, 0), expected);

    // Not asking for a favourite never takes it away.
    EXPECT_EQ(AddServer(GAME_ET, "1.2.3.4", 27960, false), 0);
    EXPECT_EQ(Stored(GAME_ET, 0).bFavorite, 1);
    EXPECT_EQ(Visible(GAME_ET).size(), 1u); // known servers get no second row
}

TEST_F(RecordsTest, EachNewRecordReportsTheGamesCount)
{
    // The recorder has to exist before the first add, since it is what collects the counts. The
    // repeated add in the middle must report nothing, leaving just the totals 1 and 2.
    RecordingEngineEvents ui;
    AddServer(GAME_Q3, "1.2.3.4", 27960, true);
    AddServer(GAME_Q3, "1.2.3.4", 27960, true); // known: no change
    AddServer(GAME_Q3, "1.2.3.4", 27961, false);
    EXPECT_EQ(ui.serverCounts, (std::vector<std::pair<int, int>>{{GAME_Q3, 1}, {GAME_Q3, 2}}));
}

TEST_F(RecordsTest, SameAddressOnTwoPortsIsTwoRecords)
{
    EXPECT_EQ(AddServer(GAME_Q3, "1.2.3.4", 27960, false), 0);
    EXPECT_EQ(AddServer(GAME_Q3, "1.2.3.4", 27961, false), 1);
    EXPECT_EQ(AddServer(GAME_Q3, "1.2.3.4", 27961, false), 1);
    EXPECT_EQ(ServerRecordCount(GAME_Q3), 2u);
    // Games do not share records.
    EXPECT_EQ(AddServer(GAME_Q4, "1.2.3.4", 27960, false), 0);
}

TEST_F(RecordsTest, NewRecordHasOnlyItsDefaultsSet)
{
    // The full image is compared, so a field that gains a default other than zero must be added to
    // the expected record here. The address is numeric, which keeps name lookup out of the result.
    ASSERT_EQ(AddServer(GAME_Q4, "192.0.2.10", 28004, true), 0);
    SERVER_INFO expected = Zero();
    expected.nIndex = 0;
    CopyText(expected.szAddress, "192.0.2.10");
    expected.dwIP = 0xC000020A;
    expected.nPort = 28004;
    expected.dwPing = 9999;
    expected.cCountryIndex = 7;
    expected.bNew = 1;
    expected.bFavorite = 1;
    expected.cGameIndex = GAME_Q4;
    ExpectSameImage(Stored(GAME_Q4, 0), expected);
    // Checked on its own because the image comparison is not relied on to show an in-memory
    // pointer.
    EXPECT_EQ(Stored(GAME_Q4, 0).pPlayers, nullptr);
}

TEST_F(RecordsTest, LongHostTextIsCutToTheAddressField)
{
    std::string host(120, 'a');
    ASSERT_EQ(AddServer(GAME_ET, host.c_str(), 27960, false), 0);
    EXPECT_EQ(std::string(Stored(GAME_ET, 0).szAddress), host.substr(0, 79));
}

// A name that can't be resolved is still stored, with address 0. Both names therefore have the key
// address 0, port 27960 and share record 1, while port 27961 makes a different key and gets record
// 2. The shared record keeps the first name but still takes the second caller's favourite mark.
TEST_F(RecordsTest, UnresolvableNamesWithOnePortCountAsOneServer)
{
    ASSERT_EQ(AddServer(GAME_ET, "1.2.3.4", 27960, false), 0);
    EXPECT_EQ(AddServer(GAME_ET, "first.invalid", 27960, false), 1);
    SERVER_INFO first = Stored(GAME_ET, 1);
    EXPECT_EQ(first.dwIP, 0u);
    EXPECT_STREQ(first.szAddress, "first.invalid");
    EXPECT_NE(LogText().find("getaddrinfo() failed.\n"), std::string::npos);

    EXPECT_EQ(AddServer(GAME_ET, "second.invalid", 27960, true), 1);
    EXPECT_EQ(AddServer(GAME_ET, "second.invalid", 27961, false), 2);
    EXPECT_EQ(ServerRecordCount(GAME_ET), 3u);
    EXPECT_STREQ(Stored(GAME_ET, 1).szAddress, "first.invalid");
    EXPECT_EQ(Stored(GAME_ET, 1).bFavorite, 1);
}

TEST_F(RecordsTest, EmptyHostOrUnknownGameIsRefused)
{
    EXPECT_EQ(AddServer(GAME_ET, "", 27960, false), -1);
    EXPECT_EQ(AddServer(GAME_ET, nullptr, 27960, false), -1);
    EXPECT_EQ(AddServer(9, "1.2.3.4", 27960, false), -1);
    EXPECT_EQ(AddServer(-1, "1.2.3.4", 27960, false), -1);
    // Refused calls must leave nothing behind, so the count is checked as well as the -1 results.
    EXPECT_EQ(ServerRecordCount(GAME_ET), 0u);
}

// ----------------------------------------------------- FindServer and merges

TEST_F(RecordsTest, FindServerMatchesAddressAndPortOnly)
{
    AddServer(GAME_COD, "192.0.2.1", 28960, false);
    AddServer(GAME_COD, "192.0.2.2", 28960, false);
    SERVER_INFO probe = Zero();
    probe.dwIP = 0xC0000202;
    probe.nPort = 28960;
    CopyText(probe.szAddress, "something else");
    probe.cGameIndex = GAME_COD4;
    EXPECT_EQ(FindServer(GAME_COD, probe), 1);
    probe.nPort = 28961;
    EXPECT_EQ(FindServer(GAME_COD, probe), -1);
    EXPECT_EQ(FindServer(GAME_COD2, probe), -1);
    EXPECT_EQ(FindServer(42, probe), -1);
}

TEST_F(RecordsTest, MergeAppendsOnlyNewServersAndAddsNoRow)
{
    RecordingEngineEvents ui;
    SERVER_INFO record = Zero();
    record.dwIP = 0x0A000001;
    record.nPort = 27960;
    record.cGameIndex = GAME_RTCW;
    bool added = false;
    EXPECT_EQ(MergeServerRecord(GAME_RTCW, record, added), 0);
    EXPECT_TRUE(added);
    // A wrong index on the way in must not matter. The merge finds record 0 by address and port
    // and writes that index back into the caller's record, replacing 77.
    record.nIndex = 77;
    EXPECT_EQ(MergeServerRecord(GAME_RTCW, record, added), 0);
    EXPECT_FALSE(added);
    EXPECT_EQ(record.nIndex, 0);
    EXPECT_EQ(ServerRecordCount(GAME_RTCW), 1u);
    // Unlike AddServer, a merge leaves the visible list to its caller, so no row event may appear.
    EXPECT_TRUE(ui.added.empty());
}

// Growing ahead of a master merge moves the records to new storage: each must
// arrive whole, in place, still found by address, and the merges that follow
// must fit without another move.
TEST_F(RecordsTest, ReservedRoomKeepsRecordsAndTakesTheMergesWithoutMoving)
{
    std::vector<SERVER_INFO> before;
    // The middle server is a favourite and each address differs, so records that were swapped or
    // partly copied during the move would show up in the comparison.
    for (int32_t i = 0; i < 3; ++i)
        ASSERT_EQ(AddServer(GAME_RTCW, ("10.0.0." + std::to_string(i + 1)).c_str(), 27960, i == 1), i);
    for (int32_t i = 0; i < 3; ++i)
        before.push_back(Stored(GAME_RTCW, i));

    ReserveServerRecords(GAME_RTCW, 500);

    ASSERT_EQ(ServerRecordCount(GAME_RTCW), 3u);
    for (int32_t i = 0; i < 3; ++i) {
        ExpectSameImage(Stored(GAME_RTCW, i), before[static_cast<size_t>(i)]);
        EXPECT_EQ(FindServer(GAME_RTCW, before[static_cast<size_t>(i)]), i);
    }
    SERVER_COLLECTION& servers = GameServers(GAME_RTCW);
    // The data pointer identifies the vector's storage: if it is the same after the merges, no
    // reallocation took place. The inner scope releases the lock before the merge calls, as a
    // std::mutex can't be taken again by the thread that holds it.
    const SERVER_INFO* storage = nullptr;
    {
        std::lock_guard<std::mutex> guard(servers.lock);
        storage = servers.vServers.data();
    }
    for (uint32_t i = 0; i < 500; ++i) {
        SERVER_INFO record = Zero();
        record.dwIP = 0x0B000000 + i;
        record.nPort = 27960;
        bool added = false;
        ASSERT_EQ(MergeServerRecord(GAME_RTCW, record, added), static_cast<int32_t>(3 + i));
        EXPECT_TRUE(added);
    }
    std::lock_guard<std::mutex> guard(servers.lock);
    EXPECT_EQ(servers.vServers.data(), storage);
}

// The endpoint index must follow the records whichever way they change.
TEST_F(RecordsTest, IndexFollowsDirectAppendsWriteBacksAndKeepsFirstMatch)
{
    // The store now goes through these states: a alone; a, b, a; then moved, b, a; and at last
    // moved alone. The lookups after each step show whether the index still agrees with the
    // vector.
    SERVER_COLLECTION& servers = GameServers(GAME_WARSOW);
    SERVER_INFO a = Zero();
    a.dwIP = 0x01010101;
    a.nPort = 44400;
    SERVER_INFO b = a;
    b.dwIP = 0x02020202;
    {
        std::lock_guard<std::mutex> guard(servers.lock);
        // The calls with Locked in their names run with the collection's lock already held by the
        // caller, which is why one guard spans the direct vector changes and the lookups.
        servers.AppendLocked(a);
        EXPECT_EQ(servers.FindLocked(a), 0);
        // A loader appending behind the index's back, a duplicate among them.
        servers.vServers.push_back(b);
        servers.vServers.back().nIndex = 1;
        servers.vServers.push_back(a);
        servers.vServers.back().nIndex = 2;
        EXPECT_EQ(servers.FindLocked(b), 1);
        EXPECT_EQ(servers.FindLocked(a), 0);
    }

    // Record 0 moves to another address: the duplicate at 2 is now the first a.
    // The new address is asked first: a lookup of the old one would find a
    // stale entry and rebuild the index by itself, hiding a missing re-index.
    SERVER_INFO moved = Stored(GAME_WARSOW, 0);
    moved.dwIP = 0x03030303;
    ASSERT_TRUE(WriteServerBack(GAME_WARSOW, moved));
    EXPECT_EQ(FindServer(GAME_WARSOW, moved), 0);
    EXPECT_EQ(FindServer(GAME_WARSOW, a), 2);

    {
        // Removes the duplicate a and then b straight from the vector. Index entries for positions
        // 2 and 1 now point past its end and must give -1 rather than a match, while record 0
        // stays reachable.
        std::lock_guard<std::mutex> guard(servers.lock);
        servers.vServers.pop_back();
        servers.vServers.pop_back();
    }
    EXPECT_EQ(FindServer(GAME_WARSOW, a), -1);
    EXPECT_EQ(FindServer(GAME_WARSOW, b), -1);
    EXPECT_EQ(FindServer(GAME_WARSOW, moved), 0);
}

TEST_F(RecordsTest, CopyOutAndWriteBackCheckTheIndex)
{
    // With one record, index 0 is the only valid one, so 1 and -1 test both sides of the range.
    // MAX_GAMES does the same for the game argument, being one past the last game.
    AddServer(GAME_ET, "1.2.3.4", 27960, false);
    SERVER_INFO s = Zero();
    EXPECT_FALSE(CopyServerOut(GAME_ET, 1, s));
    EXPECT_FALSE(CopyServerOut(GAME_ET, -1, s));
    EXPECT_FALSE(CopyServerOut(MAX_GAMES, 0, s));
    EXPECT_EQ(s.nPort, 0); // untouched on failure
    s.nIndex = 1;
    EXPECT_FALSE(WriteServerBack(GAME_ET, s));
    s.nIndex = SERVER_INDEX_NONE;
    EXPECT_FALSE(WriteServerBack(GAME_ET, s));
    EXPECT_EQ(ServerRecordCount(GAME_ET), 1u);
}

// --------------------------------------------------------------- list rows

TEST_F(RecordsTest, AddServerRowAppendsVisibleRefAndReportsIt)
{
    RecordingEngineEvents ui;
    // No records with indexes 5 and 6 exist. A row is only a reference made from nIndex and
    // cGameIndex, so adding one doesn't depend on the record being stored.
    SERVER_INFO pb = Zero();
    pb.nIndex = 5;
    pb.cGameIndex = GAME_RTCW;
    pb.bPunkBuster = 1;
    SERVER_INFO plain = pb;
    plain.nIndex = 6;
    plain.bPunkBuster = 0;

    AddServerRow(GAME_RTCW, pb);
    AddServerRow(GAME_RTCW, plain);
    EXPECT_EQ(ui.added, (std::vector<RecordingEngineEvents::Server>{{GAME_RTCW, 5}, {GAME_RTCW, 6}}));

    std::vector<SERVER_REF> visible = Visible(GAME_RTCW);
    ASSERT_EQ(visible.size(), 2u);
    EXPECT_EQ(visible[0].nIndex, 5);
    EXPECT_EQ(visible[0].cGameIndex, GAME_RTCW);
    EXPECT_EQ(visible[1].nIndex, 6);

    // A new server gets its row at once.
    ASSERT_EQ(AddServer(GAME_RTCW, "1.2.3.4", 27960, false), 0);
    ASSERT_EQ(ui.added.size(), 3u);
    // The third row refers to record 0, because a row's place in the list and its record's index
    // are independent.
    EXPECT_EQ(ui.added[2].nIndex, 0);
}

TEST_F(RecordsTest, RowLookupsUseTheCurrentGame)
{
    AddServer(GAME_COD2, "192.0.2.1", 28960, false);
    AddServer(GAME_COD2, "192.0.2.2", 28960, false);
    // The lookups take a row number but no game, so the global decides which list is read. Row 1
    // exists for GAME_COD2, while the same kind of lookup for GAME_ET finds an empty list and logs
    // an error.
    g_currentGame = GAME_COD2;
    EXPECT_EQ(GetServerInfoByListIndex(1), 1);
    SERVER_INFO row1 = Get_ServerInfoByIndex(1);
    EXPECT_STREQ(row1.szAddress, "192.0.2.2");
    EXPECT_EQ(row1.nIndex, 1);
    EXPECT_EQ(LogText().find("out of vector scope"), std::string::npos);

    g_currentGame = GAME_ET;
    EXPECT_EQ(GetServerInfoByListIndex(0), -1);
    EXPECT_EQ(CountOf(LogText(), "Error at GetServerInfoByListIndex out of vector scope!"), 1u);
}

TEST_F(RecordsTest, OutOfRangeRowLogsBothErrorsAndGivesZeroRecord)
{
    AddServer(GAME_ET, "1.2.3.4", 27960, false);
    // One server gives one row, so -1 and 1 lie just outside the range on either side. The failed
    // row lookup logs first, and the record lookup that depends on it then logs its own error.
    for (int32_t row : {-1, 1}) {
        std::string before = LogText();
        SERVER_INFO s = Get_ServerInfoByIndex(row);
        ExpectSameImage(s, Zero());
        std::string added = LogText().substr(before.size());
        size_t list = added.find("Error at GetServerInfoByListIndex out of vector scope!");
        size_t record =
            added.find("<<<<<<< Error at Get_ServerInfoByIndex out of vector scope! >>>>>>>>");
        ASSERT_NE(list, std::string::npos) << "row " << row;
        ASSERT_NE(record, std::string::npos) << "row " << row;
        EXPECT_LT(list, record);
        EXPECT_EQ(CountOf(added, "#FF0000"), 2u) << "both at level 40";
    }
}

TEST_F(RecordsTest, RowPointingPastTheRecordsLogsOnlyTheRecordError)
{
    SERVER_INFO stale = Zero();
    stale.nIndex = 3; // a row left over from records since cleared
    // Row 0 is valid, so the row lookup succeeds and yields 3. The record list is empty, so only
    // the second range check fails; the caller still gets a zero record.
    AddServerRow(GAME_ET, stale);
    SERVER_INFO s = Get_ServerInfoByIndex(0);
    ExpectSameImage(s, Zero());
    std::string log = LogText();
    EXPECT_EQ(log.find("GetServerInfoByListIndex"), std::string::npos);
    EXPECT_EQ(CountOf(log, "Error at Get_ServerInfoByIndex out of vector scope!"), 1u);
}

// ---------------------------------------------------------------- clearing

TEST_F(RecordsTest, ClearAllServerListsEmptiesEveryGame)
{
    for (int game = 0; game < MAX_GAMES; ++game) {
        AddServer(game, "1.2.3.4", 27960, false);
        AddServer(game, "1.2.3.5", 27960, false);
        // Fills the count and the scan queue by hand so that the checks after clearing can't pass
        // merely because these were empty from the start.
        GameTable[game].ServerCount = 2;
        SERVER_COLLECTION& servers = GameServers(game);
        std::lock_guard<std::mutex> guard(servers.lock);
        servers.vScanQueue.push_back({0, static_cast<int8_t>(game)});
    }
    sandbox.SetEnv("VALTORIN_DEBUG", "1");
    char savedName[sizeof(GameTable[GAME_COD4].GameName)];
    // The table is global and outlives the test, so its name is saved as raw bytes and put back
    // right after the clearing call, before the checks run.
    std::memcpy(savedName, GameTable[GAME_COD4].GameName, sizeof(savedName));
    CopyText(GameTable[GAME_COD4].GameName, "Call of Duty 4");
    testing::internal::CaptureStderr();
    ClearAllServerLists();
    std::string debugText = testing::internal::GetCapturedStderr();
    std::memcpy(GameTable[GAME_COD4].GameName, savedName, sizeof(savedName));
    EXPECT_EQ(CountOf(debugText, " - CLEAN UP SERVERLIST\n"), 9u);
    EXPECT_NE(debugText.find("Call of Duty 4 - CLEAN UP SERVERLIST\n"), std::string::npos);

    for (int game = 0; game < MAX_GAMES; ++game) {
        EXPECT_EQ(GameTable[game].ServerCount, 0) << game;
        EXPECT_EQ(ServerRecordCount(game), 0u) << game;
        SERVER_COLLECTION& servers = GameServers(game);
        std::lock_guard<std::mutex> guard(servers.lock);
        EXPECT_TRUE(servers.vVisible.empty()) << game;
        EXPECT_TRUE(servers.vScanQueue.empty()) << game;
    }
    ExpectSameImage(Get_ServerInfoByIndex(0), Zero());

    // Nothing of the old records is found again.
    EXPECT_EQ(AddServer(GAME_ET, "1.2.3.5", 27960, false), 0);
    EXPECT_EQ(AddServer(GAME_ET, "1.2.3.4", 27960, false), 1);
}

// ----------------------------------------------------- player and rule lists

TEST(RuleList, FindRuleIsCaseBlindAndTakesTheFirstMatch)
{
    SERVER_RULES* rules = NewRuleNode("sv_hostname", "first");
    ASSERT_NE(rules, nullptr);
    rules->pNext = NewRuleNode("SV_HOSTNAME", "second");
    rules->pNext->pNext = NewRuleNode("g_needpass", "1");
    // A node without a key sits at the end, so the searches that find nothing have to pass over it
    // without comparing a null string.
    rules->pNext->pNext->pNext = NewRuleNode(nullptr, "no key");

    EXPECT_STREQ(FindRule("Sv_HostName", rules), "first");
    EXPECT_STREQ(FindRule("G_NEEDPASS", rules), "1");
    // A key that is only the beginning of a stored one must not match; the whole key counts.
    EXPECT_EQ(FindRule("g_needpas", rules), nullptr);
    EXPECT_EQ(FindRule("missing", rules), nullptr);
    EXPECT_EQ(FindRule(nullptr, rules), nullptr);
    EXPECT_EQ(FindRule("sv_hostname", nullptr), nullptr);

    // Freeing takes the caller's pointer and sets it to null, which is why the second call below
    // receives an empty list instead of freed memory.
    FreeRuleList(rules);
    EXPECT_EQ(rules, nullptr);
    FreeRuleList(rules); // an empty list is fine
}

TEST(PlayerList, CopyPlayerAppendsDeepCopies)
{
    PLAYER_INFO* original = NewPlayerNode(3, 50, 120, "^1Ace", nullptr);
    ASSERT_NE(original, nullptr);
    original->pNext = NewPlayerNode(4, 60, 7, "Bob", "Axis");

    PLAYER_INFO* copies = nullptr;
    // Each copy goes to the tail, so the order 3, 4 is kept. The head starts as null and is set by
    // the first call. A null source, tried next, returns null and must not lengthen the list.
    for (PLAYER_INFO* p = original; p; p = p->pNext)
        ASSERT_NE(CopyPlayer(copies, p), nullptr);
    EXPECT_EQ(CopyPlayer(copies, nullptr), nullptr);

    ASSERT_NE(copies, nullptr);
    ASSERT_NE(copies->pNext, nullptr);
    EXPECT_EQ(copies->pNext->pNext, nullptr);
    EXPECT_EQ(copies->cClientNum, 3);
    EXPECT_EQ(copies->nPing, 50);
    EXPECT_EQ(copies->nScore, 120);
    // A missing team stays null in the copy rather than becoming an empty string.
    EXPECT_EQ(copies->szTeam, nullptr);
    // Different pointers show that the text itself was duplicated, so each list owns its strings
    // and can be freed on its own.
    EXPECT_NE(copies->szName, original->szName);
    EXPECT_NE(copies->pNext->szTeam, original->pNext->szTeam);

    // The copies outlive the reply's list (ASan reports any shared text).
    FreePlayerList(original);
    EXPECT_EQ(original, nullptr);
    EXPECT_STREQ(copies->szName, "^1Ace");
    EXPECT_STREQ(copies->pNext->szName, "Bob");
    EXPECT_STREQ(copies->pNext->szTeam, "Axis");
    FreePlayerList(copies);
    EXPECT_EQ(copies, nullptr);
}

// ------------------------------------------------------------- concurrency

TEST_F(RecordsTest, ConcurrentAddsNeverDuplicateAndRowsFollowVisibleOrder)
{
    RecordingEngineEvents ui;
    constexpr int kThreads = 8;
    constexpr int kShared = 1000;
    constexpr int kOwn = 50;

    // The start value -2 can't be confused with an index or with the refusal result -1. Each
    // thread writes only to its own inner vector, and the main thread reads them after joining, so
    // the results need no lock.
    std::vector<std::vector<int32_t>> sharedIndex(kThreads, std::vector<int32_t>(kShared, -2));
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &sharedIndex, &ready] {
            // Half the threads walk the addresses in the same order, so they
            // collide on nearly every one; the rest in an order of their own.
            std::vector<int> order(kShared);
            for (int i = 0; i < kShared; ++i)
                order[i] = i;
            // Odd-numbered threads shuffle with their own number as the seed, so each has a
            // different order that is repeated from run to run.
            if (t % 2)
                std::shuffle(order.begin(), order.end(), std::mt19937(static_cast<unsigned>(t)));
            // A start gate: each thread announces itself and waits until all eight have arrived,
            // so that early threads don't finish much of the work before the others begin.
            ready.fetch_add(1);
            while (ready.load() < kThreads)
                std::this_thread::yield();
            for (int n = 0; n < kShared; ++n) {
                int i = order[n];
                std::string host = "10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256);
                sharedIndex[t][i] = AddServer(GAME_ET, host.c_str(), 27960, t == 0);
                if (n < kOwn) {
                    // Addresses under 10.1 with the thread number in the third octet belong to one
                    // thread alone. They mix certain appends in with the contested ones, moving
                    // the record list while other threads search it.
                    std::string own = "10.1." + std::to_string(t) + "." + std::to_string(n);
                    AddServer(GAME_ET, own.c_str(), 27960, false);
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    // The 1000 shared addresses count once and the 8 times 50 private ones are added, so 1400
    // records are expected. Any lost or doubled add changes the total.
    ASSERT_EQ(ServerRecordCount(GAME_ET), static_cast<size_t>(kShared + kThreads * kOwn));
    std::set<std::pair<uint32_t, int32_t>> endpoints;
    for (size_t i = 0; i < ServerRecordCount(GAME_ET); ++i) {
        SERVER_INFO s = Stored(GAME_ET, static_cast<int32_t>(i));
        EXPECT_EQ(s.nIndex, static_cast<int32_t>(i));
        // Inserting reports false when the address and port pair is already in the set, which
        // exposes a duplicate even if another record was lost and the total still fits.
        EXPECT_TRUE(endpoints.insert({s.dwIP, s.nPort}).second) << "duplicate " << s.szAddress;
    }
    for (int i = 0; i < kShared; ++i) {
        // Every thread must have been given the same index for an address, whether its call
        // created the record or found it.
        for (int t = 1; t < kThreads; ++t)
            ASSERT_EQ(sharedIndex[t][i], sharedIndex[0][i]) << "address " << i;
        SERVER_INFO s = Stored(GAME_ET, sharedIndex[0][i]);
        EXPECT_EQ(s.dwIP, 0x0A000000u + static_cast<uint32_t>(i)) << i;
        EXPECT_EQ(s.bFavorite, 1) << i; // thread 0's favourite mark always lands
    }

    // One row per record, and the view got its rows in vVisible's order.
    std::vector<SERVER_REF> visible = Visible(GAME_ET);
    ASSERT_EQ(visible.size(), ServerRecordCount(GAME_ET));
    ASSERT_EQ(ui.added.size(), visible.size());
    for (size_t r = 0; r < visible.size(); ++r)
        ASSERT_EQ(ui.added[r].nIndex, visible[r].nIndex) << "row " << r;
}

TEST_F(RecordsTest, CopiesNeverSeeAHalfWrittenRecord)
{
    ASSERT_EQ(AddServer(GAME_ET, "1.2.3.4", 27960, false), 0);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        SERVER_INFO s = Stored(GAME_ET, 0);
        for (int round = 0; round < 20000; ++round) {
            // Neighbouring rounds use different letters and different numbers: round 27 writes 'b'
            // and 27, round 28 writes 'c' and 28. A copy mixing two neighbouring rounds therefore
            // disagrees with itself. The last byte of the name is left alone as the terminator.
            char fill = static_cast<char>('a' + round % 26);
            std::memset(s.szServerName, fill, sizeof(s.szServerName) - 1);
            s.nPlayers = round;
            s.nMaxPlayers = round;
            WriteServerBack(GAME_ET, s);
        }
        stop = true;
    });
    // Mismatches are counted and checked once after the join, so a broken lock gives one failure
    // with a total instead of a flood of messages.
    size_t torn = 0;
    SERVER_INFO s = Zero();
    // The record as first added also passes the test, having an empty name and both player counts
    // at 0, so it doesn't matter whether the first copy comes before the first write.
    while (!stop) {
        CopyServerOut(GAME_ET, 0, s);
        bool sameFill = std::all_of(s.szServerName, s.szServerName + 99,
                                    [&](char c) { return c == s.szServerName[0]; });
        if (!sameFill || s.nPlayers != s.nMaxPlayers)
            ++torn;
    }
    writer.join();
    EXPECT_EQ(torn, 0u);
}
