#pragma once
// The two places passwords can live; PasswordStore.cpp chooses between them.
#include "storage/PasswordKeyring.h"
#include "storage/PasswordStore.h"

// "passwords.dat" in the user data folder, mode 0600.
// Read: a missing file is an empty store; damaged lines are skipped.
bool FilePasswordsRead(int game, GamePasswords& out);
// With `createIfMissing` false a missing file stays missing (used to drop
// entries the keyring has taken over without leaving an empty file behind).
bool FilePasswordsUpdate(int game, const GamePasswords& changes, bool createIfMissing);

// The Secret Service (libsecret). It answers when a service runs on the
// session bus and its default collection is unlocked; it never starts a
// service and never prompts.
PasswordKeyring& SecretServiceKeyring();
