/*
 * Holds the buddy vector in one function-local state object and turns it into a read-only name
 * index that matchers pick up through a shared pointer. Adding, editing, removing and replacing
 * rebuild that index with `mutex` held, then swap it in under `matchStateMutex`; where both are
 * taken, it is in that order. A match found through the index comes back to RecordBuddySeen with
 * the index's generation, which tells whether the id still belongs to the present vector. Files
 * are read and written outside the locks.
 */
#include "buddies/BuddyList.h"

#include "buddies/BuddyFile.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "platform/System.h"

#include <mutex>
#include <set>
#include <tuple>

namespace {

constexpr const char* kFileName = "buddies.dat";

struct BuddyListState {
    std::mutex mutex;
    std::vector<BUDDY_INFO> nodes;
    // Goes up only when the whole vector is replaced; add, edit and remove leave ids valid, so a
    // matcher's older index stays acceptable.
    uint64_t generation = 1;
    // (id, game, server key) reported in the current notice round.
    std::set<std::tuple<int, int, int32_t>> reported;
    // Taken alone by the matchers, or inside `mutex` by a change.
    std::mutex matchStateMutex;
    std::shared_ptr<const BUDDY_MATCH_STATE> matchState;
};

BuddyListState& State()
{
    static BuddyListState state;
    return state;
}

// Called with the mutex held, after every change of the nodes.
void RebuildMatchState(BuddyListState& state)
{
    std::vector<BUDDY_PATTERN> patterns;
    for (size_t id = 0; id < state.nodes.size(); ++id) {
        const BUDDY_INFO& node = state.nodes[id];
        // Removed nodes are left out but the other ids do not move up: with node 1 of three
        // removed, the index holds ids 0 and 2.
        if (!node.bRemoved)
            patterns.push_back({node.szName, node.bExactMatch != 0, node.bExactMatchColor != 0,
                                static_cast<int>(id)});
    }
    auto next = std::make_shared<BUDDY_MATCH_STATE>(
        BUDDY_MATCH_STATE{state.generation, BuddyNameIndex(patterns)});
    // Taken only for the pointer swap, after the index is built, so matchers wait briefly; one
    // still using the old index keeps it alive through its shared_ptr.
    std::lock_guard lock(state.matchStateMutex);
    state.matchState = next->index.Empty() ? nullptr : std::move(next);
}

void ReplaceNodes(std::vector<BUDDY_INFO> nodes)
{
    BuddyListState& state = State();
    std::lock_guard lock(state.mutex);
    state.nodes = std::move(nodes);
    // Must precede RebuildMatchState, which copies the number into the new index; with the old
    // number there, RecordBuddySeen would turn down its matches.
    ++state.generation;
    state.reported.clear();
    RebuildMatchState(state);
}

BUDDY_INFO* Node(BuddyListState& state, int id)
{
    if (id < 0 || static_cast<size_t>(id) >= state.nodes.size())
        return nullptr;
    return &state.nodes[id];
}

std::string AddressText(const SERVER_INFO& server)
{
    return std::string(FieldText(server.szAddress)) + ":" + std::to_string(server.nPort);
}

} // namespace

void LoadBuddyList()
{
    std::vector<BUDDY_INFO> nodes;
    if (!ReadBuddyFile(UserDataPath(kFileName), nodes))
        ReadBuddyFile(ExeFolderPath(kFileName), nodes);
    ReplaceNodes(std::move(nodes));
}

void SaveBuddyList()
{
    std::vector<BUDDY_INFO> kept;
    bool anyNode = false;
    {
        BuddyListState& state = State();
        std::lock_guard lock(state.mutex);
        // Counts removed nodes too, so removing the last buddy still overwrites the file, while a
        // list without nodes leaves it alone.
        anyNode = !state.nodes.empty();
        for (const BUDDY_INFO& node : state.nodes) {
            if (!node.bRemoved)
                kept.push_back(node);
        }
    }
    if (anyNode)
        WriteBuddyFile(UserDataPath(kFileName), kept); // a failure is not reported
    DebugOutput("Saved buddylist.\n");
}

void FreeBuddyList()
{
    ReplaceNodes({});
}

int AddBuddy(std::string_view name, const SERVER_INFO* from, bool exact, bool exactColor)
{
    BUDDY_INFO node;
    CopyText(node.szName, name);
    node.bExactMatch = exact;
    node.bExactMatchColor = exactColor;
    if (from) {
        const std::string address = AddressText(*from);
        CopyText(node.szServerName, FieldText(from->szServerName));
        CopyText(node.szAddress, address);
        CopyText(node.szAddedAddress, address);
        node.cGameIndex = from->cGameIndex;
        // Keeps the low 16 bits only: an nIndex of 70000 is stored as 4464.
        node.wServerKey = static_cast<uint16_t>(from->nIndex);
    }
    BuddyListState& state = State();
    std::lock_guard lock(state.mutex);
    state.nodes.push_back(node);
    RebuildMatchState(state);
    return static_cast<int>(state.nodes.size() - 1);
}

bool EditBuddy(int id, std::string_view name, bool exact, bool exactColor)
{
    BuddyListState& state = State();
    std::lock_guard lock(state.mutex);
    BUDDY_INFO* node = Node(state, id);
    if (!node)
        return false;
    CopyText(node->szName, name);
    node->bExactMatch = exact;
    node->bExactMatchColor = exactColor;
    RebuildMatchState(state);
    return true;
}

bool RemoveBuddy(int id)
{
    BuddyListState& state = State();
    std::lock_guard lock(state.mutex);
    BUDDY_INFO* node = Node(state, id);
    if (!node)
        return false;
    // Erasing the node would shift the ids after it, so it is only marked.
    node->bRemoved = 1;
    RebuildMatchState(state);
    return true;
}

std::vector<BUDDY_ROW> BuddyRows()
{
    BuddyListState& state = State();
    std::lock_guard lock(state.mutex);
    std::vector<BUDDY_ROW> rows;
    for (size_t id = 0; id < state.nodes.size(); ++id) {
        if (!state.nodes[id].bRemoved)
            rows.push_back({static_cast<int>(id), state.nodes[id]});
    }
    return rows;
}

std::optional<BUDDY_INFO> BuddyById(int id)
{
    BuddyListState& state = State();
    std::lock_guard lock(state.mutex);
    if (const BUDDY_INFO* node = Node(state, id))
        return *node;
    return std::nullopt;
}

std::shared_ptr<const BUDDY_MATCH_STATE> CurrentBuddyMatchState()
{
    BuddyListState& state = State();
    std::lock_guard lock(state.matchStateMutex);
    return state.matchState;
}

bool RecordBuddySeen(uint64_t generation, int id, const SERVER_INFO& server)
{
    BuddyListState& state = State();
    std::lock_guard lock(state.mutex);
    BUDDY_INFO* node = Node(state, id);
    // An index taken before a change may still name this id: the generation catches a replaced
    // vector, bRemoved a buddy removed since.
    if (generation != state.generation || !node || node->bRemoved)
        return false;
    CopyText(node->szServerName, FieldText(server.szServerName));
    CopyText(node->szAddress, AddressText(server));
    node->cGameIndex = server.cGameIndex;
    node->wServerKey = static_cast<uint16_t>(server.nIndex);
    // The set takes each triple once, so a second sighting on the same server updates the fields
    // above but returns false until `reported` is cleared.
    return state.reported.emplace(id, server.cGameIndex, server.nIndex).second;
}

void StartBuddyNoticeRound()
{
    BuddyListState& state = State();
    std::lock_guard lock(state.mutex);
    state.reported.clear();
}
