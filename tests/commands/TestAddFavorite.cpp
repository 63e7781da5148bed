// Typed addresses added to the current game's favourites.
#include "commands/AddFavorite.h"

#include "core/GameTable.h"
#include "core/Text.h"
#include "protocol/Records.h"
#include "support/Recorders.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

TEST(AddFavoriteTest, TypedAddressesBecomeFavouritesWithTheirStatus)
{
    Sandbox sandbox;
    // Must run before the game name and the default port are read from GameTable below.
    InitGameTable();
    RecordingEngineEvents ui;
    // The server lists are shared by the whole process, so they are emptied here and again at the
    // end to keep entries from leaking between tests.
    ClearAllServerLists();
    g_currentGame = GAME_Q3;
    const std::string name = GameTable[GAME_Q3].GameName;

    struct Case {
        const char* text;
        size_t maxLength;
        int32_t port;       // 0: refused
        const char* status;
    };
    const Case cases[] = {
        {"127.0.0.2:27961", ADD_SERVER_TEXT_MAX, 27961, "Added IP 127.0.0.2:27961 into "},
        {"127.0.0.3", ADD_SERVER_TEXT_MAX, GameTable[GAME_Q3].DefaultPort, "Added IP 127.0.0.3:"},
        {"127.0.0.4:27962/extra", SEARCH_TEXT_MAX, 27962, "Added IP 127.0.0.4:27962 into "},
        {"", ADD_SERVER_TEXT_MAX, 0, "Invalid IP address!"},
        {"127.0.0.6:279634567", 15, 27963, "Added IP 127.0.0.6:27963 into "}, // the rest is not read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const int32_t index = AddFavoriteAddress(c.text, c.maxLength);
        ASSERT_FALSE(ui.statuses.empty());
        // A match at position 0 means the status starts with the expected text. The rows stop
        // before the game name, which is checked once after the loop.
        EXPECT_EQ(ui.statuses.back().second.rfind(c.status, 0), 0u) << ui.statuses.back().second;
        if (c.port == 0) {
            EXPECT_EQ(index, -1);
            EXPECT_EQ(ui.statuses.back().first, 6);
            continue;
        }
        ASSERT_GE(index, 0);
        SERVER_INFO record;
        ASSERT_TRUE(CopyServerOut(GAME_Q3, index, record));
        EXPECT_EQ(record.bFavorite, 1);
        EXPECT_EQ(record.nPort, c.port);
    }
    EXPECT_NE(ui.statuses.front().second.find(" into " + name + " favorite serverlist."), std::string::npos);
    ClearAllServerLists();
}
