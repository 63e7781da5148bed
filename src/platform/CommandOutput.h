#pragma once
// Running a helper command for what it prints, with a time limit: a helper
// that hangs must not hold up the program's start.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

// Runs argv (argv[0] looked up on $PATH) with standard input and error on
// /dev/null and returns its standard output (at most 1 MiB). Empty when it
// could not be started, exited with an error, or was still running after
// `limit`; it is then killed with everything it started.
std::optional<std::string> RunForOutput(const std::vector<std::string>& argv,
                                        std::chrono::milliseconds limit);
