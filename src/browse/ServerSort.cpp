#include "browse/ServerSort.h"

#include "browse/CompareText.h"
#include "core/GameTable.h"
#include "core/SettingsLock.h"
#include "core/Text.h"
#include "core/EngineEvents.h"
#include "storage/Settings.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <string_view>
#include <vector>

namespace {

// The bytes of a text column's key, prepared so that a plain byte
// comparison (a key before every longer key it begins) gives the column's order.
struct TEXT_KEY {
    uint8_t length;
    unsigned char bytes[100];
};

// One entry being sorted: a number column's key, or the first bytes of a
// text key (most comparisons end there), and the entry's position in the
// copied list. Kept small so the sort runs over contiguous memory.
inline constexpr size_t kPrefixParts = 3; // 24 bytes: past colour codes and clan tags

struct SORT_ITEM {
    int64_t number;
    uint64_t prefix[kPrefixParts];
    uint32_t position;
};

bool IsTextColumn(int column)
{
    return column == 3 || column == 5 || column == 6 || column == 8 || column == 10;
}

template <size_t N>
void FoldedKey(TEXT_KEY& key, const char (&field)[N])
{
    key.length = static_cast<uint8_t>(CompareTextKey(FieldText(field), key.bytes, sizeof(key.bytes)));
}

// The country column compares bytes as they are: letter case counts.
template <size_t N>
void ByteKey(TEXT_KEY& key, const char (&field)[N])
{
    key.length = static_cast<uint8_t>(FieldText(field).copy(reinterpret_cast<char*>(key.bytes), sizeof(key.bytes)));
}

// Servers on one host order by port: after the host's text come a zero byte
// (a shorter host still sorts first) and the port, high byte first.
void AppendPort(TEXT_KEY& key, int32_t port)
{
    if (key.length + 3u > sizeof(key.bytes))
        return;
    const auto value = static_cast<uint16_t>(port);
    key.bytes[key.length++] = 0;
    key.bytes[key.length++] = static_cast<unsigned char>(value >> 8);
    key.bytes[key.length++] = static_cast<unsigned char>(value & 0xFF);
}

TEXT_KEY TextKey(const SERVER_INFO& r, int column)
{
    TEXT_KEY key;
    switch (column) {
    case 3: FoldedKey(key, r.szServerName); break;
    case 5: FoldedKey(key, r.szMapName); break;
    case 6: FoldedKey(key, r.szMod); break;
    case 8: ByteKey(key, r.szCountry); break;
    default:
        FoldedKey(key, r.szAddress);
        AppendPort(key, r.nPort);
        break;
    }
    return key;
}

int64_t NumberKey(const SERVER_INFO& r, int column)
{
    switch (column) {
    case 0: return static_cast<int8_t>(r.bPunkBuster);
    case 1: return static_cast<int8_t>(r.bNeedPass);
    case 2: return static_cast<int8_t>(r.bRanked);
    case 4: return r.wGameType;
    case 7: return r.nPlayers;
    case 9: return static_cast<uint32_t>(r.dwPing);
    default: return 0;
    }
}

// Eight key bytes from `from` on as one number of the same order (shorter
// keys are padded with zero bytes; ties fall back to the whole key).
uint64_t Prefix(const TEXT_KEY& key, size_t from)
{
    uint64_t prefix = 0;
    for (size_t i = from; i < from + 8; ++i)
        prefix = (prefix << 8) | (i < key.length ? key.bytes[i] : 0u);
    return prefix;
}

int CompareTextKeys(const TEXT_KEY& a, const TEXT_KEY& b)
{
    const int order = std::memcmp(a.bytes, b.bytes, std::min(a.length, b.length));
    if (order != 0)
        return order > 0 ? 1 : -1;
    return (a.length > b.length) - (a.length < b.length);
}

// The positions of `refs` ordered by the record they name (a counting sort;
// entries naming none of the `records` records come last).
std::vector<uint32_t> RecordOrder(const std::vector<SERVER_REF>& refs, size_t records)
{
    std::vector<uint32_t> start(records + 2, 0);
    const auto bucket = [records](int32_t index) {
        return (index >= 0 && static_cast<size_t>(index) < records) ? static_cast<size_t>(index) : records;
    };
    for (const SERVER_REF& ref : refs)
        ++start[bucket(ref.nIndex) + 1];
    for (size_t i = 1; i < start.size(); ++i)
        start[i] += start[i - 1];
    std::vector<uint32_t> order(refs.size());
    for (uint32_t position = 0; position < refs.size(); ++position)
        order[start[bucket(refs[position].nIndex)]++] = position;
    return order;
}

// vVisible's entries in the order of `column`. Takes `servers.lock` only
// while it copies the entries and their keys.
std::vector<SERVER_REF> SortedRefs(SERVER_COLLECTION& servers, int column, bool greaterFirst)
{
    const bool text = IsTextColumn(column);
    std::vector<SERVER_REF> refs;
    std::vector<SORT_ITEM> items;
    std::vector<TEXT_KEY> keys;
    {
        // Only the keys are copied under the lock; the sort runs without it,
        // so scan workers are not held up.
        std::lock_guard<std::mutex> lock(servers.lock);
        refs = servers.vVisible;
        items.resize(refs.size());
        if (text)
            keys.resize(refs.size());
        static const SERVER_INFO kMissing{};
        // The records are read in collection order, not in the list's: a
        // sorted list jumps all over the records, and the cache misses of
        // that walk would cost more than the sort.
        for (uint32_t position : RecordOrder(refs, servers.vServers.size())) {
            const int32_t index = refs[position].nIndex;
            const bool known = index >= 0 && static_cast<size_t>(index) < servers.vServers.size();
            const SERVER_INFO& r = known ? servers.vServers[static_cast<size_t>(index)] : kMissing;
            if (text) {
                keys[position] = TextKey(r, column);
                SORT_ITEM& item = items[position] = {0, {}, position};
                for (size_t part = 0; part < kPrefixParts; ++part)
                    item.prefix[part] = Prefix(keys[position], part * 8);
            } else {
                items[position] = {NumberKey(r, column), {}, position};
            }
        }
    }
    // Pass one orders by the number or the text prefix alone, so it never
    // leaves the contiguous items. Equal keys keep their order through the
    // position, so the quicker unstable sort gives a stable result.
    const auto samePrefix = [](const SORT_ITEM& a, const SORT_ITEM& b) {
        return a.number == b.number && std::equal(a.prefix, a.prefix + kPrefixParts, b.prefix);
    };
    std::sort(items.begin(), items.end(), [&](const SORT_ITEM& a, const SORT_ITEM& b) {
        if (a.number != b.number)
            return greaterFirst ? a.number > b.number : a.number < b.number;
        for (size_t part = 0; part < kPrefixParts; ++part) {
            if (a.prefix[part] != b.prefix[part])
                return greaterFirst ? a.prefix[part] > b.prefix[part] : a.prefix[part] < b.prefix[part];
        }
        return a.position < b.position;
    });
    // Pass two settles each run of texts with the same prefix by the whole
    // key; a run is short, so its keys stay in the cache.
    if (text) {
        for (auto run = items.begin(); run != items.end();) {
            const auto end = std::find_if_not(run, items.end(),
                                              [&](const SORT_ITEM& item) { return samePrefix(item, *run); });
            if (end - run > 1) {
                std::sort(run, end, [&](const SORT_ITEM& a, const SORT_ITEM& b) {
                    const int order = CompareTextKeys(keys[a.position], keys[b.position]);
                    if (order != 0)
                        return greaterFirst ? order > 0 : order < 0;
                    return a.position < b.position;
                });
            }
            run = end;
        }
    }
    std::vector<SERVER_REF> sorted;
    sorted.reserve(items.size());
    for (const SORT_ITEM& item : items)
        sorted.push_back(refs[item.position]);
    return sorted;
}

// What every sort ends with, whether or not it had a list to sort.
void ShowSorted(int game, int column, bool flag, size_t length)
{
    ReportEngineEvent([&](EngineEvents& events) {
        events.SortChanged(column, flag);
        events.VisibleListChanged(game, static_cast<int>(length));
    });
}

void StoreLastSortColumn(int column)
{
    std::unique_lock lock(SettingsLock());
    LastSortColumn = column;
}

} // namespace

bool ServerListSortFlag(int column)
{
    return column >= 0 && column < SORT_COLUMNS && ServerListSortAscending[column] != 0;
}

void SortVisibleListAs(SERVER_COLLECTION& servers, int column, bool flag)
{
    size_t length = 0;
    if (column >= 0 && column < SERVER_SORT_COLUMNS) {
        // No row may be appended between the copy and the swap, or it would be lost.
        std::lock_guard<std::mutex> rows(servers.rowLock);
        std::vector<SERVER_REF> sorted = SortedRefs(servers, column, column == 4 ? !flag : flag);
        std::lock_guard<std::mutex> lock(servers.lock);
        servers.vVisible = std::move(sorted);
        length = servers.vVisible.size();
    } else {
        std::lock_guard<std::mutex> lock(servers.lock);
        length = servers.vVisible.size();
    }
    ShowSorted(GameOfCollection(servers), column, flag, length);
}

void SortVisibleListOf(SERVER_COLLECTION& servers, int column)
{
    SortVisibleListAs(servers, column, ServerListSortFlag(column));
    StoreLastSortColumn(column);
}

void SortVisibleList(int column)
{
    const int current = g_currentGame;
    if (current >= 0 && current < MAX_GAMES) {
        SortVisibleListOf(GameServers(current), column);
        return;
    }
    ShowSorted(-1, column, ServerListSortFlag(column), 0);
    StoreLastSortColumn(column);
}

void ClickServerListHeader(int column)
{
    if (column >= 0 && column < SORT_COLUMNS) {
        std::unique_lock lock(SettingsLock());
        ServerListSortAscending[column] = ServerListSortAscending[column] == 0 ? 1 : 0;
    }
    SortVisibleList(column);
}
