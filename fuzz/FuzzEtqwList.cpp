// The ET Quake Wars list file, loaded into an empty collection.
#include "FuzzSupport.h"

#include "core/GameTable.h"
#include "core/ServerCollection.h"
#include "protocol/EtqwList.h"
#include "protocol/Records.h"

#include <mutex>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UsePrivateRoot();
    // A token that starts with a letter is looked up by name.
    static const bool isolated = (RequireLoopbackOnly(), true);
    (void)isolated;
    WriteUserFile(ETQW_LIST_FILE, InputText(data, size));
    int32_t loaded = LoadEtqwServerList();
    {
        SERVER_COLLECTION& servers = GameServers(GAME_ETQW);
        std::lock_guard<std::mutex> guard(servers.lock);
        FUZZ_REQUIRE(servers.vServers.size() == static_cast<size_t>(loaded),
                     "the loaded count differs from the collection");
    }
    ClearAllServerLists();
    return 0;
}
