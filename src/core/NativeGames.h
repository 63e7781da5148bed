#pragma once
// Games installed natively on Linux: a known command on $PATH (the engines
// most of these games are played with on Linux today) or a Flatpak
// application, beside the Wine registry probes of the game table.
#include <string>
#include <vector>

// A Path that starts a Flatpak application: "flatpak run <application id>".
inline constexpr const char kFlatpakRunPrefix[] = "flatpak run ";

struct NativeGame {
    std::string path;  // the game's Path: a command's full path, or kFlatpakRunPrefix + id
    std::string where; // for the options dialog, e.g. "on PATH: /usr/games/ioquake3"
};

// The Flatpak applications installed for the user or the system, from
// `flatpak list --app --columns=application`; empty when flatpak is missing,
// fails or does not answer within a few seconds.
std::vector<std::string> InstalledFlatpakApps();

// Game `game`'s native build: its first command found on $PATH, else its
// first application among `flatpakApps`; an empty path when there is none.
NativeGame FindNativeGame(int game, const std::vector<std::string>& flatpakApps);
