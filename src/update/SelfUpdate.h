#pragma once
// The self-update: every file of update.xml is downloaded into the user data
// folder and checked against its listed MD5 digest; the file marked for
// execution (the installer) must also carry the maker's signature before it
// is made executable and started, and the program then closes.
#include "update/UpdateSite.h"

#include <chrono>

struct SelfUpdateTiming {
    // How long the progress window gets to appear before the first download.
    std::chrono::milliseconds windowDelay{500};
};

// Returns 0 when every listed file was handled, 2 after the "Update error" box
// (whose Yes opens the maker's web site).
int AutomaticDownloadUpdateSetUp(const UpdateSite& site, SelfUpdateTiming timing = {});
