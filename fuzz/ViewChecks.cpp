#include "ViewChecks.h"

#include "FuzzSupport.h"

#include "browse/CompareText.h"
#include "browse/PlayerList.h"
#include "browse/ServerCells.h"
#include "protocol/ColorCodes.h"

#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

int Sign(int value)
{
    return (value > 0) - (value < 0);
}

// Buffers as long as the texts, so both keys fit whole.
int KeyOrder(const std::string& a, const std::string& b)
{
    std::vector<unsigned char> keyA(a.size() + 1);
    std::vector<unsigned char> keyB(b.size() + 1);
    size_t lengthA = CompareTextKey(a, keyA.data(), keyA.size());
    size_t lengthB = CompareTextKey(b, keyB.data(), keyB.size());
    int order = std::memcmp(keyA.data(), keyB.data(), lengthA < lengthB ? lengthA : lengthB);
    if (order == 0)
        order = (lengthA > lengthB) - (lengthA < lengthB);
    return Sign(order);
}

// The list sorts use the keys for speed and CompareText elsewhere: both must
// put the same two texts in the same order.
void CheckSortKeys(const char* a, const char* b)
{
    FUZZ_REQUIRE(KeyOrder(a, b) == Sign(CompareText(a, b)),
                 "CompareTextKey and CompareText order two texts differently");
    FUZZ_REQUIRE(CompareText(a, a) == 0, "CompareText: a text differs from itself");
}

// The hot-loop strip and the plain removal write the same text.
void CheckColourRemoval(const char* text)
{
    char removed[64];
    char stripped[64];
    char extended[64];
    RemoveColorCodes(text, removed, sizeof(removed));
    size_t length = StripColorCodes(text, stripped, sizeof(stripped));
    RemoveColorCodesEx(text, extended, sizeof(extended));
    FUZZ_REQUIRE(length == std::strlen(stripped), "StripColorCodes returned a wrong length");
    FUZZ_REQUIRE(std::strcmp(removed, stripped) == 0,
                 "StripColorCodes and RemoveColorCodes disagree");
}

} // namespace

SERVER_INFO ReadiedRecord(int game)
{
    SERVER_INFO record;
    std::memset(&record, 0, sizeof(record));
    std::memcpy(record.szFileTag, "SERV", 4);
    record.dwFileVersion = SERVER_FILE_VERSION;
    std::strcpy(record.szAddress, "127.0.0.1");
    record.dwIP = 0x7F000001;
    record.nPort = 27960;
    record.dwPing = PING_NO_ANSWER;
    record.bNew = 1;
    record.cGameIndex = static_cast<int8_t>(game);
    record.cCountryIndex = COUNTRY_NOT_LOOKED_UP;
    return record;
}

size_t SortPickOf(const uint8_t* data, size_t size)
{
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(data), size));
}

void ShowInViews(const SERVER_INFO& record, const PLAYER_INFO* players, const SERVER_RULES* rules,
                 size_t sortPick)
{
    constexpr int kPlayerColumns = 5; // "#", Team, Name, Rate/XP, Ping
    FillPlayerList(players);
    FillRuleList(rules);
    // A click on "#" sorts nothing but flips the direction flags, so the
    // click after it sorts the other way round.
    if ((sortPick / kPlayerColumns) % 2 != 0)
        SortPlayerList(0);
    SortPlayerList(static_cast<int>(sortPick % kPlayerColumns));
    ResetPlayerListSort();

    for (const PLAYER_ROW& row : PlayerRows()) {
        CheckColourRemoval(row.rawName.c_str());
        CheckSortKeys(row.rawName.c_str(), row.rawTeam.c_str());
    }
    for (const RULE_ROW& row : RuleRows())
        CheckSortKeys(row.name.c_str(), row.value.c_str());
    ClearPlayerAndRuleRows();

    for (int column = SERVER_COLUMN_PUNKBUSTER; column <= SERVER_COLUMN_ADDRESS; ++column)
        ServerCell(record, 0, column, record.cGameIndex);
    CheckColourRemoval(record.szServerName);
    CheckSortKeys(record.szServerName, record.szMapName);
    CheckSortKeys(record.szMod, record.szGameType);
}
