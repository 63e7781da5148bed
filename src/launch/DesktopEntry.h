#pragma once
// Text helpers for freedesktop.org desktop entries and mimeapps.list.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One Exec argument, quoted for the Exec key and then escaped as a desktop
// entry string value, ready to be put after "Exec=". Nothing when the text
// holds a control character that an entry cannot carry.
std::optional<std::string> QuotedExecArgument(std::string_view argument);

// True for a URL scheme name we are willing to write into the files:
// non-empty, only a-z, 0-9, '+', '.' and '-'.
bool IsSafeSchemeName(std::string_view scheme);

// Returns `existing` (the bytes of a mimeapps.list, possibly empty) with
// "<type>=<desktopId>" set for every type in the [Default Applications] group.
// Lines already there for those types are replaced in place, the group is
// created when missing, and every other line is kept byte for byte.
std::string MergeDefaultApplications(std::string_view existing,
                                     const std::vector<std::string>& mimeTypes,
                                     std::string_view desktopId);
