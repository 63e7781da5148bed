// The server, player and rule models: Qt's model checks over every change,
// and rows that follow the records they show.
#include "core/GameTable.h"
#include "core/ServerCollection.h"
#include "core/Text.h"
#include "protocol/Records.h"
#include "ui/ServerListModel.h"
#include "ui/TextTableModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <mutex>
#include <string>

namespace {

constexpr int kGame = GAME_Q3;
constexpr int kNameColumn = 3;

// Fills the Quake 3 list with six servers. The server lists are global, so they are emptied before
// and after a test to keep records from leaking into the next one.
class ServerListModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearAllServerLists();
        for (int i = 0; i < 6; ++i)
            Add("Server " + std::to_string(i), i);
    }
    void TearDown() override { ClearAllServerLists(); }

    // Appends a record and its visible row; returns its nIndex.
    static int32_t Add(const std::string& name, int tag)
    {
        SERVER_INFO record{};
        record.dwIP = 0x7F000001u + static_cast<uint32_t>(tag);
        record.nPort = 27960;
        record.cGameIndex = kGame;
        CopyText(record.szServerName, name.c_str());
        SERVER_COLLECTION& servers = GameServers(kGame);
        int32_t nIndex;
        {
            // AppendLocked expects its caller to hold the collection's lock. The block ends the
            // lock before the visible row is added.
            std::lock_guard<std::mutex> lock(servers.lock);
            nIndex = servers.AppendLocked(record);
        }
        // The index exists only once the append has returned it, and the row must carry it to find
        // its record again.
        record.nIndex = nIndex;
        AddServerRow(kGame, record);
        return nIndex;
    }

    // Changes the stored record without telling the model, so a test decides itself when the model
    // hears of it through an update call.
    static void Rename(int32_t nIndex, const char* name)
    {
        SERVER_COLLECTION& servers = GameServers(kGame);
        std::lock_guard<std::mutex> lock(servers.lock);
        SERVER_INFO record;
        ASSERT_TRUE(servers.CopyOutLocked(nIndex, record));
        CopyText(record.szServerName, name);
        servers.WriteBackLocked(record);
    }

    QString Name(int row) const
    {
        return m_model.data(m_model.index(row, kNameColumn), Qt::DisplayRole).toString();
    }

    ServerListModel m_model;
};

// Qt's model checks, over every change a test makes.
class CheckedServerListModelTest : public ServerListModelTest {
protected:
    // As a member of the derived class the tester is built after the model and destroyed before
    // it. Fatal mode aborts the run at the first broken model rule.
    QAbstractItemModelTester m_tester{&m_model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

} // namespace

TEST_F(CheckedServerListModelTest, ShowsTheVisibleListAndTakesRowsAsTheyAreAppended)
{
    m_model.ShowList(kGame);
    ASSERT_EQ(m_model.rowCount(), 6);
    EXPECT_EQ(Name(4), "Server 4");
    EXPECT_EQ(m_model.IndexOfRow(4), 4);
    EXPECT_EQ(m_model.IndexOfRow(6), -1);

    // The signal's arguments are parent, first and last: two rows appended after rows 0 to 5
    // arrive as a single insertion of 6 to 7.
    QSignalSpy inserted(&m_model, &QAbstractItemModel::rowsInserted);
    Add("Late", 40);
    Add("Later", 41);
    m_model.TakeAppendedRows();
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 6);
    EXPECT_EQ(inserted[0][2].toInt(), 7);
    EXPECT_EQ(Name(7), "Later");

    m_model.Clear();
    EXPECT_EQ(m_model.rowCount(), 0);
    m_model.ShowList(-1);
    EXPECT_EQ(m_model.rowCount(), 0);
}

// Without the model checks, which read other rows in between.
TEST_F(ServerListModelTest, ARecordChangedUnderAShownRowIsShownChanged)
{
    m_model.ShowList(kGame);
    // This read gives a model that keeps row texts the chance to hold the old one, so the later
    // check would catch a stale copy.
    ASSERT_EQ(Name(2), "Server 2"); // the row has been read once

    Rename(2, "Renamed");
    // The spy starts after the renaming, so the one signal it counts comes from UpdateRecords.
    QSignalSpy changed(&m_model, &QAbstractItemModel::dataChanged);
    m_model.UpdateRecords({{kGame, 2}, {GAME_ET, 3}, {kGame, 99}}); // other game, no row: ignored
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 2);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 2);
    EXPECT_EQ(changed[0][1].toModelIndex().column(), m_model.columnCount() - 1);
    EXPECT_EQ(Name(2), "Renamed");
    EXPECT_EQ(Name(3), "Server 3");
}

TEST_F(CheckedServerListModelTest, NeighbouringRowsShareASignalAndMostRowsOneForAll)
{
    m_model.ShowList(kGame);
    QSignalSpy changed(&m_model, &QAbstractItemModel::dataChanged);
    // The records are named in descending order, yet the signal must run from the upper row 0 to
    // the lower row 1.
    m_model.UpdateRecords({{kGame, 1}, {kGame, 0}});
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 0);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 1);

    changed.clear();
    // Taken by neighbours these rows would form two runs, 1 alone and 3 to 5. Four of six is more
    // than half, so one signal covers rows 0 to 5.
    m_model.UpdateRecords({{kGame, 5}, {kGame, 1}, {kGame, 3}, {kGame, 4}});
    ASSERT_EQ(changed.count(), 1) << "four of six rows: one signal for the whole list";
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 0);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 5);

    Rename(5, "Everything");
    changed.clear();
    m_model.UpdateAllRecords();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(Name(5), "Everything");
}

TEST(TextTableModel, RowsReplacedWholeUnderTheModelChecks)
{
    TextTableModel model({"Rule", "Value"});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Value");
    // The second row has one cell for two columns, so reading its value column must not run past
    // the end of the row.
    model.SetRows({{"sv_hostname", "Red"}, {"g_gametype"}});
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(0, 1), Qt::DisplayRole).toString(), "Red");
    EXPECT_EQ(model.data(model.index(1, 1), Qt::DisplayRole).toString(), "") << "a missing cell reads empty";
    model.Clear();
    EXPECT_EQ(model.rowCount(), 0);
}
