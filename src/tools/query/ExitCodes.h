#pragma once
// The exit codes of valtorin-query, the same for every mode so scripts can
// tell a silent network from a mistyped command line.
inline constexpr int EXIT_ANSWERED = 0;      // the server answered / the master listed servers
inline constexpr int EXIT_NO_ANSWER = 1;     // no answer, no list, or an empty one
inline constexpr int EXIT_BAD_ARGUMENTS = 2; // the command line makes no sense
inline constexpr int EXIT_NO_USER_FOLDER = 3; // the user data folder cannot be written
