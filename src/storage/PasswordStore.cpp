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

    GamePasswords merged;
    bool keyringOk = Keyring().Read(game, merged);
    // The file holds only what was written while the keyring did not answer
    // or refused (a keyring write drops the file's copy), so its entries are
    // the newer ones. They move into the keyring, and leave the file once all
    // of them are written there. Only after a complete keyring read: an item
    // that stayed locked must not be overwritten.
    if (keyringOk && fileOk && !fromFile.empty() && Keyring().Update(game, fromFile))
        DropFromFile(game, fromFile);
    for (const auto& entry : fromFile)
        merged[entry.first] = entry.second;
    out.insert(merged.begin(), merged.end());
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
