/*
 * Thin wrappers over C library, pthread and /proc services that hold no state of their own. The
 * debug switch is read from the environment on each call.
 */
#include "platform/System.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <pthread.h>

void SetCurrentThreadName(const char* name)
{
    // pthread_setname_np rejects a longer name instead of shortening it; copying at most 15
    // characters leaves the last zero in place.
    char shortName[16] = {};
    std::strncpy(shortName, name ? name : "", sizeof(shortName) - 1);
    pthread_setname_np(pthread_self(), shortName);
}

static bool DebugOutputEnabled()
{
    const char* flag = std::getenv("VALTORIN_DEBUG");
    return flag && *flag;
}

void DebugOutput(const char* text)
{
    if (text && DebugOutputEnabled())
        std::fputs(text, stderr);
}

void DebugOutputF(const char* format, ...)
{
    if (!DebugOutputEnabled())
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

uint32_t TickCountMs()
{
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    // Keeps the low 32 bits, which wrap after about 49.7 days. Unsigned subtraction still gives
    // the elapsed time across a wrap: 5 - 0xFFFFFFFE is 7.
    return static_cast<uint32_t>(ms);
}

std::string SystemErrorText(int code)
{
    char buffer[256] = {};
    // GNU strerror_r may return a static text instead of filling the buffer.
    const char* text = strerror_r(code, buffer, sizeof(buffer));
    return text ? std::string(text) : std::string(buffer);
}

void StopInDebugger()
{
    // A tracer shows as a non-zero TracerPid in the process status.
    std::FILE* status = std::fopen("/proc/self/status", "r");
    // Without a readable status the process counts as not traced, since SIGTRAP would end it if no
    // debugger took the signal.
    if (!status)
        return;
    char line[256];
    long tracer = 0;
    while (std::fgets(line, sizeof(line), status)) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            // 10 is the length of "TracerPid:"; strtol skips the blank space before the number.
            tracer = std::strtol(line + 10, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    if (tracer != 0)
        std::raise(SIGTRAP);
}
