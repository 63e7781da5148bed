#pragma once
// The "Delete ALL  servers" command: after the user confirms, and only while
// no refresh runs, empties every game's collection and deletes every game's
// server list file in the user data folder. Backups and stored passwords stay.
// User-interface thread only. True when the lists were deleted.
bool DeleteAllServers();
