/*
 * Feeds engine events to a batcher and checks what Take() hands over: the batch gathered so far,
 * leaving an empty one behind. The order of calls before a Take() decides its content, because a
 * later event can merge with an earlier one, replace it or cancel it. One test adds from eight
 * threads while another thread takes, so both sides share the batcher without a lock of their own.
 */
#include "ui/EngineBatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using Changed = std::vector<std::pair<int, int32_t>>;

TEST(EngineBatcher, ChangesComeOnceEachInTheirOrderAndTheBatchStartsAfresh)
{
    EngineBatcher batcher;
    EXPECT_TRUE(batcher.Take().Empty());
    batcher.ServerChanged(2, 7);
    batcher.ServerChanged(2, 3);
    batcher.ServerChanged(2, 7);
    batcher.ServerChanged(4, 7); // the same index of another game is another record
    batcher.RowsAppended();
    batcher.Progress(1, 10);
    batcher.Progress(4, 10);

    ENGINE_BATCH batch = batcher.Take();
    // The second report of {2, 7} adds nothing and the first keeps its place, so four calls leave
    // three entries.
    EXPECT_EQ(batch.changed, (Changed{{2, 7}, {2, 3}, {4, 7}}));
    EXPECT_TRUE(batch.rowsAppended);
    EXPECT_FALSE(batch.listReplaced);
    ASSERT_TRUE(batch.progress);
    // Progress is a state and not a list: (4, 10) replaces (1, 10).
    EXPECT_EQ(*batch.progress, std::make_pair(4, 10));

    EXPECT_TRUE(batcher.Take().Empty());
    batcher.ServerChanged(2, 7); // listed again in the next batch
    EXPECT_EQ(batcher.Take().changed, (Changed{{2, 7}}));
}

TEST(EngineBatcher, BeyondItsLimitEveryRowIsReadAgain)
{
    // With a limit of 3, five different changes are too many to list, so the batch drops its list
    // and sets allChanged instead.
    EngineBatcher batcher(3);
    for (int32_t nIndex = 0; nIndex < 5; ++nIndex)
        batcher.ServerChanged(0, nIndex);
    const ENGINE_BATCH batch = batcher.Take();
    EXPECT_TRUE(batch.allChanged);
    EXPECT_TRUE(batch.changed.empty());
    EXPECT_FALSE(batcher.Take().allChanged);
}

TEST(EngineBatcher, AReplacedListOutdatesWhatCameBeforeIt)
{
    EngineBatcher batcher(3);
    // These five pass the limit of 3 and would set allChanged. The replacement cancels that along
    // with the appended rows, leaving room to list {0, 9} by itself.
    for (int32_t nIndex = 0; nIndex < 5; ++nIndex)
        batcher.ServerChanged(0, nIndex);
    batcher.RowsAppended();
    batcher.ListReplaced();
    batcher.ServerChanged(0, 9); // after the replacement: still listed
    const ENGINE_BATCH batch = batcher.Take();
    EXPECT_TRUE(batch.listReplaced);
    EXPECT_FALSE(batch.rowsAppended);
    EXPECT_FALSE(batch.allChanged);
    EXPECT_EQ(batch.changed, (Changed{{0, 9}}));
}

TEST(EngineBatcher, StatusAndRefreshEndOutdateTheScanLineAndProgress)
{
    EngineBatcher batcher;
    batcher.ScanText("Scanning server 1 of 2");
    batcher.StatusShown();
    EXPECT_FALSE(batcher.Take().scanText);

    batcher.StatusShown();
    batcher.ScanText("Scanning server 2 of 2"); // newer than the status
    EXPECT_EQ(batcher.Take().scanText, "Scanning server 2 of 2");

    batcher.ScanText("Waiting for threads to die!");
    batcher.Progress(2, 2);
    batcher.RefreshEnded();
    const ENGINE_BATCH ended = batcher.Take();
    EXPECT_FALSE(ended.scanText);
    EXPECT_FALSE(ended.progress);
}

TEST(EngineBatcher, ManyWorkersLoseNoChange)
{
    // The limit of 1048576 is far above the 8000 changes. Past it the list would be emptied for
    // allChanged and the count would come out short.
    EngineBatcher batcher(1 << 20);
    std::atomic<bool> done{false};
    size_t seen = 0;
    std::thread window([&] {
        while (!done.load())
            seen += batcher.Take().changed.size();
    });
    std::vector<std::thread> workers;
    for (int w = 0; w < 8; ++w) {
        workers.emplace_back([&batcher, w] {
            // The ranges do not meet, worker 3 reporting 3000 to 3999 for instance, so no change
            // is merged as a duplicate.
            for (int32_t i = 0; i < 1000; ++i)
                batcher.ServerChanged(0, w * 1000 + i);
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    done = true;
    window.join();
    // The window thread may see done right after a Take() that missed the last changes, so the
    // rest is fetched here. The join before it makes the plain counter readable from this thread.
    seen += batcher.Take().changed.size();
    EXPECT_EQ(seen, 8000u);
}

TEST(EngineBatcher, BuddyNoticesComeInTheirOrderOnceEach)
{
    EngineBatcher batcher;
    batcher.BuddySeen("Bob");
    batcher.ListReplaced(); // a new list says nothing about buddies
    batcher.BuddySeen("Jim");
    ENGINE_BATCH batch = batcher.Take();
    EXPECT_FALSE(batch.Empty());
    EXPECT_EQ(batch.buddiesSeen, (std::vector<std::string>{"Bob", "Jim"}));
    EXPECT_TRUE(batcher.Take().Empty());
}
