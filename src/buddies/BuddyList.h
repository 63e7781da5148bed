#pragma once
// The process's one buddy list, in insertion order, and buddies.dat.
//
// Written by the GUI thread (load, add, edit, remove, save, free); read and
// its seen-on fields written by whichever thread parsed a server's status
// (scan workers, the GUI thread) through MatchBuddies. One mutex guards the
// nodes; every change also builds a new name index that the matchers share
// without holding the mutex.
//
// A buddy is named by its id: its position in the list, stable until the list
// is freed or loaded again (whoever shows ids then reads the list afresh).
#include "buddies/BuddyInfo.h"
#include "buddies/BuddyNameIndex.h"
#include "core/ServerInfo.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

struct BUDDY_ROW {
    int id;
    BUDDY_INFO buddy;
};

// What the matchers read: the index of one state of the list.
struct BUDDY_MATCH_STATE {
    uint64_t generation; // changes whenever the list is freed or loaded
    BuddyNameIndex index;
};

// Replaces the list with buddies.dat of the user data folder, or of the
// program's folder when there is none; no file gives an empty list. A
// trailing piece shorter than a record is ignored.
void LoadBuddyList();
// Writes the buddies not removed, in order, to buddies.dat in the user data
// folder (whole, through a temporary file). A list without any node writes
// nothing; one whose nodes are all removed writes an empty file.
void SaveBuddyList();
// Releases every node; nothing is matched until the next load or add.
void FreeBuddyList();

// Appends a buddy. With `from`, it starts as seen on that server (so it can be
// joined at once) and keeps that server's address as where it was added.
int AddBuddy(std::string_view name, const SERVER_INFO* from = nullptr, bool exact = false,
             bool exactColor = false);
// Replaces the nickname and the two flags. False when `id` names no buddy.
bool EditBuddy(int id, std::string_view name, bool exact, bool exactColor);
// Marks the buddy removed. False when `id` names no buddy.
bool RemoveBuddy(int id);

// The buddies not removed, in list order.
std::vector<BUDDY_ROW> BuddyRows();
// Any buddy (removed ones too) by id.
std::optional<BUDDY_INFO> BuddyById(int id);

// The index matchers use now (null: no buddy to match).
std::shared_ptr<const BUDDY_MATCH_STATE> CurrentBuddyMatchState();

// Records that buddy `id` of list state `generation` plays on `server`: its
// server name, address, game and key. Returns true when this is the first
// time in the current notice round that the buddy is reported on that server
// (the caller then raises the notice); false also when the list changed
// meanwhile and the buddy is gone.
bool RecordBuddySeen(uint64_t generation, int id, const SERVER_INFO& server);
// A new refresh: every buddy may be reported once more on every server.
void StartBuddyNoticeRound();
