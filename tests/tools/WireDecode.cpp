/*
 * Takes raw reply datagrams apart into plain structs that a test can compare field by field. Both
 * decoders work from front to back: the leading mark first, then the rules, then the players, and
 * a broken shape ends the walk with an empty result. The Quake form is text, so it is cut at
 * newlines and backslashes. The id Tech 4 form is binary, so it goes through a small cursor whose
 * position carries from one field to the next. Rules that run to the end of the bytes without
 * their terminator still give a result, with `terminated` false and no players.
 */
#include "WireDecode.h"

#include <cstdlib>
#include <cstring>

namespace wire {

// The first match wins when a key occurs twice. The pointer leads into `rules`, so it is good only
// while that vector lives unchanged.
const std::string* FindRule(const Rules& rules, const std::string& key)
{
    for (const auto& rule : rules) {
        if (rule.first == key) {
            return &rule.second;
        }
    }
    return nullptr;
}

namespace {

bool ParseInt(const std::string& text, int& out)
{
    // strtol on an empty text stops at the terminating zero, which the check below would take for
    // a complete number.
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    // The number must fill the whole text: "12" passes, "12x" stops at the x and fails.
    if (*end != '\0') {
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

// A player line without its newline: score ping "name"[ team]
std::optional<QuakeLine> ParseLine(const std::string& line, bool withTeam)
{
    // For 5 40 "Bob" 2 the blanks are at 1 and 4, so the score is 5 and the ping 40. The closing
    // quote is at 4 of the rest, which gives the name Bob and the team 2.
    QuakeLine out;
    size_t s1 = line.find(' ');
    size_t s2 = s1 == std::string::npos ? s1 : line.find(' ', s1 + 1);
    if (s2 == std::string::npos || !ParseInt(line.substr(0, s1), out.score) ||
        !ParseInt(line.substr(s1 + 1, s2 - s1 - 1), out.ping)) {
        return std::nullopt;
    }
    std::string rest = line.substr(s2 + 1);
    // Searched from the back, so a quote inside the name stays part of it. Position 0 means the
    // opening quote is the only one.
    size_t close = rest.rfind('"');
    if (rest.empty() || rest[0] != '"' || close == 0 || close == std::string::npos) {
        return std::nullopt;
    }
    out.name = rest.substr(1, close - 1);
    std::string tail = rest.substr(close + 1);
    if (withTeam) {
        if (tail.size() < 2 || tail[0] != ' ') {
            return std::nullopt;
        }
        out.team = tail.substr(1);
    } else if (!tail.empty()) {
        return std::nullopt;
    }
    return out;
}

// A cursor over bytes it does not own. `at` never passes the end, so the subtraction in Left
// cannot wrap, and a read that fails leaves `at` where it was.
struct Reader {
    const std::string& bytes;
    size_t at = 0;

    bool Left(size_t n) const { return bytes.size() - at >= n; }
    bool Byte(int& out)
    {
        if (!Left(1)) {
            return false;
        }
        out = static_cast<uint8_t>(bytes[at++]);
        return true;
    }
    // Lowest byte first, for n up to 4: the bytes 2C 01 give 0x012C, 300. The cast to uint8_t
    // keeps bytes from 0x80 up from spreading their sign bit.
    bool Le(size_t n, uint32_t& out)
    {
        if (!Left(n)) {
            return false;
        }
        out = 0;
        for (size_t i = 0; i < n; ++i) {
            out |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
        }
        at += n;
        return true;
    }
    bool Text(std::string& out)
    {
        size_t zero = bytes.find('\0', at);
        if (zero == std::string::npos) {
            return false;
        }
        out = bytes.substr(at, zero - at);
        at = zero + 1;
        return true;
    }
};

} // namespace

std::optional<QuakeReply> DecodeQuake(const std::string& bytes, bool withTeam)
{
    if (bytes.size() < 6 || bytes.compare(0, 4, "\xff\xff\xff\xff") != 0) {
        return std::nullopt;
    }
    size_t nl = bytes.find('\n', 4);
    if (nl == std::string::npos) {
        return std::nullopt;
    }
    QuakeReply out;
    out.word = bytes.substr(4, nl - 4);
    size_t at = nl + 1;
    if (at >= bytes.size() || bytes[at] != '\\') {
        return std::nullopt;
    }
    size_t end = bytes.find('\n', at);
    out.terminated = end != std::string::npos;
    std::string text = bytes.substr(at + 1, (out.terminated ? end : bytes.size()) - at - 1);
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t slash = text.find('\\', start);
        // The last part has no backslash after it; npos as the length then takes everything that
        // is left.
        parts.push_back(text.substr(start, slash == std::string::npos ? slash : slash - start));
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    // Keys and values alternate, so an odd count means a key without a value. An empty value is
    // fine, an empty key is not.
    if (parts.size() % 2 != 0) {
        return std::nullopt;
    }
    for (size_t i = 0; i < parts.size(); i += 2) {
        if (parts[i].empty()) {
            return std::nullopt;
        }
        out.rules.emplace_back(parts[i], parts[i + 1]);
    }
    if (!out.terminated) {
        return out;
    }
    at = end + 1;
    while (at < bytes.size()) {
        size_t lineEnd = bytes.find('\n', at);
        if (lineEnd == std::string::npos) {
            return std::nullopt; // a player line must end with a newline
        }
        std::optional<QuakeLine> line = ParseLine(bytes.substr(at, lineEnd - at), withTeam);
        if (!line) {
            return std::nullopt;
        }
        out.lines.push_back(*line);
        at = lineEnd + 1;
    }
    return out;
}

std::optional<IdReply> DecodeIdTech4(const std::string& bytes, bool wars)
{
    static const char kWord[] = "\xff\xffinfoResponse"; // with its zero: 15 bytes
    if (bytes.size() < 15 || std::memcmp(bytes.data(), kWord, 15) != 0) {
        return std::nullopt;
    }
    IdReply out;
    Reader r{bytes, 15};
    uint32_t challenge = 0;
    uint32_t skip = 0;
    if (!r.Le(4, challenge) || !r.Le(4, out.protocol) || (wars && (!r.Le(4, skip) || !r.Le(4, skip)))) {
        return std::nullopt;
    }
    out.challenge = static_cast<int32_t>(challenge);
    out.rulesStart = r.at;
    while (true) {
        // Looked for only where a key would start, so the two zeros of a pair with an empty value
        // are not taken for the end.
        if (r.Left(2) && bytes[r.at] == '\0' && bytes[r.at + 1] == '\0') {
            r.at += 2;
            out.terminated = true;
            break;
        }
        if (!r.Left(1)) {
            return out; // ended after a value: no terminator
        }
        std::string key;
        std::string value;
        if (!r.Text(key) || key.empty() || !r.Text(value)) {
            return std::nullopt;
        }
        out.rules.emplace_back(key, value);
    }
    while (true) {
        int slot = 0;
        if (!r.Byte(slot)) {
            return std::nullopt;
        }
        // Slot 32 is the end marker and has no player fields after it.
        if (slot == 32) {
            break;
        }
        IdPlayer p;
        p.slot = slot;
        uint32_t ping = 0;
        if (!r.Le(2, ping)) {
            return std::nullopt;
        }
        p.ping = static_cast<int>(ping);
        if (wars) {
            if (!r.Byte(p.clanPosition) || !r.Text(p.name) || !r.Text(p.clan) || !r.Byte(p.bot)) {
                return std::nullopt;
            }
        } else if (!r.Le(4, p.rate) || !r.Text(p.name) || !r.Text(p.clan)) {
            return std::nullopt;
        }
        out.players.push_back(p);
    }
    uint32_t osMask = 0;
    if (!r.Le(4, osMask)) {
        return std::nullopt;
    }
    // Only `ranked` is kept; the others are read to move the cursor, so that the length check
    // below holds.
    if (wars) {
        uint32_t timeLeft = 0;
        int state = 0;
        int type = 0;
        int interested = 0;
        if (!r.Byte(out.ranked) || !r.Le(4, timeLeft) || !r.Byte(state) || !r.Byte(type) || !r.Byte(interested)) {
            return std::nullopt;
        }
    }
    if (r.at != bytes.size()) {
        return std::nullopt;
    }
    return out;
}

} // namespace wire
