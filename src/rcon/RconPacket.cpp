/*
 * Builds the command datagram for a game's protocol family and turns an answer datagram back into
 * printable lines. The family test decides both the packet form and the header size, so the two
 * directions must change together. No state is kept; every function works only on its arguments.
 */
#include "rcon/RconPacket.h"

#include "core/GameTable.h"
#include "protocol/ColorCodes.h"

namespace {

bool IsIdTech4(int game)
{
    return game == GAME_ETQW || game == GAME_Q4;
}

// Everything below a blank and DEL are dropped; the separators are gone already.
std::string WithoutControls(std::string_view piece)
{
    std::string text;
    text.reserve(piece.size());
    for (char c : piece) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F)
            text += c;
    }
    return text;
}

} // namespace

std::string BuildRconPacket(int game, std::string_view password, std::string_view command)
{
    std::string packet;
    if (IsIdTech4(game)) {
        const char ff = '\xff';
        packet.append("\xff\xffrcon");
        packet += ff;
        packet.append(password);
        packet += ff;
        packet.append(command);
        packet += ff;
        return packet;
    }
    packet.append("\xff\xff\xff\xffrcon \"");
    packet.append(password);
    packet.append("\" ");
    packet.append(command);
    return packet;
}

int RconAnswerHeaderSize(int game)
{
    // "print" and, for idTech 4, its zero and the 4-byte id of the reply.
    return IsIdTech4(game) ? 10 : 5;
}

std::vector<std::string> RconAnswerLines(int game, const char* data, int32_t length)
{
    std::vector<std::string> lines;
    if (!data || length <= 0)
        return lines;
    int32_t at = 0;
    // The cast matters where char is signed: there a 0xFF byte would read as -1 and never match.
    while (at < length && static_cast<unsigned char>(data[at]) == 0xFF)
        ++at;
    // Four FF bytes and the 5-byte header put the text at offset 9; two FF bytes and the 10-byte
    // header put it at 12.
    at += RconAnswerHeaderSize(game);
    if (at >= length)
        return lines;
    std::string_view text(data + at, static_cast<size_t>(length - at));
    text = text.substr(0, text.find('\0'));

    size_t start = 0;
    // Equality is allowed so that a text ending in a separator runs one more round, whose empty
    // piece is dropped. The last piece sets start to size + 1, which ends the loop.
    while (start <= text.size()) {
        size_t end = text.find_first_of("\\\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string line = WithoutControls(text.substr(start, end - start));
        if (!line.empty())
            lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

std::string RconConsoleLine(const std::string* piece, bool colorFilter)
{
    if (!piece)
        return "Unknown command";
    if (!colorFilter)
        return *piece;
    std::string plain(piece->size() + 1, '\0');
    RemoveColorCodes(piece->c_str(), plain.data(), static_cast<int32_t>(plain.size()));
    // The buffer starts out as zeros, one byte longer than the piece; cutting at the first zero
    // leaves just the filtered text.
    plain.resize(plain.find('\0'));
    return plain;
}
