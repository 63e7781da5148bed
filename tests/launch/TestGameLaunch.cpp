// Starting a game: the argument vector, the working directory, Wine for
// Windows programs, and the two "Error!" boxes.
#include "LaunchTestKit.h"

#include "launch/GameLaunch.h"

#include <fcntl.h>
#include <sstream>
#include <unistd.h>

namespace {

using namespace launchtest;

// The tests compare these texts whole with the box that was shown, so every character and line
// break counts. In the failure table only the empty path expects kInvalidPath; the other rows
// expect kCannotExecute.
const char kInvalidPath[] =
    "Invalid game path!\nReason: Install path may not be correct or doesn't exsist.\n"
    "Solution: Go to the Options then setup the game paths correct.";
const char kCannotExecute[] =
    "Couldn't execute game.\nReason: Install path may not be correct or doesn't exsist.\n"
    "Solution: Go to the Options then setup the game paths correct.";

using Words = std::vector<std::string>;

TEST(CommandWords, SplitAtBlanksGroupByQuotesExpandNothing)
{
    // Double quotes group words and are dropped, even in the middle of a word: a"b c"d has one
    // blank inside quotes and none outside, so it gives the single word "ab cd". An empty pair of
    // quotes makes an empty word, while blanks alone make none. Shell signs and single quotes stay
    // as plain characters.
    const std::pair<const char*, Words> cases[] = {
        {"", {}},
        {" \t ", {}},
        {"+seta com_allowconsole 1", {"+seta", "com_allowconsole", "1"}},
        {"  +set   fs_game\tetpro ", {"+set", "fs_game", "etpro"}},
        {"+name \"Big Bob\" +x", {"+name", "Big Bob", "+x"}},
        {"a\"b c\"d", {"ab cd"}},
        {"x \"\" y", {"x", "", "y"}},
        {"\"open quote to the end", {"open quote to the end"}},
        {"$HOME `id` *.pk3 'single'", {"$HOME", "`id`", "*.pk3", "'single'"}},
    };
    for (const auto& [text, words] : cases)
        EXPECT_EQ(SplitCommandWords(text), words) << "[" << text << "]";
}

TEST(JoinArguments, ConnectPasswordThenExtraWords)
{
    SERVER_INFO server{};
    CopyText(server.szAddress, "et.example.org");
    server.nPort = 27961;
    GAME_INFO game{};

    // Without the empty word, the first extra word that follows would be taken as the password.
    EXPECT_EQ(BuildJoinArguments(server, game),
              (Words{"+connect", "et.example.org:27961", "+password", ""}))
        << "an empty password is still an argument of its own";

    CopyText(server.szPrivatePassword, "two words \"q\"");
    // Quotes are read in the extra words but not in the password. +name "A B" becomes two words
    // without quotes, while the password keeps its blank and quotes as one argument, which makes
    // nine words in all.
    CopyText(game.Cmd, "+seta com_allowconsole 1 +name \"A B\"");
    EXPECT_EQ(BuildJoinArguments(server, game),
              (Words{"+connect", "et.example.org:27961", "+password", "two words \"q\"", "+seta",
                     "com_allowconsole", "1", "+name", "A B"}));
}

TEST_F(LaunchTest, NativeGameRunsInItsFolderWithExactArguments)
{
    std::filesystem::create_directories(box.Path("games/et"));
    GAME_INFO game{};
    CopyText(game.Path, FakeProgram("games/et", "etl"));
    // An empty word and one with a blank show that the arguments are passed on separately: joining
    // them into one line and splitting it again would lose the first and break the second.
    const Words params = {"+connect", "127.0.0.1:27960", "+password", "", "+set", "a b"};

    ASSERT_TRUE(LaunchGame(game, params));
    std::vector<ProgramRun> runs = WaitForRuns("etl");
    // An assertion that ends the test, because runs[0] is read next and must exist.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].args, params);
    // The folder is resolved first, since a program may report its working directory with symbolic
    // links already followed.
    EXPECT_EQ(runs[0].cwd, RealPath(box.Path("games/et")));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_NE(ReadWholeFile(box.UserDir() + "Log.htm").find(game.Path), std::string::npos)
        << "the executable path is logged";
}

TEST_F(LaunchTest, FlatpakGameRunsThroughFlatpakRun)
{
    FakeProgram("bin", "flatpak");
    // The fake's folder comes first so that it is found before an installed flatpak; the system
    // folders stay for ordinary tools.
    box.SetEnv("PATH", box.Path("bin") + ":/usr/bin:/bin");
    GAME_INFO game{};
    // Here the path holds a command instead of a file name. Its first word is looked up in PATH,
    // and the remaining words go before the join arguments.
    CopyText(game.Path, "flatpak run org.ioquake3.ioquake3");

    ASSERT_TRUE(LaunchGame(game, {"+connect", "127.0.0.1:27960"}));
    std::vector<ProgramRun> runs = WaitForRuns("flatpak");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].args, (Words{"run", "org.ioquake3.ioquake3", "+connect", "127.0.0.1:27960"}));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(LaunchTest, WindowsProgramsRunThroughWineInTheirPrefixFolder)
{
    CopyText(AppSettings.WineCommand, FakeProgram("bin", "wine"));
    std::filesystem::create_directories(box.WinePrefix() + "/dosdevices");
    std::filesystem::create_directories(box.Path("drive_c/Games/ET"));
    // Wine maps a drive letter to a folder through a link in dosdevices. The launcher has to
    // follow c: to turn a Windows path into a real working directory.
    std::filesystem::create_directory_symlink(box.Path("drive_c"),
                                              box.WinePrefix() + "/dosdevices/c:");
    // The file only has to exist with this name. The fake wine takes the place of the real one, so
    // no Windows program is loaded.
    WriteWholeFile(box.Path("drive_c/Games/ET/ET.exe"), "MZ");
    std::filesystem::create_directories(box.Path("unix/ET"));
    WriteWholeFile(box.Path("unix/ET/et.exe"), "MZ");

    struct Case {
        std::string path;
        std::string folder;
    };
    const Case cases[] = {
        {"C:\\Games\\ET\\ET.exe", box.Path("drive_c/Games/ET")},
        {"c:\\games\\et\\et.EXE", box.Path("drive_c/Games/ET")}, // Windows names ignore case
        {"\\Games\\ET\\ET.exe", box.Path("drive_c/Games/ET")},   // the current drive is C
        {box.Path("unix/ET/et.exe"), box.Path("unix/ET")},       // a Unix path keeps its folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Old run records are removed so that each round expects exactly one; otherwise the second
        // round would count two.
        std::filesystem::remove_all(box.Path("runs"));
        std::filesystem::create_directories(box.Path("runs"));
        GAME_INFO game{};
        CopyText(game.Path, c.path);
        ASSERT_TRUE(LaunchGame(game, {"+connect", "1.2.3.4:27960"}));
        std::vector<ProgramRun> runs = WaitForRuns("wine");
        ASSERT_EQ(runs.size(), 1u);
        // Wine gets the path exactly as the user wrote it, and only the working directory is
        // translated. For c:\games\et\et.EXE the argument keeps its spelling, while the folder is
        // drive_c/Games/ET.
        EXPECT_EQ(runs[0].args, (Words{c.path, "+connect", "1.2.3.4:27960"}));
        EXPECT_EQ(runs[0].cwd, RealPath(c.folder));
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(LaunchTest, PathsThatCannotStartShowTheirBox)
{
    CopyText(AppSettings.WineCommand, FakeProgram("bin", "wine"));
    WriteWholeFile(box.Path("games/plain"), "#!/bin/sh\n"); // not executable
    std::filesystem::create_directories(box.Path("games/folder"));
    // Folders that exist, so only the missing program itself can stop Wine.
    std::filesystem::create_directories(box.Path("drive_c/Games/ET"));
    std::filesystem::create_directories(box.WinePrefix() + "/dosdevices");
    std::filesystem::create_directory_symlink(box.Path("drive_c"),
                                              box.WinePrefix() + "/dosdevices/c:");

    struct Case {
        const char* name;
        std::string path;
        const char* text;
    };
    // The two C: rows fail at different points: Nowhere has no folder to start in, while Games/ET
    // exists and lacks just the program. The last row does the same for a Unix path, whose folder
    // was created above.
    const Case cases[] = {
        {"empty path", "", kInvalidPath},
        {"missing program", box.Path("games/none/etl"), kCannotExecute},
        {"not executable", box.Path("games/plain"), kCannotExecute},
        {"a folder", box.Path("games/folder"), kCannotExecute},
        {"missing Windows folder", "C:\\Games\\Nowhere\\ET.exe", kCannotExecute},
        {"missing Windows program", "C:\\Games\\ET\\ET.exe", kCannotExecute},
        {"missing Unix .exe", box.Path("games/folder/ET.exe"), kCannotExecute},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Boxes pile up across the rows, so the list is emptied to let the count of one apply to
        // this row alone.
        boxes.shown.clear();
        GAME_INFO game{};
        CopyText(game.Path, c.path);
        EXPECT_FALSE(LaunchGame(game, {}));
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].caption, "Error!");
        EXPECT_EQ(boxes.shown[0].text, c.text);
    }
    // A Wine started by mistake would record its run a little later, so checking at once could
    // miss it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(Runs("wine").empty()) << "Wine is not started for a program that is not there";
}

// Descriptor numbers and targets from the "N -> target" lines of `ls -l`.
std::vector<std::pair<int, std::string>> Descriptors(const std::string& listing)
{
    std::vector<std::pair<int, std::string>> descriptors;
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        // Lines without an arrow, such as the "total 0" heading of ls, describe no descriptor.
        size_t arrow = line.find(" -> ");
        if (arrow == std::string::npos)
            continue;
        // The number stands between the last blank before the arrow and the arrow itself. In "...
        // 00:00 12 -> /tmp/x" the search starts at the 2, finds the blank before the 1 and steps
        // one past it. Adding 4 to the arrow's position skips " -> " and leaves the target.
        size_t number = line.rfind(' ', arrow - 1) + 1;
        descriptors.emplace_back(std::stoi(line.substr(number, arrow - number)),
                                 line.substr(arrow + 4));
    }
    return descriptors;
}

TEST_F(LaunchTest, GameInheritsNoDescriptorBeyondTheStandardThree)
{
    // Descriptors the game must not get: a file and both ends of a pipe,
    // opened without close-on-exec as a library of ours might.
    WriteWholeFile(box.Path("private"), "not the game's business");
    const int file = ::open(box.Path("private").c_str(), O_RDONLY);
    int pipeEnds[2] = {-1, -1};
    // A file numbered 0 to 2 would pass for a standard descriptor in the check below, and its leak
    // would go unseen.
    ASSERT_GT(file, 2);
    ASSERT_EQ(::pipe(pipeEnds), 0);

    const std::string game = box.Path("games/fdlist");
    // The script writes to a .tmp name and renames it when ls is done. The listing therefore
    // appears complete, and the waiting loop can't read half of it.
    const std::string listing = box.Path("fds");
    std::filesystem::create_directories(box.Path("games"));
    // `ls` lists what a program the game starts holds after exec: the shell's
    // own descriptors are close-on-exec, ls adds only its handle on the folder.
    WriteWholeFile(game, "#!/bin/sh\n"
                         "ls -l /proc/self/fd > '" + listing + ".tmp'\n"
                         "mv '" + listing + ".tmp' '" + listing + "'\n");
    ::chmod(game.c_str(), 0755);
    GAME_INFO info{};
    CopyText(info.Path, game);
    // The result is kept and asserted after the three closes, so a failed launch doesn't leave
    // these descriptors open for later tests.
    const bool launched = LaunchGame(info, {});
    ::close(file);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    ASSERT_TRUE(launched);

    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!FileExists(listing) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto descriptors = Descriptors(ReadWholeFile(listing));
    std::vector<int> standard;
    for (const auto& [number, target] : descriptors) {
        // Above 2, just one kind of target is accepted: the folder ls itself has open, such as
        // /proc/1234/fd. Other targets are reported by number and name, so a failure shows what
        // leaked.
        if (number <= 2)
            standard.push_back(number);
        else if (!(target.rfind("/proc/", 0) == 0 && target.ends_with("/fd")))
            ADD_FAILURE() << "descriptor " << number << " (" << target << ") leaked into the game";
    }
    // The exact list also fails when one of the three is missing, so closing everything would not
    // pass.
    EXPECT_EQ(standard, (std::vector<int>{0, 1, 2}));
}

// Every child of this process as "pid:state" (R, S, Z, ...).
std::vector<std::string> Children()
{
    std::vector<std::string> children;
    EXPECT_TRUE(FileExists("/proc/self/task/" + std::to_string(::gettid()) + "/children"))
        << "the kernel lists no children: this check would see nothing";
    // The kernel lists a child under the thread that created it, so looking at the main thread
    // alone would miss a game started from another one.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream listed(task.path() / "children");
        std::string pid;
        while (listed >> pid) {
            std::string stat = ReadWholeFile("/proc/" + pid + "/stat");
            // The state follows the program name in parentheses, and that name may itself hold
            // blanks or a ")". Searching from the end is what makes it reliable: in "42 (a) b) Z
            // 1" the last ")" plus 2 is the Z. Text too short for that gives '?'.
            size_t close = stat.rfind(')');
            const char state = close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '?';
            children.push_back(pid + ":" + state);
        }
    }
    return children;
}

TEST_F(LaunchTest, EndedGameLeavesNoZombie)
{
    GAME_INFO game{};
    CopyText(game.Path, FakeProgram("games", "quick"));
    ASSERT_TRUE(LaunchGame(game, {}));
    ASSERT_EQ(WaitForRuns("quick").size(), 1u);

    // The game may still be running when its run is seen; once it has ended it
    // must be gone, not left behind as a zombie nobody reaps.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // A zombie stays in the list until its parent reaps it, so the loop ends early only when the
    // game has ended and been collected.
    while (!Children().empty() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Comparing with an empty list, instead of asking whether it is empty, makes a failure print
    // entries such as "4242:Z".
    EXPECT_EQ(Children(), std::vector<std::string>{});
}

} // namespace
