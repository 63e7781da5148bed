#include "storage/PasswordStore.h"

#include "core/EventLog.h"
#include "storage/PasswordStoreBackends.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<PasswordKeyring*> g_keyringForTests{nullptr};

bool FileForced()
{
    const char* choice = std::getenv("VALTORIN_PASSWORD_STORE");
    return choice && std::strcmp(choice, "file") == 0;
}

PasswordKeyring& Keyring()
{
    PasswordKeyring* keyring = g_keyringForTests.load();
    return keyring ? *keyring : SecretServiceKeyring();
}

// The keyring now holds these servers: a file copy would only go stale.
void DropFromFile(int game, const GamePasswords& entries)
{
    GamePasswords dropped;
    for (const auto& entry : entries)
        dropped[entry.first] = {};
    FilePasswordsUpdate(game, dropped, false);
}

} // namespace

void SetPasswordKeyringForTests(PasswordKeyring* keyring)
{
    g_keyringForTests.store(keyring);
}

PasswordBackend ActivePasswordBackend()
{
    if (FileForced())
        return PasswordBackend::File;
    return Keyring().Answers() ? PasswordBackend::SecretService : PasswordBackend::File;
}

bool ReadGamePasswords(int game, GamePasswords& out)
{
    GamePasswords fromFile;
    bool fileOk = FilePasswordsRead(game, fromFile);
    if (ActivePasswordBackend() == PasswordBackend::File) {
        out.insert(fromFile.begin(), fromFile.end());
        return fileOk;
    }

    GamePasswords fromKeyring;
    bool keyringOk = Keyring().Read(game, fromKeyring);
    GamePasswords fileOnly;
    for (const auto& entry : fromFile) {
        if (!fromKeyring.count(entry.first))
            fileOnly.insert(entry);
    }
    // Entries written while no keyring answered move into it, so the file
    // copy does not outlive them. Only after a complete keyring read: an
    // item that stayed locked must not be overwritten.
    if (keyringOk && fileOk && !fromFile.empty() && Keyring().Update(game, fileOnly))
        DropFromFile(game, fromFile);
    out.insert(fromKeyring.begin(), fromKeyring.end());
    out.insert(fileOnly.begin(), fileOnly.end());
    return keyringOk && fileOk;
}

bool UpdateGamePasswords(int game, const GamePasswords& changes)
{
    if (changes.empty())
        return true;
    if (ActivePasswordBackend() == PasswordBackend::SecretService) {
        if (Keyring().Update(game, changes)) {
            DropFromFile(game, changes);
            return true;
        }
        LogMessage(LOG_SYSCALL, "Secret Service refused the server passwords; using %s.\n",
                   "passwords.dat");
    }
    bool ok = FilePasswordsUpdate(game, changes, true);
    if (!ok)
        LogMessage(LOG_SYSCALL, "Could not write the server password store.\n");
    return ok;
}
