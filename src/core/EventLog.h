#pragma once
// The event log "Log.htm" in the user data folder, the status field, and the
// system-error box.
//
// Levels: 0 protocol traces, 10 failed system calls, 20 start-up and shutdown
// milestones, 30 operations, 40 internal errors.
#include <ctime>
#include <string>

inline constexpr int LOG_TRACE = 0;
inline constexpr int LOG_SYSCALL = 10;
inline constexpr int LOG_MILESTONE = 20;
inline constexpr int LOG_OPERATION = 30;
inline constexpr int LOG_INTERNAL = 40;

inline constexpr int STATUS_ICON_PROBLEM = 6;
inline constexpr int STATUS_ICON_INFO = 8;

// Sets the folder (with trailing slash) of "Log.htm".
void SetLogFolder(const std::string& folder);

// Deletes "Log.htm" in the log folder; the next line starts a fresh file.
void RestartEventLog();

// Appends one line. Safe from any thread: lines never interleave. A file that
// cannot be opened loses the line silently. The text is written unescaped.
void LogMessage(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The colour text of a level ("000000", "99dd00", "0000FF", "FF0000").
const char* LogLevelColour(int level);

// The whole line LogMessage writes for `text` at the given local time.
std::string FormatLogLine(int level, const std::string& text, const struct tm& localTime);

// Shows the text in the status field through the UI port; records the icon.
// Does nothing while no UI is attached.
void SetStatus(int icon, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The icon of the last status text (6 or 8; 0 before the first).
int LastStatusIcon();

// "Error" box with "<operation> failed with error <errno>: <system text>".
void ShowLastError(const char* operation);
