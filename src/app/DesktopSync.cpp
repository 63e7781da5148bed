#include "app/DesktopSync.h"

#include "core/Paths.h"
#include "launch/DesktopIntegration.h"

void SyncDesktopIntegration(bool autoStart)
{
    if (autoStart)
        RegisterAutostart(g_szExeFolder);
    else
        UnregisterAutostart();
    RegisterUrlProtocols(g_szExeFolder);
}
