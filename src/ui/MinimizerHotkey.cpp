/*
 * Sets the hotkey's action, then registers the key if the minimizer is enabled. A refusal is shown
 * to the user and clears MinimizeEnable in the live settings, without saving them here.
 */
#include "ui/MinimizerHotkey.h"

#include "core/EventLog.h"
#include "core/MessageBox.h"
#include "launch/Minimizer.h"
#include "storage/Settings.h"
#include "ui/GlobalHotkey.h"

void RegisterMinimizerHotkey()
{
    // Also for a hotkey the options dialog turns on later.
    SetGlobalHotkeyAction(ToggleGameWindow);
    if (!AppSettings.MinimizeEnable)
        return;
    if (RegisterGlobalHotkey(AppSettings.ModKey, AppSettings.MinimizeKey)) {
        // The modifier is logged as four hex digits, so 2 reads 0002.
        LogMessage(LOG_MILESTONE, "Registring hotkey success. (%4.4X  %c)",
                   static_cast<unsigned>(AppSettings.ModKey), AppSettings.MinimizeKey);
        return;
    }
    ShowMessageBox("",
                   "Couldn't register hotkey!\nProbably due to another application is running as a "
                   "minimzer.\nVLTR will disable minimze function & continue.\nYou can enable it from "
                   "the settings if neccessary.",
                   MsgButtons::Ok);
    AppSettings.MinimizeEnable = 0;
}
