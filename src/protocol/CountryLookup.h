#pragma once
// The engine's use of the Landivo country lookup library. Start-up points the
// library at its data first (app/CountryStart.h).
struct SERVER_INFO;

// Looks up server.dwIP: the first 49 characters of the country name go to
// szCountry, the code to szCountryCode and the flag index's low byte to
// cCountryIndex. Safe from any thread.
void LookUpCountry(SERVER_INFO& server);
