/*
 * Parses remote console datagrams into a password and a command, and builds the answer to them.
 * MatchRconRequest picks one of two parsers by the game's engine. RconReplies first makes the
 * whole answer as one text, then Chunks cuts it to the size limit and Framed puts the engine's
 * header on each piece. Nothing is kept between calls, so an answer depends only on the server,
 * the password and the request.
 */
#include "tools/sim/RconReplies.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace sim {

namespace {

// Expects FF FF "rcon" FF password FF command FF. The first FF after the word ends the password,
// so a password can't hold that byte but a command can.
std::optional<RconRequest> MatchIdTech4(std::string_view bytes)
{
    constexpr std::string_view kWord = "\xff\xffrcon\xff";
    if (bytes.substr(0, kWord.size()) != kWord || bytes.back() != '\xff')
        return std::nullopt;
    // When the datagram is just the 7-byte word, its last FF passes the check above and the length
    // here wraps to the largest size_t. substr then yields an empty view, and the search for the
    // separator fails.
    bytes = bytes.substr(kWord.size(), bytes.size() - kWord.size() - 1);
    const size_t split = bytes.find('\xff');
    if (split == std::string_view::npos)
        return std::nullopt;
    return RconRequest{std::string(bytes.substr(0, split)), std::string(bytes.substr(split + 1))};
}

std::optional<RconRequest> MatchQuake(std::string_view bytes)
{
    constexpr std::string_view kWord = "\xff\xff\xff\xffrcon ";
    if (bytes.substr(0, kWord.size()) != kWord)
        return std::nullopt;
    bytes.remove_prefix(kWord.size());
    while (!bytes.empty() && bytes.front() == ' ')
        bytes.remove_prefix(1);
    RconRequest request;
    size_t end;
    // For `"a b" status` the closing quote is at 4, the password is the 3 characters from 1, and
    // `end` becomes 5, just past the quote. Without a closing quote the rest is the password and
    // `end` lands one past the size, hence the std::min before remove_prefix.
    if (!bytes.empty() && bytes.front() == '"') {
        end = bytes.find('"', 1);
        if (end == std::string_view::npos)
            end = bytes.size();
        request.password = std::string(bytes.substr(1, end - 1));
        ++end;
    } else {
        end = std::min(bytes.find(' '), bytes.size());
        request.password = std::string(bytes.substr(0, end));
    }
    bytes.remove_prefix(std::min(end, bytes.size()));
    while (!bytes.empty() && bytes.front() == ' ')
        bytes.remove_prefix(1);
    request.command = std::string(bytes);
    return request;
}

std::string StatusText(const SimServer& server)
{
    std::string text = "map: " + server.map + "\n";
    text += "num score ping name\n";
    text += "--- ----- ---- ---------------\n";
    for (size_t i = 0; i < server.players.size(); ++i) {
        const SimPlayer& p = server.players[i];
        char line[64];
        // The three numbers take at most 45 characters with their spaces, so 64 is enough. The
        // name has no such bound and is appended outside the buffer.
        std::snprintf(line, sizeof line, "%3zu %5d %4d ", i, p.score, p.ping);
        text += line + p.name + "\n";
    }
    return text;
}

std::string ServerInfoText(const SimServer& server)
{
    std::string text;
    for (const auto& [key, value] : server.rules)
        text += "\\" + key + "\\" + value;
    return text + "\n";
}

// Where the part of `text` from `start` ends: after its line feed, or before
// the next backslash.
size_t PartEnd(const std::string& text, size_t start)
{
    for (size_t i = start; i < text.size(); ++i) {
        if (text[i] == '\n')
            return i + 1;
        // A backslash at `start` belongs to this part. Without `i > start` the part would be empty
        // and Chunks would never advance.
        if (text[i] == '\\' && i > start)
            return i;
    }
    return text.size();
}

// The text in pieces of at most kRconChunkBytes, cut between parts where the
// next part fits, as a server flushes between the things it prints; always
// at least one (possibly empty) piece.
std::vector<std::string> Chunks(const std::string& text)
{
    std::vector<std::string> chunks(1);
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = PartEnd(text, start);
        std::string_view part(text.data() + start, end - start);
        while (!part.empty()) {
            // With 1000 bytes in the piece, a part of 20 opens a new one. A part of 2500 is too
            // long for any piece and is split into 1008, 1008 and 484. A full piece is always
            // replaced here, so `take` is at least 1.
            if (chunks.back().size() + part.size() > kRconChunkBytes && !chunks.back().empty())
                chunks.emplace_back();
            const size_t take = std::min(part.size(), kRconChunkBytes - chunks.back().size());
            chunks.back().append(part.substr(0, take));
            part.remove_prefix(take);
        }
        start = end;
    }
    return chunks;
}

std::string Framed(int game, const std::string& text)
{
    // The frame adds 13 bytes for idTech 4 and 10 for the others, so a datagram holds at most 1021
    // bytes.
    if (IsIdTech4(game)) {
        std::string out("\xff\xffprint", 7);
        out.append(5, '\0'); // the word's zero and the reply id 0
        return out + text + '\0';
    }
    return std::string(4, '\xff') + "print\n" + text;
}

} // namespace

std::optional<RconRequest> MatchRconRequest(int game, const uint8_t* data, size_t size)
{
    if (!data || size == 0)
        return std::nullopt;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    return IsIdTech4(game) ? MatchIdTech4(bytes) : MatchQuake(bytes);
}

std::vector<std::string> RconReplies(const SimServer& server, const std::string& password,
                                     const RconRequest& request)
{
    std::string text;
    if (request.password != password) {
        text = "Bad rconpassword.\n";
    } else if (request.command == "status") {
        text = StatusText(server);
    } else if (request.command == "serverinfo") {
        text = ServerInfoText(server);
    } else if (request.command.rfind("echo ", 0) == 0) {
        text = request.command.substr(5) + "\n";
    }
    std::vector<std::string> datagrams;
    // An unknown command leaves `text` empty, yet Chunks still returns one piece, so the client
    // gets a datagram.
    for (const std::string& chunk : Chunks(text))
        datagrams.push_back(Framed(server.game, chunk));
    return datagrams;
}

} // namespace sim
