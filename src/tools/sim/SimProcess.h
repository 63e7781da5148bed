#pragma once
// Runs the vltr-sim executable as a child process for end-to-end tests: starts
// it, reads its manifest up to "ready", and ends it (or watches it end by itself).
#include "tools/sim/Manifest.h"

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class SimProcess {
public:
    SimProcess() = default;
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // Starts `program` with `args` and reads its standard output until "ready".
    // False with a message when it could not start, printed something that is
    // not a manifest line, ended, or was not ready within `readyTimeout`.
    bool Start(const std::string& program, const std::vector<std::string>& args, std::string* error,
               std::chrono::milliseconds readyTimeout = std::chrono::seconds(30));

    const Manifest& GetManifest() const { return m_manifest; }
    pid_t Pid() const { return m_pid; }
    bool Running() const { return m_pid > 0; }

    // Waits for the process to end by itself; its wait status, or nothing when
    // it still runs after `timeout`.
    std::optional<int> WaitExit(std::chrono::milliseconds timeout);

    // SIGTERM, then SIGKILL when it lingers; reaps the process. Returns its wait status.
    std::optional<int> Stop();

private:
    pid_t m_pid = -1;
    int m_out = -1;
    Manifest m_manifest;
};

} // namespace sim
