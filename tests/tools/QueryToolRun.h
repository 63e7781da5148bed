#pragma once
// Runs the real valtorin-query executable with its user and common folders
// in `userDir`, so no run sees the developer's own settings or lists.
#include <initializer_list>
#include <string>

struct RunResult {
    int exitCode = -1;
    std::string out; // standard output
    std::string err; // standard error
};

// `args` go through the shell as written (quote blanks yourself).
RunResult RunQuery(const std::string& args, const std::string& userDir);
// The same with the user folder apart from `scratchDir`, where standard error
// is kept while it runs (for a user folder that cannot take files).
RunResult RunQuery(const std::string& args, const std::string& userDir, const std::string& scratchDir);

// Each command line must be refused as bad arguments: exit code 2, nothing
// on standard output, a reason on standard error.
void ExpectBadArguments(std::initializer_list<const char*> commandLines, const std::string& userDir);
