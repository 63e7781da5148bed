#include "buddies/BuddyNameIndex.h"

#include "protocol/ColorCodes.h"

#include <algorithm>
#include <cstring>

namespace {

// The stripped names are compared as they fit a 100-byte buffer.
constexpr int kStrippedSize = 100;

std::string StrippedFolded(const char* name)
{
    char stripped[kStrippedSize];
    RemoveColorCodes(name, stripped, kStrippedSize);
    return FoldCase(stripped);
}

int PairKey(unsigned char first, unsigned char second)
{
    return (first << 8) | second;
}

void KeepFirst(std::unordered_map<std::string, int>& map, const std::string& key, int position)
{
    map.emplace(key, position); // an earlier buddy keeps the key
}

} // namespace

std::string FoldCase(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

BuddyNameIndex::BuddyNameIndex(const std::vector<BUDDY_PATTERN>& buddies)
{
    std::fill(std::begin(m_single), std::end(m_single), -1);
    for (const BUDDY_PATTERN& buddy : buddies) {
        const int position = m_count++;
        m_ids.push_back(buddy.id);
        if (buddy.exactColor) {
            KeepFirst(m_rawEqual, FoldCase(buddy.name), position);
            continue;
        }
        std::string stripped = StrippedFolded(buddy.name.c_str());
        if (buddy.exact) {
            KeepFirst(m_strippedEqual, stripped, position);
            continue;
        }
        if (stripped.empty()) {
            if (m_firstEmpty < 0)
                m_firstEmpty = position;
        } else if (stripped.size() == 1) {
            int& first = m_single[static_cast<unsigned char>(stripped[0])];
            if (first < 0)
                first = position;
        } else {
            const int key = PairKey(stripped[0], stripped[1]);
            m_pairSeen.set(key);
            m_byPair[key].push_back({std::move(stripped), position});
        }
    }
}

void BuddyNameIndex::Keep(int position, int& best) const
{
    if (position >= 0 && (best < 0 || position < best))
        best = position;
}

int BuddyNameIndex::Match(const char* playerName) const
{
    if (m_count == 0)
        return -1;
    const char* raw = playerName ? playerName : "";
    int best = m_firstEmpty;
    if (best == 0)
        return m_ids[0];

    if (!m_rawEqual.empty()) {
        if (auto found = m_rawEqual.find(FoldCase(raw)); found != m_rawEqual.end())
            Keep(found->second, best);
    }
    const std::string name = StrippedFolded(raw);
    if (!m_strippedEqual.empty()) {
        if (auto found = m_strippedEqual.find(name); found != m_strippedEqual.end())
            Keep(found->second, best);
    }
    const auto* text = reinterpret_cast<const unsigned char*>(name.data());
    const size_t length = name.size();
    for (size_t i = 0; i < length; ++i) {
        Keep(m_single[text[i]], best);
        if (i + 1 >= length)
            break;
        const int key = PairKey(text[i], text[i + 1]);
        if (!m_pairSeen.test(key))
            continue;
        for (const Substring& candidate : m_byPair.at(key)) {
            if (best >= 0 && candidate.position >= best)
                break; // the rest come later in the list
            if (candidate.text.size() <= length - i &&
                std::memcmp(text + i, candidate.text.data(), candidate.text.size()) == 0) {
                best = candidate.position;
                break;
            }
        }
    }
    return best < 0 ? -1 : m_ids[best];
}
