#include "app/LeftoverSaves.h"

#include "core/EventLog.h"
#include "core/GameTable.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "protocol/EtqwList.h"
#include "platform/AtomicFile.h"
#include "platform/SaveTarget.h"

#include <string>
#include <vector>

namespace {

// A save through a link (a dotfiles repository) writes its temporary file
// beside the link's final target, under the target's name.
int RemoveLeftoversBesideLinkTargets(const std::vector<std::string>& names)
{
    int removed = 0;
    for (const std::string& name : names) {
        const std::string path = std::string(g_szUserDataFolder) + name;
        // The path itself when it is no link; nothing for a link a save does not follow.
        std::optional<std::string> target = SaveTarget(path);
        if (!target || *target == path)
            continue;
        const size_t slash = target->rfind('/');
        if (slash == std::string::npos)
            continue;
        removed += RemoveAtomicTempFiles(target->substr(0, slash + 1), {target->substr(slash + 1)});
    }
    return removed;
}

} // namespace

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
    int removed = RemoveAtomicTempFiles(g_szUserDataFolder, names) + RemoveLeftoversBesideLinkTargets(names);
    if (removed > 0)
        LogMessage(LOG_MILESTONE, "Removed %d unfinished save(s) left by an earlier run", removed);
}
