/*
 * Defines the version number and window title, which must change together.
 */
#pragma once

inline constexpr const char* VLTR_VERSION = "5.54";
inline constexpr const char* VLTR_WINDOW_TITLE = "Valtorin v5.54";
