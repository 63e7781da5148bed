// The C entry points: file handling around LandivoTable.
#include "landivo/Landivo.h"

#include "landivo/LandivoTable.h"
#include "platform/AtomicFile.h"
#include "platform/Folders.h"
#include "platform/System.h"
#include "platform/UserFileRead.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The table is about 2 MB and its IPv4 source about 9 MB today.
constexpr size_t kMaxTableBytes = 64 << 20;
constexpr size_t kMaxCsvBytes = 256 << 20;

// Guards the data folder and table (re)loads; lookups never take it.
std::mutex g_setupLock;
std::string g_dataFolder;
std::atomic<const LandivoTable*> g_table{&LandivoTable::Empty()};

// Every table ever loaded stays alive until the process ends: a lookup on
// another thread may still be reading the one a reload replaces. Never
// destroyed, so a lookup during exit cannot meet a freed table either.
std::vector<std::unique_ptr<LandivoTable>>& LoadedTables()
{
    static auto* tables = new std::vector<std::unique_ptr<LandivoTable>>;
    return *tables;
}

std::string LibraryFolder()
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&LibraryFolder), &info) && info.dli_fname) {
        std::string path = info.dli_fname;
        size_t slash = path.rfind('/');
        if (slash != std::string::npos)
            return slash == 0 ? "/" : path.substr(0, slash);
    }
    return ".";
}

std::string DataFolder()
{
    if (g_dataFolder.empty())
        g_dataFolder = LibraryFolder();
    return g_dataFolder;
}

struct FileState {
    std::string path;
    timespec mtime{};
};

bool StatRegularFile(const std::string& path, timespec& mtime)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    mtime = st.st_mtim;
    return true;
}

bool Older(const timespec& a, const timespec& b)
{
    return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}

// Reads a table or its source; false, with the reason in the debug output,
// when it is no regular file, larger than `limit` or unreadable.
bool ReadDataFile(const std::string& path, size_t limit, std::string& bytes)
{
    UserFileRead read = ReadUserFile(path, limit, bytes);
    if (!read.Ok())
        DebugOutputF("Landivo: cannot read %s: it %s\n", path.c_str(), read.Problem().c_str());
    return read.Ok();
}

// Where the table may be: the data folder first, the user data folder when
// the data folder could not be written.
std::vector<std::string> TablePaths()
{
    return {WithTrailingSlash(DataFolder()) + LANDIVO_TABLE_NAME,
            LocateUserDataFolder() + LANDIVO_TABLE_NAME};
}

// Existing table files, newest first.
std::vector<FileState> ExistingTables()
{
    std::vector<FileState> found;
    for (const std::string& path : TablePaths()) {
        FileState state{path, {}};
        if (StatRegularFile(path, state.mtime))
            found.push_back(state);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const FileState& a, const FileState& b) { return Older(b.mtime, a.mtime); });
    return found;
}

std::unique_ptr<LandivoTable> LoadTableFile(const std::string& path)
{
    std::string bytes;
    if (!ReadDataFile(path, kMaxTableBytes, bytes))
        return nullptr;
    std::string error;
    std::unique_ptr<LandivoTable> table = LandivoTable::Load(bytes, error);
    if (!table)
        DebugOutputF("Landivo: %s is damaged (%s)\n", path.c_str(), error.c_str());
    return table;
}

int32_t ConvertDatabase()
{
    std::lock_guard lock(g_setupLock);
    const std::string csvPath = WithTrailingSlash(DataFolder()) + LANDIVO_CSV_NAME;
    timespec csvTime{};
    if (!StatRegularFile(csvPath, csvTime)) {
        DebugOutputF("Landivo: no source file %s\n", csvPath.c_str());
        return LANDIVO_NO_SOURCE;
    }

    for (const FileState& table : ExistingTables()) {
        if (!Older(table.mtime, csvTime) && LoadTableFile(table.path))
            return LANDIVO_UP_TO_DATE;
    }

    std::string csv;
    if (!ReadDataFile(csvPath, kMaxCsvBytes, csv))
        return LANDIVO_NO_SOURCE;
    LandivoConvertStats stats;
    std::string image = ConvertCountryCsv(csv, &stats);
    DebugOutputF("Landivo: %zu rows, %zu skipped, %zu unknown codes, %zu clipped\n", stats.rows,
                 stats.skipped, stats.unknownCodes, stats.clipped);
    if (stats.countryRows == 0)
        return LANDIVO_NO_ROWS; // a previous good table is worth more than an empty one

    for (const std::string& path : TablePaths()) {
        CreateFolderWithParents(path.substr(0, path.rfind('/') + 1));
        if (WriteFileAtomically(path, image)) {
            DebugOutputF("Landivo: wrote %s\n", path.c_str());
            return LANDIVO_CONVERTED;
        }
        DebugOutputF("Landivo: cannot write %s\n", path.c_str());
    }
    return LANDIVO_WRITE_FAILED;
}

uint32_t LandivoInit()
{
    std::lock_guard lock(g_setupLock);
    const LandivoTable* installed = &LandivoTable::Empty();
    for (const FileState& file : ExistingTables()) {
        if (std::unique_ptr<LandivoTable> table = LoadTableFile(file.path)) {
            installed = table.get();
            LoadedTables().push_back(std::move(table));
            break;
        }
    }
    g_table.store(installed, std::memory_order_release);
    return installed->CountryRangeCount();
}

} // namespace

extern "C" {

bool LDV_SetPath(const char* folder)
{
    if (!folder || !*folder)
        return false;
    try {
        std::lock_guard lock(g_setupLock);
        g_dataFolder = folder;
        return true;
    } catch (...) {
        return false;
    }
}

int32_t fnConvertDatabase(void)
{
    try {
        return ConvertDatabase();
    } catch (...) {
        DebugOutput("Landivo: conversion failed (out of memory)\n");
        return LANDIVO_WRITE_FAILED;
    }
}

uint32_t fnLandivoInit(void)
{
    try {
        return LandivoInit();
    } catch (...) {
        DebugOutput("Landivo: loading failed (out of memory)\n");
        g_table.store(&LandivoTable::Empty(), std::memory_order_release);
        return 0;
    }
}

const char* fnLandivo2(uint32_t ip, uint32_t* index, char* scratch, char* code)
{
    LandivoMatch match = g_table.load(std::memory_order_acquire)->Lookup(ip);
    if (index)
        *index = match.country->nFlagIndex;
    if (code)
        std::memcpy(code, match.country->szCode, 3);
    if (scratch)
        FormatAddressRange(match.first, match.last, scratch);
    return match.country->szName;
}

} // extern "C"
