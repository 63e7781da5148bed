// Valtorin: the server browser's window.
#include "app/CommandLine.h"
#include "ui/Application.h"

#include <cstdio>

int main(int argc, char** argv)
{
    // Answered before Qt starts, so it needs no display.
    const std::string information = InformationRequestText({argv + 1, argv + argc});
    if (!information.empty()) {
        std::fputs(information.c_str(), stdout);
        return 0;
    }
    return RunValtorin(argc, argv);
}
