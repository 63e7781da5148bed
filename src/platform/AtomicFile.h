#pragma once
// Whole-file rewrites that never leave a truncated file: the bytes go to a
// temporary file in the same folder, are flushed to disk, and the temporary
// file is renamed over the old one; the folder is flushed too, so the new name
// survives a crash. On any failure the old file is untouched and the temporary
// file is removed.
// A symbolic link at `path` stays a link: its final target is replaced, with
// the temporary file in the target's folder (see SaveTarget.h for which links
// are followed).
#include <string>
#include <vector>
#include <string_view>

enum class SavedFileMode {
    KeepOrShared, // the replaced file's mode; 0644 for a new file
    OwnerOnly,    // always 0600: the file holds secrets
};

bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                         SavedFileMode mode = SavedFileMode::KeepOrShared);

// The temporary name a rewrite of `path` uses: path + ".tmp" + six letters or
// digits. True when `name` (a file name, no folder) has that shape for `base`.
bool IsAtomicTempName(std::string_view name, std::string_view base);

// Removes, from `folder` (trailing slash or not), the regular files whose names
// are the temporary name of one of `bases`: what a rewrite cut short by a kill
// leaves behind. Returns how many were removed.
int RemoveAtomicTempFiles(const std::string& folder, const std::vector<std::string>& bases);
