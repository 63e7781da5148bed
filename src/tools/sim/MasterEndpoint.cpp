#include "tools/sim/MasterEndpoint.h"

#include "tools/sim/ServerModel.h"
#include "tools/sim/SimRandom.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <thread>

namespace sim {

namespace {

// How a long master reply is paced (see the send loop).
constexpr size_t kDatagramsPerBurst = 32;
constexpr auto kBurstPause = std::chrono::milliseconds(2);

// What each game's client puts after "getservers": an optional game name and
// an optional protocol number (0: none).
struct RequestForm {
    const char* gameName;
    int protocol;
};

RequestForm FormOf(int game)
{
    switch (game) {
    case 0: return {"", 84};       // Enemy Territory
    case 2: return {"", 68};       // Quake 3
    case 4: return {"", 60};       // Return to Castle Wolfenstein
    case 5: return {"", 5};        // Call of Duty
    case 7: return {"Warsow", 10}; // Warsow
    default: return {"", 0};       // Call of Duty 2 and 4
    }
}

bool IsNumber(const std::string& word)
{
    if (word.empty() || word.size() > 5) {
        return false;
    }
    for (char c : word) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

bool SameTextIgnoringCase(const std::string& a, const char* b)
{
    if (a.size() != std::strlen(b)) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') {
            ++i;
        }
        size_t start = i;
        while (i < text.size() && text[i] != ' ') {
            ++i;
        }
        if (i > start) {
            words.push_back(text.substr(start, i - start));
        }
    }
    return words;
}

void AppendAddress(std::string& out, uint32_t address)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>((address >> shift) & 0xFF);
    }
}

const std::string kQuake3Header("\xff\xff\xff\xffgetserversResponse", 22);
const std::string kIdTech4Header("\xff\xffservers\0", 10);
const std::string kIdTech4Request = std::string("\xff\xffgetServers", 12) + std::string(9, '\0');

} // namespace

const char* MasterKindName(MasterKind kind)
{
    return kind == MasterKind::Quake3 ? "q3" : "q4";
}

bool HasUdpMaster(int game)
{
    return game >= 0 && game < kGameCount && game != 1;
}

MasterKind MasterKindOf(int game)
{
    return IsIdTech4(game) ? MasterKind::IdTech4 : MasterKind::Quake3;
}

bool IsMasterRequest(int game, const std::string& datagram)
{
    if (!HasUdpMaster(game)) {
        return false;
    }
    if (MasterKindOf(game) == MasterKind::IdTech4) {
        return datagram == kIdTech4Request;
    }
    if (datagram.compare(0, 4, "\xff\xff\xff\xff") != 0) {
        return false;
    }
    // The client sends no terminator; tolerate the ones other tools add.
    std::string text = datagram.substr(4);
    while (!text.empty() && (text.back() == '\0' || text.back() == '\n')) {
        text.pop_back();
    }
    if (text.find('\0') != std::string::npos) {
        return false;
    }
    std::vector<std::string> words = Words(text);
    if (words.empty() || words[0] != "getservers") {
        return false;
    }
    size_t next = 1;
    std::string name;
    if (next < words.size() && !IsNumber(words[next]) && words[next] != "empty" && words[next] != "full") {
        name = words[next++];
    }
    int protocol = 0;
    if (next < words.size() && IsNumber(words[next])) {
        protocol = std::stoi(words[next++]);
    }
    // Filter words after the number (empty, full, gametype=...) do not change the list.
    const RequestForm form = FormOf(game);
    return SameTextIgnoringCase(name, form.gameName) && protocol == form.protocol;
}

std::vector<std::string> Quake3MasterReply(const std::vector<MasterEntry>& entries)
{
    std::vector<std::string> datagrams;
    size_t i = 0;
    do {
        std::string d = kQuake3Header;
        const size_t end = std::min(entries.size(), i + kQuake3EntriesPerDatagram);
        for (; i < end; ++i) {
            d += '\\';
            AppendAddress(d, entries[i].address);
            d += static_cast<char>(entries[i].port >> 8);
            d += static_cast<char>(entries[i].port & 0xFF);
        }
        if (i == entries.size()) {
            d += std::string("\\EOT\0\0\0", 7);
        }
        datagrams.push_back(std::move(d));
    } while (i < entries.size());
    return datagrams;
}

std::vector<std::string> IdTech4MasterReply(const std::vector<MasterEntry>& entries)
{
    std::vector<std::string> datagrams;
    size_t i = 0;
    do {
        std::string d = kIdTech4Header;
        const size_t end = std::min(entries.size(), i + kIdTech4EntriesPerDatagram);
        for (; i < end; ++i) {
            AppendAddress(d, entries[i].address);
            d += static_cast<char>(entries[i].port & 0xFF);
            d += static_cast<char>(entries[i].port >> 8);
        }
        datagrams.push_back(std::move(d));
    } while (i < entries.size());
    return datagrams;
}

MasterEndpoint::MasterEndpoint(int game, int fd, std::vector<MasterEntry> entries, uint64_t seed, bool silent)
    : m_game(game), m_fd(fd), m_entries(std::move(entries)), m_seed(seed), m_silent(silent)
{
}

MasterEndpoint::~MasterEndpoint()
{
    if (m_fd >= 0) {
        close(m_fd);
    }
}

uint16_t MasterEndpoint::Port() const
{
    sockaddr_in at{};
    socklen_t size = sizeof at;
    if (getsockname(m_fd, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
        return 0;
    }
    return ntohs(at.sin_port);
}

void MasterEndpoint::OnReadable(EventLoop& /*loop*/)
{
    char buffer[2048];
    while (true) {
        sockaddr_in from{};
        socklen_t size = sizeof from;
        ssize_t got = recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
        if (got < 0) {
            return; // drained (EAGAIN) or a transient error: wait for the next readiness
        }
        ++m_requests;
        if (m_silent || !IsMasterRequest(m_game, std::string(buffer, static_cast<size_t>(got)))) {
            continue;
        }
        // A new order per answered request, as real masters do not keep one.
        std::vector<MasterEntry> order = m_entries;
        Rng rng(DeriveSeed(m_seed, 700 + static_cast<uint64_t>(m_game), m_answered++));
        rng.Shuffle(order);
        const std::vector<std::string> datagrams =
            Kind() == MasterKind::Quake3 ? Quake3MasterReply(order) : IdTech4MasterReply(order);
        for (size_t i = 0; i < datagrams.size(); ++i) {
            const std::string& d = datagrams[i];
            if (sendto(m_fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&from), size) ==
                static_cast<ssize_t>(d.size())) {
                ++m_replies;
            }
            // On the internet a long list arrives spread out; loopback would
            // deliver it at once, and a client's default receive buffer holds
            // only about 90 such datagrams. A short breath every few dozen
            // keeps the burst realistic (still far faster than any real link).
            if ((i + 1) % kDatagramsPerBurst == 0 && i + 1 < datagrams.size())
                std::this_thread::sleep_for(kBurstPause);
        }
    }
}

} // namespace sim
