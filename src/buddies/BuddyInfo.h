#pragma once
// One buddy: a nickname to watch for, and where it was seen last. The fields
// are those of the 576-byte record that buddies.dat stores; the record is
// written and read field by field (little-endian), so the in-memory layout is
// free and the file's two reference words never reach memory.
#include <cstddef>
#include <cstdint>

struct BUDDY_INFO {
    char szName[200] = {};        // colour codes may be part of it
    char szServerName[100] = {};  // raw name of the server last seen on; empty = never seen
    char szAddress[80] = {};      // "%s:%d" of that server
    uint8_t bExactMatch = 0;      // whole name, colour codes removed, ignoring case
    uint8_t bExactMatchColor = 0; // whole name with colour codes, ignoring case
    int8_t cGameIndex = 0;        // game of that server
    uint16_t wServerKey = 0;      // its nIndex in the game's collection, low 16 bits
    uint8_t bRemoved = 0;         // removed in this run: not shown, matched or saved
    char szAddedAddress[81] = {}; // "%s:%d" of the server it was added from; kept, never read
};

inline constexpr size_t BUDDY_RECORD_SIZE = 576;

// The file image of `buddy`: reserved bytes and both reference words zero.
void WriteBuddyRecord(const BUDDY_INFO& buddy, uint8_t (&record)[BUDDY_RECORD_SIZE]);

// The buddy of one file record. Bytes 200 and 300 count as zero, so the
// server name and the address come back empty; the other text fields are cut
// at their own size, whatever an older or damaged file holds there.
BUDDY_INFO ReadBuddyRecord(const uint8_t (&record)[BUDDY_RECORD_SIZE]);
