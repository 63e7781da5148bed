#pragma once
#include <QFont>

// The program's small sans font: Tahoma where installed, else DejaVu Sans.
QFont TahomaLikeFont(int pixelSize = 12);
