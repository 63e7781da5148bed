#pragma once
// Where the program's files live on Linux.
//
// Program folder:    the program's shipped data, without a trailing slash: beside the
//                    executable in a build tree, <prefix>/share/valtorin when the executable
//                    sits in <prefix>/bin of an installed tree (found from /proc/self/exe,
//                    so an installed tree works wherever it is unpacked).
// User data folder:  $XDG_DATA_HOME/VLTR/ (default ~/.local/share/VLTR/), with a trailing slash.
// Common data folder: first entry of $XDG_DATA_DIRS + /VLTR/ (default /usr/local/share/VLTR/).
// VALTORIN_EXE_DIR, VALTORIN_USER_DIR and VALTORIN_COMMON_DIR override each of them
// (tests and portable installs).
#include <string>

std::string LocateExecutableFolder();
// The program folder that belongs to an executable in `exeFolder`.
std::string ProgramFolderFor(const std::string& exeFolder);
// True when `exeFolder` is the bin/ of an installed tree (<prefix>/share/valtorin beside it).
bool IsInstalledLayout(const std::string& exeFolder);
// The running program's own folder, from /proc/self/exe whatever
// VALTORIN_EXE_DIR says: what the desktop must start.
std::string RunningExecutableFolder();
std::string LocateUserDataFolder();
std::string LocateCommonDataFolder();

// The user's home folder ($HOME, else the password database); never empty ("/" at worst).
std::string HomeFolder();

// $XDG_CONFIG_HOME or ~/.config, without a trailing slash.
std::string UserConfigFolder();

// mkdir -p; an existing folder is not an error. Returns false when the folder
// does not exist afterwards.
bool CreateFolderWithParents(const std::string& path);

// Adds a trailing '/' unless the text already ends with one (empty stays empty).
std::string WithTrailingSlash(std::string path);
