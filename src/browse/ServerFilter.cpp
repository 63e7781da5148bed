/*
 * Decides which server records a list shows. The game's switches, the program limits and the
 * selected countries are gathered into one SERVER_FILTER, and IsServerVisible then tests a record
 * against that value, rejecting it at the first test it fails. The settings lock covers GameTable
 * and AppSettings, while g_countryMutex covers the pointer to the country list. TakeServerFilter
 * acquires the second while holding the first, so code holding g_countryMutex must not ask for the
 * settings lock.
 */
#include "browse/ServerFilter.h"

#include "browse/PlayerSlots.h"
#include "core/SettingsLock.h"
#include "core/Text.h"

#include <mutex>
#include <shared_mutex>
#include <strings.h>

namespace {

// Replaced whole on change, so a filter made earlier keeps a consistent list.
std::mutex g_countryMutex;
std::shared_ptr<const std::vector<CountryCode>> g_countries =
    std::make_shared<const std::vector<CountryCode>>();

std::shared_ptr<const std::vector<CountryCode>> Countries()
{
    // Guards only the copy of the pointer; the list behind it is const and is read without the
    // lock.
    std::lock_guard<std::mutex> lock(g_countryMutex);
    return g_countries;
}

// No selection passes every record, even one without a country code. Otherwise one match is enough
// and letter case is ignored: with DE selected, a record holding de passes.
bool CountrySelected(const SERVER_INFO& record, const std::vector<CountryCode>* countries)
{
    if (!countries || countries->empty())
        return true;
    const std::string code(FieldText(record.szCountryCode));
    for (const CountryCode& selected : *countries) {
        if (::strcasecmp(selected.data(), code.c_str()) == 0)
            return true;
    }
    return false;
}

} // namespace

SERVER_FILTER ServerFilterOf(const GAME_INFO& game, const APP_SETTINGS& settings)
{
    SERVER_FILTER f;
    f.ViewFlags = game.ViewFlags;
    f.FilterHideFull = game.FilterHideFull;
    f.FilterNoPrivate = game.FilterNoPrivate;
    f.FilterOnlyPrivate = game.FilterOnlyPrivate;
    f.FilterHideEmpty = game.FilterHideEmpty;
    f.FilterPunkbuster = game.FilterPunkbuster;
    f.FilterHideOffline = game.FilterHideOffline;
    f.FilterRanked = game.FilterRanked;
    f.FilterPure = game.FilterPure;
    f.FilterHideBots = game.FilterHideBots;
    f.FilterGameType = game.FilterGameType;
    f.FilterMod = game.FilterMod;
    f.Ping = settings.Ping;
    f.NumMinPlayers = settings.NumMinPlayers;
    f.NumMaxPlayers = settings.NumMaxPlayers;
    f.NumMinPlayersActive = settings.NumMinPlayersActive;
    f.NumMaxPlayersActive = settings.NumMaxPlayersActive;
    f.countries = Countries();
    return f;
}

SERVER_FILTER TakeServerFilter(int game)
{
    std::shared_lock lock(SettingsLock());
    return ServerFilterOf(GameTable[game], AppSettings);
}

bool IsServerVisible(const SERVER_INFO& r, const SERVER_FILTER& f)
{
    // Compared unsigned, so a negative value counts as very large: -1 becomes 4294967295 and
    // exceeds every positive limit.
    const uint32_t ping = static_cast<uint32_t>(r.dwPing);
    const uint32_t players = static_cast<uint32_t>(r.nPlayers);

    if (f.FilterHideOffline && r.dwPing == PING_NO_ANSWER)
        return false;
    // A limit of 0 means no limit, and a ping equal to the limit still passes.
    if (f.Ping != 0 && ping > static_cast<uint32_t>(f.Ping))
        return false;
    if (f.FilterHideEmpty && r.nPlayers == 0)
        return false;
    if (f.FilterHideFull && NoPublicSlotFree(r))
        return false;
    // Both player bounds are inclusive: a minimum of 4 keeps a server with exactly 4 players.
    if (f.NumMinPlayersActive && players < static_cast<uint32_t>(f.NumMinPlayers))
        return false;
    if (f.NumMaxPlayersActive && players > static_cast<uint32_t>(f.NumMaxPlayers))
        return false;
    if (f.FilterHideBots && r.cBots > 0)
        return false;
    // Only GAME_ETQW records can fail here; those of other games pass whatever their bRanked
    // holds.
    if (f.FilterRanked && r.cGameIndex == GAME_ETQW && r.bRanked == 0)
        return false;
    // Only servers known to be unpure go: a server whose reply does not say
    // stays, or "Pure only" would empty the list of every ioquake3 server.
    if (f.FilterPure && r.bPure == 0)
        return false;
    if (r.cFailures >= UNREACHABLE_FAILURES && r.bFavorite == 0)
        return false;
    // VIEW_ALL is 0, so it skips all three view tests. The flags are tested as bits: with several
    // set, a record has to pass each test.
    if ((f.ViewFlags & VIEW_JOINED) && r.cJoinCount == 0)
        return false;
    if ((f.ViewFlags & VIEW_FAVOURITES_OPEN) && (r.bFavorite == 0 || r.bNeedPass == 1))
        return false;
    if ((f.ViewFlags & VIEW_FAVOURITES_PRIVATE) && !(r.bNeedPass && r.bFavorite))
        return false;
    if (f.FilterPunkbuster && r.bPunkBuster == 0)
        return false;
    if (f.FilterNoPrivate && r.bNeedPass)
        return false;
    if (f.FilterOnlyPrivate && r.bNeedPass == 0)
        return false;
    // The filter is a bit mask: 6 keeps game types 2 and 4 but drops 1. A record whose type is 0
    // fails every nonzero mask.
    if (f.FilterGameType && (f.FilterGameType & r.wGameType & 0xFFFF) == 0)
        return false;
    if (f.FilterMod && (f.FilterMod & r.wModFlag & 0xFF) == 0)
        return false;
    // Tested last, so the country code is copied into a string only for records that passed
    // everything else.
    return CountrySelected(r, f.countries.get());
}

void SetGameViewMode(int game, int32_t mode)
{
    if (game < 0 || game >= MAX_GAMES)
        return;
    // Held exclusively, so no filter is being copied from the table during the write.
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
    // The new list is complete before the lock is taken, so readers wait only for the pointer
    // swap.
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
