#include "platform/X11ErrorTrap.h"

namespace {

// Bit n set: an error with code n arrived. Error codes are below 256.
unsigned long long g_seen[4] = {};

int NoteError(Display*, XErrorEvent* error)
{
    g_seen[error->error_code / 64] |= 1ULL << (error->error_code % 64);
    return 0;
}

} // namespace

X11ErrorTrap::X11ErrorTrap(Display* display)
    : m_display(display)
{
    XSync(m_display, False); // earlier requests' errors belong to whoever made them
    for (auto& word : g_seen)
        word = 0;
    m_previous = XSetErrorHandler(NoteError);
}

X11ErrorTrap::~X11ErrorTrap()
{
    XSync(m_display, False);
    XSetErrorHandler(m_previous);
}

bool X11ErrorTrap::Failed()
{
    XSync(m_display, False);
    return (g_seen[0] | g_seen[1] | g_seen[2] | g_seen[3]) != 0;
}

bool X11ErrorTrap::Failed(unsigned char errorCode)
{
    XSync(m_display, False);
    return (g_seen[errorCode / 64] >> (errorCode % 64)) & 1;
}
