/*
 * Merges events into one pending batch until Take() hands it over whole and starts a fresh one.
 * One mutex guards the batch and m_listed together, because a key is in the set exactly while its
 * pair is in m_batch.changed.
 */
#include "ui/EngineBatcher.h"

namespace {

int64_t Key(int game, int32_t nIndex)
{
    // The unsigned cast stops a negative index from overwriting the game bits: game 2, index 5
    // gives 0x200000005.
    return (static_cast<int64_t>(game) << 32) | static_cast<uint32_t>(nIndex);
}

} // namespace

void EngineBatcher::ServerChanged(int game, int32_t nIndex)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_batch.allChanged || !m_listed.insert(Key(game, nIndex)).second)
        return;
    // With a limit of 2, the third distinct record drops the list and sets allChanged; later
    // changes then return early.
    if (m_batch.changed.size() >= m_maxListed) {
        m_batch.allChanged = true;
        m_batch.changed.clear();
        m_listed.clear();
        return;
    }
    m_batch.changed.emplace_back(game, nIndex);
}

void EngineBatcher::RowsAppended()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_batch.rowsAppended = true;
}

void EngineBatcher::ListReplaced()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Reading the new list reads every record as it is now.
    m_batch.listReplaced = true;
    // Progress, scan text and buddies are not part of the list, so they stay.
    m_batch.rowsAppended = false;
    m_batch.changed.clear();
    m_batch.allChanged = false;
    m_listed.clear();
}

void EngineBatcher::Progress(int done, int total)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_batch.progress = std::make_pair(done, total);
}

void EngineBatcher::ScanText(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_batch.scanText = text;
}

void EngineBatcher::BuddySeen(const std::string& nickname)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_batch.buddiesSeen.push_back(nickname);
}

void EngineBatcher::StatusShown()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_batch.scanText.reset();
}

void EngineBatcher::RefreshEnded()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_batch.progress.reset();
    m_batch.scanText.reset();
}

ENGINE_BATCH EngineBatcher::Take()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ENGINE_BATCH taken = std::move(m_batch);
    // Moving leaves the flags and filled optionals set, so the batch is assigned afresh.
    m_batch = ENGINE_BATCH{};
    m_listed.clear();
    return taken;
}
