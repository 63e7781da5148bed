/*
 * Builds and edits the text of desktop entries and mimeapps.list in memory, leaving file access to
 * the caller. Quoting and the scheme check stand alone. The merge cuts the list into lines,
 * follows which group it is in, replaces the lines that set a wanted type and then inserts the
 * types it did not meet. The trimming and group helpers return views into the line they are given,
 * so those results last only as long as that text is unchanged.
 */
#include "launch/DesktopEntry.h"

namespace {

constexpr std::string_view kDefaultGroup = "Default Applications";

std::string_view TrimBlanks(std::string_view text)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Folds ASCII letters by hand, so the result does not depend on the locale; other bytes must match
// exactly.
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// The group a line opens, or nothing when it is no group header.
std::optional<std::string_view> GroupName(std::string_view line)
{
    std::string_view trimmed = TrimBlanks(line);
    // The size test comes first because front() and back() are undefined on an empty view. "[]"
    // passes and gives an empty name.
    if (trimmed.size() < 2 || trimmed.front() != '[' || trimmed.back() != ']')
        return std::nullopt;
    return trimmed.substr(1, trimmed.size() - 2);
}

// Index into `mimeTypes` of the key a line sets, or -1.
int KeyIndex(std::string_view line, const std::vector<std::string>& mimeTypes)
{
    std::string_view trimmed = TrimBlanks(line);
    if (trimmed.empty() || trimmed.front() == '#')
        return -1;
    size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos)
        return -1;
    // Blanks around the key are ignored, so "type = x.desktop" still matches "type". The value
    // plays no part.
    std::string_view key = TrimBlanks(trimmed.substr(0, equals));
    for (size_t i = 0; i < mimeTypes.size(); ++i) {
        if (EqualsNoCase(key, mimeTypes[i]))
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

// A reader undoes the two layers in reverse: a quote is written as two backslashes and a quote,
// string unescaping leaves one backslash and the quote, and Exec unquoting leaves the quote. A
// text like 50% comes out as "50%%", with the surrounding quotes included.
std::optional<std::string> QuotedExecArgument(std::string_view argument)
{
    std::string out = "\"";
    for (char c : argument) {
        switch (c) {
        // Escaped once for the Exec quoting and once more for the string value,
        // so a backslash ends up as four.
        case '"': out += "\\\\\""; break;
        case '`': out += "\\\\`"; break;
        case '$': out += "\\\\$"; break;
        case '\\': out += "\\\\\\\\"; break;
        case '%': out += "%%"; break; // not a field code
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default:
            // Bytes from 0x80 up are kept, so UTF-8 paths pass through unchanged.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                return std::nullopt;
            out.push_back(c);
            break;
        }
    }
    out.push_back('"');
    return out;
}

bool IsSafeSchemeName(std::string_view scheme)
{
    if (scheme.empty())
        return false;
    for (char c : scheme) {
        // Characters that would have a meaning in the files, such as '=', ';' and line breaks, are
        // outside this set. Capitals are refused, not folded.
        bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '.' ||
                  c == '-';
        if (!ok)
            return false;
    }
    return true;
}

std::string MergeDefaultApplications(std::string_view existing,
                                     const std::vector<std::string>& mimeTypes,
                                     std::string_view desktopId)
{
    // Each line keeps its own terminator, so untouched lines come out as they went in.
    std::vector<std::string> lines;
    // "a\nb" gives the lines "a\n" and "b"; empty input gives none. No stored line is ever empty,
    // which the back() call further down relies on.
    for (size_t start = 0; start < existing.size();) {
        size_t end = existing.find('\n', start);
        end = (end == std::string_view::npos) ? existing.size() : end + 1;
        lines.emplace_back(existing.substr(start, end - start));
        start = end;
    }

    auto ourLine = [&](size_t i) { return mimeTypes[i] + "=" + std::string(desktopId) + "\n"; };

    // Shared by all groups of that name, so the first line for a type is kept even when the group
    // appears twice.
    std::vector<bool> placed(mimeTypes.size(), false);
    std::vector<std::string> out;
    bool inDefaultGroup = false;
    bool firstGroupDone = false;
    std::optional<size_t> insertAt; // after the last non-blank line of the first such group

    for (std::string& line : lines) {
        if (std::optional<std::string_view> group = GroupName(line)) {
            // Any header met inside the group closes it. Lines in a later group of the same name
            // are still replaced, but no longer move the insertion point.
            if (inDefaultGroup)
                firstGroupDone = true;
            inDefaultGroup = (*group == kDefaultGroup);
        } else if (inDefaultGroup) {
            int key = KeyIndex(line, mimeTypes);
            if (key >= 0) {
                if (placed[key])
                    continue; // a duplicate would only confuse readers
                placed[key] = true;
                // Keep the line's own ending (CRLF, LF or none at the end of the file).
                std::string ending = line.ends_with("\r\n") ? "\r\n"
                                     : line.ends_with('\n') ? "\n"
                                                            : "";
                line = ourLine(static_cast<size_t>(key));
                // The line feed from ourLine goes before the old ending is put back, otherwise a
                // CRLF line would gain a stray one.
                line.pop_back();
                line += ending;
            }
        }
        out.push_back(std::move(line));
        // The header itself counts, so an empty group still gets an insertion point. Blank lines
        // do not: for header, one entry, blank line, next header, the point is 2, above the blank
        // line.
        if (inDefaultGroup && !firstGroupDone && !TrimBlanks(out.back()).empty())
            insertAt = out.size();
    }

    std::vector<std::string> missing;
    for (size_t i = 0; i < mimeTypes.size(); ++i) {
        if (!placed[i])
            missing.push_back(ourLine(i));
    }

    if (!missing.empty()) {
        size_t at;
        if (insertAt) {
            at = *insertAt;
        } else {
            // A last line without a line feed would otherwise run into the new header.
            if (!out.empty() && out.back().back() != '\n')
                out.back().push_back('\n');
            // Separates the new group from the text before it; empty input starts directly with
            // the header.
            if (!out.empty() && !TrimBlanks(out.back()).empty())
                out.push_back("\n");
            out.push_back("[" + std::string(kDefaultGroup) + "]\n");
            at = out.size();
        }
        // Needed when the group ends the file without a line feed, or the first added entry would
        // be joined to its last line.
        if (at > 0 && !out[at - 1].empty() && out[at - 1].back() != '\n')
            out[at - 1].push_back('\n');
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), missing.begin(), missing.end());
    }

    std::string result;
    for (const std::string& line : out)
        result += line;
    return result;
}
