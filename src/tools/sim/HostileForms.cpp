#include "tools/sim/HostileForms.h"

#include "tools/sim/Replies.h"
#include "tools/sim/SimRandom.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace sim {

namespace {

const std::string kOverride = "\xE2\x80\xAE"; // U+202E right-to-left override
const std::string kIsolate = "\xE2\x81\xA7";  // U+2067 right-to-left isolate
const std::string kEmbedding = "\xE2\x80\xAB"; // U+202B right-to-left embedding

// Pads the rules until the whole reply is just below a datagram's limit.
void GrowToADatagram(SimServer& s)
{
    const std::string text(200, 'w');
    size_t size = BuildFullReply(s).size();
    for (int n = 1;; ++n) {
        char key[32];
        std::snprintf(key, sizeof key, IsIdTech4(s.game) ? "si_pad%04d" : "sv_pad%04d", n);
        const size_t grows = std::string_view(key).size() + text.size() + 2;
        if (size + grows > kMaxDatagramBytes - 64)
            break;
        s.rules.emplace_back(key, text);
        size += grows;
    }
}

// As many players as fit one datagram: thousands of them.
void Crowd(SimServer& s)
{
    size_t size = BuildFullReply(s).size();
    for (int n = static_cast<int>(s.players.size());; ++n) {
        SimPlayer p;
        p.slot = n % 32; // idTech 4: 32 would end the player list
        p.ping = n % 999;
        p.score = n;
        p.name = "p" + std::to_string(n);
        p.team = "1";
        const size_t grows = p.name.size() + 16;
        if (size + grows > kMaxDatagramBytes - 64)
            break;
        s.players.push_back(std::move(p));
        size += grows;
    }
}

// Rules with empty values; the Quake III family also gets a key with no value
// at all at the end of the rules (see BuildHostileReply).
void EmptyValues(SimServer& s)
{
    s.rules.insert(s.rules.begin() + static_cast<long>(std::min<size_t>(2, s.rules.size())), {"sv_empty", ""});
    s.rules.emplace_back("g_novalue", "");
}

void NulNames(SimServer& s)
{
    s.rules.emplace_back("sv_nul", std::string("visible\0hidden", 14));
    for (auto& [key, value] : s.rules) {
        if (key == "sv_hostname" || key == "si_name")
            value = std::string("Front\0Back", 10) + value;
    }
    for (SimPlayer& p : s.players)
        p.name = p.name.substr(0, 4) + std::string(1, '\0') + p.name;
}

// Invalid UTF-8, direction controls, line breaks and other controls.
void BadText(SimServer& s)
{
    const std::string hostile[] = {
        kOverride + "gnp.exe" + kIsolate,
        "bad\xC3\x28utf\xFF\xFE" + kEmbedding,
        "two\nlines\x85next\ttab\x1b[31m",
        kIsolate + "\xE2\x80" + "cut",
    };
    size_t i = 0;
    for (auto& [key, value] : s.rules) {
        if (key == "sv_hostname" || key == "si_name")
            value = hostile[0] + value + hostile[1] + "\ttab\r\nline";
    }
    for (SimPlayer& p : s.players)
        p.name = hostile[i++ % std::size(hostile)] + p.name;
}

int SendFromFreshPort(const std::string& reply, const sockaddr_in& to)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int sent = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
        ::sendto(fd, reply.data(), reply.size(), MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&to), sizeof to) >= 0)
        sent = 1;
    ::close(fd);
    return sent;
}

int Send(int fd, const std::string& bytes, const sockaddr_in& to)
{
    return ::sendto(fd, bytes.data(), bytes.size(), MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&to), sizeof to) >= 0;
}

} // namespace

bool IsHostile(ServerState state)
{
    return std::find(std::begin(kHostileStates), std::end(kHostileStates), state) != std::end(kHostileStates);
}

bool IsHostileWire(ServerState state)
{
    return state == ServerState::OtherPort || state == ServerState::Unasked || state == ServerState::Repeat;
}

std::string BuildHostileReply(const SimServer& server, int32_t challenge)
{
    SimServer s = server;
    switch (server.state) {
    case ServerState::Huge:
        GrowToADatagram(s);
        break;
    case ServerState::Crowd:
        Crowd(s);
        break;
    case ServerState::Valueless: {
        EmptyValues(s);
        std::string reply = BuildFullReply(s, challenge);
        if (!IsIdTech4(s.game)) {
            // A last key with neither separator nor value before the players.
            const size_t end = reply.find('\n', reply.find('\n') + 1);
            if (end != std::string::npos)
                reply.insert(end, "\\sv_lonekey");
        }
        return reply;
    }
    case ServerState::NulNames:
        NulNames(s);
        break;
    case ServerState::BadText:
        BadText(s);
        break;
    default:
        break;
    }
    return BuildFullReply(s, challenge);
}

int SendHostile(int fd, const SimServer& server, const std::string& reply, const sockaddr_in& to)
{
    switch (server.state) {
    case ServerState::OtherPort:
        // The answer comes, but from a port nobody asked.
        return SendFromFreshPort(reply, to);
    case ServerState::Unasked: {
        // The answer, then answers to requests that were never sent: from
        // ports nobody asked and, for idTech 4, with a challenge never used.
        int sent = Send(fd, reply, to);
        for (int i = 0; i < 3; ++i)
            sent += SendFromFreshPort(reply, to);
        if (IsIdTech4(server.game))
            sent += Send(fd, BuildFullReply(server, 0x5A5A5A5A), to);
        return sent;
    }
    case ServerState::Repeat: {
        int sent = 0;
        for (int i = 0; i < kRepeatCount; ++i)
            sent += Send(fd, reply, to);
        return sent;
    }
    default:
        return Send(fd, reply, to);
    }
}

std::vector<MasterEntry> FloodEntries(int count, uint64_t seed)
{
    // 127.77.0.0/16: loopback, away from the addresses the servers take by default.
    Rng rng(DeriveSeed(seed, 4242));
    std::vector<MasterEntry> entries;
    entries.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        const uint32_t address = (127u << 24) | (77u << 16) | static_cast<uint32_t>(i & 0xFFFF);
        entries.push_back({address, static_cast<uint16_t>(rng.Range(1024, 65535))});
    }
    return entries;
}

} // namespace sim
