#pragma once
// Level shots inside a game's pk3 archives (zip files): the picture of every
// map the game ships, "levelshots/<map>.jpg" or ".tga".
#include <string>
#include <vector>

// No level shot is read beyond this size: a picture of the preview's size is
// far smaller, and an archive that claims more (or delivers more than it
// claims) is not trusted.
inline constexpr size_t kMaxLevelShotBytes = 4 * 1024 * 1024;

struct LevelShotEntry {
    std::string map;   // lower case, without folder and ending
    std::string entry; // the name inside the archive, as stored
};

// The level shots an archive holds; empty when it is no zip.
std::vector<LevelShotEntry> ListLevelShots(const std::string& archivePath);

// The bytes of `entry`; false when the archive or entry cannot be read or the
// entry is larger than kMaxLevelShotBytes.
bool ReadArchiveEntry(const std::string& archivePath, const std::string& entry, std::string* bytes);
