#pragma once
// A save cut short by a kill leaves its temporary file next to the real one
// (platform/AtomicFile.h). The copy that goes on running removes them at start,
// before anything saves again.

// Removes the temporary files of config.xml, the server lists, passwords.dat,
// buddies.dat, treeviewcfg.xml and the downloads update.xml and the Quake
// Wars list from the user data folder, and beside the target of each of them
// that is a link a save follows; logs how many.
void RemoveLeftoverSaves();
