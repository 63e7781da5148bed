/*
 * Builds the whole state of a simulated game server from a game number, an index and a seed.
 * GenerateServer seeds one random stream, draws the host name, and hands both to the maker for
 * that game, which sets the settings and players first and then writes the rule list from them.
 * AddFillers pads and shuffles that list, after which the requested state may drop the players or
 * add long rules, and CheckText examines the result. The makers share one stream, so adding,
 * removing or moving a draw changes everything drawn after it for the same seed. The lookup
 * functions between numbers and names depend on the order of the two name tables.
 */
#include "tools/sim/ServerModel.h"

#include "tools/sim/HostileForms.h"
#include "tools/sim/Replies.h"
#include "tools/sim/SimRandom.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string_view>

namespace sim {

namespace {

// The position is the game number used throughout: "et" is 0 and "cod4" is 8. GameFamily,
// IsIdTech4 and the switch in GenerateServer test the same numbers, so an entry cannot move
// without changing them too.
const char* const kProtocolNames[kGameCount] = {"et", "etqw", "q3", "q4", "rtcw",
                                                "cod", "cod2", "warsow", "cod4"};

// The position is the numeric value of ServerState, since StateName and StateFromName cast between
// the two. A new state needs its name at the matching place.
const char* const kStateNames[] = {"ok", "bare", "dead", "cut", "unterminated", "garbage",
                                   "oversized", "wrongheader", "huge", "crowd", "valueless",
                                   "nulnames", "badtext", "otherport", "unasked", "repeat"};

using Rules = std::vector<std::pair<std::string, std::string>>;

// A rule that pads the list to a realistic size: the key and either "a|b|c"
// (one alternative is chosen) or "#lo-hi" (a number in that range).
struct Filler {
    // Compared exactly, case included, when AddFillers rejects keys that are already present.
    const char* key;
    // Repeating an alternative raises its odds: "0|0|50" gives 0 two times in three. An empty
    // alternative is allowed and gives a rule with an empty value, as in "|Play fair".
    const char* values;
};

// ---- names -------------------------------------------------------------------

const char* const kNameTags[] = {"", "", "", "^1[EU]^7 ", "^4|FR|^7 ", "^3[US] ^7", "^2DE^7 | ",
                                 "^0-=^1FB^0=-^7 ", "^5<^7NL^5>^7 ", "^^RU^^ ", "[AUS] ", "^7{^1K^7} "};
const char* const kNameTitles[] = {
    "Frag Factory", "^1Rocket^7 Arena", "Clan ^3Wars^7 Public", "Noob Friendly", "Old School",
    "^6Night^7 Owls", "No Rules No Limits", "Pro ^2Tournament", "Sunday League",
    "^^ Caret ^^ Corner", "Headshot Heaven", "Casual Fun", "^1Red^7Name", "Last Stand", "The Bunker",
    "Midnight Madness", "^7Legends ^1Never ^7Die", "Grandpa's Basement", "^3Sniper^7 Valley",
    "Family Friendly", "Public #42", "^2Green^7Zone"};
// The repeated empty entries make a name without a suffix more common than any one suffix.
const char* const kNameSuffixes[] = {"", "", "", " #1", " #2", " ^1|^7 Hardcore", " - Public",
                                     " [XP Save]", " ^3*^7 24/7", " | www.example.org", " (Beginners)"};
// Longer than the 99 characters a list keeps.
const char* const kLongServerName =
    "^7[EU] ^1Ultimate ^7Frag ^3Festival ^7| ^2Custom Maps ^7| ^5Fast Downloads ^7| "
    "^6Friendly Admins ^7| ^1No Campers Please";
// idTech 4 servers also use extended colour escapes.
const char* const kIdTech4Titles[] = {"^c990Strogg ^c099Invasion", "^idA3Tech ^7Demo Server",
                                      "^c900Red^c999 vs ^c009Blue"};

// Besides ordinary names this holds awkward ones: an empty name, leading and trailing spaces, a
// lone caret, a caret at the end and a name of 32 characters. Backslashes and double quotes must
// stay out, because CheckText aborts on them for the Quake III family.
const char* const kPlayerNames[] = {
    "^1Sarge", "^4Blue^7Fox", "Big Bob", "", "UnnamedPlayer", "^^Caret^^", "[NL]^3Hunter",
    "xXx^1Sniper^7xXx", "The Dude", "^7Mr. ^1Pink", "a", "Player 2", "<<Rocket>>", "^0Dark^7Knight",
    "{KoS}Viper", "^5|^7FX^5|^7 Nova", "Lag King", "^2Gr^3ee^4n", "Tank", "Medic!", "ooo", "KillJoy",
    "^1R^2a^3i^4n^5b^6o^7w", "S P A C E", "  leading", "trailing ", "n00b",
    "ThisNameIsExactlyThirtyTwoChars!", "^3Yellow^^Belly", "Ghost", "Razor", "-=[Sniper]=-",
    "Dr. Frag", "^1|^7ACE^1|^7 Maverick", "Camper #1", "Mr.T", "Shadow", "Ice^4Cold", "Panzer Elite",
    "^8Neo", "Bullet", "Zap", "^7Fr^1ee^7dom", "^", "ends with caret^", "^^^", "Sir Lancelot",
    "[ABC] Jo", "x"};

// Drawn separately for each bot, so two bots on one server can share a name, unlike the names that
// PlayerNames hands out.
const char* const kBotNames[] = {"Doc", "Zeus", "Hawk", "Ajax", "Ranger", "Sarge", "Major",
                                 "Visor", "Klesk", "Anarki", "Grunt", "Slash", "Orbb", "Bones"};

// Used for idTech 4 players, whose clan is kept apart from the name. The other makers leave the
// clan unset and rely on tags inside the name itself.
const char* const kClanTags[] = {"", "", "[GDF]", "^1RA^7", "Q4C", "|FX|", "^3[S]^7", "-=K=-", "TAG"};

// ---- maps ------------------------------------------------------------------------

const std::vector<std::string> kEtMaps = {
    "oasis", "goldrush", "radar", "battery", "fueldump", "railgun", "supply", "braundorf_b4",
    "frostbite", "adlernest", "sw_goldrush_te", "et_ice", "tc_base", "venice", "caen2", "et_beach",
    "missile_b3", "bremen_b3", "erdenberg_t2", "te_escape2"};
const std::vector<std::string> kQ3Maps = {
    "q3dm17", "q3dm6", "q3dm13", "q3tourney2", "q3tourney4", "pro-q3dm6", "pro-q3tourney4",
    "ztn3tourney1", "cpm22", "q3dm7", "q3dm1", "hub3aeroq3"};
// Chosen for game types 4 and 5 in MakeQuake3; the other game types draw from kQ3Maps.
const std::vector<std::string> kQ3CtfMaps = {"q3ctf1", "q3ctf2", "q3ctf4", "q3wctf3", "q3tourney6_ctf"};
const std::vector<std::string> kRtcwMaps = {"mp_beach", "mp_village", "mp_assault", "mp_base",
                                            "mp_castle", "mp_depot", "mp_destruction", "mp_sub",
                                            "mp_ice", "te_frostbite", "te_escape2"};
const std::vector<std::string> kCodMaps = {
    "mp_harbor", "mp_carentan", "mp_brecourt", "mp_dawnville", "mp_depot", "mp_railyard",
    "mp_powcamp", "mp_pavlov", "mp_chateau", "mp_hurtgen", "mp_rocket", "mp_ship", "mp_bocage",
    "mp_neuville", "mp_stalingrad"};
const std::vector<std::string> kCod2Maps = {
    "mp_toujane", "mp_carentan", "mp_burgundy", "mp_dawnville", "mp_matmata", "mp_brecourt",
    "mp_decoy", "mp_farmhouse", "mp_leningrad", "mp_trainstation", "mp_railyard", "mp_harbor",
    "mp_breakout", "mp_downtown", "mp_rhine"};
const std::vector<std::string> kCod4Maps = {
    "mp_crash", "mp_crossfire", "mp_backlot", "mp_bloc", "mp_strike", "mp_vacant", "mp_overgrown",
    "mp_citystreets", "mp_showdown", "mp_convoy", "mp_pipeline", "mp_district", "mp_bog",
    "mp_countdown", "mp_shipment", "mp_killhouse"};
const std::vector<std::string> kWarsowMaps = {"wdm1", "wdm2", "wdm4", "wdm6", "wdm9", "wdm10",
                                              "wdm12", "wdm14", "wdm16", "wca1", "wca2", "wda1",
                                              "wda2", "wda4"};
// Paired with the "ctf" game type in MakeWarsow, so that map and game type agree.
const std::vector<std::string> kWarsowCtfMaps = {"wctf1", "wctf3", "wctf4", "wctf6"};
const std::vector<std::string> kQ4Maps = {
    "mp/q4dm1", "mp/q4dm2", "mp/q4dm3", "mp/q4dm4", "mp/q4dm5", "mp/q4dm6", "mp/q4dm7",
    "mp/q4dm8", "mp/q4dm9", "mp/q4dm10"};
// Chosen when the game type text contains "CTF", which covers both "CTF" and "Arena CTF".
const std::vector<std::string> kQ4CtfMaps = {"mp/q4ctf1", "mp/q4ctf2", "mp/q4ctf3", "mp/q4ctf4",
                                             "mp/q4ctf5"};
// These are full entity file paths, unlike the short map names of the other games, and they go
// into "si_map" unchanged.
const std::vector<std::string> kQwMaps = {
    "maps/area22.entities", "maps/ark.entities", "maps/canyon.entities", "maps/island.entities",
    "maps/outskirts.entities", "maps/quarry.entities", "maps/refinery.entities",
    "maps/salvage.entities", "maps/sewer.entities", "maps/slipgate.entities",
    "maps/valley.entities", "maps/volcano.entities"};

// ---- filler rules ------------------------------------------------------------------

const std::vector<Filler> kQ3CommonFillers = {
    {"sv_maxRate", "0|8000|10000|25000|30000|90000"}, {"sv_minPing", "0|0|50"},
    {"sv_maxPing", "0|250|300|400"}, {"sv_floodProtect", "0|1|1"}, {"sv_allowDownload", "0|1"},
    {"sv_dlURL", "http://dl.example.org/files|http://fastdl.example.net"}, {"sv_fps", "20|20|30|40"},
    {"dmflags", "0|0|8|1024"}, {"timelimit", "0|10|15|20|30"}, {"g_allowVote", "0|1"},
    {".Admin", "^1Admin^7Bob|SirFragALot|Clan staff"}, {".Email", "admin@example.org|contact@example.net"},
    {".URL", "www.example.org|http://clan.example.net"},
    {".Location", "Germany|Netherlands|USA East|France|Poland|UK"},
    {".IRC", "#clan @ quakenet|#example @ irc.example.org"},
    {".Hardware", "Xeon 8x3.2GHz 16GB|Ryzen 9 64GB|VPS 2 cores"}, {".Bandwidth", "1Gbit|100Mbit"},
    {"sv_allowAnonymous", "0"}, {"sv_cheats", "0"}};

// Fillers are drawn without regard to what the maker chose. A setting that has to agree with the
// server's fields, such as "g_needpass", belongs in the maker's own rules instead.
const std::vector<Filler> kEtFillers = {
    {"g_antilag", "1|1|0"}, {"g_balancedteams", "0|1"}, {"g_bluelimbotime", "10000|20000|30000"},
    {"g_redlimbotime", "10000|20000|30000"}, {"g_heavyWeaponRestriction", "100|10|20"},
    {"g_maxlivesRespawnPenalty", "0"}, {"g_maxGameClients", "0"}, {"g_voteFlags", "0|255"},
    {"voteFlags", "0|1024|5376"}, {"g_alliedmaxlives", "0"}, {"g_axismaxlives", "0"},
    {"g_minGameClients", "0|4|8"}, {"g_friendlyFire", "0|1"}, {"g_maxlives", "0|0|1|3"},
    {"g_medicChargeTime", "45000"}, {"g_engineerChargeTime", "30000"}, {"g_LTChargeTime", "40000"},
    {"g_soldierChargeTime", "20000"}, {"g_covertopsChargeTime", "30000"}, {"g_landminetimeout", "1"},
    {"g_userTimeLimit", "0"}, {"g_userAlliedRespawnTime", "0"}, {"g_userAxisRespawnTime", "0"},
    {"g_spectatorInactivity", "0|120"}, {"g_complaintlimit", "6"}, {"g_ipcomplaintlimit", "3"},
    {"g_filtercams", "0"}, {"g_warmup", "60|30"}, {"g_doWarmup", "0|1"}, {"g_teamforcebalance", "0|1"},
    {"team_maxPanzers", "-1|2"}, {"team_maxMortars", "-1|1"}, {"g_gamestate", "0|1|2"},
    {"sv_maxlives", "0"}, {"g_fastres", "0|1"}};

const std::vector<Filler> kQ3Fillers = {
    {"fraglimit", "0|20|30|50"}, {"capturelimit", "8|5|0"}, {"g_maxGameClients", "0"},
    {"bot_minplayers", "0|0|2|4"}, {"g_doWarmup", "0|1"}, {"g_warmup", "20|15"},
    {"g_teamAutoJoin", "0|1"}, {"g_teamForceBalance", "0|1"}, {"g_friendlyFire", "0|1"},
    {"g_quadfactor", "3|4"}, {"sv_hostport", "27960|27961|27962"}, {"g_delagHitscan", "0|1"},
    {"g_inactivity", "0|180"}, {"g_forcerespawn", "20|0"}, {"g_weaponrespawn", "5|2"},
    {"sv_strictAuth", "0"}, {"sv_lanForceRate", "1"}, {"g_motd", "Welcome and have fun|Play fair"},
    {"server_promode", "0|1"}, {"server_ospauth", "0|1"}, {"server_maxpacketsmin", "30"},
    {"server_maxpacketsmax", "125"}, {"server_timenudgemin", "-50"}, {"server_timenudgemax", "0"},
    {"g_spSkill", "2|3"}, {"sv_voip", "0|1"}, {"sv_keywords", "ffa duel|ctf public|instagib"}};

// "g_allowVote" is also in kQ3CommonFillers. This pool is passed first, so its entry is the one
// kept and the key still appears at most once.
const std::vector<Filler> kRtcwFillers = {
    {"g_antilag", "0|1"}, {"g_bluelimbotime", "20000|30000"}, {"g_redlimbotime", "20000|30000"},
    {"g_friendlyFire", "0|1"}, {"g_minGameClients", "0|4"}, {"g_maxlives", "0|1"},
    {"g_alliedmaxlives", "0"}, {"g_axismaxlives", "0"}, {"g_heavyWeaponRestriction", "100|10"},
    {"g_voteFlags", "0|255"}, {"g_userTimeLimit", "0"}, {"g_balancedteams", "0|1"},
    {"g_complaintlimit", "3|6"}, {"g_noTeamSwitching", "0|1"}, {"g_maxGameClients", "0"},
    {"g_soldierChargeTime", "20000"}, {"g_engineerChargeTime", "30000"}, {"g_medicChargeTime", "45000"},
    {"g_LTChargeTime", "40000"}, {"g_warmup", "20|60"}, {"g_doWarmup", "0|1"},
    {"g_teamforcebalance", "0|1"}, {"g_tournamentMode", "0|1"}, {"g_allowVote", "0|1"},
    {"g_gamestate", "0|1|2"}, {"sv_maxlives", "0"}, {"g_altStopwatchMode", "0"}};

const std::vector<Filler> kCodFillers = {
    {"sv_allowAnonymous", "0"}, {"sv_disableClientConsole", "0"}, {"sv_floodprotect", "1|4"},
    {"sv_maxPing", "0|250|300"}, {"sv_minPing", "0"}, {"sv_maxRate", "25000|0"}, {"sv_voice", "0|1"},
    {"g_allowvote", "0|1"}, {"scr_friendlyfire", "0|1|2|3"}, {"scr_killcam", "0|1"},
    {"scr_drawfriend", "0|1"}, {"scr_forcerespawn", "0|1"}, {"scr_teambalance", "0|1"},
    {"scr_sd_timelimit", "2.5|3"}, {"scr_sd_scorelimit", "10|7"}, {"scr_sd_roundlimit", "0|20"},
    {"scr_tdm_scorelimit", "150|300"}, {"scr_tdm_timelimit", "20|30"}, {"scr_dm_scorelimit", "100|50"},
    {"scr_dm_timelimit", "15|20"}, {"scr_hq_scorelimit", "450"}, {"_Admin", "Bob|^1Major^7Tom|Staff"},
    {"_Email", "admin@example.org"}, {"_Location", "Germany|USA|UK|France|Netherlands"},
    {"_Website", "www.example.org|http://clan.example.net"}, {"_IRC", "#clan @ quakenet"},
    {"sv_keywords", "public|clan|realism|public hardcore"},
    {"uptime", "2 days|13 hours|5 weeks|40 minutes"}, {"g_antilag", "0|1"},
    {"sv_allowedClan1", "none"}, {"sv_allowedClan2", "none"}};

// "shortversion" has to agree with the number inside the version text that MakeCallOfDuty sets:
// 1.5 here, 1.3 for kCod2Fillers and 1.7 for kCod4Fillers.
const std::vector<Filler> kCod1Fillers = {
    {"shortversion", "1.5"}, {"scr_allow_vote", "0|1"}, {"scr_bel_scorelimit", "50"},
    {"scr_re_scorelimit", "10"}, {"scr_freelook", "0|1"}, {"scr_spectateenemy", "0|1"},
    {"sv_cheats", "0"}, {"g_timeoutsallowed", "0"}, {"cl_allowDownload", "1"}};

// "fs_game" is plain padding here: it does not change the mod field, which stays "Call of Duty 2"
// for these servers.
const std::vector<Filler> kCod2Fillers = {
    {"shortversion", "1.3"}, {"scr_allow_vote", "0|1"}, {"scr_ctf_scorelimit", "5|10"},
    {"scr_ctf_timelimit", "20|30"}, {"scr_freelook", "0|1"}, {"scr_spectateenemy", "0|1"},
    {"sv_allowDownload", "0|1"}, {"sv_wwwDownload", "0|1"}, {"sv_wwwBaseURL", "http://dl.example.org/cod2"},
    {"g_deadChat", "0|1"}, {"fs_game", "mods/extreme|mods/awe"}};

// "fs_game" is left out on purpose of this pool's use: MakeCallOfDuty writes it itself for modded
// servers, and an entry here could give one to a server whose "mod" rule is 0.
const std::vector<Filler> kCod4Fillers = {
    {"shortversion", "1.7"}, {"scr_hardcore", "0|1"}, {"scr_oldschool", "0"},
    {"g_compassShowEnemies", "0|1"}, {"scr_game_allowkillcam", "0|1"}, {"scr_team_fftype", "0|1|2|3"},
    {"scr_player_healthregentime", "5|0"}, {"scr_war_scorelimit", "750|1000"},
    {"scr_war_timelimit", "10|15"}, {"scr_sd_bombtimer", "45"}, {"scr_sd_planttime", "5"},
    {"scr_dom_scorelimit", "200"}, {"scr_koth_timelimit", "15"}, {"sv_wwwDownload", "0|1"},
    {"sv_wwwBaseURL", "http://dl.example.org/cod4"}, {"sv_mapRotationCurrent", "gametype war map mp_crash|gametype sd map mp_strike"}};

// "timelimit" and "sv_fps" also stand in kQ3CommonFillers with other values. Because this pool
// comes first, a Warsow server can get 62 for "sv_fps" but not the 30 or 40 of the common pool.
const std::vector<Filler> kWarsowFillers = {
    {"sv_skilllevel", "0|1|2"}, {"g_instagib", "0|0|1"}, {"g_match_extendedtime", "2"},
    {"g_teams_maxplayers", "0|4|5"}, {"g_allow_falldamage", "0|1"}, {"g_allow_selfdamage", "0|1"},
    {"g_allow_teamdamage", "0|1"}, {"g_allow_stun", "1"}, {"g_antilag", "1"},
    {"g_votable_gametypes", "dm duel tdm ctf ca|dm tdm"}, {"timelimit", "0|15|20"},
    {"scorelimit", "0|25|50"}, {"g_warmup_timelimit", "5"}, {"g_countdown_time", "5"},
    {"sv_uploads", "1"}, {"sv_uploads_from_server", "1"},
    {"sv_uploads_baseurl", "http://dl.example.org/warsow/"}, {"sv_http", "1|0"},
    {"fs_game", "basewsw"}, {"sv_fps", "20|62"}, {"sv_pps", "20|62"},
    {"g_maplist", "wdm1 wdm2 wdm4|wctf1 wctf3"}, {"g_maprotation", "1|2"},
    {"g_inactivity_maxtime", "90"}, {"g_numbots", "0|2"}, {"g_autorecord", "0|1"},
    {"sv_mm_enable", "0|1"}, {"g_challengers_queue", "1"}};

// Shared by Quake 4 and Quake Wars. An empty pattern such as that of "si_motd_3" still produces
// the rule, with an empty value, so a reader of the reply meets keys that have nothing after them.
const std::vector<Filler> kIdTech4Fillers = {
    {"net_serverDedicated", "1"}, {"net_serverMaxClientRate", "16000|25000|45000"},
    {"si_spectators", "1"}, {"si_teamDamage", "0|1"}, {"si_timeLimit", "10|15|20|0"},
    {"si_minPlayers", "0|2|4"}, {"si_motd_1", "Welcome!|Have fun|"}, {"si_motd_2", "|Play fair"},
    {"si_motd_3", ""}, {"si_motd_4", ""}, {"si_serverURL", "http://www.example.org|"},
    {"si_allowVoting", "0|1"}, {"si_adminname", "Bob|^1Admin|ClanStaff"},
    {"si_email", "admin@example.org|"}, {"si_irc", "#clan @ quakenet|"},
    {"si_website", "www.example.org|"}, {"net_serverSnapshotDelay", "50"},
    {"net_serverZombieTimeout", "5"}, {"net_serverClientTimeout", "40"}};

// The maker picks between two spellings for the password, private slot and PunkBuster keys. None
// of those spellings may be added here, or one server could carry both with different values.
const std::vector<Filler> kQ4Fillers = {
    {"si_fragLimit", "10|20|50"}, {"si_captureLimit", "0|5|8"}, {"si_warmup", "0|1"},
    {"si_shuffle", "0|1"}, {"si_autobalance", "0|1"}, {"si_countDown", "10|15"},
    {"si_tourneyLimit", "1"}, {"si_entityFilter", ""}, {"si_isBuyingEnabled", "0|1"},
    {"si_dropWeaponsInBuyingModes", "0"}, {"si_mapCycle", ""}, {"si_weaponStay", "0|1"},
    {"si_allowHitscanTint", "0|1"}, {"net_serverAllowServerMod", "0|1"},
    {"fs_game_base", ""}, {"si_flagDropTimeLimit", "30"}, {"si_deadZonePowerupTime", "30"},
    {"si_controlTime", "10"}, {"si_useReady", "0|1"}, {"si_voteFlags", "0"},
    {"si_fragLimitTeam", "100"}, {"g_mapCycle", "mapcycle"}, {"si_spawnFarthest", "1"}};

// "fs_game" is drawn independently of the mod that MakeQuakeWars chose, so the two need not match;
// the mod field follows "gamename".
const std::vector<Filler> kQwFillers = {
    {"si_teamForceBalance", "0|1"}, {"si_allowLateJoin", "1"}, {"si_readyPercent", "51|75|100"},
    {"si_disableVoting", "0|1"}, {"si_noProficiency", "0|1"}, {"si_disableGlobalChat", "0"},
    {"si_gameReviewReadyWait", "0|1"}, {"si_adminStart", "0|1"}, {"bot_minClients", "-1|4|8"},
    {"bot_aimSkill", "1|2|3"}, {"bot_skill", "1|2|3"}, {"g_xpSave", "0|1"},
    {"g_disableVehicleSpawns", "0"}, {"g_warmup", "0.5|1"}, {"si_campaign", ""},
    {"fs_game", "|etqwpro"}, {"si_tfb", "1"}, {"g_allowSpectatorChat", "0|1"},
    {"si_teamVoting", "0|1"}, {"g_votePassPercentage", "51"}, {"si_allowSpectatorVoting", "0"},
    {"g_kickBanLength", "15"}, {"g_maxProficiency", "0|1"}, {"si_privateVoiceChat", "0"}};

// ---- helpers ---------------------------------------------------------------------

std::string ChooseValue(Rng& rng, const char* pattern)
{
    // The result depends on the first character: '#' means a numeric range, anything else is a
    // list of alternatives. "#5-20" gives a number from 5 to 20 as text.
    std::string_view text(pattern);
    if (!text.empty() && text[0] == '#') {
        // Both ends start at 0, so a range that sscanf cannot read gives 0 instead of an undefined
        // value.
        int lo = 0;
        int hi = 0;
        std::sscanf(pattern + 1, "%d-%d", &lo, &hi);
        return std::to_string(rng.Range(lo, hi));
    }
    // The pieces are views into the pattern, which outlives this call; only the chosen one is
    // copied.
    std::vector<std::string_view> options;
    size_t start = 0;
    while (true) {
        size_t bar = text.find('|', start);
        // The last piece has no bar after it, and a length of npos makes substr take the rest.
        // "a||b" yields "a", "" and "b", while an empty pattern yields one empty piece, so there
        // is at least one option to choose from.
        options.push_back(text.substr(start, bar == std::string_view::npos ? bar : bar - start));
        if (bar == std::string_view::npos) {
            break;
        }
        start = bar + 1;
    }
    return std::string(options[rng.Below(static_cast<uint32_t>(options.size()))]);
}

// One of `choices` by weight.
template <typename T>
T Weighted(Rng& rng, std::initializer_list<std::pair<T, int>> choices)
{
    // The weights are summed here, so they do not have to add up to 100; the team weights in
    // MakeEnemyTerritory add up to 101. At least one weight must be positive.
    int total = 0;
    for (const auto& c : choices) {
        total += c.second;
    }
    int roll = rng.Range(0, total - 1);
    // Walks the choices, taking each weight off the roll until the roll falls inside one. With
    // weights 44, 44, 8, 4 and 1, a roll of 90 becomes 46, then 2, which is below 8 and selects
    // the third choice.
    for (const auto& c : choices) {
        if (roll < c.second) {
            return c.first;
        }
        roll -= c.second;
    }
    // A roll below the total has returned inside the loop; this line gives the function a value on
    // every path.
    return choices.begin()->first;
}

// Puts together an optional tag, a title and an optional suffix. The maker copies the result into
// the rules, so it has to obey the character limits of CheckText.
std::string ServerName(Rng& rng, bool idTech4)
{
    // Three servers in a hundred get the overlong name, which tests how a list shortens text and
    // takes no further draws.
    if (rng.Percent(3)) {
        return kLongServerName;
    }
    std::string title = rng.Pick(kNameTitles);
    // The game test comes first, so the Quake III family makes no draw here. For idTech 4 the
    // title already drawn is replaced, not extended.
    if (idTech4 && rng.Percent(20)) {
        title = rng.Pick(kIdTech4Titles);
    }
    return std::string(rng.Pick(kNameTags)) + title + rng.Pick(kNameSuffixes);
}

// How many of `capacity` slots are taken: some servers empty, a few full.
int PlayerCount(Rng& rng, int capacity)
{
    // Rolls 0 to 24 give an empty server and 25 to 32 a full one, which is 25 and 8 percent. The
    // remaining 67 percent get at least one player and leave at least one slot free.
    int roll = rng.Range(0, 99);
    if (roll < 25) {
        return 0;
    }
    if (roll < 33) {
        return capacity;
    }
    // The inner maximum keeps the range valid for a capacity of 1, where capacity - 1 would put
    // the upper end below the lower one.
    return rng.Range(1, std::max(1, capacity - 1));
}

// Returns `count` names in random order without using a table entry twice, so human players on one
// server have different names.
std::vector<std::string> PlayerNames(Rng& rng, int count)
{
    // Positions are shuffled in place of the names, which leaves the constant table untouched.
    std::vector<int> order(std::size(kPlayerNames));
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = static_cast<int>(i);
    }
    rng.Shuffle(order);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        if (i < static_cast<int>(order.size())) {
            names.push_back(kPlayerNames[order[i]]);
        } else {
            // Servers with 64 slots can hold more players than the 49 names in the table. The
            // first name made up here is "Player50", for i = 49.
            names.push_back("Player" + std::to_string(i + 1));
        }
    }
    return names;
}

// `count` distinct slots below `capacity`, ascending. idTech 4 servers fill
// from slot 0, so their lowest slot is 0 or 1.
std::vector<int> Slots(Rng& rng, int count, int capacity, bool lowFirst)
{
    // Holds the slots still free to hand out. The caller must keep `count` at or below `capacity`,
    // or the loop that takes from this list would run past its end.
    std::vector<int> all(capacity);
    for (int i = 0; i < capacity; ++i) {
        all[i] = i;
    }
    std::vector<int> slots;
    if (lowFirst && count > 0) {
        // Starting at slot 1 gives up slot 0, which is possible only when there are more slots
        // than players. With 4 slots and 4 players the first slot has to be 0.
        int first = (capacity > count && rng.Percent(20)) ? 1 : 0;
        slots.push_back(first);
        // Removes the chosen slot and, when that is 1, slot 0 as well, so that nothing lower can
        // be drawn later. With capacity 4, count 3 and first 1, the list keeps 2 and 3 and the
        // result is 1, 2, 3.
        all.erase(all.begin(), all.begin() + first + 1);
    }
    rng.Shuffle(all);
    // Counts by the size of the result, since it may already hold the first slot. The list was
    // shuffled, so taking from its front is a random choice without repeats.
    for (int i = 0; static_cast<int>(slots.size()) < count; ++i) {
        slots.push_back(all[i]);
    }
    // Sorting puts the players in slot order, which is also the order in which the makers append
    // them to the server.
    std::sort(slots.begin(), slots.end());
    return slots;
}

// Gives 999 to one player in 25, far outside the ordinary 5 to 180, so that a list also has to
// show and sort extreme values.
int Ping(Rng& rng)
{
    return rng.Percent(4) ? 999 : rng.Range(5, 180);
}

// Pads `rules` with fillers from `pools` (first come first) to `target` rules,
// never repeating a key, then mixes the order as real servers do.
void AddFillers(Rng& rng, Rules& rules, int target, std::initializer_list<const std::vector<Filler>*> pools)
{
    // Starts with the keys the maker has written, so padding cannot repeat or contradict a rule
    // that describes the server.
    std::set<std::string> used;
    for (const auto& rule : rules) {
        used.insert(rule.first);
    }
    std::vector<const Filler*> candidates;
    for (const auto* pool : pools) {
        for (const Filler& f : *pool) {
            // The insert succeeds for the first pool that has the key, which is why the more
            // specific pool is passed before the common one.
            if (used.insert(f.key).second) {
                candidates.push_back(&f);
            }
        }
    }
    rng.Shuffle(candidates);
    // Zero or negative when the maker already wrote enough rules; the loop then adds nothing, and
    // no rule is removed.
    int wanted = target - static_cast<int>(rules.size());
    // The list can end below `target` when the pools run out. Quake Wars has 11 rules of its own
    // and 24 + 19 fillers, so a target of 60 stops at 54.
    for (int i = 0; i < wanted && i < static_cast<int>(candidates.size()); ++i) {
        rules.emplace_back(candidates[i]->key, ChooseValue(rng, candidates[i]->values));
    }
    // Mixes the maker's rules in with the padding. After this call a rule has to be found by its
    // key, as its position means nothing.
    rng.Shuffle(rules);
}

// The simulator writes its manifest as tab-separated lines and the replies
// split on these characters, so no generated text may hold one.
void CheckText(const std::string& text, bool idTech4)
{
    // Backslash and double quote are accepted for idTech 4, whose replies do not use them to split
    // text. The Quake III family uses the backslash between keys and values and the quote around
    // player names, so one inside a text would shift the fields after it.
    for (char c : text) {
        bool bad = c == '\t' || c == '\n' || c == '\r' || c == '\0' || (!idTech4 && (c == '\\' || c == '"'));
        if (bad) {
            // Stops the program at once, because such a character comes from the tables above and
            // would otherwise show up later as a wrong manifest or reply.
            std::fprintf(stderr, "vltr-sim: generated text holds a reserved character: %s\n", text.c_str());
            std::abort();
        }
    }
}

// ---- the games ---------------------------------------------------------------------

void MakeEnemyTerritory(Rng& rng, SimServer& s, Rules& rules)
{
    // The mod decides more than the "gamename" rule: "legacy" changes the version text, and
    // "etpro", "etpub" and "jaymod" add the team lists further down.
    s.mod = Weighted<std::string>(rng, {{"etmain", 30}, {"etpro", 22}, {"noquarter", 20},
                                        {"jaymod", 13}, {"etpub", 10}, {"legacy", 5}});
    s.version = s.mod == "legacy" ? "ET Legacy v2.81.1 linux-x86_64 Mar 14 2023"
                                  : "ET 2.60b linux-i386 May  8 2006";
    s.gametype = std::to_string(Weighted<int>(rng, {{2, 35}, {3, 25}, {4, 20}, {5, 10}, {6, 10}}));
    s.map = rng.Pick(kEtMaps);
    s.maxClients = rng.Pick(std::vector<int>{12, 16, 20, 24, 32, 40, 48, 64});
    s.privateClients = rng.Pick(std::vector<int>{0, 0, 0, 2, 4});
    s.pure = rng.Percent(80);
    s.punkbuster = rng.Percent(50);
    s.needPass = rng.Percent(10);
    int omnibot = Weighted<int>(rng, {{1, 30}, {0, 30}, {-1, 40}}); // -1: key absent
    // This is the value of the bot setting, 0 or 1, not a count of the bots listed; MakeQuakeWars
    // counts them instead.
    s.bots = omnibot > 0 ? omnibot : 0;

    int count = PlayerCount(rng, s.maxClients);
    // Slots may be scattered with gaps, and the lowest used one can be any slot, since lowFirst is
    // false.
    std::vector<int> slots = Slots(rng, count, s.maxClients, false);
    std::vector<std::string> names = PlayerNames(rng, count);
    // One character per slot, '-' for a free one and the team digit for a taken one. With 12
    // slots, a player of team 1 in slot 2 and one of team 2 in slot 5, the text is "--1--2------".
    std::string slotText(s.maxClients, '-');
    std::string axis;
    std::string allies;
    for (int i = 0; i < count; ++i) {
        SimPlayer p;
        p.slot = slots[i];
        // Bots appear only when the setting is 1. The comparison comes first, so servers without
        // bots make no draw for it.
        p.bot = omnibot == 1 && rng.Percent(40);
        p.name = p.bot ? std::string("[BOT]") + rng.Pick(kBotNames) : names[i];
        char team = Weighted<char>(rng, {{'1', 44}, {'2', 44}, {'3', 8}, {'0', 4}, {'4', 1}});
        // A bot is moved to team 1 when it drew a team other than 1 or 2, so bots are found on the
        // two playing teams alone.
        if (p.bot && team != '1' && team != '2') {
            team = '1';
        }
        p.team = std::string(1, team);
        // A bot has ping 0 and a player on team 0 has 999 with a score of 0. Both values follow
        // from the team, so the team has to be settled first.
        p.ping = p.bot ? 0 : (team == '0' ? 999 : Ping(rng));
        p.score = team == '0' ? 0 : rng.Range(0, 250);
        slotText[p.slot] = team;
        // Collects slot numbers, each followed by a space, in ascending order because the slots
        // are sorted. Slots 2 and 7 become "2 7 ", and the rule then reads "(2 7 )".
        if (team == '1') {
            axis += std::to_string(p.slot) + " ";
        } else if (team == '2') {
            allies += std::to_string(p.slot) + " ";
        }
        s.players.push_back(p);
    }

    // Written after the players, because "P" needs the finished slot text. Values come from the
    // server's fields, so the reply and the expected state cannot drift apart.
    rules = {{"sv_hostname", s.hostname}, {"mapname", s.map}, {"gamename", s.mod},
             {"version", s.version}, {"protocol", "84"}, {"sv_pure", std::to_string(s.pure)},
             {"g_gametype", s.gametype}, {"sv_punkbuster", std::to_string(s.punkbuster)},
             {"g_needpass", std::to_string(s.needPass)},
             {"sv_privateClients", std::to_string(s.privateClients)},
             {"sv_maxclients", std::to_string(s.maxClients)}, {"P", slotText}};
    // A setting of 0 is sent as a rule, while -1 leaves the key out. A reader therefore meets bots
    // switched off both ways, stated and unstated.
    if (omnibot >= 0) {
        rules.emplace_back("omnibot_enable", std::to_string(omnibot));
    }
    if (s.mod == "etpro" || s.mod == "etpub" || s.mod == "jaymod") {
        // A team without players is written as "(None)", not as an empty pair of brackets.
        rules.emplace_back("Players_Axis", axis.empty() ? "(None)" : "(" + axis + ")");
        rules.emplace_back("Players_Allies", allies.empty() ? "(None)" : "(" + allies + ")");
        rules.emplace_back("mod_version", s.mod == "etpro" ? "3.2.6" : s.mod == "etpub" ? "1.0.0" : "2.2.0");
        rules.emplace_back("mod_url", s.mod == "etpro" ? "http://bani.anime.net/etpro/" : "http://www.example.org/" + s.mod);
    }
    AddFillers(rng, rules, rng.Range(40, 60), {&kEtFillers, &kQ3CommonFillers});
}

// Players of the plain Quake III-family games: score, ping, name.
void PlainPlayers(Rng& rng, SimServer& s, int scoreLo, int scoreHi)
{
    // The capacity is read from the server, so the maker must set maxClients before it calls this.
    int count = PlayerCount(rng, s.maxClients);
    std::vector<std::string> names = PlayerNames(rng, count);
    for (int i = 0; i < count; ++i) {
        SimPlayer p;
        // Players are numbered without gaps, and the team is left at its default, as these games'
        // makers supply none.
        p.slot = i;
        p.name = names[i];
        p.ping = Ping(rng);
        p.score = rng.Range(scoreLo, scoreHi);
        s.players.push_back(p);
    }
}

void MakeQuake3(Rng& rng, SimServer& s, Rules& rules)
{
    s.mod = Weighted<std::string>(rng, {{"baseq3", 60}, {"osp", 15}, {"cpma", 15}, {"defrag", 10}});
    // Decides three things that belong together: the version text, whether PunkBuster can be on,
    // and whether its rule is sent at all.
    bool io = rng.Percent(40);
    s.version = io ? "ioq3 1.36_GIT_f2c61c14-2020-02-11 linux-x86_64 Feb 11 2020"
                   : "Q3 1.32c linux-i386 May  8 2006";
    // Kept as a number so that the map choice below can test it; the rule and the server field
    // hold it as text.
    int gt = Weighted<int>(rng, {{0, 45}, {1, 15}, {3, 15}, {4, 20}, {5, 3}, {8, 2}});
    s.gametype = std::to_string(gt);
    s.map = rng.Pick(gt == 4 || gt == 5 ? kQ3CtfMaps : kQ3Maps);
    s.maxClients = rng.Pick(std::vector<int>{8, 12, 16, 20, 24, 32});
    s.privateClients = rng.Pick(std::vector<int>{0, 0, 0, 2});
    s.pure = rng.Percent(70);
    // ioquake3 servers get 0 without a draw, and "sv_punkbuster" is then missing from their rules
    // instead of being sent as 0.
    s.punkbuster = io ? 0 : rng.Percent(30);
    s.needPass = rng.Percent(8);
    PlainPlayers(rng, s, -5, 60);
    rules = {{"sv_hostname", s.hostname}, {"mapname", s.map}, {"gamename", s.mod},
             {"version", s.version}, {"protocol", "68"}, {"sv_pure", std::to_string(s.pure)},
             {"g_gametype", s.gametype}, {"g_needpass", std::to_string(s.needPass)},
             {"sv_privateClients", std::to_string(s.privateClients)},
             {"sv_maxclients", std::to_string(s.maxClients)}};
    if (!io) {
        rules.emplace_back("sv_punkbuster", std::to_string(s.punkbuster));
    }
    AddFillers(rng, rules, rng.Range(40, 60), {&kQ3Fillers, &kQ3CommonFillers});
}

// Follows the same steps as MakeQuake3, but the PunkBuster rule is sent whatever its value and the
// map does not depend on the game type.
void MakeRtcw(Rng& rng, SimServer& s, Rules& rules)
{
    s.mod = Weighted<std::string>(rng, {{"main", 70}, {"osp", 20}, {"rtcwpro", 10}});
    s.version = "Wolf 1.41 linux-i386 Dec  4 2002";
    s.gametype = std::to_string(Weighted<int>(rng, {{5, 50}, {6, 35}, {7, 15}}));
    s.map = rng.Pick(kRtcwMaps);
    s.maxClients = rng.Pick(std::vector<int>{12, 16, 20, 24, 32});
    s.privateClients = rng.Pick(std::vector<int>{0, 0, 2, 4});
    s.pure = rng.Percent(60);
    s.punkbuster = rng.Percent(40);
    s.needPass = rng.Percent(10);
    PlainPlayers(rng, s, -3, 120);
    rules = {{"sv_hostname", s.hostname}, {"mapname", s.map}, {"gamename", s.mod},
             {"version", s.version}, {"protocol", "60"}, {"sv_pure", std::to_string(s.pure)},
             {"g_gametype", s.gametype}, {"sv_punkbuster", std::to_string(s.punkbuster)},
             {"g_needpass", std::to_string(s.needPass)},
             {"sv_privateClients", std::to_string(s.privateClients)},
             {"sv_maxclients", std::to_string(s.maxClients)}};
    AddFillers(rng, rules, rng.Range(40, 60), {&kRtcwFillers, &kQ3CommonFillers});
}

// Call of Duty 1, 2 and 4: game types by name, "pswrd" for the password flag.
void MakeCallOfDuty(Rng& rng, SimServer& s, Rules& rules)
{
    // Each branch sets the second filler pool along with the protocol, version, game types and
    // maps; the first game keeps this starting value.
    const std::vector<Filler>* extra = &kCod1Fillers;
    std::string protocol;
    if (s.game == 5) {
        s.mod = "Call of Duty";
        s.version = "CoD MP 1.5 build 1.5_1.5_patch_MP linux-i386 Nov 30 2004";
        s.gametype = Weighted<std::string>(rng, {{"sd", 35}, {"tdm", 25}, {"dm", 15}, {"hq", 10}, {"bel", 5}, {"re", 10}});
        s.map = rng.Pick(kCodMaps);
        protocol = "6";
    } else if (s.game == 6) {
        extra = &kCod2Fillers;
        s.mod = "Call of Duty 2";
        s.version = "CoD2 MP 1.3 build pc_1.3_1_1 Mon May 01 2006 05:05:43PM linux-i386";
        s.gametype = Weighted<std::string>(rng, {{"sd", 30}, {"tdm", 30}, {"dm", 15}, {"ctf", 15}, {"hq", 10}});
        s.map = rng.Pick(kCod2Maps);
        protocol = "118";
    } else {
        extra = &kCod4Fillers;
        s.mod = "Call of Duty 4";
        s.version = "CoD4 MP 1.7 build 568 nightly Wed Jun 18 2008 04:48:38PM linux-i386";
        s.gametype = Weighted<std::string>(rng, {{"war", 35}, {"sd", 20}, {"dm", 15}, {"dom", 12}, {"koth", 10}, {"sab", 8}});
        s.map = rng.Pick(kCod4Maps);
        // The same protocol number as the first game's, so the number alone does not tell the two
        // apart. The version text and "gamename" do.
        protocol = "6";
    }
    // Call of Duty 4 names its mod folder in "fs_game" when "mod" is 1.
    bool modded = s.game == 8 && rng.Percent(30);
    // Replaces the mod with the folder name after the branch has set the plain one. It must run
    // before the rules are built, as they copy both the mod and the game type.
    if (modded) {
        s.mod = Weighted<std::string>(rng, {{"mods/pam", 30}, {"mods/zombie", 15}, {"mods/modwarfare", 15},
                                            {"mods/awe", 20}, {"mods/promod", 20}});
        // The zombie mod has a game type of its own, "zom", which is not among the weighted types
        // above.
        if (s.mod == "mods/zombie") {
            s.gametype = "zom";
        }
    }
    s.maxClients = rng.Pick(std::vector<int>{16, 20, 24, 28, 32, 40, 64});
    s.privateClients = rng.Pick(std::vector<int>{0, 0, 2, 4});
    s.pure = rng.Percent(85);
    s.punkbuster = rng.Percent(55);
    s.needPass = rng.Percent(10);
    PlainPlayers(rng, s, 0, 150);
    // A modded server still reports "Call of Duty 4" as "gamename", and its folder appears in
    // "fs_game" only. A reader that looks at "gamename" alone would miss the mod.
    rules = {{"sv_hostname", s.hostname}, {"mapname", s.map}, {"gamename", modded ? "Call of Duty 4" : s.mod},
             {"version", s.version}, {"protocol", protocol}, {"sv_pure", std::to_string(s.pure)},
             {"g_gametype", s.gametype}, {"sv_punkbuster", std::to_string(s.punkbuster)},
             {"pswrd", std::to_string(s.needPass)},
             {"sv_privateClients", std::to_string(s.privateClients)},
             {"sv_maxclients", std::to_string(s.maxClients)}};
    if (s.game == 8) {
        // Sent by every Call of Duty 4 server, as 0 when no mod runs, while "fs_game" is added
        // just for modded ones.
        rules.emplace_back("mod", modded ? "1" : "0");
        if (modded) {
            rules.emplace_back("fs_game", s.mod);
        }
    }
    AddFillers(rng, rules, rng.Range(40, 60), {&kCodFillers, extra});
}

void MakeWarsow(Rng& rng, SimServer& s, Rules& rules)
{
    s.mod = "Warsow";
    s.version = "Warsow 0.5 linux x86_64 Jul 10 2009";
    s.gametype = Weighted<std::string>(rng, {{"dm", 30}, {"duel", 15}, {"tdm", 15}, {"ctf", 15},
                                             {"ca", 15}, {"race", 7}, {"bomb", 3}});
    s.map = rng.Pick(s.gametype == "ctf" ? kWarsowCtfMaps : kWarsowMaps);
    // A duel server has 4 slots and takes no draw; the other game types pick from the list.
    s.maxClients = s.gametype == "duel" ? 4 : rng.Pick(std::vector<int>{8, 12, 16, 20});
    s.privateClients = rng.Pick(std::vector<int>{0, 0, 0, 2});
    s.pure = rng.Percent(75);
    s.needPass = rng.Percent(8);
    // Settled before the players are made, since it decides which team values they can have.
    bool teams = s.gametype == "tdm" || s.gametype == "ctf" || s.gametype == "ca" || s.gametype == "bomb";
    int count = PlayerCount(rng, s.maxClients);
    std::vector<std::string> names = PlayerNames(rng, count);
    for (int i = 0; i < count; ++i) {
        SimPlayer p;
        p.slot = i;
        p.name = names[i];
        p.ping = Ping(rng);
        p.score = rng.Range(-2, 80);
        bool spectator = rng.Percent(12);
        // Spectators get "0" in any game type. The rest are split evenly between "2" and "3" in
        // team games and share "1" in the others.
        p.team = spectator ? "0" : teams ? (rng.Percent(50) ? "2" : "3") : "1";
        s.players.push_back(p);
    }
    // There is no PunkBuster rule for this game, and the maker leaves that field at its default.
    rules = {{"sv_hostname", s.hostname}, {"mapname", s.map}, {"gamename", s.mod},
             {"version", s.version}, {"protocol", "10"}, {"sv_pure", std::to_string(s.pure)},
             {"g_gametype", s.gametype}, {"g_needpass", std::to_string(s.needPass)},
             {"sv_privateClients", std::to_string(s.privateClients)},
             {"sv_maxclients", std::to_string(s.maxClients)}};
    AddFillers(rng, rules, rng.Range(40, 60), {&kWarsowFillers, &kQ3CommonFillers});
}

void MakeQuake4(Rng& rng, SimServer& s, Rules& rules)
{
    s.mod = rng.Percent(85) ? "q4base" : "q4max";
    s.version = "Q4 1.4.2 linux-x86 Oct 10 2007 10:24:41";
    s.gametype = Weighted<std::string>(rng, {{"DM", 35}, {"Team DM", 15}, {"CTF", 15}, {"Tourney", 15},
                                             {"Arena CTF", 5}, {"DeadZone", 5}, {"Clan Arena", 5}, {"Duel", 5}});
    // A text search, so that both game types with "CTF" in their name get a flag map. A new type
    // whose name contains those letters would get one too.
    s.map = rng.Pick(s.gametype.find("CTF") != std::string::npos ? kQ4CtfMaps : kQ4Maps);
    s.maxClients = rng.Pick(std::vector<int>{4, 8, 12, 16});
    s.privateClients = rng.Pick(std::vector<int>{0, 0, 2, 4});
    s.pure = rng.Percent(80);
    s.punkbuster = rng.Percent(35);
    s.needPass = rng.Percent(10);

    int count = PlayerCount(rng, s.maxClients);
    // The last argument asks for a lowest slot of 0 or 1, as idTech 4 servers have it.
    std::vector<int> slots = Slots(rng, count, s.maxClients, true);
    std::vector<std::string> names = PlayerNames(rng, count);
    for (int i = 0; i < count; ++i) {
        SimPlayer p;
        p.slot = slots[i];
        p.name = names[i];
        // Sent as a field of its own in idTech 4 replies, so an empty tag is a normal value.
        p.clan = rng.Pick(kClanTags);
        p.ping = Ping(rng);
        p.score = rng.Pick(std::vector<int>{16000, 25000, 25000, 90000, 8000});
        s.players.push_back(p);
    }
    // Three settings go by one of two key names, chosen per server, and a reader has to know both.
    // The elements of a braced list are evaluated from left to right, so these draws happen in a
    // fixed order.
    rules = {{"si_name", s.hostname}, {"si_map", s.map}, {"gamename", s.mod},
             {"si_version", s.version}, {"si_gametype", s.gametype}, {"si_pure", std::to_string(s.pure)},
             {rng.Percent(70) ? "net_serverPunkbusterEnabled" : "sv_punkbuster", std::to_string(s.punkbuster)},
             {rng.Percent(70) ? "si_usePass" : "si_needPass", std::to_string(s.needPass)},
             {rng.Percent(60) ? "si_privateClients" : "si_privatePlayers", std::to_string(s.privateClients)},
             {"si_maxPlayers", std::to_string(s.maxClients)}};
    // Only the added mod is named in "fs_game"; a "q4base" server has no such rule.
    if (s.mod == "q4max") {
        rules.emplace_back("fs_game", s.mod);
    }
    AddFillers(rng, rules, rng.Range(40, 60), {&kQ4Fillers, &kIdTech4Fillers});
}

void MakeQuakeWars(Rng& rng, SimServer& s, Rules& rules)
{
    s.mod = Weighted<std::string>(rng, {{"baseETQW-1", 75}, {"ETQWPro-1", 20}, {"wheelsofwar-1", 5}});
    s.version = "ETQW 1.5.12663.12663 linux-x86 Jan 15 2009";
    s.gametype = Weighted<std::string>(rng, {{"sdGameRulesStopWatch", 35}, {"sdGameRulesObjective", 35},
                                             {"sdGameRulesCampaign", 30}});
    s.map = rng.Pick(kQwMaps);
    s.maxClients = rng.Pick(std::vector<int>{16, 20, 24, 32});
    s.privateClients = rng.Pick(std::vector<int>{0, 0, 2, 4});
    s.pure = rng.Percent(85);
    s.punkbuster = rng.Percent(50);
    s.needPass = rng.Percent(8);
    s.ranked = rng.Percent(30);
    // Ranked servers run without bots, and the test skips the draw for them. When this is false,
    // none of the players below can be a bot.
    bool botsOn = !s.ranked && rng.Percent(45);

    int count = PlayerCount(rng, s.maxClients);
    std::vector<int> slots = Slots(rng, count, s.maxClients, true);
    std::vector<std::string> names = PlayerNames(rng, count);
    for (int i = 0; i < count; ++i) {
        SimPlayer p;
        p.slot = slots[i];
        p.bot = botsOn && rng.Percent(50);
        // The drawn human name at this position is dropped when the player is a bot, so the names
        // of later players do not shift.
        p.name = p.bot ? rng.Pick(kBotNames) : names[i];
        p.clan = p.bot ? "" : rng.Pick(kClanTags);
        p.clanPosition = rng.Percent(80) ? 0 : 1;
        p.ping = p.bot ? 0 : Ping(rng);
        // Here the team text tells bots ("1") from humans ("0"); it does not place the player on a
        // side.
        p.team = p.bot ? "1" : "0";
        // Counts the bots actually listed, so it can be 0 although "bot_enable" is 1.
        s.bots += p.bot ? 1 : 0;
        s.players.push_back(p);
    }
    // The game type goes into "si_rules" here, where Quake 4 uses "si_gametype".
    rules = {{"si_name", s.hostname}, {"si_map", s.map}, {"gamename", s.mod},
             {"si_version", s.version}, {"si_rules", s.gametype}, {"si_pure", std::to_string(s.pure)},
             {"net_serverPunkbusterEnabled", std::to_string(s.punkbuster)},
             {rng.Percent(80) ? "si_needPass" : "si_usePass", std::to_string(s.needPass)},
             {rng.Percent(60) ? "si_privatePlayers" : "si_privateClients", std::to_string(s.privateClients)},
             {"si_maxPlayers", std::to_string(s.maxClients)}, {"bot_enable", botsOn ? "1" : "0"}};
    AddFillers(rng, rules, rng.Range(40, 60), {&kQwFillers, &kIdTech4Fillers});
}

// Long message-of-the-day rules, added until the reply passes `target` bytes.
void MakeOversized(Rng& rng, SimServer& s)
{
    // The smallest target lies 60 bytes above the 10240 that a client reads, so even the shortest
    // of these replies is cut off on the client's side.
    const size_t target = static_cast<size_t>(rng.Range(10300, 16000));
    const bool idTech4 = IsIdTech4(s.game);
    const std::string text =
        "Welcome! Respect the other players: no camping, no spawn killing, no racism, no cheats. "
        "Visit our forum at www.example.org for the rules, the ban list and the weekly events. ";
    // Measured from a real reply that includes the players and the finished rules, so the rules
    // must already have been moved into the server.
    size_t size = BuildFullReply(s).size();
    for (int n = 1; size <= target; ++n) {
        char key[32];
        // A key gets two digits, which is enough: each round adds at least 9 + 174 + 2 = 185
        // bytes, so 16000 bytes are passed within 87 rounds. The "x" keeps the idTech 4 keys apart
        // from fillers such as "si_motd_1".
        std::snprintf(key, sizeof key, idTech4 ? "si_motd_x%02d" : "sv_motd%02d", n);
        s.rules.emplace_back(key, text);
        // Adds the two separator bytes of a rule to its key and value, which avoids building the
        // whole reply again in each round.
        size += std::string_view(key).size() + text.size() + 2;
    }
}

} // namespace

// Groups the games by reply format. Numbers without a case of their own, unknown ones included,
// count as Quake III.
Family GameFamily(int game)
{
    switch (game) {
    case 1:
        return Family::QuakeWars;
    case 3:
        return Family::Quake4;
    case 7:
        return Family::Warsow;
    default:
        return Family::Quake3;
    }
}

// Has to agree with the QuakeWars and Quake4 cases of GameFamily, since it selects text rules and
// key names for the same two games.
bool IsIdTech4(int game)
{
    return game == 1 || game == 3;
}

// A number outside the table gives an empty string, so callers can pass an unchecked one.
const char* GameProtocolName(int game)
{
    return game >= 0 && game < kGameCount ? kProtocolNames[game] : "";
}

// Accepts the short name or the number as text: "q3" and "2" both give 2. The match is exact, so
// "Q3" and "02" give nothing.
std::optional<int> GameFromName(const std::string& text)
{
    for (int g = 0; g < kGameCount; ++g) {
        if (text == kProtocolNames[g] || text == std::to_string(g)) {
            return g;
        }
    }
    return std::nullopt;
}

// Indexes the table without a range check, so the argument must be one of the named states.
const char* StateName(ServerState state)
{
    return kStateNames[static_cast<int>(state)];
}

// The reverse of StateName: the position found is cast back, so "dead", at position 2, gives the
// state with value 2. Unknown text gives nothing.
std::optional<ServerState> StateFromName(const std::string& text)
{
    for (size_t i = 0; i < std::size(kStateNames); ++i) {
        if (text == kStateNames[i]) {
            return static_cast<ServerState>(i);
        }
    }
    return std::nullopt;
}

// Joins the plain malformed states, which are listed in an array, with the hostile ones, which
// IsHostile recognises. A new malformed state has to be known to one of the two.
bool IsMalformed(ServerState state)
{
    return std::find(std::begin(kMalformedStates), std::end(kMalformedStates), state) != std::end(kMalformedStates) ||
           IsHostile(state);
}

// The same arguments give the same server. The state enters neither seed and no maker reads it, so
// a server keeps its name, map and settings when just its state is changed.
SimServer GenerateServer(int game, int index, uint64_t seed, ServerState state, int delayMs)
{
    SimServer s;
    s.game = game;
    s.index = index;
    s.state = state;
    s.delayMs = delayMs;
    // A second seed for the form of the reply, kept in the server. The offsets 100 and 1 give
    // games 0 to 8 the labels 100 to 108 and 1 to 9, which do not overlap, so this stream is
    // separate from the one below.
    s.shapeSeed = DeriveSeed(seed, 100 + game, static_cast<uint64_t>(index));
    Rng rng(DeriveSeed(seed, 1 + game, static_cast<uint64_t>(index)));
    // Drawn before the maker runs, because each maker copies the host name into its rules.
    s.hostname = ServerName(rng, IsIdTech4(game));

    Rules rules;
    switch (game) {
    case 0:
        MakeEnemyTerritory(rng, s, rules);
        break;
    case 1:
        MakeQuakeWars(rng, s, rules);
        break;
    case 2:
        MakeQuake3(rng, s, rules);
        break;
    case 3:
        MakeQuake4(rng, s, rules);
        break;
    case 4:
        MakeRtcw(rng, s, rules);
        break;
    case 7:
        MakeWarsow(rng, s, rules);
        break;
    // Takes games 5, 6 and 8, which share one maker that tells them apart by s.game.
    default:
        MakeCallOfDuty(rng, s, rules);
        break;
    }
    s.rules = std::move(rules);
    if (state == ServerState::Bare) {
        s.players.clear(); // the bare form lists no players
    }
    if (state == ServerState::Oversized) {
        // Uses the separate seed, so the padding length does not depend on how many draws the
        // maker made.
        Rng padRng(s.shapeSeed);
        MakeOversized(padRng, s);
    }

    const bool idTech4 = IsIdTech4(game);
    // Runs last so that the oversized padding is examined too. Host name, map and mod need no
    // check of their own, as each was copied into a rule.
    for (const auto& [key, value] : s.rules) {
        CheckText(key, idTech4);
        CheckText(value, idTech4);
    }
    for (const SimPlayer& p : s.players) {
        CheckText(p.name, idTech4);
        CheckText(p.clan, idTech4);
    }
    return s;
}

} // namespace sim
