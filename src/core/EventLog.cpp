/*
 * Formats printf-style messages and sends them along two paths: LogMessage appends an HTML line to
 * the log file, SetStatus hands its text to the attached event receiver. SetLogFolder has to come
 * first, since the log's path is that folder joined directly to the file name. One mutex covers
 * the folder, the clock reading and the write, while the last status icon is an atomic of its own.
 */
#include "core/EventLog.h"

#include "core/MessageBox.h"
#include "core/EngineEvents.h"
#include "platform/FileNotes.h"
#include "platform/System.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex g_logMutex;            // guards g_logFolder and keeps lines whole
std::string g_logFolder;
std::atomic<int> g_statusIcon{0};

std::string FormatV(const char* format, va_list args)
{
    va_list copy;
    // Measuring uses up a va_list, so it runs on a copy and `args` stays fresh for the second
    // pass.
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0)
        return {};
    std::string text(static_cast<size_t>(length), '\0');
    // The extra byte is for the terminator, which lands on the one the string already keeps.
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

// Opened without blocking and written only when it is a regular file: a FIFO
// in place of the log would otherwise stall every thread that logs, from the
// first line of the start on.
void AppendToLogFile(const std::string& path, std::string_view line)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        while (!line.empty()) {
            ssize_t written = ::write(fd, line.data(), line.size());
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                break;
            // A short write is legal, so the loop goes on with the rest of the line.
            line.remove_prefix(static_cast<size_t>(written));
        }
    }
    ::close(fd);
}

} // namespace

void SetLogFolder(const std::string& folder)
{
    {
        std::lock_guard<std::mutex> lock(g_logMutex);
        g_logFolder = folder;
    }
    // Set outside the lock's scope because LogMessage takes the same non-recursive mutex. The "%s"
    // keeps percent signs in a note from being read as conversions.
    SetFileNoteSink([](const std::string& text) { LogMessage(LOG_INTERNAL, "%s", text.c_str()); });
}

void RestartEventLog()
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    ::unlink((g_logFolder + "Log.htm").c_str());
}

const char* LogLevelColour(int level)
{
    switch (level) {
    case 10:
        return "99dd00";
    case 30:
        return "0000FF";
    case 40:
        return "FF0000";
    default:
        return "000000";
    }
}

std::string FormatLogLine(int level, const std::string& text, const struct tm& t)
{
    char stamp[64];
    // Month comes first and tm_mon counts from 0: 5 March 2024 gives "[03/05/24]".
    std::snprintf(stamp, sizeof(stamp), "[%02d/%02d/%02d][%02d:%02d:%02d]", t.tm_mon + 1,
                  t.tm_mday, t.tm_year % 100, t.tm_hour, t.tm_min, t.tm_sec);
    std::string line = "<font face=\"Arial\" size=\"2\" color=\"#";
    line += LogLevelColour(level);
    line += "\"><b>";
    line += stamp;
    line += text;
    line += "</b></font><br>\n";
    return line;
}

void LogMessage(int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatV(format, args);
    va_end(args);

    // One writer at a time: every line reaches the file whole. The time zone
    // is read under the same lock, as glibc's time-zone state is shared.
    std::lock_guard<std::mutex> lock(g_logMutex);
    tzset();
    std::time_t now = std::time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    std::string line = FormatLogLine(level, text, local);

    AppendToLogFile(g_logFolder + "Log.htm", line);
}

void SetStatus(int icon, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = FormatV(format, args);
    va_end(args);
    ReportEngineEvent([&](EngineEvents& events) {
        events.StatusText(icon, text);
        // Stored inside the callback, so a status sent with no receiver attached leaves the
        // earlier icon in place.
        g_statusIcon.store(icon);
    });
}

int LastStatusIcon()
{
    return g_statusIcon.load();
}

void ShowLastError(const char* operation)
{
    // Read before anything else, as building the text may itself change errno.
    int code = errno;
    std::string text = std::string(operation ? operation : "") + " failed with error " +
                       std::to_string(code) + ": " + SystemErrorText(code);
    ShowMessageBox("Error", text, MsgButtons::Ok, MsgIcon::Error);
}
