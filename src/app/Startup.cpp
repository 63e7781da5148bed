/*
 * Builds the command-line text, then sets up folders and log. StartFolders has to run before
 * StartLog, which prints the folder paths and writes to the log placed there.
 */
#include "app/Startup.h"

#include "core/EventLog.h"
#include "core/Paths.h"
#include "core/Version.h"

// Argument borders are lost: "a" and "b c" become "a b c".
std::string CommandLineText(int argc, char** argv)
{
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            text += ' ';
        text += argv[i];
    }
    return text;
}

void StartFolders()
{
    InitFolders();
    SetLogFolder(g_szUserDataFolder);
}

void StartLog(const std::string& commandLine, bool fresh)
{
    if (fresh)
        RestartEventLog();

    LogMessage(LOG_MILESTONE, "Initilizing VLTR...");
    LogMessage(LOG_MILESTONE, "Version %s", VLTR_VERSION);
    LogMessage(LOG_MILESTONE, "Executable directory: %s", g_szExeFolder);
    LogMessage(LOG_MILESTONE, "User Data directory: %s", g_szUserDataFolder);
    LogMessage(LOG_MILESTONE, "Common Data directory: %s", g_szCommonDataFolder);
    LogMessage(LOG_MILESTONE, "Cmd line input %s", commandLine.c_str());
}
