/*
 * Prepares the country table in a fixed order: set the library's path, convert the source data,
 * then load the result. A failed step is logged and the next one still runs, so start-up never
 * stops here.
 */
#include "app/CountryStart.h"

#include "core/EventLog.h"
#include "core/Paths.h"
#include "landivo/Landivo.h"

#include <unistd.h>

void InitCountryLookup()
{
    LDV_SetPath(g_szExeFolder);
    // The conversion runs with the executable folder as current folder; the second chdir below
    // ends that state whatever the conversion returned.
    if (::chdir(g_szExeFolder) != 0)
        LogMessage(LOG_SYSCALL, "Cannot change to the executable directory %s", g_szExeFolder);
    LogMessage(LOG_MILESTONE, "Creating new country database file...");
    switch (fnConvertDatabase()) {
    case LANDIVO_NO_SOURCE:
        LogMessage(LOG_MILESTONE, "Country data %s/%s is missing or unreadable.", g_szExeFolder,
                   LANDIVO_CSV_NAME);
        break;
    case LANDIVO_NO_ROWS:
        LogMessage(LOG_MILESTONE, "Country data %s/%s has no usable rows; nothing converted.",
                   g_szExeFolder, LANDIVO_CSV_NAME);
        break;
    case LANDIVO_WRITE_FAILED:
        LogMessage(LOG_MILESTONE, "Could not write the country database file %s in %s or %s.",
                   LANDIVO_TABLE_NAME, g_szExeFolder, g_szUserDataFolder);
        break;
    default:
        break;
    }
    if (::chdir(g_szUserDataFolder) != 0)
        LogMessage(LOG_SYSCALL, "Cannot change to the user data directory %s", g_szUserDataFolder);
    // Loading comes after the conversion so that a table just written is the one read.
    if (fnLandivoInit() == 0)
        LogMessage(LOG_MILESTONE, "Country database is missing or damaged: all countries will show as Unknown.");
}
