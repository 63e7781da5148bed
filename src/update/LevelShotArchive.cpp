/*
 * Reads pictures out of zip archives with libzip. ListLevelShots matches names in lower case but
 * returns the stored spelling, which ReadArchiveEntry needs because its lookup is case-sensitive.
 * Each call opens the archive afresh and closes it on return, so nothing is shared between calls.
 */
#include "update/LevelShotArchive.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace {

struct ZipCloser {
    // zip_discard closes without writing anything back, which suits archives opened read-only.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ZipCloser>;

struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

Archive Open(const std::string& path)
{
    int error = 0;
    return Archive(zip_open(path.c_str(), ZIP_RDONLY, &error));
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

std::vector<LevelShotEntry> ListLevelShots(const std::string& archivePath)
{
    std::vector<LevelShotEntry> shots;
    Archive archive = Open(archivePath);
    if (!archive)
        return shots;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    const std::string folder = "levelshots/";
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0);
        if (!name)
            continue;
        const std::string lower = Lower(name);
        // The folder has 11 characters and the ending 4, so a name needs at least 16.
        // "levelshots/.jpg" has 15 and is passed over, and the lengths subtracted below cannot
        // wrap.
        if (lower.rfind(folder, 0) != 0 || lower.size() <= folder.size() + 4)
            continue;
        const std::string ending = lower.substr(lower.size() - 4);
        // "levelshots/Oasis.JPG" has 20 characters, so 5 are taken from position 11: "oasis". A
        // slash left in this part means a deeper folder, and the entry is skipped.
        const std::string map = lower.substr(folder.size(), lower.size() - folder.size() - 4);
        if ((ending == ".jpg" || ending == ".tga") && map.find('/') == std::string::npos)
            shots.push_back({map, name});
    }
    return shots;
}

bool ReadArchiveEntry(const std::string& archivePath, const std::string& entry, std::string* bytes)
{
    bytes->clear();
    Archive archive = Open(archivePath);
    if (!archive)
        return false;
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The size field means something only when its valid bit is set, so that is tested before the
    // limit.
    if (zip_stat(archive.get(), entry.c_str(), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) ||
        stat.size > kMaxLevelShotBytes)
        return false;
    // Declared after the archive and so destroyed before it: the entry is closed while its archive
    // is still open.
    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive.get(), stat.index, 0));
    if (!file)
        return false;
    // Read one byte past the limit: an entry that delivers more than its
    // directory claims is refused too.
    bytes->resize(kMaxLevelShotBytes + 1);
    zip_int64_t total = 0;
    // One zip_fread may deliver less than asked for, so reading goes on until the entry ends or
    // the buffer is full.
    while (total < static_cast<zip_int64_t>(bytes->size())) {
        const zip_int64_t got =
            zip_fread(file.get(), bytes->data() + total, static_cast<zip_uint64_t>(bytes->size()) - total);
        if (got < 0) {
            bytes->clear();
            return false;
        }
        if (got == 0)
            break;
        total += got;
    }
    // Exactly 4194304 bytes still pass; a full buffer means one more and is refused, with `bytes`
    // left empty.
    if (total > static_cast<zip_int64_t>(kMaxLevelShotBytes)) {
        bytes->clear();
        return false;
    }
    bytes->resize(static_cast<size_t>(total));
    return true;
}
