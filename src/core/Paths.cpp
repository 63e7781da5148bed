/*
 * Fills three global folder buffers and joins file names onto them; InitFolders must run first,
 * since until then the buffers are empty strings.
 */
#include "core/Paths.h"

#include "core/Text.h"
#include "platform/Folders.h"

char g_szExeFolder[VLTR_MAX_PATH];
char g_szUserDataFolder[VLTR_MAX_PATH];
char g_szCommonDataFolder[VLTR_MAX_PATH];

void InitFolders()
{
    CopyText(g_szExeFolder, LocateExecutableFolder());
    CopyText(g_szUserDataFolder, LocateUserDataFolder());
    CopyText(g_szCommonDataFolder, LocateCommonDataFolder());
    CreateFolderWithParents(g_szUserDataFolder);
    CreateFolderWithParents(g_szCommonDataFolder);
}

std::string UserDataPath(const std::string& fileName)
{
    return std::string(g_szUserDataFolder) + fileName;
}

std::string ExeFolderPath(const std::string& fileName)
{
    // Unlike the data folders, this one is stored without its slash, so plain joining would fuse
    // folder and name.
    return WithTrailingSlash(g_szExeFolder) + fileName;
}

std::string CommonDataPath(const std::string& fileName)
{
    return std::string(g_szCommonDataFolder) + fileName;
}
