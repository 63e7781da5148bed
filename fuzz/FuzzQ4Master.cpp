// One idTech 4 master reply datagram merged into an empty collection. The
// first byte picks Quake 4 or ET Quake Wars.
#include "FuzzSupport.h"

#include "core/GameTable.h"
#include "core/ServerCollection.h"
#include "protocol/MasterQuery.h"
#include "protocol/Records.h"

#include <climits>
#include <mutex>

// Feeds one datagram to the idTech 4 master parser and checks that the number it reports fits the
// datagram and equals what the collection holds. Inputs share the collection, so it is cleared at
// the end of each.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UsePrivateRoot();
    if (size < 1 || size > INT_MAX)
        return 0;
    // Only the lowest bit counts: an odd first byte picks ET Quake Wars.
    const int game = (data[0] & 1) ? GAME_ETQW : GAME_Q4;
    const int32_t length = static_cast<int32_t>(size - 1);

    int32_t added = Q4_ParseServers(reinterpret_cast<const char*>(data + 1), length, game, nullptr);
    FUZZ_REQUIRE(added >= 0 && added <= length / 6, "more servers than entries in the datagram");
    {
        // The inner block gives the lock back before the lists are cleared.
        SERVER_COLLECTION& servers = GameServers(game);
        std::lock_guard<std::mutex> guard(servers.lock);
        FUZZ_REQUIRE(servers.vServers.size() == static_cast<size_t>(added),
                     "the count of added servers differs from the collection");
    }
    ClearAllServerLists();
    return 0;
}
