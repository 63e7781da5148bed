/*
 * Builds, searches, copies and frees the linked lists of players and rules. Each node and its
 * texts share one malloc block, so a single free releases both and the text pointers die with the
 * node. The view-based constructors do the allocation, and the C-string versions wrap them to keep
 * null texts null. New nodes are not linked to a list; only CopyPlayer appends one itself.
 */
#include "protocol/PlayerRuleLists.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

namespace {

// One block holding a node followed by its texts, each zero-terminated.
// Returns the block and points `texts` just past the node.
template <typename Node>
Node* AllocateNode(size_t textBytes, char*& texts)
{
    // The texts need no alignment, so they can follow the node directly. The block comes from
    // malloc, so it must be released with free, not delete.
    auto* block = static_cast<char*>(std::malloc(sizeof(Node) + textBytes));
    if (!block)
        return nullptr;
    texts = block + sizeof(Node);
    return new (block) Node{};
}

// Copies a counted text to `cursor`, terminates it and moves the cursor on.
char* PlaceText(char*& cursor, const char* text, size_t length)
{
    char* placed = cursor;
    // Skips memcpy for an empty text, whose pointer may be null.
    if (length)
        std::memcpy(placed, text, length);
    placed[length] = '\0';
    cursor += length + 1;
    return placed;
}

size_t LengthOrZero(const char* text)
{
    return text ? std::strlen(text) : 0;
}

} // namespace

PLAYER_INFO* NewPlayerNodeFrom(uint8_t cClientNum, int32_t nPing, int32_t nScore,
                               std::string_view name, const char* team, size_t teamLength)
{
    // A null team takes no space, while an empty one takes a byte for its terminator. "Bob" with
    // team "Red" needs 4 + 4 bytes after the node.
    const size_t teamBytes = team ? teamLength + 1 : 0;
    char* cursor = nullptr;
    auto* node = AllocateNode<PLAYER_INFO>(name.size() + 1 + teamBytes, cursor);
    if (!node)
        return nullptr;
    node->cClientNum = cClientNum;
    node->nPing = nPing;
    node->nScore = nScore;
    node->szName = PlaceText(cursor, name.data(), name.size());
    node->szTeam = team ? PlaceText(cursor, team, teamLength) : nullptr;
    return node;
}

PLAYER_INFO* NewPlayerNode(uint8_t cClientNum, int32_t nPing, int32_t nScore, const char* szName,
                           const char* szTeam)
{
    PLAYER_INFO* node = NewPlayerNodeFrom(cClientNum, nPing, nScore,
                                          std::string_view(szName ? szName : ""), szTeam,
                                          LengthOrZero(szTeam));
    // The name went in as an empty text; the pointer is reset so that readers can tell a missing
    // name from an empty one. The spare byte stays in the block.
    if (node && !szName)
        node->szName = nullptr;
    return node;
}

SERVER_RULES* NewRuleNodeFrom(std::string_view name, std::string_view value)
{
    char* cursor = nullptr;
    auto* node = AllocateNode<SERVER_RULES>(name.size() + 1 + value.size() + 1, cursor);
    if (!node)
        return nullptr;
    node->szRuleName = PlaceText(cursor, name.data(), name.size());
    node->szRuleValue = PlaceText(cursor, value.data(), value.size());
    return node;
}

SERVER_RULES* NewRuleNode(const char* szRuleName, const char* szRuleValue)
{
    // Null texts are passed on as empty ones, because a string_view must not be built from a null
    // pointer.
    SERVER_RULES* node = NewRuleNodeFrom(std::string_view(szRuleName ? szRuleName : ""),
                                         std::string_view(szRuleValue ? szRuleValue : ""));
    if (node) {
        if (!szRuleName)
            node->szRuleName = nullptr;
        if (!szRuleValue)
            node->szRuleValue = nullptr;
    }
    return node;
}

const char* FindRule(const char* key, const SERVER_RULES* rules)
{
    if (!key)
        return nullptr;
    // The first match wins when a rule occurs twice, and case is ignored. The result points into
    // the node, so it is valid only until the list is freed. A rule stored with a null value looks
    // the same as a missing one.
    for (const SERVER_RULES* rule = rules; rule; rule = rule->pNext) {
        if (rule->szRuleName && ::strcasecmp(rule->szRuleName, key) == 0)
            return rule->szRuleValue;
    }
    return nullptr;
}

void FreeRuleList(SERVER_RULES*& head)
{
    SERVER_RULES* rule = head;
    // The caller's head is cleared first, so a second call finds an empty list and does nothing.
    head = nullptr;
    while (rule) {
        // The link must be read before the free, since it lives in the block being released.
        SERVER_RULES* next = rule->pNext;
        std::free(rule);
        rule = next;
    }
}

void FreePlayerList(PLAYER_INFO*& head)
{
    PLAYER_INFO* player = head;
    head = nullptr;
    while (player) {
        PLAYER_INFO* next = player->pNext;
        std::free(player);
        player = next;
    }
}

PLAYER_INFO* CopyPlayer(PLAYER_INFO*& list, const PLAYER_INFO* player)
{
    if (!player)
        return nullptr;
    // The copy gets its own texts, so the source list may be freed independently.
    PLAYER_INFO* copy = NewPlayerNode(player->cClientNum, player->nPing, player->nScore,
                                      player->szName, player->szTeam);
    if (!copy)
        return nullptr;
    // Pointing at the link instead of the node lets an empty list and a filled one take the same
    // path. The walk covers the whole list, so copies keep the order in which they were made.
    PLAYER_INFO** tail = &list;
    while (*tail)
        tail = &(*tail)->pNext;
    *tail = copy;
    return copy;
}
