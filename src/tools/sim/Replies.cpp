/*
 * Builds the status request for each game family, recognises it on arrival and writes the reply a
 * simulated server gives. BuildReply chooses by the server's state: a full reply, one without its
 * end, a damaged one, or one made by BuildHostileReply. The full and the unterminated forms come
 * from two writers, QuakeReply for text replies and IdTech4Reply for binary ones. ReplyHeaderSize
 * has to agree byte for byte with what these writers put first, since the damaged forms are cut by
 * it.
 */
#include "tools/sim/Replies.h"

#include "tools/sim/HostileForms.h"
#include "tools/sim/SimRandom.h"

#include <cstring>

namespace sim {

namespace {

// idTech 4 protocol words (major << 16 | minor) as the two games' last patches send them.
constexpr uint32_t kQuake4Protocol = (2u << 16) | 86u;
constexpr uint32_t kQuakeWarsProtocol = (10u << 16) | 18u;
// Operating systems the server offers downloads for (bit mask; 1 = Windows, 2 = Linux).
constexpr uint32_t kOsMask = 3;
// Stands where the next player's slot byte would be, so a player with slot 32 would read as the
// end of the list.
constexpr int kEndOfPlayers = 32;

void PutLe16(std::string& out, uint32_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

// Low half first: 0x000A0012 goes out as 12 00 0A 00.
void PutLe32(std::string& out, uint32_t v)
{
    PutLe16(out, v & 0xFFFF);
    PutLe16(out, v >> 16);
}

void PutText(std::string& out, const std::string& text)
{
    out += text;
    out += '\0';
}

std::string QuakeReply(const SimServer& s, bool terminated)
{
    const bool warsow = GameFamily(s.game) == Family::Warsow;
    std::string out(4, '\xff');
    out += warsow ? "infoResponse\n" : "statusResponse\n";
    for (const auto& [key, value] : s.rules) {
        out += '\\';
        out += key;
        out += '\\';
        out += value;
    }
    // The unterminated form stops right after the last value, without the line feed that closes
    // the rules and without players.
    if (!terminated) {
        return out;
    }
    out += '\n';
    for (const SimPlayer& p : s.players) {
        out += std::to_string(p.score) + ' ' + std::to_string(p.ping) + " \"" + p.name + '"';
        if (warsow) {
            out += ' ' + p.team;
        }
        out += '\n';
    }
    return out;
}

std::string IdTech4Reply(const SimServer& s, int32_t challenge, bool terminated)
{
    const bool wars = GameFamily(s.game) == Family::QuakeWars;
    std::string out(2, '\xff');
    PutText(out, "infoResponse");
    PutLe32(out, static_cast<uint32_t>(challenge));
    PutLe32(out, wars ? kQuakeWarsProtocol : kQuake4Protocol);
    if (wars) {
        // Quake Wars' header is eight bytes longer; clients skip it. We put the size of the
        // info that follows and the OS mask there.
        PutLe32(out, 0);
        PutLe32(out, kOsMask);
    }
    // For Quake Wars this is offset 23, where the zero written above holds the place of the size.
    // For Quake 4 the value is not used.
    const size_t sizeAt = out.size() - 8;
    for (const auto& [key, value] : s.rules) {
        PutText(out, key);
        PutText(out, value);
    }
    if (wars) {
        // Counts only the key and value strings, so it must be taken before the closing zeros are
        // added. Replacing 4 bytes with 4 leaves everything behind them in place.
        uint32_t infoSize = static_cast<uint32_t>(out.size() - (sizeAt + 8));
        std::string word;
        PutLe32(word, infoSize);
        out.replace(sizeAt, 4, word);
    }
    if (!terminated) {
        return out;
    }
    // An empty key and an empty value, each just its zero byte, end the list of pairs.
    out += '\0';
    out += '\0';
    for (const SimPlayer& p : s.players) {
        out += static_cast<char>(p.slot);
        PutLe16(out, static_cast<uint32_t>(p.ping));
        // The two games' player records differ: Quake Wars has the clan position before the name
        // and a bot flag at the end, Quake 4 has a 32-bit number before the name.
        if (wars) {
            out += static_cast<char>(p.clanPosition);
            PutText(out, p.name);
            PutText(out, p.clan);
            out += static_cast<char>(p.bot ? 1 : 0);
        } else {
            PutLe32(out, static_cast<uint32_t>(p.score)); // the client's rate
            PutText(out, p.name);
            PutText(out, p.clan);
        }
    }
    out += static_cast<char>(kEndOfPlayers);
    PutLe32(out, kOsMask);
    if (wars) {
        out += static_cast<char>(s.ranked ? 1 : 0);
        PutLe32(out, 1200000); // time left in the match, ms
        out += static_cast<char>(2); // game state: running
        out += static_cast<char>(0); // server type: regular (not a TV relay)
        out += static_cast<char>(0); // clients interested in joining
    }
    return out;
}

} // namespace

// For Quake 3 this is four FF bytes, the 15 bytes of "statusResponse\n" and the first rule's
// backslash, 20 in all; Warsow's shorter word gives 18. Quake 4 has 2 + 13 + 4 + 4 = 23 bytes, and
// Quake Wars 8 more.
size_t ReplyHeaderSize(int game)
{
    switch (GameFamily(game)) {
    case Family::Quake3:
        return 20;
    case Family::Warsow:
        return 18;
    case Family::Quake4:
        return 23;
    case Family::QuakeWars:
        return 31;
    }
    return 0;
}

// The challenge is sent only in the idTech 4 form, which comes to 2 + 8 + 4 = 14 bytes, the exact
// size MatchRequest asks for.
std::string MakeRequest(int game, int32_t challenge)
{
    std::string out;
    switch (GameFamily(game)) {
    case Family::Quake3:
        out.assign(4, '\xff');
        PutText(out, "getstatus");
        break;
    case Family::Warsow:
        out.assign(4, '\xff');
        PutText(out, "getinfo");
        break;
    case Family::Quake4:
    case Family::QuakeWars:
        out.assign(2, '\xff');
        PutText(out, "getInfo");
        PutLe32(out, static_cast<uint32_t>(challenge));
        break;
    }
    return out;
}

// Returns the challenge to echo. The text protocols yield 0 for a match, so callers must test
// whether there is a value, not whether it is nonzero.
std::optional<int32_t> MatchRequest(int game, const uint8_t* data, size_t size)
{
    if (IsIdTech4(game)) {
        static const char kWord[] = "\xff\xffgetInfo"; // with its zero: 10 bytes
        if (size != 14 || std::memcmp(data, kWord, 10) != 0) {
            return std::nullopt;
        }
        // The top byte is made unsigned before the shift, because a byte of 0x80 or more would
        // otherwise move into the sign bit of an int.
        uint32_t v = data[10] | (data[11] << 8) | (data[12] << 16) | (static_cast<uint32_t>(data[13]) << 24);
        return static_cast<int32_t>(v);
    }
    const char* word = GameFamily(game) == Family::Warsow ? "getinfo" : "getstatus";
    const size_t wordSize = std::strlen(word);
    if (size < 4 + wordSize || std::memcmp(data, "\xff\xff\xff\xff", 4) != 0 ||
        std::memcmp(data + 4, word, wordSize) != 0) {
        return std::nullopt;
    }
    // The word alone, or followed by its zero byte or by arguments (a challenge).
    if (size > 4 + wordSize) {
        char next = static_cast<char>(data[4 + wordSize]);
        // Refuses longer words that merely begin the same way, such as "getstatusx".
        if (next != '\0' && next != ' ' && next != '\n') {
            return std::nullopt;
        }
    }
    return 0;
}

std::string BuildFullReply(const SimServer& server, int32_t challenge)
{
    return IsIdTech4(server.game) ? IdTech4Reply(server, challenge, true) : QuakeReply(server, true);
}

std::string BuildReply(const SimServer& server, int32_t challenge)
{
    const bool idTech4 = IsIdTech4(server.game);
    // A new generator from the server's own seed on each call, so the damage does not depend on
    // how many replies were built before.
    Rng rng(server.shapeSeed);
    switch (server.state) {
    case ServerState::Dead:
        return {};
    case ServerState::Ok:
    case ServerState::Oversized: // its rules are already padded past the limit
        return BuildFullReply(server, challenge);
    case ServerState::Bare:
    case ServerState::Unterminated:
        return idTech4 ? IdTech4Reply(server, challenge, false) : QuakeReply(server, false);
    case ServerState::Cut: {
        std::string full = BuildFullReply(server, challenge);
        int header = static_cast<int>(ReplyHeaderSize(server.game));
        // The bounds keep the header and at least one byte after it, and drop at least one byte at
        // the end: a Quake 3 reply of 500 bytes keeps between 21 and 499. The full reply must be
        // at least two bytes longer than its header for this range to exist.
        full.resize(static_cast<size_t>(rng.Range(header + 1, static_cast<int>(full.size()) - 1)));
        return full;
    }
    case ServerState::Garbage: {
        // The header stays valid, so a client accepts the datagram as a reply and meets the random
        // bytes only when it parses the rules.
        std::string out = BuildFullReply(server, challenge).substr(0, ReplyHeaderSize(server.game));
        int count = rng.Range(32, 1400);
        for (int i = 0; i < count; ++i) {
            out += static_cast<char>(rng.Below(256));
        }
        return out;
    }
    case ServerState::Huge:
    case ServerState::Crowd:
    case ServerState::Valueless:
    case ServerState::NulNames:
    case ServerState::BadText:
    case ServerState::OtherPort:
    case ServerState::Unasked:
    case ServerState::Repeat:
        return BuildHostileReply(server, challenge);
    case ServerState::WrongHeader:
        // Here idTech 4 games get four FF bytes where their replies have two, and a different
        // word. The other games keep their prefix and differ only in the word.
        if (idTech4) {
            std::string out(4, '\xff');
            PutText(out, "disconnect");
            return out;
        }
        return std::string(4, '\xff') + "print\nServer is busy, try again later.\n";
    }
    return {};
}

} // namespace sim
