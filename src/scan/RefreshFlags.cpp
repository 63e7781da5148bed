#include "scan/RefreshFlags.h"

std::atomic<bool> bRefreshRunning{false};
std::atomic<bool> bCancelRefresh{false};
std::atomic<bool> bStopScan{false};
