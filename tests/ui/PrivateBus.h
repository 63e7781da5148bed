#pragma once
// A session bus daemon for one test alone (a local socket, no network);
// stopped when the test ends.
#include <QString>

#include <csignal>
#include <cstdio>
#include <cstdlib>


class PrivateBus {
public:
    PrivateBus()
    {
        FILE* out = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
        if (!out)
            return;
        char line[512];
        if (std::fgets(line, sizeof line, out))
            m_address = QString::fromLatin1(line).trimmed();
        if (std::fgets(line, sizeof line, out))
            m_pid = std::atoi(line);
        ::pclose(out);
    }
    ~PrivateBus()
    {
        if (m_pid > 0)
            ::kill(m_pid, SIGTERM);
    }
    const QString& Address() const { return m_address; }

private:
    QString m_address;
    int m_pid = 0;
};

