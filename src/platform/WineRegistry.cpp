#include "platform/WineRegistry.h"

#include "platform/Folders.h"
#include "platform/UserFileRead.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

// The files are Wine's own text dump of its registry (server/registry.c):
//
//   WINE REGISTRY Version 2
//   [Software\\Activision\\Call of Duty 4] 1234567890
//   #time=1d9a0b2c3d4e5f6
//   @="default"
//   "Name"="value"
//   "Other"=str(2):"%ProgramFiles%\\Game"
//   "Count"=dword:00000001
//
// Names and strings use C-like escapes; Wine writes every UTF-16 code unit
// above 0x7F as \x followed by up to four hex digits.

namespace {

// Longer lines are skipped: nothing we look up comes near this, and a damaged
// or hostile file must not make us hold it whole in memory.
constexpr size_t kMaxLineLength = 1 << 20;

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

unsigned HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<unsigned>(c - 'a' + 10);
    return static_cast<unsigned>(c - 'A' + 10);
}

char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    }
    return true;
}

void AppendUtf8(std::string& out, uint32_t codePoint)
{
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

// Reads one escaped text up to the unescaped `terminator`, starting at `pos`
// (just past the opening delimiter). On success `pos` is left just past the
// terminator. Returns nothing when the terminator is missing.
std::optional<std::string> ParseEscaped(std::string_view line, size_t& pos, char terminator)
{
    std::string out;
    uint32_t pendingHigh = 0; // a UTF-16 high surrogate waiting for its partner

    auto flushHigh = [&] {
        if (pendingHigh) {
            AppendUtf8(out, 0xFFFD);
            pendingHigh = 0;
        }
    };
    auto addCodeUnit = [&](uint32_t unit) {
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            flushHigh();
            pendingHigh = unit;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            if (pendingHigh) {
                AppendUtf8(out, 0x10000 + ((pendingHigh - 0xD800) << 10) + (unit - 0xDC00));
                pendingHigh = 0;
            } else {
                AppendUtf8(out, 0xFFFD);
            }
        } else {
            flushHigh();
            AppendUtf8(out, unit);
        }
    };

    while (pos < line.size()) {
        char c = line[pos++];
        if (c == terminator) {
            flushHigh();
            return out;
        }
        if (c != '\\') {
            flushHigh();
            out.push_back(c); // raw bytes (UTF-8) pass through
            continue;
        }
        if (pos >= line.size())
            return std::nullopt;
        char e = line[pos++];
        switch (e) {
        case 'a': addCodeUnit('\a'); break;
        case 'b': addCodeUnit('\b'); break;
        case 'e': addCodeUnit(0x1B); break;
        case 'f': addCodeUnit('\f'); break;
        case 'n': addCodeUnit('\n'); break;
        case 'r': addCodeUnit('\r'); break;
        case 't': addCodeUnit('\t'); break;
        case 'v': addCodeUnit('\v'); break;
        case 'x': {
            uint32_t unit = 0;
            int digits = 0;
            while (digits < 4 && pos < line.size() && IsHexDigit(line[pos])) {
                unit = unit * 16 + HexValue(line[pos++]);
                ++digits;
            }
            if (digits == 0)
                addCodeUnit('x'); // as Wine reads a bare \x
            else
                addCodeUnit(unit);
            break;
        }
        case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': {
            uint32_t unit = static_cast<uint32_t>(e - '0');
            for (int digits = 1; digits < 3 && pos < line.size() && line[pos] >= '0' &&
                                 line[pos] <= '7';
                 ++digits)
                unit = unit * 8 + static_cast<uint32_t>(line[pos++] - '0');
            addCodeUnit(unit);
            break;
        }
        default:
            // \\, \", \] and any other character stand for themselves.
            flushHigh();
            out.push_back(e);
            break;
        }
    }
    return std::nullopt;
}

// A value line: `"Name"=<data>` or `@=<data>` (the line starts with '"' or '@').
// Returns the value's name and sets `text` when the value is a usable string;
// nothing for a line that is not a value.
std::optional<std::string> ParseValueLine(std::string_view line, std::optional<std::string>& text)
{
    size_t pos = 1; // past the '@' or the opening quote
    std::string name;
    if (line[0] == '"') {
        std::optional<std::string> parsed = ParseEscaped(line, pos, '"');
        if (!parsed)
            return std::nullopt;
        name = std::move(*parsed);
    }
    if (pos >= line.size() || line[pos] != '=')
        return std::nullopt;
    ++pos;

    std::string_view data = line.substr(pos);
    size_t textStart = 0;
    if (data.starts_with("\""))
        textStart = 1;
    else if (data.starts_with("str(2):\""))
        textStart = 8; // REG_EXPAND_SZ, returned unexpanded
    else
        return name; // dword, hex, multi-string...

    // An unterminated text leaves `text` empty: the value exists but is unusable.
    text = ParseEscaped(data, textStart, '"');
    return name;
}

// Splits the file's bytes into lines, keeping at most kMaxLineLength bytes of
// one line.
class LineReader {
public:
    explicit LineReader(std::string_view bytes) : m_rest(bytes) {}

    // False at the end of the file. Over-long lines come back as empty lines.
    bool Next(std::string& line)
    {
        line.clear();
        if (m_rest.empty())
            return false;
        const size_t newline = m_rest.find('\n');
        const std::string_view whole = m_rest.substr(0, newline);
        m_rest.remove_prefix(newline == std::string_view::npos ? m_rest.size() : newline + 1);
        if (whole.size() <= kMaxLineLength)
            line.assign(whole);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return true;
    }

private:
    std::string_view m_rest;
};

std::optional<std::string> RegistryFilePath(RegistryHive hive)
{
    std::string prefix;
    if (const char* env = std::getenv("WINEPREFIX"); env && *env) {
        // Wine refuses a relative prefix; so do we rather than guess a base.
        if (env[0] != '/')
            return std::nullopt;
        prefix = env;
    } else {
        prefix = WithTrailingSlash(HomeFolder()) + ".wine";
    }
    return WithTrailingSlash(prefix) +
           (hive == RegistryHive::LocalMachine ? "system.reg" : "user.reg");
}

std::string_view TrimBackslashes(std::string_view path)
{
    while (!path.empty() && path.front() == '\\')
        path.remove_prefix(1);
    while (!path.empty() && path.back() == '\\')
        path.remove_suffix(1);
    return path;
}

// "SOFTWARE\Vendor\Game" -> "SOFTWARE\Wow6432Node\Vendor\Game": where 32-bit
// programs on a 64-bit prefix keep their keys. Empty when not applicable.
std::string Wow6432Form(std::string_view key)
{
    constexpr std::string_view kSoftware = "software\\";
    constexpr std::string_view kWow = "wow6432node";
    if (key.size() <= kSoftware.size() || !EqualsNoCase(key.substr(0, kSoftware.size()), kSoftware))
        return {};
    std::string_view rest = key.substr(kSoftware.size());
    if (EqualsNoCase(rest.substr(0, kWow.size()), kWow) &&
        (rest.size() == kWow.size() || rest[kWow.size()] == '\\'))
        return {};
    return std::string(key.substr(0, kSoftware.size())) + "Wow6432Node\\" + std::string(rest);
}

} // namespace

char* ReadRegistryString(RegistryHive hive, const char* keyPath, const char* valueName,
                         char* buffer, uint32_t* size)
{
    if (!keyPath || !buffer || !size)
        return nullptr;
    std::optional<std::string> filePath = RegistryFilePath(hive);
    if (!filePath)
        return nullptr;
    // A fresh prefix's system.reg is a few megabytes; years of installs
    // grow it, but not to this.
    constexpr size_t kMaxRegistryBytes = 256 << 20;
    std::string bytes;
    if (!ReadUserFile(*filePath, kMaxRegistryBytes, bytes).Ok())
        return nullptr;

    const std::string_view key = TrimBackslashes(keyPath);
    const std::string wowKey = Wow6432Form(key);
    const std::string_view wanted = valueName ? valueName : "";

    LineReader reader(bytes);
    std::string line;
    if (!reader.Next(line) || !line.starts_with("WINE REGISTRY Version 2"))
        return nullptr;

    enum class Section { Other, Direct, Wow };
    Section section = Section::Other;
    std::optional<std::string> direct;
    std::optional<std::string> wow;

    while (reader.Next(line)) {
        if (line.empty())
            continue;
        if (line[0] == '[') {
            if (direct)
                break; // the key as given wins; nothing later can change that
            size_t pos = 1;
            std::optional<std::string> name = ParseEscaped(line, pos, ']');
            section = Section::Other;
            if (name) {
                std::string_view trimmed = TrimBackslashes(*name);
                if (EqualsNoCase(trimmed, key))
                    section = Section::Direct;
                else if (!wowKey.empty() && EqualsNoCase(trimmed, wowKey))
                    section = Section::Wow;
            }
            continue;
        }
        if (section == Section::Other || (line[0] != '"' && line[0] != '@'))
            continue;
        std::optional<std::string> text;
        std::optional<std::string> name = ParseValueLine(line, text);
        if (!name || !text || !EqualsNoCase(*name, wanted))
            continue;
        std::optional<std::string>& slot = (section == Section::Direct) ? direct : wow;
        if (!slot)
            slot = std::move(text);
    }

    const std::optional<std::string>& found = direct ? direct : wow;
    if (!found || found->size() >= *size)
        return nullptr;
    std::memcpy(buffer, found->data(), found->size());
    buffer[found->size()] = '\0';
    *size = static_cast<uint32_t>(found->size() + 1);
    return buffer;
}
