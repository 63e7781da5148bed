// vltr-sim: simulated game servers on loopback for the tests and benchmarks.
#include "tools/sim/Simulator.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Ends the loop on SIGTERM, SIGINT or SIGHUP, so the process always leaves
// through the same orderly path. SIGUSR1 prints how late the delayed replies
// left since the last SIGUSR1 (a benchmark asks after each run) and runs
// `onReport`.
class SignalEndpoint : public sim::Endpoint {
public:
    SignalEndpoint(int fd, std::function<void()> onReport) : m_fd(fd), m_onReport(std::move(onReport)) {}
    ~SignalEndpoint() override { close(m_fd); }
    int Fd() const override { return m_fd; }
    void OnReadable(sim::EventLoop& loop) override
    {
        signalfd_siginfo info{};
        ssize_t ignored = read(m_fd, &info, sizeof info);
        (void)ignored;
        if (info.ssi_signo == SIGUSR1) {
            if (m_onReport) {
                m_onReport();
            }
            std::fprintf(stderr, "vltr-sim: replies %s\n", loop.Lateness().Summary().c_str());
            std::fflush(stderr);
            loop.Lateness().Reset();
            return;
        }
        loop.Stop();
    }

private:
    int m_fd;
    std::function<void()> m_onReport;
};

bool WriteFileWhole(const std::string& path, const std::string& text)
{
    // Written aside and renamed, so a reader never sees half a manifest.
    const std::string temp = path + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = std::fclose(f) == 0 && ok;
    return ok && std::rename(temp.c_str(), path.c_str()) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    const auto started = sim::EventLoop::Clock::now();
    signal(SIGPIPE, SIG_IGN);

    std::string error;
    std::optional<sim::SimOptions> options =
        sim::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), &error);
    if (!options) {
        std::fprintf(stderr, "vltr-sim: %s\n(see vltr-sim --help)\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(sim::UsageText().c_str(), stdout);
        return 0;
    }

    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    sigaddset(&stopSignals, SIGUSR1);
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);

    sim::Simulator simulator(*options);
    if (!simulator.Bind(&error)) {
        std::fprintf(stderr, "vltr-sim: %s\n", error.c_str());
        return 1;
    }
    // With a manifest file, each server's latest lateness goes beside it, so
    // a benchmark can take it off that server's ping.
    std::function<void()> writeLateness;
    if (!options->manifestPath.empty()) {
        writeLateness = [&simulator, path = options->manifestPath + ".late"] {
            WriteFileWhole(path, simulator.LatenessText());
        };
    }
    SignalEndpoint signals(signalfd(-1, &stopSignals, SFD_NONBLOCK | SFD_CLOEXEC), writeLateness);
    if (signals.Fd() < 0 || !simulator.Loop().Add(signals)) {
        std::fprintf(stderr, "vltr-sim: cannot watch for signals\n");
        return 1;
    }

    const std::string manifest = simulator.ManifestText();
    if (options->manifestPath.empty()) {
        std::fwrite(manifest.data(), 1, manifest.size(), stdout);
    } else {
        if (!WriteFileWhole(options->manifestPath, manifest)) {
            std::fprintf(stderr, "vltr-sim: cannot write %s\n", options->manifestPath.c_str());
            return 1;
        }
        std::fputs("ready\n", stdout);
    }
    std::fflush(stdout);

    bool ok = simulator.Run(started + std::chrono::seconds(options->lifetimeSeconds));
    std::fprintf(stderr, "vltr-sim: %zu servers, %llu requests, %llu replies\n", simulator.Servers().size(),
                 static_cast<unsigned long long>(simulator.Requests()),
                 static_cast<unsigned long long>(simulator.Replies()));
    return ok ? 0 : 1;
}
