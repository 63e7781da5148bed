/*
 * Writes the manifest's lines and reads them back into a Manifest, one line at a time. The writers
 * join fields with tabs, and ReadManifestLine splits them again and picks the record by its first
 * word and its number of fields. Both sides go by position, so a field added or moved in
 * ManifestLines needs the same change in the reader's indexes, the field counts and the header
 * text. The reader keeps its state in the Manifest: a player line attaches to the server added
 * last, so order matters.
 */
#include "tools/sim/Manifest.h"

#include <charconv>
#include <optional>

namespace sim {

namespace {

// Keeps empty fields, so positions hold even when a text is empty: "a\t\tb" gives "a", "" and "b".
// The result has at least one field, also for an empty line, which lets the reader look at f[0]
// without a check.
std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
        if (tab == std::string::npos) {
            return fields;
        }
        start = tab + 1;
    }
}

// The whole text must be one number that fits an int: "", "12x", "+5" and values out of range
// fail, while "-5" passes.
bool ToInt(const std::string& text, int& out)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// These counts include the record word itself in field 0, so the last server field is f[22].
constexpr size_t kServerFields = 23;
constexpr size_t kPlayerFields = 8;

} // namespace

// The pointer goes into `servers` and is no longer valid once another server line is read and the
// vector grows. The same holds for OfGame and, with `masters`, for MasterOf.
const ManifestServer* Manifest::Find(uint16_t port) const
{
    for (const ManifestServer& s : servers) {
        if (s.port == port) {
            return &s;
        }
    }
    return nullptr;
}

std::vector<const ManifestServer*> Manifest::OfGame(int game) const
{
    std::vector<const ManifestServer*> out;
    for (const ManifestServer& s : servers) {
        if (s.game == game) {
            out.push_back(&s);
        }
    }
    return out;
}

const ManifestMaster* Manifest::MasterOf(int game) const
{
    for (const ManifestMaster& m : masters) {
        if (m.game == game) {
            return &m;
        }
    }
    return nullptr;
}

std::string MasterLine(int game, const std::string& kind, uint16_t port)
{
    return "master\t" + std::to_string(game) + '\t' + kind + '\t' + std::to_string(port) + '\n';
}

std::string HttpLine(uint16_t port, const std::string& listPath)
{
    return "http\t" + std::to_string(port) + '\t' + listPath + '\n';
}

std::string ManifestHeader()
{
    return "# vltr-sim manifest 1\n"
           "# server\tgame\tprotocol\tindex\taddress\tport\tstate\tdelay_ms\tplayers\tbots\tmaxclients\tprivate"
           "\tpure\tpunkbuster\tneedpass\tranked\trules\tbytes\tgametype\tmod\tmap\tversion\thostname\n"
           "# player\tport\tslot\tscore\tping\tteam\tclan\tname\n"
           "# master\tgame\tkind\tport\n"
           "# http\tport\tlist_path\n";
}

std::string ManifestLines(const SimServer& s, const std::string& address, size_t replyBytes, bool withPlayers)
{
    auto n = [](long v) { return std::to_string(v); };
    // The reader takes these by index: game is f[1], port f[5], bytes f[17] and hostname f[22].
    std::string out = "server\t" + n(s.game) + '\t' + GameProtocolName(s.game) + '\t' + n(s.index) + '\t' + address + '\t' +
                      n(s.port) + '\t' + StateName(s.state) + '\t' + n(s.delayMs) + '\t' +
                      n(static_cast<long>(s.players.size())) + '\t' + n(s.bots) + '\t' + n(s.maxClients) +
                      '\t' + n(s.privateClients) + '\t' + n(s.pure) + '\t' + n(s.punkbuster) + '\t' +
                      n(s.needPass) + '\t' + n(s.ranked) + '\t' + n(static_cast<long>(s.rules.size())) + '\t' +
                      n(static_cast<long>(replyBytes)) + '\t' + s.gametype + '\t' + s.mod + '\t' + s.map +
                      '\t' + s.version + '\t' + s.hostname + '\n';
    if (withPlayers) {
        for (const SimPlayer& p : s.players) {
            // Each player line repeats its server's port, which the reader checks against the
            // server line before it.
            out += "player\t" + n(s.port) + '\t' + n(p.slot) + '\t' + n(p.score) + '\t' + n(p.ping) + '\t' +
                   p.team + '\t' + p.clan + '\t' + p.name + '\n';
        }
    }
    return out;
}

bool ReadManifestLine(const std::string& line, Manifest& manifest)
{
    if (line.empty() || line[0] == '#') {
        return true;
    }
    if (line == "ready") {
        manifest.ready = true;
        return true;
    }
    std::vector<std::string> f = SplitTabs(line);
    if (f[0] == "server" && f.size() == kServerFields) {
        ManifestServer s;
        int port = 0;
        std::optional<ServerState> state = StateFromName(f[6]);
        // The port is read into an int first, so that 70000 is refused here instead of wrapping to
        // 4464 in the cast to 16 bits. `state` is part of the chain because it is dereferenced
        // further down.
        bool ok = ToInt(f[1], s.game) && ToInt(f[3], s.index) && ToInt(f[5], port) && port > 0 && port <= 65535 &&
                  state && ToInt(f[7], s.delayMs) && ToInt(f[8], s.players) && ToInt(f[9], s.bots) &&
                  ToInt(f[10], s.maxClients) && ToInt(f[11], s.privateClients) && ToInt(f[12], s.pure) &&
                  ToInt(f[13], s.punkbuster) && ToInt(f[14], s.needPass) && ToInt(f[15], s.ranked) &&
                  ToInt(f[16], s.rules) && ToInt(f[17], s.bytes);
        // Nothing has been added to the manifest yet, so a refused line leaves it as it was.
        if (!ok) {
            return false;
        }
        s.protocol = f[2];
        s.address = f[4];
        s.port = static_cast<uint16_t>(port);
        s.state = *state;
        s.gametype = f[18];
        s.mod = f[19];
        s.map = f[20];
        s.version = f[21];
        s.hostname = f[22];
        manifest.servers.push_back(std::move(s));
        return true;
    }
    if (f[0] == "master" && f.size() == 4) {
        ManifestMaster m;
        int port = 0;
        if (!ToInt(f[1], m.game) || m.game < 0 || m.game >= kGameCount || (f[2] != "q3" && f[2] != "q4") ||
            !ToInt(f[3], port) || port <= 0 || port > 65535) {
            return false;
        }
        m.kind = f[2];
        m.port = static_cast<uint16_t>(port);
        manifest.masters.push_back(std::move(m));
        return true;
    }
    if (f[0] == "http" && f.size() == 3) {
        int port = 0;
        if (!ToInt(f[1], port) || port <= 0 || port > 65535 || f[2].empty() || f[2][0] != '/') {
            return false;
        }
        manifest.httpPort = static_cast<uint16_t>(port);
        manifest.httpListPath = f[2];
        return true;
    }
    if (f[0] == "player" && f.size() == kPlayerFields) {
        ManifestPlayer p;
        int port = 0;
        // The port needs no range check of its own: it must equal the last server's 16-bit port,
        // which -1 or 70000 can't. A player line before any server line is refused.
        if (!ToInt(f[1], port) || !ToInt(f[2], p.slot) || !ToInt(f[3], p.score) || !ToInt(f[4], p.ping) ||
            manifest.servers.empty() || manifest.servers.back().port != port) {
            return false;
        }
        p.team = f[5];
        p.clan = f[6];
        p.name = f[7];
        manifest.servers.back().playerList.push_back(std::move(p));
        return true;
    }
    // Reached by unknown words and also by known ones with the wrong number of fields, such as a
    // server line whose hostname holds a tab.
    return false;
}

} // namespace sim
