#pragma once
// The desktop keyring as the password store sees it: the Secret Service in
// the program, a stand-in of the tests' own in the tests.
#include "storage/PasswordStore.h"

class PasswordKeyring {
public:
    virtual ~PasswordKeyring() = default;

    // True when the keyring can be used without anyone being asked anything.
    virtual bool Answers() = 0;
    // Adds every entry of game `game` to `out`; false when some could not be read.
    virtual bool Read(int game, GamePasswords& out) = 0;
    // Sets each entry of `changes`, or removes it when both passwords are
    // empty; false when any of them could not be written.
    virtual bool Update(int game, const GamePasswords& changes) = 0;
};

// Puts `keyring` in the Secret Service's place; nullptr puts the Secret Service back.
void SetPasswordKeyringForTests(PasswordKeyring* keyring);
