#pragma once
// How the options dialog turns what the user typed into settings values and
// back. Kept apart from the widgets so the rules can be checked headless.
#include "storage/Settings.h"

#include <cstdint>
#include <string>

// The leading decimal number of at most `maxChars` characters of `text`
// (a sign is allowed; reading stops at the first other character; 0 when
// there is no number).
int32_t ReadDecimalText(const std::string& text, size_t maxChars);

// The socket time-out as the dialog shows it: whole milliseconds.
std::string SocketTimeoutText(const APP_SETTINGS& settings);

// Splits the milliseconds typed (at most 9 characters read) into seconds and
// the milliseconds below one second. No range is enforced here: loading the
// settings brings them into range.
void StoreSocketTimeout(const std::string& text, APP_SETTINGS& settings);

// The minimizer's modifier list: entries "ALT", "CONTROL", "SHIFT" stand for
// the bits 1, 2, 4. -1 when the value is none of them.
int ModKeyEntry(int32_t modKey);
// The value for a list entry; `current` when no entry is selected (-1).
int32_t ModKeyForEntry(int entry, int32_t current);

// The minimizer key: the first character typed, in upper case (0 for none).
char MinimizeKeyFromText(const std::string& text);
