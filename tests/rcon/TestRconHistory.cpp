// The command history: where Return and "Send" store, and how far Up and
// Down may browse.
#include "rcon/RconHistory.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Twenty entries form a ring. Storing cmd20 brings the write position back to 0, so cmd21 replaces
// cmd1 there and the position moves to 1, where cmd2 is now the oldest. The browse position
// follows the write position.
TEST(RconHistory, TheTwentyFirstEnteredCommandOverwritesTheFirst)
{
    RconHistory history;
    for (int i = 1; i <= 21; ++i)
        history.StoreEntered("cmd" + std::to_string(i));
    EXPECT_EQ(history.Entry(0), "cmd21");
    EXPECT_EQ(history.Entry(1), "cmd2");
    EXPECT_EQ(history.Entry(19), "cmd20");
    EXPECT_EQ(history.WritePosition(), 1);
    EXPECT_EQ(history.BrowsePosition(), 1);
}

// An empty text leaves the write position at 0, so the next command still lands in entry 0. A text
// that is too long is shortened, not refused.
TEST(RconHistory, EmptyReturnStoresNothingAndLongTextsAreCut)
{
    RconHistory history;
    history.StoreEntered("");
    EXPECT_EQ(history.WritePosition(), 0);
    history.StoreEntered(std::string(126, 'x'));
    EXPECT_EQ(history.Entry(0), std::string(RconHistory::kEntryChars, 'x'));
}

// Older moves first and then reads: from 2 to 1, to 0, then it stays. Newer goes back the same way
// and stops at 2.
TEST(RconHistory, UpStopsAtTheFirstEntryAndDownAtTheWritePosition)
{
    RconHistory history;
    history.StoreEntered("status");
    history.StoreEntered("map oasis");
    EXPECT_EQ(history.BrowsePosition(), 2);
    EXPECT_EQ(history.Older(), "map oasis");
    EXPECT_EQ(history.Older(), "status");
    EXPECT_EQ(history.Older(), "status");
    EXPECT_EQ(history.BrowsePosition(), 0);
    EXPECT_EQ(history.Newer(), "map oasis");
    EXPECT_EQ(history.Newer(), ""); // the write position holds nothing yet
    EXPECT_EQ(history.Newer(), "");
    EXPECT_EQ(history.BrowsePosition(), 2);
}

// Send writes where browsing stands, so after StartBrowsing it replaces "first". Ten sends fill
// entries 0 to 9 and lead back to 0.
TEST(RconHistory, SendStoresAtTheBrowsePositionEvenEmptyAndWrapsAfterTen)
{
    RconHistory history;
    history.StoreEntered("first");
    history.StartBrowsing(); // a console opens again: browsing from 0, entries kept
    EXPECT_EQ(history.Entry(0), "first");
    history.StoreSent("");
    EXPECT_EQ(history.Entry(0), "");
    EXPECT_EQ(history.BrowsePosition(), 1);
    for (int i = 1; i <= 9; ++i)
        history.StoreSent("s" + std::to_string(i));
    EXPECT_EQ(history.Entry(9), "s9");
    EXPECT_EQ(history.BrowsePosition(), 0);
    EXPECT_EQ(history.WritePosition(), 1); // Send leaves the write position alone
}

// The wrap after ten applies only when leaving entry 9; from 19 the end of the ring brings the
// position to 0.
TEST(RconHistory, SendPastEntryNineStillWrapsAtTwenty)
{
    RconHistory history;
    for (int i = 0; i < 19; ++i)
        history.StoreEntered("c");
    EXPECT_EQ(history.BrowsePosition(), 19);
    history.StoreSent("last");
    EXPECT_EQ(history.Entry(19), "last");
    EXPECT_EQ(history.BrowsePosition(), 0);
}

} // namespace
