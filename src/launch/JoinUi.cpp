/*
 * Holds the process-wide pointer to the attached join UI, swapped atomically.
 */
#include "launch/JoinUi.h"

#include <atomic>

namespace {
std::atomic<JoinUi*> g_joinUi{nullptr};
}

void AttachJoinUi(JoinUi* ui)
{
    g_joinUi.store(ui);
}

JoinUi* CurrentJoinUi()
{
    return g_joinUi.load();
}
