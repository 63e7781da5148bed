#pragma once
// The three folders the program works in, set once at start-up (InitFolders)
// and read by every subsystem. Files are always opened by their full path
// (folder + name); the process's current folder is never relied on.
#include <cstddef>
#include <string>

inline constexpr size_t VLTR_MAX_PATH = 260;

extern char g_szExeFolder[VLTR_MAX_PATH];        // no trailing slash
extern char g_szUserDataFolder[VLTR_MAX_PATH];   // trailing slash
extern char g_szCommonDataFolder[VLTR_MAX_PATH]; // trailing slash

// Resolves the three folders and creates both data folders with their parents.
// A folder that cannot be created is not reported; later file operations fail on their own.
void InitFolders();

std::string UserDataPath(const std::string& fileName);
std::string ExeFolderPath(const std::string& fileName);
std::string CommonDataPath(const std::string& fileName);
