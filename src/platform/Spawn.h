#pragma once
// Starting other programs: always from an argument vector, never through a
// shell, so no word of user or server data is split, expanded or quoted.
#include <string>
#include <vector>

// Starts argv[0] with `argv` as its arguments, in `workingFolder` (empty: ours).
// argv[0] without a '/' is looked up on $PATH. The child gets a session of its
// own and none of our descriptors beyond 0..2; a thread of ours reaps it when
// it ends, so no zombie stays. True when the program was executed; false when
// argv is empty, the folder cannot be entered, or the file cannot be executed.
bool SpawnDetached(const std::vector<std::string>& argv, const std::string& workingFolder = {});

// `argv` as the null-ended pointer array the exec and spawn calls take; it
// points into `argv`, which must outlive it.
std::vector<char*> ExecArguments(const std::vector<std::string>& argv);

// The full path of an executable named `name` on $PATH (or `name` itself when
// it contains a '/' and is executable); empty when there is none.
std::string FindExecutable(const std::string& name);

// An installed command named `name` (no '/') in an absolute folder of $PATH:
// empty and relative parts are skipped, since what they find depends on the
// current folder. Empty when there is none.
std::string FindInstalledCommand(const std::string& name);
