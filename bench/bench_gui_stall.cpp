// The GUI thread's longest stall while a large refresh runs: the real
// window refreshes N simulated Quake 3 servers (vltr-sim on loopback) while
// a 5 ms timer on the GUI thread records the longest gap between its ticks;
// then the same while dead servers in the list are clicked one after another.
// Usage: bench_gui_stall [servers=20000] [engine=inflight|threads] [threads=256]
#include "browse/VisibleList.h"
#include "core/EventLog.h"
#include "core/GameTable.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "platform/Folders.h"
#include "protocol/Records.h"
#include "scan/RefreshFlags.h"
#include "storage/Settings.h"
#include "tools/sim/SimProcess.h"
#include "ui/ControlIds.h"
#include "ui/MainWindow.h"
#include "ui/ServerListModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTableView>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr size_t kDeadClicks = 20;

// Times every event the GUI thread delivers from its loop, so the report can
// name what the longest stall was spent on.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (m_depth > 0 || thread() != QThread::currentThread())
            return QApplication::notify(receiver, event);
        ++m_depth;
        QElapsedTimer timer;
        timer.start();
        const int type = event->type(); // the event may be gone afterwards
        const QString what = QString("%1 (%2)").arg(receiver->metaObject()->className(), receiver->objectName());
        const bool result = QApplication::notify(receiver, event);
        const qint64 took = timer.elapsed();
        --m_depth;
        if (took > slowest) {
            slowest = took;
            slowestWhat = QString("event %1 to %2").arg(type).arg(what);
        }
        return result;
    }

    qint64 slowest = 0;
    QString slowestWhat;

private:
    int m_depth = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const int servers = argc > 1 ? std::atoi(argv[1]) : 20000;
    const bool inFlight = argc <= 2 || std::string(argv[2]) != "threads";
    const int threads = argc > 3 ? std::atoi(argv[3]) : 256;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);

    // A throw-away user folder: the real one is never touched.
    const std::string home = std::filesystem::temp_directory_path().string() + "/vltr-gui-stall-" +
                             std::to_string(::getpid()) + "/";
    ::setenv("VALTORIN_USER_DIR", home.c_str(), 1);
    ::setenv("VALTORIN_COMMON_DIR", (home + "common/").c_str(), 1);
    CreateFolderWithParents(home);
    // Removed after the window is gone: it saves its lists and settings as it closes.
    struct RemovedLast {
        std::string path;
        ~RemovedLast()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } removedLast{home};

    TimedApplication app(argc, argv);
    const std::string sim = std::filesystem::path(argv[0]).parent_path().string() + "/vltr-sim";
    sim::SimProcess simulator;
    std::string error;
    std::vector<std::string> simArgs = {"--servers", "q3=" + std::to_string(servers), "--dead", "0.3",
                                        "--delay", "20-80", "--masters", "--brief-manifest", "--lifetime", "300"};
    // One socket per server would not fit under the descriptor limit: 64
    // loopback addresses share each port.
    constexpr rlim_t kSimOwnDescriptors = 89;
    if (static_cast<rlim_t>(servers) + kSimOwnDescriptors > files.rlim_cur)
        simArgs.insert(simArgs.end(), {"--shared-ports", "--spread", "64"});
    if (!simulator.Start(sim, simArgs, &error)) {
        std::fprintf(stderr, "bench_gui_stall: %s\n", error.c_str());
        return 1;
    }

    InitFolders();
    SetLogFolder(g_szUserDataFolder); // the log goes with the throw-away folder
    SetDefaultSettings();
    InitGameTable();
    AppSettings.MinimizeEnable = 0;
    // The window asks the update site when it opens: nobody listens there.
    CopyText(AppSettings.UpdateHost, "127.0.0.1:9");
    AppSettings.ScanPause = 0;
    AppSettings.MaxScanThreads = threads;
    AppSettings.ScanEngine = inFlight ? 1 : 0;
    AppSettings.SocketTimeoutSeconds = 1;
    AppSettings.SocketTimeoutUseconds = 0;
    GameTable[GAME_Q3].Active = 1;
    CopyText(GameTable[GAME_Q3].MasterServer, "127.0.0.1");
    GameTable[GAME_Q3].MasterServerPort = simulator.GetManifest().MasterOf(GAME_Q3)->port;
    g_currentGame = GAME_Q3;

    ConnectVisibleList();
    MainWindow window(false);
    window.resize(1200, 800);
    window.show();

    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longest = 0;
    qint64 longestAt = 0;
    bool started = false;
    // Each phase ends its own loop: QApplication::quit() would close the
    // window, which saves and empties the server lists as File, Exit does.
    QEventLoop phase;
    QTimer ticker;
    auto tick = [&] {
        const qint64 now = clock.elapsed();
        if (now - lastTick > longest) {
            longest = now - lastTick;
            longestAt = now;
        }
        lastTick = now;
    };
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        tick();
        if (!started && bRefreshRunning.load())
            started = true;
        if (started && !bRefreshRunning.load() && !g_redrawRunning.load())
            phase.quit();
    });
    clock.start();
    ticker.start(5);
    QTimer::singleShot(0, [&] { window.OnCommand(IDM_REFRESH); });
    phase.exec();
    // Let the last queued list updates arrive before counting the rows.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QApplication::processEvents();

    const std::string engine = inFlight ? "in flight" : "threads " + std::to_string(threads);
    std::printf("servers %d, %s: refresh %.1f s, %d rows; longest GUI-thread stall %lld ms "
                "(at %.1f s); slowest event %lld ms: %s\n",
                servers, engine.c_str(), clock.elapsed() / 1000.0, window.ServerList()->model()->rowCount(),
                longest, longestAt / 1000.0, app.slowest, app.slowestWhat.toUtf8().constData());

    // Then a click on each of the first dead servers in the list, one every
    // 150 ms: each query waits out the socket time-out.
    QTableView* list = window.ServerList();
    // The servers that never answered are marked as the refresh winds up.
    std::vector<int> deadRows;
    QElapsedTimer marking;
    marking.start();
    while (deadRows.empty() && marking.elapsed() < 5000) {
        QApplication::processEvents();
        for (int row = 0; row < list->model()->rowCount() && deadRows.size() < kDeadClicks; ++row) {
            SERVER_INFO record{};
            if (CopyServerOut(GAME_Q3, window.ServerModel()->IndexOfRow(row), record) &&
                (record.cFailures > 0 || record.dwPing >= 9999))
                deadRows.push_back(row);
        }
    }
    QObject::disconnect(&ticker, nullptr, nullptr, nullptr);
    QObject::connect(&ticker, &QTimer::timeout, tick);
    app.slowest = 0;
    app.slowestWhat.clear();
    longest = 0;
    lastTick = clock.elapsed();
    const qint64 clicksStart = lastTick;
    size_t next = 0;
    QTimer clicker;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        if (next == deadRows.size()) {
            clicker.stop();
            // The last query's time-out, and a margin.
            QTimer::singleShot(1500, [&] { phase.quit(); });
            return;
        }
        const QModelIndex cell = list->model()->index(deadRows[next++], 3);
        list->setCurrentIndex(cell);
        emit list->clicked(cell);
    });
    clicker.start(150);
    phase.exec();
    std::printf("%zu dead servers clicked: longest GUI-thread stall %lld ms (at %.1f s after the first); "
                "slowest event %lld ms: %s\n",
                deadRows.size(), longest, (longestAt - clicksStart) / 1000.0, app.slowest,
                app.slowestWhat.toUtf8().constData());
    return 0;
}
