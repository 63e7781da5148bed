#include "browse/ServerFilter.h"

#include "core/SettingsLock.h"
#include "core/Text.h"
#include "storage/Settings.h"

#include <array>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <strings.h>

namespace {

using CountryCode = std::array<char, 4>; // three characters and the terminator

// Replaced whole on change, so a worker testing a record keeps a consistent list.
std::mutex g_countryMutex;
std::shared_ptr<const std::vector<CountryCode>> g_countries =
    std::make_shared<const std::vector<CountryCode>>();

std::shared_ptr<const std::vector<CountryCode>> Countries()
{
    std::lock_guard<std::mutex> lock(g_countryMutex);
    return g_countries;
}

bool CountrySelected(const SERVER_INFO& record)
{
    const auto countries = Countries();
    if (countries->empty())
        return true;
    const std::string code(FieldText(record.szCountryCode));
    for (const CountryCode& selected : *countries) {
        if (::strcasecmp(selected.data(), code.c_str()) == 0)
            return true;
    }
    return false;
}

} // namespace

bool IsServerVisible(const SERVER_INFO& r, const GAME_INFO& game)
{
    const uint32_t ping = static_cast<uint32_t>(r.dwPing);
    const uint32_t players = static_cast<uint32_t>(r.nPlayers);

    if (game.FilterHideOffline && r.dwPing == PING_NO_ANSWER)
        return false;
    if (AppSettings.Ping != 0 && ping > static_cast<uint32_t>(AppSettings.Ping))
        return false;
    if (game.FilterHideEmpty && r.nPlayers == 0)
        return false;
    if (game.FilterHideFull && r.nPlayers >= r.nMaxPlayers)
        return false;
    if (AppSettings.NumMinPlayersActive && players < static_cast<uint32_t>(AppSettings.NumMinPlayers))
        return false;
    if (AppSettings.NumMaxPlayersActive && players > static_cast<uint32_t>(AppSettings.NumMaxPlayers))
        return false;
    if (game.FilterHideBots && r.cBots > 0)
        return false;
    if (game.FilterRanked && r.cGameIndex == GAME_ETQW && r.bRanked == 0)
        return false;
    if (game.FilterPure && r.bPure == 0)
        return false;
    if (r.cFailures >= UNREACHABLE_FAILURES && r.bFavorite == 0)
        return false;
    if ((game.ViewFlags & VIEW_JOINED) && r.cJoinCount == 0)
        return false;
    if ((game.ViewFlags & VIEW_FAVOURITES_OPEN) && (r.bFavorite == 0 || r.bNeedPass == 1))
        return false;
    if ((game.ViewFlags & VIEW_FAVOURITES_PRIVATE) && !(r.bNeedPass && r.bFavorite))
        return false;
    if (game.FilterPunkbuster && r.bPunkBuster == 0)
        return false;
    if (game.FilterNoPrivate && r.bNeedPass)
        return false;
    if (game.FilterOnlyPrivate && r.bNeedPass == 0)
        return false;
    if (game.FilterGameType && (game.FilterGameType & r.wGameType & 0xFFFF) == 0)
        return false;
    if (game.FilterMod && (game.FilterMod & r.wModFlag & 0xFF) == 0)
        return false;
    return CountrySelected(r);
}

void SetGameViewMode(int game, int32_t mode)
{
    if (game < 0 || game >= MAX_GAMES)
        return;
    std::unique_lock lock(SettingsLock());
    GameTable[game].ViewFlags = mode;
}

void SetViewMode(int32_t mode)
{
    SetGameViewMode(g_currentGame, mode);
}

void SetCountrySelection(const std::vector<std::string>& codes)
{
    auto countries = std::make_shared<std::vector<CountryCode>>();
    countries->reserve(codes.size());
    for (const std::string& code : codes) {
        CountryCode slot{};
        CopyText(slot.data(), slot.size(), code);
        countries->push_back(slot);
    }
    std::lock_guard<std::mutex> lock(g_countryMutex);
    g_countries = std::move(countries);
}

std::vector<std::string> CountrySelection()
{
    std::vector<std::string> codes;
    for (const CountryCode& code : *Countries())
        codes.emplace_back(code.data());
    return codes;
}
