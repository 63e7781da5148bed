#pragma once
// Whole-file rewrites that never leave a truncated file: the bytes go to a
// temporary file in the same folder, are flushed to disk, and the temporary
// file is renamed over the old one. On any failure the old file is untouched
// and the temporary file is removed.
#include <string>
#include <string_view>

bool WriteFileAtomically(const std::string& path, std::string_view bytes);
