#pragma once
// Small process services: thread names, debugger output, millisecond ticks.
#include <cstdint>
#include <string>

// Names the calling thread for debuggers and `top -H` (the kernel keeps 15 characters).
void SetCurrentThreadName(const char* name);

// Diagnostics with no other effect: written to standard error only when
// VALTORIN_DEBUG is set to a non-empty value.
void DebugOutput(const char* text);
void DebugOutputF(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Stops in the debugger (SIGTRAP) when one is attached; does nothing otherwise.
void StopInDebugger();

// Milliseconds of a monotonic clock; wraps like a 32-bit tick count.
uint32_t TickCountMs();

// The system's text for an errno value.
std::string SystemErrorText(int code);
