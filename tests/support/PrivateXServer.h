#pragma once
// A private Xvfb for one test (or one test program), on a display number the
// server picks itself, optionally with a small EWMH window manager (openbox)
// so that minimising, maximising and activation behave as on a desktop.
// Display() is empty when Xvfb (or the asked-for window manager) could not
// start: the caller skips with SkipReason().
#include <string>
#include <sys/types.h>

class PrivateXServer {
public:
    enum class Manager { Bare, Openbox };
    explicit PrivateXServer(Manager manager = Manager::Bare);
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    const std::string& Display() const { return m_display; }
    const std::string& SkipReason() const { return m_skipReason; }

private:
    bool StartServer();
    bool StartManager();

    pid_t m_server = -1;
    pid_t m_manager = -1;
    std::string m_display;
    std::string m_skipReason;
};
