#pragma once
// The lock over what the user sets: AppSettings and the server list's sort
// state (storage/Settings.h) and the configured fields of the game table
// (core/GameTable.h).
//
// Only the user-interface thread changes these values, and it holds the lock
// exclusively while it does; it reads them without the lock, since nobody
// else writes them. Every other thread holds the lock shared just long
// enough to copy what its work needs (a scan, a list rebuild, a refresh take
// such a snapshot when they start) and reads only its copy from then on, so
// a change made meanwhile applies from the next piece of work.
//
// Nothing may be waited for while the lock is held: no thread, event or other
// lock but the country selection's.
#include <shared_mutex>

std::shared_mutex& SettingsLock();
