#pragma once
// A server text made to break the window: a line break, a terminal colour
// escape, a right-to-left override (UTF-8 E2 80 AE) and a C1 "next line"
// (UTF-8 C2 85), after a colour code.
#include <QString>

#include <string>

inline const std::string kHostileText = "^1Evil\n\x1b[31mKing\xe2\x80\xaeLord\xc2\x85";

// How the window shows it: breaks and controls are blanks, the override is
// gone, the lone C2 byte reads as Latin-1. With and without the colour code.
inline const QString kHostileShown = QString::fromLatin1("^1Evil  [31mKingLord\xc2 ");
inline const QString kHostileShownPlain = QString::fromLatin1("Evil  [31mKingLord\xc2 ");
