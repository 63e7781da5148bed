#pragma once
// Start-up of the Landivo country lookup library.

// Start-up step after the folders and the log: points the library at the
// executable folder, converts its data when needed and loads the table. Leaves
// the user data folder as the current folder. Logs what went wrong, if
// anything; with no usable table every server's country is "Unknown".
void InitCountryLookup();
