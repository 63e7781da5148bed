/*
 * Turns server records and reports into JSON or plain text. The Collect functions first copy the
 * linked player and rule lists into a ServerReport, which the Format functions then read. JSON is
 * appended to a single string through JsonObject, whose lifetime sets the braces, and
 * AddRecordFields gives a lone record and a full report the same fields. Text output instead
 * passes server names and similar strings through DisplayText, and names through Plain as well.
 */
#include "tools/query/ServerReport.h"

#include "browse/DisplayText.h"
#include "core/Text.h"
#include "protocol/ColorCodes.h"
#include "protocol/GameTypes.h"

#include <cstdio>

namespace {

// RemoveColorCodes writes a C string into a buffer as long as the input plus its terminator. The
// result is then cut at the first null, since removed codes leave unused bytes behind it.
std::string Plain(const std::string& text)
{
    std::string out(text.size() + 1, '\0');
    RemoveColorCodes(text.c_str(), out.data(), static_cast<int32_t>(out.size()));
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

// Takes the array by reference, so its size N is known from the type and a bare pointer does not
// compile.
template <size_t N>
std::string Field(const char (&field)[N])
{
    return std::string(FieldText(field));
}

// Writes the opening brace when constructed and the closing one when destroyed, so the string is
// complete only after the object's scope has ended. It keeps a reference, and the string must
// outlive it.
class JsonObject {
public:
    explicit JsonObject(std::string& out) : m_out(out) { m_out += '{'; }
    ~JsonObject() { m_out += '}'; }

    void Key(const char* key)
    {
        // The comma goes before every key but the first, so none is left trailing at the end.
        if (!m_first)
            m_out += ',';
        m_first = false;
        m_out += JsonString(key);
        m_out += ':';
    }
    void Text(const char* key, const std::string& value)
    {
        Key(key);
        m_out += JsonString(value);
    }
    void Number(const char* key, long long value)
    {
        Key(key);
        m_out += std::to_string(value);
    }

private:
    std::string& m_out;
    bool m_first = true;
};

} // namespace

// Appends to what the report already holds. A null list adds nothing, and null strings become
// empty ones because std::string cannot be built from null.
void CollectPlayers(ServerReport& report, const PLAYER_INFO* players)
{
    for (const PLAYER_INFO* p = players; p; p = p->pNext) {
        report.players.push_back({p->cClientNum, p->nPing, p->nScore, p->szName ? p->szName : "",
                                  p->szTeam ? p->szTeam : ""});
    }
}

void CollectRules(ServerReport& report, const SERVER_RULES* rules)
{
    for (const SERVER_RULES* r = rules; r; r = r->pNext)
        report.rules.emplace_back(r->szRuleName ? r->szRuleName : "",
                                  r->szRuleValue ? r->szRuleValue : "");
}

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    // Unsigned, because a plain char may be negative from 0x80 up and would then pass the test for
    // control characters.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", c);
            out += escaped;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Bytes from 0x80 up are read as Latin-1 and written as two bytes of UTF-8: 0xE9 gives
            // 0xC3 0xA9. Text already in UTF-8 would be encoded a second time.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    out += '"';
    return out;
}

namespace {

void AddRecordFields(JsonObject& o, const SERVER_INFO& s)
{
    o.Text("szServerName", Field(s.szServerName));
    o.Text("szServerNamePlain", Plain(Field(s.szServerName)));
    o.Text("szAddress", Field(s.szAddress));
    o.Number("dwIP", s.dwIP);
    o.Number("nPort", s.nPort);
    o.Number("cGameIndex", s.cGameIndex);
    o.Text("szMapName", Field(s.szMapName));
    o.Number("nPlayers", s.nPlayers);
    o.Number("nMaxPlayers", s.nMaxPlayers);
    o.Number("dwPing", s.dwPing);
    o.Text("szMod", Field(s.szMod));
    o.Number("wModFlag", s.wModFlag);
    o.Number("wGameType", s.wGameType);
    o.Text("szGameType", Field(s.szGameType));
    o.Text("szVersion", Field(s.szVersion));
    o.Number("bNeedPass", s.bNeedPass);
    o.Number("bPunkBuster", s.bPunkBuster);
    o.Number("bPure", s.bPure);
    o.Number("bRanked", s.bRanked);
    o.Number("cBots", s.cBots);
    o.Number("cPrivateClients", s.cPrivateClients);
    o.Text("szCountry", Field(s.szCountry));
    o.Text("szCountryCode", Field(s.szCountryCode));
    // A flag-table position (0..175) kept in a signed byte.
    o.Number("cCountryIndex", static_cast<uint8_t>(s.cCountryIndex));
    o.Number("cFailures", s.cFailures);
    o.Number("bAnswered", s.bAnswered);
}

} // namespace

std::string FormatRecordJson(const SERVER_INFO& record)
{
    std::string out;
    {
        // The inner block ends the object, and so adds its closing brace, before the string is
        // returned.
        JsonObject o(out);
        AddRecordFields(o, record);
    }
    return out;
}

std::string FormatReportJson(const ServerReport& report)
{
    const SERVER_INFO& s = report.record;
    std::string out;
    {
        JsonObject o(out);
        AddRecordFields(o, s);

        // Key writes only the name and colon; the array is appended to the same string by hand
        // while the outer object is still open.
        o.Key("players");
        out += '[';
        for (size_t i = 0; i < report.players.size(); ++i) {
            const PlayerEntry& p = report.players[i];
            if (i)
                out += ',';
            // Destroyed at the end of each pass, which closes this player before the next comma is
            // written.
            JsonObject player(out);
            player.Text("szName", p.szName);
            player.Text("szNamePlain", Plain(p.szName));
            player.Text("szTeam", p.szTeam);
            player.Number("nScore", p.nScore);
            player.Number("nPing", p.nPing);
            player.Number("cClientNum", p.cClientNum);
        }
        out += ']';

        o.Key("rules");
        out += '[';
        for (size_t i = 0; i < report.rules.size(); ++i) {
            if (i)
                out += ',';
            // Pairs in an array, not members of an object, keep the rules' order and any name that
            // occurs twice.
            out += '[' + JsonString(report.rules[i].first) + ',' +
                   JsonString(report.rules[i].second) + ']';
        }
        out += ']';
    }
    // After the block, so that the line end follows the closing brace.
    out += '\n';
    return out;
}

std::string FormatRecordLine(const SERVER_INFO& s)
{
    // An answer outweighs failures: a server with bAnswered set is "answered" even if cFailures is
    // 2.
    const char* state = s.bAnswered ? "answered" : s.cFailures > 0 ? "dead" : "not scanned";
    char line[512];
    std::snprintf(line, sizeof(line), "%s:%d\t%s\t%d\t%d/%d\t%s\t%s\n",
                  Field(s.szAddress).c_str(), s.nPort, state, s.dwPing, s.nPlayers, s.nMaxPlayers,
                  DisplayText(Field(s.szMapName)).c_str(), DisplayText(Plain(Field(s.szServerName))).c_str());
    return line;
}

std::string FormatReportText(const ServerReport& report)
{
    // Every text the server sent has its control characters blanked and its
    // direction controls removed: a name must not end the line it is on or
    // send escape sequences to the terminal.
    const SERVER_INFO& s = report.record;
    char line[512];
    std::string out;
    // Labels are padded to 16 columns so that the values line up. The buffer is shared with the
    // player lines below, and each use is copied to the result before the next.
    auto add = [&](const char* label, const std::string& value) {
        std::snprintf(line, sizeof(line), "%-16s %s\n", label, value.c_str());
        out += line;
    };
    add("Name", DisplayText(Plain(Field(s.szServerName))));
    add("Address", Field(s.szAddress) + ":" + std::to_string(s.nPort));
    add("Map", DisplayText(Field(s.szMapName)));
    add("Players", std::to_string(s.nPlayers) + "/" + std::to_string(s.nMaxPlayers) +
                       " (private " + std::to_string(s.cPrivateClients) + ", bots " +
                       std::to_string(s.cBots) + ")");
    add("Ping", std::to_string(s.dwPing) + " ms");
    add("Mod", DisplayText(Field(s.szMod)));
    // The server's own text is preferred; only when it is empty is a name looked up from the game
    // and the type number.
    add("Game type", Field(s.szGameType).empty() ? GameTypeName(s.cGameIndex, s.wGameType)
                                                  : DisplayText(Field(s.szGameType)));
    add("Version", DisplayText(Field(s.szVersion)));
    add("Country", Field(s.szCountry) + " (" + Field(s.szCountryCode) + ")");
    add("Password", s.bNeedPass ? "yes" : "no");
    add("Anti-cheat", s.bPunkBuster ? "yes" : "no");
    // The unknown mark is compared first, because the plain truth test after it can tell only yes
    // from no.
    add("Pure", s.bPure == PURE_UNKNOWN ? "unknown" : s.bPure ? "yes" : "no");
    add("Ranked", s.bRanked ? "yes" : "no");

    out += "\nPlayers:\n";
    for (const PlayerEntry& p : report.players) {
        std::snprintf(line, sizeof(line), "  %6d %5d  %-32s %s\n", p.nScore, p.nPing,
                      DisplayText(Plain(p.szName)).c_str(), DisplayText(p.szTeam).c_str());
        out += line;
    }
    out += "\nRules:\n";
    // Joined as strings, not through the fixed buffer, so long rule values are kept whole.
    for (const auto& [name, value] : report.rules)
        out += "  " + DisplayText(name) + " = " + DisplayText(value) + "\n";
    return out;
}
