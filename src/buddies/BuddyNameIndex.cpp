/*
 * Finds the earliest buddy whose name fits a player's name by sorting nicknames into three tables
 * by kind of match, each split into empty, one-character and longer names. Nicknames are folded,
 * and stripped where colours do not count, when the index is built; Match prepares the player's
 * name the same way and then compares bytes. A position is a rank in m_ids, the lower one wins,
 * and -1 stands for nothing found. The best position so far is handed from table to table and can
 * only be replaced by a lower one.
 */
#include "buddies/BuddyNameIndex.h"

#include "protocol/ColorCodes.h"

#include <algorithm>
#include <cstring>

namespace {

// The stripped names are compared as they fit a 100-byte buffer.
constexpr int kStrippedSize = 100;
// Longer raw names cannot equal a nickname (at most 199 characters).
constexpr size_t kRawCompared = 200;

char Fold(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

void FoldInPlace(char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        text[i] = Fold(text[i]);
}

std::string StrippedFolded(const char* name)
{
    char stripped[kStrippedSize];
    RemoveColorCodes(name, stripped, kStrippedSize);
    return FoldCase(stripped);
}

void Keep(int position, int& best)
{
    if (position >= 0 && (best < 0 || position < best))
        best = position;
}

} // namespace

std::string FoldCase(std::string text)
{
    FoldInPlace(text.data(), text.size());
    return text;
}

void BuddyNameIndex::PairTable::Add(std::string_view text, int position)
{
    const int key = PairKey(text, 0);
    // The bit and the map entry are set together, so a pair that passes MayStartAt is sure to be
    // in the map when Find looks it up.
    m_seen.set(key);
    m_byPair[key].push_back({std::string(text), position});
}

int BuddyNameIndex::PairTable::Find(std::string_view text, size_t at, bool whole, int best) const
{
    // The length test comes first because PairKey reads text[at + 1].
    if (at + 1 >= text.size() || !MayStartAt(text, at))
        return best;
    const int key = PairKey(text, at);
    const std::string_view rest = text.substr(at);
    for (const Entry& entry : m_byPair.at(key)) {
        // Entries were added in rising position, so the first one at or past `best` ends the
        // search.
        if (best >= 0 && entry.position >= best)
            break; // the rest come later in the list
        const bool fits = whole ? rest == entry.text : rest.starts_with(entry.text);
        if (fits)
            return entry.position;
    }
    return best;
}

BuddyNameIndex::NameTable::NameTable()
{
    std::fill(std::begin(m_single), std::end(m_single), -1);
}

void BuddyNameIndex::NameTable::Add(std::string_view text, int position)
{
    // An earlier buddy with the same name keeps it.
    if (text.empty()) {
        if (m_empty < 0)
            m_empty = position;
    } else if (text.size() == 1) {
        int& first = m_single[static_cast<unsigned char>(text[0])];
        if (first < 0)
            first = position;
        m_anySingle = true;
    } else {
        m_longer.Add(text, position);
    }
}

int BuddyNameIndex::NameTable::FindPart(std::string_view text, int best) const
{
    Keep(m_empty, best);
    const size_t length = text.size();
    if (m_anySingle) {
        for (size_t i = 0; i < length; ++i)
            Keep(m_single[static_cast<unsigned char>(text[i])], best);
    }
    for (size_t i = 0; i + 1 < length; ++i) {
        if (m_longer.MayStartAt(text, i)) // most places start no name: no call
            best = m_longer.Find(text, i, false, best);
    }
    return best;
}

int BuddyNameIndex::NameTable::FindWhole(std::string_view text, int best) const
{
    if (text.empty())
        Keep(m_empty, best);
    else if (text.size() == 1)
        Keep(m_single[static_cast<unsigned char>(text[0])], best);
    else
        best = m_longer.Find(text, 0, true, best);
    return best;
}

BuddyNameIndex::BuddyNameIndex(const std::vector<BUDDY_PATTERN>& buddies)
{
    for (const BUDDY_PATTERN& buddy : buddies) {
        // Positions count patterns, not ids, which may have gaps: ids 0 and 2 get positions 0 and
        // 1.
        const int position = static_cast<int>(m_ids.size());
        m_ids.push_back(buddy.id);
        // With both flags set, the colour-sensitive comparison wins.
        if (buddy.exactColor)
            m_raw.Add(FoldCase(buddy.name), position);
        else if (buddy.exact)
            m_stripped.Add(StrippedFolded(buddy.name.c_str()), position);
        else
            m_parts.Add(StrippedFolded(buddy.name.c_str()), position);
    }
}

int BuddyNameIndex::Match(const char* playerName) const
{
    if (m_ids.empty())
        return -1;
    const char* raw = playerName ? playerName : "";
    int best = -1;

    if (!m_raw.Empty()) {
        const size_t length = strnlen(raw, kRawCompared);
        // A length of 200 means no terminator among the first 200 bytes, so the raw table is
        // skipped.
        if (length < kRawCompared) {
            char folded[kRawCompared];
            std::memcpy(folded, raw, length);
            FoldInPlace(folded, length);
            best = m_raw.FindWhole({folded, length}, best);
        }
    }
    char stripped[kStrippedSize];
    const size_t length = StripColorCodes(raw, stripped, kStrippedSize);
    FoldInPlace(stripped, length);
    const std::string_view name(stripped, length);
    // An earlier hit does not end the search: a raw match at position 5 still gives way to a part
    // match at position 2.
    best = m_stripped.FindWhole(name, best);
    best = m_parts.FindPart(name, best);
    return best < 0 ? -1 : m_ids[best];
}
