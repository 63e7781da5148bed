#pragma once
// Read-only access to the registry of the user's Wine prefix, so that games
// installed under Wine are found. $WINEPREFIX (default ~/.wine) holds
// system.reg (HKEY_LOCAL_MACHINE) and user.reg (HKEY_CURRENT_USER).
#include <cstdint>

enum class RegistryHive { LocalMachine, CurrentUser };

// Reads the string value `valueName` (empty or null: the key's default value)
// of `keyPath` (backslash-separated, matched without regard to case; the
// 32-bit Wow6432Node view is consulted as well) into `buffer`.
// *size is the buffer's capacity in bytes on entry and the stored length,
// terminator included, on success. Returns `buffer` on success and null on
// any failure (missing file, key or value, not a string, too long for the
// buffer); on failure the buffer is left as it was.
char* ReadRegistryString(RegistryHive hive, const char* keyPath, const char* valueName,
                         char* buffer, uint32_t* size);
