#pragma once
// The program from start to end: start-up in its order, the event loop,
// and the exit code.
int RunValtorin(int argc, char** argv);
