#pragma once
// The test program's private X server, as the main function set it up.
#include <string>

const std::string& X11SessionDisplay(); // empty: no X server, tests skip
const std::string& X11SessionSkipReason();

#define SKIP_WITHOUT_X11()                                                                         \
    do {                                                                                           \
        if (X11SessionDisplay().empty())                                                           \
            GTEST_SKIP() << "no private X server: " << X11SessionSkipReason();                     \
    } while (0)
