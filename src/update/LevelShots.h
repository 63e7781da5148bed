#pragma once
// Map pictures from the games themselves: the level shots inside the pk3
// archives of a game's installed folder. Which archive holds which map is
// indexed once per game folder on a thread of its own (never on a paint);
// a few decoded pictures are kept so repaints do not unzip again.
#include "platform/Pictures.h"

#include <condition_variable>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct LevelShotLocation {
    std::string archive; // full path of the pk3 file
    std::string entry;   // name inside it
};
using LevelShotIndex = std::map<std::string, LevelShotLocation>; // lower-case map name ->

// The folder of a game's executable ("/games/q3/quake3.x86" -> "/games/q3");
// empty when the path names no folder.
std::string GameFolderOf(const std::string& executablePath);

// The pk3 files in `folder` and its direct subfolders (baseq3/, etmain/, ...),
// sorted by path.
std::vector<std::string> Pk3FilesOf(const std::string& folder);

// Which archive holds each map's level shot. Archives are taken in the order
// given and a later one replaces an earlier one's shot, as the games load
// them; archives that are no zip are passed over.
LevelShotIndex BuildLevelShotIndex(const std::vector<std::string>& archives);

class LevelShots {
public:
    LevelShots() = default;
    ~LevelShots(); // waits for the index builds
    LevelShots(const LevelShots&) = delete;
    LevelShots& operator=(const LevelShots&) = delete;

    // The decoded level shot of `map` (lower or upper case) from `gameFolder`.
    // False when no archive there holds one, or while the folder's index is
    // still being built (the first call starts the build and returns at once).
    bool Find(const std::string& gameFolder, const std::string& map, Picture24& out);

    // Called (on the build's thread) whenever a folder's index is ready, so
    // the preview can be painted again. Empty: nobody is told.
    void SetIndexReadyHandler(std::function<void()> handler);

    // Returns once no index build runs (its ready handler included).
    void WaitForBuilds();

private:
    static constexpr size_t kCachedPictures = 8;

    void Build(const std::string& gameFolder);

    std::mutex m_lock; // guards everything below
    std::condition_variable m_buildEnded;
    std::map<std::string, LevelShotIndex> m_indexes; // per game folder, once built
    std::map<std::string, bool> m_building;          // folders whose build runs
    std::list<std::pair<std::string, Picture24>> m_cache; // most recent first
    std::function<void()> m_onReady;
    std::vector<std::thread> m_threads;
};

// The program's one instance (the window's preview uses it).
LevelShots& GameLevelShots();
