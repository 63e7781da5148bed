#include "storage/PasswordStore.h"

#include "core/EventLog.h"
#include "storage/PasswordStoreBackends.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

bool FileForced()
{
    const char* choice = std::getenv("VALTORIN_PASSWORD_STORE");
    return choice && std::strcmp(choice, "file") == 0;
}

// The bus probe costs a round trip; the answer holds for the session.
bool KeyringAvailable()
{
    static std::once_flag probed;
    static bool available = false;
    std::call_once(probed, [] { available = SecretServiceAnswers(); });
    return available;
}

} // namespace

PasswordBackend ActivePasswordBackend()
{
    if (FileForced())
        return PasswordBackend::File;
    return KeyringAvailable() ? PasswordBackend::SecretService : PasswordBackend::File;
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
    bool keyringOk = SecretPasswordsRead(game, fromKeyring);
    GamePasswords fileOnly;
    for (const auto& entry : fromFile) {
        if (!fromKeyring.count(entry.first))
            fileOnly.insert(entry);
    }
    // Entries written while no keyring answered move into it, so the file
    // copy does not outlive them. Only after a complete keyring read: an
    // item that stayed locked must not be overwritten.
    if (keyringOk && fileOk && !fromFile.empty() && SecretPasswordsUpdate(game, fileOnly)) {
        GamePasswords dropped;
        for (const auto& entry : fromFile)
            dropped[entry.first] = {};
        FilePasswordsUpdate(game, dropped, false);
    }
    out.insert(fromKeyring.begin(), fromKeyring.end());
    out.insert(fileOnly.begin(), fileOnly.end());
    return keyringOk && fileOk;
}

bool UpdateGamePasswords(int game, const GamePasswords& changes)
{
    if (changes.empty())
        return true;
    if (ActivePasswordBackend() == PasswordBackend::SecretService) {
        if (SecretPasswordsUpdate(game, changes)) {
            // The keyring now holds these servers: a file copy would only go stale.
            GamePasswords dropped;
            for (const auto& entry : changes)
                dropped[entry.first] = {};
            FilePasswordsUpdate(game, dropped, false);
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
