/*
 * Keeps one process-wide copy of the hooks, read and written without a lock.
 */
#include "scan/ListRebuild.h"

namespace {
LIST_REBUILD_HOOKS g_hooks;
} // namespace

void SetListRebuildHooks(const LIST_REBUILD_HOOKS& hooks)
{
    g_hooks = hooks;
}

const LIST_REBUILD_HOOKS& ListRebuildHooks()
{
    return g_hooks;
}
