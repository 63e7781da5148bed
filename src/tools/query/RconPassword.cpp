/*
 * Takes a password from the environment, else one line from standard input. At a terminal, a guard
 * object turns echo off for the read and its destructor restores the saved settings.
 */
#include "tools/query/RconPassword.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace {

// Turns the terminal's echo off for its lifetime.
class HiddenInput {
public:
    HiddenInput()
    {
        if (::tcgetattr(STDIN_FILENO, &m_saved) != 0)
            return;
        termios quiet = m_saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // Set only when the change succeeded, so the destructor restores nothing otherwise.
        // TCSAFLUSH also drops input typed before the switch.
        m_active = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~HiddenInput()
    {
        if (m_active)
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
    }
    HiddenInput(const HiddenInput&) = delete;
    HiddenInput& operator=(const HiddenInput&) = delete;

private:
    termios m_saved{};
    bool m_active = false;
};

} // namespace

std::optional<std::string> ReadRconPassword()
{
    if (const char* fromEnvironment = std::getenv("VALTORIN_RCON_PASSWORD"))
        return std::string(fromEnvironment);

    std::string line;
    bool got;
    if (::isatty(STDIN_FILENO)) {
        std::fputs("RCON password: ", stderr);
        HiddenInput hidden;
        got = static_cast<bool>(std::getline(std::cin, line));
        std::fputs("\n", stderr);
    } else {
        got = static_cast<bool>(std::getline(std::cin, line));
    }
    if (!got)
        return std::nullopt;
    // std::getline removes only the line feed; a CRLF ending would leave its carriage return in
    // the password.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}
