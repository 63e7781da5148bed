/*
 * Replaces the current game's visible list with the records that match a typed text. The
 * collection is walked by index, each record being copied under servers.lock and matched outside
 * it, so other threads wait for one copy at a time. Matches gather in a local vector that is moved
 * in under both locks; the sort runs after their release because it takes them itself.
 */
#include "browse/ServerSearch.h"

#include "browse/ServerSort.h"
#include "core/GameTable.h"
#include "core/Text.h"
#include "core/EngineEvents.h"
#include "protocol/ColorCodes.h"
#include "core/ServerCollection.h"
#include "storage/Settings.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr size_t kNameKeyLength = 49;

// Only plain letters fold; bytes 128 and above are kept as they are.
void ToLowerAscii(std::string& text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
}

// The range includes the characters between 'Z' and 'a', so a tag such as [abc] searches names,
// while a leading digit searches addresses.
bool IsNameSearch(const char* text)
{
    const unsigned char first = static_cast<unsigned char>(text[0]);
    return first >= 'A' && first <= 'z';
}

// Only the record's name is folded here, so key must already be in lower case.
bool NameMatches(const SERVER_INFO& record, const std::string& key)
{
    char plain[sizeof(record.szServerName)];
    RemoveColorCodes(record.szServerName, plain, static_cast<int32_t>(sizeof(plain)));
    std::string name(plain);
    ToLowerAscii(name);
    return name.find(key) != std::string::npos;
}

bool AddressMatches(const SERVER_INFO& record, const char* text)
{
    std::string address(FieldText(record.szAddress));
    if (address.find(text) != std::string::npos)
        return true;
    address += ':' + std::to_string(record.nPort);
    return address.find(text) != std::string::npos;
}

} // namespace

int SearchServerList(const char* text)
{
    if (!text || text[0] == '\0')
        return 0;
    std::string key(text, strnlen(text, kNameKeyLength));
    ToLowerAscii(key);

    const int current = g_currentGame;
    if (current < 0 || current >= MAX_GAMES)
        return 0;
    SERVER_COLLECTION& servers = GameServers(current);
    size_t count;
    {
        std::lock_guard<std::mutex> lock(servers.lock);
        count = servers.vServers.size();
    }
    if (count == 0)
        return 0;

    // Reports zero rows for now; the sort at the end reports the real length.
    ReportEngineEvent([&](EngineEvents& events) { events.VisibleListChanged(current, 0); });
    const bool byName = IsNameSearch(text);
    std::vector<SERVER_REF> found;
    SERVER_INFO copy;
    for (size_t i = 0; i < count; ++i) {
        {
            std::lock_guard<std::mutex> lock(servers.lock);
            if (!servers.CopyOutLocked(static_cast<int32_t>(i), copy))
                break; // the collection was emptied meanwhile
        }
        if (byName ? NameMatches(copy, key) : AddressMatches(copy, text))
            found.push_back({copy.nIndex, copy.cGameIndex});
    }
    {
        // rowLock comes before lock, as in the sort and the rebuild; the reverse order could
        // deadlock with them.
        std::lock_guard<std::mutex> rows(servers.rowLock);
        std::lock_guard<std::mutex> lock(servers.lock);
        servers.vVisible = std::move(found);
    }
    SortVisibleListOf(servers, LastSortColumn); // also sets the item count
    return 0;
}
