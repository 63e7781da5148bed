#pragma once
// The games' own pictures. The icon set has no game logos and its stand-ins
// (a bomb, a car, a joystick...) say nothing about the game, so each game
// gets a small badge instead: a rounded square in the game's colour with a
// short name on it, so the nine tell apart at a glance.
#include <QIcon>

// The badge of game `game` (0..MAX_GAMES-1); a null icon for any other.
// Drawn once per size on first use; later calls share the pictures.
QIcon GameBadge(int game);
