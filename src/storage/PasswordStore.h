#pragma once
// The per-user store of server passwords: for each game, address text and
// port, the remote-console password and the join password. The server list
// files never hold them.
//
// Backends: the Secret Service (libsecret, schema "org.valtorin.ServerPassword")
// when one is running on the session bus and its default collection is
// unlocked, so nothing ever prompts; otherwise "passwords.dat" in the user
// data folder, readable by the user alone. VALTORIN_PASSWORD_STORE=file forces
// the file (the tests' sandbox sets it); =secret asks for the Secret Service
// and still falls back to the file when none answers. Tests of the keyring
// path put a keyring of their own in its place (PasswordKeyring.h).
//
// No function here logs or shows a password.
#include <map>
#include <string>
#include <utility>

struct SERVER_PASSWORDS {
    std::string rcon;
    std::string join;

    bool Empty() const { return rcon.empty() && join.empty(); }
    bool operator==(const SERVER_PASSWORDS&) const = default;
};

// Address text and port of one server of one game.
using PasswordKey = std::pair<std::string, int>;
using GamePasswords = std::map<PasswordKey, SERVER_PASSWORDS>;

enum class PasswordBackend { File, SecretService };

// The backend the next call will use (the Secret Service probe runs once per process).
PasswordBackend ActivePasswordBackend();

// Every stored entry of game `game`. With the Secret Service, entries a file
// store still holds (written while no keyring answered, or while it refused
// writes) are included and win over the keyring's older copies. Returns false
// when the store could not be read; `out` then holds what could be read. A
// damaged file yields its readable entries.
bool ReadGamePasswords(int game, GamePasswords& out);

// Applies `changes` to game `game`'s entries in one go: an entry with both
// passwords empty is removed, any other one is set. Returns false when the
// store could not be written.
bool UpdateGamePasswords(int game, const GamePasswords& changes);
