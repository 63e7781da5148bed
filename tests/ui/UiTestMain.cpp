// One QApplication for the whole test binary, on the offscreen platform.
#include "browse/VisibleList.h"
#include "buddies/MatchBuddies.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ConnectVisibleList(); // as the program's start-up does
    ConnectBuddyMatcher();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
