/*
 * Gathers the hosts, key and folders an update needs, and builds the addresses from them.
 * TakeUpdateSite makes a snapshot that update threads can use without touching the settings again.
 * The remaining functions work on plain arguments and do not read the settings.
 */
#include "update/UpdateSite.h"

#include "core/SettingsLock.h"
#include "core/Version.h"
#include "platform/Folders.h"
#include "storage/Settings.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <shared_mutex>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

constexpr const char* kDownloadPath = "/corvane/download/";

} // namespace

UpdateSite TakeUpdateSite()
{
    // The inner block limits the shared lock to the three copies, so it is released before the
    // folders are looked up.
    UpdateSite site;
    {
        std::shared_lock lock(SettingsLock());
        site.host = AppSettings.UpdateHost;
        site.webSite = AppSettings.WebSiteHost;
        site.publicKeyHex = AppSettings.UpdatePublicKey;
    }
    site.userFolder = LocateUserDataFolder();
    site.programFolder = LocateExecutableFolder();
    return site;
}

std::string UpdateCheckAddress(const std::string& host, int osMajor, int osMinor)
{
    char query[96];
    std::snprintf(query, sizeof query, "checkversion.php?version=%s&osversion=%d.%d", VLTR_VERSION, osMajor,
                  osMinor);
    return "http://" + host + kDownloadPath + query;
}

std::string UpdateFileAddress(const std::string& host, const std::string& fileName)
{
    return "http://" + host + kDownloadPath + fileName;
}

std::string WebSiteAddress(const std::string& webSite)
{
    return "https://" + webSite + "/";
}

void SplitHostPort(const std::string& host, std::string* name, int* port)
{
    // "name:8080" splits into "name" and 8080. With "name:" or "name:x" the whole text stays the
    // host name and the port is 80, because what follows the last colon is not a number.
    const size_t colon = host.rfind(':');
    if (colon == std::string::npos || colon + 1 == host.size() ||
        host.find_first_not_of("0123456789", colon + 1) != std::string::npos) {
        *name = host;
        *port = 80;
        return;
    }
    *name = host.substr(0, colon);
    *port = std::atoi(host.c_str() + colon + 1);
}

void KernelVersion(int* major, int* minor)
{
    *major = 0;
    *minor = 0;
    // If uname fails or the release does not start with a number, the zeros set above remain.
    utsname names{};
    if (uname(&names) == 0)
        std::sscanf(names.release, "%d.%d", major, minor);
}

bool ProgramFolderWritable(const std::string& programFolder)
{
    // access also fails for a folder that does not exist, so a missing folder counts as not
    // writable.
    return access(programFolder.c_str(), W_OK) == 0;
}
