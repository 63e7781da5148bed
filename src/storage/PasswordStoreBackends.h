#pragma once
// The two places passwords can live; PasswordStore.cpp chooses between them.
#include "storage/PasswordStore.h"

// "passwords.dat" in the user data folder, mode 0600.
// Read: a missing file is an empty store; damaged lines are skipped.
bool FilePasswordsRead(int game, GamePasswords& out);
// With `createIfMissing` false a missing file stays missing (used to drop
// entries the keyring has taken over without leaving an empty file behind).
bool FilePasswordsUpdate(int game, const GamePasswords& changes, bool createIfMissing);

// True when a Secret Service runs on the session bus and its default
// collection is unlocked. Never starts a service, never prompts.
bool SecretServiceAnswers();
bool SecretPasswordsRead(int game, GamePasswords& out);
bool SecretPasswordsUpdate(int game, const GamePasswords& changes);
