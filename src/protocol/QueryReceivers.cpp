/*
 * Keeps two separate sets of three callback pointers, one per query family, and hands each set out
 * as a plain snapshot. Registration stores into one set or into both; a querying thread calls
 * through its snapshot, where null means no receiver. The pointers are atomic, so storing and
 * reading need no lock.
 */
#include "protocol/QueryReceivers.h"

#include <atomic>

namespace {

struct StoredReceivers {
    std::atomic<ServerUpdatedFn> onServerUpdated{nullptr};
    std::atomic<PlayersReceivedFn> onPlayersReceived{nullptr};
    std::atomic<ServerAddedFn> onServerAdded{nullptr};

    // Each store is atomic but the three together are not: a Get running at the same moment can
    // return a mix of old and new pointers.
    void Set(ServerUpdatedFn updated, PlayersReceivedFn players, ServerAddedFn added)
    {
        onServerUpdated.store(updated);
        onPlayersReceived.store(players);
        onServerAdded.store(added);
    }

    QueryReceivers Get() const
    {
        return {onServerUpdated.load(), onPlayersReceived.load(), onServerAdded.load()};
    }
};

StoredReceivers g_q3Receivers;
StoredReceivers g_q4Receivers;

} // namespace

void Q3_SetReceivers(ServerUpdatedFn onServerUpdated, PlayersReceivedFn onPlayersReceived,
                     ServerAddedFn onServerAdded)
{
    g_q3Receivers.Set(onServerUpdated, onPlayersReceived, onServerAdded);
}

void Q4_SetReceivers(ServerUpdatedFn onServerUpdated, PlayersReceivedFn onPlayersReceived,
                     ServerAddedFn onServerAdded)
{
    g_q4Receivers.Set(onServerUpdated, onPlayersReceived, onServerAdded);
}

void SetPlayersReceiver(PlayersReceivedFn onPlayersReceived)
{
    g_q3Receivers.onPlayersReceived.store(onPlayersReceived);
    g_q4Receivers.onPlayersReceived.store(onPlayersReceived);
}

void SetServerAddedReceiver(ServerAddedFn onServerAdded)
{
    g_q3Receivers.onServerAdded.store(onServerAdded);
    g_q4Receivers.onServerAdded.store(onServerAdded);
}

QueryReceivers Q3_Receivers()
{
    return g_q3Receivers.Get();
}

QueryReceivers Q4_Receivers()
{
    return g_q4Receivers.Get();
}
