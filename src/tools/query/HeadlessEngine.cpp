#include "tools/query/HeadlessEngine.h"

#include "app/CountryStart.h"
#include "browse/VisibleList.h"
#include "core/EventLog.h"
#include "core/GameTable.h"
#include "core/Paths.h"
#include "storage/Settings.h"

#include <cstring>

void StartEngine()
{
    InitFolders();
    SetLogFolder(g_szUserDataFolder);
    InitCountryLookup();
    LoadSettings();
    ConnectVisibleList();
}

int GameByProtocolName(const char* name)
{
    for (int g = 0; g < MAX_GAMES; ++g) {
        if (std::strcmp(GameTable[g].ProtcolName, name) == 0)
            return g;
    }
    return -1;
}
