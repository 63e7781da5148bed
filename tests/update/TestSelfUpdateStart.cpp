// The new-version button where the program was installed by the package manager.
#include "support/Recorders.h"
#include "support/Sandbox.h"
#include "support/WithoutRoot.h"
#include "core/Text.h"
#include "storage/Settings.h"
#include "update/UpdateThreads.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

// Starting the update with a program folder that cannot be written should open the web site and
// leave one status text naming the package manager.
TEST(SelfUpdateStart, ReadOnlyProgramFolderOpensTheWebSiteInstead)
{
    Sandbox sandbox;
    // Root ignores permission bits, so the folder would still be writable for it; the body
    // therefore runs as an ordinary user or the test is skipped.
    const bool ran = RunWithoutRoot(sandbox.Root(), [&] {
        ASSERT_EQ(chmod(sandbox.ExeDir().c_str(), 0555), 0);
        CopyText(AppSettings.WebSiteHost, "www.example.net");
        CopyText(AppSettings.UpdateHost, "127.0.0.1:9");
        RecordingEngineEvents events;
        StartSelfUpdate();
        EXPECT_EQ(events.webPages, std::vector<std::string>{"https://www.example.net/"});
        ASSERT_EQ(events.statuses.size(), 1u);
        EXPECT_NE(events.statuses[0].second.find("package manager"), std::string::npos);
    });
    if (!ran)
        GTEST_SKIP() << "cannot run as a user the permission bits bind";
}
