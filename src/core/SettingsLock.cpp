/*
 * Holds the one process-wide settings mutex, created thread-safely on first call.
 */
#include "core/SettingsLock.h"

std::shared_mutex& SettingsLock()
{
    static std::shared_mutex lock;
    return lock;
}
