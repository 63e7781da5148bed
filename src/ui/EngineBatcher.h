#pragma once
// Gathers the engine's frequent events between two repaints of the window:
// scan workers report every server, the window applies what gathered every
// few tens of milliseconds. Thread-safe; no Qt, so it is tested on its own.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

struct ENGINE_BATCH {
    // The visible list was replaced: the rows are read afresh, and the
    // appends and changes reported before it are part of that.
    bool listReplaced = false;
    // Rows were appended to the visible list (after any replacement).
    bool rowsAppended = false;
    // Records whose fields changed, as (game, nIndex), each once.
    std::vector<std::pair<int, int32_t>> changed;
    // Too many changes to list: every row is read again.
    bool allChanged = false;
    std::optional<std::pair<int, int>> progress; // done, total
    std::optional<std::string> scanText;
    // Nicknames of the buddies found, one notice each, in the order found.
    std::vector<std::string> buddiesSeen;

    bool Empty() const
    {
        return !listReplaced && !rowsAppended && changed.empty() && !allChanged && !progress &&
               !scanText && buddiesSeen.empty();
    }
};

class EngineBatcher {
public:
    // Changes listed one by one up to this many per batch.
    explicit EngineBatcher(size_t maxListedChanges = 8192) : m_maxListed(maxListedChanges) {}

    void ServerChanged(int game, int32_t nIndex);
    void RowsAppended();
    void ListReplaced();
    void Progress(int done, int total);
    void ScanText(const std::string& text);
    void BuddySeen(const std::string& nickname);
    // A status line was shown: a scan line gathered before it is older.
    void StatusShown();
    // The refresh ended: its progress and scan line are history.
    void RefreshEnded();

    // Everything gathered since the last call; the batcher starts empty again.
    ENGINE_BATCH Take();

private:
    std::mutex m_mutex;
    ENGINE_BATCH m_batch;
    std::unordered_set<int64_t> m_listed;
    size_t m_maxListed;
};
