// One Quake III-family master reply datagram merged into an empty collection.
// The first byte picks the game.
#include "FuzzSupport.h"

#include "core/GameTable.h"
#include "core/ServerCollection.h"
#include "protocol/MasterQuery.h"
#include "protocol/Records.h"

#include <climits>
#include <mutex>

// Feeds one datagram to the Quake III master parser and checks its count of added servers against
// the datagram's length and the collection. The count can match only if the collection starts
// empty, so it is cleared after each input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int kGames[] = {GAME_ET, GAME_Q3, GAME_RTCW, GAME_COD,
                                 GAME_COD2, GAME_WARSOW, GAME_COD4};
    UsePrivateRoot();
    if (size < 1 || size > INT_MAX)
        return 0;
    const int game = kGames[data[0] % std::size(kGames)];
    const char* datagram = reinterpret_cast<const char*>(data + 1);
    const int32_t length = static_cast<int32_t>(size - 1);

    // The answer is not used; the call is there to run the scan over the same bytes.
    Q3_CarriesEndMarker(datagram, length);
    int32_t added = Q3_ParseServers(datagram, length, game);
    // An entry takes at least six bytes, four of address and two of port, so 20 bytes can add 3
    // servers at most.
    FUZZ_REQUIRE(added >= 0 && added <= length / 6, "more servers than entries in the datagram");
    {
        SERVER_COLLECTION& servers = GameServers(game);
        std::lock_guard<std::mutex> guard(servers.lock);
        FUZZ_REQUIRE(servers.vServers.size() == static_cast<size_t>(added),
                     "the count of added servers differs from the collection");
    }
    ClearAllServerLists();
    return 0;
}
