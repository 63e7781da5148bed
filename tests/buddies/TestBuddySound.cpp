/*
 * Checks the order in which FindBuddySound searches, by adding files one at a time, the place
 * searched last first.
 */
#include "buddies/BuddySound.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

TEST(BuddySound, FoundAsGivenThenInTheUserThenTheProgramFolder)
{
    Sandbox sandbox;
    EXPECT_EQ(FindBuddySound("notify.wav"), "");
    EXPECT_EQ(FindBuddySound(""), "");

    WriteWholeFile(sandbox.ExeDir() + "/notify.wav", "RIFF");
    EXPECT_EQ(FindBuddySound("notify.wav"), sandbox.ExeDir() + "/notify.wav");
    // The program folder keeps its copy, so this result shows that the user's folder is asked
    // first.
    WriteWholeFile(sandbox.UserDir() + "notify.wav", "RIFF");
    EXPECT_EQ(FindBuddySound("notify.wav"), sandbox.UserDir() + "notify.wav");

    const std::string own = sandbox.Path("own.wav");
    WriteWholeFile(own, "RIFF");
    EXPECT_EQ(FindBuddySound(own), own);
    // An absolute path that is missing is not looked for elsewhere.
    EXPECT_EQ(FindBuddySound(sandbox.Path("notify.wav")), "");
}
