#pragma once
// Names of the engine's threads as debuggers and `top -H` show them.
#include <pthread.h>

// Gives `thread` (of this process) the name, cut to the 15 characters the
// kernel keeps. Unlike on systems where a debugger must be listening when
// the name is announced, the name is stored at once and needs no delay.
void SetThreadDebugName(pthread_t thread, const char* name);
