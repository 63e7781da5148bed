/*
 * Resolves a sound name to the first readable path among up to three places, then hands that path
 * to the first player program found.
 */
#include "buddies/BuddySound.h"

#include "core/Paths.h"
#include "platform/Spawn.h"

#include <unistd.h>

namespace {

bool Readable(const std::string& path)
{
    return !path.empty() && ::access(path.c_str(), R_OK) == 0;
}

// PulseAudio's and PipeWire's players first; ALSA's where neither runs.
constexpr const char* kPlayers[] = {"paplay", "pw-play", "aplay"};

} // namespace

std::string FindBuddySound(const std::string& wavFile)
{
    if (wavFile.empty())
        return {};
    // A relative name is first tried against the current working directory.
    for (const std::string& path : {wavFile, UserDataPath(wavFile), ExeFolderPath(wavFile)}) {
        if (Readable(path))
            return path;
        if (wavFile.front() == '/')
            break; // an absolute path names one file only
    }
    return {};
}

bool PlayBuddySound(const std::string& wavFile)
{
    const std::string path = FindBuddySound(wavFile);
    if (path.empty())
        return false;
    for (const char* player : kPlayers) {
        const std::string program = FindExecutable(player);
        // The first player found settles the result; if starting it fails, the next is not tried.
        if (!program.empty())
            return SpawnDetached({program, path});
    }
    return false;
}
