#include "app/DesktopSync.h"

#include "launch/DesktopIntegration.h"
#include "platform/Folders.h"

void SyncDesktopIntegration(bool autoStart)
{
    // The program folder may be pointed elsewhere for its files; the
    // desktop's entries must start the program that actually runs.
    const std::string folder = RunningExecutableFolder();
    if (autoStart)
        RegisterAutostart(folder.c_str());
    else
        UnregisterAutostart();
    RegisterUrlProtocols(folder.c_str());
}
