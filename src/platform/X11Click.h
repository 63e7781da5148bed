#pragma once
// A synthetic left click where the pointer is, through XTest, on the
// program's X11 connection (X11Connection.h); nothing without one.
void ClickX11AtCursor();
