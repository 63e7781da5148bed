#pragma once
// Runs the real valtorin-query executable with its user and common folders
// in `userDir`, so no run sees the developer's own settings or lists.
#include <string>

struct RunResult {
    int exitCode = -1;
    std::string out; // standard output
    std::string err; // standard error
};

// `args` go through the shell as written (quote blanks yourself).
RunResult RunQuery(const std::string& args, const std::string& userDir);
