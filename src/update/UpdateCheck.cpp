/*
 * Asks the update site for its description and reports whether the version named there is newer.
 * CheckForUpdates first lets UpdateServerReachable try a socket, then replaces update.xml in the
 * user folder, parses it and compares the version text. The file stays there afterwards, where the
 * self-update reads it.
 */
#include "update/UpdateCheck.h"

#include "core/EngineEvents.h"
#include "core/EventLog.h"
#include "fetch/Fetchwell.h"
#include "protocol/Udp.h"
#include "update/DownloadWindow.h"
#include "update/UpdateDescription.h"

#include <cstdio>

bool UpdateServerReachable(const std::string& host)
{
    std::string name;
    int port = 0;
    SplitHostPort(host, &name, &port);
    StepDownloadWindow();
    const int socket = OpenUdpSocket(name.c_str(), static_cast<uint16_t>(port));
    StepDownloadWindow();
    CloseUdpSocket(socket);
    // The descriptor is closed by now; its number merely tells whether opening had succeeded.
    return socket >= 0;
}

int CheckForUpdates(const UpdateSite& site)
{
    if (!UpdateServerReachable(site.host)) {
        LogMessage(LOG_TRACE, "< Update Server is down!\n >");
        return 0;
    }
    StepDownloadWindow();

    int major = 0;
    int minor = 0;
    // Both numbers become part of the request address, as in osversion=6.1.
    KernelVersion(&major, &minor);
    LogMessage(LOG_TRACE, "OS Version: %d.%d", major, minor);

    const std::string descriptionPath = site.userFolder + "update.xml";
    std::remove(descriptionPath.c_str());
    FWL_SetPath(site.userFolder.c_str());
    Fetchwell(UpdateCheckAddress(site.host, major, minor).c_str(), "update.xml", DownloadWindowSink());

    UpdateDescription description;
    if (!ReadUpdateDescription(descriptionPath, description))
        return 1;
    // A description without version text counts as a completed check, but it raises no event and
    // leaves the status line alone.
    if (description.version.empty())
        return 0;
    if (IsNewerVersion(description.version)) {
        ReportEngineEvent([](EngineEvents& e) { e.NewVersionAvailable(); });
        SetStatus(STATUS_ICON_INFO, "*** New version detected! ***");
    } else {
        SetStatus(STATUS_ICON_INFO, "No new version detected!");
    }
    return 0;
}
