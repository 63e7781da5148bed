// "passwords.dat": one line per server,
//   <game> <port> <address> <rcon password> <join password>
// with the three texts in hex ("-" for an empty password), so no byte of a
// password can break the line structure. Lines that do not parse are skipped:
// a damaged file gives up only its damaged entries.
#include "storage/PasswordStoreBackends.h"

#include "core/GameTable.h"
#include "core/EventLog.h"
#include "core/Paths.h"
#include "platform/AtomicFile.h"
#include "platform/UserFileRead.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kFileName = "passwords.dat";
constexpr const char* kHeader = "# Valtorin server passwords, format 1\n";
constexpr const char* kEmpty = "-";
// A line holds at most about 340 bytes (the hex of an 80-byte address and two
// 40-byte passwords): room for some 50,000 servers, far more than anyone types
// passwords for.
constexpr size_t kMaxStoreBytes = 16 << 20;

// Read-modify-write of the whole file must not interleave.
std::mutex g_fileMutex;

using AllPasswords = std::map<int, GamePasswords>;

std::string StorePath()
{
    return UserDataPath(kFileName);
}

std::string ToHex(const std::string& text)
{
    if (text.empty())
        return kEmpty;
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(text.size() * 2);
    for (unsigned char c : text) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool FromHex(const std::string& hex, std::string& text)
{
    text.clear();
    if (hex == kEmpty)
        return true;
    if (hex.empty() || hex.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < hex.size(); i += 2) {
        int high = HexDigit(hex[i]), low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0)
            return false;
        char c = static_cast<char>((high << 4) | low);
        if (c == '\0')
            return false; // the record fields are zero-terminated texts
        text += c;
    }
    return true;
}

bool ParseInt(const std::string& text, long low, long high, int& value)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    long parsed = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

bool ParseLine(const std::string& line, int& game, PasswordKey& key, SERVER_PASSWORDS& passwords)
{
    std::istringstream fields(line);
    std::string gameText, portText, address, rcon, join, extra;
    if (!(fields >> gameText >> portText >> address >> rcon >> join) || (fields >> extra))
        return false;
    int port = 0;
    if (!ParseInt(gameText, 0, MAX_GAMES - 1, game) || !ParseInt(portText, INT_MIN, INT_MAX, port))
        return false;
    std::string addressText;
    if (!FromHex(address, addressText) || addressText.empty() ||
        !FromHex(rcon, passwords.rcon) || !FromHex(join, passwords.join) || passwords.Empty())
        return false;
    key = {addressText, port};
    return true;
}

// A missing file is an empty store. False only when an existing file cannot be read.
bool ReadAll(AllPasswords& all)
{
    std::string text;
    UserFileRead read = ReadUserFile(StorePath(), kMaxStoreBytes, text);
    if (read.status == UserFileStatus::Missing)
        return true;
    if (!read.Ok()) {
        LogMessage(LOG_INTERNAL, "The server password store %s %s; its passwords are not used.\n",
                   StorePath().c_str(), read.Problem().c_str());
        return false;
    }

    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        int game = 0;
        PasswordKey key;
        SERVER_PASSWORDS passwords;
        if (ParseLine(line, game, key, passwords))
            all[game][key] = passwords;
    }
    return true;
}

std::string Format(const AllPasswords& all)
{
    std::string text = kHeader;
    for (const auto& [game, entries] : all) {
        for (const auto& [key, passwords] : entries) {
            text += std::to_string(game) + ' ' + std::to_string(key.second) + ' ' +
                    ToHex(key.first) + ' ' + ToHex(passwords.rcon) + ' ' +
                    ToHex(passwords.join) + '\n';
        }
    }
    return text;
}

} // namespace

bool FilePasswordsRead(int game, GamePasswords& out)
{
    std::lock_guard<std::mutex> guard(g_fileMutex);
    AllPasswords all;
    bool ok = ReadAll(all);
    for (auto& entry : all[game])
        out[entry.first] = entry.second;
    return ok;
}

bool FilePasswordsUpdate(int game, const GamePasswords& changes, bool createIfMissing)
{
    std::lock_guard<std::mutex> guard(g_fileMutex);
    std::string path = StorePath();
    struct stat st {};
    if (!createIfMissing && ::stat(path.c_str(), &st) != 0)
        return errno == ENOENT;

    AllPasswords all;
    if (!ReadAll(all))
        return false; // rewriting an unreadable file would throw its entries away
    GamePasswords& entries = all[game];
    bool changed = false;
    for (const auto& [key, passwords] : changes) {
        auto it = entries.find(key);
        if (passwords.Empty()) {
            if (it != entries.end()) {
                entries.erase(it);
                changed = true;
            }
        } else if (it == entries.end() || !(it->second == passwords)) {
            entries[key] = passwords;
            changed = true;
        }
    }
    if (!changed)
        return true;
    if (entries.empty())
        all.erase(game);
    return WriteFileAtomically(path, Format(all), SavedFileMode::OwnerOnly);
}
