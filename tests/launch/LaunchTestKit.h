#pragma once
// Stand-ins for the programs a join starts: small scripts that record how
// they were started (working directory and argument vector) into one file
// per run, a join UI that records its calls, and the sandboxed settings.
#include "core/GameTable.h"
#include "core/Text.h"
#include "launch/JoinUi.h"
#include "platform/X11Windows.h"
#include "protocol/Records.h"
#include "protocol/ServerDetails.h"
#include "storage/Settings.h"
#include "support/Recorders.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace launchtest {

struct ProgramRun {
    std::string cwd;               // physical working directory
    std::vector<std::string> args; // argv[1..]
};

class RecordingJoinUi : public JoinUi {
public:
    RecordingJoinUi() { AttachJoinUi(this); }
    ~RecordingJoinUi() override { AttachJoinUi(nullptr); }

    bool AskPrivatePassword(SERVER_INFO& record) override
    {
        ++passwordPrompts;
        if (cancels)
            return false;
        if (!typedPassword.empty())
            CopyText(record.szPrivatePassword, typedPassword);
        return true;
    }
    void HideToTray() override { ++hides; }

    std::string typedPassword; // empty: OK on the password shown
    bool cancels = false;
    int passwordPrompts = 0;
    int hides = 0;
};

// The window lookup of the companion program: tests say whether its window is open.
inline bool g_windowOpen = false;
inline std::vector<std::string> g_lookedUpTitles;
inline bool FakeWindowLookup(const std::string& title)
{
    g_lookedUpTitles.push_back(title);
    return g_windowOpen;
}

class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDefaultSettings();
        ClearAllServerLists();
        // A refresh asks a closed loopback port; keep its wait short.
        AppSettings.SocketTimeoutSeconds = 0;
        AppSettings.SocketTimeoutUseconds = 100;
        // No real chat client and no real window may take part.
        box.SetEnv("XDG_RUNTIME_DIR", box.Path("run"));
        box.SetEnv("WEECHAT_HOME", box.Path("weechat"));
        g_windowOpen = false;
        g_lookedUpTitles.clear();
        SetWindowLookupForTesting(FakeWindowLookup);
    }
    void TearDown() override
    {
        SetWindowLookupForTesting(nullptr);
        ForgetCurrentServer();
        ClearAllServerLists();
    }

    // An executable script `name` in `folder` that records each of its runs.
    std::string FakeProgram(const std::string& folder, const std::string& name)
    {
        std::string path = box.Path(folder + "/" + name);
        std::string out = box.Path("runs/" + name);
        std::filesystem::create_directories(box.Path("runs"));
        WriteWholeFile(path, "#!/bin/bash\n"
                             "out='" + out + "'\n"
                             "{ pwd -P; printf '%s\\0' \"$@\"; } > \"$out.tmp.$$\"\n"
                             "mv \"$out.tmp.$$\" \"$out.run.$$\"\n");
        ::chmod(path.c_str(), 0755);
        return path;
    }

    // The runs of program `name` recorded so far.
    std::vector<ProgramRun> Runs(const std::string& name) const
    {
        std::vector<ProgramRun> runs;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(box.Path("runs"), ec)) {
            std::string file = entry.path().filename().string();
            if (file.rfind(name + ".run.", 0) != 0)
                continue;
            std::string bytes = ReadWholeFile(entry.path().string());
            ProgramRun run;
            size_t newline = bytes.find('\n');
            run.cwd = bytes.substr(0, newline);
            for (size_t start = newline + 1; start < bytes.size();) {
                size_t end = bytes.find('\0', start);
                run.args.push_back(bytes.substr(start, end - start));
                start = end + 1;
            }
            runs.push_back(run);
        }
        return runs;
    }

    // Waits until program `name` has run `count` times (at most 5 s).
    std::vector<ProgramRun> WaitForRuns(const std::string& name, size_t count = 1) const
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        std::vector<ProgramRun> runs = Runs(name);
        while (runs.size() < count && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            runs = Runs(name);
        }
        return runs;
    }

    static std::string RealPath(const std::string& path)
    {
        return std::filesystem::canonical(path).string();
    }

    // A record of game `game` on 127.0.0.1 held in no collection (typed by the user).
    static SERVER_INFO TypedRecord(int game, int32_t port)
    {
        SERVER_INFO record;
        std::memset(&record, 0, sizeof(record));
        record.nIndex = SERVER_INDEX_NONE;
        record.cGameIndex = static_cast<int8_t>(game);
        CopyText(record.szAddress, "127.0.0.1");
        record.dwIP = 0x7F000001;
        record.nPort = port;
        return record;
    }

    Sandbox box;
    ScriptedMessageBoxes boxes;
    RecordingJoinUi ui;
};

// Everything a non-blocking reader (a FIFO's reading end) holds right now.
inline std::string ReadAvailable(int fd)
{
    std::string text;
    char buffer[1024];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof(buffer))) > 0)
        text.append(buffer, static_cast<size_t>(n));
    return text;
}

} // namespace launchtest
