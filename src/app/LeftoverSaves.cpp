#include "app/LeftoverSaves.h"

#include "core/EventLog.h"
#include "core/GameTable.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "protocol/EtqwList.h"
#include "platform/AtomicFile.h"

#include <string>
#include <vector>

void RemoveLeftoverSaves()
{
    // The saved files, and the downloads that land beside them (Fetchwell
    // uses the same temporary names).
    std::vector<std::string> names = {"config.xml",      "passwords.dat", "buddies.dat",
                                      "treeviewcfg.xml", "update.xml",    ETQW_LIST_FILE};
    for (int game = 0; game < MAX_GAMES; ++game) {
        std::string list(FieldText(GameTable[game].ServerListFile));
        if (!list.empty() && list.find('/') == std::string::npos)
            names.push_back(list);
    }
    int removed = RemoveAtomicTempFiles(g_szUserDataFolder, names);
    if (removed > 0)
        LogMessage(LOG_MILESTONE, "Removed %d unfinished save(s) left by an earlier run", removed);
}
