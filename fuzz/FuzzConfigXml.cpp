// config.xml loaded over the defaults, then saved from what was loaded.
#include "FuzzSupport.h"

#include "storage/Settings.h"
#include "storage/SettingsFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UsePrivateRoot();
    WriteUserFile(SETTINGS_FILE_NAME, InputText(data, size));
    if (LoadSettings() == 0)
        SaveSettings();
    return 0;
}
