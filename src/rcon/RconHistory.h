#pragma once
// The console's command history: 20 entries of at most 79 characters, a
// write position (where the next command entered with Return goes) and a
// browse position (what Up and Down show, and where "Send" stores). It lives
// for the whole run and is never saved; every position wraps from 20 to 0.
#include <array>
#include <string>
#include <string_view>

class RconHistory {
public:
    static constexpr int kEntries = 20;
    static constexpr size_t kEntryChars = 79;

    // A console opens: browsing starts again at entry 0; entries and the write
    // position stay.
    void StartBrowsing() { m_browse = 0; }

    // Return in the command box: a non-empty text goes to the write position,
    // browsing continues just after it, and the write position advances.
    void StoreEntered(std::string_view text);

    // The "Send" button: the text, even empty, goes to the browse position,
    // which advances and comes back to 0 after entry 9.
    void StoreSent(std::string_view text);

    // Up: one entry back (not below 0); the entry now browsed.
    const std::string& Older();
    // Down: one entry forward (not beyond the write position); the entry now browsed.
    const std::string& Newer();

    const std::string& Entry(int index) const { return m_entries.at(static_cast<size_t>(index)); }
    int WritePosition() const { return m_write; }
    int BrowsePosition() const { return m_browse; }

private:
    void Store(int index, std::string_view text);

    std::array<std::string, kEntries> m_entries;
    int m_write = 0;
    int m_browse = 0;
};
