#pragma once
// Each game's known servers in "<game>.servers" in the user data folder: a
// plain sequence of 516-byte SERVER_INFO images (tag "SERV", version 4101),
// no header, no count. The two password fields are written as zero bytes;
// the passwords live in the password store (storage/PasswordStore.h).
//
// Called from the user-interface thread or the shutdown worker; each function
// takes the game's collection lock for its own steps only.

// Writes game `game`'s records with cFailures below 5 or bFavorite set,
// replacing the file atomically. A file that cannot be written is not
// reported; the status field says "Saving... DONE!" in every case.
void SaveServerList(int game);

// Replaces game `game`'s records with those of its file (the user data folder,
// else the same name in the executable folder). A record with a wrong tag or
// version ends the load with an error box; the records before it stay, and a
// damaged file in the user data folder is set aside as "<file>_backup".
void LoadServerList(int game);

// SaveServerList for every game, active or not.
void SaveAllServerLists();

// LoadServerList for every game whose collection is empty.
void LoadAllServerLists();

// The lists remember which servers took a password from the store or gave one
// to it, so that a password the user cleared is removed at the next save while
// a record that merely arrived without one (a master list after the lists were
// deleted) leaves the stored entry alone. Forgets that memory.
void ForgetListedPasswords();
