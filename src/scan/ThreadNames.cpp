/*
 * Shortens a thread's name before setting it, since pthread_setname_np refuses longer ones.
 */
#include "scan/ThreadNames.h"

#include "core/Text.h"

void SetThreadDebugName(pthread_t thread, const char* name)
{
    if (!name)
        return;
    char shortName[16];
    CopyText(shortName, name);
    ::pthread_setname_np(thread, shortName);
}
