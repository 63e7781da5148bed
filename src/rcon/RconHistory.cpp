/*
 * Keeps a ring of commands with two positions: storing an entered command moves both, while
 * storing a sent one and browsing move only the browse position.
 */
#include "rcon/RconHistory.h"

namespace {

int Wrapped(int position)
{
    return position >= RconHistory::kEntries ? 0 : position;
}

} // namespace

void RconHistory::Store(int index, std::string_view text)
{
    m_entries[static_cast<size_t>(index)] = std::string(text.substr(0, kEntryChars));
}

void RconHistory::StoreEntered(std::string_view text)
{
    if (text.empty())
        return;
    Store(m_write, text);
    m_browse = Wrapped(m_write + 1);
    m_write = Wrapped(m_write + 1);
}

void RconHistory::StoreSent(std::string_view text)
{
    Store(m_browse, text);
    // From 9 the position returns to 0; from 10 to 19 it runs on and wraps at 20.
    m_browse = m_browse == 9 ? 0 : Wrapped(m_browse + 1);
}

const std::string& RconHistory::Older()
{
    if (m_browse > 0)
        --m_browse;
    return Entry(m_browse);
}

const std::string& RconHistory::Newer()
{
    if (m_browse < m_write)
        ++m_browse;
    return Entry(m_browse);
}
