// valtorin-query: the headless front end of the engine, for scripts,
// administrators and benchmarks. Each mode lives in its own command file;
// this only reads the command line and hands over.
#include "core/Version.h"
#include "tools/query/Commands.h"
#include "tools/query/ExitCodes.h"
#include "tools/query/QueryOptions.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::string error;
    std::optional<QueryOptions> options =
        ParseQueryOptions(std::vector<std::string>(argv + 1, argv + argc), &error);
    if (!options) {
        std::fprintf(stderr, "valtorin-query: %s (try --help)\n", error.c_str());
        return EXIT_BAD_ARGUMENTS;
    }
    switch (options->mode) {
    case QueryMode::Usage:
        std::fputs(QueryUsageText().c_str(), stdout);
        return 0;
    case QueryMode::Version:
        std::printf("%s\n", VLTR_VERSION);
        return 0;
    case QueryMode::GameList:
        return RunGameList();
    case QueryMode::SingleServer:
        return RunSingleServer(*options);
    case QueryMode::MasterList:
        return RunMasterList(*options);
    case QueryMode::Refresh:
        return RunRefresh(*options);
    case QueryMode::Rcon:
        return RunRcon(*options);
    }
    return EXIT_BAD_ARGUMENTS;
}
