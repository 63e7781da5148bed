#pragma once
// The program's use of the Landivo country lookup library.
struct SERVER_INFO;

// Start-up step after the folders and the log: points the library at the
// executable folder, converts its data when needed and loads the table. Leaves
// the user data folder as the current folder. Logs what went wrong, if
// anything; with no usable table every server's country is "Unknown".
void InitCountryLookup();

// Looks up server.dwIP: the first 49 characters of the country name go to
// szCountry, the code to szCountryCode and the flag index's low byte to
// cCountryIndex. Safe from any thread.
void LookUpCountry(SERVER_INFO& server);
