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
// once: the matching itself only reads.
#include <bitset>
#include <string>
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

    bool Empty() const { return m_count == 0; }
    // The id of the first buddy that `playerName` passes, or -1.
    int Match(const char* playerName) const;

private:
    struct Substring {
        std::string text; // stripped and folded, two characters or more
        int position;
    };
    void Keep(int position, int& best) const;

    int m_count = 0;
    std::vector<int> m_ids;           // list position -> id
    int m_firstEmpty = -1;            // first substring buddy whose name strips to nothing
    int m_single[256];                // one-character names: first position per character
    std::bitset<65536> m_pairSeen;    // first two characters of the longer names
    std::unordered_map<int, std::vector<Substring>> m_byPair; // in list order
    std::unordered_map<std::string, int> m_strippedEqual;     // bExactMatch names
    std::unordered_map<std::string, int> m_rawEqual;          // bExactMatchColor names
};

// ASCII lower-casing of a whole text (bytes above 127 unchanged).
std::string FoldCase(std::string text);
