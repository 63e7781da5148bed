#include "protocol/ServerDetails.h"

#include "core/EventLog.h"
#include "core/GameTable.h"
#include "core/Text.h"
#include "protocol/Q3Query.h"
#include "protocol/Q4Query.h"
#include "core/ServerCollection.h"

#include <cstring>
#include <mutex>

namespace {

struct DetailsState {
    std::mutex lock;
    bool hasCurrent = false;
    SERVER_INFO current;
    uint64_t generation = 0; // tells a finished query whether it is still the current one
    uint64_t issued = 0;     // the last ticket handed out
    CURRENT_SERVER_TEXTS texts;
    SERVER_INFO collectionRecord;
    PlayerListReceiver playerFiller;
    RuleListReceiver ruleFiller;

    DetailsState()
    {
        std::memset(&current, 0, sizeof(current));
        std::memset(&texts, 0, sizeof(texts));
        std::memset(&collectionRecord, 0, sizeof(collectionRecord));
    }
};

DetailsState& State()
{
    static DetailsState state;
    return state;
}

// A copy that shares no list with the original: the lists stay with their
// owner and may be released by its next query.
SERVER_INFO Detached(const SERVER_INFO& record)
{
    SERVER_INFO copy;
    std::memcpy(&copy, &record, sizeof(copy));
    copy.pPlayers = nullptr;
    copy.pServerRules = nullptr;
    return copy;
}

} // namespace

void SetServerDetailsReceivers(PlayerListReceiver players, RuleListReceiver rules)
{
    DetailsState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.playerFiller = std::move(players);
    state.ruleFiller = std::move(rules);
}

uint64_t NextDetailsTicket()
{
    DetailsState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return ++state.issued;
}

SERVER_INFO* RefreshServerDetails(int game, SERVER_INFO* record, int timeoutMs)
{
    return RefreshServerDetails(game, record, timeoutMs, NextDetailsTicket());
}

SERVER_INFO* RefreshServerDetails(int game, SERVER_INFO* record, int timeoutMs, uint64_t ticket)
{
    DetailsState& state = State();
    const uint64_t generation = ticket;
    PlayerListReceiver playerFiller;
    RuleListReceiver ruleFiller;
    {
        std::lock_guard<std::mutex> guard(state.lock);
        if (ticket < state.generation)
            return nullptr; // a later selection already began: this one is out of date
        state.generation = ticket;
        state.hasCurrent = false;
        if (!record)
            return nullptr;
        CopyText(state.texts.szAddress, FieldText(record->szAddress));
        CopyText(state.texts.szMapName, FieldText(record->szMapName));
        state.texts.nPort = record->nPort;
        state.current = Detached(*record);
        state.hasCurrent = true;
        // Another refresh may start while this one waits for its answer (the
        // selection moved on): from then on this one's lists are dropped.
        // The check and the fill share the lock, so a stale fill cannot land
        // after the newer refresh emptied the views.
        if (state.playerFiller) {
            playerFiller = [&state, generation, fill = state.playerFiller](PLAYER_INFO* players) {
                std::lock_guard<std::mutex> current(state.lock);
                if (state.generation == generation)
                    fill(players);
            };
        }
        if (state.ruleFiller) {
            ruleFiller = [&state, generation, fill = state.ruleFiller](SERVER_RULES* rules) {
                std::lock_guard<std::mutex> current(state.lock);
                if (state.generation == generation)
                    fill(rules);
            };
        }
    }
    if (game < 0 || game >= MAX_GAMES)
        return record;

    SERVER_INFO stored;
    bool inRange;
    {
        SERVER_COLLECTION& servers = GameServers(game);
        std::lock_guard<std::mutex> guard(servers.lock);
        inRange = servers.CopyOutLocked(record->nIndex, stored);
    }
    if (inRange) {
        std::lock_guard<std::mutex> guard(state.lock);
        state.collectionRecord = Detached(stored);
    } else {
        LogMessage(LOG_INTERNAL, "Vector request out of scope at %s %d", __FILE_NAME__, __LINE__);
    }

    // The panes show this server or nothing: a reply without players, or no
    // reply at all, must not leave the previous server's lists standing.
    if (playerFiller)
        playerFiller(nullptr);
    if (ruleFiller)
        ruleFiller(nullptr);

    if (game == GAME_ETQW || game == GAME_Q4)
        Q4_QueryAndNotify(record, timeoutMs, playerFiller, ruleFiller, Idtech4FormForGame(game));
    else
        Q3_QueryAndNotify(record, timeoutMs, playerFiller, ruleFiller);

    std::lock_guard<std::mutex> guard(state.lock);
    if (state.generation == generation && state.hasCurrent)
        state.current = Detached(*record);
    return record;
}

void ForgetCurrentServer()
{
    RefreshServerDetails(GAME_ET, nullptr, 0);
}

bool GetCurrentServer(SERVER_INFO& out)
{
    DetailsState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    if (!state.hasCurrent)
        return false;
    out = state.current;
    return true;
}

CURRENT_SERVER_TEXTS GetCurrentServerTexts()
{
    DetailsState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.texts;
}

SERVER_INFO GetCurrentServerRecord()
{
    DetailsState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.collectionRecord;
}
