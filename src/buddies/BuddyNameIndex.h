#pragma once
// Which buddy a player's name stands for. A buddy passes when
//  - neither exact flag is set: its nickname, colour codes removed, occurs in
//    the player's name with colour codes removed, ignoring letter case (the
//    empty nickname occurs in every name); this includes the two names being
//    equal ignoring case;
//  - bExactMatch is set: the two names, colour codes removed, are equal
//    ignoring case;
//  - bExactMatchColor is set: the two raw names are equal ignoring case.
// Both stripped names are cut at 99 characters; case is folded for A-Z only.
//
// Built once per list change, then read by any number of scan workers at
// once: matching only reads, allocates nothing, and looks at each character
// of a name once, whatever the number of buddies.
#include <bitset>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct BUDDY_PATTERN {
    std::string name; // raw nickname
    bool exact = false;
    bool exactColor = false;
    int id = 0; // what Match returns for this buddy
};

class BuddyNameIndex {
public:
    // `buddies` in list order: of two that pass, the earlier one is reported.
    explicit BuddyNameIndex(const std::vector<BUDDY_PATTERN>& buddies);

    bool Empty() const { return m_ids.empty(); }
    // The id of the first buddy that `playerName` passes, or -1.
    int Match(const char* playerName) const;

    // Names of two characters or more, found by their first two characters.
    class PairTable {
    public:
        void Add(std::string_view text, int position);
        // The earliest name that starts at text[at] (a part of `text`), or
        // that is all of `text` when `whole`; below `best` only.
        int Find(std::string_view text, size_t at, bool whole, int best) const;
        bool Empty() const { return m_byPair.empty(); }
        // False when no name starts with text[at] and text[at + 1].
        bool MayStartAt(std::string_view text, size_t at) const { return m_seen.test(PairKey(text, at)); }

    private:
        static int PairKey(std::string_view text, size_t at)
        {
            return (static_cast<unsigned char>(text[at]) << 8) | static_cast<unsigned char>(text[at + 1]);
        }
        struct Entry {
            std::string text;
            int position;
        };
        std::bitset<65536> m_seen;
        std::unordered_map<int, std::vector<Entry>> m_byPair; // each in list order
    };

    // Names of any length, by length class; a name passes as a part of the
    // player's name or as all of it.
    class NameTable {
    public:
        NameTable();
        void Add(std::string_view text, int position);
        int FindPart(std::string_view text, int best) const;
        int FindWhole(std::string_view text, int best) const;
        bool Empty() const { return m_empty < 0 && !m_anySingle && m_longer.Empty(); }

    private:
        int m_empty = -1;
        bool m_anySingle = false;
        int m_single[256];
        PairTable m_longer;
    };

private:
    std::vector<int> m_ids;   // list position -> id
    NameTable m_parts;        // no flag: stripped, as a part
    NameTable m_stripped;     // bExactMatch: stripped, whole
    NameTable m_raw;          // bExactMatchColor: raw, whole
};

// ASCII lower-casing of a whole text (bytes above 127 unchanged).
std::string FoldCase(std::string text);
