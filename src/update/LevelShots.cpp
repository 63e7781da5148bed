/*
 * Finds a map's picture in a game's pk3 archives without making the caller wait for the indexing.
 * The first Find for a folder starts a thread running Build and returns false; Build stores the
 * index and calls the ready handler, after which Find can look the map up, try the cache and
 * otherwise read the archive. All shared state is guarded by m_lock, which is released for the
 * slow work: indexing, unzipping, decoding and the handler.
 */
#include "update/LevelShots.h"

#include "update/LevelShotArchive.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

bool IsPk3(const fs::directory_entry& entry)
{
    std::error_code ec;
    if (!entry.is_regular_file(ec))
        return false;
    std::string ending = entry.path().extension().string();
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ending == ".pk3";
}

void AddPk3Files(const fs::path& folder, std::vector<std::string>& files, bool descend)
{
    std::error_code ec;
    // The recursive call passes false, so the search goes one level down and no further. A folder
    // that cannot be opened adds no files instead of throwing.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (IsPk3(*it))
            files.push_back(it->path().string());
        else if (descend && it->is_directory(ec))
            AddPk3Files(it->path(), files, false);
    }
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

std::string GameFolderOf(const std::string& executablePath)
{
    const size_t slash = executablePath.rfind('/');
    if (slash == std::string::npos)
        return {};
    // "/quake3" gives "/", since cutting at position 0 would leave an empty name, which stands for
    // no folder.
    return slash == 0 ? "/" : executablePath.substr(0, slash);
}

std::vector<std::string> Pk3FilesOf(const std::string& folder)
{
    std::vector<std::string> files;
    if (!folder.empty())
        AddPk3Files(folder, files, true);
    // Directory order is unspecified, and the index lets later archives win. Sorting makes that
    // repeatable: with pak0.pk3 and pak1.pk3 in one folder, a shot in both comes from pak1.pk3.
    std::sort(files.begin(), files.end());
    return files;
}

LevelShotIndex BuildLevelShotIndex(const std::vector<std::string>& archives)
{
    LevelShotIndex index;
    for (const std::string& archive : archives) {
        for (const LevelShotEntry& shot : ListLevelShots(archive))
            index[shot.map] = {archive, shot.entry};
    }
    return index;
}

LevelShots::~LevelShots()
{
    // A build leaves m_building shortly before its thread ends, so the wait alone is not enough.
    // The joins keep the members alive until the last notify is done, and a std::thread must not
    // be destroyed unjoined.
    WaitForBuilds();
    for (std::thread& thread : m_threads)
        thread.join();
}

void LevelShots::SetIndexReadyHandler(std::function<void()> handler)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_onReady = std::move(handler);
}

void LevelShots::WaitForBuilds()
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_buildEnded.wait(lock, [this] { return m_building.empty(); });
}

void LevelShots::Build(const std::string& gameFolder)
{
    LevelShotIndex index = BuildLevelShotIndex(Pk3FilesOf(gameFolder));
    std::function<void()> onReady;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_indexes[gameFolder] = std::move(index);
        // Copied under the lock but called without it, so the handler may call Find. It must not
        // call WaitForBuilds, which would wait for this very build.
        onReady = m_onReady;
    }
    if (onReady)
        onReady();
    // Only now is the build over: whoever waits for it has been told.
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_building.erase(gameFolder);
    }
    m_buildEnded.notify_all();
}

bool LevelShots::Find(const std::string& gameFolder, const std::string& map, Picture24& out)
{
    if (gameFolder.empty() || map.empty())
        return false;
    LevelShotLocation location;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const auto index = m_indexes.find(gameFolder);
        // The folder is marked before its thread starts, so further calls during the build start
        // no second one. A folder without archives gets an empty index and is not scanned again.
        if (index == m_indexes.end()) {
            if (!m_building.count(gameFolder)) {
                m_building[gameFolder] = true;
                m_threads.emplace_back([this, gameFolder] { Build(gameFolder); });
            }
            return false;
        }
        const auto found = index->second.find(Lower(map));
        if (found == index->second.end())
            return false;
        location = found->second;
        const std::string key = location.archive + '\n' + location.entry;
        for (auto cached = m_cache.begin(); cached != m_cache.end(); ++cached) {
            if (cached->first == key) {
                // Moves the hit to the front without copying the picture, which keeps the least
                // recently used one at the back.
                m_cache.splice(m_cache.begin(), m_cache, cached);
                out = cached->second;
                return true;
            }
        }
    }
    // Unzipped and decoded outside the lock: a slow archive holds up no one else.
    std::string bytes;
    if (!ReadArchiveEntry(location.archive, location.entry, &bytes) || !DecodePicture24(bytes, location.entry, out))
        return false;
    std::lock_guard<std::mutex> lock(m_lock);
    m_cache.emplace_front(location.archive + '\n' + location.entry, out);
    // A ninth picture pushes out the one at the back.
    if (m_cache.size() > kCachedPictures)
        m_cache.pop_back();
    return true;
}

LevelShots& GameLevelShots()
{
    // Built on first use and destroyed at program exit, where the destructor waits for running
    // builds.
    static LevelShots shots;
    return shots;
}
