/*
 * Works through the files listed in an already fetched update.xml, one at a time and in listed
 * order. AutomaticDownloadUpdateSetUp reads the list, opens the progress window and passes each
 * entry to HandleFile, which downloads it, compares its MD5 digest and hands an entry marked for
 * execution to StartSignedFile. The first entry reported as Failed ends the run in ErrorStep, and
 * files fetched before it stay in the user folder. The `started` flag lives in the outer function
 * so that it holds across all entries.
 */
#include "update/SelfUpdate.h"

#include "core/EngineEvents.h"
#include "core/EventLog.h"
#include "core/MessageBox.h"
#include "fetch/Fetchwell.h"
#include "platform/Spawn.h"
#include "update/DownloadWindow.h"
#include "update/FileDigest.h"
#include "update/UpdateDescription.h"
#include "update/UpdateSignature.h"

#include <cstdio>
#include <sys/stat.h>
#include <thread>

namespace {

enum class FileOutcome { Next, Failed };

// A fresh download of `name` (any old copy goes first, so a failed download
// leaves no file rather than a stale one).
void Download(const UpdateSite& site, const std::string& name)
{
    // The removal needs the full path, while Fetchwell gets the bare name and relies on the folder
    // set earlier with FWL_SetPath.
    std::remove((site.userFolder + name).c_str());
    Fetchwell(UpdateFileAddress(site.host, name).c_str(), name.c_str(), DownloadWindowSink());
}

// Only a file signed with the maker's key is made executable and started,
// directly from its path.
bool StartSignedFile(const UpdateSite& site, const std::string& name)
{
    const std::string path = site.userFolder + name;
    // Download removes the old signature first, so when this fetch fails there is no signature
    // file to read and the verification below returns false.
    Download(site, name + ".sig");
    if (!VerifyDetachedSignature(path, SignaturePathOf(path), site.publicKeyHex)) {
        LogMessage(LOG_TRACE, "Signature check failed: %s", name.c_str());
        return false;
    }
    LogMessage(LOG_TRACE, "Executing %s", name.c_str());
    if (chmod(path.c_str(), S_IRWXU) != 0 || !SpawnDetached({path}, site.userFolder))
        LogMessage(LOG_SYSCALL, "Cannot start %s", name.c_str());
    ReportEngineEvent([](EngineEvents& e) { e.CloseRequested(); });
    return true;
}

FileOutcome HandleFile(const UpdateSite& site, const UpdateFileEntry& file, bool* started)
{
    // This check must come before Download, which starts by removing the named path: a name like
    // "../x" would delete a file outside the user folder before anything was fetched.
    if (HasFolderPart(file.fileName))
        return FileOutcome::Failed;
    SetStatus(STATUS_ICON_INFO, "Downloading update!");
    Download(site, file.fileName);

    std::string digest;
    DigestFailure failure;
    if (!Md5File(site.userFolder + file.fileName, &digest, &failure)) {
        LogMessage(LOG_TRACE, "Error hashing file: %d %s", failure.errorNumber, failure.message.c_str());
        return FileOutcome::Next;
    }
    LogMessage(LOG_TRACE, "Comparing hashing %s = %s", digest.c_str(), file.md5.c_str());
    if (!SameDigest(digest, file.md5)) {
        LogMessage(LOG_TRACE, "Mismatch hashing %s = %s", digest.c_str(), file.md5.c_str());
        return FileOutcome::Failed;
    }
    // One installer at most: the program is already closing after the first.
    if (file.exec != 0 && !*started) {
        if (!StartSignedFile(site, file.fileName))
            return FileOutcome::Failed;
        *started = true;
    }
    return FileOutcome::Next;
}

int ErrorStep(const UpdateSite& site)
{
    // The window may not be open yet: an unreadable update.xml leads here before
    // OpenDownloadWindow has been called.
    if (DownloadWindowIsOpen())
        CloseDownloadWindow();
    const MsgAnswer answer = ShowMessageBox(
        "Update error",
        "New Valtorin version has been detected!\nError downloading file(s).\nTake me to the website and "
        "download manually!",
        MsgButtons::YesNo);
    if (answer == MsgAnswer::Yes) {
        const std::string address = WebSiteAddress(site.webSite);
        ReportEngineEvent([&](EngineEvents& e) { e.WebPageRequested(address); });
    }
    return 2;
}

} // namespace

int AutomaticDownloadUpdateSetUp(const UpdateSite& site, SelfUpdateTiming timing)
{
    UpdateDescription description;
    if (!ReadUpdateDescription(site.userFolder + "update.xml", description))
        return ErrorStep(site);
    OpenDownloadWindow();
    std::this_thread::sleep_for(timing.windowDelay);
    // Must be set before the first HandleFile, because the downloads are requested by bare file
    // name.
    FWL_SetPath(site.userFolder.c_str());

    bool started = false;
    for (const UpdateFileEntry& file : description.files) {
        // If the second of three entries fails, the third is not downloaded and the result is 2.
        if (HandleFile(site, file, &started) == FileOutcome::Failed)
            return ErrorStep(site);
    }
    CloseDownloadWindow();
    return 0;
}
