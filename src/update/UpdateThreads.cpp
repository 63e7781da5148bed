/*
 * Starts the update check and the self-update on detached threads. Both commands take their
 * UpdateSite snapshot on the calling thread and copy it into the work, so the thread does not
 * depend on the caller's variables. Results reach the user through events and the status line,
 * since nobody joins the threads.
 */
#include "update/UpdateThreads.h"

#include "core/EngineEvents.h"
#include "core/EventLog.h"
#include "platform/System.h"
#include "update/SelfUpdate.h"
#include "update/UpdateCheck.h"

#include <system_error>
#include <thread>

namespace {

// `name` is captured as a bare pointer and read on the new thread, so it must outlive this call;
// the string literals passed here do.
template <typename Work>
void StartThread(const char* name, Work work)
{
    try {
        std::thread([name, work] {
            SetCurrentThreadName(name);
            work();
        }).detach();
    } catch (const std::system_error& error) {
        LogMessage(LOG_SYSCALL, "CreateThread failed  <%s> (%d) File:(%s) Line:(%d)\n", name, error.code().value(),
                   __FILE__, __LINE__);
    }
}

} // namespace

void StartUpdateCheck()
{
    StartThread("CheckForUpdates", [site = TakeUpdateSite()] { CheckForUpdates(site); });
}

void StartSelfUpdate()
{
    UpdateSite site = TakeUpdateSite();
    if (!ProgramFolderWritable(site.programFolder)) {
        const std::string address = WebSiteAddress(site.webSite);
        ReportEngineEvent([&](EngineEvents& e) { e.WebPageRequested(address); });
        SetStatus(STATUS_ICON_INFO, "Installed by the package manager: update through it or from the web site.");
        return;
    }
    StartThread("AutomaticDownloadUpdateSetUp", [site] { AutomaticDownloadUpdateSetUp(site); });
}
