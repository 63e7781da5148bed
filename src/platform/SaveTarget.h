#pragma once
// Where a save of `path` must write so that a symbolic link stays a link (a
// dotfiles repository reached through links): the link's final target.
// Only links owned by the current user or by root are followed: a link
// another user placed in a shared folder would otherwise redirect our write
// to a file of their choosing.
#include <optional>
#include <string>

// The file to replace: `path` itself when it is no link (or does not exist),
// else the end of its chain of links, which need not exist yet. Nothing when
// a link may not be followed or cannot be read; the reason is noted through
// NoteFileProblem.
std::optional<std::string> SaveTarget(const std::string& path);
