// passwords.dat read for every game, written back from what was read and read
// again: the store must hand back what it was given.
#include "FuzzSupport.h"

#include "core/GameTable.h"
#include "storage/PasswordStore.h"

namespace {

GamePasswords WithoutEmptyEntries(const GamePasswords& passwords)
{
    GamePasswords kept;
    for (const auto& [key, entry] : passwords)
        if (!entry.Empty())
            kept[key] = entry;
    return kept;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UsePrivateRoot();
    WriteUserFile("passwords.dat", InputText(data, size));
    GamePasswords read[MAX_GAMES];
    for (int game = 0; game < MAX_GAMES; ++game) {
        ReadGamePasswords(game, read[game]);
        read[game] = WithoutEmptyEntries(read[game]);
    }

    RemoveUserFile("passwords.dat");
    for (int game = 0; game < MAX_GAMES; ++game)
        if (!read[game].empty())
            FUZZ_REQUIRE(UpdateGamePasswords(game, read[game]), "the password store refused a write");
    for (int game = 0; game < MAX_GAMES; ++game) {
        GamePasswords again;
        ReadGamePasswords(game, again);
        FUZZ_REQUIRE(again == read[game], "stored passwords read back different");
    }
    return 0;
}
