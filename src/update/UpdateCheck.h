#pragma once
// The update check: is the maker's update site there, and does its
// description name a newer version than ours? A newer one is offered through
// the engine events (the new-version button) and the status line.
#include "update/UpdateSite.h"

// True when a socket towards the host's port can be opened (the name
// resolves); nothing is sent. Steps the download window's bar when it is open.
bool UpdateServerReachable(const std::string& host);

// Fetches update.xml into the user data folder (the old one is removed first,
// so a failed download is never read as news) and compares its version.
// Returns 0 when the check ran (also when the site is down), 1 when update.xml
// cannot be read or has no root element.
int CheckForUpdates(const UpdateSite& site);
