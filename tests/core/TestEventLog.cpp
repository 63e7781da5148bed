/*
 * Covers the HTML log file, the status field and the error box. Log tests work in a sandbox, write
 * through LogMessage or StartLog and read Log.htm back, either whole or split by LogLines. They
 * pin the exact line format, the quiet loss of lines that cannot be written, whole lines under
 * concurrent writers and when a start clears the log. Status and error texts are caught by
 * recorders, which have to exist before the call under test.
 */
#include "core/EventLog.h"
#include "core/Paths.h"
#include "app/Startup.h"
#include "support/OddFiles.h"
#include "support/Recorders.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// Splits at newlines and drops them, so a message that contains its own newline comes back as two
// entries.
std::vector<std::string> LogLines()
{
    std::istringstream in(ReadWholeFile(UserDataPath("Log.htm")));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

TEST(EventLog, ColourFollowsLevel)
{
    // Only the exact levels 10, 30 and 40 have a colour of their own; values between or outside
    // them, such as 5 or 50, fall back to black.
    const std::pair<int, const char*> cases[] = {
        {0, "000000"},  {10, "99dd00"}, {20, "000000"}, {30, "0000FF"},
        {40, "FF0000"}, {5, "000000"},  {-1, "000000"}, {50, "000000"},
    };
    for (auto [level, colour] : cases)
        EXPECT_STREQ(LogLevelColour(level), colour) << "level " << level;
}

TEST(EventLog, LineHasDateTimeAndClosingTags)
{
    struct tm t {};
    t.tm_year = 108; // 2008
    // Months count from 0 and years from 1900, so 3 and 108 print as 04 and 08.
    t.tm_mon = 3;
    t.tm_mday = 26;
    t.tm_hour = 9;
    t.tm_min = 40;
    t.tm_sec = 43;
    EXPECT_EQ(FormatLogLine(20, "Version 5.54", t),
              "<font face=\"Arial\" size=\"2\" color=\"#000000\"><b>[04/26/08][09:40:43]"
              "Version 5.54</b></font><br>\n");
    t.tm_year = 100; // two-digit year of 2000
    EXPECT_NE(FormatLogLine(40, "x", t).find("color=\"#FF0000\"><b>[04/26/00]"), std::string::npos);
}

TEST(EventLog, AppendsUnescapedTextWithNewlines)
{
    Sandbox sandbox;
    LogMessage(30, "<script>%s</script>", "a&b");
    LogMessage(10, "getaddrinfo() failed.\n");
    std::string log = ReadWholeFile(UserDataPath("Log.htm"));

    // The markup in the message is expected unchanged, so a log line can carry HTML. The date and
    // time are matched by shape because they come from the clock.
    std::regex first(R"(<font face="Arial" size="2" color="#0000FF"><b>\[\d\d/\d\d/\d\d\]\[\d\d:\d\d:\d\d\]<script>a&b</script></b></font><br>\n)");
    EXPECT_TRUE(std::regex_search(log, first)) << log;
    // The message's own newline stays in front of the closing tags, which splits this entry over
    // two lines of the file.
    EXPECT_NE(log.find("getaddrinfo() failed.\n</b></font><br>\n"), std::string::npos) << log;
}

TEST(EventLog, UnwritableFolderLosesTheLineQuietly)
{
    Sandbox sandbox;
    // Logging does not create missing folders, so the file cannot appear later.
    SetLogFolder(sandbox.Path("missing/folder/"));
    LogMessage(20, "lost");
    EXPECT_FALSE(FileExists(sandbox.Path("missing/folder/Log.htm")));
}

TEST(EventLog, AFifoInPlaceOfTheLogLosesTheLineWithoutBlocking)
{
    Sandbox sandbox;
    const std::string path = UserDataPath("Log.htm");
    // Opening a FIFO for writing normally blocks until a reader comes, and there is none here.
    ASSERT_TRUE(PlaceOddFile(path, OddFile::Fifo));
    {
        BoundedStep bounded;
        LogMessage(20, "lost");
    }
    // Looks at the entry itself without opening it; the FIFO must not have been replaced by a
    // regular file.
    EXPECT_EQ(std::filesystem::symlink_status(path).type(), std::filesystem::file_type::fifo);
}

TEST(EventLog, ConcurrentLinesNeverInterleave)
{
    Sandbox sandbox;
    constexpr int kThreads = 8;
    constexpr int kLinesEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLinesEach; ++i)
                LogMessage(30, "thread %d line %d %s", t, i, std::string(100, 'x').c_str());
        });
    }
    for (auto& thread : threads)
        thread.join();

    // Date and time are 8 characters each, as in 04/26/08 and 09:40:43. The anchors and the fixed
    // run of 100 x reject a line with a piece of another inside it.
    std::regex whole(R"(^<font face="Arial" size="2" color="#0000FF"><b>\[[\d/]{8}\]\[[\d:]{8}\]thread \d+ line \d+ x{100}</b></font><br>$)");
    auto lines = LogLines();
    // 8 threads times 200 lines make 1600; the count catches lost lines, the pattern mixed ones.
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLinesEach));
    for (const auto& line : lines)
        ASSERT_TRUE(std::regex_match(line, whole)) << line;
}

TEST(EventLog, AStartThatRunsOnBeginsAFreshLogOthersAppend)
{
    Sandbox sandbox;
    // Both variables have to be set before StartFolders, which reads them and creates the nested
    // folders.
    sandbox.SetEnv("VALTORIN_USER_DIR", sandbox.Path("deep/nested/user/"));
    sandbox.SetEnv("VALTORIN_COMMON_DIR", sandbox.Path("deep/common/"));

    StartFolders();
    StartLog("first run", true);
    LogMessage(30, "only in the first run");
    // The flag true starts the file afresh, which removes everything from the first run; the next
    // call passes false and appends.
    StartLog("/tasktray", true);
    StartLog("et://127.0.0.1/", false); // a game link beside the running copy

    EXPECT_TRUE(FileExists(sandbox.Path("deep/common")));
    std::vector<std::string> texts;
    // Captures what follows the two bracketed stamps, so the texts can be compared without the
    // time.
    std::regex strip(R"(^<font[^>]*><b>\[[^\]]*\]\[[^\]]*\](.*)</b></font><br>$)");
    for (const auto& line : LogLines()) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, strip)) << line;
        texts.push_back(m[1]);
    }
    // Six lines from each of the last two starts and nothing from the first.
    std::vector<std::string> expected = {
        "Initilizing VLTR...",
        "Version 5.54",
        "Executable directory: " + sandbox.ExeDir(),
        "User Data directory: " + sandbox.Path("deep/nested/user/"),
        "Common Data directory: " + sandbox.Path("deep/common/"),
        "Cmd line input /tasktray",
        "Initilizing VLTR...",
        "Version 5.54",
        "Executable directory: " + sandbox.ExeDir(),
        "User Data directory: " + sandbox.Path("deep/nested/user/"),
        "Common Data directory: " + sandbox.Path("deep/common/"),
        "Cmd line input et://127.0.0.1/",
    };
    EXPECT_EQ(texts, expected);
}

TEST(StatusField, NothingHappensWithoutUiAndTextReachesAttachedUi)
{
    SetStatus(8, "ignored %d", 1); // no UI yet: must not fail

    RecordingEngineEvents ui;
    SetStatus(6, "Invalid IP address!");
    SetStatus(8, "Added IP %s:%d into %s favorite serverlist.", "192.0.2.10", 27960, "Quake 3: Arena");
    ASSERT_EQ(ui.statuses.size(), 2u);
    EXPECT_EQ(ui.statuses[0], std::make_pair(6, std::string("Invalid IP address!")));
    EXPECT_EQ(ui.statuses[1].second,
              "Added IP 192.0.2.10:27960 into Quake 3: Arena favorite serverlist.");
    // The last call's icon is kept, so 8 has replaced the 6 set before it.
    EXPECT_EQ(LastStatusIcon(), 8);
}

TEST(ErrorBox, CarriesOperationCodeAndSystemText)
{
    ScriptedMessageBoxes boxes;
    // Set directly before the call, because any library call in between could change errno. ENOENT
    // is the 2 in the expected text.
    errno = ENOENT;
    ShowLastError("Error at waiting threads!");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Error");
    EXPECT_EQ(boxes.shown[0].text,
              "Error at waiting threads! failed with error 2: No such file or directory");
    EXPECT_EQ(boxes.shown[0].buttons, MsgButtons::Ok);
}
