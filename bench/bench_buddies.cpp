// The buddy matcher's cost: (1) the CPU it adds to a refresh of 20,000
// servers with 20 players each, against 200 buddies, measured against the
// status parsing every answered server costs anyway, and against a worker's
// whole status query (socket, loopback exchange, parse); (2) the GUI thread's
// time for the window tick that takes a burst of 50 buddies found in one
// refresh (the rows updated and 50 notices sent to the desktop's
// notification service on a bus daemon of its own).
// Usage: bench_buddies [servers=20000] [buddies=200] [burst=50]
#include "buddies/BuddyList.h"
#include "buddies/MatchBuddies.h"
#include "core/GameTable.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "platform/Folders.h"
#include "protocol/PlayerRuleLists.h"
#include "protocol/Q3Query.h"
#include "protocol/QueryReceivers.h"
#include "storage/Settings.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Nicknames as servers send them: clan tags, colour codes, mixed case.
std::string RandomName(std::mt19937& random)
{
    // Two of the six entries are empty, so about a third of the names carry no clan tag.
    static const char* const tags[] = {"", "", "[XX]", "^1=^7ABC^1=^7", "{TTK}", "^4|^7FTW^4|"};
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.";
    std::string name = tags[random() % 6];
    const int length = 4 + static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i) {
        // About one character in seven gets a colour code in front of it, so codes also fall
        // inside a name: "ab" may come out as "a^3b".
        if (random() % 7 == 0)
            name += "^" + std::to_string(random() % 10);
        // sizeof counts the closing NUL too; without the - 1 a name could contain that byte.
        name += letters[random() % (sizeof letters - 1)];
    }
    return name;
}

// Builds the datagram in three parts: the header line, one line of \key\value rules, then a line
// per player with score, ping and quoted name. The third player (i = 2) gives 6 22 "name".
std::string StatusReply(const std::vector<std::string>& players)
{
    // The length 19 is the four 0xFF bytes plus the 15 characters of "statusResponse\n", so it has
    // to change with the text.
    std::string reply("\xFF\xFF\xFF\xFFstatusResponse\n", 19);
    reply += "\\sv_hostname\\^1Bench ^7Server\\mapname\\q3dm17\\sv_maxclients\\24\\g_gametype\\0"
             "\\g_needpass\\0\\version\\ioq3 1.36 linux-x86_64\\gamename\\baseq3";
    for (int rule = 0; rule < 30; ++rule)
        reply += "\\g_setting" + std::to_string(rule) + "\\" + std::to_string(rule * 37);
    reply += "\n";
    for (size_t i = 0; i < players.size(); ++i)
        reply += std::to_string(i * 3) + " " + std::to_string(20 + i) + " \"" + players[i] + "\"\n";
    return reply;
}

// Adds up the CPU time of all threads in the process, so it fits only stretches where no other
// thread is busy.
double CpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

// Parses every reply as a scan worker does; with `match`, the worker's
// players receiver runs too. Returns the CPU seconds spent.
double ProcessReplies(const std::vector<std::string>& replies, bool match, int& found)
{
    const double start = CpuSeconds();
    found = 0;
    for (size_t i = 0; i < replies.size(); ++i) {
        // Starting from a zeroed record for each reply keeps one server's values out of the next.
        SERVER_INFO record{};
        record.cGameIndex = GAME_Q3;
        record.nIndex = static_cast<int32_t>(i);
        CopyText(record.szAddress, "127.0.0.1");
        record.nPort = 27960;
        Q3_REPLY parsed;
        Q3_ParseReply(record, replies[i].data(), static_cast<int32_t>(replies[i].size()), parsed);
        Q3_ApplyRules(record, parsed.rules, parsed.count);
        if (match)
            found += MatchBuddies(parsed.players, &record);
        // Freed only after the matcher has read the players. Both modes pay for this inside the
        // timed span, so it drops out of their difference.
        FreeRuleList(parsed.rules);
        FreePlayerList(parsed.players);
    }
    return CpuSeconds() - start;
}

double ThreadCpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

// A loopback game server that answers every datagram with the next reply.
class Responder {
public:
    // Keeps only a reference to the replies, so the caller's vector must outlive this object and
    // stay unchanged while the thread runs.
    explicit Responder(const std::vector<std::string>& replies) : m_replies(replies)
    {
        m_socket = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // sin_port stays 0, which lets the kernel pick a free port; getsockname then reads back
        // which one it was.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t size = sizeof address;
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
        // Started last, once the socket and port are set, because Serve uses the socket straight
        // away.
        m_thread = std::thread([this] { Serve(); });
    }
    ~Responder()
    {
        // Set before the socket is shut down: a recvfrom that then fails leads back to the loop
        // test, which must already see the flag or the join would wait forever.
        m_stop = true;
        ::shutdown(m_socket, SHUT_RDWR);
        ::close(m_socket);
        m_thread.join();
    }
    int Port() const { return m_port; }

private:
    void Serve()
    {
        char request[64];
        size_t next = 0;
        while (!m_stop) {
            sockaddr_in from{};
            socklen_t size = sizeof from;
            if (::recvfrom(m_socket, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&from), &size) <= 0)
                continue;
            // Replies go out in list order and start again after the last one, whatever the
            // request held; the list must not be empty when a request arrives.
            const std::string& reply = m_replies[next++ % m_replies.size()];
            ::sendto(m_socket, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), size);
        }
    }

    const std::vector<std::string>& m_replies;
    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Queries every server as a scan worker does, in this thread. Returns the
// thread's CPU seconds (the responder's are not counted).
double QueryAll(int servers, int port)
{
    const double start = ThreadCpuSeconds();
    for (int i = 0; i < servers; ++i) {
        SERVER_INFO record{};
        record.cGameIndex = GAME_Q3;
        record.nIndex = i;
        CopyText(record.szAddress, "127.0.0.1");
        record.nPort = port;
        Q3_QueryServer(&record, 1000);
        // The query leaves its player and rule lists attached to the record, which goes out of
        // scope here, so they are freed on each pass.
        FreePlayerList(record.pPlayers);
        FreeRuleList(record.pServerRules);
    }
    return ThreadCpuSeconds() - start;
}

// Runs both variants by turns over the same loopback server and keeps the lowest CPU time of three
// rounds for each. The buddy list must already be filled, as the caller does.
void MeasureQueryShare(const std::vector<std::string>& replies, int servers)
{
    Responder responder(replies);
    double without = 1e9;
    double with = 1e9;
    for (int round = 0; round < 3; ++round) {
        // From the second round on, the matcher connected further down is still in place; clearing
        // the receivers keeps it out of the baseline.
        Q3_SetReceivers(nullptr, nullptr, nullptr);
        without = std::min(without, QueryAll(servers, responder.Port()));
        ConnectBuddyMatcher();
        StartBuddyNoticeRound();
        with = std::min(with, QueryAll(servers, responder.Port()));
    }
    std::printf("  whole query       %8.1f ms CPU  (%.2f us/server, worker thread only)\n", without * 1e3,
                without * 1e6 / servers);
    std::printf("  query + matching  %8.1f ms CPU  (%.2f us/server)\n", with * 1e3, with * 1e6 / servers);
    // The two minima come from separate passes, so when matching costs little, noise can push this
    // difference to zero or below.
    std::printf("  matching adds     %8.1f ms CPU  = %.1f%% of the whole query\n", (with - without) * 1e3,
                100.0 * (with - without) / without);
}

// Prepares all names, buddies and replies before any clock starts, so the timed passes contain
// only parsing and matching. Needs at least one buddy, since names are picked modulo the list's
// size.
void MeasureRefreshShare(int servers, int buddies)
{
    // The fixed seed gives the same names and replies on every run with the same arguments, so
    // results can be compared.
    std::mt19937 random(18);
    std::vector<std::string> pool;
    // Servers draw from this pool, so names repeat: 20,000 servers x 20 players over 5,000 names
    // use each about 80 times.
    for (int i = 0; i < 5000; ++i)
        pool.push_back(RandomName(random));
    FreeBuddyList();
    // Most buddies are players somewhere (a few exact ones); one in a hundred
    // servers holds one of them.
    std::vector<std::string> buddyNames;
    for (int i = 0; i < buddies; ++i) {
        buddyNames.push_back("Buddy" + std::to_string(i) + "x");
        // Every tenth buddy is an exact one: 20 of the default 200.
        AddBuddy(buddyNames.back(), nullptr, i % 10 == 0, false);
    }
    std::vector<std::string> replies;
    for (int s = 0; s < servers; ++s) {
        std::vector<std::string> players;
        for (int p = 0; p < 20; ++p)
            players.push_back(pool[random() % pool.size()]);
        // Servers 0, 100, 200 and so on get one random player replaced, 200 of 20,000. The colour
        // code in front means the raw name differs from the buddy's.
        if (s % 100 == 0)
            players[random() % 20] = "^3" + buddyNames[random() % buddyNames.size()];
        replies.push_back(StatusReply(players));
    }

    // Each pass resets this and a parse-only pass leaves it at 0, so the printed count is that of
    // the last matching pass.
    int found = 0;
    double parseOnly = 1e9;
    double withMatch = 1e9;
    for (int round = 0; round < 5; ++round) { // the best of five damps other builds on the machine
        parseOnly = std::min(parseOnly, ProcessReplies(replies, false, found));
        StartBuddyNoticeRound();
        withMatch = std::min(withMatch, ProcessReplies(replies, true, found));
    }
    const double added = withMatch - parseOnly;
    std::printf("refresh: %d servers x 20 players, %d buddies, %d servers with a buddy\n", servers,
                buddies, found);
    std::printf("  parse only        %8.1f ms CPU  (%.2f us/server)\n", parseOnly * 1e3,
                parseOnly * 1e6 / servers);
    std::printf("  parse + matching  %8.1f ms CPU  (%.2f us/server)\n", withMatch * 1e3,
                withMatch * 1e6 / servers);
    std::printf("  matching adds     %8.1f ms CPU  = %.1f%% of the parse alone\n", added * 1e3,
                100.0 * added / parseOnly);
    // Still needs the buddies added above, so the list is freed only afterwards.
    MeasureQueryShare(replies, servers);
    FreeBuddyList();
}

// A session bus daemon of our own, so the notices really travel over D-Bus.
int StartBusDaemon()
{
    // Both values are printed to the pipe, address first and pid second, and are read in that
    // order. With --fork the daemon goes on in the background after pclose. A result of 0 means
    // there is no bus.
    FILE* out = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
    if (!out)
        return 0;
    char address[512] = {};
    char pid[32] = {};
    const bool read = std::fgets(address, sizeof address, out) && std::fgets(pid, sizeof pid, out);
    ::pclose(out);
    if (!read)
        return 0;
    // fgets keeps the line's newline, which would otherwise become part of the address. If there
    // is none, strcspn stops at the terminator and nothing changes.
    address[std::strcspn(address, "\n")] = '\0';
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address, 1);
    return std::atoi(pid);
}

// Each of the 20 rounds lets worker threads report the burst, waits for them, then times the one
// window tick that follows. Only names below the list's size exist as buddies, so a burst larger
// than the list finds fewer.
void MeasureBurst(MainWindow& window, int buddies, int burst)
{
    FreeBuddyList();
    for (int i = 0; i < buddies; ++i)
        AddBuddy("Buddy" + std::to_string(i) + "x");
    window.FillBuddyListView();

    std::vector<qint64> ticks;
    std::vector<double> cpuTicks;
    for (int round = 0; round < 20; ++round) {
        StartBuddyNoticeRound();
        // The burst comes from eight scan workers at once.
        std::vector<std::thread> workers;
        for (int t = 0; t < 8; ++t) {
            workers.emplace_back([t, burst, round] {
                // Worker t takes every eighth buddy from t on. With a burst of 50, workers 0 and 1
                // take seven each and the other six take six.
                for (int b = t; b < burst; b += 8) {
                    std::string name = "^2Buddy" + std::to_string(b) + "x";
                    PLAYER_INFO player{};
                    // The player only points into the local string, which therefore has to live
                    // until MatchBuddies returns.
                    player.szName = name.data();
                    SERVER_INFO record{};
                    record.cGameIndex = GAME_Q3;
                    record.nIndex = b + round;
                    CopyText(record.szServerName, "^1Bench ^7Server");
                    CopyText(record.szAddress, "127.0.0.1");
                    record.nPort = 27960 + b;
                    MatchBuddies(&player, &record);
                }
            });
        }
        // Joined before the timer starts, so the whole burst is waiting and no worker's time
        // overlaps the measured tick.
        for (std::thread& worker : workers)
            worker.join();
        QElapsedTimer timer;
        timer.start();
        // Read next to the wall clock because time spent waiting, for example on the bus, shows up
        // in the wall figure but not in this one.
        const double cpuStart = ThreadCpuSeconds();
        window.ApplyEngineBatch(); // the tick that takes the burst
        cpuTicks.push_back((ThreadCpuSeconds() - cpuStart) * 1e3);
        ticks.push_back(timer.nsecsElapsed() / 1000);
        // Outside the timed span: events left over from this tick are handled before the next
        // round.
        QApplication::processEvents();
    }
    std::sort(ticks.begin(), ticks.end());
    std::sort(cpuTicks.begin(), cpuTicks.end());
    std::printf("burst: %d buddies found at once, list of %d, notices %s (20 rounds)\n", burst, buddies,
                AppSettings.BuddyNotifyEnable ? "on" : "off");
    // The values are in microseconds, hence the division. With 20 rounds, index 10 is the upper of
    // the two middle values.
    std::printf("  GUI tick wall  median %.2f ms, longest %.2f ms\n", ticks[ticks.size() / 2] / 1000.0,
                ticks.back() / 1000.0);
    std::printf("  GUI tick CPU   median %.2f ms, longest %.2f ms\n", cpuTicks[cpuTicks.size() / 2],
                cpuTicks.back());
}

} // namespace

int main(int argc, char** argv)
{
    const int servers = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int buddies = argc > 2 ? std::atoi(argv[2]) : 200;
    const int burst = argc > 3 ? std::atoi(argv[3]) : 50;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The process id keeps parallel runs apart, and the closing slash lets "common/" be appended
    // directly.
    const std::string home = std::filesystem::temp_directory_path().string() + "/vltr-buddies-" +
                             std::to_string(::getpid()) + "/";
    ::setenv("VALTORIN_USER_DIR", home.c_str(), 1);
    ::setenv("VALTORIN_COMMON_DIR", (home + "common/").c_str(), 1);
    CreateFolderWithParents(home);
    // Done before QApplication exists, so the bus address is in the environment before Qt can
    // connect to a session bus.
    const int busPid = StartBusDaemon();

    QApplication app(argc, argv);
    InitFolders();
    SetDefaultSettings();
    InitGameTable();
    // These overrides must follow SetDefaultSettings and InitGameTable, which could otherwise
    // overwrite them.
    AppSettings.MinimizeEnable = 0;
    CopyText(AppSettings.BuddyNotifyWavFile, ""); // no sound player on a bench machine
    GameTable[GAME_Q3].Active = 1;
    g_currentGame = GAME_Q3;

    // Runs before the window is created, so no window work gets into the process-wide CPU figures.
    MeasureRefreshShare(servers, buddies);

    MainWindow window(false);
    window.show();
    QApplication::processEvents();
    std::printf("notification bus: %s\n", busPid > 0 ? "private dbus-daemon" : "none (notices dropped)");
    MeasureBurst(window, buddies, burst);

    // The test matters: kill with pid 0 would signal this program's whole process group.
    if (busPid > 0)
        ::kill(busPid, SIGTERM);
    std::filesystem::remove_all(home);
    return 0;
}
